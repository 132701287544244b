// edit.cpp: commands that change or remove objects without a frame:
// "Delete", "DeleteAll", "CurveEdit" (drag one point of a copy of a curve)
// and "Sculpt" (push control points with a planar tool curve).
#include "commands/commands.h"

#include <cstdlib>
#include <cstring>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

static const ClassRecord* ClassOfHeader(const Header* h)
{
    if (!h || h->class_index < 0 || h->class_index >= ClassCount)
        return nullptr;
    return &ClassTable[h->class_index];
}

int DeleteCommand(void)
{
    if (SelectObjectsPrompt(1) < 0)
        return 0;
    EraseRestore();
    Header* older;
    for (Header* h = FirstHeader; h; h = older) {
        older = h->next;
        if (!(h->flags & HEADER_SELECTED))
            continue;
        const ClassRecord* c = ClassOfHeader(h);
        // An object showing its control points stays (its points are what
        // the selection means); it is drawn again over the erased area.
        if (c && c->deletable && c->deletable(h))
            DeleteHeader(h);
        else
            DrawObjectInAllViewports(h);
    }
    UpdateDisplay();
    return 1;
}

int DeleteAllCommand(void)
{
    while (FirstHeader)
        DeleteHeader(FirstHeader);
    RegenAllViewports();
    return 1;
}

// ---- CurveEdit ------------------------------------------------------------------------

struct CurveEditState {
    void* copy;  // the curve being edited, shown in the preview
    CurveEditHandle* handle;
};

static int DrawEditedCurve(Viewport* vp, void* data)
{
    const CurveEditState* s = (const CurveEditState*)data;
    return DrawNkObject(vp, s->copy, DRAW_WINDOW, MouseInterrupt);
}

// Moves the edited point to the request's point.
static void MoveEditPoint(GETPOINT* gp)
{
    CurveEditState* s = (CurveEditState*)gp->user_data;
    double X[3], D[3], T[3];
    memcpy(X, gp->point, sizeof X);
    UpdateCurveEdit(s->handle, 0, X, D, T);
}

static void CurveEditFeedback(GETPOINT* gp)
{
    MoveEditPoint(gp);
    DrawFeedback(gp->viewport, DrawEditedCurve, gp->user_data);
}

// Edits the copy at t: 1 when the user placed the point, 0 after a message
// or a cancel.
static int EditCurveCopy(void* copy, double t)
{
    double dom[2], P[3], D[3];
    if (nk_domain(copy, dom) < 0) {
        ConsolePrint("nk_domain() error\n");
        return 0;
    }
    if (nk_check(copy) != 0) {
        ConsolePrint("nk_check failure\n");
        return 0;
    }
    const int rc = nk_eval1_1(t, copy, P, D);
    ConsolePrint("nk_eval1_1 rc %d t %lf   %lf %lf %lf   %lf %lf %lf\n", rc, t, P[0], P[1], P[2],
                 D[0], D[1], D[2]);
    if (rc < 0)
        return 0;
    ConsolePrint("Editing the curve at t = %lf domain = %lf to %lf\n", t, dom[0], dom[1]);
    CurveEditState s = {copy, nullptr};
    int editable[3] = {0, 0, 0};
    double X[3], T[3];
    const int begin = BeginCurveEdit(copy, t, &s.handle, editable, X, D, T);
    if (begin != 0) {
        ConsolePrint("Can't edit this curve at that point.. rc = %d\n", begin);
        EndCurveEdit(&s.handle);
        return 0;
    }
    if (!editable[0]) {
        ConsolePrint("Can't edit curve at that point.. editable[0] == FALSE\n");
        EndCurveEdit(&s.handle);
        return 0;
    }
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.draw_callback = CurveEditFeedback;
    gp.user_data = &s;
    const GetPointResult r = GetPoint(&gp);
    // The answer itself is applied, so that typed coordinates place the
    // point as a click there would.
    if (r == GP_POINT)
        MoveEditPoint(&gp);
    EndCurveEdit(&s.handle);
    return r == GP_POINT;
}

int CurveEditCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose a curve to edit";
    go.kind = 1;
    go.mask = (int)0x80000000u;
    if (GetObj(&go) != GP_POINT)
        return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 7;
    gp.object = go.object;
    if (GetPoint(&gp) == GP_POINT) {
        void* copy = nk_copy(go.object);
        if (!copy) {
            ConsolePrint("couldn't get a copy of the curve\n");
        } else if (EditCurveCopy(copy, gp.curve_t)) {
            ClearAllHighlights();
            AddToScene(copy);
            return 1;
        } else {
            nk_free(&copy);
        }
    }
    ClearAllHighlights();
    UpdateDisplay();
    return 0;
}

