// winpriv.h: the window part's records and its shared internal routines.
// Private to platform/.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/win.h"

struct ZkClass {
    WNDCLASS wc;               // strings point into the members below
    std::string name;
    std::string menu_name;     // empty when lpszMenuName was an integer or null
    uintptr_t menu_int;        // MAKEINTRESOURCE menu id, 0 when none
    std::vector<uint8_t> extra;
    int windows;               // live windows of the class
    ATOM atom;
};

struct ZkScrollBar {
    int min, max, pos;
};

enum { ZK_SHOW_NORMAL = 0, ZK_SHOW_MIN = 1, ZK_SHOW_MAX = 2 };

struct ZkWindow {
    bool alive;                // false once destroyed (the record stays until reset)
    bool destroying;
    ZkClass* cls;
    WNDPROC proc;
    DWORD style, ex_style;
    std::string title;
    HWND parent;               // children only
    HWND owner;                // top-level windows only
    std::vector<HWND> children;  // z-order, top first
    RECT rect;                 // window rectangle: parent client coordinates (child) or screen
    UINT_PTR id;               // children: the id given as menu
    HMENU menu;                // top-level: menu bar, owned by the window
    HINSTANCE instance;
    LONG_PTR userdata;
    std::vector<uint8_t> extra;
    bool has_update;
    bool erase;
    RECT update;               // client coordinates
    uint64_t update_seq;       // when the update area last grew (order of invalidation)
    int show_state;            // ZK_SHOW_*
    bool restore_max;          // minimised from maximised
    RECT normal_rect;          // screen (or parent) rectangle when restored
    POINT min_pos, max_pos;
    ZkScrollBar bars[2];
    ZkSurface surface;         // top-level windows: the picture of the whole window
    ZkPixelPages pixels;       // surface.pixels
    std::vector<ZkPendingCopy> pending;  // copies into the picture not made yet
    RECT wm_frame;             // a window manager's frame widths (left, top, right, bottom)
    bool nc_active;            // children: caption drawn active (WM_NCACTIVATE)
    bool hidden_by_owner;      // hidden because its owner was minimised
};

