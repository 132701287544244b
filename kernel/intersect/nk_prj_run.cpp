// nk_prj_run.cpp: runs of a curve that project orthogonally onto a surface.
// The first parameter interval of a curve whose points all have a foot on
// the surface is found span by span from samples; its ends are refined
// with steps estimated from the nearest domain side. On a closed surface a
// run keeps to the half of the domain where it starts.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_pcrv.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Tolerance in parameter units for a uv lying on a domain side; KDIST below is its counterpart for
// distances in space.
constexpr double PTOL = 1e-10;
constexpr double KDIST = 1e-6;
// 2^-52 is the spacing of doubles at 1, and SQEPS, 2^-26 or about 1.5e-8, is its square root.
const double EPS = std::ldexp(1.0, -52);
const double SQEPS = std::ldexp(1.0, -26);
const double TINY = 10.0 * std::ldexp(1.0, -52);

double dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Fills dom as u min, v min, u max, v max; side_code and nk_prj_uv_dom index it in this order.
void domain_of(NK_SURFACE* srf, double* dom)
{
    dom[0] = *srf->node0->u;
    dom[1] = *srf->node0->v;
    dom[2] = *srf->noden->u;
    dom[3] = *srf->noden->v;
}

// Evaluation with the surface's forms open, so that a boundary point is not
// wrapped across a seam.
template <class F>
int with_open_forms(NK_SURFACE* srf, F f)
{
    const int fu = srf->formu, fv = srf->formv;
    // The forms are cleared on the surface itself, not on a copy, so f must evaluate through this
    // same srf; they are put back whatever status f returns.
    srf->formu = srf->formv = 0;
    const int r = f();
    srf->formu = fu;
    srf->formv = fv;
    return r;
}

// Side code of a boundary point: 0 v min, 1 u max, 2 v max, 3 u min;
// corners -1 .. -4; 9 on no side.
int side_code(const double* B, const double* dom)
{
    const bool umin = std::fabs(B[0] - dom[0]) <= PTOL, umax = std::fabs(B[0] - dom[2]) <= PTOL;
    const bool vmin = std::fabs(B[1] - dom[1]) <= PTOL, vmax = std::fabs(B[1] - dom[3]) <= PTOL;
    // Corners come first, since a corner also passes the test of each side that meets there.
    if (umin && vmin)
        return -1;
    if (umax && vmin)
        return -2;
    if (umax && vmax)
        return -3;
    if (umin && vmax)
        return -4;
    if (vmin)
        return 0;
    if (umax)
        return 1;
    if (vmax)
        return 2;
    if (umin)
        return 3;
    return 9;
}

