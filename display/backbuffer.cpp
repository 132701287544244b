// backbuffer.cpp: each viewport's 8-bit back buffer (a DIB section with the
// program's colours) and 16-bit depth buffer, the blits that copy back
// buffers to their windows, the window's paint handling, the timing
// commands and the depth-buffer picture.
#include "display/display.h"

#include <cstdlib>
#include <cstring>

#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/win.h"

int BackgroundIndex = 50;  // RgbToPaletteIndex(160, 160, 160) with base 10

// Deletes the back buffer's section and header; the row table and pixel
// pointers go with them, so nothing points into freed memory.
static void DropBackBuffer(Viewport* vp)
{
    if (vp->dibsection) {
        if (vp->memdc && vp->oldbitmap)
            SelectObject(vp->memdc, vp->oldbitmap);
        DeleteObject(vp->dibsection);
        vp->dibsection = nullptr;
    }
    std::free(vp->dibheader);
    vp->dibheader = nullptr;
    std::free(vp->rows);
    vp->rows = nullptr;
    vp->bits = nullptr;
    vp->imagesize = 0;
    vp->stride = 0;
}

int CreateBackBuffer(Viewport* vp)
{
    DropBackBuffer(vp);
    if (vp->width == 0 || vp->height == 0)
        return 1;
    const int rowbytes = GetDibRowBytes8(vp->width);
    // Header and a full colour table, as the section is created from them.
    auto* info = static_cast<DIB*>(std::calloc(1, 40 + 1024));
    auto* header = static_cast<DIB*>(std::malloc(40));
    auto** rows = static_cast<uint8_t**>(std::malloc(sizeof(uint8_t*) * size_t(vp->height)));
    auto* zbuffer = static_cast<uint16_t*>(
        std::malloc(size_t(vp->height) * size_t(rowbytes) * sizeof(uint16_t)));
    if (!info || !header || !rows || !zbuffer) {
        std::free(info);
        std::free(header);
        std::free(rows);
        std::free(zbuffer);
        return 0;
    }
    InitDIBHeader(info, rowbytes, vp->height, 8);
    if (DisplayPalette) {
        SelectPalette(vp->hdc, DisplayPalette, FALSE);
        RealizePalette(vp->hdc);
    }
    SetDIBSystemColors(info);
    SetDIBDisplayColors(info);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(vp->hdc, reinterpret_cast<const BITMAPINFO*>(info),
                                       DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) {
        if (section)
            DeleteObject(section);
        std::free(info);
        std::free(header);
        std::free(rows);
        std::free(zbuffer);
        return 0;
    }
    std::memcpy(header, info, 40);
    std::free(info);
    vp->dibsection = section;
    vp->bits = static_cast<uint8_t*>(bits);
    vp->dibheader = header;
    vp->imagesize = GetDIBImageSize(header);
    vp->stride = GetDIBStride(header);
    SelectObject(vp->memdc, section);
    for (int y = 0; y < vp->height; y++)
        rows[y] = vp->bits + size_t(y) * size_t(vp->stride);
    vp->rows = rows;
    std::free(vp->zbuffer);
    vp->zbuffer = zbuffer;
    vp->zbwidth = rowbytes;
    vp->zbheight = vp->height;
    vp->zbstride = 2 * rowbytes;
    return 1;
}

void PrepBlitViewport(Viewport* vp)
{
    if (!vp->disabled && vp->showworldaxes)
        DrawWorldAxesIcon(vp);
}

// Copies the back buffer's rectangle r (all of the client area when null)
// to the window now.
static void CopyBackBuffer(Viewport* vp, const RECT* r)
{
    RECT rc;
    if (r)
        rc = *r;
    else
        GetClientRect(vp->hwnd, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w == 0 || h == 0)
        return;
    BitBlt(vp->hdc, rc.left, rc.top, w, h, vp->memdc, rc.left, rc.top, SRCCOPY);
    GdiFlush();
}

void BlitViewport(Viewport* vp, const RECT* r)
{
    if (vp->disabled)
        return;
    // With nobody looking, the window's paint copies the back buffer when
    // the window is next looked at: a viewport changed after every new
    // object is copied once.
    if (ZkPaintsWait()) {
        if (!r || (r->right > r->left && r->bottom > r->top))
            InvalidateRect(vp->hwnd, r, FALSE);
        return;
    }
    CopyBackBuffer(vp, r);
}

