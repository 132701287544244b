// conic.cpp: conic arcs from a control triangle ("Conic", "PConic") and
// helical curves ("Helix", "Spiral", and "TestHelix", which winds a helix
// around a picked curve with the program's own helix description).
#include "commands/commands.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

// Turns a few picks into a conic, helix or spiral spline and adds it to the scene. The conic
// commands collect a control triangle, by free picks or along perpendiculars to a curve, and hand
// it to MakeConic, which takes a typed rho or a point to pass through. The helix and spiral
// commands ask for a turn count, remembered in the globals here, then for a frame, height and
// radii, and leave the fit to the HR library. The test command describes a helix with SetupHelix,
// bends it along a rail in EvalHelixAroundCurve and has a spline fitted to that function.
double HelixTurns = 1.0;
double SpiralTurns = 1.0;

static double Dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// unit(v) into out: 1, or 0 for a vector too short to have a direction.
static int UnitOf(const double* v, double* out)
{
    const double len = sqrt(Dot3(v, v));
    // The negated test refuses a NaN length too. On 0 nothing has been written to out, so callers
    // must check the result first.
    if (!(len > 1e-12) || !std::isfinite(len))
        return 0;
    for (int i = 0; i < 3; i++)
        out[i] = v[i] / len;
    return 1;
}

// ---- the control triangle ------------------------------------------------------

// The polygon so far with the moving point: data is a List of its points.
static int PreviewConicPolygon(Viewport* vp, void* data)
{
    List* pts = (List*)data;
    if (MouseInterrupt())
        return 0;
    for (int i = 1; i < pts->count; i++) {
        WorldSegment seg;
        memcpy(seg.p0, GetListItem(pts, i - 1), sizeof seg.p0);
        memcpy(seg.p1, GetListItem(pts, i), sizeof seg.p1);
        DrawWorldLine(vp, &seg, DRAW_WINDOW);
    }
    // Stops one short: the last entry is the moving point, which gets the cursor marker below.
    for (int i = 0; i + 1 < pts->count; i++)
        DrawWorldPoint(vp, (double*)GetListItem(pts, i), DRAW_WINDOW);
    if (pts->count > 0)
        DrawCursorMarker(vp, (double*)GetListItem(pts, pts->count - 1));
    return 1;
}

// Lends the moving point to the list for one drawing pass: it is appended, drawn and removed
// again, so between calls the list holds just the fixed corners.
static void ConicPolygonFeedback(GETPOINT* gp)
{
    List* pts = (List*)gp->user_data;
    if (!AddToList(pts, gp->point))
        return;
    DrawFeedback(gp->viewport, PreviewConicPolygon, pts);
    RemoveListItem(pts, pts->count - 1);
}

// P0, apex and P2 by three picks: 1, or 0 when anything but points came.
static int GetConicPolygon(double* P0, double* A, double* P2)
{
    double* out[3] = {P0, A, P2};
    List pts;
    InitList(&pts, 3 * sizeof(double), 4);
    int ok = 1;
    for (int i = 0; i < 3 && ok; i++) {
        GETPOINT gp;
        InitGetPoint(&gp);
        if (i > 0) {
            gp.has_base = 1;
            memcpy(gp.base, out[i - 1], sizeof gp.base);
            gp.draw_callback = ConicPolygonFeedback;
            gp.user_data = &pts;
        }
        if (GetPoint(&gp) != GP_POINT) {
            ok = 0;
            break;
        }
        memcpy(out[i], gp.point, 3 * sizeof(double));
        AddToList(&pts, gp.point);
    }
    FreeList(&pts);
    return ok;
}

// ---- the conic through a point ---------------------------------------------------