// Null unless hwnd is a live window (not the desktop).
ZkWindow* ZkWin(HWND hwnd);
ZkWindow* ZkTopLevelOf(ZkWindow* w);
// The client rectangle within the window rectangle (window coordinates).
RECT ZkClientInWindow(const ZkWindow* w);
// Screen position of the client area's top-left corner.
POINT ZkClientOrigin(const ZkWindow* w);
int ZkScreenWidth(void);
int ZkScreenHeight(void);
void ZkSetScreenSize(int w, int h);
// Top-level windows, top of the z-order first.
const std::vector<HWND>& ZkTopLevelWindows(void);
// The first top-level window created that still exists, or null.
HWND ZkMainWindow(void);
// The first visible window needing WM_PAINT (only that one when only is
// given), or null.
HWND ZkWindowNeedingPaint(HWND only);
// The number of a registered name (messages and clipboard formats share
// them), 0xC000 .. 0xFFFF; 0 for an empty name.
UINT ZkNameAtom(const char* name);
// Resizes a top-level window as a person dragging its frame would, within
// the limits WM_GETMINMAXINFO gives.
BOOL ZkUserResize(HWND hwnd, int width, int height);
// Hit code for a screen point on window w.
int ZkHitTest(ZkWindow* w, POINT screen);
// Frees every window, class, menu, timer and queued message.
void ZkResetWindows(void);
void ZkResetMenus(void);
void ZkResetQueue(void);
void ZkResetCursorsAndClipboard(void);
// Removes the queued messages and timers of a destroyed window.
void ZkForgetWindowMessages(HWND hwnd);
// Updates GetKeyState from a key message being taken from the queue.
void ZkNoteKeyTaken(const MSG* m);
// The key state the input devices have now (GetAsyncKeyState's table).
void ZkSetAsyncKey(int vk, bool down);
bool ZkAsyncKeyDown(int vk);
// Posts an input message (as the devices would), stamped with the time
// and the cursor position.
void ZkPostInput(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
void ZkSetCursorPosInternal(POINT pt);

// ---- time and input of a headless run ----

enum ZkRunMode {
    ZK_MODE_AUTOMATION = 0,  // in-process tests: virtual time, input from automation
    ZK_MODE_SCRIPT = 1,      // standard input is not a terminal: virtual time
    ZK_MODE_TERMINAL = 2,    // standard input is a terminal: real time
};
ZkRunMode ZkMode(void);
// Chooses the mode from standard input (main() calls it).
void ZkStartHeadless(void);
void ZkSetMode(ZkRunMode mode);
uint64_t ZkNow(void);
void ZkAdvanceClock(uint64_t ms);
// Moves the virtual clock forward to `to` (never back; not on a terminal).
void ZkJumpClock(uint64_t to);
// When the next timer is due; false when there is no timer.
bool ZkNextTimerDue(uint64_t* due);
// The backend's wait when the queue has nothing to hand out: it returns
// once something may have been queued (input typed, a timer due, the end
// of input handled).
void ZkBackendWait(void);
// A message other than WM_QUIT was taken after waiting.
void ZkBackendNoteProgress(void);
// A message was taken off the queue (WM_QUIT included).
void ZkBackendNoteTaken(void);
void ZkResetBackend(void);
// Reads the next line of input for a prompt (message box, popup menu):
// standard input, or an automation answer of that kind. Returns false at
// the end of input (or with no answer queued).
bool ZkReadAnswerLine(const char* kind, std::string* line);
// A script's click line ("@click <viewport> x,y,z") is never an answer: a
// prompt that reads one gives it back, to be read again first.
bool ZkIsClickLine(const std::string& line);
// A click line that cannot be clicked (malformed, naming no viewport, or a
// point the viewport does not show): said on standard error and true; it
// answers nothing. False for any other line.
bool ZkUnusableClickLine(const std::string& line);
void ZkUnreadLine(const std::string& line);
// Whether a line names a command of the program (ZkSetCommandNameTest).
bool ZkIsCommandLine(const std::string& line);
// Writes text to standard output (or the automation capture) and flushes.
void ZkWriteOut(const std::string& text);
// Types text into the focus window as keys; a line is followed by Enter.
void ZkTypeText(const std::string& text);
void ZkTypeLine(const std::string& line);
// Takes the next message of any kind (as PeekMessage with PM_REMOVE) without
// letting the clock run on an empty look.
bool ZkPeekQuiet(MSG* msg);
// Reports a fault of a test's script (automation) on the failure hook.
void ZkAutoFail(const std::string& what);

// ---- dialogs and controls (dialog.cpp, controls.cpp) ----

// Registers the standard control class or the dialog class of that name
// ("Button", "Edit", "#32770" ...) if it is one and not yet registered;
// true when the class exists afterwards.
bool ZkRegisterSystemClass(const char* name);
// Headless: when a dialog is waiting for its user, reads and applies one
// answer line; true when it did (the wait is over).
bool ZkDialogWait(void);
// Draws the scroll bars of a window with WS_VSCROLL / WS_HSCROLL into its
// picture (scrollbars.cpp); a press on one (hit HTVSCROLL or HTHSCROLL, at
// a screen point) scrolls as the system's scroll bars do.
void ZkDrawScrollBars(HWND hwnd);
// Draws the frame and caption (with the title) of hwnd: a top-level window
// in its own picture, a child in its top-level window's picture.
void ZkPaintFrame(HWND hwnd);
// The name (lower case) of a cursor resource of the program; null for a
// standard cursor, an icon or null.
const char* ZkCursorResourceName(HCURSOR cursor);

void ZkScrollBarClick(HWND hwnd, int hit, POINT screen);
// The window being moved or sized by a drag of its frame (ui.cpp), or null.
HWND ZkFrameTrackingWindow(void);
// Forgets every dialog and frees every control's record, without messages
// (part of a platform reset, which drops the windows themselves).
void ZkResetDialogs(void);
void ZkResetControls(void);

// ---- real windows on an X display (backend_x11.cpp) ----

// Opens the display when there is one and ZELKO_HEADLESS is not 1; from
// then on windows are real and time is real. False (headless) otherwise.
bool ZkStartX11(void);
// Closes the display again (tests that start it in-process).
void ZkStopX11(void);
bool ZkX11Active(void);
// The wait of the real backend: X events and the next timer. False when
// the display is not in use.
bool ZkX11Wait(void);
// Brings the X windows up to date and makes a round trip to the server, so
// every event it generated before (input another client sent, say) has
// been turned into messages; true when there were any. False when the
// display is not in use.
bool ZkX11Sync(void);
// Pixels of a top-level window's picture changed (picture coordinates).
void ZkX11SurfaceChanged(HWND top, const RECT* r);
// A pop-up menu as a real window; the chosen id, 0 for none.
UINT ZkX11TrackPopupMenu(HMENU menu, int x, int y, HWND owner);
// Another program's clipboard: its text (Latin-1) and picture (a packed
// DIB), when another program owns the X clipboard; false otherwise.
bool ZkX11ForeignClipboard(std::string* text, std::vector<uint8_t>* dib);
// Offers the program's clipboard (CF_TEXT, CF_DIB) to other programs.
void ZkX11ClaimClipboard(void);
// A message box as a real dialog window.
int ZkWindowMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// ---- a window manager's frames and the work area (window.cpp, set by backend_x11.cpp) ----

// Whether a top-level window of this style is placed and framed by a
// window manager when one runs: everything but pop-ups without a caption.
bool ZkManagedStyle(DWORD style);
// From now on a window manager draws the frame and caption of managed
// windows (on) or not: typical holds the frame widths (left, top, right,
// bottom) a window is taken to have until the manager tells its own.
// Existing windows are laid out again.
void ZkSetManagerFrames(bool on, RECT typical);
// The manager's frame widths of a window; empty when it has none.
RECT ZkManagerFrameOf(HWND hwnd);
// The manager put a window's inner part (without its frame) at inner, in
// screen coordinates, within a frame of those widths: the window takes
// that place, within its size limits when it is neither maximised nor
// minimised; or, with keep_outer, only the frame is taken and the window
// keeps its rectangle.
void ZkManagerPlaced(HWND hwnd, RECT frame, RECT inner, bool keep_outer);
// The part of the screen windows maximise into (the screen less panels);
// a rectangle that is not a sensible part of the screen means all of it.
void ZkSetWorkArea(RECT r);
RECT ZkWorkArea(void);
// A dialog that runs modally (its owner waits for it) (dialog.cpp).
bool ZkIsModalDialog(HWND hwnd);
