// BEZ_EV.cpp: evaluation of single polynomial pieces: Bezier pieces on any
// interval with derivatives, power-basis pieces by Horner's rule, the fast
// cubic, the quotient rule for rational derivatives, and boxes of Bezier
// pieces and curves.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "src/hr/hr_basis.h"
#include "src/hr/hr_eval.h"
#include "src/hr/hr_local.h"

static const char* const hr_source = "BEZ_EV";

namespace {

// HR_EvBezierInterval with arguments already checked, on the span of a
// curve record (see hr_local.h); success returns the span. The loops over
// the order and the vertex size are written once: ORDER and CVDIM fixed for
// the common sizes, so that the compiler unrolls them, and 0 for sizes given
// at run time.
template <int ORDER, int CVDIM>
__attribute__((always_inline)) inline int EvBezierBody(const HR_Nurb* nurb, int span, double t,
                                                       int der_count, double* const* ap_out)
{
    const hr_basis::SpanWindow<ORDER, CVDIM> win(nurb, span);
    const int dim = win.dim, is_rat = win.is_rat, order = win.order, cvdim = win.cvdim;
    const int deg = win.deg;
    const double* knot = win.knot;
    const double* cv = win.cv;
    const double t0 = knot[order - 2], t1 = knot[order - 1];
    int der = der_count;
    if (der > deg && !is_rat) {
        for (int k = deg + 1; k <= der; k++)
            if (ap_out && ap_out[k])
                std::memset(ap_out[k], 0, sizeof(double) * dim);
        der = deg;
    }
    const int rows = order > der + 1 ? order : der + 1;
    double stack_area[144];
    std::vector<double> heap_area;
    double* V = stack_area;
    if (rows * cvdim > 144) {
        heap_area.resize(size_t(rows) * cvdim);
        V = heap_area.data();
    }
    // Work from the nearer end: the de Casteljau weight of the farther
    // vertex then stays at most 1/2.
    const bool reversed = t > 0.5 * (t0 + t1);
    double s, h;
    if (reversed) {
#pragma GCC unroll 8
        for (int i = 0; i < order; i++)
            std::memcpy(V + i * cvdim, cv + (deg - i) * cvdim, sizeof(double) * cvdim);
        s = (t1 - t) / (t1 - t0);
        h = t0 - t;
    } else {
        std::memcpy(V, cv, sizeof(double) * order * cvdim);
        s = (t - t0) / (t1 - t0);
        h = t1 - t;
    }
    if (rows > order)
        std::memset(V + order * cvdim, 0, sizeof(double) * (rows - order) * cvdim);
    if (s != 0.0) {
        const double r = 1.0 - s;
#pragma GCC unroll 8
        for (int k = deg; k >= 1; k--)
#pragma GCC unroll 8
            for (int j = 0; j < k; j++) {
                double* a = V + j * cvdim;
#pragma GCC unroll 8
                for (int c = 0; c < cvdim; c++)
                    a[c] = r * a[c] + s * a[c + cvdim];
            }
    }
    if (is_rat && V[dim] == 0.0) {
        if (HR_ReduceZeroWeightBezier(dim, order, V) != 0)
            return -1;
    }
    const int r = order < der + 1 ? order : der + 1;
    for (int i = 1; i < r; i++) {
        const double f = (deg - i + 1) / h;
        for (int j = r - 1; j >= i; j--) {
            double* a = V + j * cvdim;
            for (int c = 0; c < cvdim; c++)
                a[c] = (a[c] - a[c - cvdim]) * f;
        }
    }
    if (is_rat) {
        if (der == 0) {
            // The point alone: the quotient rule is the division.
            const double w = V[dim];
            if (w == 0.0)
                return -1;
#pragma GCC unroll 8
            for (int c = 0; c < dim; c++)
                V[c] /= w;
        } else if (HR_RationalCurveDerivatives(dim, der, V) != 0) {
            return -1;
        }
    }
    if (ap_out)
        for (int k = 0; k <= der; k++)
            if (ap_out[k])
                std::memcpy(ap_out[k], V + k * cvdim, sizeof(double) * dim);
    return span;
}

// The general body compiled apart, the count of derivatives given at run
// time or (DER0) fixed at none.
template <int ORDER, int CVDIM, bool DER0>
__attribute__((noinline)) int EvBezierApart(const HR_Nurb* nurb, int span, double t,
                                            int der_count, double* const* ap_out)
{
    return EvBezierBody<ORDER, CVDIM>(nurb, span, t, DER0 ? 0 : der_count, ap_out);
}

// Two doubles operated on together: each operation is the same IEEE
// operation on either lane, so results match the scalar loops bit for bit.
typedef double Pair __attribute__((vector_size(16)));

// The point alone with the order, the vertex size and whether rational all
// fixed: the de Casteljau steps of EvBezierBody, operation for operation,
// on vertices the compiler keeps in registers (as pairs of coordinates
// when the vertex size is even), the point written straight out. A zero
// weight at the point is left to EvBezierBody, which reduces it.
template <int ORDER, int CVDIM, int IS_RAT>
int EvBezierPoint(const HR_Nurb* nurb, int span, double t, double* const* ap_out)
{
    constexpr int deg = ORDER - 1, dim = CVDIM - IS_RAT;
    using Lane = std::conditional_t<CVDIM % 2 == 0, Pair, double>;
    constexpr int width = sizeof(Lane) / sizeof(double), lanes = CVDIM / width;
    const double* knot = nurb->knot + span;
    const double* cv = nurb->cv + span * CVDIM;
    const double t0 = knot[ORDER - 2], t1 = knot[ORDER - 1];
    Lane V[ORDER][lanes];
    double s;
    // Work from the nearer end, as EvBezierBody.
    const bool reversed = t > 0.5 * (t0 + t1);
#pragma GCC unroll 8
    for (int i = 0; i < ORDER; i++)
#pragma GCC unroll 8
        for (int l = 0; l < lanes; l++)
            std::memcpy(&V[i][l], cv + (reversed ? deg - i : i) * CVDIM + l * width, sizeof(Lane));
    s = reversed ? (t1 - t) / (t1 - t0) : (t - t0) / (t1 - t0);
    if (s != 0.0) {
        const double r = 1.0 - s;
        Lane rr, ss;
        if constexpr (width == 2)
            rr = Pair{r, r}, ss = Pair{s, s};
        else
            rr = r, ss = s;
#pragma GCC unroll 8
        for (int k = deg; k >= 1; k--)
#pragma GCC unroll 8
            for (int j = 0; j < k; j++)
#pragma GCC unroll 8
                for (int l = 0; l < lanes; l++)
                    V[j][l] = rr * V[j][l] + ss * V[j + 1][l];
    }
    double P[CVDIM];
    std::memcpy(P, V[0], sizeof(P));
    if constexpr (IS_RAT != 0) {
        const double w = P[dim];
        if (w == 0.0)
            return EvBezierApart<ORDER, CVDIM, true>(nurb, span, t, 0, ap_out);
#pragma GCC unroll 8
        for (int c = 0; c < dim; c++)
            P[c] /= w;
    }
    if (ap_out && ap_out[0])
        std::memcpy(ap_out[0], P, sizeof(double) * dim);
    return span;
}

// The point alone is the common request: compiled apart with its count of
// derivatives fixed, and for the fixed sizes with rationality fixed too.
template <int ORDER, int CVDIM>
int EvBezier(const HR_Nurb* nurb, int span, double t, int der_count, double* const* ap_out)
{
    if constexpr (ORDER > 1 && CVDIM > 1) {
        if (der_count == 0)
            return nurb->is_rat ? EvBezierPoint<ORDER, CVDIM, 1>(nurb, span, t, ap_out)
                                : EvBezierPoint<ORDER, CVDIM, 0>(nurb, span, t, ap_out);
        return EvBezierApart<ORDER, CVDIM, false>(nurb, span, t, der_count, ap_out);
    }
    if (der_count == 0)
        return EvBezierBody<ORDER, CVDIM>(nurb, span, t, 0, ap_out);
    return EvBezierBody<ORDER, CVDIM>(nurb, span, t, der_count, ap_out);
}

template <int ORDER, int CVDIM>
struct BezierEvaluator {
    static constexpr HR_SpanEvaluator Eval = EvBezier<ORDER, CVDIM>;
};

}  // namespace

