// View navigation by mouse drags through the viewport window, and the
// wait that holds a rendered picture while view commands run.
#include <cmath>
#include <string>

#include "app/command.h"
#include "app/pump.h"
#include "vpfixture.h"

namespace mousenav_test {

namespace {

const double kDeg = M_PI / 180;

class DragTest : public NavigationTest {
protected:
    void Perspective()
    {
        vp->projection = PERSPECTIVE;
        vp->viewplanesize = 0.12;
        vp->Angle2 = M_PI / 3, vp->Angle3 = M_PI / 6;
        ASSERT_EQ(RegenViewport(vp), 1);
    }
    // A right-button drag from (x, y) through the moves, as the user makes it.
    void RightDrag(int x, int y, std::initializer_list<std::pair<int, int>> moves, UINT mods = 0)
    {
        ZkAutoMouseDown(vp->hwnd, x, y, ZK_RIGHT, mods);
        for (const auto& m : moves)
            ZkAutoMouseMove(vp->hwnd, m.first, m.second, mods | MK_RBUTTON);
        const auto& end = moves.size() ? *(moves.end() - 1) : std::pair<int, int>{x, y};
        ZkAutoMouseUp(vp->hwnd, end.first, end.second, ZK_RIGHT, mods);
        ZkAutoPump();
    }
};

}  // namespace

// The press row picks the mapping: dragging down in the upper half tilts
// the view down (Angle2 grows), in the lower half up.
TEST_F(DragTest, RotatingDragFollowsThePressRow)
{
    Perspective();
    RightDrag(100, 20, {{100, 23}});
    EXPECT_NEAR(vp->Angle2, M_PI / 3 + 0.72 * kDeg, 1e-12);
    EXPECT_NEAR(vp->Angle3, M_PI / 6, 1e-12);
    EXPECT_EQ(Pushed(), 1);
    EXPECT_EQ(RotateMode, 0);
    EXPECT_EQ(RotateStep, M_PI / 36);
    EXPECT_EQ(ViewDragActive, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(ActiveViewport, vp);

    vp->Angle2 = M_PI / 3;
    RightDrag(100, 80, {{100, 83}});
    EXPECT_NEAR(vp->Angle2, M_PI / 3 - 0.72 * kDeg, 1e-12);
}

TEST_F(DragTest, RotatingDragSteps)
{
    Perspective();
    // One pixel turns nothing; a diagonal within the factor 3 turns both
    // ways; a steep move only vertically.
    RightDrag(100, 20, {{101, 20}, {104, 22}, {105, 28}});
    EXPECT_NEAR(vp->Angle3, M_PI / 6 + 3 * 0.24 * kDeg, 1e-12);
    EXPECT_NEAR(vp->Angle2, M_PI / 3 + (2 + 6) * 0.24 * kDeg, 1e-12);
}

TEST_F(DragTest, ShiftAndCtrlTogetherChangeNothing)
{
    Perspective();
    ViewRecord before;
    GetViewRecord(vp, &before);
    RightDrag(100, 20, {{110, 40}}, MK_SHIFT | MK_CONTROL);
    EXPECT_EQ(vp->Angle2, before.Angle2);
    EXPECT_EQ(vp->cameradist, before.cameradist);
    EXPECT_EQ(vp->target[0], before.target[0]);
    EXPECT_EQ(Pushed(), 0);
}

// Plain drags pan a parallel plan view and turn any other parallel view.
TEST_F(DragTest, PlanViewsPan)
{
    ASSERT_EQ(RegenViewport(vp), 1);
    const double p = vp->invscale;
    RightDrag(50, 50, {{60, 45}});
    EXPECT_NEAR(vp->target[0], -10 * p, 1e-12);
    EXPECT_NEAR(vp->target[1], -5 * p, 1e-12);
    EXPECT_EQ(Pushed(), 0);
    EXPECT_EQ(vp->Angle2, 0);

    vp->Angle2 = M_PI / 2;  // Front, over the world plane
    ASSERT_EQ(RegenViewport(vp), 1);
    RightDrag(50, 20, {{60, 20}});
    EXPECT_NEAR(vp->Angle3, 10 * 0.24 * kDeg, 1e-12);
}

TEST_F(DragTest, ZoomDragKeepsThePressedPoint)
{
    vp->target[0] = 3;
    ASSERT_EQ(RegenViewport(vp), 1);
    const double p = vp->invscale;
    double P[3];
    AddScaledVectors2(vp->target, vp->xdir, (40 - 100) * p, vp->ydir, -(30 - 50) * p, P);
    RightDrag(40, 30, {{40, 25}, {40, 20}}, MK_CONTROL);
    EXPECT_NEAR(vp->viewplanesize, 16 * std::pow(0.995, 10), 1e-12);
    double s[2];
    ASSERT_EQ(ProjectWorldPointToWindow(P, s, vp), 1);
    EXPECT_NEAR(s[0], 40, 1e-9);
    EXPECT_NEAR(s[1], 30, 1e-9);
    EXPECT_EQ(Pushed(), 2);

    Perspective();
    RightDrag(40, 30, {{40, 34}}, MK_CONTROL);
    EXPECT_NEAR(vp->cameradist, 100 / std::pow(0.995, 4), 1e-9);
}

// Shift pans a perspective view: the point under the press follows the
// mouse on the plane through the target.
TEST_F(DragTest, PerspectivePanFollowsTheMouse)
{
    Perspective();
    const double from[2] = {60, 40};
    LineSpec sight;
    ScreenToWorldLine(from, vp, &sight);
    PlaneEquation plane;
    MakePlaneFromPointNormal(vp->target, vp->zdir, &plane);
    double A[3];
    ASSERT_EQ(IntersectRayPlane(&plane, &sight, A), 0);
    RightDrag(60, 40, {{80, 50}}, MK_SHIFT);
    double s[2];
    ASSERT_EQ(ProjectWorldPointToWindow(A, s, vp), 1);
    EXPECT_NEAR(s[0], 80, 1e-6);
    EXPECT_NEAR(s[1], 50, 1e-6);
}

// Mouse input of another window ends the drag; WM_QUIT is put back.
TEST_F(DragTest, DragsEndCleanly)
{
    Viewport* other = CreateViewport();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(RegenViewport(vp), 1);
    PostMessage(other->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    PostMessage(vp->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(90, 90));
    DragPanParallel(vp, 50, 50);
    EXPECT_EQ(vp->target[0], 0);
    EXPECT_EQ(GetCapture(), nullptr);
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, vp->hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));

    PostQuitMessage(7);
    DragRotateView(vp, 50, 20);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

// Keys typed during a drag go on to their window in their order (they
// were dropped).
std::string typed_during_drag;

LRESULT TypedProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_CHAR) typed_during_drag += (char)wp;
    return DefWindowProc(h, m, wp, lp);
}

