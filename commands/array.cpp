// array.cpp: "Align", which moves, turns and scales the selection so that a
// source line lands on a target line, and the array commands "Array",
// "ArrayPolar" and "ArrayCurve", which add copies of the selection on a box
// grid, around an axis or along a path curve.
#include "commands/commands.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "commands/transform_ask.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

// Each count is stored as soon as its question is answered, so a command cancelled later still
// offers it as the next default.
int ArrayCountX = 1, ArrayCountY = 1, ArrayCountZ = 1;
int ArrayPolarCount = 1;
// In degrees; the value is turned into radians where the step between elements is worked out.
double ArrayPolarAngle = 360.0;
int ArrayCurveCount = 1;

// More copies than this would exhaust memory long before they were drawn.
static const double kMaxArrayCopies = 1000000.0;

// Returns 1 after printing the limit, 0 when the number is acceptable. Callers leave the original
// out of the number: a 100 x 100 x 100 box asks for 999999 copies and passes, 101 x 100 x 100 asks
// for 1009999 and is refused.
static int RefuseTooManyCopies(double copies)
{
    if (copies <= kMaxArrayCopies)
        return 0;
    ConsolePrint("An array makes at most %.0f copies.\n", kMaxArrayCopies);
    return 1;
}

// ---- Align -----------------------------------------------------------------------

int PrepareAlign(AlignSpec* a)
{
    // Fills factor, translation and rotation from the four points, or returns 0 when either line
    // has no length. Example: S1 (0,0,0), S2 (2,0,0), T1 (5,0,0), T2 (5,6,0) give factor 3,
    // translation (5,0,0) and a quarter turn about z through T1.
    double va[3], vb[3], ua[3], ub[3], n[3];
    SubtractPoints(a->S1, a->S2, va);
    SubtractPoints(a->T1, a->T2, vb);
    if (IsZeroVector(va) || IsZeroVector(vb))
        return 0;
    a->factor = a->no_scale ? 1.0 : GetVectorLength(vb) / GetVectorLength(va);
    // Dividing extreme lengths can overflow to infinity or underflow to zero, and neither can be
    // used as a scale.
    if (!std::isfinite(a->factor) || !(a->factor > 0))
        return 0;
    SubtractPoints(a->S1, a->T1, a->translation);
    memcpy(ua, va, sizeof ua);
    memcpy(ub, vb, sizeof ub);
    NormalizeVectorOrZero(ua);
    NormalizeVectorOrZero(ub);
    // The cross product gives the turning axis. Its direction also carries the sense of the turn,
    // since the angle found below lies between 0 and pi and has no sign.
    CrossProduct(ua, ub, n);
    if (!NormalizeVectorOrZero(n)) {
        // Parallel or opposite lines turn about the construction plane's normal.
        const AxisFrame plane = ActiveViewport ? ActiveViewport->cplane : WorldPlane;
        // For lines of the same direction the angle is 0 and this axis has no effect; for opposite
        // lines it decides which way the half turn goes over.
        GetFrameZAxis(&plane, n);
    }
    // acos is defined from -1 to 1, and rounding can push the dot product of two unit vectors just
    // past either end.
    const double angle = acos(GetClampedDot(ua, ub));
    // The axis is given as two points, T1 and T1 + n. T1 must lie on it, so that the rotation
    // leaves the point where S1 has landed in place.
    double axis[6];
    memcpy(axis, a->T1, 3 * sizeof(double));
    AddVectors(a->T1, n, axis + 3);
    SetupAxisRotation(axis, angle, &a->rotation);
    return 1;
}

// Scales about S1, moves S1 onto T1, then turns about T1; the rotation was built for this order.
// In the example at PrepareAlign, S2 (2,0,0) scales to (6,0,0), moves to (11,0,0) and turns to
// (5,6,0), which is T2. The data must come from a PrepareAlign that returned 1.
void AlignPoint(const double* P, double* out, void* data)
{
    const AlignSpec* a = (const AlignSpec*)data;
    double Q[3];
    for (int i = 0; i < 3; i++)
        Q[i] = a->S1[i] + (P[i] - a->S1[i]) * a->factor + a->translation[i];
    ApplyFrameMap(Q, out, &a->rotation);
}

