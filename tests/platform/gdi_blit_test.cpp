// Bitmaps, colour tables, DIB rows and blits between formats.
#include "gdi_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gdi_blit_test {

static void SetTable(TestPic& pic, int start, std::vector<RGBQUAD> colors)
{
    ASSERT_EQ(SetDIBColorTable(pic.dc, start, (UINT)colors.size(), colors.data()), colors.size());
}

// An 8-bit DIB section's indices reach a 32-bit target through its colour
// table, bottom-up rows landing the right way up.
TEST(GdiBlit, IndexedToTrueColourThroughTable) {
    TestPic src(4, 2, 8, /*top_down=*/false);
    SetTable(src, 0, {{0, 0, 0, 0}, {0, 0, 255, 0}, {255, 128, 0, 0}, {30, 20, 10, 0}});
    const uint8_t rows[2][4] = {{1, 2, 3, 0}, {3, 3, 1, 2}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++) src.Row(y)[x] = rows[y][x];
    TestPic dst(6, 4, 32);
    dst.Fill(0x777777);
    ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 4, 2, src.dc, 0, 0, SRCCOPY));
    const uint32_t rgb[4] = {0x000000, 0xFF0000, 0x0080FF, 0x0A141E};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) {
            bool in = x >= 1 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(dst.At(x, y), in ? rgb[rows[y - 1][x - 1]] : 0x777777u) << x << "," << y;
        }
}

// Between two indexed pictures with one colour table the indices are copied
// as they are, even where two entries hold the same colour; with another
// table each pixel becomes the nearest entry.
TEST(GdiBlit, IndexedToIndexed) {
    TestPic a(3, 1, 8), b(3, 1, 8), c(3, 1, 8);
    SetTable(a, 200, {{7, 7, 7, 0}});
    SetTable(b, 200, {{7, 7, 7, 0}});
    a.Row(0)[0] = 200;
    a.Row(0)[1] = 7;
    a.Row(0)[2] = 9;
    BitBlt(b.dc, 0, 0, 3, 1, a.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(b.At(0, 0), 200u);
    EXPECT_EQ(b.At(1, 0), 7u);
    BitBlt(c.dc, 0, 0, 3, 1, a.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(c.At(0, 0), 7u);
    EXPECT_EQ(c.At(2, 0), 9u);
}

// StretchDIBits: packed bottom-up bits, source origin at the lower left,
// nearest-pixel scaling, colour tables as RGB or as palette indices.
TEST(GdiBlit, StretchDIBits) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[4];
    } bi = {};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = 2;
    bi.h.biHeight = 2;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = 8;
    bi.h.biClrUsed = 4;
    bi.colors[0] = {0, 0, 0xFF, 0};
    bi.colors[1] = {0, 0xFF, 0, 0};
    bi.colors[2] = {0xFF, 0, 0, 0};
    bi.colors[3] = {0x11, 0x22, 0x33, 0};
    // Stored row 0 is the bottom: A B; the top row is C D.
    const uint8_t bits[8] = {0, 1, 0, 0, 2, 3, 0, 0};
    const BITMAPINFO* bmi = (const BITMAPINFO*)&bi;
    TestPic dst(4, 4, 32);
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 2);
    const uint32_t C = 0x0000FF, D = 0x332211, A = 0xFF0000, B = 0x00FF00;
    const uint32_t want[4][4] = {{C, C, D, D}, {C, C, D, D}, {A, A, B, B}, {A, A, B, B}};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(dst.At(x, y), want[y][x]) << x << "," << y;
    // ys = 1 from the bottom: only the top row C D.
    dst.Fill(0);
    StretchDIBits(dst.dc, 0, 0, 2, 1, 0, 1, 2, 1, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), C);
    EXPECT_EQ(dst.At(1, 0), D);
    EXPECT_EQ(dst.At(0, 1), 0u);

    // The table as 16-bit indices into the DC's palette.
    struct {
        WORD ver, n;
        PALETTEENTRY e[2];
    } lp = {0x300, 2, {{1, 2, 3, 0}, {200, 100, 50, 0}}};
    HPALETTE pal = CreatePalette((const LOGPALETTE*)&lp);
    HPALETTE oldpal = SelectPalette(dst.dc, pal, FALSE);
    const WORD idx[4] = {1, 0, 1, 1};
    std::memcpy(bi.colors, idx, sizeof idx);
    StretchDIBits(dst.dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, bmi, DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(dst.At(0, 1), 0xC86432u);  // index 0 -> palette entry 1
    EXPECT_EQ(dst.At(1, 1), 0x010203u);  // index 1 -> palette entry 0
    SelectPalette(dst.dc, oldpal, FALSE);
    DeleteObject(pal);
}

