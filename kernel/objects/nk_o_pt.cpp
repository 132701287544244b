// nk_o_pt: the class NK_POINT, a point of any dimension whose box shares
// the point's own coordinates, its builder, and the one borrowed point
// record through which the list classes hand single points to the generic
// operations.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"

#include <cstring>
#include <vector>

// Implements the point's operations as static functions that nk_reg_point places in the class
// table. A point owns one coordinate array, and its optional box is a small record whose two
// corners both point at that array. Functions that move the point therefore write the array in
// place, which moves the box along with it. Replacing the array while a box exists would leave the
// box pointing at old memory, so copying and reading build the box after the new array is in
// place.
static const char* const check_msgs[] = {
    "0: 5 (number of valid NK_POINT nk_check() messages)",
    "1: The NK_POINT object class record is corrupt.",
    "2: ->dim < 0",
    "3: ->dim > 0 but ->array is NULL",
    "4: ->dim equals 0, but ->array is not NULL",
    "5: ->box is incorrectly set",
};
static const char* const compare_msgs[] = {
    "0: 5 (number of valid NK_POINT nk_compare() messages)",
    "1: Different dimensions.",
    "2: First point has a NULL ->array pointer.",
    "3: Second point has a NULL ->array pointer.",
    "4: Points have different values.",
    "5: Bounding boxes have different values",
};
// check and compare return indices into these tables, so a new code needs its message at the same
// position and a new count in entry 0.
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

static bool has_coords(const NK_POINT* p)
{
    return p->dim > 0 && p->array;
}

// A box record whose corners are the point's own array.
static NK_MMBOX* shared_box(double* array)
{
    NK_MMBOX* b = (NK_MMBOX*)nk_mem_alloc(sizeof(NK_MMBOX));
    if (b)
        b->min = b->max = array;
    return b;
}

// Given coords, the point takes over that very array, and free_ob later releases it as dim
// doubles, so it must come from nk_mem_alloc with that size. Without coords a zeroed array is
// allocated. A negative dim is treated as 0, and coords together with dim 0 are refused.
NK_POINT* nk_bld_pt(int dim, double* coords)
{
    if (dim < 0)
        dim = 0;
    if (coords && dim == 0)
        return nullptr;
    double* array = coords;
    if (!array && dim > 0) {
        array = (double*)nk_mem_alloc(sizeof(double) * (size_t)dim);
        if (!array)
            return nullptr;
        std::memset(array, 0, sizeof(double) * (size_t)dim);
    }
    NK_POINT* p = (NK_POINT*)nk_new(NK_POINT_ID);
    if (!p) {
        // On failure the caller keeps its own coords; just an array allocated here is released.
        if (!coords)
            nk_mem_free((void**)&array, sizeof(double) * (size_t)dim);
        return nullptr;
    }
    p->dim = dim;
    p->array = array;
    return p;
}

NK_POINT* nk_borrowed_pt(int dim, double* coords)
{
    // One static record serves all calls, so the next call overwrites the point returned by the
    // last. Neither it nor the caller's coords may go through nk_free, which would release both as
    // heap memory.
    static NK_POINT pt;
    pt.rec = NK_POINT_ID;
    pt.id = nullptr;
    pt.box = nullptr;
    pt.dim = dim;
    pt.array = coords;
    return &pt;
}

static int check(void* ob)
{
    NK_POINT* p = (NK_POINT*)ob;
    if (nk_check_class_rec(p->rec, NK_GOB_ID, "NK_POINT", sizeof(NK_POINT)))
        return 1;
    if (p->dim < 0)
        return 2;
    // Array and dimension must agree in both directions, since other functions take the array's
    // size from dim.
    if (p->dim > 0 && !p->array)
        return 3;
    if (p->dim == 0 && p->array)
        return 4;
    if (nk_box_check(p->box, p->dim) != 0)
        return 5;
    return 0;
}

static int compare(void* a, void* b)
{
    NK_POINT* pa = (NK_POINT*)a;
    NK_POINT* pb = (NK_POINT*)b;
    // Equal dimensions come first because the comparisons below use one length for both points.
    if (pa->dim != pb->dim)
        return 1;
    if (pa->dim < 1)
        return 0;
    if (!pa->array)
        return 2;
    if (!pb->array)
        return 3;
    if (!nk_q_pt_eq(pa->array, pb->array, pa->dim))
        return 4;
    if (nk_box_compare(pa->box, pb->box, pa->dim) != 0)
        return 5;
    return 0;
}

