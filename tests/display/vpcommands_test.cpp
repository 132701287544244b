// The standard layouts, the viewport commands, closing viewports, border
// snapping, maximising, and the printed record of a viewport.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/settings.h"
#include "app/startup.h"
#include "vpfixture.h"

namespace vpcommands_test {

namespace {

// Drives the viewport layouts, commands and window messages on headless windows, then checks list
// order, window rectangles, stored fractions and printed text. The tests share the program's
// globals: the viewport list from FirstViewport, ActiveViewport and MaximizedViewport, which the
// fixture's container serves as parent for. Titles are read back from the windows, so a layout is
// judged by its captions in list order. Window moves skip the snapping code until a test sets
// SnapViewportMoves, which SetUp clears again.
class LayoutTest : public ViewportTest {
protected:
    static std::vector<std::string> Titles()
    {
        std::vector<std::string> t;
        for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
            char title[64];
            GetWindowText(vp->hwnd, title, sizeof title);
            t.push_back(title);
        }
        return t;
    }
    static std::string Title(Viewport* vp)
    {
        // A null viewport yields this empty text, so a missing active viewport shows up as a
        // failed comparison and not as a crash.
        char title[64] = "";
        if (vp)
            GetWindowText(vp->hwnd, title, sizeof title);
        return title;
    }
    static int ContainerWidth()
    {
        RECT r;
        GetClientRect(ViewportContainer, &r);
        return r.right;
    }
};

}  // namespace

TEST_F(LayoutTest, LayoutsListInReverseAndActivatePerspective)
{
    Make3ViewLayout();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Front", "Perspective", "Top"}));
    EXPECT_EQ(Title(ActiveViewport), "Perspective");
    Make4ViewLayout();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Perspective", "Right", "Front", "Top"}));
    EXPECT_EQ(Title(ActiveViewport), "Perspective");
    // The titles above put the Right view second in the list. Its plane has x along world y and y
    // along world z, and the fractions 0.5, 0.5 start it at the centre of the container.
    Viewport* right = FirstViewport->next;
    EXPECT_DOUBLE_EQ(right->Angle2, M_PI / 2);
    EXPECT_DOUBLE_EQ(right->Angle3, M_PI / 2);
    EXPECT_EQ(right->cplane.x[1], 1.0);
    EXPECT_EQ(right->cplane.y[2], 1.0);
    EXPECT_EQ(right->left, 0.5);
    EXPECT_EQ(right->top, 0.5);
}

