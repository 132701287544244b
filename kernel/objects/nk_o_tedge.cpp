// nk_o_tedge: the class NK_TEDGE, a trimmed edge: a piece of a face's loop
// carried as a curve in the surface's parameter space (pedge) and as a 3-D
// curve (its own edge, or its twin's). It evaluates through the 3-D edge,
// reversed when revedge is set, and a tedge without edge (along a pole)
// evaluates to the pole point. Freeing a tedge hands a shared edge to its
// twin.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/objects/nk_te_misc.h"

#include <cmath>
#include <vector>

// Supplies the operations of a trimmed edge, which nk_reg_tedge gathers in one class record and
// enters in the class table. Geometric queries first look up the 3-D curve with nk_te_edge; where
// there is none, nk_q_te_sing supplies the pole. A tedge is parametrised like its pedge, so with
// revedge set its parameter t is -t on the 3-D curve, and nearest, eval and spans convert between
// the two. Freeing, sizing, writing and transforming act on the curve in te->edge, never on one
// borrowed from the twin. A positive result of check or compare is the index of its message.
static const char* const check_msgs[] = {
    "0: 44 (number of valid NK_TEDGE nk_check() messages)",
    "1: The NK_TEDGE class record is corrupt.",
    "2: tedge ->prev or ->next is NULL",
    "3: tedge ->prev->next or ->next->prev is not equal to tedge",
    "4: tedge has no face",
    "5: te equals te->twin",
    "6: tedge and tedge->twin both own a 3D edge",
    "7: neither tedge nor tedge->twin own a 3D edge",
    "8: tedge->twin has no face",
    "9: tedge and tedge's twin both go the same direction",
    "10: tedge's face has NULL surface",
    "11: tedge's surface is not 3 dimensional",
    "12: tedge->edge is NULL and nk_q_te_sing() returned FALSE",
    "13: nk_check() reported that the tedge's 3D edge is bad",
    "14: tedge's 3D edge is not 3 dimensional",
    "15: tedge has a NULL parameter space curve",
    "16: The tedge's parameter space curve is bad",
    "17: The tedge's parameter space curve is not 2 dimensional",
    "18: nk_domian() was unable to determine the pedge's domain",
    "19: nk_domian() was unable to determine the 3D edge's domain",
    "20: revedge is TRUE and (start edge param) != -(end pedge param)",
    "21: revedge is TRUE and (end edge param) != -(start pedge param)",
    "22: revedge is 0 and (start edge param) != (start pedge param)",
    "23: revedge is 0 and (end edge param) != (end pedge param)",
    "24: nk_eval1_0() unable to evaluate tedge at start",
    "25: nk_eval1_0() unable to evaluate tedge at end",
    "26: nk_eval1_0() unable to evaluate pedge at start",
    "27: nk_eval1_0() unable to evaluate pedge at end",
    "28: nk_eval2_0() unable to evaluate tedge's surface at start",
    "29: nk_eval2_0() unable to evaluate tedge's surface at end",
    "30: tedge and pedge not within tolerance at start",
    "31: tedge and pedge not within tolerance at end",
    "32: pedge is not contained within domain of face->srf",
    "33: tedge has no twin but gcon is set",
    "34: pedge is not G1",
    "35: edge is not G1",
    "36: tedge->mono != 1",
    "37: tedge->pedge has incorrect bounding box",
    "38: tedge->pedge has bspline with an incorrect bounding box",
    "39: ->gcon has illegal value (<-1 or >2)",
    "40: ->revedge has illegal value(<0 or > 1)",
    "41: edge or pedge is not within tolerance on interior (e_tol+pe_tol>0)",
    "42: edge direction, pedge direction and revedge flag do not jibe",
    "43: edge or pedge is not within tolerance on interior (e_tol+pe_tol=0)",
    "44: unknown trouble with edge and pedge",
};
static const char* const compare_msgs[] = {
    "0: 7 (number of valid NK_TEDGE nk_compare() messages)",
    "1: Different ->e_tol values",
    "2: Different ->pe_tol values",
    "3: Different ->revedge values",
    "4: Different ->gcon values",
    "5: Different ->mono values",
    "6: Different 3D edges.",
    "7: Different parameter space edges",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// Scratch for a point of an object whose dimension is not known for sure:
// never shorter than 3, the size the pole and surface points take.
static std::vector<double> scratch(void* ob)
{
    // A missing object, or one whose dimension comes back as -1, still gets three zeroed doubles.
    const int d = ob ? nk_dim(ob) : 0;
    return std::vector<double>((size_t)(d > 3 ? d : 3), 0.0);
}

// The direction a tedge runs on its face: revedge exclusive-or flipnorm.
static int direction(const NK_TEDGE* te, const NK_FACE* face)
{
    // Both flags are first brought to 0 or 1, so another nonzero value cannot upset the
    // exclusive-or. revedge 1 on a face with flipnorm 1 gives 0, the same as neither being set.
    return (te->revedge ? 1 : 0) ^ (face->flipnorm ? 1 : 0);
}

// ---- interior test ---------------------------------------------------------

int nk_te_interior(NK_TEDGE* te)
{
    // Samples the pedge at a quarter, half and three quarters of its domain, lifts each point
    // through the surface, and measures it against the edge at the parameter nk_crv_pt_param
    // finds. The result is 0 for agreement or for a tedge without 3-D edge, 1 or 3 for a gap under
    // a nonzero or zero tolerance, 2 for a wrong direction, and negative when data is missing or
    // an evaluation fails.
    if (!te || !te->pedge)
        return -1;
    NK_CURVE* edge = nk_te_edge(te);
    if (!edge)
        return 0;
    NK_FACE* face = nk_te_face(te);
    if (!face || !face->srf)
        return -1;
    double tol = te->e_tol + te->pe_tol;
    // With both tolerances zero, nk_tol.dist acts as a first filter, and a sample counts as a gap
    // only if nk_q_pt_eq also finds the points different.
    const bool zero_tol = tol == 0;
    if (zero_tol)
        tol = nk_tol.dist;
    double ed[2], pd[2];
    if (nk_domain(edge, ed) != 0 || nk_domain(te->pedge, pd) != 0)
        return -1;
    // The edge's ends in the pedge's direction.
    const double e0 = te->revedge ? ed[1] : ed[0], e1 = te->revedge ? ed[0] : ed[1];
    // Edge parameters in pedge order, with the edge's ends at s[0] and s[4]. For a pedge on [0, 1]
    // and a reversed edge on [-1, 0] the ends are 0 and -1, and evenly matched samples give 0,
    // -0.25, -0.5, -0.75, -1.
    double s[5] = {e0, 0, 0, 0, e1};
    int result = 0;
    std::vector<double> Q = scratch(te->pedge), S = scratch(face->srf), E = scratch(edge);
    for (int k = 1; k <= 3; ++k) {
        const double q = pd[0] + (pd[1] - pd[0]) * k / 4.0;
        if (nk_eval1_0(q, te->pedge, Q.data()) < 0)
            return -2;
        if (nk_eval2_0(Q[0], Q[1], face->srf, S.data()) < 0)
            return -3;
        if (nk_crv_pt_param(edge, S.data(), 0, &s[k]) < 0)
            return -4;
        if (nk_eval1_0(s[k], edge, E.data()) < 0)
            return -5;
        // A gap does not end the loop: a later evaluation failure or the direction test below
        // takes precedence over 1 and 3.
        if (nk_v_dist_sq(E.data(), S.data(), 3) > tol * tol) {
            if (!zero_tol)
                result = 1;
            else if (!nk_q_pt_eq(E.data(), S.data(), 3))
                result = 3;
        }
    }
    // Each step must exceed nk_tol.knot, downward with revedge set and upward otherwise. Two
    // samples landing on the same edge parameter therefore also give 2.
    for (int k = 1; k < 5; ++k) {
        const bool ok = te->revedge ? s[k] < s[k - 1] - nk_tol.knot : s[k] > s[k - 1] + nk_tol.knot;
        if (!ok)
            return 2;
    }
    return result;
}

// ---- check -----------------------------------------------------------------

// The pedge's splines must carry boxes that hold their end points.
static int pedge_boxes(NK_CURVE* pedge)
{
    if (!pedge->box)
        return 37;
    NK_SPLINE* bs = pedge->bs0;
    for (int i = 0; i < pedge->nbs && bs; ++i, bs = bs->next) {
        const NK_MMBOX* b = bs->box;
        if (!b || !b->min || !b->max || b->max[0] < b->min[0] || b->max[1] < b->min[1] ||
            !bs->node0 || bs->dim != 2)
            return 38;
        const NK_NODE* ends[2] = {bs->node0, nk_bs_last_node(bs)};
        for (const NK_NODE* nd : ends) {
            if (!nd || !nd->Pw)
                return 38;
            // With rat -1 the node holds homogeneous coordinates, so the weight at index 2 is
            // divided out before the comparison with the box: Pw (4, 6, 2) is the point (2, 3).
            const double w = bs->rat == -1 ? nd->Pw[2] : 1.0;
            for (int c = 0; c < 2; ++c) {
                const double x = nd->Pw[c] / w;
                if (x < b->min[c] - nk_tol.eps || x > b->max[c] + nk_tol.eps)
                    return 38;
            }
        }
    }
    return 0;
}

// The tests go from links to geometry because the later ones need the earlier: the face and its
// surface must exist before points are evaluated on it, and the pedge's domain before its ends
// are. The first failure returns, so a code says nothing about the tests after it.
static int check(void* ob)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    if (nk_check_class_rec(te->rec, NK_POB1_ID, "NK_TEDGE", sizeof(NK_TEDGE)))
        return 1;
    if (!te->prev || !te->next)
        return 2;
    if (te->prev->next != te || te->next->prev != te)
        return 3;
    NK_FACE* face = nk_te_face(te);
    if (!face)
        return 4;
    // Exactly one of two twins holds the shared 3-D edge, and the two run in opposite directions
    // once each face's flipnorm is counted in.
    if (te->twin) {
        if (te->twin == te)
            return 5;
        if (te->edge && te->twin->edge)
            return 6;
        if (!te->edge && !te->twin->edge)
            return 7;
        NK_FACE* tf = nk_te_face(te->twin);
        if (!tf)
            return 8;
        if (direction(te, face) == direction(te->twin, tf))
            return 9;
    }
    if (!face->srf)
        return 10;
    if (nk_dim(face->srf) != 3)
        return 11;
    NK_CURVE* edge = nk_te_edge(te);
    // A missing 3-D edge is accepted only where nk_q_te_sing confirms a pole.
    if (!edge) {
        if (!nk_q_te_sing(te, 1, nullptr))
            return 12;
    } else {
        if (nk_check(edge) != 0)
            return 13;
        if (nk_dim(edge) != 3)
            return 14;
        if (nk_q_g1(edge) == 0)
            return 35;
    }
    if (!te->pedge)
        return 15;
    // The off and on calls must stay paired around this one check. The switch goes back on before
    // the result is looked at, so the return of 16 cannot leave it off.
    nk_bs_g1_check_off();
    const int pc = nk_check(te->pedge);
    nk_bs_g1_check_on();
    if (pc != 0)
        return 16;
    if (nk_dim(te->pedge) != 2)
        return 17;
    if (te->mono != 1)
        return 36;
    const int bx = pedge_boxes(te->pedge);
    if (bx)
        return bx;
    double pd[2], ed[2];
    if (nk_domain(te->pedge, pd) != 0)
        return 18;
    if (edge) {
        if (nk_domain(edge, ed) != 0)
            return 19;
        // The allowed parameter error grows with the length of the edge's domain. Under revedge
        // the domains mirror each other: a pedge on [0, 2] needs an edge on [-2, 0], which makes
        // both sums below zero.
        const double tol = nk_tol.sqrt_eps * std::fabs(ed[1] - ed[0]);
        if (te->revedge == 1) {
            if (std::fabs(pd[1] + ed[0]) > tol)
                return 20;
            if (std::fabs(pd[0] + ed[1]) > tol)
                return 21;
        } else {
            if (std::fabs(ed[0] - pd[0]) > tol)
                return 22;
            if (std::fabs(ed[1] - pd[1]) > tol)
                return 23;
        }
    }
    // Each end is computed by two routes: T through the tedge itself, with revedge or the pole
    // applied by eval, and S through the pedge and the surface. P holds the parameter points in
    // between.
    std::vector<double> T0 = scratch(te), T1 = scratch(te);
    std::vector<double> P0 = scratch(te->pedge), P1 = scratch(te->pedge);
    std::vector<double> S0 = scratch(face->srf), S1 = scratch(face->srf);
    if (nk_eval1_0(pd[0], te, T0.data()) < 0)
        return 24;
    if (nk_eval1_0_l(pd[1], te, T1.data()) < 0)
        return 25;
    if (nk_eval1_0(pd[0], te->pedge, P0.data()) < 0)
        return 26;
    if (nk_eval1_0_l(pd[1], te->pedge, P1.data()) < 0)
        return 27;
    if (nk_eval2_0(P0[0], P0[1], face->srf, S0.data()) < 0)
        return 28;
    if (nk_eval2_0(P1[0], P1[1], face->srf, S1.data()) < 0)
        return 29;
    const double tol = te->e_tol + te->pe_tol;
    // A practically zero tolerance falls back on nk_q_pt_eq. Otherwise the limit is the sum of
    // both tolerances, passed squared: 0.01 and 0.02 make 0.03, handed over as 0.0009.
    if (tol <= nk_tol.eps) {
        if (!nk_q_pt_eq(T0.data(), S0.data(), 3))
            return 30;
        if (!nk_q_pt_eq(T1.data(), S1.data(), 3))
            return 31;
    } else {
        if (!nk_q_pt_eq_eps2(T0.data(), S0.data(), tol * tol, 3))
            return 30;
        if (!nk_q_pt_eq_eps2(T1.data(), S1.data(), tol * tol, 3))
            return 31;
    }
    double dom[4];
    if (nk_domain(face->srf, dom) != 0)
        return 32;
    // dom holds the low u and v, then the high u and v. The margin follows the width of each
    // direction, so a domain 100 wide allows 100 times nk_tol.knot. The two end points are tested,
    // not the curve between them.
    const double mu = (dom[2] - dom[0]) * nk_tol.knot, mv = (dom[3] - dom[1]) * nk_tol.knot;
    for (const double* P : {P0.data(), P1.data()})
        if (P[0] < dom[0] - mu || P[0] > dom[2] + mu || P[1] < dom[1] - mv || P[1] > dom[3] + mv)
            return 32;
    // new_ob starts gcon at -1 and free_ob puts the surviving twin back to -1, which keeps a tedge
    // without twin within this rule.
    if (!te->twin && te->gcon > -1)
        return 33;
    if (te->gcon < -2 || te->gcon > 2)
        return 39;
    if (te->revedge < 0 || te->revedge > 1)
        return 40;
    // Negative results, where the interior could not be evaluated, end up as 44.
    switch (nk_te_interior(te)) {
    case 0: return 0;
    case 1: return 41;
    case 2: return 42;
    case 3: return 43;
    default: return 44;
    }
}

