// Faces of a surface mesh: the cell templates, untrimmed and trimmed
// meshes checked by exact parameter-plane area and edge sharing, gap
// filling around holes, finishing and flipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hr/hr_capture.h"
#include "hr/hr_mesh_fixture.h"
#include "hr/hr_trim_fixture.h"

namespace MESH_TRI_test {

namespace {

double CellArea(const HR_Mesh* m, const HR_MeshCell* c)
{
    const HR_MeshVertex &lo = m->vertices[c->corner[2]], &hi = m->vertices[c->corner[0]];
    return (hi.u - lo.u) * (hi.v - lo.v);
}

struct MeshPtr {
    HR_Mesh* m = nullptr;
    ~MeshPtr() { HR_DestroyMesh(&m); }
};

int CountKind(const HR_Mesh* m, int first_face, int sides)
{
    int n = 0;
    for (int f = first_face; f < m->face_count; f++)
        n += (m->faces[f].edge[3] ? 4 : 3) == sides;
    return n;
}

// Every face is counter-clockwise with positive area in (u, v), the faces
// add up to `area`, and every live edge has exactly two sides attached (a
// face on each side, or a face and a boundary).
void ExpectTiling(const HR_Mesh* m, double area)
{
    double sum = 0;
    for (const auto& t : MeshTriangles(m)) {
        const double a = UVArea(m, t);
        EXPECT_GT(a, 0.0);
        sum += a;
    }
    EXPECT_NEAR(sum, area, 1e-9 * area);
    int open = 0;
    for (int e = 1; e < m->edge_count; e++) {
        const HR_MeshEdge& E = m->edges[e];
        if (E.flags & HR_EDGE_REMOVED)
            continue;
        open += ((E.flags & HR_EDGE_SIDES_MASK) >> HR_EDGE_SIDES_SHIFT) != 2;
    }
    EXPECT_EQ(open, 0);
}

TEST(MeshTri, UntrimmedGridIsQuads)
{
    FlatSquare plane(10, 5);
    MeshPtr p;
    p.m = BuildMeshOf(&plane.s, HR_MeshParams{}, 10, true);
    ASSERT_NE(p.m, nullptr);
    ASSERT_EQ(p.m->cell_count_u, 4);
    ASSERT_EQ(p.m->cell_count_v, 3);
    ASSERT_EQ(HR_TriangulateMesh(p.m), 0);
    EXPECT_EQ(p.m->face_count - 1, 12);
    EXPECT_EQ(CountKind(p.m, 1, 4), 12);
    ASSERT_EQ(HR_FinishMesh(&p.m), 0);
    EXPECT_EQ(p.m->vertex_count - 1, 20);
    EXPECT_EQ(p.m->point_count - 1, 20);
    EXPECT_EQ(p.m->cell_count_u, 1);
    EXPECT_EQ(MeshTriangles(p.m).size(), 24u);
    double sum = 0;
    for (const auto& t : MeshTriangles(p.m))
        sum += UVArea(p.m, t);
    EXPECT_NEAR(sum, 50.0, 1e-12);
}

// The templates of the middle cell of a 3 x 3 grid with split neighbours.
TEST(MeshTri, TemplatesCloseSplitNeighbours)
{
    const struct {
        int split[2][2];  // root cells split around (1, 1)
        int tris, quads;
    } cases[] = {
        {{{0, 1}, {2, 1}}, 0, 2},  // opposite sides
        {{{1, 0}, {1, 2}}, 0, 2},
        {{{2, 1}, {1, 2}}, 4, 0},  // adjacent sides
        {{{0, 1}, {1, 0}}, 4, 0},
    };
    FlatSquare plane;
    for (const auto& c : cases) {
        MeshPtr p;
        p.m = BuildMeshOf(&plane.s, HR_MeshParams{}, 9, true);
        ASSERT_NE(p.m, nullptr);
        ASSERT_EQ(p.m->cell_count_u, 3);
        for (const auto& s : c.split)
            ASSERT_EQ(HR_SplitMeshCell(p.m, &p.m->rows[s[0]][s[1]]), 0);
        ASSERT_EQ(HR_MakeCellFaces(p.m, &p.m->rows[1][1]), 0);
        EXPECT_EQ(CountKind(p.m, 1, 3), c.tris);
        EXPECT_EQ(CountKind(p.m, 1, 4), c.quads);
        double sum = 0;
        for (const auto& t : MeshTriangles(p.m)) {
            EXPECT_GT(UVArea(p.m, t), 0.0);
            sum += UVArea(p.m, t);
        }
        EXPECT_NEAR(sum, CellArea(p.m, &p.m->rows[1][1]), 1e-12);
    }
    // One, three and four split neighbours, and a dropped corner with one
    // midpoint.
    for (int n = 1; n <= 4; n++) {
        MeshPtr p;
        p.m = BuildMeshOf(&plane.s, HR_MeshParams{}, 9, true);
        const int around[4][2] = {{2, 1}, {1, 2}, {0, 1}, {1, 0}};
        for (int k = 0; k < n; k++)
            ASSERT_EQ(HR_SplitMeshCell(p.m, &p.m->rows[around[k][0]][around[k][1]]), 0);
        ASSERT_EQ(HR_MakeCellFaces(p.m, &p.m->rows[1][1]), 0);
        const int tris[5] = {0, 3, 4, 3, 4}, quads[5] = {0, 0, 0, 1, 1};
        EXPECT_EQ(CountKind(p.m, 1, 3), tris[n]) << n;
        EXPECT_EQ(CountKind(p.m, 1, 4), quads[n]) << n;
        double sum = 0;
        for (const auto& t : MeshTriangles(p.m))
            sum += UVArea(p.m, t);
        EXPECT_NEAR(sum, CellArea(p.m, &p.m->rows[1][1]), 1e-12) << n;
    }
    MeshPtr p;
    p.m = BuildMeshOf(&plane.s, HR_MeshParams{}, 9, true);
    ASSERT_EQ(HR_SplitMeshCell(p.m, &p.m->rows[1][2]), 0);       // +v: midpoint m1
    p.m->rows[1][1].flags |= 1u << (HR_CELL_DROPPED_SHIFT + 3);  // drop corner 3
    ASSERT_EQ(HR_MakeCellFaces(p.m, &p.m->rows[1][1]), 0);
    EXPECT_EQ(CountKind(p.m, 1, 3), 2);
    double sum = 0;
    for (const auto& t : MeshTriangles(p.m))
        sum += UVArea(p.m, t);
    EXPECT_NEAR(sum, 0.5 * CellArea(p.m, &p.m->rows[1][1]), 1e-12);
}

// A refined wavy graph closes every T-junction: the faces tile the domain.
TEST(MeshTri, RefinedGraphTiles)
{
    WavyGraph g;
    MeshPtr p;
    p.m = BuildMeshOf(&g.s, MeshParamsForAngle(10), 0, false);
    ASSERT_NE(p.m, nullptr);
    ASSERT_GT(p.m->split_count, 0);
    ASSERT_EQ(HR_TriangulateMesh(p.m), 0);
    double sum = 0;
    for (const auto& t : MeshTriangles(p.m)) {
        EXPECT_GT(UVArea(p.m, t), 0.0);
        sum += UVArea(p.m, t);
    }
    EXPECT_NEAR(sum, 100.0, 1e-9);
    // Interior edges are shared by two faces, border edges have one.
    std::vector<int> faces_of(size_t(p.m->edge_count), 0);
    for (int e = 1; e < p.m->edge_count; e++) {
        const HR_MeshEdge& E = p.m->edges[e];
        const HR_MeshVertex &a = p.m->vertices[E.start], &b = p.m->vertices[E.end];
        const bool border =
            (a.u == b.u && (a.u == 0 || a.u == 10)) || (a.v == b.v && (a.v == 0 || a.v == 10));
        EXPECT_EQ((E.left_face != 0) + (E.right_face != 0), border ? 1 : 2) << e;
    }
}

TEST(MeshTri, HoleIsLeftOpen)
{
    WavyGraph g;
    const std::vector<double> hole = CirclePolygon(5, 5, 2, 40, true);
    for (bool refine : {false, true}) {
        MeshPtr p;
        p.m = BuildMeshOf(&g.s, MeshParamsForAngle(20), 0, false);
        ASSERT_NE(p.m, nullptr);
        ASSERT_EQ(AddLoop(p.m, hole, true, true, refine), 0);
        ASSERT_EQ(p.m->boundary_count, 2);
        ASSERT_EQ(HR_TriangulateMesh(p.m), 0);
        ExpectTiling(p.m, 100.0 + PolygonArea(hole));
        // Cells far from the hole keep their template faces.
        for (double q : {1.0, 9.0}) {
            HR_MeshCell* c = nullptr;
            ASSERT_EQ(HR_FindMeshCell(q, q, p.m, &c, nullptr), 0);
            EXPECT_FALSE(c->flags & HR_CELL_CULLED) << q;
        }
        // No face has its centroid inside the hole, and the hole's vertices
        // are all corners of faces.
        std::vector<char> used(size_t(p.m->vertex_count), 0);
        for (const auto& t : MeshTriangles(p.m)) {
            double cu = 0, cv = 0;
            for (int v : t) {
                cu += p.m->vertices[v].u / 3;
                cv += p.m->vertices[v].v / 3;
                used[v] = 1;
            }
            EXPECT_GT(std::hypot(cu - 5, cv - 5), 2 * std::cos(M_PI / 40) - 1e-12);
        }
        const HR_MeshBoundary& B = p.m->boundaries[1];
        for (int k = 0; k < B.vertex_count; k++)
            EXPECT_TRUE(used[B.vertices[k]]) << k;
    }
}

// Under a chord limit, a gap triangle that the filler can only make beyond
// the limit from the vertices it has (here beside a hole of 100 sides among
// cells kept to the limit: 1.5 times the limit at 0.01) has its straying
// sides split at the surface's points until the chord points at every
// inner side's middle and every centre keep the limit, and the mesh still
// tiles the trimmed region.
TEST(MeshTri, GapTrianglesKeepTheChordLimit)
{
    WavyGraph g;
    const std::vector<double> hole = CirclePolygon(5, 5, 2, 100, true);
    for (double d : {0.01, 0.001}) {
        HR_MeshParams p = MeshParamsForAngle(20);
        p.max_chord = d;
        HR_MeshInput* in = nullptr;
        ASSERT_EQ(HR_PrepareMeshInput(&g.s, 0, 0, 0, 0, &p, &in), 0);
        in->max_chord = d;
        in->test = HR_TestMeshCellChord;
        MeshPtr mp;
        ASSERT_EQ(HR_BuildMesh(in, &mp.m), 0);
        std::free(in);
        HR_Mesh* m = mp.m;
        ASSERT_EQ(AddLoop(m, hole, true, true, 0), 0);
        ASSERT_EQ(HR_TriangulateMesh(m), 0);
        ExpectTiling(m, 100.0 + PolygonArea(hole));
        // The chord point at weights w of a triangle's corners against the
        // surface at the same weights of their parameters.
        auto stray = [&](int a, int b, int c, const double* w) {
            const int t[3] = {a, b, c};
            double u = 0, v = 0, X[3] = {0, 0, 0};
            for (int k = 0; k < 3; k++) {
                u += w[k] * m->vertices[t[k]].u;
                v += w[k] * m->vertices[t[k]].v;
                for (int x = 0; x < 3; x++)
                    X[x] += w[k] * m->points[m->vertices[t[k]].point][x];
            }
            double S[3], N[3];
            EXPECT_EQ(HR_EvMeshPoint(m->user_data, u, v, 1, S, N), 0);
            return HR_Distance(3, S, X);
        };
        auto boundary_side = [&](int a, int b) {
            int e = HR_FindMeshEdge(m, a, b);
            if (e <= 0)
                e = HR_FindMeshEdge(m, b, a);
            return e > 0 && (m->edges[e].flags & HR_EDGE_BOUNDARY_MASK) != 0;
        };
        const double centre[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3}, middle[3] = {0.5, 0.5, 0};
        double worst = 0;
        for (const auto& t : MeshTriangles(m)) {
            bool on_boundary = false;
            for (int k = 0; k < 3; k++) {
                const int a = t[size_t(k)], b = t[size_t(k + 1) % 3], c = t[size_t(k + 2) % 3];
                if (boundary_side(a, b))
                    on_boundary = true;
                else
                    worst = std::max(worst, stray(a, b, c, middle));
            }
            if (!on_boundary)
                worst = std::max(worst, stray(t[0], t[1], t[2], centre));
        }
        EXPECT_LE(worst, d);
    }
}

TEST(MeshTri, TrimmedRegionsTile)
{
    FlatSquare plane;
    const struct {
        const char* name;
        std::vector<std::vector<double>> loops;  // closed outer, counter-clockwise
        std::vector<std::vector<double>> holes;  // clockwise
        double area;
    } cases[] = {
        {"diamond", {{5, 0.5, 9.5, 5, 5, 9.5, 0.5, 5}}, {}, 40.5},
        {"tiny loop in one cell", {}, {{5.1, 5.1, 5.1, 5.3, 5.3, 5.3, 5.3, 5.1}}, 100 - 0.04},
        {"square on grid lines", {}, {{4, 4, 4, 6, 6, 6, 6, 4}}, 96},
        {"two holes",
         {},
         {CirclePolygon(3, 3, 1.5, 24, true), CirclePolygon(7, 7, 1.5, 24, true)},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr p;
        p.m = BuildMeshOf(&plane.s, HR_MeshParams{}, 100, true);
        ASSERT_NE(p.m, nullptr);
        double area = c.area;
        for (const auto& l : c.loops)
            ASSERT_EQ(AddLoop(p.m, l, true, false), 0);
        for (const auto& h : c.holes)
            ASSERT_EQ(AddLoop(p.m, h, true, true), 0);
        if (area == 0) {
            area = 100;
            for (const auto& h : c.holes)
                area += PolygonArea(h);
        }
        ASSERT_EQ(HR_TriangulateMesh(p.m), 0);
        ExpectTiling(p.m, area);
    }
}

// Open outer pieces ending on the border are closed along it.
TEST(MeshTri, OpenOuterPiecesTile)
{
    FlatSquare plane;
    MeshPtr p;
    p.m = BuildMeshOf(&plane.s, HR_MeshParams{}, 100, true);
    ASSERT_EQ(AddLoop(p.m, {7.5, 0, 7.5, 5, 7.5, 10}, false, false), 0);
    ASSERT_EQ(AddLoop(p.m, {2.5, 10, 2.5, 5, 2.5, 0}, false, false), 0);
    ASSERT_EQ(HR_TriangulateMesh(p.m), 0);
    ExpectTiling(p.m, 50);
    // Corner to corner across the domain: the lower-right triangle.
    MeshPtr q;
    q.m = BuildMeshOf(&plane.s, HR_MeshParams{}, 100, true);
    ASSERT_EQ(AddLoop(q.m, {10, 10, 5.5, 4.5, 0, 0}, false, false), 0);
    ASSERT_EQ(HR_TriangulateMesh(q.m), 0);
    ExpectTiling(q.m, PolygonArea({10, 10, 5.5, 4.5, 0, 0, 10, 0}));
}

TEST(MeshTri, FlipTwiceAndFinishTwice)
{
    WavyGraph g;
    MeshPtr p;
    p.m = BuildMeshOf(&g.s, MeshParamsForAngle(20), 0, false);
    ASSERT_EQ(AddLoop(p.m, CirclePolygon(5, 5, 2, 24, true), true, true), 0);
    ASSERT_EQ(HR_TriangulateMesh(p.m), 0);
    const std::vector<HR_MeshFace> faces(p.m->faces, p.m->faces + p.m->face_count);
    std::vector<double> normals(&p.m->normals[0][0], &p.m->normals[0][0] + 3 * p.m->normal_count);
    ASSERT_EQ(HR_FlipMesh(p.m), 0);
    const std::vector<std::vector<int>> before = MeshTriangles(p.m);
    for (const auto& t : before)
        EXPECT_LT(UVArea(p.m, t), 0.0);
    EXPECT_EQ(p.m->normals[1][2], -normals[5]);
    ASSERT_EQ(HR_FlipMesh(p.m), 0);
    EXPECT_EQ(std::memcmp(faces.data(), p.m->faces, sizeof(HR_MeshFace) * faces.size()), 0);
    EXPECT_EQ(std::memcmp(normals.data(), p.m->normals, sizeof(double) * normals.size()), 0);

    const double area = 100 + PolygonArea(CirclePolygon(5, 5, 2, 24, true));
    ASSERT_EQ(HR_FinishMesh(&p.m), 0);
    ExpectTiling(p.m, area);
    for (int v = 1; v < p.m->vertex_count; v++)
        EXPECT_TRUE(p.m->vertices[v].first_out || p.m->vertices[v].first_in ||
                    v == p.m->rows[0][0].corner[0] || v == p.m->rows[0][0].corner[2]);
    const int nv = p.m->vertex_count, nf = p.m->face_count, np = p.m->point_count;
    const std::vector<HR_MeshVertex> verts(p.m->vertices, p.m->vertices + nv);
    EXPECT_EQ(HR_FinishMesh(&p.m), 0);
    EXPECT_EQ(p.m->vertex_count, nv);
    EXPECT_EQ(p.m->face_count, nf);
    EXPECT_EQ(p.m->point_count, np);
    EXPECT_EQ(std::memcmp(verts.data(), p.m->vertices, sizeof(HR_MeshVertex) * nv), 0);
    EXPECT_EQ(HR_FinishMesh(nullptr), -1);
    HR_Mesh* none = nullptr;
    EXPECT_EQ(HR_FinishMesh(&none), -1);
}

TEST(MeshTri, GapFillArguments)
{
    HrCapture cap;
    FlatSquare plane;
    MeshPtr p;
    p.m = BuildMeshOf(&plane.s, HR_MeshParams{}, 4, true);
    int marks[64] = {};
    EXPECT_EQ(HR_FillMeshGap(p.m, marks, 0, 0), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !ei || flip < 0 || flip > 1");
    EXPECT_EQ(HR_FillMeshGap(p.m, marks, 1, 2), HR_ILLEGAL_INPUT);
}

}  // namespace

}  // namespace MESH_TRI_test
