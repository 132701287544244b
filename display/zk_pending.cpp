// zk_pending.cpp: display routines that other folders call before they are
// built. Each reports itself and returns its failure value.
#include "app/app.h"
#include "display/display.h"
#include "platform/win.h"
#include "src/hr/hr.h"

#include <cstdlib>

void ReadNamedColors()
{
    ZK_PENDING("ReadNamedColors");
}

void FreeNamedColors()
{
    ZK_PENDING("FreeNamedColors");
}

int ChooseColorRGB(HWND, uint8_t*, uint8_t*, uint8_t*)
{
    ZK_PENDING("ChooseColorRGB");
    return 0;
}

int InitRenderWorkBuffers()
{
    ZK_PENDING("InitRenderWorkBuffers");
    return 0;
}

void FreeRenderWorkBuffers()
{
    ZK_PENDING("FreeRenderWorkBuffers");
}

LRESULT DisplayWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    ZK_PENDING("DisplayWindowProc");
    return DefWindowProc(hwnd, msg, wp, lp);
}

LRESULT ColorWheelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    ZK_PENDING("ColorWheelProc");
    return DefWindowProc(hwnd, msg, wp, lp);
}

HWND ShowDIBWindow(DIB*, int)
{
    ZK_PENDING("ShowDIBWindow");
    return nullptr;
}

int QuickRender(Viewport*)
{
    ZK_PENDING("QuickRender");
    return 0;
}

int DrawTraceBitmap(Viewport*, InterruptTest)
{
    ZK_PENDING("DrawTraceBitmap");
    return 0;
}

void DrawTraceOutline(Viewport*)
{
    ZK_PENDING("DrawTraceOutline");
}

DIB* ReadBitmapFile(const char*)
{
    ZK_PENDING("ReadBitmapFile");
    return nullptr;
}

