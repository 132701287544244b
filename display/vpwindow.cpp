// vpwindow.cpp: the viewport windows: their message handling, placement by
// fractions of the container with snapping of dragged borders, maximising
// and restoring one viewport, and the two standard layouts.
#include "app/command.h"
#include "app/layers.h"
#include "app/select.h"
#include "app/settings.h"
#include "app/startup.h"
#include "display/display.h"

#include <cmath>
#include <cstring>

#include "platform/win.h"

// Handles the messages of the viewport windows and decides where those windows sit. A viewport's
// place is kept as fractions of the container; PlaceViewport and LayoutViewports turn them into
// pixels, and a user's drag goes the other way through SnapWindowPos. The placing flag tells the
// two apart: it is set just before the program moves a window and used up by the next
// WM_WINDOWPOSCHANGING. The disabled flag marks viewports hidden behind a maximised one, which are
// neither laid out, painted nor regenerated.
double TileSnapFraction = 0.02;

// Menu id of the restore item on the menu bar while a viewport is maximised.
static const UINT kRestoreItem = 999;

// The style bits CreateViewport uses, so a window gets its caption and sizing border back after
// being maximised.
static const DWORD kNormalStyle =
    WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
static const DWORD kMaximizedStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;
static const DWORD kRestoredStyle = kNormalStyle | WS_VISIBLE;

static Viewport* ViewportOf(HWND hwnd)
{
    return reinterpret_cast<Viewport*>(GetWindowLongPtr(hwnd, 0));
}

static void MousePoint(LPARAM lp, double* p)
{
    // The cast through int16_t keeps the sign: with the mouse captured, a point left of the window
    // arrives as 0xFFFB and must read as -5, not 65531.
    p[0] = double(int16_t(LOWORD(lp)));
    p[1] = double(int16_t(HIWORD(lp)));
}

LRESULT ViewportWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Viewport* vp = ViewportOf(hwnd);
    // True during window creation, before the record is stored, and again after DestroyViewport
    // has cleared the slot.
    if (!vp)
        return DefWindowProc(hwnd, msg, wp, lp);
    double p[2];
    switch (msg) {
    case WM_LBUTTONDOWN:
        // During a command's input the press belongs to that input.
        if (CommandDepth == 0) {
            MousePoint(lp, p);
            ClickSelect(vp, p, IsShiftDown(), 0);
        }
        return 0;
    case WM_RBUTTONDOWN:
        MousePoint(lp, p);
        MouseNavigate(vp, int(p[0]), int(p[1]));
        return 0;
    default:
        return HandleViewportMessage(hwnd, msg, wp, lp);
    }
}

static void ContainerSize(int* w, int* h)
{
    RECT r = {0, 0, 0, 0};
    GetClientRect(ViewportContainer, &r);
    *w = r.right - r.left;
    *h = r.bottom - r.top;
}

static int IsMinimized(HWND hwnd)
{
    return hwnd && IsIconic(hwnd);
}

// Snaps a border drag to the tile fractions; stores the fractions unless
// the program placed the window itself.
static void SnapWindowPos(Viewport* vp, WINDOWPOS* pos)
{
    // Read and cleared before the early return below, so a flag left from a program move cannot
    // make a later drag count as one.
    const int placing = vp->placing;
    vp->placing = 0;
    int W, H;
    ContainerSize(&W, &H);
    if (IsZoomed(vp->hwnd) || IsIconic(vp->hwnd) || IsMinimized(ViewportContainer) ||
        IsMinimized(MainWindow) || vp->disabled || vp == MaximizedViewport ||
        ((pos->flags & SWP_NOSIZE) && (pos->flags & SWP_NOMOVE)) || W < 2 || H < 2)
        return;
    // Edges become fractions, are snapped, and go back to pixels. With a step of 0.02 and a
    // container 1000 pixels wide, snapped edges lie 20 pixels apart.
    double fx0 = SnapToMultiple(TileSnapFraction, double(pos->x) / W);
    double fy0 = SnapToMultiple(TileSnapFraction, double(pos->y) / H);
    const double fx1 = SnapToMultiple(TileSnapFraction, double(pos->x + pos->cx) / W);
    const double fy1 = SnapToMultiple(TileSnapFraction, double(pos->y + pos->cy) / H);
    int X0 = RoundToInt(W * fx0), Y0 = RoundToInt(H * fy0);
    const int X1 = RoundToInt(W * fx1), Y1 = RoundToInt(H * fy1);
    if (X0 < 0)
        X0 = 0, fx0 = 0;
    if (Y0 < 0)
        Y0 = 0, fy0 = 0;
    const int frame_w = GetSystemMetrics(SM_CXFRAME), frame_h = GetSystemMetrics(SM_CYFRAME);
    const int min_w = 2 * frame_w + 2 * GetSystemMetrics(SM_CXSIZE) + 50;
    const int min_h = 2 * frame_h + GetSystemMetrics(SM_CYCAPTION) + 50;
    if (W > min_w && H > min_h) {
        if (!(pos->flags & SWP_NOMOVE)) {
            // The program's own moves leave the stored fractions alone. A fraction such as 0.333,
            // not a multiple of 0.02, would otherwise be overwritten by its snapped value.
            if (!placing)
                vp->left = fx0, vp->top = fy0;
            pos->x = X0 - 1;
            pos->y = Y0 - 1;
        }
        if (!(pos->flags & SWP_NOSIZE)) {
            if (!placing)
                vp->right = fx1, vp->bottom = fy1;
            // Starting from X0 - 1, this width ends the window at X1, or one pixel beyond it at
            // the container's right side. Edges at 500 and 1000 give x = 499 and a width of 502.
            pos->cx = X1 - X0 + 1 + (fx1 == 1.0 ? 1 : 0);
            pos->cy = Y1 - Y0 + 1;
        }
    }
    // Moves the top border down into view and takes the pixel off the height, so the bottom edge
    // stays put.
    if (ConsoleOnTop && pos->y == -1) {
        pos->y = 0;
        pos->cy -= 1;
    }
}

