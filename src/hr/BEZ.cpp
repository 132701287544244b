// BEZ.cpp: operations on the vertex array of one Bezier piece (weights,
// degree elevation, splitting, dimension and rational conversion) and the
// cubic constructions from points and tangents.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_local.h"

// Reshapes the vertex arrays of single Bezier pieces and builds the inner vertices of cubics from
// points or tangents. Vertices lie one after another in a flat array of doubles, and a rational
// vertex has its weight as the last number. The caller owns the arrays and must leave room where
// the result is larger than the input; the in-place loops run in the direction that reads a vertex
// before it is overwritten. The cubic fit joins the later functions: it builds handles from
// tangents, looks for the parameter nearest an extra point, tries one common scale on both handles
// and rebuilds the first handles when that brings no gain.
static const char* const hr_source = "BEZ";

// Multiplies block i by x to the power i with a running product, so block 0 stays as it is. With x
// = 2 and three blocks the factors are 1, 2 and 4.
void HR_ScaleByPowers(double x, int block, int count, double* A)
{
    if (x == 1.0 || block < 1 || count < 2 || !A)
        return;
    double p = x;
    for (int i = 1; i < count; i++) {
        double* b = A + i * block;
        for (int c = 0; c < block; c++)
            b[c] *= p;
        p *= x;
    }
}

// Sets two weights without changing the shape, by scaling vertex k with o * m^k; the factor o
// cancels in the division by the weight, and m only changes the parametrization. o and m are
// solved from o * m^i0 = w0 / v0 and o * m^i1 = w1 / v1. With weights 1, 1, 1 and the request w0 =
// 1 at 0, w1 = 4 at 2, o is 1 and m is 2, which gives weights 1, 2, 4.
int HR_SetBezierWeights(int cvdim, int order, double* cv, int i0, double w0, int i1, double w1)
{
    HR_ILLEGAL_IF(i0 == i1 && w0 != w1);
    HR_ILLEGAL_IF(w0 == 0.0 || w1 == 0.0);
    HR_ILLEGAL_IF(w0 < 0.0 && w1 > 0.0);
    HR_ILLEGAL_IF(w0 > 0.0 && w1 < 0.0);
    // With the indices in rising order, i1 - i0 is not negative below and the range test needs
    // only one comparison at each end.
    if (i1 < i0) {
        const int i = i0;
        i0 = i1;
        i1 = i;
        const double w = w0;
        w0 = w1;
        w1 = w;
    }
    HR_ILLEGAL_IF(i0 < 0 || i1 > order-1);
    if (cvdim < 2 || !cv)
        return HR_ILLEGAL_INPUT;
    const double v0 = cv[i0 * cvdim + cvdim - 1], v1 = cv[i1 * cvdim + cvdim - 1];
    HR_ILLEGAL_IF(v0 == 0.0 || v1 == 0.0);
    // Old weights of one sign, like the new ones, make the ratio under the root positive, so m is
    // a real number.
    HR_ILLEGAL_IF(v0 < 0.0 && v1 > 0.0);
    HR_ILLEGAL_IF(v0 > 0.0 && v1 < 0.0);
    double o, m;
    if (i0 != 0 && i1 != i0) {
        m = hr_pow((w1 / v1) * (v0 / w0), 1.0 / (i1 - i0));
        o = (w0 / v0) * hr_pow(m, -i0);
    } else {
        // This branch serves i0 == 0, where m^i0 is 1, and i0 == i1, where one uniform factor is
        // enough and m stays 1.
        o = w0 / v0;
        m = 1.0;
        if (i1 != i0)
            m = hr_pow(w1 / v1 / o, 1.0 / i1);
    }
    // Written as a negated test so that a NaN is caught too; the array has not been touched yet.
    if (!(m > 0.0))
        return -2;
    if (o != 1.0)
        for (int i = 0; i < order * cvdim; i++)
            cv[i] *= o;
    if (m != 1.0)
        HR_ScaleByPowers(m, cvdim, order, cv);
    // Rounding in the powers can leave the two weights slightly off, so the requested values are
    // stored exactly.
    cv[i0 * cvdim + cvdim - 1] = w0;
    cv[i1 * cvdim + cvdim - 1] = w1;
    return 0;
}

