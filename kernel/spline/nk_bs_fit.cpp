// nk_bs_fit: two fitting tools on kernel splines: the odd-degree spline
// that interpolates positions and derivatives at a sequence of parameters
// (Hermite data), and the least-squares fit of a spline's free control
// points to data points at given parameters.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Derivative j (u steps) of data point i (v steps) of the grid.
static const double* drv(NK_DRV_NODE* data, int i, int j)
{
    NK_DRV_NODE* p = data;
    for (int a = 0; a < i && p; ++a)
        p = p->vnext;
    for (int b = 0; b < j && p; ++b)
        p = p->unext;
    return p ? p->Pw : nullptr;
}

NK_SPLINE* nk_bs_hermite(int k, int n, int dim, const double* t, NK_DRV_NODE* data)
{
    if (k < 2 || n < 0 || dim < 1 || !t || !data)
        return nullptr;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j <= n; ++j)
            if (!drv(data, i, j))
                return nullptr;
    for (int i = 0; i + 1 < k; ++i)
        if (!(t[i] < t[i + 1]))
            return nullptr;
    const int c = 2 * n + 1;
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, 0, c, (n + 1) * (k - 2) + 1, 0, 0, 0);
    if (!bs)
        return nullptr;
    // Knots: t0 on c nodes, every interior parameter on n + 1, the last on c.
    NK_NODE* p = nk_bs_head_node(bs);
    for (int i = 0; i < k && p; ++i) {
        NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!cell) {
            nk_bs_free(&bs);
            return nullptr;
        }
        *cell = t[i];
        const int run = (i == 0 || i == k - 1) ? c : n + 1;
        for (int r = 0; r < run && p; ++r, p = p->next)
            p->t = cell;
    }
    std::vector<double> P((size_t)dim);
    NK_NODE* q = bs->node0;
    for (int i = 0; i < k; ++i) {
        const double e = i + 1 < k ? t[i + 1] - t[i] : 0.0;
        const double f = i > 0 ? t[i - 1] - t[i] : 0.0;
        for (int j = 0; j <= n && q; ++j, q = q->next) {
            nk_v_zero(P.data(), dim);
            if (i == 0) {
                double g = 1.0;
                for (int a = 0; a <= j; ++a) {
                    nk_v_axpy(g, drv(data, i, a), P.data(), dim);
                    g = g * e * (j - a) / ((a + 1.0) * (c - a));
                }
            } else {
                // The Bezier points of the pieces on either side of ti in
                // terms of the derivatives there.
                double h = 1.0;
                for (int l = 0; l <= n - j; ++l) {
                    double mq = 1.0;
                    for (int r = 0; r <= j; ++r) {
                        nk_v_axpy(h * mq, drv(data, i, l + r), P.data(), dim);
                        mq = mq * e * (j - r) / ((r + 1.0) * (c - r - l));
                    }
                    h = h * f * (n - l - j) / ((l + 1.0) * (c - l));
                }
            }
            nk_v_copy(P.data(), q->Pw, dim);
        }
    }
    bs->node = bs->node0;
    nk_set_bs_box(bs);
    return bs;
}

void nk_bs_lsq_cpts(NK_SPLINE* bs, int m, const double* t, double* const* P, int nfix0, int nfix1,
                    int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    if (!bs || !bs->node0 || m < 0 || (m > 0 && (!t || !P)))
        return;
    const int deg = bs->m, dim = bs->dim;
    const int ncp = bs->m + bs->n;
    // Products of basis functions lie at most the degree off the diagonal:
    // beyond the band's 19 diagonals nothing is touched.
    if (deg > 19) {
        *ep = 1;
        return;
    }
    std::vector<double> kbuf((size_t)(2 * deg + bs->n - 1));
    nk_bs_kn_get(bs, kbuf.data() + (deg - 1));
    const double* K = kbuf.data() + (deg - 1);  // K[0] the knot of node0
    const int nspan = bs->n;
    std::vector<double*> cp((size_t)ncp);
    NK_NODE* nd = bs->node0;
    for (int r = 0; r < ncp; ++r, nd = nd ? nd->next : nullptr) {
        if (!nd || !nd->Pw)
            return;
        cp[(size_t)r] = nd->Pw;
    }
    auto is_fixed = [&](int r) { return r < nfix0 || r >= ncp - nfix1; };
    const int w = deg;
    std::vector<std::vector<double>> band((size_t)(2 * w + 1), std::vector<double>((size_t)ncp, 0.0));
    std::vector<double> rhs((size_t)ncp * (size_t)dim, 0.0);
    std::vector<double> N((size_t)deg + 1);
    int lo = 0, hi = 0;
    int idx = 0;
    for (int i = 0; i < m; ++i) {
        const double x = t[i];
        // Walk from the previous point's span: sorted data cost one step.
        while (idx > 0 && x < K[idx])
            --idx;
        while (idx < nspan - 1 && x >= K[idx + 1])
            ++idx;
        while (idx < nspan - 1 && K[idx] == K[idx + 1])
            ++idx;
        nk_bs_basis_drv(K + idx, deg, x, N.data(), 0);
        for (int j = 0; j <= deg; ++j) {
            const int r = idx + j;
            if (!(N[(size_t)j] > 1e-10) || r >= ncp || is_fixed(r))
                continue;
            nk_v_axpy(N[(size_t)j], P[i], &rhs[(size_t)r * (size_t)dim], dim);
            for (int q = 0; q <= deg; ++q) {
                const int off = q - j;
                band[(size_t)(off + w)][(size_t)r] += N[(size_t)j] * N[(size_t)q];
                lo = std::min(lo, off);
                hi = std::max(hi, off);
            }
        }
    }
    for (int r = 0; r < ncp; ++r)
        if (is_fixed(r)) {
            band[(size_t)w][(size_t)r] = 1.0;
            for (int off = -w; off <= w; ++off)
                if (off != 0)
                    band[(size_t)(off + w)][(size_t)r] = 0.0;
            nk_v_copy(cp[(size_t)r], &rhs[(size_t)r * (size_t)dim], dim);
        }
    std::vector<double*> diag((size_t)(hi - lo + 1)), rows((size_t)ncp);
    for (int d = lo; d <= hi; ++d)
        diag[(size_t)(d - lo)] = band[(size_t)(d + w)].data();
    for (int r = 0; r < ncp; ++r)
        rows[(size_t)r] = &rhs[(size_t)r * (size_t)dim];
    int se = 0;
    nk_slv_band(ncp, diag.data(), -lo, hi, rows.data(), dim, &se);
    // A failed solve leaves the control points as they were.
    if (se) {
        *ep = 2;
        return;
    }
    for (int r = 0; r < ncp; ++r)
        if (!is_fixed(r))
            nk_v_copy(rows[(size_t)r], cp[(size_t)r], dim);
    nk_set_bs_box(bs);
}
