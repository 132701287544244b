// viewpick.cpp: the picks the view commands ask for, through the
// application's point input: a world point, or a press in a viewport.
#include "app/getpoint.h"
#include "display/display.h"

int PickViewPoint(const char* prompt, double* point)
{
    GETPOINT request;
    InitGetPoint(&request);
    if (prompt)
        request.prompt = prompt;
    const GetPointResult rc = GetPoint(&request);
    if (rc == GP_POINT && point) {
        point[0] = request.point[0];
        point[1] = request.point[1];
        point[2] = request.point[2];
    }
    return rc;
}

int PickViewportPixel(const char* prompt, HCURSOR cursor, Viewport** vp, double* screen)
{
    GETPOINT request;
    InitGetViewportPick(&request);
    request.prompt = prompt;
    if (cursor)
        request.cursor = cursor;
    const GetPointResult rc = GetViewportPick(&request);
    if (rc == GP_POINT) {
        if (vp)
            *vp = request.viewport;
        if (screen) {
            screen[0] = request.screen[0];
            screen[1] = request.screen[1];
        }
    }
    return rc;
}
