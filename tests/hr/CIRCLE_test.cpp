// Circles, arcs and ellipses as rational quadratics (exact vertices and
// knots, every evaluated point on its circle), and the arc helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "hr/hr_capture.h"

namespace CIRCLE_test {

namespace {

const double kPi = 3.141592653589793;

// Owns the arrays that a curve builder allocates. The record starts zeroed, so the destructor is
// harmless after a refused call, when both pointers are still null. It must not be copied, because
// both copies would free the same arrays.
struct OwnedNurb {
    HR_Nurb c = {};
    ~OwnedNurb()
    {
        std::free(c.cv);
        std::free(c.knot);
    }
};

// Largest | |P - C| - r | and |(P - C) . N| over 200 points of the domain.
void MaxCircleError(const HR_Nurb& c, const double* C, double r, const double* N,
                    double* radial, double* planar)
{
    *radial = *planar = 0.0;
    // The knot vector has order + cv_count - 2 entries, and the domain runs from knot[order-2] to
    // knot[cv_count-1]. For the 9-vertex quadratic circle these are knot[1] = 0 and knot[8] = 4
    // pi.
    const double t0 = c.knot[c.order - 2], t1 = c.knot[c.cv_count - 1];
    for (int k = 0; k <= 200; k++) {
        const double t = t0 + (t1 - t0) * k / 200.0;
        double P[3] = {0, 0, 0};
        // A failed ASSERT leaves just this helper. The caller goes on with the maxima found so
        // far, but the test is already marked as failed.
        ASSERT_GE(HR_EvNurbPoint(&c, 0, t, P), 0);
        double d[3], l = 0.0, n = 0.0;
        // The loop stops at c.dim, so C and N need no third entry for a plane curve.
        for (int i = 0; i < c.dim; i++) {
            d[i] = P[i] - C[i];
            l += d[i] * d[i];
            n += d[i] * N[i];
        }
        *radial = std::fmax(*radial, std::fabs(std::sqrt(l) - r));
        *planar = std::fmax(*planar, std::fabs(n));
    }
}

TEST(CIRCLE, CircleOfRadiusTwo)
{
    OwnedNurb n;
    const double A0[2] = {2, 0}, A1[2] = {0, 2};
    // A null center stands for the origin.
    ASSERT_EQ(HR_QuadraticNurbEllipse(2, nullptr, A0, A1, &n.c), 0);
    EXPECT_EQ(n.c.dim, 2);
    EXPECT_EQ(n.c.is_rat, 1);
    EXPECT_EQ(n.c.order, 3);
    EXPECT_EQ(n.c.cv_count, 9);
    // Each quarter of a circle of radius 2 is pi long, so the knots measure arc length and end at
    // the circumference, 4 pi.
    const double knots[10] = {0,      0,      kPi,    kPi,    2 * kPi,
                              2 * kPi, 3 * kPi, 3 * kPi, 4 * kPi, 4 * kPi};
    for (int i = 0; i < 10; i++)
        EXPECT_DOUBLE_EQ(n.c.knot[i], knots[i]) << i;
    // Vertices are stored as x, y, weight with the coordinates already multiplied. Vertex 1 is the
    // corner (2, 2) with weight s = cos 45 degrees, which makes the triple (2s, 2s, s) at indices
    // 3 to 5.
    const double s = 0.7071067811865476;
    EXPECT_EQ(n.c.cv[3], 2 * s);
    EXPECT_EQ(n.c.cv[4], 2 * s);
    EXPECT_EQ(n.c.cv[5], s);
    // The last vertex closes the curve exactly.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(n.c.cv[24 + i], n.c.cv[i]);
    // With a zero normal the planar error is 0 by construction, so the radial error is the one
    // checked.
    const double C[2] = {0, 0}, N[2] = {0, 0};
    double radial, planar;
    MaxCircleError(n.c, C, 2.0, N, &radial, &planar);
    EXPECT_LE(radial, 1e-14);
}

TEST(CIRCLE, EllipseChecks)
{
    HrCapture cap;
    OwnedNurb n;
    const double A0[3] = {1, 0, 0}, Z[3] = {0, 0, 0};
    EXPECT_EQ(HR_QuadraticNurbEllipse(1, nullptr, A0, A0, &n.c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: dim < 2 || !pUnitAxis0 || !pUnitAxis1 || !pNurb");
    // The second axis has length zero, which is caught by a separate check after the one on the
    // arguments.
    EXPECT_EQ(HR_QuadraticNurbEllipse(3, nullptr, A0, Z, &n.c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: r0 == 0.0 || r1 == 0.0");
    // Neither refusal may leave an allocated array behind.
    EXPECT_EQ(n.c.cv, nullptr);
}

// Arcs about a tilted axis: the span count by angle, exact end points,
// every point on the circle and in its plane.
TEST(CIRCLE, ArcsSpansAndAccuracy)
{
    const double C[3] = {1, -2, 0.5};
    const double N[3] = {0, 0.6, 0.8};  // unit
    const double X[3] = {1, 0, 0}, Y[3] = {0, 0.8, -0.6};  // Y = N x X
    const double r = 3.0;
    // Gives the point at angle a, counterclockwise about N from X, as a reference that does not
    // depend on the curve code.
    auto at = [&](double a, double* P) {
        for (int i = 0; i < 3; i++)
            P[i] = C[i] + r * (std::cos(a) * X[i] + std::sin(a) * Y[i]);
    };
    // One span serves up to a quarter turn and two up to a half turn. Beyond that the count goes
    // to four, so 3 pi / 2 gets 4 spans rather than 3.
    const struct {
        double angle;
        int spans;
    } cases[] = {{kPi / 2, 1}, {kPi, 2}, {3 * kPi / 2, 4}, {2 * kPi, 4}, {0.3, 1}, {2.0, 2}};
    for (const auto& c : cases) {
        double S[3], M[3], E[3];
        at(0.0, S);
        at(c.angle / 2, M);
        at(c.angle, E);
        // In floating point sin(2 pi) is not exactly 0. Copying the start point makes the end
        // identical to it, as a closed curve needs.
        if (c.angle == 2 * kPi)
            at(0.0, E);
        OwnedNurb n;
        ASSERT_EQ(HR_Quadratic3dNurbArc(3, N, C, r, S, M, E, c.angle, &n.c), 0);
        EXPECT_EQ(n.c.cv_count, 2 * c.spans + 1) << c.angle;
        // A rational vertex in space takes four doubles, so the last one starts at 4 * (cv_count -
        // 1).
        const double* last = n.c.cv + 4 * (n.c.cv_count - 1);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(n.c.cv[i], S[i]);
            EXPECT_EQ(last[i], E[i]);
        }
        // With order 3 the last knot has index cv_count. It holds the arc length: 3 pi / 2 for the
        // quarter turn of radius 3.
        EXPECT_NEAR(n.c.knot[n.c.cv_count], r * c.angle, 1e-12);
        double radial, planar;
        MaxCircleError(n.c, C, r, N, &radial, &planar);
        EXPECT_LE(radial, 1e-14) << c.angle;
        EXPECT_LE(planar, 1e-14) << c.angle;
        // The midpoint of the parameter range is the arc's middle point.
        double P[3];
        // Equal steps of the parameter do not give equal angles in general, but by symmetry the
        // middle of the range falls on the middle of the arc.
        HR_EvNurbPoint(&n.c, 0, 0.5 * r * c.angle, P);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(P[i], M[i], 1e-13) << c.angle;
    }
}

TEST(CIRCLE, ArcKnotsByRadiusOrAngle)
{
    const double S[3] = {5, 0, 0}, M[3] = {0, 5, 0}, E[3] = {-5, 0, 0};
    OwnedNurb a, b;
    ASSERT_EQ(HR_Quadratic3dNurbArc(3, nullptr, nullptr, 5.0, S, M, E, kPi, &a.c), 0);
    // Half of a half circle of radius 5 is 5 pi / 2 long, the length of one span.
    const double h = 5 * kPi / 2;
    const double expect[6] = {0, 0, h, h, 2 * h, 2 * h};
    for (int i = 0; i < 6; i++)
        EXPECT_DOUBLE_EQ(a.c.knot[i], expect[i]);
    // A radius of 0 makes the knots count the angle instead of the length, so the last knot is pi
    // rather than 5 pi.
    ASSERT_EQ(HR_Quadratic3dNurbArc(3, nullptr, nullptr, 0.0, S, M, E, kPi, &b.c), 0);
    EXPECT_DOUBLE_EQ(b.c.knot[5], kPi);
}

// In the plane the normal (0, 0, -1) turns the arc clockwise; a normal with
// an in-plane component is refused before anything is written.
TEST(CIRCLE, PlanarArcs)
{
    const double S[2] = {1, 0}, Mcw[2] = {0, -1}, E[2] = {-1, 0};
    // The normal has three components even when dim is 2.
    const double down[3] = {0, 0, -1};
    OwnedNurb n;
    ASSERT_EQ(HR_Quadratic3dNurbArc(2, down, nullptr, 1.0, S, Mcw, E, kPi, &n.c), 0);
    EXPECT_EQ(n.c.dim, 2);
    EXPECT_EQ(n.c.cv_count, 5);
    double P[2];
    // At radius 1 the parameter equals the arc length, and pi / 4 is the middle of the first span:
    // 45 degrees below the x axis.
    HR_EvNurbPoint(&n.c, 0, kPi / 4, P);
    EXPECT_NEAR(P[0], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(P[1], -std::sqrt(0.5), 1e-15);

    HrCapture cap;
    OwnedNurb m;
    const double tilted[3] = {0, 1, 0}, zero[3] = {0, 0, 0};
    EXPECT_EQ(HR_Quadratic3dNurbArc(2, tilted, nullptr, 1.0, S, Mcw, E, kPi, &m.c),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(),
              "ILLEGAL INPUT: dim == 2 && (pNormal[0] != 0.0 || pNormal[1] != 0.0)");
    EXPECT_EQ(HR_Quadratic3dNurbArc(2, zero, nullptr, 1.0, S, Mcw, E, kPi, &m.c),
              HR_ILLEGAL_INPUT);
    // An angle of 0 is refused by the argument check.
    EXPECT_EQ(HR_Quadratic3dNurbArc(3, nullptr, nullptr, 1.0, S, Mcw, E, 0.0, &m.c),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(),
              "ILLEGAL INPUT: !pNurb || dim < 2 || dim > 3 || !pStart || !pMidpoint || !pEnd || "
              "angle <= 0.0 || radius < 0.0");
    EXPECT_EQ(m.c.cv, nullptr);
}

TEST(CIRCLE, ArcRecordAndAngle)
{
    HR_Arc arc = {{0, 0, 0}, {0, 0, 1}, {2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, 3};
    // The angle is twice the one from the end to the middle point as seen from the center. Here
    // that is 90 degrees doubled, which gives pi.
    EXPECT_NEAR(HR_GetArcAngle(3, arc.end, arc.mid, arc.center), kPi, 1e-15);
    OwnedNurb n;
    ASSERT_EQ(HR_ArcToNurb(&arc, &n.c), 0);
    EXPECT_EQ(n.c.cv_count, 5);
    // The half circle has radius 2, so its length is 2 pi.
    EXPECT_DOUBLE_EQ(n.c.knot[5], 2 * kPi);
    // A full circle: the middle point opposite the end gives 2 pi.
    const double S[3] = {2, 0, 0}, O[3] = {-2, 0, 0}, C[3] = {0, 0, 0};
    EXPECT_DOUBLE_EQ(HR_GetArcAngle(3, S, O, C), 2 * kPi);
    EXPECT_EQ(HR_ArcToNurb(nullptr, &n.c), HR_ILLEGAL_INPUT);
}

TEST(CIRCLE, ArcMidPoint)
{
    const double C[3] = {1, 1, 0}, N[3] = {0, 0, 1};
    const double P0[3] = {3, 1, 0};
    // P0 lies at angle 0 on a circle of radius 2. For P1 at 270 degrees the middle is at 135
    // degrees, counterclockwise about N, which is (1 - sqrt 2, 1 + sqrt 2). Equal end points mean
    // a full turn and return 1. The last row has P1 in the direction of P0 but at distance 4, so
    // -1 is returned, yet a middle point is still written.
    const struct {
        double P1[3];
        int rc;
        double mid[3];
    } cases[] = {
        {{3, 1, 0}, 1, {-1, 1, 0}},                                 // full circle
        {{1, 3, 0}, 0, {1 + std::sqrt(2.0), 1 + std::sqrt(2.0), 0}},  // quarter turn
        {{1, -1, 0}, 0, {1 - std::sqrt(2.0), 1 + std::sqrt(2.0), 0}}, // three quarters
        {{-1, 1, 0}, 0, {1, 3, 0}},                                 // half turn
        {{5, 1, 0}, -1, {-1, 1, 0}},                                // P1 beyond P0
    };
    for (const auto& c : cases) {
        double M[3];
        EXPECT_EQ(HR_GetArcMidPoint(P0, c.P1, C, N, M), c.rc);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(M[i], c.mid[i], 1e-14) << c.P1[0] << "," << c.P1[1];
    }
    double M[3];
    // P0 at the center gives no radius and no direction to turn from.
    EXPECT_EQ(HR_GetArcMidPoint(C, P0, C, N, M), -1);
}

TEST(CIRCLE, CircleThroughThreePointsAndBulge)
{
    // All four points lie at distance 3 from (1, 1).
    const double A[2] = {4, 1}, B[2] = {1, 4}, D[2] = {-2, 1}, Cc[2] = {1, -2};
    double X[2];
    EXPECT_EQ(HR_CircleThrough3Points(A, B, D, X), 0);
    EXPECT_NEAR(X[0], 1, 1e-15);
    EXPECT_NEAR(X[1], 1, 1e-15);
    EXPECT_EQ(HR_CircleThrough3Points(A, Cc, D, X), 0);
    // Points on one line have no circle through them, which is reported as -1.
    const double L0[2] = {0, 0}, L1[2] = {1, 1}, L2[2] = {3, 3};
    EXPECT_EQ(HR_CircleThrough3Points(L0, L1, L2, X), -1);

    const double P0[2] = {0, 0}, P1[2] = {4, 0};
    double M[2];
    // The middle point lies bulge times half the chord away from the chord: 1 * 2 = 2 below (2,
    // 0).
    EXPECT_EQ(HR_BulgeArcMidPoint(P0, P1, 1.0, M), 0);  // half circle, right of the chord
    EXPECT_DOUBLE_EQ(M[0], 2);
    EXPECT_DOUBLE_EQ(M[1], -2);
    // Bulge 0 is a straight segment. The chord's middle is still written, and the result 1 tells
    // this case from an arc.
    EXPECT_EQ(HR_BulgeArcMidPoint(P0, P1, 0.0, M), 1);
    EXPECT_DOUBLE_EQ(M[0], 2);
    EXPECT_DOUBLE_EQ(M[1], 0);
    // Coinciding end points leave no chord to measure from.
    EXPECT_EQ(HR_BulgeArcMidPoint(P0, P0, 0.5, M), -1);
}

}  // namespace

}  // namespace CIRCLE_test
