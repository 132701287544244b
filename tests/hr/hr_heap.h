// hr_heap.h: curve records on heap arrays, as the toolkit's reallocating
// routines need them, and a point of a curve.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/hr/hr.h"

inline double* HeapCopy(const std::vector<double>& v)
{
    double* p = static_cast<double*>(std::malloc(sizeof(double) * (v.size() ? v.size() : 1)));
    std::memcpy(p, v.data(), sizeof(double) * v.size());
    return p;
}

inline HR_Nurb HeapCurve(int dim, int is_rat, int order, const std::vector<double>& cv,
                         const std::vector<double>& knot)
{
    HR_Nurb c = {};
    HR_FillNurb(dim, is_rat, order, int(cv.size()) / (dim + is_rat), HeapCopy(cv), HeapCopy(knot), &c);
    return c;
}

inline void FreeCurve(HR_Nurb* c)
{
    std::free(c->cv);
    std::free(c->knot);
    *c = {};
}

inline std::vector<double> Point(const HR_Nurb& c, double t, int side = 1)
{
    std::vector<double> P(c.dim);
    double* out[1] = {P.data()};
    EXPECT_GE(HR_EvNurb(&c, 0, t, 0, side, out), 0);
    return P;
}
