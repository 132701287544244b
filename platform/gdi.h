// gdi.h: drawing. Device contexts over window pictures and bitmaps, DIB
// sections of 1 to 32 bits with their colour tables, palettes, pens, brushes,
// fonts (FreeType, DejaVu faces), lines, shapes, blits and text.
//
// Pixel rules: a line includes its start pixel and excludes its end pixel;
// a rectangle, ellipse or fill covers left..right-1 and top..bottom-1. Pens
// and shape fills combine with the target through the DC's ROP2 mode applied
// to the target's pixel values, so on an 8-bit target R2_NOT inverts the
// index bits. A colour drawn on an indexed target becomes the nearest entry
// of its colour table. Text and FillRect ignore the ROP2 mode.
//
// Values stored by files (bitmap headers, BI_ codes, raster operations,
// ROP2 codes) have the values those files use; the rest are our own.
#pragma once
#include "platform/wintypes.h"

// ===== Bitmap records (the BMP / packed-DIB layout) =====

struct BITMAPINFOHEADER {
    DWORD biSize;          // 40
    LONG biWidth;          // > 0
    LONG biHeight;         // > 0 bottom-up rows, < 0 top-down rows
    WORD biPlanes;         // 1
    WORD biBitCount;       // 1, 4, 8, 16, 24 or 32
    DWORD biCompression;   // BI_RGB, or BI_BITFIELDS for 16 and 32 bits
    DWORD biSizeImage;     // bytes of pixels, 0 allowed for BI_RGB
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;       // colour-table entries, 0 = 1 << biBitCount (<= 8 bits)
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// Header followed by its colour table (or, with BI_BITFIELDS, three DWORD
// masks); callers allocate room for the whole table.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

#pragma pack(push, 2)
struct BITMAPFILEHEADER {   // 14 bytes on disk
    WORD bfType;            // 'B' 'M' = 0x4D42
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3

// How a BITMAPINFO's colour table is read: RGBQUADs, or 16-bit indices into
// the logical palette selected in the device context.
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

struct BITMAP {
    LONG bmType;        // 0
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;  // bytes per row (DIB sections: padded to 4)
    WORD bmPlanes;      // 1
    WORD bmBitsPixel;
    void* bmBits;       // the pixels of a DIB section, null for other bitmaps
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;  // biHeight as created (sign kept)
    DWORD dsBitfields[3];
    HANDLE dshSection;        // always null
    DWORD dsOffset;
};

// ===== Palettes =====

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;  // PC_ flags
};

struct LOGPALETTE {
    WORD palVersion;      // 0x300
    WORD palNumEntries;   // 1 .. 256 entries follow
    PALETTEENTRY palPalEntry[1];
};

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// A COLORREF that names entry i of the DC's selected palette instead of a
// colour; on an indexed target DIBINDEX writes index i directly.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define DIBINDEX(i) ((COLORREF)(0x10FF0000 | (DWORD)(WORD)(i)))
// A colour to be matched against the DC's selected palette; the targets
// here are true-colour, so the colour itself is drawn.
#define PALETTERGB(r, g, b) ((COLORREF)(0x02000000 | RGB(r, g, b)))
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFF

// ===== Pens, brushes, fonts =====

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;   // x is the width; 0 and 1 are one pixel
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    uintptr_t lbHatch;
};

#define LF_FACESIZE 32

