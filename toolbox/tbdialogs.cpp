// tbdialogs.cpp: the dialog templates of the toolbox windows (the manager,
// rename, button size, import, Edit Command Button and the bitmap editor)
// and the bitmap editor's menu, registered at start-up.
#include "toolbox/toolbox.h"

#include "platform/dialogs.h"
#include "platform/win.h"

// Describes each dialog as a static array of controls and the menu as a flat list, and hands them
// to the platform layer under their resource names. The macros fill in the class and styles of the
// common controls, and the arrays spell out the rest. Control ids are local to a dialog, so 101
// recurs with a different role in each; a dialog procedure must use the same numbers.
// RegisterToolboxDialogs has to run before any of these dialogs is opened by name.
#define PUSH(id, text, x, y, w, h) {"button", id, text, BS_PUSHBUTTON | WS_TABSTOP, x, y, w, h, 0}
// The default button, which Win32 dialogs press on Enter; give a dialog no more than one.
#define DEFPUSH(id, text, x, y, w, h) \
    {"button", id, text, BS_DEFPUSHBUTTON | WS_TABSTOP, x, y, w, h, 0}
// Labels have no tab stop. Those with IDC_STATIC share one id and so can't be addressed singly; a
// label whose text is to be set needs an id of its own.
#define LABEL(id, text, x, y, w, h) {"static", id, text, SS_LEFT, x, y, w, h, 0}
// Starts empty, and ES_AUTOHSCROLL lets the text grow longer than the field is wide.
#define EDIT(id, x, y, w, h) {"edit", id, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, x, y, w, h, 0}
// Needs the array itself: with a pointer it would divide the pointer's size and give a wrong
// count.
#define COUNT(items) int(sizeof items / sizeof items[0])

static const DWORD popup = WS_POPUP | WS_CAPTION | WS_SYSMENU;
static const DWORD modal_frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// LBS_HASSTRINGS makes the owner-drawn list keep its strings, which lets LBS_SORT order them by
// text without asking the dialog to compare items.
static const ZkDialogItemDef toolboxes_items[] = {
    {"listbox", 101, nullptr,
     LBS_SORT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_BORDER |
         WS_TABSTOP,
     5, 4, 92, 152, 0},
    PUSH(102, "Open", 106, 4, 48, 14),
    PUSH(103, "Close", 106, 19, 48, 14),
    PUSH(104, "New Toolbox", 106, 36, 48, 14),
    PUSH(105, "New Button", 106, 51, 48, 14),
    PUSH(106, "Button Size", 106, 69, 48, 14),
    PUSH(107, "Import", 106, 88, 48, 14),
    PUSH(108, "Rename", 106, 104, 48, 14),
    PUSH(109, "Delete", 106, 120, 48, 14),
    DEFPUSH(1, "OK", 106, 142, 48, 14),
};

// Ids 1 and 2 are IDOK and IDCANCEL, which Win32 dialogs also send for Enter and Esc, so neither
// needs the default style here.
static const ZkDialogItemDef rename_items[] = {
    EDIT(101, 3, 8, 92, 12),
    PUSH(1, "OK", 11, 28, 32, 14),
    PUSH(2, "Cancel", 55, 28, 32, 14),
};

// The last six controls lie beyond the dialog's width, out of sight.
static const ZkDialogItemDef size_items[] = {
    DEFPUSH(1, "OK", 10, 44, 36, 14),
    PUSH(2, "Cancel", 54, 44, 36, 14),
    LABEL(IDC_STATIC, "Bitmap Width:", 12, 10, 52, 8),
    EDIT(101, 64, 8, 24, 12),
    LABEL(IDC_STATIC, "Bitmap Height:", 12, 26, 52, 9),
    EDIT(102, 64, 24, 24, 12),
    LABEL(IDC_STATIC, "NumButtons:", 112, 40, 44, 8),
    LABEL(201, "Text", 160, 40, 16, 8),
    LABEL(IDC_STATIC, "Rows:", 112, 52, 24, 8),
    LABEL(202, "Text", 140, 52, 16, 8),
    LABEL(IDC_STATIC, "Columns:", 180, 52, 36, 8),
    LABEL(203, "Text", 220, 52, 16, 8),
};

// LBS_EXTENDEDSEL allows several toolboxes to be picked with Shift and Ctrl. The Import button
// carries IDOK, so it acts as this dialog's confirmation.
static const ZkDialogItemDef import_items[] = {
    {"listbox", 101, nullptr,
     LBS_SORT | LBS_NOTIFY | LBS_MULTIPLESEL | LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER |
         WS_TABSTOP,
     4, 36, 92, 140, 0},
    LABEL(IDC_STATIC, "Toolboxes from:", 6, 8, 56, 8),
    LABEL(102, "Text", 8, 20, 128, 8),
    PUSH(1, "Import", 102, 139, 36, 14),
    PUSH(2, "Cancel", 102, 159, 36, 14),
};

