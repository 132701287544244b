// The snaps on the curve drawn nearest the cursor and on a constraint
// curve, checked against the geometry of small curves drawn in a viewport.
#include "nkpick_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace curvesnap_test {

namespace {

void ExpectPoint(const double* p, double x, double y, double z, double tol = 1e-9)
{
    EXPECT_NEAR(p[0], x, tol);
    EXPECT_NEAR(p[1], y, tol);
    EXPECT_NEAR(p[2], z, tol);
}

}  // namespace

TEST_F(PickSearch, MidpointIsTheMiddleParameterNotTheMiddleLength)
{
    // A straight cubic that runs fast at its start: its middle parameter lies
    // at x = (0 + 3 * 3 + 3 * 3.5 + 4) / 8.
    Header* h = Add(MakeSpline(3, 3, 0, 0, {0, 0, 0, 1, 1, 1},
                               {0, 0, 0, 3, 0, 0, 3.5, 0, 0, 4, 0, 0}));
    void* curve = GetHeaderNkObject(h);
    double s[2], p[3] = {7, 7, 7};
    void* ob = nullptr;
    Screen(1, 0, s, 0, 3);
    ASSERT_EQ(SnapToMidpoint(s, 10, p, vp, &ob), 1);
    ExpectPoint(p, 23.5 / 8, 0, 0);
    EXPECT_EQ(ob, curve);

    // Through the drag-move's dispatch, which takes window rows.
    double w[2] = {s[0], s[1]}, q[3];
    FlipScreenPoint(vp, w);
    ASSERT_EQ(SnapToObject(vp, w, 10, 2, q), 1);
    ExpectPoint(q, 23.5 / 8, 0, 0);
    EXPECT_EQ(SnapToObject(vp, w, 10, 8, q), 0);

    // Too far from the curve: nothing, and the outputs stay as they were.
    Screen(1, 2, s);
    const double kept[3] = {7, 7, 7};
    std::copy(kept, kept + 3, p);
    ob = nullptr;
    EXPECT_EQ(SnapToMidpoint(s, 10, p, vp, &ob), 0);
    ExpectPoint(p, 7, 7, 7);
    EXPECT_EQ(ob, nullptr);
}

TEST_F(PickSearch, IntersectionOfTheTwoCurvesNearTheCursor)
{
    Header* across = Add(Segment(-1, 0, 1, 0));
    Header* up = Add(Segment(0.5, -1, 0.5, 1));
    double s[2], p[3];
    void* ob = nullptr;
    Screen(0.5, 0, s, -1, 2);  // nearer the vertical line
    ASSERT_EQ(SnapToIntersection(s, 10, p, vp, &ob), 1);
    ExpectPoint(p, 0.5, 0, 0);
    EXPECT_EQ(ob, GetHeaderNkObject(up));

    // The second curve must lie within the tolerance too; the intersection
    // point must lie within it as well.
    Screen(-0.8, 0, s);  // 1.3 units, about 24 pixels, from the other line
    EXPECT_EQ(SnapToIntersection(s, 10, p, vp, &ob), 0);
    ASSERT_EQ(SnapToIntersection(s, 50, p, vp, &ob), 1);
    ExpectPoint(p, 0.5, 0, 0);
    EXPECT_EQ(ob, GetHeaderNkObject(across));

    // Held to the horizontal curve: the crossing with its parameter.
    double t = -1;
    Screen(0.5, 0, s, 2, 2);
    ASSERT_EQ(SnapOnCurveIntersection(GetHeaderNkObject(across), s, 10, vp, p, &t), 1);
    ExpectPoint(p, 0.5, 0, 0);
    EXPECT_NEAR(t, 0.75, 1e-9);

    double* points = nullptr;
    int count = -1;
    EXPECT_EQ(CurveIntersectionPoints(nullptr, GetHeaderNkObject(up), &points, &count), 0);
    EXPECT_EQ(CurveIntersectionPoints(Root(up), GetHeaderNkObject(up), &points, &count), 0);
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(CurveIntersectionPoints(GetHeaderNkObject(across), GetHeaderNkObject(up), &points,
                                      &count),
              1);
    ASSERT_EQ(count, 1);
    ExpectPoint(points, 0.5, 0, 0);
    free(points);
}

