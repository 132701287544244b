// Derivative composition: every table routine checked on geometry whose
// composed quantity is known exactly (the unit normal of a sphere is its
// point over the radius, a planar patch has a constant normal, a path on
// (u, v, uv) is a polynomial), foot points and intersection curves against
// the curves they must reproduce.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_srf_deriv_test {

namespace {
struct SrfDeriv : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// Wanted entries of an (n, n) table.
bool Wanted(int k, int l, int n)
{
    return k <= n && l <= n && k + l <= n;
}

void ExpectNear3(const double* got, const double* want, double tol, const char* what, int k,
                 int l = 0)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tol) << what << " (" << k << ", " << l << ") c=" << c;
}

// A table over local storage.
struct Tab {
    double P[5][5][3] = {};
    NK_DRV_TAB t;
    Tab()
    {
        for (int k = 0; k < 5; ++k)
            for (int l = 0; l < 5; ++l)
                t[k][l] = P[k][l];
    }
};
}  // namespace

// N = Su x Sv made unit on a sphere of radius 2 equals S / 2 in every
// derivative: cross product, dot product, square root and quotient at
// once; the offset by d is then S (1 + d / 2), or S (1 - d / 2) flipped.
TEST_F(SrfDeriv, SphereNormalAndOffset)
{
    const double r = 2;
    NK_SURFACE* s = MakeSphereOctant(r);
    NK_DRV_GRID4 g;
    NK_DRV_NODE* grid = nk_init_drv_grid4(&g);
    ASSERT_GE(nk_eval_srf_grid(0.3, 0.4, 4, 4, s, grid), 0);
    const int n = 3;
    NK_DRV_TAB S, Su, Sv;
    ASSERT_EQ(nk_drv_table(grid, S, n, n), 1);
    ASSERT_EQ(nk_drv_table(grid->unext, Su, n, n), 1);
    ASSERT_EQ(nk_drv_table(grid->vnext, Sv, n, n), 1);
    EXPECT_EQ(S[2][2], nullptr);  // beyond total order 3
    Tab N, U, O, F;
    nk_drv_cross(Su, Sv, N.t, n, n);
    int err = 0;
    nk_drv_unit(N.t, U.t, n, n, 3, &err);
    ASSERT_EQ(err, 0);
    nk_drv_offset(grid, 0.5, 0, O.t, n - 1, n - 1, &err);
    ASSERT_EQ(err, 0);
    nk_drv_offset(grid, 0.5, 1, F.t, n - 1, n - 1, &err);
    ASSERT_EQ(err, 0);
    for (int k = 0; k <= n; ++k)
        for (int l = 0; l <= n; ++l) {
            if (!Wanted(k, l, n))
                continue;
            double want[3];
            nk_v_scale(1 / r, S[k][l], want, 3);
            ExpectNear3(U.P[k][l], want, 1e-9, "unit normal", k, l);
            if (!Wanted(k, l, n - 1))
                continue;
            nk_v_scale(1.25, S[k][l], want, 3);
            ExpectNear3(O.P[k][l], want, 1e-9, "offset", k, l);
            nk_v_scale(0.75, S[k][l], want, 3);
            ExpectNear3(F.P[k][l], want, 1e-9, "flipped offset", k, l);
        }
    // The offset needs one order more than the grid holds.
    nk_drv_offset(grid, 0.5, 0, O.t, 4, 4, &err);
    EXPECT_EQ(err, 1);
    nk_free((void**)&s);
}

