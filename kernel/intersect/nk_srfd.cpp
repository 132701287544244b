// nk_srfd: a surface bound to the caller's buffers for one point on it,
// the parameter step that wraps periodic directions and stays in a box, the
// iterations for the foot of a point on a surface, on the curve a pedge
// draws on its surface and on the intersection of two surfaces, and the
// signed distance from a point to an analytic surface.
#include "kernel/faceface/nk_bs_alg.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_pcrv.h"

#include "src/nk/nk_fit_edge.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>
#include <utility>

void nk_srfd_bind(NK_SURFACE* srf, double* uv, double* P, double* Su, double* Sv, double* N,
                  NK_DRV_NODE* grid, NK_MMBOX* box, NK_SRFD* rec)
{
    rec->srf = srf;
    rec->uv = uv;
    rec->P = P;
    rec->Su = Su;
    rec->Sv = Sv;
    rec->N = N;
    rec->grid = grid;
    rec->box = box;
    if (grid) {
        grid->Pw = P;
        if (grid->unext)
            grid->unext->Pw = Su;
        if (grid->vnext)
            grid->vnext->Pw = Sv;
    }
}

void nk_uv_step_wrap(double* uv, const double* duv, const NK_MMBOX* box, NK_SURFACE* srf)
{
    const double lo[2] = {*srf->node0->u, *srf->node0->v};
    const double hi[2] = {*srf->noden->u, *srf->noden->v};
    const int form[2] = {srf->formu, srf->formv};
    for (int k = 0; k < 2; ++k) {
        double x = uv[k] + duv[k];
        const double period = hi[k] - lo[k];
        // Whole periods only: a value on the domain's end stays there.
        if (form[k] == 2 && period > 0 && std::isfinite(x)) {
            if (x < lo[k])
                x += period * std::ceil((lo[k] - x) / period);
            else if (x > hi[k])
                x -= period * std::ceil((x - hi[k]) / period);
        }
        if (box)
            x = nk_v_clamp(x, box->min[k], box->max[k]);
        else
            x = nk_v_clamp(x, lo[k] - 1e-10, hi[k] + 1e-10);
        uv[k] = x;
    }
}

// Position and first partials at rec's (u, v): 1, or 0 when the
// evaluation fails.
static int eval_d1(NK_SRFD* rec)
{
    NK_SURFACE* s = rec->srf;
    if (s->stype == NK_POWER || s->stype == NK_POWER01) {
        NK_DRV_GRID1 g;
        NK_DRV_NODE* o = nk_init_drv_grid1(&g);
        if (nk_eval_pow_srf_grid(rec->uv[0], rec->uv[1], 1, 1, s, o) < 0)
            return 0;
        nk_v_copy(o->Pw, rec->P, 3);
        nk_v_copy(o->unext->Pw, rec->Su, 3);
        nk_v_copy(o->vnext->Pw, rec->Sv, 3);
        return 1;
    }
    return nk_eval_srf_d1(rec->uv[0], rec->uv[1], s, rec->P, rec->Su, rec->Sv) >= 0;
}

