// surface.h: how the window part and the drawing part of the platform layer
// meet. Private to platform/.
//
// Every top-level window owns one picture (its client area and frame as one
// pixel array); a child window draws into its top-level window's picture at
// an offset, clipped to its own visible rectangle. A window device context
// is a ZkTarget taken from the window; a memory device context targets the
// bitmap selected into it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

// 32-bit pixels 0x00RRGGBB, top row first.
struct ZkSurface {
    int width;
    int height;
    uint32_t* pixels;  // width * height, owned by the window (or bitmap)
};

// Pixels in pages of their own, taken from the system and given back to it
// when freed, between two pages that cannot be touched. A window's picture
// is megabytes: a closed window's memory goes back at once, freeing it
// writes nothing (a forked copy of the program copies none of it), and a
// drawing that strays past its end faults at once (before its start,
// within a page) instead of writing over what lies next to it. The last
// few mappings freed are kept (not inherited by a forked copy) and reused
// for a picture of the same size, whose pages are then in memory already.
// (Implemented in pixel_pages.cpp.)
class ZkPixelPages {
public:
    ZkPixelPages() = default;
    ~ZkPixelPages() { release(); }
    ZkPixelPages(const ZkPixelPages&) = delete;
    ZkPixelPages& operator=(const ZkPixelPages&) = delete;
    // count pixels set to fill; false, with nothing changed, when memory
    // runs out.
    bool allocate(size_t count, uint32_t fill);
    void release();
    void swap(ZkPixelPages& o);
    uint32_t* data() const { return data_; }

private:
    void* map_ = nullptr;  // the mapping, guard pages included
    size_t map_bytes_ = 0;
    uint32_t* data_ = nullptr;  // ends where the last guard page begins
};

// Where a window's client area lies in its top-level picture.
struct ZkTarget {
    ZkSurface* surface;  // the top-level window's picture; null when none
    POINT origin;        // client (0,0) in surface pixels
    RECT clip;           // visible part of the client area, surface pixels
    // Parts of clip the window must leave alone, surface pixels: siblings
    // above it (WS_CLIPSIBLINGS, at each level up to its top-level window)
    // and its own children (WS_CLIPCHILDREN). Each meets clip.
    std::vector<RECT> holes;
};

// Calls f(a, b) for each run [a, b) of row y between x0 and x1 that no
// hole covers, from left to right.
template <typename F>
void ZkVisibleRuns(const std::vector<RECT>& holes, int y, int x0, int x1, F f)
{
    int x = x0;
    while (x < x1) {
        int end = x1;
        bool covered = false;
        for (const RECT& h : holes) {
            if (y < h.top || y >= h.bottom || h.right <= x) continue;
            if (h.left <= x) {
                x = (int)h.right;
                covered = true;
                break;
            }
            if (h.left < end) end = (int)h.left;
        }
        if (covered) continue;
        f(x, end);
        x = end;
    }
}

// Fills *t for hwnd's client area; returns FALSE for an unknown window.
// (Implemented by the window part.)
BOOL ZkGetWindowTarget(HWND hwnd, ZkTarget* t);
// The same for the whole window rectangle, frame included (GetWindowDC):
// origin is the window's top-left corner.
BOOL ZkGetWindowFrameTarget(HWND hwnd, ZkTarget* t);

// Called by the drawing part after it changed pixels of a window's picture,
// so a real display can present them. (Implemented by the window part.)
void ZkSurfaceChanged(HWND hwnd, const RECT* surface_rect);

// A copy of an indexed bitmap into a window's picture, made only when those
// picture pixels are next drawn on, read or shown. Without a display most
// pictures are never looked at, while a viewport copies its whole back
// buffer after every change. The source indices are kept as they were at
// the copy, with their colours, so the picture ends up exactly as if the
// copy had been made at once.
struct ZkPendingCopy {
    RECT dst;                    // picture pixels
    std::vector<uint8_t> index;  // dst width x dst height source indices, top row first
    uint32_t color[256];         // picture pixel of each index
};

// Whether copies into window pictures may wait: no picture is shown on a
// display. (Implemented by the window part.)
bool ZkMayDeferCopies(void);
// Where a copy into rectangle dst (picture pixels, not empty) of hwnd's
// top-level picture, with these colours, puts its source indices: row y of
// the copy at the result + y * stride, to be filled at once. Copies still
// waiting there that it only partly covers are made first, those it covers
// are dropped. Null for an unknown window.
uint8_t* ZkDeferCopy(HWND hwnd, const RECT& dst, const uint32_t color[256], size_t* stride);
// Makes the waiting copies of hwnd's top-level picture that meet r
// (picture pixels; all of them when r is null), before its pixels there
// are drawn on or read.
void ZkMakePendingCopies(HWND hwnd, const RECT* r);

// Headless, a window's WM_PAINT waits until its pixels are drawn on or
// read: the queue hands no WM_PAINT out, and these paints are made first.
// Makes the waiting paints of the windows of hwnd's top-level window whose
// update areas meet r (its picture pixels; all of them when r is null), or
// of every window when hwnd is null, in the order the windows were
// invalidated. While a paint is being made only the paints asked for
// before it are made: a window painting draws over what it covers, as when
// the queue hands paints out one by one, and sees every paint that came
// before its own.
void ZkMakePendingPaints(HWND hwnd, const RECT* r);
// Marks the WM_PAINT of `painting` being handled for as long as it lives.
struct ZkPaintScope {
    explicit ZkPaintScope(HWND painting);
    ~ZkPaintScope();
    ZkPaintScope(const ZkPaintScope&) = delete;
    ZkPaintScope& operator=(const ZkPaintScope&) = delete;

private:
    uint64_t outer_before;
};
// Whether paints may wait at all (tests of the queue's own paint handling
// switch it off); true at start.
void ZkSetPaintsMayWait(bool wait);
