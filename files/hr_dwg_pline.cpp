// hr_dwg_pline.cpp: the DWG converter's polylines: a POLYLINE, its
// VERTEX entities and the SEQEND become one record: a curve (straight
// segments, arcs from bulges, or the spline its fit type names), a surface
// when it has widths or a thickness, a bilinear surface for a polygon
// mesh, or a MESH record for a polyface mesh.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/hr_dwg.h"

namespace {

// Turns a stream of entities into one export record by a small state machine kept in cv->pline.
// StartPolyline resets that state and installs CollectPolylineEntity as the reader's callback,
// which fills the vertex and face arrays until FinishPolyline builds and exports the record and
// puts ConvertDwgEntity back. In between, PolylineCurve picks a curve builder, and CurveToSurface
// decides whether the curve stays a curve or becomes an extrusion or a ribbon. The transform
// pushed at the start must be popped exactly once, by FinishPolyline or AbandonPolyline. The
// arrays grow by the step below and are reused from one polyline to the next.
const int kGrowStep = 512;

void Report(int line, const char* message)
{
    HR_ReportError("hr_dwg", line, message);
}

// Makes room for one more vertex. Vertices, bulges and widths are parallel arrays under one
// capacity, so they have to grow together. Returns 0 or the error of the first call that failed.
int GrowVertices(DwgPolylineState& p)
{
    if (p.vertex_count < p.vertex_capacity)
        return 0;
    // Keeps the capacity far from int overflow when the step is added.
    if (p.vertex_capacity > (1 << 24))
        return HR_OUT_OF_MEMORY;
    const int n = p.vertex_capacity + kGrowStep;
    void* v = p.vertices;
    void* b = p.bulges;
    void* w = p.widths;
    int rc = Grow_Array(&v, n, (int)sizeof(double[3]));
    // Stored back even when the call failed, so the state holds whatever pointer Grow_Array left.
    // The same goes for the two arrays below.
    p.vertices = static_cast<double(*)[3]>(v);
    if (rc == 0) rc = Grow_Array(&b, n, (int)sizeof(double));
    p.bulges = static_cast<double*>(b);
    if (rc == 0) rc = Grow_Array(&w, n, (int)sizeof(double[2]));
    p.widths = static_cast<double(*)[2]>(w);
    // The capacity moves only once all three arrays have grown; after a partial failure the old,
    // smaller limit still holds for each of them.
    if (rc == 0)
        p.vertex_capacity = n;
    return rc;
}

// A surface record of order 2 in direction 0 with `rows` rows over the
// curve: its arrays allocated and owned by the record.
int NewRowSurface(DwgExport* r, const HR_Nurb* c, int rows, HR_NurbSrf* s)
{
    // A rational control point carries its weight as one extra double.
    const int cvdim = c->dim + c->is_rat;
    *s = HR_NurbSrf{};
    s->dim = c->dim;
    s->is_rat = c->is_rat;
    s->order[0] = 2;
    s->order[1] = c->order;
    s->cv_count[0] = rows;
    s->cv_count[1] = c->cv_count;
    s->cv = static_cast<double*>(std::calloc((size_t)rows * (size_t)c->cv_count * (size_t)cvdim, sizeof(double)));
    s->knot[0] = static_cast<double*>(std::calloc((size_t)rows, sizeof(double)));
    // Knot vectors here have order + cv_count - 2 entries, without the extra end knots some
    // libraries use. For order 2 that equals the row count, hence the size of knot[0], which stays
    // zero for the caller to fill.
    const int nk = c->order + c->cv_count - 2;
    s->knot[1] = static_cast<double*>(std::calloc((size_t)nk, sizeof(double)));
    const bool ok = s->cv && s->knot[0] && s->knot[1];
    // Handed over before the check, so that a partial allocation is released with the record.
    OwnExportSurface(r, s);
    if (!ok)
        return HR_OUT_OF_MEMORY;
    std::memcpy(s->knot[1], c->knot, sizeof(double) * (size_t)nk);
    return 0;
}

// Left offset direction of each control point of a planar curve, scaled
// so that the offset keeps the half width from both neighbouring
// segments.
void OffsetDirections(const HR_Nurb* c, std::vector<double>& dir)
{
    const int n = c->cv_count;
    const int cvdim = c->dim + c->is_rat;
    std::vector<double> P((size_t)n * 2);
    for (int i = 0; i < n; i++) {
        const double* v = c->cv + (size_t)i * cvdim;
        // Back to Euclidean coordinates; a zero weight is taken as 1 to avoid the division.
        const double w = c->is_rat && v[c->dim] != 0 ? v[c->dim] : 1;
        P[2 * i] = v[0] / w;
        P[2 * i + 1] = v[1] / w;
    }
    // Exact comparison is enough for a polygon, because PolygonCurve closes it by repeating the
    // very same first point.
    const bool closed = n > 2 && P[0] == P[2 * (n - 1)] && P[1] == P[2 * (n - 1) + 1];
    // Unit left normals of the segments; a zero segment takes its neighbour's.
    std::vector<double> N((size_t)std::max(n - 1, 1) * 2, 0.0);
    double last[2] = {0, 0};
    bool have = false;
    for (int i = 0; i + 1 < n; i++) {
        const double dx = P[2 * i + 2] - P[2 * i], dy = P[2 * i + 3] - P[2 * i + 1];
        const double l = std::hypot(dx, dy);
        if (l > 0) {
            last[0] = -dy / l;
            last[1] = dx / l;
            // The first segment with a length also fills in the zero segments before it; later
            // zero segments simply reuse the last normal. If no segment has a length, the
            // directions all end up zero.
            if (!have)
                for (int k = 0; k < i; k++) N[2 * k] = last[0], N[2 * k + 1] = last[1];
            have = true;
        }
        N[2 * i] = last[0];
        N[2 * i + 1] = last[1];
    }
    dir.assign((size_t)n * 2, 0.0);
    for (int i = 0; i < n; i++) {
        const double* a = nullptr;
        const double* b = nullptr;
        if (i > 0) a = &N[2 * (i - 1)];
        if (i + 1 < n) b = &N[2 * i];
        // On a closed curve the two coincident end points see both the last and the first segment,
        // so they get the same direction and the ribbon meets itself at the seam.
        if (closed && i == 0) a = &N[2 * (n - 2)];
        if (closed && i == n - 1) b = &N[0];
        double m[2];
        if (a && b) {
            m[0] = a[0] + b[0];
            m[1] = a[1] + b[1];
            const double l = std::hypot(m[0], m[1]);
            // The sum of two unit normals has length 2 cos(half the turn). Dividing by that length
            // and again by the cosine gives a mitre of length 1/cos. For a right-angled turn with
            // normals (0,1) and (-1,0), the sum (-1,1) has length 1.414 and cosine 0.707, so the
            // direction stays (-1,1), at distance 1 from both segments.
            const double cosine = l / 2;  // of half the turn
            if (l > 1e-12 && cosine > 1e-3) {
                m[0] /= l * cosine;
                m[1] /= l * cosine;
            } else {
                // Near a full reversal the mitre would grow without limit, so the following
                // segment's normal is used alone.
                m[0] = b[0];
                m[1] = b[1];
            }
        } else {
            const double* s = a ? a : b;
            m[0] = s ? s[0] : 0;
            m[1] = s ? s[1] : 0;
        }
        dir[2 * i] = m[0];
        dir[2 * i + 1] = m[1];
    }
}

// Writes the curve's vertex i moved by (dx, dy, dz) (in Euclidean terms)
// into out.
void MovedVertex(const HR_Nurb* c, int i, double dx, double dy, double dz, double* out)
{
    const int cvdim = c->dim + c->is_rat;
    const double* v = c->cv + (size_t)i * cvdim;
    const double w = c->is_rat ? v[c->dim] : 1;
    const double d[3] = {dx, dy, dz};
    // Coordinates are stored multiplied by the weight, so the shift must be too: with w = 0.5, a
    // move of 2 adds 1 to the stored value. Dimensions past the third are copied unmoved.
    for (int k = 0; k < c->dim; k++) out[k] = v[k] + (k < 3 ? d[k] * w : 0);
    if (c->is_rat)
        out[c->dim] = w;
}

// Clamped uniform knots 0, 1, 2 ... with the end knots repeated.
void ClampedKnots(int order, int cv_count, double* knot)
{
    const int nk = order + cv_count - 2;
    for (int i = 0; i < nk; i++)
        knot[i] = std::clamp(i - (order - 2), 0, cv_count - order + 1);
}

// A curve under construction. After Finish, nurb points into the vectors below without owning
// anything, so they must not be resized afterwards and the object must outlive any use of nurb.
struct Curve {
    HR_Nurb nurb = {};
    std::vector<double> cv, knot, widths;  // widths per control point
};

// Derives the control point count from the number of doubles, so dim and is_rat have to be set
// first: 36 doubles at dim 3 with weights make 9 points.
void Finish(Curve& c)
{
    c.nurb.cv = c.cv.data();
    c.nurb.knot = c.knot.data();
    c.nurb.cv_count = (int)(c.cv.size() / (size_t)(c.nurb.dim + c.nurb.is_rat));
}

// The degree-1 curve through the vertices: false when fewer than 2 points.
bool PolygonCurve(DwgConverter* cv, int n, const double (*V)[3], const double (*W)[2], bool closed,
                  Curve& c)
{
    const double t2 = cv->tolerance * cv->tolerance;
    std::vector<int> taken;
    // Each vertex is compared with the last one kept, not with its direct predecessor, so a run of
    // tiny steps collapses until it has moved beyond the tolerance.
    for (int i = 0; i < n; i++)
        if (taken.empty() || !HR_IsNearPoint(3, V[i], V[taken.back()], t2))
            taken.push_back(i);
    // Two distinct points are not closed, since that would only run back over the same line.
    if (closed && taken.size() > 2)
        taken.push_back(taken[0]);
    if (taken.size() < 2)
        return false;
    c.nurb.dim = 3;
    c.nurb.order = 2;
    double s = 0;
    for (size_t k = 0; k < taken.size(); k++) {
        const double* P = V[taken[k]];
        // The knots are the running chord length: (0,0,0), (3,0,0), (3,4,0) get 0, 3, 7.
        if (k > 0)
            s += HR_Distance(3, V[taken[k - 1]], P);
        c.cv.insert(c.cv.end(), P, P + 3);
        c.knot.push_back(s);
        c.widths.push_back(W ? W[taken[k]][1] : 0);
    }
    Finish(c);
    return true;
}

// The rational quadratic through the straight and bulged segments: false
// when fewer than 3 control points result.
bool BulgeCurve(DwgConverter* cv, int n, const double (*V)[3], const double* B, double (*W)[2],
                bool closed, bool* widths_ok, Curve& c)
{
    const double tol = cv->tolerance;
    c.nurb.dim = 3;
    c.nurb.is_rat = 1;
    c.nurb.order = 3;
    auto add = [&](const double* P, double w, double width) {
        c.cv.insert(c.cv.end(), {P[0] * w, P[1] * w, P[2] * w, w});
        c.widths.push_back(width);
    };
    add(V[0], 1, W ? W[0][1] : 0);
    // Order 3 needs each end knot twice. From here on every segment appends as many knots as
    // control points, which keeps the knot count at cv_count + 1; the return statement checks
    // this.
    c.knot = {0, 0};
    double s = 0;
    // A closed polyline has one more segment, from the last vertex back to the first, shaped by
    // the last vertex's bulge.
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; i++) {
        const double* P0 = V[i];
        const double* P1 = V[(i + 1) % n];
        const double w0 = W ? W[i][1] : 0;
        const double w1 = W ? W[(i + 1) % n][1] : 0;
        DwgBulgeArc arc;
        // The nearness test is in the plane only, because a bulge needs a chord in x and y.
        bool straight = B[i] == 0 || HR_IsNearPoint(2, P0, P1, tol * tol);
        HR_Nurb a = {};
        if (!straight) {
            BulgeToArc(P0, P1, B[i], &arc);
            // Arcs with a radius or length within the tolerance become straight. Written with
            // negated comparisons so that a NaN also ends up here.
            straight = !(arc.radius > tol) || !(arc.radius * std::fabs(arc.angle) > tol);
        }
        if (!straight) {
            const double start = std::atan2(P0[1] - arc.center[1], P0[0] - arc.center[0]);
            const double mid_angle = start + arc.angle / 2;
            double M[3] = {arc.center[0] + arc.radius * std::cos(mid_angle),
                           arc.center[1] + arc.radius * std::sin(mid_angle), P0[2]};
            // A negative bulge runs clockwise. Flipping the normal lets the arc be built with a
            // positive angle in either case.
            const double normal[3] = {0, 0, arc.angle < 0 ? -1.0 : 1.0};
            // The arc is planar, so its centre, middle and end all take the z of the start point.
            double E[3] = {P1[0], P1[1], P0[2]};
            double C[3] = {arc.center[0], arc.center[1], P0[2]};
            if (HR_Quadratic3dNurbArc(3, normal, C, arc.radius, P0, M, E, std::fabs(arc.angle), &a) != 0)
                straight = true;
        }
        if (straight) {
            // Covers an arc call that failed; for a segment that was straight from the start, the
            // zeroed struct is passed.
            FreeDwgNurbArrays(&a);
            const double L = HR_Distance(3, P0, P1);
            double M[3];
            // A line as a quadratic with its middle control point at the midpoint and all weights
            // 1, which is traversed at constant speed. Its double end knot lets the next segment
            // leave at a corner.
            for (int k = 0; k < 3; k++) M[k] = (P0[k] + P1[k]) / 2;
            add(M, 1, (w0 + w1) / 2);
            add(P1, 1, w1);
            s += L;
            c.knot.insert(c.knot.end(), {s, s});
            continue;
        }
        // A half width beyond the radius would push the inner edge past the arc's centre, so the
        // widths are given up for the whole polyline; the curve itself is still completed.
        if (W && (arc.radius < w0 / 2 || arc.radius < w1 / 2))
            *widths_ok = false;
        const double L = arc.radius * std::fabs(arc.angle);
        const int m = a.cv_count;
        const double k0 = a.knot[0], k1 = a.knot[a.order + m - 3];
        // Starts at 1 because the arc's first point is the previous segment's end and is already
        // in the curve.
        for (int j = 1; j < m; j++) {
            const double* v = a.cv + (size_t)j * 4;
            const double f = (double)j / (m - 1);
            c.cv.insert(c.cv.end(), v, v + 4);
            c.widths.push_back(w0 + (w1 - w0) * f);
        }
        // Maps the arc's inner double knots from its own range onto its length in the whole curve.
        // With 5 control points there is one such pair, at j = 2; halfway along an arc of length
        // 10 that starts at s = 4, it becomes 9.
        for (int j = 2; j < m - 1; j += 2) {
            const double t = s + (k1 > k0 ? (a.knot[j] - k0) / (k1 - k0) * L : L * j / (m - 1));
            c.knot.insert(c.knot.end(), {t, t});
        }
        s += L;
        c.knot.insert(c.knot.end(), {s, s});
        FreeDwgNurbArrays(&a);
    }
    Finish(c);
    return c.nurb.cv_count >= 3 && (int)c.knot.size() == c.nurb.cv_count + 1;
}

