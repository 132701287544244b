// nk_q_crv: queries on points, splines and curves that construction code
// asks before it builds: collinear and coplanar points, planes of curves,
// closure, clamping, Bezier form and ends, tangent continuity and identity.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/spline/nk_spline_num.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Answers questions about points, splines and curves, mostly by walking linked nodes and comparing
// control points and knots with the shared tolerances in nk_tol. The plane queries flatten a
// spline's control points to plain 3-D, pick three that span a plane and test the rest against it;
// the test on two curves combines those results and falls back to their end segments when both are
// straight. Join and closure queries compare end points first and tangents after. Several answers
// are codes with negative values, so a nonzero result does not by itself mean yes. nk_q_crv_form
// and nk_bs_q_g1_node change the object while they run and put it back, whereas nk_bs_node_step
// moves the current node for good.
int nk_q_bs_bez(NK_SPLINE* bs)
{
    if (!bs || bs->n != 1 || !bs->node0 || !bs->noden)
        return 0;
    if (bs->ctype == NK_POWER || bs->ctype == NK_POWER01)
        return 0;
    if (bs->ctype == NK_BEZIER || bs->ctype == NK_BEZIER01)
        return 1;
    // With no Bezier type tag the knots decide: for m = 3 the run length at node0 and at noden
    // must each be at least 3.
    return nk_node_run_length(bs->node0) >= bs->m && nk_node_run_length(bs->noden) >= bs->m ? 1 : 0;
}

int nk_bs_q_clamped(const NK_SPLINE* bs, int end)
{
    if (!bs || !bs->node0 || !bs->noden)
        return 0;
    // Knots are compared by cell address, not by value: two nodes belong to the same knot only
    // when they point to the same t. Equal numbers held in separate cells therefore do not count
    // as a clamped end.
    const NK_NODE* e = end ? bs->noden : bs->node0;
    const NK_NODE* p = e;
    // Walks m - 1 nodes outward from the domain end, so m = 3 needs two more nodes on the same
    // cell. For m = 1 the loop does not run and the end counts as clamped.
    for (int i = 0; i < bs->m - 1; ++i) {
        p = end ? p->next : p->prev;
        if (!p || p->t != e->t)
            return 0;
    }
    return 1;
}

static double dist2(const double* a, const double* b, int n)
{
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += (a[i] - b[i]) * (a[i] - b[i]);
    return s;
}

// The node j steps from nd along next (j > 0) or prev (j < 0).
static NK_NODE* step(NK_NODE* nd, int j)
{
    for (; nd && j > 0; --j)
        nd = nd->next;
    for (; nd && j < 0; ++j)
        nd = nd->prev;
    return nd;
}

static bool periodic(NK_SPLINE* bs, double ktol, double dtol)
{
    // The weight, when there is one, is compared as one more coordinate, so points that agree in
    // place but differ in weight do not match.
    const int g = bs->dim + (bs->rat ? 1 : 0);
    if (ktol < 0)
        ktol = 0;
    NK_NODE* n0 = bs->node0;
    NK_NODE* nn = bs->noden;
    if (!n0->Pw || !nn->Pw || !n0->t || !nn->t || dist2(n0->Pw, nn->Pw, g) > dtol * dtol)
        return false;
    const double t0 = *n0->t, t1 = *nn->t;
    // Checks the m - 1 nodes past each end. Nodes beyond noden must repeat those after node0 in
    // knot spacing and control point, and nodes before node0 must repeat the spacing before noden.
    for (int j = 1; j < bs->m; ++j) {
        NK_NODE* ej = step(nn, j);
        NK_NODE* sj = step(n0, j);
        NK_NODE* bj = step(n0, -j);
        NK_NODE* ebj = step(nn, -j);
        if (!ej || !sj || !bj || !ebj || !ej->t || !sj->t || !bj->t || !ebj->t ||
            !ej->Pw || !sj->Pw)
            return false;
        // Offsets are taken from each end's own knot, so the length of the period drops out. On
        // the domain 0 to 4, a knot 5 past the end has offset 1 and matches a knot 1 after the
        // start; a knot -1 has offset -1 and matches a knot 3.
        if (std::fabs((*ej->t - t1) - (*sj->t - t0)) > ktol ||
            std::fabs((*bj->t - t0) - (*ebj->t - t1)) > ktol ||
            dist2(ej->Pw, sj->Pw, g) > dtol * dtol)
            return false;
    }
    return true;
}