// State shared by the questions and their previews, zeroed at the start of the command: scaling is
// on and copying is off until an option changes them.
struct AlignRun {
    AlignSpec align;
    int copy;
    GuideDrawing guides;
};

// The T2 preview: the aligned objects with the target line.
static void AlignFeedback(GETPOINT* gp)
{
    AlignRun* run = (AlignRun*)gp->user_data;
    // The cursor stands in for T2, so the preview runs through the same PrepareAlign and
    // AlignPoint as the final result. The point finally picked overwrites it.
    memcpy(run->align.T2, gp->point, sizeof run->align.T2);
    GuideDrawing* g = &run->guides;
    *g = GuideDrawing{};
    AddGuideLine(g, run->align.T1, gp->point);
    AddGuidePoint(g, run->align.T1);
    memcpy(g->cursor, gp->point, sizeof g->cursor);
    // While the cursor still sits on T1 the target line has no length, so the guides are drawn
    // without the objects.
    if (PrepareAlign(&run->align))
        ShowTransformed(gp->viewport, AlignPoint, &run->align, Similarity, 0, g);
    else
        ShowGuides(gp->viewport, g);
}

// The S2 preview: the rubber line from S1.
static void SourceLineFeedback(GETPOINT* gp)
{
    AlignRun* run = (AlignRun*)gp->user_data;
    GuideDrawing* g = &run->guides;
    *g = GuideDrawing{};
    AddGuideLine(g, run->align.S1, gp->point);
    AddGuidePoint(g, run->align.S1);
    memcpy(g->cursor, gp->point, sizeof g->cursor);
    ShowGuides(gp->viewport, g);
}

// One of Align's points: the options rebuilt for every question, the
// chosen option applied and the question asked again. The point or the
// code that ended the question.
static GetPointResult AskAlignPoint(AlignRun* run, const double* base, int flags,
                                    GetPointDraw preview, double* out)
{
    // Options chosen at one question stay in force for the later ones, because they are kept in
    // the run and not in the GETPOINT, which is made anew on each pass.
    for (;;) {
        // The scale switch must stay first in each string, since its index 0 is tested below. Copy
        // is offered just while it is off, so it cannot be switched off again during the run.
        const char* options = run->align.no_scale ? (run->copy ? "Scale" : "Scale Copy")
                                                 : (run->copy ? "NoScale" : "NoScale Copy");
        GETPOINT gp;
        InitGetPoint(&gp);
        gp.options = options;
        gp.flags = flags;
        // A question without a base point gets no preview either, so callers pass a null base and
        // a null preview together.
        if (base) {
            gp.has_base = 1;
            memcpy(gp.base, base, sizeof gp.base);
            gp.draw_callback = preview;
            gp.user_data = run;
        }
        const GetPointResult r = GetPoint(&gp);
        if (r == GP_OPTION) {
            if (gp.option == 0)
                run->align.no_scale = !run->align.no_scale;
            else
                run->copy = 1;
            continue;
        }
        if (r == GP_POINT)
            memcpy(out, gp.point, 3 * sizeof(double));
        return r;
    }
}

int AlignCommand(void)
{
    if (SelectObjectsPrompt(1) != 0)
        return 0;
    AlignRun run = {};
    if (AskAlignPoint(&run, nullptr, 0, nullptr, run.align.S1) != GP_POINT)
        return 0;
    if (AskAlignPoint(&run, run.align.S1, 0, SourceLineFeedback, run.align.S2) != GP_POINT)
        return 0;
    // Refused before a target is asked for, since a source line without length gives no direction
    // or scale for any target.
    if (PointsEqual(run.align.S1, run.align.S2))
        return 0;
    // With Copy on, the source line stays fixed and each further pair of target points adds
    // another set of copies, until Enter or a cancel ends the loop.
    for (;;) {
        GetPointResult r = AskAlignPoint(&run, nullptr, GPF_ENTER, nullptr, run.align.T1);
        if (r == GP_ENTER)
            return 1;
        if (r != GP_POINT)
            return 0;
        r = AskAlignPoint(&run, run.align.T1, GPF_ENTER, AlignFeedback, run.align.T2);
        if (r == GP_ENTER)
            return 1;
        if (r != GP_POINT)
            return 0;
        // Tested after T2 is answered, so Copy can still be chosen at either target question.
        if (!run.copy) {
            if (PrepareAlign(&run.align))
                TransformSelectedAndRedraw(AlignPoint, &run.align, Similarity, 0);
            return 1;
        }
        if (PrepareAlign(&run.align))
            AddTransformedCopies(AlignPoint, &run.align, Similarity, 0);
    }
}

