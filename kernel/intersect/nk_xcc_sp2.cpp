// nk_xcc_sp2: two curve spans intersected within a tolerance: the quick
// answers for a shared end and for coincident spans, closed forms against a
// straight or circular span, records for span ends on the other span, a
// damped Newton solve or a capsule-tree search, and the side codes and
// tidying of the pair's sorted ring of NK_CCXD records.
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/faceface/nk_ff_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Parameter distance at which a value counts as a span end in nk_sp2_new_pt, and the merge radius
// for records whose parameters are not Newton results. Newton results bring their own, wider
// radius from nk_ply2_newton.
constexpr double KNOT_TOL = 1e-10;

bool is_prc(NK_SPLINE* bs)
{
    return bs && nk_sub_find(&bs->sub, 23) != nullptr;
}

int dim_of(const NK_SPLINE* bs)
{
    return bs->dim < 3 ? bs->dim : 3;
}

// The two 01 types run over the fixed interval 0 to 1, so their nodes are not consulted; other
// types take the knot stored at node0, and dom1 does the same with noden. Results are compared
// with == further down, so they must be reproducible to the bit.
double dom0(const NK_SPLINE* bs)
{
    return bs->ctype == NK_BEZIER01 || bs->ctype == NK_POWER01 ? 0.0 : *bs->node0->t;
}

double dom1(const NK_SPLINE* bs)
{
    return bs->ctype == NK_BEZIER01 || bs->ctype == NK_POWER01 ? 1.0 : *bs->noden->t;
}

// The plain control points from node0 on (3 coordinates, the third 0 in
// 2-D) and their weights.
struct Ctrl {
    std::vector<double> P;  // 3 per point
    std::vector<double> w;
    int count() const { return (int)w.size(); }
    const double* at(int k) const { return &P[3 * (size_t)k]; }
};

// Copies the control points so that the tests on them need not care about storage. With rat == -1
// the stored coordinates are divided by the weight, so (4, 6, w = 2) becomes (2, 3); a zero weight
// leaves them undivided. The weight sits at index bs->dim, after the coordinates, even when dim_of
// cuts the dimension to 3.
Ctrl ctrl_of(const NK_SPLINE* bs)
{
    Ctrl c;
    const int dim = dim_of(bs);
    for (const NK_NODE* p = bs->node0; p && p->Pw; p = p->next) {
        const double w = bs->rat ? p->Pw[bs->dim] : 1.0;
        for (int i = 0; i < 3; ++i)
            c.P.push_back(i < dim ? (bs->rat == -1 && w != 0 ? p->Pw[i] / w : p->Pw[i]) : 0.0);
        c.w.push_back(w);
    }
    return c;
}

// Point and first derivative (3 coordinates) of a span from the given side.
int eval_d1(NK_SPLINE* bs, double t, double* P, double* D)
{
    // The zeroed locals give a 2-D span a third coordinate of 0, so callers can use 3-coordinate
    // vector routines throughout. P and D are written only on success.
    double Pl[3] = {0, 0, 0}, Dl[3] = {0, 0, 0};
    if (nk_eval_bs_d1(t, bs, Pl, Dl) < 0)
        return 0;
    nk_v_copy(Pl, P, 3);
    nk_v_copy(Dl, D, 3);
    return 1;
}

int eval_pt(NK_SPLINE* bs, double t, double* P)
{
    double Pl[3] = {0, 0, 0};
    if (nk_eval_bs_pt(t, bs, Pl) < 0)
        return 0;
    nk_v_copy(Pl, P, 3);
    return 1;
}

// Roots of f over [a, b] from sign changes among 8 m + 1 samples.
template <class F>
void sampled_roots(F f, double a, double b, int m, std::vector<double>* out)
{
    // Carries the callable through the void pointer of nk_zeroin2, which takes a plain function
    // and a data pointer.
    struct Data {
        F* f;
    } d = {&f};
    auto call = [](double x, void* p) { return (*((Data*)p)->f)(x); };
    // The sample count grows with the degree: m = 3 gives 24 intervals and 25 samples. Only a sign
    // change or an exact zero at a sample yields a root.
    const int n = 8 * std::max(m, 1);
    double x0 = a, f0 = f(a);
    if (f0 == 0.0)
        out->push_back(a);
    for (int i = 1; i <= n; ++i) {
        const double x1 = a + (b - a) * i / n, f1 = f(x1);
        // A sample that is exactly zero is stored once. In the next interval f0 is then 0, the
        // product is not negative, and the same root is not bracketed again.
        if (f1 == 0.0)
            out->push_back(x1);
        else if (f0 * f1 < 0)
            out->push_back(nk_zeroin2(x0, x1, f0, f1, 1e-14, call, &d));
        x0 = x1;
        f0 = f1;
    }
}

// Links the lone record r into the ring before q (at the end when q is the
// head and r sorts last).
void link_before(NK_CCXD* q, NK_CCXD* r)
{
    // r takes q's old predecessor before q->prev is overwritten. This also works when q is alone
    // in the ring, since q->prev is then q itself.
    r->next = q;
    r->prev = q->prev;
    q->prev->next = r;
    q->prev = r;
}

}  // namespace

// Tells on which side of the plane through P with normal N the control points lie: 1 or -1 when
// all tested points are strictly on one side, 0 when one touches the plane or they straddle it, -2
// when there is nothing to test. skip = -1 leaves out the first point and 1 the last, so that an
// end lying on the plane itself does not force the answer 0. With positive weights the curve stays
// on the side of its control points.
int nk_pts_side_pln(const double* P, const double* N, NK_SPLINE* bs, int skip)
{
    if (!P || !N || !bs)
        return -2;
    const Ctrl c = ctrl_of(bs);
    const int first = skip == -1 ? 1 : 0, last = c.count() - (skip == 1 ? 2 : 1);
    const int dim = dim_of(bs);
    int side = -2;
    for (int k = first; k <= last; ++k) {
        double d = 0;
        for (int i = 0; i < dim; ++i)
            d += (c.at(k)[i] - P[i]) * N[i];
        const int s = d > 0 ? 1 : d < 0 ? -1 : 0;
        if (s == 0)
            return 0;
        if (side == -2)
            side = s;
        else if (s != side)
            return 0;
    }
    return side;
}

