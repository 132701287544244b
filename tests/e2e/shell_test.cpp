// The whole program run in-process under automation: typed lines, the
// console's echo, what the main window shows while a command waits, and
// the settings written at exit.
#include "app/app.h"
#include "platform/automation.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace shell_test {

namespace {

struct Look {
    RECT client = {}, console = {}, status = {};
    int console_height = 0, status_height = 0;
    uint32_t background = 0;
    int text_pixels = 0;
    bool looked = false;
    bool history_took_focus = false, focus_came_back = false;
};

void LookAtMainWindow(void* ctx)
{
    Look* l = (Look*)ctx;
    l->looked = true;
    HWND console = GetConsolePaneWindow(TheConsole, 1);
    GetClientRect(MainWindow, &l->client);
    GetWindowRectInParent(console, &l->console);
    GetWindowRectInParent(GetStatusBarWindow(TheStatusBar), &l->status);
    l->console_height = GetConsoleHeight();
    l->status_height = GetStatusBarHeight();
    ZkSurface* s = ZkAutoCapture(console, FALSE);
    l->background = ZkAutoPixel(s, 1, 1);
    for (int y = 0; y < l->console_height; y++)
        for (int x = 0; x < 200; x++) l->text_pixels += ZkAutoPixel(s, x, y) == 0x000000;
    ZkAutoFreeSurface(s);

    // F2's History window takes the keyboard, and gives it back when hidden.
    HWND history = GetConsolePaneWindow(TheConsole, 2);
    ToggleHistoryWindow(TheConsole);
    l->history_took_focus = IsWindowVisible(history) && GetFocus() == history;
    ToggleHistoryWindow(TheConsole);
    l->focus_came_back = !IsWindowVisible(history) && GetFocus() == MainWindow;
}

}  // namespace

