// nk_plate: the class NK_PLATE, a slab of given thickness whose outlines
// of lines and arcs are drawn in its own frame (P00, P10, P01), and its
// helpers. The plate lies at its stored points moved by -shift along its
// normal N and extends from there by thickness against N.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>
#include <initializer_list>
#include <vector>

// Holds plates as three frame points, a thickness, a shift and outlines, and supplies the hooks
// that nk_reg_plate gathers into the class record. An outline is a row of segment kinds plus a
// flat row of 2D points, and the kinds alone fix how many points there are. Copying, freeing,
// comparing and streaming therefore get their sizes from nk_pl_bnd_npts, and nk_pl_bnd_crv walks
// the same layout to build a 3D curve. The normal is not stored but worked out from the frame
// points by nk_pl_normal when needed. The four transforms bring shift to zero first, then change
// the frame points, then hand on to nurbs_representation if there is one.
static const char* const check_msgs[] = {
    "0: 7 (number of valid NK_PLATE nk_check() messages)",
    "1: The NK_PLATE object class record is corrupt.",
    "2: (->P10 - ->P00) and (->P01 - ->P00) are not orthoganal",
    "3: ->thickness <= 0.0",
    "4: ->boundary_count <= 0",
    "5: ->boundary[] array has a NULL boundary",
    "6: ->boundary[] array has a bad boundary component",
    "7: ->nurbs_representation is bad",
};
// The number that compare returns is the number at the head of one of these texts, so codes and
// texts must be changed together, along with the count in entry 0.
static const char* const compare_msgs[] = {
    "0: 8 (number of valid NK_PLATE nk_compare() messages)",
    "1: Different P00",
    "2: Different P01",
    "3: Different P10",
    "4: Different thickness",
    "5: Different boundary_count",
    "6: Unable to compare boundaries",
    "7: Different boundary components",
    "8: Different shift",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// The values double as the number of points a segment stores: a line its start, an arc its start
// and a middle point. nk_pl_bnd_npts adds them up and write puts them in the stream, so they can't
// be renumbered freely.
enum { LINE = 1, ARC = 2 };

// True when the kinds are lines and arcs, the last one possibly 0 (open).
static bool kinds_ok(const NK_PLATE_BND* b)
{
    if (b->n < 1 || !b->kinds)
        return false;
    for (int j = 0; j < b->n; ++j) {
        const int k = b->kinds[j];
        // A 0 is accepted in the last place only: 1, 2, 0 passes as an open outline, while 1, 0, 2
        // is rejected.
        if (k != LINE && k != ARC && !(k == 0 && j == b->n - 1))
            return false;
    }
    return true;
}

// N is the unit vector along (P10 - P00) x (P01 - P00), so swapping P10 and P01 would turn it
// round. On a null plate N is left untouched.
int nk_pl_normal(const NK_PLATE* p, double* N)
{
    if (!p)
        return -1;
    double A[3], B[3];
    nk_v_sub(p->P10, p->P00, A, 3);
    nk_v_sub(p->P01, p->P00, B, 3);
    // When the sides span no plane N is set to zero, so a caller that ignores the result still
    // reads defined numbers.
    if (nk_v_cross_chk(A, B, N) != 0 || !nk_v_unit(N, 3)) {
        nk_v_zero(N, 3);
        return -1;
    }
    return 0;
}

// Slides the frame along N without moving the plate: the points gain t * N and shift gains t,
// which cancel because the plate lies at the points minus shift * N. With shift 1 and t = 2,
// points at height 0 go to 2, shift becomes 3, and the plate stays at -1. If there is no normal,
// nothing is changed.
int nk_pl_shift(double t, NK_PLATE* p)
{
    double N[3];
    if (nk_pl_normal(p, N) != 0)
        return -1;
    p->shift += t;
    for (double* X : {p->P00, p->P10, p->P01})
        nk_v_add_sc(X, t, N, X, 3);
    return 0;
}

int nk_pl_pts(const NK_PLATE* p, double* P00, double* P10, double* P01)
{
    if (!p)
        return -1;
    nk_v_copy(p->P00, P00, 3);
    nk_v_copy(p->P10, P10, 3);
    nk_v_copy(p->P01, P01, 3);
    return 0;
}

int nk_pl_nbnd(const NK_PLATE* p)
{
    return p ? p->boundary_count : 0;
}

// The outline returned still belongs to the plate, so callers must not free it. A bad index or a
// missing array gives null, and so can an empty slot.
NK_PLATE_BND* nk_pl_bnd(const NK_PLATE* p, int i)
{
    if (!p || !p->boundary || i < 0 || i >= p->boundary_count)
        return nullptr;
    return p->boundary[i];
}

// Points are shared between neighbours: each segment ends where the next one starts, and the last
// segment of a closed outline ends at point 0. Kinds 1, 2, 1, 1 thus need 5 points.
int nk_pl_bnd_npts(const NK_PLATE_BND* bnd)
{
    if (!bnd || bnd->n <= 0 || !bnd->kinds)
        return 0;
    int sum = 0;
    for (int j = 0; j < bnd->n; ++j)
        sum += bnd->kinds[j];
    // The trailing 0 of an open outline adds nothing to the sum, yet the end point has to be
    // stored because nothing follows to supply it: 1, 2, 0 gives 3 + 1 = 4 points.
    return bnd->kinds[bnd->n - 1] == 0 ? sum + 1 : sum;
}

void nk_pl_bnd_free(NK_PLATE_BND** bnd)
{
    if (!bnd || !*bnd)
        return;
    NK_PLATE_BND* b = *bnd;
    // The points must go before the kinds, since their size is counted from the kinds. An outline
    // without kinds counts 0 points here.
    nk_mem_free((void**)&b->points, sizeof(double) * 2 * (size_t)nk_pl_bnd_npts(b));
    nk_mem_free((void**)&b->kinds, (size_t)(b->n > 0 ? b->n : 0));
    nk_mem_free((void**)bnd, sizeof(NK_PLATE_BND));
}

// A spline made unit-parameter and added at the end of the curve.
static bool add_piece(NK_CURVE* crv, NK_SPLINE* bs, int* k)
{
    if (!bs)
        return false;
    // Piece number k gets the parameter range k to k + 1, so successive pieces join without a gap
    // in parameter.
    nk_bs_reparam(bs, *k, *k + 1);
    ++*k;
    nk_crv_add_bs(crv, bs);
    return true;
}

// Builds outline i as a 3D curve on the plate's face at the shifted points, or returns null if the
// outline or the normal is unusable. The caller owns the curve and has to free it, as app_hook
// does.
NK_CURVE* nk_pl_bnd_crv(NK_PLATE* p, int i)
{
    NK_PLATE_BND* b = nk_pl_bnd(p, i);
    double N[3];
    if (!b || !kinds_ok(b) || !b->points || nk_pl_normal(p, N) != 0)
        return nullptr;
    double X[3], Y[3], O[3] = {0, 0, 0};
    nk_v_sub(p->P10, p->P00, X, 3);
    nk_v_sub(p->P01, p->P00, Y, 3);
    const double La = nk_v_len(X, 3), Lb = nk_v_len(Y, 3);
    if (p->shift != 0)
        nk_v_scale(-p->shift, N, O, 3);
    auto map = [&](const double* q, double* out) {
        // Dividing by the side lengths makes outline coordinates true distances along the sides,
        // not fractions of them. With P10 - P00 = (4, 0, 0), q[0] = 2 moves 2 units along X, half
        // of the side.
        for (int c = 0; c < 3; ++c)
            out[c] = p->P00[c] + q[0] / La * X[c] + q[1] / Lb * Y[c] + O[c];
    };
    const bool closed = b->kinds[b->n - 1] != 0;
    // The closing 0 of an open outline is no segment, so it is left out of the walk.
    const int nseg = closed ? b->n : b->n - 1;
    NK_CURVE* crv = nk_bld_crv(3);
    if (!crv)
        return nullptr;
    const double* pts = b->points;
    double S[3], R[3], E[3], M[3];
    map(pts, S);
    nk_v_copy(S, R, 3);
    // at is the index of the current segment's start point, and k counts the spline pieces added
    // so far. They drift apart, as an arc takes two points but normally adds one piece.
    int at = 0, k = 0;
    for (int j = 0; j < nseg; ++j) {
        const bool arc = b->kinds[j] == ARC;
        const bool last = j == b->n - 1;
        if (arc) {
            // A closing arc has no stored end point, and reading at + 2 would run past the array,
            // so it ends at point 0. For kinds 1, 2 the arc starts at point 1, passes point 2 and
            // returns to point 0.
            const double* end = last ? pts : pts + 2 * (at + 2);
            // mid is a local copy, so the stored outline stays as it is whatever the helper writes
            // there.
            double mid[2] = {pts[2 * (at + 1)], pts[2 * (at + 1) + 1]};
            nk_arc2_mid(pts + 2 * at, end, mid);
            map(mid, M);
        }
        at += arc ? 2 : 1;
        // In an open outline last is never true, so its final segment ends at the extra stored
        // point. A closed one reuses S, which makes its end exactly equal to its start.
        if (!last)
            map(pts + 2 * at, E);
        else
            nk_v_copy(S, E, 3);
        bool ok;
        if (!arc) {
            ok = add_piece(crv, nk_bs_line(R, E, 3), &k);
        } else {
            int code = 0;
            NK_SPLINE* bs = nk_bs_arc_3pt(R, M, E, 3, &code);
            if (bs && code == 0) {
                ok = add_piece(crv, bs, &k);
            } else {
                // No circle through the three points: two lines through
                // the middle instead.
                nk_free((void**)&bs);
                // The two lines take two parameter units, so the curve's range counts pieces, not
                // outline segments.
                ok = add_piece(crv, nk_bs_line(R, M, 3), &k) &&
                     add_piece(crv, nk_bs_line(M, E, 3), &k);
            }
        }
        if (!ok) {
            nk_free((void**)&crv);
            return nullptr;
        }
        nk_v_copy(E, R, 3);
    }
    crv->form = closed ? 1 : 0;
    return crv;
}

// Returns 0 or the number of the first failed test, matching check_msgs.
static int check(void* ob)
{
    NK_PLATE* p = (NK_PLATE*)ob;
    if (nk_check_class_rec(p->rec, NK_GOB_ID, "NK_PLATE", sizeof(NK_PLATE)))
        return 1;
    double A[3], B[3], C[3];
    nk_v_sub(p->P10, p->P00, A, 3);
    nk_v_sub(p->P01, p->P00, B, 3);
    // Sides that span no plane are reported as not orthogonal, and are sorted out before their
    // lengths are used as divisors.
    if (nk_v_cross_chk(A, B, C) != 0)
        return 2;
    const double ab = nk_v_dot(A, B, 3);
    // The quotient is the squared cosine of the angle between the sides, which equals the squared
    // sine of their deviation from a right angle. For A = (10, 0, 0) and B = (1, 10, 0) it is 100
    // / (100 * 101), about 0.0099, or some 5.7 degrees off.
    if (ab * ab / (nk_v_len_sq(A, 3) * nk_v_len_sq(B, 3)) > nk_tol.sin2_ang)
        return 2;
    // Written as a negation so that a NaN thickness fails too.
    if (!(p->thickness > 0))
        return 3;
    if (p->boundary_count < 1)
        return 4;
    for (int i = 0; i < p->boundary_count; ++i) {
        const NK_PLATE_BND* b = p->boundary ? p->boundary[i] : nullptr;
        if (!b)
            return 5;
        // This is stricter than kinds_ok: at least two segments are required, and a trailing 0 is
        // not accepted, so an open outline yields 6.
        if (b->n < 2 || !b->kinds || !b->points)
            return 6;
        for (int j = 0; j < b->n; ++j)
            if (b->kinds[j] != LINE && b->kinds[j] != ARC)
                return 6;
    }
    if (p->nurbs_representation && nk_check(p->nurbs_representation) != 0)
        return 7;
    return 0;
}

// Stops at the first difference and returns its number in compare_msgs. nurbs_representation takes
// no part.
static int compare(void* x, void* y)
{
    NK_PLATE* a = (NK_PLATE*)x;
    NK_PLATE* b = (NK_PLATE*)y;
    if (!nk_q_pt_eq(a->P00, b->P00, 3))
        return 1;
    if (!nk_q_pt_eq(a->P10, b->P10, 3))
        return 3;
    if (!nk_q_pt_eq(a->P01, b->P01, 3))
        return 2;
    if (!nk_same_value(a->thickness, b->thickness))
        return 4;
    if (a->boundary_count != b->boundary_count)
        return 5;
    // Two plates that both lack outlines give 6 rather than 0.
    if (a->boundary_count < 1 || !a->boundary || !b->boundary)
        return 6;
    for (int i = a->boundary_count - 1; i >= 0; --i) {
        const NK_PLATE_BND* p = a->boundary[i];
        const NK_PLATE_BND* q = b->boundary[i];
        if (!p || !q)
            return 6;
        if (p->n != q->n)
            return 7;
        if (p->n < 2 || !p->kinds || !q->kinds)
            return 6;
        for (int j = 0; j < p->n; ++j)
            if (p->kinds[j] != q->kinds[j])
                return 7;
        // The kinds were found equal above, so this one count holds for both outlines.
        const int np = nk_pl_bnd_npts(p);
        if (!p->points || !q->points || np < 3)
            return 6;
        // Points are matched index by index, so the same shape started from another corner counts
        // as different.
        for (int j = 0; j < np; ++j)
            if (!nk_q_pt_eq(p->points + 2 * j, q->points + 2 * j, 2))
                return 7;
    }
    if (!nk_same_value(a->shift, b->shift))
        return 8;
    return 0;
}

static void* new_ob()
{
    NK_PLATE* p = (NK_PLATE*)nk_mem_alloc(sizeof(NK_PLATE));
    if (!p)
        return nullptr;
    *p = NK_PLATE{};
    p->rec = NK_PLATE_ID;
    return p;
}

static void free_outlines(NK_PLATE_BND*** array, int count)
{
    if (!*array)
        return;
    // Each slot's own address is passed, and nk_pl_bnd_free skips empty slots, so arrays with null
    // entries can be released as well.
    for (int i = count - 1; i >= 0; --i)
        nk_pl_bnd_free(&(*array)[i]);
    nk_mem_free((void**)array, sizeof(NK_PLATE_BND*) * (size_t)(count > 0 ? count : 0));
}

static int free_ob(void** pob)
{
    NK_PLATE* p = (NK_PLATE*)*pob;
    // The parts go first, because their pointers and the outline count are read from the plate
    // itself.
    nk_free(&p->nurbs_representation);
    free_outlines(&p->boundary, p->boundary_count);
    p->rec = 0;
    nk_mem_free(pob, sizeof(NK_PLATE));
    return 0;
}

// A new outline of n kinds holding a copy of kinds and of its points
// (which may be NULL: the outline then has none).
static NK_PLATE_BND* new_outline(int n, const unsigned char* kinds, const double* points)
{
    NK_PLATE_BND* b = (NK_PLATE_BND*)nk_mem_alloc(sizeof(NK_PLATE_BND));
    if (!b)
        return nullptr;
    *b = NK_PLATE_BND{n, nullptr, nullptr};
    if (n <= 0 || !kinds)
        return b;
    // The kinds have to be copied before the points, because the number of points is counted from
    // them. On a failed allocation the half-built outline is released through nk_pl_bnd_free,
    // which copes with null members.
    b->kinds = (unsigned char*)nk_mem_alloc((size_t)n);
    if (!b->kinds) {
        nk_pl_bnd_free(&b);
        return nullptr;
    }
    for (int j = 0; j < n; ++j)
        b->kinds[j] = kinds[j];
    const int np = nk_pl_bnd_npts(b);
    if (!points || np == 0)
        return b;
    b->points = (double*)nk_mem_alloc(sizeof(double) * 2 * (size_t)np);
    if (!b->points) {
        nk_pl_bnd_free(&b);
        return nullptr;
    }
    for (int j = 0; j < 2 * np; ++j)
        b->points[j] = points[j];
    return b;
}

// Makes a deep copy of frame, shift, thickness and outlines. nurbs_representation is not carried
// over.
static void* copy(void* ob)
{
    NK_PLATE* src = (NK_PLATE*)ob;
    NK_PLATE* p = (NK_PLATE*)nk_new(NK_PLATE_ID);
    if (!p)
        return nullptr;
    nk_pl_pts(src, p->P00, p->P10, p->P01);
    p->shift = src->shift;
    p->thickness = src->thickness;
    if (src->boundary_count > 0 && src->boundary) {
        const size_t n = (size_t)src->boundary_count;
        p->boundary = (NK_PLATE_BND**)nk_mem_alloc(sizeof(NK_PLATE_BND*) * n);
        if (!p->boundary) {
            nk_free((void**)&p);
            return nullptr;
        }
        p->boundary_count = src->boundary_count;
        for (size_t i = 0; i < n; ++i) {
            const NK_PLATE_BND* b = src->boundary[i];
            // An empty slot stays empty in the copy, so the test below treats a null as failure
            // only where the source had an outline.
            p->boundary[i] = b ? new_outline(b->n, b->kinds, b->points) : nullptr;
            if (b && !p->boundary[i]) {
                nk_free((void**)&p);
                return nullptr;
            }
        }
    }
    return p;
}

// Level 0 prints nothing, level 1 the plain fields, and other levels add the outlines.
static int print(void* ob, int level)
{
    NK_PLATE* p = (NK_PLATE*)ob;
    if (level == 0)
        return 0;
    nk_printf("  P00            %g %g %g\n", p->P00[0], p->P00[1], p->P00[2]);
    nk_printf("  P10            %g %g %g\n", p->P10[0], p->P10[1], p->P10[2]);
    nk_printf("  P01            %g %g %g\n", p->P01[0], p->P01[1], p->P01[2]);
    nk_printf("  thickness      %g\n", p->thickness);
    nk_printf("  shift          %g\n", p->shift);
    nk_printf("  boundary_count %d\n", p->boundary_count);
    const char* rep = p->nurbs_representation
                          ? nk_class_name(nk_ob_rec(p->nurbs_representation))
                          : nullptr;
    nk_printf("  nurbs_representation: %s\n", rep ? rep : "NULL");
    if (level == 1)
        return 0;
    for (int i = 0; i < p->boundary_count; ++i) {
        const NK_PLATE_BND* b = nk_pl_bnd(p, i);
        if (i == 0)
            nk_printf("  OUTER PLATE BOUNDARY\n");
        else
            nk_printf("  INNER PLATE BOUNDARY %d\n", i);
        if (!b || !b->kinds || !b->points)
            continue;
        const int np = nk_pl_bnd_npts(b);
        // k indexes points while j indexes kinds. The checks against np keep both the start and
        // the middle point of an arc inside the array.
        int k = 0;
        for (int j = 0; j < b->n && k < np; ++j) {
            nk_printf("    point %d:  %g %g\n", k, b->points[2 * k], b->points[2 * k + 1]);
            if (b->kinds[j] == LINE) {
                nk_printf("      line segment\n");
                k += 1;
            } else if (b->kinds[j] == ARC && k + 1 < np) {
                nk_printf("      arc segment through %g %g\n", b->points[2 * (k + 1)],
                          b->points[2 * (k + 1) + 1]);
                k += 2;
            } else {
                nk_printf("      unknown segment ( %d )\n", b->kinds[j]);
                k += 1;
            }
        }
        nk_printf("    point 0:  %g %g\n", b->points[0], b->points[1]);
    }
    return 0;
}

// Expects the layout that write produces: eleven doubles, the outline count, then for each outline
// its kinds and its coordinates. The plate is not touched until all of this has been read. It must
// come without outlines, as its array pointer is simply replaced.
static int read(void* stream, void* ob)
{
    NK_PLATE* p = (NK_PLATE*)ob;
    double head[11];
    for (double& x : head)
        if (nk_io_get_f64(stream, &x) != 0)
            return -1;
    int32_t count = 0;
    if (nk_io_get_i32(stream, &count) != 0 || count < 0)
        return -1;
    // Outlines are gathered first, so a count beyond the data allocates
    // nothing for outlines that are not there.
    std::vector<NK_PLATE_BND*> outlines;
    auto fail = [&]() {
        for (NK_PLATE_BND*& b : outlines)
            nk_pl_bnd_free(&b);
        return -1;
    };
    for (int32_t i = 0; i < count; ++i) {
        int32_t n = 0;
        // Each kind adds at most two points, two coordinates each: the
        // point and coordinate counts must fit an int.
        if (nk_io_get_i32(stream, &n) != 0 || n < 2 || n > (INT32_MAX - 2) / 4)
            return fail();
        // The kinds grow byte by byte as they arrive, so a large n with little data behind it ends
        // in a failed read, not in a large allocation.
        std::vector<unsigned char> kinds;
        for (int32_t j = 0; j < n; ++j) {
            unsigned char k = 0;
            if (nk_io_get_u8(stream, &k) != 0)
                return fail();
            kinds.push_back(k);
        }
        // The probe only borrows the vector's memory so that the outline helpers can be used on
        // it, and must not be freed.
        NK_PLATE_BND probe = {n, kinds.data(), nullptr};
        if (!kinds_ok(&probe))
            return fail();
        const int np = nk_pl_bnd_npts(&probe);
        int32_t m = 0;
        // The stored coordinate count is redundant and has to agree with the kinds: 1, 2, 1, 1
        // means 5 points, so m must be 10.
        if (nk_io_get_i32(stream, &m) != 0 || m != 2 * np)
            return fail();
        std::vector<double> pts((size_t)m);
        for (double& x : pts)
            if (nk_io_get_f64(stream, &x) != 0)
                return fail();
        NK_PLATE_BND* b = new_outline(n, kinds.data(), pts.data());
        if (!b)
            return fail();
        outlines.push_back(b);
    }
    if (count > 0) {
        p->boundary = (NK_PLATE_BND**)nk_mem_alloc(sizeof(NK_PLATE_BND*) * (size_t)count);
        if (!p->boundary)
            return fail();
        // From here on the outlines belong to the plate. The vector drops only its pointers, so
        // fail must not be called any more.
        for (int32_t i = 0; i < count; ++i)
            p->boundary[i] = outlines[(size_t)i];
    }
    p->boundary_count = count;
    for (int c = 0; c < 3; ++c) {
        p->P00[c] = head[c];
        p->P10[c] = head[3 + c];
        p->P01[c] = head[6 + c];
    }
    p->thickness = head[9];
    p->shift = head[10];
    return 0;
}

// The order of fields has to match read exactly. nurbs_representation is not written.
static int write(void* ob, void* stream)
{
    NK_PLATE* p = (NK_PLATE*)ob;
    const double head[11] = {p->P00[0], p->P00[1], p->P00[2], p->P10[0], p->P10[1], p->P10[2],
                             p->P01[0], p->P01[1], p->P01[2], p->thickness, p->shift};
    for (double x : head)
        if (nk_io_put_f64(stream, x) != 0)
            return -1;
    const int count = p->boundary ? p->boundary_count : 0;
    if (nk_io_put_i32(stream, count < 0 ? 0 : count) != 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        const NK_PLATE_BND* b = p->boundary[i];
        // Refuses outlines that read would turn down for their size or kinds. Output already sent
        // stays in the stream when this happens.
        if (!b || b->n < 2 || !kinds_ok(b) || !b->points)
            return -1;
        if (nk_io_put_i32(stream, b->n) != 0)
            return -1;
        for (int j = 0; j < b->n; ++j)
            if (nk_io_put_u8(stream, b->kinds[j]) != 0)
                return -1;
        const int m = 2 * nk_pl_bnd_npts(b);
        if (nk_io_put_i32(stream, m) != 0)
            return -1;
        for (int j = 0; j < m; ++j)
            if (nk_io_put_f64(stream, b->points[j]) != 0)
                return -1;
    }
    return 0;
}

static int nbytes(void* ob)
{
    NK_PLATE* p = (NK_PLATE*)ob;
    int total = (int)sizeof(NK_PLATE) + 4 * p->boundary_count;
    for (int i = 0; i < p->boundary_count; ++i) {
        const NK_PLATE_BND* b = nk_pl_bnd(p, i);
        // A point is two doubles, hence 16 bytes, and each kind takes one: four line segments in a
        // closed outline count 64 + 4 besides the struct.
        if (b)
            total += 16 * nk_pl_bnd_npts(b) + b->n + (int)sizeof(NK_PLATE_BND);
    }
    const int rep = nk_nbytes(p->nurbs_representation);
    return rep > 0 ? total + rep : total;
}

// An existing nurbs_representation stands in for the outlines. Otherwise each outline is turned
// into a temporary curve, and a failure is remembered in rc while the remaining ones still get
// their turn.
static int app_hook(void* ob)
{
    NK_PLATE* p = (NK_PLATE*)ob;
    if (p->nurbs_representation)
        return nk_app_hook(p->nurbs_representation);
    int rc = 0;
    for (int i = 0; i < p->boundary_count; ++i) {
        void* crv = nk_pl_bnd_crv(p, i);
        if (nk_app_hook(crv) != 0)
            rc = -1;
        nk_free(&crv);
    }
    return rc;
}

// No box is kept in the plate, so there is nothing to return or refresh, and set_box refuses.
// box_pts works out the extent afresh on each call.
static NK_MMBOX* box(void*) { return nullptr; }
static int rebox(void*) { return 0; }

// Bounds the slab spanned by the frame points, without looking at the outlines. With P00 at the
// origin, P10 = (4, 0, 0), P01 = (0, 3, 0), shift 1 and thickness 2, N is (0, 0, 1) and the box
// runs from (0, 0, -3) to (4, 3, -1).
static int box_pts(void* ob, double* min, double* max)
{
    NK_PLATE* p = (NK_PLATE*)ob;
    double N[3];
    if (nk_pl_normal(p, N) != 0)
        return -1;
    double lmin[3], lmax[3];
    // Either result may be omitted; a local array then takes its place so that the loops need no
    // tests.
    if (!min)
        min = lmin;
    if (!max)
        max = lmax;
    double corner[8][3];
    for (int c = 0; c < 3; ++c) {
        const double O = -p->shift * N[c], T = -p->thickness * N[c];
        // The fourth corner is not stored and follows from the other three as P10 + P01 - P00.
        const double q[4] = {p->P00[c], p->P10[c], p->P01[c], p->P10[c] + p->P01[c] - p->P00[c]};
        for (int k = 0; k < 4; ++k) {
            corner[k][c] = q[k] + O;
            corner[4 + k][c] = q[k] + O + T;
        }
    }
    for (int c = 0; c < 3; ++c) {
        min[c] = max[c] = corner[0][c];
        for (int k = 1; k < 8; ++k) {
            min[c] = std::fmin(min[c], corner[k][c]);
            max[c] = std::fmax(max[c], corner[k][c]);
        }
    }
    return 0;
}

static int set_box(void*, const double*, const double*) { return -1; }
static int dim(void*) { return 3; }

// The transforms first place the stored points where the plate lies, so
// that they act on the plate itself.
static void fold_shift(NK_PLATE* p)
{
    if (p->shift != 0)
        nk_pl_shift(-p->shift, p);
}

static int mirror(void* ob, const double* P, const double* N)
{
    NK_PLATE* p = (NK_PLATE*)ob;
    fold_shift(p);
    // Each point moves by twice its signed distance to the plane through P, which is right only
    // for a unit N. With P at the origin and N = (0, 0, 1), a point at height 5 moves by -10 to
    // -5.
    for (double* X : {p->P00, p->P10, p->P01})
        nk_v_add_sc(X, 2.0 * nk_v_difdot(P, X, N, 3), N, X, 3);
    return p->nurbs_representation ? nk_mirror(p->nurbs_representation, P, N) : 0;
}

static int scale(void* ob, const double* C, double s)
{
    NK_PLATE* p = (NK_PLATE*)ob;
    fold_shift(p);
    p->thickness *= s;
    for (double* X : {p->P00, p->P10, p->P01})
        nk_v_lin2(s, X, 1.0 - s, C, X, 3);
    return p->nurbs_representation ? nk_scale(p->nurbs_representation, C, s) : 0;
}

static int xform(void* ob, double** rows)
{
    NK_PLATE* p = (NK_PLATE*)ob;
    fold_shift(p);
    for (double* X : {p->P00, p->P10, p->P01}) {
        // The result is collected in Y because every row, and w as well, needs the old X.
        double Y[3];
        for (int i = 0; i < 3; ++i)
            Y[i] = rows[i][0] * X[0] + rows[i][1] * X[1] + rows[i][2] * X[2] + rows[i][3];
        // The fourth row gives the homogeneous weight, which is 1 for affine matrices. A weight of
        // 0 has no finite image point, so the transform reports failure.
        const double w = rows[3][0] * X[0] + rows[3][1] * X[1] + rows[3][2] * X[2] + rows[3][3];
        if (w == 0.0)
            return -1;
        nk_v_scale(1.0 / w, Y, X, 3);
    }
    return p->nurbs_representation ? nk_xform(p->nurbs_representation, rows) : 0;
}

static int translate(void* ob, const double* V)
{
    NK_PLATE* p = (NK_PLATE*)ob;
    fold_shift(p);
    for (double* X : {p->P00, p->P10, p->P01})
        nk_v_add(X, V, X, 3);
    return p->nurbs_representation ? nk_translate(p->nurbs_representation, V) : 0;
}

// Static because the class table keeps a pointer to it, not a copy.
static NK_CLASS_REC rec;

void nk_reg_plate(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_GOB_ID, .name = "NK_PLATE", .size = sizeof(NK_PLATE), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .nbytes = nbytes, .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate};
    // Has to follow the assignment above, which replaces the whole record and would wipe out
    // anything filled in earlier.
    nk_ob_stub_fill(&rec);
    table[NK_PLATE_ID] = &rec;
}
