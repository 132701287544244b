// The cubic fit of callback curves: a helix piece within tolerance, a full
// circle closed, a line, and the tangent errors. The conic fit: an ellipse
// arc in one exact span both ways, a circle in its plane closed, a straight
// line in two spans, a zero end tangent.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_pcrv_fit_test {

namespace {
int Helix(double t, void*, double* P, double* T)
{
    P[0] = 2 * std::cos(t);
    P[1] = 2 * std::sin(t);
    P[2] = 0.3 * t;
    T[0] = -2 * std::sin(t);
    T[1] = 2 * std::cos(t);
    T[2] = 0.3;
    return 0;
}
int Circle(double t, void*, double* P, double* T)
{
    P[0] = std::cos(t);
    P[1] = std::sin(t);
    P[2] = 0;
    T[0] = -std::sin(t);
    T[1] = std::cos(t);
    T[2] = 0;
    return 0;
}
int Line(double t, void*, double* P, double* T)
{
    P[0] = t;
    P[1] = 2 * t;
    P[2] = 1;
    T[0] = 1;
    T[1] = 2;
    T[2] = 0;
    if (t > 0.99)
        T[0] = T[1] = 0;  // the end tangent vanishes
    return 0;
}

// Largest distance of 400 spline samples from the helix (radius and
// height against the angle of the sample).
double HelixDev(NK_SPLINE* bs)
{
    double dev = 0;
    const double a = *bs->node0->t, b = *bs->noden->t;
    for (int i = 0; i <= 400; ++i) {
        double P[3], D[3];
        nk_eval1_1(a + (b - a) * i / 400.0, bs, P, D);
        const double r = std::hypot(P[0], P[1]);
        double ang = std::atan2(P[1], P[0]);
        // Unwrap against the height to the nearest turn.
        const double turns = std::round((P[2] / 0.3 - ang) / (2 * M_PI));
        ang += 2 * M_PI * turns;
        dev = std::max(dev, std::fabs(r - 2));
        dev = std::max(dev, std::fabs(P[2] - 0.3 * ang) * 2 / std::hypot(2.0, 0.3));
    }
    return dev;
}
int Ellipse(double t, void*, double* P, double* T)
{
    P[0] = 3 * std::cos(t);
    P[1] = std::sin(t);
    T[0] = -3 * std::sin(t);
    T[1] = std::cos(t);
    return 0;
}

// (t, |t|): a corner at t = 0 that no halving can fit.
int Corner(double t, void*, double* P, double* T)
{
    P[0] = t;
    P[1] = std::fabs(t);
    T[0] = 1;
    T[1] = t < 0 ? -1 : 1;
    return 0;
}

// Points of a spline at n + 1 even parameters.
std::vector<std::vector<double>> Samples(NK_SPLINE* bs, int n)
{
    std::vector<std::vector<double>> out;
    const double a = *bs->node0->t, b = *bs->noden->t;
    for (int i = 0; i <= n; ++i) {
        std::vector<double> P(3, 0.0);
        nk_eval1_0(a + (b - a) * i / n, bs, P.data());
        out.push_back(P);
    }
    return out;
}
}  // namespace

