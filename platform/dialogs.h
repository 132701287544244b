// dialogs.h: dialogs from the program's templates, the standard controls
// (static, button, check box, radio button, group box, edit, list box,
// combo box, scroll bar, up-down), the common dialogs (open and save file,
// colour, font, print set-up) and help.
//
// A dialog is a window of the class "#32770" whose window procedure is
// DefDlgProc; DefDlgProc calls the program's dialog procedure first and
// does the default work for what the procedure leaves (returns FALSE).
// Controls are child windows of their own classes, created from the
// template; they tell their parent what happened with WM_COMMAND (id in the
// low word, notification code in the high word, the control in lParam),
// WM_NOTIFY, WM_HSCROLL / WM_VSCROLL, WM_DRAWITEM and WM_MEASUREITEM.
//
// Headless, a dialog that waits for its user prints its title and its
// controls with their values, then reads lines "name = value" (name: a
// control's label or its id) until a line names one of its buttons; an
// empty line presses the default button, the end of input cancels. Each
// answer reaches the control as a person's action would: the control gets
// the focus, takes the value and notifies its parent. Tests queue the same
// lines through automation.h (kind "dialog"). Common dialogs print their
// title and read a path, a colour or a font (kinds "file", "color",
// "font"). On a display all of them are real windows worked with the
// mouse and keyboard; the procedures see the same messages.
#pragma once
#include "platform/win.h"

struct LOGFONT;

// ===== Templates =====

// One control of a dialog template. Rectangles are in dialog units: a
// horizontal unit is a quarter of the dialog font's average character
// width, a vertical one an eighth of its height (MapDialogRect).
struct ZkDialogItemDef {
    const char* class_name;  // "button", "edit", "static", "listbox", "combobox",
                             // "scrollbar", "msctls_updown32", or a class the program registered
    int id;                  // WM_COMMAND id; -1 (IDC_STATIC) for labels nobody asks for
    const char* text;        // title or label; '&' marks the mnemonic; may be null
    DWORD style;             // WS_* | the class's own styles; WS_CHILD | WS_VISIBLE are implied
    int x, y, cx, cy;        // dialog units, in the dialog's client area
    DWORD ex_style;          // WS_EX_*, and ZK_DLGITEM_HIDDEN for an item created hidden
};
#define IDC_STATIC (-1)
#define ZK_DLGITEM_HIDDEN 0x80000000u

struct ZkDialogDef {
    DWORD style;          // WS_* and DS_*; WS_POPUP | WS_CAPTION | WS_SYSMENU is usual
    const char* caption;
    int x, y, cx, cy;     // dialog units; the position is relative to the owner's client
                          // area (the screen with DS_CENTER or without an owner)
    const char* font;     // face, null for the default dialog font
    int point_size;       // 0: 8 points
    const ZkDialogItemDef* items;
    int count;
    DWORD ex_style;
};

// Registers (or replaces) the dialog template of that name (a string
// matched without regard to case, or MAKEINTRESOURCE). The definition and
// its strings are copied. FALSE for a missing name, a negative count or an
// item without class.
BOOL ZkRegisterDialogResource(const char* name, const ZkDialogDef* def);

// ===== Dialog styles and messages =====

#define DS_ABSALIGN 0x0001
#define DS_SYSMODAL 0x0002
#define DS_SETFONT 0x0040
#define DS_MODALFRAME 0x0080
#define DS_NOIDLEMSG 0x0100
#define DS_SETFOREGROUND 0x0200
#define DS_3DLOOK 0x0004
#define DS_CONTROL 0x0400
#define DS_CENTER 0x0800

#define WM_SETREDRAW 0x000B    // wParam: FALSE stops repainting until TRUE
#define WM_NEXTDLGCTL 0x0028   // wParam: control (lParam TRUE) or FALSE next / TRUE previous
#define DM_GETDEFID (WM_USER + 0)  // returns MAKELONG(id, DC_HASDEFID), 0 when none
#define DM_SETDEFID (WM_USER + 1)  // wParam: id of the new default push button
#define DC_HASDEFID 0x534B

