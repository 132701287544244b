// win.h: windows, messages and input. Window classes and windows with their
// procedures and extra bytes, the thread message queue, timers, focus,
// capture, caret, key state, cursors, menus, message boxes, the clipboard
// and window placement, as the program uses them. Drawing is in gdi.h.
//
// One thread owns every window. SendMessage calls the window procedure at
// once; PostMessage appends to the queue. The queue hands out posted and
// input messages first (in the order they were posted), then the WM_QUIT of
// PostQuitMessage, then WM_PAINT for windows with an update region, then
// WM_TIMER for timers that are due.
//
// Headless, a window exists in memory; each top-level window owns a picture
// that its children draw into (surface.h). Typed keys arrive as
// WM_KEYDOWN / WM_KEYUP; TranslateMessage makes the WM_CHAR of a key-down
// (for a typed character the key-down's scan-code byte, bits 16..23 of
// lParam, holds the character). Constant values are our own unless a comment
// says a file or a caller relies on them; virtual-key codes have their usual
// values because the program compares them with numbers.
#pragma once
#include "platform/wintypes.h"

typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef int16_t SHORT;
typedef uint16_t ATOM;
typedef struct ZkAccel* HACCEL;

// A resource name: a string, or a small integer made with MAKEINTRESOURCE.
#define MAKEINTRESOURCE(i) ((const char*)(uintptr_t)(WORD)(i))
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)

// ===== The program's entry =====

// Defined by the application; main() rebuilds the command line from argv
// (arguments holding blanks quoted, the program name left out) and returns
// WinMain's result as the exit code.
int WinMain(HINSTANCE instance, HINSTANCE prev_instance, char* cmd_line, int cmd_show);

// ===== Messages =====

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003         // lParam: client top-left in parent client coordinates
#define WM_SIZE 0x0005         // wParam: SIZE_*; lParam: client width, height
#define WM_ACTIVATE 0x0006     // wParam low word: WA_*
#define WM_SETFOCUS 0x0007     // wParam: window losing the focus
#define WM_KILLFOCUS 0x0008    // wParam: window gaining the focus
#define WM_ENABLE 0x000A       // wParam: TRUE when enabled
#define WM_SETTEXT 0x000C      // lParam: const char*
#define WM_GETTEXT 0x000D      // wParam: buffer size; lParam: char*; returns length
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012         // wParam: exit code
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014   // wParam: HDC; returns nonzero when erased
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018   // wParam: TRUE when shown
#define WM_SETCURSOR 0x0020    // wParam: window under the mouse; lParam: hit code, message
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024  // lParam: MINMAXINFO*
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_WINDOWPOSCHANGING 0x0046  // lParam: WINDOWPOS*, may be changed
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_NCCREATE 0x0081     // returns FALSE to refuse creation
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0  // wParam: hit code; lParam: screen position
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6

// Key messages lie in WM_KEYFIRST .. WM_KEYLAST. lParam: repeat count (bits
// 0..15, 1 here), scan code (16..23), previous state (30), transition (31).
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100      // wParam: virtual-key code
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102         // wParam: character code
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0108

#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111      // wParam: id (low word), notification (high word); lParam: control
#define WM_SYSCOMMAND 0x0112   // wParam: SC_*
#define WM_TIMER 0x0113        // wParam: timer id; lParam: TIMERPROC or 0
#define WM_HSCROLL 0x0114      // wParam: SB_* (low word), position (high word)
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117  // wParam: HMENU; lParam: index (low word), system menu (high word)
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138

// Mouse messages lie in WM_MOUSEFIRST .. WM_MOUSELAST. wParam: MK_* buttons
// and keys; lParam: client position (GET_X_LPARAM, GET_Y_LPARAM).
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203  // only for classes with CS_DBLCLKS
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A     // wParam high word: signed delta, WHEEL_DELTA a notch; lParam: screen position
#define WM_MOUSELAST 0x020A

#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311  // wParam: window that changed the palette
// Private messages of a window class start here; RegisterWindowMessage
// hands out numbers from 0xC000.
#define WM_USER 0x0400

#define WHEEL_DELTA 120

// WM_SIZE wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_ACTIVATE wParam.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_MOUSEACTIVATE results.
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// Mouse message wParam bits.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Hit-test codes (WM_NCHITTEST, WM_SETCURSOR, WM_NC* wParam).
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20

// WM_SYSCOMMAND wParam.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

