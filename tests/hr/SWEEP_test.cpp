// Rail frames (rotation-minimising, planar, between two rails) and the
// one-rail and two-rail sweeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hr/hr_capture.h"
#include "hr/hr_owned.h"

namespace SWEEP_test {

namespace {

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Every frame orthonormal and right-handed with Y = Z x X.
void ExpectOrthonormal(const double* F)
{
    // A frame is 12 doubles: origin at offset 0, X at 3, Y at 6 and Z at 9. The origin takes no
    // part in this check.
    const double *X = F + 3, *Y = F + 6, *Z = F + 9;
    EXPECT_NEAR(Dot(X, X), 1.0, 1e-12);
    EXPECT_NEAR(Dot(Y, Y), 1.0, 1e-12);
    EXPECT_NEAR(Dot(Z, Z), 1.0, 1e-12);
    EXPECT_NEAR(Dot(X, Y), 0.0, 1e-12);
    EXPECT_NEAR(Dot(X, Z), 0.0, 1e-9);
    // X and Z are unit and perpendicular by now, so Z x X is a unit vector and its dot product
    // with Y is 1 only when both point the same way. A left-handed frame passes the checks above
    // but gives -1 here.
    const double ZxX[3] = {Z[1] * X[2] - Z[2] * X[1], Z[2] * X[0] - Z[0] * X[2],
                           Z[0] * X[1] - Z[1] * X[0]};
    EXPECT_NEAR(Dot(ZxX, Y), 1.0, 1e-9);
}

// A twisted cubic-like space curve, 3 spans.
struct SpaceCubic {
    // Six vertices of three doubles; the knot count is order + cv_count - 2 = 4 + 6 - 2 = 8, and
    // the domain is 0 to 3. The vectors come before c because members are initialised in
    // declaration order and c takes their data pointers. A copied SpaceCubic would still point
    // into the original's vectors.
    std::vector<double> cv = {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 2, 1, 3, 3, 2, 2, 4, 2};
    std::vector<double> knot = {0, 0, 0, 1, 2, 3, 3, 3};
    HR_Nurb c = {3, 0, 4, 6, cv.data(), knot.data()};
};

TEST(SWEEP, OneRailFramesOnAPlanarCircleKeepTheNormal)
{
    OwnedNurb circle;
    const double a0[3] = {1, 0, 0}, a1[3] = {0, 1, 0};
    ASSERT_EQ(HR_QuadraticNurbEllipse(3, nullptr, a0, a1, &circle.c), 0);
    double t0, t1;
    HR_GetNurbDomain(&circle.c, &t0, &t1);
    const int n = 41;
    std::vector<double> t(n), frames(12 * n);
    for (int i = 0; i < n; i++)
        t[i] = t0 + (t1 - t0) * i / (n - 1);
    // N has two roles: here it is the X axis asked for at the first parameter, further down it is
    // the plane normal. It is perpendicular to every tangent of the circle, so carrying it along
    // without twist leaves X at (0, 0, 1) in each frame.
    const double N[3] = {0, 0, 1};
    ASSERT_EQ(HR_Get1RailFrames(N, &circle.c, n, t.data(), frames.data()), 0);
    for (int i = 0; i < n; i++) {
        const double* F = &frames[12 * i];
        EXPECT_NEAR(F[3], 0.0, 1e-9);
        EXPECT_NEAR(F[4], 0.0, 1e-9);
        EXPECT_NEAR(F[5], 1.0, 1e-9);
        EXPECT_NEAR(std::hypot(F[0], F[1]), 1.0, 1e-12);
        ExpectOrthonormal(F);
    }
    // Planar frames of the same circle: X in the plane, Y the normal.
    ASSERT_EQ(HR_GetPlanarRailFrames(N, &circle.c, n, t.data(), frames.data()), 0);
    // The second call has overwritten the same buffer. Offset 5 is the z part of X and offset 8
    // the z part of Y, so the normal now sits in Y, where the one-rail frames held it in X.
    for (int i = 0; i < n; i++) {
        EXPECT_NEAR(frames[12 * i + 5], 0.0, 1e-12);
        EXPECT_NEAR(frames[12 * i + 8], 1.0, 1e-12);
        ExpectOrthonormal(&frames[12 * i]);
    }
}

TEST(SWEEP, OneRailFramesDoNotTwistAboutTheTangent)
{
    SpaceCubic s;
    const int n = 301;
    // Two more places than samples, for the repeated parameters. The insert below lengthens t once
    // more to 304 entries, of which the first n + 2 = 303 are passed. Sample 100 is 3.0 * 100 /
    // 300 = 1.0, an interior knot.
    std::vector<double> t(n + 2), frames(12 * (n + 2));
    for (int i = 0; i < n; i++)
        t[i] = 3.0 * i / (n - 1);
    // Repeated parameters at a knot and at the end give equal frames.
    t.insert(t.begin() + 100, t[100]);
    // The insert moved the former last sample from index 300 to 301, which is n, so indices n and
    // n + 1 both hold the end parameter 3.0.
    t[n + 1] = 3.0;
    ASSERT_EQ(HR_Get1RailFrames(nullptr, &s.c, n + 2, t.data(), frames.data()), 0);
    for (int k = 0; k < 12; k++) {
        EXPECT_NEAR(frames[12 * 100 + k], frames[12 * 101 + k], 1e-12);
        EXPECT_NEAR(frames[12 * n + k], frames[12 * (n + 1) + k], 1e-12);
    }
    // Rotation about the tangent from one frame to the next: the change of
    // X has no component along Y (to second order in the step).
    double twist = 0.0;
    for (int i = 0; i + 1 < n + 2; i++) {
        const double* F = &frames[12 * i];
        const double* G = &frames[12 * (i + 1)];
        ExpectOrthonormal(F);
        // If X turns by an angle q about a common Z, then dX . Ym is exactly sin q, so the value
        // measures twist alone. Taking the mean of the two Y axes treats both ends of the step
        // alike while the tangent itself is turning.
        double dX[3], Ym[3];
        for (int k = 0; k < 3; k++) {
            dX[k] = G[3 + k] - F[3 + k];
            Ym[k] = 0.5 * (F[6 + k] + G[6 + k]);
        }
        twist = std::fmax(twist, std::fabs(Dot(dX, Ym)));
    }
    // The limit applies to the largest single step, not to the sum over the rail. A step is 0.01
    // in the parameter, apart from the two repeated samples, where it is zero.
    EXPECT_LT(twist, 1e-5);
    // The first X is the principal normal: the curve bends towards it.
    double P[3], D1[3], D2[3];
    // From the first three vertices and knots 0, 1, 2 the second derivative at 0 is (-3, 3, 0) and
    // the tangent is along x, so the normal that the routine has to choose by itself, given a null
    // first axis, is +y.
    HR_EvNurb2Der(&s.c, 0, 0.0, 1, P, D1, D2);
    EXPECT_GT(Dot(D2, &frames[3]), 0.0);
}

// The given axis has to pass two tests, unit length and then perpendicularity to the start tangent
// within 0.001. Each rejected axis breaks just one of them, so the message tells which test
// refused it.
TEST(SWEEP, OneRailFramesCheckTheGivenFirstAxis)
{
    SpaceCubic s;
    HrCapture cap;
    double t[2] = {0.0, 1.0}, frames[24];
    // Tangent at the start is x; normal plane is yz.
    const double too_long[3] = {0, 1.001, 0};
    EXPECT_EQ(HR_Get1RailFrames(too_long, &s.c, 2, t, frames), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "HR_Get1RailFrames: |UnitFrameX0| != 1");
    const double off_plane[3] = {0, 0, 1.0};
    // sin(0.3 degrees) is about 0.0052, above the limit of 0.001, while the length is still 1.
    const double tilted[3] = {std::sin(0.3 * M_PI / 180), 0, std::cos(0.3 * M_PI / 180)};
    EXPECT_EQ(HR_Get1RailFrames(tilted, &s.c, 2, t, frames), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "HR_Get1RailFrames: |UnitFrameX0 o T| > 0.001");
    // sin(0.05 degrees) is about 0.00087, just inside the limit. The accepted axis is stored
    // exactly as given and not straightened, hence the exact comparison; the first frame is then
    // perpendicular only to within that 0.00087.
    const double a = 0.05 * M_PI / 180;
    const double slight[3] = {std::sin(a), std::cos(a), 0};
    ASSERT_EQ(HR_Get1RailFrames(slight, &s.c, 2, t, frames), 0);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(frames[3 + k], slight[k]);
    // This axis lies in the yz plane, normal to the start tangent, so it is accepted.
    ASSERT_EQ(HR_Get1RailFrames(off_plane, &s.c, 2, t, frames), 0);
}

TEST(SWEEP, FrameRoutinesRefuseBadRails)
{
    SpaceCubic s;
    HrCapture cap;
    double frames[36];
    const double t[3] = {0, 1, 2};
    const double nan = std::nan("");
    std::vector<double> bad_knot = {0, 0, 0, nan, 2, 3, 3, 3};
    std::vector<double> down_knot = {0, 0, 0, 2, 1, 3, 3, 3};
    // Which routines refuse the case: 1 one rail, 2 planar, 4 two rails.
    struct Case {
        HR_Nurb c;
        const double* t;
        int refused_by;
    };
    const double t_down[3] = {0, 2, 1};
    const double t_nan[3] = {0, nan, 2};
    const double t_out[3] = {-1, 1, 2};
    // refused_by adds up the bits, so 7 means all three routines. The 2-D rail has 3 because only
    // the two-rail routine takes it, and parameters that fall or are NaN have 1 because only the
    // one-rail routine insists on their order. The curves borrow the vectors above, which must
    // stay alive and unresized while the cases run.
    const std::vector<Case> cases = {
        {{3, 0, 4, 6, nullptr, s.knot.data()}, t, 7},
        {{3, 0, 4, 6, s.cv.data(), nullptr}, t, 7},
        {{3, 0, 1, 6, s.cv.data(), s.knot.data()}, t, 7},
        {{3, 0, 4, 3, s.cv.data(), s.knot.data()}, t, 7},
        {{3, 0, 4, 6, s.cv.data(), bad_knot.data()}, t, 7},
        {{3, 0, 4, 6, s.cv.data(), down_knot.data()}, t, 7},
        {{2, 0, 4, 6, s.cv.data(), s.knot.data()}, t, 3},
        {s.c, t_down, 1},
        {s.c, t_nan, 1},
        {s.c, t_out, 7},
    };
    const double N[3] = {0, 0, 1};
    for (const Case& k : cases) {
        // Where a routine is not expected to refuse, only a return of -3 or more is asked for,
        // because a degenerate frame may still be reported with a small negative code.
        auto expect = [&](int bit, int rc) {
            if (k.refused_by & bit)
                EXPECT_EQ(rc, HR_ILLEGAL_INPUT);
            else
                EXPECT_GE(rc, -3);
        };
        expect(1, HR_Get1RailFrames(nullptr, &k.c, 3, k.t, frames));
        expect(2, HR_GetPlanarRailFrames(N, &k.c, 3, k.t, frames));
        // The spoiled rail and its parameters go in as the first rail, beside a good second rail
        // with good parameters, so a refusal can only come from the first.
        expect(4, HR_Get2RailFrames(&k.c, &s.c, 3, k.t, t, nullptr, frames));
    }
    EXPECT_EQ(HR_Get1RailFrames(nullptr, nullptr, 3, t, frames), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !rail || !t || !frame");
}

TEST(SWEEP, SingleFramesOfDegenerateInput)
{
    HrCapture cap;
    // scale starts at -1 so that the 0.0 expected later shows the routine wrote it.
    double X[3], Y[3], T[3], O[3], Z[3], scale = -1;
    const double N[3] = {0, 0, 1};
    const double along[3] = {0, 0, 2}, zero[3] = {0, 0, 0};
    // The derivative (0, 0, 2) is parallel to the normal, so their cross product is zero and fixes
    // no X. The call reports this with -2 but still fills in three perpendicular unit axes, which
    // the loop below verifies.
    EXPECT_EQ(HR_GetPlanarRailFrame(along, N, X, Y, T), -2);
    EXPECT_EQ(cap.LastError(), "HR_GetPlanarRailFrame: |Unit normal X rail derivative = 0");
    // Orthonormal, though not necessarily right-handed.
    const double* axes3[3] = {X, Y, T};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_NEAR(Dot(axes3[i], axes3[j]), i == j ? 1.0 : 0.0, 1e-12);
    EXPECT_EQ(HR_GetPlanarRailFrame(zero, N, X, Y, T), -1);
    EXPECT_EQ(cap.LastError(), "HR_GetPlanarRailFrame: |rail derivative| = 0");

    const double P[3] = {1, 2, 3}, Dx[3] = {1, 0, 0}, Dy[3] = {0, 1, 0}, Dmx[3] = {-1, 0, 0};
    // Both rail points are P, so their difference gives no X and the tangents decide instead. Z is
    // the unit vector along Dx + Dy, X is (r, -r, 0), and Y = Z x X comes out as (0, 0, -1). The
    // return of 1, not 0, marks rails that touch.
    ASSERT_EQ(HR_Get2RailFrame(P, Dx, P, Dy, &scale, O, X, Y, Z), 1);
    EXPECT_EQ(scale, 0.0);
    const double r = std::sqrt(0.5);
    const double Zx[3] = {r, r, 0}, Yx[3] = {0, 0, -1}, Xx[3] = {r, -r, 0};
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(Z[k], Zx[k], 1e-15);
        EXPECT_NEAR(Y[k], Yx[k], 1e-15);
        EXPECT_NEAR(X[k], Xx[k], 1e-15);
    }
    // The tangents (1, 0, 0) and (-1, 0, 0) cancel, so no forward direction is left and the axes
    // fall back to the world x, y and z.
    EXPECT_EQ(HR_Get2RailFrame(P, Dx, P, Dmx, &scale, O, X, Y, Z), -2);
    EXPECT_EQ(cap.LastError(), "HR_Get2RailFrame: rails close together and forward = 0.");
    const double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(X[k], axes[k]);
        EXPECT_EQ(Y[k], axes[3 + k]);
        EXPECT_EQ(Z[k], axes[6 + k]);
    }
    // With equal tangents at one point, forward is known, but neither the zero offset nor the
    // cross product of the tangents gives a direction across.
    EXPECT_EQ(HR_Get2RailFrame(P, Dx, P, Dx, &scale, O, X, Y, Z), -3);
}

TEST(SWEEP, TwoRailFramesPointFromTheFirstRailToTheSecond)
{
    // Two 2-D lines leaving the origin along x and y, and two parallel 3-D
    // lines two apart.
    std::vector<double> cv0 = {0, 0, 4, 0}, cv1 = {0, 0, 0, 4}, knot = {0, 4};
    HR_Nurb r0 = {2, 0, 2, 2, cv0.data(), knot.data()};
    HR_Nurb r1 = {2, 0, 2, 2, cv1.data(), knot.data()};
    const double t[3] = {0, 1, 2};
    double frames[36], scale[3];
    ASSERT_EQ(HR_Get2RailFrames(&r0, &r1, 3, t, t, scale, frames), 0);
    const double r = std::sqrt(0.5);
    // The points (t, 0) and (0, t) have the midpoint (t/2, t/2), which is the frame's origin, and
    // scale is half their distance: at t = 2 the distance is 2.828 and scale 1.414. At t = 0 the
    // rails touch, and X must still be (-r, r, 0), the opposite of what the single-frame call
    // gives for the same tangents, so the first frame has to follow its neighbours.
    for (int i = 0; i < 3; i++) {
        const double* F = frames + 12 * i;
        ExpectOrthonormal(F);
        EXPECT_NEAR(F[3], -r, 1e-12);
        EXPECT_NEAR(F[4], r, 1e-12);
        EXPECT_NEAR(scale[i], t[i] * r, 1e-12);
        EXPECT_NEAR(F[0], 0.5 * t[i], 1e-12);
        EXPECT_NEAR(F[1], 0.5 * t[i], 1e-12);
    }
    // Frames 1 and 2 are not touching: their Y = Z x X agrees with frame 0.
    EXPECT_NEAR(frames[8], frames[12 + 8], 1e-12);
}

// ----- sweeps ------------------------------------------------------------

// A rational unit circle (9 vertices) about the z axis at height z, or
// radius r about (cx, 0, z).
std::vector<double> CircleShape(double z, double r = 1.0)
{
    // The middle vertex of each quarter arc is a corner of the enclosing square with weight cos 45
    // degrees. Coordinates are stored already multiplied by the weight: corner (1, 1) at r = 2, z
    // = 10 becomes (1.414, 1.414, 7.071, 0.707). With r = 0 every vertex falls on the axis but
    // keeps its weight, which makes a point-like shape.
    const double a = std::sqrt(0.5);
    const double xy[9][3] = {{1, 0, 1}, {1, 1, a}, {0, 1, 1}, {-1, 1, a}, {-1, 0, 1},
                             {-1, -1, a}, {0, -1, 1}, {1, -1, a}, {1, 0, 1}};
    std::vector<double> cv;
    for (const auto& p : xy) {
        cv.push_back(r * p[0] * p[2]);
        cv.push_back(r * p[1] * p[2]);
        cv.push_back(z * p[2]);
        cv.push_back(p[2]);
    }
    return cv;
}
// 3 + 9 - 2 = 10 knots, each value doubled, giving four quarter arcs over the domain 0 to 4.
const std::vector<double> kCircleKnot = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};

