// cplane.cpp: the commands that place and turn the active viewport's
// construction plane, the grid commands, and the ortho and grid-snap
// switches.
#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "toolbox/toolbox.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>


// Rebuilds the grid of the changed plane and redraws the viewport.
static int ApplyCplane(Viewport* vp)
{
    BuildViewportGrid(vp);
    RegenViewport(vp);
    return 1;
}

static int SetWorldCplane(const double* x, const double* y)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    memcpy(vp->cplane.origin, WorldOrigin, sizeof WorldOrigin);
    memcpy(vp->cplane.x, x, 3 * sizeof(double));
    memcpy(vp->cplane.y, y, 3 * sizeof(double));
    return ApplyCplane(vp);
}

int CplaneTopCommand(void)
{
    return SetWorldCplane(WorldXAxis, WorldYAxis);
}

int CplaneFrontCommand(void)
{
    return SetWorldCplane(WorldXAxis, WorldZAxis);
}

int CplaneRightCommand(void)
{
    return SetWorldCplane(WorldYAxis, WorldZAxis);
}

int CplaneViewCommand(void)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    memcpy(vp->cplane.origin, vp->target, sizeof vp->target);
    memcpy(vp->cplane.x, vp->xdir, sizeof vp->xdir);
    memcpy(vp->cplane.y, vp->ydir, sizeof vp->ydir);
    return ApplyCplane(vp);
}

int CplaneOriginCommand(void)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    GETPOINT request;
    InitGetPoint(&request);
    if (GetPoint(&request) != GP_POINT) return 0;
    memcpy(vp->cplane.origin, request.point, sizeof request.point);
    return ApplyCplane(vp);
}

// A quarter turn of the plane: `which` names the axis turned about (0 x,
// 1 y, 2 z) and `sign` the direction.
static int RotateCplane(int which, double sign)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    AxisFrame& f = vp->cplane;
    double z[3];
    GetFrameZAxis(&f, z);
    double old_x[3], old_y[3];
    memcpy(old_x, f.x, sizeof old_x);
    memcpy(old_y, f.y, sizeof old_y);
    for (int i = 0; i < 3; i++) {
        if (which == 0) f.y[i] = sign * z[i];
        if (which == 1) f.x[i] = -sign * z[i];
        if (which == 2) {
            f.x[i] = sign * old_y[i];
            f.y[i] = -sign * old_x[i];
        }
    }
    return ApplyCplane(vp);
}

int RotateCplaneXCommand(void)
{
    return RotateCplane(0, 1);
}

int RotateCplaneYCommand(void)
{
    return RotateCplane(1, 1);
}

int RotateCplaneZCommand(void)
{
    return RotateCplane(2, 1);
}

int RotateCplaneNegXCommand(void)
{
    return RotateCplane(0, -1);
}

int RotateCplaneNegYCommand(void)
{
    return RotateCplane(1, -1);
}

int RotateCplaneNegZCommand(void)
{
    return RotateCplane(2, -1);
}

// The origin and the unit direction of a two-point line; 0 on cancel or
// for coincident points.
static int GetCplaneAxis(const char* second_prompt, double* origin, double* dir)
{
    double pair[6];
    if (!GetTwoPointLine(pair, "Origin point", second_prompt)) return 0;
    SubtractPoints(pair, pair + 3, dir);
    if (IsZeroVector(dir) || !NormalizeVector(dir)) return 0;
    memcpy(origin, pair, 3 * sizeof(double));
    return 1;
}

int CplaneZCommand(void)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    double origin[3], dir[3];
    if (!GetCplaneAxis("Z axis direction", origin, dir)) return 0;
    MakeFrameFromNormal(origin, dir, &vp->cplane);
    return ApplyCplane(vp);
}

int CplaneXCommand(void)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    double origin[3], dir[3];
    if (!GetCplaneAxis("X axis direction", origin, dir)) return 0;
    AxisFrame frame;
    MakeFrameFromNormal(origin, dir, &frame);
    memcpy(vp->cplane.origin, origin, sizeof origin);
    memcpy(vp->cplane.x, dir, sizeof dir);
    memcpy(vp->cplane.y, frame.x, sizeof frame.x);
    return ApplyCplane(vp);
}

