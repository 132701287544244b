// Circles, arcs, polygons, rectangles and boxes from picked points,
// checked against values worked out by hand.
#include "app/app.h"
#include "display/display.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/near3.h"

namespace shapes_test {

using zktest::ExpectNear3;

namespace {

// Builds circle, arc, polygon, rectangle and box records from points and compares them with
// coordinates worked out by hand. Several tests share World, the frame at the origin whose axes
// are world x and y, as the plane the shape lies in. OnCircle turns a circle record and an angle
// back into a position, so starts, middles and ends of the results are checked as points and not
// only as frames and radii.
const AxisFrame World = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// The point at angle a on a circle record.
void OnCircle(const CircleSpec& c, double a, double* out)
{
    for (int i = 0; i < 3; i++)
        out[i] = c.frame.origin[i] + c.radius * (std::cos(a) * c.frame.x[i] + std::sin(a) * c.frame.y[i]);
}

}  // namespace

TEST(Shapes, CircleThroughThreePoints)
{
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
    CircleSpec c;
    ASSERT_TRUE(CircleThroughPoints(&c, p0, p1, p2));
    // The angle at p0 is a right one, so p1 to p2 is a diameter: its middle is (0.5, 0.5) and half
    // its length sqrt(0.5).
    ExpectNear3(c.frame.origin, 0.5, 0.5, 0);
    EXPECT_NEAR(c.radius, std::sqrt(0.5), 1e-12);
    double n[3];
    CrossProduct(c.frame.x, c.frame.y, n);
    // The three points run counter-clockwise seen from +z, which gives the normal +z.
    ExpectNear3(n, 0, 0, 1);
    // The start is p0.
    double s[3];
    OnCircle(c, 0, s);
    ExpectNear3(s, 0, 0, 0);

    // Collinear and coincident points fail.
    const double q[3] = {2, 0, 0};
    EXPECT_FALSE(CircleThroughPoints(&c, p0, p1, q));
    EXPECT_FALSE(CircleThroughPoints(&c, p0, p0, p2));
}

TEST(Shapes, CirclesFromDiameterAndCentre)
{
    const double a[3] = {1, 1, 0}, b[3] = {3, 1, 0}, z[3] = {0, 0, 1};
    CircleSpec c;
    ASSERT_TRUE(CircleFromDiameter(&c, a, b, z));
    ExpectNear3(c.frame.origin, 2, 1, 0);
    EXPECT_DOUBLE_EQ(c.radius, 1);
    ExpectNear3(c.frame.x, 1, 0, 0);
    ExpectNear3(c.frame.y, 0, 1, 0);
    // The length 2 shows whether the axis was normalised on the way.
    const double given[3] = {0, 0, 2};
    ASSERT_TRUE(CircleFromDiameterAxis(&c, a, b, given));
    ExpectNear3(c.frame.y, 0, 0, 2);  // copied unchanged
    EXPECT_FALSE(CircleFromDiameter(&c, a, a, z));

    ASSERT_TRUE(CircleFromCenterPoint(a, b, &World, &c));
    EXPECT_DOUBLE_EQ(c.radius, 2);
    ExpectNear3(c.frame.y, 0, 1, 0);
    // The radius would be 1e-7: points this close count as coincident, not just equal ones.
    const double near_a[3] = {1 + 1e-7, 1, 0};
    EXPECT_FALSE(CircleFromCenterPoint(a, near_a, &World, &c));
}

TEST(Shapes, ArcsAndTheirSweep)
{
    // Start, middle, end: a half circle counter-clockwise, then the long
    // way round when the middle is on the other side.
    const double s[3] = {1, 0, 0}, top[3] = {0, 1, 0}, bottom[3] = {0, -1, 0}, e[3] = {-1, 0, 0};
    ArcSpec arc;
    ASSERT_TRUE(ArcThroughPoints(s, top, e, &arc));
    EXPECT_NEAR(arc.angle, M_PI, 1e-12);
    // From 0 through 90 to 270 degrees; the short way from s to bottom would miss the middle
    // point.
    ASSERT_TRUE(ArcThroughPoints(s, top, bottom, &arc));
    EXPECT_NEAR(arc.angle, 1.5 * M_PI, 1e-12);
    EXPECT_FALSE(ArcThroughPoints(s, top, s, &arc));  // start and end coincide

    // About a centre: the sweep from start to end about the normal.
    arc.circle.frame.origin[0] = arc.circle.frame.origin[1] = arc.circle.frame.origin[2] = 0;
    arc.circle.radius = 1;
    const double z[3] = {0, 0, 1}, minus_z[3] = {0, 0, -1};
    // The centre is not an argument: the record has to hold it before the call.
    ASSERT_TRUE(ArcFromCenter(s, top, z, &arc));
    EXPECT_NEAR(arc.angle, M_PI / 2, 1e-12);
    // Turning the normal round measures the same quarter the other way: 2 pi - pi/2.
    ASSERT_TRUE(ArcFromCenter(s, top, minus_z, &arc));
    EXPECT_NEAR(arc.angle, 1.5 * M_PI, 1e-12);
    EXPECT_FALSE(ArcFromCenter(s, s, z, &arc));
    const double centre[3] = {0, 0, 0};
    // A start on the centre gives no direction to measure from.
    EXPECT_FALSE(ArcFromCenter(centre, top, z, &arc));

    // Start, end and a direction: stored from the end back to the start.
    const double a0[3] = {0, 0, 0}, a1[3] = {2, 0, 0}, dir[3] = {0, 1, 0};
    // The direction is square to the chord, so the chord is a diameter. Angle 0 is the end (2, 0,
    // 0) and angle pi the start; the middle (1, 1, 0) lies on the side the direction points to.
    ASSERT_TRUE(ArcFromStartEndDirection(a0, a1, dir, &arc));
    ExpectNear3(arc.circle.frame.origin, 1, 0, 0);
    EXPECT_NEAR(arc.circle.radius, 1, 1e-12);
    ExpectNear3(arc.circle.frame.x, 1, 0, 0);
    ExpectNear3(arc.circle.frame.y, 0, 1, 0);
    EXPECT_NEAR(arc.angle, M_PI, 1e-12);
    double mid[3];
    OnCircle(arc.circle, arc.angle / 2, mid);
    ExpectNear3(mid, 1, 1, 0);
    // A quarter: leaving (0,0,0) along +x to end at (1,1,0).
    const double q1[3] = {1, 1, 0}, qd[3] = {1, 0, 0};
    // The centre lies square to the direction at the start and equally far from both points: (0,
    // 1, 0) with radius 1. Angle 0 is q1, and the full sweep leads back to a0.
    ASSERT_TRUE(ArcFromStartEndDirection(a0, q1, qd, &arc));
    ExpectNear3(arc.circle.frame.origin, 0, 1, 0);
    EXPECT_NEAR(arc.angle, M_PI / 2, 1e-12);
    double back[3];
    OnCircle(arc.circle, arc.angle, back);
    ExpectNear3(back, 0, 0, 0);
    EXPECT_FALSE(ArcFromStartEndDirection(a0, a1, a1, &arc));  // direction along the chord
    EXPECT_FALSE(ArcFromStartEndDirection(a0, a0, dir, &arc));
}

TEST(Shapes, ArcAngle)
{
    const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, my[3] = {0, -1, 0}, mx[3] = {-1, 0, 0};
    const double x2[3] = {3, 0, 0}, off[3] = {1, 0, 1};
    double a = -1;
    ASSERT_TRUE(GetArcAngle(&World, c, x, my, &a));
    EXPECT_NEAR(a, 1.5 * M_PI, 1e-12);
    // x2 is three times as far out as x; only the direction from the centre counts.
    ASSERT_TRUE(GetArcAngle(&World, c, x, x2, &a));
    EXPECT_EQ(a, 0);  // same direction: 0, never 2 pi
    ASSERT_TRUE(GetArcAngle(&World, c, x, mx, &a));
    EXPECT_NEAR(a, M_PI, 1e-12);
    // off lies 1 above the plane of the frame, so it has no angle in it.
    EXPECT_FALSE(GetArcAngle(&World, c, x, off, &a));
    EXPECT_FALSE(GetArcAngle(&World, c, c, x, &a));
}

TEST(Shapes, Polygons)
{
    const double centre[3] = {0, 0, 0}, mid[3] = {1, 0, 0};
    PolygonSpec p;
    // The second point is the middle of a side, not a vertex. With four sides the vertices lie 1 /
    // cos(pi/4) = sqrt(2) out, and the first is turned by pi/4 from the given point.
    ASSERT_TRUE(PolygonFromCenterMidpoint(centre, mid, &World, 4, &p));
    EXPECT_NEAR(p.circle.radius, std::sqrt(2.0), 1e-12);
    ExpectNear3(p.circle.frame.x, std::sqrt(0.5), std::sqrt(0.5), 0);
    EXPECT_EQ(p.sides, 4);
    EXPECT_FALSE(PolygonFromCenterMidpoint(centre, centre, &World, 4, &p));
    for (int sides : {-3, 0, 1, 2}) EXPECT_FALSE(PolygonFromCenterMidpoint(centre, mid, &World, sides, &p)) << sides;

    const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
    // A hexagon's radius equals its side, here 2, and its centre lies sqrt(3) from the middle of
    // the edge.
    ASSERT_TRUE(PolygonFromEdge(a, b, &World, 0, 6, &p));
    ExpectNear3(p.circle.frame.origin, 1, std::sqrt(3.0), 0);
    EXPECT_NEAR(p.circle.radius, 2, 1e-12);
    double first[3], second[3];
    OnCircle(p.circle, 0, first);
    ExpectNear3(first, 0, 0, 0);  // the first vertex is the edge's start
    OnCircle(p.circle, 2 * M_PI / 6, second);
    ExpectNear3(second, 2, 0, 0);
    // Standing on the frame: the centre above the edge along the normal.
    ASSERT_TRUE(PolygonFromEdge(a, b, &World, 1, 4, &p));
    // A square of side 2 has its centre 1 from the edge, here along z instead of y.
    ExpectNear3(p.circle.frame.origin, 1, 0, 1);
    EXPECT_NEAR(p.circle.radius, std::sqrt(2.0), 1e-12);
    for (int sides : {0, 1, 2}) EXPECT_FALSE(PolygonFromEdge(a, b, &World, 0, sides, &p)) << sides;
    EXPECT_FALSE(PolygonFromEdge(a, a, &World, 0, 5, &p));

    double pts[12];
    // Four points at quarter turns, three doubles each: pts + 3 is the second point, pts + 9 the
    // fourth.
    PointsOnCircle(pts, &World, 4, 2);
    ExpectNear3(pts + 3, 0, 2, 0);
    ExpectNear3(pts + 9, 0, -2, 0);
}

TEST(Shapes, RectanglesAndBoxes)
{
    RectangleSpec r = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -2, 3};
    // A negative length moves the origin to the other end of that side, so the same area is
    // covered: x still runs from -2 to 0.
    NormalizeRectangle(&r);
    ExpectNear3(r.origin, -2, 0, 0);
    EXPECT_EQ(r.len1, 2);
    EXPECT_EQ(r.len2, 3);
    double corners[12];
    GetRectangleCorners(&r, corners);
    // The corners go round the rectangle, so the third is opposite the origin: (-2 + 2, 0 + 3).
    ExpectNear3(corners + 6, 0, 3, 0);

