// nk_bs_conv: span forms of kernel splines: the Bezier form of one span
// (or of part of it), power-basis coefficients and back, and the rational
// forms, homogeneous (coordinates multiplied by the weight) and
// non-homogeneous (plain coordinates).
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_crv_ends.h"

#include <algorithm>
#include <vector>

#include "kernel/spline/nk_scratch.h"

namespace {

using Scratch = NkScratch;

} // namespace

// Level r of de Boor's triangle at x over d (m + 1 points of len doubles,
// in place): 0, or 3 for a knot difference below 2^-52.
static int blossom_level(int m, const double* K, double* d, int len, int r, double x)
{
    for (int i = m; i >= r; --i) {
        const double lo = K[i - 1], hi = K[i + m - r];
        const double den = hi - lo;
        if (!(den >= nk_tol.eps) && !(-den >= nk_tol.eps))
            return 3;
        const double a = (x - lo) / den;
        double* di = &d[(size_t)i * len];
        const double* dl = &d[(size_t)(i - 1) * len];
#pragma GCC unroll 4
        for (int c = 0; c < len; ++c)
            di[c] = (1.0 - a) * dl[c] + a * di[c];
    }
    return 0;
}

int nk_bs_blossom(int m, const double* K, const double* Q, int len, const double* x,
                  double* out)
{
    const size_t n = (size_t)(m + 1) * len;
    Scratch d(n);
    for (size_t i = 0; i < n; ++i)
        d[i] = Q[i];
    for (int r = 1; r <= m; ++r)
        if (blossom_level(m, K, d.data(), len, r, x[r - 1]) != 0)
            return 3;
    nk_v_copy(&d[(size_t)m * len], out, len);
    return 0;
}

int nk_bez_blossom(int m, const double* K, const double* Q, int len, double e, double f,
                   double* out)
{
    // Bezier point j of [e, f] is the blossom at (e x (m - j), f x j). The
    // points share their first m - j levels (all at e): the triangle at e is
    // run once, keeping each level, and point j goes on from level m - j at f.
    if (m < 0)
        return 3;
    const size_t n = (size_t)(m + 1) * len;
    // Knots of full multiplicity at e and f: the control points are the
    // Bezier points already.
    bool full = e != f;
    for (int i = 0; i < m && full; ++i)
        full = K[i] == e && K[m + i] == f;
    if (full) {
        std::copy(Q, Q + n, out);
        return 0;
    }
    Scratch lv((size_t)(m + 1) * n);  // level r at lv[r n]
    for (size_t i = 0; i < n; ++i)
        lv[i] = Q[i];
    for (int r = 1; r <= m; ++r) {
        const double* prev = &lv[(size_t)(r - 1) * n];
        double* d = &lv[(size_t)r * n];
        for (size_t i = 0; i < n; ++i)
            d[i] = prev[i];
        if (blossom_level(m, K, d, len, r, e) != 0)
            return 3;
    }
    nk_v_copy(&lv[(size_t)m * n + (size_t)m * len], out, len);
    Scratch d(n);
    for (int j = 1; j <= m; ++j) {
        const double* from = &lv[(size_t)(m - j) * n];
        for (size_t i = 0; i < n; ++i)
            d[i] = from[i];
        for (int r = m - j + 1; r <= m; ++r)
            if (blossom_level(m, K, d.data(), len, r, f) != 0)
                return 3;
        nk_v_copy(&d[(size_t)m * len], out + (size_t)j * len, len);
    }
    return 0;
}

// The local knots (2m, from m - 1 nodes before s) and the homogeneous
// control points (m + 1, from s on) of the span starting at node s.
static bool span_data(const NK_SPLINE* bs, NK_NODE* s, double* K, double* Q)
{
    const int m = bs->m, dim = bs->dim, len = dim + (bs->rat ? 1 : 0);
    NK_NODE* p = nk_node_step(s, -(m - 1));
    for (int i = 0; i < 2 * m; ++i, p = p ? p->next : nullptr) {
        if (!p || !p->t)
            return false;
        K[(size_t)i] = *p->t;
    }
    p = s;
    for (int i = 0; i <= m; ++i, p = p ? p->next : nullptr) {
        if (!p || !p->Pw)
            return false;
        double* q = &Q[(size_t)i * len];
        nk_v_copy(p->Pw, q, len);
        if (bs->rat == 1)
            for (int c = 0; c < dim; ++c)
                q[c] *= q[dim];
    }
    return true;
}

// Fills a one-span spline (out, or a pooled one) with the Bezier points of
// [e, f] in the span at bs->node; rational points stay homogeneous (rat -1).
static NK_SPLINE* bez_of(NK_SPLINE* bs, double e, double f, int ctype, NK_SPLINE* out, int* err)
{
    *err = 0;
    const int m = bs->m, len = bs->dim + (bs->rat ? 1 : 0);
    const size_t nq = (size_t)(m + 1) * len;
    Scratch K((size_t)(2 * m)), Q(nq), B(nq);
    if (!span_data(bs, bs->node, K.data(), Q.data())) {
        *err = 1;
        return nullptr;
    }
    if (nk_bez_blossom(m, K.data(), Q.data(), len, e, f, B.data()) != 0) {
        *err = 3;
        return nullptr;
    }
    NK_SPLINE* r = out ? out : nk_bs_bez_new(m, bs->rat ? -1 : 0, ctype, bs->dim);
    if (!r || r->m != m || r->n != 1 || r->dim != bs->dim || !r->node0 || !r->noden ||
        !r->node0->t || !r->noden->t) {
        *err = 1;
        return nullptr;
    }
    r->rat = bs->rat ? -1 : 0;
    r->ctype = ctype;
    r->node = r->node0;
    *r->node0->t = e;
    *r->noden->t = f;
    NK_NODE* p = r->node0;
    for (int i = 0; i <= m && p; ++i, p = p->next)
        nk_v_copy(&B[(size_t)i * len], p->Pw, len);
    return r;
}