// Rows written with SetDIBits come back from GetDIBits unchanged; with no
// buffer GetDIBits describes the bitmap.
TEST(GdiBlit, DIBitsRoundTrip) {
    TestPic screen(1, 1, 32);
    HBITMAP bm = CreateCompatibleBitmap(screen.dc, 3, 2);
    ASSERT_NE(bm, nullptr);
    BITMAP info = {};
    ASSERT_EQ(GetObject(bm, sizeof info, &info), (int)sizeof info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmBits, nullptr);

    std::vector<uint8_t> mem(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    BITMAPINFO* bmi = (BITMAPINFO*)mem.data();
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_EQ(GetDIBits(screen.dc, bm, 0, 0, nullptr, bmi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(bmi->bmiHeader.biWidth, 3);
    EXPECT_EQ(bmi->bmiHeader.biHeight, 2);
    EXPECT_EQ(bmi->bmiHeader.biBitCount, 32);
    EXPECT_EQ(bmi->bmiHeader.biSizeImage, 24u);

    bmi->bmiHeader.biBitCount = 24;
    bmi->bmiHeader.biCompression = BI_RGB;
    const uint8_t in[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0,
                            255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    EXPECT_EQ(SetDIBits(screen.dc, bm, 0, 2, in, bmi, DIB_RGB_COLORS), 2);
    uint8_t out[24] = {};
    EXPECT_EQ(GetDIBits(screen.dc, bm, 0, 2, out, bmi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(bmi->bmiHeader.biSizeImage, 24u);
    EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
    // Bottom-up: the first stored row is the bitmap's lower row.
    HDC mdc = CreateCompatibleDC(screen.dc);
    HGDIOBJ old = SelectObject(mdc, bm);
    EXPECT_EQ(GetPixel(mdc, 0, 1), RGB(3, 2, 1));
    EXPECT_EQ(GetPixel(mdc, 2, 0), RGB(255, 0, 0));
    SelectObject(mdc, old);
    DeleteDC(mdc);

    // Into 8 bits: a colour table comes with the rows, pure red is in it.
    bmi->bmiHeader.biBitCount = 8;
    uint8_t idx[8] = {};
    EXPECT_EQ(GetDIBits(screen.dc, bm, 0, 2, idx, bmi, DIB_RGB_COLORS), 2);
    const RGBQUAD& red = bmi->bmiColors[idx[4 + 2]];
    EXPECT_EQ(red.rgbRed, 255);
    EXPECT_EQ(red.rgbGreen, 0);
    EXPECT_EQ(red.rgbBlue, 0);
    DeleteObject(bm);
}

TEST(GdiBlit, RasterOperations) {
    const struct { DWORD rop; uint32_t dst, src, want; } cases[] = {
        {SRCCOPY, 0x00FF00, 0x123456, 0x123456},  {SRCINVERT, 0x00FF00, 0x0F0F0F, 0x0FF00F},
        {SRCAND, 0x00FFFF, 0xFF00FF, 0x0000FF},   {SRCPAINT, 0x0000F0, 0xF0000F, 0xF000FF},
        {NOTSRCCOPY, 0x000000, 0x123456, 0xEDCBA9}, {DSTINVERT, 0x123456, 0, 0xEDCBA9},
        {SRCERASE, 0x0F0F0F, 0xFF00FF, 0xF000F0}, {BLACKNESS, 0x123456, 0, 0},
        {WHITENESS, 0x123456, 0, 0xFFFFFF},       {PATCOPY, 0x123456, 0, 0x808080},
        {PATINVERT, 0x0000FF, 0, 0x80807F},
    };
    for (const auto& c : cases) {
        TestPic s(2, 1, 32), d(2, 1, 32);
        s.Fill(c.src);
        d.Fill(c.dst);
        SelectObject(d.dc, GetStockObject(GRAY_BRUSH));
        BitBlt(d.dc, 0, 0, 1, 1, s.dc, 0, 0, c.rop);
        EXPECT_EQ(d.At(0, 0), c.want) << std::hex << c.rop;
        EXPECT_EQ(d.At(1, 0), c.dst) << std::hex << c.rop;
    }
    // On 8 bits the operations work on indices.
    TestPic p(3, 1, 8);
    p.Fill(0x3C);
    PatBlt(p.dc, 0, 0, 1, 1, DSTINVERT);
    PatBlt(p.dc, 1, 0, 1, 1, BLACKNESS);
    PatBlt(p.dc, 2, 0, 1, 1, WHITENESS);
    EXPECT_EQ(p.At(0, 0), 0xC3u);
    EXPECT_EQ(p.At(1, 0), 0u);
    EXPECT_EQ(p.At(2, 0), 0xFFu);
    EXPECT_FALSE(PatBlt(p.dc, 0, 0, 1, 1, SRCCOPY));  // needs a source
}

// A blit within one picture reads every source pixel before writing; a
// negative width mirrors.
TEST(GdiBlit, OverlapAndMirror) {
    TestPic p(8, 1, 8);
    for (int x = 0; x < 8; x++) p.Row(0)[x] = (uint8_t)x;
    BitBlt(p.dc, 1, 0, 7, 1, p.dc, 0, 0, SRCCOPY);
    const uint8_t shifted[8] = {0, 0, 1, 2, 3, 4, 5, 6};
    for (int x = 0; x < 8; x++) EXPECT_EQ(p.At(x, 0), shifted[x]) << x;
    TestPic m(4, 1, 8);
    StretchBlt(m.dc, 0, 0, 4, 1, p.dc, 7, 0, -4, 1, SRCCOPY);
    const uint8_t mirrored[4] = {5, 4, 3, 2};  // source columns 3..6, right to left
    for (int x = 0; x < 4; x++) EXPECT_EQ(m.At(x, 0), mirrored[x]) << x;
}

// Headers that describe what we cannot draw (or would overflow) are refused.
TEST(GdiBlit, BadHeadersAreRefused) {
    const struct { const char* what; void (*spoil)(BITMAPINFOHEADER*); } cases[] = {
        {"size", [](BITMAPINFOHEADER* h) { h->biSize = 12; }},
        {"width", [](BITMAPINFOHEADER* h) { h->biWidth = 0; }},
        {"height", [](BITMAPINFOHEADER* h) { h->biHeight = 0; }},
        {"planes", [](BITMAPINFOHEADER* h) { h->biPlanes = 2; }},
        {"bit count", [](BITMAPINFOHEADER* h) { h->biBitCount = 7; }},
        {"compression", [](BITMAPINFOHEADER* h) { h->biCompression = BI_RLE8; }},
        {"colours", [](BITMAPINFOHEADER* h) { h->biClrUsed = 257; }},
        {"huge", [](BITMAPINFOHEADER* h) { h->biWidth = 0x7FFFFFFF; h->biHeight = 0x7FFFFFFF; }},
    };
    TestPic dst(2, 2, 32);
    for (const auto& c : cases) {
        std::vector<uint8_t> mem(sizeof(BITMAPINFOHEADER) + 1024);
        BITMAPINFO* bmi = (BITMAPINFO*)mem.data();
        bmi->bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
        c.spoil(&bmi->bmiHeader);
        void* bits = (void*)1;
        EXPECT_EQ(CreateDIBSection(dst.dc, bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << c.what;
        EXPECT_EQ(bits, nullptr) << c.what;
        uint8_t px[16] = {};
        EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 2, 2, 0, 0, 2, 2, px, bmi, DIB_RGB_COLORS, SRCCOPY), 0)
            << c.what;
    }
}

TEST(GdiBlit, DibSectionDescribesItself) {
    TestPic p(5, 3, 8, false);
    DIBSECTION ds = {};
    ASSERT_EQ(GetObject(p.bmp, sizeof ds, &ds), (int)sizeof ds);
    EXPECT_EQ(ds.dsBm.bmBits, p.bits);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 8);
    EXPECT_EQ(ds.dsBmih.biHeight, 3);
    EXPECT_EQ(ds.dsBmih.biBitCount, 8);
    RGBQUAD q[2] = {};
    EXPECT_EQ(GetDIBColorTable(p.dc, 254, 5, q), 2u);
    EXPECT_EQ(q[1].rgbRed, 255);
    // A bitmap deleted while selected stays usable until deselected.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 2, 2);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_EQ(SetPixel(dc, 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    SelectObject(dc, old);
    EXPECT_EQ(GetObject(bm, sizeof(BITMAP), nullptr), 0);  // freed now
    DeleteDC(dc);
}

TEST(GdiBlit, Palettes) {
    struct {
        WORD ver, n;
        PALETTEENTRY e[4];
    } lp = {0x300, 4, {{0, 0, 0, 0}, {255, 0, 0, PC_RESERVED}, {250, 0, 0, 0}, {0, 0, 255, PC_NOCOLLAPSE}}};
    HPALETTE pal = CreatePalette((const LOGPALETTE*)&lp);
    ASSERT_NE(pal, nullptr);
    const struct { COLORREF c; UINT want; } cases[] = {
        {RGB(0, 0, 0), 0}, {RGB(254, 0, 0), 1}, {RGB(251, 0, 0), 2}, {RGB(0, 0, 200), 3},
        {RGB(100, 100, 100), 0}};
    for (const auto& c : cases) EXPECT_EQ(GetNearestPaletteIndex(pal, c.c), c.want) << std::hex << c.c;
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 4u);
    const PALETTEENTRY grey[2] = {{9, 9, 9, PC_RESERVED}, {8, 8, 8, 0}};
    EXPECT_TRUE(AnimatePalette(pal, 1, 2, grey));
    PALETTEENTRY out[4];
    EXPECT_EQ(GetPaletteEntries(pal, 0, 9, out), 4u);
    EXPECT_EQ(out[1].peRed, 9);
    EXPECT_EQ(out[2].peRed, 250);  // not reserved: unchanged
    EXPECT_EQ(SetPaletteEntries((HPALETTE)GetStockObject(DEFAULT_PALETTE), 0, 1, grey), 0u);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    DeleteObject(pal);
}

// Each pixel format reads its two left pixels right: bit and nibble order,
// 5-5-5 and 5-6-5 words, blue-green-red bytes.
TEST(GdiBlit, PixelFormats) {
    const struct {
        WORD bpp;
        DWORD compression;
        DWORD masks[3];
        uint8_t row[8];
        uint32_t left, right;
    } cases[] = {
        {1, BI_RGB, {}, {0x40}, 0x000000, 0xFFFFFF},
        {4, BI_RGB, {}, {0x0F}, 0x000000, 0xFFFFFF},
        {16, BI_RGB, {}, {0x00, 0x7C, 0x1F, 0x00}, 0xFF0000, 0x0000FF},
        {16, BI_BITFIELDS, {0xF800, 0x07E0, 0x1F}, {0xE0, 0x07, 0x00, 0xF8}, 0x00FF00, 0xFF0000},
        {24, BI_RGB, {}, {1, 2, 3, 4, 5, 6}, 0x030201, 0x060504},
        {32, BI_RGB, {}, {1, 2, 3, 0xFF, 4, 5, 6, 0}, 0x030201, 0x060504},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> mem(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        BITMAPINFO* bmi = (BITMAPINFO*)mem.data();
        bmi->bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 1, 1, c.bpp, c.compression, 0, 0, 0, 0, 0};
        if (c.compression == BI_BITFIELDS)
            std::memcpy(bmi->bmiColors, c.masks, sizeof c.masks);
        else if (c.bpp <= 8)
            for (int i = 0; i < (1 << c.bpp); i++) {
                BYTE g = (BYTE)(i * 255 / ((1 << c.bpp) - 1));
                bmi->bmiColors[i] = RGBQUAD{g, g, g, 0};
            }
        TestPic dst(2, 1, 32);
        ASSERT_EQ(StretchDIBits(dst.dc, 0, 0, 2, 1, 0, 0, 2, 1, c.row, bmi, DIB_RGB_COLORS, SRCCOPY), 1)
            << c.bpp;
        EXPECT_EQ(dst.At(0, 0), c.left) << c.bpp << " " << c.compression;
        EXPECT_EQ(dst.At(1, 0), c.right) << c.bpp << " " << c.compression;
    }
}

// Between 24- and 32-bit pictures each pixel keeps its colour, from a
// source offset into a target offset, bottom-up padded rows included; the
// 32-bit target's top byte stays clear.
TEST(GdiBlit, TrueColourBetweenDepths) {
    TestPic p24(5, 3, 24, /*top_down=*/false), p32(6, 4, 32), back(5, 3, 24);
    auto colour = [](int x, int y) { return uint32_t(0x10 * x + 1) << 16 | uint32_t(0x20 * y + 2) << 8 | 0x33u; };
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) {
            uint8_t* px = p24.Row(y) + 3 * x;
            const uint32_t c = colour(x, y);
            px[0] = uint8_t(c), px[1] = uint8_t(c >> 8), px[2] = uint8_t(c >> 16);
        }
    p32.Fill(0xFF777777);
    ASSERT_TRUE(BitBlt(p32.dc, 2, 1, 4, 3, p24.dc, 1, 0, SRCCOPY));
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) {
            const bool in = x >= 2 && y >= 1;
            EXPECT_EQ(p32.At(x, y), in ? colour(x - 1, y - 1) : 0x777777u) << x << "," << y;
            if (in) {
                EXPECT_EQ(p32.Row(y)[4 * x + 3], 0) << x << "," << y;
            }
        }
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 4, 3, p32.dc, 2, 1, SRCCOPY));
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(back.At(x, y), colour(x + 1, y)) << x << "," << y;
}

