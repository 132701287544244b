// palette.cpp: the display and picker palettes: their 256-entry layouts,
// the rules that turn a colour into an index of either, the colour tables
// that give a 256-colour picture either layout, and their start-up. On a
// screen that is not 8-bit the layouts live in colour tables alone.
#include "display/display.h"

#include <cstdlib>
#include <cstring>

#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"

int DisplayBitDepth = 0;
int PaletteBase = 10;
int AnimatedPaletteIndex = 0;
HPALETTE DisplayPalette = nullptr;
HPALETTE PickerPalette = nullptr;

// Stand-ins for the system palette's reserved colours on screens that are
// not 8-bit: red, green, blue of entries 0..9, then of 246..255.
static const uint8_t kStandardColors[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// Colour-table entry i of a 256-colour picture: red, green, blue written,
// the fourth byte left alone.
static void SetTableEntry(DIB* dib, int i, int red, int green, int blue)
{
    uint8_t* e = reinterpret_cast<uint8_t*>(dib) + 40 + 4 * i;
    e[0] = uint8_t(blue);
    e[1] = uint8_t(green);
    e[2] = uint8_t(red);
}

static void SetStandardColors(DIB* dib)
{
    for (int i = 0; i < 10; i++)
        SetTableEntry(dib, i, kStandardColors[i][0], kStandardColors[i][1], kStandardColors[i][2]);
    for (int i = 0; i < 10; i++)
        SetTableEntry(dib, 246 + i, kStandardColors[10 + i][0], kStandardColors[10 + i][1],
                      kStandardColors[10 + i][2]);
}

static void SetPaletteEntry(PALETTEENTRY* e, int red, int green, int blue, int flags)
{
    e->peRed = uint8_t(red);
    e->peGreen = uint8_t(green);
    e->peBlue = uint8_t(blue);
    e->peFlags = uint8_t(flags);
}

int GetDisplayBitDepth()
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return 0;
    const int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(nullptr, dc);
    return depth;
}

int GetPaletteBase()
{
    if (GetDisplayBitDepth() != 8)
        return 10;
    HDC dc = GetDC(nullptr);
    if (!dc)
        return 10;
    int n = GetDeviceCaps(dc, NUMCOLORS);
    ReleaseDC(nullptr, dc);
    if (n < 20)
        n = 20;
    // The picker layout fills the entries from the base upwards and must end
    // below the reserved entries at the top; a screen that reserves more
    // colours than that leaves the layout at its largest safe base.
    if (n / 2 > 19)
        return 19;
    return n / 2;
}

void InitPaletteFromSystem(PALETTEENTRY* entries)
{
    std::memset(entries, 0, sizeof(PALETTEENTRY) * 256);
    HDC dc = GetDC(nullptr);
    if (dc) {
        GetSystemPaletteEntries(dc, 0, 256, entries);
        ReleaseDC(nullptr, dc);
    }
    const int base = GetPaletteBase();
    for (int i = 0; i < 256; i++)
        entries[i].peFlags = (i < base || i >= 256 - base) ? 0 : PC_NOCOLLAPSE;
}

// A work block for a logical palette of 256 entries (version 0x300); freed
// with free() once the palette is made.
static LOGPALETTE* NewLogPalette()
{
    auto* lp = static_cast<LOGPALETTE*>(
        std::malloc(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 255));
    if (lp) {
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
    }
    return lp;
}

// Builds a 256-entry logical palette: the system's entries, the program's
// entries from `fill`, entry 255 - a reserved for animation.
static HPALETTE BuildPalette(void (*fill)(PALETTEENTRY*, int))
{
    if (GetDisplayBitDepth() != 8)
        return GetStockObject(DEFAULT_PALETTE);
    LOGPALETTE* lp = NewLogPalette();
    if (!lp)
        return nullptr;
    InitPaletteFromSystem(lp->palPalEntry);
    const int a = PaletteBase;
    fill(lp->palPalEntry, a);
    lp->palPalEntry[255 - a].peFlags = PC_RESERVED;
    HPALETTE pal = CreatePalette(lp);
    std::free(lp);
    return pal;
}

