// nk_newton2: a damped Newton driver on parameters of splines and curves.
// The caller computes the residual and the Newton proposal; the driver
// keeps every parameter on its curve, walks it at most one span per step
// across span, spline and seam boundaries, and halves steps that do not
// reduce the residual.
#include "kernel/spline/nk_spline_num.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
const double snap = 1e-10;

// The span [lo, hi] at the spline's current node.
void span_of(const NK_SPLINE* bs, double* lo, double* hi)
{
    *lo = *bs->node->t;
    *hi = *bs->node->next->t;
}

bool empty(const NK_NODE* nd)
{
    return nd->t == nd->next->t;
}

NK_NODE* first_span(const NK_SPLINE* bs)
{
    for (NK_NODE* q = bs->node0; q && q != bs->noden; q = q->next)
        if (!empty(q))
            return q;
    return nullptr;
}

NK_NODE* last_span(const NK_SPLINE* bs)
{
    for (NK_NODE* q = bs->noden ? bs->noden->prev : nullptr; q; q = q->prev) {
        if (!empty(q))
            return q;
        if (q == bs->node0)
            break;
    }
    return nullptr;
}

NK_NODE* prev_span(const NK_SPLINE* bs, NK_NODE* nd)
{
    while (nd != bs->node0 && nd->prev) {
        nd = nd->prev;
        if (!empty(nd))
            return nd;
    }
    return nullptr;
}

NK_NODE* next_span(const NK_SPLINE* bs, NK_NODE* nd)
{
    for (nd = nd->next; nd && nd != bs->noden; nd = nd->next)
        if (!empty(nd))
            return nd;
    return nullptr;
}

int side_in(double t, double lo, double hi)
{
    return t <= lo + snap ? -1 : t >= hi - snap ? 1 : 0;
}

// Moves *t from c toward the proposal p by lambda, at most to the end of
// the current span, and across it only from that end: into the
// neighbouring span, around the seam of a closed spline, or (for a curve)
// returning 1 so that the caller crosses to the neighbouring spline.
int step_in(NK_SPLINE* bs, double c, double p, double lambda, int* side, double* t,
            int closed, bool curve)
{
    double lo, hi;
    span_of(bs, &lo, &hi);
    const double g = c + lambda * (p - c);
    if (p >= lo && p <= hi) {
        *t = g;
        *side = side_in(g, lo, hi);
        return 0;
    }
    const int dir = p < lo ? -1 : 1;  // toward the span's start or its end
    const double edge = dir < 0 ? lo : hi;
    if (*side != dir) {
        if (dir * (g - edge) > -snap) {
            *t = edge;
            *side = dir;
        } else {
            *t = g;
            *side = 0;
        }
        return 0;
    }
    NK_NODE* q = dir < 0 ? prev_span(bs, bs->node) : next_span(bs, bs->node);
    if (!q) {
        if (curve)
            return 1;
        if (closed > 0)
            q = dir < 0 ? last_span(bs) : first_span(bs);
        if (!q) {
            *t = edge;
            return 0;
        }
    }
    bs->node = q;
    *t = dir < 0 ? *q->next->t : *q->t;
    *side = -dir;
    return 0;
}

NK_SPLINE* crv_bs(NK_CURVE* crv)
{
    if (!crv->bs)
        crv->bs = crv->bs0;
    return crv->bs;
}
}  // namespace

void nk_bs_par_locate(NK_SPLINE* bs, double* t, int* side)
{
    *side = 0;
    if (!bs || !bs->node0 || !bs->noden)
        return;
    const double a = *bs->node0->t, b = *bs->noden->t;
    if (*t > b) {
        *t = b;
        nk_bs_find_span(b, bs);
        *side = 1;
        return;
    }
    if (*t < a) {
        *t = a;
        nk_bs_find_span(a, bs);
        *side = -1;
        return;
    }
    nk_bs_find_span(*t, bs);
    double lo, hi;
    span_of(bs, &lo, &hi);
    *side = std::fabs(*t - lo) <= snap ? -1 : std::fabs(*t - hi) <= snap ? 1 : 0;
}

void nk_bs_par_step(NK_NEWTON2* rec, double lambda, int* sides, int i)
{
    NK_SPLINE* bs = rec->bs[i];
    step_in(bs, rec->tb[i], rec->pb[i], lambda, &sides[i], &rec->tb[i], rec->bs_closed[i],
            false);
}

