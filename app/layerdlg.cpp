// layerdlg.cpp: the working table of the layer editing dialog. The dialog
// edits a copy of the layer table and puts it in place on OK; only the
// deletion of layers that existed before it opened acts on the real table
// at once, and stays after Cancel.
#include "app/app.h"
#include "display/display.h"
#include "platform/win.h"

#include <cstdio>
#include <cstring>

List WorkLayers;
int WorkCurrentLayer;

static const char kLayerUsedText[] =
    "This layer is being used by one or more objects.\n"
    "Deleting this layer will destroy all the objects on the layer.\n"
    "This cannot be recovered with undo.\n"
    "Are you sure you want to delete this layer and the objects on it?";

int BeginLayerEdit(void)
{
    InitList(&WorkLayers, sizeof(LayerRecord), 100);
    WorkCurrentLayer = CurrentLayer;
    for (int i = 0; i < Layers.count; i++)
        if (!AddToList(&WorkLayers, GetListItem(&Layers, i))) {
            FreeList(&WorkLayers);
            return 0;
        }
    return 1;
}

void EndLayerEdit(int ok)
{
    if (ok) {
        FreeList(&Layers);
        Layers = WorkLayers;
        CurrentLayer = WorkCurrentLayer;
        WorkLayers.data = nullptr;
        WorkLayers.count = WorkLayers.capacity = 0;
    } else {
        FreeList(&WorkLayers);
    }
    CheckLayers();
    if (ok) {
        DocumentModified = 1;
        RegenAllViewports();
    }
}

int AddWorkLayer(void)
{
    LayerRecord r = {};
    snprintf(r.name, sizeof r.name, "Layer %d", WorkLayers.count);
    r.visible = r.selectable = r.flag3 = r.flag4 = 1;
    if (!AddToList(&WorkLayers, &r)) return -1;
    return WorkLayers.count - 1;
}

int SetWorkCurrentLayer(int row)
{
    if (row < 0 || row >= WorkLayers.count) return 0;
    WorkCurrentLayer = row;
    return 1;
}

static int CountOnLayer(Header* list, int layer)
{
    int n = 0;
    for (Header* h = list; h; h = h->next) n += h->layer == layer;
    return n;
}

static void LowerLayerNumbers(Header* list, int layer)
{
    for (Header* h = list; h; h = h->next)
        if (h->layer > layer) h->layer--;
}

static void FreeLiveObjectsOnLayer(int layer)
{
    Header* h = FirstHeader;
    while (h) {
        Header* next = h->next;
        if (h->layer == layer) FreeHeader(h);
        h = next;
    }
}

int DeleteLayerFromDialog(HWND dialog, int row)
{
    if (row < 0 || row >= WorkLayers.count) return 0;
    if (row == WorkCurrentLayer) {
        MessageBox(dialog, "Can't delete the current layer.", "Can't delete this layer", MB_OK);
        return 0;
    }
    if (WorkLayers.count <= 1) {
        MessageBox(dialog, "Can't delete the last layer.", "Can't delete this layer", MB_OK);
        return 0;
    }
    if (row >= Layers.count) {
        // Added in this dialog: only the working copy knows it.
        if (WorkCurrentLayer > row) WorkCurrentLayer--;
        RemoveListItem(&WorkLayers, row);
        return 1;
    }
    // A layer of the real table. Objects held for undo give way without a
    // question; live ones only after Yes. Either is done once: the layer is
    // free of objects afterwards.
    int live = CountOnLayer(FirstHeader, row);
    if (live == 0 && CountOnLayer(UndoHeader, row) > 0) {
        ClearUndoStack();
        ClearRedoStack();
    } else if (live > 0) {
        if (MessageBox(dialog, kLayerUsedText, "Layer is being used",
                       MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return 0;
        FreeLiveObjectsOnLayer(row);
        RegenAllViewports();
        // Undo records may hold objects of the layer as well.
        if (CountOnLayer(UndoHeader, row) > 0) {
            ClearUndoStack();
            ClearRedoStack();
        }
    }
    if (CountOnLayer(FirstHeader, row) > 0 || CountOnLayer(UndoHeader, row) > 0) return 0;
    LowerLayerNumbers(FirstHeader, row);
    LowerLayerNumbers(UndoHeader, row);
    if (WorkCurrentLayer > row) WorkCurrentLayer--;
    if (CurrentLayer > row) CurrentLayer--;
    RemoveListItem(&WorkLayers, row);
    RemoveListItem(&Layers, row);
    return 1;
}
