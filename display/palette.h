// palette.h: the program's palettes and colour indices, and the colour
// buttons of dialogs.
#pragma once
#include <cstdint>

#include "display/dib.h"
#include "platform/wintypes.h"

struct PALETTEENTRY;

// ===== Palettes and colour indices ==========================================

struct ColorRGB {
    uint8_t red, green, blue;
};

extern int DisplayBitDepth;       // the screen's bits per pixel
extern int PaletteBase;           // first index after the low system colours
extern int AnimatedPaletteIndex;  // 255 - PaletteBase on an 8-bit screen
extern HPALETTE DisplayPalette;   // greys, a 5x5x5 cube and a blue ramp
extern HPALETTE PickerPalette;    // a 6x6x6 cube and greys

// Start-up in this order: bit depth, base, the two palettes, the system
// palette reset. Shut-down deletes both palettes.
void InitPalettes();
void FreePalettes();

int GetDisplayBitDepth();
int GetPaletteBase();
// Fills 256 entries from the system palette; flags 0 for the first and last
// GetPaletteBase entries, PC_NOCOLLAPSE for the rest.
void InitPaletteFromSystem(PALETTEENTRY* entries);
HPALETTE CreateDisplayPalette();
HPALETTE CreatePickerPalette();
HPALETTE CreateGrayPalette();
void ResetSystemPalette();

// Display- and picker-palette index of a colour (channels 0..255).
int RgbToPaletteIndex(int red, int green, int blue);
int RgbToPickerIndex(int red, int green, int blue);
// The standard system colours at entries 0..9 and 246..255 (or, on an
// 8-bit screen, the display palette's entries).
void SetDIBSystemColors(DIB* dib);
void SetDIBDisplayColors(DIB* dib);
void SetDIBPickerColors(DIB* dib);
// Dialogs with colour buttons: an owner-drawn button painted as its
// rectangle grown by 2 pixels, filled with the colour matched in the
// palette; and the dialog's answer to WM_QUERYNEWPALETTE (0 unless the
// screen is 8-bit, else the entries changed, repainting when any did) and
// to WM_PALETTECHANGED from another window (repaint).
struct DRAWITEMSTRUCT;
void DrawColorButton(const DRAWITEMSTRUCT* item, HPALETTE palette, const ColorRGB& colour);
intptr_t RealizeDialogPalette(HWND dialog, HPALETTE palette);
void DialogPaletteChanged(HWND dialog, HWND changer);
