// gdi.cpp: device contexts, drawing objects and their lifetimes, palettes,
// drawing state, clipping, system colours, and the pixel view (ZkCanvas)
// through which the drawing and blitting files reach a DC's pixels.
#include "platform/gdi_private.h"
#include "platform/surface.h"
#include "platform/win.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

// Live handles, so that a stale or foreign handle fails instead of crashing.
static std::unordered_set<ZkDC*>& LiveDCs()
{
    // Built on the first call, so a DC made during another file's static initialisation still
    // finds its set ready.
    static std::unordered_set<ZkDC*> s;
    return s;
}
static std::unordered_set<ZkGdiObj*>& LiveObjs()
{
    static std::unordered_set<ZkGdiObj*> s;
    return s;
}

// Reported as the logical DPI and used to derive the millimetre sizes in GetDeviceCaps, so the two
// agree.
static const int screen_dpi = 96;

// The 20 colours of the default palette: the 16 VGA colours plus 4 greys
// and tints, in the order programs expect.
static const PALETTEENTRY default_pal[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

// The array is static and shared: callers must neither free nor change it.
const PALETTEENTRY* ZkDefaultPalette(int* count)
{
    *count = 20;
    return default_pal;
}

// Indexed directly by the system colour number, so the order of the entries matters. GetSysColor
// and GetSysColorBrush both read from here.
static const COLORREF sys_colors[] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128),
    RGB(192, 192, 192), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(192, 192, 192), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),
    RGB(255, 255, 225),
};
// Taken from the array itself, so the range checks follow when a colour is added.
static const int sys_color_count = (int)(sizeof sys_colors / sizeof sys_colors[0]);

// ===== Objects =====

ZkGdiObj* ZkNewObj(int kind)
{
    // The empty braces zero the plain fields, so a new object is unselected, not doomed and not
    // stock until its creator sets otherwise.
    ZkGdiObj* o = new ZkGdiObj{};
    o->kind = kind;
    LiveObjs().insert(o);
    return o;
}

// Ends an object without looking at its selection count: callers must first make sure that no DC
// holds it. The handle leaves the live set before the memory goes, so later lookups of it fail.
static void FreeObj(ZkGdiObj* o)
{
    LiveObjs().erase(o);
    // Bits came from the C heap only when the object has no pages of its own. Freeing them in the
    // other case would hand std::free memory it did not allocate.
    if (o->kind == ZK_OBJ_BITMAP && !o->pages.data())
        std::free(o->bits);
    if (o->kind == ZK_OBJ_FONT)
        ZkFreeFace(o);
    delete o;
}

// Drops the cached face of each live font, stock fonts included, without freeing it. Freeing one
// font's face is left to FreeObj through ZkFreeFace.
void ZkForgetFontFaces(void)
{
    for (ZkGdiObj* o : LiveObjs())
        if (o->kind == ZK_OBJ_FONT)
            o->face = nullptr;
}

// Turns a handle into an object, or null. The pointer is looked up in the live set before it is
// read, so the memory behind a deleted handle is not touched. Kind 0 accepts an object of any
// kind; another value must match exactly.
ZkGdiObj* ZkCheckObj(HGDIOBJ h, int kind)
{
    ZkGdiObj* o = (ZkGdiObj*)h;
    if (!o || !LiveObjs().count(o))
        return nullptr;
    if (kind && o->kind != kind)
        return nullptr;
    return o;
}

// As with ZkCheckObj, set membership is tested before the pointer is used, so a DC that was
// already released yields null.
ZkDC* ZkCheckDC(HDC hdc)
{
    ZkDC* dc = (ZkDC*)hdc;
    if (!dc || !LiveDCs().count(dc))
        return nullptr;
    return dc;
}

// Gives back one selection. When the last one goes, an object that DeleteObject marked as doomed
// is freed here, so o may be gone on return. Stock objects survive, and null is accepted.
void ZkRelease(ZkGdiObj* o)
{
    if (!o)
        return;
    if (o->selected > 0)
        o->selected--;
    if (o->selected == 0 && o->doomed && !o->stock)
        FreeObj(o);
}

// Counts one more DC slot that holds o, to be balanced by ZkRelease or Swap. Null is accepted
// because only memory DCs start with a bitmap.
static void Hold(ZkGdiObj* o)
{
    if (o)
        o->selected++;
}

// The stock mark makes DeleteObject succeed without doing anything and keeps ZkRelease from
// freeing the object, so one pen can serve many DCs.
static ZkGdiObj* StockPen(COLORREF c, int style)
{
    ZkGdiObj* o = ZkNewObj(ZK_OBJ_PEN);
    o->stock = 1;
    o->pen.lopnStyle = style;
    o->pen.lopnWidth.x = 1;
    o->pen.lopnColor = c;
    return o;
}

static ZkGdiObj* StockBrush(COLORREF c, int style)
{
    ZkGdiObj* o = ZkNewObj(ZK_OBJ_BRUSH);
    o->stock = 1;
    o->brush.lbStyle = style;
    o->brush.lbColor = c;
    return o;
}

// The face name is cut to LF_FACESIZE - 1 characters by snprintf, which also ends it with a null.
static ZkGdiObj* StockFont(int height, int weight, int pitch, const char* face)
{
    ZkGdiObj* o = ZkNewObj(ZK_OBJ_FONT);
    o->stock = 1;
    o->font.lfHeight = height;
    o->font.lfWeight = weight;
    o->font.lfPitchAndFamily = (BYTE)pitch;
    std::snprintf(o->font.lfFaceName, LF_FACESIZE, "%s", face);
    return o;
}

// The 1 x 1 monochrome bitmap every new memory DC starts with.
static ZkGdiObj* StockBitmap()
{
    // One pixel of 1 bit still takes a row of 4 bytes, as DIB rows are padded to 32 bits. Colour 0
    // stays black from the zeroed object and colour 1 is set to white.
    ZkGdiObj* o = ZkNewObj(ZK_OBJ_BITMAP);
    o->stock = 1;
    o->width = o->height = 1;
    o->bpp = 1;
    o->stride = 4;
    o->top_down = 1;
    o->bits = (uint8_t*)std::calloc(1, 4);
    o->ncolors = 2;
    o->colors[1] = RGBQUAD{255, 255, 255, 0};
    return o;
}

