// circle.cpp: circle input (centre and radius, upright, centred on a curve,
// by a diameter, through three points, two concentric radii), the circle
// previews, the kernel circle builder and the circle commands.
#include "commands/commands.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// ---- helpers shared by the shape sources ------------------------------------------

void FreeNurbArrays(HR_Nurb* n)
{
    // Only the arrays are released, not the HR_Nurb itself. Freeing null does nothing and both
    // pointers are cleared, so a half-filled curve or a second call is fine.
    free(n->cv);
    free(n->knot);
    n->cv = nullptr;
    n->knot = nullptr;
}

void CopyPoint3(double* to, const double* from)
{
    memcpy(to, from, 3 * sizeof(double));
}

// The normal follows the order of the axes: x = (1, 0, 0) and y = (0, 1, 0) give (0, 0, 1), and
// swapping them turns it round.
void FrameNormal(const AxisFrame* frame, double* n)
{
    CrossProduct(frame->x, frame->y, n);
    NormalizeVectorOrZero(n);
}

// The viewport that took the pick decides the plane, then the active one, then WorldPlane when
// there is neither. The plane is returned by value, so the caller's copy does not follow later
// changes to the viewport.
AxisFrame PlaneOfPick(const GETPOINT* gp)
{
    const Viewport* vp = gp->viewport ? gp->viewport : ActiveViewport;
    return vp ? vp->cplane : WorldPlane;
}

// Infinities and NaN both fail, in any of the three coordinates.
int IsFiniteVector(const double* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

int IsFiniteCircle(const CircleSpec* c)
{
    return IsFiniteVector(c->frame.origin) && IsFiniteVector(c->frame.x) &&
           IsFiniteVector(c->frame.y) && std::isfinite(c->radius);
}

// ---- the preview of circle inputs ------------------------------------------------

// What a circle input's preview shows: up to two circles (drawn while their
// radius is at least 1e-6), markers at fixed points and the cursor marker.
struct CirclePreview {
    // Only the first `circles` entries are drawn. Entry 0 can also carry input: CircleFeedback
    // reads its fixed centre from there.
    CircleSpec circle[2];
    int circles;
    double mark[2][3];
    int marks;
    // Refreshed by ShowCirclePreview on each call, so the callers need not set it.
    double cursor[3];
};

// The drawing callback given to DrawFeedback; `data` is the CirclePreview. It returns 0 without
// drawing when the mouse interrupts, and 1 after a full pass.
static int DrawCirclePreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const CirclePreview* p = (const CirclePreview*)data;
    // Each radius is tested on its own, so one circle too small to draw does not hide the other.
    for (int i = 0; i < p->circles; i++)
        if (p->circle[i].radius >= 1e-6) DrawCircle(vp, &p->circle[i], DRAW_WINDOW);
    for (int i = 0; i < p->marks; i++) DrawWorldPoint(vp, p->mark[i], DRAW_WINDOW);
    DrawCursorMarker(vp, p->cursor);
    return 1;
}

// Draws the preview when `ok`, else erases it.
static void ShowCirclePreview(GETPOINT* gp, CirclePreview* p, bool ok)
{
    // The preview is passed on by pointer and belongs to the function that asked for the point,
    // whose local variable must last until GetPoint returns.
    CopyPoint3(p->cursor, gp->point);
    if (ok)
        DrawFeedback(gp->viewport, DrawCirclePreview, p);
    else
        EraseFeedback();
}

// The axes are stored as given and the radius is kept apart from them, so callers pass unit axes
// for the radius to be a true length.
static void SetCircle(CircleSpec* c, const double* center, const double* x, const double* y,
                      double radius)
{
    CopyPoint3(c->frame.origin, center);
    CopyPoint3(c->frame.x, x);
    CopyPoint3(c->frame.y, y);
    c->radius = radius;
}

// The radius preview: the circle about the fixed centre through the cursor
// in the request's working plane.
static void CircleFeedback(GETPOINT* gp)
{
    // The caller must have put the centre into circle[0] before GetPoint starts; only the axes and
    // the radius are worked out anew for each cursor position.
    CirclePreview* p = (CirclePreview*)gp->user_data;
    CircleSpec* c = &p->circle[0];
    SetCircle(c, c->frame.origin, gp->plane.x, gp->plane.y, PointDistance(gp->point, c->frame.origin));
    ShowCirclePreview(gp, p, c->radius >= 1e-6);
}

