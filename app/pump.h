// pump.h: message pumping and the interruption tests of long work, the
// main window's keys and the main menu.
#pragma once
#include "platform/wintypes.h"

// ---- message pumping and interruption tests ------------------------------------
// Long work asks these whether the user wants to stop it. They take messages
// out of the queue, dispatch paint messages and post the input that stops
// the work again, so that its normal handler still sees it. A WM_QUIT met
// on the way is put back and stops the work (1).

extern int ViewDragActive;  // 1 while a mouse view drag (zoom, rotate, pan) runs
int IsInterruptKey(int key);  // Esc, Page Up, Page Down and the arrow keys
// Unless a mouse button waits, drops queued messages up to the next paint.
void DrainQueueUntilPaint(void);
int ViewportInterrupt(void);  // regeneration: keys, or the mouse during a drag
int MouseInterrupt(void);     // feedback drawing: any key but Shift/Ctrl, the mouse
int CheckEscapeKey(void);     // long computations: Esc only
void DispatchOneMessage(void);
// The main window's key-down handling.
void ProcessKeyDown(int key, LPARAM data);
// The keys that change the active view (key, Ctrl held, Shift held).
void ProcessViewKey(int key, int ctrl, int shift);
// The main menu: runs the command of a menu item id; updates a popup's
// enable and check states before it opens.
// Registers the menu resource "MENU_1" of the main window class: 1 done.
int RegisterMainMenu(void);
void MenuCommand(int id);
void InitMenuPopup(HMENU menu, int index, int system_menu);
