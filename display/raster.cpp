// raster.cpp: the software line rasteriser of the 8-bit back buffers. One
// target and one colour at a time; lines are written straight into the
// buffer's rows, short ones through the generated routine of their shape,
// long ones by the same walk in a loop, so both give the same pixels.
#include "display/display.h"

#include <cstdlib>

#include "display/linetable/linetable.h"

// The rasteriser state: the target viewport's picture and the colour.
static int TargetHeight;
static uint8_t DrawColor;
static uint8_t** TargetRows;
static int TargetWidth;
static uint8_t* TargetBits;
static int TargetStride;

void SetDrawViewport(Viewport* vp)
{
    TargetHeight = vp->height;
    DrawColor = 0;
    TargetRows = vp->rows;
    TargetWidth = vp->width;
    TargetBits = vp->bits;
    TargetStride = vp->stride;
}

void SetDrawColor(int index)
{
    DrawColor = uint8_t(index);
}

static bool PixelInside(int x, int y)
{
    return x >= 0 && y >= 0 && x < TargetWidth && y < TargetHeight;
}

// The line routines trust their callers to clip, and the generated routines
// check nothing; a segment with an end outside the target would write
// outside the buffer, so it is dropped here, once per segment.
static bool SegmentInside(const ScreenSegment* s)
{
    return TargetRows && PixelInside(s->x0, s->y0) && PixelInside(s->x1, s->y1);
}

void PlotDibPixel(ScreenPixel p)
{
    if (TargetRows && PixelInside(p.x, p.y))
        TargetRows[p.y][p.x] = DrawColor;
}

void DrawDibPointMarker(ScreenPixel p)
{
    if (!TargetRows || p.x - 3 < 0 || p.y - 3 < 0 || p.x + 3 >= TargetWidth ||
        p.y + 3 >= TargetHeight)
        return;
    for (int dy = -2; dy <= 2; dy++) {
        uint8_t* row = TargetRows[p.y + dy];
        for (int dx = -2; dx <= 2; dx++) {
            const bool inner = dx > -2 && dx < 2 && dy > -2 && dy < 2;
            row[p.x + dx] = inner ? 255 : DrawColor;
        }
    }
}

static int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// The general walk by address, for segments the table does not cover:
// runs for straight and diagonal lines, else the walk along the longer axis
// with e = -l, e += 2s before each plot and the minor step when e >= 0.
static void WalkByAddress(uint8_t* p, uint8_t c, int a, int b, ptrdiff_t xstep,
                          ptrdiff_t rowstep)
{
    if (a == 0) {
        for (int i = 0; i <= b; i++, p += rowstep)
            *p = c;
        return;
    }
    if (b == 0) {
        for (int i = 0; i <= a; i++, p += xstep)
            *p = c;
        return;
    }
    const ptrdiff_t diag = xstep + rowstep;
    if (a == b) {
        for (int i = 0; i <= a; i++, p += diag)
            *p = c;
        return;
    }
    const int l = a > b ? a : b;
    const int s = a > b ? b : a;
    const ptrdiff_t major = a > b ? xstep : rowstep;
    const ptrdiff_t minor = a > b ? rowstep : xstep;
    int e = -l;
    for (int i = 0; i < l; i++) {
        e += 2 * s;
        *p = c;
        if (e >= 0) {
            p += minor;
            e -= 2 * l;
        }
        p += major;
    }
    *p = c;
}

void DrawDibLine(const ScreenSegment* s)
{
    if (!SegmentInside(s))
        return;
    const int a = std::abs(s->x1 - s->x0);
    const int b = std::abs(s->y1 - s->y0);
    const int xstep = Sign(s->x1 - s->x0);
    const int rowstep = s->y1 < s->y0 ? -TargetStride : TargetStride;
    uint8_t* p = TargetRows[s->y0] + s->x0;
    if (a < ShortLineBound && b < ShortLineBound && ShortLineRows) {
        ShortLineRows[b][a](p, DrawColor, xstep, rowstep);
        return;
    }
    WalkByAddress(p, DrawColor, a, b, xstep, rowstep);
}