// Window extra bytes of a dialog (GetWindowLongPtr / SetWindowLongPtr):
// the result of a message the dialog procedure handled, the dialog
// procedure, and a word for the program.
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 24

// The dialog class.
#define WC_DIALOG "#32770"

// WM_GETDLGCODE results.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

typedef intptr_t INT_PTR;

// A dialog procedure returns TRUE when it handled the message (FALSE:
// DefDlgProc does the default work). For WM_INITDIALOG, TRUE asks for the
// focus on the first control with WS_TABSTOP. For WM_CTLCOLOR* the result
// is the brush itself; for other messages a result goes through
// SetWindowLongPtr(DWLP_MSGRESULT).
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Modal: creates the dialog of the template, disables the owner, sends
// WM_INITDIALOG (lParam: param), shows it and runs a message loop until
// EndDialog; returns EndDialog's result, -1 when the template is unknown
// or the dialog could not be made. The owner is enabled again and
// activated before it returns. A WM_QUIT met in the loop ends the dialog
// (result 0) and is posted again.
INT_PTR DialogBoxParam(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc,
                       LPARAM param);
INT_PTR DialogBox(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc);
// Modeless: creates the dialog and returns it (shown when its style has
// WS_VISIBLE); null on failure. The program's loop passes messages through
// IsDialogMessage; DestroyWindow ends it.
HWND CreateDialogParam(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc,
                       LPARAM param);
HWND CreateDialog(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc);
// Ends a modal dialog with result (hides it; DialogBoxParam destroys it
// and returns). FALSE for a window that is not a modal dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
// Handles the dialog keys of a message meant for dialog or one of its
// controls (Tab and Shift+Tab move the focus among WS_TABSTOP controls,
// arrows within a group of radio buttons, Enter presses the default or
// focused push button, Esc sends IDCANCEL) and dispatches everything else
// of the dialog's; TRUE when it took the message. FALSE for messages of
// other windows.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
// Dialog units to pixels.
BOOL MapDialogRect(HWND dialog, RECT* rc);
// The base units of the default dialog font: width in the low word,
// height in the high word.
LONG GetDialogBaseUnits(void);
// The next (or previous) control with WS_TABSTOP after ctl, wrapping; null
// ctl starts at the first.
HWND GetNextDlgTabItem(HWND dialog, HWND ctl, BOOL previous);
// The next (or previous) control of ctl's group (groups start at WS_GROUP).
HWND GetNextDlgGroupItem(HWND dialog, HWND ctl, BOOL previous);

// Item helpers: the control by id, through WM_SETTEXT / WM_GETTEXT and the
// button messages. FALSE (0) when the item does not exist.
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buf, int size);
// Writes the number ("%d", or "%u" without sign).
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// Reads a whole number (blanks around it allowed); *ok tells whether the
// text was one that fits (signed: int; unsigned: UINT); 0 when not.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks id and clears the other radio buttons first..last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp);

// ===== Controls of the program's own classes in the headless form =====

// A control of a class the program registered takes part in the headless
// form when its window procedure answers these two messages (DefWindowProc
// answers 0 to both, which leaves the control out):
// ZK_WM_GETVALUE (wParam: buffer size, lParam: char* buffer, null to ask
// for the size) writes what the control shows, terminated, and returns the
// length + 1; ZK_WM_SETVALUE (lParam: the answer's value, terminated) acts
// on the answer as a person would and returns TRUE, or FALSE to refuse it.
#define ZK_WM_GETVALUE 0x7F00
#define ZK_WM_SETVALUE 0x7F01

// ===== Notifications through WM_NOTIFY =====

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// ===== Owner-drawn items =====

#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

