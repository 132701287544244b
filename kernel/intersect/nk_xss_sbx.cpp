// nk_xss_sbx: sub-patch box trees of one Bezier patch (parameter rectangles
// with the oriented slab of their sub-patch, split into quarters on
// demand), the first guess of a curve-patch search from a capsule and a
// slab, the boundary curves of a Bezier patch, and the Newton solvers that
// refine a curve-patch intersection or touching point on power-basis forms.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>
#include <cstring>
#include <utility>

// ---- sub-patch box trees -------------------------------------------------------

static NK_SBX* sbx_alloc(double u0, double u1, double v0, double v1, NK_SBX* parent)
{
    NK_SBX* n = (NK_SBX*)nk_mem_alloc(sizeof(NK_SBX));
    if (!n)
        return nullptr;
    // Zeroing leaves the child links null and the hold count at 0, which nk_sbx_split and
    // nk_sbx_free test. The new node knows its parent, but linking it into the parent's child
    // array is left to the caller.
    std::memset(n, 0, sizeof(NK_SBX));
    n->u0 = u0;
    n->u1 = u1;
    n->v0 = v0;
    n->v1 = v1;
    n->parent = parent;
    n->obox = nk_bip_obox_new();
    if (!n->obox)
        nk_mem_free((void**)&n, sizeof(NK_SBX));
    return n;
}

// Makes a root over the patch's whole domain with its box fitted. Without a patch the root covers
// the unit square and no box is fitted.
NK_SBX* nk_sbx_new(NK_SURFACE* patch, int* err)
{
    NK_SBX* n = patch ? sbx_alloc(*patch->node0->u, *patch->noden->u, *patch->node0->v,
                                  *patch->noden->v, nullptr)
                      : sbx_alloc(0.0, 1.0, 0.0, 1.0, nullptr);
    if (!n) {
        // An error already stored in *err is kept rather than overwritten.
        if (err && !*err)
            nk_err_hook(0, 1, 904, 2, err);
        return nullptr;
    }
    if (patch) {
        int e = 0;
        nk_bip_obox(patch, n->obox, &e);
        if (e) {
            if (err)
                *err = e;
            nk_sbx_free(&n);
            return nullptr;
        }
    }
    return n;
}

// Does nothing for a node that is still held or still has a parent, so a tree can only be freed
// from its root.
void nk_sbx_free(NK_SBX** node)
{
    if (!node || !*node)
        return;
    NK_SBX* n = *node;
    if (n->refs != 0 || n->parent)
        return;
    for (NK_SBX*& c : n->child) {
        if (!c)
            continue;
        // The parent link must be cut first, since the recursive call refuses any node that has
        // one.
        c->parent = nullptr;
        NK_SBX* k = c;
        nk_sbx_free(&k);  // a held child lives on as a tree of its own
        c = nullptr;
    }
    nk_bip_obox_free(&n->obox);
    nk_mem_free((void**)node, sizeof(NK_SBX));
}

// Splits *part at t in u (dir 0) or v: *low gets the part below t, *part
// keeps the rest.
static void split_at(NK_SURFACE* part, double t, int dir, NK_SURFACE* low)
{
    if (dir == 0)
        nk_srf_bez_split_u(part, t, low);
    else
        nk_srf_bez_split_v(part, t, low);
}

