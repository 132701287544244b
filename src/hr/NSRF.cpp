// NSRF.cpp: NURB surfaces: evaluation with partial derivatives and unit
// normals; record operations (transpose, reverse, extend, domains, closed
// and collapsed tests, iso-curve vertices, polygon lengths); constructions
// (extrusion, tensor product, revolution, swing) and the exact rational
// torus, sphere and frustum.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "src/hr/hr_basis.h"
#include "src/hr/hr_eval.h"
#include "src/hr/hr_local.h"
#include "src/hr/hr_prim.h"
#include "src/hr/hr_solve.h"

// The surface evaluators and builders here share one layout: vertices lie row by row with
// direction 1 running fastest, weights come last and are already multiplied in, and a direction
// has order + cv_count - 2 knots. Evaluation finds a span in each direction, picks an evaluator by
// order and vertex size, sums homogeneous partials and then divides the weight out. Record
// operations treat direction 0 as a curve of whole rows, so curve routines can work on the
// surface's own arrays. Constructions go through HR_TensorProduct, where a callback places each
// vertex pair; the torus, sphere and frustum build a profile about the z axis, sweep it and apply
// the caller's transform last.
static const char* const hr_source = "NSRF";

// ----- evaluation -------------------------------------------------------------

namespace {

// HR_EvNurbSrfSpan for fixed orders and vertex size (0: given at run time),
// so that the compiler unrolls the loops of the common sizes (see
// hr_basis.h). Each partial is summed over the vertices in the order u then
// v, from zero, skipping u functions that vanish.
template <int OU, int OV, int CVDIM>
__attribute__((always_inline)) inline int EvSrfBody(const HR_NurbSrf* pNurbSrf, int span_u,
                                                    int span_v, double u, double v,
                                                    int der_count, double* const* ap_out)
{
    using namespace hr_basis;
    const int dim = pNurbSrf->dim, is_rat = pNurbSrf->is_rat;
    const int cvdim = CVDIM ? CVDIM : dim + is_rat;
    const int ou = OU ? OU : pNurbSrf->order[0], ov = OV ? OV : pNurbSrf->order[1];
    const int n1 = pNurbSrf->cv_count[1];
    // Derivatives above the degree vanish, so basis rows are computed only up to order - 1 in each
    // direction. With order 3 and der_count 4, du is 2 and the higher u partials are left at zero
    // in the loop below.
    const int du = der_count < ou - 1 ? der_count : ou - 1;
    const int dv = der_count < ov - 1 ? der_count : ov - 1;
    // Partials are counted by total order: 1 point, 2 first, 3 second and so on. For der_count 2
    // this gives 3 * 4 / 2 = 6.
    const int partials = (der_count + 1) * (der_count + 2) / 2;
    const double* ku = pNurbSrf->knot[0] + span_u;
    const double* kv = pNurbSrf->knot[1] + span_v;
    // The buffer holds two square basis tables and the homogeneous partials. The fixed sizes leave
    // 30 doubles for the partials, enough for second derivatives at 4 coordinates (24); third
    // derivatives need 10 * 4 = 40 and move to the heap. The general form leaves room for two
    // orders of 8.
    double stack_work[(OU && OV) ? OU * OU + OV * OV + 6 * 5 : 6 * 5 + 2 * 64];
    std::vector<double> heap_work;
    double* Nu = stack_work;
    // Only a rational surface needs room for partials, because a plain one writes straight to the
    // caller's arrays. D is therefore not to be touched when is_rat is 0.
    const size_t need = size_t(ou) * ou + size_t(ov) * ov + (is_rat ? size_t(partials) * cvdim : 0);
    if (need > sizeof(stack_work) / sizeof(double)) {
        heap_work.resize(need);
        Nu = heap_work.data();
    }
    double* Nv = Nu + ou * ou;
    double* D = Nv + ov * ov;  // rational: the homogeneous partials
    // With derivatives, Nu and Nv are full tables in which row i holds the i-th derivatives of the
    // functions. The derivative step works on the table that Basis has filled, so it must come
    // second. For the point alone one row is enough.
    if (der_count > 0) {
        Basis<OU>(ou, ku, u, Nu);
        Basis<OV>(ov, kv, v, Nv);
        if (du > 0)
            BasisDerivatives<OU>(ou, ku, du, Nu);
        if (dv > 0)
            BasisDerivatives<OV>(ov, kv, dv, Nv);
    } else {
        // A span whose end knots coincide has no width to divide by, so its functions are set to
        // zero and the homogeneous sum comes out zero.
        if (ou > 1 && ku[ou - 2] == ku[ou - 1])
            std::memset(Nu, 0, sizeof(double) * ou);
        else
            BasisRow<OU>(ou, ku, u, Nu);
        if (ov > 1 && kv[ov - 2] == kv[ov - 1])
            std::memset(Nv, 0, sizeof(double) * ov);
        else
            BasisRow<OV>(ov, kv, v, Nv);
    }
    // The first of the ou by ov vertices that act on this span. Rows are n1 vertices apart, so the
    // block is not contiguous unless ov equals n1.
    const double* cv = pNurbSrf->cv + (size_t(span_u) * n1 + span_v) * cvdim;
    // One vertex of summation space; in the general evaluator more than 16 coordinates go to the
    // heap.
    double stack_acc[CVDIM ? CVDIM : 16];
    std::vector<double> heap_acc;
    double* acc = stack_acc;
    if (!CVDIM && cvdim > 16) {
        heap_acc.resize(size_t(cvdim));
        acc = heap_acc.data();
    }
    int p = 0;
    // Here k is the total order and j the order in v, so p runs through S, Su, Sv, Suu, Suv, Svv.
    // Callers must lay out ap_out in this sequence.
    for (int k = 0; k <= der_count; k++)
        for (int j = 0; j <= k; j++, p++) {
            const int i = k - j;
            // For a rational surface each homogeneous partial is computed even when the caller
            // passed null for it, since the quotient rule for a higher partial uses the lower
            // ones. Null entries are skipped here only for a plain surface.
            double* out = is_rat ? D + p * cvdim : ap_out[p];
            if (!out)
                continue;
            // out is a plain output (cvdim = dim) or the homogeneous row of
            // a rational surface; the sums are formed apart, where they
            // cannot alias the vertices.
            double* sum = acc;
#pragma GCC unroll 8
            for (int c = 0; c < cvdim; c++)
                sum[c] = 0.0;
            // Partials above the degree in either direction stay zero.
            if (i <= du && j <= dv) {
#pragma GCC unroll 8
                for (int a = 0; a < ou; a++) {
                    const double* row = cv + size_t(a) * n1 * cvdim;
                    const double fa = Nu[i * ou + a];
                    if (fa == 0.0)
                        continue;
#pragma GCC unroll 8
                    for (int b = 0; b < ov; b++) {
                        const double f = fa * Nv[j * ov + b];
#pragma GCC unroll 8
                        for (int c = 0; c < cvdim; c++)
                            sum[c] += f * row[b * cvdim + c];
                    }
                }
            }
#pragma GCC unroll 8
            for (int c = 0; c < cvdim; c++)
                out[c] = sum[c];
        }
    if (!is_rat)
        return 0;
    // Turns the homogeneous partials in D into Euclidean ones in place. The caller's arrays are
    // filled only after this succeeds, so on -1 a rational surface leaves them as they were.
    if (HR_RationalSurfaceDerivatives(dim, der_count, D) != 0)
        return -1;
    for (int q = 0; q < partials; q++)
        if (ap_out[q])
            std::memcpy(ap_out[q], D + q * cvdim, sizeof(double) * dim);
    return 0;
}

// The point alone is compiled apart with its count of derivatives fixed.
template <int OU, int OV, int CVDIM>
__attribute__((flatten)) int EvSrf(const HR_NurbSrf* pNurbSrf, int span_u, int span_v, double u,
                                   double v, int der_count, double* const* ap_out)
{
    // Passing a literal 0 lets the compiler drop the derivative branches from the inlined body;
    // both calls give the same values.
    if (der_count == 0)
        return EvSrfBody<OU, OV, CVDIM>(pNurbSrf, span_u, span_v, u, v, 0, ap_out);
    return EvSrfBody<OU, OV, CVDIM>(pNurbSrf, span_u, span_v, u, v, der_count, ap_out);
}

using SrfEvaluator = int (*)(const HR_NurbSrf*, int, int, double, double, int, double* const*);

// Fixed evaluators for orders 2 to 4 in both directions and 3-D vertices,
// plain or homogeneous; the general one otherwise.
SrfEvaluator SrfEvaluatorFor(const HR_NurbSrf* s)
{
#define HR_SRF_ROW(OU)                                                                     \
    {{EvSrf<OU, 2, 3>, EvSrf<OU, 3, 3>, EvSrf<OU, 4, 3>},                                  \
     {EvSrf<OU, 2, 4>, EvSrf<OU, 3, 4>, EvSrf<OU, 4, 4>}}
    static const SrfEvaluator fixed[3][2][3] = {HR_SRF_ROW(2), HR_SRF_ROW(3), HR_SRF_ROW(4)};
#undef HR_SRF_ROW
    // The table is indexed by order in u, vertex size, then order in v. A rational 3-D surface of
    // orders 3 and 4 has cvdim 4 and takes fixed[1][1][2], which is EvSrf<3, 4, 4>. The body still
    // reads dim and is_rat at run time, so a rational 2-D surface can share the size 3 entries.
    const int ou = s->order[0], ov = s->order[1], cvdim = s->dim + s->is_rat;
    if (ou >= 2 && ou <= 4 && ov >= 2 && ov <= 4 && (cvdim == 3 || cvdim == 4) &&
        (s->is_rat == 0 || s->is_rat == 1))
        return fixed[ou - 2][cvdim - 3][ov - 2];
    return EvSrf<0, 0, 0>;
}

// The span of one direction: the hint when it holds the parameter.
inline int SrfSpan(int order, int cv_count, const double* knot, double t, int side, int hint)
{
    // A negative result means the hint could not be used, and the full search then finds the span.
    int s = hr_hinted_span(order, cv_count, knot, t, side, hint);
    if (s < 0)
        HR_GetKnotSpan(order, cv_count, knot, t, side, hint, &s);
    return s;
}

}  // namespace