NK_SPLINE* nk_bs_get_bez(NK_SPLINE* bs, NK_SPLINE* out)
{
    if (!bs || !bs->node || !bs->node->next || !bs->node->t || !bs->node->next->t ||
        bs->node->t == bs->node->next->t)
        return nullptr;
    const double a = *bs->node->t, b = *bs->node->next->t;
    int err = 0;
    NK_SPLINE* r = bez_of(bs, a, b, bs->ctype, out, &err);
    if (!r)
        return nullptr;
    if (bs->rat == 1)
        nk_bs_to_nonhom(r);
    else
        nk_set_bs_box(r);
    return r;
}

NK_SPLINE* nk_bs_get_bez_part(NK_SPLINE* bs, double s0, double s1, NK_SPLINE* out, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!bs || !bs->node || !bs->node->next || !bs->node->t || !bs->node->next->t ||
        bs->node->t == bs->node->next->t) {
        *err = 1;
        return nullptr;
    }
    const double tol = 1e-10;
    const double a = *bs->node->t, b = *bs->node->next->t;
    if (!(s1 > a + tol) || !(s0 < b - tol)) {
        *err = 2;
        return nullptr;
    }
    const double e = s0 > a + tol ? s0 : a;
    const double f = s1 >= b - tol ? b : s1;
    NK_SPLINE* r = bez_of(bs, e, f, 0, out, err);
    if (!r)
        return nullptr;
    if (bs->rat)
        nk_bs_to_nonhom(r);
    else
        nk_set_bs_box(r);
    return r;
}

void nk_bez_pts_to_pow(double* const* P, int m, int len)
{
    // Forward differences in place: after pass k, P[k - 1] holds the
    // (k - 1)-th difference at P0 and is scaled into its coefficient.
    for (int k = 1; k <= m; ++k) {
        for (int i = m; i >= k; --i)
            for (int c = 0; c < len; ++c)
                P[i][c] -= P[i - 1][c];
        for (int c = 0; c < len; ++c)
            P[k - 1][c] *= nk_v_binom(m, k - 1);
    }
    for (int c = 0; c < len; ++c)
        P[m][c] *= nk_v_binom(m, m);
}

void nk_pow_pts_to_bez(double* const* P, int m, int len)
{
    // From the last point down: each uses only coefficients not yet replaced.
    for (int i = m; i >= 0; --i)
        for (int c = 0; c < len; ++c) {
            double s = 0.0;
            for (int j = 0; j <= i; ++j)
                s += nk_v_binom(i, j) / nk_v_binom(m, j) * P[j][c];
            P[i][c] = s;
        }
}

// The m + 1 control points of a one-span spline; false when one is missing.
static bool span_points(NK_SPLINE* bs, std::vector<double*>& P)
{
    P.assign((size_t)(bs->m + 1), nullptr);
    NK_NODE* p = bs->node0;
    for (int i = 0; i <= bs->m; ++i, p = p->next) {
        if (!p || !p->Pw)
            return false;
        P[(size_t)i] = p->Pw;
    }
    return true;
}

void nk_bs_bez_to_pow(NK_SPLINE* bs)
{
    std::vector<double*> P;
    if (!bs || !bs->node0 || !span_points(bs, P))
        return;
    bs->ctype = bs->ctype == NK_BEZIER01 ? NK_POWER01 : NK_POWER;
    nk_bs_to_hom(bs);
    nk_bez_pts_to_pow(P.data(), bs->m, bs->dim + (bs->rat ? 1 : 0));
}

void nk_bs_pow_to_bez(NK_SPLINE* bs)
{
    std::vector<double*> P;
    if (!bs || !bs->node0 || !span_points(bs, P))
        return;
    const int bez = bs->ctype == NK_POWER01 ? NK_BEZIER01 : NK_BEZIER;
    nk_pow_pts_to_bez(P.data(), bs->m, bs->dim + (bs->rat ? 1 : 0));
    bs->ctype = bez;
    nk_bs_to_nonhom(bs);
    nk_set_bs_box(bs);
    nk_set_bs_form(bs);
    // A conic keeps its conic type; anything else stays marked as a Bezier
    // span, which a BEZIER01 span needs to keep its [0, 1] parameter.
    if (nk_set_bs_ctype(bs) == 0 || bez == NK_BEZIER01)
        bs->ctype = bez;
}

NK_SPLINE* nk_bs_span_pow(NK_SPLINE* bs, NK_SPLINE* out, int* err)
{
    if (err)
        *err = 0;
    NK_SPLINE* r = nk_bs_get_bez(bs, out);
    if (r)
        nk_bs_bez_to_pow(r);
    return r;
}

void nk_bs_to_hom(NK_SPLINE* bs)
{
    if (!bs || bs->rat != 1)
        return;
    for (NK_NODE* p = bs->node0; p; p = p->next)
        if (p->Pw)
            for (int c = 0; c < bs->dim; ++c)
                p->Pw[c] *= p->Pw[bs->dim];
    bs->rat = -1;
}

void nk_bs_to_nonhom(NK_SPLINE* bs)
{
    if (!bs || bs->rat != -1)
        return;
    for (NK_NODE* p = bs->node0; p; p = p->next) {
        if (!p->Pw)
            continue;
        const double w = p->Pw[bs->dim];
        // A zero weight leaves the coordinates as they are.
        if (w != 0.0 && w != 1.0)
            for (int c = 0; c < bs->dim; ++c)
                p->Pw[c] /= w;
    }
    bs->rat = 1;
    nk_set_bs_box(bs);
}
