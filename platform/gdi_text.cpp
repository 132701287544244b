// gdi_text.cpp: fonts and text. A LOGFONT picks a DejaVu face (Sans Mono for
// fixed pitch, Serif for roman faces, Sans otherwise; bold and oblique by
// weight and italic) at a pixel size; FreeType renders its glyphs in one bit
// per pixel, so text is exact on indexed targets too. Faces and glyphs are
// cached until the process ends (ZkFreeFontCache). Text bytes are
// Windows-1252.
#include "platform/gdi_private.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Turns a font description and text bytes into measured widths and painted pixels on a device
// context. The public calls check the DC, get its ZkFace through DCFace and FaceOf, and then add
// up advances with RunWidth or paint with DrawRun; DrawText first breaks its text into lines with
// LayOut. FaceOf picks a file, sets its size and measures it once, and Glyph renders a character
// when it is first needed. The maps and the library handle are shared by the fonts, so a font
// object only borrows its ZkFace.
static const char* const font_dir = "/usr/share/fonts/truetype/dejavu/";

// One rendered character. It starts zeroed, so a character that FreeType could not load keeps an
// empty box and no advance, and draws nothing.
struct ZkGlyph {
    // Means tried, not succeeded: it is set before the load, so a failing character is not loaded
    // again on each use.
    bool loaded;
    int w, h;        // ink box
    int left, top;   // ink box from the pen position, top above the baseline
    // Whole pixels the pen moves; in a fixed face the common cell width replaces the glyph's own.
    int advance;
    std::vector<uint8_t> ink;  // w * h, 1 = ink
};

// One font file at one pixel size, with its metrics and glyphs. face_cache owns it and it outlives
// the fonts that point to it.
struct ZkFace {
    FT_Face face;    // shared by every size of one file
    FT_Size size;    // this face's size, activated before each glyph load
    // Comes from the request, by FacePaths, and not from the file that was opened.
    bool fixed;
    TEXTMETRIC tm;
    int underline_pos;   // pixels below the baseline
    int underline_thick;
    bool slant;      // italic drawn by shearing an upright face
    ZkGlyph glyphs[256];
};

