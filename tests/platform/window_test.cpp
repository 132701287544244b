// Windows: classes, creation messages, extra bytes, sizes and frames,
// placement, focus, painting into the top-level picture.
#include <gtest/gtest.h>

#include <utility>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/surface.h"
#include "platform/win.h"
#include "platform/winpriv.h"

namespace window_test {

namespace {

std::vector<std::string> seen;  // "<tag>:<message>" as the procedures see them

const char* name_of(UINT m)
{
    switch (m) {
    case WM_NCCREATE: return "NCCREATE";
    case WM_CREATE: return "CREATE";
    case WM_SIZE: return "SIZE";
    case WM_MOVE: return "MOVE";
    case WM_DESTROY: return "DESTROY";
    case WM_NCDESTROY: return "NCDESTROY";
    case WM_SETFOCUS: return "SETFOCUS";
    case WM_KILLFOCUS: return "KILLFOCUS";
    case WM_ACTIVATE: return "ACTIVATE";
    case WM_SHOWWINDOW: return "SHOW";
    }
    return nullptr;
}

LRESULT RecordingProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    char tag[64] = "";
    DefWindowProc(h, WM_GETTEXT, sizeof tag, (LPARAM)tag);
    if (const char* n = name_of(m)) seen.push_back(std::string(tag) + ":" + n);
    if (m == WM_CREATE && ((CREATESTRUCT*)lp)->lpCreateParams == (void*)1) return -1;
    return DefWindowProc(h, m, wp, lp);
}

struct Window : ::testing::Test {
    void SetUp() override
    {
        ZkAutoReset();
        seen.clear();
        WNDCLASS wc = {};
        wc.lpfnWndProc = RecordingProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = "Test Window";
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    HWND Top(const char* title, DWORD style = WS_OVERLAPPEDWINDOW)
    {
        return CreateWindowEx(0, "Test Window", title, style, 100, 50, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    }
    HWND Child(HWND parent, const char* title, int x, int y, int w, int h, int id = 7)
    {
        return CreateWindowEx(0, "Test Window", title, WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                              (HMENU)(uintptr_t)id, nullptr, nullptr);
    }
};

TEST_F(Window, CreationAndDestructionMessagesInOrder)
{
    HWND top = Top("top");
    ASSERT_TRUE(top);
    HWND kid = Child(top, "kid", 0, 0, 10, 10);
    ASSERT_TRUE(kid);
    EXPECT_EQ(seen, (std::vector<std::string>{"top:NCCREATE", "top:CREATE", "top:SIZE", "top:MOVE",
                                              "kid:NCCREATE", "kid:CREATE", "kid:SIZE", "kid:MOVE",
                                              "kid:SHOW"}));
    seen.clear();
    EXPECT_TRUE(DestroyWindow(top));
    // Parents hear WM_DESTROY first, children WM_NCDESTROY first.
    EXPECT_EQ(seen, (std::vector<std::string>{"top:DESTROY", "kid:DESTROY", "kid:NCDESTROY",
                                              "top:NCDESTROY"}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(kid));
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(Window, RefusedCreationAndBadArguments)
{
    EXPECT_EQ(CreateWindowEx(0, "Test Window", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             (void*)1), nullptr);
    EXPECT_EQ(CreateWindowEx(0, "No Such Class", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr), nullptr);
    // A child needs a live parent.
    EXPECT_EQ(Child(nullptr, "kid", 0, 0, 5, 5), nullptr);
    // A class with live windows stays registered; a duplicate is refused.
    HWND top = Top("top");
    EXPECT_FALSE(UnregisterClass("test window", nullptr));
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TEST WINDOW";
    EXPECT_EQ(RegisterClass(&wc), 0);
    DestroyWindow(top);
    EXPECT_TRUE(UnregisterClass("Test Window", nullptr));
    EXPECT_EQ(Top("again"), nullptr);
}

TEST_F(Window, ExtraBytesHoldPointers)
{
    HWND w = Top("w");
    static int a, b;
    // Two pointers side by side survive whole, above 4 GB included.
    LONG_PTR big = (LONG_PTR)0x123456789ABCDEF0ll;
    EXPECT_EQ(SetWindowLongPtr(w, 0, (LONG_PTR)&a), 0);
    EXPECT_EQ(SetWindowLongPtr(w, 8, big), 0);
    EXPECT_EQ(GetWindowLongPtr(w, 0), (LONG_PTR)&a);
    EXPECT_EQ(GetWindowLongPtr(w, 8), big);
    EXPECT_EQ(SetWindowLongPtr(w, 0, (LONG_PTR)&b), (LONG_PTR)&a);
    // A 4-byte value at offset 12 overlaps the high half of the second pointer.
    EXPECT_EQ(GetWindowLong(w, 12), (LONG)0x12345678);
    // Past the 16 bytes nothing is read or written.
    EXPECT_EQ(SetWindowLongPtr(w, 9, 5), 0);
    EXPECT_EQ(GetWindowLongPtr(w, 9), 0);
    EXPECT_EQ(GetWindowLong(w, 16), 0);
    EXPECT_EQ(GetWindowLongPtr(w, 8), big);
    EXPECT_EQ(SetWindowLongPtr(w, GWLP_USERDATA, big), 0);
    EXPECT_EQ(GetWindowLongPtr(w, GWLP_USERDATA), big);
    EXPECT_EQ(GetWindowLongPtr(w, GWLP_WNDPROC), (LONG_PTR)RecordingProc);
}

TEST_F(Window, FramesClientRectanglesAndCoordinates)
{
    HWND top = Top("top");
    RECT wr, cr;
    GetWindowRect(top, &wr);
    GetClientRect(top, &cr);
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.bottom, 350);
    RECT adj = cr;
    AdjustWindowRect(&adj, WS_OVERLAPPEDWINDOW, FALSE);
    EXPECT_EQ(adj.right - adj.left, 400);
    EXPECT_EQ(adj.bottom - adj.top, 300);
    HWND kid = Child(top, "kid", 10, 20, 50, 40);
    POINT p = {0, 0};
    ClientToScreen(kid, &p);
    POINT q = {10, 20};
    ClientToScreen(top, &q);
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.y, q.y);
    ScreenToClient(kid, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    ShowWindow(top, SW_SHOW);
    POINT s = {q.x + 5, q.y + 5};
    EXPECT_EQ(WindowFromPoint(s), kid);
    EXPECT_EQ(GetDlgItem(top, 7), kid);
    EXPECT_EQ(GetParent(kid), top);
}

TEST_F(Window, PlacementMaximiseAndRestore)
{
    HWND top = Top("top", WS_OVERLAPPEDWINDOW);
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    ASSERT_EQ(sizeof wp, 44u);
    ASSERT_TRUE(GetWindowPlacement(top, &wp));
    wp.rcNormalPosition = RECT{10, 20, 610, 420};
    wp.showCmd = SW_SHOWMAXIMIZED;
    ASSERT_TRUE(SetWindowPlacement(top, &wp));
    EXPECT_TRUE(IsZoomed(top));
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_TRUE(GetWindowLong(top, GWL_STYLE) & WS_MAXIMIZE);
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(top));
    EXPECT_FALSE(GetWindowLong(top, GWL_STYLE) & WS_MAXIMIZE);
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 420);
    ShowWindow(top, SW_SHOWMAXIMIZED);
    ShowWindow(top, SW_MINIMIZE);
    ASSERT_TRUE(GetWindowPlacement(top, &wp));
    EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWMINIMIZED);
    EXPECT_EQ(wp.flags, (UINT)WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(wp.rcNormalPosition.left, 10);
    ShowWindow(top, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(top));
    wp.length = 40;
    EXPECT_FALSE(GetWindowPlacement(top, &wp));
}

LRESULT MinSizeProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_GETMINMAXINFO) ((MINMAXINFO*)lp)->ptMinTrackSize = POINT{50, 50};
    return DefWindowProc(h, m, wp, lp);
}

