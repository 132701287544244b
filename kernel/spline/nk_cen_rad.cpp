// nk_cen_rad: the circle through three points, from the meeting point of
// two chord bisectors in the points' plane.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_q_tol.h"

int nk_cen_rad(const double* P, const double* Q, const double* R, int dim, double* C,
               double* r, double* N)
{
    *r = 0.0;
    // Collinear points (P = Q or Q = R among them) have no circle; the
    // normal test comes first.
    if (nk_v_nrm_3pt(P, Q, R, dim, N) != 0)
        return 3;
    double p[3] = {0, 0, 0}, q[3] = {0, 0, 0}, s[3] = {0, 0, 0};
    const int d = dim < 3 ? dim : 3;
    nk_v_copy(P, p, d);
    nk_v_copy(Q, q, d);
    nk_v_copy(R, s, d);
    double M1[3], M2[3], A[3], B[3], D[3];
    nk_v_mid(p, q, M1, 3);
    nk_v_mid(q, s, M2, 3);
    nk_v_sub(q, p, D, 3);
    nk_v_cross(D, N, A);
    nk_v_sub(s, q, D, 3);
    nk_v_cross(D, N, B);
    const int okB = nk_v_unit(B, 3), okA = nk_v_unit(A, 3);
    if (!okB || !okA) {
        nk_v_copy(P, C, d);
        return !okB ? 2 : 1;
    }
    double X[3];
    const int met = nk_line_line_pt(M1, A, M2, B, X, 3);
    nk_v_copy(X, C, d);
    *r = nk_v_dist(X, q, 3);
    return met ? 0 : 4;
}
