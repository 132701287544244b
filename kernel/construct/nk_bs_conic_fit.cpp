// nk_bs_conic_fit: a curve given by a point-and-tangent callback,
// approximated over a parameter interval by rational quadratic (conic)
// pieces knotted by that parameter: exact for conic sections, halving the
// interval where one conic does not fit.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>
#include <initializer_list>

// The tangent lines at P0 (T0) and P2 (T2) meet ahead of P0 and behind P2
// (each at least 0.1 d away): 1 with the apex S.
static int apex_of(const double* P0, const double* T0, const double* P2, const double* T2,
                   double d, double* S)
{
    double c[3];
    nk_v_sub(P2, P0, c, 3);
    const double g00 = nk_v_dot(T0, T0, 3), g02 = nk_v_dot(T0, T2, 3), g22 = nk_v_dot(T2, T2, 3);
    const double D = g22 * g00 - g02 * g02;
    if (!(std::fabs(D) > nk_tol.sqrt_eps))
        return 0;
    const double cT0 = nk_v_dot(c, T0, 3), cT2 = nk_v_dot(c, T2, 3);
    const double alpha = (g22 * cT0 - g02 * cT2) / D;
    const double beta = (g00 * cT2 - g02 * cT0) / D;
    if (!(alpha > 0.1 * d && beta > 0.1 * d))
        return 0;
    nk_v_add_sc(P0, alpha, T0, S, 3);
    return 1;
}

// The middle weight of the conic P0, S, P2 through M, or 0 when M lies
// outside the triangle (no conic of this apex passes through it).
static double weight_of(const double* P0, const double* S, const double* P2, const double* M)
{
    double a[3], b[3], n[3];
    nk_v_sub(M, P0, a, 3);
    nk_v_sub(P2, P0, b, 3);
    nk_v_cross(a, b, n);
    if (!nk_v_unit(n, 3))
        return 0.0;
    double p0[3], s[3], p2[3];
    nk_v_sub(P0, M, p0, 3);
    nk_v_sub(S, M, s, 3);
    nk_v_sub(P2, M, p2, 3);
    double q1 = nk_v_trip(n, p2, s), q2 = nk_v_trip(n, s, p0), q3 = nk_v_trip(n, p0, p2);
    const bool inside = (q1 >= 0.0 && q3 > 0.0 && q2 >= 0.0) || (q1 <= 0.0 && q2 <= 0.0 && q3 <= 0.0);
    if (!inside)
        return 0.0;
    q1 = std::fabs(q1);
    q2 = std::fabs(q2);
    q3 = std::fabs(q3);
    const double h = 0.001 * (q1 + q2 + q3);
    return q1 >= h && q2 >= h && q3 >= h ? q3 / (2.0 * std::sqrt(q1 * q2)) : 1.0;
}

static NK_SPLINE* fit(double t0, double t1, NK_CONIC_EVAL eval, void* user, int dim, int depth,
                      int* code)
{
    const double d = 1e-6;
    double P0[3] = {}, T0[3] = {}, P2[3] = {}, T2[3] = {}, M[3] = {}, Tm[3] = {};
    const double tm = 0.5 * (t0 + t1);
    int e = 0;
    eval(t0, user, P0, T0, &e);
    if (!e)
        eval(t1, user, P2, T2, &e);
    if (!e)
        eval(tm, user, M, Tm, &e);
    // A failed evaluation, or a point or tangent that is not a number.
    bool finite = true;
    for (const double* X : {P0, T0, P2, T2, M, Tm})
        for (int k = 0; k < 3; ++k)
            finite = finite && std::isfinite(X[k]);
    if (e || !finite) {
        *code = 1;
        return nullptr;
    }
    // Unit tangents, pointing the way the interval runs.
    const double sg = t1 < t0 ? -1.0 : 1.0;
    for (double* T : {T0, T2, Tm})
        if (nk_v_unit(T, 3))
            nk_v_scale(sg, T, T, 3);
    // Points that no longer move end the halving.
    if (nk_v_dist(P2, M, 3) <= d && nk_v_dist(M, P0, 3) <= d && nk_v_dist(P2, P0, 3) <= d) {
        *code = 2;
        return nullptr;
    }
    // A callback with a jump never lets its points settle: past the depth
    // cap the interval is given up as a failure.
    if (depth > 48) {
        *code = 1;
        return nullptr;
    }
    double S[3];
    double w = 0.0;
    if (apex_of(P0, T0, P2, T2, d, S)) {
        w = weight_of(P0, S, P2, M);
    } else if (nk_q_conic_line(P0, T0, M, P2, T2, d, 3)) {
        nk_v_mid(P0, P2, S, 3);
        w = 1.0;
    }
    if (w > 0.3)
        return nk_bs_conic(P0, S, P2, w, &t0, &t1, dim, -1);
    int c0 = 0, c1 = 0;
    NK_SPLINE* a = fit(t0, tm, eval, user, dim, depth + 1, &c0);
    NK_SPLINE* b = fit(tm, t1, eval, user, dim, depth + 1, &c1);
    if ((c0 && c0 != 2) || (c1 && c1 != 2))
        *code = 1;
    if (!a)
        return b;
    // Halves of one kind of conic keep that kind once joined.
    const int ctype = b && b->ctype == a->ctype ? a->ctype : 0;
    if (b && nk_bs_try_join(a, &b) < 0) {
        nk_free((void**)&b);
        *code = 1;
    }
    a->ctype = ctype;
    nk_set_bs_box(a);
    return a;
}

NK_SPLINE* nk_bs_conic_fit(double t0, double t1, NK_CONIC_EVAL eval, void* user, int dim,
                           int* code)
{
    *code = 0;
    if (!eval || dim < 2 || dim > 3 || !std::isfinite(t0) || !std::isfinite(t1))
        return nullptr;
    return fit(t0, t1, eval, user, dim, 0, code);
}
