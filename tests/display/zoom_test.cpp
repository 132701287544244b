// Zooming to boxes, by factors and by windows, and points read back from
// a depth buffer.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/command.h"
#include "vpfixture.h"

namespace zoom_test {

namespace {

class ZoomTest : public ViewportTest {
protected:
    Viewport* vp = nullptr;
    void SetUp() override
    {
        ViewportTest::SetUp();
        ResetNavigationSettings();
        vp = MakeViewport(400, 200);
        ASSERT_NE(vp, nullptr);
        SetActiveViewport(vp);
        ASSERT_TRUE(InitCommandBuffers());
    }
    void TearDown() override
    {
        FreeCommandBuffers();
        ViewportTest::TearDown();
    }
};

}  // namespace

TEST_F(ZoomTest, ZoomToBoxParallel)
{
    ASSERT_DOUBLE_EQ(vp->xoff, 199.49);
    const WorldBox box = {1, {-40, 10, 0}, {60, 110, 0}};
    ASSERT_EQ(ZoomToBox(vp, &box), 1);
    EXPECT_NEAR(vp->viewplanesize, 55, 1e-12);
    EXPECT_EQ(vp->target[0], 10);
    EXPECT_EQ(vp->target[1], 60);
    EXPECT_EQ(vp->viewundo[0].valid, 1);
    // A wide box: its width decides through the window's aspect.
    const WorldBox wide = {1, {0, 0, 0}, {400, 10, 0}};
    ZoomExtentsBorder = 0;
    ZoomToBox(vp, &wide);
    EXPECT_NEAR(vp->viewplanesize, 200 * 99.49 / 199.49, 1e-12);
    // One point moves the target only.
    const WorldBox point = {1, {3, 4, 5}, {3, 4, 5}};
    const double size = vp->viewplanesize;
    ZoomToBox(vp, &point);
    EXPECT_EQ(vp->viewplanesize, size);
    EXPECT_EQ(vp->target[2], 5);
    EXPECT_EQ(ZoomToBox(nullptr, &point), 0);
}

// In perspective the camera backs off until the box fits the lens.
TEST_F(ZoomTest, ZoomToBoxPerspective)
{
    ASSERT_EQ(SetPerspective(vp, 1e-5), 1);
    ZoomExtentsPerspBorder = 0;
    const WorldBox box = {1, {-10, -10, 0}, {10, 10, 2}};
    ASSERT_EQ(ZoomToBox(vp, &box), 1);
    EXPECT_EQ(vp->viewplanesize, 0.12);
    // Top view: corners 10 from the target sideways, the nearest 1 above it.
    EXPECT_NEAR(vp->cameradist, 10 / 0.12 + 1, 1e-9);
}

TEST_F(ZoomTest, ZoomByFactorAndItsLimits)
{
    ZoomByFactor(vp, 1e-8);
    EXPECT_EQ(vp->viewundo[0].valid, 0);
    ZoomByFactor(vp, 1e300);
    EXPECT_EQ(vp->viewplanesize, 16);
    EXPECT_EQ(vp->viewundo[0].valid, 0);
    ZoomByFactor(vp, -1);
    EXPECT_EQ(vp->viewplanesize, 16);
    ZoomByFactor(vp, 0.5);
    EXPECT_EQ(vp->viewplanesize, 8);
}

TEST_F(ZoomTest, ZoomXCommand)
{
    struct Case {
        const char* typed;
        int projection;
        int result;
        double size;  // viewplanesize (parallel) or cameradist (perspective) after
    } cases[] = {
        {"2", PARALLEL, 1, 8},   {"0.5", PARALLEL, 1, 32}, {"2", PERSPECTIVE, 1, 50},
        {"0", PARALLEL, 0, 16},  {"abc", PARALLEL, 0, 16}, {"-2", PARALLEL, 0, 16},
        {"1e-300", PARALLEL, 0, 16},
    };
    for (const Case& c : cases) {
        vp->projection = c.projection;
        vp->viewplanesize = 16, vp->cameradist = 100;
        QueueCommandText(c.typed);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ZoomXCommand(), c.result) << c.typed;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("Zoom factor <", 0), 0u) << out;
        EXPECT_EQ(c.projection == PERSPECTIVE ? vp->cameradist : vp->viewplanesize, c.size)
            << c.typed;
    }
    // The default is the last factor taken.
    QueueCommandText("\xff");
    testing::internal::CaptureStdout();
    ZoomXCommand();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Zoom factor <2>: ");
}

