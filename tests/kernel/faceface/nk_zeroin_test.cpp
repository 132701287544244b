// Brent's zero finder: exact ends, machine-precision roots, an exact zero
// inside a wide bracket, and an end to the work on values without a root.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"

namespace nk_zeroin_test {

namespace {
struct TolInit {
    TolInit() { nk_init_globals(); }
} tol_init;

int calls = 0;
double cosine(double x, void*) { ++calls; return std::cos(x); }
double shifted(double x, void* data) { ++calls; return x - *(double*)data; }
double nan_fn(double, void*) { ++calls; return NAN; }
}  // namespace

TEST(nk_zeroin, RootsAndEnds)
{
    EXPECT_NEAR(nk_zeroin(0, 3, 0, cosine, nullptr), M_PI / 2, 4e-16);
    EXPECT_NEAR(nk_zeroin(1, 2, 1e-12, cosine, nullptr), M_PI / 2, 1e-12);
    double r = 2.0;
    EXPECT_EQ(nk_zeroin(2, 5, 0, shifted, &r), 2.0);  // the end is returned exactly
    EXPECT_EQ(nk_zeroin(-1, 2, 0, shifted, &r), 2.0);
    r = 0.25;  // the first bisection lands on the zero
    calls = 0;
    EXPECT_EQ(nk_zeroin(-1, 1.5, 0.1, shifted, &r), 0.25);
    EXPECT_LE(calls, 4);
    calls = 0;
    const double x = nk_zeroin(0, 1, 0, nan_fn, nullptr);
    (void)x;
    EXPECT_LE(calls, 260);
}

namespace {
double sq2(double t, void*) { ++calls; return t * t - 2; }
double sq_plus(double t, void*) { ++calls; return t * t + 1; }
double minus1(double t, void*) { ++calls; return t - 1; }
}  // namespace

TEST(nk_zeroin_near, FromTheGuess)
{
    // A guess inside: no end is evaluated when it already satisfies tol.
    double x = std::sqrt(2.0);
    calls = 0;
    EXPECT_EQ(nk_zeroin_near(0, 2, &x, sq2, 1e-12, nullptr), 1);
    EXPECT_EQ(calls, 1);
    x = 1.5;
    EXPECT_EQ(nk_zeroin_near(0, 2, &x, sq2, 1e-12, nullptr), 1);
    EXPECT_NEAR(x, 1.4142135623730951, 1e-12);
    // A guess outside: the secant start 1, bracketed with the end 2.
    x = 5;
    EXPECT_EQ(nk_zeroin_near(0, 2, &x, sq2, 1e-12, nullptr), 1);
    EXPECT_NEAR(x, 1.4142135623730951, 1e-12);
    // No sign change: the midpoint and both ends, x unchanged.
    x = 5;
    calls = 0;
    EXPECT_EQ(nk_zeroin_near(-1, 1, &x, sq_plus, 1e-12, nullptr), 0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(x, 5.0);
    // A zero at an end is a sign change.
    x = 0.2;
    EXPECT_EQ(nk_zeroin_near(0, 1, &x, minus1, 1e-14, nullptr), 1);
    EXPECT_EQ(x, 1.0);
}

}  // namespace nk_zeroin_test
