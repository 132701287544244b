// Surface evaluation: partials against the toolkit's evaluator, orders
// above the degree, span search at knots, planar bilinear patches, power
// form, the unit square, normals at poles and normal curvature.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kernel/nk_eval_fixture.h"
#include "support/deboor_ref.h"

namespace nk_eval_srf_test {

namespace {

// A bicubic on u knots 0 0 0 1 2 3 3 3 and v knots 0 0 0 1.5 2 2 2 (6 x 5
// control points of a wavy sheet), weights varying when rat.
NK_SURFACE* Bicubic(int rat)
{
    std::vector<double> pts;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i) {
            pts.push_back(i + 0.1 * j);
            pts.push_back(j - 0.2 * i);
            pts.push_back(std::sin(i + 2.0 * j));
            if (rat)
                pts.push_back(1 + 0.25 * ((i + j) % 3));
        }
    return MakeSurface(3, 0, 3, 3, rat, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 0, 1.5, 2, 2, 2}, pts);
}

}  // namespace

// S, Su, Sv, Suu, Suv, Svv agree with the toolkit on the same surface, in
// every layout (parameters near either end of a span) and at knot lines;
// a non-rational bicubic asked for (4, 4) gives zero S(4, 0) and S(0, 4).
TEST(nk_eval_srf, PartialsMatchToolkit)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    for (int rat = 0; rat <= 1; ++rat) {
        NK_SURFACE* s = Bicubic(rat);
        ToolkitSurface tk(s);
        const double uv[][2] = {{0.2, 0.3}, {0.9, 1.4}, {1, 1.5}, {2.5, 0.1}, {3, 2},
                                {1e-9, 2 - 1e-9}, {2.9999999, 0.75}};
        for (const auto& p : uv) {
            double S[6][3], H[6][3];
            ASSERT_GE(nk_eval_srf_d2(p[0], p[1], s, S[0], S[1], S[3], S[2], S[4], S[5]), 0);
            // The toolkit lists S, Su, Sv, Suu, Suv, Svv; ours S, Su, Suu, Sv ...
            double* out[6] = {H[0], H[1], H[3], H[2], H[4], H[5]};
            const int quadrant = p[0] == 3 ? 3 : 1;
            ASSERT_GE(HR_EvNurbSrf(&tk.srf, nullptr, p[0], p[1], 2, quadrant, out), 0);
            for (int k = 0; k < 6; ++k)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(S[k][c], H[k][c], 1e-9 * (1 + std::fabs(H[k][c])))
                        << "rat=" << rat << " at " << p[0] << "," << p[1] << " entry " << k;
        }
        if (!rat) {
            double T[15][3];
            double* D[15];
            for (int i = 0; i < 15; ++i)
                D[i] = T[i];
            nk_srf_find_span(0.7, 1.2, s);
            ASSERT_EQ(nk_eval_srf_span(0.7, 1.2, 4, 4, s, D), 1);
            // (4, 4) lists k = 0 .. 4 for j = 0, then 0 .. 3, 0 .. 2, 0 .. 1, 0.
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(T[4][c], 0.0);   // S(4, 0)
                EXPECT_EQ(T[14][c], 0.0);  // S(0, 4)
            }
            EXPECT_NE(T[7][2], 0.0);  // S(2, 1)
        }
        nk_free_srf(&s);
    }
}

// The grid entry points fill a derivative grid in the same order; a
// rational request with du < dv converts its mixed entries too.
TEST(nk_eval_srf, GridAndUnevenRationalRequest)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = Bicubic(1);
    ToolkitSurface tk(s);
    NK_DRV_GRID3 g;
    NK_DRV_NODE* grid = nk_init_drv_grid3(&g);
    EXPECT_EQ(nk_eval_srf_grid(1.3, 0.4, 1, 2, s, grid), 1);
    double H[10][3];
    double* out[10];
    for (int i = 0; i < 10; ++i)
        out[i] = H[i];
    ASSERT_GE(HR_EvNurbSrf(&tk.srf, nullptr, 1.3, 0.4, 3, 1, out), 0);
    // (1, 2) lists S, Su, Sv, Suv, Svv; in the toolkit's order 0, 1, 2, 4, 5.
    const struct { NK_DRV_NODE* nd; int hr; } want[] = {
        {grid, 0}, {grid->unext, 1}, {grid->vnext, 2}, {grid->vnext->unext, 4},
        {grid->vnext->vnext, 5}};
    for (const auto& w : want)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(w.nd->Pw[c], H[w.hr][c], 1e-9 * (1 + std::fabs(H[w.hr][c])))
                << "toolkit entry " << w.hr;
    nk_free_srf(&s);
}

