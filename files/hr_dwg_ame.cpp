// hr_dwg_ame.cpp: AME solids of DWG drawings: the "AME_SOL" extended data
// of an INSERT describes one node of a constructive solid tree (a
// primitive, or a boolean of two nodes named by their handles); each node
// becomes one export record.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/hr_dwg.h"

namespace {

// Turns the extended data of one inserted AME node into an export record. ConvertAmeSolid steps
// through the bytes with an AmeData cursor, ReadAmeValues decodes them into an AmeNode, and
// ExportAmeNode picks the record's shape from the node's kind. Arrays that reach the record are
// put into its owned list as soon as they exist, so a failure at a later step can drop them all
// with FreeExportArrays. The node's own profile is separate and is freed by ConvertAmeSolid after
// the export. The builders fill in just the fields they need and rely on the record having been
// cleared beforehand.
const double kEps26 = 1.490116119385e-8;     // 2^-26
const double kEps52 = 2.220446049250313e-16;  // 2^-52
const double kPi = 3.14159265358979323846;

void Report(int line, const char* message)
{
    HR_ReportError("hr_dwg", line, message);
}

// The extended data after the application name; every item read is
// checked against the bytes left.
struct AmeData {
    const unsigned char* d;
    int n;
    int at;
};

// One item of count values of T: -1 when it does not fit, -2 when the
// code byte differs. The data are little-endian, as the host.
template <typename T>
int ReadAmeItem(AmeData& x, int code, T* out, int count)
{
    // Each item is one code byte followed by its values. The cursor moves past both only on
    // success, so after a failure it still stands on the code byte.
    const int size = (int)sizeof(T) * count;
    if (x.n - x.at < 1 + size)
        return -1;
    if (x.d[x.at] != code)
        return -2;
    // Copied bytewise because the values follow a single code byte and so need not be aligned for
    // T.
    std::memcpy(out, x.d + x.at + 1, (size_t)size);
    x.at += 1 + size;
    return 0;
}

int ReadAmeShort(AmeData& x, int* v)
{
    // The 16-bit value is sign-extended, and a failed read leaves 0 in v. The range checks on
    // counts and operations therefore have to reject negative numbers too.
    int16_t s = 0;
    const int rc = ReadAmeItem(x, 0x46, &s, 1);
    *v = s;
    return rc;
}

int ReadAmeLong(AmeData& x, int32_t* v)
{
    return ReadAmeItem(x, 0x47, v, 1);
}

int ReadAmeReal(AmeData& x, double* v)
{
    return ReadAmeItem(x, 0x28, v, 1);
}

int ReadAmePoint(AmeData& x, double* p)
{
    return ReadAmeItem(x, 0x0A, p, 3);
}

int ReadAmeHandle(AmeData& x, unsigned char* h)
{
    return ReadAmeItem(x, 0x05, h, 8);
}

// Reads the node's values after its type word: 0, or a failure.
int ReadAmeValues(AmeData& x, AmeNode& node)
{
    double P[3] = {0, 0, 0};
    int rc = 0;
    switch (node.kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 10:
        rc = ReadAmePoint(x, P);
        node.a = P[0];
        node.b = P[1];
        node.c = P[2];
        return rc;
    case 5:
    case 6:
        if ((rc = ReadAmeShort(x, &node.sub_type)) != 0)
            return rc;
        if (node.sub_type != 0 && node.sub_type != 1)
            return -3;
        for (auto& point : node.points)
            if ((rc = ReadAmePoint(x, point)) != 0)
                return rc;
        return 0;
    case 7:
        if ((rc = ReadAmeShort(x, &node.operation)) != 0)
            return rc;
        if (node.operation < 0 || node.operation > 2)
            return -3;
        if ((rc = ReadAmeHandle(x, node.handles[0])) != 0)
            return rc;
        return ReadAmeHandle(x, node.handles[1]);
    case 8:
    case 9: {
        int n = 0;
        if ((rc = ReadAmeShort(x, &n)) != 0)
            return rc;
        // Revolution and SlabProfile read the first point without testing the count, so this
        // minimum is also what keeps those accesses inside the profile.
        if (n < 3)
            return -3;
        if ((rc = ReadAmeReal(x, &node.a)) != 0)
            return rc;
        // Kind 8 stores a second real before its points. It has to be read here even though the
        // slab export takes just the height from a, because the cursor would otherwise stand on
        // the wrong item.
        if (node.kind == 8 && (rc = ReadAmeReal(x, &node.b)) != 0)
            return rc;
        // No more points than the data can hold.
        if ((int64_t)n * 25 > x.n - x.at)
            return -1;
        node.profile = static_cast<double(*)[3]>(std::calloc((size_t)n, sizeof(double[3])));
        if (!node.profile)
            return HR_OUT_OF_MEMORY;
        node.point_count = n;
        for (int i = 0; i < n; i++)
            if ((rc = ReadAmePoint(x, node.profile[i])) != 0)
                return rc;
        return 0;
    }
    default: return -3;
    }
}

// The unit vector of V into out; a vector of length within 2^-26 of 1 is
// copied unchanged.
bool UnitAxis(const double* V, double* out)
{
    const double l = HR_LengthVector(3, V);
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(l > 0) || !std::isfinite(l))
        return false;
    const double s = std::fabs(l - 1) <= kEps26 ? 1 : 1 / l;
    for (int k = 0; k < 3; k++) out[k] = V[k] * s;
    return true;
}

