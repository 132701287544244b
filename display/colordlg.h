// colordlg.h: the HSV colour model and the colour wheel (colorwheel.cpp),
// named colours and the colour dialog (colordlg.cpp).
#pragma once
#include <cstdint>

#include "app/list.h"
#include "display/dib.h"
#include "platform/wintypes.h"

// colorwheel.cpp: the HSV colour model (hue in radians 0..2 pi counter-
// clockwise from +x, saturation and value 0..1) and the colour wheel.
void RgbToHsv(double red, double green, double blue, double* hue, double* saturation,
              double* value);
void HsvToRgb(double hue, double saturation, double value, double* red, double* green,
              double* blue);
// Clamped to 0..1 on both sides, then x 255 truncated.
void HsvToRgb255(double hue, double saturation, double value, int32_t* red, int32_t* green,
                 int32_t* blue);
// Wheel geometry of a picture: outer and inner radius, centre (pixels).
void GetWheelCircles(const DIB* dib, double* outer, double* inner, double* cx, double* cy);
// The saturation/value square; right and bottom are the first pixels
// outside. Nothing for a picture that is not 24-bit.
void GetWheelSquare(const DIB* dib, DIBRect* rect);
void DrawHueRing(DIB* dib);
void DrawSatValSquare(DIB* dib, double hue);
// New 24-bit picture of the ring on black, from "zelko1.dat" in the program
// folder when that holds one of this size (else drawn and written there).
DIB* GetHueRingBitmap(int32_t width, int32_t height);
typedef void (*WheelNotify)(double hue, double saturation, double value);
// New wheel child window on the parent's client rectangle; null on failure.
HWND CreateColorWheel(HWND parent, int left, int top, int right, int bottom, WheelNotify notify,
                      double red, double green, double blue);
// Sets the colour and redraws square and markers without notifying.
void SetWheelColor(HWND wheel, double hue, double saturation, double value);
int GetWheelColor(HWND wheel, double* hue, double* saturation, double* value);

// colordlg.cpp: named colours and the colour dialog.
struct NamedColor {
    char* name;              // owned by the list
    int32_t red, green, blue;  // as read, not range-checked
};
extern List NamedColors;  // of NamedColor, in file order
// The dialog on a colour of doubles 0..1: 1 with the chosen colour, 0 with
// it unchanged when closed with Escape.
int RunColorDialog(HWND owner, double* red, double* green, double* blue);
// The wheel's notify function: rewrites the number fields and the swatch.
void UpdateColorFields(double hue, double saturation, double value);
// Applies the number typed in a field (104..109) to the wheel.
void ApplyColorField(int id);
int GetColorItemHeight();
int TestcolorCommand();
