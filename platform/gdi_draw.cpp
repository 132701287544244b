// gdi_draw.cpp: pixels, lines and shapes. A line walks its longer axis and
// covers its start pixel but not its end pixel; shapes cover left..right-1
// and top..bottom-1. Each pixel of one call is combined with the target
// once, so R2_NOT and R2_XORPEN drawn twice restore the picture.
#include "platform/gdi_private.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// Dash patterns of one-pixel pens, as on/off run lengths.
static const int pat_dash[] = {18, 6};
// Runs alternate on, off, starting with on, so an even index in a pattern means ink. Each table
// has an even number of entries, which keeps that true when the pattern repeats.
static const int pat_dot[] = {3, 3};
static const int pat_dashdot[] = {9, 6, 3, 6};
static const int pat_dashdotdot[] = {9, 3, 3, 3, 3, 3};

// State of one pen while it follows one or more segments. StartPen fills it, WalkLine moves it
// along and FinishPen draws whatever was gathered, in that order.
struct PenWalk {
    ZkCanvas* cv;
    uint32_t pix, bkpix;
    int rop2;
    int width;
    bool opaque_gaps;
    const int* pat;  // null: solid
    int plen;        // runs in pat
    // Stays within 0..period-1; the search in PenPixel relies on that to stop inside the pattern.
    int phase;       // pixels into the pattern, carried across segments
    // Sum of the runs in pat, for example 18 + 6 = 24 for dashes. Zero for a pen that starts out
    // solid, which Advance tests before it divides.
    int period;
    // Needed for wide pens, whose square stamps overlap from step to step: applied directly, an
    // overlapping pixel would go through the raster operation several times.
    std::vector<uint64_t>* collect;  // gather canvas pixels instead of drawing
};

// One sortable key per pixel, y in the high half and x in the low half. The casts through uint32_t
// keep a negative x from spilling into y: (-1, 0) becomes 0x00000000FFFFFFFF and Unpack gives -1
// back.
static uint64_t Pack(int x, int y)
{
    return ((uint64_t)(uint32_t)y << 32) | (uint32_t)x;
}

static void Unpack(uint64_t k, int* x, int* y)
{
    *x = (int)(int32_t)(uint32_t)k;
    *y = (int)(int32_t)(uint32_t)(k >> 32);
}

static bool InClip(const ZkCanvas* cv, int x, int y)
{
    return x >= cv->clip.left && x < cv->clip.right && y >= cv->clip.top && y < cv->clip.bottom;
}

// Takes canvas coordinates and a pixel value already converted from COLORREF. Pixels outside the
// clip are dropped here, so callers may pass positions beyond the picture.
static void Apply(ZkCanvas* cv, int x, int y, uint32_t v, int rop2)
{
    if (!InClip(cv, x, y))
        return;
    // The copy result does not depend on the target, so the read is saved.
    if (rop2 == R2_COPYPEN)
        ZkPutPix(cv, x, y, v);
    else
        ZkPutPix(cv, x, y, ZkRop2(rop2, v, ZkGetPix(cv, x, y), ZkPixelMask(cv)));
}

static void ApplyCollected(ZkCanvas* cv, std::vector<uint64_t>* px, uint32_t v, int rop2)
{
    // std::unique only removes neighbouring duplicates, so the keys have to be sorted first.
    std::sort(px->begin(), px->end());
    px->erase(std::unique(px->begin(), px->end()), px->end());
    for (uint64_t k : *px) {
        int x, y;
        Unpack(k, &x, &y);
        Apply(cv, x, y, v, rop2);
    }
}

