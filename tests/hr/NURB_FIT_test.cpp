// Cubic interpolation (every spacing, end condition and closure passes
// through its points), the end-condition rules, Hermite cubics, and lofts
// that pass through their curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hr/hr_capture.h"

namespace NURB_FIT_test {

namespace {

// Takes ownership of the malloc'ed arrays a fit function puts in the record. The zeroed start lets
// a refused call be cleaned up too, since free accepts null. Keep it in place and pass &n.c: a
// copy would share the pointers and free them twice.
struct OwnedNurb {
    HR_Nurb c = {};
    ~OwnedNurb()
    {
        std::free(c.cv);
        std::free(c.knot);
    }
};

// The surface counterpart, with one knot array to free per direction.
struct OwnedSrf {
    HR_NurbSrf s = {};
    ~OwnedSrf()
    {
        std::free(s.cv);
        std::free(s.knot[0]);
        std::free(s.knot[1]);
    }
};

// Seven uneven points in space.
const std::vector<double> kPoints = {0, 0, 0,  1, 0.2, 0.5, 2.5, 1, 0.3, 3, 2.5, -0.4,
                                     2, 4, 0,  0.5, 4.2, 1, -1, 3, 0.8};

// Largest coordinate error over the first count points of an interpolating cubic in space. Order 4
// puts two knots before the domain start, so point i is met at knot[i + 2], and the domain starts
// at knot[2].
double MaxMiss(const HR_Nurb& c, const std::vector<double>& pts, int count)
{
    double miss = 0.0;
    for (int i = 0; i < count; i++) {
        double P[3];
        // The evaluator returns the index of the span it used, so a negative value means failure.
        EXPECT_GE(HR_EvNurbPoint(&c, 0, c.knot[i + 2], P), 0);
        for (int k = 0; k < 3; k++)
            miss = std::fmax(miss, std::fabs(P[k] - pts[3 * i + k]));
    }
    return miss;
}

// Runs 400 combinations: 3 closures, 5 spacings, 8 end conditions and 4 point counts, less the 80
// closed ones with two points. The end vectors are passed for each method, though the argument
// check requires them just from method 3 on.
TEST(NURB_FIT, InterpolationPassesThroughPoints)
{
    const double V0[3] = {1, 1, 0}, V1[3] = {0, -1, 2};
    for (int closed = 0; closed <= 2; closed++)
        for (double uniformity : {0.0, 0.5, 1.0, -0.5, 0.3})
            for (int method = 0; method <= 7; method++)
                for (int count : {2, 3, 4, 7}) {
                    // A closed curve needs three points; InterpolationChecks covers the refusal.
                    if (closed && count < 3)
                        continue;
                    // Zeroing matters: with aKnot, cv and bKnotsAreSet clear, the call supplies
                    // its own arrays and parameters.
                    HR_InterpInput in = {};
                    in.uniformity = uniformity;
                    in.aPoint = kPoints.data();
                    in.dim = 3;
                    in.count = count;
                    in.is_closed = closed;
                    in.method[0] = in.method[1] = method;
                    in.aEndVector[0] = const_cast<double*>(V0);
                    in.aEndVector[1] = const_cast<double*>(V1);
                    // Declared inside the innermost loop so that each result is freed before the
                    // next combination.
                    OwnedNurb n;
                    ASSERT_EQ(HR_InterpolateNurb(&in, &n.c), 0);
                    // A cubic has three more vertices than spans. Seven open points give 6 spans
                    // and 9 vertices; closing adds a seventh span back to the start, hence 10.
                    EXPECT_EQ(n.c.cv_count, count + 2 + (closed ? 1 : 0));
                    EXPECT_LE(MaxMiss(n.c, kPoints, count), 1e-12)
                        << "closed " << closed << " uniformity " << uniformity << " method "
                        << method << " count " << count;
                    // Closure 1 must end on the first point bit for bit, so this compares without
                    // a tolerance, unlike the check above.
                    if (closed == 1) {
                        double P[3];
                        HR_EvNurbEndPoint(&n.c, P);
                        for (int k = 0; k < 3; k++)
                            EXPECT_EQ(P[k], kPoints[k]);
                    }
                }
}

// A knot span is the distance between neighbouring points raised to 1 - uniformity. The distances
// here are 4 and 9, whose roots are whole: uniformity 0.5 gives spans 2 and 3, so knots 0, 2, 5,
// and uniformity -1 gives 16 and 81, so 0, 16, 97.
TEST(NURB_FIT, KnotSpacings)
{
    const double pts[] = {0, 0, 4, 0, 4, 9};
    const struct {
        double uniformity;
        double k[3];
    } cases[] = {{1.0, {0, 1, 2}}, {0.0, {0, 4, 13}}, {0.5, {0, 2, 5}}, {-1.0, {0, 16, 97}}};
    for (const auto& c : cases) {
        double k[3];
        ASSERT_EQ(HR_GetInterpKnots(3, 2, 0, pts, 1.0 - c.uniformity, 0, k), 0);
        for (int i = 0; i < 3; i++)
            EXPECT_DOUBLE_EQ(k[i], c.k[i]) << c.uniformity;
    }
    // Rational points are measured divided by their weights; closing span.
    const double rat[] = {0, 0, 1, 6, 0, 2, 6, 8, 2};
    // Divided by their weights the points are (0,0), (3,0) and (3,4). The spans are therefore 3
    // and 4, and the closed flag adds a fourth knot for the way back, of length 5.
    double k[4];
    ASSERT_EQ(HR_GetInterpKnots(3, 2, 1, rat, 1.0, 1, k), 0);
    EXPECT_DOUBLE_EQ(k[1], 3);
    EXPECT_DOUBLE_EQ(k[2], 7);
    EXPECT_DOUBLE_EQ(k[3], 7 + 5);
}

TEST(NURB_FIT, EndConditionRules)
{
    // Two points: conditions below 3 place vertex 1 a third of the way.
    const double two[6] = {0, 0, 0, 3, 6, 9};
    for (int method = 0; method <= 2; method++) {
        HR_InterpInput in = {};
        in.aPoint = two;
        in.dim = 3;
        in.count = 2;
        in.method[0] = in.method[1] = method;
        OwnedNurb n;
        ASSERT_EQ(HR_InterpolateNurb(&in, &n.c), 0);
        // The vertices lie at 0, 1/3, 2/3 and 1 of the way from (0,0,0) to (3,6,9).
        const double expect[12] = {0, 0, 0, 1, 2, 3, 2, 4, 6, 3, 6, 9};
        for (int i = 0; i < 12; i++)
            EXPECT_DOUBLE_EQ(n.c.cv[i], expect[i]) << method;
    }
    // Three points: condition 2 acts as condition 0.
    OwnedNurb a, b;
    HR_InterpInput in = {};
    in.aPoint = kPoints.data();
    in.dim = 3;
    in.count = 3;
    in.method[0] = in.method[1] = 2;
    ASSERT_EQ(HR_InterpolateNurb(&in, &a.c), 0);
    in.method[0] = in.method[1] = 0;
    ASSERT_EQ(HR_InterpolateNurb(&in, &b.c), 0);
    // Three points give five vertices of three coordinates. Exact equality is meant: both
    // conditions have to lead to the same arithmetic.
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(a.c.cv[i], b.c.cv[i]);
    // Vector conditions set vertex 1 and the one before the last.
    double cv[12] = {0, 0, 0, 9, 9, 9, 9, 9, 9, 6, 0, 0}, knot[6] = {0, 0, 0, 1, 1, 1};
    const double V[3] = {1, 2, 2};
    // Expected neighbours of the end vertices (0,0,0) and (6,0,0) for V = (1,2,2). Method 3 steps
    // 2V inwards from either end. Method 4 steps V/3 inwards, which over the unit knot span makes
    // the end derivative 3 * V/3 = V. Methods 5 and 6 add and subtract V at both ends, and method
    // 7 takes V itself as the vertex.
    const struct {
        int method;
        double start[3], end[3];
    } cases[] = {
        {3, {2, 4, 4}, {4, -4, -4}}, {4, {1.0 / 3, 2.0 / 3, 2.0 / 3}, {6 - 1.0 / 3, -2.0 / 3, -2.0 / 3}},
        {5, {1, 2, 2}, {7, 2, 2}},   {6, {-1, -2, -2}, {5, -2, -2}},
        {7, {1, 2, 2}, {1, 2, 2}},
    };
    for (const auto& c : cases) {
        // The first argument picks the end: 0 start, 1 end, 2 both. Vertices 1 and 2 still hold
        // the previous case's values here, so the results must not depend on them.
        ASSERT_EQ(HR_SetInterpEndCondition(0, c.method, V, 3, 4, cv, knot), 0);
        ASSERT_EQ(HR_SetInterpEndCondition(1, c.method, V, 3, 4, cv, knot), 0);
        for (int i = 0; i < 3; i++) {
            EXPECT_DOUBLE_EQ(cv[3 + i], c.start[i]) << c.method;
            EXPECT_DOUBLE_EQ(cv[6 + i], c.end[i]) << c.method;
        }
    }
    HrCapture cap;
    // With a vector condition a single vector cannot serve both ends, so asking for both in one
    // call is refused.
    EXPECT_EQ(HR_SetInterpEndCondition(2, 5, V, 3, 4, cv, knot), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: method >= 3 && bDoStart && bDoEnd");
    EXPECT_EQ(HR_SetInterpEndCondition(0, 3, nullptr, 3, 4, cv, knot), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(),
              "ILLEGAL INPUT: method < 0 || method > 7 || (method >= 3 && !aEndVector)");
}

TEST(NURB_FIT, InterpolationChecks)
{
    HrCapture cap;
    OwnedNurb n;
    HR_InterpInput in = {};
    in.aPoint = kPoints.data();
    in.dim = 3;
    in.count = 2;
    in.is_closed = 1;
    EXPECT_EQ(HR_InterpolateNurb(&in, &n.c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: is_closed && count < 3");
    // count is still 2, which breaks the closed-curve rule as well; the message expected shows
    // that the range check comes first.
    in.is_closed = 3;
    EXPECT_EQ(HR_InterpolateNurb(&in, &n.c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(),
              "ILLEGAL INPUT: dim < 1 || count < 2 || !aPoint || is_closed < 0 || is_closed > 2");
    in.is_closed = 0;
    in.bKnotsAreSet = 1;
    EXPECT_EQ(HR_InterpolateNurb(&in, &n.c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: pInput->bKnotsAreSet && !pInput->aKnot");
    EXPECT_EQ(HR_InterpolateNurb(nullptr, &n.c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !pInput");
    // Buffers and preset parameters are taken over.
    double* knot = static_cast<double*>(std::malloc(sizeof(double) * 7));
    // Three points need 5 vertices, so 15 doubles here and 5 + 4 - 2 = 7 knots above. Both arrays
    // must come from malloc because OwnedNurb will free them.
    double* cv = static_cast<double*>(std::malloc(sizeof(double) * 15));
    // Just the three interpolation parameters are preset, from index 2 on. The knots outside the
    // domain are filled in by the call, as the check of knot[6] shows. bKnotsAreSet is still 1
    // from above.
    knot[2] = 0;
    knot[3] = 2;
    knot[4] = 3;
    in.count = 3;
    in.aKnot = knot;
    in.cv = cv;
    ASSERT_EQ(HR_InterpolateNurb(&in, &n.c), 0);
    EXPECT_EQ(n.c.knot, knot);
    EXPECT_EQ(n.c.cv, cv);
    // The input gives up its pointers, which leaves n as the sole owner and the arrays freed once.
    EXPECT_EQ(in.aKnot, nullptr);
    EXPECT_EQ(in.cv, nullptr);
    EXPECT_EQ(knot[6], 3.0);
    EXPECT_LE(MaxMiss(n.c, kPoints, 3), 1e-12);
}

TEST(NURB_FIT, CubicThroughPoints)
{
    for (int end_type = 0; end_type <= 2; end_type++)
        for (int style : {0, 1, 2})
            for (int count : {2, 3, 5, 7}) {
                // Both closed end types need at least three points; the two-point refusals are
                // checked below.
                if (end_type && count < 3)
                    continue;
                OwnedNurb n;
                ASSERT_EQ(HR_CubicNurbThroughPoints(3, count, kPoints.data(), end_type, nullptr,
                                                    nullptr, style, &n.c),
                          0);
                EXPECT_EQ(n.c.cv_count, count + 2 + (end_type ? 1 : 0));
                EXPECT_LE(MaxMiss(n.c, kPoints, count), 1e-12)
                    << end_type << " " << style << " " << count;
            }
    // Three collinear, evenly spaced points with chord knots: a straight
    // line at constant speed.
    const double line[9] = {1, 1, 1, 3, 2, 3, 5, 3, 5};
    OwnedNurb l;
    ASSERT_EQ(HR_CubicNurbThroughPoints(3, 3, line, 0, nullptr, nullptr, 1, &l.c), 0);
    // The step (2,1,2) has length 3, so the chord knots are 0, 3, 6 and the speed is 1. The
    // parameters sample both spans: at t = 4.2 the first coordinate is 1 + 8.4/3 = 3.8.
    for (double t : {0.5, 1.7, 4.2, 5.9}) {
        double P[3];
        HR_EvNurbPoint(&l.c, 0, t, P);
        EXPECT_NEAR(P[0], 1 + 2 * t / 3, 1e-14);
        EXPECT_NEAR(P[1], 1 + t / 3, 1e-14);
        EXPECT_NEAR(P[2], 1 + 2 * t / 3, 1e-14);
    }
    // Two points: one cubic Bezier.
    OwnedNurb two;
    ASSERT_EQ(HR_CubicNurbThroughPoints(3, 2, line, 0, nullptr, nullptr, 1, &two.c), 0);
    EXPECT_EQ(two.c.cv_count, 4);
    // Bad input and coincident neighbours.
    OwnedNurb bad;
    EXPECT_EQ(HR_CubicNurbThroughPoints(3, 2, line, 1, nullptr, nullptr, 1, &bad.c), -1);
    EXPECT_EQ(HR_CubicNurbThroughPoints(3, 2, line, 2, nullptr, nullptr, 1, &bad.c), -1);
    // A closed curve has no free ends, so a tangent at either one is refused, here tried once with
    // each closed type.
    const double T[3] = {1, 0, 0};
    EXPECT_EQ(HR_CubicNurbThroughPoints(3, 3, line, 2, T, nullptr, 1, &bad.c), -1);
    EXPECT_EQ(HR_CubicNurbThroughPoints(3, 3, line, 1, nullptr, T, 1, &bad.c), -1);
    // Points 1 and 2 coincide. Spacings that measure distance would get an empty knot span there
    // and return -2, while style 0 does not measure and succeeds below.
    const double twice[12] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 0, 0};
    for (int style : {1, 2})
        EXPECT_EQ(HR_CubicNurbThroughPoints(3, 4, twice, 0, nullptr, nullptr, style, &bad.c), -2);
    // The refused calls above must leave no array behind in the record.
    EXPECT_EQ(bad.c.cv, nullptr);
    OwnedNurb uniform;
    EXPECT_EQ(HR_CubicNurbThroughPoints(3, 4, twice, 0, nullptr, nullptr, 0, &uniform.c), 0);
    // Given end tangents are the end derivatives of the curve.
    OwnedNurb tan;
    const double D0[3] = {0, 2, 0}, D1[3] = {1, 1, 1};
    ASSERT_EQ(HR_CubicNurbThroughPoints(3, 4, kPoints.data(), 0, D0, D1, 1, &tan.c), 0);
    double P[3], D[3];
    // The derivative is taken from inside the domain: side 1 at its start knot[2], and side -1 at
    // its end knot[cv_count - 1], which is knot[5] for these four points.
    HR_EvNurb1Der(&tan.c, 0, tan.c.knot[2], 1, P, D);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(D[k], D0[k], 1e-13);
    HR_EvNurb1Der(&tan.c, 0, tan.c.knot[tan.c.cv_count - 1], -1, P, D);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(D[k], D1[k], 1e-13);
}

TEST(NURB_FIT, HermiteCubic)
{
    // Values and derivatives of sin at 0, 1, 2.5 (inner parameter twice).
    const double t[3] = {0, 1, 2.5};
    // Order 4 with 6 vertices takes 8 knots. The double knot at 1 leaves the curve just once
    // differentiable there, which is what lets value and derivative be prescribed at that
    // parameter.
    double knot[8] = {0, 0, 0, 1, 1, 2.5, 2.5, 2.5};
    double cv[6];
    // cv goes in as pairs of value and derivative, one pair per parameter, and comes back holding
    // the vertices in the same array.
    for (int k = 0; k < 3; k++) {
        cv[2 * k] = std::sin(t[k]);
        cv[2 * k + 1] = std::cos(t[k]);
    }
    ASSERT_EQ(HR_CubicNurbFromHermite(1, 6, knot, cv), 0);
    HR_Nurb c = {1, 0, 4, 6, cv, knot};
    for (int k = 0; k < 3; k++)
        for (int side : {-1, 1}) {
            // Skip the sides that face out of the domain; the inner parameter is tested from both,
            // where the two cubic pieces must agree.
            if ((k == 0 && side < 0) || (k == 2 && side > 0))
                continue;
            double P, D;
            HR_EvNurb1Der(&c, 0, t[k], side, &P, &D);
            EXPECT_NEAR(P, std::sin(t[k]), 1e-14) << k;
            EXPECT_NEAR(D, std::cos(t[k]), 1e-14) << k << " side " << side;
        }
    // Vertices come from pairs of value and derivative, so an odd count is refused.
    EXPECT_EQ(HR_CubicNurbFromHermite(1, 5, knot, cv), -1);
}

TEST(NURB_FIT, BezierPointsHelpers)
{
    const double P0[2] = {0, 0}, P1[2] = {1, 1}, P2[2] = {4, 0}, P3[2] = {6, 3};
    double C[2];
    EXPECT_EQ(HR_GetQuadBezCVFrom3Points(2, P0, P1, P2, 0.25, C), 0);
    // The quadratic through C at 0.25 is P1.
    EXPECT_NEAR(0.5625 * P0[1] + 0.375 * C[1] + 0.0625 * P2[1], 1.0, 1e-15);
    // At parameter 0 a quadratic is at P0 whatever its middle vertex is, so no C can bring it to
    // P1.
    EXPECT_EQ(HR_GetQuadBezCVFrom3Points(2, P0, P1, P2, 0.0, C), HR_ILLEGAL_INPUT);
    EXPECT_EQ(C[0], 2.0);
    double B1[2], B2[2];
    EXPECT_EQ(HR_GetCubicBezCVsFrom4Points(2, P0, P1, P2, P3, 0.3, 0.6, B1, B2), 0);
    // Coordinate i of the cubic Bezier with ends P0 and P3 and the two solved inner vertices,
    // written out in Bernstein form so that the check does not use the library's evaluator.
    auto at = [&](double u, int i) {
        const double s = 1 - u;
        return s * s * s * P0[i] + 3 * u * s * s * B1[i] + 3 * u * u * s * B2[i] + u * u * u * P3[i];
    };
    EXPECT_NEAR(at(0.3, 0), 1.0, 1e-14);
    EXPECT_NEAR(at(0.6, 1), 0.0, 1e-14);
    // Equal parameters would ask one curve point to be both P1 and P2. The call reports this but
    // still fills the inner vertices with thirds of the way from P0 to P3: 2 and 4 between 0 and
    // 6.
    EXPECT_EQ(HR_GetCubicBezCVsFrom4Points(2, P0, P1, P2, P3, 0.5, 0.5, B1, B2), HR_ILLEGAL_INPUT);
    EXPECT_EQ(B1[0], 2.0);
    EXPECT_EQ(B2[0], 4.0);
}

// Quadratic curves in the plane z = 2 i, sharing their knots.
struct Curves {
    // The members point into one another: c into cv and knot, p into c. A copied object would
    // still refer to the original's arrays, so build it in place.
    std::vector<std::vector<double>> cv;
    std::vector<double> knot{0, 0, 1, 2, 2};
    std::vector<HR_Nurb> c;
    std::vector<HR_Nurb*> p;
    explicit Curves(int count)
    {
        // Both vectors get their final size before an address is taken, since growing them later
        // would move the elements. For the same reason a record is filled after its 12 coordinates
        // have been pushed.
        cv.resize(count);
        c.resize(count);
        for (int i = 0; i < count; i++) {
            for (int j = 0; j < 4; j++) {
                cv[i].push_back(j + 0.3 * i * i);
                cv[i].push_back(std::cos(i + j));
                cv[i].push_back(2.0 * i + 0.1 * j);
            }
            c[i] = {3, 0, 3, 4, cv[i].data(), knot.data()};
        }
        for (auto& x : c)
            p.push_back(&x);
    }
};

// The loft at each curve's parameter reproduces that curve's vertices.
TEST(NURB_FIT, CubicLoftThroughCurves)
{
    for (int closed = 0; closed <= 2; closed++)
        for (int count : {2, 3, 5}) {
            if (closed && count < 3)
                continue;
            Curves cs(count);
            HR_LoftInput in = {};
            in.apNurb = cs.p.data();
            in.count = count;
            in.is_closed = closed;
            OwnedSrf s;
            ASSERT_EQ(HR_LoftNurb(&in, &s.s), 0);
            // The curves become rows along direction 0, which follows the vertex count of point
            // interpolation; direction 1 keeps the order 3 of the curves.
            EXPECT_EQ(s.s.cv_count[0], count + 2 + (closed ? 1 : 0));
            EXPECT_EQ(s.s.order[1], 3);
            for (int i = 0; i < count; i++) {
                std::vector<double> line(12);
                // Holding direction 0 at curve i's parameter, again knot[i + 2], gives the 4
                // vertices of that row, 12 doubles to compare with the input.
                ASSERT_EQ(HR_GetNurbSrfIsoCurveCVs(&s.s, 1, s.s.knot[0][i + 2], 0, 3, line.data()),
                          0);
                for (int k = 0; k < 12; k++)
                    EXPECT_NEAR(line[k], cs.cv[i][k], 1e-12) << closed << " " << count << " " << i;
            }
        }
    // Two curves: the inner rows a third of the way from each end.
    Curves two(2);
    HR_LoftInput in = {};
    in.apNurb = two.p.data();
    in.count = 2;
    OwnedSrf s;
    ASSERT_EQ(HR_LoftNurb(&in, &s.s), 0);
    EXPECT_EQ(s.s.cv_count[0], 4);
    for (int k = 0; k < 12; k++) {
        // A row takes 12 doubles, so row 1 starts at index 12 and row 2 at 24. These are the
        // two-point end conditions applied vertex by vertex.
        EXPECT_DOUBLE_EQ(s.s.cv[12 + k], (2 * two.cv[0][k] + two.cv[1][k]) / 3);
        EXPECT_DOUBLE_EQ(s.s.cv[24 + k], (two.cv[0][k] + 2 * two.cv[1][k]) / 3);
    }
    HrCapture cap;
    in.count = 1;
    OwnedSrf refused;  // a loft clears its record first: s keeps its arrays
    EXPECT_EQ(HR_LoftNurb(&in, &refused.s), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: count < 2 || !apNurb || !pNurbSrf || is_closed < 0 "
                               "|| is_closed > 2");
}

TEST(NURB_FIT, RuledLoft)
{
    Curves cs(3);
    HR_LoftInput in = {};
    in.apNurb = cs.p.data();
    // Of the three curves the first two are used here; the closed loft below takes the third as
    // well.
    in.count = 2;
    OwnedSrf s;
    ASSERT_EQ(HR_RuledLoftNurb(&in, &s.s), 0);
    EXPECT_EQ(s.s.order[0], 2);
    EXPECT_EQ(s.s.knot[0][0], 0.0);
    // With uniformity 0 the knot span between two curves is the largest distance between
    // corresponding vertices, so d2 collects the greatest squared one.
    double d2 = 0;
    for (int j = 0; j < 4; j++) {
        double e = 0;
        for (int k = 0; k < 3; k++)
            e += std::pow(cs.cv[1][3 * j + k] - cs.cv[0][3 * j + k], 2);
        d2 = std::fmax(d2, e);
    }
    EXPECT_DOUBLE_EQ(s.s.knot[0][1], std::sqrt(d2));
    // Closed, three curves: four rows, the last the first again; uniform.
    OwnedSrf c;
    in.count = 3;
    in.is_closed = 1;
    in.uniformity = 1;
    ASSERT_EQ(HR_RuledLoftNurb(&in, &c.s), 0);
    EXPECT_EQ(c.s.cv_count[0], 4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(c.s.knot[0][i], i);
    // The closing row is row 3, at index 3 * 12 = 36, and must repeat the first curve exactly.
    for (int k = 0; k < 12; k++)
        EXPECT_EQ(c.s.cv[36 + k], cs.cv[0][k]);
    HrCapture cap;
    in.count = 2;
    OwnedSrf refused;  // a loft clears its record first: c keeps its arrays
    EXPECT_EQ(HR_RuledLoftNurb(&in, &refused.s), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: is_closed && count < 3");
}

// Values taken at the Greville abscissae of a curve solve back to its own
// vertices: open and rational (weights kept, values Euclidean), and periodic
// (the repeated vertices copied from the solved ones).
TEST(NURB_FIT, GrevilleInterpolateRecoversVertices)
{
    const double knot[8] = {0, 0, 0, 1, 2, 3, 3, 3};
    // The averages of three consecutive knots, one per vertex: (0+0+1)/3 = 1/3, (0+1+2)/3 = 1,
    // (1+2+3)/3 = 2, (2+3+3)/3 = 8/3.
    const double gt[6] = {0, 1.0 / 3, 1, 2, 8.0 / 3, 3};
    for (int is_rat = 0; is_rat <= 1; is_rat++) {
        const int cvdim = 2 + is_rat;
        std::vector<double> V;
        for (int i = 0; i < 6; i++) {
            // Rational vertices are stored multiplied by their weight, with the weight last.
            const double w = is_rat ? 1.0 + 0.25 * i : 1.0;
            V.push_back(w * i);
            V.push_back(w * std::cos(i));
            if (is_rat)
                V.push_back(w);
        }
        HR_Nurb c = {2, is_rat, 4, 6, V.data(), const_cast<double*>(knot)};
        // Starting from a copy of V leaves the weights in place: the evaluation below overwrites
        // just the two coordinates of an entry with the curve point, and the solve needs both.
        std::vector<double> cv = V;
        for (int i = 0; i < 6; i++)
            ASSERT_GE(HR_EvNurbPoint(&c, 0, gt[i], cv.data() + i * cvdim), 0);
        ASSERT_EQ(HR_GrevilleInterpolate(2, is_rat, 4, 6, cv.data(), knot, 0, 0, 5, gt), 0);
        for (size_t k = 0; k < cv.size(); k++)
            EXPECT_NEAR(cv[k], V[k], 1e-12) << "rational " << is_rat << " entry " << k;
    }
    // Periodic cubic on the uniform knots 0 .. 8, domain 2 .. 6: vertices
    // 4, 5, 6 repeat 0, 1, 2; vertices 1 .. 4 are solved.
    const double pknot[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const double P[4][2] = {{0, 0}, {2, -1}, {3, 2}, {-1, 3}};
    std::vector<double> V;
    for (int i = 0; i < 7; i++) {
        V.push_back(P[i % 4][0]);
        V.push_back(P[i % 4][1]);
    }
    HR_Nurb pc = {2, 0, 4, 7, V.data(), const_cast<double*>(pknot)};
    // Indexed by vertex, so entry 0 is a filler outside the solved range 1 to 4. The values stop
    // at 5 because the domain end 6 is the same curve point as its start 2.
    const double pg[5] = {0, 2, 3, 4, 5};
    // The filler 99 stays in vertices 0, 5 and 6, which get no sample. The comparison below then
    // passes only if the solve has written them from vertices 4, 1 and 2.
    std::vector<double> cv(V.size(), 99.0);
    for (int i = 1; i <= 4; i++)
        ASSERT_GE(HR_EvNurbPoint(&pc, 0, pg[i], cv.data() + 2 * i), 0);
    ASSERT_EQ(HR_GrevilleInterpolate(2, 0, 4, 7, cv.data(), pknot, 1, 1, 4, pg), 0);
    for (size_t k = 0; k < cv.size(); k++)
        EXPECT_NEAR(cv[k], V[k], 1e-12) << "periodic entry " << k;
    // A parameter outside the knots, and the argument checks.
    const double outside[6] = {0, 0.5, 1, 2, 2.5, 4};
    // The last parameter, 4, lies beyond the last knot, 3.
    cv = V;
    EXPECT_EQ(HR_GrevilleInterpolate(2, 0, 4, 6, cv.data(), knot, 0, 0, 5, outside), -1);
    HrCapture cap;
    // Starting at vertex 0, the last solved one would have to be 0 + 7 - 4 = 3, not 4.
    EXPECT_EQ(HR_GrevilleInterpolate(2, 0, 4, 7, cv.data(), pknot, 1, 0, 4, pg),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: cv0 < 0 || cv0 > order-2 || cv1 != cv0+cv_count-order");
    // Here entries 1 and 4 are the domain ends 2 and 6, one and the same point of a periodic
    // curve, which would leave one condition too few for four unknown vertices.
    const double ends[5] = {0, 2, 3, 4, 6};
    EXPECT_EQ(HR_GrevilleInterpolate(2, 0, 4, 7, cv.data(), pknot, 1, 1, 4, ends),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(),
              "ILLEGAL INPUT: gt[cv0] == knot[order-2] && gt[cv1] == knot[cv_count-1]");
}

// Each curve is copied as a row of the first curve's size: a missing
// curve or one with fewer vertices (read past its array before) is refused
// by both lofts.
TEST(NURB_FIT, LoftsRefuseIncompatibleCurves)
{
    Curves cs(3);
    const char* text = "ILLEGAL INPUT: !pNurb || !pNurb->cv || pNurb->dim != first->dim || "
                       "pNurb->is_rat != first->is_rat || pNurb->cv_count != first->cv_count";
    HR_LoftInput in = {};
    in.apNurb = cs.p.data();
    in.count = 3;
    HrCapture cap;
    // One defect per pass: a vertex count of 3, then a dimension of 2, both in the last curve,
    // then a null middle pointer. The assignments also restore what the pass before had changed,
    // so the defects do not add up.
    for (int bad = 0; bad < 3; bad++) {
        cs.c[2].cv_count = bad == 0 ? 3 : 4;
        cs.c[2].dim = bad == 1 ? 2 : 3;
        cs.p[1] = bad == 2 ? nullptr : &cs.c[1];
        OwnedSrf s;
        EXPECT_EQ(HR_LoftNurb(&in, &s.s), HR_ILLEGAL_INPUT) << bad;
        EXPECT_EQ(cap.LastError(), text);
        EXPECT_EQ(HR_RuledLoftNurb(&in, &s.s), HR_ILLEGAL_INPUT) << bad;
        EXPECT_EQ(cap.LastError(), text);
    }
}

}  // namespace

}  // namespace NURB_FIT_test
