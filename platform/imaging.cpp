// imaging.cpp: reading and writing picture files as packed DIBs. BMP, PCX
// and TGA are read and written here; PNG, JPEG and TIFF go through libpng,
// libjpeg and libtiff. Every reader works on the file's bytes in memory and
// checks each size, offset and count before it uses it.
#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/imaging.h"
#include "platform/safefile.h"
#include "platform/system.h"

#if ZK_HAVE_PNG
#include <png.h>
#endif
#if ZK_HAVE_JPEG
#include <jpeglib.h>
#endif
#if ZK_HAVE_TIFF
#include <tiffio.h>
#endif

namespace {

// A picture while it is read or written: 8 bits with a 256-entry colour
// table, or 24 bits (bytes red, green, blue); rows top down, unpadded.
struct Pic {
    // px must hold w * h * bits / 8 bytes, which to_dib and the writers index without checking.
    // alloc sets this up; read_png and read_jpeg do it themselves.
    int w = 0, h = 0, bits = 24;
    uint8_t pal[256][3] = {};  // red, green, blue
    std::vector<uint8_t> px;
};

// Carries a reason out of the readers and writers. ZkImageDecode and ZkImageSave catch it and pass
// why to their caller.
struct Fail {
    std::string why;
};

// Cuts the message to 255 characters and throws, so vectors on the way are freed. The error hooks
// of libpng and libjpeg must not use it, since a C++ exception cannot be relied on to pass through
// C frames; they jump back first.
[[noreturn]] void fail(const char* fmt, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    throw Fail{buf};
}

void check_size(long long w, long long h)
{
    if (w <= 0 || h <= 0) fail("the picture has no pixels (%lld x %lld)", w, h);
    // The sides are tested before the product, so w * h is formed only from values within the side
    // limit.
    if (w > ZK_IMAGE_MAX_SIDE || h > ZK_IMAGE_MAX_SIDE || w * h > ZK_IMAGE_MAX_PIXELS)
        fail("the picture is too large (%lld x %lld)", w, h);
}

// A reader's picture of w x h from a file of n bytes: besides the limits on
// size, the file must be large enough for the picture, so that a small
// crafted file cannot make the reader take much memory before its data
// runs out.
void check_picture(long long w, long long h, size_t n)
{
    check_size(w, h);
    // A fixed allowance plus a number of pixels for each byte of the file. If these were 1000 and
    // 100, a file of 50 bytes could claim up to 6000 pixels.
    if (w * h > ZK_IMAGE_FREE_PIXELS + (long long)ZK_IMAGE_PIXELS_PER_BYTE * (long long)n)
        fail("a picture of %lld x %lld cannot come from a file of %zu bytes", w, h, n);
}

void alloc(Pic& p, int w, int h, int bits)
{
    check_size(w, h);
    p.w = w;
    p.h = h;
    p.bits = bits;
    // The zero fill matters to bmp_rle, which leaves skipped pixels untouched: they come out as
    // colour 0.
    p.px.assign((size_t)w * (size_t)h * (size_t)(bits / 8), 0);
}

void grey_table(Pic& p)
{
    for (int i = 0; i < 256; ++i) p.pal[i][0] = p.pal[i][1] = p.pal[i][2] = (uint8_t)i;
}

// True only if each entry i is the grey of level i, so that pixel values are brightness and the
// table can be dropped. A grey table in another order gives false.
bool is_grey(const Pic& p)
{
    if (p.bits != 8) return false;
    for (int i = 0; i < 256; ++i)
        if (p.pal[i][0] != i || p.pal[i][1] != i || p.pal[i][2] != i) return false;
    return true;
}

// The bytes of a file, read with bounds.
struct Bytes {
    const uint8_t* d;
    size_t n;
    void need(size_t at, size_t len, const char* what) const
    {
        // Written as a subtraction because at + len could wrap around; at > n is tested first so
        // that n - at cannot.
        if (at > n || len > n - at) fail("the file ends inside its %s", what);
    }
    unsigned u8(size_t at) const { need(at, 1, "header"); return d[at]; }
    // Low byte first, whatever the byte order of the machine.
    unsigned u16(size_t at) const { need(at, 2, "header"); return d[at] | (unsigned)d[at + 1] << 8; }
    uint32_t u32(size_t at) const
    {
        need(at, 4, "header");
        // The bytes are widened to uint32_t before the shift: a byte of 0x80 or more shifted by 24
        // would not fit a signed int.
        return d[at] | (uint32_t)d[at + 1] << 8 | (uint32_t)d[at + 2] << 16 | (uint32_t)d[at + 3] << 24;
    }
};

void put16(std::vector<uint8_t>& o, unsigned v)
{
    o.push_back((uint8_t)v);
    o.push_back((uint8_t)(v >> 8));
}

void put32(std::vector<uint8_t>& o, uint32_t v)
{
    // Low half first, so the four bytes come out in little-endian order.
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

// ---- packed DIBs ----

size_t stride_of(int w, int bits) { return (((size_t)w * (size_t)bits + 31) / 32) * 4; }

// Builds header, colour table and rows in one movable global block, which the caller must free.
// Throws Fail when there is no memory.
HGLOBAL to_dib(const Pic& p)
{
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4
    // gives 16 bytes for 15 used.
    size_t stride = stride_of(p.w, p.bits);
    size_t table = p.bits == 8 ? 256 * 4 : 0;
    size_t size = 40 + table + stride * (size_t)p.h;
    // The zeroed block supplies the row padding and the unused fourth byte of each table entry,
    // which are not written below.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!g) fail("out of memory for a %d x %d picture", p.w, p.h);
    uint8_t* b = (uint8_t*)GlobalLock(g);
    BITMAPINFOHEADER bh = {};
    bh.biSize = 40;
    bh.biWidth = p.w;
    bh.biHeight = p.h;
    bh.biPlanes = 1;
    bh.biBitCount = (WORD)p.bits;
    bh.biCompression = BI_RGB;
    bh.biSizeImage = (DWORD)(stride * (size_t)p.h);
    // 3780 pixels a metre is about 96 per inch.
    bh.biXPelsPerMeter = bh.biYPelsPerMeter = 3780;
    std::memcpy(b, &bh, 40);
    if (p.bits == 8)
        for (int i = 0; i < 256; ++i) {
            // DIB tables and pixels are in the order blue, green, red, the reverse of Pic.
            b[40 + 4 * i] = p.pal[i][2];
            b[40 + 4 * i + 1] = p.pal[i][1];
            b[40 + 4 * i + 2] = p.pal[i][0];
        }
    uint8_t* bits = b + 40 + table;
    for (int y = 0; y < p.h; ++y) {
        const uint8_t* src = p.px.data() + (size_t)y * (size_t)p.w * (size_t)(p.bits / 8);
        // A positive biHeight means bottom-up rows, so the picture's row 0 goes to the end of the
        // block.
        uint8_t* dst = bits + (size_t)(p.h - 1 - y) * stride;
        if (p.bits == 8) {
            std::memcpy(dst, src, (size_t)p.w);
        } else {
            for (int x = 0; x < p.w; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        }
    }
    GlobalUnlock(g);
    return g;
}

// Turns the caller's packed DIB into a Pic for the writers. Depths of 1 and 4 bits widen to 8 with
// their table kept, and the fourth byte of 32-bit pixels is dropped.
Pic from_dib(const void* dib, size_t size)
{
    if (!dib) fail("no picture");
    Bytes b = {(const uint8_t*)dib, size};
    uint32_t hs = b.u32(0);
    // Longer headers pass as well; the colour table is then looked for right after the length the
    // header gives.
    if (hs < 40 || hs > size) fail("the picture's header is not a 40-byte one");
    int32_t w = (int32_t)b.u32(4), h = (int32_t)b.u32(8);
    unsigned planes = b.u16(12), bits = b.u16(14);
    uint32_t comp = b.u32(16), used = b.u32(32);
    if (planes != 1) fail("the picture has %u planes", planes);
    if (comp != BI_RGB) fail("compressed pictures cannot be written");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) fail("pictures of %u bits cannot be written", bits);
    bool top_down = h < 0;
    // Widened before the sign is changed, because the lowest 32-bit value has no positive
    // counterpart in an int.
    long long hh = top_down ? -(long long)h : h;
    check_size(w, hh);
    // A count of zero means a full table, such as 16 entries for 4 bits.
    size_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
    if (bits <= 8 && colours > (1u << bits)) fail("the picture's colour table is too long");
    b.need(hs, colours * 4, "colour table");
    size_t stride = stride_of(w, (int)bits);
    size_t off = hs + colours * 4;
    // Checked before alloc, so a block that is too short fails without memory being taken for its
    // rows.
    b.need(off, stride * (size_t)hh, "rows");
    Pic p;
    alloc(p, w, (int)hh, bits <= 8 ? 8 : 24);
    for (size_t i = 0; i < colours; ++i) {
        p.pal[i][0] = b.d[hs + 4 * i + 2];
        p.pal[i][1] = b.d[hs + 4 * i + 1];
        p.pal[i][2] = b.d[hs + 4 * i];
    }
    for (int y = 0; y < p.h; ++y) {
        // Pic is top down, so a bottom-up DIB is read from its last stored row.
        const uint8_t* row = b.d + off + (size_t)(top_down ? y : p.h - 1 - y) * stride;
        uint8_t* dst = p.px.data() + (size_t)y * (size_t)p.w * (size_t)(p.bits / 8);
        for (int x = 0; x < p.w; ++x) {
            if (bits <= 8) {
                // Packed pixels start at the high end of the byte: with 4 bits the left pixel is
                // the upper half, with 1 bit pixel 0 is bit 7.
                unsigned v = bits == 8 ? row[x] : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                                            : (row[x / 8] >> (7 - x % 8)) & 1;
                // The table may be shorter than the depth allows, so each pixel is checked against
                // its real length.
                if (v >= colours) fail("a pixel names colour %u of a table of %zu", v, colours);
                dst[x] = (uint8_t)v;
            } else {
                size_t k = (size_t)x * (bits / 8);
                dst[3 * x] = row[k + 2];
                dst[3 * x + 1] = row[k + 1];
                dst[3 * x + 2] = row[k];
            }
        }
    }
    return p;
}

// ---- BMP ----

int mask_shift(uint32_t m)
{
    // Counts the zeros below the lowest set bit: 0x03E0 gives 5. The test of m itself ends the
    // loop for an empty mask.
    int s = 0;
    while (m && !(m & 1)) m >>= 1, ++s;
    return s;
}

// Counts the ones from the lowest set bit up to the first gap: 0x03E0 gives 5.
int mask_bits(uint32_t m)
{
    m >>= mask_shift(m);
    int n = 0;
    while (m & 1) m >>= 1, ++n;
    return n;
}

uint8_t scale_channel(uint32_t v, uint32_t mask)
{
    int n = mask_bits(mask);
    // An empty mask would make top zero and the division below fail.
    if (n == 0) return 0;
    // In 64 bits: a mask may be up to 32 bits wide.
    uint64_t x = ((uint64_t)(v & mask) >> mask_shift(mask)) & ((1ull << n) - 1), top = (1ull << n) - 1;
    // Stretches n bits to 0..255, rounded to nearest: 16 of 31 gives (16 * 255 + 15) / 31 = 132.
    return (uint8_t)((x * 255 + top / 2) / top);
}

// Run-length rows (RLE8 or RLE4) into an 8-bit picture, bottom up.
void bmp_rle(const Bytes& b, size_t off, size_t end, Pic& p, int bits, size_t colours)
{
    // Rows come bottom up, so y counts down and is -1 once the top row is finished.
    int x = 0, y = p.h - 1;
    size_t i = off;
    auto put = [&](unsigned v) {
        if (v >= colours) fail("a pixel names colour %u of a table of %zu", v, colours);
        // Pixels outside the picture are dropped, while x still moves on as the data says. This
        // test is what keeps the writes inside px.
        if (x < p.w && y >= 0) p.px[(size_t)y * (size_t)p.w + (size_t)x] = (uint8_t)v;
        ++x;
    };
    while (true) {
        // Each code takes two bytes, so both must be there before either is read.
        if (i + 2 > end) fail("the file ends inside its rows");
        unsigned n = b.d[i], v = b.d[i + 1];
        i += 2;
        if (n > 0) {
            // In RLE4 a run alternates the two halves of its byte, upper first: the bytes 05 12
            // give the colours 1 2 1 2 1.
            for (unsigned k = 0; k < n; ++k) put(bits == 8 ? v : (k % 2 ? v & 15 : v >> 4));
            continue;
        }
        if (v == 0) {  // end of line
            x = 0;
            --y;
        } else if (v == 1) {  // end of picture
            return;
        } else if (v == 2) {  // move
            if (i + 2 > end) fail("the file ends inside its rows");
            // The two bytes move right and up; the pixels passed over keep the zero from alloc.
            x += b.d[i];
            y -= b.d[i + 1];
            i += 2;
        } else {  // v literal pixels, padded to a word
            // Two 4-bit pixels share a byte: five literal pixels take three bytes.
            size_t bytes = bits == 8 ? v : (v + 1) / 2;
            if (i + bytes > end) fail("the file ends inside its rows");
            for (unsigned k = 0; k < v; ++k) put(bits == 8 ? b.d[i + k] : (k % 2 ? b.d[i + k / 2] & 15 : b.d[i + k / 2] >> 4));
            // Skips the padding to an even length, so three bytes of data move i by four. If that
            // passes the end, the check at the top of the loop stops it.
            i += (bytes + 1) & ~(size_t)1;
        }
        // -1 is allowed, since an end-of-line code after the top row may come before the
        // end-of-picture code.
        if (y < -1) fail("the picture's rows run past its height");
    }
}

// Reads the file header of 14 bytes, the information header behind it, then masks, colour table
// and rows. Offsets below count from the start of the file, so the width of a 40-byte header is at
// 14 + 4 = 18.
Pic read_bmp(const Bytes& b)
{
    b.need(0, 14, "header");
    uint32_t off = b.u32(10);
    uint32_t hs = b.u32(14);
    if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 64 && hs != 108 && hs != 124)
        fail("the BMP header size %u is not one of a known kind", hs);
    b.need(14, hs, "header");
    long long w, h;
    unsigned planes, bits;
    uint32_t comp = BI_RGB, used = 0;
    // The 12-byte header has 16-bit sizes and neither a compression nor a colour count, so the
    // defaults above stay.
    if (hs == 12) {
        w = b.u16(18);
        h = (int16_t)b.u16(20);
        planes = b.u16(22);
        bits = b.u16(24);
    } else {
        w = (int32_t)b.u32(18);
        h = (int32_t)b.u32(22);
        planes = b.u16(26);
        bits = b.u16(28);
        comp = b.u32(30);
        used = b.u32(46);
    }
    if (planes != 1) fail("the BMP has %u planes", planes);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        fail("the BMP has %u bits per pixel", bits);
    bool top_down = h < 0;
    // Both sizes are long long, so the sign change cannot overflow.
    if (top_down) h = -h;
    check_picture(w, h, b.n);
    bool rle = comp == BI_RLE8 || comp == BI_RLE4;
    // Run-length rows are bottom-up only, and each method belongs to one depth; the comparisons
    // refuse a mismatch in either direction.
    if (rle && (top_down || (comp == BI_RLE8) != (bits == 8) || (comp == BI_RLE4) != (bits == 4)))
        fail("the BMP's compression does not fit its depth");
    if (comp != BI_RGB && !rle && !(comp == BI_BITFIELDS && (bits == 16 || bits == 32)))
        fail("the BMP's compression %u is not supported", comp);
    // The 12-byte header's table has three bytes an entry, without the filler byte of later
    // headers.
    size_t entry = hs == 12 ? 3 : 4;
    size_t colours = 0;
    if (bits <= 8) {
        colours = used ? used : 1u << bits;
        if (colours > (1u << bits)) fail("the BMP's colour table has %zu entries for %u bits", colours, bits);
    }
    size_t table_at = 14 + hs;
    // The layout without explicit masks: five bits a channel for 16-bit pixels, red highest, and
    // one byte a channel for 32-bit ones.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (comp == BI_BITFIELDS) {
        // The masks follow a 40-byte header; later headers hold them inside.
        size_t at = 14 + 40;
        for (int k = 0; k < 3; ++k) masks[k] = b.u32(at + 4 * (size_t)k);
        // Behind a 40-byte header the three masks stand between header and colour table, which
        // moves the table by 12 bytes.
        if (hs == 40) table_at += 12;
        for (uint32_t m : masks)
            if (!m) fail("the BMP's colour masks are empty");
    }
    b.need(table_at, colours * entry, "colour table");
    // A gap between table and pixels is allowed, an overlap is not.
    if (off < table_at + colours * entry || off > b.n) fail("the BMP's pixel offset %u lies outside the file", off);
    Pic p;
    alloc(p, (int)w, (int)h, bits <= 8 ? 8 : 24);
    for (size_t i = 0; i < colours; ++i) {
        p.pal[i][0] = b.d[table_at + entry * i + 2];
        p.pal[i][1] = b.d[table_at + entry * i + 1];
        p.pal[i][2] = b.d[table_at + entry * i];
    }
    if (rle) {
        bmp_rle(b, off, b.n, p, (int)bits, colours);
        return p;
    }
    size_t stride = stride_of((int)w, (int)bits);
    // The last row need not be padded.
    size_t last = ((size_t)w * bits + 7) / 8;
    // check_picture has made sure that h is at least 1. For 5 x 2 pixels of 24 bits this asks for
    // 16 + 15 = 31 bytes.
    b.need(off, stride * (size_t)(h - 1) + last, "rows");
    for (int y = 0; y < p.h; ++y) {
        const uint8_t* row = b.d + off + (size_t)(top_down ? y : p.h - 1 - y) * stride;
        uint8_t* dst = p.px.data() + (size_t)y * (size_t)p.w * (size_t)(p.bits / 8);
        for (int x = 0; x < p.w; ++x) {
            if (bits <= 8) {
                unsigned v = bits == 8 ? row[x] : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                                            : (row[x / 8] >> (7 - x % 8)) & 1;
                if (v >= colours) fail("a pixel names colour %u of a table of %zu", v, colours);
                dst[x] = (uint8_t)v;
            } else if (bits == 24) {
                dst[3 * x] = row[3 * x + 2];
                dst[3 * x + 1] = row[3 * x + 1];
                dst[3 * x + 2] = row[3 * x];
            } else {
                // The file is little-endian, so the value is put together byte by byte before the
                // masks are applied.
                uint32_t v = bits == 16 ? (uint32_t)(row[2 * x] | row[2 * x + 1] << 8)
                                        : (uint32_t)(row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 |
                                                     (uint32_t)row[4 * x + 3] << 24);
                for (int k = 0; k < 3; ++k) dst[3 * x + k] = scale_channel(v, masks[k]);
            }
        }
    }
    return p;
}

