// nk_pcrv_fit: curves known only through a callback (point and first
// derivative at a parameter) fitted within a tolerance. nk_pcrv_fit_cub
// builds a tangent-continuous chain of rational cubic Bezier spans,
// nk_pcrv_fit_conic one of rational quadratic spans. Both start from one
// span through the end points with the end tangents and shaped by a
// shoulder point of the function, then halve spans until the shoulder
// points of the halves lie on the fitted curve.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>
#include <vector>

namespace {

// Non-zero while the fit runs towards smaller parameters: the shoulder
// search then negates the tangents the callback gives. Set by each
// top-level fitter and by nk_pcrv_fit_set_dir.
int g_back = 0;

const double kZeroTan2 = 4.930380657631324e-32;  // 2^-104: a zero tangent's square
const double kFlat = 1.4901161193847656e-08;     // 2^-26
const double kEps52 = 2.220446049250313e-16;

// Deeper halving than this cannot be needed by a curve with finite
// curvature; it bounds the work on a function that never converges. A
// function that fails everywhere (tangents that do not belong to its
// points) would still double its spans at every level: the spans of one
// fit are bounded too.
constexpr int kMaxDepth = 30;
constexpr int kMaxSpans = 1 << 16;

// The callback at t: 1 with finite values, else 0.
int eval_fn(NK_PCRV_FN fn, void* data, double t, double* P, double* D, int dim)
{
    for (int i = 0; i < 3; ++i)
        P[i] = D[i] = 0.0;
    fn(t, data, P, D);
    for (int i = dim; i < 3; ++i)
        P[i] = D[i] = 0.0;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(P[i]) || !std::isfinite(D[i]))
            return 0;
    return 1;
}

struct Plane {
    NK_PCRV_FN fn;
    void* data;
    const double* M;
    const double* u;
    int dim;
};

// Signed distance of the function's point at t from the plane through M
// normal to u; NaN when the callback has no finite point there.
double plane_g(double t, void* data)
{
    const Plane* a = (const Plane*)data;
    double P[3], D[3];
    if (!eval_fn(a->fn, a->data, t, P, D, a->dim))
        return NAN;
    double g = 0.0;
    for (int i = 0; i < a->dim; ++i)
        g += (P[i] - a->M[i]) * a->u[i];
    return g;
}

// The shoulder search shared by both fitters: the root in [ta, tb] (either
// order) where the function crosses the plane (M, u), with its point Pm and
// unit tangent Dm (negated while the fit runs backwards). 1 found; 0 no
// root, a value that is not finite, or (interior set) a root closer than
// 2^-52 to an end or a zero tangent there.
int shoulder(NK_PCRV_FN fn, void* data, double ta, double tb, const double* M, const double* u,
             int dim, bool interior, double* t, double* Pm, double* Dm)
{
    Plane a = {fn, data, M, u, dim};
    const double ga = plane_g(ta, &a), gb = plane_g(tb, &a);
    if (!std::isfinite(ga) || !std::isfinite(gb))
        return 0;
    double r;
    if (std::fabs(ga) < kEps52)
        r = ta;
    else if (std::fabs(gb) < kEps52)
        r = tb;
    else if ((ga > 0) == (gb > 0))
        return 0;
    else if (ta < tb)
        r = nk_zeroin2(ta, tb, ga, gb, 0.0, plane_g, &a);
    else
        r = nk_zeroin2(tb, ta, gb, ga, 0.0, plane_g, &a);
    if (!std::isfinite(r) || !std::isfinite(plane_g(r, &a)))
        return 0;
    if (interior && !(std::fabs(r - ta) >= kEps52 && std::fabs(tb - r) >= kEps52))
        return 0;
    if (!eval_fn(fn, data, r, Pm, Dm, dim))
        return 0;
    if (g_back)
        nk_v_neg(Dm, Dm, dim);
    const double l2 = nk_v_dot(Dm, Dm, dim);
    if (!(l2 >= kZeroTan2))
        return 0;
    nk_v_scale(1.0 / std::sqrt(l2), Dm, Dm, dim);
    *t = r;
    return 1;
}

// ---- the cubic fitter ----------------------------------------------------------

// Inner control points and weights of one cubic span.
struct CubShape {
    double C0[3], C1[3];
    double w0 = 1.0, w1 = 1.0;
};

