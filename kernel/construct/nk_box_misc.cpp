// nk_box_misc: arithmetic on min-max boxes and the box's share of the
// generic object operations (check, compare, size, print, stream,
// translate, scale). Only nk_box_read allocates.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_q_tol.h"

#include <cmath>

// Works axis by axis on boxes made of two corner arrays, min and max, whose length dim comes from
// the caller and not from the box. The combining and moving operations check for absent corners
// first, while the containment and distance tests read them unchecked, so those need complete
// boxes. Distances are returned squared, which spares a root, and limits such as d2 must be
// squared to match. Writing and reading share one record layout: the dimension, the min values,
// then the max values.
static bool has_corners(const NK_MMBOX* b)
{
    return b && b->min && b->max;
}

void nk_box_copy(const NK_MMBOX* src, NK_MMBOX* dst, int dim)
{
    // With absent corners on either side dst stays as it was, and nothing reports it to the
    // caller.
    if (!has_corners(src) || !has_corners(dst) || src == dst)
        return;
    for (int i = 0; i < dim; ++i) {
        dst->min[i] = src->min[i];
        dst->max[i] = src->max[i];
    }
}

// A null operand counts as an empty box, so the result is the other one; with both null, out is
// left untouched.
void nk_box_union(const NK_MMBOX* a, const NK_MMBOX* b, NK_MMBOX* out, int dim)
{
    if (!out || (!a && !b))
        return;
    if (!a) {
        nk_box_copy(b, out, dim);
        return;
    }
    if (!b) {
        nk_box_copy(a, out, dim);
        return;
    }
    for (int i = 0; i < dim; ++i) {
        // Both bounds are computed before either is stored, so out may be the same box as a or b.
        const double lo = std::fmin(a->min[i], b->min[i]);
        const double hi = std::fmax(a->max[i], b->max[i]);
        out->min[i] = lo;
        out->max[i] = hi;
    }
}

// Without a box the result shrinks to the point itself, min and max both P, which lets a caller
// grow a box from nothing.
void nk_box_add_pt(const NK_MMBOX* box, const double* P, NK_MMBOX* out, int dim)
{
    if (!out || (!box && !P))
        return;
    if (!P) {
        nk_box_copy(box, out, dim);
        return;
    }
    for (int i = 0; i < dim; ++i) {
        const double lo = box ? std::fmin(box->min[i], P[i]) : P[i];
        const double hi = box ? std::fmax(box->max[i], P[i]) : P[i];
        out->min[i] = lo;
        out->max[i] = hi;
    }
}

// Points on a face count as inside. The negated comparison also makes a NaN coordinate fail.
int nk_box_has_pt(const double* P, const NK_MMBOX* box, int dim)
{
    for (int i = 0; i < dim; ++i)
        if (!(box->min[i] <= P[i] && P[i] <= box->max[i]))
            return 0;
    return 1;
}

// Distance from x to the interval [lo, hi], zero inside it: 5 against [1, 3] gives 2.
static double gap(double x, double lo, double hi)
{
    if (lo > x)
        return lo - x;
    if (x > hi)
        return x - hi;
    return 0.0;
}

// Sums the squared gap of each axis. For the point (5, 0) and the box [1, 3] by [1, 2] the gaps
// are 2 and 1, giving 5.
double nk_box_pt_dist2(const NK_MMBOX* box, const double* P, int dim)
{
    double s = 0;
    for (int i = 0; i < dim; ++i) {
        const double g = gap(P[i], box->min[i], box->max[i]);
        s += g * g;
    }
    return s;
}

int nk_box_pt_near(const NK_MMBOX* box, const double* P, double d2, int dim)
{
    double s = 0;
    for (int i = 0; i < dim; ++i) {
        const double g = gap(P[i], box->min[i], box->max[i]);
        s += g * g;
        // The terms cannot be negative, so once the sum passes d2 the remaining axes cannot bring
        // it back. A distance of exactly d2 still counts as near.
        if (s > d2)
            return 0;
    }
    return 1;
}

// True when a lies within b, shared faces included, so two equal boxes contain each other.
int nk_box_in_box(const NK_MMBOX* a, const NK_MMBOX* b, int dim)
{
    for (int i = 0; i < dim; ++i)
        if (!(b->min[i] <= a->min[i] && a->max[i] <= b->max[i]))
            return 0;
    return 1;
}

int nk_box_in_box_eps(const NK_MMBOX* a, const NK_MMBOX* b, double eps, int dim)
{
    for (int i = 0; i < dim; ++i)
        if (!(b->min[i] - eps <= a->min[i] && a->max[i] <= b->max[i] + eps))
            return 0;
    return 1;
}

// The tolerance applies to each axis alone. Boxes separated by eps on two axes still count as
// near, although their true distance is larger than eps.
int nk_box_near(const NK_MMBOX* a, const NK_MMBOX* b, double eps, int dim)
{
    for (int i = 0; i < dim; ++i)
        if (b->min[i] - a->max[i] > eps || a->min[i] - b->max[i] > eps)
            return 0;
    return 1;
}

