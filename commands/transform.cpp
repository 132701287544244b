// transform.cpp: the transform machinery that maps the selected objects by a
// point function (replacing them by transformed copies, or adding copies
// beside them), the frame routines, and the commands Move and Copy.
#include "commands/commands.h"

#include <cmath>
#include <cstring>

#include "platform/win.h"

static const ClassRecord* ClassOfHeader(const Header* h)
{
    if (!h || h->class_index < 0 || h->class_index >= ClassCount)
        return nullptr;
    return &ClassTable[h->class_index];
}

static bool TakesTransform(Header* h, PointFunction f, void* data, int kind, int flag)
{
    const ClassRecord* c = ClassOfHeader(h);
    return c && c->can_transform && c->transform && c->can_transform(h, f, data, kind, flag);
}

// A copy of the source mapped by the transform, not yet in any list; null
// when no copy can be made, the class refuses it, or the map threw the
// object out of the range of numbers (a huge factor or offset), so that the
// source is never half moved.
static Header* TransformedCopy(Header* h, PointFunction f, void* data, int kind, int flag)
{
    Header* copy = DuplicateObject(h);
    if (!copy)
        return nullptr;
    const ClassRecord* c = ClassOfHeader(copy);
    bool ok = c->transform(copy, f, data, kind, flag) != 0;
    WorldBox box = {};
    if (ok && c->world_box && c->world_box(copy, &box))
        for (int i = 0; i < 3; i++)
            ok = ok && std::isfinite(box.min[i]) && std::isfinite(box.max[i]);
    if (!ok) {
        FreeHeader(copy);
        return nullptr;
    }
    return copy;
}

void TransformSelected(PointFunction f, void* data, int kind, int flag)
{
    Header* older;
    for (Header* h = FirstHeader; h; h = older) {
        // The copies go in at the newest end and are not visited.
        older = h->next;
        if (!(h->flags & HEADER_SELECTED) || !TakesTransform(h, f, data, kind, flag))
            continue;
        Header* copy = TransformedCopy(h, f, data, kind, flag);
        if (!copy)
            continue;
        DeleteHeader(h);
        CreateHeader(copy);
    }
}

void TransformSelectedAndRedraw(PointFunction f, void* data, int kind, int flag)
{
    EraseRestore();
    TransformSelected(f, data, kind, flag);
    RegenSelectedObjects();
    DrawSelectedObjects();
    PrepBlitAllViewports();
    BlitAllViewports();
}

void AddTransformedCopies(PointFunction f, void* data, int kind, int flag)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!(h->flags & HEADER_SELECTED) || !TakesTransform(h, f, data, kind, flag))
            continue;
        Header* copy = TransformedCopy(h, f, data, kind, flag);
        if (!copy)
            continue;
        const ClassRecord* c = ClassOfHeader(copy);
        if (c->deselect)
            c->deselect(copy);
        // The sources keep their selection so that the next answer of copy
        // mode maps them again; a copy showing control points stays as its
        // source was.
        copy->flags &= ~(uint32_t)HEADER_SELECTED;
        if (c->points_shown && c->points_shown(h))
            copy->flags |= h->flags & HEADER_SELECTED;
        CreateHeader(copy);
        RegenObjectDisplayLists(copy);
        DrawObjectInAllViewports(copy);
    }
    FlushAllViewports();
}

void ApplyTransform(PointFunction f, void* data, int kind, int flag, int copy)
{
    if (copy)
        AddTransformedCopies(f, data, kind, flag);
    else
        TransformSelectedAndRedraw(f, data, kind, flag);
}

