// The trace picture stretched into a Top view's back buffer, and its
// outline when the view is turned away; the placing of the second corner.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vpfixture.h"

namespace trace_test {

namespace {

class TraceTest : public ViewportTest {
protected:
    // A 200 x 100 picture, its top-left quadrant white, placed on (0, 0) ..
    // (10, 5) of the world xy plane.
    void PlaceTrace(Viewport* vp)
    {
        DIB* pic = CreateDIB(200, 100, 24);
        for (int y = 50; y < 100; y++)  // stored rows: the top half
            for (int x = 0; x < 100; x++)
                SetDIBPixel24(pic, x, y, 255, 255, 255);
        vp->trace = MakeTracePicture(pic, &vp->tracerows);
        std::free(pic);
        ASSERT_NE(vp->trace, nullptr);
        vp->traceframe = RectangleSpec{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 5};
    }
    // Back-buffer index at window pixel (x, y).
    static int At(const Viewport* vp, int x, int y) { return vp->rows[vp->height - 1 - y][x]; }
};

}  // namespace

TEST_F(TraceTest, StretchedIntoTheTopView)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    PlaceTrace(vp);
    std::memset(vp->bits, 0, size_t(vp->imagesize));
    ASSERT_EQ(IsTraceFaceOn(vp), 1);
    EXPECT_EQ(DrawTraceBitmap(vp, nullptr), 1);
    EXPECT_EQ(vp->tracedrawn, 1);
    EXPECT_EQ(vp->tracetarget.left, 99);
    EXPECT_EQ(vp->tracetarget.right, 130);
    // Stored rows of window rows 34..49.
    EXPECT_EQ(vp->tracetarget.top, 100 - 1 - 49);
    EXPECT_EQ(vp->tracetarget.bottom, 100 - 1 - 34);
    const int a = PaletteBase;
    EXPECT_EQ(At(vp, 105, 37), a + 63);
    EXPECT_EQ(At(vp, 125, 37), a);
    EXPECT_EQ(At(vp, 105, 47), a);
    EXPECT_EQ(At(vp, 98, 37), 0);  // outside the target: untouched
    EXPECT_EQ(At(vp, 105, 33), 0);

    // Drawn again from the kept rectangles by a redraw, the same pixels.
    std::memset(vp->bits, 0, size_t(vp->imagesize));
    StretchDIB(vp->trace, vp->tracerows, vp->dibheader, vp->rows, &vp->tracesource,
               &vp->tracetarget);
    EXPECT_EQ(At(vp, 105, 37), a + 63);
}

TEST_F(TraceTest, TurnedAwayDrawsTheOutline)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    PlaceTrace(vp);
    // Ten degrees about the x axis: the dot product falls to cos 10 < 0.99.
    const double c = std::cos(10 * 3.14159265358979323846 / 180);
    const double s = std::sin(10 * 3.14159265358979323846 / 180);
    vp->traceframe.dir2[1] = c;
    vp->traceframe.dir2[2] = s;
    std::memset(vp->bits, 0, size_t(vp->imagesize));
    EXPECT_EQ(IsTraceFaceOn(vp), 0);
    EXPECT_EQ(DrawTraceBitmap(vp, nullptr), 1);
    EXPECT_EQ(vp->tracedrawn, 0);
    DrawTraceOutline(vp);
    int outline = 0, other = 0;
    for (int y = 0; y < vp->height; y++)
        for (int x = 0; x < vp->width; x++) {
            outline += vp->rows[y][x] == 255;
            other += vp->rows[y][x] != 255 && vp->rows[y][x] != 0;
        }
    EXPECT_GT(outline, 60);  // four sides and two diagonals
    EXPECT_EQ(other, 0);
}

TEST_F(TraceTest, OneByOneAndMirroredPictures)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    DIB* pic = CreateDIB(1, 1, 24);
    SetDIBPixel24(pic, 0, 0, 255, 255, 255);
    vp->trace = MakeTracePicture(pic, &vp->tracerows);
    std::free(pic);
    vp->traceframe = RectangleSpec{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 5};
    std::memset(vp->bits, 0, size_t(vp->imagesize));
    EXPECT_EQ(DrawTraceBitmap(vp, nullptr), 1);
    EXPECT_EQ(vp->tracedrawn, 1);
    EXPECT_EQ(At(vp, 110, 40), PaletteBase + 63);

    // Seen from below (mirrored) it is not face-on.
    vp->traceframe = RectangleSpec{{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, 10, 5};
    EXPECT_EQ(IsTraceFaceOn(vp), 0);
}

TEST(TraceCorner, KeepsTheAspectAndSide)
{
    DIB* pic = CreateDIB(200, 100, 8);
    RectangleSpec r = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 0};
    const double up[3] = {10, 5, 0}, down[3] = {10, -5, 0}, flat[3] = {10, 0, 0};
    const double off[3] = {10, 5, 1e-3}, origin[3] = {0, 0, 0};
    ASSERT_EQ(SetTraceCorner(&r, pic, up), 1);
    EXPECT_EQ(r.len1, 10);
    EXPECT_EQ(r.len2, 5);
    ASSERT_EQ(SetTraceCorner(&r, pic, down), 1);
    EXPECT_EQ(r.len2, -5);
    NormalizeRectangle(&r);
    EXPECT_EQ(r.origin[1], -5);
    EXPECT_EQ(r.len2, 5);
    RectangleSpec f = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 0};
    ASSERT_EQ(SetTraceCorner(&f, pic, flat), 1);
    EXPECT_EQ(f.len2, 0);
    EXPECT_EQ(SetTraceCorner(&f, pic, off), 0);
    EXPECT_EQ(SetTraceCorner(&f, pic, origin), 0);
    std::free(pic);
}

}  // namespace trace_test
