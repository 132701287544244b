// Kernel objects under the mouse: the pick distance and the selection
// rectangle through the display lists, the curve parameter under a pick,
// the live drawing of a moved object in the window's pixels and the
// re-orientation between two frames.
#include <cmath>
#include <vector>

#include "nk_scene_fixture.h"
#include "platform/gdi.h"
#include "src/nk/nkbez.h"

namespace nk_pick_test {

namespace {

void ShiftX(const double* in, double* out, void*)
{
    out[0] = in[0] + 8;
    out[1] = in[1];
    out[2] = in[2];
}

void Bulge(const double* in, double* out, void*)
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2] + in[0] * in[0];
}

class NkPick : public NkScene {
protected:
    Viewport* vp = nullptr;
    Header* line = nullptr;  // from (-20, 0, 0) to (20, 0, 0) on [0, 1]
    void SetUp() override
    {
        NkScene::SetUp();
        vp = MakeViewport(200, 150);
        ASSERT_TRUE(vp && vp->rows);
        ASSERT_EQ(AddToScene(LineSpline(-20, 20)), 1);
        line = FirstHeader;
    }
    // A world point in window rows (the picks' coordinates).
    std::vector<double> Window(double x, double y, double z = 0)
    {
        const double P[3] = {x, y, z};
        double s[2];
        EXPECT_TRUE(ProjectWorldPointToWindow(P, s, vp));
        return {s[0], s[1]};
    }
    std::vector<double> Buffer(double x, double y, double z = 0)
    {
        const double P[3] = {x, y, z};
        double s[2];
        EXPECT_TRUE(ProjectWorldPoint(P, s, vp));
        return {s[0], s[1]};
    }
};

}  // namespace

// Pick distance (squared, as the other classes give it) near the line, no
// answer far from it or without a display list in the viewport.
TEST_F(NkPick, PickNearestAndSelectRect)
{
    double d = -1;
    std::vector<double> on = Window(5, 0), off = Window(5, 0);
    off[1] += 3;
    EXPECT_EQ(Class().pick_nearest(line, vp, on.data(), 5, &d), 1);
    EXPECT_LT(d, 1);
    EXPECT_EQ(Class().pick_nearest(line, vp, off.data(), 5, &d), 1);
    EXPECT_NEAR(d, 9, 4);
    off[1] += 10;
    EXPECT_EQ(Class().pick_nearest(line, vp, off.data(), 5, &d), 0);

    std::vector<double> a = Window(0, 5), b = Window(10, -5), c = Window(0, 10);
    int result = -1;
    EXPECT_EQ(Class().select_rect(line, vp, a.data(), b.data(), &result), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Class().select_rect(line, vp, a.data(), c.data(), &result), 0);
    EXPECT_EQ(result, 0);

    Class().drop_dlist(line, vp);
    EXPECT_EQ(Class().pick_nearest(line, vp, on.data(), 5, &d), 0);
    EXPECT_EQ(Class().pick_nearest(nullptr, vp, on.data(), 5, &d), 0);
}

