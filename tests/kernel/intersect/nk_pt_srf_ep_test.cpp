// Point on a surface within a tolerance: the closed forms of planes,
// cylinders, cones and tori, the iso-curve hits at knot lines, and the
// general path on a free-form patch.
#include "kernel/nk.h"
#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_pt_srf_ep_test {

static NK_XSS_PSRES Blank()
{
    NK_XSS_PSRES r{};
    r.dist = 99.0;
    return r;
}

TEST(nk_pt_srf_ep, PlanarPatch)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {2, 0, 0}, Y[3] = {0, 3, 0};
    NK_SURFACE* pln = nk_srf_pln_3pt(O, X, Y);
    ASSERT_NE(pln, nullptr);
    int err = 0;
    double work[2];
    NK_XSS_PSRES r = Blank();
    const double P[3] = {1, 1, 5e-7};
    EXPECT_EQ(nk_xss_pt_patch(P, pln, 1e-6, work, &r, &err), 1);
    EXPECT_EQ(r.found, 1);
    EXPECT_NEAR(r.dist, 5e-7, 1e-15);
    EXPECT_NEAR(r.uv[0], 1.0, 1e-9);
    EXPECT_NEAR(r.uv[1], 1.0, 1e-9);
    EXPECT_EQ(r.uhit + r.vhit, 0);
    // On the plane but outside the patch: distance 0, not found.
    const double Q[3] = {5, 1, 0};
    r = Blank();
    EXPECT_EQ(nk_xss_pt_patch(Q, pln, 1e-6, work, &r, &err), 0);
    EXPECT_EQ(r.found, 0);
    EXPECT_DOUBLE_EQ(r.dist, 0.0);
    // At a corner: the foot and both knot-line iso-curves.
    r = Blank();
    EXPECT_EQ(nk_xss_pt_patch(O, pln, 1e-6, work, &r, &err), 1);
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.uhit, 1);
    EXPECT_EQ(r.vhit, 1);
    EXPECT_DOUBLE_EQ(r.u, 0.0);
    EXPECT_DOUBLE_EQ(r.v, 0.0);
    // Far above: 0 at once with the signed distance.
    const double H[3] = {1, 1, -2};
    EXPECT_EQ(nk_xss_pt_patch(H, pln, 1e-6, work, &r, &err), 0);
    EXPECT_DOUBLE_EQ(r.dist, -2.0);
    double u = 0, v = 0, d = 0;
    EXPECT_EQ(nk_pt_srf_ep(pln, P, &u, &v, 1e-6, &d, &err), 1);
    EXPECT_NEAR(u, 1.0, 1e-9);
    EXPECT_EQ(nk_pt_srf_ep_cyl(pln, P, &u, &v, 1e-6, &d, &err), 0);  // not a cylinder
    nk_free_srf(&pln);
}

