// Edge joins between rectangular faces on z = 0 (whole edges, a half edge
// that splits its partner, a refused orientation), vertex merging, edge
// merging, face extraction and the grid sewing that the benchmark times.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"

namespace nk_te_join_test {

namespace {

// The face z = 0 over [x0, x1] x [y0, y1] (the surface's parameters are x
// and y) bounded by four tedges with own straight edges and tolerance
// e_tol, counter-clockwise (side 0 along y = y0), or clockwise.
NK_FACE* Rect(double x0, double y0, double x1, double y1, double e_tol, bool cw = false)
{
    NK_SURFACE* s = MakeSurface(3, 0, 1, 1, 0, {x0, x1}, {y0, y1},
                                {x0, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0});
    nk_set_sbox(s);
    double c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (cw)
        std::swap(c[1], c[3]);
    NK_TEDGE* first = nullptr;
    NK_TEDGE* last = nullptr;
    for (int i = 0; i < 4; ++i) {
        const double* a = c[i];
        const double* b = c[(i + 1) % 4];
        const double A[3] = {a[0], a[1], 0}, B[3] = {b[0], b[1], 0};
        last = nk_bld_te(nullptr, last, nullptr, LineCurve(3, A, B, 0, 1), e_tol, 0, -1, 1,
                         LineCurve(2, a, b, 0, 1), 0, nullptr);
        if (!first)
            first = last;
    }
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, s, 0, 0,
                             nk_bld_bnd(nullptr, nullptr, nullptr, 0, first));
    nk_set_face_box(f);
    return f;
}

NK_TEDGE* Side(NK_FACE* f, int i)
{
    NK_TEDGE* te = f->bnd0->te0;
    while (i-- > 0)
        te = te->next;
    return te;
}

int LoopSize(NK_FACE* f)
{
    int n = 0;
    NK_TEDGE* te = f->bnd0->te0;
    do {
        ++n;
        te = te->next;
    } while (te != f->bnd0->te0);
    return n;
}

std::vector<double> Pt(NK_CURVE* c, double t)
{
    std::vector<double> P(3, 0.0);
    EXPECT_GE(nk_eval_crv_pt(t, c, P.data()), 0);
    return P;
}

struct TeJoin : ::testing::Test {
    void SetUp() override { NkStart(); }
};
}  // namespace

// Whole edges: A's right side and B's left side become twins without a
// split; A's edge (the smaller tolerance) is shared and B's pedge runs
// against it on [-1, 0].
TEST_F(TeJoin, WholeEdges)
{
    NK_FACE* A = Rect(0, 0, 1, 1, 1e-5);
    NK_FACE* B = Rect(1, 0, 2, 1, 1e-4);
    NK_TEDGE* a = Side(A, 1);
    NK_TEDGE* b = Side(B, 3);
    double d = -1;
    EXPECT_EQ(nk_te_join(a, b, 1e-6, &d), 1);
    EXPECT_EQ(LoopSize(A), 4);
    EXPECT_EQ(LoopSize(B), 4);
    EXPECT_EQ(a->twin, b);
    EXPECT_EQ(b->twin, a);
    ASSERT_NE(a->edge, nullptr);
    EXPECT_EQ(b->edge, nullptr);
    EXPECT_EQ(b->revedge, 1);
    double dom[2];
    ASSERT_EQ(nk_crv_domain(b->pedge, dom), 0);
    EXPECT_DOUBLE_EQ(dom[0], -1);
    EXPECT_DOUBLE_EQ(dom[1], 0);
    EXPECT_EQ(a->e_tol, 1e-5);
    EXPECT_NEAR(Pt(a->edge, 0)[1], 0, 1e-12);
    EXPECT_NEAR(Pt(a->edge, 1)[1], 1, 1e-12);
    // Both faces now hold one twin pair; joining again finds nothing.
    EXPECT_EQ(nk_face_join_edges(A, B, 1e-6), 0);
    nk_free_face(&A);
    nk_free_face(&B);
}

