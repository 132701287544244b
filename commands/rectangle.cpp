// rectangle.cpp: rectangle input by two corners in the construction plane.
#include "commands/commands.h"

#include <cstring>

int GetCornerRectangle(RectangleSpec* out, const char* first_prompt, const char* other_prompt)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = first_prompt ? first_prompt : "First corner";
    if (GetPoint(&gp) != GP_POINT) return 0;
    double first[3];
    memcpy(first, gp.point, sizeof first);
    const Viewport* vp = gp.viewport ? gp.viewport : ActiveViewport;
    AxisFrame plane = vp ? vp->cplane : WorldPlane;
    MoveFrameToPoint(&plane, first);
    InitGetPoint(&gp);
    gp.prompt = other_prompt ? other_prompt : "Other corner";
    gp.mode = 6;
    gp.plane = plane;
    gp.has_base = 1;
    memcpy(gp.base, first, sizeof gp.base);
    if (GetPoint(&gp) != GP_POINT) return 0;
    return RectangleFromCorners(first, gp.point, &plane, out);
}
