// nk_curve_fixture.h: small curves for the tests of the curve edits.
#pragma once
#include <gtest/gtest.h>

#include "kernel/nk_eval_fixture.h"
#include "src/nk/nkapi.h"

#include <vector>

// The helpers live in a namespace of their own, brought in by a using-
// directive: a test file batched with this fixture may keep a helper of the
// same name and signature in its own namespace (At, Domain), and argument-
// dependent lookup, which ignores using-directives, then cannot find both.
namespace nk_curve_fixture {

// A degree-1 spline through the 3-D points with knots 0, 1, 2, ...
inline NK_SPLINE* Polyline(const std::vector<double>& pts)
{
    const int n = (int)pts.size() / 3;
    std::vector<double> knots;
    for (int i = 0; i < n; ++i)
        knots.push_back(i);
    return MakeSpline(3, 1, 0, 0, knots, pts);
}

// A new curve on a spline of the points (Bezier on [0, 1] for four points).
inline NK_CURVE* BezierCrv(const std::vector<double>& pts)
{
    NK_SPLINE* bs = nullptr;
    nk_bs_bezier(3, 0, (int)pts.size() / 3, pts.data(), &bs);
    return bs ? nk_bs_to_crv(bs) : nullptr;
}

inline NK_CURVE* Line(double x0, double y0, double x1, double y1)
{
    const double P[3] = {x0, y0, 0}, Q[3] = {x1, y1, 0};
    return nk_crv_line(P, Q, 3);
}

inline std::vector<double> At(void* crv, double t)
{
    std::vector<double> P(3);
    nk_eval1_0(t, crv, P.data());
    return P;
}

inline std::vector<double> Domain(void* crv)
{
    std::vector<double> d(2);
    nk_domain(crv, d.data());
    return d;
}

}  // namespace nk_curve_fixture
using namespace nk_curve_fixture;
