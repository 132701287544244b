// gdi_blit.cpp: bitmaps and DIB sections, colour tables, copying rows
// between bitmaps and DIB memory, and the blits with their raster operations.
// Pixels move between formats through their colours (an indexed pixel through
// its colour table, into an indexed target as the nearest entry); between two
// indexed pictures with the same colour table the indices are copied as they are.
#include "platform/gdi_private.h"
#include "platform/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

// Largest pixel block we allocate for one bitmap.
static const size_t max_bitmap_bytes = (size_t)1 << 30;

static const RGBQUAD vga16[16] = {
    {0, 0, 0, 0},     {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},   {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0}, {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},   {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

// ===== DIB formats =====

struct DibFormat {
    int width, height;  // height > 0
    int bpp, top_down, r565;
    int stride;
    size_t image_bytes;
    int ncolors;
    RGBQUAD colors[256];
};

// Checks a BITMAPINFO and reads its colour table (DIB_PAL_COLORS through dc's
// palette). False for anything we cannot draw.
static bool ReadFormat(const BITMAPINFO* bmi, UINT usage, ZkDC* dc, DibFormat* f)
{
    if (!bmi)
        return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 1024 || h.biWidth <= 0 ||
        h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1)
        return false;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)
        return false;
    *f = DibFormat{};
    f->bpp = h.biBitCount;
    if (f->bpp != 1 && f->bpp != 4 && f->bpp != 8 && f->bpp != 16 && f->bpp != 24 && f->bpp != 32)
        return false;
    f->width = h.biWidth;
    f->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    f->top_down = h.biHeight < 0;
    const uint8_t* table = (const uint8_t*)bmi + h.biSize;
    if (h.biCompression == BI_BITFIELDS) {
        // The three masks follow the 40-byte header (inside longer headers).
        DWORD m[3];
        std::memcpy(m, (const uint8_t*)bmi + sizeof(BITMAPINFOHEADER), sizeof m);
        if (f->bpp == 16 && m[0] == 0xF800 && m[1] == 0x07E0 && m[2] == 0x1F)
            f->r565 = 1;
        else if (f->bpp == 16 && m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x1F)
            f->r565 = 0;
        else if (!(f->bpp == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF))
            return false;
    } else if (h.biCompression != BI_RGB) {
        return false;
    }
    uint64_t stride = (((uint64_t)f->width * f->bpp + 31) / 32) * 4;
    uint64_t bytes = stride * (uint64_t)f->height;
    if (bytes > max_bitmap_bytes)
        return false;
    f->stride = (int)stride;
    f->image_bytes = (size_t)bytes;
    if (f->bpp <= 8) {
        int full = 1 << f->bpp;
        if (h.biClrUsed > (DWORD)full)
            return false;
        f->ncolors = h.biClrUsed ? (int)h.biClrUsed : full;
        if (usage == DIB_RGB_COLORS) {
            std::memcpy(f->colors, table, (size_t)f->ncolors * sizeof(RGBQUAD));
        } else {
            if (!dc)
                return false;
            const ZkGdiObj* pal = dc->palette;
            for (int i = 0; i < f->ncolors; i++) {
                WORD k;
                std::memcpy(&k, table + 2 * i, 2);
                const PALETTEENTRY& e = pal->pal[k < pal->pal_count ? k : 0];
                f->colors[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
            }
        }
    }
    return true;
}

// A read-only view of DIB memory in top-first rows.
static void FormatCanvas(const DibFormat* f, const void* bits, int rows, ZkCanvas* cv)
{
    *cv = ZkCanvas{};
    cv->width = f->width;
    cv->height = rows;
    cv->bpp = f->bpp;
    cv->r565 = f->r565;
    cv->colors = f->colors;
    cv->ncolors = f->ncolors;
    if (f->top_down) {
        cv->row0 = (uint8_t*)bits;
        cv->step = f->stride;
    } else {
        cv->row0 = (uint8_t*)bits + (ptrdiff_t)(rows - 1) * f->stride;
        cv->step = -(ptrdiff_t)f->stride;
    }
    cv->clip = RECT{0, 0, f->width, rows};
}

// ===== Pixel conversion =====

struct Convert {
    const ZkCanvas* s;
    const ZkCanvas* d;
    bool raw;
    bool lut_ready;
    uint32_t lut[256];
    std::unordered_map<uint32_t, uint32_t> cache;
};

static void StartConvert(Convert* c, const ZkCanvas* s, const ZkCanvas* d)
{
    c->s = s;
    c->d = d;
    c->lut_ready = false;
    c->raw = false;
    if (s->bpp == d->bpp) {
        if (s->bpp > 8)
            c->raw = s->bpp != 16 || s->r565 == d->r565;
        else
            c->raw = s->ncolors == d->ncolors &&
                     std::memcmp(s->colors, d->colors, sizeof(RGBQUAD) * s->ncolors) == 0;
    } else if ((s->bpp == 24 || s->bpp == 32) && (d->bpp == 24 || d->bpp == 32)) {
        // Both hold 0x00RRGGBB values (the 32-bit read drops the top byte).
        c->raw = true;
    }
    if (!c->raw && s->bpp <= 8) {
        for (int i = 0; i < (1 << s->bpp); i++)
            c->lut[i] = ZkColorToPix(d, ZkPixToColor(s, (uint32_t)i));
        c->lut_ready = true;
    }
}

static uint32_t Conv(Convert* c, uint32_t v)
{
    if (c->raw)
        return v;
    if (c->lut_ready)
        return c->lut[v & 0xFF];
    if (c->d->bpp > 8)
        return ZkColorToPix(c->d, ZkPixToColor(c->s, v));
    auto it = c->cache.find(v);
    if (it != c->cache.end())
        return it->second;
    uint32_t out = ZkColorToPix(c->d, ZkPixToColor(c->s, v));
    c->cache.emplace(v, out);
    return out;
}

// ===== Raster operations =====

static uint8_t RopCode(DWORD rop)
{
    return (uint8_t)((rop >> 16) & 0xFF);
}

static bool UsesSource(uint8_t code)
{
    return ((code >> 2) & 0x33) != (code & 0x33);
}

static bool UsesPattern(uint8_t code)
{
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// Truth table over pattern (bit 2 of the index), source (bit 1), target (bit 0).
static uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    switch (code) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~d;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    default: break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; i++)
        if ((code >> i) & 1)
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

// The plain copy of a blit between two pictures, one row at a time: the
// path every viewport redraw takes. r is the clipped target rectangle; source
// pixel = target pixel + (ox, oy).
// Cuts target rectangle r to where its source (offset ox, oy) lies inside
// the source's clip; false when nothing is left.
static bool ClipToSource(RECT* r, const ZkCanvas* src, int ox, int oy)
{
    const RECT& sc = src->clip;
    r->left = std::max(r->left, sc.left - ox);
    r->right = std::min(r->right, sc.right - ox);
    r->top = std::max(r->top, sc.top - oy);
    r->bottom = std::min(r->bottom, sc.bottom - oy);
    return r->right > r->left && r->bottom > r->top;
}

static void CopyRows(ZkCanvas* dst, RECT r, const ZkCanvas* src, int ox, int oy, Convert* cv)
{
    if (!ClipToSource(&r, src, ox, oy))
        return;
    // Pixels x0 .. x1 - 1 of row y.
    auto copy = [&](int y, int x0, int x1) {
        const uint8_t* srow = src->row0 + (ptrdiff_t)(y + oy) * src->step;
        uint8_t* drow = dst->row0 + (ptrdiff_t)y * dst->step;
        if (dst->bpp == 32 && src->bpp == 8 && cv->lut_ready) {
            uint32_t* d = (uint32_t*)drow;
            for (int x = x0; x < x1; x++)
                d[x] = cv->lut[srow[x + ox]];
        } else if (cv->raw && dst->bpp == 32 && src->bpp == 32) {
            // Keep the unused top byte clear whatever the source holds there.
            const uint32_t* sp = (const uint32_t*)srow;
            uint32_t* d = (uint32_t*)drow;
            for (int x = x0; x < x1; x++)
                d[x] = sp[x + ox] & 0xFFFFFF;
        } else if (cv->raw && dst->bpp == 32 && src->bpp == 24) {
            // A 24-bit picture shown in a window: blue, green, red bytes.
            const uint8_t* sp = srow + 3 * (ptrdiff_t)(x0 + ox);
            uint32_t* d = (uint32_t*)drow;
            for (int x = x0; x < x1; x++, sp += 3)
                d[x] = (uint32_t)sp[0] | ((uint32_t)sp[1] << 8) | ((uint32_t)sp[2] << 16);
        } else if (cv->raw && dst->bpp == src->bpp && (dst->bpp == 8 || dst->bpp == 24)) {
            int b = dst->bpp / 8;
            std::memcpy(drow + (ptrdiff_t)x0 * b, srow + (ptrdiff_t)(x0 + ox) * b, (size_t)(x1 - x0) * b);
        } else {
            for (int x = x0; x < x1; x++)
                ZkPutPix(dst, x, y, Conv(cv, ZkGetPix(src, x + ox, y + oy)));
        }
    };
    for (int y = r.top; y < r.bottom; y++) {
        if (dst->holes.empty())
            copy(y, r.left, r.right);
        else
            ZkVisibleRuns(dst->holes, y, r.left, r.right, [&](int x0, int x1) { copy(y, x0, x1); });
    }
    ZkMarkDirty(dst, r);
}

// Copies src rectangle (xs, ys, ws, hs) onto dst rectangle (x, y, w, h), both
// in canvas pixels, nearest-pixel stretching; a size of the other sign than
// its partner mirrors. src may be null when the operation reads no source.
static void Blit(ZkCanvas* dst, int x, int y, int w, int h, const ZkCanvas* src, int xs, int ys,
                 int ws, int hs, DWORD rop)
{
    uint8_t code = RopCode(rop);
    bool mirror_x = (w < 0) != (ws < 0), mirror_y = (h < 0) != (hs < 0);
    int dx0 = std::min(x, x + w), dy0 = std::min(y, y + h);
    int aw = std::abs(w), ah = std::abs(h);
    int sx0 = std::min(xs, xs + ws), sy0 = std::min(ys, ys + hs);
    int aws = std::abs(ws), ahs = std::abs(hs);
    if (aw == 0 || ah == 0 || (src && (aws == 0 || ahs == 0)))
        return;
    RECT r = {dx0, dy0, dx0 + aw, dy0 + ah};
    if (!ZkClipRect(dst, &r))
        return;
    uint32_t mask = ZkPixelMask(dst);
    uint32_t pat = 0;
    if (UsesPattern(code) && dst->dc && dst->dc->brush && dst->dc->brush->brush.lbStyle != BS_NULL)
        pat = ZkColorToPix(dst, dst->dc->brush->brush.lbColor);
    if (!src || !UsesSource(code)) {
        for (int py = r.top; py < r.bottom; py++)
            for (int px = r.left; px < r.right; px++) {
                uint32_t d = ZkGetPix(dst, px, py);
                ZkPutPix(dst, px, py, Rop3(code, pat, 0, d) & mask);
            }
        return;
    }
    Convert cv;
    StartConvert(&cv, src, dst);
    if (code == 0xCC && aws == aw && ahs == ah && !mirror_x && !mirror_y && src->row0 != dst->row0) {
        CopyRows(dst, r, src, sx0 - dx0, sy0 - dy0, &cv);
        return;
    }
    // Source pixels of this blit, read before any is written: source and
    // target may be the same picture.
    std::vector<int> colmap(r.right - r.left), rowmap(r.bottom - r.top);
    for (int px = r.left; px < r.right; px++) {
        long long u = ((long long)(px - dx0) * 2 + 1) * aws / (2LL * aw);
        colmap[px - r.left] = sx0 + (int)(mirror_x ? aws - 1 - u : u);
    }
    for (int py = r.top; py < r.bottom; py++) {
        long long v = ((long long)(py - dy0) * 2 + 1) * ahs / (2LL * ah);
        rowmap[py - r.top] = sy0 + (int)(mirror_y ? ahs - 1 - v : v);
    }
    const RECT& sc = src->clip;
    std::vector<uint32_t> snap((size_t)(r.right - r.left) * (r.bottom - r.top));
    std::vector<uint8_t> have(snap.size());
    for (int py = r.top; py < r.bottom; py++) {
        int sy = rowmap[py - r.top];
        if (sy < sc.top || sy >= sc.bottom)
            continue;
        for (int px = r.left; px < r.right; px++) {
            int sx = colmap[px - r.left];
            if (sx < sc.left || sx >= sc.right)
                continue;
            size_t k = (size_t)(py - r.top) * (r.right - r.left) + (px - r.left);
            snap[k] = Conv(&cv, ZkGetPix(src, sx, sy));
            have[k] = 1;
        }
    }
    for (int py = r.top; py < r.bottom; py++)
        for (int px = r.left; px < r.right; px++) {
            size_t k = (size_t)(py - r.top) * (r.right - r.left) + (px - r.left);
            if (!have[k])
                continue;
            uint32_t d = code == 0xCC ? 0 : ZkGetPix(dst, px, py);
            ZkPutPix(dst, px, py, Rop3(code, pat, snap[k], d) & mask);
        }
}

// Keeps a same-size copy of an 8-bit canvas into a window's 32-bit picture
// for later: the source indices inside both clips, and the colours they
// would be converted to now.
static void DeferCopy(ZkCanvas* dst, int x, int y, int w, int h, const ZkCanvas* src, int xs, int ys)
{
    RECT r = {x, y, x + w, y + h};
    if (!ZkClipRect(dst, &r))
        return;
    const int ox = xs - x, oy = ys - y;
    if (!ClipToSource(&r, src, ox, oy))
        return;
    Convert cv;
    StartConvert(&cv, src, dst);
    uint32_t color[256];
    for (int i = 0; i < 256; i++)
        color[i] = Conv(&cv, (uint32_t)i);
    size_t stride = 0;
    uint8_t* rows = ZkDeferCopy(dst->dc->hwnd, r, color, &stride);
    if (!rows)
        return;
    const size_t rw = (size_t)(r.right - r.left);
    for (int py = r.top; py < r.bottom; py++)
        std::memcpy(rows + (size_t)(py - r.top) * stride,
                    src->row0 + (ptrdiff_t)(py + oy) * src->step + (r.left + ox), rw);
}

// ===== Bitmaps =====

static const uint64_t kOwnPagesBytes = 64 * 1024;

static ZkGdiObj* NewBitmap(int w, int h, int bpp, int top_down)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    uint64_t stride = (((uint64_t)w * bpp + 31) / 32) * 4;
    uint64_t bytes = stride * (uint64_t)h;
    if (bytes > max_bitmap_bytes)
        return nullptr;
    // A bitmap of a viewport's size or more takes pages of its own, as a
    // window's picture does: freeing it writes nothing, and a forked copy of
    // the program copies none of it.
    ZkPixelPages pages;
    uint8_t* bits = nullptr;
    if (bytes >= kOwnPagesBytes) {
        if (!pages.allocate((size_t)(bytes + 3) / 4, 0))
            return nullptr;
        bits = (uint8_t*)pages.data();
    } else if (!(bits = (uint8_t*)std::calloc((size_t)bytes, 1))) {
        return nullptr;
    }
    ZkGdiObj* o = ZkNewObj(ZK_OBJ_BITMAP);
    o->pages.swap(pages);
    o->width = w;
    o->height = h;
    o->bpp = bpp;
    o->stride = (int)stride;
    o->top_down = top_down;
    o->bits = bits;
    return o;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int w, int h)
{
    if (!ZkCheckDC(hdc) || w < 0 || h < 0)
        return nullptr;
    if (w == 0 || h == 0) {
        ZkGdiObj* o = NewBitmap(1, 1, 1, 1);
        if (o) {
            o->ncolors = 2;
            o->colors[1] = RGBQUAD{255, 255, 255, 0};
        }
        return o;
    }
    return NewBitmap(w, h, 32, 1);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits,
                         HANDLE section, DWORD)
{
    if (bits)
        *bits = nullptr;
    ZkDC* dc = ZkCheckDC(hdc);
    if (hdc && !dc)
        return nullptr;
    DibFormat f;
    if (section || !ReadFormat(bmi, usage, dc, &f))
        return nullptr;
    ZkGdiObj* o = NewBitmap(f.width, f.height, f.bpp, f.top_down);
    if (!o)
        return nullptr;
    o->is_dib = 1;
    o->r565 = f.r565;
    o->ncolors = f.ncolors;
    std::memcpy(o->colors, f.colors, sizeof(RGBQUAD) * f.ncolors);
    o->bmih = bmi->bmiHeader;
    o->bmih.biSize = sizeof(BITMAPINFOHEADER);
    o->bmih.biSizeImage = (DWORD)f.image_bytes;
    if (bits)
        *bits = o->bits;
    return o;
}