// Creates the shared objects on the first call and returns the same table afterwards. The table
// has one slot beyond the public indexes, DEFAULT_GUI_FONT + 1, which holds the default bitmap.
// Slots that are not assigned stay null because the array is static.
static ZkGdiObj** StockTable()
{
    static ZkGdiObj* table[DEFAULT_GUI_FONT + 2];
    static bool made = false;
    if (!made) {
        made = true;
        table[WHITE_BRUSH] = StockBrush(RGB(255, 255, 255), BS_SOLID);
        table[LTGRAY_BRUSH] = StockBrush(RGB(192, 192, 192), BS_SOLID);
        table[GRAY_BRUSH] = StockBrush(RGB(128, 128, 128), BS_SOLID);
        table[DKGRAY_BRUSH] = StockBrush(RGB(64, 64, 64), BS_SOLID);
        table[BLACK_BRUSH] = StockBrush(RGB(0, 0, 0), BS_SOLID);
        table[NULL_BRUSH] = StockBrush(0, BS_NULL);
        table[WHITE_PEN] = StockPen(RGB(255, 255, 255), PS_SOLID);
        table[BLACK_PEN] = StockPen(RGB(0, 0, 0), PS_SOLID);
        table[NULL_PEN] = StockPen(0, PS_NULL);
        table[OEM_FIXED_FONT] = StockFont(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal");
        table[ANSI_FIXED_FONT] = StockFont(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
        table[ANSI_VAR_FONT] = StockFont(-13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
        table[SYSTEM_FONT] = StockFont(-13, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
        // Both indexes share one object, so their handles compare equal.
        table[DEVICE_DEFAULT_FONT] = table[SYSTEM_FONT];
        table[SYSTEM_FIXED_FONT] = StockFont(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys");
        table[DEFAULT_GUI_FONT] = StockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg");
        ZkGdiObj* pal = ZkNewObj(ZK_OBJ_PAL);
        pal->stock = 1;
        pal->pal_count = 20;
        std::memcpy(pal->pal, default_pal, sizeof default_pal);
        table[DEFAULT_PALETTE] = pal;
        table[DEFAULT_GUI_FONT + 1] = StockBitmap();
    }
    return table;
}

// The upper limit keeps the private bitmap slot out of reach, and 9 is a gap in the Windows
// numbering of stock objects.
HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || index > DEFAULT_GUI_FONT || index == 9)
        return nullptr;
    return StockTable()[index];
}

static ZkGdiObj* DefaultBitmap()
{
    return StockTable()[DEFAULT_GUI_FONT + 1];
}

// Deletes at once only when no DC holds the object. Otherwise it is marked as doomed and stays
// usable until the last DC lets go of it, in Swap or ZkRelease. Deleting a stock object reports
// success and leaves it alone.
BOOL DeleteObject(HGDIOBJ h)
{
    ZkGdiObj* o = ZkCheckObj(h, 0);
    if (!o)
        return FALSE;
    if (o->stock)
        return TRUE;
    // Called while o is still valid and before the selection test, so a postponed deletion is
    // announced too.
    ZkMetaObjectDeleted(o);
    if (o->selected > 0) {
        o->doomed = 1;
        return TRUE;
    }
    FreeObj(o);
    return TRUE;
}

// Copies the record that describes an object and returns its size in bytes. A null buffer asks
// only for the size needed. A region or a dead handle gives 0.
int GetObject(HGDIOBJ h, int size, void* buf)
{
    ZkGdiObj* o = ZkCheckObj(h, 0);
    if (!o)
        return 0;
    const void* src = nullptr;
    int n = 0;
    BITMAP bm = {};
    DIBSECTION ds = {};
    WORD count = 0;
    switch (o->kind) {
    case ZK_OBJ_PEN: src = &o->pen; n = sizeof(LOGPEN); break;
    case ZK_OBJ_BRUSH: src = &o->brush; n = sizeof(LOGBRUSH); break;
    case ZK_OBJ_FONT: src = &o->font; n = sizeof(LOGFONT); break;
    case ZK_OBJ_PAL:
        // A palette reports just its entry count as a WORD; the entries themselves come from
        // GetPaletteEntries.
        count = (WORD)o->pal_count;
        src = &count;
        n = sizeof(WORD);
        break;
    case ZK_OBJ_BITMAP:
        bm.bmWidth = o->width;
        bm.bmHeight = o->height;
        bm.bmWidthBytes = o->stride;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = (WORD)o->bpp;
        // Only a DIB section reveals its pixel pointer; for other bitmaps the field is null.
        bm.bmBits = o->is_dib ? o->bits : nullptr;
        // A DIB section answers with the full DIBSECTION if the buffer has room or only the size
        // is asked. A smaller buffer gets the plain BITMAP, so callers that know only that record
        // keep working.
        if (o->is_dib && (!buf || size >= (int)sizeof(DIBSECTION))) {
            ds.dsBm = bm;
            ds.dsBmih = o->bmih;
            if (o->bpp == 16) {
                // The channel masks follow the 16-bit layout: 0xF800, 0x07E0 and 0x001F give 5, 6
                // and 5 bits, while 0x7C00, 0x03E0 and 0x001F give 5 bits each.
                ds.dsBitfields[0] = o->r565 ? 0xF800 : 0x7C00;
                ds.dsBitfields[1] = o->r565 ? 0x07E0 : 0x03E0;
                ds.dsBitfields[2] = 0x001F;
            } else if (o->bpp == 32) {
                ds.dsBitfields[0] = 0xFF0000;
                ds.dsBitfields[1] = 0xFF00;
                ds.dsBitfields[2] = 0xFF;
            }
            src = &ds;
            n = sizeof(DIBSECTION);
        } else {
            src = &bm;
            n = sizeof(BITMAP);
        }
        break;
    default: return 0;
    }
    if (!buf)
        return n;
    if (size < n) {
        // A LOGFONT may be asked for without its full face name; anything
        // else shorter than the record is refused.
        if (o->kind != ZK_OBJ_FONT || size < (int)offsetof(LOGFONT, lfFaceName))
            return 0;
        // Only the bytes asked for are copied, and the return value is this shorter size.
        n = size;
    }
    std::memcpy(buf, src, n);
    return n;
}

// ===== Pens, brushes, palettes, regions =====

HPEN CreatePen(int style, int width, COLORREF color)
{
    // Styles outside the range from PS_SOLID to PS_INSIDEFRAME are refused. A width of 0 or less
    // becomes 1, so drawing code can count on at least one pixel.
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return nullptr;
    ZkGdiObj* o = ZkNewObj(ZK_OBJ_PEN);
    o->pen.lopnStyle = style;
    o->pen.lopnWidth.x = width < 1 ? 1 : width;
    o->pen.lopnColor = color;
    return o;
}

// Only the x part of the width is used; the style and width rules of CreatePen apply.
HPEN CreatePenIndirect(const LOGPEN* lp)
{
    return lp ? CreatePen((int)lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    ZkGdiObj* o = ZkNewObj(ZK_OBJ_BRUSH);
    o->brush.lbStyle = BS_SOLID;
    o->brush.lbColor = color;
    return o;
}

// Accepts solid and null brushes only, so a hatched or pattern brush fails here and not later
// while painting.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb || (lb->lbStyle != BS_SOLID && lb->lbStyle != BS_NULL))
        return nullptr;
    ZkGdiObj* o = ZkNewObj(ZK_OBJ_BRUSH);
    o->brush = *lb;
    return o;
}

// An empty palette is refused because ZkResolveColor falls back to entry 0 without checking that
// it exists. The count must be right before the copy, since it sets the number of bytes read from
// the caller.
HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 256)
        return nullptr;
    ZkGdiObj* o = ZkNewObj(ZK_OBJ_PAL);
    o->pal_count = lp->palNumEntries;
    std::memcpy(o->pal, lp->palPalEntry, sizeof(PALETTEENTRY) * o->pal_count);
    return o;
}

// A null buffer asks for the entry count. Otherwise the request is cut to what exists: with 20
// entries, start 15 and count 10 copy 5.
UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, PALETTEENTRY* out)
{
    ZkGdiObj* o = ZkCheckObj(h, ZK_OBJ_PAL);
    if (!o)
        return 0;
    if (!out)
        return (UINT)o->pal_count;
    // Must come before the subtraction below, which is unsigned and would wrap to a huge count if
    // start lay past the end.
    if (start >= (UINT)o->pal_count)
        return 0;
    UINT n = std::min(count, (UINT)o->pal_count - start);
    std::memcpy(out, o->pal + start, n * sizeof(PALETTEENTRY));
    return n;
}

