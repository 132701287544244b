// nk_eval_srf: evaluation of kernel surfaces: points and mixed partials of
// a span by tensor-product de Boor (rational surfaces through the quotient
// rule), planar bilinear patches, one-patch surfaces in power form, the
// unit square against the domain, and unit normals with the pole fallback
// and normal curvature.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_eval_int.h"
#include "kernel/construct/nk_construct.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Work tables, grown on demand, never shrunk: R = max(33, degree + 1)
// knots each way (2R), an output pointer list of R(R+1)/2 entries, R row
// pointers, and a grid of R x R points of G doubles.
static int tab_R;
static int tab_G;
static double* tab_ku;
static double* tab_kv;
static double** tab_list;
static double** tab_rowp;
static double* tab_grid;
static bool tab_exit_registered;

static void free_tables()
{
    std::free(tab_ku);
    std::free(tab_kv);
    std::free(tab_list);
    std::free(tab_rowp);
    std::free(tab_grid);
    tab_ku = tab_kv = tab_grid = nullptr;
    tab_list = tab_rowp = nullptr;
    tab_R = tab_G = 0;
}

void nk_eval_tab_free()
{
    free_tables();
    tab_exit_registered = false;
}

// Points are at least 4 doubles wide; wider surfaces (a file may hold any
// dimension) widen the grid instead of overrunning it.
static int grow(int mu, int mv, int g)
{
    const int R = std::max(33, std::max(mu, mv) + 1);
    const int G = std::max(4, g);
    if (tab_grid && R <= tab_R && G <= tab_G)
        return 0;
    const int nR = std::max(R, tab_R), nG = std::max(G, tab_G);
    free_tables();
    tab_ku = (double*)std::calloc(2 * (size_t)nR, sizeof(double));
    tab_kv = (double*)std::calloc(2 * (size_t)nR, sizeof(double));
    tab_list = (double**)std::calloc((size_t)nR * (nR + 1) / 2, sizeof(double*));
    tab_rowp = (double**)std::calloc((size_t)nR + 1, sizeof(double*));
    tab_grid = (double*)std::calloc((size_t)nR * nR * nG, sizeof(double));
    if (!tab_ku || !tab_kv || !tab_list || !tab_rowp || !tab_grid) {
        free_tables();
        return -1;
    }
    tab_R = nR;
    tab_G = nG;
    if (!tab_exit_registered)
        tab_exit_registered = nk_at_exit(nk_eval_tab_free) == 0;
    return 1;
}

int nk_eval_tab_init(int mu, int mv)
{
    return grow(mu, mv, 4);
}

static double* cell(int i, int j)
{
    return tab_grid + ((size_t)i * tab_R + j) * tab_G;
}

static int list_count(int du, int dv)
{
    int n = 0;
    for (int j = 0; j <= dv; ++j)
        n += std::max(0, nk_srf_kmax(du, dv, j) + 1);
    return n;
}

// The point and the n first partials listed after it (T[0], T[1..n]) made
// plain by the weight w at T[0][dim]; D the dimension when fixed (3, the
// usual one, unrolled), 0 for dim.
template <int D>
static inline void rat_first(double** T, int n, int dim, double w)
{
    const int d = D > 0 ? D : dim;
#pragma GCC unroll 4
    for (int c = 0; c < d; ++c)
        T[0][c] /= w;
    for (int i = 1; i <= n; ++i) {
        double* S = T[i];
        const double f = S[d];
        if (f != 0.0)
#pragma GCC unroll 4
            for (int c = 0; c < d; ++c)
                S[c] -= f * T[0][c];
#pragma GCC unroll 4
        for (int c = 0; c < d; ++c)
            S[c] /= w;
    }
}