// The B-spline of the frame control points (fit types 5 and 6) or the
// Bezier (8): false when too few points.
bool FitCurve(int fit, int n, const double (*V)[3], bool closed, Curve& c)
{
    c.nurb.dim = 3;
    // Type 8 takes every point into a single Bezier span, so its order is the number of points.
    const int order = fit == 5 ? 3 : fit == 6 ? 4 : n;
    if (n < 2 || order < 2 || n < order)
        return false;
    c.nurb.order = order;
    for (int i = 0; i < n; i++) c.cv.insert(c.cv.end(), V[i], V[i] + 3);
    if (fit == 8) {
        c.knot.assign((size_t)(order - 1), 0.0);
        c.knot.insert(c.knot.end(), (size_t)(order - 1), 1.0);
    } else {
        const bool periodic = closed && order >= 3;
        // A closed spline repeats its first order - 1 control points so that the ends join
        // smoothly: 6 frame points at order 4 become 9.
        if (periodic)
            for (int i = 0; i < order - 1; i++) c.cv.insert(c.cv.end(), V[i], V[i] + 3);
        const int count = (int)(c.cv.size() / 3);
        c.knot.assign((size_t)(order + count - 2), 0.0);
        if (periodic)
            HR_SetPeriodicKnots(order, count, c.knot.data());
        else
            ClampedKnots(order, count, c.knot.data());
    }
    c.widths.assign(c.cv.size() / 3, 0.0);
    Finish(c);
    return true;
}

