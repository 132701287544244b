// Construction-plane, grid, ortho and snap commands run on a real viewport
// with their answers typed into the command buffer.
#include "app/app.h"
#include "display/display.h"
#include "display/vpfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/near3.h"

namespace cplane_test {

using zktest::ExpectNear3;

namespace {

// Commands take no arguments, so everything they work on is set up here: the active viewport, the
// command buffer their answers come from and the global switches. A test calls Run and then checks
// its return value, the viewport's fields and out, which holds what the latest command printed and
// nothing older.
struct CplaneCommands : ViewportTest {
    Viewport* vp = nullptr;
    std::string out;

    void SetUp() override
    {
        ViewportTest::SetUp();
        ASSERT_TRUE(InitCommandBuffers());
        InitPickedPoints();
        InitLayers();
        InitGlobalDefaults();
        // These are globals that outlive a test. SwitchesAndOrthoAngle ends with ortho on and an
        // angle of 0, which would otherwise carry over into the next test.
        OrthoOn = GridSnapOn = 0;
        OrthoAngle = M_PI / 2;
        InModalInput = 0;
        InputDepth = 0;
        vp = MakeViewport(200, 150);
        ASSERT_NE(vp, nullptr);
        // The commands find their viewport through this setting; NoActiveViewport clears it to see
        // them refuse.
        SetActiveViewport(vp);
    }
    void TearDown() override
    {
        FreeCommandBuffers();
        FreeList(&PickedPoints);
        FreeLayers();
        FreeGlobalDefaults();
        ViewportTest::TearDown();
    }
    int Run(int (*command)(void), const char* typed)
    {
        // The answer has to be waiting before the command starts, since nothing can type while it
        // runs. A null text queues nothing, which suits commands that ask no question.
        if (typed) QueueCommandText(typed);
        testing::internal::CaptureStdout();
        const int r = command();
        out = testing::internal::GetCapturedStdout();
        return r;
    }
};

}  // namespace

TEST_F(CplaneCommands, WorldPlanesAndQuarterTurns)
{
    ASSERT_EQ(Run(CplaneFrontCommand, nullptr), 1);
    ExpectNear3(vp->cplane.x, 1, 0, 0);
    ExpectNear3(vp->cplane.y, 0, 0, 1);
    // The normal is x cross y: (1,0,0) x (0,0,1) = (0,-1,0).
    ExpectNear3(vp->cplanenormal, 0, -1, 0);  // refreshed by the rebuild
    ASSERT_EQ(Run(CplaneRightCommand, nullptr), 1);
    ExpectNear3(vp->cplane.x, 0, 1, 0);
    ExpectNear3(vp->cplane.y, 0, 0, 1);

    // Each turn against the independently known result on the top plane.
    struct Turn {
        int (*command)(void);
        double x[3], y[3];
    };
    // The turns are right-handed about the plane's own axes. About z, x (1,0,0) goes to (0,1,0)
    // and y (0,1,0) to (-1,0,0); the Neg commands turn the other way.
    const Turn turns[] = {
        {RotateCplaneXCommand, {1, 0, 0}, {0, 0, 1}},
        {RotateCplaneYCommand, {0, 0, -1}, {0, 1, 0}},
        {RotateCplaneZCommand, {0, 1, 0}, {-1, 0, 0}},
        {RotateCplaneNegXCommand, {1, 0, 0}, {0, 0, -1}},
        {RotateCplaneNegYCommand, {0, 0, 1}, {0, 1, 0}},
        {RotateCplaneNegZCommand, {0, -1, 0}, {1, 0, 0}},
    };
    for (const Turn& t : turns) {
        // Back to the top plane before each turn, so that one row's result does not feed the next.
        ASSERT_EQ(Run(CplaneTopCommand, nullptr), 1);
        ASSERT_EQ(Run(t.command, nullptr), 1);
        ExpectNear3(vp->cplane.x, t.x[0], t.x[1], t.x[2]);
        ExpectNear3(vp->cplane.y, t.y[0], t.y[1], t.y[2]);
    }

    // Four turns, or a turn and its opposite, restore the plane.
    Run(CplaneFrontCommand, nullptr);
    // The x axis stays while y runs through (0,-1,0), (0,0,-1) and (0,1,0) back to (0,0,1).
    for (int i = 0; i < 4; i++) Run(RotateCplaneXCommand, nullptr);
    ExpectNear3(vp->cplane.x, 1, 0, 0);
    ExpectNear3(vp->cplane.y, 0, 0, 1);
    Run(RotateCplaneZCommand, nullptr);
    Run(RotateCplaneNegZCommand, nullptr);
    ExpectNear3(vp->cplane.x, 1, 0, 0);
    ExpectNear3(vp->cplane.y, 0, 0, 1);
}

TEST_F(CplaneCommands, TypedAxisDirections)
{
    // The second point gives the direction of the normal: (1,2,2) - (1,2,3) = (0,0,-1). With x
    // kept at (1,0,0), y must be (0,-1,0) for x cross y to point down.
    ASSERT_EQ(Run(CplaneZCommand, "1,2,3\n1,2,2\n"), 1);
    ExpectNear3(vp->cplane.origin, 1, 2, 3);
    ExpectNear3(vp->cplane.x, 1, 0, 0);
    ExpectNear3(vp->cplane.y, 0, -1, 0);

    // Typed points are construction-plane coordinates: back to the world.
    ASSERT_EQ(Run(CplaneTopCommand, nullptr), 1);
    // The direction (0,3,0) is cut to unit length for the x axis. The normal stays (0,0,1), which
    // makes y (-1,0,0).
    ASSERT_EQ(Run(CplaneXCommand, "0,0,5\n0,3,5\n"), 1);
    ExpectNear3(vp->cplane.origin, 0, 0, 5);
    ExpectNear3(vp->cplane.x, 0, 1, 0);
    ExpectNear3(vp->cplane.y, -1, 0, 0);

    // Coincident points change nothing.
    ASSERT_EQ(Run(CplaneZCommand, "4,4,4\n4,4,4\n"), 0);
    ExpectNear3(vp->cplane.origin, 0, 0, 5);
    ExpectNear3(vp->cplane.x, 0, 1, 0);

    // The origin typed in the current plane's coordinates: (7, 8, 9) there.
    ASSERT_EQ(Run(CplaneOriginCommand, "7,8,9\n"), 1);
    // The point is origin + 7x + 8y + 9n, with n the normal (0,0,1): (0,0,5) + (0,7,0) + (-8,0,0)
    // + (0,0,9) = (-8,7,14). The axes keep their directions.
    ExpectNear3(vp->cplane.origin, -8, 7, 14);
    ExpectNear3(vp->cplane.x, 0, 1, 0);
}

TEST_F(CplaneCommands, GridValuesTakeMagnitudesAndIgnoreSmallOnes)
{
    ASSERT_EQ(Run(GridSizeCommand, "-2\n"), 1);
    EXPECT_EQ(out, "Grid size <1>: ");
    EXPECT_EQ(vp->gridspacing, 2);
    EXPECT_EQ(vp->xaxisline.p1[0], 140);  // rebuilt: 70 spacings of 2
    // A refused value still returns 1, so the unchanged spacing is the sign of the refusal. At
    // 1e307, 70 spacings would pass the largest double.
    for (const char* refused : {"0\n", "1e-7\n", "1e307\n"}) {
        ASSERT_EQ(Run(GridSizeCommand, refused), 1);
        EXPECT_EQ(vp->gridspacing, 2) << refused;
    }

    // With 70 sections there are 141 lines each way, 282 in all. Every fifth is major, 29 each
    // way, which leaves 224 thin ones.
    EXPECT_EQ(vp->numthinlines, 224);
    EXPECT_EQ(vp->nummajorlines, 58);
    for (const char* small : {"1\n", "0\n", "-1\n"}) {
        ASSERT_EQ(Run(GridSectionsCommand, small), 1);
        EXPECT_EQ(vp->gridlines, 70) << small;
    }
    ASSERT_EQ(Run(GridSectionsCommand, "-12\n"), 1);
    EXPECT_EQ(out, "Number of grid sections <70>: ");
    EXPECT_EQ(vp->gridlines, 12);
    // Lines -12 to 12 make 25 each way; the majors at -10, -5, 0, 5 and 10 make 10 in all, leaving
    // 40.
    EXPECT_EQ(vp->numthinlines, 40);
    EXPECT_EQ(vp->nummajorlines, 10);

    ASSERT_EQ(Run(GridThickCommand, "-3\n"), 1);
    EXPECT_EQ(vp->gridmajor, 3);
    EXPECT_EQ(vp->nummajorlines, 18);  // -12, -9, ..., 12 each way

    // Counts above 10,000 are refused with a word; 10,000 is taken.
    for (const char* big : {"10001\n", "-3000000\n"}) {
        ASSERT_EQ(Run(GridSectionsCommand, big), 1);
        EXPECT_EQ(vp->gridlines, 12) << big;
        // Checked before the next Run, which replaces out. The limit applies to the magnitude, so
        // -3000000 is refused as well.
        EXPECT_NE(out.find("The grid takes at most 10000. The value was not changed.\n"),
                  std::string::npos)
            << out;
        ASSERT_EQ(Run(GridThickCommand, big), 1);
        EXPECT_EQ(vp->gridmajor, 3) << big;
    }
    ASSERT_EQ(Run(GridSectionsCommand, "10000\n"), 1);
    EXPECT_EQ(vp->gridlines, 10000);
    // Each way has 2 * 10000 + 1 lines, thin and major together.
    EXPECT_EQ(vp->numthinlines + vp->nummajorlines, 4 * 10000 + 2);
    ASSERT_EQ(Run(GridSectionsCommand, "12\n"), 1);

    // The snap size does not touch the grid.
    vp->numthinlines = 1234;
    // The planted count 1234 matches no real grid, so a rebuild would overwrite it and show up
    // below.
    ASSERT_EQ(Run(SnapSizeCommand, "-0.25\n"), 1);
    EXPECT_EQ(vp->snapsize, 0.25);
    ASSERT_EQ(Run(SnapSizeCommand, "1e-7\n"), 1);
    EXPECT_EQ(vp->snapsize, 0.25);
    EXPECT_EQ(vp->numthinlines, 1234);
    vp->numthinlines = 40;

    // A cancel changes nothing.
    ASSERT_EQ(Run(GridSizeCommand, "!"), 0);
    EXPECT_EQ(vp->gridspacing, 2);
}

TEST_F(CplaneCommands, ShowGridNegatesEachFlag)
{
    vp->showgrid = 1;
    vp->showgridaxes = 1;
    vp->showworldaxes = 0;
    // The flags start out mixed, so a command that set all three to one common value would fail
    // here.
    ASSERT_EQ(Run(ShowGridCommand, nullptr), 1);
    EXPECT_EQ(vp->showgrid, 0);
    EXPECT_EQ(vp->showgridaxes, 0);
    EXPECT_EQ(vp->showworldaxes, 1);
}

TEST_F(CplaneCommands, SwitchesAndOrthoAngle)
{
    ASSERT_EQ(Run(OrthoCommand, "toggle\n"), 1);
    EXPECT_NE(out.find("Ortho is currently Off\nEnter New Value (On/Off):\n"), std::string::npos);
    EXPECT_EQ(OrthoOn, 1);
    // An unknown word leaves the switch as it was, yet the command still returns 1. Case does not
    // matter, as "OFF" shows next.
    ASSERT_EQ(Run(OrthoCommand, "maybe\n"), 1);
    EXPECT_EQ(OrthoOn, 1);
    ASSERT_EQ(Run(OrthoCommand, "OFF\n"), 1);
    EXPECT_EQ(OrthoOn, 0);
    ASSERT_EQ(Run(GridSnapCommand, "on\n"), 1);
    EXPECT_NE(out.find("GridSnap is currently Off\n"), std::string::npos);
    EXPECT_EQ(GridSnapOn, 1);

    // Flips the switch without a question; grid snap was turned on just above, so it goes off.
    ASSERT_EQ(Run(SnapCommand, nullptr), 1);
    EXPECT_EQ(out, "GridSnap is now Off.\n");
    ASSERT_EQ(Run(OrthoToggleCommand, nullptr), 1);
    EXPECT_EQ(out, "Ortho is now On.\n");

    ASSERT_EQ(Run(OrthoAngleCommand, "45\n"), 1);
    // The prompt shows degrees while the global holds radians: pi/2 is shown as 90, and 45 is
    // stored as pi/4.
    EXPECT_EQ(out, "Ortho Angle <90>: ");
    EXPECT_NEAR(OrthoAngle, M_PI / 4, 1e-15);
    // An angle of 0 is stored and leaves the direction free.
    ASSERT_EQ(Run(OrthoAngleCommand, "0\n"), 1);
    EXPECT_EQ(OrthoAngle, 0);
    AxisFrame top = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    double p[3] = {3, 1, 0};
    const double base[3] = {0, 0, 0};
    SnapPointToAngle(p, base, OrthoAngle, &top);
    ExpectNear3(p, 3, 1, 0);
}

TEST_F(CplaneCommands, NoActiveViewport)
{
    ActiveViewport = nullptr;
    EXPECT_EQ(Run(GridSizeCommand, nullptr), 0);
    EXPECT_EQ(out, "There is no active viewport. Aborting GridSize.\n");
    // No answers are queued, because these commands must return before they ask. They also stay
    // silent, where GridSize prints a message.
    for (auto command : {CplaneTopCommand, RotateCplaneXCommand, GridSectionsCommand,
                         ShowGridCommand, SnapSizeCommand, CplaneZCommand}) {
        EXPECT_EQ(Run(command, nullptr), 0);
        EXPECT_EQ(out, "");
    }
}

}  // namespace cplane_test
