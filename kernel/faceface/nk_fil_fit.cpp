// nk_fil_fit: the rolling-ball fillet's section fitting. Each span between
// two consecutive sections of a segment becomes one rational cubic piece of
// the centre curve and of both contact curves, one rational quadratic piece
// of each parameter curve and three columns of the fillet surface (degree 3
// along the spine, a conic arc across it). A span is halved at exact middle
// sections until its halves fit, at most ten levels deep.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_fil_ss.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const int kRoutine = 3132;
const int kClass = 909;
const double kFlat = 0x1p-26;
const int kMaxDepth = 10;

// The pieces of one segment while it is fitted. Span i runs over
// [t[i], t[i + 1]]; the 3-D curves (centre, contact on A, contact on B)
// hold 3i .. 3i + 3 of their points for it (weights 1), the 2-D curves
// 2i .. 2i + 2 as (u, v, w), the surface's middle row 3i .. 3i + 3 as
// (x, y, z, w). Rows 0 and 2 of the surface are the contact curves'.
struct Fit {
    std::vector<double> t;
    std::vector<double> c3[3];
    std::vector<double> c2[2];
    std::vector<double> row1;
    size_t cur = 0;  // the span being built or refined
};

enum { kCentre = 0, kCrvA = 1, kCrvB = 2 };

void raise_err(int errnum, int severity, int* err)
{
    nk_err_hook(kRoutine, errnum, kClass, severity, err);
}

// Point and derivative (per unit of t) of span i of a 3-D curve at t.
void crv_eval(const Fit& f, int which, size_t i, double t, double* P, double* D)
{
    const double* p = &f.c3[which][9 * i];
    const double h = f.t[i + 1] - f.t[i];
    const double s = h > 0 ? (t - f.t[i]) / h : 0.0;
    double a[3][3], b[2][3];
    for (int k = 0; k < 3; ++k)
        nk_v_lin2(1 - s, p + 3 * k, s, p + 3 * k + 3, a[k], 3);
    for (int k = 0; k < 2; ++k)
        nk_v_lin2(1 - s, a[k], s, a[k + 1], b[k], 3);
    nk_v_lin2(1 - s, b[0], s, b[1], P, 3);
    if (D) {
        nk_v_sub(b[1], b[0], D, 3);
        nk_v_scale(h > 0 ? 3 / h : 0.0, D, D, 3);
    }
}

// Point of span i of a 2-D rational quadratic at t.
void pcrv_eval(const Fit& f, int which, size_t i, double t, double* uv)
{
    const double* p = &f.c2[which][6 * i];
    const double h = f.t[i + 1] - f.t[i];
    const double s = h > 0 ? (t - f.t[i]) / h : 0.0;
    const double b[3] = {(1 - s) * (1 - s), 2 * s * (1 - s), s * s};
    double x = 0, y = 0, w = 0;
    for (int k = 0; k < 3; ++k) {
        const double bw = b[k] * p[3 * k + 2];
        x += bw * p[3 * k];
        y += bw * p[3 * k + 1];
        w += bw;
    }
    uv[0] = w != 0 ? x / w : x;
    uv[1] = w != 0 ? y / w : y;
}

// Bernstein values and first derivatives of degree d (at most 3) at s.
void bern(int d, double s, double* b, double* db)
{
    const double r = 1 - s;
    if (d == 2) {
        b[0] = r * r, b[1] = 2 * s * r, b[2] = s * s;
        db[0] = -2 * r, db[1] = 2 * (r - s), db[2] = 2 * s;
        return;
    }
    b[0] = r * r * r, b[1] = 3 * s * r * r, b[2] = 3 * s * s * r, b[3] = s * s * s;
    db[0] = -3 * r * r, db[1] = 3 * r * (r - 2 * s), db[2] = 3 * s * (2 * r - s),
    db[3] = 3 * s * s;
}

// Partials of the fillet surface's span i at (t, v).
void srf_partials(const Fit& f, size_t i, double t, double v, double* Su, double* Sv)
{
    const double h = f.t[i + 1] - f.t[i];
    const double s = h > 0 ? (t - f.t[i]) / h : 0.0;
    double bu[4], dbu[4], bv[3], dbv[3];
    bern(3, s, bu, dbu);
    bern(2, v, bv, dbv);
    double H[4] = {0, 0, 0, 0}, Hu[4] = {0, 0, 0, 0}, Hv[4] = {0, 0, 0, 0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            double Pw[4];
            if (r == 1) {
                nk_v_copy(&f.row1[4 * (3 * i + c)], Pw, 4);
            } else {
                nk_v_copy(&f.c3[r == 0 ? kCrvA : kCrvB][3 * (3 * i + c)], Pw, 3);
                Pw[3] = 1;
            }
            double hw[4] = {Pw[0] * Pw[3], Pw[1] * Pw[3], Pw[2] * Pw[3], Pw[3]};
            for (int k = 0; k < 4; ++k) {
                H[k] += bu[c] * bv[r] * hw[k];
                Hu[k] += dbu[c] * bv[r] * hw[k];
                Hv[k] += bu[c] * dbv[r] * hw[k];
            }
        }
    for (int k = 0; k < 3; ++k) {
        const double S = H[k] / H[3];
        Su[k] = (Hu[k] - S * Hu[3]) / H[3];
        Sv[k] = (Hv[k] - S * Hv[3]) / H[3];
    }
}

// The unit normal from two partials: 1, 0 where they are parallel (their
// cross product short against their lengths).
int unit_normal(const double* Su, const double* Sv, double* N)
{
    nk_v_cross(Su, Sv, N);
    const double len = nk_v_len(N, 3), scale = nk_v_len(Su, 3) * nk_v_len(Sv, 3);
    if (!(len > kFlat * scale)) {
        nk_v_zero(N, 3);
        return 0;
    }
    nk_v_scale(1.0 / len, N, N, 3);
    return 1;
}