// The 0x80..0x9F block of Windows-1252 (0 where the code page has no character).
static const uint16_t cp1252_high[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// The FreeType library, the faces of the font files by path (null for a
// file that would not open) and the faces at their sizes by font key.
static FT_Library library;
// Set even when the start of FreeType fails, so the failure is not repeated for each font;
// ZkFreeFontCache clears it.
static bool library_tried;
// Owns the FT_Face handles. The null entries keep a missing file from being looked for again.
static std::map<std::string, FT_Face> face_files;
static std::map<std::string, ZkFace*> face_cache;

static FT_Library Library()
{
    if (!library_tried) {
        library_tried = true;
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    return library;
}

// Only hay is lowered, so needle must be given in lower case.
static bool Contains(const char* hay, const char* needle)
{
    std::string h(hay), n(needle);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // byte such as 0xE9 gives as a signed char.
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return h.find(n) != std::string::npos;
}

// Font files to try for a LOGFONT, best first: the styled face, then the
// face without its slant (drawn slanted by us), then the plain face.
static std::vector<std::string> FacePaths(const LOGFONT& lf, bool* fixed)
{
    const char* name = lf.lfFaceName;
    // Pitch sits in the low two bits and family in the high four. An explicit variable pitch only
    // overrules the family test: a name containing "mono" still makes the font fixed.
    int pitch = lf.lfPitchAndFamily & 3, family = lf.lfPitchAndFamily & 0xF0;
    *fixed = pitch == FIXED_PITCH || (pitch != VARIABLE_PITCH && family == FF_MODERN) ||
             Contains(name, "courier") || Contains(name, "fixedsys") ||
             Contains(name, "terminal") || Contains(name, "mono") || Contains(name, "console");
    // "sans" is tested first because a name such as "Sans Serif" contains "serif" too and must not
    // get the serif face.
    bool serif = !*fixed && !Contains(name, "sans") &&
                 (family == FF_ROMAN || Contains(name, "times") || Contains(name, "roman") ||
                  Contains(name, "serif"));
    bool bold = lf.lfWeight >= FW_SEMIBOLD, italic = lf.lfItalic != 0;
    std::string base = *fixed ? "DejaVuSansMono" : serif ? "DejaVuSerif" : "DejaVuSans";
    // The serif files call their slanted style Italic, the other two families Oblique.
    const char* slant = serif ? "Italic" : "Oblique";
    std::string dir(font_dir);
    std::vector<std::string> paths;
    // Bold italic sans gives DejaVuSans-BoldOblique.ttf, DejaVuSans-Bold.ttf, DejaVuSans.ttf.
    // FaceOf relies on the slanted file standing first when italic is asked for.
    if (italic)
        paths.push_back(dir + base + (bold ? "-Bold" : "-") + slant + ".ttf");
    if (bold)
        paths.push_back(dir + base + "-Bold.ttf");
    paths.push_back(dir + base + ".ttf");
    // Fixed and serif requests end with the sans face, so text still shows where only that file is
    // installed.
    if (base != "DejaVuSans")
        paths.push_back(dir + "DejaVuSans.ttf");
    return paths;
}

// The result stays in face_files, null included, so callers must not free it.
static FT_Face OpenFace(const std::string& path)
{
    auto it = face_files.find(path);
    if (it != face_files.end())
        return it->second;
    FT_Face f = nullptr;
    if (!Library() || FT_New_Face(Library(), path.c_str(), 0, &f) != 0)
        f = nullptr;
    face_files[path] = f;
    return f;
}

// Declared early because the two need each other: Measure asks Glyph for widths, and Glyph reads
// the metrics that Measure fills.
static ZkGlyph* Glyph(ZkFace* zf, unsigned char c);

// Fills the metrics of a newly sized face. The pixel size must be set already, since the scaled
// values are read from zf->size.
static void Measure(ZkFace* zf, const LOGFONT& lf, int em)
{
    FT_Face f = zf->face;
    const FT_Size_Metrics& m = zf->size->metrics;
    TEXTMETRIC& tm = zf->tm;
    // Must be cleared before the first Glyph call: while tmAveCharWidth is zero, a fixed face's
    // glyph keeps its natural advance.
    tm = TEXTMETRIC{};
    // FreeType counts in 64ths of a pixel, and adding 63 rounds up: 12.25 pixels is 784, and (784
    // + 63) >> 6 is 13.
    tm.tmAscent = (LONG)((m.ascender + 63) >> 6);
    // The descender is negative below the baseline, so it is negated to give a positive depth.
    tm.tmDescent = (LONG)((-m.descender + 63) >> 6);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0L, (long)tm.tmHeight - em);
    // Rounded to nearest while ascent and descent are rounded up, so it can come out below
    // tmHeight; the clamp on the next line then gives a leading of 0.
    long line = (long)((m.height + 32) >> 6);
    tm.tmExternalLeading = (LONG)std::max(0L, line - tm.tmHeight);
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 32;
    tm.tmLastChar = 255;
    tm.tmDefaultChar = 31;
    tm.tmBreakChar = 32;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmCharSet = lf.lfCharSet;
    // TMPF_FIXED_PITCH is set for proportional faces: in Windows the bit means the opposite of its
    // name.
    tm.tmPitchAndFamily = (BYTE)((zf->fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE |
                                 (zf->fixed ? FF_MODERN : (lf.lfPitchAndFamily & 0xF0)));
    // From here on Glyph sees a nonzero tmAveCharWidth, so in a fixed face the glyphs loaded later
    // take this width as their advance.
    tm.tmAveCharWidth = Glyph(zf, 'x')->advance;
    if (zf->fixed)
        tm.tmAveCharWidth = Glyph(zf, '0')->advance;
    int maxw = 0;
    // Printable ASCII only. As a side effect these 95 glyphs are rendered and cached here.
    for (int c = 32; c < 127; c++)
        maxw = std::max(maxw, Glyph(zf, (unsigned char)c)->advance);
    tm.tmMaxCharWidth = maxw;
    // Font units, negative below the baseline; y_scale turns them into 64ths of a pixel.
    long upos = FT_MulFix(-f->underline_position, m.y_scale);
    long uth = FT_MulFix(f->underline_thickness, m.y_scale);
    // At least one pixel each, so that the underline of a small font neither vanishes nor lies on
    // the baseline.
    zf->underline_pos = std::max(1, (int)((upos + 32) >> 6));
    zf->underline_thick = std::max(1, (int)((uth + 32) >> 6));
}

// The face of a font, made and cached on first use; null without FreeType
// or font files.
static ZkFace* FaceOf(ZkGdiObj* font)
{
    // A shortcut past the key lookup; ZkFreeFace clears it.
    if (font->face)
        return font->face;
    bool fixed = false;
    std::vector<std::string> paths = FacePaths(font->font, &fixed);
    FT_Face f = nullptr;
    std::string path;
    size_t k = 0;
    // k is raised before f is tested again, so it ends one past the file that opened: k = 1 means
    // the first choice was found.
    for (; k < paths.size() && !f; k++)
        f = OpenFace(path = paths[k]);
    if (!f)
        return nullptr;
    bool slant = font->font.lfItalic && k > 1;  // the slanted file was missing
    // The em size in pixels, kept at 13 when lfHeight is zero.
    long em = 13;
    if (font->font.lfHeight < 0) {
        em = -(long)font->font.lfHeight;
    } else if (font->font.lfHeight > 0) {
        // A positive height means the whole cell. With 2048 units per em, ascender 1901 and
        // descender -483 the cell is 2384, so height 16 gives 16 * 2048 / 2384 = 13.7, rounded to
        // an em of 14.
        long cell = (long)f->ascender - f->descender;
        em = cell > 0 ? std::lround((double)font->font.lfHeight * f->units_per_EM / cell)
                      : font->font.lfHeight;
    }
    em = std::clamp(em, 1L, 2000L);
    long emx = em;
    if (font->font.lfWidth > 0) {
        // Scale the width so that the average character is lfWidth wide.
        FT_Size probe = nullptr;
        // Measured on a throwaway size, so that the sizes of cached faces sharing this FT_Face are
        // not changed.
        if (FT_New_Size(f, &probe) == 0) {
            FT_Activate_Size(probe);
            // The advance is in 64ths: with em 20 and an x of 640 (10 pixels), lfWidth 5 gives 5 *
            // 20 * 64 / 640 = 10, half the normal width. If the measuring fails, emx stays equal
            // to em.
            if (FT_Set_Pixel_Sizes(f, 0, (FT_UInt)em) == 0 &&
                FT_Load_Char(f, 'x', FT_LOAD_DEFAULT) == 0 && f->glyph->advance.x > 0)
                emx = std::lround((double)font->font.lfWidth * em * 64.0 / f->glyph->advance.x);
            FT_Done_Size(probe);
        }
        emx = std::clamp(emx, 1L, 4000L);
    }
    // Weight and style flags are part of the key because Measure copies them into the metrics: two
    // fonts that differ only in underline need two faces.
    std::string key = path + "|" + std::to_string(emx) + "x" + std::to_string(em) + "|" +
                      std::to_string(font->font.lfWeight) + std::to_string(font->font.lfItalic) +
                      std::to_string(font->font.lfUnderline) + std::to_string(font->font.lfStrikeOut);
    auto it = face_cache.find(key);
    if (it != face_cache.end())
        return font->face = it->second;
    // The parentheses zero the object, so its glyphs start unloaded and tmAveCharWidth starts at
    // zero.
    ZkFace* zf = new ZkFace();
    zf->face = f;
    zf->fixed = fixed;
    zf->slant = slant;
    // A failure is not cached, so the next use of the font tries again.
    if (FT_New_Size(f, &zf->size) != 0) {
        delete zf;
        return nullptr;
    }
    // FT_Set_Pixel_Sizes changes the active size of the shared face; without this line it would
    // resize another cached font.
    FT_Activate_Size(zf->size);
    if (FT_Set_Pixel_Sizes(f, (FT_UInt)emx, (FT_UInt)em) != 0) {
        FT_Done_Size(zf->size);
        delete zf;
        return nullptr;
    }
    // Renders glyphs, so face, size, fixed and slant must be set before it.
    Measure(zf, font->font, (int)em);
    // Evens out the glyphs loaded while measuring; later ones get the same width inside Glyph.
    if (zf->fixed)
        for (ZkGlyph& g : zf->glyphs)
            if (g.loaded)
                g.advance = zf->tm.tmAveCharWidth;
    face_cache[key] = zf;
    // Freed at the end of the process. Registered after the maps and the
    // drawing objects were made, it runs before any of them is destroyed.
    static bool registered = std::atexit(ZkFreeFontCache) == 0;
    (void)registered;
    return font->face = zf;
}

// Gives the unsized face and the em for a font by the same choices as FaceOf, but without making a
// ZkFace or clamping the em. On null, *em is left untouched. The face still belongs to face_files,
// so the caller must not free it.
void* ZkFontFileFace(ZkGdiObj* font, double* em)
{
    bool fixed = false;
    FT_Face f = nullptr;
    for (const std::string& path : FacePaths(font->font, &fixed))
        if ((f = OpenFace(path)) != nullptr)
            break;
    if (!f)
        return nullptr;
    const double cell = (double)f->ascender - f->descender;
    if (font->font.lfHeight < 0)
        *em = -(double)font->font.lfHeight;
    else if (font->font.lfHeight > 0 && cell > 0)
        *em = std::round(font->font.lfHeight * (double)f->units_per_EM / cell);
    else
        *em = 13;
    return f;
}

void ZkFreeFace(ZkGdiObj* font)
{
    font->face = nullptr;  // faces stay in the cache for other fonts of the same size
}

// Sizes go before faces and faces before the library, because FreeType frees the children together
// with the parent and a later call on them would free twice.
void ZkFreeFontCache(void)
{
    ZkForgetFontFaces();
    for (auto& entry : face_cache) {
        FT_Done_Size(entry.second->size);
        delete entry.second;
    }
    face_cache.clear();
    for (auto& entry : face_files)
        if (entry.second)
            FT_Done_Face(entry.second);
    face_files.clear();
    if (library)
        FT_Done_FreeType(library);
    library = nullptr;
    // Lets a font used after this call start FreeType again.
    library_tried = false;
}

// Returns the glyph of one text byte, rendered on first use. The pointer is into the ZkFace and is
// not null, even when the load failed.
static ZkGlyph* Glyph(ZkFace* zf, unsigned char c)
{
    ZkGlyph* g = &zf->glyphs[c];
    if (g->loaded)
        return g;
    g->loaded = true;
    FT_Face f = zf->face;
    // Another font of the same file may have left its own size active on the shared face.
    FT_Activate_Size(zf->size);
    // Outside 0x80..0x9F the byte equals its Unicode value: 0xE9 stays U+00E9, while 0x80 becomes
    // U+20AC.
    unsigned code = c >= 0x80 && c < 0xA0 ? cp1252_high[c - 0x80] : c;
    if (code == 0)
        code = '?';
    // Fixed point with 16 fraction bits: 0x3800 / 0x10000 is 0.21875, so a point 16 pixels above
    // the baseline moves 3.5 pixels to the right.
    FT_Matrix shear = {0x10000, 0x3800, 0, 0x10000};  // about 12 degrees
    FT_Set_Transform(f, zf->slant ? &shear : nullptr, nullptr);
    FT_Error err = FT_Load_Char(f, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
    // The transform stays on the shared face until it is reset, and would slant the upright fonts
    // too.
    FT_Set_Transform(f, nullptr, nullptr);
    if (err != 0)
        return g;
    FT_GlyphSlot s = f->glyph;
    g->advance = (int)((s->advance.x + 32) >> 6);
    if (zf->fixed && zf->tm.tmAveCharWidth > 0)
        g->advance = zf->tm.tmAveCharWidth;
    const FT_Bitmap& bm = s->bitmap;
    g->w = (int)bm.width;
    g->h = (int)bm.rows;
    g->left = s->bitmap_left;
    g->top = s->bitmap_top;
    g->ink.assign((size_t)g->w * g->h, 0);
    for (int y = 0; y < g->h; y++) {
        // pitch is the step between rows in bytes and can be larger than the ink needs.
        const uint8_t* row = bm.buffer + (ptrdiff_t)y * bm.pitch;
        for (int x = 0; x < g->w; x++) {
            // A mono row packs eight pixels in a byte, leftmost in the high bit: x = 10 reads bit
            // 5 of byte 1.
            bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] >> (7 - (x & 7))) & 1
                                                          : row[x] >= 128;
            g->ink[(size_t)y * g->w + x] = on ? 1 : 0;
        }
    }
    return g;
}

// ===== Fonts =====

HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    ZkGdiObj* o = ZkNewObj(ZK_OBJ_FONT);
    o->font = *lf;
    // Ends the name even if the caller filled the whole array, since Contains reads it as a C
    // string.
    o->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return o;
}