// Splits a node once; a node that already has its first child is left alone. The return value is 0
// on every path, so trouble shows only in *err.
int nk_sbx_split(NK_SBX* node, NK_SURFACE* patch, int* err)
{
    if (!node || node->child[0])
        return 0;
    // The children go round the rectangle from the low corner. For a node on [0,1] x [0,1], child
    // 1 is [0.5,1] x [0,0.5], child 2 is [0.5,1] x [0.5,1] and child 3 is [0,0.5] x [0.5,1]. The
    // box fitting below relies on this order.
    const double um = (node->u0 + node->u1) / 2, vm = (node->v0 + node->v1) / 2;
    const double rect[4][4] = {{node->u0, um, node->v0, vm},
                               {um, node->u1, node->v0, vm},
                               {um, node->u1, vm, node->v1},
                               {node->u0, um, vm, node->v1}};
    for (int i = 0; i < 4; ++i) {
        node->child[i] = sbx_alloc(rect[i][0], rect[i][1], rect[i][2], rect[i][3], node);
        if (!node->child[i]) {
            if (err && !*err)
                nk_err_hook(0, 1, 904, 2, err);
            return 0;
        }
    }
    // Without a patch the children carry rectangles only.
    if (!patch)
        return 0;
    const int ru = patch->ratu ? 1 : 0, rv = patch->ratv ? 1 : 0;
    // Three scratch patches of the same degrees and form take the pieces, and the cutting is done
    // on a copy so that the caller's patch stays whole.
    NK_SURFACE* s = nk_srf_bez_new(patch->mu, patch->mv, ru, rv, patch->dim);
    NK_SURFACE* a = nk_srf_bez_new(patch->mu, patch->mv, ru, rv, patch->dim);
    NK_SURFACE* b = nk_srf_bez_new(patch->mu, patch->mv, ru, rv, patch->dim);
    if (!s || !a || !b || !nk_srf_copy(patch, s)) {
        if (err && !*err)
            nk_err_hook(0, 1, 904, 2, err);
    } else {
        // Cut the copy to the node's rectangle.
        if (node->u0 > *s->node0->u)
            split_at(s, node->u0, 0, a);
        // split_at hands the low part to a, which here is the part to keep, hence the swap. For a
        // patch on [0,1] and a node on [0.25,0.5], the first cut leaves s on [0.25,1] and this one
        // brings it to [0.25,0.5]. The comparison avoids a cut at the patch's own end.
        if (node->u1 < *s->noden->u) {
            split_at(s, node->u1, 0, a);
            std::swap(s, a);
        }
        if (node->v0 > *s->node0->v)
            split_at(s, node->v0, 1, a);
        if (node->v1 < *s->noden->v) {
            split_at(s, node->v1, 1, a);
            std::swap(s, a);
        }
        split_at(s, um, 0, a);  // a: low u, s: high u
        int e = 0;
        split_at(a, vm, 1, b);  // b: low u low v, a: low u high v
        nk_bip_obox(b, node->child[0]->obox, &e);
        if (!e)
            nk_bip_obox(a, node->child[3]->obox, &e);
        // b can be reused only now that child 0 has its box. After a failure the remaining boxes
        // are not fitted, though the children stay linked.
        if (!e) {
            split_at(s, vm, 1, b);  // b: high u low v, s: high u high v
            nk_bip_obox(b, node->child[1]->obox, &e);
        }
        if (!e)
            nk_bip_obox(s, node->child[2]->obox, &e);
        if (e && err)
            *err = e;
    }
    // The swaps only exchange names, so s and a still stand for two different patches and each is
    // freed once.
    nk_srf_bez_free(&s);
    nk_srf_bez_free(&a);
    nk_srf_bez_free(&b);
    return 0;
}

// Turns the fraction s along the capsule's axis into start values for a search: the axis point is
// projected onto the slab's U-V parallelogram, and its fractions there are mapped linearly to the
// node's rectangle.
void nk_sbx_cap_guess(const NK_CAP_NODE* cnode, const NK_SBX* node, double s, double* t,
                      double* u, double* v)
{
    const double* box = node->obox;
    const double *O = box, *U = box + 3, *V = box + 6;
    const double eU = box[12], eV = box[13];
    const NK_CAP* c = cnode->cap;
    double Q[3], w[3];
    nk_v_add_sc(c->P0, s * c->len, c->D, Q, 3);
    nk_v_sub(Q, O, w, 3);
    // U and V are treated as unit vectors that may be skew, so the two projections are decoupled
    // by 1 - k * k.
    const double k = nk_v_dot(U, V, 3), den = 1.0 - k * k;
    const double wu = nk_v_dot(w, U, 3), wv = nk_v_dot(w, V, 3);
    // With k = 0, eU = 4 and wu = 1, a is 0.25, and on a node with u from 0 to 0.5 that gives u =
    // 0.125. A flat extent or parallel axes fall back to the middle, 0.5.
    double a = eU > 0 && den > 0 ? (wu - wv * k) / (eU * den) : 0.5;
    double b = eV > 0 && den > 0 ? (wv - wu * k) / (eV * den) : 0.5;
    // When the projection misses the parallelogram, it is pulled back to the border and s is found
    // again from that border point, so that t fits the new u and v. A capsule of zero length keeps
    // its s.
    if (a < 0 || a > 1 || b < 0 || b > 1) {
        a = nk_v_clamp(a, 0.0, 1.0);
        b = nk_v_clamp(b, 0.0, 1.0);
        double R[3];
        nk_v_lin3(1.0, O, a * eU, U, b * eV, V, R, 3);
        if (c->len > 0)
            s = nk_v_clamp(nk_v_difdot(R, c->P0, c->D, 3) / c->len, 0.0, 1.0);
    }
    *t = (1 - s) * cnode->t0 + s * cnode->t1;
    *u = (1 - a) * node->u0 + a * node->u1;
    *v = (1 - b) * node->v0 + b * node->v1;
}

