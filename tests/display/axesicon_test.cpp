// The world-axes icon read from the window's pixels.
#include "platform/gdi.h"
#include "vpfixture.h"

namespace axesicon_test {

namespace {

class AxesIconTest : public ViewportTest {
protected:
    Viewport* vp = nullptr;
    void SetUp() override
    {
        ViewportTest::SetUp();
        BackgroundIndex = RgbToPaletteIndex(0, 0, 0);
        SetWorldAxesColors(RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255));
        vp = MakeViewport(200, 100);
        ASSERT_NE(vp, nullptr);
        vp->showgrid = vp->showgridaxes = 0;
        vp->showworldaxes = 1;
    }
    void TearDown() override
    {
        FreeWorldAxesPens();
        ViewportTest::TearDown();
    }
    int Count(COLORREF c)
    {
        int n = 0;
        for (int y = 0; y < vp->height; y++)
            for (int x = 0; x < vp->width; x++)
                n += GetPixel(vp->hdc, x, y) == c;
        return n;
    }
    void Show()
    {
        ASSERT_EQ(RegenViewport(vp), 1);
        FlushViewport(vp);
    }
};

}  // namespace

// Top view: x to the right and y up, each 30 pixels from (35, 65); z is
// seen end on and not drawn. The size does not follow the zoom.
TEST_F(AxesIconTest, TopViewAtAnyZoom)
{
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
    for (double factor : {1.0, 0.01, 1000.0}) {
        ZoomByFactor(vp, factor);
        Show();
        EXPECT_EQ(GetPixel(vp->hdc, 35, 65), green) << factor;
        EXPECT_EQ(GetPixel(vp->hdc, 35, 36), green) << factor;
        EXPECT_NE(GetPixel(vp->hdc, 35, 35), green) << factor;
        EXPECT_EQ(GetPixel(vp->hdc, 36, 65), red) << factor;
        EXPECT_EQ(GetPixel(vp->hdc, 64, 65), red) << factor;
        EXPECT_NE(GetPixel(vp->hdc, 65, 65), red) << factor;
        EXPECT_EQ(Count(RGB(0, 0, 255)), 0) << factor;
    }
    // Close to the target the tripod is shorter in the world, not on screen.
    vp->cameradist = 2;
    Show();
    EXPECT_EQ(GetPixel(vp->hdc, 64, 65), red);
    EXPECT_NE(GetPixel(vp->hdc, 65, 65), red);
}

TEST_F(AxesIconTest, NothingWhenTheTargetIsBehindTheNearLimit)
{
    vp->projection = PERSPECTIVE;
    vp->viewplanesize = 0.12;
    vp->clipdist = 200;  // nearer than the target's 100
    Show();
    EXPECT_EQ(Count(RGB(255, 0, 0)), 0);
    EXPECT_EQ(Count(RGB(0, 255, 0)), 0);
    vp->clipdist = 1e-5;
    Show();
    EXPECT_GT(Count(RGB(255, 0, 0)), 25);
}

}  // namespace axesicon_test
