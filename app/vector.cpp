// vector.cpp: the application's own small geometry library: points and
// vectors, normalisation with fixed tolerances, planes, lines, frames,
// rotations through frame maps and a few screen-space tests. Nothing here
// allocates; the toolkit and the kernel keep vector helpers of their own.
#include "app/app.h"

#include <climits>
#include <cmath>

static const double kPi = 3.14159265358979323846;

static double Dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

static void Copy3(const double* a, double* out)
{
    out[0] = a[0];
    out[1] = a[1];
    out[2] = a[2];
}

// Unit vector of b - a into out; 0 when the difference is zero.
static int UnitDifference(const double* a, const double* b, double* out)
{
    SubtractPoints(a, b, out);
    // Testing for zero first keeps NormalizeVector quiet: a difference that passes has a
    // coordinate of at least 1e-10, so its squared length is at least 1e-20, well over the 1e-23
    // limit there.
    if (IsZeroVector(out)) return 0;
    return NormalizeVector(out);
}

int RoundToInt(double x)
{
    // Values beyond the int range (and NaN) would make the conversion
    // undefined: they give the nearest end of the range (NaN gives 0).
    if (!(x > -2147483648.0)) return x != x ? 0 : INT_MIN;
    if (x >= 2147483647.0) return INT_MAX;
    // Halves go away from zero on both sides: 2.5 gives 3 and, through the negated form below,
    // -2.5 gives -3. The cast alone would truncate toward zero.
    if (x > 0) return (int)(x + 0.5);
    return -(int)(0.5 - x);
}

// Picks the nearer of the two multiples of step that enclose value. The lower and upper candidates
// are in that order only for a positive step.
double SnapToMultiple(double step, double value)
{
    if (std::fabs(value) < 1e-8) return 0.0;
    // A zero step has no multiples to choose from: the value stays as it
    // is (dividing by it would give NaN).
    if (step == 0.0) return value;
    // trunc goes toward zero, so the second candidate lies on the far side from zero and depends
    // on the sign. With step 5, 7 gives k = 1 and candidates 5 and 10 (result 5); -7 gives k = -1
    // and candidates -10 and -5 (result -5).
    double k = std::trunc(value / step);
    double lower, upper;
    if (value > 0) {
        lower = k * step;
        upper = k * step + step;
    } else {
        lower = k * step - step;
        upper = k * step;
    }
    // A tie goes to the upper candidate.
    return (value - lower < upper - value) ? lower : upper;
}

// Only an exact zero is replaced; a tiny x still gives a huge reciprocal.
double SafeReciprocal(double x) { return x == 0.0 ? 0.0 : 1.0 / x; }

double* SubtractPoints(const double* a, const double* b, double* out)
{
    out[0] = b[0] - a[0];
    out[1] = b[1] - a[1];
    out[2] = b[2] - a[2];
    return out;
}

void SubtractPoints2D(const double* a, const double* b, double* out)
{
    out[0] = b[0] - a[0];
    out[1] = b[1] - a[1];
}

double* AddVectors(const double* a, const double* b, double* out)
{
    out[0] = a[0] + b[0];
    out[1] = a[1] + b[1];
    out[2] = a[2] + b[2];
    return out;
}

void SumPoints3(const double* a, const double* b, const double* c, double* out)
{
    for (int i = 0; i < 3; i++) out[i] = a[i] + b[i] + c[i];
}

// Each coordinate is read before it is written, so out may be p itself. The reflecting and
// projecting routines below rely on that to move a point in place.
void AddScaledVector(const double* p, const double* v, double t, double* out)
{
    for (int i = 0; i < 3; i++) out[i] = p[i] + t * v[i];
}

void AddScaledVectors2(const double* p, const double* u, double a, const double* v, double b,
                       double* out)
{
    for (int i = 0; i < 3; i++) out[i] = p[i] + a * u[i] + b * v[i];
}

void AddScaledVectors3(const double* p, const double* u, double a, const double* v, double b,
                       const double* w, double c, double* out)
{
    for (int i = 0; i < 3; i++) out[i] = p[i] + a * u[i] + b * v[i] + c * w[i];
}

