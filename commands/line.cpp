// line.cpp: line inputs that the other commands share and the commands that
// draw straight lines: "Line", "CLine", "PerpLine", "TanLine", "Vline",
// "Normal", "LineTT", "LinePP" and "Bisector".
#include "commands/commands.h"
#include "commands/transform_ask.h"

#include <cstring>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

void* NewLineCurve(const double* pair)
{
    NK_SPLINE* bs = nullptr;
    nk_line(pair, pair + 3, &bs);
    return bs;
}

// Adds the line between the pair's points; nothing when they coincide.
static void AddLine(const double* pair)
{
    void* line = NewLineCurve(pair);
    if (line)
        AddToScene(line);
}

// ---- line inputs ----------------------------------------------------------------

// The second point of a line from pair[0] with the rubber band of
// LineFeedback: mode 2 through the first point when frame is set, else free
// (mode 6 in *plane when that is given). 1 with pair[1], 0 otherwise.
static int AskSecondPoint(double* pair, const char* prompt, AxisFrame* frame,
                          const AxisFrame* plane)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = prompt;
    gp.has_base = 1;
    memcpy(gp.base, pair, sizeof gp.base);
    if (plane) {
        gp.mode = 6;
        gp.plane = *plane;
    } else if (frame) {
        gp.mode = 2;
        memcpy(gp.plane_point, pair, sizeof gp.plane_point);
    }
    gp.draw_callback = LineFeedback;
    gp.user_data = pair;
    if (GetPoint(&gp) != GP_POINT)
        return 0;
    memcpy(pair + 3, gp.point, sizeof gp.point);
    if (PointsEqual(pair, pair + 3))
        return 0;
    if (frame && !plane)
        *frame = PickPlaneOf(&gp);
    return 1;
}

int GetTwoPointLineInCplane(double* pair6, AxisFrame* frame, const char* first_prompt,
                            const char* second_prompt)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = first_prompt ? first_prompt : "Beginning point of line";
    gp.mode = 1;
    if (GetPoint(&gp) != GP_POINT)
        return 0;
    // The second point stays in the first viewport's construction plane,
    // wherever it is picked.
    const AxisFrame plane = PickPlaneOf(&gp);
    double pair[6];
    memcpy(pair, gp.point, sizeof gp.point);
    if (!AskSecondPoint(pair, second_prompt ? second_prompt : "End point of line", nullptr, &plane))
        return 0;
    memcpy(pair6, pair, sizeof pair);
    *frame = plane;
    return 1;
}

int GetSecondLinePoint(double* pair6, const char* prompt)
{
    double pair[6];
    memcpy(pair, pair6, 3 * sizeof(double));
    if (!AskSecondPoint(pair, prompt ? prompt : "Second Point", nullptr, nullptr))
        return 0;
    memcpy(pair6, pair, sizeof pair);
    return 1;
}

int GetSecondLinePointInPlane(double* pair6, AxisFrame* frame, const char* prompt)
{
    double pair[6];
    memcpy(pair, pair6, 3 * sizeof(double));
    AxisFrame plane;
    if (!AskSecondPoint(pair, prompt ? prompt : "Second Point", &plane, nullptr))
        return 0;
    memcpy(pair6, pair, sizeof pair);
    *frame = plane;
    return 1;
}

// ---- previews -------------------------------------------------------------------

// The segment, point markers at its start (and its midpoint when asked) and
// the cursor marker at its end; 0 at pending input.
static int DrawSegmentPreview(Viewport* vp, const double* a, const double* b, bool midpoint)
{
    if (MouseInterrupt())
        return 0;
    WorldSegment seg;
    memcpy(seg.p0, a, sizeof seg.p0);
    memcpy(seg.p1, b, sizeof seg.p1);
    DrawWorldLine(vp, &seg, DRAW_WINDOW);
    DrawWorldPoint(vp, a, DRAW_WINDOW);
    if (midpoint) {
        double m[3];
        for (int i = 0; i < 3; i++)
            m[i] = 0.5 * (a[i] + b[i]);
        DrawWorldPoint(vp, m, DRAW_WINDOW);
    }
    DrawCursorMarker(vp, b);
    return 1;
}

static int DrawLinePreview(Viewport* vp, void* pair)
{
    const double* p = (const double*)pair;
    return DrawSegmentPreview(vp, p, p + 3, false);
}

