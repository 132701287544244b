// nk_conic_util: small geometric helpers of the conic and arc
// constructions: where end tangents meet, the middle weight a shoulder point
// implies, the rho of a conic, chord crossings, the weight of a circular
// arc, the meeting point of two lines, and node-by-node spline filling.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"

#include <cmath>

int nk_line_line_pt(const double* P, const double* U, const double* Q, const double* V,
                    double* X, int dim)
{
    double X1[NK_MAX_DIM], X2[NK_MAX_DIM], dist = 0.0;
    if (dim < 1 || dim > NK_MAX_DIM)
        return 0;
    const int parallel = nk_line_line_cp(P, U, Q, V, &dist, X1, X2, dim);
    nk_v_mid(X1, X2, X, dim);
    return !parallel && dist < nk_tol.dist ? 1 : 0;
}

// The sums and steps of the small solves below, formed as the nk_v_ vector
// routines form them (same operations in the same order, so the same
// values) but visible here, where they are inlined: the conic fits call
// these solves some hundred times per curve.
static inline double cu_dot(const double* a, const double* b, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

static inline double cu_cross2(const double* a, const double* b)
{
    return a[0] * b[1] - a[1] * b[0];
}

// Lines P0 + a T0 and P2 - b T2 in the least-squares sense: the normal
// equations of |P0 + a T0 - P2 + b T2|^2.
static int tan_lines_ab(const double* P0, const double* T0, const double* P2, const double* T2,
                        int dim, double* a, double* b)
{
    double D[NK_MAX_DIM];
    for (int i = 0; i < dim; ++i)
        D[i] = P2[i] - P0[i];
    const double g00 = cu_dot(T0, T0, dim), g01 = cu_dot(T0, T2, dim);
    const double g11 = cu_dot(T2, T2, dim);
    const double r0 = cu_dot(T0, D, dim), r1 = cu_dot(T2, D, dim);
    const double det = g00 * g11 - g01 * g01;
    if (!(det > nk_tol.sqrt_eps))
        return 0;
    *a = (r0 * g11 - r1 * g01) / det;
    *b = (g00 * r1 - g01 * r0) / det;
    return 1;
}

static inline int tan_meet(const double* P0, const double* T0, const double* P2, const double* T2,
                           double* P1, int dim)
{
    double a = 0.0, b = 0.0;
    if (tan_lines_ab(P0, T0, P2, T2, dim, &a, &b) && a > 1e-5 && b > 1e-5) {
        for (int i = 0; i < dim; ++i)
            P1[i] = P0[i] + a * T0[i];
        return 1;
    }
    for (int i = 0; i < dim; ++i)
        P1[i] = (P0[i] + P2[i]) * 0.5;
    return 0;
}

int nk_tan_lines_meet(const double* P0, const double* T0, const double* P2, const double* T2,
                      double* P1, int dim)
{
    if (dim < 1 || dim > NK_MAX_DIM)
        return 0;
    return tan_meet(P0, T0, P2, T2, P1, dim);
}

int nk_conic_tan_3d(const double* P0, const double* T0, const double* P2, const double* T2,
                    double* C0, double* C2)
{
    double D[3], x[2] = {0.0, 0.0};
    nk_v_sub(P2, P0, D, 3);
    const double g01 = nk_v_dot(T0, T2, 3);
    bool ok = g01 < 1.0 - nk_tol.sqrt_eps &&
              nk_slv_2x2(x, nk_v_dot(T0, T0, 3), g01, nk_v_dot(T0, D, 3), g01,
                         nk_v_dot(T2, T2, 3), nk_v_dot(T2, D, 3));
    const double a = x[0], b = x[1];
    ok = ok && a > 1e-5 && b > 1e-5;
    if (ok) {
        const double r = a / (a + b);
        ok = r > 0.1 && r < 0.9;
    }
    if (!ok) {
        nk_v_mid(P0, P2, C0, 3);
        nk_v_copy(C0, C2, 3);
        return 0;
    }
    nk_v_add_sc(P0, a, T0, C0, 3);
    nk_v_add_sc(P2, -b, T2, C2, 3);
    return nk_v_dist(C0, C2, 3) < nk_tol.dist ? 1 : 2;
}

int nk_q_same_sign3(double a, double b, double c)
{
    return (a >= 0.0 && b > 0.0 && c >= 0.0) || (a <= 0.0 && b <= 0.0 && c <= 0.0) ? 1 : 0;
}

// The three signed doubled areas of S against the control triangle P0 P1
// P2 (2-D cross products) and the middle weight they give: 1 when S lies
// inside, no area vanishes and the weight is within the window; 0 when the
// configuration is unusable; -1 when the weight's denominator vanishes.
static int shoulder_wt2(const double* P0, const double* P1, const double* P2, const double* S,
                        double* w)
{
    const double A[2] = {P0[0] - S[0], P0[1] - S[1]}, B[2] = {P2[0] - S[0], P2[1] - S[1]},
                 C[2] = {P1[0] - S[0], P1[1] - S[1]};
    const double a1 = cu_cross2(B, C), a0 = cu_cross2(A, B), a2 = cu_cross2(C, A);
    const double tiny = nk_tol.eps10;
    if (!nk_q_same_sign3(a1, a0, a2) || !(std::fabs(a0) > tiny) || !(std::fabs(a1) > tiny) ||
        !(std::fabs(a2) > tiny))
        return 0;
    const double h = 2.0 * std::sqrt(std::fabs(a1) * std::fabs(a2));
    if (!(h >= tiny))
        return -1;
    const double v = std::fabs(a0) / h;
    if (!(v >= 0.01 && v <= 99.0))
        return 0;
    *w = v;
    return 1;
}

int nk_conic_tan_2d(const double* P0, const double* T0, const double* S, const double* P2,
                    const double* T2, double* P1, double* w, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    if (tan_meet(P0, T0, P2, T2, P1, 2)) {
        const int r = shoulder_wt2(P0, P1, P2, S, w);
        if (r == 1)
            return 1;
        if (r < 0) {
            nk_err_hook(1349, 1, 904, 2, ep);
            return 0;
        }
    }
    // The tangent lines do not give a usable triangle: put the shoulder
    // point on the chord's normal through S, twice as far out.
    double D[2], F[2];
    nk_v_sub(P2, P0, D, 2);
    const double dd = nk_v_dot(D, D, 2);
    if (!(dd >= nk_tol.eps10)) {
        nk_err_hook(1349, 1, 904, 2, ep);
        return 0;
    }
    nk_v_add_sc(P0, nk_v_difdot(S, P0, D, 2) / dd, D, F, 2);
    nk_v_lin2(2.0, S, -1.0, F, P1, 2);
    double v = 1.0;
    if (shoulder_wt2(P0, P1, P2, S, &v) != 1)
        v = 1.0;
    *w = v;
    return 0;
}

int nk_conic_tan_w3(const double* P0, const double* T0, const double* S, const double* P2,
                    const double* T2, const double* N, double* P1, double* w, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    if (nk_tan_lines_meet(P0, T0, P2, T2, P1, 3)) {
        double A[3], B[3], C[3], X[3];
        nk_v_sub(P0, S, A, 3);
        nk_v_sub(P2, S, B, 3);
        nk_v_sub(P1, S, C, 3);
        const double x1 = nk_v_dot(N, nk_v_cross(B, C, X), 3);
        const double x0 = nk_v_dot(N, nk_v_cross(A, B, X), 3);
        const double x2 = nk_v_dot(N, nk_v_cross(C, A, X), 3);
        const double floor = 0.001 * (std::fabs(x0) + std::fabs(x1) + std::fabs(x2));
        if (nk_q_same_sign3(x1, x0, x2) && std::fabs(x0) >= floor && std::fabs(x1) >= floor &&
            std::fabs(x2) >= floor && floor > 0.0) {
            *w = std::fabs(x0) / (2.0 * std::sqrt(std::fabs(x1) * std::fabs(x2)));
            return 1;
        }
        *w = 1.0;
        return 0;
    }
    double D[3], M[3], F[3];
    nk_v_sub(P2, P0, D, 3);
    const double dd = nk_v_dot(D, D, 3);
    if (!(dd >= nk_tol.tiny)) {
        nk_err_hook(1375, 1, 904, 3, ep);
        return 0;
    }
    *w = 1.0;
    nk_v_mid(P0, P2, M, 3);
    nk_v_add_sc(P0, nk_v_difdot(S, P0, D, 3) / dd, D, F, 3);
    if (nk_v_dist_sq(S, F, 3) <= nk_tol.tiny)
        nk_v_copy(M, P1, 3);
    else
        nk_v_lin2(2.0, S, -1.0, M, P1, 3);
    return 0;
}

// |a x b| of 3-D vectors.
static double cross_len(const double* a, const double* b)
{
    double X[3];
    return nk_v_len(nk_v_cross(a, b, X), 3);
}

int nk_conic_rho(const double* P0, const double* P1, const double* P2, const double* S,
                 double* rho)
{
    *rho = 0.5;
    double u[3], v[3], s0[3], s1[3], s2[3];
    nk_v_sub(P2, P0, u, 3);
    nk_v_sub(P1, P0, v, 3);
    const double A = cross_len(u, v);
    nk_v_sub(P0, S, s0, 3);
    nk_v_sub(P1, S, s1, 3);
    nk_v_sub(P2, S, s2, 3);
    const double a0 = cross_len(s0, s2), a1 = cross_len(s2, s1), a2 = cross_len(s1, s0);
    // The parts add up to A only when S lies inside the triangle; allow for
    // the rounding of the three cross products.
    const double top = A * (1.0 + 1e-12);
    if (a0 + a1 > top || a1 + a2 > top || a0 + a2 > top)
        return 0;
    const double floor = 0.001 * A;
    if (!(a0 >= floor) || !(a1 >= floor) || !(a2 >= floor))
        return 0;
    const double d = a0 + 2.0 * std::sqrt(a1 * a2);
    if (!(d >= nk_tol.eps10))
        return 0;
    *rho = a0 / d;
    return 1;
}

int nk_seg_cross_t(const double* P, const double* Q, int mode, const double* R, const double* S,
                   double h, double* t_rs, double* t_pq)
{
    *t_rs = 0.5;
    *t_pq = 0.5;
    if (mode == 0 || nk_v_dist(S, R, 3) < nk_tol.dist)
        return 0;
    double RS[3];
    nk_v_sub(S, R, RS, 3);
    if (mode == 1) {
        double M[3], RM[3], F[3];
        nk_v_mid(P, Q, M, 3);
        nk_v_sub(M, R, RM, 3);
        const double l2 = nk_v_dot(RM, RM, 3);
        const double t = l2 < nk_tol.eps ? 0.5 : nk_v_dot(RS, RM, 3) / l2;
        nk_v_add_sc(R, t, RM, F, 3);
        if (!(t > 0.1 && t < 0.9) || !(nk_v_dist(S, F, 3) < nk_tol.dist))
            return 0;
        *t_rs = t;
        return 1;
    }
    // Closest points of R + x (S - R) and P + y (Q - P).
    double PQ[3], RP[3], xy[2] = {0.0, 0.0};
    nk_v_sub(Q, P, PQ, 3);
    nk_v_sub(P, R, RP, 3);
    const double a = nk_v_dot(RS, RS, 3), b = nk_v_dot(RS, PQ, 3), c = nk_v_dot(PQ, PQ, 3);
    if (!nk_slv_2x2(xy, a, -b, nk_v_dot(RS, RP, 3), b, -c, nk_v_dot(PQ, RP, 3)) ||
        xy[0] == 0.0)
        return 0;
    const double trs = 1.0 / xy[0];
    double tpq = xy[1];
    if (!(trs > 0.1 && trs < 0.9) || !(tpq > 0.0 && tpq < 1.0))
        return 0;
    // Pull the crossing towards the middle of PQ by the step 2h / |PQ|.
    const double L = std::sqrt(c);
    if (2.0 * h > L) {
        tpq = 0.5;
    } else {
        const double o = 2.0 * h / L;
        if (tpq > 0.55) {
            tpq -= o;
            if (tpq < 0.5)
                tpq = 0.5;
        } else if (tpq < 0.45) {
            tpq += o;
            if (tpq > 0.5)
                tpq = 0.5;
        }
    }
    *t_rs = trs;
    *t_pq = tpq;
    return 1;
}

void nk_circ_arc_wt(const double* P0, const double* P2, const double* P1, double* C, double* w,
                    int* err)
{
    *err = 0;
    double A[3], B[3], N[3], D1[3], D2[3];
    nk_v_sub(P2, P1, A, 3);
    nk_v_sub(P0, P1, B, 3);
    nk_v_cross(A, B, N);
    if (!nk_v_unit(N, 3))
        return;
    nk_v_cross(N, A, D1);
    nk_v_cross(B, N, D2);
    if (!nk_v_unit(D1, 3) || !nk_v_unit(D2, 3))
        return;
    // The centre is where the perpendiculars at the two ends meet.
    nk_line_line_pt(P0, D2, P2, D1, C, 3);
    const double r = nk_v_dist(C, P1, 3);
    if (r >= 1e-12) {
        *w = (nk_v_dist(P0, P1, 3) + nk_v_dist(P2, P1, 3)) / (2.0 * r);
        return;
    }
    nk_err_hook(1141, 1, 904, 1, err);
    *w = 1.0;
    *err = 1;
}

// Copies the control point and, for a rational spline, its weight.
static void set_cp(NK_SPLINE* bs, NK_NODE* nd, const double* P, double w)
{
    if (!nd->Pw)
        return;
    nk_v_copy(P, nd->Pw, bs->dim);
    if (bs->rat)
        nd->Pw[bs->dim] = w;
}

void nk_set_node_first(NK_SPLINE* bs, double t, const double* P, double w)
{
    NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (!cell)
        return;
    *cell = t;
    bs->node = bs->node0;
    NK_NODE* nd = bs->node0;
    for (int k = 0; k < bs->m && nd; ++k, nd = nd->prev)
        nd->t = cell;
    set_cp(bs, bs->node0, P, w);
}

void nk_set_node_next(NK_SPLINE* bs, const double* t, const double* P, double w)
{
    if (!bs->node || !bs->node->next)
        return;
    NK_NODE* prev = bs->node;
    bs->node = prev->next;
    if (t) {
        NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!cell)
            return;
        *cell = *t;
        bs->node->t = cell;
    } else {
        bs->node->t = prev->t;
    }
    set_cp(bs, bs->node, P, w);
}