static void FillDisplayLayout(PALETTEENTRY* e, int a)
{
    for (int i = 0; i < 64; i++) {
        const int v = 255 * i / 63;
        SetPaletteEntry(&e[a + i], v, v, v, PC_NOCOLLAPSE);
    }
    for (int r = 0; r < 5; r++)
        for (int g = 0; g < 5; g++)
            for (int b = 0; b < 5; b++)
                SetPaletteEntry(&e[a + 64 + 25 * r + 5 * g + b], 255 * r / 4, 255 * g / 4,
                                255 * b / 4, PC_NOCOLLAPSE);
    const int n = 65 - 2 * a;
    for (int i = 0; i <= n; i++)
        SetPaletteEntry(&e[a + 189 + i], 0, 0, n > 0 ? 255 * i / n : 0, PC_NOCOLLAPSE);
}

static void FillPickerLayout(PALETTEENTRY* e, int a)
{
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++)
                SetPaletteEntry(&e[a + 36 * r + 6 * g + b], 255 * r / 5, 255 * g / 5,
                                255 * b / 5, PC_NOCOLLAPSE);
    const int n = 38 - 2 * a;
    for (int i = 0; i <= n; i++) {
        const int v = n > 0 ? 255 * i / n : 0;
        SetPaletteEntry(&e[a + 216 + i], v, v, v, PC_NOCOLLAPSE);
    }
}

HPALETTE CreateDisplayPalette()
{
    return BuildPalette(FillDisplayLayout);
}

HPALETTE CreatePickerPalette()
{
    return BuildPalette(FillPickerLayout);
}

HPALETTE CreateGrayPalette()
{
    LOGPALETTE* lp = NewLogPalette();
    if (!lp)
        return nullptr;
    for (int i = 0; i < 256; i++)
        SetPaletteEntry(&lp->palPalEntry[i], i, i, i, PC_NOCOLLAPSE);
    HPALETTE pal = CreatePalette(lp);
    std::free(lp);
    return pal;
}

void ResetSystemPalette()
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return;
    HPALETTE gray = CreateGrayPalette();
    if (gray) {
        HPALETTE old = SelectPalette(dc, gray, TRUE);
        RealizePalette(dc);
        SelectPalette(dc, old, TRUE);
        DeleteObject(gray);
    }
    ReleaseDC(nullptr, dc);
}

void InitPalettes()
{
    DisplayBitDepth = GetDisplayBitDepth();
    if (DisplayBitDepth == 8) {
        PaletteBase = GetPaletteBase();
        AnimatedPaletteIndex = 255 - PaletteBase;
    } else {
        PaletteBase = 10;
    }
    DisplayPalette = CreateDisplayPalette();
    PickerPalette = CreatePickerPalette();
    ResetSystemPalette();
}

void FreePalettes()
{
    // Deleting a stock palette does nothing, so both handles can go the same way.
    if (DisplayPalette)
        DeleteObject(DisplayPalette);
    if (PickerPalette)
        DeleteObject(PickerPalette);
    DisplayPalette = nullptr;
    PickerPalette = nullptr;
}

static int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

int RgbToPaletteIndex(int red, int green, int blue)
{
    const int a = PaletteBase;
    if (red == green && green == blue)
        return a + Clamp(RoundToInt(red * 63.0 / 255.0), 0, 63);
    const int r = Clamp(RoundToInt(red * 4.0 / 255.0), 0, 4);
    const int g = Clamp(RoundToInt(green * 4.0 / 255.0), 0, 4);
    const int b = Clamp(RoundToInt(blue * 4.0 / 255.0), 0, 4);
    return a + 64 + 25 * r + 5 * g + b;
}