// Returns 2 for a periodic spline, 1 when the two ends meet, and 0 for an open curve or one that
// cannot be evaluated. The periodic test comes first because such a spline also meets itself and
// would otherwise be reported as 1.
int nk_q_crv_form(void* crv, double ktol, double dtol)
{
    const int d = nk_dim(crv);
    double dom[2];
    if (d < 1 || nk_domain(crv, dom) != 0)
        return 0;
    const int id = nk_ob_rec(crv);
    if (id == NK_SPLINE_ID) {
        NK_SPLINE* bs = (NK_SPLINE*)crv;
        if (bs->m > 1 && bs->node0 && bs->noden && periodic(bs, ktol, dtol))
            return 2;
    }
    // Evaluate the ends as an open curve would: a closed one wraps its end.
    int32_t* form = id == NK_SPLINE_ID  ? &((NK_SPLINE*)crv)->form
                    : id == NK_CURVE_ID ? &((NK_CURVE*)crv)->form
                                        : nullptr;
    const int saved = form ? *form : 0;
    if (form)
        *form = 0;
    std::vector<double> P(d), Q(d);
    const int ra = nk_eval1_0(dom[0], crv, P.data());
    const int rb = nk_eval1_0(dom[1], crv, Q.data());
    // The form goes back before the evaluation results are looked at, so a failed evaluation also
    // leaves the object as it was.
    if (form)
        *form = saved;
    if (ra < 0 || rb < 0)
        return 0;
    // A dtol of zero or less hands the decision to the default point comparison instead of asking
    // for an exact match.
    if (dtol > 0)
        return dist2(P.data(), Q.data(), d) <= dtol * dtol ? 1 : 0;
    return nk_q_pt_eq(P.data(), Q.data(), d) ? 1 : 0;
}

// ---- points and planes -------------------------------------------------------

int nk_q_3pt_colin(const double* P0, const double* P1, const double* P2, double angtol,
                   double dtol, int dim)
{
    // Returns 2 when two points coincide relative to the longest side, 1 when the points are
    // collinear, 3 when they differ but all sides are within dtol, and 0 for a proper triangle.
    const double* Q[3] = {P0, P1, P2};
    double d[3];  // d[i]: squared length of the side opposite Q[i]
    for (int i = 0; i < 3; ++i)
        d[i] = dist2(Q[(i + 1) % 3], Q[(i + 2) % 3], dim);
    const double dmin = std::min({d[0], d[1], d[2]});
    const double dmax = std::max({d[0], d[1], d[2]});
    // Here dtol is a ratio: with dtol 0.01 and a longest side of 100, a shortest side of 1 or less
    // gives 2. Three equal points also end here, which keeps the square root below from being
    // zero.
    if (dtol * dtol * dmax >= dmin)
        return 2;
    // The corner opposite the longest side has the largest angle, and that angle approaches pi as
    // the points line up. For x = 0, 1, 2 the squared sides are 1, 4, 1, so c is the middle point
    // and the cosine is -1.
    const int c = d[0] == dmax ? 0 : d[1] == dmax ? 1 : 2;
    std::vector<double> a((size_t)dim), b((size_t)dim);
    nk_v_sub(Q[(c + 1) % 3], Q[c], a.data(), dim);
    nk_v_sub(Q[(c + 2) % 3], Q[c], b.data(), dim);
    const double cosv = nk_v_dot(a.data(), b.data(), dim) / std::sqrt(d[(c + 1) % 3] * d[(c + 2) % 3]);
    // Rounding can push the cosine just outside -1 to 1, where acos gives NaN, so it is clamped
    // first.
    const double ang = std::acos(std::max(-1.0, std::min(1.0, cosv)));
    if (M_PI - ang <= angtol)
        return 1;
    // At this step dtol is an absolute length, unlike in the ratio test above.
    return dmax <= dtol * dtol ? 3 : 0;
}

// Squared distance of X from the line through A with direction D (|D| > 0).
static double line_dist2(const double* X, const double* A, const double* D, int dim)
{
    double dd = 0, xd = 0, xx = 0;
    for (int c = 0; c < dim; ++c) {
        const double e = X[c] - A[c];
        dd += D[c] * D[c];
        xd += e * D[c];
        xx += e * e;
    }
    // Pythagoras without a square root: for an offset (3, 4) and D = (1, 0) this is 25 - 9 / 1 =
    // 16. The floor at zero absorbs rounding for points on the line.
    return std::max(0.0, xx - xd * xd / dd);
}

int nk_q_pt_on_line3(const double* P0, const double* P1, const double* P2, int dim, int* coinc)
{
    std::vector<double> D((size_t)dim);
    nk_v_sub(P2, P0, D.data(), dim);
    // P0 and P2 must be apart for a line to exist. When they coincide the answer is still 1, and
    // coinc tells the caller that no direction was found.
    if (nk_v_len(D.data(), dim) >= nk_tol.dist) {
        *coinc = 0;
        return line_dist2(P1, P0, D.data(), dim) <= nk_tol.dist * nk_tol.dist ? 1 : 0;
    }
    *coinc = 1;
    return 1;
}

int nk_q_pt_on_plane(const double* Q, const double* P, const double* N)
{
    // N must have unit length, otherwise the value compared with the tolerance is not a distance.
    return std::fabs(nk_v_difdot(Q, P, N, 3)) < nk_tol.dist ? 1 : 0;
}

