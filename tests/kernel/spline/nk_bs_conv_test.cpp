// Span forms of splines: Bezier form of a span or part of one, power
// coefficients and back, rational forms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_bs_conv_test {

namespace {

void FreeBez(NK_SPLINE*& bs)
{
    nk_bs_bez_free(&bs);
}

}  // namespace

// The cubic with node knots 1 .. 6 (domain [3, 4]): its Bezier points are
// the blossoms (3,3,3), (3,3,4), (3,4,4), (4,4,4).
TEST(nk_bs_conv, BezierOfSpan)
{
    NkStart();
    NK_SPLINE* bs = MakeSpline(2, 3, 0, 0, {1, 2, 3, 4, 5, 6}, {0, 0, 6, 6, 12, 0, 18, 6});
    bs->node = bs->node0;
    NK_SPLINE* bez = nk_bs_get_bez(bs, nullptr);
    ASSERT_TRUE(bez != nullptr);
    ExpectAllNear(SplinePoints(bez), {6, 4, 8, 4, 10, 2, 12, 2}, 1e-14);
    EXPECT_EQ(*bez->node0->t, 3);
    EXPECT_EQ(*bez->noden->t, 4);
    // The same span again into the piece just made.
    EXPECT_EQ(nk_bs_get_bez(bs, bez), bez);
    ExpectAllNear(SplinePoints(bez), {6, 4, 8, 4, 10, 2, 12, 2}, 1e-14);
    // Part [3.25, 3.5]: the ends are curve points.
    int err = -1;
    ASSERT_EQ(nk_bs_get_bez_part(bs, 3.25, 3.5, bez, &err), bez);
    EXPECT_EQ(err, 0);
    double P[2], Q[2];
    nk_eval_bs_pt(3.25, bs, P);
    nk_eval_bs_pt(3.5, bs, Q);
    const std::vector<double> part = SplinePoints(bez);
    EXPECT_NEAR(part[0], P[0], 1e-14);
    EXPECT_NEAR(part[1], P[1], 1e-14);
    EXPECT_NEAR(part[6], Q[0], 1e-14);
    EXPECT_NEAR(part[7], Q[1], 1e-14);
    EXPECT_EQ(*bez->node0->t, 3.25);
    EXPECT_EQ(*bez->noden->t, 3.5);
    // Intervals that miss the span, and a node without a span after it.
    bs->node = bs->node0;
    EXPECT_EQ(nk_bs_get_bez_part(bs, 4.5, 5, bez, &err), nullptr);
    EXPECT_EQ(err, 2);
    EXPECT_EQ(nk_bs_get_bez_part(bs, 0, 3, bez, &err), nullptr);
    EXPECT_EQ(err, 2);
    bs->node = bs->noden->next->next;
    EXPECT_EQ(nk_bs_get_bez(bs, nullptr), nullptr);
    EXPECT_EQ(nk_bs_get_bez_part(bs, 3, 4, nullptr, &err), nullptr);
    EXPECT_EQ(err, 1);
    FreeBez(bez);
    nk_bs_free(&bs);
}

// Middle span of the uniform cubic: the first Bezier point is
// (P0 + 4 P1 + P2) / 6; a rational span keeps its circle.
TEST(nk_bs_conv, UniformAndRationalSpans)
{
    NkStart();
    NK_SPLINE* bs = MakeSpline(1, 3, 0, 0, {-2, -1, 0, 1, 2, 3}, {1, 5, 2, 7});
    bs->node = bs->node0;
    NK_SPLINE* bez = nk_bs_get_bez(bs, nullptr);
    ASSERT_TRUE(bez != nullptr);
    EXPECT_NEAR(SplinePoints(bez)[0], (1 + 4 * 5 + 2) / 6.0, 1e-15);
    FreeBez(bez);
    nk_bs_free(&bs);

    const double r2 = std::sqrt(2.0);
    bs = MakeSpline(2, 2, 1, 0, {0, 0, 1, 1}, {1, 0, 1, 1, 1, r2 / 2, 0, 1, 1});
    ASSERT_EQ(nk_bs_kn_ins(0.5, 1, bs), 1);
    bs->node = bs->node0->next;
    bez = nk_bs_get_bez(bs, nullptr);
    ASSERT_TRUE(bez != nullptr);
    EXPECT_EQ(bez->rat, 1);
    for (double t : {0.5, 0.6, 0.9, 1.0}) {
        double P[2];
        ASSERT_GE(nk_eval_bs_pt(t, bez, P), 0);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-15) << t;
    }
    FreeBez(bez);
    nk_bs_free(&bs);
}

