// nk_o_cpl: the class NK_CP_LIST, an open chain of points of one
// dimension. Point operations go one point at a time through the borrowed
// point record, so nothing is allocated per point.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/spline/nk_spline_num.h"

// Implements the callbacks through which generic object code works on a chain of points, and
// enters them in the class table by way of nk_reg_cp_list. Points hang between cp1 and cpn, with n
// as their count, and most walks are bounded by both n and the end of the chain. The box is a
// cache filled on request: mirroring and transforming ask for a new one, while scaling and
// translating move the stored one along with the points. Code that changes coordinates directly
// has to call nk_set_cp_list_box afterwards, since a box that still looks valid is handed back
// unchanged.
static const char* const check_msgs[] = {
    "0: 11 (number of valid NK_CP_LIST nk_check() messages)",
    "1: The NK_CP_LIST object class record is corrupt.",
    "2: ->dim < 0",
    "3: ->n < 0",
    "4: ->n != number of cpoints in list",
    "5: ->cp1->prev is not NULL",
    "6: ->cpn->next is not NULL",
    "7: ->n is zero and ->cp1 is not NULL",
    "8: ->n is zero and ->cpn is not NULL",
    "9: ->box is incorrectly set",
    "10: ->n > 0 and ->cp1 is NULL",
    "11: ->n > 0 and ->cpn is NULL",
};
// Entry k describes return value k of compare(), and entry 0 holds the number of messages, so a
// new return code needs a new line here and a new count.
static const char* const compare_msgs[] = {
    "0: 5 (number of valid NK_CP_LIST nk_compare() messages)",
    "1: Different dimensions.",
    "2: Different number of points",
    "3: Points have different values",
    "4: NULL cpoint found",
    "5: Different bounding boxes",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// A point list's box is valid only while max[0] > min[0]: a list whose
// points share their first coordinate has it recomputed at every request.
static bool box_valid(const NK_MMBOX* b)
{
    // For points (2,0) and (2,5) both corners have first coordinate 2, so the test fails even
    // though the stored bounds are right; the cost is a fresh walk, not a wrong box.
    return b && b->min && b->max && b->max[0] > b->min[0];
}

// An empty list makes the four geometric operations return -1, whereas app_hook() treats it as
// success.
static bool has_points(const NK_CP_LIST* l)
{
    return l->dim >= 1 && l->n >= 1 && l->cp1;
}

// Calls fn on the borrowed point for each of the n points in chain order;
// false when any call failed.
template <class F>
static bool each_point(NK_CP_LIST* l, F fn)
{
    // A failure is remembered but doesn't stop the walk, so later points are still processed and
    // nothing already changed is rolled back.
    bool ok = true;
    NK_CPOINT* cp = l->cp1;
    for (int i = 0; i < l->n && cp; ++i, cp = cp->next)
        if (fn(nk_borrowed_pt(l->dim, cp->Pw)) != 0)
            ok = false;
    return ok;
}

// Returns the first problem found, and the tests don't run in numeric order: 10 and 11 come before
// 4 because the walk dereferences cp1 and compares against cpn.
static int check(void* ob)
{
    NK_CP_LIST* l = (NK_CP_LIST*)ob;
    if (nk_check_class_rec(l->rec, NK_GOB_ID, "NK_CP_LIST", sizeof(NK_CP_LIST)))
        return 1;
    if (l->dim < 0)
        return 2;
    if (l->n < 0)
        return 3;
    if (l->n > 0) {
        if (!l->cp1)
            return 10;
        if (!l->cpn)
            return 11;
        int k = 1;
        NK_CPOINT* cp = l->cp1;
        // Stops at n points, at cpn or at the chain's end, whichever comes first, so even a
        // circular chain terminates. With n = 3 and two linked points it ends with k = 2, giving
        // 4; with n = 2 and cpn as the third point, k matches but cp isn't cpn, also giving 4.
        while (k < l->n && cp != l->cpn && cp->next) {
            cp = cp->next;
            ++k;
        }
        if (k != l->n || cp != l->cpn)
            return 4;
        if (l->cp1->prev)
            return 5;
        if (l->cpn->next)
            return 6;
    } else {
        if (l->cp1)
            return 7;
        if (l->cpn)
            return 8;
    }
    if (nk_box_check(l->box, l->dim) != 0)
        return 9;
    return 0;
}

static int compare(void* a, void* b)
{
    NK_CP_LIST* la = (NK_CP_LIST*)a;
    NK_CP_LIST* lb = (NK_CP_LIST*)b;
    if (la->dim != lb->dim)
        return 1;
    if (la->n != lb->n)
        return 2;
    NK_CPOINT* pa = la->cp1;
    NK_CPOINT* pb = lb->cp1;
    for (int i = 0; i < la->n; ++i) {
        // Chains that end together before n points stop the comparison without an error; only a
        // one-sided end yields 4.
        if (!pa || !pb) {
            if (pa || pb)
                return 4;
            break;
        }
        if (!pa->Pw || !pb->Pw || !nk_q_pt_eq(pa->Pw, pb->Pw, la->dim))
            return 3;
        pa = pa->next;
        pb = pb->next;
    }
    // Boxes are compared as stored, with no recomputation first, so lists with equal points can
    // still be told apart here.
    if (nk_box_compare(la->box, lb->box, la->dim) != 0)
        return 5;
    return 0;
}

static void* new_ob()
{
    NK_CP_LIST* l = (NK_CP_LIST*)nk_mem_alloc(sizeof(NK_CP_LIST));
    if (!l)
        return nullptr;
    *l = NK_CP_LIST{};
    // Must follow the value-initialisation above, which would otherwise wipe the class id.
    l->rec = NK_CP_LIST_ID;
    return l;
}

// Duplicates coordinates only: the box and the next/prev links of the source aren't carried over
// here. A list with n = 0 can be copied, but one with dim = 0 gives null.
static void* copy(void* ob)
{
    NK_CP_LIST* src = (NK_CP_LIST*)ob;
    if (src->n < 0 || src->dim <= 0)
        return nullptr;
    NK_CP_LIST* l = nk_bld_cp_list(nullptr, nullptr, src->n, src->dim);
    if (!l)
        return nullptr;
    NK_CPOINT* s = src->cp1;
    for (NK_CPOINT* d = l->cp1; d && s; d = d->next, s = s->next)
        if (s->Pw)
            nk_v_copy(s->Pw, d->Pw, src->dim);
    return l;
}

static int free_ob(void** pob)
{
    NK_CP_LIST* l = (NK_CP_LIST*)*pob;
    nk_free_cpt_list(&l->cp1, l->dim);
    l->cpn = nullptr;
    // Takes the list out of its sibling chain: freeing B in A-B-C leaves A and C pointing at each
    // other.
    if (l->next)
        l->next->prev = l->prev;
    if (l->prev)
        l->prev->next = l->next;
    l->next = l->prev = nullptr;
    nk_free_mmbox(&l->box, l->dim);
    l->rec = 0;
    nk_mem_free(pob, sizeof(NK_CP_LIST));
    return 0;
}

static int print(void* ob, int level)
{
    NK_CP_LIST* l = (NK_CP_LIST*)ob;
    if (level == 0)
        return 0;
    // The cast keeps the low 32 bits, so on 64-bit platforms the printed value may be only part of
    // the address.
    nk_printf("cpl pointer: %X\n", (unsigned)(uintptr_t)l);
    nk_printf("->next       %X\n", (unsigned)(uintptr_t)l->next);
    nk_printf("->prev       %X\n", (unsigned)(uintptr_t)l->prev);
    nk_printf("->dim        %d\n", l->dim);
    nk_printf("->n          %d\n", l->n);
    if (level == 1)
        return 0;
    nk_box_print(l->box, l->dim);
    NK_CPOINT* cp = l->cp1;
    for (int i = 0; i < l->n && cp; ++i, cp = cp->next) {
        nk_printf("%3d: (", i + 1);
        for (int c = 0; c < l->dim && cp->Pw; ++c)
            nk_printf(" %g", cp->Pw[c]);
        nk_printf(" )\n");
    }
    return 0;
}

static int read(void* stream, void* ob)
{
    NK_CP_LIST* l = (NK_CP_LIST*)ob;
    int32_t n = 0, dim = 0;
    if (nk_io_get_i32(stream, &n) != 0 || nk_io_get_i32(stream, &dim) != 0)
        return -1;
    // The upper limit on dim also protects the fixed-size array P below.
    if (n < 0 || dim < 1 || dim > NK_MAX_DIM)
        return -1;
    l->dim = dim;
    // Point by point, each read before it is stored, so a count larger
    // than the data fails at the first missing point.
    for (int32_t i = 0; i < n; ++i) {
        double P[NK_MAX_DIM];
        for (int c = 0; c < dim; ++c)
            if (nk_io_get_f64(stream, &P[c]) != 0)
                return -1;
        // Nothing here sets the previous point's next pointer, so the chain relies on this call
        // being given the current tail.
        NK_CPOINT* cp = nk_bld_cpt(nullptr, l->cpn, dim);
        if (!cp)
            return -1;
        nk_v_copy(P, cp->Pw, dim);
        if (!l->cp1)
            l->cp1 = cp;
        l->cpn = cp;
        // Counted only once the point is in the chain, so a later read failure leaves n in step
        // with the points stored so far.
        ++l->n;
    }
    return nk_o_read_box(stream, dim, &l->box);
}

static int write(void* ob, void* stream)
{
    NK_CP_LIST* l = (NK_CP_LIST*)ob;
    if (l->n < 0 || l->dim <= 0)
        return -1;
    // The order n, dim, points, box is the one read() expects; change both together.
    if (nk_io_put_i32(stream, l->n) != 0 || nk_io_put_i32(stream, l->dim) != 0)
        return -1;
    NK_CPOINT* cp = l->cp1;
    for (int i = 0; i < l->n; ++i, cp = cp->next) {
        // By now the header and earlier points are already in the stream, so a failure leaves a
        // partial record behind.
        if (!cp || !cp->Pw)
            return -1;
        for (int c = 0; c < l->dim; ++c)
            if (nk_io_put_f64(stream, cp->Pw[c]) != 0)
                return -1;
    }
    nk_box_write(l->box, l->dim, stream);
    return 0;
}

static void* next(void* ob) { return ((NK_CP_LIST*)ob)->next; }
static void* prev(void* ob) { return ((NK_CP_LIST*)ob)->prev; }
static int count(void* ob) { return ((NK_CP_LIST*)ob)->n; }

static int nbytes(void* ob)
{
    NK_CP_LIST* l = (NK_CP_LIST*)ob;
    // Summed in 64 bits because n * dim can exceed an int: 100,000,000 points of dimension 3 need
    // 2,400,000,000 bytes for coordinates alone, and the result is then capped at INT32_MAX.
    const long long total = (long long)sizeof(NK_CP_LIST) +
                            (long long)l->n * (8LL * l->dim + (long long)sizeof(NK_CPOINT)) +
                            nk_box_nbytes(l->box, l->dim);
    return total > INT32_MAX ? INT32_MAX : (int)total;
}

static int app_hook(void* ob)
{
    NK_CP_LIST* l = (NK_CP_LIST*)ob;
    if (!has_points(l))
        return 0;
    return each_point(l, [](NK_POINT* p) { return nk_app_hook(p); }) ? 0 : -1;
}

// Returns the list's own box, not a copy, creating it on first use. Without points the result is
// null, though the newly built box stays attached.
static NK_MMBOX* box(void* ob)
{
    NK_CP_LIST* l = (NK_CP_LIST*)ob;
    if (!l->box && !(l->box = nk_bld_mmbox(l->dim)))
        return nullptr;
    if (box_valid(l->box))
        return l->box;
    if (l->n <= 0 || l->dim <= 0 || !l->cp1 || !l->cp1->Pw)
        return nullptr;
    // Starting both corners at the first point keeps old bounds, or the origin, from widening the
    // result.
    nk_v_copy(l->cp1->Pw, l->box->min, l->dim);
    nk_v_copy(l->cp1->Pw, l->box->max, l->dim);
    NK_CPOINT* cp = l->cp1->next;
    for (int i = 1; i < l->n && cp; ++i, cp = cp->next)
        if (cp->Pw)
            nk_box_add_pt(l->box, cp->Pw, l->box, l->dim);
    return l->box;
}

static int rebox(void* ob)
{
    return nk_rebox_fresh(ob, ((NK_CP_LIST*)ob)->box);
}

static int set_box(void* ob, const double* min, const double* max)
{
    NK_CP_LIST* l = (NK_CP_LIST*)ob;
    return nk_set_box_of(&l->box, l->dim, min, max);
}

static int dim(void* ob) { return ((NK_CP_LIST*)ob)->dim; }

static int mirror(void* ob, const double* P, const double* N)
{
    NK_CP_LIST* l = (NK_CP_LIST*)ob;
    bool ok = has_points(l) && each_point(l, [&](NK_POINT* p) { return nk_mirror(p, P, N); });
    // Runs even after a failure, because some points may already have moved.
    nk_ob_rebox(l);
    return ok ? 0 : -1;
}

static int xform(void* ob, double** rows)
{
    NK_CP_LIST* l = (NK_CP_LIST*)ob;
    bool ok = has_points(l) && each_point(l, [&](NK_POINT* p) { return nk_xform(p, rows); });
    nk_ob_rebox(l);
    return ok ? 0 : -1;
}

static int scale(void* ob, const double* P, double s)
{
    NK_CP_LIST* l = (NK_CP_LIST*)ob;
    bool ok = has_points(l) && each_point(l, [&](NK_POINT* p) { return nk_scale(p, P, s); });
    // Scales the stored box instead of walking the points again, and does so whether or not the
    // point step succeeded.
    if (l->box && nk_box_scale(l->box, P, s, l->dim) != 0)
        ok = false;
    return ok ? 0 : -1;
}

static int translate(void* ob, const double* V)
{
    NK_CP_LIST* l = (NK_CP_LIST*)ob;
    bool ok = has_points(l) && each_point(l, [&](NK_POINT* p) { return nk_translate(p, V); });
    if (l->box && nk_box_translate(l->box, V, l->dim) != 0)
        ok = false;
    return ok ? 0 : -1;
}

void nk_set_cp_list_box(NK_CP_LIST* cpl)
{
    if (!cpl)
        return;
    // Without this, box() would find max[0] > min[0] and return the old bounds.
    nk_box_invalidate(cpl->box);
    nk_ob_box(cpl);
}

// Has static storage because the class table keeps a pointer to it after registration returns.
static NK_CLASS_REC rec;

// The table needs room for index NK_CP_LIST_ID. Calling again rebuilds the same record.
void nk_reg_cp_list(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_GOB_ID, .name = "NK_CP_LIST", .size = sizeof(NK_CP_LIST), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = next, .prev = prev, .count = count, .nbytes = nbytes,
        .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = nk_box_pts_fresh, .set_box = set_box, .dim = dim, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate};
    nk_ob_stub_fill(&rec);
    table[NK_CP_LIST_ID] = &rec;
}
