// rendersettings.h: what the renderers read, with their start values.
#pragma once
#include "display/palette.h"

// ===== Render settings ======================================================

// What the renderers read; InitRenderSettings gives the start values.
extern int CullBackFaces;          // 1: back-facing faces are not drawn (0)
extern int RenderGrays;            // 1: an 8-bit screen shows grey levels (0)
extern int RenderAntiAlias;        // 0 none, 1 medium 2 x 2, 2 high 4 x 4 (1)
extern int RenderUseViewportSize;  // 1: the viewport's size, 0: RenderWidth x RenderHeight
extern int RenderWidth, RenderHeight;  // 800 x 600
extern ColorRGB RenderBackground;  // 160, 160, 160
extern ColorRGB RenderAmbient;     // 0, 0, 0
extern int RenderShadows;          // 0 none, 1 normal, 2 best (1)
extern int ShadowMapSize;          // pixels (512)
extern double ShadowOffset;        // model units (0.5)
extern double BumpFactor;          // 0.2
extern int CurveRenderingOn;       // flags of lines drawn into renderings (0)
extern int EdgeRenderingOn;
extern int NkEdgeRenderingOn;
void InitRenderSettings();
