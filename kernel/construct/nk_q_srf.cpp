// nk_q_srf: read-only questions about a surface's sides: the multiplicity
// of a side's end knot, whether a side collapses to one point (a pole) or
// has coincident control points, clamped ends, periodic directions, the
// one-patch form, the pole side of a parameter point, knots under a
// parameter, and planarity.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_q_tol.h"

#include <cmath>
#include <vector>

// Answers questions about a surface and its four sides by walking the linked net of control nodes.
// Sides 0 and 2 are the low and high v ends, sides 3 and 1 the low and high u ends. Stored pole
// flags outrank geometry; without them a side counts as a pole when its end knot has full
// multiplicity and its control points coincide. The query for a parameter point builds on that
// pole test, and the planar query takes a plane at the middle of the domain and checks the net
// against it. Knot queries move the surface's current node for a moment and then restore it.
int nk_srf_side_mult(const NK_SURFACE* srf, int side)
{
    if (!srf || !srf->node0 || !srf->noden || side < 0 || side > 3)
        return 0;
    const NK_SNODE* p = side == 0 || side == 3 ? srf->node0 : srf->noden;
    int n = 0;
    // Steps outward from the end node while the neighbour uses the same knot cell, compared by
    // address. The end node itself is counted, so the result is at least 1.
    for (const NK_SNODE* q = p; q; ++n) {
        const NK_SNODE* r = side == 0 ? q->vprev : side == 1 ? q->unext : side == 2 ? q->vnext
                                                                                    : q->uprev;
        const bool same = r && (side % 2 == 0 ? r->v == p->v : r->u == p->u);
        q = same ? r : nullptr;
    }
    return n;
}

// The flag of a side's kind marks it when it is 3 or names the side.
static bool flag_marks(const NK_SURFACE* srf, int side)
{
    const int flag = side % 2 == 0 ? srf->polev : srf->poleu;
    // The low sides 0 and 3 answer to flag value 1 and the high sides 1 and 2 to value 2: polev =
    // 2 marks side 2 alone, polev = 3 marks sides 0 and 2.
    const int want = side == 0 || side == 3 ? 1 : 2;
    return flag == 3 || flag == want;
}

// Pole tolerance of a surface as a distance: the box diagonal times 2^-52,
// the distance tolerance without a box.
static double pole_tol(const NK_SURFACE* srf)
{
    const NK_MMBOX* b = srf->box;
    // A box whose max lies below its min in the first coordinate is treated as if there were none.
    if (b && b->min && b->max && b->max[0] >= b->min[0])
        return nk_v_dist(b->min, b->max, srf->dim) * nk_tol.eps;
    return nk_tol.dist;
}

// The first control point of a side's row (sides 0, 2) or column (1, 3).
static const NK_SNODE* side_start(const NK_SURFACE* srf, int side)
{
    if (side == 1)
        return nk_srf_side_snode(srf, 3, 1);
    if (side == 2)
        return nk_srf_side_snode(srf, 1, 3);
    return srf->node0;
}

// A control point in plain coordinates: homogeneous points divided by
// their weight (a zero weight is left alone).
static void euclid(const NK_SURFACE* srf, const double* Pw, double* out)
{
    const int dim = srf->dim;
    const bool hom = srf->ratu == -1 || srf->ratv == -1;
    const double w = hom && Pw[dim] != 0 ? Pw[dim] : 1.0;
    for (int c = 0; c < dim; ++c)
        out[c] = Pw[c] / w;
}

int nk_q_srf_pole(const NK_SURFACE* srf, int side)
{
    if (!srf || side < 0 || side > 3 || !srf->node0 || !srf->noden)
        return 0;
    // Once either flag is set the flags speak for all four sides, and an unmarked side is no pole
    // even if its points coincide.
    if (srf->poleu || srf->polev)
        return flag_marks(srf, side) ? 1 : 0;
    // Below full multiplicity the outer control points do not lie on the side itself, so their
    // coinciding would not show that the side is a point.
    if (nk_srf_side_mult(srf, side) < (side % 2 == 0 ? srf->mv : srf->mu))
        return 0;
    const int dim = srf->dim;
    double tol2 = 1e-12;
    const NK_MMBOX* b = srf->box;
    // The tolerance is squared: a box diagonal of 10 gives 100 * 2^-52, about 2.2e-14, which is a
    // distance of about 1.5e-7. That is far wider than what pole_tol gives for the same box.
    if (b && b->min && b->max && b->max[0] >= b->min[0])
        tol2 = nk_v_dist_sq(b->min, b->max, dim) * nk_tol.eps;
    // The side's row or column, from its first control point on.
    const NK_SNODE* p = side_start(srf, side);
    if (!p || !p->Pw)
        return 0;
    std::vector<double> first((size_t)dim), q((size_t)dim);
    euclid(srf, p->Pw, first.data());
    // Each point is compared with the first and not with its neighbour, so small steps cannot add
    // up along the side.
    for (const NK_SNODE* r = p; r && r->Pw; r = side % 2 == 0 ? r->unext : r->vnext) {
        euclid(srf, r->Pw, q.data());
        if (nk_v_dist_sq(first.data(), q.data(), dim) > tol2)
            return 0;
    }
    return 1;
}

