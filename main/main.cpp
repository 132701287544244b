// main.cpp: the process entry point. Chooses the backend (real windows when
// a display is there and ZELKO_HEADLESS is not 1, headless otherwise),
// rebuilds the Windows-style command line from the arguments and runs the
// program's WinMain.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win.h"

void ZkStartHeadless(void);
bool ZkStartX11(void);
std::string ZkBuildCommandLine(int argc, char** argv);

int main(int argc, char** argv)
{
    ZkStartHeadless();
    ZkStartX11();
    std::string cmd = ZkBuildCommandLine(argc, argv);
    static int instance_tag;
    return WinMain((HINSTANCE)&instance_tag, nullptr, cmd.data(), SW_SHOWDEFAULT);
}
