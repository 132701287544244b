// hittest.cpp: the screen tests the object classes' pick and select slots
// use: nearest display-list segment, segments touching a rectangle, boxes
// and the click on a point marker. Positions are doubles in projection rows.
#include "app/app.h"
#include "display/display.h"

// Four-bit outcode of (x, y) against a box: 1 left, 2 right, 4 below, 8 above;
// a value on the box edge is inside.
static int box_code(double x, double y, const double* box)
{
    int code = 0;
    if (x < box[0]) code |= 1;
    if (x > box[2]) code |= 2;
    if (y < box[1]) code |= 4;
    if (y > box[3]) code |= 8;
    return code;
}

static double segment_distance_squared(const ScreenSegment* s, const double* p)
{
    const double dx = s->x1 - s->x0, dy = s->y1 - s->y0;
    const double len = dx * dx + dy * dy;
    double qx = s->x0, qy = s->y0;
    if (len >= 1e-15) {
        double t = -((s->x0 - p[0]) * dx + (s->y0 - p[1]) * dy) / len;
        if (t < 0) t = 0;
        if (t > 1) t = 1;
        qx = s->x0 + t * dx;
        qy = s->y0 + t * dy;
    }
    return (qx - p[0]) * (qx - p[0]) + (qy - p[1]) * (qy - p[1]);
}

int NearestDlistLine(const double* point, double tolerance, const ScreenSegment* segs, int count,
                     int nearest, double* out_distance)
{
    double box[4];
    MakeBox2DAroundPoint(point, tolerance, box);
    const double limit = tolerance * tolerance;
    int best = -1;
    double best_d = 0;
    for (int i = 0; i < count; i++) {
        const ScreenSegment* s = &segs[i];
        if (box_code(s->x0, s->y0, box) & box_code(s->x1, s->y1, box)) continue;
        const double d = segment_distance_squared(s, point);
        if (d > limit) continue;
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
        }
        if (!nearest) break;
    }
    if (best >= 0 && out_distance) *out_distance = best_d;
    return best;
}

int FindLineInRect(const double* c0, const double* c1, const ScreenSegment* segs, int count)
{
    const double box[4] = {c0[0], c0[1], c1[0], c1[1]};
    const double sides[4][4] = {{box[0], box[1], box[2], box[1]},
                                {box[2], box[1], box[2], box[3]},
                                {box[2], box[3], box[0], box[3]},
                                {box[0], box[3], box[0], box[1]}};
    for (int i = 0; i < count; i++) {
        const ScreenSegment* s = &segs[i];
        const int a = box_code(s->x0, s->y0, box), b = box_code(s->x1, s->y1, box);
        if (a & b) continue;
        if (a == 0 || b == 0) return i;
        const double seg[4] = {double(s->x0), double(s->y0), double(s->x1), double(s->y1)};
        for (const double* side : sides)
            if (SegmentsCross2D(seg, side)) return i;
    }
    return -1;
}

void MakeBox2DAroundPoint(const double* point, double half, double* box)
{
    box[0] = point[0] - half;
    box[1] = point[1] - half;
    box[2] = point[0] + half;
    box[3] = point[1] + half;
}

int IsClickOnPointMarker(const double* s, Viewport* vp, const double* click, double tolerance,
                         double* out_distance)
{
    double c[2] = {click[0], click[1]};
    FlipScreenPoint(vp, c);
    if (s[0] - 3 < 0 || s[1] - 3 < 0 || s[0] + 3 >= vp->width || s[1] + 3 >= vp->height) return 0;
    const double x0 = s[0] - PickDotSize, x1 = s[0] + PickDotSize;
    const double y0 = s[1] - PickDotSize, y1 = s[1] + PickDotSize;
    if (c[0] >= x0 && c[0] <= x1 && c[1] >= y0 && c[1] <= y1) {
        if (out_distance) *out_distance = 0;
        return 1;
    }
    const double qx = c[0] < x0 ? x0 : x1, qy = c[1] < y0 ? y0 : y1;
    const double d = (qx - c[0]) * (qx - c[0]) + (qy - c[1]) * (qy - c[1]);
    if (d > tolerance * tolerance) return 0;
    if (out_distance) *out_distance = d;
    return 1;
}

// ---- picks over an object's display list, shared by the classes ----------------

int PickDlistNearest(Header* h, Viewport* v, const double* click, double tolerance,
                     double* distance)
{
    double p[2] = {click[0], click[1]}, box[4], rect[4];
    FlipScreenPoint(v, p);
    MakeBox2DAroundPoint(p, tolerance, box);
    ClassRecord* c = &ClassTable[h->class_index];
    if (!c->screen_rect(h, v, rect) || IsBox2DDisjoint(box, rect)) return 0;
    Dlist* d = FindDlist(static_cast<Dlist*>(h->display), v);
    if (!d) return 0;
    return NearestDlistLine(p, tolerance, d->lines, d->numlines, 1, distance) >= 0 ? 1 : 0;
}

int DlistLinesInRect(Dlist* d, Viewport* v, const double* c0, const double* c1)
{
    double r[4] = {c0[0], c0[1], c1[0], c1[1]};
    FlipScreenRect(v, r);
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
        d->numlines = d->numpoints = 0;
        d->box.x0 = d->box.y0 = d->box.x1 = d->box.y1 = 0;
    }
    return 1;
}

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
