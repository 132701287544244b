// Lines, shapes, fills and ROP2 modes on 8-bit and 32-bit DIB sections.
#include "gdi_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace gdi_draw_test {

// A line covers its start pixel and not its end pixel, in every octant. The
// base walk from (0,0) towards (5,2) is mirrored and transposed into the
// other seven octants.
TEST(GdiDraw, LinesInAllOctants) {
    const int base[5][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    const struct { int sx, sy; bool swap; } octants[] = {
        {1, 1, false}, {1, 1, true}, {-1, 1, true}, {-1, 1, false},
        {-1, -1, false}, {-1, -1, true}, {1, -1, true}, {1, -1, false}};
    for (const auto& o : octants) {
        TestPic pic(21, 21, 8);
        pic.Fill(255);
        int ex = 5, ey = 2;
        if (o.swap) std::swap(ex, ey);
        MoveToEx(pic.dc, 10, 10, nullptr);
        ASSERT_TRUE(LineTo(pic.dc, 10 + o.sx * ex, 10 + o.sy * ey));
        std::set<std::pair<int, int>> want;
        for (const auto& b : base) {
            int dx = b[0], dy = b[1];
            if (o.swap) std::swap(dx, dy);
            want.insert({10 + o.sx * dx, 10 + o.sy * dy});
        }
        for (int y = 0; y < 21; y++)
            for (int x = 0; x < 21; x++)
                EXPECT_EQ(pic.At(x, y), want.count({x, y}) ? 0u : 255u)
                    << "octant " << o.sx << "," << o.sy << "," << o.swap << " at " << x << "," << y;
        POINT cur;
        GetCurrentPositionEx(pic.dc, &cur);
        EXPECT_EQ(cur.x, 10 + o.sx * ex);
    }
}

TEST(GdiDraw, StraightAndEmptyLines) {
    TestPic pic(6, 4, 8);
    pic.Fill(255);
    MoveToEx(pic.dc, 1, 0, nullptr);
    LineTo(pic.dc, 5, 0);   // x 1..4
    MoveToEx(pic.dc, 0, 3, nullptr);
    LineTo(pic.dc, 0, 1);   // y 3, 2
    MoveToEx(pic.dc, 3, 2, nullptr);
    LineTo(pic.dc, 3, 2);   // nothing
    EXPECT_EQ(pic.Map(255, 0), ".####.|......|#.....|#.....");
    const POINT pts[] = {{5, 3}, {3, 3}, {3, 1}};
    Polyline(pic.dc, pts, 3);  // (5,3) (4,3) (3,3) (3,2); (3,1) is the end
    EXPECT_EQ(pic.Map(255, 0), ".####.|......|#..#..|#..###");
}

// Rectangle: pen outline on the edge pixels, brush inside, right and bottom
// edges excluded; without a pen the fill is one pixel smaller each way.
TEST(GdiDraw, RectangleEdgesAndFill) {
    TestPic pic(8, 6, 8);
    pic.Fill(255);
    SelectObject(pic.dc, GetStockObject(GRAY_BRUSH));
    Rectangle(pic.dc, 1, 1, 6, 5);
    EXPECT_EQ(pic.Map(255, 0, 128), "........|.#####..|.#ooo#..|.#ooo#..|.#####..|........");
    pic.Fill(255);
    SelectObject(pic.dc, GetStockObject(NULL_PEN));
    Rectangle(pic.dc, 6, 5, 1, 1);  // corners given the other way round
    EXPECT_EQ(pic.Map(255, 0, 128), "........|.oooo...|.oooo...|.oooo...|........|........");
}

TEST(GdiDraw, FillFrameInvertAndClip) {
    TestPic pic(6, 4, 8);
    pic.Fill(255);
    RECT r = {1, 1, 4, 3};
    FillRect(pic.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(pic.Map(255, 0), "......|.###..|.###..|......");
    RECT all = {0, 0, 6, 4};
    InvertRect(pic.dc, &all);
    EXPECT_EQ(pic.Map(0, 255), "......|.###..|.###..|......");
    pic.Fill(255);
    FrameRect(pic.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(pic.Map(255, 0), "######|#....#|#....#|######");
    // A system colour index + 1 stands for that colour's brush.
    pic.Fill(255);
    IntersectClipRect(pic.dc, 2, 1, 4, 3);
    FillRect(pic.dc, &all, (HBRUSH)(uintptr_t)(COLOR_BTNSHADOW + 1));
    EXPECT_EQ(pic.Map(255, 0, GetRValue(GetSysColor(COLOR_BTNSHADOW))), "......|..oo..|..oo..|......");
    EXPECT_EQ(GetPixel(pic.dc, 0, 0), CLR_INVALID);  // outside the clip
    SelectClipRgn(pic.dc, nullptr);
    EXPECT_EQ(GetPixel(pic.dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(pic.dc, 6, 0), CLR_INVALID);
    // The nearest grey of (10, 10, 12) is 11.
    EXPECT_EQ(SetPixel(pic.dc, 5, 3, RGB(10, 10, 12)), RGB(11, 11, 11));
    EXPECT_EQ(pic.At(5, 3), 11u);
}

// ROP2 modes work on the target's pixel values: on an 8-bit target R2_NOT
// inverts the index bits, R2_XORPEN combines indices.
TEST(GdiDraw, Rop2OnIndexedAndTrueColour) {
    TestPic p8(4, 1, 8);
    p8.Fill(0x0F);
    SetROP2(p8.dc, R2_NOT);
    MoveToEx(p8.dc, 0, 0, nullptr);
    LineTo(p8.dc, 3, 0);
    EXPECT_EQ(p8.At(0, 0), 0xF0u);
    EXPECT_EQ(p8.At(2, 0), 0xF0u);
    EXPECT_EQ(p8.At(3, 0), 0x0Fu);
    p8.Fill(5);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(3, 3, 3));  // index 3 of the grey ramp
    HGDIOBJ old = SelectObject(p8.dc, pen);
    SetROP2(p8.dc, R2_XORPEN);
    SetPixel(p8.dc, 3, 0, RGB(5, 5, 5));
    MoveToEx(p8.dc, 0, 0, nullptr);
    LineTo(p8.dc, 3, 0);
    EXPECT_EQ(p8.At(0, 0), 6u);
    EXPECT_EQ(p8.At(3, 0), 5u);
    SelectObject(p8.dc, old);
    DeleteObject(pen);

    const struct { int mode; uint32_t dst, want; } cases[] = {
        {R2_XORPEN, 0x0000FF, 0xFF00FF},
        {R2_NOTXORPEN, 0x0000FF, 0x00FF00},
        {R2_MERGEPEN, 0x00FF00, 0xFFFF00},
        {R2_MASKPEN, 0xFF00FF, 0xFF0000},
        {R2_NOT, 0x123456, 0xEDCBA9},
        {R2_NOTCOPYPEN, 0x123456, 0x00FFFF},
        {R2_NOP, 0x123456, 0x123456},
        {R2_BLACK, 0x123456, 0x000000},
        {R2_WHITE, 0x123456, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        TestPic p32(2, 1, 32);
        p32.Fill(c.dst);
        HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        HGDIOBJ o = SelectObject(p32.dc, red);
        SetROP2(p32.dc, c.mode);
        MoveToEx(p32.dc, 0, 0, nullptr);
        LineTo(p32.dc, 1, 0);
        EXPECT_EQ(p32.At(0, 0), c.want) << "mode " << c.mode;
        EXPECT_EQ(p32.At(1, 0), c.dst) << "mode " << c.mode;
        SelectObject(p32.dc, o);
        DeleteObject(red);
    }
}

// XOR shapes touch each pixel once, so drawing twice restores the picture
// and a filled polygon with pen and brush of one colour is solid.
TEST(GdiDraw, XorShapesTouchEachPixelOnce) {
    TestPic pic(8, 8, 32);
    pic.Fill(0);
    SelectObject(pic.dc, GetStockObject(WHITE_PEN));
    SelectObject(pic.dc, GetStockObject(WHITE_BRUSH));
    SetROP2(pic.dc, R2_XORPEN);
    const POINT sq[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    Polygon(pic.dc, sq, 4);
    EXPECT_EQ(pic.Map(0, 0xFFFFFF),
              "........|.#####..|.#####..|.#####..|.#####..|.#####..|........|........");
    Polygon(pic.dc, sq, 4);
    Rectangle(pic.dc, 0, 0, 7, 6);
    Rectangle(pic.dc, 0, 0, 7, 6);
    Ellipse(pic.dc, 0, 1, 8, 6);
    std::string once = pic.Map(0, 0xFFFFFF);
    Ellipse(pic.dc, 0, 1, 8, 6);
    EXPECT_EQ(pic.Map(0, 0xFFFFFF),
              "........|........|........|........|........|........|........|........");
    // The ellipse is symmetric, inside its box, filled at the centre and
    // leaves the box corners alone.
    const std::string rows = once;
    for (int y = 1; y < 6; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(rows[y * 9 + x], rows[y * 9 + 7 - x]) << x << "," << y;
    for (int x = 0; x < 8; x++) {
        EXPECT_EQ(rows[1 * 9 + x], rows[5 * 9 + x]);
        EXPECT_EQ(rows[0 * 9 + x], '.');
        EXPECT_EQ(rows[6 * 9 + x], '.');
    }
    EXPECT_EQ(rows[3 * 9 + 3], '#');
    EXPECT_EQ(rows[1 * 9 + 0], '.');
    EXPECT_EQ(rows[3 * 9 + 0], '#');
}

TEST(GdiDraw, BadHandlesFail) {
    EXPECT_FALSE(LineTo(nullptr, 1, 1));
    int not_a_dc = 0;
    EXPECT_FALSE(Rectangle((HDC)&not_a_dc, 0, 0, 1, 1));
    EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
    TestPic pic(2, 2, 8);
    EXPECT_EQ(SelectObject(pic.dc, (HGDIOBJ)&pic), nullptr);
    const POINT one[] = {{0, 0}};
    EXPECT_FALSE(Polyline(pic.dc, one, 1));
}

// Shapes reaching far outside the picture draw their visible part and cost
// no more than that part.
TEST(GdiDraw, FarOutsideCoordinates) {
    TestPic pic(4, 3, 8);
    pic.Fill(255);
    MoveToEx(pic.dc, -1000000000, 1, nullptr);
    LineTo(pic.dc, 1000000000, 1);
    EXPECT_EQ(pic.Map(255, 0), "....|####|....");
    pic.Fill(255);
    SelectObject(pic.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(pic.dc, -2000000000, -2000000000, 2000000000, 2000000000);
    EXPECT_EQ(pic.Map(255, 0), "####|####|####");
    pic.Fill(255);
    const POINT tri[] = {{-2000000000, -5}, {2000000000, -5}, {0, 2000000000}};
    Polygon(pic.dc, tri, 3);
    EXPECT_EQ(pic.Map(255, 0), "####|####|####");
}

// DIBINDEX writes an index as it is; PALETTEINDEX takes the colour of the
// DC's palette entry.
TEST(GdiDraw, IndexColours) {
    TestPic p8(2, 1, 8);
    const RGBQUAD same = {77, 77, 77, 0};
    SetDIBColorTable(p8.dc, 78, 1, &same);  // entries 77 and 78 now match
    SetPixel(p8.dc, 0, 0, DIBINDEX(78));
    SetPixel(p8.dc, 1, 0, RGB(77, 77, 77));
    EXPECT_EQ(p8.At(0, 0), 78u);
    EXPECT_EQ(p8.At(1, 0), 77u);  // the nearest entry: the lower index

    TestPic p32(1, 1, 32);
    struct {
        WORD ver, n;
        PALETTEENTRY e[2];
    } lp = {0x300, 2, {{1, 2, 3, 0}, {200, 100, 50, 0}}};
    HPALETTE pal = CreatePalette((const LOGPALETTE*)&lp);
    SelectPalette(p32.dc, pal, FALSE);
    HBRUSH br = CreateSolidBrush(PALETTEINDEX(1));
    RECT r = {0, 0, 1, 1};
    FillRect(p32.dc, &r, br);
    EXPECT_EQ(p32.At(0, 0), 0xC86432u);
    DeleteObject(br);
    SelectPalette(p32.dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    DeleteObject(pal);
}

// Filled spans of every kind of length (long ones are copied in doubling
// blocks) cover exactly their columns, on a true-colour picture.
TEST(GdiDraw, LongFilledSpansCoverExactlyTheirColumns) {
    const int W = 1300;
    TestPic p(W, 1, 32);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    for (int len : {1, 15, 16, 17, 31, 63, 64, 65, 100, 127, 1000, 1281}) {
        p.Fill(0x123456);
        const int x0 = 7;
        RECT r = {x0, 0, x0 + len, 1};
        FillRect(p.dc, &r, red);
        for (int x = 0; x < W; x++)
            ASSERT_EQ(p.At(x, 0), x >= x0 && x < x0 + len ? 0xFF0000u : 0x123456u)
                << "length " << len << ", column " << x;
    }
    DeleteObject(red);
}

}  // namespace gdi_draw_test