// Needs exactly M * N vertices, stored row by row; FinishPolyline checks this first. Returns 0, or
// 1 when memory runs out.
int PolygonMesh(DwgPolylineState& p, int M, int N, bool cm, bool cn, DwgExport* r)
{
    // A closed direction gets one more row or column that repeats the first. The modulo in the
    // copy below does this: with M = 3 closed, row 3 reads the vertices of row 0.
    const int rows = M + (cm ? 1 : 0), cols = N + (cn ? 1 : 0);
    HR_NurbSrf& s = r->srf;
    s.dim = 3;
    s.order[0] = s.order[1] = 2;
    s.cv_count[0] = rows;
    s.cv_count[1] = cols;
    s.cv = static_cast<double*>(std::calloc((size_t)rows * (size_t)cols * 3, sizeof(double)));
    s.knot[0] = static_cast<double*>(std::calloc((size_t)rows, sizeof(double)));
    s.knot[1] = static_cast<double*>(std::calloc((size_t)cols, sizeof(double)));
    OwnExportSurface(r, &s);
    if (!s.cv || !s.knot[0] || !s.knot[1])
        return 1;
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++)
            std::memcpy(s.cv + ((size_t)i * cols + j) * 3, p.vertices[(i % M) * N + (j % N)],
                        sizeof(double) * 3);
    for (int i = 0; i < rows; i++) s.knot[0][i] = i;
    for (int j = 0; j < cols; j++) s.knot[1][j] = j;
    r->kind = DWGX_NURBSRF;
    return 0;
}

