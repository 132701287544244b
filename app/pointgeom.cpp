// pointgeom.cpp: how a mouse position, a typed token or an arm point
// becomes the candidate of a point request in each constraint mode, the
// snaps, ortho and grid steps applied to it, and the default feedback.
#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <cmath>
#include <cstring>

// Turns pointer input into the candidate point held in a GETPOINT request. ComputeMousePoint lets
// the request's callback answer first, then dispatches on the mode; the handlers for modes 0 to 6
// try an object snap through SnapStep, and otherwise cut the line of sight with a plane or line
// and apply grid or ortho steps. ParseTypedPoint fills the same request from a typed token, and
// StartElevator switches a mode 0 request to mode 5. Where another working plane is needed, the
// viewport's cplane is swapped for the length of a call, so nothing else may read that viewport
// meanwhile.
enum { SNAP_TOLERANCE_PIXELS = 50 };

static void Copy3(double* to, const double* from)
{
    memcpy(to, from, 3 * sizeof(double));
}

// Rejects NaN as well as infinities. ApplyDistanceConstraint and ParseTypedPoint ask before
// writing gp->point, so an overflowed result leaves the earlier candidate in place.
int IsFinitePoint(const double* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

static bool IsCurve(void* ob)
{
    return ob && nk_is_a(nk_ob_rec(ob), NK_CURVE_ID);
}

static bool IsFace(void* ob)
{
    return ob && nk_is_a(nk_ob_rec(ob), NK_FACE_ID);
}

// Runs one plane intersection with the viewport's construction plane
// replaced by `frame`, restoring it before returning.
static int ScreenToFrame(GETPOINT* gp, const AxisFrame* frame)
{
    Viewport* vp = gp->viewport;
    // The copy goes back whatever the return code, because callers go on using vp->cplane, for
    // instance as the frame for OrthoStep.
    const AxisFrame saved = vp->cplane;
    vp->cplane = *frame;
    const int rc = ScreenToCplane(gp->point, gp->screen, vp);
    vp->cplane = saved;
    return rc;
}

// The persistent snap stands in for the request's one-shot snap when it
// has none.
static int SnapStep(GETPOINT* gp)
{
    if (gp->osnap) return SnapByMode(gp);
    if (!OsnapMode) return 0;
    // SnapByMode looks only at gp->osnap, so the persistent mode is lent to it for one call. Left
    // in place, it would count as a one-shot snap and outlast a change of OsnapMode.
    gp->osnap = OsnapMode;
    const int found = SnapByMode(gp);
    gp->osnap = 0;
    return found;
}

// Ortho: onto the nearest ray from the base at a multiple of OrthoAngle,
// then along it to the nearest grid line when grid snap is on.
static void OrthoStep(GETPOINT* gp, const AxisFrame* frame)
{
    // The turn comes first: SnapAlongLineToGrid works along the line from the base to the point,
    // which must already have its final direction.
    SnapPointToAngle(gp->point, gp->base, OrthoAngle, frame);
    if (GridSnapOn) SnapAlongLineToGrid(gp->viewport, gp->base, gp->point);
}

// The grid step in a frame other than the construction plane.
static void GridStepInFrame(GETPOINT* gp, const AxisFrame* frame)
{
    if (!GridSnapOn) return;
    Viewport* vp = gp->viewport;
    const AxisFrame saved = vp->cplane;
    vp->cplane = *frame;
    SnapToGrid(vp, gp->point);
    vp->cplane = saved;
}

// Clears the drawn feedback when no plane point was found; a zero code does nothing. In "return
// FailedCplane(rc), rc" the comma operator runs the erase and then returns the code.
static void FailedCplane(int rc)
{
    if (rc) EraseFeedback();
}

// Mode 0 tries the object snap, then ortho, then the plain plane hit with its grid step. A snapped
// point skips ortho and grid, and keeps its height off the construction plane unless
// ProjectOsnapOn is set.
static int ModeZero(GETPOINT* gp, int ortho)
{
    Viewport* vp = gp->viewport;
    if (SnapStep(gp)) {
        if (ProjectOsnapOn) {
            ProjectPointToFramePlane(gp->point, &vp->cplane);
            // The projected point need no longer lie on the snapped object, so the object is
            // dropped.
            gp->object = nullptr;
        }
        return 0;
    }
    if (ortho && gp->has_base) {
        // The plane is moved through the base so that base and candidate share it: with the base 5
        // above the construction plane, the sight line is cut at height 5 too. Only the origin
        // differs, so the axes still agree with the cplane given to OrthoStep.
        AxisFrame through = vp->cplane;
        Copy3(through.origin, gp->base);
        const int rc = ScreenToFrame(gp, &through);
        if (rc) return FailedCplane(rc), rc;
        OrthoStep(gp, &vp->cplane);
        return 0;
    }
    const int rc = ScreenToCplane(gp->point, gp->screen, vp);
    if (rc) return FailedCplane(rc), rc;
    if (GridSnapOn) SnapToGrid(vp, gp->point);
    return 0;
}

// Mode 1 holds the point on the construction plane. The closing projection runs for every branch
// that yields a point, flattening a snap off the plane as well as an ortho result measured from a
// base off it.
static int ModeOne(GETPOINT* gp, int ortho)
{
    Viewport* vp = gp->viewport;
    if (!SnapStep(gp)) {
        const int rc = ScreenToCplane(gp->point, gp->screen, vp);
        if (rc) return FailedCplane(rc), rc;
        if (ortho && gp->has_base)
            OrthoStep(gp, &vp->cplane);
        else if (GridSnapOn)
            SnapToGrid(vp, gp->point);
    }
    ProjectPointToFramePlane(gp->point, &vp->cplane);
    return 0;
}

// Modes 2 and 6: the working plane is `plane`.
static int ModeSix(GETPOINT* gp, int ortho)
{
    Viewport* vp = gp->viewport;
    if (SnapStep(gp)) {
        ProjectPointToFramePlane(gp->point, &gp->plane);
        return 0;
    }
    int rc = ScreenToFrame(gp, &gp->plane);
    if (rc == MP_BEHIND) return rc;
    if (rc == MP_PARALLEL) {
        // The view looks along the plane: the nearest point of its x axis
        // line, else of its y axis line.
        rc = ScreenToLine(gp->point, nullptr, gp->screen, vp, gp->plane.origin, gp->plane.x);
        // The y axis line is tried only when the x axis line fails, as it can when the sight line
        // runs along x.
        if (rc) rc = ScreenToLine(gp->point, nullptr, gp->screen, vp, gp->plane.origin, gp->plane.y);
        if (rc) return rc;
    }
    if (ortho && gp->has_base)
        OrthoStep(gp, &gp->plane);
    else
        GridStepInFrame(gp, &gp->plane);
    // Projects again after the steps, since an ortho step from a base off the plane could
    // otherwise carry the point away from it.
    ProjectPointToFramePlane(gp->point, &gp->plane);
    return 0;
}

static void SetTrackLine(const double* from, const double* to)
{
    Copy3(TrackLine.p0, from);
    Copy3(TrackLine.p1, to);
}

// Mode 3 holds the point on the line from track_base along track_dir: the input is reduced to a
// signed distance d and the point rebuilt from it. With track_base (1, 0, 0), track_dir (0, 0, 1)
// and a snap at (4, 2, 7), d is 7 and the point becomes (1, 0, 7).
static int ModeThree(GETPOINT* gp)
{
    Viewport* vp = gp->viewport;
    double d;
    const int snapped = SnapStep(gp);
    if (snapped) {
        d = GetPlaneDistancePN(gp->point, gp->track_base, gp->track_dir);
    } else {
        double on[3];
        if (ScreenToLine(on, &d, gp->screen, vp, gp->track_base, gp->track_dir) != 0) {
            // The line runs towards the camera: measure in the plane through
            // its start parallel to the construction plane.
            double hit[3];
            if (ScreenToParallelPlane(hit, gp->screen, vp, gp->track_base) != 0)
                return MP_PARALLEL;
            d = PointDistance(gp->track_base, hit);
        }
    }
    // Tested before the grid step, so a slightly negative d is refused rather than rounded to 0.
    // The plane fallback above yields a length, which this test cannot reject.
    if (gp->forward_only && d < 0) return MP_BACKWARD;
    // A snapped distance stays exact; rounding it would move the point off the position snapped
    // to.
    if (!snapped && GridSnapOn) d = SnapToMultiple(vp->snapsize, d);
    AddScaledVector(gp->track_base, gp->track_dir, d, gp->point);
    gp->track_distance = d;
    SetTrackLine(gp->track_base, gp->point);
    return 0;
}

// Mode 4 keeps the point at the fixed track_distance along track_dir from a foot on the
// construction plane. With the plane at z = 0, track_dir (0, 0, 1) and distance 3, the sight line
// is cut at z = 3; a hit at (2, 5, 3) gives the foot (2, 5, 0), which becomes track_base.
static int ModeFour(GETPOINT* gp)
{
    Viewport* vp = gp->viewport;
    double foot[3];
    if (SnapStep(gp)) {
        Copy3(foot, gp->point);
        ProjectPointToFramePlane(foot, &vp->cplane);
        AddScaledVector(foot, gp->track_dir, gp->track_distance, gp->point);
    } else {
        AxisFrame raised = vp->cplane;
        AddScaledVector(raised.origin, gp->track_dir, gp->track_distance, raised.origin);
        const int rc = ScreenToFrame(gp, &raised);
        if (rc) return FailedCplane(rc), rc;
        if (GridSnapOn) {
            const AxisFrame saved = vp->cplane;
            vp->cplane = raised;
            // Only two axes are snapped, because a shift along the third would upset the height
            // from which the foot is worked back.
            SnapToGridAxes(vp, gp->point, 1, 1, 0);
            vp->cplane = saved;
        }
        AddScaledVector(gp->point, gp->track_dir, -gp->track_distance, foot);
    }
    SetTrackLine(foot, gp->point);
    Copy3(gp->track_base, foot);
    return 0;
}

static int ModeFive(GETPOINT* gp)
{
    Viewport* vp = gp->viewport;
    if (!SnapStep(gp)) {
        double c[3], w[3];
        SubtractPoints(gp->track_base, vp->camera, c);
        // w is at right angles to both the elevator and the direction to the camera. With
        // track_dir (0, 0, 1) and c = (0, -10, 0), w is (10, 0, 0), so the plane spans x and z and
        // faces the camera.
        CrossProduct(gp->track_dir, c, w);
        // c is zero when the camera sits at the base, and w when it lies on the elevator's line.
        // Neither gives a facing plane, and this must be known before w is normalized.
        if (IsZeroVector(c) || IsZeroVector(w)) return MP_PARALLEL;
        NormalizeVector(w);
        // The plane through the elevator that faces the viewer.
        AxisFrame facing;
        Copy3(facing.origin, gp->track_base);
        Copy3(facing.x, w);
        Copy3(facing.y, gp->track_dir);
        const int rc = ScreenToFrame(gp, &facing);
        if (rc) return FailedCplane(rc), rc;
        GridStepInFrame(gp, &facing);
    }
    // Only the height along track_dir is kept, negative below the base; any sideways offset of the
    // hit or snap is dropped.
    const double d = GetPlaneDistancePN(gp->point, gp->track_base, gp->track_dir);
    AddScaledVector(gp->track_base, gp->track_dir, d, gp->point);
    gp->track_distance = d;
    SetTrackLine(gp->track_base, gp->point);
    return 0;
}

// Mode 7 keeps to the curve or face already in gp->object; any other object, or none, gives
// MP_INVALID. It bypasses SnapStep, so OsnapMode has no effect here.
static int ModeSeven(GETPOINT* gp)
{
    if (IsCurve(gp->object)) return SnapOnCurve(gp) ? 0 : MP_MISSED;
    if (!IsFace(gp->object)) return MP_INVALID;
    // A failed face snap is not an error: the line of sight is tried next.
    if (gp->osnap && SnapOnFace(gp)) return 0;
    LineSpec sight;
    ScreenToWorldLine(gp->screen, gp->viewport, &sight);
    if (!NormalizeVectorOrZero(sight.dir)) return MP_MISSED;
    double uv[2], hit[3];
    if (!gp->ray_context || !nk_srf_ray_hit(sight.point, sight.dir, 0, gp->ray_context, nullptr, uv,
                                            hit))
        return MP_MISSED;
    Copy3(gp->point, hit);
    gp->face_uv[0] = uv[0];
    gp->face_uv[1] = uv[1];
    return 0;
}

int ComputeMousePoint(GETPOINT* gp, int ortho)
{
    // A nonzero answer means the callback settled the point itself. The viewport and mode checks
    // are skipped and success is returned.
    if (gp->mouse_callback && gp->mouse_callback(gp)) return 0;
    Viewport* vp = gp->viewport;
    if (!vp || gp->mode < 0 || gp->mode > 7) return MP_INVALID;
    // The plane reported with the point: the active viewport's
    // construction plane, except for the working planes of modes 2 and 6.
    if (gp->mode != 6 && gp->mode != 2) gp->plane = (ActiveViewport ? ActiveViewport : vp)->cplane;
    switch (gp->mode) {
    case 0:
        return ModeZero(gp, ortho);
    case 1:
        return ModeOne(gp, ortho);
    case 2:
        // Rebuilt on each call, so mode 2 follows changes of the construction plane, whereas mode
        // 6 uses gp->plane as the request holds it.
        gp->plane = vp->cplane;
        MoveFrameToPoint(&gp->plane, gp->plane_point);
        return ModeSix(gp, ortho);
    case 3:
        return ModeThree(gp);
    case 4:
        return ModeFour(gp);
    case 5:
        return ModeFive(gp);
    case 6:
        return ModeSix(gp, ortho);
    default:
        return ModeSeven(gp);
    }
}

// Runs the finder chosen by gp->osnap and writes the point only on a find. Codes outside 1 to 9
// return 0, as do tangent and perpendicular snaps without a base.
int SnapByMode(GETPOINT* gp)
{
    Viewport* vp = gp->viewport;
    if (!vp) return 0;
    double s[2] = {gp->screen[0], gp->screen[1]};
    // Flips a copy, because gp->screen must keep its orientation for the plane and line
    // intersections.
    FlipScreenPoint(vp, s);
    const double tol = SNAP_TOLERANCE_PIXELS;
    double p[3];
    void* ob = nullptr;
    int found = 0;
    switch (gp->osnap) {
    case 1: found = SnapToEnd(s, tol, p, vp, &ob); break;
    case 2: found = SnapToMidpoint(s, tol, p, vp, &ob); break;
    case 3: found = SnapToKnot(s, tol, p, vp, &ob); break;
    case 4: found = SnapToPoint(s, tol, p, vp); break;
    case 5: found = SnapToIntersection(s, tol, p, vp, &ob); break;
    case 6: found = SnapToNear(s, tol, p, vp, &ob); break;
    case 7: found = SnapToCenter(s, tol, p, vp); break;
    case 8:
        if (gp->has_base) found = SnapTangentTo(s, tol, p, vp, gp->base, &ob);
        break;
    case 9:
        if (gp->has_base) found = SnapPerpendicularTo(s, tol, p, vp, gp->base, &ob);
        break;
    default: break;
    }
    if (!found) return 0;
    Copy3(gp->point, p);
    // The finders for 4 and 7 report no object, so ob is still null and copying it would wipe the
    // one in the request.
    if (gp->osnap != 4 && gp->osnap != 7) gp->object = ob;
    return 1;
}

int SnapOnCurve(GETPOINT* gp)
{
    Viewport* vp = gp->viewport;
    if (!vp) return 0;
    double s[2] = {gp->screen[0], gp->screen[1]};
    FlipScreenPoint(vp, s);
    typedef int (*OnCurveFinder)(void*, const double*, double, Viewport*, double*, double*);
    static const OnCurveFinder finders[] = {SnapOnCurveNear, SnapOnCurveEnd, SnapOnCurveMidpoint,
                                            SnapOnCurveKnot, SnapOnCurvePoint,
                                            SnapOnCurveIntersection};
    // Codes 1 to 5 index the table directly, so 3 picks SnapOnCurveKnot; any other code takes
    // entry 0, SnapOnCurveNear.
    const OnCurveFinder find = gp->osnap >= 1 && gp->osnap <= 5 ? finders[gp->osnap] : finders[0];
    double p[3], t;
    if (!find(gp->object, s, SNAP_TOLERANCE_PIXELS, vp, p, &t)) return 0;
    Copy3(gp->point, p);
    gp->curve_t = t;
    return 1;
}

// Snaps as usual, then takes the snapped point's parameters on the face's surface and evaluates
// the surface there, so point and face_uv agree. A 0 return can leave the raw snap in gp->point,
// so the caller must compute the point anew, as ModeSeven does.
int SnapOnFace(GETPOINT* gp)
{
    void* face = gp->object;
    const int snapped = SnapByMode(gp);
    // SnapByMode may have put the snapped object here; the face is restored before any return,
    // since mode 7 depends on it.
    gp->object = face;
    if (!snapped || !IsFace(face)) return 0;
    NK_SURFACE* srf = ((NK_FACE*)face)->srf;
    double uv[2], p[3];
    if (nk_srf_pt_param(srf, gp->point, 0, uv) != 0) return 0;
    if (nk_eval2_0(uv[0], uv[1], srf, p) < 0) return 0;
    gp->face_uv[0] = uv[0];
    gp->face_uv[1] = uv[1];
    Copy3(gp->point, p);
    return 1;
}

// Moves the candidate to gp->distance from the base, keeping its direction. With base (0, 0, 0),
// point (3, 4, 0) and distance 10, len is 5 and the point becomes (6, 8, 0). Returns 1 with the
// point untouched when there is no positive distance or no base, and 0 when the point coincides
// with the base or the result is not finite.
int ApplyDistanceConstraint(GETPOINT* gp)
{
    if (!(gp->distance > 0) || !gp->has_base) return 1;
    double v[3];
    SubtractPoints(gp->base, gp->point, v);
    if (IsZeroVector(v)) return 0;
    // hypot keeps the direction of far-apart points whose squared
    // distance would overflow.
    const double len = std::hypot(v[0], v[1], v[2]);
    double p[3];
    for (int i = 0; i < 3; i++) p[i] = gp->base[i] + gp->distance * (v[i] / len);
    if (!IsFinitePoint(p)) return 0;
    Copy3(gp->point, p);
    return 1;
}

// Which typed forms each mode takes: plain and relative two-number and
// polar forms, three numbers, and relative three numbers.
static bool TakesPlaneForms(int mode)
{
    return mode == 0 || mode == 1 || mode == 2 || mode == 6;
}

// Reads a token in the active viewport; a leading '@' measures from the base or, without one, from
// the last picked point. The point changes only on success, but gp->plane may already be set when
// a later test returns 0.
int ParseTypedPoint(GETPOINT* gp, const char* token)
{
    if (!token || !*token || !ActiveViewport) return 0;
    const int mode = gp->mode;
    const bool relative = token[0] == '@';
    const char* text = relative ? token + 1 : token;
    double c[3] = {0, 0, 0};
    double a = 0, d = 0;
    bool three = false;
    if (ParsePoint2(text, c)) {
    } else if (ParsePolar(text, &a, &d)) {
        // Degrees to radians: angle 90 with distance 5 gives about (0, 5).
        a *= 0.017453292519943295;
        c[0] = d * std::cos(a);
        c[1] = d * std::sin(a);
    } else if (ParsePoint3(text, c)) {
        three = true;
        // Three relative numbers pass in mode 0 only; the other plane modes could be led off their
        // plane by the third.
        if (relative ? mode != 0 : !TakesPlaneForms(mode)) return 0;
    } else {
        return 0;
    }
    if (!TakesPlaneForms(mode)) return 0;
    if (mode == 0 || mode == 1) gp->plane = ActiveViewport->cplane;
    if (mode == 2) {
        gp->plane = ActiveViewport->cplane;
        MoveFrameToPoint(&gp->plane, gp->plane_point);
    }
    const AxisFrame* f = &gp->plane;
    double n[3];
    if (!GetFrameZAxis(f, n)) return 0;
    double origin[3];
    if (relative) {
        if (gp->has_base)
            Copy3(origin, gp->base);
        else
            GetLastPickedPoint(origin);
    } else if (mode == 2) {
        // Coordinates in the construction plane itself, moved into the
        // working plane through the plane point: "2,2,0.6" is the point of
        // the construction plane's (2, 2, 0.6), not 0.6 above the plane point.
        Copy3(origin, ActiveViewport->cplane.origin);
    } else {
        Copy3(origin, f->origin);
    }
    double p[3];
    AddScaledVectors3(origin, f->x, c[0], f->y, c[1], n, c[2], p);
    if (mode == 2) ProjectPointToFramePlane(p, f);
    // Three numbers in modes 1 and 6 must give a point of the working plane.
    if (three && !relative && (mode == 1 || mode == 6) && !ArePointsOnFramePlane(p, 1, f))
        return 0;
    if (!IsFinitePoint(p)) return 0;
    Copy3(gp->point, p);
    gp->screen[0] = gp->screen[1] = 0;
    gp->typed = 1;
    gp->viewport = ActiveViewport;
    gp->object = nullptr;
    return 1;
}

// Makes the current mode 0 point the foot of an elevator, so that later ComputeMousePoint calls
// run mode 5 along the plane's normal. Clearing osnap keeps the one-shot snap from acting on the
// height too; OsnapMode still applies.
void StartElevator(GETPOINT* gp)
{
    if (gp->mode != 0 || !gp->viewport) return;
    gp->plane = gp->viewport->cplane;
    GetFrameZAxis(&gp->plane, gp->track_dir);
    gp->track_distance = 0;
    Copy3(gp->track_base, gp->point);
    gp->mode = 5;
    gp->osnap = 0;
}

// Puts a point from any source back under its mode's constraint. Modes 0, 4 and 7 leave it as it
// is; modes 3 and 5 drop it onto the track line without updating track_distance.
void ProjectPointByMode(GETPOINT* gp)
{
    Viewport* vp = gp->viewport;
    switch (gp->mode) {
    case 1:
        if (!vp) return;
        gp->plane = vp->cplane;
        ProjectPointToFramePlane(gp->point, &gp->plane);
        break;
    case 2:
        if (!ActiveViewport) return;
        gp->plane = ActiveViewport->cplane;
        MoveFrameToPoint(&gp->plane, gp->plane_point);
        ProjectPointToFramePlane(gp->point, &gp->plane);
        break;
    case 6:
        ProjectPointToFramePlane(gp->point, &gp->plane);
        break;
    case 3:
    case 5: {
        const double d = GetPlaneDistancePN(gp->point, gp->track_base, gp->track_dir);
        AddScaledVector(gp->track_base, gp->track_dir, d, gp->point);
        if (vp) gp->plane = vp->cplane;
        break;
    }
    default:
        break;
    }
}

static void ZeroGuides(GETPOINT* gp)
{
    memset(gp->perp_guide, 0, sizeof gp->perp_guide);
    memset(gp->tangent_guide, 0, sizeof gp->tangent_guide);
}

// Needs curve_t and point from an earlier SnapOnCurve, as the tangent is taken at curve_t and the
// guides run through the point.
void UpdateCurveGuides(GETPOINT* gp)
{
    if (gp->mode != 7 || !IsCurve(gp->object) || !gp->viewport) return;
    Viewport* vp = gp->viewport;
    // Half the guide's length, at least 10000: a viewplanesize of 50 gives 500 and is raised,
    // while 2000 gives 20000.
    double L = 10.0 * vp->viewplanesize;
    if (L < 10000.0) L = 10000.0;
    double P[3], T[3], K[3];
    if (nk_tan_crvtr1(gp->curve_t, gp->object, 1, P, T, K) < 0 || !NormalizeVectorOrZero(T)) {
        ZeroGuides(gp);
        return;
    }
    if (gp->show_perp_guide) {
        double n[3], w[3];
        GetFrameZAxis(&vp->cplane, n);
        CrossProduct(T, n, w);
        // The tangent runs along the plane's normal here, so no perpendicular in the plane exists;
        // the tangent guide below is still computed.
        if (!NormalizeVectorOrZero(w)) {
            memset(gp->perp_guide, 0, sizeof gp->perp_guide);
        } else {
            AddScaledVector(gp->point, w, -L, gp->perp_guide[0]);
            AddScaledVector(gp->point, w, L, gp->perp_guide[1]);
        }
    }
    if (gp->show_tangent_guide) {
        AddScaledVector(gp->point, T, -L, gp->tangent_guide[0]);
        AddScaledVector(gp->point, T, L, gp->tangent_guide[1]);
    }
}

static void DrawGuide(Viewport* vp, const double (*guide)[3])
{
    WorldSegment seg;
    Copy3(seg.p0, guide[0]);
    Copy3(seg.p1, guide[1]);
    DrawWorldLine(vp, &seg, DRAW_WINDOW);
}

// Draws the guides and the marker in one viewport. Returning 0 abandons the drawing when the mouse
// interrupts, but the request's own viewport is never skipped.
int DrawPointFeedback(Viewport* vp, void* data)
{
    GETPOINT* gp = (GETPOINT*)data;
    const bool guides = gp->show_perp_guide || gp->show_tangent_guide;
    if (vp != gp->viewport && (CrosshairsOn || guides) && MouseInterrupt()) return 0;
    if (guides) {
        HGDIOBJ old = SelectObject(vp->hdc, GetStockObject(WHITE_PEN));
        if (gp->show_perp_guide) DrawGuide(vp, gp->perp_guide);
        if (gp->show_tangent_guide) DrawGuide(vp, gp->tangent_guide);
        SelectObject(vp->hdc, old);
    }
    DrawCursorMarker(vp, gp->point);
    return 1;
}

int PostMouseMoveAtCursor(void)
{
    POINT pt;
    if (!GetCursorPos(&pt)) return 0;
    HWND hwnd = WindowFromPoint(pt);
    if (!hwnd || !ViewportOfWindow(hwnd)) return 0;
    // Must follow WindowFromPoint, which needs screen coordinates, while WM_MOUSEMOVE carries
    // client coordinates.
    ScreenToClient(hwnd, &pt);
    PostMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    return 1;
}
