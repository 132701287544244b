// clipseg.cpp: clipping of screen segments to ranges and rectangles as
// parameter intervals, of world segments to the positive side of a plane,
// and the four side planes of the view pyramid through a screen rectangle.
#include "display/display.h"

#include <cmath>

// Clips segments by noting which bounds each end lies beyond and shrinking the parameter interval
// 0..1 at the bounds that are crossed. The screen functions share one routine, differ just in the
// bounds they switch on, and return an interval without changing the segment. The plane clipper
// instead moves an end of the world segment in place. The view planes all pass through the camera
// position, so they are made for a perspective viewport alone.
enum { OUT_XMIN = 1, OUT_XMAX = 2, OUT_YMIN = 4, OUT_YMAX = 8 };

static int Outcode(double x, double y, const double* lo, const double* hi, int bits)
{
    int c = 0;
    if (x < lo[0])
        c |= OUT_XMIN;
    if (x > hi[0])
        c |= OUT_XMAX;
    if (y < lo[1])
        c |= OUT_YMIN;
    if (y > hi[1])
        c |= OUT_YMAX;
    return c & bits;
}

// Liang-Barsky over the bounds that `bits` selects; lo and hi are the
// (x, y) corners.
static int ClipSegment(const double* s, const double* lo, const double* hi, int bits, double* t0,
                       double* t1)
{
    const int c0 = Outcode(s[0], s[1], lo, hi, bits), c1 = Outcode(s[2], s[3], lo, hi, bits);
    if (c0 & c1)
        return 0;
    if (!c0 && !c1) {
        *t0 = 0, *t1 = 1;
        return 1;
    }
    double a = 0, b = 1;
    // Take x running from 0 to 10 against the range 2..6: the start is below and gives a = 0.2,
    // the end is above and gives b = 0.6. Bounds that neither end violates are skipped.
    for (int bit = 1; bit <= 8; bit <<= 1) {
        if (!((c0 | c1) & bit))
            continue;
        const int axis = bit <= 2 ? 0 : 1;
        const double bound = (bit == OUT_XMIN || bit == OUT_YMIN) ? lo[axis] : hi[axis];
        const double diff = s[2 + axis] - s[axis];
        if (std::fabs(diff) < 1e-8)
            return 0;
        const double p = (bound - s[axis]) / diff;
        // A bound the start violates is where the segment enters, so it can raise a; one the end
        // violates is where it leaves, so it can lower b.
        if (c0 & bit)
            a = std::fmax(a, p);
        else
            b = std::fmin(b, p);
    }
    // An empty interval, or a mere touch at one point, counts as no overlap; t0 and t1 are then
    // left unset.
    if (!(b > a))
        return 0;
    *t0 = a, *t1 = b;
    return 1;
}

int ClipSegmentX(const double* seg, double lo, double hi, double* t0, double* t1)
{
    const double l[2] = {lo, 0}, h[2] = {hi, 0};
    return ClipSegment(seg, l, h, OUT_XMIN | OUT_XMAX, t0, t1);
}

int ClipSegmentY(const double* seg, double lo, double hi, double* t0, double* t1)
{
    const double l[2] = {0, lo}, h[2] = {0, hi};
    return ClipSegment(seg, l, h, OUT_YMIN | OUT_YMAX, t0, t1);
}

int ClipSegmentToRect(const double* seg, double xmin, double ymin, double xmax, double ymax,
                      double* t0, double* t1)
{
    const double l[2] = {xmin, ymin}, h[2] = {xmax, ymax};
    return ClipSegment(seg, l, h, 15, t0, t1);
}

int ClipSegmentToPlane(WorldSegment* seg, const PlaneEquation* plane)
{
    const double d0 = GetPlaneDistance(seg->p0, plane), d1 = GetPlaneDistance(seg->p1, plane);
    if (d0 < 0 && d1 < 0)
        return 0;
    if (!(d0 < 0) && !(d1 < 0))
        return 1;
    LineSpec line;
    MakeLineFromPoints(seg->p0, seg->p1, &line);
    double x[3];
    if (IntersectLinePlane(plane, &line, x) != 0)
        return 0;
    // Just the end on the negative side moves; an end lying on the plane counts as inside.
    double* outside = d0 < 0 ? seg->p0 : seg->p1;
    for (int i = 0; i < 3; i++)
        outside[i] = x[i];
    return 1;
}

int GetViewRectanglePlanes(Viewport* vp, const double* a, const double* b, PlaneEquation* out)
{
    if (!vp || vp->projection != PERSPECTIVE)
        return 0;
    const double pts[4][2] = {{a[0], a[1]}, {b[0], a[1]}, {a[0], b[1]}, {b[0], b[1]}};
    double D[4][3];
    for (int i = 0; i < 4; i++) {
        LineSpec line;
        ScreenToWorldLine(pts[i], vp, &line);
        for (int k = 0; k < 3; k++)
            D[i][k] = line.dir[k];
        if (!NormalizeVectorOrZero(D[i]))
            return 0;
    }
    // Sides through A.x, B.x, B.y and A.y, each normal pointing inwards.
    const int pairs[4][2] = {{2, 0}, {1, 3}, {3, 2}, {0, 1}};
    for (int i = 0; i < 4; i++) {
        double n[3];
        CrossProduct(D[pairs[i][0]], D[pairs[i][1]], n);
        if (IsZeroVector(n))
            return 0;
        NormalizeVector(n);
        MakePlaneFromPointNormal(vp->camera, n, &out[i]);
    }
    return 1;
}

// Both boxes are (xmin, ymin, xmax, ymax); boxes that merely touch are not disjoint.
int IsBox2DDisjoint(const double* a, const double* b)
{
    return b[2] < a[0] || b[0] > a[2] || b[3] < a[1] || b[1] > a[3] ? 1 : 0;
}
