// dibpixels.cpp: pixel-moving operations on pictures: nearest-pixel
// stretching of 8-bit pictures, block copies between 24-bit pictures, and
// the reductions of 24-bit pictures to palette indices (grey ramps, ordered
// dithering into the picker or display cube, plain quantization).
#include "display/display.h"
#include "platform/win.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// ReduceRect reads entry (y % 8) * 8 + x % 8. The thresholds run from 0 to 252, so a remainder of
// 0 never rounds up, since no threshold lies below it, and a remainder of 255 always does.
const uint8_t DitherMatrix[64] = {
    0,   192, 48,  240, 12,  204, 60,  252,  //
    128, 64,  176, 112, 140, 76,  188, 124,  //
    32,  224, 16,  208, 44,  236, 28,  220,  //
    160, 96,  144, 80,  172, 108, 156, 92,   //
    8,   200, 56,  248, 4,   196, 52,  244,  //
    136, 72,  184, 120, 132, 68,  180, 116,  //
    40,  232, 24,  216, 36,  228, 20,  212,  //
    168, 104, 152, 88,  164, 100, 148, 84,
};

// The widest target whose source columns are worked out once per call on
// the stack; wider targets (no screen is) step along every row.
enum { STRETCH_COLUMNS = 8192 };

// Stretch of rows ty0..ty1 (or back from ty1 when `invert`). The source
// coordinates step by a constant added per pixel, not a product, since the
// trace picture is stretched over whole viewports at every redraw. Every
// row visits the same source columns, so they are found once.
static void StretchRows(const DIB* src, uint8_t** srcrows, DIB* dst, uint8_t** dstrows,
                        const DIBRectD* from, const DIBRect* to, int invert, const char* name)
{
    if (!src || !dst || !srcrows || !dstrows || !from || !to)
        return;
    if (src->biBitCount != 8 || dst->biBitCount != 8)
        return;
    const int sw = src->biWidth, sh = src->biHeight;
    const int dw = dst->biWidth, dh = dst->biHeight;
    // Held in 64 bits so that the differences, the + 1 and the negation below cannot wrap for
    // extreme rectangles.
    const int64_t tx0 = to->left, tx1 = to->right, ty0 = to->top, ty1 = to->bottom;
    if (tx1 < tx0)
        return;
    // A target one pixel wide or high takes its only column or row at the
    // source's first; the step would divide by zero.
    const double xstep = tx1 != tx0 ? (from->right - from->left) / double(tx1 - tx0) : 0.0;
    const double ystep = ty1 != ty0 ? (from->bottom - from->top) / double(ty1 - ty0) : 0.0;
    // Both edges of the rectangles are inclusive: source 0 to 9 onto target 0 to 3 gives n = 4 and
    // a step of 9 / 3 = 3, taking columns 0, 3, 6 and 9.
    const int64_t n = tx1 - tx0 + 1;
    int columns[STRETCH_COLUMNS];
    const bool table = n <= STRETCH_COLUMNS;
    // With the table: the columns before the first one outside the source
    // (n_ok of them) and that one's index.
    int64_t n_ok = 0;
    int cut_ix = 0;
    // Stops at the first column outside the source, and nothing to the right of it is drawn. The
    // loop for wide targets breaks at the same place, so both ways give the same picture.
    if (table) {
        double sx = from->left;
        for (; n_ok < n; n_ok++, sx += xstep) {
            const int ix = RoundToInt(sx);
            if (ix < 0 || ix >= sw) {
                cut_ix = ix;
                break;
            }
            columns[n_ok] = ix;
        }
    }
    // Target rows and columns outside the picture are skipped: the
    // rectangle comes from view arithmetic, and a write outside the block
    // would corrupt the heap.
    const int64_t k_lo = tx0 < 0 ? -tx0 : 0;
    // With a target 100 wide, tx0 = 90 and n = 20, k_hi is 10 and columns 90 to 99 are written. A
    // rectangle wholly to the right gives zero or less, and the copy loop does not run.
    const int64_t k_hi = std::min<int64_t>(n, int64_t(dw) - tx0);
    double sy = from->top;
    for (int64_t k = 0; k <= ty1 - ty0; k++, sy += ystep) {
        // The source is walked from its top in both cases; only the target row runs backwards when
        // inverting, which flips the picture.
        const int64_t ty = invert ? ty1 - k : ty0 + k;
        const int iy = RoundToInt(sy);
        // A null `out` marks a target row outside the picture. The row still goes through the
        // source checks, so their messages do not depend on the clipping.
        uint8_t* out = ty >= 0 && ty < dh ? dstrows[ty] : nullptr;
        if (table) {
            // When n_ok is 0, columns[0] was never set, so the message takes cut_ix instead.
            if (iy < 0 || iy >= sh || n_ok == 0) {
                ConsolePrint("%s() source out of bounds  %d %d   w = %d h = %d\n", name,
                             n_ok ? columns[0] : cut_ix, iy, sw, sh);
                continue;
            }
            const uint8_t* in = srcrows[iy];
            if (out)
                for (int64_t c = k_lo; c < std::min(n_ok, k_hi); c++)
                    out[tx0 + c] = in[columns[c]];
            if (n_ok < n)
                ConsolePrint("%s() source out of bounds  %d %d   w = %d h = %d\n", name, cut_ix,
                             iy, sw, sh);
            continue;
        }
        // The row pointer is fetched only after iy has passed the range test below, so srcrows is
        // never indexed outside the source.
        const uint8_t* in = nullptr;
        double sx = from->left;
        for (int64_t tx = tx0; tx <= tx1; tx++, sx += xstep) {
            const int ix = RoundToInt(sx);
            if (ix < 0 || ix >= sw || iy < 0 || iy >= sh) {
                ConsolePrint("%s() source out of bounds  %d %d   w = %d h = %d\n", name, ix, iy,
                             sw, sh);
                break;
            }
            if (!in)
                in = srcrows[iy];
            if (out && tx >= 0 && tx < dw)
                out[tx] = in[ix];
        }
    }
}

