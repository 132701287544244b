// manager.cpp: the "toolbox" command and its dialogs: the toolbox manager
// (show, hide, create, add a button, change the picture size, import,
// rename, delete) with its owner-drawn list, and the small rename and
// button-size dialogs.
#include "toolbox/toolbox.h"

#include "app/app.h"
#include "display/display.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// The manager's list while it runs.
static HWND manager_list;

// The toolbox named by the list's selection, or null.
static Toolbox* SelectedToolbox(HWND dialog)
{
    HWND list = GetDlgItem(dialog, 101);
    int sel = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
    // LB_ERR means that nothing is selected.
    if (sel == LB_ERR) return nullptr;
    int len = (int)SendMessage(list, LB_GETTEXTLEN, (WPARAM)sel, 0);
    // LB_GETTEXT takes no buffer size, so the length is checked first: 1000 characters and the
    // terminator just fit. An error comes back negative and is caught too.
    if (len < 0 || len > 1000) return nullptr;
    char name[1001] = "";
    SendMessage(list, LB_GETTEXT, (WPARAM)sel, (LPARAM)name);
    // The list holds names, not pointers, so each use looks the toolbox up anew and cannot meet a
    // stale record.
    return FindToolbox(name);
}

// Rebuilds the list from the toolbox list. This drops the selection, so callers update the
// dialog's buttons afterwards.
static void FillToolboxList(HWND list)
{
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (Toolbox* t = FirstToolbox; t; t = t->next)
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)t->name);
}

// Enables the buttons that act on a selected toolbox. It has to run after whatever changes the
// selection or a toolbox's visibility.
void UpdateToolboxesDlgButtons(HWND dialog)
{
    HWND list = GetDlgItem(dialog, 101);
    static const int dependent[] = {102, 103, 105, 106, 108, 109};
    if (SendMessage(list, LB_GETCURSEL, 0, 0) == LB_ERR) {
        for (int id : dependent) EnableWindow(GetDlgItem(dialog, id), FALSE);
        return;
    }
    Toolbox* t = SelectedToolbox(dialog);
    if (!t) return;
    int visible = t->window && IsWindowVisible(t->window);
    // All are enabled first, then show (102) and hide (103) are set by the visibility, so that
    // just one of the two can be pressed.
    for (int id : dependent) EnableWindow(GetDlgItem(dialog, id), TRUE);
    EnableWindow(GetDlgItem(dialog, 102), !visible);
    EnableWindow(GetDlgItem(dialog, 103), visible);
}

// Renames the toolbox and redirects the buttons of all toolboxes that link to it by name. It does
// not check whether the name is empty or in use; RenameToolboxDlgProc does so before calling.
void RenameToolbox(Toolbox* t, const char* name)
{
    // Copied before anything changes, so that without memory the rename has no effect at all.
    char* new_name = strdup(name);
    if (!new_name) return;
    for (Toolbox* o = FirstToolbox; o; o = o->next)
        for (ToolboxButton* b = o->buttons; b; b = b->next) {
            // Links match without regard to case. The comparison needs the old name, which is why
            // t->name is freed only after the loop.
            if (!b->linkedToolbox || strcasecmp(b->linkedToolbox, t->name) != 0) continue;
            char* link = strdup(name);
            // Without memory this one link keeps the old name and the others are still tried.
            if (!link) continue;
            free(b->linkedToolbox);
            b->linkedToolbox = link;
            // Marks the toolbox that owns the button, which may be another than the renamed one.
            o->modified = 1;
        }
    free(t->name);
    t->name = new_name;
    // The workspace stores the name, so a rename is a change to save.
    t->modified = 1;
    if (t->window) {
        SetWindowText(t->window, new_name);
        InvalidateRect(t->window, nullptr, TRUE);
    }
}

// Draws the mark of a visible toolbox and moves rect->left past the mark's column. The column is
// skipped for hidden toolboxes too, so that the names line up; with a null toolbox the rectangle
// stays as it is.
void DrawToolboxCheckMark(HDC dc, Toolbox* t, RECT* rect)
{
    if (!t) return;
    int font_height = GetFontHeight((HFONT)GetStockObject(SYSTEM_FONT));
    if (t->window && IsWindowVisible(t->window) && ToolboxCheckBitmap) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, ToolboxCheckBitmap);
        // The 13 pixel mark sits 2 from the left and, as 16 - 13 = 3, 3 above the bottom edge.
        BitBlt(dc, rect->left + 2, rect->bottom - 16, 13, 13, mem, 0, 0, SRCCOPY);
        // The shared bitmap is taken out of the memory DC before the DC goes; it is kept for the
        // next item.
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    // A font height of 16 moves the text 20 pixels, clear of the mark, which ends at 15.
    rect->left += font_height + 4;
}