// Builds an unlinked record for the parameter pair (s, t), with points, distance, knot flags and
// tangent relation taken from the Bezier forms. The caller owns it until nk_sp2_add_pt returns 1.
// A missing span, a non-finite parameter or a failed evaluation gives null with *err = 2. The
// distance is stored, not judged: records beyond eps are legal here and are removed by
// nk_sp2_clean.
NK_CCXD* nk_sp2_new_pt(double s, double t, NK_SP2_WORK* work, int* err)
{
    NK_SPLINE* A = nk_ply_dat_bez(work->pdA);
    NK_SPLINE* B = nk_ply_dat_bez(work->pdB);
    if (!A || !B || !std::isfinite(s) || !std::isfinite(t)) {
        *err = 2;
        return nullptr;
    }
    // Evaluation is from above by default. snap turns the side to -1 at the upper end, where the
    // span exists only below the parameter.
    int sideA = 1, sideB = 1, knotA = 0, knotB = 0;
    auto snap = [](double* x, double a0, double a1, int* side, int* knot) {
        // Moves a value at, near or beyond an end exactly onto it. On the domain 0 to 1, s = 1 -
        // 5e-11 becomes 1 with the knot flag set. nk_sp2_method and nk_sp2_set_sides depend on
        // this, because they recognise ends by ==.
        if (*x <= a0 + KNOT_TOL) {
            *x = a0;
            *knot = 1;
        } else if (*x >= a1 - KNOT_TOL) {
            *x = a1;
            *knot = 1;
            *side = -1;
        }
    };
    snap(&s, dom0(A), dom1(A), &sideA, &knotA);
    snap(&t, dom0(B), dom1(B), &sideB, &knotB);
    double PA[3] = {0, 0, 0}, PB[3] = {0, 0, 0}, TA[3] = {0, 0, 0}, TB[3] = {0, 0, 0};
    if (nk_tan_crvtr1(s, A, sideA, PA, TA, nullptr) < 0 ||
        nk_tan_crvtr1(t, B, sideB, PB, TB, nullptr) < 0) {
        *err = 2;
        return nullptr;
    }
    const int dim = dim_of(A);
    NK_CCXD* r = nk_bld_ccxd(nullptr, nullptr, s, t, PA, PB, nk_v_dist(PA, PB, 3), 0, dim);
    if (!r) {
        *err = 2;
        return nullptr;
    }
    r->at_s_knot = knotA;
    r->at_t_knot = knotB;
    const double c = nk_v_dot(TA, TB, 3), e = 0.01 * nk_tol.sqrt_eps;
    // Assuming unit tangents, c is the cosine between them: 1 marks equal directions, -1 opposite
    // ones and 0 anything else.
    r->parallel = c > 1 - e ? 1 : c < e - 1 ? -1 : 0;
    // At a span end the pair need not be a nearest approach, so each flag is earned by the joining
    // vector being perpendicular to the other span's tangent. A pair interior to both spans gets
    // both flags untested, so callers should bring only stationary pairs.
    if (knotA || knotB) {
        double W[3];
        nk_v_sub(PA, PB, W, 3);
        r->md_A_to_B = std::fabs(nk_v_dot(W, TB, 3)) < nk_tol.sqrt_eps;
        r->md_B_to_A = std::fabs(nk_v_dot(W, TA, 3)) < nk_tol.sqrt_eps;
    } else {
        r->md_A_to_B = r->md_B_to_A = 1;
    }
    return r;
}

// Inserts rec in the ring, sorted by s and then t, and returns 1; the ring then owns it. If a
// record lies within tol_s and tol_t in both parameters, rec only hands over its flags and 0 is
// returned, which leaves rec for the caller to free. The older record keeps its own parameters,
// points and distance.
int nk_sp2_add_pt(NK_CCXD* rec, NK_SP2_WORK* work, double tol_s, double tol_t)
{
    NK_CCXD* head = work->ring;
    if (head) {
        NK_CCXD* r = head;
        do {
            if (std::fabs(rec->s - r->s) < tol_s && std::fabs(rec->t - r->t) < tol_t) {
                // Flags are merged upwards: a zero flag, or a side code of -1, does not erase what
                // the older record already knows. An end record merging into a crossing found
                // earlier thus marks it as lying at a knot.
                if (rec->at_s_knot)
                    r->at_s_knot = rec->at_s_knot;
                if (rec->at_t_knot)
                    r->at_t_knot = rec->at_t_knot;
                if (rec->md_A_to_B)
                    r->md_A_to_B = rec->md_A_to_B;
                if (rec->md_B_to_A)
                    r->md_B_to_A = rec->md_B_to_A;
                if (rec->from != -1)
                    r->from = rec->from;
                if (rec->to != -1)
                    r->to = rec->to;
                return 0;
            }
            r = r->next;
        } while (r != head);
    }
    // A lone record must be a ring of one before it becomes the head.
    rec->next = rec->prev = rec;
    if (!head) {
        work->ring = rec;
        return 1;
    }
    NK_CCXD* r = head;
    do {
        if (rec->s < r->s || (rec->s == r->s && rec->t < r->t))
            break;
        r = r->next;
    } while (r != head);
    link_before(r, rec);
    // r == head has two meanings here: rec sorts before the head, or the scan went round and rec
    // belongs last. Both link at the same place, but only the first may move the head.
    if (r == head && (rec->s < head->s || (rec->s == head->s && rec->t < head->t)))
        work->ring = rec;
    return 1;
}

void nk_sp2_del_pt(NK_SP2_WORK* work, NK_CCXD** rec)
{
    if (!work || !rec || !*rec)
        return;
    // A side code of 1 (apart) is handed to the neighbour on that side, since the neighbour now
    // faces the same gap. The seam between last and first record is skipped, because the ring is a
    // sorted list there and not a closed curve. This must happen before the record is unlinked.
    NK_CCXD* r = *rec;
    if (r->to == 1 && r != work->ring)
        r->prev->to = 1;
    if (r->from == 1 && r->next != work->ring)
        r->next->from = 1;
    // The head is moved off the record before deletion, so work->ring does not keep pointing at
    // it; deleting the sole record empties the ring.
    if (r->next == r)
        work->ring = nullptr;
    else if (r == work->ring)
        work->ring = r->next;
    nk_del_ccxd(rec);
}

// Looks for an end of A that coincides with an end of B and tries to show, from control points
// alone, that the spans meet nowhere else. Returns 1 with the ring replaced by that one record, -1
// when ends coincide but the plane test does not separate the spans, and 0 when no ends coincide
// or *err is set. The first coinciding pair of ends decides; later pairs are not tried.
int nk_sp2_shared_end(NK_SP2_WORK* work, int* err)
{
    NK_SPLINE* A = nk_ply_dat_bez(work->pdA);
    NK_SPLINE* B = nk_ply_dat_bez(work->pdB);
    if (!A || !B) {
        *err = 2;
        return 0;
    }
    const Ctrl ca = ctrl_of(A), cb = ctrl_of(B);
    const int na = ca.count(), nb = cb.count();
    if (na < 2 || nb < 2) {
        *err = 1;
        return 0;
    }
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const double* EA = ca.at(j ? na - 1 : 0);
            const double* EB = cb.at(i ? nb - 1 : 0);
            if (nk_v_dist(EA, EB, 3) > 0.01 * nk_tol.dist)
                continue;
            // dA and dB are the end legs of the control polygons, pointing into the spans. For dA
            // = (1, 0) and dB = (-1, 0), e is -1 and n = (2, 0): A's leg lies on the positive side
            // and B's on the negative one. A leg that cannot be normalised is an error.
            double dA[3], dB[3], n[3], M[3];
            nk_v_sub(ca.at(j ? na - 2 : 1), EA, dA, 3);
            nk_v_sub(cb.at(i ? nb - 2 : 1), EB, dB, 3);
            if (!nk_v_unit(dA, 3) || !nk_v_unit(dB, 3)) {
                *err = 1;
                return 0;
            }
            const double e = nk_v_dot(dA, dB, 3);
            if (e > nk_tol.sqrt_eps)
                nk_v_add(dA, dB, n, 3);
            else if (e < 0)
                nk_v_sub(dA, dB, n, 3);
            else
                return -1;
            nk_v_mid(EA, EB, M, 3);
            // 2 * j - 1 maps the start (0) to -1 and the end (1) to 1, the skip codes that drop
            // the shared point. Only a negative product, meaning strictly opposite sides, proves
            // separation.
            if (nk_pts_side_pln(M, n, A, 2 * j - 1) * nk_pts_side_pln(M, n, B, 2 * i - 1) >= 0)
                return -1;
            NK_CCXD* r = nk_sp2_new_pt(j ? dom1(A) : dom0(A), i ? dom1(B) : dom0(B), work, err);
            if (!r) {
                *err = 2;
                return 0;
            }
            // At A's start there is nothing before the record, so from is -1 and to is 1 (apart);
            // at A's end the two are exchanged.
            r->from = j ? 1 : -1;
            r->to = j ? -1 : 1;
            nk_free_ccxd(&work->ring);
            work->ring = r;
            return 1;
        }
    return 0;
}