// The width steps: true when every vertex has usable widths.
bool PrepareWidths(DwgConverter* cv, DwgPolylineState& p, bool closed)
{
    const int n = p.vertex_count;
    double(*w)[2] = p.widths;
    const double tol = cv->tolerance;
    const double ds = p.polyline.polyline.start_width, de = p.polyline.polyline.end_width;
    // Missing start widths are taken from the end width of the previous vertex where it has one,
    // otherwise from the polyline's default. The missing end widths below mirror this with the
    // next vertex. The vertex widths are changed in place.
    if (ds > tol)
        for (int i = 0; i < n; i++)
            if (w[i][0] == 0)
                w[i][0] = i > 0 && w[i - 1][1] > tol ? w[i - 1][1] : ds;
    if (de > tol)
        for (int i = 0; i < n; i++)
            if (w[i][1] == 0)
                w[i][1] = i + 1 < n && w[i + 1][0] > tol ? w[i + 1][0] : de;
    // A first vertex without any width takes the next one's start width, so an open polyline does
    // not lose its surface over that vertex alone.
    if (!closed && n > 1 && w[0][0] == 0 && w[0][1] == 0 && w[1][0] > tol)
        w[0][0] = w[0][1] = w[1][0];
    for (int i = 0; i < n; i++) {
        // A single vertex without width rules out a surface for the whole polyline. The first
        // needs just one positive width, the later ones need both above the tolerance.
        if (!(w[i][0] > 0 || w[i][1] > 0))
            return false;
        if (i > 0 && !(w[i][0] > tol && w[i][1] > tol))
            return false;
    }
    // Where two segments meet there is room for one width only, so the larger wins: an end of 2
    // against a start of 3 gives 3.
    for (int i = 0; i + 1 < n; i++) w[i][1] = std::max(w[i][1], w[i + 1][0]);
    if (closed)
        w[n - 1][1] = std::max(w[n - 1][1], w[0][0]);
    return true;
}

