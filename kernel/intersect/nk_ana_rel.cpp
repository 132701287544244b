// nk_ana_rel: how two analytic surfaces meet, decided from their closed-form
// descriptions: two planes, a plane and a sphere, cylinder or cone, two
// spheres, cylinder and sphere, two cylinders. Each answers a code and the
// defining points of the simple cases (tangent points, circle centres, line
// ends); cylinders and cones are bounded by their axis segments.
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/faceface/nk_ff_analytic.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
        // Coaxial cylinders whose radii differ by less than the contact
        // width but more than tol have no direction to touch along.
        if (Qd <= nk_tol.tiny)
            return 0;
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

// The surface at the four corners of its domain.
static int domain_corners(NK_SURFACE* srf, double (*P)[3])
{
    double u0, v0, u1, v1;
    nk_srf_dom_corners(srf, &u0, &v0, &u1, &v1);
    const double uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i)
        if (nk_eval_srf_pt(uv[i][0], uv[i][1], srf, P[i]) < 0)
            return 0;
    return 1;
}

// Smallest and largest signed distance of the four points from the plane.
static void plane_side(const double (*P)[3], const NK_SRF_PLN* pl, double* lo, double* hi)
{
    *lo = *hi = nk_v_difdot(P[0], pl->O, pl->N, 3);
    for (int i = 1; i < 4; ++i) {
        const double d = nk_v_difdot(P[i], pl->O, pl->N, 3);
        *lo = std::min(*lo, d);
        *hi = std::max(*hi, d);
    }
}

int nk_pln_pln_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* P, double* D,
                   double* measure, int* err)
{
    *measure = 0.0;
    const NK_SRF_ANA* a = nk_srf_ana_get(srfA, err);
    const NK_SRF_ANA* b = a && !*err ? nk_srf_ana_get(srfB, err) : nullptr;
    if (!a || !b || *err)
        return -1;
    const NK_SRF_PLN* pa = &a->pln;
    const NK_SRF_PLN* pb = &b->pln;
    double CA[4][3], CB[4][3];
    if (!domain_corners(srfA, CA) || !domain_corners(srfB, CB))
        return -1;
    double aLo, aHi, bLo, bHi;
    plane_side(CA, pb, &aLo, &aHi);
    plane_side(CB, pa, &bLo, &bHi);
    if (std::fabs(nk_v_dot(pa->N, pb->N, 3)) > nk_tol.cos_ang) {
        *measure = std::max(std::max(std::fabs(aLo), std::fabs(aHi)),
                            std::max(std::fabs(bLo), std::fabs(bHi)));
        return *measure < tol ? 2 : 0;
    }
    if (aLo * aHi >= 0.0 && bLo * bHi >= 0.0)
        return 0;
    nk_v_cross(pb->N, pa->N, D);
    if (nk_v_len(D, 3) < nk_tol.eps10)
        return -1;
    nk_v_unit(D, 3);
    double W[3];
    nk_v_cross(pa->N, D, W);
    const double c = nk_v_dot(pb->N, W, 3);
    if (std::fabs(c) < nk_tol.eps10)
        return -1;
    nk_v_add_sc(pa->O, nk_v_difdot(pb->O, pa->O, pb->N, 3) / c, W, P, 3);
    return 1;
}

// Unit vector from P to Q into R: 0 when they (nearly) coincide.
static int unit_dir(const double* P, const double* Q, double* R)
{
    nk_v_sub(Q, P, R, 3);
    return nk_v_len(R, 3) >= nk_tol.eps10 && nk_v_unit(R, 3);
}

