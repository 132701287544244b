// nk_fil_sfsf: the rolling-ball fillet's spine. The ball centres lie on the
// intersection of the two offset surfaces; the traced intersection points
// become fillet sections (centre, contact points and tangents), cut into
// segments wherever the spine or a contact curve turns sharply at a patch
// crossing. Also the last touch on the fitted surfaces: row order and a v
// parameter measured across the fillet.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_fil_ss.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// About 2.2e-15, used below as an absolute length rather than one relative to the size of the
// model.
const double kEps10 = 10 * 0x1p-52;

// The contact point and unit contact tangent on a surface at uv along the
// parameter direction duv (left as it is when shorter than 10 ulp).
void contact(NK_SURFACE* srf, const double* uv, const double* duv, double* P, double* T)
{
    // The zeros cover a null surface: P and T then both come out as zero vectors, and the length
    // test below prevents a division by zero.
    double Su[3] = {0, 0, 0}, Sv[3] = {0, 0, 0};
    P[0] = P[1] = P[2] = 0;
    if (srf)
        nk_eval_srf_d1(uv[0], uv[1], srf, P, Su, Sv);
    // Chain rule: the tangent in space is du*Su + dv*Sv, so duv = (1, 0) gives the direction of
    // Su.
    nk_v_lin2(duv[0], Su, duv[1], Sv, T, 3);
    const double l = nk_v_len(T, 3);
    if (l > kEps10)
        nk_v_scale(1 / l, T, T, 3);
}

// Appends the ring b at the tail of the ring *a (b becomes it when NULL).
template <class R>
void ring_add(R** a, R* b)
{
    if (!b)
        return;
    if (!*a) {
        *a = b;
        return;
    }
    // Both tails must be read before any link changes. Appending B1 B2 to A1 A2 joins A2 to B1 and
    // B2 back to A1, and *a still points at A1. A single new node works too, provided it is linked
    // to itself.
    R* at = (*a)->prev;
    R* bt = b->prev;
    at->next = b;
    b->prev = at;
    bt->next = *a;
    (*a)->prev = bt;
}

void free_secs(NK_FIL_SEC** ring)
{
    if (!ring || !*ring)
        return;
    NK_FIL_SEC* r = *ring;
    // Opens the ring into a null-terminated chain, so the loop can stop without comparing against
    // a node already freed.
    r->prev->next = nullptr;
    while (r) {
        NK_FIL_SEC* n = r->next;
        nk_mem_free((void**)&r, sizeof(NK_FIL_SEC));
        r = n;
    }
    *ring = nullptr;
}

}  // namespace

// Fills everything but the ring links, which stay as they are. The centre and spine tangent are
// copied from the traced point, while the contact points and tangents are evaluated here on srfA
// and srfB at that point's uv values.
void nk_fil_sec_set(NK_FIL_SEC* sec, NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PT* pt, int id)
{
    sec->spare0 = id;
    sec->tag = pt->tag;
    sec->inner = pt->inner;
    sec->code = pt->code;
    nk_v_copy(pt->P, sec->C, 3);
    nk_v_copy(pt->T, sec->T, 3);
    sec->spare1 = 0;
    const NK_XSS_GRP* g[2] = {&pt->grpA, &pt->grpB};
    NK_SURFACE* s[2] = {srfA, srfB};
    for (int k = 0; k < 2; ++k) {
        double* uv = k ? sec->uvB : sec->uvA;
        double* duv = k ? sec->duvB : sec->duvA;
        uv[0] = g[k]->u;
        uv[1] = g[k]->v;
        duv[0] = g[k]->du;
        duv[1] = g[k]->dv;
        contact(s[k], uv, duv, k ? sec->PB : sec->PA, k ? sec->TB : sec->TA);
        // Six integers are written through a pointer to the first one, so the fields starting at
        // poleA, and likewise at poleB, must stay adjacent in the struct and in the order of src.
        int32_t* ints = k ? &sec->poleB : &sec->poleA;
        const int32_t src[6] = {g[k]->pole, g[k]->spare0, g[k]->spare1,
                                g[k]->dom, g[k]->cid0, g[k]->cid1};
        for (int i = 0; i < 6; ++i)
            ints[i] = src[i];
    }
    sec->snodeA = pt->grpA.snode;
    sec->snodeB = pt->grpB.snode;
}

