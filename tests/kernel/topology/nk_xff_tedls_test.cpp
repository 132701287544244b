// New-tedge rings from the branches of a surface-surface intersection: a
// header without branches, one branch along the line where the planes
// z = 0 and z = x - y meet, and the surfaces' forms kept on a stop.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_o_fixture.h"
#include "tests/kernel/nk_xss_fixture.h"

namespace nk_xff_tedls_test {

namespace {

// A branch of points at (t, t, 0), on both planes at (u, v) = (t, t),
// entering at a crossing with id 5 and leaving at one with id 7.
struct Branch {
    NK_XSS_PT p[4] = {};
    NK_XSS_PSEG seg = {};
    Branch()
    {
        const int codes[4] = {-3, 1, -1, 3};
        const double ts[4] = {0, 1, 1, 2.5};
        const double h = std::sqrt(0.5);
        for (int i = 0; i < 4; ++i) {
            NK_XSS_PT& q = p[i];
            q.code = codes[i];
            q.P[0] = q.P[1] = ts[i];
            q.T[0] = q.T[1] = h;
            for (NK_XSS_GRP* g : {&q.grpA, &q.grpB}) {
                g->u = g->v = ts[i];
                g->du = g->dv = 1.0;
            }
            q.next = i < 3 ? &p[i + 1] : nullptr;
            q.prev = i > 0 ? &p[i - 1] : nullptr;
        }
        p[0].tag = 5;
        p[3].tag = 7;
        seg.next = seg.prev = &seg;
        seg.pt0 = &p[0];
        seg.pt1 = &p[3];
    }
};

// The two planes as faces of their whole domains.
struct Faces {
    NK_SURFACE* A = FlatGrid(4, 4);
    NK_SURFACE* B = SlopedGrid(4);
    NK_FACE fA = {}, fB = {};
    NK_XSS_HEADER xss = {};
    Faces()
    {
        fA.srf = A;
        fB.srf = B;
        xss.srfA = A;
        xss.srfB = B;
        xss.ftol = 1e-3;
    }
    ~Faces()
    {
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
};

void ExpectPt(NK_CURVE* c, double t, double x, double y, double z)
{
    double P[3] = {0, 0, 0};
    ASSERT_GE(nk_eval_crv_pt(t, c, P), 0);
    EXPECT_NEAR(P[0], x, 1e-9);
    EXPECT_NEAR(P[1], y, 1e-9);
    if (c->dim == 3) {
        EXPECT_NEAR(P[2], z, 1e-9);
    }
}

int stop_ticks(int, int) { return 1; }

}  // namespace

TEST(nk_xss_tedls, NoBranchesLeaveTheRingsAlone)
{
    NkStart();
    Faces f;
    NK_TEDL* keepA = reinterpret_cast<NK_TEDL*>(0x10);
    NK_TEDL* keepB = reinterpret_cast<NK_TEDL*>(0x20);
    NK_TEDL* ra = keepA;
    NK_TEDL* rb = keepB;
    int err = 0;
    EXPECT_EQ(nk_xss_tedls(&f.fA, &f.fB, nullptr, &f.xss, &ra, &rb, &err), 0);
    EXPECT_EQ(ra, keepA);
    EXPECT_EQ(rb, keepB);
    EXPECT_EQ(err, 0);
}

// One branch gives one record on each face: twin tedges, the face-A one
// owning the 3-D edge, ids and tangency codes from the branch's ends, the
// edge and both pedges over one range.
TEST(nk_xss_tedls, OneBranchGivesOneTwinPair)
{
    NkStart();
    Faces f;
    Branch b;
    f.xss.pseg0 = &b.seg;
    f.A->formu = 2;  // seen as closed during the work only
    NK_TEDL* ra = nullptr;
    NK_TEDL* rb = nullptr;
    int err = 0;
    ASSERT_EQ(nk_xss_tedls(&f.fA, &f.fB, nullptr, &f.xss, &ra, &rb, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(f.A->formu, 2);
    ASSERT_NE(ra, nullptr);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(ra->next, ra);
    EXPECT_EQ(rb->next, rb);
    EXPECT_EQ(ra->V_id0, 5);
    EXPECT_EQ(ra->V_id1, 7);
    EXPECT_EQ(rb->V_id0, 5);
    EXPECT_EQ(rb->V_id1, 7);
    EXPECT_EQ(ra->ff_tan0, 0);
    EXPECT_EQ(ra->lhs, 1);
    EXPECT_EQ(ra->rhs, -1);
    EXPECT_EQ(rb->lhs, -1);
    EXPECT_EQ(rb->rhs, 1);
    NK_TEDGE* ta = ra->te;
    NK_TEDGE* tb = rb->te;
    ASSERT_TRUE(ta && tb && ta->edge && ta->pedge && tb->pedge);
    EXPECT_EQ(tb->edge, nullptr);
    EXPECT_EQ(ta->twin, tb);
    EXPECT_EQ(tb->twin, ta);
    double d[2], da[2], db[2];
    ASSERT_GE(nk_crv_domain(ta->edge, d), 0);
    ASSERT_GE(nk_crv_domain(ta->pedge, da), 0);
    ASSERT_GE(nk_crv_domain(tb->pedge, db), 0);
    EXPECT_NEAR(da[0], d[0], 1e-12);
    EXPECT_NEAR(da[1], d[1], 1e-12);
    EXPECT_NEAR(db[0], d[0], 1e-12);
    EXPECT_NEAR(db[1], d[1], 1e-12);
    ExpectPt(ta->edge, d[0], 0, 0, 0);
    ExpectPt(ta->edge, d[1], 2.5, 2.5, 0);
    ExpectPt(ta->pedge, d[1], 2.5, 2.5, 0);
    ExpectPt(tb->pedge, d[1], 2.5, 2.5, 0);
    nk_free_tedls(&ra);
    nk_free_tedls(&rb);
}

// A stop through the progress ticks ends the work with err -1, no records
// and the surfaces' forms as they were.
TEST(nk_xss_tedls, StopKeepsTheForms)
{
    NkStart();
    Faces f;
    Branch b;
    f.xss.pseg0 = &b.seg;
    f.A->formu = 2;
    f.B->formv = 2;
    NK_TEDL* ra = nullptr;
    NK_TEDL* rb = nullptr;
    int err = 0;
    NK_TICK_FN saved = nk_tick_callback(stop_ticks);
    EXPECT_EQ(nk_xss_tedls(&f.fA, &f.fB, nullptr, &f.xss, &ra, &rb, &err), 0);
    nk_tick_callback(saved);
    EXPECT_EQ(err, -1);
    EXPECT_EQ(ra, nullptr);
    EXPECT_EQ(rb, nullptr);
    EXPECT_EQ(f.A->formu, 2);
    EXPECT_EQ(f.B->formv, 2);
}

}  // namespace nk_xff_tedls_test
