// nk_crv_off: the planar offset of a curve. Each spline is offset span by
// span in Bezier form: lines exactly, quadratic spans (circular arcs above
// all) through the offset of their middle control point, cubic spans after
// a split at their inflection; every span that is not exact is tested at
// three check points against the true offset and halved until it lies
// within the tolerance. Corners between splines, and kinks inside one, are
// bridged by circular arcs of the offset distance about the corner. A ring
// of NK_OFF_SEG records tells which source stretch each offset piece comes
// from, whether it runs with the source or against it, and where corner
// arcs were put.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/spline/nk_crv_int.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kEps = 0x1p-52;
constexpr double kSqrtEps = 0x1p-26;
constexpr double kJoinTol = 1e-5;   // offset ends that coincide
constexpr double kSnapTol = 0.1;    // ends close enough to be snapped together
// Halving deeper than this cannot be needed by a span of finite
// curvature; it bounds the work on spans that never converge.
constexpr int kMaxDepth = 30;
// Spans one offset spline may grow to before the refinement gives up.
constexpr size_t kMaxSpans = 1u << 16;

struct Conic {
    double t0 = 0, t1 = 0;
    double Q0[3] = {0, 0, 0};
    double M[3] = {0, 0, 0};
    double Q2[3] = {0, 0, 0};
    double w = 1.0;
};

// A stretch of the source span under refinement: its parameter range and,
// for a rational quadratic source, the homogeneous weights of the part.
struct Piece {
    double ta, tb;
    double wa, wm, wb;  // end and middle weights (1 for polynomial sources)
};

struct Ctx {
    NK_OFF_PAR* par = nullptr;
    int dim = 3;
    int flip = 0;
    double d = 0.0;
    double tol = 0.0;
    const double* N = nullptr;
    NK_SPLINE* src = nullptr;      // the source spline
    NK_CURVE* result = nullptr;    // the offset curve under construction
    // The offset spline under construction: degree (0 none yet), control
    // rows of dim + 1 doubles (weight last) and one knot per joint.
    int m = 0;
    std::vector<double> rows;
    std::vector<double> knots;
    NK_OFF_SEG* first_rec = nullptr;  // first record made for it
};

// The in-plane unit normal of the tangent T towards the offset side: 1, or
// 0 when the perpendicular is too short.
int off_dir(const Ctx& c, const double* T, double* n)
{
    nk_v_perp(c.N, c.flip, T, n, c.dim);
    const double L = nk_v_len(n, c.dim);
    if (L < kSqrtEps) {
        nk_v_zero(n, c.dim);
        return 0;
    }
    nk_v_scale(1.0 / L, n, n, c.dim);
    return 1;
}

// C + d n(T), or C itself where the perpendicular vanishes.
void off_pt(const Ctx& c, const double* C, const double* T, double* Q)
{
    double n[3];
    off_dir(c, T, n);
    nk_v_add_sc(C, c.d, n, Q, c.dim);
}

// The offset of the spline's point at t with its true derivative; false
// when it cannot be evaluated.
bool off_at(const Ctx& c, NK_SPLINE* bs, double t, double* Q, double* C = nullptr,
            double* T = nullptr)
{
    double P[NK_MAX_DIM], D[NK_MAX_DIM];
    if (nk_eval_bs_d1(t, bs, P, D) < 0)
        return false;
    off_pt(c, P, D, Q);
    if (C)
        nk_v_copy(P, C, c.dim);
    if (T)
        nk_v_copy(D, T, c.dim);
    return true;
}

// The midpoint of the closest points of the lines P + s U and Q + s V:
// false when they are parallel.
bool line_line_mid(const double* P, const double* U, const double* Q, const double* V, double* X,
                   int dim)
{
    const double a = nk_v_dot(U, U, dim), b = nk_v_dot(U, V, dim), e = nk_v_dot(V, V, dim);
    double w[3];
    nk_v_sub(Q, P, w, dim);
    double x[2];
    // (P + s U - Q - r V) perpendicular to U and V.
    if (!nk_slv_2x2(x, a, -b, nk_v_dot(w, U, dim), b, -e, nk_v_dot(w, V, dim)))
        return false;
    for (int i = 0; i < dim; ++i)
        X[i] = 0.5 * (P[i] + x[0] * U[i] + Q[i] + x[1] * V[i]);
    return true;
}