// Steps 1 to 4 of one cubic span on the piece p (P0, D0, P1, D1 filled)
// over the function range [ta, tb]: shoulder (*tf its function parameter),
// type and shape. 0; 1 zero chord on the retry; 2 no shoulder; -1 when the
// chord's middle and direction cannot be formed.
int cub_analyse(NK_PCRV_FN fn, void* data, double ta, double tb, double tol, NK_PCRV_PIECE* p,
                double* tf, CubShape* sh)
{
    int mode = nk_conic_tan_3d(p->P0, p->D0, p->P1, p->D1, sh->C0, sh->C1);
    double M[3], u[3];
    if (!nk_chord_mid_dir(p->P0, sh->C0, sh->C1, p->P1, mode, M, u))
        return -1;
    if (!shoulder(fn, data, ta, tb, M, u, 3, true, tf, p->Pm, p->Dm)) {
        // Again across the chord's middle plane.
        nk_v_sub(p->P1, p->P0, u, 3);
        if (!nk_v_unit(u, 3))
            return 1;
        mode = 0;
        if (!shoulder(fn, data, ta, tb, M, u, 3, true, tf, p->Pm, p->Dm))
            return 2;
    }
    double a = 0.5, b = 0.5;
    const int cross = nk_seg_cross_t(sh->C0, sh->C1, 2, M, p->Pm, tol, &a, &b);
    NK_CUB_SEG s = {};
    s.P0 = p->P0, s.PM = p->Pm, s.P1 = p->P1;
    s.T0 = p->D0, s.TM = p->Dm, s.T1 = p->D1;
    if (mode > 0 && cross)
        p->type = mode + 1;
    else
        p->type = nk_cub_flat(&s, tol) ? 1 : 0;
    nk_cub_shape_pts(a, b, p->P0, sh->C0, sh->C1, p->P1, &sh->w0, &sh->w1);
    return 0;
}

// Storage behind a piece record.
struct PieceBuf {
    double P0[3], Pm[3], P1[3], D0[3], Dm[3], D1[3];
    double t0 = 0, tm = 0, t1 = 0;
    NK_PCRV_PIECE rec() { return {0, P0, Pm, P1, D0, Dm, D1, &t0, &tm, &t1}; }
};

// A half of parent sharing its end data (second: [Pm, P1]); its own
// shoulder in m, its shoulder parameter the middle of its range.
NK_PCRV_PIECE half_of(const NK_PCRV_PIECE& parent, bool second, PieceBuf& m)
{
    NK_PCRV_PIECE h = m.rec();
    h.P0 = second ? parent.Pm : parent.P0;
    h.D0 = second ? parent.Dm : parent.D0;
    h.P1 = second ? parent.P1 : parent.Pm;
    h.D1 = second ? parent.D1 : parent.Dm;
    h.t0 = second ? parent.tm : parent.t0;
    h.t1 = second ? parent.t1 : parent.tm;
    *h.tm = 0.5 * (*h.t0 + *h.t1);
    return h;
}

struct CubFit {
    NK_PCRV_FN fn;
    void* data;
    double tol;  // three quarters of the caller's
    int failed;  // a half could not be analysed, a search failed or depth ran out
    int spans;   // spans made so far
};

// Refines the span of bs at its current node for piece p over [ta, tb]
// (tf the shoulder's function parameter), halving down to kMaxDepth.
void cub_refine(CubFit& f, NK_SPLINE* bs, NK_PCRV_PIECE& p, double ta, double tb, double tf,
                int depth)
{
    if (depth >= kMaxDepth || f.spans >= kMaxSpans) {
        f.failed = 1;
        return;
    }
    PieceBuf b1, b2;
    NK_PCRV_PIECE h1 = half_of(p, false, b1), h2 = half_of(p, true, b2);
    double t1 = 0, t2 = 0;
    int e = 0;
    NK_NODE* first = bs->node;
    const int n = bs->n;
    const int r = nk_pcrv_fit_step(ta, tb, f.fn, f.data, f.tol, tf, &t1, &t2, p.type, &h1, &h2,
                                   bs, &e);
    if (e || (r == 0 && bs->n != n + 3))
        f.failed = 1;
    if (r == 1 || bs->n != n + 3)
        return;
    ++f.spans;
    NK_NODE* mid = first->next->next->next;  // the shoulder's node
    bs->node = first;
    cub_refine(f, bs, h1, ta, tf, t1, depth + 1);
    bs->node = mid;
    cub_refine(f, bs, h2, tf, tb, t2, depth + 1);
}

