// The quick renderer and the render-mesh preparation: spans and depth
// units, the work arrays, grey shading of squares and a sphere read from
// the back buffer, equal depths and back faces, and clipping at the
// picture's sides.
#include "render_fixture.h"

namespace quickrender_test {

namespace {

class QuickRenderTest : public RenderTest {
protected:
    // The quick renderer draws over the back buffer: the tests clear it.
    void Clear() { std::memset(vp->bits, BackgroundIndex, size_t(vp->imagesize)); }
};

TEST_F(QuickRenderTest, SpanCoversRoundedColumns)
{
    // 10.49 .. 20.5 in 16.16 covers columns 10..20; equal depths pass.
    std::vector<uint8_t> row(40, 0);
    std::vector<uint16_t> z(40, 0xFFFF);
    z[15] = 7;
    const int32_t colour = int32_t(5u << 16), depth = int32_t(7u << 16);
    DrawQuickSpan(row.data(), z.data(), int32_t(10.49 * 65536), int32_t(20.5 * 65536), colour,
                  colour, depth, depth);
    for (int x = 0; x < 40; x++)
        EXPECT_EQ(row[x], x >= 10 && x <= 20 ? 5 : 0) << x;
    EXPECT_EQ(z[15], 7);
}

TEST_F(QuickRenderTest, DepthRangeAndWorkArrays)
{
    // Depths 10 to 20 from the camera of a Top view: a box from z = 10 to 0
    // seen from 20 units above.
    AddSquare(-1, -1, 1, 1, 0);
    AddSquare(-1, -1, 1, 1, -10);
    vp->target[0] = vp->target[1] = vp->target[2] = 0;
    ASSERT_EQ(SetupDepthRange(vp, 32767), 1);
    const double d0 = GetPlaneDistance(meshes[0]->points.data(), &vp->zplane);
    EXPECT_NEAR(vp->DepthNear, d0 - 0.01, 1e-9);
    EXPECT_NEAR(vp->DepthScale, 32767 / 10.02, 1e-9);

    RenderMesh big = {};
    big.point_count = 60000;
    big.face_count = 10;
    RenderWorkBuffers w;
    ASSERT_EQ(PrepareRenderWorkBuffers(&big, &w), 1);
    EXPECT_EQ(w.vertex_capacity, 60000);
    EXPECT_EQ(w.face_capacity, 10);
}

TEST_F(QuickRenderTest, FaceNormalsAndUnsoundFacesAreDegenerate)
{
    const double p[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, NAN, 0, 0};
    const int32_t f[] = {0, 1, 2, 0, 3, 0};
    double n[6];
    ComputeFaceNormals(2, p, f, n);
    EXPECT_DOUBLE_EQ(n[2], 1);
    EXPECT_EQ(n[3], 0);
    EXPECT_EQ(n[5], 0);
    // A face naming a missing point, one with a NaN point: class 2.
    const int32_t faces[] = {0, 1, 2, 0, 1, 7, 0, 1, 4};
    double fn[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1}, vn[15] = {};
    RenderMesh m = {const_cast<double*>(p), const_cast<int32_t*>(faces), 5, 3, fn, vn, nullptr,
                    nullptr};
    uint8_t cls[3], needed[5];
    ClassifyFaces(vp, &m, cls, needed);
    EXPECT_EQ(cls[0], 0);
    EXPECT_EQ(cls[1], 2);
    EXPECT_EQ(cls[2], 2);
}

TEST_F(QuickRenderTest, SquaresShadeByTilt)
{
    AddSquare(-5, -5, 5, 5, 0);
    ASSERT_EQ(QuickRender(vp), 1);
    EXPECT_EQ(vp->QuickRendered, 1);
    EXPECT_EQ(Quick(0, 0, 0), PaletteBase + 63);
    EXPECT_EQ(Quick(8, 8, 0), BackgroundIndex);
    ClearScene();
    AddSquare(-5, -5, 5, 5, 0, 60);
    ASSERT_EQ(QuickRender(vp), 1);
    EXPECT_EQ(Quick(0, 0, 0), PaletteBase + 31);
}

TEST_F(QuickRenderTest, SphereFallsOffFromTheViewer)
{
    AddSphere(10);
    ASSERT_EQ(QuickRender(vp), 1);
    EXPECT_GE(Quick(0, 0, 10), PaletteBase + 62);
    EXPECT_NEAR(Quick(5, 0, 8.660), PaletteBase + 54, 1);
    EXPECT_NEAR(Quick(8, 0, 6), PaletteBase + 37, 1);
}

TEST_F(QuickRenderTest, EqualDepthLaterWinsAndBackFacesLose)
{
    AddSquare(-5, -5, 5, 5, 0, 0, 255);
    AddSquare(-5, -5, 5, 5, 0, 60, 255);
    ASSERT_EQ(QuickRender(vp), 1);
    // Newest first: the tilted square is drawn first and the flat one,
    // at the same depth in the middle, wins there.
    EXPECT_EQ(Quick(0, 0, 0), PaletteBase + 63);
    // A back face: reversed winding of a square facing the viewer gives the
    // shade of the reversed normal, 63.
    ClearScene();
    AddMesh({-5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5, 0}, {0, 2, 1, 0, 3, 2});
    ASSERT_EQ(QuickRender(vp), 1);
    EXPECT_EQ(Quick(0, 0, 0), PaletteBase + 63);
    CullBackFaces = 1;
    Clear();
    ASSERT_EQ(QuickRender(vp), 1);
    EXPECT_EQ(Quick(0, 0, 0), BackgroundIndex);
}

TEST_F(QuickRenderTest, ClippedSquareFillsTheWholeView)
{
    // Far larger than the view: every pixel is covered after clipping, and
    // a 2560-column view's spans stay inside the buffer.
    AddSquare(-500, -500, 500, 500, 0);
    Clear();  // the quick renderer draws over what the buffer holds
    ASSERT_EQ(QuickRender(vp), 1);
    // The clip stops at the last column and row, which the exclusive right
    // and bottom ends of spans and edges leave undrawn.
    for (int y : {0, 199, 398})
        for (int x : {0, 200, 398})
            EXPECT_EQ(vp->rows[y][x], PaletteBase + 63) << x << "," << y;
    EXPECT_EQ(vp->rows[399][200], BackgroundIndex);
    SizeClient(vp, 2560, 40);
    SetupViewportProjection(vp);
    ClearScene();
    AddSquare(-5000, -5000, 5000, 5000, 0);
    ASSERT_EQ(QuickRender(vp), 1);
    ASSERT_GT(vp->width, 2400);
    EXPECT_EQ(vp->rows[20][vp->width - 2], PaletteBase + 63);
}

TEST_F(QuickRenderTest, EmptySceneHasNoDepthRange)
{
    EXPECT_EQ(QuickRender(vp), 0);
}

}  // namespace

}  // namespace quickrender_test
