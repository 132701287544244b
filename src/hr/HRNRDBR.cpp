// HRNRDBR.cpp: Brent's one-parameter minimisation using derivatives. The
// closest-point searches minimise squared distances with it; their
// evaluators may stop it early by answering that a point is good enough.
#include <algorithm>
#include <cmath>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_local.h"

// Keeps a bracket a to b around x, the lowest point found so far, and shrinks it until x is pinned
// down. Each round proposes a step from x, by secants of the derivative through the two earlier
// points w and v or by halving the bracket, evaluates there and reorders x, w and v. The result is
// 0 on convergence, 2 when the rounds run out, or else the evaluator's own non-zero code.
static const char* const hr_source = "HRNRDBR";

static double WithSign(double a, double b)
{
    // Zero counts as positive, so a step d of 0 still moves x by +tol1.
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

int HR_NRdbrent(HR_MinimizeFunc func, void* context, double ax, double bx, double cx,
                double tol, double zeps, int max_it, double* t_addr)
{
    HR_ILLEGAL_IF(!t_addr);
    *t_addr = bx;
    HR_ILLEGAL_IF(max_it < 2);
    HR_ILLEGAL_IF(tol <= 0.0 || tol >= 1.0 || zeps <= 0.0);
    HR_ILLEGAL_IF(!func);

    double a = std::min(ax, cx), b = std::max(ax, cx);
    double x = bx, w = bx, v = bx;
    double fx, dx;
    int rc = func(context, x, &fx, &dx);
    if (rc != 0)
        return rc;
    double fw = fx, fv = fx, dw = dx, dv = dx;
    double d = 0.0, e = 0.0;

    for (int iter = 0; iter < max_it; iter++) {
        double xm = 0.5 * (a + b);
        // zeps keeps the tolerance above zero when x is at or near 0.
        double tol1 = tol * std::fabs(x) + zeps;
        double tol2 = 2.0 * tol1;
        // Equivalent to both bracket ends lying within tol2 of x.
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
            *t_addr = x;
            return 0;
        }
        // Bisection toward the side the derivative points to.
        auto bisect = [&]() {
            e = dx >= 0.0 ? a - x : b - x;
            d = 0.5 * e;
        };
        // e is 0 at first, so the opening round always bisects; w and v still equal x then.
        if (std::fabs(e) > tol1) {
            // Secant steps of the derivative from w and from v.
            double d1 = 2.0 * (b - a), d2 = d1;
            // With equal slopes d1 keeps 2(b - a), which lands outside the bracket and is refused
            // below. Otherwise x = 1, dx = 2, w = 3, dw = 6 give d1 = -1, the zero of the slope at
            // 0.
            if (dw != dx)
                d1 = (w - x) * dx / (dx - dw);
            if (dv != dx)
                d2 = (v - x) * dx / (dx - dv);
            double u1 = x + d1, u2 = x + d2;
            bool ok1 = (a - u1) * (u1 - b) > 0.0 && dx * d1 <= 0.0;
            bool ok2 = (a - u2) * (u2 - b) > 0.0 && dx * d2 <= 0.0;
            double olde = e;
            e = d;
            if (ok1 || ok2) {
                if (ok1 && ok2)
                    d = std::fabs(d1) < std::fabs(d2) ? d1 : d2;
                else
                    d = ok1 ? d1 : d2;
                // A secant step must be at most half the step before last, or the bracket is
                // halved instead.
                if (std::fabs(d) <= std::fabs(0.5 * olde)) {
                    double u = x + d;
                    if (u - a < tol2 || b - u < tol2)
                        d = WithSign(tol1, xm - x);
                } else {
                    bisect();
                }
            } else {
                bisect();
            }
        } else {
            bisect();
        }

        // A positive code without values must not win over x.
        double u, fu = HUGE_VAL, du = 0.0;
        if (std::fabs(d) >= tol1) {
            u = x + d;
            rc = func(context, u, &fu, &du);
        } else {
            // The smallest meaningful step: if it goes uphill, x is the minimum.
            u = x + WithSign(tol1, d);
            rc = func(context, u, &fu, &du);
            if (rc >= 0 && fu > fx) {
                *t_addr = x;
                return 0;
            }
        }
        // After a positive code u is kept only if it is lower than x; a negative one keeps x.
        if (rc != 0) {
            *t_addr = (rc > 0 && fu < fx) ? u : x;
            return rc;
        }
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            // v must take w's values before w takes x's.
            v = w;
            fv = fw;
            dv = dw;
            w = x;
            fw = fx;
            dw = dx;
            x = u;
            fx = fu;
            dx = du;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            // The equality tests let u replace a duplicate point even when it is higher.
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                dv = dw;
                w = u;
                fw = fu;
                dw = du;
            } else if (fu < fv || v == x || v == w) {
                v = u;
                fv = fu;
                dv = du;
            }
        }
    }
    *t_addr = x;
    return 2;
}