// The fit of [ta, tb] (ends already evaluated into p), a closed function
// curve in two halves; *err as nk_pcrv_fit_cub.
NK_SPLINE* cub_range(CubFit& f, double ta, double tb, PieceBuf& e, int depth, int* err);

// End data of [ta, tb] into e: *err 1 / 2 for a zero tangent (the fit goes
// on); 0 when an end has no finite value.
int cub_ends(CubFit& f, double ta, double tb, PieceBuf& e, int* err)
{
    if (!eval_fn(f.fn, f.data, ta, e.P0, e.D0, 3) || !eval_fn(f.fn, f.data, tb, e.P1, e.D1, 3))
        return 0;
    if (g_back) {
        nk_v_neg(e.D0, e.D0, 3);
        nk_v_neg(e.D1, e.D1, 3);
    }
    if (!nk_v_unit(e.D0, 3))
        *err = 1;
    if (!nk_v_unit(e.D1, 3) && !*err)
        *err = 2;
    return 1;
}

NK_SPLINE* cub_range(CubFit& f, double ta, double tb, PieceBuf& e, int depth, int* err)
{
    if (nk_v_dist(e.P0, e.P1, 3) < 1e-6) {
        // A closed function curve: two halves joined.
        const double h = 0.5 * (ta + tb);
        PieceBuf m;
        if (!eval_fn(f.fn, f.data, h, m.P0, m.D0, 3)) {
            *err = 7;
            return nullptr;
        }
        if (g_back)
            nk_v_neg(m.D0, m.D0, 3);
        if (!nk_v_unit(m.D0, 3))
            *err = 7;
        if ((nk_v_dist(m.P0, e.P0, 3) < 1e-6 && nk_v_dist(m.P0, e.P1, 3) < 1e-6) ||
            depth >= kMaxDepth)
            return nullptr;
        PieceBuf a = e, b = e;
        nk_v_copy(m.P0, a.P1, 3), nk_v_copy(m.D0, a.D1, 3);
        nk_v_copy(m.P0, b.P0, 3), nk_v_copy(m.D0, b.D0, 3);
        int ea = 0, eb = 0;
        NK_SPLINE* bs = cub_range(f, ta, h, a, depth + 1, &ea);
        NK_SPLINE* b2 = cub_range(f, h, tb, b, depth + 1, &eb);
        if ((ea || !bs) && !*err)
            *err = 3;
        if ((eb || !b2) && !*err)
            *err = 4;
        if (!bs)
            return b2;
        if (b2)
            nk_bs_join(bs, &b2);
        nk_bs_free(&b2);
        bs->form = 1;
        return bs;
    }
    NK_PCRV_PIECE p = e.rec();
    double tm = 0;
    int se = 0;
    NK_SPLINE* bs = nk_pcrv_fit_span(ta, tb, f.fn, f.data, f.tol, &tm, &p, &se);
    if (!bs) {
        if (!*err)
            *err = 5;
        return nullptr;
    }
    bs->node = bs->node0;
    f.failed = 0;
    cub_refine(f, bs, p, ta, tb, tm, 0);
    if (f.failed && !*err)
        *err = 6;
    bs->node = bs->node0;
    nk_set_bs_box(bs);
    return bs;
}

}  // namespace

void nk_pcrv_fit_set_dir(int backward) { g_back = backward; }

NK_SPLINE* nk_pcrv_fit_span(double t_a, double t_b, NK_PCRV_FN fn, void* data, double tol,
                            double* t_m, NK_PCRV_PIECE* piece, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    if (!fn || !piece || !t_m)
        return nullptr;
    CubShape sh;
    double tf = 0;
    const int r = cub_analyse(fn, data, t_a, t_b, tol, piece, &tf, &sh);
    if (r != 0) {
        if (r > 0)
            *err = r;
        return nullptr;
    }
    *t_m = tf;
    *piece->t0 = 0.0;
    *piece->t1 = nk_v_dist(piece->P0, piece->Pm, 3) + nk_v_dist(piece->Pm, piece->P1, 3);
    *piece->tm = 0.5 * *piece->t1;
    return nk_bs_rcub_bez(piece->P0, sh.C0, sh.C1, piece->P1, sh.w0, sh.w1, *piece->t0,
                          *piece->t1, 3);
}

