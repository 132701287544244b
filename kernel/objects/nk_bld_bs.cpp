// nk_bld_bs: builders of NK_SPLINE records: the header, the node list with
// uniform or empty knots, a spline shaped like another, ring freeing, the
// box refresh and the Bezier output callback of the default drawing hook.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>

// The node list of m + n nodes with new control points and m - 1 before
// them, knot cells left NULL; node0, node and noden set. -1 when memory ran
// out (the nodes made so far hang from node0 for the spline's free).
int nk_bs_alloc_nodes(NK_SPLINE* bs)
{
    const int m = bs->m, n = bs->n;
    const int g = bs->dim + (bs->rat ? 1 : 0);
    // The m + n nodes with control points, then m - 1 before the first.
    NK_NODE* first = nullptr;
    NK_NODE* last = nullptr;
    bool ok = true;
    for (int i = 0; i < m + n; ++i) {
        double* Pw = (double*)nk_mem_alloc(sizeof(double) * g);
        NK_NODE* nd = Pw ? nk_bld_node(nullptr, last, Pw, nullptr) : nullptr;
        if (!nd) {
            void* p = Pw;
            nk_mem_free(&p, sizeof(double) * g);
            ok = false;
            break;
        }
        if (!first)
            first = nd;
        last = nd;
    }
    NK_NODE* head = first;
    for (int i = 0; i < m - 1 && ok && head; ++i) {
        NK_NODE* nd = nk_bld_node(head, nullptr, nullptr, nullptr);
        if (!nd)
            ok = false;
        else
            head = nd;
    }
    bs->node0 = bs->node = first;
    bs->noden = nullptr;
    if (!ok || !first)
        return -1;
    NK_NODE* nn = first;
    for (int i = 0; i < n; ++i)
        nn = nn->next;
    bs->noden = nn;
    return 0;
}

// Links bs into the ring between prev and next (a ring of one when both are
// NULL; a missing neighbour is taken from the other).
static void ring_insert(NK_SPLINE* bs, NK_SPLINE* next, NK_SPLINE* prev)
{
    if (!next && !prev) {
        bs->next = bs->prev = bs;
        return;
    }
    if (!next)
        next = prev->next ? prev->next : prev;
    if (!prev)
        prev = next->prev ? next->prev : next;
    bs->next = next;
    bs->prev = prev;
    prev->next = bs;
    next->prev = bs;
}

NK_SPLINE* nk_bld_bs_hdr(int dim, NK_SPLINE* next, NK_SPLINE* prev, int ctype,
                         int m, int n, int rat, int form)
{
    NK_SPLINE* bs = (NK_SPLINE*)nk_new(NK_SPLINE_ID);
    if (!bs)
        return nullptr;
    bs->ctype = ctype;
    bs->dim = dim;
    bs->m = m;
    bs->n = n;
    bs->rat = rat;
    bs->form = form;
    bs->box = nk_bld_mmbox(dim);
    if (!bs->box) {
        nk_free((void**)&bs);
        return nullptr;
    }
    ring_insert(bs, next, prev);
    return bs;
}

NK_SPLINE* nk_bld_bs(int dim, NK_SPLINE* next, NK_SPLINE* prev, int ctype,
                     int m, int n, int rat, int form)
{
    return nk_bld_bs_kn(dim, next, prev, ctype, m, n, rat, form, 0);
}

// A new knot cell holding v.
static NK_KNOT* new_cell(double v)
{
    NK_KNOT* c = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (c)
        *c = v;
    return c;
}

