// nk_xf_crvfit: curve shaping for the analytic face pairs: knots inserted
// where the height of a spline along a direction has an inflection, so
// that each span of a conic edge is monotone in its curvature of height.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_bs_alg.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>
#include <vector>

namespace {

typedef std::vector<double> Poly;  // power coefficients, lowest first

// Power coefficients of a Bernstein polynomial of degree m.
Poly bern_to_pow(const std::vector<double>& b)
{
    const int m = (int)b.size() - 1;
    Poly c((size_t)m + 1, 0.0);
    // sum_i b_i C(m, i) t^i (1 - t)^(m - i), expanded.
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m - i; ++j) {
            const double s = (j % 2 ? -1.0 : 1.0) * nk_binom[m][i] * nk_binom[m - i][j];
            c[(size_t)(i + j)] += s * b[(size_t)i];
        }
    return c;
}

Poly deriv(const Poly& p)
{
    Poly d(p.size() > 1 ? p.size() - 1 : 1, 0.0);
    for (size_t i = 1; i < p.size(); ++i)
        d[i - 1] = (double)i * p[i];
    return d;
}

Poly mul(const Poly& a, const Poly& b)
{
    Poly c(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            c[i + j] += a[i] * b[j];
    return c;
}

Poly add(const Poly& a, const Poly& b, double s)
{
    Poly c(std::max(a.size(), b.size()), 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        c[i] += a[i];
    for (size_t i = 0; i < b.size(); ++i)
        c[i] += s * b[i];
    return c;
}

double eval(const Poly& p, double t)
{
    double v = 0;
    for (size_t i = p.size(); i-- > 0;)
        v = v * t + p[i];
    return v;
}

// Roots of p strictly inside (0, 1) where it changes sign; none for a
// polynomial that vanishes (relative to scale).
void roots01(const Poly& p, double scale, std::vector<double>* out)
{
    double mx = 0;
    for (double c : p)
        mx = std::fmax(mx, std::fabs(c));
    if (mx <= 1e-12 * scale)
        return;
    const int N = 64;
    double a = 0, fa = eval(p, 0);
    for (int i = 1; i <= N; ++i) {
        const double b = (double)i / N, fb = eval(p, b);
        if (fa == 0 && a > 0 && a < 1)
            out->push_back(a);
        else if ((fa < 0 && fb > 0) || (fa > 0 && fb < 0)) {
            double lo = a, hi = b, flo = fa;
            for (int k = 0; k < 60 && hi - lo > 1e-15; ++k) {
                const double m = 0.5 * (lo + hi), fm = eval(p, m);
                if ((fm < 0) == (flo < 0)) {
                    lo = m;
                    flo = fm;
                } else
                    hi = m;
            }
            out->push_back(0.5 * (lo + hi));
        }
        a = b;
        fa = fb;
    }
}

}  // namespace

int nk_bs_ins_infl(NK_SPLINE* bs, const double* p, int* err)
{
    NK_BS_ROWS r;
    if (!bs || !p || !nk_bs_rows_get(bs, &r)) {
        if (err)
            *err = 1;
        return 0;
    }
    const int m = r.m, g = r.dim + 1;
    const bool rat = bs->rat != 0;
    std::vector<double> at;
    std::vector<double> rows((size_t)(m + 1) * g);
    const std::vector<double> brk = nk_bs_rows_breaks(r);
    for (size_t s = 0; s + 1 < brk.size(); ++s) {
        const double ta = brk[s], tb = brk[s + 1];
        if (!nk_bs_rows_bez(r, ta, tb, rows.data()))
            continue;
        std::vector<double> hb((size_t)m + 1), wb((size_t)m + 1);
        double scale = 0;
        for (int i = 0; i <= m; ++i) {
            double h = 0;
            for (int d = 0; d < r.dim; ++d)
                h += rows[(size_t)i * g + d] * p[d];
            hb[(size_t)i] = h;
            wb[(size_t)i] = rows[(size_t)i * g + r.dim];
            scale = std::fmax(scale, std::fabs(h));
        }
        const Poly h = bern_to_pow(hb), h1 = deriv(h), h2 = deriv(h1);
        Poly num = h2;
        if (rat) {
            // Numerator of the second derivative of h / w, up to w^3.
            const Poly w = bern_to_pow(wb), w1 = deriv(w), w2 = deriv(w1);
            Poly in = add(add(mul(h2, w), mul(h1, w1), -2.0), mul(h, w2), -1.0);
            num = add(mul(w, in), mul(mul(w1, w1), h), 2.0);
            double ws = 0;
            for (double c : wb)
                ws = std::fmax(ws, std::fabs(c));
            scale *= ws * ws * ws;
        }
        std::vector<double> rt;
        roots01(num, std::fmax(scale, 1e-300), &rt);
        for (double x : rt)
            at.push_back((1 - x) * ta + x * tb);
    }
    int count = 0;
    for (double t : at)
        count += nk_bs_kn_ins(t, 1, bs);
    return count;
}

// ---- the three curves of an analytic piece ------------------------------------------

// The spline held by a curve of one spline, taken out of it (the curve freed).
static NK_SPLINE* take_bs(NK_CURVE** crv)
{
    NK_SPLINE* bs = nullptr;
    if (*crv && (*crv)->nbs == 1) {
        bs = (*crv)->bs0;
        (*crv)->bs0 = (*crv)->bs = nullptr;
        (*crv)->nbs = 0;
    }
    nk_free((void**)crv);
    return bs;
}

int nk_xf_crvfit(double t0, double t1, NK_FFX_EVAL evalP, void* dataP, NK_SPLINE** crv,
                 NK_SPLINE** pcA, NK_SPLINE** pcB, NK_FACE* fA, NK_FACE* fB, double tol, int* err)
{
    *crv = *pcA = *pcB = nullptr;
    if (!fA || !fB || !(tol > 0.0) || !std::isfinite(t0) || !std::isfinite(t1) || t0 == t1)
        return 0;
    // The space curve by the adaptive cubic fitter (backwards when t1 < t0).
    NK_SPLINE* bs = nk_pcrv_fit_cub(t0, t1, evalP, dataP, tol, err);
    if (*err || !bs) {
        // A spline returned with an error did not reach the tolerance.
        nk_free((void**)&bs);
        return 0;
    }
    NK_CURVE* E = nk_bs_to_crv(bs);
    if (!E) {
        nk_free((void**)&bs);
        *err = 1;
        return 0;
    }
    // The parameter curves, span by span on each surface's patches.
    NK_CURVE* PA = nk_ffx_pcrv_fit(tol, fA->srf, E, err);
    NK_CURVE* PB = PA && !*err ? nk_ffx_pcrv_fit(tol, fB->srf, E, err) : nullptr;
    bs = take_bs(&E);
    NK_SPLINE* a = take_bs(&PA);
    NK_SPLINE* b = take_bs(&PB);
    if (*err || !bs || !a || !b) {
        nk_free((void**)&bs);
        nk_free((void**)&a);
        nk_free((void**)&b);
        return 0;
    }
    nk_set_bs_box(bs);
    *crv = bs;
    *pcA = a;
    *pcB = b;
    return 1;
}