// ---- boundary curves of a Bezier patch -------------------------------------------

// The iso-curve at the first (side 0) or last (1) knot of the fixed
// direction (dir 0: u fixed, running in v).
static NK_SPLINE* bez_iso(int dir, int side, NK_SURFACE* patch, NK_SPLINE* crv)
{
    // Copies one border row of the control net into a curve. A curve passed in is reused but must
    // match in degree, dimension and rationality, otherwise the answer is null; with none passed
    // in, a new one is made.
    if (!patch || !patch->node0 || !patch->noden)
        return nullptr;
    if (nk_q_srf_prc(patch)) {
        const double t = dir == 0 ? (side ? *patch->noden->u : *patch->node0->u)
                                  : (side ? *patch->noden->v : *patch->node0->v);
        return nk_srf_prc_iso(patch, crv, dir, t);
    }
    const int m = dir == 0 ? patch->mv : patch->mu;
    const int fixed_m = dir == 0 ? patch->mu : patch->mv;
    const int rat = patch->ratu ? patch->ratu : patch->ratv;
    // A rational control point carries its weight as one more coordinate, which must be copied
    // along.
    const int len = patch->dim + (rat ? 1 : 0);
    if (!crv) {
        crv = nk_bs_bez_new(m, rat, NK_BEZIER, patch->dim);
        if (!crv)
            return nullptr;
    }
    if (crv->m != m || crv->dim != patch->dim || (crv->rat != 0) != (rat != 0) || !crv->node0 ||
        !crv->noden)
        return nullptr;
    NK_SNODE* n0 = patch->node0;
    *crv->node0->t = dir == 0 ? *n0->v : *n0->u;
    *crv->noden->t = dir == 0 ? *n0->vnext->v : *n0->unext->u;
    // For side 1 the walk goes to the last row across the fixed direction: with degree 3 that is
    // three steps from the first.
    NK_SNODE* q = n0;
    for (int i = 0; side && i < fixed_m && q; ++i)
        q = dir == 0 ? q->unext : q->vnext;
    NK_NODE* p = crv->node0;
    // A degree m curve has m + 1 control points, hence the inclusive bound.
    for (int i = 0; i <= m && q && p; ++i, p = p->next) {
        std::memcpy(p->Pw, q->Pw, sizeof(double) * (size_t)len);
        q = dir == 0 ? q->vnext : q->unext;
    }
    // A reused curve still has the current node and box of its former shape, so both are renewed.
    crv->node = crv->node0;
    nk_set_bs_box(crv);
    return crv;
}

// Holds u at its first or last value, so the curve runs in v.
NK_SPLINE* nk_srf_bez_iso_u(int side, NK_SURFACE* patch, NK_SPLINE* crv)
{
    return bez_iso(0, side, patch, crv);
}

// Holds v at its first or last value, so the curve runs in u.
NK_SPLINE* nk_srf_bez_iso_v(int side, NK_SURFACE* patch, NK_SPLINE* crv)
{
    return bez_iso(1, side, patch, crv);
}

// ---- curve-patch Newton solvers ----------------------------------------------------

