// NURB_EV.cpp: evaluation of NURB curves with derivatives, one-sided at
// knots, the unit tangent, and the B-spline basis functions.
#include <cmath>
#include <cstring>
#include <vector>

#include "src/hr/hr_basis.h"
#include "src/hr/hr_eval.h"
#include "src/hr/hr_local.h"

static const char* const hr_source = "NURB_EV";

namespace {
HR_SpanEvaluator SpanEvaluatorFor(int order, int cvdim);
}  // namespace

// True when the span window k (2 d knots) is clamped on both sides: the
// first d knots equal, the last d equal, the span between them not empty.
// The ends of each half first: most spans fail there.
static inline bool BezierWindow(const double* k, int d)
{
    if (!(k[d - 1] != k[d] && k[0] == k[d - 1] && k[d] == k[2 * d - 1]))
        return false;
    for (int i = 1; i < d - 1; i++)
        if (k[i] != k[0] || k[d + i] != k[d])
            return false;
    return true;
}

// Evaluation of span s of a checked record: a span clamped on both sides
// holds its own Bezier vertices.
static inline int EvNurbAt(const HR_Nurb* pNurb, int s, double t, int der_count,
                           double* const* ap_out)
{
    const int order = pNurb->order, cvdim = pNurb->dim + pNurb->is_rat;
    const HR_SpanEvaluator ev = BezierWindow(pNurb->knot + s, order - 1)
                                    ? hr_bezier_evaluator(order, cvdim)
                                    : SpanEvaluatorFor(order, cvdim);
    return ev(pNurb, s, t, der_count, ap_out);
}

// The span searched for, then evaluated: apart from HR_EvNurb, so that its
// common path (the hinted span holds t) needs no frame of its own.
static __attribute__((noinline)) int EvNurbSearched(const HR_Nurb* pNurb, int span_hint,
                                                    double t, int der_count, int side,
                                                    double* const* ap_out)
{
    int s = 0;
    HR_GetKnotSpan(pNurb->order, pNurb->cv_count, pNurb->knot, t, side, span_hint, &s);
    return EvNurbAt(pNurb, s, t, der_count, ap_out);
}

int HR_EvNurb(const HR_Nurb* pNurb, int span_hint, double t, int der_count, int side,
              double* const* ap_out)
{
    // A broken record is refused rather than read out of bounds.
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    HR_ILLEGAL_IF(der_count < 0 || !ap_out);
    const int s = hr_hinted_span(pNurb->order, pNurb->cv_count, pNurb->knot, t, side, span_hint);
    if (s < 0)
        return EvNurbSearched(pNurb, span_hint, t, der_count, side, ap_out);
    return EvNurbAt(pNurb, s, t, der_count, ap_out);
}

int HR_EvNurbPoint(const HR_Nurb* pNurb, int span_hint, double t, double* P)
{
    double* out[1] = {P};
    return HR_EvNurb(pNurb, span_hint, t, 0, 1, out);
}

int HR_EvNurbStartPoint(const HR_Nurb* pNurb, double* P)
{
    HR_ILLEGAL_IF_TEXT(!pNurb || !pNurb->knot || pNurb->order < 2,
                       "!nurb || !nurb->knot || nurb->order < 2");
    double* out[1] = {P};
    const int rc = HR_EvNurb(pNurb, 0, pNurb->knot[pNurb->order - 2], 0, 1, out);
    return rc < 0 ? rc : 0;
}

int HR_EvNurbEndPoint(const HR_Nurb* pNurb, double* P)
{
    HR_ILLEGAL_IF_TEXT(!pNurb || !pNurb->knot || pNurb->cv_count < 2,
                       "!nurb || !nurb->knot || nurb->cv_count < 2");
    double* out[1] = {P};
    const int rc = HR_EvNurb(pNurb, 0, pNurb->knot[pNurb->cv_count - 1], 0, -1, out);
    return rc < 0 ? rc : 0;
}

int HR_EvNurb1Der(const HR_Nurb* pNurb, int span_hint, double t, int side, double* P,
                  double* D1)
{
    double* out[2] = {P, D1};
    return HR_EvNurb(pNurb, span_hint, t, 1, side, out);
}

int HR_EvNurb2Der(const HR_Nurb* pNurb, int span_hint, double t, int side, double* P,
                  double* D1, double* D2)
{
    double* out[3] = {P, D1, D2};
    return HR_EvNurb(pNurb, span_hint, t, 2, side, out);
}