struct LOGFONT {
    LONG lfHeight;   // < 0: character (em) height in pixels; > 0: cell height; 0: default
    LONG lfWidth;    // 0: natural width
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;   // FW_ values; >= FW_SEMIBOLD picks the bold face
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
typedef LOGFONT LOGFONTA;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

struct TEXTMETRIC {
    LONG tmHeight;           // tmAscent + tmDescent: one text row
    LONG tmAscent;           // baseline to cell top
    LONG tmDescent;          // baseline to cell bottom
    LONG tmInternalLeading;  // tmHeight - em height
    LONG tmExternalLeading;  // extra gap the font asks for between rows
    LONG tmAveCharWidth;     // advance of 'x'; every advance of a fixed-pitch font
    LONG tmMaxCharWidth;     // widest advance of the printable characters
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;   // TMPF_ bits | family; see TMPF_FIXED_PITCH
    BYTE tmCharSet;
};
typedef TEXTMETRIC TEXTMETRICA;

// Set for a VARIABLE-pitch font (the bit's historic, inverted meaning).
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

// ===== Stock objects and system colours =====

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

// ===== Modes =====

// ROP2 codes (as metafiles store them): result from pen P and target D.
#define R2_BLACK 1        // 0
#define R2_NOTMERGEPEN 2  // ~(D | P)
#define R2_MASKNOTPEN 3   // D & ~P
#define R2_NOTCOPYPEN 4   // ~P
#define R2_MASKPENNOT 5   // P & ~D
#define R2_NOT 6          // ~D
#define R2_XORPEN 7       // D ^ P
#define R2_NOTMASKPEN 8   // ~(D & P)
#define R2_MASKPEN 9      // D & P
#define R2_NOTXORPEN 10   // ~(D ^ P)
#define R2_NOP 11         // D
#define R2_MERGENOTPEN 12 // D | ~P
#define R2_COPYPEN 13     // P
#define R2_MERGEPENNOT 14 // P | ~D
#define R2_MERGEPEN 15    // D | P
#define R2_WHITE 16       // all ones

// Raster operations of the blits (as metafiles store them); bits 16..23
// are the truth table over pattern (0xF0), source (0xCC), destination (0xAA).
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

#define ALTERNATE 1
#define WINDING 2

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// Region and clip results.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// GetDeviceCaps indices and RASTERCAPS bits.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// ===== Device contexts =====

// A DC on hwnd's client area; null for an unknown window. Pair with
// ReleaseDC. A hidden window's DC draws nothing. Null hwnd gives a screen DC:
// it reads the screen composed from the visible top-level windows, and what
// is drawn on it goes into the picture of the window on top at each pixel
// (then shown on a display); the bare desktop keeps nothing.
HDC GetDC(HWND hwnd);
// The same as GetDC: a window's frame is drawn by the window part.
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);  // 1 when released
// A memory DC with a 1 x 1 monochrome bitmap selected; hdc may be null.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
int GetDeviceCaps(HDC hdc, int index);
BOOL GdiFlush(void);

// Selecting returns the previous object of that kind (null on a bad handle);
// selecting a region copies it into the clip and returns a region code.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// Deleting an object that is still selected somewhere frees it when it is
// deselected. Stock objects are never freed.
BOOL DeleteObject(HGDIOBJ obj);
// Fills BITMAP or DIBSECTION (by size), LOGPEN, LOGBRUSH, LOGFONT, or a WORD
// entry count for a palette; returns bytes written, or the size needed when
// buf is null; 0 on a bad handle or a short buffer.
int GetObject(HGDIOBJ obj, int size, void* buf);
HGDIOBJ GetStockObject(int index);
HGDIOBJ GetCurrentObject(HDC hdc, UINT kind);
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7

// ===== Bitmaps =====

// A 32-bit bitmap of w x h (0 x 0 gives a 1 x 1 monochrome one).
HBITMAP CreateCompatibleBitmap(HDC hdc, int w, int h);
// A DIB section: *bits receives its pixel memory (owned by the bitmap), laid
// out as bmi describes (row order, bit depth, padding to 4 bytes). The colour
// table (<= 8 bits) is copied; with DIB_PAL_COLORS it is read through hdc's
// palette. section must be null.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits,
                         HANDLE section, DWORD offset);
// The colour table of the DIB section selected into hdc; entries copied.
UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);
// Rows start .. start+lines-1 (bottom-up numbering) between bitmap and DIB
// bits. Return the rows copied, 0 on failure. GetDIBits with null bits fills
// in bmi's header (biBitCount 0: the bitmap's own format) and colour table.
int SetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* bmi, UINT usage);
int GetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, void* bits, BITMAPINFO* bmi,
              UINT usage);
int SetDIBitsToDevice(HDC hdc, int xd, int yd, DWORD w, DWORD h, int xs, int ys,
                      UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi,
                      UINT usage);
// Source (xs, ys) is the lower-left corner for a bottom-up DIB. Returns the
// rows copied (hs), 0 on failure.
int StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop);
// Nearest-pixel stretch. A rectangle with a negative width spans x+w .. x-1
// (the same for heights); sizes of opposite signs mirror.
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
int SetStretchBltMode(HDC hdc, int mode);

// ===== Palettes =====

