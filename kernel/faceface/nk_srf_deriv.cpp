// nk_srf_deriv: exact higher derivatives of quantities composed from a
// surface's derivative grid: quotients, cross and dot products, square
// roots, unit vectors and offsets (Leibniz rule on [u order][v order]
// tables), surfaces along parameter curves, foot points of curves on
// surfaces, intersection curves of two surfaces, and a curve re-expressed in
// the parameter of another by the normal-plane condition.
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>
#include <cstring>

// Carries derivatives through formulas by recurrences instead of differencing. The surface
// routines gather pointers to a linked grid's partials into a 5 by 5 table and apply product rules
// from low to high order, because results of lower order feed the higher ones. The curve routines
// turn derivatives into Taylor coefficients, compose or solve the series order by order, and scale
// back by factorials. The last group does the same kind of work on single-parameter chains and
// arrays. Routines with an err argument do not reset it themselves, and several test it after a
// nested call, so it must be 0 on entry.
static inline double binom(int n, int k)
{
    return (double)nk_binom[n][k];
}

// Entries (k, l) every table routine fills.
static inline bool wanted(int k, int l, int nu, int nv)
{
    // The set is closed downwards: with (k, l) it also contains (k - i, l - j), which the
    // recurrences rely on. For nu = 3 and nv = 1 entry (2, 1) belongs to it and (3, 1) does not.
    const int top = nu > nv ? nu : nv;
    return k <= nu && l <= nv && k + l <= top;
}

static inline bool orders_ok(int nu, int nv)
{
    // The tables have 5 by 5 entries, hence the limit at order 4.
    return nu >= 0 && nv >= 0 && nu <= 4 && nv <= 4;
}

// fn(k, l) for every wanted entry, lower orders first.
template <class F>
static void each_entry(int nu, int nv, F fn)
{
    for (int k = 0; k <= nu; ++k)
        for (int l = 0; l <= nv; ++l)
            if (wanted(k, l, nu, nv))
                fn(k, l);
}

// The table holds pointers to the nodes' own Pw, so it is usable only as long as the grid is.
// Entries not wanted or not found are null. Returns 1 when the wanted entries are all there, 0
// otherwise.
int nk_drv_table(NK_DRV_NODE* grid, NK_DRV_TAB tab, int nu, int nv)
{
    int whole = 1;
    for (int k = 0; k < 5; ++k)
        for (int l = 0; l < 5; ++l)
            tab[k][l] = nullptr;
    if (!orders_ok(nu, nv))
        return 0;
    NK_DRV_NODE* row = grid;
    for (int k = 0; k <= nu; ++k) {
        NK_DRV_NODE* p = row;
        for (int l = 0; l <= nv; ++l) {
            // k + l grows along the row, so nothing after this entry is wanted either.
            if (!wanted(k, l, nu, nv))
                break;
            if (!p || !p->Pw) {
                whole = 0;
                break;
            }
            tab[k][l] = p->Pw;
            p = p->vnext;
        }
        // The next u order is reached from the first node of this row; vnext then leads along the
        // v orders.
        row = row ? row->unext : nullptr;
    }
    return whole;
}

void nk_drv_quot(NK_DRV_TAB A, NK_DRV_STAB w, NK_DRV_TAB S, int nu, int nv, int dim, int* err)
{
    const double eps = nk_tol.eps;
    // The limit grows with the size of A[0][0], so a weight that is tiny in relation to it is
    // refused. The negated comparison makes a NaN fail too. S is not written on failure.
    if (!orders_ok(nu, nv) || !(std::fabs(w[0][0]) >= eps * (nk_v_len_l1(A[0][0], dim) + eps))) {
        nk_err_hook(4191, 1, 904, 2, err);
        return;
    }
    each_entry(nu, nv, [&](int k, int l) {
        for (int c = 0; c < dim; ++c) {
            double s = A[k][l][c];
            // A = w S expands into a sum whose term i = j = 0 holds the unknown S[k][l]; the
            // others are known and subtracted. A = 6, A' = 5, w = 2, w' = 1 give S = 3 and S' = (5
            // - 1 * 3) / 2 = 1. S may be the table A itself, since A[k][l] is read before it is
            // overwritten and not needed again.
            for (int i = 0; i <= k; ++i)
                for (int j = 0; j <= l; ++j)
                    if (i || j)
                        s -= binom(k, i) * binom(l, j) * w[i][j] * S[k - i][l - j][c];
            S[k][l][c] = s / w[0][0];
        }
    });
}

