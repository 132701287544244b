// nk_xss: the kernel's surface-by-surface intersection entry. Cheap
// rejection by boxes and planes first, then closed forms for analytic and
// coplanar pairs, then the general pipeline on one work record: patch
// trees, subdivision, inner and boundary tracing, linking, fitting, rescue
// of boundary points, and the hand-over of the curves and points into the
// caller's result header. The result lists end up as maximal connected
// chains.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_o_recring.h"
#include "src/zk_print.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>
#include <cstring>

// ---- rejection and the coplanar case -------------------------------------------

// 0 when surface a is planar and box b stays farther than d from its plane.
static int plane_apart(NK_SURFACE* a, const NK_MMBOX* b, double d)
{
    double P[3], N[3];
    // A surface that is not planar gives false here, so this test rejects nothing for it. True
    // means that the plane was found and the whole box lies beyond d from it.
    return nk_q_srf_planar(a, nk_tol.dist, P, N) && !nk_box_plane_near(P, N, b, d);
}

// Returns 1 when the pair may still meet and 0 when it can be skipped. A 1 proves no contact: it
// only says that neither the boxes nor the planes separate the surfaces. A missing box also gives
// 0.
int nk_xss_box_test(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol)
{
    const NK_MMBOX* a = nk_ob_box(srfA);
    const NK_MMBOX* b = nk_ob_box(srfB);
    if (!a || !b || !nk_box_near(a, b, tol, 3))
        return 0;
    // Planarity is itself accepted within nk_tol.dist, so a surface may stray that far from the
    // plane found for it. The plane test needs this extra margin, or it could drop a pair that
    // touches within tol.
    const double d = tol + nk_tol.dist;
    if (plane_apart(srfA, b, d) || plane_apart(srfB, a, d))
        return 0;
    return 1;
}

// Returns 1 once the pair is recognised as coplanar, even if the region step then sets *err, so
// the caller has to look at *err before the answer.
int nk_xss_coplanar(NK_XSS_3D_HEADER* xss3d, double tol, int* err)
{
    if (!xss3d || !nk_xss_box_test(xss3d->srfA, xss3d->srfB, tol))
        return 0;
    double P[3], N[3];
    // The first call fills P and N with the plane of srfA and the second tests srfB against that
    // plane, so the two operands cannot be swapped.
    if (!nk_q_srf_planar(xss3d->srfA, nk_tol.dist, P, N) ||
        !nk_q_srf_in_plane(xss3d->srfB, nk_tol.dist, P, N))
        return 0;
    nk_xss_ovl_region(xss3d, tol, err);
    return 1;
}

// ---- results ----------------------------------------------------------------------

// Adds crv after the list's current entry (the list made when missing).
static void list_add(NK_CRVS_LIST** list, NK_CURVE* crv)
{
    if (!*list) {
        *list = nk_bld_crvl(crv);
        // Makes the first entry current, so that the next curve goes in behind it.
        if (*list)
            (*list)->crvs = (*list)->crvs0;
        return;
    }
    NK_CRVS_LIST* l = *list;
    NK_CRVS* cur = l->crvs;
    // With no current entry, walk to the last one so that the curve is appended. On an empty list
    // cur stays null and the new entry becomes the head below.
    if (!cur)
        for (cur = l->crvs0; cur && cur->next;)
            cur = cur->next;
    NK_CRVS* c = nk_bld_crvs(cur ? cur->next : nullptr, cur, crv);
    if (!c)
        return;
    if (!l->crvs0)
        l->crvs0 = c;
    // Moving the current entry along keeps the order of insertion: curves 1, 2 and 3 added in turn
    // are linked as 1, 2, 3.
    l->crvs = c;
    ++l->n;
}

