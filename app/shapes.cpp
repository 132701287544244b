// shapes.cpp: circles, arcs, polygons, rectangles and boxes built from
// picked points, and the classification of a point against a wedge or a
// parallelogram corner.
#include "app/app.h"
#include "display/display.h"

#include <cmath>
#include <cstring>

// Turns points and directions into shape records, and tells where a point lies relative to a wedge
// or a parallelogram. Circles, arcs and polygons share one scheme: find the centre, aim the
// frame's x axis at a start point or vertex, and take y as the normal cross x, so that angles run
// counter-clockwise about the normal. Arcs add a sweep measured from that x axis. The constructors
// return 0 for degenerate input, and by then some of them have already written part of the output
// record, so a caller must not use it after a 0.
static const double TWO_PI = 6.283185307179586;

static void Copy3(double* to, const double* from)
{
    memcpy(to, from, 3 * sizeof(double));
}

// unit(b - a) into out; 0 when b - a is zero.
static int UnitFromTo(const double* a, const double* b, double* out)
{
    SubtractPoints(a, b, out);
    return NormalizeVectorOrZero(out);
}

// ---- rectangles and boxes ------------------------------------------------------

static void NormalizeLength(double* origin, const double* dir, double* length)
{
    // The origin moves to the other end and the direction stays: origin 0 with length -4 becomes
    // origin -4 with length 4, the same segment.
    if (*length < 0) {
        AddScaledVector(origin, dir, *length, origin);
        *length = -*length;
    }
}

void NormalizeRectangle(RectangleSpec* r)
{
    NormalizeLength(r->origin, r->dir1, &r->len1);
    NormalizeLength(r->origin, r->dir2, &r->len2);
}

void NormalizeBoxSpec(BoxSpec* box)
{
    NormalizeRectangle(&box->rect);
    double n[3];
    // Normalising the rectangle changes its origin and lengths but not its directions, so the
    // normal is the one the signed height was measured along.
    CrossProduct(box->rect.dir1, box->rect.dir2, n);
    NormalizeVectorOrZero(n);
    NormalizeLength(box->rect.origin, n, &box->height);
}

// Writes 12 doubles, the corners in order around the outline: origin, along dir1, the opposite
// corner, along dir2.
void GetRectangleCorners(const RectangleSpec* r, double* out)
{
    Copy3(out, r->origin);
    AddScaledVector(r->origin, r->dir1, r->len1, out + 3);
    AddScaledVectors2(r->origin, r->dir1, r->len1, r->dir2, r->len2, out + 6);
    AddScaledVector(r->origin, r->dir2, r->len2, out + 9);
}

// The lengths are signed: p1 at frame x 2 and p0 at 5 give len1 = -3. NormalizeRectangle makes
// them positive. When either point is off the frame's plane, out is left untouched.
int RectangleFromCorners(const double* p0, const double* p1, const AxisFrame* frame,
                         RectangleSpec* out)
{
    double pts[6];
    Copy3(pts, p0);
    Copy3(pts + 3, p1);
    if (!ArePointsOnFramePlane(pts, 2, frame)) return 0;
    Copy3(out->origin, p0);
    Copy3(out->dir1, frame->x);
    Copy3(out->dir2, frame->y);
    out->len1 = GetFrameXCoord(p1, frame) - GetFrameXCoord(p0, frame);
    out->len2 = GetFrameYCoord(p1, frame) - GetFrameYCoord(p0, frame);
    return 1;
}

void ConeToBoxSpec(const ConeRecord* cone, BoxSpec* out)
{
    const double r = cone->radius;
    // The base is the square around the base circle, with its origin at the corner (-r, -r) and
    // sides of 2r. The directions are the cone's x and y, so the height runs along the same normal
    // in both records.
    AddScaledVectors2(cone->center, cone->x, -r, cone->y, -r, out->rect.origin);
    Copy3(out->rect.dir1, cone->x);
    Copy3(out->rect.dir2, cone->y);
    out->rect.len1 = out->rect.len2 = 2 * r;
    out->height = cone->height;
}

