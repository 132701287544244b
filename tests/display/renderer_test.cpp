// The full renderer read from its picture: the default light on a sphere
// and on tilted and shiny squares, a spotlight's cone and the shadow of an
// occluder in both shadow modes, texels where the texture coordinates put
// them, transparent fragments blended over an opaque surface, bands and
// antialiasing, and the sizes it refuses.
#include <string>

#include "app/displaynode.h"
#include "render_fixture.h"
#include "src/hr/hr.h"
#include "support/support.h"

namespace renderer_test {

namespace {

class RendererTest : public RenderTest {
protected:
    int Render()
    {
        if (LastRenderWindow)
            DestroyWindow(LastRenderWindow);
        LastRenderWindow = nullptr;
        testing::internal::CaptureStdout();
        const int r = RenderScene(vp);
        out = testing::internal::GetCapturedStdout();
        return r;
    }
    std::string out;
};

using RGB = std::vector<int>;

void ExpectGrey(const RGB& c, int value, int tolerance)
{
    ASSERT_EQ(c.size(), 3u);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(c[k], value, tolerance) << k;
}

TEST_F(RendererTest, DefaultLightOnSphere)
{
    AddSphere(10);
    ASSERT_EQ(Render(), 1) << out;
    EXPECT_EQ(out.find("Creating light"), std::string::npos);
    EXPECT_NE(out.find("Rendering...\n"), std::string::npos);
    EXPECT_NE(out.find("Transparency used 0.06 megabytes.\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" seconds elapsed"), std::string::npos);
    EXPECT_EQ(out.back(), 'd');  // no line end after the time
    ExpectGrey(Full(0, 0, 10), 255, 2);
    ExpectGrey(Full(5, 0, 8.660), 221, 2);
    ExpectGrey(Full(8, 0, 6), 153, 2);
    EXPECT_EQ(Full(12, 0, 0), (RGB{160, 160, 160}));
    // Medium antialiasing: 801 x 801 rendered, the same picture within 3.
    RenderAntiAlias = 1;
    ASSERT_EQ(Render(), 1);
    EXPECT_EQ(GetDIBWidth(Picture()), 400);
    EXPECT_EQ(GetDIBHeight(Picture()), 400);
    ExpectGrey(Full(0, 0, 10), 255, 3);
    ExpectGrey(Full(5, 0, 8.660), 221, 3);
    ExpectGrey(Full(8, 0, 6), 153, 3);
}

// The picture's window shows the rendered picture pixel for pixel, the
// DIB's bottom row at the bottom, red apart from blue.
TEST_F(RendererTest, WindowShowsThePictureExactly)
{
    TestMesh* m = AddSphere(10);
    m->h.color[0] = 255, m->h.color[1] = 160, m->h.color[2] = 40;
    ASSERT_EQ(Render(), 1) << out;
    DIB* d = Picture();
    ASSERT_NE(d, nullptr);
    ZkSurface* s = ZkAutoCapture(LastRenderWindow, FALSE);
    ASSERT_NE(s, nullptr);
    const int w = GetDIBWidth(d), h = GetDIBHeight(d);
    int differ = 0, lit = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t r = 0, g = 0, b = 0;
            ASSERT_TRUE(GetDIBPixel(d, x, h - 1 - y, &r, &g, &b));
            const uint32_t want = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
            differ += ZkAutoPixel(s, x, y) != want;
            lit += r != 160;
        }
    ZkAutoFreeSurface(s);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(lit, 1000);  // the sphere is there
}

TEST_F(RendererTest, TiltedAndShinySquares)
{
    AddSquare(-5, -5, 5, 5, 0, 60, 200);
    ASSERT_EQ(Render(), 1);
    EXPECT_EQ(Full(0, 0, 0), (RGB{100, 100, 100}));
    ClearScene();
    TestMesh* m = AddSquare(-5, -5, 5, 5, 0, 0, 200);
    m->h.color[3] = 10;
    ASSERT_EQ(Render(), 1);
    EXPECT_EQ(Full(0, 0, 0), (RGB{255, 255, 255}));
}

TEST_F(RendererTest, MeshEdgesDrawnBlackOverTheSurface)
{
    // The square's diagonal runs through its centre.
    AddSquare(-5, -5, 5, 5, 0);
    EdgeRenderingOn = 1;
    ASSERT_EQ(Render(), 1);
    EXPECT_EQ(Full(0, 0, 0), (RGB{0, 0, 0}));
    EXPECT_EQ(Full(2, 0, 0), (RGB{255, 255, 255}));
    EdgeRenderingOn = 0;
    ASSERT_EQ(Render(), 1);
    EXPECT_EQ(Full(0, 0, 0), (RGB{255, 255, 255}));
}

// A kernel object's display curve drawn into the rendering: the straight
// span above the square shows black, the one beneath it is hidden by the
// depth test, and neither shows with curve rendering off.
TEST_F(RendererTest, DisplayCurvesDrawnWithTheirDepths)
{
    AddSquare(-5, -5, 5, 5, 0);
    double above[8] = {-4, 2, 1, 1, 4, 2, 1, 1}, below[8] = {-4, -2, -1, 1, 4, -2, -1, 1};
    HR_Bezier spans[2] = {{3, 1, 2, above}, {3, 1, 2, below}};
    Header curve = {};
    DisplayNode root = {}, child = {};
    root.header = child.header = &curve;
    root.child = &child;
    child.parent = &root;
    root.bezlist = Bezlist{&spans[0], 1, 1};
    child.bezlist = Bezlist{&spans[1], 1, 1};
    curve.display = &root;
    const int saved = NkObjectClassIndex;
    NkObjectClassIndex = NextClassIndex();
    curve.class_index = int16_t(NkObjectClassIndex);
    Link(&curve);
    CurveRenderingOn = 1;
    ASSERT_EQ(Render(), 1) << out;
    EXPECT_EQ(Full(0, 2, 1), (RGB{0, 0, 0}));
    EXPECT_EQ(Full(-3.5, 2, 1), (RGB{0, 0, 0}));
    EXPECT_EQ(Full(0, 3, 1), (RGB{255, 255, 255}));
    EXPECT_EQ(Full(0, -2, 0), (RGB{255, 255, 255}));
    CurveRenderingOn = 0;
    ASSERT_EQ(Render(), 1) << out;
    EXPECT_EQ(Full(0, 2, 1), (RGB{255, 255, 255}));
    FirstHeader = curve.next;
    FirstHeader->prev = nullptr;
    NkObjectClassIndex = saved;
}

// On an 8-bit screen the window also shows an 8-bit copy redone after
// every band: greys from the display palette's ramp, rows of the first and
// the last band alike.
TEST_F(RendererTest, EightBitScreensGetTheirCopyAfterEveryBand)
{
    AddSquare(-30, -30, 30, 30, 0, 0, 100);  // (100,100,100) everywhere
    const int saved_depth = DisplayBitDepth;
    DisplayBitDepth = 8;
    RenderGrays = 1;
    ASSERT_EQ(Render(), 1) << out;
    DisplayBitDepth = saved_depth;
    RenderGrays = 0;
    DIB* const* rec = reinterpret_cast<DIB* const*>(GetWindowLongPtr(LastRenderWindow, 0));
    DIB* d8 = rec[1];
    ASSERT_NE(d8, nullptr);
    EXPECT_EQ(d8->biBitCount, 8);
    for (int row : {1, 150, 398}) {  // the last row is the picture edge's (half-open spans)
        uint8_t r = 0, g = 0, b = 0;
        ASSERT_EQ(GetDIBPixel(d8, 200, row, &r, &g, &b), 1);
        EXPECT_NEAR(r, 100, 8) << row;
        EXPECT_EQ(r, g);
        EXPECT_EQ(g, b);
    }
    ASSERT_EQ(Render(), 1) << out;
    rec = reinterpret_cast<DIB* const*>(GetWindowLongPtr(LastRenderWindow, 0));
    EXPECT_EQ(rec[1], nullptr);
}

class ShadowTest : public RendererTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShadowTest, OccluderShadowsTheGround)
{
    AddSquare(-20, -20, 20, 20, 0);
    AddSquare(4, -1, 6, 1, 10);
    const double base[3] = {10, 0, 0};
    AddSpot(base, 15, 20, 1);
    RenderShadows = GetParam();
    ASSERT_EQ(Render(), 1);
    EXPECT_NE(out.find("Creating light and shadow data.\n"), std::string::npos);
    if (RenderShadows) {
        EXPECT_EQ(Full(0, 0, 0), (RGB{0, 0, 0}));
        ExpectGrey(Full(0, -5, 0), 223, 2);
    } else {
        ExpectGrey(Full(0, 0, 0), 228, 2);
    }
    EXPECT_EQ(Full(-10, 0, 0), (RGB{0, 0, 0}));  // outside the cone
}

INSTANTIATE_TEST_SUITE_P(Modes, ShadowTest, ::testing::Values(0, 1, 2));

TEST_F(RendererTest, TexelsWhereTheCoordinatesPutThem)
{
    zktest::TempDir dir;
    const std::string path = dir.path + "/TEX.PNG";
    DIB* d = CreateDIB(2, 2, 24);
    SetDIBPixel24(d, 0, 0, 255, 0, 0);
    SetDIBPixel24(d, 1, 0, 0, 255, 0);
    SetDIBPixel24(d, 0, 1, 0, 0, 255);
    SetDIBPixel24(d, 1, 1, 255, 255, 255);
    const std::string lower = dir.path + "/tex.png";
    // Both spellings exist (file names keep their case here); the two
    // objects still share one entry.
    ASSERT_EQ(WriteBitmapFile(d, path.c_str()), 1);
    ASSERT_EQ(WriteBitmapFile(d, lower.c_str()), 1);
    std::free(d);
    for (const char* name : {"TEX.PNG", "tex.png"}) {
        TestMesh* m = AddSquare(0, 0, 10, 10, 0);
        for (size_t i = 0; i < 4; i++) {
            m->u.push_back(m->points[3 * i] / 10);
            m->v.push_back(m->points[3 * i + 1] / 10);
        }
        m->mesh.texture_u = m->u.data();
        m->mesh.texture_v = m->v.data();
        m->h.strings[1] = strdup((dir.path + "/" + name).c_str());
    }
    ASSERT_EQ(Render(), 1);
    EXPECT_NE(out.find("Loading textures.\n"), std::string::npos);
    // The two names differ only in case: one entry, loaded once (the
    // older object, met first, names it "TEX.PNG").
    size_t loads = 0;
    for (size_t at = out.find("Loaded a texture: "); at != std::string::npos;
         at = out.find("Loaded a texture: ", at + 1))
        loads++;
    EXPECT_EQ(loads, 1u) << out;
    EXPECT_EQ(Full(2, 2, 0), (RGB{255, 0, 0}));
    EXPECT_EQ(Full(8, 2, 0), (RGB{0, 255, 0}));
    EXPECT_EQ(Full(2, 8, 0), (RGB{0, 0, 255}));
    EXPECT_EQ(Full(8, 8, 0), (RGB{255, 255, 255}));
    // A texture that cannot be read: reported, the objects plain white.
    std::remove(path.c_str());
    std::remove(lower.c_str());
    ASSERT_EQ(Render(), 1);
    EXPECT_NE(out.find("Could not load texture "), std::string::npos);
    EXPECT_EQ(Full(2, 2, 0), (RGB{255, 255, 255}));
}

TEST_F(RendererTest, TransparentFragmentsBlend)
{
    AddSquare(-5, -5, 5, 5, 0);
    TestMesh* a = AddSquare(-5, -5, 5, 5, 1, 0, 0);
    TestMesh* b = AddSquare(-5, -5, 5, 5, 2, 0, 0);
    a->h.value = b->h.value = 128;
    ASSERT_EQ(Render(), 1);
    EXPECT_EQ(Full(0, 0, 0), (RGB{64, 64, 64}));
    a->h.value = b->h.value = 255;
    ASSERT_EQ(Render(), 1);
    EXPECT_EQ(Full(0, 0, 0), (RGB{255, 255, 255}));
    // A transparent square behind the opaque one changes nothing.
    ClearScene();
    AddSquare(-5, -5, 5, 5, 0);
    AddSquare(-5, -5, 5, 5, -1, 0, 0)->h.value = 100;
    ASSERT_EQ(Render(), 1);
    EXPECT_EQ(Full(0, 0, 0), (RGB{255, 255, 255}));
}

TEST_F(RendererTest, BandsCoverEveryRow)
{
    // 300 x 250 in bands of 100 rows: a square over the whole view leaves
    // no row of background or black between bands; antialiased too. (The
    // clip stops at the last column and row, which spans and edges leave
    // out.)
    AddSquare(-100, -100, 100, 100, 0);
    RenderUseViewportSize = 0;
    RenderWidth = 300;
    RenderHeight = 250;
    for (int aa : {0, 1}) {
        RenderAntiAlias = aa;
        ASSERT_EQ(Render(), 1);
        DIB* d = Picture();
        ASSERT_EQ(GetDIBWidth(d), 300);
        ASSERT_EQ(GetDIBHeight(d), 250);
        for (int y = 0; y < 249; y++)
            for (int x : {0, 150, 298}) {
                uint8_t r, g, b;
                GetDIBPixel(d, x, y, &r, &g, &b);
                ASSERT_EQ(r, 255) << aa << " " << x << "," << y << out;
            }
    }
}

TEST_F(RendererTest, RefusedSizesAndEmptyScene)
{
    ASSERT_EQ(Render(), 0);
    EXPECT_EQ(out, "Nothing to render.\n");
    AddSquare(-5, -5, 5, 5, 0);
    RenderUseViewportSize = 0;
    RenderWidth = -5;
    EXPECT_EQ(Render(), 0);
    EXPECT_EQ(out, "Invalid render size -5 x 600.\n");
    RenderUseViewportSize = 1;
    ShadowMapSize = 8;
    EXPECT_EQ(Render(), 0);
    EXPECT_EQ(out, "Invalid shadow map size 8.\n");
    EXPECT_EQ(vp->width, 400);
}

TEST_F(RendererTest, DownsampleSharesBorders)
{
    // A 5 x 3 band with one bright column at x = 2 reduced by 3 x 3 boxes:
    // both output pixels see it.
    DIB* band = CreateDIB(5, 3, 24);
    DIB* outp = CreateDIB(2, 1, 24);
    for (int y = 0; y < 3; y++)
        SetDIBPixel24(band, 2, y, 90, 90, 90);
    DownsampleBand(outp, 0, 1, band, 1);
    uint8_t r, g, b;
    GetDIBPixel(outp, 0, 0, &r, &g, &b);
    EXPECT_EQ(r, 30);
    GetDIBPixel(outp, 1, 0, &r, &g, &b);
    EXPECT_EQ(r, 30);
    std::free(band);
    std::free(outp);
}

}  // namespace

}  // namespace renderer_test
