// nk_cub_seg: what the fitters of intersection curves share: the cubic
// segment records tying two end points and a middle sample together, their
// binders and halving, the chord parametrisation, the rational cubic's
// inner points and weights from two shape parameters, the plane and start
// values of the middle-sample search, the search itself and the shape
// classification of a segment.
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>

// ---- binders ------------------------------------------------------------------

template <class S>
static void mid_bind(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                     double* duvBm, double* tm, S* seg)
{
    seg->PM = PM;
    seg->TM = TM;
    seg->uvAm = uvAm;
    seg->duvAm = duvAm;
    seg->uvBm = uvBm;
    seg->duvBm = duvBm;
    seg->tm = tm;
}

void nk_cub_mid_bind(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                     double* duvBm, double* t0, double* tm, double* t1, NK_CUB_SEG* seg)
{
    mid_bind(PM, TM, uvAm, duvAm, uvBm, duvBm, tm, seg);
    seg->t0 = t0;
    seg->t1 = t1;
}

void nk_cub_mid_bind_m(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                       double* duvBm, double* tm, NK_CUB_SEG* seg)
{
    mid_bind(PM, TM, uvAm, duvAm, uvBm, duvBm, tm, seg);
}

void nk_cub_mid_bind2(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                      double* duvBm, double* t0, double* tm, double* t1, NK_CUB_SEG2* seg)
{
    mid_bind(PM, TM, uvAm, duvAm, uvBm, duvBm, tm, seg);
    seg->t0 = t0;
    seg->t1 = t1;
}

void nk_cub_mid_bind2m(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                       double* duvBm, double* tm, NK_CUB_SEG2* seg)
{
    mid_bind(PM, TM, uvAm, duvAm, uvBm, duvBm, tm, seg);
}

void nk_cub_ends_bind2(NK_XSS_PT* ptS, NK_XSS_PT* ptE, NK_CUB_SEG2* seg)
{
    seg->P0 = ptS->P;
    seg->T0 = ptS->T;
    seg->uvA0 = &ptS->grpA.u;
    seg->duvA0 = &ptS->grpA.du;
    seg->uvB0 = &ptS->grpB.u;
    seg->duvB0 = &ptS->grpB.du;
    seg->P1 = ptE->P;
    seg->T1 = ptE->T;
    seg->uvA1 = &ptE->grpA.u;
    seg->duvA1 = &ptE->grpA.du;
    seg->uvB1 = &ptE->grpB.u;
    seg->duvB1 = &ptE->grpB.du;
}

void nk_cub_seg_halve(const NK_CUB_SEG* seg, NK_CUB_SEG* h1, NK_CUB_SEG* h2)
{
    h1->P0 = seg->P0, h1->T0 = seg->T0, h1->t0 = seg->t0;
    h1->uvA0 = seg->uvA0, h1->duvA0 = seg->duvA0, h1->uvB0 = seg->uvB0, h1->duvB0 = seg->duvB0;
    h1->P1 = seg->PM, h1->T1 = seg->TM, h1->t1 = seg->tm;
    h1->uvA1 = seg->uvAm, h1->duvA1 = seg->duvAm, h1->uvB1 = seg->uvBm, h1->duvB1 = seg->duvBm;
    h2->P0 = seg->PM, h2->T0 = seg->TM, h2->t0 = seg->tm;
    h2->uvA0 = seg->uvAm, h2->duvA0 = seg->duvAm, h2->uvB0 = seg->uvBm, h2->duvB0 = seg->duvBm;
    h2->P1 = seg->P1, h2->T1 = seg->T1, h2->t1 = seg->t1;
    h2->uvA1 = seg->uvA1, h2->duvA1 = seg->duvA1, h2->uvB1 = seg->uvB1, h2->duvB1 = seg->duvB1;
}

// ---- parametrisation and shape ----------------------------------------------------

template <class S>
static void chord_par(S* seg)
{
    *seg->t0 = 0.0;
    *seg->t1 = nk_v_dist(seg->P0, seg->PM, 3) + nk_v_dist(seg->PM, seg->P1, 3);
    *seg->tm = *seg->t1 / 2.0;
}

void nk_cub_chord_par(NK_CUB_SEG* seg) { chord_par(seg); }
void nk_cub_chord_par2(NK_CUB_SEG2* seg) { chord_par(seg); }