int HR_EvNurbSrf(const HR_NurbSrf* pNurbSrf, int* span_hints, double u, double v, int der_count,
                 int quadrant, double* const* ap_out)
{
    // The quadrant says from which side the limit is taken at a knot: 1 is from above in both
    // directions, 2 from below in u, 3 from below in both, 4 from below in v. Any other value acts
    // as 1.
    const int side_u = (quadrant == 2 || quadrant == 3) ? -1 : 1;
    const int side_v = (quadrant == 3 || quadrant == 4) ? -1 : 1;
    const int su = SrfSpan(pNurbSrf->order[0], pNurbSrf->cv_count[0], pNurbSrf->knot[0], u, side_u,
                           span_hints ? span_hints[0] : 0);
    const int sv = SrfSpan(pNurbSrf->order[1], pNurbSrf->cv_count[1], pNurbSrf->knot[1], v, side_v,
                           span_hints ? span_hints[1] : 0);
    // The spans found are stored back, so a caller walking over nearby parameters can pass the
    // same array again and mostly avoid the search. Start it with valid values such as zeros.
    if (span_hints) {
        span_hints[0] = su;
        span_hints[1] = sv;
    }
    return SrfEvaluatorFor(pNurbSrf)(pNurbSrf, su, sv, u, v, der_count, ap_out);
}

int HR_EvNurbSrfSpan(const HR_NurbSrf* pNurbSrf, int span_u, int span_v, double u, double v,
                     int der_count, double* const* ap_out)
{
    return SrfEvaluatorFor(pNurbSrf)(pNurbSrf, span_u, span_v, u, v, der_count, ap_out);
}

int HR_EvNurbSrfPoint(const HR_NurbSrf* pNurbSrf, int* span_hints, double u, double v, double* P)
{
    // Evaluates from above in both directions, which is quadrant 1. A caller that needs the limit
    // from below at a knot must use HR_EvNurbSrf.
    double* out[1] = {P};
    return HR_EvNurbSrf(pNurbSrf, span_hints, u, v, 0, 1, out);
}

int HR_EvNurbSrfNormal(const HR_NurbSrf* pNurbSrf, int* span_hints, double u, double v,
                       int quadrant, double* P, double* Su, double* Sv, double* N)
{
    // The normal is a cross product of 3-D partials, and the local partials
    // below hold three coordinates: another dimension has no normal here.
    if (pNurbSrf->dim != 3) {
        N[0] = N[1] = N[2] = 0.0;
        return -1;
    }
    // Su and Sv may be null; local arrays then stand in for them, because the normal needs both
    // partials in any case.
    double su_local[3], sv_local[3];
    if (!Su)
        Su = su_local;
    if (!Sv)
        Sv = sv_local;
    double* first[3] = {P, Su, Sv};
    if (HR_EvNurbSrf(pNurbSrf, span_hints, u, v, 1, quadrant, first) != 0) {
        N[0] = N[1] = N[2] = 0.0;
        return -1;
    }
    const double lu = HR_LengthVector(3, Su), lv = HR_LengthVector(3, Sv);
    // Neither partial may be negligible beside the other. The test is relative, so it does not
    // depend on the size of the model, and being strict it also fails when both are zero.
    if (lu > HR_SQRT_EPSILON * lv && lv > HR_SQRT_EPSILON * lu) {
        // The partials are brought to unit length before the cross product, so its length reflects
        // only the angle between them and not the speed of the parametrization.
        double U[3], V[3];
        for (int i = 0; i < 3; i++) {
            U[i] = Su[i] / lu;
            V[i] = Sv[i] / lv;
        }
        HR_CrossProduct(U, V, N, nullptr);
        const double l = HR_LengthVector(3, N);
        // Exactly parallel partials of comparable length end here with -2; the second partials are
        // tried only when one length is negligible.
        if (l == 0.0)
            return -2;
        for (int i = 0; i < 3; i++)
            N[i] /= l;
        return 0;
    }
    // A pole or a collapsed edge: the second partials, taken on the side
    // of the point that lies inside the domain, give the normal.
    double u0, u1, v0, v1;
    HR_GetNurbSrfDomain(pNurbSrf, 0, &u0, &u1);
    HR_GetNurbSrfDomain(pNurbSrf, 1, &v0, &v1);
    const bool low_v = quadrant == 3 || quadrant == 4;
    // On a domain edge the side of evaluation is turned inwards, while the side in the other
    // direction is kept. For example, quadrant 3 at the corner (u0, v0) first becomes 4 because u
    // is at its start, and then 1 because v is too. Inside the domain the caller's quadrant
    // stands.
    if (u == u0)
        quadrant = low_v ? 4 : 1;
    else if (u == u1)
        quadrant = low_v ? 3 : 2;
    const bool low_u = quadrant == 2 || quadrant == 3;
    if (v == v0)
        quadrant = low_u ? 2 : 1;
    else if (v == v1)
        quadrant = low_u ? 3 : 4;
    double Suu[3], Suv[3], Svv[3];
    // The point is already known, so its slot is null. Su and Sv are evaluated again because the
    // quadrant may have changed, and all five partials must come from the same side. This also
    // replaces what the caller receives in Su and Sv.
    double* second[6] = {nullptr, Su, Sv, Suu, Suv, Svv};
    if (HR_EvNurbSrf(pNurbSrf, span_hints, u, v, 2, quadrant, second) != 0 ||
        HR_EvUnitNormal(quadrant, Su, Sv, Suu, Suv, Svv, N) < 0)
        return -3;
    return 0;
}