// A planar biquadratic patch with an uneven parametrisation: the unit
// normal is constant, so every entry beyond order 0 is zero.
TEST_F(SrfDeriv, PlanarPatchNormalIsConstant)
{
    NK_SURFACE* s = MakeSurface(3, 0, 2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1},
                                {0, 0, 0, 1, 0.3, 0, 3, -0.5, 0,  //
                                 0.2, 1, 0, 1.4, 1.9, 0, 2.5, 1.2, 0,  //
                                 -0.3, 2.2, 0, 1, 3, 0, 3.1, 2.6, 0});
    NK_DRV_GRID4 g;
    NK_DRV_NODE* grid = nk_init_drv_grid4(&g);
    ASSERT_GE(nk_eval_srf_grid(0.6, 0.35, 3, 3, s, grid), 0);
    NK_DRV_TAB Su, Sv;
    nk_drv_table(grid->unext, Su, 2, 2);
    nk_drv_table(grid->vnext, Sv, 2, 2);
    Tab N, U;
    nk_drv_cross(Su, Sv, N.t, 2, 2);
    int err = 0;
    nk_drv_unit(N.t, U.t, 2, 2, 3, &err);
    ASSERT_EQ(err, 0);
    const double up[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
    ExpectNear3(U.P[0][0], up, 1e-14, "normal", 0);
    for (int k = 0; k <= 2; ++k)
        for (int l = 0; l <= 2; ++l)
            if ((k || l) && Wanted(k, l, 2))
                ExpectNear3(U.P[k][l], zero, 1e-12, "normal", k, l);
    nk_free((void**)&s);
}

// A zero weight and a negative square make the hook report their routine.
TEST_F(SrfDeriv, QuotientAndRootRefuseDegenerateValues)
{
    Tab A, S;
    A.P[0][0][0] = 1;
    NK_DRV_STAB w = {}, f = {};
    int err = 0;
    nk_drv_quot(A.t, w, S.t, 1, 1, 3, &err);
    EXPECT_EQ(err, 4191);
    f[0][0] = -1;
    err = 0;
    nk_drv_sqrt(f, f, 1, 1, &err);
    EXPECT_EQ(err, 4195);
}

// On the bilinear patch (u, v, uv) the path (t^2, t^3) is (t^2, t^3, t^5):
// exact derivatives up to order 4; orders 5 and 6 are not composed.
TEST_F(SrfDeriv, ChainRuleOnPolynomialPath)
{
    const double P00[] = {0, 0, 0}, P10[] = {1, 0, 0}, P01[] = {0, 1, 0}, P11[] = {1, 1, 1};
    NK_SURFACE* s = Bilinear(0, P00, P10, P01, P11);
    const double t = 0.7;
    NK_DRV_GRID4 g;
    NK_DRV_NODE* grid = nk_init_drv_grid4(&g);
    ASSERT_GE(nk_eval_srf_grid(t * t, t * t * t, 4, 4, s, grid), 0);
    double uvp[5][3] = {{t * t, t * t * t}, {2 * t, 3 * t * t}, {2, 6 * t}, {0, 6}, {0, 0}};
    NK_CPOINT uvc[5], oc[7];
    double out[7][3];
    NK_CPOINT* uv = nk_set_drv_list_ary(uvc, uvp[0], 4, 3);
    NK_CPOINT* o = nk_set_drv_list_ary(oc, out[0], 6, 3);
    for (auto& row : out)
        row[0] = row[1] = row[2] = 99;
    nk_drv_on_crv(uv, grid, o, 6, 3);
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
    const double want[7][3] = {{t2, t3, t5},          {2 * t, 3 * t2, 5 * t4},
                               {2, 6 * t, 20 * t3},   {0, 6, 60 * t2},
                               {0, 0, 120 * t},       {0, 0, 0},
                               {0, 0, 0}};
    for (int k = 0; k <= 6; ++k)
        ExpectNear3(out[k], want[k], 1e-12, "C", k);
    nk_free((void**)&s);
}

