// The global nearest-point search: exact candidates on polynomial and
// rational spans, the box ordering over spans and splines and the spans it
// leaves current, the perpendicular snap and the object-level codes.
#include <gtest/gtest.h>

#include <cmath>

#include "src/nk/nkapi.h"
#include "tests/kernel/nk_crv_fixture.h"

namespace nk_bs_near_pt_test {

namespace {
const double r2 = std::sqrt(0.5);

struct NearTest : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// The unit circle about the origin in four quarter spans on [0, 4].
NK_SPLINE* UnitCircle()
{
    return MakeBs(2, 2, 1, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4},
                  {1, 0, 1, 1, 1, r2, 0, 1, 1, -1, 1, r2, -1, 0, 1, -1, -1, r2, 0, -1, 1,
                   1, -1, r2, 1, 0, 1});
}
}  // namespace

TEST_F(NearTest, ExactFeetOnSplines)
{
    // (t, t^2) on [-1, 1]: from (0.5, 1) the foot solves 4t^3 - 2t - 1 = 0.
    NK_SPLINE* par = MakeBs(2, 2, 0, {-1, -1, 1, 1}, {-1, 1, 0, -1, 1, 1});
    double t = 0;
    int err = 7;
    const double P[] = {0.5, 1};
    ASSERT_EQ(nk_bs_near_pt(par, P, &t, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(t, 0.8846461771193157, 1e-12);
    // The quarter circle from a point at 30 degrees and radius 2.
    NK_SPLINE* quarter = MakeBs(2, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, r2, 0, 1, 1});
    const double Q[] = {2 * std::cos(M_PI / 6), 2 * std::sin(M_PI / 6)};
    ASSERT_EQ(nk_bs_near_pt(quarter, Q, &t, &err), 1);
    EXPECT_NEAR(t, 0.3410813774021088, 1e-12);
    // A segment: a point equally far from both ends has an interior foot;
    // a point beyond the end gets the end.
    const double A[] = {0, 0, 0}, B[] = {4, 0, 0};
    NK_SPLINE* seg = MakeLine(3, A, B, 0, 2);
    const double mid[] = {2, 5, 0}, past[] = {9, 1, 0};
    ASSERT_EQ(nk_bs_near_pt(seg, mid, &t, &err), 1);
    EXPECT_DOUBLE_EQ(t, 1);
    ASSERT_EQ(nk_bs_near_pt(seg, past, &t, &err), 1);
    EXPECT_DOUBLE_EQ(t, 2);
    // The one-span power form keeps its coefficients and knots.
    int e2 = 0;
    NK_SPLINE* pw = nk_bs_span_pow(par, nullptr, &e2);
    ASSERT_NE(pw, nullptr);
    ASSERT_EQ(nk_bs_near_pt01(pw, P, &t), 1);
    EXPECT_NEAR(t, 0.8846461771193157, 1e-12);
    EXPECT_EQ(pw->ctype, NK_POWER);
    EXPECT_EQ(*pw->node0->t, -1);
    nk_bs_bez_free(&pw);
    nk_bs_free(&par);
    nk_bs_free(&quarter);
    nk_bs_free(&seg);
}

// From the centre every point of the circle is equally far: each span
// offers only its start, and the first span visited keeps it.
TEST_F(NearTest, CentreOfACircleGivesASpanStart)
{
    NK_SPLINE* c = UnitCircle();
    const double O[] = {0, 0};
    double t = -1;
    int err = 0;
    ASSERT_EQ(nk_bs_near_pt(c, O, &t, &err), 1);
    EXPECT_EQ(t, std::floor(t));
    EXPECT_EQ(*c->node->t, t);
    const double P[] = {std::cos(2.5), std::sin(2.5)};  // about 143 degrees
    ASSERT_EQ(nk_bs_near_pt(c, P, &t, &err), 1);
    EXPECT_EQ(*c->node->t, 1);  // left on the second quarter
    double X[2];
    ASSERT_GE(nk_eval_bs_pt(t, c, X), 0);
    EXPECT_NEAR(X[0], P[0], 1e-12);
    EXPECT_NEAR(X[1], P[1], 1e-12);
    nk_bs_free(&c);
}

// A curve of two segments: the search ends on the spline and span that
// hold the point; the perpendicular snap finds the foot from Q nearest P,
// and none from a Q on the extension of a line.
TEST_F(NearTest, CurvesAndPerpendiculars)
{
    const double A[] = {0, 0}, B[] = {2, 0}, C[] = {2, 2};
    NK_SPLINE* s0 = MakeLine(2, A, B, 0, 2);
    NK_SPLINE* s1 = MakeLine(2, B, C, 2, 4);
    NK_CURVE* crv = MakeCurve({s0, s1}, 0);
    const double P[] = {3, 1.5};
    double t = 0;
    int err = 0;
    ASSERT_EQ(nk_crv_near_pt(crv, P, &t, &err), 1);
    EXPECT_DOUBLE_EQ(t, 3.5);
    EXPECT_EQ(crv->bs, s1);
    const double Q[] = {1, 1}, pick[] = {1.9, 0.9};
    ASSERT_EQ(nk_crv_perp_near(crv, Q, pick, &t, &err), 1);
    EXPECT_DOUBLE_EQ(t, 3);  // foot (2, 1) on the second segment
    NK_CURVE* line = nk_crv_line(A, B, 2);
    const double ext[] = {5, 0};
    EXPECT_EQ(nk_crv_perp_near(line, ext, pick, &t, &err), 0);
    nk_free_crv(&crv);
    nk_free_crv(&line);
}

TEST_F(NearTest, ObjectLevelCodes)
{
    const double A[] = {0, 0, 0}, B[] = {1, 0, 0}, P[] = {0.25, 1, 0};
    NK_CURVE* crv = nk_crv_line(A, B, 3);
    double t = 5;
    EXPECT_EQ(nk_ob_near_pt(crv, P, nullptr), -1);
    EXPECT_EQ(nk_ob_near_pt(nullptr, P, &t), -2);
    EXPECT_EQ(t, 0);
    NK_SURFACE* srf = nk_bld_srf_bez(3, 0, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(nk_ob_near_pt(srf, P, &t), -3);
    ASSERT_EQ(nk_ob_near_pt(crv, P, &t), 0);
    EXPECT_DOUBLE_EQ(t, 0.25);
    double uv[2] = {4, 4};
    EXPECT_EQ(nk_ob_near_uv(crv, P, uv), -3);
    EXPECT_EQ(uv[0], 0);
    EXPECT_EQ(nk_ob_near_uv(srf, nullptr, uv), -2);
    NK_CURVE* empty = nk_bld_crv(3);
    EXPECT_EQ(nk_ob_near_pt(empty, P, &t), -4);
    nk_free_crv(&crv);
    nk_free_crv(&empty);
    nk_free_srf(&srf);
}

}  // namespace nk_bs_near_pt_test
