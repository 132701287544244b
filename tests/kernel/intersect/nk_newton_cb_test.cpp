// Cubic approximation of callback curves: a straight function in one piece,
// a circle to its tolerance, the depth limit and failing evaluations; the
// cubic blend's inner points.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "tests/kernel/nk_o_fixture.h"

namespace nk_newton_cb_test {

namespace {

struct NkNewtonCb : ::testing::Test {
    static void SetUpTestSuite() { NkStart(); }
};

// Block 0: a point on the unit circle at angle t (or on a line when the
// context says so); block 1: the angle itself as a 1-D coordinate.
struct Fn {
    bool line = false;
    int fail_after = -1;  // evaluations before every call fails
    int calls = 0;
    double tol = 1e-6;
};

void Point(const Fn* f, double t, double* X, double* D)
{
    if (f->line) {
        X[0] = t, X[1] = 2 * t;
        D[0] = 1 / std::sqrt(5.0), D[1] = 2 / std::sqrt(5.0);
    } else {
        X[0] = std::cos(t), X[1] = std::sin(t);
        D[0] = -std::sin(t), D[1] = std::cos(t);
    }
    X[2] = t, D[2] = 1;
}

int Eval(int, int, void* data, int count, const int*, const double*, const double*,
         const double*, const double*, const double*, const double*, const double* t, double* X,
         double* D)
{
    Fn* f = static_cast<Fn*>(data);
    if (f->fail_after >= 0 && f->calls++ >= f->fail_after)
        return -1;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(t[0], t[1]);
    Point(f, t[0], X, D);
    return 0;
}

int Accept(int, int, void* data, int, const int*, const double* X, const double* Y)
{
    const Fn* f = static_cast<const Fn*>(data);
    return std::hypot(X[0] - Y[0], X[1] - Y[1]) > f->tol;
}

int Approx(Fn* f, double a, double b, int max_depth, NK_SPLINE** out)
{
    const int sizes[2] = {2, 1};
    double X[3][3], D[3][3];
    const double t[3][2] = {{a, a}, {(a + b) / 2, (a + b) / 2}, {b, b}};
    for (int i = 0; i < 3; i++) Point(f, t[i][0], X[i], D[i]);
    return nk_newton_cb(Accept, Eval, f, 2, sizes, t[0], X[0], D[0], t[1], X[1], D[1], t[2],
                        X[2], D[2], max_depth, -3, out);
}

TEST_F(NkNewtonCb, StraightFunctionIsOnePiece)
{
    Fn f;
    f.line = true;
    NK_SPLINE* out[2] = {};
    EXPECT_EQ(Approx(&f, 0, 2, 7, out), 0);
    ASSERT_NE(out[0], nullptr);
    ASSERT_NE(out[1], nullptr);
    EXPECT_EQ(out[0]->m, 3);
    EXPECT_EQ(out[0]->n, 1);
    EXPECT_EQ(out[0]->dim, 2);
    EXPECT_EQ(out[1]->dim, 1);
    double P[2];
    nk_eval1_0(1.0, out[0], P);
    EXPECT_NEAR(P[0], 1, 1e-15);
    EXPECT_NEAR(P[1], 2, 1e-15);
    for (NK_SPLINE*& s : out) nk_free((void**)&s);
}

TEST_F(NkNewtonCb, CircleWithinTolerance)
{
    Fn f;
    NK_SPLINE* out[2] = {};
    EXPECT_EQ(Approx(&f, 0, M_PI, 7, out), 0);
    ASSERT_NE(out[0], nullptr);
    EXPECT_GT(out[0]->n, 1);
    double dom[2];
    nk_domain(out[0], dom);
    EXPECT_EQ(dom[0], 0);
    EXPECT_EQ(dom[1], M_PI);
    for (int i = 0; i <= 200; i++) {
        double P[2];
        nk_eval1_0(M_PI * i / 200, out[0], P);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1, 1e-6) << i;
    }
    for (NK_SPLINE*& s : out) nk_free((void**)&s);

    // Without room to halve, the one piece is kept and reported.
    EXPECT_EQ(Approx(&f, 0, M_PI, 0, out), 1);
    ASSERT_NE(out[0], nullptr);
    EXPECT_EQ(out[0]->n, 1);
    for (NK_SPLINE*& s : out) nk_free((void**)&s);
}

TEST_F(NkNewtonCb, FailingEvaluationKeepsThePiece)
{
    Fn f;
    f.fail_after = 0;
    NK_SPLINE* out[2] = {};
    EXPECT_EQ(Approx(&f, 0, 1, 7, out), 10);
    ASSERT_NE(out[0], nullptr);
    EXPECT_EQ(out[0]->n, 1);
    for (NK_SPLINE*& s : out) nk_free((void**)&s);
    // Bad input: an empty interval.
    EXPECT_EQ(Approx(&f, 1, 1, 7, out), -1);
    EXPECT_EQ(out[0], nullptr);
}

TEST_F(NkNewtonCb, BlendInnerPoints)
{
    const double P0[2] = {0, 0}, P1[2] = {3, 0}, along[2] = {1, 0}, away[2] = {-1, 0};
    double C1[2], C2[2];
    // Along the chord: a third of it; turned away: two thirds.
    EXPECT_EQ(nk_blend_ctl_pts(2, P0, along, P1, along, C1, C2), 0);
    EXPECT_EQ(C1[0], 1);
    EXPECT_EQ(C2[0], 2);
    EXPECT_EQ(nk_blend_ctl_pts(2, P0, away, P1, away, C1, C2), 0);
    EXPECT_EQ(C1[0], -2);
    EXPECT_EQ(C2[0], 5);
    EXPECT_EQ(nk_blend_ctl_pts(2, P0, along, P0, along, C1, C2), 1);
    EXPECT_EQ(C1[0], 0);
    EXPECT_EQ(C2[0], 0);
    EXPECT_EQ(nk_blend_ctl_pts(0, P0, along, P1, along, C1, C2), -1);
    double B[2], dB[2];
    const double Q1[2] = {1, 3}, Q2[2] = {2, 3};
    nk_bez3_eval(2, P0, Q1, Q2, P1, 0.5, B, dB);
    EXPECT_EQ(B[0], 1.5);
    EXPECT_EQ(B[1], 2.25);
    EXPECT_EQ(dB[0], 3);
    EXPECT_EQ(dB[1], 0);
}

}  // namespace

}  // namespace nk_newton_cb_test