// The placement of a fillet or chamfer: its two unit axis vectors and
// their cross product as the columns; a zero placement when they do not
// make a frame.
void AxisPlacement(const double* axis0, const double* axis1, HR_Xform xform)
{
    std::memset(xform, 0, sizeof(HR_Xform));
    double u[3], v[3], w[3], s = 0;
    if (!UnitAxis(axis0, u) || !UnitAxis(axis1, v))
        return;
    HR_CrossProduct(u, v, w, &s);
    // u and v have unit length, so s is the sine of the angle between them and parallel axes end
    // here with the placement still zero. Axes that are merely oblique are accepted: u and v are
    // stored as given, and just the third column is normalised.
    if (!(s > kEps26))
        return;
    for (int r = 0; r < 3; r++) {
        xform[4 * r + 0] = u[r];
        xform[4 * r + 1] = v[r];
        xform[4 * r + 2] = w[r] / s;
    }
    xform[15] = 1;
}

// The sweep of a fillet or chamfer (a length, or degrees turned into
// radians when revolved), square end cuts and the placement of its axes.
template <typename Swept>
void SetSweep(const AmeNode& node, bool revolved, Swept* p)
{
    p->revolve = revolved ? 1 : 0;
    // The third value of the first point is the sweep in both node kinds. A revolved value of 90
    // becomes pi/2, while a straight one is kept as a signed length.
    p->sweep = revolved ? node.points[0][2] * kPi / 180 : node.points[0][2];
    p->cuts.start_normal[2] = -1;
    p->cuts.end_normal[2] = 1;
    AxisPlacement(node.points[2], node.points[3], p->xform);
}

