// nk_eval_crv: evaluation of kernel curves: locating the spline and span of
// a curve parameter, one span of a spline with any number of derivatives by
// de Boor's algorithm (rational splines through the quotient rule), one-span
// splines kept in power form, and the small entry points the kernel calls.
#include "src/zk_print.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_eval_int.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Work tables shared by every routine here, grown on demand, never shrunk:
// rows 0 .. R of C + 1 doubles, their row pointers and 2R knots.
static int tab_rows;  // R, 0 while nothing is allocated
static int tab_cols;  // C
static double* tab_data;
static double** tab_row;
static double* tab_knot;
static bool tab_exit_registered;

static void free_tables()
{
    std::free(tab_data);
    std::free(tab_row);
    std::free(tab_knot);
    tab_data = nullptr;
    tab_row = nullptr;
    tab_knot = nullptr;
    tab_rows = tab_cols = 0;
}

void nk_crv_tab_free()
{
    free_tables();
    // The exit list drops its handlers once run: register again on next use.
    tab_exit_registered = false;
}

int nk_crv_tab_init(int rows, int cols)
{
    if (rows <= tab_rows && cols <= tab_cols && tab_data)
        return 0;
    const int R = std::max(std::max(rows, tab_rows), 6);
    const int C = std::max(std::max(cols, tab_cols), 4);
    free_tables();
    tab_data = (double*)std::calloc((size_t)(R + 1) * (C + 1), sizeof(double));
    tab_row = (double**)std::calloc((size_t)R + 1, sizeof(double*));
    tab_knot = (double*)std::calloc(2 * (size_t)R, sizeof(double));
    if (!tab_data || !tab_row || !tab_knot) {
        free_tables();
        return -1;
    }
    for (int i = 0; i <= R; ++i)
        tab_row[i] = tab_data + (size_t)i * (C + 1);
    tab_rows = R;
    tab_cols = C;
    if (!tab_exit_registered)
        tab_exit_registered = nk_at_exit(nk_crv_tab_free) == 0;
    return 1;
}

// ---- location ----------------------------------------------------------------

// True also when a knot cell is missing, which is checked before either is
// read.
static bool span_empty(const NK_NODE* nd)
{
    return !nd || !nd->next || !nd->t || !nd->next->t || nd->t == nd->next->t ||
           *nd->t == *nd->next->t;
}

static double bs_start(const NK_SPLINE* bs) { return *bs->node0->t; }
static double bs_end(const NK_SPLINE* bs) { return *bs->noden->t; }

static bool bs_usable(const NK_SPLINE* bs)
{
    return bs && bs->node0 && bs->noden && bs->node0->t && bs->noden->t;
}

int nk_crv_locate(NK_CURVE* crv, double* t)
{
    if (!crv || !crv->bs0 || !t || !bs_usable(crv->bs0))
        return -1;
    if (!crv->bs)
        crv->bs = crv->bs0;
    NK_SPLINE* bs = crv->bs;
    if (!bs_usable(bs))
        return -1;
    // Fast path: evaluators step along a curve, so the parameter usually
    // stays in the span located last. The span's end belongs to it only at
    // the curve's end: an interior knot or a joint between splines is
    // evaluated in the span to its right, whichever span was current before.
    NK_NODE* nd = bs->node;
    const bool last_bs = bs == crv->bs0->prev || bs->next == crv->bs0 || !bs->next;
    if (nd && *t >= bs_start(bs) && *t <= bs_end(bs) && !span_empty(nd) &&
        *t >= *nd->t && (*t < *nd->next->t || (nd->next->t == bs->noden->t && last_bs)) &&
        *nd->t >= bs_start(bs) && *nd->t < bs_end(bs))
        return 1;

    NK_SPLINE* first = crv->bs0;
    NK_SPLINE* last = first->prev ? first->prev : first;
    if (!bs_usable(last))
        return -1;
    const double c0 = bs_start(first), c1 = bs_end(last);
    if (crv->form > 0 || (first == last && first->form > 0))
        nk_v_wrap_snap(c0, c1, t);

    if (first != last) {
        if (*t < bs_end(first)) {
            bs = first;
        } else if (*t >= bs_start(last)) {
            bs = last;
        } else {
            for (int guard = 0; guard <= crv->nbs + 1 && bs != first && *t < bs_start(bs);
                 ++guard)
                bs = bs->prev;
            for (int guard = 0; guard <= crv->nbs + 1 && bs != last && *t >= bs_end(bs);
                 ++guard)
                bs = bs->next;
        }
        if (!bs_usable(bs))
            return -1;
        crv->bs = bs;
    } else {
        bs = first;
        crv->bs = bs;
    }

    if (bs->n > 1) {
        NK_NODE* lastspan = bs->noden->prev;
        if (!bs->node0->next || !bs->node0->next->t || !lastspan || !lastspan->t)
            return -1;
        if (*t < *bs->node0->next->t) {
            nd = bs->node0;
        } else if (*t >= *lastspan->t) {
            nd = lastspan;
        } else {
            nd = span_empty(bs->node) ? bs->node0 : bs->node;
            while (nd != bs->node0 && nd->prev && nd->t && *t < *nd->t)
                nd = nd->prev;
            while (nd != lastspan && nd->next && nd->next->t && *t >= *nd->next->t)
                nd = nd->next;
        }
        bs->node = nd;
    } else {
        bs->node = bs->node0;
    }
    return *t >= c0 && *t <= c1 ? 1 : 0;
}

