// Mouse input as a person makes it: routing to the window under the point
// or the capture, client coordinates, button and key bits, double clicks,
// activation; the caret; pictures of the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/surface.h"
#include "platform/win.h"
#include "support/support.h"

namespace input_test {

namespace {

struct Event {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    int x, y;
    bool left_held;  // GetKeyState(VK_LBUTTON) as the message is handled
};
std::vector<Event> events;

LRESULT MouseProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_NCLBUTTONDOWN)
        events.push_back(Event{h, m, wp, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), GetKeyState(VK_LBUTTON) < 0});
    return DefWindowProc(h, m, wp, lp);
}

struct Input : ::testing::Test {
    HWND a = nullptr, b = nullptr, kid = nullptr;
    void SetUp() override
    {
        ZkAutoReset();
        events.clear();
        WNDCLASS wc = {};
        wc.lpfnWndProc = MouseProc;
        wc.lpszClassName = "Plain";
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        RegisterClass(&wc);
        wc.lpszClassName = "Clicks";
        wc.style = CS_DBLCLKS;
        wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
        RegisterClass(&wc);
        a = CreateWindowEx(0, "Plain", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
        kid = CreateWindowEx(0, "Clicks", "", WS_CHILD | WS_VISIBLE, 50, 40, 100, 80, a, nullptr,
                             nullptr, nullptr);
        b = CreateWindowEx(0, "Plain", "b", WS_POPUP | WS_VISIBLE, 500, 500, 100, 100, nullptr,
                           nullptr, nullptr, nullptr);
        ZkAutoPump();
        events.clear();
    }
};

TEST_F(Input, ClicksGoToTheWindowUnderThePointInClientCoordinates)
{
    EXPECT_EQ(GetActiveWindow(), b);
    ZkAutoClick(kid, 10, 20, ZK_LEFT, MK_SHIFT);
    ZkAutoPump();
    // The press activated a; the child heard move, down and up at its own
    // coordinates, with the Shift held around the click.
    EXPECT_EQ(GetActiveWindow(), a);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].hwnd, kid);
    EXPECT_EQ(events[1].msg, (UINT)WM_LBUTTONDOWN);
    EXPECT_EQ(events[1].wp, (WPARAM)(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(events[1].x, 10);
    EXPECT_EQ(events[1].y, 20);
    EXPECT_EQ(events[2].msg, (UINT)WM_LBUTTONUP);
    EXPECT_EQ(events[2].wp, (WPARAM)MK_SHIFT);
    EXPECT_TRUE(events[1].left_held);
    EXPECT_FALSE(events[2].left_held);
    // A second press on the same spot soon after is a double click (the
    // class asks for them); one on the parent, which does not, is not.
    events.clear();
    ZkAutoAdvanceClock(1000);
    ZkAutoMouseDown(kid, 11, 20, ZK_LEFT, 0);
    ZkAutoMouseDown(kid, 11, 20, ZK_LEFT, 0);
    ZkAutoMouseUp(kid, 11, 20, ZK_LEFT, 0);
    ZkAutoDoubleClick(a, 5, 5, ZK_RIGHT, 0);
    ZkAutoPump();
    std::vector<UINT> msgs;
    for (const Event& e : events) msgs.push_back(e.msg);
    EXPECT_EQ(msgs, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_MOUSEMOVE,
                                       WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE, WM_RBUTTONDOWN,
                                       WM_RBUTTONUP}));
}

TEST_F(Input, CaptureTakesTheDragAndTheFrameIsNotClient)
{
    SetCapture(kid);
    ZkAutoDrag(kid, 5, 5, 300, 5, ZK_LEFT, 2, 0);
    ReleaseCapture();
    ZkAutoPump();
    ASSERT_FALSE(events.empty());
    for (const Event& e : events) EXPECT_EQ(e.hwnd, kid);
    EXPECT_EQ(events.back().msg, (UINT)WM_LBUTTONUP);
    EXPECT_EQ(events.back().x, 300);  // outside the child, still its coordinates
    events.clear();
    // The caption is frame: a frame message with its hit code.
    RECT r;
    GetWindowRect(a, &r);
    ZkAutoMouseDown(nullptr, r.left + 60, r.top + 10, ZK_LEFT, 0);
    ZkAutoPump();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].msg, (UINT)WM_NCLBUTTONDOWN);
    EXPECT_EQ(events[0].wp, (WPARAM)HTCAPTION);
}

namespace {

int changing = 0;  // WM_WINDOWPOSCHANGING heard
std::vector<WPARAM> sys_commands;

LRESULT FramedProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_WINDOWPOSCHANGING) changing++;
    if (m == WM_SYSCOMMAND) sys_commands.push_back(wp & 0xFFF0);
    if (m == WM_GETMINMAXINFO) {
        MINMAXINFO* mmi = (MINMAXINFO*)lp;
        mmi->ptMinTrackSize = POINT{80, 60};
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

RECT InParent(HWND h)
{
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, GetParent(h), (POINT*)&r, 2);
    return r;
}

}  // namespace