int nk_pln_cyl_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_PLN* anaA,
                   const NK_SRF_CYL* anaB, double tol, double* P, double* Q, double* R,
                   double* S, double* P2, double* R2, double* T)
{
    (void)srfA, (void)srfB;
    const double* N = anaA->N;
    const double* Ax = anaB->A;
    const double r = anaB->r;
    const double dA = nk_v_difdot(anaB->C0, anaA->O, N, 3);
    const double dB = nk_v_difdot(anaB->C1, anaA->O, N, 3);
    const double k = nk_v_dot(Ax, N, 3);
    if ((dA > r + tol && dB > r + tol) || (dA < -(r + tol) && dB < -(r + tol)))
        return 0;
    if (std::fabs(k) <= nk_tol.sqrt_eps && std::fabs(k) <= nk_tol.sqrt_eps * r) {
        auto tangent = [r](double d) {
            const double g = std::fabs(r - std::fabs(d));
            return r * g * 8.0 < 1e-12 || g < nk_tol.dist;
        };
        if (tangent(dA) && tangent(dB)) {
            const double s = dA > 0.0 ? -r : r;
            nk_v_add_sc(anaB->C0, s, N, P, 3);
            nk_v_add_sc(anaB->C1, s, N, Q, 3);
            if (!unit_dir(P, Q, R))
                return -1;
            return (anaB->sense == 1) != (dA < 0.0) ? 4 : 3;
        }
        double w[3], FA[3], FB[3];
        nk_v_cross(N, Ax, w);
        nk_v_add_sc(anaB->C0, -dA, N, FA, 3);
        nk_v_add_sc(anaB->C1, -dB, N, FB, 3);
        const double hA = std::sqrt(std::max(0.0, r * r - dA * dA));
        const double hB = std::sqrt(std::max(0.0, r * r - dB * dB));
        nk_v_add_sc(FA, hA, w, P, 3);
        nk_v_add_sc(FA, -hA, w, P2, 3);
        nk_v_add_sc(FB, hB, w, Q, 3);
        nk_v_add_sc(FB, -hB, w, S, 3);
        if (anaB->sense == -1) {
            nk_v_swap(P, Q, 3);
            nk_v_swap(S, P2, 3);
        }
        if (!unit_dir(P, Q, R))
            return -1;
        nk_v_neg(R, R2, 3);
        return 5;
    }
    const double t = -dA / k;
    if (t >= 0.0 && t <= anaB->L) {
        nk_v_add_sc(anaB->C0, t, Ax, T, 3);
    } else {
        const double* E = t < 0.0 ? anaB->C0 : anaB->C1;
        nk_v_add_sc(E, -(t < 0.0 ? dA : dB), N, T, 3);
        double F[3];
        nk_v_add_sc(anaB->C0, nk_v_difdot(T, anaB->C0, Ax, 3), Ax, F, 3);
        if (nk_v_dist(T, F, 3) > r + tol)
            return 0;
    }
    return std::fabs(k) <= 1.0 - nk_tol.sqrt_eps ? 1 : 2;
}

int nk_pln_cne_end(const double* c, const double* a, double r, const double* O, const double* N,
                   double tol, double sn, double (*pts)[3])
{
    const double d = nk_v_dot(a, N, 3);
    const double e = nk_v_difdot(c, O, N, 3);
    if (std::fabs(d) > 1.0 - 0.5 * sn * sn)
        return e > tol ? 1 : (e >= -tol ? 0 : 2);
    const int n = nk_circ_x_plane(c, a, r, O, N, nk_tol.sqrt_eps, tol, pts);
    if (n == 2)
        return 5;
    if (n == 1) {
        nk_v_copy(pts[0], pts[1], 3);
        return e > tol ? 4 : (e < -tol ? 6 : -1);
    }
    return e > tol ? 3 : (e < -tol ? 7 : -1);
}

// Distance of X from the plane through G holding the axis d and the
// direction towards V: -1 when that plane is not defined.
static double generator_gap(const double* G, const double* V, const double* d, const double* X)
{
    double GV[3], n[3];
    nk_v_sub(V, G, GV, 3);
    nk_v_cross(GV, d, n);
    if (nk_v_len(n, 3) < nk_tol.eps10 || !nk_v_unit(n, 3))
        return -1.0;
    return std::fabs(nk_v_difdot(X, G, n, 3));
}