int nk_q_4pt_coplanar(const double* P, const double* Q, const double* R, const double* S)
{
    double a[3], b[3], X[3];
    nk_v_sub(P, Q, a, 3);
    nk_v_sub(R, Q, b, 3);
    nk_v_cross(a, b, X);
    const double len = nk_v_len(X, 3);
    // Collinear P, Q and R lie in a common plane with whatever fourth point is given, so the
    // answer is yes without testing S. It also avoids dividing by a length near zero.
    if (len <= nk_tol.eps)
        return 1;
    nk_v_scale(1.0 / len, X, X, 3);
    return nk_q_pt_on_plane(S, Q, X) ? 1 : 0;
}

int nk_q_corner_nrm(const double* P, const double* Q, const double* R, const double* S,
                    double* N)
{
    double a[3], b[3];
    nk_v_sub(Q, P, a, 3);
    nk_v_sub(S, P, b, 3);
    // Returns 1 with the unit normal of the corner at P. For codes 1 and 2 one point is left out,
    // P or S, and 3 is returned if the remaining three still form a triangle.
    const int code = nk_v_cross_chk(a, b, N);
    if (code == 0) {
        nk_v_unit(N, 3);
        return 1;
    }
    if (code == 1)
        return nk_q_3pt_colin(Q, R, S, nk_tol.sin_ang, nk_tol.eps10, 3) == 0 ? 3 : 0;
    if (code == 2)
        return nk_q_3pt_colin(P, Q, R, nk_tol.sin_ang, nk_tol.eps10, 3) == 0 ? 3 : 0;
    return 0;
}

int nk_q_4pt_quad(const double* P0, const double* P1, const double* P2, const double* P3)
{
    double N[4][3];
    const double* C[4] = {P0, P1, P2, P3};
    for (int i = 0; i < 4; ++i) {
        // Each corner is taken with its next, opposite and previous point. The first corner that
        // does not give 1 ends the test with its own code, so a 3 from a collapsed side reaches
        // the caller as the shape's answer.
        const int r = nk_q_corner_nrm(C[i], C[(i + 1) % 4], C[(i + 2) % 4], C[(i + 3) % 4], N[i]);
        if (r != 1)
            return r;
    }
    // Neighbouring normals must point the same way. The unit square gives (0, 0, 1) at all four
    // corners and returns 4, while a reflex corner or crossed sides flip a normal and the product
    // turns negative.
    for (int i = 0; i < 4; ++i)
        if (nk_v_dot(N[i], N[(i + 1) % 4], 3) < nk_tol.cos_ang)
            return 0;
    return 4;
}

int nk_q_2seg_plane(const double* A0, const double* A1, const double* B0, const double* B1,
                    double* N)
{
    // Returns 1 with N for a common plane, 0 for skew segments, -1 when everything lies on one
    // line and -2 when both segments are too short. The longer segment supplies the direction
    // because tolerance errors turn it least.
    const double la = nk_v_dist(A0, A1, 3), lb = nk_v_dist(B0, B1, 3);
    const double* L0 = la >= lb ? A0 : B0;
    const double* L1 = la >= lb ? A1 : B1;
    const double* O0 = la >= lb ? B0 : A0;
    const double* O1 = la >= lb ? B1 : A1;
    double D[3];
    nk_v_sub(L1, L0, D, 3);
    if (std::max(la, lb) < nk_tol.dist || !nk_v_unit(D, 3))
        return -2;
    const double d0 = line_dist2(O0, L0, D, 3), d1 = line_dist2(O1, L0, D, 3);
    // The end farther from the line sets the normal, as its larger offset gives the steadier cross
    // product; the nearer end is then the one left to check.
    const double* far = d0 >= d1 ? O0 : O1;
    const double* near = d0 >= d1 ? O1 : O0;
    if (std::sqrt(std::max(d0, d1)) < nk_tol.dist)
        return -1;
    double E[3];
    nk_v_sub(far, L0, E, 3);
    nk_v_cross(D, E, N);
    if (!nk_v_unit(N, 3))
        return 0;
    return nk_q_pt_on_plane(near, L0, N) ? 1 : 0;
}

int nk_q_conic_line(const double* P0, const double* T0, const double* P1, const double* P2,
                    const double* T2, double tol, int dim)
{
    // Zero tangents have to be turned away first, since line_dist2 divides by the squared length
    // of the direction.
    if (nk_v_len_sq(T0, dim) == 0.0 || nk_v_len_sq(T2, dim) == 0.0)
        return 0;
    const double t2 = tol * tol;
    // Each end must lie on the tangent line through the other, and P1 on the first of them, so all
    // three points share one line within tol.
    if (line_dist2(P2, P0, T0, dim) > t2 || line_dist2(P0, P2, T2, dim) > t2 ||
        line_dist2(P1, P0, T0, dim) > t2)
        return 0;
    // Tangents in the same or in opposite directions both pass, as only the line matters and not
    // the sense of travel.
    const int par = nk_q_v_par(T0, T2, 0.05 * nk_tol.sin2_ang, dim);
    return par == 1 || par == -1 ? 1 : 0;
}