// Writes a file header of 14 bytes in front of the same layout that to_dib makes: 40-byte header,
// 256 table entries for 8 bits, and rows bottom up.
std::vector<uint8_t> write_bmp(const Pic& p)
{
    size_t stride = stride_of(p.w, p.bits);
    size_t table = p.bits == 8 ? 1024 : 0;
    size_t size = 14 + 40 + table + stride * (size_t)p.h;
    std::vector<uint8_t> o;
    o.reserve(size);
    o.push_back('B');
    o.push_back('M');
    put32(o, (uint32_t)size);
    put32(o, 0);
    // Offset of the first pixel: 54 for 24 bits, 1078 with a colour table.
    put32(o, (uint32_t)(14 + 40 + table));
    put32(o, 40);
    put32(o, (uint32_t)p.w);
    put32(o, (uint32_t)p.h);
    put16(o, 1);
    put16(o, (unsigned)p.bits);
    put32(o, BI_RGB);
    put32(o, (uint32_t)(stride * (size_t)p.h));
    put32(o, 3780);
    put32(o, 3780);
    put32(o, p.bits == 8 ? 256 : 0);
    put32(o, 0);
    if (p.bits == 8)
        for (int i = 0; i < 256; ++i) {
            o.push_back(p.pal[i][2]);
            o.push_back(p.pal[i][1]);
            o.push_back(p.pal[i][0]);
            o.push_back(0);
        }
    for (int y = p.h - 1; y >= 0; --y) {
        size_t start = o.size();
        const uint8_t* src = p.px.data() + (size_t)y * (size_t)p.w * (size_t)(p.bits / 8);
        for (int x = 0; x < p.w; ++x) {
            if (p.bits == 8) {
                o.push_back(src[x]);
            } else {
                o.push_back(src[3 * x + 2]);
                o.push_back(src[3 * x + 1]);
                o.push_back(src[3 * x]);
            }
        }
        // start was taken before the row, so growing to start + stride appends just the zero
        // padding of that row.
        o.resize(start + stride, 0);
    }
    return o;
}