// The parameter under a pick: in the middle of the line, and beyond its
// end the end's parameter and point.
TEST_F(NkPick, NearestPointOnACurve)
{
    DisplayNode* root = Root(line);
    double t = -1, P[3] = {};
    std::vector<double> mid = Buffer(0, 0);
    ASSERT_EQ(NearestPointOnNkCurve(root, vp, mid.data(), 5, &t, P), 1);
    EXPECT_NEAR(t, 0.5, 0.02);
    EXPECT_NEAR(P[0], 0, 1);
    std::vector<double> past = Buffer(20, 0);
    past[0] += 3;
    ASSERT_EQ(NearestPointOnNkCurve(root, vp, past.data(), 5, &t, P), 1);
    EXPECT_EQ(t, 1.0);
    EXPECT_NEAR(P[0], 20, 1e-9);
    std::vector<double> far = Buffer(0, 30);
    EXPECT_EQ(NearestPointOnNkCurve(root, vp, far.data(), 5, &t, P), 0);

    // A curve of two splines at the same distance: the first in ring order.
    const double A[3] = {-20, 10, 0}, B[3] = {0, 10, 0}, C[3] = {20, 10, 0};
    ASSERT_EQ(AddToScene(MakeCurve({MakeLine(3, A, B, 0, 1), MakeLine(3, B, C, 1, 2)}, 0)), 1);
    std::vector<double> joint = Buffer(0, 10);
    joint = {std::floor(joint[0] + 0.5), std::floor(joint[1] + 0.5)};  // the shared end pixel
    ASSERT_EQ(NearestPointOnNkCurve(Root(FirstHeader), vp, joint.data(), 5, &t, P), 1);
    EXPECT_NEAR(t, 1.0, 1e-9);
    EXPECT_EQ(NearestPointOnNkCurve(nullptr, vp, joint.data(), 5, &t, P), 0);
}

// Dynamic draw of a translated curve draws the moved curve on the window
// and leaves the stored spans; a stop answers 0; a shell under a map that
// is not affine draws nothing.
TEST_F(NkPick, DynamicDrawShowsTheMovedCurve)
{
    ASSERT_EQ(AddToScene(CubicSpline(3)), 1);
    Header* h = FirstHeader;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ old = SelectObject(vp->hdc, pen);
    const std::vector<double> before(Root(h)->bezlist.bez[0].cv, Root(h)->bezlist.bez[0].cv + 16);
    ASSERT_EQ(Class().dynamic_draw(h, vp, nullptr, ShiftX, nullptr, 1, 0), 1);
    // The curve's top (2, 1.5, 0) moved to (10, 1.5, 0).
    std::vector<double> moved = Window(10, 1.5), still = Window(2, 1.5);
    EXPECT_EQ(GetPixel(vp->hdc, int(moved[0] + 0.5), int(moved[1] + 0.5)), RGB(0, 255, 0));
    EXPECT_NE(GetPixel(vp->hdc, int(still[0] + 0.5), int(still[1] + 0.5)), RGB(0, 255, 0));
    EXPECT_EQ(std::vector<double>(Root(h)->bezlist.bez[0].cv, Root(h)->bezlist.bez[0].cv + 16),
              before);
    EXPECT_EQ(Class().dynamic_draw(h, vp, [] { return 1; }, ShiftX, nullptr, 1, 0), 0);

    Header* s = NewNkObject(Pillow());
    ASSERT_TRUE(s);
    EXPECT_EQ(Class().dynamic_draw(s, vp, nullptr, Bulge, nullptr, 0, 0), 1);
    FreeHeader(s);
    SelectObject(vp->hdc, old);
    DeleteObject(pen);
}

// Re-orientation: what lay at (a, b, c) in frame A lies at (a, b, c) in B.
TEST_F(NkPick, OrientBetweenFrames)
{
    const double P[3] = {1, 1, 0}, Q[3] = {2, 1, 1};
    NK_CURVE* crv = LineCurve(3, P, Q, 0, 1);
    const AxisFrame A = {{1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    const AxisFrame B = {{0, 0, 5}, {0, 1, 0}, {-1, 0, 0}};
    OrientNkObject(crv, &A, &B);
    double E[3];
    nk_crv_end_pt(crv, 1, E);
    // (1, 0, 1) in A: 1 along B.x, 1 along B.z = (0, 0, 1).
    EXPECT_NEAR(E[0], 0, 1e-12);
    EXPECT_NEAR(E[1], 1, 1e-12);
    EXPECT_NEAR(E[2], 6, 1e-12);
    nk_crv_end_pt(crv, 0, E);
    EXPECT_NEAR(E[2], 5, 1e-12);
    nk_free((void**)&crv);
}

}  // namespace nk_pick_test
