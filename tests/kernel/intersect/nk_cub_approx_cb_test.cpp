// Cubic Bezier pieces of blends: the inner points from two ends with
// tangent directions, and the point and derivative of one piece against
// the Bernstein form.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"

namespace {

TEST(NkCubApproxCb, BlendInnerPoints)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {3, 0, 0};
    double C1[3], C2[3];
    // Tangents along the chord: a third of it; turned away from it: two
    // thirds; perpendicular: (2 - 0) / 3 of it.
    const double X[3] = {1, 0, 0}, mX[3] = {-1, 0, 0}, Y[3] = {0, 1, 0};
    const struct { const double *T0, *T1; double c1[3], c2[3]; } cases[] = {
        {X, X, {1, 0, 0}, {2, 0, 0}},
        {mX, mX, {-2, 0, 0}, {5, 0, 0}},
        {Y, Y, {0, 2, 0}, {3, -2, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nk_blend_ctl_pts(3, P0, c.T0, P1, c.T1, C1, C2), 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(C1[k], c.c1[k], 1e-15);
            EXPECT_NEAR(C2[k], c.c2[k], 1e-15);
        }
    }
    EXPECT_EQ(nk_blend_ctl_pts(3, P0, X, P0, Y, C1, C2), 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(C1[k], P0[k]);
        EXPECT_EQ(C2[k], P0[k]);
    }
    EXPECT_EQ(nk_blend_ctl_pts(0, P0, X, P1, X, C1, C2), -1);
}

TEST(NkCubApproxCb, BezierPointAndDerivative)
{
    const double P0[2] = {0, 0}, P1[2] = {1, 2}, P2[2] = {3, 2}, P3[2] = {4, -1};
    for (double t : {0.0, 0.2, 0.5, 0.7, 1.0}) {
        const double s = 1 - t;
        const double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
        const double d[3] = {3 * s * s, 6 * s * t, 3 * t * t};
        double P[2], D[2];
        ASSERT_EQ(nk_bez3_eval(2, P0, P1, P2, P3, t, P, D), 0);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(P[k], b[0] * P0[k] + b[1] * P1[k] + b[2] * P2[k] + b[3] * P3[k], 1e-15);
            EXPECT_NEAR(D[k], d[0] * (P1[k] - P0[k]) + d[1] * (P2[k] - P1[k]) +
                                  d[2] * (P3[k] - P2[k]), 1e-14);
        }
    }
    double P[2];
    EXPECT_EQ(nk_bez3_eval(2, P0, P1, P2, P3, 0.3, P, nullptr), 0);
    EXPECT_EQ(nk_bez3_eval(0, P0, P1, P2, P3, 0.3, P, nullptr), -1);
}

}  // namespace
