// undo.h: undo and redo by object: the records of the headers each command
// created and deleted.
#pragma once
#include "app/list.h"

struct Header;
struct LayerTableState;

// ---- undo and redo ----------------------------------------------------------

// The headers one command created and deleted. Entries are Header pointers,
// null once a header was freed for good.
struct UndoRecord {
    List active;  // created: in the scene while the command is done
    List undone;  // deleted: in the undo pool while the command is done
    // The layer table from before the command, when the command changed it
    // (current layer, flags, names, colours, order); null otherwise.
    LayerTableState* layers;
};

extern List UndoStack;  // UndoRecords by value, newest at index 0
extern List RedoStack;
extern int NumUndo;     // most records kept on the undo stack; 0 = undo off
extern int NumRedo;

void InitUndoRecord(UndoRecord* r);
void AddUndoHeader(Header* h);
// Both take over the record's lists (pushed or freed) and leave *r empty.
void CloseUndoRecord(UndoRecord* r, int clear_redo);
void PushRedoRecord(UndoRecord* r);
void PurgeUndo(void);
void ClearUndoStack(void);
void ClearRedoStack(void);
void FreeUndoStacks(void);
void InitUndoStacks(void);
// A layer command calls this before it changes the layer table: the running
// command's record keeps the table as it was (once per command), so that
// Undo puts it back and Redo makes the change again.
void RecordLayerTable(void);
// The layer table's rows were renumbered by the running command:
// new_of_old[i] is the new number of row i (-1: deleted, holds no object).
void NoteLayerRenumber(const int* new_of_old, int count);
// Drops the layer table kept by the running command (the undo lists were
// cleared under it).
void ForgetLayerTable(void);
// A header freed for good: no kept layer table may move it later.
void ForgetParkedHeader(LayerTableState* s, const Header* h);
int Undo(void);
int Redo(void);
int NumUndoCommand(void);
int ClearUndo(void);
int PrintUndo(void);
