// layers.cpp: the per-object layer tests of drawing and picking, layer
// pens and colour indices, finding and sorting layers, and the layer
// commands: current layer, moving selected objects, hiding and freezing
// them on the layers "Hidden" and "Frozen" and bringing them back.
#include "app/app.h"
#include "display/display.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

static const char hide_key[] = "ZkHidePrevLayer";
static const char freeze_key[] = "ZkFreezePrevLayer";

static HPEN current_layer_pen;
static COLORREF current_layer_pen_color;

static LayerRecord* LayerAt(int i)
{
    return (LayerRecord*)GetListItem(&Layers, i);
}

// The header's layer record after an out-of-range layer number was set to
// 0; null only while there is no layer at all.
static LayerRecord* ObjectLayer(Header* h)
{
    if (h->layer < 0 || h->layer >= Layers.count) h->layer = 0;
    return LayerAt(h->layer);
}

// A palette-relative colour: the display maps it to the nearest entry of
// the palette selected where it is drawn.
static COLORREF LayerColor(const LayerRecord* r)
{
    return r ? 0x02000000 | RGB(r->red, r->green, r->blue) : 0x02000000;
}

HPEN GetCurrentLayerPen(void)
{
    COLORREF color = LayerColor(LayerAt(CurrentLayer));
    if (current_layer_pen && color == current_layer_pen_color) return current_layer_pen;
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    if (!pen) return current_layer_pen;
    if (current_layer_pen) DeleteObject(current_layer_pen);
    current_layer_pen = pen;
    current_layer_pen_color = color;
    return pen;
}

void DeleteCurrentLayerPen(void)
{
    if (current_layer_pen) DeleteObject(current_layer_pen);
    current_layer_pen = nullptr;
}

int IsObjectVisible(Header* h)
{
    LayerRecord* r = ObjectLayer(h);
    return r ? r->visible : 1;
}

int IsObjectLayerFrozen(Header* h)
{
    LayerRecord* r = ObjectLayer(h);
    return r ? !r->selectable : 0;
}

int GetLayerColorIndex(int layer)
{
    LayerRecord* r = LayerAt(layer);
    if (!r) r = LayerAt(0);
    return r ? RgbToPaletteIndex(r->red, r->green, r->blue) : RgbToPaletteIndex(0, 0, 0);
}

int GetObjectLayerColorIndex(Header* h)
{
    ObjectLayer(h);
    return GetLayerColorIndex(h->layer);
}

HPEN CreateObjectLayerPen(Header* h)
{
    return CreatePen(PS_SOLID, 1, LayerColor(ObjectLayer(h)));
}

static int IsLayerUsedIn(Header* list, int layer)
{
    for (Header* h = list; h; h = h->next)
        if (h->layer == layer) return 1;
    return 0;
}

int IsLayerUsedInScene(int layer)
{
    return IsLayerUsedIn(FirstHeader, layer);
}

int IsLayerUsedInUndo(int layer)
{
    return IsLayerUsedIn(UndoHeader, layer);
}

int FindOrCreateLayer(const char* name)
{
    int i = FindLayer(name);
    return i >= 0 ? i : CreateLayer(name);
}

