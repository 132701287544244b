// Window helpers of the dialogs: moving a rectangle onto the screen keeps
// its size; a rectangle wider than the screen keeps its left edge at 0.
#include "app/app.h"
#include "platform/win.h"

#include <gtest/gtest.h>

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
