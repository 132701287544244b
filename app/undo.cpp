// undo.cpp: undo and redo by object. Each command's record lists the headers
// it created and deleted; Undo and Redo swap the two sets between the scene
// and the undo pool, and records falling off the bounded stacks release the
// pooled headers only they refer to.
#include "app/app.h"
#include "display/display.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

List UndoStack;
List RedoStack;
int NumUndo = 5;
int NumRedo = 5;
int NkObjectClassIndex = -1;

// A pooled object whose layer row the table put back lacks: it waits on
// row 0 and returns to `row` of the table kept for Redo.
struct ParkedObject {
    Header* header;
    int row;
};

// A layer table to put back, and how the rows of the table it replaces are
// numbered in it: row j (j < map_count) becomes map[j] (identity when map
// is null; -1 for a row that it lacks, which holds no object). Rows from
// map_count on were added later; those that scene objects still use are
// kept, after the table's own rows, so that no object loses its layer.
// Pooled objects on the rows that go (the ones the undone command put on a
// layer it made) are parked: the state that makes the change again
// remembers their rows.
struct LayerTableState {
    List table;
    int current;
    int* map;
    int map_count;
    std::vector<ParkedObject> parked;
};

static void FreeLayerState(LayerTableState* s)
{
    if (!s) return;
    FreeList(&s->table);
    free(s->map);
    delete s;
}

void ForgetParkedHeader(LayerTableState* s, const Header* h)
{
    if (!s) return;
    for (ParkedObject& p : s->parked)
        if (p.header == h) p.header = nullptr;
}

static Header* Entry(List* l, int i)
{
    return ((Header**)l->data)[i];
}

static bool HasEntries(UndoRecord* r)
{
    if (r->layers) return true;
    for (List* l : {&r->active, &r->undone})
        for (int i = 0; i < l->count; i++)
            if (Entry(l, i)) return true;
    return false;
}

// Frees the pooled headers of a record (its deletions) and its two lists.
static void ReleaseRecord(UndoRecord* r)
{
    for (int i = 0; i < r->undone.count; i++) FreeHeader(Entry(&r->undone, i));
    FreeList(&r->active);
    FreeList(&r->undone);
    FreeLayerState(r->layers);
    r->layers = nullptr;
}

static void TrimStack(List* stack, int keep)
{
    while (stack->count > keep) {
        // Copy first: freeing headers rewrites entries of the records still
        // on the stacks, and the trimmed record must not be one of them.
        UndoRecord r = *(UndoRecord*)GetListItem(stack, stack->count - 1);
        stack->count--;
        ReleaseRecord(&r);
    }
}

void InitUndoRecord(UndoRecord* r)
{
    InitList(&r->active, sizeof(Header*), 3);
    InitList(&r->undone, sizeof(Header*), 3);
    r->layers = nullptr;
}

static LayerRecord* LayerRow(List* table, int i)
{
    return (LayerRecord*)GetListItem(table, i);
}

static bool SameLayer(const LayerRecord* a, const LayerRecord* b)
{
    return strcmp(a->name, b->name) == 0 && a->visible == b->visible &&
           a->selectable == b->selectable && a->flag3 == b->flag3 && a->flag4 == b->flag4 &&
           a->red == b->red && a->green == b->green && a->blue == b->blue;
}

// True when putting the state back would change nothing.
static bool LayerTableIsAsNow(const LayerTableState* s)
{
    if (s->current != CurrentLayer || s->table.count != Layers.count) return false;
    if (s->map_count != Layers.count) return false;
    for (int i = 0; i < s->map_count; i++)
        if (s->map && s->map[i] != i) return false;
    for (int i = 0; i < Layers.count; i++)
        if (!SameLayer(LayerRow((List*)&s->table, i), LayerRow(&Layers, i))) return false;
    return true;
}

static LayerTableState* CopyLayerTable(void)
{
    LayerTableState* s = new (std::nothrow) LayerTableState{};
    if (!s) return nullptr;
    InitList(&s->table, sizeof(LayerRecord), 10);
    for (int i = 0; i < Layers.count; i++)
        if (!AddToList(&s->table, LayerRow(&Layers, i))) {
            FreeLayerState(s);
            return nullptr;
        }
    s->current = CurrentLayer;
    s->map_count = Layers.count;
    return s;
}

