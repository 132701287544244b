// nk_o_bnd: the class NK_BOUNDARY, one loop of a face: a ring of trimmed
// edges whose pedges close up in the surface's parameter space and whose
// 3-D edges close up in space. The outer loop runs counter-clockwise, holes
// clockwise; the signed area of the pedges' control polygons tells which.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"

#include <vector>

// Gives a trimming loop its behaviour as static functions, from checking and copying to boxes and
// transforms, which nk_reg_boundary enters in the class table under NK_BOUNDARY_ID. The loop's
// data hang on te0, a circular list of tedges, and the functions walk that ring or hand work down
// to its members. The box lies in parameter space, is computed from the pedges on demand and then
// stays in the object. Orientation rests on nk_pcrv_area, whose values nk_bnd_orient adds up and
// check holds against btype. What check or compare returns is the index of its text in the message
// tables.
static const char* const check_msgs[] = {
    "0: 15 (number of valid NK_BOUNDARY nk_check() messages)",
    "1: The NK_BOUNDARY object class record is corrupt.",
    "2: The boundary contains a bad tedge.",
    "3: The boundary has a tedge with a NULL tedge->prev.",
    "4: The boundary has a tedge with a NULL tedge->next.",
    "5: The boundary has a tedge with tedge->prev->next != tedge.",
    "6: The boundary has a tedge with tedge->next->prev != tedge.",
    "7: The boundary has a tedge with tedge->owner != boundary.",
    "8: The pedge's do not form a continuous curve.",
    "9: The boundary contains a NULL tedge.",
    "10: End of last pedge not equal to the start of first pedge.",
    "11: Outer boundary does not have counter-clockwise orientation",
    "12: Inner boundary does not have clockwise orientation",
    "13: ->btype has illegal value (!=0 and !=1)",
    "14: The tedges's 3D edgesdo not form a continuous curve.",
    "15: End of last tedge not equal to the start of first tedge.",
};
// compare returns the ring comparison's result plus one, so results 1 and 2 from there land on
// messages 2 and 3.
static const char* const compare_msgs[] = {
    "0: 4 (number of valid NK_BOUNDARY nk_compare() messages)",
    "1: Different ->btype flags.",
    "2: Different numbers of tedges.",
    "3: Different tedges.",
    "4: Different parameter space boxes",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// ---- areas and orientation -------------------------------------------------

int nk_pcrv_area(NK_CURVE* crv, double* area)
{
    // The result is the signed area between the control polygon and the first axis; it becomes an
    // enclosed area when summed over a closed loop. On failure -1 comes back and *area is not
    // written.
    if (!crv || !area || crv->dim != 2)
        return -1;
    double sum = 0;
    NK_SPLINE* bs = crv->bs0;
    for (int i = 0; i < crv->nbs && bs; ++i, bs = bs->next) {
        double dom[2];
        if (bs->dim != 2 || !bs->node0 || nk_domain(bs, dom) != 0)
            return -1;
        // The polygon starts empty for each spline, so a gap between two splines of the curve adds
        // no segment to the sum.
        std::vector<double> poly;
        double P[2];
        // Evaluation moves the spline's span cursor, so the cursor is put back and measuring the
        // area leaves the spline as it was.
        NK_NODE* saved = bs->node;
        int rc = nk_eval1_0(dom[0], bs, P);
        bs->node = saved;
        if (rc < 0)
            return -1;
        poly.insert(poly.end(), P, P + 2);
        NK_NODE* last = nk_bs_last_node(bs);
        // The outer control points are left out and the evaluated end points stand in for them,
        // because without a full run of knots at an end the curve does not pass through its end
        // control point.
        for (NK_NODE* p = bs->node0->next; p && p != last; p = p->next) {
            if (!p->Pw)
                return -1;
            // With rat -1 the node holds coordinates multiplied by the weight, so they must be
            // divided; otherwise they are plain already. The negated test below turns away NaN as
            // well as zero and negative weights.
            const double w = bs->rat == -1 ? p->Pw[2] : 1.0;
            if (!(w > 0))
                return -1;
            poly.push_back(p->Pw[0] / w);
            poly.push_back(p->Pw[1] / w);
        }
        saved = bs->node;
        rc = nk_eval1_0_l(dom[1], bs, P);
        bs->node = saved;
        if (rc < 0)
            return -1;
        poly.insert(poly.end(), P, P + 2);
        // Twice the trapezoid area under one polygon segment. For the unit square run
        // counter-clockwise from (0,0), only the top side from (1,1) to (0,1) counts: (1 - 0) * (1
        // + 1) = 2, and half of that is the area 1.
        for (size_t k = 2; k < poly.size(); k += 2)
            sum += (poly[k - 2] - poly[k]) * (poly[k + 1] + poly[k - 1]);
    }
    *area = 0.5 * sum;
    return 0;
}

int nk_bnd_orient(NK_BOUNDARY* bnd)
{
    // Gives 1 for counter-clockwise and -1 for clockwise. An empty loop, a pedge whose area fails
    // and a total of exactly zero all give 0, so a caller cannot tell these apart.
    if (!bnd || !bnd->te0)
        return 0;
    double total = 0;
    NK_TEDGE* te = bnd->te0;
    for (int i = 0, n = nk_ring_count(te); i < n; ++i, te = te->next) {
        double a;
        if (nk_pcrv_area(te->pedge, &a) != 0)
            return 0;
        // The area of one pedge depends on where it lies relative to the axis; those shares cancel
        // once the whole closed ring is added.
        total += a;
    }
    return total > 0 ? 1 : total < 0 ? -1 : 0;
}

// ---- check -----------------------------------------------------------------

static int check(void* ob)
{
    NK_BOUNDARY* b = (NK_BOUNDARY*)ob;
    if (nk_check_class_rec(b->rec, NK_GOB_ID, "NK_BOUNDARY", sizeof(NK_BOUNDARY)))
        return 1;
    double first_p[2] = {0, 0}, last_p[2] = {0, 0};
    double first_e[3] = {0, 0, 0}, last_e[3] = {0, 0, 0};
    bool any = false;
    for (NK_TEDGE* te = b->te0; te;) {
        if (nk_check(te) != 0)
            return 2;
        if (!te->prev)
            return 3;
        if (!te->next)
            return 4;
        // These two link tests also make the walk end: as a tedge has one prev, no tedge other
        // than te0 can be reached twice, so the ring must lead back to te0.
        if (te->prev->next != te)
            return 5;
        if (te->next->prev != te)
            return 6;
        if (te->owner != b)
            return 7;
        // The tedge's check passed: its pedge is 2-D, its edge 3-D.
        double dom[2], ps[2], pe[2], es[3], ee[3];
        // The tedge is evaluated at the ends of the pedge's domain, so the points of both chains
        // belong to the same parameter values.
        nk_domain(te->pedge, dom);
        nk_eval1_0(dom[0], te->pedge, ps);
        nk_eval1_0_l(dom[1], te->pedge, pe);
        nk_eval1_0(dom[0], te, es);
        nk_eval1_0_l(dom[1], te, ee);
        if (any) {
            if (!nk_q_pt_eq(last_p, ps, 2))
                return 8;
            if (!nk_q_pt_eq(last_e, es, 3))
                return 14;
        } else {
            // The first start points are kept until after the loop, where they are held against
            // the last end points to prove the ring closes.
            nk_v_copy(ps, first_p, 2);
            nk_v_copy(es, first_e, 3);
            any = true;
        }
        nk_v_copy(pe, last_p, 2);
        nk_v_copy(ee, last_e, 3);
        te = te->next;
        if (te == b->te0)
            break;
    }
    if (!any)
        return 9;
    if (!nk_q_pt_eq(last_p, first_p, 2))
        return 10;
    if (!nk_q_pt_eq(last_e, first_e, 3))
        return 15;
    // Orientation is judged last because the area sum describes a loop only when the pedges are
    // known to close. A result of 0 matches neither kind and ends in message 11 or 12.
    const int orient = nk_bnd_orient(b);
    if (b->btype == 0)
        return orient == 1 ? 0 : 11;
    if (b->btype == 1)
        return orient == -1 ? 0 : 12;
    return 13;
}

static int compare(void* pa, void* pb)
{
    NK_BOUNDARY* a = (NK_BOUNDARY*)pa;
    NK_BOUNDARY* b = (NK_BOUNDARY*)pb;
    if (a->btype != b->btype)
        return 1;
    const int rc = nk_ring_compare(a->te0, b->te0);
    if (rc)
        return rc + 1;
    if (nk_box_compare(a->box, b->box, 2) != 0)
        return 4;
    return 0;
}

// ---- new, copy, free -------------------------------------------------------

static void* new_ob()
{
    NK_BOUNDARY* b = (NK_BOUNDARY*)nk_mem_alloc(sizeof(NK_BOUNDARY));
    if (!b)
        return nullptr;
    *b = NK_BOUNDARY{};
    // The ring links stay NULL here; copy and read make the boundary a ring of one themselves.
    b->rec = NK_BOUNDARY_ID;
    return b;
}

static void* copy(void* ob)
{
    NK_BOUNDARY* src = (NK_BOUNDARY*)ob;
    if (!src->te0)
        return nullptr;
    NK_BOUNDARY* b = (NK_BOUNDARY*)nk_new(NK_BOUNDARY_ID);
    if (!b)
        return nullptr;
    b->btype = src->btype;
    // The copy starts as a ring of its own and is not linked to the source's face.
    b->next = b->prev = b;
    for (NK_TEDGE* te = src->te0;;) {
        NK_TEDGE* c = (NK_TEDGE*)nk_copy(te);
        if (!c) {
            nk_free((void**)&b);
            return nullptr;
        }
        nk_ring_append((void**)&b->te0, c, b);
        te = te->next;
        // A NULL link means an open chain that cannot lead back to te0, so the partial copy is
        // freed and nothing is returned.
        if (!te) {
            nk_free((void**)&b);
            return nullptr;
        }
        if (te == src->te0)
            break;
    }
    // A box lacking a corner array is treated as no box, and the copy then computes its own on
    // demand.
    if (src->box && src->box->min && src->box->max) {
        if (!(b->box = nk_bld_mmbox(2))) {
            nk_free((void**)&b);
            return nullptr;
        }
        nk_box_copy(src->box, b->box, 2);
    }
    return b;
}

static int free_ob(void** pob)
{
    NK_BOUNDARY* b = (NK_BOUNDARY*)*pob;
    nk_free_mmbox(&b->box, 2);
    // Unlinking has to come while the owner and ring links can still be read. The face's list head
    // is passed along so that it need not go on pointing at this boundary.
    nk_ring_unlink(b, b->owner ? (void**)&b->owner->bnd0 : nullptr);
    // A failure among the tedges is reported to the caller, but the boundary itself is released
    // all the same.
    const int rc = nk_ring_free((void**)&b->te0);
    b->rec = 0;
    nk_mem_free(pob, sizeof(NK_BOUNDARY));
    return rc;
}

// ---- print, stream ---------------------------------------------------------

static int print(void* ob, int level)
{
    NK_BOUNDARY* b = (NK_BOUNDARY*)ob;
    if (level < 1)
        return 0;
    nk_printf("->owner %X  ->prev %X  ->next %X\n", nk_hex(b->owner), nk_hex(b->prev), nk_hex(b->next));
    const char* type = b->btype == 0   ? "outer boundary)\n"
                       : b->btype == 1 ? "inner boundary)\n"
                                       : "illegal value)\n";
    nk_printf("->btype %d (%s", b->btype, type);
    const int n = nk_ring_count(b->te0);
    nk_printf("Boundary has %d boundary tedge%s", n, n == 1 ? ".\n" : "s.\n");
    if (level < 2)
        return 0;
    nk_box_print(b->box, 2);
    int rc = 0;
    NK_TEDGE* te = b->te0;
    for (int k = 1; k <= n; ++k, te = te->next) {
        nk_printf("\nBoundary Tedge %d of %d: ", k, n);
        // Two levels are used up here, so level 2 asks the tedges for level 0 and level 3 asks
        // them for level 1.
        if (nk_print(te, level - 2) != 0)
            rc = -1;
    }
    return rc;
}

static int write(void* ob, void* stream)
{
    NK_BOUNDARY* b = (NK_BOUNDARY*)ob;
    // The order is tedges, btype, box, and read takes them back in that order; the two functions
    // must change together.
    if (nk_ring_write(b->te0, stream) != 0 || nk_io_put_i32(stream, b->btype) != 0)
        return -1;
    return nk_box_write(b->box, 2, stream);
}

static int read(void* stream, void* ob)
{
    NK_BOUNDARY* b = (NK_BOUNDARY*)ob;
    b->next = b->prev = b;
    int32_t n;
    // The ring starts with its tedge count, and a count below 1 is refused, so an empty boundary
    // cannot be read back.
    if (nk_io_get_i32(stream, &n) != 0 || n < 1 ||
        nk_ring_read(stream, n, NK_TEDGE_ID, (void**)&b->te0, b) != 0)
        return -1;
    int32_t btype;
    if (nk_io_get_i32(stream, &btype) != 0)
        return -1;
    b->btype = btype;
    return nk_o_read_box(stream, 2, &b->box);
}

// ---- links, size, hook -----------------------------------------------------

static void* next(void* ob) { return ((NK_BOUNDARY*)ob)->next; }
static void* prev(void* ob) { return ((NK_BOUNDARY*)ob)->prev; }
static void* owner(void* ob) { return ((NK_BOUNDARY*)ob)->owner; }
static void* child(void* ob, int i) { return nk_ring_child(((NK_BOUNDARY*)ob)->te0, i); }
static int count(void* ob) { return nk_ring_count(((NK_BOUNDARY*)ob)->te0); }

static int nbytes(void* ob)
{
    NK_BOUNDARY* b = (NK_BOUNDARY*)ob;
    return (int)sizeof(NK_BOUNDARY) + nk_ring_nbytes(b->te0) + nk_box_nbytes(b->box, 2);
}

static int app_hook(void* ob)
{
    NK_BOUNDARY* b = (NK_BOUNDARY*)ob;
    NK_TEDGE* te = b->te0;
    for (int i = 0, n = nk_ring_count(te); i < n; ++i, te = te->next) {
        const int rc = nk_app_hook(te);
        if (rc != 0)
            return rc;
    }
    return 0;
}

// ---- geometric level -------------------------------------------------------

static NK_MMBOX* box(void* ob)
{
    NK_BOUNDARY* b = (NK_BOUNDARY*)ob;
    if (!b->box && !(b->box = nk_bld_mmbox(2)))
        return nullptr;
    // Only the first coordinate decides whether the stored box is usable. A box without extent in
    // that direction counts as not yet computed and is built again on the next call.
    if (b->box->max[0] > b->box->min[0])
        return b->box;
    bool any = false;
    NK_TEDGE* te = b->te0;
    for (int i = 0, n = nk_ring_count(te); i < n; ++i, te = te->next) {
        // Asking for the box also repairs a missing owner link in the tedges.
        if (!te->owner)
            te->owner = b;
        const NK_MMBOX* pb = te->pedge ? nk_ob_box(te->pedge) : nullptr;
        if (!pb)
            continue;
        // The first pedge box goes in with NULL as partner, so the old contents of the stored box
        // do not leak into the union.
        nk_box_union(any ? b->box : nullptr, pb, b->box, 2);
        any = true;
    }
    double dom[4];
    NK_FACE* face = b->owner;
    if (face && face->srf && nk_domain(face->srf, dom) == 0) {
        // The surface domain comes as both minima followed by both maxima. With no pedge box to go
        // by, the whole domain serves as the box.
        if (!any) {
            b->box->min[0] = dom[0];
            b->box->min[1] = dom[1];
            b->box->max[0] = dom[2];
            b->box->max[1] = dom[3];
        } else {
            // Control points may lie outside the surface, so the box is cut to the domain: a first
            // range of 0.2 to 1.3 on a domain of 0 to 1 becomes 0.2 to 1.
            b->box->min[0] = b->box->min[0] < dom[0] ? dom[0] : b->box->min[0];
            b->box->min[1] = b->box->min[1] < dom[1] ? dom[1] : b->box->min[1];
            b->box->max[0] = b->box->max[0] > dom[2] ? dom[2] : b->box->max[0];
            b->box->max[1] = b->box->max[1] > dom[3] ? dom[3] : b->box->max[1];
        }
        return b->box;
    }
    // With neither pedge boxes nor a surface domain there is nothing to report, and the stored box
    // is marked invalid so that a later call tries again.
    if (!any) {
        nk_box_invalidate(b->box);
        return nullptr;
    }
    return b->box;
}

static int rebox(void* ob)
{
    return nk_rebox_fresh(ob, ((NK_BOUNDARY*)ob)->box);
}

static int box_pts(void* ob, double* min, double* max)
{
    return nk_box_pts_dim(ob, 2, min, max);
}

static int set_box(void* ob, const double* min, const double* max)
{
    return nk_set_box_of(&((NK_BOUNDARY*)ob)->box, 2, min, max);
}

static int dim_of(void* ob)
{
    NK_BOUNDARY* b = (NK_BOUNDARY*)ob;
    // The face decides if there is one; a free boundary asks its first tedge, and an empty one
    // gives -1.
    if (b->owner)
        return nk_dim(b->owner);
    return b->te0 ? nk_dim(b->te0) : -1;
}

static int mirror(void* ob, const double* P, const double* N)
{
    // The transforms go to the tedges alone. The boundary's own box is in parameter space and is
    // left as it stands.
    return nk_ring_each(((NK_BOUNDARY*)ob)->te0, [&](void* te) { return nk_mirror(te, P, N); });
}

static int scale(void* ob, const double* P, double s)
{
    return nk_ring_each(((NK_BOUNDARY*)ob)->te0, [&](void* te) { return nk_scale(te, P, s); });
}

static int xform(void* ob, double** M)
{
    return nk_ring_each(((NK_BOUNDARY*)ob)->te0, [&](void* te) { return nk_xform(te, M); });
}

static int translate(void* ob, const double* V)
{
    return nk_ring_each(((NK_BOUNDARY*)ob)->te0, [&](void* te) { return nk_translate(te, V); });
}

// The class table keeps the address of this record, so it must have static storage.
static NK_CLASS_REC rec;

void nk_reg_boundary(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_GOB_ID, .name = "NK_BOUNDARY", .size = sizeof(NK_BOUNDARY), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = next, .prev = prev, .owner = owner, .child = child, .count = count,
        .nbytes = nbytes, .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim_of, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate};
    table[NK_BOUNDARY_ID] = &rec;
}
