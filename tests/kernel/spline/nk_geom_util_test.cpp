// Small builders: surface point maps and transforms, point and parameter
// lists, the least-squares plane, the guarded unit cross product, the
// refusals of the loop, hole and capping routines, and splitting a trimmed
// edge with its edge and pedge kept matched.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "kernel/objects/nk_o_int.h"
#include "tests/kernel/nk_topo_fixture.h"

namespace nk_geom_util_test {

namespace {
int Shift(double* P, void* data)
{
    P[2] += *(const double*)data;
    return 0;
}
}  // namespace

TEST(nk_geom_util, SurfaceMapsAndTransforms)
{
    NkStart();
    int err = 0;
    NK_SURFACE* s = nk_bld_srf_arr(1, 1, nullptr, 1, 1, nullptr, 0, 0, nullptr, 3, 0, &err);
    ASSERT_NE(s, nullptr);
    double dz = 2.0;
    nk_srf_map_pts(s, Shift, &dz, nk_box_by_fn);
    EXPECT_EQ(s->node0->Pw[2], 2.0);
    nk_srf_map_pts(s, Shift, &dz, nk_box_by_fn);  // now the box exists
    EXPECT_EQ(s->node0->Pw[2], 4.0);
    EXPECT_EQ(s->box->min[2], 4.0);
    EXPECT_EQ(s->box->max[2], 4.0);
    // A translation by (1, 0, 0) as a 4 x 4 matrix; the box recomputed.
    double m[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    double* M[4] = {m[0], m[1], m[2], m[3]};
    nk_srf_xform_mat(s, M);
    EXPECT_EQ(s->box->min[0], 1.0);
    EXPECT_EQ(s->box->max[0], 2.0);
    nk_free_srf(&s);
    NK_SHELL* sh = (NK_SHELL*)1;
    EXPECT_EQ(nk_srf_cap_sh(nullptr, &sh), -2);
    EXPECT_EQ(sh, nullptr);
    EXPECT_EQ(nk_srf_cap_sh(nullptr, nullptr), -1);
}

TEST(nk_geom_util, PointAndParameterLists)
{
    NkStart();
    NK_CP_LIST* cpl = (NK_CP_LIST*)1;
    const double pts[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(nk_cpl_from_pts(0, pts, &cpl), -2);
    EXPECT_EQ(cpl, nullptr);
    ASSERT_EQ(nk_cpl_from_pts(2, pts, &cpl), 0);
    EXPECT_EQ(cpl->n, 2);
    EXPECT_EQ(cpl->cpn->Pw[2], 6.0);
    EXPECT_EQ(cpl->box->max[0], 4.0);
    nk_free_cp_list(&cpl);
    NK_CP_LIST* par = nullptr;
    for (double t : {0.5, 0.1, 0.9, 0.5, 0.3})
        nk_par_list_add(t, &par);
    std::vector<double> got;
    for (NK_CPOINT* c = par->cp1; c; c = c == par->cpn ? nullptr : c->next)
        got.push_back(c->Pw[0]);
    EXPECT_EQ(got, (std::vector<double>{0.1, 0.3, 0.5, 0.5, 0.9}));
    EXPECT_EQ(par->n, 5);
    nk_free_cp_list(&par);
}

TEST(nk_geom_util, PlaneFitAndUnitCross)
{
    NkStart();
    // Points of the plane x + y + z = 1: no spread off it (up to the square
    // root of rounding) and a clear plane.
    const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1}, d[3] = {1, 1, -1},
                 e[3] = {2, -3, 2};
    const double* pts[5] = {a, b, c, d, e};
    double C[3], N[3];
    int flag = -2;
    EXPECT_NEAR(nk_pts_plane_fit(5, pts, C, N, &flag), 0.0, 1e-7);
    EXPECT_EQ(flag, 0);
    const double s = 1 / std::sqrt(3.0);
    EXPECT_NEAR(std::fabs(N[0]), s, 1e-12);
    EXPECT_NEAR(N[0] * N[1], s * s, 1e-12);
    EXPECT_NEAR(N[0] * N[2], s * s, 1e-12);
    EXPECT_NEAR(C[0] + C[1] + C[2], 1.0, 1e-12);
    const double X[3] = {2, 0, 0}, Y[3] = {0, 3, 0}, mX[3] = {-1, 0, 0};
    double U[3];
    EXPECT_EQ(nk_v_unit_cross(X, Y, U), 0);
    EXPECT_EQ(U[2], 1.0);
    EXPECT_EQ(nk_v_unit_cross(X, X, U), 1);
    EXPECT_EQ(nk_v_len(U, 3), 0.0);
    EXPECT_EQ(nk_v_unit_cross(X, mX, U), -1);
    // Points spread evenly in all directions: no clear plane.
    const double f[3] = {-1, 0, 0}, g[3] = {0, -1, 0}, h[3] = {0, 0, -1};
    const double* cube[6] = {a, b, c, f, g, h};
    nk_pts_plane_fit(6, cube, C, N, &flag);
    EXPECT_EQ(flag, 1);
}

namespace {
// The control points of a 2-D curve's first (last) spline at its start (end).
std::vector<double> PcrvEnd(const NK_CURVE* c, bool last)
{
    const NK_SPLINE* bs = last ? (c->bs0->prev ? c->bs0->prev : c->bs0) : c->bs0;
    const NK_NODE* nd = last ? nk_bs_last_node(bs) : bs->node0;
    return {nd->Pw[0], nd->Pw[1]};
}

std::vector<double> Domain(void* ob)
{
    double d[2] = {0, 0};
    EXPECT_EQ(nk_domain(ob, d), 0);
    return {d[0], d[1]};
}

std::vector<double> EdgeAt(NK_CURVE* c, double t)
{
    std::vector<double> P(3);
    EXPECT_GE(nk_eval_crv_pt(t, c, P.data()), 0);
    return P;
}

// A face on srf whose loop is one tedge along the surface's side v = v0:
// its edge the side curve, its pedge the side drawn with a speed that
// differs from the edge's (u = 1.6 t - 0.6 t^2), so the pedge's point at a
// parameter is not the edge's point there.
NK_FACE* SideFace(NK_SURFACE* srf, double pe_tol)
{
    NK_CURVE* edge = nk_srf_side_crv(srf, 0);
    NK_CURVE* pedge = MakeCurve({MakeSpline(2, 2, 0, 0, {0, 0, 1, 1}, {0, 0, 0.8, 0, 1, 0})}, 0);
    NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, edge, 0, 0, -1, 1, pedge, pe_tol, nullptr);
    return nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0,
                       nk_bld_bnd(nullptr, nullptr, nullptr, 0, te));
}
}  // namespace