int nk_srfd_foot(const double* P, NK_SRFD* rec, double* Q, double tol)
{
    if (!P || !rec || !rec->srf || rec->srf->dim != 3 || !rec->srf->node0 || !rec->srf->noden)
        return 0;
    const bool stall = tol <= 0;
    if (tol > 0)
        tol = std::fmax(tol, 1e-6);
    else if (tol < -1e-6)
        tol = -1e-6;
    const double tol2 = tol * tol;
    // A step shorter than this share of the domain is the parameters'
    // rounding.
    const double width[2] = {*rec->srf->noden->u - *rec->srf->node0->u,
                             *rec->srf->noden->v - *rec->srf->node0->v};
    double prev = 1e10, dist2 = 0.0, N[3], W[3];
    int converged = 0;
    bool polished = false;
    int it = 0;
    for (it = 1; it <= 17 && !converged; ++it) {
        if (!eval_d1(rec))
            return 0;
        nk_v_cross(rec->Su, rec->Sv, N);
        if (!(nk_v_len_sq(N, 3) >= nk_tol.eps))
            return 0;
        nk_v_unit(N, 3);
        if (rec->N)
            nk_v_copy(N, rec->N, 3);
        nk_v_sub(P, rec->P, W, 3);
        nk_v_add_sc(P, -nk_v_dot(W, N, 3), N, Q, 3);
        dist2 = nk_v_dist_sq(rec->P, Q, 3);
        double ab[2];
        const bool solved = nk_slv_pt_2vec(Q, rec->P, rec->Su, rec->Sv, ab);
        // A gap this far under the tolerance is a found foot on a model of
        // unit size, where it is a few billionths of the parameters; on a
        // model a hundredth that size the same gap is a hundred times as
        // many, and points that agree to the parameters' rounding at unit
        // size (a vertex on a knot line) part. One more step, while the
        // parameters still move by more than their rounding, takes the
        // foot there: the steps converge quadratically.
        if (dist2 <= 1e-5 * tol2 &&
            (!solved || polished ||
             (std::fabs(ab[0]) <= 1e-12 * width[0] && std::fabs(ab[1]) <= 1e-12 * width[1])))
            return it;
        if (!solved)
            return 0;
        polished = dist2 <= 1e-5 * tol2;
        nk_uv_step_wrap(rec->uv, ab, rec->box, rec->srf);
        if (dist2 <= tol2) {
            converged = !stall || dist2 >= prev;
            prev = dist2 / 4;
        }
    }
    --it;
    if (!converged && !(dist2 <= (nk_v_len(rec->P, 3) + 1) * nk_tol.eps10))
        return 0;
    if (!eval_d1(rec))
        return 0;
    nk_v_cross(rec->Su, rec->Sv, N);
    if (nk_v_unit(N, 3)) {
        if (rec->N)
            nk_v_copy(N, rec->N, 3);
        nk_v_sub(P, rec->P, W, 3);
        nk_v_add_sc(P, -nk_v_dot(W, N, 3), N, Q, 3);
    }
    return it;
}

int nk_srfd_fd(NK_SRFD* rec)
{
    NK_SURFACE* s = rec->srf;
    NK_SNODE* n0 = s->node0;
    NK_SNODE* nu = n0->unext;
    NK_SNODE* nv = n0->vnext;
    const int hom = s->ratu == -1 || s->ratv == -1;
    auto point = [&](const NK_SNODE* n, double* out) {
        for (int c = 0; c < 3; ++c)
            out[c] = hom ? n->Pw[c] / n->Pw[s->dim] : n->Pw[c];
    };
    point(n0, rec->P);
    rec->uv[0] = *n0->u;
    rec->uv[1] = *n0->v;
    if (!nu || !nv)
        return 0;
    const double hu = *nu->u - *n0->u, hv = *nv->v - *n0->v;
    if (hu < 1e-10 || hv < 1e-10)
        return 0;
    double Pu[3], Pv[3];
    point(nu, Pu);
    point(nv, Pv);
    for (int c = 0; c < 3; ++c) {
        rec->Su[c] = (Pu[c] - rec->P[c]) / hu;
        rec->Sv[c] = (Pv[c] - rec->P[c]) / hv;
    }
    nk_v_cross(rec->Su, rec->Sv, rec->N);
    const double len = nk_v_len(rec->N, 3);
    if (!(len > nk_tol.eps10)) {
        nk_v_zero(rec->N, 3);
        return 0;
    }
    nk_v_scale(1.0 / len, rec->N, rec->N, 3);
    return 1;
}

double nk_d_pt_circle(const double* P, const double* C, const double* A, double R, int dim)
{
    double V[3];
    nk_v_sub(P, C, V, dim == 2 ? 2 : 3);
    if (dim == 2)
        return std::fabs(nk_v_len(V, 2) - R);
    const double vv = nk_v_len_sq(V, 3), h = nk_v_dot(V, A, 3);
    return std::sqrt(std::fabs(vv + R * (R - 2 * std::sqrt(std::fabs(vv - h * h)))));
}

