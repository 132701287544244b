// gdi_private.h: the records behind drawing handles and the pixel view that
// every drawing call works through. Private to platform/.
#pragma once
#include "platform/gdi.h"
#include "platform/surface.h"

enum ZkObjKind {
    ZK_OBJ_PEN = OBJ_PEN,
    ZK_OBJ_BRUSH = OBJ_BRUSH,
    ZK_OBJ_PAL = OBJ_PAL,
    ZK_OBJ_FONT = OBJ_FONT,
    ZK_OBJ_BITMAP = OBJ_BITMAP,
    ZK_OBJ_REGION = 8,
};

struct ZkFace;  // a FreeType face at one size (gdi_text.cpp)

// One record for every kind of drawing object; only the kind's fields are used.
struct ZkGdiObj {
    int kind;       // ZkObjKind
    int stock;      // stock objects are never freed
    int selected;   // DCs that hold it selected
    int doomed;     // deleted while selected: freed at the last deselection

    LOGPEN pen;
    LOGBRUSH brush;
    LOGFONT font;
    ZkFace* face;   // resolved on first use, owned by the face cache

    PALETTEENTRY pal[256];
    int pal_count;

    // Bitmap: rows of stride bytes; pixel formats as in a DIB (32 bits are
    // 0x00RRGGBB little-endian, 16 bits 5-5-5 or 5-6-5).
    int width, height, bpp, stride;
    int top_down;    // row 0 of the memory is the top row
    int is_dib;      // a DIB section (GetObject reports its bits)
    int r565;        // 16-bit pixels are 5-6-5
    uint8_t* bits;   // owned: in pages (large bitmaps) or from calloc
    ZkPixelPages pages;
    RGBQUAD colors[256];
    int ncolors;     // colour-table entries (indexed bitmaps)
    BITMAPINFOHEADER bmih;

    RECT rgn;        // region: one rectangle (empty when right <= left)
};

// A metafile DC records its calls; a printer DC is a memory DC over the page.
enum ZkDCKind { ZK_DC_WINDOW = 1, ZK_DC_MEMORY = 2, ZK_DC_SCREEN = 3, ZK_DC_META = 4 };
struct ZkMeta;
struct ZkPrintJob;

struct ZkDC {
    int kind;
    HWND hwnd;
    bool frame;         // window DCs: the whole window, frame included
    ZkGdiObj* pen;
    ZkGdiObj* brush;
    ZkGdiObj* font;
    ZkGdiObj* bitmap;   // memory DCs
    ZkGdiObj* palette;
    COLORREF text_color, bk_color;
    int bk_mode, rop2, poly_fill, stretch_mode;
    UINT align;
    POINT cur;
    int has_clip;
    RECT clip;          // DC coordinates, when has_clip
    ZkMeta* meta;       // metafile DCs: the records so far
    int map_mode;       // 0 until SetMapMode
    ZkPrintJob* print;  // printer DCs: the document being printed
};

// A DC's pixels for the length of one call: row y (DC coordinates, origin
// already applied) starts at row0 + y * step.
struct ZkCanvas {
    ZkDC* dc;
    uint8_t* row0;
    ptrdiff_t step;
    int ox, oy;         // DC (0,0) in canvas pixels
    int width, height;  // canvas pixels
    int bpp, r565;
    const RGBQUAD* colors;
    int ncolors;
    RECT clip;          // canvas pixels, inside the canvas
    RECT dirty;         // changed pixels, canvas coordinates
    // Window canvases: parts of clip left alone (windows above this one,
    // its clipped children); the pixel writers below skip them.
    std::vector<RECT> holes;
};

ZkGdiObj* ZkNewObj(int kind);            // zero-filled, registered as live
ZkDC* ZkCheckDC(HDC hdc);                 // null for a handle that is not a live DC
ZkGdiObj* ZkCheckObj(HGDIOBJ h, int kind);  // kind 0: any

// Open a DC's pixels (false when it has none to draw on); close reports
// the changed area of a window's picture.
// A window's copies still waiting under the canvas are made first, unless
// compose is false (for a copy that may wait itself). A drawing that stays
// inside `bounds` (DC coordinates) makes only the waiting paints and copies
// it meets.
bool ZkOpenCanvas(ZkDC* dc, ZkCanvas* cv, bool compose = true, const RECT* bounds = nullptr);
void ZkCloseCanvas(ZkCanvas* cv);
// The view of a bitmap's pixels, no clip beyond its bounds.
void ZkBitmapCanvas(ZkGdiObj* bmp, ZkCanvas* cv);