TEST(Shell, TypedLinesRunAndTheWindowShowsThem) {
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    Look look;
    ZkAutoTypeLine("Undo");
    ZkAutoTypeLine("NumUndo");
    ZkAutoQueueStep(LookAtMainWindow, &look);  // while NumUndo waits for its number
    ZkAutoTypeLine("3");
    ZkAutoTypeLine("");
    ZkAutoTypeLine("Exit");
    int rc = zktest::RunWinMainInProcess();
    std::string out = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    EXPECT_EQ(ZkAutoMessageBoxCount(), 0);
    EXPECT_NE(out.find("Command: Undo\n"
                       "Nothing to undo.\n"
                       "Command: NumUndo\n"
                       "Number of undos (0 to disable undo) <5>: 3\n"
                       "Number of redos <5>: \n"
                       "Command: Exit\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(NumUndo, 3);
    EXPECT_EQ(NumRedo, 5);

    // Layout: the command line at the top (the default), the status bar at
    // the bottom, both across the whole width.
    ASSERT_TRUE(look.looked);
    EXPECT_GT(look.console_height, 8);
    EXPECT_EQ(look.console.top, 0);
    EXPECT_EQ(look.console.bottom - look.console.top, look.console_height);
    EXPECT_EQ(look.console.right, look.client.right);
    EXPECT_EQ(look.status.bottom, look.client.bottom);
    EXPECT_EQ(look.status.bottom - look.status.top, look.status_height);
    // The command line's grey background with black text on it.
    EXPECT_EQ(look.background, 0xA0A0A0u);
    EXPECT_GT(look.text_pixels, 20);
    EXPECT_TRUE(look.history_took_focus);
    EXPECT_TRUE(look.focus_came_back);

    std::string ini = zktest::ReadFile(dir.path + "/Zelko.ini");
    EXPECT_NE(ini.find("WindowMaximized=y"), std::string::npos) << ini;
}

namespace {

struct RefusedClose {
    bool had_size_before = true, has_size_after = true, window_stays = false;
};

// A changed model with an object in it: the close asks to save, and the
// answer Cancel keeps the program running without writing the placement.
void CloseAChangedModel(void* ctx)
{
    RefusedClose* r = (RefusedClose*)ctx;
    char text[100];
    r->had_size_before =
        GetPrivateProfileString("Stuff", "WindowSize", "", text, sizeof text, SettingsPath) > 0;
    Header* h = (Header*)calloc(1, sizeof(Header));
    h->class_index = -1;
    HookupHeader(h);
    DocumentModified = 1;
    ZkAutoAnswer("messagebox", "Cancel");
    SendMessage(MainWindow, WM_CLOSE, 0, 0);
    r->window_stays = IsWindow(MainWindow);
    r->has_size_after =
        GetPrivateProfileString("Stuff", "WindowSize", "", text, sizeof text, SettingsPath) > 0;
    DocumentModified = 0;  // Exit may now close without asking
}

}  // namespace

TEST(Shell, CancelledCloseKeepsRunningAndWritesNoSettings) {
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    RefusedClose r;
    ZkAutoQueueStep(CloseAChangedModel, &r);
    ZkAutoTypeLine("Exit");
    int rc = zktest::RunWinMainInProcess();
    ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(r.had_size_before);
    EXPECT_TRUE(r.window_stays);
    EXPECT_FALSE(r.has_size_after);
    EXPECT_NE(zktest::ReadFile(dir.path + "/Zelko.ini").find("WindowSize="), std::string::npos);
}

namespace {

struct MinimiseLook {
    RECT before = {}, minimised = {}, restored = {}, status_restored = {};
    int restored_height = 0;
};

void MinimiseAndRestore(void* ctx)
{
    MinimiseLook* l = (MinimiseLook*)ctx;
    HWND console = GetConsolePaneWindow(TheConsole, 1);
    GetWindowRectInParent(console, &l->before);
    ShowWindow(MainWindow, SW_MINIMIZE);
    GetWindowRectInParent(console, &l->minimised);
    ShowWindow(MainWindow, SW_RESTORE);
    GetWindowRectInParent(console, &l->restored);
    GetWindowRectInParent(GetStatusBarWindow(TheStatusBar), &l->status_restored);
    RECT client;
    GetClientRect(MainWindow, &client);
    l->restored_height = client.bottom;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Minimising leaves the child windows where they are; restoring lays them
// out again for the restored size.
TEST(Shell, MinimiseKeepsTheLayoutRestoreRedoesIt) {
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    MinimiseLook look;
    ZkAutoQueueStep(MinimiseAndRestore, &look);
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_TRUE(SameRect(look.minimised, look.before));
    EXPECT_EQ(look.restored.top, 0);
    EXPECT_GT(look.restored.right, 0);
    EXPECT_EQ(look.status_restored.bottom, look.restored_height);
}

namespace {

struct StartLook {
    RECT client = {}, container = {};
    bool main_is_live = false;
};

void LookAtTheLayout(void* ctx)
{
    StartLook* l = (StartLook*)ctx;
    l->main_is_live = IsWindow(MainWindow);
    GetClientRect(MainWindow, &l->client);
    GetWindowRectInParent(ViewportContainer, &l->container);
}

}  // namespace

// Two starts in one process: the first shut-down leaves no handle of its
// windows behind, and the second start lays its own main window out.
TEST(Shell, SecondStartInTheSameProcess) {
    zktest::TempDir dir;
    for (int run = 0; run < 2; run++) {
        ZkAutoReset();
        ZkSetProgramFolder(dir.path.c_str());
        StartLook look;
        ZkAutoQueueStep(LookAtTheLayout, &look);
        ZkAutoTypeLine("Exit");
        EXPECT_EQ(zktest::RunWinMainInProcess(), 0) << run;
        ZkAutoTakeConsoleOutput();
        ZkSetProgramFolder(nullptr);
        EXPECT_EQ(MainWindow, nullptr) << run;
        EXPECT_EQ(ViewportContainer, nullptr) << run;
        EXPECT_EQ(TheConsole, nullptr) << run;
        EXPECT_EQ(TheStatusBar, nullptr) << run;
        EXPECT_TRUE(look.main_is_live) << run;
        EXPECT_GT(look.client.right, 0) << run;
        EXPECT_EQ(look.container.right, look.client.right) << run;
        EXPECT_LE(look.container.bottom, look.client.bottom) << run;
        EXPECT_GT(look.container.bottom, look.container.top) << run;
    }
}

// A quit that does not come through the main window's close still closes
// every window of the program, so that each frees what it holds.
TEST(Shell, QuitWithoutCloseDestroysTheWindows) {
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoQueueStep([](void*) { PostQuitMessage(0); }, nullptr);
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(ZkAutoListWindows(nullptr, 0), 0);
    EXPECT_EQ(MainWindow, nullptr);
    MSG left;
    EXPECT_FALSE(PeekMessage(&left, nullptr, 0, 0, PM_REMOVE));  // no quit for a next start
}

}  // namespace shell_test
