// The running program starts with the three-view layout, each viewport
// showing its construction grid with the two axes.
#include <map>
#include <set>
#include <string>

#include "app/startup.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"

#include <gtest/gtest.h>

namespace vpwindow_test {

namespace {

// Runs the whole program in-process and checks the picture it starts with. The test queues
// LookAtViewports ahead of the typed Exit, so the look is taken while the program's windows are
// up. That step samples pixels from captured images and copies plain values into Look, because the
// assertions run only after the program has returned.
struct AxisLook {
    std::string title;
    uint32_t right = 0, up = 0, left = 0, background = 0;
    uint32_t caption = 0;      // the caption band's colour
    std::string ink;           // where the caption's text pixels are
};

struct Look {
    int viewports = 0;
    bool class_cursor = false;  // the viewports' class cursor is "crosshair"
    std::set<HCURSOR> cursors;  // the program's four cursors
    std::string active;
    AxisLook views[3];
};

void LookAtViewports(void* ctx)
{
    Look* look = static_cast<Look*>(ctx);
    ZkAutoPump();
    int i = 0;
    for (Viewport* vp = FirstViewport; vp && i < 3; vp = vp->next, i++) {
        AxisLook& a = look->views[i];
        char title[64];
        GetWindowText(vp->hwnd, title, sizeof title);
        a.title = title;
        if (vp == ActiveViewport)
            look->active = title;
        ZkSurface* s = ZkAutoCapture(vp->hwnd, FALSE);
        double o[2];
        const double origin[3] = {0, 0, 0};
        ProjectWorldPointToWindow(origin, o, vp);
        // Adding a half before truncating rounds to the nearest pixel: 199.49 becomes 199.99 and
        // then 199.
        const int x = int(o[0] + 0.5), y = int(o[1] + 0.5);
        a.right = ZkAutoPixel(s, x + 15, y);
        // Window rows count downwards, so the point above the origin has the smaller y.
        a.up = ZkAutoPixel(s, x, y - 15);
        a.left = ZkAutoPixel(s, x - 15, y);
        // The most common colour is the background.
        std::map<uint32_t, int> counts;
        for (int py = 0; py < vp->height; py++)
            for (int px = 0; px < vp->width; px++)
                counts[ZkAutoPixel(s, px, py)]++;
        int best = 0;
        // Only a strictly larger count replaces the best, so on a tie the lowest colour value
        // wins, as the map is sorted by colour.
        for (const auto& [c, n] : counts)
            if (n > best)
                best = n, a.background = c;
        ZkAutoFreeSurface(s);

        // The caption: the band between the window's top border and its
        // client area, in one colour, with the title's pixels on it.
        RECT wr;
        GetWindowRect(vp->hwnd, &wr);
        POINT c0 = {0, 0};
        ClientToScreen(vp->hwnd, &c0);
        // Both points are in screen coordinates, so their differences give the client area's
        // offset inside the full window image captured next.
        const int top = c0.y - wr.top, border = c0.x - wr.left;
        ZkSurface* f = ZkAutoCapture(vp->hwnd, TRUE);
        // This pixel, just inside the left border and above the client area, is the reference
        // colour; whatever differs from it in the band counts as text.
        a.caption = ZkAutoPixel(f, border + 1, top - 2);
        for (int py = top - 20; py < top; py++)
            for (int px = border; px < wr.right - wr.left - border; px++)
                if (ZkAutoPixel(f, px, py) != a.caption)
                    a.ink += std::to_string(px) + "," + std::to_string(py) + " ";
        ZkAutoFreeSurface(f);
    }
    // The loop stops after three views but this counts the whole list, so a fourth viewport would
    // still fail the test.
    look->viewports = CountViewports();
    HCURSOR cross = LoadCursor(AppInstance, "crosshair");
    // The null check keeps a cursor that failed to load from matching a class without one.
    look->class_cursor = cross && (HCURSOR)GetClassLongPtr(FirstViewport->hwnd, GCLP_HCURSOR) == cross;
    // Null handles are skipped and equal ones collapse in the set, so a size of 4 means that all
    // four loaded and differ.
    for (const char* name : {"crosshair", "invalid", "hand", "mag"})
        if (HCURSOR c = LoadCursor(AppInstance, name)) look->cursors.insert(c);
}

bool IsGrey(uint32_t c)
{
    // Equal low three bytes make a grey; the top byte is ignored.
    return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF);
}

}  // namespace

TEST(ViewportWindows, ProgramStartsWithThreeViews)
{
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    Look look;
    ZkAutoQueueStep(LookAtViewports, &look);
    ZkAutoTypeLine("Exit");
    testing::internal::CaptureStdout();
    const int rc = zktest::RunWinMainInProcess();
    const std::string out = testing::internal::GetCapturedStdout() + ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(rc, 0);
    for (const char* name : {"SetupViewportProjection", "ComputeViewMatrix", "RegenViewport",
                             "BuildViewportGrid", "Make3ViewLayout", "LayoutViewports",
                             "ViewportWndProc"})
        EXPECT_EQ(out.find(std::string(name) + " is not available"), std::string::npos) << name;

    ASSERT_EQ(look.viewports, 3);
    EXPECT_TRUE(look.class_cursor);
    EXPECT_EQ(look.cursors.size(), 4u);
    EXPECT_EQ(look.active, "Perspective");
    EXPECT_EQ(look.views[0].title, "Front");
    EXPECT_EQ(look.views[1].title, "Perspective");
    EXPECT_EQ(look.views[2].title, "Top");
    // Captions show their view names, the active one in the active colour.
    for (const AxisLook& a : look.views) {
        EXPECT_EQ(a.caption, a.title == look.active ? 0xA06020u : 0x808080u) << a.title;
        // The length counts characters, not pixels: an entry such as "25,10 " takes 6, so 100
        // characters stand for about 17 text pixels.
        EXPECT_GT(a.ink.size(), 100u) << a.title;
    }
    EXPECT_NE(look.views[0].ink, look.views[2].ink);
    // Perspective is left out because its axes run obliquely on screen, away from the points
    // sampled straight beside and above the origin.
    for (int i : {0, 2}) {
        const AxisLook& a = look.views[i];
        EXPECT_EQ(a.right, 0xFF0000u) << a.title;
        EXPECT_EQ(a.up, 0x00FF00u) << a.title;
        // No coloured axis runs to the left of the origin, so a grid line must show there: grey,
        // but not the background.
        EXPECT_TRUE(IsGrey(a.left)) << a.title << std::hex << a.left;
        EXPECT_NE(a.left, a.background) << a.title;
    }
}

}  // namespace vpwindow_test
