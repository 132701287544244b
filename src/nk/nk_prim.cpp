// nk_prim: the primitive constructors of the construction interface:
// planes through three points, cylinders and cones (capped into solids when
// asked), tori and tubes. The geometry comes from the kernel's elementary
// surface builders; these routines add the argument checks, the capping and
// the result check.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <initializer_list>

// True when every given point (3 doubles) is finite; NULL points count as
// finite here, the caller tests them for NULL itself.
static bool finite_pts(std::initializer_list<const double*> pts)
{
    for (const double* P : pts)
        if (P && !(std::isfinite(P[0]) && std::isfinite(P[1]) && std::isfinite(P[2])))
            return false;
    return true;
}

int nk_plane_3pts(const double* P0, const double* P1, const double* P2, NK_SURFACE** srf)
{
    if (!srf)
        return -1;
    *srf = nullptr;
    if (!P0 || !P1 || !P2 || !finite_pts({P0, P1, P2}))
        return -2;
    double ang = 0;
    nk_get_ang_tol(&ang);
    switch (nk_q_3pt_colin(P0, P1, P2, ang, 1e-6, 3)) {
    case 0:
        break;
    case 1:
        return -4;
    case 2:
    case 3:
        return -3;
    default:
        return -5;
    }
    *srf = nk_srf_pln_3pt(P0, P1, P2);
    if (!*srf)
        return -5;
    return nk_api_check_out((void**)srf);
}

// The open surface closed into a solid: 0 with the shell (the surface then
// freed), or 1 with the open surface kept when capping fails or leaves an
// edge open (a shell with a hole is no solid).
static int cap_surface(NK_SURFACE* s, void** out)
{
    NK_SHELL* sh = nullptr;
    if (nk_srf_cap_sh(s, &sh) == 0 && sh && nk_sh_unpaired_te(sh, 1))
        nk_free((void**)&sh);
    if (sh) {
        nk_free((void**)&s);
        *out = sh;
        const int rc = nk_api_check_out(out);
        return rc;
    }
    *out = s;
    const int rc = nk_api_check_out(out);
    return rc ? rc : 1;
}

int nk_cylinder(const double* P, const double* Q, double r, int cap, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    // A radius within the distance tolerance of zero counts as zero: the end
    // circles would be points.
    if (!P || !Q || !(std::fabs(r) > 1e-6) || !std::isfinite(r) || !finite_pts({P, Q}))
        return -2;
    int code = 0;
    NK_SURFACE* s = nk_srf_cyl(P, Q, std::fabs(r), &code);
    if (!s)
        return -3;
    if (cap)
        return cap_surface(s, out);
    *out = s;
    return nk_api_check_out(out);
}

int nk_cone(const double* P, const double* Q, double r1, double r2, int cap, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!P || !Q || !std::isfinite(r1) || !std::isfinite(r2) || !finite_pts({P, Q}))
        return -2;
    if (!(r1 > 1e-6))
        return -3;
    if (!(r2 >= 0))
        return -4;
    if (nk_q_pt_eq_eps(P, Q, 1e-6, 3))
        return -5;
    int code = 0;
    NK_SURFACE* s = nk_srf_cone(P, Q, r1, r2, &code);
    if (!s)
        return -6;
    if (cap)
        return cap_surface(s, out);
    *out = s;
    return nk_api_check_out(out);
}

int nk_torus(const double* C, const double* axis, double a, double b, NK_SURFACE** srf)
{
    if (!srf)
        return -1;
    *srf = nullptr;
    // Radii within the distance tolerance of zero count as zero: the tube
    // would be a circle, or its inner side would meet the axis.
    if (!C || !axis || !(std::fabs(a) > 1e-6) || !(std::fabs(b) > 1e-6) || !std::isfinite(a) ||
        !std::isfinite(b) || !finite_pts({C, axis}))
        return -2;
    if (!(nk_v_len(axis, 3) >= 1e-6))
        return -3;
    double N[3] = {axis[0], axis[1], axis[2]};
    int code = 0;
    *srf = nk_srf_torus(C, N, a + b, b, &code);
    if (!*srf)
        return -4;
    return nk_api_check_out((void**)srf);
}

