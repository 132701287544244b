// topclick.cpp: clicks of the scripted tests at world points projected
// into the Top viewport of the headless program.
#include "support.h"

#include "app/app.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/win.h"

#include <cstring>

namespace zktest {

Viewport* TopViewport()
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        char title[64];
        GetWindowText(vp->hwnd, title, sizeof title);
        if (strcmp(title, "Top") == 0) return vp;
    }
    return nullptr;
}

int ClickInTopViewport(const double* world)
{
    Viewport* vp = TopViewport();
    if (!vp) return 0;
    double w[2];
    ProjectWorldPointToWindow(world, w, vp);
    const int x = (int)(w[0] + 0.5), y = (int)(w[1] + 0.5);
    ZkAutoMouseMove(vp->hwnd, x, y, 0);
    ZkAutoPump();
    ZkAutoClick(vp->hwnd, x, y, ZK_LEFT, 0);
    return 1;
}

}  // namespace zktest
