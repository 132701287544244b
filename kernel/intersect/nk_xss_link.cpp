// nk_xss_link: the linking stage of the surface-surface intersection.
// Every overlapping leaf pair is closed into runs of points; a pair that
// cannot be closed directly is split (one piece cut in two), the points
// shared out, new points made where the cut line meets the intersection,
// and each half closed recursively. Points of a half that stays open go
// to the loose ring, which is joined in pairs before the chains are
// ordered.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The pieces one leaf pair may be cut into while it is closed. A crossing
// curve closes within a few dozen (185 at most over the boolean and
// fillet tests); a pair that needs many more lies on itself over an area
// the tolerance cannot resolve into curves, and each level of splitting
// would double the work up to the depth limit: the stage stops with an
// error instead. Counted in the work record, so that each trace keeps its
// own count.
const long kPiecesPerPair = 512;

}  // namespace

// Gives the deepest level of splitting for nk_xss_link_pair: twice the highest degree in u or v of
// the two surfaces, plus one if either is rational. A surface that passes nk_q_srf_prc counts as
// degree 5 whatever its mu and mv. Two polynomial bicubics give 6; with one of them rational the
// limit is 7.
int nk_xss_link_limit(NK_SURFACE* srfA, NK_SURFACE* srfB)
{
    int deg = 0;
    bool rat = false;
    for (NK_SURFACE* s : {srfA, srfB}) {
        deg = std::max(deg, nk_q_srf_prc(s) ? 5 : std::max(s->mu, s->mv));
        rat = rat || s->ratu != 0 || s->ratv != 0;
    }
    return 2 * deg + (rat ? 1 : 0);
}

// Overwrites the patch pointers without freeing them, so the record must not own patches when it
// comes here.
void nk_xss_subp_init(NK_SURFACE* srf, NK_SNODE* snode, NK_XSS_SUBP* ctx)
{
    ctx->split = 0;
    ctx->dir = -1;
    ctx->srf = srf;
    ctx->snode = snode;
    ctx->patch = nullptr;
    ctx->hpatch = nullptr;
}

// Releases both patches but not the surface or the node, which the record only refers to. A record
// with a borrowed patch must have that pointer cleared first, as nk_xss_link does.
void nk_xss_subp_free(NK_XSS_SUBP* ctx)
{
    if (!ctx)
        return;
    nk_srf_bez_free(&ctx->patch);
    nk_srf_bez_free(&ctx->hpatch);
}

// Cuts one piece at t and leaves it unchanged: half1 receives the part below t and half2 the part
// above. After a failure neither half holds a patch.
void nk_xss_subp_split(int which, int dir, double t, NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB,
                       NK_XSS_SUBP* half1, NK_XSS_SUBP* half2, int* err)
{
    NK_XSS_SUBP* c = which == 1 ? ctxB : ctxA;
    if (!c || !c->patch || (dir != 0 && dir != 1)) {
        nk_err_hook(5880, 1, 904, 2, err);
        return;
    }
    // The cut must fall inside the piece (not only its span): a cut
    // outside would extrapolate the patch.
    double lo[2], hi[2];
    nk_xss_patch_rect(c->patch, lo, hi);
    const double d = nk_tol.knot;
    // The test is written as a negation so that a NaN t is refused too. The margin leaves each
    // half wider than a rounding error: a piece over [0.25, 0.5] cannot be cut at 0.5.
    if (!(t >= lo[dir] + d && t <= hi[dir] - d)) {
        nk_err_hook(5880, 1, 904, 2, err);
        return;
    }
    nk_xss_subp_init(c->srf, c->snode, half1);
    nk_xss_subp_init(c->srf, c->snode, half2);
    NK_SURFACE* p = c->patch;
    // The split works in place, so half2 starts as a full copy that is trimmed to the upper part
    // while the lower part is written to half1.
    half2->patch = nk_srf_copy(p, nk_srf_bez_new(p->mu, p->mv, p->ratu, p->ratv, p->dim));
    half1->patch = nk_srf_bez_new(p->mu, p->mv, p->ratu, p->ratv, p->dim);
    // The split works on homogeneous rows for rational pieces itself.
    if (!half1->patch || !half2->patch ||
        !(dir == 0 ? nk_srf_bez_split_u(half2->patch, t, half1->patch)
                   : nk_srf_bez_split_v(half2->patch, t, half1->patch))) {
        nk_xss_subp_free(half1);
        nk_xss_subp_free(half2);
        nk_err_hook(5880, 2, 904, 2, err);
        return;
    }
    nk_set_sbox(half1->patch);
    nk_set_sbox(half2->patch);
    half1->split += 1;
    half1->dir = dir;
}

