// colordlg.cpp: the program's colour chooser: the named colours of
// "colors.txt", and the modal dialog combining their list, the colour
// wheel, six number fields (hue, saturation, value, red, green, blue) and a
// swatch of the current colour; "testcolor" opens it for trying.
#include "app/startup.h"
#include "app/text.h"
#include "display/display.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Lets the user pick a colour from a list of named ones, a colour wheel or typed numbers, inside a
// modal dialog. While the dialog is open the wheel holds the current colour: list and fields write
// to it, and it reports mouse changes back through UpdateColorFields. Accepting copies the wheel's
// colour into the shared Dlg record, from which RunColorDialog hands it to the caller. The named
// colours must be read before the dialog opens for its list to have rows, and row numbers serve as
// indices into them.
List NamedColors;

static const double kPi = 3.14159265358979323846;

// The six field numbers must stay consecutive from ID_HUE to ID_BLUE, because ColorDialogProc
// recognises a number field by that range.
enum {
    ID_LIST = 101,
    ID_WHEEL_PLACE = 102,
    ID_SWATCH = 103,
    ID_HUE = 104,
    ID_SAT = 105,
    ID_VAL = 106,
    ID_RED = 107,
    ID_GREEN = 108,
    ID_BLUE = 109,
};

// The one dialog open at a time.
static struct {
    // Filled when the dialog starts and again when a colour is accepted; changes in between reach
    // the wheel but not these.
    double red, green, blue;  // the colour being edited, 0..1
    HWND dialog;
    HWND wheel;
    int writing;  // set while the dialog writes the number fields itself
} Dlg;

// Reads a word as "%d" does: optional sign, then digits, anything after
// them ignored; values beyond int32 saturate. 0 when it has no digits.
static int ReadIntWord(const char* word, int32_t* out)
{
    const char* p = word;
    int negative = 0;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return 0;
    int64_t v = 0;
    // Capping at 2147483648 on each step keeps v * 10 far from overflowing however long the word
    // is. "9999999999" stops at the cap and ends as 2147483647; with a minus sign it ends as
    // -2147483648.
    for (; std::isdigit(static_cast<unsigned char>(*p)); p++)
        v = std::min<int64_t>(v * 10 + (*p - '0'), int64_t(INT32_MAX) + 1);
    v = negative ? -v : v;
    *out = int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    return 1;
}

void ReadNamedColors()
{
    // Done before the file is opened, so that a missing file leaves an empty list that can still
    // be walked and freed.
    InitList(&NamedColors, sizeof(NamedColor), 50);
    char path[1024];
    std::snprintf(path, sizeof path, "%scolors.txt", ProgramFolder);
    FILE* f = std::fopen(path, "r");
    if (!f)
        return;
    char line[500];
    while (std::fgets(line, sizeof line, f)) {
        TrimAtNewline(line);
        // A usable line is a name and three numbers; a line with any other word count is skipped
        // and reading goes on.
        if (CountWords(line) != 4)
            continue;
        // The line holds at most 499 characters, so each word fits its buffer together with the
        // terminating zero.
        char words[4][500];
        const char* p = line;
        for (int i = 0; i < 4; i++) {
            while (*p && std::isspace(static_cast<unsigned char>(*p)))
                p++;
            size_t n = 0;
            while (p[n] && !std::isspace(static_cast<unsigned char>(p[n])))
                n++;
            std::memcpy(words[i], p, n);
            words[i][n] = '\0';
            p += n;
        }
        NamedColor c = {};
        if (!ReadIntWord(words[1], &c.red) || !ReadIntWord(words[2], &c.green) ||
            !ReadIntWord(words[3], &c.blue))
            continue;
        // The name is allocated after the numbers have been accepted, so a rejected line leaves
        // nothing to free.
        c.name = static_cast<char*>(std::malloc(std::strlen(words[0]) + 1));
        if (!c.name)
            break;
        std::strcpy(c.name, words[0]);
        // An entry the list did not take still has its name owned here. Reading then stops, and
        // the colours added so far stay.
        if (!AddToList(&NamedColors, &c)) {
            std::free(c.name);
            break;
        }
    }
    std::fclose(f);
}

void FreeNamedColors()
{
    // The names go first, since the list entries hold the only pointers to them.
    for (int i = 0; i < NamedColors.count; i++)
        std::free(static_cast<NamedColor*>(GetListItem(&NamedColors, i))->name);
    FreeList(&NamedColors);
}

