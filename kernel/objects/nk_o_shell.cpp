// nk_o_shell: the class NK_SHELL, a connected ring of faces whose tedges
// pair up across shared edges. A shell without unpaired tedges is closed and
// its outer flag tells whether the normals point out (1) or in (-1); an
// open shell has 0. Its check digs into faces, loops and tedges to name the
// problem; its stream numbers all tedges for the twin table.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"

#include <cmath>
#include <vector>

// Carries out shell operations mostly by walking the ring from face0 and applying the matching
// generic call to each face. The shell itself keeps a cached box and the outer flag, and the
// functions that move faces bring both into line afterwards. Writing and reading both number the
// tedges in the order nk_sh_tedges collects them, because twins are stored as positions in that
// list. That order must therefore stay the same on both sides, and the faces must be complete
// before the twin table is handled.
static const char* const check_msgs[] = {
    "0: 17 (number of valid NK_SHELL nk_check() messages)",
    "1: The NK_SHELL object class record is corrupt.",
    "2: The shell has a bad face.",
    "3: The shell has a face with a NULL ->prev.",
    "4: The shell has a face with a NULL ->next.",
    "5: The shell has a face with face->prev->next != face.",
    "6: The shell has a face with face->next->prev != face.",
    "7: The shell has a face with face->owner != shell.",
    "8: The shell's ->outer flag is < -1.",
    "9: The shell's ->outer flag is > 1",
    "10: The ->outer flag is > 0 and there are unpaired tedges.",
    "11: The ->outer flag is < 0 and there are unpaired tedges.",
    "12: The ->outer flag is 0 but there are no unpaired tedges.",
    "13: The shell's bounding box may be incorrectly set.",
    "14: The shell's faces have inconsistant normals.",
    "15: The shell has a face with a bad boundary.",
    "16: The shell has a boundary with a bad tedge.",
    "17: The shell has a bad face, but the problem is subtle.",
};
static const char* const compare_msgs[] = {
    "0: 4 (number of valid NK_SHELL nk_compare() messages)",
    "1: Shells have different ->outer flags",
    "2: Shells have different numbers of faces",
    "3: Shells have different faces",
    "4: Shells have different bounding boxes",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// The cause of a bad face: a bad loop (15), a bad tedge (16, or 14 when
// it runs the same way as its twin), or nothing found (17).
static int dig(NK_FACE* face)
{
    // Both walks stop at a null link as well as on return to the first record, since the rings
    // examined here may be the broken part.
    for (NK_BOUNDARY* b = face->bnd0; b;) {
        const int rb = nk_check(b);
        if (rb != 0) {
            // Just code 2 from a loop sends the search into its tedges. If none of them fails, the
            // search moves on to the next loop and may end with 17.
            if (rb != 2)
                return 15;
            for (NK_TEDGE* te = b->te0; te;) {
                const int rt = nk_check(te);
                if (rt != 0)
                    return rt == 9 ? 14 : 16;
                te = te->next;
                if (te == b->te0)
                    break;
            }
        }
        b = b->next;
        if (b == face->bnd0)
            break;
    }
    return 17;
}

// A tedge without an edge does not count as unpaired, even though it has no twin.
static bool unpaired(NK_FACE* face)
{
    std::vector<NK_TEDGE*> tes;
    nk_face_tedges(face, tes);
    for (NK_TEDGE* te : tes)
        if (te->edge && !te->twin)
            return true;
    return false;
}

static int check(void* ob)
{
    NK_SHELL* sh = (NK_SHELL*)ob;
    if (nk_check_class_rec(sh->rec, NK_GOB_ID, "NK_SHELL", sizeof(NK_SHELL)))
        return 1;
    bool open = false;
    NK_FACE* f = sh->face0;
    // The ring is counted first, so a null next on the last face is still reported as 4 below
    // before the loop would step through it.
    for (int i = 0, n = nk_ring_count(f); i < n; ++i, f = f->next) {
        const int rf = nk_check(f);
        // A face's code 2 is narrowed down by dig to one of the codes 14 to 17; other face errors
        // are reported as plain 2.
        if (rf != 0)
            return rf == 2 ? dig(f) : 2;
        // The null tests must come before the next two comparisons, which follow these links.
        if (!nk_prev(f))
            return 3;
        if (!nk_next(f))
            return 4;
        if (f->prev->next != f)
            return 5;
        if (f->next->prev != f)
            return 6;
        if (nk_owner(f) != sh)
            return 7;
        // One unpaired tedge settles the matter, so later faces are not scanned for it again.
        if (!open)
            open = unpaired(f);
    }
    // With the range settled first, the tests below deal just with 1, 0 and -1.
    if (sh->outer < -1)
        return 8;
    if (sh->outer > 1)
        return 9;
    if (open && sh->outer > 0)
        return 10;
    if (open && sh->outer < 0)
        return 11;
    // A shell without faces has no unpaired tedge either, so with outer at 0 it also gets 12.
    if (!open && sh->outer == 0)
        return 12;
    if (nk_box_check(sh->box, 3) != 0)
        return 13;
    return 0;
}

static int compare(void* pa, void* pb)
{
    NK_SHELL* a = (NK_SHELL*)pa;
    NK_SHELL* b = (NK_SHELL*)pb;
    if (a->outer != b->outer)
        return 1;
    const int rc = nk_ring_compare(a->face0, b->face0);
    // The ring comparison gives 1 for different counts and 2 for different faces; adding 1 turns
    // these into messages 2 and 3.
    if (rc)
        return rc + 1;
    if (nk_box_compare(a->box, b->box, 3) != 0)
        return 4;
    return 0;
}

static void* new_ob()
{
    NK_SHELL* sh = (NK_SHELL*)nk_mem_alloc(sizeof(NK_SHELL));
    if (!sh)
        return nullptr;
    *sh = NK_SHELL{};
    sh->rec = NK_SHELL_ID;
    return sh;
}

static void* copy(void* ob)
{
    return nk_sh_copy((NK_SHELL*)ob);
}

static int free_ob(void** pob)
{
    NK_SHELL* sh = (NK_SHELL*)*pob;
    nk_free_mmbox(&sh->box, 3);
    // The shell leaves its ring while its links are still intact. If the owner's oshell points at
    // it, that pointer moves to the next shell, or to null when this was the last one.
    nk_ring_unlink(sh, sh->owner ? (void**)&sh->owner->oshell : nullptr);
    // Unlinking leaves the shell as a ring of one, pointing at itself; these links are cleared as
    // well.
    sh->next = sh->prev = nullptr;
    // Each face is detached from ring and owner before it is freed. A face that fails makes the
    // result -1, but the remaining faces and the shell are still released.
    const int rc = nk_ring_free((void**)&sh->face0);
    sh->rec = 0;
    nk_mem_free(pob, sizeof(NK_SHELL));
    return rc;
}

static int print(void* ob, int level)
{
    NK_SHELL* sh = (NK_SHELL*)ob;
    if (level < 1)
        return 0;
    nk_printf("->owner %X  ->prev %X  ->next %X\n", nk_hex(sh->owner), nk_hex(sh->prev), nk_hex(sh->next));
    nk_printf("->outer %d\n", sh->outer);
    const int n = nk_ring_count(sh->face0);
    nk_printf("Shell has %d face%s", n, n == 1 ? ".\n" : "s.\n");
    if (level < 2)
        return 0;
    nk_box_print(sh->box, 3);
    int rc = 0;
    NK_FACE* f = sh->face0;
    for (int k = 1; k <= n; ++k, f = f->next) {
        nk_printf("\nShell Face %d of %d: ", k, n);
        // Faces print two levels lower, so level 3 shows each at level 1. A failure is remembered
        // while the other faces still print.
        if (nk_print(f, level - 2) != 0)
            rc = -1;
    }
    return rc;
}

// Every twin the shell holds goes into its table.
static bool any_twin(NK_TEDGE*, void*)
{
    return true;
}

// A tag of 1 precedes each face and 0 ends the list, so two faces are stored as 1, face, 1, face,
// 0, followed by the twin table, the outer flag and the box. The shell is tested before the first
// write, so a rejected one puts nothing into the stream.
static int write(void* ob, void* stream)
{
    NK_SHELL* sh = (NK_SHELL*)ob;
    std::vector<NK_TEDGE*> tes;
    // A shell without faces could not be read back.
    if (!sh->face0 || sh->outer < -1 || sh->outer > 1 || !nk_sh_tedges(sh, tes))
        return -1;
    NK_FACE* f = sh->face0;
    for (int i = 0, n = nk_ring_count(f); i < n; ++i, f = f->next)
        if (nk_io_put_i32(stream, 1) != 0 || nk_write(f, stream) != 0)
            return -1;
    // The table is written even if it holds no pairs, because read insists on one entry for each
    // tedge. A twin that lies outside this shell is not in the list and is stored as 0.
    if (nk_io_put_i32(stream, 0) != 0 || nk_twin_table_write(stream, tes, false, any_twin, sh))
        return -1;
    if (nk_io_put_i32(stream, sh->outer) != 0)
        return -1;
    return nk_box_write(sh->box, 3, stream);
}

static int read(void* stream, void* ob)
{
    NK_SHELL* sh = (NK_SHELL*)ob;
    // A new shell starts as a ring of one until a container links it in.
    sh->next = sh->prev = sh;
    int32_t tag;
    // The first tag must be 1, which rules out a shell without faces.
    if (nk_io_get_i32(stream, &tag) != 0 || tag != 1)
        return -1;
    while (tag == 1) {
        void* f = nk_read(stream);
        // An object of another class is not yet attached to the shell, so it has to be freed here.
        if (nk_ob_rec(f) != NK_FACE_ID) {
            nk_free(&f);
            return -1;
        }
        // The face joins the shell before the next tag is read, so after a later failure it is
        // released along with the shell.
        nk_ring_append((void**)&sh->face0, f, sh);
        if (nk_io_get_i32(stream, &tag) != 0 || (tag != 0 && tag != 1))
            return -1;
    }
    std::vector<NK_TEDGE*> tes;
    nk_sh_tedges(sh, tes);
    int32_t outer;
    // Entries are 1-based positions with 0 for no twin, and pairs must point at each other. For
    // four tedges, 2 1 0 0 joins the first two and leaves the others unpaired.
    if (tes.empty() || nk_twin_table_read(stream, tes, false) != 0 ||
        nk_io_get_i32(stream, &outer) != 0 || outer < -1 || outer > 1)
        return -1;
    sh->outer = outer;
    return nk_o_read_box(stream, 3, &sh->box);
}

static void* next(void* ob) { return ((NK_SHELL*)ob)->next; }
static void* prev(void* ob) { return ((NK_SHELL*)ob)->prev; }
static void* owner(void* ob) { return ((NK_SHELL*)ob)->owner; }
// Index 0 is face0 and negative indices walk backwards: with three faces, -1 gives the last one
// and 3 gives null, as the walk is back at the start.
static void* child(void* ob, int i) { return nk_ring_child(((NK_SHELL*)ob)->face0, i); }
static int count(void* ob) { return nk_ring_count(((NK_SHELL*)ob)->face0); }

static int nbytes(void* ob)
{
    NK_SHELL* sh = (NK_SHELL*)ob;
    return (int)sizeof(NK_SHELL) + nk_ring_nbytes(sh->face0) + nk_box_nbytes(sh->box, 3);
}

static int app_hook(void* ob)
{
    return nk_ring_each(((NK_SHELL*)ob)->face0, nk_app_hook);
}

static NK_MMBOX* box(void* ob)
{
    NK_SHELL* sh = (NK_SHELL*)ob;
    if (!sh->box && !(sh->box = nk_bld_mmbox(3)))
        return nullptr;
    // A valid box is returned as it stands, so whatever moves the faces must also update or
    // invalidate it.
    if (nk_box_valid(sh->box))
        return sh->box;
    bool any = false;
    NK_FACE* f = sh->face0;
    for (int i = 0, n = nk_ring_count(f); i < n; ++i, f = f->next) {
        const NK_MMBOX* fb = nk_ob_box(f);
        if (!fb)
            continue;
        // The first face box found starts the union afresh, so the outdated contents of the
        // shell's box do not leak into the result.
        nk_box_union(any ? sh->box : nullptr, fb, sh->box, 3);
        any = true;
    }
    if (!any) {
        // The record stays allocated but is marked invalid, so the next request looks at the faces
        // again.
        nk_box_invalidate(sh->box);
        return nullptr;
    }
    return sh->box;
}

static int rebox(void* ob)
{
    return nk_rebox_fresh(ob, ((NK_SHELL*)ob)->box);
}

static int box_pts(void* ob, double* min, double* max)
{
    return nk_box_pts_dim(ob, 3, min, max);
}

static int set_box(void* ob, const double* min, const double* max)
{
    return nk_set_box_of(&((NK_SHELL*)ob)->box, 3, min, max);
}

static int dim_of(void* ob)
{
    NK_SHELL* sh = (NK_SHELL*)ob;
    // The dimension comes from the first face alone; an empty shell gives -1.
    return sh->face0 ? nk_dim(sh->face0) : -1;
}

static int mirror(void* ob, const double* P, const double* N)
{
    NK_SHELL* sh = (NK_SHELL*)ob;
    const int rc = nk_ring_each(sh->face0, [&](void* f) { return nk_mirror(f, P, N); });
    // The box is renewed after the faces have moved, since it depends on their new positions.
    nk_ob_rebox(sh);
    // A reflection turns the normals inside out.
    sh->outer = -sh->outer;
    return rc;
}

static int scale(void* ob, const double* P, double s)
{
    NK_SHELL* sh = (NK_SHELL*)ob;
    const int rc = nk_ring_each(sh->face0, [&](void* f) { return nk_scale(f, P, s); });
    // Scaling about a point keeps an axis-aligned box axis-aligned, so an existing box can be
    // scaled directly without asking the faces.
    if (sh->box)
        nk_box_scale(sh->box, P, s, 3);
    // A negative factor reflects through P, turning the normals inside out
    // as a mirror does.
    if (s < 0)
        sh->outer = -sh->outer;
    return rc;
}

static int xform(void* ob, double** M)
{
    NK_SHELL* sh = (NK_SHELL*)ob;
    const int rc = nk_ring_each(sh->face0, [&](void* f) { return nk_xform(f, M); });
    nk_ob_rebox(sh);
    // The old flag is saved before it is cleared, because the fallback below needs it when
    // nk_set_sh_outer returns 2.
    const int was = sh->outer;
    sh->outer = 0;
    if (nk_set_sh_outer(sh) == 2 && (was == 1 || was == -1)) {
        // When the cast cannot decide, the orientation follows the map: a
        // linear part of negative determinant turns the normals inside out.
        const double det = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                           M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                           M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
        // For M = diag(1, 1, -1, 1) det is -1, so a shell that was 1 becomes -1. An open shell,
        // with 0 before, does not come here.
        sh->outer = det < 0 ? -was : was;
    }
    return rc;
}

static int translate(void* ob, const double* V)
{
    NK_SHELL* sh = (NK_SHELL*)ob;
    const int rc = nk_ring_each(sh->face0, [&](void* f) { return nk_translate(f, V); });
    // A shift keeps the box's shape and the normals' directions, so the box just moves along and
    // the outer flag stays.
    if (sh->box)
        nk_box_translate(sh->box, V, 3);
    return rc;
}

static NK_CLASS_REC rec;

void nk_reg_shell(NK_CLASS_REC** table)
{
    // The table keeps the address of this record, hence its static storage. C++ requires the
    // designators to follow the order in which the fields are declared.
    rec = NK_CLASS_REC{
        .parent = NK_GOB_ID, .name = "NK_SHELL", .size = sizeof(NK_SHELL), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = next, .prev = prev, .owner = owner, .child = child, .count = count,
        .nbytes = nbytes, .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim_of, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate};
    table[NK_SHELL_ID] = &rec;
}
