// nk_eval_srf_fixed.h: the surface span evaluators for fixed degrees (1 to
// 3 each way) and point length (3 or 4), fully unrolled (kernel internal).
// Only nk_eval_srf_u1.cpp to nk_eval_srf_u3.cpp include it, one u degree
// each: the 72 unrolled layouts took about 85 s of CPU to compile as one
// unit, the last of a cold build; the three compile side by side, each on
// its own (scripts/unity_groups.py keeps them out of the batches).
#pragma once

#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_eval_int.h"

#include <algorithm>
#include <cmath>

// span_to_grid and the listing of nk_eval_srf_span for fixed degrees MU, MV
// (1 to 3) and point length G (3 or 4), with du <= MU and dv <= MV: the same
// knots, layout and arithmetic on a local grid, the knots and points read
// straight from the snode walk. Returns -1 on a span of zero length or
// missing data, else 1.
// The blend factors of one direction's de Boor triangle (level by level)
// and of its derivative passes, for degree M, l derivatives, knots k laid
// out for parameter t. The triangle's denominators are known to exceed the
// tolerance (nk_knots_long).
template <int M>
__attribute__((always_inline)) inline void srf_factors(double t, int l, const double* k,
                                                       double tiny, double* f, double* fd)
{
    int n = 0;
#pragma GCC unroll 4
    for (int r = 1; r <= M; ++r)
#pragma GCC unroll 4
        for (int j = 0; j <= M - r; ++j, ++n) {
            const double a = k[j + r - 1], b = k[j + M];
            f[n] = (t - a) / (b - a);
        }
    n = 0;
    for (int i = 1; i <= l; ++i)
        for (int r = l; r >= i; --r, ++n) {
            const double a = k[M + r - i];
            const double den = a - t;
            fd[n] = std::fabs(den) <= tiny ? 0.0 : (M - i + 1) / den;
        }
}

// One direction's de Boor triangle and derivative passes on the M + 1
// points P (G doubles each, stride S doubles), with the factors of
// srf_factors.
template <int M, int G, int S>
__attribute__((always_inline)) inline void srf_deboor_line(int l, const double* f,
                                                           const double* fd, double* P)
{
    int n = 0;
#pragma GCC unroll 4
    for (int r = 1; r <= M; ++r)
#pragma GCC unroll 4
        for (int j = 0; j <= M - r; ++j, ++n)
#pragma GCC unroll 4
            for (int c = 0; c < G; ++c)
                P[j * S + c] = P[j * S + c] + f[n] * (P[(j + 1) * S + c] - P[j * S + c]);
    n = 0;
    for (int i = 1; i <= l; ++i)
        for (int r = l; r >= i; --r, ++n)
#pragma GCC unroll 4
            for (int c = 0; c < G; ++c)
                P[r * S + c] = (P[r * S + c] - P[(r - 1) * S + c]) * fd[n];
}

// The tensor-product evaluation on the gathered knots and points (pw: u
// index major), laid out in reverse in u when RU and in v when RV: in u
// along each column of points, then in v along each row needed. Each point
// gets the blends of the kernel's row passes, factors computed once.
template <int MU, int MV, int G, bool RU, bool RV>
__attribute__((always_inline)) inline int srf_deboor_fixed(double u, double v, int du, int dv,
                                                           const double* knu, const double* knv,
                                                           const double* const* pw, bool to_hom,
                                                           const NK_SURFACE* srf, double** D)
{
    double ku[2 * MU], kv[2 * MV];
#pragma GCC unroll 8
    for (int i = 0; i < 2 * MU; ++i)
        ku[i] = knu[RU ? 2 * MU - 1 - i : i];
#pragma GCC unroll 8
    for (int i = 0; i < 2 * MV; ++i)
        kv[i] = knv[RV ? 2 * MV - 1 - i : i];
    const double tiny = nk_tol.tiny2;
    const int lu = std::min(MU, du), lv = std::min(MV, dv);
    double fu[MU * (MU + 1) / 2], fdu[MU * (MU + 1) / 2 + 1];
    double fv[MV * (MV + 1) / 2], fdv[MV * (MV + 1) / 2 + 1];
    srf_factors<MU>(u, lu, ku, tiny, fu, fdu);
    srf_factors<MV>(v, lv, kv, tiny, fv, fdv);
    // grid[i][j]: u order i after the u pass, v position j.
    double grid[MU + 1][MV + 1][G];
#pragma GCC unroll 4
    for (int j = 0; j <= MV; ++j) {
        double col[MU + 1][G];
#pragma GCC unroll 4
        for (int i = 0; i <= MU; ++i) {
            const double* src = pw[(RU ? MU - i : i) * (MV + 1) + (RV ? MV - j : j)];
            if (to_hom) {
#pragma GCC unroll 4
                for (int c = 0; c < G - 1; ++c)
                    col[i][c] = src[c] * src[G - 1];
                col[i][G - 1] = src[G - 1];
            } else {
#pragma GCC unroll 4
                for (int c = 0; c < G; ++c)
                    col[i][c] = src[c];
            }
        }
        srf_deboor_line<MU, G, G>(lu, fu, fdu, col[0]);
        for (int i = 0; i <= lu; ++i)
#pragma GCC unroll 4
            for (int c = 0; c < G; ++c)
                grid[i][j][c] = col[i][c];
    }
    for (int i = 0; i <= lu; ++i)
        srf_deboor_line<MV, G, G>(lv, fv, fdv, grid[i][0]);
    double* T[(MU + 1) * (MV + 1)];
    int n = 0;
    for (int j = 0; j <= dv; ++j)
        for (int k = 0; k <= nk_srf_kmax(du, dv, j); ++k)
            T[n++] = grid[k][j];
    const bool rat = srf->ratu || srf->ratv;
    if (rat && nk_rat_drv_srf(du, dv, T, srf->dim) < 0)
        return -1;
    // dim is G, or G - 1 with the weight.
    if (D)
        for (int i = 0; i < n; ++i)
            if (double* out = D[i]) {
#pragma GCC unroll 4
                for (int c = 0; c < G - 1; ++c)
                    out[c] = T[i][c];
                if (!rat)
                    out[G - 1] = T[i][G - 1];
            }
    return 1;
}

