// rendersettings.cpp: the settings the renderers read (changed by the
// render options dialog and a few commands), with their start values. They
// are not kept in the settings file.
#include "display/display.h"

int CullBackFaces;
int RenderGrays;
int RenderAntiAlias = 1;
int RenderUseViewportSize = 1;
int RenderWidth = 800;
int RenderHeight = 600;
ColorRGB RenderBackground = {160, 160, 160};
ColorRGB RenderAmbient = {0, 0, 0};
int RenderShadows = 1;
int ShadowMapSize = 512;
double ShadowOffset = 0.5;
double BumpFactor = 0.2;
int CurveRenderingOn;
int EdgeRenderingOn;
int NkEdgeRenderingOn;

void InitRenderSettings()
{
    CullBackFaces = 0;
    RenderGrays = 0;
    RenderAntiAlias = 1;
    RenderUseViewportSize = 1;
    RenderWidth = 800;
    RenderHeight = 600;
    RenderBackground = {160, 160, 160};
    RenderAmbient = {0, 0, 0};
    RenderShadows = 1;
    ShadowMapSize = 512;
    ShadowOffset = 0.5;
    BumpFactor = 0.2;
    CurveRenderingOn = 0;
    EdgeRenderingOn = 0;
    NkEdgeRenderingOn = 0;
}
