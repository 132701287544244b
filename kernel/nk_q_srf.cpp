// nk_q_srf: read-only questions about a surface's sides: the multiplicity
// of a side's end knot, whether a side collapses to one point (a pole) or
// has coincident control points, clamped ends, periodic directions and the
// one-patch form.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <vector>

// Sides are numbered 0 to 3: 0 and 2 run along u at the low and high end of v, 1 and 3 run along v
// at the high and low end of u. The questions are answered from stored flags where these exist,
// then from knot cells, compared by address and not by value, and last from the control points
// themselves. nk_q_srf_pole builds on the multiplicity found here, nk_q_srf_bezier on the two
// clamp tests, and nk_q_srf_planar on nk_q_srf_in_plane. A NULL surface gives 0 throughout.
int nk_srf_side_mult(const NK_SURFACE* srf, int side)
{
    if (!srf || !srf->node0 || !srf->noden || side < 0 || side > 3)
        return 0;
    const NK_SNODE* p = side == 0 || side == 3 ? srf->node0 : srf->noden;
    int n = 0;
    for (const NK_SNODE* q = p; q; ++n) {
        const NK_SNODE* r = side == 0 ? q->vprev : side == 1 ? q->unext : side == 2 ? q->vnext
                                                                                    : q->uprev;
        // The walk leads outwards from the end node and counts that node too, so a side with no
        // neighbour on its cell has multiplicity 1.
        const bool same = r && (side % 2 == 0 ? r->v == p->v : r->u == p->u);
        q = same ? r : nullptr;
    }
    return n;
}

// The flag of a side's kind marks it when it is 3 or names the side.
static bool flag_marks(const NK_SURFACE* srf, int side)
{
    const int flag = side % 2 == 0 ? srf->polev : srf->poleu;
    // Value 1 means the low end and 2 the high end: polev = 2 marks side 2 but not side 0, and 3
    // marks both.
    const int want = side == 0 || side == 3 ? 1 : 2;
    return flag == 3 || flag == want;
}

