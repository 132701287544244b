// nk_ana_rel: how two analytic surfaces meet, decided from their closed-form
// descriptions: plane and sphere, two spheres, cylinder and sphere, two
// cylinders. Each answers a code and the defining points of the simple
// cases (tangent points, circle centres, line ends); cylinders are bounded
// by their axis segments.
#include "kernel/intersect/nk_intersect.h"

#include <algorithm>
#include <cmath>

// Contact width of two radii: tangency is decided within it.
static double contact_width(double rA, double rB)
{
    return std::max(1e-12 / (4.0 * (rA + rB)), nk_tol.dist);
}

int nk_sph_circ_class(NK_SURFACE* srf, const NK_SRF_SPH* anaS, const double* centre,
                      const double* n, double radius, double tol, double sn)
{
    (void)srf, (void)radius;
    const double c = std::fabs(nk_v_dot(anaS->A, n, 3));
    if (c > 1.0 - 0.5 * sn * sn)
        return 2;
    if (c >= sn)
        return 1;
    double P1[3], P2[3];
    nk_v_add_sc(anaS->C, anaS->r, anaS->A, P1, 3);
    nk_v_add_sc(anaS->C, -anaS->r, anaS->A, P2, 3);
    const bool on1 = std::fabs(nk_v_difdot(P1, centre, n, 3)) <= tol;
    const bool on2 = std::fabs(nk_v_difdot(P2, centre, n, 3)) <= tol;
    return on1 && on2 ? 3 : 1;
}

int nk_pln_sph_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_PLN* anaA,
                   const NK_SRF_SPH* anaB, double tol, double* P, double* radius)
{
    (void)srfA;
    const double R = anaB->r;
    const double m = nk_v_difdot(anaA->O, anaB->C, anaA->N, 3);
    nk_v_add_sc(anaB->C, m, anaA->N, P, 3);
    *radius = 0.0;
    const double w = std::max(1e-12 / (8.0 * R), nk_tol.dist);
    if (m < -(R + w) || m >= R + w)
        return 0;
    if (m < w - R || m >= R - w)
        return 4;
    *radius = std::sqrt(R * R - m * m);
    return nk_sph_circ_class(srfB, anaB, P, anaA->N, *radius, tol, nk_tol.sin_ang);
}

int nk_sph_sph_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_SPH* anaA,
                   const NK_SRF_SPH* anaB, double tol, double* measure, double* P, double* D,
                   double* radius, int* classA, int* classB)
{
    const double RA = anaA->r, RB = anaB->r;
    nk_v_sub(anaB->C, anaA->C, D, 3);
    const double c = nk_v_len(D, 3);
    *measure = std::fabs(RB - RA) + c;
    *radius = 0.0;
    *classA = *classB = 0;
    if (*measure < tol)
        return 4;
    if (c < tol)
        return 0;
    nk_v_scale(1.0 / c, D, D, 3);
    const double e = contact_width(RA, RB);
    const double t = std::fabs(RA - RB);
    if (c < t - e)
        return 0;
    if (c < t + e) {
        nk_v_add_sc(anaA->C, RA >= RB ? RA : -RA, D, P, 3);
        return 2;
    }
    if (c < RA + RB - e) {
        const double v = (c * c + (RA + RB) * (RA - RB)) / (2.0 * c);
        nk_v_add_sc(anaA->C, v, D, P, 3);
        const double q = (RA + v) * (RA - v);
        if (std::fabs(q) >= 1e-12) {
            *radius = std::sqrt(q);
            if (anaA->sense == anaB->sense)
                nk_v_neg(D, D, 3);
            *classA = nk_sph_circ_class(srfA, anaA, P, D, *radius, tol, nk_tol.sin_ang);
            *classB = nk_sph_circ_class(srfB, anaB, P, D, *radius, tol, nk_tol.sin_ang);
            return 5;
        }
        nk_v_add_sc(anaA->C, RA, D, P, 3);
        return c > v ? 2 : 3;
    }
    if (c < RA + RB + e) {
        nk_v_add_sc(anaA->C, RA, D, P, 3);
        return 3;
    }
    return 1;
}