int GetColorItemHeight()
{
    HDC hdc = GetDC(nullptr);
    // The same font that DrawListItem selects, so the row height fits the text drawn there.
    HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm = {};
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    return tm.tmHeight;
}

// In the order of the numbers array in UpdateColorFields, which is matched to this table by index.
static const int kColorFields[6] = {ID_HUE, ID_SAT, ID_VAL, ID_RED, ID_GREEN, ID_BLUE};

void UpdateColorFields(double hue, double saturation, double value)
{
    if (!Dlg.dialog)
        return;
    const double s = std::clamp(saturation, 0.0, 1.0), v = std::clamp(value, 0.0, 1.0);
    double r, g, b;
    HsvToRgb(hue, s, v, &r, &g, &b);
    // Hue is shown in degrees and the others on a scale of 255. The fields get the whole part: a
    // saturation of 0.5 makes 127.5 and shows as 127.
    const double numbers[6] = {hue * 180 / kPi,
                               s * 255,
                               v * 255,
                               std::clamp(r, 0.0, 1.0) * 255,
                               std::clamp(g, 0.0, 1.0) * 255,
                               std::clamp(b, 0.0, 1.0) * 255};
    // Setting a field's text sends EN_CHANGE back to the dialog at once; the flag keeps
    // ColorDialogProc from taking it for typing and calling ApplyColorField again.
    Dlg.writing = 1;
    HWND focus = GetFocus();
    for (int i = 0; i < 6; i++) {
        HWND field = GetDlgItem(Dlg.dialog, kColorFields[i]);
        // The field with the focus is left alone, or the number being typed would be replaced
        // under the user's caret.
        if (field && field != focus) {
            SetDlgItemInt(Dlg.dialog, kColorFields[i], UINT(numbers[i]), FALSE);
            UpdateWindow(field);
        }
    }
    Dlg.writing = 0;
    InvalidateRect(GetDlgItem(Dlg.dialog, ID_SWATCH), nullptr, FALSE);
    UpdateWindow(Dlg.dialog);
}

// A field's number clamped to 0..top; 0 when it holds none.
static int ReadField(int id, UINT top, UINT* out)
{
    BOOL ok = FALSE;
    const UINT n = GetDlgItemInt(Dlg.dialog, id, &ok, FALSE);
    if (!ok)
        return 0;
    *out = std::min(n, top);
    return 1;
}

void ApplyColorField(int id)
{
    UINT n;
    if (!ReadField(id, id == ID_HUE ? 360 : 255, &n))
        return;
    // Back to the wheel's units: 90 degrees become pi/2, and 255 in another field becomes 1.
    const double x = id == ID_HUE ? n * kPi / 180 : n / 255.0;
    UINT rgb[3];
    // Red, green and blue make a colour only together, so an edit of one needs all three fields
    // readable. For hue, saturation and value the result does not matter.
    const int have_rgb = ReadField(ID_RED, 255, &rgb[0]) && ReadField(ID_GREEN, 255, &rgb[1]) &&
                         ReadField(ID_BLUE, 255, &rgb[2]);
    double h, s, v;
    if (!GetWheelColor(Dlg.wheel, &h, &s, &v))
        return;
    switch (id) {
    case ID_HUE: SetWheelColor(Dlg.wheel, x, s, v); break;
    case ID_SAT: SetWheelColor(Dlg.wheel, h, x, v); break;
    case ID_VAL: SetWheelColor(Dlg.wheel, h, s, x); break;
    default:
        if (!have_rgb)
            return;
        RgbToHsv(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, &h, &s, &v);
        SetWheelColor(Dlg.wheel, h, s, v);
        break;
    }
    // Writing the wheel's colour back brings the other five fields and the swatch into line;
    // SetWheelColor itself does not notify.
    GetWheelColor(Dlg.wheel, &h, &s, &v);
    UpdateColorFields(h, s, v);
}

