// circle.cpp: circle input by centre and radius.
#include "commands/commands.h"

#include <cstring>

// The construction plane of the viewport, or the world plane without one.
static AxisFrame cplane_of(const Viewport* vp)
{
    return vp ? vp->cplane : WorldPlane;
}

int GetCircleRadius(const double* center, CircleSpec* out, const char* prompt, int zero_allowed)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 2;
    memcpy(gp.plane_point, center, sizeof gp.plane_point);
    gp.has_base = 1;
    memcpy(gp.base, center, sizeof gp.base);
    gp.flags |= GPF_NUMBER;
    gp.prompt = prompt ? prompt : "Radius";
    const GetPointResult r = GetPoint(&gp);
    AxisFrame frame;
    double radius;
    if (r == GP_POINT) {
        frame = gp.plane;
        if (GetVectorLength(frame.x) == 0 || GetVectorLength(frame.y) == 0)
            frame = cplane_of(gp.viewport ? gp.viewport : ActiveViewport);
        radius = PointDistance(gp.point, center);
    } else if (r == GP_NUMBER) {
        frame = cplane_of(ActiveViewport);
        radius = gp.number;
    } else {
        return 0;
    }
    if (!zero_allowed && radius < 1e-6) return 0;
    if (radius < 0) return 0;
    memcpy(out->frame.origin, center, sizeof out->frame.origin);
    memcpy(out->frame.x, frame.x, sizeof out->frame.x);
    memcpy(out->frame.y, frame.y, sizeof out->frame.y);
    out->radius = radius;
    return 1;
}

int GetCenterRadiusCircle(CircleSpec* out, const char* center_prompt, const char* radius_prompt,
                          int zero_allowed)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = center_prompt ? center_prompt : "Center of circle";
    if (GetPoint(&gp) != GP_POINT) return 0;
    return GetCircleRadius(gp.point, out, radius_prompt, zero_allowed);
}