// Owns the arrays that a sweep hands back and releases them with free. Starting from zeros makes
// an unfilled surface harmless to destroy, since free accepts null. Set shared when knot[1] is
// borrowed, because freeing a vector's storage here would be undefined behaviour. Do not copy one:
// both destructors would free the same arrays.
struct OwnedSrf {
    HR_NurbSrf s = {};
    ~OwnedSrf()
    {
        std::free(s.cv);
        std::free(s.knot[0]);
        if (!shared)
            std::free(s.knot[1]);
    }
    bool shared = false;
};

// A sweep of shape_count rational circles (9 vertices) along rail 0.
HR_SweepInput CircleSweep(int shape_count, double** shapes, HR_Nurb* rail, double* params,
                          double tolerance)
{
    // Only pointers are stored, so the shapes, rail and params must outlive the returned input.
    // Zero initialisation leaves the second rail null and the sweep open, non-planar and with
    // blend option 0 until a test sets otherwise.
    HR_SweepInput in = {};
    in.shape_count = shape_count;
    in.shape_is_rat = 1;
    in.shape_order = 3;
    in.shape_cv_count = 9;
    in.shape_knot = const_cast<double*>(kCircleKnot.data());
    in.shape_cv = shapes;
    in.tolerance = tolerance;
    in.apRail[0] = rail;
    in.aRailParameter[0] = params;
    return in;
}