int nk_rat_drv_srf(int du, int dv, double** T, int dim)
{
    if (!T || !T[0])
        return -1;
    const double w = T[0][dim];
    if (w == 0.0)
        return -1;
    // The point with at most its first partials (the usual requests): the
    // loop below with its single terms written out, the same arithmetic.
    if (du <= 1 && dv <= 1) {
        const int n = du + dv == 2 ? 2 : du + dv;  // (1, 1) lists S, Su, Sv
        if (dim == 3)
            rat_first<3>(T, n, dim, w);
        else
            rat_first<0>(T, n, dim, w);
        return 0;
    }
    int small[66];
    std::vector<int> big;
    int* off = small;
    if (dv + 2 > 66) {
        big.resize((size_t)dv + 2);
        off = big.data();
    }
    off[0] = 0;
    for (int j = 0; j <= dv; ++j)
        off[j + 1] = off[j] + std::max(0, nk_srf_kmax(du, dv, j) + 1);
    auto at = [&](int k, int j) { return T[off[j] + k]; };
    for (int c = 0; c < dim; ++c)
        T[0][c] /= w;
    // Lower orders first, so that every term subtracted is already plain.
    for (int tot = 1; tot <= du + dv; ++tot)
        for (int j = 0; j <= std::min(dv, tot); ++j) {
            const int k = tot - j;
            if (k > nk_srf_kmax(du, dv, j))
                continue;
            double* S = at(k, j);
            for (int p = 0; p <= k; ++p)
                for (int q = 0; q <= j; ++q) {
                    if (p == 0 && q == 0)
                        continue;
                    const double f = nk_v_binom(k, p) * nk_v_binom(j, q) * at(p, q)[dim];
                    if (f == 0.0)
                        continue;
                    const double* L = at(k - p, j - q);
                    for (int c = 0; c < dim; ++c)
                        S[c] -= f * L[c];
                }
            for (int c = 0; c < dim; ++c)
                S[c] /= w;
        }
    return 0;
}

// Gathers one direction's 2m knots around the span starting at p (the
// span is [k[m-1], k[m]]), reversed when rev.
static bool gather_knots(NK_SNODE* p, int m, bool along_u, bool rev, double* k)
{
    for (int i = 0; i < m - 1; ++i) {
        p = along_u ? p->uprev : p->vprev;
        if (!p)
            return false;
    }
    for (int i = 0; i < 2 * m; ++i) {
        const NK_KNOT* c = p ? (along_u ? p->u : p->v) : nullptr;
        if (!c)
            return false;
        k[rev ? 2 * m - 1 - i : i] = *c;
        p = along_u ? p->unext : p->vnext;
    }
    return true;
}

// Homogeneous partials of the current span into the work grid: cell(k, j)
// holds S(k, j) for k <= max(du, mu), j <= max(dv, mv) (orders above the
// degrees zero). -1 on a span of zero length or missing data.
static int span_to_grid(double u, double v, int du, int dv, NK_SURFACE* srf)
{
    const int mu = srf->mu, mv = srf->mv;
    const int g = srf->dim + (srf->ratu || srf->ratv ? 1 : 0);
    NK_SNODE* p = srf->node;
    if (mu < 1 || mv < 1 || srf->dim < 1 || !p || !p->unext || !p->vnext || !p->u || !p->v ||
        !p->unext->u || !p->vnext->v)
        return -1;
    const double u0 = *p->u, u1 = *p->unext->u, v0 = *p->v, v1 = *p->vnext->v;
    if (u0 == u1 || v0 == v1)
        return -1;
    if (grow(std::max(mu, du), std::max(mv, dv), g) < 0)
        return -1;
    // Per direction, a parameter on the far half reverses the layout so the
    // recursion runs from the far end.
    const bool ru = u1 - u <= u - u0, rv = v1 - v <= v - v0;
    if (!gather_knots(p, mu, true, ru, tab_ku) || !gather_knots(p, mv, false, rv, tab_kv))
        return -1;
    const bool to_hom = (srf->ratu || srf->ratv) && srf->ratu != -1 && srf->ratv != -1;
    NK_SNODE* col = p;
    for (int i = 0; i <= mu; ++i, col = col->unext) {
        if (!col)
            return -1;
        NK_SNODE* q = col;
        for (int j = 0; j <= mv; ++j, q = q->vnext) {
            if (!q || !q->Pw)
                return -1;
            double* d = cell(ru ? mu - i : i, rv ? mv - j : j);
            const double* src = q->Pw;
            if (to_hom) {
                for (int c = 0; c < g - 1; ++c)
                    d[c] = src[c] * src[g - 1];
                d[g - 1] = src[g - 1];
            } else {
                for (int c = 0; c < g; ++c)
                    d[c] = src[c];
            }
        }
    }
    const double tiny = nk_tol.tiny2;
    const int lu = std::min(mu, du), lv = std::min(mv, dv);
    // The u recursion is the same for every column, and a row of the grid
    // holds its columns side by side: one pass over whole rows shares the
    // blend factors (the padding between points only carries zeros).
    for (int i = 0; i <= mu; ++i)
        tab_rowp[i] = cell(i, 0);
    nk_deboor_rows(u, mu, lu, mv * tab_G + g, tab_ku, tab_rowp, tiny);
    for (int i = 0; i <= lu; ++i) {
        for (int j = 0; j <= mv; ++j)
            tab_rowp[j] = cell(i, j);
        nk_deboor_rows(v, mv, lv, g, tab_kv, tab_rowp, tiny);
    }
    if (du > mu || dv > mv)
        for (int i = 0; i <= std::max(mu, du); ++i)
            for (int j = 0; j <= std::max(mv, dv); ++j)
                if (i > mu || j > mv)
                    std::memset(cell(i, j), 0, (size_t)g * sizeof(double));
    return 0;
}