static void GetMinMax(MINMAXINFO* info)
{
    int W, H;
    ContainerSize(&W, &H);
    RECT r = {0, 0, 0, 0};
    GetClientRect(ViewportContainer, &r);
    info->ptMaxSize.x = W;
    info->ptMaxSize.y = H;
    info->ptMaxPosition.x = r.left;
    info->ptMaxPosition.y = r.top;
    // The smallest size a drag can give: two caption buttons' width and one caption's height, plus
    // the frame and 40 pixels each way.
    info->ptMinTrackSize.x =
        2 * GetSystemMetrics(SM_CXSIZE) + 2 * GetSystemMetrics(SM_CXFRAME) + 40;
    info->ptMinTrackSize.y =
        2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + 40;
}

static void ShowCursorPoint(Viewport* vp, WPARAM wp, LPARAM lp)
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    double p[2], w[3];
    MousePoint(lp, p);
    // The width is 0 before the first set-up, when there is no view to convert with; a non-zero
    // result means the pixel has no point on the plane.
    if (vp->width <= 0 || ScreenToCplane(w, p, vp) != 0)
        return;
    if (wp & MK_CONTROL)
        SnapToGrid(vp, w);
    ShowCoordinates(w);
    ClearStatusValue();
}

LRESULT HandleViewportMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Viewport* vp = ViewportOf(hwnd);
    if (!vp)
        return DefWindowProc(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_SIZE:
        // Parked and minimised windows are skipped, since their size says nothing about the view.
        if (!IsMinimized(MainWindow) && !IsIconic(hwnd) && !vp->disabled)
            RegenViewport(vp);
        return 0;
    case WM_DESTROY:
        DestroyViewport(vp);
        return 0;
    case WM_SETCURSOR:
        // ShowCursorPoint sets the cursor on each mouse move, so the default handling is kept for
        // the borders and caption alone.
        if (LOWORD(lp) == HTCLIENT)
            return 0;
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_PAINT:
        if (!vp->disabled)
            PaintViewport(vp);
        else
            ValidateRect(hwnd, nullptr);
        return 0;
    case WM_CLOSE:
        // Drags and modal input hold the viewports they work in.
        if (InModalInput)
            return 0;
        if (CountViewports() == 1) {
            ConsolePrint("Can't close the last viewport.\n");
            return 0;
        }
        // This frees vp before it returns, so vp must not be used below. The newest remaining
        // viewport then becomes active, whichever was active before.
        DestroyWindow(hwnd);
        SetActiveViewport(FirstViewport);
        return 0;
    case WM_MOUSEACTIVATE:
        if (ActiveViewport != vp)
            SetActiveViewport(vp);
        return MA_ACTIVATE;
    case WM_GETMINMAXINFO:
        GetMinMax(reinterpret_cast<MINMAXINFO*>(lp));
        return 0;
    case WM_WINDOWPOSCHANGING:
        SnapWindowPos(vp, reinterpret_cast<WINDOWPOS*>(lp));
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam internally, so they are masked off before
        // comparing.
        if ((wp & 0xFFF0) == SC_MAXIMIZE) {
            MaximizeViewport(vp);
            return 0;
        }
        if ((wp & 0xFFF0) == SC_RESTORE) {
            ShowWindow(hwnd, SW_HIDE);
            DefWindowProc(hwnd, msg, wp, lp);
            PlaceViewport(vp);
            ShowWindow(hwnd, SW_SHOW);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_MOUSEMOVE:
        ShowCursorPoint(vp, wp, lp);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // A viewport holds the focus during a drag: keys typed then (or
        // still queued for it when the drag ends) belong to the main
        // window's command line and view keys, like every other key.
        if (MainWindow && IsWindow(MainWindow))
            return SendMessage(MainWindow, msg, wp, lp);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wp, lp);
    }
}

