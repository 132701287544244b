// nk_o_list: the class NK_LIST, a ring of links to objects of any class
// with a cursor. Owned members are freed with the list; a shared member is
// copied before the list transforms it.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"

// Keeps objects of mixed classes in a doubly linked ring, where link0 marks the first member, link
// is the cursor and length tells a walk when to stop. Additions go in after the cursor and
// deletions take the link under it, so the cursor's place decides what these calls do. Both
// discard the cached box, which box() rebuilds on demand. Copying, streaming, printing and
// transforming go member by member through the general nk_ calls, so lists may hold lists. The
// strings here are indexed by the codes that check and compare return.
static const char* const check_msgs[] = {
    "0: 12 (number of valid NK_LIST nk_check() messages)",
    "1: The NK_LIST object class record is corrupt.",
    "2: List has length < 0",
    "3: List has length == 0 and ->link0 is not NULL",
    "4: List has length == 0 and ->link is not NULL",
    "5: List has length > 0 and ->link0 is NULL",
    "6: List contains a bad object",
    "7: A link has NULL ->next",
    "8: A link has NULL ->prev",
    "9: link->next->prev != link",
    "10: link->prev->next != link",
    "11: list->length != number of links",
    "12: list->link not in loop beginning with list->link0",
};
static const char* const compare_msgs[] = {
    "0: 2 (number of valid NK_LIST nk_compare() messages)",
    "1: Lists have different lengths",
    "2: Lists have different objects",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// The list's box after its members changed. A box computed before no
// longer holds them: it is marked invalid. When the first member changes,
// the box is freed instead, since its corner arrays have that member's
// dimension and the next member's may be larger. The members themselves are
// not touched: shared ones may already be gone.
static void members_changed(NK_LIST* list, bool first_changed)
{
    if (first_changed)
        nk_free_mmbox(&list->box, list->dim > 0 ? list->dim : 1);
    else
        nk_box_invalidate(list->box);
}

// Inserts after the cursor and moves the cursor to the new link, so repeated calls append in
// order: with A B C and the cursor on A, adding X gives A X B C. A failed allocation shows only in
// the unchanged length.
void nk_list_add(NK_LIST* list, void* ob, int owned)
{
    if (!list)
        return;
    NK_LINK* k = (NK_LINK*)nk_mem_alloc(sizeof(NK_LINK));
    if (!k)
        return;
    k->ob = ob;
    k->owned = (owned & 1) ? 1 : 0;
    if (!list->link0) {
        k->next = k->prev = k;
        list->link0 = k;
    } else {
        // link0->prev is the last link, so without a cursor the object is appended.
        if (!list->link)
            list->link = list->link0->prev;
        NK_LINK* at = list->link;
        k->prev = at;
        k->next = at->next;
        at->next->prev = k;
        at->next = k;
    }
    list->link = k;
    // link0 == k only if the list was empty: an insertion after the cursor leaves the first link
    // in place.
    members_changed(list, list->link0 == k);
    const int d = nk_dim(ob);
    // The field holds the largest member dimension seen, while dim() reports the first member's.
    if (d > list->dim)
        list->dim = d;
    ++list->length;
}

// Removes the link under the cursor and moves the cursor to the next: in A B C, deleting C leaves
// it on A. An empty list gives 0, a list with links but no cursor -1.
int nk_list_del(NK_LIST* list)
{
    if (!list)
        return 0;
    NK_LINK* k = list->link;
    if (!k)
        return list->link0 ? -1 : 0;
    int rc = 0;
    // A failed free only sets rc; the link is removed all the same.
    if (k->owned && k->ob && nk_free(&k->ob) != 0)
        rc = -1;
    // A link that is its own neighbour is the last one; null makes the list empty.
    NK_LINK* next = k->next == k ? nullptr : k->next;
    members_changed(list, list->link0 == k);
    if (list->link0 == k)
        list->link0 = next;
    list->link = next;
    if (next) {
        k->prev->next = k->next;
        k->next->prev = k->prev;
    }
    nk_mem_free((void**)&k, sizeof(NK_LINK));
    if (--list->length <= 0 || !list->link0) {
        list->link0 = list->link = nullptr;
    }
    return rc;
}

// The ring has no end, so a full pass starts with link at link0 and makes length calls.
void* nk_list_next(NK_LIST* list)
{
    if (!list || !list->link0 || !list->link)
        return nullptr;
    void* ob = list->link->ob;
    list->link = list->link->next;
    return ob;
}

static int check(void* ob)
{
    NK_LIST* l = (NK_LIST*)ob;
    if (nk_check_class_rec(l->rec, NK_GOB_ID, "NK_LIST", sizeof(NK_LIST)))
        return 1;
    if (l->length < 0)
        return 2;
    if (l->length == 0) {
        if (l->link0)
            return 3;
        if (l->link)
            return 4;
        return 0;
    }
    if (!l->link0)
        return 5;
    bool met = false;
    int count = 0;
    // Neighbours are tested before the walk follows next. The count stops a ring that is too long:
    // with length 3 and five links it breaks at 4 and gives 11.
    for (NK_LINK* k = l->link0;;) {
        ++count;
        if (k == l->link)
            met = true;
        if (k->ob && nk_check(k->ob) != 0)
            return 6;
        if (!k->next)
            return 7;
        if (!k->prev)
            return 8;
        if (k->next->prev != k)
            return 9;
        if (k->prev->next != k)
            return 10;
        if (k->next == l->link0 || count > l->length)
            break;
        k = k->next;
    }
    if (count != l->length)
        return 11;
    if (l->link && !met)
        return 12;
    return 0;
}

// Order matters; cursor and ownership do not.
static int compare(void* a, void* b)
{
    NK_LIST* la = (NK_LIST*)a;
    NK_LIST* lb = (NK_LIST*)b;
    if (la->length != lb->length)
        return 1;
    NK_LINK* ka = la->link0;
    NK_LINK* kb = lb->link0;
    for (int i = 0; i < la->length && ka && kb; ++i) {
        if (nk_compare(ka->ob, kb->ob) != 0)
            return 2;
        ka = ka->next;
        kb = kb->next;
    }
    return 0;
}

static void* new_ob()
{
    NK_LIST* l = (NK_LIST*)nk_mem_alloc(sizeof(NK_LIST));
    if (!l)
        return nullptr;
    *l = NK_LIST{};
    l->rec = NK_LIST_ID;
    return l;
}

// The copy owns its members even where the source shares them. Its cursor ends on the last member,
// and its box is computed when first asked for.
static void* copy(void* ob)
{
    NK_LIST* src = (NK_LIST*)ob;
    NK_LIST* l = (NK_LIST*)nk_new(NK_LIST_ID);
    if (!l)
        return nullptr;
    NK_LINK* k = src->link0;
    for (int i = 0; i < src->length && k; ++i, k = k->next)
        nk_list_add(l, nk_copy(k->ob), 1);
    return l;
}

static int free_ob(void** pob)
{
    NK_LIST* l = (NK_LIST*)*pob;
    int rc = 0;
    l->link = l->link0;
    // nk_list_del moves link0 and link together, so each round deletes the first member; shared
    // objects are only unlinked.
    for (int n = l->length; n > 0 && l->link; --n)
        if (nk_list_del(l) != 0)
            rc = -1;
    if (l->link0)
        rc = -1;
    const int d = l->dim > 0 ? l->dim : 1;
    nk_free_mmbox(&l->box, d);
    l->rec = 0;
    nk_mem_free(pob, sizeof(NK_LIST));
    return rc;
}

static int print(void* ob, int level)
{
    NK_LIST* l = (NK_LIST*)ob;
    if (level < 1)
        return 0;
    nk_printf("The list has %d links and dimension %d.\n", l->length, l->dim);
    if (level < 2)
        return 0;
    int rc = 0;
    NK_LINK* k = l->link0;
    // Each nesting uses up one level: at 2, a list inside prints its count but not its members.
    for (int i = 0; i < l->length && k; ++i, k = k->next)
        if (nk_print(k->ob, level - 1) != 0)
            rc = -1;
    return rc;
}

static int read(void* stream, void* ob)
{
    NK_LIST* l = (NK_LIST*)ob;
    int32_t length = 0;
    if (nk_io_get_i32(stream, &length) != 0 || length < 0)
        return -1;
    for (int32_t i = 0; i < length; ++i) {
        void* member = nk_read(stream);
        if (!member)
            return -1;
        nk_list_add(l, member, 1);
        // nk_list_add returns nothing, so the length shows whether it worked. If not, nobody owns
        // the member and it is freed here; nk_read frees the list with the earlier ones.
        if (l->length != i + 1) {
            nk_free(&member);
            return -1;
        }
    }
    return 0;
}

// Each member is a full nk_write record with its class name, which lets read rebuild mixed
// classes. An empty slot or a member that cannot be streamed fails the whole write.
static int write(void* ob, void* stream)
{
    NK_LIST* l = (NK_LIST*)ob;
    if (l->length < 0 || nk_io_put_i32(stream, l->length) != 0)
        return -1;
    NK_LINK* k = l->link0;
    for (int i = 0; i < l->length; ++i, k = k->next)
        if (!k || !k->ob || nk_write(k->ob, stream) != 0)
            return -1;
    return 0;
}

static void* child(void* ob, int i)
{
    NK_LIST* l = (NK_LIST*)ob;
    if (l->length <= 0 || !l->link0)
        return nullptr;
    // Indices wrap round: in a list of 3, 7 becomes 1 and -7 becomes 2. Values from -3 to 3 are
    // walked directly, so -1 is the last member and 3 the first.
    if (i < -l->length || i > l->length) {
        i %= l->length;
        if (i < 0)
            i += l->length;
    }
    NK_LINK* k = l->link0;
    for (; i > 0 && k; --i)
        k = k->next;
    for (; i < 0 && k; ++i)
        k = k->prev;
    return k ? k->ob : nullptr;
}

static int count(void* ob) { return ((NK_LIST*)ob)->length; }

// Shared members count in full.
static int nbytes(void* ob)
{
    NK_LIST* l = (NK_LIST*)ob;
    int total = (int)sizeof(NK_LIST);
    NK_LINK* k = l->link0;
    for (int i = 0; i < l->length && k; ++i, k = k->next)
        total += (int)sizeof(NK_LINK) + nk_nbytes(k->ob);
    return total + nk_box_nbytes(l->box, l->dim > 0 ? l->dim : 1);
}

static int app_hook(void* ob)
{
    NK_LIST* l = (NK_LIST*)ob;
    int rc = 0;
    NK_LINK* k = l->link0;
    for (int i = 0; i < l->length && k; ++i, k = k->next)
        if (nk_app_hook(k->ob) != 0)
            rc = -1;
    return rc;
}

static int dim(void* ob)
{
    NK_LIST* l = (NK_LIST*)ob;
    return l->length > 0 ? nk_dim(child(ob, 0)) : -1;
}

static NK_MMBOX* box(void* ob)
{
    NK_LIST* l = (NK_LIST*)ob;
    const int d = dim(ob);
    if (d < 1)
        return nullptr;
    if (!l->box && !(l->box = nk_bld_mmbox(d)))
        return nullptr;
    // A valid box is returned as it is, so a member changed directly calls for a rebox of the
    // list.
    if (nk_box_valid(l->box))
        return l->box;
    bool any = false;
    NK_LINK* k = l->link0;
    for (int i = 0; i < l->length && k; ++i, k = k->next) {
        if (!k->ob || !nk_is_a(nk_ob_rec(k->ob), NK_GOB_ID))
            continue;
        const NK_MMBOX* mb = nk_ob_box(k->ob);
        const int md = nk_dim(k->ob);
        if (!mb || !mb->min || !mb->max || md < 1)
            continue;
        // With d = 2, a 3-dimensional member adds only its first two coordinates.
        const int n = md < d ? md : d;
        if (any)
            nk_box_union(l->box, mb, l->box, n);
        else
            nk_box_copy(mb, l->box, n);
        any = true;
    }
    if (!any) {
        nk_box_invalidate(l->box);
        return nullptr;
    }
    return l->box;
}

static int rebox(void* ob)
{
    nk_box_invalidate(((NK_LIST*)ob)->box);
    box(ob);
    return 0;
}

static int box_pts(void* ob, double* min, double* max)
{
    return nk_box_pts_of(((NK_LIST*)ob)->box, dim(ob), min, max);
}

static int set_box(void* ob, const double* min, const double* max)
{
    return nk_set_box_of(&((NK_LIST*)ob)->box, dim(ob), min, max);
}

// Applies a transform to every member, copying shared members first so that
// their real owners keep them unchanged.
template <class F>
static int transform_all(NK_LIST* l, F fn)
{
    int rc = 0;
    NK_LINK* k = l->link0;
    for (int i = 0; i < l->length && k; ++i, k = k->next) {
        if (!k->ob)
            continue;
        // The link takes over a copy, which the list will free. If copying fails, this member
        // stays put while the others move, and -1 reports it.
        if (!k->owned) {
            void* own = nk_copy(k->ob);
            if (!own) {
                rc = -1;
                continue;
            }
            k->ob = own;
            k->owned = 1;
        }
        if (fn(k->ob) != 0)
            rc = -1;
    }
    // The members moved: the list's box no longer holds them.
    nk_box_invalidate(l->box);
    return rc;
}

static int mirror(void* ob, const double* P, const double* N)
{
    return transform_all((NK_LIST*)ob, [&](void* m) { return nk_mirror(m, P, N); });
}

static int scale(void* ob, const double* P, double s)
{
    return transform_all((NK_LIST*)ob, [&](void* m) { return nk_scale(m, P, s); });
}

static int xform(void* ob, double** rows)
{
    return transform_all((NK_LIST*)ob, [&](void* m) { return nk_xform(m, rows); });
}

static int translate(void* ob, const double* V)
{
    return transform_all((NK_LIST*)ob, [&](void* m) { return nk_translate(m, V); });
}

static NK_CLASS_REC rec;

void nk_reg_list(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_GOB_ID, .name = "NK_LIST", .size = sizeof(NK_LIST), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = nk_ob_stub_link, .prev = nk_ob_stub_link, .owner = nk_ob_stub_link,
        .child = child, .count = count, .nbytes = nbytes, .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate};
    table[NK_LIST_ID] = &rec;
}
