// nk_srf_prc: procedural surfaces, whose true shape comes from an evaluator
// kept in a record on the surface; their grid holds points sampled from it.
// The record's operation table with its defaults: iso-curves that are
// themselves procedural, sampled boxes, copies and splits, the refresh of
// the control points, pole flags, and the frame and extents.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Key 38 marks the record on a surface's list, and copy_record adds under the same number, so the
// two must change together. A null surface gives null, which lets callers test one pointer for
// both cases.
static NK_PRC* rec_of(NK_SURFACE* srf)
{
    return srf ? (NK_PRC*)nk_sub_find(&srf->sub, 38) : nullptr;
}

// The index fixes the function's type: 0 iso-curve, 1 evaluator, 2 copy, 4 box, 5 frame, 6 free.
// The cast is unchecked, so F has to match what was stored at i. On null the callers take their
// default path, except for the evaluator, which has none.
template <class F>
static F slot(const NK_PRC* r, int i)
{
    return r && r->ops ? (F)r->ops[i] : nullptr;
}

// Sets slots 1, 4 and 6 only; iso-curve, copy and frame overrides go into slots 0, 2 and 5 of the
// returned record. The surface counts as procedural once the record is on its list under key 38.
NK_PRC* nk_bld_prc_srf(NK_SURFACE* srf, int a, int b, int c, NK_PRC* orig, void* user,
                       NK_SRF_PRC_EVAL eval, NK_SRF_PRC_BOX box_fn, NK_SRF_PRC_FREE free_fn)
{
    NK_PRC* r = nk_prc_new(srf, a, b, c, orig, user);
    if (r) {
        r->ops[1] = (NK_PRC_FN)eval;
        r->ops[4] = (NK_PRC_FN)box_fn;
        r->ops[6] = (NK_PRC_FN)free_fn;
    }
    return r;
}

int nk_q_srf_prc(NK_SURFACE* srf) { return rec_of(srf) ? 1 : 0; }

int nk_eval_srf_prc(double u, double v, int du, int dv, NK_SURFACE* srf, double** D)
{
    // No record, or no evaluator: a failure, never a filled result.
    auto ev = slot<NK_SRF_PRC_EVAL>(rec_of(srf), 1);
    return ev ? ev(u, v, du, dv, srf, D) : -1;
}

// The free function runs only for a record that is its own master. Duplicates made by copy_record
// name the master of their source, so releasing one of them does not run it on the shared data.
void nk_free_prc_srf(NK_PRC** rec)
{
    if (!rec || !*rec)
        return;
    auto fr = slot<NK_SRF_PRC_FREE>(*rec, 6);
    if ((*rec)->master == *rec && fr) {
        // The hook gets the address of a local copy, so even if it clears that pointer, *rec still
        // holds the record for the release below.
        NK_PRC* self = *rec;
        fr(&self);
    }
    nk_prc_release(rec);
}

// The surface point at (u, v) from the evaluator, which answers 1 on
// success and 0 or less on failure.
static bool prc_point(double u, double v, NK_SURFACE* srf, double** D)
{
    return nk_eval_srf_prc(u, v, 0, 0, srf, D) > 0;
}