void* ConicThroughPoint(const double* P0_in, const double* A_in, const double* P2_in,
                        const double* Q)
{
    // Works on copies because legs may be reversed and the apex moved below, while the preview
    // reuses the caller's triangle on the next mouse move. The result is a spline the caller must
    // free or hand on, or null.
    double P0[3], A[3], P2[3];
    memcpy(P0, P0_in, sizeof P0);
    memcpy(A, A_in, sizeof A);
    memcpy(P2, P2_in, sizeof P2);
    double a[3], b[3];
    SubtractPoints(A, P0, a);  // P0 - A
    SubtractPoints(A, P2, b);  // P2 - A
    double u[3], w[3], uw[3], n[3], nu[3], nw[3];
    if (!UnitOf(a, u) || !UnitOf(b, w))
        return nullptr;
    CrossProduct(u, w, uw);
    if (!UnitOf(uw, n))
        return nullptr;  // parallel legs
    // In-plane normals of the two legs, each pointing to the side where the other leg lies. With A
    // at the origin, P0 = (2,0,0) and P2 = (0,2,0), n is (0,0,1), nu is (0,1,0) and nw is (1,0,0).
    double t[3];
    if (!UnitOf(CrossProduct(n, u, t), nu) || !UnitOf(CrossProduct(w, n, t), nw))
        return nullptr;
    // Bring Q into the angle of the legs by reversing the legs it lies
    // beyond.
    const int in_u = GetPlaneDistancePN(Q, A, nu) >= 0;
    const int in_w = GetPlaneDistancePN(Q, A, nw) >= 0;
    // The tests cross over: being on the wrong side of the line along w means lying behind A as
    // seen along u, so a is the leg to reverse. In the example Q = (-0.5,0.5,0) has nw distance
    // -0.5, and P0 becomes (-2,0,0).
    if (!in_w)
        ScaleVector(a, -1);
    if (!in_u)
        ScaleVector(b, -1);
    AddVectors(A, a, P0);
    AddVectors(A, b, P2);
    // The reversed legs changed the in-plane normals' sides.
    if (!UnitOf(a, u) || !UnitOf(b, w))
        return nullptr;
    // Reversing one leg turns n over, reversing both leaves it; computed afresh, nu and nw point
    // into the new angle again.
    CrossProduct(u, w, uw);
    if (!UnitOf(uw, n) || !UnitOf(CrossProduct(n, u, t), nu) ||
        !UnitOf(CrossProduct(w, n, t), nw))
        return nullptr;
    // Q must lie inside the parallelogram the legs span at A.
    if (GetPlaneDistancePN(Q, P2, nu) > 0 || GetPlaneDistancePN(Q, P0, nw) > 0)
        return nullptr;
    // Beyond the chord the conic bulges away from the apex: the apex moves
    // to the parallelogram's far corner.
    double chord[3], d[3], e[3], mid[3];
    // SubtractPoints gives second minus first, so chord runs from P2 to P0 and e points away from
    // the apex. With the unreversed legs of the example, d is (0.707,-0.707,0) and e is
    // (0.707,0.707,0).
    SubtractPoints(P2, P0, chord);
    if (!UnitOf(chord, d) || !UnitOf(CrossProduct(n, d, t), e))
        return nullptr;
    // The chord's midpoint, (1,1,0) in the example. Q = (1.5,1.5,0) lies 0.707 beyond it, so the
    // apex moves to (2,2,0); Q = (0.5,0.5,0) gives -0.707 and the apex stays at the origin.
    AddScaledVectors2(A, a, 0.5, b, 0.5, mid);
    if (GetPlaneDistancePN(Q, mid, e) >= 0)
        SumPoints3(A, a, b, A);
    NK_SPLINE* bs = nullptr;
    if (nk_bs_conic_pt(P0, A, P2, Q, &bs) != 0) {
        nk_free((void**)&bs);
        return nullptr;
    }
    return bs;
}

// The corners are borrowed from MakeConic's arguments and stay fixed during the pick, while Q
// follows the mouse.
struct ConicPreview {
    const double* P0;
    const double* A;
    const double* P2;
    double Q[3];
};

static int DrawConicPreview(Viewport* vp, void* data)
{
    ConicPreview* c = (ConicPreview*)data;
    if (MouseInterrupt())
        return 0;
    WorldSegment seg;
    memcpy(seg.p0, c->P0, sizeof seg.p0);
    memcpy(seg.p1, c->A, sizeof seg.p1);
    DrawWorldLine(vp, &seg, DRAW_WINDOW);
    memcpy(seg.p0, c->P2, sizeof seg.p0);
    DrawWorldLine(vp, &seg, DRAW_WINDOW);
    // Builds the conic the final pick would give at this cursor position and frees it once drawn.
    // On null, as with the cursor outside the parallelogram, the legs and points are still drawn.
    void* conic = ConicThroughPoint(c->P0, c->A, c->P2, c->Q);
    if (conic) {
        DrawNkSpline(vp, (NK_SPLINE*)conic, DRAW_WINDOW);
        nk_free(&conic);
    }
    DrawWorldPoint(vp, c->P0, DRAW_WINDOW);
    DrawWorldPoint(vp, c->A, DRAW_WINDOW);
    DrawWorldPoint(vp, c->P2, DRAW_WINDOW);
    DrawCursorMarker(vp, c->Q);
    return 1;
}

