// automation.h: what tests use to act as a person at the keyboard and mouse
// and to look at the screen, in-process and headless. The program itself
// never calls it.
//
// Under automation the clock is virtual and standard input is not read:
// lines queued with ZkAutoTypeLine are typed, one each time the program
// waits with nothing to do (as a script's lines are); answers for message
// boxes, popup menus and (later) dialogs come from ZkAutoAnswer. A message
// box without a queued answer, or a wait with no input left, is reported on
// the failure hook.
#pragma once
#include "platform/wintypes.h"

struct ZkSurface;

// Starts (or restarts) the platform for a test: destroys every window,
// class, menu, timer and queued message, forgets queued input, answers and
// cached settings files, unregisters simulated modules, drops the program
// folder set with ZkSetProgramFolder, sets the clock to 0, the screen to
// 1280 x 1024, and turns automation on. Windows are dropped without
// messages: their procedures may belong to state a previous test freed.
void ZkAutoReset(void);

// Turns automation off until the next ZkAutoReset: the program run next
// reads standard input as a script run does (virtual time, a line typed at
// each wait, message boxes and dialogs answered by lines, the end of input
// closing the program) and prints to standard output. The test points
// standard input and output at files of its own.
void ZkAutoRunAsScript(void);

// Called with a description of each fault of the test's script (an
// unexpected message box, a wait without input). The default prints it to
// standard error and counts it; null restores the default.
typedef void (*ZkAutoFailureHook)(const char* what);
void ZkAutoSetFailureHook(ZkAutoFailureHook hook);
int ZkAutoFailureCount(void);  // faults reported to the default hook since the reset

// ---- time ----

DWORD ZkAutoNow(void);
// Moves the clock forward; timers that come due are queued as usual.
void ZkAutoAdvanceClock(DWORD ms);
void ZkAutoSetScreenSize(int width, int height);

// ---- running the program's queue ----

// Takes, translates and dispatches messages until the queue holds nothing
// but timers that are not due (paint included). Returns the number of
// messages dispatched; stops early at WM_QUIT, which it puts back (returns
// -1 then) so the program's loop sees it.
int ZkAutoPump(void);
// Headless, paints wait until the pixels are looked at (ZkPaintsWait):
// the queue hands no WM_PAINT out. A test of the paint messages
// themselves, or of what a display shows while work goes on, has them
// handed out as with a display; ZkAutoReset lets them wait again.
void ZkAutoSetPaintsWait(BOOL wait);

// ---- keyboard ----

// Queued lines: typed into the focus window, one per wait, then Enter.
void ZkAutoTypeLine(const char* line);
// A step run when the program next waits, in order with the typed lines
// (for mouse work inside a command's own input loop).
typedef void (*ZkAutoStep)(void* ctx);
void ZkAutoQueueStep(ZkAutoStep step, void* ctx);
int ZkAutoPendingSteps(void);
// Types now (queues the key messages): each character as its key, no Enter.
void ZkAutoTypeText(const char* text);
// Presses and releases a key now; mods are MK_SHIFT and MK_CONTROL (held
// around the key).
void ZkAutoKey(int vk, UINT mods);
void ZkAutoKeyDown(int vk);
void ZkAutoKeyUp(int vk);

// ---- mouse ----

#define ZK_LEFT 0
#define ZK_RIGHT 1
#define ZK_MIDDLE 2
// Positions are hwnd's client coordinates, or screen coordinates when
// hwnd is null. The message goes to the capture window, else to the window
// under the point (client or frame message); mods as for ZkAutoKey.
void ZkAutoMouseMove(HWND hwnd, int x, int y, UINT mods);
void ZkAutoMouseDown(HWND hwnd, int x, int y, int button, UINT mods);
void ZkAutoMouseUp(HWND hwnd, int x, int y, int button, UINT mods);
void ZkAutoClick(HWND hwnd, int x, int y, int button, UINT mods);
void ZkAutoDoubleClick(HWND hwnd, int x, int y, int button, UINT mods);
// Down at (x0, y0), steps moves on the straight line, up at (x1, y1).
void ZkAutoDrag(HWND hwnd, int x0, int y0, int x1, int y1, int button, int steps, UINT mods);
// delta in notches (positive: away from the user).
void ZkAutoWheel(HWND hwnd, int x, int y, int notches, UINT mods);

// Drags a top-level window's frame to a new size (window rectangle); the
// window's WM_GETMINMAXINFO limits apply. FALSE for a child, a minimised or
// maximised window.
BOOL ZkAutoResizeWindow(HWND hwnd, int width, int height);

// ---- menus ----

// Opens the menus of hwnd's menu bar along a path of item texts without
// '&' ("File/Open...") and posts WM_COMMAND with the item's id. FALSE when
// the item is missing or disabled.
BOOL ZkAutoChooseMenu(HWND hwnd, const char* path);

// ---- answers for prompts ----

// Answers in order of kind: "messagebox" (a button's first letter or name;
// "" for the default), "menu" (a popup item's text or number; "" for
// none), "dialog" (a line "name = value" for a control, or a button's
// name; "" presses the default button), "file" (a path, optionally
// followed by " | " and a filter), "color" ("r g b" or "#RRGGBB") and
// "font" ("face, size[, bold][, italic]"); "cancel" cancels the last three.
void ZkAutoAnswer(const char* kind, const char* answer);
int ZkAutoPendingAnswers(const char* kind);
// The message boxes shown since the reset, oldest first; null past the end.
int ZkAutoMessageBoxCount(void);
const char* ZkAutoMessageBoxCaption(int i);
const char* ZkAutoMessageBoxText(int i);

// ---- console output ----

// Everything the console echoed since the last call (then forgotten),
// terminated; valid until the next call.
const char* ZkAutoTakeConsoleOutput(void);

// ---- looking ----

struct ZkWindowInfo {
    HWND hwnd;
    HWND parent;             // the parent of a child, the owner of a top-level window
    char class_name[128];
    char title[256];
    RECT rect;               // screen coordinates
    BOOL visible;            // IsWindowVisible
    int depth;               // 0 for top-level windows
};
// Every window, top-level windows from the top of the z-order, each followed
// by its children (depth first). Returns the count; fills at most max.
int ZkAutoListWindows(ZkWindowInfo* out, int max);
// The first window (any depth) of that class and title; null arguments
// match any.
HWND ZkAutoFindWindow(const char* class_name, const char* title);
// The focus window's caret: owner, rectangle (owner client coordinates),
// visibility. FALSE when there is no caret.
BOOL ZkAutoCaret(HWND* owner, RECT* rc, BOOL* visible);

// Pixels 0x00RRGGBB of hwnd's client area (whole window with frame when
// frame is TRUE), as they are in its top-level picture, into a new surface
// (null hwnd: the whole screen, windows composed bottom to top on the
// desktop colour). Free with ZkAutoFreeSurface.
ZkSurface* ZkAutoCapture(HWND hwnd, BOOL frame);
void ZkAutoFreeSurface(ZkSurface* s);
uint32_t ZkAutoPixel(const ZkSurface* s, int x, int y);  // 0 outside
// Writes the surface as a PNG file; FALSE when it cannot (or libpng is missing).
BOOL ZkAutoSavePng(const ZkSurface* s, const char* path);

// ---- simulated modules ----

// As ZkRegisterModule (system.h); ZkAutoReset removes them again.
struct ZkModuleExport;
BOOL ZkAutoRegisterModule(const char* file_name, const ZkModuleExport* exports, int count);
