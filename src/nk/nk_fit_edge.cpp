// nk_fit_edge: the missing curve of a trimmed edge fitted from the other
// one: the parameter curve of a 3-D curve lying on a surface, and the 3-D
// curve of a parameter curve, both by the toolkit's recursive cubic fitter
// with a straight segment as fallback; and the turning of a 3-D direction
// at a surface point into a unit direction in the parameter plane, on the
// right side of knot lines, domain sides and poles.
#include "src/nk/nk_fit_edge.h"
#include "src/nk/nkapi.h"

#include "kernel/nk.h"
#include "kernel/faceface/nk_bs_alg.h"
#include "src/hr/hr.h"

#include <cmath>
#include <cstdlib>
#include <vector>

static const double kEps = 2.220446049250313e-16;        // 2^-52
static const double kSqrtEps = 1.4901161193847656e-08;   // 2^-26

// ---- small vector helpers ----------------------------------------------------

// False when any of the n numbers is NaN or infinite.
static bool finite_n(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

int nk_q_v_par_gram(double aa, double ab, double bb, double* gram)
{
    if (gram)
        *gram = aa * bb - ab * ab;
    const double p = aa * bb, q = ab * ab;
    return kEps * bb >= aa || bb <= kEps * aa || std::fabs(p - q) <= kSqrtEps * std::max(p, q);
}

double nk_v_len_safe(int n, const double* v)
{
    if (n < 1 || n > 3 || !v)
        return 0.0;
    double a[3] = {};
    int imax = 0;
    for (int i = 0; i < n; ++i) {
        a[i] = std::fabs(v[i]);
        if (a[i] > a[imax])
            imax = i;
    }
    const double big = a[imax];
    if (big == 0.0)
        return 0.0;
    // Equal components: the length is an exact multiple of one of them.
    bool equal = n > 1;
    for (int i = 0; i < n; ++i)
        equal = equal && a[i] == big;
    if (equal)
        return (n == 2 ? std::sqrt(2.0) : std::sqrt(3.0)) * big;
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const double r = a[i] / big;
        s += r * r;
    }
    return big * std::sqrt(s);
}

static double dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static void cross3(const double* a, const double* b, double* out)
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

// 1 when the partials Su, Sv do not span a plane.
static int partials_degenerate(const double* Su, const double* Sv)
{
    return nk_q_v_par_gram(dot3(Su, Su), dot3(Su, Sv), dot3(Sv, Sv), nullptr);
}

int nk_srf_nrm_quad(int quadrant, const double* Su, const double* Sv, const double* Suu,
                    const double* Suv, const double* Svv, double* N)
{
    int second = 0;
    if (!partials_degenerate(Su, Sv)) {
        cross3(Su, Sv, N);
    } else {
        // A collapsed side: the normal is the limit of Su x Sv along the
        // quadrant's diagonal, (h Suu + l Suv) x Sv + Su x (h Suv + l Svv).
        static const double signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        const int q = quadrant >= 1 && quadrant <= 4 ? quadrant - 1 : 0;
        const double h = signs[q][0], l = signs[q][1];
        double a[3], b[3], c[3], d[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = h * Suu[i] + l * Suv[i];
            b[i] = h * Suv[i] + l * Svv[i];
        }
        cross3(a, Sv, c);
        cross3(Su, b, d);
        for (int i = 0; i < 3; ++i)
            N[i] = c[i] + d[i];
        second = 1;
    }
    const double L = nk_v_len_safe(3, N);
    if (!(L > 0.0) || !std::isfinite(L)) {
        N[0] = N[1] = N[2] = 0.0;
        return -1;
    }
    for (int i = 0; i < 3; ++i)
        N[i] /= L;
    return second;
}

int nk_srf_nrm_deriv(const double* Su, const double* Sv, const double* Suu, const double* Suv,
                     const double* Svv, double* Nu, double* Nv)
{
    for (int i = 0; i < 3; ++i)
        Nu[i] = Nv[i] = 0.0;
    if (partials_degenerate(Su, Sv))
        return -1;
    double n[3], a[3], b[3], nu[3], nv[3];
    cross3(Su, Sv, n);
    const double L2 = dot3(n, n);
    if (!(L2 > 0.0))
        return -1;
    const double L = std::sqrt(L2);
    cross3(Suu, Sv, a);
    cross3(Su, Suv, b);
    for (int i = 0; i < 3; ++i)
        nu[i] = a[i] + b[i];
    cross3(Suv, Sv, a);
    cross3(Su, Svv, b);
    for (int i = 0; i < 3; ++i)
        nv[i] = a[i] + b[i];
    const double fu = dot3(n, nu) / L2, fv = dot3(n, nv) / L2;
    for (int i = 0; i < 3; ++i) {
        Nu[i] = (nu[i] - fu * n[i]) / L;
        Nv[i] = (nv[i] - fv * n[i]) / L;
    }
    return 0;
}

int nk_lsq_uv_dir(const double* Su, const double* Sv, const double* D, double* du, double* dv)
{
    const double uu = dot3(Su, Su), vv = dot3(Sv, Sv), uv = dot3(Su, Sv);
    const double uD = dot3(Su, D), vD = dot3(Sv, D);
    const double A = uu * vv - uv * uv;
    if ((uu + vv) * kSqrtEps >= A) {
        if (std::fabs(vD) > std::fabs(uD))
            *du = 0.0, *dv = vD;
        else
            *du = uD, *dv = 0.0;
        return 1;
    }
    *du = (vv * uD - uv * vD) / A;
    *dv = (uu * vD - uv * uD) / A;
    return 0;
}