// Scroll-bar codes (WM_HSCROLL / WM_VSCROLL low word) and bars.
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2

// ===== Styles =====

#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_CAPTION 0x00C00000u   // WS_BORDER | WS_DLGFRAME
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// x or width of CreateWindowEx: let the system choose.
#define CW_USEDEFAULT ((int)0x80000000)

// ===== Virtual keys (usual values; letters and digits are their ASCII codes) =====

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_OEM_1 0xBA        // ; :
#define VK_OEM_PLUS 0xBB     // = +
#define VK_OEM_COMMA 0xBC    // , <
#define VK_OEM_MINUS 0xBD    // - _
#define VK_OEM_PERIOD 0xBE   // . >
#define VK_OEM_2 0xBF        // / ?
#define VK_OEM_3 0xC0        // ` ~
#define VK_OEM_4 0xDB        // [ {
#define VK_OEM_5 0xDC        // \ |
#define VK_OEM_6 0xDD        // ] }
#define VK_OEM_7 0xDE        // ' "
// A typed character with no key of its own (bytes >= 0x80); the character
// is in the key-down's scan-code byte.
#define VK_PACKET 0xE7

// ===== Window classes =====

struct WNDCLASS {
    UINT style;             // CS_*
    WNDPROC lpfnWndProc;    // required
    int cbClsExtra;         // class extra bytes, 0 .. 1024
    int cbWndExtra;         // extra bytes of each window, 0 .. 1024, zeroed at creation;
                            // a pointer needs sizeof(void*) = 8 of them
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;        // set on WM_SETCURSOR by DefWindowProc; null: left alone
    HBRUSH hbrBackground;   // WM_ERASEBKGND fill; a brush or (HBRUSH)(COLOR_* + 1); null: none
    const char* lpszMenuName;   // menu resource of top-level windows, or null
    const char* lpszClassName;  // required; matched without regard to case
};
typedef WNDCLASS WNDCLASSA;

// Returns a nonzero atom, 0 when the class exists already for that
// instance or the record is incomplete. Names and strings are copied.
ATOM RegisterClass(const WNDCLASS* wc);
// FALSE when the class is unknown or windows of it still exist.
BOOL UnregisterClass(const char* class_name, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, const char* class_name, WNDCLASS* wc);
// Copies the class name; returns its length, 0 for a bad window.
int GetClassName(HWND hwnd, char* buf, int size);

// ===== Windows =====

// Passed with WM_NCCREATE and WM_CREATE in lParam.
struct CREATESTRUCT {
    void* lpCreateParams;  // the last argument of CreateWindowEx
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x, y, cx, cy;
    UINT flags;  // SWP_*
};

// A window is a child (WS_CHILD: parent is its parent, menu is its id) or
// top-level (parent, if given, is its owner; menu null takes the class
// menu). CW_USEDEFAULT for x or width lets the system choose. Sends
// WM_GETMINMAXINFO (top-level), WM_NCCREATE, WM_CREATE, WM_SIZE and
// WM_MOVE, then shows the window when WS_VISIBLE is set. Returns null when
// the class is unknown, a child has no valid parent, or WM_NCCREATE returns
// FALSE or WM_CREATE returns -1 (the window is destroyed again).
HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* title, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param);
HWND CreateWindow(const char* class_name, const char* title, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                  void* param);
// Hides the window, sends WM_DESTROY to it and then to its children (and to
// windows it owns), WM_NCDESTROY in the reverse order, and frees them.
// Focus, capture and timers of the destroyed windows end; their queued
// messages are dropped.
BOOL DestroyWindow(HWND hwnd);
// Default handling: WM_CLOSE destroys the window, WM_PAINT validates,
// WM_ERASEBKGND fills with the class brush, WM_SETCURSOR sets the class
// cursor in the client area, WM_GETTEXT / WM_SETTEXT use the title,
// WM_SYSCOMMAND minimises, maximises, restores and closes, WM_ACTIVATE
// gives the focus to an activated window, WM_NCHITTEST hit-tests the frame.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