// ---- centre and radius ---------------------------------------------------------------

int AskRadius(const double* center, const AxisFrame* plane, const char* prompt,
              GetPointDraw draw, void* data, GETPOINT* gp, double* radius)
{
    // Shared by the radius inputs here. Returns 1 for a picked point, 2 for a typed number and 0
    // for any other answer, so a caller can tell whether gp holds a pick whose plane may be used.
    // The sign and size of the radius are left to the caller.
    InitGetPoint(gp);
    if (plane) {
        gp->mode = 6;
        gp->plane = *plane;
    } else {
        // Without a plane from the caller, the request is given only the centre as its plane
        // point.
        gp->mode = 2;
        CopyPoint3(gp->plane_point, center);
    }
    gp->has_base = 1;
    CopyPoint3(gp->base, center);
    // Lets a number be typed in place of a point; it is added to the flags so that those already
    // set stay.
    gp->flags |= GPF_NUMBER;
    gp->prompt = prompt;
    gp->draw_callback = draw;
    gp->user_data = data;
    const GetPointResult r = GetPoint(gp);
    // A pick gives the distance to the centre, never negative, while a typed number is taken as it
    // stands, minus sign included.
    if (r == GP_POINT)
        *radius = PointDistance(gp->point, center);
    else if (r == GP_NUMBER)
        *radius = gp->number;
    else
        return 0;
    // Stops an infinite or NaN radius before it can reach the callers' range tests, since
    // comparisons with NaN are false.
    if (!std::isfinite(*radius)) return 0;
    return r == GP_NUMBER ? 2 : 1;
}

// A radius below 1e-6 makes no circle (its points coincide): says so, 0.
static int RefuseRadius(double radius)
{
    ConsolePrint("A radius of %g can't be used (it must be at least %g): nothing was made.\n", radius, 1e-6);
    return 0;
}

// With zero_allowed a radius from 0 up to 1e-6 is returned as it is, which GetTwoRadii relies on.
// Otherwise such a radius is refused with a message, and `out` is left unwritten.
int GetCircleRadius(const double* center, CircleSpec* out, const char* prompt, int zero_allowed)
{
    CirclePreview preview = {};
    preview.circles = 1;
    preview.marks = 1;
    // CircleFeedback takes the centre from here, so it must be set before the request; the mark
    // shows the same point.
    CopyPoint3(preview.circle[0].frame.origin, center);
    CopyPoint3(preview.mark[0], center);
    GETPOINT gp;
    double radius;
    const int r = AskRadius(center, nullptr, prompt ? prompt : "Radius", CircleFeedback, &preview,
                            &gp, &radius);
    if (!r) return 0;
    // A typed radius lies in the active viewport's construction plane.
    const AxisFrame frame =
        r == 2 ? (ActiveViewport ? ActiveViewport->cplane : WorldPlane) : gp.plane;
    // Said, since the command ends with nothing made: a picked or typed
    // point on the centre (or straight above it) gives the radius 0.
    if (radius < 0) return 0;
    // Negative numbers have already returned silently, so the message concerns only radii from 0
    // to just under 1e-6.
    if (!zero_allowed && radius < 1e-6) return RefuseRadius(radius);
    SetCircle(out, center, frame.x, frame.y, radius);
    return 1;
}

// A centre point with the caller's prompt (or "Center of circle") and
// option words; the GetPoint result.
static GetPointResult AskCenter(GETPOINT* gp, const char* prompt, const char* options)
{
    // Both defaults matter to callers: a null prompt gives the standard wording, and null options
    // offer no option words.
    InitGetPoint(gp);
    gp->prompt = prompt ? prompt : "Center of circle";
    gp->options = options;
    return GetPoint(gp);
}

int GetCenterRadiusCircle(CircleSpec* out, const char* center_prompt, const char* radius_prompt,
                          int zero_allowed)
{
    GETPOINT gp;
    if (AskCenter(&gp, center_prompt, nullptr) != GP_POINT) return 0;
    return GetCircleRadius(gp.point, out, radius_prompt, zero_allowed);
}

