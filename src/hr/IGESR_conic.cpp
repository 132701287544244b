// IGESR_conic.cpp: the IGES circular arc (100), conic arc (104) and line
// (110) as exact toolkit curves: rational quadratic arcs and ellipses, one
// quadratic span for a parabola, and a linear segment.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_iges.h"
#include "src/hr/hr_local.h"

// Turns planar IGES curve entities into NURBS records that the caller owns. The arc converter
// works from the angles of its two ends about the centre. The conic converter rotates the equation
// to its principal axes, lets the signs of the remaining quadratic terms pick the curve type, and
// passes on to EllipseArc or ParabolaSpan. Those two build in local 3-D arrays, and StoreCurve
// then copies the result into the caller's record, which must have its arrays before anything is
// written. A return of 1 from the line or conic converter marks a curve that was filled in but is
// a point or an untrimmed ellipse.
static const char* const hr_source = "IGESR";

static const double kTwoPi = 6.283185307179586;

// Room for the largest curve made here: 9 rational vertices, 10 knots.
static int EnsureArrays(int dim, HR_Nurb* pNurb)
{
    // Arrays already present are kept without a size check, so a caller that supplies its own must
    // provide this much room. The extra value per vertex holds the weight.
    if (!pNurb->cv)
        pNurb->cv = static_cast<double*>(std::calloc(9 * (size_t)(dim + 1), sizeof(double)));
    if (!pNurb->knot)
        pNurb->knot = static_cast<double*>(std::calloc(10, sizeof(double)));
    return pNurb->cv && pNurb->knot ? HR_SUCCESS : HR_OUT_OF_MEMORY;
}

// An angle brought into [0, 2 pi).
static double NormalAngle(double a)
{
    // One turn of correction is enough because the callers pass atan2 results, which lie in [-pi,
    // pi].
    if (a < 0.0)
        a += kTwoPi;
    else if (a >= kTwoPi)
        a -= kTwoPi;
    return a < 0.0 ? 0.0 : a;
}

int HR_IGES_100ToNurb(double z, const double* Center, const double* StartPoint,
                      const double* EndPoint, int dim, HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(!pNurb);
    // The header is filled before the remaining checks, so input rejected by them leaves a record
    // with no vertices.
    pNurb->dim = dim;
    pNurb->is_rat = 1;
    pNurb->order = 3;
    pNurb->cv_count = 0;
    HR_ILLEGAL_IF(dim < 2 || dim > 3);
    HR_ILLEGAL_IF(!Center || !StartPoint || !EndPoint);
    const double ds[2] = {StartPoint[0] - Center[0], StartPoint[1] - Center[1]};
    const double de[2] = {EndPoint[0] - Center[0], EndPoint[1] - Center[1]};
    const double a0 = NormalAngle(std::atan2(ds[1], ds[0]));
    double a1 = NormalAngle(std::atan2(de[1], de[0]));
    // The arc runs counter-clockwise, so the end angle may not be below the start. A start at 3
    // pi/2 and an end at pi/2 give a1 = 5 pi/2, a sweep of pi and a middle angle of 2 pi.
    if (a1 < a0)
        a1 += kTwoPi;
    const double r0 = std::hypot(ds[0], ds[1]), r1 = std::hypot(de[0], de[1]);
    // The two radii may differ by 0.01 percent of their mean, and the mean is then used. Radii 10
    // and 10.0005 pass with a tolerance near 0.001; 10 and 10.002 do not.
    const double r = 0.5 * (r0 + r1), tol = r * 0.0001;
    if (std::fabs(r0 - r1) > tol) {
        HR_ERROR("HR_IGES_100ToNurb: |StartPoint - Center| != |EndPoint - Center|");
        return HR_ILLEGAL_INPUT;
    }
    const double C[3] = {Center[0], Center[1], z};
    const double S[3] = {StartPoint[0], StartPoint[1], z};
    const double E[3] = {EndPoint[0], EndPoint[1], z};
    int rc = 0;
    // Ends that coincide within the tolerance mean a full circle, not an empty arc. The test
    // compares x and y alone, since both ends share z.
    if (HR_DistanceSquared(2, StartPoint, EndPoint) < tol * tol) {
        const double X[3] = {r, 0, 0}, Y[3] = {0, r, 0};
        if ((rc = HR_QuadraticNurbEllipse(dim, C, X, Y, pNurb)) != 0) {
            HR_ERROR("HR_IGES_100ToNurb: HR_QuadraticNurbEllipse() failed");
            return rc;
        }
        return HR_SetNurbDomain(0.0, kTwoPi, pNurb);
    }
    const double am = 0.5 * (a0 + a1);
    const double M[3] = {Center[0] + r * std::cos(am), Center[1] + r * std::sin(am), z};
    const double N[3] = {0, 0, 1};
    if ((rc = HR_Quadratic3dNurbArc(dim, N, C, r, S, M, E, a1 - a0, pNurb)) != 0) {
        HR_ERROR("HR_IGES_100ToNurb: HR_Quadratic3dNurbArc() failed");
        return rc;
    }
    // The domain is set to the end angles in radians, so a1 can exceed 2 pi for an arc that
    // crosses the positive x direction.
    return HR_SetNurbDomain(a0, a1, pNurb);
}

