// Named colours read from "colors.txt", and the colour dialog answered as a
// user fills it in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "display/display.h"
#include "platform/automation.h"
#include "support/support.h"
#include "winclasses.h"

namespace colordlg_test {

namespace {

// Reads named colours and answers the colour dialog against a colors.txt that belongs to the
// running test alone. SetUp clears the automation state, points ProgramFolder at the fixture's
// temporary folder and registers the window classes. A test then writes the file, calls
// ReadNamedColors and checks the global NamedColors list, through Listed or by opening the dialog.
// Answers are queued before the call that opens the dialog. The list is global, so TearDown frees
// it, and a test that reads twice frees it in between.
class ColorDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZkAutoReset();
        DisplayBitDepth = 24;
        PaletteBase = 10;
        std::snprintf(ProgramFolder, 260, "%s/", dir.path.c_str());
        ASSERT_TRUE(RegisterPictureWindowClasses());
    }
    void TearDown() override { FreeNamedColors(); }
    void WriteColors(const std::string& text)
    {
        FILE* f = std::fopen((dir.path + "/colors.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string Listed()
    {
        std::string s;
        for (int i = 0; i < NamedColors.count; i++) {
            const auto* c = static_cast<NamedColor*>(GetListItem(&NamedColors, i));
            s += std::string(c->name) + " " + std::to_string(c->red) + " " +
                 std::to_string(c->green) + " " + std::to_string(c->blue) + ";";
        }
        return s;
    }
    zktest::TempDir dir;
};

}  // namespace

TEST_F(ColorDialogTest, NamedColoursKeepOnlyFourWordLinesWithNumbers)
{
    // Dark Red makes five words and Short only three, so both lines drop out, as does x12, which
    // does not begin with a digit. 12x counts as 12, numbers beyond an int stop at its limits, and
    // the second Teal is kept although it repeats the first and has no line end.
    WriteColors("Teal 0 128 128\nDark Red 139 0 0\nRed 12x 0 0\nBad x12 0 0\nShort 1 2\n"
                "Big 99999999999 -99999999999 +7\nTeal 0 128 128");
    ReadNamedColors();
    EXPECT_EQ(Listed(), "Teal 0 128 128;Red 12 0 0;Big 2147483647 -2147483648 7;Teal 0 128 128;");
    FreeNamedColors();

    // A line of 600 characters is read in pieces: the first piece is one
    // long word, the rest ends with a usable colour.
    WriteColors(std::string(499, 'a') + "Tail 1 2 3\n");
    ReadNamedColors();
    EXPECT_EQ(Listed(), "Tail 1 2 3;");
    FreeNamedColors();

    // The length 11 is spelled out because the text contains a zero byte; without it the string
    // would stop after two bytes.
    for (const std::string& text : {std::string(), std::string("\x01\x02\0\xff 1 2 3\n", 11)}) {
        WriteColors(text);
        ReadNamedColors();
        EXPECT_EQ(NamedColors.count, 0);
        FreeNamedColors();
    }
    std::remove((dir.path + "/colors.txt").c_str());
    ReadNamedColors();
    EXPECT_EQ(NamedColors.count, 0);
}

TEST_F(ColorDialogTest, OkReturnsTheColourAndEscapeLeavesIt)
{
    WriteColors("Teal 0 128 128\nRed 12x 0 0\n");
    ReadNamedColors();
    uint8_t r = 10, g = 20, b = 30;
    ZkAutoAnswer("dialog", "OK");
    EXPECT_EQ(ChooseColorRGB(nullptr, &r, &g, &b), 1);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);

    // Answers are used in the order they were queued, so the edit has to come before the OK that
    // closes the dialog.
    ZkAutoAnswer("dialog", "107 = 300");
    ZkAutoAnswer("dialog", "OK");
    EXPECT_EQ(ChooseColorRGB(nullptr, &r, &g, &b), 1);
    EXPECT_EQ(r, 255);  // clamped
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);

    ZkAutoAnswer("dialog", "104 = 120");
    ZkAutoAnswer("dialog", "105 = 255");
    ZkAutoAnswer("dialog", "106 = 255");
    ZkAutoAnswer("dialog", "OK");
    EXPECT_EQ(ChooseColorRGB(nullptr, &r, &g, &b), 1);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 0);

    // The edit is made before the cancel, so red staying 0 shows that changes in the dialog reach
    // the caller's variables only on OK.
    ZkAutoAnswer("dialog", "107 = 1");
    ZkAutoAnswer("dialog", "cancel");
    EXPECT_EQ(ChooseColorRGB(nullptr, &r, &g, &b), 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);

    ZkAutoAnswer("dialog", "OK");
    EXPECT_EQ(TestcolorCommand(), 1);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
}

TEST_F(ColorDialogTest, ChoosingANamedColour)
{
    WriteColors("Teal 0 128 128\nRed 12x 0 0\n");
    ReadNamedColors();
    uint8_t r = 1, g = 2, b = 3;
    ZkAutoAnswer("dialog", "101 = Red");
    ZkAutoAnswer("dialog", "OK");
    EXPECT_EQ(ChooseColorRGB(nullptr, &r, &g, &b), 1);
    EXPECT_EQ(r, 12);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
}

}  // namespace colordlg_test
