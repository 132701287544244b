// nk_bs_plane_x: where a spline's current span crosses a plane: a
// safeguarded Newton iteration on g(t) = (P - C(t)).N within the span,
// jumping to the span's ends when it wanders and handing over to Brent's
// root finder once a sign change is bracketed.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/faceface/nk_ff_math.h"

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

// Point C and derivative D of the spline at t for one variant: 0, -1 failed.
typedef int (*PlaneEval)(double t, NK_SPLINE* bs, NK_CPOINT* cpl);

// Whole-domain evaluation from the right.
static int whole_d1(double t, NK_SPLINE* bs, NK_CPOINT* cpl)
{
    if (is_pow(bs))
        return nk_eval_pow_bs(t, 1, bs, cpl);
    return nk_eval_bs_d1(t, bs, cpl->Pw, cpl->next->Pw) < 0 ? -1 : 0;
}

// Point-only evaluation for the bracketing root finder.
struct ZeroFn {
    NK_SPLINE* bs;
    const double* P;
    const double* N;
};
static double zero_fn(double t, void* data)
{
    ZeroFn* f = (ZeroFn*)data;
    const int dim = f->bs->dim;
    std::vector<double> C(2 * (size_t)dim + 2, 0.0);
    if (is_pow(f->bs)) {
        NK_CPOINT c0 = {}, c1 = {};
        c0.next = &c1;
        c0.Pw = C.data();
        c1.Pw = C.data() + dim + 1;
        if (nk_eval_pow_bs(t, 0, f->bs, &c0) < 0)
            return 0.0;
    } else if (nk_eval_bs_pt(t, f->bs, C.data()) < 0) {
        return 0.0;
    }
    return nk_v_difdot(f->P, C.data(), f->N, dim);
}

double nk_bs_plane_zeroin(NK_SPLINE* bs, double ta, double tb, double ga, double gb,
                          const double* P, const double* N, double tol)
{
    ZeroFn f = {bs, P, N};
    return nk_zeroin2(ta, tb, ga, gb, tol, zero_fn, &f);
}

// The safeguarded Newton iteration shared by the three variants on
// [lo, hi]. test_first: the tolerance test comes before the step (the
// derivative-list variant). Answers the iteration count, 0 on failure;
// *x holds the last iterate either way.
static int plane_iter(NK_SPLINE* bs, double lo, double hi, double* x, double tol,
                      const double* P, const double* N, NK_CPOINT* cpl, PlaneEval eval,
                      bool test_first, NK_NODE* keep)
{
    const int dim = bs->dim;
    PlaneFn f = {bs, P, N, cpl};
    int count = 0;
    bool done = false, have_prev = false;
    double t = *x, g = 0.0, prev_x = t, prev_g = 0.0;
    for (;;) {
        if (count == 14)
            t = hi;
        else if (count == 15)
            t = lo;
        bs->node = keep;
        if (eval(t, bs, cpl) < 0) {
            count = 0;
            break;
        }
        g = nk_v_difdot(P, cpl->Pw, N, dim);
        if (test_first && std::fabs(g) < tol) {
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
        double x1 = t + g / gp;
        const double h = t + g / (2.0 * gp);
        if (x1 < lo) {
            x1 = t > lo ? h : hi;
            x1 = std::max(x1, lo);
        } else if (x1 > hi) {
            x1 = t >= hi ? lo : h;
            x1 = std::min(x1, hi);
        }
        const double before = t;
        t = x1;
        ++count;
        if (!test_first && std::fabs(g) < tol)
            done = true;
        if (!done && count > 5 && have_prev &&
            ((prev_g > 0.0 && g < 0.0) || (prev_g < 0.0 && g > 0.0))) {
            bs->node = keep;
            t = test_first ? nk_zeroin2(prev_x, before, prev_g, g, tol, nk_bs_plane_fn, &f)
                           : nk_bs_plane_zeroin(bs, prev_x, before, prev_g, g, P, N, tol);
            done = true;
        }
        if (done)
            break;
        have_prev = true;
        prev_x = before;
        prev_g = g;
        if (count > 16) {
            count = 0;
            break;
        }
        if (!std::isfinite(t)) {
            count = 0;
            break;
        }
    }
    *x = t;
    return count;
}

// Room for the point and first derivative of a spline of dimension dim.
struct CplBuf {
    std::vector<double> w;
    NK_CPOINT c0 = {}, c1 = {};
    explicit CplBuf(int dim) : w(2 * (size_t)dim + 2, 0.0)
    {
        c0.next = &c1;
        c0.Pw = w.data();
        c1.Pw = w.data() + dim + 1;
    }
};

int nk_bs_plane_newton(NK_SPLINE* bs, double* t, const double* P, const double* N, double* out,
                       double tol)
{
    if (!bs || !t || !P || !N || !bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return 0;
    CplBuf buf(bs->dim);
    NK_NODE* keep = bs->node;
    double x = *t;
    const int count = plane_iter(bs, *bs->node0->t, *bs->noden->t, &x, tol, P, N, &buf.c0,
                                 whole_d1, false, keep);
    if (count > 0) {
        *t = x;
        if (out)
            nk_eval_bs_pt(x, bs, out);
    }
    return count;
}

int nk_bs_plane_newton_span(NK_SPLINE* bs, double* t, const double* P, const double* N,
                            double* out, double tol)
{
    if (!bs || !t || !P || !N || !bs->node || !bs->node->next || !bs->node->t ||
        !bs->node->next->t)
        return 0;
    CplBuf buf(bs->dim);
    NK_NODE* keep = bs->node;
    double x = *t;
    const int count = plane_iter(bs, *keep->t, *keep->next->t, &x, tol, P, N, &buf.c0, span_d1,
                                 false, keep);
    bs->node = keep;
    if (count > 0) {
        *t = x;
        if (out && span_d1(x, bs, &buf.c0) == 0)
            nk_v_copy(buf.c0.Pw, out, bs->dim);
        bs->node = keep;
    }
    return count;
}

int nk_bs_plane_newton_cpl(NK_SPLINE* bs, double* t, double tol, const double* P, const double* N,
                           NK_CPOINT* cpl)
{
    if (!cpl || !bs || !t || !bs->node || !bs->node->next || !bs->node->t || !bs->node->next->t)
        return 0;
    NK_NODE* keep = bs->node;
    double x = *t;
    const int count =
        plane_iter(bs, *keep->t, *keep->next->t, &x, tol, P, N, cpl, span_d1, true, keep);
    *t = x;
    bs->node = keep;
    if (count > 0) {
        span_d1(x, bs, cpl);
        bs->node = keep;
    }
    return count;
}

int nk_bs_plane_cross(NK_SPLINE* span, double* s, double tol, const double* R, const double* T,
                      NK_CPOINT* dl)
{
    return nk_bs_plane_newton_cpl(span, s, tol, R, T, dl);
}
