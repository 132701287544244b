// nk_kn_bs: knot vectors of kernel splines.
#include "kernel/nk.h"

void nk_bs_kn_copy(const NK_SPLINE* src, NK_SPLINE* dst)
{
    if (!src || !dst || !src->node0 || !dst->node0)
        return;
    const NK_NODE* s = src->node0;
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