// One pixel of the pen's path at canvas (x, y).
static void PenPixel(PenWalk* w, int x, int y)
{
    bool on = true;
    if (w->pat) {
        // Finds the run that holds the current phase. With dashes {18, 6} and phase 20, 20 - 18
        // leaves 2, which is below 6, so the search stops at run 1, a gap.
        int p = w->phase, i = 0;
        while (p >= w->pat[i]) {
            p -= w->pat[i];
            i++;
        }
        on = (i % 2) == 0;
        // The phase moves on for gaps and for clipped pixels too, so the pattern depends on the
        // path and not on what is visible.
        w->phase = (w->phase + 1) % w->period;
    }
    if (!on) {
        // With a transparent background the gap leaves the target as it is.
        if (w->opaque_gaps)
            Apply(w->cv, x, y, w->bkpix, w->rop2);
        return;
    }
    if (w->width <= 1) {
        // A one-pixel pen has a collector only when DrawPolyline is asked for an outline;
        // otherwise it draws at once.
        if (w->collect)
            w->collect->push_back(Pack(x, y));
        else
            Apply(w->cv, x, y, w->pix, w->rop2);
        return;
    }
    // The stamp is a width by width square around the path: width 3 covers offsets -1..1, and
    // width 4 covers -2..1, with the extra pixel to the left and above.
    int h = w->width / 2;
    for (int dy = -h; dy < w->width - h; dy++)
        for (int dx = -h; dx < w->width - h; dx++)
            w->collect->push_back(Pack(x + dx, y + dy));
}

// Moves a styled pen's pattern on by pixels that were not walked.
static void Advance(PenWalk* w, long long pixels)
{
    // The pixel count is reduced before the addition, so the sum stays below twice the period and
    // fits an int.
    if (w->period)
        w->phase = (int)((w->phase + pixels % w->period) % w->period);
}

// Canvas coordinates; (x1, y1) itself is not drawn. Only the steps whose
// major coordinate can reach the clip are walked, so a line running far
// outside the picture costs no more than one inside it.
static void WalkLine(PenWalk* w, long long x0, long long y0, long long x1, long long y1)
{
    long long dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    long long n = std::max(dx, dy), minor = std::min(dx, dy);
    // A line of no length draws nothing, as its start is also its excluded end. This also keeps
    // the division by 2 * n below valid.
    if (n == 0)
        return;
    bool xmajor = dx >= dy;
    long long a0 = xmajor ? x0 : y0;
    int sa = xmajor ? sx : sy;
    // A wide stamp centred just outside the clip can still reach into it, so the walked range is
    // widened by the pen width.
    long long margin = w->width;
    long long lo = (xmajor ? w->cv->clip.left : w->cv->clip.top) - margin;
    long long hi = (xmajor ? w->cv->clip.right : w->cv->clip.bottom) + margin;
    // Solves lo <= a0 + sa * i < hi for the step i. With a clip of 0..100, width 1 and a line from
    // -1000 to 1000, first is 999 and last is 1101, so 102 steps are walked instead of 2000.
    long long first = sa > 0 ? lo - a0 : a0 - hi + 1;
    long long last = sa > 0 ? hi - a0 : a0 - lo + 1;  // exclusive
    first = std::max(first, 0LL);
    last = std::min(last, n);
    // Even a line that misses the clip altogether uses up pattern, so the next segment of a
    // polyline starts with the right phase.
    if (first >= last) {
        Advance(w, n);
        return;
    }
    Advance(w, first);
    // Starting at first instead of 0 gives the same pixels, because each minor coordinate is
    // computed from i alone. For n = 4 and minor = 2, steps 0..3 give 0, 1, 1, 2.
    for (long long i = first; i < last; i++) {
        // The minor coordinate is the nearest one to the ideal line, halves
        // rounded away from the start.
        long long m = (2 * i * minor + n) / (2 * n);
        if (xmajor)
            PenPixel(w, (int)(x0 + sx * i), (int)(y0 + sy * m));
        else
            PenPixel(w, (int)(x0 + sx * m), (int)(y0 + sy * i));
    }
    Advance(w, n - last);
}