BOOL IsWindow(HWND hwnd);                 // FALSE for null, destroyed or unknown handles
BOOL IsWindowVisible(HWND hwnd);          // it and all its parents have WS_VISIBLE
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // sends WM_ENABLE; returns TRUE when it was disabled
BOOL IsIconic(HWND hwnd);                 // minimised
BOOL IsZoomed(HWND hwnd);                 // maximised
BOOL IsChild(HWND parent, HWND hwnd);     // hwnd descends from parent
HWND GetParent(HWND hwnd);                // a child's parent, a top-level window's owner
HWND SetParent(HWND hwnd, HWND parent);
HWND GetDesktopWindow(void);              // the screen: a window without procedure
HWND GetActiveWindow(void);
HWND SetActiveWindow(HWND hwnd);
HWND GetForegroundWindow(void);
BOOL SetForegroundWindow(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
// Siblings run from the top of the z-order down.
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);  // first child; null hwnd: top-most top-level window
// The deepest visible, enabled window at a screen point, or null.
HWND WindowFromPoint(POINT pt);
// The child of parent (or parent itself) at a point in parent's client
// coordinates, null outside parent.
HWND ChildWindowFromPoint(HWND parent, POINT pt);
HWND GetDlgItem(HWND parent, int id);  // the child whose id is id
int GetDlgCtrlID(HWND hwnd);
HWND FindWindow(const char* class_name, const char* title);  // null arguments match any
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp);  // all descendants
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp);                    // top-level windows

BOOL SetWindowText(HWND hwnd, const char* text);  // through WM_SETTEXT
int GetWindowText(HWND hwnd, char* buf, int size);  // through WM_GETTEXT; length copied
int GetWindowTextLength(HWND hwnd);

// Extra bytes and window fields. A non-negative index is a byte offset into
// the window's extra bytes: the Long calls read and write 4 bytes, the
// LongPtr calls 8 (a pointer); an access past cbWndExtra fails with 0.
// Setters return the previous value.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
// Class fields and class extra bytes, as above.
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);

// ===== Position and size =====

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
// The lParam of WM_SHOWWINDOW when an owner's minimising hides its owned
// windows, and when its restoring shows them again.
#define SW_PARENTCLOSING 1
#define SW_PARENTOPENING 3

// Returns whether the window was visible before. Sends WM_SHOWWINDOW, and
// WM_SIZE / WM_MOVE when the state changes its rectangle; showing a
// top-level window with activation activates it. Minimising a top-level
// window hides the visible windows it owns (WM_SHOWWINDOW with
// SW_PARENTCLOSING); restoring it shows those again (SW_PARENTOPENING).
BOOL ShowWindow(HWND hwnd, int cmd);

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

// Positions are in the parent's client coordinates for a child, screen
// coordinates otherwise. Sends WM_WINDOWPOSCHANGING (which may change the
// position), WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE as they change, and
// invalidates what needs redrawing unless SWP_NOREDRAW.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetClientRect(HWND hwnd, RECT* rc);  // (0, 0, width, height)
BOOL GetWindowRect(HWND hwnd, RECT* rc);  // screen coordinates, frame included
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
// Maps count points from one window's client coordinates to another's
// (null: the screen); returns the offset moved, x in the low word.
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
// Grows a client rectangle to the window rectangle of that style.
BOOL AdjustWindowRect(RECT* rc, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD ex_style);

#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002

// 44 bytes: length, flags, showCmd, ptMinPosition, ptMaxPosition,
// rcNormalPosition (screen coordinates of the restored window).
struct WINDOWPLACEMENT {
    UINT length;        // sizeof(WINDOWPLACEMENT); other values fail
    UINT flags;         // WPF_*
    UINT showCmd;       // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED when read
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp);

// ===== Painting =====

struct PAINTSTRUCT {
    HDC hdc;          // a DC on the client area, clipped to rcPaint
    BOOL fErase;      // TRUE when WM_ERASEBKGND was not handled
    RECT rcPaint;     // the update rectangle, client coordinates
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// Adds to the update rectangle (null rc: the whole client area); a visible
// window with an update rectangle receives WM_PAINT when the queue has
// nothing else to hand out.
BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rc);
BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase);
// Sends WM_PAINT at once when the update rectangle is not empty.
BOOL UpdateWindow(HWND hwnd);
#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags);
// Takes a DC (gdi.h's GetDC) clipped to the update rectangle, sends
// WM_ERASEBKGND when the update asked for erasing, and validates.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Moves the client pixels of rc (null: all) by dx, dy within clip (null:
// the client area) and invalidates what was uncovered.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rc, const RECT* clip);