// Writes order + 1 vertices that describe the same curve, so dst needs room for one more than src
// has; dst may be src. New vertex k is (k/n) * P[k-1] + (1 - k/n) * P[k]. The values 0, 6 become
// 0, 3, 6.
void HR_RaiseBezierDegree(int cvdim, int order, const double* src, double* dst)
{
    if (cvdim < 1 || order < 1 || !src || !dst)
        return;
    const int n = order;
    if (src != dst)
        std::memmove(dst, src, sizeof(double) * n * cvdim);
    // The last vertex is an end point of the curve and keeps its value, now one place further on.
    std::memcpy(dst + n * cvdim, dst + (n - 1) * cvdim, sizeof(double) * cvdim);
    const double a = 1.0 / n;
    double u = n * a, v = 0.0;
    // Runs downwards because vertex k needs the old vertex k - 1, which a rising loop would have
    // replaced already.
    for (int k = n - 1; k >= 1; k--) {
        u -= a;
        v += a;
        double* Pk = dst + k * cvdim;
        const double* Pk1 = Pk - cvdim;
        for (int c = 0; c < cvdim; c++)
            Pk[c] = v * Pk[c] + u * Pk1[c];
    }
}

// De Casteljau's scheme in a row of 2 * order - 1 slots, laid out so that the results end up in
// left and right without a further copy. cv may be the same array as left or right. A t outside
// 0..1 extrapolates.
int HR_SplitBezier(int cvdim, int order, const double* cv, double t, double* left, double* right)
{
    if (cvdim < 1 || order < 1 || !cv || !left || !right)
        return HR_ILLEGAL_INPUT;
    const int slots = 2 * order - 1;
    double* stack_table[19];
    double** slot = stack_table;
    // The table on the stack has 19 = 2 * 10 - 1 entries, so it serves orders up to 10.
    if (order > 10) {
        slot = static_cast<double**>(std::malloc(sizeof(double*) * slots));
        if (!slot)
            return HR_OUT_OF_MEMORY;
    }
    for (int i = 0; i < order; i++)
        slot[i] = left + i * cvdim;
    // right starts at its vertex 1 here; its vertex 0 is the split point, which is computed in the
    // last slot of left.
    for (int i = order; i < slots; i++)
        slot[i] = right + (i - order + 1) * cvdim;
    // Input vertex k goes to slot 2k. Copying downwards when the input is
    // `left` never overwrites a vertex before it is read (slot 2k is at or
    // after vertex k there); otherwise upwards.
    if (cv == left) {
        for (int k = order - 1; k >= 0; k--) {
            // Vertex 0 already lies in slot 0, so the loop ends without copying it onto itself.
            if (slot[2 * k] == cv + k * cvdim)
                break;
            std::memcpy(slot[2 * k], cv + k * cvdim, sizeof(double) * cvdim);
        }
    } else if (cv == right) {
        // Slot 2k lies in `right` at vertex 2k - order + 1 >= k only for the
        // upper half; read everything first.
        std::vector<double> copy(cv, cv + order * cvdim);
        for (int k = 0; k < order; k++)
            std::memcpy(slot[2 * k], copy.data() + k * cvdim, sizeof(double) * cvdim);
    } else {
        for (int k = 0; k < order; k++)
            std::memcpy(slot[2 * k], cv + k * cvdim, sizeof(double) * cvdim);
    }
    const double s = 1.0 - t;
    // Round r fills slots r, r + 2 and so on from their two neighbours, which the round before
    // left ready. For the values 0, 4, 0 at t = 0.5, round 1 puts 2 into slots 1 and 3 and round 2
    // puts 2 into slot 2: left is 0, 2, 2 and right is 2, 2, 0.
    for (int r = 1; r <= order - 1; r++)
        for (int i = r; i <= 2 * (order - 1) - r; i += 2) {
            double* d = slot[i];
            const double* a = slot[i - 1];
            const double* b = slot[i + 1];
            if (t == 0.5)
                for (int c = 0; c < cvdim; c++)
                    d[c] = (a[c] + b[c]) * 0.5;
            else
                for (int c = 0; c < cvdim; c++)
                    d[c] = s * a[c] + t * b[c];
        }
    // The split point is final only after the last round, so this copy must follow the loops.
    std::memcpy(right, left + (order - 1) * cvdim, sizeof(double) * cvdim);
    if (slot != stack_table)
        std::free(slot);
    return 0;
}

