// The application services: typed numbers with their bounds, option
// words, text words, and the services left unconnected.
#include "app/app_fixture.h"
#include "gi/gi.h"
#include "gi_typed.h"

#include <string>

namespace gi_app_test {

using zktest::AppState;

namespace {

// Runs a request against scripted typed lines and keeps the printed text in out. The tests compare
// out with the last run's text alone, so check it before the next Run.
struct GiInput : AppState {
    std::string out;
    template <class F>
    int Run(std::initializer_list<const char*> typed, F request)
    {
        return RunTyped(typed, request, &out);
    }
};

}  // namespace

// The typed 0 fails the strict lower bound, so the question is printed a second time and takes the
// 4. Each scripted line answers one asking.
TEST_F(GiInput, NumberBoundsAreAskedAgain)
{
    double v = 1;
    // Strictly above 0: a typed 0 is refused and the question repeated.
    EXPECT_EQ(Run({"0", "4"}, [&] { return GI_GetNumber("Radius", 2, 0, 0, 0, 0, 0, 0, &v); }), 0);
    EXPECT_EQ(out,
              "Radius: Number 0 is not valid.\nNumber must be greater than 0.\n"
              "Please choose another number.\nRadius: ");
    EXPECT_EQ(v, 4);

    // A kind of 0 means no bound, 1 a bound that is itself allowed, and 2 a strict one: 10 is
    // refused under upper kind 2, while kind 1 with the same bound needs 11 to fail.
    const struct {
        int lower_kind;
        double lower;
        int upper_kind;
        double upper;
        int nonzero;
        const char* typed;
        const char* message;
    } cases[] = {
        {1, 2, 0, 0, 0, "1.5",
         "Number 1.5 is not valid.\nNumber must be greater than or equal to 2.\nPlease choose "
         "another number.\n"},
        {0, 0, 1, 10, 0, "11",
         "Number 11 is not valid.\nNumber must be less than or equal to 10.\nPlease choose "
         "another number\n."},
        {0, 0, 2, 10, 0, "10",
         "Number 10 is not valid.\nNumber must be less than 10.\nPlease choose another number.\n"},
        {0, 0, 0, 0, 1, "0", "Can't use a zero value here. Please choose another number.\n"},
    };
    for (const auto& c : cases) {
        v = 5;
        // The refused number leaves the question open, so "!" must follow to cancel it, which
        // gives -2.
        EXPECT_EQ(Run({c.typed, "!"},
                      [&] {
                          return GI_GetNumber("N", c.lower_kind, c.lower, c.upper_kind, c.upper,
                                              c.nonzero, 0, 0, &v);
                      }),
                  -2);
        EXPECT_EQ(out, std::string("N: ") + c.message + "N: ") << c.typed;
        EXPECT_EQ(v, 5);  // a cancel keeps the value
    }
}

TEST_F(GiInput, IntegerNumbersAndDefaults)
{
    double v = 7;
    // The integer flag accepts 3.0000004 and stores exactly 3. The tolerance is one-sided:
    // 2.9999996 below, just as far from 3, is refused and asked again.
    EXPECT_EQ(Run({"3.0000004"}, [&] { return GI_GetNumber("Count", 0, 0, 0, 0, 0, 1, 1, &v); }), 0);
    EXPECT_EQ(v, 3);
    // The default shown is the value v held on entry, here 7, before the answer replaced it.
    EXPECT_EQ(out, "Count <7>: ");
    EXPECT_EQ(Run({"-2.0"}, [&] { return GI_GetNumber("Count", 0, 0, 0, 0, 0, 1, 1, &v); }), 0);
    EXPECT_EQ(v, -2);
    EXPECT_EQ(Run({"2.9999996", "5"},
                  [&] { return GI_GetNumber("Count", 0, 0, 0, 0, 0, 1, 0, &v); }),
              0);
    EXPECT_EQ(out, "Count: Number must be an integer. Please choose another number.\n"
                   "Count: ");
    EXPECT_EQ(v, 5);

    // Enter keeps the default; without a default, and for a word, the
    // question is cancelled.
    v = 2.5;
    EXPECT_EQ(Run({""}, [&] { return GI_GetNumber(nullptr, 0, 0, 0, 0, 0, 0, 1, &v); }), 0);
    EXPECT_EQ(out, "Choose a Number <2.5>: ");
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(Run({""}, [&] { return GI_GetNumber(nullptr, 0, 0, 0, 0, 0, 0, 0, &v); }), -2);
    // A word cancels at once instead of asking again, even with a default on offer, and v stays
    // 2.5.
    EXPECT_EQ(Run({"six"}, [&] { return GI_GetNumber("N", 0, 0, 0, 0, 0, 0, 1, &v); }), -2);
    EXPECT_EQ(v, 2.5);
}

TEST_F(GiInput, OptionWords)
{
    const char* words[] = {"Copy", "Move", "Delete"};
    int index = 9;
    EXPECT_EQ(Run({}, [&] { return GI_ChooseOption("Action", 0, words, 0, &index); }), -2);
    EXPECT_EQ(out, "");  // no words: not even a prompt
    // "zap" matches no word and is asked again; "mo" selects "Move" by its beginning, ignoring
    // case, and gives the zero-based index 1.
    EXPECT_EQ(Run({"zap", "mo"}, [&] { return GI_ChooseOption("Action", 3, words, 0, &index); }), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(out, "Action (Copy Move Delete): Can't use \"zap\" here.\nAction (Copy Move Delete): ");
    EXPECT_EQ(Run({""}, [&] { return GI_ChooseOption("Action", 3, words, 1, &index); }), 0);
    EXPECT_EQ(index, 1);
    // The fourth argument decides what Enter does: with -1 it returns 1 and sets index to -1,
    // while with 0 it settles nothing, so the last call needs "!" to end.
    EXPECT_EQ(Run({""}, [&] { return GI_ChooseOption("Action", 3, words, -1, &index); }), 1);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Run({"", "!"}, [&] { return GI_ChooseOption("Action", 3, words, 0, &index); }), -2);
}

// Words count from 0, and runs of spaces separate them as one. A number past the end or below 0
// leaves an empty string.
TEST(GiText, NthWord)
{
    const struct {
        const char* text;
        int n;
        const char* word;
    } cases[] = {{"alpha beta gamma", 1, "beta"},
                 {"  alpha   beta ", 0, "alpha"},
                 {"alpha beta gamma", 3, ""},
                 {"alpha", -1, ""}};
    for (const auto& c : cases) {
        char text[100];
        // The word replaces the text in the caller's own buffer, so each literal is copied into a
        // writable array first.
        snprintf(text, sizeof text, "%s", c.text);
        GI_NthWord(text, c.n);
        EXPECT_STREQ(text, c.word) << c.text << " " << c.n;
    }
    char long_word[100];
    // A word of 80 characters comes back cut to 63.
    memset(long_word, 'w', 80);
    long_word[80] = 0;
    GI_NthWord(long_word, 0);
    EXPECT_EQ(strlen(long_word), 63u);
}

TEST(GiServices, UnconnectedServicesAnswerAtOnce)
{
    double P[3] = {0, 0, 0};
    EXPECT_EQ(GI_ChooseAmongObjects(2, 1, 1, nullptr, nullptr), -1);
    // Starting at 3 shows that the call itself writes the -1.
    int index = 3;
    EXPECT_EQ(GI_ChooseOneObject(&index, nullptr), -1);
    EXPECT_EQ(index, -1);
    // D is a usable direction; the zero vector Z has none and is refused with -1, as a null
    // direction is.
    const double D[3] = {0, 0, 1}, Z[3] = {0, 0, 0};
    EXPECT_EQ(GI_DrawArrow(-1, P, D, 0), 0);
    EXPECT_EQ(GI_DrawArrow(-1, P, Z, 0), -1);
    EXPECT_EQ(GI_DrawArrow(-1, P, nullptr, 0), -1);
    EXPECT_EQ(GI_DrawTempPoint(P, -1, 0), 0);
    void* face = nullptr;
    EXPECT_EQ(GI_PickFacePoint("Face", nullptr, P, nullptr, nullptr), -2);
    EXPECT_EQ(face, nullptr);
}

}  // namespace gi_app_test