// The largest |distance from the z axis - radius(z)| over a grid.
double ConeMiss(const HR_NurbSrf& s, double r0, double r1, double height)
{
    double u0, u1, v0, v1, miss = 0.0;
    HR_GetNurbSrfDomain(&s, 0, &u0, &u1);
    HR_GetNurbSrfDomain(&s, 1, &v0, &v1);
    for (int i = 0; i <= 20; i++)
        for (int j = 0; j <= 16; j++) {
            double P[3];
            HR_EvNurbSrfPoint(&s, nullptr, u0 + (u1 - u0) * i / 20, v0 + (v1 - v0) * j / 16, P);
            // The wanted radius follows from the height of the evaluated point, not from its
            // parameter, so the speed of the surface along the rail does not matter. For radii 1
            // and 2 over height 10, a point at z = 5 should be 1.5 from the axis.
            const double want = r0 + (r1 - r0) * P[2] / height;
            miss = std::fmax(miss, std::fabs(std::hypot(P[0], P[1]) - want));
        }
    return miss;
}

// A straight rail along z, 0 .. 10, as a cubic.
struct StraightRail {
    // The uneven vertices 3 and 7 make the speed vary: at t = 10/3 the rail is at about z = 3.26,
    // not 3.33.
    std::vector<double> cv = {0, 0, 0, 0, 0, 3, 0, 0, 7, 0, 0, 10};
    std::vector<double> knot = {0, 0, 0, 10, 10, 10};
    HR_Nurb c = {3, 0, 4, 4, cv.data(), knot.data()};
};