// Where the tangent lines of Q0 along L0 and of Q2 back along L1 meet, in
// the least-squares sense; the midpoint of Q0 and Q2 when they meet behind
// an end or far to one side.
void tangent_meet(const double* Q0, const double* L0, const double* Q2, const double* L1,
                  double* X, int dim)
{
    double w[3];
    nk_v_sub(Q2, Q0, w, dim);
    const double a = nk_v_dot(L0, L0, dim), b = nk_v_dot(L0, L1, dim), e = nk_v_dot(L1, L1, dim);
    double x[2];
    // Q0 + x0 L0 = Q2 - x1 L1 by the normal equations.
    if (nk_slv_2x2(x, a, b, nk_v_dot(L0, w, dim), b, e, nk_v_dot(L1, w, dim)) && x[0] > 1e-5 &&
        x[1] > 1e-5) {
        const double r = x[0] / (x[0] + x[1]);
        if (r > 0.001 && r < 0.999) {
            nk_v_add_sc(Q0, x[0], L0, X, dim);
            return;
        }
    }
    nk_v_mid(Q0, Q2, X, dim);
}

// Point and parameter derivative of the conic at t.
void conic_eval(const Conic& k, double t, double* A, double* dA, int dim)
{
    const double h = k.t1 - k.t0;
    const double s = h != 0.0 ? (t - k.t0) / h : 0.0, r = 1.0 - s;
    const double b0 = r * r, b1 = 2.0 * r * s * k.w, b2 = s * s;
    const double W = b0 + b1 + b2;
    const double d0 = -2.0 * r, d1 = 2.0 * (r - s) * k.w, d2 = 2.0 * s;
    const double dW = d0 + d1 + d2;
    for (int i = 0; i < dim; ++i) {
        const double Nv = b0 * k.Q0[i] + b1 * k.M[i] + b2 * k.Q2[i];
        const double dN = d0 * k.Q0[i] + d1 * k.M[i] + d2 * k.Q2[i];
        A[i] = Nv / W;
        if (dA)
            dA[i] = h != 0.0 ? (dN * W - Nv * dW) / (W * W) / h : 0.0;
    }
}

// ---- the offset spline under construction ----------------------------------------

// Builds the offset spline from the collected spans and adds it to the
// result; the stretch records made for it get its pointer. False when
// memory runs out.
bool close_spline(Ctx& c)
{
    if (c.m == 0)
        return true;
    const int m = c.m, dim = c.dim, g = dim + (m == 2 ? 1 : 0);
    const size_t k = c.knots.size() - 1;
    const int n = (int)((k - 1) * m + 1);
    const int ctype = m == 2 && c.src->ctype == NK_CIRCLE ? NK_CIRCLE : 0;
    NK_SPLINE* bs = nk_bld_bs(dim, nullptr, nullptr, ctype, m, n, m == 2 ? 1 : 0, 0);
    bool ok = bs != nullptr;
    if (ok) {
        NK_NODE* head = bs->node0;
        while (head->prev)
            head = head->prev;
        // m nodes per knot value: interior knots of full multiplicity.
        NK_NODE* nd = head;
        for (size_t j = 0; j <= k && ok; ++j) {
            NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
            if (!cell) {
                ok = false;
                break;
            }
            *cell = c.knots[j];
            for (int i = 0; i < m && nd; ++i, nd = nd->next)
                nd->t = cell;
        }
        size_t r = 0;
        for (NK_NODE* p = bs->node0; ok && p && p->Pw; p = p->next, ++r)
            for (int i = 0; i < g; ++i)
                p->Pw[i] = c.rows[r * (dim + 1) + i];
    }
    if (!ok) {
        nk_free((void**)&bs);
        return false;
    }
    bs->node = bs->node0;
    nk_set_bs_box(bs);
    nk_bs_refresh(bs);
    if (ctype == NK_CIRCLE)
        bs->ctype = NK_CIRCLE;
    nk_crv_add_bs(c.result, bs);
    if (c.first_rec) {
        NK_OFF_SEG* s = c.first_rec;
        do {
            if (!s->off0)
                s->off0 = bs;
            if (!s->off1)
                s->off1 = bs;
            s = s->next;
        } while (s != c.par->seg);
    }
    c.m = 0;
    c.rows.clear();
    c.knots.clear();
    c.first_rec = nullptr;
    return true;
}

void push_row(Ctx& c, const double* P, double w)
{
    for (int i = 0; i < c.dim; ++i)
        c.rows.push_back(P[i]);
    c.rows.push_back(w);
}