int nk_pcrv_fit_step(double t_a, double t_b, NK_PCRV_FN fn, void* data, double tol, double t_m,
                     double* t_m1, double* t_m2, int type, NK_PCRV_PIECE* half1,
                     NK_PCRV_PIECE* half2, NK_SPLINE* bs, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    NK_NODE* D = bs ? bs->node : nullptr;
    NK_NODE* E = D ? D->next : nullptr;
    if (!fn || !half1 || !half2 || !t_m1 || !t_m2 || !E || !E->next || !E->next->next)
        return 0;
    CubShape s1, s2;
    if (cub_analyse(fn, data, t_a, t_m, tol, half1, t_m1, &s1) != 0) {
        *err = 1;
        return 0;
    }
    if (cub_analyse(fn, data, t_m, t_b, tol, half2, t_m2, &s2) != 0) {
        *err = 2;
        return 0;
    }
    const double* P0 = half1->P0;
    const double* P1 = half2->P1;
    if (type == 1 && half1->type == 1 && half2->type == 1) {
        // Straight: inner points at thirds of the chord along the tangents.
        const double L = nk_v_dist(P0, P1, 3) / 3.0;
        double Q[3];
        nk_v_add_sc(P0, L, half1->D0, Q, 3);
        nk_cub_set_cp(E, Q, 1.0);
        nk_v_add_sc(P1, -L, half2->D1, Q, 3);
        nk_cub_set_cp(E->next, Q, 1.0);
        return 1;
    }
    if (type >= 2) {
        int pass = 0;
        for (NK_PCRV_PIECE* h : {half1, half2}) {
            double t = *h->tm, X[3];
            if (nk_bs_plane_newton_span(bs, &t, h->Pm, h->Dm, X, 0.01 * nk_tol.dist) <= 0) {
                *err = 3;  // a failed search passes
                ++pass;
            } else if (nk_v_dist(X, h->Pm, 3) <= 0.8 * tol) {
                ++pass;
            }
            bs->node = D;
        }
        if (pass == 2)
            return 1;
    }
    // Split at the shoulder: the halves' spans, joined by a triple knot.
    if (!nk_cub_add_three(D, *half1->t1, s1.C0, s1.w0, s1.C1, s1.w1, half1->P1))
        return 0;
    nk_cub_set_cp(E, s2.C0, s2.w0);
    nk_cub_set_cp(E->next, s2.C1, s2.w1);
    bs->n += 3;
    return 0;
}

NK_SPLINE* nk_pcrv_fit_cub(double t_a, double t_b, NK_PCRV_FN fn, void* data, double tol, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    g_back = t_a > t_b ? 1 : 0;
    if (!fn || !std::isfinite(t_a) || !std::isfinite(t_b) || t_a == t_b ||
        !(tol > 0.0 && std::isfinite(tol))) {
        *err = 5;
        return nullptr;
    }
    CubFit f{fn, data, 0.75 * tol, 0, 1};
    PieceBuf e;
    if (!cub_ends(f, t_a, t_b, e, err)) {
        *err = 5;
        return nullptr;
    }
    return cub_range(f, t_a, t_b, e, 0, err);
}

// ---- the conic fitter ------------------------------------------------------------
//
// A chain of rational quadratic spans: each span runs through the
// function's end points with its end tangents and through a shoulder point
// (where the function crosses the plane halfway along the chord); spans are
// halved until the shoulder points of both halves lie on the span.

