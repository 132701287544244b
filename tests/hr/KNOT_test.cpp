// Knot vectors, span search, knot insertion, trimming and seams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hr/hr_capture.h"
#include "hr/hr_heap.h"
#include "hr/hr_ref.h"

namespace KNOT_test {

namespace {

// The clamped cubic of the tests: knots 0 0 0 1 2 2 2, 5 vertices in 2-D.
const std::vector<double> kCubicKnots = {0, 0, 0, 1, 2, 2, 2};
// Ten numbers for five 2-D vertices. Together with the 7 knots this fits the rule knot count =
// order + cv_count - 2 = 4 + 5 - 2.
const std::vector<double> kCubicCVs = {0, 0, 1, 2, 2, -1, 3, 1, 4, 0};

// The curve must be the same at many parameters of the domain.
void ExpectSameCurve(const HR_Nurb& a, const HR_Nurb& b, double t0, double t1, double tol)
{
    // Samples 41 parameters with both ends included, so a and b must both be defined on the whole
    // of t0 to t1. The tolerance is absolute.
    for (int i = 0; i <= 40; i++) {
        const double t = t0 + (t1 - t0) * i / 40.0;
        const auto P = Point(a, t), Q = Point(b, t);
        for (int k = 0; k < a.dim; k++)
            EXPECT_NEAR(P[k], Q[k], tol) << "t=" << t;
    }
}

}  // namespace

// Knots 0 0 0 1 2 2 2, order 4: side matters only at an interior knot;
// t outside the domain clamps to an end span; the hint gives the same answers.
TEST(KNOT, GetKnotSpanAtKnots) {
    // The domain runs from knot[order-2] to knot[cv_count-1], here 0 to 2, and span s lies between
    // knot[s+2] and knot[s+3]. At t = 1 side +1 gives span 1 and side -1 gives span 0.
    const double knot[] = {0, 0, 0, 1, 2, 2, 2};
    const struct { double t; int side, span; } cases[] = {
        {1, +1, 1}, {1, -1, 0}, {0, -1, 0}, {0, +1, 0}, {2, +1, 1}, {2, -1, 1},
        {-5, +1, 0}, {7, -1, 1}, {7, +1, 1}, {0.5, -1, 0}, {1.5, +1, 1}};
    // Hint 2 is one past the last span, so a hint out of range must do no harm either.
    for (const auto& c : cases)
        for (int hint = 0; hint <= 2; hint++) {
            int span = -1;
            EXPECT_EQ(HR_GetKnotSpan(4, 5, knot, c.t, c.side, hint, &span), HR_SUCCESS);
            EXPECT_EQ(span, c.span) << "t=" << c.t << " side=" << c.side << " hint=" << hint;
        }
}

// Repeated interior knots: the span found is never empty, from either side.
TEST(KNOT, GetKnotSpanSkipsEmptySpans) {
    // Span s lies between knot[s+1] and knot[s+2], so spans 1 and 2 are empty. At t = 1 the search
    // steps over them: to span 3 from the right and to span 0 from the left. Hints 1 and 2 start
    // on the empty ones.
    const double knot[] = {0, 0, 1, 1, 1, 2, 3, 3};  // order 3, cv_count 7
    const struct { double t; int side, span; } cases[] = {
        {1, +1, 3}, {1, -1, 0}, {0.5, -1, 0}, {2, -1, 3}, {2, +1, 4}, {2.5, +1, 4}};
    for (const auto& c : cases)
        for (int hint = 0; hint <= 4; hint++) {
            int span = -1;
            HR_GetKnotSpan(3, 7, knot, c.t, c.side, hint, &span);
            EXPECT_EQ(span, c.span) << "t=" << c.t << " side=" << c.side << " hint=" << hint;
        }
}

// The result is the last index i with k[i] <= t, so a repeated knot gives its last copy: t = 1
// gives 3. Before the first knot it is -1, and past the last knot it is the count 7, while t equal
// to the last knot still gives 6.
TEST(KNOT, SearchKnots) {
    const double k[] = {0, 0, 1, 1, 2, 3, 3};
    const struct { double t; int i; } cases[] = {
        {-1, -1}, {0, 1}, {0.5, 1}, {1, 3}, {1.5, 3}, {2, 4}, {2.9, 4}, {3, 6}, {4, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(HR_SearchKnots(k, 7, c.t), c.i) << c.t;
}

TEST(KNOT, SetKnotDomainKeepsEndsExact) {
    std::vector<double> k = kCubicKnots;
    // Maps the domain 0 to 2 linearly onto 10 to 20, so the interior knot 1 goes to 15.
    ASSERT_EQ(HR_SetKnotDomain(10, 20, 4, 5, k.data()), HR_SUCCESS);
    EXPECT_EQ(k, (std::vector<double>{10, 10, 10, 15, 20, 20, 20}));
    // An awkward scale still hits both ends exactly.
    k = {0.1, 0.1, 0.3, 0.7, 0.7};
    ASSERT_EQ(HR_SetKnotDomain(1.0 / 3.0, 2.0 / 7.0 + 5, 3, 4, k.data()), HR_SUCCESS);
    // Compared without a tolerance: for order 3 and 4 vertices the domain ends are k[1] and k[3],
    // and rounding in the scaling must not move them.
    EXPECT_EQ(k[1], 1.0 / 3.0);
    EXPECT_EQ(k[3], 2.0 / 7.0 + 5);

    HrCapture capture;
    EXPECT_EQ(HR_SetKnotDomain(1, 1, 4, 5, k.data()), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: t0 == t1 || order < 2 || cv_count < order || !knot");
    // A domain of zero length cannot be scaled, as the map would divide by k1 - k0.
    std::vector<double> flat = {1, 1, 1, 1};
    EXPECT_EQ(HR_SetKnotDomain(0, 1, 3, 3, flat.data()), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: k0 == k1");
}

TEST(KNOT, KnotTolerance) {
    HrCapture capture;
    double tol = -1;
    const double a[] = {0, 0, 1, 1};
    EXPECT_EQ(HR_GetKnotTolerance(3, 3, a, &tol), 0);
    // For the domain 0 to 1 the tolerance is twice the spacing of doubles at 1, about 4.4e-16.
    EXPECT_EQ(tol, 2 * std::ldexp(1.0, -52));
    const double b[] = {1, 1, 1, 1};
    EXPECT_EQ(HR_GetKnotTolerance(3, 3, b, &tol), -2);
    EXPECT_EQ(capture.LastError(), "HR_GetKnotTolerance: all knots are equal.");
    const double c[] = {0, 2, 1};
    EXPECT_EQ(HR_GetKnotTolerance(2, 3, c, &tol), -1);
    EXPECT_EQ(capture.LastError(), "HR_GetKnotTolerance: decreasing knot vector.");
    // A failed call leaves 0 in the output and not the tolerance found by the first call.
    EXPECT_EQ(tol, 0.0);
    EXPECT_EQ(HR_GetKnotTolerance(2, 3, nullptr, &tol), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(),
              "ILLEGAL INPUT: order < 2 || cv_count < order || !aKnot || !pTolerance");
}

TEST(KNOT, MultiplicitySpanCountReverse) {
    const double k[] = {0, 0, 1, 1, 1, 2, 3, 3};
    // Any index within a run of equal knots gives the length of the whole run: index 3 is the
    // middle one of three. Indices outside the vector give 0.
    EXPECT_EQ(HR_GetKnotMultiplicity(8, k, 3), 3);
    EXPECT_EQ(HR_GetKnotMultiplicity(8, k, 5), 1);
    EXPECT_EQ(HR_GetKnotMultiplicity(8, k, 8), 0);
    EXPECT_EQ(HR_GetKnotMultiplicity(8, k, -1), 0);
    EXPECT_EQ(HR_GetSpanCount(3, 7, k), 3);  // 0..1, 1..2, 2..3
    EXPECT_EQ(HR_CountIncreases(k, 1), 0);
    std::vector<double> r = {0, 1, 2, 4, 7};
    // Reversal negates the values as well as turning their order, which keeps the vector
    // increasing: 7 at the end becomes -7 at the start.
    ASSERT_EQ(HR_ReverseKnots(3, 4, r.data()), 0);
    EXPECT_EQ(r, (std::vector<double>{-7, -4, -2, -1, 0}));
}

TEST(KNOT, PeriodicKnots) {
    std::vector<double> k = {0, 1, 2, 3, 4, 5, 6, 7};
    // For order 4 and 6 vertices the domain is k[2] = 2 to k[5] = 5, and the spacing outside it
    // must repeat the spacing inside.
    EXPECT_EQ(HR_IsPeriodicKnotVector(4, 6, k.data()), 1);
    for (int end : {0, 7}) {
        std::vector<double> bent = k;
        // Both end knots are pushed outwards, so the vector stays increasing and it is just the
        // period that breaks.
        bent[end] += end ? 0.5 : -0.5;
        EXPECT_EQ(HR_IsPeriodicKnotVector(4, 6, bent.data()), 0) << end;
    }
    // Re-making the end knots restores the period.
    std::vector<double> m = {-9, -9, 0, 1, 3, 6, 9, 9};
    // The domain 0 to 6 gives the period 6. The outer knots come from the interior ones: 1 - 6 =
    // -5, 3 - 6 = -3, 1 + 6 = 7 and 3 + 6 = 9. The old values -9 and 9 at the ends are ignored.
    ASSERT_EQ(HR_SetPeriodicKnots(4, 6, m.data()), 0);
    EXPECT_EQ(m, (std::vector<double>{-5, -3, 0, 1, 3, 6, 7, 9}));
    EXPECT_EQ(HR_IsPeriodicKnotVector(4, 6, m.data()), 1);
    EXPECT_EQ(HR_IsPeriodicKnotVector(2, 6, k.data()), 0);
}

// A cubic Bezier split at 1/2 to full multiplicity has a needless knot:
// one copy goes, the curve stays.
TEST(KNOT, RemoveRedundantKnots) {
    HR_Nurb c = HeapCurve(2, 0, 4, {0, 0, 1, 3, 3, 3, 4, 0}, {0, 0, 0, 1, 1, 1});
    HR_Nurb orig = {};
    // Insertion and removal change c in place, so a separate copy is kept to compare with. Both
    // own their arrays and are freed at the end.
    HR_CopyNurb(&c, &orig);
    ASSERT_EQ(HR_AddNurbKnot(&c, 1, 1, 3, 0.5), 0);
    ASSERT_EQ(c.cv_count, 7);
    ASSERT_EQ(HR_RemoveRedundantKnots(&c), 0);
    // The insertion added three vertices to the four of the Bezier curve; one knot and one vertex
    // go, which leaves 0.5 twice.
    EXPECT_EQ(c.cv_count, 6);
    EXPECT_EQ(c.knot[3], 0.5);
    EXPECT_EQ(c.knot[4], 0.5);
    ExpectSameCurve(c, orig, 0, 1, 1e-13);
    // A real corner stays.
    HR_Nurb v = HeapCurve(2, 0, 2, {0, 0, 1, 1, 2, 0}, {0, 1, 2});
    ASSERT_EQ(HR_RemoveRedundantKnots(&v), 0);
    EXPECT_EQ(v.cv_count, 3);
    FreeCurve(&c);
    FreeCurve(&orig);
    FreeCurve(&v);
}

// Inserting a knot to full multiplicity keeps the curve; again, nothing to add.
TEST(KNOT, AddNurbKnotKeepsCurve) {
    HR_Nurb c = HeapCurve(2, 0, 4, kCubicCVs, kCubicKnots);
    HR_Nurb orig = {};
    HR_CopyNurb(&c, &orig);
    // The multiplicity asked for is the total, not the number to add. The knot 1 is there once, so
    // two copies are inserted and the vertices go from 5 to 7.
    ASSERT_EQ(HR_AddNurbKnot(&c, 1, 1, 3, 1.0), 0);
    EXPECT_EQ(c.cv_count, 7);
    EXPECT_EQ(std::vector<double>(c.knot, c.knot + 9),
              (std::vector<double>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
    ExpectSameCurve(c, orig, 0, 2, 1e-14);
    // The joint vertex is the curve point there.
    const auto P = Point(orig, 1.0);
    // A knot of full multiplicity 3 makes the cubic pass through vertex 3, between the two pieces.
    EXPECT_NEAR(c.cv[3 * 2], P[0], 1e-15);
    EXPECT_NEAR(c.cv[3 * 2 + 1], P[1], 1e-15);
    // The result 1 means that the knot already has the multiplicity asked for; the curve is left
    // alone.
    EXPECT_EQ(HR_AddNurbKnot(&c, 1, 1, 3, 1.0), 1);
    EXPECT_EQ(c.cv_count, 7);
    FreeCurve(&c);
    FreeCurve(&orig);
}

// Rational and unclamped curves, insertion at new values and next to
// existing ones.
TEST(KNOT, AddNurbKnotRationalAndUnclamped) {
    // Vertices are homogeneous triples with weights 1, 0.8, 1 and 1. Inserting 0.3 twice takes the
    // 4 vertices to 6, and the second copy of 1.0 makes 7.
    HR_Nurb r = HeapCurve(2, 1, 3, {1, 0, 1, 0.8, 0.8, 0.8, 0, 1, 1, -1, 1, 1},
                          {0, 0, 1, 2, 2});
    HR_Nurb orig = {};
    HR_CopyNurb(&r, &orig);
    ASSERT_EQ(HR_AddNurbKnot(&r, 1, 1, 2, 0.3), 0);
    EXPECT_EQ(HR_AddNurbKnot(&r, 1, 1, 1, 1.0), 1);
    ASSERT_EQ(HR_AddNurbKnot(&r, 1, 1, 2, 1.0), 0);
    EXPECT_EQ(r.cv_count, 7);
    ExpectSameCurve(r, orig, 0, 2, 1e-14);

    // The knots are uniform and the ends not repeated, so the curve is defined on 2 to 4 and
    // compared on that part alone.
    HR_Nurb u = HeapCurve(1, 0, 4, {0, 1, 3, 2, 5}, {0, 1, 2, 3, 4, 5, 6});
    HR_Nurb uorig = {};
    HR_CopyNurb(&u, &uorig);
    ASSERT_EQ(HR_AddNurbKnot(&u, 1, 1, 2, 3.25), 0);
    EXPECT_EQ(u.cv_count, 7);
    ExpectSameCurve(u, uorig, 2, 4, 1e-14);
    FreeCurve(&r);
    FreeCurve(&orig);
    FreeCurve(&u);
    FreeCurve(&uorig);
}

TEST(KNOT, AddNurbKnotAtUnclampedStart) {
    HrCapture capture;
    HR_Nurb u = HeapCurve(1, 0, 4, {0, 1, 3, 2, 5}, {0, 1, 2, 3, 4, 5, 6});
    // At an end of the domain of an unclamped curve the choice is to leave the knot as it is or to
    // clamp with multiplicity 3. Multiplicity 1 is already there and gives 1; 2 lies between and
    // is refused.
    EXPECT_EQ(HR_AddNurbKnot(&u, 1, 1, 2, 2.0), -2);
    EXPECT_EQ(capture.LastError(),
              "HR_AddNurbKnot: Cannot add value knot[order-2] with mult < degree.");
    EXPECT_EQ(HR_AddNurbKnot(&u, 1, 1, 1, 2.0), 1);
    EXPECT_EQ(HR_AddNurbKnot(&u, 1, 1, 2, 4.0), -3);
    EXPECT_EQ(capture.LastError(),
              "HR_AddNurbKnot: Cannot add value knot[cv_count-1] with mult < degree.");
    // Full multiplicity at an end clamps it, the shape stays.
    HR_Nurb orig = {};
    HR_CopyNurb(&u, &orig);
    EXPECT_EQ(HR_AddNurbKnot(&u, 1, 1, 3, 2.0), 0);
    EXPECT_EQ(u.knot[0], 2.0);
    // Once clamped, the curve starts at its first vertex, and the two computations agree to the
    // last bit here.
    EXPECT_EQ(u.cv[0], Point(orig, 2.0)[0]);
    ExpectSameCurve(u, orig, 2, 4, 1e-14);
    FreeCurve(&u);
    FreeCurve(&orig);
}

TEST(KNOT, AddNurbKnotBadInput) {
    HrCapture capture;
    // The counter is compared with its earlier value, since other tests in the same run may have
    // raised it.
    const uint32_t before = HR_Counters.errors;
    EXPECT_EQ(HR_AddNurbKnot(nullptr, 1, 1, 1, 0.5), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !nurb || t_multiplicity < 1");
    EXPECT_EQ(HR_Counters.errors, before + 1);
    HR_Nurb c = HeapCurve(2, 0, 4, kCubicCVs, kCubicKnots);
    EXPECT_EQ(HR_AddNurbKnot(&c, 1, 1, 0, 0.5), HR_ILLEGAL_INPUT);
    EXPECT_EQ(HR_AddNurbKnot(&c, 1, 1, 1, 2.5), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: t > knot[cv_count-1]+tol");
    EXPECT_EQ(HR_AddNurbKnot(&c, 1, 1, 1, -0.5), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: t < knot[order-2]-tol");
    // A NaN compares false with both ends of the domain, so neither range message above would
    // catch it.
    EXPECT_EQ(HR_AddNurbKnot(&c, 1, 1, 1, NAN), HR_ILLEGAL_INPUT);
    // A shallow copy that shares its arrays with c. It is never freed itself; FreeCurve(&c)
    // releases them once.
    HR_Nurb broken = c;
    broken.order = 0;
    EXPECT_EQ(HR_AddNurbKnot(&broken, 1, 1, 1, 0.5), HR_ILLEGAL_INPUT);
    broken = c;
    broken.cv = nullptr;
    EXPECT_EQ(HR_AddNurbKnot(&broken, 1, 1, 1, 0.5), HR_ILLEGAL_INPUT);
    EXPECT_EQ(c.cv_count, 5);
    FreeCurve(&c);
}

// De Boor at a knot from both sides gives the two pieces' end vertices;
// span-to-Bezier conversion reproduces the span.
TEST(KNOT, ConvertSpanToBezier) {
    std::vector<double> cv = kCubicCVs, knot = {0, 1, 2, 3, 4, 5, 6};
    HR_Nurb c = hrref::Curve(2, 0, 4, 5, cv, knot);
    for (int s = 0; s <= 1; s++) {
        // Span s uses the four vertices from s on, eight numbers. They are copied because the
        // conversion overwrites them, and span 1 shares three of them with span 0.
        std::vector<double> v(cv.begin() + 2 * s, cv.begin() + 2 * s + 8);
        const double a = knot[s + 2], b = knot[s + 3];
        HR_ConvertSpanToBezier(2, 4, v.data(), knot.data() + s, a, b);
        HR_Bezier bez = {2, 0, 4, v.data()};
        for (double u : {0.0, 0.3, 0.5, 1.0}) {
            double P[2];
            HR_EvBezier(&bez, u, P);
            // The Bezier parameter u runs from 0 to 1 over the span a to b. Span 1 with u = 0.5 is
            // t = 3 + 0.5 * (4 - 3) = 3.5.
            const auto R = hrref::SpanPoint(c, s, a + u * (b - a));
            EXPECT_NEAR(P[0], R[0], 1e-14);
            EXPECT_NEAR(P[1], R[1], 1e-14);
        }
    }
    HrCapture capture;
    // For order 3 the span lies between knots 1 and 2, both equal to 1. De Boor would divide by
    // their difference, so the empty span gives -1.
    const double flat[] = {0, 1, 1, 2};
    std::vector<double> v(6);
    EXPECT_EQ(HR_EvdeBoor(2, 3, v.data(), flat, 1, 0, 1), -1);
    EXPECT_EQ(capture.LastError(), "HR_EvdeBoor: knots[degree-1] == knots[degree]");
}

TEST(KNOT, TrimNurb) {
    HR_Nurb c = HeapCurve(2, 0, 4, kCubicCVs, kCubicKnots);
    HR_Nurb orig = {};
    HR_CopyNurb(&c, &orig);
    // The side tells which part is kept: -1 the part before t, +1 the part after it. The cuts at
    // 1.5 and then 0.5 leave the domain 0.5 to 1.5.
    ASSERT_EQ(HR_TrimNurb(1.5, -1, &c), 0);
    double t0, t1;
    HR_GetNurbDomain(&c, &t0, &t1);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 1.5);
    ExpectSameCurve(c, orig, 0, 1.5, 1e-14);
    ASSERT_EQ(HR_TrimNurb(0.5, 1, &c), 0);
    HR_GetNurbDomain(&c, &t0, &t1);
    EXPECT_EQ(t0, 0.5);
    ExpectSameCurve(c, orig, 0.5, 1.5, 1e-14);
    // Both ends are clamped and the knot 1 is the sole interior one, so the vertex count is 4 + 1.
    EXPECT_EQ(c.cv_count, 5);

    HrCapture capture;
    // Keeping what lies before the start would leave an empty curve, so the call is refused.
    EXPECT_EQ(HR_TrimNurb(0.5, -1, &c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: t == t0 && side < 0");
    EXPECT_EQ(HR_TrimNurb(1.0, 0, &c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: side == 0");
    EXPECT_EQ(HR_TrimNurb(3.0, 1, &c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: t > t1");
    // Trimming at the start from the right keeps a clamped curve as it is.
    HR_Nurb d = HeapCurve(2, 0, 4, kCubicCVs, kCubicKnots);
    ASSERT_EQ(HR_TrimNurb(0.0, 1, &d), 0);
    ExpectSameCurve(d, orig, 0, 2, 1e-15);
    FreeCurve(&c);
    FreeCurve(&d);
    FreeCurve(&orig);
}

// A closed cubic: moving the seam to the middle keeps the shape and starts
// and ends at the old middle point.
TEST(KNOT, SetClosedNurbStart) {
    const std::vector<double> cv = {0, 0, 2, 0, 2, 2, 0, 2, -1, 1, 0, 0};
    HR_Nurb c = HeapCurve(2, 0, 4, cv, {0, 0, 0, 1, 2, 3, 3, 3});
    HR_Nurb orig = {};
    HR_CopyNurb(&c, &orig);
    // Taken before the seam moves, as the point where the curve must start and end afterwards.
    const auto M = Point(orig, 1.5);
    ASSERT_EQ(HR_SetClosedNurbStart(1.5, 0.0, 1, 1, &c), 0);
    double t0, t1;
    HR_GetNurbDomain(&c, &t0, &t1);
    // The domain keeps its length 3 but starts at the new seam. Parameters up to 3 mean what they
    // did before, and those beyond are 3 more than in the old curve; the loop below undoes the
    // shift, for example 4 to 1.
    EXPECT_EQ(t0, 1.5);
    EXPECT_EQ(t1, 4.5);
    double S[2], E[2];
    HR_EvNurbStartPoint(&c, S);
    HR_EvNurbEndPoint(&c, E);
    EXPECT_NEAR(S[0], M[0], 1e-14);
    EXPECT_NEAR(S[1], M[1], 1e-14);
    EXPECT_NEAR(E[0], M[0], 1e-14);
    EXPECT_NEAR(E[1], M[1], 1e-14);
    for (int i = 0; i <= 30; i++) {
        const double t = 1.5 + 3.0 * i / 30;
        const auto P = Point(c, t), Q = Point(orig, t <= 3 ? t : t - 3);
        EXPECT_NEAR(P[0], Q[0], 1e-13) << t;
        EXPECT_NEAR(P[1], Q[1], 1e-13) << t;
    }
    HR_Nurb d = HeapCurve(2, 0, 4, cv, {0, 0, 0, 1, 2, 3, 3, 3});
    // The results 1 and 2 say that the point asked for is already the start or the end of the
    // curve, so there is no seam to move.
    EXPECT_EQ(HR_SetClosedNurbStart(0.0, 0.0, 1, 1, &d), 1);
    EXPECT_EQ(HR_SetClosedNurbStart(3.0, 0.0, 1, 1, &d), 2);
    // A point within the tolerance of the start counts as the start.
    EXPECT_EQ(HR_SetClosedNurbStart(1e-9, 1e-6, 1, 1, &d), 1);
    EXPECT_EQ(HR_SetClosedNurbStart(1.0, -1.0, 1, 1, &d), HR_ILLEGAL_INPUT);
    FreeCurve(&c);
    FreeCurve(&d);
    FreeCurve(&orig);
}

TEST(KNOT, ClampNurbEnd) {
    HR_Nurb u = HeapCurve(1, 0, 4, {0, 1, 3, 2, 5}, {0, 1, 2, 3, 4, 5, 6});
    HR_Nurb orig = {};
    HR_CopyNurb(&u, &orig);
    // The first argument picks the end, -1 for the start and 1 for the end. Clamping moves the
    // outer knots onto the domain ends 2 and 4 and recomputes vertices, without adding any.
    HR_ClampNurbEnd(-1, &u);
    HR_ClampNurbEnd(1, &u);
    EXPECT_EQ(std::vector<double>(u.knot, u.knot + 7),
              (std::vector<double>{2, 2, 2, 3, 4, 4, 4}));
    EXPECT_NEAR(u.cv[0], Point(orig, 2)[0], 1e-15);
    // The domain ends at 4, so the original is evaluated from the left, in its last span.
    EXPECT_NEAR(u.cv[4], Point(orig, 4, -1)[0], 1e-15);
    ExpectSameCurve(u, orig, 2, 4, 1e-14);
    FreeCurve(&u);
    FreeCurve(&orig);
}

// A periodic cubic stays periodic and keeps its shape when a knot goes in
// near either end of its domain.
TEST(KNOT, AddNurbKnotPeriodic) {
    // The last three vertices repeat the first three, which together with the uniform knots makes
    // the cubic periodic with domain 2 to 6 and period 4.
    const std::vector<double> cv = {0, 0, 2, 0, 3, 2, 1, 3, 0, 0, 2, 0, 3, 2};
    // 2.5 and 5.5 lie in the end spans, where a new knot also has an image one period away,
    // outside the domain: 2.5 + 4 = 6.5. If that image were missing, the curve would no longer
    // count as periodic.
    for (double t : {2.5, 3.5, 4.5, 5.5}) {
        HR_Nurb c = HeapCurve(2, 0, 4, cv, {0, 1, 2, 3, 4, 5, 6, 7, 8});
        HR_Nurb orig = {};
        HR_CopyNurb(&c, &orig);
        // The result 2 stands for periodic, which is more than closed. It is checked before the
        // insertion so that the check after it has a meaning.
        ASSERT_EQ(HR_IsClosedNurb(&c), 2);
        ASSERT_EQ(HR_AddNurbKnot(&c, 1, 1, 1, t), 0) << t;
        EXPECT_EQ(c.cv_count, 8);
        EXPECT_EQ(HR_IsClosedNurb(&c), 2) << t;
        ExpectSameCurve(c, orig, 2, 6, 1e-14);
        FreeCurve(&c);
        FreeCurve(&orig);
    }
}

}  // namespace KNOT_test