// Stock palettes are refused because new DCs share the default one, and a change would show in all
// of them.
UINT SetPaletteEntries(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in)
{
    ZkGdiObj* o = ZkCheckObj(h, ZK_OBJ_PAL);
    if (!o || o->stock || !in || start >= (UINT)o->pal_count)
        return 0;
    UINT n = std::min(count, (UINT)o->pal_count - start);
    std::memcpy(o->pal + start, in, n * sizeof(PALETTEENTRY));
    return n;
}

// Replaces only entries flagged PC_RESERVED and returns TRUE if at least one was. The new entry
// brings its own flags, so it can be animated again only if it is flagged as well. No pixels are
// touched here.
BOOL AnimatePalette(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in)
{
    ZkGdiObj* o = ZkCheckObj(h, ZK_OBJ_PAL);
    if (!o || !in || start >= (UINT)o->pal_count)
        return FALSE;
    UINT n = std::min(count, (UINT)o->pal_count - start);
    BOOL changed = FALSE;
    for (UINT i = 0; i < n; i++) {
        if (o->pal[start + i].peFlags & PC_RESERVED) {
            o->pal[start + i] = in[i];
            changed = TRUE;
        }
    }
    return changed;
}

// Finds the entry with the smallest squared distance in red, green and blue. A bestd of -1 means
// nothing has been compared yet, and the strict comparison lets the lowest index win a tie. For
// RGB(130, 130, 130) the default palette's grey of 128 is 3 * 2 * 2 = 12 away, which makes it
// entry 12.
static int NearestPal(const PALETTEENTRY* p, int n, COLORREF c)
{
    int best = 0;
    long bestd = -1;
    for (int i = 0; i < n; i++) {
        long dr = (long)p[i].peRed - GetRValue(c);
        long dg = (long)p[i].peGreen - GetGValue(c);
        long db = (long)p[i].peBlue - GetBValue(c);
        long d = dr * dr + dg * dg + db * db;
        if (bestd < 0 || d < bestd) {
            bestd = d;
            best = i;
        }
    }
    return best;
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF color)
{
    ZkGdiObj* o = ZkCheckObj(h, ZK_OBJ_PAL);
    if (!o)
        return CLR_INVALID;
    return (UINT)NearestPal(o->pal, o->pal_count, color & 0xFFFFFF);
}

// The screen is reported as true colour with a palette size of 0, so there are no entries to hand
// out.
UINT GetSystemPaletteEntries(HDC, UINT, UINT, PALETTEENTRY*)
{
    return 0;
}

// A region here is a single rectangle. Its corners are sorted, so the stored one is never
// inverted, though it may be empty.
HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    ZkGdiObj* o = ZkNewObj(ZK_OBJ_REGION);
    o->rgn = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                  std::max(top, bottom)};
    return o;
}

HRGN CreateRectRgnIndirect(const RECT* rc)
{
    return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

// ===== Device contexts =====

static ZkDC* NewDC(int kind, HWND hwnd)
{
    // Fills the slots with stock objects and counts each as selected once, so that the releases in
    // FreeDC balance. The DC joins the live set only at the end, when it is complete.
    ZkDC* dc = new ZkDC{};
    dc->kind = kind;
    dc->hwnd = hwnd;
    ZkGdiObj** st = StockTable();
    dc->pen = st[BLACK_PEN];
    dc->brush = st[WHITE_BRUSH];
    dc->font = st[SYSTEM_FONT];
    dc->palette = st[DEFAULT_PALETTE];
    // Other kinds keep a null bitmap: ZkOpenCanvas finds their pixels through the window or the
    // screen.
    if (kind == ZK_DC_MEMORY)
        dc->bitmap = DefaultBitmap();
    Hold(dc->pen);
    Hold(dc->brush);
    Hold(dc->font);
    Hold(dc->palette);
    Hold(dc->bitmap);
    dc->text_color = RGB(0, 0, 0);
    dc->bk_color = RGB(255, 255, 255);
    dc->bk_mode = OPAQUE;
    dc->rop2 = R2_COPYPEN;
    dc->poly_fill = ALTERNATE;
    dc->stretch_mode = BLACKONWHITE;
    dc->align = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    LiveDCs().insert(dc);
    return dc;
}

// The metafile and printer parts are ended first, while the DC and its selected objects are still
// whole. The releases may then free objects that were deleted while this DC held them.
static void FreeDC(ZkDC* dc)
{
    ZkMetaFree(dc);
    ZkPrintFree(dc);
    LiveDCs().erase(dc);
    ZkRelease(dc->pen);
    ZkRelease(dc->brush);
    ZkRelease(dc->font);
    ZkRelease(dc->palette);
    ZkRelease(dc->bitmap);
    delete dc;
}

HDC ZkNewDC(int kind)
{
    return NewDC(kind, nullptr);
}

// The target is fetched only to learn whether the window has one. It is not kept: ZkOpenCanvas
// asks again for each drawing, so a long-lived DC follows a window that moves or gets a new
// surface.
HDC GetDC(HWND hwnd)
{
    if (!hwnd)
        return NewDC(ZK_DC_SCREEN, nullptr);
    ZkTarget t = {};
    if (!ZkGetWindowTarget(hwnd, &t))
        return nullptr;
    return NewDC(ZK_DC_WINDOW, hwnd);
}

HDC GetWindowDC(HWND hwnd)
{
    if (!hwnd)
        return GetDC(hwnd);
    ZkTarget t = {};
    if (!ZkGetWindowFrameTarget(hwnd, &t))
        return nullptr;
    ZkDC* dc = NewDC(ZK_DC_WINDOW, hwnd);
    // Makes ZkOpenCanvas use the window's frame target in place of its client target.
    dc->frame = true;
    return (HDC)dc;
}

// Frees the DC at once, so its handle is dead afterwards and nothing set in it carries over to the
// next GetDC. Memory DCs are refused, as they belong to DeleteDC. The window argument is not
// looked at.
int ReleaseDC(HWND, HDC hdc)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc || dc->kind == ZK_DC_MEMORY)
        return 0;
    FreeDC(dc);
    return 1;
}