NK_XSS_PT* nk_xss_pt_copy(const NK_XSS_PT* pt)
{
    NK_XSS_PT* c = (NK_XSS_PT*)nk_bld_dbl(nullptr, nullptr, sizeof(NK_XSS_PT));
    if (c)
        nk_xss_pt_copy_to(pt, c);
    return c;
}

void nk_xss_pt_copy_to(const NK_XSS_PT* src, NK_XSS_PT* dst)
{
    *dst = *src;
    // The assignment also copied the links into the source's ring. Pointing them at the copy
    // itself makes it a ring of one, which can be joined elsewhere without disturbing the source.
    dst->next = dst->prev = dst;
}

// Empties pts into the two rings by the parameter in the cut direction. A point on the cut belongs
// to both halves: with t = 0.5, points at 0.3 and 0.7 go to lo and hi, while one at 0.5 goes to lo
// and a copy of it to hi.
void nk_xss_pts_split(int which, int dir, double t, NK_XSS_PT** pts, NK_XSS_PT** lo,
                      NK_XSS_PT** hi, int* err)
{
    if (which != 0 && which != 1) {
        nk_err_hook(5878, 1, 904, 2, err);
        return;
    }
    if (dir != 0 && dir != 1) {
        nk_err_hook(5878, 2, 904, 2, err);
        return;
    }
    *lo = *hi = nullptr;
    while (*pts) {
        NK_XSS_PT* p = *pts;
        nk_ring_cut(pts, p, p);
        const double x = nk_xss_pt_param(0, dir, which, p);
        if (x < t - 1e-10) {
            nk_ring_join(lo, p);
        } else if (x > t + 1e-10) {
            nk_ring_join(hi, p);
        } else {
            // The point is joined before the copy is made, so that if memory runs out it is still
            // in a ring the caller frees.
            nk_ring_join(lo, p);
            NK_XSS_PT* c = nk_xss_pt_copy(p);
            if (!c) {
                nk_err_hook(5878, 3, 904, 2, err);
                return;
            }
            nk_ring_join(hi, c);
        }
    }
}

void nk_xss_pts_unowned(NK_XSS_PT** ring, NK_XSS_PT** out)
{
    // The points are gathered first and moved afterwards, because cutting them out during the walk
    // would change the links the walk follows.
    std::vector<NK_XSS_PT*> gone;
    nk_rec_ring_each(*ring, [&](NK_XSS_PT* p) {
        if (!p->spair)
            gone.push_back(p);
    });
    for (NK_XSS_PT* p : gone) {
        nk_ring_cut(ring, p, p);
        nk_ring_join(out, p);
    }
}

// Hands the new cells of a crossing or seed to the inner pass's handling.
static void handle_cells(NK_XSS_CELL** fresh, NK_XSS_SPAIR* spair, NK_XSS_WORK* work,
                         NK_XSS_HEADER* hdr, double tol, int* err)
{
    if (*fresh)
        nk_xss_inner_pair(*fresh, spair, work, hdr, tol, err);
    nk_xss_free_cells(fresh);
}

// True only strictly inside the patch, by more than the knot tolerance; a point on a side or
// corner gives false.
static bool off_sides(const double* uv, NK_SURFACE* patch)
{
    double lo[2], hi[2];
    nk_xss_patch_rect(patch, lo, hi);
    const double d = nk_tol.knot;
    return uv[0] > lo[0] + d && uv[0] < hi[0] - d && uv[1] > lo[1] + d && uv[1] < hi[1] - d;
}