static void DrawListItem(const DRAWITEMSTRUCT* d)
{
    HDC hdc = d->hDC;
    HPALETTE old_palette = SelectPalette(hdc, PickerPalette, FALSE);
    RealizePalette(hdc);
    HGDIOBJ old_font = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SetTextColor(hdc, RGB(0, 0, 0));
    SetBkColor(hdc, RGB(255, 255, 255));
    char text[512] = "";
    // An item number of -1 means that the list is empty and just the focus is being drawn; the
    // text then stays empty.
    if (d->itemID != UINT(-1))
        SendMessage(d->hwndItem, LB_GETTEXT, d->itemID, LPARAM(text));
    RECT rc = d->rcItem;
    FillRect(hdc, &rc, HBRUSH(GetStockObject(WHITE_BRUSH)));
    RECT text_rc = {rc.left + 3, rc.top, rc.right, rc.bottom};
    DrawText(hdc, text, -1, &text_rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // The swatch takes the right 40 pixels, or the whole row when that is narrower.
    RECT swatch = {std::max(rc.left, rc.right - 40), rc.top, rc.right, rc.bottom};
    const NamedColor* c =
        d->itemID < UINT(NamedColors.count)
            ? static_cast<const NamedColor*>(GetListItem(&NamedColors, int(d->itemID)))
            : nullptr;
    if (!c) {
        FillRect(hdc, &swatch, HBRUSH(GetStockObject(WHITE_BRUSH)));
    } else if (DisplayBitDepth == 8 && !(c->red == c->green && c->green == c->blue)) {
        DIB* dib = CreateColorSwatchDIB(swatch.right - swatch.left, rc.bottom - rc.top,
                                        uint8_t(c->red), uint8_t(c->green), uint8_t(c->blue));
        if (dib) {
            SetDIBPaletteIndices(dib);
            // With DIB_PAL_COLORS the picture's colour table holds indices into the palette
            // selected in hdc, which is why SetDIBPaletteIndices runs first and PickerPalette must
            // be selected here.
            StretchDIBits(hdc, swatch.left, swatch.top, dib->biWidth, dib->biHeight, 0, 0,
                          dib->biWidth, dib->biHeight, GetDIBBits(dib),
                          reinterpret_cast<const BITMAPINFO*>(dib), DIB_PAL_COLORS, SRCCOPY);
            std::free(dib);
        }
    } else {
        // Greys on an 8-bit screen get a single palette entry instead of a swatch picture. On
        // deeper screens the casts keep the low byte of an out-of-range number, so 300 is drawn as
        // 44.
        const COLORREF colour =
            DisplayBitDepth == 8 ? PALETTEINDEX(RgbToPickerIndex(c->red, c->green, c->blue))
                                 : RGB(uint8_t(c->red), uint8_t(c->green), uint8_t(c->blue));
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(hdc, &swatch, brush);
        DeleteObject(brush);
    }
    if (d->itemState & ODS_SELECTED) {
        // The inversion ends where the swatch begins, so a selected row still shows its true
        // colour.
        RECT sel = {rc.left, rc.top, swatch.left, rc.bottom};
        InvertRect(hdc, &sel);
    }
    if (d->itemState & ODS_FOCUS) {
        RECT focus = {rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
        FrameRect(hdc, &focus, HBRUSH(GetStockObject(GRAY_BRUSH)));
    }
    SelectObject(hdc, old_font);
    SelectPalette(hdc, old_palette, FALSE);
}

// Paints the wheel's current colour. On an 8-bit screen one entry of PickerPalette is reserved for
// it: the entry is changed first, then the rectangle is filled through its index, so the exact
// colour shows instead of a near match.
static void DrawSwatch(const DRAWITEMSTRUCT* d)
{
    double h, s, v;
    if (!GetWheelColor(Dlg.wheel, &h, &s, &v))
        return;
    int32_t r, g, b;
    HsvToRgb255(h, s, v, &r, &g, &b);
    const HPALETTE default_palette = HPALETTE(GetStockObject(DEFAULT_PALETTE));
    if (DisplayBitDepth == 8) {
        HDC dc = GetDC(Dlg.dialog);
        SelectPalette(dc, PickerPalette, FALSE);
        RealizePalette(dc);
        // AnimatePalette changes only entries that are marked PC_RESERVED, so the replacement
        // keeps the flag for the next change.
        PALETTEENTRY e = {uint8_t(r), uint8_t(g), uint8_t(b), PC_RESERVED};
        AnimatePalette(PickerPalette, UINT(AnimatedPaletteIndex), 1, &e);
        SelectPalette(dc, default_palette, TRUE);
        ReleaseDC(Dlg.dialog, dc);
    }
    HDC hdc = d->hDC;
    HPALETTE old = SelectPalette(hdc, PickerPalette, FALSE);
    RealizePalette(hdc);
    HBRUSH brush = CreateSolidBrush(DisplayBitDepth == 8 ? PALETTEINDEX(AnimatedPaletteIndex)
                                                         : RGB(r, g, b));
    HGDIOBJ old_brush = SelectObject(hdc, brush);
    const RECT& rc = d->rcItem;
    // Two pixels larger on each side, which puts the outline drawn by the pen outside the
    // control's own area.
    Rectangle(hdc, rc.left - 2, rc.top - 2, rc.right + 2, rc.bottom + 2);
    SelectObject(hdc, old_brush);
    SelectPalette(hdc, old, FALSE);
    // The brush can be deleted now that the old one is selected again.
    DeleteObject(brush);
}

// Ends the dialog with the wheel's colour, not with the numbers in the fields, which are cut to
// whole units. Without a wheel, Dlg keeps the colour the dialog was opened with.
static void AcceptWheelColor(HWND dialog)
{
    double h, s, v;
    if (GetWheelColor(Dlg.wheel, &h, &s, &v))
        HsvToRgb(h, s, v, &Dlg.red, &Dlg.green, &Dlg.blue);
    EndDialog(dialog, 1);
}

static INT_PTR ColorDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG: {
        // Must precede the UpdateColorFields call below, which does nothing while this handle is
        // null.
        Dlg.dialog = dialog;
        CenterWindow(dialog);
        const double* colour = reinterpret_cast<const double*>(lp);
        RECT rc;
        // The hidden button marks where the dialog's layout wants the wheel, whose window is
        // created on that rectangle.
        GetDlgItemRect(dialog, ID_WHEEL_PLACE, &rc);
        Dlg.wheel = CreateColorWheel(dialog, rc.left, rc.top, rc.right, rc.bottom,
                                     UpdateColorFields, colour[0], colour[1], colour[2]);
        HWND list = GetDlgItem(dialog, ID_LIST);
        // Rows are added in list order and the list box does not sort, so row i stays entry i of
        // NamedColors.
        for (int i = 0; i < NamedColors.count; i++)
            SendMessage(list, LB_ADDSTRING, 0,
                        LPARAM(static_cast<NamedColor*>(GetListItem(&NamedColors, i))->name));
        // Selecting by message sends no LBN_SELCHANGE, so the first name does not replace the
        // colour the dialog was opened with.
        SendMessage(list, LB_SETCURSEL, 0, 0);
        double h, s, v;
        RgbToHsv(colour[0], colour[1], colour[2], &h, &s, &v);
        UpdateColorFields(h, s, v);
        SetFocus(list);
        // FALSE tells the system to leave the focus where SetFocus has just put it.
        return FALSE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        if (id == IDOK) {
            AcceptWheelColor(dialog);
        } else if (id == IDCANCEL) {
            // Reached through Escape or the close box; the layout has no cancel button.
            EndDialog(dialog, 0);
        } else if (id == ID_LIST && code == LBN_SELCHANGE) {
            const LRESULT i = SendMessage(GetDlgItem(dialog, ID_LIST), LB_GETCURSEL, 0, 0);
            // LB_GETCURSEL answers -1 when no row is selected.
            if (i >= 0 && i < NamedColors.count) {
                const auto* c = static_cast<const NamedColor*>(GetListItem(&NamedColors, int(i)));
                double h, s, v;
                RgbToHsv(c->red / 255.0, c->green / 255.0, c->blue / 255.0, &h, &s, &v);
                SetWheelColor(Dlg.wheel, h, s, v);
                UpdateColorFields(h, s, v);
            }
        } else if (id == ID_LIST && code == LBN_DBLCLK) {
            // The first click of the pair has already put the named colour on the wheel through
            // LBN_SELCHANGE.
            AcceptWheelColor(dialog);
        } else if (id >= ID_HUE && id <= ID_BLUE && code == EN_CHANGE && !Dlg.writing &&
                   GetFocus() == GetDlgItem(dialog, id)) {
            // Only typing gets here: the dialog is not writing the fields itself, and the changed
            // field has the focus.
            ApplyColorField(id);
        }
        return TRUE;
    }
    case WM_QUERYNEWPALETTE: {
        HDC hdc = GetDC(dialog);
        SelectPalette(hdc, PickerPalette, FALSE);
        RealizePalette(hdc);
        SelectPalette(hdc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), TRUE);
        ReleaseDC(dialog, hdc);
        InvalidateRect(dialog, nullptr, TRUE);
        UpdateWindow(dialog);
        return TRUE;
    }
    case WM_PALETTECHANGED:
        // Palette changes made by the dialog itself are passed over, because repainting for them
        // would realize the palette again.
        if (HWND(wp) != dialog) {
            InvalidateRect(dialog, nullptr, FALSE);
            UpdateWindow(dialog);
        }
        return TRUE;
    case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (d->CtlID == ID_LIST)
            DrawListItem(d);
        else if (d->CtlID == ID_SWATCH)
            DrawSwatch(d);
        return TRUE;
    }
    case WM_MEASUREITEM:
        // A list box with fixed row height asks this while it is being created, before
        // WM_INITDIALOG, so nothing stored in Dlg may be used.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = UINT(GetColorItemHeight());
        return TRUE;
    default: return FALSE;
    }
}

