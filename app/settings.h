// settings.h: the settings file, the workspace commands and the
// program-wide settings with their start-up values.
#pragma once
#include "app/vector.h"
#include "platform/wintypes.h"

// ---- settings ------------------------------------------------------------------

extern int ConsoleOnTop;
extern char CurrentWorkspace[];  // path of the current workspace file, "" for none

void InitGlobalsAndSettings(void);
int ReadIniColor(const char* section, const char* key, int* red, int* green, int* blue);
int ReadIniBool(const char* section, const char* key, int* value);
int ReadIniDouble(const char* section, const char* key, double* value);
int ReadWorkspaceSetting(void);
void WriteWorkspaceSetting(void);
// The commands "OpenWS", "SaveWS" and "SaveWSAs": 1 done, 0 cancelled or
// (OpenWS) the file could not be read.
int OpenWSCommand(void);
int SaveWSCommand(void);
int SaveWSAsCommand(void);

// Program-wide settings with their start-up values (InitGlobalDefaults,
// called by InitGlobalsAndSettings); FreeGlobalDefaults at shut-down frees
// the pens and palettes made for them.
extern int SelectRectMode;       // 0 window, 1 crossing, 2 by drag direction (Stuff/SelectRect)
extern int SelectColorIndex;     // palette index of Colors/Select
extern HPEN SelectPen;           // 1-pixel pen in the selection colour, owned here
extern int GridColorIndex;       // Colors/Grid, ThickGrid, GridXAxis, GridYAxis
extern int ThickGridColorIndex;
extern int GridXAxisColorIndex;
extern int GridYAxisColorIndex;
extern double WorldOrigin[3];
extern double WorldXAxis[3];
extern double WorldYAxis[3];
extern double WorldZAxis[3];
extern AxisFrame WorldPlane;     // the world construction plane
extern int MeshDensities[5];     // mesh primitive densities, 30 each
extern int OrthoOn;
extern int GridSnapOn;
extern double OrthoAngle;        // radians, pi / 2
extern int CrosshairsOn;
extern int PickDotSize;          // point marker radius in pixels, 2
extern int PointStyle;           // 0 plain marker, 1 circle
extern double PickTolerance;     // 5.5 pixels
extern int ShadowSamples;        // Render/ShadowSamples, 3
void InitGlobalDefaults(void);
void FreeGlobalDefaults(void);