// At an interior knot the current span stays when the knot is its start or
// its end; a direction then picks the side, and the domain end stops it.
TEST(nk_eval_srf, SpanSearchAtKnots)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = Bicubic(0);
    const double u0s[] = {0, 1, 2};
    auto span_u = [&]() { return *s->node->u; };
    auto span_v = [&]() { return *s->node->v; };
    for (double start : u0s) {
        EXPECT_EQ(nk_srf_find_span(start + 0.5, 0.5, s), 1);
        EXPECT_EQ(span_u(), start);
    }
    // Current span [2, 3]: u = 2 keeps it; from [0, 1], u = 1 keeps [0, 1].
    EXPECT_EQ(nk_srf_find_span(2, 0.5, s), 1);
    EXPECT_EQ(span_u(), 2);
    nk_srf_find_span(0.5, 0.5, s);
    EXPECT_EQ(nk_srf_find_span(1, 0.5, s), 1);
    EXPECT_EQ(span_u(), 0);
    // A far search lands on the span ending (from below) or starting (from
    // above) at the knot.
    nk_srf_find_span(0.5, 0.5, s);
    EXPECT_EQ(nk_srf_find_span(2, 0.5, s), 1);
    EXPECT_EQ(span_u(), 1);
    nk_srf_find_span(2.5, 0.5, s);
    EXPECT_EQ(nk_srf_find_span(1, 0.5, s), 1);
    EXPECT_EQ(span_u(), 1);
    // Outside: 0 at the border span.
    EXPECT_EQ(nk_srf_find_span(4, -1, s), 0);
    EXPECT_EQ(span_u(), 2);
    EXPECT_EQ(span_v(), 0);
    // Directions at the knot u = 1.
    nk_srf_find_span(0.5, 0.5, s);
    EXPECT_EQ(nk_srf_find_span_dir(1, 0.5, 1, 0, s), 1);
    EXPECT_EQ(span_u(), 1);
    EXPECT_EQ(nk_srf_find_span_dir(1, 0.5, -1, 0, s), 1);
    EXPECT_EQ(span_u(), 0);
    EXPECT_EQ(nk_srf_find_span_dir(3, 1.5, 1, 0, s), 0);
    EXPECT_EQ(nk_srf_find_span_dir(1, 1.5, 0, -1, s), 1);
    EXPECT_EQ(span_v(), 0);
    nk_free_srf(&s);
}

// A planar bilinear patch on [0, 1]^2 is evaluated from its corners; the
// parameter square holds within 1e-10; the point is computed outside too.
TEST(nk_eval_srf, BilinearPatch)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = MakeSurface(3, 1, 1, 1, 0, {0, 1}, {0, 1},
                                {0, 0, 0, 2, 0, 0, 0, 3, 0, 2, 3, 0});
    ASSERT_EQ(nk_srf_is_bilin(s), 1);
    double P[3];
    EXPECT_EQ(nk_eval_srf_pt(1 + 1e-11, 0.5, s, P), 1);
    EXPECT_EQ(nk_eval_srf_pt(1 + 1e-9, 0.5, s, P), 0);
    EXPECT_NEAR(P[0], 2 * (1 + 1e-9), 1e-15);
    EXPECT_DOUBLE_EQ(P[1], 1.5);
    s->stype = 0;
    EXPECT_EQ(nk_srf_is_bilin(s), 0);
    EXPECT_EQ(nk_eval_srf_pt(0.25, 0.5, s, P), 1);
    EXPECT_DOUBLE_EQ(P[0], 0.5);
    double st[2] = {0.25, 0.75}, uv[2], back[2];
    nk_srf_uv_from_01(st, s, uv);
    EXPECT_EQ(nk_srf_uv_to_01(back, s, uv), 0);
    EXPECT_DOUBLE_EQ(back[1], 0.75);
    nk_free_srf(&s);
}