// Bundles a rail, evenly spaced unit circles and the input that points at them. Since in refers to
// the other members, edits to params, shape_ptr or rail made after construction reach the sweep,
// and a copied fixture would refer to the original. count must be at least 2, as the spacing
// divides by count - 1.
struct SweepFixture {
    StraightRail rail;
    std::vector<std::vector<double>> shapes;
    std::vector<double*> shape_ptr;
    std::vector<double> params;
    HR_SweepInput in = {};
    explicit SweepFixture(int count)
    {
        for (int i = 0; i < count; i++) {
            params.push_back(10.0 * i / (count - 1));
            shapes.push_back(CircleShape(params.back()));
        }
        // The addresses are gathered once all shapes exist, and in is filled last, because a
        // vector that still grows may move its storage.
        for (auto& v : shapes)
            shape_ptr.push_back(v.data());
        in = CircleSweep(count, shape_ptr.data(), &rail.c, params.data(), 0.001);
    }
};

TEST(SWEEP, OneRailSweepOfEqualCirclesIsACylinder)
{
    // Global blending of more than two shapes turns shapes with negative
    // weights over, so only local blending keeps three or more equal shapes.
    const int cases[][2] = {{2, 0}, {2, 1}, {3, 0}, {40, 0}};
    for (const auto& c : cases) {
        const int count = c[0], option = c[1];
        SweepFixture f(count);
        f.in.blend_option = option;
        OwnedSrf srf;
        ASSERT_EQ(HR_1RailSweep(&f.in, &srf.s), 0) << count << " " << option;
        // Direction 0 runs along the rail and is cubic; direction 1 runs round the shape.
        EXPECT_EQ(srf.s.order[0], 4);
        EXPECT_EQ(srf.s.is_rat, 1);
        EXPECT_NE(srf.s.knot[1], f.in.shape_knot);  // a copy
        EXPECT_LT(ConeMiss(srf.s, 1.0, 1.0, 10.0), 1e-9) << count << " " << option;
    }
    // The shapes' own knot vector is shared when the caller asks for it.
    SweepFixture f(2);
    OwnedSrf srf;
    // Must be set before the surface is destroyed, as knot[1] now points into kCircleKnot. A
    // non-null knot[1] on entry is what asks the sweep to share it.
    srf.shared = true;
    srf.s.knot[1] = f.in.shape_knot;
    ASSERT_EQ(HR_1RailSweep(&f.in, &srf.s), 0);
    EXPECT_EQ(srf.s.knot[1], f.in.shape_knot);
}