// ---- PCX ----

Pic read_pcx(const Bytes& b)
{
    b.need(0, 128, "header");
    if (b.d[0] != 0x0A) fail("not a PCX file");
    unsigned enc = b.d[2], bpp = b.d[3], planes = b.d[65];
    // The header holds the corners with both ends included: 0 to 319 is a width of 320. Corners in
    // reverse order give zero or less, which check_picture refuses.
    long long w = (long long)b.u16(8) - b.u16(4) + 1, h = (long long)b.u16(10) - b.u16(6) + 1;
    unsigned bpl = b.u16(66);
    if (enc > 1) fail("the PCX encoding %u is not known", enc);
    check_picture(w, h, b.n);
    // A fourth plane of 8 bits is accepted, but only the first three are used as colours.
    bool pal8 = bpp == 8 && planes == 1, rgb = bpp == 8 && (planes == 3 || planes == 4);
    bool low = (bpp == 1 && planes >= 1 && planes <= 4) || (bpp == 4 && planes == 1) || (bpp == 2 && planes == 1);
    if (!pal8 && !rgb && !low) fail("PCX files of %u bits in %u planes are not supported", bpp, planes);
    // Bytes one plane of a line needs: 10 pixels of 1 bit take 2.
    unsigned long long need_bpl = ((unsigned long long)w * bpp + 7) / 8;
    if (bpl < need_bpl || bpl == 0) fail("the PCX line length %u is too short", bpl);
    // A line is padded to an even length at most: a longer one is no PCX
    // any program writes, and would make a small file claim a huge picture.
    if (bpl > need_bpl + 16) fail("the PCX line length %u does not fit its width", bpl);
    // One stored line holds its planes one after another, each bpl bytes long.
    size_t line = (size_t)bpl * planes;
    // A run byte gives at most 63 bytes: more rows than that cannot come.
    if (line * (size_t)h > 63 * (b.n - 128) + 63) fail("the file ends inside its rows");
    // The rows are unpacked as one stream, so a run may cross the end of a line or plane.
    std::vector<uint8_t> raw(line * (size_t)h);
    size_t i = 128, k = 0;
    size_t end = b.n;
    // 769 is the marker byte plus 256 * 3 colour bytes. Stopping before it keeps a short picture
    // from taking its table for pixels.
    if (pal8 && b.n >= 128 + 769) end = b.n - 769;  // the 256-colour table follows the rows
    while (k < raw.size()) {
        if (i >= end) fail("the file ends inside its rows");
        uint8_t c = b.d[i++];
        // Both top bits set mark a count in the low six: the bytes C5 20 give five times 20. With
        // encoding 0 bytes are taken as they stand.
        if (enc == 1 && (c & 0xC0) == 0xC0) {
            size_t n = c & 0x3F;
            if (i >= end) fail("the file ends inside its rows");
            uint8_t v = b.d[i++];
            // A last run that is longer than the picture is cut, so memset stays inside raw.
            n = std::min(n, raw.size() - k);
            std::memset(raw.data() + k, v, n);
            k += n;
        } else {
            raw[k++] = c;
        }
    }
    Pic p;
    alloc(p, (int)w, (int)h, rgb ? 24 : 8);
    if (pal8) {
        // The table stands at the very end of the file, behind the marker 0x0C, and not at the
        // place where the rows stopped.
        if (b.n < 128 + 769 || b.d[b.n - 769] != 0x0C) fail("the PCX file has no 256-colour table");
        for (int c = 0; c < 256; ++c)
            for (int j = 0; j < 3; ++j) p.pal[c][j] = b.d[b.n - 768 + 3 * (size_t)c + (size_t)j];
    } else if (!rgb) {
        // Pictures of up to 16 colours take them from the header, at byte 16.
        for (int c = 0; c < 16; ++c)
            for (int j = 0; j < 3; ++j) p.pal[c][j] = b.d[16 + 3 * (size_t)c + (size_t)j];
        // Two-colour pictures are shown black and white, whatever the header's table holds.
        if (bpp == 1 && planes == 1) {
            p.pal[0][0] = p.pal[0][1] = p.pal[0][2] = 0;
            p.pal[1][0] = p.pal[1][1] = p.pal[1][2] = 255;
        }
    }
    for (int y = 0; y < p.h; ++y) {
        const uint8_t* r = raw.data() + (size_t)y * line;
        for (int x = 0; x < p.w; ++x) {
            if (pal8) {
                p.px[(size_t)y * (size_t)p.w + (size_t)x] = r[x];
            } else if (rgb) {
                // Red, green and blue of a pixel lie bpl bytes apart in the line.
                for (int j = 0; j < 3; ++j) p.px[((size_t)y * (size_t)p.w + (size_t)x) * 3 + (size_t)j] = r[(size_t)j * bpl + (size_t)x];
            } else {
                unsigned v = 0;
                for (unsigned pl = 0; pl < planes; ++pl) {
                    const uint8_t* q = r + (size_t)pl * bpl;
                    unsigned bitpos = (unsigned)x * bpp;
                    // Takes the pixel's bits out of one plane, leftmost pixel highest: x = 10 at 1
                    // bit is byte 1 shifted by 8 - 1 - 2 = 5.
                    unsigned bitsv = (q[bitpos / 8] >> (8 - bpp - bitpos % 8)) & ((1u << bpp) - 1);
                    // Plane 0 gives the lowest bits. In the depths accepted above v is at most 15,
                    // so it fits the 16 header colours.
                    v |= bitsv << (pl * bpp);
                }
                p.px[(size_t)y * (size_t)p.w + (size_t)x] = (uint8_t)v;
            }
        }
    }
    return p;
}

