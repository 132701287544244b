// nk_kn_bs: knot vectors of kernel splines.
#include "kernel/nk.h"
#include "kernel/nk_crv_int.h"
#include "src/nk/nkapi.h"
#include "src/zk_print.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Equal knots of neighbouring nodes share one cell, and multiplicity is counted by that sharing,
// so the copy has to reproduce it and not just the values. dst must already have its nodes; its
// old cell pointers are overwritten, not freed.
void nk_bs_kn_copy(const NK_SPLINE* src, NK_SPLINE* dst)
{
    if (!src || !dst || !src->node0 || !dst->node0)
        return;
    const NK_NODE* s = src->node0;
    // node0 is where the domain starts, not the head of the list: knots before it belong to the
    // vector as well.
    while (s->prev)
        s = s->prev;
    NK_NODE* d = dst->node0;
    while (d->prev)
        d = d->prev;
    // One new cell per run of shared cells in src.
    for (; s && d; s = s->next, d = d->next) {
        if (!s->t) {
            d->t = nullptr;
            continue;
        }
        if (s->prev && s->prev->t == s->t && d->prev) {
            d->t = d->prev->t;
            continue;
        }
        NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (cell)
            *cell = *s->t;
        d->t = cell;
    }
}

// Two chords per span, through its middle: cheap, and exact for lines.
double nk_bs_approx_len(NK_SPLINE* bs)
{
    if (!bs || !bs->node0 || !bs->noden || bs->dim < 1)
        return 0.0;
    const int dim = bs->dim;
    std::vector<double> prev((size_t)dim), mid((size_t)dim), end((size_t)dim);
    nk_bs_end_pt(bs, 0, prev.data());
    double len = 0.0;
    for (NK_NODE* p = bs->node0; p != bs->noden && p->next; p = p->next) {
        if (!p->t || !p->next->t)
            return len;
        const double a = *p->t, b = *p->next->t;
        // A repeated knot makes a span of no length, which adds nothing and cannot be evaluated.
        if (a == b)
            continue;
        if (nk_eval1_0(0.5 * (a + b), bs, mid.data()) < 0 || nk_eval1_0(b, bs, end.data()) < 0)
            return len;
        len += nk_v_dist(prev.data(), mid.data(), dim) + nk_v_dist(mid.data(), end.data(), dim);
        // The end of this span is the start of the next, so each joint is evaluated once.
        prev.swap(end);
    }
    return len;
}

// ---- knot insertion, multiplicity, clamping, knots from data -----------------


int nk_bs_kn_mult(const NK_NODE* node)
{
    if (!node || !node->t)
        return 0;
    // Cells are compared by address: equal values in separate cells count as different knots. From
    // any node of a run of three sharing a cell, the walk goes back to the first and counts 3.
    while (node->prev && node->prev->t == node->t)
        node = node->prev;
    int k = 1;
    for (; node->next && node->next->t == node->t; node = node->next)
        ++k;
    return k;
}

// Blends A := (1 - a) A + a B; plain rational points blend as their
// homogeneous forms would.
static void blend(double* A, const double* B, double a, int dim, int rat)
{
    // With rat 1 the coordinates are stored undivided by nothing but beside their weight, so B's
    // share becomes a wB / w. Weights 1 and 3 with a = 0.5 give w = 2 and b = 0.75. Other rational
    // points are blended directly, weight included.
    if (rat == 1) {
        const double w = (1 - a) * A[dim] + a * B[dim];
        const double b = w != 0.0 ? a * B[dim] / w : a;
        for (int c = 0; c < dim; ++c)
            A[c] = (1 - b) * A[c] + b * B[c];
        A[dim] = w;
        return;
    }
    const int g = dim + (rat ? 1 : 0);
    for (int c = 0; c < g; ++c)
        A[c] = (1 - a) * A[c] + a * B[c];
}