void CombineVectors3(const double* u, double a, const double* v, double b, const double* w,
                     double c, double* out)
{
    for (int i = 0; i < 3; i++) out[i] = a * u[i] + b * v[i] + c * w[i];
}

double* NegateVector(double* v)
{
    v[0] = -v[0];
    v[1] = -v[1];
    v[2] = -v[2];
    return v;
}

double* ScaleVector(double* v, double s)
{
    v[0] *= s;
    v[1] *= s;
    v[2] *= s;
    return v;
}

void ScaleVector2D(double* v, double s)
{
    v[0] *= s;
    v[1] *= s;
}

// A quarter turn counterclockwise: (1, 0) becomes (0, 1). The old x is kept because v[0] is
// overwritten before v[1] needs it.
void PerpendicularVector2D(double* v)
{
    double x = v[0];
    v[0] = -v[1];
    v[1] = x;
}

void RotateVector2D(double* v, double angle)
{
    double c = std::cos(angle), s = std::sin(angle);
    double x = v[0], y = v[1];
    v[0] = x * c - y * s;
    v[1] = x * s + y * c;
}

// out[0] is stored before a[0] and b[0] are read for the other two components, so writing over an
// input would spoil them. Returning out lets the call stand inside another one, as in
// ProjectPointToNormalPlane.
double* CrossProduct(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    return out;
}

double GetVectorLength(const double* v)
{
    double d = Dot3(v, v);
    // The cutoff on the square makes lengths below about 3.2e-8 count as 0. PointDistance has no
    // such cutoff, so the two can differ for very close points.
    return d < 1e-15 ? 0.0 : std::sqrt(d);
}

double GetVectorLength2D(const double* v)
{
    double d = v[0] * v[0] + v[1] * v[1];
    return d < 1e-15 ? 0.0 : std::sqrt(d);
}

double PointDistance(const double* a, const double* b)
{
    double d[3];
    SubtractPoints(a, b, d);
    double s = Dot3(d, d);
    return s > 0 ? std::sqrt(s) : 0.0;
}

double PointDistance2D(const double* a, const double* b)
{
    double s = PointDistanceSquared2D(a, b);
    return s > 0 ? std::sqrt(s) : 0.0;
}

double PointDistanceSquared2D(const double* a, const double* b)
{
    double dx = b[0] - a[0], dy = b[1] - a[1];
    return dx * dx + dy * dy;
}

// Rounding can take the dot product of two unit vectors slightly past 1, where acos gives NaN;
// SnapPointToAngle depends on this clamp.
static double Clamp1(double d) { return d < -1.0 ? -1.0 : (d > 1.0 ? 1.0 : d); }

double GetClampedDot(const double* a, const double* b) { return Clamp1(Dot3(a, b)); }

double GetClampedDot2D(const double* a, const double* b) { return Clamp1(a[0] * b[0] + a[1] * b[1]); }

int NormalizeVector(double* v)
{
    double d = Dot3(v, v);
    if (d < 1e-23) {
        ConsolePrint("normalize failure 1 - dist = %g x %g y %g z %g", d, v[0], v[1], v[2]);
        return 0;
    }
    double len = std::sqrt(d);
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
    return 1;
}

// Unlike the 3D version, it reports nothing for a too short vector: v stays as it was, and the
// caller has to rule that case out if it needs unit length.
void NormalizeVector2D(double* v)
{
    double d = v[0] * v[0] + v[1] * v[1];
    if (d < 1e-23) return;
    double len = std::sqrt(d);
    v[0] /= len;
    v[1] /= len;
}

int NormalizeVectorOrZero(double* v)
{
    // Near-zero input is handled here, so this case gives exact zeros and no console message.
    if (IsZeroVector(v)) {
        v[0] = v[1] = v[2] = 0.0;
        return 0;
    }
    return NormalizeVector(v);
}

static int AllBelow(const double* v, int n, double tol)
{
    for (int i = 0; i < n; i++)
        if (!(std::fabs(v[i]) < tol)) return 0;
    return 1;
}

// Compares coordinate by coordinate, not by distance: with tolerance 1e-4, points that differ by
// 9e-5 on all three axes are close although they lie about 1.6e-4 apart.
static int AllClose(const double* a, const double* b, int n, double tol)
{
    for (int i = 0; i < n; i++)
        if (!(std::fabs(a[i] - b[i]) < tol)) return 0;
    return 1;
}