// ---- span evaluation ---------------------------------------------------------

// Level r combines rows j and j+1 into row j for j = 0 .. m - r, so the
// far-side edge of the triangle survives: row j ends as the blossom of t
// (m - j times) with the j knots from k[m] on. Differences of neighbouring
// edge rows then give the derivatives, the far knots keeping the
// denominators long when the layout puts t on the near half of the span.
void nk_deboor_rows(double t, int m, int l, int g, const double* k, double** rows, double eps)
{
    for (int r = 1; r <= m; ++r)
        for (int j = 0; j <= m - r; ++j) {
            const double a = k[j + r - 1], b = k[j + m];
            const double den = b - a;
            const double f = std::fabs(den) <= eps ? 1.0 : (t - a) / den;
            double* __restrict p = rows[j];
            const double* __restrict q = rows[j + 1];
            for (int c = 0; c < g; ++c)
                p[c] = p[c] + f * (q[c] - p[c]);
        }
    for (int i = 1; i <= l; ++i)
        for (int r = l; r >= i; --r) {
            const double u = k[m + r - i];
            const double den = u - t;
            const double f = std::fabs(den) <= eps ? 0.0 : (m - i + 1) / den;
            double* __restrict p = rows[r];
            const double* __restrict q = rows[r - 1];
            for (int c = 0; c < g; ++c)
                p[c] = (p[c] - q[c]) * f;
        }
}

int nk_rat_drv_bs(int nd, double** D, int dim)
{
    const double w = D[0][dim];
    if (w == 0.0)
        return -1;
    for (int c = 0; c < dim; ++c)
        D[0][c] /= w;
    for (int i = 1; i <= nd; ++i) {
        for (int j = 1; j <= i; ++j) {
            const double f = nk_v_binom(i, j) * D[j][dim];
            if (f != 0.0)
                for (int c = 0; c < dim; ++c)
                    D[i][c] -= f * D[i - j][c];
        }
        for (int c = 0; c < dim; ++c)
            D[i][c] /= w;
    }
    return 0;
}

