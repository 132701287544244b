// The surface mesher: list primitives and the face kinds, the mesh's
// life, grid choice on a plane, collapsed and closed sides, and adaptive
// refinement of a wavy graph checked against fresh surface evaluations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "hr/hr_capture.h"
#include "hr/hr_mesh_fixture.h"

namespace Mesh_test {

namespace {

HR_Mesh* EmptyMesh()
{
    return static_cast<HR_Mesh*>(std::calloc(1, sizeof(HR_Mesh)));
}

// Four vertices of a unit square in (u, v) with given 3-D points (index 0
// = no point), and the four edges around it.
struct Square {
    HR_Mesh* m = EmptyMesh();
    int v[4], e[4];
    Square(const double (*P)[3], const bool* has_point)
    {
        const double uv[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
        for (int k = 0; k < 4; k++) {
            const int p = has_point[k] ? HR_AddMeshPoint(m, P[k]) : 0;
            v[k] = HR_AddMeshVertex(m, p, 0, uv[k][0], uv[k][1]);
        }
        for (int k = 0; k < 4; k++)
            e[k] = HR_AddMeshEdge(m, v[k], v[(k + 1) % 4]);
    }
    ~Square() { HR_DestroyMesh(&m); }
    int Quad() { return HR_AddMeshFace(m, e[0], e[1], e[2], e[3], 0, 0, 0, 0); }
};

TEST(Mesh, ListsStartAtOne)
{
    const double P[4][3] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    const bool all[4] = {true, true, true, true};
    Square sq(P, all);
    EXPECT_EQ(sq.v[0], 1);
    EXPECT_EQ(sq.e[0], 1);
    EXPECT_EQ(sq.m->vertex_count, 5);
    EXPECT_EQ(sq.m->vertices[0].point, 0);
    EXPECT_EQ(HR_FindMeshEdge(sq.m, sq.v[1], sq.v[2]), sq.e[1]);
    EXPECT_EQ(HR_FindMeshEdge(sq.m, sq.v[2], sq.v[1]), 0);
    EXPECT_EQ(sq.m->vertices[sq.v[1]].first_out, sq.e[1]);
    EXPECT_EQ(sq.m->vertices[sq.v[1]].first_in, sq.e[0]);
    const int n0 = HR_AddMeshNormal(sq.m, P[0]);
    EXPECT_EQ(n0, 1);
    EXPECT_EQ(sq.m->normals[0][0], 0.0);
}

// Face kinds: a triangle, a quad split along its shorter diagonal, equal
// diagonals and shared points giving kind 2.
TEST(Mesh, FaceKinds)
{
    const bool all[4] = {true, true, true, true};
    const struct {
        double P[4][3];
        unsigned kind;
    } cases[] = {
        {{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, 2},    // equal diagonals
        {{{2, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, 3},    // |c0 c2| longer
        {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 0}, {1, 0, 0}}, 2},   // |c1 c3| longer
    };
    for (const auto& c : cases) {
        Square sq(c.P, all);
        const int f = sq.Quad();
        ASSERT_EQ(f, 1);
        EXPECT_EQ((sq.m->faces[f].flags & HR_FACE_KIND_MASK) >> HR_FACE_KIND_SHIFT, c.kind);
        EXPECT_EQ(sq.m->edges[sq.e[2]].left_face, f);
        EXPECT_EQ((sq.m->edges[sq.e[2]].flags & HR_EDGE_SIDES_MASK) >> HR_EDGE_SIDES_SHIFT, 1u);
    }
    // Two corners on one point record: kind 2 although c0 c2 is longer.
    const double P[4][3] = {{2, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    Square sq(P, all);
    sq.m->vertices[sq.v[3]].point = sq.m->vertices[sq.v[2]].point;
    const int f = sq.Quad();
    EXPECT_EQ((sq.m->faces[f].flags & HR_FACE_KIND_MASK) >> HR_FACE_KIND_SHIFT, 2u);
    // A triangle using one edge backwards.
    const int d = HR_AddMeshEdge(sq.m, sq.v[0], sq.v[2]);
    const int t = HR_AddMeshFace(sq.m, sq.e[0], sq.e[1], d, 0, 0, 0, 1, 0);
    EXPECT_EQ(sq.m->faces[t].flags, (1u << 2) | HR_FACE_TRIANGLE | (1u << HR_FACE_KIND_SHIFT));
    EXPECT_EQ(sq.m->edges[d].right_face, t);
}

TEST(Mesh, FaceWithoutPointIsNotMade)
{
    const double P[4][3] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    const bool some[4] = {true, true, false, true};
    Square sq(P, some);
    EXPECT_EQ(sq.Quad(), 0);
    EXPECT_LE(sq.m->face_count, 1);
    EXPECT_EQ(sq.m->edges[sq.e[0]].left_face, 0);
}

// A bilinear plane of 10 along x (u) by 5 along y (v).
struct Plane {
    std::vector<double> cv, k{0, 1};
    HR_NurbSrf s = {};
    Plane(double x = 10, double y = 5)
    {
        cv = {0, 0, 0, 0, y, 0, x, 0, 0, x, y, 0};
        s = {3, 0, {2, 2}, {2, 2}, {k.data(), k.data()}, cv.data()};
    }
};

struct OwnedInput {
    HR_MeshInput* in = nullptr;
    ~OwnedInput() { std::free(in); }
};

// The built mesh of a surface, with an absolute chord limit set on the
// prepared input; null when a stage failed.
HR_Mesh* MeshOf(const HR_NurbSrf* s, const HR_MeshParams& p, double max_chord = 0.0)
{
    OwnedInput o;
    HR_Mesh* m = nullptr;
    if (HR_PrepareMeshInput(s, 0, 0, 0, 0, &p, &o.in) != 0)
        return nullptr;
    o.in->max_chord = max_chord;
    return HR_BuildMesh(o.in, &m) == 0 ? m : nullptr;
}

TEST(Mesh, GridChoiceOnPlane)
{
    Plane plane;
    const struct {
        double aspect;
        int min_quads, nu, nv;
    } cases[] = {{0, 0, 1, 1}, {3, 0, 1, 1}, {4, 0, 1, 1}, {1.2, 0, 2, 1},
                 {1.9, 0, 2, 1}, {0, 10, 4, 3}};
    for (const auto& c : cases) {
        HR_MeshParams p = {};
        p.aspect_ratio = c.aspect;
        p.min_quads = c.min_quads;
        OwnedInput o;
        ASSERT_EQ(HR_PrepareMeshInput(&plane.s, 0, 0, 0, 0, &p, &o.in), HR_SUCCESS);
        EXPECT_EQ(o.in->grid_count[0], c.nu + 1) << c.aspect << " " << c.min_quads;
        EXPECT_EQ(o.in->grid_count[1], c.nv + 1) << c.aspect << " " << c.min_quads;
        EXPECT_EQ(o.in->grid[0][0], 0.0);
        EXPECT_EQ(o.in->grid[0][c.nu], 1.0);
        EXPECT_DOUBLE_EQ(o.in->iso_length[0], 10.0);
        EXPECT_DOUBLE_EQ(o.in->iso_length[1], 5.0);
    }
    // 4 x 3 at equal arc length: quarters and thirds on a plane, within
    // the arc-length tolerance 0.05 / (n + 1) of the length.
    HR_MeshParams p = {};
    p.min_quads = 10;
    OwnedInput o;
    ASSERT_EQ(HR_PrepareMeshInput(&plane.s, 0, 0, 0, 0, &p, &o.in), HR_SUCCESS);
    EXPECT_NEAR(o.in->grid[0][1], 0.25, 0.01);
    EXPECT_NEAR(o.in->grid[1][2], 2.0 / 3, 0.0125);
}

// max_triangles 0 or 1: the default leaf limit, and at most 100000 quads.
// The zigzag surface's iso-curves are 400 intervals long in both
// directions, which would make 160000 quads.
TEST(Mesh, QuadAndLeafLimits)
{
    const int n = 401;
    std::vector<double> cv, k;
    for (int i = 0; i < n; i++) {
        k.push_back(i);
        for (int j = 0; j < n; j++)
            cv.insert(cv.end(), {double(i), double(j), 0.5 * (i % 2 + j % 2)});
    }
    HR_NurbSrf zigzag = {3, 0, {2, 2}, {n, n}, {k.data(), k.data()}, cv.data()};
    for (int max_triangles : {0, 1}) {
        HR_MeshParams p = MeshParamsForAngle(20);
        p.max_triangles = max_triangles;
        OwnedInput o;
        ASSERT_EQ(HR_PrepareMeshInput(&zigzag, 0, 0, 0, 0, &p, &o.in), HR_SUCCESS);
        EXPECT_EQ(o.in->leaf_limit, 0);
        EXPECT_EQ(o.in->level_limit, 0);
        const int64_t quads = int64_t(o.in->grid_count[0] - 1) * (o.in->grid_count[1] - 1);
        EXPECT_LE(quads, 100000);
        EXPECT_GT(quads, 99000);
    }
    Plane plane;
    HR_MeshParams p = {};
    p.max_triangles = 20000;
    p.regular_grid = 1;
    p.keep = 1;
    OwnedInput o;
    ASSERT_EQ(HR_PrepareMeshInput(&plane.s, 0, 0, 0, 0, &p, &o.in), HR_SUCCESS);
    EXPECT_EQ(o.in->leaf_limit, 10000);
    EXPECT_EQ(o.in->level_limit, 1);
    EXPECT_EQ(o.in->keep, 1);
}

int release_calls = 0;
void CountRelease(void*)
{
    release_calls++;
}

TEST(Mesh, BuildDestroyAndDomain)
{
    Plane plane;
    HR_MeshParams p = {};
    p.min_quads = 10;
    p.keep = 1;
    OwnedInput o;
    ASSERT_EQ(HR_PrepareMeshInput(&plane.s, 0, 0, 0, 0, &p, &o.in), HR_SUCCESS);
    o.in->release = CountRelease;
    HR_Mesh* m = nullptr;
    ASSERT_EQ(HR_BuildMesh(o.in, &m), HR_SUCCESS);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->cell_count_u, 4);
    EXPECT_EQ(m->cell_count_v, 3);
    EXPECT_EQ(m->split_count, 0);  // a plane needs no refinement
    EXPECT_EQ(m->finished, 1);     // keep
    EXPECT_EQ(m->vertex_count, 1 + 5 * 4);
    double t0 = -1, t1 = -1;
    ASSERT_EQ(HR_GetMeshDomain(m, 1, &t0, &t1), HR_SUCCESS);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 1.0);
    // Grid vertex (i, j) has the point of the plane at (10 u_i, 5 v_j).
    const HR_MeshVertex& V = m->vertices[1 + 2 * 4 + 1];
    EXPECT_NEAR(m->points[V.point][0], 10 * m->u_grid[2], 1e-14);
    EXPECT_NEAR(m->points[V.point][1], 5 * m->v_grid[1], 1e-14);
    EXPECT_NEAR(m->normals[V.normal][2], 1.0, 1e-15);
    // Corner cell (0, 0): corner 2 is vertex (0, 0), corner 0 vertex (1, 1).
    EXPECT_EQ(m->rows[0][0].corner[2], 1);
    EXPECT_EQ(m->rows[0][0].corner[0], 1 + 4 + 1);
    EXPECT_EQ(m->rows[1][0].neighbour[2], &m->rows[0][0]);
    EXPECT_EQ(m->rows[0][0].neighbour[1], &m->rows[0][1]);
    release_calls = 0;
    HR_DestroyMesh(&m);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(release_calls, 1);
    HR_DestroyMesh(&m);
    HR_DestroyMesh(nullptr);
    EXPECT_EQ(release_calls, 1);
}

// A cone: u a full rational circle (closed, not periodic), v from the
// apex (v min, collapsed) down to the unit circle.
struct Cone {
    std::vector<double> cv, ku{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, kv{0, 1};
    HR_NurbSrf s = {};
    Cone()
    {
        for (const auto& V : kUnitCircle) {
            cv.insert(cv.end(), {0, 0, V[2], V[2]});
            cv.insert(cv.end(), {V[0] * V[2], V[1] * V[2], 0, V[2]});
        }
        s = {3, 1, {3, 2}, {9, 2}, {ku.data(), kv.data()}, cv.data()};
    }
};

TEST(Mesh, ConeApexAndClosedSeam)
{
    Cone cone;
    HR_MeshParams p = MeshParamsForAngle(20);
    OwnedInput o;
    ASSERT_EQ(HR_PrepareMeshInput(&cone.s, 0, 0, 0, 0, &p, &o.in), HR_SUCCESS);
    EXPECT_EQ(o.in->bSing[3], 1);
    EXPECT_EQ(o.in->bSing[0] + o.in->bSing[1] + o.in->bSing[2], 0);
    EXPECT_EQ(o.in->bClosed[0], 1);
    EXPECT_EQ(o.in->bClosed[1], 0);
    HR_Mesh* m = nullptr;
    ASSERT_EQ(HR_BuildMesh(o.in, &m), HR_SUCCESS);
    ASSERT_NE(m->singular_vertex[3], 0);
    EXPECT_EQ(m->singular_vertex[0] + m->singular_vertex[1] + m->singular_vertex[2], 0);
    const int apex = m->vertices[m->singular_vertex[3]].point;
    ASSERT_NE(apex, 0);
    EXPECT_NEAR(m->points[apex][2], 1.0, 1e-15);
    int on_apex = 0;
    for (int i = 1; i < m->vertex_count; i++) {
        const HR_MeshVertex& V = m->vertices[i];
        if (V.v == 0.0) {
            EXPECT_EQ(V.point, apex) << i;
            on_apex++;
        }
    }
    EXPECT_GT(on_apex, m->cell_count_u);
    // Closed: the seam shares points but keeps its own normals.
    const int nv = m->cell_count_v;
    for (int j = 1; j <= nv; j++) {
        const HR_MeshVertex& first = m->vertices[1 + j];
        const HR_MeshVertex& last = m->vertices[1 + m->cell_count_u * (nv + 1) + j];
        EXPECT_EQ(last.point, first.point) << j;
        EXPECT_NE(last.normal, first.normal) << j;
    }
    HR_DestroyMesh(&m);
}

// Whole-grid evaluation against point evaluation on the rational cone and
// on its transpose (orders 3 x 2 and 2 x 3, so that each direction is the
// outer loop once): the same points, and normals that are Su x Sv.
TEST(Mesh, GridEvaluationMatchesPoints)
{
    for (int transposed : {0, 1}) {
        Cone cone;
        if (transposed) {
            ASSERT_EQ(HR_TransposeNurbSrf(&cone.s), HR_SUCCESS);
        }
        HR_MeshParams p = MeshParamsForAngle(20);
        p.regular_grid = 1;
        p.min_quads = 12;
        HR_Mesh* m = MeshOf(&cone.s, p);
        ASSERT_NE(m, nullptr);
        int compared = 0;
        for (int i = 1; i < m->vertex_count; i++) {
            const HR_MeshVertex& V = m->vertices[i];
            if ((transposed ? V.u : V.v) == 0.0)
                continue;  // the apex
            double P[3], N[3];
            ASSERT_EQ(HR_EvMeshPoint(&cone.s, V.u, V.v, 1, P, N), 0);
            for (int c = 0; c < 3; c++) {
                EXPECT_NEAR(m->points[V.point][c], P[c], 1e-12) << i;
                EXPECT_NEAR(m->normals[V.normal][c], N[c], 1e-12) << i;
            }
            compared++;
        }
        EXPECT_GE(compared, 12);
        HR_DestroyMesh(&m);
    }
}

// A periodic direction: the seam shares normals.
// A tube of height 1 whose section is a uniform periodic cubic about the
// vertices (x0, 0), (0, 1), (-1, 0), (0, -1): periodic in u.
struct Tube {
    std::vector<double> cv, ku, kv{0, 1};
    HR_NurbSrf s = {};
    explicit Tube(double x0)
    {
        const double ring[4][2] = {{x0, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (int i = 0; i < 7; i++)
            for (int z = 0; z < 2; z++)
                cv.insert(cv.end(), {ring[i % 4][0], ring[i % 4][1], double(z)});
        for (int i = 0; i < 9; i++)
            ku.push_back(i - 2.0);
        s = {3, 0, {4, 2}, {7, 2}, {ku.data(), kv.data()}, cv.data()};
    }
};

TEST(Mesh, PeriodicSeamSharesNormals)
{
    Tube tube(1);
    ASSERT_EQ(HR_IsClosedNurbSrf(&tube.s, 0), 2);
    HR_Mesh* m = MeshOf(&tube.s, MeshParamsForAngle(20));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->closed_u, 2);
    const int nu = m->cell_count_u, nv = m->cell_count_v;
    ASSERT_GE(nu, 2);
    for (int j = 0; j <= nv; j++) {
        const HR_MeshVertex& first = m->vertices[1 + j];
        const HR_MeshVertex& last = m->vertices[1 + nu * (nv + 1) + j];
        EXPECT_EQ(last.point, first.point);
        EXPECT_EQ(last.normal, first.normal);
        EXPECT_NE(first.normal, 0);
    }
    EXPECT_EQ(m->rows[0][0].neighbour[2], &m->rows[nu - 1][0]);
    HR_DestroyMesh(&m);
}

// Leaves of the quadtree, and each one's depth.
void Leaves(HR_MeshCell* c, int depth, std::vector<std::pair<HR_MeshCell*, int>>* out)
{
    if (!c->child[0]) {
        out->push_back({c, depth});
        return;
    }
    for (auto* k : c->child)
        Leaves(k, depth + 1, out);
}

// Across each side a leaf meets a leaf of its own level, leaves one level
// below, or the larger cell one level up; none only on an open domain side.
void ExpectBalanced(const HR_Mesh* m, const std::vector<std::pair<HR_MeshCell*, int>>& leaves)
{
    const double u0 = m->u_grid[0], u1 = m->u_grid[m->cell_count_u];
    const double v0 = m->v_grid[0], v1 = m->v_grid[m->cell_count_v];
    for (auto [c, depth] : leaves) {
        const HR_MeshVertex& hi = m->vertices[c->corner[0]];
        const HR_MeshVertex& lo = m->vertices[c->corner[2]];
        const bool open_edge[4] = {!m->closed_u && hi.u == u1, !m->closed_v && hi.v == v1,
                                   !m->closed_u && lo.u == u0, !m->closed_v && lo.v == v0};
        for (int k = 0; k < 4; k++) {
            const HR_MeshCell* nb = c->neighbour[k];
            if (nb) {
                for (auto* x : nb->child) {
                    if (!x)
                        continue;
                    for (auto* y : x->child)
                        EXPECT_EQ(y, nullptr) << "depth " << depth << " side " << k;
                }
            } else if (!open_edge[k]) {
                EXPECT_TRUE(c->parent && c->parent->neighbour[k])
                    << "depth " << depth << " side " << k;
            }
        }
    }
}

std::vector<std::pair<HR_MeshCell*, int>> AllLeaves(const HR_Mesh* m)
{
    std::vector<std::pair<HR_MeshCell*, int>> leaves;
    for (int i = 0; i < m->cell_count_u; i++)
        for (int j = 0; j < m->cell_count_v; j++)
            Leaves(&m->rows[i][j], 1, &leaves);
    return leaves;
}

// Height of the surface's midpoint of side k of a leaf over the chord of
// its corner points, from a fresh evaluation; *L receives the chord.
double SideHeight(const HR_NurbSrf* s, const HR_Mesh* m, const HR_MeshCell* c, int k, double* L)
{
    const HR_MeshVertex& A = m->vertices[c->corner[(k + 3) % 4]];
    const HR_MeshVertex& B = m->vertices[c->corner[k]];
    double M[3];
    HR_EvNurbSrfPoint(s, nullptr, 0.5 * (A.u + B.u), 0.5 * (A.v + B.v), M);
    const double* P = m->points[A.point];
    const double* Q = m->points[B.point];
    double D[3], W[3];
    for (int i = 0; i < 3; i++) {
        D[i] = Q[i] - P[i];
        W[i] = M[i] - P[i];
    }
    const double L2 = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
    const double s2 = W[0] * D[0] + W[1] * D[1] + W[2] * D[2];
    *L = std::sqrt(L2);
    return std::sqrt(std::fmax(0.0, W[0] * W[0] + W[1] * W[1] + W[2] * W[2] - s2 * s2 / L2));
}

TEST(Mesh, RefinementOfWavyGraph)
{
    WavyGraph S;
    HR_MeshParams p = MeshParamsForAngle(20);
    EXPECT_NEAR(p.chord_ratio, 0.04374433176296212, 1e-16);
    HR_Mesh* m = MeshOf(&S.s, p, 0.01);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->split_count, 0);
    const auto leaves = AllLeaves(m);
    EXPECT_EQ(int(leaves.size()), m->leaf_count);
    int deepest = 0;
    for (auto [c, depth] : leaves) {
        deepest = std::max(deepest, depth);
        // Ended on its own: every leaf was tested and accepted.
        EXPECT_TRUE(c->flags & HR_CELL_DONE);
        for (int k = 0; k < 4; k++) {
            double L = 0;
            const double h = SideHeight(&S.s, m, c, k, &L);
            EXPECT_LE(h, 0.01 + 1e-12);
            EXPECT_LE(h, 0.04374433176296212 * L + 1e-12);
        }
    }
    ExpectBalanced(m, leaves);
    EXPECT_LT(deepest, 6);
    HR_DestroyMesh(&m);
}

// Refinement across a periodic seam: the cells on both sides of it stay
// within one level, and the seam's vertices share points.
TEST(Mesh, PeriodicRefinementBalancedAcrossSeam)
{
    Tube tube(2);
    HR_Mesh* m = MeshOf(&tube.s, MeshParamsForAngle(20), 2e-4);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->split_count, 0);
    const auto leaves = AllLeaves(m);
    ExpectBalanced(m, leaves);
    int across = 0;
    for (auto [c, depth] : leaves) {
        const HR_MeshCell* n = c->neighbour[0];
        if (m->vertices[c->corner[0]].u != m->u_grid[m->cell_count_u] || !n)
            continue;
        // Corners 0 and 3 on the last u line are corners 1 and 2 across it.
        EXPECT_EQ(m->vertices[c->corner[0]].point, m->vertices[n->corner[1]].point);
        EXPECT_EQ(m->vertices[c->corner[3]].point, m->vertices[n->corner[2]].point);
        across++;
    }
    EXPECT_GT(across, 0);
    HR_DestroyMesh(&m);
}

// regular_grid: the prepared grid as it is.
TEST(Mesh, RegularGridDoesNotSplit)
{
    WavyGraph S;
    HR_MeshParams p = MeshParamsForAngle(20);
    p.regular_grid = 1;
    HR_Mesh* m = MeshOf(&S.s, p, 0.001);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->split_count, 0);
    EXPECT_EQ(m->leaf_count, m->cell_count_u * m->cell_count_v);
    HR_DestroyMesh(&m);
}

// Surfaces over the unit square for the cell test: 0 the plane z = 0,
// 1 the plane with x = u^3 (side midpoints off their middle), 2 the
// paraboloid z = u^2 + v^2 (sagging sides).
int surface_kind = 0;
int TestSurface(void*, double u, double v, int, double* P, double* N)
{
    P[0] = surface_kind == 1 ? u * u * u : u;
    P[1] = v;
    P[2] = surface_kind == 2 ? u * u + v * v : 0.0;
    N[0] = N[1] = 0.0;
    N[2] = 1.0;
    return 0;
}

// One root cell on the unit square, unrefined, tested as it is or with a
// corner point or normal moved.
TEST(Mesh, CellTestReasons)
{
    static double grid[2] = {0, 1};
    const double tilted[3] = {0.5, 0, 0.8660254037844386};  // 30 degrees
    const double fold[3] = {-2, -2, 0};
    const struct {
        int kind;
        const double* normal0;  // replaces corner 0's normal
        const double* point0;   // replaces corner 0's point
        bool same_points;       // corners 0 and 1 on equal points of their own
        int reason;
    } cases[] = {{0, nullptr, nullptr, false, 0}, {0, tilted, nullptr, false, 1},
                 {0, nullptr, fold, false, 2},    {1, nullptr, nullptr, false, 5},
                 {2, nullptr, nullptr, false, 6}, {0, nullptr, nullptr, true, 4}};
    for (const auto& c : cases) {
        surface_kind = c.kind;
        HR_MeshInput in = {};
        in.grid_count[0] = in.grid_count[1] = 2;
        in.grid[0] = in.grid[1] = grid;
        in.evaluate = TestSurface;
        in.level_limit = 1;
        in.cos_angle = std::cos(20 * 0.017453292519943295);
        // The moved corner makes side 0 a poor chord: with the ratio off
        // only the zero side 1 remains.
        in.chord_ratio = c.same_points ? 0.0 : 0.04374433176296212;
        HR_Mesh* m = nullptr;
        ASSERT_EQ(HR_BuildMesh(&in, &m), HR_SUCCESS);
        HR_MeshCell* cell = &m->rows[0][0];
        const HR_MeshVertex& V0 = m->vertices[cell->corner[0]];
        if (c.normal0)
            std::memcpy(m->normals[V0.normal], c.normal0, sizeof tilted);
        if (c.point0)
            std::memcpy(m->points[V0.point], c.point0, sizeof fold);
        if (c.same_points)
            std::memcpy(m->points[V0.point], m->points[m->vertices[cell->corner[1]].point],
                        sizeof fold);
        EXPECT_EQ(HR_TestMeshCell(nullptr, m, cell), c.reason) << "kind " << c.kind;
        HR_DestroyMesh(&m);
    }
}

// The paraboloid z = (u^2 + v^2) / 2 over the unit square.
int Paraboloid(void*, double u, double v, int, double* P, double* N)
{
    P[0] = u;
    P[1] = v;
    P[2] = 0.5 * (u * u + v * v);
    const double n = std::sqrt(1 + u * u + v * v);
    N[0] = -u / n;
    N[1] = -v / n;
    N[2] = 1 / n;
    return 0;
}

// On the paraboloid's unit cell each side sags 1/8 vertically (0.1118 from
// its chord) but the centre lies 1/4 below the diagonal triangles' planes
// z = (u + v) / 2 and z = (u + v) / 2 (0.2041 along their normal): the
// default test passes the cell at a chord limit of 0.15, the chord test
// refuses it with reason 7 and passes it at 0.21.
TEST(Mesh, ChordTestMeasuresInsideTheCell)
{
    static double grid[2] = {0, 1};
    const double inside = 0.25 / std::sqrt(1.5);
    EXPECT_NEAR(inside, 0.20412414523193151, 1e-16);
    for (double limit : {0.15, 0.21}) {
        HR_MeshInput in = {};
        in.grid_count[0] = in.grid_count[1] = 2;
        in.grid[0] = in.grid[1] = grid;
        in.evaluate = Paraboloid;
        in.level_limit = 1;
        in.max_chord = limit;
        HR_Mesh* m = nullptr;
        ASSERT_EQ(HR_BuildMesh(&in, &m), HR_SUCCESS);
        HR_MeshCell* cell = &m->rows[0][0];
        EXPECT_NEAR(HR_MeshCellDeviation(m, cell), inside, 1e-12);
        EXPECT_EQ(HR_TestMeshCell(nullptr, m, cell), 0) << limit;
        EXPECT_EQ(HR_TestMeshCellChord(nullptr, m, cell), limit < inside ? 7 : 0) << limit;
        HR_DestroyMesh(&m);
    }
    EXPECT_EQ(HR_MeshCellDeviation(nullptr, nullptr), -1.0);
}

// A surface that evaluates to NaN on half its domain: those cells count as
// accepted, the rest refines to the level limit, and the build returns.
int HalfNaN(void*, double u, double v, int, double* P, double* N)
{
    P[0] = u;
    P[1] = v;
    P[2] = u > 0.5 ? NAN : u * u;
    N[0] = -2 * u;
    N[1] = 0;
    N[2] = 1;
    return 0;
}

int StopAtOnce(void*, HR_Mesh*, HR_MeshCell*)
{
    return -1;
}

TEST(Mesh, NonFiniteSamplesAndStoppedTest)
{
    static double grid[2][3] = {{0, 0.5, 1}, {0, 0.5, 1}};
    HR_MeshInput in = {};
    in.grid_count[0] = in.grid_count[1] = 3;
    in.grid[0] = grid[0];
    in.grid[1] = grid[1];
    in.evaluate = HalfNaN;
    in.max_chord = 1e-9;
    HR_Mesh* m = nullptr;
    ASSERT_EQ(HR_BuildMesh(&in, &m), HR_SUCCESS);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->split_count, 0);
    EXPECT_LE(m->leaf_count, 4 * 4 * 4 * 4 * 4 * 4);
    HR_DestroyMesh(&m);
    in.test = StopAtOnce;
    ASSERT_EQ(HR_BuildMesh(&in, &m), HR_SUCCESS);
    EXPECT_EQ(m->split_count, 0);
    EXPECT_TRUE(m->rows[0][0].flags & HR_CELL_DONE);
    HR_DestroyMesh(&m);
}

// Surfaces as a damaged file may hold them: repeated knots (zero-length
// spans), zero and negative weights, collapsed rows and points that are not
// finite. Preparation refuses some; whatever it accepts is built and
// destroyed, within the leaf limit.
TEST(Mesh, DamagedSurfaces)
{
    HrCapture quiet;
    std::mt19937 rng(72);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int built = 0;
    for (int trial = 0; trial < 300; trial++) {
        HR_NurbSrf s = {};
        s.dim = 3;
        s.is_rat = trial % 3 == 0;
        std::vector<double> knot[2], cv;
        for (int d = 0; d < 2; d++) {
            s.order[d] = 2 + int(rng() % 3);
            s.cv_count[d] = s.order[d] + int(rng() % 4);
            double k = 0;
            for (int i = 0; i < s.order[d] + s.cv_count[d] - 2; i++) {
                if (rng() % 3)
                    k += unit(rng);
                knot[d].push_back(k);
            }
            s.knot[d] = knot[d].data();
        }
        const int flaw = int(rng() % 5);
        for (int i = 0; i < s.cv_count[0]; i++)
            for (int j = 0; j < s.cv_count[1]; j++) {
                double w = s.is_rat ? 0.5 + unit(rng) : 1.0;
                double P[3] = {double(i), double(j), unit(rng)};
                if (flaw == 1 && i == 0)
                    P[0] = P[1] = P[2] = 0.0;  // a collapsed side
                if (flaw == 2 && rng() % 7 == 0)
                    P[rng() % 3] = rng() % 2 ? NAN : INFINITY;
                if (flaw == 3 && s.is_rat && rng() % 5 == 0)
                    w = rng() % 2 ? 0.0 : -w;
                for (double x : P)
                    cv.push_back(s.is_rat ? x * w : x);
                if (s.is_rat)
                    cv.push_back(w);
            }
        s.cv = cv.data();
        HR_MeshParams p = MeshParamsForAngle(5 + 40 * unit(rng));
        p.aspect_ratio = unit(rng) * 4;
        p.min_quads = int(rng() % 40);
        p.max_triangles = 400;
        HR_Mesh* m = MeshOf(&s, p, flaw == 4 ? 1e-6 : 0.0);
        if (m) {
            built++;
            EXPECT_LE(m->leaf_count, 4 * 200 + 4 * 40 * 4);
            HR_DestroyMesh(&m);
        }
    }
    EXPECT_GT(built, 100);
}

TEST(Mesh, BadInput)
{
    HrCapture cap;
    Plane plane;
    HR_MeshParams p = {};
    EXPECT_EQ(HR_PrepareMeshInput(&plane.s, 0, 0, 0, 0, &p, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !ppInput");
    EXPECT_EQ(cap.Errors().back().source, "C:\\src\\hr\\Mesh.c");
    // A zero weight on a side fails the side test.
    std::vector<double> cv{0, 0, 0, 0, 0, 5, 0, 1, 10, 0, 0, 1, 10, 5, 0, 1}, k{0, 1};
    HR_NurbSrf r = {3, 1, {2, 2}, {2, 2}, {k.data(), k.data()}, cv.data()};
    OwnedInput o;
    EXPECT_EQ(HR_PrepareMeshInput(&r, 0, 0, 0, 0, &p, &o.in), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: bSing[i] < 0");
    EXPECT_EQ(o.in, nullptr);
    // A non-finite control point: the iso-curve flattening refuses it.
    cv = {0, 0, 0, 0, 5, 0, 10, 0, NAN, 10, 5, 0};
    HR_NurbSrf q = {3, 0, {2, 2}, {2, 2}, {k.data(), k.data()}, cv.data()};
    EXPECT_EQ(HR_PrepareMeshInput(&q, 0, 0, 0, 0, &p, &o.in), HR_ILLEGAL_INPUT);
    EXPECT_EQ(o.in, nullptr);
    // Grids that do not increase.
    static double bad[3] = {0, 1, 1};
    HR_MeshInput in = {};
    in.grid_count[0] = in.grid_count[1] = 3;
    in.grid[0] = in.grid[1] = bad;
    in.evaluate = HalfNaN;
    HR_Mesh* m = reinterpret_cast<HR_Mesh*>(&in);
    EXPECT_EQ(HR_BuildMesh(&in, &m), HR_ILLEGAL_INPUT);
    EXPECT_EQ(m, nullptr);
}

}  // namespace

TEST(Mesh, GridParametersAtEqualArcLength)
{
    // x = u * u, y = v: along u the arc length from 0 is u * u, so four
    // equal lengths end at the square roots of 1/4, 2/4 and 3/4.
    std::vector<double> ku{0, 0, 1, 1}, kv{0, 1};
    std::vector<double> cv{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
    HR_NurbSrf s = {3, 0, {3, 2}, {3, 2}, {ku.data(), kv.data()}, cv.data()};
    double g[5];
    ASSERT_EQ(HR_MeshGridParameters(&s, 0, 0.5, 0, 1, 4, g), 0);
    EXPECT_EQ(g[0], 0.0);
    EXPECT_EQ(g[4], 1.0);
    // The arc lengths are found within the tolerance 0.05 / 5 of the whole.
    for (int i = 1; i < 4; i++)
        EXPECT_NEAR(g[i] * g[i], i / 4.0, 0.01) << i;
    // Along v the lines are evenly spaced; a curve without length gives
    // equal parameter steps.
    ASSERT_EQ(HR_MeshGridParameters(&s, 1, 0.5, 0, 1, 2, g), 0);
    EXPECT_NEAR(g[1], 0.5, 0.01);
    EXPECT_EQ(g[2], 1.0);
    std::vector<double> flat(cv.size(), 0.0);
    HR_NurbSrf point = {3, 0, {3, 2}, {3, 2}, {ku.data(), kv.data()}, flat.data()};
    ASSERT_EQ(HR_MeshGridParameters(&point, 0, 0.5, 0, 1, 4, g), 0);
    for (int i = 0; i <= 4; i++)
        EXPECT_DOUBLE_EQ(g[i], i / 4.0);
    EXPECT_EQ(HR_MeshGridParameters(&s, 2, 0.5, 0, 1, 4, g), HR_ILLEGAL_INPUT);
    EXPECT_EQ(HR_MeshGridParameters(&s, 0, 0.5, 0, 1, 0, g), HR_ILLEGAL_INPUT);
}

}  // namespace Mesh_test
