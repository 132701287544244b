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

// Runs the program with 40 typed Lines (enough to scroll the console many
// times), with paints waiting or not; the screen before the first line,
// after the 20th (so that what changes after it is drawn on a screen
// already looked at) and after the last.
void RunTyped(bool wait, Shot shots[3])
{
    ZkAutoReset();
    ZkAutoSetPaintsWait(wait ? TRUE : FALSE);
    zktest::TempDir dir;
    ZkSetProgramFolder(dir.path.c_str());
    // The "History" window shown (F2), so that a pane of many rows scrolls.
    ZkAutoQueueStep([](void*) { ZkAutoKey(VK_F2, 0); }, nullptr);
    ZkAutoQueueStep(Capture, &shots[0]);
    for (int i = 0; i < 40; i++) {
        ZkAutoTypeLine("Line");
        ZkAutoTypeLine((std::to_string(i % 7) + "," + std::to_string(i / 7) + ",0").c_str());
        ZkAutoTypeLine((std::to_string(i % 7 + 3) + "," + std::to_string(i / 7 + 2) + ",0").c_str());
        if (i == 19)
            ZkAutoQueueStep(Capture, &shots[1]);
    }
    // A point typed wrong prints a message into the console between lines.
    ZkAutoTypeLine("Line");
    ZkAutoTypeLine("1,2,x");
    ZkAutoTypeLine("!");
    ZkAutoQueueStep(Capture, &shots[2]);
    ZkAutoAnswer("messagebox", "No");
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    ZkSetProgramFolder(nullptr);
    ZkAutoReset();
}

}  // namespace

TEST(LazyPaint, TypedLinesLeaveTheSameScreen)
{
    Shot now[3], lazy[3];
    RunTyped(false, now);
    RunTyped(true, lazy);
    for (int k = 0; k < 3; k++) {
        ASSERT_GT(now[k].width, 0) << k;
        ASSERT_EQ(lazy[k].pixels.size(), now[k].pixels.size()) << k;
        size_t differ = 0;
        for (size_t i = 0; i < now[k].pixels.size(); i++)
            differ += lazy[k].pixels[i] != now[k].pixels[i];
        EXPECT_EQ(differ, 0u) << k;
    }
    // The lines and the console's text did change the screen.
    size_t changed = 0;
    for (size_t i = 0; i < now[0].pixels.size(); i++)
        changed += now[2].pixels[i] != now[0].pixels[i];
    EXPECT_GT(changed, 1000u);
}

}  // namespace lazy_paint_test