TEST(SWEEP, RepeatedLastShapeSweepsTheFirstUnchanged)
{
    SweepFixture f(2);
    // A radius of 3 would show up at once if this shape were used. The assignment may also release
    // the buffer that shape_ptr[1] pointed to, so that pointer is cleared next.
    f.shapes[1] = CircleShape(10.0, 3.0);  // not used
    f.shape_ptr[1] = nullptr;
    f.in.bRepeatLastShape = 1;
    OwnedSrf srf;
    ASSERT_EQ(HR_1RailSweep(&f.in, &srf.s), 0);
    EXPECT_LT(ConeMiss(srf.s, 1.0, 1.0, 10.0), 1e-9);
}

TEST(SWEEP, SweepInputIsChecked)
{
    HrCapture cap;
    OwnedSrf srf;
    {
        // A closed sweep must start at the rail's domain start.
        SweepFixture f(3);
        f.in.is_closed = 1;
        // The parameters become 1, 5, 10 while the rail's domain starts at 0. They still increase,
        // so only the rule for closed sweeps is broken.
        f.params[0] = 1.0;
        EXPECT_EQ(HR_1RailSweep(&f.in, &srf.s), HR_ILLEGAL_INPUT);
        // A refusal logs two errors, first the precise reason and then the sweep's own summary, so
        // the reason is the last but one.
        ASSERT_GE(cap.Errors().size(), 2u);
        EXPECT_EQ(cap.Errors()[cap.Errors().size() - 2].message,
                  "ILLEGAL INPUT: t0 != pInput->aRailParameter[i][0]");
        EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: CheckSweepInput(1,pInput) != HR_SUCCESS");
    }
    struct Case {
        void (*spoil)(SweepFixture&);
        const char* text;
    };
    // Each entry spoils one thing in a good three-shape input; a null text means that only the
    // return code is checked. The NaN parameter must be refused although a plain >= with NaN is
    // false, so the check cannot be the literal comparison in its message.
    const Case cases[] = {
        {[](SweepFixture& f) { f.in.apRail[1] = &f.rail.c; }, "ILLEGAL INPUT: pInput->apRail[i]"},
        {[](SweepFixture& f) { f.in.aRailParameter[1] = f.params.data(); },
         "ILLEGAL INPUT: pInput->aRailParameter[i]"},
        {[](SweepFixture& f) { f.params[1] = f.params[0]; },
         "ILLEGAL INPUT: pInput->aRailParameter[i][j-1] >= pInput->aRailParameter[i][j]"},
        {[](SweepFixture& f) { f.params[1] = std::nan(""); },
         "ILLEGAL INPUT: pInput->aRailParameter[i][j-1] >= pInput->aRailParameter[i][j]"},
        {[](SweepFixture& f) { f.params[2] = 11; },
         "ILLEGAL INPUT: pInput->aRailParameter[i][pInput->shape_count-1] > t1"},
        {[](SweepFixture& f) { f.in.shape_count = 1; }, "ILLEGAL INPUT: pInput->shape_count < 2"},
        {[](SweepFixture& f) { f.shape_ptr[1] = nullptr; }, "ILLEGAL INPUT: !pInput->shape_cv[i]"},
        {[](SweepFixture& f) { f.in.tolerance = -1; }, "ILLEGAL INPUT: pInput->tolerance < 0.0"},
        {[](SweepFixture& f) { f.rail.c.knot = nullptr; }, nullptr},
        {[](SweepFixture& f) { f.rail.knot[3] = std::nan(""); }, nullptr},
        {[](SweepFixture& f) { f.in.shape_order = 10; }, nullptr},
    };
    for (const Case& c : cases) {
        SweepFixture f(3);
        c.spoil(f);
        EXPECT_EQ(HR_1RailSweep(&f.in, &srf.s), HR_ILLEGAL_INPUT);
        if (c.text) {
            ASSERT_GE(cap.Errors().size(), 2u);
            EXPECT_EQ(cap.Errors()[cap.Errors().size() - 2].message, c.text);
        }
        // One surface serves all cases and must stay empty: the input is refused before anything
        // is stored in cv.
        EXPECT_EQ(srf.s.cv, nullptr);
    }
}