void nk_drv_cross(NK_DRV_TAB A, NK_DRV_TAB B, NK_DRV_TAB N, int nu, int nv)
{
    if (!orders_ok(nu, nv))
        return;
    each_entry(nu, nv, [&](int k, int l) {
        // N must not share storage with A or B, because their lower orders are read again for
        // later entries.
        double sum[3] = {0, 0, 0}, X[3];
        for (int i = 0; i <= k; ++i)
            for (int j = 0; j <= l; ++j) {
                nk_v_cross(A[i][j], B[k - i][l - j], X);
                nk_v_axpy(binom(k, i) * binom(l, j), X, sum, 3);
            }
        nk_v_copy(sum, N[k][l], 3);
    });
}

// Index order of the (i, j) pairs of one (k, l) sum, so that each unordered
// pair {(i, j), (k - i, l - j)} is visited once.
static inline int pair_rank(int i, int j)
{
    // With indices 0 to 4 the ranks of different pairs differ: (0, 4) gives 4 and (1, 0) gives 5.
    return 5 * i + j;
}

void nk_drv_dot_self(NK_DRV_TAB A, NK_DRV_STAB f, int nu, int nv, int dim)
{
    if (!orders_ok(nu, nv))
        return;
    each_entry(nu, nv, [&](int k, int l) {
        double s = 0;
        for (int i = 0; i <= k; ++i)
            for (int j = 0; j <= l; ++j) {
                // Both halves of a pair contribute the same amount, so the one of lower rank
                // counts twice, and a pair that is its own partner once. For k = l = 1 the result
                // is 2 A00.A11 + 2 A01.A10.
                const int a = pair_rank(i, j), b = pair_rank(k - i, l - j);
                if (a > b)
                    continue;
                const double t = binom(k, i) * binom(l, j) * nk_v_dot(A[i][j], A[k - i][l - j], dim);
                s += a == b ? t : 2 * t;
            }
        f[k][l] = s;
    });
}

void nk_drv_sqrt(NK_DRV_STAB f, NK_DRV_STAB g, int nu, int nv, int* err)
{
    // The recurrence divides by the root of f[0][0], so that value must reach nk_tol.eps; a NaN
    // fails as well.
    if (!orders_ok(nu, nv) || !(f[0][0] >= nk_tol.eps)) {
        nk_err_hook(4195, 1, 904, 2, err);
        return;
    }
    g[0][0] = std::sqrt(f[0][0]);
    for (int k = 0; k <= nu; ++k)
        for (int l = 0; l <= nv; ++l) {
            if ((k == 0 && l == 0) || !wanted(k, l, nu, nv))
                continue;
            double s = 0;
            for (int i = 0; i <= k; ++i)
                for (int j = 0; j <= l; ++j) {
                    // These two terms are both g[0][0] * g[k][l], the unknown, hence the division
                    // by 2 * g[0][0] below. f = 4 and f' = 4 give g = 2 and g' = 4 / 4 = 1.
                    if ((i == 0 && j == 0) || (i == k && j == l))
                        continue;
                    const int a = pair_rank(i, j), b = pair_rank(k - i, l - j);
                    if (a > b)
                        continue;
                    const double t = binom(k, i) * binom(l, j) * g[i][j] * g[k - i][l - j];
                    s += a == b ? t : 2 * t;
                }
            // f[k][l] is not needed after this, so g may be the same table as f, which nk_drv_unit
            // makes use of.
            g[k][l] = (f[k][l] - s) / (2 * g[0][0]);
        }
}

void nk_drv_unit(NK_DRV_TAB A, NK_DRV_TAB U, int nu, int nv, int dim, int* err)
{
    NK_DRV_STAB f;
    nk_drv_dot_self(A, f, nu, nv, dim);
    // Turns the squared length into the length within the same table, which then serves as the
    // denominator.
    nk_drv_sqrt(f, f, nu, nv, err);
    // A nonzero value left in *err from before the call would also end it here.
    if (*err)
        return;
    nk_drv_quot(A, f, U, nu, nv, dim, err);
}

void nk_drv_add_sc(NK_DRV_TAB P, double d, NK_DRV_TAB Q, NK_DRV_TAB R, int nu, int nv, int dim)
{
    if (orders_ok(nu, nv))
        each_entry(nu, nv, [&](int k, int l) { nk_v_add_sc(P[k][l], d, Q[k][l], R[k][l], dim); });
}

// A table over caller-independent storage: 25 vectors of 3 doubles.
struct DrvScratch {
    double P[5][5][3];
    // These pointers refer to this object's own P, so a copied object would still point into its
    // source. The vectors themselves start uninitialised.
    NK_DRV_TAB tab;
    DrvScratch()
    {
        for (int k = 0; k < 5; ++k)
            for (int l = 0; l < 5; ++l)
                tab[k][l] = P[k][l];
    }
};

