// surface.h: how the window part and the drawing part of the platform layer
// meet. Private to platform/.
//
// Every top-level window owns one picture (its client area and frame as one
// pixel array); a child window draws into its top-level window's picture at
// an offset, clipped to its own visible rectangle. A window device context
// is a ZkTarget taken from the window; a memory device context targets the
// bitmap selected into it.
#pragma once
#include "platform/wintypes.h"

// 32-bit pixels 0x00RRGGBB, top row first.
struct ZkSurface {
    int width;
    int height;
    uint32_t* pixels;  // width * height, owned by the window (or bitmap)
};

// Where a window's client area lies in its top-level picture.
struct ZkTarget {
    ZkSurface* surface;  // the top-level window's picture; null when none
    POINT origin;        // client (0,0) in surface pixels
    RECT clip;           // visible part of the client area, surface pixels
};

// Fills *t for hwnd's client area; returns FALSE for an unknown window.
// (Implemented by the window part.)
BOOL ZkGetWindowTarget(HWND hwnd, ZkTarget* t);

// Called by the drawing part after it changed pixels of a window's picture,
// so a real display can present them. (Implemented by the window part.)
void ZkSurfaceChanged(HWND hwnd, const RECT* surface_rect);
