// gdi_outline.cpp: glyph outlines and outline metrics of a DC's font, read
// from the font file through FreeType unscaled and unhinted, and laid out as
// GDI's native outline: per contour a polygon header, then line records and
// quadratic records whose runs of off-curve points share one record.
#include "platform/gdi_private.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// The face of the DC's font and the factor from design units to pixels.
static FT_Face DCOutlineFace(HDC hdc, double* scale)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc || !dc->font)
        return nullptr;
    double em = 0;
    FT_Face f = (FT_Face)ZkFontFileFace(dc->font, &em);
    if (!f || f->units_per_EM == 0 || !(em > 0))
        return nullptr;
    *scale = em / f->units_per_EM;
    return f;
}

UINT GetOutlineTextMetrics(HDC hdc, UINT size, OUTLINETEXTMETRIC* otm)
{
    double scale = 0;
    FT_Face f = DCOutlineFace(hdc, &scale);
    if (!f)
        return 0;
    const UINT need = (UINT)sizeof(OUTLINETEXTMETRIC);
    if (!otm || size == 0)
        return need;
    if (size < need)
        return 0;
    OUTLINETEXTMETRIC m = {};
    m.otmSize = need;
    GetTextMetrics(hdc, &m.otmTextMetrics);
    m.otmEMSquare = f->units_per_EM;
    m.otmAscent = (int)std::lround(f->ascender * scale);
    m.otmDescent = (int)std::lround(f->descender * scale);
    const long gap = (long)f->height - f->ascender + f->descender;
    m.otmLineGap = (UINT)std::lround((gap > 0 ? gap : 0) * scale);
    m.otmsCharSlopeRise = 1;
    m.otmrcFontBox.left = (LONG)std::lround(f->bbox.xMin * scale);
    m.otmrcFontBox.top = (LONG)std::lround(f->bbox.yMax * scale);
    m.otmrcFontBox.right = (LONG)std::lround(f->bbox.xMax * scale);
    m.otmrcFontBox.bottom = (LONG)std::lround(f->bbox.yMin * scale);
    *otm = m;
    return need;
}

static double FixedValue(const FIXED& v)
{
    return v.value + v.fract / 65536.0;
}

// A value as 16.16 fixed point, clamped to the type's range.
static FIXED ToFixed(double v)
{
    const double limit = 32767.0;
    if (!(v < limit))
        v = limit;
    if (!(v > -limit))
        v = -limit;
    const int32_t raw = (int32_t)std::lround(v * 65536.0);
    FIXED f;
    f.value = (short)(raw >> 16);
    f.fract = (WORD)(raw & 0xFFFF);
    return f;
}

// The native layout of one outline, built in a byte vector.
struct NativeOutline {
    std::vector<uint8_t> bytes;
    size_t header = 0;  // offset of the current polygon header
    size_t curve = 0;   // offset of the open curve record, 0 when none
    int curve_type = 0;
    double m[4];        // the matrix: x' = m0 x + m2 y, y' = m1 x + m3 y
    double scale;

    POINTFX Point(const FT_Vector& v) const
    {
        const double x = v.x * scale, y = v.y * scale;
        POINTFX p;
        p.x = ToFixed(m[0] * x + m[2] * y);
        p.y = ToFixed(m[1] * x + m[3] * y);
        return p;
    }
    void Append(const void* data, size_t n)
    {
        const uint8_t* b = (const uint8_t*)data;
        bytes.insert(bytes.end(), b, b + n);
    }
    void StartContour(const POINTFX& start)
    {
        header = bytes.size();
        curve = 0;
        TTPOLYGONHEADER h = {};
        h.dwType = TT_POLYGON_TYPE;
        h.pfxStart = start;
        Append(&h, sizeof h);
    }
    // Adds a point to a record of the type, opening one when the open
    // record is of another type or was closed.
    void AddPoint(int type, const POINTFX& p)
    {
        if (!curve || curve_type != type) {
            curve = bytes.size();
            curve_type = type;
            const WORD head[2] = {(WORD)type, 0};
            Append(head, sizeof head);
        }
        Append(&p, sizeof p);
        WORD count;
        memcpy(&count, &bytes[curve + 2], sizeof count);
        count++;
        memcpy(&bytes[curve + 2], &count, sizeof count);
    }
    // A quadratic or cubic record ends at its on-curve point.
    void EndCurve()
    {
        curve = 0;
    }
    void EndContour()
    {
        const DWORD cb = (DWORD)(bytes.size() - header);
        memcpy(&bytes[header], &cb, sizeof cb);
        curve = 0;
    }
};

// Twice the midpoint: design units are integers, and the half unit
// survives in the 16.16 result.
static FT_Vector Midpoint(const FT_Vector& a, const FT_Vector& b)
{
    FT_Vector m;
    m.x = a.x + b.x;
    m.y = a.y + b.y;
    return m;
}