// Adds d times the unit vector of Su x Sv to the surface point and its partials; flip changes the
// side. Where that cross product is too short, nk_drv_unit fails and O is not written.
void nk_drv_offset(NK_DRV_NODE* grid, double d, int flip, NK_DRV_TAB O, int nu, int nv, int* err)
{
    // A table started at grid->unext or grid->vnext is shifted by one order: entry (k, l) of Su is
    // the partial (k + 1, l). For Sv the unext links must also lead on from the first v node, not
    // just from the grid's corner.
    NK_DRV_TAB S, Su, Sv;
    // The normal's order (k, l) needs the partials one order higher.
    if (!grid || !nk_drv_table(grid, S, nu, nv) || !nk_drv_table(grid->unext, Su, nu, nv) ||
        !nk_drv_table(grid->vnext, Sv, nu, nv)) {
        *err = 1;
        return;
    }
    DrvScratch N, U;
    nk_drv_cross(Su, Sv, N.tab, nu, nv);
    nk_drv_unit(N.tab, U.tab, nu, nv, 3, err);
    if (*err)
        return;
    nk_drv_add_sc(S, flip ? -d : d, U.tab, O, nu, nv, 3);
}

// ---- power series ----------------------------------------------------------

// Taylor coefficients up to order m of the products of powers of du and dv
// (both without constant term): pu[p][i] is coefficient i of du^p.
struct SeriesPowers {
    double pu[5][5], pv[5][5];
    SeriesPowers(const double* a, const double* b, int m)
    {
        std::memset(pu, 0, sizeof pu);
        std::memset(pv, 0, sizeof pv);
        pu[0][0] = pv[0][0] = 1;
        // Each power is the previous one convolved with the series. r starts at 1 as there is no
        // constant term, so du^p has nothing below t^p. With a[1] = 2 and a[2] = 3, du^2 has 4 at
        // t^2 and 3 * 2 + 2 * 3 = 12 at t^3.
        for (int p = 1; p <= m; ++p)
            for (int i = 0; i <= m; ++i)
                for (int r = 1; r <= i; ++r) {
                    pu[p][i] += pu[p - 1][i - r] * a[r];
                    pv[p][i] += pv[p - 1][i - r] * b[r];
                }
    }
};

// Taylor coefficients X[0 .. m] of S(u0 + du(t), v0 + dv(t)), where the
// surface's partials at (u0, v0) are T[p + su][q + sv] (su, sv shift to a
// partial's own partials) and du, dv have Taylor coefficients a, b.
static void compose(NK_DRV_TAB T, int su, int sv, const SeriesPowers& pw, int m, int dim,
                    double (*X)[4])
{
    static const double fact[] = {1, 1, 2, 6, 24, 120};
    for (int i = 0; i <= m; ++i)
        for (int c = 0; c < dim; ++c)
            X[i][c] = 0;
    for (int p = 0; p <= m; ++p)
        for (int q = 0; p + q <= m; ++q) {
            const double* D = T[p + su][q + sv];
            // A missing partial counts as zero, so a caller that depends on completeness has to
            // check the result of nk_drv_table.
            if (!D)
                continue;
            for (int i = p + q; i <= m; ++i) {
                double coef = 0;
                // du^p starts at t^p and dv^q at t^q, which limits r to p .. i - q.
                for (int r = p; r <= i - q; ++r)
                    coef += pw.pu[p][r] * pw.pv[q][i - r];
                if (coef == 0)
                    continue;
                // Taylor's formula in two variables weights the partial of order (p, q) by 1 / (p!
                // q!).
                coef /= fact[p] * fact[q];
                for (int c = 0; c < dim; ++c)
                    X[i][c] += coef * D[c];
            }
        }
}

// Taylor coefficient i is the i-th derivative divided by i!, so inputs are divided by these and
// results multiplied back.
static const double kFact[] = {1, 1, 2, 6, 24, 120, 720};

// The first n + 1 nodes of a chain (fewer when it is shorter): their count.
static int chain_nodes(NK_CPOINT* cp, NK_CPOINT** nodes, int n)
{
    // nodes needs room for n + 1 pointers. A null chain or a negative n gives 0.
    int k = 0;
    for (; cp && k <= n; cp = cp->next)
        nodes[k++] = cp;
    return k;
}