TEST(SWEEP, PlanarSweepNeedsAPlane)
{
    // A planar quarter-circle rail in the xz plane with circles across it.
    const double a = std::sqrt(0.5);
    // Divided by their weights, the vertices are (0, 0, 0), (0, 0, 10) and (10, 0, 10), so the
    // rail leaves along z and arrives along x.
    std::vector<double> rcv = {0, 0, 0, 1, 0, 0, 10 * a, a, 10, 0, 10, 1};
    std::vector<double> rknot = {0, 0, 1, 1};
    HR_Nurb arc = {3, 1, 3, 3, rcv.data(), rknot.data()};
    // Shapes: unit circles in the plane normal to the rail at each end.
    std::vector<double> s0 = CircleShape(0.0), s1;
    // Steps over whole vertices of four doubles. The coordinates already carry the weight, so only
    // the offset 10 is multiplied by w. The start point (1, 0, 0) goes to (10, 0, 9); both are 9
    // from the centre (10, 0, 0), so the inner side stays inside.
    for (size_t i = 0; i < s0.size(); i += 4) {
        const double w = s0[i + 3];
        // At the end the tangent is x: the start shape turned a quarter
        // about y (z to x, x to -z) and placed at (10, 0, 10).
        s1.insert(s1.end(), {10 * w, s0[i + 1], 10 * w - s0[i], w});
    }
    double* shapes[2] = {s0.data(), s1.data()};
    double params[2] = {0, 1};
    HR_SweepInput in = CircleSweep(2, shapes, &arc, params, 0.0001);
    in.bPlanar = 1;
    OwnedSrf srf;
    ASSERT_EQ(HR_1RailSweep(&in, &srf.s), 0);
    // A torus piece: every point at distance 1 from the rail circle of
    // radius 10 about (10, 0, 0) in the xz plane.
    double u0, u1, v0, v1, miss = 0.0;
    HR_GetNurbSrfDomain(&srf.s, 0, &u0, &u1);
    HR_GetNurbSrfDomain(&srf.s, 1, &v0, &v1);
    for (int i = 0; i <= 10; i++)
        for (int j = 0; j <= 8; j++) {
            double P[3];
            HR_EvNurbSrfPoint(&srf.s, nullptr, u0 + (u1 - u0) * i / 10, v0 + (v1 - v0) * j / 8, P);
            // ring is the signed distance from the rail circle within the xz plane. For (1, 0, 0)
            // it is 9 - 10 = -1, and with y = 0 the distance to the rail is 1, a miss of 0.
            const double ring = std::hypot(P[0] - 10, P[2]) - 10;
            miss = std::fmax(miss, std::fabs(std::hypot(ring, P[1]) - 1.0));
        }
    EXPECT_LT(miss, 0.001);
    // Collinear rail vertices give no plane.
    StraightRail line;
    // The input is reused with bPlanar still set. The parameters change with the rail, whose
    // domain is 0 to 10 instead of 0 to 1.
    in.apRail[0] = &line.c;
    double lp[2] = {0, 10};
    in.aRailParameter[0] = lp;
    HrCapture cap;
    OwnedSrf none;
    EXPECT_EQ(HR_1RailSweep(&in, &none.s), -2);
    EXPECT_EQ(cap.LastError(), "HR_1RailSweep: can't invent planar frame normal.");
}