TEST_F(Window, UserResizeKeepsTheWindowsLimitsMoveWindowDoesNot)
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = MinSizeProc;
    wc.lpszClassName = "MinSize";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "MinSize", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);
    RECT r;
    EXPECT_TRUE(ZkAutoResizeWindow(w, 10, 400));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 50);
    EXPECT_EQ(r.bottom - r.top, 400);
    MoveWindow(w, 0, 0, 10, 10, TRUE);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 10);
    ShowWindow(w, SW_MAXIMIZE);
    EXPECT_FALSE(ZkAutoResizeWindow(w, 100, 100));
}

static bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Maximised windows fill the work area, which must be a part of the screen
// able to hold a window. Under a window manager its frame replaces the
// program's (the menu bar stays the program's), and where it puts a window
// the window goes, within the window's own limits.
TEST_F(Window, WorkAreaAndAManagersFrames)
{
    const RECT screen = {0, 0, 1280, 1024};
    const struct {
        RECT area, used;
    } areas[] = {
        {{0, 0, 1280, 984}, {0, 0, 1280, 984}},
        {{0, 30, 1280, 1024}, {0, 30, 1280, 1024}},
        {{0, 0, 1281, 1000}, screen},   // beyond the screen
        {{-1, 0, 1280, 1000}, screen},
        {{10, 10, 50, 50}, screen},     // too small for a window
        {{100, 100, 100, 500}, screen}, // empty
    };
    for (const auto& a : areas) {
        ZkSetWorkArea(a.area);
        EXPECT_TRUE(Same(ZkWorkArea(), a.used)) << a.area.left << " " << a.area.top << " " << a.area.right;
    }
    ZkSetWorkArea(RECT{0, 30, 1280, 1000});
    EXPECT_EQ(GetSystemMetrics(SM_CYMAXIMIZED), 970);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);

    ZkSetManagerFrames(true, RECT{1, 20, 1, 5});
    WNDCLASS wc = {};
    wc.lpfnWndProc = MinSizeProc;
    wc.lpszClassName = "Managed";
    RegisterClass(&wc);
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1, "&File");
    HWND w = CreateWindowEx(0, "Managed", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr, bar,
                            nullptr, nullptr);
    ASSERT_TRUE(w);
    RECT c, r;
    GetClientRect(w, &c);
    EXPECT_TRUE(Same(c, RECT{0, 0, 398, 300 - 25 - GetSystemMetrics(SM_CYMENU)}));
    AdjustWindowRect(&c, WS_OVERLAPPEDWINDOW, TRUE);
    EXPECT_EQ(c.right - c.left, 400);
    EXPECT_EQ(c.bottom - c.top, 300);
    POINT o = {0, 0};
    ClientToScreen(w, &o);
    EXPECT_EQ(o.x, 101);
    EXPECT_EQ(o.y, 120 + GetSystemMetrics(SM_CYMENU));
    // Put by the manager in another frame: the window rectangle is that
    // frame; too small a place is widened to the window's least size.
    ZkManagerPlaced(w, RECT{2, 22, 2, 6}, RECT{202, 172, 602, 472}, false);
    GetWindowRect(w, &r);
    EXPECT_TRUE(Same(r, RECT{200, 150, 604, 478}));
    ZkManagerPlaced(w, RECT{2, 22, 2, 6}, RECT{202, 172, 212, 182}, false);
    GetWindowRect(w, &r);
    EXPECT_TRUE(Same(r, RECT{200, 150, 250, 200}));
    // Only a new frame: the window keeps its rectangle, the client area
    // gives way.
    ZkManagerPlaced(w, RECT{0, 19, 0, 0}, RECT{0, 0, 1, 1}, true);
    GetWindowRect(w, &r);
    EXPECT_TRUE(Same(r, RECT{200, 150, 250, 200}));
    GetClientRect(w, &c);
    EXPECT_TRUE(Same(c, RECT{0, 0, 50, 50 - 19 - GetSystemMetrics(SM_CYMENU)}));
    ShowWindow(w, SW_MAXIMIZE);
    GetWindowRect(w, &r);
    EXPECT_TRUE(Same(r, RECT{0, 30, 1280, 1000}));
    ShowWindow(w, SW_RESTORE);
    // Without the manager: the program's own frame around the same rectangle.
    ZkSetManagerFrames(false, RECT{0, 0, 0, 0});
    GetWindowRect(w, &r);
    EXPECT_TRUE(Same(r, RECT{200, 150, 250, 200}));
    GetClientRect(w, &c);
    RECT own = {0, 0, 0, 0};
    AdjustWindowRect(&own, WS_OVERLAPPEDWINDOW, TRUE);
    EXPECT_EQ(c.bottom, 50 - (own.bottom - own.top));
    DestroyWindow(w);  // takes its menu bar with it
}

