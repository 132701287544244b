// main.cpp: the process entry point. Chooses the headless backend (the only
// one so far), rebuilds the Windows-style command line from the arguments
// and runs the program's WinMain.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win.h"

void ZkStartHeadless(void);
std::string ZkBuildCommandLine(int argc, char** argv);

int main(int argc, char** argv)
{
    // A display-backed window system is not built yet: every run is
    // headless, with or without ZELKO_HEADLESS=1 and DISPLAY.
    ZkStartHeadless();
    std::string cmd = ZkBuildCommandLine(argc, argv);
    static int instance_tag;
    return WinMain((HINSTANCE)&instance_tag, nullptr, cmd.data(), SW_SHOWDEFAULT);
}