// Evaluates the first corner and ten more points of each side, and calls the side a pole when the
// ten lie within tol of the corner. A failed evaluation leaves the side unmarked. In both flags 1
// means the low end of the domain, 2 the high end and 3 both; poleu speaks of the sides u = u0 and
// u = u1, polev of v = v0 and v = v1.
int nk_srf_prc_poles(NK_SURFACE* srf)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    srf->poleu = srf->polev = 0;
    const int dim = srf->dim;
    if (dim < 1 || dim > NK_MAX_DIM)
        return 0;
    // The tolerance is 1e-5 up to a box extent of 10 and grows with the box beyond that: an extent
    // of 200 gives 2e-4. The two rules agree at 10, so there is no jump.
    double tol = 10 * 1e-6;
    if (srf->box) {
        double ext = 0;
        for (int c = 0; c < dim; ++c)
            ext = std::max(ext, srf->box->max[c] - srf->box->min[c]);
        if (ext > 10)
            tol = ext * 1e-6;
    }
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    // Each side from its first corner: (u, v) at fraction s along it.
    auto side_uv = [&](int side, double s, double* uv) {
        switch (side) {
        case 0: uv[0] = u0 + s * (u1 - u0); uv[1] = v0; break;
        case 1: uv[0] = u1; uv[1] = v0 + s * (v1 - v0); break;
        case 2: uv[0] = u0 + s * (u1 - u0); uv[1] = v1; break;
        default: uv[0] = u0; uv[1] = v0 + s * (v1 - v0); break;
        }
    };
    double C[NK_MAX_DIM], P[NK_MAX_DIM];
    double* DC[1] = {C};
    double* DP[1] = {P};
    for (int side = 0; side < 4; ++side) {
        double uv[2];
        side_uv(side, 0, uv);
        if (!prc_point(uv[0], uv[1], srf, DC))
            continue;
        bool singular = true;
        for (int k = 1; k <= 10 && singular; ++k) {
            side_uv(side, k / 10.0, uv);
            // Written as a negated <= so that a NaN distance also ends the test as not singular.
            if (!prc_point(uv[0], uv[1], srf, DP) ||
                !(nk_v_dist(C, P, dim) <= tol))
                singular = false;
        }
        if (!singular)
            continue;
        // Sides 0 and 1 come before 2 and 3, so the later cases only have to look for a flag
        // already set. With both v ends collapsed, side 0 sets polev to 1 and side 2 turns it into
        // 3.
        switch (side) {
        case 0: srf->polev = 1; break;
        case 1: srf->poleu = 2; break;
        case 2: srf->polev = srf->polev == 1 ? 3 : 2; break;
        default: srf->poleu = srf->poleu == 2 ? 3 : 1; break;
        }
    }
    return 0;
}

// Puts each control point on the true surface at its snode's own knot values. A snode whose
// evaluation fails keeps its old coordinates.
int nk_srf_prc_upd(NK_SURFACE* srf)
{
    if (!rec_of(srf) || !srf->node0)
        return 0;
    const int dim = srf->dim;
    if (dim < 1 || dim > NK_MAX_DIM)
        return 0;
    double P[NK_MAX_DIM];
    double* D[1] = {P};
    for (NK_SNODE* col = srf->node0; col; col = col->unext)
        for (NK_SNODE* q = col; q; q = q->vnext)
            if (q->Pw && prc_point(*q->u, *q->v, srf, D)) {
                std::memcpy(q->Pw, P, sizeof(double) * (size_t)dim);
                // The sample is a plain point, so the weight must become 1; an old weight left
                // here would scale the point when it is divided out.
                if (srf->ratu || srf->ratv)
                    q->Pw[dim] = 1.0;
            }
    nk_set_srf_form(srf);
    // The box has to be renewed before the pole test, which takes its tolerance from the box
    // extent.
    nk_set_sbox(srf);
    srf->stype = 0;
    srf->node = srf->node0;
    return nk_srf_prc_poles(srf);
}

// ---- iso-curves -------------------------------------------------------------

namespace {

// User data of an iso-curve record. srf is borrowed, and the free function releases this block
// alone, so the surface must outlive the curve.
struct IsoUser {
    int32_t dir;  // 0 fixed u, 1 fixed v
    double t;
    NK_SURFACE* srf;
};

}  // namespace

// The running parameter t goes to the free direction and the stored one to the fixed direction:
// with dir 1 the surface is evaluated at (t, iu->t) with nd derivatives in u and none in v. A
// missing record or surface answers 2, the same as a failed evaluation.
int nk_srf_prc_iso_eval(double t, int nd, NK_SPLINE* bs, double** D)
{
    NK_PRC* r = bs ? (NK_PRC*)nk_sub_find(&bs->sub, 23) : nullptr;
    const IsoUser* iu = r ? (const IsoUser*)r->user : nullptr;
    if (!iu || !iu->srf)
        return 2;
    // Surface evaluators answer 1 on success; a spline evaluator answers 0.
    const int rc = iu->dir == 1 ? nk_eval_srf_prc(t, iu->t, nd, 0, iu->srf, D)
                                : nk_eval_srf_prc(iu->t, t, 0, nd, iu->srf, D);
    return rc > 0 ? 0 : 2;
}

