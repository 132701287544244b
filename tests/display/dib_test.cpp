// Pictures in memory and BMP files: sizes, pixel access, fills, copies, the
// flood fill, round trips through files and crafted files that must be
// refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "support/support.h"

namespace dib_test {

namespace {

// Checks pictures held as one heap block, and the BMP files made from them. The block is a 40-byte
// header, a colour table of four-byte entries and pixel rows padded to four bytes; the tests poke
// at these offsets directly, so a change of layout must be followed here. Owned frees a block when
// its scope ends, also when a failed ASSERT leaves the test early. For damaged files, a good one
// is written, fetched with ReadBytes, altered in memory, partly through PutU32, and stored again
// with WriteBytes before the reader sees it.
struct Owned {
    explicit Owned(DIB* d) : dib(d) {}
    // Freeing null is allowed, so an Owned may hold the result of a refused call.
    ~Owned() { std::free(dib); }
    DIB* dib;
};

// A failed ASSERT returns from this helper only, and the calling test goes on. Opening with "wb"
// empties an existing file, so a path can be reused without bytes left over from a longer one.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())  // an empty vector's data() may be null
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The characters are converted to uint8_t so that bytes above 127 compare as positive numbers.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    const std::string s = zktest::ReadFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Stores the value low byte first, as BMP headers need it: 108 becomes 6C 00 00 00. The four bytes
// from `at` must already exist, since the vector is not grown.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

TEST(DIB, SizesAndBitCountMapping)
{
    // A requested depth is mapped to 1, 4, 8 or 24 bits: here 0 gives 1, 2 gives 4, 16 gives 24
    // and 32 gives 8. Rows are rounded up to four bytes, so 10 pixels of 24 bits take 30 bytes and
    // a stride of 32.
    const struct { int w, h, req, bits, stride, colors, total; } cases[] = {
        {3, 2, 24, 24, 12, 0, 64},      {5, 1, 1, 1, 4, 2, 40 + 8 + 4},
        {10, 3, 32, 8, 12, 256, 40 + 1024 + 36},
        {10, 3, 16, 24, 32, 0, 40 + 96}, {10, 3, 2, 4, 8, 16, 40 + 64 + 24},
        {9, 2, 0, 1, 4, 2, 40 + 8 + 8},  {101, 1, 8, 8, 104, 256, 40 + 1024 + 104}};
    for (const auto& c : cases) {
        Owned d(CreateDIB(c.w, c.h, c.req));
        ASSERT_NE(d.dib, nullptr);
        EXPECT_EQ(GetDIBBitCount(d.dib), c.bits) << c.w << "x" << c.h << "@" << c.req;
        EXPECT_EQ(GetDIBStride(d.dib), c.stride);
        EXPECT_EQ(GetDIBColorCount(d.dib), c.colors);
        EXPECT_EQ(GetDIBTotalSize(d.dib), c.total);
        EXPECT_EQ(GetDIBImageSize(d.dib), c.stride * c.h);
        EXPECT_EQ(GetDIBBits(d.dib), reinterpret_cast<uint8_t*>(d.dib) + 40 + 4 * c.colors);
        EXPECT_EQ(d.dib->biSize, 40u);
        EXPECT_EQ(d.dib->biPlanes, 1);
        // A new picture leaves this field at 0, so its pixel size has to come from
        // GetDIBImageSize.
        EXPECT_EQ(d.dib->biSizeImage, 0u);
    }
    EXPECT_EQ(CreateDIB(0, 10, 8), nullptr);
    EXPECT_EQ(CreateDIB(10, 0, 8), nullptr);
    EXPECT_EQ(CreateDIB(-3, 10, 8), nullptr);
    // A block beyond what an int can size is refused, not wrapped.
    EXPECT_EQ(CreateDIB(100000, 100000, 24), nullptr);
    // A row needs about 6.4e9 bytes, and times 0x60000000 rows that is about 1.04e19, more than a
    // signed 64-bit number holds. A check made after the multiplication could see a wrapped value.
    EXPECT_EQ(CreateDIB(0x7FFFFFFF, 0x60000000, 24), nullptr);
    EXPECT_EQ(GetDibRowBytes8(101), 104);
}

TEST(DIB, RowsFlipsAndPixels)
{
    Owned d(CreateDIB(8, 10, 4));
    ASSERT_NE(d.dib, nullptr);
    int row = 0;
    // The flip is height - 1 - row, here 10 - 1 - 0 = 9, so applying it twice gives the first row
    // back.
    EXPECT_EQ(FlipDIBRow(d.dib, &row), 1);
    EXPECT_EQ(row, 9);
    FlipDIBRow(d.dib, &row);
    EXPECT_EQ(row, 0);
    DIBRect r = {1, 2, 5, 7};
    // Top and bottom change roles so that top stays the smaller one: 9 - 7 = 2 and 9 - 2 = 7.
    FlipDIBRect(d.dib, &r);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.bottom, 7);
    EXPECT_EQ(r.left, 1);
    DIBRectD rd = {0.5, 0.0, 2.0, 3.5};
    FlipDIBRectD(d.dib, &rd);
    // The same rule on fractions: 9 - 3.5 = 5.5 becomes the top and 9 - 0 = 9 the bottom.
    EXPECT_DOUBLE_EQ(rd.top, 5.5);
    EXPECT_DOUBLE_EQ(rd.bottom, 9.0);

