// nk_find_srf: the span of a surface that holds a parameter point. The
// surface's current snode is a cache of the last search: evaluators step
// along a surface, so the search starts there and rarely moves far.
#include "kernel/spline/nk_spline_core.h"

#include <cmath>

// A usable start: it has a span of non-zero length to its right and above.
static inline bool good_start(const NK_SURFACE* srf, const NK_SNODE* p)
{
    return p && p->unext && p->vnext && p->u && p->v && p->u != srf->noden->u &&
           p->v != srf->noden->v && p->unext->u != p->u && p->vnext->v != p->v;
}

// Along u (along_u) or v from p: the start of the span holding x. A value on
// an interior knot reached from below falls in the span ending there, from
// above in the span starting there; a span touching x stays. *found 0 when
// x lies outside the domain (p then at the border span).
static inline __attribute__((always_inline)) NK_SNODE* search(const NK_SURFACE* srf, NK_SNODE* p,
                                                                double x, bool along_u, bool* found)
{
    auto cell = [&](const NK_SNODE* n) { return along_u ? n->u : n->v; };
    auto fwd = [&](const NK_SNODE* n) { return along_u ? n->unext : n->vnext; };
    auto back = [&](const NK_SNODE* n) { return along_u ? n->uprev : n->vprev; };
    const NK_KNOT* first = cell(srf->node0);
    const NK_KNOT* last = cell(srf->noden);
    NK_SNODE* q = fwd(p);
    if (x >= *cell(p) && x <= *cell(q)) {
        *found = true;
        return p;
    }
    if (x > *cell(q)) {
        while (*cell(q) < x && cell(q) != last && fwd(q))
            q = fwd(q);
        *found = *cell(q) >= x;
        return back(q);
    }
    q = p;
    while (*cell(q) > x && cell(q) != first && back(q))
        q = back(q);
    *found = *cell(q) <= x;
    return q;
}

int nk_srf_find_span(double u, double v, NK_SURFACE* srf)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    // The current span holds the point (both ends included): it stays.
    const NK_SNODE* c = srf->node;
    const bool good = good_start(srf, c);
    if (good && u >= *c->u && u <= *c->unext->u && v >= *c->v && v <= *c->vnext->v)
        return 1;
    // (the current snode was found good just now; only node0 is still to
    // be checked)
    NK_SNODE* p = good ? srf->node : srf->node0;
    if (!good && !good_start(srf, p))
        return 0;
    bool in_u = false, in_v = false;
    p = search(srf, p, u, true, &in_u);
    if (!p)
        return 0;
    p = search(srf, p, v, false, &in_v);
    if (!p)
        return 0;
    srf->node = p;
    return in_u && in_v ? 1 : 0;
}

int nk_srf_locate(NK_SURFACE* srf, double* u, double* v)
{
    if (!srf || !u || !v || !srf->node0 || !srf->noden)
        return 0;
    if (srf->formu > 0)
        nk_v_wrap_snap(*srf->node0->u, *srf->noden->u, u);
    if (srf->formv > 0)
        nk_v_wrap_snap(*srf->node0->v, *srf->noden->v, v);
    return nk_srf_find_span(*u, *v, srf);
}

// One-sided correction in one direction: a parameter on the span's start
// heading backwards moves to the span on the left, one on its end heading
// forwards to the span on the right. false when that leaves the domain.
static bool step_dir(NK_SURFACE* srf, double x, double dx, bool along_u)
{
    const double tol = 1e-10;
    NK_SNODE* p = srf->node;
    auto cell = [&](const NK_SNODE* n) { return along_u ? n->u : n->v; };
    auto fwd = [&](const NK_SNODE* n) { return along_u ? n->unext : n->vnext; };
    auto back = [&](const NK_SNODE* n) { return along_u ? n->uprev : n->vprev; };
    NK_SNODE* q = fwd(p);
    if (std::fabs(x - *cell(p)) <= tol && dx < -tol) {
        if (cell(p) == cell(srf->node0))
            return false;
        NK_SNODE* r = p;
        while (back(r) && cell(back(r)) == cell(p))
            r = back(r);
        if (!back(r))
            return false;
        srf->node = back(r);
    } else if (std::fabs(*cell(q) - x) <= tol && dx > tol) {
        if (cell(q) == cell(srf->noden))
            return false;
        while (fwd(q) && cell(fwd(q)) == cell(q))
            q = fwd(q);
        if (!fwd(q))
            return false;
        srf->node = q;
    }
    return true;
}

int nk_srf_find_span_dir(double u, double v, double du, double dv, NK_SURFACE* srf)
{
    int rc = nk_srf_find_span(u, v, srf);
    if (!srf || !srf->node || !srf->node->unext || !srf->node->vnext)
        return rc;
    if (!step_dir(srf, u, du, true))
        rc = 0;
    if (!step_dir(srf, v, dv, false))
        rc = 0;
    return rc;
}
