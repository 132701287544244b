// drawprim.cpp: world-space drawing into one viewport: lines, points,
// circles and arcs, outlines of primitive solids, arrows and the cursor
// marker. Draw flag 1 paints the back buffer with the rasteriser, flag 2
// the window with GDI (projected in window rows), recording what it touched
// in the viewport's damaged rectangle for the feedback eraser.
#include "app/objects.h"
#include "app/scene.h"
#include "app/settings.h"
#include "display/display.h"

#include <cmath>
#include <vector>

#include "platform/gdi.h"
#include "platform/win.h"

// Reduces curves and solids to straight world segments and sends them through DrawSegments, which
// projects them and picks the output for each flag. Point markers go through PointPixel or
// WindowPixel instead, and a few GDI helpers near the end write straight to a device context.
// ScreenYSign is shared state: code that needs window rows sets it to -1, projects, and calls
// ResetScreenYSign before drawing or returning. Circles and the solids built from them meet in
// DrawEllipseOfFrame and DrawFrameCurve, which take a frame's origin, x and y; a third axis is
// derived by Normal where a shape needs one.
static const double kTwoPi = 6.283185307179586;

// ----- window drawing and damage ---------------------------------------------

static void AddDamage(Viewport* vp, int left, int top, int right, int bottom)
{
    RECT& d = vp->damaged;
    // A zero right or bottom edge marks a rectangle with nothing recorded yet, so the first box is
    // copied. Merging it into zeros would pin left and top at 0: a first box of 40, 30, 60, 50
    // would become 0, 0, 60, 50.
    if (d.right == 0 || d.bottom == 0) {
        d = RECT{left, top, right, bottom};
        return;
    }
    if (left < d.left) d.left = left;
    if (top < d.top) d.top = top;
    if (right > d.right) d.right = right;
    if (bottom > d.bottom) d.bottom = bottom;
}

void DrawWindowLine(Viewport* vp, int x0, int y0, int x1, int y1)
{
    MoveToEx(vp->hdc, x0, y0, nullptr);
    LineTo(vp->hdc, x1, y1);
    AddDamage(vp, x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 > x1 ? x0 : x1, y0 > y1 ? y0 : y1);
}

void DrawWindowSquare(Viewport* vp, int x, int y, int half)
{
    // GDI leaves out the right and bottom edges of a rectangle, hence the + 1: half = 2 covers x -
    // 2 to x + 2, five pixels centred on x.
    Rectangle(vp->hdc, x - half, y - half, x + half + 1, y + half + 1);
    AddDamage(vp, x - half, y - half, x + half + 1, y + half + 1);
}

// ----- segments and points through the projection ----------------------------

// Projects and draws n world segments for each flag: the back buffer at
// the current sign, the window at sign -1.
static void DrawSegments(Viewport* vp, const WorldSegment* segs, int n, int flags)
{
    if (!vp || vp->disabled || n <= 0)
        return;
    // Up to 64 segments are projected on the stack, which covers the 59 chords of a curve; larger
    // sets go to the heap. Both passes reuse the same buffer, so the back buffer lines must be
    // drawn before the window pass projects over them.
    ScreenSegment local[64];
    std::vector<ScreenSegment> heap;
    ScreenSegment* out = local;
    if (n > 64) {
        heap.resize(size_t(n));
        out = heap.data();
    }
    int m = 0;
    if (flags & DRAW_BUFFER) {
        ProjectSegments(vp, segs, out, n, &m);
        for (int i = 0; i < m; i++)
            DrawDibLine(&out[i]);
    }
    if (flags & DRAW_WINDOW) {
        // The sign is global, so it is put back right after the projection. Leaving it at -1 would
        // make later back buffer projections come out in window rows.
        ScreenYSign = -1.0;
        ProjectSegments(vp, segs, out, n, &m);
        ResetScreenYSign();
        for (int i = 0; i < m; i++)
            DrawWindowLine(vp, out[i].x0, out[i].y0, out[i].x1, out[i].y1);
    }
}