int GetCircle(CircleSpec* out, const char* center_prompt, const char* radius_prompt,
              int zero_allowed)
{
    GETPOINT gp;
    // The order of the words fixes the option numbers tested below: "Vertical" is 0 and "OnCurve"
    // is 1.
    const GetPointResult r = AskCenter(&gp, center_prompt, "Vertical OnCurve");
    if (r == GP_POINT) return GetCircleRadius(gp.point, out, radius_prompt, zero_allowed);
    if (r != GP_OPTION) return 0;
    // Each option starts its own input and asks for the centre again. The upright one takes no
    // zero_allowed, because it needs a radius point away from the centre to find its direction.
    if (gp.option == 0) return GetVerticalCircle(out, center_prompt, radius_prompt);
    if (gp.option == 1) return GetCircleOnCurve(out, center_prompt, radius_prompt, zero_allowed);
    return 0;
}

// ---- upright circles ---------------------------------------------------------------------

// The upright circle through C and R on the construction plane with normal
// n: 1, or 0 when R equals C.
static int VerticalCircle(const double* c, const double* r, const double* n, CircleSpec* out)
{
    // For centre (0, 0, 0), point (3, 4, 0) and normal (0, 0, 1) the radius is 5, one axis runs
    // along the line between the two points and the other is the normal, so the circle stands on
    // the plane.
    double v[3];
    SubtractPoints(c, r, v);
    if (IsZeroVector(v)) return 0;
    // The length is read before the vector is normalised, as afterwards it would be 1.
    const double radius = GetVectorLength(v);
    if (!NormalizeVectorOrZero(v)) return 0;
    SetCircle(out, c, v, n, radius);
    return 1;
}

// Uses the same plane choice and the same VerticalCircle call as the final pick, so the preview
// shows the circle that a click would make.
static void VerticalCircleFeedback(GETPOINT* gp)
{
    CirclePreview* p = (CirclePreview*)gp->user_data;
    double n[3];
    const AxisFrame plane = PlaneOfPick(gp);
    FrameNormal(&plane, n);
    ShowCirclePreview(gp, p, VerticalCircle(p->mark[0], gp->point, n, &p->circle[0]) == 1);
}

int GetVerticalCircleRadius(const double* center, CircleSpec* out, const char* prompt)
{
    CirclePreview preview = {};
    preview.circles = 1;
    preview.marks = 1;
    // The preview's first mark serves as the fixed centre that VerticalCircleFeedback reads back.
    CopyPoint3(preview.mark[0], center);
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 2;
    CopyPoint3(gp.plane_point, center);
    gp.has_base = 1;
    CopyPoint3(gp.base, center);
    gp.prompt = prompt ? prompt : "Radius Point";
    gp.draw_callback = VerticalCircleFeedback;
    gp.user_data = &preview;
    if (GetPoint(&gp) != GP_POINT) return 0;
    // The plane is looked up after the pick, because the viewport the user clicked in decides
    // which way is upright.
    const AxisFrame plane = PlaneOfPick(&gp);
    double n[3];
    FrameNormal(&plane, n);
    return VerticalCircle(center, gp.point, n, out);
}

int GetVerticalCircle(CircleSpec* out, const char* center_prompt, const char* radius_prompt)
{
    GETPOINT gp;
    if (AskCenter(&gp, center_prompt, nullptr) != GP_POINT) return 0;
    return GetVerticalCircleRadius(gp.point, out, radius_prompt);
}

// ---- circles centred on a curve -----------------------------------------------------------

int GetCircleOnCurve(CircleSpec* out, const char* center_prompt, const char* radius_prompt,
                     int zero_allowed)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = center_prompt ? center_prompt : "Center of circle";
    // When no osnap mode is set, this one request gets "near", to help the pick land on a curve; a
    // mode the user has chosen is left to work.
    if (GetOsnapMode() == 0) LookupOsnapWord("near", &gp.osnap);
    if (GetPoint(&gp) != GP_POINT) return 0;
    // The null test comes first, so nk_ob_rec is asked only about a real object. A point picked in
    // empty space ends here too.
    if (!gp.object || !nk_is_a(nk_ob_rec(gp.object), NK_CURVE_ID)) {
        ConsolePrint("Didn't find a curve there.\n");
        return 0;
    }
    return GetCircleOnCurveRadius(gp.object, gp.point, out, radius_prompt, zero_allowed);
}

