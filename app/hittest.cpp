// hittest.cpp: what lies under the mouse, decided on what was drawn: the
// nearest segment of a display list and the small screen tests that the
// object classes' pick and select slots use. Screen positions are pixels
// in back-buffer rows unless a routine says it takes window rows.
#include "app/app.h"
#include "display/display.h"

// Four bits placing a value against a box: 1 x below it, 2 x above it,
// 4 y below it, 8 y above it; values on an edge are inside.
static int OutCode(double x, double y, const double* lo, const double* hi)
{
    // The bits combine: a point left of the box and above hi[1] gives 1 | 8 = 9, and 0 means
    // inside or on an edge.
    int code = 0;
    if (x < lo[0]) code |= 1;
    if (x > hi[0]) code |= 2;
    if (y < lo[1]) code |= 4;
    if (y > hi[1]) code |= 8;
    return code;
}

static int SegmentOutCodes(const ScreenSegment& s, const double* lo, const double* hi, int* a,
                           int* b)
{
    *a = OutCode(s.x0, s.y0, lo, hi);
    *b = OutCode(s.x1, s.y1, lo, hi);
    // A shared bit means both ends lie beyond the same side, so the segment cannot meet the box.
    // Zero proves nothing: ends with codes 1 and 8 may still pass outside a corner, so callers
    // need an exact test.
    return *a & *b;
}

// Squared distance from p to the segment; a zero-length segment is
// measured from its first end.
static double SegmentDistanceSquared(const ScreenSegment& s, const double* p)
{
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double len = dx * dx + dy * dy;
    double t = 0;
    if (len >= 1e-15) {
        // t is the place of the nearest point along the segment, 0 at the first end and 1 at the
        // second. For (0,0)-(10,0) and p (4,3), t = 40 / 100 = 0.4, the foot is (4,0) and the
        // result 9. For p (13,4), t = 1.3 is cut to 1, and the result is 9 + 16 = 25.
        t = -((s.x0 - p[0]) * dx + (s.y0 - p[1]) * dy) / len;
        if (t < 0) t = 0;
        if (t > 1) t = 1;
    }
    const double ex = s.x0 + t * dx - p[0], ey = s.y0 + t * dy - p[1];
    return ex * ex + ey * ey;
}

// Returns the index of a segment within tolerance of the point, or -1. With `nearest` set it looks
// at all segments and keeps the earliest of equals; otherwise the first hit ends the search.
// *distance receives the squared distance and is left untouched on a miss.
int NearestDlistLine(const double* point, double tolerance, const ScreenSegment* segs, int count,
                     int nearest, double* distance)
{
    const double lo[2] = {point[0] - tolerance, point[1] - tolerance};
    const double hi[2] = {point[0] + tolerance, point[1] + tolerance};
    // Distances are compared squared, which saves the root: a tolerance of 5 gives a limit of 25.
    const double limit = tolerance * tolerance;
    int best = -1;
    double best_d = 0;
    for (int i = 0; i < count; i++) {
        int a, b;
        if (SegmentOutCodes(segs[i], lo, hi, &a, &b)) continue;
        const double d = SegmentDistanceSquared(segs[i], point);
        if (d > limit) continue;
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
            if (!nearest) break;
        }
    }
    if (best >= 0 && distance) *distance = best_d;
    return best;
}

int FindLineInRect(const double* lo, const double* hi, const ScreenSegment* segs, int count)
{
    const double sides[4][4] = {{lo[0], lo[1], hi[0], lo[1]},
                                {hi[0], lo[1], hi[0], hi[1]},
                                {hi[0], hi[1], lo[0], hi[1]},
                                {lo[0], hi[1], lo[0], lo[1]}};
    for (int i = 0; i < count; i++) {
        int a, b;
        if (SegmentOutCodes(segs[i], lo, hi, &a, &b)) continue;
        // An end inside settles it. Otherwise the segment can only meet the rectangle by crossing
        // a side, which the loop below tests.
        if (a == 0 || b == 0) return i;
        const double seg[4] = {(double)segs[i].x0, (double)segs[i].y0, (double)segs[i].x1,
                               (double)segs[i].y1};
        for (const auto& side : sides)
            if (SegmentsCross2D(seg, side)) return i;
    }
    return -1;
}

