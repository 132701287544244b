// projection.cpp: each viewport's camera and projection. The set-up derives
// the camera frame, the pixel scale and offsets and the near plane from the
// view values; the rest maps world points to pixels (and back), classifies
// boxes against the view and snaps points to the construction grid.
#include "display/display.h"

#include <cmath>

#include "platform/win.h"

// Turns a view's target, angles, distance and sizes into a camera frame and planes, then measures
// points against those planes to get pixels. A set-up must run first: it settles the size fields,
// then scale and near limit, then the camera frame, and the mappings in both directions read the
// results. Projected rows depend on the global ScreenYSign, while the screen-to-world routines use
// a fixed direction. Those rebuild a line of sight and meet it with a plane; the grid snaps work
// in the construction plane's own axes.
static double Dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// With a unit normal this is the signed distance from the plane, so the three camera planes give
// view x, view y and depth.
static double PlaneValue(const PlaneEquation& p, const double* point)
{
    return p.a * point[0] + p.b * point[1] + p.c * point[2] + p.d;
}

// The fields that follow from the pixel size alone.
static void SetSizeFields(Viewport* vp)
{
    // The view's centre in pixels, pulled back by 0.01: a 640 by 480 view gives 319.49 and 239.49,
    // and windowsize takes the smaller, 239.49.
    vp->xoff = (vp->width - 1) / 2.0 - 0.01;
    vp->yoff = (vp->height - 1) / 2.0 - 0.01;
    vp->windowsize = vp->xoff < vp->yoff ? vp->xoff : vp->yoff;
    vp->fwidth = vp->width;
    vp->fheight = vp->height;
    vp->portrect[0] = vp->cliprect[0] = 0.0;
    vp->portrect[1] = vp->cliprect[1] = 0.0;
    vp->portrect[2] = vp->cliprect[2] = vp->width - 1;
    vp->portrect[3] = vp->cliprect[3] = vp->height - 1;
}

// Steps shared by both set-ups once the size fields are right.
static void SetScaleAndCamera(Viewport* vp)
{
    // These floors keep both divisions below finite. A view one pixel wide has xoff -0.01, which
    // would otherwise give a negative scale.
    if (vp->viewplanesize < 1e-6)
        vp->viewplanesize = 1e-6;
    if (vp->windowsize < 1e-6)
        vp->windowsize = 1e-6;
    // With windowsize 239.49 and viewplanesize 10 this is 23.949 pixels per unit; in perspective
    // that holds at depth 1.
    vp->scale = vp->windowsize / vp->viewplanesize;
    vp->invscale = vp->viewplanesize / vp->windowsize;
    if (vp->clipdist < 1e-5)
        vp->clipdist = 1e-5;
    // The limit lies just under clipdist and the cutting plane just beyond it, so a point cut on
    // the plane still passes the depth test despite rounding. The floor on clipdist keeps the
    // limit positive, so an accepted depth can be divided by.
    vp->nearlimit = vp->clipdist - 1e-6;
    // The frame must come before the near plane, which is built from camera and zdir.
    ComputeCameraFrame(vp);
    double p[3];
    AddScaledVector(vp->camera, vp->zdir, vp->clipdist + 1e-6, p);
    MakePlaneFromPointNormal(p, vp->zdir, &vp->nearplane);
}

// A new back buffer is requested only when the client size changed, but scale and camera are
// recomputed even at the same size because the view values can change alone. The two matrices are
// not refreshed here.
int SetupViewportProjection(Viewport* vp)
{
    RECT client = {};
    if (!GetClientRect(vp->hwnd, &client))
        return 0;  // no window, nothing to project into
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0)
        return 0;
    if (w != vp->width || h != vp->height) {
        // CreateBackBuffer receives only the viewport, so the new size is stored before the call.
        vp->width = w;
        vp->height = h;
        if (!CreateBackBuffer(vp)) {
            // Without a buffer the size is not taken, so the next set-up
            // tries again.
            vp->width = vp->height = 0;
            return 0;
        }
        SetSizeFields(vp);
    }
    SetScaleAndCamera(vp);
    return 1;
}