// The given DC is only checked, and null is allowed. The new one starts with the 1 x 1 monochrome
// stock bitmap, so a caller must select a real bitmap before its drawing has room.
HDC CreateCompatibleDC(HDC hdc)
{
    if (hdc && !ZkCheckDC(hdc))
        return nullptr;
    return NewDC(ZK_DC_MEMORY, nullptr);
}

BOOL DeleteDC(HDC hdc)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc)
        return FALSE;
    FreeDC(dc);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc)
        return 0;
    // A printing DC has its own metrics, so it must be told apart before the screen's answers are
    // given.
    if (dc->print)
        return ZkPrinterCaps(dc, index);
    int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    switch (index) {
    case HORZRES: return screen_w;
    case VERTRES: return screen_h;
    // Pixels to millimetres: 25.4 mm per inch is written as 254 / 10 to stay in whole numbers. A
    // width of 1024 gives 1024 * 254 / 960 = 270.
    case HORZSIZE: return screen_w * 254 / (screen_dpi * 10);
    case VERTSIZE: return screen_h * 254 / (screen_dpi * 10);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    // The value Windows uses for a device with more colours than the count can express.
    case NUMCOLORS: return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
               RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return screen_dpi;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    default: return 0;
    }
}

BOOL GdiFlush(void)
{
    return TRUE;
}

// Puts o into a DC's slot and hands back the object it held. An object
// deleted while selected is freed as it leaves, and null is returned for it.
static ZkGdiObj* Swap(ZkGdiObj** slot, ZkGdiObj* o)
{
    ZkGdiObj* old = *slot;
    // Selecting the object already in the slot must leave its count alone, since the slot still
    // holds it just once.
    if (old == o)
        return old;
    Hold(o);
    *slot = o;
    // A count of 1 means this slot is the last holder, so the release frees the object. Null is
    // returned so that the caller does not receive a dead handle.
    if (old && old->doomed && old->selected == 1) {
        ZkRelease(old);
        return nullptr;
    }
    if (old && old->selected > 0)
        old->selected--;
    return old;
}

// Picks the slot from the object's own kind, swaps the object in and returns the previous one,
// which a caller normally selects back later. The result can also be null when the previous object
// had been deleted while selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    ZkDC* dc = ZkCheckDC(hdc);
    ZkGdiObj* o = ZkCheckObj(h, 0);
    if (!dc || !o)
        return nullptr;
    ZkGdiObj** slot = nullptr;
    switch (o->kind) {
    case ZK_OBJ_PEN: slot = &dc->pen; break;
    case ZK_OBJ_BRUSH: slot = &dc->brush; break;
    case ZK_OBJ_FONT: slot = &dc->font; break;
    // Selecting the DC's own bitmap again is fine, and the stock bitmap may sit in many memory DCs
    // at once. A bitmap held by another DC is refused.
    case ZK_OBJ_BITMAP:
        // A bitmap lives in one memory DC at a time.
        if (dc->kind != ZK_DC_MEMORY || (o->selected > 0 && o != dc->bitmap && !o->stock))
            return nullptr;
        slot = &dc->bitmap;
        break;
    // For a region the result is a region code cast to a handle, not a previous object. The
    // rectangle is copied, so the region is not held.
    case ZK_OBJ_REGION: return (HGDIOBJ)(intptr_t)SelectClipRgn(hdc, h);
    default: return nullptr;  // palettes go through SelectPalette
    }
    ZkGdiObj* old = Swap(slot, o);
    if (dc->meta)
        ZkMetaSelect(dc, o);
    return old;
}

// The handle still belongs to the DC's slot: its selection count is not raised for the caller.
HGDIOBJ GetCurrentObject(HDC hdc, UINT kind)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc)
        return nullptr;
    switch (kind) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    case OBJ_PAL: return dc->palette;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
    }
}

// The background flag is ignored, since there is no hardware palette to compete for.
HPALETTE SelectPalette(HDC hdc, HPALETTE h, BOOL)
{
    ZkDC* dc = ZkCheckDC(hdc);
    ZkGdiObj* o = ZkCheckObj(h, ZK_OBJ_PAL);
    if (!dc || !o)
        return nullptr;
    return Swap(&dc->palette, o);
}

// Zero is the number of system palette entries remapped, not a failure; that is GDI_ERROR.
UINT RealizePalette(HDC hdc)
{
    return ZkCheckDC(hdc) ? 0 : GDI_ERROR;
}

// ===== Drawing state =====

#define DC_OR(fail)            \
    ZkDC* dc = ZkCheckDC(hdc); \
    if (!dc)                   \
        return fail;

// This setter shows the pattern of those below: DC_OR looks up dc or leaves with the failure
// value, the old value is returned so that a caller can restore it, and a metafile DC also records
// the change. The colour is stored as given, palette-index forms included.
COLORREF SetTextColor(HDC hdc, COLORREF c)
{
    DC_OR(CLR_INVALID);
    COLORREF old = dc->text_color;
    dc->text_color = c;
    if (dc->meta)
        ZkMetaMode(dc, ZK_META_TEXTCOLOR, c);
    return old;
}

COLORREF GetTextColor(HDC hdc)
{
    DC_OR(CLR_INVALID);
    return dc->text_color;
}