namespace {

struct Conic {
    NK_PCRV_FN fn;
    void* data;
    const double* N;  // plane normal (3-D fit) or NULL (2-D)
    int dim;
    int back;         // derivatives negated: the fit runs towards smaller t
    double tol;       // three quarters of the caller's tolerance
    int failed;       // a half could not be analysed or depth ran out
};

// One span under work. End data are the parent's: P0, D0 at the start,
// P1, D1 at the end (unit tangents along the fit).
struct CPiece {
    double P0[3], D0[3], P1[3], D1[3];
    double Pm[3], Dm[3];      // shoulder point and tangent
    double ta = 0, tb = 0;    // range of the function parameter
    double tf = 0;            // the shoulder's function parameter
    double t0 = 0, tm = 0, t1 = 0;  // the span's own parameters
    int type = 0;             // 0 split, 1 straight, 2 conic
    double M[3];              // middle control point and weight
    double w = 1.0;
};

struct CSpan {
    double P0[3], M[3], P1[3];
    double w, t0, t1;
};

// Point and unit tangent (along the fit) of the function at t; 0 for a
// zero tangent or values that are not finite.
int conic_eval(const Conic& c, double t, double* P, double* D)
{
    if (!eval_fn(c.fn, c.data, t, P, D, c.dim))
        return 0;
    if (c.back)
        nk_v_neg(D, D, c.dim);
    const double l2 = nk_v_dot(D, D, c.dim);
    if (!(l2 >= kZeroTan2))
        return 0;
    nk_v_scale(1.0 / std::sqrt(l2), D, D, c.dim);
    return 1;
}

// Shoulder, type and shape of one span: 0, or 1 for a chord shorter than
// 1e-6, 2 when no shoulder (or no conic through it) is found.
int conic_piece(const Conic& c, CPiece& p)
{
    const int n = c.dim;
    double M[3] = {0, 0, 0}, u[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        M[i] = 0.5 * (p.P0[i] + p.P1[i]);
        u[i] = p.P1[i] - p.P0[i];
    }
    const double len = nk_v_len(u, n);
    if (!(len >= 1e-6))
        return 1;
    nk_v_scale(1.0 / len, u, u, n);
    // The shoulder: where the function crosses the chord's middle plane.
    double t = 0.0;
    if (!shoulder(c.fn, c.data, p.ta, p.tb, M, u, n, false, &t, p.Pm, p.Dm))
        return 2;
    p.tf = t;
    // Heights along q (the chord's normal in the plane) at which the end
    // tangent lines cross the line M + s q, and the shoulder's.
    double q[3] = {0, 0, 0};
    if (c.N)
        nk_v_cross(c.N, u, q);
    else
        q[0] = -u[1], q[1] = u[0];
    const double c0 = nk_v_dot(q, p.D0, n), c1 = nk_v_dot(q, p.D1, n);
    const double f0 = 1.0 - c0 * c0, f1 = 1.0 - c1 * c1;
    double m0[3], m1[3], mo[3];
    nk_v_sub(M, p.P0, m0, n);
    nk_v_sub(M, p.P1, m1, n);
    nk_v_sub(p.Pm, M, mo, n);
    p.type = 0;
    if (std::fabs(f0) > kFlat && std::fabs(f1) > kFlat) {
        const double h0 = (c0 * nk_v_dot(m0, p.D0, n) - nk_v_dot(m0, q, n)) / f0;
        const double h1 = (c1 * nk_v_dot(m1, p.D1, n) - nk_v_dot(m1, q, n)) / f1;
        const double o = nk_v_dot(mo, q, n);
        if (std::fabs(h0) < c.tol && std::fabs(h1) < c.tol && std::fabs(o) < c.tol)
            p.type = 1;
        else if ((h0 > 1e-5 && h1 > 1e-5 && o > 1e-6 && o < std::fmin(h0, h1) - 1e-6) ||
                 (h0 < -1e-5 && h1 < -1e-5 && o > std::fmax(h0, h1) + 1e-6 && o < -1e-6))
            p.type = 2;
    }
    nk_v_copy(p.Pm, p.M, 3);
    p.w = 1.0;
    if (p.type == 2) {
        int e = 0;
        const int ok = c.N ? nk_conic_tan_w3(p.P0, p.D0, p.Pm, p.P1, p.D1, c.N, p.M, &p.w, &e)
                           : nk_conic_tan_2d(p.P0, p.D0, p.Pm, p.P1, p.D1, p.M, &p.w, &e);
        if (!ok || e)
            return 2;
    }
    return 0;
}

// Point and derivative (by r in [0, 1]) of the rational quadratic span.
void conic_at(const CPiece& p, int n, double r, double* C, double* dC)
{
    const double b0 = (1 - r) * (1 - r), b1 = 2 * r * (1 - r) * p.w, b2 = r * r;
    const double d0 = -2 * (1 - r), d1 = 2 * (1 - 2 * r) * p.w, d2 = 2 * r;
    const double W = b0 + b1 + b2, dW = d0 + d1 + d2;
    for (int i = 0; i < n; ++i) {
        const double A = b0 * p.P0[i] + b1 * p.M[i] + b2 * p.P1[i];
        const double dA = d0 * p.P0[i] + d1 * p.M[i] + d2 * p.P1[i];
        C[i] = A / W;
        dC[i] = (dA * W - A * dW) / (W * W);
    }
}

// 1 when the half's shoulder point lies within tol of the span's point in
// the plane through it normal to its tangent (searched from the half's
// middle); a failed search passes and marks the fit.
int conic_half_on(Conic& c, const CPiece& p, const CPiece& h)
{
    const int n = c.dim;
    double r = (h.tm - p.t0) / (p.t1 - p.t0), C[3], dC[3], w[3];
    for (int it = 0; it < 50; ++it) {
        conic_at(p, n, r, C, dC);
        nk_v_sub(C, h.Pm, w, n);
        const double g = nk_v_dot(w, h.Dm, n), dg = nk_v_dot(dC, h.Dm, n);
        if (!(std::fabs(dg) > 0.0))
            break;
        const double dr = g / dg;
        r -= dr;
        if (!std::isfinite(r) || r < -0.5 || r > 1.5)
            break;
        if (std::fabs(dr) * nk_v_len(dC, n) < 0.01 * nk_tol.dist) {
            conic_at(p, n, r, C, dC);
            return nk_v_dist(C, h.Pm, n) <= c.tol;
        }
    }
    c.failed = 1;
    return 1;
}

CSpan span_of(const CPiece& p)
{
    CSpan s;
    nk_v_copy(p.P0, s.P0, 3);
    nk_v_copy(p.M, s.M, 3);
    nk_v_copy(p.P1, s.P1, 3);
    s.w = p.w;
    s.t0 = p.t0;
    s.t1 = p.t1;
    return s;
}

// The halves of p sharing its end data: [P0, Pm] and [Pm, P1].
void conic_halves(const CPiece& p, CPiece& h1, CPiece& h2)
{
    h1 = CPiece();
    h2 = CPiece();
    nk_v_copy(p.P0, h1.P0, 3), nk_v_copy(p.D0, h1.D0, 3);
    nk_v_copy(p.Pm, h1.P1, 3), nk_v_copy(p.Dm, h1.D1, 3);
    nk_v_copy(p.Pm, h2.P0, 3), nk_v_copy(p.Dm, h2.D0, 3);
    nk_v_copy(p.P1, h2.P1, 3), nk_v_copy(p.D1, h2.D1, 3);
    h1.ta = p.ta, h1.tb = p.tf, h2.ta = p.tf, h2.tb = p.tb;
    h1.t0 = p.t0, h1.t1 = p.tm, h2.t0 = p.tm, h2.t1 = p.t1;
    h1.tm = 0.5 * (h1.t0 + h1.t1);
    h2.tm = 0.5 * (h2.t0 + h2.t1);
}

// Refines the span of p, appending the accepted spans.
void conic_refine(Conic& c, const CPiece& p, int depth, std::vector<CSpan>& out)
{
    CPiece h1, h2;
    conic_halves(p, h1, h2);
    if (depth >= kMaxDepth || out.size() >= (size_t)kMaxSpans || conic_piece(c, h1) != 0 ||
        conic_piece(c, h2) != 0) {
        c.failed = 1;
        out.push_back(span_of(p));
        return;
    }
    if (p.type == 1 && h1.type == 1 && h2.type == 1) {
        // Straight: two spans, the C1 quadratic through the shoulder's knot.
        double A[3], B[3], X[3];
        nk_v_add_sc(p.P0, 0.5 * (p.tm - p.t0), p.D0, A, c.dim);
        nk_v_add_sc(p.P1, -0.5 * (p.t1 - p.tm), p.D1, B, c.dim);
        for (int i = 0; i < 3; ++i)
            X[i] = ((p.t1 - p.tm) * A[i] + (p.tm - p.t0) * B[i]) / (p.t1 - p.t0);
        CSpan a = span_of(p), b = span_of(p);
        nk_v_copy(A, a.M, 3), nk_v_copy(X, a.P1, 3);
        nk_v_copy(X, b.P0, 3), nk_v_copy(B, b.M, 3);
        a.w = b.w = 1.0;
        a.t1 = b.t0 = p.tm;
        out.push_back(a);
        out.push_back(b);
        return;
    }
    if (p.type == 2 && conic_half_on(c, p, h1) && conic_half_on(c, p, h2)) {
        out.push_back(span_of(p));
        return;
    }
    conic_refine(c, h1, depth + 1, out);
    conic_refine(c, h2, depth + 1, out);
}

// The spans joined into one spline (NULL when none or memory runs out).
NK_SPLINE* conic_join(const std::vector<CSpan>& spans, int dim)
{
    NK_SPLINE* bs = nullptr;
    for (const CSpan& s : spans) {
        NK_SPLINE* b = nk_bs_conic(s.P0, s.M, s.P1, s.w, &s.t0, &s.t1, dim, 0);
        if (!b) {
            nk_bs_free(&bs);
            return nullptr;
        }
        if (!bs) {
            bs = b;
            continue;
        }
        nk_bs_join(bs, &b);  // consumes b, answering the form
        if (b) {
            nk_bs_free(&b);
            nk_bs_free(&bs);
            return nullptr;
        }
    }
    return bs;
}

// One range of the function fitted (a closed one in two halves): the spans
// appended, or an err code (1 zero tangent, 2 a half failed, 3 the first
// span failed; 4 a refinement failure is left in c.failed).
int conic_range(Conic& c, double ta, double tb, bool top, std::vector<CSpan>& out)
{
    CPiece p;
    if (!conic_eval(c, ta, p.P0, p.D0) || !conic_eval(c, tb, p.P1, p.D1))
        return 1;
    if (top && nk_v_dist(p.P0, p.P1, c.dim) < 1e-6) {
        double Pm[3], Dm[3];
        const double h = 0.5 * (ta + tb);
        if (!conic_eval(c, h, Pm, Dm) ||
            nk_v_dist(p.P0, Pm, c.dim) + nk_v_dist(Pm, p.P1, c.dim) < 1e-6)
            return -1;
        if (conic_range(c, ta, h, false, out) != 0 || conic_range(c, h, tb, false, out) != 0)
            return 2;
        return 0;
    }
    p.ta = ta, p.tb = tb;
    if (conic_piece(c, p) != 0)
        return 3;
    const double t0 = out.empty() ? 0.0 : out.back().t1;
    p.t0 = t0;
    p.tm = t0 + nk_v_dist(p.P0, p.Pm, c.dim);
    p.t1 = p.tm + nk_v_dist(p.Pm, p.P1, c.dim);
    conic_refine(c, p, 0, out);
    return 0;
}

}  // namespace

