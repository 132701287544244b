// Cubic Bezier pieces of blends: the inner points from two ends with
// tangent directions, and the point and derivative of one piece against
// the Bernstein form.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "tests/kernel/nk_o_fixture.h"

namespace nk_cub_approx_cb_test {

namespace {

TEST(NkCubApproxCb, BlendInnerPoints)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {3, 0, 0};
    double C1[3], C2[3];
    // Tangents along the chord: a third of it; turned away from it: two
    // thirds; perpendicular: (2 - 0) / 3 of it.
    const double X[3] = {1, 0, 0}, mX[3] = {-1, 0, 0}, Y[3] = {0, 1, 0};
    const struct { const double *T0, *T1; double c1[3], c2[3]; } cases[] = {
        {X, X, {1, 0, 0}, {2, 0, 0}},
        {mX, mX, {-2, 0, 0}, {5, 0, 0}},
        {Y, Y, {0, 2, 0}, {3, -2, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nk_blend_ctl_pts(3, P0, c.T0, P1, c.T1, C1, C2), 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(C1[k], c.c1[k], 1e-15);
            EXPECT_NEAR(C2[k], c.c2[k], 1e-15);
        }
    }
    EXPECT_EQ(nk_blend_ctl_pts(3, P0, X, P0, Y, C1, C2), 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(C1[k], P0[k]);
        EXPECT_EQ(C2[k], P0[k]);
    }
    EXPECT_EQ(nk_blend_ctl_pts(0, P0, X, P1, X, C1, C2), -1);
}

TEST(NkCubApproxCb, BezierPointAndDerivative)
{
    const double P0[2] = {0, 0}, P1[2] = {1, 2}, P2[2] = {3, 2}, P3[2] = {4, -1};
    for (double t : {0.0, 0.2, 0.5, 0.7, 1.0}) {
        const double s = 1 - t;
        const double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
        const double d[3] = {3 * s * s, 6 * s * t, 3 * t * t};
        double P[2], D[2];
        ASSERT_EQ(nk_bez3_eval(2, P0, P1, P2, P3, t, P, D), 0);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(P[k], b[0] * P0[k] + b[1] * P1[k] + b[2] * P2[k] + b[3] * P3[k], 1e-15);
            EXPECT_NEAR(D[k], d[0] * (P1[k] - P0[k]) + d[1] * (P2[k] - P1[k]) +
                                  d[2] * (P3[k] - P2[k]), 1e-14);
        }
    }
    double P[2];
    EXPECT_EQ(nk_bez3_eval(2, P0, P1, P2, P3, 0.3, P, nullptr), 0);
    EXPECT_EQ(nk_bez3_eval(0, P0, P1, P2, P3, 0.3, P, nullptr), -1);
}

// ---- the adaptive approximation ------------------------------------------------

struct NkCubApproxRun : ::testing::Test {
    static void SetUpTestSuite() { NkStart(); }
};

// The caller's curve: block 0 in 3-D, in 3-2-2 mode two 2-D blocks after it.
struct Curve {
    int kind = 0;  // 0 line, 1 helix, 2 unit circle
    int evals = 0, fail_at = -1;
    double worst = 0;  // largest squared distance at an accepted sample
};

void Point3(int kind, double t, double* X, double* D)
{
    double d[3];
    if (kind == 0) {
        X[0] = 1 + 2 * t, X[1] = -t, X[2] = 3 * t;
        d[0] = 2, d[1] = -1, d[2] = 3;
    } else if (kind == 1) {
        X[0] = std::cos(t), X[1] = std::sin(t), X[2] = 0.2 * t;
        d[0] = -std::sin(t), d[1] = std::cos(t), d[2] = 0.2;
    } else {
        // Closed exactly: the end repeats the start.
        if (t == 2 * M_PI)
            t = 0;
        X[0] = std::cos(t), X[1] = std::sin(t), X[2] = 0;
        d[0] = -std::sin(t), d[1] = std::cos(t), d[2] = 0;
    }
    const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) D[i] = d[i] / L;
}

// The 2-D blocks of the 3-2-2 mode: a parabola and a quarter-speed circle.
void Point2(int block, double t, double* X, double* D)
{
    double d[2];
    if (block == 1) {
        X[0] = t, X[1] = 0.5 * t * t;
        d[0] = 1, d[1] = t;
    } else {
        X[0] = 2 + std::cos(0.25 * t), X[1] = std::sin(0.25 * t);
        d[0] = -std::sin(0.25 * t), d[1] = std::cos(0.25 * t);
    }
    const double L = std::hypot(d[0], d[1]);
    D[0] = d[0] / L, D[1] = d[1] / L;
}

void Sample(const Curve* c, int count, double t, double* X, double* D)
{
    Point3(c->kind, t, X, D);
    if (count == 3) {
        Point2(1, t, X + 3, D + 3);
        Point2(2, t, X + 5, D + 5);
    }
}

