// Meshes of kernel surfaces, faces and shells through the toolkit mesher:
// edges sampled once and shared by both faces' meshes, exact corners,
// crease marks and links between the meshes of a shell; polylines of
// curves; the reported argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hr/hr_capture.h"
#include "hr/hr_mesh_fixture.h"
#include "hr/hr_trim_fixture.h"
#include "kernel/nk.h"
#include "nk/nk_init_fixture.h"
#include "nk/nk_mesh_shapes.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace HR_NK_mesh_test {

namespace {

struct Meshes {
    int count = 0;
    HR_Mesh** m = nullptr;
    ~Meshes()
    {
        for (int i = 0; i < count; ++i)
            HR_DestroyMesh(&m[i]);
        std::free(m);
    }
};

struct MeshTest : NkInitTest {};

}  // namespace

TEST_F(MeshTest, ClosedBoxGivesSixStitchedMeshesWithTwelveCreases)
{
    const double P[3] = {0, 0, 0}, V[3] = {1, 2, 3};
    NK_SHELL* sh = nullptr;
    ASSERT_EQ(nk_box_corner(P, V, &sh), 0);
    HR_MeshParams p = MeshParamsForAngle(20);
    Meshes r;
    ASSERT_EQ(HR_ConvertNKToMeshes(sh, &p, &r.count, &r.m), 0);
    nk_free((void**)&sh);
    ASSERT_EQ(r.count, 6);
    std::set<std::pair<int, int>> creased;
    std::map<int, std::vector<double>> shared_point;
    for (int i = 0; i < r.count; ++i) {
        HR_Mesh* m = r.m[i];
        ASSERT_NE(m, nullptr);
        EXPECT_GT(m->face_count, 1);
        for (int e = 1; e < m->edge_count; ++e) {
            const HR_MeshEdge& E = m->edges[e];
            if (!E.link_mesh)
                continue;
            // Links are mutual and join the same two 3-D points.
            const int j = E.link_mesh - 1;
            ASSERT_TRUE(j >= 0 && j < r.count && j != i);
            const HR_Mesh* n = r.m[j];
            ASSERT_TRUE(E.link_edge > 0 && E.link_edge < n->edge_count);
            const HR_MeshEdge& F = n->edges[E.link_edge];
            EXPECT_EQ(F.link_mesh, i + 1);
            EXPECT_EQ(F.link_edge, e);
            const double* a0 = m->points[m->vertices[E.start].point];
            const double* a1 = m->points[m->vertices[E.end].point];
            const double* b0 = n->points[n->vertices[F.start].point];
            const double* b1 = n->points[n->vertices[F.end].point];
            const bool same = HR_IsSamePoint(3, a0, b0) && HR_IsSamePoint(3, a1, b1);
            const bool flipped = HR_IsSamePoint(3, a0, b1) && HR_IsSamePoint(3, a1, b0);
            EXPECT_TRUE(same || flipped);
            EXPECT_EQ(E.crease, 1);
            creased.insert({std::min(i, j), std::max(i, j)});
        }
        for (int v = 1; v < m->vertex_count; ++v) {
            const HR_MeshVertex& W = m->vertices[v];
            if (!W.shared)
                continue;
            const double* X = m->points[W.point];
            auto it = shared_point.emplace(W.shared, std::vector<double>(X, X + 3)).first;
            EXPECT_TRUE(HR_IsSamePoint(3, it->second.data(), X)) << W.shared;
        }
    }
    // Every one of the twelve edges joins two faces at a right angle.
    EXPECT_EQ(creased.size(), 12u);
    // Eight corners, each one number, and the edges' inner samples.
    EXPECT_GE(shared_point.size(), 8u);
}

