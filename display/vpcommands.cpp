// vpcommands.cpp: the viewport commands: a new viewport, the two standard
// layouts, stepping the active viewport along the list, printing a
// viewport's record and exchanging the views of two viewports.
#include "app/layers.h"
#include "display/display.h"

#include <cmath>
#include <cstdio>

#include "platform/win.h"

// Runs the viewport commands on the shared list and the active viewport. A new viewport is created
// hidden and without size, so it is placed before it is shown. The layout commands replace the
// whole list, which makes Viewport pointers held from before invalid. The stepping and swapping
// commands return 0 when there is no active viewport.
int NewViewportCommand()
{
    Viewport* vp = CreateViewport();
    if (vp) {
        PlaceViewport(vp);
        ShowWindow(vp->hwnd, SW_SHOW);
        BringWindowToTop(vp->hwnd);
    }
    return 1;
}

int ThreeViewCommand()
{
    Make3ViewLayout();
    return 1;
}

int FourViewCommand()
{
    Make4ViewLayout();
    return 1;
}

int NextViewportCommand()
{
    if (!ActiveViewport)
        return 0;
    // The list runs from newest to oldest, so next means older, and the oldest wraps to the head.
    // With C, B, A in the list, stepping from A gives C. A single viewport steps to itself, which
    // SetActiveViewport ignores.
    SetActiveViewport(ActiveViewport->next ? ActiveViewport->next : FirstViewport);
    return 1;
}

int PrevViewportCommand()
{
    if (!ActiveViewport)
        return 0;
    SetActiveViewport(ActiveViewport->prev ? ActiveViewport->prev : GetLastViewport());
    return 1;
}

void DumpViewport(Viewport* vp)
{
    if (!vp)
        return;
    ConsolePrint("Viewport * = %p  next=%p prev=%p\n", static_cast<void*>(vp),
                 static_cast<void*>(vp->next), static_cast<void*>(vp->prev));
    ConsolePrint("Window param of frame:\n      left %.2lf  top %.2lf  right %.2lf  bottom%.2lf\n",
                 vp->left, vp->top, vp->right, vp->bottom);
    ConsolePrint(vp->projection == PARALLEL      ? "Projection method = PARALLEL\n"
                 : vp->projection == PERSPECTIVE ? "Projection method = PERSPECTIVE\n"
                                                 : "Projection method = UNKNOWN\n");
    ConsolePrint("camera  x %lf  y %lf  z %lf\n", vp->camera[0], vp->camera[1], vp->camera[2]);
    ConsolePrint("target  x %lf  y %lf  z %lf\n", vp->target[0], vp->target[1], vp->target[2]);
    double d[3];
    SubtractPoints(vp->camera, vp->target, d);
    ConsolePrint("Camera -> Target distance = %lf\n",
                 std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    ConsolePrint("Viewplane size = %lf window size = %lf", vp->viewplanesize, vp->windowsize);
    ConsolePrint(" xoff = %lf yoff = %lf\n", vp->xoff, vp->yoff);
    ConsolePrint("Viewplane clip dist = %lf", vp->clipdist);
    ConsolePrint(" Angle1=%.2f Angle2=%.2f Angle3=%.2f\n", vp->Angle1, vp->Angle2, vp->Angle3);
    ConsolePrint("Width = %d Height = %d", vp->width, vp->height);
    ConsolePrint(" viewptr->disabled = %d", vp->disabled);
}

int ViewInfoCommand()
{
    DumpViewport(ActiveViewport);
    return 1;
}

template <typename T>
static void Swap(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}

// Exchanges what the two windows show, while the windows, their placement, snap size and clip
// distance stay where they are.
void SwapViews(Viewport* a, Viewport* b)
{
    if (!a || !b || a == b)
        return;
    // Saved before anything changes, so each side can undo its own half. A ViewRecord holds no
    // title, plane or grid settings, so undo does not bring those back.
    PushViewUndo(a);
    PushViewUndo(b);
    // Titles longer than 199 characters are cut by the exchange.
    char ta[200], tb[200];
    GetWindowText(a->hwnd, ta, sizeof ta);
    GetWindowText(b->hwnd, tb, sizeof tb);
    SetWindowText(a->hwnd, tb);
    SetWindowText(b->hwnd, ta);
    Swap(a->projection, b->projection);
    for (int i = 0; i < 3; i++)
        Swap(a->target[i], b->target[i]);
    Swap(a->Angle1, b->Angle1);
    Swap(a->Angle2, b->Angle2);
    Swap(a->Angle3, b->Angle3);
    Swap(a->viewplanesize, b->viewplanesize);
    Swap(a->otherviewplanesize, b->otherviewplanesize);
    Swap(a->cameradist, b->cameradist);
    Swap(a->cplane, b->cplane);
    Swap(a->gridspacing, b->gridspacing);
    Swap(a->gridlines, b->gridlines);
    Swap(a->gridmajor, b->gridmajor);
    Swap(a->showgrid, b->showgrid);
    Swap(a->showgridaxes, b->showgridaxes);
    Swap(a->showworldaxes, b->showworldaxes);
    // The grid lines follow from the plane and grid settings just exchanged, so both grids are
    // rebuilt before the viewports are regenerated.
    BuildViewportGrid(a);
    BuildViewportGrid(b);
    RegenViewport(a);
    RegenViewport(b);
}

int SwapViewCommand()
{
    if (!ActiveViewport)
        return 0;
    Viewport* other = nullptr;
    double screen[2];
    // The pick sets other only when it returns 0. Picking the active viewport itself changes
    // nothing, as SwapViews returns early, but the command still reports 1.
    if (PickViewportPixel(nullptr, nullptr, &other, screen) != 0 || !other)
        return 0;
    SwapViews(ActiveViewport, other);
    return 1;
}
