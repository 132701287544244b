// printdlg.cpp: the print and print set-up dialogs of the file printer.
// The printer's settings are the file to print to and the resolution;
// the print dialog adds the copies and the range (all, selection, pages).
// The program may give its own template for the print dialog
// (PD_ENABLEPRINTTEMPLATE) holding the same control ids; headless both
// are answered as any dialog is ("file = out.ps", "dpi = 600", "copies = 2",
// "1057 = 1", then "OK").
#include "platform/dialogs.h"
#include "platform/gdi_private.h"
#include "platform/system.h"
#include "platform/win.h"
#include "platform/winpriv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

// The block behind hDevMode.
struct ZkPrinterSettings {
    // CurrentSettings ends it with a zero byte when reading it back, whatever the block held.
    char file[ZK_PRINTER_PATH];
    // Taken from a block only within ZK_PRINTER_MIN_DPI to ZK_PRINTER_MAX_DPI; otherwise 300 is
    // used.
    int dpi;
};

// Contents of the hDevNames block, written with its terminating zero.
static const char kDevNames[] = "File printer";

// The first four entries, file and resolution, also serve the set-up dialog, which takes them by
// count. Keep them first and in this order.
static const ZkDialogItemDef print_items[] = {
    {"static", IDC_STATIC, "File:", 0, 8, 10, 40, 10, 0},
    {"edit", zk_prn_file, nullptr, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 8, 150, 12, 0},
    {"static", IDC_STATIC, "Dpi:", 0, 8, 26, 40, 10, 0},
    {"edit", zk_prn_dpi, nullptr, WS_BORDER | WS_TABSTOP, 50, 24, 40, 12, 0},
    {"static", IDC_STATIC, "&Copies:", 0, 8, 42, 40, 10, 0},
    {"edit", edt3, nullptr, WS_BORDER | WS_TABSTOP, 50, 40, 40, 12, 0},
    {"button", rad1, "&All", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 8, 60, 80, 10, 0},
    {"button", rad2, "S&election", BS_AUTORADIOBUTTON, 8, 72, 80, 10, 0},
    {"button", rad3, "&Pages", BS_AUTORADIOBUTTON, 8, 84, 80, 10, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 8, 102, 50, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 66, 102, 50, 14, 0},
};
static const ZkDialogDef print_dialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "Print", 0, 0, 210, 124, nullptr, 0,
    print_items, int(sizeof print_items / sizeof print_items[0]), 0};
// The set-up dialog: the printer's settings only.
static const ZkDialogDef setup_dialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "Print Setup", 0, 0, 210, 124, nullptr, 0,
    print_items, 4, 0};
// Follow the four shared entries in the set-up dialog, placed higher because the copies and range
// rows are not there.
static const ZkDialogItemDef setup_buttons[] = {
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 8, 44, 50, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 66, 44, 50, 14, 0},
};

// PrintProc finds its request here, since the dialogs are opened with a parameter of 0. While
// set-up runs from the print dialog it points to the set-up request instead.
static PRINTDLG* request;  // the dialog open now (one at a time)

// Starts from no file and 300 dpi, and takes over what the caller's hDevMode block validly holds.
static ZkPrinterSettings CurrentSettings(const PRINTDLG* pd)
{
    ZkPrinterSettings s = {};
    s.dpi = 300;
    if (pd->hDevMode) {
        const ZkPrinterSettings* kept = (const ZkPrinterSettings*)GlobalLock(pd->hDevMode);
        // The block comes from the caller, so one too small for the structure is ignored rather
        // than read past its end.
        if (kept && GlobalSize(pd->hDevMode) >= sizeof(ZkPrinterSettings)) {
            std::memcpy(s.file, kept->file, sizeof s.file);
            s.file[sizeof s.file - 1] = 0;
            if (kept->dpi >= ZK_PRINTER_MIN_DPI && kept->dpi <= ZK_PRINTER_MAX_DPI)
                s.dpi = kept->dpi;
        }
        // The lock may have succeeded on a block that was too small, so unlocking depends on the
        // lock alone.
        if (kept)
            GlobalUnlock(pd->hDevMode);
    }
    return s;
}