int nk_tube(const double* P, const double* Q, double r1, double r2, int type, NK_SHELL** sh)
{
    if (!sh)
        return -1;
    *sh = nullptr;
    // A radius or wall within the pole tolerance of zero counts as zero: the
    // wall would shrink onto the axis, or onto the other wall.
    if (!P || !Q || !(std::fabs(r1) > 1e-6) || !(std::fabs(r2) > 1e-6) || !std::isfinite(r1) ||
        !std::isfinite(r2) || !finite_pts({P, Q}))
        return -2;
    if (type < 0 || type > 2)
        type = 0;
    int code = 0;
    NK_SURFACE* s = nk_srf_tube(P, Q, r1, r2, type, 0.0, &code);
    if (!s)
        return -3;
    *sh = nk_srf_to_sh(&s);
    if (s)
        nk_free((void**)&s);
    if (!*sh)
        return -4;
    return nk_api_check_out((void**)sh);
}

// ---- boxes and swept faces ---------------------------------------------------------

int nk_sh_extrude_face(void* ob, const double* dir, NK_SHELL** sh)
{
    if (!sh)
        return -1;
    *sh = nullptr;
    if (!ob || !dir)
        return -2;
    const double len = nk_v_len(dir, 3);
    if (!std::isfinite(len))
        return -2;
    if (len == 0)
        return -3;
    double dom[4], N[3];
    if (nk_domain(ob, dom) != 0 ||
        nk_eval2_nrm((dom[0] + dom[2]) / 2, (dom[1] + dom[3]) / 2, ob, 1, N) < 0)
        return -4;
    const double d = nk_v_dot(N, dir, 3);
    if (d == 0)
        return -5;
    NK_FACE* face = nullptr;
    if (nk_ob_to_face(ob, &face) < 0 || !face)
        return -6;
    // The bottom face must face away from the sweep.
    if (d > 0)
        face->flipnorm = face->flipnorm ? 0 : 1;
    *sh = nk_face_extrude(&face, dir);
    if (face)
        nk_free((void**)&face);
    if (!*sh)
        return -6;
    return nk_api_check_out((void**)sh);
}

// The unit normal of the plane through A, B (corner) and C; collinear
// points give some unit perpendicular, which the order test accepts.
static void corner_normal(const double* A, const double* B, const double* C, double* N)
{
    (void)nk_v_nrm_3pt3(A, B, C, N);
}

int nk_srf_4corners(const double* P0, const double* P1, const double* P2, const double* P3,
                    NK_SURFACE** srf)
{
    if (!srf)
        return -1;
    *srf = nullptr;
    if (!P0 || !P1 || !P2 || !P3 || !finite_pts({P0, P1, P2, P3}))
        return -2;
    const double eps = 1e-6;
    auto eq = [&](const double* A, const double* B) { return nk_q_pt_eq_eps(A, B, eps, 3) != 0; };
    if (eq(P0, P1) ? (eq(P0, P2) || eq(P0, P3))
                   : ((eq(P2, P0) && eq(P3, P0)) || (eq(P2, P1) && eq(P3, P1))))
        return -3;
    double a[3], b[3];
    corner_normal(P0, P1, P2, a);
    corner_normal(P2, P3, P0, b);
    if (nk_v_dot(a, b, 3) >= 0) {
        *srf = nk_srf_4pt(P0, P1, P2, P3);
    } else {
        corner_normal(P0, P1, P3, a);
        corner_normal(P3, P2, P0, b);
        if (nk_v_dot(a, b, 3) >= 0) {
            *srf = nk_srf_4pt(P0, P1, P3, P2);
        } else {
            corner_normal(P0, P2, P1, a);
            corner_normal(P1, P3, P0, b);
            if (!(nk_v_dot(a, b, 3) >= 0))
                return -4;
            *srf = nk_srf_4pt(P0, P2, P1, P3);
            if (*srf)
                nk_srf_transpose(*srf);
        }
    }
    if (!*srf)
        return -5;
    return nk_api_check_out((void**)srf);
}

