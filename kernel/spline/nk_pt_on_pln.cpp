// nk_pt_on_pln: point location on planar patches: a plane from its cached
// description by least squares on its edge vectors, and a planar
// quadrilateral by inverting its bilinear map exactly, with collapsed
// corners answered by their own codes.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/objects/nk_q_tol.h"

#include <cmath>

namespace {
const double snap = 1e-10;

void snap_into(double* x, double lo, double hi)
{
    if (std::fabs(*x - lo) <= snap)
        *x = lo;
    else if (std::fabs(*x - hi) <= snap)
        *x = hi;
}

// [x, y] = x . (y x N)
double trip(const double* x, const double* y, const double* N)
{
    double c[3];
    nk_v_cross(y, N, c);
    return nk_v_dot(x, c, 3);
}

// One parameter of the bilinear inverse from a x^2 + b x + c = 0: 1 with
// *s (and *s2 with *two when a second root may serve), 0 unsolved.
int solve_dir(double a, double b, double c, double* s, double* s2, bool* two)
{
    *two = false;
    const double e = nk_tol.eps10;
    if (std::fabs(a) > std::fabs(b) * e) {
        double r[2];
        const int n = nk_slv_quad(1.0, b / a, c / a, r);
        if (n == 1) {
            *s = r[0];
        } else if (n == 2) {
            const double r1 = r[0], r2 = r[1];
            const bool in1 = r1 >= 0 && r1 <= 1, in2 = r2 >= 0 && r2 <= 1;
            if (!in1 && (in2 || (r1 <= 1 && (r2 < 0 || -r1 >= r2 - 1)))) {
                *s = r2;
                *s2 = r1;
            } else {
                *s = r1;
                *s2 = r2;
            }
            *two = true;
        } else {
            *s = -(b / a) / 2;
        }
        return 1;
    }
    if (std::fabs(c) * e >= std::fabs(b))
        return 0;
    *s = -c / b;
    return 1;
}
}  // namespace

int nk_pt_on_pln(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err)
{
    if (err)
        *err = 0;
    if (!srf || !P || nk_srf_ana_kind(srf) != 1)
        return 0;
    const NK_SRF_ANA* a = nk_srf_ana_get(srf, err);
    if (!a)
        return 0;
    const NK_SRF_PLN& p = a->pln;
    if (p.det == 0.0)
        return 0;
    double D[3];
    nk_v_sub(P, p.O, D, 3);
    if (std::fabs(nk_v_dot(D, p.N, 3)) > tol)
        return 0;
    const double d1 = nk_v_dot(D, p.E1, 3), d2 = nk_v_dot(D, p.E2, 3);
    double s = (p.uv * d2 - p.vv * d1) / p.det, t = (p.uv * d1 - p.uu * d2) / p.det;
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    // A point beyond the patch's side by less than tol (a corner of another
    // solid a rounding error outside a face) lies on the patch within tol:
    // its nearest point of the patch, on that side, is its place.
    const double cs = std::fmin(std::fmax(s, 0.0), 1.0), ct = std::fmin(std::fmax(t, 0.0), 1.0);
    if (cs != s || ct != t) {
        double G[3];
        for (int k = 0; k < 3; ++k)
            G[k] = D[k] - (cs * p.E1[k] + ct * p.E2[k]);
        if (nk_v_dot(G, G, 3) <= tol * tol)
            s = cs, t = ct;
    }
    *u = u0 + (u1 - u0) * s;
    *v = v0 + (v1 - v0) * t;
    snap_into(u, u0, u1);
    snap_into(v, v0, v1);
    return u0 <= *u && *u <= u1 && v0 <= *v && *v <= v1 ? 1 : 0;
}

