// nk_cap_util: capsules (a segment with a radius) bounding pieces of a
// Bezier span, and capsule trees that split the span's interval on demand.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/faceface/nk_ff_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Encloses stretches of a spline span in capsules and refines them by halving. nk_cap_split
// creates two child nodes and has nk_cap_fit fill their capsules; that function cuts the span's
// poles down to each interval and passes them to piece_capsule. Bounding the poles bounds the
// curve, because with positive weights it stays inside their convex hull. A node owns its capsule,
// and its refs count and parent link decide whether nk_cap_tree_free may release it.
NK_CAP* nk_cap_new()
{
    NK_CAP* c = (NK_CAP*)nk_mem_alloc(sizeof(NK_CAP));
    if (c)
        *c = NK_CAP{};
    return c;
}

void nk_cap_free(NK_CAP** cap) { nk_mem_free((void**)cap, sizeof(NK_CAP)); }

// With a null dst a new capsule is allocated and belongs to the caller. Just the first dim
// components of the point and direction are copied.
NK_CAP* nk_cap_copy(const NK_CAP* src, NK_CAP* dst, int dim)
{
    if (!src || dim < 1 || dim > 3)
        return nullptr;
    if (!dst && !(dst = nk_cap_new()))
        return nullptr;
    std::memcpy(dst->P0, src->P0, sizeof(double) * (size_t)dim);
    std::memcpy(dst->D, src->D, sizeof(double) * (size_t)dim);
    dst->len = src->len;
    dst->r = src->r;
    dst->k = src->k;
    return dst;
}

// The parent is recorded in the new node, but the parent's own child links are left for the caller
// to set. Without cap the node gets a blank capsule to be fitted later.
NK_CAP_NODE* nk_cap_node_new(double t0, double t1, int refs, NK_CAP_NODE* parent,
                             const NK_CAP* cap, int dim)
{
    NK_CAP_NODE* n = (NK_CAP_NODE*)nk_mem_alloc(sizeof(NK_CAP_NODE));
    if (!n)
        return nullptr;
    *n = NK_CAP_NODE{t0, t1, refs, parent, nullptr, nullptr, nk_cap_new()};
    if (!n->cap) {
        nk_mem_free((void**)&n, sizeof(NK_CAP_NODE));
        return nullptr;
    }
    if (cap)
        nk_cap_copy(cap, n->cap, dim);
    return n;
}

// Returns 1 if the node was freed, and 0 if it is absent, still referenced or still attached to a
// parent.
int nk_cap_tree_free(NK_CAP_NODE** node)
{
    if (!node || !*node || (*node)->refs != 0 || (*node)->parent)
        return 0;
    NK_CAP_NODE* n = *node;
    for (NK_CAP_NODE* c : {n->lo, n->hi})
        if (c) {
            // The recursive call refuses a node that has a parent, so the link is cut first; this
            // also keeps a surviving child from pointing at freed memory.
            c->parent = nullptr;
            nk_cap_tree_free(&c);  // a held child lives on as a tree of its own
        }
    nk_cap_free(&n->cap);
    nk_mem_free((void**)node, sizeof(NK_CAP_NODE));
    return 1;
}

int nk_cap_pt_in(const NK_CAP* cap, const double* P, double tol, int dim)
{
    if (!cap || !P || dim < 1 || dim > 3)
        return 0;
    double s = 0;
    for (int c = 0; c < dim; ++c)
        s += (P[c] - cap->P0[c]) * cap->D[c];
    // Beyond the ends the distance is taken to the end point, which gives the round caps. With
    // length 2 and radius 1 along x, the point (3, 0) clamps to 2 and is just inside.
    s = std::clamp(s, 0.0, cap->len);
    double Q[3];
    for (int c = 0; c < dim; ++c)
        Q[c] = cap->P0[c] + s * cap->D[c];
    return nk_v_dist(P, Q, dim) <= cap->r + tol;
}

double nk_cap_gap(const NK_CAP* a, const NK_CAP* b, int dim)
{
    if (!a || !b || dim < 1 || dim > 3)
        return 0;
    double t, s, t2, s2;
    int par = 0, single = 0;
    const double d2 = nk_v_seg_seg_dist_sq(a->P0, a->D, a->len, b->P0, b->D, b->len, &t, &s, &t2,
                                           &s2, &par, &single, dim);
    // Axes 5 apart with radii 1 and 2 leave a gap of 2. Overlapping capsules give 0, as do invalid
    // arguments, so 0 does not prove contact.
    return std::max(0.0, std::sqrt(d2) - a->r - b->r);
}