// Adds the span to the offset spline (starting one of degree m).
void push_span(Ctx& c, const Conic& k, int m)
{
    if (c.m == 0) {
        c.m = m;
        push_row(c, k.Q0, 1.0);
        c.knots.push_back(k.t0);
    }
    if (c.m == 2)
        push_row(c, k.M, k.w);
    push_row(c, k.Q2, 1.0);
    c.knots.push_back(k.t1);
}

// ---- stretch records ----------------------------------------------------------

// Appends a stretch record of the given kind over [t0, t1], or extends the
// last one when it is a stretch of the same kind on the same offset
// spline; with close_prev a different kind first ends the last stretch at
// t0. False when memory runs out.
bool record(Ctx& c, int kind, double t0, double t1, bool new_spline, bool close_prev)
{
    NK_OFF_SEG* last = c.par->seg ? c.par->seg->prev : nullptr;
    const bool ours = last && c.first_rec && (last->kind == 1 || last->kind == -1) &&
                      last->src1 == c.src;
    if (!new_spline && ours && last->kind == kind) {
        last->t_src1 = last->t_off1 = t1;
        return true;
    }
    if (!new_spline && ours && close_prev)
        last->t_src1 = last->t_off1 = t0;
    NK_OFF_SEG* s = nk_bld_offseg(c.par->seg, kind, c.src, nullptr, t0, t0, c.src, nullptr, t1, t1);
    if (!s)
        return false;
    if (!c.par->seg)
        c.par->seg = s;
    if (!c.first_rec)
        c.first_rec = s;
    return true;
}

// Kind of a span from the source's curvature at its start: -1 when the
// distance exceeds the radius of curvature on the offset side.
int curvature_kind(const Ctx& c, NK_SPLINE* bez, double t0)
{
    double V[3], C[NK_MAX_DIM], T[NK_MAX_DIM], Q[3];
    if (!off_at(c, bez, t0, Q, C, T) || !off_dir(c, T, V))
        return 1;
    const double k = nk_bs_crvtr_dot(t0, bez, V, 0);
    if (!(k > 1e-6))
        return 1;
    const double r = 1.0 / k;
    if (c.d - 1e-6 > r)
        return -1;
    if (std::fabs(r - c.d) <= 1e-6 && nk_bs_crvtr_dot(t0 + 1e-6, bez, V, 0) > k)
        return -1;
    return 1;
}

// ---- span offset and refinement -------------------------------------------------

// Source data of the span bez at t: point, unit tangent, unit offset
// normal and the offset point.
struct SrcPt {
    double C[3], T[3], n[3], Q[3];
};

bool src_pt(const Ctx& c, NK_SPLINE* bez, double t, SrcPt& s)
{
    double P[NK_MAX_DIM], D[NK_MAX_DIM];
    if (nk_eval_bs_d1(t, bez, P, D) < 0 || !nk_v_unit(D, c.dim))
        return false;
    nk_v_copy(P, s.C, c.dim);
    nk_v_copy(D, s.T, c.dim);
    off_dir(c, s.T, s.n);
    nk_v_add_sc(s.C, c.d, s.n, s.Q, c.dim);
    return true;
}

// Weight of a rational quadratic at local parameter s, and the blossom of
// two parameters.
double wt_blossom(double w0, double w1, double w2, double a, double b)
{
    return (1 - a) * (1 - b) * w0 + ((1 - a) * b + a * (1 - b)) * w1 + a * b * w2;
}

// The split parameter of a piece and its two halves.
double split_t(const Piece& p)
{
    const double ra = std::sqrt(std::fabs(p.wa)), rb = std::sqrt(std::fabs(p.wb));
    const double s = ra + rb > 0.0 ? ra / (ra + rb) : 0.5;
    return p.ta + s * (p.tb - p.ta);
}

void halves(const Piece& p, double tm, Piece& h1, Piece& h2)
{
    const double s = p.tb != p.ta ? (tm - p.ta) / (p.tb - p.ta) : 0.5;
    const double wmid = wt_blossom(p.wa, p.wm, p.wb, s, s);
    h1 = {p.ta, tm, p.wa, wt_blossom(p.wa, p.wm, p.wb, 0.0, s), wmid};
    h2 = {tm, p.tb, wmid, wt_blossom(p.wa, p.wm, p.wb, s, 1.0), p.wb};
}

