// nk_bs_conv: rational forms of kernel splines: homogeneous (coordinates
// multiplied by the weight) and non-homogeneous (plain coordinates).
#include "kernel/nk.h"

void nk_bs_to_hom(NK_SPLINE* bs)
{
    if (!bs || bs->rat != 1)
        return;
    for (NK_NODE* p = bs->node0; p; p = p->next)
        if (p->Pw)
            for (int c = 0; c < bs->dim; ++c)
                p->Pw[c] *= p->Pw[bs->dim];
    bs->rat = -1;
}

void nk_bs_to_nonhom(NK_SPLINE* bs)
{
    if (!bs || bs->rat != -1)
        return;
    for (NK_NODE* p = bs->node0; p; p = p->next) {
        if (!p->Pw)
            continue;
        const double w = p->Pw[bs->dim];
        // A zero weight leaves the coordinates as they are.
        if (w != 0.0)
            for (int c = 0; c < bs->dim; ++c)
                p->Pw[c] /= w;
    }
    bs->rat = 1;
    nk_set_bs_box(bs);
}
