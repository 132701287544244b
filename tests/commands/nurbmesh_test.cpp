// Finished surface meshes as point and triangle arrays: quads split by
// their kind, parameters normalised to the face's domain, degenerate
// triangles at a collapsed side left out, and the merge of two records.
// Kernel solids meshed whole: the box and sphere closed with their volumes
// and the sphere's chord heights, the same meshes read by admesh and
// assimp as STL, and a refused trimming loop counted.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "commands/commands.h"
#include "files/peer_tools.h"
#include "hr/hr_mesh_fixture.h"
#include "hr/hr_trim_fixture.h"
#include "kernel/nk.h"
#include "nk/nk_init_fixture.h"
#include "nk/nk_mesh_shapes.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "tests/commands/nurbmesh_fixture.h"

namespace nurbmesh_test {

namespace {

struct Arrays {
    FaceMeshArrays a = {};
    ~Arrays() { FreeFaceMeshArrays(&a); }
};

HR_Mesh* FinishedMesh(const HR_NurbSrf* s, int min_quads, bool regular)
{
    HR_Mesh* m = BuildMeshOf(s, MeshParamsForAngle(20), min_quads, regular);
    if (m && HR_FinishMesh(&m) != 0)
        HR_DestroyMesh(&m);
    return m;
}

TEST(ConvertFaceMesh, GridOfQuads)
{
    FlatSquare plane(10, 5);
    HR_Mesh* m = FinishedMesh(&plane.s, 10, true);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->face_count - 1, 12);
    Arrays r;
    ASSERT_EQ(ConvertFaceMesh(m, &r.a), 1);
    EXPECT_EQ(r.a.point_count, 20);
    EXPECT_EQ(r.a.triangle_count, 24);
    double area = 0;
    for (int t = 0; t < r.a.triangle_count; t++) {
        const int* c = r.a.triangles + 3 * t;
        for (int k = 0; k < 3; k++)
            ASSERT_TRUE(c[k] >= 0 && c[k] < r.a.point_count);
        const double* p = r.a.points;
        const double x1 = p[3 * c[1]] - p[3 * c[0]], y1 = p[3 * c[1] + 1] - p[3 * c[0] + 1];
        const double x2 = p[3 * c[2]] - p[3 * c[0]], y2 = p[3 * c[2] + 1] - p[3 * c[0] + 1];
        area += 0.5 * (x1 * y2 - x2 * y1);
    }
    EXPECT_NEAR(area, 50.0, 1e-12);
    for (int i = 0; i < r.a.point_count; i++) {
        // The plane's points are (10 u, 5 v) and its normal +z.
        EXPECT_NEAR(r.a.points[3 * i], 10 * r.a.u[i], 1e-12);
        EXPECT_NEAR(r.a.points[3 * i + 1], 5 * r.a.v[i], 1e-12);
        EXPECT_NEAR(r.a.normals[3 * i + 2], 1.0, 1e-15);
        EXPECT_TRUE(r.a.u[i] >= 0 && r.a.u[i] <= 1 && r.a.v[i] >= 0 && r.a.v[i] <= 1);
    }
    HR_DestroyMesh(&m);
}

// A cone's apex side shares one point record: the triangles there that
// would join two corners on the apex are left out.
TEST(ConvertFaceMesh, CollapsedSideHasNoDegenerateTriangles)
{
    std::vector<double> cv, ku{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, kv{0, 1};
    for (const auto& V : kUnitCircle) {
        cv.insert(cv.end(), {0, 0, V[2], V[2]});
        cv.insert(cv.end(), {V[0] * V[2], V[1] * V[2], 0, V[2]});
    }
    HR_NurbSrf cone = {3, 1, {3, 2}, {9, 2}, {ku.data(), kv.data()}, cv.data()};
    HR_Mesh* m = FinishedMesh(&cone, 0, false);
    ASSERT_NE(m, nullptr);
    Arrays r;
    ASSERT_EQ(ConvertFaceMesh(m, &r.a), 1);
    ASSERT_GT(r.a.triangle_count, 8);
    for (int t = 0; t < r.a.triangle_count; t++) {
        const int* c = r.a.triangles + 3 * t;
        const double* p = r.a.points;
        double e1[3], e2[3];
        for (int k = 0; k < 3; k++) {
            e1[k] = p[3 * c[1] + k] - p[3 * c[0] + k];
            e2[k] = p[3 * c[2] + k] - p[3 * c[0] + k];
        }
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        EXPECT_GT(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1e-9) << t;
    }
    HR_DestroyMesh(&m);
}

TEST(MergeFaceMeshArrays, OffsetsTheSecondRecord)
{
    FlatSquare plane(10, 5);
    HR_Mesh* m = FinishedMesh(&plane.s, 10, true);
    ASSERT_NE(m, nullptr);
    Arrays a, b, out;
    ASSERT_EQ(ConvertFaceMesh(m, &a.a), 1);
    ASSERT_EQ(ConvertFaceMesh(m, &b.a), 1);
    ASSERT_EQ(MergeFaceMeshArrays(&a.a, &b.a, &out.a), 1);
    EXPECT_EQ(out.a.point_count, 40);
    EXPECT_EQ(out.a.triangle_count, 48);
    for (int i = 0; i < 3 * 24; i++) {
        EXPECT_EQ(out.a.triangles[i], a.a.triangles[i]);
        EXPECT_EQ(out.a.triangles[3 * 24 + i], b.a.triangles[i] + 20);
    }
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(out.a.u[20 + i], b.a.u[i]);
        EXPECT_EQ(out.a.points[3 * (20 + i) + 1], b.a.points[3 * i + 1]);
    }
    HR_DestroyMesh(&m);
    // Without the kernel bridge's meshing there is nothing to merge.
    Arrays none;
    EXPECT_EQ(ConvertFaceMesh(nullptr, &none.a), 1);
    EXPECT_EQ(none.a.point_count, 0);
}

// Merges exactly equal points of the mesh arrays and checks that every
// edge is used twice (a closed surface); the enclosed volume.
double ClosedMeshVolume(const FaceMeshArrays& a)
{
    std::map<std::vector<double>, int> id;
    std::vector<int> same(size_t(a.point_count));
    for (int i = 0; i < a.point_count; i++) {
        const std::vector<double> key(a.points + 3 * i, a.points + 3 * i + 3);
        same[i] = id.emplace(key, int(id.size())).first->second;
    }
    std::map<std::pair<int, int>, int> uses;
    double volume = 0;
    for (int t = 0; t < a.triangle_count; t++) {
        const int* c = a.triangles + 3 * t;
        for (int k = 0; k < 3; k++) {
            const int p = same[c[k]], q = same[c[(k + 1) % 3]];
            EXPECT_NE(p, q);
            uses[{std::min(p, q), std::max(p, q)}]++;
        }
        const double *A = a.points + 3 * c[0], *B = a.points + 3 * c[1], *C = a.points + 3 * c[2];
        volume += (A[0] * (B[1] * C[2] - B[2] * C[1]) - A[1] * (B[0] * C[2] - B[2] * C[0]) +
                   A[2] * (B[0] * C[1] - B[1] * C[0])) /
                  6;
    }
    for (const auto& u : uses)
        EXPECT_EQ(u.second, 2);
    return volume;
}

// The box "box 0,0,0 1,2,0 3" meshed at 20 degrees is closed once exactly
// equal points are merged, and encloses volume 6.
// The kernel started once for the meshes of kernel objects.
struct MeshNkFaces : NkInitTest {};

TEST_F(MeshNkFaces, BoxIsWatertight)
{
    const double P[3] = {0, 0, 0}, V[3] = {1, 2, 3};
    NK_SHELL* sh = nullptr;
    ASSERT_EQ(nk_box_corner(P, V, &sh), 0);
    Arrays r;
    ASSERT_EQ(::MeshNkFaces(sh, &r.a, 20.0, 4.0, 0, 20000, 0, 0), 1);
    nk_free((void**)&sh);
    EXPECT_NEAR(ClosedMeshVolume(r.a), 6.0, 1e-9);
}

// "Sphere 0,0,0 10" at 20 degrees: closed once exactly equal points are
// merged, no degenerate triangle, the volume of an inscribed polyhedron
// (below the sphere's, above 0.9 of it), every point on the sphere, and the
// chord height of every edge within the bound of its angle: 20 degrees
// along a grid line, 20 sqrt 2 along a cell's diagonal (sides within 20
// degrees on a sphere).
TEST_F(MeshNkFaces, SphereIsWatertightWithinItsChordHeight)
{
    const double C[3] = {0, 0, 0};
    NK_SHELL* sh = nk_sh_sphere(C, 10.0);
    ASSERT_NE(sh, nullptr);
    Arrays r;
    ASSERT_EQ(::MeshNkFaces(sh, &r.a, 20.0, 4.0, 0, 20000, 0, 0), 1);
    nk_free((void**)&sh);
    const double ball = 4188.790204786391;
    const double v = ClosedMeshVolume(r.a);
    EXPECT_LT(v, ball);
    EXPECT_GT(v, 0.9 * ball);
    for (int i = 0; i < r.a.point_count; i++) {
        const double* P = r.a.points + 3 * i;
        EXPECT_NEAR(std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]), 10.0, 1e-9) << i;
    }
    const double grid = 0.04374433176296212, diagonal = 0.06202191023909094;
    int worst_grid = 0, worst_diagonal = 0, grid_edges = 0;
    for (int t = 0; t < r.a.triangle_count; t++) {
        const int* c = r.a.triangles + 3 * t;
        for (int k = 0; k < 3; k++) {
            const int a = c[k], b = c[(k + 1) % 3];
            double M[3], L = 0, M2 = 0;
            for (int j = 0; j < 3; j++) {
                const double pa = r.a.points[3 * a + j], pb = r.a.points[3 * b + j];
                M[j] = 0.5 * (pa + pb);
                L += (pa - pb) * (pa - pb);
                M2 += M[j] * M[j];
            }
            L = std::sqrt(L);
            const double sag = 10.0 - std::sqrt(M2);
            // Along a grid line one parameter stays (the u or v of both ends).
            const bool along = std::fabs(r.a.u[a] - r.a.u[b]) < 1e-12 ||
                               std::fabs(r.a.v[a] - r.a.v[b]) < 1e-12;
            grid_edges += along;
            if (along && sag > grid * L * (1 + 1e-9))
                worst_grid++;
            if (sag > diagonal * L * (1 + 1e-9))
                worst_diagonal++;
        }
    }
    EXPECT_GT(grid_edges, r.a.triangle_count);
    EXPECT_EQ(worst_grid, 0);
    EXPECT_EQ(worst_diagonal, 0);
}