int HR_IGES_110ToNurb(const double* Point0, const double* Point1, int dim, HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(!pNurb);
    HR_ILLEGAL_IF(dim < 2 || dim > 3 || !Point0 || !Point1);
    // The array size depends on dim, so this must follow the range check on dim.
    if (EnsureArrays(dim, pNurb) != 0)
        return HR_OUT_OF_MEMORY;
    pNurb->dim = dim;
    pNurb->is_rat = 0;
    pNurb->order = 2;
    pNurb->cv_count = 2;
    std::memcpy(pNurb->cv, Point0, sizeof(double) * (size_t)dim);
    std::memcpy(pNurb->cv + dim, Point1, sizeof(double) * (size_t)dim);
    pNurb->knot[0] = 0.0;
    pNurb->knot[1] = 1.0;
    // The segment is complete in either case; 1 tells the caller that its ends coincide, judged on
    // the squared distance.
    return HR_DistanceSquared(dim, Point0, Point1) <= HR_EPSILON ? 1 : 0;
}

// ---- conic arcs -----------------------------------------------------------------

static double Conic(const double* k, const double* p)
{
    // The value is zero on the curve, and its size elsewhere depends on how the coefficients are
    // scaled. Coefficients run x^2, xy, y^2, x, y, constant.
    const double x = p[0], y = p[1];
    return k[0] * x * x + k[1] * x * y + k[2] * y * y + k[3] * x + k[4] * y + k[5];
}

// Copies a 3-D curve of at most 9 vertices into the caller's record of dim
// 2 or 3 (a 2-D copy drops z).
static int StoreCurve(const HR_Nurb* src, int dim, HR_Nurb* pNurb)
{
    if (EnsureArrays(dim, pNurb) != 0)
        return HR_OUT_OF_MEMORY;
    // The source stride is fixed at three coordinates plus any weight, so src must be a packed 3-D
    // curve. For a rational copy to dim 2, vertex 1 moves from src cv[4], cv[5] and weight cv[7]
    // to cv[3], cv[4] and cv[5].
    const int n = src->cv_count, scv = 3 + src->is_rat, dcv = dim + src->is_rat;
    for (int i = 0; i < n; i++) {
        std::memcpy(pNurb->cv + i * dcv, src->cv + i * scv, sizeof(double) * (size_t)dim);
        if (src->is_rat)
            pNurb->cv[i * dcv + dim] = src->cv[i * scv + 3];
    }
    // The knot vector has order + count - 2 entries, without an extra knot at each end: 10 for
    // nine vertices of order 3.
    std::memcpy(pNurb->knot, src->knot, sizeof(double) * (size_t)(src->order + n - 2));
    pNurb->dim = dim;
    pNurb->is_rat = src->is_rat;
    pNurb->order = src->order;
    pNurb->cv_count = n;
    return HR_SUCCESS;
}