void StretchDIB(const DIB* src, uint8_t** srcrows, DIB* dst, uint8_t** dstrows,
                const DIBRectD* from, const DIBRect* to)
{
    StretchRows(src, srcrows, dst, dstrows, from, to, 0, "StretchDIB");
}

void InvertStretchDIB(const DIB* src, uint8_t** srcrows, DIB* dst, uint8_t** dstrows,
                      const DIBRectD* from, const DIBRect* to)
{
    StretchRows(src, srcrows, dst, dstrows, from, to, 1, "InvertStretchDIB");
}

// Returns the number of rows copied, or 0 when nothing was. A rectangle that does not fit wholly
// in both pictures is refused, not trimmed. Rows are counted in the order they are stored.
int DIBBlt(DIB* target, int32_t tx, int32_t ty, int32_t width, int32_t height, DIB* source,
           int32_t sx, int32_t sy)
{
    if (width == 0 || height == 0 || !target || !source)
        return 0;
    if (target->biBitCount != 24 || source->biBitCount != 24) {
        ConsolePrint("Can only DIBBlt between 24 bit DIBs right now.\n");
        return 0;
    }
    // Sums in 64 bits: a corner near INT32_MAX plus a size must not wrap
    // into range.
    const int64_t tw = target->biWidth, th = target->biHeight;
    const int64_t sw = source->biWidth, sh = source->biHeight;
    // The tests for negative sizes matter as much as the upper bounds: a negative width would turn
    // into a huge size_t in the memmove below.
    const bool ok = tx >= 0 && tx < tw && width >= 0 && int64_t(tx) + width <= tw &&  //
                    ty >= 0 && ty < th && height >= 0 && int64_t(ty) + height <= th &&
                    sx >= 0 && sx < sw && int64_t(sx) + width <= sw &&  //
                    sy >= 0 && sy < sh && int64_t(sy) + height <= sh;
    if (!ok) {
        ConsolePrint("DIBBlt - blit request is out of bounds - DIBBlt doesn't do clipping.\n");
        return 0;
    }
    uint8_t* tbits = GetDIBBits(target);
    const uint8_t* sbits = GetDIBBits(source);
    const size_t tstride = size_t(GetDIBStride(target)), sstride = size_t(GetDIBStride(source));
    for (int32_t i = 0; i < height; i++)
        std::memmove(tbits + size_t(ty + i) * tstride + 3 * size_t(tx),
                     sbits + size_t(sy + i) * sstride + 3 * size_t(sx), 3 * size_t(width));
    return height;
}

