// nk_o_sp_ary: the class NK_SP_ARRAY, a grid of nu x nv points linked in
// rows (u) and columns (v). Point operations go through the borrowed point
// record.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"

#include <vector>

// Implements the operations of a linked point grid and hands them to the object table as one class
// record. Nodes are reached from sp1, the lower left one, by unext along a row and by vnext to the
// row above. The walker each_node follows these links, and each_point wraps it so that an
// operation on a single point runs over the grid. The bounding box is kept beside the points:
// built on request, recomputed after mirror and xform, mapped directly by scale and translate.
// Writing and reading share one field order: dim, nu, nv, points row by row, box.
static const char* const check_msgs[] = {
    "0: 23 (number of valid NK_SP_ARRAY nk_check() messages)",
    "1: The NK_SP_ARRAY object class record is corrupt.",
    "2: ->dim < 0",
    "3: ->nu < 0",
    "4: ->nv < 0",
    "5: ->nu > 0 but ->nv == 0",
    "6: ->nv > 0 but ->nu == 0",
    "7: ->nu = ->nv = 0 but ->sp1 or ->spn != NULL",
    "8: ->uprev != NULL on left side",
    "9: ->vprev != NULL on bottom",
    "10: ->vprev == NULL when it shouldn't",
    "11: ->vprev->vnext = itself",
    "12: ->vnext != NULL on top",
    "13: ->vnext == NULL when it shouldn't",
    "14: ->vnext->vprev != itselt",
    "15: ->uprev != NULL on left side",
    "16: ->uprev == NULL when it shouldn't",
    "17: ->uprev->unext != itself",
    "18: ->unext != NULL on right side",
    "19: ->unext == NULL when it shouldn't",
    "20: ->unext->uprev != itself",
    "21: ->nu > actual number of columns",
    "22: ->nv > actual number of rows",
    "23: ->box is bad",
};
static const char* const compare_msgs[] = {
    "0: 5 (number of valid NK_SP_ARRAY nk_compare() messages)",
    "1: different dimensions",
    "2: different ->nu values",
    "3: different ->nv values",
    "4: different points",
    "5: different ->box values",
};
// A code returned by check or compare is the index of its message in these tables, so the
// numbering there and the return values must change together.
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// Largest number of coordinates a stream may announce for one grid.
static const long long max_stream_doubles = 1LL << 28;

// The product of two counts read from a stream, checked before it is made:
// -1 when a count is negative or the product would pass limit.
static long long count_product(long long a, long long b, long long limit)
{
    // Dividing the limit avoids forming a product that could overflow. With limit 2^28 = 268435456
    // and b = 3 the quotient is 89478485, so a = 89478486 is refused, as its product would be
    // 268435458. The b != 0 test guards the division, and a zero count gives the product 0.
    if (a < 0 || b < 0 || (b != 0 && a > limit / b))
        return -1;
    return a * b;
}

// Calls fn on every node, rows from sp1 up (at most nv), nodes along each
// row (at most nu), stopping at a missing link; false when any call failed.
template <class F>
static bool each_node(NK_SP_ARRAY* a, F fn)
{
    // A failed call is remembered but does not end the walk, so a transform still reaches the
    // remaining nodes.
    bool ok = true;
    NK_SPNODE* row = a->sp1;
    for (int j = 0; j < a->nv && row; ++j, row = row->vnext) {
        NK_SPNODE* nd = row;
        for (int i = 0; i < a->nu && nd; ++i, nd = nd->unext)
            if (fn(nd) != 0)
                ok = false;
    }
    return ok;
}

// Turns an operation on one point into one on the grid: 0 when fn succeeded on the nodes visited,
// -1 when it failed on some node. The transforms below store nothing back themselves, so they
// depend on the borrowed point standing for the node's own coordinates and not for a copy.
template <class F>
static int each_point(NK_SP_ARRAY* a, F fn)
{
    return each_node(a, [&](NK_SPNODE* nd) { return fn(nk_borrowed_pt(a->dim, nd->Pw)); }) ? 0
                                                                                             : -1;
}

