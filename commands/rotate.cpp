// rotate.cpp: the affine transform commands Rotate, Rotate3D, Scale,
// Stretch and Mirror, and the plane angle between two reference points.
#include "commands/commands.h"
#include "commands/transform_ask.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// Transforms the selected objects by rotation, scaling, one-directional stretching or reflection.
// Each command selects first, then collects points or typed numbers in a spec struct. Feedback
// callbacks store the cursor in that same struct, work out the transform and preview it; the
// accepted answer goes through the same preparation and is applied as a point function plus a data
// pointer, so the data must be complete before the function runs. With copy on, a question repeats
// after each applied answer until Enter or a cancel. Mirror has no copy switch and adds
// transformed copies.
static const double kPi = 3.14159265358979323846;
static const double kDegree = kPi / 180.0;

int GetPlaneAngle(const AxisFrame* frame, const double* center, const double* first,
                  const double* second, double* angle)
{
    double n[3];
    if (!GetFrameZAxis(frame, n))
        return 0;
    // An angle in the plane has no meaning for points off it, so the center and both references
    // must lie within 1e-6 of the frame's plane.
    for (const double* p : {center, first, second})
        if (std::fabs(GetPlaneDistancePN(p, frame->origin, n)) > 1e-6)
            return 0;
    // A reference on the center has no direction to measure from.
    if (PointsEqual(first, center) || PointsEqual(second, center))
        return 0;
    double v[3], w[3], side[3];
    SubtractPoints(center, first, v);
    SubtractPoints(center, second, w);
    if (!NormalizeVectorOrZero(v) || !NormalizeVectorOrZero(w))
        return 0;
    // The dot product is clamped because rounding can push it just past 1, where acos gives NaN.
    // acos covers only 0 to pi, so the side test below finds the other half turn.
    double a = std::acos(GetClampedDot(v, w));
    // side is v turned a quarter counter-clockwise about n. With n = (0,0,1), v = (1,0,0) and
    // second at (0,-1,0) from the center, acos gives pi/2, side is (0,1,0), the distance is -1,
    // and the angle becomes 3 pi/2.
    CrossProduct(n, v, side);
    // For a tiny a the subtraction can round to 2 pi itself; the line after stores that as 0,
    // which keeps the result below a full turn.
    if (NormalizeVectorOrZero(side) && GetPlaneDistancePN(second, center, side) < 0)
        a = 2 * kPi - a;
    *angle = a < 2 * kPi ? a : 0.0;
    return 1;
}

// ---- rotations ------------------------------------------------------------------

void RotatePoint(const double* in, double* out, void* data)
{
    // data must point to the FrameMap itself, not to the spec that holds it. Both rotation
    // commands use this function.
    ApplyFrameMap(in, out, (const FrameMap*)data);
}

// Rotation by angle about the axis through p along the unit direction n.
static bool SetupRotation(const double* p, const double* n, double angle, FrameMap* map)
{
    // SetupAxisRotation takes the axis as two points, so the second one is p moved by n.
    const double axis[6] = {p[0], p[1], p[2], p[0] + n[0], p[1] + n[1], p[2] + n[2]};
    return SetupAxisRotation(axis, angle, map) != nullptr;
}

struct RotateSpec {
    double center[3];
    double first[3];
    double second[3];
    // Plane of the first reference pick; its normal is the rotation axis, and the second reference
    // is asked for in it.
    AxisFrame plane;
    // Valid only after GetRotationFromReferences has returned true.
    FrameMap map;
};

// The rotation that takes the first reference point to the second about the
// pick plane's normal through the center.
static bool GetRotationFromReferences(RotateSpec* r)
{
    double n[3], angle;
    if (!GetFrameZAxis(&r->plane, n))
        return false;
    if (!GetPlaneAngle(&r->plane, r->center, r->first, r->second, &angle))
        return false;
    return SetupRotation(r->center, n, angle, &r->map);
}

// Draws guides only: with one reference there is no angle to preview yet.
static void RotateStartFeedback(GETPOINT* gp)
{
    const RotateSpec* r = (const RotateSpec*)gp->user_data;
    GuideDrawing g = {};
    AddGuideLine(&g, r->center, gp->point);
    AddGuidePoint(&g, r->center);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    ShowGuides(gp->viewport, &g);
}

