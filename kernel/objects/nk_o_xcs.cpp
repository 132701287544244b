// nk_o_xcs: the class NK_XCS_HEADER, the result of a curve-surface
// intersection: the curve and the surface (borrowed), the tolerance and an
// owned ring of NK_CSXD points; with the header's builder. It has no stream
// form.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_q_tol.h"

#include <cmath>

// Supplies the hooks through which the general object calls check, compare, copy, print and free a
// curve-surface result. nk_reg_xcs_header enters them in the class table, and nk_bld_xcs_header
// then makes headers, also for the copy hook. The points sit in a ring that is walked by count.
// Their from and to codes tell where the curve lies on either side of a point; print turns them
// into words, and app_hook uses them to find pieces of curve that run within the surface.
static const char* const check_msgs[] = {
    "0: 5 (number of valid NK_XCS_HEADER nk_check() messages)",
    "1: The NK_XCS_HEADER object class record is corrupt.",
    "2: ->crv is bad",
    "3: ->srf is bad",
    "4: ->eps < 0.0",
    "5: |->C - ->S| != ->dist",
};
static const char* const compare_msgs[] = {
    "0: 18 (number of valid NK_XCS_HEADER nk_compare() messages)",
    "1: different ->crv values",
    "2: different ->srf values",
    "3: different numbers of data points",
    "4: data points have different ->t values",
    "5: data points have different ->uv[0] values",
    "6: data points have different ->uv[1] values",
    "7: data points have different ->C values",
    "8: data points have different ->S values",
    "9: data points have different ->at_t_knot values",
    "10: data points have different ->at_u_knot values",
    "11: data points have different ->at_v_knot values",
    "12: data points have different ->md_C_to_su values",
    "13: data points have different ->md_C_to_su values",
    "14: data points have different ->md_S_to_C values",
    "15: data points have different ->parallel values",
    "16: data points have different ->from values",
    "17: data points have different ->to values",
    "18: different ->eps values",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// Takes over the ring, which the free hook later releases, but merely refers to the curve and
// surface. A null csxd0 makes a header with no points, as copy does before filling it.
NK_XCS_HEADER* nk_bld_xcs_header(NK_CURVE* crv, NK_SURFACE* srf, double eps, NK_CSXD* csxd0)
{
    NK_XCS_HEADER* x = (NK_XCS_HEADER*)nk_new(NK_XCS_HEADER_ID);
    if (!x)
        return nullptr;
    x->crv = crv;
    x->srf = srf;
    x->eps = eps;
    x->csxd0 = csxd0;
    return x;
}

// A null curve or surface passes, as does an empty ring; those that are present are checked in
// full. The first failure decides the code.
static int check(void* ob)
{
    NK_XCS_HEADER* x = (NK_XCS_HEADER*)ob;
    if (nk_check_class_rec(x->rec, NK_OB_ID, "NK_XCS_HEADER", sizeof(NK_XCS_HEADER)))
        return 1;
    if (x->crv && nk_check(x->crv) != 0)
        return 2;
    if (x->srf && nk_check(x->srf) != 0)
        return 3;
    if (x->eps < 0)
        return 4;
    const int n = nk_rec_ring_count(x->csxd0);
    const NK_CSXD* r = x->csxd0;
    for (int i = 0; i < n; ++i, r = r->next)
        if (std::fabs(r->dist * r->dist - nk_v_dist_sq(r->C, r->S, 3)) > nk_tol.eps)
            return 5;
    return 0;
}

// Returns the code of the first difference, working from the curve and surface to the point
// counts, the points in ring order and last eps. The same points stored in another order therefore
// compare as different.
static int compare(void* a, void* b)
{
    NK_XCS_HEADER* xa = (NK_XCS_HEADER*)a;
    NK_XCS_HEADER* xb = (NK_XCS_HEADER*)b;
    if (nk_compare(xa->crv, xb->crv) != 0)
        return 1;
    if (nk_compare(xa->srf, xb->srf) != 0)
        return 2;
    const int n = nk_rec_ring_count(xa->csxd0);
    if (n != nk_rec_ring_count(xb->csxd0))
        return 3;
    const NK_CSXD* p = xa->csxd0;
    const NK_CSXD* q = xb->csxd0;
    for (int i = 0; i < n; ++i, p = p->next, q = q->next) {
        // Parameters may differ by up to the knot tolerance, while the points below are held to
        // nk_tol.tiny.
        if (std::fabs(p->t - q->t) > nk_tol.knot)
            return 4;
        if (std::fabs(p->uv[0] - q->uv[0]) > nk_tol.knot)
            return 5;
        if (std::fabs(p->uv[1] - q->uv[1]) > nk_tol.knot)
            return 6;
        if (!nk_q_pt_eq_eps2(p->C, q->C, nk_tol.tiny, 3))
            return 7;
        if (!nk_q_pt_eq_eps2(p->S, q->S, nk_tol.tiny, 3))
            return 8;
        // The position in the array gives the code, 9 + k, so parallel at k = 6 returns 15. Both
        // arrays and the message table must change together.
        const int32_t fa[9] = {p->at_t_knot, p->at_u_knot, p->at_v_knot, p->md_C_to_su,
                               p->md_C_to_sv, p->md_S_to_C, p->parallel, p->from, p->to};
        const int32_t fb[9] = {q->at_t_knot, q->at_u_knot, q->at_v_knot, q->md_C_to_su,
                               q->md_C_to_sv, q->md_S_to_C, q->parallel, q->from, q->to};
        for (int k = 0; k < 9; ++k)
            if (fa[k] != fb[k])
                return 9 + k;
    }
    // Compared exactly, without a tolerance, and reached only when all the points agree.
    if (xa->eps != xb->eps)
        return 18;
    return 0;
}

static void* new_ob()
{
    NK_XCS_HEADER* x = (NK_XCS_HEADER*)nk_mem_alloc(sizeof(NK_XCS_HEADER));
    if (!x)
        return nullptr;
    *x = NK_XCS_HEADER{};
    x->rec = NK_XCS_HEADER_ID;
    return x;
}

// Shares the curve and surface with the source and keeps its eps, but gets its own ring, so either
// header can be freed first.
static void* copy(void* ob)
{
    NK_XCS_HEADER* src = (NK_XCS_HEADER*)ob;
    NK_XCS_HEADER* x = nk_bld_xcs_header(src->crv, src->srf, src->eps, nullptr);
    if (!x)
        return nullptr;
    // On failure the new header is freed, and nk_free must clear x for the return below to report
    // null.
    if (!nk_rec_ring_copy(src->csxd0, &x->csxd0))
        nk_free((void**)&x);
    return x;
}

// Frees the ring and the header; the curve and surface are just let go, since other owners still
// hold them.
static int free_ob(void** pob)
{
    NK_XCS_HEADER* x = (NK_XCS_HEADER*)*pob;
    x->crv = nullptr;
    x->srf = nullptr;
    nk_rec_ring_free(&x->csxd0);
    x->rec = 0;
    nk_mem_free(pob, sizeof(NK_XCS_HEADER));
    return 0;
}

// Words one from or to code. Code -2 reads as the left end for from and the right end for to, and
// the to form also ends the line. An unlisted code gives an empty text.
static const char* side_text(int code, bool to)
{
    switch (code) {
    case 0: return to ? "within surface.\n" : "within surface";
    case 1: return to ? "above surface.\n" : "above surface";
    case -2: return to ? "right end of curve.\n" : "left end of curve";
    case -1: return to ? "below surface.\n" : "below surface";
    default: return "";
    }
}

static int print(void* ob, int level)
{
    NK_XCS_HEADER* x = (NK_XCS_HEADER*)ob;
    if (level == 0)
        return 0;
    const int n = nk_rec_ring_count(x->csxd0);
    nk_printf("eps = %g  crv = %p  srf = %p  %d intersection points.\n", x->eps, (void*)x->crv,
              (void*)x->srf, n);
    // Level 1 gives the summary line alone, level 2 adds the points, and level 3 and up also print
    // the curve and surface.
    if (level == 1)
        return 0;
    const NK_CSXD* r = x->csxd0;
    for (int i = 0; i < n; ++i, r = r->next) {
        nk_printf("\nC = crv(%g%s) = (%g  %g  %g)\n", r->t, r->at_t_knot ? "(knot)" : "",
                  r->C[0], r->C[1], r->C[2]);
        nk_printf("S = srf(%g%s  %g%s) = (%g  %g  %g)\n", r->uv[0], r->at_u_knot ? "(knot)" : "",
                  r->uv[1], r->at_v_knot ? "(knot)" : "", r->S[0], r->S[1], r->S[2]);
        nk_printf("|C - S| = %g\n", r->dist);
        if (r->parallel) {
            nk_printf("The curve's tangent is perpidicular to ");
            nk_printf("the surface's normal.\n");
        }
        nk_printf("Curve is from ");
        nk_printf("%s", side_text(r->from, false));
        nk_printf(", to ");
        nk_printf("%s", side_text(r->to, true));
    }
    if (level >= 3) {
        // The level drops by two, so level 3 prints them at level 1.
        nk_print(x->crv, level - 2);
        nk_print(x->srf, level - 2);
    }
    return 0;
}

static int count(void* ob) { return nk_rec_ring_count(((NK_XCS_HEADER*)ob)->csxd0); }

static int nbytes(void* ob)
{
    return (int)sizeof(NK_XCS_HEADER) + count(ob) * (int)sizeof(NK_CSXD);
}

// Passes each record's points, and the stretches where the curve runs
// within the surface, to the application hooks.
static int app_hook(void* ob)
{
    NK_XCS_HEADER* x = (NK_XCS_HEADER*)ob;
    // One point object serves all the calls, with its array aimed at each record's own
    // coordinates.
    NK_POINT* p = nk_bld_pt(0, nullptr);
    if (!p)
        return 0;
    p->dim = 3;
    const int n = nk_rec_ring_count(x->csxd0);
    NK_CSXD* r = x->csxd0;
    for (int i = 0; i < n; ++i, r = r->next) {
        p->array = r->C;
        nk_app_hook(p);
        if (r->dist > 0) {
            p->array = r->S;
            nk_app_hook(p);
        }
        NK_CSXD* nx = r->next;
        // A piece needs the curve to leave this point within the surface and reach the next one
        // the same way. Points at t = 0.2 with to = 0 and t = 0.6 with from = 0 give the piece
        // from 0.2 to 0.6. The i + 1 < n test keeps the last point from pairing with the first
        // around the ring.
        if (r->to == 0 && x->crv && i + 1 < n && nx && nx->from == 0 && nx->t > r->t) {
            void* piece = nk_crv_sub1(x->crv, r->t, nx->t);
            if (piece) {
                nk_app_hook(piece);
                // The piece is made for this one call and belongs to this function, so it is freed
                // at once.
                nk_free(&piece);
            }
        }
    }
    // Detaches the point from the ring's memory before nk_free, which must not see an array it
    // does not own.
    p->dim = 0;
    p->array = nullptr;
    nk_free((void**)&p);
    return 0;
}

static NK_CLASS_REC rec;

void nk_reg_xcs_header(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_OB_ID, .name = "NK_XCS_HEADER", .size = sizeof(NK_XCS_HEADER), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = nk_ob_no_stream_read, .write = nk_ob_no_stream_write, .count = count, .nbytes = nbytes,
        .app_hook = app_hook};
    // Runs after the assignment, which would overwrite anything put in the record before it.
    nk_ob_stub_fill(&rec);
    table[NK_XCS_HEADER_ID] = &rec;
}
