// bench_view.h: the off-screen window setup the drawing benchmarks share: a
// 2560 x 1600 automated screen at 24 bits with the viewport class and a
// container window registered, and a viewport sized so its client area is
// w x h pixels.
#pragma once

#include "display/regen.h"
#include "display/viewport.h"
#include "platform/automation.h"
#include "platform/win.h"

namespace bench_view {

// Resets the automated screen, registers the viewport class and a container
// class of the given name, and opens the container as ViewportContainer.
inline void OpenContainer(const char* container)
{
    ZkAutoReset();
    ZkAutoSetScreenSize(2560, 1600);
    DisplayBitDepth = 24;
    PaletteBase = 10;
    char name[64];
    GetViewportClassName(name, sizeof name);
    WNDCLASS wc = {};
    wc.lpfnWndProc = ViewportWndProc;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = name;
    RegisterClass(&wc);
    WNDCLASS cc = {};
    cc.lpfnWndProc = DefWindowProc;
    cc.lpszClassName = container;
    RegisterClass(&cc);
    ViewportContainer = CreateWindowEx(0, container, "", WS_OVERLAPPEDWINDOW, 0, 0, 2400, 1500,
                                       nullptr, nullptr, nullptr, nullptr);
    ShowWindow(ViewportContainer, SW_SHOWNORMAL);
}

// A new viewport without world axes whose client area is w x h, shown.
inline Viewport* OpenViewport(int w, int h)
{
    Viewport* vp = CreateViewport();
    vp->showworldaxes = 0;
    MoveWindow(vp->hwnd, 0, 0, 2000, 1200, FALSE);
    RECT c;
    GetClientRect(vp->hwnd, &c);
    MoveWindow(vp->hwnd, 0, 0, 2000 + w - c.right, 1200 + h - c.bottom, FALSE);
    ShowWindow(vp->hwnd, SW_SHOWNORMAL);
    return vp;
}

}  // namespace bench_view