TEST_F(Window, ActivationAndFocusMessages)
{
    HWND a = Top("a");
    HWND kid = Child(a, "kid", 0, 0, 10, 10);
    seen.clear();
    ShowWindow(a, SW_SHOW);
    // Showing activates; the default WM_ACTIVATE handling takes the focus.
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    seen.clear();
    EXPECT_EQ(SetFocus(kid), a);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:KILLFOCUS", "kid:SETFOCUS"}));
    HWND b = Top("b");
    seen.clear();
    ShowWindow(b, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);
    // A window a owns stays above a when a is raised.
    HWND owned = CreateWindowEx(0, "Test Window", "owned", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, a,
                                nullptr, nullptr, nullptr);
    SetActiveWindow(a);
    EXPECT_EQ(GetTopWindow(nullptr), owned);
    EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), a);
    DestroyWindow(owned);
    DestroyWindow(b);
    // The focus left with b; activation went back to a.
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_TRUE(IsWindow(GetFocus()));
}

// A window of class "Filled" paints its whole client area in the colour
// kept in its user data, except the stubborn one, which never validates.
int fill_paints = 0;
HWND stubborn = nullptr;
LRESULT FilledProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m != WM_PAINT) return DefWindowProc(h, m, wp, lp);
    fill_paints++;
    if (h == stubborn) return 0;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT all;
    GetClientRect(h, &all);
    HBRUSH b = CreateSolidBrush((COLORREF)GetWindowLongPtr(h, GWLP_USERDATA));
    FillRect(dc, &all, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
}

