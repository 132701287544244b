// Real windows on a virtual X server (Xvfb): the program's main window shows
// its frame, console and status bar, a command typed into it runs, closing
// it shuts the program down; dialogs, menus and the clipboard work with X
// events. Skipped when Xvfb, xdotool or ImageMagick's import are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define HAVE_XLIB 1
#endif

#include "platform/automation.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/imaging.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"
#include "app/app.h"
#include "app/command.h"
#include "app/startup.h"
#include "kernel/nk.h"
#include "app/vector.h"
#include "display/display.h"
#include "toolbox/toolbox.h"

bool ZkStartX11(void);
void ZkStopX11(void);
bool ZkX11Sync(void);

namespace x11_test {

namespace {

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0; }

pid_t Spawn(const std::vector<std::string>& argv, const std::string& cwd, const std::string& out,
            const std::vector<std::string>& env)
{
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(o, 1);
        dup2(o, 2);
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(strdup(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

template <typename F>
bool WaitFor(F done, int ms)
{
    for (int t = 0; t < ms; t += 50) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

struct RealDisplay : ::testing::Test {
    zktest::TempDir dir;
    pid_t xvfb = 0, prog = 0;
    std::string display;
    const char* screen = "1024x768x24";
    void SetUp() override
    {
#if !HAVE_XLIB
        GTEST_SKIP() << "built without X11";
#endif
        if (!Have("Xvfb") || !Have("xdotool") || !Have("import"))
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
        // The server picks a free display number itself and writes it to
        // the pipe once it accepts connections, so tests running side by
        // side never share a server.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb = fork();
        if (xvfb == 0) {
            // The server goes when the test does, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int o = open((dir.path + "/xvfb.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(o, 1);
            dup2(o, 2);
            dup2(fds[1], 3);
            // -noreset: without it the server resets whenever its last
            // client leaves (each xdotool run), and a program connecting
            // during a reset is refused. No GLX: nothing here draws with
            // OpenGL, and loading the server's software renderer was half
            // of its start (one server per test).
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
                   "-extension", "GLX", (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        struct pollfd p = {fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
            xvfb = 0;
        }
        display = ":" + number;
        if (!xvfb) GTEST_SKIP() << "no virtual X server could be started";
    }
    void TearDown() override
    {
        if (prog) {
            kill(prog, SIGKILL);
            waitpid(prog, nullptr, 0);
        }
        if (xvfb) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
    }
    int Run(const std::string& cmd)
    {
        return std::system(("DISPLAY=" + display + " " + cmd + " > /dev/null 2>&1").c_str());
    }
    std::string Output() { return zktest::ReadFile(dir.path + "/out.txt"); }
    // Real windows in this process (the test runner asks for headless runs).
    std::string was_headless;
    bool StartX()
    {
        const char* h = std::getenv("ZELKO_HEADLESS");
        was_headless = h ? h : "";
        unsetenv("ZELKO_HEADLESS");
        setenv("DISPLAY", display.c_str(), 1);
        ZkAutoReset();
        return ZkStartX11();
    }
    void StopX()
    {
        ZkStopX11();
        unsetenv("DISPLAY");
        if (!was_headless.empty()) setenv("ZELKO_HEADLESS", was_headless.c_str(), 1);
        ZkAutoReset();
    }
};

// The colour of a pixel of a picture read back (8 bits with a table, or 24).
uint32_t Pixel(const uint8_t* dib, int x, int y)
{
    BITMAPINFOHEADER bh;
    std::memcpy(&bh, dib, 40);
    if (x < 0 || y < 0 || x >= bh.biWidth || y >= bh.biHeight) return 0xFFFFFFFF;
    size_t table = bh.biBitCount == 8 ? 1024 : 0;
    size_t stride = (((size_t)bh.biWidth * bh.biBitCount + 31) / 32) * 4;
    const uint8_t* row = dib + 40 + table + (size_t)(bh.biHeight - 1 - y) * stride;
    const uint8_t* p = bh.biBitCount == 8 ? dib + 40 + 4 * (size_t)row[x] : row + 3 * (size_t)x;
    return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

bool Dark(uint32_t c) { return c != 0xFFFFFFFF && ((c >> 16) & 255) < 80 && ((c >> 8) & 255) < 80 && (c & 255) < 80; }

TEST_F(RealDisplay, MainWindowTypingAndClosing)
{
    prog = Spawn({zktest::ProgramPath()}, dir.path, dir.path + "/out.txt",
                 {"DISPLAY=" + display, "ZELKO_PROGRAM_DIR=" + dir.path, "ZELKO_HEADLESS=0"});
    ASSERT_TRUE(WaitFor([&] { return Run("xdotool search --name '^Zelkora'") == 0; }, 30000)) << Output();
    ASSERT_TRUE(WaitFor([&] { return Output().find("Command:") != std::string::npos; }, 30000)) << Output();

    // The screen: the main window's caption in the active colour, the
    // console's text in its band at the top, the status bar's at the bottom.
    // Taken until the first paint has reached the screen.
    std::string shot = dir.path + "/screen.png";
    uint32_t caption = 0;
    int menu_text = 0, console_text = 0, status_text = 0, width = 0, height = 0;
    auto look = [&] {
        if (Run("import -window root '" + shot + "'") != 0) return false;
        char err[256] = "";
        HGLOBAL g = ZkImageLoad(shot.c_str(), err, sizeof err);
        if (!g) return false;
        const uint8_t* dib = (const uint8_t*)GlobalLock(g);
        BITMAPINFOHEADER bh;
        std::memcpy(&bh, dib, 40);
        width = bh.biWidth;
        height = bh.biHeight;
        caption = Pixel(dib, 12, 12);
        menu_text = console_text = status_text = 0;
        // The menu band: 20 pixels under the caption, the bar's item texts.
        for (int y = 20; y < 40; ++y)
            for (int x = 4; x < 300; ++x) menu_text += Dark(Pixel(dib, x, y));
        for (int y = 42; y < 110; ++y)
            for (int x = 4; x < 200; ++x) console_text += Dark(Pixel(dib, x, y));
        for (int y = height - 30; y < height; ++y)
            for (int x = 4; x < 300; ++x) status_text += Dark(Pixel(dib, x, y));
        GlobalUnlock(g);
        GlobalFree(g);
        return caption == 0xA06020u && menu_text > 50 && console_text > 50 && status_text > 5;
    };
    EXPECT_TRUE(WaitFor(look, 30000));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(caption, 0xA06020u);
    EXPECT_GT(menu_text, 50);
    EXPECT_GT(console_text, 50);
    EXPECT_GT(status_text, 5);

    // A command typed into the window runs.
    ASSERT_EQ(Run("xdotool search --name '^Zelkora' windowfocus"), 0);
    ASSERT_EQ(Run("xdotool type --delay 10 nosuchcommand"), 0);
    ASSERT_EQ(Run("xdotool key Return"), 0);
    EXPECT_TRUE(WaitFor([&] { return Output().find("Unknown Command: nosuchcommand") != std::string::npos; }, 30000))
        << Output();

    // Alt+F4 closes the main window and the program ends normally.
    ASSERT_EQ(Run("xdotool key alt+F4"), 0);
    int status = -1;
    bool ended = WaitFor([&] { return waitpid(prog, &status, WNOHANG) == prog; }, 30000);
    ASSERT_TRUE(ended) << Output();
    prog = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Output();
}

// A dialog with every control kind, driven once by queued answers and once
// by real X events (pointer and keys through xdotool): the same values.
const ZkDialogItemDef x_items[] = {
    {"static", IDC_STATIC, "Name:", SS_LEFT, 4, 6, 40, 10, 0},
    {"edit", 101, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 4, 80, 12, 0},
    {"static", IDC_STATIC, "Count:", SS_LEFT, 4, 22, 40, 10, 0},
    {"edit", 102, "0", WS_BORDER | WS_TABSTOP | ES_NUMBER, 50, 20, 40, 12, 0},
    {"msctls_updown32", 103, nullptr, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 10, 12, 0},
    {"button", 104, "Uniform", BS_AUTOCHECKBOX | WS_TABSTOP, 4, 36, 80, 10, 0},
    {"button", 105, "Lines", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 50, 40, 10, 0},
    {"button", 106, "Faces", BS_AUTORADIOBUTTON, 50, 50, 40, 10, 0},
    {"static", IDC_STATIC, "Layer:", SS_LEFT | WS_GROUP, 4, 66, 40, 10, 0},
    {"listbox", 107, nullptr, LBS_NOTIFY | WS_BORDER | WS_TABSTOP, 50, 66, 80, 40, 0},
    {"static", IDC_STATIC, "Units:", SS_LEFT, 4, 112, 40, 10, 0},
    {"combobox", 109, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP, 50, 110, 80, 60, 0},
    {"static", IDC_STATIC, "Scale:", SS_LEFT, 4, 130, 40, 10, 0},
    {"scrollbar", 110, nullptr, SBS_HORZ | WS_TABSTOP, 50, 130, 80, 10, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 148, 40, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 90, 148, 40, 14, 0},
};
const ZkDialogDef x_def = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, "X Controls", 0, 0, 140, 168, nullptr, 0,
                           x_items, (int)(sizeof x_items / sizeof x_items[0]), 0};

std::string x_result;

INT_PTR XProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        for (const char* s : {"Default", "Walls", "Roof"}) SendDlgItemMessage(dlg, 107, LB_ADDSTRING, 0, (LPARAM)s);
        for (const char* s : {"mm", "cm", "m"}) SendDlgItemMessage(dlg, 109, CB_ADDSTRING, 0, (LPARAM)s);
        SendDlgItemMessage(dlg, 109, CB_SETCURSEL, 0, 0);
        SendDlgItemMessage(dlg, 103, UDM_SETRANGE32, 0, 10);
        SendDlgItemMessage(dlg, 110, SBM_SETRANGE, 0, 50);
        CheckRadioButton(dlg, 105, 106, 105);
        return TRUE;
    case WM_HSCROLL: {
        int pos = (int)SendMessage((HWND)lp, SBM_GETPOS, 0, 0);
        if (LOWORD(wp) == SB_PAGERIGHT) pos += 10;
        if (LOWORD(wp) == SB_THUMBPOSITION) pos = (short)HIWORD(wp);
        SendMessage((HWND)lp, SBM_SETPOS, (WPARAM)pos, TRUE);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            char name[64], unit[16] = "", layer[16] = "";
            GetDlgItemText(dlg, 101, name, sizeof name);
            BOOL ok;
            int count = (int)GetDlgItemInt(dlg, 102, &ok, FALSE);
            int u = (int)SendDlgItemMessage(dlg, 109, CB_GETCURSEL, 0, 0);
            if (u >= 0) SendDlgItemMessage(dlg, 109, CB_GETLBTEXT, (WPARAM)u, (LPARAM)unit);
            int l = (int)SendDlgItemMessage(dlg, 107, LB_GETCURSEL, 0, 0);
            if (l >= 0) SendDlgItemMessage(dlg, 107, LB_GETTEXT, (WPARAM)l, (LPARAM)layer);
            x_result = std::string(name) + "|" + std::to_string(count) + "|" + std::to_string(IsDlgButtonChecked(dlg, 104)) +
                       "|" + (IsDlgButtonChecked(dlg, 106) ? "faces" : "lines") + "|" + layer + "|" + unit + "|" +
                       std::to_string(SendDlgItemMessage(dlg, 110, SBM_GETPOS, 0, 0));
            if (!EndDialog(dlg, IDOK)) DestroyWindow(dlg);
        } else if (LOWORD(wp) == IDCANCEL) {
            x_result = "cancelled";
            if (!EndDialog(dlg, IDCANCEL)) DestroyWindow(dlg);
        }
        return TRUE;
    }
    return FALSE;
}

// Lets the program take what the X server has for it: round trips to the
// server and the messages they bring, until a few rounds in a row bring
// nothing and at least min_ms have passed (for timers). Input that another
// client sent before this is called has been handled when it returns, however
// slow the machine. With done it runs until done is set instead.
void Settle(HWND dlg, int min_ms, const std::atomic<bool>* done = nullptr)
{
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    int quiet = 0;
    while (elapsed() < 30000 && !(done ? done->load() : quiet >= 3 && elapsed() >= min_ms)) {
        bool busy = ZkX11Sync();
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            busy = true;
            if (m.message == WM_QUIT) return;
            if (!dlg || !IsWindow(dlg) || !IsDialogMessage(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
        quiet = busy ? 0 : quiet + 1;
        if (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Screen point of a control's client point.
std::string At(HWND dlg, int id, int x, int y)
{
    POINT p = {x, y};
    HWND c = GetDlgItem(dlg, id);
    if (x < 0 || y < 0) {
        RECT r;
        GetClientRect(c, &r);
        if (x < 0) p.x = r.right + x;
        if (y < 0) p.y = r.bottom + y;
    }
    ClientToScreen(c, &p);
    return "xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1";
}

// The dialog and menu tests in a suite of their own: one suite runs as one
// test, and the display tests together took half a minute on a busy machine.
struct RealDisplayMenus : RealDisplay {};

TEST_F(RealDisplayMenus, DialogByXEventsMatchesAnswers)
{
    const char* expected = "Box 7|3|1|faces|Roof|cm|20";
    ZkAutoReset();
    ASSERT_TRUE(ZkRegisterDialogResource("XCTL", &x_def));
    for (const char* a : {"Name = Box 7", "Count = 1", "103 = 3", "Uniform = 1", "Faces = 1", "Layer = Roof",
                          "Units = cm", "Scale = 20", "OK"})
        ZkAutoAnswer("dialog", a);
    EXPECT_EQ(DialogBoxParam(nullptr, "XCTL", nullptr, XProc, 0), IDOK);
    EXPECT_EQ(x_result, expected);

    x_result.clear();
    ASSERT_TRUE(StartX());
    ASSERT_TRUE(ZkRegisterDialogResource("XCTL", &x_def));
    HWND dlg = CreateDialog(nullptr, "XCTL", nullptr, XProc);
    ASSERT_TRUE(dlg);
    ShowWindow(dlg, SW_SHOW);
    Settle(dlg, 200);
    RECT lr;
    SendDlgItemMessage(dlg, 107, LB_GETITEMRECT, 2, (LPARAM)&lr);
    RECT ur;
    GetClientRect(GetDlgItem(dlg, 103), &ur);
    int ih = (int)SendDlgItemMessage(dlg, 109, CB_GETITEMHEIGHT, 0, 0);
    RECT cr;
    GetWindowRect(GetDlgItem(dlg, 109), &cr);
    std::vector<std::string> steps = {
        "xdotool search --name '^X Controls$' windowfocus",
        At(dlg, 101, 5, 5), "xdotool type --delay 5 'Box 7'",
        "xdotool key Tab", "xdotool type --delay 5 x1",                  // the number field drops the x
        At(dlg, 103, 3, 2), At(dlg, 103, 3, 2),                            // up twice: 3
        At(dlg, 104, 3, 3), At(dlg, 105, 3, 3), "xdotool key Right",       // checked; radio moves on
        At(dlg, 107, 5, lr.top + 2),                                       // third row
        At(dlg, 109, 5, 5),                                                // opens the list below the box
        "xdotool mousemove " + std::to_string(cr.left + 5) + " " + std::to_string(cr.bottom + ih + ih / 2 + 1) + " click 1",
        At(dlg, 110, -(int)(ur.bottom) - 4, 3), At(dlg, 110, -(int)(ur.bottom) - 4, 3),  // two pages right
        At(dlg, IDOK, 5, 5),
    };
    for (const std::string& step : steps) {
        if (!IsWindow(dlg)) break;
        EXPECT_EQ(Run(step), 0) << step;
        Settle(dlg, 150);
    }
    StopX();
    EXPECT_EQ(x_result, expected);
}

// The menu bar of a real window opens its menus with the pointer; a
// chosen item reaches the window as WM_COMMAND, after the program could
// update the items (WM_INITMENUPOPUP); a pop-up menu returns its choice.
std::vector<UINT> menu_commands;
int popups_inited;

LRESULT MenuOwnerProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COMMAND) menu_commands.push_back(LOWORD(wp));
    if (m == WM_INITMENUPOPUP) {
        ++popups_inited;
        EnableMenuItem((HMENU)wp, 11, MF_GRAYED);
    }
    return DefWindowProc(h, m, wp, lp);
}

// True once a pop-up (an X window placed by the program itself, as menus
// are) is viewable on top at a screen point: asked on a connection of its
// own, so another thread can wait for the menu before clicking into it.
bool PopupAt(const std::string& display, int x, int y)
{
#if HAVE_XLIB
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    Window root = DefaultRootWindow(d), parent = 0, *kids = nullptr;
    unsigned n = 0;
    bool found = false;
    if (XQueryTree(d, root, &root, &parent, &kids, &n)) {
        for (unsigned i = n; i-- > 0;) {  // top first
            XWindowAttributes a;
            if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable) continue;
            int w = a.width + 2 * a.border_width, h = a.height + 2 * a.border_width;
            if (x < a.x || y < a.y || x >= a.x + w || y >= a.y + h) continue;
            found = a.override_redirect;
            break;
        }
        if (kids) XFree(kids);
    }
    XCloseDisplay(d);
    return found;
#else
    (void)display, (void)x, (void)y;
    return false;
#endif
}

TEST_F(RealDisplayMenus, MenusWithThePointer)
{
    static const ZkMenuItemDef bar[] = {
        {0, MF_POPUP, 0, "&File"}, {1, 0, 11, "&New"}, {1, 0, 12, "&Open..."}, {1, MF_SEPARATOR, 0, nullptr},
        {1, 0, 13, "E&xit"},       {0, MF_POPUP, 0, "&Edit"}, {1, 0, 21, "&Undo"},
    };
    ASSERT_TRUE(StartX());
    ASSERT_TRUE(ZkRegisterMenuResource("XMENU", bar, (int)(sizeof bar / sizeof bar[0])));
    WNDCLASS wc = {};
    wc.lpfnWndProc = MenuOwnerProc;
    wc.lpszClassName = "XMenuOwner";
    wc.lpszMenuName = "XMENU";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "XMenuOwner", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    menu_commands.clear();
    popups_inited = 0;
    Settle(w, 200);
    POINT c = {0, 0};
    ClientToScreen(w, &c);
    auto click = [&](int x, int y) {
        EXPECT_EQ(Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"), 0);
    };
    // "File" sits at the start of the bar, just above the client area; its
    // menu opens below the bar, where "Open..." is the second line.
    std::thread clicker([&] {
        int x = c.x + 40 + 5, y = c.y + 2 + 18 + 9;
        EXPECT_TRUE(WaitFor([&] { return PopupAt(display, x, y); }, 30000));
        click(x, y);
    });
    click(c.x + 10, c.y - 8);
    Settle(w, 400);
    clicker.join();
    Settle(w, 200);
    EXPECT_EQ(popups_inited, 1);
    EXPECT_EQ(menu_commands, std::vector<UINT>{12});

    // A pop-up menu at a point returns the chosen id.
    HMENU pop = GetSubMenu(GetMenu(w), 1);
    std::thread chooser([&] {
        int x = c.x + 60 + 5, y = c.y + 60 + 2 + 9;
        EXPECT_TRUE(WaitFor([&] { return PopupAt(display, x, y); }, 30000));
        click(x, y);
    });
    UINT id = (UINT)TrackPopupMenu(pop, TPM_RETURNCMD, c.x + 60, c.y + 60, 0, w, nullptr);
    chooser.join();
    EXPECT_EQ(id, 21u);
    DestroyWindow(w);
    StopX();
}

// The pop-ups (X windows placed by the program) viewable now, asked on a
// connection of its own.
int PopupCount(const std::string& display)
{
#if HAVE_XLIB
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return 0;
    Window root = DefaultRootWindow(d), parent = 0, *kids = nullptr;
    unsigned n = 0;
    int count = 0;
    if (XQueryTree(d, root, &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && a.override_redirect) count++;
        }
        if (kids) XFree(kids);
    }
    XCloseDisplay(d);
    return count;
#else
    (void)display;
    return 0;
#endif
}

// Every submenu of the program's menu bar opens: each menu holding one is
// shown at a point, the submenu's line clicked (its place counted from the
// top: separators 8 pixels, items 18), and a second pop-up must appear;
// Escape closes both and chooses nothing.
TEST_F(RealDisplayMenus, EverySubmenuOfTheMenuBarOpens)
{
    ASSERT_TRUE(StartX());
    ASSERT_EQ(RegisterMainMenu(), 1);
    HMENU bar = LoadMenu(nullptr, "MENU_1");
    ASSERT_TRUE(bar);
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "XSubmenuOwner";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "XSubmenuOwner", "Submenus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    Settle(w, 200);
    struct Holder {
        HMENU menu;
        std::string path;
    };
    std::vector<Holder> menus;
    for (int i = 0; i < GetMenuItemCount(bar); i++) {
        char name[128] = "";
        GetMenuString(bar, (UINT)i, name, sizeof name, MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(bar, i)) menus.push_back({sub, name});
    }
    int submenus = 0;
    const int px = 100, py = 60;
    for (size_t m = 0; m < menus.size(); m++) {
        int top = 2;
        for (int i = 0; i < GetMenuItemCount(menus[m].menu); i++) {
            HMENU sub = GetSubMenu(menus[m].menu, i);
            char name[128] = "";
            GetMenuString(menus[m].menu, (UINT)i, name, sizeof name, MF_BYPOSITION);
            const bool separator = !sub && (GetMenuState(menus[m].menu, (UINT)i, MF_BYPOSITION) & MF_SEPARATOR);
            const int y = top;
            top += separator ? 8 : 18;
            if (!sub) continue;
            submenus++;
            const std::string path = menus[m].path + " > " + name;
            menus.push_back({sub, path});
            std::atomic<bool> opened{false};
            std::thread clicker([&] {
                const int x = px + 1 + 20, cy = py + 1 + y + 9;
                if (WaitFor([&] { return PopupAt(display, x, cy); }, 30000)) {
                    Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(cy) + " click 1");
                    opened = WaitFor([&] { return PopupCount(display) >= 2; }, 5000);
                }
                Run("xdotool key Escape");
            });
            const UINT id = (UINT)TrackPopupMenu(menus[m].menu, TPM_RETURNCMD, px, py, 0, w, nullptr);
            clicker.join();
            EXPECT_TRUE(opened) << path;
            EXPECT_EQ(id, 0u) << path;
            Settle(w, 50);
        }
    }
    EXPECT_GE(submenus, 10);
    DestroyWindow(w);
    DestroyMenu(bar);
    StopX();
}

// The topmost pop-up on the screen (its inside, without the border), asked
// on a connection of its own; empty when none shows.
RECT TopPopup(const std::string& display)
{
    RECT r = {0, 0, 0, 0};
#if HAVE_XLIB
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return r;
    Window root = DefaultRootWindow(d), parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, root, &root, &parent, &kids, &n)) {
        for (unsigned i = n; i-- > 0;) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable || !a.override_redirect) continue;
            r = RECT{a.x + a.border_width, a.y + a.border_width, a.x + a.border_width + a.width,
                     a.y + a.border_width + a.height};
            break;
        }
        if (kids) XFree(kids);
    }
    XCloseDisplay(d);
#else
    (void)display;
#endif
    return r;
}

// A submenu opens when the pointer rests on its line, without a click, and
// its item is chosen there; the pointer back on another line of the menu
// closes the submenu, and that line is chosen.
TEST_F(RealDisplayMenus, SubmenuOpensWhenThePointerRestsOnIt)
{
    static const ZkMenuItemDef bar[] = {
        {0, MF_POPUP, 0, "&File"}, {1, 0, 11, "&New"}, {1, MF_POPUP, 0, "&Recent"},
        {2, 0, 31, "One"},         {2, 0, 32, "Two"},  {1, 0, 13, "E&xit"},
    };
    ASSERT_TRUE(StartX());
    ASSERT_TRUE(ZkRegisterMenuResource("XHOVER", bar, (int)(sizeof bar / sizeof bar[0])));
    HMENU menu = LoadMenu(nullptr, "XHOVER");
    ASSERT_TRUE(menu);
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "XHoverOwner";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "XHoverOwner", "Hover", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    Settle(w, 200);
    // The menu's lines, 18 pixels each from 2 pixels down inside a 1-pixel
    // border: "New", "Recent", "Exit".
    const int px = 100, py = 60, lx = px + 1 + 20;
    auto line = [&](int k) { return py + 1 + 2 + 18 * k + 9; };
    auto move = [&](int x, int y) { return "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y); };
    for (const bool back : {false, true}) {
        std::atomic<bool> opened{false}, closed{false};
        std::thread pointer([&] {
            if (WaitFor([&] { return PopupAt(display, lx, line(0)); }, 30000)) {
                Run(move(lx, line(1)));
                opened = WaitFor([&] { return PopupCount(display) >= 2; }, 5000);
                const RECT sub = TopPopup(display);
                if (opened && !back) return (void)Run(move(sub.left + 20, sub.top + 2 + 18 + 9) + " click 1");
                if (opened) {
                    Run(move(lx, line(2)));
                    closed = WaitFor([&] { return PopupCount(display) == 1; }, 5000);
                    if (closed) return (void)Run("xdotool click 1");
                }
            }
            Run("xdotool key Escape");
        });
        const UINT id = (UINT)TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD, px, py, 0, w, nullptr);
        pointer.join();
        EXPECT_TRUE(opened) << back;
        EXPECT_EQ(closed.load(), back);
        EXPECT_EQ(id, back ? 13u : 32u);
        Settle(w, 50);
    }
    DestroyWindow(w);
    DestroyMenu(menu);
    StopX();
}

#if HAVE_XLIB
// Another program on the same display, on its own connection and thread.
struct OtherProgram {
    Display* d = nullptr;
    Window w = 0;
    Atom clipboard = 0, utf8 = 0, targets = 0, prop = 0;
    explicit OtherProgram(const std::string& display)
    {
        d = XOpenDisplay(display.c_str());
        if (!d) return;
        w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom(d, "CLIPBOARD", False);
        utf8 = XInternAtom(d, "UTF8_STRING", False);
        targets = XInternAtom(d, "TARGETS", False);
        prop = XInternAtom(d, "OTHER_PROP", False);
    }
    ~OtherProgram()
    {
        if (d) XCloseDisplay(d);
    }
    // Takes the clipboard (done when this returns).
    void Own()
    {
        XSetSelectionOwner(d, clipboard, w, CurrentTime);
        XSync(d, False);
    }
    // Answers requests for the clipboard it owns with data for targets
    // (names and bytes) until stop is set.
    void Serve(const std::vector<std::pair<std::string, std::string>>& offers, std::atomic<bool>* stop)
    {
        while (!*stop) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type != SelectionRequest) continue;
                XSelectionRequestEvent& r = e.xselectionrequest;
                XSelectionEvent reply = {};
                reply.type = SelectionNotify;
                reply.requestor = r.requestor;
                reply.selection = r.selection;
                reply.target = r.target;
                reply.time = r.time;
                reply.property = None;
                for (const auto& o : offers)
                    if (r.target == XInternAtom(d, o.first.c_str(), False)) {
                        XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                        (const unsigned char*)o.second.data(), (int)o.second.size());
                        reply.property = r.property;
                    }
                XSendEvent(d, r.requestor, False, 0, (XEvent*)&reply);
                XFlush(d);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Asks the clipboard's owner for a target's bytes.
    std::string Fetch(const char* target)
    {
        XConvertSelection(d, clipboard, XInternAtom(d, target, False), prop, w, CurrentTime);
        XFlush(d);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            XEvent e;
            if (XCheckTypedWindowEvent(d, w, SelectionNotify, &e)) {
                if (e.xselection.property == None) return "(refused)";
                Atom type;
                int format;
                unsigned long n, after;
                unsigned char* data = nullptr;
                XGetWindowProperty(d, w, prop, 0, 1 << 20, True, AnyPropertyType, &type, &format, &n, &after, &data);
                std::string r(data ? (const char*)data : "", n);
                if (data) XFree(data);
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return "(no answer)";
    }
};

// A 3 x 2 24-bit picture whose pixel (1, 0) is 0x123456, as a packed DIB.
std::string SmallDib()
{
    std::string d(40 + 2 * 12, '\0');
    BITMAPINFOHEADER bh = {};
    bh.biSize = 40;
    bh.biWidth = 3;
    bh.biHeight = 2;
    bh.biPlanes = 1;
    bh.biBitCount = 24;
    std::memcpy(&d[0], &bh, 40);
    // Rows bottom up: the top row is the second stored one.
    d[40 + 12 + 3] = 0x56, d[40 + 12 + 4] = 0x34, d[40 + 12 + 5] = 0x12;
    return d;
}

// Text and pictures go both ways between the program's clipboard and
// another program's through the X selection CLIPBOARD (UTF-8 text there,
// Latin-1 here; pictures as PNG or BMP there, checked DIBs here).
TEST_F(RealDisplay, ClipboardThroughTheXSelection)
{
    ASSERT_TRUE(StartX());
    std::string png_path = dir.path + "/c.png";
    std::string dib = SmallDib();
    ASSERT_TRUE(ZkImageSave(dib.data(), dib.size(), png_path.c_str(), ZK_IMAGE_PNG, nullptr, 0));
    {
        OtherProgram other(display);
        ASSERT_TRUE(other.d);
        std::atomic<bool> stop{false};
        other.Own();
        std::thread server([&] {
            other.Serve({{"UTF8_STRING", "from another program \xC3\xA9"}, {"image/png", zktest::ReadFile(png_path)}},
                        &stop);
        });
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
        ASSERT_TRUE(OpenClipboard(nullptr));
        HGLOBAL g = GetClipboardData(CF_TEXT);
        std::string got = g ? (const char*)GlobalLock(g) : "";
        if (g) GlobalUnlock(g);
        HGLOBAL p = GetClipboardData(CF_DIB);
        uint32_t pixel = p ? Pixel((const uint8_t*)GlobalLock(p), 1, 0) : 0;
        if (p) GlobalUnlock(p);
        CloseClipboard();
        stop = true;
        server.join();
        EXPECT_EQ(got, "from another program \xE9");
        EXPECT_EQ(pixel, 0x123456u);
    }
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 16);
        std::memcpy(GlobalLock(g), "Zelkora \xE9", 10);
        GlobalUnlock(g);
        ASSERT_TRUE(SetClipboardData(CF_TEXT, g));
        HGLOBAL p = GlobalAlloc(GMEM_MOVEABLE, dib.size());
        std::memcpy(GlobalLock(p), dib.data(), dib.size());
        GlobalUnlock(p);
        ASSERT_TRUE(SetClipboardData(CF_DIB, p));
        CloseClipboard();
        OtherProgram other(display);
        ASSERT_TRUE(other.d);
        std::string text, bmp;
        std::atomic<bool> fetched{false};
        std::thread reader([&] {
            text = other.Fetch("UTF8_STRING");
            bmp = other.Fetch("image/bmp");
            fetched = true;
        });
        Settle(nullptr, 0, &fetched);  // serving the other program meanwhile
        reader.join();
        EXPECT_EQ(text, "Zelkora \xC3\xA9");
        HGLOBAL back = ZkImageDecode(bmp.data(), bmp.size(), nullptr, 0);
        ASSERT_TRUE(back);
        EXPECT_EQ(Pixel((const uint8_t*)GlobalLock(back), 1, 0), 0x123456u);
        GlobalUnlock(back);
        GlobalFree(back);
    }
    StopX();
}
#endif

