// Cubic fits of functions, helices, torus helices and refits of curves,
// checked against the functions they fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hr/hr_capture.h"
#include "hr/hr_owned.h"

namespace FITTER_test {

namespace {

// A callback for the fitter writes the point to P and, when D is not null, the derivative to D. It
// returns 0 for success.
int Line(void*, double t, double* P, double* D)
{
    P[0] = 1 + 2 * t, P[1] = -t, P[2] = 3;
    if (D)
        D[0] = 2, D[1] = -1, D[2] = 0;
    return 0;
}

int Circle(void*, double t, double* P, double* D)
{
    P[0] = std::cos(t), P[1] = std::sin(t);
    if (D)
        D[0] = -std::sin(t), D[1] = std::cos(t);
    return 0;
}

// A function that yields NaN on part of its range.
int Holed(void*, double t, double* P, double* D)
{
    // Everything outside the hole is a good circle, so a failure can come just from the NaN
    // values. The return value stays 0, which leaves it to the fitter to notice them.
    Circle(nullptr, t, P, D);
    if (t > 0.2 && t < 0.3)
        P[0] = std::nan("");
    return 0;
}

// The interior knots come in pairs: the curve is C1 with double knots.
void ExpectDoubleKnots(const HR_Nurb& c)
{
    ASSERT_EQ(c.order, 4);
    // One span needs 4 vertices, and each double interior knot adds two more. An odd difference
    // would mean a single knot somewhere.
    ASSERT_EQ((c.cv_count - 4) % 2, 0);
    // Interior knots run from index 3 to cv_count - 2 and are compared in pairs. For one span the
    // loop does not run.
    for (int k = 3; k < c.cv_count - 1; k += 2)
        EXPECT_EQ(c.knot[k], c.knot[k + 1]);
}

// Largest distance from points of a helix to the curve (by closest point
// from the same parameter).
double HelixMiss(const HR_Nurb& c, double pitch, double turns, double sign)
{
    double miss = 0.0;
    for (int i = 0; i <= 1000; i++) {
        const double s = turns * i / 1000;
        // The reference helix has radius 1 about the z axis, starts at (1, 0, 0) and rises by
        // pitch per turn. A sign of -1 makes it clockwise.
        const double H[3] = {std::cos(sign * 2 * M_PI * s), std::sin(sign * 2 * M_PI * s),
                             pitch * s};
        // The fitted curve's parameter counts turns, so s is already close to the answer. Starting
        // there keeps the search from settling on a neighboring turn.
        double t = s, P[3];
        HR_EvNurbClosestPoint(0, &c, 0, turns, H, &t);
        HR_EvNurbPoint(&c, 0, t, P);
        miss = std::fmax(miss, std::sqrt((P[0] - H[0]) * (P[0] - H[0]) +
                                         (P[1] - H[1]) * (P[1] - H[1]) +
                                         (P[2] - H[2]) * (P[2] - H[2])));
    }
    return miss;
}

TEST(FITTER, StraightLineNeedsOneSpan)
{
    // The curve's domain becomes the first and last of these nine values, so the end knots are 0.5
    // and 2.5.
    const double t[9] = {0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5};
    for (int hermite : {0, 1}) {
        // Declared inside the loop, so that each fit starts from an empty record and its arrays
        // are freed before the next one.
        OwnedNurb c;
        ASSERT_EQ(HR_NurbFitToFunction(3, Line, nullptr, hermite, t, 20, 1e-6, 0, nullptr, &c.c),
                  0);
        ASSERT_EQ(c.c.cv_count, 4);
        const double want[6] = {0.5, 0.5, 0.5, 2.5, 2.5, 2.5};
        for (int k = 0; k < 6; k++)
            EXPECT_EQ(c.c.knot[k], want[k]);
        double P[3], Q[3];
        HR_EvNurbPoint(&c.c, 0, 1.3, P);
        Line(nullptr, 1.3, Q, nullptr);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(P[k], Q[k], 1e-12);
    }
}

TEST(FITTER, HelicesFollowTheTrueHelix)
{
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, S[3] = {1, 0, 0};
    OwnedNurb h;
    // Results of 0 and above count as success, because a fit may be usable and still return a
    // positive value.
    ASSERT_GE(HR_NurbHelix(O, Z, S, 1.0, 1.0, 1.0, 1.0, 0.001, &h.c), 0);
    ExpectDoubleKnots(h.c);
    double t0, t1;
    HR_GetNurbDomain(&h.c, &t0, &t1);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 1.0);
    EXPECT_LT(HelixMiss(h.c, 1.0, 1.0, 1.0), 0.001);

