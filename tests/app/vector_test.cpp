// The application's geometry helpers: rounding and snapping rules, the
// fixed tolerances, frames and rotations, checked against values worked out
// by hand.
#include "app/app.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vector_test {

static const double kPi = 3.14159265358979323846;

// Compares component by component with an absolute tolerance; passing 0 demands exact equality,
// which the tests use where a vector must be exactly zero or unchanged.
static void ExpectVec(const double* v, double x, double y, double z, double tol = 1e-14)
{
    EXPECT_NEAR(v[0], x, tol);
    EXPECT_NEAR(v[1], y, tol);
    EXPECT_NEAR(v[2], z, tol);
}

TEST(Vector, RoundingAndSnapping) {
    // Ties round away from zero, so 2.5 gives 3 and -2.5 gives -3, unlike the snapping below.
    const struct { double x; int r; } rounds[] = {{2.5, 3}, {-2.5, -3}, {0, 0}, {1.49, 1}, {-0.4, 0}};
    for (const auto& c : rounds) EXPECT_EQ(RoundToInt(c.x), c.r) << c.x;

    // A tie goes to the upper candidate on both sides of zero.
    const struct { double step, value, snapped; } snaps[] = {
        {15, 22.5, 30}, {15, -22.5, -15}, {15, 5e-9, 0}, {15, 7, 0}, {15, 8, 15}, {15, -8, -15},
        {0, 7.25, 7.25}};
    // -22.5 lies midway between -30 and -15 and must take -15, the upper one. A step of 0 means no
    // snapping, so 7.25 comes back as it is.
    for (const auto& c : snaps) EXPECT_EQ(SnapToMultiple(c.step, c.value), c.snapped) << c.value;

    // Zero has no reciprocal; the helper answers 0 instead of infinity.
    EXPECT_EQ(SafeReciprocal(0.0), 0.0);
    EXPECT_EQ(SafeReciprocal(4.0), 0.25);
}