    const double p0[3] = {1, 1, 0}, p1[3] = {-1, 4, 0}, lifted[3] = {0, 0, 1e-5};
    ASSERT_TRUE(RectangleFromCorners(p0, p1, &World, &r));
    // The lengths keep the sign of the way from p0 to p1, -1 - 1 = -2; making them positive is
    // left to NormalizeRectangle.
    EXPECT_EQ(r.len1, -2);
    EXPECT_EQ(r.len2, 3);
    // The second corner is 1e-5 off the frame's plane, which is already too far.
    EXPECT_FALSE(RectangleFromCorners(p0, lifted, &World, &r));

    BoxSpec box = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2}, -4};
    // The base drops to z = -4, so the former base plane at z = 0 becomes the top.
    NormalizeBoxSpec(&box);
    ExpectNear3(box.rect.origin, 0, 0, -4);
    EXPECT_EQ(box.height, 4);
    double top[3];
    PointAtBoxHeight(&box, top);
    ExpectNear3(top, 0, 0, 0);

    const ConeRecord cone = {{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 1, 5};
    // The box encloses the cone: 1 to each side of (1, 2) and from z = 3 up to 3 + 5.
    ConeToBoxSpec(&cone, &box);
    WorldBox wb;
    GetBoxSpecWorldBox(&wb, &box);
    ExpectNear3(wb.min, 0, 1, 3);
    ExpectNear3(wb.max, 2, 3, 8);
    PointAtConeHeight(&cone, top);
    ExpectNear3(top, 1, 2, 8);

    double c8[24], e24[72];
    GetBoxCorners(&wb, c8);
    // The corner number is not a bit pattern of low and high sides: corner 2 is high in x and z,
    // corner 7 low in x.
    ExpectNear3(c8 + 2 * 3, 2, 1, 8);
    ExpectNear3(c8 + 7 * 3, 0, 3, 8);
    GetBoxEdges(&wb, e24);
    for (int e = 0; e < 12; e++) {
        // Every edge joins corners that differ in one coordinate only.
        int differ = 0;
        // Six doubles per edge, two ends of three. A sum of 0 would be an edge without length, 2
        // or 3 a diagonal.
        for (int i = 0; i < 3; i++) differ += e24[6 * e + i] != e24[6 * e + 3 + i];
        EXPECT_EQ(differ, 1) << e;
    }
    ExpectNear3(e24 + 6 * 8 + 3, 0, 3, 3);  // edge 0-4

    const double cv[12] = {1, 1, 1, 1, 0, 0, 0, 2, 0, 0, 0, 3};
    double segs[18];
    GetCornerEdges(cv, segs);
    // cv holds a corner and three offsets from it; the third segment ends at (1, 1, 1) + (0, 0,
    // 3).
    ExpectNear3(segs + 15, 1, 1, 4);
}