// ===== Messages and the queue =====

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);  // 0 for a bad window
// hwnd null: a thread message (MSG.hwnd null). FALSE for a bad window.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL PostThreadMessage(DWORD thread_id, UINT msg, WPARAM wp, LPARAM lp);
// WM_QUIT with the code is handed out once the posted messages are gone.
void PostQuitMessage(int exit_code);
// Waits for a message for hwnd (null: any window and thread messages; a
// window: that window) within min..max (0, 0: all; WM_QUIT is handed out
// whatever the range). Returns 0 for WM_QUIT, -1 for a bad window, else 1.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
// As GetMessage without waiting: TRUE when *msg was filled. WM_PAINT is
// never removed: it comes back until the window is validated.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
// Posts the WM_CHAR of a WM_KEYDOWN (WM_SYSCHAR of WM_SYSKEYDOWN) that
// makes a character; TRUE when it did.
BOOL TranslateMessage(const MSG* msg);
// Calls the window procedure (or the TIMERPROC of a WM_TIMER); returns its
// result, 0 for a message to a window that no longer exists.
LRESULT DispatchMessage(const MSG* msg);
// Returns once a message is in the queue (it is not removed).
BOOL WaitMessage(void);
DWORD GetMessageTime(void);
DWORD GetMessagePos(void);  // screen position, x in the low word
DWORD GetCurrentThreadId(void);

// GetQueueStatus: the high word says which kinds are queued, the low word
// which kinds arrived since the last GetQueueStatus, GetMessage or
// PeekMessage. Key and mouse messages count as input however they were
// queued.
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)
DWORD GetQueueStatus(UINT flags);
BOOL GetInputState(void);  // key or mouse-button messages queued

// A name's message number, 0xC000 .. 0xFFFF, the same for the same name
// (without regard to case); 0 for an empty name.
UINT RegisterWindowMessage(const char* name);

// ===== Timers =====

typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// A window timer (hwnd, id) replaces one of the same id and returns id; a
// timer without window gets a fresh id, which it returns. Period in ms, at
// least 10. WM_TIMER is queued when the timer is due and none of it is
// waiting; with proc, DispatchMessage calls proc instead of the window
// procedure. Returns 0 for a bad window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT period, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ===== Focus, capture, keys =====

// Sends WM_KILLFOCUS to the old and WM_SETFOCUS to the new window; null
// takes the focus away. Returns the previous focus, null for a bad window.
HWND SetFocus(HWND hwnd);
HWND GetFocus(void);
HWND SetCapture(HWND hwnd);  // mouse messages go to hwnd; returns the previous capture
BOOL ReleaseCapture(void);
HWND GetCapture(void);
// High bit (0x8000, a negative SHORT): the key is down, as of the last key
// (or mouse-button) input taken from the queue; messages posted with
// PostMessage do not move it. Low bit: toggled (Caps Lock and the like).
SHORT GetKeyState(int vk);
// As GetKeyState, but the state right now (input queued but not yet taken).
SHORT GetAsyncKeyState(int vk);

// ===== Caret =====

// One caret for the thread, owned by hwnd; bitmap null: solid, (HBITMAP)1: grey.
// Created hidden.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret(void);
BOOL SetCaretPos(int x, int y);  // client coordinates of the owner
BOOL GetCaretPos(POINT* pt);
// Shows and hides nest: ShowCaret undoes one HideCaret. hwnd null: the owner.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
UINT GetCaretBlinkTime(void);

// ===== Cursor =====

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// instance null: a standard cursor (IDC_*); otherwise a cursor resource of
// that name (ZkRegisterCursorResource). Null when unknown. Cursors are
// shared: DestroyCursor of a loaded cursor does nothing.
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
HICON LoadIcon(HINSTANCE instance, const char* name);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);
// Draws a 32 x 32 icon at x, y (top-left).
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
HCURSOR SetCursor(HCURSOR cursor);  // returns the previous cursor
HCURSOR GetCursor(void);
BOOL GetCursorPos(POINT* pt);  // screen coordinates
BOOL SetCursorPos(int x, int y);
int ShowCursor(BOOL show);  // returns the display count
BOOL ClipCursor(const RECT* rc);

// Resources of the program (cursors, icons and menus) come from tables the
// program registers; each call copies what it is given. A resource is named
// by a string (matched without regard to case) or MAKEINTRESOURCE number.
// A cursor resource with its hot spot (headless cursors have no picture);
// an icon resource drawn by DrawIcon as a 32 x 32 square of one colour.
BOOL ZkRegisterCursorResource(const char* name, int hot_x, int hot_y);
BOOL ZkRegisterIconResource(const char* name, COLORREF color);

// ===== Menus =====

