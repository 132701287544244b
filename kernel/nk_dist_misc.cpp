// nk_dist_misc: roots of a polynomial in Bernstein form over an interval,
// through the roots of its differences level by level, and the test of
// whether a point lies within a distance of a spline (pruned by boxes,
// closed forms for lines and conic spans), with the closest points of two
// lines.
#include "kernel/nk.h"

#include <cmath>
#include <vector>

double nk_bez_eval(const double* b_coef, double a, double b, int d, double x)
{
    if (d < 0)
        return 0.0;
    double local[33];
    std::vector<double> heap;
    double* w = local;
    if (d > 32) {
        heap.resize((size_t)d + 1);
        w = heap.data();
    }
    for (int i = 0; i <= d; ++i)
        w[i] = b_coef[i];
    const double s = (x - a) / (b - a), r = 1.0 - s;
    for (int k = d; k > 0; --k)
        for (int i = 0; i < k; ++i)
            w[i] = r * w[i] + s * w[i + 1];
    return w[0];
}

double* nk_bez_diff(const double* c, int n, double* out)
{
    for (int i = 0; i < n; ++i)
        out[i] = c[i + 1] - c[i];
    return out;
}

namespace {
struct BezArg {
    const double* c;
    int d;
    double a, b;
};
}  // namespace

static double bez_at(double x, void* data)
{
    const BezArg* p = (const BezArg*)data;
    return nk_bez_eval(p->c, p->a, p->b, p->d, x);
}

int nk_bez_roots(const double* b_coef, int d, double a, int incl_a, double b, int incl_b,
                 double* roots)
{
    if (d < 1)
        return 0;
    // The difference triangle (level j holds d + 1 - j coefficients) and
    // room for the roots of two levels.
    const size_t tri = (size_t)(d + 1) * (d + 2) / 2;
    double local[64];
    std::vector<double> heap;
    double* w = local;
    const size_t need = tri + 2 * ((size_t)d + 2);
    if (need > sizeof local / sizeof local[0]) {
        heap.resize(need);
        w = heap.data();
    }
    std::vector<double*> lev((size_t)d + 1);
    lev[0] = w;
    for (int i = 0; i <= d; ++i)
        w[i] = b_coef[i];
    for (int j = 0; j < d; ++j) {
        lev[(size_t)j + 1] = lev[(size_t)j] + (d + 1 - j);
        nk_bez_diff(lev[(size_t)j], d - j, lev[(size_t)j + 1]);
    }
    double* r[2] = {w + tri, w + tri + d + 2};
    int nr[2] = {0, 0}, cur = 0;
    const double eps10 = nk_tol.eps10;
    for (int L = d - 1; L >= 0; --L) {
        const int prev = cur, deg = d - L;
        cur = 1 - cur;
        nr[cur] = 0;
        BezArg arg = {lev[(size_t)L], deg, a, b};
        int sl = nk_sign_tol(bez_at(a, &arg), eps10);
        double left = a;
        for (int k = 0; k <= nr[prev]; ++k) {
            const bool at_b = k == nr[prev];
            const double x = at_b ? b : r[prev][k];
            const int sx = nk_sign_tol(bez_at(x, &arg), eps10);
            // An interval whose left end is a root is passed over.
            if (sl != 0 && nr[cur] <= deg) {
                if (sx == 0) {
                    if (!at_b)
                        r[cur][nr[cur]++] = x;
                } else if (sx != sl) {
                    r[cur][nr[cur]++] = nk_zeroin(left, x, 0.0, bez_at, &arg);
                }
            }
            sl = sx;
            left = x;
        }
    }
    int count = 0;
    BezArg arg = {lev[0], d, a, b};
    if (incl_a && nk_sign_tol(bez_at(a, &arg), eps10) == 0)
        roots[count++] = a;
    for (int i = 0; i < nr[cur] && count <= d; ++i)
        roots[count++] = r[cur][i];
    if (incl_b && count <= d && nk_sign_tol(bez_at(b, &arg), eps10) == 0)
        roots[count++] = b;
    return count;
}
