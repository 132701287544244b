// nk_conic_prop: the conic kind of a degree-2 span (line, parabola,
// circle, ellipse, hyperbola) from its control triangle and weights, and
// the centre and radius of a circular span, and the chord frame and
// sagitta of an arc.

#include <cmath>
#include <cstring>
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_num.h"

// Classifies the quadratic span at a spline's current node and derives the geometry of circular
// ones. The analysis copies the control triangle and weights into a record and returns 0 for no
// answer, 1 line, 2 parabola, 3 circle, 4 ellipse or 5 hyperbola. The circle query fills or reuses
// such a record and takes centre, radius and normal from it. The arc frame works apart from the
// record, straight from the nodes, and assumes a circular arc without testing for one.
int nk_bs_conic_span(NK_SPLINE* bs, NK_CONIC_SPAN* rec)
{
    if (!rec)
        return 0;
    // Every answer leaves the record cleared of what it held before: a
    // caller that reads it back (nk_bs_circ_prop reuses a record keyed by
    // its spline and node) finds no stale analysis.
    std::memset(rec, 0, sizeof *rec);
    if (!bs)
        return 0;
    if (bs->m == 1)
        return 1;
    if (bs->m != 2 || bs->dim < 1 || bs->dim > 3 || !bs->node)
        return 0;
    NK_SPLINE* bez = nullptr;
    const NK_SPLINE* sp = bs;
    NK_NODE* first = bs->node0;
    // With several spans, the current one is cut out as a separate Bezier piece, which this
    // function must free on each way out.
    if (bs->n > 1) {
        bez = nk_bs_get_bez(bs, nullptr);
        if (!bez)
            return 0;
        sp = bez;
        first = bez->node0;
    }
    if (!first || !first->next || !first->next->next || !first->t || !first->next->t) {
        nk_bs_bez_free(&bez);
        return 0;
    }
    const int dim = bs->dim;
    rec->dim = dim;
    rec->bs = bs;
    rec->node = bs->node;
    rec->t0 = *first->t;
    rec->t1 = *first->next->t;
    const NK_NODE* p = sp->node0;
    double* P[3] = {rec->P0, rec->P1, rec->P2};
    double* w[3] = {&rec->w0, &rec->w1, &rec->w2};
    for (int i = 0; i < 3; ++i, p = p->next) {
        nk_v_copy(p->Pw, P[i], dim);
        *w[i] = sp->rat == 1 ? p->Pw[dim] : 1.0;
    }
    nk_bs_bez_free(&bez);
    nk_v_sub(rec->P0, rec->P1, rec->A, dim);
    nk_v_sub(rec->P2, rec->P1, rec->B, dim);
    rec->aa = nk_v_dot(rec->A, rec->A, dim);
    rec->ab = nk_v_dot(rec->A, rec->B, dim);
    rec->bb = nk_v_dot(rec->B, rec->B, dim);
    rec->det = rec->ab * rec->ab - rec->aa * rec->bb;
    // det is minus the squared area spanned by A and B, so collinear control points stop here. The
    // negated test also rejects NaN.
    if (!(std::fabs(rec->det) >= nk_tol.eps10))
        return 0;
    rec->l = rec->aa - 2 * rec->ab + rec->bb;
    rec->l4 = rec->l + 4 * rec->ab;
    rec->m = rec->w0 * rec->w2 / (4 * rec->w1 * rec->w1);
    // The sign of o decides the kind: with end weights 1, a middle weight of 1 gives m = 1/4 and o
    // = 0, a parabola; 2 gives o = -3/4, a hyperbola.
    rec->o = 4 * rec->m - 1;
    rec->gram = rec->aa * rec->bb - rec->ab * rec->ab;
    rec->h = rec->ab + rec->l * rec->m;
    rec->g = rec->gram * rec->o;
    if (dim == 3) {
        nk_v_cross(rec->A, rec->B, rec->N);
        if (!(nk_v_len(rec->N, 3) >= nk_tol.eps))
            return 0;
        nk_v_unit(rec->N, 3);
    } else {
        const double c = dim == 2 ? rec->A[0] * rec->B[1] - rec->A[1] * rec->B[0] : 0.0;
        nk_v_set3(rec->N, 0, 0, c > 0 ? 1.0 : -1.0);
    }
    const double tol = 1e-12;
    // A circle has g equal to h squared. Quarter circle (1,0), (1,1), (0,1) with middle weight
    // sqrt(1/2): l = 2, m = 1/2, o = 1, gram = 1, h = 1, g = 1, so type 3.
    if (rec->o > tol)
        rec->type = std::fabs(1 - rec->g / (rec->h * rec->h)) >= tol ? 4 : 3;
    else if (rec->o < -tol)
        rec->type = 5;
    else
        rec->type = 2;
    return rec->type;
}