namespace {
// Point and derivatives of a one-span power-basis curve and surface.
struct CrvPt {
    double C[3] = {0, 0, 0}, C1[3] = {0, 0, 0}, C2[3] = {0, 0, 0};
};
struct SrfPt {
    double S[3] = {0, 0, 0}, Su[3] = {0, 0, 0}, Sv[3] = {0, 0, 0};
    double Suu[3] = {0, 0, 0}, Suv[3] = {0, 0, 0}, Svv[3] = {0, 0, 0};
};

// The derivative list is pointed at the fields of c, so the evaluation writes straight into them.
void eval_c(NK_SPLINE* crv, double t, int nd, CrvPt* c)
{
    NK_CPOINT cp[3];
    nk_set_drv_list2(&cp[0], &cp[1], &cp[2], c->C, c->C1, c->C2);
    nk_eval_pow_bs(t, nd, crv, &cp[0]);
}

void eval_s(NK_SURFACE* patch, double u, double v, int nd, SrfPt* s)
{
    NK_DRV_GRID2 g;
    nk_init_drv_grid2(&g);
    nk_eval_pow_srf_grid(u, v, nd, nd, patch, g.nd);
    // Below order 2 the second derivatives in s keep their former values, so a caller must not
    // read them. The output array has to follow the order of the grid's entries.
    const int n = nd >= 2 ? 6 : 3;
    double* out[6] = {s->S, s->Su, s->Sv, s->Suu, s->Suv, s->Svv};
    for (int i = 0; i < n; ++i)
        nk_v_copy(g.P[i], out[i], 3);
}

// The clamp state of x in [lo, hi] after clamping (closed ends for t and
// v, open for u as the solvers test them).
int clamp_state(double* x, const double* r, bool strict)
{
    // A value exactly on a bound counts as clamped only in the non-strict case: 0 in [0,1] gives
    // -1 for t but 0 for u.
    if (strict ? *x < r[0] : *x <= r[0]) {
        *x = r[0];
        return -1;
    }
    if (strict ? *x > r[1] : *x >= r[1]) {
        *x = r[1];
        return 1;
    }
    return 0;
}

// This is 1e-8, the summed parameter move under which a clamped iterate counts as stuck.
const double kStuck = 100 * 1e-10;
}  // namespace

// Approaches the closest points of curve and patch in n rounds, each one Newton step in t followed
// by one in (u, v), clamped to the ranges. A vanishing denominator or determinant answers 0 and
// leaves the outputs untouched. An answer of 1 says nothing about the remaining distance.
int nk_pow_cs_alternate(NK_SPLINE* crv, NK_SURFACE* patch, int n, const double* trange,
                        const double* urange, const double* vrange, double t, double u,
                        double v, double* t2, double* u2, double* v2, double* S)
{
    CrvPt c;
    SrfPt s;
    eval_s(patch, u, v, 2, &s);
    for (int i = 0; i < n; ++i) {
        eval_c(crv, t, 2, &c);
        double w[3];
        nk_v_sub(s.S, c.C, w, 3);
        const double den = nk_v_dot(c.C1, c.C1, 3) - nk_v_dot(w, c.C2, 3);
        if (den == 0.0)
            return 0;
        t = nk_v_clamp(t + nk_v_dot(w, c.C1, 3) / den, trange[0], trange[1]);
        // The curve point is taken again at the new t, so that the (u, v) step aims at where the
        // curve is now.
        eval_c(crv, t, 2, &c);
        eval_s(patch, u, v, 2, &s);
        nk_v_sub(s.S, c.C, w, 3);
        // These are the second derivatives of half the squared distance. The w terms carry the
        // patch's curvature and fade as the gap closes.
        const double A11 = nk_v_dot(s.Su, s.Su, 3) + nk_v_dot(w, s.Suu, 3);
        const double A12 = nk_v_dot(s.Su, s.Sv, 3) + nk_v_dot(w, s.Suv, 3);
        const double A22 = nk_v_dot(s.Sv, s.Sv, 3) + nk_v_dot(w, s.Svv, 3);
        const double r1 = -nk_v_dot(s.Su, w, 3), r2 = -nk_v_dot(s.Sv, w, 3);
        const double det = A11 * A22 - A12 * A12;
        if (std::fabs(det) < 1e-12 * 1e-12)
            return 0;
        // Cramer's rule; r1 and r2 were fixed beforehand, so updating u first does not disturb v.
        u = nk_v_clamp(u + (A22 * r1 - A12 * r2) / det, urange[0], urange[1]);
        v = nk_v_clamp(v + (A11 * r2 - A12 * r1) / det, vrange[0], vrange[1]);
    }
    eval_s(patch, u, v, 0, &s);
    if (S)
        nk_v_copy(s.S, S, 3);
    *t2 = t;
    *u2 = u;
    *v2 = v;
    return 1;
}