// One direction's 2m knots around the span starting at p, in natural
// order; false when a node or cell is missing.
template <int M, bool ALONG_U>
__attribute__((always_inline)) inline bool gather_knots_fixed(const NK_SNODE* p, double* k)
{
#pragma GCC unroll 4
    for (int i = 0; i < M - 1; ++i) {
        p = ALONG_U ? p->uprev : p->vprev;
        if (!p)
            return false;
    }
#pragma GCC unroll 8
    for (int i = 0; i < 2 * M; ++i) {
        const NK_KNOT* c = p ? (ALONG_U ? p->u : p->v) : nullptr;
        if (!c)
            return false;
        k[i] = *c;
        p = ALONG_U ? p->unext : p->vnext;
    }
    return true;
}

// The walk of srf_span_fixed for one layout (each layout has its own, so
// that the compiler does not load the points of all four before choosing).
template <int MU, int MV, int G, bool RU, bool RV>
__attribute__((always_inline)) inline int srf_walk_fixed(double u, double v, int du, int dv,
                                                         NK_SURFACE* srf, double** D)
{
    const NK_SNODE* p = srf->node;
    double knu[2 * MU], knv[2 * MV];
    if (!gather_knots_fixed<MU, true>(p, knu) || !gather_knots_fixed<MV, false>(p, knv))
        return -1;
    const double* pw[(MU + 1) * (MV + 1)];
    const NK_SNODE* col = p;
#pragma GCC unroll 4
    for (int i = 0; i <= MU; ++i, col = col->unext) {
        if (!col)
            return -1;
        const NK_SNODE* q = col;
#pragma GCC unroll 4
        for (int j = 0; j <= MV; ++j, q = q->vnext) {
            if (!q || !q->Pw)
                return -1;
            pw[i * (MV + 1) + j] = q->Pw;
        }
    }
    // Knot intervals within the tolerance (only in odd records) take the
    // work tables, whose arithmetic is the same.
    const double tiny = nk_tol.tiny2;
    if (!nk_knots_long<MU>(knu, tiny) || !nk_knots_long<MV>(knv, tiny))
        return nk_eval_srf_span_tab(u, v, du, dv, srf, D);
    const bool to_hom = (srf->ratu || srf->ratv) && srf->ratu != -1 && srf->ratv != -1;
    return srf_deboor_fixed<MU, MV, G, RU, RV>(u, v, du, dv, knu, knv, pw, to_hom, srf, D);
}

template <int MU, int MV, int G>
__attribute__((always_inline)) inline int srf_span_fixed(double u, double v, int du, int dv,
                                                         NK_SURFACE* srf, double** D)
{
    const NK_SNODE* p = srf->node;
    if (srf->dim < 1 || !p || !p->unext || !p->vnext || !p->u || !p->v || !p->unext->u ||
        !p->vnext->v)
        return -1;
    const double u0 = *p->u, u1 = *p->unext->u, v0 = *p->v, v1 = *p->vnext->v;
    if (u0 == u1 || v0 == v1)
        return -1;
    // Per direction, a parameter on the far half lays the knots and points
    // out from the far end.
    const bool ru = u1 - u <= u - u0, rv = v1 - v <= v - v0;
    if (ru)
        return rv ? srf_walk_fixed<MU, MV, G, true, true>(u, v, du, dv, srf, D)
                  : srf_walk_fixed<MU, MV, G, true, false>(u, v, du, dv, srf, D);
    return rv ? srf_walk_fixed<MU, MV, G, false, true>(u, v, du, dv, srf, D)
              : srf_walk_fixed<MU, MV, G, false, false>(u, v, du, dv, srf, D);
}

// The fixed-size evaluation, compiled apart for the requests the kernel
// makes most: the point, and the point with first partials.
#if NK_EVAL_SPECIALISE
template <int MU, int MV, int G>
static __attribute__((flatten)) int srf_span_fixed_at(double u, double v, int du, int dv,
                                                      NK_SURFACE* srf, double** D)
{
    if (du == 0 && dv == 0)
        return srf_span_fixed<MU, MV, G>(u, v, 0, 0, srf, D);
    if (du == 1 && dv == 1)
        return srf_span_fixed<MU, MV, G>(u, v, 1, 1, srf, D);
    return srf_span_fixed<MU, MV, G>(u, v, du, dv, srf, D);
}
#else
template <int MU, int MV, int G>
static int srf_span_fixed_at(double u, double v, int du, int dv, NK_SURFACE* srf, double** D)
{
    return srf_span_fixed<MU, MV, G>(u, v, du, dv, srf, D);
}
#endif

// The evaluators of u degree MU: [point length - 3][v degree - 1].
#define NK_SRF_FIXED_TABLE(MU)                                                                 \
    {                                                                                          \
        {srf_span_fixed_at<MU, 1, 3>, srf_span_fixed_at<MU, 2, 3>, srf_span_fixed_at<MU, 3, 3>}, \
        {srf_span_fixed_at<MU, 1, 4>, srf_span_fixed_at<MU, 2, 4>, srf_span_fixed_at<MU, 3, 4>}, \
    }
