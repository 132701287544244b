// zoom.cpp: zooming a viewport: to a world box (the extents commands end
// there), by a window dragged over it, by a typed factor, and the reading of
// world points back from a quick render's depth buffer.
#include "app/command.h"
#include "app/layers.h"
#include "app/objects.h"
#include "app/scene.h"
#include "display/display.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "platform/win.h"

// Centres and scales viewports around chosen world geometry. Most routes reduce their input to a
// WorldBox and hand it to ZoomToBox, which moves the target, fits viewplanesize (parallel) or
// cameradist (perspective) and regenerates the view. ZoomWindow chooses between a direct parallel
// fit, a search through the objects and the depth buffer, so its window corners must arrive
// ordered. The depth routines need a zbuffer and turn its pixels back into world points.
// IsSaneViewSize is the gate for the fitted sizes: NaN, infinity or a value outside ViewSizeMin to
// ViewSizeMax is refused, and the fitting code then keeps the old size.
int IsSaneViewSize(double size)
{
    return std::isfinite(size) && size >= ViewSizeMin && size <= ViewSizeMax ? 1 : 0;
}

// The half-extent that shows hw x hh (world units) in a window whose pixel
// centre is (xoff, yoff): the smaller window dimension decides.
static double FitHalfExtent(const Viewport* vp, double hw, double hh)
{
    // A centre that is not positive counts as 1, so the ratios below never divide by zero. The
    // result is measured along the smaller window dimension: with xoff 400, yoff 300, hw 10 and hh
    // 5 it is max(10 * 300 / 400, 5) = 7.5.
    const double xoff = vp->xoff > 0 ? vp->xoff : 1, yoff = vp->yoff > 0 ? vp->yoff : 1;
    if (yoff < xoff)
        return std::fmax(hw * yoff / xoff, hh);
    return std::fmax(hh * xoff / yoff, hw);
}

int ZoomToBox(Viewport* vp, const WorldBox* box)
{
    if (!vp || !box)
        return 0;
    // Has to run before the target moves, or the undo entry would hold the new view instead of the
    // old one.
    PushViewUndo(vp);
    for (int i = 0; i < 3; i++)
        vp->target[i] = (box->min[i] + box->max[i]) / 2;
    // A box without extent on all three axes, such as a single point, only recentres the view;
    // there is no size to fit.
    if (box->max[0] - box->min[0] < 1e-6 && box->max[1] - box->min[1] < 1e-6 &&
        box->max[2] - box->min[2] < 1e-6) {
        RegenViewport(vp);
        return 1;
    }
    // The target has moved, so the frame is brought up to date before the planes and directions of
    // vp are read below.
    ComputeCameraFrame(vp);
    double corner[8][3];
    // The three low bits of k pick max or min for x, y and z: k = 5 gives max x, min y, max z.
    for (int k = 0; k < 8; k++) {
        corner[k][0] = (k & 1) ? box->max[0] : box->min[0];
        corner[k][1] = (k & 2) ? box->max[1] : box->min[1];
        corner[k][2] = (k & 4) ? box->max[2] : box->min[2];
    }
    if (vp->projection != PERSPECTIVE) {
        // Only the spread of the distances is used, so the position of xplane and yplane along
        // their normals cancels out.
        double x0 = DBL_MAX, x1 = -DBL_MAX, y0 = DBL_MAX, y1 = -DBL_MAX;
        for (const auto& c : corner) {
            const double x = GetPlaneDistance(c, &vp->xplane), y = GetPlaneDistance(c, &vp->yplane);
            x0 = std::fmin(x0, x), x1 = std::fmax(x1, x);
            y0 = std::fmin(y0, y), y1 = std::fmax(y1, y);
        }
        double size = FitHalfExtent(vp, (x1 - x0) / 2, (y1 - y0) / 2);
        if (ZoomExtentsBorder != 0)
            size *= ZoomExtentsBorder;
        // When the size is refused the view keeps its old scale but is still centred on the box.
        if (IsSaneViewSize(size))
            vp->viewplanesize = size;
    } else {
        // These planes pass through the target, which is now the box centre, so the distances are
        // offsets from the centre. zdir points away from the camera, which makes zmin the corner
        // nearest to it.
        PlaneEquation X, Y, Z;
        MakePlaneFromPointNormal(vp->target, vp->xdir, &X);
        MakePlaneFromPointNormal(vp->target, vp->ydir, &Y);
        MakePlaneFromPointNormal(vp->target, vp->zdir, &Z);
        double rx = 0, ry = 0, zmin = DBL_MAX;
        for (const auto& c : corner) {
            rx = std::fmax(rx, std::fabs(GetPlaneDistance(c, &X)));
            ry = std::fmax(ry, std::fabs(GetPlaneDistance(c, &Y)));
            zmin = std::fmin(zmin, GetPlaneDistance(c, &Z));
        }
        const double h = FitHalfExtent(vp, rx, ry);
        if (h > 1e-6 && vp->viewplanesize > 0) {
            // In perspective the visible half-extent grows with depth, viewplanesize per unit. The
            // camera is set back until the box's nearest depth shows h: with h 5, viewplanesize
            // 0.5 and zmin -2 the distance is 5 / 0.5 + 2 = 12, and at depth 10 the half-extent is
            // 5.
            double dist = h / vp->viewplanesize + std::fabs(zmin);
            if (ZoomExtentsPerspBorder != 0)
                dist *= ZoomExtentsPerspBorder;
            if (IsSaneViewSize(dist))
                vp->cameradist = dist;
        }
    }
    RegenViewport(vp);
    return 1;
}