// Evaluates the span at bs->node into the work rows 0 .. l (homogeneous
// when rational and not converted). g is the stored point length; as_stored
// keeps rat 1 points as they are. Returns -1 on a zero-length span or
// missing data, else the number of derivative rows computed (min(l, m)).
static int span_to_rows(double t, int l, const NK_SPLINE* bs, int g, bool as_stored)
{
    const int m = bs->m;
    const NK_NODE* node = bs->node;
    if (m < 1 || span_empty(node))
        return -1;
    const double t0 = *node->t, t1 = *node->next->t;
    if (t0 == t1)
        return -1;
    if (nk_crv_tab_init(std::max(m, l), g) < 0)
        return -1;
    const bool reverse = t - t0 > t1 - t;
    double* k = tab_knot;
    const NK_NODE* p = node;
    for (int i = 0; i < m - 1; ++i) {
        p = p->prev;
        if (!p || !p->t)
            return -1;
    }
    for (int i = 0; i < 2 * m; ++i, p = p->next) {
        if (!p || !p->t)
            return -1;
        k[reverse ? 2 * m - 1 - i : i] = *p->t;
    }
    const bool to_hom = bs->rat == 1 && !as_stored;
    p = node;
    for (int i = 0; i <= m; ++i, p = p->next) {
        if (!p || !p->Pw)
            return -1;
        double* row = tab_row[reverse ? m - i : i];
        std::memcpy(row, p->Pw, (size_t)g * sizeof(double));
        if (to_hom)
            for (int c = 0; c < g - 1; ++c)
                row[c] *= p->Pw[g - 1];
    }
    const int n = std::min(l, m);
    nk_deboor_rows(t, m, n, g, k, tab_row, nk_tol.eps);
    for (int i = m + 1; i <= l; ++i)
        std::memset(tab_row[i], 0, (size_t)g * sizeof(double));
    return n;
}

static int eval_bs_span_tables(double t, int nd, NK_SPLINE* bs, double** D);

// Binomial coefficients of the quotient rule up to the third order.
static constexpr double kBinom[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};

// The de Boor triangle and the derivative rows of eval_span_fixed on the
// gathered knots kn and points pw, laid out in reverse order when REVERSE,
// then the quotient rule of nk_rat_drv_bs when rational and the rows copied
// to D. Every denominator of the triangle is known to exceed the tolerance
// (see nk_knots_long), so none is tested. L >= 0 fixes the number of
// derivative rows l at compile time. The rows stay local (nothing takes
// their address), so the compiler keeps them in registers.
template <int M, int G, bool REVERSE, int L>
__attribute__((always_inline)) inline int deboor_fixed(double t, int l, const double* kn,
                                                       const double* const* pw, int rat,
                                                       double** D)
{
    if constexpr (L >= 0)
        l = L;
    // Laid out from the nearer end; rational points stored apart from their
    // weights are made homogeneous on the way.
    double k[2 * M];
    double rows[M + 1][G];
#pragma GCC unroll 8
    for (int i = 0; i < 2 * M; ++i)
        k[i] = kn[REVERSE ? 2 * M - 1 - i : i];
    if (rat == 1) {
#pragma GCC unroll 4
        for (int i = 0; i <= M; ++i) {
            const double* q = pw[REVERSE ? M - i : i];
#pragma GCC unroll 4
            for (int c = 0; c < G - 1; ++c)
                rows[i][c] = q[c] * q[G - 1];
            rows[i][G - 1] = q[G - 1];
        }
    } else {
#pragma GCC unroll 4
        for (int i = 0; i <= M; ++i)
#pragma GCC unroll 4
            for (int c = 0; c < G; ++c)
                rows[i][c] = pw[REVERSE ? M - i : i][c];
    }
    const double eps = nk_tol.eps;
#pragma GCC unroll 4
    for (int r = 1; r <= M; ++r)
#pragma GCC unroll 4
        for (int j = 0; j <= M - r; ++j) {
            const double a = k[j + r - 1], b = k[j + M];
            const double den = b - a;
            const double f = (t - a) / den;
#pragma GCC unroll 4
            for (int c = 0; c < G; ++c)
                rows[j][c] = rows[j][c] + f * (rows[j + 1][c] - rows[j][c]);
        }
#pragma GCC unroll 4
    for (int i = 1; i <= M; ++i)
#pragma GCC unroll 4
        for (int r = M; r >= i; --r) {
            if (i > l || r > l)
                continue;
            const double u = k[M + r - i];
            const double den = u - t;
            const double f = std::fabs(den) <= eps ? 0.0 : (M - i + 1) / den;
#pragma GCC unroll 4
            for (int c = 0; c < G; ++c)
                rows[r][c] = (rows[r][c] - rows[r - 1][c]) * f;
        }
    if (rat) {
        // The quotient rule of nk_rat_drv_bs, step for step.
        constexpr int dim = G - 1;
        const double w = rows[0][dim];
        if (w == 0.0)
            return -1;
#pragma GCC unroll 4
        for (int c = 0; c < dim; ++c)
            rows[0][c] /= w;
#pragma GCC unroll 4
        for (int i = 1; i <= M; ++i) {
            if (i > l)
                break;
#pragma GCC unroll 4
            for (int j = 1; j <= i; ++j) {
                const double f = kBinom[i][j] * rows[j][dim];
                if (f != 0.0)
#pragma GCC unroll 4
                    for (int c = 0; c < dim; ++c)
                        rows[i][c] -= f * rows[i - j][c];
            }
#pragma GCC unroll 4
            for (int c = 0; c < dim; ++c)
                rows[i][c] /= w;
        }
    }
    if (D) {
        const int n = rat ? G - 1 : G;
#pragma GCC unroll 4
        for (int i = 0; i <= M; ++i) {
            if (i > l)
                break;
            if (double* out = D[i]) {
#pragma GCC unroll 4
                for (int c = 0; c < G - 1; ++c)
                    out[c] = rows[i][c];
                if (n == G)
                    out[G - 1] = rows[i][G - 1];
            }
        }
    }
    return 0;
}