int Eval(int, int, void* data, int count, const int*, const double*, const double*,
         const double*, const double*, const double*, const double*, const double* t, double* X,
         double* D)
{
    Curve* c = static_cast<Curve*>(data);
    if (c->evals++ == c->fail_at)
        return -1;
    Sample(c, count, t[0], X, D);
    return 0;
}

int Accept(int, int, void* data, int count, const int* sizes, const double* X, const double* Y)
{
    Curve* c = static_cast<Curve*>(data);
    int total = 0;
    for (int k = 0; k < count; ++k) total += sizes[k];
    const double d = nk_v_dist_sq(X, Y, total);
    if (d > 1e-12)
        return 1;
    c->worst = std::max(c->worst, d);
    return 0;
}

int Approx(Curve* c, int count, double a, double b, int max_depth, NK_SPLINE** out)
{
    static const int sizes[3] = {3, 2, 2};
    double t[3][3], X[3][7], D[3][7];
    const double ts[3] = {a, 0.5 * (a + b), b};
    for (int i = 0; i < 3; ++i) {
        t[i][0] = t[i][1] = t[i][2] = ts[i];
        Sample(c, count, ts[i], X[i], D[i]);
    }
    return nk_cub_approx_cb(Accept, Eval, c, count, sizes, nullptr, nullptr, t[0], X[0], D[0],
                            t[1], X[1], D[1], t[2], X[2], D[2], max_depth, count == 3 ? -3 : 0,
                            out);
}

// The helix parameter nearest P, by Newton from s.
double HelixFoot(const double* P, double s)
{
    // (H(s) - P) . H'(s) = P0 sin s - P1 cos s + 0.04 s - 0.2 P2.
    for (int it = 0; it < 50; ++it) {
        const double f = P[0] * std::sin(s) - P[1] * std::cos(s) + 0.04 * s - 0.2 * P[2];
        const double df = P[0] * std::cos(s) + P[1] * std::sin(s) + 0.04;
        s -= f / df;
    }
    return s;
}

TEST_F(NkCubApproxRun, StraightLineIsOneCubic)
{
    Curve c;
    NK_SPLINE* out[1] = {};
    EXPECT_EQ(Approx(&c, 1, 0, 2, 10, out), 0);
    ASSERT_NE(out[0], nullptr);
    EXPECT_EQ(out[0]->m, 3);
    EXPECT_EQ(out[0]->n, 1);
    double dom[2], P[3];
    nk_domain(out[0], dom);
    EXPECT_EQ(dom[0], 0);
    EXPECT_EQ(dom[1], 2);
    nk_eval1_0(1.0, out[0], P);
    EXPECT_NEAR(P[0], 3, 1e-12);
    EXPECT_NEAR(P[1], -1, 1e-12);
    EXPECT_NEAR(P[2], 3, 1e-12);
    nk_bs_free(&out[0]);
}

TEST_F(NkCubApproxRun, HelixWithinTolerance)
{
    Curve c;
    c.kind = 1;
    NK_SPLINE* out[1] = {};
    EXPECT_EQ(Approx(&c, 1, 0, 2 * M_PI, 20, out), 0);
    ASSERT_NE(out[0], nullptr);
    EXPECT_LE(c.worst, 1e-12);
    // Double interior knots: 2p - 1 spans for p pieces.
    EXPECT_EQ(out[0]->n % 2, 1);
    EXPECT_GT(out[0]->n, 1);
    double dom[2];
    nk_domain(out[0], dom);
    EXPECT_EQ(dom[0], 0);
    EXPECT_NEAR(dom[1], 2 * M_PI, 1e-14);
    double worst = 0;
    for (int i = 0; i <= 1000; ++i) {
        const double s = dom[0] + (dom[1] - dom[0]) * i / 1000;
        double P[3], H[3], D[3];
        nk_eval1_0(s, out[0], P);
        Point3(1, HelixFoot(P, s), H, D);
        worst = std::max(worst, nk_v_dist(P, H, 3));
    }
    EXPECT_LT(worst, 1e-5);
    nk_bs_free(&out[0]);
}