static ZkGdiObj* SelectedDib(HDC hdc)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc || dc->kind != ZK_DC_MEMORY || !dc->bitmap || !dc->bitmap->is_dib ||
        dc->bitmap->bpp > 8)
        return nullptr;
    return dc->bitmap;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors)
{
    ZkGdiObj* b = SelectedDib(hdc);
    if (!b || !colors || start >= (UINT)b->ncolors)
        return 0;
    UINT n = std::min(count, (UINT)b->ncolors - start);
    std::memcpy(b->colors + start, colors, n * sizeof(RGBQUAD));
    return n;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors)
{
    ZkGdiObj* b = SelectedDib(hdc);
    if (!b || !colors || start >= (UINT)b->ncolors)
        return 0;
    UINT n = std::min(count, (UINT)b->ncolors - start);
    std::memcpy(colors, b->colors + start, n * sizeof(RGBQUAD));
    return n;
}

// Top-first image row of scan line s of a DIB of the given height.
static int ScanToRow(const DibFormat* f, int s)
{
    return f->top_down ? s : f->height - 1 - s;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* bmi, UINT usage)
{
    ZkDC* dc = ZkCheckDC(hdc);
    ZkGdiObj* b = ZkCheckObj(hbm, ZK_OBJ_BITMAP);
    DibFormat f;
    if (!dc || !b || b->stock || !bits || !ReadFormat(bmi, usage, dc, &f))
        return 0;
    if (start >= (UINT)f.height || lines == 0)
        return 0;
    lines = std::min(lines, (UINT)f.height - start);
    // The block holds scan lines start .. start + lines - 1.
    DibFormat part = f;
    part.height = (int)lines;
    ZkCanvas src, dst;
    FormatCanvas(&part, bits, (int)lines, &src);
    ZkBitmapCanvas(b, &dst);
    dst.dc = dc;
    Convert cv;
    StartConvert(&cv, &src, &dst);
    int w = std::min(f.width, b->width), done = 0;
    for (UINT i = 0; i < lines; i++) {
        int s = (int)(start + i);
        int row = ScanToRow(&f, s);
        if (row >= b->height)
            continue;
        int prow = f.top_down ? (int)i : (int)lines - 1 - (int)i;
        for (int x = 0; x < w; x++)
            ZkPutPix(&dst, x, row, Conv(&cv, ZkGetPix(&src, x, prow)));
        done++;
    }
    return done;
}

