// Romberg integration over boxes: exact constants, polynomial and smooth
// integrands against closed forms, each point evaluated once, and the
// refusals and bounded stops.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "kernel/nk.h"

namespace nk_romberg_nd_test {

namespace {

struct Count {
    int calls = 0;
    std::set<std::pair<double, double>> seen;
    bool repeated = false;
};

int constant(const double* x, void* d, double* out)
{
    auto* c = (Count*)d;
    ++c->calls;
    if (!c->seen.insert({x[0], x[1]}).second) c->repeated = true;
    out[0] = 2;
    out[1] = -1;
    return 0;
}

// exp(x) sin(y) and x^3 y^2: integrals (e - 1)(1 - cos 2) and 1/4 * 8/3
// over [0, 1] x [0, 2].
int smooth(const double* x, void*, double* out)
{
    out[0] = std::exp(x[0]) * std::sin(x[1]);
    out[1] = x[0] * x[0] * x[0] * x[1] * x[1];
    return 0;
}

int sine1(const double* x, void*, double* out)
{
    out[0] = std::sin(x[0]);
    return 0;
}

int never_settles(const double* x, void*, double* out)
{
    out[0] = std::sin(1e6 * x[0] * x[1]) / (x[0] * x[1] + 1e-300);
    return 0;
}

int fails(const double* x, void*, double* out)
{
    out[0] = x[0];
    return x[0] > 0.3 ? 1 : 0;
}

}  // namespace

TEST(nk_romberg_nd, ConstantConvergesAtLevelTwoEvaluatingEachPointOnce)
{
    Count c;
    const double lo[2] = {0, 0}, hi[2] = {1, 3}, at[2] = {1e-12, 1e-12}, rt[2] = {0, 0};
    double r[2], e[2];
    EXPECT_EQ(nk_romberg_nd(constant, &c, lo, hi, 2, 2, at, rt, 20, r, e), 0);
    EXPECT_NEAR(r[0], 6, 1e-14);
    EXPECT_NEAR(r[1], -3, 1e-14);
    // Levels 0..2: corners, then the new points of the 3 x 3 and 5 x 5 grids
    // (two corners never enter).
    EXPECT_EQ(c.calls, 2 + 5 + 16);
    EXPECT_FALSE(c.repeated);
}

TEST(nk_romberg_nd, SmoothIntegrandsAgainstClosedForms)
{
    const double lo[2] = {0, 0}, hi[2] = {1, 2}, at[2] = {0, 0}, rt[2] = {1e-12, 1e-12};
    double r[2], e[2];
    EXPECT_EQ(nk_romberg_nd(smooth, nullptr, lo, hi, 2, 2, at, rt, 20, r, e), 0);
    EXPECT_NEAR(r[0], (std::exp(1.0) - 1) * (1 - std::cos(2.0)), 1e-10);
    EXPECT_NEAR(r[1], 2.0 / 3.0, 1e-12);
    const double a = 0, b = M_PI, t1 = 1e-10;
    EXPECT_EQ(nk_romberg_nd(sine1, nullptr, &a, &b, 1, 1, &t1, rt, 20, r, e), 0);
    EXPECT_NEAR(r[0], 2, 1e-10);
}

TEST(nk_romberg_nd, RefusalsAndBoundedStops)
{
    const double lo[2] = {0, 0}, hi[2] = {1, 1}, z[16] = {};
    double r[16], e[16];
    EXPECT_EQ(nk_romberg_nd(smooth, nullptr, lo, hi, 2, 16, z, z, 20, r, e), 2);
    EXPECT_EQ(nk_romberg_nd(smooth, nullptr, lo, hi, 2, 2, z, z, 21, r, e), 2);
    EXPECT_EQ(nk_romberg_nd(smooth, nullptr, lo, hi, 0, 2, z, z, 20, r, e), 2);
    EXPECT_EQ(nk_romberg_nd(fails, nullptr, lo, hi, 2, 1, z, z, 20, r, e), 2);
    // Twenty levels of a 2-D grid would be 2^40 points: stops by 2^22.
    const double lo2[2] = {0.1, 0.1};
    EXPECT_EQ(nk_romberg_nd(never_settles, nullptr, lo2, hi, 2, 1, z, z, 20, r, e), 1);
    EXPECT_TRUE(std::isfinite(r[0]));
}

}  // namespace nk_romberg_nd_test