int nk_srf_off_uv_dir(const double* D, double h, const double* Su, const double* Sv,
                      const double* Suu, const double* Suv, const double* Svv, double* duv)
{
    int result = 0;
    double Ou[3] = {Su[0], Su[1], Su[2]}, Ov[3] = {Sv[0], Sv[1], Sv[2]};
    if (h != 0.0) {
        // The point lies off the surface: its direction is measured on the
        // offset surface through it.
        double Nu[3], Nv[3];
        if (nk_srf_nrm_deriv(Su, Sv, Suu, Suv, Svv, Nu, Nv) == 0)
            for (int i = 0; i < 3; ++i) {
                Ou[i] += h * Nu[i];
                Ov[i] += h * Nv[i];
            }
        else
            result = 1;
    }
    if (nk_lsq_uv_dir(Ou, Ov, D, &duv[0], &duv[1]) != 0)
        result = 1;
    const double L = nk_v_len_safe(2, duv);
    if (!(L > 0.0) || !std::isfinite(L))
        return -1;
    duv[0] /= L;
    duv[1] /= L;
    return result;
}

int nk_bs_q_straight(NK_SPLINE* bs, double tol)
{
    if (!bs || bs->dim < 1 || bs->dim > 16 || !bs->node0)
        return -1;
    const int dim = bs->dim;
    double P0[17], P1[17], M[16], D[16] = {};
    nk_bs_end_pt(bs, 0, P0);
    nk_bs_end_pt(bs, 1, P1);
    double L2 = 0.0;
    for (int i = 0; i < dim; ++i) {
        M[i] = 0.5 * (P0[i] + P1[i]);
        D[i] = P1[i] - P0[i];
        L2 += D[i] * D[i];
    }
    const double L = std::sqrt(L2);
    if (L > 0.0)
        for (int i = 0; i < dim; ++i)
            D[i] /= L;
    NK_NODE* last = nk_bs_tail_node(bs);
    for (NK_NODE* p = bs->node0->next; p && p != last; p = p->next) {
        if (!p->Pw)
            return 0;
        double Q[16];
        const double w = bs->rat ? p->Pw[dim] : 1.0;
        if (bs->rat && w == 0.0)
            return 0;
        for (int i = 0; i < dim; ++i)
            Q[i] = bs->rat == -1 ? p->Pw[i] / w : p->Pw[i];
        double along = 0.0, d2 = 0.0;
        for (int i = 0; i < dim; ++i)
            along += (Q[i] - M[i]) * D[i];
        for (int i = 0; i < dim; ++i) {
            const double r = Q[i] - M[i] - along * D[i];
            d2 += r * r;
        }
        // Both bounds grow with the point's place along the chord by a
        // rounding allowance; the allowance counts on either side of M.
        if (!(nk_v_dist(Q, M, dim) <= (0.5 + kSqrtEps) * L + tol))
            return 0;
        if (!(std::sqrt(d2) <= tol + kSqrtEps * std::fabs(along)))
            return 0;
    }
    return 1;
}

// ---- parameter direction of a 3-D direction ----------------------------------------

// The pole side holding (u, v) within 1e-10: 1 u-min, 2 v-max, 3 u-max,
// 4 v-min (tested in this order), 0 none.
static int pole_side(const NK_SURFACE* srf, const double* uv)
{
    const double e = 1e-10;
    const double umin = *srf->node0->u, umax = *srf->noden->u;
    const double vmin = *srf->node0->v, vmax = *srf->noden->v;
    if ((srf->poleu & 1) && std::fabs(uv[0] - umin) <= e)
        return 1;
    if ((srf->polev & 2) && std::fabs(uv[1] - vmax) <= e)
        return 2;
    if ((srf->poleu & 2) && std::fabs(uv[0] - umax) <= e)
        return 3;
    if ((srf->polev & 1) && std::fabs(uv[1] - vmin) <= e)
        return 4;
    return 0;
}

// 1 when the surface at (u, v) may look different from the four quadrants:
// on an interior knot line.
static int on_interior_knot(NK_SURFACE* srf, const double* uv)
{
    const double e = 1e-10;
    const double umin = *srf->node0->u, umax = *srf->noden->u;
    const double vmin = *srf->node0->v, vmax = *srf->noden->v;
    const bool u_in = uv[0] > umin + e && uv[0] < umax - e;
    const bool v_in = uv[1] > vmin + e && uv[1] < vmax - e;
    return (u_in && nk_srf_q_uknot(uv[0], srf)) || (v_in && nk_srf_q_vknot(uv[1], srf));
}

// Whether duv points into quadrant q. A component that is round-off
// against the other counts as zero: a direction along a knot line comes
// out a hair to either side of it in every quadrant, and would otherwise
// point into none.
static bool points_into(int q, const double* duv)
{
    const double tiny = 1e-12 * (std::fabs(duv[0]) + std::fabs(duv[1]));
    const double d[2] = {std::fabs(duv[0]) <= tiny ? 0.0 : duv[0],
                         std::fabs(duv[1]) <= tiny ? 0.0 : duv[1]};
    switch (q) {
    case 1: return d[0] >= 0 && d[1] >= 0;
    case 2: return d[0] <= 0 && d[1] >= 0;
    case 3: return d[0] <= 0 && d[1] <= 0;
    default: return d[0] >= 0 && d[1] <= 0;
    }
}

