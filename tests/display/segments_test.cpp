// Segment projection: clipping to the port, ordering by row, the near plane
// of a perspective view, a viewport without size and bad coordinates.
#include <cmath>
#include <limits>
#include <string>

#include "vpfixture.h"

namespace segments_test {

namespace {

struct Case {
    const char* what;
    WorldSegment seg;
    int n;               // segments out
    ScreenSegment want;  // when n is 1
};

}  // namespace

// 200 x 100 Top view: x pixel = 99.49 + 3.093125 x, row = 49.49 + 3.093125 y.
TEST_F(ViewportTest, ProjectSegmentsParallel)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"across the port: cut to columns 0 and 199, second end first",
         {{-100, 0, 0}, {100, 0, 0}}, 1, {199, 49, 0, 49}},
        {"inside, rounded, smaller row first", {{1, 1, 0}, {-2, -3, 0}}, 1, {93, 40, 103, 53}},
        {"wholly to the left", {{-50, 0, 0}, {-40, 5, 0}}, 0, {}},
        {"behind the camera still projects in parallel", {{0, 0, 500}, {1, 0, 600}}, 1,
         {103, 49, 99, 49}},
        {"vertical through the port", {{0, -100, 0}, {0, 100, 0}}, 1, {99, 0, 99, 99}},
        {"a NaN end", {{nan, 0, 0}, {1, 0, 0}}, 0, {}},
        {"an infinite end", {{0, inf, 0}, {1, 0, 0}}, 0, {}},
        {"too large for the screen", {{1e308, 0, 0}, {-1e308, 0, 0}}, 0, {}},
    };
    for (const Case& c : cases) {
        ScreenSegment out[2] = {};
        int n = -1;
        ProjectSegments(vp, &c.seg, out, 1, &n);
        ASSERT_EQ(n, c.n) << c.what;
        if (n == 1) {
            EXPECT_EQ(out[0].x0, c.want.x0) << c.what;
            EXPECT_EQ(out[0].y0, c.want.y0) << c.what;
            EXPECT_EQ(out[0].x1, c.want.x1) << c.what;
            EXPECT_EQ(out[0].y1, c.want.y1) << c.what;
        }
    }
    // Window rows run downward: row 49.49 - 3.093125 y.
    const WorldSegment s = {{1, 1, 0}, {-2, -3, 0}};
    ScreenSegment w;
    int n = 0;
    ScreenYSign = -1;
    ProjectSegments(vp, &s, &w, 1, &n);
    ResetScreenYSign();
    ASSERT_EQ(n, 1);
    EXPECT_EQ(w.x0, 103);
    EXPECT_EQ(w.y0, 46);
    EXPECT_EQ(w.x1, 93);
    EXPECT_EQ(w.y1, 59);

    // At one pixel per unit, the line from pixel (209, 10) to (189, -10)
    // meets the port only at its corner (199, 0): dropped.
    vp->viewplanesize = 49.49;
    ASSERT_EQ(SetupViewportProjection(vp), 1);
    ASSERT_EQ(vp->scale, 1.0);
    const WorldSegment corner = {{209 - 99.49, 10 - 49.49, 0}, {189 - 99.49, -10 - 49.49, 0}};
    ProjectSegments(vp, &corner, &w, 1, &n);
    EXPECT_EQ(n, 0);
    const WorldSegment inside = {{208 - 99.49, 10 - 49.49, 0}, {188 - 99.49, -10 - 49.49, 0}};
    ProjectSegments(vp, &inside, &w, 1, &n);
    EXPECT_EQ(n, 1);
}

// A segment from 10 units in front of the camera to 10 behind it ends at
// the near plane; both ends behind give nothing.
TEST_F(ViewportTest, ProjectSegmentsNearPlane)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    ASSERT_EQ(SetPerspective(vp, 1), 1);
    // Camera at (0, 0, 100) looking down; the line x = 0.01 (z - 90) runs
    // from depth 10 (pixel 99.49) to depth -10; at the near plane (depth 1)
    // x = 0.09 lies 0.09 x 412.4166 = 37.12 pixels right of the centre.
    const double k = 49.49 / 0.12;
    const WorldSegment seg = {{0, 0, 90}, {0.2, 0, 110}};
    ScreenSegment out;
    int n = 0;
    ProjectSegments(vp, &seg, &out, 1, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(out.y0, 49);
    EXPECT_EQ(out.y1, 49);
    EXPECT_EQ(out.x1, 99);
    EXPECT_EQ(out.x0, int(std::floor(99.49 + 0.09 * k + 0.5)));
    const WorldSegment behind = {{0, 0, 105}, {1, 0, 120}};
    ProjectSegments(vp, &behind, &out, 1, &n);
    EXPECT_EQ(n, 0);
    vp->projection = PARALLEL;
    vp->viewplanesize = 16;
    SetupViewportProjection(vp);
    ProjectSegments(vp, &behind, &out, 1, &n);
    EXPECT_EQ(n, 1);
}

// A viewport that was never sized draws nothing and says so once per call,
// on the console in a headless run (no box waits for an answer).
TEST_F(ViewportTest, ProjectSegmentsWithoutSize)
{
    Viewport* vp = CreateViewport();
    ASSERT_NE(vp, nullptr);
    const WorldSegment segs[2] = {{{0, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {2, 1, 0}}};
    ScreenSegment out[2];
    int n = 5;
    testing::internal::CaptureStdout();
    ProjectSegments(vp, segs, out, 2, &n);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, 0);
    EXPECT_EQ(text, "bmwidth or bmheight <= 0\n");
    EXPECT_EQ(ZkAutoMessageBoxCount(), 0);
}

}  // namespace segments_test