// Derivatives of S(u(t), v(t)) at the point where grid was taken; the position in the first uvdrv
// node is not read. Missing partials and missing parameter derivatives count as zero.
void nk_drv_on_crv(NK_CPOINT* uvdrv, NK_DRV_NODE* grid, NK_CPOINT* out, int n, int dim)
{
    if (!uvdrv || !grid || !out || n < 0 || dim < 1 || dim > 4)
        return;
    // The table ends at order 4; output nodes of higher order, up to n, are set to 0.
    const int m = n < 4 ? n : 4;
    NK_DRV_TAB T;
    nk_drv_table(grid, T, m, m);
    NK_CPOINT* uv[5];
    const int have = chain_nodes(uvdrv, uv, m);
    double a[5] = {0}, b[5] = {0};
    for (int i = 1; i < have; ++i) {
        a[i] = uv[i]->Pw[0] / kFact[i];
        b[i] = uv[i]->Pw[1] / kFact[i];
    }
    const SeriesPowers pw(a, b, m);
    double X[5][4];
    compose(T, 0, 0, pw, m, dim, X);
    int k = 0;
    for (NK_CPOINT* o = out; o && k <= n; o = o->next, ++k)
        for (int c = 0; c < dim; ++c)
            o->Pw[c] = k <= m ? X[k][c] * kFact[k] : 0.0;
}

// Follows the conditions (S - C).Su = 0 and (S - C).Sv = 0 along the curve and solves for the
// series of u and v. The grid has to be taken at the foot point of the curve's first node, which
// is not checked. Returns 1, with the outputs untouched, on bad input or an unsolvable system.
int nk_drv_foot(NK_CPOINT* cdrv, NK_DRV_NODE* grid, NK_CPOINT* uvdrv, NK_CPOINT* sdrv,
                NK_CPOINT* ddrv, int n)
{
    if (!cdrv || !grid || n < 0 || n > 3)
        return 1;
    NK_DRV_TAB T;
    // The conditions contain first partials, so order n needs partials up to n + 1. The table ends
    // at 4, which is why n stops at 3.
    if (!nk_drv_table(grid, T, n + 1, n + 1))
        return 1;
    NK_CPOINT* cn[5];
    if (chain_nodes(cdrv, cn, n) < n + 1)
        return 1;
    double C[4][4] = {};
    for (int i = 0; i <= n; ++i)
        for (int c = 0; c < 3; ++c)
            C[i][c] = cn[i]->Pw[c] / kFact[i];
    double a[5] = {0}, b[5] = {0};
    double j11 = 0, j12 = 0, j22 = 0;
    // Second partials are in the table only from n = 1 on, and for n = 0 nothing has to be solved.
    if (n > 0) {
        // The Jacobian of (D.Su, D.Sv) in (u, v): every order solves with it.
        double D0[3];
        nk_v_sub(T[0][0], C[0], D0, 3);
        j11 = nk_v_dot(T[1][0], T[1][0], 3) + nk_v_dot(D0, T[2][0], 3);
        j12 = nk_v_dot(T[1][0], T[0][1], 3) + nk_v_dot(D0, T[1][1], 3);
        j22 = nk_v_dot(T[0][1], T[0][1], 3) + nk_v_dot(D0, T[0][2], 3);
    }
    double X[5][4], Xu[5][4], Xv[5][4];
    for (int k = 1; k <= n; ++k) {
        // Coefficient k of D.Su and D.Sv with the unknown k-th terms at 0.
        a[k] = b[k] = 0;
        const SeriesPowers pw(a, b, k);
        compose(T, 0, 0, pw, k, 3, X);
        compose(T, 1, 0, pw, k, 3, Xu);
        compose(T, 0, 1, pw, k, 3, Xv);
        double F = 0, G = 0;
        // Coefficient k of a product of two series is the sum of the products of coefficients i
        // and k - i.
        for (int i = 0; i <= k; ++i) {
            double Di[3];
            nk_v_sub(X[i], C[i], Di, 3);
            F += nk_v_dot(Di, Xu[k - i], 3);
            G += nk_v_dot(Di, Xv[k - i], 3);
        }
        double x[2];
        // The k-th unknowns enter linearly, so the residual computed with them at 0, negated, is
        // the right side. For k = 1 that leaves C'.Su and C'.Sv.
        if (!nk_slv_2x2(x, j11, j12, -F, j12, j22, -G))
            return 1;
        a[k] = x[0];
        b[k] = x[1];
    }
    // Composed once more, because the last pass of the loop used order n with its unknowns still
    // at 0.
    const SeriesPowers pw(a, b, n);
    compose(T, 0, 0, pw, n, 3, X);
    int k = 1;
    // Writing starts at the second uvdrv node, so the parameter values in the first stay as the
    // caller left them. The three output chains may be null or shorter than n + 1 nodes.
    for (NK_CPOINT* o = uvdrv ? uvdrv->next : nullptr; o && k <= n; o = o->next, ++k) {
        o->Pw[0] = a[k] * kFact[k];
        o->Pw[1] = b[k] * kFact[k];
    }
    k = 0;
    for (NK_CPOINT* o = sdrv; o && k <= n; o = o->next, ++k)
        nk_v_scale(kFact[k], X[k], o->Pw, 3);
    k = 0;
    for (NK_CPOINT* o = ddrv; o && k <= n; o = o->next, ++k)
        for (int c = 0; c < 3; ++c)
            o->Pw[c] = (X[k][c] - C[k][c]) * kFact[k];
    return 0;
}

