// mousenav.cpp: turning, panning and zooming a view by dragging the mouse.
// Each drag is a small modal loop holding the mouse; it changes the camera
// after every move and regenerates, so the picture follows the hand. Also
// the wait that holds a quick render on screen while view commands run.
#include "app/command.h"
#include "app/pump.h"
#include "app/startup.h"
#include "display/display.h"

#include <cmath>
#include <cstring>

#include "platform/win.h"

static const double kPi = 3.14159265358979323846;
static const double kZoomStep = 0.995;               // per pixel of a zoom drag
static const double kRotateStep = kPi / 750.0;       // radians per pixel of a rotating drag

enum { KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40 };

// Handles one move of a drag from the last point to (x, y); answers 1 when
// the move was taken (the last point becomes it).
typedef int (*DragMove)(Viewport* vp, int x, int y, int dx, int dy, void* data);

static HCURSOR NamedCursor(const char* name)
{
    HCURSOR c = LoadCursor(AppInstance, name);
    return c ? c : LoadCursor(nullptr, IDC_ARROW);
}

// The loop shared by every drag: capture, moves, and the end at the first
// button release, at mouse input meant for another window, at a lost
// capture or at WM_QUIT (posted again for the main loop).
static void RunDrag(Viewport* vp, int x, int y, DragMove move, void* data, HCURSOR cursor)
{
    HCURSOR old = cursor ? SetCursor(cursor) : nullptr;
    SetCapture(vp->hwnd);
    int lx = x, ly = y;
    bool done = false;
    while (!done) {
        WaitMessage();
        MSG msg;
        while (!done && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const bool mouse = msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK;
            if (msg.message == WM_QUIT) {
                PostQuitMessage(int(msg.wParam));
                done = true;
            } else if (mouse && msg.hwnd != vp->hwnd) {
                done = true;
            } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
                done = true;
            } else if (msg.message == WM_MOUSEMOVE) {
                const int mx = int16_t(LOWORD(msg.lParam)), my = int16_t(HIWORD(msg.lParam));
                if (move(vp, mx, my, mx - lx, my - ly, data))
                    lx = mx, ly = my;
            } else if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
                // Keys typed meanwhile go on to the command line in their order.
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        if (!done && GetCapture() != vp->hwnd)
            done = true;
    }
    if (GetCapture() == vp->hwnd)
        ReleaseCapture();
    if (cursor)
        SetCursor(old);
}

struct RotateDrag {
    int keys[4];  // for dx > 1, dx < -1, dy > 1, dy < -1
};

// One turn of a move along one screen axis: d pixels along it, a the
// pixels across it, keys for d > 1 and d < -1.
static void TurnAlong(int d, double a, int plus_key, int minus_key)
{
    const double ad = std::abs(d);
    // A quotient 0/0 counts as not greater than 3.
    if (a > 3 * ad)
        return;
    RotateStep = ad * kRotateStep;
    if (d > 1)
        RotateView(ActiveViewport, plus_key);
    else if (d < -1)
        RotateView(ActiveViewport, minus_key);
}

static int RotateMove(Viewport*, int, int, int dx, int dy, void* data)
{
    const auto* d = static_cast<const RotateDrag*>(data);
    TurnAlong(dx, std::abs(dy), d->keys[0], d->keys[1]);
    TurnAlong(dy, std::abs(dx), d->keys[2], d->keys[3]);
    RegenViewport(ActiveViewport);
    return 1;
}

void DragRotateView(Viewport* vp, int x, int y)
{
    if (!vp)
        return;
    const int mode = RotateMode;
    const double step = RotateStep;
    RotateMode = 1;
    // Below the middle the mouse turns the view the other way round, as if
    // grabbing the near side of a ball.
    RotateDrag d = y > vp->height / 2
                       ? RotateDrag{{KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN}}
                       : RotateDrag{{KEY_RIGHT, KEY_LEFT, KEY_DOWN, KEY_UP}};
    RunDrag(vp, x, y, RotateMove, &d, nullptr);
    RotateMode = mode;
    RotateStep = step;
}

static int PanParallelMove(Viewport* vp, int, int, int dx, int dy, void*)
{
    const double p = vp->invscale;
    AddScaledVectors2(vp->target, vp->xdir, -dx * p, vp->ydir, dy * p, vp->target);
    RegenViewport(ActiveViewport);
    return 1;
}

void DragPanParallel(Viewport* vp, int x, int y)
{
    if (vp)
        RunDrag(vp, x, y, PanParallelMove, nullptr, NamedCursor("hand"));
}

struct LastPixel {
    int x, y;
};

static int PanPerspectiveMove(Viewport* vp, int x, int y, int dx, int dy, void*)
{
    PlaneEquation plane;
    MakePlaneFromPointNormal(vp->target, vp->zdir, &plane);
    const double from[2] = {double(x - dx), double(y - dy)}, to[2] = {double(x), double(y)};
    LineSpec la, lb;
    ScreenToWorldLine(from, vp, &la);
    ScreenToWorldLine(to, vp, &lb);
    double A[3], B[3];
    if (IntersectRayPlane(&plane, &la, A) != 0 || IntersectRayPlane(&plane, &lb, B) != 0)
        return 0;
    const double mx = GetPlaneDistance(A, &vp->xplane) - GetPlaneDistance(B, &vp->xplane);
    const double my = GetPlaneDistance(A, &vp->yplane) - GetPlaneDistance(B, &vp->yplane);
    AddScaledVectors2(vp->target, vp->xdir, mx, vp->ydir, my, vp->target);
    RegenViewport(vp);
    return 1;
}