TEST_F(MeshTest, PlanarSquareFaceHitsItsCornersExactly)
{
    const double C[4][3] = {{0.1, 0.2, 0.3}, {1.1, 0.2, 0.3}, {1.1, 1.2, 0.3}, {0.1, 1.2, 0.3}};
    NK_SURFACE* srf = nk_srf_4pt(C[0], C[1], C[2], C[3]);
    ASSERT_NE(srf, nullptr);
    NK_FACE* face = nk_srf_to_face(srf);
    ASSERT_NE(face, nullptr);
    HR_MeshParams p = MeshParamsForAngle(15);
    Meshes r;
    ASSERT_EQ(HR_ConvertNKToMeshes(face, &p, &r.count, &r.m), 0);
    ASSERT_EQ(r.count, 1);
    const HR_Mesh* m = r.m[0];
    for (const auto& corner : C) {
        bool hit = false;
        for (int k = 1; k < m->point_count && !hit; ++k)
            hit = m->points[k][0] == corner[0] && m->points[k][1] == corner[1] &&
                  m->points[k][2] == corner[2];
        EXPECT_TRUE(hit) << corner[0] << " " << corner[1];
    }
    // Every point lies on the square.
    for (int k = 1; k < m->point_count; ++k) {
        EXPECT_NEAR(m->points[k][2], 0.3, 1e-15);
        EXPECT_GE(m->points[k][0], 0.1 - 1e-15);
        EXPECT_LE(m->points[k][0], 1.1 + 1e-15);
    }
    nk_free((void**)&face);
}

TEST_F(MeshTest, SurfaceGivesOneMesh)
{
    const double C[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 1}, {0, 1, 0}};
    NK_SURFACE* srf = nk_srf_4pt(C[0], C[1], C[2], C[3]);
    ASSERT_NE(srf, nullptr);
    HR_MeshParams p = MeshParamsForAngle(15);
    Meshes r;
    ASSERT_EQ(HR_ConvertNKToMeshes(srf, &p, &r.count, &r.m), 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_GT(r.m[0]->face_count, 1);
    nk_free_srf(&srf);
}

TEST_F(MeshTest, ArgumentChecks)
{
    HrCapture capture;
    const std::vector<HrReport>& reported = HrCapture::Errors();
    HR_MeshParams p = MeshParamsForAngle(15);
    int count = 7;
    HR_Mesh** m = (HR_Mesh**)&count;
    EXPECT_EQ(HR_ConvertNKToMeshes(nullptr, &p, &count, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(HR_ConvertNKToMeshes(nullptr, &p, &count, &m), HR_ILLEGAL_INPUT);
    EXPECT_EQ(m, nullptr);
    // Another class: refused without a report.
    NK_CURVE* crv = nk_bld_crv(3);
    EXPECT_EQ(HR_ConvertNKToMeshes(crv, &p, &count, &m), HR_ILLEGAL_INPUT);
    EXPECT_EQ(count, 0);
    nk_free_crv(&crv);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].line, 5988);
    EXPECT_EQ(reported[0].message, "ILLEGAL INPUT: !pppMesh");
    EXPECT_EQ(reported[1].line, 5990);
    EXPECT_EQ(reported[1].message, "ILLEGAL INPUT: !ob || !pParams");
}

TEST_F(MeshTest, PolylineOfACurve)
{
    // A line of two splines: the samples run from the first end to the
    // last; a tedge with revedge would run them backwards.
    const double A[3] = {0, 0, 0}, B[3] = {1, 0, 0}, C[3] = {1, 2, 0};
    NK_CURVE* crv = nk_crv_line(A, B, 3);
    nk_crv_add_bs(crv, nk_bs_line(B, C, 3));
    HR_MeshParams p = MeshParamsForAngle(15);
    HR_Polyline pl = {};
    ASSERT_EQ(HR_ConvertNKToPolyline(crv, &p, 1, &pl), 0);
    ASSERT_GE(pl.count, 3);
    EXPECT_EQ(pl.P[0], 0.0);
    EXPECT_EQ(pl.P[3 * (pl.count - 1) + 1], 2.0);
    HR_FreePolyline(&pl);
    EXPECT_EQ(HR_ConvertNKToPolyline(nullptr, &p, 1, &pl), HR_ILLEGAL_INPUT);
    nk_free_crv(&crv);
}