// Periodic in a direction: form 2 with cells of their own on the outer
// columns (rows), the knot vector continuing past both ends.
static int q_periodic(const NK_SURFACE* srf, bool along_u)
{
    if (!srf || !srf->node0 || !srf->noden || (along_u ? srf->formu : srf->formv) != 2)
        return 0;
    const int m = along_u ? srf->mu : srf->mv;
    const NK_SNODE* a = along_u ? srf->node0->uprev : srf->node0->vprev;
    const NK_SNODE* b = along_u ? srf->noden->unext : srf->noden->vnext;
    // The m - 1 nodes beyond each end must not share the end's knot cell, as they would at a
    // clamped end. A null neighbour raises no objection, and m = 1 has nothing to check.
    for (int k = 1; k < m; ++k) {
        if ((a && (along_u ? a->u == srf->node0->u : a->v == srf->node0->v)) ||
            (b && (along_u ? b->u == srf->noden->u : b->v == srf->noden->v)))
            return 0;
        a = a ? (along_u ? a->uprev : a->vprev) : nullptr;
        b = b ? (along_u ? b->unext : b->vnext) : nullptr;
    }
    return 1;
}

int nk_srf_q_uperiodic(const NK_SURFACE* srf)
{
    return q_periodic(srf, true);
}

int nk_srf_q_vperiodic(const NK_SURFACE* srf)
{
    return q_periodic(srf, false);
}

// 1 when the m - 1 lines beyond each domain end share that end's cell.
static int clamped(const NK_SURFACE* srf, bool u)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    const int m = u ? srf->mu : srf->mv;
    // For degree 1 there are no m - 1 outer lines to look at, so the ends count as clamped.
    if (m == 1)
        return 1;
    // Cells are compared by address, so equal knot values stored separately do not make a clamped
    // end.
    auto cell = [&](const NK_SNODE* p) { return u ? p->u : p->v; };
    const NK_SNODE* p = srf->node0;
    for (int i = 0; i < m - 1; ++i) {
        p = u ? p->uprev : p->vprev;
        if (!p || cell(p) != cell(srf->node0))
            return 0;
    }
    p = srf->noden;
    for (int i = 0; i < m - 1; ++i) {
        p = u ? p->unext : p->vnext;
        if (!p || cell(p) != cell(srf->noden))
            return 0;
    }
    return 1;
}

int nk_srf_q_uclamp(const NK_SURFACE* srf)
{
    return clamped(srf, true);
}

int nk_srf_q_vclamp(const NK_SURFACE* srf)
{
    return clamped(srf, false);
}

int nk_q_srf_bezier(const NK_SURFACE* srf)
{
    if (!srf || srf->nu != 1 || srf->nv != 1)
        return 0;
    // Power types hold coefficients and not control points, so they are ruled out before the knots
    // are looked at. NK_BEZIER01 is accepted by its tag, and other types must be clamped in both
    // directions.
    if (srf->stype == NK_POWER || srf->stype == NK_POWER01)
        return 0;
    if (srf->stype == NK_BEZIER01)
        return 1;
    return nk_srf_q_uclamp(srf) && nk_srf_q_vclamp(srf) ? 1 : 0;
}