// 1 when the box of the segment (x0, y0, x1, y1 in any order) meets the
// rectangle, edges included.
static int SegmentBoxMeetsRect(double x0, double y0, double x1, double y1, const double* lo,
                               const double* hi)
{
    const double box[4] = {x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0,
                           y0 < y1 ? y1 : y0};
    const double rect[4] = {lo[0], lo[1], hi[0], hi[1]};
    return !IsBox2DDisjoint(rect, box);
}

// Finds the first segment that crosses an edge of the polyline, or -1. Segments and edges whose
// boxes miss the rectangle lo-hi are skipped before the exact test, so the rectangle must cover
// the part of the polyline that matters. A segment lying wholly within a closed outline crosses
// nothing and is not reported.
int FindLineCrossingPolyline(const double* lo, const double* hi, int npoly, const double* poly,
                             const ScreenSegment* segs, int count)
{
    if (!poly || npoly < 2) return -1;
    for (int i = 0; i < count; i++) {
        const ScreenSegment& s = segs[i];
        if (!SegmentBoxMeetsRect(s.x0, s.y0, s.x1, s.y1, lo, hi)) continue;
        const double seg[4] = {(double)s.x0, (double)s.y0, (double)s.x1, (double)s.y1};
        // Points k and k + 1 sit side by side as four doubles, so e serves as one edge. Four
        // points give three edges; a closed outline must repeat its first point at the end.
        for (int k = 0; k + 1 < npoly; k++) {
            const double* e = poly + 2 * k;
            if (!SegmentBoxMeetsRect(e[0], e[1], e[2], e[3], lo, hi)) continue;
            if (SegmentsCross2D(seg, e)) return i;
        }
    }
    return -1;
}

// Boxes are low x, low y, high x, high y. The comparisons are strict, so boxes that merely touch
// count as meeting.
int IsBox2DDisjoint(const double* a, const double* b)
{
    return (b[2] < a[0] || b[0] > a[2] || b[3] < a[1] || b[1] > a[3]) ? 1 : 0;
}

void MakeBox2DAroundPoint(const double* point, double half, double* box)
{
    box[0] = point[0] - half;
    box[1] = point[1] - half;
    box[2] = point[0] + half;
    box[3] = point[1] + half;
}

void UnionIntRect(const int* a, const int* b, int* out)
{
    // Built in a local array so that out may be the same array as a or b.
    const int r[4] = {a[0] < b[0] ? a[0] : b[0], a[1] < b[1] ? a[1] : b[1],
                      a[2] > b[2] ? a[2] : b[2], a[3] > b[3] ? a[3] : b[3]};
    for (int i = 0; i < 4; i++) out[i] = r[i];
}

int IsClickOnPointMarker(const double* marker, const Viewport* vp, const double* click,
                         double tolerance, double* distance)
{
    // Markers closer than 3 pixels to the border are never hit: with a width of 640, x must be at
    // least 3 and below 637.
    if (marker[0] - 3 < 0 || marker[1] - 3 < 0 || marker[0] + 3 >= vp->width ||
        marker[1] + 3 >= vp->height)
        return 0;
    // Flipped in a copy, as the click comes in window rows and the marker in back-buffer rows; the
    // caller's click stays unchanged.
    double c[2] = {click[0], click[1]};
    FlipScreenPoint(vp, c);
    const double lo[2] = {marker[0] - PickDotSize, marker[1] - PickDotSize};
    const double hi[2] = {marker[0] + PickDotSize, marker[1] + PickDotSize};
    if (OutCode(c[0], c[1], lo, hi) == 0) {
        if (distance) *distance = 0;
        return 1;
    }
    // The corner on the click's side, also for a click level with the square.
    const double corner[2] = {c[0] < lo[0] ? lo[0] : hi[0], c[1] < lo[1] ? lo[1] : hi[1]};
    const double d = PointDistanceSquared2D(corner, c);
    if (d > tolerance * tolerance) return 0;
    if (distance) *distance = d;
    return 1;
}

