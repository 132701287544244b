// Hermite splines and least-squares fits of control points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_bs_fit_test {

namespace {
// A derivative grid of k points with orders 0 .. n (2-D values).
struct Grid {
    std::vector<double> vals;
    std::vector<NK_DRV_NODE> nd;
    Grid(int k, int n, const std::vector<double>& v) : vals(v), nd((size_t)(k * (n + 1)))
    {
        for (int i = 0; i < k; ++i)
            for (int j = 0; j <= n; ++j) {
                NK_DRV_NODE& a = nd[(size_t)(i * (n + 1) + j)];
                a.Pw = &vals[(size_t)(2 * (i * (n + 1) + j))];
                a.unext = j < n ? &nd[(size_t)(i * (n + 1) + j + 1)] : nullptr;
                a.vnext = i + 1 < k ? &nd[(size_t)((i + 1) * (n + 1) + j)] : nullptr;
            }
    }
};
}  // namespace

// Positions and first derivatives at three parameters: a C1 cubic with a
// double interior knot that matches both, from either side.
TEST(nk_bs_fit, CubicHermite)
{
    NkStart();
    const double t[3] = {0, 1, 3};
    Grid g(3, 1, {0, 0, 1, 0, 1, 1, 0, 2, 2, 0, 1, -1});
    NK_SPLINE* bs = nk_bs_hermite(3, 1, 2, t, g.nd.data());
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->m, 3);
    EXPECT_EQ(bs->n, 3);  // one of them of zero length
    EXPECT_EQ(bs->node0->next->t, bs->node0->next->next->t);  // the double knot
    for (int i = 0; i < 3; ++i) {
        double P[2], D[2];
        nk_eval1_1(t[i], bs, P, D);
        EXPECT_NEAR(P[0], g.vals[(size_t)(4 * i)], 1e-12) << i;
        EXPECT_NEAR(P[1], g.vals[(size_t)(4 * i + 1)], 1e-12) << i;
        EXPECT_NEAR(D[0], g.vals[(size_t)(4 * i + 2)], 1e-12) << i;
        EXPECT_NEAR(D[1], g.vals[(size_t)(4 * i + 3)], 1e-12) << i;
        if (i == 1) {
            nk_eval1_1_l(t[i], bs, P, D);
            EXPECT_NEAR(D[0], 0.0, 1e-12);
            EXPECT_NEAR(D[1], 2.0, 1e-12);
        }
    }
    nk_bs_free(&bs);
    EXPECT_EQ(nk_bs_hermite(1, 1, 2, t, g.nd.data()), nullptr);
    EXPECT_EQ(nk_bs_hermite(3, -1, 2, t, g.nd.data()), nullptr);
}

// Two points with derivatives up to 2: one quintic Bezier piece.
TEST(nk_bs_fit, QuinticPiece)
{
    NkStart();
    const double t[2] = {1, 3};
    Grid g(2, 2, {0, 0, 1, 2, 0, 1, 4, 1, 0, -1, 2, 0});
    NK_SPLINE* bs = nk_bs_hermite(2, 2, 2, t, g.nd.data());
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->m, 5);
    EXPECT_EQ(bs->n, 1);
    for (int i = 0; i < 2; ++i) {
        double P[2], D1[2], D2[2];
        nk_eval1_2(t[i], bs, P, D1, D2);
        const double* v = &g.vals[(size_t)(6 * i)];
        for (int c = 0; c < 2; ++c) {
            EXPECT_NEAR(P[c], v[c], 1e-12);
            EXPECT_NEAR(D1[c], v[2 + c], 1e-12);
            EXPECT_NEAR(D2[c], v[4 + c], 1e-12);
        }
    }
    nk_bs_free(&bs);
}

TEST(nk_bs_fit, LeastSquaresControlPoints)
{
    NkStart();
    NK_SPLINE* bs = MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 9, 9, 9, 9, 3, 0});
    const double A[2] = {1, 1}, B[2] = {2, 1};
    double* P[2] = {(double*)A, (double*)B};
    const double t[2] = {1.0 / 3, 2.0 / 3};
    int err = -1;
    nk_bs_lsq_cpts(bs, 2, t, P, 1, 1, &err);
    EXPECT_EQ(err, 0);
    const double want[4][2] = {{0, 0}, {1, 1.5}, {2, 1.5}, {3, 0}};
    NK_NODE* p = bs->node0;
    for (int i = 0; i < 4; ++i, p = p->next) {
        EXPECT_NEAR(p->Pw[0], want[i][0], 1e-12) << i;
        EXPECT_NEAR(p->Pw[1], want[i][1], 1e-12) << i;
    }
    // One point for two free control points leaves the system singular:
    // err 2 and the spline as it was.
    nk_bs_lsq_cpts(bs, 1, t, P, 1, 1, &err);
    EXPECT_EQ(err, 2);
    EXPECT_NEAR(bs->node0->next->Pw[1], 1.5, 1e-12);
    nk_bs_free(&bs);
    // Degree 20: the band would be too wide; nothing changes.
    std::vector<double> knots(40, 0.0), pts(42, 1.0);
    for (int i = 20; i < 40; ++i)
        knots[(size_t)i] = 1.0;
    bs = MakeSpline(2, 20, 0, 0, knots, pts);
    nk_bs_lsq_cpts(bs, 2, t, P, 1, 1, &err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(bs->node0->next->Pw[0], 1.0);
    nk_bs_free(&bs);
}

}  // namespace nk_bs_fit_test
