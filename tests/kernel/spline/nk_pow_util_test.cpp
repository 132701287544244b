// Power-form polynomial arithmetic: degrees of sums, products and
// derivatives (the zero polynomial is degree -1), dot and weight
// polynomials of power-basis splines, Taylor coefficients.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_o_fixture.h"

namespace nk_pow_util_test {

namespace {
struct TolInit {
    TolInit() { nk_init_globals(); }
} tol_init;
}  // namespace

TEST(nk_pow_util, ArithmeticKeepsDegrees)
{
    const double a[] = {1, 2, 3};  // 1 + 2x + 3x^2
    const double b[] = {4, -1};    // 4 - x
    double out[8];
    int d = 9;
    nk_pow_add(a, 2, b, 1, out, &d);
    EXPECT_EQ(d, 2);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 3);
    nk_pow_sub(b, 1, a, 2, out, &d);  // the longer subtrahend's tail is negated
    EXPECT_EQ(d, 2);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], -3);
    EXPECT_EQ(out[2], -3);
    nk_pow_mul(a, 2, b, 1, out, &d);  // 4 + 7x + 10x^2 - 3x^3
    ASSERT_EQ(d, 3);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 7);
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(out[3], -3);
    nk_pow_mul(a, 2, b, -1, out, &d);
    EXPECT_EQ(d, -1);
    nk_pow_der(a, 2, out, &d);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 6);
    nk_pow_der(a, 0, out, &d);
    EXPECT_EQ(d, -1);
    nk_pow_scale(-0.0, a, 2, out, &d);
    EXPECT_EQ(d, -1);
    nk_pow_scale(2, a, 2, out, &d);
    EXPECT_EQ(d, 2);
    EXPECT_EQ(out[2], 6);
    EXPECT_EQ(nk_poly_eval(a, 2, 2.0), 17.0);
    EXPECT_EQ(nk_poly_eval(a, -1, 2.0), 0.0);
    const double drv[] = {1, 1, 1, 1};
    nk_pow_from_drv(drv, out, 3);
    EXPECT_EQ(out[2], 0.5);
    EXPECT_DOUBLE_EQ(out[3], 1.0 / 6);
    double n[3];
    EXPECT_EQ(nk_poly_norm(a, n, 3), 0);
    EXPECT_DOUBLE_EQ(n[2], 0.5);
    const double tiny[] = {1e-21, -1e-21};
    n[0] = 7;
    EXPECT_EQ(nk_poly_norm(tiny, n, 2), 1);
    EXPECT_EQ(n[0], 7);
}

// A power-basis spline (x, y) = (1 + t, 2t) dotted with itself is
// 1 + 2t + 5t^2; its weight polynomial is the constant 1.
TEST(nk_pow_util, DotAndWeightPolynomials)
{
    NkStart();
    NK_SPLINE* bs = nk_bld_bs_kn(2, nullptr, nullptr, NK_POWER01, 1, 1, 0, 0, 1);
    ASSERT_NE(bs, nullptr);
    nk_v_set2(bs->node0->Pw, 1, 0);
    nk_v_set2(bs->node0->next->Pw, 1, 2);
    double out[4];
    int d = 0;
    nk_pow_dot(bs, bs, out, &d, 2);
    ASSERT_EQ(d, 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 5);
    nk_pow_dot(bs, nullptr, out, &d, 2);
    EXPECT_EQ(d, -1);
    nk_pow_wt(bs, out, &d);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(out[0], 1);
    nk_bs_free(&bs);
}

}  // namespace nk_pow_util_test
