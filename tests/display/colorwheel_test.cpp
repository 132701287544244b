// The HSV model against hand-worked values, the ring and square against
// the geometry, the "zelko1.dat" cache read back by ImageMagick, and the
// wheel window's capture and mouse picks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "app/app.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"
#include "winclasses.h"

namespace colorwheel_test {

namespace {

const double kPi = 3.14159265358979323846;

uint32_t Pixel(DIB* d, int x, int y)
{
    uint8_t r = 0, g = 0, b = 0;
    GetDIBPixel(d, x, y, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

class ColorWheelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZkAutoReset();
        DisplayBitDepth = 24;
        PaletteBase = 10;
        std::snprintf(ProgramFolder, 260, "%s/", dir.path.c_str());
        ASSERT_TRUE(RegisterPictureWindowClasses());
        WNDCLASS pc = {};
        pc.lpfnWndProc = DefWindowProc;
        pc.hInstance = AppInstance;
        pc.lpszClassName = "Test Wheel Parent";
        ASSERT_TRUE(RegisterClass(&pc));
        parent = CreateWindowEx(0, "Test Wheel Parent", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                nullptr, nullptr, AppInstance, nullptr);
        ShowWindow(parent, SW_SHOWNORMAL);
    }
    void TearDown() override { DestroyWindow(parent); }
    zktest::TempDir dir;
    HWND parent = nullptr;
};

double Notified[3];
int NotifyCount;
void Notify(double h, double s, double v)
{
    Notified[0] = h, Notified[1] = s, Notified[2] = v;
    NotifyCount++;
}

}  // namespace

TEST(ColorModel, HsvOfTheCornerColoursAndBack)
{
    const struct { double r, g, b, h, s, v; } cases[] = {
        {1, 0, 0, 0, 1, 1},           {0, 1, 0, 2 * kPi / 3, 1, 1}, {0, 0, 1, 4 * kPi / 3, 1, 1},
        {1, 0, 1, 5 * kPi / 3, 1, 1}, {0.5, 0.5, 0.5, 0, 0, 0.5},   {0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        double h, s, v;
        RgbToHsv(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_NEAR(h, c.h, 1e-12) << c.r << c.g << c.b;
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(v, c.v);
        double r, g, b;
        HsvToRgb(h, s, v, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-12);
        EXPECT_NEAR(g, c.g, 1e-12);
        EXPECT_NEAR(b, c.b, 1e-12);
    }
    double r, g, b;
    HsvToRgb(2 * kPi, 1, 1, &r, &g, &b);  // sector 6 reads as hue 0
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    int32_t ri, gi, bi;
    HsvToRgb255(kPi / 2, 2, -1, &ri, &gi, &bi);  // clamped: value 0
    EXPECT_EQ(ri + gi + bi, 0);
    HsvToRgb255(kPi / 2, 1, 1, &ri, &gi, &bi);
    EXPECT_EQ(ri, 127);
    EXPECT_EQ(gi, 255);
}

TEST(ColorModel, RingAndSquareOf128Pixels)
{
    DIB* d = CreateDIB(128, 128, 24);
    FillDIB24(d, 1, 2, 3);
    DrawHueRing(d);
    EXPECT_EQ(Pixel(d, 120, 64), 0xFF0000u);
    EXPECT_EQ(Pixel(d, 64, 120), 0x7FFF00u);
    EXPECT_EQ(Pixel(d, 8, 64), 0x00FFFFu);
    EXPECT_EQ(Pixel(d, 64, 8), 0x7F00FFu);
    EXPECT_EQ(Pixel(d, 63, 63), 0x010203u);  // inside the inner circle
    EXPECT_EQ(Pixel(d, 0, 0), 0x010203u);    // outside the ring
    // The fade: one pixel in from the outer edge is at a third or less.
    EXPECT_LE(Pixel(d, 127, 64) >> 16, 85u);

    DIBRect sq = {};
    GetWheelSquare(d, &sq);
    EXPECT_EQ(sq.left, 31);
    EXPECT_EQ(sq.top, 31);
    EXPECT_EQ(sq.right, 96);
    EXPECT_EQ(sq.bottom, 96);
    DrawSatValSquare(d, 0);
    EXPECT_EQ(Pixel(d, 31, 95), 0xF70000u);  // value 64 / 65.85, saturation 1
    EXPECT_EQ(Pixel(d, 31, 31), 0x000000u);  // value 0
    EXPECT_EQ(Pixel(d, 30, 95), 0x010203u);  // columns 31..95 only
    EXPECT_EQ(Pixel(d, 96, 95), 0x010203u);
    // Nearly grey at the right: green and blue reach 64 of 65.85 steps.
    EXPECT_EQ(Pixel(d, 95, 95), 0xF7F0F0u);
    std::free(d);

    // Wheels under 8 x 8 read and write nothing outside (sanitizer run).
    for (int n = 1; n < 8; n++) {
        DIB* small = CreateDIB(n, n + 1, 24);
        DrawHueRing(small);
        DrawSatValSquare(small, 1);
        std::free(small);
    }
}

TEST_F(ColorWheelTest, CacheFileIsWrittenAndReplaced)
{
    const std::string path = dir.path + "/zelko1.dat";
    // A cache of another size is replaced.
    DIB* other = CreateDIB(10, 10, 24);
    ASSERT_TRUE(WriteBMPFile(other, path.c_str()));
    std::free(other);
    DIB* ring = GetHueRingBitmap(128, 128);
    ASSERT_NE(ring, nullptr);
    DIB header;
    ASSERT_TRUE(ReadBMPInfoHeader(path.c_str(), &header));
    EXPECT_EQ(header.biWidth, 128);
    // The next wheel of that size reads it: the same pixels.
    DIB* again = GetHueRingBitmap(128, 128);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::memcmp(GetDIBBits(ring), GetDIBBits(again), size_t(GetDIBImageSize(ring))), 0);
    std::free(again);
    std::free(ring);
    // Deleted, it is drawn and written again.
    ASSERT_TRUE(DeleteFile(path.c_str()));
    std::free(GetHueRingBitmap(128, 128));
    if (std::system("convert -version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    FILE* p = popen(("convert 'bmp:" + path + "[1x1+120+63]' txt:- 2>/dev/null").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
        text += buf;
    pclose(p);
    EXPECT_NE(text.find("#FF0000"), std::string::npos) << text;
}

// Without a program folder the cache would be a file of the working
// folder, which is the user's: the ring is drawn and nothing is written.
TEST_F(ColorWheelTest, NoCacheWithoutAProgramFolder)
{
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    ProgramFolder[0] = 0;
    DIB* ring = GetHueRingBitmap(64, 64);
    EXPECT_NE(ring, nullptr);
    std::free(ring);
    FILE* f = std::fopen("zelko1.dat", "rb");
    EXPECT_EQ(f, nullptr);
    if (f)
        std::fclose(f);
    ASSERT_EQ(chdir(here), 0);
}

TEST_F(ColorWheelTest, WindowShowsTheRingAndFollowsPicks)
{
    NotifyCount = 0;
    HWND w = CreateColorWheel(parent, 10, 10, 138, 138, Notify, 0, 0, 0);
    ASSERT_NE(w, nullptr);
    ZkAutoPump();
    ZkSurface* s = ZkAutoCapture(w, FALSE);
    EXPECT_EQ(ZkAutoPixel(s, 120, 63), 0xFF0000u);
    EXPECT_EQ(ZkAutoPixel(s, 64, 7), 0x7FFF00u);
    ZkAutoFreeSurface(s);

    // A ring pick on black first makes the colour visible, then takes the hue.
    ZkAutoClick(w, 64, 8, ZK_LEFT, 0);
    ZkAutoPump();
    double h, sat, v;
    ASSERT_EQ(GetWheelColor(w, &h, &sat, &v), 1);
    EXPECT_NEAR(h, kPi / 2, 1e-12);
    EXPECT_EQ(sat, 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(NotifyCount, 1);
    EXPECT_NEAR(Notified[0], kPi / 2, 1e-12);

    // A square pick: saturation falls to the right, value to the bottom.
    ZkAutoClick(w, 64, 80, ZK_LEFT, 0);
    ZkAutoPump();
    GetWheelColor(w, &h, &sat, &v);
    EXPECT_NEAR(h, kPi / 2, 1e-12);
    EXPECT_NEAR(sat, 1 - 33.0 / 65, 1e-12);
    EXPECT_NEAR(v, 1 - 49.0 / 65, 1e-12);
    EXPECT_EQ(NotifyCount, 2);

    // A drag in the square follows the mouse, clamped to the square.
    ZkAutoDrag(w, 64, 64, 120, 20, ZK_LEFT, 4, 0);
    ZkAutoPump();
    GetWheelColor(w, &h, &sat, &v);
    EXPECT_EQ(sat, 0);
    EXPECT_EQ(v, 1);

    // Set from outside: no notification, and the square shows the new hue.
    const int before = NotifyCount;
    SetWheelColor(w, 0, 1, 1);
    ZkAutoPump();
    EXPECT_EQ(NotifyCount, before);
    s = ZkAutoCapture(w, FALSE);
    EXPECT_EQ(ZkAutoPixel(s, 31, 32), 0xF70000u);  // stored row 95
    ZkAutoFreeSurface(s);
    DestroyWindow(w);
    EXPECT_EQ(GetWheelColor(w, &h, &sat, &v), 0);
}

}  // namespace colorwheel_test