HR_SpanEvaluator hr_bezier_evaluator(int order, int cvdim)
{
    return hr_basis::PickEvaluator<BezierEvaluator>(order, cvdim);
}

int HR_EvBezierInterval(int dim, int is_rat, int order, const double* cv, double t0, double t1,
                        double t, int der_count, double* const* ap_out)
{
    if (dim < 1 || is_rat < 0 || is_rat > 1 || order < 1 || !cv || der_count < 0)
        return HR_ILLEGAL_INPUT;
    // The evaluators read the interval from knots order-2 and order-1 of a
    // record: here a record of the one piece, whose knots are t0 and t1 at
    // those places (order 1 has no knot before its span: its array starts
    // one further on).
    double stack_knot[16];
    std::vector<double> heap_knot;
    double* window = stack_knot;
    if (order + 1 > 16) {
        heap_knot.resize(size_t(order) + 1);
        window = heap_knot.data();
    }
    const int first = order < 2 ? 0 : order - 2;
    window[first] = t0;
    window[first + 1] = t1;
    HR_Nurb piece = {dim, is_rat, order, order, const_cast<double*>(cv),
                     order < 2 ? window + 1 : window};
    return hr_bezier_evaluator(order, dim + is_rat)(&piece, 0, t, der_count, ap_out);
}