// Detects spans whose control points and weights agree one by one: 1 in the same direction, 2 with
// B reversed, 0 otherwise. Spans with different numbers of control points give 0 even if they
// trace the same curve. On success the ring is replaced by two records, one for each end of A.
int nk_sp2_same_span(NK_SP2_WORK* work, int* err)
{
    NK_SPLINE* A = nk_ply_dat_bez(work->pdA);
    NK_SPLINE* B = nk_ply_dat_bez(work->pdB);
    if (!A || !B)
        return 0;
    const Ctrl ca = ctrl_of(A), cb = ctrl_of(B);
    const int n = ca.count();
    if (n < 2 || n != cb.count())
        return 0;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], ca.at(k)[i]);
            hi[i] = std::max(hi[i], ca.at(k)[i]);
        }
    // The tolerance grows with the size of the coordinates. A box from (0, 0, 0) to (100, 0, 0)
    // gives (0.01 + 1) * nk_tol.dist. The same value is used for the weights.
    const double tol = (1e-4 * (nk_v_len_l1(lo, 3) + nk_v_len_l1(hi, 3)) + 1) * nk_tol.dist;
    auto agree = [&](bool reversed) {
        for (int k = 0; k < n; ++k) {
            const int q = reversed ? n - 1 - k : k;
            if (nk_v_dist(ca.at(k), cb.at(q), 3) > tol || std::fabs(ca.w[k] - cb.w[q]) > tol)
                return false;
        }
        return true;
    };
    int kind = 0;
    if (agree(false))
        kind = 1;
    else if (agree(true))
        kind = 2;
    if (!kind)
        return 0;
    // For kind 2 the start of A is paired with the end of B, so t falls as s rises. The new
    // records replace the ring only after both exist, so a failure leaves the old ring in place.
    NK_CCXD* r0 = nk_sp2_new_pt(dom0(A), kind == 1 ? dom0(B) : dom1(B), work, err);
    NK_CCXD* r1 = r0 ? nk_sp2_new_pt(dom1(A), kind == 1 ? dom1(B) : dom0(B), work, err) : nullptr;
    if (!r0 || !r1) {
        nk_free_ccxd(&r0);
        *err = 2;
        return 0;
    }
    // The code 0 between the two records says that the spans coincide there; -1 on the outer sides
    // says that A ends.
    r0->from = -1;
    r0->to = 0;
    r1->from = 0;
    r1->to = -1;
    nk_free_ccxd(&work->ring);
    link_before(r0, r1);
    work->ring = r0;
    return kind;
}

// Classifies both spans and returns 1 when at least one has kind 1 or 3, the kinds
// nk_sp2_closed_form can handle. A plain polynomial of degree 1 counts as straight whatever its
// ctype says.
int nk_sp2_kinds(NK_SPLINE* bsA, NK_SPLINE* bsB, int* kA, int* kB)
{
    auto kind = [](NK_SPLINE* bs) {
        if (bs->m == 1 && !bs->rat && !is_prc(bs))
            return 1;
        // A span cut out as a Bezier has lost its curve type: a circular
        // quadratic is found again from its control triangle.
        if (bs->m == 2 && bs->rat && !is_prc(bs) && nk_bs_conic_type(bs) == NK_CIRCLE)
            return (int)NK_CIRCLE;
        return (int)bs->ctype;
    };
    *kA = kind(bsA);
    *kB = kind(bsB);
    return *kA == 1 || *kB == 1 || *kA == 3 || *kB == 3 ? 1 : 0;
}

// Records where a candidate of crv, its nearest point on the other span
// (line or arc) found by near, is recorded (swap: the other span is A).
template <class Near>
static void record_cands(NK_SPLINE* crv, const std::vector<double>& cands, Near near,
                         NK_SP2_WORK* work, int swap, int* err)
{
    // The same meeting often appears twice among the candidates, once as a crossing and once as a
    // foot; nk_sp2_add_pt merges the second into the first. Candidates that cannot be evaluated or
    // projected are passed over, while a failed record stops the loop with *err set.
    for (double t : cands) {
        double X[3], x;
        if (!eval_pt(crv, t, X) || !near(X, &x))
            continue;
        NK_CCXD* r = swap ? nk_sp2_new_pt(x, t, work, err) : nk_sp2_new_pt(t, x, work, err);
        if (!r)
            return;
        if (!nk_sp2_add_pt(r, work, KNOT_TOL, KNOT_TOL))
            nk_free_ccxd(&r);
    }
}

// Collects parameters of crv where it crosses or comes nearest to the line, and records each with
// its nearest point on the segment. Returns 0 when done, 1 for unequal dimensions and 2 for a line
// of no length or a failed record. Records made before a failure stay in the ring.
int nk_sp2_x_line(NK_SPLINE* crv, NK_SPLINE* line, NK_SP2_WORK* work, int swap)
{
    if (crv->dim != line->dim)
        return 1;
    const Ctrl cl = ctrl_of(line);
    double P0[3], D[3];
    nk_v_copy(cl.at(0), P0, 3);
    nk_v_sub(cl.at(cl.count() - 1), P0, D, 3);
    const double dd = nk_v_len_sq(D, 3);
    // Written as a negated comparison so that a NaN length is refused as well.
    if (!(dd > 0))
        return 2;
    double U[3];
    nk_v_scale(1 / std::sqrt(dd), D, U, 3);
    std::vector<double> cands;
    const double a = dom0(crv), b = dom1(crv);
    // Crossings (2-D) and the feet of the curve's nearest approaches.
    if (dim_of(crv) == 2)
        sampled_roots(
            [&](double t) {
                double X[3];
                if (!eval_pt(crv, t, X))
                    return 0.0;
                // Signed distance from the line in 2-D; it changes sign at a crossing but not at a
                // tangential touch, which the second search finds.
                return (X[0] - P0[0]) * U[1] - (X[1] - P0[1]) * U[0];
            },
            a, b, crv->m, &cands);
    sampled_roots(
        [&](double t) {
            double X[3], X1[3], Q[3], Q1[3];
            if (!eval_d1(crv, t, X, X1))
                return 0.0;
            // Q and Q1 are the parts of the offset and of the derivative perpendicular to the
            // line. Their product is half the derivative of the squared distance, so it vanishes
            // at nearest approaches, farthest points and contacts alike.
            nk_v_sub(X, P0, Q, 3);
            nk_v_axmy(nk_v_dot(Q, U, 3), U, Q, 3);
            nk_v_copy(X1, Q1, 3);
            nk_v_axmy(nk_v_dot(X1, U, 3), U, Q1, 3);
            return nk_v_dot(Q, Q1, 3);
        },
        a, b, 2 * crv->m, &cands);
    const double l0 = dom0(line), l1 = dom1(line);
    int err = 0;
    record_cands(
        crv, cands,
        [&](const double* X, double* x) {
            // The projection is clamped to the segment and then mapped to the line's parameter:
            // with l0 = 0 and l1 = 2, a fraction of 1.3 becomes 1 and gives 2. The record then
            // holds the real distance to the segment's end.
            double W[3];
            nk_v_sub(X, P0, W, 3);
            *x = l0 + nk_v_clamp(nk_v_dot(W, D, 3) / dd, 0, 1) * (l1 - l0);
            return true;
        },
        work, swap, &err);
    return err ? 2 : 0;
}

