// Crossings of a curve with a face's trimming boundary on the unit square
// face: a transversal crossing kept from the parameter-space intersection,
// a crossing at a vertex found from two tedges and merged, and the inside /
// outside classification of the pieces between crossings.
#include "kernel/nk.h"
#include "tests/kernel/nk_topo_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_cfx_test {

namespace {

struct Crossing {
    NK_FACE* face = nk_srf_to_face(UnitPlane());
    NK_CURVE* c3 = nullptr;
    NK_CURVE* pc = nullptr;
    NK_CFXD* all = nullptr;
    Crossing(const double* a, const double* b)
    {
        const double A[3] = {a[0], a[1], 0}, B[3] = {b[0], b[1], 0};
        c3 = LineCurve(3, A, B, 0, 1);
        pc = LineCurve(2, a, b, 0, 1);
    }
    // Every tedge's ring merged into all.
    void MergeAll()
    {
        std::vector<NK_TEDGE*> te = LoopTedges(face);
        for (NK_TEDGE* t : te) {
            NK_CFXD* r = nk_cfx_te(pc, c3, t, 1e-6);
            nk_cfx_merge(&r, &all, pc, face->srf, 1e-6);
            EXPECT_EQ(nullptr, r);
        }
    }
    int Count() const
    {
        int n = 0;
        if (all)
            for (NK_CFXD* r = all; n == 0 || r != all; r = r->next)
                ++n;
        return n;
    }
    ~Crossing()
    {
        nk_cfxd_free_ring(&all);
        nk_free_crv(&c3);
        nk_free_crv(&pc);
        nk_free_face(&face);
    }
};

TEST(CfxTe, TransversalCrossingKeepsTheParameterSpaceRecord)
{
    NkStart();
    const double a[2] = {0.5, 0.5}, b[2] = {1.5, 0.5};
    Crossing x(a, b);
    NK_TEDGE* right = LoopTedges(x.face)[1];
    NK_CFXD* r = nk_cfx_te(x.pc, x.c3, right, 1e-6);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(r, r->next);
    EXPECT_EQ(1, r->src);
    EXPECT_NEAR(0.5, r->t, 1e-9);
    EXPECT_NEAR(0.5, r->tp, 1e-9);
    EXPECT_NEAR(1.0, r->P[0], 1e-9);
    EXPECT_NEAR(0.5, r->P[1], 1e-9);
    EXPECT_NEAR(0.0, r->P[2], 1e-12);
    EXPECT_NEAR(0.5, r->te_tp, 1e-9);
    EXPECT_EQ(right, r->te);
    EXPECT_EQ(x.face, r->face);
    EXPECT_EQ(99999.0, r->tw);
    nk_cfxd_free_ring(&r);
    EXPECT_EQ(nullptr, r);
    // A tedge the curve does not reach gives nothing.
    EXPECT_EQ(nullptr, nk_cfx_te(x.pc, x.c3, LoopTedges(x.face)[3], 1e-6));
    EXPECT_EQ(nullptr, nk_cfx_te(nullptr, nullptr, right, 1e-6));
}

TEST(CfxMerge, ThroughTheSquareClassifiesTheMiddleInside)
{
    NkStart();
    const double a[2] = {-0.5, 0.5}, b[2] = {1.5, 0.5};
    Crossing x(a, b);
    x.MergeAll();
    ASSERT_EQ(2, x.Count());
    EXPECT_NEAR(0.25, x.all->tp, 1e-9);
    EXPECT_NEAR(0.75, x.all->next->tp, 1e-9);
    EXPECT_EQ(0, nk_cfx_classify(x.all, x.pc, x.face));
    EXPECT_EQ(1, x.all->to);
    EXPECT_EQ(1, x.all->next->from);
}

TEST(CfxMerge, CrossingAtAVertexIsRecordedOnce)
{
    NkStart();
    // The diagonal leaves the square through the corner (1, 1), which both
    // the right and the top tedge report.
    const double a[2] = {0.5, 0.5}, b[2] = {1.5, 1.5};
    Crossing x(a, b);
    x.MergeAll();
    ASSERT_EQ(1, x.Count());
    EXPECT_NEAR(0.5, x.all->tp, 1e-9);
    EXPECT_EQ(-1, nk_cfx_classify(x.all, x.pc, x.face));
}

TEST(CfxTol, ParameterToleranceFollowsTheSurfaceScale)
{
    NkStart();
    NK_SURFACE* s = UnitPlane();
    const double a[2] = {0, 0}, b[2] = {1, 0};
    NK_CURVE* pc = LineCurve(2, a, b, 0, 2);
    // |S_u u'| = 0.5 along the line on [0, 2].
    EXPECT_NEAR(2e-6, nk_cfx_ptol(1.0, pc, 1e-6, s), 1e-15);
    int flag = 0;
    EXPECT_NEAR(1e-6 / std::sqrt(2.0), nk_cfx_ptol_max(pc, s, 1e-6, &flag), 1e-15);
    EXPECT_EQ(0, flag);
    nk_free_crv(&pc);
    nk_free_srf(&s);
}

}  // namespace

}  // namespace nk_cfx_test