static void PreviewConic(GETPOINT* gp)
{
    ConicPreview* c = (ConicPreview*)gp->user_data;
    memcpy(c->Q, gp->point, sizeof c->Q);
    DrawFeedback(gp->viewport, DrawConicPreview, c);
}

void* MakeConic(const double* P0, const double* A, const double* P2)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    const double tri[9] = {P0[0], P0[1], P0[2], A[0], A[1], A[2], P2[0], P2[1], P2[2]};
    // A conic lies in the plane of its triangle, so when that is not the active construction plane
    // the pick is given a frame made from the corners. If the corners give no frame, the pick
    // keeps its defaults.
    if (ActiveViewport && !ArePointsOnFramePlane(tri, 3, &ActiveViewport->cplane)) {
        AxisFrame plane;
        if (MakeFrameFrom3Points(A, P2, P0, &plane)) {
            gp.mode = 6;
            gp.plane = plane;
        }
    }
    ConicPreview preview = {P0, A, P2, {0, 0, 0}};
    gp.flags = GPF_NUMBER;
    gp.draw_callback = PreviewConic;
    gp.user_data = &preview;
    const GetPointResult r = GetPoint(&gp);
    if (r == GP_NUMBER) {
        const double rho = gp.number;
        // Written so that NaN is refused along with 0 and 1 themselves.
        if (!(rho > 0 && rho < 1)) {
            ConsolePrint("Rho values for a conic should be strictly between zero and one.\n");
            return nullptr;
        }
        NK_SPLINE* bs = nullptr;
        if (nk_bs_conic_w(P0, A, P2, rho, &bs) != 0) {
            nk_free((void**)&bs);
            return nullptr;
        }
        return bs;
    }
    if (r != GP_POINT)
        return nullptr;
    return ConicThroughPoint(P0, A, P2, gp.point);
}

int ConicCommand(void)
{
    double P0[3], A[3], P2[3];
    if (!GetConicPolygon(P0, A, P2))
        return 0;
    void* conic = MakeConic(P0, A, P2);
    if (conic)
        AddToScene(conic);
    return 1;
}

// ---- PConic ------------------------------------------------------------------------

// The apex on the line through the curve point perpendicular to the curve
// in the active construction plane: 1, or 0.
static int GetPointOnPerpendicular(void* curve, const double* at, double* point,
                                   const char* prompt)
{
    double T[3], N[3] = {0, 0, 1}, dir[3], t[3];
    if (!CurveTangentAt(curve, at, 0, T))
        return 0;
    if (ActiveViewport)
        GetFrameZAxis(&ActiveViewport->cplane, N);
    // N x T lies in the construction plane at right angles to the curve: N = (0,0,1) and T =
    // (1,0,0) give (0,1,0). A tangent along N gives a zero product, and no pick is made.
    if (!UnitOf(CrossProduct(N, T, t), dir))
        return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = prompt;
    gp.mode = 3;
    memcpy(gp.track_base, at, sizeof gp.track_base);
    memcpy(gp.track_dir, dir, sizeof gp.track_dir);
    gp.has_base = 1;
    memcpy(gp.base, at, sizeof gp.base);
    if (GetPoint(&gp) != GP_POINT)
        return 0;
    memcpy(point, gp.point, 3 * sizeof(double));
    return 1;
}

struct LegPreview {
    double Pc[3];
    double A[3];
    double cursor[3];
};