static void RotateFeedback(GETPOINT* gp)
{
    RotateSpec* r = (RotateSpec*)gp->user_data;
    // Overwrites second on each cursor move; RotateCommand stores the accepted point over it
    // before applying.
    memcpy(r->second, gp->point, sizeof r->second);
    GuideDrawing g = {};
    AddGuideLine(&g, r->center, r->first);
    AddGuideLine(&g, r->center, r->second);
    AddGuidePoint(&g, r->center);
    AddGuidePoint(&g, r->first);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    // While the cursor sits on the center there is no angle, and the guides are drawn without the
    // transformed objects.
    if (GetRotationFromReferences(r))
        ShowTransformed(gp->viewport, RotatePoint, &r->map, Similarity, 0, &g);
    else
        ShowGuides(gp->viewport, &g);
}

// Rotates by a typed angle (degrees) about the axis through p along n.
static void RotateByDegrees(const double* p, const double* n, double degrees, int copy)
{
    FrameMap map;
    if (SetupRotation(p, n, degrees * kDegree, &map))
        ApplyTransform(RotatePoint, &map, Similarity, 0, copy);
}

int RotateCommand(void)
{
    if (SelectObjectsPrompt(1) < 0)
        return 0;
    int copy = 0;
    RotateSpec r = {};
    GETPOINT setup, gp;
    SetupTransformQuestion(&setup, "Choose center of rotation", nullptr, 0);
    // setup holds the question and gp receives the answer; copy is passed by address and keeps its
    // state across the questions.
    if (AskTransformQuestion(&setup, &copy, &gp) != GP_POINT)
        return 0;
    memcpy(r.center, gp.point, sizeof r.center);
    for (;;) {
        SetupTransformQuestion(&setup, "Angle or first reference point", r.center,
                               GPF_NUMBER | GPF_ENTER);
        setup.mode = 2;
        memcpy(setup.plane_point, r.center, sizeof setup.plane_point);
        setup.draw_callback = RotateStartFeedback;
        setup.user_data = &r;
        const GetPointResult res = AskTransformQuestion(&setup, &copy, &gp);
        if (res == GP_ENTER)
            return 1;
        if (res == GP_NUMBER) {
            // No reference point has been picked yet, so the axis direction comes from the active
            // viewport's construction plane, or the world plane when no viewport is active.
            const AxisFrame cplane = ActiveViewport ? ActiveViewport->cplane : WorldPlane;
            double n[3];
            if (GetFrameZAxis(&cplane, n))
                RotateByDegrees(r.center, n, gp.number, copy);
            // With copy on, the same question comes back, so several angles can be typed in turn
            // about one center.
            if (!copy)
                return 1;
            continue;
        }
        if (res != GP_POINT)
            return 0;
        memcpy(r.first, gp.point, sizeof r.first);
        // Taken from the answered pick, since the second question and the angle both depend on the
        // plane in which this point was found.
        r.plane = PickPlaneOf(&gp);
        // Ends the command even with copy on, as no second point could give an angle with this
        // one.
        if (PointsEqual(r.first, r.center))
            return 0;
        break;
    }
    for (;;) {
        SetupTransformQuestion(&setup, "Second reference point", r.center, GPF_NUMBER | GPF_ENTER);
        setup.mode = 6;
        setup.plane = r.plane;
        setup.draw_callback = RotateFeedback;
        setup.user_data = &r;
        const GetPointResult res = AskTransformQuestion(&setup, &copy, &gp);
        if (res == GP_ENTER)
            return 1;
        if (res == GP_POINT) {
            memcpy(r.second, gp.point, sizeof r.second);
            // An unusable second point ends a plain rotation, but with copy on it only repeats the
            // question, so copies already made do not end the series.
            if (!GetRotationFromReferences(&r)) {
                if (!copy)
                    return 0;
                continue;
            }
            ApplyTransform(RotatePoint, &r.map, Similarity, 0, copy);
        } else if (res == GP_NUMBER) {
            double n[3];
            // Here the pick plane of the first reference gives the axis, not the construction
            // plane used at the first question.
            if (GetFrameZAxis(&r.plane, n))
                RotateByDegrees(r.center, n, gp.number, copy);
        } else {
            return 0;
        }
        if (!copy)
            return 1;
    }
}