RectangleSpec* TransformFrameTwoLengths(RectangleSpec* rect, PointFunction f, void* data,
                                        int swap)
{
    AxisFrame frame;
    memcpy(frame.origin, rect->origin, sizeof frame.origin);
    memcpy(frame.x, rect->dir1, sizeof frame.x);
    memcpy(frame.y, rect->dir2, sizeof frame.y);
    double tip1[3], tip2[3];
    AddScaledVector(frame.origin, frame.x, rect->len1, tip1);
    AddScaledVector(frame.origin, frame.y, rect->len2, tip2);
    TransformFrame(&frame, f, data, swap);
    f(tip1, tip1, data);
    f(tip2, tip2, data);
    memcpy(rect->origin, frame.origin, sizeof frame.origin);
    memcpy(rect->dir1, frame.x, sizeof frame.x);
    memcpy(rect->dir2, frame.y, sizeof frame.y);
    double d[3];
    rect->len1 = GetVectorLength(SubtractPoints(frame.origin, tip1, d));
    rect->len2 = GetVectorLength(SubtractPoints(frame.origin, tip2, d));
    return rect;
}

AxisFrame PickPlaneOf(const GETPOINT* gp)
{
    if (GetVectorLength(gp->plane.x) > 0 && GetVectorLength(gp->plane.y) > 0)
        return gp->plane;
    const Viewport* vp = gp->viewport ? gp->viewport : ActiveViewport;
    return vp ? vp->cplane : WorldPlane;
}

// ---- Move and Copy ----------------------------------------------------------

void TranslatePoint(const double* in, double* out, void* data)
{
    const MoveSpec* m = (const MoveSpec*)data;
    for (int i = 0; i < 3; i++)
        out[i] = in[i] + m->delta[i];
}

static int DrawMoveGuide(Viewport* vp, void* data)
{
    if (MouseInterrupt())
        return 0;
    const MoveSpec* m = (const MoveSpec*)data;
    WorldSegment seg;
    memcpy(seg.p0, m->base, sizeof seg.p0);
    memcpy(seg.p1, m->offset, sizeof seg.p1);
    DrawWorldLine(vp, &seg, DRAW_WINDOW);
    DrawWorldPoint(vp, m->base, DRAW_WINDOW);
    DrawCursorMarker(vp, m->offset);
    return 1;
}

static void SetOffset(MoveSpec* m, const double* offset)
{
    memcpy(m->offset, offset, sizeof m->offset);
    SubtractPoints(m->base, m->offset, m->delta);
}

static void MoveFeedback(GETPOINT* gp)
{
    MoveSpec* m = (MoveSpec*)gp->user_data;
    SetOffset(m, gp->point);
    DrawObjectsFeedback(gp->viewport, MouseInterrupt, TranslatePoint, Similarity, 0,
                        DrawMoveGuide, m, m);
}

// The base point of Move and Copy, with the option "Vertical": 1 with the
// base (and *vertical set, with the construction-plane normal of the
// viewport of the pick in normal), 0 on anything else.
static int GetMoveBase(MoveSpec* m, int* vertical, double* normal)
{
    *vertical = 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Choose base point";
    gp.options = "Vertical";
    GetPointResult r = GetPoint(&gp);
    if (r == GP_OPTION) {
        InitGetPoint(&gp);
        gp.prompt = "Choose base point";
        r = GetPoint(&gp);
        if (r != GP_POINT)
            return 0;
        const Viewport* vp = gp.viewport ? gp.viewport : ActiveViewport;
        const AxisFrame plane = vp ? vp->cplane : WorldPlane;
        if (!GetFrameZAxis(&plane, normal))
            return 0;
        *vertical = 1;
    } else if (r != GP_POINT) {
        return 0;
    }
    memcpy(m->base, gp.point, sizeof m->base);
    return 1;
}

// The offset question of Move and Copy: its GetPoint answer.
static GetPointResult GetMoveOffset(MoveSpec* m, int vertical, const double* normal, int flags)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Choose offset point";
    gp.flags = flags;
    if (vertical) {
        gp.mode = 3;
        memcpy(gp.track_base, m->base, sizeof gp.track_base);
        memcpy(gp.track_dir, normal, sizeof gp.track_dir);
    } else {
        gp.has_base = 1;
        memcpy(gp.base, m->base, sizeof gp.base);
    }
    gp.draw_callback = MoveFeedback;
    gp.user_data = m;
    const GetPointResult r = GetPoint(&gp);
    if (r == GP_POINT)
        SetOffset(m, gp.point);
    return r;
}