int HR_EvBezier(const HR_Bezier* pBezier, double t, double* P)
{
    if (!pBezier)
        return HR_ILLEGAL_INPUT;
    double* out[1] = {P};
    return HR_EvBezierInterval(pBezier->dim, pBezier->is_rat, pBezier->order, pBezier->cv, 0.0,
                               1.0, t, 0, out);
}

int HR_EvBezierUnitTangent(const HR_Bezier* pBezier, double t, double* P, double* T)
{
    if (!pBezier)
        return HR_ILLEGAL_INPUT;
    double* out[2] = {P, T};
    const int rc = HR_EvBezierInterval(pBezier->dim, pBezier->is_rat, pBezier->order,
                                       pBezier->cv, 0.0, 1.0, t, 1, out);
    if (rc == 0 && T) {
        const double len = HR_LengthVector(pBezier->dim, T);
        if (!(len > 0.0)) {
            HR_ERROR("HR_EvBezierUnitTangent has zero length UnitTangent");
            return -3;
        }
        for (int i = 0; i < pBezier->dim; i++)
            T[i] /= len;
    }
    return rc;
}

int HR_EvBezier2Der(const HR_Bezier* pBezier, double t, double* P, double* D1, double* D2)
{
    if (!pBezier)
        return HR_ILLEGAL_INPUT;
    double* out[3] = {P, D1, D2};
    return HR_EvBezierInterval(pBezier->dim, pBezier->is_rat, pBezier->order, pBezier->cv, 0.0,
                               1.0, t, 2, out);
}

int HR_ReduceZeroWeightBezier(int dim, int order, double* cv)
{
    if (dim < 1 || order < 1 || !cv)
        return -1;
    const int cvdim = dim + 1, full = order;
    int n = order;
    while (cv[dim] == 0.0) {
        n--;
        if (n < 2)
            return -2;
        for (int i = 0; i < dim; i++)
            if (cv[i] != 0.0)
                return -1;
        // Numerator and denominator share the factor u: divide it out.
        for (int j = 0; j < n; j++)
            for (int c = 0; c < cvdim; c++)
                cv[j * cvdim + c] = cv[(j + 1) * cvdim + c] * n / (j + 1);
    }
    for (; n < full; n++)
        HR_RaiseBezierDegree(cvdim, n, cv, cv);
    return 0;
}

void HR_BezierToPolynomial(int cvdim, int order, double* cv)
{
    if (cvdim < 1 || order < 1 || !cv)
        return;
    const int deg = order - 1;
    for (int j = 0; j < deg; j++) {
        const double f = double(deg - j) / (j + 1);
        for (int k = deg; k >= j + 1; k--)
            for (int c = 0; c < cvdim; c++)
                cv[k * cvdim + c] = (cv[k * cvdim + c] - cv[(k - 1) * cvdim + c]) * f;
    }
}

