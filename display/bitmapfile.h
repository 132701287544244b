// bitmapfile.h: bitmap files, their dialogs, printing to a PostScript file
// and the display window (bitmapfile.cpp).
#pragma once
#include "display/dib.h"
#include "platform/wintypes.h"

// bitmapfile.cpp: bitmap files (.bmp .pcx .tga .tif .jpg .png), their
// dialogs, printing to a PostScript file and the display window.
// Format code of the path's extension without regard to case, else -1.
int GetBitmapFileFormat(const char* path);
// Writes the picture in the format of the path's extension; 1, or 0 after
// a message naming the path and the reason.
int WriteBitmapFile(DIB* dib, const char* path);
// Writes the picture as one PostScript page to a file the user names; 1,
// or 0 when cancelled or not written.
int PrintDIB(DIB* dib);
// The open and save dialogs for bitmaps (null title and owner: defaults);
// path receives at most 500 characters; 1, or 0 when cancelled.
int ChooseBitmapOpenFile(const char* title, HWND owner, char* path);
int ChooseBitmapSaveFile(const char* title, HWND owner, char* path);
// Asks for a bitmap file and reads it; the chosen path (empty when
// cancelled) goes to path unless it is null.
DIB* ChooseAndReadBitmap(const char* title, HWND owner, char* path);
// New display window of a 24-bit picture and, for 8-bit screens, an 8-bit
// copy (made here when null); the window takes both over.
HWND CreateDisplayWindow(DIB* dib, DIB* dib8, int grey);
// Paints a picture unscaled at the client origin; an 8-bit one through the
// indices of the palette selected in hdc.
void PaintDIBAtOrigin(HDC hdc, DIB* dib);
struct DisplayWindowRecord;
void SaveDisplayWindowBitmap(HWND hwnd, DisplayWindowRecord* rec);
int DisplayCommand();