int nk_cyl_sph_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_CYL* anaA,
                   const NK_SRF_SPH* anaB, double tol, double* P, double* Q, double* T)
{
    (void)srfA, (void)srfB;
    const double r = anaA->r, R = anaB->r, L = anaA->L;
    const double b = nk_v_difdot(anaB->C, anaA->C0, anaA->A, 3);
    nk_v_add_sc(anaA->C0, b, anaA->A, P, 3);
    const double c = nk_v_dist(P, anaB->C, 3);
    if (c > r + R + tol)
        return 0;
    if (c >= tol) {
        if (b < -tol || b > L + tol) {
            const double over = b < 0.0 ? -b : b - L;
            return (R + tol) * (R + tol) >= (r - c) * (r - c) + over * over ? 1 : 0;
        }
        if (c > R + r - tol || std::fabs(c + R - r) < tol) {
            double d[3];
            nk_v_sub(anaB->C, P, d, 3);
            nk_v_add_sc(P, r / c, d, T, 3);
            return 2;
        }
        if (R + c >= r - tol)
            return 1;
        return 0;
    }
    if (std::fabs(R - r) < tol)
        return b >= -tol && b <= L + tol ? (anaA->sense == anaB->sense ? 3 : 4) : 0;
    if (r > R)
        return 0;
    const double k = std::sqrt(R * R - r * r);
    const double b1 = anaA->sense == anaB->sense ? b + k : b - k;
    const double b2 = anaA->sense == anaB->sense ? b - k : b + k;
    nk_v_add_sc(anaA->C0, b1, anaA->A, P, 3);
    nk_v_add_sc(anaA->C0, b2, anaA->A, Q, 3);
    const bool in1 = b1 > -tol && b1 < L + tol;
    const bool in2 = b2 > -tol && b2 < L + tol;
    return in1 ? (in2 ? 7 : 5) : (in2 ? 6 : 0);
}

// Closest points of the infinite lines P + t u and Q + s w (u, w unit, not
// parallel): their parameters.
static void line_line(const double* P, const double* u, const double* Q, const double* w,
                      double* t, double* s)
{
    double d[3];
    nk_v_sub(Q, P, d, 3);
    const double b = nk_v_dot(u, w, 3);
    const double du = nk_v_dot(d, u, 3), dw = nk_v_dot(d, w, 3);
    const double den = 1.0 - b * b;
    *t = (du - b * dw) / den;
    *s = (b * du - dw) / den;
}

