// feedback.cpp: previews drawn over the picture while a command asks for
// input. They go only to the windows, never into the back buffers, which
// keep the true picture; erasing them copies the damaged rectangle back
// from the back buffer. Also the repaint under selected objects before
// they are dragged and the modal rubber-band rectangle.
#include "app/command.h"
#include "app/getobj.h"
#include "app/getpoint.h"
#include "app/layers.h"
#include "app/scene.h"
#include "app/startup.h"
#include "display/display.h"

#include <cstring>

#include "platform/gdi.h"
#include "platform/win.h"

HPEN CrosshairPen = nullptr;

void EraseFeedback()
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        if (vp->disabled)
            continue;
        // The recorded rectangle includes its right and bottom pixels.
        vp->damaged.right += 1;
        vp->damaged.bottom += 1;
        BlitViewport(vp, &vp->damaged);
        vp->damaged = RECT{0, 0, 0, 0};
    }
}

static void DrawTrackingLine(Viewport* vp)
{
    if (!TrackLineShown)
        return;
    HGDIOBJ old = SelectObject(vp->hdc, GetStockObject(WHITE_PEN));
    DrawWorldLine(vp, &TrackLine, DRAW_WINDOW);
    SelectObject(vp->hdc, old);
}

// One viewport's pass of DrawFeedback: the callback's drawing and the
// tracking line in the current layer's pen.
static int FeedbackPass(Viewport* vp, FeedbackFn callback, void* data)
{
    HGDIOBJ oldpen = SelectObject(vp->hdc, GetCurrentLayerPen());
    HGDIOBJ oldbrush = SelectObject(vp->hdc, GetStockObject(WHITE_BRUSH));
    const int result = callback ? callback(vp, data) : 1;
    DrawTrackingLine(vp);
    SelectObject(vp->hdc, oldpen);
    SelectObject(vp->hdc, oldbrush);
    return result;
}

void DrawFeedback(Viewport* vp, FeedbackFn callback, void* data)
{
    EraseFeedback();
    if (!vp || !FeedbackPass(vp, callback, data))
        return;
    for (Viewport* v = FirstViewport; v; v = v->next)
        if (v != vp && !v->disabled && !FeedbackPass(v, callback, data))
            return;
}

// One viewport's pass of DrawObjectsFeedback; 0 ends the whole drawing.
static int ObjectsPass(Viewport* vp, InterruptTest stop, PointFunction transform, int flag,
                       int extra, FeedbackFn hook, void* transform_data, void* hook_data)
{
    DrawTrackingLine(vp);
    SelectObject(vp->hdc, GetStockObject(BLACK_PEN));
    if (hook && !hook(vp, hook_data))
        return 0;
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!(h->flags & HEADER_SELECTED) || h->class_index < 0 || h->class_index >= ClassCount)
            continue;
        const ClassRecord& c = ClassTable[h->class_index];
        if (c.dynamic_draw && !c.dynamic_draw(h, vp, stop, transform, transform_data, flag, extra))
            return 0;
    }
    return 1;
}

void DrawObjectsFeedback(Viewport* vp, InterruptTest stop, PointFunction transform, int flag,
                         int extra, FeedbackFn hook, void* transform_data, void* hook_data)
{
    EraseFeedback();
    if (!vp || !ObjectsPass(vp, stop, transform, flag, extra, hook, transform_data, hook_data))
        return;
    for (Viewport* v = FirstViewport; v; v = v->next)
        if (v != vp && !v->disabled &&
            !ObjectsPass(v, stop, transform, flag, extra, hook, transform_data, hook_data))
            return;
}

static const ClassRecord* ClassOf(const Header* h)
{
    if (h->class_index < 0 || h->class_index >= ClassCount)
        return nullptr;
    return &ClassTable[h->class_index];
}

// The object's screen rectangle in this viewport rounded to pixels; false
// when it has nothing there (right or bottom 0).
static bool ObjectRect(Header* h, Viewport* vp, RECT* r)
{
    const ClassRecord* c = ClassOf(h);
    if (!c || !c->screen_rect)
        return false;
    double d[4] = {0, 0, 0, 0};
    c->screen_rect(h, vp, d);
    *r = RECT{RoundToInt(d[0]), RoundToInt(d[1]), RoundToInt(d[2]), RoundToInt(d[3])};
    return r->right != 0 && r->bottom != 0;
}

void EraseRestore()
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        if (vp->disabled)
            continue;
        if (vp->QuickRendered) {
            vp->QuickRendered = 0;
            RedrawViewport(vp);
            continue;
        }
        if (vp->trace) {
            RedrawViewport(vp);
            continue;
        }
        RECT u = {0, 0, 0, 0};
        bool any = false;
        for (Header* h = FirstHeader; h; h = h->next) {
            RECT r;
            if (!(h->flags & HEADER_SELECTED) || !ObjectRect(h, vp, &r))
                continue;
            if (!any) {
                u = r;
                any = true;
            } else {
                if (r.left < u.left) u.left = r.left;
                if (r.top < u.top) u.top = r.top;
                if (r.right > u.right) u.right = r.right;
                if (r.bottom > u.bottom) u.bottom = r.bottom;
            }
        }
        if (!any)
            continue;
        EraseRect(vp, u.left, u.top, u.right, u.bottom);
        DrawViewportGridInRect(vp, &u);
        if (u.left < 0)
            ShowDrawingError("EraseRestore totalrect.left < 0");
        if (u.top < 0)
            ShowDrawingError("EraseRestore totalrect.top < 0");
        if (u.right > vp->width - 1)
            ShowDrawingError("EraseRestore totalrect.right > xmax");
        if (u.bottom > vp->height - 1)
            ShowDrawingError("EraseRestore totalrect.bottom > ymax");
        for (Header* h = FirstHeader; h; h = h->next) {
            RECT r;
            if ((h->flags & HEADER_SELECTED) || !ObjectRect(h, vp, &r))
                continue;
            if (r.left <= u.right && r.right + 1 >= u.left && r.top <= u.bottom &&
                r.bottom + 1 >= u.top) {
                const ClassRecord* c = ClassOf(h);
                if (c->draw)
                    c->draw(h, vp, nullptr);
                if (c->draw_selected)
                    c->draw_selected(h, vp, nullptr);
            }
        }
    }
}