// ----- record operations --------------------------------------------------------

// Direction 0 seen as a curve whose control points are whole rows.
static HR_Nurb RowCurve(const HR_NurbSrf* s)
{
    // The record borrows the surface's arrays and copies nothing, so a change made through it
    // changes the surface. Weights count as ordinary coordinates (is_rat 0), which suits
    // operations that are linear in the homogeneous vertices. A rational 3-D surface with 5
    // vertices per row gives points of 20 coordinates.
    HR_Nurb c = {};
    c.dim = (s->dim + s->is_rat) * s->cv_count[1];
    c.is_rat = 0;
    c.order = s->order[0];
    c.cv_count = s->cv_count[0];
    c.cv = s->cv;
    c.knot = s->knot[0];
    return c;
}

int HR_TransposeNurbSrf(HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(!pNurbSrf);
    const int cvdim = pNurbSrf->dim + pNurbSrf->is_rat;
    // The vertices are transposed in place with a whole vertex as the element, so coordinates and
    // weight stay together. The counts are swapped only afterwards, because the array step needs
    // the old ones and a failure must leave the record describing the old layout.
    const int rc = HR_TransposeArray(pNurbSrf->cv_count[0], pNurbSrf->cv_count[1],
                                     int(sizeof(double)) * cvdim, pNurbSrf->cv, pNurbSrf->cv);
    if (rc != 0)
        return rc;
    std::swap(pNurbSrf->order[0], pNurbSrf->order[1]);
    std::swap(pNurbSrf->cv_count[0], pNurbSrf->cv_count[1]);
    std::swap(pNurbSrf->knot[0], pNurbSrf->knot[1]);
    return 0;
}

int HR_ReverseNurbSrf(int direction, HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(direction < 0 || direction > 1 || !pNurbSrf);
    const int cvdim = pNurbSrf->dim + pNurbSrf->is_rat;
    HR_ILLEGAL_IF(cvdim < 1 || pNurbSrf->cv_count[0] < 1 || pNurbSrf->cv_count[1] < 1);
    // Along direction 1 each row is reversed by itself and the shared knot vector once at the end.
    // Direction 0 reverses the order of whole rows, which the row curve does together with its
    // knots.
    if (direction == 1) {
        const int n0 = pNurbSrf->cv_count[0], n1 = pNurbSrf->cv_count[1];
        for (int i = 0; i < n0; i++) {
            const int rc = HR_ReverseArray(cvdim, n1, pNurbSrf->cv + size_t(i) * n1 * cvdim);
            if (rc != 0)
                return rc;
        }
        return HR_ReverseKnots(pNurbSrf->order[1], n1, pNurbSrf->knot[1]);
    }
    HR_Nurb rows = RowCurve(pNurbSrf);
    return HR_ReverseNurb(&rows);
}

int HR_ExtendNurbSrf(int method, double distance, int side, int realloc_cv, int realloc_knot,
                     HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(method < 0 || method > 1 || distance <= 0.0 || !pNurbSrf || side < 1 ||
                  side > 4);
    // Sides 4 and 2 are the start and end of direction 0, where rows can be added directly. Sides
    // 1 and 3 are the start and end of direction 1, so the surface is transposed first and they
    // become 4 and 2.
    const bool transposed = side == 1 || side == 3;
    if (transposed) {
        const int rc = HR_TransposeNurbSrf(pNurbSrf);
        if (rc != 0)
            return rc;
        side = side == 1 ? 4 : 2;
    }
    // The row curve must be made after the transpose, since it copies the order, counts and
    // pointers of direction 0 as they are at this moment.
    HR_Nurb rows = RowCurve(pNurbSrf);
    // Each row is one point of cv_count[1] vertices, so a distance of every
    // vertex is sqrt(cv_count[1]) times that in the row space.
    const int rc = HR_ExtendNurb(method, distance * std::sqrt(double(pNurbSrf->cv_count[1])),
                                 side == 4 ? -1 : 1, realloc_cv, realloc_knot, &rows);
    // The extension may have moved the arrays or changed the count, so these are copied back
    // before rc is looked at. Otherwise the surface could keep pointers to released memory.
    pNurbSrf->cv = rows.cv;
    pNurbSrf->knot[0] = rows.knot;
    pNurbSrf->cv_count[0] = rows.cv_count;
    // The transpose is undone whether or not the extension worked, so the caller gets the
    // directions back as they were given.
    if (transposed)
        HR_TransposeNurbSrf(pNurbSrf);
    return rc;
}

// The domain of a direction runs from knot[order - 2] to knot[cv_count - 1]; for order 4 with 6
// vertices these are knots 2 and 5 of 8.
int HR_GetNurbSrfDomain(const HR_NurbSrf* pNurbSrf, int direction, double* t0, double* t1)
{
    HR_ILLEGAL_IF(direction < 0 || direction > 1 || !pNurbSrf);
    if (HR_GetKnotDomain(pNurbSrf->order[direction], pNurbSrf->cv_count[direction],
                         pNurbSrf->knot[direction], t0, t1) != 0) {
        HR_ERROR("HR_GetNurbSrfDomain: HR_GetKnotDomain() failed");
        return -1;
    }
    return 0;
}

// Changes the knots of one direction only; the vertices and so the shape stay as they are.
int HR_SetNurbSrfDomain(int direction, double t0, double t1, HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(direction < 0 || direction > 1 || !pNurbSrf);
    if (HR_SetKnotDomain(t0, t1, pNurbSrf->order[direction], pNurbSrf->cv_count[direction],
                         pNurbSrf->knot[direction]) != 0) {
        HR_ERROR("HR_SetNurbSrfDomain: HR_SetKnotDomain() failed");
        return -1;
    }
    return 0;
}

// Vertex (i, j) of the surface.
static const double* Vertex(const HR_NurbSrf* s, int i, int j)
{
    // The result points into the surface's own array at a homogeneous vertex. It is invalid once
    // that array is reallocated, and it refers to another vertex after a transpose.
    return s->cv + (size_t(i) * s->cv_count[1] + j) * (s->dim + s->is_rat);
}

static bool StartClamped(int order, const double* knot)
{
    // Knots are in ascending order, so equal first and last values mean that all order - 1
    // starting knots agree. For order 4 these are knots 0 to 2; for order 2 there is one knot and
    // the test is always true.
    return knot[order - 2] == knot[0];
}

static bool EndClamped(int order, int cv_count, const double* knot)
{
    // The same test on the last order - 1 knots. With order 4 and 4 vertices there are 6 knots,
    // and knots 3 and 5 are compared.
    return knot[cv_count + order - 3] == knot[cv_count - 1];
}