int nk_box_4pts(const double* P0, const double* P1, const double* P2, const double* P3,
                const double* V, NK_SHELL** sh)
{
    if (!sh)
        return -1;
    *sh = nullptr;
    if (!P0 || !P1 || !P2 || !P3 || !V || !finite_pts({P0, P1, P2, P3, V}))
        return -2;
    if (nk_v_len(V, 3) == 0)
        return -3;
    NK_SURFACE* base = nullptr;
    if (nk_srf_4corners(P0, P1, P2, P3, &base) != 0)
        return -4;
    const int rc = nk_sh_extrude_face(base, V, sh);
    nk_free((void**)&base);
    if (rc == -99)
        return rc;
    return rc == 0 && *sh ? 0 : -5;
}

int nk_box_corner(const double* P, const double* V, NK_SHELL** sh)
{
    if (!sh)
        return -1;
    *sh = nullptr;
    if (!P || !V || !finite_pts({P, V}))
        return -2;
    if (!(nk_v_len(V, 3) > 1e-6))
        return -3;
    for (int k = 2; k >= 0; --k)
        if (!(std::fabs(V[k]) > 1e-6))
            return -4 - (2 - k);
    *sh = nk_sh_box_solid(P, V);
    if (!*sh)
        return -7;
    return nk_api_check_out((void**)sh);
}

// ---- the sphere ---------------------------------------------------------------------