TEST(Shapes, WedgesAndCorners)
{
    const double p[3] = {0, 0, 0}, u[3] = {2, 0, 0}, v[3] = {0, 1, 0};
    struct Case {
        double x, y;
        int wedge;
    } cases[] = {{1, 1, 0}, {-1, 1, 1}, {-1, -1, 2}, {1, -1, 3}, {0, 0, 0}};
    for (const Case& c : cases) {
        const double q[3] = {c.x, c.y, 0};
        // The lines along u and v cut the plane into four wedges, numbered from the one between u
        // and v on through -u; the apex itself counts as 0.
        EXPECT_EQ(ClassifyPointInWedge(p, u, v, q), c.wedge) << c.x << "," << c.y;
        double uu[3] = {2, 0, 0}, vv[3] = {0, 1, 0};
        // The axes are changed in place, so each case gets fresh copies.
        OrientWedgeToPoint(p, uu, vv, q);
        EXPECT_EQ(ClassifyPointInWedge(p, uu, vv, q), 0);
    }
    EXPECT_EQ(ClassifyPointInWedge(p, u, u, v), 0);  // parallel: degenerate

    // The parallelogram 2 x 1: near the apex 2, past the diagonal 1,
    // beyond the far sides 0; on the diagonal 2.
    struct Corner {
        double x, y;
        int result;
    } corners[] = {{0.5, 0.25, 2}, {1.5, 0.75, 1}, {3, 0.5, 0}, {1, 0.5, 2}, {-0.5, -0.25, 2}};
    for (const Corner& c : corners) {
        const double q[3] = {c.x, c.y, 0};
        // With q = s u + t v, (1.5, 0.75) has s = t = 0.75: both are below 1 but their sum 1.5 is
        // past the diagonal, hence 1. (3, 0.5) has s = 1.5, hence 0. Points behind the apex still
        // give 2.
        EXPECT_EQ(ClassifyPointInCorner(p, u, v, q), c.result) << c.x << "," << c.y;
    }
}

}  // namespace shapes_test