// The edges are sampled at half the mesh angle from 10 degrees up and at
// 5 degrees between 5 and 10: the central angle of the boundary segments
// of a disc.
TEST_F(MeshTest, EdgeAngleIsHalvedOrCappedAtFiveDegrees)
{
    const double O[3] = {0, 0, 0}, N[3] = {0, 0, 1}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    auto largest_step = [&](double degrees) {
        NK_CURVE* crv = nk_bld_crv(3);
        nk_crv_add_bs(crv, nk_bs_arc_cen(O, N, 1.0, X, 0.0, 2 * M_PI, 3));
        crv->form = 1;
        NK_FACE* face = nk_bld_face_pln(&crv, O, N, X, Y);
        EXPECT_NE(face, nullptr);
        HR_MeshParams p = MeshParamsForAngle(degrees);
        Meshes r;
        EXPECT_EQ(HR_ConvertNKToMeshes(face, &p, &r.count, &r.m), 0);
        nk_free((void**)&face);
        double most = 0;
        int samples = 0;
        const HR_Mesh* m = r.count == 1 ? r.m[0] : nullptr;
        for (int b = 1; m && b < m->boundary_count; ++b) {
            const HR_MeshBoundary& B = m->boundaries[b];
            for (int k = 0; k + 1 < B.vertex_count; ++k) {
                const double* P = m->points[m->vertices[B.vertices[k]].point];
                const double* Q = m->points[m->vertices[B.vertices[k + 1]].point];
                EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-12);
                const double a = std::fabs(std::remainder(
                    std::atan2(Q[1], Q[0]) - std::atan2(P[1], P[0]), 2 * M_PI));
                most = std::max(most, a * 180 / M_PI);
                ++samples;
            }
        }
        EXPECT_GT(samples, 0);
        return most;
    };
    const double at7 = largest_step(7), at20 = largest_step(20);
    EXPECT_LE(at7, 5 + 1e-9);
    EXPECT_LE(at20, 10 + 1e-9);
    EXPECT_GT(at20, 5 + 1e-9);
}

namespace {

// A box's meshes with the kernel faces they came from (face order).
struct BoxMeshes {
    NK_SHELL* sh = nullptr;
    std::vector<NK_FACE*> faces;
    Meshes r;
    int rc = -1;
    BoxMeshes(const double* V, const HR_MeshParams& p)
    {
        const double P[3] = {0, 0, 0};
        if (nk_box_corner(P, V, &sh) != 0)
            return;
        NK_FACE* f = sh->face0;
        do {
            faces.push_back(f);
            f = f->next;
        } while (f && f != sh->face0);
        rc = HR_ConvertNKToMeshes(sh, &p, &r.count, &r.m);
    }
    ~BoxMeshes() { nk_free((void**)&sh); }
    // The longest edge of the triangles of all meshes, and their number.
    double LongestEdge() const
    {
        double most = 0;
        for (int i = 0; i < r.count; ++i)
            for (const auto& t : MeshTriangles(r.m[i]))
                for (size_t k = 0; k < t.size(); ++k) {
                    const HR_Mesh* m = r.m[i];
                    const double* A = m->points[m->vertices[t[k]].point];
                    const double* B = m->points[m->vertices[t[(k + 1) % t.size()]].point];
                    most = std::max(most, std::hypot(A[0] - B[0], A[1] - B[1], A[2] - B[2]));
                }
        return most;
    }
    size_t Triangles() const
    {
        size_t n = 0;
        for (int i = 0; i < r.count; ++i)
            n += MeshTriangles(r.m[i]).size();
        return n;
    }
    // Linked edges of all meshes: each shared edge sample counts twice.
    int Links() const
    {
        int links = 0;
        for (int i = 0; i < r.count; ++i)
            for (int e = 1; e < r.m[i]->edge_count; ++e)
                links += r.m[i]->edges[e].link_mesh ? 1 : 0;
        return links;
    }
};

}  // namespace

