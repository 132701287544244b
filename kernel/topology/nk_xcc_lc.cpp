// nk_xcc_lc: curve-curve intersection within a tolerance when one of the
// curves is a straight segment or a circle, in closed form. Records are
// built in a local header, given their side codes from the list of every
// parameter examined, and merged into the caller's header.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_xcc_int.h"
#include "kernel/topology/nk_root_buf.h"
#include "src/zk_print.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>
#include <initializer_list>
#include <vector>

using namespace nk_xcc_detail;

namespace {

// A segment's end points and parameter interval.
struct Seg {
    // End points and direction work in three components whatever the spline's dimension.
    double P0[3], P1[3];
    // Parameters run linearly from t0 at P0 to t1 at P1, so a fraction x along the segment is t0 +
    // x (t1 - t0).
    double t0, t1;
};

// Only the two end nodes are read, so the caller must know that bs is straight. The segment is
// zeroed first so that a coordinate the evaluation leaves alone counts as 0 in the later
// arithmetic. Returns 0 when either evaluation fails.
int seg_of(NK_SPLINE* bs, Seg* s)
{
    *s = Seg{};
    s->t0 = *bs->node0->t;
    s->t1 = *bs->noden->t;
    return nk_eval_bs_pt(s->t0, bs, s->P0) >= 0 && nk_eval_bs_pt(s->t1, bs, s->P1) >= 0;
}

// Moves a parameter within KT of an interval end exactly onto it. A foot at b + 4e-11 then passes
// the caller's range test and shares one key with the end itself instead of being lost to
// rounding.
void snap(double* t, double a, double b)
{
    if (std::fabs(*t - a) <= KT)
        *t = a;
    else if (std::fabs(*t - b) <= KT)
        *t = b;
}

// Projects Q (parameter tq on the other segment) onto segment a.
void project(LocalOut& o, const Seg& a, const double* dA, double a11, const double* Q, double tq,
             int q_on_a, double eps2)
{
    double w[3];
    nk_v_sub(Q, a.P0, w, 3);
    // The fraction of the way along a, which needs a11 > 0; both kinds of caller check that first.
    // With length 4 and Q one unit along, x = 4 / 16 = 0.25, and an interval from 2 to 6 gives s =
    // 3.
    const double x = nk_v_dot(w, dA, 3) / a11;
    double s = a.t0 + (a.t1 - a.t0) * x;
    snap(&s, a.t0, a.t1);
    if (s < a.t0 || s > a.t1)
        return;
    // The foot is built from x, not from the snapped s, so at an end it may differ from the stored
    // end point by rounding.
    double F[3];
    for (int i = 0; i < 3; ++i)
        F[i] = a.P0[i] + x * dA[i];
    if (q_on_a) // F lies on the first segment
        pair_add(o, s, tq, F, Q, eps2);
    else
        pair_add(o, tq, s, Q, F, eps2);
}

} // namespace

