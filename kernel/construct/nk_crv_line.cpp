// nk_crv_line: the curve record's make, free and box, adding splines to a
// curve, and the line and polyline constructors that the rest of the
// kernel uses wherever a straight piece is needed.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_crv_ends.h"

#include <vector>

// Makes, frees and boxes curve records and fills them with straight pieces. A curve holds its
// splines in a ring starting at bs0, with the count nbs and a box around them; nk_crv_add_bs links
// splines in and keeps these in step. The line and polyline constructors first make a spline of
// degree 1 and then wrap it through nk_bs_to_crv, which hands the spline over to a new curve.
NK_CURVE* nk_bld_crv(int dim)
{
    NK_CURVE* crv = (NK_CURVE*)nk_new(NK_CURVE_ID);
    if (!crv)
        return nullptr;
    crv->dim = dim;
    if (dim > 0 && !(crv->box = nk_bld_mmbox(dim))) {
        nk_free((void**)&crv);
        return nullptr;
    }
    return crv;
}

int nk_free_crv(NK_CURVE** crv)
{
    if (!crv || !*crv)
        return 0;
    return nk_free((void**)crv);
}

int nk_set_crv_box(NK_CURVE* crv)
{
    return crv ? nk_ob_rebox(crv) : -1;
}

// Unites the spline's box into the curve's (the curve gets one when it has
// none).
static void unite_box(NK_CURVE* crv, NK_SPLINE* bs)
{
    const NK_MMBOX* b = nk_ob_box(bs);
    if (!b)
        return;
    if (!crv->box && !(crv->box = nk_bld_mmbox(crv->dim)))
        return;
    nk_box_union(crv->box, b, crv->box, crv->dim);
}

// Whether every spline of bs's ring has the dimension dim.
static bool ring_of_dim(const NK_SPLINE* bs, int dim)
{
    const NK_SPLINE* q = bs;
    do {
        if (q->dim != dim)
            return false;
        q = q->next;
    } while (q && q != bs);
    return true;
}

// Takes a lone spline or a whole ring. After 0 the splines belong to the curve; after -1 nothing
// has changed and they stay the caller's.
int nk_crv_add_bs(NK_CURVE* crv, NK_SPLINE* bs)
{
    if (!crv || !bs)
        return -1;
    // A spline of another dimension would be read and written beyond its
    // points by everything that walks the curve (boxes, ends, evaluation).
    const bool ring = bs->next && bs->prev;
    if (ring ? !ring_of_dim(bs, crv->dim) : bs->dim != crv->dim)
        return -1;
    if (!bs->next || !bs->prev) {
        bs->next = bs->prev = bs;
    } else {
        bs->prev->next = bs;
        bs->next->prev = bs;
    }
    // Both values are read before bs0 is set, since the shift and the splice below depend on the
    // ring as it was.
    NK_SPLINE* last = crv->bs0 ? crv->bs0->prev : nullptr;
    const bool empty = !crv->bs0;
    if (empty) {
        crv->bs0 = crv->bs = bs;
        const NK_MMBOX* b = nk_ob_box(bs);
        if (b && (crv->box || (crv->box = nk_bld_mmbox(crv->dim))))
            nk_box_copy(b, crv->box, crv->dim);
    } else {
        unite_box(crv, bs);
        // Unless form is negative, a spline is moved to start where the one before it ends: a
        // curve over [0, 2] that takes in [0, 1] and [5, 8] gets [2, 3] and [3, 6].
        if (crv->form >= 0 && last->noden)
            nk_bs_shift_t(*last->noden->t, bs);
    }
    NK_SPLINE* q = bs;
    NK_SPLINE* tail = bs;
    // This walk has to come before the splice. It stops on meeting bs again, and in the spliced
    // ring it would pass through the old splines and count them twice.
    do {
        ++crv->nbs;
        if (q != bs) {
            unite_box(crv, q);
            if (crv->form >= 0 && q->prev->noden)
                nk_bs_shift_t(*q->prev->noden->t, q);
        }
        tail = q;
        q = q->next;
    } while (q && q != bs);
    if (!empty) {
        NK_SPLINE* first = crv->bs0;
        last->next = bs;
        bs->prev = last;
        tail->next = first;
        first->prev = tail;
    }
    return 0;
}

