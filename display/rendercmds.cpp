// rendercmds.cpp: the render settings' commands: the "render" options
// dialog, the bump factor and the three switches for lines drawn into full
// renderings.
#include "app/command.h"
#include "app/startup.h"
#include "display/display.h"
#include "display/render.h"

#include <cstdio>

#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"

#define EDIT(id, x, y) {"edit", id, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, x, y, 40, 12, 0}
#define LABEL(text, x, y, w) {"static", IDC_STATIC, text, 0, x, y + 2, w, 10, 0}
#define GROUP(text, x, y, w, h) {"button", IDC_STATIC, text, BS_GROUPBOX, x, y, w, h, 0}
#define RADIO(id, text, x, y, w, group)                                                        \
    {"button", id, text, BS_AUTORADIOBUTTON | WS_TABSTOP | (group ? WS_GROUP : 0), x, y, w, 12, 0}

static const ZkDialogItemDef render_items[] = {
    GROUP("Quantize Method", 4, 4, 70, 40),
    RADIO(104, "Color", 8, 14, 60, 1),
    RADIO(105, "Grays", 8, 28, 60, 0),
    GROUP("AntiAlias", 4, 46, 70, 52),
    RADIO(106, "None", 8, 56, 60, 1),
    RADIO(107, "Medium", 8, 70, 60, 0),
    RADIO(108, "High", 8, 84, 60, 0),
    GROUP("Resolution", 78, 4, 146, 56),
    RADIO(109, "Use Viewport Resolution", 82, 14, 130, 1),
    RADIO(110, "Custom:", 82, 28, 50, 0),
    LABEL("x", 82, 43, 8), EDIT(111, 92, 43),
    LABEL("y", 136, 43, 8), EDIT(112, 146, 43),
    {"button", 101, "Render Backfaces", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 4, 102, 80, 12, 0},
    GROUP("Background", 4, 116, 70, 30),
    {"button", 103, "", BS_OWNERDRAW | WS_TABSTOP, 8, 126, 60, 14, 0},
    GROUP("Shadows", 78, 62, 146, 52),
    RADIO(113, "No Shadows", 82, 72, 60, 1),
    RADIO(114, "Normal", 82, 86, 60, 0),
    RADIO(115, "Best", 82, 100, 60, 0),
    LABEL("Map Size", 146, 72, 34), EDIT(116, 182, 72),
    LABEL("Offset", 146, 88, 34), EDIT(117, 182, 88),
    GROUP("Ambient", 78, 116, 70, 30),
    {"button", 120, "", BS_OWNERDRAW | WS_TABSTOP, 82, 126, 60, 14, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 156, 118, 30, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 190, 118, 34, 14, 0},
};
static const ZkDialogDef render_dialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                          "Rendering Options", 56, 32, 228, 151, "MS Sans Serif",
                                          8, render_items,
                                          int(sizeof render_items / sizeof render_items[0]), 0};

// The colours the dialog's two buttons show until OK copies them back.
static ColorRGB WorkingBackground, WorkingAmbient;

static bool checked(HWND dlg, int id)
{
    return IsDlgButtonChecked(dlg, id) == BST_CHECKED;
}

static void show_unsigned(HWND dlg, int id, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(static_cast<uint32_t>(value)));
    SetDlgItemText(dlg, id, text);
}

// The field's number when it reads as exactly one; else the old value stays.
static void read_long(HWND dlg, int id, int* value)
{
    char text[2500] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    long v = 0;
    if (std::sscanf(text, "%ld", &v) == 1)
        *value = static_cast<int>(v);
}

static void read_double(HWND dlg, int id, double* value)
{
    char text[2500] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    double v = 0;
    if (std::sscanf(text, "%lf", &v) == 1)
        *value = v;
}