int HR_IsClosedNurbSrf(const HR_NurbSrf* pNurbSrf, int direction)
{
    HR_ILLEGAL_IF(!pNurbSrf || direction < 0 || direction > 1);
    const int order = pNurbSrf->order[direction], n = pNurbSrf->cv_count[direction];
    const int lines = pNurbSrf->cv_count[1 - direction];
    const double* knot = pNurbSrf->knot[direction];
    const int cvdim = pNurbSrf->dim + pNurbSrf->is_rat;
    // With both ends clamped the edges are the first and last lines of vertices, so the direction
    // is closed when these agree vertex by vertex; the result is then 1. Whole homogeneous
    // vertices are compared, weights included.
    if (StartClamped(order, knot) && EndClamped(order, n, knot)) {
        for (int m = 0; m < lines; m++) {
            const double* a = direction == 0 ? Vertex(pNurbSrf, 0, m) : Vertex(pNurbSrf, m, 0);
            const double* b =
                direction == 0 ? Vertex(pNurbSrf, n - 1, m) : Vertex(pNurbSrf, m, n - 1);
            if (!HR_IsSamePoint(cvdim, a, b))
                return 0;
        }
        return 1;
    }
    // Ends that are not clamped can close only as a periodic surface, which needs both periodic
    // knots and repeated vertices; the result is then 2. Callers can tell the two kinds of closing
    // apart by the value.
    if (HR_IsPeriodicKnotVector(order, n, knot) != 1)
        return 0;
    // Along direction 0 the rows lie one after another, so a single test on points of cvdim *
    // lines coordinates covers all lines. Along direction 1 each row needs its own test.
    if (direction == 0)
        return HR_IsPeriodicCVs(cvdim * lines, order, n, pNurbSrf->cv) == 1 ? 2 : 0;
    for (int m = 0; m < lines; m++)
        if (HR_IsPeriodicCVs(cvdim, order, n, Vertex(pNurbSrf, m, 0)) != 1)
            return 0;
    return 2;
}

int HR_IsCollapsedNurbSrfSide(const HR_NurbSrf* pNurbSrf, int side)
{
    HR_ILLEGAL_IF(!pNurbSrf || side < 1 || side > 4);
    const int n0 = pNurbSrf->cv_count[0], n1 = pNurbSrf->cv_count[1];
    const int o0 = pNurbSrf->order[0], o1 = pNurbSrf->order[1];
    bool clamped;
    int count;
    // Side 1 is the last row, 3 the first row, 2 the last vertex of every row and 4 the first. The
    // count is the number of vertices along that line.
    switch (side) {
    case 1: clamped = EndClamped(o0, n0, pNurbSrf->knot[0]); count = n1; break;
    case 3: clamped = StartClamped(o0, pNurbSrf->knot[0]); count = n1; break;
    case 2: clamped = EndClamped(o1, n1, pNurbSrf->knot[1]); count = n0; break;
    default: clamped = StartClamped(o1, pNurbSrf->knot[1]); count = n0; break;
    }
    // Unless the knots are clamped at that end, the line of vertices is not the edge of the
    // surface, so its coincidence would prove nothing and the answer is 0.
    if (!clamped)
        return 0;
    auto line_vertex = [&](int k) {
        switch (side) {
        case 1: return Vertex(pNurbSrf, n0 - 1, k);
        case 3: return Vertex(pNurbSrf, 0, k);
        case 2: return Vertex(pNurbSrf, k, n1 - 1);
        default: return Vertex(pNurbSrf, k, 0);
        }
    };
    const int dim = pNurbSrf->dim;
    // Room for two points, P and Q, of up to 8 coordinates each; larger dimensions use the heap.
    double stack_point[16];
    std::vector<double> heap_point;
    double* P = stack_point;
    if (2 * dim > 16) {
        heap_point.resize(2 * size_t(dim));
        P = heap_point.data();
    }
    double* Q = P + dim;
    // Euclidean point of a line vertex; false at a zero weight.
    auto point = [&](int k, double* X) {
        const double* V = line_vertex(k);
        const double w = pNurbSrf->is_rat ? V[dim] : 1.0;
        if (w == 0.0)
            return false;
        for (int c = 0; c < dim; c++)
            X[c] = V[c] / w;
        return true;
    };
    // A zero weight has no Euclidean point, so no answer can be given and -1 is returned. Callers
    // must not read a nonzero result as collapsed without looking at its sign.
    if (!point(0, P))
        return -1;
    double big = 0.0;
    for (int c = 0; c < dim; c++)
        big = std::fmax(big, std::fabs(P[c]));
    // The tolerance grows with the largest coordinate of the first point, since rounding does too,
    // and HR_EPSILON is its floor for points at the origin. Each vertex is compared with the first
    // one, not with its neighbour, so small steps cannot add up unnoticed.
    const double tol = std::fmax(HR_EPSILON, HR_SQRT_EPSILON * big);
    for (int k = 1; k < count; k++) {
        if (!point(k, Q))
            return -1;
        for (int c = 0; c < dim; c++)
            if (std::fabs(Q[c] - P[c]) > tol)
                return 0;
    }
    return 1;
}

int HR_GetNurbSrfIsoCurveCVs(const HR_NurbSrf* pNurbSrf, int dir, double t, int cv0, int cv1,
                             double* pCV)
{
    HR_ILLEGAL_IF(dir < 0 || dir > 1);
    HR_ILLEGAL_IF(!pNurbSrf || !pCV);
    // The range cv0 to cv1 is inclusive and must hold at least one full order of vertices, so that
    // the result can form a curve. The iso-curve runs along dir, while t belongs to the other
    // direction.
    HR_ILLEGAL_IF(cv0 < 0 || cv1 >= pNurbSrf->cv_count[dir]);
    HR_ILLEGAL_IF(cv1-cv0+1 < pNurbSrf->order[dir]);
    const int other = 1 - dir;
    const int k = pNurbSrf->order[other], n = pNurbSrf->cv_count[other];
    const double* knot = pNurbSrf->knot[other];
    const int cvdim = pNurbSrf->dim + pNurbSrf->is_rat;
    const int count = cv1 - cv0 + 1;
    const size_t line_size = size_t(count) * cvdim;
    // Line m: the vertices cv0 .. cv1 of direction dir at index m of the other.
    auto copy_line = [&](int m, double* out) {
        for (int c = 0; c < count; c++) {
            const double* V =
                dir == 1 ? Vertex(pNurbSrf, m, cv0 + c) : Vertex(pNurbSrf, cv0 + c, m);
            std::memcpy(out + size_t(c) * cvdim, V, sizeof(double) * cvdim);
        }
    };
    // The search covers only the knots of the domain, knot[k - 2] to knot[n - 1]. These bound n -
    // k + 1 spans, numbered 0 to n - k, and the result is brought into that range, so a t outside
    // the domain continues the first or last polynomial piece.
    int span = HR_SearchKnots(knot + k - 2, n - k + 2, t);
    if (span < 0)
        span = 0;
    if (span > n - k)
        span = n - k;
    const double* w = knot + span;
    // At a fully clamped start the iso-curve is the first line of vertices itself; copying it
    // avoids rounding, so it matches the edge exactly. The next test does the same at the end,
    // where w[k - 1] to w[2k - 3] are the last k - 1 knots.
    if (span == 0 && knot[0] == t && t == knot[k - 2]) {
        copy_line(0, pCV);
        return 0;
    }
    if (span == n - k && w[k - 1] == t && w[2 * k - 3] == t) {
        copy_line(n - 1, pCV);
        return 0;
    }
    // The k lines that act on the span are gathered one after another and each is treated as a
    // single point of line_size coordinates. One de Boor pass then blends all vertices of the
    // curve at once, weights included, so pCV receives homogeneous vertices.
    std::vector<double> work(line_size * k);
    for (int m = 0; m < k; m++)
        copy_line(span + m, work.data() + line_size * m);
    // The algorithm runs towards the nearer end of the span. Its result lies in the first line of
    // work for side 1 and in the last for side -1, so the copy below must follow the same choice.
    const int side = t < 0.5 * (w[k - 2] + w[k - 1]) ? 1 : -1;
    HR_EvdeBoor(int(line_size), k, work.data(), w, side, 0.0, t);
    std::memcpy(pCV, work.data() + (side > 0 ? 0 : line_size * (k - 1)),
                sizeof(double) * line_size);
    return 0;
}