// The counterpart of nk_sp2_x_line for a circular span. Returns 0 when done, 1 for unequal
// dimensions, 2 when no circle can be derived from arc, and 3 when a record fails;
// nk_sp2_closed_form treats 3 alone as an error.
int nk_sp2_x_arc(NK_SPLINE* crv, NK_SPLINE* arc, NK_SP2_WORK* work, int swap)
{
    if (crv->dim != arc->dim)
        return 1;
    double C[3] = {0, 0, 0}, N[3] = {0, 0, 0}, r = 0;
    if (!nk_bs_circ_prop(arc, nullptr, C, &r, N))
        return 2;
    if (dim_of(arc) < 3)
        C[2] = 0;
    std::vector<double> cands;
    const double a = dom0(crv), b = dom1(crv);
    // Crossings of the circle's cylinder and the stationary points of the
    // distance from the circle.
    auto radial = [&](double t, double* h, double* rho, double* dh, double* drho) {
        double X[3], X1[3], W[3];
        if (!eval_d1(crv, t, X, X1))
            return false;
        // Splits the offset from the centre into the height h along the axis and the distance rho
        // from the axis. On the axis rho has no derivative, so 0 is used instead of dividing by
        // zero.
        nk_v_sub(X, C, W, 3);
        *h = nk_v_dot(W, N, 3);
        *dh = nk_v_dot(X1, N, 3);
        nk_v_axmy(*h, N, W, 3);
        *rho = nk_v_len(W, 3);
        *drho = *rho > 0 ? nk_v_dot(W, X1, 3) / *rho : 0;
        return true;
    };
    sampled_roots(
        [&](double t) {
            double h, rho, dh, drho;
            // Zero on the cylinder through the circle. In 3-D such a point may still have a
            // height: h = 2 with rho = r is 2 away from the circle. The record keeps that distance
            // and is sorted out later by nk_sp2_clean.
            return radial(t, &h, &rho, &dh, &drho) ? rho - r : 0.0;
        },
        a, b, 2 * crv->m, &cands);
    sampled_roots(
        [&](double t) {
            double h, rho, dh, drho;
            // Half the derivative of h^2 + (rho - r)^2, the squared distance from the full circle.
            // This finds touches, where rho - r does not change sign.
            return radial(t, &h, &rho, &dh, &drho) ? h * dh + (rho - r) * drho : 0.0;
        },
        a, b, 2 * crv->m, &cands);
    int err = 0;
    record_cands(
        crv, cands,
        [&](const double* X, double* x) {
            int e = 0;
            return nk_bs_near_pt(arc, X, x, &e) == 1;
        },
        work, swap, &err);
    return err ? 3 : 0;
}

// Picks the solver, straight spans before circular ones and A before B; the last argument tells it
// that the special span is A, so that s and t are stored the right way round. Returns 1 when the
// solver finished. A 0 without *out sends nk_ply2_x_ends on to the general methods.
int nk_sp2_closed_form(NK_SPLINE* bsA, NK_SPLINE* bsB, int kA, int kB, double eps,
                       NK_SP2_WORK* work, int* out)
{
    (void)eps;
    int rc = -1;
    if (kA == 1)
        rc = nk_sp2_x_line(bsB, bsA, work, 1);
    else if (kB == 1)
        rc = nk_sp2_x_line(bsA, bsB, work, 0);
    else if (kA == 3)
        rc = nk_sp2_x_arc(bsB, bsA, work, 1);
    else if (kB == 3)
        rc = nk_sp2_x_arc(bsA, bsB, work, 0);
    if (rc == 3)
        *out = 1;
    return rc == 0 ? 1 : 0;
}

// Turns the results of a point-on-curve search for one span end into records. onA says that the
// end belongs to A, so t_end is the s value and the found parameter is t; otherwise the roles are
// exchanged. A null ptrec means there is nothing to add, and a failed record sets *out.
void nk_sp2_end_hits(const NK_PT_CRV_REC* ptrec, int onA, double t_end, NK_SP2_WORK* work,
                     int* out)
{
    if (!ptrec)
        return;
    auto add = [&](double other) {
        int e = 0;
        NK_CCXD* r = onA ? nk_sp2_new_pt(t_end, other, work, &e)
                         : nk_sp2_new_pt(other, t_end, work, &e);
        if (!r) {
            *out = 1;
            return;
        }
        if (!nk_sp2_add_pt(r, work, KNOT_TOL, KNOT_TOL))
            nk_free_ccxd(&r);
    };
    if (ptrec->end_hit)
        add(ptrec->t_end);
    if (ptrec->near_hit) {
        const bool same = ptrec->t_near == ptrec->t_end && (onA || ptrec->end_hit);
        if (!same)
            add(ptrec->t_near);
    }
}

// Classifies a parameter pair: 0 touching and parallel, 1 touching and crossing, 2 apart and
// parallel, 3 apart and crossing. A failed evaluation also gives 3, so it cannot be mistaken for a
// contact.
int nk_sp2_pt_kind(NK_PLY_DAT* pdA, double s, NK_PLY_DAT* pdB, double t, double eps)
{
    NK_SPLINE* A = nk_ply_dat_bez(pdA);
    NK_SPLINE* B = nk_ply_dat_bez(pdB);
    double PA[3], PB[3], TA[3], TB[3];
    if (!A || !B || !eval_d1(A, s, PA, TA) || !eval_d1(B, t, PB, TB))
        return 3;
    const bool on = nk_v_dist(PA, PB, 3) <= eps;
    double X[3];
    const double cross2 = dim_of(A) == 2 ? std::pow(nk_v_cross2(TA, TB), 2)
                                         : nk_v_len_sq(nk_v_cross(TA, TB, X), 3);
    // Compares squares to avoid roots and unit vectors: the sine of the angle may be at most 0.01,
    // about 0.57 degrees, whatever the lengths of the derivatives.
    const bool par = cross2 <= 1e-4 * nk_v_len_sq(TA, 3) * nk_v_len_sq(TB, 3);
    return (on ? 0 : 2) + (par ? 0 : 1);
}

// Decides from the records found so far what is left to do: 1 nothing, -1 one Newton solve from
// the ring's head, 0 the full tree search. Doubtful cases and missing data give 0, the most
// thorough choice.
int nk_sp2_method(NK_SP2_WORK* work)
{
    NK_CCXD* head = work->ring;
    if (!head)
        return 0;
    NK_CCXD* R1 = nullptr;
    NK_CCXD* R2 = nullptr;
    NK_CCXD* r = head;
    do {
        // Only records that are a nearest approach in at least one direction count. One of them
        // beyond eps ends the shortcut at once. R2 must differ from R1 in both parameters, so two
        // records at one point of either span are not taken as two contacts.
        if (r->md_A_to_B || r->md_B_to_A) {
            if (r->dist > work->eps)
                return 0;
            if (!R1)
                R1 = r;
            else if (!R2 && std::fabs(r->s - R1->s) > KNOT_TOL && std::fabs(r->t - R1->t) > KNOT_TOL)
                R2 = r;
        }
        r = r->next;
    } while (r != head);
    if (!R1)
        return 0;
    NK_SPLINE* A = nk_ply_dat_bez(work->pdA);
    NK_SPLINE* B = nk_ply_dat_bez(work->pdB);
    NK_SPLINE* powB = nk_ply_dat_pow(work->pdB);
    if (!A || !B || !powB)
        return 0;
    if (R2) {
        // With two contacts known, points of A between them are tested for overlap. Plane curves
        // of degrees m and n without a common part meet at most m * n times, which sets the number
        // of samples: two cubics give 9 - 2 = 7, a line and a conic give 0, raised to 1, and two
        // lines give -1, which needs no test.
        int count = is_prc(A) || is_prc(B) ? 10 : A->m * B->m - 2;
        if (count < 0)
            return 1;
        if (count == 0)
            count = 1;
        for (int i = 1; i <= count; ++i) {
            const double s = R1->s + i * (R2->s - R1->s) / (count + 1);
            double X[3], t;
            // A single touching and parallel sample between the contacts is accepted as an
            // overlap, so no further search is made.
            if (eval_pt(A, s, X) && nk_bs_near_pt01(powB, X, &t) &&
                nk_sp2_pt_kind(work->pdA, s, work->pdB, t, work->eps) == 0)
                return 1;
        }
        return 0;
    }
    auto end_code = [](const NK_SPLINE* bs, double x) {
        return x == dom0(bs) ? -1 : x == dom1(bs) ? 1 : 0;
    };
    // With one contact only, the shortcut needs it to be an end of both spans. The == test works
    // because nk_sp2_new_pt has snapped the parameters.
    const int ea = end_code(A, R1->s), eb = end_code(B, R1->t);
    if (!ea || !eb)
        return 0;
    const Ctrl ca = ctrl_of(A), cb = ctrl_of(B);
    const int na = ca.count(), nb = cb.count();
    if (na < 2 || nb < 2)
        return 0;
    const double* m = ca.at(ea < 0 ? 0 : na - 1);
    double dA[3], dB[3], w[3];
    nk_v_sub(ca.at(ea < 0 ? 1 : na - 2), m, dA, 3);
    // Both legs are measured from A's end point m, so they are compared from one common origin.
    nk_v_sub(cb.at(eb < 0 ? 1 : nb - 2), m, dB, 3);
    const double la = nk_v_len(dA, 3), lb = nk_v_len(dB, 3);
    if (la < 1e-6 || lb < 1e-6)
        return 0;
    nk_v_scale(1 / la, dA, dA, 3);
    nk_v_scale(1 / lb, dB, dB, 3);
    nk_v_sub(dA, dB, w, 3);
    if (nk_v_len_l1(w, 3) > 1e-6) {
        // w is the normal of the plane that bisects the two unit legs. If the other control points
        // of A and B lie strictly on opposite sides, the spans part at the common end. Legs that
        // nearly agree leave w too short to give a direction and fall through to 0.
        const int sa = nk_pts_side_pln(m, w, A, ea);
        if (sa != 0 && sa != -2 && nk_pts_side_pln(m, w, B, eb) == -sa)
            return -1;
    }
    return 0;
}