// The rotation-minimising frame of the curve at the parameter nearest the
// point, carried from the domain start: origin the curve point, x and y
// perpendicular to the tangent. 1, or 0.
int CurveNormalFrame(void* curve, const double* point, AxisFrame* out)
{
    // Starts empty so that the fields not yet filled are zero when NkCurveToNurb takes over.
    HR_Nurb nurb = {};
    if (!NkCurveToNurb(&nurb, curve)) return 0;
    double t = 0;
    int ok = 0;
    if (nk_crv_pt_param(curve, point, 0, &t) == 0) {
        // The knot array has order + count - 2 entries, so the domain starts at index order - 2:
        // knot[2] for a cubic of order 4.
        const double start = nurb.knot[nurb.order - 2];
        const double ts[2] = {start, t};
        // The frame is carried from the start to t, which needs two distinct parameters. Closer
        // than 0.001, as with start 0 and t 0.0005, only the start is used and its frame stands
        // for the point.
        const int count = std::fabs(t - start) >= 0.001 ? 2 : 1;
        // Room for two frames of 12 doubles each.
        double frames[24];
        if (HR_Get1RailFrames(nullptr, &nurb, count, ts, frames) == 0) {
            // The last frame computed is the wanted one: offset 12 when there are two, 0 when
            // there is one. Origin, x and y are its first three triples.
            const double* f = frames + 12 * (count - 1);
            CopyPoint3(out->origin, f);
            CopyPoint3(out->x, f + 3);
            CopyPoint3(out->y, f + 6);
            ok = 1;
        }
    }
    // Reached on success and on failure alike, so the converted curve's arrays do not outlive the
    // call.
    FreeNurbArrays(&nurb);
    return ok;
}

int GetCircleOnCurveRadius(void* curve, const double* point, CircleSpec* out, const char* prompt,
                           int zero_allowed)
{
    AxisFrame frame;
    // From here on the centre is the frame's origin on the curve, not the picked point, which may
    // lie a little off it.
    if (!CurveNormalFrame(curve, point, &frame)) return 0;
    CirclePreview preview = {};
    preview.circles = 1;
    preview.marks = 1;
    CopyPoint3(preview.circle[0].frame.origin, frame.origin);
    CopyPoint3(preview.mark[0], frame.origin);
    GETPOINT gp;
    double radius;
    if (!AskRadius(frame.origin, &frame, prompt ? prompt : "Radius", CircleFeedback, &preview, &gp,
                   &radius))
        return 0;
    // A typed minus sign is dropped here, so -5 makes a circle of radius 5, unlike in
    // GetCircleRadius, which rejects it.
    radius = std::fabs(radius);
    if (!zero_allowed && radius < 1e-6) return RefuseRadius(radius);
    // The axes come from the curve's frame for picked and typed radii alike, so the circle stays
    // perpendicular to the curve.
    SetCircle(out, frame.origin, frame.x, frame.y, radius);
    return 1;
}

// ---- two and three points -----------------------------------------------------------------

struct DiameterPreview {
    CirclePreview p;
    // Nonzero selects CircleFromDiameterAxis, zero CircleFromDiameter.
    int vertical;
};

static void DiameterFeedback(GETPOINT* gp)
{
    DiameterPreview* d = (DiameterPreview*)gp->user_data;
    const AxisFrame plane = PlaneOfPick(gp);
    double n[3];
    FrameNormal(&plane, n);
    // The same choice of builder is made again after the pick in GetCircleDiameterEnd; the two
    // must agree or the preview would show another circle.
    const int ok = d->vertical ? CircleFromDiameterAxis(&d->p.circle[0], d->p.mark[0], gp->point, n)
                               : CircleFromDiameter(&d->p.circle[0], d->p.mark[0], gp->point, n);
    ShowCirclePreview(gp, &d->p, ok == 1);
}

// The second point of a diameter from `first` and the circle it makes.
int GetCircleDiameterEnd(const double* first, int vertical, CircleSpec* out)
{
    DiameterPreview preview = {};
    preview.p.circles = 1;
    preview.p.marks = 1;
    preview.vertical = vertical;
    // DiameterFeedback reads the first end of the diameter from this mark.
    CopyPoint3(preview.p.mark[0], first);
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Second point";
    gp.mode = 2;
    CopyPoint3(gp.plane_point, first);
    gp.has_base = 1;
    CopyPoint3(gp.base, first);
    gp.draw_callback = DiameterFeedback;
    gp.user_data = &preview;
    if (GetPoint(&gp) != GP_POINT) return 0;
    // Looked up after the pick, so the viewport of the second point sets the normal, not that of
    // the first.
    const AxisFrame plane = PlaneOfPick(&gp);
    double n[3];
    FrameNormal(&plane, n);
    if (vertical) return CircleFromDiameterAxis(out, first, gp.point, n);
    return CircleFromDiameter(out, first, gp.point, n);
}