struct Rotate3DSpec {
    double axis[6];  // begin and end point
    double first[3];
    double second[3];
    AxisFrame plane;  // through the begin point, normal to the axis
    FrameMap map;
};

static void Rotate3DStartFeedback(GETPOINT* gp)
{
    const Rotate3DSpec* r = (const Rotate3DSpec*)gp->user_data;
    GuideDrawing g = {};
    AddGuideLine(&g, r->axis, r->axis + 3);
    AddGuideLine(&g, r->axis, gp->point);
    AddGuidePoint(&g, r->axis);
    AddGuidePoint(&g, r->axis + 3);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    ShowGuides(gp->viewport, &g);
}

static bool Rotate3DFromReferences(Rotate3DSpec* r)
{
    // r->axis is read as a single point here, the begin point, which is the center of the angle.
    double angle;
    return GetPlaneAngle(&r->plane, r->axis, r->first, r->second, &angle) &&
           SetupAxisRotation(r->axis, angle, &r->map);
}

static void Rotate3DFeedback(GETPOINT* gp)
{
    Rotate3DSpec* r = (Rotate3DSpec*)gp->user_data;
    memcpy(r->second, gp->point, sizeof r->second);
    GuideDrawing g = {};
    AddGuideLine(&g, r->axis, r->axis + 3);
    AddGuideLine(&g, r->axis, r->first);
    AddGuideLine(&g, r->axis, r->second);
    AddGuidePoint(&g, r->axis);
    AddGuidePoint(&g, r->axis + 3);
    AddGuidePoint(&g, r->first);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    if (Rotate3DFromReferences(r))
        ShowTransformed(gp->viewport, RotatePoint, &r->map, Similarity, 0, &g);
    else
        ShowGuides(gp->viewport, &g);
}

int Rotate3DCommand(void)
{
    if (SelectObjectsPrompt(1) < 0)
        return 0;
    Rotate3DSpec r = {};
    if (!GetTwoPointLine(r.axis, "Rotate axis begin point", "Rotate axis end point"))
        return 0;
    double n[3];
    // Runs from begin to end point, so swapping the two picks reverses the axis.
    SubtractPoints(r.axis, r.axis + 3, n);
    if (!NormalizeVectorOrZero(n))
        return 0;
    // Both references are picked in this plane, which meets the in-plane check of GetPlaneAngle.
    MakeFrameFromNormal(r.axis, n, &r.plane);
    // One loop serves both questions; have_first selects the prompt and the feedback, and a typed
    // angle is accepted at either.
    int copy = 0, have_first = 0;
    GETPOINT setup, gp;
    for (;;) {
        SetupTransformQuestion(&setup,
                               have_first ? "Second reference point" : "Angle or first reference point",
                               r.axis, GPF_NUMBER | GPF_ENTER);
        setup.mode = 6;
        setup.plane = r.plane;
        setup.draw_callback = have_first ? Rotate3DFeedback : Rotate3DStartFeedback;
        setup.user_data = &r;
        const GetPointResult res = AskTransformQuestion(&setup, &copy, &gp);
        if (res == GP_ENTER)
            return 1;
        if (res == GP_NUMBER) {
            FrameMap map;
            if (SetupAxisRotation(r.axis, gp.number * kDegree, &map))
                ApplyTransform(RotatePoint, &map, Similarity, 0, copy);
        } else if (res == GP_POINT && !have_first) {
            memcpy(r.first, gp.point, sizeof r.first);
            have_first = 1;
            // Skips the copy check at the end of the loop, which would finish the command before
            // the second reference is asked for.
            continue;
        } else if (res == GP_POINT) {
            memcpy(r.second, gp.point, sizeof r.second);
            if (!Rotate3DFromReferences(&r)) {
                if (!copy)
                    return 0;
                continue;
            }
            ApplyTransform(RotatePoint, &r.map, Similarity, 0, copy);
        } else {
            return 0;
        }
        // Reached only after a typed angle or a usable second reference. With copy on, the first
        // reference is kept and the current question is asked again.
        if (!copy)
            return 1;
    }
}

// ---- Scale and Stretch ------------------------------------------------------------

struct ScaleSpec {
    double origin[3];
    double first[3];
    double second[3];
    double factor;
};

