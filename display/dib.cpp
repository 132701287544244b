// dib.cpp: packed pictures in memory: creation and size rules, row tables,
// colour-table copies, pixel access, fills, copies, conversion to 24 bits,
// the flood fill and the soundness check of blocks from outside.
#include "display/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// The tests run in rising order, so a request lands in the smallest stored depth that holds it: 5
// gives 8 and 16 gives 24. Zero and negative counts give 1.
static int MapBitCount(int32_t bitcount)
{
    if (bitcount <= 1)
        return 1;
    if (bitcount <= 4)
        return 4;
    if (bitcount <= 8)
        return 8;
    if (bitcount <= 24)
        return 24;
    return 8;
}

// Stride of a row in 64 bits, so that absurd widths cannot wrap.
static int64_t RowBytes(int64_t width, int64_t bitcount)
{
    // Rounds the bits up to whole 32-bit words. Ten pixels at 24 bits are 240 bits; (240 + 31) /
    // 32 is 8 words, so 32 bytes, the last two being padding.
    return ((width * bitcount + 31) / 32) * 4;
}

// A nonzero clrused wins over the bit count, even at 24 bits, where the table then sits between
// the header and the pixels and has to be skipped.
static int64_t ColorCountFor(uint32_t clrused, int bitcount)
{
    if (clrused != 0)
        return clrused;
    switch (bitcount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

static uint8_t* Block(DIB* dib)
{
    return reinterpret_cast<uint8_t*>(dib);
}
static const uint8_t* Block(const DIB* dib)
{
    return reinterpret_cast<const uint8_t*>(dib);
}
static const uint8_t* ColorTable(const DIB* dib)
{
    // The fixed 40 matches the biSize that CreateDIB writes and IsSoundDIB demands.
    return Block(dib) + 40;
}

// Width and height are stored unchecked; CreateDIB tests them before calling. The cleared
// biClrUsed is what gives a new picture the full table for its bit count.
void InitDIBHeader(DIB* header, int32_t width, int32_t height, int32_t bitcount)
{
    std::memset(header, 0, sizeof(DIB));
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = uint16_t(MapBitCount(bitcount));
}

DIB* CreateDIB(int32_t width, int32_t height, int32_t bitcount)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    DIB h;
    InitDIBHeader(&h, width, height, bitcount);
    const int64_t table = ColorCountFor(0, h.biBitCount) * 4;
    // Sizes are reported as int: refuse pictures whose block would not fit
    // (the height is compared first, so that the product cannot wrap).
    const int64_t stride = RowBytes(width, h.biBitCount);
    // The stride is at least 4 because the width is positive, so the division cannot be by zero.
    if (height > INT32_MAX / stride)
        return nullptr;
    // The rows alone fit in an int by now, but the header and table can still push the sum past
    // the limit, hence the second test.
    const int64_t total = 40 + table + stride * height;
    if (total > INT32_MAX)
        return nullptr;
    auto* dib = static_cast<DIB*>(std::calloc(1, size_t(total)));
    if (!dib)
        return nullptr;
    *dib = h;
    return dib;
}

int GetDIBBitCount(const DIB* dib)
{
    return dib->biBitCount;
}

int GetDIBWidth(const DIB* dib)
{
    return dib->biWidth;
}

int GetDIBHeight(const DIB* dib)
{
    return dib->biHeight;
}

uint8_t* GetDIBBits(DIB* dib)
{
    // An 8-bit picture with biClrUsed 0 has its pixels at 40 + 1024 = 1064; a 24-bit one without a
    // table has them at 40.
    return Block(dib) + dib->biSize + GetDIBColorTableSize(dib);
}

int GetDIBColorCount(const DIB* dib)
{
    return int(ColorCountFor(dib->biClrUsed, dib->biBitCount));
}

int GetDIBColorTableSize(const DIB* dib)
{
    return GetDIBColorCount(dib) * 4;
}

int GetDIBStride(const DIB* dib)
{
    // The narrowing loses nothing for pictures from CreateDIB or accepted by IsSoundDIB, since
    // both keep stride x height within an int.
    return int(RowBytes(dib->biWidth, dib->biBitCount));
}

int GetDIBImageSize(const DIB* dib)
{
    return GetDIBStride(dib) * dib->biHeight;
}

int GetDIBTotalSize(const DIB* dib)
{
    return GetDIBColorTableSize(dib) + GetDIBImageSize(dib) + int(dib->biSize);
}

int GetDibRowBytes8(int width)
{
    return ((8 * width + 31) / 32) * 4;
}

uint8_t** CreateDIBRowTable(DIB* dib)
{
    const int h = dib->biHeight;
    // At least one entry is requested, because malloc of zero bytes may return null and would look
    // like a lack of memory.
    auto** rows = static_cast<uint8_t**>(std::malloc(sizeof(uint8_t*) * size_t(h > 0 ? h : 1)));
    if (!rows)
        return nullptr;
    uint8_t* bits = GetDIBBits(dib);
    const int stride = GetDIBStride(dib);
    for (int i = 0; i < h; i++)
        rows[i] = bits + size_t(i) * size_t(stride);
    return rows;
}

void SaveDIBColorTable(const DIB* dib, uint8_t* out1024)
{
    if (GetDIBColorCount(dib) == 256)
        std::memcpy(out1024, ColorTable(dib), 1024);
}

void RestoreDIBColorTable(DIB* dib, const uint8_t* in1024)
{
    // Puts back the colours that SetDIBPaletteIndices overwrote, from a copy taken earlier with
    // SaveDIBColorTable.
    if (GetDIBColorCount(dib) == 256)
        std::memcpy(Block(dib) + 40, in1024, 1024);
}

// The real colours are lost here, so a caller that still needs them must save the table first.
void SetDIBPaletteIndices(DIB* dib)
{
    if (GetDIBColorCount(dib) != 256)
        return;
    uint8_t* t = Block(dib) + 40;
    std::memset(t, 0, 1024);
    for (int i = 0; i < 256; i++) {
        t[2 * i] = uint8_t(i);       // 16-bit little-endian index
        t[2 * i + 1] = 0;
    }
}

// Applying the flip twice gives the row back. With height 100, row 0 becomes 99; the row is not
// range-checked.
int FlipDIBRow(const DIB* dib, int* row)
{
    *row = dib->biHeight - *row - 1;
    return 1;
}

// The edges trade places so that top stays the smaller one, and the old top is kept because it is
// overwritten first. Both edges count as included: with height 100, rows 10 to 19 become 80 to 89.
void FlipDIBRect(const DIB* dib, DIBRect* r)
{
    const int32_t top = r->top;
    r->top = dib->biHeight - r->bottom - 1;
    r->bottom = dib->biHeight - top - 1;
}

void FlipDIBRectD(const DIB* dib, DIBRectD* r)
{
    const double top = r->top;
    r->top = dib->biHeight - r->bottom - 1;
    r->bottom = dib->biHeight - top - 1;
}

int IsInsideDIB(const DIB* dib, int x, int y)
{
    return x >= 0 && x < dib->biWidth && y >= 0 && y < dib->biHeight;
}

int GetDIBPixel(DIB* dib, int x, int y, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    // Only y is tested here, before a row address is formed from it; GetDIBRowPixel tests x.
    if (y < 0 || y >= dib->biHeight)
        return 0;
    const uint8_t* row = GetDIBBits(dib) + size_t(y) * size_t(GetDIBStride(dib));
    return GetDIBRowPixel(dib, row, x, red, green, blue);
}

int GetDIBRowPixel(const DIB* dib, const uint8_t* row, int x, uint8_t* red, uint8_t* green,
                   uint8_t* blue)
{
    if (x < 0 || x >= dib->biWidth)
        return 0;
    int index;
    switch (dib->biBitCount) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
    case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
    // An even x is in the high half of its byte, an odd x in the low half.
    case 4: index = (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F; break;
    case 8: index = row[x]; break;
    // The pixel holds its own colour, so the return skips the table lookup below, even if the
    // picture carries a table.
    case 24:
        *blue = row[3 * x];
        *green = row[3 * x + 1];
        *red = row[3 * x + 2];
        return 1;
    default:
        // 16- and 32-bit pixels come only from outside sources; their colour
        // is not known here, and a pretended one would be wrong.
        return 0;
    }
    // A colour table shorter than the bit count allows (biClrUsed) has no
    // entry for a larger index: such a pixel reads as black.
    if (index >= GetDIBColorCount(dib)) {
        *red = *green = *blue = 0;
        return 1;
    }
    const uint8_t* e = ColorTable(dib) + 4 * index;
    *blue = e[0];
    *green = e[1];
    *red = e[2];
    return 1;
}

void SetDIBPixel24(DIB* dib, int x, int y, uint8_t red, uint8_t green, uint8_t blue)
{
    if (dib->biBitCount != 24 || !IsInsideDIB(dib, x, y))
        return;
    uint8_t* row = GetDIBBits(dib) + size_t(y) * size_t(GetDIBStride(dib));
    SetRowPixel24(x, row, red, green, blue);
}

void SetRowPixel24(int x, uint8_t* row, uint8_t red, uint8_t green, uint8_t blue)
{
    row[3 * x] = blue;
    row[3 * x + 1] = green;
    row[3 * x + 2] = red;
}

void FillDIB24(DIB* dib, uint8_t red, uint8_t green, uint8_t blue)
{
    if (dib->biBitCount != 24)
        return;
    const int stride = GetDIBStride(dib);
    uint8_t* bits = GetDIBBits(dib);
    uint8_t* first = bits;
    for (int x = 0; x < dib->biWidth; x++)
        SetRowPixel24(x, first, red, green, blue);
    // Whole strides are copied, so the later rows also take over the first row's padding bytes.
    for (int y = 1; y < dib->biHeight; y++)
        std::memcpy(bits + size_t(y) * size_t(stride), first, size_t(stride));
}

void SetDIBColorRect(DIB* dib, const DIBRect* r, uint8_t red, uint8_t green, uint8_t blue)
{
    const int w = dib->biWidth, h = dib->biHeight;
    // Right may equal the width because it is excluded: in a picture 100 wide, left runs from 0 to
    // 99 and right from 0 to 100. Top and bottom follow the same rule.
    if (r->left < 0 || r->left > w - 1 || r->right < 0 || r->right > w) {
        ConsolePrint("\bRect left or right out of bounds in SetDIBColorRect! l = %d r = %d\n",
                     int(r->left), int(r->right));
        return;
    }
    if (r->top < 0 || r->top > h - 1 || r->bottom < 0 || r->bottom > h) {
        ConsolePrint("\bRect top or bottom out of bounds in SetDIBColorRect!\n");
        return;
    }
    // Tested after the bounds, so a bad rectangle is reported whatever the bit count.
    if (dib->biBitCount != 24)
        return;
    const int stride = GetDIBStride(dib);
    uint8_t* bits = GetDIBBits(dib);
    // A rectangle whose edges are equal or reversed passes the bounds tests and fills nothing.
    for (int y = r->top; y < r->bottom; y++) {
        uint8_t* row = bits + size_t(y) * size_t(stride);
        for (int x = r->left; x < r->right; x++)
            SetRowPixel24(x, row, red, green, blue);
    }
}

DIB* DuplicateDIB(const DIB* dib)
{
    if (!dib)
        return nullptr;
    DIB* copy = CreateDIB(dib->biWidth, dib->biHeight, dib->biBitCount);
    if (!copy)
        return nullptr;
    // CreateDIB maps the bit count and sizes its table for the full count;
    // copy no more than both blocks hold.
    const int n = std::min(GetDIBImageSize(copy), GetDIBImageSize(dib));
    // Each side finds its own pixel start, as the offsets can differ: an 8-bit source with
    // biClrUsed 16 has its pixels at 104, the copy at 1064.
    std::memcpy(GetDIBBits(copy), GetDIBBits(const_cast<DIB*>(dib)), size_t(n));
    return copy;
}

DIB* ConvertDIBTo24(const DIB* dib)
{
    if (!dib)
        return nullptr;
    const int bc = dib->biBitCount;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 24)
        return nullptr;
    const int w = dib->biWidth, h = dib->biHeight;
    DIB* out = CreateDIB(w, h, 24);
    if (!out)
        return nullptr;
    DIB* src = const_cast<DIB*>(dib);
    const uint8_t* sbits = GetDIBBits(src);
    const int sstride = GetDIBStride(src);
    uint8_t* dbits = GetDIBBits(out);
    const int dstride = GetDIBStride(out);
    for (int y = 0; y < h; y++) {
        const uint8_t* srow = sbits + size_t(y) * size_t(sstride);
        uint8_t* drow = dbits + size_t(y) * size_t(dstride);
        for (int x = 0; x < w; x++) {
            uint8_t r = 0, g = 0, b = 0;
            // The result can be ignored: x stays within the width and the bit count was accepted
            // above, so the call always delivers a colour.
            GetDIBRowPixel(src, srow, x, &r, &g, &b);
            SetRowPixel24(x, drow, r, g, b);
        }
    }
    return out;
}

