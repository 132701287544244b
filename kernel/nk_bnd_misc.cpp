// nk_bnd_misc: small operations on the loops of faces.
#include "kernel/nk.h"

void nk_bnd_side_edge(int i, NK_BOUNDARY* bnd, NK_SURFACE* srf)
{
    if (!bnd || !srf || i < 0 || i > 3)
        return;
    NK_TEDGE* te = bnd->te0;
    for (int k = 0; k < i && te; ++k)
        te = te->next;
    if (!te)
        return;
    nk_free_crv(&te->edge);  // a loop built without edges has none
    te->edge = nk_srf_side_crv(srf, i);
    te->e_tol = 0.0;
    te->revedge = 0;
}