// The colour table GetDIBits reports for a requested depth.
static void TableFor(const ZkGdiObj* b, int bpp, RGBQUAD* out)
{
    int n = 1 << bpp;
    std::memset(out, 0, sizeof(RGBQUAD) * n);
    if (b->bpp == bpp && b->ncolors > 0) {
        std::memcpy(out, b->colors, sizeof(RGBQUAD) * std::min(n, b->ncolors));
    } else if (bpp == 1) {
        out[1] = RGBQUAD{255, 255, 255, 0};
    } else if (bpp == 4) {
        std::memcpy(out, vga16, sizeof vga16);
    } else {
        // A 6 x 6 x 6 colour cube, then a ramp of 40 greys.
        for (int i = 0; i < 216; i++)
            out[i] = RGBQUAD{(BYTE)(51 * (i % 6)), (BYTE)(51 * (i / 6 % 6)), (BYTE)(51 * (i / 36)), 0};
        for (int i = 0; i < 40; i++) {
            BYTE g = (BYTE)(i * 255 / 39);
            out[216 + i] = RGBQUAD{g, g, g, 0};
        }
    }
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* bmi,
              UINT usage)
{
    ZkDC* dc = ZkCheckDC(hdc);
    ZkGdiObj* b = ZkCheckObj(hbm, ZK_OBJ_BITMAP);
    if (!dc || !b || !bmi || usage != DIB_RGB_COLORS ||
        bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biBitCount == 0) {
        // The bitmap's own format, header only.
        if (bits)
            return 0;
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        h.biBitCount = (WORD)b->bpp;
        h.biCompression = BI_RGB;
        h.biSizeImage = (DWORD)((size_t)b->stride * b->height);
        h.biClrUsed = 0;
        return 1;
    }
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
        return 0;
    if (h.biCompression == BI_BITFIELDS) {
        DWORD m[3] = {0xFF0000, 0xFF00, 0xFF};
        if (h.biBitCount == 16) {
            m[0] = 0x7C00;
            m[1] = 0x03E0;
            m[2] = 0x1F;
        }
        std::memcpy((uint8_t*)bmi + sizeof(BITMAPINFOHEADER), m, sizeof m);
    }
    DWORD saved_used = h.biClrUsed;
    h.biClrUsed = 0;
    DibFormat f;
    bool ok = ReadFormat(bmi, DIB_RGB_COLORS, dc, &f);
    h.biClrUsed = saved_used;
    if (!ok)
        return 0;
    h.biSizeImage = (DWORD)f.image_bytes;
    if (f.bpp <= 8) {
        TableFor(b, f.bpp, f.colors);
        h.biClrUsed = 0;
        std::memcpy((uint8_t*)bmi + h.biSize, f.colors, sizeof(RGBQUAD) << f.bpp);
    }
    if (!bits)
        return 1;
    if (start >= (UINT)f.height || lines == 0)
        return 0;
    lines = std::min(lines, (UINT)f.height - start);
    ZkCanvas src, dst;
    ZkBitmapCanvas(b, &src);
    src.dc = dc;
    DibFormat part = f;
    part.height = (int)lines;
    FormatCanvas(&part, bits, (int)lines, &dst);
    Convert cv;
    StartConvert(&cv, &src, &dst);
    int w = std::min(f.width, b->width), done = 0;
    for (UINT i = 0; i < lines; i++) {
        int row = ScanToRow(&f, (int)(start + i));
        if (row >= b->height)
            continue;
        int prow = f.top_down ? (int)i : (int)lines - 1 - (int)i;
        for (int x = 0; x < w; x++)
            ZkPutPix(&dst, x, prow, Conv(&cv, ZkGetPix(&src, x, row)));
        done++;
    }
    return done;
}