static void Segment(const double* a, const double* b, WorldSegment* s)
{
    for (int i = 0; i < 3; i++) {
        s->p0[i] = a[i];
        s->p1[i] = b[i];
    }
}

void DrawWorldLine(Viewport* vp, const WorldSegment* seg, int flags)
{
    // DrawSegments checks the viewport but not the segment pointer, so null is stopped here.
    if (!seg)
        return;
    DrawSegments(vp, seg, 1, flags);
}

// The pixel of a point in the current sign's rows: false when it is behind
// the camera or outside the port.
static bool PointPixel(Viewport* vp, const double* point, int* x, int* y)
{
    double s[2];
    if (!ProjectWorldPoint(point, s, vp))
        return false;
    // Written as a negated "inside" test so that a NaN coordinate, which fails every comparison,
    // is rejected too. The port edges themselves count as inside. x and y are set only when the
    // result is true, so callers must test it before reading them.
    if (!(s[0] >= vp->portrect[0] && s[0] <= vp->portrect[2] && s[1] >= vp->portrect[1] &&
          s[1] <= vp->portrect[3]))
        return false;
    *x = int(std::floor(s[0] + 0.5));
    *y = int(std::floor(s[1] + 0.5));
    return true;
}

static bool WindowPixel(Viewport* vp, const double* point, int* x, int* y)
{
    ScreenYSign = -1.0;
    // The result is held in ok so that the sign is restored on failure as well as on success.
    const bool ok = PointPixel(vp, point, x, y);
    ResetScreenYSign();
    return ok;
}

static ScreenPixel Pixel(int x, int y)
{
    return ScreenPixel{int16_t(x), int16_t(y)};
}

void DrawWorldPoint(Viewport* vp, const double* point, int flags)
{
    if (!vp || !point || vp->disabled)
        return;
    int x, y;
    if ((flags & DRAW_BUFFER) && PointPixel(vp, point, &x, &y))
        DrawDibPointMarker(Pixel(x, y));
    // PointStyle and PickDotSize are read only in this window pass; the back buffer marker gets
    // nothing but its pixel. The ellipse has to record its own damage, while DrawWindowSquare does
    // that itself.
    if ((flags & DRAW_WINDOW) && WindowPixel(vp, point, &x, &y)) {
        const int s = PickDotSize;
        if (PointStyle == 1) {
            Ellipse(vp->hdc, x - s, y - s, x + s + 1, y + s + 1);
            AddDamage(vp, x - s, y - s, x + s + 1, y + s + 1);
        } else {
            DrawWindowSquare(vp, x, y, s);
        }
    }
}

void DrawPointCross(Viewport* vp, const double* point, int flags)
{
    if (!vp || !point || vp->disabled)
        return;
    int x, y;
    if ((flags & DRAW_BUFFER) && PointPixel(vp, point, &x, &y))
        DrawDibPointMarker(Pixel(x, y));
    if ((flags & DRAW_WINDOW) && WindowPixel(vp, point, &x, &y)) {
        DrawWindowSquare(vp, x, y, PickDotSize);
        // LineTo does not paint its end pixel, so running from y - 4 to y + 5 paints y - 4 to y +
        // 4: nine pixels, centred on the point. The horizontal arm works the same way.
        DrawWindowLine(vp, x, y - 4, x, y + 5);
        DrawWindowLine(vp, x - 4, y, x + 5, y);
    }
}

void DrawCrosshairLines(Viewport* vp, const double* point)
{
    if (!vp || !point || vp->disabled)
        return;
    // L is the reach to each side of the point, ten times the view plane size but at least 10000.
    // A size of 500 gives 5000 and is raised to 10000; a size of 2000 gives 20000.
    double L = 10 * vp->viewplanesize;
    if (L < 10000)
        L = 10000;
    WorldSegment s[2];
    AddScaledVector(point, vp->cplane.x, -L, s[0].p0);
    AddScaledVector(point, vp->cplane.x, L, s[0].p1);
    AddScaledVector(point, vp->cplane.y, -L, s[1].p0);
    AddScaledVector(point, vp->cplane.y, L, s[1].p1);
    DrawSegments(vp, s, 2, DRAW_WINDOW);
}