int IsZeroVector(const double* v) { return AllBelow(v, 3, 1e-10); }
int IsTinyVector(const double* v) { return AllBelow(v, 3, 1e-6); }
int IsZeroVector2D(const double* v) { return AllBelow(v, 2, 1e-10); }
int IsTinyVector2D(const double* v) { return AllBelow(v, 2, 1e-6); }
int PointsEqual(const double* a, const double* b) { return AllClose(a, b, 3, 1e-10); }
int PointsNearlyEqual(const double* a, const double* b) { return AllClose(a, b, 3, 1e-4); }
int PointsEqual2D(const double* a, const double* b) { return AllClose(a, b, 2, 1e-10); }
int PointsNearlyEqual2D(const double* a, const double* b) { return AllClose(a, b, 2, 1e-4); }

void MakePlaneFromPointNormal(const double* point, const double* normal, PlaneEquation* out)
{
    out->a = normal[0];
    out->b = normal[1];
    out->c = normal[2];
    // Chosen so that the given point evaluates to 0. For point (0, 0, 5) and normal (0, 0, 1), d
    // is -5 and (0, 0, 7) gives 2. The normal is stored as given, so values are true distances
    // only when it has unit length.
    out->d = -Dot3(normal, point);
}

void MakePlaneFromFrame(const AxisFrame* frame, PlaneEquation* out)
{
    double n[3];
    GetFrameZAxis(frame, n);
    MakePlaneFromPointNormal(frame->origin, n, out);
}

double GetPlaneDistance(const double* point, const PlaneEquation* plane)
{
    return plane->a * point[0] + plane->b * point[1] + plane->c * point[2] + plane->d;
}

// Dot product of (point - plane_point) with normal, positive on the side the normal points to. The
// frame coordinate functions use it too, passing an axis as the normal.
double GetPlaneDistancePN(const double* point, const double* plane_point, const double* normal)
{
    double d[3];
    SubtractPoints(plane_point, point, d);
    return Dot3(d, normal);
}

int IsPointAbovePlane(const double* plane_point, const double* normal, const double* point)
{
    // A point exactly on the plane counts as above; there is no tolerance.
    return GetPlaneDistancePN(point, plane_point, normal) >= 0 ? 1 : 0;
}

// points holds count packed triples. The 1e-6 tolerance is a distance only for a plane with a unit
// normal, and a count of 0 gives 1.
int ArePointsOnPlane(const double* points, int count, const PlaneEquation* plane)
{
    for (int i = 0; i < count; i++)
        if (std::fabs(GetPlaneDistance(points + 3 * i, plane)) > 1e-6) return 0;
    return 1;
}

int ArePointsOnFramePlane(const double* points, int count, const AxisFrame* frame)
{
    PlaneEquation plane;
    MakePlaneFromFrame(frame, &plane);
    return ArePointsOnPlane(points, count, &plane);
}

int IsSegmentOnFramePlane(const double* two_points, const AxisFrame* frame)
{
    return ArePointsOnFramePlane(two_points, 2, frame);
}

void ReflectToPositiveSide(const double* plane_point, const double* unit_normal, double* point)
{
    double s = GetPlaneDistancePN(point, plane_point, unit_normal);
    // A point at s = -3 moves 6 along the normal and ends at +3. This holds only for a unit
    // normal, since the step is measured in normal lengths.
    if (s < 0) AddScaledVector(point, unit_normal, -2.0 * s, point);
}

void MakeLineFromPoints(const double* a, const double* b, LineSpec* out)
{
    Copy3(a, out->point);
    // The direction keeps the full length from a to b, so parameter 0 is a and parameter 1 is b.
    SubtractPoints(a, b, out->dir);
}

void MakeLineFromPoints2D(const double* a, const double* b, double* out_line4)
{
    double d[2];
    SubtractPoints2D(a, b, d);
    out_line4[0] = a[0];
    out_line4[1] = a[1];
    out_line4[2] = d[0];
    out_line4[3] = d[1];
}

