// nk_x_cyl_cne: a cylinder patch against a cone patch: the cone's rulings
// swept by their angle and cut with the cylinder (two branches), or the
// line of a cone ruling lying on the cylinder.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>
#include <utility>

int nk_cyl_cne_line_q(const double* apex, const double* cone_axis, const double* c0,
                      const double* cyl_axis, double r, double sin_a)
{
    double M[3], v[3];
    if (!nk_line_line_pt(apex, cone_axis, c0, cyl_axis, M, 3))
        return 0;
    nk_v_sub(apex, M, v, 3);
    const double va = nk_v_dot(v, cyl_axis, 3);
    if (std::fabs(nk_v_dot(v, v, 3) - r * r - va * va) > 1e-7)
        return 0;
    const double ca = nk_v_dot(cone_axis, cyl_axis, 3);
    return std::fabs(1.0 - sin_a * sin_a - ca * ca) <= 1e-7;
}

// The cone's ruling that lies on the cylinder, parallel to its axis
// through the apex: the stretch on both patches as one line (a point when
// it shrinks to one). Taken from the patches' axial ranges rather than
// from knot-line crossings, which the rest of the intersection adds to.
static int ruling_line(NK_XSS_3D_HEADER* xss3d, const NK_CNE_SWEEP* f, const NK_SRF_CNE& c,
                       const NK_SRF_CYL& cy, int* err)
{
    double g[3];
    nk_v_copy(cy.A, g, 3);
    double ga = nk_v_dot(g, c.A, 3);
    if (ga < 0.0) {
        nk_v_neg(g, g, 3);
        ga = -ga;
    }
    double v[3];
    nk_v_sub(c.C1, f->apex, v, 3);
    const double e0 = nk_v_dot(v, c.A, 3);
    // Along apex + s g: the cone patch holds s ga in [e0, e0 + L], the
    // cylinder patch (P - C0).axis in [0, L].
    double lo = e0 / ga, hi = (e0 + c.L) / ga;
    nk_v_sub(f->apex, cy.C0, v, 3);
    const double a0 = nk_v_dot(v, cy.A, 3), gc = nk_v_dot(g, cy.A, 3);
    double l2 = (0.0 - a0) / gc, h2 = (cy.L - a0) / gc;
    if (l2 > h2)
        std::swap(l2, h2);
    lo = std::fmax(lo, l2);
    hi = std::fmin(hi, h2);
    if (!(hi >= lo - nk_tol.dist / ga))
        return 1;
    double P[3], Q[3], M[3], u = 0.0, w = 0.0;
    nk_v_add_sc(f->apex, lo, g, P, 3);
    nk_v_add_sc(f->apex, hi, g, Q, 3);
    nk_v_mid(P, Q, M, 3);
    // A patch that does not go all round may miss the ruling.
    const int on = nk_pt_on_cne(f->cne, M, &u, &w, 1e-6, err) && !*err &&
                   nk_pt_on_cyl(f->other, M, &u, &w, 1e-6, err) && !*err;
    if (*err)
        return 0;
    if (!on)
        return 1;
    if (nk_v_dist(P, Q, 3) <= nk_tol.dist) {
        nk_xss3d_add_pt(xss3d, M);
        return 1;
    }
    NK_CURVE* crv = nk_xss3d_new_crv();
    NK_SPLINE* bs = crv ? nk_bs_line(P, Q, 3) : nullptr;
    if (bs)
        nk_crv_add_bs(crv, bs);
    nk_sweep_finish(xss3d, &crv);
    return 1;
}

int nk_x_cyl_cne(NK_XSS_3D_HEADER* xss3d, int cone_first, int* err)
{
    NK_SURFACE* s[2];
    const NK_SRF_ANA* a[2];
    if (!nk_xss3d_pair(xss3d, cone_first, 3, 2, s, a, err))
        return 0;
    const NK_SRF_CNE& c = a[0]->cne;
    const NK_SRF_CYL& cy = a[1]->cyl;
    if (!(cy.r > 0.0))
        return 0;
    NK_CNE_SWEEP f = {};
    f.cne = s[0];
    f.other = s[1];
    f.kind = 2;
    if (!nk_cne_sweep_frame(c, cy.C0, cy.A, &f))
        return 0;
    nk_v_set3(f.q, 1.0, 1.0, 0.0);
    f.qc = f.d[0] * f.d[0] + f.d[1] * f.d[1] - cy.r * cy.r;
    f.dbl_tol = 1e-8;
    f.tan_tol = 1e-8;
    f.ftol = xss3d->ftol;
    const double e = c.r2 * c.L / (c.r1 - c.r2);
    const double sin_a = c.r2 / std::sqrt(e * e + c.r2 * c.r2);
    if (nk_cyl_cne_line_q(f.apex, c.A, cy.C0, cy.A, cy.r, sin_a))
        return ruling_line(xss3d, &f, c, cy, err);
    NK_SWEEP sw = {};
    nk_cne_sweep_init(&f, &sw);
    sw.apex_test = 1;
    nk_v_copy(f.apex, sw.apex, 3);
    std::vector<double> pts;
    const int n = nk_sweep_crossings(s[1], s[0], pts, err);
    if (*err)
        return 0;
    nk_cne_sweep_angles(&f, pts.data(), n, 1e-8, 0, sw.ang);
    double u = 0.0, v = 0.0;
    if (std::fabs(c.r1) < 1e-6) {
        const int on = nk_pt_on_cyl(s[1], f.apex, &u, &v, 1e-6, err);
        if (*err)
            return 0;
        if (on)
            nk_cne_sweep_apex_angles(&f, sw.ang);
    }
    nk_cne_sweep_branch(&f, sw.ang);
    return nk_cne_sweep_run(xss3d, &sw, err);
}
