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

// The state of the input that its hooks see.
struct PolylineInput {
    List* points;
    int no_close;
};

// Pre-pick hook: with more than two points, a pick within 10 pixels of the
// first point becomes an exact copy of it.
static int SnapToPolylineStart(GETPOINT* gp)
{
    PolylineInput* in = (PolylineInput*)gp->user_data;
    if (in->points->count <= 2 || !gp->viewport)
        return 0;
    double screen[2] = {gp->screen[0], gp->screen[1]};
    FlipScreenPoint(gp->viewport, screen);
    const double* first = PointAt(in->points, 0);
    if (NearestSnapPoint(screen, 10.0, gp->viewport, first, 1, nullptr) < 0)
        return 0;
    memcpy(gp->point, first, sizeof gp->point);
    return 1;
}

// The last fixed point to the cursor, and the cursor marker.
static int DrawPolylineSegmentPreview(Viewport* vp, void* data)
{
    List* list = (List*)data;
    if (list->count < 1 || MouseInterrupt())
        return 0;
    WorldSegment seg;
    memcpy(seg.p1, PointAt(list, list->count - 1), sizeof seg.p1);
    memcpy(seg.p0, list->count > 1 ? PointAt(list, list->count - 2) : seg.p1, sizeof seg.p0);
    DrawWorldLine(vp, &seg, DRAW_WINDOW);
    DrawCursorMarker(vp, seg.p1);
    return 1;
}

static void PolylineFeedback(GETPOINT* gp)
{
    PolylineInput* in = (PolylineInput*)gp->user_data;
    if (!AddToList(in->points, gp->point))
        return;
    DrawFeedback(gp->viewport, DrawPolylineSegmentPreview, in->points);
    RemoveListItem(in->points, in->points->count - 1);
}

static int IsNoCloseWord(GETPOINT* gp)
{
    return gp->string && strcasecmp(gp->string, "noclose") == 0;
}

// The extra-draw hook: every regeneration draws the points taken so far
// into the back buffer.
static void DrawPolylineSoFar(Viewport* vp, void* data)
{
    List* list = (List*)data;
    SetDrawViewport(vp);
    SetDrawColor(GetLayerColorIndex(CurrentLayer));
    for (int i = 0; i < list->count; i++) {
        if (i > 0) {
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
static void DrawNewPolylinePoint(List* list)
{
    const int n = list->count;
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        if (vp->disabled)
            continue;
        HGDIOBJ oldpen = SelectObject(vp->hdc, GetCurrentLayerPen());
        HGDIOBJ oldmem = SelectObject(vp->memdc, GetCurrentLayerPen());
        if (n >= 2) {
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
static void SetupPolylineRequest(GETPOINT* gp, PolylineInput* in)
{
    InitGetPoint(gp);
    gp->string_callback = IsNoCloseWord;
    gp->user_data = in;
    const int n = in->points->count;
    if (n == 0)
        return;
    gp->options = n >= 3 ? "Close Undo" : "Undo";
    gp->flags = GPF_ENTER | GPF_RIGHT;
    gp->has_base = 1;
    memcpy(gp->base, PointAt(in->points, n - 1), sizeof gp->base);
    gp->draw_callback = PolylineFeedback;
    if (!in->no_close)
        gp->mouse_callback = SnapToPolylineStart;
}

// One point taken: 1 when it closed the polyline.
static int TakePolylinePoint(List* list, const double* point)
{
    if (list->count > 0 && PointsNearlyEqual(point, PointAt(list, list->count - 1)))
        return 0;
    if (!AddToList(list, point))
        return 0;
    if (list->count > 3 && PointsNearlyEqual(point, PointAt(list, 0))) {
        memcpy(PointAt(list, list->count - 1), PointAt(list, 0), 3 * sizeof(double));
        return 1;
    }
    DrawNewPolylinePoint(list);
    return 0;
}

int GetPolylinePoints(List* points)
{
    InitList(points, 3 * sizeof(double), 100);
    PolylineInput in = {points, 0};
    SetExtraDraw(DrawPolylineSoFar, points);
    bool cancelled = false;
    for (bool done = false; !done;) {
        GETPOINT gp;
        SetupPolylineRequest(&gp, &in);
        const GetPointResult r = GetPoint(&gp);
        if (r == GP_RIGHT || r == GP_ENTER) {
            done = true;
        } else if (r == GP_STRING) {
            in.no_close = !in.no_close;
        } else if (r == GP_OPTION) {
            if (CompareOptionWord("Close", gp.options, gp.option) == 0) {
                if (points->count > 2) {
                    double first[3];
                    memcpy(first, PointAt(points, 0), sizeof first);
                    AddToList(points, first);
                    done = true;
                }
            } else if (points->count > 0) {
                RemoveListItem(points, points->count - 1);
                RegenAllViewports();
            }
        } else if (r == GP_POINT) {
            done = TakePolylinePoint(points, gp.point) != 0;
        } else {
            cancelled = true;
            done = true;
        }
    }
    ClearExtraDraw();
    RedrawAllViewports();
    if (cancelled || points->count < 2) {
        FreeList(points);
        if (cancelled)
            UpdateDisplay();
        return 0;
    }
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
