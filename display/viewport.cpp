// viewport.cpp: the viewport record and the list of all viewports: creation
// with its window and device contexts, destruction from the window's
// WM_DESTROY, the active viewport and small queries over the list.
#include "app/layers.h"
#include "app/scene.h"
#include "app/startup.h"
#include "display/display.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gdi.h"
#include "platform/win.h"

// Creates, links and frees the records behind the view windows. CreateViewport builds a record,
// its window and its device contexts, and puts it at the head of the list only once nothing can
// fail any more. The window carries the record's address in its extra data. Destruction starts
// from the window: DestroyWindow sends WM_DESTROY, whose handler calls DestroyViewport to unlink
// and free the record. ActiveViewport and MaximizedViewport point into the same list and are
// cleared there when their record goes.
Viewport* FirstViewport = nullptr;
Viewport* ActiveViewport = nullptr;
Viewport* MaximizedViewport = nullptr;
int ViewUndoLength = 20;

// Menu id of the restore button on the menu bar while a viewport is maximised.
static const UINT kRestoreItem = 999;

void GetViewportClassName(char* out, size_t size)
{
    // The instance handle as a number keeps the name unique per instance;
    // its low 32 bits are enough for that.
    std::snprintf(out, size, "Zelko Viewport %d Class", int(uintptr_t(AppInstance)));
}

// Releases just the two undo arrays and the record, so other buffers and GDI objects must be gone
// first. Null arrays are fine for free, which lets CreateViewport call this on a half-built
// record.
static void FreeViewportRecord(Viewport* vp)
{
    std::free(vp->viewundo);
    std::free(vp->viewredo);
    std::free(vp);
}

Viewport* CreateViewport()
{
    auto* vp = static_cast<Viewport*>(std::calloc(1, sizeof(Viewport)));
    if (!vp)
        return nullptr;
    const int n = ViewUndoLength > 0 ? ViewUndoLength : 0;
    // The extra slot keeps the request non-zero: with a length of 0, calloc could return null and
    // look like a failure. A length of 20 allocates 21 records, but numviewundo stays 20.
    vp->viewundo = static_cast<ViewRecord*>(std::calloc(size_t(n) + 1, sizeof(ViewRecord)));
    vp->viewredo = static_cast<ViewRecord*>(std::calloc(size_t(n) + 1, sizeof(ViewRecord)));
    if (!vp->viewundo || !vp->viewredo) {
        FreeViewportRecord(vp);
        return nullptr;
    }
    vp->numviewundo = n;

    char cls[64];
    GetViewportClassName(cls, sizeof cls);
    vp->hwnd = CreateWindowEx(0, cls, "Viewport",
                              WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU |
                                  WS_THICKFRAME | WS_MAXIMIZEBOX,
                              0, 0, 0, 0, ViewportContainer, nullptr, AppInstance, nullptr);
    if (!vp->hwnd) {
        FreeViewportRecord(vp);
        return nullptr;
    }
    vp->hdc = GetDC(vp->hwnd);
    vp->memdc = vp->hdc ? CreateCompatibleDC(vp->hdc) : nullptr;
    if (!vp->hdc || !vp->memdc) {
        if (vp->hdc)
            ReleaseDC(vp->hwnd, vp->hdc);
        // The window's extra data is still zero here, so its WM_DESTROY goes to DefWindowProc and
        // not to DestroyViewport. The record is therefore freed once, by the next call.
        DestroyWindow(vp->hwnd);
        FreeViewportRecord(vp);
        return nullptr;
    }
    if (DisplayPalette) {
        SelectPalette(vp->hdc, DisplayPalette, FALSE);
        SelectPalette(vp->memdc, DisplayPalette, FALSE);
    }
    SelectObject(vp->hdc, GetStockObject(WHITE_BRUSH));
    SelectObject(vp->memdc, GetStockObject(WHITE_BRUSH));
    // The bitmap a fresh memory context holds goes back in before our back
    // buffer is deleted.
    vp->oldbitmap = GetCurrentObject(vp->memdc, OBJ_BITMAP);
    SetBkMode(vp->memdc, TRANSPARENT);

    vp->left = 0.0;
    vp->top = 0.0;
    vp->right = 0.5;
    vp->bottom = 1.0;
    vp->cameradist = 100.0;
    // With calloc's zeros for the rest, these two ones make the construction plane's axes world x
    // and world y.
    vp->cplane.x[0] = 1.0;
    vp->cplane.y[1] = 1.0;
    vp->gridspacing = 1.0;
    vp->snapsize = 1.0;
    vp->gridlines = GRID_SECTIONS_DEFAULT;
    vp->gridmajor = GRID_THICK_DEFAULT;
    vp->showgrid = vp->showgridaxes = vp->showworldaxes = 1;
    vp->projection = PARALLEL;
    vp->viewplanesize = 16.0;
    vp->clipdist = 1e-5;
    // Comes after the plane and grid fields, because the grid is built from them.
    BuildViewportGrid(vp);

    // From here on the window procedure finds the record; until now it passed messages to
    // DefWindowProc.
    SetWindowLongPtr(vp->hwnd, 0, LONG_PTR(vp));
    vp->next = FirstViewport;
    if (FirstViewport)
        FirstViewport->prev = vp;
    FirstViewport = vp;
    return vp;
}