namespace {

const double kS = 0.70710678118654757, kC = 0.92387953251128674, kK = 0.41421356237309503,
             kQ = 0.65328148243818829, kRoot2 = 1.4142135623730951;

// The band of the sphere of radius sqrt 2 between the latitudes -45 and 45
// degrees and the longitudes 45 and 315 degrees: rows by u (z = 1, 0, -1),
// (x, y, z, weight) along v.
const double kBand[3][9][4] = {
    {{kS, kS, 1, 1}, {kK, 1, 1, kC}, {0, 1, 1, 1}, {-1, 1, 1, kS}, {-1, 0, 1, 1},
     {-1, -1, 1, kS}, {0, -1, 1, 1}, {kK, -1, 1, kC}, {kS, -kS, 1, 1}},
    {{2 * kS, 2 * kS, 0, kS}, {2 * kK, 2, 0, kQ}, {0, 2, 0, kS}, {-2, 2, 0, 0.5},
     {-2, 0, 0, kS}, {-2, -2, 0, 0.5}, {0, -2, 0, kS}, {2 * kK, -2, 0, kQ},
     {2 * kS, -2 * kS, 0, kS}},
    {{kS, kS, -1, 1}, {kK, 1, -1, kC}, {0, 1, -1, 1}, {-1, 1, -1, kS}, {-1, 0, -1, 1},
     {-1, -1, -1, kS}, {0, -1, -1, 1}, {kK, -1, -1, kC}, {kS, -kS, -1, 1}},
};

// The v knots of the band, one per row of the grid.
const double kBandV[10] = {0.5, 0.5, 1, 1, 2, 2, 3, 3, 3.5, 3.5};

// The seam: eight quarter circles of radius 1, start, corner, end each.
const double kSeam[8][3][3] = {
    {{0, 1, 1}, {1, 1, 1}, {1, 1, 0}},       {{1, 1, 0}, {1, 1, -1}, {0, 1, -1}},
    {{0, 1, -1}, {-1, 1, -1}, {-1, 0, -1}},  {{-1, 0, -1}, {-1, -1, -1}, {0, -1, -1}},
    {{0, -1, -1}, {1, -1, -1}, {1, -1, 0}},  {{1, -1, 0}, {1, -1, 1}, {0, -1, 1}},
    {{0, -1, 1}, {-1, -1, 1}, {-1, 0, 1}},   {{-1, 0, 1}, {-1, 1, 1}, {0, 1, 1}},
};

// The seam in the band's (u, v): the ends of the eight pieces (the middle
// points of the corner cuts are not used) and the straight pieces.
const double kLoop[8][3][2] = {
    {{0, 1}, {0, 0.5}, {1, 0.5}}, {{1, 0.5}, {2, 0.5}, {2, 1}}, {{2, 1}, {2, 2}, {0, 0}},
    {{2, 2}, {2, 3}, {0, 0}},     {{2, 3}, {2, 3.5}, {1, 3.5}}, {{1, 3.5}, {0, 3.5}, {0, 3}},
    {{0, 3}, {0, 2}, {0, 0}},     {{0, 2}, {0, 1}, {0, 0}},
};

NK_SURFACE* sphere_band()
{
    NK_SURFACE* srf = nk_bld_srf(3, 4, 2, 2, 1, 7, 1, 1, 0, 0);
    if (!srf || !nk_srf_unif_kn_u(srf)) {
        nk_free_srf(&srf);
        return nullptr;
    }
    *srf->node0->u = 0;
    *srf->noden->u = 2;
    // Rows from the first (below node0), a new cell where the value changes.
    NK_SNODE* row = srf->node0->vprev;
    NK_KNOT* cell = nullptr;
    for (int r = 0; r < 10 && row; ++r, row = row->vnext) {
        if (!cell || *cell != kBandV[r]) {
            cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
            if (!cell) {
                nk_free_srf(&srf);
                return nullptr;
            }
            *cell = kBandV[r];
        }
        NK_SNODE* p = row;
        while (p->uprev)
            p = p->uprev;
        for (; p; p = p->unext)
            p->v = cell;
    }
    NK_SNODE* col = srf->node0;
    for (int i = 0; i < 3; ++i, col = col->unext) {
        NK_SNODE* p = col;
        for (int j = 0; j < 9; ++j, p = p->vnext)
            nk_v_copy(kBand[i][j], p->Pw, 4);
    }
    nk_set_sbox(srf);
    return srf;
}

// Where the seam crosses a corner of the band its image in (u, v) is no
// conic: a single rational quadratic strays from it by 1.1e-3 of the radius,
// and that made every area and volume measured over the two faces about
// 1e-3 too large. Each corner cut is therefore kCutParts rational
// quadratics whose ends lie on the seam's image at the seam's own
// parameters, with the image's tangents there and its shoulder point
// through the middle: they follow the seam to about 5e-8 of the radius.
constexpr int kCutParts = 8;

struct CutPart {
    double P[3][2];  // start, corner, end in (u, v)
    double w;        // the corner's weight
};

struct CutTable {
    bool ok = false;
    CutPart part[8][kCutParts];  // pieces 0, 1, 4 and 5 are corner cuts
};

bool is_corner_cut(int k)
{
    return k == 0 || k == 1 || k == 4 || k == 5;
}

// Moves uv to the band point nearest P (a point of the band) by Gauss-Newton
// steps kept inside the band's rectangle; false when an evaluation fails.
bool band_uv(NK_SURFACE* band, const double* P, double* uv)
{
    for (int i = 0; i < 16; ++i) {
        double S[3], Su[3], Sv[3], d[3], x[2];
        if (nk_eval_srf_d1(uv[0], uv[1], band, S, Su, Sv) < 0)
            return false;
        nk_v_sub(P, S, d, 3);
        const double b = nk_v_dot(Su, Sv, 3);
        if (!nk_slv_2x2(x, nk_v_dot(Su, Su, 3), b, nk_v_dot(Su, d, 3), b, nk_v_dot(Sv, Sv, 3),
                        nk_v_dot(Sv, d, 3)))
            return false;
        uv[0] = nk_v_clamp(uv[0] + x[0], 0.0, 2.0);
        uv[1] = nk_v_clamp(uv[1] + x[1], 0.5, 3.5);
        if (std::fabs(x[0]) + std::fabs(x[1]) < 1e-15)
            break;
    }
    return true;
}

// The (u, v) point and direction of the seam's image at parameter t of
// seam piece bs; uv holds a start guess.
bool seam_image(NK_SURFACE* band, NK_SPLINE* bs, double t, double* uv, double* duv)
{
    double P[3], D[3], S[3], Su[3], Sv[3];
    if (nk_eval_bs_d1(t, bs, P, D) < 0 || !band_uv(band, P, uv) ||
        nk_eval_srf_d1(uv[0], uv[1], band, S, Su, Sv) < 0)
        return false;
    const double b = nk_v_dot(Su, Sv, 3);
    return nk_slv_2x2(duv, nk_v_dot(Su, Su, 3), b, nk_v_dot(Su, D, 3), b, nk_v_dot(Sv, Sv, 3),
                      nk_v_dot(Sv, D, 3)) != 0;
}

double cross2(const double* a, const double* b)
{
    return a[0] * b[1] - a[1] * b[0];
}

// One part of a corner cut between seam parameters t0 and t1 of bs, whose
// images E0, E2 and directions T0, T2 are given.
bool cut_part(NK_SURFACE* band, NK_SPLINE* bs, double t0, double t1, const double* E0,
              const double* T0, const double* E2, const double* T2, CutPart* cp)
{
    const double mid[2] = {(E0[0] + E2[0]) / 2, (E0[1] + E2[1]) / 2};
    const double chord[2] = {E2[0] - E0[0], E2[1] - E0[1]};
    for (int c = 0; c < 2; ++c) {
        cp->P[0][c] = E0[c];
        cp->P[2][c] = E2[c];
        cp->P[1][c] = mid[c];
    }
    cp->w = 1.0;
    const double det = cross2(T0, T2);
    if (std::fabs(det) <= 1e-12 * std::hypot(T0[0], T0[1]) * std::hypot(T2[0], T2[1]))
        return true;  // straight
    // The corner: E0 + a T0 = E2 - b T2.
    const double a = cross2(chord, T2) / det;
    const double corner[2] = {E0[0] + a * T0[0], E0[1] + a * T0[1]};
    const double axis[2] = {corner[0] - mid[0], corner[1] - mid[1]};
    const double len2 = axis[0] * axis[0] + axis[1] * axis[1];
    if (!(len2 > 0))
        return true;
    // The image's point on the line from the chord's middle to the corner,
    // by bisection on the seam parameter.
    auto side = [&](const double* M) {
        const double d[2] = {M[0] - mid[0], M[1] - mid[1]};
        return cross2(d, axis);
    };
    const double s0 = side(E0);
    double lo = t0, hi = t1, M[2] = {mid[0], mid[1]}, dir[2];
    for (int i = 0; i < 60; ++i) {
        const double t = (lo + hi) / 2;
        if (!seam_image(band, bs, t, M, dir))
            return false;
        ((side(M) > 0) == (s0 > 0) ? lo : hi) = t;
    }
    const double f = ((M[0] - mid[0]) * axis[0] + (M[1] - mid[1]) * axis[1]) / len2;
    if (!(f > 0 && f < 1))
        return false;
    for (int c = 0; c < 2; ++c)
        cp->P[1][c] = corner[c];
    cp->w = f / (1 - f);
    return true;
}

NK_CURVE* sphere_ring(int dim);

// The corner cuts, worked out once from the band and the seam.
const CutTable& cut_table()
{
    static const CutTable table = [] {
        CutTable tb;
        NK_SURFACE* band = sphere_band();
        NK_CURVE* seam = sphere_ring(3);
        bool ok = band && seam;
        NK_SPLINE* bs = seam ? seam->bs0 : nullptr;
        for (int k = 0; ok && k < 8; ++k, bs = bs->next) {
            if (!is_corner_cut(k))
                continue;
            const double ta = *bs->node0->t, tb1 = *bs->noden->t;
            double E0[2] = {kLoop[k][0][0], kLoop[k][0][1]}, T0[2];
            ok = seam_image(band, bs, ta, E0, T0);
            for (int j = 0; ok && j < kCutParts; ++j) {
                const double t0 = ta + (tb1 - ta) * j / kCutParts;
                const double t1 = ta + (tb1 - ta) * (j + 1) / kCutParts;
                double E2[2] = {E0[0] + T0[0] * (t1 - t0), E0[1] + T0[1] * (t1 - t0)}, T2[2];
                if (j == kCutParts - 1) {
                    E2[0] = kLoop[k][2][0];
                    E2[1] = kLoop[k][2][1];
                }
                ok = seam_image(band, bs, t1, E2, T2) &&
                     cut_part(band, bs, t0, t1, E0, T0, E2, T2, &tb.part[k][j]);
                E0[0] = E2[0];
                E0[1] = E2[1];
                T0[0] = T2[0];
                T0[1] = T2[1];
            }
            // The piece ends are the exact table values.
            tb.part[k][0].P[0][0] = kLoop[k][0][0];
            tb.part[k][0].P[0][1] = kLoop[k][0][1];
            tb.part[k][kCutParts - 1].P[2][0] = kLoop[k][2][0];
            tb.part[k][kCutParts - 1].P[2][1] = kLoop[k][2][1];
        }
        tb.ok = ok;
        nk_free_crv(&seam);
        nk_free_srf(&band);
        return tb;
    }();
    return table;
}

// One rational quadratic Bezier spline from the three points and middle
// weight (or a line when pts[1] is NULL), on [0, len]; ctype as given.
NK_SPLINE* piece_spline(int dim, int ctype, const double* const* pts, double w, double len)
{
    const bool line = !pts[1];
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, ctype, line ? 1 : 2, 1, line ? 0 : 1, 0, 1);
    if (!bs)
        return nullptr;
    NK_NODE* nd = bs->node0;
    for (int i = 0; i < 3; ++i) {
        if (line && i == 1)
            continue;
        nk_v_copy(pts[i], nd->Pw, dim);
        if (!line)
            nd->Pw[dim] = i == 1 ? w : 1.0;
        nd = nd->next;
    }
    if (len != 1.0)
        nk_bs_reparam(bs, 0.0, len);
    nk_set_bs_box(bs);
    return bs;
}

