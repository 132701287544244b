// nk_xss_bld: the records of a surface-surface intersection: the two
// result headers, the rings of parameter segments (with their marched
// points), curve segments (with their curves) and reference points, their
// builders and their freers.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>

// Builds, links and frees the records that pass between the stages of an intersection. Rings are
// circular and doubly linked, so the adders take the address of the head pointer and append to the
// ring behind it. The builders keep the pointers they are given, and the ring freers release what
// hangs on each record: points on parameter segments, curves on curve segments, boxes on cells. A
// builder that runs out of memory returns null.
NK_XSS_HEADER* nk_bld_xss_header(NK_SURFACE* srfA, NK_SURFACE* srfB, double eps, double ftol,
                                 NK_XSS_PSEG* pseg0, NK_XSS_CSEG* cseg0, NK_XSS_REFPT* refpt0)
{
    NK_XSS_HEADER* x = (NK_XSS_HEADER*)nk_new(NK_XSS_HEADER_ID);
    if (!x)
        return nullptr;
    x->srfA = srfA;
    x->srfB = srfB;
    x->eps = eps;
    x->ftol = ftol;
    x->pseg0 = pseg0;
    x->cseg0 = cseg0;
    x->refpt0 = refpt0;
    return x;
}

NK_XSS_3D_HEADER* nk_bld_xss3d_header(NK_SURFACE* srfA, NK_SURFACE* srfB,
                                      NK_CRVS_LIST* x_crvs, NK_CP_LIST* x_pts,
                                      NK_CRVS_LIST* x_crvs_ov, double ftol)
{
    NK_XSS_3D_HEADER* x = (NK_XSS_3D_HEADER*)nk_new(NK_XSS_3D_HEADER_ID);
    if (!x)
        return nullptr;
    x->srfA = srfA;
    x->srfB = srfB;
    x->ftol = ftol;
    // Missing lists become empty ones, so that readers can always walk them.
    x->x_crvs = x_crvs ? x_crvs : nk_bld_crvl(nullptr);
    x->x_pts = x_pts;
    if (!x_pts) {
        // The empty point list needs a dimension: the larger of the two surfaces' when both are
        // given, otherwise 3.
        const int dim = srfA && srfB ? std::max(srfA->dim, srfB->dim) : 3;
        x->x_pts = nk_bld_cp_list(nullptr, nullptr, 0, dim);
    }
    x->x_crvs_ov = x_crvs_ov ? x_crvs_ov : nk_bld_crvl(nullptr);
    if (!x->x_crvs || !x->x_pts || !x->x_crvs_ov) {
        // Out of memory: the caller keeps the lists it gave.
        if (x->x_crvs == x_crvs)
            x->x_crvs = nullptr;
        if (x->x_pts == x_pts)
            x->x_pts = nullptr;
        if (x->x_crvs_ov == x_crvs_ov)
            x->x_crvs_ov = nullptr;
        // Only lists made here are still attached and go with the header. The return below hands
        // back x as nk_free leaves it, so it relies on nk_free clearing the pointer.
        nk_free((void**)&x);
    }
    return x;
}

// The segment takes over the point chain at pt0, which its freers release. pt1 gets no release of
// its own, so it should point into that same chain.
NK_XSS_PSEG* nk_xss_add_pseg(NK_XSS_PSEG** ring, NK_XSS_PT* pt0, NK_XSS_PT* pt1, int lhsA,
                             int rhsA, int lhsB, int rhsB)
{
    NK_XSS_PSEG* r = nk_rec_ring_append(ring);
    if (!r)
        return nullptr;
    r->pt0 = pt0;
    r->pt1 = pt1;
    r->lhsA = lhsA;
    r->rhsA = rhsA;
    r->lhsB = lhsB;
    r->rhsB = rhsB;
    return r;
}