// The step from the off end of [ta, tb] towards the crossing of the
// domain boundary, estimated from the nearest side.
double prj_step(NK_SPLINE* bs, NK_SURFACE* srf, int type, int mode, double ta, double tb,
                int* done)
{
    // Modes -1 and 0 treat ta as the off end and walk up from it; mode 1 treats tb as the off end
    // and walks down.
    const double L = tb - ta;
    const double t = mode < 1 ? ta : tb;
    *done = 0;
    double C[3], D[3];
    // Without a usable speed a distance cannot be turned into a parameter step, so the interval is
    // halved, and it counts as converged once shorter than about 1.5e-6.
    if (nk_eval1_1(t, bs, C, D) < 0 || std::sqrt(dot3(D, D)) <= 0.01 * SQEPS) {
        *done = L < 100 * SQEPS;
        return L / 2;
    }
    const double dl = std::sqrt(dot3(D, D));
    // Speed times length is only an estimate of the chord. With speed 2 and L = 4e-6 it gives
    // 8e-6, under the 1e-5 limit, so the other end is evaluated too and the search is done if the
    // two points lie within KDIST.
    if (dl * L <= 10 * KDIST) {
        double C2[3];
        const double other = mode < 1 ? tb : ta;
        if (nk_eval1_0(other, bs, C2) < 0 ||
            std::hypot(C2[0] - C[0], C2[1] - C[1], C2[2] - C[2]) <= KDIST) {
            *done = 1;
            return L / 2;
        }
    }
    double uv[2];
    int err = 0;
    if (!nk_srf_pt_global(srf, C, uv, &err)) {
        *done = L < 100 * SQEPS;
        return L / 2;
    }
    double dom[4], B[2];
    domain_of(srf, dom);
    nk_prj_uv_dom(uv, dom, type, B);
    const int code = side_code(B, dom);
    // A corner has no single side to aim at, so the step is the tangent-plane distance from the
    // curve point to the corner divided by the speed: 0.3 away at speed 2 gives 0.15.
    if (code < 0) {
        double S[3], N[3];
        if (with_open_forms(srf, [&] { return nk_eval2_nrm_p(B[0], B[1], srf, 1, S, N); }) < 0)
            return L / 2;
        double Dv[3] = {C[0] - S[0], C[1] - S[1], C[2] - S[2]};
        const double dn = dot3(Dv, N);
        for (int k = 0; k < 3; ++k)
            Dv[k] -= dn * N[k];
        return std::sqrt(dot3(Dv, Dv)) / dl;
    }
    if (code == 9)
        return L / 2;
    double S[3], Su[3], Sv[3], N[3];
    if (with_open_forms(srf, [&] { return nk_eval2_nrm_d(B[0], B[1], srf, 1, S, Su, Sv, N); }) <
         0)
        return L / 2;
    // The v min and v max sides run along u, the other two along v. The cross product with N then
    // gives A, which lies in the tangent plane at right angles to the side.
    const double* dir = code == 0 || code == 2 ? Su : Sv;
    double A[3] = {dir[1] * N[2] - dir[2] * N[1], dir[2] * N[0] - dir[0] * N[2],
                   dir[0] * N[1] - dir[1] * N[0]};
    const double al = std::sqrt(dot3(A, A));
    if (al < EPS)
        return L / 2;
    for (double& a : A)
        a /= al;
    // F is the curve's speed across the side, so r is the parameter distance to it on a
    // straight-line estimate: a gap of 0.2 at F = 4 gives 0.05. A curve running almost parallel to
    // the side, or a step negligible against L, falls back to halving.
    const double F = dot3(D, A);
    if (std::fabs(F) >= SQEPS) {
        const double SC[3] = {S[0] - C[0], S[1] - C[1], S[2] - C[2]};
        const double r = std::fabs(dot3(SC, A) / F);
        if (!(r < TINY * L))
            return r;
    }
    return L / 2;
}

void prj_rebracket(NK_SPLINE* bs, NK_SURFACE* srf, int type, double* ta, double* tb, int* mode,
                   double tol)
{
    if (*mode != -1 && *mode != 0 && *mode != 1) {
        *mode = 0;
        return;
    }
    // The n samples are strictly inside the interval: with m = 3 there are 9 of them, a tenth of
    // the length apart. They start from the off end, so the first hit is the one nearest the
    // crossing.
    const int n = 3 * bs->m;
    double h = (*tb - *ta) / (n + 1);
    if (*mode == 1)
        h = -h;
    const double start = *mode == 1 ? *tb : *ta;
    bool found = false;
    double at = start;
    for (int k = 1; k <= n && !found; ++k) {
        at = start + k * h;
        double uv[2] = {0, 0};
        found = nk_prj_pt(bs, srf, type, at, 0, uv, tol) >= 0;
    }
    // The new bracket is one sample step wide, with the hit as its on end. Without a hit the old
    // on end stays and the off end moves to the last sample, which missed.
    if (*mode == -1) {
        if (found)
            *tb = at;
        *ta = *tb - h;
    } else if (*mode == 0) {
        // A hit gives mode 0 its first projecting point, so the search goes on as mode -1; without
        // one the mode stays 0 and prj_refine gives up.
        if (found) {
            *tb = at;
            *ta = *tb - h;
            *mode = -1;
        }
    } else {
        if (found)
            *ta = at;
        *tb = *ta - h;
    }
}

// Refines the crossing in [ta, tb]: mode -1 tb projects, 1 ta projects, 0
// no projecting point known. 0 nothing found, else |mode| (1 for mode 0
// once a hit is made), with uv the boundary point of the crossing.
int prj_refine(NK_SPLINE* bs, NK_SURFACE* srf, int type, int mode, double* ta, double* tb,
               double tol, double* uv)
{
    double dom[4];
    domain_of(srf, dom);
    uv[0] = uv[1] = 0.0;
    for (int iter = 0; iter < 6; ++iter) {
        int done = 0;
        const double x = prj_step(bs, srf, type, mode, *ta, *tb, &done);
        double* off = mode == 1 ? tb : ta;
        double* on = mode == 1 ? ta : tb;
        if (done) {
            // An interior foot at the off end still has to be moved to the boundary, which the
            // code after the loop does; otherwise uv is taken as nk_prj_pt left it.
            if (nk_prj_pt(bs, srf, type, *off, 0, uv, tol) == 1)
                break;
            return std::abs(mode);
        }
        if (*tb - *ta > x) {
            const double t = mode == 1 ? *off - x : *off + x;
            // Zero means the point lies over the boundary itself, which is the crossing. Otherwise
            // t replaces the end of the same kind: the on end for an interior foot, the off end
            // for a miss.
            const int c = nk_prj_pt(bs, srf, type, t, 0, uv, tol);
            if (c == 0) {
                *off = t;
                return 1;
            }
            if (c == 1)
                *on = t;
            else
                *off = t;
        } else {
            if (mode == 0)
                return 0;
            // The estimated step overshoots the interval, so this projection serves only to fill
            // uv, and the sampling below narrows the bracket instead.
            nk_prj_pt(bs, srf, type, *off, 0, uv, tol);
        }
        prj_rebracket(bs, srf, type, ta, tb, &mode, tol);
        if (mode == 0)
            return 0;
    }
    double B[2];
    nk_prj_uv_dom(uv, dom, type, B);
    uv[0] = B[0];
    uv[1] = B[1];
    return std::abs(mode);
}

