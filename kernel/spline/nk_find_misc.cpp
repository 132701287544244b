// nk_find_misc: where a parameter lies in a curve's ring of splines and in
// one spline's node list, and small walks over node lists: the last node,
// the last control point, the number of spans and a skip over knot runs.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

// A span start whose span has length: its knot cell differs from the next.
static bool span_ok(const NK_NODE* p)
{
    // Cells are compared by address: nodes of a multiple knot share one cell, so a span of no
    // length inside such a run is refused.
    return p && p->next && p->prev && p->t && p->next->t && p->t != p->next->t;
}

// The search starts at the cached bs->node and leaves it at the span found; for t outside the
// domain it returns 0 and the cache rests on the border span.
int nk_bs_find_span(double t, NK_SPLINE* bs)
{
    if (!bs || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return 0;
    NK_NODE* p = bs->node ? bs->node : bs->node0;
    if (p == bs->noden && p->prev) {
        p = p->prev;
        bs->node = p;
    }
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    if (bs->form == 2) {
        const double P = t1 - t0;
        if (P > 0) {
            // Wrapping shifts the local t by whole periods: on a domain of 0 to 1, 2.3 becomes
            // 0.3, while 1.0 stays at the end.
            while (t < t0)
                t += P;
            while (t > t1)
                t -= P;
        }
    }
    if (!span_ok(p))
        p = bs->node0;
    NK_NODE* q = p->next;
    if (!q || !p->t || !q->t)
        return 0;
    bool found = false;
    if (t >= *p->t && t <= *q->t) {
        found = true;
    } else if (t < *p->t) {
        while (p != bs->node0 && p->prev && *p->t > t)
            p = p->prev;
        found = *p->t <= t;
    } else {
        // q stops at the first node whose knot reaches t, so q->prev ends the run before it: with
        // knots 0, 1, 1, 2 and t 1.5, p becomes the second 1.
        while (q != bs->noden && q->next && t > *q->t)
            q = q->next;
        found = t <= *q->t;
        p = q->prev;
    }
    bs->node = p;
    return found ? 1 : 0;
}

static double bs_start(const NK_SPLINE* bs) { return *bs->node0->t; }
static double bs_end(const NK_SPLINE* bs) { return *bs->noden->t; }

int nk_crv_find_bs(double t, NK_CURVE* crv)
{
    if (!crv || !crv->bs0)
        return 0;
    if (!crv->bs)
        crv->bs = crv->bs0;
    NK_SPLINE* p = crv->bs;
    double s = bs_start(p), e = bs_end(p);
    if (p->form == 2 && e > s) {
        while (t < s)
            t += e - s;
        while (t > e)
            t -= e - s;
    }
    bool found = false;
    if (t > e) {
        NK_SPLINE* q = p->next;
        // The ring leads back to bs0, and meeting it again means that no later spline reaches t.
        while (q && q != crv->bs0 && bs_end(q) < t)
            q = q->next;
        if (!q || q == crv->bs0) {
            crv->bs = crv->bs0->prev ? crv->bs0->prev : crv->bs0;
            return 0;
        }
        p = q;
        found = true;
    } else if (t >= s) {
        found = true;
    } else {
        while (p != crv->bs0 && p->prev && bs_start(p) > t)
            p = p->prev;
        found = bs_start(p) <= t;
    }
    crv->bs = p;
    return found ? 1 : 0;
}

NK_NODE* nk_bs_last_node(const NK_SPLINE* bs)
{
    if (!bs || !bs->noden)
        return nullptr;
    NK_NODE* p = bs->noden;
    while (p->next)
        p = p->next;
    return p;
}

double* nk_bs_last_pw(const NK_SPLINE* bs)
{
    if (!bs || !bs->noden)
        return nullptr;
    NK_NODE* p = bs->noden;
    // The last control point sits m - 1 nodes past noden; a list that ends sooner gives null.
    for (int i = 0; i < bs->m - 1 && p; ++i)
        p = p->next;
    return p ? p->Pw : nullptr;
}

int nk_bs_nspan(const NK_SPLINE* bs)
{
    if (!bs || !bs->node0)
        return 0;
    int n = 0;
    for (const NK_NODE* p = bs->node0; p && p != bs->noden && p->next; p = p->next)
        if (p->t != p->next->t)
            ++n;
    return n;
}

// Passes count runs of nodes sharing a cell and adds the nodes passed to base: runs of 1 and 3
// nodes with count 2 and base 5 give 9. A null node gives 0, not base.
int nk_bs_kn_skip(const NK_NODE* node, int count, int base)
{
    if (!node)
        return 0;
    int steps = 0;
    const NK_NODE* p = node;
    for (int r = 0; r < count && p; ++r) {
        const NK_KNOT* cell = p->t;
        while (p && p->t == cell) {
            p = p->next;
            ++steps;
        }
    }
    return base + steps;
}
