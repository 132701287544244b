// nk_gen_iter: a damped Newton frame over parameters of splines, curves and
// surfaces. The caller's callbacks give the objective and the targets; the
// frame walks every parameter towards its target span by span, keeping the
// objects' current span cursors in step, and halves the step while the
// objective does not improve. nk_srf_foot_gen is its foot-point client.
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>

namespace {

// One parameter of the context: what it runs on and where its value, target,
// wrap flag and side code live.
struct Axis {
    int kind;             // 0 spline, 1 curve, 2 surface u, 3 surface v
    NK_SPLINE* bs;        // kinds 0 and 1: the spline holding the span
    NK_CURVE* crv;        // kind 1
    NK_SURFACE* srf;      // kinds 2 and 3
    double* val;
    double* target;
    int wrap;
    int side;             // -1 at the current span's start, 1 at its end, 0 inside
    double* other;        // kinds 2 and 3: the surface's other parameter
};

struct Saved {
    double val;
    int side;
    NK_SPLINE* bs;        // spans are saved too: a restored value must lie
    NK_NODE* node;        // in the span the objects point at
    NK_SNODE* snode;
};

double knot_tol()
{
    return nk_tol.knot > 0.0 ? nk_tol.knot : 1e-10;
}

// ---- spans of one axis -------------------------------------------------------

void span(const Axis& a, double* lo, double* hi)
{
    if (a.kind <= 1) {
        NK_NODE* nd = a.bs->node;
        *lo = *nd->t;
        *hi = *nd->next->t;
    } else if (a.kind == 2) {
        NK_SNODE* nd = a.srf->node;
        *lo = *nd->u;
        *hi = *nd->unext->u;
    } else {
        NK_SNODE* nd = a.srf->node;
        *lo = *nd->v;
        *hi = *nd->vnext->v;
    }
}

void domain(const Axis& a, double* d0, double* d1)
{
    if (a.kind <= 1) {
        *d0 = *a.bs->node0->t;
        *d1 = *a.bs->noden->t;
    } else if (a.kind == 2) {
        *d0 = *a.srf->node0->u;
        *d1 = *a.srf->noden->u;
    } else {
        *d0 = *a.srf->node0->v;
        *d1 = *a.srf->noden->v;
    }
}

// The span holding t (t inside the domain).
void locate(Axis& a, double t)
{
    if (a.kind <= 1) {
        nk_bs_find_span(t, a.bs);
        return;
    }
    if (a.kind == 2)
        nk_srf_find_span(t, *a.other, a.srf);
    else
        nk_srf_find_span(*a.other, t, a.srf);
}

// Moves to the previous (dir -1) or next (+1) span of non-zero length: 1,
// or 0 at the domain's first or last span (nothing moved).
int step_span(Axis& a, int dir)
{
    double d0, d1;
    domain(a, &d0, &d1);
    if (a.kind <= 1) {
        NK_NODE* nd = a.bs->node;
        if (dir < 0) {
            while (*nd->t > d0) {
                nd = nd->prev;
                if (*nd->next->t > *nd->t) {
                    a.bs->node = nd;
                    return 1;
                }
            }
            return 0;
        }
        for (;;) {
            nd = nd->next;
            if (!nd->next || *nd->t >= d1)
                return 0;
            if (*nd->next->t > *nd->t) {
                a.bs->node = nd;
                return 1;
            }
        }
    }
    NK_SNODE* nd = a.srf->node;
    if (a.kind == 2) {
        if (dir < 0) {
            while (*nd->u > d0) {
                nd = nd->uprev;
                if (*nd->unext->u > *nd->u) {
                    a.srf->node = nd;
                    return 1;
                }
            }
            return 0;
        }
        for (;;) {
            nd = nd->unext;
            if (!nd->unext || *nd->u >= d1)
                return 0;
            if (*nd->unext->u > *nd->u) {
                a.srf->node = nd;
                return 1;
            }
        }
    }
    if (dir < 0) {
        while (*nd->v > d0) {
            nd = nd->vprev;
            if (*nd->vnext->v > *nd->v) {
                a.srf->node = nd;
                return 1;
            }
        }
        return 0;
    }
    for (;;) {
        nd = nd->vnext;
        if (!nd->vnext || *nd->v >= d1)
            return 0;
        if (*nd->vnext->v > *nd->v) {
            a.srf->node = nd;
            return 1;
        }
    }
}

// Past the domain's start (dir -1) or end (+1) with wrapping: the other end
// of the domain, or for a curve the neighbouring spline of the ring.
void wrap_around(Axis& a, int dir)
{
    if (a.kind == 1) {
        a.bs = dir < 0 ? a.bs->prev : a.bs->next;
        a.crv->bs = a.bs;
    }
    double d0, d1;
    domain(a, &d0, &d1);
    *a.val = dir < 0 ? d1 : d0;
    locate(a, *a.val);
    a.side = dir < 0 ? 1 : -1;
}

// Clamps the value into the domain, makes the span holding it current and
// sets the side code.
void set_side(Axis& a)
{
    double d0, d1, lo, hi;
    domain(a, &d0, &d1);
    double tk = knot_tol();
    if (*a.val > d1) {
        *a.val = d1;
        locate(a, d1);
        a.side = 1;
        return;
    }
    if (*a.val < d0) {
        *a.val = d0;
        locate(a, d0);
        a.side = -1;
        return;
    }
    locate(a, *a.val);
    span(a, &lo, &hi);
    a.side = std::fabs(*a.val - lo) <= tk ? -1 : std::fabs(*a.val - hi) <= tk ? 1 : 0;
}

// Moves one parameter by lambda towards its target, span by span.
void move(Axis& a, double lambda)
{
    double c = *a.val, g = *a.target, lo, hi;
    double tk = knot_tol();
    span(a, &lo, &hi);
    double nv = c + (g - c) * lambda;
    if (g >= lo && g <= hi) {
        *a.val = nv;
        a.side = std::fabs(nv - lo) <= tk ? -1 : std::fabs(nv - hi) <= tk ? 1 : 0;
        return;
    }
    if (g < lo) {
        if (a.side != -1) {
            if (nv < lo + tk) {
                *a.val = lo;
                a.side = -1;
            } else {
                *a.val = nv;
                a.side = 0;
            }
        } else if (step_span(a, -1)) {
            span(a, &lo, &hi);
            *a.val = hi;
            a.side = 1;
        } else if (a.wrap >= 1) {
            wrap_around(a, -1);
        } else {
            *a.val = lo;
            a.side = -1;
        }
        return;
    }
    if (a.side != 1) {
        if (nv <= hi - tk) {
            *a.val = nv;
            a.side = 0;
        } else {
            *a.val = hi;
            a.side = 1;
        }
    } else if (step_span(a, 1)) {
        span(a, &lo, &hi);
        *a.val = lo;
        a.side = -1;
    } else if (a.wrap >= 1) {
        wrap_around(a, 1);
    } else {
        *a.val = hi;
        a.side = 1;
    }
}

// The largest fraction of the step that keeps every parameter at most a
// thousandth of a span beyond its current span.
double lambda_of(Axis* ax, int n)
{
    double lambda = 1.0;
    for (int i = 0; i < n; ++i) {
        double c = *ax[i].val, g = *ax[i].target, lo, hi;
        span(ax[i], &lo, &hi);
        if (g > hi) {
            double l = (hi + 0.001 * (hi - lo) - c) / (g - c);
            if (l < lambda)
                lambda = l;
        } else if (g < lo) {
            double l = (c - lo + 0.001 * (hi - lo)) / (c - g);
            if (l < lambda)
                lambda = l;
        }
    }
    return lambda;
}

void save(Axis* ax, int n, Saved* s)
{
    for (int i = 0; i < n; ++i) {
        s[i].val = *ax[i].val;
        s[i].side = ax[i].side;
        s[i].bs = ax[i].bs;
        s[i].node = ax[i].bs ? ax[i].bs->node : nullptr;
        s[i].snode = ax[i].srf ? ax[i].srf->node : nullptr;
    }
}

void restore(Axis* ax, int n, const Saved* s)
{
    for (int i = 0; i < n; ++i) {
        *ax[i].val = s[i].val;
        ax[i].side = s[i].side;
        ax[i].bs = s[i].bs;
        if (ax[i].bs) {
            ax[i].bs->node = s[i].node;
            if (ax[i].crv)
                ax[i].crv->bs = ax[i].bs;
        }
        if (ax[i].srf)
            ax[i].srf->node = s[i].snode;
    }
}

// The context's parameters as axes; -1 when it holds more than the save
// areas or misses an object.
int gather(NK_GEN_ITER* ctx, Axis* ax)
{
    if (ctx->nBs < 0 || ctx->nCrv < 0 || ctx->nSrf < 0 || ctx->nBs > NK_GEN_ITER_MAX ||
        ctx->nCrv > NK_GEN_ITER_MAX || ctx->nSrf > NK_GEN_ITER_MAX)
        return -1;
    int n = 0;
    for (int i = 0; i < ctx->nBs; ++i) {
        if (!ctx->bs || !ctx->bs[i] || !ctx->bs[i]->node0)
            return -1;
        ax[n++] = {0, ctx->bs[i], nullptr, nullptr, &ctx->bsT[i], &ctx->bsTarget[i],
                   ctx->bsWrap ? ctx->bsWrap[i] : 0, 0, nullptr};
    }
    for (int i = 0; i < ctx->nCrv; ++i) {
        NK_CURVE* c = ctx->crv ? ctx->crv[i] : nullptr;
        if (!c || !c->bs0)
            return -1;
        if (!c->bs)
            c->bs = c->bs0;
        ax[n++] = {1, c->bs, c, nullptr, &ctx->crvT[i], &ctx->crvTarget[i],
                   ctx->crvWrap ? ctx->crvWrap[i] : 0, 0, nullptr};
    }
    for (int i = 0; i < ctx->nSrf; ++i) {
        NK_SURFACE* s = ctx->srf ? ctx->srf[i] : nullptr;
        if (!s || !s->node0)
            return -1;
        if (!s->node)
            s->node = s->node0;
        ax[n++] = {2, nullptr, nullptr, s, &ctx->srfU[i], &ctx->srfUTarget[i],
                   ctx->uWrap ? ctx->uWrap[i] : 0, 0, &ctx->srfV[i]};
        ax[n++] = {3, nullptr, nullptr, s, &ctx->srfV[i], &ctx->srfVTarget[i],
                   ctx->vWrap ? ctx->vWrap[i] : 0, 0, &ctx->srfU[i]};
    }
    return n;
}

// ---- the foot-point client ------------------------------------------------------

struct FootData {
    const double* P;
    double du, dv;
    double scale;
};

void foot_eval(NK_GEN_ITER* ctx)
{
    FootData* fd = (FootData*)ctx->user;
    NK_SURFACE* S = ctx->srf[0];
    double X[3], Su[3], Sv[3], Suu[3], Suv[3], Svv[3], q[3];
    if (nk_eval_srf_d2(ctx->srfU[0], ctx->srfV[0], S, X, Su, Sv, Suu, Suv, Svv) < 0) {
        ctx->error = 1;
        return;
    }
    for (int k = 0; k < 3; ++k)
        q[k] = fd->P[k] - X[k];
    double a11 = nk_v_dot(Su, Su, 3) - nk_v_dot(q, Suu, 3);
    double a12 = nk_v_dot(Su, Sv, 3) - nk_v_dot(q, Suv, 3);
    double a22 = nk_v_dot(Sv, Sv, 3) - nk_v_dot(q, Svv, 3);
    double b1 = nk_v_dot(q, Su, 3), b2 = nk_v_dot(q, Sv, 3);
    double su = nk_v_dot(Su, Su, 3), sv = nk_v_dot(Sv, Sv, 3);
    double det = a11 * a22 - a12 * a12;
    if (det == 0.0 || su <= 0.0 || sv <= 0.0) {
        ctx->error = 1;
        return;
    }
    fd->du = (a22 * b1 - a12 * b2) / det;
    fd->dv = (a11 * b2 - a12 * b1) / det;
    // The squared sine of the angle between q and the normal, over sqrt_eps:
    // 1 is the tolerance of the frame.
    ctx->value = ((b2 * b2 / sv + b1 * b1 / su) / (nk_v_dot(q, q, 3) + 1e-12)) * fd->scale;
}

void foot_step(NK_GEN_ITER* ctx)
{
    FootData* fd = (FootData*)ctx->user;
    ctx->srfUTarget[0] = ctx->srfU[0] + fd->du;
    ctx->srfVTarget[0] = ctx->srfV[0] + fd->dv;
}

}  // namespace