// Returns a new picture and leaves `dib` to the caller. The old pixels start at column 0, so the
// `extra` columns in the fill colour are at the right.
DIB* WidenDIB24(DIB* dib, int32_t extra, uint8_t red, uint8_t green, uint8_t blue)
{
    if (!dib || dib->biBitCount != 24 || extra < 0)
        return nullptr;
    const int64_t width = int64_t(dib->biWidth) + extra;
    if (width > INT32_MAX)
        return nullptr;
    DIB* wide = CreateDIB(int32_t(width), dib->biHeight, 24);
    if (!wide)
        return nullptr;
    // Skipping the fill for black relies on CreateDIB returning zeroed pixels.
    if (red || green || blue)
        FillDIB24(wide, red, green, blue);
    DIBBlt(wide, 0, 0, dib->biWidth, dib->biHeight, dib, 0, 0);
    return wide;
}

// Pixels are read through GetDIBRowPixel, so unlike the rectangle reductions below this one does
// not insist on a 24-bit source. Only the target must have 8 bits.
void DIBToGrayIndices(const DIB* source, uint8_t** source_rows, DIB* target,
                      uint8_t** target_rows)
{
    if (!source || !source_rows || !target || !target_rows)
        return;
    if (source->biWidth != target->biWidth || source->biHeight != target->biHeight ||
        target->biBitCount != 8)
        return;
    const int a = PaletteBase;
    for (int y = 0; y < source->biHeight; y++) {
        for (int x = 0; x < source->biWidth; x++) {
            uint8_t r = 0, g = 0, b = 0;
            GetDIBRowPixel(source, source_rows[y], x, &r, &g, &b);
            // Whole-number division cuts off at both steps: 200, 100, 50 averages to 116, and 116
            // * 63 / 255 gives 28. The result lies in the 64 entries from PaletteBase on.
            target_rows[y][x] = uint8_t(a + ((r + g + b) / 3) * 63 / 255);
        }
    }
}

// ----- The rectangle reductions ---------------------------------------------

// The messages of one reduction; the index of a pixel comes from a
// function given to ReduceRect at compile time (inlined in the pixel loop),
// whose t is the dither threshold of the pixel's place.
struct Reduction {
    const char* depth_message;  // null: a wrong depth is refused silently
    const char* row_warning;
    const char* column_warning;
};

// The threshold is not used. Only the final value is rounded, so 200, 100, 50 gives 28.8 before
// rounding, where DIBToGrayIndices has already cut it to 28.
static int GrayScaleIndex(int r, int g, int b, int, int a)
{
    return a + RoundToInt(((g + r + b) / 3.0) * 63.0 / 255.0);
}

// Gives a level from 0 to 5, the levels lying 51 apart. For c = 100, q is 1 and the remainder 49
// scales to e = 245, so every threshold below 245 raises the pixel to 2. At 255 q is already 5 and
// must not be raised.
static int SixLevel(int c, int t)
{
    int q = 5 * c / 255;
    if (q < 5) {
        const int e = (c - 51 * q) * 255 / 51;
        if (t < e)
            q++;
    }
    return q;
}

// Gives a level from 0 to 4. Only c = 255 reaches 4 by the division, and the test keeps it from
// being raised to 5, which would run into the next channel's place in the index.
static int FiveLevel(int c, int t)
{
    int q = 4 * c / 255;
    if (q < 4) {
        const int e = (c - (255 * q) / 4) * 255 / 51;
        if (t < e)
            q++;
    }
    return q;
}

// The indices cover a 6 x 6 x 6 cube from a to a + 215. ReduceRect stores them in one byte, so
// PaletteBase must leave room for that range. The three channels share one threshold, so a grey
// pixel gets three equal levels and stays grey.
static int OrderedDitherIndex(int r, int g, int b, int t, int a)
{
    return a + 36 * SixLevel(r, t) + 6 * SixLevel(g, t) + SixLevel(b, t);
}

// Exact greys go undithered into the 64 ramp entries from a on. Other colours go into the 5 x 5 x
// 5 cube behind the ramp, from a + 64 to a + 188.
static int GrayOrderedDitherIndex(int r, int g, int b, int t, int a)
{
    if (r == g && g == b)
        return a + (b * 63) / 255;
    return a + 64 + 25 * FiveLevel(r, t) + 5 * FiveLevel(g, t) + FiveLevel(b, t);
}