// Whether the exact offset Q of the check point s lies within 0.8 tol of
// the conic, measured across the source tangent.
bool check_point(const Ctx& c, const Conic& k, const SrcPt& s, double t)
{
    double A[3], dA[3], w[3];
    for (int it = 0; it < 17; ++it) {
        conic_eval(k, t, A, dA, c.dim);
        nk_v_sub(s.Q, A, w, c.dim);
        const double f = nk_v_dot(w, s.T, c.dim);
        if (std::fabs(f) < 0.08 * c.tol)
            return nk_v_len(w, c.dim) <= 0.8 * c.tol;
        const double df = nk_v_dot(dA, s.T, c.dim);
        if (std::fabs(df) < kSqrtEps)
            return false;
        t = std::fmin(k.t1, std::fmax(k.t0, t + f / df));
    }
    return false;
}

// The offset conic of a source piece from its ends' offsets: the middle
// control point from the offsets of the source's tangent meeting point,
// the weight through the offset of the piece's own check point.
bool piece_conic(const Ctx& c, NK_SPLINE* bez, const Piece& p, const SrcPt& a, const SrcPt& b,
                 Conic& k)
{
    SrcPt h;
    if (!src_pt(c, bez, split_t(p), h))
        return false;
    double Mh[3], D[3], F[3];
    tangent_meet(a.C, a.T, b.C, b.T, Mh, c.dim);
    nk_v_add_sc(Mh, c.d, a.n, D, c.dim);
    nk_v_add_sc(Mh, c.d, b.n, F, c.dim);
    k.t0 = p.ta;
    k.t1 = p.tb;
    nk_v_copy(a.Q, k.Q0, c.dim);
    nk_v_copy(b.Q, k.Q2, c.dim);
    if (nk_v_dist(D, F, c.dim) <= kJoinTol || !line_line_mid(D, a.T, F, b.T, k.M, c.dim))
        nk_v_mid(D, F, k.M, c.dim);
    k.w = nk_v_conic_wt(k.Q0, k.M, k.Q2, h.Q, c.N, c.dim);
    return true;
}

// Kind of a refined piece from its end legs against the source's tangents.
int leg_kind(const Ctx& c, const Conic& k, const SrcPt& a, const SrcPt& b)
{
    double L0[3], L1[3];
    nk_v_sub(k.M, k.Q0, L0, c.dim);
    nk_v_sub(k.Q2, k.M, L1, c.dim);
    const bool back0 = nk_v_dot(L0, a.T, c.dim) < 0.0;
    const bool back1 = nk_v_dot(L1, b.T, c.dim) < 0.0;
    const NK_OFF_SEG* last = c.par->seg ? c.par->seg->prev : nullptr;
    if (!last || last->kind < 1)
        return back0 && back1 ? -1 : 1;
    return back0 || back1 ? -1 : 1;
}

// Tests the conic k of piece p at the three check points; emits it when
// it passes, else halves it and refines the halves. 0, or code 3.
int refine(Ctx& c, NK_SPLINE* bez, const Piece& p, const SrcPt& a, const SrcPt& b,
           const Conic& k, int depth)
{
    const double tm = split_t(p);
    Piece h1, h2;
    halves(p, tm, h1, h2);
    const double tq1 = split_t(h1), tq2 = split_t(h2);
    SrcPt sm, s1, s2;
    if (!src_pt(c, bez, tm, sm) || !src_pt(c, bez, tq1, s1) || !src_pt(c, bez, tq2, s2))
        return 3;
    if (check_point(c, k, sm, tm) && check_point(c, k, s1, tq1) && check_point(c, k, s2, tq2)) {
        push_span(c, k, 2);
        return record(c, leg_kind(c, k, a, b), k.t0, k.t1, false, true) ? 0 : 3;
    }
    if (depth >= kMaxDepth || c.knots.size() >= kMaxSpans)
        return 3;
    Conic k1, k2;
    if (!piece_conic(c, bez, h1, a, sm, k1) || !piece_conic(c, bez, h2, sm, b, k2))
        return 3;
    const int rc = refine(c, bez, h1, a, sm, k1, depth + 1);
    return rc ? rc : refine(c, bez, h2, sm, b, k2, depth + 1);
}

// Control points of a one-span Bezier spline (plain, weight in W).
int bez_points(NK_SPLINE* bez, std::vector<const double*>& P, std::vector<double>& W)
{
    if (bez->rat == -1)
        nk_bs_to_nonhom(bez);
    P.clear();
    W.clear();
    for (NK_NODE* nd = bez->node0; nd && nd->Pw; nd = nd->next) {
        P.push_back(nd->Pw);
        W.push_back(bez->rat ? nd->Pw[bez->dim] : 1.0);
    }
    return (int)P.size() - 1;
}

