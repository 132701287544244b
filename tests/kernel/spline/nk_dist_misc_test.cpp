// Bernstein-form roots; the point-near-spline test on lines, arcs and
// cubics; closest points of two lines.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_crv_fixture.h"

namespace nk_dist_misc_test {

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

namespace {
const double r2 = std::sqrt(0.5);

struct PtNearTest : ::testing::Test {
    void SetUp() override { NkStart(); }
};
}  // namespace

TEST_F(PtNearTest, PointsOnLinesArcsAndCubics)
{
    const double A[] = {1, 1, 0}, B[] = {5, 1, 0};
    NK_SPLINE* seg = MakeLine(3, A, B, 2, 6);
    double t = -1;
    int flag = 5;
    EXPECT_EQ(nk_bs_pt_near(seg, A, &t, 1e-6, &flag), 1);  // the start: no span visited
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(t, 2);
    const double Q[] = {2, 1, 0};
    ASSERT_EQ(nk_bs_pt_near(seg, Q, &t, 1e-6, &flag), 1);
    EXPECT_DOUBLE_EQ(t, 3);
    const double off[] = {2, 1.1, 0};
    EXPECT_EQ(nk_bs_pt_near(seg, off, &t, 1e-3, &flag), 0);
    // A quarter arc in the plane z = 1: the closed form of the conic span;
    // a point just off the plane is refused.
    NK_SPLINE* arc = MakeBs(3, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, 1, 1, r2, 0, 1, 1, 1});
    const double P30[] = {std::cos(M_PI / 6), std::sin(M_PI / 6), 1};
    ASSERT_EQ(nk_bs_pt_near(arc, P30, &t, 1e-9, &flag), 1);
    EXPECT_NEAR(t, 0.3410813774021088, 1e-12);
    const double above[] = {P30[0], P30[1], 1.01};
    EXPECT_EQ(nk_bs_pt_near(arc, above, &t, 1e-3, &flag), 0);
    // A cubic of two spans: the root of the chord projection in the second.
    NK_SPLINE* cub = MakeBs(2, 3, 0, {0, 0, 0, 1, 2, 2, 2},
                            {0, 0, 1, 2, 2, 2, 3, 1, 4, 0});
    double X[2];
    ASSERT_GE(nk_eval_bs_pt(1.7, cub, X), 0);
    NK_NODE* node = cub->node;
    ASSERT_EQ(nk_bs_pt_near(cub, X, &t, 1e-9, &flag), 1);
    EXPECT_NEAR(t, 1.7, 1e-12);
    EXPECT_EQ(cub->node, node);  // the current span is kept
    nk_bs_free(&seg);
    nk_bs_free(&arc);
    nk_bs_free(&cub);
}

TEST_F(PtNearTest, ConicKindsAndCircleProperties)
{
    // The same right-angled control triangle with middle weights giving
    // each kind; a degree-1 spline and collinear points.
    const struct {
        double w1;
        int type;
    } cases[] = {{1, 2}, {r2, 3}, {0.5, 4}, {2, 5}};
    for (const auto& c : cases) {
        NK_SPLINE* bs = MakeBs(2, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, c.w1, 0, 1, 1});
        NK_CONIC_SPAN rec = {};
        EXPECT_EQ(nk_bs_conic_span(bs, &rec), c.type) << c.w1;
        double C[3], r = 0, N[3];
        EXPECT_EQ(nk_bs_circ_prop(bs, &rec, C, &r, N), c.type == 3 ? 1 : 0);
        if (c.type == 3) {
            EXPECT_NEAR(C[0], 0, 1e-15);
            EXPECT_NEAR(C[1], 0, 1e-15);
            EXPECT_NEAR(r, 1, 1e-15);
            EXPECT_EQ(N[2], -1);  // unit (P0 - P1) x (P2 - P1)
        }
        nk_bs_free(&bs);
    }
    NK_SPLINE* flat = MakeBs(2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1, 2, 2});
    EXPECT_EQ(nk_bs_conic_type(flat), 0);
    const double A[] = {0, 0}, B[] = {1, 0};
    NK_SPLINE* line = MakeLine(2, A, B, 0, 1);
    // A line answers 1 and clears the record, whatever it held before (here
    // the circle's analysis keyed to the line): read back, it claims no
    // conic. Left as it was, a caller's record array of the spans of a
    // section was read uninitialised.
    NK_SPLINE* circle = MakeBs(2, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, r2, 0, 1, 1});
    NK_CONIC_SPAN rec = {};
    ASSERT_EQ(nk_bs_conic_span(circle, &rec), 3);
    rec.bs = line;
    rec.node = line->node;
    EXPECT_EQ(nk_bs_conic_span(line, &rec), 1);
    EXPECT_EQ(rec.type, 0);
    EXPECT_EQ(rec.bs, nullptr);
    double C[3], rad = 0, N[3];
    EXPECT_EQ(nk_bs_circ_prop(line, &rec, C, &rad, N), 0);
    EXPECT_EQ(nk_bs_conic_span(nullptr, &rec), 0);
    nk_bs_free(&circle);
    nk_bs_free(&flat);
    nk_bs_free(&line);
}

TEST_F(PtNearTest, LinesAndCircles)
{
    const double P[] = {0, 0, 0}, u[] = {1, 0, 0}, Q[] = {2, 1, 0}, w[] = {0, 0, 1};
    double dist = 0, X1[3], X2[3];
    EXPECT_EQ(nk_line_line_cp(P, u, Q, w, &dist, X1, X2, 3), 0);
    EXPECT_DOUBLE_EQ(X1[0], 2);
    EXPECT_DOUBLE_EQ(X2[2], 0);
    EXPECT_DOUBLE_EQ(dist, 1);
    // Parallel lines: half of each projection, placed symmetrically.
    EXPECT_EQ(nk_line_line_cp(P, u, Q, u, &dist, X1, X2, 3), 1);
    EXPECT_DOUBLE_EQ(X1[0], 1);
    EXPECT_DOUBLE_EQ(X2[0], 1);
    EXPECT_DOUBLE_EQ(dist, 1);
    double X[3];
    EXPECT_EQ(nk_line_line_pt(P, u, Q, w, X, 3), 0);  // skew
    const double R[] = {2, 1, 0}, v[] = {0, 1, 0};
    EXPECT_EQ(nk_line_line_pt(P, u, R, v, X, 3), 1);
    EXPECT_DOUBLE_EQ(X[0], 2);

    const double a[] = {1, 0, 0}, b[] = {0, 1, 0}, c[] = {0, 0, 1};
    double C[3], r = 0, N[3];
    ASSERT_EQ(nk_cen_rad(a, b, c, 3, C, &r, N), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(C[k], 1.0 / 3, 1e-15);
    EXPECT_NEAR(r, 0.8164965809277259, 1e-15);
    const double p2[] = {1, 0}, q2[] = {0, 1}, s2[] = {-1, 0};
    ASSERT_EQ(nk_cen_rad(p2, q2, s2, 2, C, &r, N), 0);
    EXPECT_NEAR(C[0], 0, 1e-15);
    EXPECT_NEAR(C[1], 0, 1e-15);
    EXPECT_NEAR(r, 1, 1e-15);
    const double col[] = {2, 0};
    EXPECT_EQ(nk_cen_rad(p2, s2, col, 2, C, &r, N), 3);
    EXPECT_EQ(nk_cen_rad(p2, p2, q2, 2, C, &r, N), 3);  // P = Q is collinear too
    EXPECT_EQ(r, 0);
}

}  // namespace nk_dist_misc_test