// Appends n bytes as PCX runs. A run stops at 63, the largest count six bits can hold.
void pcx_rle(std::vector<uint8_t>& o, const uint8_t* s, size_t n)
{
    for (size_t i = 0; i < n;) {
        size_t run = 1;
        while (i + run < n && run < 63 && s[i + run] == s[i]) ++run;
        // A single byte with both top bits set would be read as a count, so it also gets a count,
        // of one: C8 is stored as C1 C8.
        if (run > 1 || (s[i] & 0xC0) == 0xC0) o.push_back((uint8_t)(0xC0 | run));
        o.push_back(s[i]);
        i += run;
    }
}

std::vector<uint8_t> write_pcx(const Pic& p)
{
    // The header has 16 bits for the corners.
    if (p.w > 0xFFFF || p.h > 0xFFFF) fail("the picture is too large for PCX");
    unsigned planes = p.bits == 8 ? 1 : 3;
    // Lines are padded to an even length: a width of 5 gives 6.
    unsigned bpl = ((unsigned)p.w + 1) & ~1u;
    std::vector<uint8_t> o(128, 0);
    o[0] = 0x0A;
    o[1] = 5;
    o[2] = 1;
    o[3] = 8;
    auto set16 = [&](size_t at, unsigned v) { o[at] = (uint8_t)v, o[at + 1] = (uint8_t)(v >> 8); };
    // The last column and row, as read_pcx expects; the first corner stays 0, 0 from the zeroed
    // header.
    set16(8, (unsigned)p.w - 1);
    set16(10, (unsigned)p.h - 1);
    set16(12, 72);
    set16(14, 72);
    o[65] = (uint8_t)planes;
    set16(66, bpl);
    set16(68, 1);
    std::vector<uint8_t> line(bpl);
    for (int y = 0; y < p.h; ++y)
        for (unsigned pl = 0; pl < planes; ++pl) {
            std::fill(line.begin(), line.end(), 0);
            for (int x = 0; x < p.w; ++x)
                line[(size_t)x] = p.bits == 8 ? p.px[(size_t)y * (size_t)p.w + (size_t)x]
                                              : p.px[((size_t)y * (size_t)p.w + (size_t)x) * 3 + pl];
            // Each plane of each line is packed by itself, so no run crosses from one into the
            // next.
            pcx_rle(o, line.data(), line.size());
        }
    if (p.bits == 8) {
        // The marker must come directly before the 768 table bytes: read_pcx looks for it 769
        // bytes from the end.
        o.push_back(0x0C);
        for (int c = 0; c < 256; ++c)
            for (int j = 0; j < 3; ++j) o.push_back(p.pal[c][j]);
    }
    return o;
}

// ---- TGA ----

Pic read_tga(const Bytes& b)
{
    b.need(0, 18, "header");
    unsigned idlen = b.d[0], cmtype = b.d[1], type = b.d[2];
    unsigned cmfirst = b.u16(3), cmlen = b.u16(5), cmbits = b.d[7];
    long long w = b.u16(12), h = b.u16(14);
    unsigned bits = b.d[16], desc = b.d[17];
    // Types 9 to 11 are the run-length forms of types 1 to 3.
    bool rle = type >= 9;
    unsigned kind = rle ? type - 8 : type;  // 1 mapped, 2 true colour, 3 grey
    if (kind < 1 || kind > 3 || (type > 3 && type < 9) || type > 11) fail("the TGA image type %u is not supported", type);
    check_picture(w, h, b.n);
    if (kind == 1 && (cmtype != 1 || bits != 8)) fail("a colour-mapped TGA needs a map and 8-bit pixels");
    if (kind == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) fail("the TGA has %u bits per pixel", bits);
    if (kind == 3 && bits != 8) fail("a grey TGA needs 8-bit pixels");
    if (cmtype > 1) fail("the TGA colour map type %u is not known", cmtype);
    // The picture's identification text of idlen bytes lies between header and colour map, and is
    // skipped.
    size_t at = 18 + idlen;
    size_t cm_entry = (cmbits + 7) / 8;
    Pic p;
    alloc(p, (int)w, (int)h, kind == 2 ? 24 : 8);
    // A true-colour or grey file may carry a map too. It is not used then, but its length must be
    // known to find the pixels, so its entry size is checked in that case as well.
    if (cmtype == 1) {
        if (cmbits != 15 && cmbits != 16 && cmbits != 24 && cmbits != 32) fail("the TGA colour map has %u-bit entries", cmbits);
        b.need(at, (size_t)cmlen * cm_entry, "colour map");
        // The map covers the colours from cmfirst on, and must end within the 256 entries of pal.
        if (kind == 1 && (cmfirst + cmlen > 256 || cmlen == 0)) fail("the TGA colour map does not fit 8-bit pixels");
        for (unsigned i = 0; kind == 1 && i < cmlen; ++i) {
            const uint8_t* e = b.d + at + i * cm_entry;
            uint8_t* c = p.pal[cmfirst + i];
            if (cm_entry >= 3) c[0] = e[2], c[1] = e[1], c[2] = e[0];
            else {
                // Five bits a channel, red highest; 31 becomes 255 and 16 becomes 131, as the
                // division cuts off.
                unsigned v = e[0] | e[1] << 8;
                c[0] = (uint8_t)(((v >> 10) & 31) * 255 / 31);
                c[1] = (uint8_t)(((v >> 5) & 31) * 255 / 31);
                c[2] = (uint8_t)((v & 31) * 255 / 31);
            }
        }
        at += (size_t)cmlen * cm_entry;
    }
    if (kind == 3) grey_table(p);
    // Whole bytes a pixel: 15 bits take 2.
    size_t pb = (bits + 7) / 8;
    size_t count = (size_t)w * (size_t)h;
    // Uncompressed, the file holds every pixel; compressed, a packet of at
    // least two bytes gives at most 128.
    if (!rle) b.need(at, count * pb, "pixels");
    else if (count > 128 * (b.n - std::min(b.n, at)) / 2 + 128) fail("the file ends inside its pixels");
    std::vector<uint8_t> raw(count * pb);
    if (!rle) {
        b.need(at, raw.size(), "pixels");
        std::memcpy(raw.data(), b.d + at, raw.size());
    } else {
        // k counts pixels already unpacked, i is the position in the file.
        size_t k = 0, i = at;
        while (k < count) {
            if (i >= b.n) fail("the file ends inside its pixels");
            unsigned c = b.d[i++];
            // The low seven bits hold the count less one: 0x83 is one pixel repeated four times. n
            // is cut at the end of the picture so that raw is not overrun.
            size_t n = std::min<size_t>((c & 0x7F) + 1, count - k);
            if (c & 0x80) {
                b.need(i, pb, "pixels");
                for (size_t j = 0; j < n; ++j) std::memcpy(raw.data() + (k + j) * pb, b.d + i, pb);
                i += pb;
            } else {
                // The whole literal packet must be in the file, and i passes all of it, even if n
                // was cut.
                b.need(i, ((c & 0x7F) + 1) * pb, "pixels");
                std::memcpy(raw.data() + k * pb, b.d + i, n * pb);
                i += ((c & 0x7F) + 1) * pb;
            }
            k += n;
        }
    }
    // 0x20 says the first stored row is the top one, 0x10 that the first stored pixel is the
    // rightmost.
    bool top = (desc & 0x20) != 0, right = (desc & 0x10) != 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            // sy and sx are places in the stored order, so flipping costs no extra pass.
            int sy = top ? y : p.h - 1 - y, sx = right ? p.w - 1 - x : x;
            const uint8_t* s = raw.data() + ((size_t)sy * (size_t)p.w + (size_t)sx) * pb;
            if (kind != 2) {
                // With cmfirst 16 and cmlen 32 only the values 16 to 47 have a colour.
                if (kind == 1 && (s[0] < cmfirst || s[0] >= cmfirst + cmlen))
                    fail("a pixel names colour %u outside the TGA colour map", s[0]);
                p.px[(size_t)y * (size_t)p.w + (size_t)x] = s[0];
            } else {
                uint8_t* d = p.px.data() + ((size_t)y * (size_t)p.w + (size_t)x) * 3;
                // Stored blue, green, red; a fourth byte is ignored.
                if (pb >= 3) d[0] = s[2], d[1] = s[1], d[2] = s[0];
                else {
                    unsigned v = s[0] | s[1] << 8;
                    d[0] = (uint8_t)(((v >> 10) & 31) * 255 / 31);
                    d[1] = (uint8_t)(((v >> 5) & 31) * 255 / 31);
                    d[2] = (uint8_t)((v & 31) * 255 / 31);
                }
            }
        }
    return p;
}

