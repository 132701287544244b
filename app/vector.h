// vector.h: the application's small geometry library: points and vectors,
// planes, lines, frames and frame maps (app/vector.cpp).
#pragma once
#include <cstdint>

// ---- vector and geometry helpers (app/vector.cpp) ----------------------------
// Plain functions on caller-owned arrays of 3 (or 2) doubles; nothing here
// allocates. Out arguments come last; component-wise routines may write over
// an input, CrossProduct and the frame builders need a distinct out array.

// An origin and two axes; the normal is never stored: GetFrameZAxis
// computes it as unit(x cross y).
struct AxisFrame {
    double origin[3];
    double x[3];
    double y[3];
};
struct LineSpec {
    double point[3];
    double dir[3];  // not normalised
};
// a x + b y + c z + d is the signed distance when (a, b, c) is a unit vector.
struct PlaneEquation {
    double a, b, c, d;
};
struct RectangleSpec {
    double origin[3];
    double dir1[3];
    double dir2[3];
    double len1, len2;  // may be negative until normalised
};
// Maps a point's coordinates in `from` to the same coordinates in `to`.
struct FrameMap {
    AxisFrame from;
    AxisFrame to;
};

int RoundToInt(double x);
double SnapToMultiple(double step, double value);
double SafeReciprocal(double x);

double* SubtractPoints(const double* a, const double* b, double* out);  // out = b - a
void SubtractPoints2D(const double* a, const double* b, double* out);
double* AddVectors(const double* a, const double* b, double* out);
void SumPoints3(const double* a, const double* b, const double* c, double* out);
void AddScaledVector(const double* p, const double* v, double t, double* out);
void AddScaledVectors2(const double* p, const double* u, double a, const double* v, double b,
                       double* out);
void AddScaledVectors3(const double* p, const double* u, double a, const double* v, double b,
                       const double* w, double c, double* out);
void CombineVectors3(const double* u, double a, const double* v, double b, const double* w,
                     double c, double* out);
double* NegateVector(double* v);
double* ScaleVector(double* v, double s);
void ScaleVector2D(double* v, double s);
void PerpendicularVector2D(double* v);
void RotateVector2D(double* v, double angle);
double* CrossProduct(const double* a, const double* b, double* out);

double GetVectorLength(const double* v);    // 0 when the squared length < 1e-15
double GetVectorLength2D(const double* v);
double PointDistance(const double* a, const double* b);
double PointDistance2D(const double* a, const double* b);
double PointDistanceSquared2D(const double* a, const double* b);
double GetClampedDot(const double* a, const double* b);  // clamped to [-1, 1]
double GetClampedDot2D(const double* a, const double* b);

// 1, or 0 with v unchanged and "normalize failure 1 - ..." on the console
// when the squared length is below 1e-23.
int NormalizeVector(double* v);
void NormalizeVector2D(double* v);
int NormalizeVectorOrZero(double* v);  // a zero v becomes (0,0,0) and gives 0
int IsZeroVector(const double* v);     // every coordinate below 1e-10
int IsTinyVector(const double* v);     // every coordinate below 1e-6
int IsZeroVector2D(const double* v);
int IsTinyVector2D(const double* v);
int PointsEqual(const double* a, const double* b);        // per coordinate < 1e-10
int PointsNearlyEqual(const double* a, const double* b);  // per coordinate < 1e-4
int PointsEqual2D(const double* a, const double* b);
int PointsNearlyEqual2D(const double* a, const double* b);

void MakePlaneFromPointNormal(const double* point, const double* normal, PlaneEquation* out);
void MakePlaneFromFrame(const AxisFrame* frame, PlaneEquation* out);
double GetPlaneDistance(const double* point, const PlaneEquation* plane);
double GetPlaneDistancePN(const double* point, const double* plane_point, const double* normal);
int IsPointAbovePlane(const double* plane_point, const double* normal, const double* point);
int ArePointsOnPlane(const double* points, int count, const PlaneEquation* plane);
int ArePointsOnFramePlane(const double* points, int count, const AxisFrame* frame);
int IsSegmentOnFramePlane(const double* two_points, const AxisFrame* frame);
void ReflectToPositiveSide(const double* plane_point, const double* unit_normal, double* point);
void MakeLineFromPoints(const double* a, const double* b, LineSpec* out);
void MakeLineFromPoints2D(const double* a, const double* b, double* out_line4);
int GetLinePlaneParameter(const PlaneEquation* plane, const LineSpec* line, double* t);
int IntersectLinePlane(const PlaneEquation* plane, const LineSpec* line, double* out);  // 0 / -1
int IntersectRayPlane(const PlaneEquation* plane, const LineSpec* line, double* out);   // 0/-1/-2
int ProjectPointToNormalPlane(const double* two_points, double* q);

void GetPerpendicularAxes(const double* unit_normal, double* x_axis, double* y_axis);
void MakeFrameFromNormal(const double* origin, const double* normal, AxisFrame* out);
int FrameFromAxisPoints(const double* p0, const double* p1, AxisFrame* out);
int FrameAndLengthFromAxis(const double* p0, const double* p1, AxisFrame* out, double* length);
int MakeFrameFrom3Points(const double* p0, const double* p1, const double* p2, AxisFrame* out);
int MakeFrameAtPoint(const double* p0, const double* origin, const double* p2, AxisFrame* out);
int GetFrameZAxis(const AxisFrame* frame, double* out);
double GetFrameXCoord(const double* point, const AxisFrame* frame);
double GetFrameYCoord(const double* point, const AxisFrame* frame);
double GetFrameZCoord(const double* point, const AxisFrame* frame);
void GetFrameCoords(const AxisFrame* frame, const double* point, double* out);
void PointFromFrameCoords2D(const double* uv, const AxisFrame* frame, double* out);
void PointAlongFrameNormal(const AxisFrame* frame, double distance, double* out);
void ProjectPointToFramePlane(double* point, const AxisFrame* frame);
void MoveFrameToPoint(AxisFrame* frame, const double* point);
void GetFrameAxisSegments(const AxisFrame* frame, double* x_seg6, double* y_seg6, double* z_seg6);
FrameMap* SetupAxisRotation(const double* two_points, double angle, FrameMap* out);
void ApplyFrameMap(const double* in, double* out, const FrameMap* map);
void MapPointBetweenFrames(const AxisFrame* from, const double* point, const AxisFrame* to,
                           double* out);
void RotateVectorAboutAxis(double* v, const double* axis, double angle);

int SegmentsCross2D(const double* seg_a, const double* seg_b);
int IntersectLines2D(const double* line_a, const double* line_b, double* out);
void ProjectPointToLine2D(const double* seg, double* point);
double GetScreenSegmentParameter(const int16_t* seg, const double* point);
double ScreenSegmentDistance(const int16_t* seg, const double* point);
int IsRectInsideRect(const double* inner, const double* outer);
void SnapPointToAngle(double* point, const double* base, double step, const AxisFrame* frame);