// ---- Newton on two power-form spans --------------------------------------

namespace {

// Point and derivatives up to nd (3 coordinates each) of a power-form span.
int eval_pow(NK_SPLINE* bs, double t, int nd, double (*D)[3])
{
    double P[4][3] = {};
    NK_CPOINT cp[4];
    NK_CPOINT* c = nk_set_drv_list_ary(cp, P[0], nd, 3);
    if (nk_eval_pow_bs(t, nd, bs, c) < 0)
        return 0;
    const int dim = dim_of(bs);
    // Coordinates beyond the span's dimension are forced to 0, so a 2-D span can be used in
    // 3-coordinate products. D needs nd + 1 rows; with nd = 0 a single point is enough.
    for (int k = 0; k <= nd; ++k)
        for (int i = 0; i < 3; ++i)
            D[k][i] = i < dim ? P[k][i] : 0.0;
    return 1;
}

// A curve about its point expanded to third order in the coordinate x
// along T: its offset y along n and its parameter step, each a cubic in
// x (power coefficients).
struct Local {
    double y[4], dt[4];
};

// Coefficients of a cubic in xi = x - a0 moved to x.
void shift_cubic(const double* c, double a0, double* out)
{
    // c0 + c1 xi + c2 xi^2 + c3 xi^3 with xi = x - a0.
    out[0] = c[0] - c[1] * a0 + c[2] * a0 * a0 - c[3] * a0 * a0 * a0;
    out[1] = c[1] - 2 * c[2] * a0 + 3 * c[3] * a0 * a0;
    out[2] = c[2] - 3 * c[3] * a0;
    out[3] = c[3];
}

// Rewrites a curve given by its derivatives as a graph over the axis T through M: offset along n
// and parameter step, both as cubics in x. Two curves expanded over the same axis can then be
// subtracted. Fails when the curve runs almost perpendicular to T, since x cannot then serve as
// its variable.
bool expand(double (*D)[3], const double* M, const double* T, const double* n, Local* L)
{
    double W[3];
    nk_v_sub(D[0], M, W, 3);
    const double a0 = nk_v_dot(W, T, 3), a1 = nk_v_dot(D[1], T, 3), a2 = nk_v_dot(D[2], T, 3),
                 a3 = nk_v_dot(D[3], T, 3);
    if (std::fabs(a1) < nk_tol.eps)
        return false;
    // The inverse series: the parameter step as a function of xi.
    const double b1 = 1 / a1, b2 = -a2 * b1 * b1 * b1, b3 = -b1 * b1 * (3 * b2 * a2 + b1 * b1 * a3);
    const double y0 = nk_v_dot(W, n, 3), y1 = nk_v_dot(D[1], n, 3), y2 = nk_v_dot(D[2], n, 3),
                 y3 = nk_v_dot(D[3], n, 3);
    // Chain rule: the derivatives of the offset with respect to xi. Dividing by 2 and 6 below
    // turns derivatives into power coefficients.
    const double g1 = y1 * b1, g2 = y2 * b1 * b1 + y1 * b2,
                 g3 = y3 * b1 * b1 * b1 + 3 * y2 * b1 * b2 + y1 * b3;
    const double yc[4] = {y0, g1, g2 / 2, g3 / 6}, dc[4] = {0, b1, b2 / 2, b3 / 6};
    shift_cubic(yc, a0, L->y);
    shift_cubic(dc, a0, L->dt);
    return true;
}

double cubic(const double* c, double x)
{
    return ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
}

}  // namespace

// Finds the steps that bring two nearly parallel curves together, or as near as their third-order
// expansions allow. Both chains must hold the point and three derivatives. lo and hi bound the
// step of B's parameter; *dt is the step for B and *ds the step for A. Coinciding points leave
// both steps 0.
void nk_sp2_local_step(NK_CPOINT* chainA, NK_CPOINT* chainB, int dim, int order, double lo,
                       double hi, double* ds, double* dt, int* err)
{
    (void)order;
    *ds = *dt = 0;
    double Y[4][3] = {}, X[4][3] = {};
    NK_CPOINT* a = chainA;
    NK_CPOINT* b = chainB;
    for (int k = 0; k < 4 && a && b; ++k, a = a->next, b = b->next)
        for (int i = 0; i < dim && i < 3; ++i) {
            Y[k][i] = a->Pw[i];
            X[k][i] = b->Pw[i];
        }
    double M[3], T[3], tx[3], ty[3], n[3], W[3];
    nk_v_mid(X[0], Y[0], M, 3);
    nk_v_copy(X[1], tx, 3);
    nk_v_copy(Y[1], ty, 3);
    if (!nk_v_unit(tx, 3) || !nk_v_unit(ty, 3)) {
        *err = 1;
        return;
    }
    // Spans running in opposite directions would nearly cancel in the sum, so one tangent is
    // turned first. Only the axis T uses the turned copy; the expansions keep the true derivatives
    // and so give steps with the right sign.
    if (nk_v_dot(tx, ty, 3) < 0)
        nk_v_neg(ty, ty, 3);
    nk_v_add(tx, ty, T, 3);
    if (!nk_v_unit(T, 3)) {
        *err = 1;
        return;
    }
    nk_v_sub(X[0], Y[0], W, 3);
    if (nk_v_len_l1(W, 3) <= nk_tol.eps * 1e-6)
        return;
    if (dim == 2) {
        nk_v_set3(n, -T[1], T[0], 0);
        if (nk_v_dot(n, W, 3) < 0)
            nk_v_neg(n, n, 3);
    } else {
        // In 3-D the offset is measured in the direction of the gap, with its part along T
        // removed. If nothing is left, the gap runs along T and a normal from nk_v_frame serves.
        nk_v_copy(W, n, 3);
        nk_v_axmy(nk_v_dot(W, T, 3), T, n, 3);
        if (!nk_v_unit(n, 3)) {
            double z[3], x[3];
            nk_v_frame(T, z, x, n);
        }
    }
    Local LX, LY;
    if (!expand(X, M, T, n, &LX) || !expand(Y, M, T, n, &LY)) {
        *err = 1;
        return;
    }
    // The coordinate along T that a step of X's parameter reaches.
    auto x_of = [&](double step) {
        const double a1 = nk_v_dot(X[1], T, 3);
        double W0[3];
        nk_v_sub(X[0], M, W0, 3);
        return nk_v_dot(W0, T, 3) + a1 * step + 0.5 * nk_v_dot(X[2], T, 3) * step * step +
               nk_v_dot(X[3], T, 3) * step * step * step / 6;
    };
    double xa = x_of(lo), xb = x_of(hi);
    if (xa > xb)
        std::swap(xa, xb);
    // d is the gap between the two curves as a cubic in x; its roots are the meetings.
    double d[4];
    for (int k = 0; k < 4; ++k)
        d[k] = LX.y[k] - LY.y[k];
    double roots[8];
    const int nr = nk_poly_roots(d, 3, xa, 1, xb, 1, roots);
    double x = 0;
    // Among several meetings the one nearest to x = 0, the middle of the two start points, is
    // taken, as the expansion is most accurate there.
    if (nr > 0) {
        x = roots[0];
        for (int i = 1; i < nr; ++i)
            if (std::fabs(roots[i]) < std::fabs(x))
                x = roots[i];
    } else {
        // Without a meeting the smallest |d| is sought among the start, the interval ends and the
        // stationary points. For d = x^2 + 1 on -1 to 1, the stationary point 0 gives 1 against 2
        // at the ends.
        std::vector<double> cand = {nk_v_clamp(0.0, xa, xb), xa, xb};
        const double dd[3] = {d[1], 2 * d[2], 3 * d[3]};
        double r2[4];
        const int n2 = nk_poly_roots(dd, 2, xa, 0, xb, 0, r2);
        for (int i = 0; i < n2; ++i)
            cand.push_back(r2[i]);
        double best = 1e300;
        for (double c : cand) {
            const double v = std::fabs(cubic(d, c));
            if (v < best) {
                best = v;
                x = c;
            }
        }
    }
    *dt = cubic(LX.dt, x);
    *ds = cubic(LY.dt, x);
}

