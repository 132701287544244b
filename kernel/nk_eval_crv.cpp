// nk_eval_crv: evaluation of one span of a kernel spline with derivatives by
// de Boor's algorithm; rational splines through the quotient rule.
#include "app/app.h"
#include "kernel/nk.h"

#include <cmath>
#include <vector>

// Work storage shared by every evaluation, grown on demand.
static std::vector<double> work;

// Evaluates the span at bs->node at t into rows[0 .. l], each g doubles:
// the homogeneous point and its derivatives (plain ones when not rational).
// Returns -1 on a zero-length span or missing data.
static int span_rows(double t, int l, const NK_SPLINE* bs, int g, bool hom_as_is,
                     std::vector<double>& rows)
{
    const int m = bs->m;
    const NK_NODE* node = bs->node;
    if (m < 1 || !node || !node->next || !node->t || !node->next->t)
        return -1;
    if (*node->t == *node->next->t)
        return -1;
    // Local knots u[0 .. 2m-1]: m - 1 nodes before the span's node to m
    // after it; the span is [u[m-1], u[m]].
    std::vector<double>& u = work;
    const size_t need = 2 * (size_t)m + (size_t)(m + 1) * g;
    if (u.size() < need)
        u.resize(need);
    double* P = u.data() + 2 * m;
    const NK_NODE* k = node;
    for (int i = 0; i < m - 1; ++i) {
        k = k->prev;
        if (!k || !k->t)
            return -1;
    }
    for (int i = 0; i < 2 * m; ++i, k = k->next) {
        if (!k || !k->t)
            return -1;
        u[i] = *k->t;
    }
    k = node;
    for (int i = 0; i <= m; ++i, k = k->next) {
        if (!k || !k->Pw)
            return -1;
        for (int c = 0; c < g; ++c)
            P[i * g + c] = k->Pw[c];
        // A non-homogeneous point is multiplied by its weight on the way.
        if (bs->rat == 1 && !hom_as_is)
            for (int c = 0; c < g - 1; ++c)
                P[i * g + c] *= k->Pw[g - 1];
    }
    rows.assign((size_t)(l + 1) * g, 0.0);
    const double eps = nk_tol.eps;
    const int top = l < m ? l : m;
    // Derivative k: control points of degree m - k by repeated differencing,
    // then de Boor on their knots u[k .. 2m-1-k].
    std::vector<double> Q(P, P + (size_t)(m + 1) * g);
    for (int d = 0; d <= top; ++d) {
        if (d > 0) {
            for (int i = 0; i <= m - d; ++i) {
                const double du = u[i + m] - u[i + d - 1];
                const double f = std::fabs(du) <= eps ? 0.0 : (m - d + 1) / du;
                for (int c = 0; c < g; ++c)
                    Q[i * g + c] = f * (Q[(i + 1) * g + c] - Q[i * g + c]);
            }
        }
        const int q = m - d;
        std::vector<double> D(Q.begin(), Q.begin() + (size_t)(q + 1) * g);
        const double* v = u.data() + d;
        for (int r = 1; r <= q; ++r)
            for (int j = q; j >= r; --j) {
                const double den = v[j + q - r] - v[j - 1];
                const double a = std::fabs(den) <= eps ? 1.0 : (t - v[j - 1]) / den;
                for (int c = 0; c < g; ++c)
                    D[j * g + c] = (1 - a) * D[(j - 1) * g + c] + a * D[j * g + c];
            }
        for (int c = 0; c < g; ++c)
            rows[(size_t)d * g + c] = D[(size_t)q * g + c];
    }
    return 0;
}

// Quotient rule on homogeneous rows 0 .. nd of dim + 1 values each.
static int rat_drv(int nd, double* rows, int dim)
{
    const int g = dim + 1;
    const double w = rows[dim];
    if (w == 0.0)
        return -1;
    for (int c = 0; c < dim; ++c)
        rows[c] /= w;
    for (int i = 1; i <= nd; ++i) {
        for (int j = 1; j <= i; ++j) {
            const double f = nk_v_binom(i, j) * rows[j * g + dim];
            for (int c = 0; c < dim; ++c)
                rows[i * g + c] -= f * rows[(i - j) * g + c];
        }
        for (int c = 0; c < dim; ++c)
            rows[i * g + c] /= w;
    }
    return 0;
}

int nk_eval_bs_span(double t, int nd, NK_SPLINE* bs, double** D)
{
    if (!bs)
        return -4;
    if (nk_sub_find(&bs->sub, 23)) {
        ZK_PENDING("procedural spline evaluation");
        return -3;
    }
    const int l = nd > 0 ? nd : 0;
    const int g = bs->dim + (bs->rat ? 1 : 0);
    std::vector<double> rows;
    if (bs->dim < 1 || span_rows(t, l, bs, g, false, rows) != 0)
        return -1;
    if (bs->rat && rat_drv(l, rows.data(), bs->dim) != 0)
        return -1;
    if (D)
        for (int k = 0; k <= l; ++k)
            if (D[k])
                for (int c = 0; c < bs->dim; ++c)
                    D[k][c] = rows[(size_t)k * g + c];
    return 0;
}

int nk_eval_bs_span_cpl(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl)
{
    if (!bs)
        return -4;
    if (nd < 0)
        nd = 0;
    std::vector<double*> D(nd + 1, nullptr);
    NK_CPOINT* c = cpl;
    for (int k = 0; k <= nd && c; ++k, c = c->next)
        D[k] = c->Pw;
    return nk_eval_bs_span(t, nd, bs, D.data());
}

int nk_eval_bs_hom(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl)
{
    if (!bs)
        return -4;
    if (nd < 0)
        nd = 0;
    // The stored rows themselves, weight included: no quotient rule.
    const int g = bs->dim + (bs->rat ? 1 : 0);
    std::vector<double> rows;
    if (bs->dim < 1 || span_rows(t, nd, bs, g, true, rows) != 0)
        return -1;
    NK_CPOINT* c = cpl;
    for (int k = 0; k <= nd && c; ++k, c = c->next)
        if (c->Pw)
            for (int i = 0; i < g; ++i)
                c->Pw[i] = rows[(size_t)k * g + i];
    return 0;
}
