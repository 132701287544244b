// CIRCLE.cpp: circles, circular arcs and ellipses as exact rational
// quadratic curves, and the plane-geometry helpers of arc constructions:
// arc midpoints (by centre or by bulge), arc angles, the circle through
// three points.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "src/hr/hr_local.h"
#include "src/hr/hr_prim.h"
#include "src/hr/hr_solve.h"

static const char* const hr_source = "CIRCLE";

static const double kTwoPi = 6.283185307179586;

// Missing arrays of a curve record get room for the largest arc: 9
// vertices of dim + 1 doubles and 10 knots. On failure nothing changes.
static int AllocateArcArrays(int dim, HR_Nurb* pNurb)
{
    double* cv = pNurb->cv;
    double* knot = pNurb->knot;
    if (!cv)
        cv = static_cast<double*>(std::malloc(sizeof(double) * 9 * (dim + 1)));
    if (!knot)
        knot = static_cast<double*>(std::malloc(sizeof(double) * 10));
    if (!cv || !knot) {
        if (cv != pNurb->cv)
            std::free(cv);
        if (knot != pNurb->knot)
            std::free(knot);
        return HR_OUT_OF_MEMORY;
    }
    pNurb->cv = cv;
    pNurb->knot = knot;
    return 0;
}

int HR_QuadraticNurbEllipse(int dim, const double* pCenter, const double* pUnitAxis0,
                            const double* pUnitAxis1, HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(dim < 2 || !pUnitAxis0 || !pUnitAxis1 || !pNurb);
    // A null centre stands for three coordinates of the origin.
    HR_ILLEGAL_IF(!pCenter && dim > 3);
    const double r0 = HR_LengthVector(dim, pUnitAxis0);
    const double r1 = HR_LengthVector(dim, pUnitAxis1);
    HR_ILLEGAL_IF(r0 == 0.0 || r1 == 0.0);
    if (AllocateArcArrays(dim, pNurb) != 0)
        return HR_OUT_OF_MEMORY;
    pNurb->dim = dim;
    pNurb->is_rat = 1;
    pNurb->order = 3;
    pNurb->cv_count = 9;
    // 1/sqrt(2) rounded to the nearest double (0.7071067811865476); the
    // quotient 1.0 / sqrt(2.0) in double arithmetic would be one unit low.
    const double s = std::sqrt(0.5);
    // (sign of A0, sign of A1) of each vertex; odd vertices are corners.
    static const int sign[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1},
                                   {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    const int cvdim = dim + 1;
    for (int k = 0; k < 8; k++) {
        double* V = pNurb->cv + k * cvdim;
        const double w = (k & 1) ? s : 1.0;
        for (int i = 0; i < dim; i++) {
            const double c = pCenter ? pCenter[i] : 0.0;
            const double p = c + sign[k][0] * pUnitAxis0[i] + sign[k][1] * pUnitAxis1[i];
            V[i] = (k & 1) ? p * s : p;
        }
        V[dim] = w;
    }
    std::memcpy(pNurb->cv + 8 * cvdim, pNurb->cv, sizeof(double) * cvdim);
    const double L = M_PI * (r0 + r1);
    const double knot[10] = {0, 0, L / 4, L / 4, L / 2, L / 2, 3 * L / 4, 3 * L / 4, L, L};
    std::memcpy(pNurb->knot, knot, sizeof(knot));
    return 0;
}

// The arc in three dimensions into pNurb (arrays in place). Every vertex
// between two span ends is the arc's own midpoint of that span, then moved
// to the homogeneous form of the span's tangent intersection.
static void QuadraticArcSpans(const double* pNormal, const double* pCenter, double radius,
                              const double* pStart, const double* pMid, const double* pEnd,
                              double angle, HR_Nurb* pNurb)
{
    static const double origin[3] = {0, 0, 0};
    const double* C = pCenter ? pCenter : origin;
    double N[3] = {0, 0, angle < 0.0 ? -1.0 : 1.0};
    if (pNormal)
        std::memcpy(N, pNormal, sizeof(N));
    angle = std::fabs(angle);
    // pi/2 and pi enlarged by 2^-25 relative, so a quarter or half circle
    // given with rounding error keeps its smaller span count.
    const int spans = angle <= 1.570796373608275 ? 1 : angle <= 3.14159274721655 ? 2 : 4;
    const int n = 2 * spans + 1;
    pNurb->dim = 3;
    pNurb->is_rat = 1;
    pNurb->order = 3;
    pNurb->cv_count = n;
    double* cv = pNurb->cv;
    auto V = [cv](int i) { return cv + 4 * i; };
    std::memcpy(V(0), pStart, 3 * sizeof(double));
    std::memcpy(V(n - 1), pEnd, 3 * sizeof(double));
    std::memcpy(V(spans), pMid, 3 * sizeof(double));
    if (spans == 4) {
        HR_GetArcMidPoint(V(0), V(4), C, N, V(2));
        HR_GetArcMidPoint(V(4), V(8), C, N, V(6));
    }
    if (spans >= 2)
        for (int i = 1; i < n; i += 2)
            HR_GetArcMidPoint(V(i - 1), V(i + 1), C, N, V(i));
    const double a = angle / spans;
    const double c = std::cos(a / 2.0);
    for (int i = 0; i < n; i++) {
        if (i & 1) {
            for (int k = 0; k < 3; k++)
                V(i)[k] += (c - 1.0) * C[k];
            V(i)[3] = c;
        } else {
            V(i)[3] = 1.0;
        }
    }
    const double h = radius > 0.0 ? radius * a : a;
    double* knot = pNurb->knot;
    knot[0] = knot[1] = 0.0;
    for (int s = 1; s <= spans; s++)
        knot[2 * s] = knot[2 * s + 1] = s * h;
}

int HR_Quadratic3dNurbArc(int dim, const double* pNormal, const double* pCenter, double radius,
                          const double* pStart, const double* pMidpoint, const double* pEnd,
                          double angle, HR_Nurb* pNurb)
{
    double C[3] = {0, 0, 0};
    if (pCenter)
        for (int i = 0; i < dim && i < 3; i++)
            C[i] = pCenter[i];
    HR_ILLEGAL_IF(!pNurb || dim < 2 || dim > 3 || !pStart || !pMidpoint || !pEnd ||
                  angle <= 0.0 || radius < 0.0);
    if (pNormal) {
        HR_ILLEGAL_IF(pNormal[0] == 0.0 && pNormal[1] == 0.0 && pNormal[2] == 0.0);
        HR_ILLEGAL_IF(dim == 2 && (pNormal[0] != 0.0 || pNormal[1] != 0.0));
    }
    if (AllocateArcArrays(dim, pNurb) != 0)
        return HR_OUT_OF_MEMORY;
    double* cv = pNurb->cv;
    double* knot = pNurb->knot;
    *pNurb = HR_Nurb{};
    pNurb->cv = cv;
    pNurb->knot = knot;
    if (dim == 3) {
        QuadraticArcSpans(pNormal, C, radius, pStart, pMidpoint, pEnd, angle, pNurb);
        return 0;
    }
    // A planar arc is built at z = 0 and its vertices copied back as
    // (x, y, weight).
    double start[3] = {pStart[0], pStart[1], 0}, mid[3] = {pMidpoint[0], pMidpoint[1], 0},
           end[3] = {pEnd[0], pEnd[1], 0};
    double work[36];
    HR_Nurb arc = {};
    arc.cv = work;
    arc.knot = knot;
    QuadraticArcSpans(pNormal, C, radius, start, mid, end, angle, &arc);
    for (int i = 0; i < arc.cv_count; i++) {
        cv[3 * i] = work[4 * i];
        cv[3 * i + 1] = work[4 * i + 1];
        cv[3 * i + 2] = work[4 * i + 3];
    }
    pNurb->dim = 2;
    pNurb->is_rat = 1;
    pNurb->order = 3;
    pNurb->cv_count = arc.cv_count;
    return 0;
}

int HR_ArcToNurb(const HR_Arc* pArc, HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(!pArc || !pNurb);
    const double radius = HR_Distance(pArc->dim == 2 ? 2 : 3, pArc->center, pArc->mid);
    const double angle = HR_GetArcAngle(pArc->dim, pArc->end, pArc->mid, pArc->center);
    return HR_Quadratic3dNurbArc(pArc->dim, pArc->normal, pArc->center, radius, pArc->start,
                                 pArc->mid, pArc->end, angle, pNurb);
}

double HR_GetArcAngle(int dim, const double* pEnd, const double* pMid, const double* pCenter)
{
    const double h = 0.5 * HR_Distance(dim, pMid, pEnd);
    const double s = HR_DistanceToMidpoint(dim, pCenter, pMid, pEnd);
    // Guards against overflow of h / s: nearly no arc, and a full circle
    // whose middle point lies opposite its end.
    if (s > 1.0 && h <= s * 2.2250738585072014e-308)
        return 0.0;
    if (s < 1.0 && s * 1.7976931348623157e308 <= h)
        return kTwoPi;
    return 4.0 * std::atan(h / s);
}

// The midpoint in the plane frame where P0 = (r, 0) and C is the origin.
static int GetArcMidPoint2d(double r, const double* P1, double* mid)
{
    const double P0[2] = {r, 0.0};
    const double t = (r + 1.0) * HR_SQRT_EPSILON;
    if (HR_IsNearPoint(2, P0, P1, t * t)) {
        mid[0] = -r;
        mid[1] = 0.0;
        return 1;
    }
    const double u1[2] = {P1[0] / r, P1[1] / r};
    const double cross = u1[1], dot = u1[0];
    if (std::fabs(cross) <= HR_SQRT_EPSILON && dot >= -0.9) {
        mid[0] = -r;
        mid[1] = 0.0;
        return -1;
    }
    double a = std::atan2(cross, dot);
    if (a < 0.0)
        a += kTwoPi;
    mid[0] = r * std::cos(0.5 * a);
    mid[1] = r * std::sin(0.5 * a);
    return 0;
}

int HR_GetArcMidPoint(const double* pP0, const double* pP1, const double* pCenter,
                      const double* pNormal, double* pMid)
{
    const double r = HR_Distance(3, pCenter, pP0);
    if (r == 0.0)
        return -1;
    double X[3], Y[3];
    for (int i = 0; i < 3; i++)
        X[i] = (pP0[i] - pCenter[i]) / r;
    HR_CrossProduct(pNormal, X, Y, nullptr);
    const double l = HR_LengthVector(3, Y);
    if (l == 0.0)
        return -1;
    for (int i = 0; i < 3; i++)
        Y[i] /= l;
    const double P1[2] = {HR_DotDifference(3, X, pP1, pCenter),
                          HR_DotDifference(3, Y, pP1, pCenter)};
    double m[2];
    const int rc = GetArcMidPoint2d(r, P1, m);
    for (int i = 0; i < 3; i++)
        pMid[i] = pCenter[i] + m[0] * X[i] + m[1] * Y[i];
    return rc;
}

int HR_CircleThrough3Points(const double* pP0, const double* pP1, const double* pP2,
                            double* pCenter)
{
    const double a = pP0[0] - pP1[0], b = pP0[1] - pP1[1];
    const double c = pP1[0] - pP2[0], d = pP1[1] - pP2[1];
    const double u = 0.5 * (a * (pP0[0] + pP1[0]) + b * (pP0[1] + pP1[1]));
    const double v = 0.5 * (c * (pP1[0] + pP2[0]) + d * (pP1[1] + pP2[1]));
    double x, y, ratio;
    if (HR_Solve2x2(a, b, c, d, u, v, &x, &y, &ratio) != 0)
        return -1;
    pCenter[0] = x;
    pCenter[1] = y;
    const double r0 = HR_Distance(2, pCenter, pP0), r1 = HR_Distance(2, pCenter, pP1),
                 r2 = HR_Distance(2, pCenter, pP2);
    const double lo = std::fmin(r0, std::fmin(r1, r2)), hi = std::fmax(r0, std::fmax(r1, r2));
    if (hi - lo <= hi * HR_SQRT_EPSILON)
        return ratio > 0.0001 ? 0 : 2;
    return 1;
}

int HR_BulgeArcMidPoint(const double* pP0, const double* pP1, double bulge, double* pMid)
{
    if (bulge == 0.0) {
        pMid[0] = 0.5 * (pP0[0] + pP1[0]);
        pMid[1] = 0.5 * (pP0[1] + pP1[1]);
        return 1;
    }
    const double d[2] = {pP1[0] - pP0[0], pP1[1] - pP0[1]};
    const double L = HR_LengthVector(2, d);
    if (L == 0.0)
        return -1;
    const double ux = d[0] / L, uy = d[1] / L, h = 0.5 * bulge * L;
    pMid[0] = 0.5 * (pP0[0] + pP1[0]) + h * uy;
    pMid[1] = 0.5 * (pP0[1] + pP1[1]) - h * ux;
    return 0;
}
