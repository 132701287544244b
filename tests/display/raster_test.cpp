// The back-buffer rasteriser: every line drawn into a plain 8-bit picture
// and compared with the closed form of the line rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/linetable/linetable.h"

namespace raster_test {

namespace {

// A viewport record over a plain buffer, as the rasteriser sees a back buffer.
struct Canvas {
    Canvas(int w, int h) : pixels(size_t(GetDibRowBytes8(w)) * h, 0)
    {
        vp.width = w;
        vp.height = h;
        vp.stride = GetDibRowBytes8(w);
        vp.bits = pixels.data();
        for (int y = 0; y < h; y++)
            rows.push_back(pixels.data() + size_t(y) * vp.stride);
        vp.rows = rows.data();
        SetDrawViewport(&vp);
    }
    uint8_t At(int x, int y) const { return pixels[size_t(y) * vp.stride + x]; }
    void Clear() { std::fill(pixels.begin(), pixels.end(), 0); }
    std::set<std::pair<int, int>> Written() const
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < vp.height; y++)
            for (int x = 0; x < vp.stride; x++)
                if (At(x, y))
                    out.insert({x, y});
        return out;
    }
    Viewport vp = {};
    std::vector<uint8_t> pixels;
    std::vector<uint8_t*> rows;
};

struct Table {
    Table() { EXPECT_EQ(BuildShortLineTable(), 1); }
    ~Table() { FreeShortLineTable(); }
};

// The rule, written independently of the rasteriser: pixel k of a segment
// lies k steps along the longer axis and round(k s / l), a half rounded
// toward the end, along the shorter one.
std::set<std::pair<int, int>> RulePixels(int x0, int y0, int x1, int y1)
{
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    const int l = std::max(dx, dy), s = std::min(dx, dy);
    std::set<std::pair<int, int>> out;
    for (int k = 0; k <= l; k++) {
        const int m = l == 0 ? 0 : (2 * s * k + l) / (2 * l);
        out.insert(dx >= dy ? std::make_pair(x0 + sx * k, y0 + sy * m)
                            : std::make_pair(x0 + sx * m, y0 + sy * k));
    }
    return out;
}

ScreenSegment Seg(int x0, int y0, int x1, int y1)
{
    return ScreenSegment{int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1)};
}

}  // namespace

// Every |dx|, |dy| up to 50 in every direction: the rule's pixels, end points
// included, max(|dx|, |dy|) + 1 bytes and all inside the segment's box.
// Lines under 45 go through the table; with the table taken away the same
// lines go through the loop, which must give the same bytes.
TEST(Rasteriser, ExhaustiveLinesFollowTheRule)
{
    Table t;
    Canvas c(128, 128);
    ShortLineRoutine** rows = ShortLineRows;
    for (int dy = -50; dy <= 50; dy++)
        for (int dx = -50; dx <= 50; dx++) {
            const int x0 = 60, y0 = 60, x1 = x0 + dx, y1 = y0 + dy;
            const auto want = RulePixels(x0, y0, x1, y1);
            for (int through_loop = 0; through_loop < 2; through_loop++) {
                ShortLineRows = through_loop ? nullptr : rows;
                c.Clear();
                SetDrawColor(0x1FF);
                const ScreenSegment s = Seg(x0, y0, x1, y1);
                DrawDibLine(&s);
                const auto got = c.Written();
                ASSERT_EQ(got, want) << "dx=" << dx << " dy=" << dy << " loop=" << through_loop;
                ASSERT_EQ(int(got.size()), std::max(std::abs(dx), std::abs(dy)) + 1);
                for (const auto& p : got) {
                    ASSERT_GE(p.first, std::min(x0, x1));
                    ASSERT_LE(p.first, std::max(x0, x1));
                    ASSERT_GE(p.second, std::min(y0, y1));
                    ASSERT_LE(p.second, std::max(y0, y1));
                    ASSERT_EQ(c.At(p.first, p.second), 0xFF);
                }
            }
        }
    ShortLineRows = rows;
}

// Long lines of every slope across a picture wider than 2560 pixels.
TEST(Rasteriser, LongLinesOnAWidePicture)
{
    Table t;
    Canvas c(2600, 300);
    SetDrawColor(7);
    const struct { int x0, y0, x1, y1; } cases[] = {
        {0, 0, 2599, 299}, {2599, 0, 0, 299}, {5, 299, 2590, 3}, {1000, 10, 1000, 290},
        {2599, 150, 0, 150}, {100, 0, 399, 299}, {0, 0, 45, 3}, {44, 44, 0, 0}};
    for (const auto& k : cases) {
        c.Clear();
        const ScreenSegment s = Seg(k.x0, k.y0, k.x1, k.y1);
        DrawDibLine(&s);
        EXPECT_EQ(c.Written(), RulePixels(k.x0, k.y0, k.x1, k.y1))
            << k.x0 << "," << k.y0 << " -> " << k.x1 << "," << k.y1;
    }
}

// Direction matters where the rounding meets a half.
TEST(Rasteriser, DirectionPicksTheTiePixels)
{
    Table t;
    Canvas c(8, 8);
    SetDrawColor(1);
    const ScreenSegment back = Seg(2, 1, 0, 0);
    DrawDibLine(&back);
    EXPECT_EQ(c.Written(), (std::set<std::pair<int, int>>{{2, 1}, {1, 0}, {0, 0}}));
    c.Clear();
    const ScreenSegment fwd = Seg(0, 0, 2, 1);
    DrawDibLine(&fwd);
    EXPECT_EQ(c.Written(), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}}));
}