NK_SPLINE* nk_pcrv_fit_conic(double t_a, double t_b, NK_PCRV_FN fn, void* data, const double* N,
                             double tol, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!fn || !std::isfinite(t_a) || !std::isfinite(t_b) || t_a == t_b || !(tol > 0.0)) {
        *err = 3;
        return nullptr;
    }
    double n[3];
    if (N) {
        nk_v_copy(N, n, 3);
        if (!nk_v_unit(n, 3)) {
            *err = 3;
            return nullptr;
        }
    }
    g_back = !(t_b >= t_a) ? 1 : 0;
    Conic c{fn, data, N ? n : nullptr, N ? 3 : 2, g_back, 0.75 * tol, 0};
    std::vector<CSpan> spans;
    const int rc = conic_range(c, t_a, t_b, true, spans);
    if (rc < 0)
        return nullptr;
    if (rc > 0) {
        *err = rc;
        return nullptr;
    }
    NK_SPLINE* bs = conic_join(spans, c.dim);
    if (!bs) {
        *err = 3;
        return nullptr;
    }
    if (nk_v_dist(spans.front().P0, spans.back().P1, c.dim) < 1e-6)
        bs->form = 1;
    if (c.failed)
        *err = 4;
    nk_set_bs_box(bs);
    return bs;
}
