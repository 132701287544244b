// nk_bs_cub_interp: the kernel's C2 cubic interpolation of point lists,
// open with a choice of end conditions or periodic, with its tridiagonal
// solvers; and small spline and surface builders used around it: the
// rational cubic Bezier segment, the tensor-product surface of two splines
// and the counts of a surface's spans of non-zero length.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/faceface/nk_ff_math.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// ---- end control points and the interpolation system ------------------------

void nk_bs_cub_ends(NK_SPLINE* bs, const double* P0, const double* T0, const double* Pn,
                    const double* Tn, int code)
{
    const int dim = bs->dim;
    NK_NODE* a = bs->node0;
    NK_NODE* last = nk_bs_last_node(bs);
    if (!a || !a->next || !last || !last->prev)
        return;
    nk_v_copy(P0, a->Pw, dim);
    if (code & 1)
        nk_v_add_sc(P0, (*a->next->t - *a->t) / 3.0, T0, a->next->Pw, dim);
    else
        nk_v_copy(P0, a->next->Pw, dim);
    nk_v_copy(Pn, last->Pw, dim);
    NK_NODE* e = bs->noden;
    if (code & 2)
        nk_v_add_sc(Pn, -(*e->t - *e->prev->t) / 3.0, Tn, last->prev->Pw, dim);
    else
        nk_v_copy(Pn, last->prev->Pw, dim);
}

void nk_bs_cub_ends2(NK_SPLINE* bs, const double* P0, const double* T0, const double* Pn,
                     const double* Tn)
{
    nk_bs_cub_ends(bs, P0, T0, Pn, Tn, 3);
}

// The knot of the node, or 0 for a missing cell.
static double kt(const NK_NODE* nd)
{
    return nd && nd->t ? *nd->t : 0.0;
}

// The rows of the interpolation system from the knots K[i .. i + 4] of the
// two nodes before each unknown's node, the node and the two after it.
static void cub_coef(int k, const double* K, double* alpha, double* beta, double* gamma,
                     int code0, int code1, int* err)
{
    *err = 0;
    const double eps = nk_tol.eps;
    for (int i = 0; i < k; ++i) {
        // The cubic B-splines non-zero at the node's knot c.
        const double a = K[i], b = K[i + 1], c = K[i + 2], d = K[i + 3], e = K[i + 4];
        double B = (d - a) * (d - b), C = (d - b) * (e - b);
        if (std::fabs(B) < eps) {
            B = 1.0;
            *err = 1;
        }
        if (std::fabs(C) < eps) {
            C = 1.0;
            *err = 2;
        }
        // One division for both denominators.
        const double iBC = 1.0 / (B * C);
        const double iB = C * iBC, iC = B * iBC;
        alpha[i] = (d - c) * (d - c) * iB;
        beta[i] = (c - a) * (d - c) * iB + (e - c) * (c - b) * iC;
        gamma[i] = (c - b) * (c - b) * iC;
        if (i == 0 && code0 == 3) {
            // Natural start: the second control point is an affine
            // combination of the first and third.
            double D = (d - b) + (c - b);
            if (std::fabs(D) < eps) {
                D = 1.0;
                *err = 3;
            }
            beta[i] += alpha[i] * (c - b) / D;
            alpha[i] = alpha[i] * (d - b) / D;
        }
        if (i == k - 1 && code1 == 3) {
            double D = (d - b) + (d - c);
            if (std::fabs(D) < eps) {
                D = 1.0;
                *err = 4;
            }
            beta[i] += gamma[i] * (d - c) / D;
            gamma[i] = gamma[i] * (d - b) / D;
        }
    }
}

// The knots of the k + 4 nodes from two before node on (0 for a missing
// node or cell); *after, when asked, the node k + 1 after node (the last
// one read), or NULL when the list is shorter.
static std::vector<double> coef_knots(int k, NK_NODE* node, NK_NODE** after = nullptr)
{
    std::vector<double> K((size_t)k + 4, 0.0);
    if (after)
        *after = nullptr;
    if (!node)
        return K;
    const NK_NODE* p = node->prev ? node->prev->prev : nullptr;
    K[0] = kt(p);
    K[1] = kt(node->prev);
    NK_NODE* q = node;
    for (int j = 2; j < k + 4 && q; ++j, q = q->next) {
        K[(size_t)j] = kt(q);
        if (after && j == k + 3)
            *after = q;
    }
    return K;
}

