// ellipse.cpp: ellipse input (centre and two axes, upright, centred on a
// curve), the ellipsoid, arcs continuing a curve's end, the kernel builders
// and the commands "Ellipse", "Ellipsoid", "CArc" and "CArcPt".
#include "commands/commands.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <cmath>
#include <cstring>

// ---- ellipses -------------------------------------------------------------------------

struct EllipseInput {
    EllipseSpec ellipse;
    int valid;
    // Both points are fixed before the preview starts; while it runs, only the cursor and
    // ellipse.ry change.
    double center[3], first[3];
    double cursor[3];
};

static int DrawEllipsePreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const EllipseInput* in = (const EllipseInput*)data;
    DrawEllipse(vp, &in->ellipse, DRAW_WINDOW);
    DrawWorldPoint(vp, in->center, DRAW_WINDOW);
    DrawWorldPoint(vp, in->first, DRAW_WINDOW);
    DrawCursorMarker(vp, in->cursor);
    return 1;
}

// The second radius is the cursor's distance from the centre, whichever side it is on. Below 1e-6
// the ellipse would collapse to a segment, so the preview is erased instead.
static void EllipseFeedback(GETPOINT* gp)
{
    EllipseInput* in = (EllipseInput*)gp->user_data;
    CopyPoint3(in->cursor, gp->point);
    in->ellipse.ry = PointDistance(gp->point, in->center);
    if (in->ellipse.ry >= 1e-6)
        DrawFeedback(gp->viewport, DrawEllipsePreview, in);
    else
        EraseFeedback();
}

// The length along a line from the centre ("Second axis" and the axes on
// a curve), with the ellipse preview: 1 with it, or 0.
static int AskAxisLength(EllipseInput* in, const double* dir, const char* prompt, double* length)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    // Mode 3 works with track_base and track_dir: the point is sought on the line through the
    // centre along dir, which makes its distance from the centre a radius.
    gp.mode = 3;
    CopyPoint3(gp.track_base, in->center);
    CopyPoint3(gp.track_dir, dir);
    gp.prompt = prompt;
    gp.draw_callback = EllipseFeedback;
    gp.user_data = in;
    if (GetPoint(&gp) != GP_POINT) return 0;
    *length = PointDistance(gp.point, in->center);
    // A NaN already fails the comparison; isfinite also turns away an infinite length.
    return *length >= 1e-6 && std::isfinite(*length);
}

// Builds x from the centre to `first` and y from the plane, then asks for the length along y. With
// centre (0,0,0), first (3,0,0) and plane normal (0,0,1), x is (1,0,0), rx is 3 and y is (0,1,0),
// or (0,0,1) when upright. `out` is written only on success.
int GetEllipseSecondAxis(const double* center, const double* first, const AxisFrame* plane,
                         int upright, EllipseSpec* out)
{
    EllipseInput in = {};
    CopyPoint3(in.center, center);
    CopyPoint3(in.first, first);
    EllipseSpec* e = &in.ellipse;
    CopyPoint3(e->frame.origin, center);
    SubtractPoints(center, first, e->frame.x);
    if (!NormalizeVectorOrZero(e->frame.x)) return 0;
    double n[3];
    FrameNormal(plane, n);
    if (upright) {
        // The normal is used as it is, without squaring it against x, so the caller must pass a
        // first axis that lies in the plane.
        CopyPoint3(e->frame.y, n);
    } else {
        // The product is perpendicular to the normal and to x, which keeps y in the plane. It
        // vanishes when the first axis runs along the normal, and then there is no ellipse.
        CrossProduct(n, e->frame.x, e->frame.y);
        if (!NormalizeVectorOrZero(e->frame.y)) return 0;
    }
    e->rx = PointDistance(first, center);
    // The negated test refuses a NaN distance too.
    if (!(e->rx >= 1e-6)) return 0;
    if (!AskAxisLength(&in, e->frame.y, "Second axis", &e->ry)) return 0;
    *out = *e;
    return 1;
}