// The min and max corners must each pass the test on their own; two null boxes do not count as
// equal.
int nk_box_eq_l1(const NK_MMBOX* a, const NK_MMBOX* b, double eps, int dim)
{
    if (!a || !b)
        return 0;
    return nk_q_pt_eq_l1(a->min, b->min, eps, dim) && nk_q_pt_eq_l1(a->max, b->max, eps, dim) ? 1 : 0;
}

double nk_box_box_dist2(const NK_MMBOX* a, const NK_MMBOX* b, int dim)
{
    double s = 0;
    for (int i = 0; i < dim; ++i) {
        double g = 0;
        // With ordered corners at most one of these two cases can hold; overlapping or touching
        // intervals leave the gap at 0.
        if (b->min[i] > a->max[i])
            g = b->min[i] - a->max[i];
        else if (b->max[i] < a->min[i])
            g = a->min[i] - b->max[i];
        s += g * g;
    }
    return s;
}

double nk_box_box_maxdist2(const NK_MMBOX* a, const NK_MMBOX* b, int dim)
{
    double s = 0;
    for (int i = 0; i < dim; ++i) {
        // The farthest pair on an axis joins opposite ends: [0, 1] and [3, 5] give max(1 - 3, 5 -
        // 0) = 5. With ordered corners the larger difference cannot be negative.
        const double g = std::fmax(a->max[i] - b->min[i], b->max[i] - a->min[i]);
        s += g * g;
    }
    return s;
}

int nk_box_plane_near(const double* P, const double* N, const NK_MMBOX* box, double d)
{
    // Signed offset of the min corner from the plane, measured in lengths of N; d is a true
    // distance only when N has unit length.
    double s = 0;
    for (int i = 0; i < 3; ++i)
        s += (box->min[i] - P[i]) * N[i];
    if (s > d) {
        // The min corner lies above the slab of half width d. Adding the box extent on axes where
        // N is negative walks to the lowest corner, and reaching the slab on the way is enough.
        double e = s - d;
        for (int i = 0; i < 3; ++i)
            if (N[i] < 0) {
                e += (box->max[i] - box->min[i]) * N[i];
                if (e <= 0)
                    return 1;
            }
        return 0;
    }
    if (s >= -d)
        return 1;
    // Mirror case below the slab: extents on axes with positive N lead to the highest corner. For
    // the unit cube, P = (3, 0, 0), N = (1, 0, 0) and d = 0.5, g goes from -2.5 to -1.5, so the
    // box is not near.
    double g = s + d;
    for (int i = 0; i < 3; ++i)
        if (N[i] > 0) {
            g += (box->max[i] - box->min[i]) * N[i];
            if (g >= 0)
                return 1;
        }
    return 0;
}

int nk_box_seg_isect(const NK_MMBOX* box, const double* P0, const double* P1,
                     int dim, double eps)
{
    // Part of the segment still inside the slabs met so far, as parameters from P0 (0) to P1 (1);
    // each axis narrows it.
    double tlo = 0, thi = 1;
    for (int i = 0; i < dim; ++i) {
        const double lo = box->min[i] - eps, hi = box->max[i] + eps;
        // Both ends on or beyond the same widened face is a miss, so a segment lying exactly in
        // such a face does not count.
        if (P0[i] <= lo && P1[i] <= lo)
            return 0;
        if (P0[i] >= hi && P1[i] >= hi)
            return 0;
        const double d = P1[i] - P0[i];
        // Almost no movement along this axis would make the divisions below blow up, so the axis
        // leaves the range as it is.
        if (std::fabs(d) < nk_tol.sqrt_eps)
            continue;
        // Parameters where the line crosses the two faces: from 0 to 4 against [1, 2] they are
        // 0.25 and 0.5. A falling direction meets hi first, hence the swap.
        double tin = (lo - P0[i]) / d, tout = (hi - P0[i]) / d;
        if (d < 0) {
            const double x = tin;
            tin = tout;
            tout = x;
        }
        if (tin > thi || tout < tlo)
            return 0;
        tlo = std::fmax(tlo, tin);
        thi = std::fmin(thi, tout);
    }
    return 1;
}

void nk_box_center(const NK_MMBOX* box, double* out, int dim)
{
    for (int i = 0; i < dim; ++i)
        out[i] = (box->min[i] + box->max[i]) * 0.5;
}

// Reads exactly three axes, so the box must have at least three dimensions.
double nk_box_volume(const NK_MMBOX* box)
{
    return (box->max[0] - box->min[0]) * (box->max[1] - box->min[1]) *
           (box->max[2] - box->min[2]);
}

int nk_box_translate(NK_MMBOX* box, const double* V, int dim)
{
    if (!has_corners(box) || !V || dim <= 0)
        return -1;
    for (int i = 0; i < dim; ++i) {
        box->min[i] += V[i];
        box->max[i] += V[i];
    }
    return 0;
}

