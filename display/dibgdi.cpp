// dibgdi.cpp: pictures and the window system: device-dependent bitmaps made
// from pictures and back, global memory blocks and the clipboard's CF_DIB.
// A block pasted from the clipboard comes from another program and is
// checked whole before it is handed on.
#include "app/startup.h"
#include "display/display.h"

#include <cstdlib>
#include <cstring>

#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/win.h"

// A DIB block holds its 40-byte header and then its colour table with no gap, which is the layout
// of a packed BITMAPINFO, so recasting the pointer is enough and nothing is copied.
static const BITMAPINFO* AsInfo(const DIB* dib)
{
    return reinterpret_cast<const BITMAPINFO*>(dib);
}

// Builds the bitmap against the screen's device context. The caller owns the result; null means no
// picture, no context or no bitmap.
HBITMAP DIBToBitmap(const DIB* dib, HPALETTE palette)
{
    if (!dib)
        return nullptr;
    HDC dc = GetDC(nullptr);
    if (!dc)
        return nullptr;
    HPALETTE old = nullptr;
    if (palette) {
        // The palette has to be selected and realized before SetDIBits, which matches the
        // picture's colours to those of the context.
        old = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    HBITMAP bmp = CreateCompatibleBitmap(dc, dib->biWidth, dib->biHeight);
    if (bmp)
        SetDIBits(dc, bmp, 0, UINT(dib->biHeight),
                  GetDIBBits(const_cast<DIB*>(dib)), AsInfo(dib), DIB_RGB_COLORS);
    if (old)
        SelectPalette(dc, old, FALSE);
    ReleaseDC(nullptr, dc);
    return bmp;
}

// Works in two passes of GetDIBits: the first fills in the header and colour table, the second
// reads the pixels once the block has grown to hold them. The caller frees the result with
// std::free.
DIB* BitmapToDIB(HBITMAP bitmap, HPALETTE palette)
{
    BITMAP bm;
    if (!bitmap || GetObject(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;
    if (!palette)
        palette = GetStockObject(DEFAULT_PALETTE);
    const int depth = bm.bmPlanes * bm.bmBitsPixel;
    // Rounds the device depth up to one a DIB here can have; above 8 bits it becomes 24, so a
    // 16-bit or 32-bit screen bitmap gives a 24-bit picture.
    const int bits = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24;
    // Room for a full table whatever the query writes into it.
    auto* dib = static_cast<DIB*>(std::calloc(1, 40 + 1024));
    if (!dib)
        return nullptr;
    InitDIBHeader(dib, bm.bmWidth, bm.bmHeight, bits);
    HDC dc = GetDC(nullptr);
    if (!dc) {
        std::free(dib);
        return nullptr;
    }
    HPALETTE old = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    DIB* result = nullptr;
    GetDIBits(dc, bitmap, 0, UINT(bm.bmHeight), nullptr, reinterpret_cast<BITMAPINFO*>(dib),
              DIB_RGB_COLORS);
    // The query may rewrite the header; keep only what this library reads.
    if (dib->biSize == 40 && dib->biWidth == bm.bmWidth && dib->biHeight == bm.bmHeight &&
        dib->biBitCount == bits && dib->biCompression == 0 &&
        GetDIBColorTableSize(dib) <= 1024) {
        dib->biSizeImage = uint32_t(GetDIBImageSize(dib));
        const size_t total = size_t(GetDIBTotalSize(dib));
        // The block never shrinks below 1064 bytes, because the second GetDIBits may write the
        // colour table again. When realloc fails, the old block is still held by `dib` and is
        // freed at the end.
        auto* grown = static_cast<DIB*>(std::realloc(dib, total < 40 + 1024 ? 40 + 1024 : total));
        if (grown) {
            dib = grown;
            if (GetDIBits(dc, bitmap, 0, UINT(bm.bmHeight), GetDIBBits(dib),
                          reinterpret_cast<BITMAPINFO*>(dib), DIB_RGB_COLORS) != 0)
                result = dib;
        }
    }
    if (old) {
        SelectPalette(dc, old, TRUE);
        RealizePalette(dc);
    }
    ReleaseDC(nullptr, dc);
    if (!result)
        std::free(dib);
    return result;
}

// The block is movable because SetClipboardData requires that. It belongs to the caller until
// handed over.
HGLOBAL DIBToGlobalMemory(const DIB* dib)
{
    if (!dib)
        return nullptr;
    const size_t size = size_t(GetDIBTotalSize(dib));
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!mem)
        return nullptr;
    void* p = GlobalLock(mem);
    if (!p) {
        GlobalFree(mem);
        return nullptr;
    }
    std::memcpy(p, dib, size);
    GlobalUnlock(mem);
    return mem;
}

// The copy is made before the clipboard is opened and emptied, so running out of memory leaves the
// clipboard's old contents in place.
void CopyDIBToClipboard(const DIB* dib)
{
    HGLOBAL mem = DIBToGlobalMemory(dib);
    if (!mem)
        return;
    if (!OpenClipboard(MainWindow)) {
        GlobalFree(mem);
        return;
    }
    EmptyClipboard();
    // From here the clipboard owns the block.
    if (!SetClipboardData(CF_DIB, mem))
        GlobalFree(mem);
    CloseClipboard();
}

// The handle belongs to the clipboard and must not be used after CloseClipboard, so the caller
// gets a malloc'ed copy of its own.
DIB* PasteDIBFromClipboard()
{
    if (!IsClipboardFormatAvailable(CF_DIB))
        return nullptr;
    if (!OpenClipboard(MainWindow))
        return nullptr;
    DIB* copy = nullptr;
    HANDLE mem = GetClipboardData(CF_DIB);
    const size_t size = mem ? GlobalSize(mem) : 0;
    const void* p = mem ? GlobalLock(mem) : nullptr;
    if (p) {
        if (IsSoundDIB(p, size)) {
            copy = static_cast<DIB*>(std::malloc(size));
            if (copy)
                std::memcpy(copy, p, size);
        } else {
            ConsolePrint("PasteDIBFromClipboard: the clipboard picture cannot be read\n");
        }
        GlobalUnlock(mem);
    }
    CloseClipboard();
    return copy;
}
