// B-spline basis functions: exact values on a uniform cubic, partition of
// unity, the basis reproducing the evaluators' curves and surfaces (plain
// and rational, with derivatives), and the table routines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_bs_basis_test {

namespace {

struct Rows {
    std::vector<double> data;
    std::vector<double*> ptr;
    Rows(int n, int m) : data((size_t)(n + 1) * (m + 1)), ptr((size_t)n + 1)
    {
        for (int i = 0; i <= n; ++i)
            ptr[i] = data.data() + (size_t)i * (m + 1);
    }
};

}  // namespace

// On a uniform cubic span the values at its start are 1/6, 2/3, 1/6, 0;
// everywhere the values sum to 1 and every derivative row to 0; orders
// above the degree are zero rows.
TEST(nk_bs_basis, UniformCubicAndPartitionOfUnity)
{
    const double knots[] = {-2, -1, 0, 1, 2, 3};
    const double* K = knots + 2;  // the span [0, 1]
    double N[4];
    nk_bs_basis_drv(K, 3, 0.0, N, 0);
    const double want[4] = {1.0 / 6, 2.0 / 3, 1.0 / 6, 0};
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(N[j], want[j], 1e-15);
    nk_bs_basis_drv(K, 3, 0.0, N, 1);
    EXPECT_NEAR(N[0], -0.5, 1e-15);
    EXPECT_NEAR(N[2], 0.5, 1e-15);
    Rows r(5, 3);
    for (double x : {0.0, 0.3, 0.75, 1.0}) {
        nk_bs_basis_drvs(K, 3, x, r.ptr.data(), 5);
        for (int k = 0; k <= 5; ++k) {
            double s = 0;
            for (int j = 0; j < 4; ++j)
                s += r.ptr[k][j];
            EXPECT_NEAR(s, k == 0 ? 1.0 : 0.0, 1e-14) << "x=" << x << " order " << k;
        }
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(r.ptr[4][j], 0.0);
            EXPECT_EQ(r.ptr[5][j], 0.0);
        }
    }
    // A quadratic asked for 5 orders gives zero rows 3, 4 and 5.
    Rows q(5, 2);
    nk_bs_basis_drvs(K, 2, 0.4, q.ptr.data(), 5);
    for (int k = 3; k <= 5; ++k)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(q.ptr[k][j], 0.0);
}

// Sums of the basis (plain or rational) times the control points give the
// span evaluator's point and derivatives on a non-uniform rational cubic;
// with equal weights the rational basis is the plain one.
TEST(nk_bs_basis, ReproducesRationalCurve)
{
    NkStart();
    const std::vector<double> knots = {0, 0.5, 1, 2.5, 3, 4.5, 5};
    std::vector<double> pts;
    const double w[5] = {1, 2, 0.5, 1.5, 1};
    for (int i = 0; i < 5; ++i) {
        pts.push_back(i);
        pts.push_back(std::cos(i));
        pts.push_back(w[i]);
    }
    NK_SPLINE* bs = MakeSpline(2, 3, 1, 0, knots, pts);
    // Span [1, 2.5]: node0 (knot 2.5's predecessor) is at index 2.
    bs->node = bs->node0;
    const double* K = knots.data() + 2;
    const double t = 1.8;
    double D[4][2];
    double* Dp[4] = {D[0], D[1], D[2], D[3]};
    ASSERT_EQ(nk_eval_bs_span(t, 3, bs, Dp), 0);
    Rows N(3, 3), R(3, 3);
    nk_bs_basis_drvs(K, 3, t, N.ptr.data(), 3);
    const double* ww = w;
    nk_bs_rat_basis_drvs(3, N.ptr.data(), 3, ww, R.ptr.data());
    for (int k = 0; k <= 3; ++k)
        for (int c = 0; c < 2; ++c) {
            double s = 0;
            for (int j = 0; j < 4; ++j)
                s += R.ptr[k][j] * pts[(size_t)j * 3 + c];
            EXPECT_NEAR(s, D[k][c], 1e-11 * (1 + std::fabs(D[k][c]))) << "order " << k;
        }
    const double ones[4] = {3, 3, 3, 3};
    nk_bs_rat_basis_drvs(3, N.ptr.data(), 3, ones, R.ptr.data());
    for (int k = 0; k <= 3; ++k)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(R.ptr[k][j], N.ptr[k][j], 1e-13);
    nk_bs_free(&bs);
}