// Keeps the settings in the request's blocks, made when missing.
static bool KeepSettings(PRINTDLG* pd, const ZkPrinterSettings& s)
{
    // A block too small for the settings is replaced, so pd->hDevMode may change here; copies of
    // the old handle must be refreshed.
    if (pd->hDevMode && GlobalSize(pd->hDevMode) < sizeof(ZkPrinterSettings)) {
        GlobalFree(pd->hDevMode);
        pd->hDevMode = nullptr;
    }
    if (!pd->hDevMode)
        pd->hDevMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ZkPrinterSettings));
    if (!pd->hDevNames)
        pd->hDevNames = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof kDevNames);
    void* mode = pd->hDevMode ? GlobalLock(pd->hDevMode) : nullptr;
    void* names = pd->hDevNames ? GlobalLock(pd->hDevNames) : nullptr;
    if (mode)
        std::memcpy(mode, &s, sizeof s);
    // Unlike the settings block, a names block that is too small is kept and left unwritten.
    if (names && GlobalSize(pd->hDevNames) >= sizeof kDevNames)
        std::memcpy(names, kDevNames, sizeof kDevNames);
    if (mode) GlobalUnlock(pd->hDevMode);
    if (names) GlobalUnlock(pd->hDevNames);
    // Only the settings decide success; failing to get a names block is not an error.
    return mode != nullptr;
}

// Reads a whole number from lo to hi out of a control. On failure *out is untouched, so callers
// can preset a value to fall back on.
static bool ReadNumber(HWND dlg, int id, int lo, int hi, int* out)
{
    char text[64] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    long v;
    char rest;
    // The extra %c catches trailing text: "600" and "600 " convert one value, "600x" converts two
    // and is refused, and an empty field converts none.
    if (std::sscanf(text, "%ld %c", &v, &rest) != 1 || v < lo || v > hi)
        return false;
    *out = (int)v;
    return true;
}

// The resolutions the print quality list offers.
static const int kQualities[] = {1200, 600, 300, 150, 72};

static void ShowSettings(HWND dlg, const ZkPrinterSettings& s)
{
    SetDlgItemText(dlg, zk_prn_file, s.file);
    SetDlgItemInt(dlg, zk_prn_dpi, (UINT)s.dpi, FALSE);
    HWND quality = GetDlgItem(dlg, cmb1);
    // The quality list exists only in a template that provides it; the built-in dialogs show just
    // the edit fields.
    if (!quality)
        return;
    // Stays -1 for a resolution not in the list, such as 400, which clears the selection instead
    // of showing a wrong one.
    int chosen = -1;
    for (int i = 0; i < (int)(sizeof kQualities / sizeof kQualities[0]); i++)
        if (kQualities[i] == s.dpi)
            chosen = i;
    SendMessage(quality, CB_SETCURSEL, (WPARAM)chosen, 0);
}

// Does nothing when the dialog has no such control, as the program's template may leave it out.
static void CheckBox(HWND dlg, int id, bool on)
{
    if (GetDlgItem(dlg, id))
        CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED);
}

// Declared early because RunSetupFromPrint opens a dialog with PrintProc, which in turn calls
// RunSetupFromPrint.
static INT_PTR PrintProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// "&Setup...": the set-up dialog on the settings the print dialog shows;
// what it returns is kept and shown.
static void RunSetupFromPrint(HWND dlg, PRINTDLG* pd)
{
    ZkPrinterSettings s = CurrentSettings(pd);
    // What is typed now replaces the kept values, so edits not yet confirmed reach the set-up
    // dialog. A resolution that does not parse leaves the kept one.
    GetDlgItemText(dlg, zk_prn_file, s.file, sizeof s.file);
    ReadNumber(dlg, zk_prn_dpi, ZK_PRINTER_MIN_DPI, ZK_PRINTER_MAX_DPI, &s.dpi);
    // Must come before the handles are copied to setup: it may make or replace the blocks, and the
    // set-up dialog reads its values from them.
    KeepSettings(pd, s);
    PRINTDLG setup = {};
    setup.lStructSize = sizeof setup;
    setup.hwndOwner = dlg;
    setup.hDevMode = pd->hDevMode;
    setup.hDevNames = pd->hDevNames;
    setup.Flags = PD_PRINTSETUP;
    request = &setup;
    const INT_PTR r = DialogBoxParam(nullptr, "ZkPrintSetupDialog", dlg, PrintProc, 0);
    // Put back before anything else, so that the print dialog's next messages act on its own
    // request and not on the local one.
    request = pd;
    // Taken back whatever the result, because the set-up dialog may have replaced a block and
    // freed the old one.
    pd->hDevMode = setup.hDevMode;
    pd->hDevNames = setup.hDevNames;
    if (r == IDOK)
        ShowSettings(dlg, CurrentSettings(pd));
}

