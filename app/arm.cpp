// arm.cpp: the digitizer arm. Its driver is a separate library, loaded by
// "Mscribe"; it reports the stylus and the pedal to the main window by a
// registered message. This file calibrates the arm against the model and
// turns the reports into points for the point input.
#include "app/app.h"
#include "display/display.h"
#include "platform/system.h"
#include "platform/win.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

HMODULE ArmLibrary;
unsigned ZelkoMscribeMessageId = 0;
unsigned MscribeUpdateId = 0;

static int ArmPaused = 0;
static int ArmCalibrating = 0;
static int ArmWaiting = 0;
static int ArmClicked = 0;
static int ArmReleasedSeen = 0;
static double ArmLastPoint[3] = {0, 0, 0};
static double ArmRawPoint[3] = {0, 0, 0};
static int ArmRawPedal = 0;
static AxisFrame ArmFrame = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
static double ArmModelOrigin[3] = {0, 0, 0};

typedef int (*ArmStartFn)(HWND);
typedef int (*ArmConnectFn)(int, int);
typedef int (*ArmSetUpdateFn)(int);

static void FreeArmLibrary(void)
{
    FreeLibrary(ArmLibrary);
    ArmLibrary = nullptr;
}

int ArmActivate(void)
{
    if (ArmLibrary) return 0;
    ArmFrame = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    memset(ArmModelOrigin, 0, sizeof ArmModelOrigin);
    ArmLibrary = LoadLibrary("armdll32.dll");
    if (!ArmLibrary) {
        ConsolePrint("Unable to locate armdll32.dll - MicroScribe not activated.\n");
        return 0;
    }
    MscribeUpdateId = RegisterWindowMessage("MscribeUpdate");
    ZelkoMscribeMessageId = RegisterWindowMessage("ZelkoMscribeMessage");
    ArmStartFn start = (ArmStartFn)GetProcAddress(ArmLibrary, "ArmStart");
    ArmConnectFn connect = (ArmConnectFn)GetProcAddress(ArmLibrary, "ArmConnect");
    ArmSetUpdateFn set_update = (ArmSetUpdateFn)GetProcAddress(ArmLibrary, "ArmSetUpdate");
    if (start && connect && set_update && start(MainWindow) == 0 && connect(0, 0) == 0 &&
        set_update(2) == 0) {
        ConsolePrint("MicroScribe Activated.\n");
        return 1;
    }
    ConsolePrint("Unable to use armdll32.dll - MicroScribe not activated.\n");
    FreeArmLibrary();
    return 0;
}

int ArmDeactivate(void)
{
    if (!ArmLibrary) return 1;
    FARPROC end = GetProcAddress(ArmLibrary, "ArmEnd");
    if (end) end();
    FreeArmLibrary();
    return 1;
}

int IsArmActive(void)
{
    return ArmLibrary && !ArmPaused && !ArmCalibrating;
}

void ResetArmState(void)
{
    ArmReleasedSeen = 0;
    ArmClicked = 0;
}

int IsArmClicked(void)
{
    return ArmClicked;
}

// The model point of an arm point: its coordinates in the calibration
// frame, added to the model origin.
static void ArmToModel(const double* arm, double* out)
{
    double c[3];
    GetFrameCoords(&ArmFrame, arm, c);
    AddVectors(c, ArmModelOrigin, out);
}

void GetArmPoint(double* out)
{
    ArmToModel(ArmLastPoint, out);
}

void ArmUpdate(WPARAM, const void* record)
{
    // The driver's record: three floats at bytes 0, 4 and 8, the pedal at 932.
    if (!record) return;
    const unsigned char* bytes = (const unsigned char*)record;
    float xyz[3];
    int32_t pedal;
    memcpy(xyz, bytes, sizeof xyz);
    memcpy(&pedal, bytes + 932, sizeof pedal);
    double p[3] = {xyz[0], xyz[1], xyz[2]};
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return;
    if (ArmWaiting > 0) {
        memcpy(ArmRawPoint, p, sizeof p);
        ArmRawPedal = pedal;
        return;
    }
    if (PointsNearlyEqual(p, ArmLastPoint)) return;
    memcpy(ArmLastPoint, p, sizeof p);
    if (!pedal)
        ArmReleasedSeen = 1;
    else if (ArmReleasedSeen)
        ArmClicked = 1;
    PostMessage(MainWindow, ZelkoMscribeMessageId, 0, 0);
}

int HandleArmMessage(UINT message, WPARAM wp, LPARAM lp)
{
    if (!MscribeUpdateId || message != MscribeUpdateId) return 0;
    if (InputDepth <= 0 || !IsArmActive()) return 0;
    ArmUpdate(wp, (const void*)lp);
    return 1;
}

