// Camera set-up, point projection both ways, the view matrices, box
// classification and the grid snaps.
#include <cmath>

#include "vpfixture.h"

namespace projection_test {

namespace {

const double kPi = 3.14159265358979323846;

void Apply(const double* m, const double* p, double* out)
{
    double r[4];
    for (int i = 0; i < 4; i++)
        r[i] = m[4 * i] * p[0] + m[4 * i + 1] * p[1] + m[4 * i + 2] * p[2] + m[4 * i + 3];
    out[0] = r[0] / r[3];
    out[1] = r[1] / r[3];
    out[2] = r[2];
}

}  // namespace

// A fresh 200 x 100 Top view: the pixel mapping, both screen y signs, and
// rows that add up to 2 yoff.
TEST_F(ViewportTest, TopViewMapping)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->width, 200);
    EXPECT_EQ(vp->height, 100);
    EXPECT_DOUBLE_EQ(vp->xoff, 99.49);
    EXPECT_DOUBLE_EQ(vp->yoff, 49.49);
    EXPECT_DOUBLE_EQ(vp->windowsize, 49.49);
    EXPECT_DOUBLE_EQ(vp->scale, 3.093125);
    EXPECT_EQ(vp->cliprect[2], 199.0);
    EXPECT_EQ(vp->portrect[3], 99.0);
    ASSERT_NE(vp->bits, nullptr);
    const double p[3] = {1, 1, 0};
    double s[2], w[2];
    ASSERT_EQ(ProjectWorldPoint(p, s, vp), 1);
    EXPECT_DOUBLE_EQ(s[0], 102.583125);
    EXPECT_DOUBLE_EQ(s[1], 52.583125);
    ASSERT_EQ(ProjectWorldPointToWindow(p, w, vp), 1);
    EXPECT_DOUBLE_EQ(w[0], 102.583125);
    EXPECT_DOUBLE_EQ(w[1], 46.396875);
    EXPECT_EQ(ScreenYSign, 1.0);
    EXPECT_DOUBLE_EQ(s[1] + w[1], 2 * vp->yoff);
    FlipScreenY(vp, w);
    EXPECT_DOUBLE_EQ(w[1], s[1]);
    ScreenPixel px;
    ASSERT_EQ(ProjectWorldPointToPixel(p, &px, vp), 1);
    EXPECT_EQ(px.x, 102);
    EXPECT_EQ(px.y, 52);
    const double far[3] = {40, 0, 0};
    EXPECT_EQ(ProjectWorldPointToPixel(far, &px, vp), 0);

    // Both matrices agree with the point projection.
    vp->projection = PERSPECTIVE;
    vp->viewplanesize = 0.12;
    for (int proj : {PARALLEL, PERSPECTIVE}) {
        vp->projection = proj;
        vp->Angle2 = 0.7;
        vp->Angle3 = -0.4;
        ASSERT_EQ(SetupViewportProjection(vp), 1);
        double bb[16], wnd[16];
        ASSERT_EQ(ComputeViewMatrix(vp, bb), 0);
        ScreenYSign = -1;
        ASSERT_EQ(ComputeViewMatrix(vp, wnd), 0);
        ResetScreenYSign();
        const double q[3] = {3, -2, 5};
        double m[3];
        Apply(bb, q, m);
        ASSERT_EQ(ProjectWorldPoint(q, s, vp), 1);
        EXPECT_NEAR(m[0], s[0], 1e-9);
        EXPECT_NEAR(m[1], s[1], 1e-9);
        Apply(wnd, q, m);
        ASSERT_EQ(ProjectWorldPointToWindow(q, w, vp), 1);
        EXPECT_NEAR(m[1], w[1], 1e-9);
    }
    vp->projection = 3;
    double untouched[16] = {7};
    EXPECT_EQ(ComputeViewMatrix(vp, untouched), -1);
    EXPECT_EQ(untouched[0], 7);
}