static int DrawMidpointLinePreview(Viewport* vp, void* pair)
{
    const double* p = (const double*)pair;
    return DrawSegmentPreview(vp, p, p + 3, true);
}

// The option flag of a line command and its picked points.
struct LineState {
    int flag;  // "FromMidpoint" or "BothSides" chosen
    double point[3];
    double dir[3];
};

// Midpoint S = the base point, cursor P: the line (2S - P, P) with the
// flag, else (S, P).
static void MidpointLineFeedback(GETPOINT* gp)
{
    const LineState* s = (const LineState*)gp->user_data;
    double pair[6];
    memcpy(pair + 3, gp->point, 3 * sizeof(double));
    for (int i = 0; i < 3; i++)
        pair[i] = s->flag ? 2 * gp->base[i] - gp->point[i] : gp->base[i];
    if (PointsEqual(gp->base, gp->point))
        EraseFeedback();
    else
        DrawFeedback(gp->viewport, s->flag ? DrawMidpointLinePreview : DrawLinePreview, pair);
}

// The line from base + d dir to base - d dir, d the distance along the
// tracking line.
static void BothSidesPair(const double* base, const double* dir, double d, double* pair)
{
    AddScaledVector(base, dir, d, pair);
    AddScaledVector(base, dir, -d, pair + 3);
}

static int DrawBothSidesPreview(Viewport* vp, void* data)
{
    const GETPOINT* gp = (const GETPOINT*)data;
    if (MouseInterrupt())
        return 0;
    double pair[6];
    BothSidesPair(gp->track_base, gp->track_dir, gp->track_distance, pair);
    WorldSegment seg;
    memcpy(seg.p0, pair, sizeof seg.p0);
    memcpy(seg.p1, pair + 3, sizeof seg.p1);
    DrawWorldLine(vp, &seg, DRAW_WINDOW);
    DrawWorldPoint(vp, gp->track_base, DRAW_WINDOW);
    DrawCursorMarker(vp, gp->point);
    return 1;
}

static void BothSidesFeedback(GETPOINT* gp)
{
    DrawFeedback(gp->viewport, DrawBothSidesPreview, gp);
}

// The last question of the lines grown from a point along a direction:
// with "BothSides" the line is centred on the point. Adds the line: 1, 0.
static int GrowLine(LineState* s, const char* prompt)
{
    GETPOINT setup, gp;
    InitGetPoint(&setup);
    setup.prompt = prompt;
    setup.mode = 3;
    memcpy(setup.track_base, s->point, sizeof setup.track_base);
    memcpy(setup.track_dir, s->dir, sizeof setup.track_dir);
    for (;;) {
        gp = setup;
        gp.options = s->flag ? nullptr : "BothSides";
        gp.draw_callback = s->flag ? BothSidesFeedback : nullptr;
        const GetPointResult r = GetPoint(&gp);
        if (r == GP_OPTION && !s->flag) {
            s->flag = 1;
            continue;
        }
        if (r != GP_POINT)
            return 0;
        break;
    }
    double pair[6];
    if (s->flag) {
        BothSidesPair(s->point, s->dir, gp.track_distance, pair);
    } else {
        memcpy(pair, s->point, 3 * sizeof(double));
        memcpy(pair + 3, gp.point, 3 * sizeof(double));
    }
    AddLine(pair);
    return 1;
}

// ---- Line ---------------------------------------------------------------------------

int LineCommand(void)
{
    LineState s = {};
    GETPOINT setup, gp;
    InitGetPoint(&setup);
    setup.prompt = "Beginning point of line";
    if (AskWithOption(&setup, "FromMidpoint", &s.flag, &gp) != GP_POINT)
        return 0;
    double pair[6];
    memcpy(pair, gp.point, 3 * sizeof(double));
    InitGetPoint(&setup);
    setup.prompt = "End point of line";
    setup.has_base = 1;
    memcpy(setup.base, pair, sizeof setup.base);
    setup.draw_callback = MidpointLineFeedback;
    setup.user_data = &s;
    if (AskWithOption(&setup, "FromMidpoint", &s.flag, &gp) != GP_POINT)
        return 0;
    memcpy(pair + 3, gp.point, 3 * sizeof(double));
    if (PointsEqual(pair, pair + 3))
        return 0;
    if (s.flag)
        for (int i = 0; i < 3; i++)
            pair[i] = 2 * pair[i] - pair[i + 3];
    AddLine(pair);
    return 1;
}

