// Curve drawing: a rational toolkit curve into the back buffer and onto the
// window, and the walk of kernel objects through the application hooks.
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/nk.h"
#include "platform/gdi.h"
#include "src/hr/hr.h"
#include "vpfixture.h"

namespace curvedraw_test {

namespace {

class CurveTest : public ViewportTest {
protected:
    void SetUp() override
    {
        ViewportTest::SetUp();
        BackgroundIndex = RgbToPaletteIndex(0, 0, 0);
        vp = MakeViewport(200, 100);
        ASSERT_NE(vp, nullptr);
        vp->showgrid = vp->showgridaxes = 0;
        ASSERT_EQ(RegenViewport(vp), 1);
        SetDrawViewport(vp);
        SetDrawColor(red);
    }
    int Count() const
    {
        int n = 0;
        for (int i = 0; i < vp->imagesize; i++)
            n += vp->bits[i] != BackgroundIndex;
        return n;
    }
    Viewport* vp = nullptr;
    const int red = RgbToPaletteIndex(255, 0, 0);
};

int AlwaysStop()
{
    return 1;
}

}  // namespace

// The rational quarter circle of radius 10 (weights 1, sqrt(0.5), 1) in a
// 200 x 100 Top view: exactly the 45 pixels of the chords (130,49)
// (128,61) (121,71) (111,78) (99,80); on the window row r shows at 99 - r.
TEST_F(CurveTest, QuarterCircle)
{
    const double w = std::sqrt(0.5);
    double cv[] = {10, 0, 0, 1, 10 * w, 10 * w, 0, w, 0, 10, 0, 1};
    double knot[] = {0, 0, 1, 1};
    const HR_Nurb arc = {3, 1, 3, 3, cv, knot};
    DrawNurb(vp, &arc, DRAW_BUFFER);
    EXPECT_EQ(ScreenYSign, 1.0);
    EXPECT_EQ(Count(), 45);
    const std::vector<uint8_t> drawn(vp->bits, vp->bits + vp->imagesize);
    std::memset(vp->bits, BackgroundIndex, size_t(vp->imagesize));
    const ScreenSegment chords[4] = {
        {130, 49, 128, 61}, {128, 61, 121, 71}, {121, 71, 111, 78}, {111, 78, 99, 80}};
    for (const ScreenSegment& s : chords)
        DrawDibLine(&s);
    EXPECT_TRUE(drawn == std::vector<uint8_t>(vp->bits, vp->bits + vp->imagesize));

    FlushViewport(vp);
    for (const ScreenSegment& s : chords) {
        EXPECT_EQ(GetPixel(vp->hdc, s.x0, 99 - s.y0), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(vp->hdc, s.x1, 99 - s.y1), RGB(255, 0, 0));
    }
    EXPECT_EQ(GetPixel(vp->hdc, 99, 99 - 79), RGB(0, 0, 0));

    // On the window directly (flag 2): rows downward, the damage recorded.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ old = SelectObject(vp->hdc, pen);
    vp->damaged = RECT{0, 0, 0, 0};
    DrawNurb(vp, &arc, DRAW_WINDOW);
    SelectObject(vp->hdc, old);
    DeleteObject(pen);
    EXPECT_EQ(ScreenYSign, 1.0);
    int green = 0;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 200; x++)
            green += GetPixel(vp->hdc, x, y) == RGB(0, 255, 0);
    EXPECT_GE(green, 40);  // LineTo leaves each chord's end pixel out
    EXPECT_EQ(vp->damaged.left, 99);
    EXPECT_EQ(vp->damaged.right, 130);
    EXPECT_EQ(vp->damaged.top, 19);  // 49.49 - 30.93125, rounded
    EXPECT_EQ(vp->damaged.bottom, 49);

    // A disabled viewport gets nothing.
    std::memset(vp->bits, BackgroundIndex, size_t(vp->imagesize));
    vp->disabled = 1;
    DrawNurb(vp, &arc, DRAW_BUFFER);
    vp->disabled = 0;
    EXPECT_EQ(Count(), 0);
}

// A spline walked with a poll that always stops draws nothing and answers
// 0; the hooks installed before the walk are back afterwards.
TEST_F(CurveTest, KernelObjectWalk)
{
    ASSERT_EQ(nk_init(), 0);
    NK_SPLINE* bs = nk_bld_bs(3, nullptr, nullptr, 0, 1, 1, 0, 0);
    ASSERT_NE(bs, nullptr);
    NK_HOOK_FN before = nk_class_table[NK_SPLINE_ID]->app_hook;
    NK_HOOK_FN shell_before = nk_class_table[NK_SHELL_ID]->app_hook;
    EXPECT_EQ(DrawNkObject(vp, bs, DRAW_BUFFER, AlwaysStop), 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(nk_class_table[NK_SPLINE_ID]->app_hook, before);
    EXPECT_EQ(nk_class_table[NK_SHELL_ID]->app_hook, shell_before);
    EXPECT_EQ(DrawNkObject(nullptr, bs, DRAW_BUFFER, AlwaysStop), 1);
    EXPECT_EQ(DrawNkObject(vp, nullptr, DRAW_BUFFER, AlwaysStop), 1);
    nk_free(reinterpret_cast<void**>(&bs));
}

}  // namespace curvedraw_test
