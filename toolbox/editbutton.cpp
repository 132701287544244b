// editbutton.cpp: the Edit Command Button dialog: a button's title, its two
// command texts and its "Float to Top" flag, with its picture and the
// bitmap editor; Cancel puts back every picture change made meanwhile.
#include "toolbox/toolbox.h"

#include "app/app.h"
#include "display/display.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <cstdlib>
#include <cstring>

// Edits one button at a time through the dialog's statics, which are set when the dialog opens.
// Texts and flag live only in the controls until OK copies them to the button, while picture edits
// go straight to the toolbox's strip. The strip is therefore copied at the opening: OK frees the
// copy, Cancel gives it back to the toolbox.
static ToolboxButton* edited_button;
static Toolbox* edited_toolbox;
static Toolbox* linked_toolbox;
static DIB* backup_strip;

// New heap copy of a control's text, null without memory.
static char* ReadField(HWND dialog, int id)
{
    // For the text "abc" len is 3: five bytes are allocated and the control may write four, the
    // terminator included.
    int len = GetWindowTextLength(GetDlgItem(dialog, id));
    if (len < 0) len = 0;
    char* s = (char*)malloc((size_t)len + 2);
    if (!s) return nullptr;
    // Leaves an empty string if the read below writes nothing.
    s[0] = 0;
    GetDlgItemText(dialog, id, s, len + 1);
    return s;
}

static void TakeOver(HWND dialog)
{
    ToolboxButton* b = edited_button;
    b->floatToTop = IsDlgButtonChecked(dialog, 109) == BST_CHECKED ? 1 : 0;
    char* title = ReadField(dialog, 101);
    char* spare = (char*)calloc(2, 1);
    char* left = ReadField(dialog, 103);
    char* right = ReadField(dialog, 104);
    // All four blocks must exist before an old one is freed, so a shortage keeps the old texts.
    // free ignores null, so the blocks that did succeed are released without asking which.
    if (!title || !spare || !left || !right) {
        free(title);
        free(spare);
        free(left);
        free(right);
        ConsolePrint("Not enough memory to change the button.\n");
        return;
    }
    free(b->title);
    free(b->spare);
    free(b->leftCommand);
    free(b->rightCommand);
    b->title = title;
    b->spare = spare;
    b->leftCommand = left;
    b->rightCommand = right;
    // Set on each completed OK, even when no text differs from before.
    edited_toolbox->modified = 1;
    if (edited_toolbox->window) InvalidateRect(edited_toolbox->window, nullptr, TRUE);
}

static void DrawPicture(const DRAWITEMSTRUCT* d)
{
    FillRect(d->hDC, &d->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    DrawButtonPicture(d->hDC, edited_button);
}

intptr_t EditButtonDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG: {
        edited_button = (ToolboxButton*)lp;
        edited_toolbox = edited_button->toolbox;
        backup_strip = DuplicateDIB(edited_toolbox->strip);
        SetDlgItemText(dialog, 101, edited_button->title);
        SetDlgItemText(dialog, 103, edited_button->leftCommand);
        SetDlgItemText(dialog, 104, edited_button->rightCommand);
        SetDlgItemText(dialog, 108, edited_button->linkedToolbox);
        // Only 1 shows as checked; any other value shows unchecked, and OK then stores 0. When
        // there is no linked toolbox the box is hidden below, but it keeps its state, so the flag
        // survives OK.
        CheckDlgButton(dialog, 109, edited_button->floatToTop == 1 ? BST_CHECKED : BST_UNCHECKED);
        linked_toolbox = FindToolbox(edited_button->linkedToolbox);
        if (!linked_toolbox)
            for (int id = 107; id <= 109; id++) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
        return TRUE;
    }
    case WM_DRAWITEM:
        DrawPicture((const DRAWITEMSTRUCT*)lp);
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
            // EndDialog only marks the dialog for closing. Its controls live until this procedure
            // returns, so TakeOver can still read them.
            EndDialog(dialog, 1);
            free(backup_strip);
            backup_strip = nullptr;
            TakeOver(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            // A strip that could not be copied at the opening cannot be put
            // back; the pictures then stay as edited.
            if (backup_strip) {
                // The toolbox takes over the copy, so the pointer is cleared to keep a single
                // owner. The bitmap is rebuilt last, once the old strip is in place again.
                free(edited_toolbox->strip);
                edited_toolbox->strip = backup_strip;
                backup_strip = nullptr;
                RebuildToolboxBitmap(edited_toolbox);
            }
            if (edited_toolbox->window) InvalidateRect(edited_toolbox->window, nullptr, TRUE);
            return TRUE;
        case 106:
            // Only notification code 0, a click, opens the bitmap editor.
            if (ToolboxHighWord((uint32_t)wp) != 0) return FALSE;
            DialogBoxParam(AppInstance, "EditBitmap", dialog, EditBitmapDlgProc,
                           (LPARAM)edited_button);
            // The editor is modal and has closed by now; the repaint comes back as WM_DRAWITEM and
            // shows the edited picture.
            InvalidateRect(GetDlgItem(dialog, 105), nullptr, TRUE);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
