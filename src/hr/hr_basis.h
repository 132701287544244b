// hr_basis.h: the B-spline basis functions of one span and the sums of
// vertices they weight, for the curve and surface evaluators. The loops
// over the order and the vertex size are written once, as templates: ORDER
// and CVDIM fixed for the common sizes, so that the compiler unrolls them,
// and 0 for sizes given at run time.
#pragma once

#include <cstring>
#include <vector>

#include "src/hr/hr_local.h"

namespace hr_basis {

// The sizes of a curve record and the windows of its span s: the order and
// vertex size fixed when ORDER and CVDIM are, else the record's.
template <int ORDER, int CVDIM>
struct SpanWindow {
    int dim, is_rat, order, cvdim, deg;
    const double* knot;  // window knots 0 .. 2 order - 3
    const double* cv;    // the order vertices of the span
    SpanWindow(const HR_Nurb* nurb, int s)
        : dim(nurb->dim), is_rat(nurb->is_rat), order(ORDER ? ORDER : nurb->order),
          cvdim(CVDIM ? CVDIM : dim + is_rat), deg(order - 1), knot(nurb->knot + s),
          cv(nurb->cv + s * cvdim)
    {
    }
};

// The Cox-de Boor triangle (see HR_EvNurbBasis); knot is the span window.
template <int ORDER>
inline void Basis(int order_rt, const double* knot, double t, double* N)
{
    const int order = ORDER ? ORDER : order_rt;
    const int deg = order - 1;
    if (order == 1) {
        N[0] = 1.0;
        return;
    }
    if (knot[order - 2] == knot[order - 1]) {
        std::memset(N, 0, sizeof(double) * order * order);
        return;
    }
    double stack_lr[ORDER ? 2 * ORDER : 64];
    std::vector<double> heap_lr;
    double* left = stack_lr;
    if (!ORDER && 2 * deg > 64) {
        heap_lr.resize(2 * size_t(deg));
        left = heap_lr.data();
    }
    double* right = left + deg;
#pragma GCC unroll 8
    for (int j = 0; j < deg; j++) {
        left[j] = t - knot[order - 2 - j];
        right[j] = knot[order - 1 + j] - t;
    }
    N[deg * order + deg] = 1.0;
#pragma GCC unroll 8
    for (int j = 0; j < deg; j++) {
        const double* prev = N + (deg - j) * order + (deg - j);
        double* next = N + (deg - j - 1) * order + (deg - j - 1);
        double saved = 0.0;
#pragma GCC unroll 8
        for (int r = 0; r <= j; r++) {
            const double temp = prev[r] / (right[r] + left[j - r]);
            next[r] = saved + right[r] * temp;
            saved = left[j - r] * temp;
        }
        next[j + 1] = saved;
    }
}

// The order basis values of the span alone, in one row: the triangle's
// recurrence computed in place (the same operations in the same order).
template <int ORDER>
inline void BasisRow(int order_rt, const double* knot, double t, double* B)
{
    const int order = ORDER ? ORDER : order_rt;
    const int deg = order - 1;
    B[0] = 1.0;
#pragma GCC unroll 8
    for (int j = 0; j < deg; j++) {
        double saved = 0.0;
#pragma GCC unroll 8
        for (int r = 0; r <= j; r++) {
            const double right = knot[order - 1 + r] - t, left = t - knot[order - 2 - j + r];
            const double temp = B[r] / (right + left);
            B[r] = saved + right * temp;
            saved = left * temp;
        }
        B[j + 1] = saved;
    }
}

// Rows 1 .. der_count (at most the degree) of N become the derivatives of
// row 0 (see HR_EvNurbBasisDerivatives).
template <int ORDER>
inline void BasisDerivatives(int order_rt, const double* knot, int der_count, double* N)
{
    const int order = ORDER ? ORDER : order_rt;
    const int deg = order - 1;
    const int n = der_count < deg ? der_count : deg;
    if (knot[order - 2] == knot[order - 1]) {
        std::memset(N + order, 0, sizeof(double) * n * order);
        return;
    }
    // value(j, r): the degree-j function at local position r (function index
    // span - j + r); diff(j, r): the knot difference that divided it.
    auto value = [&](int j, int r) { return N[(deg - j) * order + (deg - j) + r]; };
    auto diff = [&](int j, int r) { return knot[order - 1 + r] - knot[order - 1 - j + r]; };
    double stack_area[ORDER ? ORDER * ORDER + 2 * ORDER : 16 * 16 + 2 * 16];
    std::vector<double> heap_area;
    double* ders = stack_area;
    if (!ORDER && order > 16) {
        heap_area.resize(size_t(n) * order + 2 * size_t(order));
        ders = heap_area.data();
    }
    double* a = ders + n * order;
#pragma GCC unroll 8
    for (int r = 0; r <= deg; r++) {
        double* a1 = a;
        double* a2 = a + order;
        a1[0] = 1.0;
#pragma GCC unroll 8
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
#pragma GCC unroll 8
    for (int k = 1; k <= n; k++) {
#pragma GCC unroll 8
        for (int r = 0; r <= deg; r++)
            N[k * order + r] = ders[(k - 1) * order + r] * f;
        f *= deg - k;
    }
}

// Row k of the outputs: the sum over the window vertices of basis row Nk
// times the vertices (the first count coordinates of each).
template <int ORDER, int CVDIM>
inline void CombineRow(int order_rt, int cvdim_rt, int count, const double* Nk, const double* cv,
                       double* out)
{
    const int order = ORDER ? ORDER : order_rt;
    const int cvdim = CVDIM ? CVDIM : cvdim_rt;
#pragma GCC unroll 8
    for (int i = 0; i < count; i++) {
        double sum = Nk[0] * cv[i];
#pragma GCC unroll 8
        for (int c = 1; c < order; c++)
            sum += Nk[c] * cv[c * cvdim + i];
        out[i] = sum;
    }
}

// The evaluator E<ORDER, CVDIM>::Eval of a span evaluator family for an
// order and a vertex size: fixed for orders 2 to 4 and vertex sizes 1 to 4,
// the general E<0, 0> otherwise.
template <template <int, int> class E>
HR_SpanEvaluator PickEvaluator(int order, int cvdim)
{
    static const HR_SpanEvaluator fixed[3][4] = {
        {E<2, 1>::Eval, E<2, 2>::Eval, E<2, 3>::Eval, E<2, 4>::Eval},
        {E<3, 1>::Eval, E<3, 2>::Eval, E<3, 3>::Eval, E<3, 4>::Eval},
        {E<4, 1>::Eval, E<4, 2>::Eval, E<4, 3>::Eval, E<4, 4>::Eval},
    };
    if (order >= 2 && order <= 4 && cvdim >= 1 && cvdim <= 4)
        return fixed[order - 2][cvdim - 1];
    return E<0, 0>::Eval;
}

}  // namespace hr_basis