// The unit normal of two directions (zero when they are parallel).
static void UnitNormal(const double* x, const double* y, double* n)
{
    CrossProduct(x, y, n);
    NormalizeVectorOrZero(n);
}

void GetBoxSpecWorldBox(WorldBox* out, const BoxSpec* box)
{
    // Room for eight points: the base corners fill the first twelve doubles, and the same corners
    // moved by the height along the normal fill the rest.
    double pts[24], n[3];
    GetRectangleCorners(&box->rect, pts);
    UnitNormal(box->rect.dir1, box->rect.dir2, n);
    for (int i = 0; i < 4; i++) AddScaledVector(pts + 3 * i, n, box->height, pts + 12 + 3 * i);
    ComputeWorldBox(pts, 8, out);
}

void PointAtConeHeight(const ConeRecord* cone, double* out)
{
    double n[3];
    UnitNormal(cone->x, cone->y, n);
    AddScaledVector(cone->center, n, cone->height, out);
}

void PointAtBoxHeight(const BoxSpec* box, double* out)
{
    double n[3];
    UnitNormal(box->rect.dir1, box->rect.dir2, n);
    AddScaledVector(box->rect.origin, n, box->height, out);
}

void GetBoxCorners(const WorldBox* box, double* out)
{
    // Four corners at minimum y, then the same four at maximum y.
    static const int xs[4] = {0, 1, 1, 0}, zs[4] = {0, 0, 1, 1};
    // The two tables walk around the face x, z, so neighbouring numbers share an edge and k + 4
    // lies straight across from k in y. Corner 6, for example, is maximum x, y and z. GetBoxEdges
    // depends on this numbering.
    for (int k = 0; k < 8; k++) {
        double* c = out + 3 * k;
        c[0] = xs[k % 4] ? box->max[0] : box->min[0];
        c[1] = k >= 4 ? box->max[1] : box->min[1];
        c[2] = zs[k % 4] ? box->max[2] : box->min[2];
    }
}

void GetBoxEdges(const WorldBox* box, double* out)
{
    // Four edges around the face at minimum y, four around the face at maximum y, then the four
    // that join corner k to k + 4.
    static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    double c[24];
    GetBoxCorners(box, c);
    for (int e = 0; e < 12; e++) {
        Copy3(out + 6 * e, c + 3 * edges[e][0]);
        Copy3(out + 6 * e + 3, c + 3 * edges[e][1]);
    }
}

// cv holds the corner followed by three edge vectors, 12 doubles in all; out receives three
// segments of 6 doubles, each starting at the corner.
void GetCornerEdges(const double* cv, double* out)
{
    for (int i = 0; i < 3; i++) {
        Copy3(out + 6 * i, cv);
        AddVectors(cv, cv + 3 * (i + 1), out + 6 * i + 3);
    }
}

// ---- circles and arcs -----------------------------------------------------------

static int DiameterCircle(CircleSpec* out, const double* p0, const double* p1, const double* y,
                          bool y_given)
{
    if (PointsEqual(p0, p1)) return 0;
    double x[3];
    if (!UnitFromTo(p0, p1, x)) return 0;
    for (int i = 0; i < 3; i++) out->frame.origin[i] = 0.5 * (p0[i] + p1[i]);
    out->radius = 0.5 * PointDistance(p0, p1);
    Copy3(out->frame.x, x);
    // The parameter y has two meanings: with y_given it is the y axis itself and is stored as it
    // is, otherwise it is the plane's normal and the y axis is derived from it.
    if (y_given) {
        Copy3(out->frame.y, y);
    } else {
        CrossProduct(y, x, out->frame.y);
        NormalizeVectorOrZero(out->frame.y);
    }
    return 1;
}

