// screensign.cpp: the screen y sign shared by every projection. Back
// buffers store rows bottom-up and project with +1; a pass that draws on a
// window (rows top-down) sets -1 just before projecting and resets after.
#include "display/display.h"

double ScreenYSign = 1.0;

void ResetScreenYSign()
{
    ScreenYSign = 1.0;
}