// Refines (s, t) towards a pair whose joining vector D is perpendicular to both spans, keeping s
// and t within their bounds. The return value 1 says the pair is stationary; *hit says separately
// whether it is within eps, so a nearest approach of separate spans returns 1 with *hit = 0. The
// fallback can give up with a return of 0 before the other outputs are written, so callers must
// test the result first.
int nk_ply2_newton(NK_SPLINE* bsA, NK_SPLINE* bsB, int maxit, double sA0, double sA1,
                   double tB0, double tB1, double s, double t, double* s_out, double* t_out,
                   double eps, int* hit, double* errA, double* errB, int* err)
{
    *hit = 0;
    double X[4][3], Y[4][3], D[3], Xold[3] = {0, 0, 0}, Yold[3] = {0, 0, 0};
    double step = 0, prev_step = 0, ds = 0, dt = 0;
    for (int i = 0; i < maxit; ++i) {
        // lambda fades in the second derivatives over 0, 0.1, 0.5 and 1, because far from the
        // solution they can turn the step the wrong way. mu halves the first step.
        const double lambda = i == 0 ? 0 : i == 1 ? 0.1 : i == 2 ? 0.5 : 1;
        const double mu = i == 0 ? 0.5 : 1;
        if (!eval_pow(bsB, t, 2, X) || !eval_pow(bsA, s, 2, Y)) {
            *err = 1;
            break;
        }
        if (i >= 1) {
            step = std::fabs(ds) + std::fabs(dt);
            if (step == 0)
                break;
            // Stops only when the step no longer shrinks to less than a quarter of the last one,
            // so fast convergence is allowed to finish. The point test also ends runs held at a
            // bound, where ds and dt stay large but the clamped points do not move.
            if (4 * step >= prev_step &&
                (step <= KNOT_TOL ||
                 (nk_v_dist_sq(X[0], Xold, 3) <= 1e-12 && nk_v_dist_sq(Y[0], Yold, 3) <= 1e-12)))
                break;
            prev_step = step;
        }
        nk_v_copy(X[0], Xold, 3);
        nk_v_copy(Y[0], Yold, 3);
        nk_v_sub(X[0], Y[0], D, 3);
        const double xy = nk_v_dot(X[1], Y[1], 3);
        const double j11 = nk_v_len_sq(X[1], 3) + lambda * nk_v_dot(D, X[2], 3);
        const double j22 = lambda * nk_v_dot(D, Y[2], 3) - nk_v_len_sq(Y[1], 3);
        const double r1 = -nk_v_dot(D, X[1], 3), r2 = -nk_v_dot(D, Y[1], 3);
        const double det = j11 * j22 + xy * xy;
        // With lambda = 0 the determinant is minus the squared cross product of the tangents, so
        // it vanishes for parallel spans. The limit is relative to the size of its terms, which
        // makes it independent of how the spans are parametrised.
        if (std::fabs(det) > (std::fabs(j11 * j22) + xy * xy) * 1e4 * nk_tol.eps) {
            // (j11 -xy; xy j22) (dt, ds) = (r1, r2).
            dt = (r1 * j22 + xy * r2) / det;
            ds = (j11 * r2 - xy * r1) / det;
        } else {
            double X3[4][3];
            if (!eval_pow(bsB, t, 3, X3)) {
                *err = 1;
                break;
            }
            double roots[40];
            // For near-parallel spans, A is cut by the plane through B's point perpendicular to
            // B's tangent, which gives a partner point opposite to it. A span of degree m not
            // lying in the plane meets it at most m times, so the degree limit leaves room in
            // roots.
            const int nr = bsA->m < 32 ? nk_pow_span_pln(bsA, X3[0], X3[1], roots) : 0;
            if (nr <= 0)
                return 0;
            double sc = 0, best = 1e300;
            for (int k = 0; k < nr; ++k) {
                if (roots[k] < sA0 || roots[k] > sA1)
                    continue;
                double P[3];
                if (!eval_pow(bsA, roots[k], 0, (double(*)[3])P))
                    continue;
                const double d2 = nk_v_dist_sq(P, X3[0], 3);
                if (d2 < best) {
                    best = d2;
                    sc = roots[k];
                }
            }
            if (best == 1e300)
                return 0;
            double Y3[4][3];
            if (!eval_pow(bsA, sc, 3, Y3)) {
                *err = 1;
                break;
            }
            NK_CPOINT ca[4], cb[4];
            int e = 0;
            double dsl = 0;
            // The limits are widened very slightly so that an end of B's interval can still be
            // reached; the clamp below removes the excess.
            nk_sp2_local_step(nk_set_drv_list_ary(ca, Y3[0], 3, 3),
                              nk_set_drv_list_ary(cb, X3[0], 3, 3), dim_of(bsA), 3,
                              1.000002 * (tB0 - t), 1.000002 * (tB1 - t), &dsl, &dt, &e);
            if (e) {
                *err = e;
                break;
            }
            // The local step starts at sc, not at s, so the jump is included: s = 0.3, sc = 0.5
            // and dsl = 0.02 give ds = 0.22.
            ds = sc + dsl - s;
        }
        // Clearing the steps keeps s and t at their last finite values and the error bounds
        // finite.
        if (!std::isfinite(ds) || !std::isfinite(dt)) {
            ds = dt = 0;
            break;
        }
        s = nk_v_clamp(s + mu * ds, sA0, sA1);
        t = nk_v_clamp(t + mu * dt, tB0, tB1);
    }
    *s_out = s;
    *t_out = t;
    *errA = 3 * (std::fabs(ds) + KNOT_TOL);
    *errB = 3 * (std::fabs(dt) + KNOT_TOL);
    if (!eval_pow(bsB, t, 1, X) || !eval_pow(bsA, s, 1, Y))
        return 0;
    nk_v_sub(X[0], Y[0], D, 3);
    *hit = nk_v_len_sq(D, 3) <= eps * eps;
    // Sums the squared components of D along both unit tangents. At a true nearest approach both
    // are 0 however long D is; a pair stopped at a bound with a slanting D fails.
    double res = 0;
    const double xx = nk_v_len_sq(X[1], 3), yy = nk_v_len_sq(Y[1], 3);
    if (xx > 0)
        res += std::pow(nk_v_dot(D, X[1], 3), 2) / xx;
    if (yy > 0)
        res += std::pow(nk_v_dot(D, Y[1], 3), 2) / yy;
    return res < 1e-12 ? 1 : 0;
}