TEST(nk_geom_util, SplitTedgeKeepsTheLoopWhole)
{
    NkStart();
    NK_FACE* f = SquareFace();
    NK_TEDGE* te = f->bnd0->te0;
    int err = -1;
    NK_TEDGE* nt = nk_te_split(0.25, te, &err);
    ASSERT_NE(nt, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(te->prev, nt);
    EXPECT_EQ(nt->next, te);
    EXPECT_EQ(nt->owner, f->bnd0);
    EXPECT_EQ(f->bnd0->te0, nt);  // the loop still starts at (0, 0)
    EXPECT_EQ(nk_ring_count(f->bnd0->te0), 5);
    EXPECT_EQ(Domain(nt), (std::vector<double>{0, 0.25}));
    EXPECT_EQ(Domain(te), (std::vector<double>{0.25, 1}));
    ExpectAllNear(EdgeAt(nt->edge, 0.25), {0.25, 0, 0}, 1e-15);
    ExpectAllNear(EdgeAt(te->edge, 0.25), {0.25, 0, 0}, 1e-15);
    NK_TEDGE* p = f->bnd0->te0;
    for (int i = 0; i < 5; ++i, p = p->next)
        EXPECT_EQ(nk_check(p), 0) << i << ": " << nk_msg(NK_TEDGE_ID, nk_check(p));
    // The generic split of a tedge answers the piece before the parameter.
    void* before = nk_split1(te, 0.5);
    ASSERT_EQ(before, te->prev);
    EXPECT_EQ(Domain(before), (std::vector<double>{0.25, 0.5}));
    EXPECT_EQ(nk_ring_count(f->bnd0->te0), 6);
    nk_free((void**)&f);
}

// A tedge whose edge runs against its pedge: the edge is cut at -t, and
// each new tedge gets the edge piece that matches its pedge piece.
TEST(nk_geom_util, SplitReversedTedge)
{
    NkStart();
    const double A[3] = {1, 0, 0}, B[3] = {0, 0, 0}, a[2] = {0, 0}, b[2] = {1, 0};
    NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, LineCurve(3, A, B, -1, 0), 0, 1, -1, 1,
                             LineCurve(2, a, b, 0, 1), 0, nullptr);
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, UnitPlane(), 0, 0,
                             nk_bld_bnd(nullptr, nullptr, nullptr, 0, te));
    int err = -1;
    NK_TEDGE* nt = nk_te_split(0.25, te, &err);
    ASSERT_NE(nt, nullptr);
    EXPECT_EQ(nt->revedge, 1);
    EXPECT_EQ(Domain(nt->pedge), (std::vector<double>{0, 0.25}));
    EXPECT_EQ(Domain(nt->edge), (std::vector<double>{-0.25, 0}));
    EXPECT_EQ(Domain(te->edge), (std::vector<double>{-1, -0.25}));
    for (NK_TEDGE* p : {nt, te})
        EXPECT_EQ(nk_check(p), 0) << nk_msg(NK_TEDGE_ID, nk_check(p));
    nk_free((void**)&f);
}