// Returns 0 for a sound grid, else the index into check_msgs of the first test that fails. The
// order matters: the counts and the empty case are settled before a link is followed, and a link
// is tested for NULL before the node behind it is read.
static int check(void* ob)
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)ob;
    if (nk_check_class_rec(a->rec, NK_GOB_ID, "NK_SP_ARRAY", sizeof(NK_SP_ARRAY)))
        return 1;
    if (a->dim < 0)
        return 2;
    if (a->nu < 0)
        return 3;
    if (a->nv < 0)
        return 4;
    if (a->nu > 0 && a->nv == 0)
        return 5;
    if (a->nu == 0 && a->nv != 0)
        return 6;
    // Both counts are zero here, since the two tests above refuse a single zero. An empty grid
    // must hold no nodes, and its box is not looked at.
    if (a->nu == 0)
        return a->sp1 || a->spn ? 7 : 0;
    NK_SPNODE* row = a->sp1;
    bool reached_top = false;
    for (int j = 0; j < a->nv && row; ++j, row = row->vnext) {
        if (row->uprev)
            return 8;
        // Position decides which links are due. With nu = 4 and nv = 3, row 0 is the bottom and
        // row 2 the top, and k = 0 and k = 3 are the ends of a row. Outward links at an edge must
        // be NULL; other links must exist and their partner must point back.
        const bool bottom = j == 0, top = j == a->nv - 1;
        int k = 0;
        for (NK_SPNODE* nd = row; k < a->nu && nd; ++k, nd = nd->unext) {
            if (bottom && nd->vprev)
                return 9;
            if (!bottom && !nd->vprev)
                return 10;
            if (!bottom && nd->vprev->vnext != nd)
                return 11;
            if (top && nd->vnext)
                return 12;
            if (!top && !nd->vnext)
                return 13;
            if (!top && nd->vnext->vprev != nd)
                return 14;
            const bool left = k == 0, right = k == a->nu - 1;
            if (left && nd->uprev)
                return 15;
            if (!left && !nd->uprev)
                return 16;
            if (!left && nd->uprev->unext != nd)
                return 17;
            if (right && nd->unext)
                return 18;
            if (!right && !nd->unext)
                return 19;
            if (!right && nd->unext->uprev != nd)
                return 20;
        }
        if (k < a->nu)
            return 21;
        if (top) {
            reached_top = true;
            break;
        }
    }
    // With positive counts but sp1 NULL the loop body does not run, and the grid is reported here.
    if (!reached_top)
        return 22;
    if (nk_box_check(a->box, a->dim) != 0)
        return 23;
    return 0;
}

// Returns 0 for equal grids, else the index into compare_msgs of the first difference. The sizes
// come first, so the paired walk can use a's counts for both grids. With dim > 0 a missing point
// is a difference even when both grids lack it.
static int compare(void* x, void* y)
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)x;
    NK_SP_ARRAY* b = (NK_SP_ARRAY*)y;
    if (a->dim != b->dim)
        return 1;
    if (a->nu != b->nu)
        return 2;
    if (a->nv != b->nv)
        return 3;
    NK_SPNODE* ra = a->sp1;
    NK_SPNODE* rb = b->sp1;
    for (int j = 0; j < a->nv && ra && rb; ++j, ra = ra->vnext, rb = rb->vnext) {
        NK_SPNODE* na = ra;
        NK_SPNODE* nb = rb;
        for (int i = 0; i < a->nu && na && nb; ++i, na = na->unext, nb = nb->unext)
            if (a->dim > 0 && (!na->Pw || !nb->Pw || !nk_q_pt_eq(na->Pw, nb->Pw, a->dim)))
                return 4;
    }
    if (nk_box_compare(a->box, b->box, a->dim) != 0)
        return 5;
    return 0;
}

// Makes a blank array, or NULL when memory runs out. The class id is set after the blank value is
// assigned, which would otherwise wipe it.
static void* new_ob()
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)nk_mem_alloc(sizeof(NK_SP_ARRAY));
    if (!a)
        return nullptr;
    *a = NK_SP_ARRAY{};
    a->rec = NK_SP_ARRAY_ID;
    return a;
}

// The builder supplies links and point storage for a grid of the same size, and the coordinates
// are then copied node by node. A source node without a point leaves its partner as built.
static void* copy(void* ob)
{
    NK_SP_ARRAY* src = (NK_SP_ARRAY*)ob;
    NK_SP_ARRAY* a = nk_bld_sp_array(src->nu, src->nv, src->dim);
    if (!a)
        return nullptr;
    if (src->dim > 0) {
        NK_SPNODE* rs = src->sp1;
        NK_SPNODE* rd = a->sp1;
        for (int j = 0; j < src->nv && rs && rd; ++j, rs = rs->vnext, rd = rd->vnext) {
            NK_SPNODE* ns = rs;
            NK_SPNODE* nd = rd;
            for (int i = 0; i < src->nu && ns && nd; ++i, ns = ns->unext, nd = nd->unext)
                if (ns->Pw && nd->Pw)
                    nk_v_copy(ns->Pw, nd->Pw, src->dim);
        }
    }
    // A box lacking a corner is not copied; the new array then keeps the box state its builder
    // gave it.
    if (src->box && src->box->min && src->box->max)
        nk_box_copy(src->box, a->box, src->dim);
    return a;
}