// The four control points of a 3-D span piece from P0, T0 to P1, T1 (unit
// tangents): the inner ones a third of the chord along the tangents, each
// turned forward along the chord. The neighbouring pieces share the end
// tangent, so the curve turns smoothly at every section, whatever the span
// does between them (an inflection, or ends turning unevenly, where no
// conic arc joins the two tangent lines).
void span_crv(const double* P0, const double* T0, const double* P1, const double* T1,
              double* pts)
{
    double D[3];
    nk_v_sub(P1, P0, D, 3);
    const double L = nk_v_len(D, 3);
    nk_v_copy(P0, pts, 3);
    nk_v_copy(P1, pts + 9, 3);
    const double* T[2] = {T0, T1};
    for (int k = 0; k < 2; ++k) {
        double U[3];
        nk_v_copy(T[k], U, 3);
        if (!nk_v_unit(U, 3)) {
            nk_v_copy(D, U, 3);
            nk_v_unit(U, 3);
        }
        if (nk_v_dot(U, D, 3) < 0)
            nk_v_scale(-1.0, U, U, 3);
        nk_v_add_sc(k ? P1 : P0, (k ? -L : L) / 3, U, pts + 3 + 3 * k, 3);
    }
}

// The section plane of a span (through its centre chord's midpoint): 1, or
// 0 for a centre chord of no length.
int section_plane(const NK_FIL_SPAN* sp, double* mid, double* dir)
{
    double Q0[3], Q1[3];
    const int a = nk_conic_tan_3d(sp->C0, sp->T0, sp->C1, sp->T1, Q0, Q1);
    return nk_chord_mid_dir(sp->C0, Q0, Q1, sp->C1, a, mid, dir);
}

// Row-1 columns of the surface for span i from its three 3-D pieces.
void srf_span(Fit& f, size_t i)
{
    const double t0 = f.t[i], t1 = f.t[i + 1], h = t1 - t0;
    double X[2][3], Xd[2][3], w[2];
    for (int e = 0; e < 2; ++e) {
        const double t = e ? t1 : t0;
        double PA[3], PAd[3], C[3], Cd[3], PB[3], PBd[3];
        crv_eval(f, kCrvA, i, t, PA, PAd);
        crv_eval(f, kCentre, i, t, C, Cd);
        crv_eval(f, kCrvB, i, t, PB, PBd);
        nk_fil_arc_mid(PA, PAd, C, Cd, PB, PBd, X[e], Xd[e], &w[e]);
    }
    double* r = &f.row1[4 * 3 * i];
    nk_v_copy(X[0], r, 3);
    nk_v_add_sc(X[0], h / 3, Xd[0], r + 4, 3);
    nk_v_add_sc(X[1], -h / 3, Xd[1], r + 8, 3);
    nk_v_copy(X[1], r + 12, 3);
    r[3] = r[7] = w[0];
    r[11] = r[15] = w[1];
}

// Builds span i's pieces of the five curves (storage already sized) and its
// surface columns: 1, or 0 when a parameter piece cannot be made.
int span_pieces(const NK_FIL_SFSF* fil, Fit& f, NK_FIL_SPAN* sp, size_t i, int* err)
{
    (void)fil;
    span_crv(sp->C0, sp->T0, sp->C1, sp->T1, &f.c3[kCentre][9 * i]);
    span_crv(sp->PA0, sp->TA0, sp->PA1, sp->TA1, &f.c3[kCrvA][9 * i]);
    span_crv(sp->PB0, sp->TB0, sp->PB1, sp->TB1, &f.c3[kCrvB][9 * i]);
    if (!nk_fil_span_pcrv(sp->uvA0, sp->uvA1, sp->duvA0, sp->duvA1, sp->uvAm, *sp->t0, *sp->t1,
                          &f.c2[0][6 * i], err) ||
        !nk_fil_span_pcrv(sp->uvB0, sp->uvB1, sp->duvB0, sp->duvB1, sp->uvBm, *sp->t0, *sp->t1,
                          &f.c2[1][6 * i], err))
        return 0;
    srf_span(f, i);
    return 1;
}

// Grows every array by one span at the end.
void grow(Fit& f)
{
    const size_t k = f.t.size();  // spans after growing
    for (auto& c : f.c3)
        c.resize(3 * (3 * k + 1));
    for (auto& c : f.c2)
        c.resize(3 * (2 * k + 1));
    f.row1.resize(4 * (3 * k + 1));
}

// The first span (first non-zero) or the next one, appended: 1, 0 failed.
int span_add(const NK_FIL_SFSF* fil, Fit& f, NK_FIL_SPAN* sp, int first, int* err)
{
    double mid[3], dir[3];
    if (!section_plane(sp, mid, dir)) {
        raise_err(2, 2, err);
        return 0;
    }
    *sp->t0 = first ? 0.0 : f.t.back();
    *sp->t1 = *sp->t0 + 1.0;
    if (nk_fil_section(fil, sp, mid, dir, err) == 0 || *err)
        return 0;
    sp->code = nk_fil_span_code(sp->C0, sp->T0, sp->C1, sp->T1, sp->Cm, fil->ftol);
    sp->codeA = nk_fil_span_code(sp->PA0, sp->TA0, sp->PA1, sp->TA1, sp->PAm, fil->ftol);
    sp->codeB = nk_fil_span_code(sp->PB0, sp->TB0, sp->PB1, sp->TB1, sp->PBm, fil->ftol);
    sp->codePA = sp->codePB = 1;
    *sp->t1 = *sp->t0 + nk_v_dist(sp->Cm, sp->C0, 3) + nk_v_dist(sp->C1, sp->Cm, 3);
    *sp->tm = (*sp->t0 + *sp->t1) / 2;
    if (!(*sp->t1 > *sp->t0))
        return 0;
    if (first)
        f.t.assign(1, *sp->t0);
    f.t.push_back(*sp->t1);
    grow(f);
    f.cur = f.t.size() - 2;
    return span_pieces(fil, f, sp, f.cur, err);
}

