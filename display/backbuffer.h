// backbuffer.h: the back buffer, the software line rasteriser, blitting and
// the fixed-point reciprocals of the rasteriser.
#pragma once
#include <cstdint>

#include "display/viewport.h"

// ===== Back buffer, rasteriser and blitting =================================

// Palette index of the viewport background colour; back buffers clear to it.
extern int BackgroundIndex;

// (Re)creates the 8-bit back buffer and the depth buffer for width x height;
// 1 when done, 0 when the picture or memory could not be had (the viewport
// is then left without a back buffer).
int CreateBackBuffer(Viewport* vp);

// The rasteriser draws into one target at a time, with no clipping unless
// stated: coordinates must lie inside the target.
void SetDrawViewport(Viewport* vp);  // colour becomes 0
void SetDrawColor(int index);        // low byte used
void PlotDibPixel(ScreenPixel p);
void DrawDibPointMarker(ScreenPixel p);
void DrawDibLine(const ScreenSegment* s);
void DrawDibLineWide(const ScreenSegment* s);
void DrawDibLineSimple(const ScreenSegment* s);
void DrawDibLineInRect(const ScreenSegment* s, const RECT* r);
void DrawDibLineWideInRect(const ScreenSegment* s, const RECT* r);
void DrawDibLineDDA(const ScreenSegment* s);

// Blits of back buffers to their windows.
void PrepBlitViewport(Viewport* vp);
void BlitViewport(Viewport* vp, const RECT* r);
void FlushViewport(Viewport* vp);
void PrepBlitAllViewports();
void BlitAllViewports();
void FlushAllViewports();
void UpdateDisplay();
void PaintViewport(Viewport* vp);

// Commands "TestRegenSpeed", "TestBlitSpeed" and "zbuffer", on the active
// viewport: 0 when there is none, else 1. Registered (ordinary, not
// transparent) by the command table.
int TestRegenSpeed();
int TestBlitSpeed();
int ShowZBuffer();
// New 24-bit grey picture of the depth buffer, nearer lighter; null when the
// viewport has no depth buffer or memory runs out.
DIB* MakeZBufferImage(const Viewport* vp);

// ===== Fixed-point reciprocals ==============================================

// ReciprocalTable[i] = trunc(65536 / i), entry 0 = 0, for every difference a
// 16-bit screen coordinate allows (ReciprocalTableSize entries).
extern int32_t* ReciprocalTable;
extern const int ReciprocalTableSize;
int InitReciprocalTable();  // 1, or 0 without memory
void FreeReciprocalTable();
// 16.16 multiply rounded to nearest: (a b + 32768) >> 16, low 32 bits.
int32_t FixMul(int32_t a, int32_t b);
