// Closest points on Bezier pieces and curves: local, through a tree built
// per query and through a tree kept by the caller, against brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "hr/hr_capture.h"
#include "src/hr/hr.h"

namespace BEZ_CLP_test {

namespace {

// A clamped uniform cubic with `spans` spans over 0 .. spans.
struct Curve {
    std::vector<double> cv, knot;
    HR_Nurb nurb = {};
    Curve(int spans, int dim, unsigned seed)
    {
        const int order = 4, count = spans + 3;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> jitter(-1.0, 1.0);
        for (int i = 0; i < count; i++) {
            cv.push_back(i + 0.3 * jitter(rng));
            if (dim > 1)
                cv.push_back(3.0 * std::sin(0.9 * i) + jitter(rng));
            if (dim > 2)
                cv.push_back(2.0 * std::cos(0.6 * i) + jitter(rng));
        }
        for (int i = 0; i < order - 2; i++)
            knot.push_back(0);
        for (int i = 0; i <= spans; i++)
            knot.push_back(i);
        for (int i = 0; i < order - 2; i++)
            knot.push_back(spans);
        nurb = {dim, 0, order, count, cv.data(), knot.data()};
    }
};

double DistanceAt(const HR_Nurb* c, double t, const double* P)
{
    double Q[3];
    EXPECT_GE(HR_EvNurbPoint(c, 0, t, Q), 0);
    return HR_Distance(c->dim, P, Q);
}

// The closest parameter by dense sampling, refined by safeguarded Newton
// steps on (C - P) . C' = 0.
double BruteForce(const HR_Nurb* c, const double* P)
{
    const double t0 = c->knot[c->order - 2], t1 = c->knot[c->cv_count - 1];
    const int n = (int)(t1 - t0) * 200;
    double best = t0, bestd = INFINITY;
    for (int k = 0; k <= n; k++) {
        double t = t0 + (t1 - t0) * k / n;
        double d = DistanceAt(c, t, P);
        if (d < bestd) {
            bestd = d;
            best = t;
        }
    }
    double t = best;
    for (int it = 0; it < 30; it++) {
        double C[3], D1[3], D2[3];
        double* ap[3] = {C, D1, D2};
        HR_EvNurb(c, 0, t, 2, +1, ap);
        double g = 0, dg = 0;
        for (int i = 0; i < c->dim; i++) {
            g += (C[i] - P[i]) * D1[i];
            dg += D1[i] * D1[i] + (C[i] - P[i]) * D2[i];
        }
        if (dg <= 0)
            break;
        double next = std::clamp(t - g / dg, t0, t1);
        if (DistanceAt(c, next, P) > DistanceAt(c, t, P))
            break;
        if (next == t)
            break;
        t = next;
    }
    return t;
}

}  // namespace

// On a 20-span cubic the tree search (built per query and kept), and the
// local search from a nearby guess, agree with brute force.
TEST(BEZ_CLP, CurveSearchesAgreeWithBruteForce) {
    Curve c(20, 3, 11);
    HR_NurbTree* tree = nullptr;
    ASSERT_EQ(HR_CreateNurbTree(&c.nurb, &tree), 0);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> ux(-3, 25), uy(-6, 6), uz(-5, 5);
    for (int q = 0; q < 1000; q++) {
        const double P[3] = {ux(rng), uy(rng), uz(rng)};
        const double want = DistanceAt(&c.nurb, BruteForce(&c.nurb, P), P);
        const double tol = 1e-9 * (1.0 + want);
        double t = -1;
        ASSERT_GE(HR_EvNurbClosestPoint(2, tree, 0, 20, P, &t), 0);
        EXPECT_NEAR(DistanceAt(&c.nurb, t, P), want, tol) << "kept tree, query " << q;
        if (q % 10 == 0) {
            ASSERT_GE(HR_EvNurbClosestPoint(1, &c.nurb, 0, 20, P, &t), 0);
            EXPECT_NEAR(DistanceAt(&c.nurb, t, P), want, tol) << "own tree, query " << q;
        }
        // Local: from a guess near the answer.
        double guess = std::clamp(BruteForce(&c.nurb, P) + 0.05, 0.0, 20.0);
        ASSERT_GE(HR_EvNurbClosestPoint(0, &c.nurb, 0, 20, P, &guess), 0);
        EXPECT_NEAR(DistanceAt(&c.nurb, guess, P), want, tol) << "local, query " << q;
    }
    HR_FreeNurbTree(&tree);
}

// The unit circle as a rational quadratic of four spans: the nearest
// distance to a point P is | |P| - 1 |, and the nearest point lies on the
// ray from the centre through P.
TEST(BEZ_CLP, RationalCircle) {
    const double s = std::sqrt(0.5);
    double cv[27] = {1, 0, 1, s, s, s, 0, 1, 1, -s, s, s, -1, 0, 1,
                     -s, -s, s, 0, -1, 1, s, -s, s, 1, 0, 1};
    double knot[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    HR_Nurb circle = {2, 1, 3, 9, cv, knot};
    HR_NurbTree* tree = nullptr;
    ASSERT_EQ(HR_CreateNurbTree(&circle, &tree), 0);
    EXPECT_EQ(tree->closed, 1);
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int q = 0; q < 200; q++) {
        const double P[2] = {u(rng), u(rng)};
        const double r = std::hypot(P[0], P[1]);
        for (int method = 1; method <= 2; method++) {
            double t = -1, X[2];
            ASSERT_GE(HR_EvNurbClosestPoint(method, method == 2 ? (const void*)tree : &circle, 0,
                                            4, P, &t),
                      0);
            ASSERT_GE(HR_EvNurbPoint(&circle, 0, t, X), 0);
            EXPECT_NEAR(std::hypot(X[0] - P[0], X[1] - P[1]), std::fabs(r - 1.0), 1e-9);
            EXPECT_NEAR(X[0] * P[1] - X[1] * P[0], 0.0, 1e-7 * r);  // on the ray
        }
    }
    HR_FreeNurbTree(&tree);
}

TEST(BEZ_CLP, CurveSearchStaysInTheInterval) {
    Curve c(6, 2, 3);
    const double P[2] = {0.0, 0.0};  // near the start, outside 2 .. 4
    double t = 3;
    for (int method = 0; method < 3; method++) {
        HR_NurbTree* tree = nullptr;
        ASSERT_EQ(HR_CreateNurbTree(&c.nurb, &tree), 0);
        const void* arg = method == 2 ? (const void*)tree : (const void*)&c.nurb;
        t = 3;
        ASSERT_GE(HR_EvNurbClosestPoint(method, arg, 2, 4, P, &t), 0);
        EXPECT_GE(t, 2.0);
        EXPECT_LE(t, 4.0);
        EXPECT_EQ(t, 2.0) << "method " << method;  // the distance grows along 2 .. 4
        HR_FreeNurbTree(&tree);
    }
}

TEST(BEZ_CLP, CurveTargetsOnTheCurveAndEqualEnds) {
    Curve c(5, 3, 9);
    double P[3];
    ASSERT_GE(HR_EvNurbPoint(&c.nurb, 0, 3.3, P), 0);
    for (int method = 0; method < 2; method++) {
        double t = 3.1;
        ASSERT_GE(HR_EvNurbClosestPoint(method, &c.nurb, 0, 5, P, &t), 0);
        EXPECT_NEAR(t, 3.3, 1e-8);
        EXPECT_LT(DistanceAt(&c.nurb, t, P), 1e-9);
    }
    double t = 1;
    EXPECT_EQ(HR_EvNurbClosestPoint(1, &c.nurb, 2.5, 2.5, P, &t), 0);
    EXPECT_EQ(t, 2.5);
    t = 1;
    EXPECT_EQ(HR_EvNurbClosestPoint(0, &c.nurb, 7, 9, P, &t), 0);  // clamped to 5 .. 5
    EXPECT_EQ(t, 5.0);
}

// A nearly straight curve along x: from a guess two spans away the local
// search walks span by span to the foot of the target.
TEST(BEZ_CLP, LocalSearchWalksAcrossSpans) {
    std::vector<double> cv, knot = {0, 0};
    for (int i = 0; i < 13; i++)
        cv.insert(cv.end(), {double(i), 0.01 * (i % 2)});
    for (int i = 0; i <= 10; i++)
        knot.push_back(i);
    knot.insert(knot.end(), {10, 10});
    HR_Nurb line = {2, 0, 4, 13, cv.data(), knot.data()};
    const double P[2] = {8.4, 3.0};
    const double want = BruteForce(&line, P);
    ASSERT_GT(want, 6.0);
    double t = 4.5;
    ASSERT_GE(HR_EvNurbClosestPoint(0, &line, 0, 10, P, &t), 0);
    EXPECT_NEAR(t, want, 1e-7);
}

TEST(BEZ_CLP, CurveArgumentChecks) {
    HrCapture capture;
    Curve c(2, 2, 1);
    const double P[2] = {0, 0};
    double t;
    EXPECT_EQ(HR_EvNurbClosestPoint(3, &c.nurb, 0, 1, P, &t), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(),
              "ILLEGAL INPUT: !pNurb || t0 > t1 || !pPoint || !t || method < 0 || method > 2");
    // An interval outside the domain is clamped onto its end.
    t = 1;
    EXPECT_EQ(HR_EvNurbClosestPoint(0, &c.nurb, -5, -3, P, &t), 0);
    EXPECT_EQ(t, 0.0);
}

// Weights 1 and 3: a target projecting onto the segment's midpoint is
// nearest at t = 0.25, where the rational segment passes its midpoint.
TEST(BEZ_CLP, RationalSegment) {
    const double cv[6] = {0, 0, 1, 6, 0, 3};  // (0, 0) and (2, 0) with weight 3
    const double P[2] = {1, 5};
    for (int method = 0; method < 2; method++) {
        double t = 0.9;
        EXPECT_EQ(HR_EvBezierClosestPoint(method, 2, 1, 2, cv, 0, 1, P, &t), 0);
        EXPECT_DOUBLE_EQ(t, 0.25);
    }
    // Beyond an end: that end's parameter, also when the interval ends first.
    const double far[2] = {-3, 1}, beyond[2] = {9, 0};
    double t = 0.5;
    EXPECT_EQ(HR_EvBezierClosestPoint(0, 2, 1, 2, cv, 0, 1, far, &t), 0);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(HR_EvBezierClosestPoint(0, 2, 1, 2, cv, 0, 1, beyond, &t), 0);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(HR_EvBezierClosestPoint(1, 2, 1, 2, cv, 0.1, 0.6, beyond, &t), 0);
    EXPECT_EQ(t, 0.6);
}

TEST(BEZ_CLP, BezierMethodsAgree) {
    // A rational cubic in 3-D with an interior minimum.
    const double cv[16] = {0, 0, 0, 1, 2, 4, 2, 2, 6, -2, 2, 2, 4, 1, 0, 1};
    HR_BezierTree* tree = nullptr;
    ASSERT_EQ(HR_CreateBezierTree(3, 1, 4, cv, 0, &tree), 0);
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(-1, 5);
    for (int q = 0; q < 50; q++) {
        const double P[3] = {u(rng), u(rng), u(rng) - 2};
        auto dist = [&](double t) {
            double X[3];
            double* ap[1] = {X};
            HR_EvBezierInterval(3, 1, 4, cv, 0, 1, t, 0, ap);
            return HR_Distance(3, X, P);
        };
        double best = INFINITY;
        for (int k = 0; k <= 20000; k++)
            best = std::min(best, dist(k / 20000.0));
        double t1 = 0.5, t2 = 0.5;
        ASSERT_GE(HR_EvBezierClosestPoint(1, 3, 1, 4, cv, 0, 1, P, &t1), 0);
        ASSERT_GE(HR_EvBezierClosestPoint(2, 3, 1, 4, tree, 0, 1, P, &t2), 0);
        EXPECT_LE(dist(t1), best + 1e-9) << q;
        EXPECT_LE(dist(t2), best + 1e-9) << q;
    }
    HR_FreeBezierTree(&tree);
}

TEST(BEZ_CLP, FourDimensionsAreLocalOnly) {
    HrCapture capture;
    const double cv[12] = {0, 0, 0, 0, 1, 2, 0, 1, 2, 0, 0, 3};  // a quadratic in 4-D
    const double P[4] = {1, 1, 0, 1};
    double t = 0.5;
    EXPECT_EQ(HR_EvBezierClosestPoint(1, 4, 0, 3, cv, 0, 1, P, &t), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: dim > 3");
    t = 0.5;
    EXPECT_EQ(HR_EvBezierClosestPoint(0, 4, 0, 3, cv, 0, 1, P, &t), 0);
    auto dist = [&](double u) {
        double B[4];
        double* ap[1] = {B};
        HR_EvBezierInterval(4, 0, 3, cv, 0, 1, u, 0, ap);
        double s = 0;
        for (int i = 0; i < 4; i++)
            s += (B[i] - P[i]) * (B[i] - P[i]);
        return std::sqrt(s);
    };
    double best = INFINITY;
    for (int k = 0; k <= 20000; k++)
        best = std::min(best, dist(k / 20000.0));
    EXPECT_LE(dist(t), best + 1e-12);
}

TEST(BEZ_CLP, BezierArgumentChecks) {
    HrCapture capture;
    const double cv[4] = {0, 0, 1, 1};
    const double P[2] = {0, 0};
    double t = 0.5;
    EXPECT_EQ(HR_EvBezierClosestPoint(0, 0, 0, 2, cv, 0, 1, P, &t), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(),
              "ILLEGAL INPUT: dim < 1 || is_rat < 0 || is_rat > 1 || order < 2 || !pBez || !t");
    EXPECT_EQ(HR_EvBezierClosestPoint(0, 2, 0, 2, cv, 0.8, 0.3, P, &t), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: t0 > t1");
    EXPECT_EQ(HR_EvBezierClosestPoint(0, 2, 0, 2, cv, 1.5, 2, P, &t), HR_ILLEGAL_INPUT);  // 1.5 .. 1
    EXPECT_EQ(HR_EvBezierClosestPoint(0, 2, 0, 2, cv, -1, 0, P, &t), 0);  // 0 .. 0
    EXPECT_EQ(t, 0.0);
}

TEST(BEZ_CLP, CubicByFourPoints) {
    const double P0[2] = {0, 0}, P1[2] = {1, 2}, P2[2] = {3, 2}, P3[2] = {4, 0};
    const double X[2] = {2.0, 3.0};  // above the symmetric arch: nearest at t = 0.5
    double t = 0.3;
    EXPECT_EQ(HR_CubicBezierClosestPoint(2, P0, P1, P2, P3, 0, 1, X, 0, 1e-12, 50, &t), 0);
    EXPECT_NEAR(t, 0.5, 1e-9);

    // A stop distance reached at an end answers that end.
    const double near0[2] = {0.01, 0};
    t = 0.5;
    EXPECT_EQ(HR_CubicBezierClosestPoint(2, P0, P1, P2, P3, 0, 1, near0, 0.1, 1e-12, 50, &t), 0);
    EXPECT_EQ(t, 0.0);
    // The guess must lie strictly inside.
    t = 0.0;
    EXPECT_EQ(HR_CubicBezierClosestPoint(2, P0, P1, P2, P3, 0, 1, X, 0, 1e-12, 50, &t), -1);
    t = 0.5;
    EXPECT_EQ(HR_CubicBezierClosestPoint(2, P0, P1, P2, P3, 0.5, 0.5, X, 0, 1e-12, 50, &t), -1);
}

}  // namespace BEZ_CLP_test