// Chooses the builder by fit type and bulges, then passes the curve on with its widths and
// thickness. Returns 0 when r holds a record and 1 when it does not. drop_extras, set for a mesh
// of a single row or column, leaves out bulges, widths and thickness.
int PolylineCurve(DwgConverter* cv, DwgPolylineState& p, bool closed, bool drop_extras,
                  DwgExport* r)
{
    const int n = p.vertex_count;
    const bool bulged = p.plain_2d && p.fit_type == 0 && p.bulge_count > 0 && !drop_extras;
    // Two bulged vertices can close into a full circle, while a closed polyline without bulges
    // needs at least three.
    if (n < (bulged ? 2 : 2 + (closed ? 1 : 0)))
        return 1;
    // The last vertex already lies on the first, so a closing segment would have no length.
    if (closed && HR_IsNearPoint(3, p.vertices[n - 1], p.vertices[0], cv->tolerance * cv->tolerance))
        closed = false;
    bool use_widths = p.plain_2d && !drop_extras && PrepareWidths(cv, p, closed);
    Curve c;
    const double(*W)[2] = use_widths ? p.widths : nullptr;
    bool made = false;
    if (p.fit_type == 5 || p.fit_type == 6 || p.fit_type == 8)
        made = FitCurve(p.fit_type, n, p.vertices, closed, c);
    else if (bulged)
        made = BulgeCurve(cv, n, p.vertices, p.bulges, use_widths ? p.widths : nullptr, closed,
                          &use_widths, c);
    // A spline or bulge curve that could not be made falls back to straight segments. The reset
    // matters because the builder may have left control points behind.
    if (!made) {
        c = Curve();
        if (!PolygonCurve(cv, n, p.vertices, W, closed, c))
            return 1;
    }
    if (p.fit_type != 0)
        use_widths = false;
    const double thickness = drop_extras ? 0 : p.polyline.thickness;
    return CurveToSurface(cv, thickness, use_widths ? c.widths.data() : nullptr, &c.nurb, r) == 0 ? 0 : 1;
}

}  // namespace

// The bulge is the tangent of a quarter of the swept angle, positive for counterclockwise. For the
// chord (0,0) to (2,0) and bulge 0.4142, the angle is 90 degrees, h is 1, the centre (1,1) and the
// radius 1.414. At bulge 1 the centre falls on the chord's midpoint, and beyond that h turns
// negative and the centre changes sides.
void BulgeToArc(const double* P0, const double* P1, double bulge, DwgBulgeArc* arc)
{
    arc->angle = 4 * std::atan(bulge);
    const double dx = P1[0] - P0[0], dy = P1[1] - P0[1];
    const double L = std::hypot(dx, dy);
    const double half = arc->angle / 2;
    // From the chord's midpoint along its left normal.
    const double h = L > 0 && std::sin(half) != 0 ? L / 2 * std::cos(half) / std::sin(half) : 0;
    const double nx = L > 0 ? -dy / L : 0, ny = L > 0 ? dx / L : 0;
    arc->center[0] = (P0[0] + P1[0]) / 2 + h * nx;
    arc->center[1] = (P0[1] + P1[1]) / 2 + h * ny;
    arc->center[2] = P0[2];
    arc->radius = std::hypot(P0[0] - arc->center[0], P0[1] - arc->center[1]);
}

