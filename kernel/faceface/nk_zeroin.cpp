// nk_zeroin: the root of a scalar function on a bracketing interval by
// Brent's method: secant and inverse quadratic steps where they shrink the
// bracket fast enough, bisection where they do not; and the search that
// starts from a guess and finds its own bracket.
#include "kernel/faceface/nk_faceface.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>

double nk_zeroin(double a, double b, double tol, NK_ZEROIN_FN f, void* data)
{
    const double fa = f(a, data);
    if (std::fabs(fa) < nk_tol.eps)
        return a;
    const double fb = f(b, data);
    if (std::fabs(fb) < nk_tol.eps)
        return b;
    return nk_zeroin2(a, b, fa, fb, tol, f, data);
}

double nk_zeroin2(double a, double b, double fa, double fb, double tol, NK_ZEROIN_FN f,
                  void* data)
{
    const double eps = 0x1p-52;
    double c = a, fc = fa;
    double d = b - a, e = d;
    // A budget of steps: NaN values or a bracket without a sign change
    // must still end.
    for (int budget = 256;;) {
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 2.0 * eps * std::fabs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0)
            return b;
        if (--budget <= 0)
            return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p, q;
            if (a == c) {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                const double qq = fa / fc, r = fb / fc;
                p = s * (2.0 * xm * qq * (qq - r) - (b - a) * (r - 1.0));
                q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0)
                q = -q;
            else
                p = -p;
            if (2.0 * p < 3.0 * xm * q - std::fabs(tol1 * q) && p < std::fabs(0.5 * e * q)) {
                e = d;
                d = p / q;
            } else {
                d = e = xm;
            }
        } else {
            d = e = xm;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol1 ? d : (xm > 0.0 ? tol1 : -tol1);
        fb = f(b, data);
        if (fb * (fc / std::fabs(fc)) > 0.0) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
    }
}

static int sign_of(double v)
{
    return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

int nk_zeroin_near(double a, double b, double* x, NK_ZEROIN_FN f, double tol, void* data)
{
    double fa = 0.0, fb = 0.0;
    bool have_a = false, have_b = false;
    double start = *x;
    if (!(a <= *x && *x <= b)) {
        fa = f(a, data);
        fb = f(b, data);
        have_a = have_b = true;
        start = sign_of(fa) == sign_of(fb) ? (a + b) / 2.0 : (fb * a - fa * b) / (fb - fa);
    }
    const double fx = f(start, data);
    if (std::fabs(fx) <= tol) {
        *x = start;
        return 1;
    }
    // A zero value at an end counts as a sign change: the product is 0.
    if (!have_a)
        fa = f(a, data);
    if (sign_of(fa) * sign_of(fx) <= 0) {
        *x = nk_zeroin2(a, start, fa, fx, tol, f, data);
        return 1;
    }
    if (!have_b)
        fb = f(b, data);
    if (sign_of(fx) * sign_of(fb) <= 0) {
        *x = nk_zeroin2(start, b, fx, fb, tol, f, data);
        return 1;
    }
    return 0;
}