// LBS_HASSTRINGS is what lets DrawListItem fetch a row's name with LB_GETTEXT. Adding LBS_SORT
// would break the match between rows and NamedColors.
static const ZkDialogItemDef kColorItems[] = {
    {"listbox", ID_LIST, nullptr,
     LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 4,
     17, 89, 168, 0},
    {"static", IDC_STATIC, "Named Colors:", SS_LEFT, 5, 6, 50, 8, 0},
    {"button", ID_WHEEL_PLACE, "Text", BS_OWNERDRAW, 99, 3, 128, 128, ZK_DLGITEM_HIDDEN},
    {"button", ID_SWATCH, "Text", BS_OWNERDRAW, 101, 139, 25, 23, 0},
    {"button", IDC_STATIC, nullptr, BS_GROUPBOX, 97, 131, 33, 34, 0},
    {"static", IDC_STATIC, "Hue:", SS_LEFT, 144, 135, 18, 8, 0},
    {"static", IDC_STATIC, "Sat:", SS_LEFT, 144, 148, 18, 8, 0},
    {"static", IDC_STATIC, "Val:", SS_LEFT, 144, 161, 18, 8, 0},
    {"edit", ID_HUE, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 163, 133, 19, 12, 0},
    {"edit", ID_SAT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 163, 146, 19, 12, 0},
    {"edit", ID_VAL, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 163, 159, 19, 12, 0},
    {"static", IDC_STATIC, "R:", SS_LEFT, 191, 135, 10, 8, 0},
    {"static", IDC_STATIC, "G:", SS_LEFT, 191, 148, 10, 8, 0},
    {"static", IDC_STATIC, "B:", SS_LEFT, 191, 161, 10, 8, 0},
    {"edit", ID_RED, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 205, 133, 19, 12, 0},
    {"edit", ID_GREEN, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 205, 146, 19, 12, 0},
    {"edit", ID_BLUE, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 205, 159, 19, 12, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 99, 169, 39, 14, 0},
};