int nk_bs_conic_type(NK_SPLINE* bs)
{
    NK_CONIC_SPAN rec;
    return nk_bs_conic_span(bs, &rec);
}

int nk_bs_circ_prop(NK_SPLINE* bs, NK_CONIC_SPAN* rec, double* C, double* r, double* N)
{
    NK_CONIC_SPAN local{};
    if (!rec)
        rec = &local;
    // A record of the span already analysed is reused; the local one is
    // always filled first.
    if (rec == &local || !bs || rec->bs != bs || rec->node != bs->node)
        if (nk_bs_conic_span(bs, rec) != 3)
            return 0;
    // A reused record may hold another kind, or type 0 from an analysis that stopped early.
    if (rec->type != 3)
        return 0;
    const int dim = rec->dim;
    double U[3] = {0, 0, 0}, D[3];
    // U is the part of B square to the tangent A, so the centre lies on the line from P0 along U.
    // As A and B are equally long on a circle, B.D is half the squared chord, which gives r = B.D
    // / B.U.
    nk_v_lin2(1.0, rec->B, -rec->ab / rec->aa, rec->A, U, dim);
    if (!nk_v_unit(U, dim))
        nk_v_zero(U, dim);
    nk_v_sub(rec->P2, rec->P0, D, dim);
    const double bu = nk_v_dot(rec->B, U, dim);
    if (bu == 0.0)
        return 0;
    *r = nk_v_dot(rec->B, D, dim) / bu;
    nk_v_add_sc(rec->P0, *r, U, C, dim);
    nk_v_copy(rec->N, N, 3);
    return 1;
}

int nk_bs_arc_frame(NK_SPLINE* bs, double* P0, double* U, double* T, double* chord,
                    double* sagitta, double* N)
{
    if (!bs || bs->m != 2 || !bs->node0 || !bs->noden || !bs->noden->next || bs->dim < 1)
        return 0;
    const NK_NODE* nodes[3] = {bs->node0, bs->noden, bs->noden->next};
    // Zero filled, so a planar spline can use the 3D vector calls below.
    double P[3][3] = {};
    const int dim = bs->dim < 3 ? bs->dim : 3;
    for (int i = 0; i < 3; ++i) {
        if (!nodes[i]->Pw)
            return 0;
        const double w = bs->rat == -1 ? nodes[i]->Pw[bs->dim] : 1.0;
        if (w == 0.0)
            return 0;
        for (int c = 0; c < dim; ++c)
            P[i][c] = nodes[i]->Pw[c] / w;
    }
    double M[3], D[3];
    nk_v_mid(P[0], P[2], M, 3);
    // With half chord c and apex height h, the radius is c * sqrt(c2 / h2 + 1) and the centre lies
    // c2 / h from the chord; the sagitta is their difference. A unit quarter circle has c2 = h2 =
    // 0.5, giving 1 - 0.7071 = 0.2929.
    const double c2 = nk_v_dist_sq(M, P[0], 3), h2 = nk_v_dist_sq(M, P[1], 3);
    if (!(c2 >= nk_tol.eps) || !(h2 >= nk_tol.eps))
        return 0;
    nk_v_sub(P[1], M, T, 3);
    nk_v_sub(P[2], P[0], D, 3);
    const double tl = nk_v_len(T, 3), cl = nk_v_len(D, 3);
    if (!(tl >= nk_tol.eps) || !(cl >= nk_tol.eps))
        return 0;
    nk_v_scale(1.0 / tl, T, T, 3);
    nk_v_scale(1.0 / cl, D, U, 3);
    *chord = cl;
    *sagitta = std::sqrt(c2) * std::sqrt(c2 / h2 + 1) - c2 / std::sqrt(h2);
    if (dim == 3)
        nk_v_cross(U, T, N);
    else
        nk_v_set3(N, 0, 0, 1);
    nk_v_copy(P[0], P0, 3);
    return 1;
}
