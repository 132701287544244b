// nk_ssx_ovlp: where two surfaces touch tangentially, the point pair at which
// they face each other along a common normal, by Newton steps on the four
// parameters clamped to both domains.
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>

namespace {

// Clamps x into [lo, hi]: 1 when it was outside.
int clamp(double* x, double lo, double hi)
{
    if (*x < lo) {
        *x = lo;
        return 1;
    }
    if (*x > hi) {
        *x = hi;
        return 1;
    }
    return 0;
}

// One Newton step on the conditions d . SuB = d . SvB = 0 and NA . SuB =
// NA . SvB = 0 (d = SA - SB, NA = SuA x SvA): 0 done, 1 done with a
// coordinate clamped to its domain, 2 singular system or failed evaluation
// (nothing moved).
int ovlp_step(NK_SURFACE* A, double* uvA, NK_SURFACE* B, double* uvB)
{
    double PA[3], SuA[3], SvA[3], SuuA[3], SuvA[3], SvvA[3];
    double PB[3], SuB[3], SvB[3], SuuB[3], SuvB[3], SvvB[3];
    if (nk_eval_srf_d2(uvA[0], uvA[1], A, PA, SuA, SvA, SuuA, SuvA, SvvA) < 0 ||
        nk_eval_srf_d2(uvB[0], uvB[1], B, PB, SuB, SvB, SuuB, SuvB, SvvB) < 0)
        return 2;
    double d[3], NA[3], NAu[3], NAv[3], t1[3], t2[3];
    for (int k = 0; k < 3; ++k)
        d[k] = PA[k] - PB[k];
    nk_v_cross(SuA, SvA, NA);
    nk_v_cross(SuA, SuvA, t1);
    nk_v_cross(SuuA, SvA, t2);
    for (int k = 0; k < 3; ++k)
        NAu[k] = t1[k] + t2[k];
    nk_v_cross(SuA, SvvA, t1);
    nk_v_cross(SuvA, SvA, t2);
    for (int k = 0; k < 3; ++k)
        NAv[k] = t1[k] + t2[k];
    double M[4][4] = {
        {nk_v_dot(SuA, SuB, 3), nk_v_dot(SvA, SuB, 3), nk_v_dot(d, SuuB, 3) - nk_v_dot(SuB, SuB, 3),
         nk_v_dot(d, SuvB, 3) - nk_v_dot(SvB, SuB, 3)},
        {nk_v_dot(SuA, SvB, 3), nk_v_dot(SvA, SvB, 3), nk_v_dot(d, SuvB, 3) - nk_v_dot(SuB, SvB, 3),
         nk_v_dot(d, SvvB, 3) - nk_v_dot(SvB, SvB, 3)},
        {nk_v_dot(NAu, SuB, 3), nk_v_dot(NAv, SuB, 3), nk_v_dot(NA, SuuB, 3),
         nk_v_dot(NA, SuvB, 3)},
        {nk_v_dot(NAu, SvB, 3), nk_v_dot(NAv, SvB, 3), nk_v_dot(NA, SuvB, 3),
         nk_v_dot(NA, SvvB, 3)}};
    double rhs[4] = {-nk_v_dot(d, SuB, 3), -nk_v_dot(d, SvB, 3), -nk_v_dot(NA, SuB, 3),
                     -nk_v_dot(NA, SvB, 3)};
    double* rows[4] = {M[0], M[1], M[2], M[3]};
    double x[4];
    if (!nk_slv_lin(rows, rhs, x, 4))
        return 2;
    for (int k = 0; k < 4; ++k)
        if (!std::isfinite(x[k]))
            return 2;
    double ua[2], va[2], ub[2], vb[2];
    nk_srf_domain(A, ua, va);
    nk_srf_domain(B, ub, vb);
    uvA[0] += x[0];
    uvA[1] += x[1];
    uvB[0] += x[2];
    uvB[1] += x[3];
    int c = clamp(&uvA[0], ua[0], ua[1]);
    c |= clamp(&uvA[1], va[0], va[1]);
    c |= clamp(&uvB[0], ub[0], ub[1]);
    c |= clamp(&uvB[1], vb[0], vb[1]);
    return c;
}

double l1(const double* a, const double* b, int n)
{
    double s = 0.0;
    for (int k = 0; k < n; ++k)
        s += std::fabs(a[k] - b[k]);
    return s;
}

}  // namespace

int nk_ssx_ovlp(NK_SURFACE* srfA, double* uvA, NK_SURFACE* srfB, double* uvB, double tolP,
                double tolUV, int n)
{
    if (!srfA || !srfB || !uvA || !uvB)
        return -2;
    int c = ovlp_step(srfA, uvA, srfB, uvB);
    if (c == 2)
        return -2;
    int k = c;
    double SA[3], SB[3], SA1[3], SB1[3], oA[2], oB[2];
    for (int j = 1; j <= n; ++j) {
        if (nk_eval_srf_pt(uvA[0], uvA[1], srfA, SA) < 0 ||
            nk_eval_srf_pt(uvB[0], uvB[1], srfB, SB) < 0)
            return -2;
        oA[0] = uvA[0], oA[1] = uvA[1], oB[0] = uvB[0], oB[1] = uvB[1];
        c = ovlp_step(srfA, uvA, srfB, uvB);
        k = c ? k + 1 : 0;
        if (k > 1)
            return -1;
        if (nk_eval_srf_pt(uvA[0], uvA[1], srfA, SA1) < 0 ||
            nk_eval_srf_pt(uvB[0], uvB[1], srfB, SB1) < 0)
            return -2;
        if (l1(SA, SA1, 3) <= tolP && l1(SB, SB1, 3) <= tolP && l1(oA, uvA, 2) <= tolUV &&
            l1(oB, uvB, 2) <= tolUV) {
            ovlp_step(srfA, uvA, srfB, uvB);
            return j;
        }
    }
    return n;
}
