// nk_zeroin: the root of a scalar function on a bracketing interval by
// Brent's method: secant and inverse quadratic steps where they shrink the
// bracket fast enough, bisection where they do not; and the search that
// starts from a guess and finds its own bracket.
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/spline/nk_brent.h"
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
    return nk_brent(a, b, fa, fb, tol, [&](double x) { return f(x, data); });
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