// Puts point + t * dir into the plane equation and solves for t. For the plane z = 5 (d = -5) and
// a line from (0, 0, 1) along (0, 0, 2), t is -(1 - 5) / 2 = 2. When line and plane are parallel
// it returns 0 and leaves *t unset.
int GetLinePlaneParameter(const PlaneEquation* plane, const LineSpec* line, double* t)
{
    double n[3] = {plane->a, plane->b, plane->c};
    double nd = Dot3(n, line->dir);
    if (std::fabs(nd) < 1e-15) return 0;
    *t = -(Dot3(n, line->point) + plane->d) / nd;
    return 1;
}

// Success is 0 here and in IntersectRayPlane, the reverse of the 1 for success that
// GetLinePlaneParameter returns.
int IntersectLinePlane(const PlaneEquation* plane, const LineSpec* line, double* out)
{
    double t;
    if (!GetLinePlaneParameter(plane, line, &t)) {
        out[0] = out[1] = out[2] = 0.0;
        return -1;
    }
    AddScaledVector(line->point, line->dir, t, out);
    return 0;
}

int IntersectRayPlane(const PlaneEquation* plane, const LineSpec* line, double* out)
{
    double t;
    if (!GetLinePlaneParameter(plane, line, &t)) {
        out[0] = out[1] = out[2] = 0.0;
        return -1;
    }
    // The plane is behind the start of the ray. A start point on the plane has t = 0 and counts as
    // a hit.
    if (t < 0) {
        out[0] = out[1] = out[2] = 0.0;
        return -2;
    }
    AddScaledVector(line->point, line->dir, t, out);
    return 0;
}

// Moves q parallel to the line p0-p1 into the plane through p0 perpendicular to it. It returns 0
// with q unchanged when the points coincide, or when q is p0 or lies on the line and so gives no
// direction away from it.
int ProjectPointToNormalPlane(const double* two_points, double* q)
{
    const double* p0 = two_points;
    const double* p1 = two_points + 3;
    double d[3], w[3], c[3];
    SubtractPoints(p0, p1, d);
    if (IsZeroVector(d) || PointsEqual(q, p0)) return 0;
    SubtractPoints(p0, q, w);
    double dd = Dot3(d, d);
    double u[3] = {d[0], d[1], d[2]};
    // With u of unit length, the length of u x w is the distance of q from the line, so the zero
    // test below does not depend on how far apart p0 and p1 are.
    ScaleVector(u, 1.0 / std::sqrt(dd));
    if (IsZeroVector(CrossProduct(u, w, c))) return 0;  // q on the line
    AddScaledVector(q, d, -Dot3(w, d) / dd, q);
    return 1;
}

// Builds x and y so that x cross y points along n, which is what GetFrameZAxis later computes. For
// n = (1, 0, 0), x is (0, 1, 0) and y is (0, 0, 1). n should have unit length, as the test for a
// vertical normal uses a fixed tolerance.
void GetPerpendicularAxes(const double* n, double* x_axis, double* y_axis)
{
    // (n + z) x n equals z x n = (-ny, nx, 0): horizontal unless n is vertical.
    double w[3] = {-n[1], n[0], 0.0};
    if (IsTinyVector(w)) {
        // For a vertical normal x is fixed, and the sign of y follows n so that x cross y still
        // points the same way as n.
        x_axis[0] = 1.0, x_axis[1] = 0.0, x_axis[2] = 0.0;
        y_axis[0] = 0.0, y_axis[1] = n[2] >= 0 ? 1.0 : -1.0, y_axis[2] = 0.0;
        return;
    }
    Copy3(w, x_axis);
    NormalizeVector(x_axis);
    CrossProduct(n, x_axis, y_axis);
    NormalizeVector(y_axis);
}

void MakeFrameFromNormal(const double* origin, const double* normal, AxisFrame* out)
{
    Copy3(origin, out->origin);
    GetPerpendicularAxes(normal, out->x, out->y);
}

// The frame's normal runs from p0 to p1; how x and y lie around it is GetPerpendicularAxes'
// choice. Coinciding points give 0 and leave *out untouched.
int FrameFromAxisPoints(const double* p0, const double* p1, AxisFrame* out)
{
    double n[3];
    if (!UnitDifference(p0, p1, n)) return 0;
    MakeFrameFromNormal(p0, n, out);
    return 1;
}

