// zk_pending.cpp: display routines that other folders call before they are
// built. Each reports itself and returns its failure value.
#include "app/app.h"
#include "display/display.h"
#include "platform/win.h"
#include "src/hr/hr.h"

#include <cstdlib>

int InitRenderWorkBuffers()
{
    ZK_PENDING("InitRenderWorkBuffers");
    return 0;
}

void FreeRenderWorkBuffers()
{
    ZK_PENDING("FreeRenderWorkBuffers");
}

int QuickRender(Viewport*)
{
    ZK_PENDING("QuickRender");
    return 0;
}