int CircleFromDiameter(CircleSpec* out, const double* p0, const double* p1, const double* normal)
{
    return DiameterCircle(out, p0, p1, normal, false);
}

int CircleFromDiameterAxis(CircleSpec* out, const double* p0, const double* p1,
                           const double* y_axis)
{
    return DiameterCircle(out, p0, p1, y_axis, true);
}

// x = unit(start - centre) and y = unit(n cross x) into the frame; 0 when
// either is zero.
static int SetCircleAxes(AxisFrame* f, const double* start, const double* n)
{
    if (!UnitFromTo(f->origin, start, f->x)) return 0;
    CrossProduct(n, f->x, f->y);
    return NormalizeVectorOrZero(f->y);
}

int CircleThroughPoints(CircleSpec* out, const double* p0, const double* p1, const double* p2)
{
    AxisFrame F;
    if (!MakeFrameFrom3Points(p0, p1, p2, &F)) return 0;
    double n[3];
    if (!GetFrameZAxis(&F, n)) return 0;
    const double x1 = GetFrameXCoord(p1, &F), y1 = GetFrameYCoord(p1, &F);
    const double x2 = GetFrameXCoord(p2, &F), y2 = GetFrameYCoord(p2, &F);
    // The circumcentre in plane coordinates with p0 at (0, 0). D is four times the signed area of
    // the triangle, so a value near zero means that the points are almost in line. For p1 = (2, 0)
    // and p2 = (0, 2), D is 8 and the centre is (8/8, 8/8) = (1, 1).
    const double D = 2 * (x1 * (y2 - y1) - y1 * (x2 - x1));
    if (std::fabs(D) < 1e-6) return 0;
    const double s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2;
    const double cx = (s1 * y2 - s2 * y1) / D, cy = (s2 * x1 - s1 * x2) / D;
    AddScaledVectors2(p0, F.x, cx, F.y, cy, out->frame.origin);
    if (!SetCircleAxes(&out->frame, p0, n)) return 0;
    out->radius = PointDistance(out->frame.origin, p0);
    return out->radius >= 1e-6 ? 1 : 0;
}

int CircleFromCenterPoint(const double* center, const double* point, const AxisFrame* frame,
                          CircleSpec* out)
{
    double n[3];
    // The radius is stored before the checks, so it is overwritten even when the function returns
    // 0.
    out->radius = PointDistance(center, point);
    if (out->radius < 1e-6 || !GetFrameZAxis(frame, n)) return 0;
    Copy3(out->frame.origin, center);
    return SetCircleAxes(&out->frame, point, n);
}

// The counter-clockwise angle from the arc's x axis to the direction of
// `end` from the centre: acos of the clamped dot, reflected when `end`
// lies on the negative side of the plane through the centre with normal y.
static double SweepTo(const AxisFrame* f, const double* end)
{
    double e[3];
    if (!UnitFromTo(f->origin, end, e)) return 0;
    // acos covers only 0 to pi, so the side of the x axis settles the rest: an end at 270 degrees
    // has dot 0 and gives pi/2, lies on the negative y side and becomes 3 pi/2. The clamp keeps
    // rounding from pushing the dot outside the range of acos.
    double sweep = std::acos(GetClampedDot(f->x, e));
    if (GetPlaneDistancePN(end, f->origin, f->y) < 0) sweep = TWO_PI - sweep;
    return sweep;
}

// The caller must set the centre in arc->circle.frame.origin beforehand. Only the axes and the
// angle are written here; the radius is left as the caller had it.
int ArcFromCenter(const double* start, const double* end, const double* normal, ArcSpec* arc)
{
    AxisFrame* f = &arc->circle.frame;
    if (PointsEqual(start, f->origin) || PointsEqual(end, f->origin)) return 0;
    if (!SetCircleAxes(f, start, normal)) return 0;
    double e[3];
    if (!UnitFromTo(f->origin, end, e)) return 0;
    // An end in the same direction as the start is refused, because it could mean no sweep as well
    // as a full turn.
    if (std::acos(GetClampedDot(f->x, e)) < 1e-6) return 0;
    double sweep = SweepTo(f, end);
    if (sweep > TWO_PI) sweep = TWO_PI;
    arc->angle = sweep < 0 ? 0 : sweep;
    return 1;
}

