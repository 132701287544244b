// nk_bs_prc: procedural splines, whose true shape comes from an evaluator
// kept in a record on the spline: the record and its operation table, the
// defaults of the missing operations (sampled boxes and chord measures,
// nearest points and plane crossings from zeros of sampled functions), and
// the sampling and zero-finding they share with procedural surfaces.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Gives a spline carrying a sub-record under key 23 its own evaluation, copying, boxing and chord,
// nearest-point and plane queries. The box, chord, nearest-point and plane queries call the
// operation in the record's table when one is set and otherwise sample the spline. Boxes and chord
// measures share one sampler that halves its step until the box stops growing, while nearest
// points and plane crossings become zeros of a scalar function. Copies share the user pointer and
// name their source as master, so that pointer is released through the self-mastered record alone.
static NK_PRC* rec_of(NK_SPLINE* bs)
{
    return bs ? (NK_PRC*)nk_sub_find(&bs->sub, 23) : nullptr;
}

template <class F>
static F slot(const NK_PRC* r, int i)
{
    // An empty slot comes back as null, which callers take as the signal to run their own default.
    // The cast is unchecked, so F has to match the function type stored under index i.
    return r && r->ops ? (F)r->ops[i] : nullptr;
}

// Allocates the record and its operation table as two blocks and starts with an empty table.
// Without orig the record becomes its own master, which is what later entitles it to release user.
NK_PRC* nk_prc_new(void* owner, int a, int b, int c, NK_PRC* orig, void* user)
{
    NK_PRC* r = (NK_PRC*)nk_mem_alloc(sizeof(NK_PRC));
    NK_PRC_FN* ops = (NK_PRC_FN*)nk_mem_alloc(sizeof(NK_PRC_FN) * NK_PRC_SLOTS);
    // Either allocation may have failed, so both pointers go through the free call and no
    // half-built record is returned.
    if (!r || !ops) {
        nk_mem_free((void**)&r, sizeof(NK_PRC));
        nk_mem_free((void**)&ops, sizeof(NK_PRC_FN) * NK_PRC_SLOTS);
        return nullptr;
    }
    for (int i = 0; i < NK_PRC_SLOTS; ++i)
        ops[i] = nullptr;
    *r = NK_PRC{owner, nullptr, a, b, c, orig ? orig : r, user, ops};
    return r;
}

// The copy gets its own table, so changing one of its slots leaves src alone, but user is shared
// by pointer. A null master would make the copy self-mastered, and freeing it would then release
// the shared user data.
NK_PRC* nk_prc_dup(const NK_PRC* src, void* owner, NK_PRC* master)
{
    NK_PRC* r = nk_prc_new(owner, src->a, src->b, src->c, master, src->user);
    if (r)
        std::memcpy(r->ops, src->ops, sizeof(NK_PRC_FN) * NK_PRC_SLOTS);
    return r;
}

// Frees the memory of the record and table without running the slot 6 function, so user is left as
// it is. The table goes first because its pointer is stored in the record. The record must not be
// null.
void nk_prc_release(NK_PRC** rec)
{
    nk_mem_free((void**)&(*rec)->ops, sizeof(NK_PRC_FN) * NK_PRC_SLOTS);
    nk_mem_free((void**)rec, sizeof(NK_PRC));
}

// Fills slots 0 and 6 only, which leaves the default copy, box, chord, nearest-point and plane
// routines in force. The record is returned without being attached to bs, so the caller still has
// to add it under key 23 before rec_of can find it.
NK_PRC* nk_bld_prc_bs(NK_SPLINE* bs, int a, int b, int c, NK_PRC* orig, void* user,
                      NK_BS_PRC_EVAL eval, NK_BS_PRC_FREE free_fn)
{
    NK_PRC* r = nk_prc_new(bs, a, b, c, orig, user);
    if (r) {
        r->ops[0] = (NK_PRC_FN)eval;
        r->ops[6] = (NK_PRC_FN)free_fn;
    }
    return r;
}

