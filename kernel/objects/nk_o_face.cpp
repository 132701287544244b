// nk_o_face: the class NK_FACE, a trimmed face: a surface bounded by an
// outer loop and any holes. It evaluates and measures as its surface; its
// stream carries the surface, the loops and a table of the twins that lie
// inside the face.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/topology/nk_face_line.h"

#include <vector>

// Makes a trimmed face work as a kernel object by handing calls to its parts. Evaluation, spans
// and dimension go to the surface alone, while checking, comparing, streaming and transforming go
// over the surface and the ring of loops, whose first member bnd0 is the outer one. The box is
// built lazily from the surface; transforms either carry it along or have it rebuilt. Twins are
// pointers between tedges, so writing turns them into numbers and reading links them again once
// every loop is in place.
static const char* const check_msgs[] = {
    "0: 14 (number of valid NK_FACE nk_check() messages)",
    "1: The NK_FACE class record is corrupt",
    "2: The face has a bad boundary component",
    "3: The face has a boundary with a NULL ->prev.",
    "4: The face has a boundary with a NULL ->next.",
    "5: The face has a boundary with bnd->prev->next != bndt",
    "6: The face has a boundary with bnd->next->prev != bnd.",
    "7: The face has a boundary with boundary->owner != face.",
    "8: face->ob->btype != 0 (first boundary is not outer).",
    "9: Tne face has an inner boundary with ->btype != 1.",
    "10: The face has a NULL boundary component.",
    "11: The face has a bad ->srf",
    "12: ->flipnorm < 0 or ->flipnorm > 1",
    "13: ->ftype < 0",
    "14: face is not G1",
};
static const char* const compare_msgs[] = {
    "0: 6 (number of valid NK_FACE nk_compare() messages)",
    "1: different ->srf objects",
    "2: different numbers of boundary components",
    "3: different boundaries",
    "4: different ->flipnorm values",
    "5: different ->ftype values",
    "6: different ->box values",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// Returns the number of the first failing message, so the order of the tests decides which fault
// is named. A face with neither surface nor loops passes the first surface test, skips the loop
// walk and gives 10, not 11.
static int check(void* ob)
{
    NK_FACE* f = (NK_FACE*)ob;
    if (nk_check_class_rec(f->rec, NK_POB2_ID, "NK_FACE", sizeof(NK_FACE)))
        return 1;
    // Without a surface every tedge check fails; the missing surface is the
    // fault to name.
    if (!f->srf && f->bnd0)
        return 11;
    // The links of b are tested before the walk follows b->next, so it never steps through NULL. A
    // chain that turned back to a loop other than bnd0 would give that loop two predecessors and
    // fail the prev test, so the walk cannot circle for ever.
    for (NK_BOUNDARY* b = f->bnd0; b;) {
        if (nk_check(b) != 0)
            return 2;
        if (!b->prev)
            return 3;
        if (!b->next)
            return 4;
        if (b->prev->next != b)
            return 5;
        if (b->next->prev != b)
            return 6;
        if (b->owner != f)
            return 7;
        if (b == f->bnd0 && b->btype != 0)
            return 8;
        if (b != f->bnd0 && b->btype != 1)
            return 9;
        b = b->next;
        if (b == f->bnd0)
            break;
    }
    if (!f->bnd0)
        return 10;
    if (!f->srf || nk_check(f->srf) != 0)
        return 11;
    // Tested ahead of flipnorm and ftype, so a face that fails here and there reports 14 rather
    // than 12 or 13.
    if (nk_q_g1(f) == 0)
        return 14;
    if (f->flipnorm < 0 || f->flipnorm > 1)
        return 12;
    if (f->ftype < 0)
        return 13;
    return 0;
}

static int compare(void* pa, void* pb)
{
    NK_FACE* a = (NK_FACE*)pa;
    NK_FACE* b = (NK_FACE*)pb;
    // Two faces that both lack a surface pass as equal here; when just one lacks it the answer is
    // 1.
    if ((a->srf || b->srf) && (!a->srf || !b->srf || nk_compare(a->srf, b->srf) != 0))
        return 1;
    // The ring comparison gives 1 for different counts and 2 for an unequal member; adding one
    // turns these into messages 2 and 3.
    const int rc = nk_ring_compare(a->bnd0, b->bnd0);
    if (rc)
        return rc + 1;
    if (a->flipnorm != b->flipnorm)
        return 4;
    if (a->ftype != b->ftype)
        return 5;
    if (nk_box_compare(a->box, b->box, 3) != 0)
        return 6;
    return 0;
}

static void* new_ob()
{
    NK_FACE* f = (NK_FACE*)nk_mem_alloc(sizeof(NK_FACE));
    if (!f)
        return nullptr;
    *f = NK_FACE{};
    // Written after the blank value is assigned, which would otherwise overwrite the id.
    f->rec = NK_FACE_ID;
    return f;
}

// After the copy is made, each of its tedges that has no twin gets gcon -1; tedges that still have
// a twin keep their value.
static void* copy(void* ob)
{
    NK_FACE* f = nk_face_copy((NK_FACE*)ob, 1);
    if (!f)
        return nullptr;
    std::vector<NK_TEDGE*> tes;
    nk_face_tedges(f, tes);
    for (NK_TEDGE* te : tes)
        if (!te->twin)
            te->gcon = -1;
    return f;
}

// The face leaves its ring first, while its neighbours and owner can still be reached through it;
// passing the owner's face0 lets that pointer move on if it named this face. A part that fails to
// free only turns the result into -1: the remaining parts and the face itself are still released.
static int free_ob(void** pob)
{
    NK_FACE* f = (NK_FACE*)*pob;
    nk_ring_unlink(f, f->owner ? (void**)&f->owner->face0 : nullptr);
    nk_free_mmbox(&f->box, 3);
    nk_sub_free_all(&f->sub);
    int rc = 0;
    if (f->srf && nk_free((void**)&f->srf) != 0)
        rc = -1;
    if (nk_ring_free((void**)&f->bnd0) != 0)
        rc = -1;
    f->rec = 0;
    nk_mem_free(pob, sizeof(NK_FACE));
    return rc;
}

static int dim_of(void* ob)
{
    NK_FACE* f = (NK_FACE*)ob;
    return f->srf ? nk_dim(f->srf) : -1;
}

// Coordinates of the face's box: it is made with three, so a surface of
// another dimension never writes beyond it.
static int box_dim(void* ob)
{
    const int d = dim_of(ob);
    // 0 stands for "no box possible" in box() and set_box(), and it also takes in the -1 that
    // dim_of gives for a face without a surface.
    return d < 2 || d > 3 ? 0 : d;
}

// Level 1 prints the header and the loop count; from level 2 the box, loops and surface follow.
// The parts are printed two levels lower, so a call at level 3 prints each of them at level 1.
static int print(void* ob, int level)
{
    NK_FACE* f = (NK_FACE*)ob;
    if (level < 1)
        return 0;
    nk_printf("->owner %X  ->prev %X  ->next %X\n", nk_hex(f->owner), nk_hex(f->prev), nk_hex(f->next));
    nk_printf("->flipnorm %d\n", f->flipnorm);
    nk_printf("->ftype %d\n", f->ftype);
    const int n = nk_ring_count(f->bnd0);
    nk_printf("Face has %d boundary component%s", n, n == 1 ? ".\n" : "s.\n");
    if (level < 2)
        return 0;
    nk_box_print(f->box, 3);
    int rc = 0;
    NK_BOUNDARY* b = f->bnd0;
    for (int k = 1; k <= n; ++k, b = b->next) {
        nk_printf("\nFace Boundary %d of %d %s", k, n, k == 1 ? "(outer): " : "(inner): ");
        if (nk_print(b, level - 2) != 0)
            rc = -1;
    }
    nk_printf("\nFace Surface: ");
    if (!f->srf || nk_print(f->srf, level - 2) != 0)
        rc = -1;
    return rc;
}

// A twin in this face: its loop's owner is the face.
static bool in_face(NK_TEDGE* twin, void* face)
{
    return twin->owner && twin->owner->owner == face;
}

// The stream holds a surface flag and the surface, a 1 before each loop, a closing 0, the twin
// table, flipnorm, ftype and the box. read() takes them in exactly this order, so the two must
// change together. A face with one hole gives 1, surface, 1, loop, 1, loop, 0 and then the rest.
static int write(void* ob, void* stream)
{
    NK_FACE* f = (NK_FACE*)ob;
    if (nk_io_put_i32(stream, f->srf ? 1 : 0) != 0 || (f->srf && nk_write(f->srf, stream) != 0))
        return -1;
    std::vector<NK_TEDGE*> tes;
    if (!nk_face_tedges(f, tes))
        return -1;
    const int n = nk_ring_count(f->bnd0);
    NK_BOUNDARY* b = f->bnd0;
    for (int i = 0; i < n; ++i, b = b->next)
        if (nk_io_put_i32(stream, 1) != 0 || nk_write(b, stream) != 0)
            return -1;
    // A twin lying in another face is stored as 0, because the tedges of that face have no number
    // in this table. A table without any twin shrinks to a count of 0, which read() accepts by
    // passing true for zero_ok.
    if (nk_io_put_i32(stream, 0) != 0 || nk_twin_table_write(stream, tes, true, in_face, f) != 0)
        return -1;
    if (nk_io_put_i32(stream, f->flipnorm) != 0 || nk_io_put_i32(stream, f->ftype) != 0)
        return -1;
    return nk_box_write(f->box, 3, stream);
}

// Fills a face that is already allocated. On failure the parts attached so far stay with the face,
// while an object of the wrong class is freed here because nothing owns it yet.
static int read(void* stream, void* ob)
{
    NK_FACE* f = (NK_FACE*)ob;
    // The face starts as a ring of one, the same state in which nk_ring_unlink leaves a member.
    f->next = f->prev = f;
    int32_t flag;
    if (nk_io_get_i32(stream, &flag) != 0 || flag < 0 || flag > 1)
        return -1;
    if (flag) {
        void* s = nk_read(stream);
        // The loops and the box of a face are made for a 3-D surface.
        if (nk_ob_rec(s) != NK_SURFACE_ID || nk_dim(s) != 3) {
            nk_free(&s);
            return -1;
        }
        f->srf = (NK_SURFACE*)s;
    }
    for (;;) {
        int32_t tag;
        if (nk_io_get_i32(stream, &tag) != 0)
            return -1;
        if (tag == 0)
            break;
        if (tag != 1)
            return -1;
        void* b = nk_read(stream);
        if (nk_ob_rec(b) != NK_BOUNDARY_ID) {
            nk_free(&b);
            return -1;
        }
        // Appending keeps the stream order, so the first loop read becomes bnd0, the outer one.
        nk_ring_append((void**)&f->bnd0, b, f);
    }
    // A face is bounded by at least its outer loop.
    if (!f->bnd0)
        return -1;
    // Twin numbers count the tedges in ring order over all loops, so the table can be resolved
    // only after the last loop has been appended.
    std::vector<NK_TEDGE*> tes;
    nk_face_tedges(f, tes);
    int32_t flipnorm, ftype;
    if (nk_twin_table_read(stream, tes, true) != 0 || nk_io_get_i32(stream, &flipnorm) != 0 ||
        nk_io_get_i32(stream, &ftype) != 0)
        return -1;
    f->flipnorm = flipnorm;
    f->ftype = ftype;
    return nk_o_read_box(stream, 3, &f->box);
}

static void* next(void* ob) { return ((NK_FACE*)ob)->next; }
static void* prev(void* ob) { return ((NK_FACE*)ob)->prev; }
static void* owner(void* ob) { return ((NK_FACE*)ob)->owner; }
static void* child(void* ob, int i) { return nk_ring_child(((NK_FACE*)ob)->bnd0, i); }
static int count(void* ob) { return nk_ring_count(((NK_FACE*)ob)->bnd0); }

static int nbytes(void* ob)
{
    NK_FACE* f = (NK_FACE*)ob;
    int total = (int)sizeof(NK_FACE) + nk_ring_nbytes(f->bnd0);
    if (f->srf)
        total += nk_nbytes(f->srf);
    return total + nk_box_nbytes(f->box, 3);
}

// Creates the box on first use and returns it untouched while it is valid. Otherwise it is filled
// from the untrimmed surface, so it encloses the face but may be larger than the part the loops
// leave. The result is NULL without a usable surface.
static NK_MMBOX* box(void* ob)
{
    NK_FACE* f = (NK_FACE*)ob;
    if (!box_dim(ob))
        return nullptr;
    if (!f->box && !(f->box = nk_bld_mmbox(3)))
        return nullptr;
    if (nk_box_valid(f->box))
        return f->box;
    if (nk_ob_box_pts(f->srf, f->box->min, f->box->max) != 0) {
        // The corners may be partly written by now; marking the box invalid keeps the next call
        // from returning it.
        nk_box_invalidate(f->box);
        return nullptr;
    }
    return f->box;
}

// The box has to be invalidated first, because box() does not look at the surface while it finds a
// valid one. A face that has no box yet is left without one.
static int rebox(void* ob)
{
    return nk_rebox_fresh(ob, ((NK_FACE*)ob)->box);
}

static int box_pts(void* ob, double* min, double* max)
{
    return nk_box_pts_dim(ob, box_dim(ob), min, max);
}

static int set_box(void* ob, const double* min, const double* max)
{
    NK_FACE* f = (NK_FACE*)ob;
    // The box is made here with three coordinates because nk_set_box_of would make one of only
    // box_dim, that is two for a planar surface, while the rest of this class handles the box as
    // three.
    if (!box_dim(ob) || (!f->box && !(f->box = nk_bld_mmbox(3))))
        return -1;
    return nk_set_box_of(&f->box, box_dim(ob), min, max);
}

// The surface, then each loop until one fails.
template <class Fn>
static int each_part(NK_FACE* f, Fn fn)
{
    // Without a surface the call fails before any loop is touched.
    if (!f->srf || fn(f->srf) != 0)
        return -1;
    NK_BOUNDARY* b = f->bnd0;
    // A failure stops the walk and undoes nothing: the surface and the earlier loops stay
    // transformed.
    for (int i = 0, n = nk_ring_count(b); i < n; ++i, b = b->next)
        if (fn(b) != 0)
            return -1;
    return 0;
}

static int mirror(void* ob, const double* P, const double* N)
{
    const int rc = each_part((NK_FACE*)ob, [&](void* m) { return nk_mirror(m, P, N); });
    // Done even when a part failed, since the surface may have changed already. A mirrored or
    // generally transformed box need not stay parallel to the axes, so it is taken afresh from the
    // surface.
    nk_ob_rebox(ob);
    return rc;
}

static int xform(void* ob, double** M)
{
    const int rc = each_part((NK_FACE*)ob, [&](void* m) { return nk_xform(m, M); });
    nk_ob_rebox(ob);
    return rc;
}

static int scale(void* ob, const double* P, double s)
{
    NK_FACE* f = (NK_FACE*)ob;
    const int rc = each_part(f, [&](void* m) { return nk_scale(m, P, s); });
    // Scaling keeps the box parallel to the axes, so its corners are scaled directly and the
    // surface need not be measured again; translate() relies on the same.
    if (f->box)
        nk_box_scale(f->box, P, s, 3);
    return rc;
}

static int translate(void* ob, const double* V)
{
    NK_FACE* f = (NK_FACE*)ob;
    const int rc = each_part(f, [&](void* m) { return nk_translate(m, V); });
    if (f->box)
        nk_box_translate(f->box, V, 3);
    return rc;
}

// This and the two classify routines answer -1 for every face, so a caller gets a failure through
// a filled slot.
static int nearest(void*, const double*, double*) { return -1; }

// Gives the parameter rectangle as u min, v min, u max, v max, taken from the outer loop's box. A
// loop spanning u 0.2 to 0.8 and v 0.1 to 0.5 yields 0.2, 0.1, 0.8, 0.5. Only when that box is not
// to be had does the surface's full domain serve instead.
static int domain(void* ob, double* dom)
{
    NK_FACE* f = (NK_FACE*)ob;
    const NK_MMBOX* b = f->bnd0 ? nk_ob_box(f->bnd0) : nullptr;
    if (b) {
        dom[0] = b->min[0];
        dom[1] = b->min[1];
        dom[2] = b->max[0];
        dom[3] = b->max[1];
        return 0;
    }
    return f->srf ? nk_domain(f->srf, dom) : -1;
}

// Only the surface is asked, so a point in a hole or beyond the outer loop can still count as on
// the face.
static int on_ob(void* ob, const double* P, double tol, double* uv)
{
    NK_FACE* f = (NK_FACE*)ob;
    return f->srf ? nk_q_on_ob(f->srf, P, tol, uv) : -1;
}

static int classify(void*, double) { return -1; }
static int classify2(void*, double, double) { return -1; }

// The loops are not consulted: a (u, v) inside a hole is evaluated like any other.
static int eval(double u, double v, void* ob, int quadrant, int nd, double** P)
{
    NK_FACE* f = (NK_FACE*)ob;
    return f->srf ? nk_eval2(u, v, f->srf, quadrant, nd, P) : -1;
}

static int nspans(void* ob, int* nu, int* nv)
{
    NK_FACE* f = (NK_FACE*)ob;
    return f->srf ? nk_nspans2(f->srf, nu, nv) : -1;
}

static int spans(void* ob, double* u, double* v)
{
    NK_FACE* f = (NK_FACE*)ob;
    return f->srf ? nk_spans2(f->srf, u, v) : -1;
}

static void* split2(void* ob, double t, int dir)
{
    NK_FACE* f = (NK_FACE*)ob;
    if (!f->srf)
        return nullptr;
    int err = 0;
    // A dir of 1 takes the u routine and every other value the v routine; both are given the loops
    // as well as the surface. If err is set, whatever came back is freed and the caller gets NULL.
    void* c = dir == 1 ? nk_crv_uface(t, f->srf, f->bnd0, &err)
                       : nk_crv_vface(t, f->srf, f->bnd0, &err);
    if (err)
        nk_free(&c);
    return err ? nullptr : c;
}

static NK_CLASS_REC rec;

void nk_reg_face(NK_CLASS_REC** table)
{
    // C++ requires designated initialisers in the order in which the fields are declared, so a new
    // slot has to be added at its declared place.
    rec = NK_CLASS_REC{
        .parent = NK_POB2_ID, .name = "NK_FACE", .size = sizeof(NK_FACE), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = next, .prev = prev, .owner = owner, .child = child, .count = count,
        .nbytes = nbytes, .app_hook = nk_face_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim_of, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate,
        .nearest = nearest, .domain = domain, .pdim = 2, .on_ob = on_ob, .classify = classify, .eval2 = eval,
        .nspans2 = nspans, .spans2 = spans, .split2 = split2, .classify2 = classify2};
    table[NK_FACE_ID] = &rec;
}
