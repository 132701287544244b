// Point input run as a user drives it: tokens typed into the command
// buffer and mouse messages sent to a viewport window.
#include "app/app.h"
#include "display/display.h"
#include "display/vpfixture.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/win.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/near3.h"

namespace getpoint_test {

using zktest::ExpectNear3;

namespace {

// A mouse action done when the request next waits, after the tokens
// queued before it.
struct MouseStep {
    HWND hwnd;
    int x, y;
    int button;  // -1: a move only
    UINT mods;
};

void TypeThree(void*)
{
    // Typed text wakes a waiting loop with a message, as the timer does.
    QueueCommandText("3");
    PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
}

void DoMouse(void* ctx)
{
    const MouseStep* m = static_cast<const MouseStep*>(ctx);
    ZkAutoMouseMove(m->hwnd, m->x, m->y, m->mods);
    if (m->button >= 0) ZkAutoClick(m->hwnd, m->x, m->y, m->button, m->mods);
}

struct PointInput : ViewportTest {
    Viewport* vp = nullptr;
    std::string out;
    MouseStep step{};

    void SetUp() override
    {
        ViewportTest::SetUp();
        ASSERT_TRUE(InitCommandBuffers());
        InitPickedPoints();
        InitLayers();
        InitGlobalDefaults();
        OrthoOn = GridSnapOn = 0;
        OsnapMode = ProjectOsnapOn = 0;
        InModalInput = 0;
        InputDepth = 0;
        const double origin[3] = {0, 0, 0};
        SetLastPickedPoint(origin);
        vp = MakeViewport(400, 300);
        ASSERT_NE(vp, nullptr);
        SetActiveViewport(vp);
        // Whole pixels map to exact world points: 4 pixels per unit about
        // the window point (200, 150), which shows the world origin.
        vp->xoff = 200;
        vp->yoff = 150;
        vp->scale = 4;
        vp->invscale = 0.25;
    }
    void TearDown() override
    {
        FreeCommandBuffers();
        FreeList(&PickedPoints);
        FreeLayers();
        FreeGlobalDefaults();
        ViewportTest::TearDown();
    }
    // The window pixel over the world point (x, y) of the top view.
    static int Px(double x) { return (int)std::lround(200 + 4 * x); }
    static int Py(double y) { return (int)std::lround(150 - 4 * y); }

    // Runs the request with the typed text queued first (null: nothing).
    int Run(GETPOINT& gp, const char* typed)
    {
        if (typed) QueueCommandText(typed);
        testing::internal::CaptureStdout();
        const int r = GetPoint(&gp);
        out = testing::internal::GetCapturedStdout();
        return r;
    }
    // A click (button -1: a move) over the world point (x, y) on the
    // request's next wait.
    void ClickLater(double x, double y, int button = ZK_LEFT, UINT mods = 0)
    {
        step = {vp->hwnd, Px(x), Py(y), button, mods};
        ZkAutoQueueStep(DoMouse, &step);
    }
};

}  // namespace

TEST_F(PointInput, TypedCoordinatesAbsoluteRelativeAndPolar)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    ASSERT_EQ(Run(gp, "5,3"), GP_POINT);
    ExpectNear3(gp.point, 5, 3, 0, 0);
    EXPECT_EQ(gp.typed, 1);
    EXPECT_EQ(gp.viewport, vp);
    EXPECT_EQ(gp.check, 0);
    EXPECT_EQ(out, "Choose a point: ");

    // Relative to the last picked point, which outlives the request.
    InitGetPoint(&gp);
    ASSERT_EQ(Run(gp, "@1,1"), GP_POINT);
    ExpectNear3(gp.point, 6, 4, 0, 0);

    InitGetPoint(&gp);
    ASSERT_EQ(Run(gp, "10<90"), GP_POINT);
    ExpectNear3(gp.point, 6.123233995736766e-16, 10, 0, 0);

    // Relative to the request's base, polar and three numbers.
    InitGetPoint(&gp);
    gp.has_base = 1;
    gp.base[0] = 1;
    ASSERT_EQ(Run(gp, "@2<180"), GP_POINT);
    ExpectNear3(gp.point, -1, 0, 0);
    InitGetPoint(&gp);
    ASSERT_EQ(Run(gp, "@1,2,3"), GP_POINT);
    ExpectNear3(gp.point, -0.0, 2, 3);  // relative to the last pick (-1, 0, 0)
    EXPECT_EQ(PickedPoints.count, 5);
    ExpectNear3(LastPickedPoint, 0, 2, 3);
}