// Headless, a paint waits until the window's pixels are drawn on or read;
// waiting paints are made in the order the windows were invalidated, and
// drawing goes over the paint it waited for.
TEST_F(Window, PaintsWaitUntilThePixelsAreUsed)
{
    ASSERT_TRUE(ZkPaintsWait());
    WNDCLASS wc = {};
    wc.lpfnWndProc = FilledProc;
    wc.lpszClassName = "Filled";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND top = Top("top", WS_POPUP);
    auto filled = [&](int x, COLORREF c) {
        HWND h = CreateWindowEx(0, "Filled", "", WS_CHILD | WS_VISIBLE, x, 0, 40, 40, top, nullptr,
                                nullptr, nullptr);
        SetWindowLongPtr(h, GWLP_USERDATA, (LONG_PTR)c);
        return h;
    };
    HWND a = filled(0, RGB(255, 0, 0)), b = filled(20, RGB(0, 0, 255));  // overlapping by 20
    ShowWindow(top, SW_SHOW);
    fill_paints = 0;
    ZkAutoPump();
    EXPECT_EQ(fill_paints, 0);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_PAINT)), 0u);
    ZkAutoFreeSurface(ZkAutoCapture(top, FALSE));
    EXPECT_EQ(fill_paints, 2);
    fill_paints = 0;
    // Reading a pixel paints what waits there: both, b invalidated last on top.
    InvalidateRect(a, nullptr, FALSE);
    InvalidateRect(b, nullptr, FALSE);
    HDC dc = GetDC(a);
    EXPECT_EQ(GetPixel(dc, 30, 5), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(fill_paints, 2);
    // a invalidated after b now comes out on top; drawing into a waits for
    // its paint and lands over it.
    InvalidateRect(b, nullptr, FALSE);
    InvalidateRect(a, nullptr, FALSE);
    SetPixel(dc, 30, 6, RGB(0, 255, 0));
    ReleaseDC(a, dc);
    EXPECT_EQ(fill_paints, 4);
    ZkSurface* s = ZkAutoCapture(top, FALSE);
    EXPECT_EQ(ZkAutoPixel(s, 30, 5), 0x00FF0000u);
    EXPECT_EQ(ZkAutoPixel(s, 30, 6), 0x0000FF00u);
    EXPECT_EQ(ZkAutoPixel(s, 50, 5), 0x000000FFu);
    ZkAutoFreeSurface(s);
    // A window that never validates is painted once per look.
    stubborn = b;
    InvalidateRect(b, nullptr, FALSE);
    fill_paints = 0;
    ZkAutoFreeSurface(ZkAutoCapture(nullptr, FALSE));
    EXPECT_EQ(fill_paints, 1);
    // Switched off, paints come from the queue again.
    ZkAutoSetPaintsWait(FALSE);
    EXPECT_FALSE(ZkPaintsWait());
    stubborn = nullptr;
    InvalidateRect(b, nullptr, FALSE);
    fill_paints = 0;
    ZkAutoPump();
    EXPECT_EQ(fill_paints, 1);
}