// The middle point shapes the circle and its plane but takes no part in the sweep, which runs from
// the x axis at start to end.
int ArcThroughPoints(const double* start, const double* middle, const double* end, ArcSpec* out)
{
    if (!CircleThroughPoints(&out->circle, start, middle, end)) return 0;
    double e[3];
    if (!UnitFromTo(out->circle.frame.origin, end, e)) return 0;
    if (std::acos(GetClampedDot(out->circle.frame.x, e)) < 1e-6) return 0;
    out->angle = SweepTo(&out->circle.frame, end);
    return 1;
}

// q is a point, and the arc leaves s in the direction from s to q. When q lies on the line through
// s and e there is no normal and the result is 0.
int ArcFromStartEndDirection(const double* s, const double* e, const double* q, ArcSpec* out)
{
    double a[3], b[3], n[3], c[3];
    if (!UnitFromTo(s, e, a) || !UnitFromTo(s, q, b)) return 0;
    CrossProduct(a, b, n);
    if (!NormalizeVectorOrZero(n)) return 0;
    CrossProduct(n, a, c);
    if (!NormalizeVectorOrZero(c)) return 0;
    // In the plane: origin s, axes a and c.
    const double ex = GetPlaneDistancePN(e, s, a), ey = GetPlaneDistancePN(e, s, c);
    const double qx = GetPlaneDistancePN(q, s, a), qy = GetPlaneDistancePN(q, s, c);
    double d[2] = {ex, ey}, u[2] = {qx, qy};
    NormalizeVector2D(d);
    NormalizeVector2D(u);
    // The perpendicular bisector of s-e and the normal of the direction at s.
    const double bisector[4] = {ex / 2, ey / 2, ex / 2 - d[1], ey / 2 + d[0]};
    const double normal_at_s[4] = {0, 0, -u[1], u[0]};
    double uv[2];
    if (!IntersectLines2D(bisector, normal_at_s, uv)) return 0;
    AxisFrame* f = &out->circle.frame;
    AddScaledVectors2(s, a, uv[0], c, uv[1], f->origin);
    out->circle.radius = PointDistance(f->origin, s);
    if (out->circle.radius < 1e-6) return 0;
    // Stored from the end back to the start.
    if (!SetCircleAxes(f, e, n)) return 0;
    // Seen along n, the arc leaves s clockwise, while an ArcSpec runs counter-clockwise; that is
    // why the x axis points at e and the sweep ends at s. In the example above the sweep is pi.
    double w[3];
    if (!UnitFromTo(f->origin, s, w)) return 0;
    if (std::acos(GetClampedDot(f->x, w)) < 1e-6) return 0;
    out->angle = SweepTo(f, s);
    return 1;
}

int GetArcAngle(const AxisFrame* frame, const double* center, const double* start,
                const double* end, double* angle)
{
    double pts[9];
    Copy3(pts, center);
    Copy3(pts + 3, start);
    Copy3(pts + 6, end);
    if (!ArePointsOnFramePlane(pts, 3, frame)) return 0;
    if (PointsEqual(start, center) || PointsEqual(end, center)) return 0;
    double n[3], u[3], v[3], w[3];
    if (!GetFrameZAxis(frame, n) || !UnitFromTo(center, start, u) || !UnitFromTo(center, end, v))
        return 0;
    double a = std::acos(GetClampedDot(u, v));
    // w is the start direction turned a quarter turn counter-clockwise about the frame's normal;
    // an end on its negative side is more than half a turn away.
    CrossProduct(n, u, w);
    NormalizeVectorOrZero(w);
    // Coincident directions give 0, never 2 pi.
    if (a > 0 && GetPlaneDistancePN(end, center, w) < 0) a = TWO_PI - a;
    *angle = a;
    return 1;
}