// One contour of points first .. last. Off-curve runs become quadratic
// (or cubic) records ending at the next on-curve point; on-curve runs one
// line record. The contour ends back at its start.
static void AddContour(NativeOutline* out, const FT_Outline& o, int first, int last)
{
    const int n = last - first + 1;
    if (n < 1)
        return;
    auto on = [&](int i) { return (FT_CURVE_TAG(o.tags[first + i]) == FT_CURVE_TAG_ON); };
    auto cubic = [&](int i) { return (FT_CURVE_TAG(o.tags[first + i]) == FT_CURVE_TAG_CUBIC); };
    auto pt = [&](int i) { return o.points[first + i]; };
    // The start: the first point when on the curve, else the last when it
    // is, else the midpoint of the two (held doubled, halved below).
    int begin;  // index of the first point after the start
    int count;  // points after the start, the closing start included
    FT_Vector start;
    bool doubled = false;
    if (on(0)) {
        start = pt(0);
        begin = 1;
        count = n;  // 1 .. n - 1, then the start again
    } else if (on(n - 1)) {
        start = pt(n - 1);
        begin = 0;
        count = n;  // 0 .. n - 2, then the start (n - 1)
    } else {
        start = Midpoint(pt(n - 1), pt(0));
        doubled = true;
        begin = 0;
        count = n + 1;  // 0 .. n - 1, then the start
    }
    // A midpoint is held doubled: halving the scale keeps its half unit.
    const double saved = out->scale;
    if (doubled)
        out->scale = saved / 2;
    const POINTFX start_fx = out->Point(start);
    out->scale = saved;
    out->StartContour(start_fx);
    for (int k = 0; k < count; k++) {
        if (k == count - 1) {
            // The start is on the curve: it ends an open curve record or
            // extends the line record.
            out->AddPoint(out->curve ? out->curve_type : TT_PRIM_LINE, start_fx);
            break;
        }
        const int i = (begin + k) % n;
        const POINTFX p = out->Point(pt(i));
        if (on(i)) {
            if (out->curve && out->curve_type != TT_PRIM_LINE) {
                out->AddPoint(out->curve_type, p);
                out->EndCurve();
            } else {
                out->AddPoint(TT_PRIM_LINE, p);
            }
        } else {
            const int type = cubic(i) ? TT_PRIM_CSPLINE : TT_PRIM_QSPLINE;
            if (out->curve && out->curve_type == TT_PRIM_LINE)
                out->EndCurve();
            out->AddPoint(type, p);
        }
    }
    out->EndContour();
}

DWORD GetGlyphOutline(HDC hdc, UINT ch, UINT format, GLYPHMETRICS* gm, DWORD size, void* buffer,
                      const MAT2* mat)
{
    if (format != GGO_NATIVE && format != GGO_METRICS)
        return GDI_ERROR;
    if (!gm)
        return GDI_ERROR;
    double scale = 0;
    FT_Face f = DCOutlineFace(hdc, &scale);
    if (!f)
        return GDI_ERROR;
    // Character bytes are Windows-1252 like the rest of the text calls; a
    // character the font lacks gets glyph 0, its missing glyph.
    static const uint16_t cp1252_high[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
        0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
    };
    UINT code = ch;
    if (ch >= 0x80 && ch < 0xA0)
        code = cp1252_high[ch - 0x80];
    const FT_UInt index = code ? FT_Get_Char_Index(f, code) : 0;
    if (FT_Load_Glyph(f, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return GDI_ERROR;
    FT_GlyphSlot g = f->glyph;
    if (g->format != FT_GLYPH_FORMAT_OUTLINE)
        return GDI_ERROR;
    NativeOutline out;
    out.scale = scale;
    out.m[0] = mat ? FixedValue(mat->eM11) : 1;
    out.m[1] = mat ? FixedValue(mat->eM12) : 0;
    out.m[2] = mat ? FixedValue(mat->eM21) : 0;
    out.m[3] = mat ? FixedValue(mat->eM22) : 1;
    const FT_Outline& o = g->outline;
    int first = 0;
    for (int c = 0; c < o.n_contours; c++) {
        const int last = o.contours[c];
        if (last < first || last >= o.n_points)
            return GDI_ERROR;
        AddContour(&out, o, first, last);
        first = last + 1;
    }
    // Metrics in pixels: the ink box from the design box, the advance.
    FT_BBox box = {0, 0, 0, 0};
    if (o.n_points > 0)
        FT_Outline_Get_CBox(&o, &box);
    memset(gm, 0, sizeof *gm);
    gm->gmBlackBoxX = (UINT)std::lround((box.xMax - box.xMin) * scale);
    gm->gmBlackBoxY = (UINT)std::lround((box.yMax - box.yMin) * scale);
    gm->gmptGlyphOrigin.x = (LONG)std::lround(box.xMin * scale);
    gm->gmptGlyphOrigin.y = (LONG)std::lround(box.yMax * scale);
    const double advance = std::round(g->metrics.horiAdvance * scale);
    gm->gmCellIncX = (short)(advance > 32767 ? 32767 : advance);
    gm->gmCellIncY = 0;
    if (format == GGO_METRICS)
        return 0;
    const DWORD need = (DWORD)out.bytes.size();
    if (!buffer || size == 0)
        return need;
    if (size < need)
        return GDI_ERROR;
    memcpy(buffer, out.bytes.data(), need);
    return need;
}