TEST_F(MeshTest, UniformSizeGivesTheLongFacesTheEndFacesStep)
{
    // A 10 x 1 x 1 bar: the end squares' step is 1, so with the uniform
    // flag the long faces are regridded to steps of 2 along the bar, and
    // their edges sampled within 0.75 of that.
    const double V[3] = {10, 1, 1};
    HR_MeshParams p = MeshParamsForAngle(20);
    BoxMeshes plain(V, p);
    ASSERT_EQ(plain.rc, 0);
    p.uniform = 1;
    BoxMeshes uniform(V, p);
    ASSERT_EQ(uniform.rc, 0);
    ASSERT_EQ(uniform.r.count, 6);
    EXPECT_GE(plain.LongestEdge(), 5 - 1e-9);
    EXPECT_LE(uniform.LongestEdge(), std::hypot(2.0, 1.0) + 1e-9);
    // Still one closed skin: every edge sample is linked on both sides.
    EXPECT_GT(uniform.Links(), plain.Links());
    EXPECT_EQ(uniform.Links() % 2, 0);
}

TEST_F(MeshTest, SecondCellLimitScalesTheShellsTotalDown)
{
    // Each face asks for at least 80 grid cells (160 triangles); with a
    // second limit of 100 the shell shares 100 cells out among its faces.
    const double V[3] = {1, 2, 3};
    HR_MeshParams p = MeshParamsForAngle(20);
    p.min_quads = 80;
    BoxMeshes each(V, p);
    ASSERT_EQ(each.rc, 0);
    EXPECT_GE(each.Triangles(), 6u * 160u);
    p.max_quads = 100;
    BoxMeshes shared(V, p);
    ASSERT_EQ(shared.rc, 0);
    ASSERT_EQ(shared.r.count, 6);
    EXPECT_LT(shared.Triangles(), each.Triangles() / 2);
    EXPECT_GT(shared.Links(), 0);
    EXPECT_EQ(shared.Links() % 2, 0);
    // A limit that a shell of six faces cannot share out is left to the faces.
    p.max_quads = 50;
    BoxMeshes few(V, p);
    ASSERT_EQ(few.rc, 0);
    EXPECT_GE(few.Triangles(), 6u * 160u);
}

TEST_F(MeshTest, CylinderSideKeepsItsSeamOutAndClosesItsCircles)
{
    // The side of a capped cylinder meshed alone: the seam (a tedge whose
    // twin is on the same face) is not sampled; the two circles are
    // boundaries on the cylinder whose last vertex repeats the first's point.
    const double P[3] = {0, 0, 0}, Q[3] = {0, 0, 5};
    void* ob = nullptr;
    ASSERT_EQ(nk_cylinder(P, Q, 2.0, 1, &ob), 0);
    ASSERT_EQ(nk_ob_rec(ob), NK_SHELL_ID);
    NK_SHELL* sh = static_cast<NK_SHELL*>(ob);
    NK_FACE* side = nullptr;
    NK_FACE* f = sh->face0;
    do {
        if (f->bnd0 && f->bnd0->te0) {
            NK_TEDGE* te = f->bnd0->te0;
            do {
                if (te->twin && te->twin->owner && te->twin->owner->owner == f)
                    side = f;
                te = te->next;
            } while (te != f->bnd0->te0);
        }
        f = f->next;
    } while (f != sh->face0);
    ASSERT_NE(side, nullptr);
    HR_MeshParams p = MeshParamsForAngle(20);
    Meshes r;
    ASSERT_EQ(HR_ConvertNKToMeshes(side, &p, &r.count, &r.m), 0);
    nk_free(&ob);
    ASSERT_EQ(r.count, 1);
    const HR_Mesh* m = r.m[0];
    int circles = 0;
    for (int b = 1; b < m->boundary_count; ++b) {
        const HR_MeshBoundary& B = m->boundaries[b];
        if (B.skipped || B.vertex_count < 2)
            continue;
        const double* first = m->points[m->vertices[B.vertices[0]].point];
        const double* last = m->points[m->vertices[B.vertices[B.vertex_count - 1]].point];
        bool level = true;
        for (int k = 0; k < B.vertex_count; ++k) {
            const double* X = m->points[m->vertices[B.vertices[k]].point];
            EXPECT_NEAR(std::hypot(X[0], X[1]), 2.0, 1e-9) << b;
            level = level && std::fabs(X[2] - first[2]) < 1e-9;
        }
        if (!level)
            continue;  // along the seam: the mesher's own side of the domain
        ++circles;
        EXPECT_GE(B.vertex_count, 5) << b;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(first[c], last[c]) << b;
        EXPECT_TRUE(std::fabs(first[2]) < 1e-9 || std::fabs(first[2] - 5) < 1e-9) << first[2];
    }
    EXPECT_EQ(circles, 2);
    EXPECT_FALSE(MeshTriangles(m).empty());
}

