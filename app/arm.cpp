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