// Moving and sizing the X window (as a window manager would) moves and
// sizes the window, which hears WM_SIZE; iconifying minimises it; the
// window manager's close request becomes WM_CLOSE.
std::vector<std::string> frame_events;

LRESULT FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_SIZE) frame_events.push_back("size " + std::to_string(LOWORD(lp)) + "x" + std::to_string(HIWORD(lp)));
    if (m == WM_CLOSE) frame_events.push_back("close");
    return DefWindowProc(h, m, wp, lp);
}

TEST_F(RealDisplay, MovedSizedAndClosedFromOutside)
{
    ASSERT_TRUE(StartX());
    WNDCLASS wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "XFrame";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "XFrame", "Resizable", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    Settle(w, 200);
    frame_events.clear();
    EXPECT_EQ(Run("xdotool search --name '^Resizable$' windowsize 400 300 windowmove 50 60"), 0);
    Settle(w, 300);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 300);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    RECT c;
    GetClientRect(w, &c);
    ASSERT_FALSE(frame_events.empty());
    EXPECT_EQ(frame_events.back(), "size " + std::to_string(c.right) + "x" + std::to_string(c.bottom));
    // An X window destroyed by another client is made again.
    EXPECT_EQ(Run("xdotool search --name '^Resizable$' windowclose"), 0);
    Settle(w, 200);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(Run("xdotool search --onlyvisible --name '^Resizable$'"), 0);