// Packs its arguments into a LOGFONT for CreateFontIndirect. A long face name is cut to
// LF_FACESIZE - 1 characters; with a null one the name stays empty and only pitch and family
// choose the face.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 DWORD italic, DWORD underline, DWORD strikeout, DWORD charset,
                 DWORD out_precision, DWORD clip_precision, DWORD quality,
                 DWORD pitch_and_family, const char* face)
{
    LOGFONT lf = {};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = (BYTE)italic;
    lf.lfUnderline = (BYTE)underline;
    lf.lfStrikeOut = (BYTE)strikeout;
    lf.lfCharSet = (BYTE)charset;
    lf.lfOutPrecision = (BYTE)out_precision;
    lf.lfClipPrecision = (BYTE)clip_precision;
    lf.lfQuality = (BYTE)quality;
    lf.lfPitchAndFamily = (BYTE)pitch_and_family;
    if (face)
        std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
    return CreateFontIndirect(&lf);
}

// ===== Measuring and drawing runs =====

static ZkFace* DCFace(ZkDC* dc)
{
    // Null both for a DC without a font and for a font without a usable file; callers treat the
    // two alike.
    return dc->font ? FaceOf(dc->font) : nullptr;
}

// The distance the pen moves, not the width of the ink. With dx the caller's steps replace the
// advances and no glyph is loaded.
static int RunWidth(ZkFace* zf, const unsigned char* s, int n, const int* dx)
{
    int w = 0;
    for (int i = 0; i < n; i++)
        w += dx ? dx[i] : Glyph(zf, s[i])->advance;
    return w;
}