// A second point in the plane through the first (mode 2) with a rubber
// band: 1 with the point and the plane it was found in.
static int SecondPointInPlane(const double* first, const char* prompt, double* point,
                              AxisFrame* plane)
{
    double pair[6];
    CopyPoint3(pair, first);
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = prompt;
    gp.mode = 2;
    CopyPoint3(gp.plane_point, first);
    gp.has_base = 1;
    CopyPoint3(gp.base, first);
    gp.draw_callback = LineFeedback;
    gp.user_data = pair;
    // Two equal points would leave the first axis without a direction.
    if (GetPoint(&gp) != GP_POINT || PointsEqual(first, gp.point)) return 0;
    // The plane goes back with the point because the second axis is laid out from its normal.
    CopyPoint3(point, gp.point);
    *plane = gp.plane;
    return 1;
}

// Both points come back in one array: pair[0..2] is the centre and pair[3..5] the end of the first
// axis.
static int AxisEllipse(EllipseSpec* out, int upright)
{
    double pair[6];
    AxisFrame plane;
    if (!GetTwoPointLineInPlane(pair, &plane, "Center point", "First axis")) return 0;
    return GetEllipseSecondAxis(pair, pair + 3, &plane, upright, out);
}

int GetAxisEllipse(EllipseSpec* out)
{
    return AxisEllipse(out, 0);
}

int GetVerticalEllipse(EllipseSpec* out)
{
    return AxisEllipse(out, 1);
}

int GetEllipseOnCurve(EllipseSpec* out)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Center point";
    // The near snap helps the pick land on a curve. It is set for this request alone, and not when
    // a snap mode is already on.
    if (GetOsnapMode() == 0) LookupOsnapWord("near", &gp.osnap);
    if (GetPoint(&gp) != GP_POINT) return 0;
    if (!gp.object || !nk_is_a(nk_ob_rec(gp.object), NK_CURVE_ID)) {
        ConsolePrint("Didn't find a curve there.\n");
        return 0;
    }
    AxisFrame frame;
    if (!CurveNormalFrame(gp.object, gp.point, &frame)) return 0;
    EllipseInput in = {};
    // From here on the frame's origin is the centre, not the picked point, so both lengths start
    // where the axes do. in.first waits at the centre until rx is known.
    CopyPoint3(in.center, frame.origin);
    CopyPoint3(in.first, frame.origin);
    in.ellipse.frame = frame;
    // The first axis without a preview of the ellipse yet.
    GETPOINT ga;
    InitGetPoint(&ga);
    ga.mode = 3;
    CopyPoint3(ga.track_base, frame.origin);
    CopyPoint3(ga.track_dir, frame.x);
    ga.prompt = "First Axis";
    if (GetPoint(&ga) != GP_POINT) return 0;
    // A distance has no sign: a pick 2 units to the negative side of x also gives rx 2, and the
    // marker is then set at +2 along x.
    in.ellipse.rx = PointDistance(ga.point, frame.origin);
    if (!(in.ellipse.rx >= 1e-6)) return 0;
    AddScaledVector(frame.origin, frame.x, in.ellipse.rx, in.first);
    // The feedback writes this same ry field while it follows the cursor; the accepted answer
    // overwrites the last preview value.
    if (!AskAxisLength(&in, frame.y, "Second Axis", &in.ellipse.ry)) return 0;
    *out = in.ellipse;
    return 1;
}

int GetEllipse(EllipseSpec* out)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Center point";
    gp.options = "Vertical OnCurve";
    const GetPointResult r = GetPoint(&gp);
    // Options count from 0 in the order of the text above: 0 is Vertical, 1 is OnCurve. Either one
    // starts over with its own centre question.
    if (r == GP_OPTION) return gp.option == 0 ? GetVerticalEllipse(out) : GetEllipseOnCurve(out);
    if (r != GP_POINT) return 0;
    double first[3];
    AxisFrame plane;
    if (!SecondPointInPlane(gp.point, "First axis", first, &plane)) return 0;
    return GetEllipseSecondAxis(gp.point, first, &plane, 0, out);
}