TEST(nk_pcrv_fit_conic, EllipseArcInOneSpanBothWays)
{
    NkStart();
    for (int back = 0; back < 2; ++back) {
        SCOPED_TRACE(back);
        int err = -1;
        NK_SPLINE* bs = back ? nk_pcrv_fit_conic(2.5, 0.3, Ellipse, nullptr, nullptr, 1e-6, &err)
                             : nk_pcrv_fit_conic(0.3, 2.5, Ellipse, nullptr, nullptr, 1e-6, &err);
        ASSERT_NE(bs, nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(bs->dim, 2);
        EXPECT_EQ(bs->m, 2);
        EXPECT_EQ(bs->n, 1);
        const auto pts = Samples(bs, 200);
        for (const auto& P : pts)
            EXPECT_NEAR(P[0] * P[0] / 9 + P[1] * P[1], 1.0, 1e-12);
        EXPECT_NEAR(pts.front()[0], 3 * std::cos(back ? 2.5 : 0.3), 1e-12);
        EXPECT_NEAR(pts.back()[0], 3 * std::cos(back ? 0.3 : 2.5), 1e-12);
        nk_bs_free(&bs);
    }
}

TEST(nk_pcrv_fit_conic, CircleInItsPlaneIsClosed)
{
    NkStart();
    const double N[3] = {0, 0, 2};
    int err = -1;
    NK_SPLINE* bs = nk_pcrv_fit_conic(0, 2 * M_PI, Circle, nullptr, N, 1e-7, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(bs->dim, 3);
    EXPECT_EQ(bs->form, 1);
    for (const auto& P : Samples(bs, 300)) {
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1, 1e-12);
        EXPECT_NEAR(P[2], 0, 1e-15);
    }
    nk_bs_free(&bs);
}

TEST(nk_pcrv_fit_conic, StraightLineAndZeroTangent)
{
    NkStart();
    const double N[3] = {-2, 1, 0};  // the line (t, 2t, 1) lies in planes normal to it
    int err = -1;
    NK_SPLINE* bs = nk_pcrv_fit_conic(0, 0.5, Line, nullptr, N, 1e-6, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(err, 0);
    // Two spans meeting at the shoulder's knot, every point on the line.
    std::vector<double> knots;
    for (NK_NODE* nd = bs->node0; nd; nd = nd->next)
        if (nd->t && (knots.empty() || *nd->t != knots.back()))
            knots.push_back(*nd->t);
    EXPECT_EQ(knots.size(), 3u);
    for (const auto& P : Samples(bs, 50)) {
        EXPECT_NEAR(P[1], 2 * P[0], 1e-12);
        EXPECT_NEAR(P[2], 1, 1e-12);
    }
    nk_bs_free(&bs);
    EXPECT_EQ(nk_pcrv_fit_conic(1, 0, Line, nullptr, N, 1e-6, &err), nullptr);
    EXPECT_EQ(err, 1);
}

// Halving stops at depth 30: the spans at the corner are kept, err 4, the
// curve still runs from end to end.
TEST(nk_pcrv_fit_conic, CornerStopsAtTheDepthLimit)
{
    NkStart();
    int err = -1;
    NK_SPLINE* bs = nk_pcrv_fit_conic(-1, 1, Corner, nullptr, nullptr, 1e-6, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(err, 4);
    const auto pts = Samples(bs, 100);
    EXPECT_NEAR(pts.front()[0], -1, 1e-12);
    EXPECT_NEAR(pts.back()[0], 1, 1e-12);
    EXPECT_NEAR(pts.back()[1], 1, 1e-12);
    nk_bs_free(&bs);
}

TEST(nk_pcrv_fit_cub, HelixForwardAndBackward)
{
    NkStart();
    for (int back = 0; back < 2; ++back) {
        int err = -1;
        NK_SPLINE* bs = back ? nk_pcrv_fit_cub(5, 0.5, Helix, nullptr, 1e-6, &err)
                             : nk_pcrv_fit_cub(0.5, 5, Helix, nullptr, 1e-6, &err);
        ASSERT_NE(bs, nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(bs->m, 3);
        EXPECT_EQ(bs->rat, 0);
        EXPECT_LT(HelixDev(bs), 1e-6);
        double P[3], D[3];
        nk_eval1_1(*bs->node0->t, bs, P, D);
        EXPECT_NEAR(P[0], 2 * std::cos(back ? 5.0 : 0.5), 1e-12);
        // The tangent runs along the fit.
        EXPECT_GT(D[2] * (back ? -1 : 1), 0);
        nk_bs_free(&bs);
    }
}

TEST(nk_pcrv_fit_cub, FullCircleIsClosed)
{
    NkStart();
    int err = -1;
    NK_SPLINE* bs = nk_pcrv_fit_cub(0, 2 * M_PI, Circle, nullptr, 1e-7, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(bs->form, 1);
    const double a = *bs->node0->t, b = *bs->noden->t;
    for (int i = 0; i <= 300; ++i) {
        double P[3], D[3];
        nk_eval1_1(a + (b - a) * i / 300.0, bs, P, D);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1, 1e-7);
    }
    nk_bs_free(&bs);
}

TEST(nk_pcrv_fit_cub, LineAndTangentErrors)
{
    NkStart();
    int err = -1;
    NK_SPLINE* bs = nk_pcrv_fit_cub(0, 0.5, Line, nullptr, 1e-6, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(bs->n, 1);  // one span, no splitting
    nk_bs_free(&bs);
    EXPECT_EQ(nk_pcrv_fit_cub(0, 1, Line, nullptr, 1e-6, &err), nullptr);
    EXPECT_EQ(err, 2);
    EXPECT_EQ(nk_pcrv_fit_cub(1, 0, Line, nullptr, 1e-6, &err), nullptr);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(nk_pcrv_fit_cub(1, 1, Line, nullptr, 1e-6, &err), nullptr);
    EXPECT_NE(err, 0);
}

}  // namespace nk_pcrv_fit_test