// Second-order terms Suu u'^2 + 2 Suv u'v' + Svv v'^2 of one surface.
static void second_terms(NK_DRV_TAB T, double du, double dv, double* out)
{
    nk_v_lin3(du * du, T[2][0], 2 * du * dv, T[1][1], dv * dv, T[0][2], out, 3);
}

// Finds the parameter speeds on both surfaces for which the two surface points move together. That
// gives three equations for four unknowns; the fourth, q.P' = 1, fixes the speed of the curve, so
// doubling q halves P'.
void nk_drv_ssx(NK_DRV_NODE* gridA, NK_DRV_NODE* gridB, NK_CPOINT* out, const double* q, int n,
                int* err)
{
    if (n < 0 || n > 2 || !gridA || !gridB || !out) {
        *err = 2;
        return;
    }
    NK_DRV_TAB A, B;
    if (!nk_drv_table(gridA, A, n, n) || !nk_drv_table(gridB, B, n, n)) {
        *err = 2;
        return;
    }
    NK_CPOINT* on[3];
    const int have = chain_nodes(out, on, n);
    // Written before the arguments for higher orders are checked, so the position is set even if
    // those turn out unusable.
    nk_v_mid(A[0][0], B[0][0], on[0]->Pw, 3);
    if (n == 0)
        return;
    if (have < n + 1 || !q) {
        *err = 2;
        return;
    }
    double m[4][4], inv[4][4], det = 0;
    double* mr[4] = {m[0], m[1], m[2], m[3]};
    double* ir[4] = {inv[0], inv[1], inv[2], inv[3]};
    for (int r = 0; r < 3; ++r) {
        m[r][0] = A[1][0][r];
        m[r][1] = A[0][1][r];
        m[r][2] = -B[1][0][r];
        m[r][3] = -B[0][1][r];
    }
    m[3][0] = nk_v_dot(q, A[1][0], 3);
    m[3][1] = nk_v_dot(q, A[0][1], 3);
    m[3][2] = m[3][3] = 0;
    // The matrix is singular where the surfaces have parallel normals, or where q is perpendicular
    // to the tangent of the intersection curve.
    if (nk_mat_inv(mr, 4, ir, &det) != 0) {
        *err = 1;
        return;
    }
    double x1[4], rhs[4] = {0, 0, 0, 1};
    nk_mat_vec(ir, rhs, x1, 4, 4);
    nk_v_lin2(x1[0], A[1][0], x1[1], A[0][1], on[1]->Pw, 3);
    if (n < 2)
        return;
    double TA[3], TB[3], x2[4];
    second_terms(A, x1[0], x1[1], TA);
    second_terms(B, x1[2], x1[3], TB);
    // The second order has the same matrix, so the inverse is used again. Equal accelerations of
    // both surface points put TB - TA on the right, and q.P'' = 0 gives the last row.
    for (int r = 0; r < 3; ++r)
        rhs[r] = TB[r] - TA[r];
    rhs[3] = -nk_v_dot(q, TA, 3);
    nk_mat_vec(ir, rhs, x2, 4, 4);
    nk_v_add_lin2(TA, x2[0], A[1][0], x2[1], A[0][1], on[2]->Pw, 3);
}

// Computes the intersection curve with the reference curve's first derivative as q, then
// re-expresses it in the reference parameter. refdrv needs n + 2 nodes, since nk_drv_foot_param
// reads one derivative more than it delivers.
void nk_drv_ssx_crv(NK_DRV_NODE* gridA, NK_DRV_NODE* gridB, NK_CPOINT* refdrv, NK_CPOINT* out,
                    int n, int* err)
{
    if (n < 0 || n > 2) {
        *err = 2;
        return;
    }
    NK_CPOINT* rn[4];
    if (!refdrv || !out || chain_nodes(refdrv, rn, n + 1) < n + 2) {
        *err = 2;
        return;
    }
    double P[3][3];
    NK_CPOINT cp[3];
    NK_CPOINT* tmp = nk_set_drv_list_ary(cp, P[0], n, 3);
    nk_drv_ssx(gridA, gridB, tmp, rn[1]->Pw, n, err);
    if (*err)
        return;
    nk_drv_foot_param(tmp, refdrv, out, n, 3, err);
}

