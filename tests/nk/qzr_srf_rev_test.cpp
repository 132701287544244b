// Surfaces of revolution between two angles.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk_eval_fixture.h"
#include "src/nk/nkapi.h"

namespace qzr_srf_rev_test {

namespace {
NK_SPLINE* Upright()
{
    const double P[3] = {1, 0, 0}, Q[3] = {1, 0, 2};
    return nk_bs_line(P, Q, 3);
}

// The surface point at the relative parameters (a, b).
void At(NK_SURFACE* s, double a, double b, double* P)
{
    const double u = *s->node0->u + a * (*s->noden->u - *s->node0->u);
    const double v = *s->node0->v + b * (*s->noden->v - *s->node0->v);
    ASSERT_GE(nk_eval2_0(u, v, s, P), 0);
}
}  // namespace

TEST(qzr_srf_rev, QuarterCylinder)
{
    NkStart();
    NK_SPLINE* line = Upright();
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 5};
    NK_SURFACE* s = nullptr;
    ASSERT_EQ(qzr_srf_rev(line, O, Z, 0, 90, 0, &s), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->ratu, 0);
    // The first column of control points is the profile, in y = 0.
    for (int j = 0; j < s->mv + s->nv; ++j)
        EXPECT_EQ(nk_srf_snode_at(s, 0, j)->Pw[1], 0.0);
    for (double a : {0.0, 0.3, 0.7, 1.0}) {
        double P[3];
        At(s, a, 0.5, P);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-12);
        EXPECT_NEAR(P[2], 1.0, 1e-12);
        EXPECT_GE(P[0], -1e-12);
        EXPECT_GE(P[1], -1e-12);
    }
    double E[3];
    At(s, 1.0, 0.0, E);
    EXPECT_NEAR(E[0], 0.0, 1e-12);
    EXPECT_NEAR(E[1], 1.0, 1e-12);
    // The domains are the control polygons' lengths: 2 along the profile.
    EXPECT_NEAR(*s->noden->v - *s->node0->v, 2.0, 1e-12);
    nk_free_srf(&s);
    nk_bs_free(&line);
}

TEST(qzr_srf_rev, SweepsAndFullTurns)
{
    NkStart();
    NK_SPLINE* line = Upright();
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
    NK_SURFACE* s = nullptr;
    // 350 to 10 degrees: 20 degrees across 0.
    ASSERT_EQ(qzr_srf_rev(line, O, Z, 350, 10, 0, &s), 0);
    double P[3];
    At(s, 0.5, 0.0, P);
    EXPECT_NEAR(P[0], 1.0, 1e-12);
    EXPECT_NEAR(P[1], 0.0, 1e-12);
    At(s, 1.0, 0.0, P);
    EXPECT_NEAR(P[1], std::sin(10 * M_PI / 180), 1e-12);
    nk_free_srf(&s);
    // s = e and a sweep of 360 degrees are full turns; e < s starts at -1.
    const struct { double s, e, x0; } cases[] = {{30, 30, 1}, {0, 360, 1}, {360, 0, -1}};
    for (const auto& c : cases) {
        ASSERT_EQ(qzr_srf_rev(line, O, Z, c.s, c.e, 0, &s), 0);
        double A[3], B[3];
        At(s, 0.0, 0.0, A);
        At(s, 1.0, 0.0, B);
        EXPECT_NEAR(A[0], c.x0, 1e-12) << c.s;
        EXPECT_NEAR(nk_v_dist(A, B, 3), 0.0, 1e-12);
        At(s, 0.25, 0.0, P);
        EXPECT_NEAR(P[1], 1.0, 1e-9) << c.s;
        nk_free_srf(&s);
    }
    // A cubic in place of the exact arc.
    ASSERT_EQ(qzr_srf_rev(line, O, Z, 0, 90, 0.01, &s), 0);
    EXPECT_EQ(s->ratu, 0);
    EXPECT_EQ(s->mu, 3);
    At(s, 0.5, 0.0, P);
    EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 0.01);
    nk_free_srf(&s);
    // A zero axis direction.
    const double zero[3] = {0, 0, 0};
    s = (NK_SURFACE*)1;
    EXPECT_EQ(qzr_srf_rev(line, O, zero, 0, 90, 0, &s), -1);
    EXPECT_EQ(s, nullptr);
    nk_bs_free(&line);
}

}  // namespace qzr_srf_rev_test