TEST(nk_geom_util, SplitTedgeRefusals)
{
    NkStart();
    NK_FACE* f = SquareFace();
    NK_TEDGE* te = f->bnd0->te0;
    NK_CURVE* pedge = te->pedge;
    const struct {
        double t;
        int err;
    } cases[] = {{0.0, 1}, {1.0, 1}, {1e-11, 1}, {1.5, 1}, {-0.5, 1}, {std::nan(""), 1}};
    for (const auto& k : cases) {
        int err = 0;
        EXPECT_EQ(nk_te_split(k.t, te, &err), nullptr) << k.t;
        EXPECT_EQ(err, k.err) << k.t;
    }
    EXPECT_EQ(te->pedge, pedge);
    EXPECT_EQ(nk_ring_count(te), 4);
    int err = 0;
    EXPECT_EQ(nk_te_split(0.5, nullptr, &err), nullptr);
    EXPECT_EQ(err, 1);
    nk_free((void**)&f);
    // A shared edge: splitting one side only would break the pair.
    NK_SHELL* sh = Pillow();
    te = sh->face0->bnd0->te0;
    EXPECT_EQ(nk_te_split(0.5, te, &err), nullptr);
    EXPECT_EQ(err, 2);
    EXPECT_EQ(nk_ring_count(te), 4);
    nk_free((void**)&sh);
}

// With a parameter tolerance the split point's (u, v) comes from the 3-D
// edge: its foot on the surface ends the first pedge piece and starts the
// second, where the pedge's own point would be off (u 0.65 at t 0.5).
TEST(nk_geom_util, SplitTedgeTakesTheSplitPointsParameters)
{
    NkStart();
    // A tilted plane S(u, v) = (2u, 3v, u): closed form as a PLANE, and
    // by Newton as a general surface; a sphere octant by Newton.
    const std::vector<double> tilted = {0, 0, 0, 2, 0, 1, 0, 3, 0, 2, 3, 1};
    const struct {
        const char* name;
        int stype;
        bool sphere;
    } cases[] = {{"plane", 1, false}, {"general", 0, false}, {"sphere", 0, true}};
    for (const auto& k : cases) {
        NK_SURFACE* srf = k.sphere ? MakeSphereOctant(2.0)
                                   : MakeSurface(3, k.stype, 1, 1, 0, {0, 1}, {0, 1}, tilted);
        nk_set_sbox(srf);
        if (k.stype == 1) {
            ASSERT_EQ(nk_srf_ana_kind(srf), 1);
        }
        NK_FACE* f = SideFace(srf, 0.2);
        NK_TEDGE* te = f->bnd0->te0;
        int err = -1;
        NK_TEDGE* nt = nk_te_split(0.5, te, &err);
        ASSERT_NE(nt, nullptr) << k.name;
        EXPECT_EQ(err, 0);
        ExpectAllNear(PcrvEnd(nt->pedge, true), {0.5, 0}, 1e-9);
        ExpectAllNear(PcrvEnd(te->pedge, false), {0.5, 0}, 1e-9);
        EXPECT_EQ(Domain(nt->pedge), (std::vector<double>{0, 0.5}));
        EXPECT_EQ(Domain(te->pedge), (std::vector<double>{0.5, 1}));
        ExpectAllNear(SurfacePoint(srf, 0.5, 0), EdgeAt(te->edge, 0.5), 1e-12);
        nk_free((void**)&f);
    }
}