TEST_F(PointInput, TokensThatAreNoPointGoOnAndPutNoNaNIntoThePoint)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    // Not numbers, an overflowing number, extra commas and a number without
    // base: each said and dropped, the prompt shown again; the last token is
    // the point.
    ASSERT_EQ(Run(gp, "nan 1e400 1e400,2 1,,2 inf<3 1,2,3,4 Line 7 3,4"), GP_POINT);
    ExpectNear3(gp.point, 3, 4, 0, 0);
    EXPECT_EQ(gp.distance, 0);
    const char* no_number = "Choose a point: A number is no point here: type x,y or x,y,z.\n";
    EXPECT_EQ(out, std::string("Choose a point: Can't use \"nan\" here.\n"
                               "Choose a point: Can't use \"1e400\" here.\n"
                               "Choose a point: Can't use \"1e400,2\" here.\n") +
                       no_number + "Choose a point: Can't use \"inf<3\" here.\n" + no_number +
                       "Choose a point: Can't use \"Line\" here.\n" + no_number + "Choose a point: ");
}

TEST_F(PointInput, TrackingLineTakesANumberNotAPoint)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 3;
    gp.track_base[0] = gp.track_base[1] = 1;
    gp.track_dir[0] = 1;
    gp.forward_only = 1;
    ASSERT_EQ(Run(gp, "5,3"), GP_POINT);
    ExpectNear3(gp.point, 6, 1, 0, 0);
    EXPECT_EQ(gp.track_distance, 5);
    EXPECT_EQ(gp.typed, 1);

    // Behind the start is allowed when typed, even forward only.
    InitGetPoint(&gp);
    gp.mode = 3;
    gp.track_dir[0] = 1;
    gp.forward_only = 1;
    ASSERT_EQ(Run(gp, "-2"), GP_POINT);
    ExpectNear3(gp.point, -2, 0, 0, 0);

    // A distance that would run the point off to infinity is no point.
    InitGetPoint(&gp);
    gp.mode = 3;
    gp.track_base[0] = 1e308;
    gp.track_dir[0] = 1;
    ASSERT_EQ(Run(gp, "1e308 -1e308"), GP_POINT);
    ExpectNear3(gp.point, 0, 0, 0, 0);

    // "along" is refused here and the request waits on.
    InitGetPoint(&gp);
    gp.mode = 3;
    gp.track_dir[1] = 1;
    ASSERT_EQ(Run(gp, "along 4"), GP_POINT);
    EXPECT_EQ(out, "Choose a point: Invalid osnap for this situation..\nChoose a point: ");
    ExpectNear3(gp.point, 0, 4, 0, 0);
}

TEST_F(PointInput, ThreeNumbersInAMovedConstructionPlane)
{
    vp->cplane.origin[2] = 5;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 1;
    // Off the plane, and a relative three-number form: no points.
    ASSERT_EQ(Run(gp, "1,2,5 @1,1,0 1,2,0"), GP_POINT);
    ExpectNear3(gp.point, 1, 2, 5, 0);
    EXPECT_EQ(gp.plane.origin[2], 5);

    // Mode 0 places any third number along the normal.
    InitGetPoint(&gp);
    ASSERT_EQ(Run(gp, "1,2,5"), GP_POINT);
    ExpectNear3(gp.point, 1, 2, 10, 0);
}