// When get reports no box, the view and its undo list stay untouched.
static int ZoomBoxOf(Viewport* vp, int (*get)(WorldBox*))
{
    WorldBox box;
    if (!vp || !get(&box))
        return 0;
    return ZoomToBox(vp, &box);
}

// The box is gathered once, before the loop, so every viewport is fitted to the same extents.
static int ZoomAll(int (*get)(WorldBox*))
{
    WorldBox box;
    if (!get(&box))
        return 0;
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        ZoomToBox(vp, &box);
    return 1;
}

int ZoomExtentsCommand() { return ZoomBoxOf(ActiveViewport, GetVisibleObjectsBox); }
int ZoomExtentsAllCommand() { return ZoomAll(GetVisibleObjectsBox); }
int ZoomSelectedCommand() { return ZoomBoxOf(ActiveViewport, GetSelectedObjectsBox); }
int ZoomSelectedAllCommand() { return ZoomAll(GetSelectedObjectsBox); }

int ZoomXCommand()
{
    // Offered as the default at the next call; replaced only by a factor that passed the checks
    // below.
    static double last = 1.1;
    double factor = last;
    if (GetNumber("Zoom factor", 1, &factor) != 0 || !ActiveViewport)
        return 0;
    // A factor that is not a positive number would mirror or lose the view.
    if (!(factor > 0) || !std::isfinite(factor))
        return 0;
    Viewport* vp = ActiveViewport;
    // Tests the size the zoom would lead to before anything changes. A factor above 1 enlarges the
    // picture, so it divides: factor 2 on a viewplanesize of 10 gives 5. ZoomByFactor is passed
    // the reciprocal for the same reason.
    if (!IsSaneViewSize((vp->projection == PERSPECTIVE ? vp->cameradist : vp->viewplanesize) /
                        factor))
        return 0;
    last = factor;
    ZoomByFactor(ActiveViewport, 1.0 / factor);
    RegenViewport(ActiveViewport);
    return 1;
}

static int ZoomActive(double factor)
{
    if (!ActiveViewport)
        return 0;
    ZoomByFactor(ActiveViewport, factor);
    RegenViewport(ActiveViewport);
    return 1;
}

int ZoomInCommand() { return ZoomActive(ZoomInFactor); }
int ZoomOutCommand() { return ZoomActive(ZoomOutFactor); }

// ---- the zoom window ----