void FlushViewport(Viewport* vp)
{
    PrepBlitViewport(vp);
    BlitViewport(vp, nullptr);
}

void PrepBlitAllViewports()
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        PrepBlitViewport(vp);
}

void BlitAllViewports()
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        BlitViewport(vp, nullptr);
}

void FlushAllViewports()
{
    PrepBlitAllViewports();
    BlitAllViewports();
}

void UpdateDisplay()
{
    FlushAllViewports();
}

void PaintViewport(Viewport* vp)
{
    PAINTSTRUCT ps;
    BeginPaint(vp->hwnd, &ps);
    EndPaint(vp->hwnd, &ps);
    RECT client;
    GetClientRect(vp->hwnd, &client);
    // A window whose size changed is repainted by its size handling's
    // regeneration, not from a back buffer of the old size.
    if (client.right - client.left != vp->width || client.bottom - client.top != vp->height)
        return;
    if (ps.rcPaint.right <= ps.rcPaint.left || ps.rcPaint.bottom <= ps.rcPaint.top)
        return;
    if (!vp->dibsection || !vp->bits || !vp->dibheader) {
        ConsolePrint("Error - bitmap is NULL\n");
        return;
    }
    if (DisplayPalette) {
        SelectPalette(vp->hdc, DisplayPalette, FALSE);
        RealizePalette(vp->hdc);
    }
    CopyBackBuffer(vp, &ps.rcPaint);
}

// Back buffer cleared to the background, as a regeneration starts.
static void ClearBackBuffer(Viewport* vp)
{
    if (vp->bits)
        std::memset(vp->bits, BackgroundIndex, size_t(vp->imagesize));
}

int TestRegenSpeed()
{
    Viewport* vp = ActiveViewport;
    if (!vp)
        return 0;
    const DWORD start = timeGetTime();
    for (int i = 0; i < 100; i++) {
        SetupViewportProjection(vp);
        ComputeViewMatrices(vp);
        ClearBackBuffer(vp);
        FlushViewport(vp);
    }
    ConsolePrint("Time to prep regen 100 times ( no objects) = %d\n", int(timeGetTime() - start));
    return 1;
}

int TestBlitSpeed()
{
    Viewport* vp = ActiveViewport;
    if (!vp)
        return 0;
    DWORD start = timeGetTime();
    for (int i = 0; i < 100; i++)
        FlushViewport(vp);
    ConsolePrint("Time to FlushViewport() 100 times = %d\n", int(timeGetTime() - start));
    start = timeGetTime();
    for (int i = 0; i < 100; i++)
        PrepBlitViewport(vp);
    ConsolePrint("Time to PrepBlitViewport() 100 times = %d\n", int(timeGetTime() - start));
    start = timeGetTime();
    for (int i = 0; i < 100; i++)
        BlitViewport(vp, nullptr);
    ConsolePrint("Time to BlitViewport(NULL) 100 times = %d\n", int(timeGetTime() - start));
    return 1;
}

int ShowZBuffer()
{
    Viewport* vp = ActiveViewport;
    if (!vp)
        return 0;
    DIB* dib = MakeZBufferImage(vp);
    // The display window takes the picture over only when it was made.
    if (dib && !ShowDIBWindow(dib, 1))
        std::free(dib);
    return 1;
}

DIB* MakeZBufferImage(const Viewport* vp)
{
    if (!vp->zbuffer || vp->zbwidth <= 0 || vp->zbheight <= 0)
        return nullptr;
    DIB* dib = CreateDIB(vp->zbwidth, vp->zbheight, 24);
    if (!dib)
        return nullptr;
    uint8_t* bits = GetDIBBits(dib);
    const int stride = GetDIBStride(dib);
    for (int y = 0; y < vp->zbheight; y++) {
        const uint16_t* z = vp->zbuffer + size_t(y) * size_t(vp->zbwidth);
        uint8_t* row = bits + size_t(y) * size_t(stride);
        for (int x = 0; x < vp->zbwidth; x++) {
            // Nearer is lighter; the empty depth 65535 wraps to 1.
            const uint8_t g = uint8_t(255 - int(z[x]) * 255 / 32767);
            SetRowPixel24(x, row, g, g, g);
        }
    }
    return dib;
}