// Power coefficients of S(x, y) = 1 + 2x + 3y + 4xy + 5x^2 y over
// [0, 2] x [1, 3] (stype POWER), and in u, v themselves (POWER01).
TEST(nk_eval_srf, PowerForm)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    // c(i, j) of x^i y^j, rows by j.
    const std::vector<double> c = {1, 2, 0, 3, 4, 5};
    NK_SURFACE* s = MakeSurface(1, NK_POWER, 2, 1, 0, {0, 0, 2, 2}, {1, 3}, c);
    NK_DRV_GRID2 g;
    NK_DRV_NODE* grid = nk_init_drv_grid2(&g);
    const double x = 0.25, y = 0.5;  // u = 0.5, v = 2
    ASSERT_EQ(nk_eval_pow_srf_grid(0.5, 2, 2, 2, s, grid), 1);
    EXPECT_DOUBLE_EQ(grid->Pw[0], 1 + 2 * x + 3 * y + 4 * x * y + 5 * x * x * y);
    EXPECT_DOUBLE_EQ(grid->unext->Pw[0], (2 + 4 * y + 10 * x * y) / 2);
    EXPECT_DOUBLE_EQ(grid->vnext->Pw[0], (3 + 4 * x + 5 * x * x) / 2);
    EXPECT_DOUBLE_EQ(grid->unext->vnext->Pw[0], (4 + 10 * x) / 4);
    EXPECT_DOUBLE_EQ(grid->unext->unext->Pw[0], 10 * y / 4);
    EXPECT_EQ(grid->vnext->vnext->Pw[0], 0.0);
    s->stype = NK_POWER01;
    ASSERT_EQ(nk_eval_pow_srf_grid(x, y, 2, 2, s, grid), 1);
    EXPECT_DOUBLE_EQ(grid->unext->vnext->Pw[0], 4 + 10 * x);
    nk_free_srf(&s);

    // Rational, homogeneous coefficients: S = (1 + x + 2y) / (1 + xy / 2)
    // in POWER01; the partials by the quotient rule written out.
    NK_SURFACE* r = MakeSurface(1, NK_POWER01, 1, 1, -1, {0, 1}, {0, 1},
                                {1, 1, 1, 0, 2, 0, 0, 0.5});
    const double X = 0.3, Y = 0.7;
    const double Nm = 1 + X + 2 * Y, W = 1 + 0.5 * X * Y, Wx = 0.5 * Y, Wy = 0.5 * X;
    const double fx = (W - Nm * Wx) / (W * W), fy = (2 * W - Nm * Wy) / (W * W);
    ASSERT_EQ(nk_eval_pow_srf_grid(X, Y, 2, 2, r, grid), 1);
    EXPECT_NEAR(grid->Pw[0], Nm / W, 1e-15);
    EXPECT_NEAR(grid->unext->Pw[0], fx, 1e-15);
    EXPECT_NEAR(grid->vnext->Pw[0], fy, 1e-15);
    EXPECT_NEAR(grid->unext->unext->Pw[0], -2 * Wx * fx / W, 1e-15);
    EXPECT_NEAR(grid->vnext->vnext->Pw[0], -2 * Wy * fy / W, 1e-15);
    EXPECT_NEAR(grid->unext->vnext->Pw[0],
                (Wy - 2 * Wx - 0.5 * Nm) / (W * W) - 2 * Wy * fx / W, 1e-15);
    nk_free_srf(&r);
}

