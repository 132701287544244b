// imaging.h: picture files in place of the imaging library. Reads and
// writes .bmp, .pcx, .tga, .tif, .jpg and .png; pictures travel as packed
// DIBs (a 40-byte BITMAPINFOHEADER, its colour table, then the rows bottom
// up, each padded to 4 bytes), as the program keeps them.
//
// A reader takes the format from the file's content, not its name, and
// checks every size, offset, colour count and depth against the data (and
// the picture's size against the file's, below): a damaged or crafted file
// is refused with a message, never read past its end. Pictures with a colour table (or grey ones) come back with 8 bits
// and a 256-entry table, all others with 24 bits.
#pragma once
#include <cstddef>

#include "platform/wintypes.h"

// Format codes (the program passes these numbers).
#define ZK_IMAGE_PCX 1
#define ZK_IMAGE_TIF 3
#define ZK_IMAGE_TGA 4
#define ZK_IMAGE_BMP 6
#define ZK_IMAGE_JPG 10
#define ZK_IMAGE_PNG 75

// The largest picture read or written: each side, and pixels in all.
#define ZK_IMAGE_MAX_SIDE 32768
#define ZK_IMAGE_MAX_PIXELS (64 << 20)
// A file of n bytes gives at most ZK_IMAGE_FREE_PIXELS +
// ZK_IMAGE_PIXELS_PER_BYTE * n pixels: no picture file of any use is so
// empty, and a small file may not cost much memory (under 1 kB, less than
// 64 MB) before its data runs out.
#define ZK_IMAGE_FREE_PIXELS (1 << 20)
#define ZK_IMAGE_PIXELS_PER_BYTE 2048

// The format of a file name's extension (without regard to case), -1 for
// any other.
int ZkImageFormatOfPath(const char* path);

// Reads a picture file into a new global memory block (system.h
// GlobalAlloc; the caller frees it with GlobalFree) holding the packed
// DIB, whose GlobalSize is the DIB's size. Null on failure, with the reason
// in err (err_size bytes, may be null).
HGLOBAL ZkImageLoad(const char* path, char* err, int err_size);
// The same for a file's bytes already in memory.
HGLOBAL ZkImageDecode(const void* data, size_t size, char* err, int err_size);

// Writes a packed DIB of dib_size bytes (1, 4, 8, 24 or 32 bits, BI_RGB,
// rows bottom up or top down) as a file of the format (ZK_IMAGE_*). JPEG
// stores colour pictures in colour and 8-bit grey ones in grey, with its
// loss; the others keep every pixel. FALSE with the reason in err.
BOOL ZkImageSave(const void* dib, size_t dib_size, const char* path, int format, char* err, int err_size);
