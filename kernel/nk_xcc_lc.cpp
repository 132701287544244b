// nk_xcc_lc: curve-curve intersection within a tolerance when one of the
// curves is a straight segment or a circle, in closed form. Records are
// built in a local header, given their side codes from the list of every
// parameter examined, and merged into the caller's header.
#include "kernel/nk.h"
#include "src/zk_print.h"

#include <cmath>
#include <vector>

namespace {

constexpr double KT = 1e-10;

// Parameter on curve A of every point examined, with its distance; kept in
// ascending key order, one entry per key (the smaller distance).
struct Cand {
    double key;
    double dist;
};
using CandList = std::vector<Cand>;

int is_line(const NK_SPLINE* bs)
{
    return bs && (bs->ctype == 1 || (bs->m == 1 && bs->n == 1 && bs->rat == 0));
}

int is_circle(const NK_SPLINE* bs) { return bs && bs->ctype == NK_CIRCLE; }

// The record's side codes from the candidates; eps and the distances are
// compared as given (both squared, or both plain).
void cand_sides(NK_CCXD* ring, double eps, const CandList& c)
{
    if (!ring || c.empty())
        return;
    const int n = (int)c.size();
    NK_CCXD* r = ring;
    do {
        int i = 0;
        while (i < n && std::fabs(c[i].key - r->s) > KT)
            ++i;
        if (i < n) {
            const int before = i > 0 ? c[i - 1].dist > eps : 0;
            const int after = i + 1 < n ? c[i + 1].dist > eps : 0;
            if (i == 0 && n > 1) {
                r->from = -1;
                r->to = after;
            } else if (i == 0) {
                r->from = -1;
                r->to = -1;
            } else if (i == n - 1) {
                r->to = -1;
                r->from = before;
            } else {
                r->from = before;
                r->to = after;
            }
        }
        r = r->next;
    } while (r && r != ring);
}

// A segment's end points and parameter interval.
struct Seg {
    double P0[3], P1[3];
    double t0, t1;
};

int seg_of(NK_SPLINE* bs, Seg* s)
{
    *s = Seg{};
    s->t0 = *bs->node0->t;
    s->t1 = *bs->noden->t;
    return nk_eval_bs_pt(s->t0, bs, s->P0) >= 0 && nk_eval_bs_pt(s->t1, bs, s->P1) >= 0;
}

void snap(double* t, double a, double b)
{
    if (std::fabs(*t - a) <= KT)
        *t = a;
    else if (std::fabs(*t - b) <= KT)
        *t = b;
}

// Builds records of a (first curve) against b in a local ring; keys on the
// header's curve A.
struct LocalOut {
    NK_XCC_HEADER* loc;
    CandList cand;
    int swap;
    int dim;
};

void cand_add(CandList& c, double key, double dist)
{
    size_t i = 0;
    while (i < c.size() && c[i].key < key - KT)
        ++i;
    if (i < c.size() && std::fabs(c[i].key - key) <= KT) {
        if (dist < c[i].dist)
            c[i].dist = dist;
        return;
    }
    c.insert(c.begin() + (long)i, Cand{key, dist});
}

// A point pair: candidate, and a record when within eps (d2 compared with
// eps2).
void pair_add(LocalOut& o, double sa, double tb, const double* PA, const double* PB, double eps2)
{
    const double d2 = nk_v_dist_sq(PA, PB, 3);
    cand_add(o.cand, o.swap ? tb : sa, d2);
    if (d2 < eps2) {
        NK_CCXD* first = o.loc->ccxd0;
        NK_CCXD* r = nk_bld_ccxd(first, first ? first->prev : nullptr, sa, tb, PA, PB,
                                 std::sqrt(d2), o.swap, o.dim);
        if (r && !first)
            o.loc->ccxd0 = r;
    }
}

// Projects Q (parameter tq on the other segment) onto segment a.
void project(LocalOut& o, const Seg& a, const double* dA, double a11, const double* Q, double tq,
             int q_on_a, double eps2)
{
    double w[3];
    nk_v_sub(Q, a.P0, w, 3);
    const double x = nk_v_dot(w, dA, 3) / a11;
    double s = a.t0 + (a.t1 - a.t0) * x;
    snap(&s, a.t0, a.t1);
    if (s < a.t0 || s > a.t1)
        return;
    double F[3];
    for (int i = 0; i < 3; ++i)
        F[i] = a.P0[i] + x * dA[i];
    if (q_on_a) // F lies on the first segment
        pair_add(o, s, tq, F, Q, eps2);
    else
        pair_add(o, tq, s, Q, F, eps2);
}

} // namespace