// The section starts as a ring of one, which is the form ring_add and the free routine expect. The
// caller owns it; null means the allocation failed.
NK_FIL_SEC* nk_fil_sec_new(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PT* pt, int id)
{
    NK_FIL_SEC* sec = (NK_FIL_SEC*)nk_mem_alloc(sizeof(NK_FIL_SEC));
    if (!sec)
        return nullptr;
    std::memset(sec, 0, sizeof(NK_FIL_SEC));
    sec->next = sec->prev = sec;
    nk_fil_sec_set(sec, srfA, srfB, pt, id);
    return sec;
}

void nk_fil_sec_ring_add(NK_FIL_SEC** head, NK_FIL_SEC* rec)
{
    ring_add(head, rec);
}

// Splits one ring in two, the first running from a to the section before b, the second from b to
// the old tail. With 1 2 3 4 5, a = 1 and b = 4, the results are 1 2 3 and 4 5. If a equals b the
// ring is unchanged.
void nk_fil_sec_ring_cut(NK_FIL_SEC* a, NK_FIL_SEC* b)
{
    NK_FIL_SEC* ap = a->prev;
    NK_FIL_SEC* bp = b->prev;
    a->prev = bp;
    bp->next = a;
    b->prev = ap;
    ap->next = b;
}

int nk_fil_sec_q_smooth(NK_FIL_SEC* first, NK_FIL_SEC* p)
{
    NK_FIL_SEC* q = p->next;
    // Only a pair with equal tags, a positive code on p and a negative one on q is tested for a
    // turn. The step from the tail back to first always counts as smooth, so a ring is not broken
    // at its own seam.
    if (q->tag != p->tag || q == first || p->code <= 0 || q->code >= 0)
        return 1;
    const double c = nk_tol.cos_ang;
    // The dot products act as cosines, so a value below cos_ang means too wide an angle. One sharp
    // turn, in the spine or in either contact curve, is enough for a break.
    return nk_v_dot(p->T, q->T, 3) < c || nk_v_dot(p->TA, q->TA, 3) < c ||
                   nk_v_dot(p->TB, q->TB, 3) < c
               ? 0
               : 1;
}

// Returns the section just after the first sharp turn, the one that should start a new segment, or
// null when there is none. Since the closing pair counts as smooth, the result is never first
// itself.
NK_FIL_SEC* nk_fil_sec_find_break(NK_FIL_SEC* first)
{
    NK_FIL_SEC* p = first;
    do {
        if (!nk_fil_sec_q_smooth(first, p))
            return p->next;
        p = p->next;
    } while (p != first);
    return nullptr;
}

// On success the segment takes over the section ring, which nk_free_fil_segs later releases with
// the curves. On a null return the sections still belong to the caller.
NK_FIL_SEG* nk_bld_fil_seg(NK_FIL_SEG* prev, NK_FIL_SEC* sec0, NK_FIL_SEC* secn, int lhsA,
                           int rhsA, int lhsB, int rhsB, NK_SPLINE* crv, NK_SPLINE* crvA,
                           NK_SPLINE* crvB, NK_SPLINE* pcrvA, NK_SPLINE* pcrvB)
{
    NK_FIL_SEG* s = (NK_FIL_SEG*)nk_mem_alloc(sizeof(NK_FIL_SEG));
    if (!s)
        return nullptr;
    std::memset(s, 0, sizeof(NK_FIL_SEG));
    s->next = s->prev = s;
    s->sec0 = sec0;
    s->secn = secn;
    s->lhsA = lhsA;
    s->rhsA = rhsA;
    s->lhsB = lhsB;
    s->rhsB = rhsB;
    s->crv = crv;
    s->crvA = crvA;
    s->crvB = crvB;
    s->pcrvA = pcrvA;
    s->pcrvB = pcrvB;
    if (prev) {
        // Appending at the tail of the ring headed by prev->next puts the new segment directly
        // after prev. The head here is a local copy; the caller's own pointer is not touched.
        NK_FIL_SEG* head = prev->next;
        NK_FIL_SEG* r = s;
        ring_add(&head, r);
    }
    return s;
}

