// nk_xcc_int.h: the candidate list and local record ring shared by the
// closed-form curve-curve intersections and the span-pair intersection
// (private to kernel/).
#pragma once
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"

#include <cmath>
#include <vector>

namespace nk_xcc_detail {

constexpr double KT = 1e-10;

// Parameter on curve A of every point examined, with its distance; kept in
// ascending key order, one entry per key (the smaller distance).
struct Cand {
    double key;
    double dist;
};
using CandList = std::vector<Cand>;

inline int is_line(const NK_SPLINE* bs)
{
    return bs && (bs->ctype == 1 || (bs->m == 1 && bs->n == 1 && bs->rat == 0));
}

inline int is_circle(const NK_SPLINE* bs) { return bs && bs->ctype == NK_CIRCLE; }

// The record's side codes from the candidates; eps and the distances are
// compared as given (both squared, or both plain).
inline void cand_sides(NK_CCXD* ring, double eps, const CandList& c)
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

// Builds records of a (first curve) against b in a local ring; keys on the
// header's curve A.
struct LocalOut {
    NK_XCC_HEADER* loc;
    CandList cand;
    int swap;
    int dim;
};

inline void cand_add(CandList& c, double key, double dist)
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
inline void pair_add(LocalOut& o, double sa, double tb, const double* PA, const double* PB, double eps2)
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

// Span points of a (first curve) nearest to P: the interior one when found
// and the nearer end; P has parameter tp on the other curve.
inline void near_pairs(LocalOut& o, NK_SPLINE* a, const double* P, double tp, double eps2)
{
    NK_BEZ_NEAR n;
    nk_bez_near_pt(P, a, &n);
    if (n.found)
        pair_add(o, n.t, tp, n.P, P, eps2);
    pair_add(o, n.te, tp, n.Pe, P, eps2);
}

// The same with P on the first curve and the span b the other curve.
inline void near_pairs_rev(LocalOut& o, const double* P, double tp, NK_SPLINE* b, double eps2)
{
    NK_BEZ_NEAR n;
    nk_bez_near_pt(P, b, &n);
    if (n.found)
        pair_add(o, tp, n.t, P, n.P, eps2);
    pair_add(o, tp, n.te, P, n.Pe, eps2);
}

} // namespace nk_xcc_detail