void nk_crv_par_step(NK_NEWTON2* rec, double lambda, int* sides, int i)
{
    NK_CURVE* crv = rec->crv[i];
    NK_SPLINE* bs = crv_bs(crv);
    int* side = &sides[rec->ns + i];
    const double p = rec->pc[i];
    if (!step_in(bs, rec->tc[i], p, lambda, side, &rec->tc[i], rec->crv_closed[i], true))
        return;
    // The spline's own spans ran out: on to the neighbouring spline of the
    // ring, across the seam only for a closed curve.
    double lo, hi;
    span_of(bs, &lo, &hi);
    const bool down = p < lo;
    const bool at_seam = down ? bs == crv->bs0 : bs->next == crv->bs0;
    if (at_seam && rec->crv_closed[i] < 1) {
        rec->tc[i] = down ? lo : hi;
        return;
    }
    NK_SPLINE* nb = down ? bs->prev : bs->next;
    NK_NODE* q = nb ? (down ? last_span(nb) : first_span(nb)) : nullptr;
    if (!q) {
        rec->tc[i] = down ? lo : hi;
        return;
    }
    crv->bs = nb;
    nb->node = q;
    rec->tc[i] = down ? *q->next->t : *q->t;
    *side = down ? 1 : -1;
}

double nk_newton2_limit(NK_NEWTON2* rec)
{
    double lambda = 1.0;
    auto limit = [&](const NK_SPLINE* bs, double c, double p) {
        double lo, hi;
        span_of(bs, &lo, &hi);
        const double g = 0.001 * (hi - lo);
        if (p > hi)
            lambda = std::min(lambda, (hi - c + g) / (p - c));
        else if (p < lo)
            lambda = std::min(lambda, (c - lo + g) / (c - p));
    };
    for (int i = 0; i < rec->ns; ++i)
        limit(rec->bs[i], rec->tb[i], rec->pb[i]);
    for (int i = 0; i < rec->nc; ++i)
        limit(crv_bs(rec->crv[i]), rec->tc[i], rec->pc[i]);
    return lambda;
}

int nk_newton2_solve(NK_NEWTON2* rec)
{
    if (!rec || !rec->step || !rec->eval)
        return -1;
    const int ns = rec->ns, nc = rec->nc;
    for (int i = 0; i < ns; ++i)
        if (!rec->bs[i] || !rec->bs[i]->node0)
            return -1;
    for (int i = 0; i < nc; ++i)
        if (!rec->crv[i] || !rec->crv[i]->bs0)
            return -1;
    std::vector<int> sides((size_t)(ns + nc)), saved_sides;
    for (int i = 0; i < ns; ++i)
        nk_bs_par_locate(rec->bs[i], &rec->tb[i], &sides[(size_t)i]);
    for (int i = 0; i < nc; ++i)
        nk_bs_par_locate(crv_bs(rec->crv[i]), &rec->tc[i], &sides[(size_t)(ns + i)]);
    rec->eval(rec);
    if (rec->error)
        return -1;
    double best = std::fabs(rec->res);
    // The state a rejected attempt returns to: values, spans and splines.
    std::vector<double> tb0((size_t)ns), tc0((size_t)nc);
    std::vector<NK_NODE*> node0((size_t)(ns + nc));
    std::vector<NK_SPLINE*> bs0((size_t)nc);
    for (int budget = rec->iters; rec->conv > 0 && budget > 0; --budget) {
        rec->step(rec);
        if (rec->error)
            return -1;
        double lambda = nk_newton2_limit(rec);
        for (int i = 0; i < ns; ++i) {
            tb0[(size_t)i] = rec->tb[i];
            node0[(size_t)i] = rec->bs[i]->node;
        }
        for (int i = 0; i < nc; ++i) {
            tc0[(size_t)i] = rec->tc[i];
            bs0[(size_t)i] = crv_bs(rec->crv[i]);
            node0[(size_t)(ns + i)] = bs0[(size_t)i]->node;
        }
        saved_sides = sides;
        for (;;) {
            if (best < 1.0)
                --rec->conv;
            for (int i = 0; i < ns; ++i)
                nk_bs_par_step(rec, lambda, sides.data(), i);
            for (int i = 0; i < nc; ++i)
                nk_crv_par_step(rec, lambda, sides.data(), i);
            rec->eval(rec);
            if (rec->error)
                return -1;
            if (std::fabs(rec->res) < best || !(lambda > 0.1) || (best < 1.0 && rec->conv <= 0))
                break;
            for (int i = 0; i < ns; ++i) {
                rec->tb[i] = tb0[(size_t)i];
                rec->bs[i]->node = node0[(size_t)i];
            }
            for (int i = 0; i < nc; ++i) {
                rec->tc[i] = tc0[(size_t)i];
                rec->crv[i]->bs = bs0[(size_t)i];
                bs0[(size_t)i]->node = node0[(size_t)(ns + i)];
            }
            sides = saved_sides;
            lambda *= 0.5;
        }
        if (std::fabs(rec->res) < best)
            best = std::fabs(rec->res);
    }
    return std::fabs(rec->res) > 1.0 ? 1 : 0;
}