// Handles one knot span. Returns 0 when no run is found or a started one does not continue, 1 when
// the run ends inside the span, and 2 when it reaches tb. The type is chosen where the run starts
// and is only read afterwards.
int prj_span(NK_SPLINE* bs, NK_SURFACE* srf, int* type, double ta, double tb, int started,
             double* t_start, double* t_end, double* uv_start, double* uv_end)
{
    const int n = 3 * bs->m;
    double h = (tb - ta) / n;
    double C[3], D[3], first;
    // The first test point lies about 1e-4 along the curve from ta, which at speed 2 is a
    // parameter offset of 5e-5. If that is not well below one sample step, or the speed vanishes,
    // half a step is used.
    if (nk_eval1_1(ta, bs, C, D) >= 0 && std::sqrt(dot3(D, D)) > SQEPS) {
        const double d = 100 * KDIST / std::sqrt(dot3(D, D));
        first = d < 0.99 * h ? d : h / 2;
    } else {
        first = h / 2;
    }
    const double t1 = ta + first;
    double uv[2] = {0, 0};
    const int c = nk_prj_pt(bs, srf, *type, t1, 0, uv, KDIST);
    // The run ended at the previous span's end, so t_end and uv_end must keep what that call
    // wrote.
    if (c < 0 && started)
        return 0;
    double t = t1;
    double dom[4];
    domain_of(srf, dom);
    if (c < 0) {
        double at = tb, wuv[2] = {uv[0], uv[1]};
        bool hit = false;
        for (int k = 1; k <= n && !hit; ++k) {
            at = ta + k * h;
            hit = nk_prj_pt(bs, srf, *type, at, 1, wuv, KDIST) >= 0;
        }
        // The start lies between the miss at t1 and the first hit. If no sample hit, mode 0 lets
        // the refinement look for a crossing the samples stepped over.
        double a = t1, b = hit ? at : tb, ruv[2];
        if (hit)
            *type = nk_prj_half_type(wuv, srf);
        if (prj_refine(bs, srf, *type, hit ? -1 : 0, &a, &b, KDIST, ruv) == 0)
            return 0;
        *t_start = a;
        uv_start[0] = ruv[0];
        uv_start[1] = ruv[1];
        uv[0] = ruv[0];
        uv[1] = ruv[1];
        t = b;
    } else if (!started) {
        *t_start = ta;
        *type = nk_prj_half_type(uv, srf);
        double suv[2] = {uv[0], uv[1]};
        // The foot at ta is used only when it is interior; otherwise the foot found at t1 is moved
        // to the boundary.
        if (nk_prj_pt(bs, srf, *type, ta, 1, suv, KDIST) == 1) {
            uv_start[0] = suv[0];
            uv_start[1] = suv[1];
        } else {
            double B[2];
            nk_prj_uv_dom(uv, dom, *type, B);
            uv_start[0] = B[0];
            uv_start[1] = B[1];
        }
        uv[0] = uv_start[0];
        uv[1] = uv_start[1];
    }
    // The rest of the span is resampled from t, and each projection is seeded with the last good
    // foot, so the feet follow the curve continuously.
    h = (tb - t) / n;
    for (int k = 1; k <= n; ++k) {
        const double s = t + k * h;
        double wuv[2] = {uv[0], uv[1]};
        if (nk_prj_pt(bs, srf, *type, s, 1, wuv, KDIST) < 0) {
            // The previous sample projected and this one did not, so the end is bracketed with a
            // as the on end, which is mode 1.
            double a = s - h, b = s, ruv[2];
            prj_refine(bs, srf, *type, 1, &a, &b, KDIST, ruv);
            *t_end = b;
            uv_end[0] = ruv[0];
            uv_end[1] = ruv[1];
            // An end within PTOL of tb counts as reaching it, so that the next span can carry the
            // run on.
            return std::fabs(*t_end - tb) >= PTOL ? 1 : 2;
        }
        uv[0] = wuv[0];
        uv[1] = wuv[1];
    }
    *t_end = tb;
    uv_end[0] = uv[0];
    uv_end[1] = uv[1];
    return 2;
}