void nk_srf_prc_iso_free(NK_PRC* rec)
{
    if (rec)
        nk_mem_free(&rec->user, sizeof(IsoUser));
}

// An override in slot 0 takes over completely. Otherwise a spline is built from the grid, or the
// caller's is used with its attached records removed, and a record under key 23 makes it evaluate
// through the surface. Returns null on failure.
NK_SPLINE* nk_srf_prc_iso(NK_SURFACE* srf, NK_SPLINE* out, int dir, double t)
{
    NK_PRC* r = rec_of(srf);
    if (!r)
        return nullptr;
    if (auto fn = slot<NK_SRF_PRC_ISO>(r, 0))
        return fn(srf, out, dir, t);
    NK_SPLINE* bs = out;
    if (bs)
        nk_sub_free_all(&bs->sub);
    else if (!(bs = dir ? nk_srf_iso_v(t, srf, nullptr) : nk_srf_iso_u(t, srf, nullptr)))
        return nullptr;
    IsoUser* user = (IsoUser*)nk_mem_alloc(sizeof(IsoUser));
    NK_PRC* br = user ? nk_bld_prc_bs(bs, 0, 0, 1, nullptr, user, nk_srf_prc_iso_eval,
                                      nk_srf_prc_iso_free)
                      : nullptr;
    // Once br exists it carries the user block and its free function, so the block goes with the
    // record; without br it has to be freed directly. Doing both would free it twice.
    if (!br || !nk_sub_add(&bs->sub, br, 23, (int)sizeof(NK_PRC), 1)) {
        if (br)
            nk_free_prc_bs(&br);
        else
            nk_mem_free((void**)&user, sizeof(IsoUser));
        // Only a spline built here is freed; one passed in still belongs to the caller.
        if (!out)
            nk_bs_free(&bs);
        return nullptr;
    }
    *user = IsoUser{dir ? 1 : 0, t, srf};
    // Evaluating the curve looks up key 23 and reads the user block, so the record must be
    // attached and filled before this refresh.
    nk_bs_prc_upd(bs);
    nk_set_bs_box(bs);
    return bs;
}

// ---- sampled boxes -------------------------------------------------------------

namespace {

// State of one sampling run: it grows box point by point and, if test is set, checks the box
// against the enabled limits. Once failed is set the sampling loops stop, so the box then covers
// only part of the rectangle.
struct SrfSampler {
    NK_SURFACE* srf;
    NK_SRF_SAMPLE_FN fn;
    void* ctx;
    int dim;
    int test;
    const int *lo_on, *hi_on;
    const double *lo, *hi;
    NK_MMBOX* box;
    bool empty = true;
    bool failed = false;

    // Adds the point at (u, v); the largest change of a corner coordinate.
    double pt(double u, double v)
    {
        // A custom fn has to fill dim values itself and has no return code to report failure; a
        // failed surface evaluation is passed on as NaN coordinates.
        double P[NK_MAX_DIM];
        if (fn)
            fn(srf, u, v, ctx, P);
        else if (nk_eval_srf_pt(u, v, srf, P) < 0)
            for (int c = 0; c < dim; ++c)
                P[c] = NAN;
        const double change = nk_box_sample_add(box, P, dim, empty);
        empty = false;
        if (test && nk_box_sample_test(box, dim, lo_on, hi_on, lo, hi))
            failed = true;
        return change;
    }
};

// Points k = 0 .. n of one line of the rectangle: sides 0 v = v0, 1 u = u1,
// 2 v = v1, 3 u = u0, 4 v = middle, 5 u = middle; ends 2 both end points,
// 3 neither, 1 all but the first.
double sample_side(SrfSampler& s, int side, double u0, double v0, double u1, double v1, int n,
                   int ends)
{
    double change = 0;
    for (int k = 0; k <= n && !s.failed; ++k) {
        // With n = 6, ends 2 gives seven points (k = 0 to 6) and ends 3 gives five (k = 1 to 5).
        if ((k == 0 && ends != 2) || (k == n && ends == 3))
            continue;
        const double f = (double)k / n;
        double u = u0 + f * (u1 - u0), v = v0 + f * (v1 - v0);
        switch (side) {
        case 0: v = v0; break;
        case 1: u = u1; break;
        case 2: v = v1; break;
        case 3: u = u0; break;
        case 4: v = 0.5 * (v0 + v1); break;
        default: u = 0.5 * (u0 + u1); break;
        }
        change = std::max(change, s.pt(u, v));
    }
    return change;
}

// Samples an (n + 1) by (n + 1) grid and returns the largest change that a point made to the box,
// which tells the caller whether the box has settled.
double sample_pass(SrfSampler& s, double u0, double v0, double u1, double v1, int n)
{
    double change = 0;
    for (int j = 0; j <= n && !s.failed; ++j)
        for (int i = 0; i <= n && !s.failed; ++i) {
            // Points with both indices even lie on the grid of half the step and were sampled
            // before. This leaves 25 - 9 = 16 new points for n = 4 and 81 - 25 = 56 for n = 8.
            if (n != 2 && i % 2 == 0 && j % 2 == 0)
                continue;
            change = std::max(change, s.pt(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n));
        }
    return change;
}

}  // namespace