void nk_bs_cub_coef(int k, NK_NODE* node, double* alpha, double* beta, double* gamma, int code0,
                    int code1, int* err)
{
    *err = 0;
    if (k < 1 || !node)
        return;
    const std::vector<double> K = coef_knots(k, node);
    cub_coef(k, K.data(), alpha, beta, gamma, code0, code1, err);
}

void nk_bs_cub_coef_per(int k, NK_NODE* node, double* alpha, double* beta, double* gamma,
                        int* err)
{
    nk_bs_cub_coef(k, node, alpha, beta, gamma, 1, 1, err);
}

// The elimination of nk_slv_tri; row(i) gives the i-th right-hand side.
// The new diagonal is beta - (alpha gamma) / b: one division on the chain
// from one row to the next; the multiplier m is off it.
template <class Row>
static int slv_tri(int k, const double* alpha, double* beta, const double* gamma, Row row,
                   int dim)
{
    const double eps = nk_tol.eps;
    int err = 0;
    double b = beta[0];
    if (std::fabs(b) < eps) {
        b = 1.0;
        err = 1;
    }
    beta[0] = b;
    // Forward elimination on the diagonal (kept in beta) and the right-hand
    // sides.
    const double* prev = row(0);
    for (int i = 1; i < k; ++i) {
        const double m = alpha[i] / b;
        b = beta[i] - alpha[i] * gamma[i - 1] / b;
        double* x = row(i);
        for (int c = 0; c < dim; ++c)
            x[c] -= m * prev[c];
        if (std::fabs(b) < eps) {
            b = 1.0;
            err = 2;
        }
        beta[i] = b;
        prev = x;
    }
    double* next = row(k - 1);
    const double s = 1.0 / b;
    for (int c = 0; c < dim; ++c)
        next[c] = s * next[c];
    for (int i = k - 2; i >= 0; --i) {
        double* x = row(i);
        const double g = gamma[i], r = 1.0 / beta[i];
        for (int c = 0; c < dim; ++c)
            x[c] = r * (x[c] - g * next[c]);
        next = x;
    }
    return err;
}

// The system of nk_slv_tri on the contiguous rows X (k of them, dim
// coordinates each), eliminated from both ends at once towards the
// middle row: the two chains of divisions are independent, so they overlap
// where the one chain of the plain elimination cannot. beta is left as it
// was. 0 when solved; 1 when a pivot came near zero, X then half
// eliminated: the caller solves again the plain way from the right-hand
// sides.
static int slv_tri_twisted(int k, const double* alpha, const double* beta, const double* gamma,
                           double* X, int dim)
{
    const double eps = nk_tol.eps;
    const int p = k / 2;  // the middle row
    std::unique_ptr<double[]> R(new double[(size_t)k]);  // reciprocal pivots
    auto row = [X, dim](int i) { return X + (size_t)i * dim; };
    bool tiny = false;
    // Downward over rows 0 .. p - 1 and upward over rows k - 1 .. p + 1.
    double u = beta[0], w = beta[k - 1];
    const int ntop = p, nbot = k - 1 - p;
    const int steps = ntop > nbot ? ntop : nbot;
    for (int j = 0; j < steps; ++j) {
        if (j < ntop) {
            const int i = j;
            tiny = tiny || std::fabs(u) < eps;
            const double r = 1.0 / u;
            R[(size_t)i] = r;
            if (i + 1 < p) {
                const double m = alpha[i + 1] * r;
                u = beta[i + 1] - m * gamma[i];
                double* x = row(i + 1);
                const double* q = row(i);
                for (int c = 0; c < dim; ++c)
                    x[c] -= m * q[c];
            }
        }
        if (j < nbot) {
            const int i = k - 1 - j;
            tiny = tiny || std::fabs(w) < eps;
            const double r = 1.0 / w;
            R[(size_t)i] = r;
            if (i - 1 > p) {
                const double m = gamma[i - 1] * r;
                w = beta[i - 1] - m * alpha[i];
                double* x = row(i - 1);
                const double* q = row(i);
                for (int c = 0; c < dim; ++c)
                    x[c] -= m * q[c];
            }
        }
    }
    // The middle row, with both neighbours eliminated.
    double piv = beta[p];
    double* xp = row(p);
    if (p > 0) {
        const double m = alpha[p] * R[(size_t)p - 1];
        piv -= m * gamma[p - 1];
        const double* q = row(p - 1);
        for (int c = 0; c < dim; ++c)
            xp[c] -= m * q[c];
    }
    if (p < k - 1) {
        const double m = gamma[p] * R[(size_t)p + 1];
        piv -= m * alpha[p + 1];
        const double* q = row(p + 1);
        for (int c = 0; c < dim; ++c)
            xp[c] -= m * q[c];
    }
    if (tiny || std::fabs(piv) < eps)
        return 1;
    {
        const double r = 1.0 / piv;
        for (int c = 0; c < dim; ++c)
            xp[c] = r * xp[c];
    }
    // Back out from the middle in both directions.
    for (int j = 1; j <= steps; ++j) {
        if (j <= ntop) {
            const int i = p - j;
            double* x = row(i);
            const double* q = row(i + 1);
            const double g = gamma[i], r = R[(size_t)i];
            for (int c = 0; c < dim; ++c)
                x[c] = r * (x[c] - g * q[c]);
        }
        if (j <= nbot) {
            const int i = p + j;
            double* x = row(i);
            const double* q = row(i - 1);
            const double a = alpha[i], r = R[(size_t)i];
            for (int c = 0; c < dim; ++c)
                x[c] = r * (x[c] - a * q[c]);
        }
    }
    return 0;
}

