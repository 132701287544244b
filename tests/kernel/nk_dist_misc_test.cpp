// Bernstein-form roots; the point-near-spline test on lines, arcs and
// cubics; closest points of two lines.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"

namespace {
struct TolInit {
    TolInit() { nk_init_globals(); }
} tol_init;
}  // namespace

TEST(nk_dist_misc, BernsteinRoots)
{
    const double t5[] = {-1, 9, -21, 21, -9, 1};  // Chebyshev T5 on [-1, 1]
    double roots[6];
    ASSERT_EQ(nk_bez_roots(t5, 5, -1, 1, 1, 1, roots), 5);
    for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR(roots[k - 1], std::cos((2 * (6 - k) - 1) * M_PI / 10), 1e-12);
    EXPECT_NEAR(nk_bez_eval(t5, -1, 1, 5, 0.5), 16 * 0.03125 - 20 * 0.125 + 2.5, 1e-15);
    const double lin[] = {-1, 1};
    ASSERT_EQ(nk_bez_roots(lin, 1, 0, 1, 2, 1, roots), 1);
    EXPECT_EQ(roots[0], 1);
    const double ends[] = {0, 1, 0};  // 2x(1 - x) on [0, 1]: roots at both ends
    EXPECT_EQ(nk_bez_roots(ends, 2, 0, 1, 1, 1, roots), 2);
    EXPECT_EQ(nk_bez_roots(ends, 2, 0, 0, 1, 0, roots), 0);
}
