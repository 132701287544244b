// polyline.cpp: the polyline input (points picked one after another with
// "Undo", "Close" and closing on the first point) and the commands
// "Polyline" ("Pline") and "Lines".
#include "commands/commands.h"

#include <strings.h>

#include <cstring>

#include "kernel/nk.h"
#include "platform/gdi.h"
#include "src/nk/nkapi.h"

void* NewPolylineCurve(const double* points, int count)
{
    NK_CURVE* crv = nullptr;
    nk_polyline(count, points, &crv);
    return crv;
}

static double* PointAt(List* list, int i)
{
    return (double*)GetListItem(list, i);
}

// Pre-pick hook: with more than two points, a pick within 10 pixels of the
// first point becomes an exact copy of it.
static int SnapToPolylineStart(GETPOINT* gp)
{
    CurvePointLoop* in = (CurvePointLoop*)gp->user_data;
    if (in->points.count <= 2 || !gp->viewport)
        return 0;
    double screen[2] = {gp->screen[0], gp->screen[1]};
    FlipScreenPoint(gp->viewport, screen);
    const double* first = PointAt(&in->points, 0);
    if (NearestSnapPoint(screen, 10.0, gp->viewport, first, 1, nullptr) < 0)
        return 0;
    memcpy(gp->point, first, sizeof gp->point);
    if (in->face)
        memcpy(gp->face_uv, GetListItem(&in->uv, 0), sizeof gp->face_uv);
    return 1;
}

// The last fixed point to the cursor, and the cursor marker.
static int DrawPolylineSegmentPreview(Viewport* vp, void* data)
{
    List* list = &((CurvePointLoop*)data)->points;
    if (list->count < 1 || MouseInterrupt())
        return 0;
    WorldSegment seg;
    memcpy(seg.p1, PointAt(list, list->count - 1), sizeof seg.p1);
    memcpy(seg.p0, list->count > 1 ? PointAt(list, list->count - 2) : seg.p1, sizeof seg.p0);
    DrawWorldLine(vp, &seg, DRAW_WINDOW);
    DrawCursorMarker(vp, seg.p1);
    return 1;
}

// Whether a new point (and its parameters on the face) repeats the last
// one: parameters within 1e-10 on a face, else points within 1e-4.
static int RepeatsLastPoint(CurvePointLoop* in, const double* point, const double* uv)
{
    const int n = in->points.count;
    if (n < 1)
        return 0;
    if (in->face)
        return PointsEqual2D(uv, (double*)GetListItem(&in->uv, n - 1));
    return PointsNearlyEqual(point, PointAt(&in->points, n - 1));
}

// The preview: the cursor point appended for the drawing only.
static void CurveLoopFeedback(GETPOINT* gp)
{
    CurvePointLoop* in = (CurvePointLoop*)gp->user_data;
    // The polyline's rubber band always reaches the cursor; a curve skips a
    // cursor on its last point, which would only repeat it.
    const int append = !in->preview || !RepeatsLastPoint(in, gp->point, gp->face_uv);
    if (append) {
        if (!AddToList(&in->points, gp->point))
            return;
        if (in->face && !AddToList(&in->uv, gp->face_uv)) {
            RemoveListItem(&in->points, in->points.count - 1);
            return;
        }
    }
    DrawFeedback(gp->viewport, in->preview ? in->preview : DrawPolylineSegmentPreview, in);
    if (append) {
        RemoveListItem(&in->points, in->points.count - 1);
        if (in->face)
            RemoveListItem(&in->uv, in->uv.count - 1);
    }
}

static int IsLoopWord(GETPOINT* gp)
{
    CurvePointLoop* in = (CurvePointLoop*)gp->user_data;
    if (!gp->string)
        return 0;
    // The word is noted here: the token may not outlive the question.
    if (strcasecmp(gp->string, "noclose") == 0)
        in->word = 1;
    else if (in->sharp_word && strcasecmp(gp->string, "sharp") == 0)
        in->word = 2;
    else
        return 0;
    return 1;
}

