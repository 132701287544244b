// Surfaces of revolution: the control-point rule, the orientation of the
// turn, the knot scale by the profile's radius and the arcs between angles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_srf_rev_test {

TEST(nk_srf_rev, ControlPointRule)
{
    NkStart();
    NK_REV_AXIS ax = {{0, 0, 1}, {0, 0, 1}};
    const double X[3] = {2, 0, 5}, c[2] = {0.5, 0.25};
    double out[3];
    EXPECT_EQ(nk_srf_rev_pt(&ax, X, c, out), 0);
    // F = (0, 0, 5), R = (2, 0, 0), D x R = (0, 2, 0).
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{0.5, 1, 5}));
}

// A line at distance 2 from the z axis turned a full turn: flag 0 keeps the
// profile in u; flag 1 puts the turn in u, starting at the profile turned
// by +90 degrees and passing the profile at three quarters.
TEST(nk_srf_rev, FullTurnOrientationAndScale)
{
    NkStart();
    const double P0[3] = {2, 0, 0}, P1[3] = {2, 0, 1}, O[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
    NK_SPLINE* line = nk_bs_line(P0, P1, 3);
    ASSERT_NE(line, nullptr);
    int code = 9;
    NK_SURFACE* s0 = nk_srf_rev(line, O, Z, 0, 0.0, &code);
    ASSERT_NE(s0, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(s0->stype, 6);
    EXPECT_EQ(s0->mu, 1);
    EXPECT_EQ(s0->mv, 2);
    EXPECT_EQ(s0->formv, 1);
    double d[4];
    ASSERT_EQ(nk_domain(s0, d), 0);
    // The unit circle's knots scaled by the radius 2.
    EXPECT_NEAR(d[3], 2 * 6.1229349178414365, 1e-12);

    NK_SURFACE* s1 = nk_srf_rev(line, O, Z, 1, 0.0, &code);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->mu, 2);
    EXPECT_EQ(s1->formu, 1);
    ASSERT_EQ(nk_domain(s1, d), 0);
    double P[3];
    ASSERT_GE(nk_eval2_0(d[0], d[1], s1, P), 0);
    EXPECT_NEAR(P[0], 0, 1e-12);
    EXPECT_NEAR(P[1], 2, 1e-12);
    ASSERT_GE(nk_eval2_0(d[0] + 0.75 * (d[2] - d[0]), d[1], s1, P), 0);
    EXPECT_NEAR(P[0], 2, 1e-12);
    EXPECT_NEAR(P[1], 0, 1e-12);
    // Between: on the circle of radius 2, the turn positive about z.
    double Q[3];
    ASSERT_GE(nk_eval2_0(d[0] + 0.1 * (d[2] - d[0]), d[1], s1, Q), 0);
    EXPECT_NEAR(std::hypot(Q[0], Q[1]), 2, 1e-12);
    EXPECT_LT(Q[0], 0);
    nk_free_srf(&s0);
    nk_free_srf(&s1);
    EXPECT_EQ(nk_srf_rev(nullptr, O, Z, 1, 0.0, &code), nullptr);
    // With a tolerance the circle becomes a non-rational cubic within it.
    NK_SURFACE* s2 = nk_srf_rev(line, O, Z, 1, 1e-3, &code);
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(s2->mu, 3);
    EXPECT_EQ(s2->ratu, 0);
    ASSERT_EQ(nk_domain(s2, d), 0);
    for (double f : {0.1, 0.3, 0.55, 0.8}) {
        ASSERT_GE(nk_eval2_0(d[0] + f * (d[2] - d[0]), d[1], s2, P), 0);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 2, 1e-3);
    }
    nk_free_srf(&s2);
    nk_bs_free(&line);
}

TEST(nk_srf_rev, BetweenTwoAngles)
{
    NkStart();
    const double P0[3] = {1, 0, 0}, P1[3] = {1, 0, 1}, O[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
    NK_SPLINE* line = nk_bs_line(P0, P1, 3);
    struct Case {
        double a1;
        int closed;
    } cases[] = {{std::numbers::pi, 0}, {2 * std::numbers::pi, 1}};
    for (const Case& c : cases) {
        int code = 9;
        NK_SURFACE* s = nk_srf_rev_ang(line, O, Z, 0.0, c.a1, 0, 0.0, &code);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(s->formv, c.closed);
        EXPECT_EQ(s->stype, 6);
        double d[4], P[3];
        ASSERT_EQ(nk_domain(s, d), 0);
        // Every point on the cylinder of radius 1.
        for (int k = 0; k <= 8; ++k) {
            ASSERT_GE(nk_eval2_0(d[0], d[1] + (d[3] - d[1]) * k / 8.0, s, P), 0);
            EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-12);
        }
        // The arc at angle alpha turns the profile by -alpha: a half turn
        // ends at the profile turned by -pi, i.e. on the opposite side.
        ASSERT_GE(nk_eval2_0(d[0], d[3], s, P), 0);
        if (!c.closed) {
            EXPECT_NEAR(P[0], -1, 1e-12);
            EXPECT_NEAR(P[1], 0, 1e-12);
        }
        nk_free_srf(&s);
    }
    nk_bs_free(&line);
}

}  // namespace nk_srf_rev_test