HPALETTE CreatePalette(const LOGPALETTE* lp);
// Selecting a palette makes PALETTEINDEX colours refer to it; force_bg is kept
// for callers and changes nothing here. Returns the previous palette.
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL force_bg);
// The screen has no hardware palette: 0 entries change, GDI_ERROR on a bad DC.
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in);
// Changes entries flagged PC_RESERVED; returns FALSE when none could change.
BOOL AnimatePalette(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in);
// Nearest entry by squared RGB distance, the lowest index on ties.
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);
COLORREF GetNearestColor(HDC hdc, COLORREF color);
// The screen is true colour: 0 entries (no system palette to read).
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* out);

// ===== Drawing state =====

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
// Text always runs horizontally: escapement and orientation are kept in the
// LOGFONT but not drawn.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 DWORD italic, DWORD underline, DWORD strikeout, DWORD charset,
                 DWORD out_precision, DWORD clip_precision, DWORD quality,
                 DWORD pitch_and_family, const char* face);
HFONT CreateFontIndirect(const LOGFONT* lf);
#define CreateFontIndirectA CreateFontIndirect

COLORREF SetTextColor(HDC hdc, COLORREF color);  // previous, CLR_INVALID on a bad DC
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);  // previous, 0 on failure
int GetBkMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);  // previous, GDI_ERROR on failure
UINT GetTextAlign(HDC hdc);
int SetROP2(HDC hdc, int mode);  // previous, 0 on failure
int GetROP2(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);

// ===== Lines and shapes =====

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
BOOL LineTo(HDC hdc, int x, int y);  // end pixel excluded; moves the pen there
BOOL GetCurrentPositionEx(HDC hdc, POINT* pt);
BOOL Polyline(HDC hdc, const POINT* pts, int count);  // count >= 2
BOOL Polygon(HDC hdc, const POINT* pts, int count);   // count >= 2, closed
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
int FillRect(HDC hdc, const RECT* rc, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rc);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);  // colour set, or (COLORREF)-1
COLORREF GetPixel(HDC hdc, int x, int y);  // CLR_INVALID outside the clip

// ===== Clipping =====

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rc);
int SelectClipRgn(HDC hdc, HRGN rgn);  // null: no clip region
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, RECT* rc);

// ===== Text =====

BOOL TextOut(HDC hdc, int x, int y, const char* text, int count);
// rc may be null; dx (may be null) gives each character's advance.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, const char* text,
                UINT count, const int* dx);
// count -1: text is terminated. Returns the height of the text drawn, 0 on
// failure; with DT_CALCRECT only measures and sets rc's right and bottom.
int DrawText(HDC hdc, const char* text, int count, RECT* rc, UINT format);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
BOOL GetTextExtentPoint32(HDC hdc, const char* text, int count, SIZE* size);
int GetTextFace(HDC hdc, int size, char* face);
// ===== Glyph outlines (the font file's own outlines, unhinted) =====