// The span evaluation of span_to_rows and nk_eval_bs_span for a fixed
// degree M (1 to 3) and point length G (1 to 4), with l <= M derivative
// rows (L of them when L >= 0): the same knots, layout and arithmetic on
// local rows, the knots and points read straight from the node walk. The
// caller has checked the span (nk_eval_bs_span_checked). Returns -1 on
// missing data, else 0. Each layout has a walk of its own, so that the
// compiler does not load the points of both before choosing.
template <int M, int G, bool REVERSE, int L>
__attribute__((always_inline)) inline int walk_fixed(double t, int l, NK_SPLINE* bs, double** D)
{
    // The knots from M - 1 nodes before the span to M after it; the span's
    // node and the M after it hold the points.
    double kn[2 * M];
    const double* pw[M + 1];
    const NK_NODE* node = bs->node;
    const NK_NODE* p = node;
#pragma GCC unroll 4
    for (int i = 0; i < M - 1; ++i) {
        p = p->prev;
        if (!p || !p->t)
            return -1;
        kn[M - 2 - i] = *p->t;
    }
    p = node;
#pragma GCC unroll 8
    for (int i = M - 1; i < 2 * M; ++i, p = p->next) {
        if (!p || !p->t || !p->Pw)
            return -1;
        kn[i] = *p->t;
        pw[i - M + 1] = p->Pw;
    }
    // Knot intervals within the tolerance (only in odd records) take the
    // work tables, whose arithmetic is the same.
    if (!nk_knots_long<M>(kn, nk_tol.eps))
        return eval_bs_span_tables(t, l, bs, D);
    return deboor_fixed<M, G, REVERSE, L>(t, l, kn, pw, bs->rat, D);
}

template <int M, int G, int L>
__attribute__((always_inline)) inline int eval_span_fixed(double t, int l, NK_SPLINE* bs,
                                                          double** D)
{
    // Laid out from the nearer end of the span.
    const NK_NODE* node = bs->node;
    const double t0 = *node->t, t1 = *node->next->t;
    return t - t0 > t1 - t ? walk_fixed<M, G, true, L>(t, l, bs, D)
                           : walk_fixed<M, G, false, L>(t, l, bs, D);
}

// The point alone is compiled apart with its count of rows fixed.
template <int M, int G>
static __attribute__((flatten)) int eval_span_fixed_at(double t, int l, NK_SPLINE* bs,
                                                       double** D)
{
    return l == 0 ? eval_span_fixed<M, G, 0>(t, 0, bs, D) : eval_span_fixed<M, G, -1>(t, l, bs, D);
}

using SpanFixed = int (*)(double, int, NK_SPLINE*, double**);