// A chain of lines and arcs in the x-y plane as one rational quadratic
// curve (z = 0): a profile point whose z is exactly 1 marks an arc
// through it and its neighbours.
bool ProfileCurve(const double (*P)[3], int n, DwgExport* r, HR_Nurb* out)
{
    // Control points are homogeneous, four doubles each with x and y already multiplied by the
    // weight. Starting from one point and two knots, each segment adds as many knots as control
    // points. That keeps the knot count at the control point count plus one, as order 3 requires:
    // two lines give 5 points and 6 knots.
    std::vector<double> cv, knot = {0, 0};
    auto add = [&](double x, double y, double w) { cv.insert(cv.end(), {x * w, y * w, 0, w}); };
    add(P[0][0], P[0][1], 1);
    double s = 0;
    for (int i = 0; i + 1 < n;) {
        const double* A = P[i];
        if (P[i + 1][2] == 1.0 && i + 2 < n) {
            const double* M = P[i + 1];
            const double* B = P[i + 2];
            double C[3] = {0, 0, 0};
            // Cleared first, because FreeDwgNurbArrays below also runs when no arc was built.
            HR_Nurb a = {};
            bool ok = HR_CircleThrough3Points(A, M, B, C) >= 0;
            if (ok) {
                const double radius = std::hypot(A[0] - C[0], A[1] - C[1]);
                const double a0 = std::atan2(A[1] - C[1], A[0] - C[0]);
                // Both angles are measured from the start point and brought up to 0 or more, so
                // comparing them tells which way the arc runs. With the end at 90 degrees and the
                // middle at 180, the middle comes later, so the arc runs clockwise through 360 -
                // 90 = 270 degrees.
                double am = std::atan2(M[1] - C[1], M[0] - C[0]) - a0;
                double a1 = std::atan2(B[1] - C[1], B[0] - C[0]) - a0;
                while (am < 0) am += 2 * kPi;
                while (a1 < 0) a1 += 2 * kPi;
                // Counter-clockwise when the middle comes first.
                const double sweep = am < a1 ? a1 : 2 * kPi - a1;
                const double normal[3] = {0, 0, am < a1 ? 1.0 : -1.0};
                const double S[3] = {A[0], A[1], 0}, Mz[3] = {M[0], M[1], 0}, E[3] = {B[0], B[1], 0};
                ok = HR_Quadratic3dNurbArc(3, normal, C, radius, S, Mz, E, sweep, &a) == 0;
                if (ok) {
                    const double L = radius * sweep;
                    const int m = a.cv_count;
                    // The arc's first control point is the end of the chain so far, so copying
                    // starts at the second one.
                    for (int j = 1; j < m; j++) cv.insert(cv.end(), a.cv + 4 * j, a.cv + 4 * j + 4);
                    for (int j = 2; j < m - 1; j += 2) {
                        // The arc's interior knots are rescaled to its length and shifted by the
                        // length already covered, so the parameter grows with distance along the
                        // whole chain. An arc of 5 control points has one interior pair, at index
                        // 2.
                        const double t = s + (a.knot[j] - a.knot[0]) / (a.knot[m] - a.knot[0]) * L;
                        knot.insert(knot.end(), {t, t});
                    }
                    s += L;
                    knot.insert(knot.end(), {s, s});
                }
            }
            FreeDwgNurbArrays(&a);
            if (ok) {
                i += 2;
                continue;
            }
        }
        // Reached for plain points, for a marker with no point after it, and when no arc could be
        // built. The marker then acts as an ordinary corner. A line is written as a quadratic with
        // its midpoint as the middle control point.
        const double* B = P[i + 1];
        add((A[0] + B[0]) / 2, (A[1] + B[1]) / 2, 1);
        add(B[0], B[1], 1);
        s += std::hypot(B[0] - A[0], B[1] - A[1]);
        knot.insert(knot.end(), {s, s});
        i++;
    }
    const int count = (int)(cv.size() / 4);
    if (count < 3 || !(s > 0))
        return false;
    void* c = nullptr;
    void* k = nullptr;
    if (AllocExport(r, cv.size() * sizeof(double), &c) != 0 ||
        AllocExport(r, knot.size() * sizeof(double), &k) != 0)
        return false;
    std::memcpy(c, cv.data(), cv.size() * sizeof(double));
    std::memcpy(k, knot.data(), knot.size() * sizeof(double));
    *out = HR_Nurb{3, 1, 3, count, static_cast<double*>(c), static_cast<double*>(k)};
    return true;
}

// The slab's profile as HR_Slab segments: lines, and arcs of four points
// (start, centre, a point on the arc, end); closed back to its first point.
int SlabProfile(const AmeNode& node, DwgExport* r)
{
    const int n = node.point_count;
    const double(*P)[3] = node.profile;
    // Consecutive segments share their end points: a line adds one point and an arc adds three.
    // Four plain corners of a square give 5 points, the first repeated at the end, and 4 flags of
    // 0.
    std::vector<double> pts = {P[0][0], P[0][1]};
    std::vector<unsigned char> flags;
    for (int i = 0; i < n;) {
        const double* A = P[i];
        const bool last = i + 1 >= n;
        const double* B = last ? P[0] : P[i + 1];
        if (!last && B[2] == 1.0) {
            // Unlike the revolved profile, the slab's is closed, so a marker in the last place
            // takes the first point as the end of its arc. The index then reaches n and no closing
            // line is added.
            const double* E = i + 2 < n ? P[i + 2] : P[0];
            double C[3] = {0, 0, 0};
            if (HR_CircleThrough3Points(A, B, E, C) >= 0) {
                pts.insert(pts.end(), {C[0], C[1], B[0], B[1], E[0], E[1]});
                flags.push_back(1);
                i += 2;
                continue;
            }
        }
        // A profile that already repeats its first point at the end needs no closing line, and a
        // zero-length segment is left out.
        if (last && std::hypot(B[0] - A[0], B[1] - A[1]) == 0)
            break;
        pts.insert(pts.end(), {B[0], B[1]});
        flags.push_back(0);
        i++;
    }
    void* p = nullptr;
    void* f = nullptr;
    if (AllocExport(r, pts.size() * sizeof(double), &p) != 0 || AllocExport(r, flags.size(), &f) != 0)
        return HR_OUT_OF_MEMORY;
    std::memcpy(p, pts.data(), pts.size() * sizeof(double));
    std::memcpy(f, flags.data(), flags.size());
    r->slab.points = static_cast<const double*>(p);
    r->slab.arc_flags = static_cast<const unsigned char*>(f);
    r->slab.point_count = (int32_t)(pts.size() / 2);
    r->slab.segment_count = (int32_t)flags.size();
    return 0;
}