#if HAVE_XLIB
    // What a window manager does, done from a second connection.
    std::string ids = dir.path + "/ids.txt";
    ASSERT_EQ(std::system(("DISPLAY=" + display + " xdotool search --name '^Resizable$' > '" + ids + "'").c_str()), 0);
    Window xw = (Window)std::strtoul(zktest::ReadFile(ids).c_str(), nullptr, 10);
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_TRUE(d);
    // Iconified (WM_STATE says so, then the window is unmapped) it is
    // minimised; mapped again, restored.
    Atom wm_state = XInternAtom(d, "WM_STATE", False);
    long iconic[2] = {IconicState, 0};
    XChangeProperty(d, xw, wm_state, wm_state, 32, PropModeReplace, (unsigned char*)iconic, 2);
    XUnmapWindow(d, xw);
    XSync(d, False);
    Settle(w, 200);
    EXPECT_TRUE(IsIconic(w));
    XMapWindow(d, xw);
    XSync(d, False);
    Settle(w, 200);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_TRUE(IsWindowVisible(w));
    // The close request becomes WM_CLOSE, and the default handling
    // destroys the window.
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = xw;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSendEvent(d, xw, False, 0, &e);
    XCloseDisplay(d);
    frame_events.clear();
    Settle(w, 200);
    EXPECT_EQ(frame_events, std::vector<std::string>{"close"});
    EXPECT_FALSE(IsWindow(w));
#endif
    DestroyWindow(w);
    Settle(nullptr, 100);
    EXPECT_NE(Run("xdotool search --name '^Resizable$'"), 0);  // its X window is gone
    StopX();
}

// The file dialog on a display lists the folder's files of the chosen
// type and its subfolders; keys choose from the list, a typed folder name
// opens that folder.
TEST_F(RealDisplay, FileDialogWindow)
{
    for (const char* f : {"a.bmp", "b.png", "sub/c.bmp"}) {
        std::filesystem::create_directories(dir.path + "/sub");
        std::fclose(std::fopen((dir.path + "/" + f).c_str(), "wb"));
    }
    ASSERT_TRUE(StartX());
    char file[300] = "";
    OPENFILENAME ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = "Windows Bitmap (BMP)\0*.BMP\0PNG\0*.png\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = dir.path.c_str();
    ofn.lpstrTitle = "Pick";
    ofn.Flags = OFN_FILEMUSTEXIST;
    auto keys = [&](std::vector<std::string> steps) {
        return std::thread([this, steps] {
            WaitFor([&] { return Run("xdotool search --onlyvisible --name '^Pick$'") == 0; }, 5000);
            Run("xdotool search --onlyvisible --name '^Pick$' windowfocus");
            for (const std::string& s : steps) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                Run(s);
            }
        });
    };
    // The list holds ../, sub/ and a.bmp (not b.png, of the other type):
    // from the name field back to the list, three steps down.
    std::thread t1 = keys({"xdotool key shift+Tab", "xdotool key Down Down Down", "xdotool key Return"});
    EXPECT_TRUE(GetOpenFileName(&ofn));
    t1.join();
    Settle(nullptr, 0);  // the dialog's X window is gone before the next one is looked for
    EXPECT_EQ(std::string(file), dir.path + "/a.bmp");
    // A folder typed as the name opens it; then a file of it.
    file[0] = 0;
    std::thread t2 = keys({"xdotool type sub", "xdotool key Return", "xdotool type c.bmp", "xdotool key Return"});
    EXPECT_TRUE(GetOpenFileName(&ofn));
    t2.join();
    Settle(nullptr, 0);
    EXPECT_EQ(std::string(file), dir.path + "/sub/c.bmp");
    // Escape cancels.
    std::thread t3 = keys({"xdotool key Escape"});
    EXPECT_FALSE(GetOpenFileName(&ofn));
    t3.join();
    StopX();
}

// A window holding the capture hears the pointer outside its X window.
std::vector<POINT> moves;

LRESULT CaptureProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_MOUSEMOVE) moves.push_back(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    return DefWindowProc(h, m, wp, lp);
}

TEST_F(RealDisplay, CaptureOutsideTheWindow)
{
    ASSERT_TRUE(StartX());
    WNDCLASS wc = {};
    wc.lpfnWndProc = CaptureProc;
    wc.lpszClassName = "XCapture";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "XCapture", "Capture", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
    Settle(w, 200);
    SetCapture(w);
    Settle(w, 100);
    moves.clear();
    EXPECT_EQ(Run("xdotool mousemove 400 300"), 0);
    Settle(w, 200);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().x, 300);  // client coordinates, outside the window
    EXPECT_EQ(moves.back().y, 200);
    ReleaseCapture();
    Settle(w, 100);
    moves.clear();
    EXPECT_EQ(Run("xdotool mousemove 420 320"), 0);
    Settle(w, 200);
    EXPECT_TRUE(moves.empty());  // released: moves outside go elsewhere
    DestroyWindow(w);
    StopX();
}

// Keys arrive as virtual-key codes with the typed characters; two quick
// clicks are a double click; the wheel turns by notches.
std::vector<std::string> input_seen;

LRESULT InputProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_KEYDOWN: input_seen.push_back("key " + std::to_string(wp)); break;
    case WM_CHAR: input_seen.push_back(std::string("char ") + (char)wp); break;
    case WM_LBUTTONDBLCLK: input_seen.push_back("double"); break;
    case WM_MOUSEWHEEL: input_seen.push_back("wheel " + std::to_string((short)HIWORD(wp))); break;
    }
    return DefWindowProc(h, m, wp, lp);
}

TEST_F(RealDisplay, KeysDoubleClicksAndTheWheel)
{
    ASSERT_TRUE(StartX());
    WNDCLASS wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = InputProc;
    wc.lpszClassName = "XInput";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "XInput", "Input", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr,
                            nullptr, nullptr);
    SetFocus(w);
    Settle(nullptr, 200);
    input_seen.clear();
    EXPECT_EQ(Run("xdotool key F5 Left a shift+a 3 numbersign comma"), 0);
    Settle(nullptr, 200);
    std::vector<std::string> keys = {"key 116", "key 37", "key 65", "char a", "key 16", "key 65", "char A",
                                     "key 51", "char 3", "key 16", "key 231", "char #", "key 188", "char ,"};
    EXPECT_EQ(input_seen, keys);
    input_seen.clear();
    EXPECT_EQ(Run("xdotool mousemove 150 150 click --repeat 2 --delay 50 1"), 0);
    EXPECT_EQ(Run("xdotool click 4 click 5"), 0);
    Settle(nullptr, 300);
    std::vector<std::string> mouse = {"double", "wheel 120", "wheel -120"};
    EXPECT_EQ(input_seen, mouse);
    DestroyWindow(w);
    StopX();
}

#if HAVE_XLIB
// ---- under a window manager ----

}  // namespace

}  // namespace x11_test

// Rectangles compared and printed by the checks (found beside RECT, so they
// live where RECT does).
static bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& o, const RECT& r)
{
    return o << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace x11_test {

namespace {

// A connection of the test's own, to look at windows as a desktop does and
// to act as a panel or as a window manager.
struct Look {
    Display* d = nullptr;
    explicit Look(const std::string& display) : d(XOpenDisplay(display.c_str())) {}
    ~Look()
    {
        if (d) XCloseDisplay(d);
    }
    Atom A(const char* name) { return XInternAtom(d, name, False); }
    Window Root() { return DefaultRootWindow(d); }
    // The items of a property of that type and format (longs for 32 bits,
    // as Xlib hands them over); none when it is missing or of another kind.
    template <typename T>
    std::vector<T> Items(Window w, const char* prop, Atom type, int format)
    {
        std::vector<T> out;
        Atom t;
        int f;
        unsigned long n, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, A(prop), 0, 1024, False, type, &t, &f, &n, &after, &data) == Success && data &&
            t == type && f == format)
            out.assign((const T*)data, (const T*)data + n);
        if (data) XFree(data);
        return out;
    }
    std::vector<long> Longs(Window w, const char* prop, Atom type) { return Items<long>(w, prop, type, 32); }
    std::string Text(Window w, const char* prop, Atom type)
    {
        std::vector<char> c = Items<char>(w, prop, type, 8);
        return std::string(c.begin(), c.end());
    }
    bool HasAtom(Window w, const char* prop, const char* value)
    {
        std::vector<long> v = Longs(w, prop, XA_ATOM);
        return std::find(v.begin(), v.end(), (long)A(value)) != v.end();
    }
    void Set(Window w, const char* prop, Atom type, int format, const std::vector<long>& v)
    {
        std::vector<short> s16(v.begin(), v.end());
        XChangeProperty(d, w, A(prop), type, format, PropModeReplace,
                        format == 16 ? (unsigned char*)s16.data() : (unsigned char*)v.data(), (int)v.size());
        XSync(d, False);
    }
    // The X window itself on the screen (without a manager's frame).
    RECT Inner(Window w)
    {
        Window root, child;
        int x, y, rx = 0, ry = 0;
        unsigned width = 0, height = 0, border, depth;
        if (!XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth) ||
            !XTranslateCoordinates(d, w, Root(), 0, 0, &rx, &ry, &child))
            return RECT{0, 0, 0, 0};
        return RECT{rx, ry, rx + (int)width, ry + (int)height};
    }
    // With the frame the manager says it has (and without, read at once).
    RECT Outer(Window w, RECT* inner = nullptr)
    {
        RECT r = Inner(w);
        if (inner) *inner = r;
        std::vector<long> e = Longs(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        if (e.size() != 4) return r;
        return RECT{r.left - (LONG)e[0], r.top - (LONG)e[2], r.right + (LONG)e[1], r.bottom + (LONG)e[3]};
    }
    RECT WorkArea()
    {
        std::vector<long> a = Longs(Root(), "_NET_WORKAREA", XA_CARDINAL);
        if (a.size() < 4) return RECT{0, 0, 0, 0};
        return RECT{(LONG)a[0], (LONG)a[1], (LONG)(a[0] + a[2]), (LONG)(a[1] + a[3])};
    }
    // A panel along the bottom of the screen that windows keep clear of.
    void Panel(int height)
    {
        int sw = DisplayWidth(d, 0), sh = DisplayHeight(d, 0);
        Window p = XCreateSimpleWindow(d, Root(), 0, sh - height, (unsigned)sw, (unsigned)height, 0, 0, 0);
        Set(p, "_NET_WM_WINDOW_TYPE", XA_ATOM, 32, {(long)A("_NET_WM_WINDOW_TYPE_DOCK")});
        Set(p, "_NET_WM_STRUT", XA_CARDINAL, 32, {0, 0, 0, height});
        Set(p, "_NET_WM_STRUT_PARTIAL", XA_CARDINAL, 32, {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, sw - 1});
        XMapWindow(d, p);
        XSync(d, False);
    }
};

// A shown top-level window with a sizing frame, of a class of its own.
HWND OverlappedWindow(const char* cls, WNDPROC proc, const char* title, int x, int y, int width, int height)
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls;
    RegisterClass(&wc);
    return CreateWindowEx(0, cls, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                          nullptr, nullptr);
}

