// winclasses.h: the display window and colour wheel classes as start-up
// registers them, for tests that make those windows without the program.
#pragma once
#include <cstdint>
#include <cstdio>

#include "app/app.h"
#include "display/display.h"
#include "platform/gdi.h"
#include "platform/win.h"

// Registers both window classes under names built from the value of AppInstance, so code creating
// such a window must format the name the same way. The first failure returns false at once and
// leaves a class registered before it in place.
inline bool RegisterPictureWindowClasses()
{
    char display[64], wheel[64];
    std::snprintf(display, sizeof display, "Zelko Render Display %d Class",
                  int(intptr_t(AppInstance)));
    std::snprintf(wheel, sizeof wheel, "Zelko Color %d Class", int(intptr_t(AppInstance)));
    const struct { const char* name; WNDPROC proc; const char* menu; } classes[] = {
        {display, DisplayWindowProc, "DISPLAYMENU"}, {wheel, ColorWheelProc, nullptr}};
    for (const auto& c : classes) {
        WNDCLASS wc = {};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = sizeof(void*);
        wc.hInstance = AppInstance;
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        wc.lpszMenuName = c.menu;
        wc.lpszClassName = c.name;
        // RegisterClass refuses a name that is already registered, so a repeated call returns
        // false.
        if (!RegisterClass(&wc))
            return false;
    }
    return true;
}