// ---- Sculpt ---------------------------------------------------------------------------

struct SculptSpec {
    double A[3];
    double B[3];
    NK_CURVE* tool;  // a copy of the tool curve, owned by the command
};

// The first point where the curve meets the line from P to P + v, into X: 1,
// or 0 when they do not meet.
static int FirstHitOnTool(NK_CURVE* tool, const double* P, const double* v, double* X)
{
    double pair[6];
    memcpy(pair, P, 3 * sizeof(double));
    AddVectors(P, v, pair + 3);
    void* line = NewLineCurve(pair);
    NK_CURVE* crv = nullptr;
    const int made = line && nk_ob_to_crv(line, &crv) >= 0 && crv;
    nk_free(&line);
    if (!made)
        return 0;
    double* points = nullptr;
    int count = 0;
    const int found = CurveIntersectionPoints(crv, tool, &points, &count) && count > 0;
    if (found)
        memcpy(X, points, 3 * sizeof(double));
    free(points);
    nk_free((void**)&crv);
    return found;
}

// The point swept by the tool curve on its way from A to B lands on the
// moved tool curve; points it does not sweep stay.
static void SculptPoint(const double* in, double* out, void* data)
{
    const SculptSpec* s = (const SculptSpec*)data;
    double v[3], X[3];
    SubtractPoints(s->B, s->A, v);
    if (FirstHitOnTool(s->tool, in, v, X)) {
        SubtractPoints(v, X, out);
        return;
    }
    memcpy(out, in, 3 * sizeof(double));
}

struct SculptPreview {
    SculptSpec* sculpt;
    NK_CURVE* moved;  // the tool curve moved by B - A, for the drawing
};

static int DrawMovedTool(Viewport* vp, void* data)
{
    const SculptPreview* p = (const SculptPreview*)data;
    return DrawNkObject(vp, p->moved, DRAW_WINDOW, MouseInterrupt);
}

static void MoveToolPoint(const double* in, double* out, void* data)
{
    const SculptSpec* s = (const SculptSpec*)data;
    for (int i = 0; i < 3; i++)
        out[i] = in[i] + s->B[i] - s->A[i];
}

static void SculptFeedback(GETPOINT* gp)
{
    SculptPreview* p = (SculptPreview*)gp->user_data;
    memcpy(p->sculpt->B, gp->point, sizeof p->sculpt->B);
    nk_free((void**)&p->moved);
    p->moved = (NK_CURVE*)nk_copy(p->sculpt->tool);
    if (p->moved)
        MapNkObjectPoints(p->moved, MoveToolPoint, p->sculpt);
    DrawObjectsFeedback(gp->viewport, MouseInterrupt, SculptPoint, Deform, 0, DrawMovedTool,
                        p->sculpt, p);
}

// The kernel curve of the newest curve object in the scene, or null.
static NK_CURVE* NewestSceneCurve(void)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (ob && nk_ob_rec(ob) == NK_CURVE_ID)
            return (NK_CURVE*)ob;
    }
    return nullptr;
}

int SculptCommand(void)
{
    NK_CURVE* scene_tool = NewestSceneCurve();
    if (!scene_tool)
        return 0;
    double N[3];
    if (nk_crv_plane_nrm(scene_tool, N) != 1) {
        ConsolePrint("Requires a planar curve\n");
        return 0;
    }
    // The tool may be among the selection that the transform replaces:
    // work on a copy of it.
    SculptSpec s = {};
    s.tool = (NK_CURVE*)nk_copy(scene_tool);
    if (!s.tool)
        return 0;
    int result = 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    if (GetPoint(&gp) == GP_POINT) {
        memcpy(s.A, gp.point, sizeof s.A);
        SculptPreview preview = {&s, nullptr};
        InitGetPoint(&gp);
        gp.has_base = 1;
        memcpy(gp.base, s.A, sizeof gp.base);
        gp.draw_callback = SculptFeedback;
        gp.user_data = &preview;
        const GetPointResult r = GetPoint(&gp);
        nk_free((void**)&preview.moved);
        if (r == GP_POINT) {
            memcpy(s.B, gp.point, sizeof s.B);
            TransformSelectedAndRedraw(SculptPoint, &s, Deform, 0);
            result = 1;
        }
    }
    nk_free((void**)&s.tool);
    return result;
}