int UpdateViewportProjection(Viewport* vp)
{
    SetSizeFields(vp);
    SetScaleAndCamera(vp);
    ComputeViewMatrices(vp);
    return 1;
}

// ComputeViewMatrix reads the global sign, so it is switched between the two calls. A pass that
// was drawing at -1 must set its sign again afterwards.
void ComputeViewMatrices(Viewport* vp)
{
    ScreenYSign = 1.0;
    ComputeViewMatrix(vp, vp->bbmatrix);
    ScreenYSign = -1.0;
    ComputeViewMatrix(vp, vp->wndmatrix);
    ResetScreenYSign();
}

static void RotateAboutZ(double* p, double c, double s)
{
    const double x = p[0] * c - p[1] * s, y = p[0] * s + p[1] * c;
    p[0] = x;
    p[1] = y;
}

static void RotateAboutX(double* p, double c, double s)
{
    const double y = p[1] * c - p[2] * s, z = p[1] * s + p[2] * c;
    p[1] = y;
    p[2] = z;
}

// Rotates the camera position and two points one unit from it as a group, so their differences
// give the screen axes even when cameradist is 0. The order Z, X, Z matters because rotations do
// not commute. With all angles 0 the camera sits at target plus (0, 0, cameradist), xdir is (1, 0,
// 0), ydir (0, 1, 0) and zdir (0, 0, -1), looking back at the target.
void ComputeCameraFrame(Viewport* vp)
{
    double C[3] = {0, 0, vp->cameradist}, X[3] = {1, 0, vp->cameradist},
           Y[3] = {0, 1, vp->cameradist};
    double* pts[3] = {C, X, Y};
    if (vp->Angle1 != 0.0)
        for (double* p : pts)
            RotateAboutZ(p, std::cos(vp->Angle1), std::sin(vp->Angle1));
    if (vp->Angle2 != 0.0)
        for (double* p : pts)
            RotateAboutX(p, std::cos(vp->Angle2), std::sin(vp->Angle2));
    if (vp->Angle3 != 0.0)
        for (double* p : pts)
            RotateAboutZ(p, std::cos(vp->Angle3), std::sin(vp->Angle3));
    SubtractPoints(C, X, vp->xdir);
    NormalizeVector(vp->xdir);
    SubtractPoints(C, Y, vp->ydir);
    NormalizeVector(vp->ydir);
    CrossProduct(vp->ydir, vp->xdir, vp->zdir);
    NormalizeVector(vp->zdir);
    // The rotations were about the world origin, so target is added only now; the directions are
    // differences and do not need it.
    AddVectors(C, vp->target, vp->camera);
    // One unit ahead of the camera, where an offset divided by depth equals the offset itself.
    // ScreenToWorldLine relies on this.
    AddVectors(vp->camera, vp->zdir, vp->vporigin);
    MakePlaneFromPointNormal(vp->camera, vp->xdir, &vp->xplane);
    MakePlaneFromPointNormal(vp->camera, vp->zdir, &vp->zplane);
    MakePlaneFromPointNormal(vp->camera, vp->ydir, &vp->yplane);
}

int ProjectWorldPoint(const double* point, double* out, const Viewport* vp)
{
    double x = PlaneValue(vp->xplane, point), y = PlaneValue(vp->yplane, point);
    if (vp->projection == PERSPECTIVE) {
        const double depth = PlaneValue(vp->zplane, point);
        // Refusing here, before the division, keeps small and negative depths out of it. A
        // parallel view has no such limit and accepts points behind the camera.
        if (depth < vp->nearlimit)
            return 0;
        x *= 1.0 / depth;
        y *= 1.0 / depth;
    }
    y *= ScreenYSign;
    out[0] = vp->scale * x + vp->xoff;
    out[1] = vp->scale * y + vp->yoff;
    return 1;
}

int ProjectWorldPointToWindow(const double* point, double* out, const Viewport* vp)
{
    const double saved = ScreenYSign;
    // The sign is global, so it is put back on failure as well, and a back-buffer pass can call
    // this midway.
    ScreenYSign = -1.0;
    const int ok = ProjectWorldPoint(point, out, vp);
    ScreenYSign = saved;
    return ok;
}

