// Rail fitting of blend surfaces: the rows, knots and points of a blend
// between two planes at right angles, checked against values worked out
// by hand (the inner points lie a third of the chord along the cross
// vectors), and the halving limit on a kinked rail.
#include "gi/gi.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_topo_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace gi_railfit_test {

// A bilinear surface over [0, 1]^2 through the corners S(0,0), S(1,0),
// S(0,1), S(1,1).
NK_SURFACE* Bilinear(const double* P00, const double* P10, const double* P01, const double* P11)
{
    std::vector<double> pts;
    for (const double* P : {P00, P10, P01, P11})
        pts.insert(pts.end(), P, P + 3);
    int err = 0;
    return nk_bld_srf_arr(1, 1, nullptr, 1, 1, nullptr, 0, 0, pts.data(), 3, 0, &err);
}

struct RailPair {
    NK_SURFACE* A = nullptr;  // the plane (u, v, 0)
    NK_SURFACE* B = nullptr;  // the plane (2, v, u)
    NK_CURVE* railA = nullptr;
    NK_CURVE* railB = nullptr;
    RailPair()
    {
        nk_init();
        const double a[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        const double b[4][3] = {{2, 0, 0}, {2, 0, 1}, {2, 1, 0}, {2, 1, 1}};
        A = Bilinear(a[0], a[1], a[2], a[3]);
        B = Bilinear(b[0], b[1], b[2], b[3]);
        const double p0[2] = {1, 0}, p1[2] = {1, 1};
        railA = LineCurve(2, p0, p1, 0, 1);
        railB = LineCurve(2, p0, p1, 0, 1);
    }
    ~RailPair()
    {
        nk_free((void**)&A);
        nk_free((void**)&B);
        nk_free((void**)&railA);
        nk_free((void**)&railB);
    }
};

struct Net {
    HR_NurbSrf s = {};
    ~Net()
    {
        std::free(s.cv);
        std::free(s.knot[0]);
        std::free(s.knot[1]);
    }
    const double* cv(int i, int j) const { return s.cv + (size_t)(i * s.cv_count[1] + j) * 3; }
};

TEST(GI_FitRailBlend, TwoPlanesGiveTwoBezierPieces)
{
    const double c = 1.4714045207910317 - 1.0;  // sqrt(2) / 3
    for (int flag_a : {0, 1}) {
        RailPair r;
        NK_SURFACE* srf = GI_FitRailBlend(r.A, r.B, r.railA, r.railB, flag_a, 0, 1e-6, 0.0);
        ASSERT_NE(srf, nullptr);
        Net n;
        ASSERT_EQ(HR_ConvertNK_SURFACEToNurbSrf(srf, &n.s), 0);
        // Direction 0 is across (u), 1 along the rails (v).
        ASSERT_EQ(n.s.order[0], 4);
        ASSERT_EQ(n.s.cv_count[0], 4);
        ASSERT_EQ(n.s.order[1], 4);
        ASSERT_EQ(n.s.cv_count[1], 7);
        const double vk[9] = {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(n.s.knot[1][k], vk[k], 1e-12) << k;
        for (int j = 0; j < 7; ++j) {
            const double y = j / 6.0;
            const double row[4][3] = {{1, y, 0},
                                      {flag_a ? 1 - c : 1 + c, y, 0},
                                      {2, y, 1 - c},
                                      {2, y, 1}};
            for (int i = 0; i < 4; ++i)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(n.cv(i, j)[k], row[i][k], 1e-12) << "row " << j << " point " << i;
            if (!flag_a) {
                double P[3];
                ASSERT_GE(nk_eval2_0(0.5, y, srf, P), 0);
                EXPECT_NEAR(P[0], 1.676776695296637, 1e-12);
                EXPECT_NEAR(P[1], y, 1e-12);
                EXPECT_NEAR(P[2], 0.3232233047033631, 1e-12);
            }
        }
        nk_free((void**)&srf);
    }
}

TEST(GI_FitRailBlend, KinkedRailStopsAtDepthEight)
{
    // Rail A on the plane turns a right angle at t = 1/3 (not a halving
    // point), so no piece over the kink is ever exact: the halving must
    // stop at 512 pieces, the straight rail B halved in step.
    RailPair r;
    const double p[3][2] = {{0, 0}, {1, 0}, {1, 1}};
    NK_CURVE* kinked = MakeCurve({MakeLine(2, p[0], p[1], 0, 1.0 / 3), MakeLine(2, p[1], p[2], 1.0 / 3, 1)}, 0);
    NK_SURFACE* srf = GI_FitRailBlend(r.A, r.B, kinked, r.railB, 0, 0, 1e-9, 0.0);
    ASSERT_NE(srf, nullptr);
    Net n;
    ASSERT_EQ(HR_ConvertNK_SURFACEToNurbSrf(srf, &n.s), 0);
    EXPECT_LE(n.s.cv_count[1], 1 + 3 * 512);
    EXPECT_GT(n.s.cv_count[1], 1 + 3 * 2);
    // The first row starts at both rails' starts, the last ends at their ends.
    EXPECT_NEAR(n.cv(0, 0)[0], 0, 1e-12);
    EXPECT_NEAR(n.cv(3, n.s.cv_count[1] - 1)[1], 1, 1e-12);
    nk_free((void**)&srf);
    nk_free((void**)&kinked);
}

TEST(GI_FitCurveRailBlend, QuadraticFromCurveToRail)
{
    // From the free line (0, y, 1) to rail B's (2, y, 1) on the plane
    // (2, v, u): the inner point lies half the chord (1) along B's cross
    // vector (0, 0, 1), negated with the flag.
    RailPair r;
    const double c0[3] = {0, 0, 1}, c1[3] = {0, 1, 1};
    NK_CURVE* curve = LineCurve(3, c0, c1, 0, 1);
    for (int flag : {0, 1}) {
        NK_SURFACE* srf = GI_FitCurveRailBlend(curve, r.B, r.railB, flag, 1e-6, 0.0);
        ASSERT_NE(srf, nullptr);
        Net n;
        ASSERT_EQ(HR_ConvertNK_SURFACEToNurbSrf(srf, &n.s), 0);
        ASSERT_EQ(n.s.order[0], 3);
        ASSERT_EQ(n.s.cv_count[0], 3);
        ASSERT_EQ(n.s.cv_count[1], 7);
        for (int j = 0; j < 7; ++j) {
            const double y = j / 6.0;
            EXPECT_NEAR(n.cv(0, j)[0], 0, 1e-12);
            EXPECT_NEAR(n.cv(0, j)[1], y, 1e-12);
            EXPECT_NEAR(n.cv(1, j)[2], flag ? 0.0 : 2.0, 1e-12);
            EXPECT_NEAR(n.cv(2, j)[0], 2, 1e-12);
        }
        nk_free((void**)&srf);
    }
    nk_free((void**)&curve);
}

}  // namespace gi_railfit_test