// The sphere octant of radius 2: points on the sphere, outward unit normals
// (at the marked pole the axis itself), and normal curvature 1/2 in every
// direction.
TEST(nk_eval_srf, SphereNormalsAndCurvature)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    const double r = 2;
    NK_SURFACE* s = MakeSphereOctant(r);
    const double uv[][2] = {{0.3, 0.2}, {0.7, 0.9}, {0, 0}, {1, 0.5}};
    for (const auto& p : uv) {
        double P[3], N[3];
        EXPECT_EQ(nk_srf_pt_norm(p[0], p[1], s, P, N), 0);
        EXPECT_NEAR(nk_v_len(P, 3), r, 1e-14);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(N[c], P[c] / r, 1e-14);
        const double dirs[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, -2, 0.5}};
        for (const auto& D0 : dirs) {
            // D projected into the tangent plane, turned by N x D.
            double D[3];
            nk_v_add_sc(D0, -nk_v_dot(D0, N, 3), N, D, 3);
            if (nk_v_len(D, 3) < 1e-3)
                continue;
            double k = 0;
            int err = 0;
            ASSERT_EQ(nk_srf_plane_crvtr(p, D, 0, 0, s, &k, &err), 0);
            EXPECT_NEAR(std::fabs(k), 1 / r, 1e-12) << p[0] << "," << p[1];
            EXPECT_EQ(err, 0);
        }
    }
    // The pole: Su vanishes along the top row; the normal is the axis.
    for (double u : {0.0, 0.4, 1.0}) {
        double P[3], N[3];
        const int rc = nk_srf_pt_norm(u, 1, s, P, N);
        EXPECT_TRUE(rc == 0 || rc == 1) << rc;
        EXPECT_NEAR(N[0], 0, 1e-14);
        EXPECT_NEAR(N[1], 0, 1e-14);
        EXPECT_NEAR(N[2], 1, 1e-14);
    }
    // The flags decide alone when set; without them the collapsed top row
    // is found from the control points.
    EXPECT_EQ(nk_q_srf_pole(s, 0), 0);
    s->polev = 0;
    EXPECT_EQ(nk_q_srf_pole(s, 2), 1);
    EXPECT_EQ(nk_q_srf_pole(s, 0), 0);
    s->polev = 2;
    double P[3], N[3];
    EXPECT_EQ(nk_srf_mid_norm(s, P, N), 0);
    nk_free_srf(&s);
}

// The sphere octant with its pole moved to each side of the domain in turn
// (rows reversed, grid transposed): at the pole the normal is the axis with
// the orientation of the regular points beside it.
TEST(nk_eval_srf, PoleNormalOnEverySide)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* base = MakeSphereOctant(1);
    std::vector<const double*> P;  // P[j * 3 + i]: u index i, v index j
    for (NK_SNODE* r = base->node0; r; r = r->vnext)
        for (NK_SNODE* q = r; q; q = q->unext)
            P.push_back(q->Pw);
    const struct { bool transpose, reverse; int poleu, polev; double u, v, du, dv; } cases[] = {
        {false, false, 0, 2, 0.4, 1, 0, -1e-4},  // v = vmax
        {false, true, 0, 1, 0.4, 0, 0, 1e-4},    // v = vmin
        {true, false, 2, 0, 1, 0.4, -1e-4, 0},   // u = umax
        {true, true, 1, 0, 0, 0.4, 1e-4, 0}};    // u = umin
    for (const auto& c : cases) {
        std::vector<double> pts;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                int a = i, b = j;  // index into the base grid
                if (c.transpose)
                    std::swap(a, b);
                if (c.reverse)
                    b = 2 - b;
                pts.insert(pts.end(), P[b * 3 + a], P[b * 3 + a] + 4);
            }
        NK_SURFACE* s = MakeSurface(3, 4, 2, 2, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, pts);
        s->poleu = c.poleu;
        s->polev = c.polev;
        double X[3], N[3], M[3];
        const int rc = nk_srf_pt_norm(c.u, c.v, s, X, N);
        EXPECT_TRUE(rc == 0 || rc == 1) << rc;
        ASSERT_EQ(nk_srf_pt_norm(c.u + c.du, c.v + c.dv, s, X, M), 0);
        EXPECT_NEAR(std::fabs(N[2]), 1, 1e-14);
        EXPECT_GT(nk_v_dot(N, M, 3), 0.999) << c.poleu << " " << c.polev;
        nk_free_srf(&s);
    }
    nk_free_srf(&base);
}