// ---- planarity of curves -----------------------------------------------------

// Plain 3-D control points of a spline from node0 on (z 0 in 2-D); the
// first is skipped when skip_first is set.
static void plain_points(const NK_SPLINE* bs, bool skip_first, std::vector<double>& out)
{
    const int dim = bs->dim;
    // The walk goes to the end of the list and not to noden, so control points stored past the
    // domain end are included.
    for (const NK_NODE* p = bs->node0; p; p = p->next) {
        if (!p->Pw || (skip_first && p == bs->node0))
            continue;
        // Only rat == -1 marks points stored multiplied by their weight: (4, 2, 0) with weight 2
        // becomes (2, 1, 0). A zero weight is left undivided.
        const double w = bs->rat == -1 && p->Pw[dim] != 0.0 ? p->Pw[dim] : 1.0;
        for (int c = 0; c < 3; ++c)
            out.push_back(c < dim ? p->Pw[c] / w : 0.0);
    }
}

// Plane of a run of 3-D points: 1 with N and A, -1 collinear, -2 a
// coincident first and third point when the first stays fixed.
static int points_plane(const std::vector<double>& pts, bool keep_first, double* N)
{
    const size_t k = pts.size() / 3;
    if (k < 3)
        return -1;
    size_t a = 0, b = 1, c = 2;
    int coinc = 0;
    // Looks for three points that span a plane by moving c forward while b stays on the line from
    // a to c. For (0,0,0), (1,0,0), (2,0,0), (2,1,0) the first triple is straight, so c moves to
    // the last point and the search ends. If a and c coincide, a and b move on too, unless the
    // first point must stay.
    while (nk_q_pt_on_line3(&pts[3 * a], &pts[3 * b], &pts[3 * c], 3, &coinc)) {
        if (coinc) {
            if (keep_first)
                return -2;
            a = b;
            b = c;
        }
        if (++c >= k)
            return -1;
    }
    nk_v_nrm_3pt(&pts[3 * a], &pts[3 * b], &pts[3 * c], 3, N);
    // Three points only propose the plane; one point off it makes the whole run non-planar.
    for (size_t i = 0; i < k; ++i)
        if (!nk_q_pt_on_plane(&pts[3 * i], &pts[3 * a], N))
            return 0;
    return 1;
}

int nk_crv_plane_nrm(NK_CURVE* crv, double* N)
{
    // N starts as the z axis, and the computed normal is kept in M until it is known to hold, so
    // callers find a defined vector after each result.
    nk_v_set3(N, 0, 0, 1);
    if (!crv || !crv->bs0)
        return 0;
    if (crv->dim == 2)
        return 1;
    std::vector<double> pts;
    NK_SPLINE* bs = crv->bs0;
    do {
        // Segments after the first leave out their first point, which repeats the joint with the
        // segment before.
        plain_points(bs, bs != crv->bs0, pts);
        // The segment list may close on bs0 or end in null, and the loop stops for either.
        bs = bs->next;
    } while (bs && bs != crv->bs0);
    double M[3];
    const int r = points_plane(pts, false, M);
    if (r != 1)
        return r == 0 ? 0 : -1;
    nk_v_copy(M, N, 3);
    // The three points give a normal of arbitrary sense. For a closed curve it is reversed when
    // nk_crv_orient answers 1, tying it to the direction of travel; an open curve keeps the sense
    // it got.
    if (crv->form > 0 && nk_crv_orient(crv, N) == 1)
        nk_v_neg(N, N, 3);
    return 1;
}

int nk_bs_plane_nrm(NK_SPLINE* bs, double* N)
{
    nk_v_set3(N, 0, 0, 1);
    if (!bs)
        return 0;
    std::vector<double> pts;
    plain_points(bs, false, pts);
    double M[3];
    // The first point stays fixed here, so a first and third point that coincide give -2, a code
    // nk_crv_plane_nrm does not return.
    const int r = points_plane(pts, true, M);
    if (r != 1)
        return r;
    nk_v_copy(M, N, 3);
    if (bs->form > 0 && bs->dim == 3 && nk_bs_orient(bs, N) == 1)
        nk_v_neg(N, N, 3);
    return 1;
}

int nk_bs_q_on_plane(NK_SPLINE* bs, const double* P, const double* N)
{
    if (!bs)
        return 0;
    std::vector<double> pts;
    plain_points(bs, false, pts);
    // Points of a spline are weighted averages of its control points, so control points in the
    // plane keep the curve there. A spline without control points passes.
    for (size_t i = 0; i + 3 <= pts.size(); i += 3)
        if (!nk_q_pt_on_plane(&pts[i], P, N))
            return 0;
    return 1;
}

