// nk_bnd_misc: small operations on the loops of faces.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"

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

int nk_bnd_make_mono(NK_BOUNDARY* bnd, int* err)
{
    if (!bnd || !bnd->te0)
        return 0;
    NK_SURFACE* srf = bnd->owner ? bnd->owner->srf : nullptr;
    int count = 0;
    NK_TEDGE* te = bnd->te0;
    do {
        NK_TEDGE* next = te->next;
        if (!te->mono) {
            int e = 0;
            nk_xss_split_bs(te, te, srf, &e);
            if (e) {
                if (err)
                    *err = e;
                return 0;
            }
            ++count;
        }
        te = next;
    } while (te && te != bnd->te0);
    if (count > 0)
        nk_set_bnd_box(bnd);
    return count;
}

int nk_face_te_count(NK_FACE* face, int* err)
{
    if (!face || !face->bnd0)
        return 0;
    int count = 0;
    NK_BOUNDARY* b = face->bnd0;
    do {
        int e = 0;
        count += nk_bnd_make_mono(b, &e);
        if (e) {
            if (err)
                *err = e;
            return 0;
        }
        b = b->next;
    } while (b && b != face->bnd0);
    return count;
}