int ProjectWorldPointToPixel(const double* point, ScreenPixel* out, const Viewport* vp)
{
    double s[2];
    if (!ProjectWorldPoint(point, s, vp))
        return 0;
    // Written as "not inside" so that a NaN coordinate is refused too.
    if (!(s[0] >= vp->portrect[0] && s[0] <= vp->portrect[2] && s[1] >= vp->portrect[1] &&
          s[1] <= vp->portrect[3]))
        return 0;
    // In a view 640 wide, 639.0 passes the test above and 639.2 does not, so rounding down cannot
    // yield column 640.
    out->x = int16_t(std::floor(s[0]));
    out->y = int16_t(std::floor(s[1]));
    return 1;
}

int ComputeViewMatrix(Viewport* vp, double* out)
{
    if (vp->projection != PARALLEL && vp->projection != PERSPECTIVE)
        return -1;
    const double s = vp->scale, t = vp->scale * ScreenYSign;
    const PlaneEquation &X = vp->xplane, &Y = vp->yplane, &Z = vp->zplane;
    if (vp->projection == PARALLEL) {
        // w stays 1 in a parallel view, so the pixel offsets go straight into the fourth column.
        const double m[16] = {s * X.a, s * X.b, s * X.c, s * X.d + vp->xoff,
                              t * Y.a, t * Y.b, t * Y.c, t * Y.d + vp->yoff,
                              Z.a,     Z.b,     Z.c,     Z.d,
                              0,       0,       0,       1};
        for (int i = 0; i < 16; i++)
            out[i] = m[i];
    } else {
        // Adding the offsets times the depth row lets the later division by w, which is the depth,
        // restore them: (s*x + xoff*depth) / depth = s*x/depth + xoff. The third row is depth
        // minus clipdist, so it is 0 at the clip distance.
        const double xo = vp->xoff, yo = vp->yoff;
        const double m[16] = {s * X.a + xo * Z.a, s * X.b + xo * Z.b, s * X.c + xo * Z.c,
                              s * X.d + xo * Z.d, t * Y.a + yo * Z.a, t * Y.b + yo * Z.b,
                              t * Y.c + yo * Z.c, t * Y.d + yo * Z.d, Z.a, Z.b, Z.c,
                              Z.d - vp->clipdist, Z.a, Z.b, Z.c, Z.d};
        for (int i = 0; i < 16; i++)
            out[i] = m[i];
    }
    return 0;
}

int ClipBoxToViewport(const Viewport* vp, const WorldBox* box)
{
    // A bit left in all means the eight corners share one outside side, so the box is out of view.
    // Codes 1 and 9 alone leave 1 and return 2; codes 1 and 2 leave 0 and return 1. A box beyond a
    // corner of the view may share no side, so 1 only means it could not be ruled out.
    int all = ~0, any = 0;
    for (int i = 0; i < 8; i++) {
        const double c[3] = {(i & 1) ? box->max[0] : box->min[0],
                             (i & 2) ? box->max[1] : box->min[1],
                             (i & 4) ? box->max[2] : box->min[2]};
        int code = 0;
        double s[2];
        if (vp->projection == PERSPECTIVE && !(PlaneValue(vp->zplane, c) > vp->nearlimit)) {
            // A corner too near has no usable pixel position, so it gets a bit of its own and no
            // side bits.
            code = 16;
        } else if (ProjectWorldPoint(c, s, vp)) {
            if (s[0] < vp->portrect[0]) code |= 1;
            if (s[0] > vp->portrect[2]) code |= 2;
            if (s[1] < vp->portrect[1]) code |= 4;
            if (s[1] > vp->portrect[3]) code |= 8;
        } else {
            code = 16;
        }
        all &= code;
        any |= code;
    }
    if (all != 0)
        return 2;
    return any == 0 ? 0 : 1;
}

// Mirrors about yoff, which is what reversing ScreenYSign does to a projected y; a second call
// restores the point.
void FlipScreenY(const Viewport* vp, double* point)
{
    point[1] = 2 * vp->yoff - point[1];
}

void FlipScreenPoint(const Viewport* vp, double* point)
{
    if (ScreenYSign > 0)
        FlipScreenY(vp, point);
}