// Taylor coefficients X[0 .. m] of P(s0 + ds(t)) from P's coefficients Pc
// and those of ds (c[1 .. m]; c[0] unused).
static void compose_curve(const double (*Pc)[4], const double* c, int m, int dim, double (*X)[4])
{
    double ds[5][5] = {};  // ds[p][i]: coefficient i of ds^p
    ds[0][0] = 1;
    for (int p = 1; p <= m; ++p)
        for (int i = 0; i <= m; ++i)
            for (int r = 1; r <= i; ++r)
                ds[p][i] += ds[p - 1][i - r] * c[r];
    for (int i = 0; i <= m; ++i)
        for (int d = 0; d < dim; ++d) {
            double x = 0;
            // ds^p has nothing below t^p, so powers above i add nothing. For i = 2 the sum is c[2]
            // * Pc[1] + c[1]^2 * Pc[2].
            for (int p = 0; p <= i; ++p)
                x += ds[p][i] * Pc[p][d];
            X[i][d] = x;
        }
}

// Gives the derivatives by t of P(s(t)), where s keeps the point in the plane through Q(t) normal
// to Q'(t). R may use the nodes of P, because P's derivatives are copied before the higher orders
// of R are written.
void nk_drv_foot_param(NK_CPOINT* P, NK_CPOINT* Q, NK_CPOINT* R, int n, int dim, int* err)
{
    NK_CPOINT *pn[5], *qn[6], *rn[5];
    if (n < 0 || n > 4 || dim < 1 || dim > 4 || chain_nodes(P, pn, n) < n + 1 ||
        chain_nodes(Q, qn, n + 1) < n + 2 || chain_nodes(R, rn, n) < n + 1) {
        *err = 2;
        return;
    }
    nk_v_copy(pn[0]->Pw, rn[0]->Pw, dim);
    if (n == 0)
        return;
    const double den = nk_v_dot(pn[1]->Pw, qn[1]->Pw, dim);
    // Each order is divided by this product, so no solution exists where P runs within the normal
    // plane of Q.
    if (den == 0.0) {
        *err = 1;
        return;
    }
    // s(t) = s0 + sum c_k t^k solves (P(s(t)) - Q(t)) . Q'(t) = 0 order by
    // order: the coefficient of t^k is c_k P'.Q' plus what the lower
    // coefficients give.
    double c[5] = {0};
    double Pc[5][4], Qc[6][4];  // Taylor coefficients
    for (int i = 0; i <= n; ++i)
        for (int d = 0; d < dim; ++d)
            Pc[i][d] = pn[i]->Pw[d] / kFact[i];
    for (int i = 0; i <= n + 1; ++i)
        for (int d = 0; d < dim; ++d)
            Qc[i][d] = qn[i]->Pw[d] / kFact[i];
    double X[5][4];  // coefficients of P(s(t))
    for (int k = 1; k <= n; ++k) {
        c[k] = 0;
        compose_curve(Pc, c, k, dim, X);
        // Q'(t) has Taylor coefficients (i + 1) Qc[i + 1].
        double g = 0;
        for (int i = 0; i <= k; ++i) {
            double Dq[4];
            for (int d = 0; d < dim; ++d)
                Dq[d] = (k - i + 1) * Qc[k - i + 1][d];
            double Di[4];
            nk_v_sub(X[i], Qc[i], Di, dim);
            g += nk_v_dot(Di, Dq, dim);
        }
        // For k = 1 this works out to c[1] = (Q'.Q' - (P - Q).Q'') / (P'.Q').
        c[k] = -g / den;
    }
    compose_curve(Pc, c, n, dim, X);
    for (int i = 1; i <= n; ++i)
        for (int d = 0; d < dim; ++d)
            rn[i]->Pw[d] = X[i][d] * kFact[i];
}

// ---- derivative chains: Leibniz products, quotients and inverse functions ----
// Orders stop at 10, the last row of the binomial table these formulas use.

static const int kMaxOrd = 10;

// Node pointers 0 .. n of a chain into v; false when it is shorter or n is
// out of range.
static bool chain_vec(NK_CPOINT* cp, NK_CPOINT** v, int n)
{
    // The range test comes first, so chain_nodes cannot write past the callers' arrays of kMaxOrd
    // + 1 pointers.
    return n >= 0 && n <= kMaxOrd && chain_nodes(cp, v, n) == n + 1;
}

