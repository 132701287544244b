// nk_x_sph_cne: a sphere patch against a cone patch: the cone's rulings
// swept by their angle, each cut with the sphere (two branches), the
// pieces on both patches fitted as cubic splines.
#include "kernel/faceface/nk_faceface.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>

int nk_x_sph_cne(NK_XSS_3D_HEADER* xss3d, int cone_first, int* err)
{
    NK_SURFACE* s[2];
    const NK_SRF_ANA* a[2];
    if (!nk_xss3d_pair(xss3d, cone_first, 3, 4, s, a, err))
        return 0;
    const NK_SRF_CNE& c = a[0]->cne;
    const NK_SRF_SPH& sp = a[1]->sph;
    NK_CNE_SWEEP f = {};
    f.cne = s[0];
    f.other = s[1];
    f.kind = 4;
    double z[3];
    nk_v_neg(c.A, z, 3);
    if (!(sp.r > 0.0) || !nk_cne_apex(c, f.apex))
        return 0;
    // The frame sits at the apex with its axis along the rulings' mean
    // direction; the sphere is |p - cc|^2 = R^2 in it.
    if (!nk_cne_sweep_frame(c, f.apex, z, &f))
        return 0;
    double v[3], cc[3];
    nk_v_sub(sp.C, f.apex, v, 3);
    nk_v_set3(cc, nk_v_dot(v, f.X, 3), nk_v_dot(v, f.Y, 3), nk_v_dot(v, f.Z, 3));
    nk_v_set3(f.q, 1.0, 1.0, 1.0);
    nk_v_neg(cc, f.b, 3);
    f.qc = nk_v_dot(cc, cc, 3) - sp.r * sp.r;
    f.dbl_tol = 1e-12;
    f.tan_tol = 1e-8;
    f.ftol = xss3d->ftol;
    NK_SWEEP sw = {};
    nk_cne_sweep_init(&f, &sw);
    sw.apex_test = 1;
    nk_v_copy(f.apex, sw.apex, 3);
    std::vector<double> pts;
    const int n = nk_sweep_crossings(s[1], s[0], pts, err);
    if (*err)
        return 0;
    nk_cne_sweep_angles(&f, pts.data(), n, 1e-8, 0, sw.ang);
    // A patch reaching its apex that lies on the sphere: branch +1 only
    // repeats the apex, and the curve passes the apex at the angles where
    // the second root comes back to it.
    if (std::fabs(c.r1) < 1e-10 && std::fabs(nk_v_len(v, 3) - sp.r) < 1e-10) {
        sw.skip_plus = 1;
        nk_cne_sweep_apex_angles(&f, sw.ang);
    }
    nk_cne_sweep_branch(&f, sw.ang);
    return nk_cne_sweep_run(xss3d, &sw, err);
}