// The normal routines refuse a surface that is not 3-D, and the parameter
// direction of a direction along Su is exactly (1, 0).
TEST(nk_eval_srf, NormalFailuresAndDirections)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* flat = MakeSurface(2, 0, 1, 1, 0, {0, 1}, {0, 1}, {0, 0, 1, 0, 0, 1, 1, 1});
    double N[3];
    EXPECT_EQ(nk_srf_norm(0.5, 0.5, flat, N), -1);
    nk_free_srf(&flat);
    // Nor does a 5-D one, whose points would not fit the 3-D outputs.
    std::vector<double> pts5;
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 5; ++c)
            pts5.push_back(c == i % 3 ? 1.0 : 0.25 * c);
    NK_SURFACE* wide = MakeSurface(5, 0, 1, 1, 0, {0, 1}, {0, 1}, pts5);
    const double U[3] = {1, 0, 0}, V[3] = {0, 1, 0};
    EXPECT_EQ(nk_srf_norm_calc(0.5, 0.5, wide, U, V, nullptr, N), -1);
    NK_SRF_NORM rec = {};
    rec.srf = wide;
    rec.uv[0] = rec.uv[1] = 0.5;
    EXPECT_EQ(nk_srf_span_norm(&rec), 0);
    nk_free_srf(&wide);
    const double Su[3] = {2, 0, 0}, Sv[3] = {1, 3, 0}, D[3] = {4, 0, 0};
    double duv[2];
    int err = 0;
    EXPECT_EQ(nk_srf_dir_uv(D, Su, Sv, duv, &err), 0);
    EXPECT_EQ(duv[0], 1.0);
    EXPECT_EQ(duv[1], 0.0);
    EXPECT_EQ(nk_srf_dir_uv(D, Su, Su, duv, &err), 3);
    EXPECT_EQ(err, 3);
    const double zero[3] = {0, 0, 0};
    EXPECT_EQ(nk_srf_dir_uv(D, zero, zero, duv, &err), 2);
    // Parallel partials away from a pole: a zero cross product gives -1.
    NK_SURFACE* s = MakeSphereOctant(1);
    s->polev = 0;
    EXPECT_EQ(nk_srf_norm_calc(0.5, 0.5, s, Su, Su, nullptr, N), -1);
    const double Sw[3] = {2, 1e-9, 0};
    EXPECT_EQ(nk_srf_norm_calc(0.5, 0.5, s, Su, Sw, nullptr, N), 1);
    nk_free_srf(&s);
}

namespace {

int hook_routine, hook_errnum;

int CaptureHook(int routine, int errnum, int, int, int* err)
{
    hook_routine = routine;
    hook_errnum = errnum;
    if (err)
        *err = routine;
    return routine;
}

}  // namespace

// The span normal of the sphere points outwards; the curvature routine
// reports a missing normal (1) and a direction without length (2) through
// the error hook with its routine number, and a zero weight is refused
// rather than divided by.
TEST(nk_eval_srf, SpanNormalCurvatureFailuresAndZeroWeight)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = MakeSphereOctant(1);
    NK_SRF_NORM rec = {};
    rec.srf = s;
    rec.uv[0] = 0.5;
    rec.uv[1] = 0.5;
    nk_srf_find_span(0.5, 0.5, s);
    ASSERT_EQ(nk_srf_span_norm(&rec), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(rec.N[c], rec.P[c], 1e-14);

    NK_ERR_FN saved = nk_err_hook;
    nk_err_hook = CaptureHook;
    double P[3] = {0, 0, 0}, Su[3] = {1, 0, 0}, Sv[3] = {2, 0, 0}, Z[3] = {0, 0, 0};
    NK_DRV_NODE g[6];
    NK_DRV_NODE* grid = nk_set_drv_grid2(&g[0], &g[1], &g[2], &g[3], &g[4], &g[5], P, Su, Sv,
                                         Z, Z, Z);
    double k = 7;
    int err = 0;
    EXPECT_EQ(nk_srf_norm_crvtr(1, 0, 0, grid, &k, &err), -1);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(k, 0.0);
    EXPECT_EQ(hook_routine, 4245);
    EXPECT_EQ(hook_errnum, 1);
    Sv[0] = 0;
    Sv[1] = 1;
    EXPECT_EQ(nk_srf_norm_crvtr(0, 0, 0, grid, &k, &err), -1);
    EXPECT_EQ(err, 2);
    EXPECT_EQ(hook_errnum, 2);
    nk_err_hook = saved;

    for (NK_SNODE* r = s->node0; r; r = r->vnext)
        for (NK_SNODE* q = r; q; q = q->unext)
            q->Pw[3] = 0;
    double D[3];
    EXPECT_EQ(nk_eval_srf_pt(0.5, 0.5, s, D), -1);
    nk_free_srf(&s);
    NK_SPLINE* bs = MakeSpline(2, 1, 1, 0, {0, 1}, {0, 0, 0, 1, 1, 0});
    EXPECT_EQ(nk_eval_bs_span_pt(0.5, bs, D), -1);
    nk_bs_free(&bs);
}