int nk_srf_uv_dir(const double* P, const double* D, NK_SURFACE* srf, int iters, double* uv,
                  double* duv)
{
    if (!P || !D || !srf || !uv || !duv || nk_ob_rec(srf) != NK_SURFACE_ID || srf->dim != 3 ||
        !srf->node0 || !srf->noden || !srf->node0->u || !srf->node0->v || !srf->noden->u ||
        !srf->noden->v || !finite_n(P, 3) || !finite_n(D, 3))
        return -1;
    int result;
    if (iters >= 0) {
        result = nk_srf_pt_param(srf, P, iters, uv);
        if (result < 0 || result > 4)
            return -1;
    } else {
        if (!std::isfinite(uv[0]) || !std::isfinite(uv[1]))
            return -1;
        result = (srf->poleu || srf->polev) ? pole_side(srf, uv) : 0;
    }
    const int knot = on_interior_knot(srf, uv);
    bool evaluated = false;
    for (int q = 1; q <= 4; ++q) {
        double S[6][3];
        double* rows[6] = {S[0], S[1], S[2], S[3], S[4], S[5]};
        // Evaluated as an open surface: at a seam the quadrant then picks
        // the side, where a closed form would wrap the parameter around.
        const int fu = srf->formu, fv = srf->formv;
        srf->formu = srf->formv = 0;
        const int ev = nk_eval2(uv[0], uv[1], srf, q, 2, rows);
        srf->formu = fu, srf->formv = fv;
        if (ev < 0)
            continue;
        evaluated = true;
        double N[3];
        const int form = nk_srf_nrm_quad(q, S[1], S[2], S[3], S[4], S[5], N);
        if (form < 0)
            continue;
        double V[3] = {P[0] - S[0][0], P[1] - S[0][1], P[2] - S[0][2]};
        double d[2];
        const int rc = nk_srf_off_uv_dir(D, dot3(V, N), S[1], S[2], S[3], S[4], S[5], d);
        if (rc < 0)
            continue;
        // Away from knot lines and collapsed sides the four quadrants give
        // the same answer: the first one that worked is taken.
        const bool same = !knot && form == 0;
        if (same || points_into(q, d)) {
            duv[0] = d[0], duv[1] = d[1];
            if (same && result == 0 && rc == 1)
                result = 5;
            return result;
        }
    }
    return evaluated ? -3 : -2;
}

int nk_pcrv_pt_param(const double* P, NK_SURFACE* srf, void* pcrv, int iters, double* t)
{
    if (!P || !srf || !pcrv || !t)
        return -1;
    iters = iters < 1 ? 0 : iters <= 20 ? 20 : iters;
    double uv[2] = {0, 0};
    if (iters > 0 && nk_eval1_0(*t, pcrv, uv) < 0)
        return -1;
    if (nk_srf_pt_param(srf, P, iters, uv) < 0)
        return -2;
    const int rc = nk_crv_pt_param(pcrv, uv, iters, t);
    return rc < 0 ? -3 : rc;
}

// ---- fitting --------------------------------------------------------------------------