int Revolution(const AmeNode& node, DwgExport* r)
{
    HR_Nurb profile;
    if (!ProfileCurve(node.profile, node.point_count, r, &profile))
        return -1;
    double angle = node.a * kPi / 180;
    // Zero degrees and a turn of 360 in either direction are all passed on as angle 0.
    if (std::fabs(node.a) < kEps26 || std::fabs(std::fabs(node.a) - 360) < kEps26)
        angle = 0;  // the full turn
    HR_ProfileInput in = {};
    in.Point1[1] = 1;
    in.angle0 = 0;
    in.angle1 = angle;
    in.pProfileNurb = &profile;
    HR_NurbSrf s = {};
    const int rc = HR_RevolveNurb(&in, &s);
    // Handed over before the result is tested, so whatever arrays a failed call left in s are
    // released with the record.
    OwnExportSurface(r, &s);
    if (rc != 0)
        return -1;
    r->kind = DWGX_REVOLUTION;
    r->srf = s;
    return 0;
}

}  // namespace

int AllocExport(DwgExport* r, size_t bytes, void** out)
{
    *out = bytes ? std::calloc(1, bytes) : nullptr;
    // OwnExportArray frees the block itself when it fails, so here the pointer is just cleared. A
    // request for zero bytes is treated as a failure too.
    if (!*out || OwnExportArray(r, *out) != 0) {
        *out = nullptr;
        Report(__LINE__, "AllocExport: out of memory");
        return HR_OUT_OF_MEMORY;
    }
    return 0;
}