// Writes uncompressed pixels top down, in the order of Pic, so mapped rows can be copied in one
// piece. True colour only needs red and blue exchanged.
std::vector<uint8_t> write_tga(const Pic& p)
{
    // Width and height are 16-bit fields in the header.
    if (p.w > 0xFFFF || p.h > 0xFFFF) fail("the picture is too large for TGA");
    std::vector<uint8_t> o;
    bool mapped = p.bits == 8;
    o.push_back(0);
    o.push_back(mapped ? 1 : 0);
    o.push_back(mapped ? 1 : 2);
    put16(o, 0);
    put16(o, mapped ? 256 : 0);
    o.push_back(mapped ? 24 : 0);
    put16(o, 0);
    put16(o, 0);
    put16(o, (unsigned)p.w);
    put16(o, (unsigned)p.h);
    o.push_back(mapped ? 8 : 24);
    o.push_back(0x20);  // rows top down
    if (mapped)
        for (int c = 0; c < 256; ++c) {
            o.push_back(p.pal[c][2]);
            o.push_back(p.pal[c][1]);
            o.push_back(p.pal[c][0]);
        }
    if (mapped) {
        o.insert(o.end(), p.px.begin(), p.px.end());
    } else {
        for (size_t i = 0; i < p.px.size(); i += 3) {
            o.push_back(p.px[i + 2]);
            o.push_back(p.px[i + 1]);
            o.push_back(p.px[i]);
        }
    }
    return o;
}

// ---- PNG ----

#if ZK_HAVE_PNG
struct PngSource {
    // Borrowed from the caller; at counts the bytes already given to libpng and stays within n.
    const uint8_t* d;
    size_t n, at;
};

void png_read_bytes(png_structp png, png_bytep out, png_size_t len)
{
    PngSource* s = (PngSource*)png_get_io_ptr(png);
    // png_error does not return, so the copy below runs only when all len bytes are there.
    if (len > s->n - s->at) png_error(png, "the file ends early");
    std::memcpy(out, s->d + s->at, len);
    s->at += len;
}

void png_fail(png_structp png, png_const_charp msg)
{
    // The message is copied before the jump, because the handler destroys the png structure before
    // it uses the text.
    std::string* why = (std::string*)png_get_error_ptr(png);
    *why = msg;
    // Goes back to the setjmp of read_png or write_png; libpng does not allow an error hook to
    // return.
    png_longjmp(png, 1);
}

// Warnings are dropped: a picture libpng can still decode is accepted.
void png_quiet(png_structp, png_const_charp) {}

long long be32(const uint8_t* p)
{
    // In long long a length with the top bit set stays positive and fails the bounds checks as a
    // large number.
    return (long long)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

Pic read_png(const Bytes& b)
{
    // The size from the header chunk, which must come first, before the
    // decoder takes memory for the picture.
    b.need(8, 16, "header");
    // The 8-byte signature is followed by a chunk length of 4 bytes, so the type is at 12, the
    // width at 16 and the height at 20.
    if (std::memcmp(b.d + 12, "IHDR", 4) != 0) fail("the PNG does not start with its header chunk");
    check_picture(be32(b.d + 16), be32(b.d + 20), b.n);
    // Every chunk up to the end chunk lies inside the file: the decoder
    // takes a chunk's memory by the length its header says.
    for (size_t at = 8;;) {
        // Length and type take 8 bytes, then come the data and a checksum of 4. A chunk of 13 data
        // bytes moves at by 25. The walk ends at IEND or fails where the file stops.
        b.need(at, 8, "PNG chunks");
        b.need(at + 8, (size_t)be32(b.d + at) + 4, "PNG chunks");
        if (std::memcmp(b.d + at + 4, "IEND", 4) == 0) break;
        at += 12 + (size_t)be32(b.d + at);
    }
    std::string why;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, png_fail, png_quiet);
    if (!png) fail("out of memory");
    png_infop info = png_create_info_struct(png);
    PngSource src = {b.d, b.n, 0};
    // p, rows and why are made before setjmp, so a jump back finds them constructed and they are
    // destroyed normally when fail throws.
    Pic p;
    std::vector<png_bytep> rows;
    // volatile: a pointer changed between setjmp and longjmp.
    Pic* volatile out = &p;
    // libpng errors raised below land here. The structures are freed first, since fail leaves the
    // function.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fail("the PNG is damaged: %s", why.c_str());
    }
    png_set_read_fn(png, &src, png_read_bytes);
    // Limits each side only; the number of pixels is checked after the header is read.
    png_set_user_limits(png, ZK_IMAGE_MAX_SIDE, ZK_IMAGE_MAX_SIDE);
    // A side chunk (text, colour profile) is taken into memory whole, as
    // long as its header says or as large as it inflates to.
    png_set_chunk_malloc_max(png, 8000000);
    png_read_info(png, info);
    png_uint_32 w, h;
    int depth, ctype;
    png_get_IHDR(png, info, &w, &h, &depth, &ctype, nullptr, nullptr, nullptr);
    if ((long long)w * h > ZK_IMAGE_MAX_PIXELS) png_error(png, "the picture is too large");
    // The transforms bring the file to what Pic can hold: 8 bits in one channel or in three.
    if (depth == 16) png_set_strip_16(png);
    // Transparency is dropped, not blended with a background.
    if (ctype & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    bool indexed = ctype == PNG_COLOR_TYPE_PALETTE, grey = !(ctype & PNG_COLOR_MASK_COLOR);
    if (depth < 8) {
        // Colour numbers must keep their value and are only spread to a byte each, while grey
        // levels are scaled, so that 15 of 4 bits becomes 255.
        if (indexed) png_set_packing(png);
        else png_set_expand_gray_1_2_4_to_8(png);
    }
    png_set_interlace_handling(png);
    // Must follow the transforms and come before png_get_rowbytes, which then reports the row
    // length after them.
    png_read_update_info(png, info);
    out->w = (int)w;
    out->h = (int)h;
    out->bits = indexed || grey ? 8 : 24;
    out->px.assign((size_t)w * h * (size_t)(out->bits / 8), 0);
    if (grey) grey_table(*out);
    int ncol = 0;
    if (indexed) {
        png_colorp pal = nullptr;
        if (!png_get_PLTE(png, info, &pal, &ncol) || ncol < 1 || ncol > 256) png_error(png, "no colour table");
        for (int i = 0; i < ncol; ++i) out->pal[i][0] = pal[i].red, out->pal[i][1] = pal[i].green, out->pal[i][2] = pal[i].blue;
    }
    // libpng writes this many bytes through each row pointer, so a different length would run over
    // the rows in px.
    if (png_get_rowbytes(png, info) != (size_t)w * (size_t)(out->bits / 8)) png_error(png, "unexpected row layout");
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out->px.data() + (size_t)y * (size_t)w * (size_t)(out->bits / 8);
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so an error raised behind the pixels also refuses the picture.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // The colour table may have fewer than 256 entries. The check stands after the cleanup because
    // fail would otherwise leave the libpng structures behind.
    if (indexed)
        for (uint8_t v : out->px)
            if (v >= ncol) fail("a pixel names colour %u of a table of %d", v, ncol);
    return p;
}

