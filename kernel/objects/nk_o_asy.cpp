// nk_o_asy: the class NK_ASSEMBLY, the top of the topology tree: a ring of
// parts with a 3-D box over the first shell of each part.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/topology/nk_topo_rec.h"

// Implements the operations of an assembly as static functions and enters them in the class table,
// where nk_class_rec finds them. Nearly every operation hands the ring at part0 to a shared ring
// helper and then deals with the assembly's own box. The box may be missing: it is built when
// first asked for, recomputed after a mirror or general transform, and carried along by a scale or
// translation. Reading must follow the order of writing, parts before box.
static const char* const check_msgs[] = {
    "0: 3 (number of valid NK_ASSEMBLY nk_check() messages)",
    "1: The NK_ASSEMBLY object class record is corrupt.",
    "2: The NK_ASSEMBLY contains a bad part.",
    "3: The NK_ASSEMBLY has a bad bounding box.",
};
// nk_msg reads the count out of entry 0 and uses the message number as an index, so the count must
// be raised with each message added. Compare numbers reach it with 500 added: 502 gives entry 2
// here.
static const char* const compare_msgs[] = {
    "0: 3 (number of valid NK_ASSEMBLY nk_compare() messages)",
    "1: The NK_ASSEMBLYs have different numbers of parts",
    "2: The NK_ASSEMBLYs have different parts",
    "3: The NK_ASSEMBLYs have different bounding boxes.",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// Returns the index in check_msgs of the first fault found, or 0.
static int check(void* ob)
{
    NK_ASSEMBLY* a = (NK_ASSEMBLY*)ob;
    if (nk_check_class_rec(a->rec, NK_GOB_ID, "NK_ASSEMBLY", sizeof(NK_ASSEMBLY)))
        return 1;
    NK_PART* p = a->part0;
    // The ring has no NULL end, so the parts are counted first and the walk stops by number; with
    // a count of 0, p is not followed.
    for (int i = 0, n = nk_ring_count(p); i < n; ++i, p = p->next)
        if (nk_check(p) != 0)
            return 2;
    if (nk_box_check(a->box, 3) != 0)
        return 3;
    return 0;
}

static int compare(void* pa, void* pb)
{
    NK_ASSEMBLY* a = (NK_ASSEMBLY*)pa;
    NK_ASSEMBLY* b = (NK_ASSEMBLY*)pb;
    // The ring result is returned unchanged and so is read as an index into compare_msgs, where 1
    // and 2 concern the parts.
    const int rc = nk_ring_compare(a->part0, b->part0);
    if (rc)
        return rc;
    if (nk_box_compare(a->box, b->box, 3) != 0)
        return 3;
    return 0;
}

static void* new_ob()
{
    NK_ASSEMBLY* a = (NK_ASSEMBLY*)nk_mem_alloc(sizeof(NK_ASSEMBLY));
    if (!a)
        return nullptr;
    *a = NK_ASSEMBLY{};
    // Set after the assignment above, which would otherwise overwrite it. That assignment is
    // needed because nk_mem_alloc does not clear the block.
    a->rec = NK_ASSEMBLY_ID;
    return a;
}

static void* copy(void* ob)
{
    NK_ASSEMBLY* src = (NK_ASSEMBLY*)ob;
    NK_ASSEMBLY* a = (NK_ASSEMBLY*)nk_new(NK_ASSEMBLY_ID);
    if (!a)
        return nullptr;
    // A source without a complete box gives a copy without one, and box() builds it on demand.
    if (src->box && src->box->min && src->box->max) {
        if (!(a->box = nk_bld_mmbox(3))) {
            nk_free((void**)&a);
            return nullptr;
        }
        nk_box_copy(src->box, a->box, 3);
    }
    // When the parts cannot be copied, freeing also clears a through nk_mem_free in free_ob, so
    // the return below yields NULL.
    if (nk_ring_copy(src->part0, (void**)&a->part0, a) != 0)
        nk_free((void**)&a);
    return a;
}

// The parts and the box are released first, since they are reached through the block itself. A
// failure among the parts is reported only after the rest has been freed.
static int free_ob(void** pob)
{
    NK_ASSEMBLY* a = (NK_ASSEMBLY*)*pob;
    const int rc = nk_ring_free((void**)&a->part0);
    nk_free_mmbox(&a->box, 3);
    a->rec = 0;
    nk_mem_free(pob, sizeof(NK_ASSEMBLY));
    return rc;
}

// Level 1 prints the pointers; from level 2 on the box and the parts follow, the parts at level -
// 2, so level 3 prints them at level 1.
static int print(void* ob, int level)
{
    NK_ASSEMBLY* a = (NK_ASSEMBLY*)ob;
    if (level < 1)
        return 0;
    nk_printf("assembly pointer: %X\n", nk_hex(a));
    nk_printf("->part0           %X\n", nk_hex(a->part0));
    nk_printf("->box             %X\n", nk_hex(a->box));
    if (level < 2)
        return 0;
    nk_box_print(a->box, 3);
    const int n = nk_ring_count(a->part0);
    nk_printf("Assembly has %d parts.\n", n);
    int rc = 0;
    NK_PART* p = a->part0;
    for (int i = 0; i < n; ++i, p = p->next)
        if (nk_print(p, level - 2) != 0)
            rc = -1;
    return rc;
}

static int write(void* ob, void* stream)
{
    NK_ASSEMBLY* a = (NK_ASSEMBLY*)ob;
    if (nk_ring_write(a->part0, stream) != 0)
        return -1;
    return nk_box_write(a->box, 3, stream);
}

static int read(void* stream, void* ob)
{
    NK_ASSEMBLY* a = (NK_ASSEMBLY*)ob;
    int32_t n;
    // A negative count is refused before any part is read.
    if (nk_io_get_i32(stream, &n) != 0 || n < 0 ||
        nk_ring_read(stream, n, NK_PART_ID, (void**)&a->part0, a) != 0)
        return -1;
    return nk_o_read_box(stream, 3, &a->box);
}

static void* child(void* ob, int i) { return nk_ring_child(((NK_ASSEMBLY*)ob)->part0, i); }
static int count(void* ob) { return nk_ring_count(((NK_ASSEMBLY*)ob)->part0); }

static int nbytes(void* ob)
{
    NK_ASSEMBLY* a = (NK_ASSEMBLY*)ob;
    return (int)sizeof(NK_ASSEMBLY) + nk_ring_nbytes(a->part0) + nk_box_nbytes(a->box, 3);
}

static int app_hook(void* ob)
{
    return nk_ring_each(((NK_ASSEMBLY*)ob)->part0, nk_app_hook);
}

// Returns the stored box, computing it first when its x range is empty or reversed; NULL means
// that no box could be allocated.
static NK_MMBOX* box(void* ob)
{
    NK_ASSEMBLY* a = (NK_ASSEMBLY*)ob;
    if (!a->box && !(a->box = nk_bld_mmbox(3)))
        return nullptr;
    if (a->box->max[0] <= a->box->min[0])
        nk_set_asm_box(a);
    return a->box;
}

static int rebox(void* ob)
{
    return nk_rebox_fresh(ob, ((NK_ASSEMBLY*)ob)->box);
}

static int box_pts(void* ob, double* min, double* max)
{
    return nk_box_pts_dim(ob, 3, min, max);
}

static int set_box(void* ob, const double* min, const double* max)
{
    return nk_set_box_of(&((NK_ASSEMBLY*)ob)->box, 3, min, max);
}

static int dim_of(void*) { return 3; }

static int mirror(void* ob, const double* P, const double* N)
{
    const int rc = nk_ring_each(((NK_ASSEMBLY*)ob)->part0, [&](void* p) { return nk_mirror(p, P, N); });
    // A mirrored box need not stay parallel to the axes, so it is renewed from the parts, even
    // after a failure, when some parts may already have moved.
    nk_ob_rebox(ob);
    return rc;
}

static int xform(void* ob, double** M)
{
    const int rc = nk_ring_each(((NK_ASSEMBLY*)ob)->part0, [&](void* p) { return nk_xform(p, M); });
    // As in mirror, a rotation in M would tilt the box, so it is not transformed itself.
    nk_ob_rebox(ob);
    return rc;
}

static int scale(void* ob, const double* P, double s)
{
    NK_ASSEMBLY* a = (NK_ASSEMBLY*)ob;
    const int rc = nk_ring_each(a->part0, [&](void* p) { return nk_scale(p, P, s); });
    // Scaling about P keeps the box parallel to the axes, so it can be scaled along: with P at 0
    // and s = 2, a range of 1 to 3 becomes 2 to 6.
    if (a->box)
        nk_box_scale(a->box, P, s, 3);
    return rc;
}

static int translate(void* ob, const double* V)
{
    NK_ASSEMBLY* a = (NK_ASSEMBLY*)ob;
    const int rc = nk_ring_each(a->part0, [&](void* p) { return nk_translate(p, V); });
    if (a->box)
        nk_box_translate(a->box, V, 3);
    return rc;
}

// The class table keeps the address of this record, so it must have static storage.
static NK_CLASS_REC rec;

// An assembly is the top of the tree and sits in no ring, so next, prev and owner get the stub.
// Members not named here are set to their defaults. The parent, name and size given must agree
// with those check() passes to nk_check_class_rec.
void nk_reg_assembly(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_GOB_ID, .name = "NK_ASSEMBLY", .size = sizeof(NK_ASSEMBLY), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = nk_ob_stub_link, .prev = nk_ob_stub_link, .owner = nk_ob_stub_link,
        .child = child, .count = count, .nbytes = nbytes, .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim_of, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate};
    table[NK_ASSEMBLY_ID] = &rec;
}