// Signed distance to the infinite cone through the circles (A0, r0) and
// (A0 + h axis, r1), r0 <= r1: the foot of P on the axis is moved along
// the axis onto P's normal line of the cone.
static double d_pt_cone(const double* P, const double* A0, const double* axis, double r0,
                        double r1, double h)
{
    const double k = (r1 - r0) / h;
    double V[3], F[3], X[3];
    nk_v_sub(P, A0, V, 3);
    const double c = nk_v_dot(V, axis, 3);
    nk_v_add_sc(A0, c, axis, F, 3);
    const double d = nk_v_dist(P, F, 3);
    const double rho = ((h - c) * r0 + c * r1) / h;
    if (d < nk_tol.eps)
        nk_v_copy(F, X, 3);
    else
        nk_v_add_sc(F, rho > 0 ? d * k : -d * k, axis, X, 3);
    nk_v_sub(X, A0, V, 3);
    const double c2 = nk_v_dot(V, axis, 3);
    return nk_v_dist(P, X, 3) - std::fabs(((h - c2) * r0 + c2 * r1) / h) / std::sqrt(k * k + 1);
}

double nk_d_pt_srf(const double* P, NK_SURFACE* srf, int* err)
{
    *err = 0;
    const int kind = srf ? nk_srf_ana_kind(srf) : 0;
    int e = 0;
    NK_SRF_ANA* a = nullptr;
    if (kind == 1 || kind == 21 || (kind >= 2 && kind <= 5))
        a = nk_srf_ana_get(srf, &e);
    if (!a) {
        *err = 1;
        return 0.0;
    }
    double V[3];
    switch (kind) {
    case 2: {
        nk_v_sub(P, a->cyl.C0, V, 3);
        const double h = nk_v_dot(V, a->cyl.A, 3);
        double F[3];
        nk_v_add_sc(a->cyl.C0, h, a->cyl.A, F, 3);
        return a->cyl.sense * (nk_v_dist(P, F, 3) - a->cyl.r);
    }
    case 3: {
        const NK_SRF_CNE& c = a->cne;
        double axis[3];
        const double* A0 = c.C1;
        double r0 = c.r1, r1 = c.r2;
        nk_v_copy(c.A, axis, 3);
        if (r0 > r1) {
            A0 = c.C2;
            std::swap(r0, r1);
            nk_v_neg(axis, axis, 3);
        }
        if (!(c.L > 0)) {
            *err = 1;
            return 0.0;
        }
        return c.sense * d_pt_cone(P, A0, axis, r0, r1, c.L);
    }
    case 4:
        return a->sph.sense * (nk_v_dist(P, a->sph.C, 3) - a->sph.r);
    case 5:
        return a->tor.sense * (nk_d_pt_circle(P, a->tor.C, a->tor.A, a->tor.R, 3) - a->tor.r);
    default:
        nk_v_sub(P, a->pln.O, V, 3);
        return nk_v_dot(V, a->pln.N, 3);
    }
}

int nk_ss_pt_near(const double* P, NK_SRFD* recA, NK_SRFD* recB, double* Q, double tol)
{
    if (!P || !recA || !recB || !Q)
        return 0;
    const bool stall = tol <= 0;
    if (stall)
        tol = nk_tol.dist;
    const double tol2 = tol * tol;
    double last_sum = 100, L[3], M[3], X0[3], W[3];
    NK_SRFD* rec[2] = {recA, recB};
    for (int it = 1; it <= 17; ++it) {
        for (NK_SRFD* r : rec) {
            if (!eval_d1(r))
                return 0;
            nk_v_cross(r->Su, r->Sv, r->N);
        }
        nk_v_cross(recB->N, recA->N, L);
        nk_v_cross(L, recA->N, M);
        // w = -|NA x NB|^2: with the normals unscaled it goes as the eighth
        // power of the model's size (0.1 gives 1e-8), so on small surfaces
        // the planes are told apart by the angle between them (w against
        // |NA|^2 |NB|^2); on large ones w itself stays the measure, which
        // lets the iteration run on at a near tangency there.
        const double w = nk_v_dot(M, recB->N, 3);
        const double nn = nk_v_len_sq(recA->N, 3) * nk_v_len_sq(recB->N, 3);
        if (!(std::fabs(w) >= nk_tol.sqrt_eps * std::fmin(nn, 1.0)))
            return 0;
        nk_v_sub(recB->P, recA->P, W, 3);
        nk_v_add_sc(recA->P, nk_v_dot(W, recB->N, 3) / w, M, X0, 3);
        nk_v_sub(P, X0, W, 3);
        nk_v_add_sc(X0, nk_v_dot(W, L, 3) / nk_v_len_sq(L, 3), L, Q, 3);
        const double dA = nk_v_dist_sq(Q, recA->P, 3), dB = nk_v_dist_sq(Q, recB->P, 3);
        for (NK_SRFD* r : rec) {
            double d[2];
            if (!nk_slv_pt_2vec(Q, r->P, r->Su, r->Sv, d))
                return 0;
            nk_uv_step_wrap(r->uv, d, r->box, r->srf);
        }
        if (dA <= tol2 && dB <= tol2) {
            const double sum = std::sqrt(dA) + std::sqrt(dB);
            const bool done = !stall || 4 * sum >= last_sum;
            last_sum = sum;
            if (done)
                return it;
        }
    }
    return 0;
}