// Meets the cut line with the uncut piece. Each accepted hit puts a point into lo and one into hi,
// so that both halves can close on it, and hands its cells to the inner pass. Both halves are then
// seeded as well, even when the cut line met nothing.
void nk_xss_cut_points(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, int which, int dir, double t,
                       NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_SUBP* half1,
                       NK_XSS_SUBP* half2, NK_XSS_PT** lo, NK_XSS_PT** hi, NK_XSS_CELL** cells,
                       NK_XSS_SPAIR* spair, int* tagc, double tol, int* err)
{
    const bool cutB = which == 1;
    NK_XSS_SUBP* other = cutB ? ctxA : ctxB;
    const double dist = nk_tol.dist;
    NK_SPLINE* crv = dir == 0 ? nk_srf_bez_iso_u(1, half1->patch, nullptr)
                              : nk_srf_bez_iso_v(1, half1->patch, nullptr);
    if (!crv) {
        nk_err_hook(0, 1, 904, 2, err);
        return;
    }
    nk_xss_side_ctype(crv, dir, nk_srf_ana_kind(cutB ? half2->patch : half1->patch));
    const double t0 = *crv->node0->t, t1 = *crv->noden->t;
    NK_PLY_DAT* pd = nk_bld_ply_dat(3);
    NK_XSS_PATCH* cache = nullptr;
    NK_SURFACE* op = other->patch;
    op->node = op->node0;
    if (pd) {
        pd->bez = crv;
        // The work data now owns the curve. Clearing the local pointer keeps the error path below
        // from freeing it twice, yet still frees it there when pd could not be made.
        crv = nullptr;
        nk_xss_patch_span(op, &cache, err);
    }
    if (!pd || *err) {
        if (!pd)
            nk_err_hook(0, 1, 904, 2, err);
        nk_bs_bez_free(&crv);
        nk_free_ply_dat(&pd);
        nk_xss_patch_free(&cache);
        return;
    }
    NK_CSX_WORK rec{dist, pd, cache, nullptr};
    const int ana = nk_xss_side_ana(pd->bez, op);
    nk_csx_solve(&rec, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ana, err);
    nk_free_ply_dat(&pd);
    nk_xss_patch_free(&cache);
    NK_CSXD* ring = rec.ring;
    if (*err) {
        nk_free_csxd(&ring);
        return;
    }
    nk_rec_ring_each(ring, [&](NK_CSXD* H) {
        if (*err)
            return;
        // uvX lies on the cut piece, where one parameter is fixed at t and the other is the
        // curve's own: t = 0.5 and H->t = 0.2 give (0.5, 0.2) for dir 0 and (0.2, 0.5) for dir 1.
        // uvY lies on the uncut piece.
        double uvX[2] = {dir == 0 ? t : H->t, dir == 0 ? H->t : t};
        double uvY[2] = {H->uv[0], H->uv[1]};
        double* uvA = cutB ? uvY : uvX;
        double* uvB = cutB ? uvX : uvY;
        double d1 = 100.0 * dist, d2 = 100.0 * dist, d3 = 100.0 * dist;
        nk_xss_near_cell(*cells, H, &d1);
        nk_xss_near_pt(*lo, H, &d2);
        nk_xss_near_pt(*hi, H, &d3);
        // A hit counts only if it is tight, away from the ends of the cut line and off the sides
        // of the other piece. The distance tests drop hits already known: points on the cut were
        // put into both rings by nk_xss_pts_split and would otherwise appear twice.
        if (!(std::fabs(H->dist) < 0.1 * dist && d1 > 10.0 * dist && d2 > dist && d3 > dist &&
              std::fabs(H->t - t0) > nk_tol.knot && std::fabs(H->t - t1) > nk_tol.knot &&
              off_sides(uvY, op)))
            return;
        int fa[4] = {}, fb[4] = {};
        if (!nk_xss_pole_sides(ctxA->patch, uvA, fa) && !nk_xss_pole_sides(ctxB->patch, uvB, fb)) {
            // Both points of a crossing carry the same tag. The counter moves on only once a point
            // has been made, so a crossing without points uses up no tag here.
            const int tag = *tagc + 1;
            NK_XSS_SUBP* half[2] = {half1, half2};
            for (int i = 0; i < 2 && !*err; ++i) {
                NK_SURFACE* pA = cutB ? ctxA->patch : half[i]->patch;
                NK_SURFACE* pB = cutB ? half[i]->patch : ctxB->patch;
                // The cut is the upper side of half1 and the lower side of half2, so the two
                // points get opposite side numbers: 1 and 3 for a cut in u, 2 and 0 for a cut in
                // v.
                const int side = i == 0 ? (dir == 0 ? 1 : 2) : (dir == 0 ? 3 : 0);
                NK_XSS_PT* p = nk_xss_side_pt(pA, pB, pA->node0, pB->node0, cutB ? 0 : 1, side,
                                              H, uvA, uvB, spair, tag, err);
                if (p) {
                    *tagc = tag;
                    nk_ring_join(i == 0 ? lo : hi, p);
                }
            }
            if (*err)
                return;
        }
        NK_XSS_CELL* fresh = nullptr;
        nk_xss_cnorm_pt(ctxA->patch, ctxB->patch, uvA, uvB, &fresh, tagc);
        handle_cells(&fresh, spair, work, hdr, tol, err);
    });
    nk_free_csxd(&ring);
    NK_XSS_SUBP* half[2] = {half1, half2};
    for (int w = 0; w < 2 && !*err; ++w) {
        NK_SURFACE* pA = cutB ? ctxA->patch : half[w]->patch;
        NK_SURFACE* pB = cutB ? half[w]->patch : ctxB->patch;
        // One place more than the control points of both pieces together: 1 + 16 + 16 = 33 for two
        // bicubics. The loop below also stops at this size, whatever count comes back.
        const size_t room = 1 + (size_t)(pA->mu + 1) * (pA->mv + 1) + (size_t)(pB->mu + 1) * (pB->mv + 1);
        std::vector<double> uA(room), vA(room), uB(room), vB(room);
        const int n = nk_xss_pln_seeds(pA, pB, uA.data(), vA.data(), uB.data(), vB.data(), err);
        for (int k = 0; k < n && k < (int)room && !*err; ++k) {
            const double a[2] = {uA[k], vA[k]}, b[2] = {uB[k], vB[k]};
            NK_XSS_CELL* fresh = nullptr;
            nk_xss_cnorm_pt(pA, pB, a, b, &fresh, tagc);
            handle_cells(&fresh, spair, work, hdr, tol, err);
        }
    }
}

