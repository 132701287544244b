// arm.cpp: the digitizer arm's driver, as far as shut-down needs it.
#include "app/app.h"
#include "platform/system.h"

HMODULE ArmLibrary;

int ArmDeactivate(void)
{
    if (!ArmLibrary) return 1;
    FARPROC end = GetProcAddress(ArmLibrary, "ArmEnd");
    if (end) end();
    FreeLibrary(ArmLibrary);
    ArmLibrary = nullptr;
    return 1;
}

// What point input reads of the arm. The driver is loaded only by the arm
// commands; until then there is no arm and these answer so.
unsigned ZelkoMscribeMessageId = 0;
static int ArmPaused = 0;
static int ArmCalibrating = 0;
static int ArmClicked = 0;
static int ArmReleasedSeen = 0;
static double ArmLastPoint[3] = {0, 0, 0};
static AxisFrame ArmFrame = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
static double ArmModelOrigin[3] = {0, 0, 0};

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

void GetArmPoint(double* out)
{
    double c[3];
    GetFrameCoords(&ArmFrame, ArmLastPoint, c);
    AddVectors(c, ArmModelOrigin, out);
}
