// nk_bs_srf_uv: the side curves of a surface: each side of the parameter
// rectangle as a 2-D line, and the 3-D boundary curve of each side,
// parameterised like that line (sides 2 and 3 run backwards).
#include "kernel/nk.h"

// Corners (u0, v0), (un, v0), (un, vn), (u0, vn); side k runs from corner k
// to corner k + 1 on [u0, un] (even sides) or [v0, vn] (odd sides).
NK_SPLINE* nk_srf_side_pbs(NK_SURFACE* srf, int side)
{
    double dom[4];
    if (!srf || side < 0 || side > 3 || nk_domain(srf, dom) < 0)
        return nullptr;
    const double c[5][2] = {{dom[0], dom[1]}, {dom[2], dom[1]}, {dom[2], dom[3]},
                            {dom[0], dom[3]}, {dom[0], dom[1]}};
    const double t0 = side % 2 == 0 ? dom[0] : dom[1];
    const double t1 = side % 2 == 0 ? dom[2] : dom[3];
    return nk_bs_line_t(t0, t1, c[side], c[side + 1], 2);
}

// A curve holding the spline, boxed; NULL (the spline freed) on failure.
static NK_CURVE* to_crv(NK_SPLINE* bs)
{
    NK_CURVE* crv = bs ? nk_bs_to_crv(bs) : nullptr;
    if (!crv) {
        nk_bs_free(&bs);
        return nullptr;
    }
    nk_set_crv_box(crv);
    return crv;
}

NK_CURVE* nk_srf_side_pcrv(NK_SURFACE* srf, int side)
{
    return to_crv(nk_srf_side_pbs(srf, side));
}

NK_SPLINE* nk_srf_side_bs(NK_SURFACE* srf, int side)
{
    if (!srf || side < 0 || side > 3 || !srf->node0 || nk_q_srf_pole(srf, side))
        return nullptr;
    const bool even = side % 2 == 0;
    const double t0 = even ? *srf->node0->u : *srf->node0->v;
    NK_SPLINE* bs = nullptr;
    if (nk_srf_side_mult(srf, side) < (even ? srf->mv : srf->mu)) {
        // The boundary is no control line: the iso-curve there.
        switch (side) {
        case 0: bs = nk_srf_iso_v(*srf->node0->v, srf, nullptr); break;
        case 1: bs = nk_srf_iso_u(*srf->noden->u, srf, nullptr); break;
        case 2: bs = nk_srf_iso_v(*srf->noden->v, srf, nullptr); break;
        default: bs = nk_srf_iso_u(*srf->node0->u, srf, nullptr); break;
        }
    } else {
        bs = even ? nk_bld_bs_srf_uknots(srf, srf->dim) : nk_bld_bs_srf_vknots(srf, srf->dim);
        if (!bs)
            return nullptr;
        // The row (column) of control points in increasing parameter.
        NK_SNODE* q = side == 0 ? srf->node0
                    : side == 1 ? nk_srf_side_snode(srf, 3, 1)
                    : side == 2 ? nk_srf_side_snode(srf, 1, 3)
                                : srf->node0;
        // A spline rational in the running direction takes the weights; a
        // plain one plain coordinates (the weight is constant along it).
        const int dim = srf->dim;
        const bool hom = srf->ratu == -1 || srf->ratv == -1;
        for (NK_NODE* nd = bs->node0; nd && nd->Pw && q && q->Pw;
             nd = nd->next, q = even ? q->unext : q->vnext) {
            if (bs->rat) {
                nk_v_copy(q->Pw, nd->Pw, dim + 1);
                continue;
            }
            const double w = hom && q->Pw[dim] != 0 ? q->Pw[dim] : 1.0;
            for (int c = 0; c < dim; ++c)
                nd->Pw[c] = q->Pw[c] / w;
        }
    }
    if (!bs)
        return nullptr;
    if (side >= 2) {
        nk_bs_rev(bs);
        nk_bs_shift_t(t0, bs);
    }
    nk_bs_clamp(bs, 0);
    if (bs->m == 1)
        bs->ctype = 1;
    bs->node = bs->node0;
    nk_set_bs_box(bs);
    return bs;
}

NK_CURVE* nk_srf_side_crv(NK_SURFACE* srf, int side)
{
    return to_crv(nk_srf_side_bs(srf, side));
}