void nk_free_fil_segs(NK_FIL_SEG** ring)
{
    if (!ring || !*ring)
        return;
    NK_FIL_SEG* s = *ring;
    s->prev->next = nullptr;
    while (s) {
        NK_FIL_SEG* n = s->next;
        // Frees the whole ring, including secn, which points into it and needs no release of its
        // own.
        free_secs(&s->sec0);
        for (NK_SPLINE** c : {&s->crv, &s->crvA, &s->crvB, &s->pcrvA, &s->pcrvB})
            if (*c)
                nk_bs_free(c);
        if (s->srf)
            nk_free((void**)&s->srf);
        nk_mem_free((void**)&s, sizeof(NK_FIL_SEG));
        s = n;
    }
    *ring = nullptr;
}

NK_FIL_SEG* nk_fil_segs_from_pseg(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PSEG* pseg)
{
    if (!pseg || !pseg->pt0)
        return nullptr;
    NK_FIL_SEC* secs = nullptr;
    NK_XSS_PT* pt = pseg->pt0;
    do {
        NK_FIL_SEC* s = nk_fil_sec_new(srfA, srfB, pt, 0);
        if (!s) {
            free_secs(&secs);
            return nullptr;
        }
        nk_fil_sec_ring_add(&secs, s);
        pt = pt->next;
    } while (pt && pt != pseg->pt0);
    NK_FIL_SEG* first = nk_bld_fil_seg(nullptr, secs, secs->prev, pseg->lhsA, pseg->rhsA,
                                       pseg->lhsB, pseg->rhsB, nullptr, nullptr, nullptr, nullptr,
                                       nullptr);
    if (!first) {
        free_secs(&secs);
        return nullptr;
    }
    // Each cut leaves at least one section on either side, so the ring of
    // the last segment shrinks every time: the loop ends.
    for (;;) {
        // Only the newest segment can still hold a break, because each earlier one was cut at its
        // first. Sections 1 to 6 with turns after 2 and 4 become 1-6, then 1-2 and 3-6, then 1-2,
        // 3-4 and 5-6.
        NK_FIL_SEG* last = first->prev;
        NK_FIL_SEC* b = nk_fil_sec_find_break(last->sec0);
        if (!b || b == last->sec0)
            break;
        nk_fil_sec_ring_cut(last->sec0, b);
        // The cut moved the tail, so secn has to be read again from the shortened ring.
        last->secn = last->sec0->prev;
        NK_FIL_SEG* s = nk_bld_fil_seg(last, b, b->prev, first->lhsA, first->rhsA, first->lhsB,
                                       first->rhsB, nullptr, nullptr, nullptr, nullptr, nullptr);
        // At this point the ring from b belongs to no segment, so it is freed separately from the
        // segments built so far.
        if (!s) {
            nk_free_fil_segs(&first);
            free_secs(&b);
            return nullptr;
        }
    }
    return first;
}

