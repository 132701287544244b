// nk_brent.h: Brent's root search on a bracketing interval, with the
// function inlined into the loop: the one body behind nk_zeroin2 and the
// polynomial root finder, which calls it many times for each span pair.
// Private to the kernel.
#pragma once
#include <cmath>

// The root of f on [a, b] given fa = f(a), fb = f(b) of opposite signs:
// secant and inverse quadratic steps where they shrink the bracket fast
// enough, bisection where they do not.
template <class F>
inline double nk_brent(double a, double b, double fa, double fb, double tol, F&& f)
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
        fb = f(b);
        if (fb * (fc / std::fabs(fc)) > 0.0) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
    }
}