    // 4 bits: the high nibble is the left pixel.
    uint8_t* table = reinterpret_cast<uint8_t*>(d.dib) + 40;
    // Table entries are stored blue, green, red and a spare byte, so offset 2 is red and offset 1
    // is green.
    table[4 * 5 + 2] = 50;   // entry 5 red
    table[4 * 10 + 1] = 100; // entry 10 green
    // The table is a separate allocation of pointers into the picture. It is freed on its own and
    // is of no use once the picture is gone.
    uint8_t** rows = CreateDIBRowTable(d.dib);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[3], GetDIBBits(d.dib) + 3 * GetDIBStride(d.dib));
    rows[3][0] = 0x5A;
    uint8_t red = 1, green = 1, blue = 1;
    EXPECT_EQ(GetDIBRowPixel(d.dib, rows[3], 0, &red, &green, &blue), 1);
    EXPECT_EQ(red, 50);
    EXPECT_EQ(green, 0);
    EXPECT_EQ(GetDIBPixel(d.dib, 1, 3, &red, &green, &blue), 1);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(green, 100);
    // The value 7 is a marker: a read outside the picture must answer 0 and leave the caller's
    // variables as they were.
    red = green = blue = 7;
    EXPECT_EQ(GetDIBPixel(d.dib, 8, 3, &red, &green, &blue), 0);
    EXPECT_EQ(GetDIBPixel(d.dib, 0, 10, &red, &green, &blue), 0);
    EXPECT_EQ(GetDIBPixel(d.dib, -1, 3, &red, &green, &blue), 0);
    EXPECT_EQ(red, 7);
    EXPECT_EQ(IsInsideDIB(d.dib, 7, 9), 1);
    EXPECT_EQ(IsInsideDIB(d.dib, 7, 10), 0);
    std::free(rows);

    // 1 bit: bit 7 is the leftmost pixel.
    Owned m(CreateDIB(9, 1, 1));
    uint8_t* mt = reinterpret_cast<uint8_t*>(m.dib) + 40;
    mt[4 + 0] = 255;  // entry 1 blue
    // Byte 1 of the row starts at pixel 8, so 0x80 sets just that pixel. Pixel 7 is the last bit
    // of byte 0 and still refers to entry 0, which is black.
    GetDIBBits(m.dib)[1] = 0x80;
    EXPECT_EQ(GetDIBPixel(m.dib, 8, 0, &red, &green, &blue), 1);
    EXPECT_EQ(blue, 255);
    EXPECT_EQ(GetDIBPixel(m.dib, 7, 0, &red, &green, &blue), 1);
    EXPECT_EQ(blue, 0);