void nk_slv_tri(int k, const double* alpha, double* beta, const double* gamma, double** cp,
                int dim, int* err)
{
    *err = 0;
    if (k < 1)
        return;
    *err = slv_tri(k, alpha, beta, gamma, [cp](int i) { return cp[i]; }, dim);
}

void nk_slv_tri_cyc(int k, const double* alpha, double* beta, const double* gamma, double** cp,
                    int dim, int* err)
{
    *err = 0;
    if (k < 3) {
        *err = 1;
        return;
    }
    const double eps = nk_tol.eps;
    // Sherman-Morrison: the cyclic corners alpha[0] (row 0, column k - 1)
    // and gamma[k - 1] (row k - 1, column 0) as a rank-one change of a
    // plain tridiagonal matrix.
    double g = -beta[0];
    if (std::fabs(g) < eps)
        g = -1.0;
    std::vector<double> b(beta, beta + k), b2(beta, beta + k), z((size_t)k, 0.0);
    b[0] -= g;
    b[(size_t)k - 1] -= alpha[0] * gamma[k - 1] / g;
    b2 = b;
    int e = 0;
    nk_slv_tri(k, alpha, b.data(), gamma, cp, dim, &e);
    if (e)
        *err = 1;
    z[0] = g;
    z[(size_t)k - 1] = gamma[k - 1];
    std::vector<double*> zp((size_t)k);
    for (int i = 0; i < k; ++i)
        zp[(size_t)i] = &z[(size_t)i];
    nk_slv_tri(k, alpha, b2.data(), gamma, zp.data(), 1, &e);
    if (e && !*err)
        *err = 2;
    double den = 1.0 + z[0] + alpha[0] * z[(size_t)k - 1] / g;
    if (std::fabs(den) < eps) {
        den = 1.0;
        if (!*err)
            *err = 3;
    }
    std::vector<double> f((size_t)dim);
    for (int c = 0; c < dim; ++c)
        f[(size_t)c] = (cp[0][c] + alpha[0] * cp[k - 1][c] / g) / den;
    for (int i = 0; i < k; ++i)
        for (int c = 0; c < dim; ++c)
            cp[i][c] -= f[(size_t)c] * z[(size_t)i];
    for (int i = 0; i < k; ++i)
        beta[i] = b2[(size_t)i];
}

