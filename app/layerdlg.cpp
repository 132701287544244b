// layerdlg.cpp: the layer editing dialog "Edit Layers" and its working
// table. The dialog edits a copy of the layer table in a grid (name, shown,
// selectable, colour per row) and puts it in place on OK; only the deletion
// of layers that existed before it opened acts on the real table at once,
// and stays after Cancel.
#include "app/app.h"
#include "app/grid.h"
#include "display/display.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"
#include "toolbox/toolbox.h"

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
        // Gone for good, as the question said: the undo lists go too, so
        // that an Undo now cannot take back an earlier command in place of
        // this one (nor bring back objects of the layer held for undo).
        ClearUndoStack();
        ClearRedoStack();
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

// ---- the dialog ------------------------------------------------------------------

enum {
    LAYER_GRID = 101,
    LAYER_NEW = 104,
    LAYER_DELETE = 105,
    LAYER_SET_CURRENT = 106,
    LAYER_CURRENT_NAME = 107,
};
enum { COLUMN_NAME, COLUMN_SHOW, COLUMN_PICK, COLUMN_COLOR, COLUMN_COUNT };

static const int kColumnWidths[COLUMN_COUNT] = {210, 40, 40, 60};
static const char* const kColumnNames[COLUMN_COUNT] = {"Name", "Show", "Pick", "Color"};

static const ZkDialogItemDef LayerItems[] = {
    {GRID_CLASS, LAYER_GRID, "", WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 7, 272, 144, 0},
    {"static", IDC_STATIC, "Current Layer:", SS_LEFT, 7, 157, 60, 10, 0},
    {"static", LAYER_CURRENT_NAME, "", SS_LEFT | SS_NOPREFIX, 70, 157, 208, 10, 0},
    {"button", LAYER_NEW, "New", BS_PUSHBUTTON | WS_TABSTOP, 7, 172, 46, 14, 0},
    {"button", LAYER_DELETE, "Delete", BS_PUSHBUTTON | WS_TABSTOP, 57, 172, 46, 14, 0},
    {"button", LAYER_SET_CURRENT, "Set Current", BS_PUSHBUTTON | WS_TABSTOP, 107, 172, 56, 14, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 183, 172, 46, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 233, 172, 46, 14, 0},
};
static const ZkDialogDef LayerDialogDef = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "Edit Layers", 0, 0, 286, 193,
    nullptr, 0, LayerItems, (int)(sizeof LayerItems / sizeof LayerItems[0]), 0};

static LayerRecord* WorkLayer(int row)
{
    return row >= 0 && row < WorkLayers.count ? (LayerRecord*)GetListItem(&WorkLayers, row) : nullptr;
}

static void ShowCurrentLayerName(HWND dlg)
{
    LayerRecord* r = WorkLayer(WorkCurrentLayer);
    SetDlgItemText(dlg, LAYER_CURRENT_NAME, r ? r->name : "");
}

static LRESULT SendGrid(HWND dlg, UINT msg, WPARAM wp = 0, LPARAM lp = 0)
{
    return SendDlgItemMessage(dlg, LAYER_GRID, msg, wp, lp);
}