// Inserts the knot tm inside span i: the arrays get room for a second span
// after it (the caller fills both).
void split_room(Fit& f, size_t i, double tm)
{
    f.t.insert(f.t.begin() + (long)i + 1, tm);
    for (auto& c : f.c3)
        c.insert(c.begin() + (long)(3 * (3 * i + 1)), 9, 0.0);
    for (auto& c : f.c2)
        c.insert(c.begin() + (long)(3 * (2 * i + 1)), 6, 0.0);
    f.row1.insert(f.row1.begin() + (long)(4 * (3 * i + 1)), 12, 0.0);
}

// Splits span i at the parent span's middle section into the halves l, r.
int split_span(Fit& f, size_t i, const NK_FIL_SPAN* l, const NK_FIL_SPAN* r, int* err)
{
    split_room(f, i, *l->t1);
    const NK_FIL_SPAN* h[2] = {l, r};
    for (int k = 0; k < 2; ++k) {
        const NK_FIL_SPAN* s = h[k];
        span_crv(s->C0, s->T0, s->C1, s->T1, &f.c3[kCentre][9 * (i + k)]);
        span_crv(s->PA0, s->TA0, s->PA1, s->TA1, &f.c3[kCrvA][9 * (i + k)]);
        span_crv(s->PB0, s->TB0, s->PB1, s->TB1, &f.c3[kCrvB][9 * (i + k)]);
        const double* uv0[2] = {s->uvA0, s->uvB0};
        const double* uv1[2] = {s->uvA1, s->uvB1};
        const double* d0[2] = {s->duvA0, s->duvB0};
        const double* d1[2] = {s->duvA1, s->duvB1};
        const double* m[2] = {s->uvAm, s->uvBm};
        for (int c = 0; c < 2; ++c) {
            double* p = &f.c2[c][6 * (i + k)];
            double P1[2], w = 1;
            nk_conic_tan_2d(uv0[c], d0[c], m[c], uv1[c], d1[c], P1, &w, err);
            if (*err)
                return 0;
            p[0] = uv0[c][0], p[1] = uv0[c][1], p[2] = 1;
            p[3] = P1[0], p[4] = P1[1], p[5] = w;
            p[6] = uv1[c][0], p[7] = uv1[c][1], p[8] = 1;
        }
    }
    srf_span(f, i);
    srf_span(f, i + 1);
    return 1;
}

// 1 when both halves of the current span fit (they are measured against
// their exact middle sections), 0 when one misses, -1 failed. Unchanged
// spans are accepted: all five pieces straight, or a middle section that
// did not converge.
int measure(const NK_FIL_SFSF* fil, const Fit& f, NK_FIL_SPAN* sp, NK_FIL_SPAN* l,
            NK_FIL_SPAN* r, double tolA, int* err)
{
    if (sp->code == 1 && sp->codeA == 1 && sp->codeB == 1 && sp->codePA == 1 && sp->codePB == 1)
        return 1;
    NK_FIL_SPAN* h[2] = {l, r};
    for (NK_FIL_SPAN* s : h) {
        double mid[3], dir[3];
        if (!section_plane(s, mid, dir)) {
            raise_err(2, 2, err);
            return -1;
        }
        const int q = nk_fil_section(fil, s, mid, dir, err);
        if (q == 0 || *err)
            return -1;
        if (q < 0)
            return 1;
        s->code = nk_fil_span_code(s->C0, s->T0, s->C1, s->T1, s->Cm, fil->ftol);
        s->codeA = nk_fil_span_code(s->PA0, s->TA0, s->PA1, s->TA1, s->PAm, fil->ftol);
        s->codeB = nk_fil_span_code(s->PB0, s->TB0, s->PB1, s->TB1, s->PBm, fil->ftol);
        s->codePA = nk_fil_pcrv_code(s->uvA0, s->uvAm, s->uvA1, s->duvA0, s->duvA1) == 1;
        s->codePB = nk_fil_pcrv_code(s->uvB0, s->uvBm, s->uvB1, s->duvB0, s->duvB1) == 1;
    }
    const double tol = 0.8 * fil->ftol;
    const size_t i = f.cur;
    for (NK_FIL_SPAN* s : h) {
        const double tm = *s->tm;
        double P[3], uv[2];
        const double* want3[3] = {s->Cm, s->PAm, s->PBm};
        for (int c = 0; c < 3; ++c) {
            crv_eval(f, c, i, tm, P, nullptr);
            if (!(nk_v_dist(P, want3[c], 3) <= tol))
                return 0;
        }
        const double* want2[2] = {s->uvAm, s->uvBm};
        for (int c = 0; c < 2; ++c) {
            pcrv_eval(f, c, i, tm, uv);
            if (!(nk_v_dist(uv, want2[c], 2) <= tol))
                return 0;
        }
    }
    for (NK_FIL_SPAN* s : h) {
        for (int side = 0; side < 2; ++side) {
            NK_SURFACE* srf = side ? fil->srfB : fil->srfA;
            const double* uv = side ? s->uvBm : s->uvAm;
            double P[3], Su[3], Sv[3], Fu[3], Fv[3];
            if (nk_eval_srf_d1(uv[0], uv[1], srf, P, Su, Sv) < 0)
                return 0;
            srf_partials(f, i, *s->tm, side, Fu, Fv);
            if (!(nk_fil_norm_sin(Su, Sv, Fu, Fv) <= 0.8 * tolA))
                return 0;
        }
    }
    return 1;
}