int nk_q_bs_prc(NK_SPLINE* bs) { return rec_of(bs) ? 1 : 0; }

int nk_eval_bs_prc(double t, int nd, NK_SPLINE* bs, double** D)
{
    auto ev = slot<NK_BS_PRC_EVAL>(rec_of(bs), 0);
    // The result 2 stands for a spline without a record or without an evaluator; any other result
    // is the evaluator's own.
    return ev ? ev(t, nd, bs, D) : 2;
}

void nk_free_prc_bs(NK_PRC** rec)
{
    if (!rec || !*rec)
        return;
    NK_PRC* r = *rec;
    auto fr = slot<NK_BS_PRC_FREE>(r, 6);
    // Duplicates hold the same user pointer as their master, so the release function runs only for
    // a record that is its own master. Running it for a duplicate would free data the others still
    // use.
    if (r->master == r && fr)
        fr(r);
    nk_prc_release(rec);
}

// Returns 0 when dst has its record, -1 when memory or the attachment fails, and 1 when there is
// nothing to copy. A copy operation in slot 1 replaces the default entirely and supplies its own
// result.
int nk_bs_prc_copy(NK_SPLINE* bs, NK_SPLINE* dst, int flag)
{
    NK_PRC* r = rec_of(bs);
    if (!r || !dst)
        return 1;
    if (auto cp = slot<NK_BS_PRC_COPY>(r, 1))
        return cp(bs, dst, flag);
    // The source is passed as master, even if it is itself a duplicate; the new record is
    // therefore never its own master and will not release user.
    NK_PRC* c = nk_prc_dup(r, dst, r);
    if (!c)
        return -1;
    if (!nk_sub_add(&dst->sub, c, 23, (int)sizeof(NK_PRC), 2)) {
        nk_prc_release(&c);
        return -1;
    }
    return 0;
}

// Replaces the control points with points of the true shape, evaluated at the knot value of each
// node. The result goes through P first, so a node whose evaluation fails keeps its old point.
void nk_bs_prc_upd(NK_SPLINE* bs)
{
    if (!bs || !bs->node0)
        return;
    std::vector<double> P((size_t)bs->dim);
    for (NK_NODE* p = bs->node0; p; p = p->next)
        if (p->Pw && p->t && nk_eval_bs_pt(*p->t, bs, P.data()) >= 0) {
            std::memcpy(p->Pw, P.data(), sizeof(double) * (size_t)bs->dim);
            // The evaluated coordinates are plain ones, so the weight has to become 1 to match
            // them.
            if (bs->rat)
                p->Pw[bs->dim] = 1.0;
        }
    bs->node = bs->node0;
}

// ---- sampled boxes -----------------------------------------------------------

double nk_box_sample_add(NK_MMBOX* box, const double* P, int dim, int first)
{
    // Growth is the largest step by which any side moves outward: a box of 0 to 2 given 5 becomes
    // 0 to 5 and reports 3. The first point sets both limits and reports 0, whatever the box held
    // before.
    double change = 0;
    for (int c = 0; c < dim; ++c) {
        if (first) {
            box->min[c] = box->max[c] = P[c];
            continue;
        }
        if (P[c] < box->min[c]) {
            change = std::max(change, box->min[c] - P[c]);
            box->min[c] = P[c];
        }
        if (P[c] > box->max[c]) {
            change = std::max(change, P[c] - box->max[c]);
            box->max[c] = P[c];
        }
    }
    return change;
}

int nk_box_sample_test(const NK_MMBOX* box, int dim, const int* lo_on, const int* hi_on,
                       const double* lo, const double* hi)
{
    // Limits are tested per coordinate and per side, and a null switch array turns that whole side
    // off. Touching a limit exactly does not count as passing it.
    for (int c = 0; c < dim; ++c)
        if ((lo_on && lo_on[c] && box->min[c] < lo[c]) || (hi_on && hi_on[c] && box->max[c] > hi[c]))
            return 1;
    return 0;
}

