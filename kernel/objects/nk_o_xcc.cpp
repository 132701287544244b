// nk_o_xcc: the class NK_XCC_HEADER, the result of a curve-curve
// intersection: the two curves (borrowed), the tolerance and an owned ring
// of NK_CCXD points; with the header's and records' builders. It has no
// stream form.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_q_tol.h"

#include <utility>

// Gives the general object calls what they need to handle a curve-curve result: two message
// tables, the hooks, and a class record that nk_reg_xcc_header stores under NK_XCC_HEADER_ID, the
// id the builder and copy pass to nk_new. A caller makes points with nk_bld_ccxd and hands the
// ring to nk_bld_xcc_header, and from then on the header's free hook releases it. Walks over the
// ring are bounded by nk_rec_ring_count, because a ring has no null end to stop at.
static const char* const check_msgs[] = {
    "0: 4 (number of valid NK_XCC_HEADER nk_check() messages)",
    "1: The NK_XCC_HEADER object class record is corrupt.",
    "2: ->crvA is NULL",
    "3: ->crvB is NULL",
    "4: ->ccxd0 is NULL",
};
// The numbers are the return codes of compare. Messages 10 to 16 must keep the order of the flag
// arrays there, since those codes are computed from the array index.
static const char* const compare_msgs[] = {
    "0: 16 (number of valid NK_XCC_HEADER nk_compare() messages)",
    "1: different ->crvA curves",
    "2: different ->crvB curves",
    "3: The first header has more data points",
    "4: The second header has more data points",
    "5: different data point ->s values",
    "6: different data point ->t values",
    "7: different data point ->A values",
    "8: different data point ->B values",
    "9: different data point ->dist values",
    "10: different data point ->at_s_knot values",
    "11: different data point ->at_t_knot values",
    "12: different data point ->md_A_to_B values",
    "13: different data point ->md_B_to_A values",
    "14: different data point ->parallel values",
    "15: different data point ->from values",
    "16: different data point ->to values",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// Links a new record through nk_bld_dbl, then fills it. A null PA or PB gives zero coordinates,
// and the fields not passed in keep their defaults.
NK_CCXD* nk_bld_ccxd(NK_CCXD* next, NK_CCXD* prev, double tA, double tB, const double* PA,
                     const double* PB, double dist, int swap, int dim)
{
    NK_CCXD* r = (NK_CCXD*)nk_bld_dbl(next, prev, sizeof(NK_CCXD));
    if (!r)
        return nullptr;
    // nk_bld_dbl has already set the links, and the reset on the next line would wipe them, so
    // they are saved here and put back after it.
    NK_CCXD* links[2] = {r->next, r->prev};
    *r = NK_CCXD{};
    r->next = links[0];
    r->prev = links[1];
    // Parameters and points must change sides together. With swap set, tA = 0.2 and tB = 0.7 are
    // stored as s = 0.7 and t = 0.2, and PB goes to A.
    if (swap) {
        std::swap(tA, tB);
        std::swap(PA, PB);
    }
    r->s = tA;
    r->t = tB;
    // A and B hold three coordinates, so dim 4 copies three and dim -1 copies none.
    const int d = dim < 0 ? 0 : dim > 3 ? 3 : dim;
    for (int i = 0; i < d; ++i) {
        r->A[i] = PA ? PA[i] : 0.0;
        r->B[i] = PB ? PB[i] : 0.0;
    }
    r->dist = dist;
    return r;
}

void nk_free_ccxd(NK_CCXD** ccxd0)
{
    nk_rec_ring_free(ccxd0);
}

// Stores the pointers as given: the ring now belongs to the header, the curves do not. If nk_new
// fails, the ring is untouched and stays with the caller.
NK_XCC_HEADER* nk_bld_xcc_header(NK_CURVE* crvA, NK_CURVE* crvB, double eps, NK_CCXD* ccxd0)
{
    NK_XCC_HEADER* x = (NK_XCC_HEADER*)nk_new(NK_XCC_HEADER_ID);
    if (!x)
        return nullptr;
    x->crvA = crvA;
    x->crvB = crvB;
    x->eps = eps;
    x->ccxd0 = ccxd0;
    return x;
}

// Returns the first failure found. An empty ring gives 4, so a header without points does not
// pass. The curves are tested for null but not checked themselves.
static int check(void* ob)
{
    NK_XCC_HEADER* x = (NK_XCC_HEADER*)ob;
    if (nk_check_class_rec(x->rec, NK_OB_ID, "NK_XCC_HEADER", sizeof(NK_XCC_HEADER)))
        return 1;
    if (!x->crvA)
        return 2;
    if (!x->crvB)
        return 3;
    if (!x->ccxd0)
        return 4;
    return 0;
}

static int compare(void* a, void* b)
{
    NK_XCC_HEADER* xa = (NK_XCC_HEADER*)a;
    NK_XCC_HEADER* xb = (NK_XCC_HEADER*)b;
    if (nk_compare(xa->crvA, xb->crvA) != 0)
        return 1;
    if (nk_compare(xa->crvB, xb->crvB) != 0)
        return 2;
    // Equal counts must be settled before the loop, which steps both rings together under one
    // counter. With 2 points against 3 the result is 4.
    const int na = nk_rec_ring_count(xa->ccxd0), nb = nk_rec_ring_count(xb->ccxd0);
    if (na > nb)
        return 3;
    if (nb > na)
        return 4;
    const NK_CCXD* p = xa->ccxd0;
    const NK_CCXD* q = xb->ccxd0;
    for (int i = 0; i < na; ++i, p = p->next, q = q->next) {
        if (!nk_same_value(p->s, q->s))
            return 5;
        if (!nk_same_value(p->t, q->t))
            return 6;
        if (!nk_q_pt_eq(p->A, q->A, 3))
            return 7;
        if (!nk_q_pt_eq(p->B, q->B, 3))
            return 8;
        if (!nk_same_value(p->dist, q->dist))
            return 9;
        // The order fixes the return code, 10 + k: a difference in parallel, at k = 4, returns 14.
        const int32_t fa[7] = {p->at_s_knot, p->at_t_knot, p->md_A_to_B, p->md_B_to_A,
                               p->parallel, p->from, p->to};
        const int32_t fb[7] = {q->at_s_knot, q->at_t_knot, q->md_A_to_B, q->md_B_to_A,
                               q->parallel, q->from, q->to};
        for (int k = 0; k < 7; ++k)
            if (fa[k] != fb[k])
                return 10 + k;
    }
    return 0;
}

// eps starts at -1.0 and holds that until nk_bld_xcc_header stores the caller's value.
static void* new_ob()
{
    NK_XCC_HEADER* x = (NK_XCC_HEADER*)nk_mem_alloc(sizeof(NK_XCC_HEADER));
    if (!x)
        return nullptr;
    *x = NK_XCC_HEADER{};
    x->rec = NK_XCC_HEADER_ID;
    x->eps = -1.0;
    return x;
}

// The copy shares the curves and holds copies of the points; its eps
// stays at the -1.0 of a new header.
static void* copy(void* ob)
{
    NK_XCC_HEADER* src = (NK_XCC_HEADER*)ob;
    NK_XCC_HEADER* x = (NK_XCC_HEADER*)nk_new(NK_XCC_HEADER_ID);
    if (!x)
        return nullptr;
    x->crvA = src->crvA;
    x->crvB = src->crvB;
    // A header whose points could not be copied is dropped. The return below relies on nk_free
    // clearing x, which is why its address is passed.
    if (!nk_rec_ring_copy(src->ccxd0, &x->ccxd0))
        nk_free((void**)&x);
    return x;
}

// Lets go of the curves without freeing them, then frees the points before the header that leads
// to them. The size must match the one new_ob allocated.
static int free_ob(void** pob)
{
    NK_XCC_HEADER* x = (NK_XCC_HEADER*)*pob;
    x->crvA = x->crvB = nullptr;
    nk_free_ccxd(&x->ccxd0);
    x->rec = 0;
    nk_mem_free(pob, sizeof(NK_XCC_HEADER));
    return 0;
}

static int print(void* ob, int level)
{
    NK_XCC_HEADER* x = (NK_XCC_HEADER*)ob;
    if (level == 0)
        return 0;
    const int n = nk_rec_ring_count(x->ccxd0);
    nk_printf("eps = %g  crvA = %X  crvB = %X  %d points.\n", x->eps,
              (unsigned)(uintptr_t)x->crvA, (unsigned)(uintptr_t)x->crvB, n);
    // Level 1 stops after the summary line. Missing curves stop here too, as nk_dim below needs
    // crvA.
    if (!x->crvA || !x->crvB || level == 1)
        return 0;
    int d = nk_dim(x->crvA);
    if (d > 3)
        d = 3;
    const NK_CCXD* r = x->ccxd0;
    for (int i = 0; i < n; ++i, r = r->next) {
        nk_printf("crvA(%10g) = %12g    crvB(%10g) = %12g    |A-B| = %10g\n", r->s, r->A[0],
                  r->t, r->B[0], r->dist);
        // The first coordinate was printed beside the parameters, so a 3D curve adds two more rows
        // per point.
        for (int k = 1; k < d; ++k)
            nk_printf("                   %12g                       %12g\n", r->A[k], r->B[k]);
    }
    return 0;
}

// Counts the header and its records but not the borrowed curves.
static int nbytes(void* ob)
{
    NK_XCC_HEADER* x = (NK_XCC_HEADER*)ob;
    return (int)sizeof(NK_XCC_HEADER) + nk_rec_ring_count(x->ccxd0) * (int)sizeof(NK_CCXD);
}

// Passes each record's points to the point class's hook through one
// working point. Records hold three coordinates, so a curve of more
// dimensions shows only those.
static int app_hook(void* ob)
{
    NK_XCC_HEADER* x = (NK_XCC_HEADER*)ob;
    if (!x->crvA || !x->crvB)
        return -1;
    // The working point starts without an array of its own and is aimed at the records'
    // coordinates in turn, so nothing is copied.
    NK_POINT* p = nk_bld_pt(0, nullptr);
    if (!p)
        return 0;
    int d = nk_dim(x->crvA);
    p->dim = d < 0 ? 0 : d > 3 ? 3 : d;
    const int n = nk_rec_ring_count(x->ccxd0);
    NK_CCXD* r = x->ccxd0;
    for (int i = 0; i < n; ++i, r = r->next) {
        p->array = r->A;
        nk_app_hook(p);
        // At distance zero A and B are the same place, and one call is enough.
        if (r->dist > 0) {
            p->array = r->B;
            nk_app_hook(p);
        }
    }
    // The array still points into a record owned by the ring, so it must be detached before the
    // point is freed.
    p->dim = 0;
    p->array = nullptr;
    nk_free((void**)&p);
    return 0;
}

// Static because the class table keeps its address after registration returns.
static NK_CLASS_REC rec;

void nk_reg_xcc_header(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_OB_ID, .name = "NK_XCC_HEADER", .size = sizeof(NK_XCC_HEADER), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = nk_ob_no_stream_read, .write = nk_ob_no_stream_write, .nbytes = nbytes, .app_hook = app_hook};
    // Must follow the assignment above, which replaces the whole record and would undo anything
    // filled in earlier.
    nk_ob_stub_fill(&rec);
    table[NK_XCC_HEADER_ID] = &rec;
}