// The first coefficient that matters for a rational polynomial: leading
// coefficients of zero weight and zero coordinates share a factor t with the
// weight and drop out. Returns the index, -1 for a true pole, -2 when none
// is left.
static int FirstRationalCoefficient(int dim, int order, const double* coef)
{
    const int cvdim = dim + 1;
    for (int k = 0; k < order; k++) {
        const double* c = coef + k * cvdim;
        if (c[dim] != 0.0)
            return k;
        for (int i = 0; i < dim; i++)
            if (c[i] != 0.0)
                return -1;
    }
    return -2;
}

int HR_EvPolynomialPoint(int dim, int is_rat, int order, const double* cv, double t,
                         double* Point)
{
    HR_ILLEGAL_IF(dim < 1 || order < 1 || !cv || !Point);
    const int cvdim = dim + (is_rat ? 1 : 0);
    int first = 0;
    if (is_rat) {
        first = FirstRationalCoefficient(dim, order, cv);
        if (first == -1)
            return -1;
        if (first == -2) {
            for (int i = 0; i < dim; i++)
                Point[i] = 1.0;
            return -2;
        }
    }
    double stack_area[36];
    std::vector<double> heap_area;
    double* V = stack_area;
    if (cvdim > 36) {
        heap_area.resize(cvdim);
        V = heap_area.data();
    }
    std::memcpy(V, cv + (order - 1) * cvdim, sizeof(double) * cvdim);
    for (int k = order - 2; k >= first; k--)
        for (int c = 0; c < cvdim; c++)
            V[c] = V[c] * t + cv[k * cvdim + c];
    if (is_rat) {
        if (V[dim] == 0.0) {
            HR_ERROR("HR_EvPolynomialPoint() rational polynomial has zero weight.");
            return -1;
        }
        for (int i = 0; i < dim; i++)
            V[i] /= V[dim];
    }
    std::memcpy(Point, V, sizeof(double) * dim);
    return 0;
}

int HR_EvPolynomial1Der(int dim, int is_rat, int order, const double* cv, double t,
                        double* Point, double* D1)
{
    HR_ILLEGAL_IF(dim < 1 || order < 1 || !cv);
    if (!D1) {
        if (!Point)
            return 0;
        return HR_EvPolynomialPoint(dim, is_rat, order, cv, t, Point);
    }
    const int cvdim = dim + (is_rat ? 1 : 0);
    int first = 0;
    if (is_rat) {
        first = FirstRationalCoefficient(dim, order, cv);
        if (first < 0) {
            if (Point)
                for (int i = 0; i < dim; i++)
                    Point[i] = 1.0;
            std::memset(D1, 0, sizeof(double) * dim);
            return first;
        }
    }
    double stack_area[72];
    std::vector<double> heap_area;
    double* V = stack_area;
    if (2 * cvdim > 72) {
        heap_area.resize(2 * size_t(cvdim));
        V = heap_area.data();
    }
    double* D = V + cvdim;
    std::memcpy(V, cv + (order - 1) * cvdim, sizeof(double) * cvdim);
    std::memset(D, 0, sizeof(double) * cvdim);
    for (int k = order - 2; k >= first; k--)
        for (int c = 0; c < cvdim; c++) {
            D[c] = D[c] * t + V[c];
            V[c] = V[c] * t + cv[k * cvdim + c];
        }
    // Dropped leading coefficients shifted the polynomial by a power of t;
    // value and derivative of the quotient are those of the shifted pair.
    int rc = 0;
    if (is_rat) {
        double w = V[dim];
        if (w == 0.0) {
            HR_ERROR("HR_EvPolynomial1Der() rational polynomial has zero weight");
            w = 1.0;
            rc = -1;
        }
        for (int c = 0; c <= dim; c++) {
            V[c] /= w;
            D[c] /= w;
        }
        for (int i = 0; i < dim; i++)
            D[i] -= V[i] * D[dim];
    }
    if (Point)
        std::memcpy(Point, V, sizeof(double) * dim);
    std::memcpy(D1, D, sizeof(double) * dim);
    return rc;
}

