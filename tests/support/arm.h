// arm.h: a stand-in for the digitizer arm's driver library under
// automation: "armdll32.dll" registered with its four routines, and the
// driver's updates (stylus point and pedal) posted to the main window.
#pragma once

namespace zktest {

// Registers the stand-in driver (again after every ZkAutoReset); false when
// the module could not be registered.
bool RegisterArmDriver();

// Posts one driver update: the stylus at (x, y, z), the pedal down when
// pedal is 1. The last 16 updates stay readable until the program reads them.
void PostArmUpdate(double x, double y, double z, int pedal);

// How often the program started and ended the driver in this process.
int ArmDriverStarts();
int ArmDriverEnds();

}  // namespace zktest
