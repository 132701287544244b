// nk_o_tri: the class NK_TRIBEZIER, a triangular Bezier patch over the
// barycentric parameters (w, u, v): evaluation with derivatives by the de
// Casteljau pyramid, isoparametric curves as one-span Bezier splines, a
// box from the control net, and the stream form.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"

#include <cmath>
#include <initializer_list>
#include <vector>

// Evaluates a triangular patch from one flat array of control points, in which row k has k + 1
// points. eval runs pyramid on a copy of the net and, for a rational patch, divides out the weight
// in rat_outputs; nk_tri_iso applies the same casteljau_step with two fixed points to get curves,
// which app_hook and split2 pass on. degree, dim and rat determine the size of P, so they must not
// change while P is held. The box is computed from the net when box_pts first needs it.
static const char* const check_msgs[] = {
    "0: 1 (number of valid NK_TRIBEZIER nk_check() messages)",
    "1: The NK_TRIBEZIER class record has been corrupted.",
};
static const char* const compare_msgs[] = {
    "0: 5 (number of valid NK_TRIBEZIER nk_compare() messages)",
    "1: Different ->degree values",
    "2: Different ->dim values",
    "3: Different ->rat values",
    "4: Different ->type values",
    "5: Different control point values",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// The weight of a rational patch follows its dim coordinates, so a 3-D rational patch has 4
// doubles per point.
static int ncoord(const NK_TRIBEZIER* tb) { return (int)tb->dim + (int)tb->rat; }
// Adds up rows of 1 to d + 1 points: degree 3 has 4 * 5 / 2 = 10.
static int npoints(int d) { return (d + 1) * (d + 2) / 2; }
static int ndoubles(const NK_TRIBEZIER* tb) { return ncoord(tb) * npoints(tb->degree); }
// First double of point (k, i) of a net of c doubles per point.
static int at(int k, int i, int c) { return c * (i + k * (k + 1) / 2); }

static void mark_invalid(NK_TRIBEZIER* tb)
{
    // A minimum above the maximum cannot be a real box; box_pts takes it as the sign to compute
    // one.
    for (int i = 0; i < 3; ++i) {
        tb->min[i] = 1.0;
        tb->max[i] = -1.0;
    }
}

// One de Casteljau step on a net of degree L + 1 (rows 0 .. L + 1), in
// place: point (k, i) becomes w (k, i) + u (k + 1, i) + v (k + 1, i + 1).
static void casteljau_step(double* net, int L, int c, double w, double u, double v)
{
    // Working in place relies on rows going upward: point (k, i) lies before the two points of row
    // k + 1 it is made from, so those still hold their old values when read.
    for (int k = 0; k <= L; ++k)
        for (int i = 0; i <= k; ++i) {
            double* p = net + at(k, i, c);
            const double* a = net + at(k + 1, i, c);
            const double* b = net + at(k + 1, i + 1, c);
            for (int j = 0; j < c; ++j)
                p[j] = w * p[j] + u * a[j] + v * b[j];
        }
}

// The result is 1 inside, 2 on the border, 3 slightly outside but within nk_tol.knot, and 0
// outside. The third parameter matters as much as u and v: (0.7, 0.7) has w = -0.4 and gives 0,
// while (0, 0.5) has w = 0.5 and gives 2.
int nk_tri_classify(const NK_TRIBEZIER*, double u, double v)
{
    const double t = nk_tol.knot, w = 1.0 - u - v;
    if (u > t && v > t && w > t)
        return 1;
    if (u < -t || v < -t || w < -t || u > 1 + t || v > 1 + t || w > 1 + t)
        return 0;
    if (u < 0 || v < 0 || w < 0)
        return 3;
    return 2;
}

static int classify2(void* ob, double u, double v)
{
    return nk_tri_classify((const NK_TRIBEZIER*)ob, u, v);
}

// Homogeneous point and partials of the patch at (u, v) up to order nd
// into H[0 .. 5] (S, Su, Sv, Suu, Suv, Svv; c doubles each; orders the
// degree does not reach are 0).
static void pyramid(const NK_TRIBEZIER* tb, double u, double v, int nd, double* H[6])
{
    const int d = tb->degree, c = ncoord(tb);
    const double w = 1.0 - u - v;
    double fixed[112];
    std::vector<double> heap;
    double* net = fixed;
    // The stack buffer exactly holds degree 6 with 4 doubles per point, 28 * 4 = 112; larger nets
    // go to the heap.
    if (ndoubles(tb) > 112) {
        heap.resize((size_t)ndoubles(tb));
        net = heap.data();
    }
    // casteljau_step overwrites its input, so it must run on a copy to leave the patch unchanged.
    for (int j = 0; j < ndoubles(tb); ++j)
        net[j] = tb->P[j];
    for (int k = 1; k < 6; ++k)
        for (int j = 0; j < c; ++j)
            H[k][j] = 0.0;
    // Stops at the degree-2 level, which the second differences need. A cubic takes one step here,
    // a quadratic none.
    for (int L = d - 1; L >= 2; --L)
        casteljau_step(net, L, c, w, u, v);
    // The true partials: d(d - 1) times the second differences of the
    // degree-2 level, d times the first differences of the degree-1 level.
    if (d >= 2 && nd >= 2) {
        const double f = (double)d * (d - 1);
        const double *p00 = net + at(0, 0, c), *p10 = net + at(1, 0, c),
                     *p11 = net + at(1, 1, c), *p20 = net + at(2, 0, c),
                     *p21 = net + at(2, 1, c), *p22 = net + at(2, 2, c);
        for (int j = 0; j < c; ++j) {
            H[3][j] = f * (p00[j] - 2 * p10[j] + p20[j]);
            H[4][j] = f * (p00[j] - p10[j] - p11[j] + p21[j]);
            H[5][j] = f * (p00[j] - 2 * p11[j] + p22[j]);
        }
    }
    if (d >= 2)
        casteljau_step(net, 1, c, w, u, v);
    if (d >= 1 && nd >= 1) {
        const double *p00 = net + at(0, 0, c), *p10 = net + at(1, 0, c),
                     *p11 = net + at(1, 1, c);
        // Since w = 1 - u - v, raising u shifts weight from the first point to point (1, 0), and
        // raising v shifts it to (1, 1); hence these differences.
        for (int j = 0; j < c; ++j) {
            H[1][j] = d * (p10[j] - p00[j]);
            H[2][j] = d * (p11[j] - p00[j]);
        }
    }
    if (d >= 1)
        casteljau_step(net, 0, c, w, u, v);
    for (int j = 0; j < c; ++j)
        H[0][j] = net[j];
}

// The quotient rule from homogeneous values (weight at index n) to the
// outputs R[0 .. 5] up to order nd: 2, 1 for the limit at a zero weight,
// -1 or -2 when it cannot be resolved.
static int rat_outputs(double* H[6], int n, int nd, double* R[6])
{
    const double w0 = H[0][n];
    const double wu = H[1][n], wv = H[2][n], wuu = H[3][n], wuv = H[4][n], wvv = H[5][n];
    // Away from a zero weight the plain quotient rule applies. With P = 4, Pu = 6, w0 = 2 and wu =
    // 1, the u partial is 6 / 2 - 1 * 4 / 4 = 2.
    if (w0 * w0 > nk_tol.eps) {
        const double B = 1.0 / w0, C = 1.0 / (w0 * w0);
        for (int j = 0; j < n; ++j) {
            const double P = H[0][j], Pu = H[1][j], Pv = H[2][j];
            R[0][j] = B * P;
            if (nd >= 1) {
                R[1][j] = B * Pu - C * wu * P;
                R[2][j] = B * Pv - C * wv * P;
            }
            if (nd >= 2) {
                R[3][j] = B * H[3][j] - 2 * C * wu * Pu + B * C * (2 * wu * wu - wuu * w0) * P;
                R[4][j] = B * H[4][j] - C * wv * Pu - C * wu * Pv +
                          C * (2 * B * wu * wv - wuv) * P;
                R[5][j] = B * H[5][j] - 2 * C * wv * Pv + B * C * (2 * wv * wv - wvv * w0) * P;
            }
        }
        return 2;
    }
    // At a zero weight the quotient can have a finite limit only if the coordinates vanish as
    // well; otherwise the result is -2.
    if (!nk_q_v_zero_eps2(H[0], nk_tol.eps * n, n))
        return -2;
    // The limit is a ratio of derivatives, taken in the parameter where the weight changes faster,
    // to keep the divisor h away from zero. A weight flat in both directions cannot be resolved
    // and gives -1.
    const bool along_v = std::fabs(wv) >= std::fabs(wu);
    const double h = along_v ? wv : wu;
    if (h * h <= nk_tol.eps)
        return -1;
    const double B = 1.0 / h, C = 1.0 / (h * h), F = B / 2;
    for (int j = 0; j < n; ++j) {
        const double Pu = H[1][j], Pv = H[2][j], Puu = H[3][j], Puv = H[4][j], Pvv = H[5][j];
        R[0][j] = B * (along_v ? Pv : Pu);
        if (nd < 1)
            continue;
        if (!along_v) {
            R[1][j] = F * Puu - (C * wuu / 2) * Pu;
            R[2][j] = C * (wuu * Pv / 2 - wuv * Pu) + B * Puv - (C * wv / 2) * Puu;
        } else {
            R[1][j] = C * (wvv * Pu / 2 - wuv * Pv) + B * Puv - (C * wu / 2) * Pvv;
            R[2][j] = F * Pvv - (C * wvv / 2) * Pv;
        }
    }
    // Dividing by a derivative uses up one order, so only the point and first partials are filled.
    // eval compares this 1 with nd and refuses a request for second partials.
    return 1;
}

// D takes S, Su, Sv, Suu, Suv, Svv, so nd = 1 covers 3 entries and nd = 2 covers 6; null entries
// are skipped. Success is 0 for a polynomial patch but 1 or 2 for a rational one, so callers must
// test for a negative result, not a nonzero one.
static int eval(double u, double v, void* ob, int, int nd, double** D)
{
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)ob;
    if (nd > 2 || nd < 0 || !tb->P || tb->dim == 0)
        return -1;
    const int c = ncoord(tb), n = tb->dim, nout = (nd + 1) * (nd + 2) / 2;
    std::vector<double> scratch((size_t)(12 * c));
    double* H[6];
    double* R[6];
    // One block serves both sets: the first six vectors hold homogeneous values, the last six the
    // divided results.
    for (int k = 0; k < 6; ++k) {
        H[k] = scratch.data() + k * c;
        R[k] = scratch.data() + (6 + k) * c;
    }
    // A rational patch needs one order more at a zero weight.
    pyramid(tb, u, v, tb->rat ? 2 : nd, H);
    int r = 0;
    if (tb->rat) {
        r = rat_outputs(H, n, nd, R);
        if (r < nd)
            return -1;
    } else {
        for (int k = 0; k < nout; ++k)
            R[k] = H[k];
    }
    for (int k = 0; k < nout; ++k)
        if (D[k])
            nk_v_copy(R[k], D[k], n);
    return r;
}