void HR_EvCubicBezier(int dim, const double* P0, const double* P1, const double* P2,
                      const double* P3, double t, double* Point, double* D1)
{
    if (!P0 || !P1 || !P2 || !P3)
        return;
    for (int i = 0; i < dim; i++) {
        if (t == 0.0) {
            if (Point)
                Point[i] = P0[i];
            if (D1)
                D1[i] = 3.0 * (P1[i] - P0[i]);
        } else if (t == 1.0) {
            if (Point)
                Point[i] = P3[i];
            if (D1)
                D1[i] = 3.0 * (P3[i] - P2[i]);
        } else if (t == 0.5) {
            if (Point)
                Point[i] = (P0[i] + 3.0 * P1[i] + 3.0 * P2[i] + P3[i]) / 8.0;
            if (D1)
                D1[i] = 0.75 * (P3[i] + P2[i] - P1[i] - P0[i]);
        } else {
            const double s = 1.0 - t;
            const double a = s * P0[i] + t * P1[i];
            const double b = s * P1[i] + t * P2[i];
            const double c = s * P2[i] + t * P3[i];
            const double L = s * a + t * b;
            const double R = s * b + t * c;
            if (Point)
                Point[i] = s * L + t * R;
            if (D1)
                D1[i] = 3.0 * (R - L);
        }
    }
}

// Divides the n homogeneous derivatives at D (dim + 1 doubles each) by the
// weight of the first: false for bad input or a zero weight.
static bool DivideByWeight(int dim, int der_count, int n, double* D)
{
    if (dim < 1 || der_count < 0 || !D)
        return false;
    const double w = D[dim];
    if (w == 0.0)
        return false;
    const int count = n * (dim + 1);
    for (int i = 0; i < count; i++)
        D[i] /= w;
    return true;
}

int HR_RationalCurveDerivatives(int dim, int der_count, double* D)
{
    if (!DivideByWeight(dim, der_count, der_count + 1, D))
        return -1;
    const int cvdim = dim + 1;
    // Leibniz on A = w C: C(k) = A(k) - sum over j of (k choose j) w(j) C(k-j).
    for (int k = 1; k <= der_count; k++) {
        double* Ck = D + k * cvdim;
        for (int j = 1; j <= k; j++) {
            const double f = HR_Binomial(j, k - j) * D[j * cvdim + dim];
            const double* C = D + (k - j) * cvdim;
            for (int i = 0; i < dim; i++)
                Ck[i] -= f * C[i];
        }
    }
    return 0;
}

int HR_RationalSurfaceDerivatives(int dim, int der_count, double* D)
{
    if (!DivideByWeight(dim, der_count, (der_count + 1) * (der_count + 2) / 2, D))
        return -1;
    const int cvdim = dim + 1;
    if (der_count < 1)
        return 0;
    double* S = D;
    double* Su = D + cvdim;
    double* Sv = D + 2 * cvdim;
    const double wu = Su[dim], wv = Sv[dim];
    for (int i = 0; i < dim; i++) {
        Su[i] -= wu * S[i];
        Sv[i] -= wv * S[i];
    }
    if (der_count < 2)
        return 0;
    double* Suu = D + 3 * cvdim;
    double* Suv = D + 4 * cvdim;
    double* Svv = D + 5 * cvdim;
    const double wuu = Suu[dim], wuv = Suv[dim], wvv = Svv[dim];
    for (int i = 0; i < dim; i++) {
        Suu[i] -= 2.0 * wu * Su[i] + wuu * S[i];
        Suv[i] -= wuv * S[i] + wv * Su[i] + wu * Sv[i];
        Svv[i] -= 2.0 * wv * Sv[i] + wvv * S[i];
    }
    if (der_count > 2)
        HR_ERROR("HR_RationalSurfaceDerivatives: need general loop for higher derivatives.");
    return 0;
}

static void Unite(int dim, double* min, double* max, const double* lo, const double* hi)
{
    for (int i = 0; i < dim; i++) {
        if (lo[i] < min[i])
            min[i] = lo[i];
        if (hi[i] > max[i])
            max[i] = hi[i];
    }
}

