// nk_crv_int.h: small node-list helpers shared by the curve toolkit's
// sources (private to kernel/).
#pragma once
#include "kernel/nk.h"

// Doubles per control point: dim, plus the weight when rational.
inline int nk_bs_width(const NK_SPLINE* bs)
{
    return bs->dim + (bs->rat ? 1 : 0);
}

// The node k steps along next (k > 0) or prev (k < 0); NULL past an end.
inline NK_NODE* nk_node_step(NK_NODE* nd, int k)
{
    for (; nd && k > 0; --k)
        nd = nd->next;
    for (; nd && k < 0; ++k)
        nd = nd->prev;
    return nd;
}