// The fixed evaluator for degree m and point length g, or null.
static SpanFixed span_fixed_for(int m, int g)
{
    static const SpanFixed fixed[3][4] = {
        {eval_span_fixed_at<1, 1>, eval_span_fixed_at<1, 2>, eval_span_fixed_at<1, 3>,
         eval_span_fixed_at<1, 4>},
        {eval_span_fixed_at<2, 1>, eval_span_fixed_at<2, 2>, eval_span_fixed_at<2, 3>,
         eval_span_fixed_at<2, 4>},
        {eval_span_fixed_at<3, 1>, eval_span_fixed_at<3, 2>, eval_span_fixed_at<3, 3>,
         eval_span_fixed_at<3, 4>},
    };
    return m >= 1 && m <= 3 && g >= 1 && g <= 4 ? fixed[m - 1][g - 1] : nullptr;
}

// The fixed evaluator of a spline for l derivative rows: the common
// degrees and point lengths, not procedural, with no orders above the
// degree asked for. Null for the rest.
static inline SpanFixed span_fixed_of(const NK_SPLINE* bs, int l)
{
    return !bs->sub && bs->dim >= 1 && l <= bs->m
               ? span_fixed_for(bs->m, bs->dim + (bs->rat ? 1 : 0))
               : nullptr;
}

// nk_eval_bs_span through the work tables: any degree and point length.
static __attribute__((noinline)) int eval_bs_span_tables(double t, int nd, NK_SPLINE* bs,
                                                          double** D)
{
    if (bs->sub && nk_sub_find(&bs->sub, 23))
        return nk_eval_bs_prc(t, nd, bs, D) != 0 ? -3 : 0;
    const int dim = bs->dim;
    if (dim < 1 || bs->m < 1)
        return -1;
    int l = nd > 0 ? nd : 0;
    if (l > bs->m && !bs->rat) {
        // Orders above the degree of a polynomial vanish.
        if (D)
            for (int i = bs->m + 1; i <= l; ++i)
                if (D[i])
                    std::memset(D[i], 0, (size_t)dim * sizeof(double));
        l = bs->m;
    }
    const int g = dim + (bs->rat ? 1 : 0);
    if (span_to_rows(t, l, bs, g, false) < 0)
        return -1;
    if (bs->rat && nk_rat_drv_bs(l, tab_row, dim) != 0)
        return -1;
    if (D)
        for (int i = 0; i <= l; ++i)
            if (D[i])
                std::memcpy(D[i], tab_row[i], (size_t)dim * sizeof(double));
    return 0;
}

int nk_eval_bs_span(double t, int nd, NK_SPLINE* bs, double** D)
{
    if (!bs)
        return -4;
    // The common degrees and point lengths, not procedural, with no orders
    // above the degree asked for, go to the fixed evaluators.
    const int l = nd > 0 ? nd : 0;
    if (SpanFixed fixed = span_fixed_of(bs, l))
        return span_empty(bs->node) ? -1 : fixed(t, l, bs, D);
    return eval_bs_span_tables(t, nd, bs, D);
}

int nk_eval_bs_span_checked(double t, int nd, NK_SPLINE* bs, double** D)
{
    const int l = nd > 0 ? nd : 0;
    if (SpanFixed fixed = span_fixed_of(bs, l))
        return fixed(t, l, bs, D);
    return eval_bs_span_tables(t, nd, bs, D) < 0 ? -1 : 0;
}

int nk_eval_bs_span_pt(double t, NK_SPLINE* bs, double* P)
{
    double* D[1] = {P};
    return nk_eval_bs_span(t, 0, bs, D);
}

int nk_eval_bs_span_d1(double t, NK_SPLINE* bs, double* P, double* D1)
{
    double* D[2] = {P, D1};
    return nk_eval_bs_span(t, 1, bs, D);
}

int nk_eval_bs_span_d2(double t, NK_SPLINE* bs, double* P, double* D1, double* D2)
{
    double* D[3] = {P, D1, D2};
    return nk_eval_bs_span(t, 2, bs, D);
}

