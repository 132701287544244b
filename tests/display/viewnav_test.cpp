// Panning, turning, rolling, the standard views, views square to a frame
// and the camera placed from two points.
#include <cmath>
#include <string>

#include "vpfixture.h"

namespace viewnav_test {

namespace {

const double kDeg = M_PI / 180;

class NavTest : public NavigationTest {
protected:
    // The direction the camera looks in, from the angles.
    void LookDirection(double* d) const
    {
        Viewport copy = *vp;
        ComputeCameraFrame(&copy);
        for (int i = 0; i < 3; i++)
            d[i] = copy.zdir[i];
    }
};

}  // namespace

// World-axes turns: the step, its wraps, and the stop at the poles.
TEST_F(NavTest, RotateInWorldAxes)
{
    struct Case {
        int key;
        double a2, a3;          // start
        double want2, want3;    // after one step
    } cases[] = {
        {39, M_PI / 3, 0, M_PI / 3, 6 * kDeg},
        {37, M_PI / 3, 0, M_PI / 3, 2 * M_PI - 6 * kDeg},
        {38, 0, 0, 0, 0},                      // Up from Top stops at the pole
        {40, M_PI, 0, M_PI, 0},                // Down from Bottom likewise
        {40, M_PI / 2, 2 * M_PI - kDeg, M_PI / 2 + 6 * kDeg, 2 * M_PI - kDeg},
    };
    for (const Case& c : cases) {
        vp->Angle2 = c.a2, vp->Angle3 = c.a3;
        EXPECT_EQ(RotateView(vp, c.key), 1);
        EXPECT_NEAR(vp->Angle2, c.want2, 1e-12) << c.key;
        EXPECT_NEAR(vp->Angle3, c.want3, 1e-12) << c.key;
    }
    EXPECT_EQ(Pushed(), 5);
    EXPECT_EQ(RotateView(vp, 41), 0);
    EXPECT_EQ(RotateView(nullptr, 37), 0);
    EXPECT_EQ(Pushed(), 5);

    // Absolute steps, reversed keys, no pole stop.
    RotateMode = 1, RotateReverse = 1, RotateStopAtPoles = 0;
    vp->Angle2 = 0, vp->Angle3 = 0;
    RotateView(vp, 37);  // acts as Right
    EXPECT_NEAR(vp->Angle3, 5 * kDeg, 1e-12);
    RotateView(vp, 40);  // acts as Up, through the pole
    EXPECT_NEAR(vp->Angle2, 2 * M_PI - 5 * kDeg, 1e-12);
}

// View-relative turns move the line of sight by exactly the step.
TEST_F(NavTest, RotateRelativeToTheView)
{
    RotateAbout = 1;
    vp->Angle2 = 1.0, vp->Angle3 = 0.4;
    for (int key : {37, 38, 39, 40}) {
        double before[3], after[3];
        LookDirection(before);
        const double target[3] = {vp->target[0], vp->target[1], vp->target[2]};
        ASSERT_EQ(RotateView(vp, key), 1);
        LookDirection(after);
        EXPECT_NEAR(std::acos(GetClampedDot(before, after)), 6 * kDeg, 1e-9) << key;
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(vp->target[i], target[i], 1e-12);
    }
    // Roll turns about the line of sight: the direction stays.
    double before[3], after[3];
    LookDirection(before);
    ASSERT_EQ(RollView(vp, 39), 1);
    LookDirection(after);
    EXPECT_NEAR(GetClampedDot(before, after), 1.0, 1e-12);
}

TEST_F(NavTest, RollInWorldAxes)
{
    EXPECT_EQ(RollView(vp, 37), 1);
    EXPECT_NEAR(vp->Angle1, 2 * M_PI - 6 * kDeg, 1e-12);
    EXPECT_EQ(RollView(vp, 38), 0);
    EXPECT_EQ(Pushed(), 1);
}

TEST_F(NavTest, PanAndWalkSteps)
{
    vp->viewplanesize = 16;
    ASSERT_EQ(SetupViewportProjection(vp), 1);
    PanView(vp, 39);
    EXPECT_NEAR(vp->target[0], 4, 1e-12);
    EXPECT_NEAR(vp->camera[0], 4, 1e-12);
    PanReverse = 1;
    PanView(vp, 38);  // acts as Down
    EXPECT_NEAR(vp->target[1], -4, 1e-12);
    PanReverse = 0;
    PanMode = 1;
    PanView(vp, 37);
    EXPECT_NEAR(vp->target[0], 1, 1e-12);
    EXPECT_EQ(Pushed(), 3);
    // Perspective steps scale with the distance; walking moves along the
    // line of sight (down the z axis in a Top view).
    PanMode = 0;
    vp->projection = PERSPECTIVE, vp->viewplanesize = 0.12, vp->cameradist = 100;
    WalkView(vp, WalkForward);
    EXPECT_NEAR(vp->target[2], -3, 1e-12);
    WalkView(vp, WalkBackward);
    EXPECT_NEAR(vp->target[2], 0, 1e-12);
}

TEST_F(NavTest, StandardViewsDoNotWrap)
{
    struct Case {
        int (*command)();
        double a2, a3;
        double eye[3];  // the side the camera looks from
    } cases[] = {
        {TopViewCommand, 0, 0, {0, 0, 1}},
        {BottomViewCommand, M_PI, 0, {0, 0, -1}},
        {LeftViewCommand, M_PI / 2, -M_PI / 2, {-1, 0, 0}},
        {RightViewCommand, M_PI / 2, M_PI / 2, {1, 0, 0}},
        {FrontViewCommand, M_PI / 2, 0, {0, -1, 0}},
        {BackViewCommand, M_PI / 2, M_PI, {0, 1, 0}},
    };
    vp->Angle1 = 0.3;
    for (const Case& c : cases) {
        ASSERT_EQ(c.command(), 1);
        EXPECT_EQ(vp->Angle1, 0);
        EXPECT_EQ(vp->Angle2, c.a2);
        EXPECT_EQ(vp->Angle3, c.a3);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(vp->camera[i] - vp->target[i], 100 * c.eye[i], 1e-9) << c.a3;
    }
    EXPECT_EQ(Pushed(), 6);
    ActiveViewport = nullptr;
    EXPECT_EQ(TopViewCommand(), 0);
}

// A frame seen square: its normal towards the camera, its x axis to the
// right.
TEST_F(NavTest, ViewFromFrame)
{
    const double s = std::sqrt(0.5);
    const AxisFrame frames[] = {
        {{1, 2, 3}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 0}, {s, s, 0}, {0, 0, -1}},
        {{5, 0, 0}, {0, 1, 0}, {-s, 0, s}},
    };
    for (const AxisFrame& f : frames) {
        ASSERT_EQ(SetViewFromFrame(vp, &f), 1);
        ASSERT_EQ(SetupViewportProjection(vp), 1);
        double n[3];
        CrossProduct(f.x, f.y, n);
        NormalizeVector(n);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(vp->target[i], f.origin[i], 1e-12);
            EXPECT_NEAR(vp->zdir[i], -n[i], 1e-9);
            EXPECT_NEAR(vp->xdir[i], f.x[i], 1e-9);
        }
    }
    const AxisFrame flat = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const ViewRecord before = [&] { ViewRecord r; GetViewRecord(vp, &r); return r; }();
    EXPECT_EQ(SetViewFromFrame(vp, &flat), 0);
    EXPECT_EQ(vp->Angle2, before.Angle2);
}

