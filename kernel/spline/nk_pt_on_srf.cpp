// nk_pt_on_srf: whether a point lies on a surface and where. Analytic kinds
// reduce the point to one circular section (turning it about the axis or
// carrying it along it) and locate it on the section's conic spans in
// closed form; other surfaces go through the patch search.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/spline/nk_pt_on_ana.h"
#include "kernel/topology/nk_v3.h"

#include <cmath>

namespace {
const double snap_t = 1e-10;   // parameters on conic spans
const double bary = 1e-7;      // barycentric clamping
const double axis_eps = 0x1p-26;

// x within rel of lo or hi becomes it; 0 when outside [lo, hi] after.
bool snap_in(double* x, double lo, double hi, double rel)
{
    if (std::fabs(*x - lo) <= rel)
        *x = lo;
    else if (std::fabs(*x - hi) <= rel)
        *x = hi;
    return lo <= *x && *x <= hi;
}

double umin(const NK_SURFACE* s) { return *s->node0->u; }
double umax(const NK_SURFACE* s) { return *s->noden->u; }
double vmin(const NK_SURFACE* s) { return *s->node0->v; }
double vmax(const NK_SURFACE* s) { return *s->noden->v; }

const NK_SRF_ANA* description(NK_SURFACE* srf, int kind, int* err)
{
    if (err)
        *err = 0;
    if (!srf || nk_srf_ana_kind(srf) != kind)
        return nullptr;
    return nk_srf_ana_get(srf, err);
}

// (u, v) = (a, b) when first_u, else (b, a); 1.
int put_uv(bool first_u, double a, double b, double* u, double* v)
{
    *u = first_u ? a : b;
    *v = first_u ? b : a;
    return 1;
}

// P turned about the axis (point C, unit A) into the half-plane of the
// reference direction: X. T receives P's offset from the axis and the
// return value its length.
__attribute__((always_inline)) inline double turn_into(const double* P, const double* C,
                                                       const double* A, const double* ref,
                                                       double* X, double* T, double* along)
{
    // (nk_v_sub, nk_v_dot, nk_v_add_sc, nk_v_len and nk_v_lin3 written out:
    // the same operations in the same order)
    double D[3], a = 0.0, tt = 0.0;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        D[i] = P[i] - C[i];
        a += D[i] * A[i];
    }
    *along = a;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        T[i] = D[i] + -a * A[i];
        tt += T[i] * T[i];
    }
    const double f = std::sqrt(tt);
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        X[i] = 1.0 * C[i] + f * ref[i] + a * A[i];
    return f;
}
}  // namespace

void nk_bez2_blossom(const double* a, const double* b, const double* c, double tau, double* ab,
                     double* bc, double* P, int n)
{
    for (int i = 0; i < n; ++i) {
        ab[i] = (1 - tau) * a[i] + tau * b[i];
        bc[i] = (1 - tau) * b[i] + tau * c[i];
        P[i] = (1 - tau) * ab[i] + tau * bc[i];
    }
}

int nk_conic_end_solve(const NK_CONIC_SPAN* rec, int end, const double* X, double* t)
{
    const int dim = rec->dim;
    const double* P0 = end ? rec->P2 : rec->P0;
    const double* P2 = end ? rec->P0 : rec->P2;
    const double* E = end ? rec->B : rec->A;
    const double w0 = end ? rec->w2 : rec->w0, w1 = rec->w1, w2 = end ? rec->w0 : rec->w2;
    // (three coordinates, the common case, through the inline forms: the
    // same sums in the same order)
    const double ee = dim == 3 ? nk_v3_dot(E, E) : nk_v_dot(E, E, dim);
    if (ee < 1e-12)
        return 3;
    const double s = (dim == 3 ? nk_v3_difdot(X, rec->P1, E) : nk_v_difdot(X, rec->P1, E, dim)) / ee,
                 h = 1 - s;
    if (h < 1e-10) {
        *t = end ? 1.0 : 0.0;
        return 1;
    }
    if (h > 1 - 1e-10)
        return 2;
    const double tau = h * w0 / (h * w0 + (1 - h) * w1);
    const double A = (dim == 3 ? nk_v3_difdot(P0, P2, E) : nk_v_difdot(P0, P2, E, dim)) / ee;
    const double den = 2 * w1 * w1 * (1 - h) + h * w0 * w2 * A;
    if (std::fabs(den) < nk_tol.eps10)
        return 3;
    double rho = ((1 - h * h) * w1 * w1 + h * h * w0 * w2) / den;
    rho = nk_v_clamp(rho, 0.0, 1.0);
    if (h >= 0.25)
        return 2;
    double ab, bc, W;
    nk_bez2_blossom(&w0, &w1, &w2, tau, &ab, &bc, &W, 1);
    const double q = std::sqrt(rho * w0);
    const double x = tau * q / (q + std::sqrt((1 - rho) * W));
    *t = end ? 1 - x : x;
    return 0;
}

