// nk_ply_dat: the cached forms of one Bezier span (plain and homogeneous
// Bezier, power basis, capsule tree), each built on first use from one that
// exists, and the test whether a point lies on the span.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_math.h"

#include <algorithm>
#include <cmath>

// The range-independent start of a cache: no form exists yet, and each getter fills its own slot
// on demand. Null comes back when the allocation fails.
NK_PLY_DAT* nk_bld_ply_dat(int dim)
{
    NK_PLY_DAT* pd = (NK_PLY_DAT*)nk_mem_alloc(sizeof(NK_PLY_DAT));
    if (pd)
        *pd = NK_PLY_DAT{dim, nullptr, nullptr, nullptr, nullptr, 1};
    return pd;
}

void nk_free_ply_dat(NK_PLY_DAT** pd)
{
    if (!pd || !*pd)
        return;
    NK_PLY_DAT* d = *pd;
    if (d->dim != 0) {
        // The bez and hom getters share one spline when the span is not rational, so one pointer
        // is dropped here; otherwise the same spline would be freed twice.
        if (d->hom == d->bez)
            d->hom = nullptr;
        nk_bs_bez_free(&d->bez);
        nk_bs_bez_free(&d->hom);
        nk_bs_bez_free(&d->pow);
    }
    if (d->ply) {
        // Gives back just the inc holds that nk_ply_dat_ply put on the root, so a tree that a
        // running search still holds is not released from under it.
        d->ply->refs = std::max(0, d->ply->refs - d->inc);
        nk_cap_tree_free(&d->ply);
    }
    nk_mem_free((void**)pd, sizeof(NK_PLY_DAT));
}

// A pool copy of bs.
static NK_SPLINE* pool_copy(const NK_SPLINE* bs) { return nk_bs_copy_to(bs, nullptr); }

// The homogeneous form from the power form, when only that exists.
static bool hom_from_pow(NK_PLY_DAT* pd)
{
    if (pd->hom || !pd->pow)
        return pd->hom != nullptr;
    NK_SPLINE* h = pool_copy(pd->pow);
    if (!h)
        return false;
    nk_bs_pow_to_bez(h);
    pd->hom = h;
    return true;
}

// The result stays owned by pd. When a copy fails the slot remains null, so a later call tries
// again.
NK_SPLINE* nk_ply_dat_bez(NK_PLY_DAT* pd)
{
    if (!pd)
        return nullptr;
    if (pd->bez)
        return pd->bez;
    if (!pd->hom && !hom_from_pow(pd))
        return nullptr;
    if (!pd->hom->rat) {
        pd->bez = pd->hom;
    } else if ((pd->bez = pool_copy(pd->hom))) {
        nk_bs_to_nonhom(pd->bez);
    }
    return pd->bez;
}

NK_SPLINE* nk_ply_dat_hom(NK_PLY_DAT* pd)
{
    if (!pd)
        return nullptr;
    if (pd->hom)
        return pd->hom;
    if (!pd->bez) {
        hom_from_pow(pd);
        return pd->hom;
    }
    if (!pd->bez->rat) {
        pd->hom = pd->bez;
    } else if ((pd->hom = pool_copy(pd->bez))) {
        nk_bs_to_hom(pd->hom);
    }
    return pd->hom;
}

NK_SPLINE* nk_ply_dat_pow(NK_PLY_DAT* pd)
{
    if (!pd)
        return nullptr;
    if (pd->pow)
        return pd->pow;
    NK_SPLINE* b = nk_ply_dat_bez(pd);
    if (!b || !(pd->pow = pool_copy(b)))
        return nullptr;
    nk_bs_bez_to_pow(pd->pow);
    return pd->pow;
}

