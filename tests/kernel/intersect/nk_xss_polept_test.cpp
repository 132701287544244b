// Points at poles and seams: the branches of a plane through a sphere's
// pole as start points of opposite codes, a branch already represented,
// parameters inside a patch, and open surfaces whose points only take the
// span pair.
#include "kernel/objects/nk_o_recring.h"
#include "tests/kernel/nk_xss_fixture.h"

#include <cmath>
#include <vector>

namespace nk_xss_polept_test {

TEST(nk_xss_polept, PlaneThroughASpherePole)
{
    NkStart();
    NK_SURFACE* s = SphereAt(0, 0);
    const double P00[3] = {-3, 0, -3}, P10[3] = {3, 0, -3}, P01[3] = {-3, 0, 3}, P11[3] = {3, 0, 3};
    NK_SURFACE* p = Bilinear(1, P00, P10, P01, P11);  // y = 0
    const double uv[2] = {0.5, 1.0 / 3};              // the pole (0, 0, -1)
    ASSERT_TRUE(nk_srf_find_span(uv[0], uv[1], p));
    NK_XSS_PT* ring = nk_xss_pole_pts(1, s, p, p->node, 0, uv, nullptr, 9);
    const std::vector<NK_XSS_PT*> pts = nk_rec_ring_vec(ring, 100);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0]->code + pts[1]->code, 0);
    for (NK_XSS_PT* q : pts) {
        EXPECT_EQ(std::abs(q->code), 2);
        EXPECT_EQ(q->tag, 9);
        EXPECT_NEAR(q->P[2], -1.0, 1e-9);
        EXPECT_NEAR(std::fabs(q->T[0]), 1.0, 1e-9);
        EXPECT_EQ(q->grpA.pole, 1);
        EXPECT_EQ(q->grpB.pole, 0);
        EXPECT_EQ(q->grpB.u, 0.5);
        // the point stands for its own branch only
        NK_XSS_SEG g{};
        for (int k = 0; k < 3; ++k)
            g.dir[k] = q->code < 0 ? q->T[k] : -q->T[k];
        g.cross = 1;
        EXPECT_EQ(nk_xss_seg_known(&g, q, 1), q->code < 0 ? 1 : 0);
    }
    // both branches leave the pole: entering along T, the other leaving along T
    EXPECT_NEAR(nk_v_dot(pts[0]->T, pts[1]->T, 3), pts[0]->code == pts[1]->code ? -1.0 : 1.0,
                1e-9);
    nk_free_xss_pts(&ring);
    nk_free_srf(&s);
    nk_free_srf(&p);
}

TEST(nk_xss_polept, PatchRectangleAndOpenSurfaces)
{
    NkStart();
    NK_SURFACE* a = FlatGrid(2, 2);
    NK_SNODE* n = nk_srf_snode_at(a, 1, 0);  // [1, 2] x [0, 1]
    EXPECT_EQ(nk_q_uv_in_patch(1.5, 0.5, n, 0), 1);
    EXPECT_EQ(nk_q_uv_in_patch(1 - 1e-11, 1 + 1e-11, n, 1e-10), 1);
    EXPECT_EQ(nk_q_uv_in_patch(0.9, 0.5, n, 1e-10), 0);
    EXPECT_EQ(nk_q_uv_in_patch(1.5, 0.5, nullptr, 1), 0);
    NK_XSS_PT pt{};
    pt.grpA.u = 7;  // far outside: open surfaces are not re-expressed
    NK_XSS_SPAIR* sp = (NK_XSS_SPAIR*)&pt;  // any address stands for the pair
    int err = 0;
    EXPECT_EQ(nk_xss_pt_to_spair(a, a, nullptr, nullptr, &pt, sp, 1e-6, &err), 1);
    EXPECT_EQ(pt.spair, sp);
    EXPECT_EQ(pt.grpA.u, 7);
    EXPECT_EQ(err, 0);
    nk_free_srf(&a);
}