// The two solvers share one loop: intersection (touch false) or touching
// point (touch true).
static int cs_solve(bool touch, NK_SPLINE* crv, NK_SURFACE* patch, double tol, int maxit,
                    const double* tr, const double* ur, const double* vr, double* t, double* u,
                    double* v, double* Sout)
{
    // Answers 1 when the points end within tol, 0 on failure and -1 when the iterate is stuck at a
    // bound. The values in t, u and v are the start guess and are overwritten as the loop runs,
    // also when it fails.
    if (!crv || !patch || !t || !u || !v)
        return 0;
    // Limits on squared distance: the points may move at most 1e-6 for a touching point and 1e-7
    // for an intersection.
    const double move2 = touch ? 1e-12 : 1e-14;
    double M = 1.0, Mp = 1.0;
    int sT = 0, sU = 0, sV = 0, pT = 0, pU = 0, pV = 0;
    double Cp[3] = {0, 0, 0}, Sp[3] = {0, 0, 0};
    CrvPt c;
    SrfPt s;
    bool done = false;
    for (int i = 0; i < maxit && !done; ++i) {
        const int nd = touch || i > 4 ? 2 : 1;
        eval_c(crv, *t, nd, &c);
        eval_s(patch, *u, *v, nd, &s);
        if (Sout)
            nk_v_copy(s.S, Sout, 3);
        // Stops only away from the bounds, with both points at rest and the step no longer
        // shrinking more than fourfold. With M = 1e-9 after Mp = 1e-6 the loop goes on, since it
        // is still converging fast.
        if (i > 1 && !sT && !sU && !sV && nk_v_dist_sq(c.C, Cp, 3) <= move2 &&
            nk_v_dist_sq(s.S, Sp, 3) <= move2 && 4 * M >= Mp) {
            if (!touch)
                return nk_v_dist_sq(s.S, c.C, 3) <= tol * tol ? 1 : 0;
            // A touching search still takes the step of this round and is judged after the loop.
            done = true;
        }
        Mp = M;
        nk_v_copy(c.C, Cp, 3);
        nk_v_copy(s.S, Sp, 3);
        double w[3];
        // Here w runs from patch to curve, opposite to nk_pow_cs_alternate, so the signs of the
        // terms differ between the two.
        nk_v_sub(c.C, s.S, w, 3);
        double col0[3], col1[3], col2[3], rhs[3], x[3] = {0, 0, 0}, det = 0.0;
        if (!touch) {
            // The three rows ask that w be perpendicular to C1, Su and Sv; the columns belong to
            // t, u and v. Leaving out second derivatives keeps the early rounds steady when the
            // guess is far off.
            col0[0] = nk_v_dot(c.C1, c.C1, 3);
            col0[1] = nk_v_dot(s.Su, c.C1, 3);
            col0[2] = nk_v_dot(s.Sv, c.C1, 3);
            col1[0] = -nk_v_dot(c.C1, s.Su, 3);
            col1[1] = -nk_v_dot(s.Su, s.Su, 3);
            col1[2] = -nk_v_dot(s.Sv, s.Su, 3);
            col2[0] = -nk_v_dot(c.C1, s.Sv, 3);
            col2[1] = -nk_v_dot(s.Su, s.Sv, 3);
            col2[2] = -nk_v_dot(s.Sv, s.Sv, 3);
            // From the sixth round the second-derivative terms are added, which makes it a full
            // Newton step. The order nd chosen above must supply them by then.
            if (i >= 5) {
                col0[0] += nk_v_dot(w, c.C2, 3);
                col1[1] += nk_v_dot(w, s.Suu, 3);
                col2[1] += nk_v_dot(w, s.Suv, 3);
                col1[2] += nk_v_dot(w, s.Suv, 3);
                col2[2] += nk_v_dot(w, s.Svv, 3);
            }
            rhs[0] = -nk_v_dot(w, c.C1, 3);
            rhs[1] = -nk_v_dot(w, s.Su, 3);
            rhs[2] = -nk_v_dot(w, s.Sv, 3);
        } else {
            // For a touching point the first row asks instead that the curve's tangent lie in the
            // tangent plane, C1 . (Su x Sv) = 0. The other two rows still ask that w be normal to
            // the patch.
            double N[3], X[3];
            nk_v_cross(s.Su, s.Sv, N);
            col0[0] = nk_v_dot(c.C2, N, 3);
            col1[0] = nk_v_dot(c.C1, nk_v_cross(s.Suu, s.Sv, X), 3) +
                      nk_v_dot(c.C1, nk_v_cross(s.Su, s.Suv, X), 3);
            col2[0] = nk_v_dot(c.C1, nk_v_cross(s.Suv, s.Sv, X), 3) +
                      nk_v_dot(c.C1, nk_v_cross(s.Su, s.Svv, X), 3);
            rhs[0] = -nk_v_dot(c.C1, N, 3);
            col0[1] = nk_v_dot(c.C1, s.Su, 3);
            col1[1] = nk_v_dot(w, s.Suu, 3) - nk_v_dot(s.Su, s.Su, 3);
            col2[1] = nk_v_dot(w, s.Suv, 3) - nk_v_dot(s.Su, s.Sv, 3);
            rhs[1] = -nk_v_dot(w, s.Su, 3);
            col0[2] = nk_v_dot(c.C1, s.Sv, 3);
            col1[2] = nk_v_dot(w, s.Suv, 3) - nk_v_dot(s.Su, s.Sv, 3);
            col2[2] = nk_v_dot(w, s.Svv, 3) - nk_v_dot(s.Sv, s.Sv, 3);
            rhs[2] = -nk_v_dot(w, s.Sv, 3);
        }
        const bool singular = nk_slv_3x3(col0, col1, col2, rhs, x, &det) != 0;
        const double t0 = *t, u0 = *u, v0 = *v;
        if (singular) {
            if (touch) {
                // A singular touching system is replaced by five alternating rounds, which write
                // their result straight into t, u and v.
                if (!nk_pow_cs_alternate(crv, patch, 5, tr, ur, vr, *t, *u, *v, t, u, v, nullptr))
                    return 0;
            } else if (i != 0) {
                // An intersection search tolerates a singular system only in the first round,
                // where nothing but the clamping below can move the start.
                return 0;
            }
        } else {
            // The step is halved in the first round and again in round 5, when the system changes
            // form.
            const double f = !touch && (i == 0 || i == 5) ? 0.5 : 1.0;
            *t += f * x[0];
            *u += f * x[1];
            *v += f * x[2];
        }
        sT = clamp_state(t, tr, false);
        sU = clamp_state(u, ur, true);
        sV = clamp_state(v, vr, false);
        // Measured after clamping, so M is the move really made and not the one the solver
        // proposed.
        M = std::fabs(*t - t0) + std::fabs(*u - u0) + std::fabs(*v - v0);
        // Being held at the same bounds two rounds running with almost no move means the solution
        // lies outside the ranges or on their border.
        if (i > 2 && (sT || sU || sV) && M < kStuck && sT == pT && sU == pU && sV == pV)
            return -1;
        pT = sT;
        pU = sU;
        pV = sV;
    }
    eval_c(crv, *t, 0, &c);
    eval_s(patch, *u, *v, 0, &s);
    if (Sout)
        nk_v_copy(s.S, Sout, 3);
    // An intersection search that used up its rounds still counts if its last step hardly moved
    // either point.
    if (!touch && (nk_v_dist_sq(c.C, Cp, 3) > move2 || nk_v_dist_sq(s.S, Sp, 3) > move2))
        return 0;
    return nk_v_dist_sq(s.S, c.C, 3) <= tol * tol ? 1 : 0;
}

// Finds where curve and patch meet, starting from the guess in t, u and v. The answers are those
// of cs_solve.
int nk_pow_cs_newton(NK_SPLINE* crv, NK_SURFACE* patch, double tol, int maxit,
                     const double* trange, const double* urange, const double* vrange, double* t,
                     double* u, double* v, double* S)
{
    return cs_solve(false, crv, patch, tol, maxit, trange, urange, vrange, t, u, v, S);
}

// Finds where the curve touches the patch. Here second derivatives are used from the first round.
int nk_pow_cs_tangent(NK_SPLINE* crv, NK_SURFACE* patch, double tol, int maxit,
                      const double* trange, const double* urange, const double* vrange,
                      double* t, double* u, double* v, double* S)
{
    return cs_solve(true, crv, patch, tol, maxit, trange, urange, vrange, t, u, v, S);
}