int nk_crv_q_on_plane(NK_CURVE* crv, const double* P, const double* N)
{
    if (!crv || !crv->bs0)
        return 0;
    NK_SPLINE* bs = crv->bs0;
    do {
        if (!nk_bs_q_on_plane(bs, P, N))
            return 0;
        bs = bs->next;
    } while (bs && bs != crv->bs0);
    return 1;
}

static void first_cp3(NK_CURVE* crv, double* P)
{
    // The caller must have checked bs0, and the first spline needs at least one control point for
    // the copy to read.
    std::vector<double> pts;
    plain_points(crv->bs0, false, pts);
    nk_v_copy(pts.data(), P, 3);
}

int nk_crv_coplanar(NK_CURVE* a, NK_CURVE* b, double* N)
{
    if (!a || !b || !a->bs0 || !b->bs0)
        return 0;
    double nA[3], nB[3], X[3], PA[3], PB[3], M[3];
    const int ra = nk_crv_plane_nrm(a, nA), rb = nk_crv_plane_nrm(b, nB);
    if (ra == 0 || rb == 0)
        return 0;
    first_cp3(a, PA);
    first_cp3(b, PB);
    // The plane is placed halfway between the two first points, so a gap between parallel planes
    // is shared: an offset of 1.5 times the distance tolerance leaves each curve 0.75 away and
    // still passes.
    nk_v_mid(PA, PB, M, 3);
    if (ra == 1 && rb == 1) {
        // For unit normals the cross product's length is the sine of their angle, so opposite
        // normals count as parallel.
        if (nk_v_len(nk_v_cross(nA, nB, X), 3) > nk_tol.sin_ang)
            return 0;
        // Opposite normals have to be aligned before averaging, or (0, 0, 1) and (0, 0, -1) would
        // cancel to zero.
        if (nk_v_dot(nA, nB, 3) < 0)
            nk_v_neg(nB, nB, 3);
        nk_v_mid(nA, nB, N, 3);
        nk_v_unit(N, 3);
        return nk_crv_q_on_plane(a, M, N) && nk_crv_q_on_plane(b, M, N) ? 1 : 0;
    }
    // A straight curve has no plane of its own, so the other one's normal is used and both curves
    // are tested at M.
    if (ra == 1 || rb == 1) {
        nk_v_copy(ra == 1 ? nA : nB, N, 3);
        return nk_crv_q_on_plane(ra == 1 ? b : a, M, N) && nk_crv_q_on_plane(ra == 1 ? a : b, M, N)
                   ? 1
                   : 0;
    }
    double A0[3] = {0, 0, 0}, A1[3] = {0, 0, 0}, B0[3] = {0, 0, 0}, B1[3] = {0, 0, 0};
    nk_crv_end_pt(a, 0, A0);
    nk_crv_end_pt(a, 1, A1);
    nk_crv_end_pt(b, 0, B0);
    nk_crv_end_pt(b, 1, B1);
    // Both curves are straight, so their end segments decide. The codes -1 and -2 pass straight
    // through, and callers who want a plane must test for 1.
    return nk_q_2seg_plane(A0, A1, B0, B1, N);
}

// ---- closure, clamping and ends ----------------------------------------------

int nk_q_bs_closed(NK_SPLINE* bs)
{
    if (!bs || bs->dim < 1)
        return 0;
    std::vector<double> P((size_t)bs->dim), Q((size_t)bs->dim);
    nk_bs_end_pt(bs, 0, P.data());
    nk_bs_end_pt(bs, 1, Q.data());
    // nk_tol.tiny is compared with the squared distance, not with the distance itself.
    return dist2(P.data(), Q.data(), bs->dim) <= nk_tol.tiny ? 1 : 0;
}

int nk_q_crv_closed(NK_CURVE* crv)
{
    if (!crv || !crv->bs0 || crv->dim < 1)
        return 0;
    std::vector<double> P((size_t)crv->dim), Q((size_t)crv->dim);
    nk_crv_end_pt(crv, 0, P.data());
    nk_crv_end_pt(crv, 1, Q.data());
    return dist2(P.data(), Q.data(), crv->dim) <= nk_tol.tiny ? 1 : 0;
}