TEST(SWEEP, ClosedSweepAlongACircleIsATorus)
{
    OwnedNurb ring;
    const double ax0[3] = {10, 0, 0}, ax1[3] = {0, 0, 10};
    ASSERT_EQ(HR_QuadraticNurbEllipse(3, nullptr, ax0, ax1, &ring.c), 0);
    double t0, t1;
    HR_GetNurbDomain(&ring.c, &t0, &t1);
    // Unit circles across the ring at equal steps; the last is not used.
    for (int count : {3, 5})
        for (int option : {0, 1}) {
            std::vector<std::vector<double>> shapes(count);
            // The last pointer stays null: a closed sweep ends on its first shape, so count = 3
            // blends two distinct circles and count = 5 four.
            std::vector<double*> ptr(count, nullptr);
            std::vector<double> params(count);
            const std::vector<double> unit = CircleShape(0.0);
            for (int k = 0; k < count; k++) {
                params[k] = t0 + (t1 - t0) * k / (count - 1);
                // Shape k stands at k equal steps of the full turn: 0, 180 and 360 degrees for
                // three shapes, every 90 degrees for five. In the vertices below only the ring
                // radius 10 is multiplied by w, since x already is.
                const double a = 2 * M_PI * k / (count - 1), c = std::cos(a), sn = std::sin(a);
                for (size_t i = 0; i < unit.size(); i += 4) {
                    const double w = unit[i + 3], x = unit[i], y = unit[i + 1];
                    shapes[k].insert(shapes[k].end(),
                                     {(10 * w + x) * c, y, (10 * w + x) * sn, w});
                }
                if (k + 1 < count)
                    ptr[k] = shapes[k].data();
            }
            HR_SweepInput in = CircleSweep(count, ptr.data(), &ring.c, params.data(), 0.0001);
            in.is_closed = 1;
            in.blend_option = option;
            OwnedSrf srf;
            ASSERT_EQ(HR_1RailSweep(&in, &srf.s), 0) << count << " " << option;
            // Closure along the rail is required for each combination, including the one whose
            // shape is not measured below.
            EXPECT_EQ(HR_IsClosedNurbSrf(&srf.s, 0), 2);
            if (option == 1 && count > 3)
                continue;  // global blending turns shapes with negative weights over
            double u0, u1, v0, v1, miss = 0.0;
            HR_GetNurbSrfDomain(&srf.s, 0, &u0, &u1);
            HR_GetNurbSrfDomain(&srf.s, 1, &v0, &v1);
            for (int i = 0; i <= 40; i++)
                for (int j = 0; j <= 8; j++) {
                    double P[3];
                    HR_EvNurbSrfPoint(&srf.s, nullptr, u0 + (u1 - u0) * i / 40,
                                      v0 + (v1 - v0) * j / 8, P);
                    const double r = std::hypot(P[0], P[2]) - 10;
                    miss = std::fmax(miss, std::fabs(std::hypot(r, P[1]) - 1.0));
                }
            EXPECT_LT(miss, 0.001) << count << " " << option;
        }
}

