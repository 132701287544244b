// nk_o_part: the class NK_PART, a ring of shells (a solid with its voids).
// A part has no box of its own; its geometric operations go to its shells.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"

// Implements a part's class slots mainly by passing each operation on to the ring of shells that
// starts at oshell, through the nk_ring_ helpers. The part is itself a member of a ring, linked by
// next and prev, with an owner whose part0 heads it. copy() and read() first close the new part
// into a ring of one, and free_ob() takes it out of its ring before the shells go. nk_reg_part()
// gathers the functions in one static record and enters it in the class table, through which they
// are reached.
static const char* const check_msgs[] = {
    "0: 3 (number of valid NK_PART nk_check() messages)",
    "1: The NK_PART class record is corrupt",
    "2: The NK_PART has a bad shell",
    "3: The NK_PART has a shell with shell->owner != part",
};
static const char* const compare_msgs[] = {
    "0: 2 (number of valid NK_PART nk_compare() messages)",
    "1: Parts have different numbers of shells",
    "2: Parts have different shells",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// The result is the index of the matching text in check_msgs, so the two must change together. The
// shells are counted once and walked that many times, because the ring has no null end.
static int check(void* ob)
{
    NK_PART* part = (NK_PART*)ob;
    if (nk_check_class_rec(part->rec, NK_GOB_ID, "NK_PART", sizeof(NK_PART)))
        return 1;
    NK_SHELL* sh = part->oshell;
    for (int i = 0, n = nk_ring_count(sh); i < n; ++i, sh = sh->next) {
        if (nk_check(sh) != 0)
            return 2;
        if (nk_owner(sh) != part)
            return 3;
    }
    return 0;
}

// The ring comparison's result is returned unchanged, so its codes have to agree with
// compare_msgs.
static int compare(void* a, void* b)
{
    return nk_ring_compare(((NK_PART*)a)->oshell, ((NK_PART*)b)->oshell);
}

static void* new_ob()
{
    NK_PART* part = (NK_PART*)nk_mem_alloc(sizeof(NK_PART));
    if (!part)
        return nullptr;
    *part = NK_PART{};
    part->rec = NK_PART_ID;
    return part;
}

static void* copy(void* ob)
{
    NK_PART* src = (NK_PART*)ob;
    NK_PART* part = (NK_PART*)nk_new(NK_PART_ID);
    if (!part)
        return nullptr;
    // The copy stands alone: it takes neither the source's neighbours nor its owner. The links are
    // set before the shells are copied because a failure there hands the part to nk_free.
    part->next = part->prev = part;
    if (nk_ring_copy(src->oshell, (void**)&part->oshell, part) != 0)
        nk_free((void**)&part);
    return part;
}

static int free_ob(void** pob)
{
    NK_PART* part = (NK_PART*)*pob;
    // Done while the links and the owner are still readable. Without an owner there is no head
    // pointer to keep up to date, so null is passed.
    nk_ring_unlink(part, part->owner ? (void**)&part->owner->part0 : nullptr);
    // The result is kept for the caller, but a shell that fails to free does not stop the part
    // from being released.
    const int rc = nk_ring_free((void**)&part->oshell);
    part->rec = 0;
    nk_mem_free(pob, sizeof(NK_PART));
    return rc;
}

static int print(void* ob, int level)
{
    NK_PART* part = (NK_PART*)ob;
    if (level < 1)
        return 0;
    const int n = nk_ring_count(part->oshell);
    nk_printf("part pointer: %X\n", nk_hex(part));
    nk_printf("->next        %X\n", nk_hex(part->next));
    nk_printf("->prev        %X\n", nk_hex(part->prev));
    nk_printf("->owner       %X\n", nk_hex(part->owner));
    nk_printf("->oshell      %X\n", nk_hex(part->oshell));
    nk_printf("Part has %d shell(s)\n", n);
    // Level 1 prints the part's own fields only. Level 2 also visits the shells but gives them
    // level 0, and level 3 gives them level 1.
    if (level < 2)
        return 0;
    int rc = 0;
    NK_SHELL* sh = part->oshell;
    for (int i = 0; i < n; ++i, sh = sh->next)
        if (nk_print(sh, level - 2) != 0)
            rc = -1;
    return rc;
}

static int write(void* ob, void* stream)
{
    return nk_ring_write(((NK_PART*)ob)->oshell, stream);
}

// The shell count is read here and the shells by the ring helper, so the stream has to start with
// that count.
static int read(void* stream, void* ob)
{
    NK_PART* part = (NK_PART*)ob;
    part->next = part->prev = part;
    int32_t n;
    if (nk_io_get_i32(stream, &n) != 0)
        return -1;
    return nk_ring_read(stream, n, NK_SHELL_ID, (void**)&part->oshell, part);
}

static void* next(void* ob) { return ((NK_PART*)ob)->next; }
static void* prev(void* ob) { return ((NK_PART*)ob)->prev; }
static void* owner(void* ob) { return ((NK_PART*)ob)->owner; }
static void* child(void* ob, int i) { return nk_ring_child(((NK_PART*)ob)->oshell, i); }
static int count(void* ob) { return nk_ring_count(((NK_PART*)ob)->oshell); }

static int nbytes(void* ob)
{
    return (int)sizeof(NK_PART) + nk_ring_nbytes(((NK_PART*)ob)->oshell);
}

static int app_hook(void* ob)
{
    return nk_ring_each(((NK_PART*)ob)->oshell, nk_app_hook);
}

static NK_MMBOX* no_box(void*) { return nullptr; }
static int no_rebox(void*) { return -1; }
static int no_set_box(void*, const double*, const double*) { return -1; }

static int box_pts(void* ob, double* min, double* max)
{
    NK_PART* part = (NK_PART*)ob;
    NK_SHELL* sh = part->oshell;
    const int n = nk_ring_count(sh);
    if (n == 0)
        return 0;
    if (!min || !max || nk_ob_box_pts(sh, min, max) != 0)
        return -1;
    // The box refers to the caller's arrays, already filled from the first shell, so each union
    // below writes straight into the result. Shells spanning 0 to 2 and 1 to 5 in x give 0 to 5.
    NK_MMBOX all = {min, max};
    for (int i = 1; i < n; ++i) {
        sh = sh->next;
        const NK_MMBOX* b = nk_ob_box(sh);
        // A later shell without a box adds nothing and does not fail the call.
        if (b)
            nk_box_union(&all, b, &all, 3);
    }
    return 0;
}

// The first shell answers for the whole part; a part without shells gives -1.
static int dim_of(void* ob)
{
    NK_PART* part = (NK_PART*)ob;
    return part->oshell ? nk_dim(part->oshell) : -1;
}

static int mirror(void* ob, const double* P, const double* N)
{
    return nk_ring_each(((NK_PART*)ob)->oshell, [&](void* sh) { return nk_mirror(sh, P, N); });
}

static int scale(void* ob, const double* P, double s)
{
    return nk_ring_each(((NK_PART*)ob)->oshell, [&](void* sh) { return nk_scale(sh, P, s); });
}

static int xform(void* ob, double** M)
{
    return nk_ring_each(((NK_PART*)ob)->oshell, [&](void* sh) { return nk_xform(sh, M); });
}

static int translate(void* ob, const double* V)
{
    return nk_ring_each(((NK_PART*)ob)->oshell, [&](void* sh) { return nk_translate(sh, V); });
}

// Static because the class table keeps its address.
static NK_CLASS_REC rec;

// No stub fill runs here, so a slot left out of this list keeps the default of NK_CLASS_REC.
void nk_reg_part(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_GOB_ID, .name = "NK_PART", .size = sizeof(NK_PART), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = next, .prev = prev, .owner = owner, .child = child, .count = count,
        .nbytes = nbytes, .app_hook = app_hook,
        .box = no_box, .rebox = no_rebox, .box_pts = box_pts, .set_box = no_set_box, .dim = dim_of,
        .mirror = mirror, .scale = scale, .xform = xform, .translate = translate};
    table[NK_PART_ID] = &rec;
}
