// World-space drawing: both targets, the damaged rectangle, the port
// bounds, the near plane, and shapes checked against the lines they are
// made of.
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "app/scene.h"
#include "app/settings.h"
#include "platform/gdi.h"
#include "vpfixture.h"

namespace drawprim_test {

namespace {

class DrawTest : public ViewportTest {
protected:
    void SetUp() override
    {
        ViewportTest::SetUp();
        BackgroundIndex = RgbToPaletteIndex(0, 0, 0);
        PickDotSize = 2;
        PointStyle = 0;
        vp = MakeViewport(200, 100);
        ASSERT_NE(vp, nullptr);
        vp->showgrid = vp->showgridaxes = 0;
        ASSERT_EQ(RegenViewport(vp), 1);
        pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
        SelectObject(vp->hdc, pen);
        Clear();
    }
    void TearDown() override
    {
        SelectObject(vp->hdc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
        ViewportTest::TearDown();
    }
    void Clear()
    {
        std::memset(vp->bits, BackgroundIndex, size_t(vp->imagesize));
        SetDrawViewport(vp);
        SetDrawColor(RgbToPaletteIndex(255, 0, 0));
        vp->damaged = RECT{0, 0, 0, 0};
    }
    std::vector<uint8_t> Pixels() const
    {
        return std::vector<uint8_t>(vp->bits, vp->bits + vp->imagesize);
    }
    int Count() const
    {
        int n = 0;
        for (int i = 0; i < vp->imagesize; i++)
            n += vp->bits[i] != BackgroundIndex;
        return n;
    }
    // The back buffer drawn by `shape` equals the one drawn by `lines`.
    void ExpectSamePixels(const std::function<void()>& shape, const std::function<void()>& lines)
    {
        Clear();
        shape();
        const std::vector<uint8_t> a = Pixels();
        Clear();
        lines();
        EXPECT_TRUE(a == Pixels());
        EXPECT_GT(Count(), 0);
    }
    void Line(double x0, double y0, double x1, double y1)
    {
        const WorldSegment s = {{x0, y0, 0}, {x1, y1, 0}};
        DrawWorldLine(vp, &s, DRAW_BUFFER);
    }
    Viewport* vp = nullptr;
    HPEN pen = nullptr;
};

AxisFrame TopFrame()
{
    return AxisFrame{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
}

}  // namespace

// Flags 3 draw the line into the back buffer (rows upward) and onto the
// window (rows downward), record the window line as damage and leave the
// sign +1; a disabled viewport and flags 0 draw nothing.
TEST_F(DrawTest, BothTargetsAndDamage)
{
    const WorldSegment s = {{0, 0, 0}, {10, 5, 0}};
    DrawWorldLine(vp, &s, 3);
    EXPECT_EQ(ScreenYSign, 1.0);
    EXPECT_EQ(vp->rows[49][99], RgbToPaletteIndex(255, 0, 0));
    EXPECT_EQ(vp->rows[65][130], RgbToPaletteIndex(255, 0, 0));
    EXPECT_EQ(GetPixel(vp->hdc, 130, 34), RGB(0, 0, 255));  // LineTo leaves (99, 49) out
    EXPECT_EQ(vp->damaged.left, 99);
    EXPECT_EQ(vp->damaged.top, 34);
    EXPECT_EQ(vp->damaged.right, 130);
    EXPECT_EQ(vp->damaged.bottom, 49);
    // Later window drawing grows the rectangle.
    DrawWindowSquare(vp, 20, 80, 2);
    EXPECT_EQ(vp->damaged.left, 18);
    EXPECT_EQ(vp->damaged.bottom, 83);
    EXPECT_EQ(vp->damaged.right, 130);

    Clear();
    vp->disabled = 1;
    DrawWorldLine(vp, &s, 3);
    const double p[3] = {0, 0, 0};
    DrawWorldPoint(vp, p, 3);
    vp->disabled = 0;
    DrawWorldLine(vp, &s, 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(vp->damaged.right, 0);
}

// A point on the port's last column is drawn; half a pixel beyond is not.
// A line behind a perspective camera adds nothing to the damage.
TEST_F(DrawTest, PortBoundsAndNearPlane)
{
    vp->viewplanesize = 49.49;  // one pixel per unit
    ASSERT_EQ(SetupViewportProjection(vp), 1);
    ASSERT_EQ(vp->scale, 1.0);
    const double last[3] = {199 - 99.49, 0, 0};
    const double beyond[3] = {199.5 - 99.49, 0, 0};
    DrawWorldPoint(vp, beyond, DRAW_WINDOW);
    EXPECT_EQ(vp->damaged.right, 0);
    DrawWorldPoint(vp, last, DRAW_WINDOW);
    EXPECT_EQ(vp->damaged.left, 197);  // a square of half size 2 at column 199
    EXPECT_EQ(vp->damaged.right, 202);

    Clear();
    vp->projection = PERSPECTIVE;
    vp->viewplanesize = 0.12;
    ASSERT_EQ(SetupViewportProjection(vp), 1);
    const WorldSegment behind = {{0, 0, 150}, {5, 5, 200}};
    DrawWorldLine(vp, &behind, 3);
    const double p[3] = {0, 0, 150};
    DrawWorldPoint(vp, p, 3);
    EXPECT_EQ(vp->damaged.right, 0);
    EXPECT_EQ(Count(), 0);
}

// Circles, polygons, boxes and arrows are exactly the lines they are made
// of, computed here from their definitions.
TEST_F(DrawTest, ShapesAreTheirLines)
{
    const CircleSpec circle = {TopFrame(), 10};
    ExpectSamePixels([&] { DrawCircle(vp, &circle, DRAW_BUFFER); },
                     [&] {
                         double t = 0, px = 10, py = 0;
                         for (int i = 1; i < 60; i++) {
                             t += 6.283185307179586 / 59;
                             const double x = 10 * std::cos(t), y = 10 * std::sin(t);
                             Line(px, py, x, y);
                             px = x, py = y;
                         }
                     });
    EXPECT_EQ(vp->rows[49][130], RgbToPaletteIndex(255, 0, 0));

    // A triangle has a vertex on the x axis; 30 sides take the heap path.
    for (int sides : {3, 30}) {
        const PolygonSpec poly = {{TopFrame(), 10}, sides};
        ExpectSamePixels([&] { DrawPolygon(vp, &poly, DRAW_BUFFER); },
                         [&] {
                             for (int k = 0; k < sides; k++) {
                                 const double a0 = 6.283185307179586 * k / sides;
                                 const double a1 = 6.283185307179586 * (k + 1) / sides;
                                 Line(10 * std::cos(a0), 10 * std::sin(a0), 10 * std::cos(a1),
                                      10 * std::sin(a1));
                             }
                         });
    }

    const RectangleSpec rect = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 8, 4};
    ExpectSamePixels([&] { DrawPlaneRect(vp, &rect, DRAW_BUFFER); },
                     [&] {
                         Line(0, 4, 8, 4);
                         Line(8, 4, 8, 0);
                         Line(8, 0, 0, 0);
                         Line(0, 0, 0, 4);
                     });

    // The arrowhead: two strokes of 0.2 L at 30 degrees back from B.
    const WorldSegment arrow = {{0, 0, 0}, {10, 0, 0}};
    ExpectSamePixels([&] { DrawWorldArrow(vp, &arrow, DRAW_BUFFER); },
                     [&] {
                         Line(0, 0, 10, 0);
                         Line(10, 0, 10 - 1.7320508075688, 1);
                         Line(10, 0, 10 - 1.7320508075688, -1);
                     });
    // Coincident ends: the zero-length shaft only, one pixel.
    Clear();
    const WorldSegment dot = {{1, 1, 0}, {1, 1, 0}};
    DrawWorldArrow(vp, &dot, DRAW_BUFFER);
    EXPECT_EQ(Count(), 1);

    WorldSegment segs[4];
    MakeCircleSegments(&circle, segs, 4);
    EXPECT_NEAR(segs[1].p0[1], 10, 1e-12);
    EXPECT_NEAR(segs[3].p1[0], 10, 1e-12);  // the last one closes the circle
}

// An annotation arrow belongs to Point objects carrying the user string;
// anything else draws nothing.
TEST_F(DrawTest, AnnotateArrowNeedsItsString)
{
    ASSERT_TRUE(CreateClassTable());
    const int point_class = NextClassIndex();
    ClassTable[point_class].name = strdup("Point");
    struct {
        Header h;
        double p[3];
    } pt = {};
    pt.h.class_index = int16_t(point_class);
    pt.p[0] = 2;
    DrawAnnotateArrow(&pt.h, vp, 2, 10);
    EXPECT_EQ(GetPixel(vp->hdc, 106, 49), RGB(0, 0, 0));
    UserString* s = AddUserString(&pt.h, "ZkAnnotateArrow");
    ASSERT_NE(s, nullptr);
    s->data = calloc(3, sizeof(double));
    s->size = 3 * sizeof(double);
    static_cast<double*>(s->data)[0] = 10;  // to (12, 0, 0)
    DrawAnnotateArrow(&pt.h, vp, 2, 10);
    EXPECT_EQ(GetPixel(vp->hdc, 110, 49), RGB(0, 0, 255));
    FreeUserStrings(&pt.h);
    FreeClassTable();
}

// The world-axes icon of a Top view: x to the right and y upward from the
// pixel 35 in from the left and bottom, each 30 pixels long; z is a point.
TEST_F(DrawTest, WorldAxesIcon)
{
    SetWorldAxesColors(RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255));
    vp->showworldaxes = 1;
    FlushViewport(vp);
    EXPECT_EQ(GetPixel(vp->hdc, 35 + 15, 65), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(vp->hdc, 35 + 29, 65), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(vp->hdc, 35 + 31, 65), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(vp->hdc, 35, 65 - 15), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(vp->hdc, 35 - 1, 65 + 1), RGB(0, 0, 0));
    FreeWorldAxesPens();
}

// Boxes are their twelve edges; GDI drawing into the back buffer (window
// rows) lands on back-buffer row height - 1 - r; the point cross of the
// window is nine pixels each way.
TEST_F(DrawTest, BoxesBufferLinesAndCross)
{
    const BoxSpec box = {{{1, 1, 0}, {1, 0, 0}, {0, 1, 0}, 8, 4}, 3};
    const double c[8][3] = {{1, 5, 0}, {9, 5, 0}, {9, 1, 0}, {1, 1, 0},
                            {1, 5, 3}, {9, 5, 3}, {9, 1, 3}, {1, 1, 3}};
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    auto box_edges = [&] {
        for (const auto& e : edges) {
            const WorldSegment s = {{c[e[0]][0], c[e[0]][1], c[e[0]][2]},
                                    {c[e[1]][0], c[e[1]][1], c[e[1]][2]}};
            DrawWorldLine(vp, &s, DRAW_BUFFER);
        }
    };
    vp->Angle2 = 1.0;  // tilted, so the heights show
    ASSERT_EQ(SetupViewportProjection(vp), 1);
    ExpectSamePixels([&] { DrawBox(vp, &box, DRAW_BUFFER); }, box_edges);
    // The same corners as a world box, min (1, 1, 0) and max (9, 5, 3).
    const WorldBox wb = {1, {1, 1, 0}, {9, 5, 3}};
    ExpectSamePixels([&] { DrawWorldBox(vp, &wb, DRAW_BUFFER); }, box_edges);
    vp->Angle2 = 0;
    ASSERT_EQ(SetupViewportProjection(vp), 1);

    Clear();
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(vp->memdc, red);
    const WorldSegment line = {{0, 0, 0}, {10, 0, 0}};
    DrawBufferLine(vp, &line);
    SelectObject(vp->memdc, old);
    DeleteObject(red);
    EXPECT_EQ(vp->rows[99 - 49][110], RgbToPaletteIndex(255, 0, 0));
    EXPECT_EQ(vp->rows[49][110], BackgroundIndex);

    const double origin[3] = {0, 0, 0};
    vp->damaged = RECT{0, 0, 0, 0};
    DrawPointCross(vp, origin, DRAW_WINDOW);
    EXPECT_EQ(GetPixel(vp->hdc, 99, 49 - 4), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(vp->hdc, 99, 49 + 4), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(vp->hdc, 99 + 4, 49), RGB(0, 0, 255));
    EXPECT_EQ(vp->damaged.top, 45);
    EXPECT_EQ(vp->damaged.right, 104);
}

// A direction arrow keeps its screen length whatever the zoom; an arc is
// its 59 chords from the x axis through the sweep.
TEST_F(DrawTest, DirectionArrowAndArc)
{
    for (double size : {16.0, 4.0}) {
        vp->viewplanesize = size;
        ASSERT_EQ(SetupViewportProjection(vp), 1);
        Clear();
        const WorldSegment dir = {{0, 0, 0}, {1, 0, 0}};
        DrawDirectionArrow(vp, &dir, DRAW_BUFFER, 30);
        const int red = RgbToPaletteIndex(255, 0, 0);
        EXPECT_EQ(vp->rows[49][129], red) << size;  // 99.49 + 30 pixels
        EXPECT_EQ(vp->rows[49][131], BackgroundIndex) << size;
    }
    const ArcSpec arc = {{TopFrame(), 5}, 2.0};
    ExpectSamePixels([&] { DrawArc(vp, &arc, DRAW_BUFFER); },
                     [&] {
                         for (int i = 0; i < 59; i++) {
                             const double t0 = i * (2.0 / 59), t1 = (i + 1) * (2.0 / 59);
                             Line(5 * std::cos(t0), 5 * std::sin(t0), 5 * std::cos(t1),
                                  5 * std::sin(t1));
                         }
                     });
}

// A working copy sized by the caller (printing): both matrices, the sign
// left +1, the back buffer untouched.
TEST_F(DrawTest, WorkingCopyProjection)
{
    Viewport copy = {};
    CopyViewSettings(&copy, vp);
    copy.width = 400;
    copy.height = 200;
    ScreenYSign = -1;
    ASSERT_EQ(UpdateViewportProjection(&copy), 1);
    EXPECT_EQ(ScreenYSign, 1.0);
    EXPECT_EQ(copy.bits, nullptr);
    EXPECT_DOUBLE_EQ(copy.scale, 99.49 / 16);
    const double p[4] = {1, 1, 0, 1};
    double bb[2], wnd[2];
    for (int r = 0; r < 2; r++) {
        bb[r] = wnd[r] = 0;
        for (int k = 0; k < 4; k++) {
            bb[r] += copy.bbmatrix[4 * r + k] * p[k];
            wnd[r] += copy.wndmatrix[4 * r + k] * p[k];
        }
    }
    EXPECT_DOUBLE_EQ(bb[0], 199.49 + 99.49 / 16);
    EXPECT_DOUBLE_EQ(bb[1], 99.49 + 99.49 / 16);
    EXPECT_DOUBLE_EQ(wnd[1], 99.49 - 99.49 / 16);
}

}  // namespace drawprim_test