int RgbToPickerIndex(int red, int green, int blue)
{
    const int a = PaletteBase;
    const int top = 38 - 2 * a;
    if (red == green && green == blue)
        return a + 216 + Clamp(RoundToInt(double(red) * top / 255.0), 0, top);
    const int r = Clamp(RoundToInt(red * 5.0 / 255.0), 0, 5);
    const int g = Clamp(RoundToInt(green * 5.0 / 255.0), 0, 5);
    const int b = Clamp(RoundToInt(blue * 5.0 / 255.0), 0, 5);
    return a + 36 * r + 6 * g + b;
}

// Copies palette entries first..last into the picture's colour table.
static void CopyPaletteToTable(DIB* dib, HPALETTE pal, int first, int last)
{
    PALETTEENTRY e[256];
    const UINT n = GetPaletteEntries(pal, 0, 256, e);
    for (int i = first; i <= last && i < int(n); i++)
        SetTableEntry(dib, i, e[i].peRed, e[i].peGreen, e[i].peBlue);
}

void SetDIBSystemColors(DIB* dib)
{
    if (GetDIBColorCount(dib) != 256)
        return;
    if (DisplayBitDepth == 8 && DisplayPalette)
        CopyPaletteToTable(dib, DisplayPalette, 0, 255);
    else
        SetStandardColors(dib);
}

void SetDIBDisplayColors(DIB* dib)
{
    if (GetDIBColorCount(dib) != 256)
        return;
    if (DisplayBitDepth == 8 && DisplayPalette) {
        CopyPaletteToTable(dib, DisplayPalette, 0, 255);
        return;
    }
    SetStandardColors(dib);
    for (int i = 10; i <= 244; i++)
        SetTableEntry(dib, i, 0, 0, 0);
    for (int i = 0; i < 64; i++) {
        const int v = 255 * i / 63;
        SetTableEntry(dib, 10 + i, v, v, v);
    }
    for (int r = 0; r < 5; r++)
        for (int g = 0; g < 5; g++)
            for (int b = 0; b < 5; b++)
                SetTableEntry(dib, 74 + 25 * r + 5 * g + b, 255 * r / 4, 255 * g / 4, 255 * b / 4);
    // Without a palette there is no reserved entry: the ramp covers 245 too.
    for (int i = 0; i <= 46; i++)
        SetTableEntry(dib, 199 + i, 0, 0, 255 * i / 46);
}

void SetDIBPickerColors(DIB* dib)
{
    if (GetDIBColorCount(dib) != 256)
        return;
    if (DisplayBitDepth == 8 && PickerPalette) {
        CopyPaletteToTable(dib, PickerPalette, PaletteBase, 255 - PaletteBase);
        return;
    }
    SetStandardColors(dib);
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++)
                SetTableEntry(dib, 10 + 36 * r + 6 * g + b, 255 * r / 5, 255 * g / 5, 255 * b / 5);
}

void DrawColorButton(const DRAWITEMSTRUCT* item, HPALETTE palette, const ColorRGB& colour)
{
    RECT r = item->rcItem;
    r.left -= 2, r.top -= 2, r.right += 2, r.bottom += 2;
    HPALETTE old = SelectPalette(item->hDC, palette, FALSE);
    RealizePalette(item->hDC);
    HBRUSH brush = CreateSolidBrush(PALETTERGB(colour.red, colour.green, colour.blue));
    FillRect(item->hDC, &r, brush);
    DeleteObject(brush);
    SelectPalette(item->hDC, old ? old : HPALETTE(GetStockObject(DEFAULT_PALETTE)), TRUE);
}

intptr_t RealizeDialogPalette(HWND dialog, HPALETTE palette)
{
    if (DisplayBitDepth != 8)
        return 0;
    HDC dc = GetDC(dialog);
    SelectPalette(dc, palette, FALSE);
    const UINT changed = RealizePalette(dc);
    SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), TRUE);
    ReleaseDC(dialog, dc);
    if (changed) {
        InvalidateRect(dialog, nullptr, TRUE);
        UpdateWindow(dialog);
    }
    return intptr_t(changed);
}

void DialogPaletteChanged(HWND dialog, HWND changer)
{
    if (changer == dialog)
        return;
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
}