// Segment a against segment b; swap 1 when a is the header's curve B.
int nk_xcc_line_line(NK_XCC_HEADER* xcc, NK_SPLINE* a, NK_SPLINE* b, int swap, int* err)
{
    *err = 0;
    Seg A, B;
    if (!seg_of(a, &A) || !seg_of(b, &B)) {
        *err = 1;
        return 0;
    }
    // pair_add and cand_sides compare squared distances on this path, so both must receive the
    // squared tolerance.
    const double eps2 = xcc->eps * xcc->eps;
    LocalOut o{nk_bld_xcc_header(xcc->crvA, xcc->crvB, xcc->eps, nullptr), {}, swap,
               a->dim < 3 ? a->dim : 3};
    if (!o.loc) {
        *err = 1;
        return 0;
    }
    double dA[3], dB[3], w[3];
    nk_v_sub(A.P1, A.P0, dA, 3);
    nk_v_sub(B.P1, B.P0, dB, 3);
    nk_v_sub(A.P0, B.P0, w, 3);
    const double a11 = nk_v_dot(dA, dA, 3), a12 = nk_v_dot(dA, dB, 3), a22 = nk_v_dot(dB, dB, 3);
    // Dividing the products by the smaller squared length makes the determinant independent of the
    // model's scale: it becomes minus the ratio of the squared lengths (at least 1) times the
    // squared sine of the angle.
    const double k = std::fmin(std::fabs(a11), std::fabs(a22));
    if (k > 0.0) { // a zero-length segment is a point: only the end tests
        const double det = (a12 / k) * (a12 / k) - (a11 / k) * (a22 / k);
        // Below this bound the segments count as parallel and have no single nearest pair; the end
        // pairs and projections further down cover them.
        if (std::fabs(det) > 10.0 * std::ldexp(1.0, -52)) {
            const double wa = nk_v_dot(w, dA, 3) / k, wb = nk_v_dot(w, dB, 3) / k;
            // Solves for the x and y that minimise the distance between the two infinite lines.
            // For A from (0,0) to (4,0) and B from (1,-1) to (1,1), k = 4, det = -4, wa = -1 and
            // wb = 0.5, so x = 0.25 and y = 0.5, which is the point (1,0) on both.
            const double x = (wa * (a22 / k) - wb * (a12 / k)) / det;
            const double y = (wa * (a12 / k) - wb * (a11 / k)) / det;
            double s = A.t0 + (A.t1 - A.t0) * x, t = B.t0 + (B.t1 - B.t0) * y;
            snap(&s, A.t0, A.t1);
            snap(&t, B.t0, B.t1);
            // When either foot falls outside its segment, the nearest pair involves an end point,
            // and the tests below supply it.
            if (s >= A.t0 && s <= A.t1 && t >= B.t0 && t <= B.t1) {
                double PA[3], PB[3];
                for (int i = 0; i < 3; ++i) {
                    PA[i] = A.P0[i] + x * dA[i];
                    PB[i] = B.P0[i] + y * dB[i];
                }
                pair_add(o, s, t, PA, PB, eps2);
            }
        }
    }
    // End pairs are added even when they are far apart: pair_add makes a record only within the
    // tolerance, but the candidate stays and tells cand_sides whether the curves are apart next to
    // a record.
    pair_add(o, A.t0, B.t0, A.P0, B.P0, eps2);
    pair_add(o, A.t0, B.t1, A.P0, B.P1, eps2);
    pair_add(o, A.t1, B.t0, A.P1, B.P0, eps2);
    pair_add(o, A.t1, B.t1, A.P1, B.P1, eps2);
    // Projection divides by the squared length, so a segment of length 1e-6 or less is represented
    // by its end points alone.
    if (a11 > 1e-12) {
        project(o, A, dA, a11, B.P0, B.t0, 1, eps2);
        project(o, A, dA, a11, B.P1, B.t1, 1, eps2);
    }
    if (a22 > 1e-12) {
        project(o, B, dB, a22, A.P0, A.t0, 0, eps2);
        project(o, B, dB, a22, A.P1, A.t1, 0, eps2);
    }
    int e = 0;
    nk_xcc_classify(o.loc, &e);
    if (e)
        *err = 1;
    // Must come before the loop below, which rewrites the 0 codes that this call sets.
    cand_sides(o.loc->ccxd0, eps2, o.cand);
    // Segments at an angle meet in one point: near it they stay within the
    // tolerance of each other only over a few tolerances' length (a corner
    // of one solid a hair off an edge of the other), which is no run along
    // each other. Only segments parallel within the angle tolerance run
    // together.
    double X[3];
    nk_v_cross(dA, dB, X);
    // The squared cross product equals a11 a22 times the squared sine of the angle, so no division
    // is needed. A zero-length segment gives 0 > 0, which is false, and its codes stay as they
    // are.
    if (nk_v_dot(X, X, 3) > nk_tol.sin2_ang * a11 * a22 && o.loc->ccxd0) {
        NK_CCXD* r = o.loc->ccxd0;
        do {
            if (r->from == 0)
                r->from = 1;
            if (r->to == 0)
                r->to = 1;
            r = r->next;
        } while (r && r != o.loc->ccxd0);
    }
    NK_CCXD* ring = o.loc->ccxd0;
    // The records pass to the caller's ring, where equal ones are merged and freed, so the local
    // header must let go of them before it is released.
    o.loc->ccxd0 = nullptr;
    nk_xcc_move(xcc, &ring);
    nk_free((void**)&o.loc);
    // The result is 1 even when no record was made, and on a classification failure the records
    // have already been moved. This is the reverse of nk_xcc_bez_line, which returns its error
    // code.
    return *err ? 0 : 1;
}