COLORREF SetBkColor(HDC hdc, COLORREF c)
{
    DC_OR(CLR_INVALID);
    COLORREF old = dc->bk_color;
    dc->bk_color = c;
    if (dc->meta)
        ZkMetaMode(dc, ZK_META_BKCOLOR, c);
    return old;
}

COLORREF GetBkColor(HDC hdc)
{
    DC_OR(CLR_INVALID);
    return dc->bk_color;
}

// The mode is checked before anything is stored or recorded, so a refused value leaves the DC as
// it was.
int SetBkMode(HDC hdc, int mode)
{
    DC_OR(0);
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    int old = dc->bk_mode;
    dc->bk_mode = mode;
    if (dc->meta)
        ZkMetaMode(dc, ZK_META_BKMODE, (uint32_t)mode);
    return old;
}

int GetBkMode(HDC hdc)
{
    DC_OR(0);
    return dc->bk_mode;
}

// Flags are taken without a check, so failure is told only by GDI_ERROR: 0 is a valid old
// alignment.
UINT SetTextAlign(HDC hdc, UINT align)
{
    DC_OR(GDI_ERROR);
    UINT old = dc->align;
    dc->align = align;
    if (dc->meta)
        ZkMetaMode(dc, ZK_META_TEXTALIGN, (uint32_t)align);
    return old;
}

UINT GetTextAlign(HDC hdc)
{
    DC_OR(GDI_ERROR);
    return dc->align;
}

// Valid modes start at R2_BLACK, which is 1, so a return of 0 can only mean failure.
int SetROP2(HDC hdc, int mode)
{
    DC_OR(0);
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    int old = dc->rop2;
    dc->rop2 = mode;
    if (dc->meta)
        ZkMetaMode(dc, ZK_META_ROP2, (uint32_t)mode);
    return old;
}

int GetROP2(HDC hdc)
{
    DC_OR(0);
    return dc->rop2;
}

int SetPolyFillMode(HDC hdc, int mode)
{
    DC_OR(0);
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    int old = dc->poly_fill;
    dc->poly_fill = mode;
    if (dc->meta)
        ZkMetaMode(dc, ZK_META_POLYFILL, (uint32_t)mode);
    return old;
}

int SetStretchBltMode(HDC hdc, int mode)
{
    DC_OR(0);
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int old = dc->stretch_mode;
    dc->stretch_mode = mode;
    return old;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    DC_OR(FALSE);
    // The old position is copied out before it is overwritten; callers that do not need it pass
    // null.
    if (old)
        *old = dc->cur;
    dc->cur = POINT{x, y};
    if (dc->meta)
        ZkMetaPoint(dc, ZK_META_MOVETO, x, y);
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pt)
{
    DC_OR(FALSE);
    if (pt)
        *pt = dc->cur;
    return TRUE;
}

// ===== Clipping =====

static int RegionCode(const RECT& r)
{
    // Right and bottom are exclusive, so a rectangle with equal edges is empty. Regions are single
    // rectangles, so a complex region is never reported.
    return (r.right > r.left && r.bottom > r.top) ? SIMPLEREGION : NULLREGION;
}

// A null handle removes the clip. Otherwise the rectangle is copied, so the caller may delete the
// region straight away, and later changes need another call.
int SelectClipRgn(HDC hdc, HRGN h)
{
    DC_OR(ERROR);
    if (!h) {
        dc->has_clip = 0;
        return SIMPLEREGION;
    }
    ZkGdiObj* o = ZkCheckObj(h, ZK_OBJ_REGION);
    if (!o)
        return ERROR;
    dc->has_clip = 1;
    dc->clip = o->rgn;
    return RegionCode(dc->clip);
}

// Narrows the current clip, or sets one if there was none. A clip of (0, 0, 100, 100) cut with
// (50, 50, 200, 80) becomes (50, 50, 100, 80).
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DC_OR(ERROR);
    RECT r = {std::min(left, right), std::min(top, bottom), std::max(left, right),
              std::max(top, bottom)};
    if (dc->has_clip) {
        r.left = std::max(r.left, dc->clip.left);
        r.top = std::max(r.top, dc->clip.top);
        r.right = std::min(r.right, dc->clip.right);
        r.bottom = std::min(r.bottom, dc->clip.bottom);
        // Rectangles that do not meet come out inverted: 0..10 cut with 20..30 gives left 20 and
        // right 10. Moving right to 20 makes that a proper empty clip.
        if (r.right < r.left)
            r.right = r.left;
        if (r.bottom < r.top)
            r.bottom = r.top;
    }
    dc->has_clip = 1;
    dc->clip = r;
    return RegionCode(r);
}