int HR_EvNurbUnitTangent(const HR_Nurb* pNurb, int span_hint, double t, int side, double* P,
                         double* T)
{
    const int s = HR_EvNurb1Der(pNurb, span_hint, t, side, P, T);
    if (s < 0 || !T)
        return s;
    const int dim = pNurb->dim;
    const double len = HR_LengthVector(dim, T);
    if (len > 0.0) {
        for (int i = 0; i < dim; i++)
            T[i] /= len;
        return s;
    }
    const int order = pNurb->order, deg = order - 1, cvdim = dim + pNurb->is_rat;
    if (order < 3) {
        HR_ERROR("HR_EvNurbUnitTangent has zero length UnitTangent");
        return -3;
    }
    // The first derivative vanishes: the direction comes from the next leg
    // of the piece's Bezier polygon that does not.
    std::vector<double> V(size_t(order) * cvdim);
    std::memcpy(V.data(), pNurb->cv + s * cvdim, sizeof(double) * order * cvdim);
    const double* k = pNurb->knot + s;
    const double a = k[order - 2], b = k[order - 1];
    const double *A, *B;
    if (t <= 0.5 * (a + b)) {
        HR_EvdeBoor(cvdim, order, V.data(), k, 1, 0.0, t);
        HR_EvdeBoor(cvdim, order, V.data(), k, -2, t, b);
        A = V.data();
        B = V.data() + 2 * cvdim;
    } else {
        HR_EvdeBoor(cvdim, order, V.data(), k, -1, 0.0, t);
        HR_EvdeBoor(cvdim, order, V.data(), k, 2, t, a);
        A = V.data() + (deg - 2) * cvdim;
        B = V.data() + deg * cvdim;
    }
    double wa = 1.0, wb = 1.0;
    if (pNurb->is_rat) {
        wa = A[dim];
        wb = B[dim];
        if (wa == 0.0 || wb == 0.0) {
            HR_ERROR("HR_EvNurbUnitTangent has zero length UnitTangent");
            return -3;
        }
    }
    for (int i = 0; i < dim; i++)
        T[i] = B[i] / wb - A[i] / wa;
    const double l2 = HR_LengthVector(dim, T);
    if (!(l2 > 0.0)) {
        HR_ERROR("HR_EvNurbUnitTangent has zero length UnitTangent");
        return -3;
    }
    for (int i = 0; i < dim; i++)
        T[i] /= l2;
    return s;
}

// ----- span evaluation through the basis functions ------------------------------
//
// The loops over the order and the vertex size are written once, as
// templates (see hr_basis.h).