// The radii are turned into axis end points: origin (1,0,0), x (1,0,0) and rx 2 give a1 = (3,0,0).
// a1 is passed again as both start and end, for the full turn. The result is null when no spline
// was made, which EllipseCommand checks.
void* NewEllipseCurve(const EllipseSpec* e)
{
    double a1[3], a2[3];
    AddScaledVector(e->frame.origin, e->frame.x, e->rx, a1);
    AddScaledVector(e->frame.origin, e->frame.y, e->ry, a2);
    NK_SPLINE* bs = nullptr;
    nk_bs_ellipse(e->frame.origin, a1, a2, a1, a1, &bs);
    return bs;
}

int EllipseCommand(void)
{
    EllipseSpec e;
    if (!GetEllipse(&e)) return 0;
    void* ob = NewEllipseCurve(&e);
    if (ob) AddToScene(ob);
    return 1;
}

// ---- the ellipsoid -----------------------------------------------------------------------

struct EllipsoidInput {
    EllipsoidSpec ellipsoid;
    double n[3];
    // The point at the signed height, so the marker stays on the cursor's side although rz has no
    // sign.
    double top[3];
};

static int DrawEllipsoidPreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const EllipsoidInput* in = (const EllipsoidInput*)data;
    DrawEllipsoid(vp, &in->ellipsoid, DRAW_WINDOW);
    DrawWorldPoint(vp, in->ellipsoid.frame.origin, DRAW_WINDOW);
    DrawCursorMarker(vp, in->top);
    return 1;
}

// The third radius from a point: its distance from the ellipse's plane.
static int EllipsoidHeight(EllipsoidInput* in, const double* p)
{
    // For a point 4 units below the plane, d is -4, top lies at origin - 4n and rz is 4.
    const double d = GetPlaneDistancePN(p, in->ellipsoid.frame.origin, in->n);
    AddScaledVector(in->ellipsoid.frame.origin, in->n, d, in->top);
    in->ellipsoid.rz = std::fabs(d);
    return in->ellipsoid.rz >= 1e-6 && std::isfinite(d);
}

static void EllipsoidFeedback(GETPOINT* gp)
{
    EllipsoidInput* in = (EllipsoidInput*)gp->user_data;
    if (EllipsoidHeight(in, gp->point))
        DrawFeedback(gp->viewport, DrawEllipsoidPreview, in);
    else
        EraseFeedback();
}

int GetEllipsoid(EllipsoidSpec* out)
{
    EllipseSpec e;
    if (!GetAxisEllipse(&e)) return 0;
    EllipsoidInput in = {};
    in.ellipsoid.frame = e.frame;
    in.ellipsoid.rx = e.rx;
    in.ellipsoid.ry = e.ry;
    FrameNormal(&e.frame, in.n);
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 3;
    CopyPoint3(gp.track_base, e.frame.origin);
    CopyPoint3(gp.track_dir, in.n);
    gp.prompt = "Height";
    gp.draw_callback = EllipsoidFeedback;
    gp.user_data = &in;
    // The height is worked out again from the answer, because the last feedback may have seen
    // another position than the point finally given.
    if (GetPoint(&gp) != GP_POINT || !EllipsoidHeight(&in, gp.point)) return 0;
    *out = in.ellipsoid;
    return 1;
}

// Stretches a unit sphere at the origin along the world axes, then maps it to the frame. The order
// matters: scaling after the mapping would still act along the world axes and not along the
// frame's own.
void* NewEllipsoidSolid(const EllipsoidSpec* e)
{
    static const double origin[3] = {0, 0, 0};
    NK_SHELL* sh = nk_sh_sphere(origin, 1.0);
    if (!sh) return nullptr;
    // A diagonal matrix: radii 3, 2 and 1 take (1,0,0) to (3,0,0) and (0,1,0) to (0,2,0).
    double r0[4] = {e->rx, 0, 0, 0}, r1[4] = {0, e->ry, 0, 0}, r2[4] = {0, 0, e->rz, 0},
           r3[4] = {0, 0, 0, 1};
    double* rows[4] = {r0, r1, r2, r3};
    void* ob = sh;
    if (nk_xform(ob, rows) != 0) {
        nk_free(&ob);
        return nullptr;
    }
    MapNkObjectToFrame(ob, &e->frame);
    return ob;
}