// ---- compare ---------------------------------------------------------------

static bool eq1(double a, double b)
{
    return nk_q_pt_eq(&a, &b, 1) != 0;
}

// Compares two optional objects: both missing is equal.
static bool same_ob(void* a, void* b)
{
    if (!a || !b)
        return !a && !b;
    return nk_compare(a, b) == 0;
}

// Links, owner and twin take no part, so tedges of different loops can be equal. The first
// difference found is the one reported.
static int compare(void* pa, void* pb)
{
    NK_TEDGE* a = (NK_TEDGE*)pa;
    NK_TEDGE* b = (NK_TEDGE*)pb;
    if (!eq1(a->e_tol, b->e_tol))
        return 1;
    if (!eq1(a->pe_tol, b->pe_tol))
        return 2;
    if (a->revedge != b->revedge)
        return 3;
    // A gcon of -1 on either side matches anything: -1 against 2 is no difference, 1 against 2 is.
    if (a->gcon != b->gcon && a->gcon != -1 && b->gcon != -1)
        return 4;
    if (a->mono != b->mono)
        return 5;
    // Going through nk_te_edge lets a tedge that borrows its twin's curve equal one that holds
    // such a curve itself.
    if (!same_ob(nk_te_edge(a), nk_te_edge(b)))
        return 6;
    if (!same_ob(a->pedge, b->pedge))
        return 7;
    return 0;
}