// Offsets one Bezier span bez on [t0, t1] (degree m) and adds it to the
// current offset spline. 0, or the code of nk_bs_off.
int span_off(Ctx& c, NK_SPLINE* bez)
{
    std::vector<const double*> P;
    std::vector<double> W;
    const int m = bez_points(bez, P, W);
    const double t0 = *bez->node0->t, t1 = *bez->noden->t;
    const int dim = c.dim;
    double L0[3], L1[3], n0[3], n1[3];
    nk_v_sub(P[1], P[0], L0, dim);
    nk_v_sub(P[m], P[m - 1], L1, dim);
    if (!(nk_v_len_sq(L0, dim) >= nk_tol.eps_sq) || !(nk_v_len_sq(L1, dim) >= nk_tol.eps_sq))
        return 1;
    off_dir(c, L0, n0);
    off_dir(c, L1, n1);
    Conic k;
    k.t0 = t0;
    k.t1 = t1;
    nk_v_add_sc(P[0], c.d, n0, k.Q0, dim);
    nk_v_add_sc(P[m], c.d, n1, k.Q2, dim);
    const bool new_spline = c.m == 0;
    bool exact = true;
    if (m == 1) {
        push_span(c, k, 1);
    } else {
        if (m == 2) {
            double D[3], F[3];
            nk_v_add_sc(P[1], c.d, n0, D, dim);
            nk_v_add_sc(P[1], c.d, n1, F, dim);
            if (nk_v_dist(D, F, dim) <= kJoinTol) {
                nk_v_mid(D, F, k.M, dim);
            } else {
                exact = false;
                if (!line_line_mid(D, L0, F, L1, k.M, dim))
                    nk_v_mid(D, F, k.M, dim);
            }
        } else {
            exact = false;
            tangent_meet(k.Q0, L0, k.Q2, L1, k.M, dim);
        }
        double H[3];
        if (!off_at(c, bez, 0.5 * (t0 + t1), H))
            return 1;
        k.w = nk_v_conic_wt(k.Q0, k.M, k.Q2, H, c.N, dim);
        if (exact)
            push_span(c, k, 2);
    }
    if (!record(c, curvature_kind(c, bez, t0), t0, t1, new_spline, false))
        return 1;
    if (exact)
        return 0;
    if (m > 3) {
        int err = 0;
        if (nk_err_hook)
            nk_err_hook(1263, 1, 904, 2, &err);
        return 3;
    }
    // The spline starts with the span's first point when the refinement
    // opens it.
    if (c.m == 0) {
        c.m = 2;
        push_row(c, k.Q0, 1.0);
        c.knots.push_back(t0);
    }
    const double wa = m == 2 ? W[0] : 1.0, wm = m == 2 ? W[1] : 1.0, wb = m == 2 ? W[2] : 1.0;
    Piece p{t0, t1, wa, wm, wb};
    SrcPt a, b;
    if (!src_pt(c, bez, t0, a) || !src_pt(c, bez, t1, b))
        return 1;
    // The ends stay the span offset's own.
    nk_v_copy(k.Q0, a.Q, dim);
    nk_v_copy(k.Q2, b.Q, dim);
    return refine(c, bez, p, a, b, k, 0);
}

// The corner arc code of a kink; records it. 0, or code 2.
int kink(Ctx& c, const double* E, const double* A, const double* C, double t)
{
    if (!close_spline(c))
        return 2;
    int code = 0;
    NK_SPLINE* before = c.result->bs0 ? c.result->bs0->prev : nullptr;
    nk_off_corner_arc(E, A, C, c.src, t - kEps, c.src, t + kEps, c.result, c.par, &code);
    NK_SPLINE* after = c.result->bs0 ? c.result->bs0->prev : nullptr;
    if (code == 0 && after && after != before) {
        nk_off_seg_corner(c.result, c.src, t, c.par);
        return 0;
    }
    return nk_v_dist(E, A, c.dim) > kSnapTol ? 2 : 0;
}

}  // namespace

// ---- single spline -----------------------------------------------------------------