NK_CAP_NODE* nk_ply_dat_ply(NK_PLY_DAT* pd, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    if (!pd)
        return nullptr;
    if (pd->ply) {
        NK_CAP_NODE* r = pd->ply;
        // With inc at zero the tree changes hands: the cache forgets it and the caller has to
        // release it. Otherwise the caller merely borrows the cached root.
        if (pd->inc == 0)
            pd->ply = nullptr;
        return r;
    }
    NK_SPLINE* h = nk_ply_dat_hom(pd);
    if (!h) {
        *err = 1;
        return nullptr;
    }
    // These limits become the root's parameter range, and the parameter reported for a found point
    // is interpolated from it, so they must match the range in which the span is evaluated.
    const double t0 = h->ctype == NK_BEZIER01 ? 0.0 : *h->node0->t;
    const double t1 = h->ctype == NK_BEZIER01 ? 1.0 : *h->noden->t;
    NK_CAP_NODE* root = nk_cap_node_new(t0, t1, 0, nullptr, nullptr, pd->dim);
    int e = 0;
    if (root) {
        const double t[2] = {t0 - 1, t1 + 1};  // clamped to the span by the fit
        nk_cap_fit(h, 1, t, &root->cap, &e);
    }
    if (!root || e) {
        nk_cap_tree_free(&root);
        *err = 1;
        return nullptr;
    }
    if (pd->inc) {
        root->refs = pd->inc;
        pd->ply = root;
    }
    return root;
}

int nk_ply_dat_of_span(NK_PLY_REQ* req, NK_PLY_DAT** pd)
{
    if (!pd)
        return 0;
    *pd = nullptr;
    if (!req || !req->src.bs || !req->src.node)
        return 0;
    NK_SPLINE* bs = req->src.bs;
    if (!(*pd = nk_bld_ply_dat(bs->dim)))
        return 0;
    // The span is chosen through the spline's current node, which stays changed after the call.
    bs->node = req->src.node;
    NK_SPLINE* b = nk_bs_get_bez(bs, nullptr);
    if (!b) {
        nk_free_ply_dat(pd);
        return 0;
    }
    // Makes nk_ply_dat_ply read the parameter range from the end nodes instead of using 0 to 1.
    b->ctype = NK_BEZIER;
    (*pd)->bez = b;
    if (req->src.want_box && req->box) {
        nk_box_copy(nk_ob_box(b), req->box, bs->dim);
        req->src.want_box = 0;
    }
    return 1;
}

// Looks for the foot of P on the span by driving f = C'.(C - P) to zero from the guess in *t.
// Expects t0 <= t1 and leaves *t untouched unless the final distance test passes.
int nk_ply_dat_newton(NK_PLY_DAT* pd, const double* P, double t0, double t1, double* t)
{
    NK_SPLINE* pw = nk_ply_dat_pow(pd);
    if (!pw || !P || !t || pd->dim < 1 || pd->dim > 3)
        return 0;
    const int dim = pd->dim;
    double rows[3][4] = {};
    NK_CPOINT cp[3];
    NK_CPOINT* cpl = nk_set_drv_list_ary(cp, &rows[0][0], 2, 4);
    double x = std::clamp(*t, std::min(t0, t1), std::max(t0, t1));
    int stops = 0;
    for (int it = 0; it < 10; ++it) {
        if (nk_eval_pow_bs(x, 2, pw, cpl) != 0)
            return 0;
        double d[3];
        nk_v_sub(rows[0], P, d, dim);
        const double f = nk_v_dot(rows[1], d, dim);
        double g = nk_v_dot(rows[1], rows[1], dim);
        const double h = nk_v_dot(rows[2], d, dim);
        // The second-derivative term is used only while it is small, which keeps g positive: with
        // g = 10, h = -2 gives 8, but h = -4 leaves 10.
        if (std::fabs(h) < 0.3 * g)
            g += h;  // full Newton; else Gauss-Newton
        double step;
        // A quotient longer than the whole range is replaced by one range length, which the clamp
        // turns into a move to an end. Comparing products also avoids dividing by a vanishing g.
        if (std::fabs(f) > std::fabs(g) * (t1 - t0)) {
            step = f > 0 ? -(t1 - t0) : f < 0 ? (t1 - t0) : 0.0;
            if (g <= 0)
                step = -step;
        } else {
            step = f == 0.0 ? 0.0 : -f / g;
        }
        const double nx = std::clamp(x + step, t0, t1);
        step = nx - x;
        x = nx;
        const bool on = nk_v_dot(d, d, dim) < 1e-12;
        if (!on && std::fabs(step) >= 1e-10)
            continue;
        // The first hit still allows one more step to polish x. Hits are counted in total, not in
        // a row.
        if (++stops == 2)
            break;
    }
    if (nk_eval_pow_bs(x, 0, pw, cpl) != 0 || nk_v_dist(rows[0], P, dim) >= 1e-6)
        return 0;
    *t = x;
    return 1;
}

