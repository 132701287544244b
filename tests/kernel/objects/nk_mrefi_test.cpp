// Refinement of meshes: inactive limits, the chosen depth, the split
// layouts of one, two and three split sides with the shorter-diagonal rule,
// the sag limit on curves and surfaces, and stopping through the progress
// callback.
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_mesh_fixture.h"

#include <cmath>
#include <limits>

namespace nk_mrefi_test {

namespace {
int tick_calls, tick_total, stop_at;
int Tick(int, int total)
{
    if (tick_calls++ == 0)
        tick_total = total;
    return stop_at > 0 && tick_calls >= stop_at;
}

struct TickGuard {
    explicit TickGuard(int stop)
    {
        tick_calls = tick_total = 0;
        stop_at = stop;
        nk_tick_callback(Tick);
    }
    ~TickGuard() { nk_tick_callback(nullptr); }
};

int Count(NK_MESH* m, int i) { return nk_mesh_count(m, i); }

// The edge joining the two points, or NULL.
NK_MESHEDGE* EdgeBetween(NK_MESH* m, const double* P, const double* Q)
{
    for (NK_MESHEDGE* e = m->me0; e;) {
        const double* a = e->vertex[0]->coord;
        const double* b = e->vertex[1]->coord;
        if ((nk_q_pt_eq(a, P, 3) && nk_q_pt_eq(b, Q, 3)) || (nk_q_pt_eq(a, Q, 3) && nk_q_pt_eq(b, P, 3)))
            return e;
        e = e->next;
        if (e == m->me0)
            break;
    }
    return nullptr;
}
}  // namespace

TEST(nk_mrefi, InactiveLimitsChangeNothing)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {5, 0, 0}, C[3] = {0, 5, 0};
    NK_MESH* m = Triangle(A, B, C);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {0.0, -1.0, nan})
        EXPECT_EQ(nk_refine_mesh(m, x, x, x, 0, 0), 0);
    EXPECT_EQ(Count(m, 0), 3);
    EXPECT_EQ(nk_refine_mesh(nullptr, 1, 1, 1, 0, 0), 0);
    // The face limit already reached: 1 and nothing split.
    EXPECT_EQ(nk_refine_mesh(m, 0, 0, 1, 0, 1), 1);
    EXPECT_EQ(Count(m, 0), 3);
    nk_free((void**)&m);
}

TEST(nk_mrefi, ChosenDepth)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {3, 0, 0}, C[3] = {0, 4, 0};  // box diagonal 5
    const struct {
        double C;
        int depth;
    } cases[] = {{5.0 / 3.0, 8}, {5.0 / 25.0, 10}, {5.0 / 8.5, 9}};
    for (const auto& c : cases) {
        NK_MESH* m = Triangle(A, B, C);
        TickGuard g(0);
        nk_refine_mesh(m, 0, 0, c.C, 0, 0);
        EXPECT_EQ(tick_total, c.depth) << c.C;
        EXPECT_EQ(nk_check(m), 0);
        double lo[3], hi[3];
        nk_ob_box_pts(m, lo, hi);
        EXPECT_EQ(hi[1], 4.0);
        nk_free((void**)&m);
    }
}

TEST(nk_mrefi, OneLongSideBecomesTwoTriangles)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {2, 0, 0}, C[3] = {1, 0.5, 0}, M[3] = {1, 0, 0};
    NK_MESH* m = Triangle(A, B, C);
    EXPECT_EQ(nk_refine_mesh(m, 0, 0, 1.5, 0, 0), 0);
    EXPECT_EQ(nk_check(m), 0);
    EXPECT_EQ(Count(m, 0), 4);
    EXPECT_EQ(Count(m, 1), 5);
    EXPECT_EQ(Count(m, 2), 2);
    NK_MESHEDGE* inner = EdgeBetween(m, M, C);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->facecnt, 2u);
    for (double z : FaceNormalsZ(m))
        EXPECT_GT(z, 0);
    EXPECT_NE(MeshSummary(m).find("    1 oriented manifold interior edges (two faces)\n"),
              std::string::npos);
    nk_free((void**)&m);
}

TEST(nk_mrefi, TwoSplitSidesTakeTheShorterDiagonal)
{
    NkStart();
    // Sides A->B and B->C are longer than the limit, C->A is not.
    const struct {
        double bx;
        bool from_m0_to_c;
    } cases[] = {{1.0, true}, {0.8, false}, {1.2, true}};
    for (const auto& c : cases) {
        const double A[3] = {0, 0, 0}, B[3] = {c.bx, -3, 0}, C[3] = {2, 0, 0};
        const double M0[3] = {c.bx / 2, -1.5, 0}, M1[3] = {(c.bx + 2) / 2, -1.5, 0};
        NK_MESH* m = Triangle(A, B, C);
        EXPECT_EQ(nk_refine_mesh(m, 0, 0, 2.5, 1, 0), 1);  // stopped at depth 1
        EXPECT_EQ(nk_check(m), 0);
        EXPECT_EQ(Count(m, 2), 3);
        EXPECT_EQ(Count(m, 1), 7);
        EXPECT_NE(EdgeBetween(m, M0, M1), nullptr);
        EXPECT_EQ(EdgeBetween(m, M0, C) != nullptr, c.from_m0_to_c) << c.bx;
        EXPECT_EQ(EdgeBetween(m, M1, A) != nullptr, !c.from_m0_to_c) << c.bx;
        for (double z : FaceNormalsZ(m))
            EXPECT_GT(z, 0);
        nk_free((void**)&m);
    }
}