// A filled rectangle waits only for the paints it meets: a window's frame or
// a marker drawn beside a waiting window does not paint it, and the
// rectangle still lands over the paint it waited for.
TEST_F(Window, FillWaitsOnlyForThePaintsItMeets)
{
    ASSERT_TRUE(ZkPaintsWait());
    WNDCLASS wc = {};
    wc.lpfnWndProc = FilledProc;
    wc.lpszClassName = "Filled";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND top = Top("top", WS_POPUP);
    auto filled = [&](int x, COLORREF c) {
        HWND h = CreateWindowEx(0, "Filled", "", WS_CHILD | WS_VISIBLE, x, 0, 40, 40, top, nullptr,
                                nullptr, nullptr);
        SetWindowLongPtr(h, GWLP_USERDATA, (LONG_PTR)c);
        return h;
    };
    HWND a = filled(0, RGB(255, 0, 0)), b = filled(60, RGB(0, 0, 255));
    ShowWindow(top, SW_SHOW);
    ZkAutoFreeSurface(ZkAutoCapture(top, FALSE));
    InvalidateRect(a, nullptr, FALSE);
    InvalidateRect(b, nullptr, FALSE);
    fill_paints = 0;
    HDC dc = GetDC(top);
    RECT mark = {10, 10, 20, 20};  // on a only
    FillRect(dc, &mark, (HBRUSH)GetStockObject(BLACK_BRUSH));
    RECT beside = {45, 0, 55, 40};  // between the two
    FillRect(dc, &beside, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(top, dc);
    EXPECT_EQ(fill_paints, 1);
    ZkSurface* s = ZkAutoCapture(top, FALSE);
    EXPECT_EQ(fill_paints, 2);
    EXPECT_EQ(ZkAutoPixel(s, 15, 15), 0u);
    EXPECT_EQ(ZkAutoPixel(s, 5, 5), 0x00FF0000u);
    EXPECT_EQ(ZkAutoPixel(s, 50, 5), 0u);
    EXPECT_EQ(ZkAutoPixel(s, 70, 5), 0x000000FFu);
    ZkAutoFreeSurface(s);
}

// A window of class "Reading" reads, in its paint, a pixel of the window
// `read_window`; one of class "Twice" paints black, asks for another paint
// and paints white in that one.
HWND read_window = nullptr;
COLORREF read_colour = 0;
int twice_paints = 0;
LRESULT ReadingProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m != WM_PAINT) return DefWindowProc(h, m, wp, lp);
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    HDC dc = GetDC(read_window);
    read_colour = GetPixel(dc, 5, 5);
    ReleaseDC(read_window, dc);
    EndPaint(h, &ps);
    return 0;
}