void PlaceViewport(Viewport* vp)
{
    if (!vp || IsIconic(vp->hwnd) || vp->disabled)
        return;
    int W, H;
    ContainerSize(&W, &H);
    if (vp == MaximizedViewport) {
        // One pixel wider than the container on both sides, which pushes the side borders out of
        // sight. No placing flag is needed, because SnapWindowPos leaves the maximised viewport
        // alone.
        MoveWindow(vp->hwnd, -1, 0, W + 2, H, TRUE);
        return;
    }
    vp->placing = 1;
    // Fractions come from files too: outside 0 .. 1 (or NaN) they would put
    // the window beyond any screen and overflow the pixel arithmetic.
    auto fraction = [](double f) { return f >= 0.0 ? (f <= 1.0 ? f : 1.0) : 0.0; };
    // For fractions 0.5 to 1 of 1000 pixels, x0 is 499 and the width 501, so the right edge falls
    // on 1000.
    const int x0 = RoundToInt(fraction(vp->left) * W) - 1;
    const int y0 = RoundToInt(fraction(vp->top) * H) - 1;
    MoveWindow(vp->hwnd, x0, y0, RoundToInt(fraction(vp->right) * W) - x0,
               RoundToInt(fraction(vp->bottom) * H) - y0, TRUE);
}