#define MF_STRING 0x0000
#define MF_BYCOMMAND 0x0000
#define MF_ENABLED 0x0000
#define MF_UNCHECKED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_BITMAP 0x0004
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_OWNERDRAW 0x0100
#define MF_SEPARATOR 0x0800
#define MF_BYPOSITION 0x0400
#define MF_DEFAULT 0x1000
#define MF_HILITE 0x0080

// One entry of a menu resource, in reading order: an MF_POPUP entry opens
// a submenu that holds the entries after it of depth + 1, until an entry
// of its own depth or less. Separators have null text.
struct ZkMenuItemDef {
    int depth;         // 0 for the entries of the top menu
    UINT flags;        // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED ...
    UINT id;           // WM_COMMAND id (ignored for popups and separators)
    const char* text;  // "&File", "&Open...\tCtrl+O"; '&' marks the mnemonic
};
// FALSE when the depths do not nest (a depth may grow by one only after a
// popup) or a name is empty.
BOOL ZkRegisterMenuResource(const char* name, const ZkMenuItemDef* items, int count);

HMENU CreateMenu(void);
HMENU CreatePopupMenu(void);
// Null when the name is not a registered menu resource.
HMENU LoadMenu(HINSTANCE instance, const char* name);
// Frees the menu and its submenus; FALSE for a bad handle. A menu attached
// to a window is freed with the window.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// id_or_popup is the id, or the submenu (HMENU cast) with MF_POPUP, which
// then belongs to this menu.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, const char* text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, const char* text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, const char* text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // frees a submenu
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps a submenu
// By command searches submenus too. Return the previous state (MF_CHECKED,
// or MF_GRAYED | MF_DISABLED bits), -1 (0xFFFFFFFF) when the item is missing.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int position);  // -1 for a popup or a bad position
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuString(HMENU menu, UINT item, char* buf, int size, UINT flags);
BOOL SetMenu(HWND hwnd, HMENU menu);  // a top-level window's menu bar
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);

#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100
// Shows the popup at a screen point and lets the user choose: the choice is
// posted to owner as WM_COMMAND, or returned with TPM_RETURNCMD (0: none).
// Headless the items are printed and the choice is read as a line (the
// item's text without '&', or its number); end of input chooses nothing.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rc);

// ===== Message boxes =====

#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_TYPEMASK 0x000F
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define MB_SETFOREGROUND 0x10000
#define MB_TOPMOST 0x40000

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Shows text with the buttons of the MB_ type and returns the one chosen
// (ID*). A null caption is "Error". Headless it prints caption, text and
// buttons to standard output and reads the answer as a line: the first
// letter of a button (either case), or an empty line for the default
// button; end of input chooses the button that writes nothing ("No", else
// "Cancel", else "Abort", else "OK") and says so. Tests answer through
// automation.h instead. 0 when out of memory.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
#define MessageBoxA MessageBox
// Beeps (headless: nothing). type is an MB_ICON* value or 0xFFFFFFFF.
BOOL MessageBeep(UINT type);
// 1 when no person sees the windows (no display, a script or a test):
// a message box there would take its answer from the input instead.
int ZkHeadless(void);
// 1 when no display shows the windows: a window's WM_PAINT then waits
// until its pixels are drawn on or read (a capture, GetPixel, a blit from
// the window, drawing into it), so a window redrawn many times while
// nobody looks is painted once. Invalidating is then the cheapest way to
// redraw; drawing at once costs the same as with a display.
int ZkPaintsWait(void);

// ===== Clipboard =====

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14

// The clipboard is opened by one window at a time (hwnd may be null).
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard(void);
BOOL EmptyClipboard(void);  // only while open; frees the blocks it held
// Hands the global memory block (system.h GlobalAlloc) to the clipboard,
// which frees it when emptied. Only while open; CF_TEXT data is a
// terminated string within the block. Returns data, null on failure.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's block for that format (still owned by the clipboard), or
// null. Only while open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT RegisterClipboardFormat(const char* name);

// ===== Scroll bars of a window (WS_VSCROLL / WS_HSCROLL) =====

// Positions are clamped to the range. Return the previous position.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

// ===== System metrics and settings =====

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_MOUSEPRESENT 19
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CMOUSEBUTTONS 43
// 0 for an unknown index.
int GetSystemMetrics(int index);
UINT GetDoubleClickTime(void);

// The common-controls library: nothing to set up here.
void InitCommonControls(void);