static int DrawLegPreview(Viewport* vp, void* data)
{
    LegPreview* p = (LegPreview*)data;
    if (MouseInterrupt())
        return 0;
    WorldSegment seg;
    memcpy(seg.p0, p->Pc, sizeof seg.p0);
    memcpy(seg.p1, p->A, sizeof seg.p1);
    DrawWorldLine(vp, &seg, DRAW_WINDOW);
    DrawWorldPoint(vp, p->Pc, DRAW_WINDOW);
    DrawWorldPoint(vp, p->A, DRAW_WINDOW);
    DrawCursorMarker(vp, p->cursor);
    return 1;
}

static void LegFeedback(GETPOINT* gp)
{
    LegPreview* p = (LegPreview*)gp->user_data;
    memcpy(p->cursor, gp->point, sizeof p->cursor);
    DrawFeedback(gp->viewport, DrawLegPreview, p);
}

// Builds a triangle standing normal to the curve: P0 on the curve, the apex on the perpendicular
// there, and P2 on a line through the apex at right angles to both the first leg and the tangent.
// The legs therefore meet at a right angle. On 0 the apex may already have been written, but P0
// and P2 have not.
static int GetPerpConicPolygon(double* P0, double* A, double* P2)
{
    double Pc[3];
    void* C = nullptr;
    if (!GetPointOnCurve(Pc, &C, nullptr) || !C)
        return 0;
    if (!GetPointOnPerpendicular(C, Pc, A, "Choose point on perpendicular"))
        return 0;
    double diff[3], d[3], T[3], dt[3], N[3], t = 0;
    SubtractPoints(Pc, A, diff);
    if (!UnitOf(diff, d))
        return 0;
    if (nk_crv_pt_param(C, Pc, 0, &t) < 0 || !CurveTangentAt(C, nullptr, t, T))
        return 0;
    // With d = (0,1,0) and T = (1,0,0) the product is (0,0,-1), so the third point lies straight
    // above or below the apex.
    if (!UnitOf(CrossProduct(d, T, dt), N))
        return 0;
    LegPreview preview;
    memcpy(preview.Pc, Pc, sizeof preview.Pc);
    memcpy(preview.A, A, sizeof preview.A);
    memcpy(preview.cursor, A, sizeof preview.cursor);
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Choose third point";
    gp.mode = 3;
    memcpy(gp.track_base, A, sizeof gp.track_base);
    memcpy(gp.track_dir, N, sizeof gp.track_dir);
    gp.draw_callback = LegFeedback;
    gp.user_data = &preview;
    if (GetPoint(&gp) != GP_POINT)
        return 0;
    memcpy(P0, Pc, 3 * sizeof(double));
    memcpy(P2, gp.point, 3 * sizeof(double));
    return 1;
}

int PConicCommand(void)
{
    double P0[3], A[3], P2[3];
    if (!GetPerpConicPolygon(P0, A, P2))
        return 0;
    void* conic = MakeConic(P0, A, P2);
    if (conic)
        AddToScene(conic);
    return 1;
}

// ---- Helix and Spiral --------------------------------------------------------------

// The fitted helix about the axis, added to the scene: 1, or 0 when the
// toolkit refuses it.
static int AddHelix(const AxisFrame* frame, double height, double turns, double r0, double r1)
{
    double axis[3], start[3];
    if (!GetFrameZAxis(frame, axis))
        return 0;
    AddVectors(frame->origin, frame->x, start);
    HR_Nurb nurb = {};
    // The pitch is height per turn and ignores the sign of turns: height 10 with 4 or -4 turns
    // gives 2.5. The signed count is passed as well and carries the winding direction. AskTurns
    // keeps zero out of this division.
    const int rc = HR_NurbHelix(frame->origin, axis, start, height / fabs(turns), turns, r0, r1,
                                0.01, &nurb);
    if (rc < 0) {
        FreeNurbArrays(&nurb);
        ConsolePrint("No helix could be made of these sizes: nothing was made.\n");
        return 0;
    }
    AddToScene(NurbToNkSpline(&nurb));
    FreeNurbArrays(&nurb);
    return 1;
}

// "Number of turns" with the remembered default: 1 with a usable count.
static int AskTurns(double* turns)
{
    // Works on a copy, so a cancelled or refused entry leaves the remembered count as it was.
    // Negative counts are accepted.
    double value = *turns;
    if (GetNumber("Number of turns", 1, &value) != 0)
        return 0;
    if (!std::isfinite(value))
        return 0;
    if (!(fabs(value) >= 1e-6)) {
        ConsolePrint("The number of turns can't be 0: nothing was made.\n");
        return 0;
    }
    *turns = value;
    return 1;
}

