// nkbez.h: toolkit records on the application side of the kernel bridge:
// allocation and freeing, the short conversion calls, evaluation wrappers,
// curves through points, frames along curves, and the Bezier lists that
// keep curves on screen as rational 3-D Bezier spans.
#pragma once
#include <cstdint>

struct HR_Bezier;
struct HR_Nurb;
struct HR_NurbSrf;
struct NK_SPLINE;
struct NK_SURFACE;
struct NK_CURVE;
struct NK_FACE;
struct AxisFrame;
struct Viewport;
struct Dlist;
struct List;

// An object's spans for drawing. Every span has dim 3, is_rat 1 and order
// points of (x w, y w, z w, w); the array grows by 5000 records at a time.
struct Bezlist {
    HR_Bezier* bez;  // max records, num in use; each owns its cv (C heap)
    int32_t num;
    int32_t max;
};

// Records. The arrays are C heap blocks (free). 1 done, 0 out of memory
// (or sizes that make no record) with the record's arrays left null.
int AllocBezier(HR_Bezier* bez, int dim, int is_rat, int order);
int AllocNurb(HR_Nurb* curve);        // dim, is_rat, order and cv_count set
int AllocNurbSrf(HR_NurbSrf* srf);    // dim, is_rat, orders and counts set
void FreeNurb(HR_Nurb* curve);        // frees the arrays, zeroes the record
void FreeNurbSrf(HR_NurbSrf* srf);
// order - 1 zeros, 1, 2, ... inside, the last value order - 1 times: the
// number written (order + cv_count - 2), or order when cv_count < order.
int MakeUniformClampedKnots(double* knots, int order, int cv_count);
// The curve of one Bezier span on [0, 1] (new arrays): 1, or 0.
int BezierToNurb(const HR_Bezier* bez, HR_Nurb* out);
NK_SPLINE* BezierToNkSpline(const HR_Bezier* bez);

// Conversions: null or 0 on failure.
NK_SPLINE* NurbToNkSpline(const HR_Nurb* curve);
NK_SURFACE* NurbSrfToNkSurface(const HR_NurbSrf* srf);
int NkSplineToNurb(HR_Nurb* out, const NK_SPLINE* bs);
int NkCurveToNurb(HR_Nurb* out, void* ob);  // any curve-like object
NK_CURVE* NurbToNkCurve(const HR_Nurb* curve);

// Evaluation and measures.
typedef int (*BezierSpanFn)(void* user, int flags, double t0, double t1, int order,
                            const double* cv);
int ForEachNurbBezier(const HR_Nurb* curve, void* user, BezierSpanFn fn);
int EvaluateNurb(const HR_Nurb* curve, double t, double* P);   // 1 done, 0 failed
int EvaluateBezier(const HR_Bezier* bez, double t, double* P);
double GetNurbDomainStart(const HR_Nurb* curve);
double GetNurbDomainEnd(const HR_Nurb* curve);
double NkCurveLength(void* ob);  // 0 for anything but a curve
// The end of a curve nearer to P (the start on a tie): 0 with its
// parameter and point (either may be null), -1 when it cannot be evaluated.
int GI_NearestCurveEnd(void* crv, const double* P, double* t, double* E);
// 1 when P is strictly nearer to the curve's end than to its start.
int IsNearCurveEnd(void* crv, const double* P);

// Curves through 3-D points into the caller's arrays (room for count
// points and count + order - 2 knots; one point and knot more for
// PointsToClosedNurb when it closes smoothly). 1 done, 0 refused.
int PointsToNurb(const double* pts, int count, HR_Nurb* out);
int PointsToClosedNurb(const double* pts, int count, int closed, HR_Nurb* out);
// Cubic interpolation (new arrays): 1 done, 0 refused or failed.
int InterpolateNurb(const double* pts, int count, int closed, HR_Nurb* out);
int InterpolateNurb2D(const double* pts, int count, int closed, HR_Nurb* out);

// Frames along curves: 1 (non-zero) done, 0 failed.
int CurveNormalInFrame(const AxisFrame* frame, void* crv, const double* P, double* t,
                       double* N);
int CurveFrameAxis(void* crv, const double* P, double* t, double* V);
// Points read as coordinates in the frame, scaled by s (weights kept).
void MapBezierToScaledFrame(HR_Bezier* bez, const AxisFrame* frame, double s);
void MapBezierToFrame(HR_Bezier* bez, const AxisFrame* frame);

// Bezier lists: 1 done, 0 failed (the list as it was).
int AddNurbToBezlist(Bezlist* list, const HR_Nurb* curve);
// The list takes over the span's points.
int AddBezlistBezier(Bezlist* list, const HR_Bezier* bez);
int TrimBezlist(Bezlist* list);
void FreeBezlist(Bezlist* list);
int AddNkSplineToBezlist(Bezlist* list, const NK_SPLINE* bs);
int AddNkCurveToBezlist(Bezlist* list, NK_CURVE* crv);
// Iso-curves of a face by its Header's density: 0 done, -1 when the span
// queries fail. GetNurbListFromNKFace appends HR_Nurb records to a List set
// up for them: 1, or 0 (a List of another element size is refused).
int AddFaceIsoCurvesToBezlist(Bezlist* list, NK_FACE* face);
int GetNurbListFromNKFace(List* list, NK_FACE* face);
// Flattened into screen lines of a display list.
void AddBezierToDlist(Dlist* dl, const HR_Bezier* bez, Viewport* vp, const double* matrix,
                      double flatness);
void AddNurbToDlist(const HR_Nurb* curve, Dlist* dl, Viewport* vp, const double* matrix,
                    double flatness);
