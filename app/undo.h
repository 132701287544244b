// undo.h: undo and redo by object: the records of the headers each command
// created and deleted.
#pragma once
#include "app/list.h"

struct Header;

// ---- undo and redo ----------------------------------------------------------

// The headers one command created and deleted. Entries are Header pointers,
// null once a header was freed for good.
struct UndoRecord {
    List active;  // created: in the scene while the command is done
    List undone;  // deleted: in the undo pool while the command is done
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
int Undo(void);
int Redo(void);
int NumUndoCommand(void);
int ClearUndo(void);
int PrintUndo(void);