// Fills the colour cell with the layer colour, through the program palette
// where the display has one.
static void DrawColorCell(GridNotify* n, const LayerRecord* r)
{
    HPALETTE old = DisplayPalette ? SelectPalette(n->dc, DisplayPalette, FALSE) : nullptr;
    if (DisplayPalette) RealizePalette(n->dc);
    HBRUSH brush = CreateSolidBrush(0x02000000 | RGB(r->red, r->green, r->blue));
    if (brush) {
        FillRect(n->dc, &n->rect, brush);
        DeleteObject(brush);
    }
    if (DisplayPalette) SelectPalette(n->dc, old ? old : (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
}

static void AnswerCell(HWND dlg, GridNotify* n)
{
    if (n->row < 0) {  // the heading band
        if (n->column >= 0 && n->column < COLUMN_COUNT)
            snprintf(n->text, (size_t)n->text_size, "%s", kColumnNames[n->column]);
        return;
    }
    if (n->column < 0) {  // the heading column: row numbers, the current row marked
        snprintf(n->text, (size_t)n->text_size, "%d", n->row);
        if (n->row == (int)SendGrid(dlg, GM_GETCURRENTROW)) {
            n->text_color = RGB(255, 255, 255);
            n->back_color = RGB(0, 0, 128);
        }
        return;
    }
    LayerRecord* r = WorkLayer(n->row);
    if (!r) return;
    switch (n->column) {
    case COLUMN_NAME: snprintf(n->text, (size_t)n->text_size, "%s", r->name); break;
    case COLUMN_SHOW:
    case COLUMN_PICK:
        n->kind = GRID_CELL_CHECK;
        n->checked = n->column == COLUMN_SHOW ? r->visible : r->selectable;
        break;
    case COLUMN_COLOR:
        // Drawn here; the text is what the grid reports where it cannot be seen.
        n->kind = GRID_CELL_OWNERDRAWN;
        snprintf(n->text, (size_t)n->text_size, "%d %d %d", r->red, r->green, r->blue);
        if (n->dc) DrawColorCell(n, r);
        break;
    }
}

// A click on a cell, or Space on it: edit the name, toggle a flag or
// choose the colour.
static void ActivateCell(HWND dlg, int column, int row)
{
    LayerRecord* r = WorkLayer(row);
    if (!r) return;
    switch (column) {
    case COLUMN_NAME: SendGrid(dlg, GM_STARTEDIT, sizeof r->name - 1); return;
    case COLUMN_SHOW: r->visible = !r->visible; break;
    case COLUMN_PICK: r->selectable = !r->selectable; break;
    case COLUMN_COLOR: {
        uint8_t red = r->red, green = r->green, blue = r->blue;
        int chosen = ChooseColorRGB(dlg, &red, &green, &blue);
        SetFocus(GetDlgItem(dlg, LAYER_GRID));
        if (!chosen) return;
        r = WorkLayer(row);
        if (!r) return;
        r->red = red, r->green = green, r->blue = blue;
        break;
    }
    default: return;
    }
    SendGrid(dlg, GM_REDRAWCELL, (WPARAM)column, row);
}

// Enter ends the editing, Esc the dialog; Up and Down carry the editor to
// the row above or below (Down on the last row only ends it).
static void EditKey(HWND dlg, int key)
{
    const int row = (int)SendGrid(dlg, GM_GETCURRENTROW);
    switch (key) {
    case VK_RETURN: SendGrid(dlg, GM_ENDEDIT); break;
    case VK_ESCAPE: EndDialog(dlg, IDCANCEL); break;
    case VK_UP:
        if (row > 0) {
            SendGrid(dlg, GM_ENDEDIT);
            SendGrid(dlg, GM_SETCURRENTROW, (WPARAM)(row - 1));
            SendGrid(dlg, GM_STARTEDIT, sizeof(LayerRecord::name) - 1);
        }
        break;
    case VK_DOWN:
        SendGrid(dlg, GM_ENDEDIT);
        if (row >= 0 && row < WorkLayers.count - 1) {
            SendGrid(dlg, GM_SETCURRENTROW, (WPARAM)(row + 1));
            SendGrid(dlg, GM_STARTEDIT, sizeof(LayerRecord::name) - 1);
        }
        break;
    }
}

static void GridNotification(HWND dlg, GridNotify* n)
{
    switch (n->hdr.code) {
    case GN_GETCELL: AnswerCell(dlg, n); break;
    case GN_ACTIVATE: ActivateCell(dlg, n->column, n->row); break;
    case GN_KEYDOWN:
        if (n->key == VK_ESCAPE) EndDialog(dlg, IDCANCEL);
        break;
    case GN_HEADINGCLICK:
        SetFocus(GetDlgItem(dlg, LAYER_GRID));
        SendGrid(dlg, GM_ENDEDIT);
        SendGrid(dlg, GM_SETCURRENTROW, (WPARAM)n->row);
        break;
    case GN_EDITKEY: EditKey(dlg, n->key); break;
    case GN_EDITDONE: {
        LayerRecord* r = WorkLayer(n->row);
        if (r && n->column == COLUMN_NAME) {
            snprintf(r->name, sizeof r->name, "%s", n->text);
            if (n->row == WorkCurrentLayer) ShowCurrentLayerName(dlg);
        }
        SendGrid(dlg, GM_REDRAWCELL, (WPARAM)n->column, n->row);
        break;
    }
    }
}

static void SetUpGrid(HWND dlg)
{
    SendGrid(dlg, GM_SETSIZE, COLUMN_COUNT, WorkLayers.count);
    for (int c = 0; c < COLUMN_COUNT; c++) SendGrid(dlg, GM_SETCOLUMNWIDTH, (WPARAM)c, kColumnWidths[c]);
    SendGrid(dlg, GM_SETCURRENTROW, (WPARAM)WorkCurrentLayer);
}

// Rows were added or removed: the grid takes the new count.
static void RefreshGrid(HWND dlg)
{
    SendGrid(dlg, GM_SETSIZE, COLUMN_COUNT, WorkLayers.count);
    SendGrid(dlg, GM_REFRESH);
}

// While the dialog is open the program palette stays realised on an 8-bit
// display; the viewports show their back buffers again when it changed.
static INT_PTR RealizeLayerDialogPalette(HWND dlg)
{
    if (DisplayBitDepth != 8 || !DisplayPalette) return FALSE;
    HDC dc = GetDC(dlg);
    if (!dc) return FALSE;
    HPALETTE old = SelectPalette(dc, DisplayPalette, FALSE);
    UINT changed = RealizePalette(dc);
    SelectPalette(dc, old ? old : (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    ReleaseDC(dlg, dc);
    if (changed && changed != (UINT)-1) {
        InvalidateRect(dlg, nullptr, TRUE);
        BlitAllViewports();
        InvalidateAllToolboxes();
    }
    return TRUE;
}

static INT_PTR LayerDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        CenterWindow(dlg);
        ShowCurrentLayerName(dlg);
        SetUpGrid(dlg);
        SetFocus(GetDlgItem(dlg, LAYER_GRID));
        return FALSE;
    case WM_NOTIFY:
        if (wp == LAYER_GRID && lp) GridNotification(dlg, (GridNotify*)lp);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
        case IDCANCEL:
            SendGrid(dlg, GM_ENDEDIT);
            EndDialog(dlg, LOWORD(wp));
            return TRUE;
        case LAYER_NEW: {
            int row = AddWorkLayer();
            if (row < 0) return TRUE;
            RefreshGrid(dlg);
            SendGrid(dlg, GM_SETCURRENTROW, (WPARAM)row);
            return TRUE;
        }
        case LAYER_SET_CURRENT: {
            int row = (int)SendGrid(dlg, GM_GETCURRENTROW);
            if (SetWorkCurrentLayer(row)) ShowCurrentLayerName(dlg);
            return TRUE;
        }
        case LAYER_DELETE: {
            int row = (int)SendGrid(dlg, GM_GETCURRENTROW);
            if (row < 0) return TRUE;
            SendGrid(dlg, GM_ENDEDIT);
            DeleteLayerFromDialog(dlg, row);
            ShowCurrentLayerName(dlg);
            RefreshGrid(dlg);
            return TRUE;
        }
        }
        return FALSE;
    case WM_QUERYNEWPALETTE: return RealizeLayerDialogPalette(dlg);
    case WM_PALETTECHANGED:
        if ((HWND)wp != dlg) InvalidateRect(dlg, nullptr, FALSE);
        return TRUE;
    }
    return FALSE;
}

int LayerCommand(void)
{
    if (!RegisterGridClass(AppInstance)) return 0;
    if (!ZkRegisterDialogResource("LAYER", &LayerDialogDef)) return 0;
    if (!BeginLayerEdit()) return 0;
    INT_PTR result = DialogBox(AppInstance, "LAYER", MainWindow, LayerDialogProc);
    EndLayerEdit(result == IDOK);
    return result == IDOK;
}