int EllipsoidCommand(void)
{
    EllipsoidSpec e;
    if (!GetEllipsoid(&e)) return 0;
    void* ob = NewEllipsoidSolid(&e);
    if (ob) AddToScene(ob);
    return 1;
}

// ---- arcs continuing a curve -----------------------------------------------------------------

// The end point of the curve and the unit tangent there pointing away from
// the curve: 1, or 0.
static int CurveEndAndTangent(void* curve, int end, double* E0, double* T)
{
    const double t = end ? GetCurveDomainEnd(curve) : GetCurveDomainStart(curve);
    if (!CurvePointAt(curve, t, E0) || nk_tan1(t, curve, T) < 0) return 0;
    // The tangent follows the parameter, so at the start it points into the curve. For a line from
    // (0,0,0) to (5,0,0) the start tangent (1,0,0) becomes (-1,0,0).
    if (!end) NegateVector(T);
    return NormalizeVectorOrZero(T);
}

struct CenterInput {
    double E0[3], T[3];
    double center[3];  // the last centre candidate
    double side;       // its signed distance along the perpendicular
    double cursor[3];
    int valid;
};

static int DrawArcCenterPreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const CenterInput* in = (const CenterInput*)data;
    WorldSegment seg;
    CopyPoint3(seg.p0, in->E0);
    CopyPoint3(seg.p1, in->center);
    DrawWorldLine(vp, &seg, DRAW_WINDOW);
    DrawWorldPoint(vp, in->E0, DRAW_WINDOW);
    DrawCursorMarker(vp, in->center);
    return 1;
}

// The perpendicular of the tangent in the plane with normal n: 1, or 0.
static int Perpendicular(const double* T, const double* n, double* D)
{
    // The product vanishes when the tangent runs along n, as in a view straight down the tangent.
    CrossProduct(T, n, D);
    return NormalizeVectorOrZero(D);
}

// Drops the cursor onto the perpendicular through E0, since a centre there makes the arc tangent
// to the curve. GetContinuationArc reads the stored `side` when a number is typed.
static void ArcCenterFeedback(GETPOINT* gp)
{
    CenterInput* in = (CenterInput*)gp->user_data;
    const AxisFrame plane = PlaneOfPick(gp);
    double n[3], D[3];
    FrameNormal(&plane, n);
    if (!Perpendicular(in->T, n, D)) {
        EraseFeedback();
        return;
    }
    // With E0 at the origin, T (1,0,0) and n (0,0,1), D is (0,-1,0), so a cursor at (5,-2,0) gives
    // side 2 and centre (0,-2,0).
    in->side = GetPlaneDistancePN(gp->point, in->E0, D);
    AddScaledVector(in->E0, D, in->side, in->center);
    DrawFeedback(gp->viewport, DrawArcCenterPreview, in);
}

