// Curve display walk: spans as Bezier pieces and the adaptive polyline.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hr/hr_capture.h"
#include "src/hr/hr.h"

namespace HR_DISP_test {

namespace {

// What the callbacks below record. t and p run in parallel, and the start point takes index 0 in
// both, so t.size() counts it along with the later points.
struct Polyline {
    std::vector<double> t;
    std::vector<std::vector<double>> p;
    int starts = 0, ends = 0;
    int stop_after = -1;  // answer 5 at this point
};

int OnStart(void* user, double t, const double* P)
{
    Polyline* l = static_cast<Polyline*>(user);
    l->starts++;
    l->t.push_back(t);
    l->p.push_back({P[0], P[1], P[2]});
    return 0;
}

int OnPoint(void* user, double t, const double* P)
{
    Polyline* l = static_cast<Polyline*>(user);
    l->t.push_back(t);
    l->p.push_back({P[0], P[1], P[2]});
    // The index is that of the point just pushed. With stop_after = 2 the start point and one more
    // pass, and the third point answers 5. The default -1 matches no index, so the walk runs to
    // its end.
    return (int)l->t.size() - 1 == l->stop_after ? 5 : 0;
}

// Counted so that tests can tell a finished walk (1) from one that was stopped or refused (0).
int OnEnd(void* user)
{
    static_cast<Polyline*>(user)->ends++;
    return 0;
}

// The 1e6 limits dwarf every curve in these tests, so max_deviation and max_depth steer the
// subdivision. The result is passed on unchanged, including a nonzero answer from a callback.
int Display(const HR_Nurb* c, double max_deviation, int max_depth, Polyline* l)
{
    return HR_DisplayNurb(c, 0.0, 1e6, max_deviation, 1e6, max_depth, l, OnStart, OnPoint, OnEnd);
}

struct Span {
    int flags, order;
    double a, b;
    std::vector<double> v;
};

// Copies the 4 * order doubles, four homogeneous coordinates per vertex, so that the record stays
// valid after the callback returns.
int OnSpan(void* user, int flags, double a, double b, int order, const double* v)
{
    static_cast<std::vector<Span>*>(user)->push_back({flags, order, a, b, {v, v + 4 * order}});
    return 0;
}

}  // namespace

// The vertices are evenly spaced on a line, so the cubic is straight and runs at constant speed.
// No inner point is needed.
TEST(HR_DISP, StraightEvenCubicGivesItsEnds) {
    double cv[12] = {0, 0, 0, 1, 1, 0, 2, 2, 0, 3, 3, 0};
    // A knot vector here has order + vertex count - 2 entries: 4 + 4 - 2 = 6.
    double knot[6] = {0, 0, 0, 1, 1, 1};
    // The initialiser gives dimension, rational flag, order, vertex count, vertices and knots.
    HR_Nurb c = {3, 0, 4, 4, cv, knot};
    Polyline l;
    EXPECT_EQ(Display(&c, 0.01, 10, &l), 0);
    ASSERT_EQ(l.t.size(), 2u);
    EXPECT_EQ(l.t[1], 1.0);
    EXPECT_EQ(l.p[1][0], 3.0);
    EXPECT_EQ(l.starts, 1);
    EXPECT_EQ(l.ends, 1);
}

// Unit quarter circle: every point lies on the circle and every chord stays
// within the deviation.
TEST(HR_DISP, QuarterCircleWithinDeviation) {
    const double s = std::sqrt(0.5);
    // Rational vertices are stored multiplied by their weight: the middle one is the corner (1, 1)
    // with weight s, hence (s, s, s).
    double cv[9] = {1, 0, 1, s, s, s, 0, 1, 1};
    double knot[4] = {0, 0, 1, 1};
    HR_Nurb arc = {2, 1, 3, 3, cv, knot};
    Polyline l;
    EXPECT_EQ(Display(&arc, 0.01, 20, &l), 0);
    // Keeps the loop below from passing on a nearly empty polyline.
    ASSERT_GE(l.p.size(), 4u);
    for (size_t k = 0; k < l.p.size(); k++) {
        EXPECT_NEAR(std::hypot(l.p[k][0], l.p[k][1]), 1.0, 1e-14);
        if (k > 0) {
            EXPECT_GT(l.t[k], l.t[k - 1]);
            double chord = std::hypot(l.p[k][0] - l.p[k - 1][0], l.p[k][1] - l.p[k - 1][1]);
            // A chord c of the unit circle stands 1 - sqrt(1 - c * c / 4) off the arc. Halving the
            // quarter gives c = 0.765 and a height of 0.076, still too much for 0.01.
            EXPECT_LE(1.0 - std::sqrt(1.0 - chord * chord / 4.0), 0.01);  // sagitta
        }
    }
    EXPECT_EQ(l.t.back(), 1.0);
}

TEST(HR_DISP, PolylineCurveGivesEveryVertex) {
    double cv[10] = {0, 0, 1, 0, 1, 1, 3, 1, 3, 4};
    double knot[5] = {0, 1, 2, 3, 4};
    HR_Nurb poly = {2, 0, 2, 5, cv, knot};
    Polyline l;
    EXPECT_EQ(Display(&poly, 0.01, 10, &l), 0);
    // Four spans share their inner vertices, and each shared vertex must come once: 5 points, not
    // 8.
    ASSERT_EQ(l.t.size(), 5u);
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(l.t[k], k);
        EXPECT_EQ(l.p[k][0], cv[2 * k]);
        EXPECT_EQ(l.p[k][1], cv[2 * k + 1]);
        EXPECT_EQ(l.p[k][2], 0.0);
    }
}