NK_CPOINT* nk_cpt_nth(NK_CPOINT* chain, NK_CPOINT** node, int n)
{
    NK_CPOINT* p = chain;
    // Stops at the last node of a chain that is too short, so the result does not tell whether n
    // was reached. It is null only for a null chain.
    for (int k = 0; p && p->next && k < n; ++k)
        p = p->next;
    if (node)
        *node = p;
    return p;
}

int nk_drv_scal_mul(const double* c, NK_CPOINT* A, int dim, NK_CPOINT* B, int n)
{
    NK_CPOINT *a[kMaxOrd + 1], *b[kMaxOrd + 1];
    if (dim < 1 || dim > 4 || !chain_vec(A, a, n) || !chain_vec(B, b, n))
        return 1;
    // Results are collected here and copied at the end, so B may be the same chain as A. Order 2,
    // for instance, is c A'' + 2 c' A' + c'' A.
    double out[kMaxOrd + 1][4] = {};
    for (int k = 0; k <= n; ++k)
        for (int i = 0; i <= k; ++i)
            for (int d = 0; d < dim; ++d)
                out[k][d] += binom(k, i) * c[i] * a[k - i]->Pw[d];
    for (int k = 0; k <= n; ++k)
        nk_v_copy(out[k], b[k]->Pw, dim);
    return 0;
}

int nk_drv_div(NK_CPOINT* A, int dim, const double* w, NK_CPOINT* Q, int n)
{
    NK_CPOINT *a[kMaxOrd + 1], *q[kMaxOrd + 1];
    // Here w[0] is compared with exact zero, unlike the relative limit in nk_drv_quot.
    if (dim < 1 || dim > 4 || !chain_vec(A, a, n) || !chain_vec(Q, q, n) || w[0] == 0.0)
        return 1;
    double out[kMaxOrd + 1][4];
    for (int k = 0; k <= n; ++k)
        for (int d = 0; d < dim; ++d) {
            double x = a[k]->Pw[d];
            // Solves A = w Q for the highest order of Q. The lower orders come from out and not
            // from the nodes of Q, which are written only after the loop and may therefore be
            // those of A.
            for (int i = 1; i <= k; ++i)
                x -= binom(k, i) * w[i] * out[k - i][d];
            out[k][d] = x / w[0];
        }
    for (int k = 0; k <= n; ++k)
        nk_v_copy(out[k], q[k]->Pw, dim);
    return 0;
}

int nk_drvl_cross(NK_CPOINT* P, NK_CPOINT* A, NK_CPOINT* B, int n)
{
    NK_CPOINT *p[kMaxOrd + 1], *a[kMaxOrd + 1], *b[kMaxOrd + 1];
    if (!chain_vec(P, p, n) || !chain_vec(A, a, n) || !chain_vec(B, b, n))
        return 1;
    double out[kMaxOrd + 1][3] = {};
    for (int k = 0; k <= n; ++k)
        for (int i = 0; i <= k; ++i) {
            double X[3];
            // P has to stay the left factor, as swapping the factors changes the sign. Order 2 is
            // P x A'' + 2 P' x A' + P'' x A.
            nk_v_cross(p[i]->Pw, a[k - i]->Pw, X);
            nk_v_add_sc(out[k], binom(k, i), X, out[k], 3);
        }
    for (int k = 0; k <= n; ++k)
        nk_v_copy(out[k], b[k]->Pw, 3);
    return 0;
}

int nk_drv_len_sq(NK_CPOINT* A, int dim, double* out, int n)
{
    NK_CPOINT* a[kMaxOrd + 1];
    if (dim < 1 || !chain_vec(A, a, n))
        return 1;
    for (int k = 0; k <= n; ++k) {
        // Terms i and k - i are equal: count each pair once, doubled.
        double x = 0;
        // For k = 3 this gives 2 A.A''' + 6 A'.A''.
        for (int i = 0; 2 * i < k; ++i)
            x += 2.0 * binom(k, i) * nk_v_dot(a[i]->Pw, a[k - i]->Pw, dim);
        // An even order has a middle term that is its own partner and counts once: for k = 2 it is
        // 2 A'.A'.
        if (k % 2 == 0)
            x += binom(k, k / 2) * nk_v_dot(a[k / 2]->Pw, a[k / 2]->Pw, dim);
        out[k] = x;
    }
    return 0;
}

