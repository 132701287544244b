// layers.h: the layer table, the per-object layer tests, layer pens and
// colours, the layer commands and dialog, and the viewport grid the layer
// settings draw.
#pragma once
#include <cstdint>

#include "app/list.h"
#include "platform/wintypes.h"

struct Header;
struct Viewport;

// ---- layers -------------------------------------------------------------------

struct LayerRecord {
    char name[256];
    int visible;
    int selectable;
    int flag3;
    int flag4;
    uint8_t red, green, blue;
};

extern List Layers;  // LayerRecords by value
extern int CurrentLayer;

void InitLayers(void);
void FreeLayers(void);
int FindLayer(const char* name);
int CreateLayer(const char* name);
void CheckLayers(void);
// 1 when the object's layer is visible; an out-of-range layer number in the
// header is first set to 0.
int IsObjectVisible(Header* h);
// 1 when the object's layer is frozen (not selectable); repairs as above.
int IsObjectLayerFrozen(Header* h);
int FindOrCreateLayer(const char* name);
// Back-buffer palette index of a layer's colour (layer 0's for a bad
// number); the second repairs the header's layer number first.
int GetLayerColorIndex(int layer);
int GetObjectLayerColorIndex(Header* h);
// A 1-pixel pen in the current layer's colour, cached and owned here;
// DeleteCurrentLayerPen frees it at shut-down.
HPEN GetCurrentLayerPen(void);
void DeleteCurrentLayerPen(void);
HPEN CreateObjectLayerPen(Header* h);  // a new pen the caller deletes
int IsLayerUsedInScene(int layer);     // 1 when a header of FirstHeader has it
int IsLayerUsedInUndo(int layer);      // 1 when a header of UndoHeader has it
// Names compared one character at a time in upper case; a beginning of the
// other name sorts first.
int CompareLayerNames(const char* a, const char* b);
// The list dialog "Set Current Layer" with the given caption ("Choose a
// layer" for none): the chosen layer's number, or -1 on Cancel.
int ChooseLayerDialog(const char* title);
// The layer commands, each 1 when done, 0 when its layer choice was cancelled.
int SetLayerCommand(void);
int ChangeLayerCommand(void);
int SortLayersCommand(void);
int HideAllCommand(void);
int ShowAllCommand(void);
int FreezeAllCommand(void);
int ThawAllCommand(void);
int HideCommand(void);    // selected objects to "Hidden", their layer remembered
int ShowCommand(void);    // objects hidden by Hide back to their layers
int FreezeCommand(void);  // selected objects to "Frozen", their layer remembered
int ThawCommand(void);    // objects frozen by Freeze back to their layers
// Registers the layer commands above in the command table's order.
void RegisterLayerCommands(void);

// The layer dialog's working copy of the layer table: made on opening,
// put in place on OK (1) or dropped on Cancel (0). New rows are named
// "Layer %d" by the count before; the row number, or -1. Deleting a layer
// of the real table acts on it at once: 1 deleted, 0 refused.
extern List WorkLayers;
extern int WorkCurrentLayer;
int BeginLayerEdit(void);
void EndLayerEdit(int ok);
int AddWorkLayer(void);
int SetWorkCurrentLayer(int row);
int DeleteLayerFromDialog(HWND dialog, int row);
// The "Layer" command: the dialog "Edit Layers" on the working copy; 1
// when it ended with OK (the copy is the layer table then), 0 otherwise.
int LayerCommand(void);

// Rebuilds a viewport's grid lines from its construction plane and grid
// fields; 1, or 0 with "Error allocating grid memory\n" on the console.
int BuildViewportGrid(Viewport* vp);
// Grid sections (lines on each side of the origin) and thick-line
// frequency: a new viewport's values, and the largest count taken from a
// file or a command (a grid of 10,000 sections already has 40,002 lines).
enum { GRID_SECTIONS_DEFAULT = 70, GRID_THICK_DEFAULT = 5, GRID_COUNT_MAX = 10000 };
// A count read from a file: itself when in 1 .. GRID_COUNT_MAX, else fallback.
int BoundedGridCount(int32_t count, int fallback);