// Fills the nearer end first, then looks for interior points where the distance is zero or
// stationary. The return value is 1 on every path, so callers must test rec->found before using t,
// P and d.
int nk_bez_near_pt(const double* P, NK_SPLINE* bez, NK_BEZ_NEAR* rec)
{
    *rec = NK_BEZ_NEAR{};
    const int dim = bez->dim < 3 ? bez->dim : 3;
    const double t0 = *bez->node0->t, t1 = *bez->noden->t;
    double A[3] = {}, B[3] = {};
    nk_eval_bs_pt(t0, bez, A);
    nk_eval_bs_pt(t1, bez, B);
    const double da = nk_v_dist(A, P, dim), db = nk_v_dist(B, P, dim);
    // On a tie the start of the span wins.
    rec->te = db < da ? t1 : t0;
    nk_v_copy(db < da ? B : A, rec->Pe, 3);
    rec->de = db < da ? db : da;
    NkRootBuf hit(bez->m), stat(bez->m);
    int nc = 0, nx = 0;
    // Radius 0 turns the sphere test into a distance test from P. If it refuses the span, the
    // record keeps the end data with found still 0.
    if (nk_bez_sph_roots(bez, P, 0.0, hit.p, &nc, stat.p, &nx) != 0)
        return 1;
    auto take = [&](double t) {
        double X[3] = {};
        nk_eval_bs_pt(t, bez, X);
        const double d = nk_v_dist(X, P, dim);
        if (!rec->found || d < rec->d) {
            rec->found = 1;
            rec->t = t;
            nk_v_copy(X, rec->P, 3);
            rec->d = d;
        }
    };
    // A hit has distance zero, so no stationary point could be nearer and the first one is enough.
    if (nc > 0) {
        take(hit.p[0]);
        return 1;
    }
    // Stationary points include local maxima; take keeps the nearest of them. It may still be
    // farther away than the end, which is why near_pairs adds both.
    for (int i = 0; i < nx; ++i)
        take(stat.p[i]);
    return 1;
}

// Newton iteration on the derivative of the squared distance to the circle with centre Q, radius R
// and unit normal D. That distance is s + R^2 - 2 R rho, with rho the distance from the axis. For
// R = 2, D along z and C - Q = (3,0,4): s = 25, h = 4, rho = 3, giving 17 = (3 - 2)^2 + 4^2.
void nk_bez_tor_newton(double* t, NK_SPLINE* bez, const double* Q, double R, const double* D,
                       double tol, int maxit)
{
    const double t0 = *bez->node0->t, t1 = *bez->noden->t;
    double x = *t, prev_val = 0.0, prev_step = 0.0;
    for (int i = 0; i < maxit; ++i) {
        double C[3] = {}, C1[3] = {}, C2[3] = {};
        if (nk_eval_bs_d2(x, bez, C, C1, C2) < 0)
            return;
        double V[3];
        nk_v_sub(C, Q, V, 3);
        const double s = nk_v_dot(V, V, 3), h = nk_v_dot(V, D, 3), p = s - h * h;
        // On the axis every point of the circle is equally far and the division by rho breaks
        // down, so the last accepted parameter stands.
        if (p < 1e-12)
            return;
        const double rho = std::sqrt(p);
        const double c1d = nk_v_dot(C1, D, 3);
        const double g1 = 2.0 * nk_v_dot(C1, V, 3);
        const double f1 = g1 - 2.0 * h * c1d;
        const double val = g1 - R * f1 / rho;
        if (i > 0) {
            // A new parameter is written to *t only after it has at least halved the derivative;
            // otherwise the previous one is kept. The step computed in the final round is
            // therefore not written.
            if (std::fabs(val) > 0.5 * std::fabs(prev_val))
                return;
            *t = x;
        }
        prev_val = val;
        if (i > 0 && std::fabs(val) < std::ldexp(1.0, -52))
            return;
        const double s2 = 2.0 * (nk_v_dot(C2, V, 3) + nk_v_dot(C1, C1, 3));
        const double second =
            s2 - R * (s2 - 2.0 * (h * nk_v_dot(C2, D, 3) + c1d * c1d) - 0.5 * f1 * f1 / p) / rho;
        // With an almost flat derivative the quotient would throw x far along the span.
        if (std::fabs(second) < tol)
            return;
        x -= val / second;
        x = std::fmin(std::fmax(x, t0), t1);
        // Here *t still equals x before the step, so this is the length actually moved after
        // clamping. It must halve from round to round, or the iteration stops.
        const double step = std::fabs(*t - x);
        if (i >= 1 && step > 0.5 * prev_step)
            return;
        prev_step = step;
    }
}