int FrameAndLengthFromAxis(const double* p0, const double* p1, AxisFrame* out, double* length)
{
    if (!FrameFromAxisPoints(p0, p1, out)) return 0;
    *length = PointDistance(p0, p1);
    return 1;
}

// Frame with origin o, x = unit(px - o), normal = unit(x cross unit(pn - o)).
static int FrameFromOriginAndTwoPoints(const double* o, const double* px, const double* pn,
                                       AxisFrame* out)
{
    double x[3], w[3], n[3], y[3];
    if (!UnitDifference(o, px, x) || !UnitDifference(o, pn, w)) return 0;
    CrossProduct(x, w, n);
    if (IsZeroVector(n) || !NormalizeVector(n)) return 0;  // collinear
    // n cross x is the part of w perpendicular to x, so pn ends up on the positive y side. *out is
    // written only after the last check, so a failure leaves it as it was.
    CrossProduct(n, x, y);
    if (!NormalizeVector(y)) return 0;
    Copy3(o, out->origin);
    Copy3(x, out->x);
    Copy3(y, out->y);
    return 1;
}

int MakeFrameFrom3Points(const double* p0, const double* p1, const double* p2, AxisFrame* out)
{
    return FrameFromOriginAndTwoPoints(p0, p1, p2, out);
}

int MakeFrameAtPoint(const double* p0, const double* origin, const double* p2, AxisFrame* out)
{
    // The middle argument is the origin: x points to p2, and p0 lies on the positive y side.
    return FrameFromOriginAndTwoPoints(origin, p2, p0, out);
}

// The axes must not be parallel. If they are, this returns 0 and out keeps the unnormalised cross
// product; the callers in this library that ignore the result rely on a proper frame.
int GetFrameZAxis(const AxisFrame* frame, double* out)
{
    CrossProduct(frame->x, frame->y, out);
    return NormalizeVector(out);
}

// The coordinate is a plain dot product with the stored axis, so it is a length only when that
// axis is a unit vector.
double GetFrameXCoord(const double* point, const AxisFrame* frame)
{
    return GetPlaneDistancePN(point, frame->origin, frame->x);
}

double GetFrameYCoord(const double* point, const AxisFrame* frame)
{
    return GetPlaneDistancePN(point, frame->origin, frame->y);
}

double GetFrameZCoord(const double* point, const AxisFrame* frame)
{
    double n[3];
    GetFrameZAxis(frame, n);
    return GetPlaneDistancePN(point, frame->origin, n);
}

// out must not be the point itself: out[0] is stored before the y and z coordinates are read from
// point.
void GetFrameCoords(const AxisFrame* frame, const double* point, double* out)
{
    out[0] = GetFrameXCoord(point, frame);
    out[1] = GetFrameYCoord(point, frame);
    out[2] = GetFrameZCoord(point, frame);
}

void PointFromFrameCoords2D(const double* uv, const AxisFrame* frame, double* out)
{
    AddScaledVectors2(frame->origin, frame->x, uv[0], frame->y, uv[1], out);
}

void PointAlongFrameNormal(const AxisFrame* frame, double distance, double* out)
{
    double n[3];
    GetFrameZAxis(frame, n);
    AddScaledVector(frame->origin, n, distance, out);
}

void ProjectPointToFramePlane(double* point, const AxisFrame* frame)
{
    double n[3];
    GetFrameZAxis(frame, n);
    double z = GetPlaneDistancePN(point, frame->origin, n);
    AddScaledVector(point, n, -z, point);
}

// Slides the origin along the normal until the frame's plane contains point; the origin does not
// become point. A frame at (0, 0, 0) with normal (0, 0, 1) and the point (3, 4, 5) gets the origin
// (0, 0, 5).
void MoveFrameToPoint(AxisFrame* frame, const double* point)
{
    double n[3];
    GetFrameZAxis(frame, n);
    double z = GetPlaneDistancePN(point, frame->origin, n);
    AddScaledVector(frame->origin, n, z, frame->origin);
}

