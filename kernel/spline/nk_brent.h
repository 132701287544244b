// nk_brent.h: Brent's root search on a bracketing interval, with the
// function inlined into the loop: the one body behind nk_zeroin2 and the
// polynomial root finder, which calls it many times for each span pair.
// Private to the kernel.
#pragma once
#include <cmath>

// The root of f on [a, b] given fa = f(a), fb = f(b) of opposite signs:
// secant and inverse quadratic steps where they shrink the bracket fast
// enough, bisection where they do not. The step tolerance at b is
// rel |b| + tol / 2; budget steps at most (NaN values or a bracket without
// a sign change must still end).
template <class F>
inline double nk_brent(double a, double b, double fa, double fb, double tol, F&& f,
                       double rel = 0x1p-51, int budget = 256)
{
    double c = a, fc = fa;
    double d = b - a, e = d;
    for (;;) {
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = rel * std::fabs(b) + 0.5 * tol;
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

// Settings of Brent's minimisation (nk_brent_min).
struct NK_BRENT_MIN {
    double rel;  // the step tolerance at x is rel |x| + abs
    double abs;
    int iters;   // iterations at most
    // f gives the derivative too: secant steps on the derivative, and
    // halving toward the side it descends to; otherwise parabolic steps
    // through three values and golden sections.
    bool deriv;
};

// The minimum of f on [a, b] (a < b) from x, the best point so far, with
// fx = f(x) and, with s.deriv, dx = f'(x): Brent's method. f(u, &fu, du)
// gives f(u) in fu and, with s.deriv, f'(u) in *du (du NULL otherwise),
// false when u cannot be evaluated. *t the best point found; 0 converged,
// 1 when the iterations ran out or an evaluation failed.
template <class F>
inline int nk_brent_min(double a, double b, double x, double fx, double dx,
                        const NK_BRENT_MIN& s, F&& f, double* t)
{
    const double cgold = 0.381966;
    double w = x, v = x, fw = fx, fv = fx, dw = dx, dv = dx;
    double d = 0, e = 0;
    for (int it = 0; it < s.iters; ++it) {
        const double xm = 0.5 * (a + b);
        const double tol1 = std::fabs(x) * s.rel + s.abs, tol2 = 2 * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
            *t = x;
            return 0;
        }
        bool interpolated = false;
        if (std::fabs(e) > tol1 && s.deriv) {
            // Secant steps on the derivative from w and from v; the smaller
            // acceptable one wins.
            double d1 = 2 * (b - a), d2 = d1;
            if (dw != dx)
                d1 = (w - x) * dx / (dx - dw);
            if (dv != dx)
                d2 = (v - x) * dx / (dx - dv);
            const double u1 = x + d1, u2 = x + d2;
            const bool ok1 = (a - u1) * (u1 - b) > 0 && dx * d1 <= 0;
            const bool ok2 = (a - u2) * (u2 - b) > 0 && dx * d2 <= 0;
            const double olde = e;
            e = d;
            if (ok1 || ok2) {
                if (ok1 && ok2)
                    d = std::fabs(d1) < std::fabs(d2) ? d1 : d2;
                else
                    d = ok1 ? d1 : d2;
                if (std::fabs(d) <= std::fabs(0.5 * olde)) {
                    const double u = x + d;
                    if (u - a < tol2 || b - u < tol2)
                        d = xm >= x ? tol1 : -tol1;
                    interpolated = true;
                }
            }
        } else if (std::fabs(e) > tol1) {
            // The parabola through x, w and v.
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0)
                p = -p;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            if (!(std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) ||
                  p >= q * (b - x))) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2)
                    d = xm - x >= 0 ? tol1 : -tol1;
                interpolated = true;
            }
        }
        if (!interpolated && s.deriv) {
            e = dx >= 0 ? a - x : b - x;
            d = 0.5 * e;
        } else if (!interpolated) {
            e = x >= xm ? a - x : b - x;
            d = cgold * e;
        }
        const bool small = !(std::fabs(d) >= tol1);
        const double u = small ? x + (d >= 0 ? tol1 : -tol1) : x + d;
        double fu = 0, du = 0;
        if (!f(u, &fu, s.deriv ? &du : nullptr))
            break;
        // With the derivative, a least step that does not descend ends the
        // search.
        if (s.deriv && small && fu > fx) {
            *t = x;
            return 0;
        }
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w, fv = fw, dv = dw;
            w = x, fw = fx, dw = dx;
            x = u, fx = fu, dx = du;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w, fv = fw, dv = dw;
                w = u, fw = fu, dw = du;
            } else if ((s.deriv ? fu < fv : fu <= fv) || v == x || v == w) {
                v = u, fv = fu, dv = du;
            }
        }
    }
    *t = x;
    return 1;
}
