// nk_x_cne_cne: two cone patches: the rulings of cone A swept by their
// angle and cut with cone B (two branches), or the common rulings of cones
// that share their apex or a ruling.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>

// Sine of the cone's half-angle.
static double half_sine(const NK_SRF_CNE& c)
{
    const double e = c.r2 * c.L / (c.r1 - c.r2);
    return c.r2 / std::sqrt(e * e + c.r2 * c.r2);
}

int nk_x_cne_cne(NK_XSS_3D_HEADER* xss3d, int* err)
{
    NK_SURFACE* s[2];
    const NK_SRF_ANA* a[2];
    if (!nk_xss3d_pair(xss3d, 1, 3, 3, s, a, err))
        return 0;
    const NK_SRF_CNE& cA = a[0]->cne;
    const NK_SRF_CNE& cB = a[1]->cne;
    double apexB[3], zB[3];
    if (!nk_cne_apex(cB, apexB))
        return 0;
    nk_v_neg(cB.A, zB, 3);
    NK_CNE_SWEEP f = {};
    f.cne = s[0];
    f.other = s[1];
    f.kind = 3;
    if (!nk_cne_sweep_frame(cA, apexB, zB, &f))
        return 0;
    const double kB = (cB.r1 - cB.r2) / cB.L;
    nk_v_set3(f.q, 1.0, 1.0, -kB * kB);
    f.qc = f.q[0] * f.d[0] * f.d[0] + f.q[1] * f.d[1] * f.d[1] + f.q[2] * f.d[2] * f.d[2];
    f.dbl_tol = 1e-12;
    f.tan_tol = nk_tol.eps;
    f.ftol = xss3d->ftol;
    NK_SWEEP sw = {};
    nk_cne_sweep_init(&f, &sw);
    std::vector<double> pts;
    const int n = nk_sweep_crossings(s[0], s[1], pts, err);
    if (*err)
        return 0;
    nk_cne_sweep_angles(&f, pts.data(), n, 1e-8, 1, sw.ang);
    NK_CURVE* crv = nullptr;
    if (nk_v_dist(f.apex, apexB, 3) <= 1e-7) {
        // A common apex: the common rulings.
        crv = nk_xss3d_new_crv();
        nk_sweep_lines(pts.data(), sw.ang.data(), n, 1, f.apex, crv);
        nk_sweep_finish(xss3d, &crv);
        return 1;
    }
    double u = 0.0, v = 0.0;
    if (std::fabs(cA.r1) < 1e-7) {
        const int on = nk_pt_on_cne(s[1], f.apex, &u, &v, 1e-7, err);
        if (*err || on)
            return 0;  // A's apex on B's patch: left to the general intersection
    }
    // The line through both apexes lies on both double cones: it is a
    // ruling common to both.
    double g[3], gA[3], zA[3];
    int flag = 0;
    nk_v_sub(f.apex, apexB, g, 3);
    nk_v_unit_axis(g, g, 3, &flag);
    if (flag) {
        *err = -1;
        return 0;
    }
    nk_v_neg(cA.A, zA, 3);
    nk_v_neg(g, gA, 3);
    const double sB = half_sine(cB), sA = half_sine(cA), gb = nk_v_dot(g, zB, 3),
                 ga = nk_v_dot(gA, zA, 3);
    if (std::fabs(1.0 - gb * gb - sB * sB) < 1e-7 && std::fabs(1.0 - sA * sA - ga * ga) < 1e-7) {
        crv = nk_xss3d_new_crv();
        nk_sweep_lines(pts.data(), sw.ang.data(), n, 0, f.apex, crv);
        nk_sweep_finish(xss3d, &crv);
        return 1;
    }
    nk_cne_sweep_branch(&f, sw.ang);
    return nk_cne_sweep_run(xss3d, &sw, err);
}