TEST_F(PointInput, TypedFormsPerMode)
{
    struct Case {
        int mode;
        const char* token;
        int ok;
        double x, y, z;
    } cases[] = {
        {2, "1,2", 1, 1, 2, 3},      // the plane through plane_point
        {2, "1,2,1", 1, 1, 2, 3},    // construction-plane coordinates, moved into that plane
        {2, "@1,2,1", 0, 0, 0, 0},   // relative three numbers: mode 0 only
        {6, "1,2", 1, 0, 1, 2},      // plane: origin (0,0,0), x = y axis, y = z axis
        {6, "1,2,0", 1, 0, 1, 2},
        {6, "1,2,3", 0, 0, 0, 0},    // off the working plane
        {6, "2<90", 1, 0, 0, 2},
        {4, "1,2", 0, 0, 0, 0},
        {5, "1,2", 0, 0, 0, 0},
        {7, "1,2", 0, 0, 0, 0},
        {0, "", 0, 0, 0, 0},
        {0, "abc", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GETPOINT gp;
        InitGetPoint(&gp);
        gp.mode = c.mode;
        gp.plane_point[2] = 3;
        gp.plane = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        EXPECT_EQ(ParseTypedPoint(&gp, c.token), c.ok) << c.mode << " " << c.token;
        if (c.ok) ExpectNear3(gp.point, c.x, c.y, c.z);
    }
}

TEST_F(PointInput, TypedDistanceHoldsLaterMouseCandidates)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.has_base = 1;
    QueueCommandText("7");
    ClickLater(3, 4);
    ASSERT_EQ(Run(gp, nullptr), GP_POINT);
    ExpectNear3(gp.point, 4.2, 5.6, 0);
    EXPECT_EQ(gp.distance, 7);
    EXPECT_EQ(gp.typed, 0);
    EXPECT_EQ(gp.screen[0], Px(3));
    // The prompt says what the number did and shows itself again.
    EXPECT_EQ(out, "Choose a point: Distance from the base point set to 7.\nChoose a point: ");

    // A negative number sets no constraint.
    InitGetPoint(&gp);
    gp.has_base = 1;
    QueueCommandText("-7");
    ClickLater(3, 4);
    ASSERT_EQ(Run(gp, nullptr), GP_POINT);
    ExpectNear3(gp.point, 3, 4, 0);

    // A click on the base itself cannot keep a distance: it is ignored
    // and the next one counts.
    InitGetPoint(&gp);
    gp.has_base = 1;
    gp.distance = 2;
    ZkAutoClick(vp->hwnd, Px(0), Py(0), ZK_LEFT, 0);
    ClickLater(0, -5);
    ASSERT_EQ(Run(gp, nullptr), GP_POINT);
    ExpectNear3(gp.point, 0, -2, 0);

    // Nor can a distance that overflows.
    gp.base[0] = 1e308;
    gp.distance = 1e308;
    gp.point[0] = 1.7e308;
    gp.point[1] = 0;
    EXPECT_EQ(ApplyDistanceConstraint(&gp), 0);
    EXPECT_EQ(gp.point[0], 1.7e308);
}

TEST_F(PointInput, RequestsThatCannotRun)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    ASSERT_EQ(Run(gp, "1,1"), GP_POINT);
    // Used again without being set up.
    ZkAutoAnswer("messagebox", "");
    const int boxes = ZkAutoMessageBoxCount();
    EXPECT_EQ(Run(gp, "2,2"), GP_CANCEL);
    ASSERT_EQ(ZkAutoMessageBoxCount(), boxes + 1);
    EXPECT_STREQ(ZkAutoMessageBoxText(boxes),
                 "GETPOINT structure not initialized properly.\nUse InitGetPoint(&gp); before every use.");
    EXPECT_EQ(gp.check, 0);

    // Mode 7 without an object: at once, silently.
    InitGetPoint(&gp);
    gp.mode = 7;
    EXPECT_EQ(Run(gp, nullptr), GP_CANCEL);
    EXPECT_EQ(out, "");
    EXPECT_EQ(gp.check, GETPOINT_CHECK);

    // Modes outside 0 .. 7 have no candidate.
    InitGetPoint(&gp);
    gp.viewport = vp;
    gp.mode = 8;
    EXPECT_EQ(ComputeMousePoint(&gp, 0), MP_INVALID);
    gp.mode = -1;
    EXPECT_EQ(ComputeMousePoint(&gp, 0), MP_INVALID);
    gp.mode = 0;
    gp.viewport = nullptr;
    EXPECT_EQ(ComputeMousePoint(&gp, 0), MP_INVALID);

    DestroyAllViewports();
    ActiveViewport = nullptr;
    InitGetPoint(&gp);
    EXPECT_EQ(Run(gp, "1,1"), GP_CANCEL);
    EXPECT_EQ(out, "Must have a viewport open to pick a point.\n");
    GETPOINT pick;
    InitGetViewportPick(&pick);
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetViewportPick(&pick), GP_CANCEL);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Must have a viewport open to pick a point.\n");
}

static int TakeWordCallback(GETPOINT* gp)
{
    return strcmp(gp->string, "mine") == 0;
}