// The solve of nk_bs_cub_solve, set up and solved in arrays. K: the knots
// of the k + 4 nodes from two before P1 on; Pk2: the control point after
// the k unknowns; load(X): writes the k data points the unknowns stand for
// to the rows of X. lohi, when not NULL: the box (min, then max) of the
// unknowns as written, so a caller can make the spline's box without
// another pass over its nodes.
template <class Load>
static void cub_solve(NK_SPLINE* bs, int k, const double* K, NK_NODE* Pk2, Load load, int code0,
                      int code1, int* err, double* lohi)
{
    *err = 0;
    const int dim = bs->dim;
    NK_NODE* P1 = bs->node0->next;
    if (k >= 1) {
        std::unique_ptr<double[]> coef(new double[(size_t)3 * k]);
        double* alpha = coef.get();
        double* beta = alpha + k;
        double* gamma = beta + k;
        cub_coef(k, K, alpha, beta, gamma, code0, code1, err);
        std::unique_ptr<double[]> X(new double[(size_t)k * dim]);
        double* X0 = X.get();
        double* Xk = X0 + (size_t)(k - 1) * dim;
        // The right-hand sides: the data points, with the known control
        // points before and after the unknowns moved over.
        auto rhs = [&]() {
            load(X0);
            nk_v_axmy(alpha[0], P1->Pw, X0, dim);
            nk_v_axmy(gamma[(size_t)k - 1], Pk2->Pw, Xk, dim);
        };
        rhs();
        int e = 0;
        if (k == 1) {
            if (std::fabs(beta[0]) < nk_tol.eps) {
                beta[0] = 1.0;
                e = 1;
            }
            nk_v_scale(1.0 / beta[0], X0, X0, dim);
        } else if (slv_tri_twisted(k, alpha, beta, gamma, X0, dim) != 0) {
            // A pivot near zero: solve again the plain way, which marks it
            // and goes on.
            rhs();
            e = slv_tri(k, alpha, beta, gamma, [X0, dim](int i) { return X0 + (size_t)i * dim; },
                        dim);
        }
        if (e && !*err)
            *err = e;
        NK_NODE* nd = P1->next;
        for (int i = 0; i < k; ++i, nd = nd->next)
            for (int c = 0; c < dim; ++c)
                nd->Pw[c] = X0[(size_t)i * dim + c];
        if (lohi)
            for (int c = 0; c < dim; ++c) {
                // One coordinate at a time, its bounds kept in registers; a
                // NaN is passed over (from the first number on, x < lo is
                // false for a NaN x).
                auto at = [X0, dim, c](int i) { return X0[(size_t)i * dim + c]; };
                int i = 0;
                while (i + 1 < k && at(i) != at(i))
                    ++i;
                double lo = at(i), hi = lo;
                for (++i; i < k; ++i) {
                    const double x = at(i);
                    lo = x < lo ? x : lo;
                    hi = hi < x ? x : hi;
                }
                lohi[c] = lo;
                lohi[dim + c] = hi;
            }
    }
    const double t0 = kt(bs->node0), t1 = kt(bs->node0->next), t2 = kt(bs->node0->next->next);
    if (code0 == 3) {
        const double s = (t2 - t0) + (t1 - t0);
        const double h = std::fabs(s) < nk_tol.eps ? 0.5 : (t2 - t0) / s;
        nk_v_lin2(h, bs->node0->Pw, 1.0 - h, P1->next->Pw, P1->Pw, dim);
    }
    if (code1 == 3) {
        NK_NODE* last = nk_bs_last_node(bs);
        const double tn = kt(bs->noden), tn1 = kt(bs->noden->prev), tn2 = kt(bs->noden->prev->prev);
        const double s = (tn - tn2) + (tn - tn1);
        const double h = std::fabs(s) < nk_tol.eps ? 0.5 : (tn - tn2) / s;
        nk_v_lin2(h, last->Pw, 1.0 - h, last->prev->prev->Pw, last->prev->Pw, dim);
    }
}