// The tensor products and the rational surface basis reproduce the sphere
// octant's partials.
TEST(nk_bs_basis, SurfaceTables)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = MakeSphereOctant(2);
    const double kn[4] = {0, 0, 1, 1};
    const double* K = kn + 1;  // span [0, 1]
    double W[3][3], P[3][3][3];
    double* Wr[3] = {W[0], W[1], W[2]};
    int j = 0;
    for (NK_SNODE* r = s->node0; r; r = r->vnext, ++j) {
        int i = 0;
        for (NK_SNODE* q = r; q; q = q->unext, ++i) {
            W[i][j] = q->Pw[3];
            for (int c = 0; c < 3; ++c)
                P[i][j][c] = q->Pw[c];
        }
    }
    const double u = 0.3, v = 0.6;
    double S[6][3];
    double* Sp[6] = {S[0], S[1], S[2], S[3], S[4], S[5]};
    nk_srf_find_span(u, v, s);
    ASSERT_EQ(nk_eval_srf_span(u, v, 2, 2, s, Sp), 1);
    const struct { int du, dv, entry; } orders[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 3}, {1, 1, 4},
                                                    {2, 0, 2}, {0, 2, 5}};
    double out[3][3];
    double* o[3] = {out[0], out[1], out[2]};
    for (const auto& ord : orders) {
        ASSERT_EQ(nk_srf_rat_basis_tab(K, K, Wr, 2, 2, u, v, o, ord.du, ord.dv), 0);
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    sum += out[a][b] * P[a][b][c];
            EXPECT_NEAR(sum, S[ord.entry][c], 1e-12) << ord.du << "," << ord.dv;
        }
    }
    // Plain products: Nu'(u) Nv(v) of the Bernstein basis.
    double T[3][3];
    double* Tr[3] = {T[0], T[1], T[2]};
    double** l0[2] = {nullptr, nullptr};
    double** l1[2] = {Tr, nullptr};
    double*** out4[2] = {(double***)l0, (double***)l1};
    ASSERT_EQ(nk_srf_basis_tab(K, K, 2, 2, u, v, out4, 1, 0), 0);
    EXPECT_NEAR(T[0][1], -2 * (1 - u) * 2 * v * (1 - v), 1e-15);
    EXPECT_EQ(nk_srf_basis_tab(K, K, 0, 2, u, v, out4, 1, 0), -2);
    EXPECT_EQ(nk_srf_rat_basis_tab(K, K, Wr, 0, 2, u, v, o, 0, 0), 1);
    nk_free_srf(&s);
}

TEST(nk_bs_basis, TableSizes)
{
    NK_BASIS_TAB* t = nk_bld_basis_tab();
    EXPECT_EQ(t->m, -1);
    EXPECT_EQ(nk_basis_tab_size(t, 3, 2), 0);
    EXPECT_EQ(t->m, 3);
    t->rows[2][3] = 1;
    EXPECT_EQ(nk_basis_tab_size(t, 2, 1), 0);  // large enough: kept
    EXPECT_EQ(t->m, 3);
    EXPECT_EQ(nk_basis_tab_size(t, -1, 1), -1);
    EXPECT_EQ(nk_basis_tab_size(t, 3, -1), -1);
    EXPECT_EQ(nk_basis_tab_size(t, 0, 1), -2);
    EXPECT_EQ(t->rows, nullptr);
    nk_free_basis_tab(&t);
    NK_BASIS_TAB3* t3 = nk_bld_basis_tab3();
    EXPECT_EQ(nk_basis_tab3_size(t3, 2, 1, 3, 2), 0);
    t3->ent[1][2][2][3] = 5;
    EXPECT_EQ(nk_basis_tab3_size(t3, 2, 1, 3, 3), 0);  // grown to exactly that
    EXPECT_EQ(t3->dv, 3);
    t3->ent[1][3][2][3] = 5;
    EXPECT_EQ(nk_basis_tab3_size(t3, 0, 0, 0, 0), -2);
    nk_free_basis_tab3(&t3);
    EXPECT_EQ(t3, nullptr);
}

}  // namespace nk_bs_basis_test