// ---- the array elements ----------------------------------------------------------

static const ClassRecord* ClassOf(const Header* h)
{
    // The index is checked before it reaches the table; a null result makes ArrayTakes refuse the
    // object.
    if (!h || h->class_index < 0 || h->class_index >= ClassCount)
        return nullptr;
    return &ClassTable[h->class_index];
}

// Whether the array takes the selected object: its class takes the
// transform and the object does not show its control points.
static int ArrayTakes(Header* h, PointFunction f, void* data)
{
    const ClassRecord* c = ClassOf(h);
    if (!(h->flags & HEADER_SELECTED) || !c || !c->can_transform || !c->transform)
        return 0;
    if (c->points_shown && c->points_shown(h))
        return 0;
    // The class is asked about the actual map, and an answer other than 1 keeps the object out of
    // the array.
    return c->can_transform(h, f, data, Similarity, 0) == 1;
}

// A deselected copy of the object mapped by f, into the scene and drawn.
static void AddArrayElement(Header* h, PointFunction f, void* data)
{
    // The caller must have had ArrayTakes accept the object, because the class and its transform
    // are used here without a test. An element that cannot be duplicated or transformed is left
    // out, and the rest of the array goes on.
    Header* copy = DuplicateObject(h);
    if (!copy)
        return;
    const ClassRecord* c = ClassOf(copy);
    // The copy is transformed before it enters the scene, so a failure only has to free it.
    if (!c->transform(copy, f, data, Similarity, 0)) {
        FreeHeader(copy);
        return;
    }
    // The class hook is optional, so the flag is cleared separately as well.
    if (c->deselect)
        c->deselect(copy);
    copy->flags &= ~(uint32_t)HEADER_SELECTED;
    CreateHeader(copy);
    RegenObjectDisplayLists(copy);
    DrawObjectInAllViewports(copy);
}

// The newest-first list of the selected Headers, taken before any copy is
// added so that copies are never visited.
static std::vector<Header*> SelectedHeaders(void)
{
    std::vector<Header*> out;
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->flags & HEADER_SELECTED)
            out.push_back(h);
    return out;
}

// ---- Array -------------------------------------------------------------------------

struct ArrayOffset {
    // The displacement of one whole element, the same for each of its points.
    double v[3];
};

static void ArrayOffsetPoint(const double* in, double* out, void* data)
{
    const ArrayOffset* o = (const ArrayOffset*)data;
    for (int i = 0; i < 3; i++)
        out[i] = in[i] + o->v[i];
}

// A spacing question: 1 with a usable spacing, 0 otherwise.
static int AskSpacing(const char* prompt, double* spacing)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = prompt;
    if (GetDistanceInput(&gp) != GP_POINT)
        return 0;
    // Comparisons with NaN are false, so the size test alone would let it through. A negative
    // spacing is accepted and runs the array the other way along the axis.
    if (!std::isfinite(gp.number) || fabs(gp.number) < 1e-6) {
        ConsolePrint("The spacing must be a number other than zero.\n");
        return 0;
    }
    *spacing = gp.number;
    return 1;
}

// "Other corner" in the plane of the first: the rectangle's preview.
struct UnitCell {
    double first[3];
    AxisFrame plane;
};