using zktest::PeerNumber;
using zktest::WriteAsciiStl;

// The mesh as an ASCII STL file (exact digits, one facet per triangle).
void WriteAsciiStl(const FaceMeshArrays& a, const std::string& path)
{
    std::vector<std::array<const double*, 3>> triangles;
    for (int t = 0; t < a.triangle_count; t++) {
        const int* c = a.triangles + 3 * t;
        triangles.push_back({a.points + 3 * c[0], a.points + 3 * c[1], a.points + 3 * c[2]});
    }
    WriteAsciiStl(triangles, path);
}

// admesh and assimp read the box and sphere meshes written as STL: one
// part, nothing disconnected, reversed or backwards, the volumes above,
// and assimp's face count is ours.
TEST_F(MeshNkFaces, PeersReadTheBoxAndSphereAsClosedSolids)
{
    if (!zktest::HasAdmesh())
        GTEST_SKIP() << "admesh is not installed";
    const double P[3] = {0, 0, 0}, V[3] = {1, 2, 3};
    NK_SHELL* box = nullptr;
    ASSERT_EQ(nk_box_corner(P, V, &box), 0);
    NK_SHELL* ball = nk_sh_sphere(P, 10.0);
    ASSERT_NE(ball, nullptr);
    zktest::TempDir dir;
    for (NK_SHELL* sh : {box, ball}) {
        Arrays r;
        ASSERT_EQ(::MeshNkFaces(sh, &r.a, 20.0, 4.0, 0, 20000, 0, 0), 1);
        const std::string path = dir.path + (sh == box ? "/box.stl" : "/ball.stl");
        WriteAsciiStl(r.a, path);
        const std::string out = zktest::RunShell("admesh " + path + " 2>&1");
        EXPECT_EQ(PeerNumber(out, "Number of facets"), r.a.triangle_count) << out;
        for (const char* zero : {"Total disconnected facets", "Facets reversed", "Backwards edges",
                                 "Degenerate facets"})
            EXPECT_EQ(PeerNumber(out, zero), 0) << zero << "\n" << out;
        EXPECT_EQ(PeerNumber(out, "Number of parts"), 1) << out;
        const double volume = PeerNumber(out, "Volume");
        if (sh == box) {
            EXPECT_NE(out.find("Volume   :  6.000000"), std::string::npos) << out;
        } else {
            EXPECT_LT(volume, 4188.790204786391);
            EXPECT_GT(volume, 0.9 * 4188.790204786391);
        }
        if (zktest::HasAssimp()) {
            const std::string info = zktest::RunShell("assimp info " + path + " 2>&1");
            EXPECT_EQ(PeerNumber(info, "Faces"), r.a.triangle_count) << info;
        }
    }
    nk_free((void**)&box);
    nk_free((void**)&ball);
}

