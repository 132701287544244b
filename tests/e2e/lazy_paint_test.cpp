// Headless, windows are painted when their pixels are looked at instead of
// whenever they change: the screen after typed lines is the same, pixel for
// pixel, as when every change is drawn at once, as with a display.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/win.h"
#include "support/support.h"

namespace lazy_paint_test {

namespace {

struct Shot {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};

void Capture(void* ctx)
{
    Shot* shot = static_cast<Shot*>(ctx);
    ZkSurface* s = ZkAutoCapture(nullptr, FALSE);
    if (!s)
        return;
    shot->width = GetSystemMetrics(SM_CXSCREEN);
    shot->height = GetSystemMetrics(SM_CYSCREEN);
    for (int y = 0; y < shot->height; y++)
        for (int x = 0; x < shot->width; x++)
            shot->pixels.push_back(ZkAutoPixel(s, x, y));
    ZkAutoFreeSurface(s);
}

// Runs the program with `lines` typed Lines (enough to scroll the console
// many times), with paints waiting or not; the screen before the first line
// and after the last.
void RunTyped(bool wait, int lines, Shot* before, Shot* after)
{
    ZkAutoReset();
    ZkAutoSetPaintsWait(wait ? TRUE : FALSE);
    zktest::TempDir dir;
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoQueueStep(Capture, before);
    for (int i = 0; i < lines; i++) {
        ZkAutoTypeLine("Line");
        ZkAutoTypeLine((std::to_string(i % 7) + "," + std::to_string(i / 7) + ",0").c_str());
        ZkAutoTypeLine((std::to_string(i % 7 + 3) + "," + std::to_string(i / 7 + 2) + ",0").c_str());
    }
    // A point typed wrong prints a message into the console between lines.
    ZkAutoTypeLine("Line");
    ZkAutoTypeLine("1,2,x");
    ZkAutoTypeLine("!");
    ZkAutoQueueStep(Capture, after);
    ZkAutoAnswer("messagebox", "No");
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    ZkSetProgramFolder(nullptr);
    ZkAutoReset();
}

}  // namespace

TEST(LazyPaint, TypedLinesLeaveTheSameScreen)
{
    Shot now_before, now_after, lazy_before, lazy_after;
    RunTyped(false, 30, &now_before, &now_after);
    RunTyped(true, 30, &lazy_before, &lazy_after);
    ASSERT_GT(now_after.width, 0);
    ASSERT_EQ(lazy_after.width, now_after.width);
    ASSERT_EQ(lazy_after.height, now_after.height);
    EXPECT_TRUE(lazy_before.pixels == now_before.pixels);
    size_t differ = 0, changed = 0;
    for (size_t i = 0; i < now_after.pixels.size(); i++) {
        differ += lazy_after.pixels[i] != now_after.pixels[i];
        changed += now_after.pixels[i] != now_before.pixels[i];
    }
    EXPECT_EQ(differ, 0u);
    // The lines and the console's text did change the screen.
    EXPECT_GT(changed, 1000u);
}

}  // namespace lazy_paint_test