// Bezier point j of [e, f] is the blossom at (e x (m - j), f x j), to the
// last bit, whether the points share their levels or not; degree 40 takes
// the scratch from the heap. Knots that coincide inside the triangle fail.
TEST(nk_bs_conv, BezierPointsAreBlossoms)
{
    for (const int m : {1, 2, 3, 5, 40}) {
        const int len = 4;
        std::vector<double> K((size_t)(2 * m)), Q((size_t)(m + 1) * len);
        for (int i = 0; i < 2 * m; ++i)
            K[(size_t)i] = i + 0.25 * std::sin(1.7 * i);
        for (size_t i = 0; i < Q.size(); ++i)
            Q[i] = std::cos(0.37 * (double)i) * 3 + 0.1 * (double)i;
        const double e = K[(size_t)m - 1] + 0.125, f = K[(size_t)m] - 0.0625;
        std::vector<double> out(Q.size()), one((size_t)len), x((size_t)m);
        ASSERT_EQ(nk_bez_blossom(m, K.data(), Q.data(), len, e, f, out.data()), 0) << m;
        for (int j = 0; j <= m; ++j) {
            for (int r = 0; r < m; ++r)
                x[(size_t)r] = r < m - j ? e : f;
            ASSERT_EQ(nk_bs_blossom(m, K.data(), Q.data(), len, x.data(), one.data()), 0);
            for (int c = 0; c < len; ++c)
                EXPECT_EQ(out[(size_t)(j * len + c)], one[(size_t)c]) << m << " " << j;
        }
    }
    const double K[4] = {0, 1, 1, 2}, Q[3] = {0, 1, 2};
    double out[3] = {};
    EXPECT_EQ(nk_bez_blossom(2, K, Q, 1, 1.0, 1.0, out), 3);
    // Knots of full multiplicity at the span's ends: the control points
    // are its Bezier points, as the blossoms say; a part of such a span is
    // not.
    const double Kf[6] = {1, 1, 1, 3, 3, 3}, Qf[8] = {1, 2, 4, 3, -1, 5, 2, 0.5};
    double bez[8], one[2];
    ASSERT_EQ(nk_bez_blossom(3, Kf, Qf, 2, 1.0, 3.0, bez), 0);
    for (int j = 0; j <= 3; ++j) {
        const double x[3] = {j > 2 ? 3.0 : 1.0, j > 1 ? 3.0 : 1.0, j > 0 ? 3.0 : 1.0};
        ASSERT_EQ(nk_bs_blossom(3, Kf, Qf, 2, x, one), 0);
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(bez[2 * j + c], Qf[2 * j + c]) << j;
            EXPECT_EQ(bez[2 * j + c], one[c]) << j;
        }
    }
    ASSERT_EQ(nk_bez_blossom(3, Kf, Qf, 2, 1.0, 2.0, bez), 0);
    ASSERT_EQ(nk_bs_blossom(3, Kf, Qf, 2, std::array<double, 3>{1, 1, 2}.data(), one), 0);
    EXPECT_EQ(bez[2], one[0]);
    EXPECT_NE(bez[2], Qf[2]);
    EXPECT_EQ(bez[6], 0.125 * (1 + 3 * 4 + 3 * -1 + 2));
}

// Power form of the Bezier (0, 1, 3, 4) is (0, 3, 3, -2) and back; of the
// quadratic (0, 1, 0) it is (0, 2, -2).
TEST(nk_bs_conv, PowerForm)
{
    NkStart();
    const struct { std::vector<double> bez, pow; int ctype, back; } cases[] = {
        {{0, 1, 3, 4}, {0, 3, 3, -2}, NK_BEZIER, NK_BEZIER},
        {{0, 1, 0}, {0, 2, -2}, NK_BEZIER01, NK_BEZIER01}};
    for (const auto& c : cases) {
        const int m = (int)c.bez.size() - 1;
        NK_SPLINE* bs = nk_bs_bez_new(m, 0, c.ctype, 1);
        SetPoints(bs, c.bez);
        nk_bs_bez_to_pow(bs);
        EXPECT_EQ(SplinePoints(bs), c.pow);
        EXPECT_EQ(bs->ctype, c.ctype == NK_BEZIER01 ? NK_POWER01 : NK_POWER);
        nk_bs_pow_to_bez(bs);
        ExpectAllNear(SplinePoints(bs), c.bez, 1e-15);
        EXPECT_EQ(bs->ctype, c.back);
        FreeBez(bs);
    }
    // The power form of a span evaluates as the span does.
    NK_SPLINE* bs = MakeSpline(2, 3, 0, 0, {1, 2, 3, 4, 5, 6}, {0, 0, 6, 6, 12, 0, 18, 6});
    bs->node = bs->node0;
    int err = -1;
    NK_SPLINE* pw = nk_bs_span_pow(bs, nullptr, &err);
    ASSERT_TRUE(pw != nullptr);
    EXPECT_EQ(err, 0);
    ExpectAllNear(SplinePoints(pw), {6, 4, 6, 0, 0, -6, 0, 4}, 1e-13);
    FreeBez(pw);
    nk_bs_free(&bs);
}

// Rational forms: (2, 4, 2) homogeneous is (1, 2) with weight 2; a zero
// weight leaves its coordinates.
TEST(nk_bs_conv, RationalForms)
{
    NkStart();
    NK_SPLINE* bs = MakeSpline(2, 1, -1, 0, {0, 1}, {2, 4, 2, 3, 5, 0});
    nk_bs_to_nonhom(bs);
    EXPECT_EQ(bs->rat, 1);
    EXPECT_EQ(SplinePoints(bs), (std::vector<double>{1, 2, 2, 3, 5, 0}));
    nk_bs_to_nonhom(bs);  // already plain: unchanged
    EXPECT_EQ(SplinePoints(bs), (std::vector<double>{1, 2, 2, 3, 5, 0}));
    nk_bs_to_hom(bs);
    EXPECT_EQ(bs->rat, -1);
    EXPECT_EQ(SplinePoints(bs), (std::vector<double>{2, 4, 2, 0, 0, 0}));
    nk_bs_free(&bs);
}

}  // namespace nk_bs_conv_test
