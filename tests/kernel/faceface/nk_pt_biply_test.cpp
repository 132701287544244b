// Oriented slabs of patches with their point, slab and capsule tests, and
// the foot point on a patch by Newton iteration and by the slab search.
#include "tests/kernel/nk_xss_fixture.h"

namespace nk_pt_biply_test {

static NK_XSS_PATCH* Cache(NK_SURFACE* s)
{
    NK_XSS_PATCH* p = nk_xss_patch_new();
    p->bez = nk_srf_copy(s, nullptr);
    return p;
}

TEST(nk_pt_biply, SlabOfAPlanarPatch)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {2, 0, 0}, Y[3] = {0, 3, 0};
    NK_SURFACE* pln = nk_srf_pln_3pt(O, X, Y);
    double* b = nk_bip_obox_new();
    int err = 0;
    nk_bip_obox(pln, b, &err);
    ASSERT_EQ(err, 0);
    const double want[16] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(b[i], want[i], 1e-12) << i;
    double st[2];
    const double above[3] = {1, 1, 0.5};
    EXPECT_EQ(nk_bip_obox_near(b, above, 0.5, st), 1);
    EXPECT_NEAR(st[0], 1.0, 1e-12);
    EXPECT_EQ(nk_bip_obox_near(b, above, 0.4, st), 0);
    // A second slab 1 above, and one standing across the first.
    double* c = nk_bip_obox_new();
    std::copy(b, b + 16, c);
    c[2] = 1.0;
    EXPECT_EQ(nk_bip_obox_overlap(b, c, 0.5), 0);
    EXPECT_EQ(nk_bip_obox_overlap(b, c, 1.01), 1);
    const double across[16] = {1, -1, -1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 5, 2, 0, 0};
    EXPECT_EQ(nk_bip_obox_overlap(b, across, 1e-6), 1);
    EXPECT_EQ(nk_bip_obox_overlap(b, nullptr, 0), 1);
    NK_CAP cap = {{1, 1, 2}, {0, 0, 1}, 1.0, 0.25, 0.0};
    EXPECT_NEAR(nk_cap_obox_gap(&cap, b), 1.75, 1e-12);
    nk_bip_obox_free(&b);
    nk_bip_obox_free(&c);

    // A net folding back along u is never flat.
    NK_SURFACE* fold = MakeSurface(3, 0, 2, 1, 0, {0, 0, 1, 1}, {0, 1},
                                   {0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 1, 0, 2, 1, 0, 1, 1, 0});
    b = nk_bip_obox_new();
    nk_bip_obox(fold, b, &err);
    EXPECT_EQ(b[15], 1.0);
    nk_bip_obox_free(&b);
    nk_free_srf(&fold);
    nk_free_srf(&pln);
}

TEST(nk_pt_biply, NewtonFoot)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {2, 0, 0}, Y[3] = {0, 3, 0};
    NK_SURFACE* pln = nk_srf_pln_3pt(O, X, Y);
    NK_XSS_PATCH* p = Cache(pln);
    const double P[3] = {1, 1, 5};
    double uv[2] = {0.5, 0.5}, Q[3], d = 0;
    EXPECT_EQ(nk_biply_newton(p, P, uv, Q, &d), 1);
    EXPECT_NEAR(uv[0], 1.0, 1e-12);
    EXPECT_NEAR(uv[1], 1.0, 1e-12);
    EXPECT_NEAR(Q[2], 0.0, 1e-12);
    EXPECT_NEAR(d, -5.0, 1e-12);
    // Beyond the u-max side: the last step clamps, so not found.
    const double R[3] = {3, 1, 0.5};
    uv[0] = uv[1] = 0.5;
    EXPECT_EQ(nk_biply_newton(p, R, uv, Q, &d), 0);
    EXPECT_EQ(uv[0], 2.0);
    int err = 0;
    NK_XSS_PSRES res{};
    const double near[3] = {1.2, 2.5, 1e-7};
    EXPECT_EQ(nk_pt_biply(near, p, 1e-6, &res, &err), 1);
    EXPECT_EQ(res.found, 1);
    EXPECT_NEAR(res.uv[0], 1.2, 1e-9);
    EXPECT_NEAR(res.uv[1], 2.5, 1e-9);
    // With both side results the start lies between their estimates.
    NK_PT_CRV_REC us{}, vs{};
    us.near_hit = 1;
    us.t_near = 2.4;
    vs.near_hit = 1;
    vs.t_near = 1.1;
    EXPECT_EQ(nk_pt_biply_sides(near, p, 1e-6, &vs, nullptr, nullptr, &us, &res, &err), 1);
    EXPECT_EQ(res.uhit, 1);
    EXPECT_EQ(res.vhit, 1);
    EXPECT_EQ(res.u, 0.0);
    EXPECT_EQ(res.v, 0.0);
    EXPECT_EQ(res.found, 1);
    nk_xss_patch_free(&p);
    nk_free_srf(&pln);
}