// The grid and the box are released with dim as their size, so dim must still match them here. The
// last node, spn, lies inside the grid just freed and is therefore cleared, not freed by itself.
static int free_ob(void** pob)
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)*pob;
    nk_free_sp_grid(&a->sp1, a->dim);
    a->spn = nullptr;
    nk_free_mmbox(&a->box, a->dim);
    a->rec = 0;
    nk_mem_free(pob, sizeof(NK_SP_ARRAY));
    return 0;
}

// Level 0 prints nothing, level 1 the fields and the box, higher levels the points as well. Asking
// for points gives -1 when the grid is empty or has fewer rows than nv.
static int print(void* ob, int level)
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)ob;
    if (level == 0)
        return 0;
    nk_printf("spary pointer: %X\n", (unsigned)(uintptr_t)a);
    nk_printf("->dim          %d\n", a->dim);
    nk_printf("->nu           %d\n", a->nu);
    nk_printf("->nv           %d\n", a->nv);
    nk_box_print(a->box, a->dim);
    if (level == 1)
        return 0;
    if (!a->sp1)
        return -1;
    // Rows are printed from the top down, which puts sp1 at the lower left of the output. One text
    // line holds one coordinate of a whole row: dim = 3 and nu = 4 give three lines of four
    // numbers per row. A missing point shows as zeros.
    NK_SPNODE* top = a->sp1;
    for (int j = 1; j < a->nv; ++j) {
        top = top->vnext;
        if (!top)
            return -1;
    }
    NK_SPNODE* row = top;
    for (int j = 0; j < a->nv && row; ++j, row = row->vprev) {
        if (j > 0)
            nk_printf("\n");
        for (int c = 0; c < a->dim; ++c) {
            NK_SPNODE* nd = row;
            for (int i = 0; i < a->nu && nd; ++i, nd = nd->unext)
                nk_printf("%10g ", nd->Pw ? nd->Pw[c] : 0.0);
            nk_printf("\n");
        }
    }
    nk_printf("     (->sp1)\n");
    return 0;
}

static int read(void* stream, void* ob)
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)ob;
    int32_t dim = 0, nu = 0, nv = 0;
    if (nk_io_get_i32(stream, &dim) != 0 || nk_io_get_i32(stream, &nu) != 0 ||
        nk_io_get_i32(stream, &nv) != 0)
        return -1;
    if (dim < 1 || dim > NK_MAX_DIM || nu < 1 || nv < 1)
        return -1;
    // Each product is checked before it is made: three counts of up to
    // 2^31 - 1 would not fit even in 64 bits.
    const long long nodes = count_product(nu, nv, max_stream_doubles);
    // A refused node count arrives here as -1 and is refused again, so no product is made from it.
    const long long total = count_product(nodes, dim, max_stream_doubles);
    if (nodes < 0 || total < 0)
        return -1;
    // The coordinates first: a grid is built only for data that is there.
    std::vector<double> pts;
    for (long long k = 0; k < total; ++k) {
        double x = 0;
        if (nk_io_get_f64(stream, &x) != 0)
            return -1;
        pts.push_back(x);
    }
    // Set before the grid is attached, because free_ob releases the grid by this dimension, also
    // when a later step of the read fails.
    a->dim = dim;
    a->sp1 = nk_sp_grid(nu, nv, dim);
    if (!a->sp1)
        return -1;
    a->nu = nu;
    a->nv = nv;
    size_t at = 0;
    // The values were written in the same row order, so at moves on by dim per node and ends at nu
    // * nv * dim. The last node visited is the upper right one, which is what spn must point to.
    each_node(a, [&](NK_SPNODE* nd) {
        nk_v_copy(&pts[at], nd->Pw, dim);
        at += (size_t)dim;
        a->spn = nd;
        return 0;
    });
    return nk_o_read_box(stream, dim, &a->box);
}