// The foot of C(t) on a sphere of radius 1.5 is 1.5 C / |C|: the composed
// derivatives of the foot and of its offset against differences of that.
TEST_F(SrfDeriv, FootPointOnSphere)
{
    const double r = 1.5;
    NK_SURFACE* s = MakeSphereOctant(r);
    auto C = [](double t, double* X) {
        nk_v_set3(X, 2 + t, 1 + 0.5 * t * t, 1.5 + 0.3 * t * t * t);
    };
    auto F = [&](double t, double* X) {
        C(t, X);
        nk_v_scale(r / nk_v_len(X, 3), X, X, 3);
    };
    const double t = 0.4;
    double cp[4][3] = {}, X[3];
    C(t, cp[0]);
    nk_v_set3(cp[1], 1, t, 0.9 * t * t);
    nk_v_set3(cp[2], 0, 1, 1.8 * t);
    nk_v_set3(cp[3], 0, 0, 1.8);
    double u = 0.3, v = 0.3, Q[3];
    ASSERT_EQ(nk_srf_foot_iter(s, cp[0], &u, &v, Q), 0);
    F(t, X);
    ExpectNear3(Q, X, 1e-10, "foot", 0);
    NK_DRV_GRID4 g;
    NK_DRV_NODE* grid = nk_init_drv_grid4(&g);
    ASSERT_GE(nk_eval_srf_grid(u, v, 4, 4, s, grid), 0);
    NK_CPOINT cc[4], sc[4], dc[4], uc[4];
    double sp[4][3], dp[4][3], up[4][3] = {{u, v}};
    NK_CPOINT* cl = nk_set_drv_list_ary(cc, cp[0], 3, 3);
    NK_CPOINT* sl = nk_set_drv_list_ary(sc, sp[0], 3, 3);
    NK_CPOINT* dl = nk_set_drv_list_ary(dc, dp[0], 3, 3);
    NK_CPOINT* ul = nk_set_drv_list_ary(uc, up[0], 3, 3);
    ASSERT_EQ(nk_drv_foot(cl, grid, ul, sl, dl, 3), 0);
    EXPECT_EQ(up[0][0], u);  // the foot's own parameters are the caller's
    const double h = 1e-3;
    double Fm2[3], Fm[3], F0[3], Fp[3], Fp2[3];
    F(t - 2 * h, Fm2);
    F(t - h, Fm);
    F(t, F0);
    F(t + h, Fp);
    F(t + 2 * h, Fp2);
    double d1[3], d2[3], d3[3];
    for (int c = 0; c < 3; ++c) {
        d1[c] = (Fm2[c] - 8 * Fm[c] + 8 * Fp[c] - Fp2[c]) / (12 * h);
        d2[c] = (Fp[c] - 2 * F0[c] + Fm[c]) / (h * h);
        d3[c] = (Fp2[c] - 2 * Fp[c] + 2 * Fm[c] - Fm2[c]) / (2 * h * h * h);
    }
    ExpectNear3(sp[0], F0, 1e-10, "S", 0);
    ExpectNear3(sp[1], d1, 1e-9, "S", 1);
    ExpectNear3(sp[2], d2, 1e-6, "S", 2);
    ExpectNear3(sp[3], d3, 1e-5, "S", 3);
    for (int k = 0; k <= 3; ++k) {
        double want[3];
        nk_v_sub(sp[k], cp[k], want, 3);
        ExpectNear3(dp[k], want, 1e-12, "D", k);
    }
    // The (u, v) derivatives map onto the surface derivative.
    double T[3];
    nk_v_lin2(up[1][0], grid->unext->Pw, up[1][1], grid->vnext->Pw, T, 3);
    ExpectNear3(T, sp[1], 1e-12, "Su u' + Sv v'", 1);
    nk_free((void**)&s);
}

