// nk_crv_int.h: small node-list helpers shared by the curve toolkit's
// sources (private to kernel/).
#pragma once
#include "kernel/nk.h"
#include "kernel/nk_o_int.h"  // nk_node_step

// Doubles per control point: dim, plus the weight when rational.
inline int nk_bs_width(const NK_SPLINE* bs)
{
    return bs->dim + (bs->rat ? 1 : 0);
}