// Real windows under a window manager (openbox) on a 1280 x 900 screen.
// Skipped when openbox, wmctrl or xprop is missing.
struct ManagedDisplay : RealDisplay {
    pid_t wm = 0;
    ManagedDisplay() { screen = "1280x900x24"; }
    void SetUp() override
    {
        if (!Have("openbox") || !Have("wmctrl") || !Have("xprop"))
            GTEST_SKIP() << "openbox, wmctrl or xprop is not installed";
        RealDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A home of its own: no user's configuration plays a part.
        wm = Spawn({"openbox"}, dir.path, dir.path + "/wm.txt",
                   {"DISPLAY=" + display, "HOME=" + dir.path, "XDG_CONFIG_HOME=" + dir.path});
        // Ready once it takes in a window: a small one, mapped again until
        // it is (a window mapped while the manager starts may be missed).
        Look probe(display);
        ASSERT_TRUE(probe.d);
        Window p = XCreateSimpleWindow(probe.d, probe.Root(), 0, 0, 10, 10, 0, 0, 0);
        bool taken = WaitFor([&] {
            if (!probe.Longs(p, "WM_STATE", probe.A("WM_STATE")).empty()) return true;
            XMapWindow(probe.d, p);
            XSync(probe.d, False);
            return false;
        }, 30000);
        XDestroyWindow(probe.d, p);
        XSync(probe.d, False);
        ASSERT_TRUE(taken) << zktest::ReadFile(dir.path + "/wm.txt");
    }
    void TearDown() override
    {
        if (prog) {
            kill(prog, SIGKILL);
            waitpid(prog, nullptr, 0);
            prog = 0;
        }
        if (wm) EndWm();
        RealDisplay::TearDown();
    }
    // A manager told to end while it is still starting may not: it is
    // killed after a while rather than waited for forever.
    void EndWm()
    {
        kill(wm, SIGTERM);
        if (!WaitFor([&] { return waitpid(wm, nullptr, WNOHANG) == wm; }, 5000)) {
            kill(wm, SIGKILL);
            waitpid(wm, nullptr, 0);
        }
        wm = 0;
    }
    std::string Capture(const std::string& cmd)
    {
        std::string f = dir.path + "/capture.txt";
        int rc = std::system(("DISPLAY=" + display + " " + cmd + " > '" + f + "' 2>/dev/null").c_str());
        return rc == 0 ? zktest::ReadFile(f) : "";
    }
    // The X window of a top-level window with that title, 0 when none.
    Window Find(const std::string& pattern)
    {
        return (Window)std::strtoul(Capture("xdotool search --name '" + pattern + "'").c_str(), nullptr, 10);
    }
    Window main_window = 0;
    void StartProgram()
    {
        prog = Spawn({zktest::ProgramPath()}, dir.path, dir.path + "/out.txt",
                     {"DISPLAY=" + display, "ZELKO_PROGRAM_DIR=" + dir.path, "ZELKO_HEADLESS=0"});
        ASSERT_TRUE(WaitFor([&] { return Output().find("Command:") != std::string::npos; }, 30000)) << Output();
        ASSERT_TRUE(WaitFor([&] { return (main_window = Find("^Zelkora")) != 0; }, 30000)) << Output();
    }
    // Closes the main window as the manager's close button does; true when
    // the program then ended normally.
    bool CloseProgram()
    {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", (unsigned long)main_window);
        if (Run(std::string("wmctrl -i -c ") + id) != 0) return false;
        int status = -1;
        if (!WaitFor([&] { return waitpid(prog, &status, WNOHANG) == prog; }, 30000)) return false;
        prog = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

// The main window, maximised beside a panel: one title bar (the manager's),
// the console at the top of the X window and the status bar above the
// panel; the desktop's names for it.
TEST_F(ManagedDisplay, MainWindowMaximisedBesideAPanel)
{
    Look look(display);
    ASSERT_TRUE(look.d);
    look.Panel(40);
    ASSERT_TRUE(WaitFor([&] { return look.WorkArea() == RECT{0, 0, 1280, 860}; }, 30000)) << look.WorkArea();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Maximised, as the program starts without settings: the frame fills
    // the work area.
    EXPECT_TRUE(WaitFor([&] { return look.Outer(main_window) == RECT{0, 0, 1280, 860}; }, 30000))
        << look.Outer(main_window);
    std::string id = std::to_string(main_window);
    std::string props = Capture("xprop -id " + id +
                                " WM_CLASS _NET_WM_NAME WM_NAME _NET_WM_WINDOW_TYPE _NET_WM_PID WM_CLIENT_MACHINE");
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    EXPECT_NE(props.find("WM_CLIENT_MACHINE(STRING) = \"" + std::string(host) + "\""), std::string::npos) << props;
    EXPECT_NE(props.find("WM_CLASS(STRING) = \"zelko\", \"Zelkora\""), std::string::npos) << props;
    // The caption is the document's title.
    EXPECT_NE(props.find("_NET_WM_NAME(UTF8_STRING) = \"Zelkora Beta 12-9-96 - "), std::string::npos) << props;
    EXPECT_NE(props.find("WM_NAME(STRING) = \"Zelkora Beta 12-9-96 - "), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_PID(CARDINAL) = " + std::to_string(prog)), std::string::npos) << props;

    // The screen: no caption band of the program's own at the top of its X
    // window but the console's first line; the status bar's text just
    // above the panel.
    RECT in = look.Inner(main_window);
    std::string shot = dir.path + "/screen.png";
    int caption_pixels = 0, console_text = 0, status_text = 0;
    uint32_t status_edge = 0;
    auto shoot = [&] {
        if (Run("import -window root '" + shot + "'") != 0) return false;
        HGLOBAL g = ZkImageLoad(shot.c_str(), nullptr, 0);
        if (!g) return false;
        const uint8_t* dib = (const uint8_t*)GlobalLock(g);
        caption_pixels = console_text = status_text = 0;
        for (int y = in.top; y < in.top + 20; ++y)
            for (int x = in.left; x < in.left + 300; ++x) {
                caption_pixels += Pixel(dib, x, y) == 0xA06020u;
                console_text += Dark(Pixel(dib, x, y));
            }
        for (int y = in.bottom - 24; y < in.bottom; ++y)
            for (int x = in.left + 4; x < in.left + 300; ++x) status_text += Dark(Pixel(dib, x, y));
        status_edge = Pixel(dib, 1000, in.bottom - 2);
        GlobalUnlock(g);
        GlobalFree(g);
        return console_text > 20 && status_text > 5;
    };
    EXPECT_TRUE(WaitFor(shoot, 30000));
    EXPECT_EQ(in.bottom, 860);
    EXPECT_EQ(caption_pixels, 0);
    EXPECT_GT(console_text, 20);
    EXPECT_GT(status_text, 5);
    EXPECT_FALSE(Dark(status_edge)) << std::hex << status_edge;  // the status bar, not the panel or the viewport
    EXPECT_TRUE(CloseProgram()) << Output();
}

// Moved and sized by the manager, the window is put back at the same outer
// rectangle when the program starts again.
TEST_F(ManagedDisplay, PlacementComesBack)
{
    {
        FILE* f = std::fopen((dir.path + "/Zelko.ini").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("[Stuff]\nWindowSize=60,50,700,500\nWindowMaximized=n\n", f);
        std::fclose(f);
    }
    Look look(display);
    ASSERT_TRUE(look.d);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The placement read is the outer rectangle: the frame is where it says.
    EXPECT_TRUE(WaitFor([&] { return look.Outer(main_window) == RECT{60, 50, 700, 500}; }, 30000))
        << look.Outer(main_window);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", (unsigned long)main_window);
    ASSERT_EQ(Run(std::string("wmctrl -i -r ") + id + " -e 0,150,120,640,420"), 0);
    RECT moved = {0, 0, 0, 0};
    EXPECT_TRUE(WaitFor([&] {
        RECT in;
        moved = look.Outer(main_window, &in);
        return moved.left == 150 && moved.top == 120 && in.right - in.left == 640 && in.bottom - in.top == 420;
    }, 30000)) << moved;
    ASSERT_TRUE(CloseProgram()) << Output();
    std::string ini = zktest::ReadFile(dir.path + "/Zelko.ini");
    char want[100];
    std::snprintf(want, sizeof want, "WindowSize=%d,%d,%d,%d", (int)moved.left, (int)moved.top, (int)moved.right,
                  (int)moved.bottom);
    EXPECT_NE(ini.find(want), std::string::npos) << ini;

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    RECT back = {0, 0, 0, 0};
    EXPECT_TRUE(WaitFor([&] {
        back = look.Outer(main_window);
        return std::abs(back.left - moved.left) <= 1 && std::abs(back.top - moved.top) <= 1 &&
               std::abs(back.right - moved.right) <= 1 && std::abs(back.bottom - moved.bottom) <= 1;
    }, 30000)) << back << " after " << moved;
}

// The layer chooser is a modal dialog of the main window for the desktop,
// typed into with X key events; the manager's close button then ends the
// program through its own close path.
TEST_F(ManagedDisplay, ModalDialogAndTheCloseButton)
{
    Look look(display);
    ASSERT_TRUE(look.d);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    std::string main_id = std::to_string(main_window);
    ASSERT_EQ(Run("xdotool windowfocus --sync " + main_id + " type --delay 10 SetLayer"), 0);
    ASSERT_EQ(Run("xdotool key Return"), 0);
    Window dlg = 0;
    ASSERT_TRUE(WaitFor([&] { return (dlg = Find("^Set Current Layer$")) != 0; }, 30000)) << Output();
    EXPECT_TRUE(WaitFor([&] { return look.HasAtom(dlg, "_NET_WM_STATE", "_NET_WM_STATE_MODAL"); }, 30000));
    EXPECT_EQ(look.Longs(dlg, "WM_TRANSIENT_FOR", XA_WINDOW), std::vector<long>{(long)main_window});
    EXPECT_TRUE(look.HasAtom(dlg, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_EQ(look.Text(dlg, "WM_CLASS", XA_STRING), std::string("zelko\0Zelkora\0", 14));
    ASSERT_EQ(Run("xdotool windowfocus --sync " + std::to_string(dlg) + " key Escape"), 0);
    EXPECT_TRUE(WaitFor([&] { return Find("^Set Current Layer$") == 0; }, 30000));
    std::filesystem::remove(dir.path + "/Zelko.ini");
    EXPECT_TRUE(CloseProgram()) << Output();
    EXPECT_NE(zktest::ReadFile(dir.path + "/Zelko.ini").find("WindowSize="), std::string::npos);
}

// Lets the program run until done() holds: it takes what the X server has
// for it between checks. The bound (60 s) is reached only when done() never
// comes true; a slow or busy machine just takes longer to get there.
template <typename F>
bool SettleUntil(F done)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        Settle(nullptr, 0);
        if (done()) return true;
    }
    return done();
}

std::vector<std::string> managed_sizes;

LRESULT ManagedProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_SIZE) managed_sizes.push_back(std::to_string(wp) + " " + std::to_string(LOWORD(lp)) + "x" +
                                              std::to_string(HIWORD(lp)));
    return DefWindowProc(h, m, wp, lp);
}

// In the program: the window rectangle is the outer frame, the client area
// the X window; maximising and minimising go through the manager both
// ways; the title reaches the desktop as UTF-8.
TEST_F(ManagedDisplay, StatesAndTitlesThroughTheManager)
{
    Look look(display);
    ASSERT_TRUE(look.d);
    look.Panel(40);
    ASSERT_TRUE(WaitFor([&] { return look.WorkArea() == RECT{0, 0, 1280, 860}; }, 30000));
    ASSERT_TRUE(StartX());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 900);
    EXPECT_EQ(GetSystemMetrics(SM_CXMAXIMIZED), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYMAXIMIZED), 860);
    const RECT normal = {100, 100, 500, 400};
    HWND w = OverlappedWindow("XManaged", ManagedProc, "Managed", 100, 100, 400, 300);
    ASSERT_TRUE(w);
    Window xw = 0;
    auto rect = [&] {
        RECT r;
        GetWindowRect(w, &r);
        return r;
    };
    // Every check waits for its state: the manager and the program each
    // take their time to hear of a change, the more so on a busy machine.
    // The window's X id is looked up once it exists.
    ASSERT_TRUE(SettleUntil([&] {
        return (xw != 0 || (xw = Find("^Managed$")) != 0) && look.Outer(xw) == normal && rect() == normal;
    })) << look.Outer(xw) << rect();
    // The client area is the X window: same size, same place.
    auto client = [&] {
        RECT c;
        GetClientRect(w, &c);
        POINT o = {0, 0};
        ClientToScreen(w, &o);
        return RECT{o.x, o.y, o.x + c.right, o.y + c.bottom};
    };
    EXPECT_TRUE(SettleUntil([&] { return client() == look.Inner(xw); })) << client() << look.Inner(xw);

    // The title in the program's 8-bit text, on the desktop in UTF-8.
    SetWindowText(w, "Caf\xE9 \xBD");
    EXPECT_TRUE(SettleUntil([&] {
        return look.Text(xw, "_NET_WM_NAME", look.A("UTF8_STRING")) == "Caf\xC3\xA9 \xC2\xBD" &&
               look.Text(xw, "WM_NAME", XA_STRING) == "Caf\xE9 \xBD";
    })) << look.Text(xw, "WM_NAME", XA_STRING);