// ---- new, copy, free -------------------------------------------------------

static void* new_ob()
{
    // The new tedge is not yet in a ring; copy and read close next and prev on the tedge itself.
    NK_TEDGE* te = (NK_TEDGE*)nk_mem_alloc(sizeof(NK_TEDGE));
    if (!te)
        return nullptr;
    *te = NK_TEDGE{};
    te->rec = NK_TEDGE_ID;
    te->gcon = -1;
    return te;
}

// Duplicates the flags, the tolerances and the curves src holds itself. Owner and twin are not
// carried over, and a curve borrowed from the twin is not copied.
static void* copy(void* ob)
{
    NK_TEDGE* src = (NK_TEDGE*)ob;
    NK_TEDGE* te = (NK_TEDGE*)nk_new(NK_TEDGE_ID);
    if (!te)
        return nullptr;
    te->gcon = src->gcon;
    te->revedge = src->revedge;
    te->mono = src->mono;
    te->e_tol = src->e_tol;
    te->pe_tol = src->pe_tol;
    // The ring of one must be closed before the curves are copied, because a failed copy goes
    // through nk_free, and free_ob unlinks the tedge from its ring.
    te->next = te->prev = te;
    if ((src->edge && !(te->edge = (NK_CURVE*)nk_copy(src->edge))) ||
        (src->pedge && !(te->pedge = (NK_CURVE*)nk_copy(src->pedge)))) {
        nk_free((void**)&te);
        return nullptr;
    }
    return te;
}

