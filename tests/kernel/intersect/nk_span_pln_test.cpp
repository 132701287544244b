// One-span power forms and planes: Bernstein to power coefficients, plane
// crossings of a span (end roots kept, rational spans), lines and planes.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_crv_fixture.h"

namespace nk_span_pln_test {

TEST(nk_bez_to_pow, Coefficients)
{
    NkStart();
    const struct {
        int n;
        double in[4], out[4];
    } cases[] = {
        {2, {1, 1, 1}, {1, 0, 0}},
        {2, {0, 0, 1}, {0, 0, 1}},       // s^2
        {2, {0, 1, 0}, {0, 2, -2}},      // 2 s (1 - s)
        {3, {0, 1, 2, 3}, {0, 3, 0, 0}}, // the identity, 3 s
        {0, {5}, {5}},
    };
    for (const auto& c : cases) {
        double v[4];
        std::copy(c.in, c.in + 4, v);
        nk_bez_to_pow(v, c.n);
        for (int k = 0; k <= c.n; ++k)
            EXPECT_EQ(v[k], c.out[k]) << c.n << " " << k;
    }
}

// Power coefficients as control points: the line from (0, 0, 0) to
// (2, 0, 0) on [1, 3] and the plane x = 2 through its end.
TEST(nk_pow_span_pln, EndRootAndRationalSpan)
{
    NkStart();
    NK_SPLINE* line = MakeBs(3, 1, 0, {1, 3}, {0, 0, 0, 2, 0, 0});
    line->ctype = NK_POWER;
    const double P[3] = {2, 5, 5}, N[3] = {1, 0, 0};
    double roots[4];
    ASSERT_EQ(nk_pow_span_pln(line, P, N, roots), 1);
    EXPECT_EQ(roots[0], 3);
    const double Q[3] = {1, 0, 0};
    ASSERT_EQ(nk_pow_span_pln(line, Q, N, roots), 1);
    EXPECT_EQ(roots[0], 2);
    const double Y[3] = {0, 1, 0};
    EXPECT_EQ(nk_pow_span_pln(line, Q, Y, roots), -1);  // lies in the plane
    // Homogeneous x(s) = 2 s / (1 + s^2) on [0, 1] meets x = 0.8 at s = 0.5.
    NK_SPLINE* rat = MakeBs(1, 2, -1, {0, 0, 1, 1}, {0, 1, 2, 0, 0, 1});
    rat->ctype = NK_POWER;
    const double X[1] = {0.8}, E[1] = {1};
    ASSERT_EQ(nk_pow_span_pln(rat, X, E, roots), 1);
    EXPECT_NEAR(roots[0], 0.5, 1e-12);
    double pw[12] = {};
    nk_bs_get_pw4(rat, pw);
    EXPECT_EQ(pw[4], 2);  // second coefficient, first coordinate
    EXPECT_EQ(pw[5], 0);  // its weight
    EXPECT_EQ(pw[9], 1);
    nk_bs_free(&line);
    nk_bs_free(&rat);
}

TEST(nk_line_pln, LinesAndPlanes)
{
    NkStart();
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, X[3] = {1, 0, 0};
    const double P[3] = {1, 2, 3}, D[3] = {0, 1, -2};
    double out[3] = {9, 9, 9};
    ASSERT_EQ(nk_line_pln(P, D, O, Z, out, 3), 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 3.5);
    EXPECT_EQ(out[2], 0);
    const double Q[3] = {4, 5, 0};
    EXPECT_EQ(nk_line_pln(Q, X, O, Z, out, 3), -1);  // in the plane
    EXPECT_EQ(nk_line_pln(P, X, O, Z, out, 3), 0);   // parallel, above it
    EXPECT_EQ(out[0], 1);
    double pt[3], dir[3];
    const double O2[3] = {0, 0, 7};
    EXPECT_EQ(nk_pln_pln_line(O, Z, O2, Z, pt, dir), 0);
    const double P2[3] = {3, 0, 0};
    ASSERT_EQ(nk_pln_pln_line(O, Z, P2, X, pt, dir), 1);
    EXPECT_EQ(pt[0], 3);
    EXPECT_EQ(pt[2], 0);
    EXPECT_EQ(dir[0], 0);
    EXPECT_EQ(dir[2], 0);
    EXPECT_NE(dir[1], 0);
}

}  // namespace nk_span_pln_test