// The fixed evaluator for degrees mu, mv and point length g, or null
// (nk_eval_srf_u1.cpp to nk_eval_srf_u3.cpp).
static NkSrfFixed srf_fixed_for(int mu, int mv, int g)
{
    static const NkSrfFixed (*const by_mu[3])[3] = {nk_srf_fixed_u1, nk_srf_fixed_u2,
                                                    nk_srf_fixed_u3};
    if (mu < 1 || mu > 3 || mv < 1 || mv > 3 || (g != 3 && g != 4))
        return nullptr;
    return by_mu[mu - 1][g - 3][mv - 1];
}

// nk_eval_srf_span through the work tables: any degrees and requests.
int nk_eval_srf_span_tab(double u, double v, int du, int dv, NK_SURFACE* srf, double** D)
{
    if (span_to_grid(u, v, du, dv, srf) < 0)
        return -1;
    const int n = list_count(du, dv);
    double** T = tab_list;
    int idx = 0;
    for (int j = 0; j <= dv; ++j)
        for (int k = 0; k <= nk_srf_kmax(du, dv, j); ++k)
            T[idx++] = cell(k, j);
    if ((srf->ratu || srf->ratv) && nk_rat_drv_srf(du, dv, T, srf->dim) < 0)
        return -1;
    if (D)
        for (int i = 0; i < n; ++i)
            if (D[i])
                std::memcpy(D[i], T[i], (size_t)srf->dim * sizeof(double));
    return 1;
}

// nk_eval_srf_span, inlined into the entry points with fixed requests.
static inline int srf_span_eval(double u, double v, int du, int dv, NK_SURFACE* srf, double** D)
{
    if (!srf)
        return 0;
    if (du < 0)
        du = 0;
    if (dv < 0)
        dv = 0;
    // A procedural evaluator answers 1 done, 0 failed: the failure is -1
    // here, as for every other surface.
    if (srf->sub && nk_sub_find(&srf->sub, 38))
        return nk_eval_srf_prc(u, v, du, dv, srf, D) > 0 ? 1 : -1;
    const int mu = srf->mu, mv = srf->mv;
    if (du <= mu && dv <= mv)
        if (NkSrfFixed fixed = srf_fixed_for(mu, mv, srf->dim + (srf->ratu || srf->ratv ? 1 : 0)))
            return fixed(u, v, du, dv, srf, D);
    return nk_eval_srf_span_tab(u, v, du, dv, srf, D);
}

int nk_eval_srf_span(double u, double v, int du, int dv, NK_SURFACE* srf, double** D)
{
    return srf_span_eval(u, v, du, dv, srf, D);
}

// The output list of a grid walked from its origin, in listing order; a
// missing link gives NULL entries. Small requests stay on the stack.
struct GridList {
    double* small[64];
    std::vector<double*> big;
    double** p = small;
};

static double** grid_list(NK_DRV_NODE* grid, int du, int dv, GridList& out)
{
    const int n = list_count(du, dv);
    if (n > 64) {
        out.big.assign((size_t)n, nullptr);
        out.p = out.big.data();
    }
    double** list = out.p;
    int idx = 0;
    NK_DRV_NODE* row = grid;
    for (int j = 0; j <= dv; ++j) {
        NK_DRV_NODE* nd = row;
        for (int k = 0; k <= nk_srf_kmax(du, dv, j); ++k) {
            list[idx++] = nd ? nd->Pw : nullptr;
            nd = nd ? nd->unext : nullptr;
        }
        row = row ? row->vnext : nullptr;
    }
    return list;
}