static void* new_ob()
{
    NK_POINT* p = (NK_POINT*)nk_mem_alloc(sizeof(NK_POINT));
    if (!p)
        return nullptr;
    *p = NK_POINT{};
    p->rec = NK_POINT_ID;
    return p;
}

static int free_ob(void** pob)
{
    NK_POINT* p = (NK_POINT*)*pob;
    // The box goes as a bare record, without its corners: they are the coordinate array, which the
    // next line frees once.
    nk_mem_free((void**)&p->box, sizeof(NK_MMBOX));
    nk_mem_free((void**)&p->array, sizeof(double) * (size_t)(p->dim > 0 ? p->dim : 0));
    p->rec = 0;
    nk_mem_free(pob, sizeof(NK_POINT));
    return 0;
}

static void* copy(void* ob)
{
    NK_POINT* src = (NK_POINT*)ob;
    if (src->dim < 0 || (src->dim > 0 && !src->array))
        return nullptr;
    // Passing null makes the builder allocate a fresh array, so the copy shares no coordinates
    // with its source.
    NK_POINT* p = nk_bld_pt(src->dim, nullptr);
    if (!p)
        return nullptr;
    if (src->dim > 0)
        nk_v_copy(src->array, p->array, src->dim);
    // The box is built over the copy's own array; taking over the source's corner pointers would
    // tie the copy to the source's memory.
    if (src->box && src->dim > 0 && !(p->box = shared_box(p->array))) {
        nk_free((void**)&p);
        return nullptr;
    }
    return p;
}

static int print(void* ob, int level)
{
    NK_POINT* p = (NK_POINT*)ob;
    // Level 0 prints nothing, level 1 the header fields, and higher levels add the box and
    // coordinates.
    if (level == 0)
        return 0;
    nk_printf("point pointer: %X\n", (unsigned)(uintptr_t)p);
    nk_printf("->dim          %d\n", p->dim);
    nk_printf("->array        %X\n", (unsigned)(uintptr_t)p->array);
    nk_printf("->box          %X\n", (unsigned)(uintptr_t)p->box);
    if (level == 1)
        return 0;
    if (p->box)
        nk_box_print(p->box, p->dim);
    if (has_coords(p)) {
        nk_printf("(");
        for (int i = 0; i < p->dim; ++i)
            nk_printf(" %g", p->array[i]);
        nk_printf(" )\n");
    }
    return 0;
}

static int read(void* stream, void* ob)
{
    NK_POINT* p = (NK_POINT*)ob;
    int32_t dim = 0;
    // The upper bound has to hold before the loop below fills the fixed stack buffer.
    if (nk_io_get_i32(stream, &dim) != 0 || dim < 0 || dim > NK_MAX_DIM)
        return -1;
    // write ends after a zero dimension too, so there is no box flag to read.
    if (dim == 0)
        return 0;
    // Values are collected here first, so a stream that ends early leaves the object without a
    // half-filled array.
    double coords[NK_MAX_DIM];
    for (int i = 0; i < dim; ++i)
        if (nk_io_get_f64(stream, &coords[i]) != 0)
            return -1;
    int32_t flag = 0;
    if (nk_io_get_i32(stream, &flag) != 0 || (flag != 0 && flag != 1))
        return -1;
    p->array = (double*)nk_mem_alloc(sizeof(double) * (size_t)dim);
    if (!p->array)
        return -1;
    // dim is set together with the array, so that free_ob computes the right size even if the box
    // allocation below fails.
    p->dim = dim;
    nk_v_copy(coords, p->array, dim);
    if (flag == 1 && !(p->box = shared_box(p->array)))
        return -1;
    return 0;
}

static int write(void* ob, void* stream)
{
    NK_POINT* p = (NK_POINT*)ob;
    if (p->dim < 0 || (p->dim > 0 && !p->array))
        return -1;
    if (nk_io_put_i32(stream, p->dim) != 0)
        return -1;
    if (p->dim == 0)
        return 0;
    for (int i = 0; i < p->dim; ++i)
        if (nk_io_put_f64(stream, p->array[i]) != 0)
            return -1;
    // A flag is enough, because the corners equal the coordinates just written. A boxed 3-D point
    // is stored as 3, three doubles and 1.
    return nk_io_put_i32(stream, p->box ? 1 : 0);
}

