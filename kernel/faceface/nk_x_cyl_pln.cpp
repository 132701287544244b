// nk_x_cyl_pln: a cylinder patch against a plane patch: the ellipse (or
// circle) swept by the angle about the axis and built from exact conic
// arcs, or the lines of a plane parallel to the axis.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>

// The coordinates of the world vector V in the plane frame.
static void to_frame(const NK_PLN_SWEEP* f, const double* V, double* out)
{
    const double x = nk_v_dot(V, f->X, 3), y = nk_v_dot(V, f->Y, 3), z = nk_v_dot(V, f->n, 3);
    nk_v_set3(out, x, y, z);
}

int nk_pln_frame(NK_SURFACE* swept, NK_SURFACE* pln, const NK_SRF_PLN* ap, const double* org,
                 const double* axis, double k, NK_PLN_SWEEP* frm)
{
    frm->swept = swept;
    frm->pln = pln;
    frm->k = k;
    double z[3];
    nk_v_frame(ap->N, z, frm->X, frm->Y);
    nk_v_copy(z, frm->n, 3);
    nk_v_copy(ap->O, frm->O, 3);
    double v[3];
    nk_v_sub(org, frm->O, v, 3);
    to_frame(frm, v, frm->d);
    to_frame(frm, axis, frm->a);
    if (!nk_v_unit(frm->a, 3))
        return 0;
    nk_v_frame(frm->a, z, frm->XA, frm->YA);
    return 1;
}

int nk_cyl_pln_setup(NK_SURFACE* cyl, NK_SURFACE* pln, NK_PLN_SWEEP* frm)
{
    int err = 0;
    const NK_SRF_ANA* ac = nk_srf_ana_get(cyl, &err);
    const NK_SRF_ANA* ap = err ? nullptr : nk_srf_ana_get(pln, &err);
    if (!ac || !ap || err || !(ac->cyl.r > 0.0))
        return 0;
    frm->cone = 0;
    return nk_pln_frame(cyl, pln, &ap->pln, ac->cyl.C0, ac->cyl.A, ac->cyl.r, frm);
}

// Frame coordinates p of the section at theta, T its derivative: 1, or 0
// when the ruling runs parallel to the plane.
int nk_cyl_pln_pt(double theta, const NK_PLN_SWEEP* f, double* p, double* T)
{
    const double s = std::sin(theta), c = std::cos(theta), k = f->k;
    const double an = f->a[2];
    if (std::fabs(an) < 1e-12)
        return 0;
    const double t = -(f->d[2] + k * s * f->XA[2] + k * c * f->YA[2]) / an;
    nk_v_lin3(t, f->a, k * s, f->XA, k * c, f->YA, p, 3);
    nk_v_add(p, f->d, p, 3);
    const double dt = -(k * c * f->XA[2] - k * s * f->YA[2]) / an;
    nk_v_lin3(dt, f->a, k * c, f->XA, -k * s, f->YA, T, 3);
    return 1;
}

int nk_x_cyl_pln(NK_XSS_3D_HEADER* xss3d, int plane_first, int* err)
{
    return nk_pln_sweep_pair(xss3d, plane_first, 0, err);
}
