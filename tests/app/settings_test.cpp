// Reading the settings file: colours clamped, yes/no words, and keys that
// are missing or malformed keeping the caller's default.
#include "app/app.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace settings_test {

// Each test writes an ini text into its own temporary directory and points the global SettingsPath
// at it, then calls the readers. These take no path, so Write has to run before the first read.
struct Settings : testing::Test {
    zktest::TempDir dir;
    void Write(const char* text) {
        std::string path = dir.path + "/Zelko.ini";
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_TRUE(f);
        fputs(text, f);
        fclose(f);
        snprintf(SettingsPath, 512, "%s", path.c_str());
    }
};

TEST_F(Settings, ColorsAndYesNo) {
    Write("[Colors]\nSelect=300, -5, 20\nGrid=10 20\nGridXAxis=1 2 x\nBackground=7 8 9\n"
          "[Stuff]\nConsoleOnTop=TRUE\nA=n\nB=maybe\nC=0\n");
    int r = 1, g = 2, b = 3;
    EXPECT_TRUE(ReadIniColor("Colors", "Select", &r, &g, &b));
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 20);
    // Section and key are stored as Colors and Background, so the lookup ignores case.
    EXPECT_TRUE(ReadIniColor("colors", "background", &r, &g, &b));
    EXPECT_EQ(b, 9);
    // Two numbers, a third that is no number, and an absent key are all refused as a whole: a
    // stored 10 or 1 would change the sum from 576.
    for (const char* key : {"Grid", "GridXAxis", "Missing"}) {
        r = g = b = 192;
        EXPECT_FALSE(ReadIniColor("Colors", key, &r, &g, &b)) << key;
        EXPECT_EQ(r + g + b, 3 * 192) << key;
    }
    const struct {
        const char* key;
        int read, value;
    } cases[] = {{"ConsoleOnTop", 1, 1}, {"A", 1, 0}, {"B", 0, 7}, {"C", 1, 0}, {"Missing", 0, 7}};
    for (const auto& c : cases) {
        // 7 is neither yes nor no, so a value left alone can be told from one that was read.
        int v = 7;
        EXPECT_EQ(ReadIniBool("Stuff", c.key, &v), c.read) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }
}

TEST_F(Settings, NoWorkspaceLoadsNothing) {
    Write("[Stuff]\nWorkspace=_NOWS_\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadWorkspaceSetting(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no workspace reader was asked
    EXPECT_STREQ(CurrentWorkspace, "");
}

}  // namespace settings_test