int ExportAMEFillet(const AmeNode* node, DwgExport* r)
{
    const int type = node->sub_type;
    if (type != 0 && type != 1) {
        Report(__LINE__, "ExportAMEFillet: unknown \"type\" (not 0 or 1)");
        return -1;
    }
    const bool revolved = type == 1;
    // The first point holds the radius, the signed angle theta between the two edges in radians,
    // and the sweep. For a revolved fillet the second point holds the corner's distance from the
    // axis and a starting rotation in radians.
    const double radius = node->points[0][0];
    const double theta = node->points[0][1];
    if (!(radius > kEps26)) {
        Report(__LINE__, "ExportAMEFillet: \"radius\" <= 0");
        return -2;
    }
    if (!(std::fabs(theta) > kEps26)) {
        Report(__LINE__, "ExportAMEFillet: \"theta\" = 0");
        return -3;
    }
    if (!(std::fabs(theta) < kPi)) {
        Report(__LINE__, "ExportAMEFillet: \"theta\" >= pi");
        return -4;
    }
    const double o = revolved ? node->points[1][0] : 0;
    const double rotation = revolved ? node->points[1][1] : 0;
    HR_Fillet& f = r->fillet;
    SetSweep(*node, revolved, &f);
    f.corner[0] = o;
    // The profile in the plane of x and y (straight) or x and z (revolved).
    const int ax = revolved ? 2 : 1;
    const double half = std::fabs(theta) / 2;
    const double s = theta < 0 ? -1 : 1;
    // d is the distance from the corner to the two tangent points and e the distance to the arc
    // along the bisector. Both branches are equal by the complementary angle identities. For
    // radius 1 and theta pi/2, d is 1 and e about 0.414, which puts the centre at (1, 1), the
    // tangent points at (1, 0) and (0, 1) and the arc's middle near (0.293, 0.293).
    const double d = half > kPi / 4 ? radius * std::tan(kPi / 2 - half) : radius / std::tan(half);
    const double e = half > kPi / 4 ? radius / std::cos(kPi / 2 - half) - radius : radius / std::sin(half) - radius;
    double C[3] = {o + d, 0, 0}, T0[3] = {o + d, 0, 0}, T1[3] = {o + d * std::cos(theta), 0, 0},
           M[3] = {o + e * std::cos(theta / 2), 0, 0};
    C[ax] = s * radius;
    T1[ax] = d * std::sin(theta);
    M[ax] = e * std::sin(theta / 2);
    if (revolved && std::fabs(rotation) > kEps26 && std::fabs(rotation - 2 * kPi) > kEps26) {
        // Turned by the rotation about (0, 0, -1) through (o, 0, 0).
        const double c = std::cos(-rotation), sn = std::sin(-rotation);
        for (double* P : {C, T0, T1, M}) {
            const double x = P[0] - o, y = P[1];
            P[0] = o + c * x - sn * y;
            P[1] = sn * x + c * y;
        }
    }
    // Choosing the start by the sign of theta gives the arc the same sense for either sign: before
    // any rotation its normal is +z when straight and +y when revolved.
    const bool from_first = (revolved && theta >= 0) || (!revolved && theta < 0);
    const double* S = from_first ? T0 : T1;
    const double* E = from_first ? T1 : T0;
    double normal[3];
    {
        double u[3], v[3];
        for (int k = 0; k < 3; k++) u[k] = S[k] - C[k], v[k] = E[k] - C[k];
        double len = 0;
        HR_CrossProduct(u, v, normal, &len);
    }
    HR_Nurb arc = {};
    // The arc covers pi - |theta|, because the radii to the tangent points are perpendicular to
    // the edges. Edges 60 degrees apart give an arc of 120.
    if (HR_UnitVector(3, normal, normal) != 0 ||
        HR_Quadratic3dNurbArc(3, normal, C, radius, S, M, E, kPi - std::fabs(theta), &arc) != 0) {
        FreeDwgNurbArrays(&arc);
        Report(__LINE__, "ExportAMEFillet: Unable to create profile arc");
        return -5;
    }
    OwnExportCurve(r, &arc);
    if (!revolved && f.sweep < 0)
        HR_ReverseNurb(&arc);
    f.profile = arc;
    r->kind = DWGX_FILLET;
    return 0;
}

int ExportAmeChamfer(const AmeNode* node, DwgExport* r)
{
    const int type = node->sub_type;
    if (type != 0 && type != 1)
        return HR_ILLEGAL_INPUT;
    const bool revolved = type == 1;
    // First point: the two lengths and the sweep (length, or degrees when
    // revolved); second: the two angles and the radius of a revolved one;
    // third and fourth: the axis vectors.
    const double d1 = node->points[0][0], d2 = node->points[0][1];
    // Just the difference of the two angles matters: the first leg is laid along x and the second
    // turned from it.
    const double angle = node->points[1][1] - node->points[1][0];
    const double offset = revolved ? node->points[1][2] : 0;
    HR_Chamfer& c = r->chamfer;
    SetSweep(*node, revolved, &c);
    const int ax = revolved ? 2 : 1;
    double P[3][3] = {};
    P[1][0] = d1;
    P[2][0] = d2 * std::cos(angle);
    P[2][ax] = d2 * std::sin(angle);
    for (auto& p : P) p[0] += offset;
    const double area = ((P[1][0] - P[0][0]) * (P[2][ax] - P[0][ax]) -
                         (P[2][0] - P[0][0]) * (P[1][ax] - P[0][ax])) / 2;
    if (!(std::fabs(area) > kEps52)) {
        Report(__LINE__, "Chamfer triangle profile has area <= HR_EPSILON");
        return HR_ILLEGAL_INPUT;
    }
    // The triangle is stored with positive area. Lengths 2 and 1 with an angle of -pi/2 give area
    // -1, so the last two corners are exchanged and it becomes 1.
    if (area < 0)
        std::swap(P[1], P[2]);
    std::memcpy(c.point, P, sizeof P);
    r->kind = DWGX_CHAMFER;
    return 0;
}