// Builds the curve along which one parameter equals x: v for side 2, u for side 1, w for side 0.
// An x near 1 is refused, as the curve shrinks to a corner there. With a cache the spline stays in
// *cache and a later call may rewrite or free it; without one the caller owns the result.
NK_SPLINE* nk_tri_iso(NK_TRIBEZIER* tb, double x, int side, NK_SPLINE** cache)
{
    if (!tb || !tb->P || side < 0 || side > 2 || x < -nk_tol.knot || x > 1.0 - nk_tol.knot)
        return nullptr;
    const int d = tb->degree, c = ncoord(tb);
    if (d < 1 || tb->dim == 0)
        return nullptr;
    const int rat = tb->rat ? -1 : 0;
    NK_SPLINE* bs = cache ? *cache : nullptr;
    // A cached spline can be refilled only if degree, dimension and rationality match, since these
    // fix its nodes; otherwise it is replaced.
    if (bs && (bs->m != d || bs->dim != (int)tb->dim || bs->rat != rat)) {
        nk_free((void**)cache);
        bs = nullptr;
    }
    if (!bs) {
        bs = nk_bs_bez_new(d, rat, NK_BEZIER, tb->dim);
        if (!bs)
            return nullptr;
        if (cache)
            *cache = bs;
    }
    // The ends of the isoline in (w, u, v); at x within the tolerance of 0
    // it is the patch's edge itself.
    const double e = x <= nk_tol.knot ? 0.0 : x, T = 1.0 - e;
    // For side 2 and x = 0.25, T is 0.75 and the curve runs from (0.75, 0, 0.25) to (0, 0.75,
    // 0.25), with v constant.
    double A[3], B[3];
    if (side == 2) {
        A[0] = T, A[1] = 0, A[2] = e;
        B[0] = 0, B[1] = T, B[2] = e;
    } else if (side == 1) {
        A[0] = T, A[1] = e, A[2] = 0;
        B[0] = 0, B[1] = e, B[2] = T;
    } else {
        A[0] = e, A[1] = T, A[2] = 0;
        B[0] = e, B[1] = 0, B[2] = T;
    }
    // Control point j of the curve is the patch's blossom at A (d - j
    // times) and B (j times).
    std::vector<double> net((size_t)ndoubles(tb));
    NK_NODE* nd = bs->node0;
    for (int j = 0; j <= d && nd; ++j, nd = nd->next) {
        // The net is restored for each control point, because the steps of the previous one have
        // overwritten it.
        for (size_t q = 0; q < net.size(); ++q)
            net[q] = tb->P[q];
        for (int L = d - 1; L >= 0; --L) {
            // For d = 3 and j = 1 the steps use B, A, A. The order is free because a blossom is
            // symmetric. j = 0 uses A throughout and gives the start of the curve, j = d gives its
            // end.
            const double* b = (d - 1 - L) < j ? B : A;
            casteljau_step(net.data(), L, c, b[0], b[1], b[2]);
        }
        for (int q = 0; q < c; ++q)
            nd->Pw[q] = net[q];
    }
    bs->ctype = NK_BEZIER;
    bs->form = 0;
    *bs->node0->t = 0.0;
    *bs->noden->t = 1.0 - x;
    bs->node = bs->node0;
    // A first control point of weight zero has no finite position, so a box left from an earlier
    // use of the cached spline is dropped instead of rebuilt.
    if (rat == -1 && bs->node0->Pw[tb->dim] == 0.0)
        nk_free_mmbox(&bs->box, bs->dim);
    else
        nk_set_bs_box(bs);
    return bs;
}