void nk_cub_shape_pts(double a, double b, const double* P0, double* C0, double* C2,
                      const double* P1, double* w0, double* w1)
{
    const double e = (1.0 + a) / (1.0 - a);
    const double f = a * (1.0 - 2.0 * b);
    const double g = e * (1.0 + f) + 2.0 * b * f;
    const double k = e * (1.0 - f) - 2.0 * f * (1.0 - b);
    const double d = a * b * (g + k + 2.0 * (g * (1.0 - b) + b * k) / e) / k;
    const double h = 1.0 - d;
    const double s = h * k / g;
    const double c = (1.0 - b) * h + b * s;
    *w0 = h * e / (3.0 * c);
    *w1 = e * s / (3.0 * c);
    nk_v_lin2(s, P0, 1.0 - s, C0, C0, 3);
    nk_v_lin2(1.0 - d, P1, d, C2, C2, 3);
}

int nk_chord_mid_dir(const double* P0, const double* Q, const double* R, const double* P1,
                     int mode, double* mid, double* dir)
{
    double c[3], n[3];
    nk_v_sub(P1, P0, c, 3);
    if (nk_v_len(c, 3) < nk_tol.eps)
        return 0;
    nk_v_unit(c, 3);
    nk_v_mid(P0, P1, mid, 3);
    bool have_n = false;
    if (mode == 1) {
        double QM[3], chord[3], w[3];
        nk_v_sub(Q, mid, QM, 3);
        nk_v_sub(P1, P0, chord, 3);
        nk_v_cross(QM, nk_v_cross(chord, QM, w), n);
        have_n = true;
    } else if (mode == 2) {
        double RM[3], QM[3];
        nk_v_sub(R, mid, RM, 3);
        nk_v_sub(Q, mid, QM, 3);
        nk_v_cross(RM, QM, n);
        have_n = true;
    }
    if (have_n && nk_v_len(n, 3) >= nk_tol.eps) {
        nk_v_unit(n, 3);
        if (std::fabs(nk_v_dot(n, c, 3)) >= 0.25) {
            nk_v_copy(n, dir, 3);
            return 1;
        }
    }
    nk_v_copy(c, dir, 3);
    return 1;
}

void nk_herm2_eval(double t, const double* uv0, const double* duv0, const double* uv1,
                   const double* duv1, double* out)
{
    const double b = nk_v_dist(uv0, uv1, 2) / 3.0;
    if (b < nk_tol.dist) {
        nk_v_lin2(1.0 - t, uv0, t, uv1, out, 2);
        return;
    }
    double c1[2], c2[2];
    nk_v_add_sc(uv0, b, duv0, c1, 2);
    nk_v_sub_sc(uv1, b, duv1, c2, 2);
    const double s = 1.0 - t;
    for (int k = 0; k < 2; ++k)
        out[k] = s * s * s * uv0[k] + 3.0 * s * s * t * c1[k] + 3.0 * s * t * t * c2[k] +
                 t * t * t * uv1[k];
}

// ---- parameter arcs ------------------------------------------------------------------

void nk_cub_uv_arc(int s, NK_CUB_SEG2* seg, int* err)
{
    int* code = s ? &seg->arcB : &seg->arcA;
    *code = 0;
    const double* uv0 = s ? seg->uvB0 : seg->uvA0;
    const double* uvm = s ? seg->uvBm : seg->uvAm;
    const double* uv1 = s ? seg->uvB1 : seg->uvA1;
    const double* d0 = s ? seg->duvB0 : seg->duvA0;
    const double* d1 = s ? seg->duvB1 : seg->duvA1;
    double u[2];
    nk_v_sub(uv1, uv0, u, 2);
    if (!nk_v_unit(u, 2)) {
        if (err)
            nk_err_hook(0, 1, 904, 2, err);
        return;
    }
    const double n[2] = {-u[1], u[0]};
    double F[2], w[2];
    nk_v_sub(uvm, uv0, w, 2);
    nk_v_add_sc(uv0, nk_v_dot(w, u, 2), u, F, 2);
    const double* E[2] = {uv0, uv1};
    const double* D[2] = {d0, d1};
    double b[2];
    for (int k = 0; k < 2; ++k) {
        const double h = nk_v_dot(n, D[k], 2);
        if (std::fabs(1.0 - h * h) <= nk_tol.sqrt_eps)
            return;
        double FE[2];
        nk_v_sub(F, E[k], FE, 2);
        b[k] = (nk_v_dot(FE, D[k], 2) * h - nk_v_dot(FE, n, 2)) / (1.0 - h * h);
    }
    double mv[2];
    nk_v_sub(uvm, F, mv, 2);
    const double m = nk_v_dot(mv, n, 2);
    if (std::fabs(b[0]) < 1e-4 && std::fabs(b[1]) < 1e-4 && std::fabs(m) < 1e-4) {
        *code = 1;
        return;
    }
    if (b[0] > 1e-5 && b[1] > 1e-5) {
        if (1e-6 < m && m < b[1] - 1e-6 && m < b[0] - 1e-6)
            *code = 2;
    } else if (b[0] < -1e-5 && b[1] < -1e-5) {
        if (-1e-6 > m && m > b[1] + 1e-6 && m > b[0] + 1e-6)
            *code = 2;
    }
}