// ---- a root of a function of a curve's parameter --------------------------

// The knot interval of the span before (dir -1) or after (+1) the span
// [a, b] of the curve's current spline, into the curve's neighbouring
// spline at a spline end (wrapping only on a closed curve): 1, else 0.
static int next_span(NK_CURVE* crv, int dir, double* a, double* b)
{
    NK_SPLINE* bs = crv->bs;
    NK_NODE* p = bs->node;
    if (dir < 0) {
        for (NK_NODE* q = p; q != bs->node0 && q->prev; q = q->prev)
            if (*q->prev->t < *p->t) {
                *a = *q->prev->t;
                *b = *p->t;
                return 1;
            }
        if (crv->nbs < 2 || (bs == crv->bs0 && crv->form <= 0))
            return 0;
        NK_SPLINE* prev = bs->prev;
        NK_NODE* last = nk_bs_last_node(prev);
        for (NK_NODE* q = last; q && q != prev->node0; q = q->prev)
            if (q->prev && *q->prev->t < *q->t) {
                *a = *q->prev->t;
                *b = *q->t;
                return 1;
            }
        return 0;
    }
    NK_NODE* q = p->next;
    for (NK_NODE* r = q; r && r != bs->noden; r = r->next)
        if (r->next && *r->next->t > *q->t) {
            *a = *q->t;
            *b = *r->next->t;
            return 1;
        }
    if (crv->nbs < 2 || (bs->next == crv->bs0 && crv->form <= 0))
        return 0;
    NK_SPLINE* next = bs->next;
    for (NK_NODE* r = next->node0; r && r != next->noden; r = r->next)
        if (r->next && *r->next->t > *r->t) {
            *a = *r->t;
            *b = *r->next->t;
            return 1;
        }
    return 0;
}

static int root_search(double* t, NK_ZEROIN_FN f, double tol, void* data, NK_CURVE* crv,
                       int retry)
{
    if (!nk_crv_find_bs(*t, crv) || !crv->bs)
        return 0;
    const double f0 = f(*t, data);
    if (std::fabs(f0) <= tol)
        return 1;
    NK_SPLINE* bs = crv->bs;
    nk_bs_find_span(*t, bs);
    NK_NODE* p = bs->node;
    double lo = 0, hi = 0, flo = 0, fhi = 0;
    bool bracket = false;
    if (p && p->next) {
        const double ta = *p->t, tb = *p->next->t;
        const double fa = f(ta, data);
        if (fa * f0 < 0) {
            lo = ta, hi = *t, flo = fa, fhi = f0;
            bracket = true;
        } else {
            const double fb = f(tb, data);
            if (fb * f0 < 0) {
                lo = *t, hi = tb, flo = f0, fhi = fb;
                bracket = true;
            }
        }
        // f moved the curve's cursor: the neighbours are found from t's span.
        crv->bs = bs;
        bs->node = p;
        for (int dir = -1; dir <= 1 && !bracket; dir += 2) {
            double a, b;
            if (!next_span(crv, dir, &a, &b))
                continue;
            const double fa = f(a, data), fb = f(b, data);
            crv->bs = bs;
            bs->node = p;
            if (fa * fb < 0) {
                lo = a, hi = b, flo = fa, fhi = fb;
                bracket = true;
            }
        }
    }
    if (bracket) {
        *t = nk_zeroin2(lo, hi, flo, fhi, tol, f, data);
        return 1;
    }
    if (!retry)
        return 0;
    double dom[2];
    if (nk_domain(crv, dom) != 0)
        return 0;
    double x = *t;
    for (int i = 0; i < 10 && std::isfinite(x); ++i) {
        x += f(x, data);
        if (crv->form == 2 && dom[1] > dom[0])
            x = nk_v_wrap(x, dom[0], dom[1]);
        else
            x = nk_v_clamp(x, dom[0], dom[1]);
    }
    if (!std::isfinite(x))
        return 0;
    if (!root_search(&x, f, tol, data, crv, 0))
        return 0;
    *t = x;
    return 1;
}

