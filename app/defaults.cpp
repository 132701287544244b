// defaults.cpp: the program-wide settings that start-up gives their first
// values: the selection-rectangle mode, the palettes and the colour indices
// of the background, the selection and the grid (from "Zelko.ini"), the
// world axes and plane, snapping and ortho, the view settings, pick sizes
// and the mesh primitive densities. Most of them are never read from or
// written to the settings file.
#include "app/app.h"
#include "display/display.h"
#include "platform/gdi.h"
#include "platform/profile.h"

#include <cmath>
#include <cstring>
#include <strings.h>

int SelectRectMode = 2;
int SelectColorIndex;
HPEN SelectPen;
int GridColorIndex;
int ThickGridColorIndex;
int GridXAxisColorIndex;
int GridYAxisColorIndex;
double WorldOrigin[3];
double WorldXAxis[3] = {1, 0, 0};
double WorldYAxis[3] = {0, 1, 0};
double WorldZAxis[3] = {0, 0, 1};
AxisFrame WorldPlane = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
int MeshDensities[5] = {30, 30, 30, 30, 30};
int OrthoOn;
int GridSnapOn;
double OrthoAngle = M_PI / 2;
int CrosshairsOn;
int PickDotSize = 2;
int PointStyle;
double PickTolerance = 5.5;
int ShadowSamples = 3;

static const char missing[] = "XX_none_XX";

// The palette index of a colour key, or of the given default when the key
// is missing or malformed; *rgb receives the colour used.
static int ReadColorIndex(const char* key, int red, int green, int blue, COLORREF* rgb)
{
    ReadIniColor("Colors", key, &red, &green, &blue);
    if (rgb) *rgb = RGB(red, green, blue);
    return RgbToPaletteIndex(red, green, blue);
}

static int ReadSelectRectMode(void)
{
    char text[500];
    GetPrivateProfileString("Stuff", "SelectRect", "Combo", text, sizeof text, SettingsPath);
    if (strcasecmp(text, "Crossing") == 0) return 1;
    if (strcasecmp(text, "Window") == 0) return 0;
    return 2;
}

// An integer key; a missing or malformed value keeps *value.
static void ReadIniInt(const char* section, const char* key, int* value)
{
    char text[500];
    GetPrivateProfileString(section, key, missing, text, sizeof text, SettingsPath);
    if (strcasecmp(text, missing) != 0) ParseInt(text, value);
}

static void SetVector(double* v, double x, double y, double z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void InitGlobalDefaults(void)
{
    SelectRectMode = ReadSelectRectMode();
    InitPalettes();

    int grey = DisplayBitDepth >= 8 ? 160 : 128;
    BackgroundIndex = ReadColorIndex("Background", grey, grey, grey, nullptr);
    COLORREF select = 0;
    SelectColorIndex = ReadColorIndex("Select", 255, 255, 0, &select);
    if (SelectPen) DeleteObject(SelectPen);
    SelectPen = CreatePen(PS_SOLID, 1, select);
    GridColorIndex = ReadColorIndex("Grid", 192, 192, 192, nullptr);
    ThickGridColorIndex = ReadColorIndex("ThickGrid", 192, 192, 192, nullptr);
    GridXAxisColorIndex = ReadColorIndex("GridXAxis", 255, 0, 0, nullptr);
    GridYAxisColorIndex = ReadColorIndex("GridYAxis", 0, 255, 0, nullptr);

    SetVector(WorldXAxis, 1, 0, 0);
    SetVector(WorldYAxis, 0, 1, 0);
    SetVector(WorldZAxis, 0, 0, 1);
    SetVector(WorldOrigin, 0, 0, 0);
    WorldPlane = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

    for (int& d : MeshDensities) d = 30;
    GridSnapOn = 0;
    OrthoOn = 0;
    OrthoAngle = M_PI / 2;

    ZoomInFactor = 0.9;
    ZoomOutFactor = 1.0 / 0.9;
    ZoomOutIsInverse = 1;
    ZoomExtentsBorder = 1.1;
    ZoomExtentsPerspBorder = 0.9;
    PanMode = 0;
    PanDistance = 3.0;
    PanFactor = 0.25;
    PanReverse = 0;
    RotateMode = 0;
    RotateReverse = 0;
    RotateStopAtPoles = 1;
    RotateAbout = 0;
    RotateStep = M_PI / 36.0;
    RotateDivisions = 60;
    RedrawInterruptMode = 0;
    InitRenderSettings();
    ViewUndoLength = 20;
    InitList(&NamedViewList, 184, 10);
    InitList(&NamedCplaneList, 96, 10);

    // Palette-relative colours: the nearest entries of the viewports' palette.
    SetWorldAxesColors(0x02000000 | RGB(255, 0, 0), 0x02000000 | RGB(0, 255, 0),
                       0x02000000 | RGB(0, 0, 255));
    CrosshairsOn = 0;
    PickDotSize = 2;
    PointStyle = 0;
    ShadowSamples = 3;
    ReadIniInt("Render", "ShadowSamples", &ShadowSamples);
    PickTolerance = 5.5;
    ScreenYSign = 1.0;
}

void FreeGlobalDefaults(void)
{
    if (SelectPen) DeleteObject(SelectPen);
    SelectPen = nullptr;
    DeleteCurrentLayerPen();
    FreePalettes();
}
