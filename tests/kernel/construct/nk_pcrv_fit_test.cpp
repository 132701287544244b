// The cubic fit of callback curves: a helix piece within tolerance both
// ways, a full circle closed, a straight line in one span, the tangent
// errors, the depth cap and NaN, and the span and step driven directly. The conic fit: an ellipse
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
        EXPECT_EQ(bs->rat, 1);
        EXPECT_EQ(bs->n % 3, 1);  // spans joined by triple knots
        EXPECT_LT(HelixDev(bs), 1e-6);
        double P[3], D[3];
        nk_eval1_1(*bs->node0->t, bs, P, D);
        EXPECT_NEAR(P[0], 2 * std::cos(back ? 5.0 : 0.5), 1e-12);
        // The tangent runs along the fit.
        EXPECT_GT(D[2] * (back ? -1 : 1), 0);
        nk_bs_free(&bs);
    }
}

// The unit circle on [0, 2 pi] is closed: two halves joined, form 1, every
// point within the tolerance of radius 1.
TEST(nk_pcrv_fit_cub, FullCircleIsClosed)
{
    NkStart();
    for (double tol : {1e-3, 1e-7}) {
        SCOPED_TRACE(tol);
        int err = -1;
        NK_SPLINE* bs = nk_pcrv_fit_cub(0, 2 * M_PI, Circle, nullptr, tol, &err);
        ASSERT_NE(bs, nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(bs->form, 1);
        const double a = *bs->node0->t, b = *bs->noden->t;
        for (int i = 0; i <= 300; ++i) {
            double P[3], D[3];
            nk_eval1_1(a + (b - a) * i / 300.0, bs, P, D);
            EXPECT_NEAR(std::hypot(P[0], P[1]), 1, tol);
            EXPECT_NEAR(P[2], 0, 1e-15);
        }
        nk_bs_free(&bs);
    }
}

// t -> (t, 2t, 0) on [0, 1]: one span from 0 to sqrt(5), inner points at
// a third and two thirds of the chord, weights 1.
TEST(nk_pcrv_fit_cub, StraightFunctionIsOneSpanWithInnerPointsAtThirds)
{
    NkStart();
    auto line = [](double t, void*, double* P, double* T) {
        P[0] = t, P[1] = 2 * t, P[2] = 0;
        T[0] = 1, T[1] = 2, T[2] = 0;
        return 0;
    };
    int err = -1;
    NK_SPLINE* bs = nk_pcrv_fit_cub(0, 1, line, nullptr, 1e-6, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(bs->n, 1);
    EXPECT_NEAR(*bs->node0->t, 0, 1e-15);
    EXPECT_NEAR(*bs->noden->t, std::sqrt(5.0), 1e-12);
    NK_NODE* nd = bs->node0;
    for (int k = 0; k < 4; ++k, nd = nd->next) {
        ASSERT_NE(nd, nullptr);
        EXPECT_NEAR(nd->Pw[0], k / 3.0, 1e-12);
        EXPECT_NEAR(nd->Pw[1], 2 * k / 3.0, 1e-12);
        EXPECT_NEAR(nd->Pw[2], 0, 1e-15);
        EXPECT_NEAR(nd->Pw[3], 1, 1e-12);
    }
    nk_bs_free(&bs);
}

// A zero end tangent is reported and the fit goes on; equal ends of the
// range and a bad tolerance are refused.
TEST(nk_pcrv_fit_cub, TangentErrorsAndRefusals)
{
    NkStart();
    int err = -1;
    NK_SPLINE* bs = nk_pcrv_fit_cub(0, 0.5, Line, nullptr, 1e-6, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(bs->n, 1);  // one span, no splitting
    nk_bs_free(&bs);
    for (int back = 0; back < 2; ++back) {
        bs = back ? nk_pcrv_fit_cub(1, 0, Line, nullptr, 1e-6, &err)
                  : nk_pcrv_fit_cub(0, 1, Line, nullptr, 1e-6, &err);
        EXPECT_EQ(err, back ? 1 : 2);
        ASSERT_NE(bs, nullptr);
        for (const auto& P : Samples(bs, 20)) {
            EXPECT_NEAR(P[1], 2 * P[0], 1e-9);
            EXPECT_NEAR(P[2], 1, 1e-12);
        }
        nk_bs_free(&bs);
    }
    EXPECT_EQ(nk_pcrv_fit_cub(1, 1, Line, nullptr, 1e-6, &err), nullptr);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(nk_pcrv_fit_cub(0, 1, Helix, nullptr, 0.0, &err), nullptr);
    EXPECT_EQ(err, 5);
}

// A corner at an irrational parameter, with a tolerance no span of 2^-30
// of the range can meet there, stops at 30 halvings with err 6, the spline
// still running from end to end; a callback answering NaN past t = 0.5
// fails there without recursing for ever.
TEST(nk_pcrv_fit_cub, CornerAndNaNStopWithTheRefinementCode)
{
    NkStart();
    auto corner = [](double t, void*, double* P, double* T) {
        P[0] = t, P[1] = std::fabs(t - M_1_PI), P[2] = 0;
        T[0] = 1, T[1] = t < M_1_PI ? -1 : 1, T[2] = 0;
        return 0;
    };
    int err = -1;
    NK_SPLINE* bs = nk_pcrv_fit_cub(-1, 1.2, corner, nullptr, 1e-13, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(err, 6);
    auto pts = Samples(bs, 100);
    EXPECT_NEAR(pts.front()[0], -1, 1e-12);
    EXPECT_NEAR(pts.back()[0], 1.2, 1e-12);
    EXPECT_NEAR(pts.back()[1], 1.2 - M_1_PI, 1e-12);
    for (const auto& P : pts)
        EXPECT_NEAR(P[1], std::fabs(P[0] - M_1_PI), 1e-6);
    nk_bs_free(&bs);
    auto bad = [](double t, void*, double* P, double* T) {
        Helix(t, nullptr, P, T);
        if (t > 0.5 && t < 0.9)
            P[0] = NAN;
        return 0;
    };
    bs = nk_pcrv_fit_cub(0, 4, bad, nullptr, 1e-6, &err);
    EXPECT_NE(err, 0);
    nk_bs_free(&bs);
    bs = nk_pcrv_fit_cub(0.6, 4, bad, nullptr, 1e-6, &err);
    EXPECT_EQ(bs, nullptr);
    EXPECT_EQ(err, 5);
    // Tangents that do not belong to the points: no span is accepted;
    // the fit gives up with err 6 after a bounded number of spans.
    auto against = [](double t, void*, double* P, double* T) {
        Circle(t, nullptr, P, T);
        T[0] = 1, T[1] = T[2] = 0;
        return 0;
    };
    bs = nk_pcrv_fit_cub(0, 3, against, nullptr, 1e-6, &err);
    EXPECT_EQ(err, 6);
    if (bs) {
        EXPECT_LE(bs->n, 3 * 65536 + 1);
    }
    nk_bs_free(&bs);
}

// The single-span fit and the refinement step driven directly on a helix
// piece (its shoulders at the middle parameters by symmetry): after
// nk_pcrv_fit_set_dir(1) the shoulder tangent points against the
// callback's derivative, in every call, until a top-level fit runs
// forwards; a step at a tolerance no single span meets splits the span at
// the shoulder.
TEST(nk_pcrv_fit_cub, SpanAndStepDrivenDirectly)
{
    NkStart();
    auto piece = [](double ta, double tb, int back, double* buf) {
        double* P0 = buf;
        double* P1 = buf + 3;
        double* D0 = buf + 6;
        double* D1 = buf + 9;
        Helix(ta, nullptr, P0, D0);
        Helix(tb, nullptr, P1, D1);
        nk_v_unit(D0, 3);
        nk_v_unit(D1, 3);
        if (back)
            nk_v_neg(D0, D0, 3), nk_v_neg(D1, D1, 3);
        NK_PCRV_PIECE p = {0, P0, buf + 12, P1, D0, buf + 15, D1, buf + 18, buf + 19, buf + 20};
        return p;
    };
    auto along = [](double t, const double* D) {
        double P[3], T[3];
        Helix(t, nullptr, P, T);
        return nk_v_dot(T, D, 3) / nk_v_len(T, 3);
    };
    double buf[21];
    for (int round = 0; round < 2; ++round) {
        nk_pcrv_fit_set_dir(1);
        NK_PCRV_PIECE p = piece(2.0, 0.5, 1, buf);
        double tm = 0;
        int err = 0;
        NK_SPLINE* bs = nk_pcrv_fit_span(2.0, 0.5, Helix, nullptr, 1e-6, &tm, &p, &err);
        ASSERT_NE(bs, nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(tm, 1.25, 1e-9);
        EXPECT_NEAR(along(tm, p.Dm), -1, 1e-12);
        EXPECT_GE(p.type, 2);
        EXPECT_EQ(*p.t0, 0);
        EXPECT_NEAR(*p.t1, nk_v_dist(p.P0, p.Pm, 3) + nk_v_dist(p.Pm, p.P1, 3), 1e-15);
        double h[2][21];
        NK_PCRV_PIECE h1 = {0, p.P0, h[0] + 12, p.Pm, p.D0, h[0] + 15, p.Dm, p.t0, h[0] + 19, p.tm};
        NK_PCRV_PIECE h2 = {0, p.Pm, h[1] + 12, p.P1, p.Dm, h[1] + 15, p.D1, p.tm, h[1] + 19, p.t1};
        *h1.tm = 0.5 * (*h1.t0 + *h1.t1);
        *h2.tm = 0.5 * (*h2.t0 + *h2.t1);
        double t1 = 0, t2 = 0;
        bs->node = bs->node0;
        EXPECT_EQ(nk_pcrv_fit_step(2.0, 0.5, Helix, nullptr, 1e-12, tm, &t1, &t2, p.type, &h1,
                                   &h2, bs, &err), 0);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(bs->n, 4);
        EXPECT_NEAR(t1, 1.625, 1e-9);
        EXPECT_NEAR(t2, 0.875, 1e-9);
        EXPECT_NEAR(along(t1, h1.Dm), -1, 1e-12);
        double X[3];
        nk_eval1_0(*p.tm, bs, X);
        EXPECT_LT(nk_v_dist(X, p.Pm, 3), 1e-12);
        nk_bs_free(&bs);
        // A forward top-level fit sets the flag back to 0.
        bs = nk_pcrv_fit_cub(0.5, 2.0, Helix, nullptr, 1e-6, &err);
        nk_bs_free(&bs);
        p = piece(0.5, 2.0, 0, buf);
        bs = nk_pcrv_fit_span(0.5, 2.0, Helix, nullptr, 1e-6, &tm, &p, &err);
        ASSERT_NE(bs, nullptr);
        EXPECT_NEAR(along(tm, p.Dm), 1, 1e-12);
        nk_bs_free(&bs);
    }
}

}  // namespace nk_pcrv_fit_test