static void ScalePoint(const double* in, double* out, void* data)
{
    const ScaleSpec* s = (const ScaleSpec*)data;
    // Moves each coordinate along its offset from the origin: with origin 1, input 3 and factor 2
    // the result is 1 + 2 * 2 = 5.
    for (int i = 0; i < 3; i++)
        out[i] = s->origin[i] + (in[i] - s->origin[i]) * s->factor;
}

static bool ComputeScaleFactor(ScaleSpec* s)
{
    const double a = PointDistance(s->first, s->origin);
    const double b = PointDistance(s->second, s->origin);
    // Guards the division and also keeps the factor from coming out as nearly zero, which would
    // collapse the objects into the origin.
    if (a < 1e-6 || b < 1e-6)
        return false;
    // Only the distances count, not the directions: references 2 and 5 away from the origin give
    // 2.5, and the factor is never negative.
    s->factor = b / a;
    return true;
}

// The preview of the question for a factor or a first reference point:
// the line from the origin to the cursor (Scale and Stretch).
static void FactorFeedback(GETPOINT* gp)
{
    // user_data is the bare origin array here, not a spec, because Scale and Stretch share this
    // callback with different structs.
    const double* origin = (const double*)gp->user_data;
    GuideDrawing g = {};
    AddGuideLine(&g, origin, gp->point);
    AddGuidePoint(&g, origin);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    ShowGuides(gp->viewport, &g);
}

static void ScaleFeedback(GETPOINT* gp)
{
    ScaleSpec* s = (ScaleSpec*)gp->user_data;
    memcpy(s->second, gp->point, sizeof s->second);
    GuideDrawing g = {};
    AddGuideLine(&g, s->origin, s->first);
    AddGuideLine(&g, s->origin, s->second);
    AddGuidePoint(&g, s->origin);
    AddGuidePoint(&g, s->first);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    if (ComputeScaleFactor(s))
        ShowTransformed(gp->viewport, ScalePoint, s, Similarity, 0, &g);
    else
        ShowGuides(gp->viewport, &g);
}

// The first two questions of Scale and Stretch: the origin, then a typed
// factor (handed to on_factor, which answers -1 to end the command, 0 to
// ask again, 1 to go on) or a first reference point (into first). 1 to go
// on to the next question; 0 when the command ends, with its result.
static int AskOriginAndFactor(double* origin, double* first, int* copy,
                              int (*on_factor)(double factor, int copy, void* ctx), void* ctx,
                              int* result)
{
    GETPOINT setup, gp;
    *result = 0;
    SetupTransformQuestion(&setup, "Origin point", nullptr, 0);
    if (AskTransformQuestion(&setup, copy, &gp) != GP_POINT)
        return 0;
    // origin and first are pointers here, so sizeof on them would give the pointer size; the byte
    // count is spelled out.
    memcpy(origin, gp.point, 3 * sizeof(double));
    for (;;) {
        SetupTransformQuestion(&setup, "Scale factor or first reference point", origin,
                               GPF_NUMBER | GPF_ENTER);
        setup.draw_callback = FactorFeedback;
        setup.user_data = origin;
        const GetPointResult r = AskTransformQuestion(&setup, copy, &gp);
        if (r == GP_ENTER) {
            *result = 1;
            return 0;
        }
        if (r == GP_NUMBER) {
            // The sign of a typed factor is dropped, so -2 acts as 2. Factors below 1e-6 are asked
            // for again.
            const double factor = std::fabs(gp.number);
            if (factor < 1e-6)
                continue;
            // The callback decides how to go on: Scale applies the factor at once, Stretch stores
            // it and still needs a direction.
            const int go_on = on_factor(factor, *copy, ctx);
            if (go_on < 0) {
                *result = 1;
                return 0;
            }
            if (go_on > 0)
                return 1;
            continue;
        }
        if (r != GP_POINT)
            return 0;
        memcpy(first, gp.point, 3 * sizeof(double));
        return 1;
    }
}

// A typed factor of Scale: applied; -1 ends the command, 0 asks again.
static int ScaleByTypedFactor(double factor, int copy, void* ctx)
{
    ScaleSpec* s = (ScaleSpec*)ctx;
    s->factor = factor;
    ApplyTransform(ScalePoint, s, Similarity, 0, copy);
    return copy ? 0 : -1;
}