// Refinement of the current span at the given depth: 1 done (the current
// span moves past everything it became), 0 failed.
int refine(int depth, const NK_FIL_SFSF* fil, Fit& f, NK_FIL_SPAN* sp, double tolA, int* err)
{
    NK_FIL_SPAN l, r;
    NK_FIL_MID ml, mr;
    nk_fil_span_halve(sp, &l, &r, &ml, &mr);
    int q = measure(fil, f, sp, &l, &r, tolA, err);
    if (depth > kMaxDepth && (q < 0 || *err)) {
        *err = 0;
        q = 0;
    }
    if (*err || q < 0)
        return 0;
    if (depth > kMaxDepth || q == 1) {
        // Past the depth cap the span is kept as it is; the caller learns
        // that it misses the tolerance through the warning.
        if (q == 0) {
            raise_err(1, 1, err);
            *err = 0;
        }
        ++f.cur;
        return 1;
    }
    if (!split_span(f, f.cur, &l, &r, err))
        return 0;
    if (!refine(depth + 1, fil, f, &l, tolA, err) || *err)
        return 0;
    return refine(depth + 1, fil, f, &r, tolA, err) && !*err ? 1 : 0;
}

// Point i of a 3-D curve or the middle of its domain.
void crv_mid(const Fit& f, int which, double* P)
{
    const double tm = (f.t.front() + f.t.back()) / 2;
    size_t i = 0;
    while (i + 2 < f.t.size() && f.t[i + 1] < tm)
        ++i;
    crv_eval(f, which, i, tm, P, nullptr);
}

// Closes the pieces of a spine that returns to its start: the ends of the
// 3-D curves and of the surface's columns meet at their mean, the ends of
// the parameter curves meet or are snapped onto a seam they cross. *closed
// is set for each curve made closed (0 centre, 1, 2 contacts, 3, 4
// parameter curves), and closed[5] for the surface.
void close_fit(Fit& f, double ftol, NK_SURFACE* srfA, NK_SURFACE* srfB, int* closed)
{
    const size_t k = f.t.size() - 1;
    const int order[3] = {kCrvA, kCrvB, kCentre};
    for (int c : order) {
        const double* P0 = &f.c3[c][0];
        const double* P1 = &f.c3[c][9 * k];
        double M[3];
        crv_mid(f, c, M);
        if (!(nk_v_dist(P0, P1, 3) <= ftol) || !(nk_v_dist(M, P0, 3) > 10 * ftol) ||
            !(nk_v_dist(M, P1, 3) > 10 * ftol))
            return;
    }
    for (int c = 0; c < 3; ++c) {
        double* P0 = &f.c3[c][0];
        double* P1 = &f.c3[c][9 * k];
        nk_v_mid(P0, P1, P0, 3);
        nk_v_copy(P0, P1, 3);
        closed[c] = 1;
    }
    NK_SURFACE* s[2] = {srfA, srfB};
    for (int c = 0; c < 2; ++c) {
        double dom[2][2];  // (umin, umax), (vmin, vmax)
        double* o = &f.c2[c][0];
        double* e = &f.c2[c][6 * k];
        if (!s[c])
            continue;
        nk_srf_domain(s[c], dom[0], dom[1]);
        int averaged = 0;
        for (int d = 0; d < 2; ++d) {
            const double lo = dom[d][0], hi = dom[d][1];
            if (std::fabs(o[d] - e[d]) >= 0.1 * (hi - lo)) {
                for (double* x : {&o[d], &e[d]}) {
                    if (*x < 0.9 * lo + 0.1 * hi)
                        *x = lo;
                    else if (*x > 0.1 * lo + 0.9 * hi)
                        *x = hi;
                }
            } else {
                o[d] = e[d] = (o[d] + e[d]) / 2;
                ++averaged;
            }
        }
        closed[3 + c] = averaged == 2;
    }
    double* a = &f.row1[0];
    double* b = &f.row1[4 * 3 * k];
    nk_v_mid(a, b, a, 3);
    nk_v_copy(a, b, 3);
    closed[5] = 1;
}

// A spline from the pieces: degree m (3: points of 3, weights 1; 2: points
// (u, v, w)), every interior knot of multiplicity m. NULL without memory.
NK_SPLINE* build_crv(const std::vector<double>& t, const std::vector<double>& P, int m,
                     int form)
{
    const int k = (int)t.size() - 1;
    const int dim = m == 3 ? 3 : 2;
    const int stride = 3;
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, 0, m, m * k - (m - 1), 1, form, 0);
    if (!bs)
        return nullptr;
    auto w = [&](size_t j) { return m == 3 ? 1.0 : P[stride * j + 2]; };
    nk_set_node_first(bs, t[0], &P[0], w(0));
    for (int i = 0; i < k; ++i)
        for (int j = 1; j <= m; ++j) {
            const size_t q = (size_t)(m * i + j);
            nk_set_node_next(bs, j == 1 ? &t[(size_t)i + 1] : nullptr, &P[stride * q], w(q));
        }
    bs->node = bs->node0;
    bool cells = true;
    for (NK_NODE* nd = bs->node0; nd; nd = nd->next)
        cells = cells && nd->t;
    if (!cells || !bs->node0->t) {
        nk_bs_free(&bs);
        return nullptr;
    }
    nk_set_bs_box(bs);
    return bs;
}