// nk_conic_span_pt, inlined into the loop over a section's spans: 1 with
// X inside the control triangle, 2 with X a hair outside it (a weight in
// (-bary, 0) taken as 0, which places X on the span's end), else 0.
static inline int span_pt(const NK_CONIC_SPAN* rec, const double* X, double* t, double tol)
{
    const double det = rec->det;
    if (det == 0.0)
        return 0;
    const int dim = rec->dim;
    // (the sums in nk_v_dot's order, inline: most spans are rejected here)
    double F = 0.0, G = 0.0;
    if (dim >= 3) {
        // (the three terms written out: the common case, same order)
        const double d0 = X[0] - rec->P1[0], d1 = X[1] - rec->P1[1], d2 = X[2] - rec->P1[2];
        F = F + d0 * rec->A[0];
        G = G + d0 * rec->B[0];
        F = F + d1 * rec->A[1];
        G = G + d1 * rec->B[1];
        F = F + d2 * rec->A[2];
        G = G + d2 * rec->B[2];
    } else {
        for (int i = 0; i < dim; ++i) {
            const double d = X[i] - rec->P1[i];
            F += d * rec->A[i];
            G += d * rec->B[i];
        }
    }
    double al = (G * rec->ab - F * rec->bb) / det;  // weight of P0
    double be = (F * rec->ab - G * rec->aa) / det;  // weight of P2
    double ga = 1 - al - be;                        // weight of P1
    // A weight in (-bary, 0) counts as 0; one at or below -bary: outside
    // (the point of another span of a circle mostly lies beyond the chord,
    // ga < 0).
    if (ga <= -bary || al <= -bary || be <= -bary)
        return 0;
    const int clamped = al < 0 || be < 0 || ga < 0 ? 2 : 1;
    al = al < 0 ? 0.0 : al;
    be = be < 0 ? 0.0 : be;
    ga = ga < 0 ? 0.0 : ga;
    if (std::fabs(al * be - rec->m * ga * ga) > tol)
        return 0;
    if (al + be < nk_tol.eps10)
        return 0;
    const double rho = be / (al + be);
    double s = 0;
    int code = 2;
    if (rho < 0.01)
        code = nk_conic_end_solve(rec, 0, X, &s);
    else if (rho > 0.99)
        code = nk_conic_end_solve(rec, 1, X, &s);
    if (code > 1) {
        const double qa = std::sqrt(al * rec->w2), qb = std::sqrt(be * rec->w0);
        if (al >= 0.5)
            s = be == 0 ? 0.0 : qb / (qa + qb);
        else
            s = al == 0 ? 1.0 : 1 - qa / (qa + qb);
    }
    double x = rec->t0 + (rec->t1 - rec->t0) * s;
    if (std::fabs(x - rec->t0) <= snap_t)
        x = rec->t0;
    else if (std::fabs(x - rec->t1) <= snap_t)
        x = rec->t1;
    *t = x;
    return clamped;
}

int nk_conic_span_pt(const NK_CONIC_SPAN* rec, const double* X, double* t, double tol)
{
    return span_pt(rec, X, t, tol) != 0;
}

// A point just past a span's end lies inside the next span's triangle: the
// span holding it answers before one that would clamp it onto its end (an
// angle of up to the barycentric slack off, that slack times the radius
// away). The first clamped answer stands only when no span holds X.
int nk_conic_spans_pt(const NK_CONIC_SPAN* recs, int n, const double* X, double* t, double tol)
{
    bool clamped = false;
    double tc = 0;
    for (int i = 0; i < n; ++i) {
        double ti = 0;
        const int r = span_pt(&recs[i], X, &ti, tol);
        if (r == 1) {
            *t = ti;
            return 1;
        }
        if (r == 2 && !clamped) {
            clamped = true;
            tc = ti;
        }
    }
    if (clamped)
        *t = tc;
    return clamped ? 1 : 0;
}

static int pt_on_cyl(NK_SURFACE* srf, const NK_SRF_ANA* a, const double* P, double* u, double* v,
                     double tol)
{
    if (!a || !P)
        return 0;
    const NK_SRF_CYL& c = a->cyl;
    double D[3], X[3];
    nk_v3_sub(P, c.C0, D);
    const double d = nk_v3_dot(D, c.A), f = d / c.L;
    const bool axial_u = c.code == 1;
    const double p0 = axial_u ? umin(srf) : vmin(srf), p1 = axial_u ? umax(srf) : vmax(srf);
    double p = p0 + f * (p1 - p0);
    if (!snap_in(&p, p0, p1, (p1 - p0) * snap_t))
        return 0;
    nk_v3_add(c.C0, D, X);
    nk_v3_axmy(d, c.A, X);
    double q = 0;
    if (!nk_conic_spans_pt(c.spans, c.nspan, X, &q, tol))
        return 0;
    return put_uv(axial_u, p, q, u, v);
}

