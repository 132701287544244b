// nk_o_cpl_l: the class NK_CPL_LIST, an open chain of point lists with one
// 3-D box over all of them.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"

// Keeps an open, doubly linked chain of point lists that the list owns, and supplies the
// operations the class table calls on it. Members join at the tail through nk_cpl_list_add(),
// which copy() and read() also use, so the count, the two end pointers and the box stay in step.
// The box is a cache: rebox() marks it out of date and box() rebuilds it from the members when
// next asked. Geometric changes go to the members first, and the box is then adjusted or marked
// out of date.
static const char* const check_msgs[] = {
    "0: 9 (number of valid NK_CPL_LIST nk_check() messages)",
    "1: The NK_CPL_LIST object class record is corrupt.",
    "2: ->n < 0",
    "3: ->n == 0 but ->cpl1 != NULL",
    "4: ->n == 0 but ->cpln != NULL",
    "5: fewer than ->n NK_CP_LISTs in list",
    "6: there is a bad NK_CPOINT in the list",
    "7: ->cpl1->prev != NULL",
    "8: ->cpln->next != NULL",
    "9: the n-th NK_CP_LIST != ->cpln",
};
static const char* const compare_msgs[] = {
    "0: 4 (number of valid NK_CPL_LIST nk_compare() messages)",
    "1: Different values of ->n",
    "2: Different NK_CP_LISTS the NK_CPL_LISTs",
    "3: The first list has fewer than ->n NK_CP_LISTs",
    "4: The second list has fewer than ->n NK_CP_LISTs",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// The list takes over cpl: free_ob() later frees it, so the caller must not free it or put it in a
// second chain. A null list or member is ignored, and n, not cpl1, decides whether the chain
// counts as empty.
void nk_cpl_list_add(NK_CPL_LIST* cpll, NK_CP_LIST* cpl)
{
    if (!cpll || !cpl)
        return;
    if (cpll->n < 1) {
        cpll->cpl1 = cpll->cpln = cpl;
    } else {
        cpll->cpln->next = cpl;
        cpl->next = nullptr;
        cpl->prev = cpll->cpln;
        cpll->cpln = cpl;
    }
    ++cpll->n;
    // The new member may reach beyond the stored box, so the box has to be worked out again.
    nk_ob_rebox(cpll);
}

// Returns 0 or the number of the matching entry in check_msgs. The walk takes at most n steps, so
// it ends even if the chain runs in a circle. With n == 3 and only two members, m is null at i ==
// 2 and the result is 5.
static int check(void* ob)
{
    NK_CPL_LIST* l = (NK_CPL_LIST*)ob;
    if (nk_check_class_rec(l->rec, NK_GOB_ID, "NK_CPL_LIST", sizeof(NK_CPL_LIST)))
        return 1;
    if (l->n < 0)
        return 2;
    if (l->n == 0) {
        if (l->cpl1)
            return 3;
        if (l->cpln)
            return 4;
        return 0;
    }
    NK_CP_LIST* m = l->cpl1;
    NK_CP_LIST* last = nullptr;
    for (int i = 0; i < l->n; ++i) {
        if (!m)
            return 5;
        if (nk_check(m) != 0)
            return 6;
        last = m;
        m = m->next;
    }
    // Here n is at least 1 and the loop has run to its end, so cpl1 and last are both non-null.
    if (l->cpl1->prev)
        return 7;
    if (last->next)
        return 8;
    if (last != l->cpln)
        return 9;
    return 0;
}

// Compares members pairwise in chain order, so the same members in another order count as
// different. The counts are equal by the time the loop starts, so one bound serves both chains.
// Boxes are not compared.
static int compare(void* a, void* b)
{
    NK_CPL_LIST* la = (NK_CPL_LIST*)a;
    NK_CPL_LIST* lb = (NK_CPL_LIST*)b;
    if (la->n != lb->n)
        return 1;
    NK_CP_LIST* ma = la->cpl1;
    NK_CP_LIST* mb = lb->cpl1;
    for (int i = 0; i < la->n; ++i, ma = ma->next, mb = mb->next) {
        if (!ma)
            return 3;
        if (!mb)
            return 4;
        if (nk_compare(ma, mb) != 0)
            return 2;
    }
    return 0;
}

static void* new_ob()
{
    NK_CPL_LIST* l = (NK_CPL_LIST*)nk_mem_alloc(sizeof(NK_CPL_LIST));
    if (!l)
        return nullptr;
    *l = NK_CPL_LIST{};
    l->rec = NK_CPL_LIST_ID;
    return l;
}

// Appends a copy of each member, so the two lists share no point lists. The box is not carried
// over; box() works it out from the copied members.
static void* copy(void* ob)
{
    NK_CPL_LIST* src = (NK_CPL_LIST*)ob;
    NK_CPL_LIST* l = (NK_CPL_LIST*)nk_new(NK_CPL_LIST_ID);
    if (!l)
        return nullptr;
    NK_CP_LIST* m = src->cpl1;
    for (int i = 0; i < src->n && m; ++i, m = m->next)
        nk_cpl_list_add(l, (NK_CP_LIST*)nk_copy(m));
    return l;
}

static int free_ob(void** pob)
{
    NK_CPL_LIST* l = (NK_CPL_LIST*)*pob;
    nk_free_mmbox(&l->box, 3);
    // If something still precedes the first member, its forward link is cut so that it does not
    // point at freed memory.
    if (l->cpl1 && l->cpl1->prev)
        l->cpl1->prev->next = nullptr;
    for (NK_CP_LIST* m = l->cpl1; m;) {
        // The successor is saved first, because the links are cleared and m is freed before the
        // loop steps on.
        NK_CP_LIST* nx = m->next;
        m->next = m->prev = nullptr;
        nk_free((void**)&m);
        m = nx;
    }
    l->rec = 0;
    nk_mem_free(pob, sizeof(NK_CPL_LIST));
    return 0;
}

// Level 0 prints nothing, level 1 only the list's own fields and box, and higher levels also the
// members at level - 2, so level 3 prints them at level 1. One failing member does not stop the
// rest.
static int print(void* ob, int level)
{
    NK_CPL_LIST* l = (NK_CPL_LIST*)ob;
    if (level == 0)
        return 0;
    nk_printf("cpoint list list pointer: %X\n", (unsigned)(uintptr_t)l);
    nk_printf("->n                %d\n", l->n);
    nk_printf("->cpl1             %X\n", (unsigned)(uintptr_t)l->cpl1);
    nk_printf("->cpln             %X\n", (unsigned)(uintptr_t)l->cpln);
    nk_box_print(l->box, 3);
    if (level == 1)
        return 0;
    int rc = 0;
    for (NK_CP_LIST* m = l->cpl1; m; m = m->next)
        if (nk_print(m, level - 2) != 0)
            rc = -1;
    return rc;
}

// Reads what write() puts out: a 1 before each member, a 0 after the last, then the box. On
// failure the members already added stay in the list and are freed with it.
static int read(void* stream, void* ob)
{
    NK_CPL_LIST* l = (NK_CPL_LIST*)ob;
    for (;;) {
        int32_t marker = 0;
        if (nk_io_get_i32(stream, &marker) != 0)
            return -1;
        if (marker == 0)
            break;
        if (marker != 1)
            return -1;
        // A member that cannot be read fails the list: the bytes after it
        // are no marker. Only point lists may join the chain: its links are
        // theirs.
        void* m = nk_read(stream);
        if (!m)
            return -1;
        if (nk_ob_rec(m) != NK_CP_LIST_ID) {
            nk_free(&m);
            return -1;
        }
        nk_cpl_list_add(l, (NK_CP_LIST*)m);
    }
    // The box comes after the members because each nk_cpl_list_add() marks the current one out of
    // date. The old box is freed only once the new one has been read.
    NK_MMBOX* box = nullptr;
    if (nk_o_read_box(stream, 3, &box) != 0)
        return -1;
    nk_free_mmbox(&l->box, 3);
    l->box = box;
    return 0;
}

static int write(void* ob, void* stream)
{
    NK_CPL_LIST* l = (NK_CPL_LIST*)ob;
    for (NK_CP_LIST* m = l->cpl1; m; m = m->next)
        if (nk_io_put_i32(stream, 1) != 0 || nk_write(m, stream) != 0)
            return -1;
    if (nk_io_put_i32(stream, 0) != 0)
        return -1;
    nk_box_write(l->box, 3, stream);
    return 0;
}

// The index wraps in both directions. With n == 3, i == 4 gives member 1, and i == -1 leaves a
// remainder of -1, which becomes 2, the last member. An empty list returns early, which also
// avoids a division by zero.
static void* child(void* ob, int i)
{
    NK_CPL_LIST* l = (NK_CPL_LIST*)ob;
    if (l->n < 1)
        return nullptr;
    i %= l->n;
    if (i < 0)
        i += l->n;
    NK_CP_LIST* m = l->cpl1;
    for (; m && i > 0; --i)
        m = m->next;
    return m;
}

static int count(void* ob) { return ((NK_CPL_LIST*)ob)->n; }

static int nbytes(void* ob)
{
    NK_CPL_LIST* l = (NK_CPL_LIST*)ob;
    int total = (int)sizeof(NK_CPL_LIST);
    for (NK_CP_LIST* m = l->cpl1; m; m = m->next)
        total += nk_nbytes(m);
    return total + nk_box_nbytes(l->box, 3);
}

static int app_hook(void* ob)
{
    int rc = 0;
    for (NK_CP_LIST* m = ((NK_CPL_LIST*)ob)->cpl1; m; m = m->next)
        if (nk_app_hook(m) != 0)
            rc = -1;
    return rc;
}

// Returns the stored box while it is valid and otherwise rebuilds it from the members' boxes. The
// list keeps ownership of the result. An empty list, or one whose members have no box, gives null.
static NK_MMBOX* box(void* ob)
{
    NK_CPL_LIST* l = (NK_CPL_LIST*)ob;
    if (!l->cpl1)
        return nullptr;
    if (!l->box && !(l->box = nk_bld_mmbox(3)))
        return nullptr;
    if (nk_box_valid(l->box))
        return l->box;
    bool any = false;
    for (NK_CP_LIST* m = l->cpl1; m; m = m->next) {
        const NK_MMBOX* mb = nk_ob_box(m);
        if (!mb)
            continue;
        // Only coordinates present in both boxes are used: a 2-D member contributes two, a 4-D
        // member its first three.
        const int d = m->dim < 3 ? m->dim : 3;
        // The first box found replaces the out-of-date corners, which must not take part in a
        // union; later boxes widen it.
        if (any)
            nk_box_union(l->box, mb, l->box, d);
        else
            nk_box_copy(mb, l->box, d);
        any = true;
    }
    if (!any) {
        nk_box_invalidate(l->box);
        return nullptr;
    }
    return l->box;
}

// Only marks the box; the work is put off until box() is called, so a run of additions costs one
// rebuild.
static int rebox(void* ob)
{
    nk_box_invalidate(((NK_CPL_LIST*)ob)->box);
    return 0;
}

// The stored box is brought up to date first, so a list whose members
// moved never reports the corners of the empty mark as its extent.
static int box_pts(void* ob, double* min, double* max)
{
    if (!min || !max)
        return -1;
    NK_MMBOX* b = nk_ob_box(ob);
    if (!b)
        return -1;
    return nk_box_pts_of(b, 3, min, max);
}

static int set_box(void* ob, const double* min, const double* max)
{
    if (!min || !max)
        return -1;
    return nk_set_box_of(&((NK_CPL_LIST*)ob)->box, 3, min, max);
}

// The largest dimension among the members, or 0 for an empty list.
static int dim(void* ob)
{
    int d = 0;
    for (NK_CP_LIST* m = ((NK_CPL_LIST*)ob)->cpl1; m; m = m->next)
        if (nk_dim(m) > d)
            d = nk_dim(m);
    return d;
}

// Applies fn to each member and carries on after a failure, so a result of -1 can leave some
// members changed and others not.
template <class F>
static int each_member(NK_CPL_LIST* l, F fn)
{
    int rc = 0;
    for (NK_CP_LIST* m = l->cpl1; m; m = m->next)
        if (fn(m) != 0)
            rc = -1;
    return rc;
}

// Reflection in a tilted plane does not keep box sides parallel to the axes, so the box is rebuilt
// from the members rather than reflected. The same holds for xform().
static int mirror(void* ob, const double* P, const double* N)
{
    const int rc = each_member((NK_CPL_LIST*)ob, [&](void* m) { return nk_mirror(m, P, N); });
    nk_ob_rebox(ob);
    return rc;
}

static int xform(void* ob, double** rows)
{
    const int rc = each_member((NK_CPL_LIST*)ob, [&](void* m) { return nk_xform(m, rows); });
    nk_ob_rebox(ob);
    return rc;
}

// Scaling about a point keeps the box parallel to the axes, so the stored box is scaled along with
// the members and needs no rebuild. translate() works the same way.
static int scale(void* ob, const double* P, double s)
{
    NK_CPL_LIST* l = (NK_CPL_LIST*)ob;
    const int rc = each_member(l, [&](void* m) { return nk_scale(m, P, s); });
    if (l->box)
        nk_box_scale(l->box, P, s, 3);
    return rc;
}

static int translate(void* ob, const double* V)
{
    NK_CPL_LIST* l = (NK_CPL_LIST*)ob;
    const int rc = each_member(l, [&](void* m) { return nk_translate(m, V); });
    if (l->box)
        nk_box_translate(l->box, V, 3);
    return rc;
}

static NK_CLASS_REC rec;

// The table keeps the address of the static record, which therefore has to outlive this call.
void nk_reg_cpl_list(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_GOB_ID, .name = "NK_CPL_LIST", .size = sizeof(NK_CPL_LIST), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .child = child, .count = count, .nbytes = nbytes, .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate};
    // Has to follow the assignment, which overwrites the whole record.
    nk_ob_stub_fill(&rec);
    table[NK_CPL_LIST_ID] = &rec;
}
