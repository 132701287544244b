// nk_bs_cub_interp: the span counters of a surface.
#include "kernel/nk.h"

// Steps from node0 along one direction where the knot cell changes.
static int count_spans(const NK_SNODE* nd, int n, bool along_u)
{
    int count = 0;
    for (int i = 0; i < n && nd; ++i) {
        const NK_SNODE* nx = along_u ? nd->unext : nd->vnext;
        if (!nx)
            break;
        if ((along_u ? nx->u : nx->v) != (along_u ? nd->u : nd->v))
            ++count;
        nd = nx;
    }
    return count;
}

int nk_srf_nspan_u(const NK_SURFACE* srf)
{
    return srf ? count_spans(srf->node0, srf->nu, true) : 0;
}

int nk_srf_nspan_v(const NK_SURFACE* srf)
{
    return srf ? count_spans(srf->node0, srf->nv, false) : 0;
}
