// "Texture" typed into the program: the dialog shows the newest selected
// object's attributes and OK gives every selected object the same ones;
// "None" in any letter case clears a bitmap name; a field that is no number
// leaves each object its own value; with nothing selected nothing changes.
#include "app/app.h"
#include "support/script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace attributes_script_test {

namespace {

using zktest::In;
using zktest::Step;
using zktest::T;

struct Seen {
    int color[4];
    int value;
    std::string texture, bump;
    bool texture_set, bump_set;
};
std::vector<Seen> Scene;  // newest first

void Look(void*)
{
    Scene.clear();
    for (Header* h = FirstHeader; h; h = h->next)
        Scene.push_back(Seen{{h->color[0], h->color[1], h->color[2], h->color[3]}, h->value,
                             h->strings[1] ? h->strings[1] : "", h->strings[2] ? h->strings[2] : "",
                             h->strings[1] != nullptr, h->strings[2] != nullptr});
    DocumentModified = 0;  // Exit asks nothing
}

// The two lines selected; the newer one red with shine 7, transparency 3
// and a texture, the older one with shine 9 and transparency 5.
void SelectBoth(void*)
{
    Header* newer = FirstHeader;
    Header* older = newer ? newer->next : nullptr;
    ASSERT_NE(older, nullptr);
    newer->flags |= HEADER_SELECTED;
    older->flags |= HEADER_SELECTED;
    newer->color[0] = 200, newer->color[1] = 10, newer->color[2] = 20, newer->color[3] = 7;
    newer->value = 3;
    std::free(newer->strings[1]);
    newer->strings[1] = strdup("old.png");
    older->color[3] = 9;
    older->value = 5;
}

const std::vector<Step> TwoLines = {T("Line"), T("0,0,0"), T("1,0,0"), T("Line"), T("0,1,0"), T("1,1,0")};

Step Dialog(const char* answer)
{
    Step s;
    s.dialog = answer;
    return s;
}

}  // namespace

TEST(AttributesScript, OkGivesEverySelectedObjectTheValues)
{
    std::vector<Step> steps = TwoLines;
    steps.push_back(In(SelectBoth));
    for (const char* a : {"104 = tex.png", "106 = nOnE", "107 = 128", "OK"})
        steps.push_back(Dialog(a));
    steps.push_back(T("Texture"));
    steps.push_back(In(Look));
    zktest::PlayScript(steps);
    ASSERT_EQ(Scene.size(), 2u);
    for (const Seen& s : Scene) {
        // The newer object's colour, for both.
        EXPECT_EQ(s.color[0], 200);
        EXPECT_EQ(s.color[1], 10);
        EXPECT_EQ(s.color[2], 20);
        EXPECT_EQ(s.value, 128);
        EXPECT_EQ(s.texture, "tex.png");
        EXPECT_FALSE(s.bump_set);
    }
    // Shine showed the newer's 7 and was left so: both take it.
    EXPECT_EQ(Scene[0].color[3], 7);
    EXPECT_EQ(Scene[1].color[3], 7);
}

TEST(AttributesScript, NoneAndFieldsThatAreNoNumber)
{
    std::vector<Step> steps = TwoLines;
    steps.push_back(In(SelectBoth));
    for (const char* a : {"102 = bright", "107 = ", "104 = NONE", "OK"})
        steps.push_back(Dialog(a));
    steps.push_back(T("Texture"));
    steps.push_back(In(Look));
    zktest::PlayScript(steps);
    ASSERT_EQ(Scene.size(), 2u);
    EXPECT_EQ(Scene[0].color[3], 7);
    EXPECT_EQ(Scene[1].color[3], 9);
    EXPECT_EQ(Scene[0].value, 3);
    EXPECT_EQ(Scene[1].value, 5);
    EXPECT_FALSE(Scene[0].texture_set);
    EXPECT_FALSE(Scene[1].texture_set);
}

// The scene's objects into the vector given, newest first.
void LookInto(void* context)
{
    Look(nullptr);
    *(std::vector<Seen>*)context = Scene;
}

// OK is one step of the undo list: Undo gives each object its old texture,
// colour, shine and transparency back, Redo the new ones again.
TEST(AttributesScript, UndoRestoresTheOldAttributesAndRedoTheNew)
{
    std::vector<Seen> after, undone, redone;
    std::vector<Step> steps = TwoLines;
    steps.push_back(In(SelectBoth));
    for (const char* a : {"104 = NONE", "102 = 40", "107 = 9", "OK"})
        steps.push_back(Dialog(a));
    steps.push_back(T("Texture"));
    steps.push_back(In(LookInto, &after));
    steps.push_back(T("Undo"));
    steps.push_back(In(LookInto, &undone));
    steps.push_back(T("Redo"));
    steps.push_back(In(LookInto, &redone));
    const std::string out = zktest::PlayScript(steps);
    EXPECT_EQ(out.find("Nothing to undo"), std::string::npos) << out;
    ASSERT_EQ(after.size(), 2u) << out;
    ASSERT_EQ(undone.size(), 2u) << out;
    ASSERT_EQ(redone.size(), 2u) << out;
    // The objects keep their order: the newer one first.
    EXPECT_TRUE(undone[0].texture_set);
    EXPECT_EQ(undone[0].texture, "old.png");
    EXPECT_EQ(undone[0].color[0], 200);
    EXPECT_EQ(undone[0].color[3], 7);
    EXPECT_EQ(undone[0].value, 3);
    EXPECT_FALSE(undone[1].texture_set);
    EXPECT_EQ(undone[1].color[3], 9);
    EXPECT_EQ(undone[1].value, 5);
    for (const std::vector<Seen>* v : {&after, &redone})
        for (const Seen& s : *v) {
            EXPECT_FALSE(s.texture_set);
            EXPECT_EQ(s.color[0], 200);
            EXPECT_EQ(s.color[3], 40);
            EXPECT_EQ(s.value, 9);
        }
}

TEST(AttributesScript, NothingSelectedChangesNothing)
{
    std::vector<Step> steps = TwoLines;
    steps.push_back(In(Look));
    steps.push_back(T("Texture"));
    steps.push_back(In(Look));
    const std::string out = zktest::PlayScript(steps);
    ASSERT_EQ(Scene.size(), 2u);
    for (const Seen& s : Scene) {
        EXPECT_FALSE(s.texture_set);
        EXPECT_EQ(s.value, 0);
    }
    EXPECT_NE(out.find("Command: Texture"), std::string::npos) << out;
}

}  // namespace attributes_script_test