TEST_F(PointInput, ResultCodes)
{
    struct Case {
        int flags;
        const char* options;
        const char* typed;
        int result;
    } cases[] = {
        {GPF_UNDO, nullptr, "undo", GP_UNDO},
        {GPF_UNDO, nullptr, "U", GP_UNDO},
        {0, nullptr, "undo !", GP_CANCEL},       // not special without the flag
        {GPF_ENTER, nullptr, "", GP_ENTER},
        {GPF_NUMBER, nullptr, "7", GP_NUMBER},
        {GPF_NUMBER, nullptr, "2,3", GP_POINT},  // the point goes first
        {0, "First Second", "second", GP_OPTION},
        {0, nullptr, "mine", GP_STRING},
        {0, nullptr, "!", GP_CANCEL},
    };
    for (const Case& c : cases) {
        GETPOINT gp;
        InitGetPoint(&gp);
        gp.flags = c.flags;
        gp.options = c.options;
        gp.string_callback = TakeWordCallback;
        EXPECT_EQ(Run(gp, c.typed), c.result) << c.typed;
        EXPECT_EQ(gp.check, 0);
        EXPECT_EQ(InputDepth, 0);
        EXPECT_EQ(InModalInput, 0);
        if (c.result == GP_NUMBER) {
            EXPECT_EQ(gp.number, 7);
        } else if (c.result == GP_OPTION) {
            EXPECT_EQ(gp.option, 1);
        } else if (c.result == GP_STRING) {
            EXPECT_STREQ(gp.string, "mine");
        }
        FreeCommandBuffers();
        ASSERT_TRUE(InitCommandBuffers());
    }
    // Enter is not special without its flag.
    GETPOINT gp;
    InitGetPoint(&gp);
    QueueCommandText("");
    EXPECT_EQ(Run(gp, "!"), GP_CANCEL);
    // Only accepted points are remembered.
    EXPECT_EQ(PickedPoints.count, 1);
}

TEST_F(PointInput, TransparentCommandsRunAndOthersAreDropped)
{
    static int transparent_runs, plain_runs;
    transparent_runs = plain_runs = 0;
    RegisterTransparentCommand("Peek", [] { return ++transparent_runs; });
    RegisterCommand("Plain", [] { return ++plain_runs; });
    GETPOINT gp;
    InitGetPoint(&gp);
    EXPECT_EQ(Run(gp, "Peek Plain Nothing peek 1,1"), GP_POINT);
    EXPECT_EQ(transparent_runs, 2);
    EXPECT_EQ(plain_runs, 0);
    // Outside a command the words are said, and the prompt shown again, as
    // it is after each transparent command.
    EXPECT_EQ(out, "Choose a point: Choose a point: Can't use \"Plain\" here.\n"
                   "Choose a point: Can't use \"Nothing\" here.\n"
                   "Choose a point: Choose a point: ");
    // Inside one, another command's name ends the request and stays at the
    // front of the buffer to run after it; the command's later requests
    // answer as Esc at once, unseen, reading nothing, until it returns.
    CommandDepth = 1;
    InitGetPoint(&gp);
    EXPECT_EQ(Run(gp, "plain 1,1"), GP_CANCEL);
    EXPECT_EQ(out, "Choose a point: \"plain\" ends the command and runs next.\n");
    EXPECT_STREQ(PendingCommandText(), "plain  1,1");
    EXPECT_TRUE(IsCommandEnding());
    InitGetPoint(&gp);
    EXPECT_EQ(Run(gp, nullptr), GP_CANCEL);
    EXPECT_EQ(out, "");
    EXPECT_STREQ(PendingCommandText(), "plain  1,1");
    CommandDepth = 0;
    EXPECT_FALSE(IsCommandEnding());
    EXPECT_EQ(plain_runs, 0);
    FreeCommandBuffers();
    ASSERT_TRUE(InitCommandBuffers());
    FreeCommandList();
}

TEST_F(PointInput, SnapWords)
{
    OsnapMode = 6;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.key_callback = nullptr;
    // A snap word sets the one-shot snap; "nosnap" also clears the
    // persistent one; tan without a base does nothing; noelev in mode 0
    // does nothing.
    gp.string_callback = [](GETPOINT* r) -> int { return r->osnap == 1 && !strcmp(r->string, "check1"); };
    EXPECT_EQ(Run(gp, "END check1"), GP_STRING);
    InitGetPoint(&gp);
    EXPECT_EQ(Run(gp, "tan noelev nosnap 0,0"), GP_POINT);
    EXPECT_EQ(gp.osnap, 0);
    EXPECT_EQ(OsnapMode, 0);
    // Words are plain tokens when the request ignores snap words.
    InitGetPoint(&gp);
    gp.no_osnap_words = 1;
    gp.string_callback = [](GETPOINT* r) -> int { return r->osnap == 0 && !strcmp(r->string, "x"); };
    EXPECT_EQ(Run(gp, "end x"), GP_STRING);
    // In the elevator "noelev" returns to the construction plane.
    InitGetPoint(&gp);
    gp.mode = 5;
    gp.track_distance = 3;
    gp.string_callback = [](GETPOINT* r) -> int { return r->mode == 0 && r->track_distance == 0; };
    EXPECT_EQ(Run(gp, "noelev x"), GP_STRING);
}