    // 24 bits store blue, green, red.
    Owned t(CreateDIB(3, 2, 24));
    SetDIBPixel24(t.dib, 2, 1, 10, 20, 30);
    SetDIBPixel24(t.dib, 3, 1, 1, 1, 1);  // outside: nothing
    // Three pixels take 9 bytes, padded to 12, so row 1 starts at 12 and its pixel 2 lies 6 bytes
    // further on.
    const uint8_t* p = GetDIBBits(t.dib) + 12 + 6;
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
    EXPECT_EQ(GetDIBPixel(t.dib, 2, 1, &red, &green, &blue), 1);
    EXPECT_EQ(red, 10);
    EXPECT_EQ(blue, 30);
    SetDIBPixel24(d.dib, 1, 1, 1, 1, 1);  // a 4-bit picture is left alone
    EXPECT_EQ(GetDIBBits(d.dib)[GetDIBStride(d.dib)], 0);
}

TEST(DIB, ColorTableCopies)
{
    Owned d(CreateDIB(4, 4, 8));
    // The table now holds 16-bit palette indices in place of colours. Entry 200 sits at byte 400,
    // and the 256 entries end at byte 512, so byte 600 keeps its old 0.
    SetDIBPaletteIndices(d.dib);
    const uint8_t* t = reinterpret_cast<uint8_t*>(d.dib) + 40;
    EXPECT_EQ(t[2 * 200], 200);
    EXPECT_EQ(t[2 * 200 + 1], 0);
    EXPECT_EQ(t[600], 0);
    // The caller's buffer must have room for the whole table, 256 entries of four bytes.
    std::vector<uint8_t> saved(1024, 0x33);
    SaveDIBColorTable(d.dib, saved.data());
    EXPECT_EQ(saved[2 * 7], 7);
    std::vector<uint8_t> other(1024, 0x44);
    RestoreDIBColorTable(d.dib, other.data());
    EXPECT_EQ(t[1023], 0x44);
    // Only 256-colour pictures take part.
    Owned small(CreateDIB(4, 4, 4));
    std::vector<uint8_t> untouched(1024, 0x55);
    SaveDIBColorTable(small.dib, untouched.data());
    EXPECT_EQ(untouched[0], 0x55);
}

TEST(DIB, FillsCopiesAndConversion)
{
    Owned d(CreateDIB(5, 4, 24));
    FillDIB24(d.dib, 1, 2, 3);
    uint8_t r, g, b;
    GetDIBPixel(d.dib, 4, 3, &r, &g, &b);
    // Packs the three components into one number so that one comparison covers them all; 1, 2, 3
    // gives 10203.
    EXPECT_EQ(r * 10000 + g * 100 + b, 10203);
    const DIBRect rect = {1, 1, 3, 4};  // right and bottom excluded
    SetDIBColorRect(d.dib, &rect, 9, 9, 9);
    GetDIBPixel(d.dib, 2, 3, &r, &g, &b);
    EXPECT_EQ(r, 9);
    GetDIBPixel(d.dib, 3, 3, &r, &g, &b);
    EXPECT_EQ(r, 1);
    GetDIBPixel(d.dib, 1, 0, &r, &g, &b);
    EXPECT_EQ(r, 1);
    // Out of bounds: nothing filled.
    const DIBRect bad = {0, 0, 6, 4};
    // The right edge 6 lies beyond the width 5. The fill is dropped as a whole and not cut to fit,
    // so even pixel 0, 0 keeps its colour.
    SetDIBColorRect(d.dib, &bad, 7, 7, 7);
    GetDIBPixel(d.dib, 0, 0, &r, &g, &b);
    EXPECT_EQ(r, 1);

    // A copy of an 8-bit picture keeps the indices but not the colours.
    Owned e(CreateDIB(3, 3, 8));
    uint8_t* et = reinterpret_cast<uint8_t*>(e.dib) + 40;
    et[4 * 6 + 2] = 200;
    // Three 8-bit pixels are padded to a stride of 4, so byte 4 is the first pixel of row 1. The
    // conversion below must find it at 0, 1 with the red of entry 6.
    GetDIBBits(e.dib)[4] = 6;
    Owned copy(DuplicateDIB(e.dib));
    ASSERT_NE(copy.dib, nullptr);
    EXPECT_EQ(GetDIBBits(copy.dib)[4], 6);
    // Whoever needs the colours in the copy has to carry the table over separately.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(copy.dib)[40 + 4 * 6 + 2], 0);
    EXPECT_EQ(DuplicateDIB(nullptr), nullptr);

    Owned conv(ConvertDIBTo24(e.dib));
    ASSERT_NE(conv.dib, nullptr);
    EXPECT_EQ(GetDIBBitCount(conv.dib), 24);
    GetDIBPixel(conv.dib, 0, 1, &r, &g, &b);
    EXPECT_EQ(r, 200);
    GetDIBPixel(conv.dib, 1, 1, &r, &g, &b);
    EXPECT_EQ(r, 0);
}