// A segment with an end outside the target is not drawn at all: the table's
// routines check nothing, so this test is what keeps them inside the buffer.
TEST(Rasteriser, SegmentsLeavingTheTargetAreDropped)
{
    Table t;
    Canvas c(16, 16);
    SetDrawColor(3);
    const ScreenSegment cases[] = {Seg(-1, 0, 5, 5), Seg(0, 0, 16, 3), Seg(3, 3, 3, 16),
                                   Seg(0, -40, 0, 0), Seg(15, 15, 200, 15)};
    for (const auto& s : cases) {
        DrawDibLine(&s);
        DrawDibLineWide(&s);
        DrawDibLineSimple(&s);
        DrawDibLineDDA(&s);
    }
    EXPECT_TRUE(c.Written().empty());
    const ScreenSegment corner = Seg(15, 15, 0, 0);
    DrawDibLine(&corner);
    EXPECT_EQ(c.Written().size(), 16u);
}

TEST(Rasteriser, PointsAndMarkers)
{
    Canvas c(20, 20);
    SetDrawColor(5);
    PlotDibPixel(ScreenPixel{4, 7});
    EXPECT_EQ(c.At(4, 7), 5);
    EXPECT_EQ(c.Written().size(), 1u);
    c.Clear();
    // A margin of 3 on every side: x = 2 draws nothing, x = 3 draws.
    DrawDibPointMarker(ScreenPixel{2, 10});
    DrawDibPointMarker(ScreenPixel{10, 17});
    EXPECT_TRUE(c.Written().empty());
    DrawDibPointMarker(ScreenPixel{3, 10});
    EXPECT_EQ(c.Written().size(), 25u);
    EXPECT_EQ(c.At(1, 8), 5);
    EXPECT_EQ(c.At(5, 12), 5);
    EXPECT_EQ(c.At(3, 10), 255);
    EXPECT_EQ(c.At(2, 9), 255);
}

// The variants: which end pixels they write and where the second pixel of a
// wide line goes.
TEST(Rasteriser, LineVariants)
{
    Canvas c(32, 32);
    SetDrawColor(9);
    using P = std::set<std::pair<int, int>>;
    const ScreenSegment horiz = Seg(2, 5, 5, 5);
    DrawDibLineWide(&horiz);
    EXPECT_EQ(c.Written(), (P{{2, 5}, {3, 5}, {4, 5}, {5, 5}, {2, 6}, {3, 6}, {4, 6}, {5, 6}}));
    c.Clear();
    // On the top row a horizontal wide line has no row above to widen into.
    const ScreenSegment top = Seg(0, 31, 2, 31);
    DrawDibLineWide(&top);
    EXPECT_EQ(c.Written(), (P{{0, 31}, {1, 31}, {2, 31}}));
    c.Clear();
    // The general walk of the wide and simple lines leaves the end pixel out.
    const ScreenSegment steep = Seg(0, 0, 1, 3);
    DrawDibLineWide(&steep);
    EXPECT_EQ(c.Written(), (P{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}}));
    c.Clear();
    DrawDibLineSimple(&steep);
    EXPECT_EQ(c.Written(), (P{{0, 0}, {0, 1}, {1, 2}}));
    c.Clear();
    const ScreenSegment diag = Seg(3, 3, 5, 5);
    DrawDibLineSimple(&diag);
    EXPECT_EQ(c.Written(), (P{{3, 3}, {4, 4}, {5, 5}}));
    c.Clear();
    // In a rectangle: pixels outside it are skipped, diagonals lose their end.
    const RECT r = {3, 0, 10, 31};
    const ScreenSegment across = Seg(0, 2, 12, 2);
    DrawDibLineInRect(&across, &r);
    EXPECT_EQ(c.Written().size(), 8u);
    c.Clear();
    DrawDibLineInRect(&diag, &r);
    EXPECT_EQ(c.Written(), (P{{3, 3}, {4, 4}}));
    c.Clear();
    const ScreenSegment left = Seg(0, 0, 2, 9);
    DrawDibLineInRect(&left, &r);  // both ends left of the rectangle
    EXPECT_TRUE(c.Written().empty());
    DrawDibLineWideInRect(&across, &r);
    EXPECT_EQ(c.Written(), (P{{3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {10, 2},
                              {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}, {10, 3}}));
}

TEST(Rasteriser, DDALine)
{
    ASSERT_EQ(InitReciprocalTable(), 1);
    EXPECT_EQ(ReciprocalTable[1], 65536);
    EXPECT_EQ(ReciprocalTable[3], 21845);
    EXPECT_EQ(ReciprocalTable[2399], 27);
    EXPECT_EQ(ReciprocalTable[2560], 25);
    EXPECT_EQ(FixMul(3 << 16, 1 << 15), 3 << 15);
    EXPECT_EQ(FixMul(-65536, 32768), -32768);
    Canvas c(16, 16);
    SetDrawColor(2);
    const ScreenSegment dot = Seg(4, 4, 4, 4);
    DrawDibLineDDA(&dot);
    EXPECT_TRUE(c.Written().empty());
    const ScreenSegment s = Seg(0, 0, 4, 2);
    DrawDibLineDDA(&s);
    using P = std::set<std::pair<int, int>>;
    EXPECT_EQ(c.Written(), (P{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    FreeReciprocalTable();
}

}  // namespace raster_test