// Nodes of a repeated knot share one t pointer, so pointers are compared, not values. Null is
// returned past the last knot.
NK_NODE* next_knot(NK_NODE* p)
{
    NK_NODE* f = p ? p->next : nullptr;
    while (f && f->t == p->t)
        f = f->next;
    return f;
}

}  // namespace

// Returns 0 for a surface open both ways, 1 or 2 for the low or high u half, 3 or 4 for the v
// halves, and -1 to -4 for quarters when both directions close. The midpoint itself belongs to the
// high half.
int nk_prj_half_type(const double uv[2], NK_SURFACE* srf)
{
    const bool cu = srf->formu != 0, cv = srf->formv != 0;
    if (!cu && !cv)
        return 0;
    double dom[4];
    domain_of(srf, dom);
    const double umid = 0.5 * (dom[0] + dom[2]), vmid = 0.5 * (dom[1] + dom[3]);
    if (!cu)
        return uv[1] < vmid ? 3 : 4;
    if (!cv)
        return uv[0] < umid ? 1 : 2;
    if (uv[0] >= umid)
        return uv[1] < vmid ? -2 : -3;
    return uv[1] < vmid ? -1 : -4;
}

// Returns 1 for uv inside the half domain chosen by type, 0 on its boundary, -1 outside, and -99
// for an unknown type, leaving out unwritten. Otherwise out receives a boundary point near uv.
int nk_prj_uv_dom(const double uv[2], const double dom_in[4], int type, double out[2])
{
    double u = uv[0], v = uv[1];
    double dom[4] = {dom_in[0], dom_in[1], dom_in[2], dom_in[3]};
    const double pu = dom[2] - dom[0], pv = dom[3] - dom[1];
    const double umid = 0.5 * (dom[0] + dom[2]), vmid = 0.5 * (dom[1] + dom[3]);
    const bool ulow = type == 1 || type == -1 || type == -4;
    const bool uhigh = type == 2 || type == -2 || type == -3;
    const bool vlow = type == 3 || type == -1 || type == -2;
    const bool vhigh = type == 4 || type == -3 || type == -4;
    if (type != 0 && !ulow && !uhigh && !vlow && !vhigh)
        return -99;
    if (ulow) {
        // A foot near the far seam is moved by one period to stay next to this half. With u in
        // 0..1 and type 1, 0.95 becomes -0.05, which is outside 0..0.5 and snaps to 0.
        if (std::fabs(u - dom[2]) < std::fabs(u - umid))
            u -= pu;
        dom[2] = umid;
    }
    if (uhigh) {
        if (std::fabs(u - dom[0]) < std::fabs(u - umid))
            u += pu;
        dom[0] = umid;
    }
    if (vlow) {
        if (std::fabs(v - dom[3]) < std::fabs(v - vmid))
            v -= pv;
        dom[3] = vmid;
    }
    if (vhigh) {
        if (std::fabs(v - dom[1]) < std::fabs(v - vmid))
            v += pv;
        dom[1] = vmid;
    }
    auto cls = [](double x, double lo, double hi) {
        if (x < lo - PTOL || x > hi + PTOL)
            return -1;
        if (std::fabs(x - lo) <= PTOL || std::fabs(x - hi) <= PTOL)
            return 0;
        return 1;
    };
    const int gu = cls(u, dom[0], dom[2]), gv = cls(v, dom[1], dom[3]);
    const double su = std::fabs(u - dom[2]) <= std::fabs(u - dom[0]) ? dom[2] : dom[0];
    const double sv = std::fabs(v - dom[3]) <= std::fabs(v - dom[1]) ? dom[3] : dom[1];
    const double du = std::fabs(u - su), dv = std::fabs(v - sv);
    if (gu < 0 || gv < 0) {
        out[0] = gu < 1 ? su : u;
        out[1] = gv < 1 ? sv : v;
        return -1;
    }
    out[0] = gu == 0 ? su : u;
    out[1] = gv == 0 ? sv : v;
    // An interior point goes to its nearer side; on a tie the u side.
    if (du <= dv)
        out[0] = su;
    else
        out[1] = sv;
    return gu == 1 && gv == 1 ? 1 : 0;
}