static int DrawUnitCell(Viewport* vp, void* data)
{
    // The layout must match the block built in UnitCellFeedback: doubles 0 to 2 are the first
    // corner, 3 to 5 the cursor, and the plane starts at 6.
    const double* pts = (const double*)data;  // first corner, cursor
    const AxisFrame* plane = (const AxisFrame*)(pts + 6);
    if (MouseInterrupt())
        return 0;
    // The differences keep their sign, so the rectangle follows the cursor to either side of the
    // first corner.
    const double dx = GetFrameXCoord(pts + 3, plane) - GetFrameXCoord(pts, plane);
    const double dy = GetFrameYCoord(pts + 3, plane) - GetFrameYCoord(pts, plane);
    double c[4][3];
    memcpy(c[0], pts, sizeof c[0]);
    AddScaledVector(pts, plane->x, dx, c[1]);
    AddScaledVectors2(pts, plane->x, dx, plane->y, dy, c[2]);
    AddScaledVector(pts, plane->y, dy, c[3]);
    for (int i = 0; i < 4; i++) {
        WorldSegment seg;
        memcpy(seg.p0, c[i], sizeof seg.p0);
        // The modulo closes the outline: the last edge runs from corner 3 back to corner 0.
        memcpy(seg.p1, c[(i + 1) % 4], sizeof seg.p1);
        DrawWorldLine(vp, &seg, DRAW_WINDOW);
    }
    DrawWorldPoint(vp, pts, DRAW_WINDOW);
    DrawCursorMarker(vp, pts + 3);
    return 1;
}

static void UnitCellFeedback(GETPOINT* gp)
{
    const UnitCell* cell = (const UnitCell*)gp->user_data;
    // First corner, cursor, then the plane: one block for the callback.
    double block[6 + sizeof(AxisFrame) / sizeof(double)];
    // The block is sized by dividing the size of AxisFrame by that of a double, so the frame must
    // stay a plain structure filling a whole number of doubles.
    memcpy(block, cell->first, 3 * sizeof(double));
    memcpy(block + 3, gp->point, 3 * sizeof(double));
    memcpy(block + 6, &cell->plane, sizeof(AxisFrame));
    DrawFeedback(gp->viewport, DrawUnitCell, block);
}

// A count question with the remembered default: 1 answered, 0 cancelled.
static int AskCount(const char* prompt, int* count)
{
    // The question works on a local value, so a cancel leaves the remembered count as it was.
    int value = *count;
    if (GetInteger(prompt, 1, &value) != 0)
        return 0;
    *count = value;
    return 1;
}