// Random surfaces of degrees 1 to 4 in each direction, plain and rational
// (weights kept apart from the coordinates), with interior knots of any
// multiplicity: S and its first and second partials at random parameters,
// and S on every knot line, agree with a plain tensor-product de Boor; every
// point inside the domain is located inside.
TEST(nk_eval_srf, RandomSurfacesAgreeWithPlainDeBoor)
{
    using namespace deboorref;
    NkStart();
    zktest::SurfaceClassStub stub;
    std::mt19937 rng(4143);
    for (int o0 = 2; o0 <= 5; o0++)
        for (int o1 = 2; o1 <= 5; o1++)
            for (int is_rat = 0; is_rat <= 1; is_rat++) {
                RandomSurface r(rng, o0, o1, is_rat);
                const int dim = r.dim;
                // The kernel's points row by row in v, weights apart.
                Vec pts;
                for (int j = 0; j < r.count[1]; j++)
                    for (int i = 0; i < r.count[0]; i++) {
                        const double* p = &r.cv[(i * r.count[1] + j) * (dim + is_rat)];
                        for (int c = 0; c < dim; c++)
                            pts.push_back(is_rat ? p[c] / p[dim] : p[c]);
                        if (is_rat)
                            pts.push_back(p[dim]);
                    }
                NK_SURFACE* s = MakeSurface(dim, 0, o0 - 1, o1 - 1, is_rat, r.knot[0], r.knot[1],
                                            pts);
                for (int n = 0; n < 60; n++) {
                    const double u = r.Param(rng, 0), v = r.Param(rng, 1);
                    double o[6][3];
                    ASSERT_EQ(nk_eval_srf_d2(u, v, s, o[0], o[1], o[2], o[3], o[4], o[5]), 1);
                    const auto ref = r.Partials(u, v, 1, 1, 2);
                    const int ku[6] = {0, 1, 0, 2, 1, 0}, kv[6] = {0, 0, 1, 0, 1, 2};
                    for (int q = 0; q < 6; q++)
                        ASSERT_TRUE(r.Agrees(o[q], ref[ku[q]][kv[q]], ku[q] + kv[q]))
                            << "degrees " << o0 - 1 << " " << o1 - 1 << " rat " << is_rat << " u "
                            << u << " v " << v << " partial " << ku[q] << " " << kv[q];
                }
                std::vector<std::pair<double, double>> lines;
                for (int i = o0 - 2; i < r.count[0]; i++)
                    lines.push_back({r.knot[0][i], r.Param(rng, 1)});
                for (int j = o1 - 2; j < r.count[1]; j++)
                    lines.push_back({r.Param(rng, 0), r.knot[1][j]});
                for (auto [u, v] : lines) {
                    double P[3];
                    ASSERT_EQ(nk_eval_srf_pt(u, v, s, P), 1);
                    ASSERT_TRUE(r.Agrees(P, r.Partials(u, v, 1, 1, 0)[0][0], 0))
                        << "degrees " << o0 - 1 << " " << o1 - 1 << " u " << u << " v " << v;
                }
                nk_free_srf(&s);
            }
}

namespace {

// Index of S(k, j) in the listing of a request (du, dv): v order by v order,
// u orders up to min(du, max(du, dv) - j) in each.
int ListIndex(int k, int j, int du, int dv)
{
    int idx = 0;
    for (int q = 0; q < j; ++q)
        idx += std::min(du, std::max(du, dv) - q) + 1;
    return idx + k;
}

}  // namespace