TEST(nk_geom_util, PlaneParameters)
{
    NkStart();
    NK_SURFACE* srf = MakeSurface(3, 1, 1, 1, 0, {1, 2}, {0, 1},
                                  {1, 1, 0, 3, 1, 0, 1, 2, 0, 3, 2, 0});
    const double A1[3] = {2, 0, 0}, A2[3] = {0, 1, 0}, P[3] = {2, 1.5, 7};
    double uv[2] = {-1, -1};
    int err = 0;
    NK_PLN_FRAME f = {srf, uv, P, A1, A2};
    nk_pln_pt_uv(&f, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(uv[0], 1.5);  // O at (uO, vO) = (1, 0)
    EXPECT_EQ(uv[1], 0.5);
    f.A2 = A1;
    uv[0] = uv[1] = -1;
    nk_pln_pt_uv(&f, &err);
    EXPECT_EQ(err, 6095);
    EXPECT_EQ(uv[0], -1);
    nk_free_srf(&srf);
}

// Bad input is refused with err set; an open line on the face becomes a
// tedge whose pedge is the line's image, but no hole.
TEST(nk_geom_util, LoopFromCurveRefusals)
{
    NkStart();
    NK_FACE* f = SquareFace();
    const double P[3] = {0.2, 0.2, 0}, Q[3] = {0.8, 0.2, 0};
    NK_CURVE* crv = LineCurve(3, P, Q, 0, 1);
    int err = 0;
    EXPECT_EQ(nk_bld_bnd_crv(nullptr, f, 0.01, 0.01, &err), nullptr);
    EXPECT_EQ(err, 1);
    NK_SURFACE* s = f->srf;
    f->srf = nullptr;
    err = 0;
    EXPECT_EQ(nk_bld_bnd_crv(crv, f, 0.01, 0.01, &err), nullptr);
    EXPECT_EQ(err, 1);
    f->srf = s;
    err = 0;
    NK_BOUNDARY* b = nk_bld_bnd_crv(crv, f, 0.01, 0.01, &err);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(err, 0);
    ASSERT_NE(b->te0, nullptr);
    EXPECT_EQ(b->te0->mono, 1);
    double uv[2];
    ASSERT_GE(nk_eval1_0(1.0, b->te0->pedge, uv), 0);
    EXPECT_NEAR(uv[0], 0.8, 1e-9);
    EXPECT_NEAR(uv[1], 0.2, 1e-9);
    nk_free_bnd(&b);
    EXPECT_NE(nk_face_add_hole(crv, f, 0.01, 0.01, &err), 0);
    EXPECT_EQ(f->bnd0->next, f->bnd0);
    nk_free_crv(&crv);
    nk_free((void**)&f);
}

TEST(nk_geom_util, CapShellOfSurfaces)
{
    NkStart();
    // The square tube swept from a closed polyline is creased: with the
    // check on, it fails the surface check and no shell is made.
    NK_SPLINE* sq = MakeSpline(3, 1, 0, 0, {0, 1, 2, 3, 4},
                               {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 0, 0, 0});
    const double D[3] = {0, 0, 1};
    NK_SURFACE* tube = nk_srf_extrude(sq, D, 10, 0, 10);
    ASSERT_NE(tube, nullptr);
    const int was_on = nk_q_check_on();
    nk_check_on();
    NK_SHELL* sh = nullptr;
    EXPECT_EQ(nk_check(tube), 55);
    EXPECT_EQ(nk_srf_cap_sh(tube, &sh), -3);
    EXPECT_EQ(sh, nullptr);
    nk_check_off();
    // A closed shell has nothing to cap: no caps is no failure.
    NK_SHELL* pillow = Pillow();
    ASSERT_EQ(nk_srf_cap_sh(pillow, &sh), 0);
    EXPECT_EQ(nk_count(sh), 2);
    int err = -1;
    EXPECT_EQ(nk_sh_cap_planar(sh, 1e-6, 1e-6, &err), 0);
    EXPECT_EQ(err, 0);
    nk_free((void**)&sh);
    nk_free((void**)&pillow);
    nk_free((void**)&tube);
    nk_free((void**)&sq);
    if (was_on) nk_check_on();
}

}  // namespace nk_geom_util_test