// The extra-draw hook: every regeneration draws the points taken so far
// into the back buffer (with the segments between them for a polyline).
static void DrawPolylineSoFar(Viewport* vp, void* data)
{
    CurvePointLoop* in = (CurvePointLoop*)data;
    List* list = &in->points;
    SetDrawViewport(vp);
    SetDrawColor(GetLayerColorIndex(CurrentLayer));
    for (int i = 0; i < list->count; i++) {
        if (i > 0 && !in->preview) {
            WorldSegment seg;
            memcpy(seg.p0, PointAt(list, i - 1), sizeof seg.p0);
            memcpy(seg.p1, PointAt(list, i), sizeof seg.p1);
            DrawWorldLine(vp, &seg, DRAW_BUFFER);
        }
        DrawWorldPoint(vp, PointAt(list, i), DRAW_BUFFER);
    }
}

// The newest point, its segment and the marker of the point before it, at
// once on the windows and in the back buffers in the current layer's pen.
static void DrawNewPolylinePoint(CurvePointLoop* in)
{
    List* list = &in->points;
    const int n = list->count;
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        if (vp->disabled)
            continue;
        HGDIOBJ oldpen = SelectObject(vp->hdc, GetCurrentLayerPen());
        HGDIOBJ oldmem = SelectObject(vp->memdc, GetCurrentLayerPen());
        if (n >= 2 && !in->preview) {
            WorldSegment seg;
            memcpy(seg.p0, PointAt(list, n - 2), sizeof seg.p0);
            memcpy(seg.p1, PointAt(list, n - 1), sizeof seg.p1);
            DrawWorldLine(vp, &seg, DRAW_WINDOW);
            DrawBufferLine(vp, &seg);
        }
        for (int i = n - 1; i >= 0 && i >= n - 2; i--) {
            DrawWorldPoint(vp, PointAt(list, i), DRAW_WINDOW);
            DrawBufferSquare(vp, PointAt(list, i));
        }
        SelectObject(vp->hdc, oldpen);
        SelectObject(vp->memdc, oldmem);
    }
}

// Sets up the request for the next point by how many are taken.
static void SetupPolylineRequest(GETPOINT* gp, CurvePointLoop* in)
{
    InitGetPoint(gp);
    gp->string_callback = IsLoopWord;
    gp->user_data = in;
    if (in->face) {
        gp->mode = 7;
        gp->object = in->face;
        gp->ray_context = in->ray_context;
        gp->flags = GPF_ENTER | GPF_RIGHT;
    }
    const int n = in->points.count;
    if (n == 0)
        return;
    gp->options = n >= 3 ? "Close Undo" : "Undo";
    gp->flags = GPF_ENTER | GPF_RIGHT;
    gp->has_base = 1;
    memcpy(gp->base, PointAt(&in->points, n - 1), sizeof gp->base);
    gp->draw_callback = CurveLoopFeedback;
    if (!in->no_close)
        gp->mouse_callback = SnapToPolylineStart;
}

// One point taken: 1 when it closed the loop.
static int TakePolylinePoint(CurvePointLoop* in, const double* point, const double* uv)
{
    List* list = &in->points;
    if (RepeatsLastPoint(in, point, uv))
        return 0;
    const int closes = list->count >= 3 &&
                       (in->face ? PointsEqual2D(uv, (double*)GetListItem(&in->uv, 0))
                                 : PointsNearlyEqual(point, PointAt(list, 0)));
    // A closing point is always taken, so that a curve at its bound can
    // still be closed by picking its start.
    if (!closes && in->max_points > 0 && list->count >= in->max_points) {
        ConsolePrint("A curve takes at most %d points; press Enter to finish it.\n",
                     in->max_points);
        return 0;
    }
    if (!AddToList(list, point))
        return 0;
    if (in->face && !AddToList(&in->uv, uv)) {
        RemoveListItem(list, list->count - 1);
        return 0;
    }
    if (closes) {
        memcpy(PointAt(list, list->count - 1), PointAt(list, 0), 3 * sizeof(double));
        if (in->face)
            memcpy(GetListItem(&in->uv, in->uv.count - 1), GetListItem(&in->uv, 0),
                   2 * sizeof(double));
        return 1;
    }
    DrawNewPolylinePoint(in);
    return 0;
}

