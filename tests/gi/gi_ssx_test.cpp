// The surface intersection of the "ssx" and "ffx" commands: two crossing
// planar quads meet in one straight curve on their common line; rings of
// trimmed-edge lists splice end to end.
#include "gi/gi.h"
#include "nk/nk_scene_fixture.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>

namespace gi_ssx_test {

TEST_F(NkScene, CrossingQuadsMeetInTheirCommonLine)
{
    // z = 0 over [0,2]^2 and x = 1 over y in [0,2], z in [-1,1].
    const double A0[3] = {0, 0, 0}, A1[3] = {2, 0, 0}, A2[3] = {2, 2, 0}, A3[3] = {0, 2, 0};
    const double B0[3] = {1, 0, -1}, B1[3] = {1, 2, -1}, B2[3] = {1, 2, 1}, B3[3] = {1, 0, 1};
    NK_SURFACE *A = nullptr, *B = nullptr;
    ASSERT_EQ(nk_srf_4corners(A0, A1, A2, A3, &A), 0);
    ASSERT_EQ(nk_srf_4corners(B0, B1, B2, B3, &B), 0);
    NK_XSS_HEADER* X = GI_IntersectSurfaces(A, B, 0.001, 0.01);
    ASSERT_NE(X, nullptr);
    ASSERT_NE(X->cseg0, nullptr);
    int segments = 0;
    NK_XSS_CSEG* s = X->cseg0;
    do {
        ++segments;
        for (double t : {0.0, 0.5, 1.0}) {
            double dom[2] = {0, 1}, P[3];
            ASSERT_GE(nk_domain(s->crv, dom), 0);
            ASSERT_GE(nk_eval_crv_pt(dom[0] + t * (dom[1] - dom[0]), s->crv, P), 0);
            EXPECT_NEAR(P[0], 1, 1e-6);
            EXPECT_NEAR(P[2], 0, 1e-6);
            EXPECT_GE(P[1], -1e-6);
            EXPECT_LE(P[1], 2 + 1e-6);
        }
        s = s->next;
    } while (s && s != X->cseg0);
    EXPECT_EQ(segments, 1);
    nk_free((void**)&X);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

TEST(GI_AppendTedlRing, SplicesRingsInOrder)
{
    NK_TEDL a[2] = {}, b[2] = {};
    a[0].next = a[0].prev = &a[1];
    a[1].next = a[1].prev = &a[0];
    b[0].next = b[0].prev = &b[1];
    b[1].next = b[1].prev = &b[0];
    NK_TEDL *first = nullptr, *second = &a[0];
    GI_AppendTedlRing(&first, &second);
    EXPECT_EQ(first, &a[0]);
    EXPECT_EQ(second, nullptr);
    second = &b[0];
    GI_AppendTedlRing(&first, &second);
    EXPECT_EQ(second, nullptr);
    const NK_TEDL* order[4] = {&a[0], &a[1], &b[0], &b[1]};
    const NK_TEDL* t = first;
    for (int i = 0; i < 4; ++i, t = t->next) {
        EXPECT_EQ(t, order[i]) << i;
        EXPECT_EQ(t->next->prev, t) << i;
    }
    EXPECT_EQ(t, first);
}

// "cob" collects copies of the unmated edges: none on a closed box; the
// four sides of a box face taken out on its own.
TEST_F(NkScene, NakedEdgesOfAClosedShellAndOfAFace)
{
    const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    ASSERT_NE(box, nullptr);
    GiCurveCollector c = {0, 0, nullptr};
    EXPECT_EQ(GI_CollectNakedEdgeCurves(&c, box), 0);
    EXPECT_EQ(c.count, 0);
    // A face whose edges have no partners: the face of a 2 x 2 quad.
    const double A0[3] = {0, 0, 0}, A1[3] = {2, 0, 0}, A2[3] = {2, 2, 0}, A3[3] = {0, 2, 0};
    NK_SURFACE* q = nullptr;
    ASSERT_EQ(nk_srf_4corners(A0, A1, A2, A3, &q), 0);
    NK_FACE* face = nk_srf_to_face(q);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(GI_CollectNakedEdgeCurves(&c, face), 0);
    double total = 0;
    for (int i = 0; i < c.count; ++i) {
        double dom[2] = {0, 1}, A[3], B[3];
        ASSERT_GE(nk_domain(c.curves[i], dom), 0);
        nk_eval_crv_pt(dom[0], c.curves[i], A);
        nk_eval_crv_pt(dom[1], c.curves[i], B);
        total += std::hypot(A[0] - B[0], A[1] - B[1], A[2] - B[2]);
        nk_free((void**)&c.curves[i]);
    }
    EXPECT_EQ(c.count, 4);
    EXPECT_NEAR(total, 8, 1e-12);
    std::free(c.curves);
    nk_free((void**)&face);
    nk_free((void**)&box);
}

}  // namespace gi_ssx_test