int CompareLayerNames(const char* a, const char* b)
{
    for (;; a++, b++) {
        int ca = toupper((unsigned char)*a), cb = toupper((unsigned char)*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

// ---- the layer choice ------------------------------------------------------------

enum { LAYER_LIST = 101 };

static const ZkDialogItemDef quick_layer_items[] = {
    {"listbox", LAYER_LIST, nullptr, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 7, 120,
     90, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 135, 7, 50, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 135, 24, 50, 14, 0},
};
static const ZkDialogDef quick_layer = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "Set Current Layer", 0, 0, 192, 104,
    nullptr, 0, quick_layer_items, 3, 0};

static INT_PTR QuickLayerProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG: {
        const char* title = (const char*)lp;
        SetWindowText(dlg, title ? title : "Choose a layer");
        CenterWindow(dlg);
        // Not sorted: a position in the list is a layer number.
        for (int i = 0; i < Layers.count; i++)
            SendDlgItemMessage(dlg, LAYER_LIST, LB_ADDSTRING, 0, (LPARAM)LayerAt(i)->name);
        SendDlgItemMessage(dlg, LAYER_LIST, LB_SETCURSEL, (WPARAM)CurrentLayer, 0);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wp);
        if (id == IDOK || (id == LAYER_LIST && HIWORD(wp) == LBN_DBLCLK)) {
            EndDialog(dlg, SendDlgItemMessage(dlg, LAYER_LIST, LB_GETCURSEL, 0, 0));
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dlg, -1);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

int ChooseLayerDialog(const char* title)
{
    // Registered at each use: it replaces itself, and outlives a platform restart.
    ZkRegisterDialogResource("QUICKLAYER", &quick_layer);
    INT_PTR r = DialogBoxParam(AppInstance, "QUICKLAYER", MainWindow, QuickLayerProc, (LPARAM)title);
    return (int16_t)r;
}

// ---- the commands --------------------------------------------------------------

static int ChooseAndRun(const char* title, void (*act)(int layer))
{
    int layer = ChooseLayerDialog(title);
    if (!LayerAt(layer)) return 0;
    act(layer);
    return 1;
}

static void SetCurrent(int layer)
{
    LayerRecord* r = LayerAt(layer);
    CurrentLayer = layer;
    r->selectable = 1;
    if (!r->visible) {
        r->visible = 1;
        RegenAllViewports();
    }
    CheckLayers();
    DocumentModified = 1;
}

int SetLayerCommand(void)
{
    return ChooseAndRun("Set Current Layer", SetCurrent);
}

// Objects change their layer through a copy that takes their place inside
// the command's undo record (ReplaceByCopy), so that Undo gives the old
// layer back and undoes nothing else. The copies go in at the newest end of
// the scene and are not visited again. Null (with a message) when no copy
// can be made: the object then keeps its layer.
static Header* ChangeableCopy(Header* h)
{
    Header* copy = ReplaceByCopy(h);
    if (!copy) ConsolePrint("Out of memory: an object keeps its layer.\n");
    return copy;
}

static void MoveSelection(int layer)
{
    Header* older;
    for (Header* h = FirstHeader; h; h = older) {
        older = h->next;
        if (!(h->flags & HEADER_SELECTED) || h->layer == layer) continue;
        if (Header* copy = ChangeableCopy(h)) copy->layer = layer;
    }
    DocumentModified = 1;
    CheckLayers();
    RegenAllViewports();
}

int ChangeLayerCommand(void)
{
    return ChooseAndRun("Pick layer for object", MoveSelection);
}

struct SortEntry {
    LayerRecord layer;
    int old_index;
};

static int CompareSortEntries(const void* a, const void* b)
{
    return CompareLayerNames(((const SortEntry*)a)->layer.name, ((const SortEntry*)b)->layer.name);
}

static void RenumberLayers(Header* list, const std::vector<int>& new_index)
{
    for (Header* h = list; h; h = h->next) {
        int old = h->layer >= 0 && h->layer < (int)new_index.size() ? h->layer : 0;
        h->layer = new_index[old];
    }
}

int SortLayersCommand(void)
{
    int n = Layers.count;
    if (n > 0) {
        std::vector<SortEntry> work((size_t)n);
        for (int i = 0; i < n; i++) work[(size_t)i] = {*LayerAt(i), i};
        qsort(work.data(), (size_t)n, sizeof(SortEntry), CompareSortEntries);
        std::vector<int> new_index((size_t)n);
        for (int i = 0; i < n; i++) {
            *LayerAt(i) = work[(size_t)i].layer;
            new_index[(size_t)work[(size_t)i].old_index] = i;
        }
        RenumberLayers(FirstHeader, new_index);
        RenumberLayers(UndoHeader, new_index);
        if (CurrentLayer >= 0 && CurrentLayer < n) CurrentLayer = new_index[(size_t)CurrentLayer];
        DocumentModified = 1;
    }
    ConsolePrint("Sorted layers alphabetically.\n");
    return 1;
}

static void HideAllBut(int layer)
{
    for (int i = 0; i < Layers.count; i++) LayerAt(i)->visible = i == layer;
    CurrentLayer = layer;
    DocumentModified = 1;
    RegenAllViewports();
}

int HideAllCommand(void)
{
    return ChooseAndRun("Choose the layer not to hide", HideAllBut);
}

int ShowAllCommand(void)
{
    for (int i = 0; i < Layers.count; i++) LayerAt(i)->visible = 1;
    DocumentModified = 1;
    RegenAllViewports();
    return 1;
}

static void FreezeAllBut(int layer)
{
    for (int i = 0; i < Layers.count; i++) LayerAt(i)->selectable = i == layer;
    CurrentLayer = layer;
    DocumentModified = 1;
}

int FreezeAllCommand(void)
{
    return ChooseAndRun("Choose the layer not to freeze", FreezeAllBut);
}

int ThawAllCommand(void)
{
    for (int i = 0; i < Layers.count; i++) LayerAt(i)->selectable = 1;
    DocumentModified = 1;
    return 1;
}

// Moves every selected object to the layer `target`, remembering the name
// of the layer it came from in the user string `key`. The target layer is
// made only when something is selected.
static int MoveSelectedAside(const char* key, const char* target, bool frozen)
{
    int layer = -1;
    Header* older;
    for (Header* h = FirstHeader; h; h = older) {
        older = h->next;
        if (!(h->flags & HEADER_SELECTED)) continue;
        LayerRecord* from = ObjectLayer(h);
        char* name = from ? strdup(from->name) : nullptr;
        Header* copy = name ? ChangeableCopy(h) : nullptr;
        UserString* s = copy ? AddUserString(copy, key) : nullptr;
        if (!s) {
            // The copy (if any) stays in place of the object, as it was.
            if (!name) ConsolePrint("Out of memory: an object keeps its layer.\n");
            free(name);
            continue;
        }
        free(s->data);
        s->data = name;
        s->size = (int)strlen(name) + 1;
        if (layer < 0) layer = FindOrCreateLayer(target);
        LayerRecord* r = LayerAt(layer);
        if (!r) break;
        if (frozen) {
            r->red = r->green = r->blue = 124;
            r->visible = 1;
            r->selectable = 0;
        } else {
            r->visible = 0;
        }
        copy->layer = layer;
        DocumentModified = 1;
    }
    RegenAllViewports();
    return 1;
}

// Puts every object that carries the user string `key` back on the layer
// it names, made again (and shown) when it no longer exists.
static int MoveBack(const char* key)
{
    Header* older;
    for (Header* h = FirstHeader; h; h = older) {
        older = h->next;
        if (!FindUserString(h, key)) continue;
        Header* copy = ChangeableCopy(h);
        UserString* s = copy ? FindUserString(copy, key) : nullptr;
        if (!s) continue;
        // The string may come from a file: take at most one layer name of
        // its bytes, whatever its terminator.
        char name[256] = "";
        if (s->data && s->size > 0) {
            size_t n = (size_t)s->size < sizeof name - 1 ? (size_t)s->size : sizeof name - 1;
            memcpy(name, s->data, n);
            name[n] = 0;
        }
        int layer = FindOrCreateLayer(name);
        LayerRecord* r = LayerAt(layer);
        if (!r) continue;
        r->visible = 1;
        copy->layer = layer;
        RemoveUserString(copy, s);
        DocumentModified = 1;
    }
    RegenAllViewports();
    return 1;
}

int HideCommand(void)
{
    return MoveSelectedAside(hide_key, "Hidden", false);
}

int ShowCommand(void)
{
    return MoveBack(hide_key);
}

int FreezeCommand(void)
{
    return MoveSelectedAside(freeze_key, "Frozen", true);
}

int ThawCommand(void)
{
    return MoveBack(freeze_key);
}

void RegisterLayerCommands(void)
{
    RegisterCommand("FreezeAll", FreezeAllCommand);
    RegisterCommand("ThawAll", ThawAllCommand);
    RegisterCommand("HideAll", HideAllCommand);
    RegisterCommand("ShowAll", ShowAllCommand);
    RegisterCommand("Hide", HideCommand);
    RegisterCommand("Show", ShowCommand);
    RegisterCommand("Freeze", FreezeCommand);
    RegisterCommand("Thaw", ThawCommand);
    RegisterCommand("ChangeLayer", ChangeLayerCommand);
    RegisterCommand("SetLayer", SetLayerCommand);
    RegisterCommand("SortLayers", SortLayersCommand);
}
