// flip: the surface fit through points and normals with fairing terms, its
// flat bicubic starting surface, and the sampler that visits the centres of
// sub-cells of every span of a surface.
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <vector>

// The right-hand sides of the fairing conditions.
static const double zero_a[3] = {0, 0, 0};
static const double zero_b[3] = {0, 0, 0};
static const double zero_c[3] = {0, 0, 0};

// ---- the span sampler --------------------------------------------------------------

// The node starting the first span of non-zero length from nd on along u
// (along_u) or v, up to the domain's end; NULL when none is left.
static NK_SNODE* next_span(NK_SNODE* nd, NK_SNODE* end, bool along_u)
{
    // The walk stops where the knot pointer equals that of the end node, so nodes past the
    // domain's end are not visited. Nodes sharing a knot, or holding knots of equal value, start
    // spans of zero length and are passed over.
    for (NK_SNODE* p = nd; p; p = along_u ? p->unext : p->vnext) {
        NK_SNODE* q = along_u ? p->unext : p->vnext;
        if (!q)
            return nullptr;
        const NK_KNOT* a = along_u ? p->u : p->v;
        const NK_KNOT* b = along_u ? q->u : q->v;
        if (a == (along_u ? end->u : end->v))
            return nullptr;
        if (a != b && *a < *b)
            return p;
    }
    return nullptr;
}

// Both nodes must start a non-zero span and have a successor. Samples sit at sub-cell centres: a
// span 0..1 with su = 4 gives du = 0.25 and u = 0.125, 0.375, 0.625, 0.875, so no sample falls on
// a knot.
static void span_start(NK_SRF_SAMP* s)
{
    const double u0 = *s->unode->u, u1 = *s->unode->unext->u;
    const double v0 = *s->vnode->v, v1 = *s->vnode->vnext->v;
    s->du = (u1 - u0) / s->su;
    s->dv = (v1 - v0) / s->sv;
    s->ku = 0;
    s->kv = 0;
    s->v0 = v0 + 0.5 * s->dv;
    s->u = u0 + 0.5 * s->du;
    s->v = s->v0;
}

// Samples per span: the default, degree - s for a negative s, else s.
static int per_span(int s, int n, int m, int nonzero)
{
    if (s < 0)
        return m - s;
    // The default spreads about one sample per control point over the spans and adds one. With n =
    // 6, m = 3 and 3 spans it is 8 / 3 + 1 = 3; the inner test keeps a count of zero from
    // dividing.
    if (s == 0)
        return (n + m - 1) / (nonzero > 0 ? nonzero : 1) + 1;
    return s;
}

// The state is -1 before the first step, 0 during the walk and 1 once finished. A surface without
// nodes starts as finished, so the first call of nk_srf_samp_next returns 0.
void nk_srf_samp_init(NK_SURFACE* srf, int su, int sv, NK_SRF_SAMP* samp, int value)
{
    *samp = NK_SRF_SAMP{};
    samp->state = -1;
    samp->value = value;
    samp->srf = srf;
    if (!srf || !srf->node0 || !srf->noden) {
        samp->state = 1;
        return;
    }
    samp->uend = *srf->noden->u;
    samp->vend = *srf->noden->v;
    samp->su = per_span(su, srf->nu, srf->mu, nk_srf_nspan_u(srf));
    samp->sv = per_span(sv, srf->nv, srf->mv, nk_srf_nspan_v(srf));
}

// Returns -1 on the first sample of each span, 1 on the others and 0 at the end, so a loop must
// test for non-zero rather than positive. v changes fastest, then u within the span, then the span
// along u, then the span along v.
int nk_srf_samp_next(NK_SRF_SAMP* s)
{
    if (!s || s->state == 1)
        return 0;
    NK_SURFACE* srf = s->srf;
    if (s->state == -1) {
        s->unode = next_span(srf->node0, srf->noden, true);
        s->vnode = next_span(srf->node0, srf->noden, false);
        if (!s->unode || !s->vnode) {
            s->state = 1;
            return 0;
        }
        s->state = 0;
        span_start(s);
        return -1;
    }
    if (++s->kv < s->sv) {
        // Multiplying from the span's first sample, instead of adding dv each time, keeps rounding
        // errors from building up.
        s->v = s->v0 + s->kv * s->dv;
        return 1;
    }
    s->kv = 0;
    s->v = s->v0;
    if (++s->ku < s->su) {
        s->u = *s->unode->u + (s->ku + 0.5) * s->du;
        return 1;
    }
    // The next span along u in this row of v spans, else the next row.
    NK_SNODE* nu = s->unode->unext ? next_span(s->unode->unext, srf->noden, true) : nullptr;
    if (nu) {
        s->unode = nu;
        span_start(s);
        return -1;
    }
    NK_SNODE* nv = s->vnode->vnext ? next_span(s->vnode->vnext, srf->noden, false) : nullptr;
    if (!nv) {
        s->state = 1;
        return 0;
    }
    s->vnode = nv;
    // The finished row left unode on its last span, so u has to go back to the first one.
    s->unode = next_span(srf->node0, srf->noden, true);
    span_start(s);
    return -1;
}

