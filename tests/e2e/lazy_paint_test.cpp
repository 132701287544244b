// Headless, windows are painted when their pixels are looked at instead of
// whenever they change: the screen after typed lines, and a viewport looked
// at right after it was redrawn, are the same, pixel for pixel, as when
// every change is drawn at once, as with a display.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/backbuffer.h"
#include "display/drawprim.h"
#include "display/regen.h"
#include "display/viewport.h"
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

// The client pixels of a viewport, read now.
std::vector<uint32_t> ViewportPixels(const char* name)
{
    std::vector<uint32_t> out;
    Viewport* vp = zktest::ViewportNamed(name);
    if (!vp)
        return out;
    RECT rc;
    GetClientRect(vp->hwnd, &rc);
    ZkSurface* s = ZkAutoCapture(vp->hwnd, FALSE);
    for (int y = 0; y < rc.bottom; y++)
        for (int x = 0; x < rc.right; x++)
            out.push_back(ZkAutoPixel(s, x, y));
    ZkAutoFreeSurface(s);
    return out;
}

// Viewports redrawn and looked at at once, then redrawn and looked at again:
// the Front view without its grid regenerated, and the Top view flushed with
// its feedback erased.
struct Redrawn {
    std::vector<uint32_t> once[2], twice[2];
};

void RegenFront(Redrawn* r, int k)
{
    Viewport* vp = zktest::ViewportNamed("Front");
    ASSERT_NE(vp, nullptr);
    vp->showgrid = 0;
    RegenViewport(vp);
    r->once[k] = ViewportPixels("Front");
    RegenViewport(vp);
    r->twice[k] = ViewportPixels("Front");
}

void FlushTop(Redrawn* r, int k)
{
    FlushAllViewports();
    EraseFeedback();
    r->once[k] = ViewportPixels("Top");
    FlushAllViewports();
    EraseFeedback();
    r->twice[k] = ViewportPixels("Top");
}

void RunRedraws(bool wait, Redrawn* r)
{
    ZkAutoReset();
    ZkAutoSetPaintsWait(wait ? TRUE : FALSE);
    zktest::TempDir dir;
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoTypeLine("Line 0,0,0 3,0,2");
    ZkAutoQueueStep([](void* ctx) { RegenFront(static_cast<Redrawn*>(ctx), 0); }, r);
    ZkAutoTypeLine("Line 0,0,0 -3,3,0");
    ZkAutoQueueStep([](void* ctx) { FlushTop(static_cast<Redrawn*>(ctx), 1); }, r);
    ZkAutoAnswer("messagebox", "No");
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    ZkSetProgramFolder(nullptr);
    ZkAutoReset();
}

}  // namespace

// A viewport redrawn and captured at once shows what was drawn: the same
// picture as after a second redraw, and as when every paint is made at once.
TEST(LazyPaint, ARedrawnViewportShowsAtOnce)
{
    Redrawn lazy, now;
    RunRedraws(true, &lazy);
    RunRedraws(false, &now);
    for (int k = 0; k < 2; k++) {
        ASSERT_FALSE(lazy.once[k].empty()) << k;
        EXPECT_TRUE(lazy.once[k] == lazy.twice[k]) << k;
        EXPECT_TRUE(lazy.once[k] == now.once[k]) << k;
    }
}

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