int nk_eval_srf_span_grid(double u, double v, int du, int dv, NK_SURFACE* srf,
                          NK_DRV_NODE* grid)
{
    if (!srf)
        return 0;
    GridList D;
    return nk_eval_srf_span(u, v, std::max(du, 0), std::max(dv, 0), srf,
                            grid_list(grid, std::max(du, 0), std::max(dv, 0), D));
}

int nk_eval_srf_grid(double u, double v, int du, int dv, NK_SURFACE* srf, NK_DRV_NODE* grid)
{
    if (!srf)
        return 0;
    const int loc = nk_srf_locate(srf, &u, &v);
    return nk_eval_srf_span_grid(u, v, du, dv, srf, grid) < 0 ? -1 : loc;
}

int nk_srf_is_bilin(const NK_SURFACE* srf)
{
    if (!srf || (srf->stype != 1 && srf->stype != 21))
        return 0;
    if (nk_sub_find((NK_SUB_STR**)&srf->sub, 38))
        return 0;
    return srf->mu == 1 && srf->mv == 1 && srf->nu == 1 && srf->nv == 1 && !srf->ratu &&
                   !srf->ratv
               ? 1
               : 0;
}

int nk_srf_bilin_pt(double u, double v, const NK_SURFACE* srf, double* P)
{
    if (!srf || !P || !srf->node0 || !srf->node0->unext || !srf->node0->vnext ||
        !srf->node0->unext->vnext)
        return 0;
    const NK_SNODE* n00 = srf->node0;
    const NK_SNODE* n10 = n00->unext;
    const NK_SNODE* n01 = n00->vnext;
    const NK_SNODE* n11 = n10->vnext;
    if (!n00->Pw || !n10->Pw || !n01->Pw || !n11->Pw)
        return 0;
    const double u0 = *n00->u, u1 = *n10->u, v0 = *n00->v, v1 = *n01->v;
    const double s = u1 - u0 > 0 ? (u - u0) / (u1 - u0) : u;
    const double r = v1 - v0 > 0 ? (v - v0) / (v1 - v0) : v;
    for (int c = 0; c < srf->dim; ++c)
        P[c] = (1 - r) * (1 - s) * n00->Pw[c] + (1 - r) * s * n10->Pw[c] +
               r * (1 - s) * n01->Pw[c] + r * s * n11->Pw[c];
    const double tol = 1e-10;
    return s >= -tol && s <= 1 + tol && r >= -tol && r <= 1 + tol ? 1 : 0;
}

int nk_eval_srf_pt(double u, double v, NK_SURFACE* srf, double* P)
{
    if (!srf)
        return 0;
    // Only planes and plane quadrilaterals can be bilinear patches.
    if ((srf->stype == 1 || srf->stype == 21) && nk_srf_is_bilin(srf))
        return nk_srf_bilin_pt(u, v, srf, P);
    const int loc = nk_srf_locate(srf, &u, &v);
    double* D[1] = {P};
    return srf_span_eval(u, v, 0, 0, srf, D) < 0 ? -1 : loc;
}

int nk_eval_srf_d1(double u, double v, NK_SURFACE* srf, double* P, double* Su, double* Sv)
{
    if (!srf)
        return 0;
    const int loc = nk_srf_locate(srf, &u, &v);
    double* D[3] = {P, Su, Sv};
    return srf_span_eval(u, v, 1, 1, srf, D) < 0 ? -1 : loc;
}

int nk_eval_srf_d2(double u, double v, NK_SURFACE* srf, double* P, double* Su, double* Sv,
                   double* Suu, double* Suv, double* Svv)
{
    if (!srf)
        return 0;
    const int loc = nk_srf_locate(srf, &u, &v);
    double* D[6] = {P, Su, Suu, Sv, Suv, Svv};
    return srf_span_eval(u, v, 2, 2, srf, D) < 0 ? -1 : loc;
}

// ---- power form --------------------------------------------------------------

// b += s a over G values (G 0: n of them).
template <int G>
static inline void axpy(double s, const double* a, double* b, int n)
{
    if constexpr (G > 0) {
#pragma GCC unroll 4
        for (int i = 0; i < G; ++i)
            b[i] += s * a[i];
    } else {
        for (int i = 0; i < n; ++i)
            b[i] += s * a[i];
    }
}