void FlipScreenRectAlways(const Viewport* vp, double* rect)
{
    FlipScreenY(vp, rect);
    FlipScreenY(vp, rect + 2);
    // Mirroring reverses the order: with yoff 239.49, rows 10 and 20 become 468.98 and 458.98.
    if (rect[1] > rect[3]) {
        const double t = rect[1];
        rect[1] = rect[3];
        rect[3] = t;
    }
}

void FlipScreenRect(const Viewport* vp, double* rect)
{
    if (ScreenYSign > 0)
        FlipScreenRectAlways(vp, rect);
}

void ScreenToWorldLine(const double* point, const Viewport* vp, LineSpec* out)
{
    const double a = vp->invscale * (point[0] - vp->xoff);
    // Window rows grow downward while ydir points up, hence the minus; ScreenYSign plays no part.
    const double b = -vp->invscale * (point[1] - vp->yoff);
    double P[3];
    AddScaledVectors2(vp->vporigin, vp->ydir, b, vp->xdir, a, P);
    // Perspective sight lines start at the camera and pass through P, with dir not scaled to unit
    // length. Parallel ones start one unit behind P, on the camera plane, and share zdir.
    if (vp->projection == PERSPECTIVE) {
        for (int i = 0; i < 3; i++) {
            out->point[i] = vp->camera[i];
            out->dir[i] = P[i] - vp->camera[i];
        }
    } else {
        for (int i = 0; i < 3; i++) {
            out->point[i] = P[i] - vp->zdir[i];
            out->dir[i] = vp->zdir[i];
        }
    }
}

// The intersection of the line of sight with the plane through `origin`
// with the construction plane's normal.
static int ScreenToPlane(double* out, const double* point, const Viewport* vp,
                         const double* origin)
{
    double n[3];
    CrossProduct(vp->cplane.x, vp->cplane.y, n);
    NormalizeVector(n);
    PlaneEquation plane;
    MakePlaneFromPointNormal(origin, n, &plane);
    LineSpec line;
    ScreenToWorldLine(point, vp, &line);
    // The ray test refuses points behind the camera; a parallel view takes a hit on either side.
    if (vp->projection == PERSPECTIVE)
        return IntersectRayPlane(&plane, &line, out);
    return IntersectLinePlane(&plane, &line, out);
}

int ScreenToCplane(double* out, const double* point, const Viewport* vp)
{
    return ScreenToPlane(out, point, vp, vp->cplane.origin);
}

int ScreenToCplanePoint(const double* point, const Viewport* vp, double* out)
{
    return ScreenToCplane(out, point, vp) == 0 ? 1 : 0;
}

int ScreenToParallelPlane(double* out, const double* point, const Viewport* vp,
                          const double* through)
{
    return ScreenToPlane(out, point, vp, through);
}

// direction must have unit length, because the dot product below serves directly as the parameter.
// Both outputs are written only on success.
int ScreenToLine(double* out, double* t_out, const double* point, Viewport* vp,
                 const double* base, const double* direction)
{
    double v[3];
    SubtractPoints(base, vp->camera, v);
    if (IsZeroVector(v))
        return -3;
    NormalizeVector(v);
    double w[3];
    // w is perpendicular to the line and to the direction towards the camera, so the plane spanned
    // by w and the line faces the camera as squarely as a plane holding that line can.
    CrossProduct(direction, v, w);
    if (IsZeroVector(w))
        return -4;
    NormalizeVector(w);
    // ScreenToCplane reads its plane from the viewport, so the construction plane is borrowed and
    // put back before the result code is examined.
    const AxisFrame saved = vp->cplane;
    for (int i = 0; i < 3; i++) {
        vp->cplane.origin[i] = base[i];
        vp->cplane.x[i] = w[i];
        vp->cplane.y[i] = direction[i];
    }
    double hit[3];
    const int rc = ScreenToCplane(hit, point, vp);
    vp->cplane = saved;
    if (rc == 0) {
        double d[3];
        SubtractPoints(base, hit, d);
        const double t = Dot3(d, direction);
        AddScaledVector(base, direction, t, out);
        if (t_out)
            *t_out = t;
    }
    return rc;
}

