// nk_fit_crv: tangent estimates of curve fitting: the tangent at a point
// of the circle through it and two neighbours, and the end tangent of the
// cubic through four points at chord-length parameters.
#include "kernel/spline/nk_spline_num.h"

#include <cmath>
#include <vector>

void nk_tan3(int mode, const double* P, const double* A, const double* B, double* T, int dim,
             int* err)
{
    const double* M = P;
    const double* X = A;
    const double* Y = B;
    if (mode == 1) {
        M = A;
        X = B;
        Y = P;
    } else if (mode == 2) {
        M = B;
        X = P;
        Y = A;
    }
    std::vector<double> d1((size_t)dim), d2((size_t)dim);
    nk_v_sub(X, M, d1.data(), dim);
    nk_v_sub(M, Y, d2.data(), dim);
    const double l1 = nk_v_len_sq(d1.data(), dim), l2 = nk_v_len_sq(d2.data(), dim);
    const double ab = nk_v_dist(X, Y, dim), tol = nk_tol.dist;
    if (l1 >= tol * tol && l2 >= tol * tol && ab >= tol) {
        // The unit tangent at M of the circle through the three points.
        nk_v_lin2(l1, d2.data(), l2, d1.data(), T, dim);
        nk_v_scale(1.0 / (ab * std::sqrt(l1) * std::sqrt(l2)), T, T, dim);
        *err = 0;
        return;
    }
    *err = 1;
    nk_v_copy(l1 >= l2 ? d1.data() : d2.data(), T, dim);
}

void nk_tan4_end(int atend, const double* P0, const double* P1, const double* P2,
                 const double* P3, double* T, int dim, int* err)
{
    const double L1 = nk_v_dist(P0, P1, dim), L2 = nk_v_dist(P1, P2, dim);
    const double L = L1 + L2 + nk_v_dist(P2, P3, dim);
    const double eps = nk_tol.eps;
    if (L < eps) {
        *err = 1;
        nk_v_zero(T, dim);
        return;
    }
    const double u = L1 / L, v = (L1 + L2) / L;
    if (u >= eps && v - u >= eps && 1.0 - v >= eps) {
        // Inner control points of the cubic Bezier through P1 at u and P2 at v.
        const double a = 3 * u * (1 - u) * (1 - u), b = 3 * u * u * (1 - u);
        const double c = 3 * v * (1 - v) * (1 - v), d = 3 * v * v * (1 - v);
        const double det = a * d - c * b;
        if (std::fabs(det) >= eps) {
            std::vector<double> r1((size_t)dim), r2((size_t)dim), Bk((size_t)dim);
            const double u3 = (1 - u) * (1 - u) * (1 - u), v3 = (1 - v) * (1 - v) * (1 - v);
            for (int k = 0; k < dim; ++k) {
                r1[(size_t)k] = P1[k] - u3 * P0[k] - u * u * u * P3[k];
                r2[(size_t)k] = P2[k] - v3 * P0[k] - v * v * v * P3[k];
            }
            if (atend == 0) {
                for (int k = 0; k < dim; ++k)
                    Bk[(size_t)k] = (d * r1[(size_t)k] - b * r2[(size_t)k]) / det - P0[k];
            } else {
                for (int k = 0; k < dim; ++k)
                    Bk[(size_t)k] = P3[k] - (a * r2[(size_t)k] - c * r1[(size_t)k]) / det;
            }
            if (nk_v_unit(Bk.data(), dim)) {
                nk_v_copy(Bk.data(), T, dim);
                *err = 0;
                return;
            }
        }
    }
    *err = 2;
    int e = 0;
    const double* mid = (1.0 - v < eps && u >= eps && v - u >= eps) ? P1 : P2;
    // The circle through the end, an inner point and the other end; at the
    // far end its tangent is taken to point on along the list.
    if (atend == 0)
        nk_tan3(0, P0, mid, P3, T, dim, &e);
    else
        nk_tan3(0, P3, P0, mid, T, dim, &e);
}

void nk_end_tan3(int side, const double* P0, const double* P1, const double* P2, double* T,
                 int dim, int* err)
{
    if (side == 0)
        nk_tan3(0, P0, P1, P2, T, dim, err);
    else
        nk_tan3(0, P2, P0, P1, T, dim, err);
}

void nk_end_tan4(int side, const double* P0, const double* P1, const double* P2,
                 const double* P3, double* T, int dim, int* err)
{
    nk_tan4_end(side, P0, P1, P2, P3, T, dim, err);
}