// ---- the fit --------------------------------------------------------------------------

// A fairing condition: the derivative (ku, kv) should vanish with weight w.
static int fair(NK_LSQ* sys, const double* uv, int ku, int kv, double w, const double* zero)
{
    const int ord[2] = {ku, kv};
    int err = 0;
    // A non-zero return tells the caller to drop the remaining conditions at this sample.
    nk_lsq_add_pt(sys, 1.0, zero, 0, uv, ord, w, &err);
    return err;
}

// A surface is perpendicular to N where both its first derivatives have a zero dot product with N,
// hence one row for u and one for v. With exact set, the rows become constraints and w plays no
// part.
static void normal_rows(NK_LSQ* sys, const double* uv, const double* N, double w, bool exact)
{
    const int du[2] = {1, 0}, dv[2] = {0, 1};
    int err = 0;
    nk_lsq_add_dot(sys, 1.0, N, 0, uv, du, &err);
    if (err)
        return;
    exact ? nk_lsq_constrain(sys, &err) : nk_lsq_commit(sys, w, &err);
    if (err)
        return;
    nk_lsq_add_dot(sys, 1.0, N, 0, uv, dv, &err);
    if (err)
        return;
    exact ? nk_lsq_constrain(sys, &err) : nk_lsq_commit(sys, w, &err);
}

// Refits srf in place and returns 0, or a negative code for the stage that failed: -1 setup, -2
// border, -3 begin, -4 solve, -5 release. Once rc is set the later stages are skipped, but the
// system is still released.
int qzr_srf_fit_points_and_normals(NK_SURFACE* srf, const int* border, int n_fit,
                                   const double* uv_fit, const double* P_fit, int n_fix,
                                   const double* uv_fix, const double* P_fix, int n_nfit,
                                   const double* uv_nfit, const double* N_fit, int n_nfix,
                                   const double* uv_nfix, const double* N_fix, double tension,
                                   double rigidity, double antitwist, double wpt, double wnrm)
{
    if (!srf)
        return -1;
    const bool normals = n_nfit > 0 || n_nfix > 0;
    int err = 0;
    // A normal condition ties x, y and z of the control points together, while point and fairing
    // conditions treat each coordinate alone. One normal of either kind is enough to switch the
    // flag to 0.
    NK_LSQ* sys = nk_lsq_new1(srf, normals ? 0 : 1, &err);
    if (!sys || err) {
        nk_lsq_free(&sys, &err);
        return -1;
    }
    int rc = 0;
    if (border && (border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0)) {
        nk_lsq_fix_border(sys, 0, border[0], border[1], border[2], border[3], &err);
        if (err)
            rc = -2;
    }
    if (rc == 0 && nk_lsq_begin(sys, &err) != 0)
        rc = -3;
    if (rc == 0) {
        const int ord0[2] = {0, 0};
        for (int i = 0; i < n_fit; ++i)
            nk_lsq_add_pt(sys, 1.0, P_fit + 3 * i, 0, uv_fit + 2 * i, ord0, wpt, &err);
        for (int i = 0; i < n_fix; ++i)
            nk_lsq_fix_pt(sys, 1.0, P_fix + 3 * i, 0, uv_fix + 2 * i, ord0, &err);
        for (int i = 0; i < n_nfit; ++i)
            normal_rows(sys, uv_nfit + 2 * i, N_fit + 3 * i, wnrm, false);
        for (int i = 0; i < n_nfix; ++i)
            normal_rows(sys, uv_nfix + 2 * i, N_fix + 3 * i, 0.0, true);
        const int mu = srf->mu, mv = srf->mv;
        NK_SRF_SAMP smp;
        if (tension > 0.0) {
            nk_srf_samp_init(srf, 0, 0, &smp, 0);
            while (nk_srf_samp_next(&smp) != 0) {
                // The address of u serves as a parameter pair, which relies on v following u
                // directly in NK_SRF_SAMP.
                const double* uv = &smp.u;
                // Differentiating a Bezier of degree mu twice brings out the factor mu * (mu - 1),
                // which the weight divides away. On a bicubic, tension 6 gives 1 here and 6 / 9
                // for the mixed term. The degree test also prevents a division by zero.
                if (mu > 1 && fair(sys, uv, 2, 0, tension / (mu * (mu - 1)), zero_a))
                    continue;
                // The mixed condition is added before mv is tested, so a surface linear in v still
                // gets it.
                if (fair(sys, uv, 1, 1, tension / (mu * mv), zero_a) || mv < 2)
                    continue;
                fair(sys, uv, 0, 2, tension / (mv * (mv - 1)), zero_a);
            }
        }
        if (rigidity > 0.0) {
            nk_srf_samp_init(srf, 0, 0, &smp, 0);
            while (nk_srf_samp_next(&smp) != 0) {
                const double* uv = &smp.u;
                // Below degree 3 the third derivative is zero anyway, so such a row would add
                // nothing.
                if (mu > 2 && fair(sys, uv, 3, 0, rigidity, zero_b))
                    continue;
                if (mv >= 3)
                    fair(sys, uv, 0, 3, rigidity, zero_b);
            }
        }
        if (antitwist > 0.0) {
            nk_srf_samp_init(srf, 0, 0, &smp, 0);
            while (nk_srf_samp_next(&smp) != 0)
                fair(sys, &smp.u, 1, 1, antitwist / (mu * mv), zero_c);
        }
        if (nk_lsq_solve(sys, &err) != 0)
            rc = -4;
    }
    if (nk_lsq_free(&sys, &err) != 0 && rc == 0)
        rc = -5;
    // The control points have moved, so what is derived from them is set again, and only after a
    // successful solve.
    if (rc == 0) {
        nk_set_srf_poles(srf);
        nk_set_srf_form(srf);
        nk_set_sbox(srf);
    }
    return rc;
}

