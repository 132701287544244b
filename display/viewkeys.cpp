// viewkeys.cpp: the view settings of zooming, panning, rotating and redraw
// interruption (start values set by the application at start-up), and the
// zoom and projection steps that the keys and menus share. None of these
// regenerates: the caller does.
#include "display/display.h"

#include <cmath>

double ZoomInFactor = 0.9;
double ZoomOutFactor = 1.0 / 0.9;
int ZoomOutIsInverse = 1;
double ZoomExtentsBorder = 1.1;
double ZoomExtentsPerspBorder = 0.9;
int PanMode;
double PanDistance = 3.0;
double PanFactor = 0.25;
int PanReverse;
int RotateMode;
int RotateReverse;
int RotateStopAtPoles = 1;
int RotateAbout;
double RotateStep = M_PI / 36.0;
int RotateDivisions = 60;
int RedrawInterruptMode;

void ZoomByFactor(Viewport* vp, double factor)
{
    if (!vp || std::fabs(factor) < 1e-7) return;
    double& size = vp->projection == PERSPECTIVE ? vp->cameradist : vp->viewplanesize;
    // A zoom that would lose the view (overflow, nothing left to show) is
    // refused before anything is pushed.
    if (!IsSaneViewSize(size * factor)) return;
    PushViewUndo(vp);
    size *= factor;
}

// In a perspective view the viewplane size is the tangent of half the
// field of view: scaling it changes the lens and keeps the camera.
static int ScaleLens(Viewport* vp, double factor)
{
    if (!vp || vp->projection != PERSPECTIVE) return 0;
    PushViewUndo(vp);
    vp->viewplanesize *= factor;
    return 1;
}

int ZoomLensIn(Viewport* vp)
{
    return ScaleLens(vp, ZoomInFactor);
}

int ZoomLensOut(Viewport* vp)
{
    return ScaleLens(vp, ZoomOutFactor);
}

void ToggleProjection(Viewport* vp)
{
    if (!vp) return;
    int to = vp->projection == PERSPECTIVE ? PARALLEL : PERSPECTIVE;
    if (std::fabs(vp->otherviewplanesize) < 1e-15)
        vp->otherviewplanesize = to == PARALLEL ? 16.0 : 0.12;
    double size = vp->viewplanesize;
    vp->viewplanesize = vp->otherviewplanesize;
    vp->otherviewplanesize = size;
    vp->projection = to;
}
