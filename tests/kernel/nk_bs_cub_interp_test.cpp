// Tensor products of two splines and the counts of non-empty spans.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace {
// Pu + Pv - B0, the translational surface.
int Sum(void* data, const double* Pu, const double* Pv, double* out)
{
    const double* B0 = (const double*)data;
    for (int k = 0; k < 3; ++k)
        out[k] = Pu[k] + Pv[k] - B0[k];
    return 0;
}
}  // namespace

TEST(nk_bs_cub_interp, SurfaceFromSplinePair)
{
    NkStart();
    // A quarter circle (rational) along u, a quadratic with a double knot
    // along v.
    const double w = std::sqrt(0.5);
    NK_SPLINE* a = MakeSpline(3, 2, 1, 0, {0, 0, 1, 1}, {1, 0, 0, 1, 1, 1, 0, w, 0, 1, 0, 1});
    NK_SPLINE* b = MakeSpline(3, 2, 0, 0, {0, 0, 1, 1, 2, 2},
                              {0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3});
    NK_SURFACE* s = nk_srf_from_bs_pair(a, b, Sum, b->node0->Pw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dim, 3);
    EXPECT_EQ(s->ratu, 1);
    EXPECT_EQ(s->ratv, 0);
    EXPECT_EQ(s->nv, 3);
    EXPECT_EQ(nk_srf_nspan_u(s), 1);
    EXPECT_EQ(nk_srf_nspan_v(s), 2);  // the zero-length span is not counted
    // S(u, v) = A(u) + B(v) - B(0).
    for (double u : {0.0, 0.4, 1.0})
        for (double v : {0.0, 0.5, 1.5, 2.0}) {
            double S[3], A[4], B[3];
            ASSERT_GE(nk_eval2_0(u, v, s, S), 0);
            ASSERT_GE(nk_eval1_0(u, a, A), 0);
            ASSERT_GE(nk_eval1_0(v, b, B), 0);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(S[k], A[k] + B[k], 1e-12) << u << " " << v;
        }
    EXPECT_EQ(s->box->max[2], 3.0);
    EXPECT_EQ(nk_srf_from_bs_pair(a, nullptr, Sum, nullptr), nullptr);
    EXPECT_EQ(nk_srf_nspan_u(nullptr), 0);
    nk_free_srf(&s);
    nk_bs_free(&a);
    nk_bs_free(&b);
}