// B covers the lower half of A's right side: A's tedge is split at
// (1, 0.5); its first piece pairs with B's side, the second stays naked.
TEST_F(TeJoin, HalfEdgeSplits)
{
    NK_FACE* A = Rect(0, 0, 1, 1, 1e-5);
    NK_FACE* B = Rect(1, 0, 2, 0.5, 1e-4);
    NK_TEDGE* a = Side(A, 1);
    NK_TEDGE* b = Side(B, 3);
    EXPECT_EQ(nk_te_join(a, b, 1e-6, nullptr), 1);
    EXPECT_EQ(LoopSize(A), 5);
    EXPECT_EQ(a->twin, b);
    NK_TEDGE* rest = a->next;
    EXPECT_EQ(rest->twin, nullptr);
    ASSERT_NE(rest->edge, nullptr);
    std::vector<double> E0 = Pt(a->edge, 0), E1 = Pt(a->edge, 0.5), R1 = Pt(rest->edge, 1);
    EXPECT_NEAR(E0[1], 0, 1e-12);
    EXPECT_NEAR(E1[1], 0.5, 1e-12);
    double dom[2];
    ASSERT_EQ(nk_crv_domain(rest->edge, dom), 0);
    EXPECT_NEAR(Pt(rest->edge, dom[0])[1], 0.5, 1e-12);
    EXPECT_NEAR(Pt(rest->edge, dom[1])[1], 1, 1e-12);
    // The pedge piece follows its edge piece.
    double pd[2], uv[2];
    ASSERT_EQ(nk_crv_domain(rest->pedge, pd), 0);
    EXPECT_DOUBLE_EQ(pd[0], dom[0]);
    ASSERT_GE(nk_eval_crv_pt(pd[0], rest->pedge, uv), 0);
    EXPECT_NEAR(uv[1], 0.5, 1e-12);
    nk_free_face(&A);
    nk_free_face(&B);
}

// Sides of 0.03 x 0.03 squares carrying tolerances of 0.01 (left by a
// coarse trace, or kept when a model was scaled down): the tolerances count
// up to a tenth of the sides, so sides 0.002 apart are one edge and sides
// 0.006 apart (a fifth of their length) are not.
TEST_F(TeJoin, OwnTolerancesCountUpToATenthOfTheEdges)
{
    for (const double gap : {0.002, 0.006}) {
        NK_FACE* A = Rect(0, 0, 0.03, 0.03, 0.01);
        NK_FACE* B = Rect(0.03 + gap, 0, 0.06 + gap, 0.03, 0.01);
        NK_TEDGE* a = Side(A, 1);
        NK_TEDGE* b = Side(B, 3);
        EXPECT_EQ(nk_te_join(a, b, 1e-5, nullptr), gap < 0.003 ? 1 : 0) << gap;
        EXPECT_EQ(a->twin, gap < 0.003 ? b : nullptr) << gap;
        nk_free_face(&A);
        nk_free_face(&B);
    }
}

// B's left side holds its edge the other way round (revedge 1, the same
// geometry): the edges are matched as the tedges run, so the join is made;
// a refused join leaves the edge and the flag as they were.
TEST_F(TeJoin, EdgeRunningAgainstItsTedge)
{
    NK_FACE* A = Rect(0, 0, 1, 1, 1e-5);
    NK_FACE* B = Rect(1, 0, 2, 1, 1e-4);
    NK_FACE* C = Rect(3, 0, 4, 1, 1e-4);
    NK_TEDGE* b = Side(B, 3);
    NK_TEDGE* c = Side(C, 3);
    for (NK_TEDGE* t : {b, c}) {
        nk_crv_rev(t->edge);
        t->revedge = 1;
    }
    const std::vector<double> C0 = Pt(c->edge, -1);
    EXPECT_EQ(nk_te_join(Side(A, 1), c, 1e-6, nullptr), 0);
    EXPECT_EQ(c->revedge, 1);
    EXPECT_EQ(Pt(c->edge, -1), C0);
    EXPECT_EQ(nk_te_join(Side(A, 1), b, 1e-6, nullptr), 1);
    EXPECT_EQ(Side(A, 1)->twin, b);
    EXPECT_EQ(b->revedge, 1);
    EXPECT_EQ(LoopSize(A), 4);
    EXPECT_EQ(LoopSize(B), 4);
    nk_free_face(&A);
    nk_free_face(&B);
    nk_free_face(&C);
}

