// nk_o_xss: the class NK_XSS_HEADER, the work and result record of a
// surface-surface intersection in parameter space: two borrowed surfaces,
// two tolerances and owned rings of parameter segments, curve segments
// and reference points. It cannot be copied and has no stream form.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/topology/nk_sh_isect.h"

// Supplies the class record through which the kernel's generic operations handle a surface-surface
// intersection in parameter space. nk_reg_xss_header enters the record in the class table, and
// dispatchers such as nk_check and nk_compare reach the static functions through its slots. Those
// functions share the header's circular rings: check tests how the records are linked, while
// print, nbytes and app_hook bound their walks by a record count. The two surfaces are borrowed,
// so they are checked, compared and printed, but neither freed nor included in the size.
static const char* const check_msgs[] = {
    "0: 11 (number of valid NK_XSS_HEADER nk_check() messages)",
    "1: The NK_XSS_HEADER object class record is corrupt.",
    "2: ->srfA is bad",
    "3: ->srfB is bad",
    "4: ->eps < 0.0",
    "5: ->ftol < 0",
    "6: ->cseg0 loop is corrupt",
    "7: cseg loop has a bad 3D curve",
    "8: cseg loop has a bad ->pcrvA",
    "9: cseg loop has a bac ->pcrvB",
    "10: pseg loop is corrupt",
    "11: refpt loop is corrupt",
};
// The position of a text is the number compare returns for it, and nk_compare adds 500 to that
// number. A new message therefore needs its place here, its "k: " prefix, the count in entry 0 and
// the matching return value changed together.
static const char* const compare_msgs[] = {
    "0: 25 (number of valid NK_XSS_HEADER nk_compare() messages)",
    "1: different ->srfA",
    "2: different ->srfB",
    "3: different ->eps",
    "4: different ->ftol",
    "5: different number of cseg's",
    "6: different number of pseg's",
    "7: different number of refpts's",
    "8: found csegs with different ->V_id0",
    "9: found csegs with different ->V_id1",
    "10: found csegs with different 3D curves",
    "11: found csegs with different ->pcrvA",
    "12: found csegs with different ->pcrvB",
    "13: found csegs with different ->tan0",
    "14: found csegs with different ->tan1",
    "15: found csegs with different ->lhsA",
    "16: found csegs with different ->rhsA",
    "17: found csegs with different ->lhsB",
    "18: found csegs with different ->rhsB",
    "19: found refpts with different ->V_id",
    "20: found refpts with different ->Va",
    "21: found refpts with different ->Vb",
    "22: found refpts with different ->pVa",
    "23: found refpts with different ->pVb",
    "24: found refpts with different ->dist",
    "25: found refpts with different ->ptype",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// True when every record of the ring is doubly linked both ways.
template <class R>
static bool ring_sound(const R* first)
{
    // The caller must pass a non-NULL record. Both links are tested before the walk follows next,
    // and the back-link test also guarantees an end: a ring that closed on a record other than
    // first would find that record's prev naming an earlier one, and fail.
    const R* r = first;
    do {
        if (!r->prev || !r->next || r->prev->next != r || r->next->prev != r)
            return false;
        r = r->next;
    } while (r != first);
    return true;
}

// A missing curve is acceptable only when required is false; a curve that is present must pass its
// own check in either case.
static bool curve_ok(NK_CURVE* c, bool required)
{
    return c ? nk_check(c) == 0 : !required;
}

// Returns the index of the first failing message in check_msgs, or 0. The class record is tested
// first, because a mismatch in name, parent or size would mean the object cannot be read as this
// type.
static int check(void* ob)
{
    NK_XSS_HEADER* x = (NK_XSS_HEADER*)ob;
    if (nk_check_class_rec(x->rec, NK_OB_ID, "NK_XSS_HEADER", sizeof(NK_XSS_HEADER)))
        return 1;
    // nk_check gives -1 for NULL, so both surfaces must be set; a header fresh from new_ob fails
    // here with 2.
    if (nk_check(x->srfA) != 0)
        return 2;
    if (nk_check(x->srfB) != 0)
        return 3;
    // Zero is accepted for both tolerances.
    if (x->eps < 0)
        return 4;
    if (x->ftol < 0)
        return 5;
    if (x->cseg0) {
        // The links have to be proved first, since the loop below stops only on coming back to
        // cseg0 and follows next without a NULL test.
        if (!ring_sound(x->cseg0))
            return 6;
        const NK_XSS_CSEG* s = x->cseg0;
        do {
            // The parameter-space images may be absent; the 3-D curve may not.
            if (!curve_ok(s->crv, true))
                return 7;
            if (!curve_ok(s->pcrvA, false))
                return 8;
            if (!curve_ok(s->pcrvB, false))
                return 9;
            s = s->next;
        } while (s != x->cseg0);
    }
    // For parameter segments and reference points only the linkage of the ring is tested, not the
    // contents of the records.
    if (x->pseg0 && !ring_sound(x->pseg0))
        return 10;
    if (x->refpt0 && !ring_sound(x->refpt0))
        return 11;
    return 0;
}

// Returns the number of the first difference found, or 0. Rings are compared position by position
// from their first records, so the same segments starting at another record count as different.
static int compare(void* a, void* b)
{
    NK_XSS_HEADER* xa = (NK_XSS_HEADER*)a;
    NK_XSS_HEADER* xb = (NK_XSS_HEADER*)b;
    if (nk_compare(xa->srfA, xb->srfA) != 0)
        return 1;
    if (nk_compare(xa->srfB, xb->srfB) != 0)
        return 2;
    if (!nk_same_value(xa->eps, xb->eps))
        return 3;
    if (!nk_same_value(xa->ftol, xb->ftol))
        return 4;
    // The negations turn the pointers into truth values, so this asks whether exactly one of the
    // rings is empty.
    if (!xa->cseg0 != !xb->cseg0)
        return 5;
    if (xa->cseg0) {
        const NK_XSS_CSEG* p = xa->cseg0;
        const NK_XSS_CSEG* q = xb->cseg0;
        for (;;) {
            if (p->V_id0 != q->V_id0)
                return 8;
            if (p->V_id1 != q->V_id1)
                return 9;
            if (nk_compare(p->crv, q->crv) != 0)
                return 10;
            if (nk_compare(p->pcrvA, q->pcrvA) != 0)
                return 11;
            if (nk_compare(p->pcrvB, q->pcrvB) != 0)
                return 12;
            // The order of these six flags must follow messages 13 to 18, because the index of the
            // first mismatch is added to 13. A difference in lhsA, at k = 2, gives 15.
            const int32_t fa[6] = {p->tan0, p->tan1, p->lhsA, p->rhsA, p->lhsB, p->rhsB};
            const int32_t fb[6] = {q->tan0, q->tan1, q->lhsA, q->rhsA, q->lhsB, q->rhsB};
            for (int k = 0; k < 6; ++k)
                if (fa[k] != fb[k])
                    return 13 + k;
            p = p->next;
            q = q->next;
            // A ring ends on returning to its first record, and a NULL link is taken as an end
            // too. Unequal lengths show up only when one ring ends first: with 3 and 4 segments
            // whose first three agree, 5 is returned after the third.
            const bool done_a = !p || p == xa->cseg0, done_b = !q || q == xb->cseg0;
            if (done_a != done_b)
                return 5;
            if (done_a)
                break;
        }
    }
    // Parameter segments are compared by number alone, so a result of 0 says nothing about their
    // points.
    if (!xa->pseg0 != !xb->pseg0 || nk_rec_ring_count(xa->pseg0) != nk_rec_ring_count(xb->pseg0))
        return 6;
    // Reference points are the last thing compared, so two empty rings here mean that no
    // difference was found.
    if (!xa->refpt0 && !xb->refpt0)
        return 0;
    if (!xa->refpt0 != !xb->refpt0)
        return 7;
    // Same paired walk as for the curve segments. Va and Vb are compared in three coordinates, pVa
    // and pVb in two, being surface parameters.
    const NK_XSS_REFPT* p = xa->refpt0;
    const NK_XSS_REFPT* q = xb->refpt0;
    for (;;) {
        if (p->V_id != q->V_id)
            return 19;
        if (!nk_q_pt_eq(p->Va, q->Va, 3))
            return 20;
        if (!nk_q_pt_eq(p->Vb, q->Vb, 3))
            return 21;
        if (!nk_q_pt_eq(p->pVa, q->pVa, 2))
            return 22;
        if (!nk_q_pt_eq(p->pVb, q->pVb, 2))
            return 23;
        if (!nk_same_value(p->dist, q->dist))
            return 24;
        if (p->ptype != q->ptype)
            return 25;
        p = p->next;
        q = q->next;
        const bool done_a = !p || p == xa->refpt0, done_b = !q || q == xb->refpt0;
        if (done_a != done_b)
            return 7;
        if (done_a)
            return 0;
    }
}

// Value initialisation leaves the surfaces and rings NULL and the tolerances 0; the class id must
// be set after it, or it would be wiped.
static void* new_ob()
{
    NK_XSS_HEADER* x = (NK_XSS_HEADER*)nk_mem_alloc(sizeof(NK_XSS_HEADER));
    if (!x)
        return nullptr;
    *x = NK_XSS_HEADER{};
    x->rec = NK_XSS_HEADER_ID;
    return x;
}

static void* copy(void*) { return nullptr; }

// The surfaces belong to someone else, so their pointers are only dropped. The segments have to go
// before the header block, which holds the sole pointers to the rings.
static int free_ob(void** pob)
{
    NK_XSS_HEADER* x = (NK_XSS_HEADER*)*pob;
    x->srfA = x->srfB = nullptr;
    nk_xss_free_segs(x);
    x->rec = 0;
    nk_mem_free(pob, sizeof(NK_XSS_HEADER));
    return 0;
}

// Level 0 prints nothing and level 1 only the header's fields and ring counts. Higher levels add
// the surfaces, curves and reference points, passing level - 1 down: level 3 prints the curves at
// level 2.
static int print(void* ob, int level)
{
    NK_XSS_HEADER* x = (NK_XSS_HEADER*)ob;
    if (level == 0)
        return 0;
    const int ncs = nk_rec_ring_count(x->cseg0), nref = nk_rec_ring_count(x->refpt0);
    nk_printf("NK_XSS_SEGSHP:    %X\n", (unsigned)(uintptr_t)x);
    nk_printf("->srfA            %X\n", (unsigned)(uintptr_t)x->srfA);
    nk_printf("->srfB            %X\n", (unsigned)(uintptr_t)x->srfB);
    nk_printf("->eps             %g\n", x->eps);
    nk_printf("->ftol            %g\n", x->ftol);
    nk_printf("->pseg0           %X\n", (unsigned)(uintptr_t)x->pseg0);
    nk_printf("->cseg0           %X\n", (unsigned)(uintptr_t)x->cseg0);
    nk_printf("->refpt0          %X\n", (unsigned)(uintptr_t)x->refpt0);
    nk_printf("Number of psegs:  %d\n", nk_rec_ring_count(x->pseg0));
    nk_printf("Number of csegs:  %d\n", ncs);
    nk_printf("Number of refpts: %d\n", nref);
    if (level == 1)
        return 0;
    const int k = level - 1;
    const int rc = nk_print(x->srfA, k) != 0 ? -1 : 0;
    nk_printf("\nSurface B\n");
    nk_print(x->srfB, k);
    const NK_XSS_CSEG* s = x->cseg0;
    // Counting to ncs replaces a test for the ring's end and skips the body when the ring is
    // empty. This pass gives the 3-D curves alone; the next one repeats them with their
    // parameter-space images.
    for (int i = 0; i < ncs; ++i, s = s->next) {
        nk_printf("\nCurve segment %d:\n", i);
        nk_print(s->crv, k);
    }
    s = x->cseg0;
    for (int i = 0; i < ncs; ++i, s = s->next) {
        nk_printf("\nCurve segment %d:\n", i);
        nk_printf("3D curve:\n");
        nk_print(s->crv, k);
        nk_printf("srfA parameter space curve:\n");
        nk_print(s->pcrvA, k);
        nk_printf("srfB parameter space curve:\n");
        nk_print(s->pcrvB, k);
    }
    const NK_XSS_REFPT* r = x->refpt0;
    for (int i = 0; i < nref; ++i, r = r->next) {
        nk_printf("\nReferenct Point %d:\n", i);
        nk_printf("  Va = ( %g  %g  %g )\n", r->Va[0], r->Va[1], r->Va[2]);
        nk_printf("  Vb = ( %g  %g  %g )\n", r->Vb[0], r->Vb[1], r->Vb[2]);
        nk_printf("  |Va - Vb| = %g   ptype = %d\n", r->dist, r->ptype);
    }
    return rc;
}

// Returns the 3-D curve of segment i, still owned by the header. The ring makes the index wrap:
// with 3 segments, 4 gives segment 1 and -1 the last one. An empty ring gives NULL.
static void* child(void* ob, int i)
{
    NK_XSS_CSEG* s = ((NK_XSS_HEADER*)ob)->cseg0;
    for (; s && i > 0; --i)
        s = s->next;
    for (; s && i < 0; ++i)
        s = s->prev;
    return s ? s->crv : nullptr;
}

static int count(void* ob) { return nk_rec_ring_count(((NK_XSS_HEADER*)ob)->cseg0); }

// Sums the header, each curve segment with its three curves, each parameter segment with its
// points, and the reference points.
static int nbytes(void* ob)
{
    NK_XSS_HEADER* x = (NK_XSS_HEADER*)ob;
    int total = (int)sizeof(NK_XSS_HEADER);
    const NK_XSS_CSEG* s = x->cseg0;
    for (int i = nk_rec_ring_count(x->cseg0); i > 0; --i, s = s->next)
        total += (int)sizeof(NK_XSS_CSEG) + nk_nbytes(s->crv) + nk_nbytes(s->pcrvA) +
                 nk_nbytes(s->pcrvB);
    const NK_XSS_PSEG* p = x->pseg0;
    for (int i = nk_rec_ring_count(x->pseg0); i > 0; --i, p = p->next)
        total += (int)sizeof(NK_XSS_PSEG) + nk_rec_ring_count(p->pt0) * (int)sizeof(NK_XSS_PT);
    return total + nk_rec_ring_count(x->refpt0) * (int)sizeof(NK_XSS_REFPT);
}

// Hands the isolated contacts and then the 3-D curves to their own classes' hooks. A failing hook
// makes the result -1 but does not stop the rest; only a failed point allocation returns early,
// before any curve is passed on.
static int app_hook(void* ob)
{
    NK_XSS_HEADER* x = (NK_XSS_HEADER*)ob;
    int rc = 0;
    if (x->refpt0) {
        // One temporary point serves all contacts. Overwriting its array is enough, because a
        // point's box has no corners of its own but refers to that array.
        NK_POINT* p = nk_bld_pt(3, nullptr);
        if (!p)
            return -1;
        const NK_XSS_REFPT* r = x->refpt0;
        for (int i = nk_rec_ring_count(x->refpt0); i > 0; --i, r = r->next) {
            // The contact is shown halfway between the two surfaces' points: Va = (0, 0, 0) and Vb
            // = (0, 0, 0.002) give (0, 0, 0.001).
            nk_v_add(r->Va, r->Vb, p->array, 3);
            nk_v_scale(0.5, p->array, p->array, 3);
            if (nk_app_hook(p) != 0)
                rc = -1;
        }
        nk_free((void**)&p);
    }
    const NK_XSS_CSEG* s = x->cseg0;
    for (int i = nk_rec_ring_count(x->cseg0); i > 0; --i, s = s->next)
        if (nk_app_hook(s->crv) != 0)
            rc = -1;
    return rc;
}

// The class table stores the address of this record, so it needs static storage.
static NK_CLASS_REC rec;

void nk_reg_xss_header(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_OB_ID, .name = "NK_XSS_HEADER", .size = sizeof(NK_XSS_HEADER), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = nk_ob_no_stream_read, .write = nk_ob_no_stream_write, .child = child, .count = count,
        .nbytes = nbytes, .app_hook = app_hook};
    // Has to follow the assignment above, which replaces the whole record and leaves every slot
    // not named there NULL or 0.
    nk_ob_stub_fill(&rec);
    table[NK_XSS_HEADER_ID] = &rec;
}