namespace {

// What the fitter's callback needs; fit is the running fitter record
// (its depth picks the search).
struct PedgeCtx {
    NK_SURFACE* srf;
    void* crv;
    HR_CubicFit* fit;
    double uv[2];  // the last parameter point found, start of the local search
};

struct EdgeCtx {
    NK_SURFACE* srf;
    void* pcrv;
};

// Unit tangent of a curve at t from the side: 0, or -1.
int unit_tangent(void* crv, double t, int side, int dim, double* P, double* T)
{
    double* D[2] = {P, T};
    if (nk_eval1(t, crv, side, 1, D) < 0)
        return -1;
    const double L = nk_v_len(T, dim);
    if (!(L > 0.0) || !std::isfinite(L))
        return -1;
    for (int i = 0; i < dim; ++i)
        T[i] /= L;
    return 0;
}

int pedge_func(void* context, double t, double* point, double* derivative)
{
    PedgeCtx* c = static_cast<PedgeCtx*>(context);
    double P[3], T[3];
    if (unit_tangent(c->crv, t, 1, 3, P, T) != 0)
        return -1;
    // Near the top a global search is safe; deep in the recursion the
    // points are close together and Newton from the last one is enough.
    const int iters = c->fit && c->fit->depth > 4 ? 40 : 0;
    int rc;
    if (derivative)
        rc = nk_srf_uv_dir(P, T, c->srf, iters, c->uv, derivative);
    else
        rc = nk_srf_pt_param(c->srf, P, iters, c->uv);
    if (rc < 0)
        return -1;
    point[0] = c->uv[0];
    point[1] = c->uv[1];
    return 0;
}

// The parameter point over the curve at t and its derivative d(u, v)/dt,
// for the fitter's Hermite spans: the least-squares solution of
// Su du + Sv dv = C'(t), the point found as the callback finds it (iters
// below 0: the context's point kept). -1 where the partials are singular.
int pedge_deriv(PedgeCtx* c, double t, int side, int iters, double* point, double* derivative)
{
    double P[3], D[3];
    double* PD[2] = {P, D};
    if (nk_eval1(t, c->crv, side, 1, PD) < 0)
        return -1;
    if (iters >= 0 && nk_srf_pt_param(c->srf, P, iters, c->uv) < 0)
        return -1;
    double S[3], Su[3], Sv[3];
    if (nk_eval_srf_d1(c->uv[0], c->uv[1], c->srf, S, Su, Sv) < 0 ||
        nk_lsq_uv_dir(Su, Sv, D, &derivative[0], &derivative[1]) != 0)
        return -1;
    point[0] = c->uv[0];
    point[1] = c->uv[1];
    return finite_n(point, 2) && finite_n(derivative, 2) ? 0 : -1;
}

int pedge_hermite_func(void* context, double t, double* point, double* derivative)
{
    PedgeCtx* c = static_cast<PedgeCtx*>(context);
    const int iters = c->fit && c->fit->depth > 4 ? 40 : 0;
    double d[2];
    return pedge_deriv(c, t, 1, iters, point, derivative ? derivative : d);
}

// (du, dv) -> the quadrant it points into.
int quadrant_of(const double* d)
{
    if (d[0] >= 0)
        return d[1] >= 0 ? 1 : 4;
    return d[1] >= 0 ? 2 : 3;
}

// The surface point over the pcurve at t and its unit tangent: 0, or -1.
int edge_point(EdgeCtx* c, double t, int side, double* P, double* T)
{
    double uv[2], d[2];
    double* D[2] = {uv, d};
    if (nk_eval1(t, c->pcrv, side, 1, D) < 0)
        return -1;
    double S[3][3];
    double* rows[3] = {S[0], S[1], S[2]};
    if (nk_eval2(uv[0], uv[1], c->srf, quadrant_of(d), 1, rows) < 0)
        return -1;
    nk_v_copy(S[0], P, 3);
    if (T) {
        for (int i = 0; i < 3; ++i)
            T[i] = d[0] * S[1][i] + d[1] * S[2][i];
        const double L = nk_v_len(T, 3);
        if (!(L > 0.0) || !std::isfinite(L))
            return -1;
        for (int i = 0; i < 3; ++i)
            T[i] /= L;
    }
    return 0;
}

int edge_func(void* context, double t, double* point, double* derivative)
{
    return edge_point(static_cast<EdgeCtx*>(context), t, 1, point, derivative);
}

// Every span break of the curve with every span midpoint between them.
std::vector<double> sample_params(void* crv)
{
    std::vector<double> out;
    const int n = nk_nspans1(crv);
    if (n < 1)
        return out;
    std::vector<double> brk((size_t)n + 2);
    const int k = nk_spans1(crv, brk.data());
    for (int i = 0; i < k; ++i) {
        if (i > 0)
            out.push_back(0.5 * (brk[(size_t)i - 1] + brk[(size_t)i]));
        out.push_back(brk[(size_t)i]);
    }
    return out;
}

// Removes every knot whose removal changes the spline by at most tol.
void remove_knots(NK_SPLINE* bs, double tol)
{
    if (!bs->node0 || !bs->noden)
        return;
    bool removed = false;
    // A removal changes the points of the degree's nodes around the knot:
    // the scan goes on from that many nodes before it, and passes are
    // repeated until one removes nothing. (Starting again from the first
    // knot after each removal made a spline of many spans cost its spans
    // cubed.)
    for (bool again = true; again;) {
        again = false;
        for (NK_NODE* p = bs->node0->next; p && p != bs->noden && p->t != bs->noden->t;) {
            if (!p->prev || p->t == p->prev->t) {
                p = p->next;
                continue;
            }
            // p is the first node of its knot, the one a removal frees; the
            // node before it stays.
            NK_NODE* before = p->prev;
            bs->node = p;
            if (nk_bs_kn_rem(bs, tol, 1) != 1) {
                p = p->next;
                continue;
            }
            removed = again = true;
            p = before;
            for (int k = 1; k < bs->m && p != bs->node0 && p->prev && p->prev != bs->node0; ++k)
                p = p->prev;
            if (p == bs->node0)
                p = bs->node0->next;
        }
    }
    bs->node = bs->node0;
    if (removed)
        nk_set_bs_box(bs);
}

// The nine fitter parameters from t0 to t1 by successive halving; false
// when they do not increase strictly.
bool nine_params(double t0, double t1, double* t)
{
    t[0] = t0, t[8] = t1;
    t[4] = 0.5 * (t[0] + t[8]);
    t[2] = 0.5 * (t[0] + t[4]);
    t[6] = 0.5 * (t[4] + t[8]);
    for (int k = 1; k < 8; k += 2)
        t[k] = 0.5 * (t[k - 1] + t[k + 1]);
    for (int k = 1; k <= 8; ++k)
        if (!(t[k - 1] < t[k]))
            return false;
    return true;
}

// Runs the fitter over t0 .. t1 with the end and middle data and turns its
// output into a cubic spline (*bs NULL when it produced none). The fitter's
// code.
int run_fitter(int dim, HR_FitFunc func, void* ctx, HR_CubicFit* fit, double t0, double t1,
               const double* P0, const double* D0, const double* Pm, const double* Dm,
               const double* P1, const double* D1, double tol, int nsamples,
               const std::vector<double>& check, NK_SPLINE** bs)
{
    *bs = nullptr;
    std::vector<double> ends(6 * (size_t)dim);
    double* q[6];
    const double* src[6] = {P0, Pm, P1, D0, Dm, D1};
    for (int k = 0; k < 6; ++k) {
        q[k] = &ends[(size_t)k * dim];
        nk_v_copy(src[k], q[k], dim);
    }
    fit->dim = dim;
    fit->func = func;
    fit->context = ctx;
    fit->P0 = q[0], fit->Pm = q[1], fit->P1 = q[2];
    fit->D0 = q[3], fit->Dm = q[4], fit->D1 = q[5];
    fit->tolerance = tol;
    fit->check_count = (int)check.size();
    fit->check_t = check.empty() ? nullptr : check.data();
    int rc;
    if (!nine_params(t0, t1, fit->t))
        rc = HR_ILLEGAL_INPUT;
    else
        rc = HR_CubicNurbFitter(fit, 0, nsamples < 0 ? 0 : nsamples);
    if (fit->cv_count >= 4 && fit->cvs && fit->knots) {
        HR_Nurb nurb = {dim, 0, 4, fit->cv_count, fit->cvs, fit->knots};
        if (HR_ConvertNurbToNK_SPLINE(&nurb, bs) != 0)
            *bs = nullptr;
    }
    std::free(fit->cvs);
    std::free(fit->knots);
    fit->cvs = fit->knots = nullptr;
    return rc;
}

// Whether a spline is the line between its end control points in its own
// parameter as well: every control point at the line's point of its
// Greville parameter (to tol), as the B-spline coefficients of a linear
// function are.
bool linear_in_parameter(const NK_SPLINE* bs, double tol)
{
    NK_BS_ROWS r;
    if (!nk_bs_rows_get(bs, &r) || r.m < 1)
        return false;
    const int g = r.dim + 1, count = r.m + r.n;
    auto greville = [&](int i) {
        double sum = 0;
        for (int k = 0; k < r.m; ++k)
            sum += r.K[(size_t)(i + k)];
        return sum / r.m;
    };
    const double a = greville(0), b = greville(count - 1);
    if (!(b > a))
        return false;
    const double* P0 = &r.P[0];
    const double* P1 = &r.P[(size_t)(count - 1) * g];
    for (int i = 0; i < count; ++i) {
        const double f = (greville(i) - a) / (b - a);
        const double* Q = &r.P[(size_t)i * g];
        for (int c = 0; c < r.dim; ++c)
            if (!(std::fabs(Q[c] / Q[r.dim] - (P0[c] / P0[r.dim] + f * (P1[c] / P1[r.dim] -
                                                                       P0[c] / P0[r.dim]))) <=
                  tol))
                return false;
    }
    return true;
}

// The fitted spline cleaned: removable knots dropped, and a straight one
// of degree 2 or more replaced by the line of its end control points (with
// keep_param only when that line has the spline's parametrisation too).
NK_SPLINE* clean_fit(NK_SPLINE* bs, double kn_tol, double straight_tol, double t0, double t1,
                     bool keep_param = false)
{
    remove_knots(bs, kn_tol);
    if (bs->m >= 2 && nk_bs_q_straight(bs, straight_tol) == 1 &&
        (!keep_param || linear_in_parameter(bs, straight_tol))) {
        double A[3], B[3];
        nk_bs_end_pt(bs, 0, A);
        nk_bs_end_pt(bs, 1, B);
        NK_SPLINE* line = nk_bs_line_t(t0, t1, A, B, bs->dim);
        if (line) {
            nk_free((void**)&bs);
            return line;
        }
    }
    return bs;
}

// A surface whose parameters are affine in space, S(u, v) = O + u A1 + v A2
// (a plane, or a planar quad without twist, of any degree and knots).
struct AffinePlane {
    double O[3], A1[3], A2[3], N[3];
};

// Whether srf is such a surface: a polynomial (or equally weighted) spline
// is affine exactly when each control point is the affine image of its
// Greville parameters, since the B-spline coefficients of u and v are
// those abscissae.
bool affine_plane(const NK_SURFACE* srf, AffinePlane* f)
{
    if (!srf || srf->dim != 3)
        return false;
    HR_NurbSrf ns = {};
    if (HR_ConvertNK_SURFACEToNurbSrf(srf, &ns) != 0)
        return false;
    const int nu = ns.cv_count[0], nv = ns.cv_count[1], len = 3 + ns.is_rat;
    std::vector<double> gu((size_t)nu), gv((size_t)nv), P((size_t)nu * nv * 3);
    bool ok = nu >= 2 && nv >= 2 &&
              HR_GetGrevAb(ns.order[0], nu, ns.knot[0], 0, nu - 1, gu.data()) == 0 &&
              HR_GetGrevAb(ns.order[1], nv, ns.knot[1], 0, nv - 1, gv.data()) == 0;
    const double w0 = ns.is_rat ? ns.cv[3] : 1.0;
    for (size_t k = 0; ok && k < (size_t)nu * nv; ++k) {
        const double* cv = ns.cv + k * len;
        const double w = ns.is_rat ? cv[3] : 1.0;
        ok = w != 0 && std::fabs(w - w0) <= 1e-14 * std::fabs(w0);
        for (int c = 0; ok && c < 3; ++c)
            P[k * 3 + c] = cv[c] / w;
    }
    std::free(ns.knot[0]);
    std::free(ns.knot[1]);
    std::free(ns.cv);
    if (!ok || !(gu[(size_t)nu - 1] > gu[0]) || !(gv[(size_t)nv - 1] > gv[0]))
        return false;
    auto at = [&](int i, int j) { return &P[((size_t)i * nv + j) * 3]; };
    double size = 0;
    for (int c = 0; c < 3; ++c) {
        f->A1[c] = (at(nu - 1, 0)[c] - at(0, 0)[c]) / (gu[(size_t)nu - 1] - gu[0]);
        f->A2[c] = (at(0, nv - 1)[c] - at(0, 0)[c]) / (gv[(size_t)nv - 1] - gv[0]);
        f->O[c] = at(0, 0)[c] - gu[0] * f->A1[c] - gv[0] * f->A2[c];
    }
    for (size_t k = 0; k < P.size(); ++k)
        size = std::max(size, std::fabs(P[k]));
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            for (int c = 0; c < 3; ++c) {
                const double want = f->O[c] + gu[(size_t)i] * f->A1[c] + gv[(size_t)j] * f->A2[c];
                if (!(std::fabs(at(i, j)[c] - want) <= 1e-13 * size))
                    return false;
            }
    nk_v_cross(f->A1, f->A2, f->N);
    const double L = nk_v_len(f->N, 3);
    if (!(L > kSqrtEps * nk_v_len(f->A1, 3) * nk_v_len(f->A2, 3)))
        return false;
    for (int c = 0; c < 3; ++c)
        f->N[c] /= L;
    return true;
}

// The piece t0 .. t1 of a spline or curve as one spline, or NULL.
NK_SPLINE* piece_as_spline(void* crv, double t0, double t1)
{
    const int rec = nk_ob_rec(crv);
    if (rec == NK_SPLINE_ID)
        return nk_bs_sub(t0, t1, (NK_SPLINE*)crv);
    if (rec != NK_CURVE_ID)
        return nullptr;
    NK_CURVE* sub = nk_crv_sub((NK_CURVE*)crv, t0, t1);
    NK_SPLINE* bs = sub ? nk_crv_to_bs(sub) : nullptr;
    nk_free_crv(&sub);
    return bs;
}

// What maps a point of the plane to its parameters: the plane, and the
// largest distance from it a point may have.
struct PlaneUv {
    const AffinePlane* f;
    double tol;
};

bool plane_to_uv(const double* P, double* uv, void* ctx)
{
    const PlaneUv* c = static_cast<const PlaneUv*>(ctx);
    const AffinePlane& f = *c->f;
    double D[3];
    nk_v_sub(P, f.O, D, 3);
    if (!(std::fabs(nk_v_dot(D, f.N, 3)) <= c->tol))
        return false;
    const double a = nk_v_dot(f.A1, f.A1, 3), b = nk_v_dot(f.A1, f.A2, 3);
    const double cc = nk_v_dot(f.A2, f.A2, 3), det = a * cc - b * b;
    const double p = nk_v_dot(D, f.A1, 3), q = nk_v_dot(D, f.A2, 3);
    uv[0] = (cc * p - b * q) / det;
    uv[1] = (a * q - b * p) / det;
    return true;
}

bool uv_to_plane(const double* uv, double* P, void* ctx)
{
    const AffinePlane& f = *static_cast<const AffinePlane*>(ctx);
    for (int k = 0; k < 3; ++k)
        P[k] = f.O[k] + uv[0] * f.A1[k] + uv[1] * f.A2[k];
    return true;
}

// The piece t0 .. t1 of a curve of dimension from mapped into to_dim by an
// affine map: the control points map and the weights and knots stay, so
// the image is the same rational curve with the same parameter. NULL when
// the piece cannot be had as one spline or the map refuses a point.
NK_SPLINE* affine_image(void* crv, double t0, double t1, int from, int to_dim, NK_BS_PT_MAP map,
                        void* ctx)
{
    NK_SPLINE* bs = piece_as_spline(crv, t0, t1);
    NK_SPLINE* out = bs && bs->dim == from ? nk_bs_map_pts(bs, to_dim, map, ctx) : nullptr;
    nk_free((void**)&bs);
    return out;
}

// The exact parameter curve of a piece of a curve lying in an affine plane
// (its control points within tol of the plane), and the exact space curve
// of a piece of a parameter curve on one.
NK_SPLINE* plane_pcurve(const AffinePlane& f, void* crv, double t0, double t1, double tol)
{
    PlaneUv ctx = {&f, tol};
    return affine_image(crv, t0, t1, 3, 2, plane_to_uv, &ctx);
}

NK_SPLINE* plane_edge(const AffinePlane& f, void* pcrv, double t0, double t1)
{
    return affine_image(pcrv, t0, t1, 2, 3, uv_to_plane, const_cast<AffinePlane*>(&f));
}

bool join_piece(NK_SPLINE** a, NK_SPLINE* b);

// Whether the surface point over every span's quarters of a fitted
// parameter curve lies within tol (measured through the surface's
// partials) of the curve point of the same parameter.
bool follows_in_parameter(NK_SURFACE* srf, void* crv, NK_SPLINE* pc, double tol)
{
    for (NK_NODE* nd = pc->node0; nd && nd != pc->noden && nd->next; nd = nd->next) {
        const double a = *nd->t, b = *nd->next->t;
        for (int q = 1; q <= 3 && b > a; ++q) {
            const double t = a + (b - a) * q / 4;
            double w[2], C[3], S[3], Su[3], Sv[3];
            if (nk_eval1_0(t, pc, w) < 0 || nk_eval1_0(t, crv, C) < 0 ||
                nk_eval_srf_d1(w[0], w[1], srf, S, Su, Sv) < 0)
                return false;
            const double speed = std::max(nk_v_len(Su, 3), nk_v_len(Sv, 3));
            if (!(nk_v_dist(S, C, 3) <= tol * speed))
                return false;
        }
    }
    return true;
}

// How often a piece of a parameter curve may be halved to follow the curve
// in parameter; the first two halvings also tighten the fitter.
const int kHalvings = 12;

// The Hermite fit of the piece ta .. tb with its end and middle data, the
// fitter's tolerance ftol; the fitter checks the shape only, so a piece
// that does not follow the curve in parameter within tol (a straight image
// with a bent parametrisation, or a span over a kink of the surface's
// parametrisation) is halved, down to depth levels. NULL when the data or
// a fit fail.
NK_SPLINE* hermite_piece(PedgeCtx* ctx, const double* ts, double (*uv)[2], double (*D)[2],
                         double tol, double ftol, int nsamples, const std::vector<double>& check,
                         int depth)
{
    HR_CubicFit fit = {};
    fit.hermite = 1;
    ctx->fit = &fit;
    ctx->uv[0] = uv[1][0];
    ctx->uv[1] = uv[1][1];
    NK_SPLINE* out = nullptr;
    if (run_fitter(2, pedge_hermite_func, ctx, &fit, ts[0], ts[2], uv[0], D[0], uv[1], D[1], uv[2],
                   D[2], ftol, nsamples, check, &out) != 0 ||
        !out) {
        nk_free((void**)&out);
        return nullptr;
    }
    if (follows_in_parameter(ctx->srf, ctx->crv, out, tol))
        return out;
    if (depth <= 0) {
        nk_free((void**)&out);
        return nullptr;
    }
    // Halves: the quarter points' data found from the fit by Newton steps.
    const double q[2] = {0.5 * (ts[0] + ts[1]), 0.5 * (ts[1] + ts[2])};
    double quv[2][2], qD[2][2];
    bool ok = true;
    for (int k = 0; ok && k < 2; ++k) {
        ok = nk_eval1_0(q[k], out, ctx->uv) >= 0 &&
             pedge_deriv(ctx, q[k], 1, 40, quv[k], qD[k]) == 0;
    }
    nk_free((void**)&out);
    if (!ok)
        return nullptr;
    const double lt[3] = {ts[0], q[0], ts[1]}, rt[3] = {ts[1], q[1], ts[2]};
    double luv[3][2] = {{uv[0][0], uv[0][1]}, {quv[0][0], quv[0][1]}, {uv[1][0], uv[1][1]}};
    double ruv[3][2] = {{uv[1][0], uv[1][1]}, {quv[1][0], quv[1][1]}, {uv[2][0], uv[2][1]}};
    double lD[3][2] = {{D[0][0], D[0][1]}, {qD[0][0], qD[0][1]}, {D[1][0], D[1][1]}};
    double rD[3][2] = {{D[1][0], D[1][1]}, {qD[1][0], qD[1][1]}, {D[2][0], D[2][1]}};
    const double sub = depth > kHalvings - 2 ? ftol / 4 : ftol;
    NK_SPLINE* left = hermite_piece(ctx, lt, luv, lD, tol, sub, nsamples, check, depth - 1);
    NK_SPLINE* right =
        left ? hermite_piece(ctx, rt, ruv, rD, tol, sub, nsamples, check, depth - 1) : nullptr;
    if (!right) {
        nk_free((void**)&left);
        return nullptr;
    }
    return join_piece(&left, right) ? left : nullptr;
}

// Joins b (taken) to the end of *a (taken; *a NULL: b alone); false when
// the two do not join, both freed then.
bool join_piece(NK_SPLINE** a, NK_SPLINE* b)
{
    if (!*a) {
        *a = b;
        return true;
    }
    NK_CURVE* both = nk_bs_to_crv(*a);
    if (!both) {
        nk_free((void**)a);
        nk_free((void**)&b);
        return false;
    }
    *a = nullptr;
    if (nk_crv_add_bs(both, b) == 0)
        *a = nk_crv_to_bs(both);
    else
        nk_free((void**)&b);
    nk_free_crv(&both);
    return *a != nullptr;
}

// The parameter curve of the piece t0 .. t1 by Hermite spans of the true
// derivative, so that it follows the curve in its own parameter as well as
// in shape: one Hermite fit (see hermite_piece) between consecutive knots
// of the curve, where its parametrisation may turn. NULL when the
// derivative is singular somewhere (a pole) or a fit does not settle.
NK_SPLINE* hermite_pcurve(NK_SURFACE* srf, void* crv, const double* ts, double (*uv)[2],
                          double tol, int nsamples)
{
    std::vector<double> cuts = {ts[0]};
    const int nspans = nk_nspans1(crv);
    if (nspans >= 1) {
        std::vector<double> brk((size_t)nspans + 2);
        const int k = nk_spans1(crv, brk.data());
        for (int i = 0; i < k; ++i)
            if (brk[(size_t)i] > cuts.back() && brk[(size_t)i] < ts[2])
                cuts.push_back(brk[(size_t)i]);
    }
    cuts.push_back(ts[2]);
    const std::vector<double> check = sample_params(crv);
    PedgeCtx ctx = {srf, crv, nullptr, {uv[0][0], uv[0][1]}};
    double a_uv[2], a_D[2];
    if (pedge_deriv(&ctx, ts[0], 1, -1, a_uv, a_D) != 0)
        return nullptr;
    NK_SPLINE* out = nullptr;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double a = cuts[i], b = cuts[i + 1], m = 0.5 * (a + b);
        double puv[3][2], pD[3][2];
        puv[0][0] = a_uv[0], puv[0][1] = a_uv[1], pD[0][0] = a_D[0], pD[0][1] = a_D[1];
        bool ok = true;
        // The end: given for the last piece, else found by Newton steps
        // from the Taylor step of the start; the middle likewise.
        const double tq[2] = {m, b};
        for (int k = 0; ok && k < 2; ++k) {
            const bool last = k == 1 && i + 2 == cuts.size();
            ctx.uv[0] = last ? uv[2][0] : a_uv[0] + a_D[0] * (tq[k] - a);
            ctx.uv[1] = last ? uv[2][1] : a_uv[1] + a_D[1] * (tq[k] - a);
            ok = pedge_deriv(&ctx, tq[k], k == 1 ? -1 : 1, last ? -1 : 40, puv[k + 1], pD[k + 1]) == 0;
        }
        // The next piece starts with the derivative from the right.
        ctx.uv[0] = puv[2][0];
        ctx.uv[1] = puv[2][1];
        ok = ok && (i + 2 == cuts.size() || pedge_deriv(&ctx, b, 1, -1, a_uv, a_D) == 0);
        const double pt[3] = {a, m, b};
        NK_SPLINE* piece =
            ok ? hermite_piece(&ctx, pt, puv, pD, tol, tol, nsamples, check, kHalvings) : nullptr;
        if (!piece || !join_piece(&out, piece)) {
            nk_free((void**)&out);
            return nullptr;
        }
    }
    return out ? clean_fit(out, 1e-10, 2 * 1e-10, ts[0], ts[2], true) : nullptr;
}

}  // namespace