NK_CURVE* nk_bs_off(NK_SPLINE* bs, NK_OFF_PAR* par, int* code)
{
    int dummy = 0;
    if (!code)
        code = &dummy;
    *code = 0;
    if (!par)
        return nullptr;
    const auto fail = [&](int rc, NK_CURVE** res) -> NK_CURVE* {
        nk_free((void**)res);
        nk_free_offsegs(&par->seg);
        *code = rc;
        return nullptr;
    };
    if (!bs || !bs->node0 || !bs->noden || (bs->dim != 2 && bs->dim != 3) ||
        !(par->distance > 0.0) || !std::isfinite(par->distance) || !(par->tol > 0.0) ||
        !std::isfinite(par->tol))
        return fail(1, nullptr);
    Ctx c;
    c.par = par;
    c.dim = bs->dim;
    c.flip = par->side ? 1 : 0;
    c.d = par->distance;
    c.tol = par->tol;
    c.N = par->normal;
    c.src = bs;
    c.result = nk_bld_crv(bs->dim);
    if (!c.result)
        return fail(1, nullptr);
    c.result->form = -1;
    const double tstart = *bs->node0->t;

    // A circle offset onto its own centre collapses.
    if (bs->ctype == NK_CIRCLE) {
        NK_NODE* keep = bs->node;
        bs->node = bs->node0;
        NK_SPLINE* bez = nk_bs_get_bez(bs, nullptr);
        bs->node = keep;
        std::vector<const double*> P;
        std::vector<double> W;
        if (bez && bez_points(bez, P, W) == 2) {
            double T[3], ch[3], u[3], n[3];
            nk_v_sub(P[1], P[0], T, c.dim);
            nk_v_sub(P[2], P[0], ch, c.dim);
            if (nk_v_unit(T, c.dim)) {
                nk_v_add_sc(ch, -nk_v_dot(ch, T, c.dim), T, u, c.dim);
                const double cu = nk_v_dot(ch, u, c.dim);
                if (nk_v_unit(u, c.dim) && cu > 0.0 && off_dir(c, T, n)) {
                    const double r = nk_v_len_sq(ch, c.dim) / (2.0 * nk_v_dot(ch, u, c.dim));
                    if (std::fabs(r - c.d) <= kJoinTol && nk_v_dot(n, u, c.dim) > 0.0) {
                        nk_bs_bez_free(&bez);
                        return c.result;
                    }
                }
            }
        }
        nk_bs_bez_free(&bez);
    }

    double E[3];
    if (!off_at(c, bs, tstart, E))
        return fail(1, &c.result);
    NK_NODE* keep = bs->node;
    int rc = 0;
    for (NK_NODE* nd = bs->node0; nd && nd != bs->noden && rc == 0; nd = nd->next) {
        if (!nd->next || !nd->t || !nd->next->t || !(*nd->next->t > *nd->t))
            continue;
        bs->node = nd;
        NK_SPLINE* bez = nk_bs_get_bez(bs, nullptr);
        if (!bez) {
            rc = 1;
            break;
        }
        std::vector<const double*> P;
        std::vector<double> W;
        const int m = bez_points(bez, P, W);
        double L0[3], n0[3], A[3];
        nk_v_sub(P[1], P[0], L0, c.dim);
        if (m < 1 || !(nk_v_len_sq(L0, c.dim) >= nk_tol.eps_sq)) {
            nk_bs_bez_free(&bez);
            rc = 1;
            break;
        }
        off_dir(c, L0, n0);
        nk_v_add_sc(P[0], c.d, n0, A, c.dim);
        if (nk_v_dist(A, E, c.dim) > kJoinTol) {
            rc = kink(c, E, A, P[0], *nd->t);
            if (rc) {
                nk_bs_bez_free(&bez);
                break;
            }
        }
        // A cubic turning both ways is offset in two parts, split at its
        // inflection.
        double ti = 0.0, Pi[NK_MAX_DIM];
        const double t0 = *nd->t, t1 = *nd->next->t;
        if (m > 2 && nk_bs_span_inflect(bs, c.dim == 3 ? c.N : nullptr, Pi, &ti) == 1 &&
            ti > t0 + nk_tol.knot * (t1 - t0) && ti < t1 - nk_tol.knot * (t1 - t0) &&
            nk_v_dist(Pi, P[0], c.dim) > nk_tol.dist && nk_v_dist(Pi, P[m], c.dim) > nk_tol.dist) {
            for (int h = 0; h < 2 && rc == 0; ++h) {
                int err = 0;
                NK_SPLINE* sub = nk_bs_get_bez_part(bs, h ? ti : t0, h ? t1 : ti, nullptr, &err);
                rc = sub ? span_off(c, sub) : 4;
                if (rc && sub)
                    rc = rc == 3 ? 3 : 4;
                nk_bs_bez_free(&sub);
            }
        } else {
            rc = span_off(c, bez);
        }
        nk_bs_bez_free(&bez);
        if (rc == 0 && c.m != 0) {
            const size_t r = c.rows.size() / (c.dim + 1) - 1;
            nk_v_copy(&c.rows[r * (c.dim + 1)], E, c.dim);
        }
    }
    bs->node = keep;
    if (rc == 0 && !close_spline(c))
        rc = 3;
    if (rc)
        return fail(rc, &c.result);
    return c.result;
}

