// nk_te_misc: accessors of trimmed edges that hide which twin owns the 3-D
// edge, the walk to the neighbours that have one, and the recognition of
// trimmed edges that run along a pole of their surface.
#include "kernel/nk.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/objects/nk_q_tol.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Answers questions about a trimmed edge by following its links to the face, the surface and the
// 3-D edge. The neighbour walk uses these lookups to pass over edges that have no 3-D edge, and
// the pole test uses them to find the surface whose parameter ranges it compares with the ends of
// the edge's parameter curve.
NK_CURVE* nk_te_pedge(NK_TEDGE* te)
{
    return te ? te->pedge : nullptr;
}

NK_FACE* nk_te_face(NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

NK_SURFACE* nk_face_srf(NK_FACE* face)
{
    return face ? face->srf : nullptr;
}

NK_CURVE* nk_te_edge(NK_TEDGE* te)
{
    if (!te)
        return nullptr;
    if (te->edge)
        return te->edge;
    return te->twin ? te->twin->edge : nullptr;
}

static NK_TEDGE* walk_nonsing(NK_TEDGE* te, bool forward)
{
    NK_FACE* face = nk_te_face(te);
    if (!face)
        return nullptr;
    // On a flipped face the loop's links run against the face's orientation, so the direction is
    // swapped.
    if (face->flipnorm)
        forward = !forward;
    NK_TEDGE* p = te;
    for (;;) {
        NK_TEDGE* q = forward ? p->next : p->prev;
        if (!q)
            return p;
        p = q;
        // Returning to te ends the walk even if te has no 3-D edge; otherwise a closed loop
        // without any would never finish.
        if (p == te || nk_te_edge(p))
            return p;
    }
}

NK_TEDGE* nk_te_next_nonsing(NK_TEDGE* te)
{
    return walk_nonsing(te, true);
}

NK_TEDGE* nk_te_prev_nonsing(NK_TEDGE* te)
{
    return walk_nonsing(te, false);
}

// The test is relative with a floor of 1, so at an eps of 2^-52 values near 1 match when they
// differ by up to about 2e-8.
static bool eq1(double a, double b)
{
    return nk_q_pt_eq(&a, &b, 1) != 0;
}

int nk_q_te_sing(NK_TEDGE* te, int match, double* P)
{
    if (!te || te->twin || nk_te_edge(te))
        return 0;
    NK_SURFACE* srf = nk_face_srf(nk_te_face(te));
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    // The parameter curve must be one straight, plain 2-D segment.
    const NK_CURVE* pc = te->pedge;
    const NK_SPLINE* bs = pc ? pc->bs0 : nullptr;
    if (!bs || bs->next != bs || bs->m != 1 || bs->n != 1 || bs->dim != 2 || bs->rat != 0)
        return 0;
    const NK_NODE* a = bs->node0;
    const NK_NODE* b = a ? a->next : nullptr;
    if (!a || !b || !a->Pw || !b->Pw || !a->t || !bs->noden || !bs->noden->t)
        return 0;
    const double us = a->Pw[0], vs = a->Pw[1], ue = b->Pw[0], ve = b->Pw[1];
    const double t0 = *a->t, t1 = *bs->noden->t;
    const double umin = *srf->node0->u, umax = *srf->noden->u;
    const double vmin = *srf->node0->v, vmax = *srf->noden->v;
    const double tu = 1e-10 * (umax - umin), tv = 1e-10 * (vmax - vmin);
    int side = 0;
    if (std::fabs(us - ue) > tu && std::fabs(vs - ve) <= tv) {
        // With match set, u must follow the curve parameter along v min and run against it along v
        // max. Over 0 to 1, a segment from (1, 1) to (0, 1) has us = t1 and ue = t0, which gives
        // 3.
        if (std::fabs(vs - vmin) <= tv && nk_q_srf_pole(srf, 0))
            side = !match || (eq1(us, t0) && eq1(ue, t1)) ? 1 : 0;
        else if (std::fabs(vs - vmax) <= tv && nk_q_srf_pole(srf, 2))
            side = !match || (eq1(us, t1) && eq1(ue, t0)) ? 3 : 0;
    } else if (std::fabs(us - ue) <= tu) {
        if (std::fabs(us - umin) <= tu && nk_q_srf_pole(srf, 3))
            side = !match || (eq1(vs, t1) && eq1(ve, t0)) ? 4 : 0;
        else if (std::fabs(us - umax) <= tu && nk_q_srf_pole(srf, 1))
            side = !match || (eq1(vs, t0) && eq1(ve, t1)) ? 2 : 0;
    }
    if (side) {
        // Holds at least three doubles because the copy to P reads three whatever srf->dim is.
        std::vector<double> pole((size_t)std::max(srf->dim, 3), 0.0);
        // This query writes to the surface: srf->node is set back to the first node before
        // evaluating.
        srf->node = srf->node0;
        nk_eval_srf_pt(us, vs, srf, pole.data());
        if (P)
            nk_v_copy(pole.data(), P, 3);
    }
    return side;
}