void PointsOnCircle(double* out, const AxisFrame* frame, int count, double radius)
{
    // The first point is on the x axis and is not repeated at the end: a count of 4 gives 0, 90,
    // 180 and 270 degrees. The output needs 3 * count doubles.
    for (int i = 0; i < count; i++) {
        const double a = TWO_PI * i / count;
        AddScaledVectors2(frame->origin, frame->x, radius * std::cos(a), frame->y,
                          radius * std::sin(a), out + 3 * i);
    }
}

// ---- polygons -------------------------------------------------------------------

int PolygonFromCenterMidpoint(const double* center, const double* midpoint,
                              const AxisFrame* frame, int sides, PolygonSpec* out)
{
    if (sides < 3) return 0;
    // The distance to the middle of an edge is the apothem, and the nearest vertex is half a
    // sector, pi / sides, further round. For a square with apothem 1, k is cos 45 degrees = 0.7071
    // and the radius 1 / k = 1.4142.
    const double apothem = PointDistance(center, midpoint);
    const double k = std::cos(M_PI / sides);
    double n[3], x[3];
    if (apothem < 1e-6 || k < 1e-6 || !GetFrameZAxis(frame, n)) return 0;
    // The vector from centre to midpoint, turned by half a sector below, becomes the direction of
    // the first vertex.
    SubtractPoints(center, midpoint, x);
    RotateVectorAboutAxis(x, n, M_PI / sides);
    if (!NormalizeVectorOrZero(x)) return 0;
    AxisFrame* f = &out->circle.frame;
    Copy3(f->origin, center);
    Copy3(f->x, x);
    CrossProduct(n, x, f->y);
    if (!NormalizeVectorOrZero(f->y)) return 0;
    out->circle.radius = apothem / k;
    out->sides = sides;
    return 1;
}

int PolygonFromEdge(const double* a, const double* b, const AxisFrame* frame, int flag, int sides,
                    PolygonSpec* out)
{
    if (sides < 3) return 0;
    const double L = PointDistance(a, b);
    double n[3];
    if (L < 1e-6 || !GetFrameZAxis(frame, n)) return 0;
    // Half the edge, the apothem and the radius form a right triangle. A square with edge 2 has h
    // = 1, R = 1 / 0.7071 = 1.4142 and apothem 1. The fmax keeps a rounding error from giving sqrt
    // a negative number.
    const double h = L / 2, R = h / std::sin(M_PI / sides);
    const double apothem = std::sqrt(std::fmax(0.0, R * R - h * h));
    double m[3], centre[3];
    for (int i = 0; i < 3; i++) m[i] = 0.5 * (a[i] + b[i]);
    AxisFrame* f = &out->circle.frame;
    // With flag 0 the polygon lies in the frame's plane, its centre reached from the middle of the
    // edge by a quarter turn about the normal. With another flag the centre lies straight along
    // the normal, so the polygon stands upright on the edge.
    if (flag == 0) {
        double half[3];
        SubtractPoints(a, b, half);
        ScaleVector(half, 0.5);
        RotateVectorAboutAxis(half, n, M_PI / 2);
        if (!NormalizeVectorOrZero(half)) return 0;
        AddScaledVector(m, half, apothem, centre);
        Copy3(f->origin, centre);
        if (!SetCircleAxes(f, a, n)) return 0;
    } else {
        AddScaledVector(m, n, apothem, centre);
        Copy3(f->origin, centre);
        if (!UnitFromTo(centre, a, f->x)) return 0;
        // The double cross product leaves in y the part of -n that is at right angles to x. The
        // plane of the polygon therefore contains both the edge and n, and turning from a towards
        // y reaches b next.
        double minus_n[3] = {-n[0], -n[1], -n[2]}, t[3];
        CrossProduct(minus_n, f->x, t);
        if (!NormalizeVectorOrZero(t)) return 0;
        CrossProduct(f->x, t, f->y);
        if (!NormalizeVectorOrZero(f->y)) return 0;
    }
    out->circle.radius = R;
    out->sides = sides;
    return 1;
}