// Works in place, so growing needs room for order * (new_dim + is_rat) doubles. Added coordinates
// are 0, dropped ones are lost, and the weight stays last.
int HR_ChangeBezierDim(int dim, int is_rat, int order, double* aBezCV, int new_dim)
{
    HR_ILLEGAL_IF(dim < 1 || order < 1 || is_rat < 0 || is_rat > 1 || new_dim < 1 || !aBezCV);
    if (new_dim == dim)
        return 0;
    const int old_cvdim = dim + is_rat, new_cvdim = new_dim + is_rat;
    if (new_dim > dim) {
        // Growing moves vertices towards the end, so the last goes first. The weight is read
        // beforehand because the moved coordinates or the zeros can land on it.
        for (int k = order - 1; k >= 0; k--) {
            double* src = aBezCV + k * old_cvdim;
            double* dst = aBezCV + k * new_cvdim;
            const double w = is_rat ? src[dim] : 0.0;
            std::memmove(dst, src, sizeof(double) * dim);
            for (int i = dim; i < new_dim; i++)
                dst[i] = 0.0;
            if (is_rat)
                dst[new_dim] = w;
        }
    } else {
        // Shrinking moves vertices towards the start, so the first goes first.
        for (int k = 0; k < order; k++) {
            const double* src = aBezCV + k * old_cvdim;
            double* dst = aBezCV + k * new_cvdim;
            const double w = is_rat ? src[dim] : 0.0;
            std::memmove(dst, src, sizeof(double) * new_dim);
            if (is_rat)
                dst[new_dim] = w;
        }
    }
    return 0;
}

void HR_MakeBezierRational(int dim, int order, double* cv)
{
    if (dim < 1 || order < 1 || !cv)
        return;
    // Starts at the last vertex because the array spreads out and must have room for order * (dim
    // + 1) doubles. Weight 1 leaves the points where they are: 1 2 3 4 in dimension 2 becomes 1 2
    // 1 3 4 1.
    for (int k = order - 1; k >= 0; k--) {
        std::memmove(cv + k * (dim + 1), cv + k * dim, sizeof(double) * dim);
        cv[k * (dim + 1) + dim] = 1.0;
    }
}

void HR_GetQuadBezCVThrough3Points(int dim, const double* P0, const double* P1,
                                   const double* P2, double* CV)
{
    // Takes the share of the first chord in the total length as the parameter of P1, then solves
    // the quadratic for its middle vertex. For (0,0), (1,1), (2,0) both shares are 0.5, h is 2 and
    // the vertex is (1,2).
    const double d0 = HR_Distance(dim, P0, P1), d1 = HR_Distance(dim, P2, P1);
    double t = d0, s = d1;
    if (d0 > 0.0 && d1 > 0.0) {
        t = d0 / (d0 + d1);
        s = 1.0 - t;
    }
    // If P1 coincides or nearly coincides with an end, s * t is too small to divide by, and the
    // midpoint gives a straight piece instead. A zero distance skips the division above and fails
    // here.
    if (s > HR_EPSILON && t > HR_EPSILON && s < 1.0 && t < 1.0) {
        const double h = 0.5 / (s * t);
        for (int i = 0; i < dim; i++)
            CV[i] = h * P1[i] - s * s * h * P0[i] - t * t * h * P2[i];
    } else {
        for (int i = 0; i < dim; i++)
            CV[i] = (P0[i] + P2[i]) * 0.5;
    }
}

static void Bernstein3(double t, double B[4])
{
    const double s = 1.0 - t;
    B[0] = s * s * s;
    B[1] = 3.0 * t * s * s;
    B[2] = 3.0 * t * t * s;
    B[3] = t * t * t;
}

