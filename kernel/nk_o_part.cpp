// nk_o_part: the class NK_PART, a ring of shells (a solid with its voids).
// A part has no box of its own; its geometric operations go to its shells.
#include "kernel/nk_o_int.h"

// A part hangs its shells in a ring from oshell, and nearly all the work is passed on to them
// through the general nk_ calls. The walks that read or copy shells take nk_ring_count first and
// then step along next that many times; the transforms go through each_shell, which stops on
// coming back to the first shell. Each shell names the part as its owner: copy and read set this
// when they append, and check tests it. nk_reg_part puts all the functions into one static record
// and enters it in the class table.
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

static int check(void* ob)
{
    NK_PART* part = (NK_PART*)ob;
    if (nk_check_class_rec(part->rec, NK_GOB_ID, "NK_PART", sizeof(NK_PART)))
        return 1;
    NK_SHELL* sh = part->oshell;
    for (int i = 0, n = nk_ring_count(sh); i < n; ++i, sh = sh->next) {
        // The shell's own check comes before the owner test, so a bad shell with a wrong owner
        // gives 2, not 3. Each result is the number of its text in check_msgs.
        if (nk_check(sh) != 0)
            return 2;
        if (nk_owner(sh) != part)
            return 3;
    }
    return 0;
}

static int compare(void* pa, void* pb)
{
    NK_PART* a = (NK_PART*)pa;
    NK_PART* b = (NK_PART*)pb;
    const int n = nk_ring_count(a->oshell);
    if (n != nk_ring_count(b->oshell))
        return 1;
    NK_SHELL* sa = a->oshell;
    NK_SHELL* sb = b->oshell;
    // Shells are paired in ring order starting at each oshell; no match is sought elsewhere in the
    // other ring.
    for (int i = 0; i < n; ++i, sa = sa->next, sb = sb->next)
        if (nk_compare(sa, sb) != 0)
            return 2;
    return 0;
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
    // A part that stands alone is a ring of one, linked to itself both ways.
    part->next = part->prev = part;
    NK_SHELL* sh = src->oshell;
    for (int i = 0, n = nk_ring_count(sh); i < n; ++i, sh = sh->next) {
        void* c = nk_copy(sh);
        // The shells copied so far already hang from the new part, so freeing it releases them
        // too: the caller gets a complete copy or NULL.
        if (!c) {
            nk_free((void**)&part);
            return nullptr;
        }
        nk_ring_append((void**)&part->oshell, c, part);
    }
    return part;
}

static int free_ob(void** pob)
{
    NK_PART* part = (NK_PART*)*pob;
    // The part must leave its ring while its links are still readable, or its neighbours would go
    // on pointing to freed memory. With an owner, the address of part0 goes along because that
    // head may be this very part.
    nk_ring_unlink(part, part->owner ? (void**)&part->owner->part0 : nullptr);
    // A failure among the shells is reported at the end but does not keep the part's own memory
    // from being released.
    const int rc = nk_ring_free((void**)&part->oshell);
    part->rec = 0;
    nk_mem_free(pob, sizeof(NK_PART));
    return rc;
}

static unsigned hex(const void* p)
{
    // Only the low 32 bits are kept, to suit the %X format: 0x7FFF12345678 prints as 12345678.
    return (unsigned)(uintptr_t)p;
}

static int print(void* ob, int level)
{
    NK_PART* part = (NK_PART*)ob;
    if (level < 1)
        return 0;
    const int n = nk_ring_count(part->oshell);
    nk_printf("part pointer: %X\n", hex(part));
    nk_printf("->next        %X\n", hex(part->next));
    nk_printf("->prev        %X\n", hex(part->prev));
    nk_printf("->owner       %X\n", hex(part->owner));
    nk_printf("->oshell      %X\n", hex(part->oshell));
    nk_printf("Part has %d shell(s)\n", n);
    // Level 1 ends with the part's own lines. From level 2 on the shells follow at two levels
    // less, so level 3 prints each shell at level 1; one that fails does not stop the others.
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
    NK_PART* part = (NK_PART*)ob;
    const int n = nk_ring_count(part->oshell);
    // The count goes ahead of the shells because read relies on it to know how many objects
    // follow.
    if (nk_io_put_i32(stream, n) != 0)
        return -1;
    NK_SHELL* sh = part->oshell;
    for (int i = 0; i < n; ++i, sh = sh->next)
        if (nk_write(sh, stream) != 0)
            return -1;
    return 0;
}

static int read(void* stream, void* ob)
{
    NK_PART* part = (NK_PART*)ob;
    // Set before anything can fail, so the part is a proper ring of one on every way out.
    part->next = part->prev = part;
    int32_t n;
    if (nk_io_get_i32(stream, &n) != 0)
        return -1;
    for (int32_t i = 0; i < n; ++i) {
        void* sh = nk_read(stream);
        // nk_ob_rec gives 0 for NULL, so this one test catches a failed read as well as an object
        // of another class. The object is not in the ring yet and has to be freed here; shells
        // appended earlier stay with the part.
        if (nk_ob_rec(sh) != NK_SHELL_ID) {
            nk_free(&sh);
            return -1;
        }
        nk_ring_append((void**)&part->oshell, sh, part);
    }
    return 0;
}