static int check(void* ob)
{
    return nk_check_class_rec(((NK_TRIBEZIER*)ob)->rec, NK_POB2_ID, "NK_TRIBEZIER",
                              sizeof(NK_TRIBEZIER))
               ? 1
               : 0;
}

static int compare(void* a, void* b)
{
    NK_TRIBEZIER* ta = (NK_TRIBEZIER*)a;
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)b;
    if (ta->degree != tb->degree)
        return 1;
    if (ta->dim != tb->dim)
        return 2;
    if (ta->rat != tb->rat)
        return 3;
    if (ta->type != tb->type)
        return 4;
    // Degree, dim and rat agree by now, so one count fits both nets. Two patches without a net are
    // equal; a net on one side only is difference 5.
    if (!ta->P || !tb->P)
        return ta->P == tb->P ? 0 : 5;
    const int c = ncoord(ta);
    for (int k = 0; k < npoints(ta->degree); ++k)
        if (!nk_q_pt_eq(ta->P + k * c, tb->P + k * c, c))
            return 5;
    return 0;
}

static void* new_ob()
{
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)nk_mem_alloc(sizeof(NK_TRIBEZIER));
    if (!tb)
        return nullptr;
    *tb = NK_TRIBEZIER{};
    tb->rec = NK_TRIBEZIER_ID;
    mark_invalid(tb);
    return tb;
}