TEST_F(DragTest, KeysTypedDuringADragAreKept)
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = TypedProc;
    wc.lpszClassName = "TypedDuringDrag";
    RegisterClass(&wc);
    HWND keys = CreateWindowEx(0, "TypedDuringDrag", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_EQ(RegenViewport(vp), 1);
    typed_during_drag.clear();
    PostMessage(vp->hwnd, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(52, 50));
    for (char c : std::string("1,2"))
        PostMessage(keys, WM_CHAR, (WPARAM)c, 1);
    PostMessage(vp->hwnd, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(54, 50));
    PostMessage(vp->hwnd, WM_RBUTTONUP, 0, MAKELPARAM(54, 50));
    DragPanParallel(vp, 50, 50);
    EXPECT_EQ(typed_during_drag, "1,2");
    DestroyWindow(keys);
}

TEST_F(DragTest, WaitRunsTransparentCommands)
{
    ASSERT_TRUE(InitCommandBuffers());
    RegisterTransparentCommand("Top", TopViewCommand);
    RegisterCommand("Front", FrontViewCommand);
    SetActiveViewport(vp);
    vp->Angle2 = 1;
    QueueCommandText("Front Top \xff");
    EXPECT_EQ(WaitWithTransparentCommands(), 0);
    EXPECT_EQ(vp->Angle2, 0);
    EXPECT_EQ(Pushed(), 1);  // Front is not transparent: not run
    ZkAutoKey(VK_ESCAPE, 0);
    EXPECT_EQ(WaitWithTransparentCommands(), -1);
    QueueCommandText("!");
    EXPECT_EQ(WaitWithTransparentCommands(), -1);
    EXPECT_EQ(InModalInput, 0);
    FreeCommandList();
    FreeCommandBuffers();
    DestroyAllViewports();
    EXPECT_EQ(WaitWithTransparentCommands(), -1);
}

}  // namespace mousenav_test
