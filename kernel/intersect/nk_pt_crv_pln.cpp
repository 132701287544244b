// nk_pt_crv_pln: the parameter where a curve drawn on a surface through a
// parameter-space curve crosses a plane, by Newton steps with a bracketing
// fallback.
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>

namespace {

// The parameter curve, either a curve or one spline, on its surface.
struct PlnCrv {
    NK_SURFACE* srf;
    // One of crv and bs is set and the other is null; eval_at uses crv when it is there.
    NK_CURVE* crv;
    NK_SPLINE* bs;
    const double* P;
    const double* N;
    // The zero finder's callback can return only a number, so plane_fn reports a failed evaluation
    // by clearing this flag, which iterate sets beforehand and checks afterwards.
    int ok;
};

// uv, its derivative, S and the partials at t: 1, else 0.
int eval_at(PlnCrv* c, double t, double* uv, double* duv, double* S, double* Su, double* Sv)
{
    const int rc = c->crv ? nk_eval_crv_d1(t, c->crv, uv, duv) : nk_eval_bs_d1(t, c->bs, uv, duv);
    if (rc < 0)
        return 0;
    if (c->srf->stype == NK_POWER || c->srf->stype == NK_POWER01) {
        NK_DRV_NODE nd[3];
        NK_DRV_NODE* g = nk_set_drv_grid1(&nd[0], &nd[1], &nd[2], S, Su, Sv);
        return nk_eval_pow_srf_grid(uv[0], uv[1], 1, 1, c->srf, g) >= 0;
    }
    return nk_eval_srf_d1(uv[0], uv[1], c->srf, S, Su, Sv) >= 0;
}

// Distance from the surface point to the plane through P, measured along N and scaled by its
// length; its sign change marks the crossing.
double plane_fn(double t, void* data)
{
    PlnCrv* c = (PlnCrv*)data;
    double uv[2], duv[2], S[3], Su[3], Sv[3], W[3];
    if (!eval_at(c, t, uv, duv, S, Su, Sv)) {
        c->ok = 0;
        return 0.0;
    }
    nk_v_sub(c->P, S, W, 3);
    return nk_v_dot(W, c->N, 3);
}

// The Newton loop shared by both forms: iterations used, or 0. open: the
// curve may not wrap at its ends; plain: the spline form's bound rules.
int iterate(PlnCrv* c, double* t, double ta, double tb, bool open, bool spline, double tol)
{
    double x = *t, prev_x = x, prev_f = 0;
    bool wrapped = false;
    for (int k = 1; k <= 16; ++k) {
        // If fourteen steps have not converged, the curve form spends its last two evaluations on
        // the domain ends, tb and then ta.
        if (!spline && k == 15)
            x = tb;
        else if (!spline && k == 16)
            x = ta;
        double uv[2], duv[2], S[3], Su[3], Sv[3], W[3], Ss[3];
        if (!eval_at(c, x, uv, duv, S, Su, Sv))
            return 0;
        nk_v_sub(c->P, S, W, 3);
        const double f = nk_v_dot(W, c->N, 3);
        nk_v_lin2(duv[0], Su, duv[1], Sv, Ss, 3);
        // By the chain rule Ss is the space curve's derivative. Because f is measured from S to P,
        // its derivative is -g, so the Newton step is x + f / g: f = 0.2 and g = 4 move x by 0.05.
        const double g = nk_v_dot(Ss, c->N, 3);
        // A curve almost parallel to the plane has no usable step; written as a negation, the test
        // also rejects a NaN.
        if (!(std::fabs(g) >= nk_tol.sqrt_eps))
            return 0;
        const double xn = x + f / g;
        if (!std::isfinite(xn))
            return 0;
        const bool hit = std::fabs(f) < tol;
        // The residual is tested at x, but the answer is the further Newton point xn, held to the
        // range.
        if (hit && !spline) {
            *t = nk_v_clamp(xn, ta, tb);
            return k;
        }
        const double x_this = x;
        if (xn < ta) {
            // A step past an end first stops at that end, and only a second one from there wraps
            // to the other end. The curve form wraps at most once and not when open; the spline
            // form has no such limit, but does not wrap on a hit.
            if (x <= ta && (spline ? !hit : true)) {
                if (!spline && (open || wrapped))
                    return 0;
                x = tb;
                wrapped = true;
            } else {
                x = ta;
            }
        } else if (xn > tb) {
            if (x >= tb && (spline ? !hit : true)) {
                if (!spline && (open || wrapped))
                    return 0;
                x = ta;
                wrapped = true;
            } else {
                x = tb;
            }
        } else {
            x = xn;
        }
        if (hit) {
            *t = x;
            return k;
        }
        // From the sixth step on, a sign change between successive evaluations gives a bracket,
        // which goes to the root finder. The ends are sorted, and their values must be swapped
        // along with them.
        if (k >= 6 && k > 1 && f * prev_f < 0) {
            c->ok = 1;
            const double lo = prev_x < x_this ? prev_x : x_this;
            const double hi = prev_x < x_this ? x_this : prev_x;
            const double flo = prev_x < x_this ? prev_f : f;
            const double fhi = prev_x < x_this ? f : prev_f;
            const double r = nk_zeroin2(lo, hi, flo, fhi, tol, plane_fn, c);
            if (!c->ok)
                return 0;
            *t = r;
            return k;
        }
        prev_x = x_this;
        prev_f = f;
    }
    return 0;
}

}  // namespace

int nk_pt_crv_pln_it(NK_SURFACE* srf, NK_CURVE* pc, double* t, const double* P, const double* N,
                     double* uv, double* S, double tol)
{
    if (!srf || !pc || !pc->bs0 || !t || !P || !N)
        return 0;
    double dom[2];
    if (nk_domain(pc, dom) != 0)
        return 0;
    PlnCrv c = {srf, pc, nullptr, P, N, 1};
    double x = *t;
    const int k = iterate(&c, &x, dom[0], dom[1], pc->form == 0, false, tol);
    if (k)
        *t = x;
    // uv and S are filled even when the iteration failed, and then belong to the unchanged
    // starting parameter.
    double duv[2], Su[3], Sv[3], uvl[2], Sl[3];
    if (eval_at(&c, *t, uvl, duv, Sl, Su, Sv)) {
        if (uv)
            nk_v_copy(uvl, uv, 2);
        if (S)
            nk_v_copy(Sl, S, 3);
    }
    return k;
}

int nk_pt_crv_pln_it2(NK_SURFACE* srf, NK_SPLINE* pc, double* t, const double* P,
                      const double* N, double* uv, double* S, double tol)
{
    if (!srf || !pc || !pc->node0 || !pc->noden || !t || !P || !N)
        return 0;
    PlnCrv c = {srf, nullptr, pc, P, N, 1};
    double x = *t;
    // Unlike the curve form, a failure here leaves t, uv and S as they were.
    const int k = iterate(&c, &x, *pc->node0->t, *pc->noden->t, false, true, tol);
    if (!k)
        return 0;
    double duv[2], Su[3], Sv[3], uvl[2], Sl[3];
    if (!eval_at(&c, x, uvl, duv, Sl, Su, Sv))
        return 0;
    *t = x;
    if (uv)
        nk_v_copy(uvl, uv, 2);
    if (S)
        nk_v_copy(Sl, S, 3);
    return k;
}