// y is not negated, unlike in ScreenToWorldLine, so a larger y moves along +ydir. Passing the same
// point in again would convert it twice.
void ScreenToViewPlanePoint(double* point, const Viewport* vp, double* out)
{
    point[0] = (point[0] - vp->xoff) / vp->scale;
    point[1] = (point[1] - vp->yoff) / vp->scale;
    AddScaledVectors2(vp->vporigin, vp->xdir, point[0], vp->ydir, point[1], out);
}

// Construction-plane coordinates of a point and back.
static void ToCplane(const Viewport* vp, const double* point, double* c, double* n)
{
    // The dot products are true coordinates only if the plane's x and y are perpendicular unit
    // vectors. n is handed back because FromCplane needs it for the return trip.
    CrossProduct(vp->cplane.x, vp->cplane.y, n);
    NormalizeVector(n);
    double d[3];
    SubtractPoints(vp->cplane.origin, point, d);
    c[0] = Dot3(d, vp->cplane.x);
    c[1] = Dot3(d, vp->cplane.y);
    c[2] = Dot3(d, n);
}

static void FromCplane(const Viewport* vp, const double* c, const double* n, double* point)
{
    AddScaledVectors3(vp->cplane.origin, vp->cplane.x, c[0], vp->cplane.y, c[1], n, c[2], point);
}

void SnapToGridAxes(const Viewport* vp, double* point, int snap_x, int snap_y, int snap_z)
{
    double c[3], n[3];
    ToCplane(vp, point, c, n);
    const int flags[3] = {snap_x, snap_y, snap_z};
    for (int i = 0; i < 3; i++)
        if (flags[i])
            c[i] = SnapToMultiple(vp->snapsize, c[i]);
    FromCplane(vp, c, n, point);
}

void SnapToGrid(const Viewport* vp, double* point)
{
    SnapToGridAxes(vp, point, 1, 1, 1);
}

// Moves the point along its line from base to where that line crosses a grid line through the
// nearby grid point. With base (0, 0), point (2.9, 1.2) and grid point (3, 1), the crossings are
// (2.42, 1) and (3, 1.24); the second is closer to the point and wins.
void SnapAlongLineToGrid(const Viewport* vp, const double* base, double* point)
{
    double b[3], n[3], a[3];
    ToCplane(vp, point, b, n);
    ToCplane(vp, base, a, n);
    const double g[2] = {SnapToMultiple(vp->snapsize, b[0]), SnapToMultiple(vp->snapsize, b[1])};
    const double line[4] = {a[0], a[1], b[0], b[1]};
    const double along_x[4] = {g[0], g[1], g[0] + 1, g[1]};
    const double along_y[4] = {g[0], g[1], g[0], g[1] + 1};
    double px[2], py[2];
    const int hx = IntersectLines2D(line, along_x, px);
    const int hy = IntersectLines2D(line, along_y, py);
    const double* hit = nullptr;
    if (hx && hy) {
        const double dx = PointDistanceSquared2D(px, b), dy = PointDistanceSquared2D(py, b);
        hit = dx < dy ? px : py;
    } else if (hx) {
        hit = px;
    } else if (hy) {
        hit = py;
    }
    if (!hit)
        return;
    // b[2] keeps the point's own height above the plane; only the in-plane position is snapped.
    const double c[3] = {hit[0], hit[1], b[2]};
    FromCplane(vp, c, n, point);
}

// The pixel scale follows the shorter side, so shorter sides are matched first and the factor
// shrinks the longer one to fit. A 2:1 view in 1.5:1 gives 1.5 / 2 = 0.75; in an upright target
// its height takes the target's width, so the factor is 1 / 2. The heights and widths used as
// divisors must not be zero.
double ComputeAspectFitFactor(double w1, double h1, double w2, double h2)
{
    const double a = w1 / h1, c = w2 / h2;
    if (w1 >= h1) {
        if (w2 >= h2)
            return c < a ? c / a : 1.0;
        return h1 / w1;
    }
    if (w2 >= h2)
        return w1 / h1;
    return (h2 / w2) < (h1 / w1) ? (h2 / w2) / (h1 / w1) : 1.0;
}