// The ellipse C + ra cos(t) e0 + rb sin(t) e1 (e0 = (c, s), e1 = (-s, c)),
// trimmed counter-clockwise from p0 to p1 when they differ. 0, 1 the
// whole ellipse because an end lies off it, or a failure.
static int EllipseArc(const double* C, double ra, double rb, double c, double s, double z,
                      const double* p0, const double* p1, int dim, HR_Nurb* pNurb)
{
    HR_Xform map;
    HR_SetIdentityXform(map);
    // The first two columns are the semi-axis vectors and the last is the centre, so (cos t, sin
    // t, 0) lands on the ellipse at t. With ra and rb positive the map keeps counter-clockwise
    // order.
    map[0] = ra * c;
    map[1] = -rb * s;
    map[3] = C[0];
    map[4] = ra * s;
    map[5] = rb * c;
    map[7] = C[1];
    map[11] = z;
    double cv[36], knot[10];
    // arc borrows these stack arrays, sized for nine vertices of four values, so it has to be
    // copied out before returning.
    HR_Nurb arc = {};
    arc.cv = cv;
    arc.knot = knot;
    // The ends in the unit circle that the map takes to the ellipse.
    double u[2][2];
    bool on_ellipse = true;
    const double* ends[2] = {p0, p1};
    for (int k = 0; k < 2; k++) {
        const double dx = ends[k][0] - C[0], dy = ends[k][1] - C[1];
        // Undoes the map: shift to the centre, rotate onto the axes, divide by the semi-axes. An
        // end on the ellipse then has length 1, whatever the ellipse's size.
        u[k][0] = (dx * c + dy * s) / ra;
        u[k][1] = (-dx * s + dy * c) / rb;
        if (std::fabs(std::hypot(u[k][0], u[k][1]) - 1.0) > 0.0001)
            on_ellipse = false;
    }
    const bool whole = HR_DistanceSquared(2, p0, p1) <= HR_EPSILON;
    int rc = 0;
    if (whole || !on_ellipse) {
        if (!whole)
            HR_WARNING("HR_IGES_104ToNurb: Can't trim ellipse; returning untrimmed ellipse.");
        const double A0[3] = {map[0], map[4], 0}, A1[3] = {map[1], map[5], 0};
        const double C3[3] = {C[0], C[1], z};
        if ((rc = HR_QuadraticNurbEllipse(3, C3, A0, A1, &arc)) != 0) {
            HR_ERROR("HR_IGES_104ToNurb: HR_QuadraticNurbEllipse() failed.");
            return rc;
        }
        rc = StoreCurve(&arc, dim, pNurb);
        return rc != 0 ? rc : whole ? 0 : 1;
    }
    const double a0 = NormalAngle(std::atan2(u[0][1], u[0][0]));
    double a1 = NormalAngle(std::atan2(u[1][1], u[1][0]));
    // Equal angles also gain a turn, unlike in the circular arc, so the sweep stays positive;
    // coincident ends have already been handled above.
    if (a1 <= a0)
        a1 += kTwoPi;
    const double am = 0.5 * (a0 + a1);
    // The ends are rebuilt from their angles, so an end slightly off the ellipse is pulled onto it
    // and may differ a little from the point given.
    const double S[3] = {std::cos(a0), std::sin(a0), 0}, E[3] = {std::cos(a1), std::sin(a1), 0};
    const double M[3] = {std::cos(am), std::sin(am), 0};
    if ((rc = HR_Quadratic3dNurbArc(3, nullptr, nullptr, 1.0, S, M, E, a1 - a0, &arc)) != 0)
        return rc;
    // An affine map of the vertices carries a rational curve over exactly, so the arc can be built
    // on the unit circle first.
    HR_XformNurb(map, &arc);
    return StoreCurve(&arc, dim, pNurb);
}

// One quadratic span y = -(a x^2 + d x + f) / e from p0 to p1 (principal
// coordinates); the middle vertex where the end tangents meet.
static int ParabolaSpan(double a, double d, double e, const double* p0, const double* p1,
                        double* cv)
{
    // Slopes of the parabola at the two ends. The constant f is not needed, because the end points
    // already fix the height.
    const double m0 = -(2.0 * a * p0[0] + d) / e, m1 = -(2.0 * a * p1[0] + d) / e;
    const double det = m0 - m1;
    const double scale = 1.0 + std::fabs(m0) + std::fabs(m1);
    // Nearly parallel tangents have no usable meeting point. This happens when the ends share
    // nearly the same x, coincident ends included.
    if (std::fabs(det) <= HR_SQRT_EPSILON * scale)
        return -1;
    // Equates the two tangent lines. For y = x^2 (a = 1, d = 0, e = -1) from (0, 0) to (2, 4), the
    // slopes are 0 and 4, so x = (4 - 8) / -4 = 1 and the middle vertex is (1, 0).
    const double x = (p1[1] - p0[1] + m0 * p0[0] - m1 * p1[0]) / det;
    cv[0] = p0[0];
    cv[1] = p0[1];
    cv[2] = x;
    cv[3] = p0[1] + m0 * (x - p0[0]);
    cv[4] = p1[0];
    cv[5] = p1[1];
    return 0;
}