// Each output takes six doubles, the origin and then the axis tip. A null output is skipped.
void GetFrameAxisSegments(const AxisFrame* frame, double* x_seg6, double* y_seg6, double* z_seg6)
{
    double n[3];
    const double* axes[3] = {frame->x, frame->y, n};
    double* segs[3] = {x_seg6, y_seg6, z_seg6};
    // n is filled only when the z segment is wanted; otherwise the loop skips that entry before
    // reading it.
    if (z_seg6) GetFrameZAxis(frame, n);
    for (int i = 0; i < 3; i++) {
        if (!segs[i]) continue;
        Copy3(frame->origin, segs[i]);
        AddVectors(frame->origin, axes[i], segs[i] + 3);
    }
}

// Describes a rotation as two frames that share their origin and normal, the second with x and y
// turned by angle (radians) about the line from the first point to the second. Returns null, with
// *out untouched, when the points coincide.
FrameMap* SetupAxisRotation(const double* two_points, double angle, FrameMap* out)
{
    double n[3];
    if (!UnitDifference(two_points, two_points + 3, n)) return nullptr;
    MakeFrameFromNormal(two_points, n, &out->from);
    double c[2] = {1.0, 0.0}, s[2] = {0.0, 1.0};
    RotateVector2D(c, angle);  // (cos a, sin a)
    RotateVector2D(s, angle);  // (-sin a, cos a)
    const AxisFrame& f = out->from;
    Copy3(f.origin, out->to.origin);
    for (int i = 0; i < 3; i++) {
        // At a quarter turn c is (0, 1) and s is (-1, 0), so the new x is the old y and the new y
        // is the negated old x: counterclockwise when seen from the tip of the normal.
        out->to.x[i] = c[0] * f.x[i] + c[1] * f.y[i];
        out->to.y[i] = s[0] * f.x[i] + s[1] * f.y[i];
    }
    return out;
}

void ApplyFrameMap(const double* in, double* out, const FrameMap* map)
{
    MapPointBetweenFrames(&map->from, in, &map->to, out);
}

void MapPointBetweenFrames(const AxisFrame* from, const double* point, const AxisFrame* to,
                           double* out)
{
    double c[3], z[3];
    // The coordinates go into a local array before out is written, so out may be the same array as
    // point.
    GetFrameCoords(from, point, c);
    GetFrameZAxis(to, z);
    AddScaledVectors3(to->origin, to->x, c[0], to->y, c[1], z, c[2], out);
}

void RotateVectorAboutAxis(double* v, const double* axis, double angle)
{
    // The axis runs from (0, 0, 0), so v turns as a free vector and the length of axis does not
    // matter. An axis too short to give a direction sets v to zero; it does not leave v as it was.
    double pts[6] = {0, 0, 0, axis[0], axis[1], axis[2]};
    FrameMap map;
    if (!SetupAxisRotation(pts, angle, &map)) {
        v[0] = v[1] = v[2] = 0.0;
        return;
    }
    double in[3] = {v[0], v[1], v[2]};
    ApplyFrameMap(in, v, &map);
}

// Cross product of two 2D vectors.
static double Det2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Solves a0 + s * da = b0 + t * db and wants both parameters within 0 to 1, so touching ends
// count. For (0,0)-(2,2) and (0,2)-(2,0), det is -8 and s and t are both -4 / -8 = 0.5. Parallel
// segments give 0, even when they overlap.
int SegmentsCross2D(const double* a, const double* b)
{
    double dax = a[2] - a[0], day = a[3] - a[1];
    double dbx = b[2] - b[0], dby = b[3] - b[1];
    double det = Det2(dax, day, dbx, dby);
    if (std::fabs(det) < 1e-5) return 0;
    double wx = b[0] - a[0], wy = b[1] - a[1];
    double s = Det2(wx, wy, dbx, dby) / det;
    double t = Det2(wx, wy, dax, day) / det;
    return (s >= 0 && s <= 1 && t >= 0 && t <= 1) ? 1 : 0;
}

// Each line is four doubles, two points on it, not the point and direction that
// MakeLineFromPoints2D writes. The crossing may lie outside both point pairs; out is not written
// when 0 is returned.
int IntersectLines2D(const double* a, const double* b, double* out)
{
    double dax = a[2] - a[0], day = a[3] - a[1];
    double dbx = b[2] - b[0], dby = b[3] - b[1];
    double det = Det2(dax, day, dbx, dby);
    if (std::fabs(det) < 1e-5) return 0;
    double s = Det2(b[0] - a[0], b[1] - a[1], dbx, dby) / det;
    out[0] = a[0] + s * dax;
    out[1] = a[1] + s * day;
    return 1;
}