int AddObjectPointsInRect(Header* h, Viewport* vp, const double* c0, const double* c1,
                          WorldBox* box, const PlaneEquation* planes)
{
    if (!h || !vp || !box)
        return 0;
    // Tests in window pixels with the edges included, so c0 must hold the smaller x and y and c1
    // the larger.
    auto inside = [&](const double* p) {
        double s[2];
        return ProjectWorldPointToWindow(p, s, vp) && s[0] >= c0[0] && s[0] <= c1[0] &&
               s[1] >= c0[1] && s[1] <= c1[1];
    };
    const int point_class = FindClassByName("Point");
    const int spot_class = FindClassByName("Spotlight");
    // The test for a non-negative index keeps an object from matching a class name that was not
    // found.
    if (h->class_index == point_class && point_class >= 0) {
        const double* p = reinterpret_cast<PointObject*>(h)->point;
        if (inside(p))
            AddPointToWorldBox(box, p);
    } else if (h->class_index == spot_class && spot_class >= 0) {
        const auto* s = reinterpret_cast<SpotlightObject*>(h);
        // The outline stores six doubles per segment, the start point and then the end point. Each
        // segment is copied before clipping, so the object keeps its outline and only the part
        // within the view rectangle enlarges the box.
        for (int i = 0; s->outline && i < s->segment_count; i++) {
            WorldSegment seg;
            for (int k = 0; k < 3; k++)
                seg.p0[k] = s->outline[6 * i + k], seg.p1[k] = s->outline[6 * i + 3 + k];
            if (ClipSegmentToViewRect(vp, &seg, planes)) {
                AddPointToWorldBox(box, seg.p0);
                AddPointToWorldBox(box, seg.p1);
            }
        }
    }
    // Control points shown by the object count when they lie inside.
    const ClassRecord* c =
        h->class_index >= 0 && h->class_index < ClassCount ? &ClassTable[h->class_index] : nullptr;
    if (c && c->points_shown && c->get_points && c->points_shown(h)) {
        double* pts = nullptr;
        uint8_t* sel = nullptr;
        int count = 0;
        if (c->get_points(h, &pts, &sel, &count)) {
            for (int i = 0; i < count; i++)
                if (inside(pts + 3 * i))
                    AddPointToWorldBox(box, pts + 3 * i);
            // Arrays are released only after a successful get_points, and only once the points
            // have been added to the box.
            if (c->release_points)
                c->release_points(h, &pts, &sel, &count);
        }
    }
    // The box may already hold points of earlier objects, so 1 means that the box is valid, not
    // that this object added to it.
    return box->valid ? 1 : 0;
}

// Cuts the segment in place, first at the near plane in perspective, then at the four side planes
// if planes is given. It stops at the first plane that leaves nothing, so after a 0 the segment
// should not be used.
int ClipSegmentToViewRect(Viewport* vp, WorldSegment* seg, const PlaneEquation* planes)
{
    if (vp->projection == PERSPECTIVE && !ClipSegmentToPlane(seg, &vp->nearplane))
        return 0;
    for (int i = 0; planes && i < 4; i++)
        if (!ClipSegmentToPlane(seg, &planes[i]))
            return 0;
    return 1;
}

// The zoom window of a parallel view: the rectangle's centre becomes the
// view's centre and its larger relative extent the view's.
static void ZoomParallelWindow(Viewport* vp, const double* a, const double* b)
{
    // This path does not go through ZoomToBox, so it records its own undo entry, before the target
    // moves.
    PushViewUndo(vp);
    RECT r = {0, 0, 0, 0};
    GetClientRect(vp->hwnd, &r);
    const double c[2] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
    // Offset of the rectangle's centre from the window's centre, in pixels. Window y runs down and
    // ydir up, hence the minus below: in an 800 x 600 window the rectangle (500,100)-(700,200)
    // gives (200,-150), and with invscale 0.1 the target moves 20 along xdir and 15 along ydir.
    const double d[2] = {c[0] - r.right / 2.0, c[1] - r.bottom / 2.0};
    const double p = vp->invscale;
    AddScaledVectors2(vp->target, vp->xdir, d[0] * p, vp->ydir, -d[1] * p, vp->target);
    const double u = (b[0] - c[0]) * p, v = (b[1] - c[1]) * p;
    // The same rule as FitHalfExtent: for that rectangle u is 10 and v is 5, so the size becomes
    // max(10 * 300 / 400, 5) = 7.5.
    const double size = vp->yoff >= vp->xoff ? std::fmax(v * vp->xoff / vp->yoff, u)
                                             : std::fmax(u * vp->yoff / vp->xoff, v);
    if (IsSaneViewSize(size))
        vp->viewplanesize = size;
    RegenViewport(vp);
}