// From here on the segment owns the three curves, which are freed with it. On a null return
// nothing was taken over and the caller must still free them.
NK_XSS_CSEG* nk_xss_add_seg(NK_XSS_CSEG** ring, int V_id0, int V_id1, NK_CURVE* crv,
                            NK_CURVE* pcrvA, NK_CURVE* pcrvB, int tan0, int tan1, int lhsA,
                            int rhsA, int lhsB, int rhsB)
{
    NK_XSS_CSEG* r = nk_rec_ring_append(ring);
    if (!r)
        return nullptr;
    r->V_id0 = V_id0;
    r->V_id1 = V_id1;
    r->crv = crv;
    r->pcrvA = pcrvA;
    r->pcrvB = pcrvB;
    r->tan0 = tan0;
    r->tan1 = tan1;
    r->lhsA = lhsA;
    r->rhsA = rhsA;
    r->lhsB = lhsB;
    r->rhsB = rhsB;
    return r;
}

// Coordinates are copied into the record, so the arrays may be temporary. A null array is stored
// as zeros.
NK_XSS_REFPT* nk_xss_add_refpt(NK_XSS_REFPT** ring, int V_id, const double* Va,
                               const double* Vb, const double* pVa, const double* pVb,
                               double dist, int ptype)
{
    NK_XSS_REFPT* r = nk_rec_ring_append(ring);
    if (!r)
        return nullptr;
    r->V_id = V_id;
    for (int i = 0; i < 3; ++i) {
        r->Va[i] = Va ? Va[i] : 0.0;
        r->Vb[i] = Vb ? Vb[i] : 0.0;
    }
    for (int i = 0; i < 2; ++i) {
        r->pVa[i] = pVa ? pVa[i] : 0.0;
        r->pVb[i] = pVb ? pVb[i] : 0.0;
    }
    r->dist = dist;
    r->ptype = ptype;
    return r;
}

int nk_xss_free_segs(NK_XSS_HEADER* xss)
{
    if (!xss)
        return 0;
    nk_xss_free_psegs(&xss->pseg0);
    nk_rec_ring_free(&xss->cseg0, [](NK_XSS_CSEG* s) {
        nk_free((void**)&s->crv);
        nk_free((void**)&s->pcrvA);
        nk_free((void**)&s->pcrvB);
    });
    nk_rec_ring_free(&xss->refpt0);
    return 0;
}

void nk_free_xss_pts(NK_XSS_PT** pt0)
{
    nk_rec_ring_free(pt0);
}

// Takes one segment out of its ring and frees it with its points. While other records remain, pass
// a copy of the pointer and not the ring's head variable, because the variable given is the one
// handed to the deallocator.
int nk_xss_free_pseg(NK_XSS_PSEG** pseg)
{
    if (!pseg || !*pseg)
        return 0;
    NK_XSS_PSEG* s = *pseg;
    if (s->next != s) {
        s->prev->next = s->next;
        s->next->prev = s->prev;
    }
    nk_free_xss_pts(&s->pt0);
    nk_mem_free((void**)pseg, sizeof(NK_XSS_PSEG));
    return 0;
}

void nk_xss_free_psegs(NK_XSS_PSEG** pseg0)
{
    nk_rec_ring_free(pseg0, [](NK_XSS_PSEG* s) { nk_free_xss_pts(&s->pt0); });
}

// ---- cells --------------------------------------------------------------------

NK_XSS_CELL* nk_xss_bld_cell0(NK_XSS_CELL* next, NK_XSS_CELL* prev)
{
    NK_XSS_CELL* c = (NK_XSS_CELL*)nk_bld_dbl(next, prev, sizeof(NK_XSS_CELL));
    if (!c)
        return nullptr;
    c->tag = -1;
    c->length = -1.0;
    return c;
}

NK_XSS_CELL* nk_xss_cell_push(NK_XSS_CELL** ring)
{
    if (!ring)
        return nullptr;
    // The new cell goes between the last cell and the head, which makes it the new last one; the
    // head changes only when the ring was empty.
    NK_XSS_CELL* c = nk_xss_bld_cell0(*ring, *ring ? (*ring)->prev : nullptr);
    if (c && !*ring)
        *ring = c;
    return c;
}