void HR_GetCubicBezCVsThrough4Points(int dim, const double* P0, const double* P1,
                                     const double* P2, const double* P3, double* CV1,
                                     double* CV2)
{
    const double d0 = HR_Distance(dim, P0, P1), d1 = HR_Distance(dim, P1, P2),
                 d2 = HR_Distance(dim, P2, P3);
    const double e = d0 + d1 + d2;
    if (e <= 1e-284) {
        std::memmove(CV1, P1, sizeof(double) * dim);
        std::memmove(CV2, P2, sizeof(double) * dim);
        return;
    }
    const double eps = e * HR_EPSILON;
    // Two neighbouring points coincide, so only a quadratic through the three others is sought.
    // Raising its degree gives the cubic's inner vertices (P0 + 2Q) / 3 and (2Q + P3) / 3.
    if (d0 <= eps || d1 <= eps || d2 <= eps) {
        std::vector<double> Q(dim);
        if (d0 <= eps)
            HR_GetQuadBezCVThrough3Points(dim, P0, P2, P3, Q.data());
        else
            HR_GetQuadBezCVThrough3Points(dim, P0, P1, P3, Q.data());
        for (int i = 0; i < dim; i++) {
            const double a = (2.0 * Q[i] + P0[i]) * 0.3333333333333333;
            const double b = (2.0 * Q[i] + P3[i]) * 0.3333333333333333;
            CV1[i] = a;
            CV2[i] = b;
        }
        return;
    }
    // The points get parameters by chord length; evenly spaced ones get 1/3 and 2/3.
    const double t1 = d0 / e, t2 = 1.0 - d2 / e;
    double A[4], B[4];
    Bernstein3(t1, A);
    Bernstein3(t2, B);
    // Determinant of the two equations for the inner vertices. It equals 9 * t1 * t2 * (1 - t1) *
    // (1 - t2) * (t2 - t1), so it is positive while 0 < t1 < t2 < 1; for 1/3 and 2/3 it is 4/27.
    // If it vanishes, the vertices go to the thirds of the line P0 P3.
    const double D = A[1] * B[2] - B[1] * A[2];
    for (int i = 0; i < dim; i++) {
        double c1, c2;
        if (D > 1e-284) {
            const double R1 = P1[i] - A[0] * P0[i] - A[3] * P3[i];
            const double R2 = P2[i] - B[0] * P0[i] - B[3] * P3[i];
            c1 = (B[2] * R1 - A[2] * R2) / D;
            c2 = (A[1] * R2 - B[1] * R1) / D;
        } else {
            c1 = 0.6666666666666666 * P0[i] + 0.3333333333333333 * P3[i];
            c2 = 0.3333333333333333 * P0[i] + 0.6666666666666666 * P3[i];
        }
        CV1[i] = c1;
        CV2[i] = c2;
    }
}

int HR_GetCubicBezCVsFromTangents(int dim, const double* P0, const double* T0, const double* P1,
                                  const double* T1, double* CV1, double* CV2)
{
    if (dim < 1)
        return -1;
    std::vector<double> D(dim);
    for (int i = 0; i < dim; i++)
        D[i] = P1[i] - P0[i];
    const double L = hr_sqrt(HR_LengthSquared(dim, D.data()));
    // Coincident ends give no chord to measure the handles by, so both collapse onto the ends. The
    // 1 marks this case and is not a failure.
    if (L == 0.0) {
        std::memmove(CV1, P0, sizeof(double) * dim);
        std::memmove(CV2, P1, sizeof(double) * dim);
        return 1;
    }
    // Handle length from the angle between tangent and chord, where q is the cosine if T has
    // length 1. It grows from L / 3 along the chord to 2L / 3 at a right angle and stays there for
    // tangents pointing backwards.
    auto handle = [&](const double* T) {
        const double c = HR_DotProduct(dim, T, D.data());
        if (c < 0.0)
            return L * 0.6666666666666666;
        const double q = c / L;
        return L * (2.0 - q * q) * 0.3333333333333333;
    };
    const double h0 = handle(T0), h1 = handle(T1);
    // Copies of the ends let CV1 and CV2 share storage with P0 and P1. T1 points along the
    // direction of travel, so its handle is subtracted.
    std::vector<double> start(P0, P0 + dim), end(P1, P1 + dim);
    for (int i = 0; i < dim; i++) {
        CV1[i] = start[i] + h0 * T0[i];
        CV2[i] = end[i] - h1 * T1[i];
    }
    return 0;
}