int HR_IGES_104ToNurb(int form, const double* ConicCoeff, double z, const double* StartPoint,
                      const double* EndPoint, int dim, HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(!pNurb);
    HR_ILLEGAL_IF(dim < 2 || dim > 3 || !ConicCoeff || !StartPoint || !EndPoint);
    pNurb->dim = dim;
    pNurb->is_rat = 0;
    pNurb->order = 2;
    pNurb->cv_count = 2;
    double k[6];
    double M = 0.0;
    for (int i = 0; i < 6; i++) {
        k[i] = ConicCoeff[i];
        M = std::fmax(M, std::fabs(k[i]));
    }
    if (M == 0.0) {
        HR_ERROR("HR_IGES_104ToNurb: All conic coefficients are zero.");
        return HR_ILLEGAL_INPUT;
    }
    char text[160];
    double g0 = Conic(k, StartPoint), g1 = Conic(k, EndPoint);
    // A large residual means an end is far from the conic; it is reported, and conversion goes on.
    if (std::fabs(g0) > (M + 1.0) * 100000.0 || std::fabs(g1) > (M + 1.0) * 100000.0) {
        std::snprintf(text, sizeof text, "HR_IGES_104ToNurb: conic(p0) = %g and conic(p1) = %g",
                      g0, g1);
        HR_WARNING(text);
    }
    // Noise is judged against the largest coefficient, so scaling the whole equation does not
    // change which terms vanish.
    for (double& v : k)
        if (std::fabs(v) <= M * HR_SQRT_EPSILON)
            v = 0.0;
    if (k[0] == 0.0 && k[1] == 0.0 && k[2] == 0.0) {
        HR_ERROR("HR_IGES_104ToNurb: Conic has degree <= 1");
        return HR_ILLEGAL_INPUT;
    }
    // Principal axes: x = c x' - s y', y = s x' + c y' removes the x y term.
    double c = 1.0, s = 0.0;
    if (k[1] != 0.0) {
        // For x^2 + xy + y^2 - 1 the angle is pi/4, giving a = 1.5 and b = 0.5 below, with no
        // mixed term.
        const double theta = 0.5 * std::atan2(k[1], k[0] - k[2]);
        c = std::cos(theta);
        s = std::sin(theta);
    }
    double a = k[0] * c * c + k[1] * c * s + k[2] * s * s;
    double b = k[0] * s * s - k[1] * c * s + k[2] * c * c;
    const double scale = std::fmax(std::fabs(a), std::fabs(b));
    // Rotating a parabola can leave a tiny residue where a zero belongs, and it would then be
    // taken for a long ellipse or a hyperbola. The larger of the two terms survives, so at most
    // one becomes zero.
    if (std::fabs(a) <= scale * HR_SQRT_EPSILON)
        a = 0.0;
    if (std::fabs(b) <= scale * HR_SQRT_EPSILON)
        b = 0.0;
    const double d = k[3] * c + k[4] * s, e = -k[3] * s + k[4] * c;
    double f = k[5];
    double p0[2] = {StartPoint[0] * c + StartPoint[1] * s, -StartPoint[0] * s + StartPoint[1] * c};
    double p1[2] = {EndPoint[0] * c + EndPoint[1] * s, -EndPoint[0] * s + EndPoint[1] * c};
    // The centre (where the quadratic terms allow), in principal coordinates.
    double centre[2] = {0.0, 0.0};
    // Completing the square moves the origin to the centre along each quadratic variable and folds
    // the linear term into f. A variable without a quadratic term keeps its linear term and is not
    // shifted.
    if (a != 0.0) {
        centre[0] = -d / (2.0 * a);
        f -= d * d / (4.0 * a);
    }
    if (b != 0.0) {
        centre[1] = -e / (2.0 * b);
        f -= e * e / (4.0 * b);
    }
    const double principal[6] = {a, 0.0, b, a != 0.0 ? 0.0 : d, b != 0.0 ? 0.0 : e, f};
    const double q0[2] = {p0[0] - centre[0], p0[1] - centre[1]};
    const double q1[2] = {p1[0] - centre[0], p1[1] - centre[1]};
    g0 = Conic(principal, q0);
    g1 = Conic(principal, q1);
    if (std::fabs(g0) > (M + 1.0) * 100000.0 || std::fabs(g1) > (M + 1.0) * 100000.0) {
        std::snprintf(text, sizeof text,
                      "HR_IGES_104ToNurb: (after xform) conic(p0) = %g and conic(p1) = %g", g0, g1);
        HR_WARNING(text);
    }
    if (a != 0.0 && b != 0.0 && (a > 0.0) == (b > 0.0)) {
        // Real points need f opposite in sign to a and b; f = 0 leaves a single point. Passing
        // this test also keeps both square roots below positive.
        if (f == 0.0 || (f > 0.0) == (a > 0.0)) {
            HR_ERROR("HR_IGES_104ToNurb: Degenerate ellipse");
            return HR_ILLEGAL_INPUT;
        }
        // The coefficients decide the curve type; a form number that disagrees brings a warning
        // and nothing more.
        if (form != 1)
            HR_WARNING("HR_IGES_104ToNurb: conic is an ellipse and form != 1");
        // The centre is rotated back because EllipseArc takes the original, unrotated end points.
        const double C[2] = {c * centre[0] - s * centre[1], s * centre[0] + c * centre[1]};
        return EllipseArc(C, std::sqrt(-f / a), std::sqrt(-f / b), c, s, z, StartPoint,
                          EndPoint, dim, pNurb);
    }
    if (a != 0.0 && b != 0.0) {
        if (f == 0.0) {
            HR_ERROR("HR_IGES_104ToNurb: Degenerate hyperbola");
            return HR_ILLEGAL_INPUT;
        }
        if (form != 2)
            HR_WARNING("HR_IGES_104ToNurb: conic is a hyperbola and form != 2; continuing.");
        HR_ERROR("HR_IGES_104ToNurb: hyperbolas are not converted.");
        return HR_FAILURE;
    }
    // A parabola: one quadratic term, the other variable's linear term.
    const bool y_linear = b == 0.0;
    const double lin = y_linear ? e : d;
    // Without a linear term in the other variable the equation describes parallel lines or
    // nothing, and ParabolaSpan would divide by zero.
    if (lin == 0.0) {
        HR_ERROR("HR_IGES_104ToNurb: Degenerate parabola");
        return HR_ILLEGAL_INPUT;
    }
    if (form != 3)
        HR_WARNING("HR_IGES_104ToNurb: conic is a parabola and form != 3");
    // In coordinates where the curve is the graph of its quadratic variable.
    double u0[2] = {p0[0], p0[1]}, u1[2] = {p1[0], p1[1]};
    double qa = a, qd = d;
    if (!y_linear) {
        u0[0] = p0[1];
        u0[1] = p0[0];
        u1[0] = p1[1];
        u1[1] = p1[0];
        qa = b;
        qd = e;
    }
    double span[6];
    if (ParabolaSpan(qa, qd, lin, u0, u1, span) != 0) {
        HR_ERROR("HR_IGES_104ToNurb: parabola leads to poorly conditioned system of eqns.");
        return HR_ILLEGAL_INPUT;
    }
    double cv[9], knot[4] = {0, 0, 1, 1};
    for (int i = 0; i < 3; i++) {
        double x = span[2 * i], y = span[2 * i + 1];
        // Undoes the swap before the rotation back, which expects principal x first.
        if (!y_linear) {
            const double t = x;
            x = y;
            y = t;
        }
        cv[3 * i] = c * x - s * y;
        cv[3 * i + 1] = s * x + c * y;
        cv[3 * i + 2] = z;
    }
    HR_Nurb bez = {};
    // bez refers to the local arrays, so StoreCurve must copy them before this function returns.
    HR_FillNurb(3, 0, 3, 3, cv, knot, &bez);
    return StoreCurve(&bez, dim, pNurb);
}
