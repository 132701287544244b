// nk_twodx: local geometry: the middle of a circular arc, two circles in
// the plane, 2 x 2 inverse Jacobians with second derivatives, the Hessian
// of a surface as a height field, and parameter directions and tangents.
#include "kernel/nk.h"

#include <cmath>

int nk_arc2_mid(const double* A, const double* B, double* M)
{
    const double d[2] = {A[0] + B[0] - 2 * M[0], A[1] + B[1] - 2 * M[1]};
    // A half circle: the centre lies on the chord and gives no direction.
    if (d[0] == 0.0 && d[1] == 0.0)
        return -1;
    const double r = std::hypot(A[0] - M[0], A[1] - M[1]);
    const double s = r / std::hypot(d[0], d[1]);
    M[0] += s * d[0];
    M[1] += s * d[1];
    return 0;
}

int nk_inv2(const double* J, double* Jinv)
{
    const double det = J[0] * J[3] - J[1] * J[2];
    if (det == 0.0)
        return 1;
    Jinv[0] = J[3] / det;
    Jinv[1] = -J[1] / det;
    Jinv[2] = -J[2] / det;
    Jinv[3] = J[0] / det;
    return 0;
}

int nk_inv2_d2(const double* J, double* out)
{
    double inv[4];
    if (nk_inv2(J, inv))
        return 1;
    // Differentiating x(u(x, y), v(x, y)) = x twice gives, for each pair
    // (a, b) of x and y, J (u_ab, v_ab) = -(the map's second derivatives
    // contracted with the inverse's first ones).
    const double ua[2] = {inv[0], inv[1]}, va[2] = {inv[2], inv[3]};
    const int pairs[3][2] = {{0, 0}, {0, 1}, {1, 1}};
    for (int p = 0; p < 3; ++p) {
        const int a = pairs[p][0], b = pairs[p][1];
        const double m[3] = {ua[a] * ua[b], ua[a] * va[b] + ua[b] * va[a], va[a] * va[b]};
        const double hx = J[4] * m[0] + J[5] * m[1] + J[6] * m[2];
        const double hy = J[7] * m[0] + J[8] * m[1] + J[9] * m[2];
        out[4 + p] = -(inv[0] * hx + inv[1] * hy);
        out[7 + p] = -(inv[2] * hx + inv[3] * hy);
    }
    for (int i = 0; i < 4; ++i)
        out[i] = inv[i];
    return 0;
}

int nk_srf_height_hess(NK_DRV_NODE* grid, const double* X, const double* Y, const double* Z,
                       double* out)
{
    NK_DRV_TAB T;
    if (!nk_drv_table(grid, T, 2, 2))
        return 1;
    // With z_x = z_y = 0 at the origin the parameter Hessian of z is
    // J^T H J, J the Jacobian of (x, y) in (u, v): H = J^-T Hz J^-1.
    const double J[4] = {nk_v_dot(X, T[1][0], 3), nk_v_dot(X, T[0][1], 3),
                         nk_v_dot(Y, T[1][0], 3), nk_v_dot(Y, T[0][1], 3)};
    double K[4];
    if (nk_inv2(J, K))
        return 1;
    const double zuu = nk_v_dot(Z, T[2][0], 3), zuv = nk_v_dot(Z, T[1][1], 3),
                 zvv = nk_v_dot(Z, T[0][2], 3);
    // (u, v) as functions of (x, y): column a of K is (u_a, v_a).
    auto form = [&](int a, int b) {
        return zuu * K[a] * K[b] + zuv * (K[a] * K[2 + b] + K[b] * K[2 + a]) +
               zvv * K[2 + a] * K[2 + b];
    };
    out[0] = form(0, 0);
    out[1] = form(0, 1);
    out[2] = form(1, 1);
    return 0;
}

int nk_srf_dir_to_uv(NK_SURFACE* srf, const double* D, const double* uv, double* duv, int* err)
{
    double P[3], Su[3], Sv[3];
    if (nk_eval_srf_d1(uv[0], uv[1], srf, P, Su, Sv) < 0)
        return 0;
    const double t = nk_tol.eps10;
    if (std::fabs(nk_v_dot(D, Su, 3)) < t && std::fabs(nk_v_dot(D, Sv, 3)) < t)
        return 0;
    return nk_srf_dir_uv(D, Su, Sv, duv, err) == 0 ? 1 : 0;
}

int nk_srf_uv_tan(NK_SURFACE* srf, const double* uv, const double* duv, double* P, double* T)
{
    double Su[3], Sv[3];
    if (nk_eval_srf_d1(uv[0], uv[1], srf, P, Su, Sv) < 0)
        return 0;
    nk_v_lin2(duv[0], Su, duv[1], Sv, T, 3);
    return nk_v_unit_tol(T, T, 3, nk_tol.eps10);
}

int nk_cir2_x(const double* P, double r, const double* Q, double R, double tol, double* X1,
              double* X2)
{
    if (!std::isfinite(P[0] + P[1] + Q[0] + Q[1] + r + R))
        return 0;
    if (!(tol > 0))
        tol = 0;
    const double* c = P;
    const double* C = Q;
    double rho = r, Rb = R;
    if (R < r) {
        c = Q;
        C = P;
        rho = R;
        Rb = r;
    }
    const double d = std::hypot(c[0] - C[0], c[1] - C[1]);
    if ((Rb - rho) + d <= tol)
        return 3;
    const double a = d - rho - Rb;
    if (a > tol)
        return 0;
    if (a < -tol) {
        const double b = d - (Rb - rho);
        if (b < -tol)
            return 0;
        if (b > tol) {
            const double n = (d * d + Rb * Rb - rho * rho) / (2 * d);
            const double m = d - n;
            // Clamped: rounding may push a grazing pair's square slightly
            // below zero.
            const double h = std::sqrt(std::fmax(0.0, ((rho * rho - m * m) + (Rb * Rb - n * n)) / 2));
            const double B[2] = {C[0] + (n / d) * (c[0] - C[0]), C[1] + (n / d) * (c[1] - C[1])};
            const double s[2] = {(h / d) * (C[1] - c[1]), (h / d) * (c[0] - C[0])};
            X1[0] = B[0] - s[0];
            X1[1] = B[1] - s[1];
            X2[0] = B[0] + s[0];
            X2[1] = B[1] + s[1];
            return 2;
        }
        const double f = (Rb + rho) / (2 * d);
        X1[0] = (0.5 + f) * c[0] + (0.5 - f) * C[0];
        X1[1] = (0.5 + f) * c[1] + (0.5 - f) * C[1];
        return 1;
    }
    // Two circles of about zero radius at one centre touch there.
    const double f = d > 0 ? (Rb - rho) / (2 * d) : 0.0;
    X1[0] = (0.5 + f) * c[0] + (0.5 - f) * C[0];
    X1[1] = (0.5 + f) * c[1] + (0.5 - f) * C[1];
    return 1;
}