// The order matters: the twin is detached first so that a shared edge has moved before the curves
// are freed, and the ring is mended before the memory goes back. A curve that fails to free turns
// the result into -1 but does not stop the rest.
static int free_ob(void** pob)
{
    NK_TEDGE* te = (NK_TEDGE*)*pob;
    NK_TEDGE* twin = te->twin;
    if (twin && twin != te) {
        // The back link is cleared only if it points here, so a twin already paired with another
        // tedge keeps that partner.
        if (twin->twin == te)
            twin->twin = nullptr;
        twin->gcon = -1;
        // The shared edge lives on with the twin.
        if (!twin->edge) {
            // The pointer must leave te, or the free below would release the curve the twin now
            // holds.
            twin->edge = te->edge;
            te->edge = nullptr;
        }
    }
    int rc = 0;
    if (te->edge && nk_free((void**)&te->edge) != 0)
        rc = -1;
    if (te->pedge && nk_free((void**)&te->pedge) != 0)
        rc = -1;
    // Leave the loop closed: the neighbours are joined and the loop's first
    // tedge moves on.
    nk_ring_unlink(te, te->owner ? (void**)&te->owner->te0 : nullptr);
    te->rec = 0;
    nk_mem_free(pob, sizeof(NK_TEDGE));
    return rc;
}