// Curves are added to the lists the caller already has, while the points replace x_pts. With copy
// set, the segments keep their curves and hdr can still be freed whole; without it the curves move
// to the lists.
void nk_xss_results(NK_XSS_3D_HEADER* xss3d, NK_XSS_HEADER* hdr, int copy)
{
    if (!xss3d || !hdr)
        return;
    nk_rec_ring_each(hdr->cseg0, [&](NK_XSS_CSEG* s) {
        NK_CURVE* crv = copy ? nk_crv_copy(s->crv, nullptr) : s->crv;
        // The list takes over this curve, so the segment must let go of it or two owners would
        // hold it.
        if (!copy)
            s->crv = nullptr;
        if (!crv)
            return;
        // A value of 10 or -10 in one of the four fields is enough to send the curve to x_crvs_ov.
        const bool ov = std::abs(s->lhsA) == 10 || std::abs(s->rhsA) == 10 ||
                        std::abs(s->lhsB) == 10 || std::abs(s->rhsB) == 10;
        list_add(ov ? &xss3d->x_crvs_ov : &xss3d->x_crvs, crv);
    });
    const int n = nk_rec_ring_count(hdr->refpt0);
    if (n < 1)
        return;
    NK_CP_LIST* pts = nk_bld_cp_list(nullptr, nullptr, n, 3);
    if (!pts)
        return;
    // The old points are released only after the new list exists, so a failed build, like an empty
    // ring, leaves x_pts as it was.
    nk_free((void**)&xss3d->x_pts);
    xss3d->x_pts = pts;
    NK_CPOINT* cp = pts->cp1;
    nk_rec_ring_each(hdr->refpt0, [&](NK_XSS_REFPT* r) {
        if (!cp)
            return;
        nk_v_copy(r->Va, cp->Pw, 3);
        cp = cp->next;
    });
}

// ---- rescue of boundary points ----------------------------------------------------

int nk_xss_span_on_bnd(NK_SURFACE* srf, NK_SNODE* snode)
{
    if (!srf || !snode || (srf->formu > 0 && srf->formv > 0))
        return 0;
    const NK_SNODE* un = snode->unext;
    const NK_SNODE* vn = snode->vnext;
    // Pole values 1 and 3 mark the low end as collapsed, and values above 1 the high end. With
    // poleu 1 the low u side is ruled out but the high one still counts; with 3 both are ruled
    // out.
    const bool minpole_u = srf->poleu == 1 || srf->poleu == 3;
    const bool minpole_v = srf->polev == 1 || srf->polev == 3;
    if (snode->v == srf->node0->v && !minpole_v && srf->formv == 0)
        return 1;
    if (un && un->u == srf->noden->u && srf->poleu <= 1 && srf->formu == 0)
        return 1;
    if (vn && vn->v == srf->noden->v && srf->polev <= 1 && srf->formv == 0)
        return 1;
    if (snode->u == srf->node0->u && !minpole_u && srf->formu == 0)
        return 1;
    return 0;
}

// Whether side (0..3) of the span at snode lies on an open domain side;
// by_form tests the direction's form alone.
static bool side_on_bnd(NK_SURFACE* srf, NK_SNODE* snode, int side, bool by_form)
{
    const bool v_side = side == 0 || side == 2;
    if ((v_side ? srf->formv : srf->formu) != 0)
        return false;
    if (by_form)
        return true;
    return nk_xss_side_on_dom(srf, snode, side) != 0;
}

// Turns the place of a segment end on its span into at most two sides to test, and returns 1 if
// one of them is on an open side of the domain. An onbnd of 0 settles it at once.
int nk_xss_end_on_bnd(NK_SURFACE* srf, NK_SNODE* snode, int onbnd, int corner, int side,
                      int pole)
{
    if (!onbnd || !srf || !snode)
        return 0;
    int sides[2] = {-1, -1};
    bool by_form = false;
    if (!pole) {
        if (side >= 0) {
            sides[0] = side;
        } else if (corner >= 0) {
            // A corner belongs to the side of the same number and the one before it, modulo 4:
            // corner 0 gives sides 0 and 3, corner 2 gives sides 2 and 1.
            sides[0] = corner;
            sides[1] = (corner + 3) % 4;
        }
    } else if (side >= 0) {
        // At a pole the two neighbouring sides are tested instead: side 0 gives 1 and 3. They run
        // in the other parameter direction, and only its form is asked for, not whether the span
        // reaches the domain's edge.
        sides[0] = (side + 1) % 4;
        sides[1] = (side + 3) % 4;
        by_form = true;
    }
    for (int s : sides)
        if (s >= 0 && side_on_bnd(srf, snode, s, by_form))
            return 1;
    return 0;
}

// Tells whether a traced branch already passes within eps of the midpoint between the segment's
// points on A and B. Only stored branch points are compared, not the stretches between them.
int nk_xss_near_pseg(const NK_XSS_BSEG* seg, NK_XSS_PSEG* pseg0, double eps)
{
    double M[3];
    nk_v_mid(seg->PA, seg->PB, M, 3);
    bool near = false;
    nk_rec_ring_each(pseg0, [&](NK_XSS_PSEG* c) {
        nk_rec_ring_each(c->pt0, [&](NK_XSS_PT* p) {
            if (nk_v_dist_sq(p->P, M, 3) <= eps * eps)
                near = true;
        });
    });
    return near ? 1 : 0;
}

