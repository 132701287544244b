// The triangulator's front step on small fronts in the plane: closing a
// triangle between two neighbouring front edges, the widest angle with
// ties kept, points on or near the wrong side, front edges in the way and
// collinear fronts.
#include <gtest/gtest.h>

#include "tests/kernel/nk_mesh_fixture.h"

namespace nk_tri_front_test {

namespace {

// A mesh whose vertices and edges all carry the front marks.
struct Front {
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    ~Front() { nk_free((void**)&m); }
    NK_MESHVERTEX* V(double x, double y)
    {
        NK_MESHVERTEX* v = AddVertex(m, x, y, 0);
        v->flag = 1;
        return v;
    }
    NK_MESHEDGE* E(NK_MESHVERTEX* a, NK_MESHVERTEX* b)
    {
        NK_MESHEDGE* e = AddEdge(m, a, b);
        e->flag = 1;
        return e;
    }
};

}  // namespace

TEST(nk_tri_front, ClosesBetweenNeighbours)
{
    NkStart();
    Front f;
    NK_MESHVERTEX* a = f.V(0, 0);
    NK_MESHVERTEX* b = f.V(1, 0);
    NK_MESHVERTEX* c = f.V(0.5, 1);
    NK_MESHEDGE* ab = f.E(a, b);
    f.E(b, c);
    f.E(c, a);
    EXPECT_EQ(nk_tri_third_vertex(ab, a, b, a, 1e-4), c);
    // Without scoring: the candidate walk ends before c is reached.
    b->flag = 0;
    EXPECT_EQ(nk_tri_third_vertex(ab, a, b, a, 1e-4), c);
}

TEST(nk_tri_front, WidestAngleOnTheLeft)
{
    NkStart();
    Front f;
    NK_MESHVERTEX* a = f.V(0, 0);
    NK_MESHVERTEX* b = f.V(2, 0);
    NK_MESHVERTEX* c = f.V(2, 2);
    NK_MESHVERTEX* d = f.V(0, 2);
    NK_MESHEDGE* ab = f.E(a, b);
    f.E(b, c);
    f.E(c, d);
    f.E(d, a);
    // c and d see a-b under the same angle: the earlier one stays.
    EXPECT_EQ(nk_tri_third_vertex(ab, a, b, a, 1e-4), c);
    EXPECT_EQ(nk_tri_third_vertex(ab, a, b, d, 1e-4), d);
    // A point below a-b, and one within h above it, would see it under
    // nearly 180 degrees but are never taken.
    NK_MESHVERTEX* below = f.V(1, -0.5);
    NK_MESHVERTEX* flat = f.V(1, 1e-6);
    EXPECT_EQ(nk_tri_third_vertex(ab, a, b, a, 1e-4), c);
    // Above h it wins.
    flat->coord[1] = 1e-3;
    EXPECT_EQ(nk_tri_third_vertex(ab, a, b, a, 1e-4), flat);
    (void)below;
}

TEST(nk_tri_front, FrontEdgesInTheWay)
{
    NkStart();
    Front f;
    NK_MESHVERTEX* a = f.V(0, 0);
    NK_MESHVERTEX* b = f.V(4, 0);
    NK_MESHVERTEX* x = f.V(2, 1.5);  // the wider angle
    NK_MESHVERTEX* y = f.V(2, 3);
    NK_MESHVERTEX* e0 = f.V(1.5, 1.5);
    NK_MESHVERTEX* e1 = f.V(1.8, 0.9);
    e0->flag = 0;  // ends the candidates
    NK_MESHEDGE* ab = f.E(a, b);
    NK_MESHEDGE* e = f.E(e0, e1);  // crosses a-x only
    EXPECT_EQ(nk_tri_third_vertex(ab, a, b, a, 1e-4), y);
    e->flag = 0;  // no longer on the front
    EXPECT_EQ(nk_tri_third_vertex(ab, a, b, a, 1e-4), x);
    EXPECT_EQ(nk_tri_edges_free(x, x->coord, ab, a, a->coord, b, b->coord, 1e-4), 1);
    e->flag = 1;
    EXPECT_EQ(nk_tri_edges_free(x, x->coord, ab, a, a->coord, b, b->coord, 1e-4), 0);
    EXPECT_EQ(nk_tri_edges_free(y, y->coord, ab, a, a->coord, b, b->coord, 1e-4), 1);
}

TEST(nk_tri_front, CollinearAndHelpers)
{
    NkStart();
    Front f;
    NK_MESHVERTEX* a = f.V(0, 0);
    NK_MESHVERTEX* b = f.V(1, 0);
    f.V(2, 0);
    f.V(-3, 0);
    NK_MESHEDGE* ab = f.E(a, b);
    EXPECT_EQ(nk_tri_third_vertex(ab, a, b, a, 1e-4), nullptr);

    const double P[2] = {1, 1}, Q[2] = {3, 2};
    double M[2], D[2];
    nk_seg_bisector(P, Q, M, D);
    EXPECT_EQ(M[0], 2.0);
    EXPECT_EQ(M[1], 1.5);
    EXPECT_EQ(D[0], -1.0);
    EXPECT_EQ(D[1], 2.0);

    double A[4], B[4], C[4];
    const double p0[2] = {0, 0}, p1[2] = {1, 1}, p2[2] = {2, 0}, p3[2] = {1, 2};
    nk_seg_box(p1, p0, A);
    EXPECT_EQ(A[0], 0.0);
    EXPECT_EQ(A[3], 1.0);
    nk_seg_box(p1, p2, B);  // touches A along x = 1 only
    nk_seg_box(p0, p3, C);
    EXPECT_EQ(nk_q_box2_overlap(A, B), 0);
    EXPECT_EQ(nk_q_box2_overlap(A, C), 1);
    EXPECT_EQ(nk_q_box2_overlap(B, C), 0);

    double score = 0;
    EXPECT_EQ(nk_tri_angle_ok(nullptr, -1.0, p0, p2, p1, &score), 1);
    EXPECT_NEAR(score, 1.0, 1e-15);  // a right angle
    EXPECT_EQ(nk_tri_angle_ok(nullptr, 1.0, p0, p2, p1, &score), 0);
    EXPECT_EQ(nk_tri_angle_ok(nullptr, -1.0, p0, p2, p0, &score), 0);
    EXPECT_EQ(score, -1.0);
}

}  // namespace nk_tri_front_test
