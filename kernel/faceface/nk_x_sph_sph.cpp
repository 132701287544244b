// nk_x_sph_sph: two sphere patches: a touching point or their common
// circle, cut to both patches.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/intersect/nk_span_patch.h"

// Relates the two spheres, then records a touching point lying on both patches or passes their
// common circle to nk_circ_x_keep.
int nk_x_sph_sph(NK_XSS_3D_HEADER* xss3d, int* err)
{
    NK_SURFACE* s[2];
    const NK_SRF_ANA* a[2];
    if (!nk_xss3d_pair(xss3d, 1, 4, 4, s, a, err))
        return 0;
    NK_SURFACE* A = s[0];
    NK_SURFACE* B = s[1];
    const NK_SRF_ANA* aa = a[0];
    const NK_SRF_ANA* ab = a[1];
    double m = 0.0, P[3], N[3], r = 0.0;
    int ca = 0, cb = 0;
    const int code =
        nk_sph_sph_rel(A, B, &aa->sph, &ab->sph, nk_tol.dist, &m, P, N, &r, &ca, &cb);
    if (code == 2 || code == 3) {
        double u = 0.0, v = 0.0;
        const int on = nk_pt_on_sph(A, P, &u, &v, 1e-6, err) && !*err &&
                       nk_pt_on_sph(B, P, &u, &v, 1e-6, err) && !*err;
        // An error also leaves on at 0, so err is read first to tell failure from a miss.
        if (*err)
            return 0;
        if (on)
            nk_xss3d_add_pt(xss3d, P);
    }
    // Codes 2 and 3 also end here with 1, whether or not their point was added; only 5 goes on to
    // the circle.
    if (code != 5)
        return 1;
    const int kept = nk_circ_x_keep(xss3d, A, B, P, N, r, err);
    return kept == 1 ? 1 : 0;
}
