// nk_cen_rad: the circle through three points, from the meeting point of
// two chord bisectors in the points' plane.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>

// X := the midpoint of the closest points of the lines P + s U and Q + t V;
// 1 when they pass within the distance tolerance.
static int line_line_pt(const double* P, const double* U, const double* Q, const double* V,
                        double* X)
{
    double W[3];
    nk_v_sub(P, Q, W, 3);
    const double a = nk_v_dot(U, U, 3), b = nk_v_dot(U, V, 3), c = nk_v_dot(V, V, 3);
    const double d = nk_v_dot(U, W, 3), e = nk_v_dot(V, W, 3);
    const double den = a * c - b * b;
    double s = 0, t = 0;
    if (std::fabs(den) > nk_tol.eps * a * c) {
        s = (b * e - c * d) / den;
        t = (a * e - b * d) / den;
    } else {
        t = c > 0 ? e / c : 0.0;
    }
    double A[3], B[3];
    nk_v_add_sc(P, s, U, A, 3);
    nk_v_add_sc(Q, t, V, B, 3);
    nk_v_mid(A, B, X, 3);
    return nk_v_dist(A, B, 3) < nk_tol.dist ? 1 : 0;
}

int nk_cen_rad(const double* P, const double* Q, const double* R, int dim, double* C,
               double* r, double* N)
{
    *r = 0.0;
    double p[3] = {0, 0, 0}, q[3] = {0, 0, 0}, s[3] = {0, 0, 0};
    const int d = dim < 3 ? dim : 3;
    nk_v_copy(P, p, d);
    nk_v_copy(Q, q, d);
    nk_v_copy(R, s, d);
    if (nk_v_nrm_3pt(p, q, s, 3, N) != 0)
        return 3;
    double M1[3], M2[3], A[3], B[3], D[3];
    nk_v_mid(p, q, M1, 3);
    nk_v_mid(q, s, M2, 3);
    nk_v_sub(q, p, D, 3);
    nk_v_cross(D, N, A);
    nk_v_sub(s, q, D, 3);
    nk_v_cross(D, N, B);
    const int okB = nk_v_unit(B, 3), okA = nk_v_unit(A, 3);
    if (!okB || !okA) {
        nk_v_copy(P, C, dim);
        return !okB ? 2 : 1;
    }
    double X[3];
    const int met = line_line_pt(M1, A, M2, B, X);
    nk_v_copy(X, C, d);
    *r = nk_v_dist(X, q, 3);
    return met ? 0 : 4;
}
