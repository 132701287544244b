// trace.h: the trace picture behind a viewport and its commands.
#pragma once
#include <cstdint>

#include "app/vector.h"
#include "display/dib.h"
#include "display/viewport.h"

// trace.cpp: the trace picture behind a viewport and its commands.
// New 8-bit picture of display-palette grey indices made from a loaded
// picture, with its row table in *rows; null when memory runs out.
DIB* MakeTracePicture(const DIB* source, uint8_t*** rows);
// 1 when the trace rectangle is seen face-on, upright and unmirrored, its
// edges within a pixel of the window's axes.
int IsTraceFaceOn(Viewport* vp);
// Sizes a rectangle being placed (frame and origin set) from its second
// corner, keeping the picture's aspect; 0 for a point at the origin or off
// the rectangle's plane.
int SetTraceCorner(RectangleSpec* rect, const DIB* picture, const double* point);
int TraceBitmapCommand();
int MoveTraceCommand();
int ScaleTraceCommand();
int AdjustBitmapCommand();
int EndTraceCommand();