// Fills r according to what is given: neither thickness nor widths makes a copy of the curve,
// thickness alone an extrusion along z, widths a flat ribbon, and both a closed box section.
// Widths are full widths, one per control point. Returns 0 or an error code.
int CurveToSurface(DwgConverter* cv, double thickness, const double* widths, const HR_Nurb* c,
                   DwgExport* r)
{
    const bool thick = std::fabs(thickness) > cv->tolerance;
    const int cvdim = c->dim + c->is_rat;
    const int n = c->cv_count;
    if (!thick && !widths) {
        r->kind = DWGX_NURB;
        r->nurb = *c;
        const int nk = c->order + n - 2;
        // The record needs arrays of its own, since c may point into vectors that end with the
        // caller.
        r->nurb.cv = static_cast<double*>(std::malloc(sizeof(double) * (size_t)n * (size_t)cvdim));
        r->nurb.knot = static_cast<double*>(std::malloc(sizeof(double) * (size_t)nk));
        OwnExportCurve(r, &r->nurb);
        if (!r->nurb.cv || !r->nurb.knot)
            return HR_OUT_OF_MEMORY;
        std::memcpy(r->nurb.cv, c->cv, sizeof(double) * (size_t)n * (size_t)cvdim);
        std::memcpy(r->nurb.knot, c->knot, sizeof(double) * (size_t)nk);
        return 0;
    }
    if (!widths) {
        HR_ProfileInput in = {};
        // The sign of the thickness is kept, so a negative one extrudes downwards.
        in.Direction[2] = thickness;
        in.pProfileNurb = const_cast<HR_Nurb*>(c);
        HR_NurbSrf s = {};
        const int rc = HR_ExtrudeNurb(&in, &s);
        // Owned before the result is checked, so that arrays left by a failed extrusion are
        // released too.
        OwnExportArray(r, s.cv);
        OwnExportArray(r, s.knot[0]);
        OwnExportArray(r, s.knot[1]);
        if (rc != 0)
            return rc;
        r->kind = DWGX_NURBSRF;
        r->srf = s;
        return 0;
    }
    std::vector<double> dir;
    OffsetDirections(c, dir);
    double widest = 0;
    for (int i = 0; i < n; i++) widest = std::max(widest, widths[i]);
    const double k = 2 * widest, t = thickness;
    // Two rows are the left and right edges. Five rows go once around the section and return to
    // the first edge, which closes the tube without capping its ends.
    const int rows = thick ? 5 : 2;
    HR_NurbSrf s;
    if (NewRowSurface(r, c, rows, &s) != 0)
        return HR_OUT_OF_MEMORY;
    // Rows: left, right, then right and left raised, and left again.
    static const double side[5] = {1, -1, -1, 1, 1};
    static const double up[5] = {0, 0, 1, 1, 0};
    for (int row = 0; row < rows; row++)
        for (int i = 0; i < n; i++) {
            // The directions already carry the mitre, so half the width is the distance from each
            // neighbouring segment.
            const double h = widths[i] / 2 * side[row];
            MovedVertex(c, i, dir[2 * i] * h, dir[2 * i + 1] * h, up[row] * t,
                        s.cv + ((size_t)row * n + i) * cvdim);
        }
    if (thick) {
        const double a = std::fabs(t);
        // The absolute thickness keeps the knots increasing when the section goes down. A widest
        // width of 1 and a thickness of 3 give 0, 2, 5, 7, 10.
        const double knots[5] = {0, k, k + a, 2 * k + a, 2 * k + 2 * a};
        std::memcpy(s.knot[0], knots, sizeof knots);
    } else {
        s.knot[0][0] = 0;
        s.knot[0][1] = k;
    }
    r->kind = DWGX_NURBSRF;
    r->srf = s;
    return 0;
}

// Resets the collecting state and takes over the reader's callback. Returns -1 when a polyline is
// already open, which is also what a POLYLINE met before the SEQEND leads to.
int StartPolyline(DwgConverter* cv, DwgEntityCall* call)
{
    DwgPolylineState& p = cv->pline;
    if (p.reading) {
        Report(__LINE__, "StartPolyline: already reading a polyline");
        return -1;
    }
    const DwgEntity* e = call->entity;
    p.polyline = *e;
    // The copy is used until the SEQEND, so it keeps no pointer into this entity's extended data.
    p.polyline.extended_data = nullptr;
    p.polyline.extended_data_length = 0;
    if (!(std::fabs(p.polyline.thickness) > cv->tolerance))
        p.polyline.thickness = 0;
    p.vertex_count = p.bulge_count = p.width_count = p.face_count = 0;
    p.ignore = p.pushed = 0;
    const int flags = e->polyline.polyline_flags;
    p.polygon_mesh = (flags & 0x10) ? 1 : 0;
    // The mesh flag wins if both are set, so a polyline is never treated as both kinds.
    p.polyface = !p.polygon_mesh && (flags & 0x40) ? 1 : 0;
    p.plain_2d = !(flags & (0x10 | 0x40 | 0x8)) ? 1 : 0;
    p.fit_type = (flags & 0x4) ? e->polyline.words[2] : 0;
    if (p.fit_type != 5 && p.fit_type != 6 && p.fit_type != 8)
        p.fit_type = 0;
    p.reading = 1;
    // An erased polyline still goes into reading mode, so that its vertices and SEQEND are
    // consumed with it; nothing is pushed for it.
    if (e->erased) {
        p.ignore = 1;
    } else if (p.plain_2d) {
        HR_Xform t;
        HR_GetAutoCADOCSXform(e->extrusion, t);
        // Combined with the transform now on top of the stack, because FinishPolyline copies only
        // the top one into the record.
        if (cv->xform_count > 0)
            HR_MultiplyXform(cv->xforms[cv->xform_count - 1], t, t);
        if (PushXform(cv, t) != 0) {
            p.reading = 0;
            return HR_OUT_OF_MEMORY;
        }
        p.pushed = 1;
    }
    // Set last, so that a failed push leaves the callback as it was.
    SetDwgEntityCallback(cv->reader, CollectPolylineEntity);
    return 0;
}

