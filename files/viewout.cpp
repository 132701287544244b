// viewout.cpp: the wireframe of a viewport drawn on another device (a
// printer page or a metafile): a working copy of the viewport's view sized
// to the device's area and scaled to show the same part of the model, and
// the objects drawn through their classes' dynamic-draw operations.
#include <cstring>

#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "platform/gdi.h"

static void SamePoint(const double* in, double* out, void*)
{
    if (out != in) std::memcpy(out, in, 3 * sizeof(double));
}

int SetUpOutputView(Viewport* copy, const Viewport* from, HDC hdc, int width, int height)
{
    if (!copy || !from || !hdc || width < 1 || height < 1 || from->width < 1 || from->height < 1)
        return 0;
    *copy = Viewport{};
    CopyViewSettings(copy, from);
    copy->hdc = hdc;
    copy->width = width;
    copy->height = height;
    UpdateViewportProjection(copy);
    // The same region of the model as on the screen: the view grows by the
    // factor the screen's shape shrinks by to fit the device's shape.
    const double fit = ComputeAspectFitFactor(from->width, from->height, width, height);
    if (fit > 0)
        copy->viewplanesize /= fit;
    UpdateViewportProjection(copy);
    return 1;
}

int DrawOutputObject(Header* h, Viewport* copy)
{
    if (!h || h->class_index < 0 || h->class_index >= ClassCount)
        return 0;
    const ClassRecord& c = ClassTable[h->class_index];
    if (!c.dynamic_draw)
        return 0;
    // The map is the identity, so affine: faces and solids draw their own
    // spans as they are shown on the screen.
    return c.dynamic_draw(h, copy, nullptr, SamePoint, nullptr, 1, 0);
}

COLORREF LayerColorOf(Header* h)
{
    IsObjectVisible(h);  // repairs a layer number out of range
    const LayerRecord* l = h->layer >= 0 && h->layer < Layers.count
                               ? (const LayerRecord*)GetListItem(&Layers, h->layer)
                               : nullptr;
    return l ? RGB(l->red, l->green, l->blue) : RGB(0, 0, 0);
}