int GetTwoPointCircle(CircleSpec* out)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "First point";
    gp.options = "Vertical";
    const GetPointResult r = GetPoint(&gp);
    if (r == GP_POINT) return GetCircleDiameterEnd(gp.point, 0, out);
    if (r != GP_OPTION || gp.option != 0) return 0;
    // Starting the request afresh drops the option words, so "Vertical" is not offered a second
    // time.
    InitGetPoint(&gp);
    gp.prompt = "First point";
    if (GetPoint(&gp) != GP_POINT) return 0;
    return GetCircleDiameterEnd(gp.point, 1, out);
}

static void ThreePointCircleFeedback(GETPOINT* gp)
{
    CirclePreview* p = (CirclePreview*)gp->user_data;
    // The marks hold the first two points and the cursor stands in for the third; the preview is
    // erased wherever the three give no circle.
    ShowCirclePreview(gp, p, CircleThroughPoints(&p->circle[0], p->mark[0], p->mark[1], gp->point) == 1);
}

int GetThreePointCircle(CircleSpec* out)
{
    // Two points in one array: the first at index 0, the second at index 3.
    double pair[6];
    if (!GetTwoPointLine(pair, "First point", "Second point")) return 0;
    CirclePreview preview = {};
    preview.circles = 1;
    preview.marks = 2;
    CopyPoint3(preview.mark[0], pair);
    CopyPoint3(preview.mark[1], pair + 3);
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Third point";
    gp.has_base = 1;
    // The base is the second point, the last one picked.
    CopyPoint3(gp.base, pair + 3);
    gp.draw_callback = ThreePointCircleFeedback;
    gp.user_data = &preview;
    if (GetPoint(&gp) != GP_POINT) return 0;
    return CircleThroughPoints(out, pair, pair + 3, gp.point);
}

// ---- two concentric radii -----------------------------------------------------------------

static void TwoRadiiFeedback(GETPOINT* gp)
{
    CirclePreview* p = (CirclePreview*)gp->user_data;
    // The first circle is fixed by now; copying it gives the second the same centre and axes, and
    // only the radius then follows the cursor.
    p->circle[1] = p->circle[0];
    p->circle[1].radius = PointDistance(gp->point, p->circle[0].frame.origin);
    // One drawable circle is enough: with a first radius of 0 and the cursor 2 away, only the
    // second is drawn.
    ShowCirclePreview(gp, p, p->circle[0].radius >= 1e-6 || p->circle[1].radius >= 1e-6);
}

int GetTwoRadii(const double* center, CircleSpec* first, CircleSpec* second,
                const char* first_prompt, const char* second_prompt)
{
    // The first circle is kept in a local, so neither output is written unless both radii are
    // given.
    CircleSpec c;
    if (!GetCircleRadius(center, &c, first_prompt, 1)) return 0;
    CirclePreview preview = {};
    preview.circles = 2;
    preview.marks = 1;
    preview.circle[0] = c;
    CopyPoint3(preview.mark[0], center);
    GETPOINT gp;
    double radius;
    // Passing the first circle's frame holds the second pick to the same plane, so the two circles
    // are concentric and coplanar.
    if (!AskRadius(center, &c.frame, second_prompt ? second_prompt : "Second radius",
                   TwoRadiiFeedback, &preview, &gp, &radius))
        return 0;
    // Zero is a radius here; a negative one is not.
    if (radius < 0) return 0;
    *first = c;
    *second = c;
    // The radii are returned in the order they were given; the second may be smaller than the
    // first or equal to it.
    second->radius = radius;
    return 1;
}

// Unlike AskCenter, this puts in no default wording, so center_prompt reaches the request
// unchanged.
int GetCenterAndTwoRadii(CircleSpec* first, CircleSpec* second, const char* center_prompt,
                         const char* first_prompt, const char* second_prompt)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = center_prompt;
    if (GetPoint(&gp) != GP_POINT) return 0;
    return GetTwoRadii(gp.point, first, second, first_prompt, second_prompt);
}

// ---- builders -------------------------------------------------------------------------------

void MapNkObjectToFrame(void* ob, const AxisFrame* frame)
{
    // The object is taken to be built in world axes at the origin; it is moved in place, so no
    // second object comes into being.
    static const AxisFrame world = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    OrientNkObject(ob, &world, frame);
}