uint32_t ZkPixelMask(const ZkCanvas* cv);
uint32_t ZkGetPix(const ZkCanvas* cv, int x, int y);         // canvas coordinates, unchecked
void ZkPutPix(ZkCanvas* cv, int x, int y, uint32_t v);       // unchecked but for holes, marks dirty
void ZkMarkDirty(ZkCanvas* cv, const RECT& r);               // r changed by direct writes
// A colour as a pixel value of the canvas (nearest table entry when indexed);
// PALETTEINDEX colours go through the DC's palette.
uint32_t ZkColorToPix(const ZkCanvas* cv, COLORREF c);
COLORREF ZkPixToColor(const ZkCanvas* cv, uint32_t v);
COLORREF ZkResolveColor(ZkDC* dc, COLORREF c);  // PALETTEINDEX -> RGB
int ZkNearestIndex(const RGBQUAD* colors, int n, COLORREF c);
uint32_t ZkRop2(int mode, uint32_t pen, uint32_t dst, uint32_t mask);
// Fill a canvas rectangle (already clipped) with a pixel value through a ROP2 mode.
void ZkFillSpan(ZkCanvas* cv, int x0, int x1, int y, uint32_t v, int rop2);
bool ZkClipRect(const ZkCanvas* cv, RECT* r);  // intersect with the clip; false when empty
void ZkRelease(ZkGdiObj* obj);                 // one DC lets go of obj
const PALETTEENTRY* ZkDefaultPalette(int* count);

// Text (gdi_text.cpp).
void ZkFreeFace(ZkGdiObj* font);
// The FreeType face (an FT_Face) of the font's file, shared by the cache,
// and the font's em height in pixels; null without FreeType or font files.
void* ZkFontFileFace(ZkGdiObj* font, double* em);
// Every live font drops its face (the face cache is being emptied); each
// finds its face again on its next use.
void ZkForgetFontFaces(void);

// The screen DC's pixels (screendc.cpp): opening composes the screen from
// the visible top-level windows' pictures (false without a screen); closing
// writes the changed pixels back into the window on top at each and frees
// the composition.
bool ZkOpenScreenCanvas(ZkCanvas* cv);
void ZkCloseScreenCanvas(ZkCanvas* cv);

// Metafile recording (gdi_meta.cpp): the drawing calls hand a metafile DC
// (meta set) to these instead of drawing.
struct ZkMeta;
HDC ZkNewDC(int kind);  // a DC of that kind with the stock objects selected
enum ZkMetaCall {
    ZK_META_MOVETO = 1,
    ZK_META_LINETO,
    ZK_META_BKMODE,
    ZK_META_TEXTCOLOR,
    ZK_META_BKCOLOR,
    ZK_META_TEXTALIGN,
    ZK_META_ROP2,
    ZK_META_POLYFILL,
};
void ZkMetaSelect(ZkDC* dc, ZkGdiObj* o);       // after o became selected in dc
void ZkMetaObjectDeleted(ZkGdiObj* o);          // DeleteObject: every metafile drops it
void ZkMetaFree(ZkDC* dc);                      // the DC is going away
void ZkMetaPoint(ZkDC* dc, int which, int x, int y);
void ZkMetaShape(ZkDC* dc, int ellipse, int l, int t, int r, int b);
BOOL ZkMetaPoly(ZkDC* dc, int polygon, const POINT* pts, int count);
void ZkMetaMode(ZkDC* dc, int which, uint32_t value);
BOOL ZkMetaText(ZkDC* dc, int x, int y, const char* text, int count);

// The file printer (gdi_print.cpp): a memory DC with a print job.
HDC ZkCreatePrinterDC(const char* path, int dpi);  // null for no path or a bad resolution
int ZkPrinterCaps(ZkDC* dc, int index);            // GetDeviceCaps of a printer DC
void ZkPrintFree(ZkDC* dc);                        // the DC is going away: an unfinished file is removed