// ---- print, stream ---------------------------------------------------------

static int print(void* ob, int level)
{
    // Level 1 shows the fields, and higher levels add the curves held here, each printed one level
    // lower.
    NK_TEDGE* te = (NK_TEDGE*)ob;
    if (level < 1)
        return 0;
    nk_printf("tedge pointer: %X\n", nk_hex(te));
    nk_printf("->next         %X\n", nk_hex(te->next));
    nk_printf("->prev         %X\n", nk_hex(te->prev));
    nk_printf("->owner        %X\n", nk_hex(te->owner));
    nk_printf("->edge         %X\n", nk_hex(te->edge));
    nk_printf("->pedge        %X\n", nk_hex(te->pedge));
    nk_printf("->e_tol        %f\n", te->e_tol);
    nk_printf("->pe_tol       %f\n", te->pe_tol);
    nk_printf("->revedge      %d\n", te->revedge);
    nk_printf("->gcon         %d\n", te->gcon);
    nk_printf("->mono         %d\n", te->mono);
    nk_printf("->twin         %X\n", nk_hex(te->twin));
    if (level < 2)
        return 0;
    int rc = 0;
    double P[3];
    if (te->edge) {
        if (nk_print(te->edge, level - 1) != 0)
            rc = -1;
    } else if (!te->twin && nk_q_te_sing(te, 1, P)) {
        nk_printf("Singular twin edge at ( %g %g %g )\n", P[0], P[1], P[2]);
    }
    if (te->pedge && nk_print(te->pedge, level - 1) != 0)
        rc = -1;
    return rc;
}

static bool curve_like(const void* ob)
{
    return ob && nk_is_a(nk_ob_rec(ob), NK_POB1_ID);
}

// The stream holds a flag and curve for edge, the same for pedge, then revedge, gcon, mono, e_tol
// and pe_tol, and read depends on this order. Links, owner and twin are not stored, and an edge
// borrowed from the twin is written as flag 0.
static int write(void* ob, void* stream)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    // These tests come before the first output, so a refused tedge leaves nothing in the stream.
    // The form !(x >= 0) refuses NaN as well as negative tolerances.
    if ((te->edge && !curve_like(te->edge)) || (te->pedge && !curve_like(te->pedge)) ||
        te->gcon < -2 || te->gcon > 3 || !(te->e_tol >= 0) || !(te->pe_tol >= 0))
        return -1;
    if (nk_io_put_i32(stream, te->edge ? 1 : 0) != 0 || (te->edge && nk_write(te->edge, stream)))
        return -1;
    if (nk_io_put_i32(stream, te->pedge ? 1 : 0) != 0 ||
        (te->pedge && nk_write(te->pedge, stream)))
        return -1;
    if (nk_io_put_i32(stream, te->revedge) != 0 || nk_io_put_i32(stream, te->gcon) != 0 ||
        nk_io_put_i32(stream, te->mono ? 1 : 0) != 0 || nk_io_put_f64(stream, te->e_tol) != 0 ||
        nk_io_put_f64(stream, te->pe_tol) != 0)
        return -1;
    return 0;
}

