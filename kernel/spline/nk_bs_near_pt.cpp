// nk_bs_near_pt: the global nearest-point search on splines and curves.
// Splines, then the spans of each, are visited in order of the distance
// from the point to their boxes, and the search stops once the next box is
// farther than the best point found. Within a span the candidates are the
// span ends and the real roots of (C(t) - P) . C'(t), found exactly on the
// span's power form. The same machinery with the feet of perpendiculars
// from a base point gives the perpendicular snap.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_crv_int.h"
#include "kernel/construct/nk_ob_convert.h"
#include "kernel/topology/nk_face_pt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The running best of a search: squared distance (-2 before the first
// candidate), parameter, and the span (node) it lies in.
struct Best {
    double d2 = -2.0;
    double t = 0.0;
    NK_NODE* node = nullptr;
};

// Candidate rule: the nearest point to P, or (Q set) the foot of a
// perpendicular from Q that lies nearest P.
struct Query {
    const double* P;
    const double* Q;
};

// Coefficient rows of a one-span power-basis spline: row k (k < dim) the
// homogeneous coordinate k, row dim the weight (1 when not rational), each
// of degree m in the spline's own variable.
struct PowRows {
    int dim = 0, m = 0;
    bool rat = false;
    std::vector<double> c;  // (dim + 1) rows of m + 1
    double* row(int k) { return c.data() + (size_t)k * (m + 1); }
};
}  // namespace

static bool pow_rows(const NK_SPLINE* bs, PowRows* R)
{
    R->dim = bs->dim;
    R->m = bs->m;
    R->rat = bs->rat != 0;
    R->c.assign((size_t)(bs->dim + 1) * (bs->m + 1), 0.0);
    const NK_NODE* p = bs->node0;
    for (int i = 0; i <= bs->m; ++i, p = p->next) {
        if (!p || !p->Pw)
            return false;
        for (int k = 0; k < bs->dim; ++k)
            R->row(k)[i] = p->Pw[k];
        R->row(bs->dim)[i] = R->rat ? p->Pw[bs->dim] : (i == 0 ? 1.0 : 0.0);
    }
    return true;
}

// The polynomial whose roots are the candidates, in the spline's own
// variable: the numerator of (C - P) . C' (turn 0) or of the 2-D cross
// product of C - P and C' (turn 1). Returns its degree, -1 for none.
static int foot_poly(const NK_SPLINE* bs, const double* P, int turn, std::vector<double>& out)
{
    // Asked for every span of every point search: the working rows keep
    // their room between calls (nothing here calls back in).
    static thread_local PowRows R;
    static thread_local std::vector<double> A, B, dot;
    if (!pow_rows(bs, &R))
        return -1;
    const int dim = R.dim, m = R.m;
    // A_k = Cw_k - w P_k, B_k = Cw_k', the weight w and w'.
    A.assign((size_t)dim * (m + 1), 0.0);
    B.assign((size_t)dim * (m + 1), 0.0);
    const double* w = R.row(dim);
    for (int k = 0; k < dim; ++k)
        for (int i = 0; i <= m; ++i) {
            A[(size_t)k * (m + 1) + i] = R.row(k)[i] - w[i] * P[k];
            if (i > 0)
                B[(size_t)k * (m + 1) + i - 1] = i * R.row(k)[i];
        }
    if (turn) {
        if (dim != 2)
            return -1;
        for (int i = 0; i <= m; ++i) {
            const double x = A[(size_t)i], y = A[(size_t)(m + 1) + i];
            A[(size_t)i] = y;
            A[(size_t)(m + 1) + i] = -x;
        }
    }
    const int top = R.rat ? 3 * m : 2 * m;
    out.assign((size_t)top + 1, 0.0);
    dot.assign((size_t)2 * m + 1, 0.0);
    auto dot_into = [&](const double* X, const double* Y, int dy) {
        std::fill(dot.begin(), dot.end(), 0.0);
        for (int k = 0; k < dim; ++k)
            for (int i = 0; i <= m; ++i)
                for (int j = 0; j <= dy; ++j)
                    dot[(size_t)(i + j)] += X[(size_t)k * (m + 1) + i] * Y[(size_t)k * (m + 1) + j];
    };
    dot_into(A.data(), B.data(), m - 1);
    if (!R.rat) {
        for (int i = 0; i <= 2 * m - 1; ++i)
            out[(size_t)i] = dot[(size_t)i];
        return 2 * m - 1;
    }
    // (Cw - wP) . Cw' w - (Cw - wP) . Cw w'
    for (int i = 0; i <= 2 * m - 1; ++i)
        for (int j = 0; j <= m; ++j)
            out[(size_t)(i + j)] += dot[(size_t)i] * w[j];
    dot_into(A.data(), R.c.data(), m);
    for (int i = 0; i <= 2 * m; ++i)
        for (int j = 1; j <= m; ++j)
            out[(size_t)(i + j - 1)] -= dot[(size_t)i] * j * w[j];
    return 3 * m - 1;
}