void DrawCursorMarker(Viewport* vp, const double* point)
{
    if (!vp || !point || vp->disabled)
        return;
    if (CrosshairsOn) {
        // The crosshair pen is selected for these two lines only. Restoring the old pen lets the
        // cross below use the caller's pen and leaves the device context as it was found.
        HGDIOBJ old = SelectObject(vp->hdc, CrosshairPen);
        DrawCrosshairLines(vp, point);
        SelectObject(vp->hdc, old);
    }
    DrawPointCross(vp, point, DRAW_WINDOW);
}

void DrawWorldPixel(Viewport* vp, const double* point, int flags)
{
    if (!vp || !point || vp->disabled)
        return;
    int x, y;
    if ((flags & DRAW_BUFFER) && PointPixel(vp, point, &x, &y))
        PlotDibPixel(Pixel(x, y));
    if ((flags & DRAW_WINDOW) && WindowPixel(vp, point, &x, &y))
        SetPixel(vp->hdc, x, y, RGB(0, 0, 0));
}

// ----- circles and curves of a frame -------------------------------------------

// The 60 points of a closed or open curve of the frame: origin + a(t) x +
// b(t) y.
static void DrawFrameCurve(Viewport* vp, const AxisFrame& f, const double* a, const double* b,
                           int flags)
{
    // 60 points give 59 chords, and no closing chord is added: a closed curve must have its last
    // point on its first. Both a and b must hold 60 values.
    WorldSegment segs[59];
    double prev[3], p[3];
    for (int i = 0; i < 60; i++) {
        AddScaledVectors2(f.origin, f.x, a[i], f.y, b[i], p);
        if (i > 0)
            Segment(prev, p, &segs[i - 1]);
        for (int k = 0; k < 3; k++)
            prev[k] = p[k];
    }
    DrawSegments(vp, segs, 59, flags);
}

static void DrawEllipseOfFrame(Viewport* vp, const AxisFrame& f, double rx, double ry, int flags)
{
    double a[60], b[60];
    // Dividing by 59 rather than 60 brings the last point, i = 59, round to a full turn and closes
    // the curve up to rounding. With 60 a gap of 6 degrees would remain.
    const double step = kTwoPi / 59;
    double t = 0;
    for (int i = 0; i < 60; i++) {
        a[i] = rx * std::cos(t);
        b[i] = ry * std::sin(t);
        t += step;
    }
    DrawFrameCurve(vp, f, a, b, flags);
}

void DrawCircle(Viewport* vp, const CircleSpec* circle, int flags)
{
    if (!vp || !circle)
        return;
    DrawEllipseOfFrame(vp, circle->frame, circle->radius, circle->radius, flags);
}

void DrawEllipse(Viewport* vp, const EllipseSpec* ellipse, int flags)
{
    if (!vp || !ellipse)
        return;
    DrawEllipseOfFrame(vp, ellipse->frame, ellipse->rx, ellipse->ry, flags);
}

void DrawArc(Viewport* vp, const ArcSpec* arc, int flags)
{
    if (!vp || !arc)
        return;
    double a[60], b[60];
    for (int i = 0; i < 60; i++) {
        // The arc starts on the frame's x axis and turns towards y by arc->angle radians. Point 59
        // falls on the end angle, so a quarter arc of radius 10 runs from (10, 0) to (0, 10) in
        // frame coordinates.
        const double t = i * (arc->angle / 59);
        a[i] = arc->circle.radius * std::cos(t);
        b[i] = arc->circle.radius * std::sin(t);
    }
    DrawFrameCurve(vp, arc->circle.frame, a, b, flags);
}

// ----- outlines of primitives ------------------------------------------------------

static AxisFrame Frame(const double* origin, const double* x, const double* y)
{
    // Only the origin and the two in-plane axes are filled in. They are copied, so callers may
    // pass local arrays.
    AxisFrame f;
    for (int i = 0; i < 3; i++) {
        f.origin[i] = origin[i];
        f.x[i] = x[i];
        f.y[i] = y[i];
    }
    return f;
}

