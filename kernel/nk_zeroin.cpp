// nk_zeroin: the root of a scalar function on a bracketing interval by
// Brent's method (bisection, secant and inverse quadratic steps).
#include "kernel/nk.h"

#include <cmath>

// fa and fb must be f(a) and f(b) with opposite signs; this is not checked. b is the best
// estimate, a the previous one, and c the far end of the bracket.
double nk_zeroin2(double a, double b, double fa, double fb, double tol, NK_ZERO_FN f, void* data)
{
    const double eps = nk_tol.eps;
    double c = a, fc = fa, d = b - a, e = d;
    for (int it = 0; it < 256; ++it) {
        if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        // Keeps the smaller residual at b.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 2 * eps * std::fabs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        // The negated test also stops on a NaN width.
        if (!(std::fabs(xm) > tol1) || fb == 0)
            return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            double p, q, r;
            const double s = fb / fa;
            // With only two distinct points the step is a secant, otherwise inverse quadratic.
            if (a == c) {
                p = 2 * xm * s;
                q = 1 - s;
            } else {
                q = fa / fc;
                r = fb / fc;
                p = s * (2 * xm * q * (q - r) - (b - a) * (r - 1));
                q = (q - 1) * (r - 1) * (s - 1);
            }
            if (p > 0)
                q = -q;
            else
                p = -p;
            // Interpolation must stay within about three quarters of the bracket and under half
            // the step before last; otherwise bisect.
            if (2 * p < std::fmin(3 * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        // Moves at least tol1 towards c, so b cannot stall.
        b += std::fabs(d) > tol1 ? d : (xm > 0 ? tol1 : -tol1);
        fb = f(b, data);
    }
    return b;
}

// An end whose residual is already below eps is returned at once; at a, this skips evaluating b.
double nk_zeroin(double a, double b, double tol, NK_ZERO_FN f, void* data)
{
    const double fa = f(a, data);
    if (std::fabs(fa) < nk_tol.eps)
        return a;
    const double fb = f(b, data);
    if (std::fabs(fb) < nk_tol.eps)
        return b;
    return nk_zeroin2(a, b, fa, fb, tol, f, data);
}