// Sent to the parent as WM_DRAWITEM (wParam: the control's id).
struct DRAWITEMSTRUCT {
    UINT CtlType;     // ODT_*
    UINT CtlID;
    UINT itemID;      // list item index; -1 (0xFFFFFFFF) for an empty list
    UINT itemAction;  // ODA_*
    UINT itemState;   // ODS_*
    HWND hwndItem;
    HDC hDC;          // the control's DC, clipped to it
    RECT rcItem;      // the item's rectangle in the control's client coordinates
    ULONG_PTR itemData;
};

// Sent to the parent as WM_MEASUREITEM before the first item is drawn
// (fixed height) or for each item (variable height); the parent sets
// itemHeight and returns TRUE.
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};

// ===== Static controls ("static") =====

#define SS_LEFT 0x0000
#define SS_CENTER 0x0001
#define SS_RIGHT 0x0002
#define SS_ICON 0x0003
#define SS_BLACKRECT 0x0004
#define SS_GRAYRECT 0x0005
#define SS_WHITERECT 0x0006
#define SS_BLACKFRAME 0x0007
#define SS_GRAYFRAME 0x0008
#define SS_WHITEFRAME 0x0009
#define SS_SIMPLE 0x000B
#define SS_LEFTNOWORDWRAP 0x000C
#define SS_OWNERDRAW 0x000D
#define SS_ETCHEDHORZ 0x0010
#define SS_ETCHEDVERT 0x0011
#define SS_ETCHEDFRAME 0x0012
#define SS_TYPEMASK 0x001F
#define SS_NOPREFIX 0x0080
#define SS_NOTIFY 0x0100
#define SS_SUNKEN 0x1000
#define STN_CLICKED 0
#define STN_DBLCLK 1

// ===== Buttons ("button") =====

#define BS_PUSHBUTTON 0x0000
#define BS_DEFPUSHBUTTON 0x0001
#define BS_CHECKBOX 0x0002
#define BS_AUTOCHECKBOX 0x0003
#define BS_RADIOBUTTON 0x0004
#define BS_3STATE 0x0005
#define BS_AUTO3STATE 0x0006
#define BS_GROUPBOX 0x0007
#define BS_AUTORADIOBUTTON 0x0009
#define BS_OWNERDRAW 0x000B
#define BS_TYPEMASK 0x000F
#define BS_LEFTTEXT 0x0020
#define BS_PUSHLIKE 0x1000
#define BS_NOTIFY 0x4000

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1   // wParam: BST_*
#define BM_GETSTATE 0x00F2   // BST_CHECKED bits | BST_PUSHED | BST_FOCUS
#define BM_SETSTATE 0x00F3   // wParam: TRUE pushed
#define BM_SETSTYLE 0x00F4   // wParam: new BS_ type; lParam: redraw
#define BM_CLICK 0x00F5      // as a click: pushed, released, BN_CLICKED
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ===== Edit controls ("edit") =====

#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_MULTILINE 0x0004
#define ES_UPPERCASE 0x0008
#define ES_LOWERCASE 0x0010
#define ES_PASSWORD 0x0020
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_NOHIDESEL 0x0100
#define ES_READONLY 0x0800
#define ES_WANTRETURN 0x1000
#define ES_NUMBER 0x2000

#define EM_GETSEL 0x00B0        // wParam, lParam: DWORD* start, end (may be null); returns MAKELONG(start, end)
#define EM_SETSEL 0x00B1        // wParam start, lParam end; start -1 clears the selection, end -1 is the end
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_REPLACESEL 0x00C2    // lParam: text put in place of the selection
#define EM_GETLINE 0x00C4       // wParam: line; lParam: buffer whose first WORD is its size
#define EM_LIMITTEXT 0x00C5     // wParam: most characters, 0 for the largest
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501

// ===== List boxes ("listbox") =====

