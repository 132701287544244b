// regen.h: regeneration and redraw of viewports, the windows and start-up
// services of the display, the construction grid and the viewport windows.
#pragma once
#include <cstdint>

#include "app/callbacks.h"
#include "app/list.h"
#include "display/viewport.h"
#include "platform/wintypes.h"

// ===== Regeneration, windows and start-up services (app shell) ==============

// Named colours of "colors.txt" in the program folder (start-up, shut-down).
void ReadNamedColors();
void FreeNamedColors();
// The colour dialog owned by owner on the colour bytes: 1 with the chosen
// colour in them, 0 with them unchanged when the dialog was closed.
int ChooseColorRGB(HWND owner, uint8_t* red, uint8_t* green, uint8_t* blue);
// The renderer's work buffers for 50000 points and faces; 1, or 0.
int InitRenderWorkBuffers();
void FreeRenderWorkBuffers();
// The world-axes icon's colours and 1-pixel pens (x, y, z), owned here:
// SetWorldAxesColors replaces them, FreeWorldAxesPens deletes them.
extern COLORREF WorldAxesColors[3];
extern HPEN WorldAxesPens[3];
void SetWorldAxesColors(COLORREF x, COLORREF y, COLORREF z);
void FreeWorldAxesPens();
// Destroys all viewports and makes the default three-view layout.
void Make3ViewLayout();
void LayoutViewports();
// Regenerates one viewport, or every viewport in list order.
int RegenViewport(Viewport* vp);
void RegenAllViewports();
// Named views and named construction planes: entries begin with a heap name.
extern List NamedViewList;
extern List NamedCplaneList;
// Window procedures of the viewport container, the viewports, the render
// display window and the colour wheel.
LRESULT ViewportContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ViewportWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT DisplayWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ColorWheelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// ===== Regeneration and redraw ==============================================

typedef void (*ExtraDrawFn)(Viewport* vp, void* data);
// 1 when the picture is complete; 0 when disabled, without size or
// interrupted.
// (RegenViewport and RegenAllViewports are declared above.)
int SetQuickRenderMode(int on);  // returns the previous mode
void SetExtraDraw(ExtraDrawFn fn, void* data);
void ClearExtraDraw();
// Repaints back buffers from the existing display lists; no blit.
void RedrawViewport(Viewport* vp);
void RedrawAllViewports();
// The quick renderer's drawing of one viewport; 1 done, 0 interrupted.
int QuickRender(Viewport* vp);
// Trace picture of a viewport (stretched into the back buffer, or its
// outline when not drawn); DrawTraceBitmap 0 only when interrupted.
int DrawTraceBitmap(Viewport* vp, InterruptTest stop);
void DrawTraceOutline(Viewport* vp);
// Nearest-pixel copies between 8-bit pictures (the second mirrors rows).
void StretchDIB(const DIB* src, uint8_t** srcrows, DIB* dst, uint8_t** dstrows,
                const DIBRectD* from, const DIBRect* to);
void InvertStretchDIB(const DIB* src, uint8_t** srcrows, DIB* dst, uint8_t** dstrows,
                      const DIBRectD* from, const DIBRect* to);

// The construction grid: projected at every regeneration into the screen
// segment arrays; drawn into the back buffer from them (whole, or limited
// to a rectangle of back-buffer pixels, bounds inclusive).
void ProjectViewportGrid(Viewport* vp);
void DrawViewportGrid(Viewport* vp);
void DrawViewportGridInRect(Viewport* vp, const RECT* rect);

// ===== Viewport windows and layout ==========================================

// Message handling of a viewport window other than the mouse buttons.
LRESULT HandleViewportMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// grid.cpp: frees the grid arrays BuildViewportGrid made (working copies of
// viewports that print their grid).
void FreeViewportGrid(Viewport* vp);