TEST_F(PointInput, MouseClicksShiftAndTheRightButton)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    ClickLater(2, -3);
    ASSERT_EQ(Run(gp, nullptr), GP_POINT);
    ExpectNear3(gp.point, 2, -3, 0);
    EXPECT_EQ(gp.viewport, vp);
    EXPECT_EQ(gp.typed, 0);

    // Shift+click starts the elevator through the clicked point; a typed
    // number then is the height.
    InitGetPoint(&gp);
    ClickLater(1, 2, ZK_LEFT, MK_SHIFT);
    ZkAutoQueueStep(TypeThree, nullptr);
    ASSERT_EQ(Run(gp, nullptr), GP_POINT);
    EXPECT_EQ(gp.mode, 5);
    ExpectNear3(gp.track_base, 1, 2, 0);
    ExpectNear3(gp.point, 1, 2, 3);
    EXPECT_EQ(gp.track_distance, 3);

    // With no_elevator the Shift+click accepts.
    InitGetPoint(&gp);
    gp.no_elevator = 1;
    ClickLater(1, 2, ZK_LEFT, MK_SHIFT);
    ASSERT_EQ(Run(gp, nullptr), GP_POINT);
    EXPECT_EQ(gp.mode, 0);

    // The right button is not taken without its flag.
    InitGetPoint(&gp);
    ClickLater(1, 1, ZK_RIGHT);
    QueueCommandText("!");
    EXPECT_EQ(Run(gp, nullptr), GP_CANCEL);
    InitGetPoint(&gp);
    gp.flags = GPF_RIGHT;
    ClickLater(1, 1, ZK_RIGHT);
    ASSERT_EQ(Run(gp, nullptr), GP_RIGHT);
    ExpectNear3(gp.point, 1, 1, 0);
    ExpectNear3(LastPickedPoint, 1, 1, 0);
}