// A flagged curve of the stream: it must be a curve of dimension dim (the
// loop and face code evaluates pedges into 2 and edges into 3 doubles). 0
// with *out NULL for flag 0.
static int read_curve(void* stream, int dim, NK_CURVE** out)
{
    int32_t flag;
    if (nk_io_get_i32(stream, &flag) != 0 || flag < 0 || flag > 1)
        return -1;
    // *out is not touched here, so a null result depends on the caller's pointer being null
    // beforehand.
    if (!flag)
        return 0;
    void* c = nk_read(stream);
    if (!c || nk_ob_rec(c) != NK_CURVE_ID || nk_dim(c) != dim) {
        nk_free(&c);
        return -1;
    }
    *out = (NK_CURVE*)c;
    return 0;
}

// A curve attached before a later failure stays in te and is released with it. The numbers go into
// locals first, so a bad one leaves all five fields as they were.
static int read(void* stream, void* ob)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    te->next = te->prev = te;
    if (read_curve(stream, 3, &te->edge) != 0 || read_curve(stream, 2, &te->pedge) != 0)
        return -1;
    int32_t revedge, gcon, mono;
    double e_tol, pe_tol;
    if (nk_io_get_i32(stream, &revedge) != 0 || nk_io_get_i32(stream, &gcon) != 0 || gcon < -2 ||
        gcon > 3 || nk_io_get_i32(stream, &mono) != 0 || mono < 0 || mono > 1 ||
        nk_io_get_f64(stream, &e_tol) != 0 || !(e_tol >= 0) ||
        nk_io_get_f64(stream, &pe_tol) != 0 || !(pe_tol >= 0))
        return -1;
    te->revedge = revedge;
    te->gcon = gcon;
    te->mono = mono;
    te->e_tol = e_tol;
    te->pe_tol = pe_tol;
    return 0;
}

// ---- links, size, hook -----------------------------------------------------

static void* next(void* ob) { return ((NK_TEDGE*)ob)->next; }
static void* prev(void* ob) { return ((NK_TEDGE*)ob)->prev; }
static void* owner(void* ob) { return ((NK_TEDGE*)ob)->owner; }

// Index 2 yields the twin, but count reports 2, so a walk bounded by count visits the curves and
// does not cross to the twin.
static void* child(void* ob, int i)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    switch (i) {
    case 0: return te->edge;
    case 1: return te->pedge;
    case 2: return te->twin;
    default: return nullptr;
    }
}

static int count(void*) { return 2; }

// Counts only curves held here, so adding up both twins counts their shared 3-D curve once.
static int nbytes(void* ob)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    int total = (int)sizeof(NK_TEDGE);
    if (te->edge)
        total += nk_nbytes(te->edge);
    if (te->pedge)
        total += nk_nbytes(te->pedge);
    return total;
}

// Gives the dimension of the points eval produces; -1 means there is neither a 3-D curve nor a
// surface to take it from.
static int dim_of(void* ob)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    NK_CURVE* edge = nk_te_edge(te);
    if (edge)
        return nk_dim(edge);
    NK_FACE* face = nk_te_face(te);
    return face && face->srf ? nk_dim(face->srf) : -1;
}

static int app_hook(void* ob)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    if (dim_of(ob) < 1)
        return -1;
    NK_CURVE* edge = nk_te_edge(te);
    if (edge)
        return nk_app_hook(edge);
    // A singular tedge shows its pole: the point at the middle of its
    // domain, passed on as a point object that borrows the coordinates.
    const int d = dim_of(ob);
    double dom[2];
    if (nk_domain(te, dom) != 0)
        return -1;
    // Up to 10 coordinates stay on the stack. The heap vector is declared at this level because
    // its memory must outlive the hook call below.
    double local[10];
    std::vector<double> heap;
    double* P = local;
    if (d > 10) {
        heap.assign((size_t)d, 0.0);
        P = heap.data();
    }
    if (nk_eval1_0((dom[0] + dom[1]) / 2, te, P) < 0)
        return -1;
    NK_POINT* pt = nk_bld_pt(d, P);
    if (!pt)
        return -1;
    const int rc = nk_app_hook(pt);
    // The point must let go of the coordinates before it is freed, since P is local storage that
    // nk_free must not release.
    pt->dim = 0;
    pt->array = nullptr;
    nk_free((void**)&pt);
    return rc;
}

