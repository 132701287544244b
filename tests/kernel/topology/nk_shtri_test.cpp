// Face and shell triangulation: the unit square face, the box solid (closed,
// twin samples shared), a polygon face, a face with a hole, the sample
// lists of straight tedges, grid-line helpers, and a stopped shell.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/kernel/nk_topo_fixture.h"
#include "tests/kernel/nk_tri_fixture.h"
#include "src/nk/nkapi.h"

namespace nk_shtri_test {

namespace {

// A closed polyline curve through the points (the first repeated at the
// end), one line spline per side.
NK_CURVE* Polyline(const std::vector<std::vector<double>>& pts)
{
    std::vector<NK_SPLINE*> lines;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        lines.push_back(MakeLine(3, pts[i].data(), pts[i + 1].data(), (double)i, i + 1.0));
    for (NK_SPLINE* bs : lines)
        bs->ctype = 1;  // straight: its pedge needs no monotone split
    NK_CURVE* c = MakeCurve(lines, 0);
    c->form = 0;
    nk_set_crv_form(c);
    return c;
}

// A plane patch over [0, s] x [0, s] with loops given in (u, v): the outer
// loop counter-clockwise, holes clockwise; every tedge owns its 3-D line.
NK_FACE* PlaneFace(double s, const std::vector<std::vector<std::vector<double>>>& loops)
{
    NK_SURFACE* srf = MakeSurface(3, 0, 1, 1, 0, {0, s}, {0, s},
                                  {0, 0, 0, s, 0, 0, 0, s, 0, s, s, 0});
    nk_set_sbox(srf);
    NK_BOUNDARY* first = nullptr;
    for (const auto& loop : loops) {
        NK_TEDGE* te0 = nullptr;
        NK_TEDGE* last = nullptr;
        for (size_t i = 0; i < loop.size(); ++i) {
            const double* a = loop[i].data();
            const double* b = loop[(i + 1) % loop.size()].data();
            const double A[3] = {a[0], a[1], 0}, B[3] = {b[0], b[1], 0};
            const double d = std::hypot(b[0] - a[0], b[1] - a[1]);
            const double len = d > 0 ? d : 1.0;  // a zero-length side still has a domain
            last = nk_bld_te(nullptr, last, nullptr, LineCurve(3, A, B, 0, len), 0, 0, -1, 1,
                             LineCurve(2, a, b, 0, len), 0, nullptr);
            if (!te0)
                te0 = last;
        }
        NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, first ? 1 : 0, te0);
        if (!first) {
            first = bnd;
        } else {
            bnd->prev = first->prev;
            bnd->next = first;
            first->prev->next = bnd;
            first->prev = bnd;
        }
        nk_set_bnd_box(bnd);
    }
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, first);
    nk_set_face_box(f);
    return f;
}

}  // namespace

TEST(nk_shtri, UnitSquareFace)
{
    NkStart();
    NK_FACE* face = nk_srf_to_face(UnitPlane());
    ASSERT_NE(face, nullptr);
    NK_MESH* m = nk_tri_face(face);
    ExpectWellFormed(m);
    const MeshMeasure r = Measure(m);
    EXPECT_EQ(r.vertices, 8);
    EXPECT_EQ(r.edges, 13);
    EXPECT_EQ(r.faces, 6);
    EXPECT_NEAR(r.area, 1.0, 1e-14);
    ExpectFacingZ(m, 1.0);
    // Turned over, the same mesh faces the other way.
    face->flipnorm = 1;
    NK_MESH* r2 = nk_tri_face(face);
    EXPECT_LT(FaceNormal(r2->mf0)[2], 0.0);
    nk_free((void**)&r2);
    nk_free((void**)&m);
    nk_free((void**)&face);
    EXPECT_EQ(nk_tri_face(nullptr), nullptr);
    EXPECT_EQ(nk_tri_fill(nullptr, nullptr), -1);
}