static int ZoomPerspectiveWindow(Viewport* vp, const double* a, const double* b)
{
    PlaneEquation planes[4];
    if (!GetViewRectanglePlanes(vp, a, b, planes))
        return 0;
    // The class screen rectangles are compared with this flipped copy, while a and b stay in
    // window coordinates for the point tests.
    double flipped[4] = {a[0], a[1], b[0], b[1]};
    FlipScreenRectAlways(vp, flipped);
    WorldBox box = {};
    box.valid = 0;
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!IsObjectVisible(h) || h->class_index < 0 || h->class_index >= ClassCount)
            continue;
        const ClassRecord* c = &ClassTable[h->class_index];
        double r[4];
        // A cheap rejection by screen rectangle before single points are looked at; classes
        // without screen_rect take no part.
        if (!c->screen_rect || !c->screen_rect(h, vp, r) || IsBox2DDisjoint(r, flipped))
            continue;
        AddObjectPointsInRect(h, vp, a, b, &box, planes);
    }
    // No object point fell inside, so the rectangle's corners are projected onto the construction
    // plane instead. If one corner has no point there, the zoom is given up with the view
    // unchanged.
    if (!box.valid) {
        const double corners[4][2] = {{a[0], a[1]}, {a[0], b[1]}, {b[0], a[1]}, {b[0], b[1]}};
        for (const auto& s : corners) {
            double w[3];
            if (!ScreenToCplanePoint(s, vp, w))
                return 0;
            AddPointToWorldBox(&box, w);
        }
    }
    return ZoomToBox(vp, &box);
}

int ZoomWindow(Viewport* vp, const double* a, const double* b)
{
    // Also refuses corners in the wrong order, since their differences are negative.
    if (!vp || b[0] - a[0] < 2 || b[1] - a[1] < 2)
        return 0;
    if (vp->projection != PERSPECTIVE) {
        ZoomParallelWindow(vp, a, b);
        return 1;
    }
    // A quick-rendered view relies on its depth buffer alone; if no depth lies in the rectangle,
    // the object search is not tried.
    if (vp->QuickRendered)
        return ZoomToDepthRect(vp, a, b);
    return ZoomPerspectiveWindow(vp, a, b);
}

int ZoomWindowCommand()
{
    Viewport* vp = nullptr;
    double a[2], b[2];
    // The first pick also settles which viewport the drag and the zoom work on. A non-zero result
    // from either pick ends the command with the view as it was.
    if (PickViewportPixel("Choose first corner", nullptr, &vp, a) != 0 || !vp)
        return 0;
    ShowPrompt("Choose other corner: ");
    int mode = 0;
    if (DragSelectionRect(vp, a, b, &mode) != 0)
        return 0;
    return ZoomWindow(vp, a, b);
}

// ---- depth buffer points ----

static void DepthPixelPoint(const Viewport* vp, double column, double row, double e, double* out)
{
    // invscale is world units per pixel, in perspective at depth 1, so the offsets are multiplied
    // by e there: 100 columns right of centre at invscale 0.01 is 1 unit, and 20 units at depth
    // 20. Rows count upward along ydir, unlike window pixels.
    const double p = vp->invscale;
    double f = (column - vp->xoff) * p, g = (row - vp->yoff) * p;
    if (vp->projection == PERSPECTIVE)
        f *= e, g *= e;
    AddScaledVectors3(vp->camera, vp->xdir, f, vp->ydir, g, vp->zdir, e, out);
}

static int DepthAt(const Viewport* vp, int column, int row, double* e)
{
    if (!vp->zbuffer || column < 0 || row < 0 || column >= vp->zbwidth || row >= vp->zbheight)
        return 0;
    const uint16_t v = vp->zbuffer[size_t(row) * size_t(vp->zbwidth) + size_t(column)];
    // 0xFFFF marks a pixel without depth, and a zero scale could not be divided by. Otherwise the
    // stored value maps linearly to depth: 1000 with DepthScale 500 and DepthNear 2 gives 4.
    if (v == 0xFFFF || vp->DepthScale == 0)
        return 0;
    *e = v / vp->DepthScale + vp->DepthNear;
    return 1;
}

int GetDepthPoint(Viewport* vp, int column, int row, double* out)
{
    double e;
    if (!vp || !DepthAt(vp, column, row, &e))
        return 0;
    DepthPixelPoint(vp, column, row, e, out);
    return 1;
}