int nk_q_crv_smooth_closed(NK_CURVE* crv)
{
    // The end from the left: from the right a closed curve's end is its
    // start, which would make every closed curve smooth.
    double d[2], P[3], Q[3], D[3], E[3];
    // The local arrays hold three coordinates, hence the limit on dim. The closed test runs before
    // the domain and the derivatives are asked for.
    if (!crv || crv->dim > 3 || nk_q_crv_closed(crv) <= 0 || nk_crv_domain(crv, d) != 0 ||
        nk_eval1_1(d[0], crv, P, D) < 0 || nk_eval1_1_l(d[1], crv, Q, E) < 0)
        return 0;
    double dd = 0, ee = 0, de = 0;
    for (int k = 0; k < crv->dim; ++k) {
        dd += D[k] * D[k];
        ee += E[k] * E[k];
        de += D[k] * E[k];
    }
    const double l = std::sqrt(dd) * std::sqrt(ee);
    // The cosine must reach 1 - 1e-12, an angle of about 1.4e-6 radians. Tangents that meet
    // head-on give a negative product and fail, and so does a zero derivative.
    return l > 0 && de >= (1 - 1e-12) * l ? 1 : 0;
}

int nk_bs_q_clamped2(const NK_SPLINE* bs)
{
    if (!bs || !bs->node0 || !bs->noden)
        return 0;
    return nk_bs_q_clamped(bs, 0) && nk_bs_q_clamped(bs, 1) ? 1 : 0;
}

int nk_crv_get_end(NK_CURVE* crv, int end, double* P)
{
    nk_crv_end_pt(crv, end, P);
    return 0;
}

int nk_bs_q_t_end(const NK_SPLINE* bs, double t)
{
    if (!bs || !bs->node0 || !bs->noden)
        return -2;
    // The start is tested first and wins when both ends are within the tolerance. A result of 0
    // only says that t is at neither end; it may lie outside the domain.
    if (std::fabs(t - *bs->node0->t) <= nk_tol.knot)
        return -1;
    if (std::fabs(t - *bs->noden->t) <= nk_tol.knot)
        return 1;
    return 0;
}

int nk_bs_q_t_knot(double t, const NK_SPLINE* bs)
{
    if (!bs || !bs->node0)
        return 0;
    // Knots ascend, so the first one not below t - tol settles the answer. With knots 0, 1, 2 and
    // t = 1.5 that is 2, too far away, and the result is 0. The walk starts at the head node and
    // so includes knots before the domain.
    for (const NK_NODE* p = nk_bs_head_node(bs); p; p = p->next)
        if (p->t && *p->t >= t - nk_tol.knot)
            return std::fabs(*p->t - t) <= nk_tol.knot ? 1 : 0;
    return 0;
}

int nk_bs_q_ends_meet(const NK_SPLINE* A, const NK_SPLINE* B, double tol, int endA, int endB)
{
    if (!A || !B || !A->node0 || !B->node0)
        return 0;
    const double* a = endA ? nk_bs_last_pw(A) : A->node0->Pw;
    const double* b = endB ? nk_bs_last_pw(B) : B->node0->Pw;
    if (!a || !b)
        return 0;
    return nk_v_dist(a, b, A->dim) <= tol ? 1 : 0;
}

int nk_crv_pt_at_end(const double* P, NK_CURVE* crv, double tol, NK_PT_REC* rec)
{
    if (!P || !crv || !crv->bs0 || crv->dim < 1)
        return 0;
    std::vector<double> E((size_t)crv->dim);
    nk_crv_end_pt(crv, 0, E.data());
    // Returns -1 at the start and 1 at the end. On a closed curve both match, and the start is
    // reported with its parameter.
    if (nk_v_dist(E.data(), P, crv->dim) <= tol) {
        if (rec)
            rec->t = *crv->bs0->node0->t;
        return -1;
    }
    nk_crv_end_pt(crv, 1, E.data());
    if (nk_v_dist(E.data(), P, crv->dim) <= tol) {
        if (rec)
            rec->t = *crv->bs0->prev->noden->t;
        return 1;
    }
    return 0;
}

int nk_crv_pt_on_eps(const double* P, NK_CURVE* crv, double tol, NK_PT_REC* rec, int* flag)
{
    if (flag)
        *flag = 0;
    // The ends go first, so a point close to one gets that end's exact parameter instead of a
    // nearby projected value.
    if (nk_crv_pt_at_end(P, crv, tol, rec) != 0)
        return 1;
    if (!P || !crv || !crv->bs0)
        return 0;
    // The box turns away distant points before the costlier nearest-point search. A curve without
    // a box goes straight to the search.
    const NK_MMBOX* box = nk_ob_box(crv);
    if (box && !nk_box_pt_near(box, P, tol * tol, crv->dim))
        return 0;
    double t = 0;
    int err = 0;
    if (!nk_crv_near_pt(crv, P, &t, &err))
        return 0;
    std::vector<double> C((size_t)crv->dim);
    if (nk_eval1_0(t, crv, C.data()) < 0 || dist2(C.data(), P, crv->dim) > tol * tol)
        return 0;
    if (rec)
        rec->t = t;
    return 1;
}

// ---- continuity and identity ---------------------------------------------------