// ---- lines from a point along a direction ----------------------------------------------

int VlineCommand(void)
{
    LineState s = {};
    GETPOINT setup, gp;
    InitGetPoint(&setup);
    setup.prompt = "Choose begin point";
    if (AskWithOption(&setup, "BothSides", &s.flag, &gp) != GP_POINT)
        return 0;
    memcpy(s.point, gp.point, sizeof s.point);
    const Viewport* vp = gp.viewport ? gp.viewport : ActiveViewport;
    const AxisFrame plane = vp ? vp->cplane : WorldPlane;
    if (!GetFrameZAxis(&plane, s.dir))
        return 0;
    return GrowLine(&s, "Choose end point");
}

int BisectorCommand(void)
{
    double a1[6], a2[6];
    if (!GetTwoPointLine(a1, "Choose origin point", "End of first line"))
        return 0;
    memcpy(a2, a1, 3 * sizeof(double));
    if (!GetSecondLinePoint(a2, "End of second line"))
        return 0;
    double u[3], v[3];
    SubtractPoints(a1, a1 + 3, u);
    SubtractPoints(a2, a2 + 3, v);
    if (IsZeroVector(u) || IsZeroVector(v))
        return 0;
    NormalizeVector(u);
    NormalizeVector(v);
    LineState s = {};
    memcpy(s.point, a1, sizeof s.point);
    AddVectors(u, v, s.dir);
    // Opposite directions have no bisector.
    if (IsZeroVector(s.dir))
        return 0;
    NormalizeVector(s.dir);
    return GrowLine(&s, "Length of bisector line");
}

// A point on a curve, with the "near" snap unless a persistent snap is on:
// the curve, or null on cancel. "Didn't find a curve there." repeats it.
static NK_CURVE* PickPointOnCurve(LineState* s, GETPOINT* gp)
{
    GETPOINT setup;
    for (;;) {
        InitGetPoint(&setup);
        setup.prompt = "Choose a point on a curve";
        if (GetOsnapMode() == 0)
            setup.osnap = 6;
        if (AskWithOption(&setup, "BothSides", &s->flag, gp) != GP_POINT)
            return nullptr;
        if (gp->object && nk_ob_rec(gp->object) == NK_CURVE_ID)
            break;
        ConsolePrint("Didn't find a curve there.\n");
    }
    memcpy(s->point, gp->point, sizeof s->point);
    return (NK_CURVE*)gp->object;
}

int TanLineCommand(void)
{
    LineState s = {};
    GETPOINT gp;
    NK_CURVE* crv = PickPointOnCurve(&s, &gp);
    if (!crv)
        return 0;
    double t = 0;
    if (nk_crv_pt_param(crv, s.point, 0, &t) < 0 || nk_tan1(t, crv, s.dir) < 0)
        return 0;
    return GrowLine(&s, nullptr);
}

int PerpLineCommand(void)
{
    LineState s = {};
    GETPOINT gp;
    NK_CURVE* crv = PickPointOnCurve(&s, &gp);
    if (!crv)
        return 0;
    const AxisFrame plane = PickPlaneOf(&gp);
    double t = 0, tangent[3], n[3];
    if (nk_crv_pt_param(crv, s.point, 0, &t) < 0 || nk_tan1(t, crv, tangent) < 0)
        return 0;
    if (!GetFrameZAxis(&plane, n))
        return 0;
    CrossProduct(tangent, n, s.dir);
    // A tangent along the plane normal has no perpendicular in the plane.
    if (IsZeroVector(s.dir) || !NormalizeVectorOrZero(s.dir))
        return 0;
    return GrowLine(&s, nullptr);
}

int CLineCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose a curve to continue";
    go.kind = 1;
    if (GetObj(&go) != GP_POINT)
        return 0;
    int result = 0;
    void* crv = go.object;
    double end[3], dir[3];
    if (IsNkCurveClosed(crv)) {
        ConsolePrint("Can't continue from a closed curve.\n");
    } else {
        const int at_end = IsNearCurveEnd(crv, go.point);
        const double t = at_end ? GetCurveDomainEnd(crv) : GetCurveDomainStart(crv);
        if (nk_eval1_0(t, crv, end) >= 0 &&
            (at_end ? nk_tan1_l(t, crv, dir) : nk_tan1(t, crv, dir)) >= 0) {
            if (!at_end)
                NegateVector(dir);
            GETPOINT gp;
            InitGetPoint(&gp);
            gp.prompt = "Choose a point or distance";
            gp.mode = 3;
            memcpy(gp.track_base, end, sizeof gp.track_base);
            memcpy(gp.track_dir, dir, sizeof gp.track_dir);
            if (GetPoint(&gp) == GP_POINT) {
                double pair[6];
                memcpy(pair, end, sizeof end);
                memcpy(pair + 3, gp.point, sizeof end);
                AddLine(pair);
                result = 1;
            }
        }
    }
    ClearAllHighlights();
    UpdateDisplay();
    return result;
}

int NormalLineCommand(void)
{
    LineState s = {};
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose a surface";
    go.kind = 8;
    for (;;) {
        go.options = s.flag ? nullptr : "BothSides";
        const GetPointResult r = GetObj(&go);
        if (r == GP_OPTION && !s.flag) {
            s.flag = 1;
            continue;
        }
        if (r != GP_POINT)
            return 0;
        break;
    }
    void* face = go.object;
    ClearAllHighlights();
    UpdateDisplay();
    GETPOINT setup, gp;
    InitGetPoint(&setup);
    setup.prompt = "Choose point on surface";
    setup.mode = 7;
    setup.object = face;
    if (AskWithOption(&setup, "BothSides", &s.flag, &gp) != GP_POINT)
        return 0;
    if (nk_eval2_nrm_p(gp.face_uv[0], gp.face_uv[1], face, 0, s.point, s.dir) < 0)
        return 0;
    return GrowLine(&s, "Choose a length for the normal line");
}

// ---- lines touching two curves --------------------------------------------------------------

// Two curves picked with the prompt, each with the parameter nearest its
// pick: 1, or 0 (highlights cleared) when a pick was cancelled or refused.
static int PickTwoCurves(const char* prompt, void** crv, double* t)
{
    for (int i = 0; i < 2; i++) {
        GETOBJ go;
        InitGetObj(&go);
        go.prompt = prompt;
        go.kind = 1;
        if (GetObj(&go) != GP_POINT || nk_crv_pt_param(go.object, go.point, 0, &t[i]) < 0) {
            ClearAllHighlights();
            UpdateDisplay();
            return 0;
        }
        crv[i] = go.object;
    }
    return 1;
}

// Adds the line from P to Q of a solver that answered 0 (else prints the
// message); highlights cleared, display updated.
static int FinishTwoCurveLine(int rc, const double* P, const double* Q, const char* failure)
{
    if (rc == 0) {
        double pair[6];
        memcpy(pair, P, 3 * sizeof(double));
        memcpy(pair + 3, Q, 3 * sizeof(double));
        AddLine(pair);
    } else if (failure) {
        ConsolePrint("%s", failure);
    }
    ClearAllHighlights();
    UpdateDisplay();
    return rc == 0;
}

int LineTTCommand(void)
{
    void* crv[2];
    double t[2], n[3], P[3], Q[3];
    if (!PickTwoCurves("Pick somewhere nearby the tangent point", crv, t))
        return 0;
    if (!nk_crv_coplanar((NK_CURVE*)crv[0], (NK_CURVE*)crv[1], n))
        return FinishTwoCurveLine(-1, P, Q, "The curves need to be in one plane.\n");
    const int rc = nk_crv_tan_line2((NK_CURVE*)crv[0], &t[0], (NK_CURVE*)crv[1], &t[1], n, P, Q);
    return FinishTwoCurveLine(rc, P, Q, "Couldn't find a tangent line.\n");
}

int LinePPCommand(void)
{
    void* crv[2];
    double t[2], P[3], Q[3];
    if (!PickTwoCurves("Pick somewhere nearby the perpendicular point", crv, t))
        return 0;
    const int rc = nk_crv_crv_perp(crv[0], crv[1], &t[0], &t[1], P, Q);
    return FinishTwoCurveLine(rc, P, Q, "Couldn't find a perpendicular line.\n");
}