// ---- corners ----------------------------------------------------------------------

void nk_off_corner_arc(const double* E, const double* A, const double* C, NK_SPLINE* prev,
                       double t_prev, NK_SPLINE* next, double t_next, NK_CURVE* result,
                       NK_OFF_PAR* par, int* code)
{
    int dummy = 0;
    if (!code)
        code = &dummy;
    *code = 0;
    if (!result || !par || !E || !A || !C)
        return;
    const int dim = result->dim;
    double M[3], u[3], P1[3];
    nk_v_mid(E, A, M, dim);
    nk_v_sub(M, C, u, dim);
    if (nk_v_len(u, dim) <= nk_tol.dist) {
        // A turn of 180 degrees: the arc bulges along the tangent of the
        // side that bends towards the offset.
        Ctx c;
        c.dim = dim;
        c.flip = par->side ? 1 : 0;
        c.N = par->normal;
        double Pp[NK_MAX_DIM], Tp[NK_MAX_DIM], Pn[NK_MAX_DIM], Tn[NK_MAX_DIM], V[3];
        double ksum = 0.0;
        const bool okp = prev && nk_eval_bs_d1(t_prev, prev, Pp, Tp) >= 0;
        const bool okn = next && nk_eval_bs_d1(t_next, next, Pn, Tn) >= 0;
        if (okp && off_dir(c, Tp, V))
            ksum += nk_bs_crvtr_dot(t_prev, prev, V, 0);
        if (okn && off_dir(c, Tn, V))
            ksum += nk_bs_crvtr_dot(t_next, next, V, 0);
        if (ksum > 0.0 ? !okp : !okn) {
            *code = 1;
            return;
        }
        nk_v_copy(ksum > 0.0 ? Tp : Tn, u, dim);
    }
    if (!nk_v_unit(u, dim)) {
        *code = 1;
        return;
    }
    nk_v_add_sc(C, par->distance, u, P1, dim);
    int acode = 0;
    NK_SPLINE* arc = nk_bs_arc_3pt(E, P1, A, dim, &acode);
    if (!arc || acode) {
        nk_free((void**)&arc);
        *code = 2;
        return;
    }
    const int form = result->form;
    nk_crv_add_bs(result, arc);
    result->form = form;
}

void nk_off_seg_corner(NK_CURVE* result, NK_SPLINE* next, double t, NK_OFF_PAR* par)
{
    if (!result || !result->bs0 || !par)
        return;
    NK_SPLINE* arc = result->bs0->prev;
    const int kind = arc == result->bs0 || nk_q_bs_legs_agree(arc->prev, arc) ? 2 : -2;
    NK_SPLINE* src0 = next;
    double t_src0 = t;
    if (next && next->node0 && next->prev && next->prev->noden &&
        t - *next->node0->t < kEps) {
        src0 = next->prev;
        t_src0 = *next->prev->noden->t;
    }
    NK_OFF_SEG* s = nk_bld_offseg(par->seg, kind, src0, arc, t_src0, *arc->node0->t, next, arc, t,
                                  *arc->noden->t);
    if (s && !par->seg)
        par->seg = s;
}

// ---- whole curve ------------------------------------------------------------------

