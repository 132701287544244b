// Stretching, block copies and the reductions of 24-bit pictures to palette
// indices, checked against values worked out by hand from the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/display.h"

namespace dibpixels_test {

namespace {

// A picture with its row table, both freed at the end of the test.
struct Pic {
    Pic(int w, int h, int bits) : dib(CreateDIB(w, h, bits)), rows(CreateDIBRowTable(dib)) {}
    ~Pic()
    {
        std::free(rows);
        std::free(dib);
    }
    DIB* dib;
    uint8_t** rows;
};

void Fill24(Pic& p, int r, int g, int b)
{
    FillDIB24(p.dib, uint8_t(r), uint8_t(g), uint8_t(b));
}

struct Output {
    Output() { testing::internal::CaptureStdout(); }
    std::string Text() { return testing::internal::GetCapturedStdout(); }
};

}  // namespace

TEST(DIBPixels, StretchStepsAndRoundsHalvesAway)
{
    Pic src(4, 4, 8), dst(8, 8, 8);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            src.rows[y][x] = uint8_t(10 * y + x);
    const DIBRectD from = {0, 0, 3, 3};
    const DIBRect to = {0, 0, 7, 7};
    StretchDIB(src.dib, src.rows, dst.dib, dst.rows, &from, &to);
    // Step 3/7: sums 0, .43, .86, 1.29, 1.71, 2.14, 2.57, 3.
    const int take[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            ASSERT_EQ(dst.rows[y][x], 10 * take[y] + take[x]) << x << "," << y;

    // Mirrored: the source's first row lands on the target's last.
    InvertStretchDIB(src.dib, src.rows, dst.dib, dst.rows, &from, &to);
    for (int y = 0; y < 8; y++)
        EXPECT_EQ(dst.rows[7 - y][7], 10 * take[y] + 3);

    // Halves go away from zero: step 0.5 from 0 gives 0, 1 (0.5), 1, 2 (1.5).
    Pic wide(4, 1, 8);
    const DIBRectD half = {0, 0, 1.5, 0};
    const DIBRect four = {0, 0, 3, 0};
    StretchDIB(src.dib, src.rows, wide.dib, wide.rows, &half, &four);
    EXPECT_EQ(wide.rows[0][0], 0);
    EXPECT_EQ(wide.rows[0][1], 1);
    EXPECT_EQ(wide.rows[0][2], 1);
    EXPECT_EQ(wide.rows[0][3], 2);
}

TEST(DIBPixels, StretchCutsOnlyTheRowOutOfBoundsAndRefusesOtherDepths)
{
    Pic src(2, 2, 8), dst(4, 2, 8), deep(4, 2, 24);
    src.rows[0][0] = 1, src.rows[0][1] = 2, src.rows[1][0] = 3, src.rows[1][1] = 4;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++)
            dst.rows[y][x] = 99;
    // Columns 0, 1, 2, 3 of the source: the last two are outside.
    const DIBRectD from = {0, 0, 3, 1};
    const DIBRect to = {0, 0, 3, 1};
    Output out;
    StretchDIB(src.dib, src.rows, dst.dib, dst.rows, &from, &to);
    EXPECT_EQ(out.Text(), "StretchDIB() source out of bounds  2 0   w = 2 h = 2\n"
                          "StretchDIB() source out of bounds  2 1   w = 2 h = 2\n");
    const int want[2][4] = {{1, 2, 99, 99}, {3, 4, 99, 99}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(dst.rows[y][x], want[y][x]);

    // A one-pixel target takes the source's first column and row.
    const DIBRectD one_from = {1, 1, 1.9, 1.9};
    const DIBRect one = {2, 0, 2, 0};
    StretchDIB(src.dib, src.rows, dst.dib, dst.rows, &one_from, &one);
    EXPECT_EQ(dst.rows[0][2], 4);

    // A target rectangle reaching outside the target writes only inside.
    const DIBRect over = {-2, -1, 5, 2};
    StretchDIB(src.dib, src.rows, dst.dib, dst.rows, &from, &over);

    Output quiet;
    StretchDIB(src.dib, src.rows, deep.dib, deep.rows, &from, &to);
    EXPECT_EQ(quiet.Text(), "");
}

// Targets wider than any screen step along each row instead of using the
// column table; both ways give the same pixels and messages.
TEST(DIBPixels, StretchOfVeryWideTargets)
{
    Pic src(2, 2, 8);
    src.rows[0][0] = 7, src.rows[0][1] = 9, src.rows[1][0] = 7, src.rows[1][1] = 9;
    for (int width : {8000, 9000}) {
        Pic dst(width, 1, 8);
        const DIBRectD from = {0, 0, 1, 0};
        const DIBRect to = {0, 0, width - 1, 0};
        StretchDIB(src.dib, src.rows, dst.dib, dst.rows, &from, &to);
        int changes = 0;
        for (int x = 1; x < width; x++)
            changes += dst.rows[0][x] != dst.rows[0][x - 1];
        EXPECT_EQ(dst.rows[0][0], 7) << width;
        EXPECT_EQ(dst.rows[0][width - 1], 9) << width;
        EXPECT_EQ(changes, 1) << width;
        EXPECT_NEAR(std::count(dst.rows[0], dst.rows[0] + width, 7), width / 2, 1) << width;
        // Columns past the source: the row is cut at the first of them.
        const DIBRectD past = {0, 1, 2, 1};
        Output out;
        StretchDIB(src.dib, src.rows, dst.dib, dst.rows, &past, &to);
        EXPECT_EQ(out.Text(), "StretchDIB() source out of bounds  2 1   w = 2 h = 2\n") << width;
    }
}

TEST(DIBPixels, BlitCopiesStoredRowsAndRefusesOutOfBounds)
{
    Pic a(4, 3, 24), b(4, 3, 24), grey(4, 3, 8);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            SetDIBPixel24(b.dib, x, y, uint8_t(x), uint8_t(y), 7);
    // Up to the right edge copies.
    EXPECT_EQ(DIBBlt(a.dib, 1, 1, 3, 2, b.dib, 0, 0), 2);
    uint8_t r, g, bl;
    GetDIBPixel(a.dib, 3, 2, &r, &g, &bl);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(bl, 7);
    GetDIBPixel(a.dib, 0, 0, &r, &g, &bl);
    EXPECT_EQ(bl, 0);

    const std::string oob =
        "DIBBlt - blit request is out of bounds - DIBBlt doesn't do clipping.\n";
    const struct { int tx, ty, w, h, sx, sy; const char* text; } cases[] = {
        {1, 0, 4, 1, 0, 0, oob.c_str()},   // one column too many
        {0, 0, -1, 1, 0, 0, oob.c_str()},  // negative width
        {0, 0, 1, -2, 0, 0, oob.c_str()},  // negative height
        {0, 3, 1, 1, 0, 0, oob.c_str()},   // target row outside
        {0, 0, 2, 1, 3, 0, oob.c_str()},   // source columns outside
        {0, 0, 1, 2, 0, 2, oob.c_str()},   // source rows outside
        {0, 0, 0, 1, 9, 9, ""},            // nothing to copy
        {2147483647, 0, 1, 1, 0, 0, oob.c_str()},
    };
    for (const auto& c : cases) {
        Output out;
        EXPECT_EQ(DIBBlt(a.dib, c.tx, c.ty, c.w, c.h, b.dib, c.sx, c.sy), 0);
        EXPECT_EQ(out.Text(), c.text) << c.tx << " " << c.w;
    }
    Output out;
    EXPECT_EQ(DIBBlt(grey.dib, 0, 0, 1, 1, b.dib, 0, 0), 0);
    EXPECT_EQ(out.Text(), "Can only DIBBlt between 24 bit DIBs right now.\n");
}

TEST(DIBPixels, WidenKeepsThePictureAndFillsTheRest)
{
    Pic p(2, 2, 24), grey(2, 2, 8);
    Fill24(p, 10, 20, 30);
    for (int colour = 0; colour < 2; colour++) {
        DIB* w = WidenDIB24(p.dib, 3, uint8_t(colour ? 200 : 0), 0, 0);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(GetDIBWidth(w), 5);
        EXPECT_EQ(GetDIBHeight(w), 2);
        uint8_t r, g, b;
        GetDIBPixel(w, 1, 1, &r, &g, &b);
        EXPECT_EQ(r, 10);
        EXPECT_EQ(b, 30);
        GetDIBPixel(w, 4, 0, &r, &g, &b);
        EXPECT_EQ(r, colour ? 200 : 0);
        std::free(w);
    }
    EXPECT_EQ(WidenDIB24(grey.dib, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(WidenDIB24(p.dib, 2147483647, 1, 1, 1), nullptr);
}

// Index of one colour at one place through each reduction.
static int Reduce(void (*fn)(const DIB*, uint8_t**, DIB*, uint8_t**, const DIBRect*), int r,
                  int g, int b, int x = 0, int y = 0)
{
    Pic src(8, 8, 24), dst(8, 8, 8);
    Fill24(src, r, g, b);
    const DIBRect all = {0, 0, 7, 7};
    fn(src.dib, src.rows, dst.dib, dst.rows, &all);
    return dst.rows[y][x];
}

TEST(DIBPixels, ReductionsOfTheHandWorkedColours)
{
    PaletteBase = 10;
    const int a = 10;
    // Greys: rounded in two rules, truncated in the dithered one.
    EXPECT_EQ(Reduce(GrayScaleDIBRect, 200, 200, 200), a + 49);
    EXPECT_EQ(Reduce(GrayOrderedDitherDIBRect, 200, 200, 200), a + 49);
    EXPECT_EQ(Reduce(GrayQuantizeDIBRect, 200, 200, 200), a + 49);
    EXPECT_EQ(Reduce(GrayScaleDIBRect, 3, 3, 3), a + 1);
    EXPECT_EQ(Reduce(GrayOrderedDitherDIBRect, 3, 3, 3), a + 0);
    EXPECT_EQ(Reduce(GrayQuantizeDIBRect, 3, 3, 3), a + 1);
    // The grey ramp's rule averages a colour.
    EXPECT_EQ(Reduce(GrayScaleDIBRect, 255, 0, 0), a + 21);

    EXPECT_EQ(Reduce(GrayQuantizeDIBRect, 128, 0, 0), 1);
    EXPECT_EQ(Reduce(GrayQuantizeDIBRect, 0, 128, 128), 6);
    EXPECT_EQ(Reduce(GrayQuantizeDIBRect, 128, 128, 128), a + 32);
    EXPECT_EQ(Reduce(GrayQuantizeDIBRect, 128, 0, 1), a + 114);

    // Every matrix place: 255 and 0 are the cube's ends; 128 has e = 130;
    // (100, 0, 0) in the five-level rule has e = 185.
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            const int t = DitherMatrix[(y % 8) * 8 + x % 8];
            EXPECT_EQ(Reduce(OrderedDitherDIBRect, 255, 0, 128, x, y),
                      a + 36 * 5 + (t >= 130 ? 2 : 3));
            EXPECT_EQ(Reduce(GrayOrderedDitherDIBRect, 100, 0, 0, x, y),
                      a + 64 + 25 * (t < 185 ? 2 : 1));
        }
}

TEST(DIBPixels, ReductionFrameWarnsPerRowAndRefusesDepths)
{
    PaletteBase = 10;
    Pic src(3, 2, 24), dst(3, 2, 8), small(2, 2, 8), src8(3, 2, 8);
    Fill24(src, 255, 255, 255);
    const DIBRect past = {0, 0, 3, 1};  // one column past the right edge
    Output out;
    GrayScaleDIBRect(src.dib, src.rows, dst.dib, dst.rows, &past);
    EXPECT_EQ(out.Text(), "Warning! GrayScaleDIBRect X out of bounds!\n"
                          "Warning! GrayScaleDIBRect X out of bounds!\n");
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(dst.rows[y][x], 10 + 63);

    const DIBRect below = {0, 1, 0, 2};
    Output rows;
    GrayQuantizeDIBRect(src.dib, src.rows, dst.dib, dst.rows, &below);
    OrderedDitherDIBRect(src.dib, src.rows, dst.dib, dst.rows, &below);
    EXPECT_EQ(rows.Text(), "Warning! GrayQuantizeDIBRect Y out of bounds!\n"
                           "Warning! DitherScaleDIBRect Y out of bounds!\n");

    const DIBRect all = {0, 0, 2, 1};
    Output depth;
    GrayScaleDIBRect(src8.dib, src8.rows, dst.dib, dst.rows, &all);
    OrderedDitherDIBRect(src8.dib, src8.rows, dst.dib, dst.rows, &all);
    GrayOrderedDitherDIBRect(src8.dib, src8.rows, dst.dib, dst.rows, &all);
    GrayQuantizeDIBRect(src8.dib, src8.rows, dst.dib, dst.rows, &all);
    GrayScaleDIBRect(src.dib, src.rows, small.dib, small.rows, &all);  // sizes differ: silent
    EXPECT_EQ(depth.Text(), "Called GrayScaleDIBRect with wrong color depth in bitmaps.\n"
                            "Called OrderedDitherDIBRect with wrong color depth in bitmaps.\n"
                            "Called GrayOrderedDitherDIBRect with wrong color depth in bitmaps.\n");
}

TEST(DIBPixels, GrayIndicesOfPalettedPicturesAndSwatches)
{
    PaletteBase = 10;
    DisplayBitDepth = 24;
    Pic src(2, 1, 8), dst(2, 1, 8);
    uint8_t* table = reinterpret_cast<uint8_t*>(src.dib) + 40;
    table[4 * 5 + 2] = 255;  // entry 5 pure red: (255 / 3) x 63 / 255 = 21
    table[4 * 6 + 0] = 200, table[4 * 6 + 1] = 200, table[4 * 6 + 2] = 200;
    src.rows[0][0] = 5;
    src.rows[0][1] = 6;
    DIBToGrayIndices(src.dib, src.rows, dst.dib, dst.rows);
    EXPECT_EQ(dst.rows[0][0], 10 + 21);
    EXPECT_EQ(dst.rows[0][1], 10 + 49);  // 200 x 63 / 255 = 49.4, truncated

    DIB* swatch = CreateColorSwatchDIB(8, 8, 255, 0, 0);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(GetDIBBitCount(swatch), 8);
    uint8_t r, g, b;
    GetDIBPixel(swatch, 3, 5, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    std::free(swatch);
}

}  // namespace dibpixels_test