static int count(void* ob) { return ((NK_POINT*)ob)->dim; }

static int nbytes(void* ob)
{
    NK_POINT* p = (NK_POINT*)ob;
    int total = (int)sizeof(NK_POINT);
    // The corners add nothing to the box's size: a boxed 3-D point counts the two records plus 24
    // bytes.
    if (has_coords(p))
        total += 8 * p->dim;
    if (p->box)
        total += (int)sizeof(NK_MMBOX);
    return total;
}

static int app_hook(void*)
{
    // No point output callback is installed in this system: the hook has
    // nothing to pass the point to.
    return -1;
}

static NK_MMBOX* box(void* ob)
{
    NK_POINT* p = (NK_POINT*)ob;
    // The box is created on first request and then kept; a point without coordinates has nothing
    // for the corners to point at.
    if (p->box || !has_coords(p))
        return p->box;
    p->box = shared_box(p->array);
    return p->box;
}

// There is nothing to recompute, as the corners cannot lag behind the coordinates.
static int rebox(void*) { return 0; }

static int box_pts(void* ob, double* min, double* max)
{
    NK_POINT* p = (NK_POINT*)ob;
    if (!has_coords(p))
        return -1;
    if (min)
        nk_v_copy(p->array, min, p->dim);
    if (max)
        nk_v_copy(p->array, max, p->dim);
    return 0;
}

// Refused because writing to the corners would move the point itself.
static int set_box(void*, const double*, const double*) { return -1; }

static int dim(void* ob) { return ((NK_POINT*)ob)->dim; }

static int mirror(void* ob, const double* P, const double* N)
{
    NK_POINT* p = (NK_POINT*)ob;
    if (!has_coords(p))
        return -1;
    // d is the signed distance from the point to the plane along N, so N must have unit length.
    // With P at the origin, N = (0,0,1) and the point (1,2,3), d is -3 and z becomes 3 - 6 = -3.
    const double d = nk_v_difdot(P, p->array, N, p->dim);
    nk_v_add_sc(p->array, 2.0 * d, N, p->array, p->dim);
    return 0;
}

static int scale(void* ob, const double* P, double s)
{
    NK_POINT* p = (NK_POINT*)ob;
    if (!has_coords(p))
        return -1;
    // The offset from P is scaled and P added back: with P = 1, s = 3 and a coordinate of 2, the
    // offset 1 becomes 3 and the result 4.
    nk_v_sub(p->array, P, p->array, p->dim);
    nk_v_sc_add(s, p->array, P, p->array, p->dim);
    return 0;
}

static int xform(void* ob, double** M)
{
    NK_POINT* p = (NK_POINT*)ob;
    if (!has_coords(p))
        return -1;
    const int d = p->dim;
    // Up to ten coordinates fit on the stack; larger points use the vector.
    double fixed[10];
    std::vector<double> heap;
    double* X = fixed;
    if (d > 10) {
        heap.resize((size_t)d);
        X = heap.data();
    }
    // Each row needs all the old coordinates, while the loop overwrites the array entry by entry.
    nk_v_copy(p->array, X, d);
    for (int i = 0; i < d; ++i) {
        double sum = M[i][d];
        for (int j = 0; j < d; ++j)
            sum += M[i][j] * X[j];
        p->array[i] = sum;
    }
    // M has d + 1 rows and columns: the last column holds the translation and the last row yields
    // the divisor w. With w = 2 the sums are halved.
    double w = M[d][d];
    for (int j = 0; j < d; ++j)
        w += M[d][j] * X[j];
    if (w == 0.0)
        return -1;
    const double r = 1.0 / w;
    for (int i = 0; i < d; ++i)
        p->array[i] *= r;
    return 0;
}

static int translate(void* ob, const double* V)
{
    NK_POINT* p = (NK_POINT*)ob;
    if (!has_coords(p))
        return -1;
    nk_v_add(p->array, V, p->array, p->dim);
    return 0;
}

static NK_CLASS_REC rec;

void nk_reg_point(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_GOB_ID, .name = "NK_POINT", .size = sizeof(NK_POINT), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .count = count, .nbytes = nbytes, .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate};
    // This has to follow the assignment above, which replaces the whole record.
    nk_ob_stub_fill(&rec);
    table[NK_POINT_ID] = &rec;
}