// The fillet surface: rows 0 and 2 the contact curves' polygons, row 1 the
// arcs' middle points.
NK_SURFACE* build_srf(const Fit& f)
{
    const size_t k = f.t.size() - 1, n = 3 * k + 1;
    std::vector<double> uk, pts;
    for (double t : f.t)
        uk.insert(uk.end(), 3, t);
    const double vk[4] = {0, 0, 1, 1};
    for (int r = 0; r < 3; ++r)
        for (size_t c = 0; c < n; ++c) {
            if (r == 1) {
                pts.insert(pts.end(), &f.row1[4 * c], &f.row1[4 * c] + 4);
            } else {
                const double* P = &f.c3[r == 0 ? kCrvA : kCrvB][3 * c];
                pts.insert(pts.end(), P, P + 3);
                pts.push_back(1.0);
            }
        }
    int e = 0;
    NK_SURFACE* srf = nk_bld_srf_arr(3, (int)(3 * k - 2), uk.data(), 2, 1, vk, 0, 0, pts.data(),
                                     3, 1, &e);
    if (srf)
        srf->stype = 0;
    return srf;
}

}  // namespace

// The start (end 0) or end (end 1) of a span: centre, contacts and
// parameters, ten points in the order of NK_FIL_MID's fields.
static void set_end(NK_FIL_SPAN* sp, int end, double* const* p)
{
    double** d[2][10] = {{&sp->C0, &sp->T0, &sp->PA0, &sp->TA0, &sp->PB0, &sp->TB0, &sp->uvA0,
                          &sp->duvA0, &sp->uvB0, &sp->duvB0},
                         {&sp->C1, &sp->T1, &sp->PA1, &sp->TA1, &sp->PB1, &sp->TB1, &sp->uvA1,
                          &sp->duvA1, &sp->uvB1, &sp->duvB1}};
    for (int k = 0; k < 10; ++k)
        *d[end][k] = p[k];
}

void nk_fil_span_bind(NK_FIL_SPAN* sp, NK_FIL_SEC* s0, NK_FIL_SEC* s1)
{
    NK_FIL_SEC* s[2] = {s0, s1};
    for (int e = 0; e < 2; ++e) {
        double* const p[10] = {s[e]->C,  s[e]->T,   s[e]->PA,  s[e]->TA,  s[e]->PB,
                               s[e]->TB, s[e]->uvA, s[e]->duvA, s[e]->uvB, s[e]->duvB};
        set_end(sp, e, p);
    }
}

void nk_fil_span_init(NK_FIL_SPAN* sp, NK_FIL_MID* mid)
{
    std::memset(mid, 0, sizeof(NK_FIL_MID));
    sp->code = sp->codeA = sp->codeB = sp->codePA = sp->codePB = 0;
    sp->t0 = &mid->t0, sp->tm = &mid->tm, sp->t1 = &mid->t1;
    sp->Cm = mid->C, sp->Tm = mid->T;
    sp->PAm = mid->PA, sp->TAm = mid->TA, sp->PBm = mid->PB, sp->TBm = mid->TB;
    sp->uvAm = mid->uvA, sp->duvAm = mid->duvA, sp->uvBm = mid->uvB, sp->duvBm = mid->duvB;
}

void nk_fil_span_halve(const NK_FIL_SPAN* sp, NK_FIL_SPAN* l, NK_FIL_SPAN* r, NK_FIL_MID* ml,
                       NK_FIL_MID* mr)
{
    nk_fil_span_init(l, ml);
    nk_fil_span_init(r, mr);
    double* const p0[10] = {sp->C0, sp->T0, sp->PA0, sp->TA0, sp->PB0,
                            sp->TB0, sp->uvA0, sp->duvA0, sp->uvB0, sp->duvB0};
    double* const pm[10] = {sp->Cm, sp->Tm, sp->PAm, sp->TAm, sp->PBm,
                            sp->TBm, sp->uvAm, sp->duvAm, sp->uvBm, sp->duvBm};
    double* const p1[10] = {sp->C1, sp->T1, sp->PA1, sp->TA1, sp->PB1,
                            sp->TB1, sp->uvA1, sp->duvA1, sp->uvB1, sp->duvB1};
    // Left: start to the middle section; right: middle section to end.
    set_end(l, 0, p0);
    set_end(l, 1, pm);
    set_end(r, 0, pm);
    set_end(r, 1, p1);
    l->t0 = sp->t0, l->t1 = sp->tm;
    r->t0 = sp->tm, r->t1 = sp->t1;
    *l->tm = (*l->t0 + *l->t1) / 2;
    *r->tm = (*r->t0 + *r->t1) / 2;
}

int nk_fil_section_iter(const NK_FIL_SFSF* fil, NK_FIL_SPAN* sp, const double* mid,
                        const double* dir, double tol)
{
    for (int it = 0; it < 17; ++it) {
        double PA[3], SuA[3], SvA[3], PB[3], SuB[3], SvB[3];
        if (nk_eval_srf_d1(sp->uvAm[0], sp->uvAm[1], fil->offA, PA, SuA, SvA) < 0 ||
            nk_eval_srf_d1(sp->uvBm[0], sp->uvBm[1], fil->offB, PB, SuB, SvB) < 0)
            return 0;
        // Unit normals: the partials grow with the model's size, and the
        // tests below on products of four of them must not.
        double NA[3], NB[3], L[3], M[3], d[3], X[3];
        if (!unit_normal(SuA, SvA, NA) || !unit_normal(SuB, SvB, NB))
            return 0;
        nk_v_cross(NB, NA, L);
        nk_v_cross(L, NA, M);
        const double m = nk_v_dot(M, NB, 3);
        if (!(std::fabs(m) >= kFlat))
            return 0;
        nk_v_sub(PB, PA, d, 3);
        nk_v_add_sc(PA, nk_v_dot(d, NB, 3) / m, M, X, 3);
        const double w = nk_v_dot(L, dir, 3);
        if (!(std::fabs(w) >= kFlat))
            return 0;
        nk_v_sub(mid, X, d, 3);
        nk_v_add_sc(X, nk_v_dot(d, dir, 3) / w, L, sp->Cm, 3);
        double ab[2], cd[2];
        if (!nk_slv_pt_2vec(sp->Cm, PA, SuA, SvA, ab) || !nk_slv_pt_2vec(sp->Cm, PB, SuB, SvB, cd))
            return 0;
        nk_uv_step_wrap(sp->uvAm, ab, nullptr, fil->offA);
        nk_uv_step_wrap(sp->uvBm, cd, nullptr, fil->offB);
        if (nk_v_dist_sq(sp->Cm, PA, 3) <= tol * tol && nk_v_dist_sq(sp->Cm, PB, 3) <= tol * tol)
            return 1;
    }
    return -1;
}