int RunColorDialog(HWND owner, double* red, double* green, double* blue)
{
    Dlg.red = *red;
    Dlg.green = *green;
    Dlg.blue = *blue;
    const ZkDialogDef def = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                             "",
                             0,
                             0,
                             232,
                             188,
                             "System",
                             0,
                             kColorItems,
                             int(sizeof kColorItems / sizeof kColorItems[0]),
                             0};
    // Registered under the name that DialogBoxParam looks up, so it has to come first.
    ZkRegisterDialogResource("color", &def);
    // The dialog procedure gets a pointer to this array; it stays valid because the call returns
    // only after the dialog has ended.
    double colour[3] = {*red, *green, *blue};
    const INT_PTR result =
        DialogBoxParam(AppInstance, "color", owner, ColorDialogProc, LPARAM(colour));
    // With both handles cleared, a late UpdateColorFields or GetWheelColor call returns without
    // touching a destroyed window.
    Dlg.dialog = nullptr;
    Dlg.wheel = nullptr;
    // Covers 0 for a cancelled dialog as well as -1 for one that could not be created; the
    // caller's colour stays as it was.
    if (result != 1)
        return 0;
    *red = Dlg.red;
    *green = Dlg.green;
    *blue = Dlg.blue;
    return 1;
}

int ChooseColorRGB(HWND owner, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    double r = *red / 255.0, g = *green / 255.0, b = *blue / 255.0;
    if (!RunColorDialog(owner, &r, &g, &b))
        return 0;
    // Nearest, not truncated: the round trip through HSV may land a hair
    // below the value, and OK without a change must return the same bytes.
    *red = uint8_t(std::clamp(RoundToInt(r * 255), 0, 255));
    *green = uint8_t(std::clamp(RoundToInt(g * 255), 0, 255));
    *blue = uint8_t(std::clamp(RoundToInt(b * 255), 0, 255));
    return 1;
}

int TestcolorCommand()
{
    // Starts on black and drops the chosen colour; the command returns 1 even when the dialog is
    // cancelled.
    double r = 0, g = 0, b = 0;
    RunColorDialog(MainWindow, &r, &g, &b);
    return 1;
}