// Appends one vertex with its bulge and widths. Values that are not finite become 0, so they count
// as absent in the later steps.
int AddPolylineVertex(DwgConverter* cv, const DwgEntity* e)
{
    DwgPolylineState& p = cv->pline;
    const int rc = GrowVertices(p);
    if (rc != 0)
        return rc;
    const int i = p.vertex_count++;
    std::memcpy(p.vertices[i], e->vertex.point, sizeof(double) * 3);
    p.bulges[i] = 0;
    // Bulges are recorded only where BulgeCurve could use them; bulge_count then tells
    // PolylineCurve whether that is worthwhile.
    if (p.plain_2d && p.fit_type == 0) {
        p.bulges[i] = std::isfinite(e->vertex.bulge) ? e->vertex.bulge : 0;
        if (p.bulges[i] != 0)
            p.bulge_count++;
    }
    p.widths[i][0] = std::isfinite(e->vertex.start_width) ? e->vertex.start_width : 0;
    p.widths[i][1] = std::isfinite(e->vertex.end_width) ? e->vertex.end_width : 0;
    if (p.widths[i][0] > 0 || p.widths[i][1] > 0)
        p.width_count++;
    return 0;
}

// Stores a face as four zero-based indices. The input counts from 1 and may be negative, and the
// sign is dropped: 3, -4, 7, 0 becomes 2, 3, 6, -1. A face whose first or second index is 0 is
// ignored.
int AddPolyfaceFace(DwgConverter* cv, const DwgEntity* e)
{
    DwgPolylineState& p = cv->pline;
    const int16_t* in = e->vertex.faces;
    if (in[0] == 0 || in[1] == 0)
        return 0;
    if (p.face_count >= p.face_capacity) {
        if (p.face_capacity > (1 << 24))
            return HR_OUT_OF_MEMORY;
        void* f = p.faces;
        const int rc = Grow_Array(&f, p.face_capacity + kGrowStep, (int)sizeof(int32_t[4]));
        if (rc != 0)
            return rc;
        p.faces = static_cast<int32_t(*)[4]>(f);
        p.face_capacity += kGrowStep;
    }
    int32_t* out = p.faces[p.face_count++];
    bool ended = false;
    for (int k = 0; k < 4; k++) {
        // Everything after the first 0 is unused, even if a later entry is set.
        ended = ended || in[k] == 0;
        out[k] = ended ? -1 : std::abs((int)in[k]) - 1;
    }
    return 0;
}

namespace {

// Ends a polyline without a record (its block ended first).
void AbandonPolyline(DwgConverter* cv)
{
    DwgPolylineState& p = cv->pline;
    if (p.pushed)
        PopXform(cv);
    p.pushed = p.reading = p.ignore = 0;
    SetDwgEntityCallback(cv->reader, ConvertDwgEntity);
}

}  // namespace

