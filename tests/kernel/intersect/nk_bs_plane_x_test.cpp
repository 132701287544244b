// Plane crossings of a spline over its whole domain and over one span.
#include "tests/kernel/nk_eval_fixture.h"

namespace nk_bs_plane_x_test {

// A cubic line from (0,0,0) to (3,0,0) on [0, 3] with two spans, its
// control points uneven so that the speed varies.
static NK_SPLINE* CurvedLine()
{
    return MakeSpline(3, 3, 0, 0, {0, 0, 0, 1, 3, 3, 3},
                      {0, 0, 0, 0.2, 0, 0, 1.5, 0.5, 0, 2.5, 0, 0, 3, 0, 0});
}

TEST(nk_bs_plane_x, StraightSplineFoundInTwoSteps)
{
    NkStart();
    const double P[3] = {0, 0, 0}, Q[3] = {4, 0, 0};
    NK_SPLINE* bs = MakeLine(3, P, Q, 0, 4);
    const double X[3] = {1.3, 5, 7}, N[3] = {1, 0, 0};
    double t = 3.5, out[3];
    EXPECT_EQ(nk_bs_plane_newton(bs, &t, X, N, out, 1e-9), 2);
    EXPECT_NEAR(t, 1.3, 1e-12);
    EXPECT_NEAR(out[0], 1.3, 1e-12);
    // One span only: the same answer, the current node kept.
    bs->node = bs->node0;
    NK_NODE* keep = bs->node;
    t = 0.1;
    EXPECT_EQ(nk_bs_plane_newton_span(bs, &t, X, N, out, 1e-9), 2);
    EXPECT_NEAR(t, 1.3, 1e-12);
    EXPECT_EQ(bs->node, keep);
    // A plane containing the line: no crossing, t untouched.
    const double Nt[3] = {0, 1, 0};
    t = 2.0;
    EXPECT_EQ(nk_bs_plane_newton(bs, &t, X, Nt, out, 1e-9), 0);
    EXPECT_EQ(t, 2.0);
    nk_bs_free(&bs);
}

TEST(nk_bs_plane_x, WholeDomainCrossesSpans)
{
    NkStart();
    NK_SPLINE* bs = CurvedLine();
    const double N[3] = {1, 0, 0};
    for (double x : {0.3, 1.7, 2.9}) {
        const double X[3] = {x, 1, 1};
        double t = 0.0, out[3];
        ASSERT_GT(nk_bs_plane_newton(bs, &t, X, N, out, 1e-10), 0) << x;
        EXPECT_NEAR(out[0], x, 1e-9);
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, 3.0);
    }
    // A plane beyond the end: the ends are tried, then failure.
    const double far[3] = {9, 0, 0};
    double t = 1.0;
    EXPECT_EQ(nk_bs_plane_newton(bs, &t, far, N, nullptr, 1e-10), 0);
    EXPECT_EQ(t, 1.0);
    // The bracketing finder on the same function.
    const double X[3] = {1.7, 0, 0};
    const double r = nk_bs_plane_zeroin(bs, 0.0, 3.0, 1.7, -1.3, X, N, 1e-12);
    double C[3];
    nk_eval_bs_pt(r, bs, C);
    EXPECT_NEAR(C[0], 1.7, 1e-9);
    nk_bs_free(&bs);
}

}  // namespace nk_bs_plane_x_test