// Raises the multiplicity of t to mult by Boehm's knot insertion, one copy at a time, which leaves
// the shape of the curve unchanged. Returns the number of copies added, 0 when t already has that
// multiplicity.
int nk_bs_kn_ins_open(double t, int mult, NK_SPLINE* bs, double tol)
{
    // The comparison of t with itself turns away NaN, which would slip through the range tests
    // below.
    if (!bs || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t || !(t == t))
        return 0;
    const int m = bs->m;
    if (mult > m + 1)
        mult = m + 1;
    // The ends of the domain are not handled here; nk_bs_clamp raises their multiplicity.
    if (t - *bs->node0->t < tol || *bs->noden->t - t < tol)
        return 0;
    nk_bs_find_span(t, bs);
    NK_NODE* s = bs->node;
    if (!s || !s->next)
        return 0;
    // a: the last node whose knot is <= t; k: the multiplicity t has.
    NK_NODE* a = s;
    int k = 0;
    if (t - *s->t >= tol && *s->next->t - t >= tol) {
        k = 0;
    } else if (t - *s->t >= tol) {
        // A value within tol of a knot is moved onto it, so no sliver span arises. With a knot at
        // 0.5 and tol 1e-10, t = 0.5 - 1e-11 becomes 0.5 and counts as another copy of that knot.
        t = *s->next->t;
        for (a = s->next; a->next && a->next->t == a->t; a = a->next)
            ;
        k = nk_bs_kn_mult(a);
    } else {
        t = *s->t;
        k = nk_bs_kn_mult(s);
    }
    const int count = mult - k;
    if (count <= 0)
        return 0;
    const int g = nk_bs_width(bs);
    // An existing knot lends its cell to the new nodes; with a cell of their own, nk_bs_kn_mult
    // would not count them with it.
    NK_KNOT* cell = k > 0 ? a->t : nullptr;
    if (!cell) {
        cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!cell)
            return 0;
        *cell = t;
    }
    std::vector<double> Q;
    int done = 0;
    // Each pass puts one node after a and writes m - k new points over the m - k - 1 old ones
    // between the outer two. A cubic at a new knot gets 3 points in place of 2, one more in all.
    for (int i = 0; i < count; ++i, ++k) {
        // New points Q_q = (1 - alpha) P_(q-1) + alpha P_q over the m - k
        // points after a's; the old points are read before any is written.
        const int nq = m - k;
        Q.assign((size_t)std::max(nq, 1) * g, 0.0);
        NK_NODE* p = a;
        for (int q = 0; q < nq; ++q, p = p->next) {
            NK_NODE* lo = nk_node_step(a, q - (m - 1));
            NK_NODE* hi = nk_node_step(a, q + 1);
            if (!lo || !hi || !p || !p->next || !p->Pw || !p->next->Pw)
                return done;
            // alpha is the position of t in the knot interval that the new point depends on: t =
            // 0.5 between 0 and 2 gives 0.25.
            const double d = *hi->t - *lo->t;
            const double al = d > 0 ? (t - *lo->t) / d : 0.0;
            std::copy(p->Pw, p->Pw + g, Q.begin() + (size_t)q * g);
            blend(Q.data() + (size_t)q * g, p->next->Pw, al, bs->dim, bs->rat);
        }
        // At multiplicity m the curve already passes through a's point. One more copy just doubles
        // that point, so that the curve can be parted there.
        if (nq <= 0)
            std::copy(a->Pw, a->Pw + g, Q.begin());
        double* Pw = (double*)nk_mem_alloc(sizeof(double) * g);
        if (!Pw)
            return done;
        NK_NODE* X = nk_bld_node(a->next, a, Pw, cell);
        if (!X) {
            nk_mem_free((void**)&Pw, sizeof(double) * g);
            return done;
        }
        p = X;
        for (int q = 0; q < std::max(nq, 1); ++q, p = p->next)
            std::copy(Q.begin() + (size_t)q * g, Q.begin() + (size_t)(q + 1) * g, p->Pw);
        // a must remain the last node carrying t, because the next pass counts its knots and
        // points from it.
        a = X;
        ++bs->n;
        ++done;
    }
    // The control points have changed, so attached data is dropped and an existing box is made
    // again.
    nk_sub_free_all(&bs->sub);
    if (bs->box)
        nk_set_bs_box(bs);
    return done;
}

static double* copy_pw(const double* src, int g)
{
    double* Pw = (double*)nk_mem_alloc(sizeof(double) * (size_t)g);
    if (Pw && src)
        std::copy(src, src + g, Pw);
    return Pw;
}