static void Normal(const AxisFrame& f, double* z)
{
    // The normal is x cross y, so swapping the axes flips it, and with it the side on which
    // heights are built. It is scaled to unit length so that heights and radii can multiply it
    // directly.
    CrossProduct(f.x, f.y, z);
    NormalizeVector(z);
}

static void DrawLine(Viewport* vp, const double* a, const double* b, int flags)
{
    WorldSegment s;
    Segment(a, b, &s);
    DrawSegments(vp, &s, 1, flags);
}

void DrawSphere(Viewport* vp, const CircleSpec* sphere, int flags)
{
    if (!vp || !sphere)
        return;
    const AxisFrame& f = sphere->frame;
    const double r = sphere->radius;
    double z[3], d1[3], d2[3];
    Normal(f, z);
    // d1 and d2 lie at 45 and 135 degrees between the frame axes. The factor k brings their length
    // back to 1, provided x and y are perpendicular unit vectors; otherwise the diagonal circles
    // would not match the others in size.
    const double k = 1 / std::sqrt(2.0);
    for (int i = 0; i < 3; i++) {
        d1[i] = (f.x[i] + f.y[i]) * k;
        d2[i] = (f.y[i] - f.x[i]) * k;
    }
    // The first pair is the equator; the other four are circles through the poles, 45 degrees
    // apart.
    const double* axes[5][2] = {{f.x, f.y}, {f.x, z}, {f.y, z}, {d1, z}, {d2, z}};
    for (const auto& a : axes)
        DrawEllipseOfFrame(vp, Frame(f.origin, a[0], a[1]), r, r, flags);
    // Two smaller circles follow at 45 degrees above and below the equator. For r = 10 they sit at
    // heights 7.07 and -7.07, each with radius 7.07.
    const double s45 = std::sin(kTwoPi / 8), c45 = std::cos(kTwoPi / 8);
    double c[3];
    AddScaledVector(f.origin, z, r * s45, c);
    DrawEllipseOfFrame(vp, Frame(c, f.x, f.y), r * c45, r * c45, flags);
    AddScaledVector(f.origin, z, -r * s45, c);
    DrawEllipseOfFrame(vp, Frame(c, f.x, f.y), r * c45, r * c45, flags);
}

void DrawEllipsoid(Viewport* vp, const EllipsoidSpec* e, int flags)
{
    if (!vp || !e)
        return;
    const AxisFrame& f = e->frame;
    double z[3];
    Normal(f, z);
    DrawEllipseOfFrame(vp, f, e->rx, e->ry, flags);
    DrawEllipseOfFrame(vp, Frame(f.origin, f.x, z), e->rx, e->rz, flags);
    DrawEllipseOfFrame(vp, Frame(f.origin, f.y, z), e->ry, e->rz, flags);
}

static void FramePoint(const AxisFrame& f, double a, double b, double* out)
{
    AddScaledVectors2(f.origin, f.x, a, f.y, b, out);
}

void DrawPolygon(Viewport* vp, const PolygonSpec* polygon, int flags)
{
    if (!vp || !polygon || polygon->sides < 1)
        return;
    const int n = polygon->sides;
    WorldSegment fixed[30];
    std::vector<WorldSegment> heap;
    WorldSegment* segs = fixed;
    // The fixed array serves up to 29 sides; 30 or more use the heap.
    if (n >= 30) {
        heap.resize(size_t(n));
        segs = heap.data();
    }
    const AxisFrame& f = polygon->circle.frame;
    const double r = polygon->circle.radius;
    for (int k = 0; k < n; k++) {
        // Corner 0 lies on the frame's x axis. With 4 sides and radius 10 the corners are (10, 0),
        // (0, 10), (-10, 0) and (0, -10), and the last edge ends at a full turn, back on corner 0
        // up to rounding.
        const double a0 = kTwoPi * k / n, a1 = kTwoPi * (k + 1) / n;
        FramePoint(f, r * std::cos(a0), r * std::sin(a0), segs[k].p0);
        FramePoint(f, r * std::cos(a1), r * std::sin(a1), segs[k].p1);
    }
    DrawSegments(vp, segs, n, flags);
}