int nk_pt_on_cyl(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err)
{
    return pt_on_cyl(srf, description(srf, 2, err), P, u, v, tol);
}

static int pt_on_cne(NK_SURFACE* srf, const NK_SRF_ANA* a, const double* P, double* u, double* v,
                     double tol)
{
    if (!a || !P)
        return 0;
    const NK_SRF_CNE& c = a->cne;
    const NK_SNODE* last = nk_srf_last_snode(srf);
    if (c.L == 0.0 || !last)
        return 0;
    const double e0 = nk_v3_difdot(srf->node0->Pw, c.C1, c.A);
    const double e1 = nk_v3_difdot(last->Pw, c.C1, c.A);
    const double d = nk_v3_difdot(P, c.C1, c.A);
    const bool axial_u = c.code == 1 || c.code == 3;
    const double p0 = axial_u ? umin(srf) : vmin(srf), p1 = axial_u ? umax(srf) : vmax(srf);
    const double rel = (p1 - p0) * snap_t;
    double p = e0 >= e1 ? p1 + d * (p0 - p1) / c.L : p0 + d * (p1 - p0) / c.L;
    if (!snap_in(&p, p0, p1, rel))
        return 0;
    double T[3];
    nk_v3_sub(P, c.C1, T);
    nk_v3_axmy(d, c.A, T);
    const double J = nk_v3_len(T);
    // Off the cone by more than the tolerance, as for the cylinder.
    if (std::fabs(J - ((c.L - d) * c.r1 + d * c.r2) / c.L) > tol)
        return 0;
    double q = 0;
    if (J < rel) {
        // On the axis: only the apex is on, at the start of the circle.
        if (!(c.r1 < rel))
            return 0;
        q = axial_u ? vmin(srf) : umin(srf);
    } else {
        double X[3];
        nk_v3_add_sc(c.C2, c.r2 / J, T, X);
        if (!nk_conic_spans_pt(c.spans, c.nspan, X, &q, tol))
            return 0;
    }
    return put_uv(axial_u, p, q, u, v);
}

// Spheres and tori: X (P turned into the reference section) on the
// meridian spans, then P's own section circle (centre Cp, radius rp, at
// distance f of P from the axis) on the parallel spans. Below pole, f
// gives the parallel parameter pole_q. around_u: the parallels run in u.
static __attribute__((always_inline)) inline int
two_sections(const NK_CONIC_SPAN* mer, int nm, const NK_CONIC_SPAN* par, int np, const double* Cp,
             double rp, const double* X, const double* T, double f, double pole, double pole_q,
             bool around_u, double tol, double* u, double* v)
{
    double m = 0, q = 0;
    if (!nk_conic_spans_pt(mer, nm, X, &m, tol))
        return 0;
    if (f < pole) {
        q = pole_q;
    } else {
        double Y[3];
        nk_v3_add_sc(Cp, rp / f, T, Y);
        if (!nk_conic_spans_pt(par, np, Y, &q, tol))
            return 0;
    }
    return put_uv(around_u, q, m, u, v);
}

int nk_pt_on_cne(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err)
{
    return pt_on_cne(srf, description(srf, 3, err), P, u, v, tol);
}

static int pt_on_sph(NK_SURFACE* srf, const NK_SRF_ANA* a, const double* P, double* u, double* v,
                     double tol)
{
    if (!a || !P)
        return 0;
    const NK_SRF_SPH& s = a->sph;
    double X[3], T[3], e;
    const double f = turn_into(P, s.C, s.A, s.ref, X, T, &e);
    const bool au = s.code == 1;
    // At a pole every parallel parameter is the pole: the domain's start.
    return two_sections(au ? s.vspans : s.uspans, au ? s.nv : s.nu, au ? s.uspans : s.vspans,
                        au ? s.nu : s.nv, au ? s.Cu : s.Cv, au ? s.ru : s.rv, X, T, f, axis_eps,
                        au ? umin(srf) : vmin(srf), au, tol, u, v);
}

int nk_pt_on_sph(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err)
{
    return pt_on_sph(srf, description(srf, 4, err), P, u, v, tol);
}