    // Two turns clockwise: parameter 0 .. 2.
    OwnedNurb cw;
    // The sign of the turn count gives the direction, while the domain uses its size: -2 turns
    // give 0 to 2.
    ASSERT_GE(HR_NurbHelix(O, Z, S, 0.5, -2.0, 1.0, 1.0, 0.001, &cw.c), 0);
    HR_GetNurbDomain(&cw.c, &t0, &t1);
    EXPECT_EQ(t1, 2.0);
    EXPECT_LT(HelixMiss(cw.c, 0.5, 2.0, -1.0), 0.001);
    double P[3];
    // A quarter turn clockwise from (1, 0) leads to (0, -1).
    HR_EvNurbPoint(&cw.c, 0, 0.25, P);
    EXPECT_NEAR(P[1], -1.0, 0.001);

    // No radius: a straight segment along the axis, 5 per turn.
    OwnedNurb axis;
    // With both radii 0 the curve climbs 5 per turn for 2 turns, so it ends at height 10.
    ASSERT_GE(HR_NurbHelix(O, Z, S, 5.0, 2.0, 0.0, 0.0, 0.001, &axis.c), 0);
    HR_EvNurbEndPoint(&axis.c, P);
    EXPECT_NEAR(P[0], 0.0, 1e-12);
    EXPECT_NEAR(P[2], 10.0, 1e-12);