// Sphere of radius 1 and the plane z = 0.5 meet in the circle of radius
// sqrt(0.75); expressed in the angle of that circle as reference curve,
// the intersection's derivatives are the circle's own.
TEST_F(SrfDeriv, IntersectionCurveInReferenceParameter)
{
    NK_SURFACE* sph = MakeSphereOctant(1);
    const double P00[] = {0, 0, 0.5}, P10[] = {1, 0, 0.5}, P01[] = {0, 1, 0.5},
                 P11[] = {1, 1, 0.5};
    NK_SURFACE* pln = Bilinear(0, P00, P10, P01, P11);
    const double rho = std::sqrt(0.75), th = 0.6, c = std::cos(th), sn = std::sin(th);
    double ref[4][3] = {{rho * c, rho * sn, 0.5},
                        {-rho * sn, rho * c, 0},
                        {-rho * c, -rho * sn, 0},
                        {rho * sn, -rho * c, 0}};
    double u = 0.5, v = 0.5, S[3];
    ASSERT_EQ(nk_srf_pt_newton(sph, ref[0], &u, &v, S, 1e-12), 1);
    NK_DRV_GRID2 ga, gb;
    NK_DRV_NODE* gridA = nk_init_drv_grid2(&ga);
    NK_DRV_NODE* gridB = nk_init_drv_grid2(&gb);
    ASSERT_GE(nk_eval_srf_grid(u, v, 2, 2, sph, gridA), 0);
    ASSERT_GE(nk_eval_srf_grid(ref[0][0], ref[0][1], 2, 2, pln, gridB), 0);
    NK_CPOINT rc[4], oc[3];
    double out[3][3];
    NK_CPOINT* rl = nk_set_drv_list_ary(rc, ref[0], 3, 3);
    NK_CPOINT* ol = nk_set_drv_list_ary(oc, out[0], 2, 3);
    int err = 0;
    nk_drv_ssx_crv(gridA, gridB, rl, ol, 2, &err);
    ASSERT_EQ(err, 0);
    for (int k = 0; k <= 2; ++k)
        ExpectNear3(out[k], ref[k], 1e-9, "C", k);
    // Along q the curve's speed is fixed by q . C' = 1.
    const double q[3] = {0, 2, 0};
    nk_drv_ssx(gridA, gridB, ol, q, 2, &err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(nk_v_dot(q, out[1], 3), 1, 1e-12);
    EXPECT_NEAR(nk_v_dot(q, out[2], 3), 0, 1e-12);
    nk_drv_ssx(gridA, gridB, ol, q, 3, &err);
    EXPECT_EQ(err, 2);
    nk_free((void**)&sph);
    nk_free((void**)&pln);
}

// P(s) = (1.3 cos 2s, 1.3 sin 2s, 4 s^2) meets the normal plane of the unit
// circle Q(t) = (cos t, sin t, 0) at s = t / 2, so in t it is (1.3 cos t,
// 1.3 sin t, t^2): P lies off Q, and its own speed is doubled.
TEST_F(SrfDeriv, FootParameterOfOffsetCurve)
{
    const double t = 0.7, s = t / 2, c2 = std::cos(2 * s), s2 = std::sin(2 * s);
    double P[4][3] = {{1.3 * c2, 1.3 * s2, 4 * s * s},
                      {-2.6 * s2, 2.6 * c2, 8 * s},
                      {-5.2 * c2, -5.2 * s2, 8},
                      {10.4 * s2, -10.4 * c2, 0}};
    const double c = std::cos(t), sn = std::sin(t);
    double Q[5][3] = {{c, sn, 0}, {-sn, c, 0}, {-c, -sn, 0}, {sn, -c, 0}, {c, sn, 0}};
    const double want[4][3] = {{1.3 * c, 1.3 * sn, t * t},
                               {-1.3 * sn, 1.3 * c, 2 * t},
                               {-1.3 * c, -1.3 * sn, 2},
                               {1.3 * sn, -1.3 * c, 0}};
    double R[4][3];
    NK_CPOINT pc[4], qc[5], rc[4];
    NK_CPOINT* pl = nk_set_drv_list_ary(pc, P[0], 3, 3);
    NK_CPOINT* ql = nk_set_drv_list_ary(qc, Q[0], 4, 3);
    NK_CPOINT* rl = nk_set_drv_list_ary(rc, R[0], 3, 3);
    int err = 0;
    nk_drv_foot_param(pl, ql, rl, 3, 3, &err);
    ASSERT_EQ(err, 0);
    for (int k = 0; k <= 3; ++k)
        ExpectNear3(R[k], want[k], 1e-12, "R", k);
    // A curve crossing the reference's normal plane at a right angle has
    // no parameter there.
    double Z[4][3] = {{0, 0, 0}, {0, 1, 0}};
    double X[5][3] = {{0, 0, 0}, {1, 0, 0}};
    NK_CPOINT zc[4], xc[5];
    nk_drv_foot_param(nk_set_drv_list_ary(zc, Z[0], 1, 3), nk_set_drv_list_ary(xc, X[0], 2, 3),
                      rl, 1, 3, &err);
    EXPECT_EQ(err, 1);
}

}  // namespace nk_srf_deriv_test