void nk_bs_cub_solve(NK_SPLINE* bs, int k, NK_CPOINT* D1, int code0, int code1, int* err)
{
    *err = 0;
    NK_NODE* P1 = bs->node0->next;
    NK_NODE* Pk2 = nullptr;
    std::vector<double> K;
    if (k >= 1) {
        K = coef_knots(k, P1, &Pk2);
        int have = 0;
        for (NK_CPOINT* d = D1; d && d->Pw && have < k; d = d->next)
            ++have;
        if (!Pk2 || have < k) {
            *err = 5;  // fewer nodes or data points than unknowns
            return;
        }
    }
    const int dim = bs->dim;
    auto load = [D1, k, dim](double* X) {
        NK_CPOINT* d = D1;
        for (int i = 0; i < k; ++i, d = d->next)
            for (int c = 0; c < dim; ++c)
                X[(size_t)i * dim + c] = d->Pw[c];
    };
    cub_solve(bs, k, K.data(), Pk2, load, code0, code1, err, nullptr);
}

void nk_bs_per_knots(NK_SPLINE* bs)
{
    const double t0 = kt(bs->node0), tn = kt(bs->noden), period = tn - t0;
    NK_NODE* a = bs->node0->next;
    NK_NODE* p = bs->noden->next;
    for (int k = 1; k < bs->m && a && p; ++k, a = a->next, p = p->next) {
        NK_KNOT* c = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!c)
            return;
        *c = kt(a) + period;
        p->t = c;
    }
    NK_NODE* b = bs->noden->prev;
    NK_NODE* q = bs->node0->prev;
    for (int k = 1; k < bs->m && b && q; ++k, b = b->prev, q = q->prev) {
        NK_KNOT* c = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!c)
            return;
        *c = kt(b) - period;
        q->t = c;
    }
}

void nk_bs_cub_solve_per(NK_SPLINE* bs, int* err)
{
    *err = 0;
    const int k = bs->n;
    const int dim = bs->dim;
    std::vector<double> alpha((size_t)k), beta((size_t)k), gamma((size_t)k);
    nk_bs_cub_coef_per(k, bs->node0, alpha.data(), beta.data(), gamma.data(), err);
    std::vector<double*> x((size_t)k);
    NK_NODE* nd = bs->node0->next;
    for (int i = 0; i < k && nd; ++i, nd = nd->next)
        x[(size_t)i] = nd->Pw;
    int e = 0;
    nk_slv_tri_cyc(k, alpha.data(), beta.data(), gamma.data(), x.data(), dim, &e);
    if (e && !*err)
        *err = e;
    // The repeated control points of the periodic form.
    nk_v_copy(bs->noden->Pw, bs->node0->Pw, dim);
    NK_NODE* a = bs->node0->next;
    for (NK_NODE* p = bs->noden->next; p && a; p = p->next, a = a->next)
        nk_v_copy(a->Pw, p->Pw, dim);
}

// ---- open and periodic interpolation -------------------------------------------

// The spline's domain-knot difference of the first (last) span.
static double end_span(const NK_SPLINE* bs, int end)
{
    return end ? kt(bs->noden) - kt(bs->noden->prev) : kt(bs->node0->next) - kt(bs->node0);
}

