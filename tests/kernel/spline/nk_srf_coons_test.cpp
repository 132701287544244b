// Coons surfaces from three or four boundary curves, and the ruled
// surfaces they are built from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"
#include "src/nk/nkapi.h"

namespace nk_srf_coons_test {

namespace {
NK_SPLINE* Line(double x0, double y0, double x1, double y1)
{
    const double P[3] = {x0, y0, 0}, Q[3] = {x1, y1, 0};
    return nk_bs_line(P, Q, 3);
}

void Domain(NK_SURFACE* s, double* d)
{
    d[0] = *s->node0->u;
    d[1] = *s->noden->u;
    d[2] = *s->node0->v;
    d[3] = *s->noden->v;
}
}  // namespace

// The unit square's sides, scrambled and reversed: the bilinear square.
TEST(nk_srf_coons, ScrambledSquare)
{
    NkStart();
    NK_SPLINE* top = Line(1, 1, 0, 1);
    NK_SPLINE* right = Line(1, 0, 1, 1);
    NK_SPLINE* left = Line(0, 1, 0, 0);
    NK_SPLINE* bottom = Line(1, 0, 0, 0);
    NK_SURFACE* s = nk_srf_coons_bs(top, left, right, bottom);
    ASSERT_NE(s, nullptr);
    double d[4];
    Domain(s, d);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const double u = d[0] + (d[1] - d[0]) * i / 4, v = d[2] + (d[3] - d[2]) * j / 4;
            double P[3];
            ASSERT_GE(nk_eval2_0(u, v, s, P), 0);
            EXPECT_NEAR(P[2], 0.0, 1e-12);
            EXPECT_GE(P[0], -1e-12);
            EXPECT_LE(P[0], 1 + 1e-12);
            EXPECT_GE(P[1], -1e-12);
            EXPECT_LE(P[1], 1 + 1e-12);
        }
    // The middle of the domain is the middle of the square, and u runs
    // along the first curve given (from (1, 1) to (0, 1)).
    double P[3];
    nk_eval2_0(0.5 * (d[0] + d[1]), 0.5 * (d[2] + d[3]), s, P);
    EXPECT_NEAR(P[0], 0.5, 1e-12);
    EXPECT_NEAR(P[1], 0.5, 1e-12);
    nk_eval2_0(d[0], d[2], s, P);
    EXPECT_NEAR(P[0], 1.0, 1e-12);
    EXPECT_NEAR(P[1], 1.0, 1e-12);
    nk_free_srf(&s);
    // The inputs are untouched.
    double E[3];
    nk_bs_end_pt(bottom, 1, E);
    EXPECT_EQ(E[0], 0.0);
    // Corners 2e-8 apart do not meet.
    NK_SPLINE* off = Line(1, 1 + 2e-8, 0, 1);
    EXPECT_EQ(nk_srf_coons_bs(off, left, right, bottom), nullptr);
    EXPECT_EQ(nk_srf_coons_bs(top, nullptr, nullptr, bottom), nullptr);
    for (NK_SPLINE* x : {top, right, left, bottom, off})
        nk_bs_free(&x);
}

// Three sides of a triangle: the side at the end of v is a single point.
TEST(nk_srf_coons, Triangle)
{
    NkStart();
    NK_SPLINE* a = Line(0, 0, 2, 0);
    NK_SPLINE* b = Line(2, 0, 1, 2);
    NK_SPLINE* c = Line(0, 0, 1, 2);
    NK_SURFACE* s = nk_srf_coons_bs(a, b, c, nullptr);
    ASSERT_NE(s, nullptr);
    double d[4], P[3], Q[3];
    Domain(s, d);
    nk_eval2_0(d[0], d[3], s, P);
    nk_eval2_0(d[1], d[3], s, Q);
    EXPECT_NEAR(P[0], 1.0, 1e-12);
    EXPECT_NEAR(P[1], 2.0, 1e-12);
    EXPECT_NEAR(nk_v_dist(P, Q, 3), 0.0, 1e-12);
    EXPECT_EQ(nk_q_srf_pole(s, 2), 1);
    nk_free_srf(&s);
    for (NK_SPLINE* x : {a, b, c})
        nk_bs_free(&x);
}

// Opposite sides of different degrees meet in the higher degree.
TEST(nk_srf_coons, MixedDegrees)
{
    NkStart();
    NK_SPLINE* a = Line(0, 0, 2, 0);
    NK_SPLINE* c = MakeSpline(3, 2, 0, 0, {0, 0, 1, 1}, {0, 2, 0, 1, 3, 1, 2, 2, 0});
    NK_SPLINE* b = Line(2, 0, 2, 2);
    NK_SPLINE* d = Line(0, 0, 0, 2);
    NK_SURFACE* s = nk_srf_coons_bs(a, b, c, d);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mu, 2);
    EXPECT_EQ(s->mv, 1);
    double dm[4], P[3];
    Domain(s, dm);
    // The side at the end of v is the quadratic itself.
    nk_eval2_0(0.5 * (dm[0] + dm[1]), dm[3], s, P);
    EXPECT_NEAR(P[0], 1.0, 1e-12);
    EXPECT_NEAR(P[1], 2.5, 1e-12);
    EXPECT_NEAR(P[2], 0.5, 1e-12);
    nk_free_srf(&s);
    for (NK_SPLINE* x : {a, b, c, d})
        nk_bs_free(&x);
}

TEST(nk_srf_coons, RuledSurfaceDomains)
{
    NkStart();
    NK_SPLINE* a = Line(0, 0, 2, 0);
    NK_SPLINE* b = Line(0, 3, 2, 3);
    NK_SURFACE* s = nk_srf_rul(a, b, 0, 0, 1);
    ASSERT_NE(s, nullptr);
    double d[4];
    Domain(s, d);
    EXPECT_NEAR(d[3] - d[2], 3.0, 1e-12);
    nk_free_srf(&s);
    EXPECT_EQ(nk_srf_rul(a, b, 0, 1, 2), nullptr);
    nk_bs_free(&a);
    nk_bs_free(&b);
}

}  // namespace nk_srf_coons_test
