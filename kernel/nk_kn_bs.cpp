// nk_kn_bs: knot vectors of kernel splines.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <vector>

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
        if (a == b)
            continue;
        if (nk_eval1_0(0.5 * (a + b), bs, mid.data()) < 0 || nk_eval1_0(b, bs, end.data()) < 0)
            return len;
        len += nk_v_dist(prev.data(), mid.data(), dim) + nk_v_dist(mid.data(), end.data(), dim);
        prev.swap(end);
    }
    return len;
}