    auto maximised = [&] {
        return look.HasAtom(xw, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT") &&
               look.HasAtom(xw, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_HORZ");
    };
    // Maximised by the program: by the manager, into the work area; and back.
    ShowWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(SettleUntil([&] { return maximised() && look.Outer(xw) == RECT{0, 0, 1280, 860} &&
                                         rect() == RECT{0, 0, 1280, 860}; }))
        << look.Outer(xw) << rect();
    ShowWindow(w, SW_RESTORE);
    EXPECT_TRUE(SettleUntil([&] { return !maximised() && look.Outer(xw) == normal && rect() == normal; }))
        << look.Outer(xw) << rect();

    // Maximised by the manager (its button): the window hears of it as
    // maximised, and restored it has its normal place again.
    std::string id = std::to_string(xw);
    managed_sizes.clear();
    ASSERT_EQ(Run("wmctrl -i -r " + id + " -b add,maximized_vert,maximized_horz"), 0);
    auto last_size_maximised = [&] {
        return !managed_sizes.empty() && managed_sizes.back().substr(0, 2) == std::to_string(SIZE_MAXIMIZED) + " ";
    };
    // Both sides have taken the maximised state before the next request.
    EXPECT_TRUE(SettleUntil([&] {
        return IsZoomed(w) && rect() == RECT{0, 0, 1280, 860} && last_size_maximised() && maximised() &&
               look.Outer(xw) == RECT{0, 0, 1280, 860};
    })) << rect() << look.Outer(xw) << (managed_sizes.empty() ? std::string("no WM_SIZE") : managed_sizes.back());
    ASSERT_EQ(Run("wmctrl -i -r " + id + " -b remove,maximized_vert,maximized_horz"), 0);
    EXPECT_TRUE(SettleUntil([&] { return !IsZoomed(w) && rect() == normal && look.Outer(xw) == normal; }))
        << rect() << look.Outer(xw);
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    EXPECT_TRUE(SettleUntil([&] { return GetWindowPlacement(w, &wp) && wp.rcNormalPosition == normal; }))
        << wp.rcNormalPosition;

    // Minimised by the program: iconified by the manager; restored, back.
    auto wm_state = [&] {
        std::vector<long> s = look.Longs(xw, "WM_STATE", look.A("WM_STATE"));
        return s.empty() ? -1L : s[0];
    };
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(SettleUntil([&] { return wm_state() == IconicState && IsIconic(w); }));
    ShowWindow(w, SW_RESTORE);
    EXPECT_TRUE(SettleUntil([&] { return wm_state() == NormalState && look.Outer(xw) == normal && rect() == normal; }))
        << look.Outer(xw) << rect();

    const RECT max_rect = {0, 0, 1280, 860};
    // Moved by the manager, then maximised and restored by it (the
    // restoring read all at once): back at the place it was moved to.
    ASSERT_EQ(Run("wmctrl -i -r " + id + " -e 0,300,200,-1,-1"), 0);
    const RECT moved = {300, 200, 700, 500};
    EXPECT_TRUE(SettleUntil([&] { return look.Outer(xw) == moved && rect() == moved; })) << rect() << look.Outer(xw);
    ASSERT_EQ(Run("wmctrl -i -r " + id + " -b add,maximized_vert,maximized_horz"), 0);
    EXPECT_TRUE(SettleUntil([&] { return IsZoomed(w) && rect() == max_rect && look.Outer(xw) == max_rect; }));
    ASSERT_EQ(Run("wmctrl -i -r " + id + " -b remove,maximized_vert,maximized_horz"), 0);
    EXPECT_TRUE(WaitFor([&] { return !maximised() && look.Outer(xw) == moved; }, 30000)) << look.Outer(xw);
    EXPECT_TRUE(SettleUntil([&] { return !IsZoomed(w) && rect() == moved && look.Outer(xw) == moved; }))
        << rect() << look.Outer(xw) << moved;

    // The manager changes the state again right after it answered the
    // program's request, before the program has read the answer: the
    // window follows the newer state.
    ShowWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(SettleUntil([&] { return maximised() && look.Outer(xw) == max_rect && rect() == max_rect; }));
    // The manager is held while the program's request and then the
    // other client's are queued for it, so both are done before the
    // program reads anything.
    kill(wm, SIGSTOP);
    ShowWindow(w, SW_RESTORE);
    ZkX11Sync();
    ASSERT_EQ(Run("wmctrl -i -r " + id + " -b add,maximized_vert,maximized_horz"), 0);
    kill(wm, SIGCONT);
    EXPECT_TRUE(WaitFor([&] { return maximised() && look.Outer(xw) == max_rect; }, 30000)) << look.Outer(xw);
    EXPECT_TRUE(SettleUntil([&] { return IsZoomed(w) && rect() == max_rect; })) << rect();
    DestroyWindow(w);
    StopX();
}

// What the desktop is told of each kind of window: dialogs are dialogs
// of their owner (modal when the owner waits for them), pop-ups without a
// caption are placed by the program and shown as tooltips, the rest are
// normal.
const ZkDialogDef x_modal_def = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, "Modal", 0, 0, 140, 168, nullptr, 0,
                                 x_items, (int)(sizeof x_items / sizeof x_items[0]), 0};
std::atomic<bool> kinds_seen;

INT_PTR ModalProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) SetTimer(dlg, 1, 20, nullptr);
    if (msg == WM_TIMER && kinds_seen) EndDialog(dlg, IDOK);
    return XProc(dlg, msg, wp, lp);
}

