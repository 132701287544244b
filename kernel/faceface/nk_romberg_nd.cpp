// nk_romberg_nd: integral of a vector-valued function over a box by Romberg's
// method on nested trapezoid grids. Each level halves every step and
// evaluates only the grid points that are new (at least one odd index);
// Richardson extrapolation runs per component.
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>

namespace {

enum { kMaxComp = 15, kMaxLevels = 20, kMaxDim = 4 };
// Total grid points a level may have: bounds the work whatever f does.
const double kMaxPoints = 4194304.0;  // 2^22

struct GridSum {
    NK_ROMBERG_ND_FN f;
    void* data;
    int ncomp;
    const double* lo;
    const double* hi;
    double h[kMaxDim];
    double x[kMaxDim];
    long n;  // intervals per dimension at this level
    int failed;
};

void AddPoint(GridSum* g, double weight, double* out)
{
    double v[kMaxComp];
    if (g->f(g->x, g->data, v) != 0) {
        g->failed = 1;
        return;
    }
    for (int c = 0; c < g->ncomp; ++c)
        out[c] += weight * v[c];
}

// The weighted sum over the new points of the level, dimension k down to 0;
// weight is the product of the higher dimensions' weights (1 at an end, 2
// inside); odd_seen: some higher index is odd.
void nk_romberg_nd_sum(GridSum* g, int odd_seen, double weight, int k, double* out)
{
    for (long i = 0; i <= g->n && !g->failed; ++i) {
        const int odd = (int)(i & 1);
        if (k == 0 && !odd && !odd_seen)
            continue;
        g->x[k] = i == g->n ? g->hi[k] : g->lo[k] + g->h[k] * (double)i;
        const double w = (i == 0 || i == g->n) ? weight : 2.0 * weight;
        if (k == 0)
            AddPoint(g, w, out);
        else
            nk_romberg_nd_sum(g, odd_seen || odd, w, k - 1, out);
    }
}

}  // namespace

int nk_romberg_nd(NK_ROMBERG_ND_FN f, void* data, const double* lo, const double* hi, int ndim,
                  int ncomp, const double* abs_tol, const double* rel_tol, int max_levels,
                  double* result, double* err_est)
{
    if (!f || !lo || !hi || !abs_tol || !rel_tol || !result || !err_est || ndim < 1 ||
        ndim > kMaxDim || ncomp < 1 || ncomp > kMaxComp || max_levels > kMaxLevels)
        return 2;
    if (max_levels < 2)
        max_levels = 2;
    double rtol[kMaxComp];
    for (int c = 0; c < ncomp; ++c) {
        rtol[c] = rel_tol[c] < 10.0 * 0x1p-52 ? 10.0 * 0x1p-52 : rel_tol[c];
        result[c] = err_est[c] = 0.0;
    }
    GridSum g;
    g.f = f;
    g.data = data;
    g.ncomp = ncomp;
    g.lo = lo;
    g.hi = hi;
    g.failed = 0;
    double V = 1.0;
    for (int d = 0; d < ndim; ++d) {
        g.h[d] = hi[d] - lo[d];
        V *= g.h[d];
    }
    // Level 0: the two opposite corners lo and hi, weight 1/2 each.
    double s[kMaxComp], flo[kMaxComp], fhi[kMaxComp];
    if (f(lo, data, flo) != 0 || f(hi, data, fhi) != 0)
        return 2;
    double prev[kMaxLevels + 1][kMaxComp], cur[kMaxLevels + 1][kMaxComp];
    double prev_err[kMaxComp];
    for (int c = 0; c < ncomp; ++c) {
        s[c] = (flo[c] + fhi[c]) / 2.0;
        prev[0][c] = V * s[c];
        result[c] = prev[0][c];
        prev_err[c] = 0.0;
    }
    const double div = std::ldexp(1.0, ndim - 1);
    g.n = 1;
    for (int L = 1;; ++L) {
        if (std::pow((double)(2 * g.n + 1), ndim) > kMaxPoints)
            return 1;  // the last estimate stays in result
        g.n *= 2;
        for (int d = 0; d < ndim; ++d)
            g.h[d] /= 2.0;
        V /= std::ldexp(1.0, ndim);
        double sum[kMaxComp] = {};
        nk_romberg_nd_sum(&g, 0, 1.0, ndim - 1, sum);
        if (g.failed)
            return 2;
        for (int c = 0; c < ncomp; ++c) {
            s[c] += sum[c] / div / 2.0;
            cur[0][c] = V * s[c];
        }
        double p4 = 1.0;
        for (int k = 1; k <= L; ++k) {
            p4 *= 4.0;
            for (int c = 0; c < ncomp; ++c)
                cur[k][c] = (p4 * cur[k - 1][c] - prev[k - 1][c]) / (p4 - 1.0);
        }
        bool converged = L >= 2, stagnated = L >= 5;
        for (int c = 0; c < ncomp; ++c) {
            const double r = cur[L][c];
            const double e = std::fabs(r - cur[L - 1][c]);
            if (!std::isfinite(r) || !std::isfinite(e))
                return 2;
            result[c] = r;
            err_est[c] = e;
            if (!(e <= abs_tol[c] || e <= std::fabs(r) * rtol[c]))
                converged = false;
            if (!(e <= 1e-6 * std::fabs(r) && e >= prev_err[c] / 2.0))
                stagnated = false;
            prev_err[c] = e;
        }
        if (converged)
            return 0;
        if (stagnated || L >= max_levels)
            return 1;
        for (int k = 0; k <= L; ++k)
            for (int c = 0; c < ncomp; ++c)
                prev[k][c] = cur[k][c];
    }
}