namespace {

using namespace hr_basis;

// HR_EvNurbSpan with arguments already checked, on the span of a curve
// record (see hr_local.h); success returns the span.
template <int ORDER, int CVDIM>
__attribute__((always_inline)) inline int EvSpanBody(const HR_Nurb* nurb, int span, double t,
                                                     int der_count, double* const* ap_out)
{
    const hr_basis::SpanWindow<ORDER, CVDIM> win(nurb, span);
    const int dim = win.dim, is_rat = win.is_rat, order = win.order, cvdim = win.cvdim;
    const int deg = win.deg;
    const double* knot = win.knot;
    const double* cv = win.cv;
    const int nder = der_count < deg ? der_count : deg;
    double stack_N[ORDER ? ORDER * ORDER : 256];
    std::vector<double> heap_N;
    double* N = stack_N;
    if (!ORDER && order * order > 256) {
        heap_N.resize(size_t(order) * order);
        N = heap_N.data();
    }
    if (nder > 0) {
        Basis<ORDER>(order, knot, t, N);
        BasisDerivatives<ORDER>(order, knot, nder, N);
    } else if (order > 1 && knot[order - 2] == knot[order - 1]) {
        std::memset(N, 0, sizeof(double) * order);
    } else {
        BasisRow<ORDER>(order, knot, t, N);
    }
    if (!is_rat) {
        for (int k = 0; k <= der_count; k++) {
            double* out = ap_out[k];
            if (!out)
                continue;
            if (k > nder)
                std::memset(out, 0, sizeof(double) * dim);
            else
                CombineRow<ORDER, CVDIM>(order, cvdim, cvdim, N + k * order, cv, out);
        }
        return span;
    }
    const int rows = der_count + 1;
    double stack_D[64];
    std::vector<double> heap_D;
    double* D = stack_D;
    if (rows * cvdim > 64) {
        heap_D.resize(size_t(rows) * cvdim);
        D = heap_D.data();
    }
    for (int k = 0; k <= nder; k++)
        CombineRow<ORDER, CVDIM>(order, cvdim, cvdim, N + k * order, cv, D + k * cvdim);
    if (rows > nder + 1)
        std::memset(D + (nder + 1) * cvdim, 0, sizeof(double) * (rows - nder - 1) * cvdim);
    if (der_count == 0) {
        const double w = D[dim];
        if (w == 0.0)
            return -1;
        for (int i = 0; i < dim; i++)
            D[i] /= w;
    } else {
        const int rc = HR_RationalCurveDerivatives(dim, der_count, D);
        if (rc != 0)
            return rc;
    }
    for (int k = 0; k <= der_count; k++)
        if (ap_out[k])
            std::memcpy(ap_out[k], D + k * cvdim, sizeof(double) * dim);
    return span;
}

// EvSpanBody for the point alone at a fixed order and vertex size: the
// same operations on local rows, which stay in registers.
template <int ORDER, int CVDIM>
__attribute__((always_inline)) inline int EvSpanPoint(const HR_Nurb* nurb, int span, double t,
                                                      double* const* ap_out)
{
    const hr_basis::SpanWindow<ORDER, CVDIM> win(nurb, span);
    double N[ORDER];
    if (win.knot[ORDER - 2] == win.knot[ORDER - 1]) {
#pragma GCC unroll 8
        for (int c = 0; c < ORDER; c++)
            N[c] = 0.0;
    } else {
        BasisRow<ORDER>(ORDER, win.knot, t, N);
    }
    double P[CVDIM];
    CombineRow<ORDER, CVDIM>(ORDER, CVDIM, CVDIM, N, win.cv, P);
    double* out = ap_out[0];
    if (win.is_rat) {
        const double w = P[CVDIM - 1];
        if (w == 0.0)
            return -1;
#pragma GCC unroll 4
        for (int i = 0; i < CVDIM - 1; i++)
            P[i] /= w;
    }
    if (out) {
#pragma GCC unroll 4
        for (int i = 0; i < CVDIM - 1; i++)
            out[i] = P[i];
        if (!win.is_rat)
            out[CVDIM - 1] = P[CVDIM - 1];
    }
    return span;
}

// The point alone is the common request: compiled apart with its count of
// derivatives fixed. Flattened: the basis routines are part of one
// fixed-size evaluation.
template <int ORDER, int CVDIM>
__attribute__((flatten)) int EvSpan(const HR_Nurb* nurb, int span, double t, int der_count,
                                    double* const* ap_out)
{
    if constexpr (ORDER > 0 && CVDIM > 0)
        if (der_count == 0)
            return EvSpanPoint<ORDER, CVDIM>(nurb, span, t, ap_out);
    if (der_count == 0)
        return EvSpanBody<ORDER, CVDIM>(nurb, span, t, 0, ap_out);
    return EvSpanBody<ORDER, CVDIM>(nurb, span, t, der_count, ap_out);
}

template <int ORDER, int CVDIM>
struct SpanEvaluatorOf {
    static constexpr HR_SpanEvaluator Eval = EvSpan<ORDER, CVDIM>;
};

HR_SpanEvaluator SpanEvaluatorFor(int order, int cvdim)
{
    return PickEvaluator<SpanEvaluatorOf>(order, cvdim);
}

}  // namespace

int HR_EvNurbSpan(int dim, int is_rat, int order, const double* cv, const double* knot,
                  double t, int der_count, double* const* ap_out)
{
    if (dim < 1 || is_rat < 0 || is_rat > 1 || order < 1 || !cv || !knot || der_count < 0 ||
        !ap_out)
        return HR_ILLEGAL_INPUT;
    // A record of the one span: its window is the whole record.
    HR_Nurb span = {dim, is_rat, order, order, const_cast<double*>(cv), const_cast<double*>(knot)};
    return SpanEvaluatorFor(order, dim + is_rat)(&span, 0, t, der_count, ap_out);
}

void HR_EvNurbBasis(int order, const double* knot, double t, double* N)
{
    if (order < 1 || !knot || !N)
        return;
    Basis<0>(order, knot, t, N);
}

void HR_EvNurbBasisDerivatives(int order, const double* knot, int der_count, double* N)
{
    if (order < 2 || !knot || !N || der_count < 1)
        return;
    BasisDerivatives<0>(order, knot, der_count, N);
}

double HR_EvBasisFunction(int degree, int index, const double* knot, double t)
{
    if (degree < 0 || !knot)
        return 0.0;
    const double a = knot[index - degree], b = knot[index + 1];
    if (!(t >= a && t < b))
        return 0.0;
    if (degree == 0)
        return 1.0;
    double v = 0.0;
    const double d1 = knot[index] - a;
    if (d1 != 0.0)
        v += (t - a) / d1 * HR_EvBasisFunction(degree - 1, index - 1, knot, t);
    const double d2 = b - knot[index - degree + 1];
    if (d2 != 0.0)
        v += (b - t) / d2 * HR_EvBasisFunction(degree - 1, index, knot, t);
    return v;
}