// The capsule of one piece with control points Q[0 .. m] (plain, g apart).
static void piece_capsule(const double* Q, int m, int g, int dim, NK_CAP* cap)
{
    const double* Qm = Q + (size_t)m * g;
    std::memcpy(cap->P0, Q, sizeof(double) * (size_t)dim);
    cap->len = nk_v_dist(Q, Qm, dim);
    cap->r = cap->k = 0;
    if (cap->len < nk_tol.eps10) {
        cap->D[0] = 1;
        cap->D[1] = cap->D[2] = 0;
        cap->len = 0;
        return;
    }
    for (int c = 0; c < dim; ++c)
        cap->D[c] = (Qm[c] - Q[c]) / cap->len;
    if (m == 1)
        return;
    // The axis through the centroid.
    double C[3] = {0, 0, 0}, P0[3];
    for (int i = 0; i <= m; ++i)
        for (int c = 0; c < dim; ++c)
            C[c] += Q[(size_t)i * g + c] / (m + 1);
    // Sliding back from the centroid by this amount puts P0 level with the first pole, so
    // positions along the axis start at 0 and the last pole lies at len.
    const double a = nk_v_difdot(C, Q, cap->D, dim);
    for (int c = 0; c < dim; ++c)
        P0[c] = C[c] - a * cap->D[c];
    double r2 = nk_v_dist_sq(Q, P0, dim), mm = 1, lo = 0, hi = cap->len, xprev = 0;
    bool progress = true;
    for (int i = 1; i <= m; ++i) {
        const double* Qi = Q + (size_t)i * g;
        const double x = nk_v_difdot(Qi, P0, cap->D, dim);
        r2 = std::max(r2, nk_v_dist_sq(Qi, P0, dim) - x * x);
        // Inner poles may reach past the end poles; the axis is then stretched to cover them.
        if (i < m && (x > hi || x < lo)) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
            progress = false;
        }
        if (progress) {
            if (x <= xprev) {
                progress = false;
            } else {
                const double leg = nk_v_dist_sq(Qi, Qi - g, dim);
                // The ratio is the squared cosine between a leg and the axis. A leg (3, 4) along x
                // gives 9 / 25 = 0.36, so k becomes 0.64, while legs parallel to the axis leave k
                // at 0.
                if (leg > 0)
                    mm = std::min(mm, (x - xprev) * (x - xprev) / leg);
            }
        }
        xprev = x;
    }
    if (progress) {
        cap->k = 1 - mm;
        std::memcpy(cap->P0, P0, sizeof(double) * (size_t)dim);
    } else {
        // Marks poles that do not advance steadily along the axis; it lies above the range 0 to 1
        // of the other case.
        cap->k = 3;
        for (int c = 0; c < dim; ++c)
            cap->P0[c] = P0[c] + lo * cap->D[c];
        cap->len = hi - lo;
    }
    cap->r = std::sqrt(std::max(r2, 0.0));
}

// De Casteljau at x on the m + 1 homogeneous points of R (g doubles each):
// the left part into L (when given), the right part replaces R.
static void casteljau(std::vector<double>& R, int m, int g, double x, double* L)
{
    std::vector<double> T = R;
    const size_t G = (size_t)g;
    if (L)
        std::memcpy(L, T.data(), sizeof(double) * G);
    for (int r = 1; r <= m; ++r) {
        for (int i = 0; i <= m - r; ++i)
            for (int c = 0; c < g; ++c)
                T[(size_t)i * G + c] = (1 - x) * T[(size_t)i * G + c] + x * T[(size_t)(i + 1) * G + c];
        // After round r the front of T is pole r of the left part and entry m - r is a pole of the
        // right part. Points 0 and 4 cut at 0.25 give (0, 1) and (1, 4).
        if (L)
            std::memcpy(L + (size_t)r * G, T.data(), sizeof(double) * G);
        std::memcpy(&R[(size_t)(m - r) * G], &T[(size_t)(m - r) * G], sizeof(double) * G);
    }
}