int nk_bs_q_g1_node(NK_SPLINE* bs)
{
    if (!bs || !bs->node || !bs->node->t)
        return 0;
    // At a knot of multiplicity s a spline of degree m has m - s continuous derivatives, so any s
    // below m leaves the tangent continuous: m = 3 and s = 2 still give one.
    if (nk_bs_kn_mult(bs->node) < bs->m)
        return 1;
    // The current node is kept and put back, so the tangent test cannot leave the spline at
    // another node.
    NK_NODE* saved = bs->node;
    const int r = nk_q_g1_t(bs, *saved->t);
    bs->node = saved;
    return r;
}

// Unit leg of the control polygon at an end: last minus second-last, or
// second minus first.
static bool leg(const NK_SPLINE* bs, int end, double* T)
{
    const NK_NODE* a = end ? nk_bs_tail_node(bs) : bs->node0;
    const NK_NODE* b = end ? (a ? a->prev : nullptr) : (a ? a->next : nullptr);
    if (!a || !b || !a->Pw || !b->Pw)
        return false;
    const int dim = bs->dim;
    // Weighted points are divided first, because the difference of two homogeneous points does not
    // give the direction of the leg.
    const double wa = bs->rat == -1 ? a->Pw[dim] : 1.0, wb = bs->rat == -1 ? b->Pw[dim] : 1.0;
    for (int c = 0; c < dim; ++c)
        T[c] = end ? a->Pw[c] / wa - b->Pw[c] / wb : b->Pw[c] / wb - a->Pw[c] / wa;
    return nk_v_unit(T, dim) != 0;
}

int nk_bs_q_g1_join(NK_SPLINE* A, NK_SPLINE* B)
{
    if (!A || !B || A->dim != B->dim || A->dim < 1)
        return 0;
    const int dim = A->dim;
    std::vector<double> P((size_t)dim), Q((size_t)dim), TA((size_t)dim), TB((size_t)dim);
    nk_bs_end_pt(A, 1, P.data());
    nk_bs_end_pt(B, 0, Q.data());
    if (dist2(P.data(), Q.data(), dim) > nk_tol.tiny)
        return 0;
    // At a clamped end the tangent runs along the first or last leg of the control polygon, so
    // nothing needs evaluating. Otherwise A is evaluated from the left and B from the right, each
    // on its own side of the joint.
    if (nk_bs_q_clamped(A, 1) && nk_bs_q_clamped(B, 0)) {
        if (!leg(A, 1, TA.data()) || !leg(B, 0, TB.data()))
            return 0;
    } else if (nk_tan1_l(*A->noden->t, A, TA.data()) < 0 || nk_tan1(*B->node0->t, B, TB.data()) < 0) {
        return 0;
    }
    // Both tangents are unit vectors, so the product is the cosine of their angle; a joint that
    // turns straight back fails.
    return nk_v_dot(TA.data(), TB.data(), dim) >= nk_tol.cos_ang ? 1 : 0;
}

// The control points from node0 on, in order.
static std::vector<const double*> points_of(const NK_SPLINE* bs)
{
    std::vector<const double*> v;
    for (const NK_NODE* p = bs->node0; p; p = p->next)
        if (p->Pw)
            v.push_back(p->Pw);
    return v;
}

// The n + 1 knots of the domain from node0 to noden.
static std::vector<double> domain_knots(const NK_SPLINE* bs)
{
    std::vector<double> v;
    for (const NK_NODE* p = bs->node0; p; p = p->next) {
        v.push_back(p->t ? *p->t : 0.0);
        if (p == bs->noden)
            break;
    }
    return v;
}

int nk_bs_q_same(const NK_SPLINE* A, const NK_SPLINE* B, double tol, int* out)
{
    int r = 0;
    if (A && B && A->dim == B->dim && A->n == B->n && A->m == B->m && A->rat == B->rat &&
        A->node0 && B->node0) {
        const int dim = A->dim, e = dim + (A->rat ? 1 : 0);
        const std::vector<const double*> a = points_of(A), b = points_of(B);
        const std::vector<double> ka = domain_knots(A), kb = domain_knots(B);
        const size_t k = a.size();
        if (k >= 2 && b.size() == k && ka.size() == kb.size()) {
            // Ends decide the sense to test: 1 when they match in order, -1 when they match
            // crosswise. The loops below then confirm that sense or clear r to 0.
            if (nk_q_pt_eq_l1(a[0], b[0], tol, e) && nk_q_pt_eq_l1(a[k - 1], b[k - 1], tol, e))
                r = 1;
            else if (nk_q_pt_eq_l1(a[0], b[k - 1], tol, dim) && nk_q_pt_eq_l1(a[k - 1], b[0], tol, dim))
                r = -1;
            // In the reversed sense point i pairs with k - 1 - i, so with five points the second
            // of A meets the fourth of B.
            for (size_t i = 1; r != 0 && i + 1 < k; ++i)
                if (!nk_q_pt_eq_l1(a[i], r == 1 ? b[i] : b[k - 1 - i], tol, e))
                    r = 0;
            const size_t nk = ka.size();
            // Span lengths are compared, not knot values, so 0, 1, 3 equals 5, 6, 8. Reversed, the
            // spans are read from the back: 0, 1, 3 against 0, 2, 3 compares 1 with 1 and then 2
            // with 2.
            for (size_t j = 1; r != 0 && j < nk; ++j) {
                const double da = ka[j] - ka[j - 1];
                const double db = r == 1 ? kb[j] - kb[j - 1] : kb[nk - j] - kb[nk - j - 1];
                if (std::fabs(da - db) > nk_tol.knot)
                    r = 0;
            }
        }
    }
    if (out)
        *out = r;
    return r;
}