// ES_WANTRETURN makes Enter start a new line in the field; without it Enter would press the
// default button and close the dialog.
static const DWORD command_field =
    ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_TABSTOP;

// Tab follows the array order: 101, 103, 104, OK, Cancel, Edit Bitmap, then the check box. The
// owner-drawn button 105 has no tab stop and is skipped.
static const ZkDialogItemDef edit_button_items[] = {
    EDIT(101, 6, 37, 65, 12),
    {"edit", 103, "", command_field, 4, 64, 224, 30, 0},
    {"edit", 104, "", command_field, 4, 107, 224, 30, 0},
    DEFPUSH(1, "OK", 175, 4, 48, 14),
    PUSH(2, "Cancel", 175, 23, 48, 14),
    PUSH(106, "Edit Bitmap", 36, 4, 48, 14),
    LABEL(IDC_STATIC, "Left Button Command:", 4, 54, 116, 8),
    LABEL(IDC_STATIC, "Right Button Command:", 4, 97, 120, 8),
    {"button", 105, "Text", BS_OWNERDRAW, 8, 4, 20, 18, 0},
    LABEL(107, "Linked Toolbox:", 92, 4, 61, 8),
    LABEL(108, "", 107, 15, 44, 8),
    LABEL(IDC_STATIC, "Title:", 4, 28, 27, 8),
    {"button", 109, "Float to Top", BS_AUTOCHECKBOX | WS_TABSTOP, 92, 32, 76, 12, 0},
};

// 901 and 902 have the same rectangle at 0, 0 and overlap until they are moved.
static const ZkDialogItemDef edit_bitmap_items[] = {
    {"button", 101, "Text", BS_OWNERDRAW | WS_TABSTOP, 8, 4, 20, 18, 0},
    PUSH(901, "<", 0, 0, 11, 12),
    PUSH(902, ">", 0, 0, 11, 12),
};

// The first column is the depth: a row with 0 opens a top-level menu, and the rows with 1 after it
// are its items, so moving a row can change its menu. Command 101 equals the id of the button in
// edit_bitmap_items; in WM_COMMAND a menu choice has a zero lParam, a control its window handle.
static const ZkMenuItemDef bitmap_menu[] = {
    {0, MF_POPUP, 0, "&File"},
    {1, 0, 101, "Import BMP..."},
    {1, 0, 102, "Export BMP..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 1, "&Exit"},
    {0, MF_POPUP, 0, "&Edit"},
    {1, 0, 205, "&Grab"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 201, "&Copy"},
    {1, 0, 202, "C&lear"},
    {1, 0, 203, "&Paste"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 204, "&Undo"},
    {0, MF_POPUP, 0, "&View"},
    {1, 0, 301, "Zoom &In"},
    {1, 0, 302, "Zoom &Out"},
};

void RegisterToolboxDialogs(void)
{
    // These records last only for this call, while the item arrays they point to are static.
    // ButtonAreaPress asks for "EditButton", so it relies on names being matched without regard to
    // case.
    const struct {
        const char* name;
        ZkDialogDef def;
    } dialogs[] = {
        {"TOOLBOXES",
         {popup, "Toolboxes", 14, 18, 158, 161, nullptr, 0, toolboxes_items,
          COUNT(toolboxes_items), 0}},
        {"RENAMETOOLBOX",
         {modal_frame, "Rename Toolbox", 63, 66, 99, 48, nullptr, 0, rename_items,
          COUNT(rename_items), 0}},
        {"EDITTOOLBOX",
         {modal_frame, "Change Button Size", 24, 34, 101, 62, nullptr, 0, size_items,
          COUNT(size_items), 0}},
        {"IMPORTTOOLBOX",
         {modal_frame, "Import Toolboxes", 18, 18, 142, 179, nullptr, 0, import_items,
          COUNT(import_items), 0}},
        {"EDITBUTTON",
         {popup, "Edit Command Button", 9, 19, 232, 141, nullptr, 0, edit_button_items,
          COUNT(edit_button_items), 0}},
        {"EDITBITMAP",
         {popup, "Edit Bitmap", 20, 19, 232, 185, nullptr, 0, edit_bitmap_items,
          COUNT(edit_bitmap_items), 0}},
    };
    for (const auto& d : dialogs) ZkRegisterDialogResource(d.name, &d.def);
    ZkRegisterMenuResource("BITMAPMENU", bitmap_menu, COUNT(bitmap_menu));
}