// Unit normal of an offset at uv: 1, 0 where it has none.
static int off_normal(NK_SURFACE* off, const double* uv, double* P, double* N)
{
    double Su[3], Sv[3];
    if (nk_eval_srf_d1(uv[0], uv[1], off, P, Su, Sv) < 0)
        return 0;
    return unit_normal(Su, Sv, N);
}

// Contact point and unit tangent on srf at uv along duv: 1, 0 when the
// tangent vanishes.
static int contact_at(NK_SURFACE* srf, const double* uv, const double* duv, double* P, double* T)
{
    double Su[3], Sv[3];
    if (nk_eval_srf_d1(uv[0], uv[1], srf, P, Su, Sv) < 0)
        return 0;
    nk_v_lin2(duv[0], Su, duv[1], Sv, T, 3);
    return nk_v_unit_tol(T, T, 3, kFlat);
}

// The Hermite start point of a middle section at frac on a surface: where
// the surface closes on itself and the span crosses its seam, its far end
// taken a period back or on, so that the start lies between the ends (not
// across the domain on the other side of the surface), and moved back into
// the domain.
static void seam_herm(double frac, const double* uv0, const double* duv0, const double* uv1,
                      const double* duv1, NK_SURFACE* srf, double* out)
{
    double end[2] = {uv1[0], uv1[1]}, dom[4] = {0, 0, 0, 0};
    const bool has_dom = srf && nk_domain(srf, dom) == 0;
    const int form[2] = {srf ? srf->formu : 0, srf ? srf->formv : 0};
    for (int k = 0; k < 2 && has_dom; ++k) {
        const double period = dom[k + 2] - dom[k];
        if (form[k] > 0 && period > 0 && std::fabs(end[k] - uv0[k]) > 0.5 * period)
            end[k] += end[k] < uv0[k] ? period : -period;
    }
    nk_herm2_eval(frac, uv0, duv0, end, duv1, out);
    for (int k = 0; k < 2 && has_dom; ++k) {
        const double period = dom[k + 2] - dom[k];
        if (form[k] > 0 && period > 0) {
            if (out[k] < dom[k])
                out[k] += period;
            else if (out[k] > dom[k + 2])
                out[k] -= period;
        }
    }
}

int nk_fil_section(const NK_FIL_SFSF* fil, NK_FIL_SPAN* sp, const double* mid,
                   const double* dir, int* err)
{
    double frac = 0.5;
    for (int k = 0; k < 4; ++k, frac /= 2) {
        *sp->tm = *sp->t0 + (*sp->t1 - *sp->t0) * frac;
        seam_herm(frac, sp->uvA0, sp->duvA0, sp->uvA1, sp->duvA1, fil->offA, sp->uvAm);
        seam_herm(frac, sp->uvB0, sp->duvB0, sp->uvB1, sp->duvB1, fil->offB, sp->uvBm);
        const int q = nk_fil_section_iter(fil, sp, mid, dir, nk_tol.dist);
        if (q == 0)
            continue;
        double PA[3], PB[3], NA[3], NB[3];
        if (q < 0) {
            // Not converged: a warning, and a section in the middle of the
            // span's parameters.
            raise_err(1, 1, err);
            *err = 0;
            *sp->tm = (*sp->t0 + *sp->t1) / 2;
            seam_herm(0.5, sp->uvA0, sp->duvA0, sp->uvA1, sp->duvA1, fil->offA, sp->uvAm);
            seam_herm(0.5, sp->uvB0, sp->duvB0, sp->uvB1, sp->duvB1, fil->offB, sp->uvBm);
            if (!off_normal(fil->offA, sp->uvAm, PA, NA) ||
                !off_normal(fil->offB, sp->uvBm, PB, NB) || nk_v_unit_cross(NB, NA, sp->Tm) != 0)
                break;
            nk_v_mid(PA, PB, sp->Cm, 3);
            // The parameters' midpoints, on the same side of a seam.
            const double still[2] = {0, 0};
            seam_herm(0.5, sp->uvA0, still, sp->uvA1, still, fil->offA, sp->uvAm);
            seam_herm(0.5, sp->uvB0, still, sp->uvB1, still, fil->offB, sp->uvBm);
            if (nk_eval_srf_pt(sp->uvAm[0], sp->uvAm[1], fil->srfA, sp->PAm) < 0 ||
                nk_eval_srf_pt(sp->uvBm[0], sp->uvBm[1], fil->srfB, sp->PBm) < 0)
                break;
            return -1;
        }
        double SuA[3], SvA[3], SuB[3], SvB[3];
        if (nk_eval_srf_d1(sp->uvAm[0], sp->uvAm[1], fil->offA, PA, SuA, SvA) < 0 ||
            nk_eval_srf_d1(sp->uvBm[0], sp->uvBm[1], fil->offB, PB, SuB, SvB) < 0)
            break;
        int e = 0;
        if (!unit_normal(SuA, SvA, NA) || !unit_normal(SuB, SvB, NB) ||
            nk_v_unit_cross(NB, NA, sp->Tm) != 0 || nk_srf_dir_uv(sp->Tm, SuA, SvA, sp->duvAm, &e) ||
            nk_srf_dir_uv(sp->Tm, SuB, SvB, sp->duvBm, &e) ||
            !contact_at(fil->srfA, sp->uvAm, sp->duvAm, sp->PAm, sp->TAm) ||
            !contact_at(fil->srfB, sp->uvBm, sp->duvBm, sp->PBm, sp->TBm))
            break;
        return 1;
    }
    raise_err(2, 2, err);
    return 0;
}