// Without the old table an Undo would take back the command before this
// one in its place: nothing before this change can be undone.
static void CannotKeepLayerTable(void)
{
    ConsolePrint("Out of memory: the layer change cannot be undone.\n");
    ForgetLayerTable();
    ClearUndoStack();
    ClearRedoStack();
}

void RecordLayerTable(void)
{
    if (CommandUndoRecord.layers) return;
    CommandUndoRecord.layers = CopyLayerTable();
    if (!CommandUndoRecord.layers) CannotKeepLayerTable();
}

void NoteLayerRenumber(const int* new_of_old, int count)
{
    LayerTableState* s = CommandUndoRecord.layers;
    if (!s) return;
    if (count != s->map_count) {  // rows came or went unrecorded
        CannotKeepLayerTable();
        return;
    }
    int kept = 0;
    for (int i = 0; i < count; i++) kept += new_of_old[i] >= 0 && new_of_old[i] < count;
    int* map = (int*)malloc(sizeof(int) * (size_t)(kept > 0 ? kept : 1));
    if (!map) {
        CannotKeepLayerTable();
        return;
    }
    for (int i = 0; i < kept; i++) map[i] = -1;
    for (int i = 0; i < count; i++) {
        int to = new_of_old[i];
        if (to >= 0 && to < kept) map[to] = s->map ? s->map[i] : i;
    }
    free(s->map);
    s->map = map;
    s->map_count = kept;
}

void ForgetLayerTable(void)
{
    FreeLayerState(CommandUndoRecord.layers);
    CommandUndoRecord.layers = nullptr;
}

static void Renumber(Header* list, const std::vector<int>& to)
{
    for (Header* h = list; h; h = h->next)
        if (h->layer >= 0 && h->layer < (int)to.size()) {
            int n = to[(size_t)h->layer];
            h->layer = n < 0 ? 0 : n;
        }
}

// Puts the state's table in place of the present one and renumbers every
// object's layer to match; returns the present table as the state that
// makes the change again (null when there is no memory for it).
static LayerTableState* SwapLayerTable(LayerTableState* s)
{
    int n = Layers.count;
    std::vector<int> to((size_t)n);
    int keep = 0;
    for (int j = 0; j < n; j++)
        to[(size_t)j] = j < s->map_count ? (s->map ? s->map[j] : j) : s->table.count + (j - s->map_count);
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->layer >= s->map_count && h->layer < n && h->layer - s->map_count + 1 > keep)
            keep = h->layer - s->map_count + 1;
    List now = Layers;
    Layers = s->table;
    for (int k = 0; k < keep; k++)
        if (!AddToList(&Layers, LayerRow(&now, s->map_count + k))) break;
    LayerTableState* twin = new (std::nothrow) LayerTableState{};
    int* map = (int*)malloc(sizeof(int) * (size_t)(Layers.count > 0 ? Layers.count : 1));
    if (twin && map) {
        for (int i = 0; i < Layers.count; i++) map[i] = -1;
        for (int j = 0; j < n; j++)
            if (to[(size_t)j] >= 0 && to[(size_t)j] < Layers.count) map[to[(size_t)j]] = j;
        twin->table = now;
        twin->current = CurrentLayer;
        twin->map = map;
        twin->map_count = Layers.count;
        // Pooled objects on rows that go wait on row 0 until Redo (out of
        // memory, one stays on row 0).
        for (Header* h = UndoHeader; h; h = h->next) {
            if (h->layer < 0 || h->layer >= n || to[(size_t)h->layer] < Layers.count) continue;
            try {
                twin->parked.push_back({h, h->layer});
            } catch (const std::bad_alloc&) {
                ConsolePrint("Out of memory: an object undone keeps the first layer on Redo.\n");
                break;
            }
        }
    } else {
        delete twin;
        free(map);
        twin = nullptr;
        FreeList(&now);
    }
    // Rows past the restored table (not kept) hold no scene object;
    // CheckLayers repairs any number still out of range.
    for (int j = 0; j < n; j++)
        if (to[(size_t)j] >= Layers.count) to[(size_t)j] = 0;
    Renumber(FirstHeader, to);
    Renumber(UndoHeader, to);
    // Objects parked by the Undo this Redo takes back go to their rows.
    for (const ParkedObject& p : s->parked)
        if (p.header && p.row >= 0 && p.row < Layers.count) p.header->layer = p.row;
    CurrentLayer = s->current;
    free(s->map);
    s->map = nullptr;
    s->table = List{};
    FreeLayerState(s);
    return twin;
}