void DragPanPerspective(Viewport* vp, int x, int y)
{
    if (vp)
        RunDrag(vp, x, y, PanPerspectiveMove, nullptr, NamedCursor("hand"));
}

static double DragZoomFactor(int dy)
{
    const double f = std::pow(kZoomStep, std::abs(dy));
    return dy < 0 ? f : 1.0 / f;
}

struct ZoomDrag {
    double point[3];  // the world point under the press
    int x, y;         // the press pixel
};

static int ZoomParallelMove(Viewport* vp, int, int, int, int dy, void* data)
{
    if (dy == 0)
        return 0;
    const auto* d = static_cast<const ZoomDrag*>(data);
    ZoomByFactor(vp, DragZoomFactor(dy));
    SetupViewportProjection(vp);
    double s[2];
    if (!ProjectWorldPointToWindow(d->point, s, vp))
        return 0;
    const double p = vp->invscale;
    AddScaledVectors2(vp->target, vp->xdir, (s[0] - d->x) * p, vp->ydir, -(s[1] - d->y) * p,
                      vp->target);
    RegenViewport(ActiveViewport);
    return 1;
}

void DragZoomParallel(Viewport* vp, int x, int y)
{
    if (!vp)
        return;
    ZoomDrag d;
    const double p = vp->invscale;
    const int cx = x - vp->width / 2, cy = y - vp->height / 2;
    AddScaledVectors2(vp->target, vp->xdir, cx * p, vp->ydir, -cy * p, d.point);
    d.x = x, d.y = y;
    RunDrag(vp, x, y, ZoomParallelMove, &d, NamedCursor("mag"));
}

static int ZoomPerspectiveMove(Viewport* vp, int, int, int, int dy, void*)
{
    if (dy == 0)
        return 0;
    ZoomByFactor(vp, DragZoomFactor(dy));
    RegenViewport(ActiveViewport);
    return 1;
}

void DragZoomPerspective(Viewport* vp, int x, int y)
{
    if (vp)
        RunDrag(vp, x, y, ZoomPerspectiveMove, nullptr, nullptr);
}

void MouseNavigate(Viewport* vp, int x, int y)
{
    if (!vp)
        return;
    SetActiveViewport(vp);
    const int shift = IsShiftDown(), ctrl = IsControlDown();
    const bool persp = vp->projection == PERSPECTIVE;
    ViewDragActive = 1;
    if (ctrl && !shift)
        (persp ? DragZoomPerspective : DragZoomParallel)(vp, x, y);
    else if (shift && !ctrl)
        (persp ? DragPanPerspective : DragPanParallel)(vp, x, y);
    else if (!shift && !ctrl)
        (!persp && IsPlanView(vp) ? DragPanParallel : DragRotateView)(vp, x, y);
    ViewDragActive = 0;
    RegenViewport(vp);
}

// The transparent drag commands: a prompt, a left press in a viewport, then
// the drag from the pressed pixel.
static int DragCommand(const char* prompt, const char* cursor,
                       void (*parallel)(Viewport*, int, int),
                       void (*perspective)(Viewport*, int, int))
{
    ShowPrompt(prompt);
    Viewport* vp = nullptr;
    double s[2];
    if (PickViewportPixel(nullptr, cursor ? NamedCursor(cursor) : nullptr, &vp, s) != 0 || !vp)
        return 0;
    SetActiveViewport(vp);
    ViewDragActive = 1;
    (vp->projection == PERSPECTIVE ? perspective : parallel)(vp, int(s[0]), int(s[1]));
    ViewDragActive = 0;
    RegenViewport(vp);
    return 1;
}

int ZoomMouseCommand()
{
    return DragCommand("Click down and drag the mouse up and down to zoom.", "mag",
                       DragZoomParallel, DragZoomPerspective);
}

int RotateMouseCommand()
{
    return DragCommand("Click down and drag the mouse to rotate.", nullptr, DragRotateView,
                       DragRotateView);
}

int PanMouseCommand()
{
    return DragCommand("Click down and drag the mouse to pan.", "hand", DragPanParallel,
                       DragPanPerspective);
}

int WaitWithTransparentCommands()
{
    if (!FirstViewport || IsCommandEnding())
        return -1;
    const int old = SetInModalInput(1);
    int result = 1;
    while (result == 1) {
        MSG msg;
        // Wait only when neither the queue nor the command text holds anything.
        if (!PendingCommandText()[0] && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
            WaitMessage();
        while (result == 1 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(int(msg.wParam));
                result = -1;
            } else if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) ||
                       TakeCloseAsCancel(&msg)) {
                result = -1;
            } else {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        if (result == 1 && IsCommandEnding())
            result = -1;
        if (result == 1 && PendingCommandText()[0]) {
            char token[TOKEN_SIZE];
            NextToken(token);
            if (std::strcmp(token, "!") == 0)
                result = -1;
            else if (uint8_t(token[0]) == ENTER_MARKER && !token[1])
                result = 0;
            else if (token[0] && OfferTypedToken(token, 1) == 2)
                result = -1;  // another command's name ends the wait and runs next
        }
    }
    SetInModalInput(old);
    return result;
}