int nk_cyl_cyl_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_CYL* anaA,
                   const NK_SRF_CYL* anaB, double tol, double* P, double* P2, double* R,
                   double* S, double* S2, double* R2, double* T, double* measure)
{
    (void)srfA, (void)srfB;
    const double rA = anaA->r, rB = anaB->r;
    const double e = contact_width(rA, rB);
    *measure = 0.0;
    double t, s, t2, s2;
    int parallel = 0, single = 0;
    const double d2 = nk_v_seg_seg_dist_sq(anaA->C0, anaA->A, anaA->L, anaB->C0, anaB->A,
                                           anaB->L, &t, &s, &t2, &s2, &parallel, &single, 3);
    if (d2 > (tol + rA + rB) * (tol + rA + rB))
        return 0;
    if (std::fabs(nk_v_dot(anaA->A, anaB->A, 3)) <= 1.0 - nk_tol.sqrt_eps) {
        line_line(anaA->C0, anaA->A, anaB->C0, anaB->A, &t, &s);
        if (t > -tol && t < anaA->L + tol && s > -tol && s < anaB->L + tol) {
            double E[3], F[3];
            nk_v_add_sc(anaA->C0, t, anaA->A, E, 3);
            nk_v_add_sc(anaB->C0, s, anaB->A, F, 3);
            const double Qd = nk_v_dist(E, F, 3);
            if (Qd >= rA + rB - e) {
                if (Qd >= rA + rB + e)
                    return 0;
                double d[3];
                nk_v_sub(F, E, d, 3);
                nk_v_add_sc(E, rA / Qd, d, T, 3);
                return 2;
            }
        }
        return 1;
    }
    double d0 = nk_v_difdot(anaB->C0, anaA->C0, anaA->A, 3);
    double d1 = nk_v_difdot(anaB->C1, anaA->C0, anaA->A, 3);
    if (d0 > d1)
        std::swap(d0, d1);
    if (d1 < -tol || d0 > anaA->L + tol)
        return 0;
    d0 = nk_v_clamp(d0, 0.0, anaA->L);
    d1 = nk_v_clamp(d1, 0.0, anaA->L);
    double E[3], E2[3], F[3], F2[3];
    nk_v_add_sc(anaA->C0, d0, anaA->A, E, 3);
    nk_v_add_sc(anaA->C0, d1, anaA->A, E2, 3);
    // The feet of E and E2 on B's axis line.
    nk_v_add_sc(anaB->C0, nk_v_difdot(E, anaB->C0, anaB->A, 3), anaB->A, F, 3);
    nk_v_add_sc(anaB->C0, nk_v_difdot(E2, anaB->C0, anaB->A, 3), anaB->A, F2, 3);
    const double Qd = 0.5 * (nk_v_dist(E, F, 3) + nk_v_dist(E2, F2, 3));
    *measure = std::fabs(rB - rA) + Qd;
    if (*measure < tol)
        return 6;
    const double X = std::fabs(rA - rB);
    if (X - e > Qd)
        return 0;
    double FE[3], U[3];
    nk_v_sub(F, E, FE, 3);
    nk_v_copy(anaA->A, R, 3);
    if (Qd < X + e) {
        nk_v_scale(rA / Qd, FE, U, 3);
        const double sg = rB >= rA ? -1.0 : 1.0;
        nk_v_add_sc(E, sg, U, P, 3);
        nk_v_add_sc(E2, sg, U, P2, 3);
        return anaA->sense == anaB->sense ? 3 : 4;
    }
    if (Qd < rA + rB - e) {
        const double v = (rA * rA - rB * rB) / (2.0 * Qd * Qd) + 0.5;
        double M[3], n[3], u[3], EE[3];
        nk_v_add_sc(E, v, FE, M, 3);
        nk_v_scale(1.0 / Qd, FE, u, 3);
        nk_v_cross(u, anaA->A, n);
        const double k = std::sqrt(std::max(0.0, rA * rA - v * v * Qd * Qd));
        nk_v_sub(E2, E, EE, 3);
        nk_v_add_sc(M, k, n, P, 3);
        nk_v_add(P, EE, P2, 3);
        nk_v_add_sc(M, -k, n, S, 3);
        nk_v_add(S, EE, S2, 3);
        nk_v_copy(anaA->A, R2, 3);
        double a[3], b[3], c[3];
        nk_v_sub(P, F, a, 3);
        nk_v_sub(P, E, b, 3);
        nk_v_cross(a, b, c);
        const double x = nk_v_dot(c, anaA->A, 3);
        const bool same = anaA->sense == anaB->sense;
        // Exactly one of the two lines runs against the axis.
        if ((x > 0.0 && same) || (x <= 0.0 && !same)) {
            nk_v_swap(S, S2, 3);
            nk_v_neg(R2, R2, 3);
        } else {
            nk_v_swap(P, P2, 3);
            nk_v_neg(R, R, 3);
        }
        return 5;
    }
    if (Qd < rA + rB + e) {
        nk_v_scale(rA / Qd, FE, U, 3);
        nk_v_add(E, U, P, 3);
        nk_v_add(E2, U, P2, 3);
        return anaA->sense == anaB->sense ? 4 : 3;
    }
    return 0;
}