LRESULT TwiceProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m != WM_PAINT) return DefWindowProc(h, m, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT all;
    GetClientRect(h, &all);
    FillRect(dc, &all, (HBRUSH)GetStockObject(twice_paints++ == 0 ? BLACK_BRUSH : WHITE_BRUSH));
    EndPaint(h, &ps);
    if (twice_paints == 1) InvalidateRect(h, nullptr, FALSE);
    return 0;
}

// Every paint asked for before pixels are read is made first: one waiting
// in another window when a paint reads there, and one a window's own paint
// asked for.
TEST_F(Window, ReadsSeeEveryPaintAskedBefore)
{
    ASSERT_TRUE(ZkPaintsWait());
    for (auto [name, proc] : {std::pair<const char*, WNDPROC>{"Filled", FilledProc},
                              {"Reading", ReadingProc}, {"Twice", TwiceProc}}) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = name;
        ASSERT_TRUE(RegisterClass(&wc));
    }
    HWND top = Top("top", WS_POPUP);
    auto child = [&](const char* cls, int x) {
        return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE, x, 0, 40, 40, top, nullptr, nullptr,
                              nullptr);
    };
    HWND filled = child("Filled", 0), reading = child("Reading", 50), twice = child("Twice", 100);
    SetWindowLongPtr(filled, GWLP_USERDATA, (LONG_PTR)RGB(255, 0, 0));
    read_window = filled;
    ShowWindow(top, SW_SHOW);
    ZkAutoFreeSurface(ZkAutoCapture(top, FALSE));
    EXPECT_EQ(twice_paints, 2);
    // The filled window changes colour, then the reading one repaints at
    // once: it reads the new colour.
    SetWindowLongPtr(filled, GWLP_USERDATA, (LONG_PTR)RGB(0, 0, 255));
    InvalidateRect(filled, nullptr, FALSE);
    InvalidateRect(reading, nullptr, FALSE);
    UpdateWindow(reading);
    EXPECT_EQ(read_colour, RGB(0, 0, 255));
    // The second paint a paint asked for shows.
    twice_paints = 0;
    InvalidateRect(twice, nullptr, FALSE);
    ZkSurface* s = ZkAutoCapture(top, FALSE);
    EXPECT_EQ(twice_paints, 2);
    EXPECT_EQ(ZkAutoPixel(s, 105, 5), 0x00FFFFFFu);
    ZkAutoFreeSurface(s);
    read_window = nullptr;
}