// 16.16 fixed point: value + fract / 65536.
struct FIXED {
    WORD fract;
    short value;
};
struct POINTFX {
    FIXED x;
    FIXED y;
};
struct MAT2 {
    FIXED eM11, eM12, eM21, eM22;
};
struct GLYPHMETRICS {
    UINT gmBlackBoxX;  // ink box size
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;  // ink box's upper left from the pen position, y up
    short gmCellIncX;       // advance
    short gmCellIncY;
};
// GGO_NATIVE buffers: per contour a TTPOLYGONHEADER (cb: bytes of the
// header and its curves), then TTPOLYCURVE records of cpfx points each.
struct TTPOLYGONHEADER {
    DWORD cb;
    DWORD dwType;  // TT_POLYGON_TYPE
    POINTFX pfxStart;
};
struct TTPOLYCURVE {
    WORD wType;  // TT_PRIM_LINE, TT_PRIM_QSPLINE or TT_PRIM_CSPLINE
    WORD cpfx;
    POINTFX apfx[1];
};
#define GGO_METRICS 0
#define GGO_NATIVE 2
#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
#define TT_PRIM_QSPLINE 2
#define TT_PRIM_CSPLINE 3
// The outline metrics of the DC's font, in the font's pixels; the name
// strings are not kept (their offsets are 0).
struct OUTLINETEXTMETRIC {
    UINT otmSize;  // bytes written
    TEXTMETRIC otmTextMetrics;
    UINT otmfsSelection;
    UINT otmfsType;
    int otmsCharSlopeRise;
    int otmsCharSlopeRun;
    int otmItalicAngle;
    UINT otmEMSquare;  // design units per em
    int otmAscent;
    int otmDescent;
    UINT otmLineGap;
    UINT otmsCapEmHeight;
    UINT otmsXHeight;
    RECT otmrcFontBox;
    uintptr_t otmpFamilyName;
    uintptr_t otmpFaceName;
    uintptr_t otmpStyleName;
    uintptr_t otmpFullName;
};
typedef OUTLINETEXTMETRIC OUTLINETEXTMETRICA;
// With a null buffer (or size 0): the bytes needed; else the bytes written
// when size is enough. 0 on failure.
UINT GetOutlineTextMetrics(HDC hdc, UINT size, OUTLINETEXTMETRIC* otm);
#define GetOutlineTextMetricsA GetOutlineTextMetrics
// GGO_NATIVE: the character's outline at the font's em size (lfHeight < 0)
// in 16.16 points with y up, mapped by the matrix (null: identity). With a
// null buffer or size 0: the bytes needed (0 for a blank glyph); else the
// bytes written. GGO_METRICS fills only the metrics. GDI_ERROR on failure
// or a buffer too small. Characters missing from the font get its missing
// glyph.
DWORD GetGlyphOutline(HDC hdc, UINT ch, UINT format, GLYPHMETRICS* gm, DWORD size, void* buffer,
                      const MAT2* mat);
#define GetGlyphOutlineA GetGlyphOutline
// Frees the font faces and glyphs text was drawn with; a font still alive
// makes its face again on its next use. The faces of the font files do not
// change while the process lives, so they are kept from one run of the
// program to the next in one process and freed at its exit.
void ZkFreeFontCache(void);

// ===== System colours =====

DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);  // stock brush of that colour, null for a bad index

// ===== Metafiles (gdi_meta.cpp) =====

// Mapping modes as metafiles store them. Pixel targets draw in MM_TEXT only.
#define MM_TEXT 1
#define MM_ANISOTROPIC 8
typedef struct ZkMetaFile* HMETAFILE;
// A DC that records every drawing call as a Windows metafile record
// (pens, brushes and fonts when first selected, their deletion, lines,
// polylines, polygons, rectangles, ellipses, text, modes and colours);
// null when path is null or the file cannot be created. Metafiles in
// memory are not made.
HDC CreateMetaFile(const char* path);
// Writes the metafile (header, records, end record) and ends the DC;
// null when the file could not be written.
HMETAFILE CloseMetaFile(HDC hdc);
BOOL DeleteMetaFile(HMETAFILE mf);  // frees the handle; the file stays
// The previous mode, 0 on failure; only a metafile DC takes another mode.
int SetMapMode(HDC hdc, int mode);
// Recorded on a metafile DC; FALSE on pixel targets, which have no mapping.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old);

// ===== Printing (gdi_print.cpp) =====

// The file printer: PrintDlg with PD_RETURNDC hands back a DC whose pages
// (8.5 x 11 inches at the chosen resolution, ZK_PRINTER_MIN_DPI to
// ZK_PRINTER_MAX_DPI dots per inch, GetDeviceCaps LOGPIXELSX/Y) are drawn
// in pixels and written into a PostScript file, one page per StartPage /
// EndPage. The file is made by StartDoc and removed again when the
// document is aborted, the DC deleted before EndDoc, or a write fails.
#define ZK_PRINTER_MIN_DPI 72
#define ZK_PRINTER_MAX_DPI 1200
#define SP_ERROR (-1)
typedef BOOL (*ABORTPROC)(HDC hdc, int error);
struct DOCINFO {
    int cbSize;
    const char* lpszDocName;   // the document's title in the file
    const char* lpszOutput;    // another file to print to, or null
    const char* lpszDatatype;
    DWORD fwType;
};
typedef DOCINFO DOCINFOA;
int StartDoc(HDC hdc, const DOCINFO* di);  // > 0, or SP_ERROR when the file cannot be made
int EndDoc(HDC hdc);                       // > 0 when the whole file was written
int StartPage(HDC hdc);                    // a white page; SP_ERROR outside a document
int EndPage(HDC hdc);                      // the page written; the abort procedure asked
int AbortDoc(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);