// Opens a canvas to learn the visible area, then takes off the canvas origin to get back to DC
// coordinates. For a window this also makes waiting paints in reach happen first. Holes count only
// where they have narrowed the clip.
int GetClipBox(HDC hdc, RECT* rc)
{
    DC_OR(ERROR);
    if (!rc)
        return ERROR;
    ZkCanvas cv;
    if (!ZkOpenCanvas(dc, &cv)) {
        *rc = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    *rc = RECT{cv.clip.left - cv.ox, cv.clip.top - cv.oy, cv.clip.right - cv.ox,
               cv.clip.bottom - cv.oy};
    ZkCloseCanvas(&cv);
    if (rc->right <= rc->left || rc->bottom <= rc->top) {
        *rc = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    return SIMPLEREGION;
}

// ===== System colours =====

DWORD GetSysColor(int index)
{
    // An index out of range gives 0, which is also the value of black.
    if (index < 0 || index >= sys_color_count)
        return 0;
    return sys_colors[index];
}

// Each brush is made on first request and then shared. As a stock object it outlives a caller's
// DeleteObject.
HBRUSH GetSysColorBrush(int index)
{
    static ZkGdiObj* brushes[sizeof sys_colors / sizeof sys_colors[0]];
    if (index < 0 || index >= sys_color_count)
        return nullptr;
    if (!brushes[index])
        brushes[index] = StockBrush(sys_colors[index], BS_SOLID);
    return brushes[index];
}

// ===== The pixel view =====

void ZkBitmapCanvas(ZkGdiObj* b, ZkCanvas* cv)
{
    *cv = ZkCanvas{};
    // The canvas borrows the bitmap's bits and colour table, so it must not be used after the
    // bitmap is gone. No DC is set, which makes ZkCloseCanvas do nothing for a canvas opened this
    // way.
    cv->width = b->width;
    cv->height = b->height;
    cv->bpp = b->bpp;
    cv->r565 = b->r565;
    cv->colors = b->colors;
    cv->ncolors = b->ncolors;
    // Row 0 is the top of the picture in both layouts. With height 3 and stride 8, a bottom-up
    // bitmap gets row0 = bits + 16 and step -8, so y = 2 lands on the first stored row.
    if (b->top_down) {
        cv->row0 = b->bits;
        cv->step = b->stride;
    } else {
        cv->row0 = b->bits + (ptrdiff_t)(b->height - 1) * b->stride;
        cv->step = -(ptrdiff_t)b->stride;
    }
    cv->clip = RECT{0, 0, b->width, b->height};
    cv->dirty = RECT{0, 0, 0, 0};
}

// A canvas rectangle cut to the DC's clip rectangle, whose origin is at
// (ox, oy) on the canvas.
static RECT ClipToDC(const ZkDC* dc, int ox, int oy, RECT r)
{
    // The DC's clip is relative to its own origin and is shifted to the canvas before the cut. The
    // result may be inverted if the two do not meet; ZkOpenCanvas corrects that.
    if (dc->has_clip) {
        r.left = std::max(r.left, dc->clip.left + ox);
        r.top = std::max(r.top, dc->clip.top + oy);
        r.right = std::min(r.right, dc->clip.right + ox);
        r.bottom = std::min(r.bottom, dc->clip.bottom + oy);
    }
    return r;
}

// Keeps the holes of a window canvas that meet its clip, cut to it; a hole
// across the whole width or height of the clip narrows the clip instead,
// so a window covered along one side draws through the plain clip.
static void CutHoles(ZkCanvas* cv)
{
    std::vector<RECT>& h = cv->holes;
    // Narrowing the clip can make another hole span it, so the list is gone through again after
    // each pass that narrowed. In a clip of 100 x 100, a hole (60, 0, 100, 100) moves right to 60;
    // a hole (0, 0, 60, 20) then spans the width and moves top to 20. It ends because each
    // narrowing removes a hole.
    for (bool again = true; again && !h.empty();) {
        again = false;
        // A reference, so a clip narrowed by one hole already applies to the next one in the same
        // pass.
        RECT& c = cv->clip;
        for (size_t i = 0; i < h.size();) {
            RECT r = h[i];
            r.left = std::max(r.left, c.left);
            r.top = std::max(r.top, c.top);
            r.right = std::min(r.right, c.right);
            r.bottom = std::min(r.bottom, c.bottom);
            if (r.right <= r.left || r.bottom <= r.top) {
                h.erase(h.begin() + (ptrdiff_t)i);
                continue;
            }
            h[i] = r;
            const bool across = r.left == c.left && r.right == c.right;
            const bool down = r.top == c.top && r.bottom == c.bottom;
            // Spanning is not enough: the hole must also touch an edge it can push in. A band
            // across the middle would split the clip in two, so it stays a hole.
            if ((across && (r.top == c.top || r.bottom == c.bottom)) ||
                (down && (r.left == c.left || r.right == c.right))) {
                if (across && down)
                    c.right = c.left, c.bottom = c.top;
                else if (across && r.top == c.top)
                    c.top = r.bottom;
                else if (across)
                    c.bottom = r.top;
                else if (r.left == c.left)
                    c.left = r.right;
                else
                    c.right = r.left;
                h.erase(h.begin() + (ptrdiff_t)i);
                again = true;
                continue;
            }
            ++i;
        }
    }
    // Nothing can be drawn in an empty clip, and without holes the drawing code takes its plain
    // path.
    if (cv->clip.right <= cv->clip.left || cv->clip.bottom <= cv->clip.top)
        h.clear();
}

static bool InHole(const ZkCanvas* cv, int x, int y)
{
    for (const RECT& r : cv->holes)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// Gives access to a DC's pixels: the selected bitmap, the window's surface or the screen. On false
// the canvas must not be used. After drawing, ZkCloseCanvas has to be called, as it passes the
// changed area on. The optional bounds are in DC coordinates and limit only which waiting paints
// are carried out, not where the canvas may draw.
bool ZkOpenCanvas(ZkDC* dc, ZkCanvas* cv, bool compose, const RECT* bounds)
{
    *cv = ZkCanvas{};
    if (dc->kind == ZK_DC_MEMORY) {
        if (!dc->bitmap || !dc->bitmap->bits)
            return false;
        ZkBitmapCanvas(dc->bitmap, cv);
    } else if (dc->kind == ZK_DC_WINDOW) {
        ZkTarget t = {};
        // The frame target and the client target of a window differ in origin and clip, so the
        // DC's flag decides which is asked for.
        BOOL known = dc->frame ? ZkGetWindowFrameTarget(dc->hwnd, &t) : ZkGetWindowTarget(dc->hwnd, &t);
        if (!known || !t.surface || !t.surface->pixels)
            return false;
        cv->width = t.surface->width;
        cv->height = t.surface->height;
        cv->bpp = 32;
        cv->row0 = (uint8_t*)t.surface->pixels;
        cv->step = (ptrdiff_t)t.surface->width * 4;
        cv->ox = t.origin.x;
        cv->oy = t.origin.y;
        // Cut to the surface, since the pixel functions compute addresses without a range check of
        // their own.
        cv->clip = RECT{std::max(t.clip.left, 0), std::max(t.clip.top, 0),
                        std::min(t.clip.right, (LONG)cv->width),
                        std::min(t.clip.bottom, (LONG)cv->height)};
        // Paints still waiting where this drawing or reading can reach
        // come before it (a caption's text does not wait for the
        // viewports under it, nor a frame's border for the client inside).
        RECT reach = ClipToDC(dc, cv->ox, cv->oy, cv->clip);
        if (bounds) {
            reach.left = std::max(reach.left, bounds->left + cv->ox);
            reach.top = std::max(reach.top, bounds->top + cv->oy);
            reach.right = std::min(reach.right, bounds->right + cv->ox);
            reach.bottom = std::min(reach.bottom, bounds->bottom + cv->oy);
        }
        // Must come before the caller touches the pixels, or an older paint would later cover the
        // new drawing and a read would see outdated contents.
        ZkMakePendingPaints(dc->hwnd, &reach);
        if (compose) ZkMakePendingCopies(dc->hwnd, &reach);
        // Moves the list over without copying it; t is not used after this.
        cv->holes.swap(t.holes);
    } else if (!ZkOpenScreenCanvas(cv)) {
        return false;
    }
    // Set only after the branches, because ZkBitmapCanvas resets the whole canvas.
    cv->dc = dc;
    cv->clip = ClipToDC(dc, cv->ox, cv->oy, cv->clip);
    if (cv->clip.right < cv->clip.left)
        cv->clip.right = cv->clip.left;
    if (cv->clip.bottom < cv->clip.top)
        cv->clip.bottom = cv->clip.top;
    // Needs the final clip: the holes are cut to it and may narrow it further.
    CutHoles(cv);
    cv->dirty = RECT{0, 0, 0, 0};
    return true;
}

// Ends what ZkOpenCanvas began. A screen canvas goes back to its own close function, a window is
// told of the changed rectangle if something was drawn, and a memory DC needs nothing.
void ZkCloseCanvas(ZkCanvas* cv)
{
    if (cv->dc && cv->dc->kind == ZK_DC_SCREEN)
        ZkCloseScreenCanvas(cv);
    if (!cv->dc || cv->dc->kind != ZK_DC_WINDOW)
        return;
    if (cv->dirty.right > cv->dirty.left && cv->dirty.bottom > cv->dirty.top)
        ZkSurfaceChanged(cv->dc->hwnd, &cv->dirty);
}

// Cuts r in place and tells whether something is left. On false r has been changed too and may be
// inverted.
bool ZkClipRect(const ZkCanvas* cv, RECT* r)
{
    r->left = std::max(r->left, cv->clip.left);
    r->top = std::max(r->top, cv->clip.top);
    r->right = std::min(r->right, cv->clip.right);
    r->bottom = std::min(r->bottom, cv->clip.bottom);
    return r->right > r->left && r->bottom > r->top;
}

// The bits that carry colour in one pixel: 8 bits per pixel give 0xFF, 4 give 0x0F and 1 gives 1.
// The top byte of a 32-bit pixel is left out, as is the unused top bit of the 5-5-5 layout.
uint32_t ZkPixelMask(const ZkCanvas* cv)
{
    switch (cv->bpp) {
    case 32:
    case 24: return 0xFFFFFF;
    case 16: return cv->r565 ? 0xFFFF : 0x7FFF;
    default: return (1u << cv->bpp) - 1;
    }
}

// Returns the raw pixel value, which is an index for 8 bits and fewer; ZkPixToColor turns it into
// a colour. Coordinates are not checked, so callers must clip first.
uint32_t ZkGetPix(const ZkCanvas* cv, int x, int y)
{
    const uint8_t* row = cv->row0 + (ptrdiff_t)y * cv->step;
    switch (cv->bpp) {
    case 32: {
        uint32_t v;
        std::memcpy(&v, row + 4 * (ptrdiff_t)x, 4);
        return v & 0xFFFFFF;
    }
    case 24: {
        const uint8_t* p = row + 3 * (ptrdiff_t)x;
        return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16);
    }
    case 16: return (uint32_t)row[2 * x] | ((uint32_t)row[2 * x + 1] << 8);
    case 8: return row[x];
    // Two pixels share a byte, and the even x is the high half.
    case 4: return (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
    default: return (row[x / 8] >> (7 - (x & 7))) & 1;
    }
}

// Writes one raw pixel value and grows the changed rectangle. Holes are respected here, but the
// clip is not checked, so the caller must have cut its coordinates to it.
void ZkPutPix(ZkCanvas* cv, int x, int y, uint32_t v)
{
    if (!cv->holes.empty() && InHole(cv, x, y))
        return;
    uint8_t* row = cv->row0 + (ptrdiff_t)y * cv->step;
    switch (cv->bpp) {
    case 32: {
        uint32_t w = v & 0xFFFFFF;
        std::memcpy(row + 4 * (ptrdiff_t)x, &w, 4);
        break;
    }
    case 24: {
        uint8_t* p = row + 3 * (ptrdiff_t)x;
        p[0] = (uint8_t)v;
        p[1] = (uint8_t)(v >> 8);
        p[2] = (uint8_t)(v >> 16);
        break;
    }
    case 16:
        row[2 * x] = (uint8_t)v;
        row[2 * x + 1] = (uint8_t)(v >> 8);
        break;
    case 8: row[x] = (uint8_t)v; break;
    case 4:
        // Only half of the byte belongs to this pixel; the other half is kept for its neighbour.
        if (x & 1)
            row[x / 2] = (uint8_t)((row[x / 2] & 0xF0) | (v & 0x0F));
        else
            row[x / 2] = (uint8_t)((row[x / 2] & 0x0F) | ((v & 0x0F) << 4));
        break;
    default: {
        // For x = 10 the bit is 0x80 >> 2 = 0x20 in byte 1; the other seven pixels of the byte are
        // kept.
        uint8_t bit = (uint8_t)(0x80 >> (x & 7));
        row[x / 8] = (v & 1) ? (uint8_t)(row[x / 8] | bit) : (uint8_t)(row[x / 8] & ~bit);
        break;
    }
    }
    RECT& d = cv->dirty;
    // An empty rectangle is replaced, not extended: joining with its zero corner would stretch the
    // changed area to the canvas origin.
    if (d.right <= d.left) {
        d = RECT{x, y, x + 1, y + 1};
    } else {
        if (x < d.left) d.left = x;
        if (y < d.top) d.top = y;
        if (x >= d.right) d.right = x + 1;
        if (y >= d.bottom) d.bottom = y + 1;
    }
}

// Keeps one bounding box, so two marks far apart also cover what lies between them. Empty
// rectangles are skipped because joining them would enlarge the box for nothing.
void ZkMarkDirty(ZkCanvas* cv, const RECT& r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    RECT& d = cv->dirty;
    if (d.right <= d.left) {
        d = r;
        return;
    }
    d.left = std::min(d.left, r.left);
    d.top = std::min(d.top, r.top);
    d.right = std::max(d.right, r.right);
    d.bottom = std::max(d.bottom, r.bottom);
}

// Same distance rule as NearestPal, but for a bitmap's colour table and with an early end on an
// exact match. The first of equal entries wins, and an empty table gives 0.
int ZkNearestIndex(const RGBQUAD* colors, int n, COLORREF c)
{
    int best = 0;
    long bestd = -1;
    for (int i = 0; i < n; i++) {
        long dr = (long)colors[i].rgbRed - GetRValue(c);
        long dg = (long)colors[i].rgbGreen - GetGValue(c);
        long db = (long)colors[i].rgbBlue - GetBValue(c);
        long d = dr * dr + dg * dg + db * db;
        if (bestd < 0 || d < bestd) {
            bestd = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

// Turns palette-index forms into plain RGB through the DC's palette, or the default one when there
// is no DC. Other colours just lose their top byte.
COLORREF ZkResolveColor(ZkDC* dc, COLORREF c)
{
    // A DIBINDEX reaching a target without a colour table names a palette
    // entry, as PALETTEINDEX does.
    if ((c >> 24) == 0x01 || (c & 0xFFFF0000) == 0x10FF0000) {
        const ZkGdiObj* pal = dc ? dc->palette : nullptr;
        int n = 0;
        const PALETTEENTRY* e = pal ? pal->pal : ZkDefaultPalette(&n);
        if (pal)
            n = pal->pal_count;
        int i = (int)(c & 0xFFFF);
        // An index past the end falls back to entry 0, so the read below stays inside the palette.
        if (i >= n)
            i = 0;
        return RGB(e[i].peRed, e[i].peGreen, e[i].peBlue);
    }
    return c & 0xFFFFFF;
}

// Converts a colour to the raw value ZkPutPix stores. With a colour table, a DIBINDEX is used
// directly as the pixel, so 0x10FF0005 gives 5 even if another entry has the same colour; other
// colours take the nearest entry.
uint32_t ZkColorToPix(const ZkCanvas* cv, COLORREF c)
{
    if ((c & 0xFFFF0000) == 0x10FF0000 && cv->bpp <= 8)
        return (c & 0xFFFF) & ZkPixelMask(cv);
    c = ZkResolveColor(cv->dc, c);
    uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    switch (cv->bpp) {
    case 32:
    // A COLORREF has red in its lowest byte while these pixels have blue there, so the channels
    // are swapped: RGB(255, 128, 0) becomes 0xFF8000.
    case 24: return (r << 16) | (g << 8) | b;
    case 16:
        // Each channel keeps its top bits. RGB(255, 128, 0) gives 31, 32 and 0, packed as 0xFC00.
        if (cv->r565)
            return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    default:
        if (cv->ncolors <= 0)
            return 0;
        return (uint32_t)ZkNearestIndex(cv->colors, cv->ncolors, c);
    }
}

COLORREF ZkPixToColor(const ZkCanvas* cv, uint32_t v)
{
    // The reverse of ZkColorToPix. Channels of 5 or 6 bits are widened by repeating their top bits
    // below, so that full stays full: 31 becomes 248 | 7 = 255, where a plain shift would stop at
    // 248.
    switch (cv->bpp) {
    case 32:
    case 24: return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    case 16: {
        uint32_t r, g, b;
        if (cv->r565) {
            r = (v >> 11) & 31;
            g = (v >> 5) & 63;
            b = v & 31;
            return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
        }
        r = (v >> 10) & 31;
        g = (v >> 5) & 31;
        b = v & 31;
        return RGB((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
    }
    default:
        // A pixel value with no entry in the colour table reads as black.
        if ((int)v >= cv->ncolors)
            return 0;
        return RGB(cv->colors[v].rgbRed, cv->colors[v].rgbGreen, cv->colors[v].rgbBlue);
    }
}

// Combines pen p and destination d bit by bit on raw pixel values, so with a colour table the
// indexes are combined, not the colours. The inverting modes set high bits that do not belong to
// the pixel, and the mask removes them: R2_NOT on 0x7FFF with mask 0x7FFF gives 0. An unknown mode
// acts as a plain copy.
uint32_t ZkRop2(int mode, uint32_t p, uint32_t d, uint32_t mask)
{
    uint32_t r;
    switch (mode) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(d | p); break;
    case R2_MASKNOTPEN: r = d & ~p; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = d ^ p; break;
    case R2_NOTMASKPEN: r = ~(d & p); break;
    case R2_MASKPEN: r = d & p; break;
    case R2_NOTXORPEN: r = ~(d ^ p); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = d | ~p; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = d | p; break;
    case R2_WHITE: r = 0xFFFFFFFF; break;
    default: r = p; break;
    }
    return r & mask;
}

// Fills the pixels from x0 up to but not including x1 on row y. The span must already be cut to
// the clip; only holes are handled here. Plain copies at 8 and 32 bits per pixel have fast paths,
// and the rest goes pixel by pixel.
void ZkFillSpan(ZkCanvas* cv, int x0, int x1, int y, uint32_t v, int rop2)
{
    if (x1 <= x0)
        return;
    if (!cv->holes.empty()) {
        std::vector<RECT> holes;
        // The holes are taken off the canvas while the visible runs are filled, so the inner calls
        // go straight to the filling code instead of splitting again. They are put back afterwards
        // for later drawing.
        holes.swap(cv->holes);
        ZkVisibleRuns(holes, y, x0, x1, [&](int a, int b) { ZkFillSpan(cv, a, b, y, v, rop2); });
        holes.swap(cv->holes);
        return;
    }
    if (rop2 == R2_COPYPEN && cv->bpp == 8) {
        std::memset(cv->row0 + (ptrdiff_t)y * cv->step + x0, (int)v, x1 - x0);
        ZkMarkDirty(cv, RECT{x0, y, x1, y + 1});
        return;
    }
    if (rop2 == R2_COPYPEN && cv->bpp == 32) {
        uint32_t* row = (uint32_t*)(cv->row0 + (ptrdiff_t)y * cv->step);
        // Pixels that already hold the colour are not written: repainting a
        // frame or background that has not changed then only reads the
        // picture (a written page of a picture shared with a forked process
        // is a copy, and a child window's border touches a page per row).
        // The whole span is still marked changed: what copies the picture
        // on may not hold these pixels yet.
        ZkMarkDirty(cv, RECT{x0, y, x1, y + 1});
        while (x0 < x1 && row[x0] == v)
            x0++;
        if (x0 == x1)
            return;
        // A long span is filled by copying its filled start onto the rest in
        // doubling blocks: the library's block copy is far faster than a
        // store per pixel, and a whole console row is filled per keystroke.
        const size_t n = (size_t)(x1 - x0);
        // For 100 pixels the first 16 are stored singly, then blocks of 16, 32 and 36 are copied.
        // A block is never longer than the part already filled, so source and target do not
        // overlap, as memcpy requires.
        const size_t head = n < 64 ? n : 16;
        std::fill(row + x0, row + x0 + head, v);
        for (size_t done = head; done < n;) {
            const size_t k = std::min(done, n - done);
            std::memcpy(row + x0 + done, row + x0, k * sizeof(uint32_t));
            done += k;
        }
        return;
    }
    // Modes that mix with the destination need each old pixel read first. ZkPutPix records the
    // change itself, so this path has no ZkMarkDirty call.
    uint32_t mask = ZkPixelMask(cv);
    for (int x = x0; x < x1; x++)
        ZkPutPix(cv, x, y, ZkRop2(rop2, v, ZkGetPix(cv, x, y), mask));
}