void LayoutViewports()
{
    // The others are parked and keep their fractions until RestoreViewports calls this again.
    if (MaximizedViewport) {
        PlaceViewport(MaximizedViewport);
        return;
    }
    int W, H;
    ContainerSize(&W, &H);
    // Laid-out windows reach one pixel further right and down than placed
    // ones, so neighbours overlap by their borders.
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        if (vp->disabled || IsIconic(vp->hwnd))
            continue;
        const int x0 = RoundToInt(vp->left * W) - 1, y0 = RoundToInt(vp->top * H) - 1;
        const int x1 = RoundToInt(vp->right * W) + 1, y1 = RoundToInt(vp->bottom * H) + 1;
        // Set for each window, because each SetWindowPos sends its own WM_WINDOWPOSCHANGING, which
        // clears the flag.
        vp->placing = 1;
        SetWindowPos(vp->hwnd, nullptr, x0, y0, x1 - x0, y1 - y0, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Hides a viewport behind the maximised one: disabled, at the origin, size 0.
static void ParkViewport(Viewport* vp)
{
    // Must come before the move: it stops WM_SIZE from regenerating a view of size 0, and
    // SnapWindowPos from storing the origin as the viewport's fractions.
    vp->disabled = 1;
    MoveWindow(vp->hwnd, 0, 0, 0, 0, FALSE);
}

static void SetRestoreItem(int present)
{
    if (!MainWindow)
        return;
    HMENU bar = GetMenu(MainWindow);
    if (bar) {
        // Removing the item first means repeated calls never leave two of them on the bar.
        DeleteMenu(bar, kRestoreItem, MF_BYCOMMAND);
        if (present)
            AppendMenu(bar, MF_STRING, kRestoreItem, "Restore");
    }
    DrawMenuBar(MainWindow);
}

void MaximizeViewport(Viewport* vp)
{
    if (!vp)
        return;
    if (MaximizedViewport && MaximizedViewport != vp) {
        SetWindowLong(MaximizedViewport->hwnd, GWL_STYLE, LONG(kNormalStyle));
        MaximizedViewport->disabled = 1;
        SetRestoreItem(0);
    }
    // Parks vp along with the rest; it is enabled again below.
    for (Viewport* v = FirstViewport; v; v = v->next) {
        ShowWindow(v->hwnd, SW_HIDE);
        ParkViewport(v);
    }
    ShowWindow(vp->hwnd, SW_SHOW);
    // Both this and MaximizedViewport must be set before PlaceViewport, which skips disabled
    // viewports and fills the container only for the maximised one.
    vp->disabled = 0;
    MaximizedViewport = vp;
    SetWindowLong(vp->hwnd, GWL_STYLE, LONG(kMaximizedStyle));
    PlaceViewport(vp);
    SetRestoreItem(1);
}

void RestoreViewports()
{
    // Done before the check, so the menu item goes even when no viewport is maximised.
    SetRestoreItem(0);
    Viewport* vp = MaximizedViewport;
    if (!vp) {
        ConsolePrint("Error - couldn't find the maximized viewport to restore\n");
        return;
    }
    ParkViewport(vp);
    SetWindowLong(vp->hwnd, GWL_STYLE, LONG(kRestoredStyle));
    // Cleared before LayoutViewports, which would otherwise place this one viewport and return.
    MaximizedViewport = nullptr;
    for (Viewport* v = FirstViewport; v; v = v->next) {
        v->disabled = 0;
        ShowWindow(v->hwnd, SW_SHOW);
    }
    LayoutViewports();
}

int IsViewportWindow(HWND hwnd)
{
    if (!hwnd)
        return 0;
    char name[501], cls[64];
    if (!GetClassName(hwnd, name, sizeof name))
        return 0;
    GetViewportClassName(cls, sizeof cls);
    // Window class names ignore case, hence strcasecmp. The parent test turns away a window of the
    // same class outside the container.
    return strcasecmp(name, cls) == 0 && GetParent(hwnd) == ViewportContainer ? 1 : 0;
}

int IsCursorOverViewport()
{
    POINT p;
    if (!GetCursorPos(&p))
        return 0;
    return IsViewportWindow(WindowFromPoint(p));
}

// A new viewport of a layout at its place, with its title, shown on top.
static Viewport* LayoutViewport(const char* title, double left, double top, double right,
                                double bottom, void (*setup)(Viewport*))
{
    Viewport* vp = CreateViewport();
    if (!vp)
        return nullptr;
    vp->left = left;
    vp->top = top;
    vp->right = right;
    vp->bottom = bottom;
    // The view is set up before the window is placed, because the resize sends WM_SIZE, which
    // regenerates the viewport.
    if (setup)
        setup(vp);
    SetWindowText(vp->hwnd, title);
    PlaceViewport(vp);
    ShowWindow(vp->hwnd, SW_SHOW);
    BringWindowToTop(vp->hwnd);
    return vp;
}

static const double kPi = 3.14159265358979323846;

static void SetupPerspective(Viewport* vp)
{
    vp->projection = PERSPECTIVE;
    // A tilt of 60 degrees from world z and a turn of 30 degrees about it.
    vp->Angle2 = kPi / 3;
    vp->Angle3 = kPi / 6;
    vp->viewplanesize = 0.12;
}

static void SetCplaneAxes(Viewport* vp, const double* x, const double* y)
{
    for (int i = 0; i < 3; i++)
        vp->cplane.x[i] = x[i], vp->cplane.y[i] = y[i];
}

static const double kXAxis[3] = {1, 0, 0}, kYAxis[3] = {0, 1, 0}, kZAxis[3] = {0, 0, 1};

static void SetupFront(Viewport* vp)
{
    // Plane axes x and z, whose cross product is world -y; the tilt of 90 degrees makes the view
    // horizontal.
    SetCplaneAxes(vp, kXAxis, kZAxis);
    vp->Angle2 = kPi / 2;
    // CreateViewport built the grid for the default xy plane, so it has to be built again for this
    // one.
    BuildViewportGrid(vp);
}

static void SetupRight(Viewport* vp)
{
    // Axes y and z have world +x as their cross product, and the extra quarter turn about z faces
    // the view along that axis.
    SetCplaneAxes(vp, kYAxis, kZAxis);
    vp->Angle2 = vp->Angle3 = kPi / 2;
    BuildViewportGrid(vp);
}

void Make3ViewLayout()
{
    // Also clears ActiveViewport. If the perspective viewport cannot be created, SetActiveViewport
    // gets null and none is active.
    DestroyAllViewports();
    LayoutViewport("Top", 0, 0, 0.5, 1, nullptr);
    SetActiveViewport(LayoutViewport("Perspective", 0.5, 0, 1, 0.5, SetupPerspective));
    LayoutViewport("Front", 0.5, 0.5, 1, 1, SetupFront);
}

void Make4ViewLayout()
{
    DestroyAllViewports();
    LayoutViewport("Top", 0, 0, 0.5, 0.5, nullptr);
    LayoutViewport("Front", 0, 0.5, 0.5, 1, SetupFront);
    LayoutViewport("Right", 0.5, 0.5, 1, 1, SetupRight);
    // Created last, so it heads the list, with Right, Front and Top following along next.
    SetActiveViewport(LayoutViewport("Perspective", 0.5, 0, 1, 0.5, SetupPerspective));
}
