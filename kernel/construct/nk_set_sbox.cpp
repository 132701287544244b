// nk_set_sbox: a surface's box from its control points, and the box of its
// current patch. Derived data cached on the surface is dropped with a new
// box: it described the geometry before.
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_num.h"

NK_MMBOX* nk_set_sbox(NK_SURFACE* srf)
{
    if (!srf || !srf->node0 || !srf->node0->Pw || srf->dim < 1)
        return nullptr;
    const int dim = srf->dim;
    if (!srf->box && !(srf->box = nk_bld_mmbox(dim)))
        return nullptr;
    // A procedural surface's control points need not hold its shape.
    if (nk_sub_find(&srf->sub, 38))
        return nk_box_srf_prc(srf, 0, srf->box) == 0 ? srf->box : nullptr;
    double* lo = srf->box->min;
    double* hi = srf->box->max;
    nk_v_copy(srf->node0->Pw, lo, dim);
    nk_v_copy(srf->node0->Pw, hi, dim);
    for (NK_SNODE* row = srf->node0; row; row = row->vnext)
        for (NK_SNODE* q = row; q; q = q->unext) {
            if (!q->Pw)
                continue;
            for (int c = 0; c < dim; ++c) {
                if (lo[c] > q->Pw[c])
                    lo[c] = q->Pw[c];
                else if (q->Pw[c] > hi[c])
                    hi[c] = q->Pw[c];
            }
        }
    nk_sub_free_all(&srf->sub);
    return srf->box;
}

NK_MMBOX* nk_srf_span_box(NK_SURFACE* srf, NK_MMBOX* box)
{
    if (!srf || !srf->node || !srf->node->Pw || srf->dim < 1)
        return box;
    const int dim = srf->dim;
    NK_MMBOX* out = box ? box : nk_bld_mmbox(dim);
    if (!out)
        return nullptr;
    if (nk_sub_find(&srf->sub, 38)) {
        if (nk_box_srf_prc(srf, 1, out) != 0 && !box)
            nk_free_mmbox(&out, dim);
        return out;
    }
    nk_v_copy(srf->node->Pw, out->min, dim);
    nk_v_copy(srf->node->Pw, out->max, dim);
    NK_SNODE* col = srf->node;
    for (int i = 0; i <= srf->mu && col; ++i, col = col->unext) {
        NK_SNODE* q = col;
        for (int j = 0; j <= srf->mv && q && q->Pw; ++j, q = q->vnext)
            nk_box_add_pt(out, q->Pw, out, dim);
    }
    return out;
}