// Draws n characters with the cell's top-left corner at canvas (x, top),
// inside clip (canvas pixels). Opaque: the cell is first filled with the
// background colour.
static void DrawRun(ZkCanvas* cv, ZkDC* dc, ZkFace* zf, int x, int top, const unsigned char* s,
                    int n, const int* dx, bool opaque, const RECT& clip)
{
    // The canvas clip is narrowed for this run and put back on both ways out, because DrawText
    // draws its further lines on the same canvas.
    RECT saved = cv->clip;
    RECT c = clip;
    if (!ZkClipRect(cv, &c)) {
        cv->clip = saved;
        return;
    }
    cv->clip = c;
    int width = RunWidth(zf, s, n, dx);
    if (opaque) {
        RECT cell = {x, top, x + width, top + zf->tm.tmHeight};
        uint32_t bk = ZkColorToPix(cv, dc->bk_color);
        if (ZkClipRect(cv, &cell))
            for (int y = cell.top; y < cell.bottom; y++)
                ZkFillSpan(cv, cell.left, cell.right, y, bk, R2_COPYPEN);
    }
    uint32_t ink = ZkColorToPix(cv, dc->text_color);
    int base = top + zf->tm.tmAscent, pen = x;
    for (int i = 0; i < n; i++) {
        const ZkGlyph* g = Glyph(zf, s[i]);
        for (int gy = 0; gy < g->h; gy++) {
            // top counts upward from the baseline: with the baseline at row 40 and top 9, the
            // first ink row is 31.
            int py = base - g->top + gy;
            if (py < cv->clip.top || py >= cv->clip.bottom)
                continue;
            for (int gx = 0; gx < g->w; gx++) {
                // left can be negative, and then the ink starts before the pen.
                int px = pen + g->left + gx;
                if (g->ink[(size_t)gy * g->w + gx] && px >= cv->clip.left && px < cv->clip.right)
                    ZkPutPix(cv, px, py, ink);
            }
        }
        pen += dx ? dx[i] : g->advance;
    }
    // Spans the full run width, so underline and strikeout run through spaces as well.
    auto rule = [&](int y0, int thick) {
        RECT r = {x, y0, x + width, y0 + thick};
        if (ZkClipRect(cv, &r))
            for (int y = r.top; y < r.bottom; y++)
                ZkFillSpan(cv, r.left, r.right, y, ink, R2_COPYPEN);
    };
    if (dc->font->font.lfUnderline)
        rule(base + zf->underline_pos, zf->underline_thick);
    // A third of the ascent above the baseline: 5 pixels for an ascent of 15.
    if (dc->font->font.lfStrikeOut)
        rule(base - zf->tm.tmAscent / 3, zf->underline_thick);
    cv->clip = saved;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, const char* text,
                UINT count, const int* dx)
{
    ZkDC* dc = ZkCheckDC(hdc);
    // Null text is accepted only with a count of zero. The upper limit also keeps the count within
    // an int for the cast below.
    if (!dc || (count && !text) || count > (1u << 24))
        return FALSE;
    ZkFace* zf = DCFace(dc);
    if (!zf)
        return FALSE;
    const unsigned char* s = (const unsigned char*)text;
    int n = (int)count;
    int width = RunWidth(zf, s, n, dx);
    // In this mode the x and y arguments are ignored and the current position is used.
    if (dc->align & TA_UPDATECP) {
        x = dc->cur.x;
        y = dc->cur.y;
    }
    int x0 = x;
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so it must be compared whole and tested
    // first.
    if ((dc->align & TA_CENTER) == TA_CENTER)
        x0 = x - width / 2;
    else if (dc->align & TA_RIGHT)
        x0 = x - width;
    int top = y;
    // The same holds for TA_BASELINE (24), which contains TA_BOTTOM (8).
    if ((dc->align & TA_BASELINE) == TA_BASELINE)
        top = y - zf->tm.tmAscent;
    else if (dc->align & TA_BOTTOM)
        top = y - zf->tm.tmHeight;
    // Done before the canvas is opened, so the position moves even if nothing is drawn.
    // Right-aligned text moves it left, centred text leaves it.
    if (dc->align & TA_UPDATECP) {
        if ((dc->align & TA_CENTER) != TA_CENTER)
            dc->cur.x = (dc->align & TA_RIGHT) ? x - width : x + width;
    }
    ZkCanvas cv;
    if (!ZkOpenCanvas(dc, &cv))
        return TRUE;
    RECT clip = cv.clip;
    bool opaque = dc->bk_mode == OPAQUE;
    if (rc) {
        // ox and oy shift the DC's coordinates to canvas pixels.
        RECT r = {rc->left + cv.ox, rc->top + cv.oy, rc->right + cv.ox, rc->bottom + cv.oy};
        // Fills the rectangle even when the background mode is transparent; that mode governs only
        // the character cells.
        if (options & ETO_OPAQUE) {
            RECT f = r;
            uint32_t bk = ZkColorToPix(&cv, dc->bk_color);
            if (ZkClipRect(&cv, &f))
                for (int yy = f.top; yy < f.bottom; yy++)
                    ZkFillSpan(&cv, f.left, f.right, yy, bk, R2_COPYPEN);
            // The cells' background is the same colour: where the rectangle
            // already holds them all, they need not be filled again.
            RECT cell = {x0 + cv.ox, top + cv.oy, x0 + cv.ox + width, top + cv.oy + zf->tm.tmHeight};
            if (cell.left >= r.left && cell.right <= r.right && cell.top >= r.top && cell.bottom <= r.bottom)
                opaque = false;
        }
        if (options & ETO_CLIPPED)
            clip = r;
    }
    DrawRun(&cv, dc, zf, x0 + cv.ox, top + cv.oy, s, n, dx, opaque, clip);
    ZkCloseCanvas(&cv);
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, const char* text, int count)
{
    // Tested before the cast to UINT, where -1 would turn into a huge count.
    if (count < 0)
        return FALSE;
    ZkDC* dc = ZkCheckDC(hdc);
    if (dc && dc->meta)
        return ZkMetaText(dc, x, y, text, count);
    return ExtTextOut(hdc, x, y, 0, nullptr, text, (UINT)count, nullptr);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm)
{
    ZkDC* dc = ZkCheckDC(hdc);
    ZkFace* zf = dc ? DCFace(dc) : nullptr;
    if (!zf || !tm)
        return FALSE;
    *tm = zf->tm;
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC hdc, const char* text, int count, SIZE* size)
{
    ZkDC* dc = ZkCheckDC(hdc);
    ZkFace* zf = dc ? DCFace(dc) : nullptr;
    if (!zf || !size || count < 0 || (count && !text))
        return FALSE;
    // Tabs and line breaks are measured like other characters; only DrawText gives them a meaning.
    size->cx = RunWidth(zf, (const unsigned char*)text, count, nullptr);
    size->cy = zf->tm.tmHeight;
    return TRUE;
}