int ArrayCommand(void)
{
    if (SelectObjectsPrompt(1) != 0)
        return 0;
    // The array follows the active viewport's construction plane, or the world axes when there is
    // no active viewport.
    double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    if (ActiveViewport) {
        memcpy(X, ActiveViewport->cplane.x, sizeof X);
        memcpy(Y, ActiveViewport->cplane.y, sizeof Y);
        GetFrameZAxis(&ActiveViewport->cplane, Z);
    }
    int* counts[3] = {&ArrayCountX, &ArrayCountY, &ArrayCountZ};
    const char* prompts[3] = {"Number in x direction", "Number in y direction",
                              "Number in z direction"};
    for (int i = 0; i < 3; i++) {
        if (!AskCount(prompts[i], counts[i]))
            return 0;
        if (*counts[i] < 1)
            *counts[i] = 1;
    }
    const int nx = ArrayCountX, ny = ArrayCountY, nz = ArrayCountZ;
    if (nx == 1 && ny == 1 && nz == 1)
        return 1;
    // The first factor is converted to double before multiplying, as the product of three ints
    // could overflow. The 1 taken off is the original, which fills cell (0,0,0).
    if (RefuseTooManyCopies((double)nx * ny * nz - 1))
        return 0;
    double spacing[3] = {0, 0, 0};
    // Marks the spacings still to be asked. A direction with a count of 1 keeps spacing 0, and its
    // index stays 0 as well.
    int need[3] = {nx > 1, ny > 1, nz > 1};
    // A unit cell answers x and y together, so it is offered just when both are needed. A typed
    // number answers x alone and leaves y to be asked below.
    if (need[0] && need[1]) {
        GETPOINT gp;
        InitGetPoint(&gp);
        gp.prompt = "Unit cell or x spacing";
        gp.mode = 1;
        gp.flags = GPF_NUMBER;
        const GetPointResult r = GetPoint(&gp);
        if (r == GP_POINT) {
            UnitCell cell;
            memcpy(cell.first, gp.point, sizeof cell.first);
            cell.plane = PickPlaneOf(&gp);
            GETPOINT other;
            InitGetPoint(&other);
            other.prompt = "Other corner";
            other.mode = 6;
            other.plane = cell.plane;
            other.draw_callback = UnitCellFeedback;
            other.user_data = &cell;
            RectangleSpec rect;
            if (GetPoint(&other) != GP_POINT ||
                !RectangleFromCorners(cell.first, other.point, &cell.plane, &rect))
                return 0;
            // Written as a negated comparison so that a NaN side is refused too.
            if (!(fabs(rect.len1) >= 1e-6) || !(fabs(rect.len2) >= 1e-6)) {
                ConsolePrint("The unit cell's corners must span a rectangle.\n");
                return 0;
            }
            spacing[0] = rect.len1;
            spacing[1] = rect.len2;
            // The side lengths belong to the plane of the first pick, so X and Y take its axes; Z
            // stays as set at the start.
            memcpy(X, cell.plane.x, sizeof X);
            memcpy(Y, cell.plane.y, sizeof Y);
            need[0] = need[1] = 0;
        } else if (r == GP_NUMBER) {
            if (!std::isfinite(gp.number) || fabs(gp.number) < 1e-6) {
                ConsolePrint("The spacing must be a number other than zero.\n");
                return 0;
            }
            spacing[0] = gp.number;
            need[0] = 0;
        } else if (r == GP_CANCEL) {
            return 0;
        }
    }
    const char* spacing_prompts[3] = {"x spacing", "y spacing", "z spacing"};
    for (int i = 0; i < 3; i++)
        if (need[i] && !AskSpacing(spacing_prompts[i], &spacing[i]))
            return 0;
    // From here the three vectors are whole steps, not unit axes. With spacings 10 and 5 on the
    // world axes, element k = 2, j = 1, i = 0 is displaced by (20,5,0).
    ScaleVector(X, spacing[0]);
    ScaleVector(Y, spacing[1]);
    ScaleVector(Z, spacing[2]);
    for (Header* h : SelectedHeaders()) {
        // One x step stands for the whole grid when the class is asked, since the elements differ
        // just in the length and direction of a translation.
        ArrayOffset probe = {{X[0], X[1], X[2]}};
        if (!ArrayTakes(h, ArrayOffsetPoint, &probe))
            continue;
        for (int i = 0; i < nz; i++)
            for (int j = 0; j < ny; j++)
                for (int k = 0; k < nx; k++) {
                    if (i == 0 && j == 0 && k == 0)
                        continue;
                    ArrayOffset o;
                    CombineVectors3(X, k, Y, j, Z, i, o.v);
                    AddArrayElement(h, ArrayOffsetPoint, &o);
                }
    }
    UpdateDisplay();
    return 1;
}

// ---- ArrayPolar -------------------------------------------------------------------

int ArrayPolarCommand(void)
{
    if (SelectObjectsPrompt(1) != 0)
        return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Center point";
    gp.mode = 1;
    if (GetPoint(&gp) != GP_POINT)
        return 0;
    // The axis goes through the picked point along the normal of the plane it was picked in, again
    // stored as two points.
    const AxisFrame plane = PickPlaneOf(&gp);
    double axis[6], n[3];
    memcpy(axis, gp.point, 3 * sizeof(double));
    GetFrameZAxis(&plane, n);
    AddVectors(gp.point, n, axis + 3);
    if (!AskCount("Number of elements", &ArrayPolarCount))
        return 0;
    if (ArrayPolarCount < 0) {
        ArrayPolarCount = 1;
        return 0;
    }
    const int count = ArrayPolarCount;
    if (RefuseTooManyCopies((double)count - 1))
        return 0;
    double angle = ArrayPolarAngle;
    if (GetNumber("Angle to fill", 1, &angle) != 0)
        return 0;
    if (!std::isfinite(angle)) {
        ConsolePrint("The angle must be a number.\n");
        return 0;
    }
    // Remembered once the answer has proved finite, so a cancel or a bad number keeps the previous
    // default.
    ArrayPolarAngle = angle;
    if (count < 2)
        return 1;
    // A full circle spreads the elements so that the last does not fall on
    // the first.
    const double step = angle * M_PI / 180 / (angle == 360.0 ? count : count - 1);
    for (Header* h : SelectedHeaders()) {
        // Objects showing their control points would be refused by ArrayTakes for each angle; this
        // skips them once.
        const ClassRecord* c = ClassOf(h);
        if (c && c->points_shown && c->points_shown(h))
            continue;
        for (int i = 1; i < count; i++) {
            FrameMap rotation;
            // Each element is turned from the original by its own multiple, so rounding does not
            // build up from copy to copy. Six elements over 360 degrees turn by 60, 120 and on to
            // 300; over 180 degrees they turn by 36 up to 180.
            SetupAxisRotation(axis, i * step, &rotation);
            // Asked anew for each angle, because the class is given the rotation itself and may
            // answer differently for another one.
            if (ArrayTakes(h, RotatePoint, &rotation))
                AddArrayElement(h, RotatePoint, &rotation);
        }
    }
    UpdateDisplay();
    return 1;
}