TEST(nk_mrefi, AllSidesSplitIntoFourAndLevelsGoOn)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {2, 0, 0}, C[3] = {1, std::sqrt(3.0), 0};
    NK_MESH* m = Triangle(A, B, C);
    EXPECT_EQ(nk_refine_mesh(m, 0, 0, 1.5, 1, 0), 1);
    EXPECT_EQ(Count(m, 0), 6);
    EXPECT_EQ(Count(m, 1), 9);
    EXPECT_EQ(Count(m, 2), 4);
    EXPECT_EQ(nk_check(m), 0);
    // Three more levels: every side halved three times over.
    EXPECT_EQ(nk_refine_mesh(m, 0, 0, 0.2, 0, 0), 0);
    EXPECT_EQ(Count(m, 2), 256);
    EXPECT_EQ(nk_check(m), 0);
    for (double z : FaceNormalsZ(m))
        EXPECT_NEAR(z, std::sqrt(3.0) * 2 / 256, 1e-12);
    const std::string census = MeshSummary(m);
    EXPECT_NE(census.find("Euler Number: 1\n"), std::string::npos);
    EXPECT_EQ(census.find("non-oriented"), std::string::npos);
    nk_free((void**)&m);
}

TEST(nk_mrefi, SagLimitOnCurvesAndSurfaces)
{
    NkStart();
    // A quarter-ish cubic arc: after refinement no edge's midpoint on the
    // curve lies farther than the limit from its chord's line.
    NK_SPLINE* bs = MakeSpline(3, 3, 0, 0, {0, 0, 0, 1, 1, 1},
                               {1, 0, 0, 1, 0.55, 0, 0.55, 1, 0, 0, 1, 0});
    NK_MESH* m = nullptr;
    ASSERT_EQ(nk_mesh_of(bs, &m), 0);
    const double sag = 1e-4;
    EXPECT_EQ(nk_refine_mesh(m, sag, 0, 0, 0, 0), 0);
    EXPECT_EQ(nk_check(m), 0);
    EXPECT_GT(Count(m, 1), 8);
    for (NK_MESHEDGE* e = m->me0; e;) {
        double M[3], par[2];
        void* ob;
        ASSERT_EQ(nk_me_midpt(e, M, &ob, par), 1);
        const double* P = e->vertex[0]->coord;
        const double* Q = e->vertex[1]->coord;
        double d[3], w[3], X[3];
        nk_v_sub(Q, P, d, 3);
        nk_v_sub(M, P, w, 3);
        nk_v_cross(d, w, X);
        EXPECT_LE(std::sqrt(nk_v_dot(X, X, 3) / nk_v_dot(d, d, 3)), sag);
        e = e->next;
        if (e == m->me0)
            break;
    }
    nk_free((void**)&m);
    nk_free((void**)&bs);

    // The relative limit on the sphere octant, whose top side collapses:
    // the triangles at the pole stay long and thin down to the last level;
    // every new vertex lies on the sphere.
    NK_SURFACE* s = MakeSphereOctant(1);
    NK_MESH* sq = Square(1, s);
    EXPECT_EQ(nk_refine_mesh(sq, 0, 0.01, 0, 0, 0), 1);
    EXPECT_EQ(nk_check(sq), 0);
    EXPECT_GT(Count(sq, 2), 32);
    for (NK_MESHVERTEX* v = sq->mv0; v;) {
        EXPECT_NEAR(nk_v_dot(v->coord, v->coord, 3), 1.0, 1e-12);
        v = v->next;
        if (v == sq->mv0)
            break;
    }
    nk_free((void**)&sq);
    nk_free((void**)&s);
}

TEST(nk_mrefi, ProgressCallbackStops)
{
    NkStart();
    NK_MESH* m = Grid(10, 1.0);  // 320 edges, all longer than the limit
    ASSERT_EQ(Count(m, 1), 320);
    {
        TickGuard g(1);  // stop at the first poll: the start of level 1
        EXPECT_EQ(nk_refine_mesh(m, 0, 0, 0.5, 0, 0), 1);
    }
    EXPECT_EQ(Count(m, 1), 320);
    EXPECT_EQ(Count(m, 2), 200);
    {
        TickGuard g(3);  // begin, level 1, then the 256th split
        EXPECT_EQ(nk_refine_mesh(m, 0, 0, 0.5, 0, 0), -1);
        EXPECT_EQ(tick_calls, 4);  // and the end of the report
    }
    EXPECT_EQ(m->mv0, nullptr);
    EXPECT_EQ(m->me0, nullptr);
    EXPECT_EQ(m->mf0, nullptr);
    EXPECT_EQ(nk_check(m), 0);
    nk_free((void**)&m);
}

}  // namespace nk_mrefi_test