static void* next(void* ob) { return ((NK_PART*)ob)->next; }
static void* prev(void* ob) { return ((NK_PART*)ob)->prev; }
static void* owner(void* ob) { return ((NK_PART*)ob)->owner; }
static void* child(void* ob, int i) { return nk_ring_child(((NK_PART*)ob)->oshell, i); }
static int count(void* ob) { return nk_ring_count(((NK_PART*)ob)->oshell); }

static int nbytes(void* ob)
{
    NK_PART* part = (NK_PART*)ob;
    int total = (int)sizeof(NK_PART);
    NK_SHELL* sh = part->oshell;
    for (int i = 0, n = nk_ring_count(sh); i < n; ++i, sh = sh->next)
        total += nk_nbytes(sh);
    return total;
}

// Runs fn on every shell around the ring: -1 when a shell's next is NULL
// or fn failed for any.
template <class Fn>
static int each_shell(NK_PART* part, Fn fn)
{
    // A failure is remembered but the walk goes on, so the remaining shells still get the
    // operation. A part without shells gives 0.
    int rc = 0;
    for (NK_SHELL* sh = part->oshell; sh;) {
        if (fn(sh) != 0)
            rc = -1;
        sh = sh->next;
        if (!sh)
            return -1;
        if (sh == part->oshell)
            break;
    }
    return rc;
}

static int app_hook(void* ob)
{
    return each_shell((NK_PART*)ob, [](NK_SHELL* sh) { return nk_app_hook(sh); });
}

// With no box stored in the part, there is none to hand out, recompute or set; box_pts gathers the
// corners from the shells instead.
static NK_MMBOX* no_box(void*) { return nullptr; }
static int no_rebox(void*) { return -1; }
static int no_set_box(void*, const double*, const double*) { return -1; }

static int box_pts(void* ob, double* min, double* max)
{
    NK_PART* part = (NK_PART*)ob;
    NK_SHELL* sh = part->oshell;
    const int n = nk_ring_count(sh);
    // An empty part answers 0 and leaves min and max as they were.
    if (n == 0)
        return 0;
    if (!min || !max || nk_ob_box_pts(sh, min, max) != 0)
        return -1;
    // This box only borrows the caller's arrays, which already hold the first shell's corners, so
    // each union widens min and max in place. Shells without a box add nothing.
    NK_MMBOX all = {min, max};
    for (int i = 1; i < n; ++i) {
        sh = sh->next;
        const NK_MMBOX* b = nk_ob_box(sh);
        if (b)
            nk_box_union(&all, b, &all, 3);
    }
    return 0;
}

static int dim_of(void* ob)
{
    NK_PART* part = (NK_PART*)ob;
    // The first shell speaks for the whole part; without shells the dimension is -1.
    return part->oshell ? nk_dim(part->oshell) : -1;
}

static int mirror(void* ob, const double* P, const double* N)
{
    return each_shell((NK_PART*)ob, [&](NK_SHELL* sh) { return nk_mirror(sh, P, N); });
}

static int scale(void* ob, const double* P, double s)
{
    return each_shell((NK_PART*)ob, [&](NK_SHELL* sh) { return nk_scale(sh, P, s); });
}

static int xform(void* ob, double** M)
{
    return each_shell((NK_PART*)ob, [&](NK_SHELL* sh) { return nk_xform(sh, M); });
}

static int translate(void* ob, const double* V)
{
    return each_shell((NK_PART*)ob, [&](NK_SHELL* sh) { return nk_translate(sh, V); });
}

static NK_CLASS_REC rec;

void nk_reg_part(NK_CLASS_REC** table)
{
    // No stub fill is called for this class, so a slot that is not assigned below stays empty.
    rec = NK_CLASS_REC{};
    rec.parent = NK_GOB_ID;
    rec.name = "NK_PART";
    rec.size = sizeof(NK_PART);
    rec.msgs = &msgs;
    rec.check = check;
    rec.compare = compare;
    rec.copy = copy;
    rec.new_ob = new_ob;
    rec.free = free_ob;
    rec.print = print;
    rec.read = read;
    rec.write = write;
    rec.next = next;
    rec.prev = prev;
    rec.owner = owner;
    rec.child = child;
    rec.count = count;
    rec.nbytes = nbytes;
    rec.app_hook = app_hook;
    rec.box = no_box;
    rec.rebox = no_rebox;
    rec.box_pts = box_pts;
    rec.set_box = no_set_box;
    rec.dim = dim_of;
    rec.mirror = mirror;
    rec.scale = scale;
    rec.xform = xform;
    rec.translate = translate;
    table[NK_PART_ID] = &rec;
}