// Writes the window size of a floating toolbox of `columns` x `rows` cells.
static void ResizeFloatingWindow(Toolbox* t)
{
    if (!t->window) return;
    // Cells plus the sizing frame on both sides: 4 columns of 24 with a border of 2 and a frame of
    // 4 give 28 * 4 + 8 = 120. The height adds the caption as well.
    int w = (t->buttonWidth + 2 * ButtonBorder) * t->columns + 2 * GetSystemMetrics(SM_CXFRAME);
    int h = (t->buttonHeight + 2 * ButtonBorder) * t->rows + 2 * GetSystemMetrics(SM_CYFRAME) +
            CaptionHeight;
    SetWindowPos(t->window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Changes the picture size and carries the pictures over into a strip of the new size. Returns 1
// when done, and 0 for a size outside 1 to 256 or when the new strip cannot be made.
int SetToolboxButtonSize(Toolbox* t, int width, int height)
{
    if (width < 1 || width > 256 || height < 1 || height > 256) return 0;
    // Without buttons there are no pictures to carry over, so setting the sizes and the window is
    // enough.
    if (!t->buttons) {
        t->buttonWidth = width;
        t->buttonHeight = height;
        t->modified = 1;
        ResizeFloatingWindow(t);
        return 1;
    }
    // The new strip is made whole before the old one goes, so a failure
    // leaves every picture where it was.
    DIB* strip = CreateDIB(width * (t->cellCount > 0 ? t->cellCount : 1), height, 24);
    if (!strip) return 0;
    // A shallow copy that stands for the toolbox in its new size. Pictures are read through the
    // real toolbox with the old strip and sizes, and written through the copy, so t must not
    // change before the loop ends. The copy shares its other pointers with t and is not freed.
    Toolbox scratch = *t;
    scratch.strip = strip;
    scratch.buttonWidth = width;
    scratch.buttonHeight = height;
    for (ToolboxButton* b = t->buttons; b; b = b->next) {
        DIB* picture = ExtractButtonPicture(b);
        // A picture that cannot be extracted is skipped, and the rest are still carried over.
        if (!picture) continue;
        // A temporary button whose only difference is its toolbox, which sends the picture to the
        // new strip.
        ToolboxButton copy = *b;
        copy.toolbox = &scratch;
        SetButtonPicture(&copy, picture);
        free(picture);
    }
    // Strip and sizes change together, since the place of a picture in the strip depends on them;
    // the bitmap is rebuilt only after that.
    free(t->strip);
    t->strip = strip;
    t->buttonWidth = width;
    t->buttonHeight = height;
    t->modified = 1;
    RebuildToolboxBitmap(t);
    // A docked toolbox gets its new size from LayoutMainWindow, which works it out from the button
    // size.
    if (t->dockState == TOOLBOX_FLOATING) ResizeFloatingWindow(t);
    LayoutMainWindow();
    return 1;
}

// ---- the rename and size dialogs ----

static Toolbox* renamed_toolbox;

// Expects the toolbox in lp. A refused name leaves the dialog open for another try; only an
// accepted one or Cancel closes it.
INT_PTR RenameToolboxDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        renamed_toolbox = (Toolbox*)lp;
        SetDlgItemText(dialog, 101, renamed_toolbox->name);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(wp) == IDOK) {
        char name[100] = "";
        GetDlgItemText(dialog, 101, name, sizeof name);
        // Large enough: the fixed words take 67 characters and the name at most 99.
        char text[200];
        if (ToolboxNameExists(name)) {
            snprintf(text, sizeof text,
                     "A Toolbox named %s is already in use. Please choose a different name.", name);
            MessageBox(dialog, text, "Duplicate Name", MB_OK);
        } else if (!name[0]) {
            MessageBox(dialog, "Invalid Name. Please choose a different name.", nullptr, MB_OK);
        } else {
            RenameToolbox(renamed_toolbox, name);
            EndDialog(dialog, 1);
        }
        return TRUE;
    }
    if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

// Set when the size dialog opens and used on OK.
static Toolbox* sized_toolbox;

// An unsigned decimal number of the field, -1 when it is none.
static int ReadSizeField(HWND dialog, int id)
{
    char text[32] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    // At most nine digits, so atoi cannot overflow: 999999999 still fits an int.
    if (!text[0] || strlen(text) > 9) return -1;
    for (const char* p = text; *p; p++)
        if (*p < '0' || *p > '9') return -1;
    return atoi(text);
}

// Expects the toolbox in lp. OK closes the dialog whatever was typed, and a size that is refused
// leaves the toolbox as it was.
INT_PTR EditToolboxDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        sized_toolbox = (Toolbox*)lp;
        SetDlgItemInt(dialog, 101, (UINT)sized_toolbox->buttonWidth, FALSE);
        SetDlgItemInt(dialog, 102, (UINT)sized_toolbox->buttonHeight, FALSE);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(wp) == IDOK) {
        // Text that is no plain number comes back as -1 and so fails the lower limit below.
        int w = ReadSizeField(dialog, 101), h = ReadSizeField(dialog, 102);
        EndDialog(dialog, 1);
        // Sizes below 4 are refused; so are sizes above 256, whose strips
        // the workspace file could not read back.
        if (w >= 4 && h >= 4 && w <= 256 && h <= 256) SetToolboxButtonSize(sized_toolbox, w, h);
        return TRUE;
    }
    if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