NK_XSS_CELL* nk_xss_cell_append(NK_XSS_PCLASS* pclass)
{
    return pclass ? nk_xss_cell_push(&pclass->cells) : nullptr;
}

NK_XSS_CELL* nk_xss_bld_cell(NK_XSS_CELL** ring, int mark, int tag, const double* P0,
                             const double* P1, const double* N0, const double* N1,
                             const double* uvA0, const double* uvB0, const double* uvA1,
                             const double* uvB1)
{
    NK_XSS_CELL* c = nk_xss_cell_push(ring);
    if (!c)
        return nullptr;
    c->mark = mark;
    c->tag = tag;
    nk_v_copy(P0, c->P0, 3);
    nk_v_copy(P1, c->P1, 3);
    nk_v_copy(N0, c->N0, 3);
    nk_v_copy(N1, c->N1, 3);
    nk_v_copy(uvA0, c->uvA0, 2);
    nk_v_copy(uvB0, c->uvB0, 2);
    nk_v_copy(uvA1, c->uvA1, 2);
    nk_v_copy(uvB1, c->uvB1, 2);
    // The length is the step from P0 to P1 measured along N0, not the distance between the points,
    // so it can be negative.
    c->length = nk_v_difdot(P1, P0, N0, 3);
    c->same = nk_v_dot(N0, N1, 3) > 0.0 ? 1 : 0;
    return c;
}

// A 2-D box at the point uv, made when missing.
static void point_box(NK_MMBOX** box, const double* uv)
{
    if (!*box)
        *box = nk_bld_mmbox(2);
    if (!*box)
        return;
    nk_v_copy(uv, (*box)->min, 2);
    nk_v_copy(uv, (*box)->max, 2);
}

void nk_xss_cell_boxes(NK_XSS_CELL* cell)
{
    if (!cell)
        return;
    if (!cell->boxA)
        point_box(&cell->boxA, cell->uvA0);
    if (!cell->boxB)
        point_box(&cell->boxB, cell->uvB0);
}

// Copies the contents of one cell into another that keeps its place in its own ring, its mark and
// its own boxes.
void nk_xss_cell_copy(NK_XSS_CELL* src, NK_XSS_CELL* dst)
{
    if (!src || !dst)
        return;
    nk_xss_cell_boxes(src);
    // The plain assignment also overwrites links and box pointers. Without restoring them dst
    // would drop out of its ring, its boxes would leak, and both cells would free the same boxes.
    NK_XSS_CELL keep = *dst;
    *dst = *src;
    dst->next = keep.next;
    dst->prev = keep.prev;
    dst->mark = keep.mark;
    dst->boxA = keep.boxA;
    dst->boxB = keep.boxB;
    const NK_MMBOX* from[2] = {src->boxA, src->boxB};
    NK_MMBOX** to[2] = {&dst->boxA, &dst->boxB};
    for (int i = 0; i < 2; ++i) {
        if (!*to[i])
            *to[i] = nk_bld_mmbox(2);
        if (*to[i] && from[i])
            nk_box_copy(from[i], *to[i], 2);
    }
}

void nk_xss_free_cells(NK_XSS_CELL** cells)
{
    nk_rec_ring_free(cells, [](NK_XSS_CELL* c) {
        nk_free_mmbox(&c->boxA, 2);
        nk_free_mmbox(&c->boxB, 2);
    });
}

// ---- the work record of the intersection stages ------------------------------

void nk_xss_free_work(NK_XSS_WORK* work)
{
    if (!work)
        return;
    nk_xss_free_spairs(&work->spairs);
    nk_xss_tree_free(&work->treeA);
    nk_xss_tree_free(&work->treeB);
    nk_free_xss_chain(&work->cands);
    nk_free_xss_pts(&work->pts);
    if (work->pclass) {
        // The cells exist only once the contact finder has run (kind 1).
        nk_xss_free_cells(&work->pclass->cells);
        nk_mem_free((void**)&work->pclass, sizeof(NK_XSS_PCLASS));
    }
}