int nk_q_srf_side_coinc_tol(const NK_SURFACE* srf, int side, double tol)
{
    // A side flagged as a pole answers 0, because its coincident points are already accounted for
    // by the flag.
    if (!srf || side < 0 || side > 3 || !srf->node0 || !srf->noden || flag_marks(srf, side))
        return 0;
    const int dim = srf->dim;
    const bool hom = srf->ratu == -1 || srf->ratv == -1;
    const NK_SNODE* p = side_start(srf, side);
    std::vector<double> a((size_t)dim), b((size_t)dim);
    bool have = false;
    for (const NK_SNODE* r = p; r && r->Pw; r = side % 2 == 0 ? r->unext : r->vnext) {
        // A weight near zero leaves no plain point to compare, so it is reported as a coincidence
        // before the division.
        if (hom && std::fabs(r->Pw[dim]) <= nk_tol.eps)
            return 1;
        const double w = hom ? r->Pw[dim] : 1.0;
        for (int c = 0; c < dim; ++c)
            b[c] = r->Pw[c] / w;
        // Only neighbours along the side are compared; two equal points with a different one
        // between them are not reported.
        if (have && nk_q_pt_eq_eps(a.data(), b.data(), tol, dim))
            return 1;
        // The swap makes the present point the previous one for the next step, and the old vector
        // is overwritten there.
        a.swap(b);
        have = true;
    }
    return 0;
}

int nk_q_srf_side_coinc(const NK_SURFACE* srf, int side)
{
    if (!srf)
        return 0;
    return nk_q_srf_side_coinc_tol(srf, side, pole_tol(srf));
}

int nk_q_srf_side_end_coinc(const NK_SURFACE* srf, int side)
{
    if (!srf || side < 0 || side > 3 || !srf->node0 || !srf->noden)
        return 0;
    // Here a flagged pole answers 1, the opposite of nk_q_srf_side_coinc_tol.
    if (flag_marks(srf, side))
        return 1;
    if (nk_srf_side_mult(srf, side) < (side % 2 == 0 ? srf->mv : srf->mu))
        return 0;
    const NK_SNODE* p = side_start(srf, side);
    if (!p || !p->Pw)
        return 0;
    const int dim = srf->dim;
    const bool along_u = side % 2 == 0;
    std::vector<const NK_SNODE*> line;
    for (const NK_SNODE* r = p; r && r->Pw; r = along_u ? r->unext : r->vnext)
        line.push_back(r);
    if (line.size() < 2)
        return 0;
    const double tol = pole_tol(srf);
    std::vector<double> x((size_t)dim), y((size_t)dim);
    auto near = [&](const NK_SNODE* a, const NK_SNODE* b) {
        euclid(srf, a->Pw, x.data());
        euclid(srf, b->Pw, y.data());
        return nk_v_dist(x.data(), y.data(), dim) <= tol;
    };
    const size_t n = line.size();
    // Only the first and the last pair along the side count: with five points these are 0-1 and
    // 3-4. With two points both tests look at the same pair.
    return near(line[0], line[1]) || near(line[n - 2], line[n - 1]) ? 1 : 0;
}

int nk_srf_uv_pole_side(NK_SURFACE* srf, double u, double v)
{
    if (!srf || !srf->node0 || !srf->noden || !srf->node0->u || !srf->noden->u ||
        !srf->node0->v || !srf->noden->v)
        return -1;
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    // The tolerance scales with the domain length, so the same relative closeness is asked for
    // whatever the parameter range.
    const double ev = (v1 - v0) * nk_tol.eps10, eu = (u1 - u0) * nk_tol.eps10;
    // Sides are tried in the order 0 to 3, so at a corner shared by two poles the lower number is
    // returned.
    if (std::fabs(v - v0) <= ev && nk_q_srf_pole(srf, 0))
        return 0;
    if (std::fabs(u - u1) <= eu && nk_q_srf_pole(srf, 1))
        return 1;
    if (std::fabs(v - v1) <= ev && nk_q_srf_pole(srf, 2))
        return 2;
    if (std::fabs(u - u0) <= eu && nk_q_srf_pole(srf, 3))
        return 3;
    return -1;
}

int nk_srf_uv_pole(NK_SURFACE* srf, double u, double v)
{
    // Without flags the answer is 0, even where nk_srf_uv_pole_side would find a pole from the
    // geometry.
    if (!srf || (!srf->poleu && !srf->polev))
        return 0;
    switch (nk_srf_uv_pole_side(srf, u, v)) {
    // The sign gives the direction, negative for the v sides and positive for the u sides; the
    // size is 1 at the low end and 2 at the high end, as in the flags.
    case 0: return -1;
    case 1: return 2;
    case 2: return -2;
    case 3: return 1;
    default: return 0;
    }
}

