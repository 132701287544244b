// dib.h: the picture library: packed device-independent bitmaps, their
// pixels, block copies and reductions (dibpixels.cpp), the clipboard and BMP
// files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

// ===== Pictures: packed device-independent bitmaps ==========================

// A picture in one block from the C heap, laid out as a packed Windows DIB
// (the clipboard's CF_DIB), so the block goes unchanged to the drawing
// calls, the clipboard and BMP files. A DIB* points at the block's start:
// this 40-byte little-endian header, then the colour table (GetDIBColorCount
// entries of blue, green, red, 0), then the pixel rows, bottom row first,
// each padded to a multiple of 4 bytes. Freed with free() by its holder.
struct DIB {
    uint32_t biSize;          // 40
    int32_t biWidth;          // > 0
    int32_t biHeight;         // > 0: rows run bottom-up
    uint16_t biPlanes;        // 1
    uint16_t biBitCount;      // 1, 4, 8 or 24
    uint32_t biCompression;   // 0: uncompressed
    uint32_t biSizeImage;     // 0 or stride x height
    int32_t biXPelsPerMeter;  // 0
    int32_t biYPelsPerMeter;  // 0
    uint32_t biClrUsed;       // 0: the full count for the bit count
    uint32_t biClrImportant;  // 0
};

// Rectangles in pixels of a DIB: left, top, right, bottom. Whether right and
// bottom are included is stated with each operation.
struct DIBRect {
    int32_t left, top, right, bottom;
};
struct DIBRectD {
    double left, top, right, bottom;
};

// Fills *header for a picture of width x height: size 40, planes 1, the bit
// count mapped as by CreateDIB, every other field 0.
void InitDIBHeader(DIB* header, int32_t width, int32_t height, int32_t bitcount);
// New zero-filled picture (black colour table, all pixel bytes 0). Bit
// count: <= 1 gives 1, 2..4 gives 4, 5..8 gives 8, 9..24 gives 24, above 24
// gives 8. Null when width or height is not positive, the size does not fit
// or memory runs out.
DIB* CreateDIB(int32_t width, int32_t height, int32_t bitcount);

int GetDIBBitCount(const DIB* dib);
int GetDIBWidth(const DIB* dib);
int GetDIBHeight(const DIB* dib);
uint8_t* GetDIBBits(DIB* dib);                  // first pixel byte
int GetDIBColorCount(const DIB* dib);           // biClrUsed, else 2/16/256/0
int GetDIBColorTableSize(const DIB* dib);       // colour-table bytes
int GetDIBStride(const DIB* dib);               // bytes per stored row
int GetDIBImageSize(const DIB* dib);            // stride x height
int GetDIBTotalSize(const DIB* dib);            // header + table + image
// Row bytes of an 8-bit picture of that width: ((8 w + 31) / 32) x 4.
int GetDibRowBytes8(int width);
// New heap array of height row pointers, entry i at stored row i (bottom-up);
// freed with free(), valid as long as the picture. Null without memory.
uint8_t** CreateDIBRowTable(DIB* dib);

// Colour-table copies for painting through a palette; each does nothing
// unless the picture has exactly 256 colour-table entries (4 bytes each).
void SaveDIBColorTable(const DIB* dib, uint8_t* out1024);
void RestoreDIBColorTable(DIB* dib, const uint8_t* in1024);
// Clears the table and writes the 16-bit indices 0..255 into its first 512
// bytes, for painting with palette-relative colours.
void SetDIBPaletteIndices(DIB* dib);

// Row and rectangle flips between top-down and bottom-up numbering.
int FlipDIBRow(const DIB* dib, int* row);  // row = height - row - 1; 1
void FlipDIBRect(const DIB* dib, DIBRect* r);
void FlipDIBRectD(const DIB* dib, DIBRectD* r);
int IsInsideDIB(const DIB* dib, int x, int y);
// Colour of pixel (x, stored row y): 1 with the colour, 0 with the outputs
// unchanged when the pixel is outside. 1-, 4- and 8-bit pixels give their
// colour-table entry, 24-bit pixels their own bytes.
int GetDIBPixel(DIB* dib, int x, int y, uint8_t* red, uint8_t* green, uint8_t* blue);
// The same for pixel x of a row that starts at `row`. Pictures of other bit
// counts (16 or 32 bits, from outside sources) give 0: no colour is known.
int GetDIBRowPixel(const DIB* dib, const uint8_t* row, int x, uint8_t* red, uint8_t* green,
                   uint8_t* blue);
// Writes the pixel of a 24-bit picture when (x, y) is inside; else nothing.
void SetDIBPixel24(DIB* dib, int x, int y, uint8_t red, uint8_t green, uint8_t blue);
// Writes blue, green, red at byte 3x of a 24-bit row; unchecked.
void SetRowPixel24(int x, uint8_t* row, uint8_t red, uint8_t green, uint8_t blue);