// The plane of a picked planar curve (at its start, x along the start
// tangent) or face (the tangent plane at the middle of its domain). A curve
// that does not lie in one plane, or a straight one, gives no plane.
int CplaneObjectCommand(void)
{
    if (!ActiveViewport) return 0;
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose a planar object";
    go.kind = 9;  // curves and faces
    const int picked = GetObj(&go);
    ClearAllHighlights();
    UpdateDisplay();
    if (picked != GP_POINT || !go.object) return 0;
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    double n[3];
    const int planar =
        nk_ob_rec(go.object) == NK_CURVE_ID ? nk_crv_plane_nrm((NK_CURVE*)go.object, n) : 1;
    if (planar != 1) {
        ConsolePrint(planar < 0 ? "A straight curve gives no plane.\n"
                                : "That curve does not lie in one plane.\n");
        return 0;
    }
    double O[3], X[3], Y[3], N[3];
    if (nk_ob_plane_frame(go.object, O, X, Y, N) != 0 || IsZeroVector(X) || IsZeroVector(N)) {
        ConsolePrint("That object has no plane.\n");
        return 0;
    }
    double y[3];
    CrossProduct(N, X, y);
    if (!NormalizeVector(X) || IsZeroVector(y) || !NormalizeVector(y)) return 0;
    memcpy(vp->cplane.origin, O, sizeof O);
    memcpy(vp->cplane.x, X, sizeof X);
    memcpy(vp->cplane.y, y, sizeof y);
    return ApplyCplane(vp);
}

// X along the rectangle's first side, Y along its second, each turned
// toward the point that gave the side.
static void RectangleCplane(Viewport* vp, const RectangleSpec& r, const double* y_dir)
{
    memcpy(vp->cplane.origin, r.origin, sizeof r.origin);
    for (int i = 0; i < 3; i++) {
        vp->cplane.x[i] = r.len1 < 0 ? -r.dir1[i] : r.dir1[i];
        vp->cplane.y[i] = y_dir[i];
    }
}

int ThreeCplaneCommand(void)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    RectangleSpec r;
    if (!GetThreePointRectangle(&r)) return 0;
    double y[3];
    for (int i = 0; i < 3; i++) y[i] = r.len2 < 0 ? -r.dir2[i] : r.dir2[i];
    RectangleCplane(vp, r, y);
    return ApplyCplane(vp);
}

int VCplaneCommand(void)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    RectangleSpec r;
    double normal[3];
    GetFrameZAxis(&vp->cplane, normal);
    if (!GetVerticalRectangle(&r)) return 0;
    RectangleCplane(vp, r, normal);
    return ApplyCplane(vp);
}

// ---- grid commands -------------------------------------------------------------

int GridSizeCommand(void)
{
    Viewport* vp = ActiveViewport;
    if (!vp) {
        ConsolePrint("There is no active viewport. Aborting GridSize.\n");
        return 0;
    }
    double value = vp->gridspacing;
    if (GetNumber("Grid size", 1, &value) != 0) return 0;
    value = fabs(value);
    // A grid reaching beyond finite coordinates is refused like a tiny one.
    if (!(value > 1e-6) || !std::isfinite(value * vp->gridlines)) return 1;
    vp->gridspacing = value;
    return ApplyCplane(vp);
}

// Asks for a count; only an absolute value above 1 and at most the grid's
// limit is stored.
static int SetGridCount(const char* prompt, int* field)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    int value = *field;
    if (GetInteger(prompt, 1, &value) != 0) return 0;
    const long long magnitude = llabs((long long)value);
    if (magnitude <= 1) return 1;
    if (magnitude > GRID_COUNT_MAX) {
        ConsolePrint("The grid takes at most %d. The value was not changed.\n", GRID_COUNT_MAX);
        return 1;
    }
    if (field == &vp->gridlines && !std::isfinite((double)magnitude * vp->gridspacing)) return 1;
    *field = (int)magnitude;
    return ApplyCplane(vp);
}

int GridSectionsCommand(void)
{
    return ActiveViewport ? SetGridCount("Number of grid sections", &ActiveViewport->gridlines)
                          : 0;
}

int GridThickCommand(void)
{
    return ActiveViewport ? SetGridCount("Grid thick line frequency", &ActiveViewport->gridmajor)
                          : 0;
}

int ShowGridCommand(void)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    vp->showgrid = !vp->showgrid;
    vp->showgridaxes = !vp->showgridaxes;
    vp->showworldaxes = !vp->showworldaxes;
    RegenViewport(vp);
    return 1;
}

