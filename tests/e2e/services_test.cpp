// The whole program under automation: keys pressed on the main window and
// layer commands typed at the prompt.
#include "app/app.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace services_test {

namespace {

void PressDeleteOnMainWindow(void*)
{
    SetFocus(MainWindow);
    ZkAutoKey(VK_DELETE, 0);
}

void FocusCommandLine(void*)
{
    SetFocus(GetConsolePaneWindow(TheConsole, 1));
}

// The Delete key of the main window echoes "Delete" after the prompt and
// queues it as a command, which asks for objects with none selected.
TEST(Services, DeleteKeyAndLayerCommands) {
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoQueueStep(PressDeleteOnMainWindow, nullptr);
    ZkAutoQueueStep(FocusCommandLine, nullptr);
    ZkAutoTypeLine("!");
    ZkAutoTypeLine("SortLayers");
    ZkAutoTypeLine("Hide");
    ZkAutoTypeLine("Exit");
    int rc = zktest::RunWinMainInProcess();
    std::string out = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    EXPECT_NE(out.find("Command: Delete\n"
                       "Pick some objects and press enter.\n"
                       "!\n"
                       "Command: SortLayers\n"
                       "Sorted layers alphabetically.\n"
                       "Command: Hide\n"
                       "Command: Exit\n"),
              std::string::npos)
        << out;
}

// A settings file of junk (no sections, an overlong line, binary bytes,
// malformed values) starts the program with its defaults, and closing it
// still writes the window placement.
TEST(Services, MalformedSettingsFileGivesDefaults) {
    zktest::TempDir dir;
    std::string ini = dir.path + "/Zelko.ini";
    FILE* f = fopen(ini.c_str(), "wb");
    ASSERT_TRUE(f);
    fputs("junk before any section\n[Colors\nSelect=1,2\n", f);
    fputs(("[Stuff]\nConsoleOnTop=" + std::string(20000, 'y') + "\n").c_str(), f);
    fputs("SelectRect=\x01\x02\xff\nWindowSize=a,b,c,d\n[Render]\nShadowSamples=-\n", f);
    fclose(f);
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoTypeLine("Exit");
    int rc = zktest::RunWinMainInProcess();
    ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    EXPECT_EQ(ConsoleOnTop, 1);
    EXPECT_EQ(SelectRectMode, 2);
    EXPECT_EQ(ShadowSamples, 3);
    std::string text = zktest::ReadFile(ini);
    EXPECT_NE(text.find("WindowMaximized=y"), std::string::npos);
    // The junk placement was replaced by four numbers.
    size_t at = text.find("WindowSize=");
    ASSERT_NE(at, std::string::npos) << text.substr(0, 200);
    int v[4];
    EXPECT_EQ(sscanf(text.c_str() + at, "WindowSize=%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]), 4);
}

}  // namespace

}  // namespace services_test