int ScaleCommand(void)
{
    if (SelectObjectsPrompt(1) < 0)
        return 0;
    ScaleSpec s = {};
    int copy = 0, result;
    // The same struct receives the points and serves as ctx, so ScaleByTypedFactor finds the
    // origin already filled in.
    if (!AskOriginAndFactor(s.origin, s.first, &copy, ScaleByTypedFactor, &s, &result))
        return result;
    GETPOINT setup, gp;
    for (;;) {
        SetupTransformQuestion(&setup, "Second reference point", s.origin, GPF_NUMBER | GPF_ENTER);
        setup.draw_callback = ScaleFeedback;
        setup.user_data = &s;
        const GetPointResult r = AskTransformQuestion(&setup, &copy, &gp);
        if (r == GP_ENTER)
            return 1;
        if (r == GP_POINT) {
            memcpy(s.second, gp.point, sizeof s.second);
            if (!ComputeScaleFactor(&s)) {
                // With copy on, a bad pick repeats the question; otherwise the command ends with a
                // message. A typed factor that is too small repeats the question in either case.
                if (copy)
                    continue;
                ConsolePrint("Invalid Scale Factor.\n");
                return 0;
            }
        } else if (r == GP_NUMBER) {
            if (std::fabs(gp.number) < 1e-6) {
                ConsolePrint("Invalid scale factor.\n");
                continue;
            }
            // A factor typed here takes the place of the one from the two reference distances.
            s.factor = std::fabs(gp.number);
        } else {
            return 0;
        }
        ApplyTransform(ScalePoint, &s, Similarity, 0, copy);
        if (!copy)
            return 1;
    }
}

struct StretchSpec {
    double origin[3];
    double first[3];
    double direction[3];  // the direction point
    double factor;
    // Tells PrepareStretch to keep factor, and the feedback to leave out first, which was never
    // picked in that case.
    int typed;            // the factor was typed
    PlaneEquation plane;  // through the origin, normal to u
    double u[3];
};

// A one-directional scale about the plane through the origin normal to u.
static void StretchPoint(const double* in, double* out, void* data)
{
    const StretchSpec* s = (const StretchSpec*)data;
    // The signed distance f from the plane becomes f * factor. At distance 3 with factor 2 the
    // point moves 3 * (2 - 1) = 3 along u and ends at 6; points in the plane stay where they are.
    const double f = GetPlaneDistance(in, &s->plane);
    AddScaledVector(in, s->u, f * (s->factor - 1.0), out);
}

static bool PrepareStretch(StretchSpec* s)
{
    // Checked for a typed factor too, because the direction u is needed either way.
    const double length = PointDistance(s->direction, s->origin);
    if (length < 1e-6)
        return false;
    if (!s->typed) {
        const double r = PointDistance(s->first, s->origin);
        if (r < 1e-6) {
            s->factor = 0;
            return false;
        }
        // The direction point doubles as the second reference: with first 2 and direction 6 away
        // from the origin the factor is 3.
        s->factor = length / r;
    }
    // u must be of unit length before the plane is made, since StretchPoint uses it both to
    // measure the distance and to move the point.
    SubtractPoints(s->origin, s->direction, s->u);
    if (!NormalizeVectorOrZero(s->u))
        return false;
    MakePlaneFromPointNormal(s->origin, s->u, &s->plane);
    return true;
}

static void StretchFeedback(GETPOINT* gp)
{
    StretchSpec* s = (StretchSpec*)gp->user_data;
    memcpy(s->direction, gp->point, sizeof s->direction);
    GuideDrawing g = {};
    if (!s->typed) {
        AddGuideLine(&g, s->origin, s->first);
        AddGuidePoint(&g, s->first);
    }
    AddGuideLine(&g, s->origin, gp->point);
    AddGuidePoint(&g, s->origin);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    // Passed as Affine, not Similarity, because a stretch in one direction changes angles.
    if (PrepareStretch(s))
        ShowTransformed(gp->viewport, StretchPoint, s, Affine, 0, &g);
    else
        ShowGuides(gp->viewport, &g);
}

// A typed factor of Stretch only sets the factor: go on to the direction.
static int StretchTypedFactor(double factor, int, void* ctx)
{
    StretchSpec* s = (StretchSpec*)ctx;
    s->factor = factor;
    s->typed = 1;
    return 1;
}

