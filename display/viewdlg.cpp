// viewdlg.cpp: the dialogs that tune view navigation (zoom factors, pan and
// rotate steps) and set the field of view of a perspective viewport. Each
// is opened from its menu item, centres itself and shows numbers "%.3lf".
#include "app/startup.h"
#include "display/display.h"

#include <cmath>

#include "platform/dialogs.h"

static const double kPi = 3.141592653589793;

// A typed setting is taken only when it reads as a number above 1e-6.
static int ReadSetting(HWND dlg, int item, double* value)
{
    // A failed read, a NaN or a value not above 1e-6 leaves *value alone, so the caller keeps the
    // setting it had. The negated comparison is what makes a NaN fail.
    double v = 0;
    if (!GetDlgItemDouble(dlg, item, &v) || !(v > 1e-6))
        return 0;
    *value = v;
    return 1;
}

static void Show(HWND dlg, int item, double value)
{
    SetDlgItemPrintf(dlg, item, "%.3lf", value);
}

static int Checked(HWND dlg, int item)
{
    return IsDlgButtonChecked(dlg, item) == BST_CHECKED ? 1 : 0;
}

// Runs one of the settings dialogs: the template registered at each use,
// init fills it, apply reads it back on OK.
struct SettingsDialog {
    void (*init)(HWND dlg);
    void (*apply)(HWND dlg);
};

static INT_PTR SettingsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        // Only WM_INITDIALOG carries the pointer given to DialogBoxParam, so it is kept in the
        // dialog's user slot for the button messages that come later.
        SetWindowLongPtr(dlg, DWLP_USER, LONG_PTR(lp));
        CenterWindow(dlg);
        reinterpret_cast<const SettingsDialog*>(lp)->init(dlg);
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        const auto* d = reinterpret_cast<const SettingsDialog*>(GetWindowLongPtr(dlg, DWLP_USER));
        if (LOWORD(wp) == IDOK && d)
            d->apply(dlg);
        // Esc and the close box also arrive as IDCANCEL, so they end with 0 and change no setting.
        EndDialog(dlg, LOWORD(wp) == IDOK ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

static int RunSettingsDialog(const char* name, const ZkDialogDef* def, const SettingsDialog* d)
{
    // The template must be registered under this name before DialogBoxParam looks it up. The call
    // is modal, so d has to live only until it returns. The result is 1 for OK alone; Cancel or a
    // dialog that can't be created gives another value.
    ZkRegisterDialogResource(name, def);
    return int(DialogBoxParam(AppInstance, name, MainWindow, SettingsProc, LPARAM(d)));
}

#define EDIT(id, x, y) {"edit", id, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, x, y, 50, 12, 0}
#define LABEL(text, x, y, w) {"static", IDC_STATIC, text, 0, x, y + 2, w, 10, 0}
#define CHECK(id, text, x, y, w) {"button", id, text, BS_AUTOCHECKBOX | WS_TABSTOP, x, y, w, 12, 0}
// A nonzero group starts a new set; checking one button clears the others up to the next WS_GROUP
// control. The first button of a set passes 1, the rest 0.
#define RADIO(id, text, x, y, w, group)                                                        \
    {"button", id, text, BS_AUTORADIOBUTTON | WS_TABSTOP | (group ? WS_GROUP : 0), x, y, w, 12, 0}
#define OKCANCEL(x, y)                                                                         \
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, x, y, 50, 14, 0},                    \
        {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, x + 60, y, 50, 14, 0}
// items must be the array itself, as sizeof on a pointer would give a wrong count. The position is
// 0, 0 because SettingsProc centres the window.
#define DIALOG(caption, cx, cy, items)                                                         \
    {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, caption, 0, 0, cx, cy, nullptr, 0,    \
     items, int(sizeof items / sizeof items[0]), 0}

// ---- zoom ----

static const ZkDialogItemDef zoom_items[] = {
    LABEL("Zoom In:", 7, 7, 110), EDIT(101, 125, 7),
    LABEL("Zoom Out:", 7, 24, 110), EDIT(102, 125, 24),
    CHECK(103, "Zoom Out = 1 / Zoom In", 7, 41, 160),
    LABEL("Zoom Extents Border:", 7, 58, 110), EDIT(104, 125, 58),
    LABEL("Zoom Extents Perspective Border:", 7, 75, 115), EDIT(105, 125, 75),
    OKCANCEL(35, 96),
};
static const ZkDialogDef zoom_dialog = DIALOG("Change Zoom Parameters", 184, 118, zoom_items);

