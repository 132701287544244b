// Curve record operations: copies, domains, dimension and rationality,
// reversal, closed and periodic tests, degree raising, joins, extensions
// and record arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hr/hr_capture.h"
#include "hr/hr_heap.h"

namespace NURB_test {

namespace {

// Compares 41 evenly spaced points over the domain of a. The arguments are not interchangeable: b
// may cover a longer domain, as an extended curve does, but whatever b has outside the domain of a
// goes untested.
void ExpectSameCurve(const HR_Nurb& a, const HR_Nurb& b, double tol)
{
    double t0, t1;
    HR_GetNurbDomain(&a, &t0, &t1);
    for (int i = 0; i <= 40; i++) {
        const double t = t0 + (t1 - t0) * i / 40.0;
        const auto P = Point(a, t), Q = Point(b, t);
        for (int k = 0; k < a.dim; k++)
            EXPECT_NEAR(P[k], Q[k], tol) << "t=" << t;
    }
}

}  // namespace

TEST(NURB, IsClosedNurb) {
    const std::vector<double> knot = {0, 0, 0, 1, 2, 3, 3, 3};
    std::vector<double> cv = {0, 0, 2, 0, 2, 2, 0, 2, -1, 1, 0, 0};
    HR_Nurb c = HeapCurve(2, 0, 4, cv, knot);
    // The answer is 1 for a curve whose ends merely meet, 2 for a periodic one and 0 for an open
    // one.
    EXPECT_EQ(HR_IsClosedNurb(&c), 1);
    // Index 11 is the y of the last of 6 vertices, so this opens a gap of 0.001 between end and
    // start.
    c.cv[11] = 1e-3;
    EXPECT_EQ(HR_IsClosedNurb(&c), 0);
    // A uniform cubic whose last three vertices repeat its first three.
    HR_Nurb p = HeapCurve(2, 0, 4, {0, 0, 2, 0, 2, 2, 0, 2, 0, 0, 2, 0, 2, 2},
                          {0, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(HR_IsClosedNurb(&p), 2);
    // Order 4 means order - 1 = 3 vertices must repeat: 4, 5 and 6 equal 0, 1 and 2.
    EXPECT_EQ(HR_IsPeriodicCVs(2, 4, 7, p.cv), 1);
    // Moves the last vertex off its twin, vertex 2, whose y is 2. HR_SetPeriodicCVs then restores
    // the repetition in place.
    p.cv[13] = 2.5;
    EXPECT_EQ(HR_IsClosedNurb(&p), 0);
    ASSERT_EQ(HR_SetPeriodicCVs(2, 4, 7, p.cv), 0);
    EXPECT_EQ(HR_IsClosedNurb(&p), 2);
    HrCapture capture;
    // Order 4 needs at least 2 * 3 = 6 vertices, so that the repeated ones don't overlap the ones
    // they repeat.
    EXPECT_EQ(HR_SetPeriodicCVs(2, 4, 5, p.cv), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: order < 3 || cv_count < 2*(order-1)");
    EXPECT_EQ(HR_IsClosedNurb(nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(),
              "ILLEGAL INPUT: !pNurb||!pNurb->knot||!pNurb->cv||pNurb->dim<1||pNurb->is_rat<0||"
              "pNurb->is_rat>1 ||pNurb->order<2||pNurb->cv_count<pNurb->order");
    FreeCurve(&c);
    FreeCurve(&p);
}

TEST(NURB, RaisedCount) {
    HR_Nurb c = HeapCurve(1, 0, 4, {0, 1, 2, 3, 4}, {0, 0, 0, 1, 2, 2, 2});
    // The number answered counts knots. Each of the three distinct knots gains one multiplicity
    // from degree 3 to 4, so 3 + 1 + 3 becomes 4 + 2 + 4 = 10. The vertex count follows as 10 - 4
    // + 1 = 7.
    EXPECT_EQ(HR_GetRaisedCVCount(&c, 4), 10);
    EXPECT_EQ(HR_GetRaisedCVCount(&c, 3), 7);
    // A degree below the curve's own gives the present 7 knots; nothing is lowered.
    EXPECT_EQ(HR_GetRaisedCVCount(&c, 2), 7);
    HrCapture capture;
    EXPECT_EQ(HR_GetRaisedCVCount(&c, 0), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !pNurb || degree < 1 || pNurb->order < 2 || "
                                   "pNurb->cv_count < pNurb->order");
    FreeCurve(&c);
}

TEST(NURB, IncreaseDegree) {
    HR_Nurb q = HeapCurve(2, 0, 3, {0, 0, 1, 2, 3, 0}, {0, 0, 1, 1});
    HR_Nurb orig = {};
    // Raising works in place, so the comparison needs a copy made beforehand.
    HR_CopyNurb(&q, &orig);
    // The curve is quadratic. Asking for its own degree answers 1 and asking for a lower one
    // answers 2, and both must leave it alone for the raise that follows.
    EXPECT_EQ(HR_IncreaseNurbDegree(&q, 1, 1, 2), 1);
    EXPECT_EQ(HR_IncreaseNurbDegree(&q, 1, 1, 1), 2);
    ASSERT_EQ(HR_IncreaseNurbDegree(&q, 1, 1, 3), 0);
    EXPECT_EQ(q.order, 4);
    EXPECT_EQ(q.cv_count, 4);
    ExpectSameCurve(q, orig, 1e-14);
    // The raised Bezier's vertices are the textbook ones.
    EXPECT_NEAR(q.cv[2], 2.0 / 3.0, 1e-15);
    // The new second vertex is (P0 + 2 P1) / 3. With P0 = (0, 0) and P1 = (1, 2) its y is 4/3.
    EXPECT_NEAR(q.cv[3], 4.0 / 3.0, 1e-15);

    // A rational cubic with two spans and a double knot, raised twice.
    HR_Nurb r = HeapCurve(2, 1, 4,
                          {0, 0, 1, 1, 2, 2, 3, 0, 0.5, 4, 4, 1, 5, -1, 1, 6, 0, 2},
                          {0, 0, 0, 1, 1, 2, 2, 2});
    HR_Nurb rorig = {};
    HR_CopyNurb(&r, &rorig);
    ASSERT_EQ(HR_IncreaseNurbDegree(&r, 1, 1, 5), 0);
    EXPECT_EQ(r.order, 6);
    // The knots 3 + 2 + 3 become 5 + 4 + 5 = 14 at degree 5, and 14 - 5 + 1 leaves 10 vertices.
    EXPECT_EQ(r.cv_count, HR_GetRaisedCVCount(&rorig, 5) - 5 + 1);
    ExpectSameCurve(r, rorig, 1e-13);
    // An unclamped curve comes out clamped on the same domain.
    HR_Nurb u = HeapCurve(1, 0, 4, {0, 2, -1, 3, 1, 0, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    HR_Nurb uorig = {};
    HR_CopyNurb(&u, &uorig);
    ASSERT_EQ(HR_IncreaseNurbDegree(&u, 1, 1, 4), 0);
    // An order 4 domain starts at knot index 2 and ends at index cv_count - 1 = 6, here [2, 6].
    // After clamping, the first and last knots themselves are those ends.
    EXPECT_EQ(u.knot[0], 2.0);
    EXPECT_EQ(u.knot[u.order + u.cv_count - 3], 6.0);
    ExpectSameCurve(u, uorig, 1e-13);
    FreeCurve(&u);
    FreeCurve(&uorig);
    HrCapture capture;
    EXPECT_EQ(HR_IncreaseNurbDegree(nullptr, 1, 1, 3), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !pNurb || degree < 1");
    FreeCurve(&q);
    FreeCurve(&orig);
    FreeCurve(&r);
    FreeCurve(&rorig);
}

// A line and a cubic meeting end to start become one cubic whose joint
// knot has full multiplicity.
TEST(NURB, JoinNurbs) {
    HR_Nurb line = HeapCurve(2, 0, 2, {0, 0, 1, 1}, {0, 1});
    // Its domain [5, 7] is shifted to follow the line's [0, 1], so in the joined curve it occupies
    // [1, 3] with its length kept.
    HR_Nurb cubic = HeapCurve(2, 0, 4, {1, 1, 2, 2, 3, 0, 4, 1}, {5, 5, 5, 7, 7, 7});
    const HR_Nurb* parts[2] = {&line, &cubic};
    HR_Nurb joined = {};
    ASSERT_EQ(HR_JoinNurbs(2, parts, 1, 1, &joined), 0);
    EXPECT_EQ(joined.order, 4);
    // The line raised to a cubic has 4 vertices, and the two pieces share the joint vertex: 4 + 4
    // - 1 = 7.
    EXPECT_EQ(joined.cv_count, 7);
    EXPECT_EQ(std::vector<double>(joined.knot, joined.knot + 9),
              (std::vector<double>{0, 0, 0, 1, 1, 1, 3, 3, 3}));
    // Index 4 is the middle one of the three knots at 1, so the whole run is counted, not just the
    // part after the index.
    EXPECT_EQ(HR_GetKnotMultiplicity(9, joined.knot, 4), 3);
    for (int i = 0; i <= 10; i++) {
        const auto P = Point(joined, i / 10.0), L = Point(line, i / 10.0);
        EXPECT_NEAR(P[0], L[0], 1e-14);
        EXPECT_NEAR(P[1], L[1], 1e-14);
        // The joined curve at 1 + s must match the cubic at 5 + s.
        const auto Q = Point(joined, 1 + 0.2 * i), C = Point(cubic, 5 + 0.2 * i);
        EXPECT_NEAR(Q[0], C[0], 1e-14);
        EXPECT_NEAR(Q[1], C[1], 1e-14);
    }
    // Into the first curve itself, with a rational second piece.
    HR_Nurb arc = HeapCurve(2, 1, 3, {4, 1, 1, 10, 4, 2, 6, 1, 1}, {0, 0, 1, 1});
    const HR_Nurb* more[2] = {&joined, &arc};
    // The join below overwrites its own first input, so the old shape has to be saved here.
    HR_Nurb before = {};
    HR_CopyNurb(&joined, &before);
    ASSERT_EQ(HR_JoinNurbs(2, more, 1, 1, &joined), 0);
    EXPECT_EQ(joined.is_rat, 1);
    // The arc raised to a cubic brings 4 vertices and shares one: 7 + 4 - 1 = 10.
    EXPECT_EQ(joined.cv_count, 10);
    // The arc's unit domain is appended after 3, so the new end is at 4.
    const auto E = Point(joined, 4.0, -1), AE = Point(arc, 1.0, -1);
    EXPECT_NEAR(E[0], AE[0], 1e-14);
    EXPECT_NEAR(E[1], AE[1], 1e-14);
    // The first piece must keep its points and parameters although it now carries weights.
    const auto M = Point(joined, 2.0), BM = Point(before, 2.0);
    EXPECT_NEAR(M[0], BM[0], 1e-14);
    FreeCurve(&line);
    FreeCurve(&cubic);
    FreeCurve(&joined);
    FreeCurve(&arc);
    FreeCurve(&before);
}

TEST(NURB, ExtendStraight) {
    HR_Nurb c = HeapCurve(2, 0, 4, {0, 0, 1, 0, 2, 0, 3, 0}, {0, 0, 0, 1, 1, 1});
    // Method 1 extends in a straight line, and side 1 means the end. The added cubic piece brings
    // three new vertices, 4 + 3 = 7, and moves the end from x = 3 to x = 5.
    ASSERT_EQ(HR_ExtendNurb(1, 2.0, 1, 1, 1, &c), 0);
    EXPECT_EQ(c.cv_count, 7);
    double E[2];
    HR_EvNurbEndPoint(&c, E);
    EXPECT_NEAR(E[0], 5.0, 1e-14);
    EXPECT_NEAR(E[1], 0.0, 1e-15);
    double t0, t1;
    HR_GetNurbDomain(&c, &t0, &t1);
    for (int i = 0; i <= 20; i++)
        EXPECT_NEAR(Point(c, t0 + (t1 - t0) * i / 20)[1], 0.0, 1e-15);
    // At the start, and on a rational curve: the new end lies `distance`
    // along the end tangent.
    HR_Nurb r = HeapCurve(2, 1, 3, {1, 0, 1, 1.4, 1.4, 1.4, 0, 1, 1}, {0, 0, 1, 1});
    double S[2], D[2];
    // The start point and tangent must be read before the extension moves the start.
    HR_EvNurb1Der(&r, 0, 0.0, 1, S, D);
    ASSERT_EQ(HR_ExtendNurb(1, 0.5, -1, 1, 1, &r), 0);
    double N[2];
    HR_EvNurbStartPoint(&r, N);
    const double len = std::hypot(D[0], D[1]);
    // Side -1 goes backwards from the start, against the tangent, hence the minus sign. Dividing
    // by the length makes 0.5 a distance in space, whatever the speed of the curve.
    EXPECT_NEAR(N[0], S[0] - 0.5 * D[0] / len, 1e-14);
    EXPECT_NEAR(N[1], S[1] - 0.5 * D[1] / len, 1e-14);
    HrCapture capture;
    EXPECT_EQ(HR_ExtendNurb(1, 0.0, 1, 1, 1, &c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: method < 0 || method > 1 || distance <= 0.0 || "
                                   "!pNurb || (side != -1 && side != 1)");
    FreeCurve(&c);
    FreeCurve(&r);
}

// Method 0 continues the end polynomial; the extension is about `distance` long.
TEST(NURB, ExtendContinues) {
    HR_Nurb c = HeapCurve(2, 0, 3, {0, 0, 1, 1, 2, 0}, {0, 0, 1, 1});
    HR_Nurb orig = {};
    HR_CopyNurb(&c, &orig);
    ASSERT_EQ(HR_ExtendNurb(0, 0.01, 1, 1, 1, &c), 0);
    double t0, t1;
    HR_GetNurbDomain(&c, &t0, &t1);
    // |C'(1)| = |2 (P2 - P1)| = 2 sqrt 2: the step is 0.01 / (2 sqrt 2).
    EXPECT_NEAR(t1, 1 + 0.01 / (2 * std::sqrt(2.0)), 1e-15);
    // Evaluating the original past its domain end carries on its last polynomial, which is the
    // very path the extension has to follow.
    const auto E = Point(c, t1, -1), X = Point(orig, t1);
    EXPECT_NEAR(E[0], X[0], 1e-14);
    EXPECT_NEAR(E[1], X[1], 1e-14);
    // The original goes first so that only its own domain [0, 1] is sampled.
    ExpectSameCurve(orig, c, 1e-14);
    FreeCurve(&c);
    FreeCurve(&orig);
}

// Refused extensions leave the curve's shape and domain: a parameter step
// below the relative tolerance adds nothing (-2); a vanishing end
// derivative, or a step far beyond it, is reported and fails (-1).
TEST(NURB, ExtendRefusals) {
    HrCapture capture;
    // Clamped quadratic: |C'(1)| = 2 sqrt 2.
    HR_Nurb c = HeapCurve(2, 0, 3, {0, 0, 1, 1, 2, 0}, {0, 0, 1, 1});
    HR_Nurb orig = {};
    HR_CopyNurb(&c, &orig);
    // A -2 is a silent refusal, so the error count must not move across the next two calls. A -1
    // does report.
    const uint32_t errors = HR_Counters.errors;
    // The parameter step would be 1e-9 / (2 sqrt 2), about 3.5e-10, which is too small beside a
    // domain of length 1.
    EXPECT_EQ(HR_ExtendNurb(0, 1e-9, 1, 1, 1, &c), -2);
    EXPECT_EQ(HR_ExtendNurb(1, 1e-9, -1, 1, 1, &c), -2);
    EXPECT_EQ(HR_Counters.errors, errors);
    EXPECT_EQ(HR_ExtendNurb(0, 1e9, 1, 1, 1, &c), -1);
    // The captured text is the format string itself, with its %g left unfilled.
    EXPECT_EQ(capture.LastError(),
              "HR_ExtendNurb(): |derivative at end| = %g and extension distance = %g");
    EXPECT_EQ(c.cv_count, 3);
    EXPECT_EQ(c.knot[3], 1.0);
    // A tolerance of zero: refused calls must leave each sampled point exactly as it was.
    ExpectSameCurve(orig, c, 0.0);
    // The last two vertices coincide: no derivative at the end.
    HR_Nurb z = HeapCurve(2, 0, 3, {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1});
    // The end derivative is 2 (P2 - P1) = 0, so no parameter step can be worked out from the
    // distance.
    EXPECT_EQ(HR_ExtendNurb(0, 1.0, 1, 1, 1, &z), -1);
    // This failure logs a further error after the one naming the cause, so the cause is the last
    // but one. The size check keeps that index in range.
    ASSERT_GE(HrCapture::Errors().size(), 2u);
    EXPECT_EQ(HrCapture::Errors()[HrCapture::Errors().size() - 2].message,
              "HR_ExtendNurb(): |derivative at end| = %g");
    EXPECT_EQ(z.cv_count, 3);
    FreeCurve(&c);
    FreeCurve(&orig);
    FreeCurve(&z);
}

TEST(NURB, CopyDomainDimensionReverse) {
    HR_Nurb c = HeapCurve(2, 0, 3, {0, 0, 1, 2, 3, 0}, {0, 0, 2, 2});
    HR_Nurb d = {};
    HR_CopyNurb(&c, &d);
    // The copy must own its arrays, because both curves are changed and freed separately.
    EXPECT_NE(d.cv, c.cv);
    EXPECT_EQ(std::memcmp(d.cv, c.cv, 6 * sizeof(double)), 0);
    ASSERT_EQ(HR_SetNurbDomain(-1, 1, &d), 0);
    // The domain moves from [0, 2] to [-1, 1] without changing the shape, so t here corresponds to
    // t + 1 on c.
    EXPECT_EQ(Point(d, 0)[1], Point(c, 1)[1]);
    // The added third coordinate is filled with 0, and each vertex now takes three numbers instead
    // of two.
    ASSERT_EQ(HR_ChangeNurbDim(&d, 1, 3), 0);
    EXPECT_EQ(std::vector<double>(d.cv, d.cv + 9),
              (std::vector<double>{0, 0, 0, 1, 2, 0, 3, 0, 0}));
    HR_MakeNurbRational(&d, 1);
    EXPECT_EQ(d.is_rat, 1);
    // A vertex now takes four numbers. Index 6 is the z of the middle vertex and must still be 0;
    // index 11 is the weight of the last vertex, set to 1.
    EXPECT_EQ(d.cv[6], 0.0);
    EXPECT_EQ(d.cv[11], 1.0);
    ASSERT_EQ(HR_ReverseNurb(&d), 0);
    double t0, t1;
    HR_GetNurbDomain(&d, &t0, &t1);
    EXPECT_EQ(t0, -1.0);
    // Reversal maps t to -t on [-1, 1], so -0.5 was 0.5 before, and that is 1.5 on c.
    const auto P = Point(d, -0.5), Q = Point(c, 1.5);
    EXPECT_DOUBLE_EQ(P[0], Q[0]);
    EXPECT_DOUBLE_EQ(P[1], Q[1]);
    HrCapture capture;
    EXPECT_EQ(HR_ChangeNurbDim(&d, 1, 0), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: (dim > 0) failed");
    EXPECT_EQ(HR_ChangeNurbDim(nullptr, 1, 2), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: (pNurb != NULL) failed");
    // An empty interval is refused as well as a reversed one.
    EXPECT_EQ(HR_SetNurbDomain(1, 1, &d), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: t0 >= t1 || !pNurb");
    FreeCurve(&c);
    FreeCurve(&d);
}

TEST(NURB, StructArrays) {
    void** table = nullptr;
    ASSERT_EQ(HR_AllocateStructArray(5, 24, 1, &table), 0);
    const char* base = reinterpret_cast<const char*>(table);
    // The pointer table and the structures share one block, with the table rounded up to a
    // multiple of 16 bytes. With 8-byte pointers, 5 * 8 = 40 becomes 48.
    const size_t first = (5 * sizeof(void*) + 15) / 16 * 16;
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(static_cast<const char*>(table[i]), base + first + 24 * i);
        for (int b = 0; b < 24; b++)
            EXPECT_EQ(static_cast<const char*>(table[i])[b], 0);
    }
    // One free releases the table and all five structures, since they are a single allocation.
    std::free(table);
    HrCapture capture;
    EXPECT_EQ(HR_AllocateStructArray(0, 24, 1, &table), HR_ILLEGAL_INPUT);
    // A refused call also clears the output, so the pointer just freed doesn't linger in table.
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: count < 1");
    EXPECT_EQ(HR_AllocateStructArray(1, 24, 1, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !papStructure");

    HR_Nurb** curves = nullptr;
    ASSERT_EQ(HR_AllocateNurbArray(3, 1, &curves), 0);
    // The records are deliberately uneven: one has only vertices, one only knots and the first
    // neither. Freeing has to cope with null arrays.
    curves[1]->cv = HeapCopy({1, 2});
    curves[2]->knot = HeapCopy({0, 1});
    HR_FreeNurbArray(3, &curves);
    EXPECT_EQ(curves, nullptr);
    // The first call set the pointer to null, so freeing again does nothing, and a null address is
    // accepted too.
    HR_FreeNurbArray(3, &curves);
    HR_FreeNurbArray(3, nullptr);
}

}  // namespace NURB_test