#define LBS_NOTIFY 0x0001
#define LBS_SORT 0x0002
#define LBS_NOREDRAW 0x0004
#define LBS_MULTIPLESEL 0x0008
#define LBS_OWNERDRAWFIXED 0x0010
#define LBS_OWNERDRAWVARIABLE 0x0020
#define LBS_HASSTRINGS 0x0040
#define LBS_USETABSTOPS 0x0080
#define LBS_NOINTEGRALHEIGHT 0x0100
#define LBS_WANTKEYBOARDINPUT 0x0400
#define LBS_EXTENDEDSEL 0x0800
#define LBS_DISABLENOSCROLL 0x1000
#define LBS_NOSEL 0x4000
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_ADDSTRING 0x0180      // lParam: text (or item data without LBS_HASSTRINGS when owner-drawn); returns index
#define LB_INSERTSTRING 0x0181   // wParam: index, -1 the end
#define LB_DELETESTRING 0x0182   // returns the count left
#define LB_SELITEMRANGEEX 0x0183
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185         // multiple selection: wParam TRUE/FALSE, lParam index (-1 all)
#define LB_SETCURSEL 0x0186      // single selection: wParam index, -1 none
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188      // LB_ERR when none
#define LB_GETTEXT 0x0189        // wParam index, lParam buffer; returns the length
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C   // wParam start after (-1 all), lParam prefix; selects the match
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F     // prefix match without regard to case
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191    // wParam most, lParam int*; returns the number written
#define LB_SETTABSTOPS 0x0192
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198    // wParam index, lParam RECT*
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SELITEMRANGE 0x019B
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_ITEMFROMPOINT 0x01A9  // lParam: client point; index in the low word, 1 in the high word outside
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ===== Combo boxes ("combobox") =====

#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
#define CBS_DROPDOWNLIST 0x0003
#define CBS_OWNERDRAWFIXED 0x0010
#define CBS_OWNERDRAWVARIABLE 0x0020
#define CBS_AUTOHSCROLL 0x0040
#define CBS_SORT 0x0100
#define CBS_HASSTRINGS 0x0200
#define CBS_NOINTEGRALHEIGHT 0x0400

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ===== Scroll-bar controls ("scrollbar") =====

// The control reports to its parent with WM_HSCROLL / WM_VSCROLL (lParam:
// the control) and moves only when told (SBM_SETPOS / SetScrollPos with
// SB_CTL), as window scroll bars do.
#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001
#define SBM_SETPOS 0x00E0     // wParam pos, lParam redraw; returns the previous position
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2   // wParam min, lParam max
#define SBM_GETRANGE 0x00E3   // wParam int* min, lParam int* max

// ===== Up-down controls ("msctls_updown32") =====

#define UPDOWN_CLASS "msctls_updown32"
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002   // writes the position into the buddy as a number
#define UDS_ALIGNRIGHT 0x0004    // sits at the buddy's right edge
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010     // the buddy is the control made just before it
#define UDS_ARROWKEYS 0x0020     // Up and Down in the buddy step it
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080

#define UDM_SETRANGE (WM_USER + 101)    // lParam MAKELONG(max, min)
#define UDM_GETRANGE (WM_USER + 102)    // returns MAKELONG(max, min)
#define UDM_SETPOS (WM_USER + 103)      // lParam: position (low word, signed)
#define UDM_GETPOS (WM_USER + 104)      // position in the low word; high word nonzero when the buddy text is not a number
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETACCEL (WM_USER + 107)    // wParam count, lParam const UDACCEL*
#define UDM_GETACCEL (WM_USER + 108)
#define UDM_SETRANGE32 (WM_USER + 111)  // wParam min, lParam max
#define UDM_GETRANGE32 (WM_USER + 112)  // wParam int* min, lParam int* max
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)    // lParam: BOOL* set when the buddy text is not a number

// Step nInc per click once the button has been held nSec seconds.
struct UDACCEL {
    UINT nSec;
    UINT nInc;
};

// WM_NOTIFY UDN_DELTAPOS before the position changes: a nonzero answer
// keeps the position. Then WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with
// SB_THUMBPOSITION and the new position, lParam the control.
#define UDN_DELTAPOS (0u - 722u)
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;    // position before the change
    int iDelta;  // proposed change
};