NK_SPLINE* nk_bs_cub_interp(NK_CP_LIST* cpl, double* T0, int code0, double* T1, int code1,
                            int mode, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    if (!cpl || cpl->n < 2 || !cpl->cp1 || cpl->dim < 1)
        return nullptr;
    const int n = cpl->n, dim = cpl->dim;
    if (T0 && nk_v_unit(T0, dim))
        code0 = 2;
    else if (code0 == 2)
        code0 = 1;
    if (T1 && nk_v_unit(T1, dim))
        code1 = 2;
    else if (code1 == 2)
        code1 = 1;
    // The points, in one array, each apart from the one before it.
    std::unique_ptr<double[]> Q(new double[(size_t)n * dim]);
    bool apart = true;
    NK_CPOINT* cp = cpl->cp1;
    for (int i = 0; i < n; ++i, cp = cp ? cp->next : nullptr) {
        if (!cp || !cp->Pw)
            return nullptr;
        double* q = &Q[(size_t)i * dim];
        for (int c = 0; c < dim; ++c)
            q[c] = cp->Pw[c];
        if (i > 0) {
            double d2 = 0.0;
            for (int c = 0; c < dim; ++c)
                d2 += (q[c] - q[c - dim]) * (q[c] - q[c - dim]);
            apart = apart && d2 > nk_tol.tiny;
        }
    }
    if (!apart) {
        *ep = 2;
        return nullptr;
    }
    auto pt = [&](int i) { return &Q[(size_t)i * dim]; };
    if (n == 2 && code0 != 2 && code1 != 2) {
        NK_SPLINE* line = nk_bs_line(pt(0), pt(1), dim);
        if (line && nk_bs_set_deg(line, 3) != 0)
            nk_bs_free(&line);
        return line;
    }
    std::vector<double> S((size_t)dim, 0.0), E((size_t)dim, 0.0);
    double* Ts = code0 == 2 ? T0 : S.data();
    double* Te = code1 == 2 ? T1 : E.data();
    int te = 0;
    if (n == 2) {
        // The unit chord stands for a free end of a two-point list.
        nk_v_sub(pt(1), pt(0), S.data(), dim);
        if (!nk_v_unit(S.data(), dim)) {
            *ep = 3;
            return nullptr;
        }
        nk_v_copy(S.data(), E.data(), dim);
    } else {
        if (code0 == 0 || (code0 == 1 && n == 3))
            nk_end_tan3(0, pt(0), pt(1), pt(2), S.data(), dim, &te);
        else if (code0 == 1)
            nk_end_tan4(0, pt(0), pt(1), pt(2), pt(3), S.data(), dim, &te);
        if (code1 == 0 || (code1 == 1 && n == 3))
            nk_end_tan3(1, pt(n - 3), pt(n - 2), pt(n - 1), E.data(), dim, &te);
        else if (code1 == 1)
            nk_end_tan4(1, pt(n - 4), pt(n - 3), pt(n - 2), pt(n - 1), E.data(), dim, &te);
    }
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, NK_C2_CUBIC, 3, n - 1, 0, 0, 0);
    if (!bs)
        return nullptr;
    // Every node's knot, from the two before node0 on (2m + n - 1 of them).
    std::unique_ptr<double[]> knots(new double[(size_t)(2 * bs->m + bs->n - 1)]);
    if (!nk_bs_kn_param_arr(bs, cpl->cp1, mode, knots.get())) {
        nk_bs_free(&bs);
        return nullptr;
    }
    // A tangent of the caller's is a direction: give it the speed of the
    // parametrisation over the end span.
    const double h0 = end_span(bs, 0), h1 = end_span(bs, 1);
    if (code0 != 3 && h0 > nk_tol.eps)
        nk_v_scale(nk_v_dist(pt(1), pt(0), dim) / h0, Ts, Ts, dim);
    if (code1 != 3 && h1 > nk_tol.eps)
        nk_v_scale(nk_v_dist(pt(n - 1), pt(n - 2), dim) / h1, Te, Te, dim);
    nk_bs_cub_ends(bs, pt(0), Ts, pt(n - 1), Te, (code0 < 3 ? 1 : 0) | (code1 < 3 ? 2 : 0));
    // The unknowns are the control points between the second and the one
    // before the last; the data points 1 .. n - 2 stand for them.
    const int k = n - 2;
    NK_NODE* last = nk_bs_last_node(bs);
    std::vector<double> lohi((size_t)2 * dim);
    auto load = [&](double* X) {
        std::copy(pt(1), pt(1) + (size_t)k * dim, X);
    };
    int se = 0;
    cub_solve(bs, k, knots.get() + 1, last->prev, load, code0, code1, &se,
              k >= 1 ? lohi.data() : nullptr);
    if (se)
        *ep = 1;
    bs->node = bs->node0;
    // The box: the unknowns' box from the solve, with the four end control
    // points as they stand after it.
    if (nk_set_box_of(&bs->box, dim, lohi.data(), lohi.data() + dim) == 0) {
        const NK_NODE* ends[4] = {bs->node0, bs->node0->next, last->prev, last};
        for (int i = 0; i < 4; ++i)
            nk_box_add_pt(k >= 1 || i > 0 ? bs->box : nullptr, ends[i]->Pw, bs->box, dim);
        nk_sub_free_all(&bs->sub);
    } else {
        nk_set_bs_box(bs);
    }
    nk_set_bs_form(bs);
    return bs;
}