int HR_GetBezHandleScale(int dim, const double* P0, const double* CV1, const double* CV2,
                         const double* P1, double t, const double* X, double* s)
{
    // Set before the checks, so a caller that ignores the -1 still gets a scale that changes
    // nothing.
    if (s)
        *s = 1.0;
    if (dim < 1 || !s)
        return -1;
    double B[4];
    Bernstein3(t, B);
    const double u = 1.0 - t;
    double vv = 0.0, vx = 0.0;
    // At t the curve is base + s * V when both handles are scaled by s, and the least squares
    // answer is V.(X - base) / V.V. With V = (0, 0.75), base (1.5, 0) and X (1.5, 1.5) that is
    // 1.125 / 0.5625 = 2.
    for (int i = 0; i < dim; i++) {
        const double V = 3.0 * t * u * (u * (CV1[i] - P0[i]) + t * (CV2[i] - P1[i]));
        const double base = (B[0] + B[1]) * P0[i] + (B[2] + B[3]) * P1[i];
        vv += V * V;
        vx += V * (X[i] - base);
    }
    // V vanishes at t = 0 and t = 1, where the handles have no influence, and when their effects
    // cancel.
    if (vv == 0.0)
        return -1;
    *s = vx / vv;
    return 0;
}

int HR_CubicBezierFit(int dim, const double* P0, const double* T0, const double* P1,
                      const double* T1, const double* X, double tolerance, double* CV1,
                      double* CV2)
{
    if (tolerance < 0.0)
        tolerance = 0.0;
    if (HR_GetCubicBezCVsFromTangents(dim, P0, T0, P1, T1, CV1, CV2) < 0)
        return -1;
    // For unit tangents this means nearly opposite directions. Like the 2 below, the 1 is returned
    // with CV1 and CV2 already filled from the tangents.
    if (HR_DotProduct(dim, T0, T1) <= -0.9999)
        return 1;
    if (HR_Distance(dim, P0, P1) <= tolerance)
        return 2;
    const double a = HR_Distance(dim, P0, X), b = HR_Distance(dim, P1, X);
    // X practically is an end point, which the curve meets anyway. Past this test a is above 0, so
    // the division below is defined.
    if (a <= tolerance || b < tolerance)
        return 0;
    double t = a / (a + b);
    HR_CubicBezierClosestPoint(dim, P0, CV1, CV2, P1, 0.0, 1.0, X, tolerance, HR_SQRT_EPSILON,
                               10, &t);
    std::vector<double> Q(dim);
    HR_EvCubicBezier(dim, P0, CV1, CV2, P1, t, Q.data(), nullptr);
    const double e = HR_Distance(dim, X, Q.data());
    if (e <= tolerance)
        return 0;
    double s = 1.0;
    // Scaling is tried only away from the ends and with a moderate factor; near t = 0 or 1 a small
    // miss would call for huge handles. A factor of almost 1 would change nothing.
    if (t >= 0.1 && t <= 0.9 && HR_GetBezHandleScale(dim, P0, CV1, CV2, P1, t, X, &s) == 0 &&
        s >= 0.25 && s <= 1.5 && std::fabs(1.0 - s) > HR_SQRT_EPSILON) {
        for (int i = 0; i < dim; i++) {
            CV1[i] = s * CV1[i] + (1.0 - s) * P0[i];
            CV2[i] = (1.0 - s) * P1[i] + s * CV2[i];
        }
        HR_EvCubicBezier(dim, P0, CV1, CV2, P1, t, Q.data(), nullptr);
        // The scaled curve is kept only if it comes nearer to X at this t; otherwise the handles
        // are built again from the tangents.
        if (HR_Distance(dim, X, Q.data()) >= e)
            HR_GetCubicBezCVsFromTangents(dim, P0, T0, P1, T1, CV1, CV2);
    }
    return 0;
}