// On a knot of the domain in one direction: the span holding t is located
// with the other parameter at the current node's value.
static int q_knot(double t, NK_SURFACE* srf, bool along_u)
{
    if (!srf || !srf->node0 || !srf->noden || !srf->node)
        return 0;
    NK_SNODE* keep = srf->node;
    const double other = along_u ? *keep->v : *keep->u;
    if (along_u)
        nk_srf_find_span(t, other, srf);
    else
        nk_srf_find_span(other, t, srf);
    NK_SNODE* nd = srf->node;
    // The current node is restored at once, before any return below, so callers see no change from
    // the span search.
    srf->node = keep;
    NK_SNODE* nx = along_u ? nd->unext : nd->vnext;
    if (!nx)
        return 0;
    const NK_KNOT* s = along_u ? nd->u : nd->v;
    const NK_KNOT* e = along_u ? nx->u : nx->v;
    const double tol = nk_tol.knot;
    // Below the domain the first span is still the one found, and t - *s would be negative and
    // pass the closeness test further down. This check and its partner at the high end keep
    // outside values from counting as knots.
    if (s == (along_u ? srf->node0->u : srf->node0->v) && *s - tol > t)
        return 0;
    if (e == (along_u ? srf->noden->u : srf->noden->v) && t > *e + tol)
        return 0;
    if (t - *s < tol)
        return 1;
    // Inside a span from 1 to 2, t = 1.5 is near neither end and gives 0, while a t within the
    // tolerance of 2 gives 1.
    return *e - t >= tol ? 0 : 1;
}

int nk_srf_q_uknot(double u, NK_SURFACE* srf)
{
    return q_knot(u, srf, true);
}

int nk_srf_q_vknot(double v, NK_SURFACE* srf)
{
    return q_knot(v, srf, false);
}

int nk_q_srf_in_plane(NK_SURFACE* srf, double tol, const double* P, const double* N)
{
    if (!srf || !srf->node0 || !P || !N || nk_sub_find(&srf->sub, 38))
        return 0;
    double d[3];
    // The outer loop climbs the first column along vnext and the inner one runs along each row,
    // stopping at a node without a control point.
    for (NK_SNODE* row = srf->node0; row; row = row->vnext)
        for (NK_SNODE* q = row; q && q->Pw; q = q->unext) {
            nk_v_sub(q->Pw, P, d, 3);
            // N must have unit length for tol to act as a distance.
            if (std::fabs(nk_v_dot(d, N, 3)) > tol)
                return 0;
        }
    return 1;
}

int nk_q_srf_planar(NK_SURFACE* srf, double tol, double* P, double* N)
{
    if (!srf || !srf->node0 || !srf->noden || !P || !N)
        return 0;
    const double u = (*srf->node0->u + *srf->noden->u) * 0.5;
    const double v = (*srf->node0->v + *srf->noden->v) * 0.5;
    // P and N come from the middle of the domain and are outputs as well, so they can hold this
    // point and normal even when the answer is 0.
    if (nk_srf_pt_norm(u, v, srf, P, N) != 0)
        return 0;
    return nk_q_srf_in_plane(srf, tol, P, N);
}

int nk_q_srf_parallelogram(const NK_SURFACE* srf)
{
    if (!srf || !srf->node0 || !srf->node0->unext || !srf->node0->vnext ||
        !srf->node0->unext->vnext)
        return 0;
    // Reads only node0 and its three neighbours, the first cell of the net.
    const double* P00 = srf->node0->Pw;
    const double* P10 = srf->node0->unext->Pw;
    const double* P01 = srf->node0->vnext->Pw;
    const double* P11 = srf->node0->unext->vnext->Pw;
    if (!P00 || !P10 || !P01 || !P11)
        return 0;
    // Opposite sides are compared by squared length, so the limit tightens as sides grow: at
    // length 100, a difference of about 5e-9 already reaches 1e-6.
    const double a = nk_v_dist_sq(P10, P00, 3) - nk_v_dist_sq(P11, P01, 3);
    const double b = nk_v_dist_sq(P01, P00, 3) - nk_v_dist_sq(P11, P10, 3);
    return std::fabs(a) <= 1e-6 && std::fabs(b) <= 1e-6 ? 1 : 0;
}