// The seam (dim 3: eight quarter circles, piece k on [k, k + 1]) or its
// closed image in the band's (u, v) (dim 2: piece k on [k, k + 1] made of
// kCutParts parts when it is a corner cut).
NK_CURVE* sphere_ring(int dim)
{
    const CutTable* cuts = nullptr;
    if (dim == 2) {
        cuts = &cut_table();
        if (!cuts->ok)
            return nullptr;
    }
    NK_CURVE* crv = nk_bld_crv(dim);
    for (int k = 0; crv && k < 8; ++k) {
        const int parts = dim == 2 && is_corner_cut(k) ? kCutParts : 1;
        for (int j = 0; j < parts; ++j) {
            NK_SPLINE* bs = nullptr;
            if (dim == 3) {
                const double* pts[3] = {kSeam[k][0], kSeam[k][1], kSeam[k][2]};
                bs = piece_spline(3, 3, pts, kS, 1.0);
            } else if (parts == 1) {
                const double* pts[3] = {kLoop[k][0], nullptr, kLoop[k][1]};
                bs = piece_spline(2, 1, pts, 1.0, 1.0);
            } else {
                const CutPart& cp = cuts->part[k][j];
                const double* pts[3] = {cp.P[0], cp.P[1], cp.P[2]};
                bs = piece_spline(2, NK_BEZIER, pts, cp.w, 1.0 / parts);
            }
            if (!bs) {
                nk_free_crv(&crv);
                return nullptr;
            }
            nk_crv_add_bs(crv, bs);
        }
    }
    if (crv) {
        crv->form = 1;
        nk_set_crv_box(crv);
    }
    return crv;
}