// Two cone apexes meeting (B's lifted by 2e-7): points at the midpoint of
// the apexes, one entering and one leaving along each shared generator,
// with the pole flag on A only.
TEST(nk_xss_polept, TwoConeApexesMeet)
{
    NkStart();
    const double pi = std::acos(-1.0);
    NK_SURFACE* a = TiltedCone(1, 0);
    NK_SURFACE* b = TiltedCone(std::tan(pi / 6), pi / 6, 2e-7);
    NK_XSS_PT* ring = nk_xss_pole2_pts(a, b, 0, 0, nullptr, 5);
    const std::vector<NK_XSS_PT*> pts = nk_rec_ring_vec(ring, 100);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0]->code + pts[1]->code, 0);
    for (NK_XSS_PT* q : pts) {
        EXPECT_EQ(std::abs(q->code), 2);
        EXPECT_EQ(q->tag, 5);
        EXPECT_EQ(q->inner, 0);
        EXPECT_NEAR(q->P[0], 0.0, 1e-15);
        EXPECT_NEAR(q->P[1], 0.0, 1e-15);
        EXPECT_NEAR(q->P[2], 1e-7, 1e-15);
        EXPECT_EQ(q->grpA.pole, 1);
        EXPECT_EQ(q->grpB.pole, 0);
        EXPECT_EQ(q->grpA.v, 0.0);
        EXPECT_EQ(q->grpB.v, 0.0);
        // T runs along the generator, away from the apex when entering.
        double G[3];
        nk_eval_srf_pt(q->grpA.u, 1.0, a, G);
        nk_v_unit(G, 3);
        EXPECT_NEAR(nk_v_dot(G, q->T, 3), q->code < 0 ? 1.0 : -1.0, 1e-9);
        EXPECT_NEAR(std::fabs(q->grpA.dv), 1.0, 1e-9);
    }
    nk_free_xss_pts(&ring);
    // Apexes whose cones point apart share no direction.
    NK_SURFACE* down = TiltedCone(1, pi);
    EXPECT_EQ(nk_xss_pole2_pts(a, down, 0, 0, nullptr, 5), nullptr);
    nk_free_srf(&down);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

// A cylinder closed in u on [0, 4] against the plane y = 0: the point
// (1, 0, 0.5) given on the seam's far side (u = 4) is re-expressed in the
// first span's patch as u = 0, with T and the parameter directions worked
// out again; a point on the cylinder's other side is not placed there.
TEST(nk_xss_polept, SeamPointReExpressedInThePatch)
{
    NkStart();
    NK_SURFACE* cyl = Revolve(2, {1, 0, 1, 1, 1, 1}, 1, {0, 1}, false);
    nk_set_srf_form(cyl);
    ASSERT_NE(cyl->formu, 0);
    const double P00[3] = {-2, 0, 0}, P10[3] = {2, 0, 0}, P01[3] = {-2, 0, 1}, P11[3] = {2, 0, 1};
    NK_SURFACE* pl = Bilinear(1, P00, P10, P01, P11);
    NK_XSS_PATCH* pa = FirstSpanPatch(cyl);
    NK_XSS_PATCH* pb = FirstSpanPatch(pl);
    ASSERT_TRUE(pa && pb);
    NK_XSS_SPAIR* sp = (NK_XSS_SPAIR*)&pa;  // any address stands for the pair
    NK_XSS_PT pt{};
    pt.code = 1;
    pt.P[0] = 1, pt.P[2] = 0.5;
    pt.T[0] = 0.6, pt.T[2] = 0.8;  // to be worked out again
    pt.grpA.u = 4, pt.grpA.v = 0.5;
    pt.grpB.u = 0.75, pt.grpB.v = 0.5;
    int err = 0;
    EXPECT_EQ(nk_xss_pt_to_spair(cyl, pl, pa->bez, pb->bez, &pt, sp, 1e-6, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(pt.spair, sp);
    EXPECT_NEAR(pt.grpA.u, 0.0, 1e-10);
    EXPECT_NEAR(pt.grpA.v, 0.5, 1e-10);
    EXPECT_EQ(pt.grpB.u, 0.75);
    EXPECT_EQ(pt.grpB.v, 0.5);
    EXPECT_NEAR(std::fabs(pt.T[2]), 1.0, 1e-12);
    EXPECT_NEAR(pt.grpA.du, 0.0, 1e-9);
    EXPECT_NEAR(pt.grpB.du, 0.0, 1e-9);
    EXPECT_GT(std::fabs(pt.grpA.dv), 0.0);
    // (-1, 0, 0.5) lies at u = 2, far from the first span.
    NK_XSS_PT far = pt;
    far.P[0] = -1;
    far.grpA.u = 2;
    far.grpB.u = 0.25;
    EXPECT_EQ(nk_xss_pt_to_spair(cyl, pl, pa->bez, pb->bez, &far, sp, 1e-6, &err), 0);
    EXPECT_EQ(far.grpA.u, 2.0);
    nk_xss_patch_free(&pa);
    nk_xss_patch_free(&pb);
    nk_free_srf(&cyl);
    nk_free_srf(&pl);
}

}  // namespace nk_xss_polept_test