// ---- classification ---------------------------------------------------------------

template <class S>
static int flat(const S* seg, double tol)
{
    return nk_pt_line_dist(seg->PM, seg->P0, seg->T0, 3) < tol &&
           nk_pt_line_dist(seg->PM, seg->P1, seg->T1, 3) < tol &&
           nk_pt_line_dist(seg->P0, seg->PM, seg->TM, 3) < tol &&
           nk_pt_line_dist(seg->P1, seg->PM, seg->TM, 3) < tol;
}

int nk_cub_flat(const NK_CUB_SEG* seg, double tol) { return flat(seg, tol); }
int nk_cub_flat2(const NK_CUB_SEG2* seg, double tol) { return flat(seg, tol); }

template <class S>
static void kind_flat(int a, int ok, S* seg, double tol)
{
    if (a > 0 && ok)
        seg->kind = a + 1;
    else
        seg->kind = flat(seg, tol) ? 1 : 0;
}

void nk_cub_kind_flat(int a, int ok, NK_CUB_SEG* seg, double tol) { kind_flat(a, ok, seg, tol); }
void nk_cub_kind_flat2(int a, int ok, NK_CUB_SEG2* seg, double tol)
{
    kind_flat(a, ok, seg, tol);
}

void nk_cub_kind_line(int a, int ok, NK_CUB_SEG* seg, double tol)
{
    if (nk_cub_straight(seg, tol))
        seg->kind = 1;
    else
        seg->kind = a > 0 && ok ? a + 1 : 0;
}

// Whether X lies within x of F + s D.
static bool near_foot(const double* X, const double* F, double s, const double* D, double x)
{
    double Q[3];
    nk_v_add_sc(F, s, D, Q, 3);
    return nk_v_dist(X, Q, 3) <= x;
}

int nk_cub_straight(const NK_CUB_SEG* seg, double x)
{
    const double* P0 = seg->P0;
    const double* P1 = seg->P1;
    const double* PM = seg->PM;
    if (nk_v_dist_sq(P0, P1, 3) < 1e-12 && nk_v_dist_sq(P0, PM, 3) < 1e-12 &&
        nk_v_dist_sq(P1, PM, 3) < 1e-12)
        return 1;
    const double b = nk_v_difdot(PM, P0, seg->T0, 3);
    if (b < nk_tol.dist || !near_foot(PM, P0, b, seg->T0, x))
        return 0;
    const double d = nk_v_difdot(PM, P1, seg->T1, 3);
    if (d > -nk_tol.dist || !near_foot(PM, P1, d, seg->T1, x))
        return 0;
    double e[3];
    nk_v_sub(P1, P0, e, 3);
    const double le = nk_v_len(e, 3);
    if (le * le < 1e-12)
        return 1;
    nk_v_scale(1.0 / le, e, e, 3);
    const double g = nk_v_difdot(PM, P0, e, 3);
    if (g < nk_tol.dist || g > le - nk_tol.dist)
        return 0;
    return near_foot(PM, P0, g, e, x) ? 1 : 0;
}

// ---- middle samples -------------------------------------------------------------

// Position, partials and unit normal of a bound surface at its (u, v):
// 1, 0 when there is no normal.
static int srfd_normal(NK_SRFD* rec)
{
    NK_SURFACE* s = rec->srf;
    if (s->stype == NK_POWER || s->stype == NK_POWER01) {
        NK_DRV_GRID1 local;
        NK_DRV_NODE* g = nk_init_drv_grid1(&local);
        if (nk_eval_pow_srf_grid(rec->uv[0], rec->uv[1], 1, 1, s, g) < 0)
            return 0;
        nk_v_copy(g->Pw, rec->P, 3);
        nk_v_copy(g->unext->Pw, rec->Su, 3);
        nk_v_copy(g->vnext->Pw, rec->Sv, 3);
    } else if (nk_eval_srf_d1(rec->uv[0], rec->uv[1], s, rec->P, rec->Su, rec->Sv) < 0) {
        return 0;
    }
    nk_v_cross(rec->Su, rec->Sv, rec->N);
    return nk_v_unit_tol(rec->N, rec->N, 3, nk_tol.eps);
}