// The camera frame of the standard views, at cameradist 100.
TEST_F(ViewportTest, CameraFrames)
{
    Viewport* vp = MakeViewport(50, 50);
    ASSERT_NE(vp, nullptr);
    const struct {
        double a2, a3;
        double camera[3], zdir[3], ydir[3];
    } cases[] = {
        {0, 0, {0, 0, 100}, {0, 0, -1}, {0, 1, 0}},                 // Top
        {kPi / 2, 0, {0, -100, 0}, {0, 1, 0}, {0, 0, 1}},           // Front
        {kPi / 2, kPi / 2, {100, 0, 0}, {-1, 0, 0}, {0, 0, 1}},     // Right
        {kPi / 3, kPi / 6, {43.30127018922193, -75, 50}, {-0.4330127018922193, 0.75, -0.5},
         {-0.25, 0.4330127018922193, 0.8660254037844387}},
    };
    for (const auto& c : cases) {
        vp->Angle2 = c.a2;
        vp->Angle3 = c.a3;
        ComputeCameraFrame(vp);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(vp->camera[i], c.camera[i], 1e-9) << c.a2 << " " << c.a3;
            EXPECT_NEAR(vp->zdir[i], c.zdir[i], 1e-12);
            EXPECT_NEAR(vp->ydir[i], c.ydir[i], 1e-12);
        }
    }
    // A moved target moves the camera with it.
    vp->target[0] = 5;
    ComputeCameraFrame(vp);
    EXPECT_NEAR(vp->camera[0], 48.30127018922193, 1e-9);
}

// Limits of the set-up: a zero view size, a window one pixel wide, the
// near limit of a perspective view, and an empty client area.
TEST_F(ViewportTest, SetupLimits)
{
    Viewport* vp = MakeViewport(1, 40);
    ASSERT_NE(vp, nullptr);
    EXPECT_DOUBLE_EQ(vp->xoff, -0.01);
    EXPECT_EQ(vp->windowsize, 1e-6);
    vp->viewplanesize = 0;
    vp->clipdist = 0;
    ASSERT_EQ(SetupViewportProjection(vp), 1);
    EXPECT_EQ(vp->viewplanesize, 1e-6);
    EXPECT_TRUE(std::isfinite(vp->scale));
    EXPECT_EQ(vp->clipdist, 1e-5);
    EXPECT_DOUBLE_EQ(vp->nearlimit, 1e-5 - 1e-6);

    Viewport* p = MakeViewport(100, 100);
    ASSERT_NE(p, nullptr);
    p->projection = PERSPECTIVE;
    p->viewplanesize = 0.12;
    ASSERT_EQ(SetupViewportProjection(p), 1);
    // With the camera at the origin looking down, depth is exactly -z.
    p->target[2] = -100;
    ASSERT_EQ(SetupViewportProjection(p), 1);
    double s[2];
    const double at_limit[3] = {0, 0, -p->nearlimit};
    const double nearer[3] = {0, 0, -(p->nearlimit - 1e-7)};
    EXPECT_EQ(ProjectWorldPoint(at_limit, s, p), 1);
    s[0] = 42;
    EXPECT_EQ(ProjectWorldPoint(nearer, s, p), 0);
    EXPECT_EQ(s[0], 42);

    SizeClient(p, 0, 0);
    p->viewplanesize = 5;
    EXPECT_EQ(SetupViewportProjection(p), 0);
    EXPECT_NE(p->width, 0);
    EXPECT_EQ(p->viewplanesize, 5);
}

// Boxes inside, across and outside a 200 x 100 Top view (+-32.3 x +-16
// world units), and a perspective box behind the camera.
TEST_F(ViewportTest, BoxClassification)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    const struct {
        double min[3], max[3];
        int want;
    } cases[] = {
        {{-1, -1, -1}, {1, 1, 1}, 0},
        {{-1, -1, 0}, {100, 1, 0}, 1},
        {{50, -1, 0}, {60, 1, 0}, 2},
        {{-1, 20, 0}, {1, 30, 0}, 2},
        {{-1, -1, 500}, {1, 1, 600}, 0},  // parallel: behind the camera too
    };
    for (const auto& c : cases) {
        WorldBox b = {1, {c.min[0], c.min[1], c.min[2]}, {c.max[0], c.max[1], c.max[2]}};
        EXPECT_EQ(ClipBoxToViewport(vp, &b), c.want) << c.min[0] << " " << c.min[1];
    }
    vp->projection = PERSPECTIVE;
    vp->viewplanesize = 0.12;
    SetupViewportProjection(vp);
    WorldBox behind = {1, {-1, -1, 500}, {1, 1, 600}};
    EXPECT_EQ(ClipBoxToViewport(vp, &behind), 2);
    WorldBox across = {1, {-1, -1, 0}, {1, 1, 600}};
    EXPECT_EQ(ClipBoxToViewport(vp, &across), 1);
}