// Four lines from the bottom circle (radius r1 at the origin) to the top
// circle (radius r2 at height h), matching signs of the axes.
static void DrawSideLines(Viewport* vp, const AxisFrame& f, double r1, double r2, double h,
                          int flags)
{
    double z[3];
    Normal(f, z);
    const double* axes[2] = {f.x, f.y};
    // The same signed axis is used at both ends, so each line stays in one plane through the axis.
    // With r2 = 0 all four lines meet at the apex, which is how DrawCone uses this.
    for (int sign : {1, -1})
        for (const double* axis : axes) {
            double a[3], b[3], top[3];
            AddScaledVector(f.origin, axis, sign * r1, a);
            AddScaledVector(f.origin, z, h, top);
            AddScaledVector(top, axis, sign * r2, b);
            DrawLine(vp, a, b, flags);
        }
}

static void DrawCircleAt(Viewport* vp, const AxisFrame& f, const double* centre, double r,
                         int flags)
{
    DrawEllipseOfFrame(vp, Frame(centre, f.x, f.y), r, r, flags);
}

// The side lines and both circles of a cylinder or truncated cone.
static void DrawFrustum(Viewport* vp, const AxisFrame& f, double r1, double r2, double h,
                        int flags)
{
    DrawSideLines(vp, f, r1, r2, h, flags);
    double z[3], top[3];
    Normal(f, z);
    AddScaledVector(f.origin, z, h, top);
    DrawCircleAt(vp, f, f.origin, r1, flags);
    DrawCircleAt(vp, f, top, r2, flags);
}

void DrawCylinder(Viewport* vp, const CylinderSpec* c, int flags)
{
    if (!vp || !c)
        return;
    DrawFrustum(vp, c->frame, c->radius, c->radius, c->height, flags);
}

void DrawCone(Viewport* vp, const CylinderSpec* c, int flags)
{
    if (!vp || !c)
        return;
    // The top radius is 0, so only the base circle is drawn; DrawFrustum would add a top circle
    // shrunk to a point.
    DrawSideLines(vp, c->frame, c->radius, 0, c->height, flags);
    DrawCircleAt(vp, c->frame, c->frame.origin, c->radius, flags);
}

void DrawTruncatedCone(Viewport* vp, const TwoRadiusSpec* c, int flags)
{
    if (!vp || !c)
        return;
    DrawFrustum(vp, c->frame, c->radius1, c->radius2, c->height, flags);
}

void DrawTube(Viewport* vp, const TwoRadiusSpec* t, int flags)
{
    if (!vp || !t)
        return;
    // A tube is two cylinders with the same frame and height, so only the radius changes between
    // the calls. The initialiser is positional and depends on the field order of CylinderSpec.
    CylinderSpec c = {t->frame, t->radius1, t->height};
    DrawCylinder(vp, &c, flags);
    c.radius = t->radius2;
    DrawCylinder(vp, &c, flags);
}

void DrawTorus(Viewport* vp, const TorusSpec* t, int flags)
{
    if (!vp || !t)
        return;
    const AxisFrame& f = t->circle.frame;
    // R runs from the centre to the middle of the tube and r is the tube's own radius. For R = 10
    // and r = 3 the circles in the plane have radii 7 and 13, and those of radius 10 lie 3 above
    // and 3 below it.
    const double R = t->circle.radius, r = t->minor;
    double z[3], c[3];
    Normal(f, z);
    DrawCircleAt(vp, f, f.origin, R - r, flags);
    DrawCircleAt(vp, f, f.origin, R + r, flags);
    AddScaledVector(f.origin, z, r, c);
    DrawCircleAt(vp, f, c, R, flags);
    AddScaledVector(f.origin, z, -r, c);
    DrawCircleAt(vp, f, c, R, flags);
    // The tube sections at 0, 90, 180 and 270 degrees about the axis.
    const double turns[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& cs : turns) {
        double radial[3];
        for (int i = 0; i < 3; i++)
            radial[i] = cs[0] * f.x[i] + cs[1] * f.y[i];
        AddScaledVector(f.origin, radial, R, c);
        DrawEllipseOfFrame(vp, Frame(c, radial, z), r, r, flags);
    }
}