// Sets every pixel of a 24-bit picture (other bit counts: nothing).
void FillDIB24(DIB* dib, uint8_t red, uint8_t green, uint8_t blue);
// Fills columns left..right-1 of rows top..bottom-1 of a 24-bit picture;
// a rectangle outside the picture is reported on the console and nothing
// is filled.
void SetDIBColorRect(DIB* dib, const DIBRect* r, uint8_t red, uint8_t green, uint8_t blue);
// New picture of the same size and bit count with a copy of the pixel bytes;
// its colour table stays black. Null for null or without memory.
DIB* DuplicateDIB(const DIB* dib);
// New 24-bit picture with the colours GetDIBRowPixel reads from a 1-, 4-,
// 8- or 24-bit source; null for other bit counts or without memory.
DIB* ConvertDIBTo24(const DIB* dib);
// 4-connected fill of a 24-bit picture from the seed (stored row y) over the
// pixels of the seed's colour; nothing when the seed is outside or already
// has the colour. Uses a heap stack: any region size is filled.
void FloodFillDIB(DIB* dib, int x, int y, uint8_t red, uint8_t green, uint8_t blue);

// Checks that a block of `size` bytes holds a whole packed picture this
// library can read: a 40-byte header, positive sizes, planes 1, no
// compression, bit count 1, 4, 8 or 24, a colour count within the bit
// count's range, and the colour table and all rows inside the block.
// 1 when sound, else 0.
int IsSoundDIB(const void* block, size_t size);

// Device-dependent bitmaps, global memory and the clipboard.
HBITMAP DIBToBitmap(const DIB* dib, HPALETTE palette);  // null on failure
DIB* BitmapToDIB(HBITMAP bitmap, HPALETTE palette);     // null on failure
HGLOBAL DIBToGlobalMemory(const DIB* dib);              // null on failure
void CopyDIBToClipboard(const DIB* dib);
// New heap copy of the clipboard's CF_DIB block; null when there is none or
// the block is not a sound picture (reported on the console).
DIB* PasteDIBFromClipboard();

// BMP files. ReadBMPInfoHeader: 1 when the file starts with a "BM" file
// header followed by a 40-byte info header (read into *out), else 0.
int ReadBMPInfoHeader(const char* path, DIB* out);
// New picture from an uncompressed BMP file; null on any failure, after a
// console line naming the fault when the file is malformed.
DIB* ReadBMPFile(const char* path);
// 1 when written; 0 for a missing picture, a header size other than 40 or a
// file that cannot be written. The file is written through a temporary, so
// a failure leaves an old file of the name as it was (and makes none).
int WriteBMPFile(DIB* dib, const char* path);

// dibpixels.cpp: block copies, widening and reductions of 24-bit pictures.
// Row numbers are stored rows (bottom-up); reduction rectangles include
// right and bottom and write palette indices (a = PaletteBase) into an 8-bit
// target of the same size whose colour table the caller has filled.
extern const uint8_t DitherMatrix[64];  // thresholds at (row % 8) * 8 + column % 8
// Copies a width x height block between 24-bit pictures without clipping;
// the number of rows copied, 0 (after a message) when out of bounds.
int DIBBlt(DIB* target, int32_t tx, int32_t ty, int32_t width, int32_t height, DIB* source,
           int32_t sx, int32_t sy);
// New 24-bit picture `extra` columns wider, filled with the colour unless it
// is black, the old picture at its left; null unless 24-bit.
DIB* WidenDIB24(DIB* dib, int32_t extra, uint8_t red, uint8_t green, uint8_t blue);
void GrayScaleDIBRect(const DIB* source, uint8_t** source_rows, DIB* target,
                      uint8_t** target_rows, const DIBRect* rect);
// Into the picker palette's 6 x 6 x 6 cube.
void OrderedDitherDIBRect(const DIB* source, uint8_t** source_rows, DIB* target,
                          uint8_t** target_rows, const DIBRect* rect);
// Greys exactly (truncated), other colours into the display palette's cube.
void GrayOrderedDitherDIBRect(const DIB* source, uint8_t** source_rows, DIB* target,
                              uint8_t** target_rows, const DIBRect* rect);
// Greys, the six dark system colours and the display cube, undithered.
void GrayQuantizeDIBRect(const DIB* source, uint8_t** source_rows, DIB* target,
                         uint8_t** target_rows, const DIBRect* rect);
void OrderedDitherDIB(const DIB* source, uint8_t** source_rows, DIB* target,
                      uint8_t** target_rows);
void GrayOrderedDitherDIB(const DIB* source, uint8_t** source_rows, DIB* target,
                          uint8_t** target_rows);
void GrayQuantizeDIB(const DIB* source, uint8_t** source_rows, DIB* target, uint8_t** target_rows);
// New 8-bit picture with the picker colours showing the colour dithered.
DIB* CreateColorSwatchDIB(int32_t width, int32_t height, uint8_t red, uint8_t green,
                          uint8_t blue);
// GDI bitmap of a picture; a 24-bit one on an 8-bit screen is quantized to
// the display palette first. Null on failure.
HBITMAP DIBToDisplayBitmap(const DIB* dib, HPALETTE palette);
