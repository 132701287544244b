// nk_x_sph_cyl: a sphere patch against a cylinder patch: closed forms only
// for a sphere centred on the axis (one or two circles, or a circle of
// tangency) and for a touching point; anything else is left to the
// general intersection.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/intersect/nk_span_patch.h"

int nk_x_sph_cyl(NK_XSS_3D_HEADER* xss3d, int cyl_first, int* err)
{
    NK_SURFACE* s[2];
    const NK_SRF_ANA* a[2];
    if (!nk_xss3d_pair(xss3d, cyl_first, 2, 4, s, a, err))
        return 0;
    NK_SURFACE* cyl = s[0];
    NK_SURFACE* sph = s[1];
    const NK_SRF_ANA* ac = a[0];
    const NK_SRF_ANA* as = a[1];
    double C1[3], C2[3], X[3];
    const int code = nk_cyl_sph_rel(cyl, sph, &ac->cyl, &as->sph, nk_tol.dist, C1, C2, X);
    if (code == 1)
        return 0;
    if (code == 2) {
        double Xc[3], Xs[3], u = 0.0, v = 0.0;
        const int on = nk_cyl_proj(X, &ac->cyl, Xc) && nk_sph_proj(X, &as->sph, Xs) &&
                       nk_pt_on_cyl(cyl, Xc, &u, &v, 1e-6, err) && !*err &&
                       nk_pt_on_sph(sph, Xs, &u, &v, 1e-6, err) && !*err;
        if (*err)
            return 0;
        if (on)
            nk_xss3d_add_pt(xss3d, X);
        return 1;
    }
    if (code < 3 || code > 7)
        return 1;
    double N[3];
    nk_v_scale(cyl_first ? 1.0 : -1.0, ac->cyl.A, N, 3);
    for (int k = 0; k < 2; ++k) {
        const bool want = k == 0 ? code != 6 : code >= 6;
        if (!want)
            continue;
        double Nk[3];
        nk_v_scale(k == 0 ? 1.0 : -1.0, N, Nk, 3);
        const int kept = nk_circ_x_keep(xss3d, sph, cyl, k == 0 ? C1 : C2, Nk, ac->cyl.r, err);
        // A circle whose arcs cannot be built is skipped.
        if (*err || kept == 0)
            return 0;
    }
    return 1;
}