// Sets up a pen walk for dc's pen; false for a null pen.
static bool StartPen(ZkCanvas* cv, PenWalk* w, std::vector<uint64_t>* collect)
{
    ZkDC* dc = cv->dc;
    const LOGPEN& lp = dc->pen->pen;
    if (lp.lopnStyle == PS_NULL)
        return false;
    *w = PenWalk{};
    w->cv = cv;
    w->pix = ZkColorToPix(cv, lp.lopnColor);
    w->rop2 = dc->rop2;
    w->width = lp.lopnWidth.x < 1 ? 1 : lp.lopnWidth.x;
    // Only wide pens gather pixels. FinishPen looks at this field, so for a one-pixel pen it has
    // nothing left to do.
    w->collect = (w->width > 1) ? collect : nullptr;
    // Styles apply to one-pixel pens only; wider pens draw solid.
    if (w->width == 1) {
        switch (lp.lopnStyle) {
        case PS_DASH: w->pat = pat_dash; w->plen = 2; break;
        case PS_DOT: w->pat = pat_dot; w->plen = 2; break;
        case PS_DASHDOT: w->pat = pat_dashdot; w->plen = 4; break;
        case PS_DASHDOTDOT: w->pat = pat_dashdotdot; w->plen = 6; break;
        default: break;
        }
    }
    if (w->pat) {
        for (int i = 0; i < w->plen; i++)
            w->period += w->pat[i];
        w->opaque_gaps = dc->bk_mode == OPAQUE;
        w->bkpix = ZkColorToPix(cv, dc->bk_color);
    }
    return true;
}

// Call once after the last segment; until then a wide pen has put nothing on the canvas.
static void FinishPen(PenWalk* w, std::vector<uint64_t>* collect)
{
    if (w->collect)
        ApplyCollected(w->cv, collect, w->pix, w->rop2);
}

BOOL LineTo(HDC hdc, int x, int y)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc)
        return FALSE;
    if (dc->meta) {
        ZkMetaPoint(dc, ZK_META_LINETO, x, y);
        dc->cur = POINT{x, y};
        return TRUE;
    }
    ZkCanvas cv;
    if (ZkOpenCanvas(dc, &cv)) {
        PenWalk w;
        std::vector<uint64_t> px;
        if (StartPen(&cv, &w, &px)) {
            // The offsets are added in 64 bits, so coordinates near the ends of the int range do
            // not wrap.
            WalkLine(&w, (long long)dc->cur.x + cv.ox, (long long)dc->cur.y + cv.oy,
                     (long long)x + cv.ox, (long long)y + cv.oy);
            FinishPen(&w, &px);
        }
        ZkCloseCanvas(&cv);
    }
    // The position moves even when the pen is null or no canvas could be opened, so a chain of
    // LineTo calls keeps its shape. It must come after the walk, which starts from the old
    // position.
    dc->cur = POINT{x, y};
    return TRUE;
}

// Draws with the DC's pen, or, when outline is given, only adds the pen's canvas pixels to it and
// leaves drawing to the caller. A null pen leaves outline empty. The list may hold duplicates.
static void DrawPolyline(ZkCanvas* cv, const POINT* pts, int count, bool closed,
                         std::vector<uint64_t>* outline)
{
    PenWalk w;
    std::vector<uint64_t> px;
    if (!StartPen(cv, &w, &px))
        return;
    // An outline takes the pixels of one-pixel pens as well, and without a pattern, so it has no
    // gaps even for dashed pens.
    if (outline) {
        w.collect = outline;
        w.pat = nullptr;
    }
    // Each segment leaves out its end pixel, which the next one draws as its start, so a joint is
    // walked once. In an open line the very last point stays undrawn.
    for (int i = 0; i + 1 < count; i++)
        WalkLine(&w, (long long)pts[i].x + cv->ox, (long long)pts[i].y + cv->oy,
                 (long long)pts[i + 1].x + cv->ox, (long long)pts[i + 1].y + cv->oy);
    if (closed)
        WalkLine(&w, (long long)pts[count - 1].x + cv->ox, (long long)pts[count - 1].y + cv->oy,
                 (long long)pts[0].x + cv->ox, (long long)pts[0].y + cv->oy);
    if (!outline)
        FinishPen(&w, &px);
}

BOOL Polyline(HDC hdc, const POINT* pts, int count)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc || !pts || count < 2)
        return FALSE;
    if (dc->meta)
        return ZkMetaPoly(dc, 0, pts, count);
    ZkCanvas cv;
    if (ZkOpenCanvas(dc, &cv)) {
        DrawPolyline(&cv, pts, count, false, nullptr);
        ZkCloseCanvas(&cv);
    }
    return TRUE;
}