TEST_F(ManagedDisplay, WindowKinds)
{
    ASSERT_TRUE(StartX());
    ASSERT_TRUE(ZkRegisterDialogResource("XCTL", &x_def));
    ASSERT_TRUE(ZkRegisterDialogResource("XMODAL", &x_modal_def));
    HWND owner = OverlappedWindow("XOwner", DefWindowProc, "Owner", 50, 50, 600, 500);
    ASSERT_TRUE(owner);
    HWND modeless = CreateDialog(nullptr, "XCTL", owner, XProc);
    ASSERT_TRUE(modeless);
    SetWindowText(modeless, "Modeless");
    ShowWindow(modeless, SW_SHOW);
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "XTip";
    RegisterClass(&wc);
    HWND tip = CreateWindowEx(0, "XTip", "Tip", WS_POPUP | WS_BORDER | WS_VISIBLE, 300, 300, 80, 20, owner, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(tip);
    // Looked at while the modal dialog runs, from a connection of its own.
    kinds_seen = false;
    std::thread looker([&] {
        Look look(display);
        if (!look.d || !WaitFor([&] { return Find("^Modal$") != 0; }, 30000)) {
            ADD_FAILURE() << "no modal dialog";
            kinds_seen = true;
            return;
        }
        const struct {
            const char* title;
            const char* type;
            bool modal, transient, override_redirect, min_max;
        } kinds[] = {
            {"Owner", "_NET_WM_WINDOW_TYPE_NORMAL", false, false, false, true},
            {"Modeless", "_NET_WM_WINDOW_TYPE_DIALOG", false, true, false, false},
            {"Modal", "_NET_WM_WINDOW_TYPE_DIALOG", true, true, false, false},
            {"Tip", "_NET_WM_WINDOW_TYPE_TOOLTIP", false, true, true, false},
        };
        Window owner_xw = Find("^Owner$");
        for (const auto& k : kinds) {
            Window xw = Find(std::string("^") + k.title + "$");
            XWindowAttributes a;
            if (!xw || !XGetWindowAttributes(look.d, xw, &a)) {
                ADD_FAILURE() << "no X window for " << k.title;
                continue;
            }
            EXPECT_TRUE(look.HasAtom(xw, "_NET_WM_WINDOW_TYPE", k.type)) << k.title;
            EXPECT_EQ(look.HasAtom(xw, "_NET_WM_STATE", "_NET_WM_STATE_MODAL"), k.modal) << k.title;
            EXPECT_EQ(look.Longs(xw, "WM_TRANSIENT_FOR", XA_WINDOW) == std::vector<long>{(long)owner_xw},
                      k.transient) << k.title;
            EXPECT_EQ(a.override_redirect != 0, k.override_redirect) << k.title;
            EXPECT_EQ(look.Text(xw, "WM_CLASS", XA_STRING), std::string("zelko\0Zelkora\0", 14)) << k.title;
            // Fixed dialogs ask for neither a minimise nor a maximise button
            // (Motif decorations 32 and 64), and the manager does not offer
            // to maximise them.
            if (!k.override_redirect) {
                const std::vector<long> motif = look.Longs(xw, "_MOTIF_WM_HINTS", look.A("_MOTIF_WM_HINTS"));
                ASSERT_EQ(motif.size(), 5u) << k.title;
                EXPECT_EQ((motif[2] & 96) == 96, k.min_max) << k.title;
                EXPECT_TRUE(WaitFor([&] { return look.HasAtom(xw, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE"); },
                                    30000)) << k.title;
                EXPECT_EQ(look.HasAtom(xw, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE_HORZ"), k.min_max)
                    << k.title;
            }
        }
        kinds_seen = true;
    });
    EXPECT_EQ(DialogBoxParam(nullptr, "XMODAL", owner, ModalProc, 0), IDOK);
    looker.join();
    DestroyWindow(owner);
    StopX();
}

// The root's child that holds an X window (its frame under a manager).
Window TopAncestor(Look& look, Window w)
{
    for (int depth = 0; depth < 16; ++depth) {
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(look.d, w, &root, &parent, &kids, &n)) return 0;
        if (kids) XFree(kids);
        if (parent == root) return w;
        w = parent;
    }
    return 0;
}

// The place of an X window among the root's children, bottom first; -1.
int StackPlace(Look& look, Window w)
{
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    int place = -1;
    if (XQueryTree(look.d, look.Root(), &root, &parent, &kids, &n))
        for (unsigned i = 0; i < n; ++i)
            if (kids[i] == w) place = (int)i;
    if (kids) XFree(kids);
    return place;
}

// A tool window the program places itself (no caption), shown without
// activation after a framed dialog and then put below it, as "New Toolbox"
// does with its toolbox and the Toolboxes dialog, lies under the dialog's
// frame on the screen; raised again, it lies above.
TEST_F(ManagedDisplay, PlacedWindowBelowAFramedDialog)
{
    ASSERT_TRUE(StartX());
    ASSERT_TRUE(ZkRegisterDialogResource("XCTL", &x_def));
    HWND owner = OverlappedWindow("XStackOwner", DefWindowProc, "StackOwner", 50, 50, 600, 500);
    ASSERT_TRUE(owner);
    HWND dialog = CreateDialog(nullptr, "XCTL", owner, XProc);
    ASSERT_TRUE(dialog);
    SetWindowText(dialog, "StackDialog");
    SetWindowPos(dialog, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dialog, SW_SHOW);
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "XStackTool";
    RegisterClass(&wc);
    HWND tool = CreateWindowEx(0, "XStackTool", "StackTool", WS_POPUP | WS_BORDER, 120, 120, 80, 40, owner,
                               nullptr, nullptr, nullptr);
    ASSERT_TRUE(tool);
    Settle(dialog, 300);
    Look look(display);
    ASSERT_TRUE(look.d);
    Window dialog_xw = 0;
    ASSERT_TRUE(WaitFor([&] { Settle(dialog, 50); return (dialog_xw = Find("^StackDialog$")) != 0; }, 30000));
    ShowWindow(tool, SW_SHOWNOACTIVATE);
    Settle(dialog, 200);
    Window tool_xw = 0;
    ASSERT_TRUE(WaitFor([&] { Settle(dialog, 50); return (tool_xw = Find("^StackTool$")) != 0; }, 30000));
    auto dialog_above = [&] {
        Settle(dialog, 50);
        const Window frame = TopAncestor(look, dialog_xw);
        return frame && StackPlace(look, frame) > StackPlace(look, tool_xw);
    };
    BringWindowToTop(dialog);
    EXPECT_TRUE(WaitFor(dialog_above, 10000));
    BringWindowToTop(tool);
    EXPECT_TRUE(WaitFor([&] { return !dialog_above(); }, 10000));
    DestroyWindow(tool);
    DestroyWindow(dialog);
    DestroyWindow(owner);
    StopX();
}

// A window manager that goes away: the window frames itself again, its X
// window the whole window rectangle; one that comes frames it anew.
TEST_F(ManagedDisplay, ManagerGoesAndComes)
{
    Look look(display);
    ASSERT_TRUE(look.d);
    ASSERT_TRUE(StartX());
    const RECT normal = {100, 100, 500, 400};
    HWND w = OverlappedWindow("XComesGoes", DefWindowProc, "Comes and goes", 100, 100, 400, 300);
    ASSERT_TRUE(w);
    Window xw = 0;
    ASSERT_TRUE(SettleUntil([&] { return (xw = Find("^Comes and goes$")) != 0 && look.Outer(xw) == normal; }));
    auto client = [&] {
        RECT c;
        GetClientRect(w, &c);
        return c;
    };
    EndWm();
    // Its own frame and caption again, inside the same window rectangle.
    int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    const RECT own_client = {0, 0, 400 - 2 * fx, 300 - 2 * fy - GetSystemMetrics(SM_CYCAPTION)};
    EXPECT_TRUE(SettleUntil([&] { return look.Inner(xw) == normal && client() == own_client; }))
        << look.Inner(xw) << client();
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, normal);
    wm = Spawn({"openbox"}, dir.path, dir.path + "/wm2.txt",
               {"DISPLAY=" + display, "HOME=" + dir.path, "XDG_CONFIG_HOME=" + dir.path});
    // Framed by it again (where it puts the window is its choice): the
    // window rectangle is its frame, the client area the X window.
    EXPECT_TRUE(SettleUntil([&] {
        RECT in, out = look.Outer(xw, &in), r;
        GetWindowRect(w, &r);
        return !look.Longs(xw, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty() && out != in && r == out &&
               client() == RECT({0, 0, in.right - in.left, in.bottom - in.top});
    })) << look.Outer(xw) << client();
    DestroyWindow(w);
    StopX();
}

// A window manager that names its check window on the root before it marks
// that window as its own (made up here on a connection of the test's own):
// it is no manager until the window names itself, then it frames the window
// (with no frame widths told, the whole X window is the client area), and
// when its check window goes the window frames itself again.
TEST_F(RealDisplay, ManagerMarksItsCheckWindowAfterTheRoot)
{
    Look fake(display);
    ASSERT_TRUE(fake.d);
    ASSERT_TRUE(StartX());
    HWND w = OverlappedWindow("XLateMark", DefWindowProc, "Late mark", 100, 100, 400, 300);
    ASSERT_TRUE(w);
    auto client = [&] {
        Settle(w, 0);
        RECT c;
        GetClientRect(w, &c);
        return c;
    };
    const RECT own = client(), whole = {0, 0, 400, 300};
    ASSERT_NE(own, whole);
    Window check = XCreateSimpleWindow(fake.d, fake.Root(), 0, 0, 1, 1, 0, 0, 0);
    fake.Set(fake.Root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 32, {(long)check});
    EXPECT_EQ(client(), own) << "named on the root only";
    fake.Set(check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 32, {(long)check});
    EXPECT_EQ(client(), whole) << "marked as its own";
    XDestroyWindow(fake.d, check);
    XSync(fake.d, False);
    EXPECT_EQ(client(), own) << "gone";
    DestroyWindow(w);
    StopX();
}

// A window manager that tells nonsense (made up here on a connection of the
// test's own): work areas and frame widths that cannot be right, or that are
// not of the right type, format or count, are not used.
TEST_F(RealDisplay, NonsenseFromAWindowManagerIsNotUsed)
{
    Look fake(display);
    ASSERT_TRUE(fake.d);
    Window check = XCreateSimpleWindow(fake.d, fake.Root(), 0, 0, 1, 1, 0, 0, 0);
    fake.Set(check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 32, {(long)check});
    fake.Set(fake.Root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 32, {(long)check});
    ASSERT_TRUE(StartX());
    struct AreaCase {
        const char* what;
        Atom type;
        std::vector<long> area;
        int height;  // of a maximised window
    };
    const AreaCase areas[] = {
        {"sensible", XA_CARDINAL, {0, 0, 1024, 700}, 700},
        {"beyond the screen", XA_CARDINAL, {0, 0, 99999, 700}, 768},
        {"sensible", XA_CARDINAL, {0, 0, 1024, 700}, 700},
        {"negative", XA_CARDINAL, {-50, 0, 1024, 700}, 768},
        {"sensible", XA_CARDINAL, {0, 0, 1024, 700}, 700},
        {"of another type", XA_ATOM, {0, 0, 1024, 600}, 768},
        {"sensible", XA_CARDINAL, {0, 0, 1024, 700}, 700},
        {"three numbers", XA_CARDINAL, {0, 0, 1024}, 768},
    };
    for (const AreaCase& a : areas) {
        fake.Set(fake.Root(), "_NET_WORKAREA", a.type, 32, a.area);
        Settle(nullptr, 0);
        EXPECT_EQ(GetSystemMetrics(SM_CYMAXIMIZED), a.height) << a.what;
    }

    HWND w = OverlappedWindow("XFramed", DefWindowProc, "Framed", 100, 100, 400, 300);
    ASSERT_TRUE(w);
    Settle(w, 100);
    std::string ids = dir.path + "/ids.txt";
    ASSERT_EQ(std::system(("DISPLAY=" + display + " xdotool search --name '^Framed$' > '" + ids + "'").c_str()), 0);
    Window xw = (Window)std::strtoul(zktest::ReadFile(ids).c_str(), nullptr, 10);
    // Taken in by the made-up manager, which does not move it.
    fake.Set(xw, "WM_STATE", fake.A("WM_STATE"), 32, {NormalState, 0});
    struct FrameCase {
        const char* what;
        Atom type;
        int format;
        std::vector<long> extents;  // left, right, top, bottom
        RECT frame;                 // the widths used then (left, top, right, bottom)
    };
    const FrameCase frames[] = {
        {"sensible", XA_CARDINAL, 32, {2, 2, 20, 4}, {2, 20, 2, 4}},
        {"5000 pixels high", XA_CARDINAL, 32, {2, 2, 5000, 4}, {0, 0, 0, 0}},
        {"of another type", XA_ATOM, 32, {3, 3, 30, 3}, {0, 0, 0, 0}},
        {"16-bit", XA_CARDINAL, 16, {3, 3, 30, 3}, {0, 0, 0, 0}},
        {"three widths", XA_CARDINAL, 32, {3, 3, 30}, {0, 0, 0, 0}},
        {"sensible", XA_CARDINAL, 32, {3, 3, 30, 3}, {3, 30, 3, 3}},
        {"negative", XA_CARDINAL, 32, {-1, 3, 30, 3}, {0, 0, 0, 0}},
    };
    for (const FrameCase& f : frames) {
        fake.Set(xw, "_NET_FRAME_EXTENTS", f.type, f.format, f.extents);
        Settle(w, 0);
        // The window rectangle is the X window within that frame, the
        // client area all of the X window.
        RECT in = fake.Inner(xw), r, c;
        GetWindowRect(w, &r);
        EXPECT_EQ(r, RECT({in.left - f.frame.left, in.top - f.frame.top, in.right + f.frame.right,
                           in.bottom + f.frame.bottom})) << f.what;
        GetClientRect(w, &c);
        EXPECT_EQ(c, RECT({0, 0, in.right - in.left, in.bottom - in.top})) << f.what;
    }
    DestroyWindow(w);
    StopX();
}
#endif

}  // namespace

// A menu closed with Escape over a framed window leaves nothing behind:
// all the area it covered shows the window's own picture again.
TEST_F(ManagedDisplay, ClosedMenuLeavesNoTrace)
{
    static const ZkMenuItemDef bar[] = {
        {0, MF_POPUP, 0, "&File"}, {1, 0, 11, "&New"}, {1, 0, 12, "&Open..."}, {1, 0, 13, "E&xit"},
    };
    ASSERT_TRUE(StartX());
    ASSERT_TRUE(ZkRegisterMenuResource("XMENU2", bar, (int)(sizeof bar / sizeof bar[0])));
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "XGreen";
    wc.hbrBackground = CreateSolidBrush(RGB(0, 128, 0));
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "XGreen", "Green", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    Settle(w, 500);
    POINT c = {0, 0};
    ClientToScreen(w, &c);
    const int mx = c.x + 50, my = c.y + 50;
    std::thread escaper([&] {
        EXPECT_TRUE(WaitFor([&] { return PopupAt(display, mx + 5, my + 5); }, 30000));
        Run("xdotool key Escape");
    });
    HMENU pop = GetSubMenu(LoadMenu(nullptr, "XMENU2"), 0);
    EXPECT_EQ(TrackPopupMenu(pop, TPM_RETURNCMD, mx, my, 0, w, nullptr), 0);
    escaper.join();
    Settle(w, 500);
    Look look(display);
    ASSERT_TRUE(look.d);
    XImage* img = XGetImage(look.d, look.Root(), mx - 2, my - 2, 160, 100, AllPlanes, ZPixmap);
    ASSERT_TRUE(img);
    int other = 0;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 160; x++)
            other += (XGetPixel(img, x, y) & 0xFFFFFF) != 0x008000;
    XDestroyImage(img);
    EXPECT_EQ(other, 0);
    DestroyWindow(w);
    UnregisterClass("XGreen", nullptr);
    DeleteObject(wc.hbrBackground);
    StopX();
}

// Under a manager the X window shows the client part of the window's
// picture pixel for pixel, its lowest rows too (exposures arrive in X
// window coordinates, the picture also holds the manager's frame).
TEST_F(ManagedDisplay, DialogShowsItsWholeClientArea)
{
    ASSERT_TRUE(StartX());
    ASSERT_TRUE(ZkRegisterDialogResource("XCTL", &x_def));
    HWND dlg = CreateDialog(nullptr, "XCTL", nullptr, XProc);
    ASSERT_TRUE(dlg);
    SetWindowText(dlg, "Whole");
    ShowWindow(dlg, SW_SHOW);
    Settle(dlg, 1000);
    Window xw = Find("^Whole$");
    ASSERT_TRUE(xw);
    Look look(display);
    ASSERT_TRUE(look.d);
    RECT c;
    GetClientRect(dlg, &c);
    XImage* img = XGetImage(look.d, xw, 0, 0, c.right, c.bottom, AllPlanes, ZPixmap);
    ASSERT_TRUE(img);
    ZkSurface* s = ZkAutoCapture(dlg, FALSE);
    // The blinking caret of the focused edit box is left out.
    HWND owner = nullptr;
    RECT caret = {0, 0, 0, 0};
    BOOL shown = FALSE;
    if (ZkAutoCaret(&owner, &caret, &shown)) MapWindowPoints(owner, dlg, (POINT*)&caret, 2);
    int differ = 0, last_row = 0;
    for (int y = 0; y < c.bottom; y++)
        for (int x = 0; x < c.right; x++)
            if ((XGetPixel(img, x, y) & 0xFFFFFF) != ZkAutoPixel(s, x, y) &&
                !(x >= caret.left && x < caret.right && y >= caret.top && y < caret.bottom))
                differ++, last_row = y;
    ZkAutoFreeSurface(s);
    XDestroyImage(img);
    EXPECT_EQ(differ, 0) << "last differing row " << last_row << " of " << c.bottom;
    DestroyWindow(dlg);
    StopX();
}

namespace {

LRESULT ToolboxMainProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProc(h, m, wp, lp);
}

// A toolbox button with a picture of one colour and a left command.
void ColourButton(Toolbox* t, uint8_t r, uint8_t g, uint8_t b, const char* command)
{
    ToolboxButton* btn = CreateButton(t);
    DIB* p = CreateDIB(24, 24, 24);
    FillDIB24(p, r, g, b);
    SetButtonPicture(btn, p);
    free(p);
    RebuildToolboxBitmap(t);
    free(btn->leftCommand);
    btn->leftCommand = strdup(command);
}

// Starts the toolbox classes under a main window of 1024 x 700 and makes
// "Main" with a red and a blue button, shown at (120, 120).
Toolbox* StartToolboxes(void)
{
    static int tag;
    AppInstance = (HINSTANCE)&tag;
    FirstToolbox = nullptr;
    if (!InitCommandBuffers()) return nullptr;
    WNDCLASS wc = {};
    wc.lpfnWndProc = ToolboxMainProc;
    wc.hInstance = AppInstance;
    wc.lpszClassName = "XToolboxMain";
    RegisterClass(&wc);
    MainWindow = CreateWindowEx(0, "XToolboxMain", "Zelkora Toolbox Test", WS_POPUP | WS_VISIBLE, 0, 0,
                                1024, 700, nullptr, nullptr, AppInstance, nullptr);
    if (!MainWindow) return nullptr;
    InitToolboxes();
    Toolbox* t = CreateToolbox();
    if (!t) return nullptr;
    strcpy(t->name, "Main");
    SetWindowText(t->window, "Main");
    ColourButton(t, 255, 0, 0, "Line 0,0,0 10,0,0");
    ColourButton(t, 0, 0, 255, "Circle");
    FitToolboxWindow(t);
    ShowWindow(t->window, SW_SHOWNOACTIVATE);
    return t;
}

// Destroys the main window with every toolbox and frees what StartToolboxes made.
void StopToolboxes(void)
{
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
    Settle(nullptr, 100);
    EXPECT_EQ(FirstToolbox, nullptr);
    CleanupToolboxes();
    FreeCommandBuffers();
}

// The X window titled `name`, 0 when there is none.
unsigned long XWindowNamed(RealDisplay* d, const char* name)
{
    std::string ids = d->dir.path + "/ids.txt";
    std::string cmd = "DISPLAY=" + d->display + " xdotool search --name '^" + name + "$' > '" + ids + "'";
    if (std::system(cmd.c_str()) != 0) return 0;
    return std::strtoul(zktest::ReadFile(ids).c_str(), nullptr, 10);
}

// Grabs X window xw with ImageMagick's import until its client pixels (the
// client starts inside the sizing frame of 4) are the cases' {x, y, colour};
// the number that match.
int ToolboxPixelsShown(RealDisplay* d, unsigned long xw, const std::vector<std::array<uint32_t, 3>>& cases)
{
    std::string shot = d->dir.path + "/toolbox.png";
    int right = 0;
    auto look = [&] {
        if (d->Run("import -window " + std::to_string(xw) + " '" + shot + "'") != 0) return false;
        char err[256] = "";
        HGLOBAL g = ZkImageLoad(shot.c_str(), err, sizeof err);
        if (!g) return false;
        const uint8_t* dib = (const uint8_t*)GlobalLock(g);
        right = 0;
        for (auto c : cases) right += Pixel(dib, 4 + (int)c[0], 4 + (int)c[1]) == c[2];
        GlobalUnlock(g);
        GlobalFree(g);
        return right == (int)cases.size();
    };
    WaitFor([&] { Settle(nullptr, 50); return look(); }, 20000);
    return right;
}

}  // namespace

// The toolbox "Main" as an X window at (120, 120): its X picture holds the
// same client pixels as headless, and a click of the pointer on its first
// button queues and echoes that button's command.
TEST_F(RealDisplay, ToolboxShownAndPressed)
{
    ASSERT_TRUE(StartX());
    Toolbox* t = StartToolboxes();
    ASSERT_TRUE(t);
    Settle(nullptr, 300);
    RECT r;
    GetWindowRect(t->window, &r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 120);

    unsigned long xw = XWindowNamed(this, "Main");
    ASSERT_NE(xw, 0u);
    std::vector<std::array<uint32_t, 3>> cases = {{2, 18, 0xFF0000}, {25, 41, 0xFF0000}, {30, 18, 0x0000FF},
                                                  {0, 30, 0xFFFFFF}, {1, 30, 0xC0C0C0}, {26, 30, 0x808080},
                                                  {5, 43, 0x808080}};
    EXPECT_EQ(ToolboxPixelsShown(this, xw, cases), (int)cases.size());

    EXPECT_EQ(Run("xdotool mousemove " + std::to_string(124 + 10) + " " + std::to_string(124 + 30) + " click 1"), 0);
    bool queued = WaitFor(
        [&] {
            Settle(nullptr, 50);
            return std::string(PendingCommandText()).find("Line 0,0,0 10,0,0") != std::string::npos;
        },
        20000);
    EXPECT_TRUE(queued) << PendingCommandText();
    EXPECT_EQ(std::string(PendingCommandText()), " Line 0,0,0 10,0,0");

    StopToolboxes();
    StopX();
}

// Writes the workspace of StartToolboxes ("Main") to t.WS and destroys
// every toolbox; the file's path.
std::string WriteMainAndDropIt(RealDisplay* d)
{
    std::string path = d->dir.path + "/t.WS";
    EXPECT_EQ(WriteWorkspace(path.c_str()), 1);
    DestroyAllToolboxes();
    Settle(nullptr, 100);
    EXPECT_EQ(FirstToolbox, nullptr);
    return path;
}

// "Main" as an X window showing its red and blue pictures.
void ExpectMainShown(RealDisplay* d)
{
    ASSERT_TRUE(FindToolbox("Main"));
    unsigned long xw = 0;
    WaitFor([&] { Settle(nullptr, 50); return (xw = XWindowNamed(d, "Main")) != 0; }, 20000);
    ASSERT_NE(xw, 0u);
    std::vector<std::array<uint32_t, 3>> cases = {{2, 18, 0xFF0000}, {30, 18, 0x0000FF}};
    EXPECT_EQ(ToolboxPixelsShown(d, xw, cases), 2);
}

// A workspace written with "Main" and opened again brings "Main" back as
// an X window showing both pictures.
TEST_F(RealDisplay, OpenedWorkspaceShowsItsToolbox)
{
    ASSERT_TRUE(StartX());
    ASSERT_TRUE(StartToolboxes());
    std::string path = WriteMainAndDropIt(this);
    ASSERT_EQ(OpenWorkspace(path.c_str()), 1);
    ExpectMainShown(this);
    StopToolboxes();
    StopX();
}

// "OpenWS" under X: the path typed into the real "Open Workspace" dialog
// brings "Main" back with both pictures and becomes the current workspace.
TEST_F(RealDisplay, OpenWSThroughItsDialog)
{
    ASSERT_TRUE(StartX());
    ASSERT_TRUE(StartToolboxes());
    std::string path = WriteMainAndDropIt(this);
    CurrentWorkspace[0] = 0;
    std::thread typer([&] {
        WaitFor([&] { return Run("xdotool search --onlyvisible --name '^Open Workspace$'") == 0; }, 10000);
        Run("xdotool search --onlyvisible --name '^Open Workspace$' windowfocus");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Run("xdotool type --delay 5 '" + path + "'");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Run("xdotool key Return");
    });
    EXPECT_EQ(OpenWSCommand(), 1);
    typer.join();
    EXPECT_EQ(std::string(CurrentWorkspace), path);
    ExpectMainShown(this);
    CurrentWorkspace[0] = 0;
    StopToolboxes();
    StopX();
}

namespace {

// Windows under openbox that must stay where the user sees them (a suite of
// their own: each test starts a server and a manager).
struct DialogsInSight : ManagedDisplay {};

// The X window's state as the manager sets it in WM_STATE, -1 when none.
long WmState(Look& look, Window w)
{
    std::vector<long> s = look.Longs(w, "WM_STATE", look.A("WM_STATE"));
    return s.empty() ? -1L : s[0];
}

bool Viewable(Look& look, Window w)
{
    XWindowAttributes a;
    return w && XGetWindowAttributes(look.d, w, &a) && a.map_state == IsViewable;
}

// True once an UnmapNotify for w was read on look's connection (which
// selected StructureNotify on it).
bool UnmapSeen(Look& look, Window w)
{
    XEvent e;
    bool seen = false;
    while (XCheckTypedWindowEvent(look.d, w, UnmapNotify, &e)) seen = true;
    return seen;
}

}  // namespace

// The Print dialog of the program opens centred on the main window. The
// manager offers to minimise it and, asked to, iconifies the main window
// along with it: the program shows both again (and its toolbox stays), so
// it never vanishes with a dialog waiting for an answer.
TEST_F(DialogsInSight, PrintDialogCentredAndNeverMinimisedAway)
{
    // A workspace with the toolbox "Main", read at start.
    std::string ws;
    {
        ASSERT_TRUE(StartToolboxes());
        ws = dir.path + "/t.WS";
        ASSERT_EQ(WriteWorkspace(ws.c_str()), 1);
        StopToolboxes();
        FILE* f = std::fopen((dir.path + "/Zelko.ini").c_str(), "w");
        ASSERT_TRUE(f);
        std::fprintf(f, "[Stuff]\nWorkspace=%s\n", ws.c_str());
        std::fclose(f);
    }
    Look look(display);
    ASSERT_TRUE(look.d);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Window toolbox = 0;
    ASSERT_TRUE(WaitFor([&] { return Viewable(look, toolbox = Find("^Main$")); }, 30000)) << Output();
    std::string main_id = std::to_string(main_window);
    ASSERT_EQ(Run("xdotool windowfocus --sync " + main_id + " type --delay 10 Print"), 0);
    ASSERT_EQ(Run("xdotool key Return"), 0);
    Window dlg = 0;
    ASSERT_TRUE(WaitFor([&] { return (dlg = Find("^Print$")) != 0; }, 30000)) << Output();
    // Framed by the manager where the program put it: centred on the main
    // window's frame. The program centres the dialog's frame as it expects
    // it; the manager's frame of a fixed dialog may be a few pixels smaller
    // than a normal window's (openbox leaves off the bottom handle), and
    // whether the program knows that before it shows the dialog depends on
    // how soon the manager answers: the middles may then differ by half of
    // the difference.
    RECT d = {0, 0, 0, 0}, m = {0, 0, 0, 0};
    EXPECT_TRUE(WaitFor([&] {
        d = look.Outer(dlg);
        m = look.Outer(main_window);
        return WmState(look, dlg) == NormalState && !look.Longs(dlg, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty() &&
               std::abs((d.left + d.right) - (m.left + m.right)) <= 6 &&
               std::abs((d.top + d.bottom) - (m.top + m.bottom)) <= 6;
    }, 30000)) << "dialog " << d << " main window " << m;

    // Minimised as by the manager's button.
    XSelectInput(look.d, dlg, StructureNotifyMask);
    XSync(look.d, False);
    ASSERT_EQ(Run("xdotool windowminimize " + std::to_string(dlg)), 0);
    EXPECT_TRUE(WaitFor([&] { return UnmapSeen(look, dlg); }, 30000)) << "the manager did not iconify the dialog";
    // Shown again, all of it, and it stays so.
    auto all_shown = [&] {
        for (Window w : {dlg, main_window})
            if (WmState(look, w) != NormalState || !Viewable(look, w)) return false;
        return Viewable(look, toolbox);
    };
    EXPECT_TRUE(WaitFor(all_shown, 30000)) << "dialog " << WmState(look, dlg) << " main window "
                                           << WmState(look, main_window) << " toolbox " << Viewable(look, toolbox);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(all_shown());

    // The dialog still answers: Escape cancels it, and the program ends
    // normally.
    ASSERT_EQ(Run("xdotool windowfocus --sync " + std::to_string(dlg) + " key Escape"), 0);
    EXPECT_TRUE(WaitFor([&] { return Find("^Print$") == 0; }, 30000));
    EXPECT_TRUE(CloseProgram()) << Output();
}

namespace {

// Runs inside the Toolboxes dialog: presses "New Toolbox" once the dialog
// is framed by the manager, then ends the dialog when the new toolbox has
// been seen above the dialog's frame on the screen for a few turns in a row
// (or after 30 s). X windows are looked up by title once each.
struct NewToolboxRun {
    ManagedDisplay* test = nullptr;
    Look* look = nullptr;
    Window dialog_xw = 0, toolbox_xw = 0;
    bool pressed = false;
    int above_in_a_row = 0;
    std::chrono::steady_clock::time_point start;
    bool above = false;
    RECT dialog_rect = {0, 0, 0, 0};
    std::string last;  // what the last look saw
} new_toolbox_run;

void NewToolboxTick(HWND owner, UINT, UINT_PTR id, DWORD)
{
    NewToolboxRun& r = new_toolbox_run;
    HWND dialog = ZkAutoFindWindow("#32770", "Toolboxes");
    if (!dialog) return;
    if (!r.dialog_xw) r.dialog_xw = r.test->Find("^Toolboxes$");
    const Window frame = r.dialog_xw ? TopAncestor(*r.look, r.dialog_xw) : 0;
    if (!r.pressed) {
        if (!frame || frame == r.dialog_xw) return;
        r.pressed = true;
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(104, BN_CLICKED), (LPARAM)GetDlgItem(dialog, 104));
        return;
    }
    if (!r.toolbox_xw) r.toolbox_xw = r.test->Find("^noname00$");
    const Window t = r.toolbox_xw;
    const bool above = frame && t && Viewable(*r.look, t) && StackPlace(*r.look, t) > StackPlace(*r.look, frame);
    r.last = "frame " + std::to_string(frame) + " at " + std::to_string(StackPlace(*r.look, frame)) + ", toolbox " +
             std::to_string(t) + (Viewable(*r.look, t) ? " shown" : " not shown") + " at " +
             std::to_string(StackPlace(*r.look, t));
    r.above_in_a_row = above ? r.above_in_a_row + 1 : 0;
    if (r.above_in_a_row >= 5 || std::chrono::steady_clock::now() - r.start > std::chrono::seconds(30)) {
        r.above = r.above_in_a_row >= 5;
        GetWindowRect(dialog, &r.dialog_rect);
        KillTimer(owner, id);
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    }
}

}  // namespace

// "New Toolbox" puts the new toolbox where the next one goes, under the
// Toolboxes dialog: it is shown above the dialog's frame, so it is seen.
TEST_F(DialogsInSight, NewToolboxAboveTheToolboxesDialog)
{
    ASSERT_TRUE(StartX());
    ASSERT_TRUE(StartToolboxes());
    Look look(display);
    ASSERT_TRUE(look.d);
    new_toolbox_run = NewToolboxRun{};
    new_toolbox_run.test = this;
    new_toolbox_run.look = &look;
    new_toolbox_run.start = std::chrono::steady_clock::now();
    SetTimer(MainWindow, 77, 100, NewToolboxTick);
    EXPECT_EQ(ToolboxCommand(), 1);
    EXPECT_TRUE(new_toolbox_run.pressed);
    EXPECT_TRUE(new_toolbox_run.above) << new_toolbox_run.last;
    Toolbox* made = FindToolbox("noname00");
    ASSERT_TRUE(made);
    // It lies where the dialog is: without being above, it would be hidden.
    RECT tr;
    GetWindowRect(made->window, &tr);
    const RECT& dr = new_toolbox_run.dialog_rect;
    EXPECT_TRUE(tr.left < dr.right && dr.left < tr.right && tr.top < dr.bottom && dr.top < tr.bottom)
        << tr << " " << dr;
    StopToolboxes();
    StopX();
}

namespace {

// Runs the program as its main loop does (X events, messages, commands
// typed) until a few rounds in a row bring nothing and at least min_ms
// have passed.
void RunProgramFor(int min_ms)
{
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    int quiet = 0;
    while (elapsed() < 30000 && !(quiet >= 3 && elapsed() >= min_ms)) {
        bool busy = ZkX11Sync();
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            busy = true;
            if (m.message == WM_QUIT) return;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        if (PendingCommandText()[0]) {
            busy = true;
            DispatchTypedCommand();
            ShowCommandPrompt();
        }
        quiet = busy ? 0 : quiet + 1;
        if (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void TypeCommand(const char* line)
{
    ZkAutoTypeText(line);
    ZkAutoKey(VK_RETURN, 0);
    RunProgramFor(100);
}

Viewport* ViewNamed(const char* title)
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        char t[64];
        GetWindowText(vp->hwnd, t, sizeof t);
        if (std::strcmp(t, title) == 0) return vp;
    }
    return nullptr;
}

// A client point of a viewport on the screen.
POINT OnScreen(Viewport* vp, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(vp->hwnd, &p);
    return p;
}

std::string MoveTo(POINT p) { return " mousemove " + std::to_string(p.x) + " " + std::to_string(p.y); }

// Client pixels of vp on the X screen (outside `skip`, a screen rectangle)
// that are not what its back buffer holds, read from the root window until
// none are (the program presenting its picture on the way) or 10 s passed;
// -1 without a picture.
int OffOnScreen(Look& look, Viewport* vp, const RECT* skip = nullptr)
{
    int off = -1;
    WaitFor([&] {
        RunProgramFor(20);
        const std::vector<uint32_t> want = zktest::BackBufferPicture(vp);
        if (want.empty()) return false;
        const POINT o = OnScreen(vp, 0, 0);
        XImage* img = XGetImage(look.d, look.Root(), o.x, o.y, (unsigned)vp->width, (unsigned)vp->height, AllPlanes,
                                ZPixmap);
        if (!img) return false;
        off = 0;
        for (int y = 0; y < vp->height; y++)
            for (int x = 0; x < vp->width; x++) {
                const int sx = o.x + x, sy = o.y + y;
                if (skip && sx >= skip->left && sx < skip->right && sy >= skip->top && sy < skip->bottom) continue;
                off += (XGetPixel(img, x, y) & 0xFFFFFF) != want[(size_t)y * vp->width + x];
            }
        XDestroyImage(img);
        return off == 0;
    }, 10000);
    return off;
}

double SnapTo2Percent(double f) { return std::floor(f / 0.02 + 0.5) * 0.02; }

}  // namespace

// The program itself in this process, in real windows under the manager:
// started with its main window framed and shown, shut down at the end.
struct ProgramHere : ManagedDisplay {
    std::unique_ptr<Look> seen_by;
    bool started = false;
    void Start()
    {
        ASSERT_TRUE(StartX());
        ZkSetProgramFolder(dir.path.c_str());
        static int tag;
        ASSERT_EQ(StartUp((HINSTANCE)&tag), 1);
        started = true;
        ShowCommandPrompt();
        seen_by = std::make_unique<Look>(display);
        ASSERT_TRUE(seen_by->d);
        ASSERT_TRUE(WaitFor([&] {
            RunProgramFor(50);
            Window w = Find("^Zelkora");
            return w && !seen_by->Longs(w, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty();
        }, 30000));
        RunProgramFor(300);
    }
    void TearDown() override
    {
        if (started) {
            DocumentModified = 0;
            ShutDown();
            ZkSetProgramFolder(nullptr);
            StopX();
        }
        seen_by.reset();
        ManagedDisplay::TearDown();
    }
};

// The program's viewports in real windows under openbox, with the pointer
// as a person uses it: a double click on Front's caption maximises Front,
// which alone then shows in the container, a new line included; restored,
// the three views show their own pictures; a new viewport over Top shows
// its own view; dragged by its caption and by its border it takes snapped
// places, and it and Top each show their own pictures.
TEST_F(ProgramHere, ViewportsStackedMaximisedMovedAndSized)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Look& look = *seen_by;
    TypeCommand("Sphere 0,0,0 3");
    Viewport* front = ViewNamed("Front");
    Viewport* top = ViewNamed("Top");
    Viewport* persp = ViewNamed("Perspective");
    ASSERT_TRUE(front && top && persp);

    const POINT caption = OnScreen(front, front->width / 2, -10);
    ASSERT_EQ(Run("xdotool" + MoveTo(caption) + " click --repeat 2 --delay 80 1"), 0);
    // Each check of what the pointer did waits until it is seen (or 10 s).
    auto seen = [](auto done) { return WaitFor([&] { RunProgramFor(20); return done(); }, 10000); };
    seen([&] { return MaximizedViewport == front; });
    EXPECT_EQ(MaximizedViewport, front);
    EXPECT_FALSE(IsWindowVisible(top->hwnd));
    EXPECT_FALSE(IsWindowVisible(persp->hwnd));
    const std::vector<uint32_t> before = zktest::BackBufferPicture(front);
    TypeCommand("Line 0,0,0 5,5,5");
    EXPECT_NE(zktest::BackBufferPicture(front), before);
    RECT c;
    GetClientRect(ViewportContainer, &c);
    EXPECT_EQ(front->width, c.right);
    EXPECT_EQ(front->height, c.bottom - 2);
    EXPECT_EQ(OffOnScreen(look, front), 0) << "the container shows what is not Front's";

    PostMessage(MainWindow, WM_COMMAND, 999, 0);
    RunProgramFor(300);
    EXPECT_EQ(MaximizedViewport, nullptr);
    for (Viewport* vp : {top, front, persp}) EXPECT_EQ(OffOnScreen(look, vp), 0) << vp->width;

    TypeCommand("NewViewport");
    Viewport* added = ViewNamed("Viewport");
    ASSERT_TRUE(added);
    ASSERT_EQ(Run("xdotool" + MoveTo(OnScreen(added, added->width / 5, added->height / 5)) + " click 1"), 0);
    seen([&] { return ActiveViewport == added; });
    EXPECT_EQ(ActiveViewport, added);
    TypeCommand("Front");
    TypeCommand("zea");
    EXPECT_EQ(OffOnScreen(look, added), 0);

    // Its caption dragged a fifth of the container to the right.
    const int W = c.right;
    POINT co = {0, 0};
    ClientToScreen(ViewportContainer, &co);
    RECT r;
    GetWindowRect(added->hwnd, &r);
    const POINT from = OnScreen(added, added->width / 2, -10);
    const POINT to = {from.x + W / 5, from.y + 6};
    const POINT mid = {(from.x + to.x) / 2, (from.y + to.y) / 2};
    const double left_before = added->left;
    ASSERT_EQ(Run("xdotool" + MoveTo(from) + " mousedown 1" + MoveTo(mid) + MoveTo(to) + " mouseup 1"), 0);
    seen([&] { return added->left != left_before && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); });
    const double want_left = SnapTo2Percent(double(r.left - co.x + W / 5) / W);
    EXPECT_NEAR(added->left, want_left, 1e-9);
    EXPECT_EQ(added->top, 0.0);
    GetWindowRect(added->hwnd, &r);
    EXPECT_EQ(r.left - co.x, RoundToInt(added->left * W) - 1);
    EXPECT_EQ(OffOnScreen(look, added), 0);
    EXPECT_EQ(OffOnScreen(look, top, &r), 0);

    // Its right border dragged a tenth of the container to the left.
    RECT cl;
    GetClientRect(added->hwnd, &cl);
    const double left = added->left, right = added->right;
    const POINT edge = OnScreen(added, cl.right + 2, cl.bottom / 2);
    const POINT in = {edge.x - W / 10, edge.y};
    ASSERT_EQ(Run("xdotool" + MoveTo(edge) + " mousedown 1" + MoveTo(POINT{edge.x - W / 20, edge.y}) + MoveTo(in) +
                  " mouseup 1"),
              0);
    seen([&] { return added->right != right && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); });
    EXPECT_EQ(added->left, left);
    EXPECT_NEAR(added->right, SnapTo2Percent(double(edge.x + 2 - W / 10 - co.x) / W), 1e-9) << right;
    GetWindowRect(added->hwnd, &r);
    EXPECT_EQ(r.right - co.x, RoundToInt(added->right * W));
    EXPECT_EQ(OffOnScreen(look, added), 0);
    EXPECT_EQ(OffOnScreen(look, top, &r), 0);
}