namespace {

// Builds the box when it is absent or marked empty by a maximum below its minimum in the first
// coordinate.
int box_ok(NK_SPLINE* bs)
{
    if (!bs->box || bs->box->max[0] < bs->box->min[0])
        nk_set_bs_box(bs);
    return bs->box != nullptr;
}

// A quick rejection that answers 0 only when the gap along one axis exceeds eps. An unavailable
// box counts as near, so a pair is never dropped for lack of one. Gaps of 0.08 on two axes with
// eps 0.1 still pass, although the boxes are 0.113 apart.
int boxes_near(NK_SPLINE* a, NK_SPLINE* b, double eps)
{
    if (!box_ok(a) || !box_ok(b))
        return 1;
    const int dim = a->dim < b->dim ? a->dim : b->dim;
    for (int i = 0; i < dim; ++i)
        if (a->box->min[i] - b->box->max[i] > eps || b->box->min[i] - a->box->max[i] > eps)
            return 0;
    return 1;
}

// Calls fn on every non-empty span of bs as a Bezier piece carrying bs's
// type (bs itself when it is one clamped span); the current node returns
// to the first.
template <class F>
int each_span(NK_SPLINE* bs, F fn)
{
    // Here fn works on the caller's own spline rather than a temporary piece, so changes it makes
    // to the spline remain.
    if (nk_q_bs_bez(bs))
        return fn(bs);
    int e = 0;
    for (NK_NODE* nd = bs->node0; nd && nd != bs->noden && nd->next && !e; nd = nd->next) {
        // Repeated knots bound no curve: 0 0 0 1 1 2 yields just the spans 0 to 1 and 1 to 2.
        if (!nd->t || !nd->next->t || *nd->t == *nd->next->t)
            continue;
        bs->node = nd;
        NK_SPLINE* bez = nk_bs_get_bez(bs, nullptr);
        if (!bez)
            continue;
        e = fn(bez);
        // The piece lives only for this call, so fn must not keep pointers into it. The first
        // non-zero result ends the walk.
        nk_bs_bez_free(&bez);
    }
    bs->node = bs->node0;
    return e;
}

// Nearest point of P on the segment: 1 with its parameter and point when
// the foot lies inside.
int seg_foot(const Seg& L, const double* P, double* t, double* F)
{
    double D[3], w[3];
    nk_v_sub(L.P1, L.P0, D, 3);
    nk_v_sub(P, L.P0, w, 3);
    const double dd = nk_v_dot(D, D, 3);
    if (dd <= 0.0)
        return 0;
    const double x = nk_v_dot(w, D, 3) / dd;
    // Strictly inside: the ends are left to the callers' own end tests. The negated form also
    // rejects a NaN.
    if (!(x > 0.0 && x < 1.0))
        return 0;
    *t = L.t0 + x * (L.t1 - L.t0);
    for (int i = 0; i < 3; ++i)
        F[i] = L.P0[i] + x * D[i];
    return 1;
}

// The local header carries the caller's curves in their original order, so classification and keys
// refer to curve A whatever swap says. Callers must check loc for NULL; finish releases it.
LocalOut local_out(NK_XCC_HEADER* xcc, NK_SPLINE* a, int swap)
{
    return LocalOut{nk_bld_xcc_header(xcc->crvA, xcc->crvB, xcc->eps, nullptr), {}, swap,
                    a->dim < 3 ? a->dim : 3};
}

// Classification, side codes and the move into the caller's header; 0, or
// fail when the classification failed.
int finish(NK_XCC_HEADER* xcc, LocalOut& o, double eps2, int fail)
{
    int e = 0;
    nk_xcc_classify(o.loc, &e);
    cand_sides(o.loc->ccxd0, eps2, o.cand);
    NK_CCXD* ring = o.loc->ccxd0;
    o.loc->ccxd0 = nullptr;
    nk_xcc_move(xcc, &ring);
    nk_free((void**)&o.loc);
    return e ? fail : 0;
}

} // namespace