// Reports the name the font was asked for, not the face in use. Lengths include the final zero:
// for "Courier" a null buffer returns 8, and a buffer of 4 receives "Cou" and returns 4.
int GetTextFace(HDC hdc, int size, char* face)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc || !dc->font)
        return 0;
    int len = (int)strnlen(dc->font->font.lfFaceName, LF_FACESIZE - 1);
    if (!face)
        return len + 1;
    if (size <= 0)
        return 0;
    int n = std::min(len, size - 1);
    std::memcpy(face, dc->font->font.lfFaceName, n);
    face[n] = 0;
    return n + 1;
}

// ===== DrawText =====

struct TextLine {
    // The text after prefixes are removed and tabs expanded; prefix is an index into this string,
    // not into the caller's text.
    std::string s;
    int prefix;  // index of the character to underline, -1 for none
    int width;
};

// Splits text into lines, handling prefixes, tabs and word breaks.
static std::vector<TextLine> LayOut(ZkFace* zf, const char* text, int n, UINT fmt, int box_w)
{
    std::vector<TextLine> lines;
    // Starts with one line, so empty text still yields a line and its height.
    std::vector<std::string> raw(1);
    for (int i = 0; i < n; i++) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // The break is dropped without a space in its place: "a\nb" becomes "ab".
            if (fmt & DT_SINGLELINE)
                continue;
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
                i++;
            raw.emplace_back();
            continue;
        }
        raw.back() += c;
    }
    for (const std::string& r : raw) {
        TextLine line = {std::string(), -1, 0};
        for (size_t i = 0; i < r.size(); i++) {
            char c = r[i];
            if (c == '&' && !(fmt & DT_NOPREFIX)) {
                // A doubled & stands for itself; a single one marks the next character, and the
                // last mark on a line wins. A lone & at the end is dropped.
                if (i + 1 < r.size() && r[i + 1] == '&') {
                    line.s += '&';
                    i++;
                } else if (i + 1 < r.size()) {
                    line.prefix = (int)line.s.size();
                }
                continue;
            }
            if (c == '\t' && (fmt & DT_EXPANDTABS)) {
                // Adds at least one space, up to a multiple of 8 characters: six after "ab", eight
                // after a full eight.
                do
                    line.s += ' ';
                while (line.s.size() % 8);
                continue;
            }
            line.s += c;
        }
        if (!(fmt & DT_WORDBREAK) || (fmt & DT_SINGLELINE)) {
            line.width = RunWidth(zf, (const unsigned char*)line.s.data(), (int)line.s.size(), nullptr);
            lines.push_back(line);
            continue;
        }
        // Break at spaces; a word wider than the box stays whole on its line.
        size_t pos = 0;
        do {
            size_t end = pos, last_fit = std::string::npos;
            // Tries one more word each time round. With words of 30 pixels, spaces of 5 and a box
            // of 70, "aaa bbb ccc" accepts 30, then 65, refuses 100 and breaks after "bbb".
            while (end <= line.s.size()) {
                size_t sp = line.s.find(' ', end);
                size_t word_end = sp == std::string::npos ? line.s.size() : sp;
                int w = RunWidth(zf, (const unsigned char*)line.s.data() + pos,
                                 (int)(word_end - pos), nullptr);
                if (w > box_w && last_fit != std::string::npos)
                    break;
                last_fit = word_end;
                if (sp == std::string::npos)
                    break;
                end = sp + 1;
            }
            TextLine part = {line.s.substr(pos, last_fit - pos), -1, 0};
            // The mark goes to the part that holds its character, counted from the start of that
            // part.
            if (line.prefix >= (int)pos && line.prefix < (int)last_fit)
                part.prefix = line.prefix - (int)pos;
            part.width = RunWidth(zf, (const unsigned char*)part.s.data(), (int)part.s.size(), nullptr);
            lines.push_back(part);
            pos = last_fit;
            // Spaces at a break belong to neither line. If a line opens with a space and its first
            // word is too wide, the part is empty and this skip is what moves pos on.
            while (pos < line.s.size() && line.s[pos] == ' ')
                pos++;
        } while (pos < line.s.size());
    }
    return lines;
}