static void* copy(void* ob)
{
    NK_TRIBEZIER* src = (NK_TRIBEZIER*)ob;
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)nk_new(NK_TRIBEZIER_ID);
    if (!tb)
        return nullptr;
    // The sizes are set before P is allocated, because free_ob computes the byte count from them,
    // also when a failed copy is given up.
    tb->degree = src->degree;
    tb->dim = src->dim;
    tb->rat = src->rat;
    tb->type = src->type;
    for (int i = 0; i < 3; ++i) {
        tb->min[i] = src->min[i];
        tb->max[i] = src->max[i];
    }
    if (src->P) {
        const size_t n = (size_t)ndoubles(src);
        tb->P = (double*)nk_mem_alloc(sizeof(double) * n);
        if (!tb->P) {
            nk_free((void**)&tb);
            return nullptr;
        }
        for (size_t i = 0; i < n; ++i)
            tb->P[i] = src->P[i];
    }
    return tb;
}

static int free_ob(void** pob)
{
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)*pob;
    // The size is worked out afresh from degree, dim and rat, so these must still describe the net
    // as it was allocated.
    nk_mem_free((void**)&tb->P, sizeof(double) * (size_t)ndoubles(tb));
    tb->rec = 0;
    nk_mem_free(pob, sizeof(NK_TRIBEZIER));
    return 0;
}