int nk_fil_q_straight(const double* P0, const double* T0, const double* P1, const double* T1,
                      const double* Pm, double ftol)
{
    if (nk_v_dist_sq(P0, P1, 3) < 1e-12 && nk_v_dist_sq(P0, Pm, 3) < 1e-12 &&
        nk_v_dist_sq(P1, Pm, 3) < 1e-12)
        return 1;
    const double tol = nk_tol.dist, f2 = ftol * ftol;
    double d[3], X[3];
    nk_v_sub(Pm, P0, d, 3);
    const double b = nk_v_dot(d, T0, 3);
    nk_v_add_sc(P0, b, T0, X, 3);
    if (!(b >= tol) || !(nk_v_dist_sq(X, Pm, 3) <= f2))
        return 0;
    nk_v_sub(Pm, P1, d, 3);
    const double e1 = nk_v_dot(d, T1, 3);
    nk_v_add_sc(P1, e1, T1, X, 3);
    if (!(e1 <= -tol) || !(nk_v_dist_sq(X, Pm, 3) <= f2))
        return 0;
    const double c2 = nk_v_dist_sq(P0, P1, 3);
    if (c2 >= 1e-12) {
        const double c = std::sqrt(c2);
        double U[3];
        nk_v_sub(P1, P0, U, 3);
        nk_v_scale(1 / c, U, U, 3);
        nk_v_sub(Pm, P0, d, 3);
        const double e = nk_v_dot(d, U, 3);
        nk_v_add_sc(P0, e, U, X, 3);
        if (!(e >= tol && e <= c - tol) || !(nk_v_dist_sq(X, Pm, 3) <= f2))
            return 0;
    }
    return 1;
}

int nk_fil_span_code(const double* P0, const double* T0, const double* P1, const double* T1,
                     const double* Pm, double ftol)
{
    return nk_fil_q_straight(P0, T0, P1, T1, Pm, ftol) ? 1 : 0;
}

int nk_fil_pcrv_code(const double* P0, const double* M, const double* P2, const double* D0,
                     const double* D2)
{
    double U[2];
    nk_v_sub(P2, P0, U, 2);
    if (!nk_v_unit(U, 2))
        return 0;
    const double N[2] = {-U[1], U[0]};
    double f[2], d[2];
    nk_v_sub(M, P0, d, 2);
    nk_v_add_sc(P0, nk_v_dot(d, U, 2), U, f, 2);
    double mu[2];
    const double* P[2] = {P0, P2};
    const double* D[2] = {D0, D2};
    for (int k = 0; k < 2; ++k) {
        const double fd = nk_v_dot(N, D[k], 2);
        const double den = 1 - fd * fd;
        nk_v_sub(f, P[k], d, 2);
        mu[k] = std::fabs(den) <= kFlat ? 0.0
                                         : (fd * nk_v_dot(d, D[k], 2) - nk_v_dot(d, N, 2)) / den;
    }
    nk_v_sub(M, f, d, 2);
    const double o = nk_v_dot(d, N, 2);
    const double tol = nk_tol.dist;
    if (std::fabs(mu[0]) < 1e-4 && std::fabs(mu[1]) < 1e-4 && std::fabs(o) < 1e-4)
        return 1;
    if (mu[0] > 1e-5 && mu[1] > 1e-5 && tol < o && o < std::fmin(mu[0], mu[1]) - tol)
        return 2;
    if (mu[0] < -1e-5 && mu[1] < -1e-5 && -tol > o && o > std::fmax(mu[0], mu[1]) + tol)
        return 2;
    return 0;
}

int nk_fil_span_pcrv(const double* uv0, const double* uv1, const double* duv0,
                     const double* duv1, const double* uvm, double t0, double t1, double* pts,
                     int* err)
{
    if (!(t1 > t0))
        return 0;
    const int k = nk_fil_pcrv_code(uv0, uvm, uv1, duv0, duv1);
    double P1[2] = {uvm[0], uvm[1]}, w = 1;
    if (k == 1 && nk_q_conic_line(uv0, duv0, uvm, uv1, duv1, 0.1 * nk_tol.dist, 2)) {
        // The straight piece: a line raised to degree 2.
        if (nk_v_dist(uv0, uv1, 2) < nk_tol.dist)
            return 0;
        nk_v_mid(uv0, uv1, P1, 2);
    } else if (k == 2) {
        nk_conic_tan_2d(uv0, duv0, uvm, uv1, duv1, P1, &w, err);
        if (*err)
            return 0;
    }
    pts[0] = uv0[0], pts[1] = uv0[1], pts[2] = 1;
    pts[3] = P1[0], pts[4] = P1[1], pts[5] = w;
    pts[6] = uv1[0], pts[7] = uv1[1], pts[8] = 1;
    return 1;
}