int nk_pln_cne_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_PLN* anaA,
                   const NK_SRF_CNE* anaB, double tol, double* P, double* Q, double* R,
                   double* S, double* P2, double* R2, double* T)
{
    (void)srfA, (void)srfB;
    const double rs = anaB->r1, rl = anaB->r2, h = anaB->L;
    if ((rs < tol && rl < tol) || !(h > 0.0))
        return -1;
    const double* g = anaB->C1;
    const double* G = anaB->C2;
    const double* d = anaB->A;
    const double* O = anaA->O;
    const double* N = anaA->N;
    const bool pos = anaB->sense == 1;
    const double sn = nk_tol.sin_ang;
    const double z = nk_v_difdot(g, O, N, 3);
    const double k = nk_v_dot(d, N, 3);
    if (std::fabs(k) > nk_tol.cos_ang) {
        double t = -z / k;
        if (t < -tol || t > h + tol)
            return 0;
        t = nk_v_clamp(t, 0.0, h);
        nk_v_add_sc(g, t, d, T, 3);
        return (t < tol && rs < tol) || (t > h - tol && rl < tol) ? 8 : 2;
    }
    double V[2][3], D[2][3];
    const int w = nk_pln_cne_end(G, d, rl, O, N, tol, sn, V);
    int E;
    if (rs >= tol) {
        E = nk_pln_cne_end(g, d, rs, O, N, tol, sn, D);
    } else {
        E = z >= tol ? 3 : (z <= -tol ? 7 : 0);
        if (E == 0) {  // the apex lies in the plane
            nk_v_copy(g, T, 3);
            nk_v_copy(g, D[0], 3);
            nk_v_copy(g, D[1], 3);
            if (w == 3 || w == 7)
                return 8;
            if (w != 4 && w != 6 && w != 5)
                return -1;
            E = w;  // lines through the apex, as below
        }
    }
    if (E < 3 || E > 7 || w < 3 || w > 7)
        return -1;
    if ((E == 3 && w == 3) || (E == 7 && w == 7))
        return 0;
    if ((E == 4 && w == 3) || (E == 6 && w == 7)) {
        nk_v_copy(D[0], T, 3);
        return 9;
    }
    if ((w == 4 && E == 3) || (w == 6 && E == 7)) {
        nk_v_copy(V[0], T, 3);
        return 9;
    }
    if ((E == 4 && w == 4) || (E == 6 && w == 6)) {
        nk_v_copy(D[0], P, 3);
        nk_v_copy(V[0], Q, 3);
        if (!unit_dir(P, Q, R))
            return -1;
        return (w == 4) != pos ? 5 : 6;
    }
    if (E == 5 && w == 5) {
        const double g1 = generator_gap(G, V[0], d, D[0]);
        const double g2 = generator_gap(G, V[1], d, D[1]);
        if (g1 < 0.0 || g2 < 0.0)
            return -1;
        if (g1 <= tol && g2 <= tol) {
            nk_v_copy(V[0], P, 3);
            nk_v_copy(D[0], Q, 3);
            nk_v_copy(D[1], S, 3);
            nk_v_copy(V[1], P2, 3);
            if (!pos) {
                nk_v_swap(P, Q, 3);
                nk_v_swap(S, P2, 3);
            }
            if (!unit_dir(P, Q, R) || !unit_dir(S, P2, R2))
                return -1;
            return 7;
        }
    }
    // A conic: its centre on the axis where the plane crosses it, else the
    // mean of the end crossings.
    bool centred = false;
    if (std::fabs(k) > sn) {
        const double t = -z / k;
        if (t > -nk_tol.eps10 && t < h + nk_tol.eps10) {
            nk_v_add_sc(g, nk_v_clamp(t, 0.0, h), d, T, 3);
            centred = true;
        }
    }
    if (!centred) {
        double sum[3] = {0, 0, 0};
        int n = 0;
        auto take = [&](int code, double (*X)[3]) {
            if (code < 4 || code > 6)
                return;
            nk_v_add(sum, X[0], sum, 3);
            ++n;
            if (code == 5) {
                nk_v_add(sum, X[1], sum, 3);
                ++n;
            }
        };
        take(E, D);
        take(w, V);
        if (n < 2)
            return -1;
        nk_v_scale(1.0 / n, sum, T, 3);
    }
    const double slope = (rl - rs) / h;
    const double H = (1.0 + slope * slope) * (1.0 - k * k);
    if (H < 1.0 - nk_tol.eps10)
        return 1;
    return H <= 1.0 + nk_tol.eps10 ? 3 : 4;
}

// ---- free-form surfaces swept along one direction -------------------------------