namespace {

// Waits (running the program) until done, at most 10 s; its last answer.
template <typename F>
bool Seen(F done)
{
    return WaitFor([&] {
        RunProgramFor(20);
        return done();
    }, 10000);
}

// The window pixel of a world point in a viewport, on the screen.
POINT WorldOnScreen(Viewport* vp, double x, double y, double z)
{
    const double world[3] = {x, y, z};
    double w[2] = {0, 0};
    ProjectWorldPointToWindow(world, w, vp);
    return OnScreen(vp, (int)std::floor(w[0] + 0.5), (int)std::floor(w[1] + 0.5));
}

// What the choice dialog showed, read while it runs, stepping once with
// "Next" and then taking the second candidate with "OK".
std::vector<std::string> choice_texts;

void ReadChoice(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dlg = FindWindow(nullptr, "Choose between multiple objects");
    if (!dlg || choice_texts.size() >= 2) return;
    char text[512] = "";
    GetDlgItemText(dlg, 103, text, sizeof text);
    choice_texts.push_back(text);
    SendMessage(dlg, WM_COMMAND, choice_texts.size() == 1 ? 102 : IDOK, 0);
}

// Set once a viewport holds the mouse, as a selection rectangle does; the
// rectangle's loop is then held until keys_sent, so that every key typed
// meanwhile waits in the queue for the viewport, as when a person types
// faster than the program takes the keys.
std::atomic<bool> dragging{false}, keys_sent{false};

void NoteDrag(HWND, UINT, UINT_PTR, DWORD)
{
    if (dragging || !GetCapture() || !ViewportOfWindow(GetCapture())) return;
    dragging = true;
    WaitFor([] { return keys_sent.load(); }, 10000);
}

}  // namespace

