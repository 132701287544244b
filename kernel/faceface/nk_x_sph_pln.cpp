// nk_x_sph_pln: a sphere patch against a plane patch: the touching point or
// the circle in the plane, cut to both patches.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/intersect/nk_span_patch.h"

// Classifies the plane against the sphere, then records a touching point that both patches contain
// or hands the circle to nk_circ_x_keep for cutting; any other relation returns 1 with nothing
// added.
int nk_x_sph_pln(NK_XSS_3D_HEADER* xss3d, int plane_first, int* err)
{
    NK_SURFACE* s[2];
    const NK_SRF_ANA* a[2];
    if (!nk_xss3d_pair(xss3d, plane_first, 1, 4, s, a, err))
        return 0;
    NK_SURFACE* pln = s[0];
    NK_SURFACE* sph = s[1];
    const NK_SRF_ANA* ap = a[0];
    const NK_SRF_ANA* as = a[1];
    double C[3], r = 0.0;
    const int code = nk_pln_sph_rel(pln, sph, &ap->pln, &as->sph, nk_tol.dist, C, &r);
    if (code == 4) {
        double u = 0.0, v = 0.0;
        const int on = nk_pt_on_sph(sph, C, &u, &v, 1e-6, err) && !*err &&
                       nk_pt_on_srf(pln, C, &u, &v, 1e-6, err) && !*err;
        if (*err)
            return 0;
        if (on)
            nk_xss3d_add_pt(xss3d, C);
        return 1;
    }
    if (code < 1 || code > 3)
        return 1;
    double N[3];
    nk_v_copy(ap->pln.N, N, 3);
    // Swapping the operand order or the sphere's sense reverses the circle's axis: plane first
    // with sense 1 negates N, sphere first with sense 1 keeps it.
    if ((plane_first != 0) == (as->sph.sense == 1))
        nk_v_neg(N, N, 3);
    return nk_circ_x_keep(xss3d, sph, pln, C, N, r, err) == 1 ? 1 : 0;
}