// 3-2-2 mode: three splines on [0, L], L the length of the 3-D control
// polygon; each passes through its own curve at the junction knots.
TEST_F(NkCubApproxRun, ThreeTwoTwoMode)
{
    Curve c;
    c.kind = 1;
    NK_SPLINE* out[3] = {};
    EXPECT_EQ(Approx(&c, 3, 0, M_PI, 20, out), 0);
    for (NK_SPLINE* bs : out) ASSERT_NE(bs, nullptr);
    EXPECT_EQ(out[0]->dim, 3);
    EXPECT_EQ(out[1]->dim, 2);
    EXPECT_EQ(out[2]->dim, 2);
    const int n = out[0]->n;
    EXPECT_GT(n, 1);
    double L = 0;
    for (NK_NODE* nd = out[0]->node0; nd->next && nd->next->Pw; nd = nd->next)
        L += nk_v_dist(nd->Pw, nd->next->Pw, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(out[k]->n, n);
        double dom[2];
        nk_domain(out[k], dom);
        EXPECT_EQ(dom[0], 0);
        EXPECT_NEAR(dom[1], L, 1e-12 * L);
        // At every double knot the spline holds the junction sample, a
        // point of its block's curve.
        int checked = 0;
        for (NK_NODE* nd = out[k]->node0; nd != out[k]->noden; nd = nd->next) {
            if (nd->next->t != nd->t || nd == out[k]->node0)
                continue;
            double P[3], X[3], D[3];
            nk_eval1_0(*nd->t, out[k], P);
            if (k == 0) {
                Point3(1, HelixFoot(P, std::atan2(P[1], P[0])), X, D);
                EXPECT_NEAR(nk_v_dist(P, X, 3), 0, 1e-12);
            } else {
                const double s = k == 1 ? P[0] : 4 * std::atan2(P[1], P[0] - 2);
                Point2(k, s, X, D);
                EXPECT_NEAR(nk_v_dist(P, X, 2), 0, 1e-12) << k;
            }
            ++checked;
        }
        EXPECT_EQ(checked, (n - 1) / 2);
    }
    // The blocks' own legs give their own junction knots.
    EXPECT_NE(*out[0]->node0->next->t, *out[1]->node0->next->t);
    for (NK_SPLINE*& bs : out) nk_bs_free(&bs);
}

TEST_F(NkCubApproxRun, DepthLimitAndFailures)
{
    // A closed circle has no inner points for the whole interval: with max
    // depth 0 it is still halved once, and the halves are kept.
    Curve c;
    c.kind = 2;
    NK_SPLINE* out[1] = {};
    EXPECT_EQ(Approx(&c, 1, 0, 2 * M_PI, 0, out), 1);
    ASSERT_NE(out[0], nullptr);
    EXPECT_EQ(out[0]->n, 3);
    EXPECT_EQ(out[0]->form, 1);
    nk_bs_free(&out[0]);

    // An evaluation failing on the first interval keeps that interval.
    Curve f;
    f.kind = 1;
    f.fail_at = 0;
    EXPECT_EQ(Approx(&f, 1, 0, 2, 10, out), 10);
    ASSERT_NE(out[0], nullptr);
    EXPECT_EQ(out[0]->n, 1);
    nk_bs_free(&out[0]);

    // Bad block layouts answer -1 and write nothing.
    const double t = 0, X[2048] = {}, D[2048] = {};
    NK_SPLINE* sentinel = reinterpret_cast<NK_SPLINE*>(&f);
    const int zero[2] = {3, 0}, big[1] = {NK_CUB_MAX_TOTAL + 1};
    struct { int count; const int* sizes; } bad[] = {{0, zero}, {2, zero}, {1, big}};
    for (const auto& b : bad) {
        out[0] = sentinel;
        EXPECT_EQ(nk_cub_approx_cb(Accept, Eval, &f, b.count, b.sizes, nullptr, nullptr, &t, X,
                                   D, &t, X, D, &t, X, D, 5, 0, out),
                  -1);
        EXPECT_EQ(out[0], sentinel);
    }
}

TEST(NkCubApproxCb, NearestParameter)
{
    const double P0[2] = {0, 0}, P1[2] = {1, 2}, P2[2] = {3, 2}, P3[2] = {4, 0};
    double Q[2];
    nk_bez3_eval(2, P0, P1, P2, P3, 0.3, Q, nullptr);
    Q[1] += 0.01;
    double t = 0.5;
    EXPECT_GE(nk_bez3_near_t(2, P0, P1, P2, P3, 0, 1, Q, -1, 1.5e-8, 8, &t), 0);
    // The foot: (C(t) - Q) . C'(t) = 0.
    double C[2], dC[2];
    nk_bez3_eval(2, P0, P1, P2, P3, t, C, dC);
    EXPECT_NEAR((C[0] - Q[0]) * dC[0] + (C[1] - Q[1]) * dC[1], 0, 1e-9);
    EXPECT_NEAR(t, 0.3, 0.01);
    // A start outside the bracket, a bracket outside [0, 1] or reversed.
    t = 0.7;
    EXPECT_EQ(nk_bez3_near_t(2, P0, P1, P2, P3, 0, 0.5, Q, -1, 1.5e-8, 8, &t), -1);
    t = 0.5;
    EXPECT_EQ(nk_bez3_near_t(2, P0, P1, P2, P3, -0.1, 0.6, Q, -1, 1.5e-8, 8, &t), -1);
    EXPECT_EQ(nk_bez3_near_t(2, P0, P1, P2, P3, 0.6, 0.4, Q, -1, 1.5e-8, 8, &t), -1);
    // A start on the end the curve leaves answers that end.
    const double far[2] = {-1, -1};
    t = 0;
    EXPECT_EQ(nk_bez3_near_t(2, P0, P1, P2, P3, 0, 1, far, -1, 1.5e-8, 8, &t), 0);
    EXPECT_EQ(t, 0);
}

}  // namespace

}  // namespace nk_cub_approx_cb_test
