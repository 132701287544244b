// nk_crv_int.h: small node-list helpers shared by the curve toolkit's
// sources (private to kernel/).
#pragma once
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_int.h"  // nk_node_step

#include <vector>

// Doubles per control point: dim, plus the weight when rational.
inline int nk_bs_width(const NK_SPLINE* bs)
{
    return bs->dim + (bs->rat ? 1 : 0);
}


// The splines of a curve's ring from bs0 in order (at most a bounded count,
// so a broken ring cannot loop); empty for a NULL curve or ring.
inline std::vector<NK_SPLINE*> nk_crv_ring(const NK_CURVE* crv)
{
    std::vector<NK_SPLINE*> v;
    if (!crv || !crv->bs0)
        return v;
    NK_SPLINE* bs = crv->bs0;
    do {
        v.push_back(bs);
        bs = bs->next;
    } while (bs && bs != crv->bs0 && v.size() < 1000000);
    return v;
}