int SnapSizeCommand(void)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    double value = vp->snapsize;
    if (GetNumber("Snap size", 1, &value) != 0) return 0;
    value = fabs(value);
    if (value > 1e-6) vp->snapsize = value;
    return 1;
}

// ---- ortho and grid snap -----------------------------------------------------------

static const double DegreesPerRadian = 57.29577951308232;
static const double RadiansPerDegree = 0.017453292519943295;

static const char* OnOff(int flag)
{
    return flag ? "On" : "Off";
}

int OrthoAngleCommand(void)
{
    double degrees = OrthoAngle * DegreesPerRadian;
    if (GetNumber("Ortho Angle", 1, &degrees) != 0) return 0;
    OrthoAngle = degrees * RadiansPerDegree;
    return 1;
}

// Shows a switch and sets it from one typed word: On, Off or Toggle in any
// case. A command name ends the question and runs next; anything else
// leaves the switch (a word other than Enter is said).
static int AskSwitch(const char* format, int* flag)
{
    ConsolePrint(format, OnOff(*flag));
    char token[TOKEN_SIZE];
    if (!WaitForTypedToken(token)) return 0;
    if (strcasecmp(token, "On") == 0)
        *flag = 1;
    else if (strcasecmp(token, "Off") == 0)
        *flag = 0;
    else if (strcasecmp(token, "Toggle") == 0)
        *flag = !*flag;
    else if (OfferTypedToken(token, 0))
        return 0;
    InvalidateAllToolboxes();
    return 1;
}

int OrthoCommand(void)
{
    return AskSwitch("Ortho is currently %s\nEnter New Value (On/Off):\n", &OrthoOn);
}

int GridSnapCommand(void)
{
    return AskSwitch("GridSnap is currently %s\nEnter New Value (On/Off):\n", &GridSnapOn);
}

int SnapCommand(void)
{
    GridSnapOn = !GridSnapOn;
    ConsolePrint("GridSnap is now %s.\n", OnOff(GridSnapOn));
    return 1;
}

int OrthoToggleCommand(void)
{
    OrthoOn = !OrthoOn;
    ConsolePrint("Ortho is now %s.\n", OnOff(OrthoOn));
    return 1;
}

// Registered in the command table's order; the switches and the snap
// settings are transparent so that they work while a point is asked for.
void RegisterCplaneCommands(void)
{
    RegisterCommand("ShowGrid", ShowGridCommand);
    RegisterCommand("3Cplane", ThreeCplaneCommand);
    RegisterCommand("VCplane", VCplaneCommand);
    RegisterCommand("CplaneTop", CplaneTopCommand);
    RegisterCommand("CplaneFront", CplaneFrontCommand);
    RegisterCommand("CplaneRight", CplaneRightCommand);
    RegisterCommand("CplaneObject", CplaneObjectCommand);
    RegisterCommand("CplaneView", CplaneViewCommand);
    RegisterCommand("RotateCplaneX", RotateCplaneXCommand);
    RegisterCommand("RotateCplaneY", RotateCplaneYCommand);
    RegisterCommand("RotateCplaneZ", RotateCplaneZCommand);
    RegisterCommand("RotateCplaneNegX", RotateCplaneNegXCommand);
    RegisterCommand("RotateCplaneNegY", RotateCplaneNegYCommand);
    RegisterCommand("RotateCplaneNegZ", RotateCplaneNegZCommand);
    RegisterCommand("CplaneX", CplaneXCommand);
    RegisterCommand("CplaneZ", CplaneZCommand);
    RegisterCommand("CplaneOrigin", CplaneOriginCommand);
    RegisterCommand("GridSize", GridSizeCommand);
    RegisterCommand("GridThick", GridThickCommand);
    RegisterCommand("GridSections", GridSectionsCommand);
    RegisterTransparentCommand("GridSnap", GridSnapCommand);
    RegisterTransparentCommand("Ortho", OrthoCommand);
    RegisterTransparentCommand("s", SnapCommand);
    RegisterTransparentCommand("Snap", SnapCommand);
    RegisterTransparentCommand("o", OrthoToggleCommand);
    RegisterTransparentCommand("SnapSize", SnapSizeCommand);
    RegisterTransparentCommand("Osnap", OsnapCommand);
    RegisterCommand("Nosnap", NosnapCommand);
    RegisterTransparentCommand("ProjectOsnap", ProjectOsnapCommand);
    RegisterTransparentCommand("OrthoAngle", OrthoAngleCommand);
}
