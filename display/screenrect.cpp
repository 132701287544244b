// screenrect.cpp: pixel rectangles of what objects drew into a viewport,
// and axis-parallel world boxes, with the scene-wide boxes of the visible
// and of the selected objects.
#include "app/layers.h"
#include "app/scene.h"
#include "display/display.h"

// Computes and combines bounding rectangles in pixels and bounding boxes in world units. A pixel
// rectangle counts as empty when its x1 and y1 are both 0, whatever its valid field says, and the
// union relies on that rule. World boxes use their valid flag instead, so a box can be started
// invalid and grown point by point. The scene-wide boxes walk the object list once, with a filter
// function choosing the objects and the class table supplying each box.
int IsScreenRectEmpty(const ScreenRect* r)
{
    return r->x1 == 0 && r->y1 == 0;
}

int AreScreenRectsDisjoint(const ScreenRect* a, const ScreenRect* b)
{
    // The edges belong to the rectangles: x1 = 10 against x0 = 10 still overlaps, x0 = 11 does
    // not.
    return b->x1 < a->x0 || a->x1 < b->x0 || b->y1 < a->y0 || a->y1 < b->y0;
}

void GetRectAroundPixel(ScreenPixel p, int w, int h, int m, RECT* out)
{
    out->left = p.x - w / 2 - m;
    out->top = p.y - h / 2 - m;
    // The extra 1 is there because a Windows RECT excludes its right and bottom edge. For w = 5
    // and m = 1 around x = 10 this gives 7 to 14, so pixels 7 to 13.
    out->right = p.x + w / 2 + m + 1;
    out->bottom = p.y + h / 2 + m + 1;
}

void GetRectAroundPoint(const double* p, double m, ScreenRect* out)
{
    // Truncation toward zero, not rounding: the callers' margins rely on it.
    const int x = int(p[0]), y = int(p[1]), mi = int(m);
    // One more pixel on both sides makes up for the fractions cut off above: 10.9 with margin 2.5
    // gives 7 to 13.
    out->x0 = int16_t(x - mi - 1);
    out->y0 = int16_t(y - mi - 1);
    out->x1 = int16_t(x + mi + 1);
    out->y1 = int16_t(y + mi + 1);
}

void UnionScreenRects(const ScreenRect* a, const ScreenRect* b, ScreenRect* out)
{
    // An empty rectangle is left out, since its zeros would pull the union to the corner of the
    // viewport.
    if (IsScreenRectEmpty(a)) {
        *out = *b;
        return;
    }
    if (IsScreenRectEmpty(b)) {
        *out = *a;
        return;
    }
    // Built in a local, so out may be the same rectangle as a or b.
    ScreenRect u;
    u.x0 = a->x0 < b->x0 ? a->x0 : b->x0;
    u.y0 = a->y0 < b->y0 ? a->y0 : b->y0;
    u.x1 = a->x1 > b->x1 ? a->x1 : b->x1;
    u.y1 = a->y1 > b->y1 ? a->y1 : b->y1;
    u.valid = 1;
    *out = u;
}

void ComputePointsRect(const ScreenPixel* pts, int n, RECT* out)
{
    if (n <= 0) {
        *out = RECT{0, 0, 0, 0};
        return;
    }
    // Right and bottom are the largest pixels themselves, without the extra 1 that
    // GetRectAroundPixel adds.
    RECT r = {pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < n; i++) {
        if (pts[i].x < r.left) r.left = pts[i].x;
        if (pts[i].y < r.top) r.top = pts[i].y;
        if (pts[i].x > r.right) r.right = pts[i].x;
        if (pts[i].y > r.bottom) r.bottom = pts[i].y;
    }
    *out = r;
}

void ComputeLinesScreenRect(const ScreenSegment* segs, int n, ScreenRect* out)
{
    out->valid = 1;
    if (n <= 0) {
        // With no segments the zeros make the result empty for IsScreenRectEmpty, although valid
        // is 1.
        out->x0 = out->y0 = out->x1 = out->y1 = 0;
        return;
    }
    int16_t x0 = segs[0].x0, y0 = segs[0].y0, x1 = segs[0].x0, y1 = segs[0].y0;
    auto take = [&](int16_t x, int16_t y) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
    };
    for (int i = 0; i < n; i++) {
        take(segs[i].x0, segs[i].y0);
        take(segs[i].x1, segs[i].y1);
    }
    out->x0 = x0;
    out->y0 = y0;
    out->x1 = x1;
    out->y1 = y1;
}

void ComputeWorldBox(const double* pts, int n, WorldBox* out)
{
    if (n <= 0) {
        for (int k = 0; k < 3; k++)
            out->min[k] = out->max[k] = 0.0;
        out->valid = 0;
        return;
    }
    for (int k = 0; k < 3; k++)
        out->min[k] = out->max[k] = pts[k];
    for (int i = 1; i < n; i++)
        for (int k = 0; k < 3; k++) {
            const double v = pts[3 * i + k];
            if (v < out->min[k]) out->min[k] = v;
            if (v > out->max[k]) out->max[k] = v;
        }
    out->valid = 1;
}

void AddPointToWorldBox(WorldBox* box, const double* p)
{
    // The first point replaces whatever an invalid box holds, so clearing valid is enough to start
    // a new box.
    if (!box->valid) {
        for (int k = 0; k < 3; k++)
            box->min[k] = box->max[k] = p[k];
        box->valid = 1;
        return;
    }
    for (int k = 0; k < 3; k++) {
        if (p[k] < box->min[k]) box->min[k] = p[k];
        if (p[k] > box->max[k]) box->max[k] = p[k];
    }
}

void ClampPointToWorldBox(const WorldBox* box, const double* p, double* out)
{
    for (int k = 0; k < 3; k++) {
        if (p[k] < box->min[k])
            out[k] = box->min[k];
        else if (p[k] >= box->max[k])
            out[k] = box->max[k];
        else
            out[k] = p[k];
    }
}

// Merges the world boxes of the scene objects that `take` accepts. The boxes'
// own valid flags are not consulted: the class answered that it has one.
static int MergeObjectBoxes(int (*take)(Header*), WorldBox* out)
{
    // The first box found overwrites out, so out needs no start value. If none is found, min and
    // max stay untouched and valid becomes 0.
    int found = 0;
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!take(h))
            continue;
        if (h->class_index < 0 || h->class_index >= ClassCount)
            continue;
        const ClassRecord& cls = ClassTable[h->class_index];
        WorldBox b = {};
        if (!cls.world_box || !cls.world_box(h, &b))
            continue;
        for (int k = 0; k < 3; k++) {
            if (!found || b.min[k] < out->min[k]) out->min[k] = b.min[k];
            if (!found || b.max[k] > out->max[k]) out->max[k] = b.max[k];
        }
        found = 1;
    }
    out->valid = int16_t(found);
    return found;
}

static int TakeVisible(Header* h)
{
    return IsObjectVisible(h);
}

static int TakeSelected(Header* h)
{
    // Visibility is not tested, so a selected object counts even while it is hidden.
    return (h->flags & HEADER_SELECTED) != 0;
}

int GetVisibleObjectsBox(WorldBox* out)
{
    return MergeObjectBoxes(TakeVisible, out);
}

int GetSelectedObjectsBox(WorldBox* out)
{
    return MergeObjectBoxes(TakeSelected, out);
}