int ExportAmeNode(DwgConverter*, AmeNode* node, DwgExport* r)
{
    const double a = std::fabs(node->a), b = std::fabs(node->b), c = std::fabs(node->c);
    switch (node->kind) {
    case 0: {
        r->kind = DWGX_BLOCK;
        // Corners 0 to 3 go round the base and 4 to 7 repeat them in the same order at height c.
        const double base[4][3] = {{0, 0, 0}, {a, 0, 0}, {a, b, 0}, {0, b, 0}};
        for (int i = 0; i < 4; i++) {
            std::memcpy(r->block.corner[i], base[i], sizeof base[i]);
            std::memcpy(r->block.corner[4 + i], base[i], sizeof base[i]);
            r->block.corner[4 + i][2] = c;
        }
        return 0;
    }
    case 1:
    case 2: {
        double ra = node->a, rb = node->b;
        // Radii that differ by rounding alone are made equal, so a circular section stays exactly
        // circular.
        if (std::fabs(rb - ra) <= std::fabs(ra) * kEps26)
            rb = ra;
        r->kind = DWGX_FRUSTRUM;
        HR_Frustrum& f = r->frustrum;
        f.height = c;
        // Kind 1 tapers to a point at end 0, while kind 2 has the same section at both ends.
        f.rx[0] = node->kind == 1 ? 0 : ra;
        f.ry[0] = node->kind == 1 ? 0 : rb;
        f.rx[1] = ra;
        f.ry[1] = rb;
        return 0;
    }
    case 3:
        r->kind = DWGX_SPHERE;
        r->sphere.radius = node->a;
        return 0;
    case 4:
        r->kind = DWGX_TORUS;
        r->torus.maj_radius = node->a;
        r->torus.min_radius = node->b;
        return 0;
    case 5: return ExportAMEFillet(node, r);
    case 6: return ExportAmeChamfer(node, r);
    case 7: {
        // Maps the stored operation to the record's numbering: 0 is a difference, 1 an
        // intersection and 2 a union.
        static const int operations[3] = {1, 3, 2};
        r->kind = DWGX_BOOLEAN;
        r->boolean.operation = node->operation >= 0 && node->operation <= 2 ? operations[node->operation] : 0;
        DwgHandleText(node->handles[0], r->boolean.operand[0]);
        DwgHandleText(node->handles[1], r->boolean.operand[1]);
        return 0;
    }
    case 8: {
        r->kind = DWGX_SLAB;
        r->slab.height = a;
        return SlabProfile(*node, r);
    }
    case 9: return Revolution(*node, r);
    case 10: {
        r->kind = DWGX_WEDGE;
        // A right triangle in the y-z plane, repeated at x = a for the other three corners.
        const double base[3][3] = {{0, 0, 0}, {0, b, 0}, {0, 0, c}};
        for (int i = 0; i < 3; i++) {
            std::memcpy(r->wedge.corner[i], base[i], sizeof base[i]);
            std::memcpy(r->wedge.corner[3 + i], base[i], sizeof base[i]);
            r->wedge.corner[3 + i][0] = a;
        }
        return 0;
    }
    default: return -3;
    }
}

// Returns 0 with a filled record, a negative value when there is too little data or the kind is 11
// or more, and 1 when reading or exporting failed. In that last case the record is emptied and its
// kind set to DWGX_NOTHING.
int ConvertAmeSolid(DwgConverter* cv, const DwgEntity* e, int position, DwgExport* r)
{
    AmeData x = {e->extended_data, e->extended_data ? e->extended_data_length : 0, position};
    if (x.at < 0 || x.n - x.at <= 2)
        return -1;
    x.at += 2;
    AmeNode node;
    // The cleared profile pointer lets the free below run even when reading stopped before a
    // profile was allocated.
    std::memset(&node, 0, sizeof node);
    int s0 = 0, type = 0, s1 = 0;
    int32_t l0 = 0;
    int rc = ReadAmeShort(x, &s0);
    if (rc == 0) rc = ReadAmeLong(x, &l0);
    if (rc == 0) rc = ReadAmeShort(x, &type);
    if (rc == 0) {
        node.kind = type & 15;
        // The cast to unsigned keeps the sign of the type word out of the flags. A type word of
        // 0x0127 gives kind 7 and flags 0x12.
        node.flags = (int)((uint16_t)type >> 4);
        if (node.kind >= 11)
            return -3;
        rc = ReadAmeShort(x, &s1);
    }
    if (rc == 0)
        rc = ReadAmeValues(x, node);
    if (rc == 0)
        rc = ExportAmeNode(cv, &node, r);
    std::free(node.profile);
    if (rc != 0) {
        FreeExportArrays(r);
        r->kind = DWGX_NOTHING;
        return 1;
    }
    return 0;
}