int nk_fit_pedge(void* srf_ob, void* crv, double t0, const double* uv0, const double* duv0,
                 double t1, const double* uv1, const double* duv1, double tol, int nsamples,
                 NK_SPLINE** bs)
{
    if (!bs)
        return -1;
    *bs = nullptr;
    NK_SURFACE* srf = nk_ob_rec(srf_ob) == NK_FACE_ID ? ((NK_FACE*)srf_ob)->srf
                                                     : (NK_SURFACE*)srf_ob;
    if (nk_ob_rec(srf) != NK_SURFACE_ID || srf->dim != 3 || !crv ||
        !nk_is_a(nk_ob_rec(crv), NK_POB1_ID) || nk_dim(crv) != 3 || !std::isfinite(t0) ||
        !std::isfinite(t1))
        return -1;
    double dom[2];
    if (nk_domain(crv, dom) != 0)
        return -1;
    t0 = std::max(t0, dom[0]);
    t1 = std::min(t1, dom[1]);
    if (!(t0 < t1))
        return -1;
    const double tm = 0.5 * (t0 + t1);

    // End and middle data: given ones are kept, the rest found on the
    // surface (searched globally where no parameter point is given).
    double uv[3][2], duv[3][2];
    const double ts[3] = {t0, tm, t1};
    const double* guv[3] = {uv0, nullptr, uv1};
    const double* gduv[3] = {duv0, nullptr, duv1};
    for (int k = 0; k < 3; ++k) {
        if (guv[k] && gduv[k]) {
            nk_v_copy(guv[k], uv[k], 2);
            nk_v_copy(gduv[k], duv[k], 2);
            continue;
        }
        double P[3], T[3];
        if (unit_tangent(crv, ts[k], k == 2 ? -1 : 1, 3, P, T) != 0)
            return -1;
        if (guv[k])
            nk_v_copy(guv[k], uv[k], 2);
        const int side = nk_srf_uv_dir(P, T, srf, guv[k] ? -1 : 0, uv[k], duv[k]);
        if (side < 0)
            return -1;
        // An end found on a pole: every value of the pole's free parameter
        // is the same point, and the search may give any. The curve's own
        // is the limit from inside the piece.
        if (!guv[k] && k != 1 && side >= 1 && side <= 4) {
            double Q[3], quv[2] = {uv[k][0], uv[k][1]};
            const double tq = k == 0 ? t0 + 1e-6 * (t1 - t0) : t1 - 1e-6 * (t1 - t0);
            if (nk_eval1_0(tq, crv, Q) >= 0 && nk_srf_pt_param(srf, Q, 0, quv) >= 0) {
                const int free_c = side == 1 || side == 3 ? 1 : 0;
                uv[k][free_c] = quv[free_c];
                if (nk_srf_uv_dir(P, T, srf, -1, uv[k], duv[k]) < 0)
                    return -1;
            }
        }
        if (gduv[k])
            nk_v_copy(gduv[k], duv[k], 2);
    }
    if (!finite_n(&uv[0][0], 6) || !finite_n(&duv[0][0], 6))
        return -1;

    // On a plane with affine parameters the parameter curve is exact.
    AffinePlane plane;
    if (affine_plane(srf, &plane))
        if (NK_SPLINE* exact = plane_pcurve(plane, crv, t0, t1, tol)) {
            *bs = exact;
            return 0;
        }

    // Elsewhere Hermite spans keep the curve's parameter; where they cannot
    // (a pole) the spans are fitted to the shape alone.
    if (NK_SPLINE* herm = hermite_pcurve(srf, crv, ts, uv, tol, nsamples)) {
        *bs = herm;
        return 0;
    }

    HR_CubicFit fit = {};
    PedgeCtx ctx = {srf, crv, &fit, {uv[1][0], uv[1][1]}};
    NK_SPLINE* out = nullptr;
    const int rc = run_fitter(2, pedge_func, &ctx, &fit, t0, t1, uv[0], duv[0], uv[1], duv[1],
                              uv[2], duv[2], tol, nsamples, sample_params(crv), &out);
    if (out)
        out = clean_fit(out, 1e-10, 2 * 1e-10, t0, t1);
    else
        out = nk_bs_line_t(t0, t1, uv[0], uv[2], 2);
    *bs = out;
    return rc;
}