// Boxes the dim values of fn, or the surface point if fn is null, over a parameter rectangle.
// Returns 1 for unusable arguments or when the limit test stopped the sampling, otherwise 0 with a
// padded box.
int nk_box_sample_srf(NK_SURFACE* srf, double u0, double v0, double u1, double v1, int dim,
                      NK_SRF_SAMPLE_FN fn, void* ctx, double tol, NK_MMBOX* box, int test,
                      const int* lo_on, const int* hi_on, const double* lo, const double* hi)
{
    if (!box || !box->min || !box->max || dim < 1 || dim > NK_MAX_DIM || (!fn && !srf))
        return 1;
    SrfSampler s{srf, fn, ctx, dim, test, lo_on, hi_on, lo, hi, box};
    s.pt(0.5 * (u0 + u1), 0.5 * (v0 + v1));
    // The sides take 7 + 5 + 7 + 5 = 24 points, each corner once. Their midpoints (k = 3) and
    // corners, with the centre above, form the 3 by 3 grid that the first pass skips.
    sample_side(s, 0, u0, v0, u1, v1, 6, 2);
    sample_side(s, 1, u0, v0, u1, v1, 6, 3);
    sample_side(s, 2, u0, v0, u1, v1, 6, 2);
    sample_side(s, 3, u0, v0, u1, v1, 6, 3);
    if (s.failed)
        return 1;
    double change = 0;
    for (int n : {4, 8}) {
        change = sample_pass(s, u0, v0, u1, v1, n);
        if (s.failed)
            return 1;
        // The last change serves as the error estimate. With tol = 0.001, a change of 0.0003 ends
        // the sampling and pads by 0.0003, while a change of 0.00002 pads by the floor of 0.0001.
        if (change <= tol / 2) {
            nk_box_pad(box, dim, std::max(change, tol / 10));
            return 0;
        }
    }
    // The box was still moving in the finest pass, so it gets twice the last change as padding;
    // this still counts as success.
    nk_box_pad(box, dim, 2 * change);
    return 0;
}

// Without an override in slot 4, samples each knot span separately and joins the boxes, so a small
// span gets as many points as a large one. With span_only set, only the span at srf->node is
// boxed.
int nk_box_srf_prc(NK_SURFACE* srf, int span_only, NK_MMBOX* box)
{
    NK_PRC* r = rec_of(srf);
    if (!r || !box || !srf->node0 || !srf->noden)
        return 1;
    if (auto fn = slot<NK_SRF_PRC_BOX>(r, 4))
        return fn(srf, span_only, box);
    const int dim = srf->dim;
    NK_MMBOX* span = nk_bld_mmbox(dim);
    if (!span)
        return 1;
    bool first = true;
    NK_SNODE* start = span_only && srf->node ? srf->node : srf->node0;
    // Snodes on the same knot share one knot object, so comparing pointers finds both the end of
    // the domain and zero-length spans.
    for (NK_SNODE* row = start; row && row->v != srf->noden->v; row = row->vnext) {
        if (!row->vnext || row->vnext->v == row->v)
            continue;  // zero-length in v
        for (NK_SNODE* p = row; p && p->u != srf->noden->u; p = p->unext) {
            if (!p->unext || p->unext->u == p->u)
                continue;
            nk_box_sample_srf(srf, *p->u, *p->v, *p->unext->u, *row->vnext->v, dim, nullptr,
                              nullptr, 1e-6, span, 0, nullptr, nullptr, nullptr, nullptr);
            if (first)
                nk_box_copy(span, box, dim);
            else
                nk_box_union(box, span, box, dim);
            first = false;
            if (span_only)
                break;
        }
        if (span_only)
            break;
    }
    nk_free_mmbox(&span, dim);
    return 0;
}

