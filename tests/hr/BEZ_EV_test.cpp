// Bezier pieces on intervals, zero weights, power basis, the fast cubic,
// rational derivatives and boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hr/hr_capture.h"

namespace BEZ_EV_test {

namespace {

double Eval1(const std::vector<double>& cv, int is_rat, double t0, double t1, double t, int k)
{
    const int order = int(cv.size()) / (1 + is_rat);
    std::vector<double> d(k + 1);
    std::vector<double*> out(k + 1);
    for (int i = 0; i <= k; i++)
        out[i] = &d[i];
    EXPECT_EQ(HR_EvBezierInterval(1, is_rat, order, cv.data(), t0, t1, t, k, out.data()), 0);
    return d[k];
}

}  // namespace

TEST(BEZ_EV, QuadraticOnIntervals) {
    const std::vector<double> q = {0, 1, 0};
    EXPECT_EQ(Eval1(q, 0, 0, 1, 0.5, 0), 0.5);
    EXPECT_EQ(Eval1(q, 0, 0, 1, 0.5, 1), 0.0);
    EXPECT_EQ(Eval1(q, 0, 2, 4, 3, 1), 0.0);
    EXPECT_EQ(Eval1(q, 0, 2, 4, 2, 1), 1.0);
    EXPECT_EQ(Eval1(q, 0, 2, 4, 4, 1), -1.0);
    EXPECT_EQ(Eval1(q, 0, 2, 4, 3, 2), -1.0);
    // Extrapolation: the polynomial 2 s (1 - s) at s = 2 and s = -1.
    EXPECT_EQ(Eval1(q, 0, 0, 1, 2.0, 0), -4.0);
    EXPECT_EQ(Eval1(q, 0, 0, 1, -1.0, 0), -4.0);
}

TEST(BEZ_EV, DerivativesAboveTheDegree) {
    const double cv[] = {0, 0, 1, 2, 3, 1, 4, 4};
    double d[6][2];
    double* out[6] = {d[0], d[1], d[2], d[3], d[4], d[5]};
    for (auto& r : d)
        r[0] = r[1] = 9;
    ASSERT_EQ(HR_EvBezierInterval(2, 0, 4, cv, 0, 1, 0.3, 5, out), 0);
    EXPECT_EQ(d[4][0], 0.0);
    EXPECT_EQ(d[5][1], 0.0);
    // Third derivative of a cubic: 6 (P3 - 3 P2 + 3 P1 - P0).
    EXPECT_NEAR(d[3][0], 6 * (4 - 9 + 3 - 0), 1e-12);
    // A rational piece keeps its higher derivatives: compare with differences.
    const double rq[] = {0, 1, 1, 1, 2, 1};  // unit weights: a polynomial after all
    double e[4];
    double* o2[4] = {&e[0], &e[1], &e[2], &e[3]};
    ASSERT_EQ(HR_EvBezierInterval(1, 1, 3, rq, 0, 1, 0.4, 3, o2), 0);
    EXPECT_NEAR(e[3], 0.0, 1e-13);
    const double rw[] = {0, 1, 2, 2, 2, 1};  // weights 1, 2, 1
    ASSERT_EQ(HR_EvBezierInterval(1, 1, 3, rw, 0, 1, 0.4, 3, o2), 0);
    auto f = [](double s) {
        const double b0 = (1 - s) * (1 - s), b1 = 2 * s * (1 - s), b2 = s * s;
        return (0 * b0 + 2 * b1 + 2 * b2) / (b0 + 2 * b1 + b2);
    };
    const double h = 1e-3;
    const double d3 = (f(0.4 + 2 * h) - 2 * f(0.4 + h) + 2 * f(0.4 - h) - f(0.4 - 2 * h)) /
                      (2 * h * h * h);
    EXPECT_NEAR(e[3], d3, 1e-4 * std::fabs(d3));
}

// Weights 1, 0, 1: finite in the middle; a zero first weight reduces to the
// limit point, unless the vertex itself is not zero.
TEST(BEZ_EV, ZeroWeights) {
    const double half[] = {1, 0, 1, 0, 1, 0, -1, 0, 1};  // a half circle
    double P[2];
    double* out[1] = {P};
    ASSERT_EQ(HR_EvBezierInterval(2, 1, 3, half, 0, 1, 0.5, 0, out), 0);
    EXPECT_NEAR(P[0], 0.0, 1e-16);
    EXPECT_DOUBLE_EQ(P[1], 1.0);
    // First vertex (0, 0, 0): the piece is s (vertices 1,2 divided out).
    const double red[] = {0, 0, 0, 2, 4, 2, 3, 3, 1};
    ASSERT_EQ(HR_EvBezierInterval(2, 1, 3, red, 0, 1, 0.0, 0, out), 0);
    EXPECT_DOUBLE_EQ(P[0], 1.0);
    EXPECT_DOUBLE_EQ(P[1], 2.0);
    const double pole[] = {1, 0, 0, 2, 4, 2, 3, 3, 1};
    EXPECT_EQ(HR_EvBezierInterval(2, 1, 3, pole, 0, 1, 0.0, 0, out), -1);
    std::vector<double> cv(red, red + 9);
    EXPECT_EQ(HR_ReduceZeroWeightBezier(2, 3, cv.data()), 0);
    EXPECT_DOUBLE_EQ(cv[0] / cv[2], 1.0);
    std::vector<double> all_zero(9, 0.0);
    EXPECT_EQ(HR_ReduceZeroWeightBezier(2, 3, all_zero.data()), -2);
}

// Power-basis conversion and Horner evaluation agree with de Casteljau.
TEST(BEZ_EV, PolynomialForm) {
    HrCapture capture;
    const std::vector<double> cv = {1, 0, 1, 3, 1, 2, 0, 4, 1, 5, 2, 1};  // rational 2-D cubic
    std::vector<double> coef = cv;
    HR_BezierToPolynomial(3, 4, coef.data());
    for (double t : {0.0, 0.2, 0.7, 1.0}) {
        double P[2], Q[2], D[2], E[2];
        double* out[2] = {P, D};
        ASSERT_EQ(HR_EvBezierInterval(2, 1, 4, cv.data(), 0, 1, t, 1, out), 0);
        ASSERT_EQ(HR_EvPolynomialPoint(2, 1, 4, coef.data(), t, Q), 0);
        EXPECT_NEAR(P[0], Q[0], 1e-14);
        EXPECT_NEAR(P[1], Q[1], 1e-14);
        ASSERT_EQ(HR_EvPolynomial1Der(2, 1, 4, coef.data(), t, Q, E), 0);
        EXPECT_NEAR(D[0], E[0], 1e-13);
        EXPECT_NEAR(D[1], E[1], 1e-13);
    }
    // Leading coefficients sharing a factor t with the weight drop out.
    const double shared[] = {0, 0, 0, 1, 2, 1, 3, 1, 1};  // (t + 3t^2, 2t + t^2) / (t + t^2)
    double P[2];
    ASSERT_EQ(HR_EvPolynomialPoint(2, 1, 3, shared, 0.0, P), 0);
    EXPECT_EQ(P[0], 1.0);
    EXPECT_EQ(P[1], 2.0);
    const double zero[] = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(HR_EvPolynomialPoint(2, 1, 2, zero, 0.5, P), -2);
    EXPECT_EQ(P[0], 1.0);
    const double wzero[] = {1, 0, 1, 0, 0, -1};  // weight 1 - t vanishes at 1
    EXPECT_EQ(HR_EvPolynomialPoint(2, 1, 2, wzero, 1.0, P), -1);
    EXPECT_EQ(capture.LastError(), "HR_EvPolynomialPoint() rational polynomial has zero weight.");
    EXPECT_EQ(HR_EvPolynomialPoint(0, 0, 2, zero, 0.5, P), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: dim < 1 || order < 1 || !cv || !Point");
}

TEST(BEZ_EV, CubicShortcuts) {
    const double P0[] = {0, 1}, P1[] = {1, 3}, P2[] = {2, -1}, P3[] = {4, 0};
    double a[2], da[2], b[2], db[2];
    HR_EvCubicBezier(2, P0, P1, P2, P3, 0.5, a, da);
    HR_EvCubicBezier(2, P0, P1, P2, P3, 0.5 + 1e-15, b, db);
    for (int i = 0; i < 2; i++) {
        EXPECT_NEAR(a[i], b[i], 1e-14);
        EXPECT_NEAR(da[i], db[i], 1e-13);
    }
    HR_EvCubicBezier(2, P0, P1, P2, P3, 1.0, a, da);
    EXPECT_EQ(a[0], 4.0);
    EXPECT_EQ(da[0], 6.0);
    HR_EvCubicBezier(2, P0, P1, P2, P3, 0.0, nullptr, da);
    EXPECT_EQ(da[1], 6.0);
    // The general path against the Bezier evaluator.
    const double cv[] = {0, 1, 1, 3, 2, -1, 4, 0};
    double c[2], dc[2];
    double* out[2] = {c, dc};
    HR_EvBezierInterval(2, 0, 4, cv, 0, 1, 0.3, 1, out);
    HR_EvCubicBezier(2, P0, P1, P2, P3, 0.3, a, da);
    EXPECT_NEAR(a[0], c[0], 1e-15);
    EXPECT_NEAR(da[1], dc[1], 1e-14);
}

TEST(BEZ_EV, UnitTangentAndWrappers) {
    HrCapture capture;
    double same[] = {1, 1, 1, 1, 1, 1};
    HR_Bezier b = {2, 0, 3, same};
    double P[2], T[2];
    EXPECT_EQ(HR_EvBezierUnitTangent(&b, 0.5, P, T), -3);
    EXPECT_EQ(capture.LastError(), "HR_EvBezierUnitTangent has zero length UnitTangent");
    double line[] = {0, 0, 3, 4};
    HR_Bezier l = {2, 0, 2, line};
    EXPECT_EQ(HR_EvBezierUnitTangent(&l, 0.5, P, T), 0);
    EXPECT_DOUBLE_EQ(T[0], 0.6);
    EXPECT_EQ(P[0], 1.5);
}

// Surface quotient rule on S = (u, v) / w with w = 1 + u: checked against
// the closed form at u = 1, v = 2.
TEST(BEZ_EV, RationalSurfaceDerivatives) {
    // Homogeneous A = (u, v, 1 + u) and its partials at (1, 2).
    double D[6 * 3] = {1, 2, 2, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(HR_RationalSurfaceDerivatives(2, 2, D), 0);
    // S = (u/(1+u), v/(1+u)): Su = (1/4, -2/4), Sv = (0, 1/2),
    // Suu = (-2/8, 4/8), Suv = (0, -1/4), Svv = 0.
    const double expect[6][2] = {{0.5, 1}, {0.25, -0.5}, {0, 0.5}, {-0.25, 0.5}, {0, -0.25},
                                 {0, 0}};
    for (int r = 0; r < 6; r++)
        for (int i = 0; i < 2; i++)
            EXPECT_NEAR(D[r * 3 + i], expect[r][i], 1e-15) << r << " " << i;
    double Z[3] = {1, 1, 0};
    EXPECT_EQ(HR_RationalSurfaceDerivatives(2, 0, Z), -1);
    EXPECT_EQ(Z[0], 1.0);
}

TEST(BEZ_EV, Boxes) {
    const double cv[] = {0, 0, 1, 3, 2, -1, 4, 0};
    double min[2], max[2];
    EXPECT_EQ(HR_GetBezierBox(2, 0, 4, cv, min, max), 0);
    EXPECT_EQ(min[1], -1.0);
    EXPECT_EQ(max[1], 3.0);
    // A half circle with a zero middle weight: the box still holds every point.
    const double half[] = {1, 0, 1, 0, 1, 0, -1, 0, 1};
    ASSERT_EQ(HR_GetBezierBox(2, 1, 3, half, min, max), 0);
    for (int i = 0; i <= 100; i++) {
        double P[2];
        double* out[1] = {P};
        ASSERT_EQ(HR_EvBezierInterval(2, 1, 3, half, 0, 1, i / 100.0, 0, out), 0);
        EXPECT_GE(P[0], min[0] - 1e-12);
        EXPECT_LE(P[0], max[0] + 1e-12);
        EXPECT_GE(P[1], min[1] - 1e-12);
        EXPECT_LE(P[1], max[1] + 1e-12);
    }
    HrCapture capture;
    EXPECT_EQ(HR_GetBezierBox(2, 0, 1, cv, min, max), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: dim < 1 || order < 2 || !cv || !min || !max");
    // A curve with a zero weight inside gets its box span by span.
    const double knot[] = {0, 0, 1, 2, 2};
    const double ncv[] = {1, 0, 1, 0, 1, 0, -1, 0, 1, -1, -1, 1};
    EXPECT_EQ(HR_GetNurbBox(2, 1, 3, 4, ncv, knot, min, max), 0);
    EXPECT_LE(min[1], -0.5);
    EXPECT_GE(max[1], 0.5);
    EXPECT_EQ(HR_GetNurbBox(2, 0, 3, 4, ncv, knot, min, max), 0);
}

}  // namespace BEZ_EV_test