namespace {

// The rectangle bounding a circular arc span of degree 2: its start P0,
// the unit chord U (length chord), the unit bulge direction T (length
// sag) and the normal N. 0 when degenerate.
struct ArcBox {
    double P0[3], U[3], T[3], N[3];
    double chord, sag;
};

int arc_box(NK_SPLINE* arc, ArcBox* b)
{
    if (arc->m != 2 || !arc->node0 || !arc->node0->next || !arc->node0->next->next)
        return 0;
    double P[3][3] = {};
    const NK_NODE* p = arc->node0;
    const int dim = arc->dim < 3 ? arc->dim : 3;
    for (int i = 0; i < 3; ++i, p = p->next) {
        // With rat -1 the poles are stored multiplied by their weights, so they are divided back
        // to true positions.
        const double w = arc->rat == -1 ? p->Pw[arc->dim] : 1.0;
        for (int k = 0; k < dim; ++k)
            P[i][k] = p->Pw[k] / w;
    }
    const double tiny = std::ldexp(1.0, -52);
    double M[3];
    nk_v_mid(P[0], P[2], M, 3);
    const double c2 = nk_v_dist_sq(M, P[0], 3), h2 = nk_v_dist_sq(M, P[1], 3);
    // Coincident ends, or a middle pole on the chord's midpoint, leave no bulge direction.
    if (c2 < tiny || h2 < tiny)
        return 0;
    // Radius minus the centre's distance from the chord, from half chord c and middle pole height
    // h: c sqrt(c^2/h^2 + 1) - c^2/h. A quarter of a unit circle has c2 = h2 = 0.5, so the sag is
    // 1 - 0.7071 = 0.2929.
    b->sag = std::sqrt(c2) * std::sqrt(c2 / h2 + 1.0) - c2 / std::sqrt(h2);
    nk_v_sub(P[1], M, b->T, 3);
    nk_v_sub(P[2], P[0], b->U, 3);
    const double lt = nk_v_len(b->T, 3);
    b->chord = nk_v_len(b->U, 3);
    if (lt < tiny || b->chord < tiny)
        return 0;
    for (int k = 0; k < 3; ++k) {
        b->T[k] /= lt;
        b->U[k] /= b->chord;
    }
    nk_v_cross(b->U, b->T, b->N);
    nk_v_copy(P[0], b->P0, 3);
    return 1;
}

} // namespace

// 0 when the segment lies eps or farther from the arc span's bounding
// rectangle, else 1.
int nk_xcc_arc_line_near(NK_SPLINE* arc, const double* P0, const double* P1, double eps)
{
    ArcBox b;
    // Without a usable rectangle the answer is near, so the full intersection still runs.
    if (!arc_box(arc, &b))
        return 1;
    double d[3];
    nk_v_sub(P1, P0, d, 3);
    const double len = nk_v_len(d, 3);
    if (len <= 0.0)
        return 1;
    for (double& x : d)
        x /= len;
    return nk_v_seg_pgram_dist(b.P0, b.N, b.U, b.T, b.chord, b.sag, P0, d, len) < eps;
}

// A Bezier span against a straight segment; swap 1 when the span is the
// header's curve B.
int nk_xcc_bez_line(NK_XCC_HEADER* xcc, NK_SPLINE* span, NK_SPLINE* line, int swap, int* err)
{
    *err = 0;
    if (span->dim != line->dim) {
        *err = 1;
        return 1;
    }
    Seg L;
    if (!seg_of(line, &L)) {
        *err = 2;
        return 2;
    }
    if (span->ctype == NK_CIRCLE && !nk_xcc_arc_line_near(span, L.P0, L.P1, xcc->eps))
        return 0;
    const double eps2 = xcc->eps * xcc->eps;
    LocalOut o = local_out(xcc, span, swap);
    if (!o.loc) {
        *err = 2;
        return 2;
    }
    double D[3];
    nk_v_sub(L.P1, L.P0, D, 3);
    NkRootBuf roots(span->m);
    // The roots belong to the infinite line; seg_foot drops those beyond the segment. A span lying
    // on the line gives -1, the loop is skipped, and the end tests below find the overlap's
    // bounds.
    const int n = nk_bez_line_roots(span, L.P0, D, roots.p);
    for (int i = 0; i < n; ++i) {
        double C[3] = {}, F[3], s;
        nk_eval_bs_pt(roots.p[i], span, C);
        if (seg_foot(L, C, &s, F))
            pair_add(o, roots.p[i], s, C, F, eps2);
    }
    const double te[2] = {*span->node0->t, *span->noden->t};
    // A span end can be within the tolerance without being a stationary point. Its pair with the
    // nearer segment end is added in every case, so both ends of the span always appear among the
    // candidates.
    for (const double t : te) {
        double C[3] = {}, F[3], s;
        nk_eval_bs_pt(t, span, C);
        if (seg_foot(L, C, &s, F))
            pair_add(o, t, s, C, F, eps2);
        const double d0 = nk_v_dist_sq(C, L.P0, 3), d1 = nk_v_dist_sq(C, L.P1, 3);
        if (d1 < d0)
            pair_add(o, t, L.t1, C, L.P1, eps2);
        else
            pair_add(o, t, L.t0, C, L.P0, eps2);
    }
    near_pairs(o, span, L.P0, L.t0, eps2);
    near_pairs(o, span, L.P1, L.t1, eps2);
    *err = finish(xcc, o, eps2, 2);
    return *err;
}