// ===== Common dialogs =====

// Why the last common dialog failed (0: cancelled by the user).
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define PDERR_NODEFAULTPRN 0x1008
#define FNERR_BUFFERTOOSMALL 0x3003
#define FNERR_INVALIDFILENAME 0x3002
DWORD CommDlgExtendedError(void);

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_LONGNAMES 0x00200000

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
    DWORD lStructSize;            // sizeof(OPENFILENAME)
    HWND hwndOwner;
    HINSTANCE hInstance;
    const char* lpstrFilter;      // pairs "description\0pattern\0" ... ending "\0\0"; patterns "*.bmp;*.tga"
    char* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;           // in and out: 1 for the first pair; 0 taken as 1
    char* lpstrFile;              // in: the proposed name; out: the chosen path
    DWORD nMaxFile;               // size of lpstrFile
    char* lpstrFileTitle;         // out: the name without its folder (may be null)
    DWORD nMaxFileTitle;
    const char* lpstrInitialDir;  // folder of relative names (null: the current folder)
    const char* lpstrTitle;       // null: "Open" or "Save As"
    DWORD Flags;                  // OFN_*
    WORD nFileOffset;             // out: where the name starts in lpstrFile
    WORD nFileExtension;          // out: where the extension starts (after the dot), 0 when none
    const char* lpstrDefExt;      // appended (with a dot) to a name without extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;       // not called
    const char* lpTemplateName;   // not used
};
typedef OPENFILENAME OPENFILENAMEA;

// TRUE with the chosen path; FALSE when cancelled (CommDlgExtendedError 0)
// or on a bad record or a buffer too small for the path. The open dialog
// checks OFN_FILEMUSTEXIST and OFN_PATHMUSTEXIST, the save dialog
// OFN_PATHMUSTEXIST and OFN_OVERWRITEPROMPT, each with a message box and
// another try, as the dialog does for a person. Headless the answer is a
// path, optionally followed by " | " and a filter (its number or its
// description) chosen with it; an empty line or the end of input cancels.
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
#define GetOpenFileNameA GetOpenFileName
#define GetSaveFileNameA GetSaveFileName

#define CC_RGBINIT 0x0001
#define CC_FULLOPEN 0x0002
#define CC_PREVENTFULLOPEN 0x0004
#define CC_ENABLEHOOK 0x0010
#define CC_ANYCOLOR 0x0100
#define CC_SOLIDCOLOR 0x0080

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;      // in with CC_RGBINIT, out
    COLORREF* lpCustColors;  // 16 custom colours, kept by the caller (required)
    DWORD Flags;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    const char* lpTemplateName;
};
typedef CHOOSECOLOR CHOOSECOLORA;
// Headless answer: "r g b" (0..255 each) or "#RRGGBB"; empty keeps the
// initial colour and accepts; "cancel" or the end of input cancels.
BOOL ChooseColor(CHOOSECOLOR* cc);
#define ChooseColorA ChooseColor

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH 0x00000003
#define CF_SHOWHELP 0x00000004
#define CF_ENABLEHOOK 0x00000008
#define CF_ENABLETEMPLATE 0x00000010
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100
#define CF_APPLY 0x00000200
#define CF_LIMITSIZE 0x00002000
#define CF_NOVECTORFONTS 0x00000800
#define CF_TTONLY 0x00040000
#define CF_FORCEFONTEXIST 0x00010000
#define CF_NOSCRIPTSEL 0x00800000

#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200
#define REGULAR_FONTTYPE 0x0400
#define SCREEN_FONTTYPE 0x2000

