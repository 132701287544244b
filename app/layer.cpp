// layer.cpp: the layer table and the consistency check that runs after
// every command: at least one layer, a valid and visible current layer,
// valid layer numbers on every header, and no selected object on a hidden
// or frozen layer.
#include "app/app.h"
#include "display/display.h"

#include <cstring>
#include <strings.h>

List Layers;
int CurrentLayer;

void InitLayers(void)
{
    InitList(&Layers, sizeof(LayerRecord), 20);
    CurrentLayer = 0;
}

void FreeLayers(void)
{
    FreeList(&Layers);
}

static LayerRecord* LayerAt(int i)
{
    return (LayerRecord*)GetListItem(&Layers, i);
}

int FindLayer(const char* name)
{
    if (!name) return -1;
    for (int i = 0; i < Layers.count; i++)
        if (strcasecmp(LayerAt(i)->name, name) == 0) return i;
    return -1;
}

int CreateLayer(const char* name)
{
    LayerRecord r = {};
    if (name)
        snprintf(r.name, sizeof r.name, "%s", name);
    else
        snprintf(r.name, sizeof r.name, "Layer%d", Layers.count);
    r.visible = r.selectable = r.flag3 = r.flag4 = 1;
    if (!AddToList(&Layers, &r)) return -1;
    return Layers.count - 1;
}

static void RepairLayerNumbers(Header* list)
{
    for (Header* h = list; h; h = h->next)
        if (h->layer < 0 || h->layer >= Layers.count) h->layer = 0;
}

static void ReleaseHiddenSelection(Header* list, const char* warning)
{
    for (Header* h = list; h; h = h->next) {
        if (!(h->flags & HEADER_SELECTED) || LayerAt(h->layer)->visible) continue;
        if (ArePointsOn(h))
            PointsOff(h);
        else
            Deselect(h);
        if (h->flags & HEADER_SELECTED) ConsolePrint("%s", warning);
    }
}

void CheckLayers(void)
{
    if (Layers.element_size == 0) InitLayers();
    if (Layers.count == 0) CreateLayer("Default");
    if (Layers.count == 0) return;  // out of memory: nothing to check against
    if (CurrentLayer < 0 || CurrentLayer >= Layers.count) CurrentLayer = 0;
    LayerAt(CurrentLayer)->visible = 1;
    RepairLayerNumbers(FirstHeader);
    RepairLayerNumbers(UndoHeader);
    ReleaseHiddenSelection(FirstHeader, "Warning - there is a selected object on a hidden layer.\n");
    ReleaseHiddenSelection(UndoHeader,
                           "Warning - there is a selected undo object on a hidden layer.\n");
    bool changed = false;
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!(h->flags & HEADER_SELECTED) || LayerAt(h->layer)->selectable) continue;
        // Shown control points with none selected stay: the object itself is
        // not part of the selection then.
        if (ArePointsOn(h) && CountSelectedPoints(h) == 0) continue;
        Deselect(h);
        changed = true;
    }
    if (changed) UpdateDisplay();
}
