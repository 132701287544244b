// Weight changes, elevation, splitting, re-packing and the cubic constructions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "hr/hr_capture.h"

namespace BEZ_test {

namespace {

// Returns dim plain coordinates even for a rational piece, since the evaluator divides the weight
// out. The mismatch check is an EXPECT because gtest's ASSERT macros need a function returning
// void.
std::vector<double> Point(int dim, int is_rat, int order, const double* cv, double t)
{
    std::vector<double> P(dim);
    double* out[1] = {P.data()};
    EXPECT_EQ(HR_EvBezierInterval(dim, is_rat, order, cv, 0, 1, t, 0, out), 0);
    return P;
}

// Compares the two pieces at equal parameters, 21 of them from 0 to 1, so it also fails for a
// curve with the same trace but another parametrisation. The orders may differ, which is what
// degree raising needs.
void ExpectSameShape(int dim, int is_rat, int order, const double* a, int order_b,
                     const double* b, double tol)
{
    for (int i = 0; i <= 20; i++) {
        const auto P = Point(dim, is_rat, order, a, i / 20.0);
        const auto Q = Point(dim, is_rat, order_b, b, i / 20.0);
        for (int k = 0; k < dim; k++)
            EXPECT_NEAR(P[k], Q[k], tol) << i / 20.0;
    }
}

// A rational quadratic in 2-D (a quarter circle) and a rational cubic.
const std::vector<double> kQuarter = {1, 0, 1, 0.7071067811865476, 0.7071067811865476,
                                      0.7071067811865476, 0, 1, 1};
// Vertices are homogeneous, (x w, y w, w), with weights 2, 1, 0.5 and 3. The third one, (3, -1,
// 0.5), therefore stands for the point (6, -2).
const std::vector<double> kCubic = {0, 0, 2, 2, 4, 1, 3, -1, 0.5, 5, 5, 3};

}  // namespace

TEST(BEZ, SetBezierWeights) {
    // End weights to 1: the points on the curve stay (reparametrised), the
    // ends are exact.
    std::vector<double> cv = kCubic;
    // The leading 3 counts the doubles per vertex including the weight, whereas Point takes
    // dimension 2 and is_rat 1 for the same array.
    ASSERT_EQ(HR_SetBezierWeights(3, 4, cv.data(), 0, 1.0, 3, 1.0), 0);
    EXPECT_EQ(cv[2], 1.0);
    EXPECT_EQ(cv[11], 1.0);
    // The check divides each vertex by its weight instead of sampling at equal t, because the
    // reparametrisation moves points to other parameters while the control points stay put.
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 2; k++)
            EXPECT_NEAR(cv[i * 3 + k] / cv[i * 3 + 2], kCubic[i * 3 + k] / kCubic[i * 3 + 2],
                        1e-14);
    // Either order of the pairs gives the same array.
    std::vector<double> a = kCubic, b = kCubic;
    // A reparametrisation that keeps the ends scales vertex i by c r^i. Weights 1 and 0.5 at
    // indices 1 and 2 become 2 and 0.25, so c r = 2 and c r^2 = 0.5, which gives r = 0.25 and c =
    // 8.
    ASSERT_EQ(HR_SetBezierWeights(3, 4, a.data(), 1, 2.0, 2, 0.25), 0);
    ASSERT_EQ(HR_SetBezierWeights(3, 4, b.data(), 2, 0.25, 1, 2.0), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[5], 2.0);
    EXPECT_EQ(a[8], 0.25);
    // One index: every vertex scaled by w0 / v0.
    std::vector<double> c = kCubic;
    ASSERT_EQ(HR_SetBezierWeights(3, 4, c.data(), 1, 3.0, 1, 3.0), 0);
    EXPECT_EQ(c[5], 3.0);
    EXPECT_DOUBLE_EQ(c[0 * 3 + 2], 2.0 * 3.0);
    // Negative pairs are accepted; mixed signs are not.
    std::vector<double> d = kCubic;
    EXPECT_EQ(HR_SetBezierWeights(3, 4, d.data(), 0, -1.0, 3, -2.0), 0);
    HrCapture capture;
    const struct { int i0; double w0; int i1; double w1; const char* text; } bad[] = {
        {1, 1.0, 1, 2.0, "ILLEGAL INPUT: i0 == i1 && w0 != w1"},
        {0, 0.0, 3, 1.0, "ILLEGAL INPUT: w0 == 0.0 || w1 == 0.0"},
        {0, -1.0, 3, 1.0, "ILLEGAL INPUT: w0 < 0.0 && w1 > 0.0"},
        {0, 1.0, 3, -1.0, "ILLEGAL INPUT: w0 > 0.0 && w1 < 0.0"},
        {0, 1.0, 4, 1.0, "ILLEGAL INPUT: i0 < 0 || i1 > order-1"},
    };
    // Each row starts from a fresh copy, so the last check shows that a refused call leaves the
    // array as it was.
    for (const auto& x : bad) {
        std::vector<double> e = kCubic;
        EXPECT_EQ(HR_SetBezierWeights(3, 4, e.data(), x.i0, x.w0, x.i1, x.w1), HR_ILLEGAL_INPUT);
        EXPECT_EQ(capture.LastError(), x.text);
        EXPECT_EQ(e, kCubic);
    }
    std::vector<double> z = kCubic;
    // Index 5 is the weight of vertex 1. No finite factor can turn a zero weight into the
    // requested 1.
    z[5] = 0.0;
    EXPECT_EQ(HR_SetBezierWeights(3, 4, z.data(), 0, 1.0, 1, 1.0), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: v0 == 0.0 || v1 == 0.0");
}

TEST(BEZ, RaiseDegreeInPlace) {
    std::vector<double> in_place = kCubic;
    // Raising order 4 to 5 adds one vertex of three doubles, so the buffer must grow from 12 to 15
    // before it can serve as its own output.
    in_place.resize(15);
    std::vector<double> apart(15);
    HR_RaiseBezierDegree(3, 4, kCubic.data(), apart.data());
    HR_RaiseBezierDegree(3, 4, in_place.data(), in_place.data());
    EXPECT_EQ(in_place, apart);
    ExpectSameShape(2, 1, 4, kCubic.data(), 5, apart.data(), 1e-14);
}

TEST(BEZ, SplitBezier) {
    for (double t : {0.5, 0.3}) {
        std::vector<double> left(12), right(12);
        ASSERT_EQ(HR_SplitBezier(3, 4, kCubic.data(), t, left.data(), right.data()), 0);
        // The split point is stored in both halves and must match bit for bit, so that the halves
        // join without a gap.
        EXPECT_EQ(std::memcmp(&left[9], &right[0], 3 * sizeof(double)), 0);
        for (int i = 0; i <= 10; i++) {
            const double u = i / 10.0;
            const auto L = Point(2, 1, 4, left.data(), u);
            const auto R = Point(2, 1, 4, right.data(), u);
            // Each half runs over its own 0 to 1. With t = 0.3 and u = 0.5 the left half is
            // compared with the original at 0.15 and the right half at 0.65.
            const auto PL = Point(2, 1, 4, kCubic.data(), t * u);
            const auto PR = Point(2, 1, 4, kCubic.data(), t + (1 - t) * u);
            for (int k = 0; k < 2; k++) {
                EXPECT_NEAR(L[k], PL[k], 1e-14);
                EXPECT_NEAR(R[k], PR[k], 1e-14);
            }
        }
        // The input may be either output.
        std::vector<double> l2 = kCubic, r2(12), l3(12), r3 = kCubic;
        HR_SplitBezier(3, 4, l2.data(), t, l2.data(), r2.data());
        HR_SplitBezier(3, 4, r3.data(), t, l3.data(), r3.data());
        EXPECT_EQ(l2, left);
        EXPECT_EQ(r2, right);
        EXPECT_EQ(l3, left);
        EXPECT_EQ(r3, right);
    }
    // Order 11 uses an allocated slot table.
    std::vector<double> big(11), l(11), r(11);
    // With coefficients i * i the value at t is 10 t (1 - t) + 100 t^2, which is 8.125 at t =
    // 0.25.
    for (int i = 0; i < 11; i++)
        big[i] = i * i;
    ASSERT_EQ(HR_SplitBezier(1, 11, big.data(), 0.25, l.data(), r.data()), 0);
    EXPECT_NEAR(l[10], Point(1, 0, 11, big.data(), 0.25)[0], 1e-12);
    EXPECT_EQ(l[10], r[0]);
}

TEST(BEZ, ChangeDimAndRational) {
    std::vector<double> cv = {1, 2, 3, 4, 5, 6, 0, 0, 0};  // rational 2-D, 3 vertices, room for 3-D
    cv.resize(12);
    // Growing in place moves each weight from slot 2 to slot 3 and puts a zero coordinate before
    // it: (1, 2, 3) becomes (1, 2, 0, 3). Three vertices then need 12 doubles.
    ASSERT_EQ(HR_ChangeBezierDim(2, 1, 3, cv.data(), 3), 0);
    EXPECT_EQ(cv, (std::vector<double>{1, 2, 0, 3, 4, 5, 0, 6, 0, 0, 0, 0}));
    ASSERT_EQ(HR_ChangeBezierDim(3, 1, 3, cv.data(), 2), 0);
    // Only the first 9 doubles belong to the narrower layout, so the tail is not compared.
    EXPECT_EQ(std::vector<double>(cv.begin(), cv.begin() + 9),
              (std::vector<double>{1, 2, 3, 4, 5, 6, 0, 0, 0}));
    HrCapture capture;
    EXPECT_EQ(HR_ChangeBezierDim(2, 2, 3, cv.data(), 3), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: dim < 1 || order < 1 || is_rat < 0 || "
                                   "is_rat > 1 || new_dim < 1 || !aBezCV");
    std::vector<double> p = {1, 2, 3, 4, 0, 0};
    HR_MakeBezierRational(2, 2, p.data());
    EXPECT_EQ(p, (std::vector<double>{1, 2, 1, 3, 4, 1}));
}

TEST(BEZ, ThroughPoints) {
    const double P0[] = {0, 0}, P1[] = {1, 1}, P2[] = {2, 0}, P3[] = {3, 1};
    double C[2];
    HR_GetQuadBezCVThrough3Points(2, P0, P1, P2, C);
    // Symmetric: t = 1/2, C = 2 P1 - (P0 + P2) / 2.
    EXPECT_DOUBLE_EQ(C[0], 1.0);
    EXPECT_DOUBLE_EQ(C[1], 2.0);
    // With the middle point on the first one, the expected vertex is the midpoint of P0 and P2,
    // (1, 0).
    HR_GetQuadBezCVThrough3Points(2, P0, P0, P2, C);
    EXPECT_EQ(C[0], 1.0);
    EXPECT_EQ(C[1], 0.0);

    double A[2], B[2];
    HR_GetCubicBezCVsThrough4Points(2, P0, P1, P2, P3, A, B);
    // The cubic passes P1 and P2 at the chord parameters 1/3 and 2/3.
    const double cv[] = {0, 0, A[0], A[1], B[0], B[1], 3, 1};
    for (int i = 1; i <= 2; i++) {
        const auto Q = Point(2, 0, 4, cv, i / 3.0);
        const double* R = i == 1 ? P1 : P2;
        EXPECT_NEAR(Q[0], R[0], 1e-14);
        EXPECT_NEAR(Q[1], R[1], 1e-14);
    }
    // With all four points equal there is no chord length to derive parameters from; both inner
    // vertices land on the point.
    HR_GetCubicBezCVsThrough4Points(2, P1, P1, P1, P1, A, B);
    EXPECT_EQ(A[0], 1.0);
    EXPECT_EQ(B[1], 1.0);
    // P0 = P1: the raised quadratic through P0, P2, P3.
    double Q[2];
    HR_GetQuadBezCVThrough3Points(2, P0, P2, P3, Q);
    HR_GetCubicBezCVsThrough4Points(2, P0, P0, P2, P3, A, B);
    // Raising a quadratic with middle vertex Q to a cubic gives inner vertices (P0 + 2 Q) / 3 and
    // (2 Q + P3) / 3.
    EXPECT_DOUBLE_EQ(A[0], (2 * Q[0] + P0[0]) / 3);
    EXPECT_DOUBLE_EQ(B[1], (2 * Q[1] + P3[1]) / 3);
}

TEST(BEZ, FromTangents) {
    const double P0[] = {0, 0}, P1[] = {3, 0}, X[] = {1, 0}, Y[] = {0, 1}, mX[] = {-1, 0};
    double A[2], B[2];
    // Tangents along the chord give handles of a third of its length: 3 / 3 = 1 from each end.
    EXPECT_EQ(HR_GetCubicBezCVsFromTangents(2, P0, X, P1, X, A, B), 0);
    EXPECT_DOUBLE_EQ(A[0], 1.0);
    EXPECT_DOUBLE_EQ(B[0], 2.0);
    EXPECT_EQ(HR_GetCubicBezCVsFromTangents(2, P0, Y, P1, mX, A, B), 0);
    EXPECT_DOUBLE_EQ(A[1], 2.0);  // at right angles: 2/3 of the chord
    // The second handle is laid off against the end tangent: 3 - 2 * (-1) = 5.
    EXPECT_DOUBLE_EQ(B[0], 5.0);  // backwards: also 2/3
    // Coincident ends are reported by 1, and the handle still gets written, here onto the shared
    // point.
    EXPECT_EQ(HR_GetCubicBezCVsFromTangents(2, P0, X, P0, X, A, B), 1);
    EXPECT_EQ(A[0], 0.0);
    EXPECT_EQ(HR_GetCubicBezCVsFromTangents(0, P0, X, P0, X, A, B), -1);

    double s = 0;
    const double C1[] = {1, 1}, C2[] = {2, 1}, M[] = {1.5, 1.5};
    EXPECT_EQ(HR_GetBezHandleScale(2, P0, C1, C2, P1, 0.5, M, &s), 0);
    // Point at 1/2: base (1.5, 0) + s (0, 0.75).
    EXPECT_DOUBLE_EQ(s, 2.0);
    const double Z1[] = {0, 0}, Z2[] = {3, 0};
    // Both inner vertices sit on their ends, so no scale can move the curve; the call fails but
    // still sets s to 1.
    EXPECT_EQ(HR_GetBezHandleScale(2, P0, Z1, Z2, P1, 0.5, M, &s), -1);
    EXPECT_EQ(s, 1.0);
}

TEST(BEZ, CubicFit) {
    const double P0[] = {0, 0}, P1[] = {2, 0}, up[] = {0.6, 0.8}, down[] = {0.6, -0.8};
    double A[2], B[2];
    // An arc-like sample: the fit passes at least as near it as the plain
    // tangent construction.
    const double X[] = {1, 0.6};
    EXPECT_EQ(HR_CubicBezierFit(2, P0, up, P1, down, X, 1e-9, A, B), 0);
    const double cv[] = {0, 0, A[0], A[1], B[0], B[1], 2, 0};
    // The distance is the smallest over 1001 samples, and both curves are measured the same way so
    // that they can be compared.
    double best = 1e9;
    for (int i = 0; i <= 1000; i++) {
        const auto Q = Point(2, 0, 4, cv, i / 1000.0);
        best = std::fmin(best, std::hypot(Q[0] - X[0], Q[1] - X[1]));
    }
    double T[2], U[2];
    HR_GetCubicBezCVsFromTangents(2, P0, up, P1, down, T, U);
    const double tv[] = {0, 0, T[0], T[1], U[0], U[1], 2, 0};
    double plain = 1e9;
    for (int i = 0; i <= 1000; i++) {
        const auto Q = Point(2, 0, 4, tv, i / 1000.0);
        plain = std::fmin(plain, std::hypot(Q[0] - X[0], Q[1] - X[1]));
    }
    EXPECT_LE(best, plain + 1e-9);
    // Opposite tangents, coincident ends, X at the tolerance from either end.
    const double left[] = {-1, 0}, right[] = {1, 0};
    EXPECT_EQ(HR_CubicBezierFit(2, P0, right, P1, left, X, 0.01, A, B), 1);
    EXPECT_EQ(HR_CubicBezierFit(2, P0, up, P0, right, X, 0.01, A, B), 2);
    EXPECT_EQ(A[0], 0.0);
    EXPECT_EQ(B[1], 0.0);
    const double nearP0[] = {0.5, 0};
    // X lies exactly 0.5 from P0, equal to the tolerance, and the call still succeeds.
    EXPECT_EQ(HR_CubicBezierFit(2, P0, up, P1, down, nearP0, 0.5, A, B), 0);
    // A negative tolerance acts as 0.
    double A2[2], B2[2];
    HR_CubicBezierFit(2, P0, up, P1, down, X, -1.0, A, B);
    HR_CubicBezierFit(2, P0, up, P1, down, X, 0.0, A2, B2);
    EXPECT_EQ(A[0], A2[0]);
    EXPECT_EQ(B[1], B2[1]);
    EXPECT_EQ(HR_CubicBezierFit(0, P0, up, P1, down, X, 0.0, A, B), -1);
}

}  // namespace BEZ_test
