// qzr_srf_rev: the surface swept by a profile spline turned about an axis
// between two angles. Round the axis runs a planar circular arc (exact and
// rational) or, on request, a cubic fitted to it; each control point of
// the surface comes from one control point of the arc and one of the
// profile.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>

int qzr_rev_pt(const NK_REV_AXIS* ax, const double* pq, const double* X, double* out)
{
    // The kernel's revolution point takes the turn's coefficients the
    // other way round: (sine part, cosine part).
    const double c[2] = {pq[1], pq[0]};
    return nk_srf_rev_pt((void*)ax, X, c, out);
}

static int rev_pair(void* data, const double* Pu, const double* Pv, double* out)
{
    return qzr_rev_pt((const NK_REV_AXIS*)data, Pu, Pv, out);
}

int qzr_srf_rev(NK_SPLINE* profile, const double* A, const double* dir, double s, double e,
                double tol, NK_SURFACE** srf)
{
    if (!srf)
        return -1;
    *srf = nullptr;
    if (!profile || !A || !dir || profile->dim != 3)
        return -1;
    if (!(tol > 0.0))
        tol = 0.0;
    NK_REV_AXIS ax = {};
    nk_v_copy(A, ax.P, 3);
    nk_v_copy(dir, ax.D, 3);
    if (!nk_v_unit(ax.D, 3))
        return -1;
    double tau = 0.5;
    nk_get_ang_tol(&tau);
    const double delta = std::fabs(e - s), rad = M_PI / 180.0;
    NK_SPLINE* arc = nullptr;
    int code = 0;
    if (delta > tau && delta < 360.0 - tau) {
        double m = 0.5 * (s + e);
        if (s > e)
            m += 180.0;  // counter-clockwise from s to e
        const double P0[2] = {std::cos(s * rad), std::sin(s * rad)};
        const double P1[2] = {std::cos(m * rad), std::sin(m * rad)};
        const double P2[2] = {std::cos(e * rad), std::sin(e * rad)};
        arc = nk_bs_arc_3pt(P0, P1, P2, 2, &code);
    } else {
        const double sg = e >= s ? 1.0 : -1.0;
        const double P0[2] = {sg, 0.0}, P1[2] = {0.0, 1.0}, P2[2] = {-sg, 0.0};
        arc = nk_bs_cir_3pt(P0, P1, P2, 2, &code);
    }
    if (arc && code != 0)
        nk_bs_free(&arc);
    if (arc && tol > 0.0) {
        int err = 0;
        NK_SPLINE* cub = nk_bs_cub_refit(arc, tol, &err);
        nk_bs_free(&arc);
        arc = cub;
    }
    if (!arc)
        return -1;
    NK_SURFACE* out = nk_srf_from_bs_pair(arc, profile, rev_pair, &ax);
    nk_bs_free(&arc);
    if (out)
        nk_srf_reparam_len(out);
    *srf = out;
    return 0;
}
