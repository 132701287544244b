// Real windows on a virtual X server (Xvfb): the program's main window shows
// its frame, console and status bar, a command typed into it runs, closing
// it shuts the program down; dialogs, menus and the clipboard work with X
// events. Skipped when Xvfb, xdotool or ImageMagick's import are missing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

bool ZkStartX11(void);
void ZkStopX11(void);
bool ZkX11Sync(void);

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
            // during a reset is refused.
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
                   (char*)nullptr);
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
    int console_text = 0, status_text = 0, width = 0, height = 0;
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
        console_text = status_text = 0;
        for (int y = 26; y < 110; ++y)
            for (int x = 4; x < 200; ++x) console_text += Dark(Pixel(dib, x, y));
        for (int y = height - 30; y < height; ++y)
            for (int x = 4; x < 300; ++x) status_text += Dark(Pixel(dib, x, y));
        GlobalUnlock(g);
        GlobalFree(g);
        return caption == 0xA06020u && console_text > 50 && status_text > 5;
    };
    EXPECT_TRUE(WaitFor(look, 30000));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(caption, 0xA06020u);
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

TEST_F(RealDisplay, DialogByXEventsMatchesAnswers)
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

TEST_F(RealDisplay, MenusWithThePointer)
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

}  // namespace