namespace {

// Two spans by the general intersection: both detached from their rings,
// their types cleared, each wrapped in a curve in the header's order.
int bez_general(NK_XCC_HEADER* xcc, NK_SPLINE* span, NK_SPLINE* arc, int swap)
{
    // Ordered as the header's curves A and B, so the resulting records need no swapping.
    NK_SPLINE* s[2] = {swap ? arc : span, swap ? span : arc};
    NK_SPLINE* nx[2];
    NK_SPLINE* pv[2];
    int ct[2];
    NK_CURVE c[2] = {};
    for (int k = 0; k < 2; ++k) {
        nx[k] = s[k]->next;
        pv[k] = s[k]->prev;
        ct[k] = s[k]->ctype;
        s[k]->next = s[k]->prev = s[k];
        // With the type cleared is_circle is false, so nk_xcc_eps2 would not send this pair back
        // to the arc path.
        s[k]->ctype = 0;
        c[k].rec = NK_CURVE_ID;
        c[k].dim = s[k]->dim;
        c[k].nbs = 1;
        c[k].bs0 = c[k].bs = s[k];
    }
    NK_XCC_HEADER h{};
    h.rec = NK_XCC_HEADER_ID;
    h.eps = xcc->eps;
    h.crvA = &c[0];
    h.crvB = &c[1];
    int e = 0;
    nk_xcc_eps(&h, &e);
    // The splines are only borrowed by the temporary curves, so their links and types are restored
    // whether or not the intersection failed.
    for (int k = 0; k < 2; ++k) {
        s[k]->next = nx[k];
        s[k]->prev = pv[k];
        s[k]->ctype = ct[k];
        nk_free_mmbox(&c[k].box, c[k].dim);
    }
    NK_CCXD* ring = h.ccxd0;
    nk_xcc_move(xcc, &ring);
    return e ? 2 : 0;
}

} // namespace

// A Bezier span against one circular arc span.
int nk_xcc_bez_arc(NK_XCC_HEADER* xcc, NK_SPLINE* span, NK_SPLINE* arc, int swap, int* err)
{
    *err = 0;
    if (span->dim != arc->dim) {
        *err = 1;
        return 1;
    }
    ArcBox ba, bb;
    // Two arcs whose rectangles are farther apart than the tolerance cannot meet. If either
    // rectangle is degenerate the test is skipped.
    if (span->ctype == NK_CIRCLE && arc_box(span, &ba) && arc_box(arc, &bb) &&
        !nk_pgram_near(ba.P0, ba.U, ba.T, ba.chord, ba.sag, ba.N, bb.P0, bb.U, bb.T, bb.chord,
                       bb.sag, bb.N, xcc->eps))
        return 0;
    double C[3] = {}, N[3] = {}, R = 0.0;
    // An arc without a recoverable centre, radius and normal goes through the general
    // intersection.
    if (!nk_bs_circ_prop(arc, nullptr, C, &R, N))
        return *err = bez_general(xcc, span, arc, swap);
    const double eps2 = xcc->eps * xcc->eps;
    LocalOut o = local_out(xcc, span, swap);
    if (!o.loc) {
        *err = 3;
        return 3;
    }
    NkRootBuf roots(span->m);
    const int n = nk_bez_circ_roots(span, C, N, R, roots.p);
    const double t0 = *span->node0->t, t1 = *span->noden->t;
    for (int i = 0; i < n; ++i) {
        double t = roots.p[i];
        nk_bez_tor_newton(&t, span, C, R, N, std::ldexp(1.0, -26), 6);
        if (t < t0 || t > t1)
            continue;
        double X[3] = {};
        nk_eval_bs_pt(t, span, X);
        // The roots refer to the full circle, so the point is matched again with the arc itself.
        // If no interior arc point is found, the arc's ends are covered by the last loop.
        NK_BEZ_NEAR nr;
        nk_bez_near_pt(X, arc, &nr);
        if (nr.found)
            pair_add(o, t, nr.t, X, nr.P, eps2);
    }
    for (const double t : {t0, t1}) {
        double X[3] = {};
        nk_eval_bs_pt(t, span, X);
        near_pairs_rev(o, X, t, arc, eps2);
    }
    for (const double t : {*arc->node0->t, *arc->noden->t}) {
        double X[3] = {};
        nk_eval_bs_pt(t, arc, X);
        near_pairs(o, span, X, t, eps2);
    }
    *err = finish(xcc, o, eps2, 3);
    return *err;
}