void InitUndoStacks(void)
{
    InitList(&UndoStack, sizeof(UndoRecord), 10);
    InitList(&RedoStack, sizeof(UndoRecord), 10);
    // Objects made or deleted before the first command are collected in
    // the command record too, so it is set up from the start.
    InitUndoRecord(&CommandUndoRecord);
}

void AddUndoHeader(Header* h)
{
    if (!h) return;
    if (h->next || h->prev) {
        ConsolePrint("Error - AddUndoHeader - prev or next is not NULL\n");
        return;
    }
    h->next = UndoHeader;
    if (UndoHeader) UndoHeader->prev = h;
    UndoHeader = h;
    h->flags |= HEADER_IN_UNDO;
    if (h->class_index >= 0 && h->class_index < ClassCount) {
        ClassRecord* c = &ClassTable[h->class_index];
        if (c->drop_dlist)
            for (Viewport* v = FirstViewport; v; v = v->next) c->drop_dlist(h, v);
    }
    if (NkObjectClassIndex >= 0 && h->class_index == NkObjectClassIndex) {
        FreeNkObjectRenderMesh((NkObjectHeader*)h);
        FreeAllBezlists(h);
    }
}

// Moves the record onto the front of a stack. The stack takes over the
// record's two lists and the caller's copy is left empty, so that later
// additions to it (a header created between commands goes into
// CommandUndoRecord) cannot write into or reallocate lists the stack owns.
// When the stack cannot grow the record is released: its pooled headers
// are freed rather than lost.
static void PushFront(List* stack, UndoRecord* r)
{
    int ok = stack->count == 0 ? AddToList(stack, r) : InsertListItem(stack, r, 0);
    if (!ok) ReleaseRecord(r);
    InitUndoRecord(r);
}

void CloseUndoRecord(UndoRecord* r, int clear_redo)
{
    if (r->layers && LayerTableIsAsNow(r->layers)) {
        FreeLayerState(r->layers);
        r->layers = nullptr;
    }
    if (r->active.count == 0 && r->undone.count == 0 && !r->layers) {
        FreeList(&r->active);
        FreeList(&r->undone);
        return;
    }
    // A header both created and deleted by this command is nobody's to
    // restore: forget it in both lists and free it now.
    for (int i = 0; i < r->undone.count; i++) {
        Header* h = Entry(&r->undone, i);
        if (!h) continue;
        bool both = false;
        for (int j = 0; j < r->active.count; j++)
            if (Entry(&r->active, j) == h) {
                ((Header**)r->active.data)[j] = nullptr;
                both = true;
            }
        if (both) {
            ((Header**)r->undone.data)[i] = nullptr;
            FreeHeader(h);
        }
    }
    if (!HasEntries(r)) {
        FreeList(&r->active);
        FreeList(&r->undone);
        return;
    }
    PushFront(&UndoStack, r);
    if (clear_redo) ClearRedoStack();
    PurgeUndo();
}

void PushRedoRecord(UndoRecord* r)
{
    if (!HasEntries(r)) {
        FreeList(&r->active);
        FreeList(&r->undone);
        return;
    }
    PushFront(&RedoStack, r);
    PurgeUndo();
}

void PurgeUndo(void)
{
    if (NumUndo < 0) NumUndo = 0;
    if (NumRedo < 0) NumRedo = 0;
    if (NumUndo == 0) {
        ClearUndoStack();
        ClearRedoStack();
        if (UndoHeader) ConsolePrint("Error - PurgeUndo - numundo == 0 and UndoHeader != NULL\n");
        return;
    }
    TrimStack(&UndoStack, NumUndo);
    TrimStack(&RedoStack, NumRedo);
}