// A periodic spline near its seam: the start is unwrapped by one period
// (its control points and knots continued leftwards), t and its images t -
// kP are inserted on the open road, and the spline is wrapped back, the
// nodes after noden rebuilt from those after node0.
int nk_bs_kn_ins_per(double t, int mult, NK_SPLINE* bs, double tol)
{
    if (!bs || !bs->node0 || !bs->noden || bs->m < 1)
        return 0;
    const int m = bs->m, g = nk_bs_width(bs);
    NK_NODE* lo = nk_node_step(bs->node0, m - 1);
    NK_NODE* hi = nk_node_step(bs->noden, -(m - 1));
    // At least m - 1 nodes away from both ends the insertion does not reach the seam, and the open
    // method is enough.
    if (lo && hi && lo->t && hi->t && t > *lo->t && t < *hi->t)
        return nk_bs_kn_ins_open(t, mult, bs, tol);
    const double P = *bs->noden->t - *bs->node0->t;
    if (!(P > 0))
        return 0;
    const int n0 = bs->n;
    NK_NODE* node0 = bs->node0;
    NK_NODE* head = node0;
    for (int k = 1; k < m; ++k) {
        NK_NODE* b = nk_node_step(node0, -k);
        NK_NODE* e = nk_node_step(bs->noden, -k);
        // In a periodic spline the nodes before node0 carry knots but no points; one that has
        // points is not in the expected form and stops the insertion.
        if (!b || !e || !e->Pw || b->Pw)
            return 0;
        if (!(b->Pw = copy_pw(e->Pw, g)))
            return 0;
        head = b;
    }
    // Moving node0 back makes the borrowed nodes part of the domain, so the open insertion can
    // work across the seam.
    bs->node0 = head;
    for (int k = 1; k < m; ++k) {
        // The longer domain again needs m - 1 knots before its start. They are taken from one
        // period later, less P.
        NK_NODE* e = nk_node_step(bs->noden, -(m - 1 + k));
        if (!e || !e->t)
            break;
        NK_KNOT* cell = e->t;
        if (P >= nk_tol.eps) {
            cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
            if (!cell)
                break;
            *cell = *e->t - P;
        }
        head = nk_bld_node(head, nullptr, nullptr, cell);
        if (!head)
            break;
    }
    int result = 0;
    // The images are needed so that both sides of the seam change alike. For a cubic with unit
    // knots on [0, 4] the domain now starts at -2: t = 3.5 goes in at 3.5 and -0.5, and -4.5 lies
    // outside and ends the loop.
    for (int k = 0; k < 64; ++k) {
        const int r = nk_bs_kn_ins_open(t - k * P, mult, bs, tol);
        if (r == 0)
            break;
        if (result == 0)
            result = r;
    }
    // Wrap back: the unwrapped nodes go, the m - 1 before node0 lose their
    // points.
    bs->node0 = bs->node = node0;
    NK_NODE* p = node0->prev;
    for (int k = 1; k < m && p; ++k, p = p->prev)
        nk_mem_free((void**)&p->Pw, sizeof(double) * (size_t)g);
    // What still stands before those m - 1 nodes was added for the unwrapping; it is cut off and
    // freed.
    if (p) {
        p->next->prev = nullptr;
        p->next = nullptr;
        nk_free_node_list(&p, g);
    }
    for (int k = 1; k < m; ++k) {
        NK_NODE* a = nk_node_step(node0, k);
        NK_NODE* e = nk_node_step(bs->noden, k);
        if (!a || !e || !e->t || !a->t || !a->Pw || !e->Pw)
            break;
        *e->t = *a->t + P;
        // Equal neighbours must share a cell again or their multiplicity would be lost. The cell
        // given up is freed only if the next node does not still use it.
        if (e->prev->t != e->t && *e->prev->t == *e->t) {
            NK_KNOT* own = e->t;
            e->t = e->prev->t;
            if (!(e->next && e->next->t == own))
                nk_mem_free((void**)&own, sizeof(NK_KNOT));
        }
        std::copy(a->Pw, a->Pw + g, e->Pw);
    }
    // The open insertion raised n for the images too, while only the copies within one period
    // count.
    bs->n = n0 + result;
    nk_set_bs_box(bs);
    // Stepping slightly left of t makes the span that ends at t the current one.
    nk_bs_find_span(t - 1e-10, bs);
    return result;
}

static int kn_ins_road(double t, int mult, NK_SPLINE* bs, double tol)
{
    if (nk_q_crv_form(bs, 1e-10, 1e-6) == 2)
        return nk_bs_kn_ins_per(t, mult, bs, tol);
    return nk_bs_kn_ins_open(t, mult, bs, tol);
}

int nk_bs_kn_ins_tol(double t, int mult, NK_SPLINE* bs, double tol)
{
    if (!bs || !bs->node0 || !bs->noden)
        return 0;
    const int r = kn_ins_road(t, mult, bs, tol);
    // Leaves the current node at the last one whose knot is not above t, ready for work on the
    // span that starts there.
    if (r != 0 && t >= *bs->node0->t && t <= *bs->noden->t) {
        NK_NODE* p = bs->noden;
        while (p != bs->node0 && p->prev && *p->t > t)
            p = p->prev;
        bs->node = p;
    }
    // An inner knot splits the single span of a Bezier curve, so that type no longer holds; other
    // types are kept.
    if (r > 0 && (bs->ctype == NK_BEZIER || bs->ctype == NK_BEZIER01))
        bs->ctype = 0;
    return r;
}