void nk_box_pad(NK_MMBOX* box, int dim, double d)
{
    for (int c = 0; c < dim; ++c) {
        box->min[c] -= d;
        box->max[c] += d;
    }
}

namespace {

// State of one sampling run. The empty flag makes the first point overwrite the box, and failed
// stays set once a limit is passed, so the passes can stop early. The box and limit arrays belong
// to the caller.
struct Sampler {
    NK_SPLINE* bs;
    NK_SAMPLE_FN fn;
    void* ctx;
    int dim;
    int test;
    const int *lo_on, *hi_on;
    const double *lo, *hi;
    NK_MMBOX* box;
    bool empty = true;
    bool failed = false;

    void point(double t, double* P) const
    {
        // A supplied function takes precedence over the spline itself, which is how one sampler
        // serves both boxes of points and boxes of scalar measures.
        if (fn)
            fn(bs, t, ctx, P);
        else if (nk_eval_bs_pt(t, bs, P) < 0)
            for (int c = 0; c < dim; ++c)
                P[c] = NAN;
    }
    // Adds a point; the largest change of any corner coordinate.
    double add(const double* P)
    {
        const double change = nk_box_sample_add(box, P, dim, empty);
        empty = false;
        if (test && nk_box_sample_test(box, dim, lo_on, hi_on, lo, hi))
            failed = true;
        return change;
    }
};

// One pass of c samples over [t0, t1] (c = 1: the two ends).
double pass(Sampler& s, double t0, double t1, int c)
{
    std::vector<double> P((size_t)s.dim);
    double change = 0;
    if (c == 1) {
        s.point(t0, P.data());
        s.add(P.data());
        s.point(t1, P.data());
        return s.add(P.data());
    }
    // Odd fractions suffice because the even ones were sampled by the coarser passes: c = 4 adds
    // 1/4 and 3/4, c = 8 adds 1/8, 3/8, 5/8 and 7/8. All five passes together take 17 points.
    for (int e = 1; e < c && !s.failed; e += 2) {
        s.point(e == c ? t1 : ((c - e) * t0 + e * t1) / c, P.data());
        change = std::max(change, s.add(P.data()));
    }
    return change;
}

}  // namespace

// Returns 0 with a padded box, or 1 for unusable arguments or a passed limit. In the latter case
// the box holds the samples so far, without padding.
int nk_box_sample(NK_SPLINE* bs, NK_NODE* node, double t0, double t1, int dim, NK_SAMPLE_FN fn,
                  void* ctx, double tol, NK_MMBOX* box, int test, const int* lo_on,
                  const int* hi_on, const double* lo, const double* hi)
{
    if (!box || !box->min || !box->max || dim < 1 || (!fn && !bs))
        return 1;
    if (bs && node)
        bs->node = node;
    Sampler s{bs, fn, ctx, dim, test, lo_on, hi_on, lo, hi, box};
    double ch[5] = {};
    const int counts[5] = {1, 2, 4, 8, 16};
    // Five points are taken before convergence is considered, so that a shape is not accepted on
    // its ends and middle alone.
    for (int k = 0; k < 3; ++k) {
        ch[k] = pass(s, t0, t1, counts[k]);
        if (s.failed)
            return 1;
    }
    for (int k = 3; k < 5; ++k) {
        ch[k] = pass(s, t0, t1, counts[k]);
        if (s.failed)
            return 1;
        // Two passes in a row must have settled, the later one to half the tolerance. The padding
        // covers extremes between samples: with tol 1e-6 and changes of 8e-7 and 2e-7 the box
        // grows by 8e-7 on each side.
        if (ch[k - 1] <= tol && ch[k] <= tol / 2) {
            nk_box_pad(box, dim, std::max({ch[k - 1], ch[k], tol / 10}));
            return 0;
        }
    }
    // The box was still moving, so the margin is ten times the largest recent change: changes of
    // 0.01, 0.003 and 0.001 give 0.1.
    nk_box_pad(box, dim, 10 * std::max({ch[2], ch[3], ch[4], tol}));
    return 0;
}