int nk_crv_root_bracket(double* t, NK_ZEROIN_FN f, double tol, void* data, NK_CURVE* crv,
                        int retry)
{
    if (!t || !f || !crv || !crv->bs0)
        return 0;
    NK_SPLINE* bs = crv->bs;
    NK_NODE* node = bs ? bs->node : nullptr;
    const int found = root_search(t, f, tol, data, crv, retry);
    crv->bs = bs;
    if (bs)
        bs->node = node;
    return found;
}

// The surface curve S(pc(s)) of a pedge and the point whose foot is sought.
struct PcFoot {
    NK_SURFACE* srf;
    NK_CURVE* pc;
    const double* P;
    int ok;
};

static double pc_foot_fn(double s, void* data)
{
    PcFoot* d = (PcFoot*)data;
    double uv[2], duv[2], S[3], Su[3], Sv[3], Ss[3], W[3];
    if (nk_eval_crv_d1(s, d->pc, uv, duv) < 0 ||
        nk_eval_srf_d1(uv[0], uv[1], d->srf, S, Su, Sv) < 0) {
        d->ok = 0;
        return 0.0;
    }
    nk_v_lin2(duv[0], Su, duv[1], Sv, Ss, 3);
    const double ss = nk_v_len_sq(Ss, 3);
    if (ss == 0.0)
        return 0.0;
    nk_v_sub(d->P, S, W, 3);
    return nk_v_dot(W, Ss, 3) / ss;
}

int nk_te_pc_foot(const double* P, NK_TEDGE* te, double* t, double* uv, int keep)
{
    if (!P || !te || !t || !te->pedge || !te->owner || !te->owner->owner ||
        !te->owner->owner->srf)
        return 0;
    PcFoot d = {te->owner->owner->srf, te->pedge, P, 1};
    double s = te->revedge && !keep ? -*t : *t;
    if (!nk_crv_root_bracket(&s, pc_foot_fn, 1e-10, &d, te->pedge, 1) || !d.ok)
        return 0;
    *t = s;
    if (uv)
        nk_eval_crv_pt(s, te->pedge, uv);
    return 1;
}

int nk_srf_foot_iter(NK_SURFACE* srf, const double* P, double* u, double* v, double* Q)
{
    if (!srf || !P || !u || !v || !srf->node0 || !srf->noden)
        return 1;
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    double step = 1.0, prev_step = 1.0, prev_S[3] = {0, 0, 0};
    double S[3], Su[3], Sv[3], Suu[3], Suv[3], Svv[3], d[3];
    for (int i = 0;; ++i) {
        if (nk_eval_srf_d2(*u, *v, srf, S, Su, Sv, Suu, Suv, Svv) < 0)
            return 1;
        nk_v_sub(S, P, d, 3);
        if (Q)
            nk_v_copy(S, Q, 3);
        if (i > 1 && nk_v_dist_sq(S, prev_S, 3) <= 1e-12 && 4 * step >= prev_step)
            break;
        if (i >= 10)
            return 0;
        const double a = nk_v_dot(Su, Su, 3) + nk_v_dot(Suu, d, 3);
        const double b = nk_v_dot(Su, Sv, 3) + nk_v_dot(Suv, d, 3);
        const double c = nk_v_dot(Sv, Sv, 3) + nk_v_dot(Svv, d, 3);
        const double ru = -nk_v_dot(Su, d, 3), rv = -nk_v_dot(Sv, d, 3);
        double x[2];
        const double ou = *u, ov = *v;
        if (nk_slv_2x2(x, a, b, ru, b, c, rv)) {
            if (prev_step < step) {
                x[0] *= 0.5;
                x[1] *= 0.5;
            }
            *u = nk_v_clamp(*u + x[0], u0, u1);
            *v = nk_v_clamp(*v + x[1], v0, v1);
        } else if (srf->poleu && a != 0.0) {
            *u = nk_v_clamp(*u + ru / a, u0, u1);
        } else if (srf->polev && c != 0.0) {
            *v = nk_v_clamp(*v + rv / c, v0, v1);
        } else {
            return 1;
        }
        nk_v_copy(S, prev_S, 3);
        prev_step = step;
        step = std::fabs(*u - ou) + std::fabs(*v - ov);
    }
    if (nk_v_len_l1(d, 3) < 1e-6)
        return 0;
    double N[3], X[3];
    if (nk_srf_norm(*u, *v, srf, N) < 0)
        return 1;
    nk_v_cross(d, N, X);
    return nk_v_len_l1(X, 3) >= 1e-6 ? 1 : 0;
}

