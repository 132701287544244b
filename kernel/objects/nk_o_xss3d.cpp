// nk_o_xss3d: the class NK_XSS_3D_HEADER, the model-space result of a
// surface-surface intersection: two borrowed surfaces, the fitting
// tolerance and three owned lists (intersection curves, isolated points,
// boundaries of overlaps). It has no stream form.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/topology/nk_sh_isect.h"

#include <initializer_list>

// Supplies the class record for the model-space result of a surface-surface intersection.
// nk_reg_xss_3d_header enters it in the class table, from where the generic operations reach the
// static functions. Most of the work is passed on to the members' own classes: check, compare and
// print take them in the fixed order set by members, while copy, free_ob and app_hook deal with
// the three owned lists. The borrowed surfaces are shared by copies and never freed here, so they
// must outlive every header that refers to them.
static const char* const check_msgs[] = {
    "0: 7 (number of valid NK_XSS_3D_HEADER nk_check() messages)",
    "1: The NK_XSS_3D_HEADER object class record is corrupt.",
    "2: ->srfA is bad",
    "3: ->srfB is bad",
    "4: ->x_crvs is bad",
    "5: ->x_pts is bad",
    "6: ->x_crvs_ov is bad",
    "7: ->ftol < 0.0",
};
static const char* const compare_msgs[] = {
    "0: 6 (number of valid NK_XSS_3D_HEADER nk_compare() messages)",
    "1: different ->srfA values",
    "2: different ->srfB values",
    "3: different ->x_crvs values",
    "4: different ->x_xpts values",
    "5: different ->x_crvs_ov values",
    "6: different ->ftol values",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// The five checked or compared members in message order.
static void members(NK_XSS_3D_HEADER* x, void* out[5])
{
    // This order is a contract with the message tables: check adds 2 to the index and compare adds
    // 1. For x_pts, at index 3, that gives 5 and 4. Reordering the members would make both report
    // the wrong one.
    out[0] = x->srfA;
    out[1] = x->srfB;
    out[2] = x->x_crvs;
    out[3] = x->x_pts;
    out[4] = x->x_crvs_ov;
}

// Returns the number of the first failing message, or 0. A NULL member is passed over, so a header
// with no lists, or even no surfaces, can still be valid.
static int check(void* ob)
{
    NK_XSS_3D_HEADER* x = (NK_XSS_3D_HEADER*)ob;
    if (nk_check_class_rec(x->rec, NK_OB_ID, "NK_XSS_3D_HEADER", sizeof(NK_XSS_3D_HEADER)))
        return 1;
    void* m[5];
    members(x, m);
    for (int i = 0; i < 5; ++i)
        if (m[i] && nk_check(m[i]) != 0)
            return 2 + i;
    if (x->ftol < 0)
        return 7;
    return 0;
}

static int compare(void* a, void* b)
{
    void *ma[5], *mb[5];
    members((NK_XSS_3D_HEADER*)a, ma);
    members((NK_XSS_3D_HEADER*)b, mb);
    for (int i = 0; i < 5; ++i)
        if (ma[i] && nk_compare(ma[i], mb[i]) != 0)
            return 1 + i;
    // The tolerance is compared exactly, so even a difference in the last bit gives 6.
    if (((NK_XSS_3D_HEADER*)a)->ftol != ((NK_XSS_3D_HEADER*)b)->ftol)
        return 6;
    return 0;
}

// The zeroed header already satisfies check, since its members are NULL and its tolerance is 0.
static void* new_ob()
{
    NK_XSS_3D_HEADER* x = (NK_XSS_3D_HEADER*)nk_mem_alloc(sizeof(NK_XSS_3D_HEADER));
    if (!x)
        return nullptr;
    *x = NK_XSS_3D_HEADER{};
    x->rec = NK_XSS_3D_HEADER_ID;
    return x;
}

// The new header borrows the same surfaces, but each list goes through nk_copy: free_ob frees the
// lists of its header, so sharing them would free them twice.
static void* copy(void* ob)
{
    NK_XSS_3D_HEADER* src = (NK_XSS_3D_HEADER*)ob;
    return nk_bld_xss3d_header(src->srfA, src->srfB, (NK_CRVS_LIST*)nk_copy(src->x_crvs),
                               (NK_CP_LIST*)nk_copy(src->x_pts),
                               (NK_CRVS_LIST*)nk_copy(src->x_crvs_ov), src->ftol);
}

// A list that fails to free sets the result to -1, yet the remaining lists and the header block
// are still released. The lists come first because the block holds the pointers to them.
static int free_ob(void** pob)
{
    NK_XSS_3D_HEADER* x = (NK_XSS_3D_HEADER*)*pob;
    x->srfA = x->srfB = nullptr;
    int rc = 0;
    if (nk_free((void**)&x->x_crvs) != 0)
        rc = -1;
    if (nk_free((void**)&x->x_pts) != 0)
        rc = -1;
    if (nk_free((void**)&x->x_crvs_ov) != 0)
        rc = -1;
    x->rec = 0;
    nk_mem_free(pob, sizeof(NK_XSS_3D_HEADER));
    return rc;
}

// Level 0 prints nothing and level 1 only the summary with the list counts. From level 2 on each
// member present is printed at level - 2, so level 3 prints the members at level 1.
static int print(void* ob, int level)
{
    NK_XSS_3D_HEADER* x = (NK_XSS_3D_HEADER*)ob;
    if (level == 0)
        return 0;
    nk_printf("ssx header ponter:  %X\n", (unsigned)(uintptr_t)x);
    nk_printf("->ftol              %g\n", x->ftol);
    nk_printf("->srfA              %X\n", (unsigned)(uintptr_t)x->srfA);
    nk_printf("->srfB              %X\n", (unsigned)(uintptr_t)x->srfB);
    nk_printf("->x_crvs            %X  ( %d curves )\n", (unsigned)(uintptr_t)x->x_crvs,
              nk_count(x->x_crvs));
    nk_printf("->x_pts             %X  ( %d points )\n", (unsigned)(uintptr_t)x->x_pts,
              nk_count(x->x_pts));
    nk_printf("->x_crvs_ov         %X  ( %d curves )\n", (unsigned)(uintptr_t)x->x_crvs_ov,
              nk_count(x->x_crvs_ov));
    if (level == 1)
        return 0;
    void* m[5];
    members(x, m);
    for (void* p : m)
        if (p)
            nk_print(p, level - 2);
    return 0;
}

// Returns the curve of entry i of x_crvs, which stays owned by the list; overlap boundaries cannot
// be reached this way. Positive i follows next, negative i follows prev, and running into a NULL
// link or having no list gives NULL.
static void* child(void* ob, int i)
{
    NK_XSS_3D_HEADER* x = (NK_XSS_3D_HEADER*)ob;
    NK_CRVS* e = x->x_crvs ? x->x_crvs->crvs0 : nullptr;
    for (; e && i > 0; --i)
        e = e->next;
    for (; e && i < 0; ++i)
        e = e->prev;
    return e ? e->crv : nullptr;
}

// Uses the list's stored count and covers the same list as child, leaving out points and overlap
// boundaries.
static int count(void* ob)
{
    NK_XSS_3D_HEADER* x = (NK_XSS_3D_HEADER*)ob;
    return x->x_crvs ? x->x_crvs->n : 0;
}

// Adds up the list record, its entries and their curves, with 0 for a missing list.
static int list_bytes(const NK_CRVS_LIST* l)
{
    if (!l)
        return 0;
    int total = (int)sizeof(NK_CRVS_LIST);
    for (const NK_CRVS* e = l->crvs0; e; e = e->next) {
        total += nk_nbytes(e->crv) + (int)sizeof(NK_CRVS);
        // The loop copes with both forms of chain: an open one ends at NULL, a circular one here,
        // before the first entry would be counted again.
        if (e->next == l->crvs0)
            break;
    }
    return total;
}

// The surfaces are left out of the size because the header only borrows them.
static int nbytes(void* ob)
{
    NK_XSS_3D_HEADER* x = (NK_XSS_3D_HEADER*)ob;
    return (int)sizeof(NK_XSS_3D_HEADER) + list_bytes(x->x_crvs_ov) + list_bytes(x->x_crvs) +
           nk_nbytes(x->x_pts);
}

// Passes on the intersection curves, then the points, then the overlap boundaries. A failure is
// remembered as -1 while the remaining lists still get their turn.
static int app_hook(void* ob)
{
    NK_XSS_3D_HEADER* x = (NK_XSS_3D_HEADER*)ob;
    int rc = 0;
    for (void* m : {(void*)x->x_crvs, (void*)x->x_pts, (void*)x->x_crvs_ov})
        if (nk_app_hook(m) != 0)
            rc = -1;
    return rc;
}

// Must live as long as the class table, which keeps a pointer to it.
static NK_CLASS_REC rec;

void nk_reg_xss_3d_header(NK_CLASS_REC** table)
{
    // The name, parent and size given here have to agree with those check passes to
    // nk_check_class_rec; otherwise every header of this class would fail with 1.
    rec = NK_CLASS_REC{
        .parent = NK_OB_ID, .name = "NK_XSS_3D_HEADER", .size = sizeof(NK_XSS_3D_HEADER), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = nk_ob_no_stream_read, .write = nk_ob_no_stream_write, .child = child, .count = count,
        .nbytes = nbytes, .app_hook = app_hook};
    nk_ob_stub_fill(&rec);
    table[NK_XSS_3D_HEADER_ID] = &rec;
}