static AxisFrame FrameOf(const RectangleSpec& r)
{
    return Frame(r.origin, r.dir1, r.dir2);
}

void DrawPlaneRect(Viewport* vp, const RectangleSpec* rect, int flags)
{
    if (!vp || !rect)
        return;
    const AxisFrame f = FrameOf(*rect);
    const double u = rect->len1, v = rect->len2;
    // The corners go round the perimeter, so joining each to the next, with % 4 wrapping the last
    // to the first, gives the sides and no diagonal. The origin is corner 3.
    double p[4][3];
    FramePoint(f, 0, v, p[0]);
    FramePoint(f, u, v, p[1]);
    FramePoint(f, u, 0, p[2]);
    FramePoint(f, 0, 0, p[3]);
    WorldSegment s[4];
    for (int i = 0; i < 4; i++)
        Segment(p[i], p[(i + 1) % 4], &s[i]);
    DrawSegments(vp, s, 4, flags);
}

// The twelve edges of a box from its corners: 0-3 the bottom face in
// order, 4-7 the top face above them.
static void DrawBoxEdges(Viewport* vp, const double (*c)[3], int flags)
{
    static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    WorldSegment s[12];
    for (int i = 0; i < 12; i++)
        Segment(c[edges[i][0]], c[edges[i][1]], &s[i]);
    DrawSegments(vp, s, 12, flags);
}

void DrawBox(Viewport* vp, const BoxSpec* box, int flags)
{
    if (!vp || !box)
        return;
    const AxisFrame f = FrameOf(box->rect);
    const double u = box->rect.len1, v = box->rect.len2;
    double z[3], c[8][3];
    Normal(f, z);
    FramePoint(f, 0, v, c[0]);
    FramePoint(f, u, v, c[1]);
    FramePoint(f, u, 0, c[2]);
    FramePoint(f, 0, 0, c[3]);
    // Corner i + 4 must lie above corner i, since DrawBoxEdges joins them as an upright. A
    // negative height builds the box on the other side of the rectangle.
    for (int i = 0; i < 4; i++)
        AddScaledVector(c[i], z, box->height, c[i + 4]);
    DrawBoxEdges(vp, c, flags);
}

void DrawWorldBox(Viewport* vp, const WorldBox* box, int flags)
{
    if (!vp || !box)
        return;
    const double *lo = box->min, *hi = box->max;
    // Here the "bottom" face is the one at minimum y and the "top" the one at maximum y. Each face
    // must be listed in order round its edge, or the edge table would draw diagonals.
    const double c[8][3] = {{lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], lo[1], hi[2]},
                            {lo[0], lo[1], hi[2]}, {lo[0], hi[1], lo[2]}, {hi[0], hi[1], lo[2]},
                            {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}};
    DrawBoxEdges(vp, c, flags);
}

// ----- arrows ----------------------------------------------------------------------

void DrawWorldArrow(Viewport* vp, const WorldSegment* seg, int flags)
{
    if (!vp || !seg)
        return;
    // The shaft is drawn before the checks, so a segment too short to give a direction loses only
    // its head.
    DrawSegments(vp, seg, 1, flags);
    double d[3];
    SubtractPoints(seg->p1, seg->p0, d);  // A - B
    AxisFrame frame;
    if (IsZeroVector(d) || !FrameFromAxisPoints(seg->p0, seg->p1, &frame))
        return;
    const double L = GetVectorLength(d);
    double u[3] = {d[0], d[1], d[2]};
    if (!NormalizeVector(u))
        return;
    // Each barb is 0.2 L long at 30 degrees to the shaft: cos 30 gives the part along it, and sin
    // 30 gives the 0.1 L to the side. For L = 10 that is 1.73 along and 1 across.
    const double back = 0.8660254037844 * (0.2 * L);
    WorldSegment heads[2];
    for (int k = 0; k < 2; k++) {
        const double side = k == 0 ? 0.1 * L : -0.1 * L;
        AddScaledVectors2(seg->p1, frame.x, side, u, back, heads[k].p1);
        for (int i = 0; i < 3; i++)
            heads[k].p0[i] = seg->p1[i];
    }
    DrawSegments(vp, heads, 2, flags);
}