TEST_F(LayoutTest, ViewInfoOfThePerspectiveView)
{
    Make4ViewLayout();
    ASSERT_GT(ActiveViewport->width, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ViewInfoCommand(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    // The camera follows from the distance and angles: with Angle2 = 60 degrees and Angle3 = 30
    // degrees, 100 * sin 60 * sin 30 = 43.30, -100 * sin 60 * cos 30 = -75 and 100 * cos 60 = 50.
    for (const char* line :
         {"Window param of frame:\n      left 0.50  top 0.00  right 1.00  bottom0.50\n",
          "Projection method = PERSPECTIVE\n",
          "camera  x 43.301270  y -75.000000  z 50.000000\n",
          "target  x 0.000000  y 0.000000  z 0.000000\n",
          "Camera -> Target distance = 100.000000\n",
          "Viewplane clip dist = 0.000010 Angle1=0.00 Angle2=1.05 Angle3=0.52\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    char tail[80];
    snprintf(tail, sizeof tail, "Width = %d Height = %d viewptr->disabled = 0",
             ActiveViewport->width, ActiveViewport->height);
    // The sizes are unsigned, so output shorter than the tail would wrap the subtraction below to
    // a huge offset and make substr throw.
    ASSERT_GE(out.size(), strlen(tail));
    EXPECT_EQ(out.substr(out.size() - strlen(tail)), tail);
    testing::internal::CaptureStdout();
    DumpViewport(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(LayoutTest, StepAndCloseViewports)
{
    Make3ViewLayout();
    Viewport* last = GetLastViewport();
    // Starting from the last viewport forces both commands to wrap: next goes round to the first,
    // previous comes back to the last.
    SetActiveViewport(last);
    EXPECT_EQ(NextViewportCommand(), 1);
    EXPECT_EQ(ActiveViewport, FirstViewport);
    EXPECT_EQ(PrevViewportCommand(), 1);
    EXPECT_EQ(ActiveViewport, last);

    // Closing a viewport that is not the last activates the first.
    SendMessage(last->hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(CountViewports(), 2);
    EXPECT_EQ(ActiveViewport, FirstViewport);
    // Modal input holds every viewport.
    const int old = SetInModalInput(1);
    SendMessage(FirstViewport->hwnd, WM_CLOSE, 0, 0);
    SetInModalInput(old);
    EXPECT_EQ(CountViewports(), 2);
    // The same message with the flag put back now closes the window, which shows that modal input
    // alone held it before.
    SendMessage(FirstViewport->hwnd, WM_CLOSE, 0, 0);
    ASSERT_EQ(CountViewports(), 1);
    testing::internal::CaptureStdout();
    SendMessage(FirstViewport->hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't close the last viewport.\n");
    EXPECT_EQ(CountViewports(), 1);

    DestroyAllViewports();
    // With an empty list both step commands return 0, while the info command still counts as done.
    EXPECT_EQ(NextViewportCommand(), 0);
    EXPECT_EQ(PrevViewportCommand(), 0);
    EXPECT_EQ(ViewInfoCommand(), 1);
}

// A dragged border snaps to 2 percent of the container, ties going up;
// the program's own placements keep their fractions.
TEST_F(LayoutTest, DraggedBordersSnap)
{
    // Without this the fixture's window procedure hands WM_WINDOWPOSCHANGING to DefWindowProc and
    // nothing would snap. ConsoleOnTop is not reset by the fixture, so the test saves it and puts
    // it back itself.
    SnapViewportMoves = true;
    const int console_on_top = ConsoleOnTop;
    ConsoleOnTop = 0;
    Viewport* vp = CreateViewport();
    ASSERT_NE(vp, nullptr);
    ShowWindow(vp->hwnd, SW_SHOW);
    const int W = ContainerWidth();
    RECT r;
    GetClientRect(ViewportContainer, &r);
    const int H = r.bottom;
    // 0.613 is 30.65 steps of 0.02, which rounds to 31 steps, or 0.62.
    MoveWindow(vp->hwnd, 0, 0, RoundToInt(0.613 * W), H, TRUE);
    EXPECT_DOUBLE_EQ(vp->right, 0.62);
    EXPECT_EQ(vp->left, 0.0);
    RECT w;
    GetWindowRectInParent(vp->hwnd, &w);
    // A border on the container's edge lies one pixel outside it, at -1, while an inner border
    // lies on its rounded fraction.
    EXPECT_EQ(w.left, -1);
    EXPECT_EQ(w.right, RoundToInt(0.62 * W));
    EXPECT_EQ(w.top, -1);
    // The full height reaches one pixel further down.
    EXPECT_EQ(w.bottom, H);
    // With the console above the viewports the top border stays inside.
    ConsoleOnTop = 1;
    MoveWindow(vp->hwnd, 0, 0, RoundToInt(0.613 * W), H, TRUE);
    GetWindowRectInParent(vp->hwnd, &w);
    EXPECT_EQ(w.top, 0);
    EXPECT_EQ(w.bottom, H);
    ConsoleOnTop = console_on_top;

    // 0.71 falls between two steps (35.5 of them), so it would change if the program's own
    // placement were snapped; 0.3 is exactly 15 steps and could not show that.
    vp->left = 0.3, vp->right = 0.71;
    PlaceViewport(vp);
    EXPECT_EQ(vp->left, 0.3);
    EXPECT_EQ(vp->right, 0.71);
    EXPECT_EQ(vp->placing, 0);
    LayoutViewports();
    EXPECT_EQ(vp->right, 0.71);

    // A container too narrow for snapping leaves moves as they are.
    MoveWindow(ViewportContainer, 0, 0, 60, 60, TRUE);
    MoveWindow(vp->hwnd, 3, 4, 20, 20, TRUE);
    GetWindowRectInParent(vp->hwnd, &w);
    // The window really spans 3 to 3 + 20 = 23, yet the stored fractions keep their earlier
    // values.
    EXPECT_EQ(w.left, 3);
    EXPECT_EQ(w.right, 23);
    EXPECT_EQ(vp->left, 0.3);
    EXPECT_EQ(vp->right, 0.71);
}

TEST_F(LayoutTest, MaximiseAndRestore)
{
    Make3ViewLayout();
    Viewport* a = FirstViewport;
    Viewport* b = a->next;
    MaximizeViewport(a);
    // The second viewport is maximised with no restore in between, so it must take over from the
    // first and leave it hidden and disabled.
    MaximizeViewport(b);
    EXPECT_EQ(MaximizedViewport, b);
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        EXPECT_EQ(IsWindowVisible(vp->hwnd) != 0, vp == b) << Title(vp);
        EXPECT_EQ(vp->disabled, vp == b ? 0 : 1) << Title(vp);
    }
    RECT w;
    GetWindowRectInParent(b->hwnd, &w);
    EXPECT_EQ(w.left, -1);
    // One pixel hangs over on each side, from -1 to the width plus 1, which gives the extra 2.
    EXPECT_EQ(w.right - w.left, ContainerWidth() + 2);

    RestoreViewports();
    EXPECT_EQ(MaximizedViewport, nullptr);
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        EXPECT_TRUE(IsWindowVisible(vp->hwnd)) << Title(vp);
        EXPECT_EQ(vp->disabled, 0);
    }
    GetWindowRectInParent(b->hwnd, &w);
    EXPECT_EQ(w.left, RoundToInt(0.5 * ContainerWidth()) - 1);
    testing::internal::CaptureStdout();
    // Nothing is maximised any more, so a second restore only reports the error.
    RestoreViewports();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error - couldn't find the maximized viewport to restore\n");
}

TEST_F(LayoutTest, SwapViewExchangesTitlesAndViews)
{
    Make3ViewLayout();
    Viewport* persp = ActiveViewport;
    Viewport* top = GetLastViewport();
    // Taken before the swap, because afterwards this size belongs to the other window.
    const double persp_size = persp->viewplanesize;
    SwapViews(persp, top);
    EXPECT_EQ(Title(persp), "Top");
    EXPECT_EQ(Title(top), "Perspective");
    EXPECT_EQ(top->projection, PERSPECTIVE);
    EXPECT_EQ(top->viewplanesize, persp_size);
    EXPECT_EQ(persp->projection, PARALLEL);
    // Each window keeps the view it gave up on its own undo stack, so the window now showing Top
    // can go back to its perspective.
    EXPECT_EQ(persp->viewundo[0].valid, 1);
    EXPECT_EQ(persp->viewundo[0].projection, PERSPECTIVE);
    EXPECT_EQ(top->viewundo[0].projection, PARALLEL);
    // The near distance stays with its window.
    EXPECT_EQ(top->clipdist, 1e-5);
}

TEST_F(LayoutTest, WindowQueries)
{
    Viewport* vp = MakeViewport(100, 80);
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(IsViewportWindow(vp->hwnd), 1);
    EXPECT_EQ(IsViewportWindow(ViewportContainer), 0);
    EXPECT_EQ(IsViewportWindow(nullptr), 0);
    // The structure starts zeroed, so the sizes checked below come from the message handler.
    MINMAXINFO info = {};
    SendMessage(vp->hwnd, WM_GETMINMAXINFO, 0, LPARAM(&info));
    EXPECT_EQ(info.ptMaxSize.x, ContainerWidth());
    EXPECT_GT(info.ptMinTrackSize.x, 40);

    Viewport* other = MakeViewport(100, 80);
    SetActiveViewport(other);
    // The other viewport was made active first, so the change of ActiveViewport is due to this
    // message. MA_ACTIVATE also lets the click itself through to the window.
    EXPECT_EQ(SendMessage(vp->hwnd, WM_MOUSEACTIVATE, 0, 0), MA_ACTIVATE);
    EXPECT_EQ(ActiveViewport, vp);
    EXPECT_EQ(SendMessage(vp->hwnd, WM_SETCURSOR, WPARAM(vp->hwnd), HTCLIENT), 0);
    // The system command ends in the program's own maximising, which records the viewport and
    // disables the others.
    SendMessage(other->hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(MaximizedViewport, other);
    EXPECT_EQ(vp->disabled, 1);
    RestoreViewports();
    EXPECT_EQ(vp->disabled, 0);
}

}  // namespace vpcommands_test
