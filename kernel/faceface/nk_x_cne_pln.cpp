// nk_x_cne_pln: a cone patch against a plane patch: the conic section
// swept by the angle about the axis and built from exact conic arcs, or
// the lines of a plane through the apex.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>

int nk_cne_pln_setup(NK_SURFACE* cne, NK_SURFACE* pln, NK_PLN_SWEEP* frm)
{
    int err = 0;
    const NK_SRF_ANA* ac = nk_srf_ana_get(cne, &err);
    const NK_SRF_ANA* ap = err ? nullptr : nk_srf_ana_get(pln, &err);
    if (!ac || !ap || err)
        return 0;
    const NK_SRF_CNE& c = ac->cne;
    // Equal end radii make no apex: not a cone to sweep.
    if (!(c.r2 - c.r1 > nk_tol.dist) || !(c.L > nk_tol.dist))
        return 0;
    frm->cone = 1;
    nk_v_add_sc(c.C2, c.r2 * c.L / (c.r1 - c.r2), c.A, frm->apex, 3);
    double axis[3];
    nk_v_neg(c.A, axis, 3);
    return nk_pln_frame(cne, pln, &ap->pln, frm->apex, axis, (c.r1 - c.r2) / c.L, frm);
}

int nk_cne_pln_pt(double theta, const NK_PLN_SWEEP* f, double* p, double* T)
{
    const double s = std::sin(theta), c = std::cos(theta), k = f->k;
    double w[3], dw[3];
    nk_v_lin3(1.0, f->a, k * s, f->XA, k * c, f->YA, w, 3);
    // A ruling parallel to the plane has no point in it.
    if (std::fabs(w[2]) < 1e-12)
        return 0;
    const double u = -f->d[2] / w[2];
    nk_v_add_sc(f->d, u, w, p, 3);
    nk_v_lin2(k * c, f->XA, -k * s, f->YA, dw, 3);
    const double du = f->d[2] * dw[2] / (w[2] * w[2]);
    nk_v_lin3(du, f->a, du * k * s + u * k * c, f->XA, du * k * c - u * k * s, f->YA, T, 3);
    return 1;
}

int nk_x_cne_pln(NK_XSS_3D_HEADER* xss3d, int plane_first, int* err)
{
    return nk_pln_sweep_pair(xss3d, plane_first, 1, err);
}