// Sizes below 1 are refused because read would not accept them. A missing node or point ends the
// output with -1, by which time part of the data may already be in the stream.
static int write(void* ob, void* stream)
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)ob;
    if (a->dim < 1 || a->nu < 1 || a->nv < 1)
        return -1;
    if (nk_io_put_i32(stream, a->dim) != 0 || nk_io_put_i32(stream, a->nu) != 0 ||
        nk_io_put_i32(stream, a->nv) != 0)
        return -1;
    NK_SPNODE* row = a->sp1;
    for (int j = 0; j < a->nv; ++j, row = row->vnext) {
        if (!row)
            return -1;
        NK_SPNODE* nd = row;
        for (int i = 0; i < a->nu; ++i, nd = nd->unext) {
            if (!nd || !nd->Pw)
                return -1;
            for (int c = 0; c < a->dim; ++c)
                if (nk_io_put_f64(stream, nd->Pw[c]) != 0)
                    return -1;
        }
    }
    nk_box_write(a->box, a->dim, stream);
    return 0;
}

// Counts a node record plus 8 bytes per coordinate for each of nu * nv nodes, so a 4 x 3 grid with
// dim = 3 adds 12 * 24 = 288 bytes of coordinates. The sum is made in 64 bits and capped to fit
// the int result.
static int nbytes(void* ob)
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)ob;
    const long long k = (long long)a->nu * a->nv;
    long long total = (long long)sizeof(NK_SP_ARRAY) + nk_box_nbytes(a->box, a->dim);
    if (k != 0)
        total += k * ((long long)sizeof(NK_SPNODE) + 8LL * a->dim);
    return total > INT32_MAX ? INT32_MAX : (int)total;
}

static int app_hook(void* ob)
{
    return each_point((NK_SP_ARRAY*)ob, [](NK_POINT* p) { return nk_app_hook(p); });
}

// Hands back a valid box as it is; otherwise both corners start at the first point and are widened
// by the others. Starting from a real point matters, since a box begun at zero would take in the
// origin too. Without a first point the box comes back unfilled; NULL means it could not be
// allocated.
static NK_MMBOX* box(void* ob)
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)ob;
    if (!a->box && !(a->box = nk_bld_mmbox(a->dim)))
        return nullptr;
    if (nk_box_valid(a->box) || !a->sp1 || !a->sp1->Pw)
        return a->box;
    nk_v_copy(a->sp1->Pw, a->box->min, a->dim);
    nk_v_copy(a->sp1->Pw, a->box->max, a->dim);
    each_node(a, [&](NK_SPNODE* nd) {
        if (nd->Pw)
            nk_box_add_pt(a->box, nd->Pw, a->box, a->dim);
        return 0;
    });
    return a->box;
}

static int rebox(void* ob)
{
    return nk_rebox_fresh(ob, ((NK_SP_ARRAY*)ob)->box);
}

static int set_box(void* ob, const double* min, const double* max)
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)ob;
    return nk_set_box_of(&a->box, a->dim, min, max);
}

static int dim(void* ob) { return ((NK_SP_ARRAY*)ob)->dim; }

// The mirrored image of an axis-aligned box is in general no longer aligned, so the box is
// refreshed from the points instead of being mapped. The same holds for xform.
static int mirror(void* ob, const double* P, const double* N)
{
    const int rc = each_point((NK_SP_ARRAY*)ob, [&](NK_POINT* p) { return nk_mirror(p, P, N); });
    nk_ob_rebox(ob);
    return rc;
}

static int xform(void* ob, double** rows)
{
    const int rc = each_point((NK_SP_ARRAY*)ob, [&](NK_POINT* p) { return nk_xform(p, rows); });
    nk_ob_rebox(ob);
    return rc;
}

// A box stays aligned with the axes under scaling and translation, so scale and translate map the
// existing box and save another walk over the points.
static int scale(void* ob, const double* P, double s)
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)ob;
    const int rc = each_point(a, [&](NK_POINT* p) { return nk_scale(p, P, s); });
    if (a->box)
        nk_box_scale(a->box, P, s, a->dim);
    return rc;
}

static int translate(void* ob, const double* V)
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)ob;
    const int rc = each_point(a, [&](NK_POINT* p) { return nk_translate(p, V); });
    if (a->box)
        nk_box_translate(a->box, V, a->dim);
    return rc;
}

static NK_CLASS_REC rec;

// The table keeps the address of rec, which therefore has static storage. The stub fill has to
// follow the assignment, as the assignment replaces the whole record.
void nk_reg_sp_array(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_GOB_ID, .name = "NK_SP_ARRAY", .size = sizeof(NK_SP_ARRAY), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .nbytes = nbytes, .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = nk_box_pts_fresh, .set_box = set_box, .dim = dim, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate};
    nk_ob_stub_fill(&rec);
    table[NK_SP_ARRAY_ID] = &rec;
}