// ---- the manager ----

static void DrawListItem(const DRAWITEMSTRUCT* d)
{
    int selected = (d->itemState & ODS_SELECTED) != 0;
    HDC dc = d->hDC;
    // The DC belongs to the list, so its colours and font are kept here and put back at the end.
    COLORREF old_text = SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    COLORREF old_back = SetBkColor(dc, selected ? RGB(0, 0, 0) : RGB(255, 255, 255));
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    RECT r = d->rcItem;
    FillRect(dc, &r, (HBRUSH)GetStockObject(selected ? BLACK_BRUSH : WHITE_BRUSH));
    // An empty list sends item -1, which has no text; only the background and the focus frame are
    // drawn then.
    if ((int)d->itemID >= 0) {
        int len = (int)SendMessage(d->hwndItem, LB_GETTEXTLEN, d->itemID, 0);
        if (len >= 0 && len <= 1000) {
            char name[1001] = "";
            SendMessage(d->hwndItem, LB_GETTEXT, d->itemID, (LPARAM)name);
            // Moves r.left past the mark's column, so it must come before the text. A name that
            // finds no toolbox is drawn without this indent.
            DrawToolboxCheckMark(dc, FindToolbox(name), &r);
            DrawText(dc, name, -1, &r, DT_SINGLELINE);
        }
    }
    if (d->itemState & ODS_FOCUS) {
        RECT f = {d->rcItem.left + 1, d->rcItem.top + 1, d->rcItem.right - 1, d->rcItem.bottom - 1};
        // Four edges one pixel thick that do not overlap: the upright ones start below the top
        // edge and stop above the bottom one. A corner inverted twice would vanish.
        RECT edges[4] = {{f.left, f.top, f.right, f.top + 1},
                         {f.left, f.bottom - 1, f.right, f.bottom},
                         {f.left, f.top + 1, f.left + 1, f.bottom - 1},
                         {f.right - 1, f.top + 1, f.right, f.bottom - 1}};
        for (const RECT& e : edges) InvertRect(dc, &e);
    }
    SelectObject(dc, old_font);
    SetTextColor(dc, old_text);
    SetBkColor(dc, old_back);
}