// ---- capsule-tree search --------------------------------------------------

namespace {

// State shared by the whole recursion. The hom forms are used for splitting capsules and the pow
// forms for Newton solves. A nonzero *out is both the error code and the signal that stops further
// pair tests.
struct Subdiv {
    NK_SP2_WORK* work;
    NK_SPLINE* homA;
    NK_SPLINE* homB;
    NK_SPLINE* powA;
    NK_SPLINE* powB;
    int dim;
    int* out;
};

// One Newton solve from (s, t) over the widened intervals; 1 with the
// solution and its error bounds when it counts.
int solve(Subdiv& sd, const double* ia, const double* ib, double s, double t, double* so,
          double* to, double* ea, double* eb)
{
    // hit is not looked at, so pairs farther apart than eps can pass; their records are removed by
    // nk_sp2_clean. Solutions on the edge of the widened interval are refused as they may be held
    // there by the clamp, and those at span ends are left to nk_sp2_end_hits.
    int hit = 0, err = 0;
    if (nk_ply2_newton(sd.powA, sd.powB, 10, ia[0], ia[1], ib[0], ib[1], s, t, so, to,
                       sd.work->eps, &hit, ea, eb, &err) != 1 || err)
        return 0;
    const double a0 = dom0(sd.powA), a1 = dom1(sd.powA), b0 = dom0(sd.powB), b1 = dom1(sd.powB);
    return *so > ia[0] && *so < ia[1] && *to > ib[0] && *to < ib[1] && *so > a0 && *so < a1 &&
           *to > b0 && *to < b1;
}

void keep(Subdiv& sd, double s, double t, double ea, double eb)
{
    int e = 0;
    NK_CCXD* r = nk_sp2_new_pt(s, t, sd.work, &e);
    if (!r) {
        *sd.out = 2;
        return;
    }
    // Newton's own error bounds serve as the merge radius, so one contact found from neighbouring
    // pieces gives one record.
    if (!nk_sp2_add_pt(r, sd.work, ea, eb))
        nk_free_ccxd(&r);
}

void widen(const NK_CAP_NODE* n, double* iv)
{
    // Converts nk_tol.dist to a parameter distance through the node's parameter range per capsule
    // length: 0 to 0.5 over length 5 is 0.1 per unit. Contacts close to the border between two
    // pieces are so reached from either one. The length must not be zero, which pair_test checks
    // first.
    const double w = (n->t1 - n->t0) / n->cap->len * nk_tol.dist + KNOT_TOL;
    iv[0] = n->t0 - w;
    iv[1] = n->t1 + w;
}

// Searches two capsule nodes for contacts: pairs with a gap above eps are dropped, unclear ones
// are split into four child pairs, and the rest are handed to Newton. Class 1 splits, 2 solves
// from the midpoints, and 3 solves from the ends as well.
void pair_test(Subdiv& sd, NK_CAP_NODE* a, NK_CAP_NODE* b, int depth)
{
    if (*sd.out || !a || !b || !a->cap || !b->cap)
        return;
    const NK_CAP& A = *a->cap;
    const NK_CAP& B = *b->cap;
    const double eps = sd.work->eps;
    const double gap = nk_cap_gap(&A, &B, sd.dim);
    // The negated comparison also drops a pair whose gap is NaN.
    if (!(gap <= eps))
        return;
    if (A.len < 0.01 * nk_tol.dist || B.len < 0.01 * nk_tol.dist)
        return;
    int cls;
    // For unit directions m is the squared sine of the angle between the pieces; the product form
    // loses less accuracy than 1 - g * g when they are nearly parallel. With g = 0.6, m is 0.64,
    // and k values of 0.05 each give 0.2, clearly below it, so splitting is not needed.
    const double g = nk_v_dot(A.D, B.D, 3), m = (1 + g) * (1 - g);
    if (A.k > 0.09 || B.k > 0.09)
        cls = 1;
    else if (2 * (A.k + B.k) + nk_tol.sqrt_eps < m)
        cls = gap <= nk_tol.dist ? 2 : 3;
    else
        cls = 10 * eps * eps > m * std::pow(std::min(A.len, B.len), 2) || (A.k < 0.02 && B.k < 0.02)
                  ? 3
                  : 1;
    // At depth 60 a pair still in class 1 is no longer split but gets the single midpoint solve,
    // which bounds the recursion. Children are made once and reused when the node meets another
    // partner.
    if (cls == 1 && depth < 60) {
        int e = 0;
        if ((!a->lo && !nk_cap_split(a, sd.homA, &e)) || (!b->lo && !nk_cap_split(b, sd.homB, &e))) {
            *sd.out = 3;
            return;
        }
        NK_CAP_NODE* as[2] = {a->lo, a->hi};
        NK_CAP_NODE* bs[2] = {b->lo, b->hi};
        for (NK_CAP_NODE* x : as)
            for (NK_CAP_NODE* y : bs)
                pair_test(sd, x, y, depth + 1);
        return;
    }
    if (A.len < nk_tol.eps || B.len < nk_tol.eps) {
        *sd.out = 2;
        return;
    }
    double ia[2], ib[2], s, t, ea, eb;
    widen(a, ia);
    widen(b, ib);
    const bool mid = solve(sd, ia, ib, 0.5 * (a->t0 + a->t1), 0.5 * (b->t0 + b->t1), &s, &t, &ea, &eb);
    if (mid)
        keep(sd, s, t, ea, eb);
    if (cls != 3)
        return;
    const bool same = g > 0;
    // Nearly parallel pieces can meet more than once, so both ends are tried too. When the
    // directions oppose, the upper end of one is paired with the lower end of the other, as these
    // lie side by side.
    const double starts[2][2] = {{ia[1], same ? ib[1] : ib[0]}, {ia[0], same ? ib[0] : ib[1]}};
    for (const auto& st : starts) {
        double s2, t2, ea2, eb2;
        if (!solve(sd, ia, ib, st[0], st[1], &s2, &t2, &ea2, &eb2))
            continue;
        // mid is tested first because s, t, ea and eb may hold no values when the first solve
        // failed.
        if (mid && std::fabs(s2 - s) <= ea && std::fabs(t2 - t) <= eb)
            continue;
        keep(sd, s2, t2, ea2, eb2);
    }
}

}  // namespace