struct CHOOSEFONT {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LOGFONT* lpLogFont;       // in with CF_INITTOLOGFONTSTRUCT, out (required)
    int iPointSize;           // out: tenths of a point
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    const char* lpTemplateName;  // the program's template for the dialog (not used headless)
    HINSTANCE hInstance;
    char* lpszStyle;
    WORD nFontType;           // out: *_FONTTYPE
    int nSizeMin, nSizeMax;   // with CF_LIMITSIZE
};
typedef CHOOSEFONT CHOOSEFONTA;
// The faces offered: the TrueType faces installed. Headless answer:
// "face, size" optionally followed by ", bold" and ", italic"; an unknown
// face or a size outside the limits asks again; empty keeps the initial
// font and accepts; "cancel" or the end of input cancels.
BOOL ChooseFont(CHOOSEFONT* cf);
#define ChooseFontA ChooseFont
// With CF_ENABLETEMPLATE the dialog is the program's template
// lpTemplateName; its standard controls are these (the hook, called with
// each message first and with WM_INITDIALOG's lParam the CHOOSEFONT, keeps
// what it handles by returning nonzero). Headless it is answered as any
// dialog is.
#define cmb1 0x0470  // face (combo box)
#define cmb2 0x0471  // style: Regular, Italic, Bold, Bold Italic
#define cmb3 0x0472  // size in points (combo box, may be typed)
#define stc5 0x0444  // the sample
// The installed TrueType faces: copies the name of face i (0-based, sorted)
// into face (size bytes) when i is in range; returns the number of faces.
int ZkInstalledFontFace(int i, char* face, int size);

#define PD_RETURNDC 0x00000100
#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDEFAULT 0x00000400
struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage, nToPage, nMinPage, nMaxPage, nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnPrintHook;
    LPOFNHOOKPROC lpfnSetupHook;
    const char* lpPrintTemplateName;
    const char* lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
typedef PRINTDLG PRINTDLGA;
// PD_RETURNDEFAULT shows nothing: with kept settings in hDevMode it
// answers TRUE (and their DC with PD_RETURNDC); without any,
// FALSE with CommDlgExtendedError PDERR_NODEFAULTPRN.
BOOL PrintDlg(PRINTDLG* pd);
#define PrintDlgA PrintDlg

// ===== Help =====

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_KEY 0x0101
#define HELP_FINDER 0x000B
// No help viewer exists here: FALSE (HELP_QUIT: TRUE).
BOOL WinHelp(HWND hwnd, const char* help_file, UINT command, ULONG_PTR data);

// ===== The file printer's dialogs (printdlg.cpp) =====

// PrintDlg shows the print dialog (the program's template with
// PD_ENABLEPRINTTEMPLATE, else the platform's), or with PD_PRINTSETUP the
// set-up dialog. Its controls: the file to print to and the resolution
// (the printer's settings, kept in hDevMode), the copies and the range.
// With PD_RETURNDC, OK hands back the file printer's DC (gdi.h).
#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_ENABLEPRINTTEMPLATE 0x00004000
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_SHOWHELP 0x00000800
#define PD_ENABLEPRINTHOOK 0x00001000
// More controls a print template may hold: "&Setup..." runs the set-up
// dialog on the settings shown and shows what it returns; the help button
// goes to the print hook (PD_ENABLEPRINTHOOK), which is called with every
// message first and keeps what it handles by returning nonzero; print to
// file (PD_PRINTTOFILE) and collate (PD_COLLATE) check boxes; the page
// range (nFromPage, nToPage; off with PD_NOPAGENUMS); and the print
// quality, a list of resolutions that sets the resolution field.
#define psh1 0x0400     // "&Setup..."
#define pshHelp 0x040E  // "&Help"
#define chx1 0x0410     // print to file
#define chx2 0x0411     // collate copies
#define edt1 0x0480     // from page
#define edt2 0x0481     // to page
#define rad1 0x0420  // range: all
#define rad2 0x0421  // range: selection
#define rad3 0x0422  // range: pages
#define edt3 0x0482  // copies
#define zk_prn_file 0x0490  // the file printer's file
#define zk_prn_dpi 0x0491   // the file printer's dots per inch
#define ZK_PRINTER_PATH 501  // bytes of the file's path, its terminator included
BOOL ZkPrintDialog(PRINTDLG* pd, DWORD* error);