TEST_F(PointInput, EscQuitAndCloseEndTheRequest)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    ZkAutoKey(VK_ESCAPE, 0);
    EXPECT_EQ(Run(gp, "1,1"), GP_CANCEL);

    // WM_QUIT is posted again for the main loop.
    InitGetPoint(&gp);
    PostQuitMessage(3);
    EXPECT_EQ(Run(gp, "1,1"), GP_CANCEL);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);

    // A close of the main window waits for the command to return.
    MainWindow = CreateWindowEx(0, "Test Viewport Container", "main", WS_OVERLAPPEDWINDOW, 0, 0,
                                100, 100, nullptr, nullptr, AppInstance, nullptr);
    InitGetPoint(&gp);
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(Run(gp, "1,1"), GP_CANCEL);
    EXPECT_EQ(gp.check, 0);
    EXPECT_EQ(InputDepth, 0);
    ASSERT_TRUE(PeekMessage(&msg, MainWindow, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
    EXPECT_EQ(PickedPoints.count, 0);
}

TEST_F(PointInput, CandidatesPerMode)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.viewport = vp;
    gp.screen[0] = Px(4.3);
    gp.screen[1] = Py(2.2);

    // Tracking line from (1,1,0) along x: the mouse's foot on it.
    gp.mode = 3;
    gp.track_base[0] = gp.track_base[1] = 1;
    gp.track_dir[0] = 1;
    ASSERT_EQ(ComputeMousePoint(&gp, 0), 0);
    ExpectNear3(gp.point, 4.25, 1, 0);
    EXPECT_DOUBLE_EQ(gp.track_distance, 3.25);
    ExpectNear3(TrackLine.p1, 4.25, 1, 0);
    // Grid snap rounds the distance; forward only refuses a point behind.
    GridSnapOn = 1;
    ASSERT_EQ(ComputeMousePoint(&gp, 0), 0);
    ExpectNear3(gp.point, 4, 1, 0);
    gp.forward_only = 1;
    gp.screen[0] = Px(0.5);
    EXPECT_EQ(ComputeMousePoint(&gp, 0), MP_BACKWARD);
    GridSnapOn = 0;

    // A line towards the camera: the distance in the plane, never negative.
    gp.forward_only = 0;
    gp.track_dir[0] = 0;
    gp.track_dir[2] = 1;
    gp.screen[0] = Px(-2);
    gp.screen[1] = Py(5);
    ASSERT_EQ(ComputeMousePoint(&gp, 0), 0);
    EXPECT_NEAR(gp.track_distance, 5, 1e-12);

    // Mode 0 with grid snap, and with ortho from a base.
    gp.mode = 0;
    gp.screen[0] = Px(2.25);
    gp.screen[1] = Py(-1.75);
    GridSnapOn = 1;
    ASSERT_EQ(ComputeMousePoint(&gp, 0), 0);
    ExpectNear3(gp.point, 2, -2, 0);
    GridSnapOn = 0;
    gp.has_base = 1;
    gp.base[0] = 1;
    gp.base[1] = 0;
    ASSERT_EQ(ComputeMousePoint(&gp, 1), 0);
    ExpectNear3(gp.point, 1, -1.75, 0);
    gp.has_base = 0;

    // Mode 4: the plane raised by track_distance; track_base its foot.
    gp.mode = 4;
    gp.track_dir[2] = 1;
    gp.track_distance = 2;
    ASSERT_EQ(ComputeMousePoint(&gp, 0), 0);
    ExpectNear3(gp.point, 2.25, -1.75, 2);
    ExpectNear3(gp.track_base, 2.25, -1.75, 0);

    // Mode 6 on a plane seen edge on: the point of its x axis line.
    gp.mode = 6;
    gp.plane = {{0, 3, 0}, {1, 0, 0}, {0, 0, 1}};
    ASSERT_EQ(ComputeMousePoint(&gp, 0), 0);
    ExpectNear3(gp.point, 2.25, 3, 0);

    // Mode 2: the construction plane moved through plane_point.
    gp.mode = 2;
    gp.plane_point[2] = 3;
    ASSERT_EQ(ComputeMousePoint(&gp, 0), 0);
    ExpectNear3(gp.point, 2.25, -1.75, 3);
    ExpectNear3(gp.plane.origin, 0, 0, 3);

    // Mode 5 in a plan view: the elevator points at the camera.
    gp.mode = 5;
    EXPECT_EQ(ComputeMousePoint(&gp, 0), MP_PARALLEL);

    // Arm points are placed by mode: into the plane, onto the line.
    const double arm[3] = {1, 2, 7};
    struct Placed {
        int mode;
        double x, y, z;
    } placed[] = {{1, 1, 2, 0}, {2, 1, 2, 3}, {3, 0, 0, 7}, {5, 0, 0, 7}, {0, 1, 2, 7}};
    gp.track_base[0] = gp.track_base[1] = gp.track_base[2] = 0;
    gp.track_dir[0] = gp.track_dir[1] = 0;
    gp.track_dir[2] = 1;
    for (const Placed& c : placed) {
        gp.mode = c.mode;
        memcpy(gp.point, arm, sizeof arm);
        ProjectPointByMode(&gp);
        ExpectNear3(gp.point, c.x, c.y, c.z);
    }
}

TEST_F(PointInput, DistanceInput)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.has_base = 1;
    QueueCommandText("12.5");
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetDistanceInput(&gp), GP_POINT);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gp.number, 12.5);
    EXPECT_EQ(PickedPoints.count, 0);

    InitGetPoint(&gp);
    QueueCommandText("0,0 3,4");
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetDistanceInput(&gp), GP_POINT);
    testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(gp.number, 5);

    // A number at the second pick, and an option passed back.
    InitGetPoint(&gp);
    QueueCommandText("1,1 2.5");
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetDistanceInput(&gp), GP_POINT);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gp.number, 2.5);
    InitGetPoint(&gp);
    gp.options = "Both";
    int data = 0;
    gp.user_data = &data;
    QueueCommandText("1,1 both");
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetDistanceInput(&gp), GP_OPTION);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gp.option, 0);
    EXPECT_EQ(gp.user_data, &data);  // the caller's data, not the routine's
    EXPECT_EQ(gp.check, 0);
}

TEST_F(PointInput, ViewportPick)
{
    GETPOINT pick;
    InitGetViewportPick(&pick);
    EXPECT_EQ(pick.check, VIEWPORT_PICK_CHECK);
    pick.check = 0;  // never tested
    ClickLater(1, 1);
    QueueCommandText("Peek 5");  // words are said and dropped, numbers too without the flag
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetViewportPick(&pick), GP_POINT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't use \"Peek\" here.\nCan't use \"5\" here.\n");
    EXPECT_EQ(pick.viewport, vp);
    EXPECT_EQ(pick.screen[0], Px(1));
    EXPECT_EQ(pick.screen[1], Py(1));

    InitGetViewportPick(&pick);
    pick.flags = GPF_NUMBER;
    pick.prompt = "Pick";
    QueueCommandText("4.5");
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetViewportPick(&pick), GP_NUMBER);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pick: ");
    EXPECT_EQ(pick.number, 4.5);
    EXPECT_EQ(InModalInput, 0);
}

