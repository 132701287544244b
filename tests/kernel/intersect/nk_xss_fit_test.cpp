// Fitting traced chains of intersection points as rational cubic curves:
// a straight chain, an elliptic arc of a cylinder cut by a plane, forms
// restored after the fit, and appending to a spline of the wrong kind.
#include "tests/kernel/nk_xss_fixture.h"

#include <cmath>

namespace nk_xss_fit_test {

// A chain point at P with tangent T, its parameters found on both surfaces.
static NK_XSS_PT* AddPt(NK_XSS_PT** ring, NK_SURFACE* A, NK_SURFACE* B, const double* P,
                        const double* T, int code)
{
    // The new point goes between the ring's tail and its head, so the ring keeps the order of the
    // calls and (*ring)->prev is the latest point. On an empty ring both neighbours are null and
    // the point becomes the head.
    NK_XSS_PT* p =
        (NK_XSS_PT*)nk_bld_dbl(*ring, *ring ? (*ring)->prev : nullptr, sizeof(NK_XSS_PT));
    if (!*ring)
        *ring = p;
    p->code = code;
    nk_v_copy(P, p->P, 3);
    nk_v_copy(T, p->T, 3);
    p->T[0] = T[0], p->T[1] = T[1], p->T[2] = T[2];
    // Must come before nk_srf_dir_to_uv below, so that du and dv belong to a unit tangent; callers
    // may pass T of another length.
    nk_v_unit(p->T, 3);
    NK_XSS_GRP* g[2] = {&p->grpA, &p->grpB};
    NK_SURFACE* s[2] = {A, B};
    for (int i = 0; i < 2; ++i) {
        // Newton starts from (0.5, 0.5) for each point, so P has to be reachable from there on
        // both surfaces.
        double uv[2] = {0.5, 0.5}, S[3], duv[2];
        EXPECT_EQ(nk_srf_pt_newton(s[i], P, &uv[0], &uv[1], S, 1e-12), 1);
        int err = 0;
        EXPECT_EQ(nk_srf_dir_to_uv(s[i], p->T, uv, duv, &err), 1);
        g[i]->u = uv[0], g[i]->v = uv[1], g[i]->du = duv[0], g[i]->dv = duv[1];
    }
    return p;
}

// Sets up the input of the fit: work and header get the same surfaces and tolerance, and the whole
// ring becomes one chain from its head to its tail. The ring must not be empty, since ring->prev
// is read.
struct FitRun {
    NK_XSS_WORK work = {};
    NK_XSS_HEADER hdr = {};
    FitRun(NK_SURFACE* A, NK_SURFACE* B, NK_XSS_PT* ring, double ftol)
    {
        work.srfA = A, work.srfB = B, work.ftol = ftol;
        hdr.srfA = A, hdr.srfB = B, hdr.ftol = ftol;
        nk_xss_add_pseg(&hdr.pseg0, ring, ring->prev, 0, 0, 0, 0);
    }
    ~FitRun() { nk_xss_free_segs(&hdr); }
};

TEST(nk_xss_fit, StraightChainIsOnePiece)
{
    NkStart();
    NK_SURFACE* A = FlatGrid(1, 1);
    const double P00[3] = {0.5, 0, -1}, P10[3] = {0.5, 1, -1}, P01[3] = {0.5, 0, 1},
                 P11[3] = {0.5, 1, 1};
    NK_SURFACE* B = Bilinear(0, P00, P10, P01, P11);
    const double T[3] = {0, 1, 0}, Q0[3] = {0.5, 0.1, 0}, Q1[3] = {0.5, 0.9, 0};
    NK_XSS_PT* ring = nullptr;
    AddPt(&ring, A, B, Q0, T, -1);
    AddPt(&ring, A, B, Q1, T, 1);
    A->formu = 2;  // a periodic form is seen as closed and restored
    FitRun f(A, B, ring, 1e-3);
    int err = 0;
    nk_xss_fit_branches(&f.work, &f.hdr, nullptr, 1, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(A->formu, 2);
    A->formu = 0;
    ASSERT_NE(f.hdr.cseg0, nullptr);
    // A ring whose only record points to itself: one curve came out.
    EXPECT_EQ(f.hdr.cseg0->next, f.hdr.cseg0);
    NK_CURVE* c = f.hdr.cseg0->crv;
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->nbs, 1);
    NK_SPLINE* bs = c->bs0;
    EXPECT_EQ(bs->n, 1);
    EXPECT_EQ(bs->m, 3);
    // Inner points at thirds of the chord, weights 1.
    NK_NODE* n1 = bs->node0->next;
    // The chord runs from y = 0.1 to 0.9, so the inner points lie at 0.3667 and 0.6333.
    EXPECT_NEAR(n1->Pw[1], 0.1 + 0.8 / 3.0, 1e-9);
    EXPECT_NEAR(n1->next->Pw[1], 0.9 - 0.8 / 3.0, 1e-9);
    EXPECT_NEAR(n1->Pw[3], 1.0, 1e-9);
    nk_free_srf(&A);
    nk_free_srf(&B);
}

TEST(nk_xss_fit, CylinderCutByPlaneWithinTolerance)
{
    NkStart();
    NK_SURFACE* A = Sheet(1, [](double x, double) { return 0.5 + 0.3 * x; });
    NK_SURFACE* B = QuarterCylinder();
    NK_XSS_PT* ring = nullptr;
    const int n = 5;
    for (int i = 0; i < n; ++i) {
        // Angles 0.1 to 1.4 in steps of 0.325, inside the quarter circle.
        const double f = 0.1 + 1.3 * i / (n - 1);
        const double P[3] = {std::cos(f), std::sin(f), 0.5 + 0.3 * std::cos(f)};
        // The derivative of P by f, not of unit length.
        const double T[3] = {-std::sin(f), std::cos(f), -0.3 * std::sin(f)};
        AddPt(&ring, A, B, P, T, i == 0 ? -1 : i == n - 1 ? 1 : 0);
    }
    const double ftol = 1e-3;
    FitRun fr(A, B, ring, ftol);
    int err = 0;
    nk_xss_fit_branches(&fr.work, &fr.hdr, nullptr, 1, &err);
    EXPECT_EQ(err, 0);
    ASSERT_NE(fr.hdr.cseg0, nullptr);
    NK_CURVE* c = fr.hdr.cseg0->crv;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->form, 0);
    // From the start of the first spline to the end of the last, however many pieces the fit made.
    const double t0 = *c->bs0->node0->t, t1 = *c->bs0->prev->noden->t;
    double worst = 0.0;
    for (int k = 0; k <= 400; ++k) {
        double P[3];
        ASSERT_GE(nk_eval_crv_pt(t0 + (t1 - t0) * k / 400.0, c, P), 0);
        const double dc = std::fabs(std::hypot(P[0], P[1]) - 1.0);
        // The vertical gap to the plane divided by sqrt(1 + 0.3^2) is the perpendicular distance.
        const double dp = std::fabs(P[2] - 0.5 - 0.3 * P[0]) / std::sqrt(1.09);
        worst = std::max(worst, std::max(dc, dp));
    }
    EXPECT_LT(worst, ftol);
    double E[3];
    nk_eval_crv_pt(t1, c, E);
    // The end point must be met far more closely than ftol; 1.4 is the last chain angle.
    EXPECT_NEAR(E[0], std::cos(1.4), 1e-9);
    EXPECT_NEAR(E[1], std::sin(1.4), 1e-9);
    nk_free_srf(&A);
    nk_free_srf(&B);
}

TEST(nk_xss_fit, AppendRefusesAPolynomialSpline)
{
    NkStart();
    NK_SPLINE* bs = MakeCubic(2);
    const int n = bs->n;
    NK_CUB_SEG seg = {};
    int err = 0;
    // A refusal returns 0 but leaves err at 0, so only the return value tells of it.
    EXPECT_EQ(nk_cub_seg_append(bs, nullptr, nullptr, &seg, 1e-3, &err), 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(bs->n, n);
    nk_bs_free(&bs);
}

}  // namespace nk_xss_fit_test