int nk_box_scale(NK_MMBOX* box, const double* P, double s, int dim)
{
    if (!has_corners(box) || !P || dim <= 0)
        return -1;
    for (int i = 0; i < dim; ++i) {
        // Maps x to s * x + (1 - s) * P, which keeps P fixed: factor 2 about 1 turns [1, 3] into
        // [1, 5].
        const double a = s * box->min[i] + (1 - s) * P[i];
        const double b = s * box->max[i] + (1 - s) * P[i];
        // A negative factor turns the box round: min stays the smaller.
        box->min[i] = a < b ? a : b;
        box->max[i] = a < b ? b : a;
    }
    return 0;
}

// Returns 0 for a valid or null box, 1 for a negative dimension, 2 or 3 for a corner present at
// dimension 0, 4 or 5 for an absent min or max, and 6 for a max that is below min or not
// comparable.
int nk_box_check(const NK_MMBOX* box, int dim)
{
    if (!box)
        return 0;
    if (dim < 0)
        return 1;
    if (dim == 0)
        return box->min ? 2 : box->max ? 3 : 0;
    if (!box->min)
        return 4;
    if (!box->max)
        return 5;
    for (int i = dim - 1; i >= 0; --i)
        if (!(box->max[i] >= box->min[i]))
            return 6;
    return 0;
}

static double dist2(const double* a, const double* b, int dim)
{
    double s = 0;
    for (int i = 0; i < dim; ++i)
        s += (a[i] - b[i]) * (a[i] - b[i]);
    return s;
}

int nk_box_compare(const NK_MMBOX* a, const NK_MMBOX* b, int dim)
{
    if (!a || !b || dim == 0)
        return 0;
    if (dim < 0)
        return 3;
    if (!has_corners(a) || !has_corners(b))
        return has_corners(a) == has_corners(b) ? 0 : 4;
    // Squared tolerance of one hundredth of a's diagonal: a diagonal of 10 gives 1e-4 * 100 =
    // 0.01, so corners may differ by 0.1. The scale comes from a alone, so swapping the arguments
    // can change the answer.
    const double t = 1e-4 * dist2(a->min, a->max, dim);
    if (dist2(a->min, b->min, dim) > t)
        return 4;
    if (dist2(a->max, b->max, dim) > t)
        return 5;
    return 0;
}

int nk_box_nbytes(const NK_MMBOX* box, int dim)
{
    if (!box)
        return 0;
    const int corner = (int)sizeof(double) * dim;
    return (int)sizeof(NK_MMBOX) + (box->min ? corner : 0) + (box->max ? corner : 0);
}

int nk_box_print(const NK_MMBOX* box, int dim)
{
    if (!box) {
        nk_printf("bounding box is NULL\n");
        return 0;
    }
    nk_printf("bounding box min");
    if (!box->min)
        nk_printf(" is NULL");
    else
        for (int i = 0; i < dim; ++i)
            nk_printf(" %10g", box->min[i]);
    nk_printf("\n");
    nk_printf("             max");
    if (!box->max)
        nk_printf(" is NULL");
    else
        for (int i = 0; i < dim; ++i)
            nk_printf(" %10g", box->max[i]);
    nk_printf("\n");
    return 0;
}

int nk_box_write(const NK_MMBOX* box, int dim, void* stream)
{
    if (!stream)
        return -1;
    // An incomplete box is recorded as dimension 0 with no values after it, which nk_box_read
    // turns into a null result.
    const int d = dim < 0 || !has_corners(box) ? 0 : dim;
    if (nk_io_put_i32(stream, d) != 0)
        return -1;
    for (int i = 0; i < d; ++i)
        if (nk_io_put_f64(stream, box->min[i]) != 0)
            return -1;
    for (int i = 0; i < d; ++i)
        if (nk_io_put_f64(stream, box->max[i]) != 0)
            return -1;
    return 0;
}

NK_MMBOX* nk_box_read(void* stream)
{
    int32_t d = 0;
    // The dimension is checked against its range before it sizes an allocation or drives the read
    // loops.
    if (!stream || nk_io_get_i32(stream, &d) != 0 || d <= 0 || d > NK_MAX_DIM)
        return nullptr;
    NK_MMBOX* box = nk_bld_mmbox(d);
    if (!box)
        return nullptr;
    for (int i = 0; i < d; ++i)
        if (nk_io_get_f64(stream, &box->min[i]) != 0) {
            // A short read gives the half-filled box back, so the caller owns something only when
            // the result is not null.
            nk_free_mmbox(&box, d);
            return nullptr;
        }
    for (int i = 0; i < d; ++i)
        if (nk_io_get_f64(stream, &box->max[i]) != 0) {
            nk_free_mmbox(&box, d);
            return nullptr;
        }
    return box;
}