// A Bezier curve has as many vertices as its order, so the order serves as the vertex count here,
// where HR_LengthNurbPolygon passes cv_count.
int HR_LengthBezierPolygon(const HR_Bezier* pBezier, double* length)
{
    HR_ILLEGAL_IF(!pBezier);
    if (HR_LengthPolygon(pBezier->dim, pBezier->is_rat, pBezier->order, pBezier->cv, 0,
                         length) != 0) {
        HR_ERROR("HR_LengthBezierPolygon: HR_LengthPolygon() failed");
        return -1;
    }
    return 0;
}

int HR_LengthNurbPolygon(const HR_Nurb* pNurb, double* length)
{
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    if (HR_LengthPolygon(pNurb->dim, pNurb->is_rat, pNurb->cv_count, pNurb->cv, 0, length) != 0) {
        HR_ERROR("HR_LengthNurbPolygon: HR_LengthPolygon() failed");
        return -1;
    }
    return 0;
}

// ----- constructions ------------------------------------------------------------

// The validity test of a profile curve as its report spells it.
#define HR_PROFILE_INVALID_TEXT                                                          \
    "!pInput->pProfileNurb||!pInput->pProfileNurb->knot||!pInput->pProfileNurb->cv||"      \
    "pInput->pProfileNurb->dim<1||pInput->pProfileNurb->is_rat<0||"                        \
    "pInput->pProfileNurb->is_rat>1 ||pInput->pProfileNurb->order<2||"                     \
    "pInput->pProfileNurb->cv_count<pInput->pProfileNurb->order"

// The surface's arrays for the given counts: non-null ones are the
// caller's and taken as large enough. false when an allocation failed
// (whatever was allocated stays in the record for the caller to free).
static bool AllocateSurface(HR_NurbSrf* s)
{
    // The dimension, orders and counts must be set before this is called, since all sizes come
    // from them. New arrays come from malloc, so they are released with free or grown with
    // realloc.
    const int cvdim = s->dim + s->is_rat;
    for (int d = 0; d < 2; d++)
        if (!s->knot[d]) {
            s->knot[d] = static_cast<double*>(
                std::malloc(sizeof(double) * (s->order[d] + s->cv_count[d] - 2)));
            if (!s->knot[d])
                return false;
        }
    if (!s->cv)
        s->cv = static_cast<double*>(
            std::malloc(sizeof(double) * size_t(s->cv_count[0]) * s->cv_count[1] * cvdim));
    return s->cv != nullptr;
}

int HR_ExtrudeNurb(const HR_ProfileInput* pInput, HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(!pNurbSrf);
    HR_ILLEGAL_IF(!pInput);
    const HR_Nurb* profile = pInput->pProfileNurb;
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(profile), HR_PROFILE_INVALID_TEXT);
    HR_ILLEGAL_IF(pInput->pProfileNurb->dim < 2 || pInput->pProfileNurb->dim > 3);
    // Three coordinates of Direction are read even for a 2-D profile, so a planar curve can be
    // extruded out of its plane.
    const double L = HR_LengthVector(3, pInput->Direction);
    if (L == 0.0) {
        HR_ERROR("HR_ExtrudeNurb: zero length Direction vector");
        return -1;
    }
    const int is_rat = profile->is_rat, n = profile->cv_count;
    pNurbSrf->dim = 3;
    pNurbSrf->is_rat = is_rat;
    pNurbSrf->order[0] = 2;
    pNurbSrf->cv_count[0] = 2;
    pNurbSrf->order[1] = profile->order;
    pNurbSrf->cv_count[1] = n;
    if (!AllocateSurface(pNurbSrf)) {
        HR_ERROR("HR_ExtrudeNurb: Out of memory");
        return HR_OUT_OF_MEMORY;
    }
    // The knots 0 and L make the direction 0 parameter the distance travelled. For Direction (0,
    // 3, 4) the domain is 0 to 5.
    pNurbSrf->knot[0][0] = 0.0;
    pNurbSrf->knot[0][1] = L;
    std::memcpy(pNurbSrf->knot[1], profile->knot, sizeof(double) * (profile->order + n - 2));
    const int cvdim = 3 + is_rat, pdim = profile->dim + is_rat;
    double* row0 = pNurbSrf->cv;
    for (int j = 0; j < n; j++) {
        const double* P = profile->cv + size_t(j) * pdim;
        double* V = row0 + size_t(j) * cvdim;
        // A 2-D profile is placed in the plane z = 0. The coordinates are already multiplied by
        // the weight, and zero stays zero under any weight, so they can be copied without
        // dividing.
        V[0] = P[0];
        V[1] = P[1];
        V[2] = profile->dim == 3 ? P[2] : 0.0;
        if (is_rat)
            V[3] = P[profile->dim];
    }
    // The second row is a copy of the first moved by Direction. is_rat goes along because a
    // weighted vertex has to move by weight times Direction for its point to move by Direction.
    double* row1 = row0 + size_t(n) * cvdim;
    std::memcpy(row1, row0, sizeof(double) * n * cvdim);
    HR_TranslatePoints(pInput->Direction, 3, is_rat, n, row1);
    return 0;
}

int HR_TensorProduct(const HR_Nurb* pNurb0, const HR_Nurb* pNurb1, void* context,
                     HR_TensorProductFunc callback, HR_NurbSrf* pNurbSrf)
{
    // A dimension set by the caller is kept and anything below 1 becomes 3. HR_RevolveNurb and
    // HR_SwingNurb rely on this, because their input check has set it to 0.
    const int dim = pNurbSrf->dim >= 1 ? pNurbSrf->dim : 3;
    const int is_rat = (pNurb0->is_rat || pNurb1->is_rat) ? 1 : 0;
    pNurbSrf->dim = dim;
    pNurbSrf->is_rat = is_rat;
    const HR_Nurb* curve[2] = {pNurb0, pNurb1};
    for (int d = 0; d < 2; d++) {
        pNurbSrf->order[d] = curve[d]->order;
        pNurbSrf->cv_count[d] = curve[d]->cv_count;
    }
    if (!AllocateSurface(pNurbSrf)) {
        HR_ERROR("HR_TensorProduct: Out of memory");
        return HR_OUT_OF_MEMORY;
    }
    // A caller may let the surface use a curve's own knot array; that array needs no copy and is
    // skipped, as memcpy must not be given overlapping memory.
    for (int d = 0; d < 2; d++)
        if (pNurbSrf->knot[d] != curve[d]->knot)
            std::memcpy(pNurbSrf->knot[d], curve[d]->knot,
                        sizeof(double) * (curve[d]->order + curve[d]->cv_count - 2));
    const int cvdim = dim + is_rat;
    const int d0 = pNurb0->dim + pNurb0->is_rat, d1 = pNurb1->dim + pNurb1->is_rat;
    double* out = pNurbSrf->cv;
    for (int i = 0; i < pNurb0->cv_count; i++) {
        const double* A = pNurb0->cv + size_t(i) * d0;
        const double w0 = pNurb0->is_rat ? A[pNurb0->dim] : 1.0;
        for (int j = 0; j < pNurb1->cv_count; j++, out += cvdim) {
            const double* B = pNurb1->cv + size_t(j) * d1;
            const double w1 = pNurb1->is_rat ? B[pNurb1->dim] : 1.0;
            // The callback receives homogeneous vertices with their inverse weights and writes a
            // Euclidean point, which is then multiplied by the product of the weights. With
            // weights 0.5 and 1, the point (4, 0, 2) is stored as (2, 0, 1, 0.5). A zero weight
            // passes 0 as its inverse and the stored vertex becomes all zeros. The callback's
            // return value is not used.
            callback(context, w0 != 0.0 ? 1.0 / w0 : 0.0, A, w1 != 0.0 ? 1.0 / w1 : 0.0, B, out);
            if (is_rat) {
                const double w = w0 * w1;
                for (int c = 0; c < dim; c++)
                    out[c] *= w;
                out[dim] = w;
            }
        }
    }
    return 0;
}