// Returns false when there is nothing to fill, and then leaves *v unset. Any style but BS_NULL
// fills with the plain brush colour, hatches included.
static bool BrushPix(ZkCanvas* cv, const ZkGdiObj* brush, uint32_t* v)
{
    if (!brush || brush->brush.lbStyle == BS_NULL)
        return false;
    *v = ZkColorToPix(cv, brush->brush.lbColor);
    return true;
}

// Fills by scan line: for each row it collects the crossings of the edges with the row's centre,
// sorts them by x and fills between neighbours as the fill mode says. The edge from the last point
// back to the first is implied.
BOOL Polygon(HDC hdc, const POINT* pts, int count)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc || !pts || count < 2)
        return FALSE;
    if (dc->meta)
        return ZkMetaPoly(dc, 1, pts, count);
    ZkCanvas cv;
    if (!ZkOpenCanvas(dc, &cv))
        return TRUE;
    // Outline first, so the fill can leave its pixels alone and every pixel
    // is combined once.
    std::vector<uint64_t> outline;
    DrawPolyline(&cv, pts, count, true, &outline);
    std::sort(outline.begin(), outline.end());
    outline.erase(std::unique(outline.begin(), outline.end()), outline.end());
    uint32_t fill;
    if (BrushPix(&cv, dc->brush, &fill)) {
        int ymin = pts[0].y, ymax = pts[0].y;
        for (int i = 1; i < count; i++) {
            ymin = std::min(ymin, (int)pts[i].y);
            ymax = std::max(ymax, (int)pts[i].y);
        }
        // Limits the rows to the clip in canvas coordinates, then goes back to DC coordinates, in
        // which the edges are given. The last row is exclusive.
        ymin = (int)(std::max((long long)ymin + cv.oy, (long long)cv.clip.top) - cv.oy);
        ymax = (int)(std::min((long long)ymax + cv.oy, (long long)cv.clip.bottom) - cv.oy);
        struct Cross { double x; int dir; };
        std::vector<Cross> xs;
        for (int y = ymin; y < ymax; y++) {
            // Vertices have whole coordinates, so a row centre never passes through one and no
            // crossing is counted twice at a joint.
            double yc = y + 0.5;
            xs.clear();
            for (int i = 0; i < count; i++) {
                const POINT& a = pts[i];
                const POINT& b = pts[(i + 1) % count];
                // A horizontal edge cannot cross a row centre, and it would divide by zero in the
                // slope below.
                if (a.y == b.y)
                    continue;
                double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
                if (yc < lo || yc >= hi)
                    continue;
                double x = a.x + (yc - a.y) * (double)(b.x - a.x) / (double)(b.y - a.y);
                xs.push_back(Cross{x, b.y > a.y ? 1 : -1});
            }
            std::sort(xs.begin(), xs.end(), [](const Cross& p, const Cross& q) { return p.x < q.x; });
            int wind = 0;
            for (size_t i = 0; i + 1 < xs.size(); i++) {
                wind += xs[i].dir;
                // WINDING fills while the sum of edge directions is not zero; otherwise every
                // second gap between crossings is filled. Two nested outlines running the same way
                // give sums 1, 2, 1, so WINDING fills the inner one and the other mode leaves it
                // open.
                bool inside = dc->poly_fill == WINDING ? wind != 0 : (i % 2) == 0;
                if (!inside)
                    continue;
                // Gives the first column whose centre is at or right of the crossing. Crossings at
                // 0 and 3.5 give 0 and 3, so columns 0..2 are filled. Using the same rounding at
                // both ends keeps adjoining spans from overlapping or leaving a gap.
                double xa = std::ceil(xs[i].x - 0.5) + cv.ox, xb = std::ceil(xs[i + 1].x - 0.5) + cv.ox;
                // Clamped while still a double, so the value is within the clip's range before it
                // becomes an int.
                int x0 = (int)std::max(xa, (double)cv.clip.left);
                int x1 = (int)std::min(xb, (double)cv.clip.right);
                int cy = y + cv.oy;
                for (int cx = x0; cx < x1; cx++) {
                    // Outline keys are in canvas coordinates, hence the offsets in cx and cy, and
                    // the search depends on the sort done above.
                    if (!std::binary_search(outline.begin(), outline.end(), Pack(cx, cy)))
                        Apply(&cv, cx, cy, fill, dc->rop2);
                }
            }
        }
    }
    if (dc->pen->pen.lopnStyle != PS_NULL)
        for (uint64_t k : outline) {
            int x, y;
            Unpack(k, &x, &y);
            Apply(&cv, x, y, ZkColorToPix(&cv, dc->pen->pen.lopnColor), dc->rop2);
        }
    ZkCloseCanvas(&cv);
    return TRUE;
}