TEST(DIB, FloodFill)
{
    // A 1000 x 1000 region, far deeper than any call stack would allow.
    Owned big(CreateDIB(1000, 1000, 24));
    ASSERT_NE(big.dib, nullptr);
    FloodFillDIB(big.dib, 500, 500, 10, 20, 30);
    uint8_t r, g, b;
    for (int y = 0; y < 1000; y += 37)
        for (int x = 0; x < 1000; x += 41) {
            GetDIBPixel(big.dib, x, y, &r, &g, &b);
            ASSERT_EQ(r * 10000 + g * 100 + b, 102030) << x << "," << y;
        }
    // The sampling above ends at column 984, so the far corner is checked by itself.
    GetDIBPixel(big.dib, 999, 999, &r, &g, &b);
    EXPECT_EQ(b, 30);

    // A wall stops the fill; diagonal neighbours do not connect.
    Owned d(CreateDIB(5, 5, 24));
    for (int i = 0; i < 5; i++)
        SetDIBPixel24(d.dib, 2, i, 255, 255, 255);
    SetDIBPixel24(d.dib, 4, 4, 255, 255, 255);
    SetDIBPixel24(d.dib, 3, 3, 255, 255, 255);
    SetDIBPixel24(d.dib, 4, 3, 255, 255, 255);
    SetDIBPixel24(d.dib, 3, 4, 255, 255, 255);
    FloodFillDIB(d.dib, 0, 0, 1, 0, 0);
    GetDIBPixel(d.dib, 1, 4, &r, &g, &b);
    EXPECT_EQ(r, 1);
    // This pixel has the same black as the seed had, but lies behind the white column 2.
    GetDIBPixel(d.dib, 3, 0, &r, &g, &b);
    EXPECT_EQ(r, 0);
    // A seed already in the new colour, or outside, changes nothing.
    const std::vector<uint8_t> before(GetDIBBits(d.dib), GetDIBBits(d.dib) + GetDIBImageSize(d.dib));
    // With old and new colour equal, painting would not tell visited pixels from unvisited ones,
    // so such a seed has to be recognised at the start.
    FloodFillDIB(d.dib, 0, 0, 1, 0, 0);
    FloodFillDIB(d.dib, 5, 0, 9, 9, 9);
    EXPECT_EQ(std::memcmp(before.data(), GetDIBBits(d.dib), before.size()), 0);
}