int HelixCommand(void)
{
    if (!AskTurns(&HelixTurns))
        return 0;
    CylinderSpec cyl;
    if (!GetCylinder(&cyl))
        return 0;
    return AddHelix(&cyl.frame, cyl.height, HelixTurns, cyl.radius, cyl.radius);
}

int SpiralCommand(void)
{
    if (!AskTurns(&SpiralTurns))
        return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Choose base point";
    gp.options = "Vertical Flat";
    const GetPointResult r = GetPoint(&gp);
    // Filled by one of three routes: a picked base point, option 0 (Vertical) or option 1 (Flat).
    // Flat is a cone of height 0, which gives AddHelix a pitch of 0.
    TwoRadiusSpec cone;
    if (r == GP_POINT) {
        if (!GetTruncatedConeFromBase(gp.point, &cone))
            return 0;
    } else if (r == GP_OPTION && gp.option == 0) {
        if (!GetVerticalTruncatedCone(&cone))
            return 0;
    } else if (r == GP_OPTION && gp.option == 1) {
        CircleSpec first, second;
        if (!GetCenterAndTwoRadii(&first, &second, nullptr, nullptr, nullptr))
            return 0;
        cone.frame = first.frame;
        cone.radius1 = first.radius;
        cone.radius2 = second.radius;
        cone.height = 0;
    } else {
        return 0;
    }
    return AddHelix(&cone.frame, cone.height, SpiralTurns, cone.radius1, cone.radius2);
}

// ---- the program's own helix ------------------------------------------------------

static const char* const helix_source = "helix";

int SetupHelix(const double* AxisStart, const double* AxisDirection, const double* StartPoint,
               double pitch, double turn_count, double r0, double r1, HelixRecord* helix)
{
    if (!AxisStart || !AxisDirection || !StartPoint || !helix) {
        HR_ReportError(helix_source, __LINE__,
                       "ILLEGAL INPUT: !AxisStart || !AxisDirection || !StartPoint || !helix");
        return HR_ILLEGAL_INPUT;
    }
    if (turn_count == 0.0) {
        HR_ReportError(helix_source, __LINE__, "ILLEGAL INPUT: turn_count == 0.0");
        return HR_ILLEGAL_INPUT;
    }
    // With both radii and the pitch zero, the helix would shrink to a single point. One non-zero
    // value is enough: pitch 0 with equal radii gives a circle.
    if (r0 == 0.0 && r1 == 0.0 && pitch == 0.0) {
        HR_ReportError(helix_source, __LINE__,
                       "ILLEGAL INPUT: r0 == 0.0 && r1 == 0.0 && pitch == 0.0");
        return HR_ILLEGAL_INPUT;
    }
    // Not-a-number inputs would pass the tests above and poison the fit.
    if (!std::isfinite(turn_count) || !std::isfinite(pitch) || !std::isfinite(r0) ||
        !std::isfinite(r1)) {
        HR_ReportError(helix_source, __LINE__, "ILLEGAL INPUT: a number is not finite");
        return HR_ILLEGAL_INPUT;
    }
    double Z[3], X[3], Y[3], len = 0;
    memcpy(Z, AxisDirection, sizeof Z);
    len = sqrt(Dot3(Z, Z));
    if (!(len > 0)) {
        HR_ReportError(helix_source, __LINE__, "Length(Z) <= 0");
        return -1;
    }
    if (len != 1.0)
        ScaleVector(Z, 1 / len);
    // X is the start point's offset from the axis, less its part along Z, then scaled to length 1.
    // For an axis along z through the origin, start (3,0,5) gives (3,0,0) and then (1,0,0), so the
    // start point sets the zero angle and not the radius. A start point on the axis leaves no
    // length and fails.
    SubtractPoints(AxisStart, StartPoint, X);
    AddScaledVector(X, Z, -Dot3(X, Z), X);
    len = sqrt(Dot3(X, X));
    if (!(len > 0)) {
        HR_ReportError(helix_source, __LINE__, "Length(X) <= 0");
        return -1;
    }
    ScaleVector(X, 1 / len);
    HR_CrossProduct(Z, X, Y, &len);
    len = sqrt(Dot3(Y, Y));
    if (!(len > 0)) {
        HR_ReportError(helix_source, __LINE__, "Length(Y) <= 0");
        return -1;
    }
    ScaleVector(Y, 1 / len);
    // The record is filled after the last test, so a failed call leaves the caller's helix
    // untouched.
    memcpy(helix->axis_start, AxisStart, sizeof helix->axis_start);
    memcpy(helix->x, X, sizeof X);
    memcpy(helix->y, Y, sizeof Y);
    memcpy(helix->z, Z, sizeof Z);
    helix->pitch = pitch;
    helix->r0 = r0;
    // Both rates are per turn, with t counting turns from 0 to |turn_count|. For r0 = 2, r1 = 5
    // and -3 turns the radius grows by 1 per turn while the angle runs at -2 pi.
    helix->radius_per_turn = (r1 - r0) / fabs(turn_count);
    helix->angle_rate = turn_count > 0 ? 2 * M_PI : -2 * M_PI;
    return 0;
}

