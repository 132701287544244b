// Window helpers of the dialogs: moving a rectangle onto the screen keeps
// its size; a rectangle wider than the screen keeps its left edge at 0.
#include "app/app.h"
#include "platform/win.h"

#include <gtest/gtest.h>

namespace winutil_test {

TEST(WinUtil, ClampRectToScreen) {
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(sw, 200);
    const struct {
        RECT in, out;
    } cases[] = {
        {{10, 20, 110, 120}, {10, 20, 110, 120}},                       // on the screen
        {{sw - 50, 10, sw + 50, 60}, {sw - 100, 10, sw, 60}},           // past the right
        {{-20, -30, 80, 70}, {0, 0, 100, 100}},                         // past the top left
        {{5, sh - 10, 45, sh + 30}, {5, sh - 40, 45, sh}},              // past the bottom
        {{-10, 0, sw + 10, 10}, {0, 0, sw + 20, 10}},                   // wider than the screen
    };
    for (const auto& c : cases) {
        RECT r = c.in;
        ClampRectToScreen(&r);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
    EXPECT_EQ(GetHighWord(0xABCD1234u), 0xABCD);
}

namespace {
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
}  // namespace

// Numbers read from dialog items: one number is taken, anything else (or a
// value that is no finite number) leaves the caller's value alone.
TEST(WinUtil, DialogItemNumbers) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "WinUtilTestWindow";
    RegisterClass(&wc);
    HWND dialog = CreateWindowEx(0, "WinUtilTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    HWND item = CreateWindowEx(0, "WinUtilTestWindow", "", WS_CHILD, 0, 0, 50, 20, dialog,
                               (HMENU)(intptr_t)7, nullptr, nullptr);
    ASSERT_EQ(GetDlgItem(dialog, 7), item);
    SetDlgItemPrintf(dialog, 7, "%.3f", 2.5);
    double d = 0;
    EXPECT_TRUE(GetDlgItemDouble(dialog, 7, &d));
    EXPECT_EQ(d, 2.5);
    for (const char* bad : {"", "abc", "nan", "inf", "1e999"}) {
        SetWindowText(item, bad);
        d = 9;
        EXPECT_FALSE(GetDlgItemDouble(dialog, 7, &d)) << bad;
        EXPECT_EQ(d, 9) << bad;
    }
    SetDlgItemInteger(dialog, 7, -42);
    int i = 0;
    EXPECT_TRUE(GetDlgItemInteger(dialog, 7, &i));
    EXPECT_EQ(i, -42);
    SetWindowText(item, "x");
    EXPECT_FALSE(GetDlgItemInteger(dialog, 7, &i));
    EXPECT_EQ(i, -42);
    DestroyWindow(dialog);
}

}  // namespace winutil_test