static void Normalize(int* a, int* b)
{
    if (*a > *b)
        std::swap(*a, *b);
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc)
        return FALSE;
    // The corners are recorded as given, before they are put in order.
    if (dc->meta) {
        ZkMetaShape(dc, 0, l, t, r, b);
        return TRUE;
    }
    Normalize(&l, &r);
    Normalize(&t, &b);
    ZkCanvas cv;
    if (!ZkOpenCanvas(dc, &cv))
        return TRUE;
    const LOGPEN& lp = dc->pen->pen;
    bool pen = lp.lopnStyle != PS_NULL;
    int pw = pen ? std::max(1, (int)lp.lopnWidth.x) : 0;
    // Without a pen the filled area is one pixel narrower and shorter, as
    // callers of this interface expect.
    int fl = l + pw, ft = t + pw, fr = pen ? r - pw : r - 1, fb = pen ? b - pw : b - 1;
    uint32_t fill;
    if (BrushPix(&cv, dc->brush, &fill)) {
        // For columns 0..10 with a one-pixel pen the fill takes 1..8, between pen columns 0 and 9.
        // Without a pen it takes 0..8.
        RECT f = {fl + cv.ox, ft + cv.oy, fr + cv.ox, fb + cv.oy};
        if (ZkClipRect(&cv, &f))
            for (int y = f.top; y < f.bottom; y++)
                ZkFillSpan(&cv, f.left, f.right, y, fill, dc->rop2);
    }
    if (pen && r > l && b > t) {
        if (pw == 1) {
            // The outline as a closed path: each corner pixel once.
            POINT p[4] = {{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}};
            // A closed path around a box one pixel wide or high would run along the same pixels
            // there and back, and R2_NOT would undo itself. Such a box is filled as a solid bar
            // instead.
            if (r - l == 1 || b - t == 1) {
                RECT e = {l + cv.ox, t + cv.oy, r + cv.ox, b + cv.oy};
                uint32_t v = ZkColorToPix(&cv, lp.lopnColor);
                if (ZkClipRect(&cv, &e))
                    for (int y = e.top; y < e.bottom; y++)
                        ZkFillSpan(&cv, e.left, e.right, y, v, dc->rop2);
            } else {
                DrawPolyline(&cv, p, 4, true, nullptr);
            }
        } else {
            // A wide frame lies wholly inside the rectangle, unlike a wide line, whose stamp is
            // centred on its path. It is built from row spans, so no pixel is combined twice.
            uint32_t v = ZkColorToPix(&cv, lp.lopnColor);
            for (int y = t; y < b; y++) {
                int cy = y + cv.oy;
                if (cy < cv.clip.top || cy >= cv.clip.bottom)
                    continue;
                auto span = [&](int x0, int x1) {
                    x0 = std::max(x0 + cv.ox, (int)cv.clip.left);
                    x1 = std::min(x1 + cv.ox, (int)cv.clip.right);
                    ZkFillSpan(&cv, x0, x1, cy, v, dc->rop2);
                };
                if (y < t + pw || y >= b - pw) {
                    span(l, r);
                } else {
                    // On narrow boxes the right side starts where the left one ended: with l = 0,
                    // r = 5 and a pen of 3, the spans are 0..2 and 3..4.
                    int le = std::min(l + pw, r);
                    span(l, le);
                    span(std::max(r - pw, le), r);
                }
            }
        }
    }
    ZkCloseCanvas(&cv);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc)
        return FALSE;
    if (dc->meta) {
        ZkMetaShape(dc, 1, l, t, r, b);
        return TRUE;
    }
    Normalize(&l, &r);
    Normalize(&t, &b);
    ZkCanvas cv;
    // Empty boxes leave before the canvas is opened, so there is nothing to close. It also keeps
    // bb above zero for the division in span.
    if ((long long)r - l < 1 || (long long)b - t < 1 || !ZkOpenCanvas(dc, &cv))
        return TRUE;
    double a = ((double)r - l) / 2.0, bb = ((double)b - t) / 2.0;
    double cx = ((double)l + r) / 2.0, cy = ((double)t + b) / 2.0;
    // Row span (DC columns xs..xe) of the pixels whose centres lie inside;
    // false outside the box.
    auto span = [&](long long y, long long* xs, long long* xe) {
        if (y < t || y >= b)
            return false;
        // Distance of the row's centre from the middle, as a fraction of the half height. In a 4
        // by 4 box, row 0 gives -0.75 and h of about 1.32, so columns 1..2 are inside; row 1 gives
        // columns 0..3.
        double d = (y + 0.5 - cy) / bb;
        double h = a * std::sqrt(std::max(0.0, 1.0 - d * d));
        *xs = (long long)std::ceil(cx - h - 0.5);
        *xe = (long long)std::floor(cx + h - 0.5);
        // A row that catches no pixel centre still gets its middle pixel,
        // so thin ellipses stay connected.
        if (*xs > *xe)
            *xs = *xe = std::min((long long)std::floor(cx), (long long)r - 1);
        return true;
    };
    auto inside = [&](long long y, long long x) {
        long long xs = 0, xe = -1;
        return span(y, &xs, &xe) && x >= xs && x <= xe;
    };
    const LOGPEN& lp = dc->pen->pen;
    bool pen = lp.lopnStyle != PS_NULL;
    int pw = pen ? std::max(1, (int)lp.lopnWidth.x) : 0;
    uint32_t pv = pen ? ZkColorToPix(&cv, lp.lopnColor) : 0;
    uint32_t fill = 0;
    bool brush = BrushPix(&cv, dc->brush, &fill);
    long long y0 = std::max((long long)t, (long long)cv.clip.top - cv.oy);
    long long y1 = std::min((long long)b, (long long)cv.clip.bottom - cv.oy);
    for (long long y = y0; y < y1; y++) {
        long long xs = 0, xe = -1;
        span(y, &xs, &xe);
        // Only the loop bounds are clipped. xs and xe stay whole for the edge test, or the pen
        // would draw an outline along the clip's border. Both ends are inclusive, hence the - 1.
        long long x0 = std::max(xs, (long long)cv.clip.left - cv.ox);
        long long x1 = std::min(xe, (long long)cv.clip.right - cv.ox - 1);
        for (long long x = x0; x <= x1; x++) {
            bool edge = false;
            if (pen) {
                // A pixel belongs to the pen if it is within pw columns of its row's ends, or if
                // the ellipse ends within pw rows above or below it. The second test gives the
                // flat top and bottom their full thickness.
                edge = x < xs + pw || x > xe - pw;
                for (int k = 1; k <= pw && !edge; k++)
                    edge = !inside(y - k, x) || !inside(y + k, x);
            }
            if (edge)
                Apply(&cv, (int)(x + cv.ox), (int)(y + cv.oy), pv, dc->rop2);
            else if (brush)
                Apply(&cv, (int)(x + cv.ox), (int)(y + cv.oy), fill, dc->rop2);
        }
    }
    ZkCloseCanvas(&cv);
    return TRUE;
}