NK_XSS_REFPT* nk_xss_near_refpt(const NK_XSS_BSEG* seg, NK_XSS_REFPT* refpt0, double eps)
{
    double M[3];
    nk_v_mid(seg->PA, seg->PB, M, 3);
    NK_XSS_REFPT* found = nullptr;
    nk_rec_ring_each(refpt0, [&](NK_XSS_REFPT* r) {
        double X[3];
        nk_v_mid(r->Va, r->Vb, X, 3);
        // The first point within eps in ring order wins, which need not be the nearest.
        if (!found && nk_v_dist_sq(X, M, 3) <= eps * eps)
            found = r;
    });
    return found;
}

// Returns 0 when the segment adds nothing, 1 when a nearby point is less exact than it, and 2 when
// no point is near. The answers 1 and 2 are also given when the normals then prevent a write, so
// they do not prove that the ring changed.
int nk_xss_seg_to_pt(NK_XSS_BSEG* seg, NK_XSS_HEADER* hdr)
{
    // Written as a negated comparison so that a NaN distance is turned away too.
    if (!seg || !hdr || !(seg->dist < hdr->eps))
        return 0;
    if (nk_xss_near_pseg(seg, hdr->pseg0, hdr->eps))
        return 0;
    NK_XSS_REFPT* found = nk_xss_near_refpt(seg, hdr->refpt0, hdr->eps);
    // On a tie the existing point stays: only a strictly smaller distance replaces it.
    if (found && found->dist <= seg->dist)
        return 0;
    const int answer = found ? 1 : 2;
    double P[3], NA[3], NB[3];
    if (nk_srf_pt_norm(seg->uvA[0], seg->uvA[1], hdr->srfA, P, NA) < 0 ||
        nk_srf_pt_norm(seg->uvB[0], seg->uvB[1], hdr->srfB, P, NB) < 0)
        return answer;
    // For unit normals 0.999 is an angle of about 2.6 degrees. The absolute value makes opposed
    // normals count as parallel.
    if (std::fabs(nk_v_dot(NA, NB, 3)) >= 0.999)
        return answer;  // the surfaces touch there
    if (!found) {
        nk_xss_add_refpt(&hdr->refpt0, seg->tag, seg->PA, seg->PB, seg->uvA, seg->uvB, seg->dist,
                         0);
    } else {
        // The record is overwritten in place, so the ring keeps its length and no second point
        // appears within eps.
        found->V_id = seg->tag;
        nk_v_copy(seg->PA, found->Va, 3);
        nk_v_copy(seg->PB, found->Vb, 3);
        nk_v_copy(seg->uvA, found->pVa, 2);
        nk_v_copy(seg->uvB, found->pVb, 2);
        found->dist = seg->dist;
        found->ptype = 0;
    }
    return answer;
}

void nk_xss_bnd_pts(NK_XSS_HEADER* hdr, NK_XSS_WORK* work)
{
    if (!hdr || !work)
        return;
    NK_SURFACE* A = work->srfA;
    NK_SURFACE* B = work->srfB;
    // Surfaces closed in both directions have no open side, so there is no boundary point to look
    // for.
    if (A->formu > 0 && A->formv > 0 && B->formu > 0 && B->formv > 0)
        return;
    // Walks the leaves of tree A alone; the pairs of each leaf lead to the matching spans of B.
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(work->treeA); l; l = nk_xss_next_leaf(l))
        for (NK_XSS_PAIR* e = l->pairs; e; e = e->next) {
            NK_SNODE* sA = l->snode;
            NK_SNODE* sB = e->other->snode;
            const int fA = nk_xss_span_on_bnd(A, sA), fB = nk_xss_span_on_bnd(B, sB);
            if (!fA && !fB)
                continue;
            NK_XSS_SPAIR* sp = nullptr;
            nk_xss_spair_get(work, sA, sB, &sp);
            if (!sp)
                continue;
            nk_rec_ring_each(sp->segs, [&](NK_XSS_BSEG* s) {
                const int eA = nk_xss_end_on_bnd(A, sA, fA, s->cornerA, s->sideA, s->poleA);
                const int eB = nk_xss_end_on_bnd(B, sB, fB, s->cornerB, s->sideB, s->poleB);
                // One surface with the end on its boundary is enough, but the end must also be a
                // span corner on at least one of the two.
                if ((eA || eB) && (s->cornerA != -1 || s->cornerB != -1))
                    nk_xss_seg_to_pt(s, hdr);
            });
        }
}

// ---- the drivers ------------------------------------------------------------------