TEST(nk_shtri, BoxShellClosedWithSharedSamples)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {-1, 2, 3};
    NK_SHELL* sh = nk_sh_box_solid(P, S);
    ASSERT_NE(sh, nullptr);
    NK_MESH* m = nk_tri_shell(sh);
    ExpectWellFormed(m);
    const MeshMeasure r = Measure(m);
    EXPECT_EQ(r.faces, 36);
    EXPECT_NEAR(r.area, 22.0, 1e-12);
    EXPECT_NEAR(r.volume, 6.0, 1e-9);
    // Each face's open edge is met by the neighbour's, the other way round.
    const auto open = OpenEdges(m);
    EXPECT_FALSE(open.empty());
    for (const auto& [k, n] : open) {
        auto [a, b, c, d, e, f] = k;
        EXPECT_EQ(n, 1);
        EXPECT_EQ(open.count(std::make_tuple(d, e, f, a, b, c)), 1u);
    }
    // Parts and assemblies gather their shells' meshes.
    NK_PART* part = nk_bld_part(nullptr, nullptr, nullptr, sh);
    NK_MESH* pm = nk_tri_part(part);
    EXPECT_EQ(Measure(pm).faces, 36);
    nk_free((void**)&pm);
    NK_MESH* via = nullptr;
    EXPECT_EQ(nk_mesh_of(part, &via), 0);
    EXPECT_NEAR(Measure(via).volume, 6.0, 1e-9);
    nk_free((void**)&via);
    nk_free((void**)&part);
    nk_free((void**)&m);
}

namespace {
int stop_calls = 0;
int StopAtOnce(int, int)
{
    ++stop_calls;
    return 1;
}
}  // namespace

TEST(nk_shtri, StoppedShellGivesNothing)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* sh = nk_sh_box_solid(P, S);
    NK_TICK_FN old = nk_tick_callback(StopAtOnce);
    EXPECT_EQ(nk_tri_shell(sh), nullptr);
    EXPECT_GT(stop_calls, 0);
    nk_tick_callback(old);
    NK_MESH* m = nk_tri_shell(sh);
    EXPECT_EQ(Measure(m).faces, 36);
    nk_free((void**)&m);
    nk_free((void**)&sh);
}

TEST(nk_shtri, PolygonFaceFromAPlaneCurve)
{
    NkStart();
    // A regular 24-gon of radius 1: its area, and every vertex used.
    std::vector<std::vector<double>> pts;
    const int n = 24;
    for (int i = 0; i <= n; ++i)
        pts.push_back({std::cos(2 * M_PI * (i % n) / n), std::sin(2 * M_PI * (i % n) / n), 1});
    NK_CURVE* c = Polyline(pts);
    int code = -1;
    NK_FACE* face = nk_face_planar_crv(c, 1e-6, 1e-6, &code, nullptr);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(code, 0);
    NK_MESH* m = nk_tri_face(face);
    ExpectWellFormed(m);
    const MeshMeasure r = Measure(m);
    EXPECT_NEAR(r.area, 0.5 * n * std::sin(2 * M_PI / n), 1e-12);
    // Euler: a disc of V vertices, E edges, F faces.
    EXPECT_EQ(r.vertices - r.edges + r.faces, 1);
    ExpectFacingZ(m, 1.0);
    nk_free((void**)&m);
    nk_free((void**)&face);
    nk_free((void**)&c);
}

TEST(nk_shtri, FaceWithAHole)
{
    NkStart();
    NK_FACE* face = PlaneFace(3, {{{0, 0}, {3, 0}, {3, 3}, {0, 3}},
                                  {{1, 1}, {1, 2}, {2, 2}, {2, 1}}});
    NK_MESH* m = nk_tri_face(face);
    ExpectWellFormed(m);
    const MeshMeasure r = Measure(m);
    EXPECT_NEAR(r.area, 8.0, 1e-12);
    EXPECT_EQ(r.vertices - r.edges + r.faces, 0);  // an annulus
    nk_free((void**)&m);
    nk_free((void**)&face);
}

TEST(nk_shtri, StraightTedgeSamples)
{
    NkStart();
    // Along u: two intervals; sloping in u and v: three.
    NK_FACE* face = PlaneFace(3, {{{0, 0}, {3, 0}, {0, 3}}});
    NK_TEDGE* along = face->bnd0->te0;
    NK_TEDGE* slope = along->next;
    double t[6] = {0, 3};
    EXPECT_EQ(nk_tri_te_params(along, t, 1), 2);
    EXPECT_DOUBLE_EQ(t[1], 1.5);
    double dom[2];
    ASSERT_EQ(nk_domain(slope, dom), 0);
    double s[6] = {dom[0], dom[1]};
    EXPECT_EQ(nk_tri_te_params(slope, s, 1), 3);
    EXPECT_NEAR(s[1], dom[0] + (dom[1] - dom[0]) / 3, 1e-15);
    NK_MESH* m = nk_tri_face(face);
    ExpectWellFormed(m);
    EXPECT_NEAR(Measure(m).area, 4.5, 1e-12);
    nk_free((void**)&m);
    nk_free((void**)&face);
}

