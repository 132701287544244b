// nk_o_gob.cpp: the abstract class NK_GOB, whose objects are bare headers;
// every geometric class derives from it.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"

// Supplies the base of the geometric level: a class whose box and transform routines do nothing,
// the filler that gives those routines to classes with empty slots, and the helpers shared by
// classes that keep a box. A box is marked invalid by a minimum above its maximum on the first
// coordinate. nk_rebox_fresh depends on that mark: it invalidates the box and then asks nk_ob_box,
// so the class's own box routine must recompute an invalid box.
static const char* const check_msgs[] = {
    "0: 1 (number of valid NK_GOB nk_check() messages)",
    "1: The NK_GOB object class record is corrupt.",
};
static const char* const compare_msgs[] = {
    "0: 0 (number of valid NK_GOB nk_compare() messages)",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

static int check(void* ob)
{
    return nk_check_class_rec(((NK_OB*)ob)->rec, NK_OB_ID, "NK_GOB", sizeof(NK_OB)) ? 1 : 0;
}

static void* new_ob() { return nk_ob_blank(NK_GOB_ID); }

static NK_CLASS_REC rec;

static NK_MMBOX* box(void*) { return nullptr; }
// As the dim slot this answers 0, so dispatchers that ask for a positive dimension refuse a bare
// object before they reach the transform stubs below.
static int zero(void*) { return 0; }
static int box_pts(void*, double*, double*) { return 0; }
static int set_box(void*, const double*, const double*) { return 0; }
static int mirror(void*, const double*, const double*) { return 0; }
static int scale(void*, const double*, double) { return 0; }
static int xform(void*, double**) { return 0; }
static int translate(void*, const double*) { return 0; }

void nk_gob_stub_fill(NK_CLASS_REC* r)
{
    nk_slot_default(r->box, box);
    nk_slot_default(r->rebox, zero);
    nk_slot_default(r->box_pts, box_pts);
    nk_slot_default(r->set_box, set_box);
    nk_slot_default(r->dim, zero);
    nk_slot_default(r->mirror, mirror);
    nk_slot_default(r->scale, scale);
    nk_slot_default(r->xform, xform);
    nk_slot_default(r->translate, translate);
}

void nk_reg_gob(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_OB_ID, .name = "NK_GOB", .size = sizeof(NK_OB), .msgs = &msgs,
        .check = check, .new_ob = new_ob};
    // Both fillers touch only empty slots, so the check and new_ob set above survive.
    nk_ob_stub_fill(&rec);
    nk_gob_stub_fill(&rec);
    table[NK_GOB_ID] = &rec;
}

bool nk_same_value(double a, double b)
{
    return nk_q_pt_eq(&a, &b, 1) != 0;
}

void nk_box_invalidate(NK_MMBOX* box)
{
    if (box && box->min && box->max) {
        // Marking the first coordinate is enough, because nk_box_valid compares only max[0] with
        // min[0].
        box->min[0] = 1.0;
        box->max[0] = -1.0;
    }
}

// Either corner pointer may be NULL when the caller wants just the other one. Validity is not
// tested here.
int nk_box_pts_of(const NK_MMBOX* box, int dim, double* min, double* max)
{
    if (!box || !box->min || !box->max)
        return -1;
    for (int i = 0; i < dim; ++i) {
        if (min)
            min[i] = box->min[i];
        if (max)
            max[i] = box->max[i];
    }
    return 0;
}

int nk_box_pts_dim(void* ob, int dim, double* min, double* max)
{
    NK_MMBOX* b = nk_ob_box(ob);
    return b ? nk_box_pts_of(b, dim, min, max) : -1;
}

int nk_box_pts_fresh(void* ob, double* min, double* max)
{
    return nk_box_pts_dim(ob, nk_dim(ob), min, max);
}

// Answers 0 even when the recomputation gives no box; a NULL box is left as it is.
int nk_rebox_fresh(void* ob, NK_MMBOX* box)
{
    if (box) {
        nk_box_invalidate(box);
        nk_ob_box(ob);
    }
    return 0;
}

// A missing box is made with exactly dim coordinates, while an existing one must already have at
// least that many. A NULL corner leaves the stored one unchanged.
int nk_set_box_of(NK_MMBOX** box, int dim, const double* min, const double* max)
{
    if (dim < 1)
        return -1;
    if (!*box && !(*box = nk_bld_mmbox(dim)))
        return -1;
    for (int i = 0; i < dim; ++i) {
        if (min)
            (*box)->min[i] = min[i];
        if (max)
            (*box)->max[i] = max[i];
    }
    return 0;
}

int nk_o_read_box(void* stream, int dim, NK_MMBOX** box)
{
    *box = nullptr;
    int32_t d = 0;
    if (nk_io_get_i32(stream, &d) != 0)
        return -1;
    if (d == 0)
        return 0;
    if (d != dim || d < 1 || d > NK_MAX_DIM)
        return -1;
    NK_MMBOX* b = nk_bld_mmbox(d);
    if (!b)
        return -1;
    for (int i = 0; i < 2 * d; ++i) {
        // The minimum corner comes first in the stream: with d = 3, i = 0 to 2 fill min and i = 3
        // to 5 fill max[0] to max[2].
        double* cell = i < d ? &b->min[i] : &b->max[i - d];
        if (nk_io_get_f64(stream, cell) != 0) {
            nk_free_mmbox(&b, d);
            return -1;
        }
    }
    *box = b;
    return 0;
}