void png_write_bytes(png_structp png, png_bytep d, png_size_t n)
{
    std::vector<uint8_t>* o = (std::vector<uint8_t>*)png_get_io_ptr(png);
    // The whole file is gathered in memory and reaches the disk only in ZkImageSave.
    o->insert(o->end(), d, d + n);
}

void png_flush_none(png_structp) {}

// Encodes to memory with the same error path as read_png: png_fail stores the message and jumps
// back to the setjmp below.
std::vector<uint8_t> write_png(const Pic& p)
{
    std::string why;
    std::vector<uint8_t> o;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, png_fail, png_quiet);
    if (!png) fail("out of memory");
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fail("the PNG could not be written: %s", why.c_str());
    }
    png_set_write_fn(png, &o, png_write_bytes, png_flush_none);
    // With the plain grey table the pixel values are already brightness, so the file is written as
    // greyscale without a colour table.
    bool grey = is_grey(p);
    png_set_IHDR(png, info, (png_uint_32)p.w, (png_uint_32)p.h, 8,
                 p.bits == 24 ? PNG_COLOR_TYPE_RGB : grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color pal[256];
    if (p.bits == 8 && !grey) {
        for (int i = 0; i < 256; ++i) pal[i] = png_color{p.pal[i][0], p.pal[i][1], p.pal[i][2]};
        png_set_PLTE(png, info, pal, 256);
    }
    png_write_info(png, info);
    size_t row = (size_t)p.w * (size_t)(p.bits / 8);
    for (int y = 0; y < p.h; ++y) png_write_row(png, (png_const_bytep)(p.px.data() + (size_t)y * row));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return o;
}
#endif

// ---- JPEG ----

#if ZK_HAVE_JPEG
struct JpegErr {
    // Must stay the first member: jpeg_fail turns the pointer to it back into a JpegErr.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char msg[JMSG_LENGTH_MAX];
};

void jpeg_fail(j_common_ptr c)
{
    // Replaces libjpeg's default hook, which would end the process. The text is formatted while
    // the library object still exists.
    JpegErr* e = (JpegErr*)c->err;
    (*c->err->format_message)(c, e->msg);
    longjmp(e->jump, 1);
}

// Keeps warnings and trace messages quiet.
void jpeg_quiet(j_common_ptr, int) {}