namespace {

// A surface's control net read as a profile (index i, along the direction
// `ruling` does not name) swept along the other parameter (index j): plain
// points, weights and the profile's stored knots.
struct SweptNet {
    int ruling = 0;  // 0: the lines of the sweep run along u; 1: along v
    int deg = 0;     // the profile's degree
    int n = 0, m = 0;  // control points along the profile, along the sweep
    std::vector<double> P, w, knots;
    const double* pt(int i, int j) const { return &P[3 * (i * m + j)]; }
    double wt(int i, int j) const { return w[i * m + j]; }
};

// The net of srf with its sweep lines along u (ruling 0) or v (1); false for
// a surface that is not a plain 3-D net with positive weights.
bool read_net(NK_SURFACE* srf, int ruling, SweptNet* net)
{
    if (!srf || !srf->node0 || srf->dim != 3 || nk_sub_find(&srf->sub, 38))
        return false;
    const int cu = srf->mu + srf->nu, cv = srf->mv + srf->nv;
    if (srf->mu < 1 || srf->mv < 1 || cu < 2 || cv < 2)
        return false;
    const bool rat = srf->ratu != 0 || srf->ratv != 0;
    const bool hom = srf->ratu == -1 || srf->ratv == -1;
    net->ruling = ruling;
    net->deg = ruling ? srf->mu : srf->mv;
    net->n = ruling ? cu : cv;
    net->m = ruling ? cv : cu;
    net->P.assign(3 * (size_t)cu * cv, 0.0);
    net->w.assign((size_t)cu * cv, 1.0);
    for (int iu = 0; iu < cu; ++iu) {
        NK_SNODE* q = nk_srf_snode_at(srf, iu, 0);
        for (int iv = 0; iv < cv; ++iv, q = q ? q->vnext : nullptr) {
            if (!q || !q->Pw)
                return false;
            const double wq = rat ? q->Pw[3] : 1.0;
            if (!(wq > 0.0))
                return false;
            const int i = ruling ? iu : iv, j = ruling ? iv : iu;
            for (int k = 0; k < 3; ++k)
                net->P[3 * (i * net->m + j) + k] = hom ? q->Pw[k] / wq : q->Pw[k];
            net->w[i * net->m + j] = wq;
        }
    }
    net->knots.clear();
    if (ruling)
        for (NK_SNODE* p = nk_srf_snode_at(srf, 1 - srf->mu, 0); p; p = p->unext)
            net->knots.push_back(p->u ? *p->u : 0.0);
    else
        for (NK_SNODE* p = nk_srf_snode_at(srf, 0, 1 - srf->mv); p; p = p->vnext)
            net->knots.push_back(p->v ? *p->v : 0.0);
    return (int)net->knots.size() == net->n + net->deg - 1;
}

// The longest sweep line of the net as a unit vector; false when every
// line is shorter than len.
bool sweep_dir(const SweptNet& net, double len, double* D)
{
    double best = 0.0;
    for (int i = 0; i < net.n; ++i) {
        double L[3];
        nk_v_sub(net.pt(i, net.m - 1), net.pt(i, 0), L, 3);
        const double l = nk_v_len(L, 3);
        if (l > best) {
            best = l;
            nk_v_copy(L, D, 3);
        }
    }
    if (!(best > len))
        return false;
    nk_v_scale(1.0 / best, D, D, 3);
    return true;
}

// The part of X across the unit direction D.
void across(const double* X, const double* D, double* R)
{
    nk_v_add_sc(X, -nk_v_dot(X, D, 3), D, R, 3);
}

// True when every sweep line of the net is straight along D within tol
// (each control point within tol of the line through the line's first
// point) and the weights separate into a profile factor times a sweep
// factor: the surface then lies within tol of the profile (the first
// points with the first weights) swept along D. *dev the largest offset.
bool straight_along(const SweptNet& net, const double* D, double tol, double* dev)
{
    const double w00 = net.wt(0, 0);
    for (int i = 0; i < net.n; ++i)
        for (int j = 1; j < net.m; ++j) {
            double d[3], r[3];
            nk_v_sub(net.pt(i, j), net.pt(i, 0), d, 3);
            across(d, D, r);
            const double off = nk_v_len(r, 3);
            if (!(off <= tol))
                return false;
            *dev = std::max(*dev, off);
            const double a = net.wt(i, j) * w00, b = net.wt(i, 0) * net.wt(0, j);
            if (std::fabs(a - b) > 1e-12 * std::max(a, b))
                return false;
        }
    return true;
}

// True when the profiles of a and b are one curve: equal degree and count,
// knots one affine map apart (increasing, or decreasing for rev with the
// points in reverse order), weights in one ratio, and the points within
// tol across D. *dev grows to the largest point offset.
bool same_profile(const SweptNet& a, const SweptNet& b, const double* D, int rev, double tol,
                  double* dev)
{
    if (a.deg != b.deg || a.n != b.n || a.knots.size() != b.knots.size())
        return false;
    const size_t nk = a.knots.size();
    const double a0 = a.knots.front(), a1 = a.knots.back();
    const double b0 = rev ? b.knots.back() : b.knots.front();
    const double b1 = rev ? b.knots.front() : b.knots.back();
    const double spanA = a1 - a0, spanB = std::fabs(b1 - b0);
    if (!(spanA > 0.0) || !(spanB > 0.0))
        return false;
    const double s = (b1 - b0) / spanA;
    for (size_t k = 0; k < nk; ++k) {
        const double kb = rev ? b.knots[nk - 1 - k] : b.knots[k];
        if (std::fabs(kb - (b0 + s * (a.knots[k] - a0))) > 1e-10 * spanB)
            return false;
    }
    const double c = b.wt(rev ? b.n - 1 : 0, 0) / a.wt(0, 0);
    for (int i = 0; i < a.n; ++i) {
        const int ib = rev ? b.n - 1 - i : i;
        const double wa = c * a.wt(i, 0), wb = b.wt(ib, 0);
        if (std::fabs(wa - wb) > 1e-12 * std::max(wa, wb))
            return false;
        double d[3], r[3];
        nk_v_sub(b.pt(ib, 0), a.pt(i, 0), d, 3);
        across(d, D, r);
        const double off = nk_v_len(r, 3);
        if (!(off <= tol))
            return false;
        *dev = std::max(*dev, off);
    }
    return true;
}

// True when the knots are evenly spaced, to 1e-10 of their span.
bool uniform_knots(const std::vector<double>& k)
{
    if (k.size() < 2)
        return false;
    const double span = k.back() - k.front(), h = span / (double)(k.size() - 1);
    if (!(h > 0.0))
        return false;
    for (size_t i = 1; i < k.size(); ++i)
        if (std::fabs(k[i] - k[i - 1] - h) > 1e-10 * span)
            return false;
    return true;
}

// The number of distinct profile points when the net's profile is a closed
// curve wrapped on uniform knots (its last deg points repeat its first, with
// their weights), else 0. Such a profile is the whole closed curve of its
// points taken round, whichever point it starts at and whichever way round.
int wrapped_period(const SweptNet& net, double tol)
{
    const int p = net.n - net.deg;
    if (p < 3 || !uniform_knots(net.knots))
        return 0;
    for (int i = 0; i < net.deg; ++i) {
        if (!(nk_v_dist(net.pt(i, 0), net.pt(i + p, 0), 3) <= tol))
            return 0;
        const double wa = net.wt(i, 0), wb = net.wt(i + p, 0);
        if (std::fabs(wa - wb) > 1e-12 * std::max(wa, wb))
            return 0;
    }
    return p;
}

// True when the profiles of a and b are one closed curve wrapped on uniform
// knots whose points are taken round from another start (shifted by some s)
// and, for rev, the other way round; weights in one ratio, points within
// tol across D. *dev grows to the largest point offset.
bool same_closed_profile(const SweptNet& a, const SweptNet& b, const double* D, int rev,
                         double tol, double* dev)
{
    if (a.deg != b.deg || a.n != b.n)
        return false;
    const int p = wrapped_period(a, tol);
    if (p == 0 || wrapped_period(b, tol) != p)
        return false;
    for (int s = 0; s < p; ++s) {
        const auto at = [&](int i) { return rev ? ((s - i) % p + p) % p : (i + s) % p; };
        const double c = b.wt(at(0), 0) / a.wt(0, 0);
        double worst = 0.0;
        bool ok = true;
        for (int i = 0; i < p && ok; ++i) {
            const double wa = c * a.wt(i, 0), wb = b.wt(at(i), 0);
            double d[3], r[3];
            nk_v_sub(b.pt(at(i), 0), a.pt(i, 0), d, 3);
            across(d, D, r);
            const double off = nk_v_len(r, 3);
            ok = std::fabs(wa - wb) <= 1e-12 * std::max(wa, wb) && off <= tol;
            worst = std::max(worst, off);
        }
        if (ok) {
            *dev = std::max(*dev, worst);
            return true;
        }
    }
    return false;
}

}  // namespace

int nk_srf_swept_coinc(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* measure)
{
    *measure = 0.0;
    if (!srfA || !srfB || !(tol > 0.0))
        return -1;
    SweptNet a, b;
    for (int ra = 0; ra < 2; ++ra) {
        double D[3];
        if (!read_net(srfA, ra, &a) || !sweep_dir(a, 100.0 * tol, D))
            continue;
        double devA = 0.0;
        if (!straight_along(a, D, tol, &devA))
            continue;
        for (int rb = 0; rb < 2; ++rb) {
            double devB = 0.0, DB[3];
            if (!read_net(srfB, rb, &b) || !sweep_dir(b, 100.0 * tol, DB) ||
                !straight_along(b, D, tol, &devB))
                continue;
            for (int rev = 0; rev < 2; ++rev) {
                double dev = 0.0;
                if ((same_profile(a, b, D, rev, tol, &dev) ||
                     same_closed_profile(a, b, D, rev, tol, &dev)) &&
                    devA + devB + dev < tol) {
                    *measure = devA + devB + dev;
                    return 1;
                }
            }
        }
    }
    return -1;
}