// SetDIBitsToDevice with a block of scan lines: only the rows the block
// holds are drawn, each where it lies in the whole picture.
TEST(GdiBlit, SetDIBitsToDeviceBand) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[4];
    } bi = {};
    bi.h = {sizeof(BITMAPINFOHEADER), 1, 4, 1, 8, BI_RGB, 0, 0, 0, 4, 0};
    bi.colors[1] = {0, 0, 255, 0};
    bi.colors[2] = {0, 255, 0, 0};
    const uint8_t band[8] = {1, 0, 0, 0, 2, 0, 0, 0};  // scan lines 1 and 2
    TestPic dst(1, 4, 32);
    dst.Fill(0x777777);
    EXPECT_EQ(SetDIBitsToDevice(dst.dc, 0, 0, 1, 4, 0, 0, 1, 2, band, (const BITMAPINFO*)&bi,
                                DIB_RGB_COLORS), 2);
    // Bottom-up: scan line 1 is the third row from the top, scan line 2 the second.
    const uint32_t want[4] = {0x777777, 0x00FF00, 0xFF0000, 0x777777};
    for (int y = 0; y < 4; y++) EXPECT_EQ(dst.At(0, y), want[y]) << y;
}

static long MinorFaults()
{
    rusage u = {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// A large bitmap made again at the size of one just freed reuses its pages:
// it starts cleared like a new one, without a page fault on each of its
// pages. A forked copy of the program does not inherit the freed pages and
// makes its own.
TEST(GdiBlit, LargeBitmapMadeAgainReusesPages) {
    constexpr int kSide = 512;  // 1 MB: 256 pages
    const size_t bytes = size_t(kSide) * kSide * 4;
    { TestPic warm(kSide, kSide, 32); }  // the picture's size freed once before measuring
    long faults = 0;
    {
        TestPic first(kSide, kSide, 32);
        ASSERT_NE(first.bits, nullptr);
        std::memset(first.bits, 0xAB, bytes);
    }
    {
        const long before = MinorFaults();
        TestPic again(kSide, kSide, 32);
        ASSERT_NE(again.bits, nullptr);
        size_t nonzero = 0;
        for (size_t i = 0; i < bytes; i++) nonzero += again.bits[i] != 0;
        std::memset(again.bits, 0xCD, bytes);
        faults = MinorFaults() - before;
        EXPECT_EQ(nonzero, 0u);
    }
    EXPECT_LT(faults, 32) << "a fresh mapping faults on each of its 256 pages";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TestPic child(kSide, kSide, 32);
        bool clear = child.bits != nullptr;
        for (size_t i = 0; clear && i < bytes; i++) clear = child.bits[i] == 0;
        if (clear) std::memset(child.bits, 0x11, bytes);
        _exit(clear ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace gdi_blit_test