// Runs the tree search over both whole spans. *out must be 0 on entry, since pair_test returns at
// once otherwise. It becomes 1 when a needed form or tree cannot be had, 2 when a record cannot be
// made and 3 when a split fails. The trees belong to this call and are released on either path.
void nk_sp2_subdiv(NK_SP2_WORK* work, int* out)
{
    int e = 0;
    Subdiv sd = {work,
                 nk_ply_dat_hom(work->pdA),
                 nk_ply_dat_hom(work->pdB),
                 nk_ply_dat_pow(work->pdA),
                 nk_ply_dat_pow(work->pdB),
                 work->pdA->dim < 3 ? work->pdA->dim : 3,
                 out};
    NK_CAP_NODE* ra = sd.homA && sd.powA ? nk_ply_dat_ply(work->pdA, &e) : nullptr;
    NK_CAP_NODE* rb = ra && sd.homB && sd.powB ? nk_ply_dat_ply(work->pdB, &e) : nullptr;
    if (!ra || !rb) {
        *out = 1;
    } else {
        pair_test(sd, ra, rb, 0);
    }
    nk_cap_tree_free(&ra);
    nk_cap_tree_free(&rb);
}

// Sets from and to for neighbours in the sorted ring: -1 where A ends, 0 where the spans coincide
// between two records, 1 where they are apart. It has to run before nk_sp2_clean, which passes
// these codes on as it deletes records.
void nk_sp2_set_sides(NK_SP2_WORK* work)
{
    NK_CCXD* head = work->ring;
    if (!head)
        return;
    NK_SPLINE* A = nk_ply_dat_bez(work->pdA);
    NK_SPLINE* powB = nk_ply_dat_pow(work->pdB);
    if (!A || !powB)
        return;
    const double eps = work->eps;
    head->from = head->at_s_knot && head->s == dom0(A) ? -1 : 1;
    for (NK_CCXD* P = head; P->next != head; P = P->next) {
        NK_CCXD* Q = P->next;
        // The side that faces a record beyond eps becomes 1, because no coincidence can reach that
        // far. The distant record itself is deleted later.
        if (P->dist > eps || Q->dist > eps) {
            P->to = Q->dist > eps;
            Q->from = P->dist > eps;
            continue;
        }
        // The stretch is judged at A's middle parameter: records at s = 0.2 and 0.6 are tested at
        // 0.4. If the test cannot be made, the stretch counts as apart.
        double X[3], t, Y[3];
        int apart = 1;
        if (eval_pt(A, 0.5 * (P->s + Q->s), X) && nk_bs_near_pt01(powB, X, &t)) {
            double Yd[4][3];
            if (eval_pow(powB, t, 0, Yd)) {
                nk_v_copy(Yd[0], Y, 3);
                apart = nk_v_dist_sq(X, Y, 3) > eps * eps;
            }
        }
        P->to = Q->from = apart;
    }
    NK_CCXD* last = head->prev;
    last->to = last->at_s_knot && last->s == dom1(A) ? -1 : 1;
}

// Removes records beyond eps and then merges neighbouring tangential contacts, keeping the side
// codes consistent through nk_sp2_del_pt. The ring may end up empty.
void nk_sp2_clean(NK_SP2_WORK* work)
{
    if (!work->ring)
        return;
    // Records farther apart than the tolerance go first.
    for (bool again = true; again && work->ring;) {
        again = false;
        NK_CCXD* r = work->ring;
        do {
            if (r->dist > work->eps) {
                nk_sp2_del_pt(work, &r);
                // The deleted record can no longer lead to its successor, so the scan starts again
                // from the head.
                again = true;
                break;
            }
            r = r->next;
        } while (r != work->ring);
    }
    // Near-duplicate tangential records: one stands for both.
    for (NK_CCXD* P = work->ring; P && P->next != work->ring;) {
        NK_CCXD* Q = P->next;
        const bool tang = P->md_A_to_B && P->md_B_to_A && P->parallel && Q->md_A_to_B &&
                          Q->md_B_to_A && Q->parallel;
        if (!tang || nk_v_dist(P->A, Q->A, 3) > 4 * nk_tol.dist ||
            nk_v_dist(P->B, Q->B, 3) > 4 * nk_tol.dist || !(std::fabs(P->dist) < nk_tol.dist) ||
            !(std::fabs(P->dist - Q->dist) < 1e-9)) {
            P = Q;
            continue;
        }
        const bool eq = P->at_s_knot == Q->at_s_knot && P->at_t_knot == Q->at_t_knot;
        const bool p_ge = P->at_s_knot >= Q->at_s_knot && P->at_t_knot >= Q->at_t_knot;
        const bool q_ge = Q->at_s_knot >= P->at_s_knot && Q->at_t_knot >= P->at_t_knot;
        // One at an s-knot and the other at a t-knot: both describe the
        // same contact, so the nearer one is kept rather than losing it.
        const bool drop_q = eq || (!p_ge && !q_ge) ? P->dist <= Q->dist : p_ge;
        if (drop_q) {
            // P stays in place and is compared with its new neighbour in the next round.
            nk_sp2_del_pt(work, &Q);
        } else {
            // The predecessor is fetched before P is deleted, and the scan steps back to it
            // because it now has a new neighbour. Without a predecessor it resumes at the new
            // head.
            NK_CCXD* prev = P == work->ring ? nullptr : P->prev;
            nk_sp2_del_pt(work, &P);
            P = prev ? prev : work->ring;
        }
    }
}

// Runs the whole sequence for one pair of spans: closed form if possible, records for the four
// span ends, a general method if still needed, then side codes and cleaning. The four arguments
// hold the point searches of each span end on the other span and may be null. Results are added to
// work->ring, whose existing records are kept and take part.
void nk_ply2_x_ends(NK_SP2_WORK* work, const NK_PT_CRV_REC* A0onB, const NK_PT_CRV_REC* A1onB,
                    const NK_PT_CRV_REC* B0onA, const NK_PT_CRV_REC* B1onA, int* err)
{
    NK_SPLINE* A = nk_ply_dat_bez(work->pdA);
    NK_SPLINE* B = nk_ply_dat_bez(work->pdB);
    if (!A || !B) {
        *err = 1;
        return;
    }
    int kA = 0, kB = 0, out = 0;
    const bool closed = nk_sp2_kinds(A, B, &kA, &kB) &&
                        nk_sp2_closed_form(A, B, kA, kB, work->eps, work, &out);
    if (out) {
        *err = 2;
        return;
    }
    // The ends are added even after a closed form, which may have found the same points; these
    // merge and gain the knot flags. They must precede nk_sp2_method, which decides on the records
    // in the ring.
    nk_sp2_end_hits(A0onB, 1, dom0(A), work, &out);
    nk_sp2_end_hits(A1onB, 1, dom1(A), work, &out);
    nk_sp2_end_hits(B0onA, 0, dom0(B), work, &out);
    nk_sp2_end_hits(B1onA, 0, dom1(B), work, &out);
    if (out) {
        *err = 1;
        return;
    }
    if (!closed) {
        // The search is skipped for 1. For -1 the ring is not empty, as that answer needs a
        // contact, so its head can start the solve. A solve that fails here is not an error,
        // because the end contact is already recorded.
        const int method = nk_sp2_method(work);
        if (method == 0) {
            nk_sp2_subdiv(work, &out);
            if (out) {
                *err = out == 1 ? 1 : 2;
                return;
            }
        } else if (method == -1) {
            NK_SPLINE* pa = nk_ply_dat_pow(work->pdA);
            NK_SPLINE* pb = nk_ply_dat_pow(work->pdB);
            double s, t, ea, eb;
            int hit = 0, e = 0;
            if (pa && pb &&
                nk_ply2_newton(pa, pb, 10, dom0(A), dom1(A), dom0(B), dom1(B), work->ring->s,
                               work->ring->t, &s, &t, work->eps, &hit, &ea, &eb, &e) == 1 &&
                !e) {
                NK_CCXD* r = nk_sp2_new_pt(s, t, work, &e);
                if (r && !nk_sp2_add_pt(r, work, ea, eb))
                    nk_free_ccxd(&r);
            }
        }
    }
    nk_sp2_set_sides(work);
    nk_sp2_clean(work);
}