// ---- copies and splits -------------------------------------------------------

// A record for dst like srf's (the same master), added to dst's list.
static int copy_record(NK_SURFACE* srf, NK_SURFACE* dst, int flag)
{
    NK_PRC* r = rec_of(srf);
    if (auto cp = slot<NK_SRF_PRC_COPY>(r, 2))
        return cp(srf, dst, flag);
    // Callers have already checked that srf has a record, so r is not null here.
    NK_PRC* c = nk_prc_dup(r, dst, r->master);
    if (!c)
        return -1;
    if (!nk_sub_add(&dst->sub, c, 38, (int)sizeof(NK_PRC), 1)) {
        nk_prc_release(&c);
        return -1;
    }
    return 0;
}

// Returns 1 if srf is not procedural and -1 on failure or when dst is srf itself, which would lose
// its own record when the list is cleared.
int nk_srf_prc_copy(NK_SURFACE* srf, NK_SURFACE* dst, int flag)
{
    if (!rec_of(srf))
        return 1;
    if (!dst || dst == srf)
        return -1;
    nk_sub_free_all(&dst->sub);
    return copy_record(srf, dst, flag);
}

int nk_srf_prc_split(NK_SURFACE* srf, int along, double t, NK_SURFACE* dst)
{
    if (!rec_of(srf))
        return 1;
    if (!dst || dst == srf)
        return -1;
    nk_sub_free_all(&dst->sub);
    // The records are taken off during the split, so the Bezier routine works on the bare grid and
    // cannot alter or free them.
    NK_SUB_STR* list = srf->sub;
    srf->sub = nullptr;
    const int ok = along ? nk_srf_bez_split_v(srf, t, dst) : nk_srf_bez_split_u(srf, t, dst);
    // Drops whatever the split attached and puts the original list back; this happens before ok is
    // looked at, so a failed split keeps its records too.
    nk_sub_free_all(&srf->sub);
    srf->sub = list;
    if (!ok || copy_record(srf, dst, 0) != 0)
        return -1;
    // The split treated the grid as an ordinary spline, so both halves are sampled again from the
    // evaluator at their new knots.
    nk_srf_prc_upd(srf);
    nk_srf_prc_upd(dst);
    return 0;
}

// ---- frame and extents -------------------------------------------------------

namespace {

struct FrameCtx {
    double O[3], X[3], Y[3], Z[3];  // X and Y here are the dual vectors
};

// Gives the coefficients a, b, c of S - O = a X + b Y + c Z, where X and Y are the unit tangents,
// which need not be perpendicular.
void frame_coords(NK_SURFACE* srf, double u, double v, void* ctx, double* out)
{
    const FrameCtx* f = (const FrameCtx*)ctx;
    double S[3];
    if (nk_eval_srf_pt(u, v, srf, S) < 0) {
        out[0] = out[1] = out[2] = NAN;
        return;
    }
    out[0] = nk_v_difdot(S, f->O, f->X, 3);
    out[1] = nk_v_difdot(S, f->O, f->Y, 3);
    out[2] = nk_v_difdot(S, f->O, f->Z, 3);
}

// Gives the cosine c between the normal and Z, and 1 - c * c, the squared sine. A point without a
// proper normal reports a right angle (0, 1).
void normal_pair(NK_SURFACE* srf, double u, double v, void* ctx, double* out)
{
    const FrameCtx* f = (const FrameCtx*)ctx;
    double P[3], N[3];
    if (nk_srf_pt_norm(u, v, srf, P, N) != 0) {
        out[0] = 0;
        out[1] = 1;
        return;
    }
    const double c = nk_v_dot(N, f->Z, 3);
    out[0] = c;
    out[1] = 1 - c * c;
}

}  // namespace

