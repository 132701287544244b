// projection.h: the viewport projection, camera and screen mapping, the
// world-axes icon and the picture window.
#pragma once
#include "app/vector.h"
#include "display/viewport.h"

// ===== Routines of the projection, world-axes icon and picture window =====

// Screen y sign of projections: +1 for back buffers (rows bottom-up), -1
// while a pass draws on a window; ResetScreenYSign puts back +1.
extern double ScreenYSign;
void ResetScreenYSign();
// Fills the viewport's derived projection fields from its window size; 1,
// or 0 when the client area is empty.
int SetupViewportProjection(Viewport* vp);
// World-to-pixel matrix (16 doubles, row-major) at the current sign; 0, or
// -1 for an invalid projection.
int ComputeViewMatrix(Viewport* vp, double* out);
// Draws the world-axes icon into the back buffer.
void DrawWorldAxesIcon(Viewport* vp);
// Shows a 24-bit picture in a new display window, which takes it over;
// null when the window could not be made (the caller keeps the picture).
HWND ShowDIBWindow(DIB* dib, int grey);

// ===== Camera, projection and screen mapping ================================

struct HR_Bezier;
struct HR_Nurb;
struct NK_SPLINE;
struct NK_CURVE;

// As SetupViewportProjection for a working copy whose width and height the
// caller set (printing, metafiles): the size fields always recomputed, the
// back buffer untouched, both matrices computed; 1.
int UpdateViewportProjection(Viewport* vp);
// bbmatrix at sign +1 and wndmatrix at sign -1; the sign is left +1.
void ComputeViewMatrices(Viewport* vp);
// Camera, vporigin, the three screen directions and the camera planes from
// target, the three angles and cameradist.
void ComputeCameraFrame(Viewport* vp);
// World point to pixel (two doubles) at the current screen y sign; 1, or 0
// (out untouched) for a perspective point nearer than nearlimit.
int ProjectWorldPoint(const double* point, double* out, const Viewport* vp);
// The same in window rows (sign -1), the sign restored afterwards.
int ProjectWorldPointToWindow(const double* point, double* out, const Viewport* vp);
// The same rounded down to a pixel; 0 also outside portrect.
int ProjectWorldPointToPixel(const double* point, ScreenPixel* out, const Viewport* vp);
// A world box against the view: 0 inside, 1 partly inside, 2 outside.
int ClipBoxToViewport(const Viewport* vp, const WorldBox* box);
// Screen points are two doubles, rectangles four (x0, y0, x1, y1).
void FlipScreenY(const Viewport* vp, double* point);           // y = 2 yoff - y
void FlipScreenPoint(const Viewport* vp, double* point);       // only while sign > 0
void FlipScreenRectAlways(const Viewport* vp, double* rect);   // smaller y first
void FlipScreenRect(const Viewport* vp, double* rect);         // only while sign > 0
// From a window point (rows downward) back into the world.
void ScreenToWorldLine(const double* point, const Viewport* vp, LineSpec* out);
// Onto the construction plane: 0 done, -1 parallel, -2 behind the camera.
int ScreenToCplane(double* out, const double* point, const Viewport* vp);
int ScreenToCplanePoint(const double* point, const Viewport* vp, double* out);  // 1 / 0
int ScreenToParallelPlane(double* out, const double* point, const Viewport* vp,
                          const double* through);
// The point of the line (base, direction) under the screen point; t (may be
// null) its parameter. -3 camera at base, -4 line along the line of sight,
// else the code of ScreenToCplane.
int ScreenToLine(double* out, double* t, const double* point, Viewport* vp, const double* base,
                 const double* direction);
// point becomes its view-plane coordinates; out the world point there.
void ScreenToViewPlanePoint(double* point, const Viewport* vp, double* out);
// Grid snaps in construction-plane coordinates, steps of snapsize.
void SnapToGridAxes(const Viewport* vp, double* point, int snap_x, int snap_y, int snap_z);
void SnapToGrid(const Viewport* vp, double* point);
void SnapAlongLineToGrid(const Viewport* vp, const double* base, double* point);
// Factor by which a view of aspect w1 : h1 shrinks to fit w2 : h2.
double ComputeAspectFitFactor(double w1, double h1, double w2, double h2);

// World segments to screen segments: cut at the near plane (perspective),
// projected at the current sign, clipped to cliprect and rounded; out has
// room for count segments; *outcount the segments kept. Segments with a
// coordinate that is not finite are dropped.
void ProjectSegments(Viewport* vp, const WorldSegment* segs, ScreenSegment* out, int count,
                     int* outcount);

// Shows a drawing fault: a message box (main window as owner, no caption)
// before a person, the console line "text\n" in a headless run, where no
// one could answer the box.
void ShowDrawingError(const char* text);
