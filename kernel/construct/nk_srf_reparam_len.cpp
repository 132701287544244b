// nk_srf_reparam_len: a surface's parametrisation by the lengths of its
// control polygons, each direction starting at 0.
#include "kernel/spline/nk_spline_num.h"

// The longest control-polygon length of the rows (along u) or columns.
static double longest_polygon(const NK_SURFACE* srf, bool along_u)
{
    const int nu = srf->mu + srf->nu, nv = srf->mv + srf->nv;
    const int lines = along_u ? nv : nu, pts = along_u ? nu : nv;
    double best = 0.0;
    for (int k = 0; k < lines; ++k) {
        double len = 0.0;
        for (int i = 1; i < pts; ++i) {
            const NK_SNODE* a = along_u ? nk_srf_snode_at(srf, i - 1, k) : nk_srf_snode_at(srf, k, i - 1);
            const NK_SNODE* b = along_u ? nk_srf_snode_at(srf, i, k) : nk_srf_snode_at(srf, k, i);
            if (a && b && a->Pw && b->Pw)
                len += nk_v_dist(a->Pw, b->Pw, srf->dim);
        }
        if (len > best)
            best = len;
    }
    return best;
}

int nk_srf_reparam_len(NK_SURFACE* srf)
{
    if (!srf || !srf->node0)
        return -1;
    const double lu = longest_polygon(srf, true), lv = longest_polygon(srf, false);
    // A direction collapsed to a point keeps a unit domain.
    nk_srf_reparam(srf, 0, 0.0, lu > nk_tol.dist ? lu : 1.0);
    nk_srf_reparam(srf, 1, 0.0, lv > nk_tol.dist ? lv : 1.0);
    return 0;
}