void nk_pln_pt_uv(const NK_PLN_FRAME* f, int* err)
{
    NK_SURFACE* s = f->srf;
    const NK_SNODE* o = s->node0;
    const int w = s->ratu == -1 || s->ratv == -1;
    double O[3], D[3];
    for (int c = 0; c < 3; ++c)
        O[c] = w ? o->Pw[c] / o->Pw[s->dim] : o->Pw[c];
    nk_v_sub(f->P, O, D, 3);
    const double a = nk_v_dot(f->A1, f->A1, 3), b = nk_v_dot(f->A1, f->A2, 3);
    const double c = nk_v_dot(f->A2, f->A2, 3);
    double x[2];
    if (!nk_slv_2x2(x, a, b, nk_v_dot(D, f->A1, 3), b, c, nk_v_dot(D, f->A2, 3))) {
        nk_err_hook(6095, 1, 904, 2, err);
        return;
    }
    f->uv[0] = *o->u + x[0];
    f->uv[1] = *o->v + x[1];
}

NK_SPLINE* nk_bs_to_plane_uv(NK_SPLINE* bs, const NK_PLN_FRAME* f, int* err)
{
    NK_BS_ROWS r;
    if (!bs || bs->dim != 3 || !f || !f->srf || !nk_bs_rows_get(bs, &r))
        return nullptr;
    // Control points map through the affine plane parameters; a rational
    // spline keeps its weights, so the image is the same rational curve.
    NK_BS_ROWS o;
    o.dim = 2;
    o.m = r.m;
    o.n = r.n;
    o.rat = r.rat;
    o.K = r.K;
    o.P.reserve(r.P.size() / 4 * 3);
    for (size_t i = 0; i + 4 <= r.P.size(); i += 4) {
        const double w = r.P[i + 3];
        if (w == 0 || !std::isfinite(w))
            return nullptr;
        const double P[3] = {r.P[i] / w, r.P[i + 1] / w, r.P[i + 2] / w};
        double uv[2] = {0, 0};
        NK_PLN_FRAME g{f->srf, uv, P, f->A1, f->A2};
        nk_pln_pt_uv(&g, err);
        if (*err)
            return nullptr;
        o.P.push_back(uv[0] * w);
        o.P.push_back(uv[1] * w);
        o.P.push_back(w);
    }
    return nk_bs_rows_make(o, bs->rat ? -1 : 0);
}

int nk_pedge_fit(NK_SPLINE* bs, NK_SURFACE* srf, double tol, NK_SPLINE** out)
{
    *out = nullptr;
    if (!bs || !srf)
        return -1;
    NK_SPLINE* fit = nullptr;
    const int code = nk_fit_pedge(srf, bs, *bs->node0->t, nullptr, nullptr, *bs->noden->t, nullptr,
                                  nullptr, tol, 8, &fit);
    if (code != 0 || !fit) {
        nk_free((void**)&fit);
        return -1;
    }
    *out = fit;
    return 1;
}