// The snaps that start from the curve parameter under the cursor agree with
// that parameter: the point itself, the nearer knot, the centre of
// curvature, the foot of the perpendicular from the base point.
TEST_F(PickSearch, ParameterSnapsFollowTheCurvePointUnderTheCursor)
{
    const double P0[3] = {1, 0, 0}, P1[3] = {0, 1, 0}, P2[3] = {-1, 0, 0};
    int code = 0;
    NK_CURVE* circle = nk_crv_cir_3pt(P0, P1, P2, 3, &code);
    ASSERT_TRUE(circle);
    Header* h = Add(circle);
    circle = (NK_CURVE*)GetHeaderNkObject(h);
    DisplayNode* node = Root(h);
    double s[2], t = 0, under_point[3];
    Screen(0.6, 0.8, s, 2, 0);
    const int under = NearestPointOnNkCurve(node, vp, s, 10, &t, under_point);

    double p[3], q[3], u = 0;
    void* ob = nullptr;
    ASSERT_EQ(SnapToNear(s, 10, p, vp, &ob), under);
    if (under) ExpectPoint(p, under_point[0], under_point[1], under_point[2]);
    ASSERT_EQ(SnapOnCurveNear(circle, s, 10, vp, q, &u), under);
    if (under) {
        EXPECT_EQ(u, t);
    }

    ASSERT_EQ(SnapToCenter(s, 10, p, vp), under);
    if (under) ExpectPoint(p, 0, 0, 0, 1e-8);

    double knot = 0, at_knot[3];
    ASSERT_EQ(SnapToKnot(s, 10, p, vp, &ob), under);
    ASSERT_EQ(SnapOnCurveKnot(circle, s, 10, vp, q, &u), under);
    if (under) {
        ASSERT_EQ(NearestKnotToParameter(circle, t, &knot), 1);
        ASSERT_GE(nk_eval1_0(knot, circle, at_knot), 0);
        ExpectPoint(p, at_knot[0], at_knot[1], at_knot[2]);
        EXPECT_EQ(u, knot);
    }

    const double base[3] = {3, 4, 0};  // the foot from it is (0.6, 0.8)
    ASSERT_EQ(SnapPerpendicularTo(s, 10, p, vp, base, &ob), under);
    if (under) ExpectPoint(p, 0.6, 0.8, 0, 1e-8);

    // No tangent from a base point outside the circle's plane.
    const double above[3] = {3, 0, 1};
    EXPECT_EQ(SnapTangentTo(s, 10, p, vp, above, &ob), 0);
}

TEST(NearestKnot, TheNearerOfTheKnotsAroundTheParameterInSpace)
{
    NkStart();
    // Degree 1 through x = 0, 1, 3, 4 at the knots 0, 1, 2, 3.
    NK_CURVE* curve =
        MakeCurve({MakeSpline(3, 1, 0, 0, {0, 1, 2, 3}, {0, 0, 0, 1, 0, 0, 3, 0, 0, 4, 0, 0})}, 0);
    struct Case {
        double t, knot;
    };
    const Case cases[] = {
        {1 + 1e-11, 1}, {1.4, 1}, {1.6, 2}, {1.5, 1}, {0.2, 0}, {2.9, 3}, {3, 3},
    };
    for (const Case& c : cases) {
        double k = -1;
        ASSERT_EQ(NearestKnotToParameter(curve, c.t, &k), 1) << c.t;
        EXPECT_EQ(k, c.knot) << c.t;
    }
    double k = -1;
    EXPECT_EQ(NearestKnotToParameter(curve->bs0, 1.2, &k), 0);  // not a curve
    void* ob = curve;
    nk_free(&ob);
}

}  // namespace curvesnap_test