TEST(HR_DISP, DepthZeroGivesMidpointAndEnd) {
    double cv[9] = {0, 0, 1, 2, 2, 0};  // a parabola, far from flat
    double knot[4] = {0, 0, 1, 1};
    HR_Nurb c = {2, 0, 3, 3, cv, knot};
    Polyline l;
    // The curve rises 1 above its chord, a hundred times the deviation allowed, but depth 0
    // forbids splitting any further than the midpoint.
    EXPECT_EQ(Display(&c, 0.01, 0, &l), 0);
    ASSERT_EQ(l.t.size(), 3u);
    EXPECT_EQ(l.t[1], 0.5);
    EXPECT_EQ(l.p[1][0], 1.0);
    EXPECT_EQ(l.p[1][1], 1.0);
    EXPECT_EQ(l.t[2], 1.0);
}

TEST(HR_DISP, CallbackStopsTheWalk) {
    const double s = std::sqrt(0.5);
    double cv[9] = {1, 0, 1, s, s, s, 0, 1, 1};
    double knot[4] = {0, 0, 1, 1};
    HR_Nurb arc = {2, 1, 3, 3, cv, knot};
    Polyline l;
    l.stop_after = 2;
    EXPECT_EQ(Display(&arc, 0.001, 20, &l), 5);
    EXPECT_EQ(l.t.size(), 3u);
    // A stopped walk must not report its end.
    EXPECT_EQ(l.ends, 0);
}

// Spans come out in order with their flags; a dim 1 curve is its graph.
TEST(HR_DISP, SpansAndFlags) {
    double cv[5] = {0, 3, 3, 0, 6};
    double knot[6] = {0, 0, 1, 1, 2, 2};  // span 1 .. 1 is empty
    HR_Nurb f = {1, 0, 3, 5, cv, knot};
    std::vector<Span> spans;
    EXPECT_EQ(HR_ForEachNurbBezier(&f, &spans, OnSpan), 0);
    ASSERT_EQ(spans.size(), 2u);
    // Bit 1 marks the first span and bit 2 the last, so the single span of the line further down
    // carries 3.
    EXPECT_EQ(spans[0].flags, 1);
    EXPECT_EQ(spans[1].flags, 2);
    EXPECT_EQ(spans[1].a, 1.0);
    EXPECT_EQ(spans[1].b, 2.0);
    // The parameter becomes x, with vertices spread evenly over 1 .. 2: (1, 3), (1.5, 0) and (2,
    // 6), each with z = 0 and weight 1.
    const double graph[12] = {1, 3, 0, 1, 1.5, 0, 0, 1, 2, 6, 0, 1};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(spans[1].v[i], graph[i]) << i;

    double cv1[4] = {0, 0, 1, 1};
    double knot1[2] = {0, 1};
    HR_Nurb line = {2, 0, 2, 2, cv1, knot1};
    spans.clear();
    EXPECT_EQ(HR_ForEachNurbBezier(&line, &spans, OnSpan), 0);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].flags, 3);
}