void FloodFillDIB(DIB* dib, int x, int y, uint8_t red, uint8_t green, uint8_t blue)
{
    if (dib->biBitCount != 24 || !IsInsideDIB(dib, x, y))
        return;
    uint8_t r0, g0, b0;
    if (!GetDIBPixel(dib, x, y, &r0, &g0, &b0))
        return;
    // Needed for the fill to end: if both colours were equal, a recoloured pixel would still match
    // the old colour and be pushed again without limit.
    if (r0 == red && g0 == green && b0 == blue)
        return;
    const int w = dib->biWidth, h = dib->biHeight;
    const int stride = GetDIBStride(dib);
    uint8_t* bits = GetDIBBits(dib);
    auto has_old = [&](int px, int py) {
        const uint8_t* p = bits + size_t(py) * size_t(stride) + 3 * size_t(px);
        return p[0] == b0 && p[1] == g0 && p[2] == r0;
    };
    // An explicit stack in place of recursion: a region as large as the
    // picture would exhaust any call stack. Pixels are recoloured when
    // pushed, so each is pushed once and the new colour marks it visited.
    std::vector<std::pair<int, int>> stack;
    auto visit = [&](int px, int py) {
        // The bounds are tested before has_old, which reads the pixel bytes without any check.
        if (px < 0 || px >= w || py < 0 || py >= h || !has_old(px, py))
            return;
        SetRowPixel24(px, bits + size_t(py) * size_t(stride), red, green, blue);
        stack.emplace_back(px, py);
    };
    visit(x, y);
    while (!stack.empty()) {
        // The pair is copied out, since popping destroys the element and the visits below may
        // reallocate the stack.
        auto [px, py] = stack.back();
        stack.pop_back();
        visit(px - 1, py);
        visit(px + 1, py);
        visit(px, py - 1);
        visit(px, py + 1);
    }
}

