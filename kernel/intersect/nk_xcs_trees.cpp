// nk_xcs_trees.cpp: curve-surface intersection of free-form surfaces over
// span-box trees of the curve and the surface. Pairs of nodes whose boxes
// come within the tolerance are refined together down to single spans; each
// pair of spans is solved by the span-patch solver and its records merged
// into the header's ring.
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"

#include <cmath>

namespace {

constexpr double KDIST = 1e-6;
// Span patches a surface tree keeps (a few kilobytes each).
constexpr int MAX_KEPT = 1024;

int curve_dim(NK_XCS_HEADER* xcs) { return xcs->crv ? xcs->crv->dim : 3; }

// The curve's end points when it is one straight segment: 1.
int straight_curve(NK_CURVE* crv, double* P0, double* P1)
{
    NK_SPLINE* b = crv->bs0;
    if (crv->nbs != 1 || !b || b->m != 1 || b->n != 1 || b->rat != 0 || nk_q_bs_prc(b))
        return 0;
    return nk_eval_bs_pt(*b->node0->t, b, P0) >= 0 && nk_eval_bs_pt(*b->noden->t, b, P1) >= 0;
}

// Control points of a one-patch Bezier surface, row by row.
int patch_points(NK_SURFACE* s, double* pts, int cap)
{
    int n = 0;
    NK_SNODE* row = s->node0;
    const int hom = s->ratu == -1 || s->ratv == -1;
    for (int j = 0; j <= s->mv && row; ++j, row = row->vnext) {
        NK_SNODE* nd = row;
        for (int i = 0; i <= s->mu && nd; ++i, nd = nd->unext) {
            if (!nd->Pw || n >= cap)
                continue;
            const double w = hom ? nd->Pw[s->dim] : 1.0;
            for (int k = 0; k < 3; ++k)
                pts[3 * n + k] = w != 0.0 ? nd->Pw[k] / w : nd->Pw[k];
            ++n;
        }
    }
    return n;
}

} // namespace

void nk_xcs_leaf_pair(NK_SPANBOX* cnode, NK_SPANBOX* snode, NK_SURFACE* srf, NK_CSX_WORK* rec,
                      int* err)
{
    const NK_CBX_SPAN* cr = (const NK_CBX_SPAN*)cnode->span;
    NK_SBX_SPAN* sr = (NK_SBX_SPAN*)snode->span;
    NK_PLY_REQ req{{cr->bs, cr->node, 0}, nullptr};
    NK_PLY_DAT* pd = nullptr;
    if (!nk_ply_dat_of_span(&req, &pd)) {
        *err = 1;
        return;
    }
    cr->bs->node = cr->bs->node0;
    // The span's patch (with the forms and sub-patch boxes the solver adds
    // to it) depends on the surface alone: it stays with the leaf, so a
    // kept tree serves every later curve from it. Past MAX_KEPT patches
    // under one root a patch serves this pair only.
    NK_XSS_PATCH* patch = sr->patch;
    if (!patch) {
        srf->node = sr->node;
        nk_xss_patch_span(srf, &patch, err);
        NK_SPANBOX* root = snode;
        while (root->parent)
            root = root->parent;
        NK_SBX_SPAN* rr = (NK_SBX_SPAN*)root->span;
        if (patch && patch->bez && !*err && rr->npatch < MAX_KEPT) {
            sr->patch = patch;
            ++rr->npatch;
        }
    }
    srf->node = srf->node0;
    NK_SURFACE* pb = patch ? patch->bez : nullptr;
    if (!*err && (!pb || !pd->bez))
        *err = 1;
    if (!*err) {
        // the Bezier boxes are no larger than the control-net boxes
        nk_box_copy(nk_ob_box(pd->bez), cnode->box, pd->dim);
        if (pb->box)
            nk_box_copy(pb->box, snode->box, 3);
        const double tol = rec->tol + KDIST;
        if (nk_box_box_dist2(cnode->box, snode->box, 3) <= tol * tol) {
            double pts[3 * 256];
            const int n = patch_points(pb, pts, 256);
            rec->ring = nullptr;
            rec->ply = pd;
            rec->patch = patch;
            if (n < (pb->mu + 1) * (pb->mv + 1) || nk_csx_line_sep(pd->bez, pts, n, tol))
                nk_csx_leaf_solve(rec, err);
        }
    }
    rec->ply = nullptr;
    rec->patch = nullptr;
    nk_free_ply_dat(&pd);
    if (patch != sr->patch)
        nk_xss_patch_free(&patch);
}