void ProjectPointToLine2D(const double* seg, double* point)
{
    double dx = seg[2] - seg[0], dy = seg[3] - seg[1];
    double dd = dx * dx + dy * dy;
    // Too short to give a direction: the point moves to the first end.
    if (dd < 1e-6) {
        point[0] = seg[0];
        point[1] = seg[1];
        return;
    }
    double t = ((point[0] - seg[0]) * dx + (point[1] - seg[1]) * dy) / dd;
    point[0] = seg[0] + t * dx;
    point[1] = seg[1] + t * dy;
}

// Parameter of the foot of the perpendicular from p on the screen segment,
// unclamped; 0 when the segment is shorter than `min_sq` squared.
static double ScreenFoot(const int16_t* seg, const double* p, double min_sq, double* dd_out)
{
    double dx = (double)seg[2] - seg[0], dy = (double)seg[3] - seg[1];
    double dd = dx * dx + dy * dy;
    *dd_out = dd;
    // Whole-number ends make dd either 0 or at least 1, so both callers' limits catch just the
    // case of equal ends.
    if (dd < min_sq) return 0.0;
    return ((p[0] - seg[0]) * dx + (p[1] - seg[1]) * dy) / dd;
}

double GetScreenSegmentParameter(const int16_t* seg, const double* point)
{
    double dd;
    return ScreenFoot(seg, point, 1e-6, &dd);
}

double ScreenSegmentDistance(const int16_t* seg, const double* point)
{
    double dd;
    double t = ScreenFoot(seg, point, 1e-15, &dd);
    // Clamping makes the nearer end count when the foot falls outside the segment. For
    // (0,0)-(10,0) and the point (13, 4), t is 1.3, clamped to 1, and the distance to (10, 0) is
    // 5.
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    double q[2] = {seg[0] + t * ((double)seg[2] - seg[0]), seg[1] + t * ((double)seg[3] - seg[1])};
    return PointDistance2D(q, point);
}

// Compares the first two values as the low corner and the last two as the high corner, so both
// rectangles must be in that order. Shared edges count as inside.
int IsRectInsideRect(const double* inner, const double* outer)
{
    return (outer[0] <= inner[0] && outer[1] <= inner[1] && outer[2] >= inner[2] &&
            outer[3] >= inner[3])
               ? 1
               : 0;
}

// Turns the direction from base to point to the nearest multiple of step (radians), measured from
// the frame's x axis. The result lies in the plane through base parallel to the frame's, so any
// offset along the normal is dropped.
void SnapPointToAngle(double* point, const double* base, double step, const AxisFrame* frame)
{
    // Works on a copy so that moving the origin to base does not change the caller's frame.
    AxisFrame f = *frame;
    Copy3(base, f.origin);
    double uv[2] = {GetFrameXCoord(point, &f), GetFrameYCoord(point, &f)};
    // A point at base, or straight above it, has no angle to snap and stays as it is.
    if (uv[0] * uv[0] + uv[1] * uv[1] < 1e-15) return;
    double dir[2] = {uv[0], uv[1]};
    NormalizeVector2D(dir);
    const double xaxis[2] = {1.0, 0.0};
    double angle = std::acos(GetClampedDot2D(dir, xaxis));
    // acos covers only 0 to pi; a negative y means the other half of the turn.
    if (uv[1] < 0) angle = 2.0 * kPi - angle;
    double snapped = SnapToMultiple(step, angle);
    // A step that does not divide the full turn can round past it: with steps of 100 degrees, 358
    // goes to 400, which is replaced by 0.
    if (snapped > 2.0 * kPi) snapped = 0.0;
    double seg[4] = {0.0, 0.0, std::cos(snapped), std::sin(snapped)};
    // The point goes to the foot of the perpendicular on the snapped direction instead of keeping
    // its distance from base: (10, 3) with a step of 45 degrees snaps to angle 0 and becomes (10,
    // 0).
    ProjectPointToLine2D(seg, uv);
    AddScaledVectors2(base, f.x, uv[0], f.y, uv[1], point);
}