// The face on srf bounded by the one tedge te.
NK_FACE* sphere_face(NK_FACE* ring, NK_SURFACE* srf, int flip, NK_TEDGE* te)
{
    NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te);
    if (!bnd) {
        te->owner = nullptr;
        return nullptr;
    }
    nk_set_bnd_box(bnd);
    NK_FACE* f = nk_bld_face(ring, nullptr, nullptr, srf, flip, 0, bnd);
    if (f) {
        nk_set_face_box(f);
    } else {
        // The tedge stays with the caller.
        bnd->te0 = nullptr;
        te->owner = nullptr;
        nk_free_bnd(&bnd);
    }
    return f;
}

}  // namespace

NK_SHELL* nk_sh_sphere(const double* C, double r)
{
    if (!std::isfinite(r) || (C && !(std::isfinite(C[0]) && std::isfinite(C[1]) &&
                                     std::isfinite(C[2]))))
        return nullptr;
    const int flip = r < 0 ? 1 : 0;
    r = r == 0 ? kRoot2 : std::fabs(r);
    // The pedges' images on the surfaces lie within 1e-7 r of the seam: their
    // tolerance says so, with a margin. A looser one (it was 1.4e-3 r) lets
    // the boolean stages take pieces of the seam shorter than it for points:
    // balls crossing at a small angle cut their seams 5e-4 r from the seams'
    // closing points, and the pieces between were lost or kept on the wrong
    // side (an intersection with a wrong volume). Set for the radius built
    // here: the scale to r below scales the tolerances too.
    const double pe = kRoot2 * 1e-6;

    NK_SURFACE* srf1 = sphere_band();
    NK_CURVE* seam = sphere_ring(3);
    NK_CURVE* loop1 = sphere_ring(2);
    NK_SURFACE* srf2 = srf1 ? nk_srf_copy(srf1, nullptr) : nullptr;
    NK_CURVE* loop2 = loop1 ? nk_crv_copy(loop1, nullptr) : nullptr;
    // Face 2 is face 1 turned by (x, y, z) -> (-x, z, y); its loop runs
    // over [-8, 0] so that its parameter -s meets the seam at s.
    const double M[16] = {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    bool ok = srf1 && seam && loop1 && srf2 && loop2 && nk_xform4(srf2, M) == 0;
    if (ok) {
        NK_SPLINE* bs = loop2->bs0;
        do {
            nk_bs_reparam(bs, *bs->node0->t - 8, *bs->noden->t - 8);
            bs = bs->next;
        } while (bs != loop2->bs0);
        nk_set_crv_box(loop2);
    }
    NK_TEDGE* te1 = ok ? nk_bld_te(nullptr, nullptr, nullptr, seam, 0, 0, 2, 1, loop1, pe, nullptr)
                       : nullptr;
    NK_TEDGE* te2 =
        te1 ? nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 1, 2, 1, loop2, pe, te1) : nullptr;
    if (!te1 || !te2) {
        // A built tedge holds its curves.
        if (te1) {
            nk_free_te(&te1);
        } else {
            nk_free_crv(&seam);
            nk_free_crv(&loop1);
        }
        nk_free_crv(&loop2);
        nk_free_srf(&srf1);
        nk_free_srf(&srf2);
        return nullptr;
    }
    NK_FACE* f1 = sphere_face(nullptr, srf1, flip, te1);
    NK_FACE* f2 = f1 ? sphere_face(f1, srf2, flip, te2) : nullptr;
    NK_SHELL* sh = f2 ? nk_bld_sh(nullptr, nullptr, nullptr, flip ? -1 : 1, f1) : nullptr;
    if (!sh) {
        if (!f2) {
            // The second tedge and surface are not yet held by a face.
            nk_free_te(&te2);
            nk_free_srf(&srf2);
        }
        if (f1) {
            nk_free_face_ring(&f1);
        } else {
            nk_free_te(&te1);
            nk_free_srf(&srf1);
        }
        return nullptr;
    }
    for (int k = 0; k < 3; ++k) {
        sh->box->min[k] = -kRoot2;
        sh->box->max[k] = kRoot2;
    }
    const double O[3] = {0, 0, 0};
    if (std::fabs(kRoot2 - r) > std::ldexp(1.0, -52) * kRoot2)
        nk_scale(sh, O, r * 0.7071067811865475);
    if (C && (C[0] != 0 || C[1] != 0 || C[2] != 0))
        nk_translate(sh, C);
    return sh;
}
