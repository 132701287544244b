// Finished surface meshes as point and triangle arrays: quads split by
// their kind, parameters normalised to the face's domain, degenerate
// triangles at a collapsed side left out, and the merge of two records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "commands/commands.h"
#include "hr/hr_mesh_fixture.h"
#include "hr/hr_trim_fixture.h"
#include "kernel/nk.h"
#include "nk/nk_init_fixture.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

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