unsigned nk_pt_on_plnquad(NK_SURFACE* srf, const double* P, double* u, double* v, double tol)
{
    *u = *v = 1e15;
    if (!srf || !P || srf->dim != 3)
        return 0;
    NK_SNODE* patch = srf->nu == 1 && srf->nv == 1 ? srf->node0 : srf->node;
    if (!patch || !patch->unext || !patch->vnext || !patch->unext->vnext)
        return 0;
    double M[3], N[3];
    if (nk_srf_mid_norm(srf, M, N) < 0)
        return 0;
    srf->node = patch;
    const double* A = patch->Pw;
    const double* B = patch->unext->Pw;
    const double* C = patch->unext->vnext->Pw;
    const double* D = patch->vnext->Pw;
    unsigned code = 0;
    const double* corner = nullptr;
    if (nk_q_pt_eq(A, B, 3)) {
        code = 2;
        corner = A;
    } else if (nk_q_pt_eq(B, C, 3)) {
        code = 3;
        corner = B;
    }
    if (nk_q_pt_eq(C, D, 3)) {
        code = 4;
        corner = C;
    } else if (nk_q_pt_eq(D, A, 3)) {
        code = 5;
        corner = D;
    }
    double Q[3], W[3];
    nk_v_copy(P, Q, 3);
    nk_v_sub(Q, M, W, 3);
    const double h = nk_v_dot(W, N, 3);
    if (std::fabs(h) > nk_v_len(Q, 3) * nk_tol.eps)
        nk_v_add_sc(Q, -h, N, Q, 3);
    double s = 1e15, t = 1e15, s2 = 1e15, t2 = 1e15;
    bool two_s = false, two_t = false;
    unsigned result = 0;
    if (code && nk_q_pt_eq(Q, corner, 3)) {
        s = code == 3 ? 1.0 : 0.0;
        t = code == 4 ? 1.0 : 0.0;
        result = code;
    } else {
        double BA[3], CD[3], AP[3], DP[3], DA[3], CB[3], BP[3];
        nk_v_sub(B, A, BA, 3);
        nk_v_sub(C, D, CD, 3);
        nk_v_sub(A, Q, AP, 3);
        nk_v_sub(D, Q, DP, 3);
        nk_v_sub(D, A, DA, 3);
        nk_v_sub(C, B, CB, 3);
        nk_v_sub(B, Q, BP, 3);
        const double e1 = trip(AP, CD, N), e2 = trip(AP, CB, N);
        const int ok_s = solve_dir(trip(BA, CD, N), trip(BA, DP, N) + e1, trip(AP, DP, N), &s,
                                   &s2, &two_s);
        const int ok_t = solve_dir(trip(DA, CB, N), trip(DA, BP, N) + e2, trip(AP, BP, N), &t,
                                   &t2, &two_t);
        if (!ok_s || !ok_t)
            return 0;
        // A point away from a collapsed corner is on the patch like any
        // other: the corner codes only mark the corner itself.
        result = 1;
    }
    const double ua = *patch->u, ub = *patch->unext->u;
    const double va = *patch->v, vb = *patch->vnext->v;
    nk_v_lerp_t(ua, ub, &s);
    nk_v_lerp_t(ua, ub, &s2);
    nk_v_lerp_t(va, vb, &t);
    nk_v_lerp_t(va, vb, &t2);
    *u = s;
    *v = t;
    if (two_s || two_t) {
        double X[3];
        nk_eval_srf_pt(s, t, srf, X);
        const double d = nk_v_dist_sq(X, Q, 3);
        if (d > tol * tol) {
            // The other root of either direction: the nearest pair wins,
            // the earlier on a tie.
            const double pairs[3][2] = {{s2, t}, {s, t2}, {s2, t2}};
            const bool have[3] = {two_s, two_t, two_s && two_t};
            double best = d;
            for (int k = 0; k < 3; ++k) {
                double dk = 2 * (d + 1);
                if (have[k]) {
                    nk_eval_srf_pt(pairs[k][0], pairs[k][1], srf, X);
                    dk = nk_v_dist_sq(X, Q, 3);
                }
                if (dk < best) {
                    best = dk;
                    *u = pairs[k][0];
                    *v = pairs[k][1];
                }
            }
            srf->node = patch;
        }
    }
    if (std::fabs(h) > tol)
        return 0;
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    snap_into(u, u0, u1);
    snap_into(v, v0, v1);
    if (!(u0 <= *u && *u <= u1 && v0 <= *v && *v <= v1))
        return 0;
    return result;
}