// The selection and the base point of Move and Copy: 1 to go on.
static int StartMove(MoveSpec* m, int* vertical, double* normal)
{
    return SelectObjectsPrompt(1) >= 0 && GetMoveBase(m, vertical, normal);
}

int MoveCommand(void)
{
    MoveSpec m = {};
    int vertical;
    double normal[3];
    if (!StartMove(&m, &vertical, normal) || GetMoveOffset(&m, vertical, normal, 0) != GP_POINT)
        return 0;
    TransformSelectedAndRedraw(TranslatePoint, &m, Similarity, 0);
    return 1;
}

int CopyCommand(void)
{
    MoveSpec m = {};
    int vertical;
    double normal[3];
    if (!StartMove(&m, &vertical, normal))
        return 0;
    for (;;) {
        const GetPointResult r = GetMoveOffset(&m, vertical, normal, GPF_ENTER);
        if (r == GP_ENTER)
            return 1;
        if (r != GP_POINT)
            return 0;
        AddTransformedCopies(TranslatePoint, &m, Similarity, 0);
    }
}

// ---- drag-move ----------------------------------------------------------------------

int WaitForDragStart(Viewport* vp, const double* click)
{
    if (!vp || !click)
        return 0;
    for (;;) {
        MSG msg;
        const BOOL got = GetMessage(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage((int)msg.wParam);
            return 0;
        }
        // Only the mouse and Esc decide; keys typed meanwhile go on to the
        // command line in their order, every other message is dropped.
        if (msg.message == WM_LBUTTONUP)
            return 0;
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || TakeCloseAsCancel(&msg))
            return 0;
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        if (msg.message != WM_MOUSEMOVE || msg.hwnd != vp->hwnd || !(msg.wParam & MK_LBUTTON))
            continue;
        const double dx = (int16_t)LOWORD(msg.lParam) - click[0];
        const double dy = (int16_t)HIWORD(msg.lParam) - click[1];
        if (dx * dx + dy * dy > 64.0)
            return 1;
    }
}

// The base of a drag: the click snapped to an object when a snap is on,
// else on the construction plane (and the grid). 1, or 0 when the click
// does not map onto the plane.
static int DragBasePoint(Viewport* vp, const double* click, double* base)
{
    if (GetOsnapMode() && SnapToObject(vp, click, 50.0, GetOsnapMode(), base))
        return 1;
    if (ScreenToCplane(base, click, vp) != 0)
        return 0;
    if (GridSnapOn)
        SnapToGrid(vp, base);
    return 1;
}

int DragMoveSelected(Viewport* vp, const double* click)
{
    MoveSpec m = {};
    if (vp && click && DragBasePoint(vp, click, m.base)) {
        GETPOINT gp;
        InitGetPoint(&gp);
        gp.has_base = 1;
        memcpy(gp.base, m.base, sizeof gp.base);
        gp.flags = GPF_BUTTON_UP;
        gp.draw_callback = MoveFeedback;
        gp.user_data = &m;
        if (GetPoint(&gp) == GP_POINT) {
            SetOffset(&m, gp.point);
            // A drag runs outside any command: it is its own undo step.
            InitUndoRecord(&CommandUndoRecord);
            TransformSelectedAndRedraw(TranslatePoint, &m, Similarity, 0);
            if (CommandUndoRecord.active.count + CommandUndoRecord.undone.count > 0)
                DocumentModified = 1;
            CloseUndoRecord(&CommandUndoRecord, 1);
        }
    }
    ShowCommandPrompt();
    return 1;
}