// Drops a hold on a node; an unheld root goes with its unheld subtree.
static void release(NK_CAP_NODE* n)
{
    if (!n)
        return;
    if (n->refs > 0)
        --n->refs;
    nk_cap_tree_free(&n);
}

// Consumes the caller's hold on n on every path, so n must not be used after the call. A capsule
// that misses P prunes its whole subtree.
static int find_pt(NK_PLY_DAT* pd, NK_CAP_NODE* n, const double* P, double* t, int* err,
                   int depth)
{
    if (!nk_cap_pt_in(n->cap, P, 1e-6, pd->dim)) {
        release(n);
        return 0;
    }
    const NK_CAP* c = n->cap;
    if (c->k < 0.1 || depth > 60) {
        double s = 0;
        // The projection of P on the capsule axis gives the starting guess: s = 0.25 on a node
        // from 2 to 4 starts Newton at 2.5.
        if (c->len > 0)
            s = std::clamp(nk_v_difdot(P, c->P0, c->D, pd->dim) / c->len, 0.0, 1.0);
        double tt = (1 - s) * n->t0 + s * n->t1;
        const int r = nk_ply_dat_newton(pd, P, n->t0, n->t1, &tt);
        if (r)
            *t = tt;
        release(n);
        return r;
    }
    int e = 0;
    // Children are built only where a search gets this far, and an existing split is reused. After
    // a failed split, err 2 tells a zero result apart from a plain miss.
    if (!n->lo && !nk_cap_split(n, nk_ply_dat_bez(pd), &e)) {
        *err = 2;
        release(n);
        return 0;
    }
    NK_CAP_NODE* lo = n->lo;
    NK_CAP_NODE* hi = n->hi;
    // Both children must be held before n is released, since that release may free n together with
    // its unheld subtree.
    ++lo->refs;
    ++hi->refs;
    release(n);
    int r = find_pt(pd, lo, P, t, err, depth + 1);
    if (r)
        release(hi);
    else
        r = find_pt(pd, hi, P, t, err, depth + 1);
    return r;
}

int nk_cap_find_pt(NK_PLY_DAT* pd, NK_CAP_NODE** node, const double* P, double* t, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    if (!node || !*node)
        return 0;
    // The caller's hold passes to the search, so its pointer is cleared even when nothing is
    // found.
    NK_CAP_NODE* n = *node;
    *node = nullptr;
    if (!pd || !P || !t) {
        release(n);
        return 0;
    }
    return find_pt(pd, n, P, t, err, 0);
}

int nk_ply_dat_pt_on(NK_PLY_DAT* pd, const double* P, double* t, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    NK_SPLINE* b = nk_ply_dat_bez(pd);
    // A null pd yields a null b, so this test ends before pd->dim is read.
    if (!b || !P || !t || pd->dim < 1 || pd->dim > 3)
        return 0;
    const NK_MMBOX* box = nk_ob_box(b);
    if (!box || !nk_box_pt_near(box, P, 1e-12, pd->dim))
        return 0;
    NK_CAP_NODE* root = nk_ply_dat_ply(pd, err);
    if (!root) {
        *err = 1;
        return 0;
    }
    // With inc at 1 the count goes from 1 to 2 and back to 1, so the cached tree and its splits
    // survive for the next query.
    ++root->refs;  // the search holds the root while it runs
    return nk_cap_find_pt(pd, &root, P, t, err);
}