// How far a piece's middle may lie in each surface's parameters from a
// start between its ends (reach[0] A's, reach[1] B's): the ends' distance.
// Where the parameter curve on one surface turns back within the piece (its
// directions at the ends opposed, as where a loop of the crossing turns
// inside one span of a prism's side) its middle lies off the chord by more
// than the ends lie apart: that surface gives no bound, and the other,
// whose parameter curve runs on, keeps the sample on the piece alone. Where
// both turn back, both keep the ends' distance.
template <class S>
static void mid_reach(const S* seg, double* reach)
{
    const bool backA = nk_v_dot(seg->duvA0, seg->duvA1, 2) < 0.0;
    const bool backB = nk_v_dot(seg->duvB0, seg->duvB1, 2) < 0.0;
    reach[0] = backA && !backB ? HUGE_VAL : nk_v_dist(seg->uvA0, seg->uvA1, 2);
    reach[1] = backB && !backA ? HUGE_VAL : nk_v_dist(seg->uvB0, seg->uvB1, 2);
}

// The middle-sample search shared by both record forms: the fractions
// tried in turn; report: hand normal failures to the error hook (routine
// 5289) instead of answering 0 quietly. A sample whose parameters on either
// surface moved from their start farther than mid_reach allows has left
// the piece (the iteration ran off along a cutting plane that
// meets the curve at a grazing angle near the start, as beside the sharp
// turn of a hyperbola where two surfaces nearly touch) and is refused.
// When the plane given finds no sample, the plane through the chord's
// middle normal to it is tried: it crosses a piece that runs on along its
// chord once, and steeply.
template <class S>
static int mid_search(const double* fr, int nfr, bool report, const double* mid,
                      const double* dir, NK_SRFD* recA, NK_SRFD* recB, S* seg, int* err)
{
    const double tol = 0.01 * nk_tol.dist;
    double reach[2];
    mid_reach(seg, reach);
    double chord[3];
    nk_v_sub(seg->P1, seg->P0, chord, 3);
    const bool other = nk_v_unit_tol(chord, chord, 3, nk_tol.eps) &&
                       nk_v_dist(chord, dir, 3) > nk_tol.sqrt_eps;
    for (int pass = 0; pass < (other ? 2 : 1); ++pass) {
        const double* plane = pass ? chord : dir;
        for (int i = 0; i < nfr; ++i) {
            const double s = fr[i];
            double startA[2], startB[2];
            nk_herm2_eval(s, seg->uvA0, seg->duvA0, seg->uvA1, seg->duvA1, startA);
            nk_herm2_eval(s, seg->uvB0, seg->duvB0, seg->uvB1, seg->duvB1, startB);
            nk_v_copy(startA, recA->uv, 2);
            nk_v_copy(startB, recB->uv, 2);
            double X[3];
            if (nk_srfsrf_iter(recA, recB, mid, plane, X, tol) <= 0)
                continue;
            if (nk_v_dist(recA->uv, startA, 2) > reach[0] ||
                nk_v_dist(recB->uv, startB, 2) > reach[1])
                continue;
            int e = 0;
            double TM[3];
            if (!srfd_normal(recA))
                e = 1;
            else if (!srfd_normal(recB))
                e = 2;
            else if (!nk_v_unit_tol(nk_v_cross(recB->N, recA->N, TM), TM, 3, nk_tol.sqrt_eps))
                e = 3;
            if (e) {
                if (report)
                    nk_err_hook(5289, e, 904, 2, err);
                return 0;
            }
            // The tangent follows the segment: a chain traced against the
            // normals' order must not get a reversed middle tangent.
            if (nk_v_difdot(seg->P1, seg->P0, TM, 3) < 0.0)
                nk_v_neg(TM, TM, 3);
            nk_v_mid(recA->P, recB->P, seg->PM, 3);
            nk_v_copy(TM, seg->TM, 3);
            nk_v_copy(recA->uv, seg->uvAm, 2);
            nk_v_copy(recB->uv, seg->uvBm, 2);
            int derr = 0;
            if (nk_srf_dir_uv(TM, recA->Su, recA->Sv, seg->duvAm, &derr) ||
                nk_srf_dir_uv(TM, recB->Su, recB->Sv, seg->duvBm, &derr)) {
                if (err && derr)
                    *err = derr;
                return 0;
            }
            *seg->tm = *seg->t0 + (*seg->t1 - *seg->t0) * s;
            return 1;
        }
    }
    return 0;
}

int nk_cub_mid2(const double* mid, const double* dir, NK_SRFD* recA, NK_SRFD* recB,
                NK_CUB_SEG2* seg, int* err)
{
    static const double fr[] = {0.5, 0.25, 0.125, 0.0625};
    return mid_search(fr, 4, false, mid, dir, recA, recB, seg, err);
}

int nk_cub_mid_sample(const double* mid, const double* dir, NK_SRFD* recA, NK_SRFD* recB,
                      NK_CUB_SEG* seg, int* err)
{
    static const double fr[] = {0.5, 0.45, 0.55, 0.4, 0.6, 0.25, 0.75, 0.125, 0.875};
    return mid_search(fr, 9, true, mid, dir, recA, recB, seg, err);
}