// Returns 1 for an interior foot, 0 when the curve point lies over the boundary within tol, -1 for
// no foot and -2 when an evaluation fails, with uv untouched. On entry uv is the seed of the foot
// search.
int nk_prj_pt(NK_SPLINE* bs, NK_SURFACE* srf, int type, double t, int newton, double uv[2],
              double tol)
{
    double P[3];
    if (nk_eval1_0(t, bs, P) < 0)
        return -2;
    double foot[2] = {uv[0], uv[1]};
    if (nk_srf_pt_param(srf, P, newton ? 20 : 0, foot) < 0)
        return -2;
    double dom[4], B[2];
    domain_of(srf, dom);
    const int g = nk_prj_uv_dom(foot, dom, type, B);
    double S[3], N[3];
    if (with_open_forms(srf, [&] { return nk_eval2_nrm_p(B[0], B[1], srf, 1, S, N); }) < 0)
        return -2;
    const double D[3] = {P[0] - S[0], P[1] - S[1], P[2] - S[2]};
    const double d2 = dot3(D, D);
    double w = 0.0;
    // w is the part of the distance lying in the tangent plane, for unit N, so height above the
    // surface does not count. D = (0.3, 0, 0.4) with N along z gives s = 0.36 and w = 0.5 * 0.6 =
    // 0.3.
    if (!(tol * tol >= d2)) {
        const double dn = dot3(D, N);
        const double s = 1.0 - dn * dn / d2;
        if (s > EPS)
            w = std::sqrt(d2) * std::sqrt(s);
    }
    if (w <= tol) {
        if (nk_srf_uv_pole_side(srf, B[0], B[1]) == -1) {
            uv[0] = B[0];
            uv[1] = B[1];
        } else {
            uv[0] = foot[0];
            uv[1] = foot[1];
        }
        return 0;
    }
    if (g <= 0) {
        uv[0] = B[0];
        uv[1] = B[1];
    } else {
        uv[0] = foot[0];
        uv[1] = foot[1];
    }
    // A foot on the boundary whose curve point is off it by more than tol is a miss, not a
    // boundary hit.
    return g != 0 ? g : -1;
}

int nk_prj_crv_run(NK_CURVE* crv, NK_SURFACE* srf, double tol, double* t_start, double* t_end,
                   double uv_start[2], double uv_end[2])
{
    if (!crv || !crv->bs0 || !srf || !srf->node0 || !srf->noden || !t_start || !t_end ||
        !uv_start || !uv_end)
        return 0;
    int started = 0, type = 0;
    NK_SPLINE* s = crv->bs0;
    for (int k = 0; k < std::max(1, crv->nbs); ++k, s = s->next) {
        const double t0 = *s->node0->t, t1 = *s->noden->t;
        // With no half to choose, twelve samples that all project accept the whole spline without
        // visiting its spans. A single miss sends it to the span search below.
        if (srf->formu == 0 && srf->formv == 0) {
            double feet[12][2];
            bool all = true;
            for (int i = 0; i < 12 && all; ++i) {
                const double t = i < 11 ? t0 + i * (t1 - t0) / 11.0 : t1;
                feet[i][0] = feet[i][1] = 0.0;
                all = nk_prj_pt(s, srf, 0, t, 0, feet[i], tol) >= 0;
            }
            if (all) {
                if (!started) {
                    *t_start = t0;
                    uv_start[0] = feet[0][0];
                    uv_start[1] = feet[0][1];
                    started = 1;
                }
                *t_end = t1;
                uv_end[0] = feet[11][0];
                uv_end[1] = feet[11][1];
                continue;
            }
        }
        NK_NODE* c = s->node0;
        while (c->next && c->next->t == c->t)
            c = c->next;
        while (c && c != s->noden) {
            NK_NODE* f = next_knot(c);
            if (!f)
                break;
            // type and started carry over between spans and splines, which keeps a run in its half
            // and lets it cross knots. A zero result before any run has started just moves on to
            // the next span.
            const int r = prj_span(s, srf, &type, *c->t, *f->t, started, t_start, t_end,
                                   uv_start, uv_end);
            if (r == 1)
                return 1;
            if (r == 2)
                started = 1;
            else if (started)
                return 1;
            if (f->t == s->noden->t)
                break;
            c = f;
            while (c->next && c->next->t == c->t)
                c = c->next;
        }
    }
    return started;
}
