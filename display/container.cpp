// container.cpp: the viewport container window, which lays its viewports
// out when it is resized, and the regeneration of every viewport.
#include "display/display.h"
#include "platform/win.h"

List NamedViewList;
List NamedCplaneList;

LRESULT ViewportContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_SIZE) {
        // An empty viewport list has nothing to lay out.
        if (FirstViewport) LayoutViewports();
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

void RegenAllViewports()
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) RegenViewport(vp);
}