static int print(void* ob, int level)
{
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)ob;
    // Level 1 stops after the fields. Higher levels add the net, one text line per row, with the
    // weight last in each bracket.
    if (level == 0)
        return 0;
    nk_printf("triangle pointer: %X\n", (unsigned)(uintptr_t)tb);
    nk_printf("->dim             %u\n", (unsigned)tb->dim);
    nk_printf("->type            %u\n", (unsigned)tb->type);
    nk_printf("->degree          %u\n", (unsigned)tb->degree);
    nk_printf("->rat             %u", (unsigned)tb->rat);
    nk_printf(tb->rat ? "  (homogeneous rational)\n" : "  (not rational)\n");
    nk_printf("->P              %X\n", (unsigned)(uintptr_t)tb->P);
    if (level == 1 || !tb->P)
        return 0;
    const int d = tb->degree, c = ncoord(tb);
    for (int k = 0; k <= d; ++k) {
        for (int i = 0; i <= k; ++i) {
            nk_printf("[");
            for (int j = 0; j < c; ++j)
                nk_printf(" %g", tb->P[at(k, i, c) + j]);
            nk_printf(" ]");
        }
        nk_printf("\n");
    }
    return 0;
}

static int read(void* stream, void* ob)
{
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)ob;
    int32_t dim = 0, degree = 0, rat = 0, type = 0;
    if (nk_io_get_i32(stream, &dim) != 0 || nk_io_get_i32(stream, &degree) != 0 ||
        nk_io_get_i32(stream, &rat) != 0 || nk_io_get_i32(stream, &type) != 0)
        return -1;
    // Values that do not fit their fields are refused, not cut down.
    if (dim < 1 || dim > 15 || degree < 1 || degree > 255 || rat < 0 || rat > 1 || type < 0 ||
        type > 255)
        return -1;
    // At the upper limits this is 32896 points of 16 doubles, 526336 values. They are collected in
    // net as they arrive, so a short stream fails before tb is touched.
    const size_t n = (size_t)(dim + rat) * (size_t)npoints(degree);
    std::vector<double> net;
    for (size_t i = 0; i < n; ++i) {
        double x = 0;
        if (nk_io_get_f64(stream, &x) != 0)
            return -1;
        net.push_back(x);
    }
    tb->P = (double*)nk_mem_alloc(sizeof(double) * n);
    if (!tb->P)
        return -1;
    tb->dim = (uint32_t)dim;
    tb->degree = (uint32_t)degree;
    tb->rat = (uint32_t)rat;
    tb->type = (uint8_t)type;
    for (size_t i = 0; i < n; ++i)
        tb->P[i] = net[i];
    // The box is not part of the stream; marking it unset makes box_pts compute it from the new
    // net.
    mark_invalid(tb);
    return 0;
}

// Refuses a patch that read would not accept, then writes dim, degree, rat, type and the net with
// its weights, the order read expects.
static int write(void* ob, void* stream)
{
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)ob;
    if (tb->dim == 0 || tb->degree == 0 || !tb->P)
        return -1;
    if (nk_io_put_i32(stream, (int32_t)tb->dim) != 0 ||
        nk_io_put_i32(stream, (int32_t)tb->degree) != 0 ||
        nk_io_put_i32(stream, (int32_t)tb->rat) != 0 ||
        nk_io_put_i32(stream, (int32_t)tb->type) != 0)
        return -1;
    for (int i = 0; i < ndoubles(tb); ++i)
        if (nk_io_put_f64(stream, tb->P[i]) != 0)
            return -1;
    return 0;
}

static int nbytes(void* ob)
{
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)ob;
    return (int)sizeof(NK_TRIBEZIER) + (tb->P ? 8 * ndoubles(tb) : 0);
}

static int app_hook(void* ob)
{
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)ob;
    // One spline is refilled for all the curves and freed at the end, so the hook may use a curve
    // only during its call.
    NK_SPLINE* cache = nullptr;
    int rc = 0;
    const int sides[3] = {2, 1, 0};
    for (int s : sides)
        if (nk_app_hook(nk_tri_iso(tb, 0.0, s, &cache)) != 0)
            rc = -1;
    const int k = nk_get_iso_density();
    if (k > 0) {
        // Spaces k curves evenly inside each direction: 3 gives 0.25, 0.5 and 0.75. The value 1,
        // which nk_tri_iso refuses, is not reached.
        const double step = 1.0 / (k + 1);
        for (int i = 1; i <= k; ++i)
            for (int s : sides)
                if (nk_app_hook(nk_tri_iso(tb, i * step, s, &cache)) != 0)
                    rc = -1;
    }
    nk_free((void**)&cache);
    return rc;
}