// Errors are reported through err alone, as 0 or 1; the return value is 0 on every path. Boxes are
// tested for the whole spline first and then per span, to avoid the costlier root finding.
static int bs_line(NK_XCC_HEADER* xcc, NK_SPLINE* bs, NK_SPLINE* line, int swap, int* err)
{
    *err = 0;
    if (!boxes_near(bs, line, xcc->eps))
        return 0;
    const int e = each_span(bs, [&](NK_SPLINE* span) {
        if (!boxes_near(span, line, xcc->eps))
            return 0;
        int e2 = 0;
        // A non-rational span of degree 1 is itself a segment, so the line-line form applies.
        if (span->m == 1 && !span->rat)
            nk_xcc_line_line(xcc, span, line, swap, &e2);
        else
            nk_xcc_bez_line(xcc, span, line, swap, &e2);
        return e2;
    });
    *err = e ? 1 : 0;
    return 0;
}

static int bs_arc(NK_XCC_HEADER* xcc, NK_SPLINE* bs, NK_SPLINE* arc, int swap)
{
    return each_span(bs, [&](NK_SPLINE* span) {
        if (!boxes_near(span, arc, xcc->eps))
            return 0;
        int e = 0;
        nk_xcc_bez_arc(xcc, span, arc, swap, &e);
        return e;
    });
}

// Splits the circle into arcs and runs every nearby arc against the spans of bs, so each closed
// form sees one span and one arc. swap is 1 when bs is the header's curve B.
static int bs_circ(NK_XCC_HEADER* xcc, NK_SPLINE* bs, NK_SPLINE* circ, int swap, int* err)
{
    *err = 0;
    if (!boxes_near(bs, circ, xcc->eps))
        return 0;
    const int e = each_span(circ, [&](NK_SPLINE* arc) {
        arc->ctype = NK_CIRCLE;
        if (!boxes_near(bs, arc, xcc->eps))
            return 0;
        return bs_arc(xcc, bs, arc, swap);
    });
    *err = e ? 1 : 0;
    return 0;
}

// Chooses a closed form, testing for lines before circles. The line or circle is passed as the
// second operand, so swap is 1 when it is curve A. If both are circles, A is split into arcs and B
// plays the general spline. A result of 1 means the pair was handled, even if err is 1.
int nk_xcc_eps2(NK_XCC_HEADER* xcc, int* err)
{
    int e = 0;
    if (err)
        *err = 0;
    if (!xcc || !xcc->crvA || !xcc->crvB)
        return 0;
    // Just one spline per curve is intersected, the current one or else the first, so a caller
    // with several pieces must set bs for each pair.
    NK_SPLINE* a = xcc->crvA->bs ? xcc->crvA->bs : xcc->crvA->bs0;
    NK_SPLINE* b = xcc->crvB->bs ? xcc->crvB->bs : xcc->crvB->bs0;
    if (!a || !b)
        return 0;
    if (is_line(a) && is_line(b))
        nk_xcc_line_line(xcc, a, b, 0, &e);
    else if (is_line(a))
        bs_line(xcc, b, a, 1, &e);
    else if (is_line(b))
        bs_line(xcc, a, b, 0, &e);
    else if (is_circle(a))
        bs_circ(xcc, b, a, 1, &e);
    else if (is_circle(b))
        bs_circ(xcc, a, b, 0, &e);
    else
        return 0;
    if (err)
        *err = e ? 1 : 0;
    return 1;
}
