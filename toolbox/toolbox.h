// toolbox.h: the toolbox windows, floating and docked button bars whose
// buttons issue command text, their workspace files and the layout of the
// main window around the docked ones.
#pragma once
#include <cstddef>
#include <cstdint>

// Registers the toolbox window classes and loads the built-in toolboxes.
void InitToolboxes(void);
// Frees the toolboxes' icons, bitmaps, brushes, cursors and classes.
void FreeToolboxes(void);
// Lays out the main window: status bar at the bottom, the console's command
// window at the top or above the status bar, docked toolboxes along their
// sides, the viewport container in the rest; nothing while minimised.
void LayoutMainWindow(void);
void EnableToolboxes(int enable);
void InvalidateToolboxes(void);
// Workspace files ("*.WS"): 1 read or written, 0 failed.
int ReadWorkspaceFile(const char* path);
int WriteWorkspaceFile(const char* path);
int IsWorkspaceChanged(void);