// Appends a copy of the first point (and its parameters).
static void CloseOnFirstPoint(CurvePointLoop* in)
{
    double first[3];
    memcpy(first, PointAt(&in->points, 0), sizeof first);
    if (!in->face) {
        AddToList(&in->points, first);
        return;
    }
    double uv[2];
    memcpy(uv, GetListItem(&in->uv, 0), sizeof uv);
    if (AddToList(&in->uv, uv) && !AddToList(&in->points, first))
        RemoveListItem(&in->uv, in->uv.count - 1);
}

void FreeCurvePointLoop(CurvePointLoop* in)
{
    FreeList(&in->points);
    if (in->face)
        FreeList(&in->uv);
}

int RunCurvePointLoop(CurvePointLoop* in)
{
    InitList(&in->points, 3 * sizeof(double), 100);
    if (in->face)
        InitList(&in->uv, 2 * sizeof(double), 100);
    in->no_close = 0;
    in->sharp = 0;
    SetExtraDraw(DrawPolylineSoFar, in);
    bool cancelled = false;
    for (bool done = false; !done;) {
        GETPOINT gp;
        SetupPolylineRequest(&gp, in);
        const GetPointResult r = GetPoint(&gp);
        if (r == GP_RIGHT || r == GP_ENTER) {
            done = true;
        } else if (r == GP_STRING) {
            if (in->word == 2)
                in->sharp = !in->sharp;
            else
                in->no_close = !in->no_close;
        } else if (r == GP_OPTION) {
            if (CompareOptionWord("Close", gp.options, gp.option) == 0) {
                if (in->points.count > 2) {
                    CloseOnFirstPoint(in);
                    done = true;
                }
            } else if (in->points.count > 0) {
                RemoveListItem(&in->points, in->points.count - 1);
                if (in->face)
                    RemoveListItem(&in->uv, in->uv.count - 1);
                RegenAllViewports();
            }
        } else if (r == GP_POINT) {
            done = TakePolylinePoint(in, gp.point, gp.face_uv) != 0;
        } else {
            cancelled = true;
            done = true;
        }
    }
    ClearExtraDraw();
    RedrawAllViewports();
    if (cancelled || in->points.count < 2) {
        FreeCurvePointLoop(in);
        if (cancelled)
            UpdateDisplay();
        return 0;
    }
    return 1;
}

int GetPolylinePoints(List* points)
{
    CurvePointLoop in = {};
    if (!RunCurvePointLoop(&in))
        return 0;
    *points = in.points;
    return 1;
}

int PolylineCommand(void)
{
    List points;
    if (!GetPolylinePoints(&points))
        return 0;
    void* crv = NewPolylineCurve(PointAt(&points, 0), points.count);
    if (crv)
        AddToScene(crv);
    FreeList(&points);
    return 1;
}

int LinesCommand(void)
{
    List points;
    if (!GetPolylinePoints(&points))
        return 0;
    for (int i = 1; i < points.count; i++) {
        double pair[6];
        memcpy(pair, PointAt(&points, i - 1), 3 * sizeof(double));
        memcpy(pair + 3, PointAt(&points, i), 3 * sizeof(double));
        void* line = NewLineCurve(pair);
        // NewNkObject takes the spline whatever its answer.
        Header* h = line ? NewNkObject(line) : nullptr;
        if (!h)
            continue;
        CreateHeader(h);
        RegenObjectDisplayLists(h);
        DrawObjectInAllViewports(h);
    }
    FreeList(&points);
    UpdateDisplay();
    return 1;
}