static void render_init(HWND dlg)
{
    CenterWindow(dlg);
    CheckDlgButton(dlg, 101, CullBackFaces == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, RenderGrays ? 105 : 104, BST_CHECKED);
    RenderAntiAlias = RenderAntiAlias < 0 ? 0 : (RenderAntiAlias > 2 ? 2 : RenderAntiAlias);
    CheckDlgButton(dlg, 106 + RenderAntiAlias, BST_CHECKED);
    CheckDlgButton(dlg, RenderUseViewportSize ? 109 : 110, BST_CHECKED);
    show_unsigned(dlg, 111, RenderWidth);
    show_unsigned(dlg, 112, RenderHeight);
    show_unsigned(dlg, 116, ShadowMapSize);
    SetDlgItemPrintf(dlg, 117, "%.3lf", ShadowOffset);
    WorkingBackground = RenderBackground;
    WorkingAmbient = RenderAmbient;
    if (RenderShadows >= 0 && RenderShadows <= 2)
        CheckDlgButton(dlg, 113 + RenderShadows, BST_CHECKED);
}

static void render_apply(HWND dlg)
{
    CullBackFaces = checked(dlg, 101) ? 0 : 1;
    RenderGrays = checked(dlg, 104) ? 0 : 1;
    for (int k = 0; k < 3; k++) {
        if (checked(dlg, 106 + k))
            RenderAntiAlias = k;
        if (checked(dlg, 113 + k))
            RenderShadows = k;
    }
    RenderUseViewportSize = checked(dlg, 109) ? 1 : 0;
    read_long(dlg, 111, &RenderWidth);
    read_long(dlg, 112, &RenderHeight);
    read_long(dlg, 116, &ShadowMapSize);
    read_double(dlg, 117, &ShadowOffset);
    RenderBackground = WorkingBackground;
    RenderAmbient = WorkingAmbient;
}

static INT_PTR RenderOptionsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        render_init(dlg);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        if (id == IDOK || id == IDCANCEL) {
            if (id == IDOK)
                render_apply(dlg);
            EndDialog(dlg, id == IDOK ? 1 : 0);
            return TRUE;
        }
        if ((id == 103 || id == 120) && HIWORD(wp) == 0) {
            ColorRGB* c = id == 103 ? &WorkingBackground : &WorkingAmbient;
            ColorRGB n = *c;
            if (ChooseColorRGB(dlg, &n.red, &n.green, &n.blue)) {
                *c = n;
                InvalidateRect(GetDlgItem(dlg, id), nullptr, TRUE);
            }
            return TRUE;
        }
        return FALSE;
    }
    case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (d->CtlID != 103 && d->CtlID != 120)
            return FALSE;
        DrawColorButton(d, PickerPalette, d->CtlID == 103 ? WorkingBackground : WorkingAmbient);
        return TRUE;
    }
    case WM_QUERYNEWPALETTE:
        return RealizeDialogPalette(dlg, PickerPalette);
    case WM_PALETTECHANGED:
        DialogPaletteChanged(dlg, HWND(wp));
        return TRUE;
    default:
        return FALSE;
    }
}

int RenderOptionsCommand()
{
    ZkRegisterDialogResource("render", &render_dialog);
    DialogBoxParam(AppInstance, "render", MainWindow, RenderOptionsProc, 0);
    return 1;
}

int SetBumpFactorCommand()
{
    double value = BumpFactor;
    if (GetNumber("Bump Factor", 1, &value) < 0)
        return 0;
    BumpFactor = value;
    return 1;
}

static int toggle(int* flag, const char* name)
{
    *flag = 1 - *flag;
    ConsolePrint("%s Rendering is now %s", name, *flag ? "On" : "Off");
    return 1;
}

int RenderCurvesCommand()
{
    return toggle(&CurveRenderingOn, "Curve");
}

int RenderEdgesCommand()
{
    return toggle(&EdgeRenderingOn, "Edge");
}

int RenderNKEdgesCommand()
{
    return toggle(&NkEdgeRenderingOn, "NK Edge");
}