// Where the common dialogs open: centred on the window that owns them (the
// main window, over the views), inside the work area; on the work area's
// middle when the owner is not to be seen. Done before the program's hook
// sees the dialog, so the hook may place it elsewhere.
static void CentreOnOwner(HWND dlg)
{
    const RECT area = ZkWorkArea();
    // The work area stands in for the owner until a visible, not minimized owner is found.
    RECT d, o = area;
    GetWindowRect(dlg, &d);
    const HWND owner = GetWindow(dlg, GW_OWNER);
    if (owner && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &o);
    const LONG w = d.right - d.left, h = d.bottom - d.top;
    LONG x = o.left + (o.right - o.left - w) / 2, y = o.top + (o.bottom - o.top - h) / 2;
    // Limited on the far side first and the near side last, so a dialog larger than the area still
    // shows its top left corner. With an area from 0 to 1000, an owner from 900 to 1100 and a
    // width of 300, x is 850 and becomes 700.
    x = std::max(area.left, std::min(x, area.right - w));
    y = std::max(area.top, std::min(y, area.bottom - h));
    SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Serves both dialogs, telling them apart by PD_PRINTSETUP. The settings part is common; copies,
// range, check boxes, the quality list and the hook belong to the print dialog only.
static INT_PTR PrintProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    PRINTDLG* pd = request;
    if (!pd)
        return FALSE;
    const bool setup = (pd->Flags & PD_PRINTSETUP) != 0;
    const LPOFNHOOKPROC hook =
        !setup && (pd->Flags & PD_ENABLEPRINTHOOK) ? pd->lpfnPrintHook : nullptr;
    // The hook sees messages first and a nonzero answer ends their handling. WM_INITDIALOG is held
    // back until the controls below are filled.
    if (hook && msg != WM_INITDIALOG && hook(dlg, msg, wp, lp))
        return TRUE;
    if (msg == WM_INITDIALOG) {
        CentreOnOwner(dlg);
        if (!setup) {
            if (HWND quality = GetDlgItem(dlg, cmb1))
                for (int q : kQualities)
                    SendMessage(quality, CB_ADDSTRING, 0, (LPARAM)(std::to_string(q) + " dpi").c_str());
        }
        // After the list is filled, since a row can be selected only once it exists.
        ShowSettings(dlg, CurrentSettings(pd));
        if (!setup) {
            CheckBox(dlg, chx1, (pd->Flags & PD_PRINTTOFILE) != 0);
            CheckBox(dlg, chx2, (pd->Flags & PD_COLLATE) != 0);
            for (int id : {edt1, edt2})
                if (GetDlgItem(dlg, id)) {
                    SetDlgItemInt(dlg, id, id == edt1 ? pd->nFromPage : pd->nToPage, FALSE);
                    if (pd->Flags & PD_NOPAGENUMS)
                        EnableWindow(GetDlgItem(dlg, id), FALSE);
                }
            // With no hook to answer it, the help button would do nothing.
            if (GetDlgItem(dlg, pshHelp) && !hook)
                EnableWindow(GetDlgItem(dlg, pshHelp), FALSE);
        }
        // The hook gets the request as lParam here, so it can change it before the copies and
        // range are shown.
        if (hook)
            hook(dlg, msg, wp, (LPARAM)pd);
        if (!setup) {
            // Read after the hook ran, so its changes to pd count. A count of 0 is shown as 1.
            SetDlgItemInt(dlg, edt3, pd->nCopies ? pd->nCopies : 1, FALSE);
            // Selection wins if both range flags are set; with neither, all pages are chosen.
            const int range = (pd->Flags & PD_SELECTION) ? rad2 : (pd->Flags & PD_PAGENUMS) ? rad3 : rad1;
            CheckRadioButton(dlg, rad1, rad3, range);
            if ((pd->Flags & PD_NOPAGENUMS) && GetDlgItem(dlg, rad3))
                EnableWindow(GetDlgItem(dlg, rad3), FALSE);
            if ((pd->Flags & PD_NOSELECTION) && GetDlgItem(dlg, rad2))
                EnableWindow(GetDlgItem(dlg, rad2), FALSE);
        }
        return TRUE;
    }
    if (msg != WM_COMMAND)
        return FALSE;
    if (!setup && LOWORD(wp) == psh1) {
        RunSetupFromPrint(dlg, pd);
        return TRUE;
    }
    // The choice is only copied into the resolution field. OK reads that field, so typing another
    // value afterwards still works.
    if (!setup && LOWORD(wp) == cmb1 && HIWORD(wp) == CBN_SELCHANGE) {
        const int i = (int)SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0);
        // No selection gives a negative index, which must not reach the array.
        if (i >= 0 && i < (int)(sizeof kQualities / sizeof kQualities[0]))
            SetDlgItemInt(dlg, zk_prn_dpi, (UINT)kQualities[i], FALSE);
        return TRUE;
    }
    if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    if (LOWORD(wp) != IDOK)
        return FALSE;
    // Everything is checked before pd is written. A bad entry shows a message and returns with the
    // dialog still open, so the user can correct it.
    ZkPrinterSettings s = {};
    GetDlgItemText(dlg, zk_prn_file, s.file, sizeof s.file);
    if (!s.file[0]) {
        MessageBox(dlg, "Enter the name of the file to print to.", "Print", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    if (!ReadNumber(dlg, zk_prn_dpi, ZK_PRINTER_MIN_DPI, ZK_PRINTER_MAX_DPI, &s.dpi)) {
        char text[96];
        std::snprintf(text, sizeof text, "The resolution must be a whole number from %d to %d.",
                      ZK_PRINTER_MIN_DPI, ZK_PRINTER_MAX_DPI);
        MessageBox(dlg, text, "Print", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    int copies = 1;
    // The set-up dialog has no copies field, so the test is skipped there.
    if (!setup && !ReadNumber(dlg, edt3, 1, 999, &copies)) {
        MessageBox(dlg, "The number of copies must be a whole number from 1 to 999.", "Print",
                   MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    // Without a block to hold the settings the dialog ends as if cancelled.
    if (!KeepSettings(pd, s)) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    if (!setup) {
        pd->nCopies = (WORD)copies;
        // Result bits are cleared first, so a flag set on entry does not survive a control that is
        // now off.
        pd->Flags &= ~(DWORD)(PD_SELECTION | PD_PAGENUMS | PD_PRINTTOFILE | PD_COLLATE);
        if (GetDlgItem(dlg, chx1) && IsDlgButtonChecked(dlg, chx1) == BST_CHECKED)
            pd->Flags |= PD_PRINTTOFILE;
        if (GetDlgItem(dlg, chx2) && IsDlgButtonChecked(dlg, chx2) == BST_CHECKED)
            pd->Flags |= PD_COLLATE;
        if (IsDlgButtonChecked(dlg, rad2) == BST_CHECKED)
            pd->Flags |= PD_SELECTION;
        else if (IsDlgButtonChecked(dlg, rad3) == BST_CHECKED)
            pd->Flags |= PD_PAGENUMS;
        // The DC is made from the values just read; ZkPrintDialog deletes it again if the dialog
        // does not end with IDOK.
        if (pd->Flags & PD_RETURNDC)
            pd->hDC = ZkCreatePrinterDC(s.file, s.dpi);
    }
    EndDialog(dlg, IDOK);
    return TRUE;
}

// FALSE with *error left at 0 means the user cancelled; a nonzero code means the request failed.
BOOL ZkPrintDialog(PRINTDLG* pd, DWORD* error)
{
    *error = 0;
    // A second request, for example from the hook of an open dialog, is refused because request
    // can serve only one caller.
    if (request) {
        *error = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Cleared so that the clean-up at the end can meet only a DC made during this call, never a
    // stale handle from the caller.
    pd->hDC = nullptr;
    // Answers from the settings in hDevMode without opening a dialog, and fails when they name no
    // file.
    if (pd->Flags & PD_RETURNDEFAULT) {
        // The file printer's default is the one its settings name, if any.
        const ZkPrinterSettings s = CurrentSettings(pd);
        if (!s.file[0]) {
            *error = PDERR_NODEFAULTPRN;
            return FALSE;
        }
        if (pd->Flags & PD_RETURNDC)
            pd->hDC = ZkCreatePrinterDC(s.file, s.dpi);
        return TRUE;
    }
    static bool registered = false;
    // Done on the first call that opens a dialog; both templates are registered together, since
    // the print dialog can open set-up itself.
    if (!registered) {
        registered = true;
        ZkRegisterDialogResource("ZkPrintDialog", &print_dialog);
        ZkDialogItemDef items[6];
        // Joins the 4 shared entries and the 2 buttons into 6, and lowers the height from 124 to
        // 66, which fits buttons ending at 44 + 14 = 58.
        std::memcpy(items, print_items, 4 * sizeof items[0]);
        std::memcpy(items + 4, setup_buttons, sizeof setup_buttons);
        ZkDialogDef def = setup_dialog;
        def.items = items;
        def.count = 6;
        def.cy = 66;
        ZkRegisterDialogResource("ZkPrintSetupDialog", &def);
    }
    // The program's template applies to the print dialog only, and only with both the flag and a
    // name; otherwise the built-in one is used.
    const bool own = !(pd->Flags & PD_PRINTSETUP) && (pd->Flags & PD_ENABLEPRINTTEMPLATE) &&
                     pd->lpPrintTemplateName;
    const char* name = (pd->Flags & PD_PRINTSETUP) ? "ZkPrintSetupDialog"
                       : own                        ? pd->lpPrintTemplateName
                                                    : "ZkPrintDialog";
    request = pd;
    const INT_PTR r = DialogBoxParam(own ? pd->hInstance : nullptr, name, pd->hwndOwner, PrintProc, 0);
    request = nullptr;
    // -1 means the dialog could not be opened, unlike a cancel.
    if (r == -1)
        *error = CDERR_INITIALIZATION;
    if (r != IDOK && pd->hDC) {
        DeleteDC(pd->hDC);
        pd->hDC = nullptr;
    }
    return r == IDOK ? TRUE : FALSE;
}