void DrawDirectionArrow(Viewport* vp, const WorldSegment* seg, int flags, double length)
{
    if (!vp || !seg)
        return;
    double d[3];
    SubtractPoints(seg->p0, seg->p1, d);
    if (IsZeroVector(d) || !NormalizeVector(d))
        return;
    // Only the direction of the segment counts; its length is replaced by one that follows the
    // view scale. With length 20 and invscale 0.5, k is 10, and in perspective with cameradist 30
    // it becomes 300.
    double k = length * vp->invscale;
    if (vp->projection == PERSPECTIVE)
        k *= vp->cameradist;
    WorldSegment a;
    for (int i = 0; i < 3; i++)
        a.p0[i] = seg->p0[i];
    AddScaledVector(seg->p0, d, k, a.p1);
    DrawWorldArrow(vp, &a, flags);
}

void DrawScreenArrow(Viewport* vp, const WorldSegment* seg, int choice, double size)
{
    if (!vp || !seg || vp->disabled)
        return;
    double A[2], B[2];
    // Both ends must project. If either fails, the whole arrow is dropped rather than cut off.
    if (!ProjectWorldPointToWindow(seg->p0, A, vp) || !ProjectWorldPointToWindow(seg->p1, B, vp))
        return;
    double d[2] = {A[0] - B[0], A[1] - B[1]};
    // Ends that fall on the same spot, as when the line is seen end on, leave no direction for the
    // head, so this is tested before normalising.
    if (std::fabs(d[0]) < 1e-10 && std::fabs(d[1]) < 1e-10)
        return;
    NormalizeVector2D(d);
    // d points from the tip B back to the tail and q is perpendicular to it. With the tip at (100,
    // 50), the tail at (60, 50) and size 12, the head's base corners are (88, 47) and (88, 53).
    const double q[2] = {-d[1], d[0]};
    // choice is compared, not tested as bits: 2 draws on the window and any other value in the
    // back buffer, never both in one call.
    HDC dc = choice == 2 ? vp->hdc : vp->memdc;
    MoveToEx(dc, RoundToInt(A[0]), RoundToInt(A[1]), nullptr);
    LineTo(dc, RoundToInt(B[0]), RoundToInt(B[1]));
    const POINT tri[3] = {
        {RoundToInt(B[0]), RoundToInt(B[1])},
        {RoundToInt(B[0] + size * d[0] + size / 4 * q[0]),
         RoundToInt(B[1] + size * d[1] + size / 4 * q[1])},
        {RoundToInt(B[0] + size * d[0] - size / 4 * q[0]),
         RoundToInt(B[1] + size * d[1] - size / 4 * q[1])},
    };
    Polygon(dc, tri, 3);
}

void DrawAnnotateArrow(Header* h, Viewport* vp, int choice, double size)
{
    // The class check must come first, because the header is cast to PointObject below.
    if (!h || !vp || h->class_index != FindClassByName("Point"))
        return;
    UserString* s = FindUserString(h, "ZkAnnotateArrow");
    // The data is read as three doubles, so anything shorter than 24 bytes is ignored.
    if (!s || !s->data || s->size < int(3 * sizeof(double)))
        return;
    const double* v = static_cast<const double*>(s->data);
    const double* P = reinterpret_cast<PointObject*>(h)->point;
    WorldSegment seg;
    for (int i = 0; i < 3; i++) {
        seg.p0[i] = P[i];
        // The stored vector is an offset from the point, not a position: point (1, 2, 3) with
        // vector (0, 0, 5) puts the tip at (1, 2, 8).
        seg.p1[i] = P[i] + v[i];
    }
    DrawScreenArrow(vp, &seg, choice, size);
}

