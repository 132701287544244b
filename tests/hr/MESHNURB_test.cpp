// Curve flattening: exact samples of lines, tangent and on-curve bounds
// on a rational circle, the start sample, zero and negative end weights,
// aspect resampling, thinning and the argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "hr/hr_capture.h"
#include "hr/hr_mesh_fixture.h"

namespace MESHNURB_test {

namespace {

struct OwnedPolyline {
    HR_Polyline p = {};
    OwnedPolyline() { HR_InitPolyline(0, &p); }
    ~OwnedPolyline() { HR_FreePolyline(&p); }
};

const double kPi = 3.141592653589793;

// The full unit circle about the origin in z = 0: nine vertices, weights
// 1 and sqrt(2)/2, four quarter spans on 0 .. 4.
struct Circle {
    std::vector<double> cv, knot{0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    HR_Nurb c = {};
    Circle()
    {
        for (const auto& V : kUnitCircle)
            cv.insert(cv.end(), {V[0] * V[2], V[1] * V[2], 0.0, V[2]});
        c = {3, 1, 3, 9, cv.data(), knot.data()};
    }
};

// Degree 1, one span on 0 .. 1 from (0,0,0) to (6,8,0): length 10.
struct Line {
    std::vector<double> cv{0, 0, 0, 6, 8, 0}, knot{0, 1};
    HR_Nurb c = {3, 0, 2, 2, cv.data(), knot.data()};
};

TEST(MESHNURB, LineWithLengthLimit)
{
    Line line;
    OwnedPolyline pl;
    ASSERT_EQ(HR_NurbToPolyline(&line.c, 0, 1, 1, 0, 0, 0.0, 0.0, 0.0, 0.0, 3.0, &pl.p),
              HR_SUCCESS);
    ASSERT_EQ(pl.p.count, 5);
    EXPECT_EQ(pl.p.dim, 3);
    const double expect[] = {0, 0.25, 0.5, 0.75, 1};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(pl.p.t[i], expect[i]);
        EXPECT_NEAR(pl.p.P[3 * i], 6 * expect[i], 1e-15);
        EXPECT_NEAR(pl.p.P[3 * i + 1], 8 * expect[i], 1e-15);
        EXPECT_NEAR(pl.p.T[3 * i], 0.6, 1e-15);
    }
    // Without the start sample the first is the end of the first piece.
    OwnedPolyline tail;
    ASSERT_EQ(HR_NurbToPolyline(&line.c, 0, 1, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 3.0, &tail.p),
              HR_SUCCESS);
    ASSERT_EQ(tail.p.count, 4);
    EXPECT_EQ(tail.p.t[0], 0.25);
}

TEST(MESHNURB, CircleAt15Degrees)
{
    Circle circle;
    const double angle = 15 * kPi / 180;
    for (int add_start : {1, 0}) {
        OwnedPolyline pl;
        ASSERT_EQ(HR_NurbToPolyline(&circle.c, 0, 4, add_start, 0, 0, angle, 0.0, 0.0, 0.0, 0.0,
                                    &pl.p),
                  HR_SUCCESS);
        ASSERT_GE(pl.p.count, 24);
        EXPECT_EQ(pl.p.t[pl.p.count - 1], 4.0);
        if (add_start)
            EXPECT_EQ(pl.p.t[0], 0.0);
        else
            EXPECT_GT(pl.p.t[0], 0.0);
        for (int i = 0; i < pl.p.count; i++) {
            const double* P = pl.p.P + 3 * i;
            EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-12) << i;
            EXPECT_EQ(P[2], 0.0);
            // The tangent of the unit circle at P is (-y, x).
            EXPECT_NEAR(pl.p.T[3 * i] * -P[1] + pl.p.T[3 * i + 1] * P[0], 1.0, 1e-12) << i;
            if (i > 0) {
                const double* T0 = pl.p.T + 3 * (i - 1);
                const double* T1 = pl.p.T + 3 * i;
                EXPECT_GE(T0[0] * T1[0] + T0[1] * T1[1] + T0[2] * T1[2], 0.9659258262890683)
                    << i;
                EXPECT_GT(pl.p.t[i], pl.p.t[i - 1]);
            }
        }
    }
}

// A fine chord limit holds however many pieces a span needs: a quarter of
// the unit circle within 1e-5 takes some 180 pieces (six halvings give 64).
TEST(MESHNURB, FineChordLimitHoldsOnEverySegment)
{
    Circle circle;
    for (double limit : {1e-4, 1e-5, 1e-6}) {
        OwnedPolyline pl;
        ASSERT_EQ(HR_NurbToPolyline(&circle.c, 0, 4, 1, 0, 0, 0.0, 0.0, 0.0, limit, 0.0, &pl.p),
                  HR_SUCCESS);
        double worst = 0;
        for (int i = 1; i < pl.p.count; i++) {
            const double* A = pl.p.P + 3 * (i - 1);
            const double* B = pl.p.P + 3 * i;
            worst = std::max(worst, 1 - std::hypot(0.5 * (A[0] + B[0]), 0.5 * (A[1] + B[1])));
        }
        EXPECT_LE(worst, limit) << limit;
        // Not much finer than asked: the sag of n equal pieces is about
        // (2 pi / n)^2 / 8, and halving overshoots by up to twice.
        EXPECT_LE(pl.p.count, 2.0 * kPi / std::sqrt(8 * limit) * 2) << limit;
    }
}

// A requested interval outside the domain flattens the whole curve; a
// proper one only its part.
TEST(MESHNURB, Interval)
{
    Circle circle;
    OwnedPolyline whole, part;
    ASSERT_EQ(HR_NurbToPolyline(&circle.c, 3, 7, 1, 0, 0, 0.3, 0, 0, 0, 0, &whole.p), 0);
    EXPECT_EQ(whole.p.t[0], 0.0);
    EXPECT_EQ(whole.p.t[whole.p.count - 1], 4.0);
    ASSERT_EQ(HR_NurbToPolyline(&circle.c, 0.5, 1.5, 1, 0, 0, 0.3, 0, 0, 0, 0, &part.p), 0);
    EXPECT_EQ(part.p.t[0], 0.5);
    EXPECT_EQ(part.p.t[part.p.count - 1], 1.5);
    for (int i = 0; i < part.p.count; i++)
        EXPECT_NEAR(std::hypot(part.p.P[3 * i], part.p.P[3 * i + 1]), 1.0, 1e-12);
}

// A zero first vertex is a common factor of the rational piece: what is
// left is the line from the second to the third vertex.
TEST(MESHNURB, ZeroEndVertexDividedOut)
{
    std::vector<double> cv{0, 0, 0, 0, 1, 0, 0, 1, 2, 1, 0, 1}, knot{0, 0, 1, 1};
    HR_Nurb c = {3, 1, 3, 3, cv.data(), knot.data()};
    OwnedPolyline pl;
    ASSERT_EQ(HR_NurbToPolyline(&c, 0, 1, 1, 0, 0, 0.1, 0, 0, 0, 0, &pl.p), HR_SUCCESS);
    ASSERT_EQ(pl.p.count, 2);
    EXPECT_EQ(pl.p.P[0], 1.0);
    EXPECT_EQ(pl.p.P[3], 2.0);
    EXPECT_EQ(pl.p.P[4], 1.0);
}

TEST(MESHNURB, BadWeightsAndPoints)
{
    HrCapture cap;
    std::vector<double> knot{0, 0, 1, 1};
    // Both end weights negative: the homogeneous piece is negated and fine.
    std::vector<double> neg{0, 0, 0, -1, -1, -1, 0, -1, -2, 0, 0, -1};
    HR_Nurb c = {3, 1, 3, 3, neg.data(), knot.data()};
    OwnedPolyline a;
    EXPECT_EQ(HR_NurbToPolyline(&c, 0, 1, 1, 0, 0, 0.2, 0, 0, 0, 0, &a.p), HR_SUCCESS);
    for (int i = 0; i < a.p.count; i++)
        EXPECT_GE(a.p.P[3 * i], 0.0);
    // One end weight negative; then a weight or a point that is not finite.
    const struct {
        double w, x;
        const char* text;
    } cases[] = {{-1.0, 1.0, "ILLEGAL INPUT: B[0][3] <= 0.0 || B[order-1][3] <= 0.0"},
                 {NAN, 1.0, "ILLEGAL INPUT: !isfinite(B)"},
                 {1.0, INFINITY, "ILLEGAL INPUT: !isfinite(B)"}};
    for (const auto& k : cases) {
        std::vector<double> cv{0, 0, 0, 1, k.x, 1, 0, 1, 2 * k.w, 0, 0, k.w};
        c.cv = cv.data();
        OwnedPolyline b;
        EXPECT_EQ(HR_NurbToPolyline(&c, 0, 1, 1, 0, 0, 0.2, 0, 0, 0, 0, &b.p), HR_ILLEGAL_INPUT);
        EXPECT_EQ(cap.LastError(), k.text);
        EXPECT_EQ(cap.Errors().back().source, "C:\\src\\hr\\MESHNURB.C");
        EXPECT_EQ(b.p.count, 0);
    }
}

TEST(MESHNURB, PolylineChecks)
{
    HrCapture cap;
    Line line;
    EXPECT_EQ(HR_NurbToPolyline(&line.c, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, nullptr),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(),
              "ILLEGAL INPUT: !pPolyline || pPolyline->dim < 0 || pPolyline->count < 0");
    OwnedPolyline pl;
    pl.p.dim = 2;
    EXPECT_EQ(HR_NurbToPolyline(&line.c, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, &pl.p),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(),
              "ILLEGAL INPUT: pPolyline->dim > 0 && pPolyline->dim != pNurb->dim");
    EXPECT_EQ(pl.p.count, 0);
}

// Uniform sampling: equal arc-length steps of a line give equal parameter
// steps, within the arc-length tolerance 0.05 / (N + 1) of the length.
TEST(MESHNURB, Uniform)
{
    Line line;
    OwnedPolyline pl;
    ASSERT_EQ(HR_NurbToPolyline(&line.c, 0, 1, 1, 4, 1, 0, 0, 0, 0, 0, &pl.p), HR_SUCCESS);
    ASSERT_EQ(pl.p.count, 5);
    for (int i = 0; i < 5; i++)
        EXPECT_NEAR(pl.p.t[i], 0.25 * i, 0.01);
    // In groups of two steps, the straight groups lose their middle sample.
    OwnedPolyline grouped;
    ASSERT_EQ(HR_NurbToPolyline(&line.c, 0, 1, 1, 2, 2, 0, 0, 0, 0, 0, &grouped.p),
              HR_SUCCESS);
    ASSERT_EQ(grouped.p.count, 3);
    EXPECT_NEAR(grouped.p.t[1], 0.5, 0.0167);
}

// Aspect control: a corner close to the start leaves one short and one
// long segment; with aspect 3 the curve is resampled by arc length.
TEST(MESHNURB, AspectResamples)
{
    std::vector<double> cv{0, 0, 0, 0.1, 0.1, 0, 10, 0, 0}, knot{0, 1, 2};
    HR_Nurb c = {3, 0, 2, 3, cv.data(), knot.data()};
    OwnedPolyline plain, resampled;
    ASSERT_EQ(HR_NurbToPolyline(&c, 0, 2, 1, 0, 0, 0, 1e-4, 0, 0, 0, &plain.p), 0);
    ASSERT_EQ(plain.p.count, 3);
    ASSERT_EQ(HR_NurbToPolyline(&c, 0, 2, 1, 0, 0, 0, 1e-4, 3, 0, 0, &resampled.p), 0);
    ASSERT_GT(resampled.p.count, 10);
    EXPECT_EQ(resampled.p.t[0], 0.0);
    EXPECT_EQ(resampled.p.t[resampled.p.count - 1], 2.0);
    int lo = 0, hi = 0;
    HR_ExtremePolylineSegments(&resampled.p, &lo, &hi);
    const double* P = resampled.p.P;
    EXPECT_LT(std::hypot(P[3 * hi + 3] - P[3 * hi], P[3 * hi + 4] - P[3 * hi + 1]), 1.0);
    for (int i = 1; i < resampled.p.count; i++)
        EXPECT_GT(resampled.p.t[i], resampled.p.t[i - 1]);
}

// Thinning keeps the ends and the samples off the chord.
TEST(MESHNURB, Thin)
{
    OwnedPolyline pl;
    HR_InitPolyline(2, &pl.p);
    const double pts[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}};
    const double T[][2] = {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 1}};
    for (int i = 0; i < 6; i++) {
        const double t = i;
        HR_AppendPolyline(&t, pts[i], T[i], &pl.p);
    }
    // 1 and 2 lie on the chord 0-3; 4 must stay, as the tangents at 3 and
    // 5 are 90 degrees apart.
    EXPECT_EQ(HR_ThinPolyline(0.1, 0, 0, 0, 0, 6, &pl.p), 2);
    ASSERT_EQ(pl.p.count, 4);
    EXPECT_EQ(pl.p.t[1], 3.0);
    EXPECT_EQ(pl.p.t[2], 4.0);
    EXPECT_EQ(pl.p.P[2 * 3 + 1], 2.0);
}

}  // namespace

}  // namespace MESHNURB_test
