// nk_cub_approx_cb: cubic Bezier pieces for curves given by callbacks: the
// inner control points of a blend from two ends with tangent directions,
// and the evaluation of one cubic Bezier piece.
#include "kernel/intersect/nk_intersect.h"

#include <vector>

// How far the inner control point of an end with direction T lies from the
// end, for the chord D of length L: a tangent turned away from the chord
// gets two thirds of it, one along the chord a third.
static double blend_tan_len(const double* T, const double* D, double L, int n)
{
    const double c = nk_v_dot(T, D, n);
    if (c < 0)
        return 2 * L / 3;
    const double r = c / L;
    return (2 - r * r) * L / 3;
}

int nk_blend_ctl_pts(int n, const double* P0, const double* T0, const double* P1,
                     const double* T1, double* C1, double* C2)
{
    if (n <= 0 || !P0 || !T0 || !P1 || !T1 || !C1 || !C2)
        return -1;
    std::vector<double> D(n);
    nk_v_sub(P1, P0, D.data(), n);
    const double L = nk_v_len(D.data(), n);
    if (L == 0) {
        nk_v_copy(P0, C1, n);
        nk_v_copy(P1, C2, n);
        return 1;
    }
    const double l0 = blend_tan_len(T0, D.data(), L, n);
    const double l1 = blend_tan_len(T1, D.data(), L, n);
    nk_v_add_sc(P0, l0, T0, C1, n);
    nk_v_add_sc(P1, -l1, T1, C2, n);
    return 0;
}

int nk_bez3_eval(int n, const double* P0, const double* P1, const double* P2, const double* P3,
                 double t, double* P, double* D)
{
    if (n < 1 || !P0 || !P1 || !P2 || !P3)
        return -1;
    for (int k = 0; k < n; ++k) {
        const double a0 = P0[k], a1 = P1[k], a2 = P2[k], a3 = P3[k];
        double p, d;
        // The ends and the middle are exact; elsewhere de Casteljau.
        if (t == 0) {
            p = a0;
            d = 3 * (a1 - a0);
        } else if (t == 1) {
            p = a3;
            d = 3 * (a3 - a2);
        } else if (t == 0.5) {
            p = (a0 + 3 * (a1 + a2) + a3) / 8;
            d = 0.75 * (a3 + a2 - a1 - a0);
        } else {
            const double s = 1 - t;
            const double b0 = s * a0 + t * a1, b1 = s * a1 + t * a2, b2 = s * a2 + t * a3;
            const double c0 = s * b0 + t * b1, c1 = s * b1 + t * b2;
            p = s * c0 + t * c1;
            d = 3 * (c1 - c0);
        }
        if (P)
            P[k] = p;
        if (D)
            D[k] = d;
    }
    return 0;
}