// Window points back into the world: onto the construction plane, behind
// a perspective camera, onto a line, and the view-plane point.
TEST_F(ViewportTest, ScreenToWorld)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    double w[2];
    const double p[3] = {4, -3, 0};
    ProjectWorldPointToWindow(p, w, vp);
    double q[3];
    ASSERT_EQ(ScreenToCplane(q, w, vp), 0);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(q[i], p[i], 1e-9);
    EXPECT_EQ(ScreenToCplanePoint(w, vp, q), 1);

    const double through[3] = {0, 0, 7};
    ASSERT_EQ(ScreenToParallelPlane(q, w, vp, through), 0);
    EXPECT_NEAR(q[0], 4, 1e-9);
    EXPECT_NEAR(q[2], 7, 1e-9);

    // The x axis under the pixel of (4, -3, 0) is met at (4, 0, 0).
    const double base[3] = {0, 0, 0}, dir[3] = {1, 0, 0};
    double t = 0;
    // Straight down the view axis there is no plane turned to the camera.
    const double down[3] = {0, 0, 1};
    EXPECT_EQ(ScreenToLine(q, &t, w, vp, base, down), -4);
    vp->target[2] = -100;
    ComputeCameraFrame(vp);
    EXPECT_EQ(ScreenToLine(q, &t, w, vp, base, dir), -3);
    vp->target[2] = 0;
    ComputeCameraFrame(vp);
    const double tilted[3] = {0, 0.1, 0};
    ASSERT_EQ(ScreenToLine(q, &t, w, vp, tilted, dir), 0);
    EXPECT_NEAR(t, 4, 1e-9);
    EXPECT_NEAR(q[0], 4, 1e-9);
    EXPECT_NEAR(q[1], 0.1, 1e-12);
    EXPECT_EQ(vp->cplane.x[0], 1.0);  // the construction plane is back

    double vpoint[2] = {vp->xoff + vp->scale, vp->yoff};
    ScreenToViewPlanePoint(vpoint, vp, q);
    EXPECT_NEAR(vpoint[0], 1, 1e-12);
    EXPECT_NEAR(q[0], 1, 1e-12);
    EXPECT_NEAR(q[2], 99, 1e-12);

    // Perspective: a construction plane above the camera lies behind it.
    vp->projection = PERSPECTIVE;
    vp->viewplanesize = 0.12;
    vp->cplane.origin[2] = 200;
    SetupViewportProjection(vp);
    EXPECT_EQ(ScreenToCplane(q, w, vp), -2);
    vp->cplane.y[1] = 0;
    vp->cplane.y[2] = 1;
    const double centre[2] = {vp->xoff, vp->yoff};
    EXPECT_EQ(ScreenToCplane(q, centre, vp), -1);
}

TEST_F(ViewportTest, GridSnaps)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    double p[3] = {1.5, -2.4, 0.3};
    SnapToGridAxes(vp, p, 1, 0, 0);
    EXPECT_DOUBLE_EQ(p[0], 2);  // ties go up
    EXPECT_DOUBLE_EQ(p[1], -2.4);
    SnapToGrid(vp, p);
    EXPECT_DOUBLE_EQ(p[1], -2);
    EXPECT_DOUBLE_EQ(p[2], 0);

    // On the same grid row as the base only the vertical grid line is met.
    const double base[3] = {0.2, 3, 0};
    double q[3] = {2.7, 3, 0};
    SnapAlongLineToGrid(vp, base, q);
    EXPECT_DOUBLE_EQ(q[0], 3);
    EXPECT_DOUBLE_EQ(q[1], 3);
    // Along y = 0.4 x the crossing with y = 1 is nearer than with x = 2.
    double r[3] = {2.4, 0.96, 0};
    const double origin[3] = {0, 0, 0};
    SnapAlongLineToGrid(vp, origin, r);
    EXPECT_DOUBLE_EQ(r[0], 2.5);
    EXPECT_DOUBLE_EQ(r[1], 1);

    EXPECT_DOUBLE_EQ(ComputeAspectFitFactor(200, 100, 150, 100), 0.75);
    EXPECT_DOUBLE_EQ(ComputeAspectFitFactor(200, 100, 100, 150), 0.5);
    EXPECT_DOUBLE_EQ(ComputeAspectFitFactor(100, 200, 100, 150), 0.75);
    EXPECT_DOUBLE_EQ(ComputeAspectFitFactor(100, 200, 150, 100), 0.5);
}

}  // namespace projection_test