// ---- the starting surface -----------------------------------------------------------

// A cubic along x (along_x) or y at the other coordinate c, spans uniform
// over 0 .. n with clamped ends; its control points at the Greville
// abscissae of [lo, hi] so that the parameter maps linearly.
static NK_SPLINE* side(int n, double lo, double hi, double c, bool along_x)
{
    std::vector<double> knot, cv;
    for (int i = 0; i < 3; ++i)
        knot.push_back(0.0);
    for (int i = 1; i < n; ++i)
        knot.push_back(i);
    for (int i = 0; i < 3; ++i)
        knot.push_back(n);
    for (int j = 0; j < n + 3; ++j) {
        // The average of three consecutive knots places each control point. For n = 2 the knots 0
        // 0 0 1 2 2 2 give 0, 1/3, 1, 5/3, 2, which over 0..10 become 0, 1.67, 5, 8.33, 10.
        const double g = (knot[(size_t)j] + knot[(size_t)j + 1] + knot[(size_t)j + 2]) / 3.0;
        const double x = lo + (hi - lo) * g / n;
        cv.insert(cv.end(), {along_x ? x : c, along_x ? c : x, 0.0});
    }
    // The record borrows the vectors' storage and must not be passed to FreeNurb.
    HR_Nurb rec = {3, 0, 4, n + 3, cv.data(), knot.data()};
    NK_SPLINE* bs = nullptr;
    if (HR_ConvertNurbToNK_SPLINE(&rec, &bs) != HR_SUCCESS)
        return nullptr;
    return bs;
}

NK_SURFACE* qzr_srf_fit_start(int nu, int nv, double umin, double umax, double vmin, double vmax)
{
    if (!std::isfinite(umin) || !std::isfinite(umax) || !std::isfinite(vmin) ||
        !std::isfinite(vmax) || !(umax > umin) || !(vmax > vmin) || nu < 1 || nv < 1)
        return nullptr;
    // Larger requests are cut to 40 spans without notice, so callers should not assume the count
    // they asked for.
    if (nu > 40)
        nu = 40;
    if (nv > 40)
        nv = 40;
    // Opposite sides share a span count and so the same knots, and neighbouring sides meet at the
    // rectangle's corners, all in the plane z = 0.
    NK_SPLINE* a = side(nu, umin, umax, vmin, true);
    NK_SPLINE* c = side(nu, umin, umax, vmax, true);
    NK_SPLINE* d = side(nv, vmin, vmax, umin, false);
    NK_SPLINE* b = side(nv, vmin, vmax, umax, false);
    NK_SURFACE* srf = a && b && c && d ? nk_srf_coons_bs(a, b, c, d) : nullptr;
    for (NK_SPLINE* x : {a, b, c, d})
        nk_bs_free(&x);
    if (srf) {
        // The sides have knots 0..nu and 0..nv. Moving the domain onto the rectangle makes the
        // point at (u, v) equal to (u, v, 0).
        nk_srf_reparam(srf, 0, umin, umax);
        nk_srf_reparam(srf, 1, vmin, vmax);
    }
    return srf;
}