int nk_gen_iter(NK_GEN_ITER* ctx)
{
    if (!ctx || !ctx->eval || !ctx->step)
        return -1;
    Axis ax[4 * NK_GEN_ITER_MAX];
    Saved sv[4 * NK_GEN_ITER_MAX];
    ctx->error = 0;
    int n = gather(ctx, ax);
    if (n < 0)
        return -1;
    for (int i = 0; i < n; ++i)
        set_side(ax[i]);
    ctx->eval(ctx);
    if (ctx->error)
        return -1;
    double best = ctx->value;
    for (int outer = 0; ctx->extraRounds > 0 && outer < ctx->maxSteps; ++outer) {
        ctx->step(ctx);
        if (ctx->error)
            return -1;
        double lambda = lambda_of(ax, n);
        save(ax, n, sv);
        for (;;) {
            for (int i = 0; i < n; ++i)
                move(ax[i], lambda);
            ctx->eval(ctx);
            if (ctx->error)
                return -1;
            if (best < 1.0)
                --ctx->extraRounds;
            if (ctx->value >= best && lambda > 0.1 && ctx->extraRounds > 0) {
                restore(ax, n, sv);
                lambda *= 0.5;
                continue;
            }
            break;
        }
        if (ctx->value < best)
            best = ctx->value;
    }
    return std::fabs(ctx->value) <= 1.0 ? 0 : 1;
}

int nk_srf_foot_gen(NK_SURFACE* S, const double* P, double* u, double* v, double* Q)
{
    if (!S || !P || !u || !v)
        return -1;
    NK_GEN_ITER ctx{};
    FootData fd{P, 0.0, 0.0, 1.0 / std::ldexp(1.0, -26)};
    NK_SURFACE* srf[1] = {S};
    int uw[1] = {1}, vw[1] = {1};
    double U[1] = {*u}, V[1] = {*v}, UT[1] = {*u}, VT[1] = {*v};
    ctx.nSrf = 1;
    ctx.srf = srf;
    ctx.uWrap = uw;
    ctx.vWrap = vw;
    ctx.srfU = U;
    ctx.srfV = V;
    ctx.srfUTarget = UT;
    ctx.srfVTarget = VT;
    ctx.step = foot_step;
    ctx.eval = foot_eval;
    ctx.user = &fd;
    ctx.maxSteps = 20;
    ctx.extraRounds = 2;
    int r = nk_gen_iter(&ctx);
    if (r < 0)
        return -1;
    *u = U[0];
    *v = V[0];
    if (Q && nk_eval_srf_pt(*u, *v, S, Q) < 0)
        return -1;
    return r;
}