void DestroyViewport(Viewport* vp)
{
    if (!vp)
        return;
    if (ActiveViewport == vp)
        ActiveViewport = nullptr;
    if (MaximizedViewport == vp) {
        MaximizedViewport = nullptr;
        if (MainWindow) {
            DeleteMenu(GetMenu(MainWindow), kRestoreItem, MF_BYCOMMAND);
            DrawMenuBar(MainWindow);
        }
    }
    // A record without prev that is not the head leaves FirstViewport alone.
    if (vp->prev)
        vp->prev->next = vp->next;
    else if (FirstViewport == vp)
        FirstViewport = vp->next;
    if (vp->next)
        vp->next->prev = vp->prev;
    vp->prev = vp->next = nullptr;

    // Objects can hold display data for this viewport, so they must drop it while vp is still a
    // valid address.
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->class_index >= 0 && h->class_index < ClassCount &&
            ClassTable[h->class_index].drop_dlist)
            ClassTable[h->class_index].drop_dlist(h, vp);

    std::free(vp->zbuffer);
    std::free(vp->thinlines);
    std::free(vp->thinsegs);
    std::free(vp->majorlines);
    std::free(vp->majorsegs);
    std::free(vp->dibheader);
    std::free(vp->rows);
    std::free(vp->trace);
    std::free(vp->tracerows);
    if (vp->memdc) {
        // Stock objects replace whatever is selected. The back buffer must leave the context
        // before DeleteObject below, since GDI does not delete a bitmap that is still selected.
        SelectObject(vp->memdc, GetStockObject(BLACK_PEN));
        SelectObject(vp->memdc, GetStockObject(WHITE_BRUSH));
        SelectObject(vp->memdc, GetStockObject(SYSTEM_FONT));
        SelectPalette(vp->memdc, GetStockObject(DEFAULT_PALETTE), FALSE);
        if (vp->oldbitmap)
            SelectObject(vp->memdc, vp->oldbitmap);
        DeleteDC(vp->memdc);
    }
    if (vp->dibsection)
        DeleteObject(vp->dibsection);
    if (vp->hwnd)
        SetWindowLongPtr(vp->hwnd, 0, 0);
    if (vp->hdc) {
        SelectPalette(vp->hdc, GetStockObject(DEFAULT_PALETTE), FALSE);
        SelectObject(vp->hdc, GetStockObject(BLACK_PEN));
        SelectObject(vp->hdc, GetStockObject(WHITE_BRUSH));
        SelectObject(vp->hdc, GetStockObject(SYSTEM_FONT));
        ReleaseDC(vp->hwnd, vp->hdc);
    }
    FreeViewportRecord(vp);
}

void DestroyAllViewports()
{
    while (FirstViewport) {
        Viewport* head = FirstViewport;
        // WM_DESTROY is handled before this returns, so head may already be freed; afterwards its
        // address is only compared.
        DestroyWindow(head->hwnd);
        // A window whose procedure did not run DestroyViewport would leave the
        // head in place for ever: unlink and free it here instead.
        if (FirstViewport == head)
            DestroyViewport(head);
    }
}

void SetActiveViewport(Viewport* vp)
{
    if (!vp || vp == ActiveViewport)
        return;
    // Child windows get no activation messages of their own, so the captions are redrawn by hand,
    // first the old one as inactive, then the new one as active. Null is ignored above, so this
    // function cannot clear the active viewport.
    if (ActiveViewport)
        DefWindowProc(ActiveViewport->hwnd, WM_NCACTIVATE, 0, 0);
    ActiveViewport = vp;
    DefWindowProc(vp->hwnd, WM_NCACTIVATE, 1, 0);
}

int CountViewports()
{
    // Viewports hidden behind a maximised one count too.
    int n = 0;
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        n++;
    return n;
}

Viewport* GetLastViewport()
{
    Viewport* vp = FirstViewport;
    while (vp && vp->next)
        vp = vp->next;
    return vp;
}

void InvalidateAllViewports()
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        InvalidateRect(vp->hwnd, nullptr, TRUE);
}

Viewport* CopyViewSettings(Viewport* to, const Viewport* from)
{
    // Going through a ViewRecord copies projection, target, angles and sizes but not the camera
    // point. Placement stays as it was, and the grid lines are not rebuilt here.
    ViewRecord view;
    GetViewRecord(from, &view);
    SetViewRecord(to, &view);
    to->cplane = from->cplane;
    to->gridspacing = from->gridspacing;
    to->gridlines = from->gridlines;
    to->gridmajor = from->gridmajor;
    to->showgrid = from->showgrid;
    to->showgridaxes = from->showgridaxes;
    to->clipdist = 0.001;
    return to;
}

int IsPlanView(const Viewport* vp)
{
    double d[3];
    SubtractPoints(vp->target, vp->camera, d);
    // Coinciding camera and target give no direction to normalise.
    if (IsZeroVector(d))
        return 0;
    NormalizeVector(d);
    double n[3];
    GetFrameZAxis(&vp->cplane, n);
    // The limit allows about 0.026 degrees between the two directions; opposite directions give -1
    // and fail.
    return GetClampedDot(d, n) > 0.9999999 ? 1 : 0;
}