namespace {

NK_CURVE* Line(double x0, double y0, double x1, double y1)
{
    static bool started = false;
    if (!started) {
        nk_init();
        started = true;
    }
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    return nk_crv_line(a, b, 3);
}

void CancelLater(void*)
{
    QueueCommandText("!");
    PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
}

}  // namespace

TEST_F(PointInput, TrackingAlongATypedLine)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    ASSERT_EQ(Run(gp, "along 0,0 3,0 2"), GP_POINT);
    EXPECT_EQ(gp.mode, 3);
    ExpectNear3(gp.point, 2, 0, 0);
    EXPECT_EQ(out, "Choose a point: Beginning point of line: Ending point of line: Choose a point: ");

    // On a working plane the line must lie in it.
    InitGetPoint(&gp);
    gp.mode = 6;
    gp.plane = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ASSERT_EQ(Run(gp, "along 0,0 1,1,1 1,2"), GP_POINT);
    EXPECT_NE(out.find("Can't track along that line for this situation..\n"), std::string::npos);
    EXPECT_EQ(gp.mode, 6);
    ExpectNear3(gp.point, 1, 2, 0);

    // In the construction-plane mode the second pick stays in the plane.
    InitGetPoint(&gp);
    gp.mode = 1;
    ASSERT_EQ(Run(gp, "along 0,0 3,4 10"), GP_POINT);
    EXPECT_EQ(gp.mode, 3);
    ExpectNear3(gp.point, 6, 8, 0);
}

TEST_F(PointInput, WordsThatPickACurveOrAFace)
{
    // No curve under the click: the whole request is cancelled.
    GETPOINT gp;
    InitGetPoint(&gp);
    QueueCommandText("tanfrom");
    ClickLater(1, 1);
    EXPECT_EQ(Run(gp, nullptr), GP_CANCEL);
    EXPECT_NE(out.find("Click near the curve:\n"), std::string::npos);
    EXPECT_NE(out.find("Couldn't find a curve there.\n"), std::string::npos);
    EXPECT_EQ(InputDepth, 0);

    // No face: the request goes on; outside mode 0 the word does nothing.
    InitGetPoint(&gp);
    QueueCommandText("onsrf");
    ClickLater(1, 1);
    ZkAutoQueueStep(CancelLater, nullptr);
    EXPECT_EQ(Run(gp, nullptr), GP_CANCEL);
    EXPECT_NE(out.find("Couldn't find a face there.\n"), std::string::npos);
    EXPECT_EQ(gp.mode, 0);
    InitGetPoint(&gp);
    gp.mode = 1;
    EXPECT_EQ(Run(gp, "onsrf 1,1"), GP_POINT);
    EXPECT_EQ(out, "Choose a point: Choose a point: ");

    // A click that finds no curve for a point on a curve.
    double p[3];
    void* curve = &gp;
    ClickLater(1, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetPointOnCurve(p, &curve, nullptr), nullptr);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Choose point on curve: "), std::string::npos);
    EXPECT_NE(out.find("Didn't find a curve there.\n"), std::string::npos);
}

TEST_F(PointInput, ConstrainedToACurve)
{
    NK_CURVE* line = Line(0, 0, 3, 4);
    ASSERT_NE(line, nullptr);
    // A click off the curve returns 8 with the flag; without it the
    // click is dropped.
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 7;
    gp.object = line;
    gp.flags = GPF_MISS;
    ClickLater(10, 10);
    EXPECT_EQ(Run(gp, nullptr), GP_MISSED);
    InitGetPoint(&gp);
    gp.mode = 7;
    gp.object = line;
    ClickLater(10, 10);
    ZkAutoQueueStep(CancelLater, nullptr);
    EXPECT_EQ(Run(gp, nullptr), GP_CANCEL);

    // Guides through the point: along the tangent and across it in the
    // construction plane, at least 10000 either side.
    InitGetPoint(&gp);
    gp.mode = 7;
    gp.object = line;
    gp.viewport = vp;
    gp.show_perp_guide = gp.show_tangent_guide = 1;
    gp.curve_t = 2.5;
    gp.point[0] = 1.5;
    gp.point[1] = 2;
    UpdateCurveGuides(&gp);
    ExpectNear3(gp.tangent_guide[1], 1.5 + 6000, 2 + 8000, 0, 1e-8);
    ExpectNear3(gp.perp_guide[0], 1.5 - 8000, 2 + 6000, 0, 1e-8);

    // The tangent of a curve at a point on it, and tracking along it.
    double t[3];
    const double on[3] = {1.5, 2, 0}, off[3] = {1.5, 2.5, 0};
    ASSERT_TRUE(CurveTangentAt(line, nullptr, 1, t));
    ExpectNear3(t, 0.6, 0.8, 0);
    EXPECT_FALSE(CurveTangentAt(&gp, nullptr, 1, t));
    EXPECT_FALSE(CurveTangentAt(line, off, 0, t));
    ASSERT_TRUE(CurveTangentAt(line, on, 0, t));
    {
        ExpectNear3(t, 0.6, 0.8, 0);
        double p[3];
        QueueCommandText("-5");
        testing::internal::CaptureStdout();
        EXPECT_EQ(GetPointAlongCurveTangent(line, on, p, nullptr), 1);
        testing::internal::GetCapturedStdout();
        ExpectNear3(p, -1.5, -2, 0);
    }

    // An object that is neither curve nor face has no candidates.
    NK_CURVE* other = line;
    void* spline = line->bs0;
    gp.object = spline;
    EXPECT_EQ(ComputeMousePoint(&gp, 0), MP_INVALID);
    nk_free_crv(&other);
}