namespace {

// Edges of a shell's meshes not used by exactly two triangles once exactly
// equal points are one point.
int UnpairedEdges(const Meshes& r)
{
    // Corners numbered by their point (sorted, equal points one number),
    // then the edges as number pairs, sorted and counted.
    std::vector<std::array<double, 3>> corner;
    for (int i = 0; i < r.count; ++i)
        for (const auto& t : MeshTriangles(r.m[i]))
            for (int k = 0; k < 3; ++k) {
                const double* P = r.m[i]->points[r.m[i]->vertices[t[size_t(k)]].point];
                corner.push_back({P[0], P[1], P[2]});
            }
    std::vector<int> order(corner.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = int(k);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return corner[size_t(a)] < corner[size_t(b)]; });
    std::vector<int64_t> number(corner.size());
    int64_t n = -1;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k == 0 || corner[size_t(order[k])] != corner[size_t(order[k - 1])])
            ++n;
        number[size_t(order[k])] = n;
    }
    std::vector<int64_t> edge;
    for (size_t t = 0; t + 2 < number.size(); t += 3)
        for (size_t k = 0; k < 3; ++k) {
            const int64_t a = number[t + k], b = number[t + (k + 1) % 3];
            edge.push_back(std::min(a, b) << 32 | std::max(a, b));
        }
    std::sort(edge.begin(), edge.end());
    int unpaired = 0;
    for (size_t k = 0; k < edge.size();) {
        size_t e = k;
        while (e < edge.size() && edge[e] == edge[k])
            ++e;
        unpaired += e - k != 2;
        k = e;
    }
    return unpaired;
}


// With a chord limit every vertex, triangle centre and edge middle of a
// closed shell's meshes lies within the limit of its face's surface (the
// distance found by Newton steps from the point's parameters, never below
// the true one; on the sphere the exact distance), the meshes meet along
// the edges to the last digit (every edge is used by two triangles), and
// they stay lean: at most the given multiple of the triangles that
// OpenCASCADE's BRepMesh makes of the same solid at the same deflection and
// angle. The bump slab's samples at the corners, side middles and centre
// of its faces are all flat; the sphere is the unit sphere (four two-face
// bands), down to 1e-4. One suite a shape keeps each process short.
struct ChordCase {
    const char* name;
    NK_SHELL* (*make)();
    std::vector<std::pair<double, int>> limit_peer;  // limit, BRepMesh's triangles
    double most;                                       // most triangles per BRepMesh triangle
};

NK_SHELL* UnitSphere()
{
    const double O[3] = {0, 0, 0};
    return nk_sh_sphere(O, 1.0);
}

// Largest distance of a vertex, triangle centre or edge middle from the
// unit sphere.
double UnitSphereDeviation(const Meshes& r)
{
    double worst = 0;
    for (int i = 0; i < r.count; ++i) {
        const HR_Mesh* m = r.m[i];
        for (const auto& t : MeshTriangles(m)) {
            const double* P[3];
            for (int k = 0; k < 3; ++k)
                P[k] = m->points[m->vertices[t[size_t(k)]].point];
            const double w[7][3] = {{1, 0, 0},     {0, 1, 0},     {0, 0, 1},        {.5, .5, 0},
                                    {0, .5, .5}, {.5, 0, .5}, {1. / 3, 1. / 3, 1. / 3}};
            for (const auto& x : w) {
                double X[3] = {0, 0, 0};
                for (int k = 0; k < 3; ++k)
                    for (int c = 0; c < 3; ++c)
                        X[c] += x[k] * P[k][c];
                worst = std::max(worst, std::fabs(std::hypot(X[0], X[1], X[2]) - 1));
            }
        }
    }
    return worst;
}