// The patch's control points into the grid table, then synthetic division
// in v along every row and in u down the columns needed: cell(k, j)
// becomes the Taylor coefficient of order (k, j) at (x, y). Each row
// (column) sees its steps in the same order; the rows (columns) are
// interleaved, as they do not depend on one another, so the steps overlap.
// -1 when a control point is missing.
template <int G>
static int taylor_grid(const NK_SNODE* n0, double x, double y, int mu, int mv, int du, int dv,
                       int g)
{
    double* const grid = tab_grid;
    const size_t R = (size_t)tab_R, W = (size_t)tab_G;
    auto at = [&](int i, int j) { return grid + ((size_t)i * R + (size_t)j) * W; };
    const NK_SNODE* col = n0;
    for (int i = 0; i <= mu; ++i, col = col->unext) {
        if (!col)
            return -1;
        const NK_SNODE* q = col;
        for (int j = 0; j <= mv; ++j, q = q->vnext) {
            if (!q || !q->Pw)
                return -1;
            double* c = at(i, j);
            if constexpr (G > 0) {
#pragma GCC unroll 4
                for (int k = 0; k < G; ++k)
                    c[k] = q->Pw[k];
            } else {
                std::memcpy(c, q->Pw, (size_t)g * sizeof(double));
            }
        }
    }
    const int pv = std::min(dv, mv);
    for (int k = 0; k <= pv; ++k)
        for (int l = mv; l >= k + 1; --l)
            for (int i = 0; i <= mu; ++i)
                axpy<G>(y, at(i, l), at(i, l - 1), g);
    auto pu = [&](int j) { return std::min(std::min(du, mu), std::max(du, dv) - j); };
    const int pu0 = pu(0);  // the largest: pu falls with j
    for (int k = 0; k <= pu0; ++k)
        for (int l = mu; l >= k + 1; --l)
            for (int j = 0; j <= pv && k <= pu(j); ++j)
                axpy<G>(x, at(l, j), at(l - 1, j), g);
    return 0;
}

// x to the power k (k >= 0) as std::pow gives it; the cases that are exact
// (k 0 or 1, x 1, the common unit-domain scale) skip the library call.
static inline double ipow(double x, int k)
{
    return k == 0 ? 1.0 : k == 1 || x == 1.0 ? x : std::pow(x, k);
}

int nk_eval_pow_srf_grid(double u, double v, int du, int dv, NK_SURFACE* srf,
                         NK_DRV_NODE* grid)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    du = std::max(du, 0);
    dv = std::max(dv, 0);
    const NK_SNODE* n0 = srf->node0;
    if (!n0->unext || !n0->vnext)
        return -1;
    const double u0 = *n0->u, u1 = *n0->unext->u, v0 = *n0->v, v1 = *n0->vnext->v;
    GridList list;
    double** D = grid_list(grid, du, dv, list);
    const int dim = srf->dim;
    if (nk_sub_find(&srf->sub, 38)) {
        if (srf->stype != NK_POWER01)
            return nk_eval_srf_span_grid(u, v, du, dv, srf, grid);
        const double su = u0 * (1 - u) + u1 * u, sv = v0 * (1 - v) + v1 * v;
        const int rc = nk_eval_srf_span_grid(su, sv, du, dv, srf, grid);
        int idx = 0;
        for (int j = 0; j <= dv; ++j)
            for (int k = 0; k <= nk_srf_kmax(du, dv, j); ++k, ++idx)
                if (D[idx])
                    nk_v_scale(ipow(u1 - u0, k) * ipow(v1 - v0, j), D[idx], D[idx], dim);
        return rc;
    }
    const int mu = srf->mu, mv = srf->mv;
    const bool rat = srf->ratu || srf->ratv;
    const int g = dim + (rat ? 1 : 0);
    if (grow(std::max(mu, du), std::max(mv, dv), g) < 0)
        return -1;
    double x = u, y = v, su = 1.0, sv = 1.0;
    if (srf->stype != NK_POWER01) {
        if (u1 != u0) {
            x = (u - u0) / (u1 - u0);
            su = 1.0 / (u1 - u0);
        }
        if (v1 != v0) {
            y = (v - v0) / (v1 - v0);
            sv = 1.0 / (v1 - v0);
        }
    }
    const int rc = g == 3   ? taylor_grid<3>(n0, x, y, mu, mv, du, dv, g)
                   : g == 4 ? taylor_grid<4>(n0, x, y, mu, mv, du, dv, g)
                            : taylor_grid<0>(n0, x, y, mu, mv, du, dv, g);
    if (rc < 0)
        return -1;
    for (int j = 0; j <= dv; ++j)
        for (int k = 0; k <= nk_srf_kmax(du, dv, j); ++k)
            if (k > mu || j > mv)
                std::memset(cell(k, j), 0, (size_t)g * sizeof(double));
    if (rat) {
        // Taylor coefficients of a quotient: a convolution with the weight's.
        const double w = cell(0, 0)[dim];
        if (w == 0.0)
            return -1;
        for (int tot = 0; tot <= du + dv; ++tot)
            for (int j = 0; j <= std::min(dv, tot); ++j) {
                const int k = tot - j;
                if (k > nk_srf_kmax(du, dv, j))
                    continue;
                double* S = cell(k, j);
                for (int p = 0; p <= std::min(k, mu); ++p)
                    for (int q = 0; q <= std::min(j, mv); ++q) {
                        if (p == 0 && q == 0)
                            continue;
                        nk_v_axmy(cell(p, q)[dim], cell(k - p, j - q), S, dim);
                    }
                nk_v_scale(1.0 / w, S, S, dim);
            }
    }
    int idx = 0;
    double fj = 1.0;
    for (int j = 0; j <= dv; ++j) {
        if (j > 0)
            fj *= j;
        double fk = 1.0;
        for (int k = 0; k <= nk_srf_kmax(du, dv, j); ++k, ++idx) {
            if (k > 0)
                fk *= k;
            if (!D[idx])
                continue;
            if (!rat && (k > mu || j > mv))
                nk_v_zero(D[idx], dim);
            else
                nk_v_scale(fk * fj * ipow(su, k) * ipow(sv, j), cell(k, j), D[idx], dim);
        }
    }
    return 1;
}

