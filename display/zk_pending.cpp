// zk_pending.cpp: display routines that other folders call before they are
// built. Each reports itself and returns its failure value.
#include "app/app.h"
#include "display/display.h"
#include "platform/win.h"

void ReadNamedColors()
{
    ZK_PENDING("ReadNamedColors");
}

void FreeNamedColors()
{
    ZK_PENDING("FreeNamedColors");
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

void Make3ViewLayout()
{
    ZK_PENDING("Make3ViewLayout");
}

void LayoutViewports()
{
    ZK_PENDING("LayoutViewports");
}

int RegenViewport(Viewport*)
{
    ZK_PENDING("RegenViewport");
    return 0;
}

LRESULT ViewportWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    ZK_PENDING("ViewportWndProc");
    return DefWindowProc(hwnd, msg, wp, lp);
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

int SetupViewportProjection(Viewport*)
{
    ZK_PENDING("SetupViewportProjection");
    return 0;
}

int ComputeViewMatrix(Viewport*, double*)
{
    ZK_PENDING("ComputeViewMatrix");
    return -1;
}

void DrawWorldAxesIcon(Viewport*)
{
    ZK_PENDING("DrawWorldAxesIcon");
}

HWND ShowDIBWindow(DIB*, int)
{
    ZK_PENDING("ShowDIBWindow");
    return nullptr;
}

int PanView(Viewport*, int)
{
    ZK_PENDING("PanView");
    return 0;
}

int RotateView(Viewport*, int)
{
    ZK_PENDING("RotateView");
    return 0;
}

int RollView(Viewport*, int)
{
    ZK_PENDING("RollView");
    return 0;
}

int WalkView(Viewport*, int)
{
    ZK_PENDING("WalkView");
    return 0;
}

void PlaceViewport(Viewport*)
{
    ZK_PENDING("PlaceViewport");
}

DIB* ReadBitmapFile(const char*)
{
    ZK_PENDING("ReadBitmapFile");
    return nullptr;
}

void GrayScaleDIB(const DIB*, uint8_t**, DIB*, uint8_t**)
{
    ZK_PENDING("GrayScaleDIB");
}

void DIBToGrayIndices(const DIB*, uint8_t**, DIB*, uint8_t**)
{
    ZK_PENDING("DIBToGrayIndices");
}

// ---- Bezier flattening and display-list lines ------------------------------

void FlattenBezier(const double* cv, int n, Viewport* vp, const double* matrix, double tolerance,
                   FlattenCallback callback, void* data)
{
    (void)cv;
    (void)n;
    (void)vp;
    (void)matrix;
    (void)tolerance;
    (void)callback;
    (void)data;
    ZK_PENDING("FlattenBezier");
}

int AddDlistLine(Dlist* list, const ScreenSegment* seg)
{
    (void)list;
    (void)seg;
    ZK_PENDING("AddDlistLine");
    return 0;
}