// Gives the point at t turns and, when D is not null, the derivative by t. With r0 = 5, constant
// radius, pitch 2 and a positive angle rate, t = 0.25 is a quarter turn: axis_start + 5 y + 0.5 z.
void EvalHelix(const HelixRecord* h, double t, double* P, double* D)
{
    const double theta = t * h->angle_rate;
    const double rho = h->r0 + t * h->radius_per_turn;
    const double c = cos(theta), s = sin(theta);
    for (int i = 0; i < 3; i++)
        P[i] = h->axis_start[i] + rho * c * h->x[i] + rho * s * h->y[i] + t * h->pitch * h->z[i];
    if (!D)
        return;
    const double k = h->radius_per_turn;
    const double w = h->angle_rate;
    for (int i = 0; i < 3; i++)
        D[i] = (k * c - rho * w * s) * h->x[i] + (rho * w * c + k * s) * h->y[i] +
               h->pitch * h->z[i];
}

// The helix wound around a rail: its own z becomes arc length along the
// rail, x and y the rail's rotation-minimising frame axes.
struct HelixAroundCurve {
    HelixRecord helix;
    const HR_Nurb* rail;
    double t0, t1;  // the rail's domain
    double length;
};

// The rail frame (12 doubles) at parameter s, carried from the domain
// start: 0, or -1.
static int RailFrameAt(const HelixAroundCurve* c, double s, double* frame)
{
    if (s <= c->t0) {
        const double t[1] = {c->t0};
        return HR_Get1RailFrames(nullptr, c->rail, 1, t, frame) == 0 ? 0 : -1;
    }
    // The second set of 12 doubles is the wanted frame. Starting again at t0 on each call makes
    // the frame depend on s alone, not on which parameters were evaluated before.
    double two[24];
    const double t[2] = {c->t0, s};
    if (HR_Get1RailFrames(nullptr, c->rail, 2, t, two) != 0)
        return -1;
    memcpy(frame, two + 12, 12 * sizeof(double));
    return 0;
}

// The helix point p (in its own frame) at rail parameter s, mapped.
static int MapHelixPoint(const HelixAroundCurve* c, const double* p, double s, double* out)
{
    // f holds the rail point, the x and y axes and the tangent, three doubles each. The height
    // p[2] takes no part, since s alone gives the place along the rail.
    double f[12];
    if (RailFrameAt(c, s, f) != 0)
        return -1;
    for (int i = 0; i < 3; i++)
        out[i] = f[i] + p[0] * f[3 + i] + p[1] * f[6 + i];
    return 0;
}

// The rail parameter at the arc-length fraction of the helix point's height.
static int RailParameter(const HelixAroundCurve* c, double z, double* s)
{
    // On a rail of length 20, height 5 is fraction 0.25, and the search finds where a quarter of
    // the length, not of the domain, has passed. Heights outside the rail clamp to its ends, and a
    // NaN fraction goes to t0.
    const double fraction = z / c->length;
    if (!(fraction > 0)) {
        *s = c->t0;
        return 0;
    }
    if (fraction >= 1) {
        *s = c->t1;
        return 0;
    }
    return HR_ArcLengthPointOnNurb(c->rail, c->t0, c->t1, fraction, 1e-10, s, nullptr) >= 0 ? 0
                                                                                             : -1;
}