int nk_box_bs_prc(NK_SPLINE* bs, int span_only, NK_MMBOX* box)
{
    NK_PRC* r = rec_of(bs);
    if (!r || !box || !bs->node0 || !bs->noden)
        return 1;
    if (auto fn = slot<NK_BS_PRC_BOX>(r, 2))
        return fn(bs, span_only, box);
    NK_NODE* p = span_only && bs->node ? bs->node : bs->node0;
    // Equal knot pointers mark a zero-length span, so the addresses are compared and not the
    // values. A start at or past the end knot has no span to box.
    if (!p->next || p->t == p->next->t || *p->t >= *bs->noden->t)
        return 1;
    NK_MMBOX* span = nk_bld_mmbox(bs->dim);
    if (!span)
        return 1;
    bool first = true;
    for (; p && p != bs->noden && p->next; p = p->next) {
        if (p->t == p->next->t)
            continue;  // zero-length span
        nk_box_sample(bs, p, *p->t, *p->next->t, bs->dim, nullptr, nullptr, 1e-6, span, 0,
                      nullptr, nullptr, nullptr, nullptr);
        // The first span is copied because the caller's box may hold anything; a union would keep
        // its old limits.
        if (first)
            nk_box_copy(span, box, bs->dim);
        else
            nk_box_union(box, span, box, bs->dim);
        first = false;
        if (span_only)
            break;
    }
    nk_free_mmbox(&span, bs->dim);
    return 0;
}

// ---- zeros -------------------------------------------------------------------

namespace {

// With fn null the zeros sought are those of the spline's own first coordinate.
struct ZeroCtx {
    NK_SPLINE* bs;
    NK_SCALAR_FN fn;
    void* data;
};

}  // namespace

double nk_bs_zero_val(double t, void* ctx)
{
    const ZeroCtx* z = (const ZeroCtx*)ctx;
    if (z->fn)
        return z->fn(z->bs, t, z->data);
    std::vector<double> P((size_t)std::max(1, z->bs->dim));
    if (nk_eval_bs_pt(t, z->bs, P.data()) < 0)
        return NAN;
    return P[0];
}

// Splits [t0, t1] into 5 to 10 equal cells and takes at most one zero from each, writing no more
// than n values to out. A request for 3 zeros uses 5 cells, and one for 20 can return 10 at most.
int nk_bs_zeros(NK_SPLINE* bs, NK_SCALAR_FN fn, void* data, double t0, double t1, int n,
                double* out)
{
    if (!out || n < 1 || (!fn && !bs) || !(t1 > t0))
        return 0;
    ZeroCtx z{bs, fn, data};
    const int N = std::clamp(n, 5, 10);
    int found = 0;
    // The half of [a, b] holding a sign change (the left one when fa or fm
    // vanishes or both halves change sign); false when neither does.
    auto narrow = [&](double& a, double& b, double& fa, double& fb) {
        const double m = 0.5 * (a + b), fm = nk_bs_zero_val(m, &z);
        // The test on fb keeps a cell whose zero lies exactly at its right end, where the products
        // alone would show no sign change.
        const bool none = fa * fm > 0 && fb * fm >= 0 && fb != 0;
        if (none)
            return false;
        if (fa * fm <= 0 || fm == 0) {
            b = m;
            fb = fm;
        } else {
            a = m;
            fa = fm;
        }
        return true;
    };
    double a = t0, fa = nk_bs_zero_val(t0, &z);
    for (int k = 1; k <= N && found < n; ++k) {
        // The last cell ends at t1 itself, not at a rounded sum. The right end and its value are
        // carried into the next cell, so no boundary is evaluated twice.
        const double b0 = k == N ? t1 : t0 + (t1 - t0) * k / N;
        const double fb0 = nk_bs_zero_val(b0, &z);
        double lo = a, hi = b0, flo = fa, fhi = fb0;
        // Two halvings leave a quarter of the cell as the bracket for the root finder.
        if (narrow(lo, hi, flo, fhi) && narrow(lo, hi, flo, fhi)) {
            const double r = nk_zeroin2(lo, hi, flo, fhi, nk_tol.sqrt_eps, nk_bs_zero_val, &z);
            if (std::isfinite(r))
                out[found++] = r;
        }
        a = b0;
        fa = fb0;
    }
    return found;
}