NK_SPLINE* nk_bld_bs_kn(int dim, NK_SPLINE* next, NK_SPLINE* prev, int ctype,
                        int m, int n, int rat, int form, int uniform)
{
    if (dim < 1 || m < 1 || n < 1)
        return nullptr;
    NK_SPLINE* bs = nk_bld_bs_hdr(dim, next, prev, ctype, m, n, rat, form);
    if (!bs)
        return nullptr;
    if (nk_bs_alloc_nodes(bs) != 0) {
        nk_free((void**)&bs);
        return nullptr;
    }
    bool ok = true;
    NK_NODE* first = bs->node0;
    if (uniform != 1)
        return bs;
    // Knots 0 .. n on node0 .. noden; the outer nodes share the end cells
    // (clamped) or continue the unit steps (periodic).
    NK_NODE* nd = first;
    for (int i = 0; i <= n; ++i, nd = nd->next)
        if (!(nd->t = new_cell(i)))
            ok = false;
    nd = first->prev;
    for (int i = 1; i < m && nd; ++i, nd = nd->prev)
        if (!(nd->t = form == 2 ? new_cell(-i) : first->t))
            ok = false;
    nd = bs->noden->next;
    for (int i = 1; i < m && nd; ++i, nd = nd->next)
        if (!(nd->t = form == 2 ? new_cell(n + i) : bs->noden->t))
            ok = false;
    if (!ok)
        nk_free((void**)&bs);
    return bs;
}

NK_SPLINE* nk_bld_bs_like(const NK_SPLINE* src, int dim, NK_SPLINE* next,
                          NK_SPLINE* prev, int ctype, int rat, int form,
                          double tol)
{
    if (!src || !src->node0)
        return nullptr;
    NK_SPLINE* bs = nk_bld_bs(dim, next, prev, ctype, src->m, src->n, rat, form);
    if (!bs)
        return nullptr;
    nk_free_mmbox(&bs->box, dim);
    const NK_NODE* s = src->node0;
    while (s->prev)
        s = s->prev;
    NK_NODE* d = bs->node0;
    while (d->prev)
        d = d->prev;
    NK_KNOT* run = nullptr;
    for (; d; d = d->next, s = s ? s->next : nullptr) {
        if (!s || !s->t) {
            nk_free((void**)&bs);
            return nullptr;
        }
        if (run && std::fabs(*s->t - *run) <= tol) {
            d->t = run;
            continue;
        }
        if (!(run = new_cell(*s->t))) {
            nk_free((void**)&bs);
            return nullptr;
        }
        d->t = run;
    }
    bs->node = bs->node0;
    return bs;
}

int nk_bs_free(NK_SPLINE** bs)
{
    return nk_free((void**)bs);
}

int nk_bs_ring_free(NK_SPLINE** bs)
{
    if (!bs || !*bs)
        return 0;
    NK_SPLINE* s = *bs;
    // Open the ring before s, then free spline by spline.
    if (s->prev && s->prev != s)
        s->prev->next = nullptr;
    int rc = 0;
    while (s) {
        NK_SPLINE* next = s->next == s ? nullptr : s->next;
        s->next = s->prev = nullptr;
        if (nk_free((void**)&s) != 0)
            rc = -1;
        s = next;
    }
    *bs = nullptr;
    return rc;
}

NK_MMBOX* nk_set_bs_box(NK_SPLINE* bs)
{
    if (!bs)
        return nullptr;
    if (nk_sub_find(&bs->sub, 23)) {
        if (!bs->box && !(bs->box = nk_bld_mmbox(bs->dim)))
            return nullptr;
        if (nk_box_bs_prc(bs, 0, bs->box) != 0)
            return nullptr;
        return bs->box;
    }
    nk_box_invalidate(bs->box);
    return nk_ob_box(bs);
}

static NK_BEZ_FN bez_hook;

NK_BEZ_FN nk_set_bez_hook(NK_BEZ_FN fn)
{
    NK_BEZ_FN old = bez_hook;
    bez_hook = fn;
    return old;
}

int nk_bez_out(int npts, double* pts)
{
    return bez_hook ? bez_hook(npts, pts) : -1;
}

int nk_node_run_length(const NK_NODE* nd)
{
    int k = 1;
    for (const NK_NODE* p = nd->prev; p && p->t == nd->t; p = p->prev)
        ++k;
    for (const NK_NODE* p = nd->next; p && p->t == nd->t; p = p->next)
        ++k;
    return k;
}

bool nk_bez_hook_set()
{
    return bez_hook != nullptr;
}
