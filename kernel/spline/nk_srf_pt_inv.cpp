// nk_srf_pt_inv: the parameters of the point of a surface nearest a given
// point. Locally by Newton from a start; globally by visiting the patches
// in order of the distance of their boxes, sampling each candidate on its
// iso-curves (exact nearest points of one-span power forms), polishing the
// winner by Newton, and stopping once the next box is farther than the
// best point found.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
// A one-patch surface in power form on [0, 1]^2 (POWER or POWER01):
// coefficient (i, j) of u^i v^j, homogeneous, weight at index dim.
struct PowPatch {
    // len is the number of doubles per coefficient: dim, plus one for the weight if the patch is
    // rational.
    int mu = 0, mv = 0, dim = 0, len = 0;
    bool rat = false;
    std::vector<double> a;  // ((j * (mu + 1)) + i) * len
    const double* at(int i, int j) const { return &a[((size_t)j * (mu + 1) + i) * len]; }
};

// Copies the grid row by row into the flat table. The surface must already be in power form, as
// nothing is converted here; a grid with fewer snodes than the degrees ask for, or one without
// coordinates, gives false.
bool read_patch(const NK_SURFACE* s, PowPatch* p)
{
    p->mu = s->mu;
    p->mv = s->mv;
    p->dim = s->dim;
    p->rat = s->ratu || s->ratv;
    p->len = s->dim + (p->rat ? 1 : 0);
    p->a.assign((size_t)(s->mu + 1) * (s->mv + 1) * p->len, 0.0);
    const NK_SNODE* row = s->node0;
    for (int j = 0; j <= s->mv; ++j, row = row ? row->vnext : nullptr) {
        const NK_SNODE* q = row;
        for (int i = 0; i <= s->mu; ++i, q = q ? q->unext : nullptr) {
            if (!q || !q->Pw)
                return false;
            std::memcpy(&p->a[((size_t)j * (s->mu + 1) + i) * p->len], q->Pw,
                        (size_t)p->len * sizeof(double));
        }
    }
    return true;
}

// The iso-curve at u = x (dir 0) or v = x (dir 1) as homogeneous power
// coefficients into a one-span POWER01 spline.
void iso_curve(const PowPatch& p, int dir, double x, NK_SPLINE* bs)
{
    // The fixed direction of degree n is summed away by Horner's rule, and node k keeps the
    // coefficient of the k-th power of the other parameter. With dir 0, mu = 1 and x = 0.5, node k
    // gets a(0, k) + 0.5 a(1, k). The spline needs m + 1 nodes.
    const int m = dir == 0 ? p.mv : p.mu, n = dir == 0 ? p.mu : p.mv;
    NK_NODE* nd = bs->node0;
    for (int k = 0; k <= m; ++k, nd = nd->next) {
        for (int c = 0; c < p.len; ++c) {
            double s = 0.0;
            for (int l = n; l >= 0; --l)
                s = s * x + (dir == 0 ? p.at(l, k) : p.at(k, l))[c];
            nd->Pw[c] = s;
        }
    }
}

// The point at (s, t).
void patch_pt(const PowPatch& p, double s, double t, double* X)
{
    // Horner's rule in s inside Horner's rule in t, on homogeneous values; the weight is divided
    // out only after the sums are complete.
    double h[NK_MAX_DIM + 1];
    for (int c = 0; c < p.len; ++c) {
        double acc = 0.0;
        for (int j = p.mv; j >= 0; --j) {
            double r = 0.0;
            for (int i = p.mu; i >= 0; --i)
                r = r * s + p.at(i, j)[c];
            acc = acc * t + r;
        }
        h[c] = acc;
    }
    const double w = p.rat ? h[p.dim] : 1.0;
    for (int c = 0; c < p.dim; ++c)
        X[c] = h[c] / w;
}

// Nearest parameter on the iso-curve (dir 0: u = x, the answer is v).
bool iso_near(const PowPatch& p, int dir, double x, const double* P, double* y)
{
    // The degree must match the m that iso_curve uses for the same dir, since that function fills
    // one node per coefficient without checking for the end of the chain.
    NK_SPLINE* bs = nk_bs_bez_new(dir == 0 ? p.mv : p.mu, p.rat ? -1 : 0, NK_POWER01, p.dim);
    if (!bs)
        return false;
    iso_curve(p, dir, x, bs);
    const bool ok = nk_bs_near_pt01(bs, P, y) == 1;
    nk_bs_bez_free(&bs);
    return ok;
}