NK_CURVE* nk_crv_off(NK_CURVE* crv, NK_OFF_PAR* par, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    NK_CURVE* result = nullptr;
    const auto fail = [&](int e) -> NK_CURVE* {
        nk_free((void**)&result);
        if (par)
            nk_free_offsegs(&par->seg);
        *err = e;
        return nullptr;
    };
    if (!crv || !par || !crv->bs0 || (crv->dim != 2 && crv->dim != 3))
        return fail(2);
    nk_free_offsegs(&par->seg);
    Ctx c;
    c.dim = crv->dim;
    c.flip = par->side ? 1 : 0;
    c.d = par->distance;
    c.N = par->normal;
    const int dim = crv->dim;
    double E[3] = {0, 0, 0};
    if (!off_at(c, crv->bs0, *crv->bs0->node0->t, E))
        return fail(2);
    NK_SPLINE* S = crv->bs0;
    do {
        if (!S->node0 || !S->noden || S->dim != dim)
            return fail(2);
        const double ts = *S->node0->t;
        double A[3], C[3];
        if (!off_at(c, S, ts, A, C))
            return fail(2);
        bool continuous = nk_v_dist(E, A, dim) <= kJoinTol;
        if (!continuous && result) {
            int code = 0;
            NK_SPLINE* before = result->bs0 ? result->bs0->prev : nullptr;
            nk_off_corner_arc(E, A, C, S->prev, *S->prev->noden->t, S, ts, result, par, &code);
            if (code == 0 && result->bs0 && result->bs0->prev != before)
                nk_off_seg_corner(result, S, ts, par);
            else if (nk_v_dist(E, A, dim) <= kSnapTol)
                continuous = true;
            else
                return fail(1);
        }
        int code = 0;
        NK_CURVE* piece = nk_bs_off(S, par, &code);
        if (!piece)
            return fail(2);
        if (!piece->bs0) {
            nk_free((void**)&piece);
        } else if (!result) {
            result = piece;
        } else {
            if (continuous)
                nk_bs_meet_ends(result->bs0->prev, piece->bs0);
            nk_crv_append(result, piece);
            result->form = -1;
            nk_free((void**)&piece);
        }
        if (result && result->bs0)
            nk_crv_get_end(result, 1, E);
        S = S->next;
    } while (S && S != crv->bs0);
    if (!result || !result->bs0)
        return fail(2);
    if (crv->form > 0) {
        double A[3];
        nk_crv_get_end(result, 0, A);
        if (nk_v_dist(E, A, dim) <= kSnapTol) {
            nk_bs_meet_ends(result->bs0->prev, result->bs0);
        } else {
            double C[NK_MAX_DIM];
            NK_SPLINE* last = crv->bs0->prev;
            if (nk_eval_bs_pt(*crv->bs0->node0->t, crv->bs0, C) < 0)
                return fail(1);
            int code = 0;
            NK_SPLINE* before = result->bs0->prev;
            nk_off_corner_arc(E, A, C, last, *last->noden->t, crv->bs0, *crv->bs0->node0->t,
                              result, par, &code);
            if (code != 0 || result->bs0->prev == before)
                return fail(1);
            nk_off_seg_corner(result, crv->bs0, *crv->bs0->node0->t, par);
        }
    }
    result->form = -1;
    nk_set_crv_box(result);
    return result;
}

// ---- sharp corners ------------------------------------------------------------------

int nk_off_sharp_corners(NK_CURVE* off, NK_OFF_PAR* par)
{
    if (!off || !par || !off->bs0 || !par->seg)
        return 0;
    int removed = 0;
    NK_OFF_SEG* s = par->seg;
    do {
        NK_SPLINE* arc = s->kind == 2 ? s->off0 : nullptr;
        // The arc must still be one of the curve's splines with neighbours.
        bool found = false;
        if (arc && off->nbs > 1) {
            NK_SPLINE* q = off->bs0;
            do {
                found = q == arc;
                q = q->next;
            } while (!found && q && q != off->bs0);
        }
        // An arc that opens the curve has no piece before it to meet.
        if (found && arc != off->bs0) {
            double X[NK_MAX_DIM];
            if (nk_bs_tan_apex(arc, X) != 1)
                return -1;
            NK_SPLINE* before = arc->prev;
            NK_SPLINE* after = arc->next;
            if (NK_NODE* tail = nk_bs_tail_node(before); tail && tail->Pw)
                nk_v_copy(X, tail->Pw, off->dim);
            if (after->node0 && after->node0->Pw)
                nk_v_copy(X, after->node0->Pw, off->dim);
            nk_sub_free_all(&before->sub);
            nk_sub_free_all(&after->sub);
            nk_set_bs_box(before);
            nk_set_bs_box(after);
            before->next = after;
            after->prev = before;
            if (off->bs == arc)
                off->bs = off->bs0;
            arc->next = arc->prev = arc;
            nk_free((void**)&arc);
            --off->nbs;
            s->off0 = s->off1 = nullptr;
            ++removed;
        }
        s = s->next;
    } while (s && s != par->seg);
    if (removed)
        nk_set_crv_box(off);
    return removed;
}