// The triangles of a kernel object meshed to the chord limit d at 20
// degrees; empty when meshing failed.
std::vector<std::array<const double*, 3>> TrianglesToChord(void* ob, double d,
                                                           std::vector<double>& points)
{
    HR_MeshParams p = MeshParamsForAngle(20);
    p.max_chord = d;
    int count = 0;
    HR_Mesh** meshes = nullptr;
    std::vector<std::array<const double*, 3>> triangles;
    if (HR_ConvertNKToMeshes(ob, &p, &count, &meshes) != 0)
        return triangles;
    for (int i = 0; i < count; i++) {
        for (const auto& t : MeshTriangles(meshes[i]))
            for (int x : t) {
                const double* P = meshes[i]->points[meshes[i]->vertices[x].point];
                points.insert(points.end(), P, P + 3);
            }
        HR_DestroyMesh(&meshes[i]);
    }
    std::free(meshes);
    for (size_t k = 0; k + 9 <= points.size(); k += 9)
        triangles.push_back({&points[k], &points[k + 3], &points[k + 6]});
    return triangles;
}

// The box less a cylinder and the capped bicubic tube, meshed as the Mesh
// command meshes them and to the chord limits 0.01 and 0.001, are closed
// solids for admesh: every facet connected, one part, nothing reversed,
// backwards or degenerate.
TEST_F(MeshNkFaces, PeersReadTrimmedSolidsAsClosed)
{
    if (!zktest::HasAdmesh())
        GTEST_SKIP() << "admesh is not installed";
    zktest::TempDir dir;
    const struct {
        const char* name;
        NK_SHELL* (*make)();
    } shapes[] = {{"cut", MeshShapeBoxMinusCylinder}, {"tube", MeshShapeTube}};
    for (const auto& shape : shapes) {
        NK_SHELL* sh = shape.make();
        ASSERT_NE(sh, nullptr) << shape.name;
        for (double d : {0.0, 0.01, 0.001}) {
            Arrays r;
            std::vector<double> points;
            std::vector<std::array<const double*, 3>> triangles;
            const std::string path = dir.path + "/" + shape.name + ".stl";
            if (d == 0.0) {
                ASSERT_EQ(::MeshNkFaces(sh, &r.a, 20.0, 4.0, 0, 20000, 0, 0), 1) << shape.name;
                WriteAsciiStl(r.a, path);
            } else {
                triangles = TrianglesToChord(sh, d, points);
                ASSERT_FALSE(triangles.empty()) << shape.name << " " << d;
                WriteAsciiStl(triangles, path);
            }
            const double facets = d == 0.0 ? r.a.triangle_count : double(triangles.size());
            const std::string out = zktest::RunShell("admesh " + path + " 2>&1");
            EXPECT_EQ(PeerNumber(out, "Number of facets"), facets) << out;
            for (const char* zero : {"Total disconnected facets", "Facets reversed",
                                     "Backwards edges", "Degenerate facets"})
                EXPECT_EQ(PeerNumber(out, zero), 0) << shape.name << " " << d << " " << zero;
            EXPECT_EQ(PeerNumber(out, "Number of parts"), 1) << shape.name << " " << d;
        }
        nk_free((void**)&sh);
    }
}