// ---- the unit square ---------------------------------------------------------

void nk_srf_uv_from_01(const double* st, const NK_SURFACE* srf, double* uv)
{
    if (!st || !srf || !uv || !srf->node0 || !srf->noden)
        return;
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    uv[0] = (1 - st[0]) * u0 + st[0] * u1;
    uv[1] = (1 - st[1]) * v0 + st[1] * v1;
}

int nk_srf_uv_to_01(double* st, const NK_SURFACE* srf, const double* uv)
{
    if (!st || !srf || !uv || !srf->node0 || !srf->noden)
        return 1;
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    int rc = 0;
    if (u1 - u0 == 0.0) {
        st[0] = 0.5;
        rc = 1;
    } else {
        st[0] = (uv[0] - u0) / (u1 - u0);
    }
    if (v1 - v0 == 0.0) {
        st[1] = 0.5;
        rc = 1;
    } else {
        st[1] = (uv[1] - v0) / (v1 - v0);
    }
    return rc;
}

// ---- normals and normal curvature ------------------------------------------

static double box_diag(const NK_SURFACE* srf)
{
    const NK_MMBOX* b = srf->box;
    if (!b || !b->min || !b->max || b->max[0] < b->min[0])
        return 1.0;
    const double d = nk_v_dist(b->min, b->max, srf->dim);
    return d > 0 ? d : 1.0;
}

int nk_srf_norm_calc(double u, double v, NK_SURFACE* srf, const double* Su, const double* Sv,
                     const double* Suv, double* N)
{
    if (N)
        nk_v_zero(N, 3);
    // Only a 3-D surface has a normal; its partials are 3 doubles wide.
    if (!srf || srf->dim != 3 || !Su || !Sv || !N || !srf->node0 || !srf->noden)
        return -1;
    const double diag = box_diag(srf);
    int code = nk_v_cross_chk(Su, Sv, N);
    int rc = -1;
    if (nk_v_len(N, 3) != 0.0) {
        nk_v_unit(N, 3);
        rc = code ? 1 : 0;
    }
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    const double e = nk_tol.eps10 * diag;
    const bool su_small = e >= nk_v_len(Su, 3) * (u1 - u0);
    const bool sv_small = e >= nk_v_len(Sv, 3) * (v1 - v0);
    if (!su_small && !sv_small)
        return rc;
    if (!srf->poleu && !srf->polev)
        return rc;
    const double kt = nk_tol.knot;
    int side = 0;
    if (std::fabs(v - v0) <= kt && (srf->polev == 1 || srf->polev == 3))
        side = 1;
    else if (std::fabs(u - u1) <= kt && (srf->poleu == 2 || srf->poleu == 3))
        side = 2;
    else if (std::fabs(v - v1) <= kt && (srf->polev == 2 || srf->polev == 3))
        side = 3;
    else if (std::fabs(u - u0) <= kt && (srf->poleu == 1 || srf->poleu == 3))
        side = 4;
    if (!side || !nk_q_srf_pole(srf, side - 1))
        return rc;
    if (((side == 1 || side == 3) && !su_small) || ((side == 2 || side == 4) && !sv_small))
        return rc;
    double buf[6][4];
    if (!Suv) {
        double uu = u, vv = v;
        if (srf->formu > 0)
            nk_v_wrap_snap(u0, u1, &uu);
        if (srf->formv > 0)
            nk_v_wrap_snap(v0, v1, &vv);
        double* D[6] = {buf[0], buf[1], buf[2], buf[3], buf[4], buf[5]};
        if (nk_eval_srf_span(uu, vv, 2, 2, srf, D) < 0)
            return rc;
        Suv = buf[4];
    }
    // The mixed partial takes the vanishing partial's place, ordered so that
    // the normal agrees with the regular points nearby.
    switch (side) {
    case 1: code = nk_v_cross_chk(Suv, Sv, N); break;
    case 2: code = nk_v_cross_chk(Suv, Su, N); break;
    case 3: code = nk_v_cross_chk(Sv, Suv, N); break;
    default: code = nk_v_cross_chk(Su, Suv, N); break;
    }
    if (nk_v_len(N, 3) == 0.0) {
        nk_v_zero(N, 3);
        return -1;
    }
    nk_v_unit(N, 3);
    return code ? 1 : 0;
}