namespace {

struct Probe {
    Viewport* vp;
    double world[3];
    uint32_t color;
};

// The brightest of the three window pixels about the world point's
// projection, then a cancel.
void LookAndCancel(void* ctx)
{
    Probe* p = static_cast<Probe*>(ctx);
    double w[2];
    ProjectWorldPointToWindow(p->world, w, p->vp);
    ZkSurface* s = ZkAutoCapture(p->vp->hwnd, FALSE);
    p->color = 0;
    for (int dy = -1; dy <= 1; dy++) {
        const uint32_t c = ZkAutoPixel(s, (int)std::lround(w[0]), (int)std::lround(w[1]) + dy);
        if (c > p->color) p->color = c;
    }
    ZkAutoFreeSurface(s);
    CancelLater(nullptr);
}

}  // namespace

TEST_F(PointInput, TrackingLineIsDrawnWhileTheMouseMoves)
{
    Probe before{vp, {0, 5, 0}, 0}, during = before, after = before;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 3;
    gp.track_base[0] = -10;
    gp.track_base[1] = 5;
    gp.track_dir[0] = 1;
    ZkAutoQueueStep(LookAndCancel, &before);
    EXPECT_EQ(Run(gp, nullptr), GP_CANCEL);
    InitGetPoint(&gp);
    gp.mode = 3;
    gp.track_base[0] = -10;
    gp.track_base[1] = 5;
    gp.track_dir[0] = 1;
    ClickLater(10, 0, -1);
    ZkAutoQueueStep(LookAndCancel, &during);
    EXPECT_EQ(Run(gp, nullptr), GP_CANCEL);
    ZkAutoQueueStep(LookAndCancel, &after);
    InitGetPoint(&gp);
    EXPECT_EQ(Run(gp, nullptr), GP_CANCEL);
    EXPECT_EQ(during.color, 0xFFFFFFu);
    EXPECT_NE(before.color, 0xFFFFFFu);
    EXPECT_EQ(after.color, before.color);  // erased when the request ended
    EXPECT_EQ(TrackLineShown, 0);
}

namespace {

struct PopupLook {
    std::string text;
};

void ReadPopupAndCancel(void* ctx)
{
    ZkWindowInfo windows[64];
    const int n = ZkAutoListWindows(windows, 64);
    for (int i = 0; i < n; i++)
        if (strncmp(windows[i].class_name, "Zelko message class", 19) == 0 && windows[i].visible)
            static_cast<PopupLook*>(ctx)->text = windows[i].title;
    CancelLater(nullptr);
}

}  // namespace

// A click where the line of sight cannot meet the elevator explains
// itself and the request goes on; the request's end hides the message.
TEST_F(PointInput, ClickThatCannotTrackShowsAMessage)
{
    RegisterPopupMessageClass();
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 5;
    gp.track_dir[2] = 1;
    PopupLook look;
    ClickLater(1, 1);
    ZkAutoQueueStep(ReadPopupAndCancel, &look);
    EXPECT_EQ(Run(gp, nullptr), GP_CANCEL);
    EXPECT_EQ(look.text,
              "Unable to track with the mouse in that view.\nTry using the mouse in a different viewport.");
    EXPECT_EQ(HidePopupMessage(), 0);
    FreePopupMessageClass();
}

}  // namespace getpoint_test