int nk_fit_edge(void* pcrv, NK_SURFACE* srf, double t0, const double* P0, const double* T0,
                double t1, const double* P1, const double* T1, double tol, int nsamples,
                NK_SPLINE** crv)
{
    if (!crv)
        return -1;
    *crv = nullptr;
    if (nk_ob_rec(srf) != NK_SURFACE_ID || srf->dim != 3 || !pcrv ||
        !nk_is_a(nk_ob_rec(pcrv), NK_POB1_ID) || nk_dim(pcrv) != 2)
        return -1;
    double dom[2];
    if (nk_domain(pcrv, dom) != 0 || !(t0 >= dom[0]) || !(t1 <= dom[1]) || !(t0 < t1))
        return -1;
    const double tm = 0.5 * (t0 + t1);
    EdgeCtx ctx = {srf, pcrv};
    double P[3][3], T[3][3];
    const double ts[3] = {t0, tm, t1};
    const double* gP[3] = {P0, nullptr, P1};
    const double* gT[3] = {T0, nullptr, T1};
    for (int k = 0; k < 3; ++k) {
        if (edge_point(&ctx, ts[k], k == 2 ? -1 : 1, P[k], T[k]) != 0)
            return -1;
        if (gP[k])
            nk_v_copy(gP[k], P[k], 3);
        if (gT[k])
            nk_v_copy(gT[k], T[k], 3);
        if (!finite_n(P[k], 3) || !finite_n(T[k], 3))
            return -1;
    }
    // On a plane with affine parameters the space curve is exact; given end
    // points must agree with it.
    AffinePlane plane;
    if (affine_plane(srf, &plane))
        if (NK_SPLINE* exact = plane_edge(plane, pcrv, t0, t1)) {
            double E[2][3];
            nk_bs_end_pt(exact, 0, E[0]);
            nk_bs_end_pt(exact, 1, E[1]);
            if (nk_v_dist(P[0], E[0], 3) <= tol && nk_v_dist(P[2], E[1], 3) <= tol) {
                *crv = exact;
                return 0;
            }
            nk_free((void**)&exact);
        }
    HR_CubicFit fit = {};
    NK_SPLINE* out = nullptr;
    const int rc = run_fitter(3, edge_func, &ctx, &fit, t0, t1, P[0], T[0], P[1], T[1], P[2],
                              T[2], tol, nsamples, sample_params(pcrv), &out);
    if (out)
        out = clean_fit(out, tol, tol, t0, t1);
    else
        out = nk_bs_line_t(t0, t1, P[0], P[2], 3);
    *crv = out;
    return rc;
}
