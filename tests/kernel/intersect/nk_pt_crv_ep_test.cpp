// Point on a curve within a tolerance: nearest interior point and nearer
// end, the tolerance floor, pruning by boxes and zero-length spans.
#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

namespace nk_pt_crv_ep_test {

// The parabola through (0,0,0), (1,1,0), (2,0,0) as a quadratic on [0, 1]:
// C(t) = (2t, 2t(1 - t), 0).
static NK_CURVE* Parabola()
{
    return nk_bs_to_crv(MakeBs(3, 2, 0, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 0, 0}));
}

TEST(nk_pt_crv_ep, InteriorPointsAndTheToleranceFloor)
{
    NkStart();
    NK_CURVE* crv = Parabola();
    NK_PT_CRV_REC rec;
    int err = 7;
    // 0.5e-6 off the curve at t = 0.5: tol 0 is raised to 1e-6.
    const double P[3] = {1, 0.5 + 0.5e-6, 0};
    EXPECT_EQ(nk_pt_crv_ep(P, crv, nullptr, 0.0, &rec, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(rec.near_hit, 1);
    EXPECT_NEAR(rec.t_near, 0.5, 1e-9);
    EXPECT_NEAR(rec.d_near, 0.5e-6, 1e-12);
    EXPECT_EQ(rec.end_hit, 0);
    // 2e-6 off: not on, but the nearest interior point is still reported.
    const double Q[3] = {1, 0.5 + 2e-6, 0};
    EXPECT_EQ(nk_pt_crv_ep(Q, crv, nullptr, 1e-6, &rec, &err), 0);
    EXPECT_EQ(rec.near_hit, 1);
    EXPECT_NEAR(rec.d_near, 2e-6, 1e-12);
    nk_free_crv(&crv);
}

TEST(nk_pt_crv_ep, EndsAndTies)
{
    NkStart();
    NK_CURVE* crv = Parabola();
    NK_PT_CRV_REC rec;
    int err = 0;
    const double E[3] = {2, 0, 0};
    EXPECT_EQ(nk_pt_crv_ep(E, crv, nullptr, 1e-6, &rec, &err), 1);
    EXPECT_EQ(rec.end_hit, 1);
    EXPECT_DOUBLE_EQ(rec.t_end, 1.0);
    EXPECT_EQ(rec.near_hit, 1);
    EXPECT_NEAR(rec.t_near, 1.0, 1e-9);
    // Equally far from both ends: the start is the end reported.
    const double M[3] = {1, -0.5, 0};
    EXPECT_EQ(nk_pt_crv_ep(M, crv, nullptr, 1.2, &rec, &err), 1);
    EXPECT_EQ(rec.end_hit, 1);
    EXPECT_DOUBLE_EQ(rec.t_end, 0.0);
    EXPECT_NEAR(rec.d_end, std::sqrt(1.25), 1e-12);
    nk_free_crv(&crv);
}

TEST(nk_pt_crv_ep, BoxRejectLeavesTheRecord)
{
    NkStart();
    NK_CURVE* crv = Parabola();
    NK_PT_CRV_REC rec;
    rec.end_hit = rec.near_hit = 5;
    int err = 0;
    const double F[3] = {1, 3, 0};
    EXPECT_EQ(nk_pt_crv_ep(F, crv, nullptr, 0.1, &rec, &err), 0);
    EXPECT_EQ(rec.end_hit, 5);
    EXPECT_EQ(rec.near_hit, 5);
    nk_free_crv(&crv);
}

TEST(nk_pt_crv_ep, SecondSplineAndZeroLengthSpans)
{
    NkStart();
    // Two lines end to end: (0,0,0)-(1,0,0) on [0, 1], (1,0,0)-(1,2,0) on [1, 3].
    const double A[3] = {0, 0, 0}, B[3] = {1, 0, 0}, C[3] = {1, 2, 0};
    NK_SPLINE* s1 = nk_bs_line_t(0, 1, A, B, 3);
    NK_SPLINE* s2 = nk_bs_line_t(1, 3, B, C, 3);
    NK_CURVE* crv = nk_bs_to_crv(s1);
    nk_crv_add_bs(crv, s2);
    NK_PT_CRV_REC rec;
    int err = 0;
    const double P[3] = {1, 1.5, 0};
    const double t = 2.5;
    EXPECT_EQ(nk_pt_crv_ep(P, crv, &t, 1e-6, &rec, &err), 1);
    EXPECT_NEAR(rec.t_near, 2.5, 1e-9);
    EXPECT_EQ(nk_pt_crv_ep(P, crv, nullptr, 1e-6, &rec, &err), 1);
    EXPECT_NEAR(rec.t_near, 2.5, 1e-9);
    nk_free_crv(&crv);

    // A cubic with a double interior knot at 1 (a zero-length span there).
    NK_SPLINE* bs = MakeBs(2, 2, 0, {0, 0, 1, 1, 2, 2},
                           {0, 0, 1, 1, 2, 0, 3, 1, 4, 0});
    double X[2];
    nk_eval_bs_pt(1.5, bs, X);
    EXPECT_EQ(nk_pt_spline_ep(X, bs, 1e-6, &rec, &err), 1);
    EXPECT_NEAR(rec.t_near, 1.5, 1e-9);
    nk_eval_bs_pt(0.25, bs, X);
    EXPECT_EQ(nk_pt_spline_ep(X, bs, 1e-6, &rec, &err), 1);
    EXPECT_NEAR(rec.t_near, 0.25, 1e-9);
    nk_bs_free(&bs);
}

// A loose tolerance (a pedge's, say) reaches the end of an earlier spline:
// a later spline passing much nearer is the answer, not the first one
// within the tolerance. Three lines: (0,0,0)-(1,0,0) on [0, 1], up to
// (1.5,1,0) on [1, 2], down to (2,1e-7,0) on [2, 3] and back along
// y = 1e-7 to (-1,1e-7,0) on [3, 4], which passes 1e-7 from the first.
TEST(nk_pt_crv_ep, NearestOfTheSplinesWithinALooseTolerance)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {1, 0, 0}, C[3] = {1.5, 1, 0}, D[3] = {2, 1e-7, 0},
                 E[3] = {-1, 1e-7, 0};
    NK_CURVE* crv = nk_bs_to_crv(nk_bs_line_t(0, 1, A, B, 3));
    nk_crv_add_bs(crv, nk_bs_line_t(1, 2, B, C, 3));
    nk_crv_add_bs(crv, nk_bs_line_t(2, 3, C, D, 3));
    nk_crv_add_bs(crv, nk_bs_line_t(3, 4, D, E, 3));
    NK_PT_CRV_REC rec;
    int err = 0;
    // Beyond the first line's end, on the last line: 5e-4 from the end.
    const double P[3] = {1.0005, 1e-7, 0};
    EXPECT_EQ(nk_pt_crv_ep(P, crv, nullptr, 1e-3, &rec, &err), 1);
    const bool near = rec.near_hit && (!rec.end_hit || rec.d_near <= rec.d_end);
    EXPECT_TRUE(near);
    EXPECT_NEAR(near ? rec.t_near : rec.t_end, 3 + (2 - 1.0005) / 3, 1e-9);
    EXPECT_LT(near ? rec.d_near : rec.d_end, 1e-12);
    // Within the distance tolerance of the first line: its hit ends the
    // search, as before.
    const double Q[3] = {0.5, 1e-7, 0};
    EXPECT_EQ(nk_pt_crv_ep(Q, crv, nullptr, 1e-3, &rec, &err), 1);
    EXPECT_NEAR(rec.t_near, 0.5, 1e-9);
    nk_free_crv(&crv);
}

}  // namespace nk_pt_crv_ep_test