void nk_fil_arc_mid(const double* PA, const double* PAd, const double* C, const double* Cd,
                    const double* PB, const double* PBd, double* X, double* Xd, double* w)
{
    double a[3], b[3], ad[3], bd[3];
    nk_v_sub(PA, C, a, 3);
    nk_v_sub(PB, C, b, 3);
    nk_v_sub(PAd, Cd, ad, 3);
    nk_v_sub(PBd, Cd, bd, 3);
    const double aa = nk_v_dot(a, a, 3), bb = nk_v_dot(b, b, 3), ab = nk_v_dot(a, b, 3);
    const double D = aa * bb - ab * ab;
    *w = 1;
    if (!(std::fabs(D) > ab * ab * 0x1p-52) || !(ab <= aa) || !(bb >= ab)) {
        nk_v_mid(PA, PB, X, 3);
        nk_v_mid(PAd, PBd, Xd, 3);
        return;
    }
    // X - C = s a + r b: where the section's tangent lines at PA and PB meet.
    const double s = (aa - ab) * bb / D, r = (bb - ab) * aa / D;
    const double aad = 2 * nk_v_dot(a, ad, 3), bbd = 2 * nk_v_dot(b, bd, 3);
    const double abd = nk_v_dot(ad, b, 3) + nk_v_dot(a, bd, 3);
    const double Dd = aad * bb + aa * bbd - 2 * ab * abd;
    const double sd = ((aad - abd) * bb + (aa - ab) * bbd - s * Dd) / D;
    const double rd = ((bbd - abd) * aa + (bb - ab) * aad - r * Dd) / D;
    double o[3];
    nk_v_lin2(s, a, r, b, o, 3);
    nk_v_add(C, o, X, 3);
    for (int k = 0; k < 3; ++k)
        Xd[k] = Cd[k] + sd * a[k] + s * ad[k] + rd * b[k] + r * bd[k];
    const double oo = nk_v_dot(o, o, 3), ao = nk_v_dot(a, o, 3), bo = nk_v_dot(b, o, 3);
    const double K = 2 * (2 * oo - aa - bb);
    const double G = 4 * (bo - bb - aa + ao);
    const double disc = G * G - 4 * K * (2 * ab - bb - aa);
    // K is 4 r^2 tan^2 of half the arc's angle: an arc too flat for the
    // weight to be found keeps the chord's, at every size of the section.
    if (std::fabs(2 * K) > 1e-5 * (aa + bb) && disc >= 0) {
        const double v = (std::sqrt(disc) + 4 * (aa + bb - bo - ao)) / std::fabs(2 * K);
        // A weight that is not positive would give no arc: keep the chord's.
        if (v > 0 && std::isfinite(v))
            *w = v;
    }
}

double nk_fil_norm_sin(const double* Su1, const double* Sv1, const double* Su2,
                       const double* Sv2)
{
    double N1[3], N2[3], X[3];
    nk_v_cross(Su1, Sv1, N1);
    nk_v_cross(Su2, Sv2, N2);
    const double l = nk_v_len(N1, 3) * nk_v_len(N2, 3);
    if (!(l > 0))
        return 1.0;
    return nk_v_len(nk_v_cross(N1, N2, X), 3) / l;
}

int nk_fil_fit_seg(NK_FIL_SFSF* fil, NK_FIL_SEG* seg, int refine_on, double tolA, int* err)
{
    if (!seg->sec0)
        return 0;
    Fit f;
    NK_FIL_SEC* s = seg->sec0;
    int spans = 0;
    for (;;) {
        // A section where the spine leaves a patch pair starts no span: the
        // next section is the coincident entering point.
        while (s->code > 0 && s != seg->secn)
            s = s->next;
        if (s == seg->secn)
            break;
        NK_FIL_SPAN sp;
        NK_FIL_MID mid;
        nk_fil_span_init(&sp, &mid);
        nk_fil_span_bind(&sp, s, s->next);
        if (!span_add(fil, f, &sp, spans == 0, err) || *err)
            return 0;
        ++spans;
        if (refine_on && (!refine(1, fil, f, &sp, tolA, err) || *err))
            return 0;
        s = s->next;
    }
    if (!spans)
        return 1;
    int closed[6] = {0, 0, 0, 0, 0, 0};
    close_fit(f, fil->ftol, fil->srfA, fil->srfB, closed);
    NK_SPLINE* c[5] = {};
    for (int k = 0; k < 3; ++k)
        c[k] = build_crv(f.t, f.c3[k], 3, closed[k]);
    for (int k = 0; k < 2; ++k)
        c[3 + k] = build_crv(f.t, f.c2[k], 2, closed[3 + k]);
    NK_SURFACE* srf = build_srf(f);
    bool ok = srf != nullptr;
    for (NK_SPLINE* b : c)
        ok = ok && b;
    if (!ok) {
        for (NK_SPLINE*& b : c)
            if (b)
                nk_bs_free(&b);
        if (srf)
            nk_free((void**)&srf);
        return 0;
    }
    if (closed[5])
        srf->formu = 1;
    NK_SPLINE** dst[5] = {&seg->crv, &seg->crvA, &seg->crvB, &seg->pcrvA, &seg->pcrvB};
    for (int k = 0; k < 5; ++k) {
        if (*dst[k])
            nk_bs_free(dst[k]);
        *dst[k] = c[k];
    }
    if (seg->srf)
        nk_free((void**)&seg->srf);
    seg->srf = srf;
    return 1;
}

void nk_fil_fit_segs(NK_FIL_SFSF* fil, int refine_on, double tolA, int* err)
{
    NK_FIL_SEG* s = fil->segs;
    if (!s)
        return;
    do {
        if (s->sec0)
            nk_fil_fit_seg(fil, s, refine_on, tolA, err);
        if (*err)
            return;
        s = s->next;
    } while (s != fil->segs);
}