// The evaluators of the common degrees (1 to 3 each way) and point lengths
// (3 and 4) give bit for bit what the work tables give, which serve any
// request and are reached by asking for a u order above the degree: every
// partial of every request they take, on every span, at its corners and on
// either half each way (the four layouts), with plain, rational and
// homogeneous points; an interval shorter than the tolerance makes its
// neighbours take the tables too. Empty spans fail on both paths.
TEST(nk_eval_srf, FixedSpansMatchWorkTablesBitForBit)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    std::mt19937 rng(4143);
    std::uniform_real_distribution<double> coord(-3.0, 3.0), weight(0.5, 2.0);
    const std::vector<double> du_dom = {0, 1e-21, 0.8, 2, 2, 3}, dv_dom = {0, 0.7, 1.6, 1.6, 2.5};
    const std::vector<double> before = {-0.9, -0.4}, after = {3.5, 4.2};
    auto full = [&](const std::vector<double>& dom, int m) {
        std::vector<double> k(before.end() - (m - 1), before.end());
        k.insert(k.end(), dom.begin(), dom.end());
        k.insert(k.end(), after.begin(), after.begin() + (m - 1));
        return k;
    };
    const int nu = (int)du_dom.size() - 1, nv = (int)dv_dom.size() - 1;
    int compared = 0;
    for (int mu = 1; mu <= 3; ++mu)
        for (int mv = 1; mv <= 3; ++mv)
            for (int rat = -1; rat <= 1; ++rat) {
                std::vector<double> pts;
                for (int i = 0; i < (nu + mu) * (nv + mv); ++i) {
                    const double w = rat ? weight(rng) : 1.0;
                    for (int c = 0; c < 3; ++c)
                        pts.push_back(rat == -1 ? coord(rng) * w : coord(rng));
                    if (rat)
                        pts.push_back(w);
                }
                NK_SURFACE* srf =
                    MakeSurface(3, 0, mu, mv, rat, full(du_dom, mu), full(dv_dom, mv), pts);
                NK_SNODE* row = srf->node0;
                for (int sj = 0; sj < nv; ++sj, row = row->vnext) {
                    NK_SNODE* node = row;
                    for (int si = 0; si < nu; ++si, node = node->unext) {
                        const double u0 = *node->u, u1 = *node->unext->u;
                        const double v0 = *node->v, v1 = *node->vnext->v;
                        const bool empty = u0 == u1 || v0 == v1;
                        for (double fu : {0.0, 1.0, 0.3, 0.5, 0.7})
                            for (double fv : {0.0, 1.0, 0.3, 0.5, 0.7}) {
                                const double u = u0 + fu * (u1 - u0), v = v0 + fv * (v1 - v0);
                                double tab[32][4], out[32][4];
                                double* T[32];
                                double* D[32];
                                for (int i = 0; i < 32; ++i) {
                                    T[i] = tab[i];
                                    D[i] = out[i];
                                }
                                for (int dv = 0; dv <= mv; ++dv) {
                                    srf->node = node;
                                    const int rt = nk_eval_srf_span(u, v, mu + 1, dv, srf, T);
                                    for (int du = 0; du <= mu; ++du) {
                                        srf->node = node;
                                        const int rc = nk_eval_srf_span(u, v, du, dv, srf, D);
                                        ASSERT_EQ(rc, rt);
                                        ASSERT_EQ(rc, empty ? -1 : 1);
                                        if (rc < 0)
                                            continue;
                                        for (int j = 0; j <= dv; ++j)
                                            for (int k = 0; k <= std::min(du, std::max(du, dv) - j);
                                                 ++k, ++compared)
                                                ASSERT_EQ(0, std::memcmp(
                                                                 D[ListIndex(k, j, du, dv)],
                                                                 T[ListIndex(k, j, mu + 1, dv)],
                                                                 3 * sizeof(double)))
                                                    << "degrees " << mu << " " << mv << " rat "
                                                    << rat << " span " << si << " " << sj
                                                    << " u " << u << " v " << v << " S(" << k
                                                    << ", " << j << ") of (" << du << ", " << dv
                                                    << ")";
                                    }
                                }
                            }
                    }
                }
                nk_free_srf(&srf);
            }
    EXPECT_GT(compared, 20000);
}

}  // namespace nk_eval_srf_test