TEST(DIB, BMPRoundTrip)
{
    zktest::TempDir dir;
    // The widths are chosen so that every row needs padding: 7 bytes become 8, 39 become 40, 3
    // become 4 and 5 become 8.
    const struct { int w, h, bits; } cases[] = {{7, 5, 8}, {13, 3, 24}, {17, 2, 1}, {9, 4, 4}};
    for (const auto& c : cases) {
        Owned d(CreateDIB(c.w, c.h, c.bits));
        uint8_t* bits = GetDIBBits(d.dib);
        // The pattern also runs over the padding bytes, and the comparison after reading expects
        // those back too.
        for (int i = 0; i < GetDIBImageSize(d.dib); i++)
            bits[i] = uint8_t(i * 37 + 11);
        uint8_t* table = reinterpret_cast<uint8_t*>(d.dib) + 40;
        for (int i = 0; i < GetDIBColorTableSize(d.dib); i++)
            table[i] = uint8_t(i * 5);
        const std::string path = dir.path + "/p" + std::to_string(c.bits) + ".bmp";
        ASSERT_EQ(WriteBMPFile(d.dib, path.c_str()), 1);
        const std::vector<uint8_t> file = ReadBytes(path);
        ASSERT_GE(file.size(), 54u);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        const uint32_t offset = file[10] | file[11] << 8 | file[12] << 16 | file[13] << 24;
        // The file header takes 14 bytes and the info header 40, and the colour table follows;
        // with 256 entries that makes 54 + 1024 = 1078.
        EXPECT_EQ(offset, uint32_t(54 + GetDIBColorTableSize(d.dib)));
        if (c.bits == 8) {
            EXPECT_EQ(offset, 1078u);
        }
        EXPECT_EQ(file.size(), size_t(GetDIBTotalSize(d.dib) + 14));

        DIB info;
        EXPECT_EQ(ReadBMPInfoHeader(path.c_str(), &info), 1);
        EXPECT_EQ(info.biWidth, c.w);
        Owned back(ReadBMPFile(path.c_str()));
        ASSERT_NE(back.dib, nullptr);
        EXPECT_EQ(GetDIBWidth(back.dib), c.w);
        EXPECT_EQ(GetDIBHeight(back.dib), c.h);
        EXPECT_EQ(GetDIBBitCount(back.dib), c.bits);
        if (c.bits == 8) {
            EXPECT_EQ(back.dib->biClrUsed, 256u);
        }
        EXPECT_EQ(std::memcmp(GetDIBBits(back.dib), bits, size_t(GetDIBImageSize(d.dib))), 0);
        EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(back.dib) + 40, table,
                              size_t(GetDIBColorTableSize(d.dib))),
                  0);
    }
    EXPECT_EQ(WriteBMPFile(nullptr, (dir.path + "/x.bmp").c_str()), 0);
    Owned d(CreateDIB(2, 2, 24));
    d.dib->biSize = 44;
    EXPECT_EQ(WriteBMPFile(d.dib, (dir.path + "/refused.bmp").c_str()), 0);
    // The refusal must come without leaving a file behind, not even an empty one.
    EXPECT_EQ(std::fopen((dir.path + "/refused.bmp").c_str(), "rb"), nullptr);
    EXPECT_EQ(ReadBMPFile((dir.path + "/missing.bmp").c_str()), nullptr);
}