int StretchCommand(void)
{
    if (SelectObjectsPrompt(1) < 0)
        return 0;
    StretchSpec s = {};
    int copy = 0, result;
    if (!AskOriginAndFactor(s.origin, s.first, &copy, StretchTypedFactor, &s, &result))
        return result;
    GETPOINT setup, gp;
    for (;;) {
        // No typed number is accepted here, as the factor is either typed already or follows from
        // the pick.
        SetupTransformQuestion(&setup, "Choose a direction to scale in", s.origin, GPF_ENTER);
        setup.draw_callback = StretchFeedback;
        setup.user_data = &s;
        const GetPointResult r = AskTransformQuestion(&setup, &copy, &gp);
        if (r == GP_ENTER)
            return 1;
        if (r != GP_POINT)
            return 0;
        memcpy(s.direction, gp.point, sizeof s.direction);
        // A degenerate direction changes nothing; the command is still done.
        if (PrepareStretch(&s))
            ApplyTransform(StretchPoint, &s, Affine, 0, copy);
        if (!copy)
            return 1;
    }
}

// ---- Mirror -------------------------------------------------------------------------

struct MirrorSpec {
    AxisFrame plane;  // the pick plane
    double first[3];
    double second[3];
    double n[3];      // unit normal of the mirror plane
    PlaneEquation mirror;
};

static void MirrorPoint(const double* in, double* out, void* data)
{
    const MirrorSpec* m = (const MirrorSpec*)data;
    // Twice the signed distance back along n lands on the other side: a point 3 in front moves by
    // -6 and ends 3 behind.
    AddScaledVector(in, m->n, -2.0 * GetPlaneDistance(in, &m->mirror), out);
}

static bool PrepareMirror(MirrorSpec* m)
{
    double d[3], z[3];
    SubtractPoints(m->first, m->second, d);
    if (PointsEqual(m->first, m->second) || !NormalizeVectorOrZero(d))
        return false;
    if (!GetFrameZAxis(&m->plane, z))
        return false;
    // The mirror plane contains the picked line and the pick plane's normal. For a line along x in
    // the xy plane, d = (1,0,0) and z = (0,0,1) give n = (0,-1,0). The sign of n does not matter,
    // as the distance in MirrorPoint changes sign with it.
    CrossProduct(d, z, m->n);
    // The product vanishes when the line runs along the plane's normal; no single mirror plane
    // follows from that.
    if (IsZeroVector(m->n) || !NormalizeVectorOrZero(m->n))
        return false;
    MakePlaneFromPointNormal(m->first, m->n, &m->mirror);
    return true;
}

static void MirrorFeedback(GETPOINT* gp)
{
    MirrorSpec* m = (MirrorSpec*)gp->user_data;
    memcpy(m->second, gp->point, sizeof m->second);
    if (!PrepareMirror(m)) {
        // Unlike the other feedbacks, this one clears the preview when the two points define no
        // mirror plane, instead of showing guides alone.
        EraseFeedback();
        return;
    }
    GuideDrawing g = {};
    AddGuideLine(&g, m->first, m->second);
    AddGuidePoint(&g, m->first);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    ShowTransformed(gp->viewport, MirrorPoint, m, Similarity, 1, &g);
}

int MirrorCommand(void)
{
    if (SelectObjectsPrompt(1) < 0)
        return 0;
    MirrorSpec m = {};
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 1;
    if (GetPoint(&gp) != GP_POINT)
        return 0;
    // Must be read before InitGetPoint below resets gp for the second question.
    m.plane = PickPlaneOf(&gp);
    memcpy(m.first, gp.point, sizeof m.first);
    InitGetPoint(&gp);
    gp.mode = 6;
    gp.plane = m.plane;
    gp.has_base = 1;
    memcpy(gp.base, m.first, sizeof gp.base);
    gp.draw_callback = MirrorFeedback;
    gp.user_data = &m;
    if (GetPoint(&gp) != GP_POINT)
        return 0;
    memcpy(m.second, gp.point, sizeof m.second);
    // Run once more for the accepted point, since n and mirror may still hold the values of an
    // earlier cursor position.
    if (!PrepareMirror(&m))
        return 0;
    AddTransformedCopies(MirrorPoint, &m, Similarity, 1);
    return 1;
}