int nk_bs_q_same_knots(const NK_SPLINE* A, const NK_SPLINE* B)
{
    if (!A || !B || A->m != B->m || A->n != B->n || A->rat != B->rat || !A->node0 || !B->node0)
        return 0;
    const NK_NODE* p = nk_bs_head_node(A);
    const NK_NODE* q = nk_bs_head_node(B);
    // Knot values themselves are compared here, so a copy shifted in parameter fails although
    // nk_bs_q_same accepts it.
    for (; p && q; p = p->next, q = q->next)
        if (!p->t || !q->t || std::fabs(*p->t - *q->t) > nk_tol.knot)
            return 0;
    return 1;
}

int nk_bez_q_same(const NK_SPLINE* A, const NK_SPLINE* B, double tol, int sense)
{
    if (!A || !B || A->dim != B->dim || A->m != B->m || A->rat != B->rat || !A->node0 || !B->node0)
        return 0;
    const int dim = A->dim, m = A->m;
    const std::vector<const double*> a = points_of(A), bb = points_of(B);
    if ((int)a.size() < m + 1 || (int)bb.size() < m + 1)
        return 0;
    // Only the first m + 1 points take part, one Bezier segment. Any sense other than 1 compares B
    // back to front.
    std::vector<const double*> b(bb.begin(), bb.begin() + m + 1);
    if (sense != 1)
        std::reverse(b.begin(), b.end());
    for (int i = 0; i <= m; ++i)
        if (!nk_q_pt_eq_l1(a[(size_t)i], b[(size_t)i], tol, dim))
            return 0;
    if (!A->rat)
        return 1;
    auto w = [dim](const double* p) { return p[dim]; };
    auto differ = [&](int j) {
        return std::fabs(w(a[(size_t)j]) - w(b[(size_t)j])) > nk_tol.sqrt_eps;
    };
    // Weights are compared at the interior points with their neighbours.
    for (int i = 1; i < m; ++i) {
        if (!differ(i - 1) && !differ(i) && !differ(i + 1))
            continue;
        // Weights that differ may still describe the same curve: the ratio
        // w(i-1) w(i+1) / w(i)^2 is invariant under a change of parameter.
        const double pa = w(a[(size_t)i - 1]) * w(a[(size_t)i + 1]) * w(b[(size_t)i]) * w(b[(size_t)i]);
        // The ratios are compared cross-multiplied, which avoids dividing by a weight. Weights 1,
        // 1, 1 and 1, 2, 4 give 1 * 1 * 2 * 2 = 4 and 1 * 1 * 1 * 4 = 4, the same curve.
        const double pb = w(a[(size_t)i]) * w(a[(size_t)i]) * w(b[(size_t)i - 1]) * w(b[(size_t)i + 1]);
        // Written as a negated less-than so that NaN fails too; two zero products also fail.
        if (!(std::fabs(pa - pb) < 100 * nk_tol.sqrt_eps * (std::fabs(pa) + std::fabs(pb))))
            return 0;
    }
    return 1;
}

int nk_bs_node_step(NK_SPLINE* bs, int dir)
{
    if (!bs || !bs->node)
        return 0;
    NK_NODE* p = bs->node;
    // Forward, the step leaves the present run of equal knot cells and stops on the last node of
    // the next run. With knots 0, 0, 0, 1, 1, 2 it goes from any 0 to the second 1, then to the 2.
    if (dir >= 0) {
        while (p->next && p->next->t == p->t)
            p = p->next;
        // With no further knot the result is 0, but the current node still moves to the last node
        // of the list.
        if (!p->next) {
            bs->node = p;
            return 0;
        }
        p = p->next;
        while (p->next && p->next->t == p->t)
            p = p->next;
        bs->node = p;
        return 1;
    }
    // Backward, the first node of the present run is found and the node before it taken, again the
    // last of its run. On the lowest knot the current node ends at the head and the result is 0.
    while (p->prev && p->prev->t == p->t)
        p = p->prev;
    if (!p->prev) {
        bs->node = p;
        return 0;
    }
    bs->node = p->prev;
    return 1;
}
