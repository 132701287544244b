// drawprim.h: world-space drawing primitives, feedback drawing with its
// damage restore, and the drawing of curves and kernel objects.
#pragma once
#include "app/callbacks.h"
#include "app/shapes.h"
#include "app/vector.h"
#include "display/viewport.h"
#include "platform/wintypes.h"

struct Header;
struct HR_Nurb;
struct NK_SPLINE;
struct NK_CURVE;

// ===== World-space drawing primitives =======================================

// Draw flags: 1 the back buffer (current sign, DrawDibLine in the draw
// colour), 2 the window (sign -1, the hdc's pen and brush, damage grows).
enum { DRAW_BUFFER = 1, DRAW_WINDOW = 2 };

// Shape records, shared with the commands that fill them: a frame (origin,
// unit x axis, unit y axis; normal x cross y) followed by sizes. Circles,
// arcs, polygons, rectangles and boxes are the application's (app/shapes.h).
struct EllipseSpec {
    AxisFrame frame;
    double rx, ry;  // along the x and the y axis
};
struct EllipsoidSpec {
    AxisFrame frame;
    double rx, ry, rz;  // rz along the normal
};
struct CylinderSpec {  // also a cone, its apex at the height
    AxisFrame frame;
    double radius;
    double height;  // along the normal
};
struct TwoRadiusSpec {  // truncated cone (bottom, top) or tube (inner, outer)
    AxisFrame frame;
    double radius1, radius2;
    double height;
};
struct TorusSpec {
    CircleSpec circle;  // the centre circle: major radius
    double minor;
};

void DrawWorldLine(Viewport* vp, const WorldSegment* seg, int flags);
void DrawWindowLine(Viewport* vp, int x0, int y0, int x1, int y1);
void DrawWindowSquare(Viewport* vp, int x, int y, int half);
void DrawWorldPoint(Viewport* vp, const double* point, int flags);
void DrawCursorMarker(Viewport* vp, const double* point);
void DrawPointCross(Viewport* vp, const double* point, int flags);
void DrawCrosshairLines(Viewport* vp, const double* point);
void DrawCircle(Viewport* vp, const CircleSpec* circle, int flags);
void DrawEllipse(Viewport* vp, const EllipseSpec* ellipse, int flags);
void DrawArc(Viewport* vp, const ArcSpec* arc, int flags);
void DrawSphere(Viewport* vp, const CircleSpec* sphere, int flags);
void DrawEllipsoid(Viewport* vp, const EllipsoidSpec* ellipsoid, int flags);
void DrawPolygon(Viewport* vp, const PolygonSpec* polygon, int flags);
void DrawCylinder(Viewport* vp, const CylinderSpec* cylinder, int flags);
void DrawCone(Viewport* vp, const CylinderSpec* cone, int flags);
void DrawTruncatedCone(Viewport* vp, const TwoRadiusSpec* cone, int flags);
void DrawTube(Viewport* vp, const TwoRadiusSpec* tube, int flags);
void DrawTorus(Viewport* vp, const TorusSpec* torus, int flags);
void DrawPlaneRect(Viewport* vp, const RectangleSpec* rect, int flags);
void DrawBox(Viewport* vp, const BoxSpec* box, int flags);
void DrawWorldBox(Viewport* vp, const WorldBox* box, int flags);
void DrawWorldArrow(Viewport* vp, const WorldSegment* seg, int flags);
void DrawDirectionArrow(Viewport* vp, const WorldSegment* seg, int flags, double length);
// choice 2 draws on hdc, anything else on memdc.
void DrawScreenArrow(Viewport* vp, const WorldSegment* seg, int choice, double size);
void DrawAnnotateArrow(Header* h, Viewport* vp, int choice, double size);
void DrawBufferSquare(Viewport* vp, const double* point);
void DrawBufferLine(Viewport* vp, const WorldSegment* seg);
void DrawPointInAllViewports(const double* point);
void DrawLineInAllViewports(const WorldSegment* seg);
void DrawBufferSquareInAllViewports(const double* point);
void MakeCircleSegments(const CircleSpec* circle, WorldSegment* segs, int n);
int MakeCirclePoints(const CircleSpec* circle, double* points, int n);  // n x 3 doubles
void DrawWorldRay(Viewport* vp, const double* point_and_vector, int flags);
void DrawFrameAxes(Viewport* vp, const AxisFrame* frame, int flags);
void DrawAxisLines(Viewport* vp, const double* origin_and_vectors, int flags);
void DrawWorldPixel(Viewport* vp, const double* point, int flags);

// ===== Feedback drawing and damage restore ==================================

// Draws on one viewport's window; 0 stops the pass.
typedef int (*FeedbackFn)(Viewport* vp, void* data);
// The tracking line of point input (TrackLine, app/getpoint.h) is drawn with the
// stock white pen by every feedback pass while TrackLineShown is 1.
extern HPEN CrosshairPen;
void EraseFeedback();
void DrawFeedback(Viewport* vp, FeedbackFn callback, void* data);
void DrawObjectsFeedback(Viewport* vp, InterruptTest stop, PointFunction transform, int flag,
                         int extra, FeedbackFn hook, void* transform_data, void* hook_data);
void EraseRestore();
void EraseRect(Viewport* vp, int x0, int y0, int x1, int y1);
// Modal rubber-band rectangle from corner (two doubles, window pixels):
// 0 clicked (corner the lower, other the upper corner), -1 cancelled.
int DragSelectionRect(Viewport* vp, double* corner, double* other, int* mode);
void DrawRubberBandRect(Viewport* vp, const double* a, const double* b, int mode);

// ===== Curve and kernel-object drawing ======================================

void DrawNurb(Viewport* vp, const HR_Nurb* curve, int flags);
void DrawNkSpline(Viewport* vp, NK_SPLINE* spline, int flags);
void DrawNkCurve(Viewport* vp, NK_CURVE* curve, int flags);
// 1 when the walk finished (also for a missing viewport or object), 0 when
// the poll stopped it. Not re-entrant.
int DrawNkObject(Viewport* vp, void* object, int flags, InterruptTest poll);