namespace {

struct NearCtx {
    const double* P;
    const double* N;
};

// Vanishes where the vector from P to the curve is perpendicular to the tangent. That holds at
// locally farthest points as well as nearest ones, and no distances are compared here.
double near_fn(NK_SPLINE* bs, double t, void* data)
{
    const NearCtx* c = (const NearCtx*)data;
    std::vector<double> C((size_t)bs->dim), D((size_t)bs->dim);
    if (nk_eval_bs_d1(t, bs, C.data(), D.data()) < 0)
        return NAN;
    return nk_v_difdot(C.data(), c->P, D.data(), bs->dim);
}

double pln_fn(NK_SPLINE* bs, double t, void* data)
{
    const NearCtx* c = (const NearCtx*)data;
    std::vector<double> C((size_t)bs->dim);
    if (nk_eval_bs_pt(t, bs, C.data()) < 0)
        return NAN;
    return nk_v_difdot(C.data(), c->P, c->N, bs->dim);
}

}  // namespace

int nk_near_pt_bs_prc(const double* P, NK_SPLINE* bs, double t0, double t1, double* t, int n)
{
    NK_PRC* r = rec_of(bs);
    if (!r || !P || !t)
        return 0;
    if (auto fn = slot<NK_BS_PRC_NEAR>(r, 4))
        return fn(P, bs, t0, t1, t, n);
    NearCtx c{P, nullptr};
    return nk_bs_zeros(bs, near_fn, &c, t0, t1, n, t);
}

int nk_x_pln_bs_prc(const double* P, const double* N, NK_SPLINE* bs, double* out, int n)
{
    NK_PRC* r = rec_of(bs);
    if (!r || !P || !N || !out || !bs->node0 || !bs->noden)
        return 0;
    if (auto fn = slot<NK_BS_PRC_XPLN>(r, 5))
        return fn(P, N, bs, out, n);
    NearCtx c{P, N};
    return nk_bs_zeros(bs, pln_fn, &c, *bs->node0->t, *bs->noden->t, n, out);
}

// Gives 1 or -1 for the side the curve lies on and 0 when it crosses. With end -1 or 1, a single
// crossing at the start or end knot is tolerated, and the midpoint then decides the side.
int nk_pln_side_bs_prc(const double* P, const double* N, NK_SPLINE* bs, int end)
{
    if (!rec_of(bs) || !P || !N)
        return 0;
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    double x[5];
    const int k = nk_x_pln_bs_prc(P, N, bs, x, 5);
    if (k > 1)
        return 0;
    if (k == 1) {
        const bool at0 = std::fabs(x[0] - t0) <= nk_tol.knot && end == -1;
        const bool at1 = std::fabs(x[0] - t1) <= nk_tol.knot && end == 1;
        if (!at0 && !at1)
            return 0;
    }
    NearCtx c{P, N};
    return pln_fn(bs, 0.5 * (t0 + t1), &c) > 0 ? 1 : -1;
}

// ---- chord measures --------------------------------------------------------

