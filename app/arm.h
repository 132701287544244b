// arm.h: the digitizer arm as point input sees it (app/arm.cpp).
#pragma once
#include "platform/wintypes.h"

extern unsigned ZelkoMscribeMessageId;
// The digitizer arm (its driver loaded by "Mscribe"): activation,
// calibration, the driver's update record for the point input, and the
// main window's hook for the driver's message (1 when handled).
extern unsigned MscribeUpdateId;
int ArmActivate(void);
int ArmCalibrate(void);
// The digitizer arm: ends the driver and releases it; 1.
int ArmDeactivate(void);
// "MscribeSketch": a curve through the arm points while the pedal is held; 1,
// or 0 when the arm is not activated.
int ArmSketch(void);
void ArmUpdate(WPARAM wp, const void* record);
int HandleArmMessage(UINT message, WPARAM wp, LPARAM lp);
int MscribeCommand(void);
int MscribeOffCommand(void);
int PauseMscribeCommand(void);
int IsArmActive(void);
void ResetArmState(void);
int IsArmClicked(void);
void GetArmPoint(double* out);