static void ZoomInit(HWND dlg)
{
    Show(dlg, 101, ZoomInFactor);
    Show(dlg, 102, ZoomOutFactor);
    CheckDlgButton(dlg, 103, ZoomOutIsInverse ? BST_CHECKED : BST_UNCHECKED);
    Show(dlg, 104, ZoomExtentsBorder);
    Show(dlg, 105, ZoomExtentsPerspBorder);
}

// A border below 1e-6 switches its scaling off.
static void ReadBorder(HWND dlg, int item, double* border)
{
    // Unlike ReadSetting, this takes small and negative numbers and turns them into 0: typing 0 or
    // -2 stores 0, typing 1.1 stores 1.1.
    GetDlgItemDouble(dlg, item, border);
    if (*border < 1e-6)
        *border = 0;
}

static void ZoomApply(HWND dlg)
{
    ReadSetting(dlg, 101, &ZoomInFactor);
    // On bad input ReadSetting keeps the old factor, which could itself be too small, so it is
    // reset before the division below.
    if (ZoomInFactor < 1e-6)
        ZoomInFactor = 0.9;
    ZoomOutIsInverse = Checked(dlg, 103);
    // With the box checked the typed zoom-out value is ignored: a zoom-in factor of 0.8 gives 1 /
    // 0.8 = 1.25, so a step in and a step out restore the size.
    if (ZoomOutIsInverse)
        ZoomOutFactor = 1.0 / ZoomInFactor;
    else
        ReadSetting(dlg, 102, &ZoomOutFactor);
    ReadBorder(dlg, 104, &ZoomExtentsBorder);
    ReadBorder(dlg, 105, &ZoomExtentsPerspBorder);
}

int ZoomSettingsDialog()
{
    static const SettingsDialog d = {ZoomInit, ZoomApply};
    return RunSettingsDialog("zoomset", &zoom_dialog, &d);
}

// ---- pan ----

static const ZkDialogItemDef pan_items[] = {
    RADIO(101, "Absolute:", 7, 7, 90, 1), EDIT(103, 105, 7),
    RADIO(102, "Relative Factor:", 7, 24, 90, 0), EDIT(104, 105, 24),
    CHECK(105, "Reverse Action", 7, 41, 120),
    OKCANCEL(25, 62),
};
static const ZkDialogDef pan_dialog = DIALOG("Change Pan Parameters", 164, 84, pan_items);

static void PanInit(HWND dlg)
{
    CheckDlgButton(dlg, PanMode == 1 ? 101 : 102, BST_CHECKED);
    Show(dlg, 103, PanDistance);
    Show(dlg, 104, PanFactor);
    CheckDlgButton(dlg, 105, PanReverse ? BST_CHECKED : BST_UNCHECKED);
}

static void PanApply(HWND dlg)
{
    // Checked gives 1 for the absolute button and 0 otherwise, which are the PanMode values, so
    // the relative button needs no read. Both numbers are stored whichever mode is chosen.
    PanMode = Checked(dlg, 101);
    ReadSetting(dlg, 103, &PanDistance);
    ReadSetting(dlg, 104, &PanFactor);
    PanReverse = Checked(dlg, 105);
}

int PanSettingsDialog()
{
    static const SettingsDialog d = {PanInit, PanApply};
    return RunSettingsDialog("panset", &pan_dialog, &d);
}

// ---- rotate ----

static const ZkDialogItemDef rotate_items[] = {
    RADIO(101, "Absolute:", 7, 7, 90, 1), EDIT(103, 105, 7), LABEL("Degrees", 160, 7, 40),
    RADIO(102, "Divisions of a circle:  1 / ", 7, 24, 98, 0), EDIT(104, 105, 24),
    LABEL("of a circle", 160, 24, 40),
    CHECK(105, "Reverse Action", 7, 41, 120),
    CHECK(106, "Stop At Poles", 7, 56, 120),
    RADIO(107, "Rotate around world axes", 7, 73, 150, 1),
    RADIO(108, "Rotate relative to current view", 7, 88, 150, 0),
    OKCANCEL(45, 108),
};
static const ZkDialogDef rotate_dialog = DIALOG("Change Rotate Parameters", 210, 130, rotate_items);