// Closes a pair directly or by halves. The status is 0 when closed, 1 when a half stayed open, 2
// when no cut was found and 6 at the depth limit. With 2 and 6 the open points are still in pts
// for the caller to take over; once a cut is made, pts is empty and its points are dealt with
// here.
void nk_xss_link_pair(int depth, int limit, NK_XSS_WORK* work, NK_XSS_HEADER* hdr,
                      NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_PT** pts, double tol,
                      NK_XSS_CELL** cells, NK_XSS_PSEG** pseg0, NK_XSS_SPAIR* spair, int* tagc,
                      int* status, int* err)
{
    ++depth;
    // The depth is raised first, so a limit of 6 lets levels 1 to 6 run and stops the seventh. The
    // fixed 16 is needed because the limit can grow on the way down.
    if (depth > limit || depth > 16) {
        *status = 6;
        return;
    }
    if (work) {
        if (work->link_cuts >= kPiecesPerPair) {
            nk_err_hook(5880, 3, 904, 2, err);
            return;
        }
        // Counts every call of the recursion that passes the depth test, the first included, and
        // is not lowered on return: it measures the whole tree of pieces, not its depth.
        ++work->link_cuts;
    }
    *status = 0;
    NK_XSS_SUBP half1 = {0, -1, nullptr, nullptr, nullptr, nullptr};
    NK_XSS_SUBP half2 = half1;
    NK_XSS_PT *lo = nullptr, *hi = nullptr;
    auto finish = [&]() {
        nk_xss_subp_free(&half1);
        nk_xss_subp_free(&half2);
        nk_free_xss_pts(&lo);
        nk_free_xss_pts(&hi);
    };
    const int done = nk_xss_close_pair(depth, limit, work, ctxA, ctxB, pts, tol, spair, pseg0,
                                       tagc, err);
    if (*err || done)
        return;
    int which = 0, dir = 0;
    double t = 0.0;
    const int f = nk_xss_split_choice(ctxA, ctxB, spair, pts, &which, &dir, &t, err);
    if (*err)
        return;
    if (f == 0) {
        *status = 2;
        return;
    }
    nk_xss_subp_split(which, dir, t, ctxA, ctxB, &half1, &half2, err);
    if (*err)
        return finish();
    nk_xss_pts_split(which, dir, t, pts, &lo, &hi, err);
    if (*err)
        return finish();
    // Must follow the sharing out, since new crossings are checked against lo and hi, and precede
    // the recursion, since the halves need these points to close.
    nk_xss_cut_points(work, hdr, which, dir, t, ctxA, ctxB, &half1, &half2, &lo, &hi, cells,
                      spair, tagc, tol, err);
    if (*err)
        return finish();
    // This cut is not charged against the depth: the extra level offsets the one the halves use
    // up. The limit is passed by value, so the caller's own stays as it was.
    if (f == 2)
        ++limit;
    int s1 = 0, s2 = 0;
    nk_xss_link_pair(depth, limit, work, hdr, which == 1 ? ctxA : &half1,
                     which == 1 ? &half1 : ctxB, &lo, tol, cells, pseg0, spair, tagc, &s1, err);
    if (*err)
        return finish();
    nk_xss_link_pair(depth, limit, work, hdr, which == 1 ? ctxA : &half2,
                     which == 1 ? &half2 : ctxB, &hi, tol, cells, pseg0, spair, tagc, &s2, err);
    if (*err)
        return finish();
    // A half that was cut further has already emptied its ring, so what is left here comes from a
    // half that stopped uncut. The pointer is cleared because finish would otherwise free points
    // that now belong to the loose ring.
    if (s1 && lo) {
        nk_ring_join(&work->pts, lo);
        lo = nullptr;
    }
    if (s2 && hi) {
        nk_ring_join(&work->pts, hi);
        hi = nullptr;
    }
    *status = s1 || s2 ? 1 : 0;
    finish();
}

