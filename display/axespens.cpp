// axespens.cpp: the colours and pens of the world-axes icon, one per world
// axis, made at start-up and deleted at shut-down.
#include "display/display.h"
#include "platform/gdi.h"

COLORREF WorldAxesColors[3];
HPEN WorldAxesPens[3];

void FreeWorldAxesPens()
{
    for (HPEN& pen : WorldAxesPens) {
        if (pen) DeleteObject(pen);
        pen = nullptr;
    }
}

void SetWorldAxesColors(COLORREF x, COLORREF y, COLORREF z)
{
    FreeWorldAxesPens();
    const COLORREF colors[3] = {x, y, z};
    for (int i = 0; i < 3; i++) {
        WorldAxesColors[i] = colors[i];
        WorldAxesPens[i] = CreatePen(PS_SOLID, 1, colors[i]);
    }
}