static int EvalHelixAroundCurve(void* context, double t, double* point, double* derivative)
{
    const HelixAroundCurve* c = (const HelixAroundCurve*)context;
    double p[3], d[3];
    EvalHelix(&c->helix, t, p, d);
    double s = c->t0;
    if (t != 0 && RailParameter(c, p[2], &s) != 0)
        return -1;
    double f[12];
    if (RailFrameAt(c, s, f) != 0)
        return -1;
    for (int i = 0; i < 3; i++)
        point[i] = f[i] + p[0] * f[3 + i] + p[1] * f[6 + i];
    if (!derivative)
        return 0;
    const double h = 0.0001;
    if (s - h > c->t0 && s + h < c->t1) {
        double pa[3], pb[3], qa[3], qb[3], diff[3];
        EvalHelix(&c->helix, t - h, pa, nullptr);
        EvalHelix(&c->helix, t + h, pb, nullptr);
        if (MapHelixPoint(c, pa, s - h, qa) != 0 || MapHelixPoint(c, pb, s + h, qb) != 0)
            return -1;
        SubtractPoints(qa, qb, diff);
        if (UnitOf(diff, derivative))
            return 0;
    }
    for (int i = 0; i < 3; i++)
        derivative[i] = d[0] * f[3 + i] + d[1] * f[6 + i] + d[2] * f[9 + i];
    return 0;
}

// Fits nurb to the helix for t from 0 to |turn_count|. The output is reset without being freed, so
// it must own no arrays on entry. A result of 0 says the fit was attempted; whether it gave a
// curve shows in nurb->cv, which TestHelixCommand tests.
int FitHelixAroundCurve(const HR_Nurb* rail, double turn_count, double r0, double r1,
                        double tolerance, HR_Nurb* nurb)
{
    if (!rail || !nurb)
        return -1;
    *nurb = HR_Nurb{};
    HelixAroundCurve c = {};
    c.rail = rail;
    // The knot vector has no superfluous end knots, so a cubic with 4 control points has its
    // domain from knot[2] to knot[3].
    c.t0 = rail->knot[rail->order - 2];
    c.t1 = rail->knot[rail->cv_count - 1];
    double length = 0;
    if (HR_LengthNurb(rail, c.t0, c.t1, 1e-10, nullptr, nullptr, nullptr, &length) < 0 ||
        !(length > 0))
        return -1;
    c.length = length;
    const double T = fabs(turn_count);
    // A count this large would need more check parameters than memory holds.
    if (!(T > 0) || !(T <= 100000.0))
        return -1;
    // Pitch length / T makes T turns climb just the rail's length, so the last point falls at the
    // rail's end: length 12 and 3 turns give pitch 4.
    const double origin[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, start[3] = {1, 0, 0};
    if (SetupHelix(origin, axis, start, length / T, turn_count, r0, r1, &c.helix) != 0)
        return -1;
    double t[9];
    for (int k = 0; k <= 8; k++)
        t[k] = k * T / 8;
    // Ten check parameters a turn: T = 3 gives 30, from 0 to 2.9 in steps of 0.1. Below 11 of them
    // the list stays empty and a null pointer goes with the count 0.
    std::vector<double> check;
    const int n = (int)floor(10 * T);
    if (n >= 11)
        for (int i = 0; i < n; i++)
            check.push_back(i * T / n);
    HR_NurbFitToFunction(3, EvalHelixAroundCurve, &c, 1, t, 20, tolerance, (int)check.size(),
                         check.empty() ? nullptr : check.data(), nurb);
    return 0;
}

int TestHelixCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1;
    if (GetObj(&go) != GP_POINT || !go.object)
        return 0;
    ClearAllHighlights();
    HR_Nurb rail = {}, helix = {};
    if (NkCurveToNurb(&rail, go.object)) {
        FitHelixAroundCurve(&rail, 3.0, 5.0, 5.0, 0.01, &helix);
        if (helix.cv)
            AddNurbToScene(&helix);
    }
    FreeNurbArrays(&rail);
    FreeNurbArrays(&helix);
    return 1;
}
