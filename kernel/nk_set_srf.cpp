// nk_set_srf: a surface's derived flags after an edit: the pole flags from
// the control points of its four sides.
#include "kernel/nk.h"

int nk_set_srf_poles(NK_SURFACE* srf)
{
    if (!srf)
        return -1;
    // Cleared first, so that the side test decides from the points.
    srf->poleu = srf->polev = 0;
    const int s0 = nk_q_srf_pole(srf, 0), s1 = nk_q_srf_pole(srf, 1);
    const int s2 = nk_q_srf_pole(srf, 2), s3 = nk_q_srf_pole(srf, 3);
    srf->poleu = (s1 ? 2 : 0) + (s3 ? 1 : 0);
    srf->polev = (s0 ? 1 : 0) + (s2 ? 2 : 0);
    return 0;
}
