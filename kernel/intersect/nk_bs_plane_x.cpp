// nk_bs_plane_x: where a spline's current span crosses a plane: a
// safeguarded Newton iteration on g(t) = (P - C(t)).N within the span,
// jumping to the span's ends when it wanders and handing over to Brent's
// root finder once a sign change is bracketed.
#include "kernel/spline/nk_spline_num.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
struct PlaneFn {
    NK_SPLINE* bs;
    const double* P;
    const double* N;
    NK_CPOINT* cpl;
};
}  // namespace

static bool is_pow(const NK_SPLINE* bs)
{
    return bs->ctype == NK_POWER || bs->ctype == NK_POWER01;
}

// Point and first derivative of the current span at t into the list.
static int span_d1(double t, NK_SPLINE* bs, NK_CPOINT* cpl)
{
    if (is_pow(bs))
        return nk_eval_pow_bs(t, 1, bs, cpl);
    return nk_eval_bs_span_cpl(t, 1, bs, cpl) == 0 ? 0 : -1;
}

double nk_bs_plane_fn(double t, void* data)
{
    PlaneFn* f = (PlaneFn*)data;
    if (span_d1(t, f->bs, f->cpl) < 0)
        return 0.0;
    return nk_v_difdot(f->P, f->cpl->Pw, f->N, f->bs->dim);
}

int nk_bs_plane_newton_cpl(NK_SPLINE* bs, double* t, double tol, const double* P, const double* N,
                           NK_CPOINT* cpl)
{
    if (!cpl || !bs || !t || !bs->node || !bs->node->next || !bs->node->t || !bs->node->next->t)
        return 0;
    NK_NODE* keep = bs->node;
    const int dim = bs->dim;
    const double lo = *bs->node->t, hi = *bs->node->next->t;
    PlaneFn f = {bs, P, N, cpl};
    int count = 0;
    bool done = false, have_prev = false;
    double x = *t, g = 0.0, prev_x = x, prev_g = 0.0;
    for (;;) {
        if (count == 14)
            x = hi;
        else if (count == 15)
            x = lo;
        bs->node = keep;
        if (span_d1(x, bs, cpl) < 0) {
            count = 0;
            break;
        }
        g = nk_v_difdot(P, cpl->Pw, N, dim);
        if (std::fabs(g) < tol) {
            done = true;
            // Already on the plane counts as found.
            count = std::max(count, 1);
            break;
        }
        const double gp = nk_v_dot(cpl->next->Pw, N, dim);
        if (!(std::fabs(gp) >= nk_tol.sqrt_eps)) {
            count = 0;
            break;
        }
        double x1 = x + g / gp;
        const double h = x + g / (2.0 * gp);
        if (x1 < lo) {
            x1 = x > lo ? h : hi;
            x1 = std::max(x1, lo);
        } else if (x1 > hi) {
            x1 = x >= hi ? lo : h;
            x1 = std::min(x1, hi);
        }
        const double before = x;
        x = x1;
        ++count;
        if (count > 5 && have_prev && ((prev_g > 0.0 && g < 0.0) || (prev_g < 0.0 && g > 0.0))) {
            x = nk_zeroin2(prev_x, before, prev_g, g, tol, nk_bs_plane_fn, &f);
            done = true;
            break;
        }
        have_prev = true;
        prev_x = before;
        prev_g = g;
        if (count > 16) {
            if (!done)
                count = 0;
            break;
        }
        if (!std::isfinite(x)) {
            count = 0;
            break;
        }
    }
    if (count > 0) {
        *t = x;
        bs->node = keep;
        span_d1(x, bs, cpl);
    } else {
        *t = x;
    }
    bs->node = keep;
    return count;
}

int nk_bs_plane_cross(NK_SPLINE* span, double* s, double tol, const double* R, const double* T,
                      NK_CPOINT* dl)
{
    return nk_bs_plane_newton_cpl(span, s, tol, R, T, dl);
}