TEST(nk_pt_biply, SearchOnACurvedPatch)
{
    NkStart();
    NK_SURFACE* s = Sheet(1, [](double x, double y) { return 0.8 * std::sin(3 * x) * y; });
    NK_XSS_PATCH* p = Cache(s);
    int err = 0;
    for (double u : {0.1, 0.45, 0.9})
        for (double v : {0.2, 0.8}) {
            double S[3], Su[3], Sv[3], N[3], P[3];
            nk_eval_srf_d1(u, v, s, S, Su, Sv);
            nk_v_cross(Su, Sv, N);
            nk_v_unit(N, 3);
            nk_v_add_sc(S, 3e-7, N, P, 3);
            NK_XSS_PSRES res{};
            EXPECT_EQ(nk_pt_biply(P, p, 1e-6, &res, &err), 1) << u << " " << v;
            EXPECT_NEAR(res.uv[0], u, 1e-6);
            EXPECT_NEAR(res.uv[1], v, 1e-6);
            EXPECT_NEAR(res.dist, -3e-7, 1e-9);  // P lies on the normal side
            const double far[3] = {P[0], P[1], P[2] + 0.1};
            EXPECT_EQ(nk_pt_biply(far, p, 1e-6, &res, &err), 0);
        }
    EXPECT_EQ(err, 0);
    nk_xss_patch_free(&p);
    nk_free_srf(&s);
}

TEST(nk_pt_biply, RationalPatch)
{
    NkStart();
    // A span of a cylinder of radius 2 about the z axis (a rational patch):
    // the foot of a point lies straight out from the axis.
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 4};
    int code = 0, err = 0;
    NK_SURFACE* cyl = nk_srf_cyl(A, B, 2.0, &code);
    ASSERT_NE(cyl, nullptr);
    NK_XSS_PATCH* p = nullptr;
    for (NK_SNODE* nd = cyl->node0; nd && !p; nd = nk_snode_next_knot(cyl, nd, 1))
        for (NK_SNODE* q = nd; q && !p; q = nk_snode_next_knot(cyl, q, 0)) {
            cyl->node = q;
            NK_XSS_PATCH* c = nullptr;
            nk_xss_patch_span(cyl, &c, &err);
            ASSERT_EQ(err, 0);
            // The span holding the direction (1, 1, 0) from the axis.
            double S[3];
            NK_SURFACE* bz = c->bez;
            nk_eval_srf_pt((*bz->node0->u + *bz->noden->u) / 2, (*bz->node0->v + *bz->noden->v) / 2,
                           bz, S);
            if (S[0] > 0.5 && S[1] > 0.5)
                p = c;
            else
                nk_xss_patch_free(&c);
        }
    ASSERT_NE(p, nullptr);
    const double P[3] = {3, 3, 1.5};
    NK_XSS_PSRES res{};
    EXPECT_EQ(nk_pt_biply(P, p, 5.0, &res, &err), 1);
    EXPECT_EQ(res.found, 1);
    const double s = 2.0 / std::sqrt(2.0);
    EXPECT_NEAR(res.foot[0], s, 1e-9);
    EXPECT_NEAR(res.foot[1], s, 1e-9);
    EXPECT_NEAR(res.foot[2], 1.5, 1e-9);
    EXPECT_NEAR(std::fabs(res.dist), 3 * std::sqrt(2.0) - 2, 1e-9);
    nk_xss_patch_free(&p);
    nk_free_srf(&cyl);
}

}  // namespace nk_pt_biply_test
