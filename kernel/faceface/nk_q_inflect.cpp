// nk_q_inflect: the inflection of a cubic span, in the plane of a normal or
// in 2D: in closed form from the control legs for a polynomial span, by a
// root search on the curvature sign for a rational one or a higher degree.
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>

namespace {

// N.(x x y), or the 2D cross product.
double det_n(const double* x, const double* y, const double* N, int dim)
{
    if (dim == 2)
        return x[0] * y[1] - x[1] * y[0];
    return N[0] * (x[1] * y[2] - x[2] * y[1]) + N[1] * (x[2] * y[0] - x[0] * y[2]) +
           N[2] * (x[0] * y[1] - x[1] * y[0]);
}

}  // namespace

double nk_inflect_fn(double t, void* data)
{
    const NK_INFLECT_DATA* d = (const NK_INFLECT_DATA*)data;
    double P[17], D1[17], D2[17];
    double* rows[3] = {P, D1, D2};
    if (d->bs->dim > 16 || nk_eval_bs_span(t, 2, d->bs, rows) != 0)
        return NAN;
    return det_n(D1, D2, d->N, d->bs->dim);
}

int nk_bs_span_inflect_rat(NK_SPLINE* bs, const double* N, double ta, double tb, double* t)
{
    NK_INFLECT_DATA d = {bs, N};
    double x = (ta + tb) / 2.0;
    if (!nk_zeroin_near(ta, tb, &x, nk_inflect_fn, 0.01 * nk_tol.dist, &d))
        return 0;
    *t = x;
    return 1;
}

int nk_bs_span_inflect(NK_SPLINE* bs, const double* N, double* P, double* t)
{
    if (!bs || bs->m < 3 || (bs->dim != 2 && (bs->dim != 3 || !N)) || !bs->node ||
        !bs->node->next || !bs->node->t || !bs->node->next->t)
        return 0;
    const double ta = *bs->node->t, tb = *bs->node->next->t;
    if (!(tb > ta))
        return 0;
    const int dim = bs->dim;
    double s = -1.0;
    bool found = false;
    double at = ta;
    if (bs->m == 3) {
        NK_SPLINE* bez = nk_bs_get_bez(bs, nullptr);
        if (!bez)
            return 0;
        // The legs of the plain points, not of homogeneous ones.
        if (bez->rat == -1)
            nk_bs_to_nonhom(bez);
        const double* Q[4];
        NK_NODE* p = bez->node0;
        for (int i = 0; i < 4; ++i, p = p->next)
            Q[i] = p->Pw;
        double d1[3], d2[3], d3[3];
        for (int c = 0; c < dim; ++c) {
            d1[c] = Q[1][c] - Q[0][c];
            d2[c] = Q[2][c] - Q[1][c];
            d3[c] = Q[3][c] - Q[2][c];
        }
        nk_bs_bez_free(&bez);
        const double A = det_n(d1, d2, N, dim), B = det_n(d1, d3, N, dim) / 2.0;
        const double C = det_n(d2, d3, N, dim);
        const double eps = nk_tol.sqrt_eps;
        // The curvature sign runs as A (1-s)^2 + 2 B s (1-s) + C s^2: a
        // change of sign needs A and C of opposite signs.
        if (std::fabs(A) < eps || std::fabs(C) < eps || (A > 0) == (C > 0))
            return 0;
        if (bs->rat) {
            found = nk_bs_span_inflect_rat(bs, N, ta, tb, &at) == 1;
        } else {
            const double l = A - B, h = C + A - 2.0 * B;
            if (std::fabs(h) >= eps) {
                const double r = std::sqrt(B * B - A * C);
                s = (l + r) / h;
                if (!(s >= 0.0 && s <= 1.0))
                    s = (l - r) / h;
            } else if (std::fabs(l) > eps) {
                s = A / (2.0 * l);
            }
            found = s >= 0.0 && s <= 1.0;
            at = ta + s * (tb - ta);
        }
    } else {
        found = nk_bs_span_inflect_rat(bs, N, ta, tb, &at) == 1;
    }
    if (!found)
        return 0;
    double* rows[1] = {P};
    if (nk_eval_bs_span(at, 0, bs, rows) != 0)
        return 0;
    *t = at;
    return 1;
}
