// files.h: the file commands and the import and export of files: the
// native model file, the document name and title, the recent-file list,
// printing and the drawing-file converter.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

// Sets the main window's title from DocumentName and adds the document to
// the recent files; 1.
int UpdateTitleBar(void);
// The drawing-file converter, made at start-up and freed at shut-down.
void InitDwgImport(void);
void FreeDwgImport(void);
// Asks whether to save a changed model (IDYES, IDNO or IDCANCEL); IDNO
// without asking when the scene is empty.
int AskSaveChanges(void);
// The command "Save": 1 saved, 0 not saved.
int Save(void);
// The command "Open": reads its path with NextQuotedToken; 1 opened.
int OpenFile(void);
// The recent-file list of the settings file, read at start-up and written
// back (and freed) at shut-down.
void ReadRecentFiles(void);
void WriteRecentFiles(void);
// The print set-up's device mode and device names, null while none.
extern HGLOBAL PrinterSetupBlocks[2];