// Roots of the candidate polynomial on range (in the spline's parameter).
static int pow_roots(const double* P, NK_SPLINE* bs, const double* range, int turn,
                     std::vector<double>& roots)
{
    roots.clear();
    if (!bs || !P || !range || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return 0;
    static thread_local std::vector<double> poly;
    const int d = foot_poly(bs, P, turn, poly);
    if (d < 0)
        return 0;
    double x0 = range[0], x1 = range[1];
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    const bool normalised = bs->ctype != NK_POWER01;
    if (normalised) {
        if (t1 == t0)
            return 0;
        x0 = (x0 - t0) / (t1 - t0);
        x1 = (x1 - t0) / (t1 - t0);
    }
    roots.assign((size_t)d + 1, 0.0);
    const int n = nk_poly_roots(poly.data(), d, x0, 1, x1, 1, roots.data());
    roots.resize((size_t)std::max(n, 0));
    if (normalised)
        for (double& r : roots)
            r = t0 + (t1 - t0) * r;
    return n;
}

int nk_pow_foot_roots(const double* P, NK_SPLINE* bs, const double* range, double* roots)
{
    std::vector<double> r;
    const int n = pow_roots(P, bs, range, 0, r);
    std::copy(r.begin(), r.end(), roots);
    return n;
}

int nk_pow_tan_roots(const double* P, NK_SPLINE* bs, const double* range, double* roots)
{
    std::vector<double> r;
    const int n = pow_roots(P, bs, range, 1, r);
    std::copy(r.begin(), r.end(), roots);
    return n;
}

// Squared distance from P to the point at x of the power rows.
static double pow_dist2(PowRows& R, double x, const double* P)
{
    double w = 0.0, d2 = 0.0;
    const double* wr = R.row(R.dim);
    for (int i = R.m; i >= 0; --i)
        w = w * x + wr[i];
    for (int k = 0; k < R.dim; ++k) {
        const double* r = R.row(k);
        double s = 0.0;
        for (int i = R.m; i >= 0; --i)
            s = s * x + r[i];
        const double e = s / w - P[k];
        d2 += e * e;
    }
    return d2;
}

// Candidates of one power-form span (POWER01: its variable runs over
// [0, 1]) mapped onto [ta, tb]; a strictly nearer one replaces the best.
static void pow_span_search(NK_SPLINE* pw, const Query& q, double ta, double tb, NK_NODE* node,
                            Best* best)
{
    static thread_local std::vector<double> cand;
    const double range[2] = {0.0, 1.0};
    if (q.Q) {
        pow_roots(q.Q, pw, range, 0, cand);
    } else {
        const int n = pow_roots(q.P, pw, range, 0, cand);
        if (n < 0)
            cand.clear();  // every point equally far: the start stands for all
        cand.insert(cand.begin(), 0.0);
        if (n >= 0)
            cand.push_back(1.0);
    }
    static thread_local PowRows R;
    if (!pow_rows(pw, &R))
        return;
    for (double s : cand) {
        const double d2 = pow_dist2(R, s, q.P);
        if (!std::isfinite(d2))
            continue;
        if (best->d2 < 0 || d2 < best->d2) {
            best->d2 = d2;
            best->t = ta + (tb - ta) * s;
            best->node = node;
        }
    }
}

static void span_search(NK_SPLINE* bs, NK_NODE* nd, const Query& q, Best* best)
{
    bs->node = nd;
    NK_SPLINE* bez = nk_bs_get_bez(bs, nullptr);
    if (!bez)
        return;
    if (best->d2 >= 0 && bez->box && nk_box_pt_dist2(bez->box, q.P, bs->dim) > best->d2) {
        nk_bs_bez_free(&bez);
        return;
    }
    nk_bs_bez_to_pow(bez);
    bez->ctype = NK_POWER01;
    pow_span_search(bez, q, *nd->t, *nd->next->t, nd, best);
    nk_bs_bez_free(&bez);
}

// Squared distance from P to the box of the m + 1 control points of the
// span at nd (homogeneous points divided by their weight).
static double span_box_dist2(const NK_SPLINE* bs, const NK_NODE* nd, const double* P)
{
    double d2 = 0.0;
    for (int k = 0; k < bs->dim; ++k) {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        const NK_NODE* p = nd;
        for (int i = 0; i <= bs->m && p; ++i, p = p->next) {
            if (!p->Pw)
                continue;
            const double w = bs->rat == -1 && p->Pw[bs->dim] != 0.0 ? p->Pw[bs->dim] : 1.0;
            lo = std::min(lo, p->Pw[k] / w);
            hi = std::max(hi, p->Pw[k] / w);
        }
        const double e = P[k] < lo ? lo - P[k] : P[k] > hi ? P[k] - hi : 0.0;
        d2 += e * e;
    }
    return d2;
}

// Index order of the keys, ascending.
static void sort_order(const std::vector<double>& key, std::vector<int>& idx)
{
    idx.resize(key.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = (int)i;
    std::stable_sort(idx.begin(), idx.end(),
                     [&](int a, int b) { return key[(size_t)a] < key[(size_t)b]; });
}

// The spline level: returns 1 when this spline now holds the best point
// (its current node then on the best span); otherwise its node is kept.
static int bs_search(NK_SPLINE* bs, const Query& q, Best* best)
{
    if (!bs || !bs->node0 || !bs->noden || bs->dim < 1 || bs->m < 1)
        return 0;
    std::vector<NK_NODE*> spans;
    std::vector<double> d2;
    for (NK_NODE* p = bs->node0; p && p != bs->noden && p->next; p = p->next)
        if (p->t && p->next->t && p->t != p->next->t) {
            spans.push_back(p);
            d2.push_back(span_box_dist2(bs, p, q.P));
        }
    std::vector<int> idx;
    sort_order(d2, idx);
    NK_NODE* const start = bs->node;
    NK_NODE* const before = best->node;
    for (int i : idx) {
        if (best->d2 >= 0 && d2[(size_t)i] > best->d2)
            break;
        span_search(bs, spans[(size_t)i], q, best);
    }
    if (best->node != before && best->node) {
        bs->node = best->node;
        return 1;
    }
    bs->node = start;
    return 0;
}

static int crv_search(NK_CURVE* crv, const Query& q, double* t)
{
    if (!crv || !crv->bs0 || !q.P || !t)
        return 0;
    std::vector<NK_SPLINE*> ring;
    NK_SPLINE* bs = crv->bs0;
    do {
        ring.push_back(bs);
        bs = bs->next;
    } while (bs && bs != crv->bs0 && (int)ring.size() <= crv->nbs);
    std::vector<double> d2(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        const NK_MMBOX* b = nk_ob_box(ring[i]);
        d2[i] = b ? nk_box_pt_dist2(b, q.P, ring[i]->dim) : 0.0;
    }
    std::vector<int> idx;
    sort_order(d2, idx);
    Best best;
    NK_SPLINE* at = nullptr;
    for (int i : idx) {
        if (best.d2 >= 0 && d2[(size_t)i] > best.d2)
            break;
        if (bs_search(ring[(size_t)i], q, &best))
            at = ring[(size_t)i];
    }
    if (!at)
        return 0;
    crv->bs = at;
    *t = best.t;
    return 1;
}

int nk_crv_near_pt(NK_CURVE* crv, const double* P, double* t, int* err)
{
    if (err)
        *err = 0;
    return crv_search(crv, Query{P, nullptr}, t);
}

int nk_bs_near_pt(NK_SPLINE* bs, const double* P, double* t, int* err)
{
    if (err)
        *err = 0;
    if (!bs || !P || !t)
        return 0;
    Best best;
    if (!bs_search(bs, Query{P, nullptr}, &best))
        return 0;
    *t = best.t;
    return 1;
}

int nk_crv_perp_near(NK_CURVE* crv, const double* Q, const double* P, double* t, int* err)
{
    if (err)
        *err = 0;
    if (!Q)
        return 0;
    return crv_search(crv, Query{P, Q}, t);
}

int nk_bs_near_pt01(NK_SPLINE* bs, const double* P, double* t)
{
    if (!bs || !P || !t || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t ||
        bs->m < 1)
        return 0;
    // The coefficients are read in the normalised variable: the knots are
    // only the map of [0, 1] onto the domain, and the spline is not touched.
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    const int ctype = bs->ctype;
    bs->ctype = NK_POWER01;
    Best best;
    pow_span_search(bs, Query{P, nullptr}, ctype == NK_POWER01 ? 0.0 : t0,
                    ctype == NK_POWER01 ? 1.0 : t1, bs->node0, &best);
    bs->ctype = ctype;
    if (best.d2 < 0)
        return 0;
    *t = best.t;
    return 1;
}

int nk_ob_near_pt(void* ob, const double* P, double* t)
{
    if (!t)
        return -1;
    *t = 0.0;
    if (!ob || !P)
        return -2;
    const int id = nk_ob_rec(ob);
    int found = 0;
    if (id == NK_SPLINE_ID) {
        found = nk_bs_near_pt((NK_SPLINE*)ob, P, t, nullptr);
    } else if (id == NK_CURVE_ID) {
        found = nk_crv_near_pt((NK_CURVE*)ob, P, t, nullptr);
    } else if (id == NK_TEDGE_ID || id == NK_BOUNDARY_ID) {
        NK_CURVE* crv = nullptr;
        if (nk_ob_to_crv(ob, &crv) != 0 || !crv)
            return -4;
        found = nk_crv_near_pt(crv, P, t, nullptr);
        nk_free_crv(&crv);
    } else {
        return -3;
    }
    return found ? 0 : -4;
}

int nk_ob_near_uv(void* ob, const double* P, double* uv)
{
    if (!uv)
        return -1;
    uv[0] = uv[1] = 0.0;
    if (!ob || !P)
        return -2;
    const int id = nk_ob_rec(ob);
    int err = 0, found = 0;
    if (id == NK_SURFACE_ID) {
        found = nk_srf_pt_global((NK_SURFACE*)ob, P, uv, &err);
    } else if (id == NK_FACE_ID) {
        found = nk_face_near_uv((NK_FACE*)ob, P, uv);
    } else {
        return -3;
    }
    return found ? 0 : -4;
}
