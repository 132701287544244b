// nk_get_bez: pools of one-span splines on [0, 1] and of boxes. Inner loops
// make, fill and drop Bezier pieces by the thousand; a released piece keeps
// its node list and knot cells in a bucket by degree and point length and
// is handed out again with only its end knots rewritten. Boxes are pooled
// by dimension, chained through their min arrays. Everything pooled is
// freed by the exit handler, registered on the first release.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cstring>

static const int kMaxDeg = 32;       // buckets for degrees 0 .. 32
static const int kMaxLen = 4;        // and point lengths 0 .. 4
static const int kPerBucket = 10;
static const int kBoxesPerDim = 660;

static NK_SPLINE* bez_head[kMaxDeg + 1][kMaxLen + 1];
static int bez_count[kMaxDeg + 1][kMaxLen + 1];
static NK_MMBOX* box_head[kMaxLen + 1];
static int box_count[kMaxLen + 1];
static bool tables_uncleared = true;
static bool exit_registered;

static_assert(sizeof(NK_MMBOX*) <= sizeof(double), "a box link must fit in min[0]");

static void check_tables()
{
    if (tables_uncleared)
        nk_bez_pool_reset();
}

static void register_exit()
{
    if (!exit_registered && nk_at_exit(nk_bez_pool_exit) == 0)
        exit_registered = true;
}

static int point_len(int dim, int rat)
{
    return dim + (rat ? 1 : 0);
}

static bool pooled_shape(int m, int k)
{
    return m >= 0 && m <= kMaxDeg && k >= 0 && k <= kMaxLen;
}

// The pooled box's link to the next one lives in the bytes of min[0].
static NK_MMBOX* box_link(const NK_MMBOX* box)
{
    NK_MMBOX* next;
    std::memcpy(&next, box->min, sizeof next);
    return next;
}

static void set_box_link(NK_MMBOX* box, NK_MMBOX* next)
{
    std::memcpy(box->min, &next, sizeof next);
}

NK_SPLINE* nk_bs_bez_new(int m, int rat, int ctype, int dim)
{
    check_tables();
    const int k = point_len(dim, rat);
    NK_SPLINE* bs;
    if (pooled_shape(m, k) && bez_head[m][k]) {
        bs = bez_head[m][k];
        bez_head[m][k] = bs->next;
        --bez_count[m][k];
        bs->next = bs->prev = bs;
        bs->rat = rat;
        bs->dim = dim;
        bs->ctype = ctype;
        bs->box = nk_mmbox_get(dim);
        bs->sub = nullptr;
    } else {
        bs = nk_bs_bez_bld(dim, ctype, m, rat, 0);
        if (!bs)
            return nullptr;
    }
    *bs->node0->t = 0.0;
    if (m > 0)
        *bs->noden->t = 1.0;
    bs->node = bs->node0;
    return bs;
}

// New cell of value v shared by nd and the `count` nodes from nd along
// next (forward) or prev.
static bool share_cell(NK_NODE* nd, int count, bool forward, double v)
{
    NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (!cell)
        return false;
    *cell = v;
    for (int i = 0; nd && i <= count; ++i) {
        nd->t = cell;
        nd = forward ? nd->next : nd->prev;
    }
    return true;
}

NK_SPLINE* nk_bs_bez_bld(int dim, int ctype, int m, int rat, int form)
{
    NK_SPLINE* bs = nk_bld_bs(dim, nullptr, nullptr, ctype, m, 1, rat, form);
    if (!bs)
        return nullptr;
    bool ok = share_cell(bs->node0, m - 1, false, 0.0);
    if (ok && m > 0)
        ok = share_cell(bs->noden, m - 1, true, 1.0);
    if (!ok)
        nk_bs_free(&bs);
    return bs;
}

int nk_bs_bez_free(NK_SPLINE** bs)
{
    check_tables();
    register_exit();
    if (!bs || !*bs)
        return 0;
    NK_SPLINE* s = *bs;
    const int m = s->m, k = point_len(s->dim, s->rat);
    // Only one-span splines go back to the pool: a later taker expects
    // exactly the nodes of one span.
    if (s->n == 1 && pooled_shape(m, k) && bez_count[m][k] < kPerBucket) {
        // The caller has taken it out of any ring: drop stale links.
        if (s->prev != s)
            s->prev = nullptr;
        if (s->next != s)
            s->next = nullptr;
        if (s->sub)
            nk_sub_free_all(&s->sub);
        nk_mmbox_put(&s->box, s->dim);
        s->rat = 0;
        s->dim = k;
        s->ctype = 0;
        s->form = 0;
        s->next = bez_head[m][k];
        bez_head[m][k] = s;
        ++bez_count[m][k];
        *bs = nullptr;
        return 0;
    }
    s->next = s->prev = nullptr;
    nk_bs_free(bs);
    *bs = nullptr;
    return 0;
}

NK_MMBOX* nk_mmbox_get(int dim)
{
    check_tables();
    NK_MMBOX* box;
    if (dim >= 0 && dim <= kMaxLen && box_head[dim]) {
        box = box_head[dim];
        box_head[dim] = box_link(box);
        box->min[0] = 0.0;
        --box_count[dim];
    } else {
        box = nk_bld_mmbox(dim);
        if (!box)
            return nullptr;
    }
    box->min[0] = 1.0;
    box->max[0] = -1.0;
    return box;
}

int nk_mmbox_put(NK_MMBOX** box, int dim)
{
    check_tables();
    register_exit();
    if (!box || !*box)
        return 0;
    NK_MMBOX* b = *box;
    if (dim >= 1 && dim <= kMaxLen && box_count[dim] < kBoxesPerDim && b->min && b->max) {
        set_box_link(b, box_head[dim]);
        box_head[dim] = b;
        ++box_count[dim];
        *box = nullptr;
        return 0;
    }
    nk_free_mmbox(box, dim);
    return 0;
}

void nk_bs_bez_pool_free()
{
    if (tables_uncleared) {
        nk_bez_pool_reset();
        return;
    }
    for (int m = 0; m <= kMaxDeg; ++m)
        for (int k = 0; k <= kMaxLen; ++k) {
            NK_SPLINE* s = bez_head[m][k];
            while (s) {
                NK_SPLINE* next = s->next;
                s->next = s->prev = nullptr;
                nk_bs_free(&s);
                s = next;
            }
            bez_head[m][k] = nullptr;
            bez_count[m][k] = 0;
        }
    nk_mmbox_pool_free();
}

void nk_mmbox_pool_free()
{
    if (tables_uncleared) {
        nk_bez_pool_reset();
        return;
    }
    for (int d = 0; d <= kMaxLen; ++d) {
        NK_MMBOX* b = box_head[d];
        while (b) {
            NK_MMBOX* next = box_link(b);
            nk_free_mmbox(&b, d);
            b = next;
        }
        box_head[d] = nullptr;
        box_count[d] = 0;
    }
}

void nk_bez_pool_reset()
{
    for (int m = 0; m <= kMaxDeg; ++m)
        for (int k = 0; k <= kMaxLen; ++k) {
            bez_head[m][k] = nullptr;
            bez_count[m][k] = 0;
        }
    for (int d = 0; d <= kMaxLen; ++d) {
        box_head[d] = nullptr;
        box_count[d] = 0;
    }
    tables_uncleared = false;
}

void nk_bez_pool_exit()
{
    nk_bs_bez_pool_free();
    exit_registered = false;
}