// ---- ArrayCurve -------------------------------------------------------------------

void FrameMapPoint(const double* P, double* out, void* data)
{
    // The signed distances from the three planes are the point's coordinates in the source frame,
    // and the target frame lays them out again. With world axes at (1,0,0), the point (3,0,0) has
    // distances (2,0,0); a target at (0,5,0) whose first axis is (0,1,0) puts it at (0,7,0).
    const FrameMapSpec* m = (const FrameMapSpec*)data;
    double d[3];
    for (int k = 0; k < 3; k++)
        d[k] = m->plane[k][0] * P[0] + m->plane[k][1] * P[1] + m->plane[k][2] * P[2] +
               m->plane[k][3];
    for (int i = 0; i < 3; i++)
        out[i] = m->origin[i] + d[0] * m->axis[0][i] + d[1] * m->axis[1][i] + d[2] * m->axis[2][i];
}

// The planes through frame 0's origin normal to its axes.
static void SetFramePlanes(const double* frame0, FrameMapSpec* m)
{
    // A frame is 12 doubles: the origin, then three axes. The constant term makes each plane's
    // equation zero at the origin; unit axes are needed for the values to be true distances.
    for (int k = 0; k < 3; k++) {
        const double* axis = frame0 + 3 * (k + 1);
        for (int i = 0; i < 3; i++)
            m->plane[k][i] = axis[i];
        m->plane[k][3] = -(axis[0] * frame0[0] + axis[1] * frame0[1] + axis[2] * frame0[2]);
    }
}

// Replaces the target half of the map alone, so one set of source planes serves a whole run of
// elements.
static void SetTargetFrame(const double* frame, FrameMapSpec* m)
{
    memcpy(m->origin, frame, 3 * sizeof(double));
    for (int k = 0; k < 3; k++)
        memcpy(m->axis[k], frame + 3 * (k + 1), 3 * sizeof(double));
}

// Count frames at equal arc-length steps along the path: 1, or 0.
static int PathFrames(const HR_Nurb* path, int count, int closed, std::vector<double>* frames)
{
    // The count must be at least 2: an open path divides by count - 1. Four elements sit at 0,
    // 1/3, 2/3 and 1 on an open path, but at 0, 1/4, 1/2 and 3/4 on a closed one, where 1 would
    // fall on the start again.
    std::vector<double> s((size_t)count), t((size_t)count);
    const double steps = closed ? count : count - 1;
    for (int i = 0; i < count; i++)
        s[(size_t)i] = i / steps;
    // The knot vector has no extra end knots, so these two bound the domain. With order 4, 4
    // control points and knots 0 0 0 1 1 1, they are knot[2] = 0 and knot[3] = 1.
    const double t0 = path->knot[path->order - 2], t1 = path->knot[path->cv_count - 1];
    // The arc-length routine wants fractions inside (0, 1): the ends are
    // the domain's ends.
    t[0] = t0;
    // Four elements leave two inner parameters on an open path and three on a closed one. Two
    // elements on an open path leave none, and the arc-length call is skipped.
    const int inner = count - (closed ? 1 : 2);
    if (inner > 0 &&
        HR_ArcLengthPointsOnNurb(path, t0, t1, inner, &s[1], 0.001, &t[1], nullptr) < 0)
        return 0;
    if (!closed)
        t[(size_t)count - 1] = t1;
    frames->assign(12 * (size_t)count, 0.0);
    return HR_Get1RailFrames(nullptr, path, count, t.data(), frames->data()) == 0;
}