TEST_F(Window, PaintingErasesWithClassBrushIntoTopLevelPicture)
{
    ZkAutoSetPaintsWait(FALSE);  // the paints come from the queue, as with a display
    HWND top = Top("top", WS_POPUP);
    HWND kid = Child(top, "kid", 20, 10, 30, 30);
    ShowWindow(top, SW_SHOW);
    EXPECT_GT(ZkAutoPump(), 0);
    // Paint the child black through a window DC: it lands in the top
    // picture at the child's offset.
    HDC dc = GetDC(kid);
    RECT all = {0, 0, 30, 30};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(kid, dc);
    ZkSurface* s = ZkAutoCapture(top, FALSE);
    ASSERT_TRUE(s);
    EXPECT_EQ(ZkAutoPixel(s, 19, 9), 0x00FFFFFFu);
    EXPECT_EQ(ZkAutoPixel(s, 20, 10), 0u);
    EXPECT_EQ(ZkAutoPixel(s, 49, 39), 0u);
    EXPECT_EQ(ZkAutoPixel(s, 50, 40), 0x00FFFFFFu);
    ZkAutoFreeSurface(s);
    // Invalidating repaints (and erases) the child back to white.
    InvalidateRect(kid, nullptr, TRUE);
    ZkAutoPump();
    s = ZkAutoCapture(kid, FALSE);
    EXPECT_EQ(ZkAutoPixel(s, 5, 5), 0x00FFFFFFu);
    ZkAutoFreeSurface(s);
    // A parent's repaint covers its children's area too, with or without
    // WS_CLIPCHILDREN; they are painted again after it.
    WNDCLASS black = {};
    black.lpfnWndProc = DefWindowProc;
    black.lpszClassName = "Black";
    black.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    RegisterClass(&black);
    HWND dark = CreateWindowEx(0, "Black", "", WS_CHILD | WS_VISIBLE, 60, 10, 20, 20, top, nullptr,
                               nullptr, nullptr);
    SetWindowLong(top, GWL_STYLE, GetWindowLong(top, GWL_STYLE) | WS_CLIPCHILDREN);
    ZkAutoPump();
    InvalidateRect(top, nullptr, TRUE);
    ZkAutoPump();
    s = ZkAutoCapture(top, FALSE);
    EXPECT_EQ(ZkAutoPixel(s, 59, 15), 0x00FFFFFFu);
    EXPECT_EQ(ZkAutoPixel(s, 65, 15), 0u);
    ZkAutoFreeSurface(s);
    DestroyWindow(dark);
    // A hidden window draws nothing.
    ShowWindow(kid, SW_HIDE);
    ZkTarget t;
    ASSERT_TRUE(ZkGetWindowTarget(kid, &t));
    EXPECT_LE(t.clip.right - t.clip.left, 0);
}

// Captions carry their titles: a top-level window's from the moment it
// shows, in the active or inactive colour; a child's as WM_NCACTIVATE
// last set it. Changing the title changes the caption's pixels.
TEST_F(Window, CaptionsShowTitlesActiveAndInactive)
{
    // The pixels of the caption band (rows 4..23 of a sizing frame) that
    // differ from its colour, and that colour.
    auto caption = [](HWND h, uint32_t* colour) {
        ZkSurface* s = ZkAutoCapture(h, TRUE);
        RECT r;
        GetWindowRect(h, &r);
        *colour = ZkAutoPixel(s, 5, 6);
        std::string ink;
        for (int y = 4; y < 24; y++)
            for (int x = 4; x < r.right - r.left - 4; x++)
                if (ZkAutoPixel(s, x, y) != *colour) ink += std::to_string(x) + "," + std::to_string(y) + " ";
        ZkAutoFreeSurface(s);
        return ink;
    };
    HWND top = Top("Window one");
    ShowWindow(top, SW_SHOW);
    uint32_t colour = 0;
    const std::string one = caption(top, &colour);
    EXPECT_EQ(colour, 0x00A06020u);
    EXPECT_GT(one.size(), 100u);
    SetWindowText(top, "Window two");
    const std::string two = caption(top, &colour);
    EXPECT_GT(two.size(), 100u);
    EXPECT_NE(one, two);

    HWND kid = CreateWindowEx(0, "Test Window", "Child", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 10, 10,
                              200, 150, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(kid);
    ZkAutoPump();
    const std::string inactive = caption(kid, &colour);
    EXPECT_EQ(colour, 0x00808080u);
    EXPECT_GT(inactive.size(), 50u);
    DefWindowProc(kid, WM_NCACTIVATE, TRUE, 0);
    const std::string active = caption(kid, &colour);
    EXPECT_EQ(colour, 0x00A06020u);
    EXPECT_GT(active.size(), 50u);
    // The parent painting over the child leaves its caption as it was.
    InvalidateRect(top, nullptr, TRUE);
    ZkAutoPump();
    EXPECT_EQ(caption(kid, &colour), active);
    EXPECT_EQ(colour, 0x00A06020u);
}

}  // namespace

}  // namespace window_test