namespace {

// Whether the curve is one straight segment, with its ends: found on the
// first pair that needs it and kept for the rest of the walk.
struct Segment {
    int known = 0, straight = 0;
    double P0[3], P1[3];
};

void tree_pair(NK_SPANBOX* cnode, NK_SPANBOX* snode, int keep_c, int keep_s, NK_XCS_HEADER* xcs,
               Segment& seg, int* err)
{
    const double tol = xcs->eps + KDIST;
    const int dim = curve_dim(xcs);
    ++cnode->keep;
    ++snode->keep;
    bool near = nk_box_box_dist2(cnode->box, snode->box, 3) < tol * tol;
    if (near && !seg.known) {
        seg.straight = straight_curve(xcs->crv, seg.P0, seg.P1);
        seg.known = 1;
    }
    if (near && seg.straight)
        near = nk_box_seg_isect(snode->box, seg.P0, seg.P1, 3, tol) != 0;
    if (near) {
        NK_SPANBOX *cs[2], *ss[2];
        int nc = 0, ns = 0;
        const int c_leaf = nk_cbx_split(cnode, &nc, cs, dim);
        const int s_leaf = nk_sbx_split(xcs->srf, snode, &ns, ss);
        if (c_leaf < 0 || s_leaf < 0) {
            *err = 1;
        } else if (c_leaf == 1 && s_leaf == 1) {
            NK_CSX_WORK rec{tol, nullptr, nullptr, nullptr};
            nk_xcs_leaf_pair(cnode, snode, xcs->srf, &rec, err);
            if (*err)
                nk_free_csxd(&rec.ring);
            else
                nk_xcs_ring_add(xcs, &rec.ring);
        } else {
            if (s_leaf == 0 && nk_box_in_box(cnode->box, snode->box, 3)) {
                nc = 1;
                cs[0] = cnode;
            } else if (c_leaf == 0 && nk_box_in_box(snode->box, cnode->box, 3)) {
                ns = 1;
                ss[0] = snode;
            }
            for (int i = 0; i < nc && !*err; ++i)
                for (int j = 0; j < ns && !*err; ++j)
                    tree_pair(cs[i], ss[j], keep_c, keep_s, xcs, seg, err);
        }
    }
    --cnode->keep;
    --snode->keep;
    if (!keep_c)
        nk_free_cbx(cnode, dim);
    if (!keep_s)
        nk_free_sbx(snode);
}

} // namespace

void nk_xcs_tree_pair(NK_SPANBOX* cnode, NK_SPANBOX* snode, int keep_c, int keep_s,
                      NK_XCS_HEADER* xcs, int* err)
{
    Segment seg;
    tree_pair(cnode, snode, keep_c, keep_s, xcs, seg, err);
}

void nk_xcs_trees(NK_XCS_HEADER* xcs, NK_SPANBOX** ctree, NK_SPANBOX** stree, int keep_c,
                  int keep_s, int* err)
{
    *err = 0;
    if (!xcs || !xcs->crv || !xcs->srf)
        return;
    NK_CURVE* crv = xcs->crv;
    NK_SURFACE* srf = xcs->srf;
    const double tol = xcs->eps + KDIST;
    NK_MMBOX* cb = crv->box;
    NK_MMBOX* sbx = srf->box;
    if (cb && sbx && cb->max[0] >= cb->min[0] && sbx->max[0] >= sbx->min[0] &&
        nk_box_box_dist2(cb, sbx, 3) > tol * tol)
        return;
    NK_SPANBOX* croot = ctree && *ctree ? *ctree : nk_bld_cbx(crv);
    NK_SPANBOX* sroot = stree && *stree ? *stree : nk_bld_sbx(srf);
    if (ctree)
        *ctree = keep_c ? croot : nullptr;
    if (stree)
        *stree = keep_s ? sroot : nullptr;
    if (!croot || !sroot) {
        if (!keep_c)
            nk_free_cbx(croot, crv->dim);
        if (!keep_s)
            nk_free_sbx(sroot);
        *err = 1;
        return;
    }
    croot->keep = 0;
    sroot->keep = 0;
    nk_xcs_tree_pair(croot, sroot, keep_c, keep_s, xcs, err);
}