// ---- geometric level -------------------------------------------------------

static NK_MMBOX* box(void* ob)
{
    // A tedge keeps no box of its own, so a singular one has none, and requests to set or rebuild
    // a box are refused with -1.
    NK_CURVE* edge = nk_te_edge((NK_TEDGE*)ob);
    return edge ? nk_ob_box(edge) : nullptr;
}

static int no_rebox(void*) { return -1; }

static int box_pts(void* ob, double* min, double* max)
{
    NK_CURVE* edge = nk_te_edge((NK_TEDGE*)ob);
    return edge ? nk_ob_box_pts(edge, min, max) : -1;
}

static int no_set_box(void*, const double*, const double*) { return -1; }

static int mirror(void* ob, const double* P, const double* N)
{
    // The twin without the curve returns 0 and does nothing, so mirroring both twins moves the
    // shared curve once. The pedge lies in parameter space and stays put.
    NK_TEDGE* te = (NK_TEDGE*)ob;
    return te->edge ? nk_mirror(te->edge, P, N) : 0;
}

// The tolerances are lengths in model space: a transform that stretches the
// model stretches them alike, so that a model scaled up keeps its edges
// within their tolerances and one scaled down does not keep tolerances the
// size of the whole model. k is the largest stretch; 1 (a turn, a move)
// leaves them as they were.
static void scale_tols(NK_TEDGE* te, double k)
{
    // Phrased so that a NaN factor also returns early. A factor of 2 turns a tolerance of 0.01
    // into 0.02.
    if (!(std::fabs(k - 1) > 1e-12) || !std::isfinite(k))
        return;
    te->e_tol *= k;
    te->pe_tol *= k;
}

static int scale(void* ob, const double* P, double s)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    const int r = te->edge ? nk_scale(te->edge, P, s) : 0;
    // Lengths grow by the absolute value, so s = -3 triples the tolerances. This is done even when
    // the twin holds the curve, because each tedge has its own tolerances.
    scale_tols(te, std::fabs(s));
    return r;
}

// A bound of the largest stretch of the d x d linear part A of rows M: the
// square root of the largest row sum of |A^T A| (which bounds its largest
// eigenvalue), exact for a turn times a scale and never below the stretch.
static double stretch(double** M, int d)
{
    double most = 0;
    for (int i = 0; i < d; ++i) {
        double row = 0;
        for (int j = 0; j < d; ++j) {
            double g = 0;
            // Multiplies columns i and j of A. For rows (1, 1) and (0, 1) the product matrix has
            // rows (1, 1) and (1, 2); the largest row sum is 3, giving 1.732 as bound for a true
            // stretch of about 1.618.
            for (int k = 0; k < d; ++k)
                g += M[k][i] * M[k][j];
            row += std::fabs(g);
        }
        most = std::fmax(most, row);
    }
    return std::sqrt(most);
}

static int xform(void* ob, double** M)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    const int r = te->edge ? nk_xform(te->edge, M) : 0;
    // A dimension that is unknown or above 3 leaves the tolerances unscaled.
    const int d = nk_dim(ob);
    if (d >= 1 && d <= 3)
        scale_tols(te, stretch(M, d));
    return r;
}

static int translate(void* ob, const double* V)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    return te->edge ? nk_translate(te->edge, V) : 0;
}

// ---- parametric and curve level --------------------------------------------

static int nearest(void* ob, const double* P, double* t)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    NK_CURVE* edge = nk_te_edge(te);
    if (edge) {
        const int rc = nk_pt_param(edge, P, t);
        if (te->revedge)
            *t = -*t;
        return rc;
    }
    double pd[2];
    // Every parameter of a pole gives the same point, so the start of the pedge's domain is
    // returned without looking at P.
    if (nk_q_te_sing(te, 1, nullptr) == 0 || !te->pedge || nk_domain(te->pedge, pd) != 0)
        return -1;
    *t = pd[0];
    return 0;
}