int nk_srf_norm_d2(double u, double v, NK_SURFACE* srf, double* P, double* Su, double* Sv,
                   double* Suu, double* Suv, double* Svv, double* N)
{
    if (!srf || srf->dim != 3 || !N)
        return -1;
    double w[6][3];
    double* D[6] = {P ? P : w[0], Su ? Su : w[1], Suu ? Suu : w[2],
                    Sv ? Sv : w[3], Suv ? Suv : w[4], Svv ? Svv : w[5]};
    nk_srf_locate(srf, &u, &v);
    if (nk_eval_srf_span(u, v, 2, 2, srf, D) < 0) {
        nk_v_zero(N, 3);
        return -1;
    }
    return nk_srf_norm_calc(u, v, srf, D[1], D[3], D[4], N);
}

int nk_srf_norm_d1(double u, double v, NK_SURFACE* srf, double* P, double* Su, double* Sv,
                   double* N)
{
    if (!srf || srf->dim != 3 || !N)
        return -1;
    double w[3][3];
    double* D[3] = {P ? P : w[0], Su ? Su : w[1], Sv ? Sv : w[2]};
    nk_srf_locate(srf, &u, &v);
    if (nk_eval_srf_span(u, v, 1, 1, srf, D) < 0) {
        nk_v_zero(N, 3);
        return -1;
    }
    return nk_srf_norm_calc(u, v, srf, D[1], D[2], nullptr, N);
}

int nk_srf_norm(double u, double v, NK_SURFACE* srf, double* N)
{
    return nk_srf_norm_d1(u, v, srf, nullptr, nullptr, nullptr, N);
}

int nk_srf_pt_norm(double u, double v, NK_SURFACE* srf, double* P, double* N)
{
    return nk_srf_norm_d1(u, v, srf, P, nullptr, nullptr, N);
}

int nk_srf_mid_norm(NK_SURFACE* srf, double* P, double* N)
{
    if (!srf || !srf->node0 || !srf->noden)
        return -1;
    const double u = 0.5 * (*srf->node0->u + *srf->noden->u);
    const double v = 0.5 * (*srf->node0->v + *srf->noden->v);
    return nk_srf_pt_norm(u, v, srf, P, N);
}

int nk_srf_span_norm(NK_SRF_NORM* rec)
{
    // The record holds 3-D points: a surface of another dimension has no
    // normal and would overrun them.
    if (!rec || !rec->srf || rec->srf->dim != 3)
        return 0;
    NK_SURFACE* srf = rec->srf;
    NK_DRV_NODE local[3];
    NK_DRV_NODE* grid = rec->grid;
    if (!grid)
        grid = nk_set_drv_grid1(&local[0], &local[1], &local[2], rec->P, rec->Su, rec->Sv);
    const int rc = srf->stype == NK_POWER || srf->stype == NK_POWER01
                       ? nk_eval_pow_srf_grid(rec->uv[0], rec->uv[1], 1, 1, srf, grid)
                       : nk_eval_srf_span_grid(rec->uv[0], rec->uv[1], 1, 1, srf, grid);
    if (rc < 0 || !grid->unext || !grid->vnext)
        return 0;
    if (grid != &local[0]) {
        nk_v_copy(grid->Pw, rec->P, 3);
        nk_v_copy(grid->unext->Pw, rec->Su, 3);
        nk_v_copy(grid->vnext->Pw, rec->Sv, 3);
    }
    nk_v_cross(rec->Su, rec->Sv, rec->N);
    if (nk_v_len(rec->N, 3) <= nk_tol.eps)
        return 0;
    nk_v_unit(rec->N, 3);
    return 1;
}

