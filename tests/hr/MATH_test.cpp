// Lengths, products, point tests, boxes, polygons, Greville parameters,
// unit-vector derivatives, normals, Bezier end conditions and matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "hr/hr_capture.h"

namespace MATH_test {

TEST(MATH, OverflowSafeLengths) {
    const double big[] = {3e200, 4e200}, tiny[] = {1e-200, 1e-200}, twos[] = {2, 2, 2},
                 zero[] = {0, 0, 0}, neg[] = {-3, 4}, three[] = {1e300, 2e300, 2e300};
    // Squaring 3e200 gives 9e400, past the largest double (about 1.8e308), so a plain square root
    // of summed squares would return infinity. The 3-4-5 ratio makes the right answer 5e200.
    EXPECT_DOUBLE_EQ(HR_LengthVector(2, big), 5e200);  // no overflow
    // The opposite hazard: 1e-200 squared underflows to 0, so summing raw squares would give a
    // length of 0.
    EXPECT_EQ(HR_LengthVector(2, tiny), 1e-200 * 1.4142135623730951);
    EXPECT_EQ(HR_LengthVector(3, twos), 2 * 1.7320508075688772);
    EXPECT_EQ(HR_LengthVector(3, zero), 0.0);
    // Equal components, tiny and infinite: sqrt(3) times one of them.
    const double tiny3[] = {-1e-310, 1e-310, 1e-310}, inf3[] = {INFINITY, -INFINITY, INFINITY};
    EXPECT_EQ(HR_LengthVector(3, tiny3), 1e-310 * 1.7320508075688772);
    EXPECT_EQ(HR_LengthVector(3, inf3), INFINITY);
    EXPECT_EQ(HR_LengthVector(2, neg), 5.0);
    EXPECT_DOUBLE_EQ(HR_LengthVector(3, three), 3e300);
    // With dimension 1 only the first entry of neg is read, so the 4 plays no part and the result
    // is |-3|.
    EXPECT_EQ(HR_LengthVector(1, neg), 3.0);
    const double four[] = {1, 2, 2, 4};
    EXPECT_EQ(HR_LengthVector(4, four), 5.0);
    EXPECT_EQ(HR_Distance(3, twos, twos), 0.0);
    const double P[] = {1, 1, 1}, Q[] = {4, 5, 1}, R[] = {-2, 1, 1};
    EXPECT_EQ(HR_Distance(3, P, Q), 5.0);
    // P - (Q + R)/2 = (0, -2, 0).
    EXPECT_EQ(HR_DistanceToMidpoint(3, P, Q, R), 2.0);
    EXPECT_EQ(HR_DistanceSquared(3, P, Q), 25.0);
    EXPECT_EQ(HR_LengthSquared(2, neg), 25.0);
    EXPECT_EQ(HR_DotProduct(3, P, Q), 10.0);
    EXPECT_EQ(HR_DotProduct(0, P, Q), 0.0);
    // P.Q is 10 and P.R is -2 + 1 + 1 = 0, so the expected value is P.(Q - R). Taking (P - Q).R
    // instead would give 2.
    EXPECT_EQ(HR_DotDifference(3, P, Q, R), 10.0 - 0.0);
}

TEST(MATH, UnitAndCrossProducts) {
    HrCapture capture;
    const double zero[] = {0, 0, 0}, v[] = {0, 3, 4};
    double U[3] = {7, 7, 7};
    // The counter may already hold warnings from elsewhere, so the check below compares against
    // this snapshot and not against a fixed number.
    const uint32_t warnings = HR_Counters.warnings;
    EXPECT_EQ(HR_UnitVector(3, zero, U), -1);
    EXPECT_EQ(HR_Counters.warnings, warnings + 1);
    EXPECT_EQ(capture.LastWarning(), "HR_UnitVector(dim,zero vector,.)");
    // On failure the output keeps its old value, the 7 it was filled with, so callers must look at
    // the return code before using U.
    EXPECT_EQ(U[0], 7.0);
    EXPECT_EQ(HR_UnitVector(3, v, U), 0);
    EXPECT_DOUBLE_EQ(U[1], 0.6);
    EXPECT_DOUBLE_EQ(U[2], 0.8);

    const double a[] = {2, 0, 0}, b[] = {0, 3, 0};
    double W[3], len = -1;
    EXPECT_EQ(HR_CrossProduct(a, b, W, &len), 0);
    EXPECT_EQ(W[0], 0.0);
    EXPECT_EQ(W[2], 6.0);
    // len is not the length of W, which is 6 here. The value agrees with 6 / (2 * 3), the
    // product's length over the lengths of both factors.
    EXPECT_EQ(len, 1.0);
    // The return code tells which factor is zero: 1 for the first, 2 for the second and 3 for
    // both. W and len may each be null, as the next calls show.
    EXPECT_EQ(HR_CrossProduct(zero, b, W, &len), 1);
    EXPECT_EQ(W[2], 0.0);
    EXPECT_EQ(len, 0.0);
    EXPECT_EQ(HR_CrossProduct(a, zero, nullptr, &len), 2);
    EXPECT_EQ(HR_CrossProduct(zero, zero, W, nullptr), 3);
    // W may be one of the inputs.
    double c[] = {2, 0, 0};
    // All components must be computed before any is stored. Writing c[0] = 0 first would turn c[2]
    // = c[0] * b[1] - c[1] * b[0] into 0 instead of 6.
    EXPECT_EQ(HR_CrossProduct(c, b, c, nullptr), 0);
    EXPECT_EQ(c[2], 6.0);
}

TEST(MATH, PointTests) {
    const double p[] = {1, 2}, q[] = {1, 2};
    // A negative tolerance rejects even identical points, while a tolerance equal to the distance
    // accepts, as with 1.0 below.
    EXPECT_EQ(HR_IsNearPoint(2, p, q, -1.0), 0);
    EXPECT_EQ(HR_IsNearPoint(2, p, q, 0.0), 1);
    const double r[] = {1, 3};
    EXPECT_EQ(HR_IsNearPoint(2, p, r, 0.999), 0);
    EXPECT_EQ(HR_IsNearPoint(2, p, r, 1.0), 1);
    // The tolerance has an absolute floor and a relative part. 1e-20 and 2e-20 match although one
    // is double the other, and at 1e6 a gap of 1e-3 passes because it is only 1e-9 of the value,
    // while 1e-7 at 1 fails.
    const struct { double a, b; int same; } cases[] = {
        {1e-20, 2e-20, 1}, {1, 1 + 1e-9, 1}, {1, 1 + 1e-7, 0}, {1e6, 1e6 + 1e-3, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(HR_IsSamePoint(1, &c.a, &c.b), c.same) << c.a << " " << c.b;
}

TEST(MATH, PointBoxDistance) {
    const double lo[] = {0, 0}, hi[] = {2, 4};
    // In these cases rc is 0 inside the box or on an edge, 1 at a corner and 2 outside. dmax runs
    // to the farthest corner: from (1,1) that is at y = 4, giving hypot(1, 3). From (3,4) the
    // nearest point is (2,4), so dmin is 1.
    const struct { double x, y; int rc; double dmin, dmax; } cases[] = {
        {1, 1, 0, 0, std::hypot(1, 3)},
        {3, 4, 2, 1, std::hypot(3, 4)},
        {0, 0, 1, 0, std::hypot(2, 4)},
        {0, 1, 0, 0, std::hypot(2, 3)}};
    for (const auto& c : cases) {
        const double P[] = {c.x, c.y};
        double dmin = -1, dmax = -1;
        EXPECT_EQ(HR_GetPointBoxDistance(2, P, lo, hi, &dmin, &dmax), c.rc) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(dmin, c.dmin);
        EXPECT_DOUBLE_EQ(dmax, c.dmax);
    }
    double min, max;
    const double P[] = {0, 0, 0}, N[] = {0, 0, 2}, A[] = {-1, -1, 1}, B[] = {1, 1, 3};
    // The range is not scaled to a unit normal: z runs from 1 to 3 and N has length 2, so the
    // values run from 2 to 6.
    HR_GetBoxPlaneRange(P, N, A, B, &min, &max);
    EXPECT_EQ(min, 2.0);
    EXPECT_EQ(max, 6.0);
    // The plane is 2z - 4 = 0, so z = 2. Its normal is not unit length: the value at X0 is 10, and
    // z moves by 10 / (2 * 2) * 2 = 5, from 7 to 2.
    const double E[] = {0, 0, 2, -4}, X0[] = {5, 6, 7};
    double X[3];
    EXPECT_EQ(HR_ProjectPointToPlane(E, X0, X), 0);
    EXPECT_EQ(X[0], 5.0);
    EXPECT_EQ(X[2], 2.0);
    // A zero normal defines no plane, so the projection is refused.
    const double Z[] = {0, 0, 0, 1};
    EXPECT_EQ(HR_ProjectPointToPlane(Z, X0, X), HR_ILLEGAL_INPUT);
}

TEST(MATH, PointsBoxAndArrays) {
    HrCapture capture;
    // Rational points (1,2) w 1, (4,-2) w 2 -> (2,-1).
    const double pts[] = {1, 2, 1, 4, -2, 2};
    double min[2], max[2];
    // The argument 1 after the points starts a new box, which is needed here as min and max are
    // still uninitialized. With 0 the existing box is grown, and the return value is 1 if it
    // changed.
    EXPECT_EQ(HR_GetPointsBox(2, 1, 2, pts, 1, min, max), 0);
    EXPECT_EQ(min[0], 1.0);
    EXPECT_EQ(min[1], -1.0);
    EXPECT_EQ(max[0], 2.0);
    EXPECT_EQ(max[1], 2.0);
    EXPECT_EQ(HR_GetPointsBox(2, 1, 2, pts, 0, min, max), 0);  // inside: unchanged
    const double far[] = {9, 9, 1};
    EXPECT_EQ(HR_GetPointsBox(2, 1, 1, far, 0, min, max), 1);
    EXPECT_EQ(max[0], 9.0);
    double bad_min[] = {1, 0}, bad_max[] = {0, 0};
    EXPECT_EQ(HR_GetPointsBox(2, 0, 1, far, 0, bad_min, bad_max), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: *min++ > *max++");
    const double zw[] = {1, 1, 1, 1, 1, 0};
    EXPECT_EQ(HR_GetPointsBox(2, 1, 2, zw, 1, min, max), -2);
    // Weights of opposite sign are refused just like a zero weight.
    const double sign[] = {1, 1, 1, 1, 1, -1};
    EXPECT_EQ(HR_GetPointsBox(2, 1, 2, sign, 1, min, max), -2);

    double A[] = {1, 2, 3, 4, 5, 6};
    // Whole points of two coordinates change places, but the order within each point stays. The
    // min and max checks below use A in this reversed state.
    EXPECT_EQ(HR_ReverseArray(2, 3, A), 0);
    EXPECT_EQ(std::vector<double>(A, A + 6), (std::vector<double>{5, 6, 3, 4, 1, 2}));
    EXPECT_EQ(HR_ReverseArray(0, 3, A), -1);
    const double B[] = {4, 1, 3, 0, 2, 9};
    double lo[6], hi[6];
    HR_MinArray(6, A, B, lo);
    HR_MaxArray(6, A, B, hi);
    EXPECT_EQ(std::vector<double>(lo, lo + 6), (std::vector<double>{4, 1, 3, 0, 1, 2}));
    EXPECT_EQ(std::vector<double>(hi, hi + 6), (std::vector<double>{5, 6, 3, 4, 2, 9}));
}

TEST(MATH, LengthPolygon) {
    HrCapture capture;
    std::vector<double> line(257 * 2);
    for (int i = 0; i < 257; i++)
        line[2 * i] = i;
    double len = -1;
    EXPECT_EQ(HR_LengthPolygon(2, 0, 257, line.data(), 0, &len), 0);
    EXPECT_EQ(len, 256.0);
    // More blocks than the stack list holds.
    std::vector<double> longer(10001);
    for (int i = 0; i <= 10000; i++)
        longer[i] = i;
    EXPECT_EQ(HR_LengthPolygon(1, 0, 10001, longer.data(), 0, &len), 0);
    EXPECT_EQ(len, 10000.0);
    // Rational points with a stride: (0,0) w 2, (3,4) w 1 in rows of 4.
    const double rp[] = {0, 0, 2, 99, 3, 4, 1, 99};
    // The stride of 4 skips the 99s, which would spoil the length if read. A stride of 0, as used
    // above, means tightly packed points.
    EXPECT_EQ(HR_LengthPolygon(2, 1, 2, rp, 4, &len), 0);
    EXPECT_EQ(len, 5.0);
    const double zw[] = {0, 0, 2, 3, 4, 0};
    EXPECT_EQ(HR_LengthPolygon(2, 1, 2, zw, 0, &len), -1);
    EXPECT_EQ(capture.LastError(), "HR_LengthPolygon: Zero weight");
    // The failed call overwrites the earlier 5.0 with 0.
    EXPECT_EQ(len, 0.0);
    EXPECT_EQ(HR_LengthPolygon(2, 0, 1, rp, 0, &len), HR_ILLEGAL_INPUT);
}

TEST(MATH, GrevilleParameters) {
    const double k[] = {0, 0, 0, 1, 2, 3, 3, 3};
    double g[6];
    // Each value is the mean of order - 1 = 3 consecutive knots: g[1] = (0 + 0 + 1) / 3 and g[2] =
    // (0 + 1 + 2) / 3. Eight knots are needed, order + cv_count - 2.
    ASSERT_EQ(HR_GetGrevAb(4, 6, k, 0, 5, g), 0);
    EXPECT_EQ(g[0], 0.0);
    EXPECT_EQ(g[1], 1.0 / 3.0);
    EXPECT_EQ(g[2], 1.0);
    EXPECT_EQ(g[5], 3.0);
    HrCapture capture;
    EXPECT_EQ(HR_GetGrevAb(4, 6, k, 0, 6, g), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: order < 2 || !knot || !g || cv_count < order "
                                   "|| cv0 < 0 || cv1 < cv0 || cv1 >= cv_count");
}

TEST(MATH, UnitVectorDerivativeAndNormals) {
    const double V[] = {2, 0, 0}, dV[] = {0, 4, 0}, zero[] = {0, 0, 0};
    double U[3], dU[3];
    EXPECT_EQ(HR_EvUnitVectorDer(3, V, dV, U, dU), 0);
    EXPECT_EQ(U[0], 1.0);
    EXPECT_EQ(dU[1], 1.0);
    // A zero V has no direction of its own, so U is taken from dV, giving (0,1,0), and dU is
    // zeroed. If dV is zero too, the code is -1.
    EXPECT_EQ(HR_EvUnitVectorDer(3, zero, dV, U, dU), -2);
    EXPECT_EQ(U[1], 1.0);
    EXPECT_EQ(dU[1], 0.0);
    EXPECT_EQ(HR_EvUnitVectorDer(3, zero, zero, U, nullptr), -1);
    EXPECT_EQ(HR_EvUnitVectorDer(3, V, dV, nullptr, dU), 0);

    double det;
    EXPECT_EQ(HR_IsDegenerateGram(1, 0, 1, &det), 0);
    EXPECT_EQ(det, 1.0);
    EXPECT_EQ(HR_IsDegenerateGram(1, 1, 1, nullptr), 1);
    // The determinant is 1e-20, not zero, yet this counts as degenerate because one squared length
    // is negligible beside the other.
    EXPECT_EQ(HR_IsDegenerateGram(1e-20, 0, 1, nullptr), 1);

    // A regular patch, and the apex of a cone-like patch where Sv vanishes:
    // the normal comes from the second partials.
    const double Su[] = {1, 0, 0}, Sv[] = {0, 1, 0}, S0[] = {0, 0, 0};
    double N[3];
    EXPECT_EQ(HR_EvUnitNormal(1, Su, Sv, S0, S0, S0, N), 0);
    EXPECT_EQ(N[2], 1.0);
    const double Suv[] = {0, 1, 0};
    // Moving along u, Sv grows like u * Suv, so Su x Sv tends to u * (0,0,1) and the normal is +z.
    // With all second partials zero as well, no direction is left and the result is -1.
    EXPECT_EQ(HR_EvUnitNormal(1, Su, zero, S0, Suv, S0, N), 1);
    EXPECT_EQ(N[2], 1.0);
    EXPECT_EQ(HR_EvUnitNormal(1, Su, zero, S0, S0, S0, N), -1);
}

TEST(MATH, BezierEndConditions) {
    const double P0[] = {0, 0}, D1[] = {3, 0}, D2[] = {0, 6}, K[] = {0, 2};
    double CV1[2], CV2[2], D[2];
    // For a cubic the second vertex is P0 + D1 / 3, so x is 3 / 3 = 1.
    HR_Get2ndBezCVFrom1rstDer(2, 4, P0, D1, CV1);
    EXPECT_EQ(CV1[0], 1.0);
    // This solves D2 = 6 (P0 - 2 CV1 + CV2) for CV2: D2 / 6 + 2 CV1 - P0 = (0,1) + (2,0) = (2,1).
    HR_Get3rdBezCVFrom2ndDer(2, 4, P0, CV1, D2, CV2);
    EXPECT_EQ(CV2[0], 2.0);
    EXPECT_EQ(CV2[1], 1.0);
    // The curvature vector is scaled by the squared speed: 2 * 3 * 3 = 18.
    HR_GetDerFromCurvature(2, D1, K, D);
    EXPECT_EQ(D[1], 18.0);
    // Curvature 2 at the start of the cubic with P0, CV1 fixed.
    HR_Get3rdBezCVFromCurvature(2, 4, P0, CV1, K, CV2);
    HR_Bezier b = {2, 0, 4, nullptr};
    // The last vertex (5,5) is arbitrary, since the first two derivatives at t = 0 depend only on
    // the first three vertices.
    double cv[] = {0, 0, CV1[0], CV1[1], CV2[0], CV2[1], 5, 5};
    b.cv = cv;
    double P[2], E1[2], E2[2];
    HR_EvBezier2Der(&b, 0, P, E1, E2);
    const double k = (E1[0] * E2[1] - E1[1] * E2[0]) / std::pow(HR_LengthVector(2, E1), 3);
    EXPECT_NEAR(k, 2.0, 1e-14);

    double M[16];
    HrCapture capture;
    EXPECT_EQ(HR_GetPowerToBezierMatrix(4, M), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: degree < 1 || degree > 3");
    EXPECT_EQ(M[0], 0.0);
    ASSERT_EQ(HR_GetPowerToBezierMatrix(3, M), 0);
    // Power coefficients of (1 + t)^3 = 1 + 3t + 3t^2 + t^3 -> Bezier 1, 2, 4, 8.
    const double a[] = {1, 3, 3, 1};
    // Row r of M yields Bezier coefficient r. For r = 2 that is 1 + 3 * 2/3 + 3 * 1/3 = 4.
    for (int r = 0; r < 4; r++) {
        double s = 0;
        for (int c = 0; c < 4; c++)
            s += M[r * 4 + c] * a[c];
        EXPECT_NEAR(s, std::pow(2.0, r), 1e-15);
    }
    EXPECT_EQ(HR_DegreesToRadians(180), 3.141592653589793);
    EXPECT_DOUBLE_EQ(HR_GradsToRadians(200), 3.141592653589793);
}

TEST(MATH, Matrices) {
    double** m = HR_AllocateMatrix(3, 5);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[1] - m[0], 5);
    // The row pointer list has one entry more than there are rows, and it marks the end of the
    // block.
    EXPECT_EQ(m[3] - m[0], 15);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m[0]) % 8, 0u);
    // Filling through m[0] relies on the rows lying in one contiguous block, so m[2][4] is element
    // 2 * 5 + 4 = 14.
    for (int i = 0; i < 15; i++)
        m[0][i] = i;
    EXPECT_EQ(m[2][4], 14.0);
    HR_FreeMatrix(&m);
    EXPECT_EQ(m, nullptr);
    HrCapture capture;
    // The first call set m to null through its address, so a repeated free ends in a reported
    // error and does not release the block twice.
    HR_FreeMatrix(&m);
    EXPECT_EQ(capture.LastError(), "*matrix_addr = 0");
    HR_FreeMatrix(nullptr);
    EXPECT_EQ(capture.LastError(), "matrix_addr = 0");
    EXPECT_EQ(HR_AllocateMatrix(0, 2), nullptr);
    EXPECT_EQ(capture.LastError(), "HR_AllocateMatrix: row_count < 1 || column_count < 1");
    double I[9];
    HR_SetIdentityMatrix(3, I);
    EXPECT_EQ(std::vector<double>(I, I + 9), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

}  // namespace MATH_test
