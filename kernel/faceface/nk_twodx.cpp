// nk_twodx: local geometry: the middle of a circular arc, two circles in
// the plane, 2 x 2 inverse Jacobians with second derivatives, the Hessian
// of a surface as a height field, and parameter directions and tangents.
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>

// Solves small local problems in closed form or through one polynomial, mostly for points where a
// surface's parameters need care. nk_inv2 is the base of the inverse Jacobian work: nk_inv2_d2 and
// nk_srf_height_hess both build on it and fail when it does. nk_srf_pole_dir drives the pole
// search, cutting a degenerate side into Bezier patches, taking candidates from nk_bez_pole_dirs
// and testing each on the full surface. Return values differ: the arc and Jacobian functions give
// 0 for success, while the others give 0 for failure or no result.
int nk_arc2_mid(const double* A, const double* B, double* M)
{
    // M comes in as the centre and leaves as the arc's middle; d is twice the vector from centre
    // to chord midpoint, so the shorter arc is the one halved. A = (1, 0), B = (0, 1), M = (0, 0)
    // give d = (1, 1) and M = (0.707, 0.707).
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

// Matrices are row by row: (x_u, x_v, y_u, y_v) in, (u_x, u_y, v_x, v_y) out. Jinv must not be J,
// whose entries are still read after the first write. Only an exactly zero determinant is refused,
// with Jinv left untouched.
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

// J holds the four first derivatives, then x_uu, x_uv, x_vv, then the same for y; out has the same
// layout for the inverse map. For x = u + u^2, y = v at the origin, x_uu = 2 gives u_xx = -2.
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
        // The mixed term carries both products, so for a == b it becomes 2 u_a v_a and the mixed
        // derivative is passed in once, not doubled.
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

// X and Y must span the tangent plane and Z be normal to it; otherwise second derivatives of x and
// y would enter as well. out receives z_xx, z_xy, z_yy.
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
    // A direction normal to the surface has no parameter direction. The bound is absolute, so it
    // depends on the lengths of D and of the derivatives.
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

// Returns 0 for no common point, 1 for touching (X1 set), 2 for crossing (both set) and 3 for
// circles that coincide within tol, where neither point is set.
int nk_cir2_x(const double* P, double r, const double* Q, double R, double tol, double* X1,
              double* X2)
{
    if (!std::isfinite(P[0] + P[1] + Q[0] + Q[1] + r + R))
        return 0;
    if (!(tol > 0))
        tol = 0;
    // From here c, rho is the smaller circle and C, Rb the larger, so Rb - rho is never negative.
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
    // Concentric circles with nearly equal radii end here, which keeps d above zero for the
    // divisions in the overlapping case.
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
            // n and m are the distances from C and c to the common chord along the centre line, h
            // is half the chord. Radii 3 at (0, 0) and 4 at (5, 0) give n = 3.2, m = 1.8, h = 2.4,
            // so X1 = (1.8, 2.4) and X2 = (1.8, -2.4). X1 lies left of the direction from c to C,
            // so the order follows the radii, not the argument order.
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
        // Touching from inside: the mean of the two circles' points beyond c on the ray from C.
        // Radius 1 at (1, 0) in radius 2 at (0, 0) gives f = 1.5 and the point (2, 0).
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

// The control point (i along u, j along v) of a one-patch surface: its
// plain coordinates (3) and its weight.
static int patch_pt(const NK_SURFACE* patch, int i, int j, double* P, double* w)
{
    const NK_SNODE* n = patch->node0;
    for (int k = 0; k < i && n; ++k)
        n = n->unext;
    for (int k = 0; k < j && n; ++k)
        n = n->vnext;
    if (!n || !n->Pw)
        return 0;
    // A flag of -1 means the stored coordinates are already multiplied by the weight, so they are
    // divided back here.
    const int rat = patch->ratu || patch->ratv;
    const bool hom = patch->ratu == -1 || patch->ratv == -1;
    *w = rat ? n->Pw[patch->dim] : 1.0;
    const int dim = patch->dim < 3 ? patch->dim : 3;
    for (int c = 0; c < 3; ++c)
        P[c] = c >= dim ? 0.0 : hom && *w != 0 ? n->Pw[c] / *w : n->Pw[c];
    return 1;
}

// Sides 0 to 3 are v low, u high, v high, u low. On a collapsed side the inward derivative at the
// pole is a positive multiple of the weighted sum of (next line - pole), so the wanted directions
// are roots of one Bernstein polynomial. The return value is the number of roots written to the
// four arrays.
int nk_bez_pole_dirs(NK_SURFACE* patch, const double* D, int mode, int side, double* u,
                     double* v, double* du, double* dv)
{
    if (!patch || !patch->node0 || !patch->noden || side < 0 || side > 3)
        return 0;
    const bool along_u = side == 0 || side == 2;
    const int m = along_u ? patch->mu : patch->mv;
    if (m < 1 || m > 32)
        return 0;
    // The degenerate line and the one next to it, as (i, j) of their start.
    const int line = side == 0 || side == 3 ? 0 : (along_u ? patch->mv : patch->mu);
    const int next = line == 0 ? 1 : line - 1;
    double pole[3], w;
    if (!patch_pt(patch, along_u ? 0 : line, along_u ? line : 0, pole, &w))
        return 0;
    double Pk[33][3], wk[33];
    for (int k = 0; k <= m; ++k)
        if (!patch_pt(patch, along_u ? k : next, along_u ? next : k, Pk[k], &wk[k]))
            return 0;
    double A[3], B[3], AB[3], N[3];
    nk_v_sub(Pk[0], pole, A, 3);
    nk_v_sub(Pk[m], pole, B, 3);
    // Mode 1 seeks tangents perpendicular to D; otherwise N is normal to the plane through D and A
    // x B, so a root's tangent projects onto D's line in either sense. With A = (1, 0, 0), B = (0,
    // 1, 0), D = (1, 1, 0), N = (-1, 1, 0), the coefficients are -1 and 1 and the root is 0.5.
    if (mode == 1) {
        nk_v_copy(D, N, 3);
    } else {
        nk_v_cross(A, B, AB);
        nk_v_cross(AB, D, N);
    }
    const bool rat_along = along_u ? patch->ratu != 0 : patch->ratv != 0;
    double c[33];
    for (int k = 0; k <= m; ++k) {
        double W[3];
        nk_v_sub(Pk[k], pole, W, 3);
        c[k] = nk_v_dot(W, N, 3) * (rat_along ? wk[k] : 1.0);
    }
    double roots[33];
    const int n = nk_bez_roots(c, m, 0.0, 1, 1.0, 1, roots);
    if (n <= 0)
        return 0;
    const double k0 = along_u ? *patch->node0->u : *patch->node0->v;
    const double k1 = along_u ? *patch->noden->u : *patch->noden->v;
    const double own = along_u ? (line == 0 ? *patch->node0->v : *patch->noden->v)
                               : (line == 0 ? *patch->node0->u : *patch->noden->u);
    // Unit parameter steps from each side into the patch.
    static const double step[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    for (int i = 0; i < n; ++i) {
        const double x = (1 - roots[i]) * k0 + roots[i] * k1;
        u[i] = along_u ? x : own;
        v[i] = along_u ? own : x;
        du[i] = step[side][0];
        dv[i] = step[side][1];
    }
    return n;
}

int nk_srf_pole_dir(NK_SURFACE* srf, const double* P, const double* D, int rev, double* uv,
                    double* duv, int* err)
{
    if (!srf || !P || !D || !srf->node0 || !srf->noden || srf->dim != 3)
        return 0;
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    const int flags[4] = {srf->polev == 1 || srf->polev == 3, srf->poleu == 2 || srf->poleu == 3,
                          srf->polev == 2 || srf->polev == 3, srf->poleu == 1 || srf->poleu == 3};
    const double corner[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v0}};
    const double cosa = nk_tol.cos_ang, dl = nk_v_len(D, 3);
    // The span searches below work through srf->node, so the caller's position is kept and
    // restored at the end.
    NK_SNODE* saved = srf->node;
    int found = 0;
    for (int side = 0; side < 4 && !found; ++side) {
        double S[3];
        if (!flags[side] || nk_eval_srf_pt(corner[side][0], corner[side][1], srf, S) < 0 ||
            nk_v_dist_sq(S, P, 3) > 1e-12)
            continue;
        const bool along_u = side == 0 || side == 2;
        const double fixed = side == 0 ? v0 : side == 1 ? u1 : side == 2 ? v1 : u0;
        // The spans along the side, one distinct knot interval at a time.
        double lo = along_u ? u0 : v0;
        const double end = along_u ? u1 : v1;
        NK_SNODE* p = srf->node0;
        while (!found && p && lo < end) {
            NK_SNODE* q = along_u ? p->unext : p->vnext;
            if (!q)
                break;
            const double hi = along_u ? *q->u : *q->v;
            // p and lo advance before anything can skip the span, so a repeated knot or failed
            // patch cannot stall the walk. Knots 0, 0, 1, 1, 2 give the midpoints 0.5 and 1.5.
            p = q;
            if (!(hi > lo))
                continue;
            const double mid = 0.5 * (lo + hi);
            lo = hi;
            nk_srf_find_span(along_u ? mid : fixed, along_u ? fixed : mid, srf);
            int e = 0;
            NK_SURFACE* patch = nk_srf_span_bez(srf, nullptr, &e);
            if (!patch) {
                // A failed span is reported but does not end the search, so err may be set even
                // when a later span yields a result.
                if (e && err)
                    *err = e;
                continue;
            }
            double cu[33], cv[33], cdu[33], cdv[33];
            const int n = nk_bez_pole_dirs(patch, D, 2, side, cu, cv, cdu, cdv);
            nk_srf_bez_free(&patch);
            for (int i = 0; i < n && !found; ++i) {
                // With rev the step leaves the patch, so the tangent matched to D is that of a
                // curve running into the pole.
                if (rev) {
                    cdu[i] = -cdu[i];
                    cdv[i] = -cdv[i];
                }
                double Sp[3], Su[3], Sv[3], T[3];
                if (nk_eval_srf_d1(cu[i], cv[i], srf, Sp, Su, Sv) < 0)
                    continue;
                nk_v_lin2(cdu[i], Su, cdv[i], Sv, T, 3);
                // The roots fix only a line, so this keeps the sense that agrees with D within the
                // angle tolerance. The strict comparison also rejects a zero tangent or zero D.
                if (nk_v_dot(T, D, 3) > nk_v_len(T, 3) * dl * cosa) {
                    uv[0] = cu[i];
                    uv[1] = cv[i];
                    duv[0] = cdu[i];
                    duv[1] = cdv[i];
                    found = 1;
                }
            }
        }
    }
    srf->node = saved;
    return found;
}