static int domain(void* ob, double* dom)
{
    // The pedge decides the domain even when a 3-D edge exists; check codes 20 to 23 hold the edge
    // to the same range, mirrored under revedge.
    NK_TEDGE* te = (NK_TEDGE*)ob;
    return te->pedge ? nk_domain(te->pedge, dom) : -1;
}

static int on_ob(void* ob, const double* P, double tol, double* t)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    NK_CURVE* edge = nk_te_edge(te);
    if (edge) {
        const int rc = nk_q_on_ob(edge, P, tol, t);
        // The parameter is turned round only on a hit; for lower results *t stays as nk_q_on_ob
        // left it.
        if (te->revedge && rc >= 1)
            *t = -*t;
        return rc;
    }
    if (dim_of(ob) < 3)
        return -1;
    double Q[3], pd[2];
    if (!nk_q_te_sing(te, 1, Q) || !te->pedge || nk_domain(te->pedge, pd) != 0)
        return -1;
    *t = pd[0];
    return nk_q_pt_eq_eps2(P, Q, tol * tol, 3) ? 1 : 0;
}

static int classify(void* ob, double t)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    NK_CURVE* edge = nk_te_edge(te);
    double dom[2];
    void* c = edge ? (void*)edge : (void*)te->pedge;
    if (!c || nk_domain(c, dom) != 0)
        return -1;
    return nk_classify_range(dom[0], dom[1], t);
}

static int eval(double t, void* ob, int side, int nd, double** P)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    NK_CURVE* edge = nk_te_edge(te);
    if (edge) {
        if (te->revedge) {
            // Moving forward on the tedge is moving backward on the edge, so nearing t from below
            // means nearing -t from above. Hence side changes as well, and a side of 0 becomes -1.
            t = -t;
            side = side < 0 ? 1 : -1;
        }
        const int rc = nk_eval1(t, edge, side, nd, P);
        if (te->revedge && rc >= 0) {
            const int d = nk_dim(edge);
            // Differentiating C(-t) brings out a factor of -1 per order, so orders 1, 3, 5 change
            // sign and even ones do not: a first derivative (2, 0, 0) becomes (-2, 0, 0).
            for (int k = 1; k <= nd; k += 2)
                if (P[k])
                    nk_v_neg(P[k], P[k], d);
        }
        return rc;
    }
    const int d = dim_of(ob);
    // nk_q_te_sing writes the pole into P[0], which is why P[0] is required here. The point does
    // not move with t, so the derivatives are zero.
    if (d < 1 || !P[0] || !nk_q_te_sing(te, 1, P[0]))
        return -1;
    for (int k = 1; k <= nd; ++k)
        if (P[k])
            nk_v_zero(P[k], d);
    return 0;
}

static int nspans(void* ob)
{
    NK_CURVE* edge = nk_te_edge((NK_TEDGE*)ob);
    return edge ? nk_nspans1(edge) : 0;
}

static int spans(void* ob, double* t)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    NK_CURVE* edge = nk_te_edge(te);
    if (!edge)
        return -1;
    const int k = nk_spans1(edge, t);
    // Negation reverses the order, so the values also swap ends: -2, -0.5, 0 becomes 0, 0.5, 2.
    // The test i <= j makes sure the middle value of an odd count is negated too.
    if (k > 0 && te->revedge)
        for (int i = 0, j = k - 1; i <= j; ++i, --j) {
            const double a = t[i], b = t[j];
            t[i] = -b;
            t[j] = -a;
        }
    return k;
}

static void* split1(void* ob, double t)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    int err = 0;
    // prev is read after the split, so the result is the tedge that then stands before te in the
    // ring.
    nk_te_split(t, te, &err);
    return err ? nullptr : te->prev;
}

static NK_CLASS_REC rec;

void nk_reg_tedge(NK_CLASS_REC** table)
{
    // The table keeps the address of this record, which is why rec is static rather than local.
    rec = NK_CLASS_REC{
        .parent = NK_POB1_ID, .name = "NK_TEDGE", .size = sizeof(NK_TEDGE), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = next, .prev = prev, .owner = owner, .child = child, .count = count,
        .nbytes = nbytes, .app_hook = app_hook,
        .box = box, .rebox = no_rebox, .box_pts = box_pts, .set_box = no_set_box, .dim = dim_of, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate,
        .nearest = nearest, .domain = domain, .pdim = 1, .on_ob = on_ob, .classify = classify, .eval1 = eval,
        .nspans1 = nspans, .spans1 = spans, .split1 = split1};
    table[NK_TEDGE_ID] = &rec;
}
