// Radius functions of the variable-radius blends checked against their
// Hermite data, the half tube's angle divisions, and the segment-crossing
// test of the rolling-ball engine.
#include "gi/gi.h"
#include "kernel/nk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gi_vrb_test {

namespace {

// A failed evaluation leaves r as NAN, and since NAN is near nothing, the caller's own comparison
// fails as well as the check here.
double At(NK_SPLINE* f, double t)
{
    double r = NAN;
    EXPECT_GE(nk_eval1_0(t, f, &r), 0);
    return r;
}

// One-sided difference: side > 0 looks forward, anything else back. This keeps the samples inside
// the domain at its ends and lets a knot be tested from both pieces.
double Slope(NK_SPLINE* f, double t, int side)
{
    const double h = 1e-7;
    return side > 0 ? (At(f, t + h) - At(f, t)) / h : (At(f, t) - At(f, t - h)) / h;
}

// The caller owns the returned spline and frees it with nk_free.
NK_SPLINE* Make(int closed, std::vector<RadiusEntry> e)
{
    nk_init();
    return GI_MakeRadiusFunction(closed, (int)e.size(), e.data());
}

}  // namespace

TEST(GI_MakeRadiusFunction, TwoEntriesAreLinear)
{
    NK_SPLINE* f = Make(0, {{0, 1}, {1, 3}});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m, 1);
    for (double t : {0.0, 0.25, 0.5, 1.0}) EXPECT_NEAR(At(f, t), 1 + 2 * t, 1e-12);
    nk_free((void**)&f);
    // One entry spans no interval, so the result is null.
    EXPECT_EQ(Make(0, {{0, 1}}), nullptr);
}

TEST(GI_MakeRadiusFunction, CubicSlopes)
{
    // Equal neighbours keep the function flat at both interior entries.
    NK_SPLINE* f = Make(0, {{0, 1}, {1, 2}, {2, 2}, {3, 1}});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m, 3);
    // At t = 1 the central difference would be (2 - 1) / 2 = 0.5, so a slope of 0 shows that the
    // equal pair takes precedence.
    for (double t : {1.0, 2.0}) {
        EXPECT_NEAR(Slope(f, t, 1), 0, 1e-5);
        EXPECT_NEAR(Slope(f, t, -1), 0, 1e-5);
    }
    for (int k = 0; k < 4; k++) EXPECT_NEAR(At(f, k), (k == 0 || k == 3) ? 1 : 2, 1e-12);
    nk_free((void**)&f);
    // End slopes twice the secant, the interior one the central difference.
    f = Make(0, {{0, 1}, {1, 2}, {2, 4}});
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(Slope(f, 0, 1), 2, 1e-5);
    EXPECT_NEAR(Slope(f, 1, 1), 1.5, 1e-5);
    EXPECT_NEAR(Slope(f, 1, -1), 1.5, 1e-5);
    EXPECT_NEAR(Slope(f, 2, -1), 4, 1e-5);
    // Hermite midpoint from values 1 and 2 and slopes 2 and 1.5: (1 + 2) / 2 + (2 - 1.5) / 8 =
    // 1.5625.
    EXPECT_NEAR(At(f, 0.5), 1.5625, 1e-12);
    nk_free((void**)&f);
}

TEST(GI_MakeRadiusFunction, ClosedEndSlopes)
{
    // Opposite end slopes become 0; same-signed ones their mean.
    NK_SPLINE* f = Make(1, {{0, 1}, {0.5, 2}, {1, 1}});
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(Slope(f, 0, 1), 0, 1e-5);
    EXPECT_NEAR(Slope(f, 1, -1), 0, 1e-5);
    nk_free((void**)&f);
    // Secants 2 and 4 double to 4 and 8, so both ends take the mean, 6.
    f = Make(1, {{0, 1}, {0.5, 2}, {1, 4}});
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(Slope(f, 0, 1), (4 + 8) / 2.0, 1e-4);
    EXPECT_NEAR(Slope(f, 1, -1), 6, 1e-4);
    nk_free((void**)&f);
}

TEST(GI_MakeRadiusFunction, AtMostThirtyTwoEntries)
{
    std::vector<RadiusEntry> e;
    for (int i = 0; i < 40; i++) e.push_back({(double)i, 1.0 + (i % 2)});
    NK_SPLINE* f = Make(0, e);
    ASSERT_NE(f, nullptr);
    double d[2];
    ASSERT_GE(nk_domain(f, d), 0);
    // The domain still ends at the last entry, 39, although there are more entries than the limit.
    EXPECT_DOUBLE_EQ(d[1], 39);
    EXPECT_NEAR(At(f, 39), 2, 1e-12);
    EXPECT_NEAR(At(f, 30), 1, 1e-12);
    nk_free((void**)&f);
}

TEST(GI_VrbAngleDivisions, FromTheSmallestRadius)
{
    EXPECT_EQ(GI_VrbAngleDivisions(0.05, 0.005), 4);
    // Tiny and zero radii must still give 3 divisions.
    EXPECT_EQ(GI_VrbAngleDivisions(1e-17, 0.005), 3);
    EXPECT_EQ(GI_VrbAngleDivisions(0, 0.005), 3);
    EXPECT_EQ(GI_VrbAngleDivisions(1e6, 0.005), 10);
    EXPECT_EQ(GI_VrbAngleDivisions(0.004, 0.005), 3);
}

TEST(GI_SegmentsCross, CrossingTouchingAndApart)
{
    const double a[2] = {0, 0}, b[2] = {1, 1}, c[2] = {0, 1}, d[2] = {1, 0};
    const double e[2] = {2, 0}, f[2] = {3, 1}, g[2] = {0.5, 0.5};
    EXPECT_EQ(GI_SegmentsCross(a, b, c, d), 1);
    // Parallel segments, both along (1, 1).
    EXPECT_EQ(GI_SegmentsCross(a, b, e, f), 0);
    // g is the midpoint of a-b, so an end lying on the other segment counts as crossing.
    EXPECT_EQ(GI_SegmentsCross(a, b, g, d), 1);  // touching
    EXPECT_EQ(GI_SegmentsCross(a, c, d, f), 0);
}

}  // namespace gi_vrb_test