// B's loop turned clockwise: its left side runs the same way as A's right
// side, which twins of equally oriented faces never do.
TEST_F(TeJoin, WrongOrientationRefused)
{
    NK_FACE* A = Rect(0, 0, 1, 1, 1e-5);
    NK_FACE* B = Rect(1, 0, 2, 1, 1e-4, true);
    NK_TEDGE* b = nullptr;
    for (int i = 0; i < 4; ++i)
        if (Pt(Side(B, i)->edge, 0)[0] == 1 && Pt(Side(B, i)->edge, 1)[0] == 1)
            b = Side(B, i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(nk_te_join(Side(A, 1), b, 1e-6, nullptr), 0);
    EXPECT_EQ(Side(A, 1)->twin, nullptr);
    EXPECT_NE(b->edge, nullptr);
    nk_free_face(&A);
    nk_free_face(&B);
}

// Four unit squares in a 2 x 2 grid: four shared edges, and the vertex at
// the centre has one point for all its edges.
TEST_F(TeJoin, GridSewing)
{
    NK_FACE* f[4] = {Rect(0, 0, 1, 1, 1e-6), Rect(1, 0, 2, 1, 1e-6), Rect(0, 1, 1, 2, 1e-6),
                     Rect(1, 1, 2, 2, 1e-6)};
    int n = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            n += nk_face_join_edges(f[i], f[j], 1e-6);
    EXPECT_EQ(n, 4);
    // Four edges meet at (1, 1), three at (0, 1).
    EXPECT_EQ(nk_vtx_merge(Side(f[0], 1), 1), 4);
    EXPECT_EQ(nk_vtx_merge(Side(f[0], 2), 1), 3);
    for (NK_FACE*& x : f)
        nk_free_face(&x);
}

// Face extraction: refused for the only face of a shell; from a two-face
// shell the former twins get their own edges back.
TEST_F(TeJoin, FaceExtract)
{
    NK_FACE* A = Rect(0, 0, 1, 1, 1e-6);
    NK_SHELL* one = nk_bld_sh(nullptr, nullptr, nullptr, 0, A);
    EXPECT_EQ(nk_face_extract(A), -1);
    EXPECT_EQ(nk_face_extract(nullptr), -1);
    NK_FACE* B = Rect(1, 0, 2, 1, 1e-6);
    B->owner = one;
    B->next = A->next;
    B->prev = A;
    A->next->prev = B;
    A->next = B;
    ASSERT_EQ(nk_face_join_edges(A, B, 1e-6), 1);
    NK_TEDGE* b = Side(B, 3);
    ASSERT_EQ(b->edge, nullptr);
    one->outer = 1;
    EXPECT_EQ(nk_face_extract(B), 0);
    EXPECT_EQ(one->outer, 0);
    EXPECT_EQ(one->face0, A);
    EXPECT_EQ(A->next, A);
    EXPECT_EQ(B->owner, nullptr);
    EXPECT_EQ(b->twin, nullptr);
    EXPECT_EQ(Side(A, 1)->twin, nullptr);
    ASSERT_NE(b->edge, nullptr);
    EXPECT_NEAR(Pt(b->edge, 0)[1], 0, 1e-12);
    nk_free_face(&B);
    nk_free((void**)&one);
}

// Edge merge: two halves of a side become one tedge over [0, 2]; a tedge
// with an edge and one without cannot merge.
TEST_F(TeJoin, TeMerge)
{
    NK_FACE* A = Rect(0, 0, 1, 1, 1e-6);
    NK_FACE* B = Rect(1, 0, 2, 0.5, 1e-6);
    ASSERT_EQ(nk_te_join(Side(A, 1), Side(B, 3), 1e-6, nullptr), 1);
    // The naked upper piece of A's right side and A's top side.
    NK_TEDGE* rest = Side(A, 1)->next;
    NK_TEDGE* top = rest->next;
    NK_TEDGE* nx = top;
    EXPECT_EQ(nk_te_merge(rest, &nx), 0);
    EXPECT_EQ(nx, nullptr);
    EXPECT_EQ(LoopSize(A), 4);
    double dom[2];
    ASSERT_EQ(nk_crv_domain(rest->edge, dom), 0);
    EXPECT_NEAR(Pt(rest->edge, dom[1])[0], 0, 1e-12);
    EXPECT_NEAR(Pt(rest->edge, dom[1])[1], 1, 1e-12);
    // The left side has an edge, a bare copy of the bottom side has none.
    NK_TEDGE* left = rest->next;
    NK_TEDGE* bottom = left->next;
    NK_CURVE* keep = bottom->edge;
    bottom->edge = nullptr;
    NK_TEDGE* n2 = bottom;
    EXPECT_EQ(nk_te_merge(left, &n2), -1);
    EXPECT_EQ(n2, bottom);
    bottom->edge = keep;
    nk_free_face(&A);
    nk_free_face(&B);
}

}  // namespace nk_te_join_test