// Squared distance from P to the box of the patch's control points
// (homogeneous ones divided by their weight).
double patch_box_d2(const NK_SURFACE* s, const double* P)
{
    // For a Bezier patch with positive weights the surface lies within the box of its control
    // points, so this value is a lower bound on the true squared distance. A point inside the box,
    // or a patch without control points, gives 0 and so is not ruled out.
    const int dim = s->dim;
    const bool hom = s->ratu == -1 || s->ratv == -1;
    double lo[NK_MAX_DIM], hi[NK_MAX_DIM];
    bool first = true;
    const NK_SNODE* row = s->node0;
    for (int j = 0; j <= s->mv && row; ++j, row = row->vnext) {
        const NK_SNODE* q = row;
        for (int i = 0; i <= s->mu && q; ++i, q = q->unext) {
            if (!q->Pw)
                continue;
            const double w = hom && q->Pw[dim] != 0.0 ? q->Pw[dim] : 1.0;
            for (int c = 0; c < dim; ++c) {
                const double x = q->Pw[c] / w;
                lo[c] = first ? x : std::fmin(lo[c], x);
                hi[c] = first ? x : std::fmax(hi[c], x);
            }
            first = false;
        }
    }
    double d2 = 0.0;
    for (int c = 0; c < dim && !first; ++c) {
        // Only the axes on which P is outside the box count: with the box [0, 2] by [0, 1] and P =
        // (3, 5), the sum is 1 + 16 = 17.
        const double e = P[c] < lo[c] ? lo[c] - P[c] : P[c] > hi[c] ? P[c] - hi[c] : 0.0;
        d2 += e * e;
    }
    return d2;
}

// The knot rectangle of the patch starting at snode s.
void patch_rect(const NK_SNODE* s, double* ua, double* ub, double* va, double* vb)
{
    *ua = *s->u;
    *ub = *s->unext->u;
    *va = *s->v;
    *vb = *s->vnext->v;
}
}  // namespace

// On entry *u and *v are the start, on success the foot point; on failure they stay as they were.
// S may be null. Works in three dimensions only.
int nk_srf_pt_newton(NK_SURFACE* srf, const double* P, double* u, double* v, double* S,
                     double tol)
{
    if (!srf || !P || !u || !v || !srf->node0 || !srf->noden || srf->dim != 3)
        return 0;
    double uv[2] = {*u, *v}, X[3], Su[3], Sv[3], N[3], Q[3];
    double lo[2] = {*srf->node0->u, *srf->node0->v}, hi[2] = {*srf->noden->u, *srf->noden->v};
    NK_MMBOX box = {lo, hi};
    NK_SRFD rec;
    // The record is bound to these local arrays, so the iteration leaves its final parameters in
    // uv and the matching point in X. The box holds the parameter limits of the domain.
    nk_srfd_bind(srf, uv, X, Su, Sv, N, nullptr, &box, &rec);
    if (nk_srfd_foot(P, &rec, Q, tol) <= 0)
        return 0;
    *u = uv[0];
    *v = uv[1];
    if (S)
        nk_v_copy(X, S, 3);
    return 1;
}

// Finds a start for the refinement: solves for the nearest point on nu curves of constant u and nv
// of constant v, and keeps the best. The patch must be in power form on the unit square. If no
// curve gives an answer, st stays at (0, 0) and *d2 at 999.9.
void nk_bez_iso_sample(NK_SURFACE* patch, const double* P, int nu, int nv, double* st,
                       double* d2)
{
    PowPatch p;
    *d2 = 999.9;
    st[0] = st[1] = 0.0;
    if (!patch || !read_patch(patch, &p) || p.dim > NK_MAX_DIM)
        return;
    bool any = false;
    for (int dir = 0; dir < 2; ++dir) {
        const int n = dir == 0 ? nu : nv;
        for (int i = 0; i < n; ++i) {
            // Three curves lie at 0, 0.5 and 1, and a single one at 0. The last is set to exactly
            // 1 and not left to the division.
            const double x = n == 1 ? 0.0 : i == n - 1 ? 1.0 : (double)i / (n - 1);
            double y = 0, X[NK_MAX_DIM];
            if (!iso_near(p, dir, x, P, &y))
                continue;
            const double s = dir == 0 ? x : y, t = dir == 0 ? y : x;
            patch_pt(p, s, t, X);
            const double e = nk_v_dist_sq(X, P, p.dim);
            // The any flag lets the first hit in whatever its distance; comparing with the initial
            // 999.9 alone would drop hits farther away than that.
            if (!any || e < *d2) {
                *d2 = e;
                st[0] = s;
                st[1] = t;
                any = true;
            }
        }
    }
}