// Waits for the pedal to be released and pressed again; the arm position
// then is the point (arm coordinates). 0 taken, -1 Esc. Any other key
// takes the current position at once.
static int WaitArmPoint(double* point)
{
    ArmWaiting++;
    InputDepth++;
    int result = 0;
    bool done = false;
    for (int phase = 0; phase < 2 && !done; phase++) {
        while ((phase == 0) == (ArmRawPedal != 0)) {
            MSG msg;
            if (!GetMessage(&msg, nullptr, 0, 0)) {
                PostQuitMessage((int)msg.wParam);
                result = -1;
                done = true;
                break;
            }
            if (msg.message == WM_KEYDOWN || TakeCloseAsCancel(&msg)) {
                if (msg.message != WM_KEYDOWN || msg.wParam == VK_ESCAPE) result = -1;
                done = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (result == 0) memcpy(point, ArmRawPoint, sizeof ArmRawPoint);
    InputDepth--;
    ArmWaiting--;
    return result;
}

int ArmCalibrate(void)
{
    if (!ArmLibrary) {
        ConsolePrint("Couldn't find the MicroScribe.\n");
        return 0;
    }
    double o[3], xp[3], yp[3];
    ConsolePrint("Choose an origin with the MicroScribe.\n");
    if (WaitArmPoint(o) != 0) return 0;
    ConsolePrint("Choose an x axis point with the MicroScribe.\n");
    if (WaitArmPoint(xp) != 0) return 0;
    ConsolePrint("Choose a y axis point with the MicroScribe.\n");
    if (WaitArmPoint(yp) != 0) return 0;

    double model[3] = {0, 0, 0};
    ArmCalibrating++;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Choose a point in Zelko to map origin to (enter for world origin)";
    gp.flags = GPF_ENTER;
    GetPointResult r = GetPoint(&gp);
    ArmCalibrating--;
    if (r == GP_POINT)
        memcpy(model, gp.point, sizeof model);
    else if (r != GP_ENTER)
        return 0;

    double x[3], y0[3], z[3], y[3];
    SubtractPoints(o, xp, x);
    SubtractPoints(o, yp, y0);
    if (IsZeroVector(x) || IsZeroVector(y0)) return 0;
    NormalizeVector(x);
    NormalizeVector(y0);
    CrossProduct(x, y0, z);
    if (IsZeroVector(z)) return 0;
    NormalizeVector(z);
    CrossProduct(z, x, y);
    if (IsZeroVector(y)) return 0;
    NormalizeVector(y);
    memcpy(ArmFrame.origin, o, sizeof o);
    memcpy(ArmFrame.x, x, sizeof x);
    memcpy(ArmFrame.y, y, sizeof y);
    memcpy(ArmModelOrigin, model, sizeof model);
    return 1;
}

int MscribeCommand(void)
{
    if (!ArmLibrary) ArmActivate();
    ArmCalibrate();
    return 1;
}

int MscribeOffCommand(void)
{
    if (ArmLibrary) {
        ArmDeactivate();
        ConsolePrint("MicroScribe Deactivated.\n");
    } else {
        ConsolePrint("MicroScribe wasn't activated.\n");
    }
    return 1;
}

int PauseMscribeCommand(void)
{
    ArmPaused = !ArmPaused;
    ConsolePrint(ArmPaused ? "MicroScribe Paused.\n" : "MicroScribe Resumed.\n");
    return 1;
}

// Records a curve while the pedal is held down: the arm's model points,
// each at least 0.1 from the one before, become a kernel curve through
// them when the pedal comes up. A key press abandons the sketch.
int ArmSketch(void)
{
    if (!ArmLibrary) {
        ConsolePrint("Mscribe isn't activated yet.\n");
        return 0;
    }
    ArmWaiting++;
    InputDepth++;
    // The pedal state kept from an earlier wait is stale: the releases
    // since then were not passed on. The sketch starts at a fresh press.
    ArmRawPedal = 0;
    List points;
    InitList(&points, 3 * sizeof(double), 1000);
    ConsolePrint("Push and hold the pedal to sketch a curve.\n");
    bool down = false, abandoned = false;
    for (;;) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage((int)msg.wParam);
            abandoned = true;
            break;
        }
        if (msg.message == WM_KEYDOWN || TakeCloseAsCancel(&msg)) {
            abandoned = true;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        double model[3];
        ArmToModel(ArmRawPoint, model);
        if (!down && !ArmRawPedal) {
            EraseFeedback();
            DrawPointInAllViewports(model);
            continue;
        }
        if (!ArmRawPedal) break;  // the pedal came up: the sketch is done
        const double* last = points.count ? (const double*)GetListItem(&points, points.count - 1) : nullptr;
        down = true;
        if (last && PointDistance(model, last) < 0.1) continue;
        if (!AddToList(&points, model)) {
            abandoned = true;
            break;
        }
        DrawPointInAllViewports(model);
    }
    if (!abandoned && points.count > 2) {
        HR_Nurb* curve = nullptr;
        if (HR_ConvertPointsToNK_CURVE(3, points.count, (const double*)points.data, 0.1, 0, nullptr, nullptr,
                                       2, &curve) == HR_SUCCESS &&
            curve) {
            AddNurbToScene(curve);
            free(curve->cv);
            free(curve->knot);
            free(curve);
        }
    }
    FreeList(&points);
    UpdateDisplay();
    InputDepth--;
    ArmWaiting--;
    return 1;
}
