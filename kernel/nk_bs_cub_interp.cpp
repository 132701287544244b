// nk_bs_cub_interp: small spline and surface builders used around the cubic
// interpolation: the tensor-product surface of two splines and the counts
// of a surface's spans of non-zero length.
#include "kernel/nk.h"

#include <vector>

NK_SURFACE* nk_srf_from_bs_pair(NK_SPLINE* bsu, NK_SPLINE* bsv, NK_SRF_PAIR_FN fn, void* data)
{
    if (!bsu || !bsv || !fn || !bsu->node0 || !bsv->node0)
        return nullptr;
    NK_SURFACE* srf = nk_bld_srf_knots(3, bsu, bsv);
    if (!srf)
        return nullptr;
    const int lu = bsu->dim, lv = bsv->dim;
    const bool rat = srf->ratu || srf->ratv;
    std::vector<double> P(3);
    NK_SNODE* row = srf->node0;
    for (NK_NODE* nv = bsv->node0; nv && nv->Pw && row; nv = nv->next, row = row->vnext) {
        NK_SNODE* q = row;
        for (NK_NODE* nu = bsu->node0; nu && nu->Pw && q; nu = nu->next, q = q->unext) {
            fn(data, nu->Pw, nv->Pw, P.data());
            nk_v_copy(P.data(), q->Pw, 3);
            if (rat)
                q->Pw[3] = (bsu->rat ? nu->Pw[lu] : 1.0) * (bsv->rat ? nv->Pw[lv] : 1.0);
        }
    }
    srf->node = srf->node0;
    nk_set_sbox(srf);
    nk_set_srf_poles(srf);
    nk_set_srf_form(srf);
    return srf;
}

// Steps along u (v) from node0 over the nu (nv) spans where the knot cell
// changes.
static int nspan(const NK_SURFACE* srf, bool along_u)
{
    if (!srf || !srf->node0)
        return 0;
    const int n = along_u ? srf->nu : srf->nv;
    int count = 0;
    const NK_SNODE* p = srf->node0;
    for (int k = 0; k < n && p; ++k) {
        const NK_SNODE* q = along_u ? p->unext : p->vnext;
        if (q && (along_u ? q->u != p->u : q->v != p->v))
            ++count;
        p = q;
    }
    return count;
}

int nk_srf_nspan_u(const NK_SURFACE* srf)
{
    return nspan(srf, true);
}

int nk_srf_nspan_v(const NK_SURFACE* srf)
{
    return nspan(srf, false);
}