int nk_drvl_sqrt(const double* f, double* out, int n)
{
    // f[0] has to be strictly positive, because the recurrence divides by its root; a NaN is
    // refused too.
    if (n < 0 || n > kMaxOrd || !(f[0] > 0.0))
        return 1;
    // Worked out in a separate array, so out may be f.
    double g[kMaxOrd + 1];
    g[0] = std::sqrt(f[0]);
    for (int k = 1; k <= n; ++k) {
        double x = f[k];
        // The terms i = 0 and i = k contain the unknown g[k] and are left out. f = 9 and f' = 12
        // give g = 3 and g' = 12 / 6 = 2.
        for (int i = 1; i <= k - 1; ++i)
            x -= binom(k, i) * g[i] * g[k - i];
        g[k] = x / (2.0 * g[0]);
    }
    std::memcpy(out, g, sizeof(double) * (size_t)(n + 1));
    return 0;
}

// Takes the derivatives s[1] .. s[n] of s(t) and gives those of the inverse function t(s). Entry 0
// is passed through unchanged and is not a value of the inverse. s[1] must not be 0.
int nk_drv_inverse(const double* s, double* out, int n)
{
    if (n < 0 || n > 4 || (n >= 1 && s[1] == 0.0))
        return 1;
    double t[5] = {s[0], 0, 0, 0, 0};
    if (n >= 1)
        t[1] = 1.0 / s[1];
    // This and the formulas below come from differentiating s'(t) t' = 1 repeatedly, so each needs
    // the lower orders of t. s' = 2 and s'' = 4 give t' = 0.5 and t'' = -4 * 0.125 = -0.5.
    if (n >= 2)
        t[2] = -s[2] * t[1] * t[1] * t[1];
    if (n >= 3)
        t[3] = -t[1] * t[1] * (3.0 * t[2] * s[2] + t[1] * t[1] * s[3]);
    if (n >= 4)
        t[4] = -t[1] * ((3.0 * t[2] * t[2] + 4.0 * t[1] * t[3]) * s[2] +
                        6.0 * t[1] * t[1] * t[2] * s[3] + t[1] * t[1] * t[1] * t[1] * s[4]);
    std::memcpy(out, t, sizeof(double) * (size_t)(n + 1));
    return 0;
}

// k-th derivative of b(t(x)). The outer derivatives b must be taken at the inner function's value;
// t[0] is not read. Orders above 10 give 0.
double nk_drv_compose(const double* b, const double* t, int k)
{
    if (k <= 0)
        return b[0];
    if (k > kMaxOrd)
        return 0.0;
    // Faa di Bruno through the partial Bell polynomials B(m, j) of the inner
    // derivatives t[1] ..: B(m, j) = sum over i of C(m - 1, i - 1) t[i]
    // B(m - i, j - 1), B(0, 0) = 1.
    double Bl[kMaxOrd + 1][kMaxOrd + 1] = {};
    Bl[0][0] = 1.0;
    for (int m = 1; m <= k; ++m)
        for (int j = 1; j <= m; ++j) {
            double x = 0;
            // For larger i the factor B(m - i, j - 1) is 0, so the loop can end at m - j + 1.
            for (int i = 1; i <= m - j + 1; ++i)
                x += binom(m - 1, i - 1) * t[i] * Bl[m - i][j - 1];
            Bl[m][j] = x;
        }
    double r = 0;
    // For k = 2 the sum is b[1] * t[2] + b[2] * t[1]^2.
    for (int j = 1; j <= k; ++j)
        r += b[j] * Bl[k][j];
    return r;
}

// Describes the curve as a graph y(x), with x measured from P along r and y along s; out[k] is the
// k-th derivative of y by x. inv, if given, receives the output of nk_drv_inverse for x.
int nk_drv_graph(NK_CPOINT* A, int n, const double* P, const double* r, const double* s,
                 double* out, double* inv, int dim)
{
    NK_CPOINT* a[kMaxOrd + 1];
    if (n < 0 || n > 4 || dim < 1 || dim > 4 || !chain_vec(A, a, n))
        return 1;
    double x[5], y[5], t[5];
    for (int k = 0; k <= n; ++k) {
        // P is constant, so it is subtracted from the position alone and drops out of the
        // derivatives.
        double v[4];
        if (k == 0)
            nk_v_sub(a[0]->Pw, P, v, dim);
        else
            nk_v_copy(a[k]->Pw, v, dim);
        x[k] = nk_v_dot(v, r, dim);
        y[k] = nk_v_dot(v, s, dim);
    }
    // Fails where x' is 0, since y cannot be differentiated by x there; out and inv are then not
    // written.
    if (nk_drv_inverse(x, t, n))
        return 1;
    if (inv)
        std::memcpy(inv, t, sizeof(double) * (size_t)(n + 1));
    // Inserts the inverse of x into y. x' = 2 and y' = 6 give out[1] = 6 * 0.5 = 3.
    for (int k = 0; k <= n; ++k)
        out[k] = nk_drv_compose(y, t, k);
    return 0;
}