// depth counts the halvings made so far; a fourth one fails.
static int BezierBox(int dim, int is_rat, int order, const double* cv, double* min, double* max,
                     int depth)
{
    const int cvdim = dim + is_rat;
    int rc;
    if (!is_rat || (cv[dim] != 0.0 && cv[(order - 1) * cvdim + dim] != 0.0)) {
        rc = HR_GetPointsBox(dim, is_rat, order, cv, 1, min, max);
    } else {
        std::vector<double> P(2 * size_t(dim));
        double* o0[1] = {P.data()};
        double* o1[1] = {P.data() + dim};
        if (HR_EvBezierInterval(dim, 1, order, cv, 0.0, 1.0, 0.0, 0, o0) != 0 ||
            HR_EvBezierInterval(dim, 1, order, cv, 0.0, 1.0, 1.0, 0, o1) != 0)
            return -1;
        for (int i = 0; i < dim; i++) {
            min[i] = std::fmin(P[i], P[dim + i]);
            max[i] = std::fmax(P[i], P[dim + i]);
        }
        rc = 0;
        if (order >= 3) {
            const int r = HR_GetPointsBox(dim, 1, order - 2, cv + cvdim, 0, min, max);
            rc = r == -2 ? -2 : 0;
        }
    }
    if (rc != -2)
        return rc < 0 ? -1 : 0;
    if (depth >= 3)
        return -1;
    // Zero or sign-changing weights inside: make the end weights 1 and halve.
    std::vector<double> work(size_t(order) * cvdim * 3);
    double* piece = work.data();
    double* left = piece + order * cvdim;
    double* right = left + order * cvdim;
    std::memcpy(piece, cv, sizeof(double) * order * cvdim);
    if (HR_SetBezierWeights(cvdim, order, piece, 0, 1.0, order - 1, 1.0) != 0)
        return -1;
    if (HR_SplitBezier(cvdim, order, piece, 0.5, left, right) != 0)
        return -1;
    std::vector<double> box(2 * size_t(dim));
    if (BezierBox(dim, is_rat, order, left, min, max, depth + 1) != 0 ||
        BezierBox(dim, is_rat, order, right, box.data(), box.data() + dim, depth + 1) != 0)
        return -1;
    Unite(dim, min, max, box.data(), box.data() + dim);
    return 0;
}

int HR_GetBezierBox(int dim, int is_rat, int order, const double* cv, double* min, double* max)
{
    HR_ILLEGAL_IF(dim < 1 || order < 2 || !cv || !min || !max);
    if (is_rat < 0 || is_rat > 1)
        return HR_ILLEGAL_INPUT;
    return BezierBox(dim, is_rat, order, cv, min, max, 0);
}

int HR_GetNurbBox(int dim, int is_rat, int order, int cv_count, const double* cv,
                  const double* knot, double* min, double* max)
{
    if (dim < 1 || is_rat < 0 || is_rat > 1 || order < 2 || cv_count < order || !cv || !knot ||
        !min || !max)
        return -1;
    if (HR_GetPointsBox(dim, is_rat, cv_count, cv, 1, min, max) == 0)
        return 0;
    if (!is_rat)
        return -1;
    const int cvdim = dim + 1;
    std::vector<double> piece(size_t(order) * cvdim);
    std::vector<double> box(2 * size_t(dim));
    bool first = true;
    for (int s = 0; s <= cv_count - order; s++) {
        const double* k = knot + s;
        if (k[order - 2] == k[order - 1])
            continue;
        std::memcpy(piece.data(), cv + s * cvdim, sizeof(double) * order * cvdim);
        HR_ConvertSpanToBezier(cvdim, order, piece.data(), k, k[order - 2], k[order - 1]);
        double* lo = first ? min : box.data();
        double* hi = first ? max : box.data() + dim;
        if (HR_GetBezierBox(dim, 1, order, piece.data(), lo, hi) != 0)
            return -1;
        if (!first)
            Unite(dim, min, max, lo, hi);
        first = false;
    }
    return first ? -1 : 0;
}
