// Inflections of cubic spans against hand-solved roots of the curvature
// sign, in 2D, in a plane of 3D, rational and inside a longer spline.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

namespace nk_q_inflect_test {

namespace {
NK_SPLINE* Cubic2(std::vector<double> pts) { return MakeBs(2, 3, 0, {0, 0, 0, 1, 1, 1}, pts); }
}  // namespace

TEST(nk_q_inflect, PolynomialSpans)
{
    NkStart();
    double P[3], t = -1;
    NK_SPLINE* s = Cubic2({0, 0, 1, 1, 2, -1, 3, 0});  // symmetric S
    EXPECT_EQ(nk_bs_span_inflect(s, nullptr, P, &t), 1);
    EXPECT_NEAR(t, 0.5, 1e-15);
    EXPECT_NEAR(P[0], 1.5, 1e-15);
    EXPECT_NEAR(P[1], 0.0, 1e-15);
    nk_bs_free(&s);

    // A = -7, B = -2, C = 10: s = (-5 + sqrt(74)) / 7.
    s = Cubic2({0, 0, 1, 3, 2, -1, 4, 1});
    EXPECT_EQ(nk_bs_span_inflect(s, nullptr, P, &t), 1);
    EXPECT_NEAR(t, 0.5146178952918038, 1e-12);
    nk_bs_free(&s);

    s = Cubic2({0, 0, 1, 2, 3, 3, 4, 0});  // turns one way
    t = -1;
    EXPECT_EQ(nk_bs_span_inflect(s, nullptr, P, &t), 0);
    EXPECT_EQ(t, -1.0);
    nk_bs_free(&s);

    NK_SPLINE* quad = MakeBs(2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1, 2, -1});
    EXPECT_EQ(nk_bs_span_inflect(quad, nullptr, P, &t), 0);
    nk_bs_free(&quad);

    // The S in the plane x = 1 of 3D, as a second span on [2, 5] of a
    // spline with a triple knot at 2; the normal picks the plane.
    NK_SPLINE* bs = MakeBs(3, 3, 0, {0, 0, 0, 2, 2, 2, 5, 5, 5},
                           {1, 9, 9, 1, 5, 5, 1, 3, 3, 1, 0, 0, 1, 1, 1, 1, 2, -1, 1, 3, 0});
    bs->node = bs->node0->next->next->next;
    const double N[3] = {1, 0, 0};
    EXPECT_EQ(nk_bs_span_inflect(bs, N, P, &t), 1);
    EXPECT_NEAR(t, 3.5, 1e-14);
    EXPECT_NEAR(P[0], 1.0, 1e-15);
    EXPECT_NEAR(P[1], 1.5, 1e-14);
    EXPECT_NEAR(P[2], 0.0, 1e-14);
    const double Nz[3] = {0, 0, 1};  // the span seen along z is a straight line
    EXPECT_EQ(nk_bs_span_inflect(bs, Nz, P, &t), 0);
    nk_bs_free(&bs);
}

TEST(nk_q_inflect, RationalSpans)
{
    NkStart();
    double P[2], t = -1;
    // Unit weights: the polynomial S, found by the root search.
    NK_SPLINE* s = MakeBs(2, 3, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 2, -1, 1, 3, 0, 1});
    EXPECT_EQ(nk_bs_span_inflect(s, nullptr, P, &t), 1);
    EXPECT_NEAR(t, 0.5, 1e-8);
    nk_bs_free(&s);
    // Uneven weights move the inflection: the curvature sign changes there.
    s = MakeBs(2, 3, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 3, 3, 2, -1, 1, 4, 1, 1});
    ASSERT_EQ(nk_bs_span_inflect(s, nullptr, P, &t), 1);
    NK_INFLECT_DATA d = {s, nullptr};
    EXPECT_LT(nk_inflect_fn(t - 1e-6, &d) * nk_inflect_fn(t + 1e-6, &d), 0.0);
    const std::vector<double> Q = DeBoor(Read(s), t);
    EXPECT_NEAR(P[0], Q[0], 1e-14);
    EXPECT_NEAR(P[1], Q[1], 1e-14);
    nk_bs_free(&s);
}

}  // namespace nk_q_inflect_test
