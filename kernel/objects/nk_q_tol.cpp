// nk_q_tol: the tolerance queries of the kernel: point
// coincidence (absolute, squared, L1 and relative to the points' size),
// zero vectors, parallel vectors and the unit normal of three points. They
// are among the most called routines of the kernel, so the distance tests
// stop at the first coordinate that decides.
#include "kernel/objects/nk_q_tol.h"

#include <cmath>

#include "kernel/nk.h"

int nk_q_pt_eq_eps(const double* P, const double* Q, double eps, int dim)
{
    double acc = -eps * eps;
    for (int i = 0; i < dim; ++i) {
        const double d = Q[i] - P[i];
        acc += d * d;
        if (acc > 0.0)
            return 0;
    }
    return 1;
}

int nk_q_pt_eq_eps2(const double* P, const double* Q, double eps2, int dim)
{
    double acc = 0.0;
    for (int i = 0; i < dim; ++i) {
        const double d = Q[i] - P[i];
        acc += d * d;
        if (acc > eps2)
            return 0;
    }
    return 1;
}

int nk_q_pt_eq_l1(const double* P, const double* Q, double eps, int dim)
{
    double acc = -eps;
    for (int i = 0; i < dim; ++i) {
        acc += std::fabs(Q[i] - P[i]);
        if (acc > 0.0)
            return 0;
    }
    return 1;
}

int nk_q_pt_eq(const double* P, const double* Q, int dim)
{
    double S = 0.0, D = 0.0;
    for (int i = 0; i < dim; ++i) {
        S += P[i] * P[i] + Q[i] * Q[i];
        const double d = P[i] - Q[i];
        D += d * d;
    }
    // The floor dim^2 gives points near the origin an absolute tolerance.
    const double floor = (double)dim * dim;
    return D <= nk_tol.eps * (S > floor ? S : floor);
}

int nk_q_v_zero_eps(const double* v, double eps, int dim)
{
    double acc = -eps * eps;
    for (int i = 0; i < dim; ++i) {
        acc += v[i] * v[i];
        if (acc > 0.0)
            return 0;
    }
    return 1;
}

int nk_q_v_zero_eps2(const double* v, double eps2, int dim)
{
    double acc = 0.0;
    for (int i = 0; i < dim; ++i) {
        acc += v[i] * v[i];
        if (acc > eps2)
            return 0;
    }
    return 1;
}

int nk_q_v_zero_l1(const double* v, double eps, int dim)
{
    double acc = -eps;
    for (int i = 0; i < dim; ++i) {
        acc += std::fabs(v[i]);
        if (acc > 0.0)
            return 0;
    }
    return 1;
}

int nk_q_v_par(const double* a, const double* b, double cos_tol, int dim)
{
    const double eps = nk_tol.eps;
    const double la = nk_v_len(a, dim), lb = nk_v_len(b, dim);
    if (lb * eps >= la)
        return 3;
    if (la * eps >= lb)
        return 2;
    const double c = nk_v_dot(a, b, dim) / (la * lb);
    if (c >= 1.0 - cos_tol)
        return 1;
    if (c <= cos_tol - 1.0)
        return -1;
    return 0;
}

int nk_q_v_par_ang(const double* a, const double* b, int dim)
{
    return nk_q_v_par(a, b, 0.5 * nk_tol.sin2_ang, dim);
}

int nk_v_nrm_3pt(const double* P, const double* Q, const double* R, int dim, double* N)
{
    if (dim == 2) {
        const double c = (P[0] - Q[0]) * (R[1] - Q[1]) - (P[1] - Q[1]) * (R[0] - Q[0]);
        nk_v_set3(N, 0.0, 0.0, c < 0.0 ? -1.0 : 1.0);
        return std::fabs(c) < nk_tol.eps ? 1 : 0;
    }
    double a[3], b[3];
    nk_v_sub(P, Q, a, 3);
    nk_v_sub(R, Q, b, 3);
    nk_v_cross(a, b, N);
    if (nk_v_unit(N, 3))
        return 0;
    // Collinear points: any unit vector perpendicular to their line will do.
    const double* d = nk_v_len(a, 3) <= nk_tol.eps ? b : a;
    double z[3], x[3], y[3];
    nk_v_frame(d, z, x, y);
    nk_v_copy(x, N, 3);
    if (nk_v_unit(N, 3))
        return 1;
    nk_v_copy(y, N, 3);
    if (nk_v_unit(N, 3))
        return 1;
    nk_v_set3(N, 0.0, 0.0, 1.0);
    return 1;
}

int nk_v_nrm_3pt3(const double* P, const double* Q, const double* R, double* N)
{
    return nk_v_nrm_3pt(P, Q, R, 3, N);
}

double nk_q_box_round(const NK_MMBOX* box, int dim)
{
    if (!box || !box->min || !box->max)
        return 0.0;
    double far = 0.0;
    for (int i = 0; i < dim; ++i)
        far = std::fmax(far, std::fmax(std::fabs(box->min[i]), std::fabs(box->max[i])));
    return 64.0 * nk_tol.eps * far;
}