// ---- wedges and corners ---------------------------------------------------------

// The unit directions, the wedge normal and the two side normals: e1
// toward v's side of u, e2 toward u's side of v. 0 when degenerate.
static int WedgeFrame(const double* u, const double* v, double* e1, double* e2, double* n)
{
    // Normalised copies, so that the caller's vectors keep their lengths.
    double uu[3], vv[3];
    Copy3(uu, u);
    Copy3(vv, v);
    if (!NormalizeVectorOrZero(uu) || !NormalizeVectorOrZero(vv)) return 0;
    CrossProduct(uu, vv, n);
    if (!NormalizeVectorOrZero(n)) return 0;
    // For u along x and v along y, n is z, e1 is y and e2 is x: the inside of the wedge is the
    // positive side of both.
    CrossProduct(n, uu, e1);
    CrossProduct(vv, n, e2);
    return 1;
}

int ClassifyPointInWedge(const double* p, const double* u, const double* v, const double* q)
{
    double e1[3], e2[3], n[3];
    if (!WedgeFrame(u, v, e1, e2, n)) return 0;
    // The results number the four sectors made by the two lines through p. With u along x and v
    // along y, (1, 1) gives 0, (-1, 1) gives 1, (-1, -1) gives 2 and (1, -1) gives 3. A degenerate
    // wedge also gives 0.
    const bool s1 = IsPointAbovePlane(p, e1, q), s2 = IsPointAbovePlane(p, e2, q);
    if (s1 && s2) return 0;
    if (s1) return 1;
    return s2 ? 3 : 2;
}

// Flips the caller's vectors in place so that the wedge opens towards q: sector 1 needs u
// reversed, sector 3 needs v, and sector 2 both.
void OrientWedgeToPoint(const double* p, double* u, double* v, const double* q)
{
    const int c = ClassifyPointInWedge(p, u, v, q);
    if (c == 1 || c == 2) NegateVector(u);
    if (c == 3 || c == 2) NegateVector(v);
}

// Works on the parallelogram with corner p that u and v span once they are turned towards q.
// Returns 0 outside it, 2 in the half next to p and 1 in the half beyond the diagonal. With u =
// (2, 0), v = (0, 2) and p at zero, (0.5, 0.5) gives 2, (1.5, 1.5) gives 1 and (3, 1) gives 0.
int ClassifyPointInCorner(const double* p, const double* u0, const double* v0, const double* q)
{
    double u[3], v[3];
    Copy3(u, u0);
    Copy3(v, v0);
    OrientWedgeToPoint(p, u, v, q);
    double A[3], B[3], C[3], uv[3];
    AddVectors(p, v, A);
    AddVectors(p, u, B);
    AddVectors(u, v, uv);
    AddScaledVector(p, uv, 0.5, C);
    double e1[3], e2[3], n[3];
    if (!WedgeFrame(u, v, e1, e2, n)) return 0;
    // Only the two far sides need a test, because the turning above already put q on the inner
    // side of the two that meet at p.
    if (IsPointAbovePlane(A, e1, q) || IsPointAbovePlane(B, e2, q)) return 0;
    double ab[3], d[3];
    if (!UnitFromTo(B, A, ab)) return 0;
    // ab runs along the diagonal from p + u to p + v, so n cross ab points back towards p; C is
    // the middle of that diagonal.
    CrossProduct(n, ab, d);
    return IsPointAbovePlane(C, d, q) ? 2 : 1;
}
