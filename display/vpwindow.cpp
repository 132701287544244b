// vpwindow.cpp: the viewport windows: their message handling (size, paint,
// destruction), placement by fractions of the container, and the standard
// three-view layout the program starts with.
#include "display/display.h"

#include "platform/win.h"

static Viewport* ViewportOf(HWND hwnd)
{
    return reinterpret_cast<Viewport*>(GetWindowLongPtr(hwnd, 0));
}

LRESULT ViewportWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!ViewportOf(hwnd))
        return DefWindowProc(hwnd, msg, wp, lp);
    return HandleViewportMessage(hwnd, msg, wp, lp);
}

LRESULT HandleViewportMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Viewport* vp = ViewportOf(hwnd);
    if (!vp)
        return DefWindowProc(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_SIZE:
        if (!(MainWindow && IsIconic(MainWindow)) && !IsIconic(hwnd) && !vp->disabled)
            RegenViewport(vp);
        return 0;
    case WM_DESTROY:
        DestroyViewport(vp);
        return 0;
    case WM_PAINT:
        if (!vp->disabled)
            PaintViewport(vp);
        else
            ValidateRect(hwnd, nullptr);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wp, lp);
    }
}

static void ContainerSize(int* w, int* h)
{
    RECT r = {0, 0, 0, 0};
    GetClientRect(ViewportContainer, &r);
    *w = r.right - r.left;
    *h = r.bottom - r.top;
}

void PlaceViewport(Viewport* vp)
{
    if (!vp || IsIconic(vp->hwnd) || vp->disabled)
        return;
    int W, H;
    ContainerSize(&W, &H);
    if (vp == MaximizedViewport) {
        MoveWindow(vp->hwnd, -1, 0, W + 2, H, TRUE);
        return;
    }
    vp->placing = 1;
    const int x0 = RoundToInt(vp->left * W) - 1, y0 = RoundToInt(vp->top * H) - 1;
    MoveWindow(vp->hwnd, x0, y0, RoundToInt(vp->right * W) - x0, RoundToInt(vp->bottom * H) - y0,
               TRUE);
}

void LayoutViewports()
{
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
        vp->placing = 1;
        SetWindowPos(vp->hwnd, nullptr, x0, y0, x1 - x0, y1 - y0, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// A new viewport of the layout at its place, with its title, shown on top.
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
    vp->Angle2 = kPi / 3;
    vp->Angle3 = kPi / 6;
    vp->viewplanesize = 0.12;
}

static void SetupFront(Viewport* vp)
{
    vp->cplane.x[0] = 1, vp->cplane.x[1] = 0, vp->cplane.x[2] = 0;
    vp->cplane.y[0] = 0, vp->cplane.y[1] = 0, vp->cplane.y[2] = 1;
    vp->Angle2 = kPi / 2;
    BuildViewportGrid(vp);
}

void Make3ViewLayout()
{
    DestroyAllViewports();
    LayoutViewport("Top", 0, 0, 0.5, 1, nullptr);
    Viewport* persp = LayoutViewport("Perspective", 0.5, 0, 1, 0.5, SetupPerspective);
    SetActiveViewport(persp);
    LayoutViewport("Front", 0.5, 0.5, 1, 1, SetupFront);
}