// The walk by coordinates for the variants that test or widen each pixel.
// plot(x, y, kind) with kind 0 vertical or mostly vertical, 1 horizontal or
// mostly horizontal, 2 diagonal. The end pixel is plotted for straight lines
// when end_straight, for diagonals when end_diagonal, for the general walk
// when end_walk.
template <class Plot>
static void WalkByCoordinates(const ScreenSegment* seg, bool end_straight, bool end_diagonal,
                              bool end_walk, Plot plot)
{
    int x = seg->x0, y = seg->y0;
    const int a = std::abs(seg->x1 - seg->x0);
    const int b = std::abs(seg->y1 - seg->y0);
    const int sx = Sign(seg->x1 - seg->x0);
    const int sy = Sign(seg->y1 - seg->y0);
    if (a == 0 || b == 0) {
        const int n = a + b;
        const int kind = a == 0 ? 0 : 1;
        for (int i = 0; i < n; i++, x += sx, y += sy)
            plot(x, y, kind);
        if (end_straight)
            plot(x, y, kind);
        return;
    }
    if (a == b) {
        for (int i = 0; i < a; i++, x += sx, y += sy)
            plot(x, y, 2);
        if (end_diagonal)
            plot(x, y, 2);
        return;
    }
    const bool xmajor = a > b;
    const int l = xmajor ? a : b;
    const int s = xmajor ? b : a;
    const int kind = xmajor ? 1 : 0;
    int e = -l;
    for (int i = 0; i < l; i++) {
        e += 2 * s;
        plot(x, y, kind);
        if (e >= 0) {
            if (xmajor) y += sy; else x += sx;
            e -= 2 * l;
        }
        if (xmajor) x += sx; else y += sy;
    }
    if (end_walk)
        plot(x, y, kind);
}

// One pixel and, for a wide line, its neighbour across the line's direction.
static void PlotWide(int x, int y, int kind)
{
    TargetRows[y][x] = DrawColor;
    if (kind == 1) {
        if (y + 1 < TargetHeight)
            TargetRows[y + 1][x] = DrawColor;
    } else if (x + 1 < TargetWidth) {
        TargetRows[y][x + 1] = DrawColor;
    }
}

void DrawDibLineWide(const ScreenSegment* s)
{
    if (!SegmentInside(s))
        return;
    WalkByCoordinates(s, true, true, false, [](int x, int y, int kind) { PlotWide(x, y, kind); });
}

void DrawDibLineSimple(const ScreenSegment* s)
{
    if (!SegmentInside(s))
        return;
    WalkByCoordinates(s, true, true, false,
                      [](int x, int y, int) { TargetRows[y][x] = DrawColor; });
}

static int RectOutcode(int x, int y, const RECT* r)
{
    return (x < r->left ? 1 : 0) | (x > r->right ? 2 : 0) | (y < r->top ? 4 : 0) |
           (y > r->bottom ? 8 : 0);
}

void DrawDibLineInRect(const ScreenSegment* s, const RECT* r)
{
    if (!SegmentInside(s) || (RectOutcode(s->x0, s->y0, r) & RectOutcode(s->x1, s->y1, r)))
        return;
    WalkByCoordinates(s, true, false, false, [r](int x, int y, int) {
        if (RectOutcode(x, y, r) == 0)
            TargetRows[y][x] = DrawColor;
    });
}

void DrawDibLineWideInRect(const ScreenSegment* s, const RECT* r)
{
    if (!SegmentInside(s))
        return;
    WalkByCoordinates(s, false, false, false, [r](int x, int y, int kind) {
        if (RectOutcode(x, y, r) == 0)
            TargetRows[y][x] = DrawColor;
        const int nx = kind == 1 ? x : x + 1;
        const int ny = kind == 1 ? y + 1 : y;
        if (PixelInside(nx, ny) && RectOutcode(nx, ny, r) == 0)
            TargetRows[ny][nx] = DrawColor;
    });
}

void DrawDibLineDDA(const ScreenSegment* s)
{
    if (!SegmentInside(s))
        return;
    const int dx = s->x1 - s->x0, dy = s->y1 - s->y0;
    const int adx = std::abs(dx), ady = std::abs(dy);
    const bool xmajor = adx >= ady;
    const int n = xmajor ? adx : ady;
    if (n == 0)
        return;
    const int32_t recip =
        (ReciprocalTable && n < ReciprocalTableSize) ? ReciprocalTable[n] : 65536 / n;
    const int dminor = xmajor ? dy : dx;
    const int32_t inc = FixMul(dminor * 65536, recip);
    int32_t minor = (xmajor ? s->y0 : s->x0) * 65536;
    int major = xmajor ? s->x0 : s->y0;
    const int step = Sign(xmajor ? dx : dy);
    for (int i = 0; i < n; i++, major += step, minor += inc) {
        const int m = minor >> 16;
        if (xmajor)
            TargetRows[m][major] = DrawColor;
        else
            TargetRows[major][m] = DrawColor;
    }
}