// Crafted files: each header field that sizes a read is wrong in one way.
// Every one must give a clean null, never a read past the block.
TEST(DIB, CraftedBMPFilesAreRefused)
{
    zktest::TempDir dir;
    Owned d(CreateDIB(16, 16, 8));
    const std::string good = dir.path + "/good.bmp";
    ASSERT_EQ(WriteBMPFile(d.dib, good.c_str()), 1);
    // The good file has 14 + 40 + 1024 + 256 = 1334 bytes, and each case below starts from it.
    const std::vector<uint8_t> base = ReadBytes(good);

    const struct {
        const char* what;
        size_t at;
        uint32_t value;
        int width;  // bytes written at `at`: 1, 2 or 4
    } cases[] = {
        {"second byte not M", 1, 'X', 1},
        {"info header of 108 bytes", 14, 108, 4},
        {"negative width", 18, uint32_t(-16), 4},
        {"zero height", 22, 0, 4},
        {"top-down rows", 22, uint32_t(-16), 4},
        {"huge width", 18, 0x7FFFFFF0u, 4},
        {"huge height", 22, 0x40000000u, 4},
        {"32-bit pixels", 28, 32, 2},
        {"bit count 0", 28, 0, 2},
        {"run-length compressed", 30, 1, 4},
        {"colour count beyond the bit count", 46, 257, 4},
        {"colour count of 2^31", 46, 0x80000000u, 4},
        {"pixel offset beyond the file", 10, 0x7FFFFFFFu, 4},
        {"pixel offset inside the headers", 10, 20, 4},
        {"planes 2", 26, 2, 2},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the altered field the sole reason for the refusal.
        std::vector<uint8_t> bytes = base;
        // Only as many bytes as the field has are written, low byte first. Planes at 26 and bit
        // count at 28 are neighbours of two bytes each, so a four-byte write to one would spill
        // into the next.
        for (int i = 0; i < c.width; i++)
            bytes[c.at + i] = uint8_t(c.value >> (8 * i));
        const std::string path = dir.path + "/crafted.bmp";
        WriteBytes(path, bytes);
        EXPECT_EQ(ReadBMPFile(path.c_str()), nullptr) << c.what;
    }
    // An inflated image size is ignored: exactly the rows are read.
    std::vector<uint8_t> inflated = base;
    PutU32(inflated, 34, 0x7FFFFFFF);
    WriteBytes(dir.path + "/inflated.bmp", inflated);
    Owned ok(ReadBMPFile((dir.path + "/inflated.bmp").c_str()));
    ASSERT_NE(ok.dib, nullptr);
    // The size is worked out anew from the rows, 16 x 16 = 256, and replaces the number in the
    // file.
    EXPECT_EQ(ok.dib->biSizeImage, 256u);
    // Files cut short anywhere.
    for (size_t len : {size_t(0), size_t(13), size_t(30), size_t(53), size_t(600), base.size() - 1}) {
        // The cuts fall one byte before the end of the file header, inside the info header, one
        // byte before its end, inside the colour table and one byte before the last pixel; length
        // 0 is an empty file.
        WriteBytes(dir.path + "/short.bmp", std::vector<uint8_t>(base.begin(), base.begin() + long(len)));
        EXPECT_EQ(ReadBMPFile((dir.path + "/short.bmp").c_str()), nullptr) << len;
    }
    // 24-bit pictures whose width x height passes the range of a 64-bit
    // product: refused from the header, before any size is formed.
    for (uint32_t height : {0x60000000u, 0x7FFFFFFFu, 2u}) {
        std::vector<uint8_t> bytes = base;
        PutU32(bytes, 18, 0x7FFFFFFF);
        // Even height 2 must fail, because a single row of 0x7FFFFFFF pixels needs more than 6.4e9
        // bytes.
        PutU32(bytes, 22, height);
        bytes[28] = 24;
        bytes[29] = 0;
        // Pictures of 24 bits have no colour table here, so the count is cleared and the
        // dimensions alone are left to be refused.
        PutU32(bytes, 46, 0);
        WriteBytes(dir.path + "/wide.bmp", bytes);
        EXPECT_EQ(ReadBMPFile((dir.path + "/wide.bmp").c_str()), nullptr) << height;
    }
    DIB info;
    std::vector<uint8_t> big_info = base;
    PutU32(big_info, 14, 108);
    WriteBytes(dir.path + "/v4.bmp", big_info);
    EXPECT_EQ(ReadBMPInfoHeader((dir.path + "/v4.bmp").c_str(), &info), 0);
}

TEST(DIB, SoundnessOfOutsideBlocks)
{
    Owned d(CreateDIB(10, 10, 8));
    // This is 40 + 1024 + 10 rows of 12 bytes, 1184 in all. That exact size is accepted and one
    // byte less is not.
    const size_t size = size_t(GetDIBTotalSize(d.dib));
    EXPECT_EQ(IsSoundDIB(d.dib, size), 1);
    EXPECT_EQ(IsSoundDIB(d.dib, size - 1), 0);
    // A block of 39 bytes cannot hold the header, so this has to be decided from the size before
    // any field is read.
    EXPECT_EQ(IsSoundDIB(d.dib, 39), 0);
    EXPECT_EQ(IsSoundDIB(nullptr, 5000), 0);
    d.dib->biBitCount = 32;
    // Four times the size leaves ample room, so the refusal can only come from the bit count.
    EXPECT_EQ(IsSoundDIB(d.dib, size * 4), 0);
    d.dib->biBitCount = 8;
    d.dib->biClrUsed = 300;
    EXPECT_EQ(IsSoundDIB(d.dib, size * 4), 0);
    d.dib->biClrUsed = 16;  // a shorter table is fine and needs fewer bytes
    // Sixteen entries take 64 bytes where 256 take 1024, which is 960 fewer.
    EXPECT_EQ(IsSoundDIB(d.dib, size - 960), 1);
    // Width and height whose product passes 64 bits claim no huge block.
    d.dib->biBitCount = 24;
    d.dib->biClrUsed = 0;
    d.dib->biWidth = 0x7FFFFFFF;
    d.dib->biHeight = 0x60000000;
    // No size exceeds SIZE_MAX, so comparing with the block cannot refuse this picture; the
    // dimensions themselves must be found too large.
    EXPECT_EQ(IsSoundDIB(d.dib, SIZE_MAX), 0);
}

}  // namespace dib_test