// The sum of the parameter-plane areas of the triangles (u, v normalised).
double ParameterArea(const FaceMeshArrays& a)
{
    double area = 0;
    for (int t = 0; t < a.triangle_count; t++) {
        const int* c = a.triangles + 3 * t;
        area += 0.5 * ((a.u[c[1]] - a.u[c[0]]) * (a.v[c[2]] - a.v[c[0]]) -
                       (a.u[c[2]] - a.u[c[0]]) * (a.v[c[1]] - a.v[c[0]]));
    }
    return area;
}

// A hole whose loop touches the domain's border is refused by the mesher:
// the face is meshed whole and the refusal is counted, never silent. A
// hole inside the domain is cut out and counts nothing.
TEST_F(MeshNkFaces, RefusedTrimLoopIsCounted)
{
    NK_FACE* inside =
        PlaneWithPolygonHole({{.25, .25}, {.25, .75}, {.75, .75}, {.75, .25}, {.25, .25}});
    NK_FACE* touching =
        PlaneWithPolygonHole({{0, .25}, {0, .75}, {.5, .75}, {.5, .25}, {0, .25}});
    ASSERT_TRUE(inside && touching);
    uint32_t before = HR_NK_IgnoredTrimLoops;
    Arrays a;
    ASSERT_EQ(::MeshNkFaces(inside, &a.a, 20.0, 4.0, 0, 20000, 0, 0), 1);
    EXPECT_EQ(HR_NK_IgnoredTrimLoops, before);
    EXPECT_NEAR(ParameterArea(a.a), 0.75, 1e-9);
    Arrays b;
    ASSERT_EQ(::MeshNkFaces(touching, &b.a, 20.0, 4.0, 0, 20000, 0, 0), 1);
    EXPECT_GT(HR_NK_IgnoredTrimLoops, before);
    EXPECT_NEAR(ParameterArea(b.a), 1.0, 1e-9);
    nk_free((void**)&inside);
    nk_free((void**)&touching);
}

// The unit-cube block record: a closed mesh of volume 1.
TEST_F(MeshNkFaces, UnitCubeBlockIsWatertight)
{
    HR_Block b = {};
    HR_SetIdentityXform(b.xform);
    const double C[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    std::memcpy(b.corner, C, sizeof(C));
    NK_SHELL* sh = nullptr;
    ASSERT_EQ(HR_ConvertBlockToNK_SHELL(&b, &sh), 0);
    Arrays r;
    ASSERT_EQ(::MeshNkFaces(sh, &r.a, 20.0, 4.0, 0, 20000, 0, 0), 1);
    nk_free((void**)&sh);
    EXPECT_NEAR(ClosedMeshVolume(r.a), 1.0, 1e-12);
}

}  // namespace

}  // namespace nurbmesh_test