void CheckChordLimit(const ChordCase& c, bool sphere)
{
    NK_SHELL* sh = c.make();
    ASSERT_NE(sh, nullptr) << c.name;
    int faces = 0;
    const NK_FACE* f = sh->face0;
    do {
        ++faces;
        f = f->next;
    } while (f && f != sh->face0);
    for (const auto& [d, peer] : c.limit_peer) {
        HR_MeshParams p = MeshParamsForAngle(20);
        p.max_chord = d;
        Meshes r;
        ASSERT_EQ(HR_ConvertNKToMeshes(sh, &p, &r.count, &r.m), 0) << c.name;
        ASSERT_EQ(r.count, faces) << c.name;
        size_t triangles = 0;
        for (int i = 0; i < r.count; ++i)
            triangles += MeshTriangles(r.m[i]).size();
        // Points within half the limit at their parameters need no foot.
        const double deviation = sphere ? UnitSphereDeviation(r)
                                        : MeasureShellMeshes(sh, r.m, r.count, d / 2).deviation;
        EXPECT_LE(deviation, d) << c.name << " at " << d;
        EXPECT_LE(double(triangles), c.most * peer) << c.name << " at " << d;
        EXPECT_GT(triangles, 8u) << c.name << " at " << d;
        EXPECT_EQ(UnpairedEdges(r), 0) << c.name << " at " << d;
    }
    nk_free((void**)&sh);
}

struct ChordLimitSphere : NkInitTest {};
struct ChordLimitSphereFine : NkInitTest {};
struct ChordLimitBumpSlab : NkInitTest {};
struct ChordLimitBumpSlabFine : NkInitTest {};
struct ChordLimitSlabWithHole : NkInitTest {};
struct ChordLimitSlabWithHoleFine : NkInitTest {};
struct ChordLimitBoxAndTube : NkInitTest {};

}  // namespace

TEST_F(ChordLimitSphere, HoldsAtEveryVertexCentreAndEdgeMiddle)
{
    CheckChordLimit({"unit sphere", UnitSphere, {{0.1, 648}, {0.01, 972}, {0.001, 10108}}, 2.0},
                    true);
}

TEST_F(ChordLimitSphereFine, HoldsAtEveryVertexCentreAndEdgeMiddle)
{
    CheckChordLimit({"unit sphere", UnitSphere, {{0.0001, 100520}}, 1.5}, true);
}

TEST_F(ChordLimitBumpSlab, HoldsAtEveryVertexCentreAndEdgeMiddle)
{
    CheckChordLimit({"bump slab", MeshShapeBumpSlab, {{0.1, 1720}, {0.01, 8632}}, 2.0}, false);
}

TEST_F(ChordLimitBumpSlabFine, HoldsAtEveryVertexCentreAndEdgeMiddle)
{
    CheckChordLimit({"bump slab", MeshShapeBumpSlab, {{0.001, 85656}}, 1.5}, false);
}

TEST_F(ChordLimitSlabWithHole, HoldsAtEveryVertexCentreAndEdgeMiddle)
{
    CheckChordLimit(
        {"bump slab with a hole", MeshShapeBumpSlabWithHole, {{0.1, 2124}, {0.01, 10696}}, 1.5},
        false);
}

TEST_F(ChordLimitSlabWithHoleFine, HoldsAtEveryVertexCentreAndEdgeMiddle)
{
    CheckChordLimit({"bump slab with a hole", MeshShapeBumpSlabWithHole, {{0.001, 78600}}, 1.5},
                    false);
}

TEST_F(ChordLimitBoxAndTube, HoldsAtEveryVertexCentreAndEdgeMiddle)
{
    CheckChordLimit({"box less cylinder", MeshShapeBoxMinusCylinder,
                     {{0.1, 160}, {0.01, 160}, {0.001, 300}},
                     1.5},
                    false);
    CheckChordLimit({"tube", MeshShapeTube, {{0.01, 1330}, {0.001, 10524}}, 2.0}, false);
}

}  // namespace HR_NK_mesh_test