int DrawText(HDC hdc, const char* text, int count, RECT* rc, UINT fmt)
{
    ZkDC* dc = ZkCheckDC(hdc);
    ZkFace* zf = dc ? DCFace(dc) : nullptr;
    if (!zf || !rc || (!text && count != 0))
        return 0;
    // A negative count means the text ends at its zero byte.
    int n = count < 0 ? (int)std::strlen(text) : count;
    std::vector<TextLine> lines = LayOut(zf, text, n, fmt, rc->right - rc->left);
    int lh = zf->tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? zf->tm.tmExternalLeading : 0);
    int total = lh * (int)lines.size(), maxw = 0;
    for (const TextLine& l : lines)
        maxw = std::max(maxw, l.width);
    // Only measures: left and top stay, and right can shrink, or grow past the box for a long
    // word.
    if (fmt & DT_CALCRECT) {
        rc->right = rc->left + maxw;
        rc->bottom = rc->top + total;
        return total;
    }
    int y = rc->top;
    // Vertical placement applies to single lines only: a box 40 high and a line of 16 leave 12
    // pixels above when centred.
    if (fmt & DT_SINGLELINE) {
        if (fmt & DT_VCENTER)
            y = rc->top + (rc->bottom - rc->top - lh) / 2;
        else if (fmt & DT_BOTTOM)
            y = rc->bottom - lh;
    }
    ZkCanvas cv;
    if (!ZkOpenCanvas(dc, &cv))
        return total;
    RECT clip = cv.clip;
    if (!(fmt & DT_NOCLIP))
        clip = RECT{rc->left + cv.ox, rc->top + cv.oy, rc->right + cv.ox, rc->bottom + cv.oy};
    for (const TextLine& l : lines) {
        int x = rc->left;
        if (fmt & DT_CENTER)
            x = rc->left + (rc->right - rc->left - l.width) / 2;
        else if (fmt & DT_RIGHT)
            x = rc->right - l.width;
        const unsigned char* s = (const unsigned char*)l.s.data();
        DrawRun(&cv, dc, zf, x + cv.ox, y + cv.oy, s, (int)l.s.size(), nullptr,
                dc->bk_mode == OPAQUE, clip);
        if (l.prefix >= 0) {
            // The mark begins after the advances of the characters before it and is as wide as its
            // own character.
            int ux = x + cv.ox + RunWidth(zf, s, l.prefix, nullptr);
            int uw = Glyph(zf, s[l.prefix])->advance;
            RECT u = {ux, y + cv.oy + zf->tm.tmAscent + 1, ux + uw, y + cv.oy + zf->tm.tmAscent + 2};
            // A copy, because ZkClipRect changes the rectangle it is given and the later lines
            // still need clip.
            RECT c2 = clip;
            if (ZkClipRect(&cv, &c2) && ZkClipRect(&cv, &u)) {
                u.left = std::max(u.left, c2.left);
                u.right = std::min(u.right, c2.right);
                u.top = std::max(u.top, c2.top);
                u.bottom = std::min(u.bottom, c2.bottom);
                uint32_t ink = ZkColorToPix(&cv, dc->text_color);
                for (int yy = u.top; yy < u.bottom; yy++)
                    ZkFillSpan(&cv, u.left, u.right, yy, ink, R2_COPYPEN);
            }
        }
        y += lh;
    }
    ZkCloseCanvas(&cv);
    return total;
}
