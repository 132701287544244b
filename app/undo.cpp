// undo.cpp: undo and redo by object. Each command's record lists the headers
// it created and deleted; Undo and Redo swap the two sets between the scene
// and the undo pool, and records falling off the bounded stacks release the
// pooled headers only they refer to.
#include "app/app.h"
#include "display/display.h"

#include <cstdlib>
#include <initializer_list>

List UndoStack;
List RedoStack;
int NumUndo = 5;
int NumRedo = 5;
int NkObjectClassIndex = -1;

static Header* Entry(List* l, int i)
{
    return ((Header**)l->data)[i];
}

static bool HasEntries(UndoRecord* r)
{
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
    if (r->active.count == 0 && r->undone.count == 0) {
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
