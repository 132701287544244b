// hr_ref.h: small independent references for curve tests: the textbook de
// Boor evaluation of one span's polynomial (extrapolated outside it) and
// finite-difference derivatives of it. They share no code with the toolkit.
#pragma once
#include <cmath>
#include <vector>

#include "src/hr/hr.h"

namespace hrref {

// Homogeneous point of relative span s of the curve at t (dim + is_rat values).
inline std::vector<double> SpanPointH(const HR_Nurb& c, int s, double t)
{
    const int p = c.order - 1, cvdim = c.dim + c.is_rat;
    // Full knot vector U_m = knot[m - 1]; span index i = s + order - 1.
    auto U = [&](int m) { return c.knot[m - 1]; };
    const int i = s + c.order - 1;
    std::vector<std::vector<double>> d(p + 1);
    for (int j = 0; j <= p; j++)
        d[j].assign(c.cv + (j + i - p) * cvdim, c.cv + (j + i - p + 1) * cvdim);
    for (int r = 1; r <= p; r++)
        for (int j = p; j >= r; j--) {
            const double a = (t - U(j + i - p)) / (U(j + 1 + i - r) - U(j + i - p));
            for (int k = 0; k < cvdim; k++)
                d[j][k] = (1.0 - a) * d[j - 1][k] + a * d[j][k];
        }
    return d[p];
}

inline std::vector<double> SpanPoint(const HR_Nurb& c, int s, double t)
{
    std::vector<double> h = SpanPointH(c, s, t);
    if (c.is_rat)
        for (int k = 0; k < c.dim; k++)
            h[k] /= h[c.dim];
    h.resize(c.dim);
    return h;
}

// First and second derivatives of the span's (rational) function at t by
// 5-point central differences with step h.
inline void SpanDerivs(const HR_Nurb& c, int s, double t, double h, std::vector<double>* d1,
                       std::vector<double>* d2)
{
    const auto m2 = SpanPoint(c, s, t - 2 * h), m1 = SpanPoint(c, s, t - h),
               p0 = SpanPoint(c, s, t), p1 = SpanPoint(c, s, t + h),
               p2 = SpanPoint(c, s, t + 2 * h);
    d1->resize(c.dim);
    d2->resize(c.dim);
    for (int k = 0; k < c.dim; k++) {
        (*d1)[k] = (m2[k] - 8 * m1[k] + 8 * p1[k] - p2[k]) / (12 * h);
        (*d2)[k] = (-m2[k] + 16 * m1[k] - 30 * p0[k] + 16 * p1[k] - p2[k]) / (12 * h * h);
    }
}

inline HR_Nurb Curve(int dim, int is_rat, int order, int cv_count, std::vector<double>& cv,
                     std::vector<double>& knot)
{
    HR_Nurb c = {};
    c.dim = dim;
    c.is_rat = is_rat;
    c.order = order;
    c.cv_count = cv_count;
    c.cv = cv.data();
    c.knot = knot.data();
    return c;
}

}  // namespace hrref