    HrCapture cap;
    OwnedNurb bad;
    // A start point on the axis gives no direction to measure the angle from.
    const double on_axis[3] = {0, 0, 3};
    EXPECT_EQ(HR_NurbHelix(O, Z, on_axis, 1.0, 1.0, 1.0, 1.0, 0.001, &bad.c), -1);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: Length(X) <= 0");
    // Next come zero turns, a NaN turn count, a helix with neither pitch nor radius, and a null
    // destination. The NaN case needs a check that does not depend on a comparison being true.
    EXPECT_EQ(HR_NurbHelix(O, Z, S, 1.0, 0.0, 1.0, 1.0, 0.001, &bad.c), -1);
    EXPECT_EQ(HR_NurbHelix(O, Z, S, 1.0, std::nan(""), 1.0, 1.0, 0.001, &bad.c), -1);
    EXPECT_EQ(HR_NurbHelix(O, Z, S, 0.0, 1.0, 0.0, 0.0, 0.001, &bad.c), -1);
    EXPECT_EQ(HR_NurbHelix(O, Z, S, 1.0, 1.0, 1.0, 1.0, 0.001, nullptr), -1);
    EXPECT_EQ(bad.c.cv, nullptr);
}

TEST(FITTER, TorusHelixLiesOnTheTorus)
{
    HR_Torus torus;
    ASSERT_EQ(HR_InitTorus(0.5, 2.0, &torus), 0);
    // Entry 3 of the row-major transform is the translation in x. The fit has to apply the
    // transform, not just the two radii.
    torus.xform[3] = 1.0;  // moved by 1 along x
    OwnedNurb c;
    ASSERT_GE(HR_NurbTorusHelix(&torus, 3, 0.001, &c.c), 0);
    double t0, t1;
    HR_GetNurbDomain(&c.c, &t0, &t1);
    EXPECT_EQ(t1, 3.0);
    double worst = 0.0;
    for (int i = 0; i <= 600; i++) {
        double P[3];
        HR_EvNurbPoint(&c.c, 0, 3.0 * i / 600, P);
        // Undoes the shift and takes the distance from the axis minus the major radius 2. Together
        // with z this gives the distance from the tube's center circle, which should be 0.5. For P
        // = (3.5, 0, 0), x is 2.5, ring is 0.5 and the error is 0.
        const double x = P[0] - 1.0, ring = std::hypot(x, P[1]) - 2.0;
        worst = std::fmax(worst, std::fabs(std::hypot(ring, P[2]) - 0.5));
    }
    // The bound is a little wider than the tolerance of 0.001 used for the fit.
    EXPECT_LT(worst, 0.0015);
    HrCapture cap;
    OwnedNurb bad;
    EXPECT_EQ(HR_NurbTorusHelix(&torus, 0, 0.001, &bad.c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: (turn_count > 0) failed");
    EXPECT_EQ(HR_NurbTorusHelix(&torus, 2, 0.0, &bad.c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: (tolerance > 0.0) failed");
}

TEST(FITTER, FailuresAndUnreachableTolerance)
{
    HrCapture cap;
    const double t[9] = {0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1};
    OwnedNurb holed, c;
    // The parameter 0.25 lies inside the hole, so the NaN is met at one of the given parameters.
    EXPECT_EQ(HR_NurbFitToFunction(2, Holed, nullptr, 1, t, 20, 1e-6, 0, nullptr, &holed.c), -2);
    // The fourth value repeats the third. The parameters must be strictly monotonic, in either
    // direction.
    const double bad_t[9] = {0, 0.125, 0.25, 0.25, 0.5, 0.625, 0.75, 0.875, 1};
    EXPECT_EQ(HR_NurbFitToFunction(2, Circle, nullptr, 1, bad_t, 20, 1e-6, 0, nullptr, &c.c),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: t[i-1] >= t[i]");
    EXPECT_EQ(HR_NurbFitToFunction(2, Circle, nullptr, 1, t, 20, -1, 0, nullptr, &c.c),
              HR_ILLEGAL_INPUT);
    // A tolerance of 0 cannot be met by a cubic on a circle: the fit stops
    // at a bounded size and says it kept spans at the limit.
    const double turn[9] = {0, 0.8, 1.6, 2.4, 3.2, 4.0, 4.8, 5.6, 6.4};
    // Tolerance 0 is accepted as input, unlike -1 above, and the positive result 1 still comes
    // with a complete curve.
    ASSERT_EQ(HR_NurbFitToFunction(2, Circle, nullptr, 1, turn, 40, 0.0, 0, nullptr, &c.c), 1);
    EXPECT_LE(c.c.cv_count, (1 << 16) + 2 * 41);
    // Decreasing parameters give the reversed curve.
    OwnedNurb r;
    // The curve starts at the first parameter given, t = 1, so its start point has x = cos 1.
    const double down[9] = {1, 0.875, 0.75, 0.625, 0.5, 0.375, 0.25, 0.125, 0};
    ASSERT_EQ(HR_NurbFitToFunction(2, Circle, nullptr, 1, down, 20, 1e-6, 0, nullptr, &r.c), 0);
    double P[2];
    HR_EvNurbStartPoint(&r.c, P);
    EXPECT_NEAR(P[0], std::cos(1.0), 1e-12);
}

TEST(FITTER, RefitOfACurve)
{
    // A 2-D open cubic.
    std::vector<double> cv = {0, 0, 1, 2, 3, 3, 4, 0, 6, 1, 7, 3};
    std::vector<double> knot = {0, 0, 0, 1, 2, 3, 3, 3};
    HR_Nurb src = {2, 0, 4, 6, cv.data(), knot.data()};
    OwnedNurb fit;
    // The interval is given from 2.5 down to 0.5, so the fit runs against the source and starts at
    // the source's point for 2.5.
    ASSERT_GE(HR_NurbFitToNurb(&src, 2.5, 0.5, 0.0001, -1.0, 1, &fit.c), 0);
    double t0, t1, L = 0;
    HR_GetNurbDomain(&fit.c, &t0, &t1);
    HR_LengthNurb(&src, 0.5, 2.5, 1e-6, nullptr, nullptr, nullptr, &L);
    EXPECT_EQ(t0, 0.0);
    // The fit's domain runs from 0 to the length of the source piece, which is measured separately
    // here.
    EXPECT_NEAR(t1, L, 1e-3 * L);
    double P[2], Q[2];
    HR_EvNurbStartPoint(&fit.c, P);
    HR_EvNurbPoint(&src, 0, 2.5, Q);
    EXPECT_NEAR(P[0], Q[0], 1e-12);
    EXPECT_NEAR(P[1], Q[1], 1e-12);
    // Every point of the source is within the tolerance of the fit.
    for (int i = 0; i <= 200; i++) {
        HR_EvNurbPoint(&src, 0, 0.5 + 2.0 * i / 200, Q);
        // The starting guess runs backward because the fit is reversed: the source point at 0.5
        // belongs to the fit's end t1, and the one at 2.5 to its start.
        double t = t1 * (1.0 - i / 200.0);
        HR_EvNurbClosestPoint(0, &fit.c, t0, t1, Q, &t);
        HR_EvNurbPoint(&fit.c, 0, t, P);
        // One percent of leeway covers the difference between the points sampled here and those
        // the fit checked.
        EXPECT_LT(std::hypot(P[0] - Q[0], P[1] - Q[1]), 0.0001 * 1.01);
    }

    // A square with kinks keeps its corners when split there.
    std::vector<double> sq = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    std::vector<double> sk = {0, 1, 2, 3, 4};
    HR_Nurb square = {2, 0, 2, 5, sq.data(), sk.data()};
    OwnedNurb sfit;
    ASSERT_GE(HR_NurbFitToNurb(&square, 0, 4, 0.001, 0.99, 0, &sfit.c), 0);
    // Corners 1 to 3 are the interior ones. The fourth is the common start and end of the closed
    // square.
    for (int corner = 1; corner <= 3; corner++) {
        double t = corner, C[2];
        HR_EvNurbPoint(&square, 0, t, Q);
        HR_EvNurbClosestPoint(0, &sfit.c, 0, 4, Q, &t);
        HR_EvNurbPoint(&sfit.c, 0, t, C);
        // This is far tighter than the fit tolerance of 0.001. A corner rounded off within the
        // tolerance would fail here, so the split must fall on the kink itself.
        EXPECT_LT(std::hypot(C[0] - Q[0], C[1] - Q[1]), 1e-9);
    }
    HrCapture cap;
    OwnedNurb bad;
    // First an interval of zero length, then one that starts before the curve's domain 0 to 3.
    EXPECT_EQ(HR_NurbFitToNurb(&src, 1, 1, 0.001, -1, 0, &bad.c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(HR_NurbFitToNurb(&src, -1, 1, 0.001, -1, 0, &bad.c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(),
              "ILLEGAL INPUT: t0 < nurb->knot[nurb->order-2] || nurb->knot[nurb->cv_count-1] < t1");
}

TEST(FITTER, TwoRailsShareOneKnotVector)
{
    // The rails differ in order and domain: a cubic on 0 to 1 and a quadratic on 0 to 5. They must
    // be brought to one common parameter before they can share knots.
    std::vector<double> cv0 = {0, 0, 0, 1, 1, 0, 2, -1, 0, 3, 0, 0};
    std::vector<double> k0 = {0, 0, 0, 1, 1, 1};
    std::vector<double> cv1 = {0, 0, 2, 1, 1, 2, 3, 0, 2};
    std::vector<double> k1 = {0, 0, 5, 5};
    const HR_Nurb r0 = {3, 0, 4, 4, cv0.data(), k0.data()};
    const HR_Nurb r1 = {3, 0, 3, 3, cv1.data(), k1.data()};
    const HR_Nurb* rails[2] = {&r0, &r1};
    OwnedNurb fit;
    // The result is one curve in six dimensions, with the first rail in coordinates 0 to 2 and the
    // second in 3 to 5. The null interval list takes each rail over its whole domain.
    ASSERT_GE(HR_NurbFitToNurbs(2, rails, nullptr, 0.001, 0.0, &fit.c), 0);
    EXPECT_EQ(fit.c.dim, 6);
    for (int i = 0; i <= 100; i++) {
        const double x = i / 100.0;
        double F[6], P[3], Q[3];
        HR_EvNurbPoint(&fit.c, 0, x, F);
        HR_EvNurbPoint(&r0, 0, x, P);
        // The common parameter x runs from 0 to 1, so the second rail is read at 5x.
        HR_EvNurbPoint(&r1, 0, 5 * x, Q);
        // The fit is checked by closest point; by parameter it stays close.
        EXPECT_LT(std::hypot(F[0] - P[0], F[1] - P[1], F[2] - P[2]), 0.01);
        EXPECT_LT(std::hypot(F[3] - Q[0], F[4] - Q[1], F[5] - Q[2]), 0.01);
    }
    HrCapture cap;
    // The list holds one start and end pair per rail. The second pair, 2 to 1, decreases and is
    // refused, unlike the reversed interval a single-curve refit accepts.
    const double t[4] = {0, 1, 2, 1};
    EXPECT_EQ(HR_NurbFitToNurbs(2, rails, t, 0.001, 0.0, &fit.c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: t[2*i] >= t[2*i+1]");
}

}  // namespace

}  // namespace FITTER_test