// Uses a fixed tolerance of 1e-10 and, unlike nk_bs_kn_ins_tol, neither places bs->node at t nor
// resets a Bezier type.
int nk_bs_kn_ins(double t, int mult, NK_SPLINE* bs)
{
    if (!bs)
        return 0;
    return kn_ins_road(t, mult, bs, 1e-10);
}

// Brings the end knots to multiplicity m: the start for end -1, the far end for 1, both for 0.
// Returns 1 for bad arguments, 2 when the start and 3 when the far end cannot be clamped. Both
// ends are checked before either is changed.
int nk_bs_clamp(NK_SPLINE* bs, int end)
{
    if (end < -1 || end > 1 || !bs || bs->m < 1)
        return 1;
    int a = bs->m, b = bs->m;
    if (end <= 0) {
        if (!bs->node0 || !bs->node0->next || !bs->node0->t)
            return 2;
        a = 1;
        // Counts node0 and the nodes before it that share its cell. A count above m, or a first
        // span too short to work in, is refused.
        for (NK_NODE* p = bs->node0->prev; p && p->t == bs->node0->t; p = p->prev)
            ++a;
        if (a > bs->m || (a < bs->m && !(*bs->node0->next->t - 1e-10 > *bs->node0->t)))
            return 2;
    }
    if (end >= 0) {
        if (!bs->noden || !bs->noden->prev || !bs->noden->t)
            return 3;
        b = 1;
        for (NK_NODE* p = bs->noden->next; p && p->t == bs->noden->t; p = p->next)
            ++b;
        if (b > bs->m || (b < bs->m && !(*bs->noden->prev->t + 1e-10 < *bs->noden->t)))
            return 3;
    }
    if (end <= 0 && a < bs->m)
        nk_bs_ext_start(bs, *bs->node0->t);
    if (end >= 0 && b < bs->m)
        nk_bs_ext_end(bs, *bs->noden->t);
    // With clamped ends the spline no longer wraps around its seam, so the periodic form is given
    // up.
    if (bs->form == 2)
        bs->form = 1;
    return 0;
}

// Sets the knots from the distances between successive points: even steps for type 1, square roots
// of the distances scaled to the full chord length for type 2, plain distances otherwise.
// Distances 1 and 4 give 0, 1, 2, then 0, 1.67, 5, and 0, 1, 5. Returns the cell of the last knot.
NK_KNOT* nk_bs_kn_param(NK_SPLINE* bs, NK_CPOINT* pts, int type)
{
    if (!bs || !bs->node0 || !bs->noden || !pts)
        return nullptr;
    if (type == 2 && bs->n == 1)
        type = 0;
    const int dim = bs->dim;
    NK_KNOT* c0 = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (!c0)
        return nullptr;
    *c0 = 0.0;
    NK_NODE* p0 = bs->node0;
    // One zero cell shared by node0 and the m - 1 nodes before it gives the start multiplicity m.
    for (int i = 0; i < bs->m && p0; ++i, p0 = p0->prev)
        p0->t = c0;
    double sum = 0.0, chord = 0.0;
    NK_CPOINT* cp = pts;
    for (NK_NODE* p = bs->node0->next; p; p = p->next) {
        // The floor of 1e-6 keeps the knots increasing when points coincide or run out.
        const double d = cp && cp->next ? std::max(nk_v_dist(cp->Pw, cp->next->Pw, dim), 1e-6) : 1e-6;
        cp = cp ? cp->next : nullptr;
        chord += d;
        sum += type == 1 ? 1.0 : type == 2 ? std::sqrt(d) : d;
        NK_KNOT* c = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!c)
            return nullptr;
        *c = sum;
        p->t = c;
        if (p == bs->noden)
            break;
    }
    if (type == 2) {
        const double f = sum != 0.0 ? chord / sum : 1.0;
        for (NK_NODE* p = bs->node0->next; p && p != bs->noden; p = p->next)
            *p->t *= f;
        *bs->noden->t = chord;
    }
    // The nodes after noden share its cell, which repeats the last knot just as the start repeats
    // the first.
    for (NK_NODE* p = bs->noden->next; p; p = p->next)
        p->t = bs->noden->t;
    return bs->noden->t;
}

// Overwrites up to k points from the current node on, or from node0 when none is set, and stops
// early when either list ends. Only the dim coordinates are copied, so weights stay, and the box
// is not made again.
void nk_bs_set_cpts(NK_SPLINE* bs, int k, NK_CPOINT* cp)
{
    if (!bs)
        return;
    NK_NODE* p = bs->node ? bs->node : bs->node0;
    for (int i = 0; i < k && p && cp; ++i, p = p->next, cp = cp->next)
        if (p->Pw && cp->Pw)
            std::copy(cp->Pw, cp->Pw + bs->dim, p->Pw);
}
