// nk_o_xff: the class NK_XFF_HEADER, the result of intersecting two faces:
// the faces (borrowed), the fitting tolerance and one owned ring of
// NK_TEDL entries per face, each holding a new trimmed edge. It cannot be
// compared, copied or streamed.
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_o_recring.h"

#include <initializer_list>

// Provides the hooks for a face-face result that owns more than its points: the entries in its two
// rings hold new trimmed edges, which are freed, printed and measured along with the header.
// nk_reg_xff_header enters the hooks in the class table. Freeing, printing, sizing and app_hook
// cover both rings, while child and count work on the face A ring alone and so agree with each
// other.
static const char* const check_msgs[] = {
    "0: 4 (number of valid NK_XFF_HEADER nk_check() messages)",
    "1: The NK_XFF_HEADER object class record is corrupt.",
    "2: ->fA is bad",
    "3: ->fB is bad",
    "4: ->ftol < 0.0",
};
static const char* const compare_msgs[] = {
    "0: 0 (number of valid NK_XFF_HEADER nk_compare() messages)",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// Both faces go through nk_check, and the first failure sets the code. The rings and their edges
// are not looked at.
static int check(void* ob)
{
    NK_XFF_HEADER* x = (NK_XFF_HEADER*)ob;
    if (nk_check_class_rec(x->rec, NK_OB_ID, "NK_XFF_HEADER", sizeof(NK_XFF_HEADER)))
        return 1;
    if (nk_check(x->fA) != 0)
        return 2;
    if (nk_check(x->fB) != 0)
        return 3;
    if (x->ftol < 0)
        return 4;
    return 0;
}

// Answers -2 without looking at its arguments, so even a header compared with itself is not
// reported as equal.
static int compare(void*, void*) { return -2; }
static void* copy(void*) { return nullptr; }

static void* new_ob()
{
    NK_XFF_HEADER* x = (NK_XFF_HEADER*)nk_mem_alloc(sizeof(NK_XFF_HEADER));
    if (!x)
        return nullptr;
    *x = NK_XFF_HEADER{};
    x->rec = NK_XFF_HEADER_ID;
    return x;
}

// The faces are let go, not freed. Entries and their new edges must go before the header, whose
// fields are the way to reach them.
static int free_ob(void** pob)
{
    NK_XFF_HEADER* x = (NK_XFF_HEADER*)*pob;
    x->fA = x->fB = nullptr;
    // The new tedges go with their entries; the existing ones they name stay.
    for (NK_TEDL** ring : {&x->nteAdp, &x->nteBdp})
        nk_rec_ring_free(ring, [](NK_TEDL* r) { nk_free((void**)&r->te); });
    x->rec = 0;
    nk_mem_free(pob, sizeof(NK_XFF_HEADER));
    return 0;
}

// Prints one ring for levels of 2 and up; print returns earlier for 0 and 1. An empty ring prints
// nothing.
static void print_ring(NK_TEDL* first, int level)
{
    const NK_TEDL* r = first;
    const int n = nk_rec_ring_count(first);
    for (int i = 0; i < n; ++i, r = r->next) {
        nk_printf("->nteAdp %3d:     V_id0 = %4d     V_id1 = %4d\n", i, r->V_id0, r->V_id1);
        nk_printf("                  eonf0 = %4d     eonf1 = %4d\n", r->eonf0, r->eonf1);
        nk_printf("                ff_tan0 = %4d   ff_tan1 = %4d\n", r->ff_tan0, r->ff_tan1);
        nk_printf("                    lhs = %4d       rhs = %4d\n", r->lhs, r->rhs);
        // Level 2 shows just the address of the new edge. From level 3 on it is printed in full at
        // two levels less, so level 4 prints it at level 2.
        if (level == 2)
            nk_printf("                ->te = %X\n", (unsigned)(uintptr_t)r->te);
        else
            nk_print(r->te, level - 2);
        const NK_TEDGE* ote[2] = {r->ote0, r->ote1};
        const double t[2] = {r->t0, r->t1};
        for (int e = 0; e < 2; ++e) {
            nk_printf("ote%d: %X\n", e, (unsigned)(uintptr_t)ote[e]);
            // An end without an existing edge has no parameter worth showing, so t is skipped.
            if (!ote[e]) {
                nk_printf("\n");
                continue;
            }
            nk_printf("  (t%d = %g)\n", e, t[e]);
            // Existing edges are printed one step later than the new one: level 3 gives their
            // addresses, level 4 prints them at level 1.
            if (level != 2 && level != 3)
                nk_print((void*)ote[e], level - 3);
        }
    }
}

static int print(void* ob, int level)
{
    NK_XFF_HEADER* x = (NK_XFF_HEADER*)ob;
    if (level == 0)
        return 0;
    nk_printf("NK_FFXHP:  %X\n", (unsigned)(uintptr_t)x);
    nk_printf("->fA       %X\n", (unsigned)(uintptr_t)x->fA);
    nk_printf("->fB       %X\n", (unsigned)(uintptr_t)x->fB);
    nk_printf("->ftol     %g\n", x->ftol);
    nk_printf("->nteAdp   %X\n", (unsigned)(uintptr_t)x->nteAdp);
    nk_printf("->nteBdp   %X\n", (unsigned)(uintptr_t)x->nteBdp);
    nk_printf("Number new face A tedges:  %d\n", nk_rec_ring_count(x->nteAdp));
    nk_printf("Number new face B tedges:  %d\n", nk_rec_ring_count(x->nteBdp));
    if (level == 1)
        return 0;
    nk_printf("\nList of NK_TEDLs in ->nteAdp\n");
    print_ring(x->nteAdp, level);
    nk_printf("\nList of NK_TEDLs in ->nteBdp\n");
    print_ring(x->nteBdp, level);
    return 0;
}

// Finds a new face A edge by signed index: 0 is the first, 1 the next, and -1 steps back to the
// last. The ring closes on itself, so with three entries index 3 is the first again. An empty ring
// gives null.
static void* child(void* ob, int i)
{
    NK_TEDL* r = ((NK_XFF_HEADER*)ob)->nteAdp;
    for (; r && i > 0; --i)
        r = r->next;
    for (; r && i < 0; ++i)
        r = r->prev;
    return r ? r->te : nullptr;
}

static int count(void* ob) { return nk_rec_ring_count(((NK_XFF_HEADER*)ob)->nteAdp); }

// Includes the edges, since the header owns them, but not the borrowed faces. An entry without an
// edge adds just its own size.
static int nbytes(void* ob)
{
    NK_XFF_HEADER* x = (NK_XFF_HEADER*)ob;
    int total = (int)sizeof(NK_XFF_HEADER);
    for (NK_TEDL* first : {x->nteAdp, x->nteBdp}) {
        const NK_TEDL* r = first;
        for (int i = nk_rec_ring_count(first); i > 0; --i, r = r->next)
            total += (int)sizeof(NK_TEDL) + (r->te ? nk_nbytes(r->te) : 0);
    }
    return total;
}

static int app_hook(void* ob)
{
    NK_XFF_HEADER* x = (NK_XFF_HEADER*)ob;
    int rc = 0;
    for (NK_TEDL* first : {x->nteAdp, x->nteBdp}) {
        NK_TEDL* r = first;
        // A failing edge does not stop the walk; the remaining edges still get their call, and -1
        // is returned at the end.
        for (int i = nk_rec_ring_count(first); i > 0; --i, r = r->next)
            if (nk_app_hook(r->te) != 0)
                rc = -1;
    }
    return rc;
}

// Must outlive registration, as the class table stores a pointer to it.
static NK_CLASS_REC rec;

void nk_reg_xff_header(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_OB_ID, .name = "NK_XFF_HEADER", .size = sizeof(NK_XFF_HEADER), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = nk_ob_no_stream_read, .write = nk_ob_no_stream_write, .child = child, .count = count,
        .nbytes = nbytes, .app_hook = app_hook};
    nk_ob_stub_fill(&rec);
    table[NK_XFF_HEADER_ID] = &rec;
}