// The right-handed frame of an axis from Point0 towards Point1, with the
// swing's scale.
struct AxisFrame3 {
    // O is the origin on the axis, Z the unit axis and X, Y span the plane across it. The frame is
    // the context that HR_TensorProduct hands to RevolvePoint and SwingPoint, so it must live
    // until that call returns.
    double O[3], X[3], Y[3], Z[3];
    double scale;
};

static bool MakeAxisFrame(const double* P0, const double* P1, AxisFrame3* f)
{
    double D[3];
    for (int i = 0; i < 3; i++) {
        f->O[i] = P0[i];
        D[i] = P1[i] - P0[i];
    }
    const double l = HR_LengthVector(3, D);
    // Two equal points give no direction; the rest of the frame is then unset and must not be
    // used.
    if (l == 0.0)
        return false;
    for (int i = 0; i < 3; i++)
        f->Z[i] = D[i] / l;
    HR_GetOrthonormalFrame(f->Z, f->X, f->Y);
    // The neutral scale. HR_SwingNurb replaces it afterwards, and RevolvePoint does not read it.
    f->scale = 1.0;
    return true;
}

// Local coordinates (along X, Y, Z) of a homogeneous 3-D vertex.
static void Local(const AxisFrame3* f, double winv, const double* V, double* L)
{
    double P[3];
    for (int i = 0; i < 3; i++)
        P[i] = V[i] * winv;
    L[0] = HR_DotDifference(3, f->X, P, f->O);
    L[1] = HR_DotDifference(3, f->Y, P, f->O);
    L[2] = HR_DotDifference(3, f->Z, P, f->O);
}

static void FromLocal(const AxisFrame3* f, double x, double y, double z, double* out)
{
    for (int i = 0; i < 3; i++)
        out[i] = f->O[i] + x * f->X[i] + y * f->Y[i] + z * f->Z[i];
}

// The profile vertex turned by the arc vertex (c, s); the arc's middle
// vertices lie off the unit circle, which also scales them radially as the
// exact rational surface of revolution needs.
static int RevolvePoint(void* context, double w0inv, const double* arc, double w1inv,
                        const double* profile, double* out)
{
    const AxisFrame3* f = static_cast<const AxisFrame3*>(context);
    // For a profile point at local (2, 0, 5), the arc vertex (0, 1) gives (0, 2, 5), a quarter
    // turn. The middle vertex (1, 1) gives (2, 2, 5), the corner where the tangents of the circle
    // of radius 2 meet. The height is untouched.
    const double c = arc[0] * w0inv, s = arc[1] * w0inv;
    double L[3];
    Local(f, w1inv, profile, L);
    FromLocal(f, c * L[0] - s * L[1], c * L[1] + s * L[0], L[2], out);
    return 0;
}

// The profile's position in the plane multiplied, as a complex number, by
// the trajectory's; its height along the axis kept.
static int SwingPoint(void* context, double w0inv, const double* trajectory, double w1inv,
                      const double* profile, double* out)
{
    const AxisFrame3* f = static_cast<const AxisFrame3*>(context);
    double T[3], P[3];
    // In the plane the distances from the axis multiply and the angles add: trajectory (0, 2) and
    // profile (3, 0) with scale 1 give (0, 6). The trajectory's height T[2] has no effect on the
    // result.
    Local(f, w0inv, trajectory, T);
    Local(f, w1inv, profile, P);
    const double k = f->scale;
    FromLocal(f, k * (T[0] * P[0] - T[1] * P[1]), k * (T[0] * P[1] + T[1] * P[0]), P[2], out);
    return 0;
}

static const double kTwoPi = 6.283185307179586;
// 2 pi less 2 pi x 1.49e-8: a range this wide is a full turn.
static const double kFullTurn = 6.283185213552829;

// The rational arc of the given radius about pCenter from angle0 to
// angle1: in the xy plane (dim 2) or in the xz plane from +x towards +z
// (dim 3). *span = its angle. 0 partial arc, 1 full circle, -1 failure.
static int ArcFromAngles(int dim, const double* pCenter, double radius, double angle0,
                         double angle1, double* span, HR_Nurb* pNurb)
{
    if (dim != 2 && dim != 3)
        return -1;
    static const double origin[3] = {0, 0, 0};
    const double* C = pCenter ? pCenter : origin;
    // In-plane direction (cos a, sin a) as a point of the arc's space.
    auto at = [&](double a, double r, double* P, bool relative) {
        const double x = r * std::cos(a), y = r * std::sin(a);
        const double base[3] = {relative ? 0.0 : C[0], relative ? 0.0 : C[1],
                                relative ? 0.0 : C[2]};
        P[0] = base[0] + x;
        if (dim == 2) {
            P[1] = base[1] + y;
            P[2] = 0.0;
        } else {
            P[1] = base[1];
            P[2] = base[2] + y;
        }
    };
    // Equal angles mean the full circle, not an empty arc, and so does any range of a full turn or
    // more.
    bool full = angle1 == angle0 || std::fabs(angle1 - angle0) >= kFullTurn;
    // An end below the start is taken one turn further on, so from 3/2 pi to 1/2 pi the arc covers
    // pi. An end only a hair below the start becomes nearly a whole turn this way and is then
    // treated as the full circle.
    if (!full && angle1 < angle0) {
        angle1 += kTwoPi;
        full = angle1 <= angle0 || angle1 - angle0 >= kFullTurn;
    }
    if (!full) {
        // The normals fix the sense of turning: +z takes x towards y, and -y takes x towards z, as
        // x cross z is -y. Changing the sign would send the arc round the other way.
        static const double normal2[3] = {0, 0, 1}, normal3[3] = {0, -1, 0};
        double S[3], M[3], E[3];
        at(angle0, radius, S, false);
        at(0.5 * (angle0 + angle1), radius, M, false);
        at(angle1, radius, E, false);
        if (HR_Quadratic3dNurbArc(dim, dim == 2 ? normal2 : normal3, C, 1.0, S, M, E,
                                  angle1 - angle0, pNurb) == 0) {
            *span = angle1 - angle0;
            return 0;
        }
    }
    double A0[3], A1[3];
    at(angle0, radius, A0, true);
    at(angle0 + 0.5 * M_PI, radius, A1, true);
    // The exact axes: the quarter turn of (cos, sin) is (-sin, cos).
    const double c = radius * std::cos(angle0), s = radius * std::sin(angle0);
    if (dim == 2) {
        A1[0] = -s;
        A1[1] = c;
    } else {
        A1[0] = -s;
        A1[2] = c;
    }
    if (HR_QuadraticNurbEllipse(dim, C, A0, A1, pNurb) != 0) {
        HR_ERROR("HR_RevolveNurb: HR_QuadraticNurbEllipse() failed");
        return -1;
    }
    *span = kTwoPi;
    return 1;
}

static void FreeNurbArrays(HR_Nurb* c)
{
    // A record that starts as {} can be passed even if nothing was allocated, since free accepts
    // null. Clearing the pointers makes a second call harmless.
    std::free(c->cv);
    std::free(c->knot);
    c->cv = nullptr;
    c->knot = nullptr;
}

// The checks revolution and swing share: a surface (whose shape is
// cleared) and a valid 3-D profile. 0 or HR_ILLEGAL_INPUT after a report.
static int CheckProfileInput(const HR_ProfileInput* pInput, HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(!pNurbSrf);
    // Only the shape is cleared; the cv and knot pointers stay, so arrays supplied by the caller
    // are still used. The zero dimension makes HR_TensorProduct choose 3, and after a failed check
    // the record has no vertices.
    pNurbSrf->dim = pNurbSrf->is_rat = 0;
    pNurbSrf->order[0] = pNurbSrf->order[1] = 0;
    pNurbSrf->cv_count[0] = pNurbSrf->cv_count[1] = 0;
    HR_ILLEGAL_IF(!pInput);
    const HR_Nurb* profile = pInput->pProfileNurb;
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(profile), HR_PROFILE_INVALID_TEXT);
    HR_ILLEGAL_IF(pInput->pProfileNurb->dim != 3);
    return 0;
}