// A brush handle, or a system colour index + 1 as window classes give it.
static const ZkGdiObj* BrushOf(HBRUSH h)
{
    uintptr_t v = (uintptr_t)h;
    // Value 1 stands for colour index 0, so a null handle stays distinct from the first system
    // colour.
    if (v >= 1 && v <= COLOR_INFOBK + 1)
        return ZkCheckObj(GetSysColorBrush((int)v - 1), ZK_OBJ_BRUSH);
    return ZkCheckObj(h, ZK_OBJ_BRUSH);
}

// Ignores the DC's raster operation and always copies. Returns 1 even when nothing is visible or
// the brush is null-styled; 0 means a bad argument.
int FillRect(HDC hdc, const RECT* rc, HBRUSH h)
{
    ZkDC* dc = ZkCheckDC(hdc);
    const ZkGdiObj* brush = BrushOf(h);
    if (!dc || !rc || !brush)
        return 0;
    ZkCanvas cv;
    if (!ZkOpenCanvas(dc, &cv, true, rc))
        return 1;
    uint32_t v;
    RECT f = {rc->left + cv.ox, rc->top + cv.oy, rc->right + cv.ox, rc->bottom + cv.oy};
    if (BrushPix(&cv, brush, &v) && ZkClipRect(&cv, &f))
        for (int y = f.top; y < f.bottom; y++)
            ZkFillSpan(&cv, f.left, f.right, y, v, R2_COPYPEN);
    ZkCloseCanvas(&cv);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH h)
{
    ZkDC* dc = ZkCheckDC(hdc);
    const ZkGdiObj* brush = BrushOf(h);
    if (!dc || !rc || !brush)
        return 0;
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return 1;
    // The side strips leave out the top and bottom rows, which already hold the corners.
    RECT edges[4] = {{rc->left, rc->top, rc->right, rc->top + 1},
                     {rc->left, rc->bottom - 1, rc->right, rc->bottom},
                     {rc->left, rc->top + 1, rc->left + 1, rc->bottom - 1},
                     {rc->right - 1, rc->top + 1, rc->right, rc->bottom - 1}};
    // At a width of one pixel the left and right strips are the same, so the right one is dropped;
    // at a height of one the top strip is the whole frame.
    int n = (rc->right - rc->left == 1) ? 3 : 4;
    if (rc->bottom - rc->top == 1)
        n = 1;
    for (int i = 0; i < n; i++)
        FillRect(hdc, &edges[i], h);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rc)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc || !rc)
        return FALSE;
    ZkCanvas cv;
    if (!ZkOpenCanvas(dc, &cv))
        return TRUE;
    RECT f = {rc->left + cv.ox, rc->top + cv.oy, rc->right + cv.ox, rc->bottom + cv.oy};
    // R2_NOT depends on the target alone, so the source value 0 has no effect, and a second call
    // with the same rectangle restores the picture.
    if (ZkClipRect(&cv, &f))
        for (int y = f.top; y < f.bottom; y++)
            ZkFillSpan(&cv, f.left, f.right, y, 0, R2_NOT);
    ZkCloseCanvas(&cv);
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc)
        return (COLORREF)-1;
    ZkCanvas cv;
    if (!ZkOpenCanvas(dc, &cv))
        return (COLORREF)-1;
    COLORREF out = (COLORREF)-1;
    int cx = x + cv.ox, cy = y + cv.oy;
    if (InClip(&cv, cx, cy)) {
        uint32_t v = ZkColorToPix(&cv, color);
        ZkPutPix(&cv, cx, cy, v);
        // Returns the colour converted back from the stored pixel, which can differ from the
        // requested one if the canvas holds fewer colours. Outside the clip nothing is written and
        // the result stays -1.
        out = ZkPixToColor(&cv, v);
    }
    ZkCloseCanvas(&cv);
    return out;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    ZkDC* dc = ZkCheckDC(hdc);
    ZkCanvas cv;
    if (!dc || !ZkOpenCanvas(dc, &cv))
        return CLR_INVALID;
    int cx = x + cv.ox, cy = y + cv.oy;
    // A pixel outside the clip is reported as CLR_INVALID without reading the canvas.
    COLORREF c = InClip(&cv, cx, cy) ? ZkPixToColor(&cv, ZkGetPix(&cv, cx, cy)) : CLR_INVALID;
    ZkCloseCanvas(&cv);
    return c;
}