// Runs over the leaves of the first tree and the pairs listed at each, links every pair that has
// patches and a pair record, then joins the loose points and orders the chains. It does nothing if
// an error is already set.
void nk_xss_link(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, double tol, int* tagc, int* err)
{
    if (!work || !hdr || !err || *err || !work->treeA || !work->treeB)
        return;
    const int m = nk_xss_link_limit(work->srfA, work->srfB);
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(work->treeA); l; l = nk_xss_next_leaf(l))
        for (NK_XSS_PAIR* e = l->pairs; e; e = e->next) {
            if (!nk_tick(0)) {
                *err = -1;
                return;
            }
            if (!e->other || !l->patch || !e->other->patch)
                continue;
            NK_XSS_SPAIR* sp = nullptr;
            nk_xss_spair_get(work, l->snode, e->other->snode, &sp);
            if (!sp)
                continue;
            NK_XSS_SUBP ctxA, ctxB;
            nk_xss_subp_init(work->srfA, l->snode, &ctxA);
            nk_xss_subp_init(work->srfB, e->other->snode, &ctxB);
            ctxA.patch = nk_xss_patch_bez(l->patch);
            ctxB.patch = nk_xss_patch_bez(e->other->patch);
            if (!ctxA.patch || !ctxB.patch)
                continue;
            nk_set_sbox(ctxA.patch);
            nk_set_sbox(ctxB.patch);
            int status = 0;
            // The count is per leaf pair; without the reset, earlier pairs would use up the
            // allowance of later ones.
            work->link_cuts = 0;
            nk_xss_link_pair(0, m, work, hdr, &ctxA, &ctxB, &sp->pts, tol, &sp->cells,
                             &hdr->pseg0, sp, tagc, &status, err);
            // The borrowed patches stay with the leaves' caches.
            ctxA.patch = ctxB.patch = nullptr;
            nk_xss_subp_free(&ctxA);
            nk_xss_subp_free(&ctxB);
            if (*err)
                return;
            // Points the pair could not close join the loose ring, where the
            // final join still sees them.
            if (status != 0 && sp->pts) {
                nk_ring_join(&work->pts, sp->pts);
                sp->pts = nullptr;
            }
        }
    nk_xss_join_loose(work, hdr, err);
    // -1 is the code set above when nk_tick ends the work; the chains are then left unordered.
    if (*err == -1)
        return;
    nk_xss_psegs_order(work, hdr, err);
}