int HR_RevolveNurb(const HR_ProfileInput* pInput, HR_NurbSrf* pNurbSrf)
{
    if (CheckProfileInput(pInput, pNurbSrf) != 0)
        return HR_ILLEGAL_INPUT;
    const HR_Nurb* profile = pInput->pProfileNurb;
    AxisFrame3 frame;
    if (!MakeAxisFrame(pInput->Point0, pInput->Point1, &frame)) {
        HR_ERROR("HR_RevolveNurb: Point0 = Point1");
        return HR_ILLEGAL_INPUT;
    }
    HR_Nurb arc = {};
    double span = 0.0;
    // A unit arc about the origin in 2-D serves as pure rotation; the frame later puts it round
    // the real axis. Its arrays are allocated for this call and are freed on each path below.
    if (ArcFromAngles(2, nullptr, 1.0, pInput->angle0, pInput->angle1, &span, &arc) < 0) {
        FreeNurbArrays(&arc);
        HR_ERROR("HR_RevolveNurb: illegal angles");
        return -1;
    }
    // R is the largest distance of a profile vertex from the axis. Vertices whose distance cannot
    // be computed are left out.
    double R = 0.0;
    const int pdim = 3 + profile->is_rat;
    for (int j = 0; j < profile->cv_count; j++) {
        double d = 0.0;
        if (HR_DistanceToLine(frame.O, frame.Z, 3, profile->is_rat, profile->cv + size_t(j) * pdim,
                              &d) == 0)
            R = std::fmax(R, d);
    }
    // The domain becomes the length of the circle at distance R, so half a turn at R = 2 runs from
    // 0 to 2 pi. A profile on the axis would give an empty domain, so the angle itself is used
    // there. This must come before the tensor product, which copies the knots.
    HR_SetNurbDomain(0.0, R > HR_SQRT_EPSILON ? span * R : span, &arc);
    // The arc becomes direction 0 and the profile direction 1. The surface holds copies, so the
    // arc can be freed at once.
    const int rc = HR_TensorProduct(&arc, profile, &frame, RevolvePoint, pNurbSrf);
    FreeNurbArrays(&arc);
    if (rc != 0)
        return rc;
    // A result of 1 means that the surface was built but the whole profile lies on the axis, so it
    // has no area.
    return R <= HR_SQRT_EPSILON ? 1 : 0;
}

int HR_SwingNurb(const HR_ProfileInput* pInput, HR_NurbSrf* pNurbSrf)
{
    if (CheckProfileInput(pInput, pNurbSrf) != 0)
        return HR_ILLEGAL_INPUT;
    const HR_Nurb* profile = pInput->pProfileNurb;
    const HR_Nurb* trajectory = pInput->pTrajectoryNurb;
    HR_ILLEGAL_IF_TEXT(
        HR_NURB_INVALID(trajectory),
        "!pInput->pTrajectoryNurb||!pInput->pTrajectoryNurb->knot||"
        "!pInput->pTrajectoryNurb->cv||pInput->pTrajectoryNurb->dim<1||"
        "pInput->pTrajectoryNurb->is_rat<0||pInput->pTrajectoryNurb->is_rat>1 ||"
        "pInput->pTrajectoryNurb->order<2||"
        "pInput->pTrajectoryNurb->cv_count<pInput->pTrajectoryNurb->order");
    HR_ILLEGAL_IF(pInput->pTrajectoryNurb->dim != 3);
    AxisFrame3 frame;
    if (!MakeAxisFrame(pInput->Point0, pInput->Point1, &frame)) {
        HR_ERROR("HR_SwingNurb: Point0 = Point1");
        return HR_ILLEGAL_INPUT;
    }
    // A scale of 0 stands for 1, so a zeroed input record swings without scaling.
    frame.scale = pInput->scale == 0.0 ? 1.0 : pInput->scale;
    // The trajectory becomes direction 0 and the profile direction 1, the same arrangement as in
    // HR_RevolveNurb.
    return HR_TensorProduct(trajectory, profile, &frame, SwingPoint, pNurbSrf);
}

static const double kZAxis[2][3] = {{0, 0, 0}, {0, 0, 1}};

// Revolves pProfile about the z axis between the two angles.
static int RevolveAboutZ(HR_Nurb* pProfile, double angle0, double angle1, HR_NurbSrf* pNurbSrf)
{
    // The record is zeroed first, so fields not set here, such as the trajectory, are null or 0.
    // The profile is only borrowed and stays the caller's to free.
    HR_ProfileInput in = {};
    std::memcpy(in.Point0, kZAxis[0], sizeof(in.Point0));
    std::memcpy(in.Point1, kZAxis[1], sizeof(in.Point1));
    in.angle0 = angle0;
    in.angle1 = angle1;
    in.pProfileNurb = pProfile;
    return HR_RevolveNurb(&in, pNurbSrf);
}

int HR_NurbTorus(const HR_Torus* pTorus, HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(!pTorus || !pNurbSrf);
    HR_ILLEGAL_IF(pTorus->min_radius <= 0.0 || pTorus->maj_radius <= 0.0);
    // The tube's circle lies in the xz plane with its centre at distance maj_radius from the z
    // axis. Equal minor angles give the whole circle.
    const double center[3] = {pTorus->maj_radius, 0.0, 0.0};
    HR_Nurb arc = {};
    double span = 0.0;
    if (ArcFromAngles(3, center, pTorus->min_radius, pTorus->minor_angle[0],
                      pTorus->minor_angle[1], &span, &arc) < 0) {
        FreeNurbArrays(&arc);
        HR_ERROR("HR_NurbTorus: Unable to create minor arc");
        return -1;
    }
    // The parameter along the tube becomes arc length: radius 2 and a half circle give 0 to 2 pi.
    if (HR_SetNurbDomain(0.0, pTorus->min_radius * span, &arc) != 0) {
        FreeNurbArrays(&arc);
        HR_ERROR("HR_NurbTorus: Unable to correctly parameterize minor arc");
        return -2;
    }
    const int rc = RevolveAboutZ(&arc, pTorus->angle[0], pTorus->angle[1], pNurbSrf);
    FreeNurbArrays(&arc);
    // Any nonzero result stops here, including the 1 that HR_RevolveNurb returns for a profile on
    // the axis.
    if (rc != 0) {
        HR_ERROR("HR_NurbTorus: Unable to revolve minor arc");
        return -3;
    }
    // The surface is built in standard position, so the placement has to come after the
    // revolution.
    HR_XformNurbSrf(pTorus->xform, pNurbSrf);
    // The result is 1 when the tube reaches the axis or comes within a relative 1.49e-8 of it, so
    // that the torus touches or crosses itself. The surface is complete in both cases.
    return pTorus->maj_radius * 0.9999999850988388 > pTorus->min_radius ? 0 : 1;
}