// Uses the same ramp and cube layout as GrayOrderedDitherIndex, but rounds each channel to a level
// instead of dithering.
static int GrayQuantizeIndex(int r, int g, int b, int, int a)
{
    if (r == g && g == b)
        return a + RoundToInt(b * 63.0 / 255.0);
    // The six dark colours of the system's low entries are shown exactly.
    static const uint8_t dark[6][3] = {{128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},   {128, 0, 128}, {0, 128, 128}};
    // A match returns an absolute index that is not counted from `a`: 128, 0, 128 stands at i = 4
    // and gives 5. The order of the table is therefore part of the result.
    for (int i = 0; i < 6; i++)
        if (r == dark[i][0] && g == dark[i][1] && b == dark[i][2])
            return i + 1;
    // For 200, 100, 50 the scaled values 3.14, 1.57 and 0.78 round to 3, 2 and 1, giving a + 64 +
    // 75 + 10 + 1 = a + 150.
    const int R = RoundToInt(r * 4.0 / 255.0), G = RoundToInt(g * 4.0 / 255.0),
              B = RoundToInt(b * 4.0 / 255.0);
    return a + 64 + 25 * R + 5 * G + B;
}

// The strings are matched to the fields by position: depth, row, column. Reordering the struct
// means reordering all four of these tables.
static const Reduction GrayScaleReduction = {
    "Called GrayScaleDIBRect with wrong color depth in bitmaps.\n",
    "Warning! GrayScaleDIBRect Y out of bounds!\n", "Warning! GrayScaleDIBRect X out of bounds!\n",
};
static const Reduction OrderedDitherReduction = {
    "Called OrderedDitherDIBRect with wrong color depth in bitmaps.\n",
    "Warning! DitherScaleDIBRect Y out of bounds!\n", "Warning! DitherDIBRect X out of bounds!\n",
};
static const Reduction GrayOrderedDitherReduction = {
    "Called GrayOrderedDitherDIBRect with wrong color depth in bitmaps.\n",
    "Warning! DitherScaleDIBRect Y out of bounds!\n", "Warning! DitherDIBRect X out of bounds!\n",
};
static const Reduction GrayQuantizeReduction = {
    nullptr, "Warning! GrayQuantizeDIBRect Y out of bounds!\n",
    "Warning! GrayQuantizeDIBRect X out of bounds!\n"};

// The shared loop behind the four public reductions. Both pictures must have the same size,
// because each pixel keeps its place. The rectangle's edges are inclusive, and parts outside the
// picture are skipped with a beep and a message while the rest is still reduced.
template <int (*Index)(int, int, int, int, int)>
static void ReduceRect(const Reduction& red, const DIB* source, uint8_t** source_rows, DIB* target,
                       uint8_t** target_rows, const DIBRect* rect)
{
    if (!source || !source_rows || !target || !target_rows || !rect)
        return;
    const int w = source->biWidth, h = source->biHeight;
    if (w != target->biWidth || h != target->biHeight)
        return;
    if (source->biBitCount != 24 || target->biBitCount != 8) {
        if (red.depth_message)
            ConsolePrint("%s", red.depth_message);
        return;
    }
    const int a = PaletteBase;
    // The counters are 64-bit so that `<=` still ends when an edge is INT32_MAX.
    for (int64_t y = rect->top; y <= rect->bottom; y++) {
        if (y < 0 || y >= h) {
            MessageBeep(0);
            ConsolePrint("%s", red.row_warning);
            continue;
        }
        const uint8_t* in = source_rows[y];
        uint8_t* out = target_rows[y];
        // The pattern is tied to the picture's coordinates, not to the rectangle's corner: row 10
        // uses matrix row 2 wherever the rectangle starts. Neighbouring rectangles reduced
        // separately therefore join without a seam.
        const uint8_t* thresholds = DitherMatrix + (y % 8) * 8;
        for (int64_t x = rect->left; x <= rect->right; x++) {
            if (x < 0 || x >= w) {
                MessageBeep(0);
                ConsolePrint("%s", red.column_warning);
                continue;
            }
            // 24-bit pixels are stored as blue, green, red, so the bytes are passed in reverse.
            const uint8_t* p = in + 3 * x;
            out[x] = uint8_t(Index(p[2], p[1], p[0], thresholds[x % 8], a));
        }
    }
}

void GrayScaleDIBRect(const DIB* source, uint8_t** source_rows, DIB* target,
                      uint8_t** target_rows, const DIBRect* rect)
{
    ReduceRect<GrayScaleIndex>(GrayScaleReduction, source, source_rows, target, target_rows, rect);
}

void OrderedDitherDIBRect(const DIB* source, uint8_t** source_rows, DIB* target,
                          uint8_t** target_rows, const DIBRect* rect)
{
    ReduceRect<OrderedDitherIndex>(OrderedDitherReduction, source, source_rows, target, target_rows, rect);
}

