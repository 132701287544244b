// nk_bs_misc: everyday operations on kernel splines.
#include "kernel/nk.h"

#include <cstring>

NK_SPLINE* nk_bs_make_rat(NK_SPLINE* bs)
{
    if (!bs || bs->rat != 0)
        return bs;
    const int d = bs->dim;
    for (NK_NODE* p = bs->node0; p; p = p->next) {
        if (!p->Pw)
            continue;
        double* Pw = (double*)nk_mem_alloc(sizeof(double) * (d + 1));
        if (!Pw)
            return nullptr;
        std::memcpy(Pw, p->Pw, sizeof(double) * d);
        // With weight 1, homogeneous and plain coordinates are equal, so the copied values need no
        // scaling.
        Pw[d] = 1.0;
        void* old = p->Pw;
        // The size is the old array's d doubles, not d + 1.
        nk_mem_free(&old, sizeof(double) * d);
        p->Pw = Pw;
    }
    bs->rat = 1;
    nk_sub_free_all(&bs->sub);
    return bs;
}

NK_NODE* nk_bs_head_node(const NK_SPLINE* bs)
{
    if (!bs || !bs->node0)
        return nullptr;
    NK_NODE* p = bs->node0;
    // Nodes may precede node0; the walk stops only at a NULL prev, so the chain must be open.
    while (p->prev)
        p = p->prev;
    return p;
}