TEST(nk_pt_srf_ep, CylinderConeTorus)
{
    NkStart();
    int code = 0, err = 0;
    double work[2];
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 4};
    const double r = 2.0;
    NK_SURFACE* cyl = nk_srf_cyl(A, B, r, &code);
    ASSERT_NE(cyl, nullptr);
    ASSERT_EQ(nk_srf_ana_kind(cyl), 2);
    NK_XSS_PSRES res = Blank();
    const double in[3] = {r / 2, 0, 1};
    EXPECT_EQ(nk_xss_pt_patch(in, cyl, 1e-3, work, &res, &err), 0);
    EXPECT_NEAR(res.dist, -r / 2, 1e-12);
    res = Blank();
    EXPECT_EQ(nk_xss_pt_patch(in, cyl, r, work, &res, &err), 1);
    EXPECT_EQ(res.found, 1);
    EXPECT_NEAR(res.foot[0], r, 1e-12);
    EXPECT_NEAR(res.foot[2], 1.0, 1e-12);
    nk_free_srf(&cyl);

    // On a cone's axis the foot is the point itself, also when the stored
    // axis is a rounding off the true one.
    for (double r1 : {2.0, 4.0}) {
        NK_SURFACE* cne = nk_srf_cone(A, B, 1.0, r1, &code);
        ASSERT_NE(cne, nullptr);
        ASSERT_EQ(nk_srf_ana_kind(cne), 3);
        for (double z : {0.0, 1.0, 2.0, 3.0, 4.0}) {
            res = Blank();
            const double axis[3] = {0, 0, z};
            nk_xss_pt_patch(axis, cne, 1e-6, work, &res, &err);
            EXPECT_EQ(res.dist, 0.0) << r1 << " " << z;
            EXPECT_EQ(res.foot[2], z) << r1 << " " << z;
            EXPECT_EQ(res.foot[0], 0.0) << r1 << " " << z;
        }
        nk_free_srf(&cne);
    }

    double N[3] = {0, 0, 1};
    NK_SURFACE* tor = nk_srf_torus(A, N, 3.0, 1.0, &code);
    ASSERT_NE(tor, nullptr);
    ASSERT_EQ(nk_srf_ana_kind(tor), 5);
    res = Blank();
    const double up[3] = {0, 0, 1};
    EXPECT_EQ(nk_xss_pt_patch(up, tor, 10.0, work, &res, &err), 0);
    EXPECT_EQ(res.dist, 99.0);  // not written
    double u = 0, v = 0, d = 7;
    EXPECT_EQ(nk_pt_srf_ep(tor, up, &u, &v, 10.0, &d, &err), 0);
    EXPECT_EQ(d, 7.0);
    const double on[3] = {4, 0, 0};
    EXPECT_EQ(nk_pt_srf_ep(tor, on, &u, &v, 1e-6, &d, &err), 1);
    EXPECT_NEAR(d, 0.0, 1e-12);
    nk_free_srf(&tor);
}

// A bicubic bump over [0, 3]^2 on one patch.
static NK_SURFACE* Bump()
{
    std::vector<double> pts;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            pts.insert(pts.end(), {(double)i, (double)j, (i == 1 || i == 2) && j > 0 && j < 3 ? 1.0 : 0.0});
    NK_SURFACE* s = MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, pts);
    nk_set_sbox(s);
    return s;
}

TEST(nk_pt_srf_ep, FreeFormPatch)
{
    NkStart();
    NK_SURFACE* s = Bump();
    double S[3], Su[3], Sv[3], N[3];
    nk_eval_srf_d1(0.3, 0.6, s, S, Su, Sv);
    nk_v_cross(Su, Sv, N);
    nk_v_unit(N, 3);
    double P[3];
    nk_v_add_sc(S, 1e-7, N, P, 3);
    int err = 0;
    double u = 0, v = 0, d = 0, work[2];
    EXPECT_EQ(nk_pt_srf_ep(s, P, &u, &v, 1e-6, &d, &err), 1);
    EXPECT_NEAR(u, 0.3, 1e-6);
    EXPECT_NEAR(v, 0.6, 1e-6);
    EXPECT_NEAR(d, 1e-7, 1e-9);
    NK_XSS_PSRES res = Blank();
    EXPECT_EQ(nk_xss_pt_patch(P, s, 1e-6, work, &res, &err), 1);
    EXPECT_EQ(res.found, 1);
    EXPECT_EQ(res.uhit + res.vhit, 0);  // found: the iso-curves are not tried
    // A point of the boundary u = 0 lies on the iso-curve at that knot.
    nk_eval_srf_pt(0.0, 0.5, s, S);
    EXPECT_EQ(nk_xss_pt_patch_bnd(s, S, &res, 1e-6, &err), 1);
    EXPECT_EQ(res.uhit, 1);
    EXPECT_DOUBLE_EQ(res.u, 0.0);
    EXPECT_NEAR(res.ucrv.t_near, 0.5, 1e-6);
    nk_free_srf(&s);
}

}  // namespace nk_pt_srf_ep_test