void nk_fil_spine(NK_FIL_SFSF* fil, int* flag, NK_XSS_WORK* work, NK_XSS_HEADER* xss, int* err)
{
    // The tolerance is never finer than the global distance tolerance, and this one value is
    // passed to every stage below.
    const double eps = fil->eps < nk_tol.dist ? nk_tol.dist : fil->eps;
    xss->srfA = fil->offA;
    xss->srfB = fil->offB;
    xss->eps = eps;
    xss->ftol = fil->ftol;
    xss->pseg0 = nullptr;
    xss->cseg0 = nullptr;
    xss->refpt0 = nullptr;
    // Clears all pointers in work, so it must not still own anything from an earlier run.
    std::memset(work, 0, sizeof(NK_XSS_WORK));
    work->srfA = fil->offA;
    work->srfB = fil->offB;
    work->tol = eps;
    work->ftol = fil->ftol;
    // Offsets that are missing or fail the box test leave fil->segs and *err as they were; no
    // spine is not reported as an error here.
    if (!fil->offA || !fil->offB || !nk_xss_box_test(fil->offA, fil->offB, eps))
        return;
    nk_xss_trees(fil->offA, fil->offB, nullptr, eps, &work->treeA, &work->treeB, err);
    if (*err || !work->treeA || !work->treeB)
        return;
    nk_xss_subdiv(work, eps, err);
    if (*err)
        return;
    nk_free_xss_chain(&work->cands);
    nk_xss_trace_inner(work, xss, eps, flag, err);
    if (*err)
        return;
    nk_xss_trace_bnd(work, eps, flag, err);
    if (*err)
        return;
    nk_xss_link(work, xss, eps, flag, err);
    if (*err)
        return;
    NK_XSS_PSEG* ps = xss->pseg0;
    if (!ps)
        return;
    do {
        // Tracing ran on the offset surfaces, but the sections are evaluated on the base surfaces.
        // An offset shares its parameters with its base, so the same uv gives the contact point
        // under the ball centre.
        ring_add(&fil->segs, nk_fil_segs_from_pseg(fil->srfA, fil->srfB, ps));
        ps = ps->next;
    } while (ps && ps != xss->pseg0);
}

// Takes the surface out of the segment and hands it to the caller, who must store or free it.
NK_SURFACE* nk_fil_srf_finish(NK_FIL_SEG* seg, int reverse)
{
    NK_SURFACE* srf = seg->srf;
    seg->srf = nullptr;
    if (!srf)
        return nullptr;
    // Swaps the first and third control points of each column and leaves the middle one, so P0 P1
    // P2 becomes P2 P1 P0. A rational surface carries its weight as one more value, so with dim 3
    // four numbers move together.
    if (reverse) {
        // Control points start at node0; the fillet surface has three rows.
        const int len = srf->dim + (srf->ratu || srf->ratv ? 1 : 0);
        for (NK_SNODE* c = srf->node0; c; c = c->unext) {
            NK_SNODE* top = c->vnext ? c->vnext->vnext : nullptr;
            if (!top)
                break;
            for (int k = 0; k < len; ++k) {
                const double x = c->Pw[k];
                c->Pw[k] = top->Pw[k];
                top->Pw[k] = x;
            }
        }
    }
    // The swap has to be complete before these calls, since it changes which control points lie on
    // which v boundary.
    nk_set_sbox(srf);
    nk_set_srf_form(srf);
    nk_set_srf_poles(srf);
    srf->node = srf->node0;
    const double L = nk_srf_avg_iso_len(srf, 1, 4);
    // A zero length, as from a fully collapsed fillet, keeps the old v range instead of asking for
    // an empty one. With L = 2.5, v is set to run from 0 to 2.5.
    if (L > 0)
        nk_srf_reparam_v(srf, 0, L);
    return srf;
}

void nk_fil_srfs_finish(NK_FIL_SFSF* fil, int reverse, int* err)
{
    (void)err;
    NK_FIL_SEG* s = fil->segs;
    if (!s)
        return;
    do {
        // The finished surface goes back into the segment it was taken from, so ownership stays
        // with the ring. Segments without sections are passed over.
        if (s->sec0)
            s->srf = nk_fil_srf_finish(s, reverse);
        s = s->next;
    } while (s != fil->segs);
}