// Pointers of the first nd + 1 nodes of a derivative chain (NULL past its
// end). At most max(m, 6) orders: the chain form serves the fixed requests.
static int chain_ptrs(int nd, const NK_SPLINE* bs, NK_CPOINT* cpl, double** D)
{
    if (nd < 0)
        nd = 0;
    const int cap = std::max(bs->m, 6);
    if (nd > cap)
        nd = cap;
    NK_CPOINT* c = cpl;
    for (int k = 0; k <= nd; ++k) {
        D[k] = c ? c->Pw : nullptr;
        if (c)
            c = c->next;
    }
    return nd;
}

int nk_eval_bs_span_cpl(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl)
{
    if (!bs)
        return -4;
    double* D[34];
    double** Dp = D;
    double* heap[1] = {nullptr};
    const int cap = std::max(bs->m, 6);
    if (cap + 1 > 34) {
        Dp = (double**)std::calloc((size_t)cap + 1, sizeof(double*));
        if (!Dp)
            return -1;
        heap[0] = (double*)Dp;
    }
    nd = chain_ptrs(nd, bs, cpl, Dp);
    const int rc = nk_eval_bs_span(t, nd, bs, Dp);
    std::free(heap[0]);
    return rc;
}

int nk_eval_crv_cpl(double t, int nd, NK_CURVE* crv, NK_CPOINT* cpl)
{
    const int loc = nk_crv_locate(crv, &t);
    if (loc < 0)
        return -1;
    if (nk_eval_bs_span_cpl(t, nd, crv->bs, cpl) != 0)
        return -1;
    return loc;
}

static NK_CURVE one_crv;

NK_CURVE* nk_bs_as_crv(NK_SPLINE* bs)
{
    one_crv = NK_CURVE{};
    one_crv.rec = NK_CURVE_ID;
    if (!bs)
        return &one_crv;
    one_crv.dim = bs->dim;
    one_crv.nbs = 1;
    one_crv.form = bs->form > 0 ? 1 : 0;
    one_crv.bs0 = bs;
    one_crv.bs = bs;
    one_crv.box = bs->box;
    return &one_crv;
}

int nk_eval_bs_drv_cpl(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl)
{
    if (!bs)
        return -1;
    // A spline of a curve's ring is located on its own, not along the ring.
    NK_SPLINE* next = bs->next;
    NK_SPLINE* prev = bs->prev;
    bs->next = bs->prev = bs;
    const int rc = nk_eval_crv_cpl(t, nd, nk_bs_as_crv(bs), cpl);
    bs->next = next;
    bs->prev = prev;
    return rc;
}

int nk_eval_bs_hom(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl)
{
    if (!bs)
        return -4;
    // The stored rows themselves, weight included: a non-rational spline of
    // one more dimension for the call.
    const int rat = bs->rat, dim = bs->dim;
    if (rat) {
        bs->rat = 0;
        bs->dim = dim + 1;
    }
    const int rc = nk_eval_bs_span_cpl(t, nd, bs, cpl);
    bs->rat = rat;
    bs->dim = dim;
    return rc;
}

int nk_eval_bez_span_cpl(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl)
{
    if (!bs)
        return -2;
    NK_NODE* nd0 = bs->node;
    if (!nd0 || !nd0->next || !nd0->t || !nd0->next->t)
        return -1;
    const bool unit = bs->ctype == NK_BEZIER01;
    double a = 0, b = 0;
    if (unit) {
        a = *nd0->t;
        b = *nd0->next->t;
        *nd0->t = 0.0;
        *nd0->next->t = 1.0;
    }
    const int inside = t >= *nd0->t && t <= *nd0->next->t ? 1 : 0;
    const int rc = nk_eval_bs_span_cpl(t, nd, bs, cpl);
    if (unit) {
        *nd0->t = a;
        *nd0->next->t = b;
    }
    return rc != 0 ? -1 : inside;
}

// ---- power form --------------------------------------------------------------