// The rectangle in back-buffer pixels, rounded and clamped into the depth
// buffer; 0 when nothing of it is left.
static int DepthRect(Viewport* vp, const double* c0, const double* c1, int* x0, int* y0, int* x1,
                     int* y1)
{
    double r[4] = {c0[0], c0[1], c1[0], c1[1]};
    FlipScreenRectAlways(vp, r);
    auto clampi = [](int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    // Flipping can swap which corner has the smaller row, so the order is restored with fmin and
    // fmax.
    const int xa = RoundToInt(std::fmin(r[0], r[2])), xb = RoundToInt(std::fmax(r[0], r[2]));
    const int ya = RoundToInt(std::fmin(r[1], r[3])), yb = RoundToInt(std::fmax(r[1], r[3]));
    if (!vp->zbuffer || vp->zbwidth <= 0 || vp->zbheight <= 0)
        return 0;
    *x0 = clampi(xa, vp->zbwidth - 1), *x1 = clampi(xb, vp->zbwidth - 1);
    *y0 = clampi(ya, vp->zbheight - 1), *y1 = clampi(yb, vp->zbheight - 1);
    // A rectangle wholly beside the buffer collapses onto its edge: columns 700 to 900 in a buffer
    // 640 wide both clamp to 639 and are refused. One that is a single column or row is refused
    // too.
    return *x1 - *x0 > 0 && *y1 - *y0 > 0;
}

int GetDepthGrid(Viewport* vp, const double* c0, const double* c1, int step, double** points,
                 int* nx, int* ny, int fill)
{
    *points = nullptr;
    int x0, y0, x1, y1;
    if (!vp || step < 1 || !DepthRect(vp, c0, c1, &x0, &y0, &x1, &y1))
        return 0;
    // Trims the far edges so that the last sample falls exactly on a step: columns 10 to 25 with
    // step 4 end at 22, giving the 4 samples 10, 14, 18 and 22.
    x1 -= (x1 - x0) % step;
    y1 -= (y1 - y0) % step;
    const int cx = (x1 - x0) / step + 1, cy = (y1 - y0) / step + 1;
    // Stored row by row, three doubles per sample. On success the array passes to the caller, who
    // must free it; on failure points stays null and nx and ny are not written.
    auto* pts = static_cast<double*>(std::malloc(sizeof(double) * 3 * size_t(cx) * size_t(cy)));
    if (!pts)
        return 0;
    double deepest = -DBL_MAX;
    int any = 0;
    for (int j = 0; j < cy; j++)
        for (int i = 0; i < cx; i++) {
            double* p = pts + 3 * (size_t(j) * cx + i);
            double e;
            if (DepthAt(vp, x0 + i * step, y0 + j * step, &e)) {
                DepthPixelPoint(vp, x0 + i * step, y0 + j * step, e, p);
                deepest = std::fmax(deepest, e);
                any = 1;
            } else {
                // DBL_MAX in all three coordinates marks a sample without depth; without fill the
                // caller receives these markers and must check for them.
                p[0] = p[1] = p[2] = DBL_MAX;
            }
        }
    if (!any) {
        std::free(pts);
        return 0;
    }
    // Gaps are placed on their own pixel's line of sight at the deepest depth found, so they lie
    // level with the farthest sample. This needs the finished first pass, as deepest is not known
    // earlier.
    if (fill)
        for (int j = 0; j < cy; j++)
            for (int i = 0; i < cx; i++) {
                double* p = pts + 3 * (size_t(j) * cx + i);
                if (p[0] == DBL_MAX && p[1] == DBL_MAX && p[2] == DBL_MAX)
                    DepthPixelPoint(vp, x0 + i * step, y0 + j * step, deepest, p);
            }
    *points = pts;
    *nx = cx;
    *ny = cy;
    return 1;
}

int AddDepthPointsInRect(Viewport* vp, const double* c0, const double* c1, WorldBox* box)
{
    // Reset before the other checks, so the box is invalid after a failure and points from an
    // earlier call are dropped.
    box->valid = 0;
    int x0, y0, x1, y1;
    if (!vp || !DepthRect(vp, c0, c1, &x0, &y0, &x1, &y1))
        return 0;
    // Both ends are included; DepthRect has clamped them to the last valid column and row.
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            double p[3];
            if (GetDepthPoint(vp, x, y, p))
                AddPointToWorldBox(box, p);
        }
    return box->valid ? 1 : 0;
}

int ZoomToDepthRect(Viewport* vp, const double* c0, const double* c1)
{
    WorldBox box = {};
    // Without a single depth value in the rectangle the view is left alone.
    if (!AddDepthPointsInRect(vp, c0, c1, &box))
        return 0;
    ZoomToBox(vp, &box);
    return 1;
}