// Carries out one command of the manager. Closing, creating, importing and a plain list
// notification need no selection and return early; the rest work on the selected toolbox and end
// by updating the buttons.
static void ManagerCommand(HWND dialog, int id, int code)
{
    HWND list = GetDlgItem(dialog, 101);
    // IDOK and IDCANCEL; either way the manager closes, as its changes take effect at once.
    if (id == 1 || id == 2) {
        InvalidateAllToolboxesNoErase();
        EndDialog(dialog, id);
        return;
    }
    if (id == 104) {
        Toolbox* t = CreateToolbox();
        if (t && t->window) {
            ShowWindow(t->window, SW_SHOWNOACTIVATE);
            // A modal dialog disables only its owner window, so the new toolbox is disabled by
            // itself to take no input.
            EnableWindow(t->window, FALSE);
            SendMessage(list, LB_ADDSTRING, 0, (LPARAM)t->name);
        }
        BringWindowToTop(dialog);
        // The new toolbox is placed where the next one goes, which may lie
        // under this dialog: it stays above it, so that it is seen (the
        // dialog keeps the keyboard).
        if (t && t->window)
            SetWindowPos(t->window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        UpdateToolboxesDlgButtons(dialog);
        return;
    }
    if (id == 107) {
        // An import can add, replace or rename toolboxes, so the list is filled anew rather than
        // patched.
        ImportToolboxes(dialog);
        FillToolboxList(list);
        UpdateToolboxesDlgButtons(dialog);
        return;
    }
    // Any list notification but a double click, such as a new selection, only updates the buttons.
    // A double click goes on to case 101.
    if (id == 101 && code != LBN_DBLCLK) {
        UpdateToolboxesDlgButtons(dialog);
        return;
    }
    Toolbox* t = SelectedToolbox(dialog);
    // Every case below uses the window without asking again.
    if (!t || !t->window) {
        UpdateToolboxesDlgButtons(dialog);
        return;
    }
    switch (id) {
    case 101:
        // Toggles the toolbox. The layout follows because a docked toolbox takes room only while
        // visible, and the dialog is raised again because SW_SHOW activates the toolbox.
        ShowWindow(t->window, IsWindowVisible(t->window) ? SW_HIDE : SW_SHOW);
        LayoutMainWindow();
        BringWindowToTop(dialog);
        // The check marks are worked out from the visibility while drawing, so a repaint is enough
        // to correct them.
        InvalidateRect(list, nullptr, TRUE);
        break;
    case 102:
        ShowWindow(t->window, SW_SHOWNOACTIVATE);
        InvalidateRect(list, nullptr, TRUE);
        LayoutMainWindow();
        break;
    case 103:
        ShowWindow(t->window, SW_HIDE);
        InvalidateRect(list, nullptr, TRUE);
        LayoutMainWindow();
        break;
    case 105:
        // Window and picture are touched only if the button could be made.
        if (CreateButton(t)) {
            FitToolboxWindow(t);
            InvalidateRect(t->window, nullptr, TRUE);
        }
        break;
    case 106:
        if (t->dockState != TOOLBOX_FLOATING)
            MessageBox(dialog,
                       "You can only change the button size on a floating toolbox. You can drag "
                       "the toolbox to make it floating, and then change the button size",
                       "Can't change button size", MB_OK);
        else
            DialogBoxParam(AppInstance, "EditToolbox", dialog, EditToolboxDlgProc, (LPARAM)t);
        break;
    case 108: {
        DialogBoxParam(AppInstance, "renametoolbox", dialog, RenameToolboxDlgProc, (LPARAM)t);
        // The entry is a copy of the name, so it is removed and the present name added; after a
        // cancelled rename that is the same name again.
        int sel = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
        if (sel != LB_ERR) SendMessage(list, LB_DELETESTRING, (WPARAM)sel, 0);
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)t->name);
        // Clears the selection, so the update at the end disables the buttons that need one.
        SendMessage(list, LB_SETCURSEL, (WPARAM)-1, 0);
        break;
    }
    case 109: {
        char text[400];
        // The name is cut at 300 characters, so that the question mark still fits into the buffer.
        snprintf(text, sizeof text, "Do you want to delete the toolbox named %.300s?", t->name);
        if (MessageBox(dialog, text, "Delete Toolbox?", MB_YESNO) == IDNO) break;
        int sel = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
        if (sel != LB_ERR) SendMessage(list, LB_DELETESTRING, (WPARAM)sel, 0);
        InvalidateRect(list, nullptr, TRUE);
        // Destroying the window frees the toolbox record too, so t must not be used after this
        // line.
        DestroyWindow(t->window);
        InvalidateAllToolboxesNoErase();
        LayoutMainWindow();
        break;
    }
    default: break;
    }
    UpdateToolboxesDlgButtons(dialog);
}

INT_PTR ToolboxesDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        manager_list = GetDlgItem(dialog, 101);
        FillToolboxList(manager_list);
        UpdateToolboxesDlgButtons(dialog);
        SetFocus(dialog);
        return TRUE;
    // A list with items of fixed height asks for this before WM_INITDIALOG, so nothing set there
    // may be used here. The font is the one DrawListItem draws with.
    case WM_MEASUREITEM:
        ((MEASUREITEMSTRUCT*)lp)->itemHeight =
            (UINT)GetFontHeight((HFONT)GetStockObject(SYSTEM_FONT));
        return TRUE;
    case WM_DRAWITEM:
        DrawListItem((const DRAWITEMSTRUCT*)lp);
        return TRUE;
    // The brush paints the part of the list below the last item, matching the white of unselected
    // items.
    case WM_CTLCOLORLISTBOX: return (INT_PTR)GetStockObject(WHITE_BRUSH);
    case WM_COMMAND: ManagerCommand(dialog, LOWORD(wp), ToolboxHighWord((uint32_t)wp)); return TRUE;
    case WM_DESTROY: manager_list = nullptr; return FALSE;
    default: return FALSE;
    }
}

// Runs the manager and returns once it is closed; the result is 1 whichever way that happened.
int ToolboxCommand(void)
{
    DialogBoxParam(AppInstance, "Toolboxes", MainWindow, ToolboxesDlgProc, 0);
    return 1;
}