static int crvtr_fail(int errnum, double* k, int* err)
{
    int word = 0;
    if (nk_err_hook)
        nk_err_hook(4245, errnum, 904, 2, &word);
    if (k)
        *k = 0.0;
    if (err)
        *err = errnum;
    return -1;
}

int nk_srf_norm_crvtr(double du, double dv, int flip, NK_DRV_NODE* grid, double* k, int* err)
{
    if (k)
        *k = 0.0;
    if (!grid || !grid->unext || !grid->vnext || !grid->unext->unext || !grid->vnext->vnext ||
        !(grid->unext->vnext || grid->vnext->unext))
        return crvtr_fail(1, k, err);
    const double* Su = grid->unext->Pw;
    const double* Suu = grid->unext->unext->Pw;
    const double* Sv = grid->vnext->Pw;
    const double* Svv = grid->vnext->vnext->Pw;
    const double* Suv = grid->unext->vnext ? grid->unext->vnext->Pw : grid->vnext->unext->Pw;
    double N[3];
    nk_v_cross(Su, Sv, N);
    const double len = nk_v_len(N, 3);
    if (len < nk_tol.eps)
        return crvtr_fail(1, k, err);
    nk_v_scale((flip ? -1.0 : 1.0) / len, N, N, 3);
    const double L = nk_v_dot(N, Suu, 3), M = nk_v_dot(N, Suv, 3), Nn = nk_v_dot(N, Svv, 3);
    const double E = nk_v_dot(Su, Su, 3), F = nk_v_dot(Su, Sv, 3), G = nk_v_dot(Sv, Sv, 3);
    const double den = E * du * du + 2 * F * du * dv + G * dv * dv;
    if (std::fabs(den) < nk_tol.eps)
        return crvtr_fail(2, k, err);
    if (k)
        *k = (L * du * du + 2 * M * du * dv + Nn * dv * dv) / den;
    return 0;
}

int nk_srf_plane_crvtr(const double* uv, const double* D, int neg, int swap,
                       NK_SURFACE* srf, double* k, int* err)
{
    if (k)
        *k = 0.0;
    if (!uv || !D || !srf || srf->dim != 3) {
        if (err)
            *err = 1;
        return -1;
    }
    double u = uv[0], v = uv[1];
    NK_DRV_GRID2 g;
    NK_DRV_NODE* grid = nk_init_drv_grid2(&g);
    double duv[2];
    // T = N x D (D x N with swap), turned into a parameter direction.
    auto direction = [&]() {
        double N[3], T[3];
        nk_v_cross(grid->unext->Pw, grid->vnext->Pw, N);
        if (swap)
            nk_v_cross(D, N, T);
        else
            nk_v_cross(N, D, T);
        if (neg == 1)
            nk_v_neg(T, T, 3);
        int e = 0;
        return nk_srf_dir_uv(T, grid->unext->Pw, grid->vnext->Pw, duv, &e) == 0;
    };
    const int loc = nk_eval_srf_grid(u, v, 2, 2, srf, grid);
    if (loc < 0 || !direction()) {
        if (err)
            *err = 1;
        return -1;
    }
    if (loc == 1) {
        NK_SNODE* before = srf->node;
        nk_srf_locate(srf, &u, &v);
        nk_srf_find_span_dir(u, v, duv[0], duv[1], srf);
        if (srf->node != before) {
            if (nk_eval_srf_span_grid(u, v, 2, 2, srf, grid) < 0 || !direction()) {
                if (err)
                    *err = 1;
                return -1;
            }
        }
    }
    int e = 0;
    if (nk_srf_norm_crvtr(duv[0], duv[1], swap, grid, k, &e) != 0) {
        if (err)
            *err = 2;
        return -1;
    }
    return 0;
}