void nk_xss_work_init(NK_XSS_3D_HEADER* xss3d, double tol, NK_XSS_WORK* work,
                      NK_XSS_HEADER* hdr)
{
    // Clearing comes before the assignments and leaves the trees and rings null, so nk_xss_general
    // can run its cleanup even when no pass was started.
    std::memset(work, 0, sizeof(NK_XSS_WORK));
    work->srfA = xss3d->srfA;
    work->srfB = xss3d->srfB;
    work->tol = tol;
    work->ftol = xss3d->ftol;
    std::memset(hdr, 0, sizeof(NK_XSS_HEADER));
    hdr->rec = NK_XSS_HEADER_ID;
    hdr->srfA = xss3d->srfA;
    hdr->srfB = xss3d->srfB;
    hdr->eps = tol;
    hdr->ftol = xss3d->ftol;
}

// Each pass builds on what the one before left in work and hdr, so the order is fixed. Returns 1
// only if all of them ran; a missing tree gives 0 without setting *err here.
int nk_xss_trace_passes(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, double tol, NK_MMBOX* box,
                        int* tagc, int* err)
{
    nk_xss_trees(work->srfA, work->srfB, box, tol, &work->treeA, &work->treeB, err);
    if (*err || !work->treeA || !work->treeB)
        return 0;
    nk_xss_subdiv(work, tol, err);
    if (*err)
        return 0;
    nk_free_xss_chain(&work->cands);
    nk_xss_trace_inner(work, hdr, tol, tagc, err);
    if (*err)
        return 0;
    nk_xss_trace_bnd(work, tol, tagc, err);
    if (*err)
        return 0;
    nk_xss_link(work, hdr, tol, tagc, err);
    return *err ? 0 : 1;
}

int nk_xss_passes(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, double tol, NK_MMBOX* box, int fit,
                  int* tagc, int* err)
{
    if (!nk_xss_trace_passes(work, hdr, tol, box, tagc, err))
        return 0;
    nk_xss_fit_branches(work, hdr, tagc, fit, err);
    if (*err)
        return 0;
    // Comes last because it compares against the branches in hdr->pseg0: run before tracing, it
    // would add points that a branch already covers. It also still needs the trees held by work.
    nk_xss_bnd_pts(hdr, work);
    return 1;
}

// *err is not reset here, so it must be 0 on entry. Results are handed over only after all passes
// succeed, and both records are released on either path.
void nk_xss_general(NK_XSS_3D_HEADER* xss3d, double tol, NK_MMBOX* box, int fit, int* err)
{
    if (!xss3d || !err)
        return;
    NK_XSS_WORK work;
    NK_XSS_HEADER hdr;
    nk_xss_work_init(xss3d, tol, &work, &hdr);
    int tagc = 1;
    if (nk_xss_box_test(work.srfA, work.srfB, tol) &&
        nk_xss_passes(&work, &hdr, tol, box, fit, &tagc, err))
        nk_xss_results(xss3d, &hdr, 1);
    nk_xss_free_work(&work);
    nk_xss_free_segs(&hdr);
}

// Gathers the curves of *list into connected chains, each reparametrised
// from 0, back into the same list.
static void chain_list(NK_CRVS_LIST* list)
{
    if (!list || list->n < 1)
        return;
    NK_CURVE* all = nk_crvs_to_crv(list);
    if (!all)
        return;
    all->form = -1;
    nk_crv_split_conn(0.0, all, 1, &list);
    nk_free_crv(&all);
}

// Tries the analytic forms, then the coplanar case, then the general pipeline; the first that
// reports the pair as handled ends the search. A surface paired with itself, or a negative or NaN
// tol, returns without results.
void nk_x_srf_srf_3d(NK_XSS_3D_HEADER* xss3d, double tol, NK_MMBOX* box, int fit, int* err)
{
    if (!xss3d || !err || xss3d->srfA == xss3d->srfB || !(tol >= 0.0))
        return;
    // Even tol 0 leaves a working tolerance of nk_tol.dist. The box test adds the same amount
    // again for its planes, so their margin is tol plus twice nk_tol.dist.
    const double wtol = tol + nk_tol.dist;
    if (!nk_xss_box_test(xss3d->srfA, xss3d->srfB, wtol))
        return;
    const int ana = nk_xss_ana(xss3d, wtol, err);
    if (*err)
        return;
    if (!ana) {
        const int cop = nk_xss_coplanar(xss3d, wtol, err);
        if (*err)
            return;
        if (!cop)
            nk_xss_general(xss3d, wtol, box, fit, err);
    }
    if (*err)
        return;
    // Chaining covers the whole list, so curves the caller had in it before the call are joined
    // along with the new ones.
    chain_list(xss3d->x_crvs);
    chain_list(xss3d->x_crvs_ov);
}
