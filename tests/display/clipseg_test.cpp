// Parameter intervals of screen segments inside ranges and rectangles,
// world segments cut at a plane, and the planes of a view rectangle.
#include "vpfixture.h"

namespace clipseg_test {

TEST(ClipSegment, Intervals)
{
    struct Case {
        double seg[4];
        char axis;  // 'x', 'y' or 'r' (the rectangle [0, 99] x [0, 49])
        int result;
        double t0, t1;
    } cases[] = {
        {{-10, 5, 10, 5}, 'x', 1, 0.5, 1},
        {{10, 5, -10, 5}, 'x', 1, 0, 0.5},
        {{150, 0, 150, 10}, 'x', 0, 0, 0},   // beyond, sharing the outcode
        {{50, -20, 50, 80}, 'x', 1, 0, 1},   // vertical inside x
        {{99, 0, 99, 10}, 'x', 1, 0, 1},     // on the bound
        {{-10, 0, 0, 0}, 'x', 0, 0, 0},      // touches in one point
        {{5, -10, 5, 10}, 'y', 1, 0.5, 1},
        {{-50, -25, 150, 75}, 'r', 1, 0.25, 0.74},
        {{-50, 60, 150, 60}, 'r', 0, 0, 0},
    };
    for (const Case& c : cases) {
        double t0 = -1, t1 = -1;
        const int r = c.axis == 'x'   ? ClipSegmentX(c.seg, 0, 99, &t0, &t1)
                      : c.axis == 'y' ? ClipSegmentY(c.seg, 0, 99, &t0, &t1)
                                      : ClipSegmentToRect(c.seg, 0, 0, 99, 49, &t0, &t1);
        EXPECT_EQ(r, c.result) << c.seg[0] << " " << c.seg[1] << " " << c.axis;
        if (r) {
            EXPECT_DOUBLE_EQ(t0, c.t0) << c.seg[0] << " " << c.axis;
            EXPECT_DOUBLE_EQ(t1, c.t1) << c.seg[0] << " " << c.axis;
        }
    }
}

TEST(ClipSegment, ToPlane)
{
    const PlaneEquation plane = {0, 0, 1, 0};
    WorldSegment s = {{0, 0, -1}, {4, 8, 3}};
    ASSERT_EQ(ClipSegmentToPlane(&s, &plane), 1);
    EXPECT_DOUBLE_EQ(s.p0[0], 1);
    EXPECT_DOUBLE_EQ(s.p0[1], 2);
    EXPECT_DOUBLE_EQ(s.p0[2], 0);
    EXPECT_EQ(s.p1[2], 3);
    WorldSegment below = {{0, 0, -1}, {1, 1, -2}};
    EXPECT_EQ(ClipSegmentToPlane(&below, &plane), 0);
    WorldSegment above = {{0, 0, 0}, {1, 1, 2}};
    EXPECT_EQ(ClipSegmentToPlane(&above, &plane), 1);
    EXPECT_EQ(above.p0[2], 0);
}

TEST(ClipSegment, Box2DDisjoint)
{
    const double a[4] = {0, 0, 10, 10};
    const double touching[4] = {10, 10, 20, 20}, beside[4] = {11, 0, 20, 10},
                 above[4] = {0, 11, 10, 20}, inside[4] = {2, 2, 3, 3};
    EXPECT_EQ(IsBox2DDisjoint(a, touching), 0);
    EXPECT_EQ(IsBox2DDisjoint(a, beside), 1);
    EXPECT_EQ(IsBox2DDisjoint(a, above), 1);
    EXPECT_EQ(IsBox2DDisjoint(a, inside), 0);
}

TEST_F(ViewportTest, ViewRectanglePlanes)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    PlaneEquation planes[4];
    const double a[2] = {50, 25}, b[2] = {150, 75};
    EXPECT_EQ(GetViewRectanglePlanes(vp, a, b, planes), 0);  // parallel
    ASSERT_EQ(SetPerspective(vp, 1e-5), 1);
    ASSERT_EQ(GetViewRectanglePlanes(vp, a, b, planes), 1);
    // Every world point seen inside the rectangle is on the inner side of
    // all four; one seen beyond a side is outside that side only.
    auto under = [&](double x, double y, double* w) {
        const double s[2] = {x, y};
        ASSERT_EQ(ScreenToCplanePoint(s, vp, w), 1);
    };
    double w[3];
    under(100, 50, w);
    for (const PlaneEquation& p : planes)
        EXPECT_GT(GetPlaneDistance(w, &p), 0);
    const double outside[4][2] = {{40, 50}, {160, 50}, {100, 85}, {100, 15}};
    for (int side = 0; side < 4; side++) {
        under(outside[side][0], outside[side][1], w);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(GetPlaneDistance(w, &planes[i]) < 0, i == side) << side << " " << i;
    }
}

}  // namespace clipseg_test