TEST_F(ZoomTest, ZoomWindowParallel)
{
    vp->target[0] = 1;
    ASSERT_EQ(RegenViewport(vp), 1);
    const double p = vp->invscale;
    const double a[2] = {250, 50}, b[2] = {350, 90};
    ASSERT_EQ(ZoomWindow(vp, a, b), 1);
    // Centre (300, 70) against the client centre (200, 100).
    EXPECT_NEAR(vp->target[0], 1 + 100 * p, 1e-12);
    EXPECT_NEAR(vp->target[1], 30 * p, 1e-12);
    EXPECT_NEAR(vp->viewplanesize, std::fmax(50 * p * 99.49 / 199.49, 20 * p), 1e-12);
    const double tiny[2] = {351, 51};
    const double size = vp->viewplanesize;
    EXPECT_EQ(ZoomWindow(vp, b, tiny), 0);
    EXPECT_EQ(ZoomWindow(vp, a, tiny), 0);
    EXPECT_EQ(vp->viewplanesize, size);
}

// Over empty space a perspective window zooms to the construction plane
// under its corners.
TEST_F(ZoomTest, ZoomWindowPerspectiveOverEmptySpace)
{
    ASSERT_EQ(SetPerspective(vp, 1e-5), 1);
    ASSERT_EQ(RegenViewport(vp), 1);
    const double a[2] = {100, 50}, b[2] = {300, 150};
    double c0[3], c1[3];
    ASSERT_EQ(ScreenToCplanePoint(a, vp, c0), 1);
    ASSERT_EQ(ScreenToCplanePoint(b, vp, c1), 1);
    ASSERT_EQ(ZoomWindow(vp, a, b), 1);
    EXPECT_NEAR(vp->target[0], (c0[0] + c1[0]) / 2, 1e-9);
    EXPECT_NEAR(vp->target[1], (c0[1] + c1[1]) / 2, 1e-9);
    EXPECT_LT(vp->cameradist, 100);
}

TEST_F(ZoomTest, DepthPointsAndGrid)
{
    ASSERT_NE(vp->zbuffer, nullptr);
    const int n = vp->zbwidth * vp->zbheight;
    for (int i = 0; i < n; i++)
        vp->zbuffer[i] = 0xFFFF;
    vp->DepthNear = 10, vp->DepthScale = 100;
    double pt[3];
    EXPECT_EQ(GetDepthPoint(vp, 5, 5, pt), 0);
    EXPECT_EQ(GetDepthPoint(vp, -1, 5, pt), 0);
    EXPECT_EQ(GetDepthPoint(vp, vp->zbwidth, 5, pt), 0);
    double* grid = nullptr;
    int nx = 0, ny = 0;
    const double c0[2] = {10, 10}, c1[2] = {30, 30};
    EXPECT_EQ(GetDepthGrid(vp, c0, c1, 4, &grid, &nx, &ny, 1), 0);
    EXPECT_EQ(grid, nullptr);

    // One rendered pixel at back-buffer (20, 180), depth 10 + 50/100.
    vp->zbuffer[180 * vp->zbwidth + 20] = 50;
    ASSERT_EQ(GetDepthPoint(vp, 20, 180, pt), 1);
    EXPECT_NEAR(pt[0], (20 - vp->xoff) * vp->invscale, 1e-12);
    EXPECT_NEAR(pt[1], (180 - vp->yoff) * vp->invscale, 1e-12);
    EXPECT_NEAR(pt[2], vp->camera[2] - 10.5, 1e-12);
    // Window rows 15 to 22.98 are back-buffer rows 184 down to 176: the
    // samples every 4 rows take 176, 180 and 184.
    const double w0[2] = {12, 15}, w1[2] = {29, 22.98};
    ASSERT_EQ(GetDepthGrid(vp, w0, w1, 4, &grid, &nx, &ny, 1), 1);
    EXPECT_EQ(nx, 5);  // columns 12, 16, 20, 24, 28
    EXPECT_EQ(ny, 3);
    bool found = false;
    for (int i = 0; i < nx * ny; i++) {
        EXPECT_LT(grid[3 * i], DBL_MAX);  // filled at the deepest depth
        found |= std::fabs(grid[3 * i] - pt[0]) < 1e-12 && std::fabs(grid[3 * i + 1] - pt[1]) < 1e-12;
    }
    EXPECT_TRUE(found);
    std::free(grid);
    WorldBox box = {};
    EXPECT_EQ(AddDepthPointsInRect(vp, w0, w1, &box), 1);
    EXPECT_EQ(box.min[0], pt[0]);
    EXPECT_EQ(box.max[2], pt[2]);
}

}  // namespace zoom_test