TEST_F(NavTest, CplaneViews)
{
    // A construction plane turned about the world x axis.
    const double c = std::cos(0.7), s = std::sin(0.7);
    vp->cplane = AxisFrame{{1, 1, 1}, {1, 0, 0}, {0, c, s}};
    ASSERT_EQ(ViewCplaneTopCommand(), 1);
    EXPECT_EQ(IsPlanView(vp), 1);
    ASSERT_EQ(ViewCplaneFrontCommand(), 1);
    double n[3];
    GetFrameZAxis(&vp->cplane, n);
    // Front looks along the plane's y axis.
    EXPECT_NEAR(GetClampedDot(vp->zdir, vp->cplane.y), 1.0, 1e-9);
    EXPECT_EQ(Pushed(), 2);
    vp->cplane.y[0] = 1, vp->cplane.y[1] = vp->cplane.y[2] = 0;
    EXPECT_EQ(ViewCplaneTopCommand(), 0);
    EXPECT_EQ(Pushed(), 2);
}

TEST_F(NavTest, CameraAndTargetFromTwoPoints)
{
    const double p[3] = {1, 2, 3};
    testing::internal::CaptureStdout();
    EXPECT_EQ(SetCameraAndTarget(vp, p, p), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Can't set camera and target to the same point.\n");
    EXPECT_EQ(Pushed(), 0);
    const double camera[3] = {10, -20, 30}, target[3] = {1, 2, 3};
    ASSERT_EQ(SetCameraAndTarget(vp, camera, target), 1);
    EXPECT_EQ(Pushed(), 1);
    ASSERT_EQ(SetupViewportProjection(vp), 1);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(vp->camera[i], camera[i], 1e-9);
    EXPECT_NEAR(vp->cameradist, PointDistance(camera, target), 1e-12);
}

TEST(TransformFrame, MapsOriginAndAxes)
{
    AxisFrame f = {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    auto stretch = [](const double* in, double* out, void*) {
        out[0] = 2 * in[0] + 1, out[1] = 3 * in[1], out[2] = in[2];
    };
    TransformFrame(&f, stretch, nullptr, 1);
    EXPECT_EQ(f.origin[0], 3);
    // Swapped: x is the mapped y axis, unit length.
    EXPECT_EQ(f.x[1], 1);
    EXPECT_EQ(f.y[0], 1);
}

TEST_F(NavTest, UnknownKeysPushNothing)
{
    EXPECT_EQ(PanView(vp, 36), 0);
    EXPECT_EQ(PanView(vp, 41), 0);
    EXPECT_EQ(RotateView(vp, 36), 0);
    EXPECT_EQ(RollView(vp, 40), 0);
    EXPECT_EQ(Pushed(), 0);
}

}  // namespace viewnav_test