void* GetContinuationArc(void* curve, int end)
{
    CenterInput in = {};
    if (!CurveEndAndTangent(curve, end, in.E0, in.T)) return nullptr;
    const double t = end ? GetCurveDomainEnd(curve) : GetCurveDomainStart(curve);
    CircleSpec osculating;
    const bool has_default = GetCurvatureCircle(curve, t, &osculating) == 1;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 2;
    CopyPoint3(gp.plane_point, in.E0);
    gp.flags |= GPF_NUMBER;
    gp.prompt = "Center of arc or distance";
    if (has_default) gp.options = "DefaultCenter";
    gp.draw_callback = ArcCenterFeedback;
    gp.user_data = &in;
    const GetPointResult r = GetPoint(&gp);
    double center[3];
    AxisFrame plane;
    // The centre of the curvature circle lets the arc go on with the bend the curve has at its
    // end.
    if (r == GP_OPTION && has_default) {
        CopyPoint3(center, osculating.frame.origin);
        plane = osculating.frame;
    } else if (r == GP_POINT || r == GP_NUMBER) {
        // A typed distance has no plane of its own: the construction plane
        // of the viewport the question was answered in.
        const AxisFrame picked = r == GP_NUMBER ? PlaneOfPick(&gp) : gp.plane;
        double n[3], D[3];
        FrameNormal(&picked, n);
        if (!Perpendicular(in.T, n, D)) {
            ConsolePrint("Can't find a perpendicular for that viewport.\n");
            return nullptr;
        }
        double x;
        // The number gives the size and the last cursor position the side: with side -3, typing 5
        // or -5 gives x = -5. If no feedback has run yet, side is 0 and x is not negative.
        if (r == GP_NUMBER)
            x = in.side < 0 ? -std::fabs(gp.number) : std::fabs(gp.number);
        else
            x = GetPlaneDistancePN(gp.point, in.E0, D);
        if (!std::isfinite(x)) return nullptr;
        AddScaledVector(in.E0, D, x, center);
        // Tangent and perpendicular span the plane, so it holds both E0 and the centre. Its origin
        // is E0, not the centre.
        CopyPoint3(plane.origin, in.E0);
        CopyPoint3(plane.x, in.T);
        CopyPoint3(plane.y, D);
    } else {
        return nullptr;
    }
    ArcSpec arc;
    if (!GetArcEnd(center, in.E0, &plane, &arc)) return nullptr;
    return NewArcCurve(&arc);
}

struct ArcToPointInput {
    ArcSpec arc;
    // dir is a point, E0 + T, one unit along the tangent; it is not a direction vector.
    double E0[3], T[3], dir[3];
    double cursor[3];
};

static int DrawArcToPointPreview(Viewport* vp, void* data)
{
    const ArcToPointInput* in = (const ArcToPointInput*)data;
    DrawArc(vp, &in->arc, DRAW_WINDOW);
    DrawWorldPoint(vp, in->E0, DRAW_WINDOW);
    DrawCursorMarker(vp, in->cursor);
    return 1;
}

static void ArcToPointFeedback(GETPOINT* gp)
{
    ArcToPointInput* in = (ArcToPointInput*)gp->user_data;
    CopyPoint3(in->cursor, gp->point);
    if (ArcFromStartEndDirection(in->E0, gp->point, in->dir, &in->arc))
        DrawFeedback(gp->viewport, DrawArcToPointPreview, in);
    else
        EraseFeedback();
}

void* GetContinuationArcToPoint(void* curve, int end)
{
    ArcToPointInput in = {};
    if (!CurveEndAndTangent(curve, end, in.E0, in.T)) return nullptr;
    AddVectors(in.E0, in.T, in.dir);
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Choose endpoint of arc";
    gp.has_base = 1;
    CopyPoint3(gp.base, in.E0);
    gp.draw_callback = ArcToPointFeedback;
    gp.user_data = &in;
    if (GetPoint(&gp) != GP_POINT) return nullptr;
    ArcSpec arc;
    // Computed anew from the answer, not taken from the previewed arc in `in`.
    if (!ArcFromStartEndDirection(in.E0, gp.point, in.dir, &arc)) return nullptr;
    return NewArcCurve(&arc);
}

// "CArc" and "CArcPt": a curve to continue, then the arc from its nearer end.
static int ContinueCurve(void* (*input)(void*, int))
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose a curve to continue";
    go.kind = 1;
    if (GetObj(&go) != GP_POINT || !go.object) return 0;
    if (IsNkCurveClosed(go.object)) {
        ConsolePrint("Can't continue from a closed curve.\n");
        ClearAllHighlights();
        UpdateDisplay();
        return 0;
    }
    const int end = IsNearCurveEnd(go.object, go.point) ? 1 : 0;
    // A cancelled or failed input gives null here; the highlights are cleared and the display
    // updated all the same.
    void* arc = input(go.object, end);
    ClearAllHighlights();
    if (arc) AddToScene(arc);
    UpdateDisplay();
    return 1;
}

int CArcCommand(void)
{
    return ContinueCurve(GetContinuationArc);
}

int CArcPtCommand(void)
{
    return ContinueCurve(GetContinuationArcToPoint);
}
