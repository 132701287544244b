// The whole program under automation: keys pressed on the main window and
// layer commands typed at the prompt.
#include "app/app.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <string>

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
// queues it as a command (not registered yet in this program, so the
// dispatcher names it).
TEST(Services, DeleteKeyAndLayerCommands) {
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoQueueStep(PressDeleteOnMainWindow, nullptr);
    ZkAutoQueueStep(FocusCommandLine, nullptr);
    ZkAutoTypeLine("SortLayers");
    ZkAutoTypeLine("Hide");
    ZkAutoTypeLine("Exit");
    static int tag;
    char cmd_line[] = "";
    int rc = WinMain((HINSTANCE)&tag, nullptr, cmd_line, SW_SHOWDEFAULT);
    std::string out = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    EXPECT_NE(out.find("Command: Delete\n"
                       "Unknown Command: Delete\n"
                       "Command: SortLayers\n"
                       "Sorted layers alphabetically.\n"
                       "Command: Hide\n"
                       "Command: Exit\n"),
              std::string::npos)
        << out;
}

}  // namespace