TEST(Vector, NormalizeFailureLeavesVectorAndReports) {
    double v[3] = {1e-12, 0, 0};
    // Capture has to start before the call, since the failure is reported on stdout.
    testing::internal::CaptureStdout();
    EXPECT_EQ(NormalizeVector(v), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 tests only the start of the text, so the printed distance itself stays
    // free. The report carries no newline.
    EXPECT_EQ(out.rfind("normalize failure 1 - dist = ", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), std::string::npos);
    EXPECT_EQ(v[0], 1e-12);

    double w[3] = {3, 0, 4};
    EXPECT_EQ(NormalizeVector(w), 1);
    ExpectVec(w, 0.6, 0, 0.8);

    // 3e-8 squared is 9e-16, just under the limit, so the length comes out as exactly 0 and not
    // 3e-8.
    double tiny[3] = {3e-8, 0, 0};
    EXPECT_EQ(GetVectorLength(tiny), 0.0);  // squared length below 1e-15

    double z[3] = {1e-11, -1e-11, 0};
    // Unlike NormalizeVector, which leaves a too short vector alone, this variant overwrites it
    // with exact zeros.
    EXPECT_EQ(NormalizeVectorOrZero(z), 0);
    ExpectVec(z, 0, 0, 0, 0);
}

TEST(Vector, PerpendicularAxes) {
    const struct { double n[3], x[3], y[3]; } cases[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        double x[3], y[3];
        GetPerpendicularAxes(c.n, x, y);
        ExpectVec(x, c.x[0], c.x[1], c.x[2]);
        ExpectVec(y, c.y[0], c.y[1], c.y[2]);
    }
    // A slanted normal keeps the x axis horizontal and the frame right-handed.
    double n[3] = {0, 0.6, 0.8}, x[3], y[3], c[3];
    GetPerpendicularAxes(n, x, y);
    EXPECT_EQ(x[2], 0.0);
    // x cross y gives back n only when both axes are unit length, perpendicular and in
    // right-handed order.
    CrossProduct(x, y, c);
    ExpectVec(c, n[0], n[1], n[2]);
}

TEST(Vector, PlanesAndRays) {
    PlaneEquation plane;
    const double origin[3] = {0, 0, 5}, normal[3] = {0, 0, 1};
    MakePlaneFromPointNormal(origin, normal, &plane);
    // The plane is n . p + d = 0, so z = 5 with normal +z gives d = -5.
    EXPECT_EQ(plane.d, -5.0);

    LineSpec line;
    const double a[3] = {1, 2, 0}, b[3] = {1, 2, 1};
    MakeLineFromPoints(a, b, &line);
    double p[3];
    EXPECT_EQ(IntersectRayPlane(&plane, &line, p), 0);
    ExpectVec(p, 1, 2, 5);

    // The plane behind the ray's point.
    const double c[3] = {1, 2, 10}, d[3] = {1, 2, 11};
    MakeLineFromPoints(c, d, &line);
    // The ray starts at z = 10 and points up, so the plane z = 5 lies behind it. The point is
    // zeroed on this result; p still held (1, 2, 5) from the hit above.
    EXPECT_EQ(IntersectRayPlane(&plane, &line, p), -2);
    ExpectVec(p, 0, 0, 0, 0);
    EXPECT_EQ(IntersectLinePlane(&plane, &line, p), 0);
    ExpectVec(p, 1, 2, 5);

    // Parallel.
    const double e[3] = {0, 0, 0}, f[3] = {1, 0, 0};
    MakeLineFromPoints(e, f, &line);
    EXPECT_EQ(IntersectLinePlane(&plane, &line, p), -1);

    double q[3] = {3, 4, -2};
    // z = -2 is 7 below the plane z = 5, so the mirror image is at 5 + 7 = 12.
    ReflectToPositiveSide(origin, normal, q);
    ExpectVec(q, 3, 4, 12);

    // An axis is two points, start then end. The projection plane passes through the start, here z
    // = 0, whatever the axis length.
    const double axis[6] = {0, 0, 0, 0, 0, 2};
    double r[3] = {1, 1, 7};
    EXPECT_EQ(ProjectPointToNormalPlane(axis, r), 1);
    ExpectVec(r, 1, 1, 0);
    double onaxis[3] = {0, 0, 3};
    // A point on the axis has no offset from it: the result is 0 and the point keeps its value.
    EXPECT_EQ(ProjectPointToNormalPlane(axis, onaxis), 0);
    ExpectVec(onaxis, 0, 0, 3, 0);
}

TEST(Vector, FramesAndRotation) {
    const double p0[3] = {1, 1, 1}, p1[3] = {3, 1, 1}, p2[3] = {1, 4, 1};
    AxisFrame f;
    ASSERT_EQ(MakeFrameFrom3Points(p0, p1, p2, &f), 1);
    ExpectVec(f.x, 1, 0, 0);
    ExpectVec(f.y, 0, 1, 0);
    const double collinear[3] = {5, 1, 1};
    EXPECT_EQ(MakeFrameFrom3Points(p0, p1, collinear, &f), 0);

    // Built again because the collinear call was given the same frame, and nothing here promises
    // its contents after a failure.
    ASSERT_EQ(MakeFrameFrom3Points(p0, p1, p2, &f), 1);
    const double q[3] = {4, -2, 3};
    double c[3];
    GetFrameCoords(&f, q, c);
    // q - p0 is (3, -3, 2); the third coordinate is measured along x cross y.
    ExpectVec(c, 3, -3, 2);
    double back[3];
    MapPointBetweenFrames(&f, q, &f, back);
    ExpectVec(back, 4, -2, 3);

    // A quarter turn about +z takes x to y (right-hand rule).
    double v[3] = {1, 0, 0};
    const double z[3] = {0, 0, 1};
    RotateVectorAboutAxis(v, z, kPi / 2);
    ExpectVec(v, 0, 1, 0);
    // About an axis line off the origin.
    const double axis[6] = {1, 0, 0, 1, 0, 5};
    FrameMap map;
    ASSERT_NE(SetupAxisRotation(axis, kPi, &map), nullptr);
    const double pt[3] = {2, 0, 3};
    double out[3];
    ApplyFrameMap(pt, out, &map);
    // The axis is the vertical line x = 1, y = 0, so a half turn takes x = 2 to x = 0 and keeps z.
    ExpectVec(out, 0, 0, 3);
    const double zero_axis[6] = {1, 1, 1, 1, 1, 1};
    // Both axis points coincide, so there is no direction to turn about.
    EXPECT_EQ(SetupAxisRotation(zero_axis, 1.0, &map), nullptr);

    double zv[3] = {1, 2, 3};
    const double none[3] = {0, 0, 0};
    RotateVectorAboutAxis(zv, none, 1.0);
    // A zero axis yields the zero vector, not the unrotated input.
    ExpectVec(zv, 0, 0, 0, 0);
}

TEST(Vector, ScreenSpace) {
    const double a[4] = {0, 0, 2, 2}, b[4] = {0, 2, 2, 0}, c[4] = {3, 0, 4, 5};
    EXPECT_EQ(SegmentsCross2D(a, b), 1);
    EXPECT_EQ(SegmentsCross2D(a, c), 0);
    double p[2];
    EXPECT_EQ(IntersectLines2D(a, c, p), 1);  // the infinite lines do meet
    // Line a is y = x and line c is y = 5(x - 3), which meet at x = 15 / 4 = 3.75, beyond the end
    // of segment a.
    EXPECT_NEAR(p[0], 3.75, 1e-12);
    EXPECT_NEAR(p[1], 3.75, 1e-12);
    EXPECT_EQ(IntersectLines2D(a, a, p), 0);

    const int16_t seg[4] = {0, 0, 10, 0};
    const double pt[2] = {15, 4};
    // The parameter is not clamped to the segment: x = 15 on a length of 10 gives 1.5. The
    // distance is measured to the nearer end (10, 0), hence offsets 5 and 4.
    EXPECT_DOUBLE_EQ(GetScreenSegmentParameter(seg, pt), 1.5);
    EXPECT_DOUBLE_EQ(ScreenSegmentDistance(seg, pt), std::sqrt(25.0 + 16.0));

    // The rectangles share the edge x = 2, so touching still counts as inside.
    const double inner[4] = {1, 1, 2, 2}, outer[4] = {0, 0, 2, 3};
    EXPECT_EQ(IsRectInsideRect(inner, outer), 1);
    EXPECT_EQ(IsRectInsideRect(outer, inner), 0);
}

TEST(Vector, SnapPointToAngle) {
    AxisFrame world = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const double base[3] = {1, 1, 0};
    // 350 degrees with a right-angle step snaps to 2 pi: the positive x axis.
    double p[3] = {1 + 2 * std::cos(350 * kPi / 180), 1 + 2 * std::sin(350 * kPi / 180), 7};
    SnapPointToAngle(p, base, kPi / 2, &world);
    EXPECT_NEAR(p[1], 1.0, 1e-12);
    // The point is projected onto the snapped direction: 1 + 2 cos 10 degrees is about 2.97.
    EXPECT_GT(p[0], 2.9);
    EXPECT_EQ(p[2], 0.0);  // the offset along the normal is dropped
    // 100 degrees snaps to 90.
    double q[3] = {1 + std::cos(100 * kPi / 180), 1 + std::sin(100 * kPi / 180), 0};
    SnapPointToAngle(q, base, kPi / 2, &world);
    EXPECT_NEAR(q[0], 1.0, 1e-12);
    // Projection again: the distance from the base becomes sin 100 degrees, about 0.985, and not
    // the original 1.
    EXPECT_NEAR(q[1], 1 + std::sin(100 * kPi / 180), 1e-12);
}

// Rounding beyond the int range must not be an undefined conversion.
TEST(Vector, RoundToIntOutOfRange) {
    EXPECT_EQ(RoundToInt(1e300), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(RoundToInt(-1e300), -2147483647 - 1);
    EXPECT_EQ(RoundToInt(std::nan("")), 0);
}

}  // namespace vector_test