// Projects a world point and tests it against a click given in window rows. A point projected
// outside the viewport is refused even when the click is within tolerance of it. *distance
// receives the squared distance, only on a hit.
int IsPointNearClick(const double* point, const Viewport* vp, const double* click,
                     double tolerance, double* distance)
{
    double s[2];
    if (!ProjectWorldPoint(point, s, vp)) return 0;
    double c[2] = {click[0], click[1]};
    FlipScreenPoint(vp, c);
    if (s[0] < 0 || s[1] < 0 || s[0] >= vp->portrect[2] || s[1] >= vp->portrect[3]) return 0;
    const double d = PointDistanceSquared2D(s, c);
    if (d > tolerance * tolerance) return 0;
    if (distance) *distance = d;
    return 1;
}

// lo and hi must be in the rows that ProjectWorldPoint yields, since nothing is flipped here. A
// point on the edge counts as inside.
int IsPointInScreenRect(const Viewport* vp, const double* point, const double* lo,
                        const double* hi)
{
    double s[2];
    if (!ProjectWorldPoint(point, s, vp)) return 0;
    return OutCode(s[0], s[1], lo, hi) == 0 ? 1 : 0;
}

int IsPointWithinScreenDistance(const Viewport* vp, const double* point, const double* screen,
                                double limit)
{
    double s[2];
    if (!ProjectWorldPoint(point, s, vp)) return 0;
    // limit is compared with the squared distance, unlike the tolerances above: to accept 5
    // pixels, pass 25.
    return PointDistanceSquared2D(s, screen) <= limit ? 1 : 0;
}

// ---- picks over an object's display list, shared by the classes ----------------

int PickDlistNearest(Header* h, Viewport* v, const double* click, double tolerance,
                     double* distance)
{
    double p[2] = {click[0], click[1]}, box[4], rect[4];
    FlipScreenPoint(v, p);
    MakeBox2DAroundPoint(p, tolerance, box);
    ClassRecord* c = &ClassTable[h->class_index];
    // A cheap test before the line search: the square around the click must meet the object's
    // screen box. Both use the low-then-high order that IsBox2DDisjoint expects.
    if (!c->screen_rect(h, v, rect) || IsBox2DDisjoint(box, rect)) return 0;
    Dlist* d = FindDlist(static_cast<Dlist*>(h->display), v);
    if (!d) return 0;
    // Asks for the nearest line rather than the first, so that *distance can be compared between
    // objects.
    return NearestDlistLine(p, tolerance, d->lines, d->numlines, 1, distance) >= 0 ? 1 : 0;
}

int DlistLinesInRect(Dlist* d, Viewport* v, const double* c0, const double* c1)
{
    double r[4] = {c0[0], c0[1], c1[0], c1[1]};
    FlipScreenRect(v, r);
    // The flipped array serves as two corners, r the low one and r + 2 the high one, which the out
    // codes depend on.
    return FindLineInRect(r, r + 2, d->lines, d->numlines) >= 0 ? 1 : 0;
}

// ---- slots that several classes fill alike -----------------------------------

int SelectObjectFlag(Header* h)
{
    h->flags |= HEADER_SELECTED;
    return 1;
}

int DeselectObjectFlag(Header* h)
{
    h->flags &= ~uint32_t(HEADER_SELECTED);
    return 1;
}

// For classes without control points. The outputs the caller asked for are cleared, so a loop over
// the count does nothing; null may be passed for those not wanted.
int NoControlPoints(Header*, double** points, uint8_t** selected, int* count)
{
    if (points) *points = nullptr;
    if (selected) *selected = nullptr;
    if (count) *count = 0;
    return 0;
}

int ResetObjectDlist(Header* h, Viewport* v)
{
    if (!h) return 0;
    Dlist* d = FindDlist(static_cast<Dlist*>(h->display), v);
    if (d) {
        // Only the counts and the box are reset; the line array stays with the list. Searches then
        // see no lines, whatever the array still holds.
        d->numlines = d->numpoints = 0;
        d->box.x0 = d->box.y0 = d->box.x1 = d->box.y1 = 0;
    }
    return 1;
}

// Gives the box stored in the viewport's display list, so it is only as current as the last build.
// Without a list for the viewport it returns 0 and leaves r unset.
int DlistScreenRect(Header* h, Viewport* v, double* r)
{
    Dlist* d = FindDlist(static_cast<Dlist*>(h->display), v);
    if (!d) return 0;
    r[0] = d->box.x0;
    r[1] = d->box.y0;
    r[2] = d->box.x1;
    r[3] = d->box.y1;
    return 1;
}