void EraseRect(Viewport* vp, int x0, int y0, int x1, int y1)
{
    if (!vp || vp->disabled || !vp->rows)
        return;
    // Columns before the first would be written in front of the row.
    if (x1 > vp->width - 1 || x0 < 0) {
        ShowDrawingError("Error in EraseRect - x out of bounds");
        return;
    }
    for (int y = y0; y <= y1; y++) {
        if (y > vp->height - 1 || y < 0) {
            ShowDrawingError("Error in EraseRect - y out of bounds");
            continue;
        }
        if (x1 >= x0)
            std::memset(vp->rows[y] + x0, BackgroundIndex, size_t(x1 - x0 + 1));
    }
}

// ----- rubber-band rectangle -------------------------------------------------

void DrawRubberBandRect(Viewport* vp, const double* a, const double* b, int mode)
{
    if (!vp)
        return;
    const int x0 = RoundToInt(a[0]), y0 = RoundToInt(a[1]);
    const int x1 = RoundToInt(b[0]), y1 = RoundToInt(b[1]);
    if (mode == 2)
        mode = a[0] < b[0] ? 0 : 1;
    HPEN pen = CreatePen(mode == 0 ? PS_SOLID : PS_DOT, 1, RGB(0, 0, 0));
    HDC dc = GetDC(vp->hwnd);
    if (!dc) {
        DeleteObject(pen);
        return;
    }
    const int oldrop = SetROP2(dc, R2_NOT);
    const int oldbk = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldpen = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x0, y1);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y0);
    MoveToEx(dc, x0, y1, nullptr);
    LineTo(dc, x1, y1);
    MoveToEx(dc, x1, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, oldpen);
    SetBkMode(dc, oldbk);
    SetROP2(dc, oldrop);
    ReleaseDC(vp->hwnd, dc);
    DeleteObject(pen);
}

// A key pressed for the command line rather than for the drag: any but
// Esc, Shift and Ctrl.
static bool IsTypedKey(const MSG& msg)
{
    return msg.message == WM_KEYDOWN && msg.wParam != VK_ESCAPE && msg.wParam != VK_SHIFT &&
           msg.wParam != VK_CONTROL;
}

// One message of the drag: -2 to go on, else the drag's result.
static int DragMessage(Viewport* vp, const MSG& msg, const double* start, double* current,
                       double* corner, double* other, int* mode)
{
    switch (msg.message) {
    case WM_KEYDOWN:
        // Esc ends the drag; Shift and Ctrl change nothing (any other key
        // never gets here: see IsTypedKey).
        return msg.wParam == VK_SHIFT || msg.wParam == VK_CONTROL ? -2 : -1;
    case WM_QUIT:
        PostQuitMessage(int(msg.wParam));
        return -1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN: {
        Viewport* in = ViewportOfWindow(msg.hwnd);
        if (!in)
            break;
        if (msg.message == WM_RBUTTONDOWN)
            return -2;
        if (in != vp)
            return -1;
        const double x = int16_t(LOWORD(msg.lParam)), y = int16_t(HIWORD(msg.lParam));
        if (msg.message == WM_MOUSEMOVE) {
            DrawRubberBandRect(vp, start, current, *mode);
            current[0] = x, current[1] = y;
            DrawRubberBandRect(vp, start, current, *mode);
            return -2;
        }
        if (*mode == 2)
            *mode = x <= start[0] ? 1 : 0;
        corner[0] = start[0] < x ? start[0] : x;
        corner[1] = start[1] < y ? start[1] : y;
        other[0] = start[0] > x ? start[0] : x;
        other[1] = start[1] > y ? start[1] : y;
        return 0;
    }
    default:
        break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    return -2;
}

int DragSelectionRect(Viewport* vp, double* corner, double* other, int* mode)
{
    if (!vp)
        return -1;
    const int oldlock = SetInModalInput(1);
    RECT clip;
    GetClientRect(vp->hwnd, &clip);
    POINT tl = {clip.left, clip.top}, br = {clip.right, clip.bottom};
    ClientToScreen(vp->hwnd, &tl);
    ClientToScreen(vp->hwnd, &br);
    clip = RECT{tl.x, tl.y, br.x, br.y};
    ClipCursor(&clip);
    SetCapture(vp->hwnd);
    SetFocus(vp->hwnd);
    const double start[2] = {corner[0], corner[1]};
    double current[2] = {corner[0], corner[1]};
    int result = -2;
    while (result == -2) {
        WaitMessage();
        if (GetFocus() != vp->hwnd) {
            result = -1;
            break;
        }
        MSG msg;
        while (result == -2 && PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // A typed key ends the drag and stays where it is in the queue:
            // it and the keys typed after it (the viewport hands keys to the
            // main window) reach the command line whole and in their order.
            if (IsTypedKey(msg)) {
                result = -1;
                break;
            }
            PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
            result = DragMessage(vp, msg, start, current, corner, other, mode);
        }
    }
    SetInModalInput(oldlock);
    ReleaseCapture();
    InvalidateRect(vp->hwnd, nullptr, FALSE);
    UpdateWindow(vp->hwnd);
    ClipCursor(nullptr);
    if (GetFocus() == vp->hwnd)
        SetFocus(MainWindow);
    return result;
}
