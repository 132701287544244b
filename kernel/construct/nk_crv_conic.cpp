// nk_crv_conic: conic arcs as one-span rational quadratic splines: from
// three control points and a middle weight, through a fourth point, or by
// the shoulder value rho.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"

#include <cmath>

NK_SPLINE* nk_bs_conic(const double* P0, const double* S, const double* P2, double w,
                       const double* t0, const double* t1, int dim, int ctype)
{
    if (!P0 || !S || !P2 || (dim != 2 && dim != 3) || !(w > 0.0) || !std::isfinite(w))
        return nullptr;
    const double e = nk_tol.eps10;
    if (ctype < 0)
        ctype = w > 1.0 + e ? 5 : (w >= 1.0 - e ? 2 : 4);
    const double a = t0 ? *t0 : 0.0;
    const double b = t1 ? *t1 : a + nk_conic_len2(P0, S, P2, w, dim);
    if (!(b > a))
        return nullptr;
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, ctype, 2, 1, 1, 0, 0);
    if (!bs)
        return nullptr;
    nk_set_node_first(bs, a, P0, 1.0);
    nk_set_node_next(bs, &b, S, w);
    nk_set_node_next(bs, nullptr, P2, 1.0);
    bs->node = bs->node0;
    if (!bs->node0->t || !bs->noden->t) {
        nk_bs_free(&bs);
        return nullptr;
    }
    nk_set_bs_box(bs);
    return bs;
}

// Unit normal of the triangle P0 S P2 (3-D, or the z axis in 2-D): 0 when
// the points are collinear.
static int tri_normal(const double* P0, const double* S, const double* P2, int dim, double* N)
{
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    for (int k = 0; k < dim; ++k) {
        a[k] = S[k] - P0[k];
        b[k] = P2[k] - P0[k];
    }
    nk_v_cross(a, b, N);
    return nk_v_unit(N, 3) && nk_v_len(N, 3) > 0.0 ? 1 : 0;
}

NK_SPLINE* nk_bs_conic_4pt(const double* P0, const double* S, const double* P2, const double* M,
                           int dim)
{
    if (!P0 || !S || !P2 || !M || (dim != 2 && dim != 3))
        return nullptr;
    double N[3];
    if (!tri_normal(P0, S, P2, dim, N))
        return nullptr;
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, c[3] = {0, 0, 0}, X[3];
    for (int k = 0; k < dim; ++k) {
        a[k] = P2[k] - M[k];
        b[k] = S[k] - M[k];
        c[k] = P0[k] - M[k];
    }
    const double q1 = std::fabs(nk_v_dot(N, nk_v_cross(a, b, X), 3));
    const double q2 = std::fabs(nk_v_dot(N, nk_v_cross(b, c, X), 3));
    const double q3 = std::fabs(nk_v_dot(N, nk_v_cross(c, a, X), 3));
    const double h = 0.001 * (q1 + q2 + q3);
    double w = 1.0;
    if (q1 >= h && q2 >= h && q3 >= h && h > 0.0)
        w = q3 / (2.0 * std::sqrt(q1 * q2));
    // Within the tolerance of 1 the arc is a parabola, exactly.
    if (std::fabs(w - 1.0) <= nk_tol.eps10)
        w = 1.0;
    return nk_bs_conic(P0, S, P2, w, nullptr, nullptr, dim, -1);
}

NK_SPLINE* nk_bs_conic_rho(const double* P0, const double* S, const double* P2, double rho,
                           int dim)
{
    if (!(rho > 0.0 && rho < 1.0))
        return nullptr;
    const double e = nk_tol.eps10;
    int ctype = 2;
    if (rho < 0.5 - e)
        ctype = 4;
    else if (rho > 0.5 + e)
        ctype = 5;
    else
        rho = 0.5;
    return nk_bs_conic(P0, S, P2, rho / (1.0 - rho), nullptr, nullptr, dim, ctype);
}