namespace {

struct ChordCtx {
    const double* P0;
    const double* D;  // unit chord
    double len;
    const double* P1;
};

// 1 - (T.D)^2 of the unit tangent T, at least 0.
void tangent_measure(NK_SPLINE* bs, double t, void* ctx, double* out)
{
    const ChordCtx* c = (const ChordCtx*)ctx;
    double C[NK_MAX_DIM], T[NK_MAX_DIM];
    // A failed evaluation or a vanishing tangent counts as fully curved, the largest value this
    // measure can take.
    if (nk_eval_bs_d1(t, bs, C, T) < 0 || !nk_v_unit(T, bs->dim)) {
        out[0] = 1;
        return;
    }
    const double d = nk_v_dot(T, c->D, bs->dim);
    out[0] = std::max(0.0, 1 - d * d);
}

// Squared distance of the point from the chord segment.
void chord_dist2(NK_SPLINE* bs, double t, void* ctx, double* out)
{
    const ChordCtx* c = (const ChordCtx*)ctx;
    double C[NK_MAX_DIM];
    if (nk_eval_bs_pt(t, bs, C) < 0) {
        out[0] = NAN;
        return;
    }
    // The foot parameter s picks the nearest part of the segment. For a chord from (0,0) to (4,0)
    // and the point (1,2), s is 1 and the result 5 - 1 = 4; before 0 or beyond 4 the distance to
    // that end is used.
    const double s = nk_v_difdot(C, c->P0, c->D, bs->dim);
    if (c->len * c->len < 1e-12 || s < 0)
        out[0] = nk_v_dist_sq(C, c->P0, bs->dim);
    else if (s > c->len)
        out[0] = nk_v_dist_sq(C, c->P1, bs->dim);
    else
        out[0] = std::max(0.0, nk_v_dist_sq(C, c->P0, bs->dim) - s * s);
}

}  // namespace

int nk_chord_bs_prc(NK_SPLINE* bs, double t0, double t1, NK_CAP* rec)
{
    NK_PRC* r = rec_of(bs);
    if (!r || !rec || bs->dim < 1 || bs->dim > 3)
        return 1;
    if (auto fn = slot<NK_BS_PRC_CHORD>(r, 3))
        return fn(bs, t0, t1, rec);
    const double s0 = *bs->node0->t, s1 = *bs->noden->t;
    t0 = std::clamp(t0, s0, s1);
    t1 = std::clamp(t1, s0, s1);
    const int dim = bs->dim;
    double P0[3] = {}, P1[3] = {}, D[3] = {};
    if (nk_eval_bs_pt(t0, bs, P0) < 0 || nk_eval_bs_pt(t1, bs, P1) < 0)
        return 1;
    nk_v_sub(P1, P0, D, dim);
    const double len = nk_v_len(D, dim);
    // Written as a negation so that a NaN length is refused too, along with closed or very short
    // pieces that have no usable chord direction.
    if (!(len >= 1e-6))
        return 1;
    nk_v_scale(1 / len, D, D, dim);
    *rec = NK_CAP{};
    std::memcpy(rec->P0, P0, sizeof P0);
    std::memcpy(rec->D, D, sizeof D);
    rec->len = len;
    ChordCtx c{P0, D, len, P1};
    NK_MMBOX* box = nk_bld_mmbox(1);
    if (!box)
        return 1;
    // The tangent measure stops sampling once it is plainly curved (above
    // 0.75): the piece is split whatever the exact figure.
    const int hi_on = 1;
    // The measure is the squared sine of the angle between tangent and chord, so 0.75 corresponds
    // to 60 degrees. The sampler's result is not needed, since the box holds the value that passed
    // the limit.
    const double hi = 0.75;
    nk_box_sample(bs, nullptr, t0, t1, 1, tangent_measure, &c, 0.001, box, 1, nullptr, &hi_on,
                  nullptr, &hi);
    rec->k = box->max[0];
    // A new run starts empty, so the limits left by the tangent measure are overwritten. The
    // tolerance applies to squared distance, hence 1e-12 here for 1e-6 in length.
    nk_box_sample(bs, nullptr, t0, t1, 1, chord_dist2, &c, 1e-12, box, 0, nullptr, nullptr,
                  nullptr, nullptr);
    // Padding can push the lower limit below zero, so both sides are taken by magnitude before the
    // root.
    rec->r = std::sqrt(std::max(std::fabs(box->max[0]), std::fabs(box->min[0])));
    nk_free_mmbox(&box, 1);
    return 0;
}