NK_CURVE* nk_bs_to_crv(NK_SPLINE* bs)
{
    if (!bs)
        return nullptr;
    NK_CURVE* crv = nk_bld_crv(bs->dim);
    if (!crv)
        return nullptr;
    nk_crv_add_bs(crv, bs);
    nk_set_crv_form(crv);
    return crv;
}

// The domain and points are stored as given. Neither t0 < t1 nor a distance between the points is
// checked, so that is up to the caller.
NK_SPLINE* nk_bs_line_t(double t0, double t1, const double* P0, const double* P1, int dim)
{
    if (!P0 || !P1 || dim < 1)
        return nullptr;
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, 1, 1, 1, 0, 0, 1);
    if (!bs)
        return nullptr;
    *bs->node0->t = t0;
    *bs->noden->t = t1;
    nk_v_copy(P0, bs->node0->Pw, dim);
    nk_v_copy(P1, bs->noden->Pw, dim);
    bs->node = bs->node0;
    nk_set_bs_box(bs);
    return bs;
}

NK_SPLINE* nk_bs_line(const double* P0, const double* P1, int dim)
{
    if (!P0 || !P1 || dim < 1)
        return nullptr;
    // The distance serves as the parameter length, so the speed is 1: (0, 0) to (3, 4) runs over
    // [0, 5]. The negated test also turns away a NaN distance.
    const double d = nk_v_dist(P0, P1, dim);
    if (!(d >= nk_tol.dist))
        return nullptr;
    return nk_bs_line_t(0.0, d, P0, P1, dim);
}

NK_CURVE* nk_crv_line(const double* P0, const double* P1, int dim)
{
    NK_SPLINE* bs = nk_bs_line(P0, P1, dim);
    return bs ? nk_bs_to_crv(bs) : nullptr;
}

NK_CURVE* nk_crv_line_t(double t0, double t1, const double* P0, const double* P1, int dim)
{
    if (!P0 || !P1 || dim < 1 || !(nk_v_dist_sq(P0, P1, dim) > nk_tol.tiny))
        return nullptr;
    NK_SPLINE* bs = nk_bs_line_t(t0, t1, P0, P1, dim);
    return bs ? nk_bs_to_crv(bs) : nullptr;
}

NK_SPLINE* nk_bs_polyline(NK_CP_LIST* cpl)
{
    if (!cpl || cpl->n <= 1 || cpl->dim < 1 || !cpl->cp1)
        return nullptr;
    const int dim = cpl->dim, count = cpl->n;
    int seen = 1;
    // A repeated point would make a leg of no length, so one such pair refuses the whole list.
    // Points beyond the count are not looked at.
    for (NK_CPOINT* cp = cpl->cp1; cp->next && seen < count; cp = cp->next, ++seen)
        if (!cp->Pw || !cp->next->Pw || !(nk_v_dist_sq(cp->Pw, cp->next->Pw, dim) > nk_tol.tiny))
            return nullptr;
    if (seen < count)
        return nullptr;  // the chain is shorter than its count
    // count points give count - 1 spans of degree 1, so 4 points make 3 spans.
    NK_SPLINE* bs = nk_bld_bs(dim, nullptr, nullptr, count == 2 ? 1 : 0, 1, count - 1, 0, 0);
    if (!bs)
        return nullptr;
    bs->node = bs->node0;
    nk_bs_set_cpts(bs, count, cpl->cp1);
    if (!nk_bs_kn_param(bs, cpl->cp1, 0)) {
        nk_free((void**)&bs);
        return nullptr;
    }
    bs->node = bs->node0;
    nk_set_bs_box(bs);
    nk_set_bs_form(bs);
    return bs;
}

NK_CURVE* nk_crv_polyline(NK_CP_LIST* cpl)
{
    NK_SPLINE* bs = nk_bs_polyline(cpl);
    return bs ? nk_bs_to_crv(bs) : nullptr;
}