// Refines st by turns: the best v for the current u, then the best u for that v. Returns 1 only if
// a round moved the point by no more than tol / 2 within iters rounds.
int nk_bez_pt_alt(NK_SURFACE* patch, const double* P, double tol, int iters, double* st,
                  double* d2)
{
    if (!patch || patch->dim > NK_MAX_DIM)
        return 0;
    const int stype = patch->stype;
    const bool convert = stype != NK_POWER01 && stype != NK_POWER;
    if (convert) {
        nk_srf_bez_to_pow(patch);
        patch->stype = NK_POWER01;
    }
    PowPatch p;
    int ok = 0;
    if (read_patch(patch, &p)) {
        double X[NK_MAX_DIM], Y[NK_MAX_DIM];
        patch_pt(p, st[0], st[1], X);
        // Squared to match the squared move: tol = 1e-6 gives a limit of 2.5e-13.
        const double lim = (tol / 2) * (tol / 2);
        for (int k = 0; k < iters; ++k) {
            if (!iso_near(p, 0, st[0], P, &st[1]) || !iso_near(p, 1, st[1], P, &st[0]))
                break;
            patch_pt(p, st[0], st[1], Y);
            const double move = nk_v_dist_sq(X, Y, p.dim);
            nk_v_copy(Y, X, p.dim);
            if (move <= lim) {
                ok = 1;
                break;
            }
        }
        *d2 = nk_v_dist_sq(X, P, p.dim);
    }
    if (convert) {
        nk_srf_pow_to_bez(patch);
        patch->stype = NK_POWER;
    }
    return ok;
}

// Patch search used by nk_srf_pt_global: iso-curve sampling gives the start, Newton polishes it,
// and alternating iso-curves step in if Newton fails. st is returned as fractions of the patch's
// knot rectangle.
int nk_bez_pt_patch(NK_SURFACE* patch, void* data, const double* P, double* st, double* d2)
{
    (void)data;
    st[0] = st[1] = 0.0;
    *d2 = 999.9;
    // The power form is made on a copy because Newton below still needs the patch itself with its
    // own basis and knots.
    NK_SURFACE* pw = nk_srf_copy(patch, nullptr);
    if (!pw)
        return 1;
    nk_srf_bez_to_pow(pw);
    pw->stype = NK_POWER01;
    const bool prc = nk_sub_find(&patch->sub, 38) != nullptr;
    // An ordinary patch gets as many curves per direction as its degree, a procedural one three
    // each way.
    nk_bez_iso_sample(pw, P, prc ? 3 : patch->mu, prc ? 3 : patch->mv, st, d2);
    double ua, ub, va, vb;
    patch_rect(patch->node0, &ua, &ub, &va, &vb);
    // Newton works in the patch's knot parameters, the samples in fractions. On a u range from 2
    // to 4, st[0] = 0.25 starts at u = 2.5, and the result is turned back into a fraction below.
    double u = ua + (ub - ua) * st[0], v = va + (vb - va) * st[1], S[3];
    if (nk_srf_pt_newton(patch, P, &u, &v, S, -1e-6)) {
        st[0] = ub != ua ? (u - ua) / (ub - ua) : 0.0;
        st[1] = vb != va ? (v - va) / (vb - va) : 0.0;
        *d2 = nk_v_dist_sq(S, P, 3);
    } else {
        nk_bez_pt_alt(pw, P, 1e-6, 16, st, d2);
    }
    nk_free_srf(&pw);
    return 1;
}