NK_SPLINE* nk_bs_cub_interp0(NK_CP_LIST* cpl, double* T0, int code0, double* T1, int code1,
                             int* err)
{
    return nk_bs_cub_interp(cpl, T0, code0, T1, code1, 0, err);
}

NK_SPLINE* nk_bs_cub_interp_per(NK_CP_LIST* cpl, int mode, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    if (!cpl || cpl->n < 4 || !cpl->cp1 || cpl->dim < 1)
        return nullptr;
    const int n = cpl->n, dim = cpl->dim;
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, NK_C2_CUBIC, 3, n - 1, 0, 2, 0);
    if (!bs)
        return nullptr;
    if (!nk_bs_kn_param(bs, cpl->cp1, mode)) {
        nk_bs_free(&bs);
        return nullptr;
    }
    nk_bs_per_knots(bs);
    // The first n - 1 data points go after node0; the last stands for the
    // closing point.
    bs->node = bs->node0->next;
    nk_bs_set_cpts(bs, n - 1, cpl->cp1);
    nk_bs_cub_solve_per(bs, ep);
    bs->node = bs->node0;
    bs->form = 2;
    nk_set_bs_box(bs);
    return bs;
}

NK_SPLINE* nk_bs_rcub_bez(const double* P0, const double* P1, const double* P2, const double* P3,
                          double w1, double w2, double t0, double t1, int dim)
{
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, 0, 3, 1, 1, 0, 0);
    if (!bs)
        return nullptr;
    nk_set_node_first(bs, t0, P0, 1.0);
    nk_set_node_next(bs, &t1, P1, w1);
    nk_set_node_next(bs, nullptr, P2, w2);
    nk_set_node_next(bs, nullptr, P3, 1.0);
    bs->node = bs->node0;
    // The form's closure test reads the box: make it once, first.
    nk_set_bs_box(bs);
    nk_set_bs_form(bs);
    return bs;
}

NK_SURFACE* nk_srf_from_bs_pair(NK_SPLINE* bsu, NK_SPLINE* bsv, NK_SRF_PAIR_FN fn, void* data)
{
    if (!bsu || !bsv || !fn || !bsu->node0 || !bsv->node0)
        return nullptr;
    NK_SURFACE* srf = nk_bld_srf_knots(3, bsu, bsv);
    if (!srf)
        return nullptr;
    const int lu = bsu->dim, lv = bsv->dim;
    const bool rat = srf->ratu || srf->ratv;
    std::vector<double> P(3);
    NK_SNODE* row = srf->node0;
    for (NK_NODE* nv = bsv->node0; nv && nv->Pw && row; nv = nv->next, row = row->vnext) {
        NK_SNODE* q = row;
        for (NK_NODE* nu = bsu->node0; nu && nu->Pw && q; nu = nu->next, q = q->unext) {
            fn(data, nu->Pw, nv->Pw, P.data());
            nk_v_copy(P.data(), q->Pw, 3);
            if (rat)
                q->Pw[3] = (bsu->rat ? nu->Pw[lu] : 1.0) * (bsv->rat ? nv->Pw[lv] : 1.0);
        }
    }
    srf->node = srf->node0;
    nk_set_sbox(srf);
    nk_set_srf_poles(srf);
    nk_set_srf_form(srf);
    return srf;
}

// Steps along u (v) from node0 over the nu (nv) spans where the knot cell
// changes.
static int nspan(const NK_SURFACE* srf, bool along_u)
{
    if (!srf || !srf->node0)
        return 0;
    const int n = along_u ? srf->nu : srf->nv;
    int count = 0;
    const NK_SNODE* p = srf->node0;
    for (int k = 0; k < n && p; ++k) {
        const NK_SNODE* q = along_u ? p->unext : p->vnext;
        if (q && (along_u ? q->u != p->u : q->v != p->v))
            ++count;
        p = q;
    }
    return count;
}

int nk_srf_nspan_u(const NK_SURFACE* srf)
{
    return nspan(srf, true);
}

int nk_srf_nspan_v(const NK_SURFACE* srf)
{
    return nspan(srf, false);
}