// Row callback for the two-rail sweep. user carries the caller's int counter, and a section
// without the nine vertices of the circle shapes is answered with -1.
int CountRows(void* user, double, double, HR_Nurb* section)
{
    ++*static_cast<int*>(user);
    return section->cv_count == 9 ? 0 : -1;
}

TEST(SWEEP, TwoRailSweepScalesTheShapes)
{
    // Rails spreading from x = -1, 1 at z = 0 to x = -2, 2 at z = 10;
    // circles spanning them: a cone.
    std::vector<double> cv0 = {-1, 0, 0, -2, 0, 10}, cv1 = {1, 0, 0, 2, 0, 10};
    std::vector<double> knot = {0, 1};
    HR_Nurb r0 = {3, 0, 2, 2, cv0.data(), knot.data()};
    HR_Nurb r1 = {3, 0, 2, 2, cv1.data(), knot.data()};
    // Each circle's diameter equals the gap between the rails at its end, 2 and then 4. Halfway
    // the rails are at x = -1.5 and 1.5, so the radius there has to be 1.5, just what a cone
    // requires.
    std::vector<double> s0 = CircleShape(0.0, 1.0), s1 = CircleShape(10.0, 2.0);
    double* shapes[2] = {s0.data(), s1.data()};
    double params[2] = {0, 1};
    HR_SweepInput in = CircleSweep(2, shapes, &r0, params, 0.001);
    in.apRail[1] = &r1;
    in.aRailParameter[1] = params;
    for (int option : {0, 1}) {
        in.blend_option = option;
        OwnedSrf srf;
        int rows = 0;
        ASSERT_EQ(HR_2RailSweep(&in, &rows, CountRows, &srf.s), 0);
        // The callback runs once for each row of vertices along the rail.
        EXPECT_EQ(rows, srf.s.cv_count[0]);
        EXPECT_LT(ConeMiss(srf.s, 1.0, 2.0, 10.0), 1e-9);
    }
    // Rails that start at one point with a point as the first shape: the
    // rows past it are built from the circle alone, a cone with its apex.
    std::vector<double> m0 = {0, 0, 0, -1, 0, 10}, m1 = {0, 0, 0, 1, 0, 10};
    HR_Nurb q0 = {3, 0, 2, 2, m0.data(), knot.data()};
    HR_Nurb q1 = {3, 0, 2, 2, m1.data(), knot.data()};
    // With radius 0 all nine apex vertices lie at the origin, where the rails also meet, so the
    // gap between the rails is zero at the start.
    std::vector<double> apex = CircleShape(0.0, 0.0), top = CircleShape(10.0, 1.0);
    double* cone_shapes[2] = {apex.data(), top.data()};
    HR_SweepInput cone = CircleSweep(2, cone_shapes, &q0, params, 0.001);
    cone.apRail[1] = &q1;
    cone.aRailParameter[1] = params;
    {
        OwnedSrf srf;
        ASSERT_EQ(HR_2RailSweep(&cone, nullptr, nullptr, &srf.s), 0);
        EXPECT_LT(ConeMiss(srf.s, 0.0, 1.0, 10.0), 1e-9);
    }
    HrCapture cap;
    OwnedSrf srf;
    // Only the second rail is taken away; its parameters stay, so the missing rail alone causes
    // the refusal.
    in.apRail[1] = nullptr;
    EXPECT_EQ(HR_2RailSweep(&in, nullptr, nullptr, &srf.s), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(),
              "ILLEGAL INPUT: !pNurbSrf && CheckSweepInput(2,pInput) != HR_SUCCESS");
}

}  // namespace

}  // namespace SWEEP_test