// Runs fn on the patches in order of box distance and keeps the nearest answer. If *d2 is above -1
// on entry it is a squared distance that must be beaten; a lower value, such as -2, means no
// limit. Returns 1 if a patch was accepted; otherwise uv and *d2 are left alone. On success
// srf->node is left at the winning span.
int nk_srf_span_search(NK_SURFACE* srf, NK_PATCH_FN fn, void* data, const double* P, double* uv,
                       double* d2, int* err)
{
    if (err)
        *err = 0;
    if (!srf || !fn || !P || !uv || !d2 || !srf->node0 || !srf->noden || srf->dim > NK_MAX_DIM)
        return 0;
    const int n = nk_srf_nspan_u(srf) * nk_srf_nspan_v(srf);
    if (n < 1)
        return 0;
    // Candidate tables: 25 entries on the stack, more from the allocator.
    NK_SNODE* snode_local[25];
    double dist_local[25];
    int idx_local[25];
    NK_SNODE** snode = snode_local;
    double* dist = dist_local;
    int* idx = idx_local;
    // This flag alone tells release whether the tables came from the allocator, so it must agree
    // with the choice made below.
    const bool heap = n > 25;
    if (heap) {
        snode = (NK_SNODE**)nk_mem_alloc(sizeof(NK_SNODE*) * (size_t)n);
        dist = (double*)nk_mem_alloc(sizeof(double) * (size_t)n);
        idx = (int*)nk_mem_alloc(sizeof(int) * (size_t)n);
    }
    auto release = [&]() {
        if (heap) {
            nk_mem_free((void**)&snode, sizeof(NK_SNODE*) * (size_t)n);
            nk_mem_free((void**)&dist, sizeof(double) * (size_t)n);
            nk_mem_free((void**)&idx, sizeof(int) * (size_t)n);
        }
    };
    if (!snode || !dist || !idx) {
        release();
        if (err)
            *err = 1;
        return 0;
    }
    // Both loops move srf->node, because the span routines work on the current span; the old one
    // is kept for the case that nothing is found.
    NK_SNODE* const cur = srf->node;
    int k = 0;
    NK_MMBOX* box = nk_bld_mmbox(srf->dim);
    // u-major: every v span of each u span, zero-length ones skipped.
    for (NK_SNODE* cu = srf->node0; cu && cu->unext && cu->u != srf->noden->u; cu = cu->unext) {
        if (cu->u == cu->unext->u)
            continue;
        for (NK_SNODE* s = cu; s && s->vnext && s->v != srf->noden->v && k < n; s = s->vnext) {
            if (s->v == s->vnext->v)
                continue;
            srf->node = s;
            snode[k] = s;
            // Without a box the distance counts as 0, so the patch is visited early and not pruned
            // unseen.
            dist[k] = box && nk_srf_span_box(srf, box) ? nk_box_pt_dist2(box, P, srf->dim) : 0.0;
            ++k;
        }
    }
    nk_free_mmbox(&box, srf->dim);
    // Only the index table is used for the order; snode and dist are both read through it and so
    // stay matched.
    nk_sort_idx_dbl(dist, idx, k);
    NK_SURFACE* work = nullptr;
    NK_SNODE* best = nullptr;
    double bound = *d2 > -1.0 ? *d2 : -2.0;
    for (int r = 0; r < k; ++r) {
        const int i = idx[r];
        // The distances ascend, so once one box is beyond the best answer the rest are too, and
        // the search can end instead of just skipping.
        if (bound > -1.0 && dist[i] > bound)
            break;
        srf->node = snode[i];
        int e = 0;
        // The previous patch is handed back in so that it can be reused; on failure work keeps the
        // old one, which is freed after the loop.
        NK_SURFACE* got = nk_srf_span_bez(srf, work, &e);
        if (!got) {
            if (e && err)
                *err = e;
            continue;
        }
        work = got;
        // A second, usually tighter test on the control points of this Bezier patch, which can
        // save the costly call of fn.
        if (bound > -1.0 && patch_box_d2(work, P) > bound)
            continue;
        double st[2], pd2 = 0.0;
        if (!fn(work, data, P, st, &pd2))
            continue;
        // An equal distance does not replace the earlier patch, and the negated form also turns
        // away a NaN once there is a bound.
        if (bound > -1.0 && !(bound > pd2))
            continue;
        double ua, ub, va, vb;
        patch_rect(snode[i], &ua, &ub, &va, &vb);
        uv[0] = ua + (ub - ua) * st[0];
        uv[1] = va + (vb - va) * st[1];
        bound = pd2;
        best = snode[i];
    }
    if (work)
        nk_free_srf(&work);
    release();
    srf->node = best ? best : cur;
    if (best)
        *d2 = bound;
    return best ? 1 : 0;
}