// Builds the circle about the world origin and then carries it to its frame. The caller receives a
// new kernel object, or null for an unusable radius, non-finite input or a failure in the kernel.
void* NewCircleCurve(const CircleSpec* circle)
{
    // Written as "not greater than 0" so that a NaN radius is refused along with zero and negative
    // ones.
    if (!(circle->radius > 0) || !IsFiniteCircle(circle)) return nullptr;
    static const double origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    NK_SPLINE* bs = nullptr;
    if (nk_circle(origin, circle->radius, z, &bs) < 0 || !bs) return nullptr;
    nk_bs_flip(bs);
    MapNkObjectToFrame(bs, &circle->frame);
    return bs;
}

int CircleToNurb(const CircleSpec* circle, HR_Nurb* out)
{
    double a0[3], a1[3];
    CopyPoint3(a0, circle->frame.x);
    CopyPoint3(a1, circle->frame.y);
    // The ellipse builder gets its half axes as full vectors: radius 2 turns x = (1, 0, 0) into
    // (2, 0, 0). The scaling is done on copies, as the circle is const.
    ScaleVector(a0, circle->radius);
    ScaleVector(a1, circle->radius);
    return HR_QuadraticNurbEllipse(3, circle->frame.origin, a0, a1, out);
}

// ---- commands --------------------------------------------------------------------------------

// Builds the circle and adds it: 1 (also when nothing could be built).
static int AddCircle(const CircleSpec* circle)
{
    void* ob = NewCircleCurve(circle);
    // A curve that could not be built is passed over, and the command still counts as done.
    if (ob) AddToScene(ob);
    return 1;
}

int CircleCommand(void)
{
    CircleSpec c;
    if (!GetCircle(&c, nullptr, nullptr, 0)) return 0;
    return AddCircle(&c);
}

int ThreeCircleCommand(void)
{
    CircleSpec c;
    if (!GetThreePointCircle(&c)) return 0;
    return AddCircle(&c);
}

int TwoCircleCommand(void)
{
    CircleSpec c;
    if (!GetTwoPointCircle(&c)) return 0;
    return AddCircle(&c);
}

// ---- the circle tangent to three curves -----------------------------------------------------

int CircleTTTCommand(void)
{
    static const char* prompts[3] = {"Choose first curve", "Choose second curve",
                                     "Choose third curve"};
    void* curves[3];
    // One triple of coordinates and one curve parameter for each pick, in the order of the
    // prompts.
    double points[9], ts[3];
    for (int i = 0; i < 3; i++) {
        GETOBJ go;
        InitGetObj(&go);
        go.prompt = prompts[i];
        go.kind = 1;
        if (GetObj(&go) != GP_POINT || !go.object) {
            // The curves picked so far may still be highlighted, so a cancel clears them before
            // leaving.
            ClearAllHighlights();
            UpdateDisplay();
            return 0;
        }
        curves[i] = go.object;
        CopyPoint3(points + 3 * i, go.point);
        ts[i] = 0;
        // The parameter nearest the pick tells the solver which part of the curve the user meant.
        nk_crv_pt_param(go.object, go.point, 0, &ts[i]);
    }
    ClearAllHighlights();
    AxisFrame frame;
    CircleSpec start;
    double n[3], center[3], radius = 0;
    // The picks must give both a plane and a circle; when either fails, the solver is not called
    // and the shared message below is printed.
    bool ok = MakeFrameFrom3Points(points, points + 3, points + 6, &frame) &&
              CircleThroughPoints(&start, points, points + 3, points + 6);
    if (ok) {
        FrameNormal(&frame, n);
        double circle[7];
        // Seven numbers describe the first guess: the centre at 0 to 2, the radius at 3 and the
        // unit normal at 4 to 6.
        CopyPoint3(circle, start.frame.origin);
        circle[3] = start.radius;
        CopyPoint3(circle + 4, n);
        ok = nk_cir_tan3_crv(curves[0], &ts[0], curves[1], &ts[1], curves[2], &ts[2], circle,
                             &radius, center) == 0 &&
             radius >= 1e-6;
    }
    if (!ok) {
        ConsolePrint("Unable to calculate circle tangent to those 3 curves.\n");
        UpdateDisplay();
        return 0;
    }
    CircleSpec c;
    // The axes come from the plane of the three picks, but the origin MakeFrameFrom3Points set is
    // replaced by the solved centre.
    c.frame = frame;
    CopyPoint3(c.frame.origin, center);
    c.radius = radius;
    void* ob = NewCircleCurve(&c);
    if (ob) AddToScene(ob);
    return 1;
}