// Two boxes crossing under one click in real windows: the choice among them
// names each by its kind, layer and box, so the two read apart.
TEST_F(ProgramHere, ChoiceTellsTwoSolidsApart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TypeCommand("box -2,-2,0 2,2,0 2");
    TypeCommand("box 0,0,0 3,3,0 1");
    Viewport* top = ViewNamed("Top");
    ASSERT_TRUE(top);
    choice_texts.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, ReadChoice);
    ASSERT_EQ(Run("xdotool" + MoveTo(WorldOnScreen(top, 2, 0, 0)) + " click 1"), 0);
    Seen([] { return choice_texts.size() == 2 && !FindWindow(nullptr, "Choose between multiple objects"); });
    KillTimer(nullptr, timer);
    ASSERT_EQ(choice_texts.size(), 2u);
    const std::vector<std::string> want = {
        "Object #1 of 2: solid on Default centred at 0,0,1, size 4 x 4 x 2",
        "Object #2 of 2: solid on Default centred at 1.5,1.5,0.5, size 3 x 3 x 1",
    };
    EXPECT_EQ(choice_texts, want);
    EXPECT_EQ(CountSelectedObjects(), 1);
}

// A command typed while the left button holds a selection rectangle on
// empty space reaches the command line whole, Enter included, and runs:
// the press deselects the line, the typed "SelCurve" selects it again.
TEST_F(ProgramHere, CommandTypedDuringASelectionRectangle)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TypeCommand("Line 0,0,0 4,0,0");
    Viewport* top = ViewNamed("Top");
    ASSERT_TRUE(top);
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, NoteDrag);
    for (int k = 1; k <= 4; k++) {
        TypeCommand("All");
        dragging = keys_sent = false;
        std::atomic<bool> typed{false};
        // Each press elsewhere, so that none is taken for a double click.
        const POINT a = OnScreen(top, top->width / 5 + 20 * k, top->height / 5),
                    b = OnScreen(top, top->width / 5 + 20 * k + 40, top->height / 3);
        std::thread typist([&] {
            Run("xdotool" + MoveTo(a) + " mousedown 1" + MoveTo(b));
            WaitFor([&] { return dragging.load(); }, 10000);
            Run("xdotool type --delay 5 SelCurve");
            Run("xdotool key Return");
            keys_sent = true;
            Run("xdotool mouseup 1");
            typed = true;
        });
        while (!typed) RunProgramFor(20);
        typist.join();
        Seen([&] { return CountSelectedObjects() == 1 && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); });
        EXPECT_TRUE(dragging) << "round " << k;
        EXPECT_EQ(CountSelectedObjects(), 1) << "round " << k;
    }
    KillTimer(nullptr, timer);
}

// Top dragged away by its caption: the part of the container it uncovers
// shows the workspace colour on the screen.
TEST_F(ProgramHere, UncoveredContainerShowsTheWorkspaceColour)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Viewport* top = ViewNamed("Top");
    ASSERT_TRUE(top);
    RECT c;
    GetClientRect(ViewportContainer, &c);
    const POINT from = OnScreen(top, top->width / 2, -10), to = {from.x + c.right / 5, from.y};
    const double left = top->left;
    ASSERT_EQ(Run("xdotool" + MoveTo(from) + " mousedown 1" + MoveTo(POINT{(from.x + to.x) / 2, from.y}) + MoveTo(to) +
                  " mouseup 1"),
              0);
    Seen([&] { return top->left != left && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); });
    ASSERT_NE(top->left, left);
    POINT o = {0, 0};
    ClientToScreen(ViewportContainer, &o);
    int uncovered = 0, wrong = -1;
    Seen([&] {
        XImage* img = XGetImage(seen_by->d, seen_by->Root(), o.x, o.y, (unsigned)c.right, (unsigned)c.bottom, AllPlanes,
                                ZPixmap);
        if (!img) return false;
        uncovered = wrong = 0;
        for (const auto& [x, y] : zktest::UncoveredContainerPoints()) {
            uncovered++;
            wrong += (XGetPixel(img, x, y) & 0xFFFFFF) != zktest::WorkspaceColour();
        }
        XDestroyImage(img);
        return wrong == 0;
    });
    EXPECT_GT(uncovered, 1000);
    EXPECT_EQ(wrong, 0) << "of " << uncovered;
}

// ---- typing ahead ----

namespace {

// The console's last line, read by a timer in the program's thread for the
// typist's thread, which clicks only once a pick prompt is up.
std::mutex console_seen_lock;
std::string console_last_line;

void NoteConsoleLine(HWND, UINT, UINT_PTR, DWORD)
{
    char line[300] = "";
    GetConsoleLineText(TheConsole, 0, line, sizeof line);
    std::lock_guard<std::mutex> hold(console_seen_lock);
    console_last_line = line;
}

bool PromptShown(const char* prompt)
{
    std::lock_guard<std::mutex> hold(console_seen_lock);
    return console_last_line.rfind(prompt, 0) == 0;
}

// What a person does: text typed key by key (a new line is Enter), or a
// click on a world point of Top once the console shows a prompt.
struct Act {
    std::string text;
    const char* prompt;
    double world[3];
};

// The typed points that must come out: each point typed before the array
// of 3 x 3 x 2 with spacings 7.25, 8.5 and 9.75 is copied by it.
const char* const kEarlyPoints[] = {"11.1429,19.3333,8.1818", "-3.25,4.5,6.75", "0.125,-7.5,1"};
const char* const kLatePoints[] = {"12.3456,-6.5432,0.5", "-1.75,2.125,-3.0625", "4,5,6"};
const double kSpacing[3] = {7.25, 8.5, 9.75};

std::vector<Act> TypeAheadScript()
{
    std::vector<Act> acts;
    // A boolean of two crossing boxes, picked by clicks on edges of one
    // only; the lines after it are typed while it works.
    acts.push_back({"bu\n", nullptr, {}});
    acts.push_back({"", "Select first object", {-2, 0, 0}});
    acts.push_back({"", "Select second object", {4, 2.5, 0.5}});
    std::string text;
    for (const char* p : kEarlyPoints) text += std::string("Point\n") + p + "\n";
    // Zoom extents (a quick command with a redraw) typed as a person does,
    // "z", "e", Enter, again and again.
    for (int k = 0; k < 5; k++) text += "ze\n";
    // A mesh of the union, which prints as it works.
    text += "All\noldmesh\n";
    // The array of everything (the union and the points): counts and
    // spacings typed ahead, then more points typed while it works.
    text += "All\nArray\n3\n3\n2\n7.25\n8.5\n9.75\n";
    for (const char* p : kLatePoints) text += std::string("Point\n") + p + "\n";
    text += "ze\nze\n";
    acts.push_back({text, nullptr, {}});
    return acts;
}

}  // namespace

// Keys typed ahead of the prompts in real windows under the manager, at
// once (as a paste) or `delay` ms apart, while the boolean, the mesh, the
// array and the redraws run: every line arrives whole and in its order, and every
// answer is the one typed (points with many digits, counts, spacings).
struct TypeAhead : ProgramHere {
    void Play(int delay)
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        TypeCommand("box -2,-2,0 2,2,0 2");
        TypeCommand("box 1,1,0.5 4,4,0.5 1");
        Viewport* top = ViewNamed("Top");
        ASSERT_TRUE(top);
        // Screen points now: the zooms typed later move the view.
        std::vector<Act> acts = TypeAheadScript();
        std::vector<POINT> at(acts.size());
        for (size_t i = 0; i < acts.size(); i++)
            if (acts[i].prompt) at[i] = WorldOnScreen(top, acts[i].world[0], acts[i].world[1], acts[i].world[2]);
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, NoteConsoleLine);
        std::atomic<bool> typed{false};
        std::thread typist([&] {
            Run("xdotool search --name '^Zelkora' windowactivate --sync");
            for (size_t i = 0; i < acts.size(); i++) {
                if (acts[i].prompt) {
                    WaitFor([&] { return PromptShown(acts[i].prompt); }, 20000);
                    Run("xdotool" + MoveTo(at[i]) + " click 1");
                    continue;
                }
                const std::string file = dir.path + "/keys" + std::to_string(i) + ".txt";
                FILE* f = std::fopen(file.c_str(), "w");
                if (f) {
                    std::fputs(acts[i].text.c_str(), f);
                    std::fclose(f);
                }
                Run("xdotool type --delay " + std::to_string(delay) + " --file '" + file + "'");
            }
            typed = true;
        });
        while (!typed) RunProgramFor(20);
        typist.join();
        KillTimer(nullptr, timer);
        // Done once the last "ze" has run and the command line waits.
        Seen([] { return !PendingCommandText()[0] && PromptShown("Command: ") && CountPoints() == 57; });
        Check();
    }
    static int CountPoints()
    {
        int n = 0;
        for (Header* h = FirstHeader; h; h = h->next) n += h->class_index == PointClass;
        return n;
    }
    void Check()
    {
        // Every point typed, where it was typed, and the array's copies.
        std::vector<std::array<double, 3>> want, got;
        auto add = [&](const char* text, int copies_x, int copies_y, int copies_z) {
            double p[3];
            ASSERT_EQ(std::sscanf(text, "%lf,%lf,%lf", &p[0], &p[1], &p[2]), 3);
            for (int k = 0; k < copies_z; k++)
                for (int j = 0; j < copies_y; j++)
                    for (int i = 0; i < copies_x; i++)
                        want.push_back({p[0] + i * kSpacing[0], p[1] + j * kSpacing[1], p[2] + k * kSpacing[2]});
        };
        for (const char* p : kEarlyPoints) add(p, 3, 3, 2);
        for (const char* p : kLatePoints) add(p, 1, 1, 1);
        int solids = 0, meshes = 0;
        for (Header* h = FirstHeader; h; h = h->next) {
            if (h->class_index == PointClass) {
                const double* p = ((PointObject*)h)->point;
                // Rounded to the digits typed, so that sums of spacings compare.
                got.push_back({std::round(p[0] * 1e6) / 1e6, std::round(p[1] * 1e6) / 1e6,
                               std::round(p[2] * 1e6) / 1e6});
            }
            void* ob = GetHeaderNkObject(h);
            solids += ob && nk_ob_rec(ob) == NK_SHELL_ID;
            meshes += h->class_index == MeshClass;
        }
        for (auto& w : want)
            for (double& v : w) v = std::round(v * 1e6) / 1e6;
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
        EXPECT_EQ(solids, 18);  // the union, arrayed
        EXPECT_EQ(meshes, 18);  // its mesh too
        // Nothing typed was refused or taken as a command it was not.
        for (int back = 0; back < 400; back++) {
            char line[300] = "";
            if (!GetConsoleLineText(TheConsole, back, line, sizeof line)) break;
            const std::string l = line;
            EXPECT_EQ(l.find("Unknown Command"), std::string::npos) << l;
            EXPECT_EQ(l.find("Can't use"), std::string::npos) << l;
            EXPECT_EQ(l.find("ends the command"), std::string::npos) << l;
        }
    }
};

TEST_F(TypeAhead, KeysTypedAtOnce)
{
    Play(0);
}

TEST_F(TypeAhead, KeysTypedTwentyMillisecondsApart)
{
    Play(20);
}

}  // namespace x11_test
