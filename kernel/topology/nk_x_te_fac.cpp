// nk_x_te_fac: which representation of a trimmed edge can be trusted, from
// its tolerances and the faces on its two sides.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_intersect.h"

static NK_SURFACE* te_srf(const NK_TEDGE* te)
{
    return te && te->owner && te->owner->owner ? te->owner->owner->srf : nullptr;
}

int nk_te_tol_class(NK_TEDGE* te)
{
    if (!te)
        return 1;
    NK_TEDGE* tw = te->twin && te->twin != te ? te->twin : nullptr;
    double e = te->e_tol;
    if (tw && tw->e_tol < e)
        e = tw->e_tol;
    const double p = te->pe_tol, pt = tw ? tw->pe_tol : 0.0;
    const bool own = te_srf(te) != nullptr, twin = te_srf(tw) != nullptr;
    const double tol = nk_tol.dist;
    if (e <= tol)
        return 1;
    if (p <= tol && own)
        return 2;
    if (pt <= tol && twin)
        return 3;
    if (own && !twin)
        return 4;
    if (twin && !own)
        return 5;
    if (!own)
        return 1;
    int err = 0;
    return nk_te_gcon(te, &err) == 0 && !err ? 6 : 4;
}