// ---- a rational quintic test circle ---------------------------------------------------------

// Each homogeneous vertex scaled by the radius and mapped into the circle's
// frame.
static void PlaceNurbInCircleFrame(HR_Nurb* n, const CircleSpec* c)
{
    double normal[3];
    FrameNormal(&c->frame, normal);
    // Doubles per vertex: 4 for the rational curve of TestCircleCommand, its weight last.
    const int g = n->dim + n->is_rat;
    for (int i = 0; i < n->cv_count; i++) {
        double* v = n->cv + g * i;
        // Vertices are stored multiplied by their weight, so they are divided, mapped and
        // multiplied again, while the weight itself stays. With radius 2 in the world frame, (0.2,
        // 0.8, 0, 0.2) stands for (1, 4, 0), which maps to (2, 8, 0) and is stored as (0.4, 1.6,
        // 0, 0.2).
        const double w = n->is_rat ? v[3] : 1;
        double p[3];
        AddScaledVectors3(c->frame.origin, c->frame.x, c->radius * v[0] / w, c->frame.y,
                          c->radius * v[1] / w, normal, c->radius * v[2] / w, p);
        for (int k = 0; k < 3; k++) v[k] = p[k] * w;
    }
}

int TestCircleCommand(void)
{
    CircleSpec c;
    if (!GetCircle(&c, nullptr, nullptr, 0)) return 0;
    // Each row is a plain point on or around the unit circle, followed by its weight; the first
    // and last rows coincide to close the curve.
    static const double pts[6][4] = {{1, 0, 0, 1},       {1, 4, 0, 0.2},  {-3, 2, 0, 0.2},
                                     {-3, -2, 0, 0.2}, {1, -4, 0, 0.2}, {1, 0, 0, 1}};
    // Six vertices of 4 doubles need 24, and order 6 with 6 vertices needs 6 + 6 - 2 = 10 knots.
    HR_Nurb n = {3, 1, 6, 6, (double*)malloc(24 * sizeof(double)),
                 (double*)malloc(10 * sizeof(double))};
    // One allocation may have succeeded when the other failed, so both go through FreeNurbArrays.
    if (!n.cv || !n.knot) {
        FreeNurbArrays(&n);
        return 1;
    }
    // Turns the table into weighted form: (-3, 2, 0) with weight 0.2 is stored as (-0.6, 0.4, 0,
    // 0.2).
    for (int i = 0; i < 6; i++)
        for (int k = 0; k < 4; k++) n.cv[4 * i + k] = k < 3 ? pts[i][k] * pts[i][3] : pts[i][3];
    // Five zeros and five ones make a single span from 0 to 1, clamped at both ends.
    for (int i = 0; i < 10; i++) n.knot[i] = i < 5 ? 0 : 1;
    PlaceNurbInCircleFrame(&n, &c);
    // The end points and derivatives are saved while the curve is still the exact circle, because
    // the knot changes below disturb its ends.
    double P0[3], D10[3], D20[3], P1[3], D11[3], D21[3];
    bool ok = HR_EvNurb2Der(&n, -1, 0, 1, P0, D10, D20) >= 0 &&
              HR_EvNurb2Der(&n, -1, 1, -1, P1, D11, D21) >= 0;
    static const double knots[7] = {0.1, 0.2, 0.8, 0.9, 0.25, 0.5, 0.75};
    // The knots are inserted one by one, and the first failure stops the loop and skips the
    // remaining steps.
    for (int i = 0; ok && i < 7; i++) ok = HR_AddNurbKnot(&n, 1, 1, 1, knots[i]) >= 0;
    // The order matters: the knots are made periodic first, and only then are the saved values
    // imposed at each end, against the final knots.
    ok = ok && HR_SetPeriodicKnots(n.order, n.cv_count, n.knot) >= 0 &&
         HR_SetNurbEndDerivatives(P0, D10, D20, 0, &n) >= 0 &&
         HR_SetNurbEndDerivatives(P1, D11, D21, 1, &n) >= 0;
    if (ok) AddNurbToScene(&n);
    // The arrays are freed here whether or not the curve was added, so this function keeps
    // ownership of them throughout.
    FreeNurbArrays(&n);
    return 1;
}
