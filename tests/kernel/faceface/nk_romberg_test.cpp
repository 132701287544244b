// Romberg integration: exact for cubics at the third level, accurate on
// smooth integrands, and a bounded "not converged" on one that never
// settles.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"

namespace nk_romberg_test {

namespace {
int calls = 0;
double cubic(double t, void*) { ++calls; return 4 * t * t * t - 3 * t * t + 2; }
double cosine(double t, void*) { ++calls; return std::cos(t); }
double nan_fn(double, void*) { ++calls; return NAN; }
// The integral over [0, 1] diverges, so the estimates never settle.
double divergent(double t, void*) { ++calls; return 1.0 / ((t - 1.0 / 3) * (t - 1.0 / 3)); }
}  // namespace

TEST(nk_romberg, ConvergesAndStops)
{
    double r = -1;
    calls = 0;
    EXPECT_EQ(nk_romberg(cubic, nullptr, 0, 2, 1e-12, &r), 0);
    EXPECT_NEAR(r, 16 - 8 + 4, 1e-12);
    EXPECT_EQ(calls, 5);  // 2 + 1 + 2: converged at the third level
    EXPECT_EQ(nk_romberg(cosine, nullptr, 0, M_PI / 2, 1e-13, &r), 0);
    EXPECT_NEAR(r, 1.0, 1e-13);
    // Backwards intervals integrate with the sign turned.
    EXPECT_EQ(nk_romberg(cosine, nullptr, M_PI / 2, 0, 0, &r), 0);
    EXPECT_NEAR(r, -1.0, 1e-15);
    for (auto f : {nan_fn, divergent}) {
        calls = 0;
        r = 5;
        EXPECT_EQ(nk_romberg(f, nullptr, 0, 1, 1e-6, &r), 1);
        EXPECT_EQ(r, 0.0);
        EXPECT_EQ(calls, (1 << 19) + 1);  // 2 + 1 + 2 + ... + 2^18
    }
}

}  // namespace nk_romberg_test