// The reader's callback while a polyline is open. Sorts vertices by their flags into positions and
// faces; entity types without a case of their own are ignored.
int CollectPolylineEntity(DwgEntityCall* call)
{
    DwgConverter* cv = reinterpret_cast<DwgConverter*>(call->user_data);
    DwgPolylineState& p = cv->pline;
    const DwgEntity* e = call->entity;
    // The vertices of a polyline inside an insert count against the budget
    // as the other entities do (an ENDBLK is counted where it is handed on).
    if (cv->block_depth > 0 && e->type != DWG_ENDBLK) {
        // Counted before the entity is looked at, so erased and ignored vertices use up the budget
        // as well.
        cv->inserted_entities++;
        if (DwgInsertBudgetReached(cv))
            return HR_CANCEL;
    }
    switch (e->type) {
    case DWG_SEQEND: return FinishPolyline(cv, call);
    case DWG_POLYLINE: return StartPolyline(cv, call);
    case DWG_ENDBLK:
        // A block cannot end inside its polyline: drop it and let the
        // block end as usual.
        AbandonPolyline(cv);
        return ConvertDwgEntity(call);
    case DWG_VERTEX: break;
    default: return 0;
    }
    if (p.ignore || e->erased)
        return 0;
    const int f = e->vertex.vertex_flags;
    if (f & (0x1 | 0x2 | 0x8))
        return 0;
    if (f & 0x80) {
        if (!p.polyface)
            return 0;
        // With 0x80 set, 0x40 tells a vertex position from a face record.
        return (f & 0x40) ? AddPolylineVertex(cv, e) : AddPolyfaceFace(cv, e);
    }
    // With a fit type, only the vertices flagged 0x10 are kept, as FitCurve uses them as control
    // points; without one, those same vertices are left out.
    if (p.fit_type != 0) {
        if (!(f & 0x10))
            return 0;
    } else if ((f & 0x10) || ((f & 0x40) && !p.polygon_mesh)) {
        return 0;
    }
    return AddPolylineVertex(cv, e);
}

// Builds and exports the record, then clears the state. A polyline that gives no usable shape is
// skipped with result 0; otherwise the result is that of ExportDwgRecord.
int FinishPolyline(DwgConverter* cv, DwgEntityCall* call)
{
    DwgPolylineState& p = cv->pline;
    // Done before anything can fail, so the reader is back to normal conversion on every path.
    SetDwgEntityCallback(cv->reader, ConvertDwgEntity);
    if (!p.reading) {
        Report(__LINE__, "FinishPolyline: not reading pline");
        return -1;
    }
    const bool pushed = p.pushed;
    DwgExport r;
    std::memset(&r, 0, sizeof r);
    HR_SetIdentityXform(r.xform);
    // Stays nonzero until some builder has filled the record.
    int rc = 1;
    if (!p.ignore && FillDwgRecordHead(cv, call, &p.polyline, &r)) {
        const int flags = p.polyline.polyline.polyline_flags;
        bool cm = (flags & 0x1) != 0, cn = (flags & 0x20) != 0;
        int M = p.polyline.polyline.m_count, N = p.polyline.polyline.n_count;
        bool as_polyline = !p.polygon_mesh && !p.polyface;
        bool drop_extras = false;
        // A mesh with a single row or column has no area and is written as a polyline. When the
        // row runs along N, the closed flag of that direction has to come along.
        if (p.polygon_mesh && (M == 1 || N == 1)) {
            if (N > 1 && M == 1) {
                M = N;
                cm = cn;
                N = 0;
            }
            drop_extras = true;
            as_polyline = true;
        }
        if (as_polyline) {
            rc = PolylineCurve(cv, p, cm, drop_extras, &r);
        } else if (p.polygon_mesh) {
            // Multiplied in 64 bits so that large counts cannot overflow into a false match. A
            // mesh with any other number of vertices gives no record.
            if (M > 1 && N > 1 && (int64_t)M * N == p.vertex_count)
                rc = PolygonMesh(p, M, N, cm, cn, &r);
        } else {
            // Faces naming a vertex beyond those collected are dropped.
            int kept = 0;
            for (int i = 0; i < p.face_count; i++) {
                bool ok = true;
                // The -1 of an unused corner passes this test, so triangles are kept. The faces
                // that remain move down in place.
                for (int k = 0; k < 4; k++) ok = ok && p.faces[i][k] < p.vertex_count;
                if (ok)
                    std::memmove(p.faces[kept++], p.faces[i], sizeof(int32_t[4]));
            }
            p.face_count = kept;
            if (p.vertex_count > 2 && p.face_count > 0) {
                r.kind = DWGX_MESH;
                r.mesh.vertex_count = p.vertex_count;
                r.mesh.face_count = p.face_count;
                // The mesh record points at the collecting arrays instead of copying them, and the
                // next polyline writes over them.
                r.mesh.vertices = p.vertices;
                r.mesh.faces = p.faces;
                rc = 0;
            }
        }
    }
    // Read while the polyline's own transform is still on the stack; with an empty stack the
    // identity stays.
    if (rc == 0 && cv->xform_count > 0)
        std::memcpy(r.xform, cv->xforms[cv->xform_count - 1], sizeof(HR_Xform));
    int result = 0;
    if (rc == 0)
        result = ExportDwgRecord(cv, &r);
    else
        FreeExportArrays(&r);
    // Only after the export, and only if StartPolyline pushed one; a stray pop would remove the
    // transform of an enclosing insert.
    if (pushed)
        PopXform(cv);
    p.pushed = p.reading = p.ignore = 0;
    return result;
}
