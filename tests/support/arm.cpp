/*
 * Plays the driver inside the test process: the program's calls land in routines that return 0 and
 * count starts and ends, while updates go the other way through the main window's message queue.
 */
#include "arm.h"

#include "app/app.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"

#include <cstdint>
#include <cstring>

namespace zktest {

namespace {

// Nothing sets these back to 0, so a test compares the counts before and after.
int driver_started = 0, driver_ended = 0;
int DriverConnect(int, int) { return 0; }
int DriverSetUpdate(int) { return 0; }
int DriverStart(HWND) { driver_started++; return 0; }
void DriverEnd() { driver_ended++; }

// The driver's update record: the stylus as floats at 0, 4, 8, the pedal
// at 932.
struct Update {
    unsigned char bytes[936];
};
Update updates[16];
int update_count = 0;

}  // namespace

bool RegisterArmDriver()
{
    static const ZkModuleExport exports[] = {
        {"ArmStart", 0, (FARPROC)DriverStart},
        {"ArmConnect", 0, (FARPROC)DriverConnect},
        {"ArmSetUpdate", 0, (FARPROC)DriverSetUpdate},
        {"ArmEnd", 0, (FARPROC)DriverEnd},
    };
    return ZkAutoRegisterModule("armdll32.dll", exports, 4) != 0;
}

void PostArmUpdate(double x, double y, double z, int pedal)
{
    // PostMessage returns before the window reads the record, so the pointer must outlive this
    // call; the 17th post (count 16) reuses slot 0.
    Update& u = updates[update_count++ % 16];
    memset(u.bytes, 0, sizeof u.bytes);
    const float f[3] = {(float)x, (float)y, (float)z};
    memcpy(u.bytes, f, sizeof f);
    const int32_t p = pedal;
    memcpy(u.bytes + 932, &p, sizeof p);
    PostMessage(MainWindow, MscribeUpdateId, 0, (LPARAM)u.bytes);
}

int ArmDriverStarts() { return driver_started; }
int ArmDriverEnds() { return driver_ended; }

}  // namespace zktest
