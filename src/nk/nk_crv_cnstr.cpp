// nk_crv_cnstr: curve constructions of the construction interface: any
// curve-like object as one spline.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

int nk_ob_to_bs(void* ob, NK_SPLINE** bs)
{
    if (!bs)
        return -1;
    *bs = nullptr;
    if (!ob)
        return -2;
    NK_SPLINE* out = nullptr;
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
        out = nk_bs_copy((NK_SPLINE*)ob, nullptr, nullptr);
        break;
    case NK_CURVE_ID:
        out = nk_crv_to_bs((NK_CURVE*)ob);
        break;
    case NK_TEDGE_ID: {
        NK_TEDGE* te = (NK_TEDGE*)ob;
        NK_CURVE* edge = nk_te_edge(te);
        out = edge ? nk_crv_to_bs(edge) : nullptr;
        if (out && te->revedge == 1)
            nk_bs_rev(out);
        break;
    }
    default: {
        NK_CURVE* crv = nullptr;
        if (nk_ob_to_crv(ob, &crv) == 0 && crv)
            out = nk_crv_to_bs(crv);
        nk_free((void**)&crv);
        break;
    }
    }
    if (!out)
        return -3;
    // A spline that is only not tangent-continuous still serves: the
    // check's message 31 keeps it with a warning.
    if (nk_q_check_on()) {
        const int check = nk_check(out);
        if (check == 31) {
            *bs = out;
            return 1;
        }
        if (check != 0) {
            nk_free((void**)&out);
            return -99;
        }
    }
    *bs = out;
    return 0;
}