// A homogeneous cubic t Q(t) or (1 - t) Q(t) with a zero end vertex is the
// quadratic Q, here the parabola (2t, 2t(1 - t)): every point must lie on it.
TEST(HR_DISP, ZeroEndVertexIsDividedOut) {
    const double third = 1.0 / 3.0;
    // Q0 = (0, 0), Q1 = (1, 1), Q2 = (2, 0), weights 1.
    const double start_zero[16] = {0, 0, 0, 0, 0, 0, 0, third, 2 * third, 2 * third, 0, 2 * third,
                                   2, 0, 0, 1};
    // The cubic vertices of (1 - t) Q(t) are Q0, 2/3 Q1, 1/3 Q2 and zero; those of t Q(t) above
    // are zero, 1/3 Q0, 2/3 Q1 and Q2.
    const double end_zero[16] = {0, 0, 0, 1, 2 * third, 2 * third, 0, 2 * third, 2 * third, 0, 0,
                                 third, 0, 0, 0, 0};
    for (const double* v : {start_zero, end_zero}) {
        double work[256 * 4];
        Polyline l;
        HR_DisplayContext ctx = {};
        ctx.max_chord2 = 1e12;
        // The limits in the context are squares: this is a deviation of 0.001, and 1e12 stands for
        // 1e6.
        ctx.max_deviation2 = 1e-6;
        ctx.max_relative_deviation2 = 1e12;
        ctx.max_depth = 20;
        ctx.capacity = 256;
        ctx.work = work;
        ctx.user = &l;
        ctx.point_callback = OnPoint;
        EXPECT_EQ(HR_DisplayBezierSpan(&ctx, 3, 0, 1, 4, v), 0);
        ASSERT_GE(l.p.size(), 4u);
        for (size_t k = 0; k < l.p.size(); k++) {
            const double x = l.p[k][0];
            // With x = 2t, the height 2t(1 - t) becomes x(1 - x / 2).
            EXPECT_NEAR(l.p[k][1], x * (1.0 - 0.5 * x), 1e-15);
            EXPECT_NEAR(x, 2.0 * l.t[k], 1e-15);
        }
        // Must hold for end_zero too, where the last vertex is all zeros and dividing by its
        // weight would give 0 / 0.
        EXPECT_EQ(l.p.back()[0], 2.0);
    }
}

TEST(HR_DISP, Refusals) {
    HrCapture capture;
    std::vector<double> cv(2 * 1025, 0.0);
    double knot[2] = {0, 1};
    // 1025 is one above the limit of 256 * 4, and cv really holds two such vertices, so the
    // dimension is the only thing to refuse.
    HR_Nurb big = {1025, 0, 2, 2, cv.data(), knot};
    EXPECT_EQ(HR_DisplayNurb(&big, 0, 1, 1, 1, 4, nullptr, nullptr, nullptr, nullptr),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: nurb->dim > 256*4");

    // End weights of different sign are refused.
    double rcv[6] = {0, 0, 1, 1, 1, -1};
    HR_Nurb bad = {2, 1, 2, 2, rcv, knot};
    Polyline l;
    EXPECT_EQ(Display(&bad, 0.01, 4, &l), -1);
    EXPECT_EQ(l.ends, 0);
}

}  // namespace HR_DISP_test