Pic read_jpeg(const Bytes& b)
{
    jpeg_decompress_struct c;
    JpegErr e;
    // jpeg_std_error fills the whole table, so the two hooks must be set after it.
    c.err = jpeg_std_error(&e.mgr);
    e.mgr.error_exit = jpeg_fail;
    e.mgr.emit_message = jpeg_quiet;
    Pic p;
    Pic* volatile out = &p;
    // Set before the decoder is created, because from then on any library call may jump here.
    if (setjmp(e.jump)) {
        jpeg_destroy_decompress(&c);
        fail("the JPEG is damaged: %s", e.msg);
    }
    jpeg_create_decompress(&c);
    // The bytes are not copied, so b must stay alive until decoding ends.
    jpeg_mem_src(&c, (unsigned char*)b.d, (unsigned long)b.n);
    jpeg_read_header(&c, TRUE);
    bool grey = c.num_components == 1;
    // Leaves grey and three-channel colour; a CMYK picture, for one, is refused.
    if (!grey && c.jpeg_color_space != JCS_YCbCr && c.jpeg_color_space != JCS_RGB) {
        // Uses the library's own error path, so that the decoder is freed in one place.
        std::snprintf(e.msg, sizeof e.msg, "its colour space is not supported");
        longjmp(e.jump, 1);
    }
    c.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Before the decoder allocates for the picture (a progressive JPEG
    // keeps every coefficient of it).
    try {
        check_picture(c.image_width, c.image_height, b.n);
    } catch (const Fail&) {
        // The exception would pass over the decoder, which has no destructor, so it is freed
        // before the throw goes on.
        jpeg_destroy_decompress(&c);
        throw;
    }
    jpeg_start_decompress(&c);
    out->w = (int)c.output_width;
    out->h = (int)c.output_height;
    out->bits = grey ? 8 : 24;
    if (grey) grey_table(*out);
    size_t row = (size_t)out->w * (size_t)(out->bits / 8);
    out->px.assign(row * (size_t)out->h, 0);
    // libjpeg advances output_scanline itself; each call delivers one row straight into px.
    while (c.output_scanline < c.output_height) {
        JSAMPROW r = out->px.data() + (size_t)c.output_scanline * row;
        jpeg_read_scanlines(&c, &r, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return p;
}

// src is only borrowed: write_jpeg must keep its rows alive until compress_jpeg returns.
struct JpegJob {
    const uint8_t* src;
    int w, h, comps;
};

// Compresses rows of comps bytes a pixel (grey or red, green, blue).
std::vector<uint8_t> compress_jpeg(const JpegJob& job)
{
    // Read through a volatile pointer: nothing the jump could clobber.
    const JpegJob* volatile j = &job;
    jpeg_compress_struct c;
    JpegErr e;
    c.err = jpeg_std_error(&e.mgr);
    e.mgr.error_exit = jpeg_fail;
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    if (setjmp(e.jump)) {
        jpeg_destroy_compress(&c);
        // jpeg_mem_dest takes its buffer with malloc and leaves it to the caller, so it is freed
        // here and after a good run.
        std::free(mem);
        fail("the JPEG could not be written: %s", e.msg);
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = (JDIMENSION)j->w;
    c.image_height = (JDIMENSION)j->h;
    c.input_components = j->comps;
    c.in_color_space = j->comps == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, which must be set before; the quality comes after, or
    // the defaults would replace it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = (JSAMPROW)(j->src + (size_t)c.next_scanline * (size_t)j->w * (size_t)j->comps);
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // mem and size are final only after jpeg_finish_compress, so the copy is taken here.
    std::vector<uint8_t> o(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return o;
}

std::vector<uint8_t> write_jpeg(const Pic& p)
{
    bool grey = is_grey(p);
    std::vector<uint8_t> rgb;
    // JPEG has no colour tables, so a mapped picture is expanded to three bytes a pixel, unless
    // its table is the plain grey one.
    if (p.bits == 8 && !grey) {
        rgb.resize((size_t)p.w * (size_t)p.h * 3);
        for (size_t i = 0; i < p.px.size(); ++i) std::memcpy(&rgb[3 * i], p.pal[p.px[i]], 3);
    }
    return compress_jpeg(JpegJob{rgb.empty() ? p.px.data() : rgb.data(), p.w, p.h, grey ? 1 : 3});
}
#endif

// ---- TIFF ----

#if ZK_HAVE_TIFF
struct TiffMem {
    // This struct stands in for the file behind libtiff's callbacks. Reading uses d and n with out
    // null; writing uses out, and the callbacks tell the modes apart by it.
    const uint8_t* d;
    size_t n;
    toff_t at;
    std::vector<uint8_t>* out;  // writing
};

tmsize_t tiff_read(thandle_t h, void* buf, tmsize_t len)
{
    TiffMem* m = (TiffMem*)h;
    if (m->out || len < 0) return -1;
    // tiff_seek can set a position past the end, so that is tested before the subtraction; such a
    // read returns 0 bytes.
    size_t k = m->at >= m->n ? 0 : std::min((size_t)len, m->n - (size_t)m->at);
    std::memcpy(buf, m->d + m->at, k);
    m->at += k;
    return (tmsize_t)k;
}

tmsize_t tiff_write(thandle_t h, void* buf, tmsize_t len)
{
    TiffMem* m = (TiffMem*)h;
    if (!m->out || len < 0) return -1;
    // Grows only when the write passes the end, and a gap left by a seek is filled with zeros. A
    // write further back replaces bytes, which libtiff needs to fill in offsets afterwards.
    if (m->at + (size_t)len > m->out->size()) m->out->resize((size_t)m->at + (size_t)len);
    std::memcpy(m->out->data() + m->at, buf, (size_t)len);
    m->at += (toff_t)len;
    return len;
}

toff_t tiff_seek(thandle_t h, toff_t off, int whence)
{
    TiffMem* m = (TiffMem*)h;
    size_t size = m->out ? m->out->size() : m->n;
    long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (long long)m->at : (long long)size;
    // toff_t is unsigned; the cast gives a backward step its sign again.
    long long to = base + (long long)(int64_t)off;
    // A position before the start is refused and the old one kept.
    if (to < 0) return (toff_t)-1;
    m->at = (toff_t)to;
    return m->at;
}

// Nothing to close: the memory belongs to read_tiff or write_tiff.
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h)
{
    TiffMem* m = (TiffMem*)h;
    return m->out ? m->out->size() : m->n;
}
// 0 tells libtiff that the file cannot be mapped, so it goes through tiff_read.
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}

// Keeps the last libtiff error for the text given to fail. It is shared because the error hook is
// set for the whole process and gets no picture to attach the text to.
std::string tiff_message;
void tiff_error(const char*, const char* fmt, va_list ap)
{
    char buf[256];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    tiff_message = buf;
}

// Closes the TIFF on each way out of the scope, also when fail throws.
struct TiffCloser {
    TIFF* t;
    ~TiffCloser()
    {
        if (t) TIFFClose(t);
    }
};

Pic read_tiff(const Bytes& b)
{
    TIFFSetErrorHandler(tiff_error);
    TIFFSetWarningHandler(nullptr);
    tiff_message.clear();
    // Must be declared before tc, so that it is destroyed after it: closing can still call the
    // hooks that use m.
    TiffMem m = {b.d, b.n, 0, nullptr};
    TiffCloser tc = {TIFFClientOpen("picture", "rm", (thandle_t)&m, tiff_read, tiff_write, tiff_seek, tiff_close,
                                    tiff_size, tiff_map, tiff_unmap)};
    if (!tc.t) fail("the TIFF is damaged: %s", tiff_message.c_str());
    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1, photo = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tc.t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tc.t, TIFFTAG_IMAGELENGTH, &h);
    // The Defaulted calls fill in the standard's value when the tag is absent; width and height
    // have none and stay 0, which check_picture refuses.
    TIFFGetFieldDefaulted(tc.t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tc.t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tc.t, TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tc.t, TIFFTAG_PHOTOMETRIC, &photo)) fail("the TIFF does not say how its pixels are coloured");
    check_picture(w, h, b.n);
    // The decoder's buffers grow with the bytes of a pixel and with the size
    // of a tile, whatever the picture's own size.
    if (spp < 1 || spp > 4 || bps < 1 || bps > 16)
        fail("TIFF pictures of %u samples of %u bits a pixel are not supported", spp, bps);
    if (TIFFIsTiled(tc.t)) {
        uint32_t tw = 0, th = 0;
        TIFFGetField(tc.t, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tc.t, TIFFTAG_TILELENGTH, &th);
        // A tile is decoded whole, so a small picture with a huge tile would need the tile's
        // memory. It must pass the same test as a picture.
        check_picture(tw, th, b.n);
    }
    // Every strip or tile lies inside the file (an empty one reads as blank).
    for (uint32_t i = 0, n = TIFFNumberOfStrips(tc.t); i < n; ++i) {
        int bad = 0;
        uint64_t at = TIFFGetStrileOffsetWithErr(tc.t, i, &bad);
        uint64_t len = TIFFGetStrileByteCountWithErr(tc.t, i, &bad);
        if (bad || at > b.n || len > b.n - at) fail("the TIFF's strip %u lies outside the file", i);
    }
    Pic p;
    bool palette = photo == PHOTOMETRIC_PALETTE && bps == 8 && spp == 1;
    bool grey = (photo == PHOTOMETRIC_MINISBLACK) && bps == 8 && spp == 1;
    // This path keeps 8-bit pixels and their table. Other kinds, such as true colour, tiles or
    // grey with white as zero, go through the RGBA call below and come out with 24 bits.
    if ((palette || grey) && planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(tc.t)) {
        alloc(p, (int)w, (int)h, 8);
        if (grey) grey_table(p);
        else {
            uint16_t *r, *g, *bl;
            if (!TIFFGetField(tc.t, TIFFTAG_COLORMAP, &r, &g, &bl)) fail("the TIFF has no colour map");
            // The map has 16-bit entries, of which the high byte is kept: 0xFFFF becomes 255.
            for (int i = 0; i < 256; ++i) p.pal[i][0] = (uint8_t)(r[i] >> 8), p.pal[i][1] = (uint8_t)(g[i] >> 8), p.pal[i][2] = (uint8_t)(bl[i] >> 8);
        }
        // TIFFReadScanline writes a full scanline into a row of w bytes, so the two lengths must
        // agree.
        if (TIFFScanlineSize(tc.t) != (tmsize_t)w) fail("the TIFF's rows are not of its width");
        for (uint32_t y = 0; y < h; ++y)
            if (TIFFReadScanline(tc.t, p.px.data() + (size_t)y * w, y, 0) < 0)
                fail("the TIFF is damaged: %s", tiff_message.c_str());
        return p;
    }
    alloc(p, (int)w, (int)h, 24);
    std::vector<uint32_t> rgba((size_t)w * h);
    // Asks for the first row at the top, as Pic has it. The last argument, 0, lets libtiff carry
    // on after an error where it can.
    if (!TIFFReadRGBAImageOriented(tc.t, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0))
        fail("the TIFF is damaged or of a kind not supported: %s", tiff_message.c_str());
    for (size_t i = 0; i < rgba.size(); ++i) {
        // The alpha part of each value is left out.
        p.px[3 * i] = (uint8_t)TIFFGetR(rgba[i]);
        p.px[3 * i + 1] = (uint8_t)TIFFGetG(rgba[i]);
        p.px[3 * i + 2] = (uint8_t)TIFFGetB(rgba[i]);
    }
    return p;
}

std::vector<uint8_t> write_tiff(const Pic& p)
{
    TIFFSetErrorHandler(tiff_error);
    TIFFSetWarningHandler(nullptr);
    std::vector<uint8_t> o;
    TiffMem m = {nullptr, 0, 0, &o};
    {
        // The inner block ends before o is returned, because closing the TIFF writes the rest of
        // the file through tiff_write.
        TiffCloser tc = {TIFFClientOpen("picture", "w", (thandle_t)&m, tiff_read, tiff_write, tiff_seek, tiff_close,
                                        tiff_size, tiff_map, tiff_unmap)};
        if (!tc.t) fail("the TIFF could not be written: %s", tiff_message.c_str());
        bool grey = is_grey(p);
        TIFFSetField(tc.t, TIFFTAG_IMAGEWIDTH, (uint32_t)p.w);
        TIFFSetField(tc.t, TIFFTAG_IMAGELENGTH, (uint32_t)p.h);
        TIFFSetField(tc.t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tc.t, TIFFTAG_SAMPLESPERPIXEL, p.bits == 24 ? 3 : 1);
        TIFFSetField(tc.t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tc.t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tc.t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        // Strips of about 64 KB: 300 pixels of 24 bits make 900 bytes a row, so 65536 / 900 = 72
        // rows. A wider row than 64 KB still gives one row a strip.
        TIFFSetField(tc.t, TIFFTAG_ROWSPERSTRIP, (uint32_t)std::max(1, 65536 / std::max(1, p.w * (p.bits / 8))));
        TIFFSetField(tc.t, TIFFTAG_PHOTOMETRIC,
                     p.bits == 24 ? PHOTOMETRIC_RGB : grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE);
        std::vector<uint16_t> r(256), g(256), b(256);
        if (p.bits == 8 && !grey) {
            // Times 257 spreads a byte over 16 bits: 255 becomes 65535 and 128 becomes 0x8080. The
            // shift by 8 in read_tiff gives the same byte back.
            for (int i = 0; i < 256; ++i) r[i] = (uint16_t)(p.pal[i][0] * 257), g[i] = (uint16_t)(p.pal[i][1] * 257), b[i] = (uint16_t)(p.pal[i][2] * 257);
            TIFFSetField(tc.t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        }
        size_t row = (size_t)p.w * (size_t)(p.bits / 8);
        std::vector<uint8_t> line(row);
        for (int y = 0; y < p.h; ++y) {
            // TIFFWriteScanline takes a buffer that is not const, so it gets a copy of the row and
            // p stays as it is.
            std::memcpy(line.data(), p.px.data() + (size_t)y * row, row);
            if (TIFFWriteScanline(tc.t, line.data(), (uint32_t)y, 0) < 0)
                fail("the TIFF could not be written: %s", tiff_message.c_str());
        }
    }
    return o;
}
#endif

// Chooses the reader by the bytes, not by the file name. The order matters: long signatures come
// first, then the weak mark of PCX, and TGA takes what is left.
Pic decode(const Bytes& b)
{
    if (b.n >= 2 && b.d[0] == 'B' && b.d[1] == 'M') return read_bmp(b);
    if (b.n >= 8 && std::memcmp(b.d, "\x89PNG\r\n\x1a\n", 8) == 0) {
#if ZK_HAVE_PNG
        return read_png(b);
#else
        fail("PNG files cannot be read: the program was built without libpng");
#endif
    }
    if (b.n >= 3 && b.d[0] == 0xFF && b.d[1] == 0xD8 && b.d[2] == 0xFF) {
#if ZK_HAVE_JPEG
        return read_jpeg(b);
#else
        fail("JPEG files cannot be read: the program was built without libjpeg");
#endif
    }
    // The two byte orders a TIFF can have, each with its version number.
    if (b.n >= 4 && (std::memcmp(b.d, "II*\0", 4) == 0 || std::memcmp(b.d, "MM\0*", 4) == 0)) {
#if ZK_HAVE_TIFF
        return read_tiff(b);
#else
        fail("TIFF files cannot be read: the program was built without libtiff");
#endif
    }
    // One byte is little to know a PCX by, so the version and encoding must be plausible as well.
    if (b.n >= 128 && b.d[0] == 0x0A && b.d[1] <= 5 && b.d[2] <= 1) return read_pcx(b);
    // TGA has no signature: the last format tried.
    if (b.n >= 18) return read_tga(b);
    fail("the file is not a picture of a known format");
}

void set_err(char* err, int size, const std::string& s)
{
    // A message that is too long is cut and still ends with a zero; a null buffer or a size of 0
    // means the caller wants no text.
    if (err && size > 0) std::snprintf(err, (size_t)size, "%s", s.c_str());
}

}  // namespace

int ZkImageFormatOfPath(const char* path)
{
    if (!path) return -1;
    const char* slash = std::strrchr(path, '/');
    const char* bslash = std::strrchr(path, '\\');
    // The later of the two separators wins, so that the dot in "a.b/picture" is not taken for an
    // extension.
    const char* name = std::max(slash ? slash + 1 : path, bslash ? bslash + 1 : path);
    const char* dot = std::strrchr(name, '.');
    if (!dot) return -1;
    // Includes the dot, as the table does. Only these six spellings are known: ".jpeg" gives -1.
    std::string e = dot;
    for (char& c : e) c = (char)std::tolower((unsigned char)c);
    static const struct {
        const char* ext;
        int code;
    } table[] = {{".bmp", ZK_IMAGE_BMP}, {".pcx", ZK_IMAGE_PCX}, {".tga", ZK_IMAGE_TGA},
                 {".tif", ZK_IMAGE_TIF}, {".jpg", ZK_IMAGE_JPG}, {".png", ZK_IMAGE_PNG}};
    for (const auto& t : table)
        if (e == t.ext) return t.code;
    return -1;
}

// Decodes bytes in memory to a packed DIB whose handle the caller owns. Failures raised as Fail or
// bad_alloc end here, and become null with a text in err.
HGLOBAL ZkImageDecode(const void* data, size_t size, char* err, int err_size)
{
    try {
        if (!data) fail("no data");
        Pic p = decode(Bytes{(const uint8_t*)data, size});
        return to_dib(p);
    } catch (const Fail& f) {
        set_err(err, err_size, f.why);
    } catch (const std::bad_alloc&) {
        set_err(err, err_size, "out of memory");
    }
    return nullptr;
}

HGLOBAL ZkImageLoad(const char* path, char* err, int err_size)
{
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        set_err(err, err_size, std::string("cannot open ") + (path ? path : "(no name)"));
        return nullptr;
    }
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    bool too_big = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        data.insert(data.end(), buf, buf + n);
        // Tested after each block of 64 KB, so the data passes 1 GiB by no more than one block.
        if (data.size() > ((size_t)1 << 30)) {
            too_big = true;
            break;
        }
    }
    // Must be asked before fclose, after which f is no longer valid.
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad || too_big) {
        set_err(err, err_size, std::string(too_big ? "the file is too large: " : "cannot read ") + path);
        return nullptr;
    }
    return ZkImageDecode(data.data(), data.size(), err, err_size);
}