int IsSoundDIB(const void* block, size_t size)
{
    if (!block || size < 40)
        return 0;
    DIB h;
    // The header is copied to a local, so the block may have any alignment.
    std::memcpy(&h, block, sizeof h);
    // A negative height, the Windows mark of a top-down picture, is refused because the row
    // arithmetic here needs a positive one.
    if (h.biSize != 40 || h.biWidth <= 0 || h.biHeight <= 0 || h.biPlanes != 1 ||
        h.biCompression != 0)
        return 0;
    const int bc = h.biBitCount;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 24)
        return 0;
    // Gives 2, 16 or 256 entries for the indexed depths. A 24-bit picture needs no table but may
    // carry one of up to 256 entries.
    const int64_t max_colors = bc == 24 ? 256 : (int64_t(1) << bc);
    if (h.biClrUsed > max_colors)
        return 0;
    const int64_t table = ColorCountFor(h.biClrUsed, bc) * 4;
    // Height checked before multiplying, so that no product can wrap.
    const int64_t stride = RowBytes(h.biWidth, bc);
    if (int64_t(h.biHeight) > int64_t(INT32_MAX) / stride)
        return 0;
    const int64_t total = 40 + table + stride * int64_t(h.biHeight);
    // The block may be longer than the picture but not shorter. An 8-bit 10 x 10 picture with a
    // full table has a stride of 12 and needs 40 + 1024 + 120 = 1184 bytes.
    return total <= INT32_MAX && uint64_t(total) <= uint64_t(size);
}