int HR_NurbSphere(const HR_Sphere* pSphere, HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(!pSphere || !pNurbSrf);
    HR_ILLEGAL_IF(pSphere->radius <= 0.0);
    // pi/2 less pi/2 x 1.49e-8: a latitude this far out is the pole.
    const double pole = 1.5707963033882073;
    double b0 = pSphere->b0, b1 = pSphere->b1;
    // Equal latitudes ask for the whole meridian; any other range, a
    // hemisphere included, is kept as asked.
    if (std::fabs(b1 - b0) <= HR_SQRT_EPSILON) {
        b0 = -0.5 * M_PI;
        b1 = 0.5 * M_PI;
    }
    // Latitudes at or within rounding of a pole are replaced by the full quarter turn, so that no
    // pinhole is left there. The range -pi/2 to 1.57079633 thus ends at pi/2 itself.
    if (std::fabs(b0) >= pole)
        b0 = -0.5 * M_PI;
    if (std::fabs(b1) >= pole)
        b1 = 0.5 * M_PI;
    HR_Nurb arc = {};
    double span = 0.0;
    if (ArcFromAngles(3, nullptr, pSphere->radius, b0, b1, &span, &arc) < 0) {
        FreeNurbArrays(&arc);
        HR_ERROR("HR_NurbSphere: Unable to create profile arc");
        return -1;
    }
    // The meridian is parametrized by arc length: a whole one on radius 2 runs from 0 to 2 pi.
    if (HR_SetNurbDomain(0.0, pSphere->radius * span, &arc) != 0) {
        FreeNurbArrays(&arc);
        HR_ERROR("HR_NurbSphere: Unable to correctly parameterize profile arc");
        return -2;
    }
    const int rc = RevolveAboutZ(&arc, pSphere->a0, pSphere->a1, pNurbSrf);
    FreeNurbArrays(&arc);
    if (rc != 0) {
        HR_ERROR("HR_NurbSphere: Unable to revolve minor arc");
        return -3;
    }
    HR_XformNurbSrf(pSphere->xform, pNurbSrf);
    return 0;
}

int HR_NurbFrustrum(const HR_Frustrum* pFrustrum, HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(!pFrustrum || !pNurbSrf);
    HR_ILLEGAL_IF(pFrustrum->height == 0.0);
    // At each end both radii are zero, which makes an apex, or neither is. The last test rules out
    // an apex at both ends, which would leave only a line on the axis.
    HR_ILLEGAL_IF(pFrustrum->rx[0] == 0.0 && pFrustrum->ry[0] != 0.0);
    HR_ILLEGAL_IF(pFrustrum->rx[0] != 0.0 && pFrustrum->ry[0] == 0.0);
    HR_ILLEGAL_IF(pFrustrum->rx[1] == 0.0 && pFrustrum->ry[1] != 0.0);
    HR_ILLEGAL_IF(pFrustrum->rx[1] != 0.0 && pFrustrum->ry[1] == 0.0);
    HR_ILLEGAL_IF(pFrustrum->rx[0] == 0.0 && pFrustrum->rx[1] == 0.0);
    const double h = pFrustrum->height;
    const double* rx = pFrustrum->rx;
    const double* ry = pFrustrum->ry;
    double f0 = pFrustrum->f[0], f1 = pFrustrum->f[1];
    // Equal fractions ask for the whole height, so a zeroed pair gives the full frustum.
    if (f0 == f1) {
        f0 = 0.0;
        f1 = 1.0;
    }
    // The radius is interpolated linearly between the ends. With rx = {4, 2}, height 10 and
    // fractions 0.25 and 0.75, the line runs from (3.5, 0, 2.5) to (2.5, 0, 7.5) and its domain is
    // 0 to 5, measured along the axis and not along the slope.
    auto x_at = [&](double f) { return f * rx[1] + (1.0 - f) * rx[0]; };
    double line_cv[6] = {x_at(f0), 0.0, h * f0, x_at(f1), 0.0, h * f1};
    double line_knot[2] = {0.0, std::fabs(h) * std::fabs(f1 - f0)};
    // The line's arrays live on the stack. That is enough because the surface copies what it
    // needs, but they must never be freed as the arcs are.
    HR_Nurb line = {3, 0, 2, 2, line_cv, line_knot};
    if (ry[0] == rx[0] && ry[1] == rx[1]) {
        if (RevolveAboutZ(&line, pFrustrum->angle[0], pFrustrum->angle[1], pNurbSrf) != 0) {
            HR_ERROR("HR_NurbFrustrum: Unable to revolve line segment");
            return -3;
        }
    } else {
        // The ratio comes from an end that is not an apex, which avoids dividing by zero. With rx
        // 4 and ry 2 the trajectory has half axes 1 and 0.5, and swinging a point at distance 4
        // gives half axes 4 and 2.
        const double k = rx[0] != 0.0 ? ry[0] / rx[0] : ry[1] / rx[1];
        const double axis0[3] = {1, 0, 0}, axis1[3] = {0, k, 0};
        HR_Nurb ellipse = {};
        int rc = HR_QuadraticNurbEllipse(3, nullptr, axis0, axis1, &ellipse);
        if (rc == 0) {
            HR_ProfileInput in = {};
            std::memcpy(in.Point0, kZAxis[0], sizeof(in.Point0));
            std::memcpy(in.Point1, kZAxis[1], sizeof(in.Point1));
            in.scale = 1.0;
            in.pProfileNurb = &line;
            in.pTrajectoryNurb = &ellipse;
            rc = HR_SwingNurb(&in, pNurbSrf);
        }
        FreeNurbArrays(&ellipse);
        if (rc != 0) {
            HR_ERROR("HR_NurbFrustrum: Unable to swing line segment");
            return -4;
        }
    }
    // Oblique ends of a circular or elliptic cylinder: the end's line of
    // vertices is projected along z onto the end plane.
    if (h > 0.0 && rx[1] == rx[0] && ry[1] == ry[0]) {
        const double* normal[2] = {pFrustrum->normal0, pFrustrum->normal1};
        const double frac[2] = {f0, f1};
        for (int e = 0; e < 2; e++) {
            const double z = normal[e][2];
            // The normals point outwards, down at end 0 and up at end 1. A z of exactly -1 or 1 is
            // a flat end that needs no change, and 0 would be a plane parallel to the axis, onto
            // which nothing can be projected along z.
            const bool oblique = e == 0 ? (z > -1.0 && z < 0.0) : (z > 0.0 && z < 1.0);
            if (!oblique)
                continue;
            // The plane passes through the axis at the height of this end. For h = 10, fraction 1
            // and normal (0.6, 0, 0.8) the constant is -8, so the vertex (4, 0, 10) moves to (4,
            // 0, 7).
            const double plane[4] = {normal[e][0], normal[e][1], z, -z * h * frac[e]};
            HR_Xform skew;
            if (HR_GetSkewProjectionXform(plane, nullptr, skew) != 0)
                continue;
            const int cvdim = pNurbSrf->dim + pNurbSrf->is_rat, n1 = pNurbSrf->cv_count[1];
            for (int i = 0; i < pNurbSrf->cv_count[0]; i++) {
                // The profile has two vertices, so index e in each row picks the vertex on this
                // end, and the loop over rows goes round the rim.
                double* V = pNurbSrf->cv + (size_t(i) * n1 + e) * cvdim;
                // A plain vertex gets weight 1 for the 4-D transform, and only cvdim coordinates
                // are copied back.
                double P[4] = {V[0], V[1], V[2], pNurbSrf->is_rat ? V[3] : 1.0};
                HR_Xform4DPoint(skew, P, P);
                std::memcpy(V, P, sizeof(double) * cvdim);
            }
        }
    }
    // The end planes are given in the frustum's own coordinates, so the cuts must be made before
    // it is placed.
    HR_XformNurbSrf(pFrustrum->xform, pNurbSrf);
    // Radii of opposite sign mean that the wall passes through the axis between the ends; the
    // surface is still built and 1 reports it. An apex, with radius 0 at one end, does not count.
    const bool crosses = (rx[0] < 0.0 && rx[1] > 0.0) || (rx[0] > 0.0 && rx[1] < 0.0) ||
                         (ry[0] < 0.0 && ry[1] > 0.0) || (ry[0] > 0.0 && ry[1] < 0.0);
    return crosses ? 1 : 0;
}