int nk_q_srf_pole(const NK_SURFACE* srf, int side)
{
    if (!srf || side < 0 || side > 3 || !srf->node0 || !srf->noden)
        return 0;
    // As soon as either flag is set, the flags answer for all four sides and the points are not
    // looked at: with only poleu = 1, side 3 gives 1 and the others 0.
    if (srf->poleu || srf->polev)
        return flag_marks(srf, side) ? 1 : 0;
    // Without a full end knot the surface need not reach its outer control points, so their
    // meeting in one point would not prove a pole.
    if (nk_srf_side_mult(srf, side) < (side % 2 == 0 ? srf->mv : srf->mu))
        return 0;
    const int dim = srf->dim;
    const bool hom = srf->ratu == -1 || srf->ratv == -1;
    // This is a squared distance, so the default allows points 1e-6 apart. With a usable box it
    // becomes the squared diagonal times eps and grows with the surface.
    double tol2 = 1e-12;
    const NK_MMBOX* b = srf->box;
    if (b && b->min && b->max && b->max[0] >= b->min[0])
        tol2 = nk_v_dist_sq(b->min, b->max, dim) * nk_tol.eps;
    // The side's row or column, from its first control point on.
    const NK_SNODE* p = srf->node0;
    if (side == 1)
        p = nk_srf_side_snode(srf, 3, 1);
    else if (side == 2)
        p = nk_srf_side_snode(srf, 1, 3);
    if (!p || !p->Pw)
        return 0;
    std::vector<double> first((size_t)dim), q((size_t)dim);
    auto euclid = [&](const double* Pw, double* out) {
        // Homogeneous points are divided by their weight to get true positions; a weight of 0 is
        // replaced by 1 to avoid dividing by zero.
        const double w = hom && Pw[dim] != 0 ? Pw[dim] : 1.0;
        for (int c = 0; c < dim; ++c)
            out[c] = Pw[c] / w;
    };
    euclid(p->Pw, first.data());
    // Each point is measured against the first one, not its neighbour, so many small steps cannot
    // add up to a long side that passes as a pole.
    for (const NK_SNODE* r = p; r && r->Pw; r = side % 2 == 0 ? r->unext : r->vnext) {
        euclid(r->Pw, q.data());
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
    for (int k = 1; k < m; ++k) {
        // One outer line on the end's own cell is enough to refuse. A line that is not there
        // refuses nothing, and the walk on that side simply stays at NULL.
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
    // With m = 1 no lines are needed beyond the ends, so there is nothing to compare.
    if (m == 1)
        return 1;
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
    if (srf->stype == NK_POWER || srf->stype == NK_POWER01)
        return 0;
    // This type is accepted without looking at the knots; the types left over must be clamped in
    // both directions.
    if (srf->stype == NK_BEZIER01)
        return 1;
    return nk_srf_q_uclamp(srf) && nk_srf_q_vclamp(srf) ? 1 : 0;
}

int nk_q_srf_side_coinc_tol(const NK_SURFACE* srf, int side, double tol)
{
    // A side flagged as a pole answers 0 here although its points coincide: that case belongs to
    // nk_q_srf_pole.
    if (!srf || side < 0 || side > 3 || !srf->node0 || !srf->noden || flag_marks(srf, side))
        return 0;
    const int dim = srf->dim;
    const bool hom = srf->ratu == -1 || srf->ratv == -1;
    const NK_SNODE* p = srf->node0;
    if (side == 1)
        p = nk_srf_side_snode(srf, 3, 1);
    else if (side == 2)
        p = nk_srf_side_snode(srf, 1, 3);
    std::vector<double> a((size_t)dim), b((size_t)dim);
    bool have = false;
    for (const NK_SNODE* r = p; r && r->Pw; r = side % 2 == 0 ? r->unext : r->vnext) {
        // A weight this close to zero cannot be divided by, and the side counts as coincident at
        // once.
        if (hom && std::fabs(r->Pw[dim]) <= nk_tol.eps)
            return 1;
        const double w = hom ? r->Pw[dim] : 1.0;
        for (int c = 0; c < dim; ++c)
            b[c] = r->Pw[c] / w;
        // Only neighbours along the side are compared, and a single close pair is enough. The swap
        // then makes the current point the previous one without copying it.
        if (have && nk_q_pt_eq_eps(a.data(), b.data(), tol, dim))
            return 1;
        a.swap(b);
        have = true;
    }
    return 0;
}

int nk_q_srf_side_coinc(const NK_SURFACE* srf, int side)
{
    if (!srf)
        return 0;
    double tol = nk_tol.dist;
    const NK_MMBOX* b = srf->box;
    if (b && b->min && b->max && b->max[0] >= b->min[0])
        tol = nk_v_dist(b->min, b->max, srf->dim) * nk_tol.eps;
    return nk_q_srf_side_coinc_tol(srf, side, tol);
}

// ---- planarity and shape of the net --------------------------------------------

int nk_q_srf_in_plane(NK_SURFACE* srf, double tol, const double* P, const double* N)
{
    // X has room for three coordinates, hence the limit on dim; in dimension 2 the third stays 0.
    if (!srf || !srf->node0 || nk_sub_find(&srf->sub, 38) || srf->dim > 3)
        return 0;
    double X[3] = {0, 0, 0}, D[3];
    for (NK_SNODE* row = srf->node0; row; row = row->vnext)
        for (NK_SNODE* s = row; s; s = s->unext) {
            if (!s->Pw)
                continue;
            nk_v_copy(s->Pw, X, srf->dim);
            nk_v_sub(X, P, D, 3);
            // Written as a negated <= so that a NaN distance also fails. The product is a true
            // distance only when N has length 1; a longer N tightens the test.
            if (!(std::fabs(nk_v_dot(D, N, 3)) <= tol))
                return 0;
        }
    return 1;
}

int nk_q_srf_planar(NK_SURFACE* srf, double tol, double* P, double* N)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    // The middle of the domain supplies the trial plane, away from the sides, where a pole may
    // leave no normal. P and N are filled by this step, even if the net then turns out not to lie
    // in the plane.
    const double u = 0.5 * (*srf->node0->u + *srf->noden->u);
    const double v = 0.5 * (*srf->node0->v + *srf->noden->v);
    if (nk_srf_pt_norm(u, v, srf, P, N) != 0)
        return 0;
    return nk_q_srf_in_plane(srf, tol, P, N);
}

int nk_q_srf_parallelogram(const NK_SURFACE* srf)
{
    if (!srf || !srf->node0 || !srf->node0->unext || !srf->node0->vnext ||
        !srf->node0->unext->vnext)
        return 0;
    const double* P00 = srf->node0->Pw;
    const double* P10 = srf->node0->unext->Pw;
    const double* P01 = srf->node0->vnext->Pw;
    const double* P11 = srf->node0->unext->vnext->Pw;
    const double tol = 1e-6;
    const int d = srf->dim < 3 ? srf->dim : 3;
    // Opposite sides of the first four control points must have equal squared lengths, and tol
    // applies to those squares. For (0,0), (2,0), (0,1), (2,1) the differences are 4 - 4 and 1 -
    // 1, giving 1; with the last point at (3,1) the first becomes 4 - 9 and the answer is 0.
    return std::fabs(nk_v_dist_sq(P10, P00, d) - nk_v_dist_sq(P11, P01, d)) <= tol &&
                   std::fabs(nk_v_dist_sq(P01, P00, d) - nk_v_dist_sq(P11, P10, d)) <= tol
               ? 1
               : 0;
}