static NK_MMBOX* box(void*) { return nullptr; }

// Nothing is computed here. Whoever changes the net must call this, or box_pts goes on returning
// the old box.
static int rebox(void* ob)
{
    mark_invalid((NK_TRIBEZIER*)ob);
    return 0;
}

static int box_pts(void* ob, double* min, double* max)
{
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)ob;
    if (!min || !max)
        return -1;
    // min and max hold three values, so dimensions beyond the third are left out of the box.
    const int m = tb->dim < 3 ? (int)tb->dim : 3, c = ncoord(tb);
    if (tb->max[0] < tb->min[0]) {
        if (!tb->P || m < 1)
            return -1;
        for (int k = 0; k < npoints(tb->degree); ++k) {
            const double* p = tb->P + k * c;
            // Control points are divided by their weight before boxing: (2, 4, 6) with weight 2
            // counts as (1, 2, 3). A zero weight is taken as 1 to avoid the division, so the raw
            // coordinates go in.
            double w = tb->rat ? p[tb->dim] : 1.0;
            if (w == 0.0)
                w = 1.0;
            for (int j = 0; j < m; ++j) {
                const double x = p[j] / w;
                // The first point sets both bounds, overwriting the 1 and -1 that mark an unset
                // box.
                if (k == 0 || x < tb->min[j])
                    tb->min[j] = x;
                if (k == 0 || x > tb->max[j])
                    tb->max[j] = x;
            }
        }
    }
    for (int j = 0; j < m; ++j) {
        min[j] = tb->min[j];
        max[j] = tb->max[j];
    }
    return 0;
}

// A null side keeps its present values. A box whose min[0] lies above max[0] reads as unset, and
// box_pts replaces it.
static int set_box(void* ob, const double* min, const double* max)
{
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)ob;
    const int m = tb->dim < 3 ? (int)tb->dim : 3;
    for (int j = 0; j < m; ++j) {
        if (min)
            tb->min[j] = min[j];
        if (max)
            tb->max[j] = max[j];
    }
    return 0;
}

static int dim(void* ob) { return ((NK_TRIBEZIER*)ob)->dim; }
static int no_mirror(void*, const double*, const double*) { return 0; }
static int no_scale(void*, const double*, double) { return 0; }
static int no_xform(void*, double**) { return 0; }
static int no_translate(void*, const double*) { return 0; }
static int nearest(void*, const double*, double*) { return -1; }
static int on_ob(void*, const double*, double, double*) { return -1; }

// This is the square around the triangle, low u and v first. Half of it lies outside the patch, so
// a point such as (0.8, 0.8) passes the domain but not nk_tri_classify.
static int domain(void*, double* dom)
{
    dom[0] = 0.0;
    dom[1] = 0.0;
    dom[2] = 1.0;
    dom[3] = 1.0;
    return 0;
}

static int nspans(void*, int* nu, int* nv)
{
    if (nu)
        *nu = 1;
    if (nv)
        *nv = 1;
    return 0;
}

static int spans(void*, double* u, double* v)
{
    for (double* a : {u, v})
        if (a) {
            a[0] = 0.0;
            a[1] = 1.0;
        }
    return 0;
}

// dir names the parameter held at t, 1 for u and 2 for v. The result is the isoline and the patch
// stays whole; as no cache is passed, the caller owns the curve.
static void* split2(void* ob, double t, int dir)
{
    if (dir != 1 && dir != 2)
        return nullptr;
    return nk_tri_iso((NK_TRIBEZIER*)ob, t, dir, nullptr);
}

static NK_CLASS_REC rec;

void nk_reg_tribezier(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_POB2_ID, .name = "NK_TRIBEZIER", .size = sizeof(NK_TRIBEZIER), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .nbytes = nbytes, .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim, .mirror = no_mirror,
        .scale = no_scale, .xform = no_xform, .translate = no_translate,
        .nearest = nearest, .domain = domain, .pdim = 2, .on_ob = on_ob, .eval2 = eval, .nspans2 = nspans,
        .spans2 = spans, .split2 = split2, .classify2 = classify2};
    // The assignment above replaces the whole record, so these two calls have to come after it.
    nk_ob_stub_fill(&rec);
    nk_pob_stub_fill(&rec);
    table[NK_TRIBEZIER_ID] = &rec;
}
