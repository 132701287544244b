// NURB_EV.cpp: evaluation of NURB curves with derivatives, one-sided at
// knots, the unit tangent, and the B-spline basis functions.
#include <cmath>
#include <cstring>
#include <vector>

#include "src/hr/hr_local.h"

static const char* const hr_source = "NURB_EV";

static bool AllEqual(const double* k, int count)
{
    for (int i = 1; i < count; i++)
        if (k[i] != k[0])
            return false;
    return true;
}

int HR_EvNurb(const HR_Nurb* pNurb, int span_hint, double t, int der_count, int side,
              double* const* ap_out)
{
    // A broken record is refused rather than read out of bounds.
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    HR_ILLEGAL_IF(der_count < 0 || !ap_out);
    const int order = pNurb->order, cvdim = pNurb->dim + pNurb->is_rat;
    int s = 0;
    HR_GetKnotSpan(order, pNurb->cv_count, pNurb->knot, t, side, span_hint, &s);
    const double* k = pNurb->knot + s;
    const double* cv = pNurb->cv + s * cvdim;
    int rc;
    // A span clamped on both sides holds its own Bezier vertices.
    if (k[order - 2] != k[order - 1] && AllEqual(k, order - 1) && AllEqual(k + order - 1, order - 1))
        rc = HR_EvBezierInterval(pNurb->dim, pNurb->is_rat, order, cv, k[order - 2], k[order - 1],
                                 t, der_count, ap_out);
    else
        rc = HR_EvNurbSpan(pNurb->dim, pNurb->is_rat, order, cv, k, t, der_count, ap_out);
    return rc < 0 ? rc : s;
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

int HR_EvNurbSpan(int dim, int is_rat, int order, const double* cv, const double* knot,
                  double t, int der_count, double* const* ap_out)
{
    if (dim < 1 || is_rat < 0 || is_rat > 1 || order < 1 || !cv || !knot || der_count < 0 ||
        !ap_out)
        return HR_ILLEGAL_INPUT;
    const int cvdim = dim + is_rat, deg = order - 1;
    const int nder = der_count < deg ? der_count : deg;
    double stack_N[256];
    std::vector<double> heap_N;
    double* N = stack_N;
    if (order * order > 256) {
        heap_N.resize(size_t(order) * order);
        N = heap_N.data();
    }
    HR_EvNurbBasis(order, knot, t, N);
    if (nder > 0)
        HR_EvNurbBasisDerivatives(order, knot, nder, N);
    if (!is_rat) {
        for (int k = 0; k <= der_count; k++) {
            double* out = ap_out[k];
            if (!out)
                continue;
            std::memset(out, 0, sizeof(double) * dim);
            if (k > nder)
                continue;
            for (int c = 0; c < order; c++) {
                const double f = N[k * order + c];
                for (int i = 0; i < dim; i++)
                    out[i] += f * cv[c * cvdim + i];
            }
        }
        return 0;
    }
    const int rows = der_count + 1;
    double stack_D[64];
    std::vector<double> heap_D;
    double* D = stack_D;
    if (rows * cvdim > 64) {
        heap_D.resize(size_t(rows) * cvdim);
        D = heap_D.data();
    }
    std::memset(D, 0, sizeof(double) * rows * cvdim);
    for (int k = 0; k <= nder; k++)
        for (int c = 0; c < order; c++) {
            const double f = N[k * order + c];
            for (int i = 0; i < cvdim; i++)
                D[k * cvdim + i] += f * cv[c * cvdim + i];
        }
    int rc;
    if (der_count == 0) {
        if (D[dim] == 0.0)
            return -1;
        for (int i = 0; i < dim; i++)
            D[i] /= D[dim];
        rc = 0;
    } else {
        rc = HR_RationalCurveDerivatives(dim, der_count, D);
        if (rc != 0)
            return rc;
    }
    for (int k = 0; k <= der_count; k++)
        if (ap_out[k])
            std::memcpy(ap_out[k], D + k * cvdim, sizeof(double) * dim);
    return rc;
}

void HR_EvNurbBasis(int order, const double* knot, double t, double* N)
{
    if (order < 1 || !knot || !N)
        return;
    const int deg = order - 1;
    if (order == 1) {
        N[0] = 1.0;
        return;
    }
    if (knot[order - 2] == knot[order - 1]) {
        std::memset(N, 0, sizeof(double) * order * order);
        return;
    }
    double stack_lr[64];
    std::vector<double> heap_lr;
    double* left = stack_lr;
    if (2 * deg > 64) {
        heap_lr.resize(2 * size_t(deg));
        left = heap_lr.data();
    }
    double* right = left + deg;
    for (int j = 0; j < deg; j++) {
        left[j] = t - knot[order - 2 - j];
        right[j] = knot[order - 1 + j] - t;
    }
    N[deg * order + deg] = 1.0;
    for (int j = 0; j < deg; j++) {
        const double* prev = N + (deg - j) * order + (deg - j);
        double* next = N + (deg - j - 1) * order + (deg - j - 1);
        double saved = 0.0;
        for (int r = 0; r <= j; r++) {
            const double temp = prev[r] / (right[r] + left[j - r]);
            next[r] = saved + right[r] * temp;
            saved = left[j - r] * temp;
        }
        next[j + 1] = saved;
    }
}

void HR_EvNurbBasisDerivatives(int order, const double* knot, int der_count, double* N)
{
    const int deg = order - 1;
    if (order < 2 || !knot || !N || der_count < 1)
        return;
    const int n = der_count < deg ? der_count : deg;
    if (knot[order - 2] == knot[order - 1]) {
        std::memset(N + order, 0, sizeof(double) * n * order);
        return;
    }
    // value(j, r): the degree-j function at local position r (function index
    // span - j + r); diff(j, r): the knot difference that divided it.
    auto value = [&](int j, int r) { return N[(deg - j) * order + (deg - j) + r]; };
    auto diff = [&](int j, int r) { return knot[order - 1 + r] - knot[order - 1 - j + r]; };
    // Scratch on the stack for the usual orders: this runs for every
    // evaluation with derivatives.
    double stack_area[16 * 16 + 2 * 16];
    std::vector<double> heap_area;
    double* ders = stack_area;
    if (order > 16) {
        heap_area.resize(size_t(n) * order + 2 * size_t(order));
        ders = heap_area.data();
    }
    double* a = ders + n * order;
    for (int r = 0; r <= deg; r++) {
        double* a1 = a;
        double* a2 = a + order;
        a1[0] = 1.0;
        for (int k = 1; k <= n; k++) {
            double d = 0.0;
            const int rk = r - k, pk = deg - k;
            if (r >= k) {
                a2[0] = a1[0] / diff(pk + 1, rk);
                d = a2[0] * value(pk, rk);
            }
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : deg - r;
            for (int j = j1; j <= j2; j++) {
                a2[j] = (a1[j] - a1[j - 1]) / diff(pk + 1, rk + j);
                d += a2[j] * value(pk, rk + j);
            }
            if (r <= pk) {
                a2[k] = -a1[k - 1] / diff(pk + 1, r);
                d += a2[k] * value(pk, r);
            }
            ders[(k - 1) * order + r] = d;
            double* swap = a1;
            a1 = a2;
            a2 = swap;
        }
    }
    double f = deg;
    for (int k = 1; k <= n; k++) {
        for (int r = 0; r <= deg; r++)
            N[k * order + r] = ders[(k - 1) * order + r] * f;
        f *= deg - k;
    }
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