// ----- GDI drawing into the back buffer ------------------------------------------

void DrawBufferSquare(Viewport* vp, const double* point)
{
    if (!vp || !point || vp->disabled)
        return;
    int x, y;
    // GDI output to memdc is placed in window rows, unlike the rasteriser's, so the pixel comes
    // from WindowPixel even though the target is the back buffer.
    if (WindowPixel(vp, point, &x, &y))
        Rectangle(vp->memdc, x - 2, y - 2, x + 3, y + 3);
}

void DrawBufferLine(Viewport* vp, const WorldSegment* seg)
{
    if (!vp || !seg || vp->disabled)
        return;
    ScreenSegment s;
    int n = 0;
    ScreenYSign = -1.0;
    ProjectSegments(vp, seg, &s, 1, &n);
    ResetScreenYSign();
    // s is read only when the projection reports one segment; with n still 0 it holds nothing
    // usable.
    if (n == 1) {
        MoveToEx(vp->memdc, s.x0, s.y0, nullptr);
        LineTo(vp->memdc, s.x1, s.y1);
    }
}

void DrawPointInAllViewports(const double* point)
{
    // Disabled viewports and a null point are skipped inside DrawWorldPoint, so the loop needs no
    // test of its own.
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        DrawWorldPoint(vp, point, DRAW_WINDOW);
}

void DrawLineInAllViewports(const WorldSegment* seg)
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        DrawWorldLine(vp, seg, DRAW_WINDOW);
}

void DrawBufferSquareInAllViewports(const double* point)
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        DrawBufferSquare(vp, point);
}

// ----- point generators and small helpers ------------------------------------------

int MakeCirclePoints(const CircleSpec* circle, double* points, int n)
{
    for (int k = 0; k < n; k++) {
        // Dividing by n means the first point is not repeated at the end: n = 4 gives 0, 90, 180
        // and 270 degrees. points needs room for 3 * n doubles, and an n of zero or less writes
        // nothing.
        const double a = kTwoPi * k / n;
        FramePoint(circle->frame, circle->radius * std::cos(a), circle->radius * std::sin(a),
                   points + 3 * k);
    }
    return n;
}

void MakeCircleSegments(const CircleSpec* circle, WorldSegment* segs, int n)
{
    if (n <= 0)
        return;
    std::vector<double> pts(3 * size_t(n));
    MakeCirclePoints(circle, pts.data(), n);
    // The index wraps with % n, so the last segment ends on exactly the coordinates where the
    // first begins. segs must have room for n entries.
    for (int k = 0; k < n; k++)
        Segment(&pts[3 * size_t(k)], &pts[3 * size_t((k + 1) % n)], &segs[k]);
}

void DrawWorldRay(Viewport* vp, const double* pv, int flags)
{
    if (!vp || !pv)
        return;
    double end[3];
    // pv holds six doubles, a point followed by a vector. The vector is added unscaled, so its
    // length is the length drawn.
    AddVectors(pv, pv + 3, end);
    DrawLine(vp, pv, end, flags);
}

void DrawFrameAxes(Viewport* vp, const AxisFrame* frame, int flags)
{
    if (!vp || !frame)
        return;
    double end[3];
    AddVectors(frame->origin, frame->x, end);
    DrawLine(vp, frame->origin, end, flags);
    AddVectors(frame->origin, frame->y, end);
    DrawLine(vp, frame->origin, end, flags);
}

void DrawAxisLines(Viewport* vp, const double* ov, int flags)
{
    if (!vp || !ov)
        return;
    for (int k = 1; k <= 3; k++) {
        double end[3];
        // ov holds twelve doubles: the origin, then three vectors at offsets 3, 6 and 9, each
        // drawn at its own length.
        AddVectors(ov, ov + 3 * k, end);
        DrawLine(vp, ov, end, flags);
    }
}