// ===== Blits =====

BOOL BitBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xs, int ys, DWORD rop)
{
    return StretchBlt(hdst, x, y, w, h, hsrc, xs, ys, w, h, rop);
}

BOOL StretchBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs,
                DWORD rop)
{
    ZkDC* dc = ZkCheckDC(hdst);
    if (!dc)
        return FALSE;
    bool needs_src = UsesSource(RopCode(rop));
    ZkDC* sdc = needs_src ? ZkCheckDC(hsrc) : nullptr;
    if (needs_src && !sdc)
        return FALSE;
    // A plain copy of an indexed bitmap into a window may wait until the
    // window's pixels there are used (see ZkPendingCopy).
    const bool may_wait = RopCode(rop) == 0xCC && dc->kind == ZK_DC_WINDOW && sdc &&
                          sdc->kind == ZK_DC_MEMORY && sdc->bitmap && sdc->bitmap->bpp == 8 &&
                          w > 0 && h > 0 && w == ws && h == hs && ZkMayDeferCopies();
    ZkCanvas dst, src = {};
    if (!ZkOpenCanvas(dc, &dst, !may_wait))
        return TRUE;
    bool have_src = false;
    if (sdc) {
        // Reading a source is not limited by its DC's clip region.
        ZkDC saved = *sdc;
        sdc->has_clip = 0;
        have_src = ZkOpenCanvas(sdc, &src);
        sdc->has_clip = saved.has_clip;
    }
    if (needs_src && !have_src) {
        ZkCloseCanvas(&dst);
        return TRUE;
    }
    // A copy into a window partly covered by others is made at once, around them.
    if (may_wait && have_src && src.bpp == 8 && dst.bpp == 32 && src.row0 != dst.row0 && dst.holes.empty()) {
        DeferCopy(&dst, x + dst.ox, y + dst.oy, w, h, &src, xs + src.ox, ys + src.oy);
        ZkCloseCanvas(&src);
        return TRUE;
    }
    if (may_wait)
        ZkMakePendingCopies(dc->hwnd, &dst.clip);
    Blit(&dst, x + dst.ox, y + dst.oy, w, h, have_src ? &src : nullptr, xs + src.ox * have_src,
         ys + src.oy * have_src, ws, hs, rop);
    ZkCloseCanvas(&dst);
    // A source canvas is only read; closing it releases the composed
    // picture of a screen source.
    if (have_src)
        ZkCloseCanvas(&src);
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    if (UsesSource(RopCode(rop)))
        return FALSE;
    return StretchBlt(hdc, x, y, w, h, nullptr, 0, 0, w, h, rop);
}

int StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop)
{
    ZkDC* dc = ZkCheckDC(hdc);
    DibFormat f;
    if (!dc || !bits || !ReadFormat(bmi, usage, dc, &f))
        return 0;
    ZkCanvas dst, src;
    FormatCanvas(&f, bits, f.height, &src);
    // The source rectangle's origin is its lower-left corner in a bottom-up DIB.
    int top = f.top_down ? ys : f.height - ys - hs;
    if (ZkOpenCanvas(dc, &dst)) {
        Blit(&dst, xd + dst.ox, yd + dst.oy, wd, hd, &src, xs, top, ws, hs, rop);
        ZkCloseCanvas(&dst);
    }
    return std::abs(hs);
}

int SetDIBitsToDevice(HDC hdc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage)
{
    ZkDC* dc = ZkCheckDC(hdc);
    DibFormat f;
    if (!dc || !bits || !ReadFormat(bmi, usage, dc, &f) || start >= (UINT)f.height ||
        lines == 0 || w > (DWORD)INT32_MAX || h > (DWORD)INT32_MAX)
        return 0;
    lines = std::min(lines, (UINT)f.height - start);
    DibFormat part = f;
    part.height = (int)lines;
    ZkCanvas dst, src;
    FormatCanvas(&part, bits, (int)lines, &src);
    // Rows of the block, top-first, against rows of the whole picture.
    int block_top = f.top_down ? (int)start : f.height - (int)start - (int)lines;
    int top = f.top_down ? ys : f.height - ys - (int)h;
    if (ZkOpenCanvas(dc, &dst)) {
        Blit(&dst, xd + dst.ox, yd + dst.oy, (int)w, (int)h, &src, xs, top - block_top, (int)w,
             (int)h, SRCCOPY);
        ZkCloseCanvas(&dst);
    }
    return (int)lines;
}

COLORREF GetNearestColor(HDC hdc, COLORREF color)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc)
        return CLR_INVALID;
    ZkCanvas cv;
    if (dc->kind == ZK_DC_WINDOW || dc->kind == ZK_DC_SCREEN) {
        // Window pictures and the screen hold 32 bits a pixel: the answer
        // needs neither their waiting paints nor a composed screen.
        cv = ZkCanvas{};
        cv.dc = dc;
        cv.bpp = 32;
        return ZkPixToColor(&cv, ZkColorToPix(&cv, color));
    }
    if (!ZkOpenCanvas(dc, &cv))
        return ZkResolveColor(dc, color);
    COLORREF c = ZkPixToColor(&cv, ZkColorToPix(&cv, color));
    ZkCloseCanvas(&cv);
    return c;
}