// Segment a against segment b; swap 1 when a is the header's curve B.
int nk_xcc_line_line(NK_XCC_HEADER* xcc, NK_SPLINE* a, NK_SPLINE* b, int swap, int* err)
{
    *err = 0;
    Seg A, B;
    if (!seg_of(a, &A) || !seg_of(b, &B)) {
        *err = 1;
        return 0;
    }
    const double eps2 = xcc->eps * xcc->eps;
    LocalOut o{nk_bld_xcc_header(xcc->crvA, xcc->crvB, xcc->eps, nullptr), {}, swap,
               a->dim < 3 ? a->dim : 3};
    if (!o.loc) {
        *err = 1;
        return 0;
    }
    double dA[3], dB[3], w[3];
    nk_v_sub(A.P1, A.P0, dA, 3);
    nk_v_sub(B.P1, B.P0, dB, 3);
    nk_v_sub(A.P0, B.P0, w, 3);
    const double a11 = nk_v_dot(dA, dA, 3), a12 = nk_v_dot(dA, dB, 3), a22 = nk_v_dot(dB, dB, 3);
    const double k = std::fmin(std::fabs(a11), std::fabs(a22));
    if (k > 0.0) { // a zero-length segment is a point: only the end tests
        const double det = (a12 / k) * (a12 / k) - (a11 / k) * (a22 / k);
        if (std::fabs(det) > 10.0 * std::ldexp(1.0, -52)) {
            const double wa = nk_v_dot(w, dA, 3) / k, wb = nk_v_dot(w, dB, 3) / k;
            const double x = (wa * (a22 / k) - wb * (a12 / k)) / det;
            const double y = (wa * (a12 / k) - wb * (a11 / k)) / det;
            double s = A.t0 + (A.t1 - A.t0) * x, t = B.t0 + (B.t1 - B.t0) * y;
            snap(&s, A.t0, A.t1);
            snap(&t, B.t0, B.t1);
            if (s >= A.t0 && s <= A.t1 && t >= B.t0 && t <= B.t1) {
                double PA[3], PB[3];
                for (int i = 0; i < 3; ++i) {
                    PA[i] = A.P0[i] + x * dA[i];
                    PB[i] = B.P0[i] + y * dB[i];
                }
                pair_add(o, s, t, PA, PB, eps2);
            }
        }
    }
    pair_add(o, A.t0, B.t0, A.P0, B.P0, eps2);
    pair_add(o, A.t0, B.t1, A.P0, B.P1, eps2);
    pair_add(o, A.t1, B.t0, A.P1, B.P0, eps2);
    pair_add(o, A.t1, B.t1, A.P1, B.P1, eps2);
    if (a11 > 1e-12) {
        project(o, A, dA, a11, B.P0, B.t0, 1, eps2);
        project(o, A, dA, a11, B.P1, B.t1, 1, eps2);
    }
    if (a22 > 1e-12) {
        project(o, B, dB, a22, A.P0, A.t0, 0, eps2);
        project(o, B, dB, a22, A.P1, A.t1, 0, eps2);
    }
    int e = 0;
    nk_xcc_classify(o.loc, &e);
    if (e)
        *err = 1;
    cand_sides(o.loc->ccxd0, eps2, o.cand);
    NK_CCXD* ring = o.loc->ccxd0;
    o.loc->ccxd0 = nullptr;
    nk_xcc_move(xcc, &ring);
    nk_free((void**)&o.loc);
    return *err ? 0 : 1;
}

// A spline against a line and against a circle, span by span: not available
// yet.
static int bs_line(NK_XCC_HEADER*, NK_SPLINE*, NK_SPLINE*, int, int* err)
{
    *err = 1;
    ZK_PENDING("nk_xcc_bs_line");
    return 0;
}

static int bs_circ(NK_XCC_HEADER*, NK_SPLINE*, NK_SPLINE*, int, int* err)
{
    *err = 1;
    ZK_PENDING("nk_xcc_bs_circ");
    return 0;
}

int nk_xcc_eps2(NK_XCC_HEADER* xcc, int* err)
{
    int e = 0;
    if (err)
        *err = 0;
    if (!xcc || !xcc->crvA || !xcc->crvB)
        return 0;
    NK_SPLINE* a = xcc->crvA->bs ? xcc->crvA->bs : xcc->crvA->bs0;
    NK_SPLINE* b = xcc->crvB->bs ? xcc->crvB->bs : xcc->crvB->bs0;
    if (!a || !b)
        return 0;
    if (is_line(a) && is_line(b))
        nk_xcc_line_line(xcc, a, b, 0, &e);
    else if (is_line(a))
        bs_line(xcc, b, a, 1, &e);
    else if (is_line(b))
        bs_line(xcc, a, b, 0, &e);
    else if (is_circle(a))
        bs_circ(xcc, b, a, 1, &e);
    else if (is_circle(b))
        bs_circ(xcc, a, b, 0, &e);
    else
        return 0;
    if (err)
        *err = e ? 1 : 0;
    return 1;
}