int nk_pt_on_ana(NK_SURFACE* srf, int kind, const NK_SRF_ANA* a, const double* P, double* u,
                 double* v, double tol)
{
    switch (kind) {
    case 2:
        return pt_on_cyl(srf, a, P, u, v, tol);
    case 3:
        return pt_on_cne(srf, a, P, u, v, tol);
    case 4:
        return pt_on_sph(srf, a, P, u, v, tol);
    default:
        return 0;
    }
}

int nk_pt_on_tor(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err)
{
    const NK_SRF_ANA* a = description(srf, 5, err);
    if (!a || !P)
        return 0;
    const NK_SRF_TOR& s = a->tor;
    double X[3], T[3], d;
    const double e = turn_into(P, s.C, s.A, s.ref, X, T, &d);
    if (e == 0.0)
        return 0;
    const bool au = s.code == 1;
    return two_sections(au ? s.vspans : s.uspans, au ? s.nv : s.nu, au ? s.uspans : s.vspans,
                        au ? s.nu : s.nv, au ? s.Cu : s.Cv, au ? s.ru : s.rv, X, T, e, 0.0, 0.0,
                        au, tol, u, v);
}

int nk_pt_on_rev(NK_SURFACE* srf, const double* P, double* u, double* v, NK_SRF_ANA_REC* rec,
                 double tol, int* err)
{
    if (err)
        *err = 0;
    if (!srf || !P || !rec)
        return 0;
    if (rec->ana.rev.srf != srf) {
        if (srf->stype != 6)
            return 0;
        nk_srf_ana_rev_free(&rec->ana);
        if (!nk_srf_ana_bld(srf, rec) || rec->kind != 6)
            return 0;
    }
    NK_SRF_REV& s = rec->ana.rev;
    double X[3], T[3], c;
    const double d = turn_into(P, s.C, s.A, s.ref, X, T, &c);
    const bool around_u = s.code == 1;
    double m = 0, q = 0;
    int flag = 0;
    if (!nk_bs_pt_near(around_u ? &s.vview.bs : &s.uview.bs, X, &m, tol, &flag))
        return 0;
    if (d < axis_eps) {
        q = around_u ? s.spans[0].t0 : s.spans[0].t1;
    } else {
        double Y[3];
        nk_v_add_sc(s.C, s.r / d, T, Y, 3);
        if (!nk_conic_spans_pt(s.spans, s.nspan, Y, &q, tol))
            return 0;
    }
    return put_uv(around_u, q, m, u, v);
}

// The analytic paths shared by both entries: 1 or 0 when the kind
// answered (final), -1 when the general path must answer.
static int by_kind(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err)
{
    switch (nk_srf_ana_kind(srf)) {
    case 1:
        return nk_pt_on_pln(srf, P, u, v, tol, err) ? 1 : 0;
    case 2:
        return nk_pt_on_cyl(srf, P, u, v, tol, err);
    case 3:
        return nk_pt_on_cne(srf, P, u, v, tol, err);
    case 4:
        return nk_pt_on_sph(srf, P, u, v, tol, err);
    case 5:
        return nk_pt_on_tor(srf, P, u, v, tol, err);
    case 21:
        return nk_pt_on_plnquad(srf, P, u, v, tol) != 0 ? 1 : 0;
    case 6: {
        NK_SRF_ANA_REC rec = {};
        int on = 0;
        if (nk_srf_ana_bld(srf, &rec))
            on = nk_pt_on_rev(srf, P, u, v, &rec, tol, err);
        nk_srf_ana_rev_free(&rec.ana);
        return on ? 1 : -1;
    }
    default:
        return -1;
    }
}

int nk_pt_on_srf(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err)
{
    if (err)
        *err = 0;
    if (!srf || !P || !u || !v || !srf->node0 || !srf->noden)
        return 0;
    const int on = by_kind(srf, P, u, v, tol, err);
    if (on >= 0)
        return on;
    double uv[2] = {0, 0}, d2 = -2.0;
    int e = 0;
    if (!nk_srf_span_search(srf, nk_bez_pt_patch, nullptr, P, uv, &d2, &e))
        return 0;
    *u = uv[0];
    *v = uv[1];
    return d2 <= tol * tol ? 1 : 0;
}

int nk_pt_on_srf_snap(NK_SURFACE* srf, double* P, double* u, double* v, double tol, int* err)
{
    if (err)
        *err = 0;
    if (!srf || !P || !u || !v || !srf->node0 || !srf->noden)
        return 0;
    const int on = by_kind(srf, P, u, v, tol, err);
    if (on >= 0)
        return on;
    double S[3];
    if (!nk_srf_pt_newton(srf, P, u, v, S, tol) || !nk_q_pt_eq_eps(S, P, tol, 3))
        return 0;
    nk_v_copy(S, P, 3);
    return 1;
}