int nk_eval_pow_bs(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl)
{
    if (!bs || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return -1;
    if (nd < 0)
        nd = 0;
    const int m = bs->m, dim = bs->dim;
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    if (nk_sub_find(&bs->sub, 23)) {
        if (bs->ctype != NK_POWER01)
            return nk_eval_bs_span_cpl(t, nd, bs, cpl) == 0 ? 0 : -1;
        const int rc = nk_eval_bs_span_cpl(t0 * (1 - t) + t1 * t, nd, bs, cpl);
        double s = 1.0;
        int i = 0;
        for (NK_CPOINT* c = cpl; c && i <= nd; c = c->next, ++i, s *= t1 - t0)
            if (c->Pw && i > 0)
                nk_v_scale(s, c->Pw, c->Pw, dim);
        return rc == 0 ? 0 : -1;
    }
    const int g = dim + (bs->rat ? 1 : 0);
    if (m < 0 || nk_crv_tab_init(std::max(nd, m), g) < 0)
        return -1;
    double x = t, scale = 1.0;
    if (bs->ctype != NK_POWER01 && t1 != t0) {
        x = (t - t0) / (t1 - t0);
        scale = 1.0 / (t1 - t0);
    }
    double** rows = tab_row;
    const NK_NODE* p = bs->node0;
    for (int i = 0; i <= m; ++i, p = p->next) {
        if (!p || !p->Pw)
            return -1;
        std::memcpy(rows[i], p->Pw, (size_t)g * sizeof(double));
    }
    // Repeated synthetic division: pass k leaves p^(k)(x) / k! in row k.
    const int top = std::min(m, nd);
    for (int k = 0; k <= top; ++k)
        for (int i = m - 1; i >= k; --i)
            for (int c = 0; c < g; ++c)
                rows[i][c] += x * rows[i + 1][c];
    double fact = 1.0;
    for (int i = 1; i <= top; ++i) {
        fact *= i;
        for (int c = 0; c < g; ++c)
            rows[i][c] *= fact;
    }
    for (int i = m + 1; i <= nd; ++i)
        std::memset(rows[i], 0, (size_t)g * sizeof(double));
    const int last = bs->rat ? nd : top;
    if (bs->rat) {
        // Quotient rule in place; a vanishing weight is taken as 1.
        const double w = rows[0][dim];
        const double inv = w < nk_tol.eps ? 1.0 : 1.0 / w;
        for (int c = 0; c < dim; ++c)
            rows[0][c] *= inv;
        for (int i = 1; i <= nd; ++i) {
            for (int j = 1; j <= i; ++j) {
                const double f = nk_v_binom(i, j) * rows[j][dim];
                for (int c = 0; c < dim; ++c)
                    rows[i][c] -= f * rows[i - j][c];
            }
            for (int c = 0; c < dim; ++c)
                rows[i][c] *= inv;
        }
    }
    NK_CPOINT* c = cpl;
    double s = 1.0;
    for (int i = 0; i <= nd && c; ++i, c = c->next, s *= scale) {
        if (!c->Pw)
            continue;
        if (i > last)
            nk_v_zero(c->Pw, dim);
        else
            nk_v_scale(s, rows[i], c->Pw, dim);
    }
    return 0;
}

int nk_eval_pow_bs_d1(double t, NK_SPLINE* bs, double* D1)
{
    if (!bs || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return -1;
    if (bs->rat || nk_sub_find(&bs->sub, 23)) {
        NK_CPOINT c0, c1;
        std::vector<double> P((size_t)bs->dim + 1);
        nk_set_drv_list1(&c0, &c1, P.data(), D1);
        return nk_eval_pow_bs(t, 1, bs, &c0);
    }
    const int m = bs->m, dim = bs->dim;
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    double x = t, scale = 1.0;
    if (bs->ctype != NK_POWER01 && std::fabs(t1 - t0) > nk_tol.eps) {
        x = (t - t0) / (t1 - t0);
        scale = 1.0 / (t1 - t0);
    }
    if (m < 1) {
        nk_v_zero(D1, dim);
        return 0;
    }
    // Coefficient pointers c1 .. cm.
    std::vector<const double*> c((size_t)m + 1);
    const NK_NODE* p = bs->node0;
    for (int i = 0; i <= m; ++i, p = p->next) {
        if (!p || !p->Pw)
            return -1;
        c[i] = p->Pw;
    }
    for (int k = 0; k < dim; ++k) {
        double r = m * c[m][k];
        for (int i = m - 1; i >= 1; --i)
            r = r * x + i * c[i][k];
        D1[k] = r * scale;
    }
    return 0;
}

NK_SPLINE* nk_bs_pow_deriv(NK_SPLINE* bs, NK_SPLINE* out)
{
    if (!bs || bs->m < 1 || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return nullptr;
    const int m = bs->m;
    const int g = bs->dim + (bs->rat ? 1 : 0);
    // The derivative keeps the polynomial variable of its source.
    if (!out)
        out = nk_bs_bez_new(m - 1, bs->rat, bs->ctype, bs->dim);
    if (!out || out->m != m - 1 || out->dim + (out->rat ? 1 : 0) != g || !out->node0 ||
        !out->noden || !out->node0->t || !out->noden->t)
        return nullptr;
    const NK_NODE* p = bs->node0->next;
    NK_NODE* q = out->node0;
    for (int i = 0; i < m; ++i, p = p->next, q = q->next) {
        if (!p || !p->Pw || !q || !q->Pw)
            return nullptr;
        nk_v_scale(i + 1, p->Pw, q->Pw, g);
    }
    *out->node0->t = *bs->node0->t;
    *out->noden->t = *bs->noden->t;
    return out;
}

double nk_taylor_eval(double x, const double* c, int n)
{
    if (!c || n < 0)
        return 0.0;
    double r = c[n];
    for (int k = n; k >= 1; --k)
        r = c[k - 1] + x * r / k;
    return r;
}

// ---- entry points through the class dispatchers ------------------------------

int nk_eval_crv_pt(double t, NK_CURVE* crv, double* P) { return nk_eval1_0(t, crv, P); }
int nk_eval_bs_pt(double t, NK_SPLINE* bs, double* P) { return nk_eval1_0(t, bs, P); }

int nk_eval_crv_d1(double t, NK_CURVE* crv, double* P, double* D1)
{
    return nk_eval1_1(t, crv, P, D1);
}

int nk_eval_bs_d1(double t, NK_SPLINE* bs, double* P, double* D1)
{
    return nk_eval1_1(t, bs, P, D1);
}

int nk_eval_bs_d2(double t, NK_SPLINE* bs, double* P, double* D1, double* D2)
{
    return nk_eval1_2(t, bs, P, D1, D2);
}

int nk_eval_crv_tan(double t, NK_CURVE* crv, double* T) { return nk_tan1(t, crv, T); }

int nk_eval_crv_pt_tan(double t, NK_CURVE* crv, double* P, double* T)
{
    return nk_tan_crvtr1(t, crv, 1, P, T, nullptr);
}

int nk_eval_bs_pt_tan(double t, NK_SPLINE* bs, double* P, double* T)
{
    return nk_tan_crvtr1(t, bs, 1, P, T, nullptr);
}

int nk_eval_crv_pt_tan_k(double t, NK_CURVE* crv, double* P, double* T, double* K)
{
    return nk_tan_crvtr1(t, crv, 1, P, T, K);
}

double nk_crv_crvtr_dot(double t, NK_CURVE* crv, const double* V, int flip)
{
    if (!crv || !V || crv->dim < 1)
        return -1.0e10;
    const int dim = crv->dim;
    double local[3 * 10];
    double* heap = nullptr;
    double* w = local;
    if (dim > 10) {
        heap = (double*)std::malloc(3 * (size_t)dim * sizeof(double));
        if (!heap)
            return -1.0e10;
        w = heap;
    }
    double* P = w;
    double* T = w + dim;
    double* K = w + 2 * dim;
    double k = -1.0e10;
    if (nk_eval_crv_pt_tan_k(t, crv, P, T, K) >= 0) {
        k = nk_v_dot(K, V, dim);
        if (flip > 0)
            k = -k;
    }
    std::free(heap);
    return k;
}

double nk_bs_crvtr_dot(double t, NK_SPLINE* bs, const double* V, int flip)
{
    if (!bs)
        return -1.0e10;
    return nk_crv_crvtr_dot(t, nk_bs_as_crv(bs), V, flip);
}