TEST(nk_shtri, DegenerateLoopsDoNotBreakTheMesh)
{
    NkStart();
    // A zero-length tedge in the loop, and a second loop of one point.
    NK_FACE* face = PlaneFace(2, {{{0, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}}, {{1, 1}}});
    NK_MESH* m = nk_tri_face(face);
    ASSERT_NE(m, nullptr);
    ExpectWellFormed(m);
    EXPECT_LE(Measure(m).area, 4.0 + 1e-12);
    nk_free((void**)&m);
    nk_free((void**)&face);
}

TEST(nk_shtri, GridLineHelpers)
{
    struct Case {
        std::vector<double> in;
        double lo, hi;
        std::vector<double> want;
    } cases[] = {
        {{0, 1, 2, 3}, 0.5, 2.5, {0.5, 1, 2, 2.5}},  // stepped back to take min
        {{0, 1, 2, 3}, 1, 2, {1, 2}},
        {{0, 1, 2}, 0, 5, {0, 1, 2}},  // no value reaches max: unchanged
    };
    for (auto& c : cases) {
        std::vector<double> v = c.in;
        const int last = nk_tri_clip_lines((int)v.size() - 1, v.data(), c.lo, c.hi);
        v.resize((size_t)last + 1);
        EXPECT_EQ(v, c.want);
    }
    // Ten lines over [0, 8] become 0, 1, 2, 4, 6, 8 (one per band).
    double g[11] = {0, 0.5, 1, 1.5, 2.5, 3, 4.5, 5, 6.5, 6.9, 8};
    int last = 10;
    nk_tri_grid_lines(g, &last);
    std::vector<double> got(g, g + last + 1);
    EXPECT_EQ(got, (std::vector<double>{0, 1, 2, 4, 6, 8}));
}

// The capped cylinder of radius 2 and height 5: its mesh is inscribed, so
// its volume and area lie a little below 20 pi and 28 pi; the interior
// points of the side are spaced like the circles' samples, so the side
// follows the surface instead of cutting across it. The three faces' open
// edges meet in pairs.
TEST(nk_shtri, CappedCylinderFollowsItsSurface)
{
    NkStart();
    const double P[3] = {0, 0, 0}, Q[3] = {0, 0, 5};
    int code = 0;
    NK_SURFACE* s = nk_srf_cyl(P, Q, 2.0, &code);
    ASSERT_NE(s, nullptr);
    NK_SHELL* sh = nullptr;
    ASSERT_EQ(nk_srf_cap_sh(s, &sh), 0);
    EXPECT_EQ(nk_count(sh), 3);
    NK_MESH* m = nk_tri_shell(sh);
    ExpectWellFormed(m);
    const MeshMeasure r = Measure(m);
    EXPECT_LT(r.volume, 20 * M_PI);
    EXPECT_GT(r.volume, 0.95 * 20 * M_PI);
    EXPECT_LT(r.area, 28 * M_PI);
    EXPECT_GT(r.area, 0.95 * 28 * M_PI);
    const auto open = OpenEdges(m);
    EXPECT_FALSE(open.empty());
    for (const auto& [k, n] : open) {
        auto [a, b, c, d, e, f] = k;
        EXPECT_EQ(open.count(std::make_tuple(d, e, f, a, b, c)), 1u);
    }
    nk_free((void**)&m);
    nk_free((void**)&sh);
    nk_free((void**)&s);
}

// The sphere of radius 2 as a shell of one face with two pole sides: its
// mesh is closed and inscribed, a little inside the ball.
TEST(nk_shtri, SphereShellIsInscribed)
{
    NkStart();
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* s = nk_srf_sphere(C, 2.0, &code);
    ASSERT_NE(s, nullptr);
    NK_SHELL* sh = nk_srf_to_sh(&s);
    ASSERT_NE(sh, nullptr);
    NK_MESH* m = nk_tri_shell(sh);
    ExpectWellFormed(m);
    const MeshMeasure r = Measure(m);
    const double volume = 32 * M_PI / 3, area = 16 * M_PI;
    EXPECT_LT(r.volume, volume);
    EXPECT_GT(r.volume, 0.9 * volume);
    EXPECT_LT(r.area, area);
    EXPECT_GT(r.area, 0.95 * area);
    for (NK_MESHVERTEX* v = m->mv0; v;) {
        EXPECT_NEAR(nk_v_len(v->coord, 3), 2.0, 1e-12);
        v = v->next;
        if (v == m->mv0)
            break;
    }
    nk_free((void**)&m);
    nk_free((void**)&sh);
}

}  // namespace nk_shtri_test
