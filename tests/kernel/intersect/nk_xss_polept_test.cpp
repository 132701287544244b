// Points at poles and seams: the branches of a plane through a sphere's
// pole as start points of opposite codes, a branch already represented,
// parameters inside a patch, and open surfaces whose points only take the
// span pair.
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
    std::vector<NK_XSS_PT*> pts;
    for (NK_XSS_PT* q = ring; q;) {
        pts.push_back(q);
        q = q->next == ring ? nullptr : q->next;
    }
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

}  // namespace nk_xss_polept_test