int ArrayCurveCommand(void)
{
    if (SelectObjectsPrompt(1) != 0)
        return 0;
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose path curve";
    go.kind = 1;
    // The selection is what gets copied, so picking the path must not replace it.
    go.flags = GOF_KEEP_SELECTION;
    if (GetObj(&go) != GP_POINT || !go.object)
        return 0;
    void* picked = go.object;
    HighlightNkObject(picked, 0);
    // The path may have to be reversed, which must not change the curve in the scene; the copy is
    // freed as soon as its NURBS form is taken.
    NK_CURVE* copy = (NK_CURVE*)nk_copy(picked);
    if (!copy)
        return 0;
    // Reversing lets an open path start from its other end when the pick was near there. A closed
    // path is left alone, since its start is chosen for each object below.
    if (!IsNkCurveClosed(copy) && IsNearCurveEnd(copy, go.point) == 1)
        nk_crv_flip(copy);
    HR_Nurb path = {};
    const int converted = NkCurveToNurb(&path, copy);
    nk_free((void**)&copy);
    if (!converted)
        return 0;
    int result = 0;
    if (AskCount("Number of elements", &ArrayCurveCount)) {
        if (ArrayCurveCount < 2) {
            ArrayCurveCount = 1;
        } else if (!RefuseTooManyCopies((double)ArrayCurveCount - 1)) {
            const int count = ArrayCurveCount;
            const int closed = HR_IsClosedNurb(&path) != 0;
            std::vector<double> frames;
            if (PathFrames(&path, count, closed, &frames)) {
                FrameMapSpec map;
                SetFramePlanes(frames.data(), &map);
                // Frame 1 exists because the count is at least 2. This gives ArrayTakes a complete
                // map to ask about for the first object; later objects are asked with the map left
                // by the one before.
                SetTargetFrame(&frames[12], &map);
                for (Header* h : SelectedHeaders()) {
                    if (!ArrayTakes(h, FrameMapPoint, &map))
                        continue;
                    std::vector<double> own;
                    // Open paths share one set of frames. A closed path points this at the
                    // object's own set, which lives until the end of the pass.
                    const std::vector<double>* use = &frames;
                    if (closed) {
                        // The copies start where the path passes nearest the object.
                        const ClassRecord* c = ClassOf(h);
                        // ArrayTakes has already established that the class exists. The box hook
                        // is optional, and an object without a box is skipped, as there is no
                        // centre to measure from.
                        WorldBox box = {};
                        if (!c->world_box || !c->world_box(h, &box))
                            continue;
                        double center[3], t = 0;
                        for (int i = 0; i < 3; i++)
                            center[i] = (box.min[i] + box.max[i]) / 2;
                        // The parameter is found on the picked curve, and the seam is moved on
                        // that same curve, so the two agree.
                        if (nk_crv_pt_param(picked, center, 0, &t) < 0)
                            continue;
                        void* moved = MoveCurveSeam(picked, t);
                        HR_Nurb seamed = {};
                        const int ok = moved && NkCurveToNurb(&seamed, moved) &&
                                       PathFrames(&seamed, count, 1, &own);
                        // Both temporaries are released before the result is tested, so a skipped
                        // object leaves neither behind.
                        nk_free(&moved);
                        FreeNurbArrays(&seamed);
                        if (!ok)
                            continue;
                        use = &own;
                    }
                    // Frame 0 is where the original stands, so the source planes must come from
                    // the same set as the targets; a moved seam gives a different frame 0.
                    SetFramePlanes(use->data(), &map);
                    // Starts at 1 because the original already fills frame 0.
                    for (int k = 1; k < count; k++) {
                        SetTargetFrame(&(*use)[12 * (size_t)k], &map);
                        AddArrayElement(h, FrameMapPoint, &map);
                    }
                }
                UpdateDisplay();
                result = 1;
            }
        }
    }
    // A cancelled count, a refused count and failed frames also come through here, so the path's
    // arrays are freed in those cases too, with the result still 0.
    FreeNurbArrays(&path);
    return result;
}