// The picture is converted and encoded in memory before the file is opened, so one that cannot be
// encoded does not touch the disk.
BOOL ZkImageSave(const void* dib, size_t dib_size, const char* path, int format, char* err, int err_size)
{
    try {
        if (!path) fail("no file name");
        Pic p = from_dib(dib, dib_size);
        std::vector<uint8_t> out;
        switch (format) {
        case ZK_IMAGE_BMP: out = write_bmp(p); break;
        case ZK_IMAGE_PCX: out = write_pcx(p); break;
        case ZK_IMAGE_TGA: out = write_tga(p); break;
#if ZK_HAVE_PNG
        case ZK_IMAGE_PNG: out = write_png(p); break;
#endif
#if ZK_HAVE_JPEG
        case ZK_IMAGE_JPG: out = write_jpeg(p); break;
#endif
#if ZK_HAVE_TIFF
        case ZK_IMAGE_TIF: out = write_tiff(p); break;
#endif
        // Also reached for PNG, JPEG or TIFF when the program was built without that library.
        default: fail("pictures cannot be written in format %d", format);
        }
        // Through a temporary: a failed write leaves the old picture whole.
        SafeFile sf;
        bool written = SafeFileOpen(&sf, path, "wb") != 0;
        if (written) {
            std::fwrite(out.data(), 1, out.size(), sf.file);
            written = SafeFileCommit(&sf) != 0;
        }
        if (!written)
            fail("%s%s", SafeFileReasonText(sf.reason), sf.had_target ? "; the old file is kept" : "");
        return TRUE;
    } catch (const Fail& f) {
        set_err(err, err_size, f.why);
    } catch (const std::bad_alloc&) {
        set_err(err, err_size, "out of memory");
    }
    return FALSE;
}
