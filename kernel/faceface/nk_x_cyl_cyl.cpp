// nk_x_cyl_cyl: two cylinder patches: closed forms for parallel cylinders
// (lines of tangency or of intersection) and for a touching point of
// crossing axes; cylinders that really cut each other, and coincident
// ones, are left to the general intersection.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"

// 1 when P projected onto the cylinder lies on its patch (1e-6).
static int on_cyl(NK_SURFACE* srf, const NK_SRF_CYL* ana, const double* P, int* err)
{
    double X[3], u = 0.0, v = 0.0;
    return nk_cyl_proj(P, ana, X) && nk_pt_on_cyl(srf, X, &u, &v, 1e-6, err) && !*err;
}

static int on_both(NK_SURFACE* A, const NK_SRF_CYL* a, NK_SURFACE* B, const NK_SRF_CYL* b,
                   const double* P, int* err)
{
    return on_cyl(A, a, P, err) && on_cyl(B, b, P, err);
}

int nk_x_cyl_cyl(NK_XSS_3D_HEADER* xss3d, int* err)
{
    NK_SURFACE* s[2];
    const NK_SRF_ANA* a[2];
    if (!nk_xss3d_pair(xss3d, 1, 2, 2, s, a, err))
        return 0;
    NK_SURFACE* A = s[0];
    NK_SURFACE* B = s[1];
    const NK_SRF_ANA* aa = a[0];
    const NK_SRF_ANA* ab = a[1];
    double L[4][3], R[3], R2[3], T[3], m = 0.0;
    const int code = nk_cyl_cyl_rel(A, B, &aa->cyl, &ab->cyl, nk_tol.dist, L[0], L[1], R, L[2],
                                    L[3], R2, T, &m);
    if (code == 0)
        return 1;
    if (code == 1 || code >= 6)
        return 0;
    if (code == 2) {
        const int on = on_both(A, &aa->cyl, B, &ab->cyl, T, err);
        if (*err)
            return 0;
        if (on)
            nk_xss3d_add_pt(xss3d, T);
        return 1;
    }
    const int lines = code == 5 ? 2 : 1;
    for (int k = 0; k < lines; ++k) {
        const int on = on_both(A, &aa->cyl, B, &ab->cyl, L[2 * k], err) &&
                       on_both(A, &aa->cyl, B, &ab->cyl, L[2 * k + 1], err);
        if (*err)
            return 0;
        if (on)
            nk_xss3d_add_crv(xss3d, nk_crv_line(L[2 * k], L[2 * k + 1], 3), 0);
    }
    return 1;
}
