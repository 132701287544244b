// regen.cpp: regeneration of a viewport (projection set up, every object's
// display list rebuilt and drawn, the back buffer blitted, with a blit of
// what is done every second and a stop when the user starts something
// else) and the redraw of back buffers from the existing display lists.
#include "app/pump.h"
#include "app/scene.h"
#include "display/display.h"

#include <cstring>

#include "platform/system.h"

static int QuickRenderMode = 0;
static ExtraDrawFn ExtraDraw = nullptr;
static void* ExtraDrawData = nullptr;
static DWORD NextFlushTime = 0;

int SetQuickRenderMode(int on)
{
    const int old = QuickRenderMode;
    QuickRenderMode = on;
    return old;
}

void SetExtraDraw(ExtraDrawFn fn, void* data)
{
    ExtraDraw = fn;
    ExtraDrawData = data;
}

void ClearExtraDraw()
{
    ExtraDraw = nullptr;
    ExtraDrawData = nullptr;
}

static const ClassRecord* ClassOf(const Header* h)
{
    if (h->class_index < 0 || h->class_index >= ClassCount || !ClassTable)
        return nullptr;
    return &ClassTable[h->class_index];
}

static void ClearBackBuffer(Viewport* vp)
{
    if (vp->bits)
        std::memset(vp->bits, BackgroundIndex, size_t(vp->imagesize));
}

// Blits what is done when a second has passed since the last blit.
static void FlushWhenDue(Viewport* vp)
{
    const DWORD now = GetTickCount();
    if (int32_t(now - NextFlushTime) > 0) {
        FlushViewport(vp);
        NextFlushTime = now + 1000;
    }
}

int RegenViewport(Viewport* vp)
{
    if (!vp || vp->disabled)
        return 0;
    if (!SetupViewportProjection(vp) || vp->width == 0 || vp->height == 0)
        return 0;
    SetDrawViewport(vp);
    for (Header* h = FirstHeader; h; h = h->next) {
        const ClassRecord* c = ClassOf(h);
        if (c && c->reset_dlist)
            c->reset_dlist(h, vp);
    }
    ComputeViewMatrices(vp);
    ClearBackBuffer(vp);
    if (QuickRenderMode)
        return QuickRender(vp);
    vp->QuickRendered = 0;
    if (vp->trace)
        DrawTraceBitmap(vp, nullptr);
    ProjectViewportGrid(vp);
    DrawViewportGrid(vp);
    if (vp->trace)
        DrawTraceOutline(vp);
    NextFlushTime = GetTickCount() + 1000;
    const InterruptTest stop = RedrawInterruptMode == 1 ? nullptr : ViewportInterrupt;
    // Points are drawn by the second pass only.
    const int point_class = FindClassByName("Point");
    bool interrupted = false;
    for (Header* h = FirstHeader; h && !interrupted; h = h->next) {
        const ClassRecord* c = ClassOf(h);
        if (!c || h->class_index == point_class)
            continue;
        if (stop && stop()) {
            interrupted = true;
            break;
        }
        if (c->build_dlist)
            c->build_dlist(h, vp);
        if (c->draw && !c->draw(h, vp, stop))
            interrupted = true;
        FlushWhenDue(vp);
    }
    for (Header* h = FirstHeader; h && !interrupted; h = h->next) {
        const ClassRecord* c = ClassOf(h);
        if (!c)
            continue;
        if (stop && stop()) {
            interrupted = true;
            break;
        }
        if (c->draw_selected && !c->draw_selected(h, vp, stop))
            interrupted = true;
        FlushWhenDue(vp);
    }
    if (ExtraDraw)
        ExtraDraw(vp, ExtraDrawData);
    FlushViewport(vp);
    return interrupted ? 0 : 1;
}

// Slot 7 (draw) or 8 (draw selected) of every object whose selected flag
// is `selected`.
static void DrawObjects(Viewport* vp, bool selected, bool second)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        const ClassRecord* c = ClassOf(h);
        if (!c || ((h->flags & HEADER_SELECTED) != 0) != selected)
            continue;
        if (!second && c->draw)
            c->draw(h, vp, nullptr);
        if (second && c->draw_selected)
            c->draw_selected(h, vp, nullptr);
    }
}

void RedrawViewport(Viewport* vp)
{
    ClearBackBuffer(vp);
    SetDrawViewport(vp);
    if (vp->trace) {
        if (!vp->tracedrawn)
            DrawTraceOutline(vp);
        else if (ScreenYSign >= 0)
            StretchDIB(vp->trace, vp->tracerows, vp->dibheader, vp->rows, &vp->tracesource,
                       &vp->tracetarget);
        else
            InvertStretchDIB(vp->trace, vp->tracerows, vp->dibheader, vp->rows, &vp->tracesource,
                             &vp->tracetarget);
    }
    DrawViewportGrid(vp);
    DrawObjects(vp, false, false);
    DrawObjects(vp, false, true);
    DrawObjects(vp, true, false);
    DrawObjects(vp, true, true);
}

void RedrawAllViewports()
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        RedrawViewport(vp);
}
