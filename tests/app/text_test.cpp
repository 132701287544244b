// Text routines under command input: option matching, prompts, and typed
// numbers, points and polar coordinates.
#include "app/app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace text_test {

// A whole-word match that ignores case wins at once; otherwise a prefix counts only if a single
// option starts with it. The result is a zero-based index, and -1 stands for both "no match" and
// "ambiguous", so only the printed message tells those two apart.
TEST(Text, MatchOption) {
    const struct {
        const char* typed;
        const char* options;
        int index;
        bool ambiguous;
    } cases[] = {
        {"c", "Circle Curve", -1, true},
        {"cu", "Circle Curve", 1, false},
        {"circle", "Circle Curve", 0, false},
        {"CIRCLE", "Circle,Curve", 0, false},
        {"x", "Circle Curve", -1, false},
        {"line", "Lines Line", 1, false},  // an exact match beats prefixes
        {"li", "Lines Line", -1, true},
        {"curves", "Circle Curve", -1, false},  // longer than every word
    };
    for (const auto& c : cases) {
        // Capture restarts for each row, so a message printed for one case cannot be counted
        // against the next.
        testing::internal::CaptureStdout();
        EXPECT_EQ(MatchOption(c.typed, c.options), c.index) << c.typed << " / " << c.options;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.ambiguous ? "Ambiguous input - please uniquely identify an option.\n" : "")
            << c.typed;
    }
}

// Null and empty options both drop the parentheses, while a null prompt counts as empty text and
// keeps the space before them.
TEST(Text, BuildPrompt) {
    const struct {
        const char* prompt;
        const char* options;
        const char* text;
    } cases[] = {
        {"Number of undos", "Yes No", "Number of undos (Yes No): "},
        {"Choose a point", "", "Choose a point: "},
        {"Choose a point", nullptr, "Choose a point: "},
        {nullptr, "Yes", " (Yes): "},
    };
    for (const auto& c : cases) {
        char* text = BuildPrompt(c.prompt, c.options);
        EXPECT_STREQ(text, c.text);
        // The prompt comes back in heap memory that the caller must release with free.
        free(text);
    }
}

TEST(Text, ParsePoints) {
    double p[3] = {9, 9, 9};
    EXPECT_TRUE(ParsePoint2("1.5, -2", p));
    EXPECT_EQ(p[0], 1.5);
    EXPECT_EQ(p[1], -2);
    // The number of parts must be exact and no part may be empty.
    for (const char* bad : {"1,2,3", ",2", "1,", "1", "a,b", ""}) {
        double q[2] = {7, 7};
        EXPECT_FALSE(ParsePoint2(bad, q)) << bad;
        // For "1," the first part is a good number, so this holds only if nothing is stored before
        // both parts have parsed.
        EXPECT_EQ(q[0], 7) << "untouched on failure: " << bad;
    }
    EXPECT_TRUE(ParsePoint3("1,2,3", p));
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 3);
    for (const char* bad : {"1,2", "1,2,3,4", "1,,3", "1,2,z"}) EXPECT_FALSE(ParsePoint3(bad, p)) << bad;

    double angle = 0, distance = 0;
    // The typed order is distance<angle, but the angle is the first output: "10<45" gives distance
    // 10 and angle 45, as typed.
    EXPECT_TRUE(ParsePolar("10<45", &angle, &distance));
    EXPECT_EQ(distance, 10);
    EXPECT_EQ(angle, 45);
    EXPECT_FALSE(ParsePolar("10<45<3", &angle, &distance));
    EXPECT_FALSE(ParsePolar("10", &angle, &distance));

    int v[4];
    EXPECT_TRUE(ParseFourInts("10,20,800,600", v));
    EXPECT_EQ(v[3], 600);
    EXPECT_FALSE(ParseFourInts("10,20,800", v));
    EXPECT_FALSE(ParseFourInts("10,20,800,600,5", v));
    // Parts longer than the scratch are refused, not overrun.
    EXPECT_FALSE(ParsePoint2((std::string(150, '1') + ",2").c_str(), p));
}

TEST(Text, Numbers) {
    double d = 0;
    int i = 0;
    // Leading blanks are skipped and text after the number is ignored, so "2.5abc" still succeeds.
    EXPECT_TRUE(ParseDouble("  2.5abc", &d));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(ParseDouble("   ", &d));
    EXPECT_FALSE(ParseDouble(nullptr, &d));
    EXPECT_FALSE(ParseDouble("x1", &d));
    // Values that are no finite number are refused and leave the value.
    for (const char* bad : {"nan", "inf", "-Infinity", "1e400"}) {
        d = 7;
        EXPECT_FALSE(ParseDouble(bad, &d)) << bad;
        EXPECT_EQ(d, 7) << bad;
    }
    double p[3];
    EXPECT_FALSE(ParsePoint3("1,nan,3", p));
    EXPECT_TRUE(ParseInt("-12", &i));
    EXPECT_EQ(i, -12);
    // Out of range clamps instead of being undefined.
    EXPECT_TRUE(ParseInt("99999999999999999999", &i));
    // Clamping still reports success, so a caller cannot tell this from a typed 2147483647.
    EXPECT_EQ(i, 2147483647);
    EXPECT_FALSE(ParseInt("abc", &i));
    EXPECT_TRUE(ParseHex("ff", &i));
    EXPECT_EQ(i, 255);
}

TEST(Text, Words) {
    const char* t = "  one\ttwo  three ";
    EXPECT_EQ(CountWords(t), 3);
    // The result points into the original text, so it runs on past the word to the end; CopyWord
    // cuts the word off.
    EXPECT_STREQ(FindWord(t, 2), "three ");
    EXPECT_EQ(FindWord(t, 3), nullptr);
    char w[16];
    EXPECT_TRUE(CopyWord(w, t, 1));
    EXPECT_STREQ(w, "two");
    EXPECT_FALSE(CopyWord(w, t, 5));
    EXPECT_EQ(CompareOptionWord("TWO", t, 1), 0);
    // Unlike MatchOption, a prefix is not enough here.
    EXPECT_NE(CompareOptionWord("tw", t, 1), 0);
    EXPECT_EQ(CompareOptionWord("", t, 7), 0);  // a missing word is empty
    // A writable array is needed because the newline is overwritten with the terminator in place.
    char line[] = "abc\ndef";
    EXPECT_EQ(*TrimAtNewline(line), 0);
    EXPECT_STREQ(line, "abc");
}

}  // namespace text_test