void GrayOrderedDitherDIBRect(const DIB* source, uint8_t** source_rows, DIB* target,
                              uint8_t** target_rows, const DIBRect* rect)
{
    ReduceRect<GrayOrderedDitherIndex>(GrayOrderedDitherReduction, source, source_rows, target, target_rows, rect);
}

void GrayQuantizeDIBRect(const DIB* source, uint8_t** source_rows, DIB* target,
                         uint8_t** target_rows, const DIBRect* rect)
{
    ReduceRect<GrayQuantizeIndex>(GrayQuantizeReduction, source, source_rows, target, target_rows, rect);
}

// Edges are inclusive, hence the - 1. A null picture gives an empty rectangle, so callers can
// leave the null check to ReduceRect.
static DIBRect WholeRect(const DIB* dib)
{
    return DIBRect{0, 0, dib ? dib->biWidth - 1 : -1, dib ? dib->biHeight - 1 : -1};
}

void GrayScaleDIB(const DIB* source, uint8_t** source_rows, DIB* target, uint8_t** target_rows)
{
    const DIBRect r = WholeRect(source);
    GrayScaleDIBRect(source, source_rows, target, target_rows, &r);
}

void OrderedDitherDIB(const DIB* source, uint8_t** source_rows, DIB* target,
                      uint8_t** target_rows)
{
    const DIBRect r = WholeRect(source);
    OrderedDitherDIBRect(source, source_rows, target, target_rows, &r);
}

void GrayOrderedDitherDIB(const DIB* source, uint8_t** source_rows, DIB* target,
                          uint8_t** target_rows)
{
    const DIBRect r = WholeRect(source);
    GrayOrderedDitherDIBRect(source, source_rows, target, target_rows, &r);
}

void GrayQuantizeDIB(const DIB* source, uint8_t** source_rows, DIB* target, uint8_t** target_rows)
{
    const DIBRect r = WholeRect(source);
    GrayQuantizeDIBRect(source, source_rows, target, target_rows, &r);
}

// Reduces a 24-bit picture into a new 8-bit one whose colour table `colors`
// fills; null when memory runs out.
static DIB* Reduce24To8(DIB* dib, void (*colors)(DIB*),
                        void (*reduce)(const DIB*, uint8_t**, DIB*, uint8_t**))
{
    DIB* out = CreateDIB(dib->biWidth, dib->biHeight, 8);
    if (!out)
        return nullptr;
    // `colors` and `reduce` must be a matching pair, since the indices `reduce` writes only have
    // meaning in the table that `colors` sets.
    colors(out);
    uint8_t** in_rows = CreateDIBRowTable(dib);
    uint8_t** out_rows = CreateDIBRowTable(out);
    if (in_rows && out_rows)
        reduce(dib, in_rows, out, out_rows);
    const bool ok = in_rows && out_rows;
    // Either row table may be null here, which std::free accepts. Only the picture itself depends
    // on `ok`.
    std::free(in_rows);
    std::free(out_rows);
    if (!ok) {
        std::free(out);
        return nullptr;
    }
    return out;
}

// The plain colour is dithered into the picker cube, so a colour between two levels appears as a
// pattern of palette entries. The caller frees the result.
DIB* CreateColorSwatchDIB(int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue)
{
    DIB* full = CreateDIB(width, height, 24);
    if (!full)
        return nullptr;
    FillDIB24(full, red, green, blue);
    DIB* out = Reduce24To8(full, SetDIBPickerColors, OrderedDitherDIB);
    std::free(full);
    return out;
}

// On an 8-bit display a 24-bit picture is first quantized to the display colours. It is then drawn
// with DisplayPalette, and the `palette` argument is ignored; in all other cases it is passed on.
HBITMAP DIBToDisplayBitmap(const DIB* dib, HPALETTE palette)
{
    if (!dib)
        return nullptr;
    if (dib->biBitCount == 24 && DisplayBitDepth == 8) {
        DIB* reduced = Reduce24To8(const_cast<DIB*>(dib), SetDIBDisplayColors, GrayQuantizeDIB);
        if (!reduced)
            return nullptr;
        HBITMAP bitmap = DIBToBitmap(reduced, DisplayPalette);
        std::free(reduced);
        return bitmap;
    }
    return DIBToBitmap(dib, palette);
}