// Searches the patches, polishes on the whole surface and pulls results near the border onto it.
// Returns 0 if no patch gave an answer; *err then tells whether an error was reported.
int nk_srf_pt_global(NK_SURFACE* srf, const double* P, double* uv, int* err)
{
    int e = 0;
    if (!err)
        err = &e;
    *err = 0;
    if (!srf || !P || !uv || srf->dim != 3)
        return 0;
    // Below -1, so the search starts without a distance limit.
    double d2 = -2.0;
    if (!nk_srf_span_search(srf, nk_bez_pt_patch, nullptr, P, uv, &d2, err))
        return 0;
    double u = uv[0], v = uv[1], S[3], S0[3];
    // The patch search was confined to one span; this run may cross into a neighbouring one. Its
    // result counts only if it is closer, since Newton can settle on a farther foot point.
    if (nk_srf_pt_newton(srf, P, &u, &v, S, -1.0) && nk_eval2_0(uv[0], uv[1], srf, S0) >= 0) {
        double a[3], b[3];
        nk_v_sub(S, S0, a, 3);
        // The product of a and b is the difference of the squared distances. On a line with P = 0,
        // S = 1 and S0 = 3, a = -2 and b = -4 give 8 = 9 - 1.
        nk_v_lin3(2.0, P, -1.0, S, -1.0, S0, b, 3);
        if (nk_v_dot(a, b, 3) > 0) {  // |P - S0|^2 > |P - S|^2
            uv[0] = u;
            uv[1] = v;
        }
    }
    // Onto the domain's sides within rounding of the end spans.
    const NK_SNODE* n0 = srf->node0;
    const NK_SNODE* nn = srf->noden;
    const double u0 = *n0->u, u1 = *nn->u, v0 = *n0->v, v1 = *nn->v;
    const double e10 = nk_tol.eps10;
    // Length of the first span that is not empty, stepping over repeated knots, which share one
    // knot object. The result is 0 if there is none.
    auto first_len = [](const NK_SNODE* s, bool along_u) {
        for (const NK_SNODE* q = s; q && (along_u ? q->unext : q->vnext);
             q = along_u ? q->unext : q->vnext) {
            const NK_KNOT* a = along_u ? q->u : q->v;
            const NK_KNOT* b = along_u ? q->unext->u : q->vnext->v;
            if (a != b)
                return *b - *a;
        }
        return 0.0;
    };
    auto last_len = [](const NK_SNODE* s, bool along_u) {
        for (const NK_SNODE* q = s; q && (along_u ? q->uprev : q->vprev);
             q = along_u ? q->uprev : q->vprev) {
            const NK_KNOT* a = along_u ? q->uprev->u : q->vprev->v;
            const NK_KNOT* b = along_u ? q->u : q->v;
            if (a != b)
                return *b - *a;
        }
        return 0.0;
    };
    // The margin scales with the end span: for a first span of length 5 it is 5 * e10. Values
    // outside the domain are brought back to its side as well.
    if (uv[0] < u0 + e10 * first_len(n0, true))
        uv[0] = u0;
    else if (uv[0] > u1 - e10 * last_len(nn, true))
        uv[0] = u1;
    if (uv[1] < v0 + e10 * first_len(n0, false))
        uv[1] = v0;
    else if (uv[1] > v1 - e10 * last_len(nn, false))
        uv[1] = v1;
    return 1;
}

// Signed distance from the foot point along the surface normal, positive on the side the normal
// points to. *u and *v hold the start and receive the foot. S and err must not be null here, as
// both are used directly. *err is 1 without a foot point and 2 without a normal.
double nk_srf_pt_ndist(NK_SURFACE* srf, const double* P, double* S, double* u, double* v,
                       double tol, int* err)
{
    *err = 0;
    if (!nk_srf_pt_newton(srf, P, u, v, S, tol)) {
        *err = 1;
        return 0.0;
    }
    double N[3], X[3];
    const int rc = nk_srf_pt_norm(*u, *v, srf, X, N);
    if (rc < 0) {
        *err = 2;
        return 0.0;
    }
    // Unlike the two errors above, this one is only a notice: the distance is still computed with
    // the normal that was returned.
    if (rc == 1)
        *err = 3;
    return nk_v_difdot(P, S, N, 3);
}