void ClearUndoStack(void)
{
    TrimStack(&UndoStack, 0);
}

void ClearRedoStack(void)
{
    TrimStack(&RedoStack, 0);
}

void FreeUndoStacks(void)
{
    // What was collected since the last command: starting a new record
    // frees the deletions still pooled; then its lists go too.
    BeginCommandRecord();
    FreeList(&CommandUndoRecord.active);
    FreeList(&CommandUndoRecord.undone);
    ClearUndoStack();
    ClearRedoStack();
    if (UndoHeader) ShowErrorBoxNoOwner("Failed to clear undo/redo lists");
    FreeList(&UndoStack);
    FreeList(&RedoStack);
}

// Takes the newest record of `from` and swaps its two sets between the
// scene and the pool; returns the swapped twin.
static UndoRecord SwapNewest(List* from)
{
    UndoRecord taken = *(UndoRecord*)GetListItem(from, 0);
    RemoveListItem(from, 0);
    UndoRecord r;
    InitUndoRecord(&r);
    for (int i = 0; i < taken.active.count; i++) {
        Header* h = Entry(&taken.active, i);
        if (!h) continue;
        UnlinkHeader(h);
        AddUndoHeader(h);
        AddToList(&r.undone, &h);
    }
    for (int i = 0; i < taken.undone.count; i++) {
        Header* h = Entry(&taken.undone, i);
        if (!h) continue;
        UnlinkHeader(h);
        h->flags &= ~(uint32_t)HEADER_IN_UNDO;
        HookupHeader(h);
        if (NkObjectClassIndex >= 0 && h->class_index == NkObjectClassIndex) RebuildBezlists(h);
        AddToList(&r.active, &h);
    }
    if (taken.layers) r.layers = SwapLayerTable(taken.layers);
    FreeList(&taken.active);
    FreeList(&taken.undone);
    return r;
}

int Undo(void)
{
    if (UndoStack.count == 0) {
        ConsolePrint("Nothing to undo.\n");
        return 0;
    }
    UndoRecord r = SwapNewest(&UndoStack);
    PushRedoRecord(&r);
    RegenAllViewports();
    PurgeUndo();
    return 1;
}

int Redo(void)
{
    if (RedoStack.count == 0) {
        ConsolePrint("Nothing to redo.\n");
        return 0;
    }
    UndoRecord r = SwapNewest(&RedoStack);
    CloseUndoRecord(&r, 0);
    RegenAllViewports();
    PurgeUndo();
    return 1;
}

int NumUndoCommand(void)
{
    int n = NumUndo;
    if (GetInteger("Number of undos (0 to disable undo)", 1, &n) != 0) return 0;
    if (n < 0) n = 0;
    NumUndo = n;
    if (n == 0) {
        NumRedo = 0;
    } else {
        int m = NumRedo;
        // A cancel keeps the new undo count, which still trims the stack.
        if (GetInteger("Number of redos", 1, &m) != 0) {
            PurgeUndo();
            return 0;
        }
        NumRedo = m < 0 ? 0 : m;
    }
    PurgeUndo();
    return 1;
}

int ClearUndo(void)
{
    ConsolePrint("Clearing undo and redo lists.\n");
    ClearUndoStack();
    ClearRedoStack();
    if (UndoHeader) ConsolePrint("Error - UndoHeader != NULL - failed to clear undo pool\n");
    return 1;
}

int PrintUndo(void)
{
    for (int i = 0; i < UndoStack.count; i++) {
        UndoRecord* r = (UndoRecord*)GetListItem(&UndoStack, i);
        ConsolePrint("Undo %d\n", i);
        for (int j = 0; j < r->undone.count; j++)
            ConsolePrint("   Undodata   %d = %p\n", j, (void*)Entry(&r->undone, j));
        for (int j = 0; j < r->active.count; j++)
            ConsolePrint("   Activedata %d = %p\n", j, (void*)Entry(&r->active, j));
    }
    return 1;
}