// Fills 16 values: 0 to 2 a corner of the extents at mid-height, 3 to 11 the axes X, Y and Z, 12
// and 13 the lengths along X and Y, 14 half the height, 15 a measure of how far the normals turn
// from Z. Returns 2 if the middle point gives no usable tangents or normal.
int nk_srf_prc_frame(NK_SURFACE* srf, double* out)
{
    NK_PRC* r = rec_of(srf);
    if (!r || !out || srf->dim != 3)
        return 2;
    if (auto fn = slot<NK_SRF_PRC_FRAME>(r, 5))
        return fn(srf, out);
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    double O[3], Su[3], Sv[3], X[3], Y[3], Z[3];
    if (nk_eval_srf_d1(0.5 * (u0 + u1), 0.5 * (v0 + v1), srf, O, Su, Sv) < 0)
        return 2;
    const double lu = nk_v_len(Su, 3), lv = nk_v_len(Sv, 3);
    if (lu < 1e-9 || lv < 1e-9)
        return 2;
    nk_v_scale(1 / lu, Su, X, 3);
    nk_v_scale(1 / lv, Sv, Y, 3);
    nk_v_cross(X, Y, Z);
    const double lz = nk_v_len(Z, 3);
    if (lz < 1e-9)
        return 2;
    nk_v_scale(1 / lz, Z, Z, 3);
    FrameCtx f;
    std::memcpy(f.O, O, sizeof O);
    std::memcpy(f.Z, Z, sizeof Z);
    double ZY[3], ZX[3];
    // Dual vectors: f.X is perpendicular to Y and Z with f.X . X = 1. For X = (1, 0, 0), Y = (0.6,
    // 0.8, 0), Z = (0, 0, 1), ZY is (-0.8, 0.6, 0) and f.X becomes (1, -0.75, 0), whose product
    // with Y is 0.
    nk_v_cross(Z, Y, ZY);
    nk_v_cross(Z, X, ZX);
    nk_v_scale(1 / nk_v_dot(ZY, X, 3), ZY, f.X, 3);
    nk_v_scale(1 / nk_v_dot(ZX, Y, 3), ZX, f.Y, 3);
    double ext = 0;
    if (srf->box)
        for (int c = 0; c < 3; ++c)
            ext = std::max(ext, srf->box->max[c] - srf->box->min[c]);
    NK_MMBOX* box = nk_bld_mmbox(3);
    if (!box)
        return 2;
    nk_box_sample_srf(srf, u0, v0, u1, v1, 3, frame_coords, &f, std::max(0.1 * ext, 1e-6), box, 0,
                      nullptr, nullptr, nullptr, nullptr);
    for (int c = 0; c < 3; ++c)
        out[c] = O[c] + box->min[0] * X[c] + box->min[1] * Y[c] +
                 0.5 * (box->min[2] + box->max[2]) * Z[c];
    std::memcpy(out + 3, X, sizeof X);
    std::memcpy(out + 6, Y, sizeof Y);
    std::memcpy(out + 9, Z, sizeof Z);
    out[12] = box->max[0] - box->min[0];
    out[13] = box->max[1] - box->min[1];
    out[14] = 0.5 * (box->max[2] - box->min[2]);
    const int lo_on[2] = {1, 0}, hi_on[2] = {0, 1};
    // Both limits stand for 30 degrees: cosine 0.866 and squared sine 0.25. The cosine limit is
    // needed as well, because a normal opposite to Z has a squared sine of 0.
    const double lo[2] = {std::sqrt(3.0) / 2, 0}, hi[2] = {0, 0.25};
    const int stopped = nk_box_sample_srf(srf, u0, v0, u1, v1, 2, normal_pair, &f, 0.001, box, 1,
                                          lo_on, hi_on, lo, hi);
    out[15] = stopped ? 1.0 : box->max[1];
    nk_free_mmbox(&box, 3);
    return 0;
}
