// nk_set_sbox: a surface's box recomputed from its control points.
#include "kernel/nk.h"

NK_MMBOX* nk_set_sbox(NK_SURFACE* srf)
{
    if (!srf || srf->dim < 1)
        return nullptr;
    if (!srf->box && !(srf->box = nk_bld_mmbox(srf->dim)))
        return nullptr;
    const int dim = srf->dim;
    NK_MMBOX* b = srf->box;
    if (!srf->node0 || !srf->node0->Pw)
        return b;
    nk_v_copy(srf->node0->Pw, b->min, dim);
    nk_v_copy(srf->node0->Pw, b->max, dim);
    for (NK_SNODE* row = srf->node0; row; row = row->vnext)
        for (NK_SNODE* p = row; p; p = p->unext) {
            if (!p->Pw)
                continue;
            for (int c = 0; c < dim; ++c) {
                const double x = p->Pw[c];
                if (b->min[c] > x)
                    b->min[c] = x;
                else if (x > b->max[c])
                    b->max[c] = x;
            }
        }
    // Descriptions cached on the surface belong to its old geometry.
    nk_sub_free_all(&srf->sub);
    return b;
}
