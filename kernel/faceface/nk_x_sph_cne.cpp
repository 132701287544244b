// nk_x_sph_cne: a sphere patch against a cone patch: the cone's rulings
// swept by their angle, each cut with the sphere (two branches), the
// pieces on both patches fitted as cubic splines. The named branch
// routines (point, tangent, angles, branch points, interval) serve the
// sphere-cone face pair as well.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>

int nk_sph_cne_frames(NK_SURFACE* sph, NK_SURFACE* cne, const NK_SRF_SPH& sp, const NK_SRF_CNE& c,
                      NK_SWEEP* sw, NK_SPH_CNE_SWEEP* plus, NK_SPH_CNE_SWEEP* minus)
{
    NK_CNE_SWEEP f = {};
    f.cne = cne;
    f.other = sph;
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
    nk_cne_sweep_init(&f, sw);
    sw->apex_test = 1;
    nk_v_copy(f.apex, sw->apex, 3);
    plus->f = minus->f = f;
    plus->sigma = 1;
    minus->sigma = -1;
    // The sweep's callbacks read the branch-free frame through the plus
    // record; both records read the sweep's current interval.
    sw->frm = &plus->f;
    return 1;
}

int nk_sph_cne_pt(double theta, const NK_SPH_CNE_SWEEP* frm, double* P, int sigma)
{
    return nk_cne_sweep_pt(theta, &frm->f, sigma, P);
}

int nk_sph_cne_tan(double theta, const NK_SPH_CNE_SWEEP* frm, double* T, int sigma)
{
    return nk_cne_sweep_tan(theta, &frm->f, sigma, frm->f.sw, T);
}

int nk_sph_cne_eval(double theta, void* frm, double* P, double* T)
{
    const NK_SPH_CNE_SWEEP* b = (const NK_SPH_CNE_SWEEP*)frm;
    if (P)
        nk_sph_cne_pt(theta, b, P, b->sigma);
    if (T)
        nk_sph_cne_tan(theta, b, T, b->sigma);
    return 0;
}

double nk_sph_cne_disc(const NK_SPH_CNE_SWEEP* frm, double theta)
{
    return nk_cne_sweep_disc(&frm->f, theta);
}

void nk_sph_cne_branch(const NK_SPH_CNE_SWEEP* frm, std::vector<double>& angles)
{
    nk_cne_sweep_branch(&frm->f, angles);
}

void nk_sph_cne_angles(const NK_SPH_CNE_SWEEP* frm, const double* pts, int npts,
                       std::vector<double>& angles)
{
    angles.clear();
    nk_cne_sweep_angles(&frm->f, pts, npts, 1e-8, 0, angles);
}

void nk_sph_cne_set_ival(NK_SWEEP* sw, double theta0, double theta1)
{
    sw->th0 = theta0;
    sw->th1 = theta1;
}

int nk_sph_cne_mid_ok(const NK_SPH_CNE_SWEEP* frm, double theta0, double theta1, int sigma,
                      int* err)
{
    double P[3];
    if (!nk_sph_cne_pt(0.5 * (theta0 + theta1), frm, P, sigma) ||
        nk_v_dist(P, frm->f.apex, 3) <= 1e-7)
        return 0;
    const NK_SWEEP* sw = frm->f.sw;
    return sw->on_both(sw->frm, P, 1e-7, err) && !*err;
}

int nk_sph_cne_setup(NK_SURFACE* sph, NK_SURFACE* cne, const NK_SRF_SPH& sp, const NK_SRF_CNE& c,
                     NK_SWEEP* sw, NK_SPH_CNE_SWEEP* plus, NK_SPH_CNE_SWEEP* minus, int* err)
{
    if (!nk_sph_cne_frames(sph, cne, sp, c, sw, plus, minus))
        return 0;
    std::vector<double> pts;
    const int n = nk_sweep_crossings(sph, cne, pts, err);
    if (*err)
        return 0;
    nk_sph_cne_angles(plus, pts.data(), n, sw->ang);
    // A patch reaching its apex that lies on the sphere: branch +1 only
    // repeats the apex, and the curve passes the apex at the angles where
    // the second root comes back to it.
    double v[3];
    nk_v_sub(sp.C, plus->f.apex, v, 3);
    if (std::fabs(c.r1) < 1e-10 && std::fabs(nk_v_len(v, 3) - sp.r) < 1e-10) {
        sw->skip_plus = 1;
        nk_cne_sweep_apex_angles(&plus->f, sw->ang);
    }
    nk_sph_cne_branch(plus, sw->ang);
    return 1;
}

int nk_x_sph_cne(NK_XSS_3D_HEADER* xss3d, int cone_first, int* err)
{
    NK_SURFACE* s[2];
    const NK_SRF_ANA* a[2];
    if (!nk_xss3d_pair(xss3d, cone_first, 3, 4, s, a, err))
        return 0;
    NK_SWEEP sw = {};
    NK_SPH_CNE_SWEEP plus, minus;
    if (!nk_sph_cne_setup(s[1], s[0], a[1]->sph, a[0]->cne, &sw, &plus, &minus, err))
        return 0;
    plus.f.ftol = minus.f.ftol = xss3d->ftol;
    return nk_cne_sweep_run(xss3d, &sw, err);
}