// Expects count + 1 ascending parameters in t and fills caps[k] for the stretch from t[k] to
// t[k+1]. On failure *err is non-zero, and capsules fitted before that point keep their new
// values.
void nk_cap_fit(NK_SPLINE* span, int count, const double* t, NK_CAP** caps, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!span || !span->node0 || !span->noden || !t || !caps || count < 1 || span->dim < 1 ||
        span->dim > 3 || span->m < 1) {
        *err = 1;
        return;
    }
    if (nk_q_bs_prc(span)) {
        for (int i = 0; i < count; ++i)
            if (nk_chord_bs_prc(span, t[i], t[i + 1], caps[i]) != 0) {
                nk_err_hook(5010, 1, 904, 2, err);
                *err = 1;
                return;
            }
        return;
    }
    const int m = span->m, dim = span->dim, g = dim + 1;
    const double s0 = *span->node0->t, s1 = *span->noden->t;
    // Brings a parameter to [0, 1]; an empty domain is passed through to avoid dividing by zero.
    auto rel = [&](double x) {
        return span->ctype == NK_BEZIER01 || s1 == s0 ? x : (x - s0) / (s1 - s0);
    };
    std::vector<double> R((size_t)(m + 1) * g), L((size_t)(m + 1) * g), W((size_t)(m + 1) * g);
    int i = 0;
    for (NK_NODE* p = span->node0; p && p->Pw && i <= m; p = p->next, ++i) {
        const double w = span->rat ? p->Pw[dim] : 1.0;
        for (int c = 0; c < dim; ++c)
            R[(size_t)i * g + c] = span->rat == 1 ? p->Pw[c] * w : p->Pw[c];
        R[(size_t)i * g + dim] = w;
    }
    if (i <= m) {
        *err = 1;
        return;
    }
    // R holds the remaining part [a, 1] of the span.
    double a = rel(t[0]);
    if (a > 0)
        casteljau(R, m, g, a, nullptr);
    for (int k = 0; k < count; ++k) {
        const double b = rel(t[k + 1]);
        // R has already lost everything before a, so b is rescaled to what remains. For 0, 0.25,
        // 0.5 the cuts fall at 0.25 and then at 0.25 / 0.75 = 1/3.
        if (b < 1 && a < 1)
            casteljau(R, m, g, (b - a) / (1 - a), L.data());
        else
            L = R;
        for (int j = 0; j <= m; ++j) {
            const double w = L[(size_t)j * g + dim];
            // Weights at or below zero would spoil both the division and the convex hull property,
            // so fitting stops here.
            if (span->rat && w < nk_tol.eps10) {
                nk_err_hook(5010, 2, 904, 2, err);
                *err = 2;
                return;
            }
            for (int c = 0; c < dim; ++c)
                W[(size_t)j * g + c] = span->rat ? L[(size_t)j * g + c] / w : L[(size_t)j * g + c];
        }
        if (caps[k])
            piece_capsule(W.data(), m, g, dim, caps[k]);
        a = b;
    }
}

// Splits a leaf at its midpoint and returns 1. A node that already has a child gives 0 with *err
// at zero, which tells it apart from a failed fit.
int nk_cap_split(NK_CAP_NODE* node, NK_SPLINE* span, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!node || node->lo || node->hi || !span)
        return 0;
    const int dim = span->dim;
    const double mid = 0.5 * (node->t0 + node->t1);
    NK_CAP_NODE* lo = nk_cap_node_new(node->t0, mid, 0, node, nullptr, dim);
    NK_CAP_NODE* hi = nk_cap_node_new(mid, node->t1, 0, node, nullptr, dim);
    if (!lo || !hi) {
        *err = 1;
    } else {
        const double t[3] = {node->t0, mid, node->t1};
        NK_CAP* caps[2] = {lo->cap, hi->cap};
        nk_cap_fit(span, 2, t, caps, err);
    }
    if (*err) {
        for (NK_CAP_NODE* n : {lo, hi})
            if (n) {
                n->parent = nullptr;
                nk_cap_tree_free(&n);
            }
        return 0;
    }
    // The children are linked only after both capsules are fitted, so a failure leaves the node a
    // leaf that can be split again.
    node->lo = lo;
    node->hi = hi;
    return 1;
}
