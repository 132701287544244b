// statusbar.h: the status bar and the pop-up message window.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

// ---- status bar ------------------------------------------------------------------

struct StatusBar;
extern StatusBar* TheStatusBar;
uint16_t RegisterStatusBarClass(HINSTANCE instance);  // 0 on failure
void UnregisterStatusBarClass(HINSTANCE instance);
StatusBar* CreateStatusBar(HWND parent, HINSTANCE instance);  // null on failure
HWND GetStatusBarWindow(StatusBar* bar);
int SetStatusPanes(StatusBar* bar, int count, const int* widths, int* flags);
int SetStatusPaneText(StatusBar* bar, int index, const char* text);
// Pane flags: 1 joined to the previous pane, 2 joined to the next (set by
// the layout), 4 text dimmed, 8 drawn by the parent (message 1129).
// Widths (in characters, rounded down) and flags of up to max panes; the
// number given.
int GetStatusPaneWidths(StatusBar* bar, int max, int* widths, int* flags);
int GetStatusPaneRect(StatusBar* bar, int index, RECT* rect);  // 0 for a bad index
// The pane's text (empty when none) into buf; its length.
int GetStatusPaneText(StatusBar* bar, int index, char* buf, int size);
int GetStatusPaneFlags(StatusBar* bar, int index);  // -1 for a bad index
// Sets the flags (a negative value only reads) and returns the old ones;
// repaints the pane when its dimmed flag changed.
int SetStatusPaneFlags(StatusBar* bar, int index, int flags);
int SetStatusPaneDimmed(StatusBar* bar, int index, int dimmed);
// The pop-up message window's class (registered at start-up, freed at exit).
void RegisterPopupMessageClass(void);
void FreePopupMessageClass(void);
// Shows text (lines centred) in the tip window at screen point x, y, moved
// to lie wholly on the screen; one window, reused. Null or "" does nothing.
void ShowPopupMessage(const char* text, int x, int y);
int HidePopupMessage(void);  // 0 when no tip was shown