// ---- single records and the contact class -------------------------------------------

namespace {

// Closes the ring over r and links r to itself, so that a second unlink finds nothing to do. A
// null next means r was in no ring.
template <class R>
void unlink_rec(R* r)
{
    if (r->next && r->next != r) {
        r->prev->next = r->next;
        r->next->prev = r->prev;
    }
    r->next = r->prev = r;
}

// Pops records from the ring's head until it is empty.
template <class R, class F>
void free_ring_by_one(R** ring, F free_one)
{
    if (!ring)
        return;
    while (*ring) {
        // The head moves on before the record is freed, since its link is gone afterwards. With
        // records A and B, the head goes to B, freeing A leaves B linked to itself, and the next
        // round sets the head to null.
        R* r = *ring;
        *ring = r->next != r ? r->next : nullptr;
        free_one(&r);
    }
}

bool plane_kind(int k)
{
    return k == 1 || k == 21;
}

}  // namespace

// Unlinks the segment before freeing it, so its neighbours stay a valid ring; free_ring_by_one
// depends on that to notice the last record.
int nk_xss_free_cseg(NK_XSS_CSEG** cseg)
{
    if (!cseg || !*cseg)
        return 0;
    NK_XSS_CSEG* s = *cseg;
    unlink_rec(s);
    nk_free((void**)&s->crv);
    nk_free((void**)&s->pcrvA);
    nk_free((void**)&s->pcrvB);
    nk_mem_free((void**)cseg, sizeof(NK_XSS_CSEG));
    return 0;
}

int nk_xss_free_refpt(NK_XSS_REFPT** refpt)
{
    if (!refpt || !*refpt)
        return 0;
    unlink_rec(*refpt);
    nk_mem_free((void**)refpt, sizeof(NK_XSS_REFPT));
    return 0;
}

int nk_xss_free_csegs(NK_XSS_CSEG** ring)
{
    free_ring_by_one(ring, nk_xss_free_cseg);
    return 0;
}

int nk_xss_free_refpts(NK_XSS_REFPT** ring)
{
    free_ring_by_one(ring, nk_xss_free_refpt);
    return 0;
}

// Creates the contact class once; a later call finds it and returns 0 without touching its cells.
// -1 means no work record or no memory.
int nk_xss_cells_init(NK_XSS_WORK* work)
{
    if (!work)
        return -1;
    if (work->pclass)
        return 0;
    NK_XSS_PCLASS* pc = (NK_XSS_PCLASS*)nk_mem_alloc(sizeof(NK_XSS_PCLASS));
    if (!pc)
        return -1;
    *pc = NK_XSS_PCLASS{};
    const int a = work->srfA ? nk_srf_ana_kind(work->srfA) : 0;
    const int b = work->srfB ? nk_srf_ana_kind(work->srfB) : 0;
    const bool ana = (plane_kind(a) || (a >= 2 && a <= 5)) && (plane_kind(b) || (b >= 2 && b <= 5));
    // Planes against planes, cylinders and cones have closed forms of their
    // own; the contact cells serve the other analytic pairs.
    const bool pl = plane_kind(a) || plane_kind(b);
    const int other = plane_kind(a) ? b : a;
    const bool excluded = pl && (plane_kind(other) || other == 2 || other == 3);
    // 0 makes the pair eligible for contact cells, -1 rules it out. Surface kinds 1 and 4 give 0,
    // 1 and 2 give -1, and 2 with 2 gives 0 because no plane is involved.
    pc->kind = ana && !excluded ? 0 : -1;
    work->pclass = pc;
    return 0;
}

int nk_free_xss3d_header(NK_XSS_3D_HEADER** hdr)
{
    if (!hdr || !*hdr)
        return 0;
    return nk_free((void**)hdr);
}
