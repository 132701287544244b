// The pop-up message window: sized to its lines of text, kept on the
// screen, reused for the next message, yellow, and gone when hidden.
#include "app/app.h"
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace popup_test {

namespace {

struct Popup : testing::Test {
    static int tag;
    char cls[64];
    void SetUp() override {
        ZkAutoReset();
        AppInstance = (HINSTANCE)&tag;
        MainWindow = nullptr;
        RegisterPopupMessageClass();
        snprintf(cls, sizeof cls, "Zelko message class %d", (int)(intptr_t)AppInstance);
    }
    void TearDown() override { FreePopupMessageClass(); }
    HWND Tip() { return ZkAutoFindWindow(cls, nullptr); }
    static RECT Rect(HWND w) {
        RECT r = {};
        GetWindowRect(w, &r);
        return r;
    }
};
int Popup::tag;

// Two lines: as high as two lines of the 8-point font plus 3, as wide as
// the longer line plus 8, at the asked place.
TEST_F(Popup, SizedToItsLines) {
    ShowPopupMessage("ab\nlonger line", 100, 200);
    HWND w = Tip();
    ASSERT_TRUE(w);
    EXPECT_TRUE(IsWindowVisible(w));

    HDC dc = GetDC(nullptr);
    HFONT f = CreateFont(-(8 * GetDeviceCaps(dc, LOGPIXELSY) / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                         ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRIC tm = {};
    GetTextMetrics(dc, &tm);
    SIZE line = {};
    GetTextExtentPoint32(dc, "longer line", 11, &line);
    SelectObject(dc, old);
    DeleteObject(f);
    ReleaseDC(nullptr, dc);

    RECT r = Rect(w);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right - r.left, line.cx + 8);
    EXPECT_EQ(r.bottom - r.top, 2 * tm.tmHeight + 3);

    // The background is the tip's yellow.
    ZkAutoPump();
    ZkSurface* s = ZkAutoCapture(w, FALSE);
    EXPECT_EQ(ZkAutoPixel(s, 1, 1), 0xFFFF96u);
    ZkAutoFreeSurface(s);
}

// At the bottom-right corner the tip moves up and left onto the screen;
// the next message reuses the same window at its own place.
TEST_F(Popup, KeptOnTheScreenAndReused) {
    ShowPopupMessage("Tracking is not possible in this view", 1275, 1020);
    HWND w = Tip();
    ASSERT_TRUE(w);
    RECT r = Rect(w);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 1024);
    EXPECT_GT(r.right - r.left, 8);

    ShowPopupMessage("x", 10, 20);
    EXPECT_EQ(Tip(), w);
    r = Rect(w);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);

    EXPECT_EQ(HidePopupMessage(), 1);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(HidePopupMessage(), 0);
}

POINT moved_to = {-1, -1};
WPARAM moved_keys;

LRESULT TrackProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_MOUSEMOVE) {
        moved_to = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        moved_keys = wp;
    }
    return DefWindowProc(h, m, wp, lp);
}

// A mouse move over the tip reaches the viewport beneath it, in that
// window's own coordinates; a click on the tip does not activate it.
TEST_F(Popup, MouseMovesPassToTheViewportBeneath) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = TrackProc;
    wc.lpszClassName = "TrackView";
    RegisterClass(&wc);
    HWND container = CreateWindowEx(0, "TrackView", "", WS_POPUP, 0, 0, 400, 400, nullptr,
                                    nullptr, nullptr, nullptr);
    HWND view = CreateWindowEx(0, "TrackView", "", WS_CHILD, 50, 50, 200, 200, container,
                               nullptr, nullptr, nullptr);
    ShowWindow(container, SW_SHOW);
    ShowWindow(view, SW_SHOW);
    ViewportContainer = container;
    ShowPopupMessage("tip", 100, 100);
    ZkAutoPump();
    ASSERT_EQ(WindowFromPoint(POINT{105, 105}), Tip());  // the tip lies on top
    moved_to = {-1, -1};
    ZkAutoMouseMove(nullptr, 105, 105, MK_CONTROL);
    ZkAutoPump();
    EXPECT_EQ(moved_to.x, 55);
    EXPECT_EQ(moved_to.y, 55);
    EXPECT_TRUE(moved_keys & MK_CONTROL);  // the key state goes with the move

    ZkAutoClick(nullptr, 105, 105, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_NE(GetActiveWindow(), Tip());
    ViewportContainer = nullptr;
    DestroyWindow(container);
}

TEST_F(Popup, EmptyTextShowsNothing) {
    ShowPopupMessage("", 10, 10);
    ShowPopupMessage(nullptr, 10, 10);
    EXPECT_FALSE(Tip());
    EXPECT_EQ(HidePopupMessage(), 0);
}

}  // namespace

}  // namespace popup_test