// A child's caption dragged moves it and its border dragged sizes it, step
// by step through WM_WINDOWPOSCHANGING and no smaller than WM_GETMINMAXINFO
// allows; Esc puts it back, a click moves nothing; a double click on the
// caption asks the window to maximise (and then to restore) itself.
TEST_F(Input, ChildFramesMoveAndSize)
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = FramedProc;
    wc.lpszClassName = "Framed";
    RegisterClass(&wc);
    HWND f = CreateWindowEx(0, "Framed", "f", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX, 100,
                            100, 150, 120, a, nullptr, nullptr, nullptr);
    ASSERT_TRUE(f);
    ZkAutoPump();
    changing = 0;
    sys_commands.clear();
    auto same = [](RECT p, RECT q) {
        return p.left == q.left && p.top == q.top && p.right == q.right && p.bottom == q.bottom;
    };
    const RECT r0 = InParent(f);
    ZkAutoDrag(f, 20, -10, 50, 5, ZK_LEFT, 3, 0);
    ZkAutoPump();
    RECT r = InParent(f);
    EXPECT_TRUE(same(r, RECT{r0.left + 30, r0.top + 15, r0.right + 30, r0.bottom + 15})) << r.left << "," << r.top;
    EXPECT_EQ(changing, 3);
    EXPECT_EQ(sys_commands, std::vector<WPARAM>{SC_MOVE});

    // The left border outwards; the right one inwards past the least width.
    const RECT r1 = r;
    ZkAutoDrag(f, -2, 30, -27, 30, ZK_LEFT, 2, 0);
    ZkAutoPump();
    r = InParent(f);
    EXPECT_TRUE(same(r, RECT{r1.left - 25, r1.top, r1.right, r1.bottom})) << r.left << "," << r.right;
    RECT c;
    GetClientRect(f, &c);
    ZkAutoDrag(f, c.right + 2, 30, c.right - 300, 30, ZK_LEFT, 2, 0);
    ZkAutoPump();
    r = InParent(f);
    EXPECT_EQ(r.right - r.left, 80);
    EXPECT_EQ(r.left, r1.left - 25);

    // Esc during a drag, then a click: the window stays.
    const RECT r2 = r;
    ZkAutoMouseDown(f, 20, -10, ZK_LEFT, 0);
    ZkAutoMouseMove(f, 60, 30, 0);
    ZkAutoKey(VK_ESCAPE, 0);
    ZkAutoMouseUp(f, 60, 30, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_TRUE(same(InParent(f), r2));
    changing = 0;
    ZkAutoAdvanceClock(1000);  // not a double click with the press before
    ZkAutoClick(f, 20, -10, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_EQ(changing, 0);

    sys_commands.clear();
    ZkAutoAdvanceClock(1000);
    ZkAutoDoubleClick(f, 20, -10, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_TRUE(IsZoomed(f));
    ZkAutoAdvanceClock(1000);
    ZkAutoDoubleClick(f, 20, -10, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_FALSE(IsZoomed(f));
    // (A maximised window's caption does not move it.)
    EXPECT_EQ(sys_commands, (std::vector<WPARAM>{SC_MOVE, SC_MAXIMIZE, SC_RESTORE}));
}

TEST_F(Input, CaretStateFollowsShowAndHide)
{
    BOOL visible;
    HWND owner;
    RECT rc;
    EXPECT_FALSE(ZkAutoCaret(&owner, &rc, &visible));
    ASSERT_TRUE(CreateCaret(kid, nullptr, 8, 2));
    SetCaretPos(16, 30);
    ASSERT_TRUE(ZkAutoCaret(&owner, &rc, &visible));
    EXPECT_FALSE(visible);  // created hidden
    ShowCaret(kid);
    HideCaret(nullptr);
    HideCaret(nullptr);
    ShowCaret(nullptr);
    ASSERT_TRUE(ZkAutoCaret(&owner, &rc, &visible));
    EXPECT_FALSE(visible);  // hides nest
    ShowCaret(nullptr);
    ASSERT_TRUE(ZkAutoCaret(&owner, &rc, &visible));
    EXPECT_TRUE(visible);
    EXPECT_EQ(owner, kid);
    EXPECT_EQ(rc.left, 16);
    EXPECT_EQ(rc.bottom, 32);
    DestroyCaret();
    EXPECT_FALSE(ZkAutoCaret(&owner, &rc, &visible));
}

TEST_F(Input, ScreenPictureComposesWindowsAndSavesAsPng)
{
    ZkSurface* s = ZkAutoCapture(nullptr, FALSE);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, 1280);
    POINT in_kid = {60, 50};
    ClientToScreen(kid, &in_kid);
    EXPECT_EQ(ZkAutoPixel(s, in_kid.x, in_kid.y), 0u);             // the child's black
    EXPECT_EQ(ZkAutoPixel(s, 550, 550), 0x00FFFFFFu);              // b's white
    EXPECT_EQ(ZkAutoPixel(s, 1000, 900), 0x00008080u);             // the desktop
    zktest::TempDir dir;
    std::string png = dir.path + "/screen.png";
#ifdef ZK_HAVE_PNG
    ASSERT_TRUE(ZkAutoSavePng(s, png.c_str()));
    EXPECT_EQ(zktest::ReadFile(png).substr(1, 3), "PNG");
#endif
    ZkAutoFreeSurface(s);
    ZkWindowInfo info[8];
    ASSERT_EQ(ZkAutoListWindows(info, 8), 3);
    EXPECT_STREQ(info[0].title, "b");  // the top of the z-order first
    EXPECT_EQ(info[2].hwnd, kid);
    EXPECT_EQ(info[2].depth, 1);
    EXPECT_EQ(ZkAutoFindWindow("clicks", nullptr), kid);
}

}  // namespace

}  // namespace input_test