static void RotateInit(HWND dlg)
{
    CheckDlgButton(dlg, RotateMode == 1 ? 101 : 102, BST_CHECKED);
    // The step is kept in radians but edited in degrees: pi / 36 shows as 5.000.
    Show(dlg, 103, RotateStep * 180 / kPi);
    Show(dlg, 104, RotateDivisions);
    CheckDlgButton(dlg, 105, RotateReverse ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, 106, RotateStopAtPoles ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, RotateAbout ? 108 : 107, BST_CHECKED);
}

static void RotateApply(HWND dlg)
{
    RotateMode = Checked(dlg, 101);
    double degrees;
    if (ReadSetting(dlg, 103, &degrees))
        RotateStep = degrees * kPi / 180;
    // The step is a whole part of a circle: at least one, and few enough
    // that a step still turns the view.
    double divisions;
    // The fraction is dropped, so 7.9 becomes 7. The lower bound is tested before the cast because
    // 0.5 would become 0 divisions.
    if (ReadSetting(dlg, 104, &divisions) && divisions >= 1 && divisions <= 1e6)
        RotateDivisions = int(divisions);
    RotateReverse = Checked(dlg, 105);
    RotateStopAtPoles = Checked(dlg, 106);
    RotateAbout = Checked(dlg, 107) ? 0 : 1;
}

int RotateSettingsDialog()
{
    static const SettingsDialog d = {RotateInit, RotateApply};
    return RunSettingsDialog("rotateset", &rotate_dialog, &d);
}

// ---- field of view ----

static const ZkDialogItemDef fov_items[] = {
    LABEL("Current FOV in mm:", 7, 7, 100), {"static", 101, "", 0, 110, 9, 60, 10, 0},
    LABEL("Current angular FOV:", 7, 21, 100), {"static", 102, "", 0, 110, 23, 60, 10, 0},
    LABEL("Current Viewplane Size:", 7, 35, 100), {"static", 103, "", 0, 110, 37, 60, 10, 0},
    {"button", 105, "Specific mm:", BS_AUTORADIOBUTTON | WS_GROUP | WS_DISABLED, 7, 55, 95, 12,
     0},
    {"edit", 108, "", ES_AUTOHSCROLL | WS_BORDER | WS_DISABLED, 110, 55, 50, 12, 0},
    RADIO(106, "Angle:", 7, 72, 95, 0), EDIT(109, 110, 72),
    RADIO(107, "Viewplane Size:", 7, 89, 95, 0), EDIT(110, 110, 89),
    OKCANCEL(30, 110),
};
static const ZkDialogDef fov_dialog = DIALOG("Set Perspective Field of View", 180, 132, fov_items);

static void FovInit(HWND dlg)
{
    // The viewplane size is the tangent of half the field of view, so this is the half angle in
    // degrees: 0.12 shows as 6.843.
    Show(dlg, 102, std::atan(ActiveViewport->viewplanesize) * 57.29577951308232);
    Show(dlg, 103, ActiveViewport->viewplanesize);
}

static void FovApply(HWND dlg)
{
    Viewport* vp = ActiveViewport;
    double v;
    // Nothing changes unless Angle or Viewplane Size is checked and its number passes. The view is
    // pushed only then, just before the change, so a rejected entry adds no undo step.
    if (Checked(dlg, 106)) {
        // The half angle must stay below 90 degrees, where the tangent has no finite value; 45
        // gives a viewplane size of 1.
        if (GetDlgItemDouble(dlg, 109, &v) && v > 1e-6 && v < 90) {
            PushViewUndo(vp);
            vp->viewplanesize = std::tan(v * 0.017453292519943295);
        }
    } else if (Checked(dlg, 107)) {
        if (ReadSetting(dlg, 110, &v) && IsSaneViewSize(v)) {
            PushViewUndo(vp);
            vp->viewplanesize = v;
        }
    }
}

int FieldOfViewDialog()
{
    // FovInit and FovApply use ActiveViewport without a test and treat its viewplane size as a
    // tangent, which holds only in perspective.
    if (!ActiveViewport || ActiveViewport->projection != PERSPECTIVE)
        return 0;
    static const SettingsDialog d = {FovInit, FovApply};
    if (RunSettingsDialog("fov", &fov_dialog, &d) != 1)
        return 0;
    RegenViewport(ActiveViewport);
    return 1;
}
