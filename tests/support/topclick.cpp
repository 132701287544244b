// topclick.cpp: clicks of the scripted tests at world points projected
// into a viewport of the headless program (the Top one unless named).
#include "support.h"

#include "app/app.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/win.h"

#include <cstring>

namespace zktest {

Viewport* ViewportNamed(const char* name)
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        char title[64];
        GetWindowText(vp->hwnd, title, sizeof title);
        if (strcmp(title, name) == 0) return vp;
    }
    return nullptr;
}

Viewport* TopViewport()
{
    return ViewportNamed("Top");
}

int ClickInTopViewport(const double* world)
{
    return ClickInViewport("Top", world);
}

int ClickInViewport(const char* name, const double* world)
{
    Viewport* vp = ViewportNamed(name);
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
