// NURB_FIT.cpp: curves through given values: interpolation of vertex values
// at given parameters (Greville interpolation) by a banded solve; cubic
// interpolation of points with its knot spacings, end conditions and
// tridiagonal solves; Hermite cubics; cubic and ruled lofts through curves.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_interp.h"
#include "src/hr/hr_local.h"
#include "src/hr/hr_solve.h"

// Turns points, derivatives or whole curves into control vertices, mostly in place: the given
// values are laid into the vertex array and a solve replaces them. The cubic interpolations keep
// their parameters in knot[2] to knot[cv_count-1] and fill the two outer knots at each end
// afterwards. Unless the curve is periodic, end conditions then set vertices 1 and cv_count-2 from
// the raw points, so they must run before the interior solve overwrites those points. The cubic
// loft runs the same steps with one curve's whole vertex array as a single point; the ruled loft
// copies rows and solves nothing. Nonzero results mean failure.
static const char* const hr_source = "NURB_FIT";

// On entry vertices cv0 to cv1 hold the values wanted at gt[cv0] to gt[cv1]; on success they hold
// the vertices that produce them. Without periodicity the vertices outside that range are fixed
// data, already multiplied by their weights when rational. Weights are input throughout and are
// not solved for. A failure can leave some values already scaled or reduced, so the array can't be
// reused as input.
int HR_GrevilleInterpolate(int dim, int is_rat, int order, int cv_count, double* cv,
                           const double* knot, int periodic, int cv0, int cv1, const double* gt)
{
    HR_ILLEGAL_IF(order < 2 || cv_count < order || dim < 1 || is_rat < 0 || is_rat > 1);
    HR_ILLEGAL_IF(!knot || !cv || !gt);
    if (periodic) {
        // A periodic curve has cv_count-order+1 distinct vertices, and cv0 to cv1 must cover
        // exactly one such set. With order 4 and 8 vertices that is 5, so cv0 = 1 requires cv1 =
        // 5.
        HR_ILLEGAL_IF(cv0 < 0 || cv0 > order-2 || cv1 != cv0+cv_count-order);
        HR_ILLEGAL_IF(gt[cv0] < knot[order-2]);
        HR_ILLEGAL_IF(gt[cv1] > knot[cv_count-1]);
        // Both ends of the domain are the same point of a closed curve. Using both would give two
        // equal rows and a singular matrix.
        HR_ILLEGAL_IF(gt[cv0] == knot[order-2] && gt[cv1] == knot[cv_count-1]);
    } else {
        HR_ILLEGAL_IF(cv0 < 0 || cv1 < cv0 || cv1 > cv_count-1);
    }
    const int cvdim = dim + is_rat, period = cv_count - order + 1;
    // The weight sum below reads all order weights of a span, including those of the wrapped
    // vertices, so the repeated weights must be in place before the rows are built.
    if (periodic && is_rat) {
        for (int i = 0; i < cv0; i++)
            cv[i * cvdim + dim] = cv[(i + period) * cvdim + dim];
        for (int i = cv1 + 1; i < cv_count; i++)
            cv[i * cvdim + dim] = cv[(i - period) * cvdim + dim];
    }
    const int g = cv1 - cv0 + 1;
    double** M = HR_AllocateMatrix(g, g);
    if (!M)
        return HR_OUT_OF_MEMORY;
    // Clearing through M[0] relies on the matrix rows lying in one contiguous block. Zeros are
    // needed because the rows are built by adding.
    std::memset(M[0], 0, sizeof(double) * g * g);
    std::vector<double> N(size_t(order) * order);
    const double lo = knot[0], hi = knot[order + cv_count - 3];
    int rc = 0;
    for (int i = 0; i < g && rc == 0; i++) {
        const double u = gt[cv0 + i];
        int s = 0;
        // Written as a negated range test so that a NaN parameter is refused too.
        if (!(u >= lo && u <= hi) ||
            HR_GetKnotSpan(order, cv_count, knot, u, 1, 0, &s) != 0) {
            rc = -1;
            break;
        }
        HR_EvNurbBasis(order, knot + s, u, N.data());
        double* value = cv + (cv0 + i) * cvdim;
        // The solve works on coordinates multiplied by their weights, so a Euclidean target is
        // scaled by the curve's weight at u. With basis values 0.25, 0.5, 0.25 and weights 1, 2,
        // 1, W is 1.5 and a target of 4 becomes 6.
        if (is_rat) {
            double W = 0.0;
            for (int c = 0; c < order; c++)
                W += N[c] * cv[(s + c) * cvdim + dim];
            if (W == 0.0) {
                rc = -4;
                break;
            }
            for (int d = 0; d < dim; d++)
                value[d] *= W;
        }
        bool touched = false;
        for (int c = 0; c < order; c++) {
            const double b = N[c];
            if (b == 0.0)
                continue;
            const int k = s + c;
            if (periodic) {
                // Maps a vertex to its column cyclically; the second modulo is there because %
                // keeps the sign. With cv0 = 1 and g = 5, vertex 0 gives -1, then 4, the column of
                // vertex 5. Adding matters when the period is shorter than the order, as two
                // vertices then share a column.
                M[i][((k - cv0) % g + g) % g] += b;
                touched = true;
            } else if (k >= cv0 && k <= cv1) {
                M[i][k - cv0] += b;
                touched = true;
            } else {
                // A fixed vertex is known, so its share moves to the right-hand side.
                for (int d = 0; d < dim; d++)
                    value[d] -= b * cv[k * cvdim + d];
            }
        }
        // A row without unknowns would be all zero and make the system singular.
        if (!touched)
            rc = -2;
    }
    // The system has dim right-hand columns at a stride of cvdim, which leaves the weights out of
    // the solve.
    if (rc == 0 &&
        HR_SolveBandedSystem(dim, cvdim, g, order, periodic, M, cv + cv0 * cvdim) != 0)
        rc = -3;
    HR_FreeMatrix(&M);
    // Only one period was solved; the vertices outside it are copies one period away.
    if (rc == 0 && periodic) {
        for (int i = 0; i < cv0; i++)
            std::memcpy(cv + i * cvdim, cv + (i + period) * cvdim, sizeof(double) * cvdim);
        for (int i = cv1 + 1; i < cv_count; i++)
            std::memcpy(cv + i * cvdim, cv + (i - period) * cvdim, sizeof(double) * cvdim);
    }
    return rc;
}

// ----- cubic interpolation ------------------------------------------------------

// Parameter step for squared distance d2 and exponent e: d2^(|e|/2),
// inverted for a negative e. The common half-exponents 1, 1/2 and 1/4 are
// taken exactly, by no operation, one or two square roots.
static double KnotSpacing(double d2, double e)
{
    // The input is a squared distance, so half the exponent is applied. For d2 = 16, e = 1 gives 4
    // (chord length), e = 0.5 gives 2 (centripetal) and e = -1 gives 0.25. The limits on h keep
    // the effective |e| between 1/8 and 32.
    double h = 0.5 * std::fabs(e);
    if (h < 0.0625)
        h = 0.0625;
    if (h > 16.0)
        h = 16.0;
    double s;
    if (std::fabs(h - 1.0) <= HR_SQRT_EPSILON)
        s = d2;
    else if (std::fabs(h - 0.5) <= HR_SQRT_EPSILON)
        s = hr_sqrt(d2);
    else if (std::fabs(h - 0.25) <= HR_SQRT_EPSILON)
        s = hr_sqrt(hr_sqrt(d2));
    else
        s = hr_pow(d2, h);
    return e < 0.0 ? 1.0 / s : s;
}

// Squared distance of two points of dim coordinates (and a weight when
// rational: divided out, a zero weight counting as 1).
static double PointDistance2(int dim, int is_rat, const double* A, const double* B)
{
    double wa = is_rat ? A[dim] : 1.0, wb = is_rat ? B[dim] : 1.0;
    if (wa == 0.0)
        wa = 1.0;
    if (wb == 0.0)
        wb = 1.0;
    double s = 0.0;
    for (int i = 0; i < dim; i++) {
        const double d = A[i] / wa - B[i] / wb;
        s += d * d;
    }
    return s;
}

// Writes count parameters, or count+1 when closed, the last one belonging to the return to point
// 0. The callers here pass knot+2, because the first two knots are set later. For a positive e,
// coincident neighbours get a step of zero and thus a repeated parameter.
int HR_GetInterpKnots(int count, int dim, int is_rat, const double* pPoints, double e,
                      int is_closed, double* knot)
{
    const int n = count + (is_closed ? 1 : 0);
    // An exponent near zero means uniform spacing 0, 1, 2 and so on, and the points are not looked
    // at, which is why they are checked after this branch.
    if (std::fabs(e) <= HR_SQRT_EPSILON) {
        for (int i = 0; i < n; i++)
            knot[i] = i;
        return 0;
    }
    HR_ILLEGAL_IF(dim < 1 || !pPoints);
    const int stride = dim + (is_rat ? 1 : 0);
    knot[0] = 0.0;
    for (int i = 1; i < n; i++) {
        // The index modulo count brings the closing segment back to the first point.
        const double d2 = PointDistance2(dim, is_rat, pPoints + size_t(i - 1) * stride,
                                         pPoints + size_t(i % count) * stride);
        knot[i] = knot[i - 1] + KnotSpacing(d2, e);
    }
    return 0;
}

// Finds the middle vertex C for which the quadratic Bezier with ends P0 and P2 passes through P1
// at u, by solving P1 = (1-u)^2 P0 + 2u(1-u) C + u^2 P2. With P0 = P2 = 0, P1 = 1 and u = 0.5, C
// is 1 / 0.5 = 2.
int HR_GetQuadBezCVFrom3Points(int dim, const double* P0, const double* P1, const double* P2,
                               double u, double* C)
{
    const double d = u * (1.0 - u);
    // At u = 0 or 1 the middle vertex has no influence and can't be solved for. C still receives
    // the midpoint of the ends, so a caller that ignores the code gets a defined value.
    if (std::fabs(d) <= HR_EPSILON) {
        for (int i = 0; i < dim; i++)
            C[i] = 0.5 * (P0[i] + P2[i]);
        return HR_ILLEGAL_INPUT;
    }
    const double a = (1.0 - u) * (1.0 - u), b = u * u;
    for (int i = 0; i < dim; i++)
        C[i] = (P1[i] - a * P0[i] - b * P2[i]) / (2.0 * d);
    return 0;
}

// Finds the two inner vertices of the cubic Bezier that starts at P0, ends at P3 and passes
// through P1 at u and P2 at v. The known end terms are subtracted and the remaining two equations
// are solved by Cramer's rule. B1 or B2 may be null when that vertex isn't wanted.
int HR_GetCubicBezCVsFrom4Points(int dim, const double* P0, const double* P1, const double* P2,
                                 const double* P3, double u, double v, double* B1, double* B2)
{
    auto bern = [](double t, double* b) {
        const double s = 1.0 - t;
        b[0] = s * s * s;
        b[1] = 3.0 * t * s * s;
        b[2] = 3.0 * t * t * s;
        b[3] = t * t * t;
    };
    double bu[4], bv[4];
    bern(u, bu);
    bern(v, bv);
    // Equals 9uv(1-u)(1-v)(v-u), so it vanishes when u and v coincide or either is 0 or 1.
    const double det = bu[1] * bv[2] - bu[2] * bv[1];
    if (std::fabs(det) <= 1e-150) {
        // The fallback puts the inner vertices at the thirds of the chord, which gives a straight
        // line, and still reports failure.
        for (int i = 0; i < dim; i++) {
            if (B1)
                B1[i] = (2.0 * P0[i] + P3[i]) / 3.0;
            if (B2)
                B2[i] = (P0[i] + 2.0 * P3[i]) / 3.0;
        }
        return HR_ILLEGAL_INPUT;
    }
    for (int i = 0; i < dim; i++) {
        const double ru = P1[i] - bu[0] * P0[i] - bu[3] * P3[i];
        const double rv = P2[i] - bv[0] * P0[i] - bv[3] * P3[i];
        if (B1)
            B1[i] = (ru * bv[2] - rv * bu[2]) / det;
        if (B2)
            B2[i] = (bu[1] * rv - bv[1] * ru) / det;
    }
    return 0;
}

// One end condition. The points sit at vertices 0, 2, 3, ..., cv_count-3,
// cv_count-1, point p at parameter knot[p+2]; the end is handled as the
// mirror image of the start (points from the last, parameters negated).
static void SetEnd(int end, int method, const double* V, int cvdim, int cv_count, double* cv,
                   const double* knot)
{
    const int count = cv_count - 2;
    // Maps a point index to its vertex, skipping the two vertices that the end conditions set.
    // With cv_count = 6 the points 0, 1, 2, 3 are at vertices 0, 2, 3, 5.
    auto vertex_of = [&](int p) { return p == 0 ? 0 : p == count - 1 ? cv_count - 1 : p + 1; };
    const double* P[4] = {};
    double t[4] = {};
    // With fewer than four points the later entries of P stay null, so the methods that read them
    // have to be replaced before use.
    for (int k = 0; k < 4 && k < count; k++) {
        const int p = end ? count - 1 - k : k;
        P[k] = cv + size_t(vertex_of(p)) * cvdim;
        // Negating the parameters at the far end makes them increase away from that end, so the
        // ratios below serve both ends unchanged.
        t[k] = end ? -knot[p + 2] : knot[p + 2];
    }
    const double sign = end ? -1.0 : 1.0;
    double* X = cv + size_t(end ? cv_count - 2 : 1) * cvdim;
    // Two points allow just the straight-line rule, and three points allow the quadratic but not
    // the cubic. These substitutions keep P[2] and P[3] from being read while null.
    if (cv_count == 4 && method <= 2)
        method = 1;
    if (cv_count == 5 && method == 2)
        method = 0;
    std::vector<double> B(cvdim);
    if (method == 2) {
        if (t[3] == t[0]) {
            method = 0;
        } else {
            const double I = (t[1] - t[0]) / (t[3] - t[0]), J = (t[2] - t[0]) / (t[3] - t[0]);
            if (HR_GetCubicBezCVsFrom4Points(cvdim, P[0], P[1], P[2], P[3], I, J, B.data(),
                                             nullptr) != 0) {
                method = 0;
            } else {
                for (int i = 0; i < cvdim; i++)
                    X[i] = (1.0 - I) * P[0][i] + I * B[i];
                return;
            }
        }
    }
    // Also reached when the cubic fit was degenerate. If the three parameters don't separate the
    // points either, the straight-line rule takes over, so methods 0 to 2 always produce a vertex.
    if (method == 0) {
        const double H = t[2] != t[0] ? (t[1] - t[0]) / (t[2] - t[0]) : 0.0;
        if (t[2] == t[0] || std::fabs(H * (1.0 - H)) <= HR_EPSILON) {
            method = 1;
        } else {
            HR_GetQuadBezCVFrom3Points(cvdim, P[0], P[1], P[2], H, B.data());
            for (int i = 0; i < cvdim; i++)
                X[i] = (1.0 - H) * P[0][i] + H * B[i];
            return;
        }
    }
    switch (method) {
    case 1:
        // One third of the way from the end point to its neighbouring point.
        for (int i = 0; i < cvdim; i++)
            X[i] = (2.0 * P[0][i] + P[1][i]) / 3.0;
        break;
    case 3: {
        // V gives a direction in the sense of travel along the curve. Its vertex lies a third of
        // the chord away for a unit V, ahead of the start point but behind the end point, hence
        // the sign.
        const double f = sign * HR_Distance(cvdim, P[0], P[1]) / 3.0;
        for (int i = 0; i < cvdim; i++)
            X[i] = P[0][i] + f * V[i];
        break;
    }
    case 4: {
        double d = t[1] - t[0];
        if (!(d > 0.0))
            d = HR_Distance(cvdim, P[0], P[1]);
        for (int i = 0; i < cvdim; i++)
            X[i] = P[0][i] + sign * V[i] / (3.0 * d);
        break;
    }
    case 5:
        // Methods 5 and 6 take V as a plain offset from the end point, added or subtracted,
        // without the sign change that the far end gets in method 3.
        for (int i = 0; i < cvdim; i++)
            X[i] = P[0][i] + V[i];
        break;
    case 6:
        for (int i = 0; i < cvdim; i++)
            X[i] = P[0][i] - V[i];
        break;
    case 7:
        // V is the vertex itself, not an offset.
        std::memcpy(X, V, sizeof(double) * cvdim);
        break;
    }
}

// A which of 0 sets the start, 1 the end and other values both. Points must still be in the vertex
// array, as methods 0 to 2 read up to four of them. The two ends don't disturb each other, since
// the vertices written hold no points.
int HR_SetInterpEndCondition(int which, int method, const double* aEndVector, int cvdim,
                             int cv_count, double* pCV, const double* aKnot)
{
    HR_ILLEGAL_IF(cv_count < 4 || cvdim < 1 || !pCV || !aKnot);
    HR_ILLEGAL_IF(method < 0 || method > 7 || (method >= 3 && !aEndVector));
    const bool bDoStart = which != 1, bDoEnd = which != 0;
    // Methods from 3 up use the vector, and one vector can't describe both ends.
    HR_ILLEGAL_IF(method >= 3 && bDoStart && bDoEnd);
    if (bDoStart)
        SetEnd(0, method, aEndVector, cvdim, cv_count, pCV, aKnot);
    if (bDoEnd)
        SetEnd(1, method, aEndVector, cvdim, cv_count, pCV, aKnot);
    return 0;
}

// Solves for vertices 2 to cv_count-3, which hold the points on entry. Vertices 0, 1, cv_count-2
// and cv_count-1 must be final beforehand. With cv_count = 7 there are three unknowns, vertices 2,
// 3 and 4.
int HR_SolveInterpInterior(int dim, int cv_count, const double* knot, double* cv)
{
    if (dim < 1 || cv_count < 5 || !knot || !cv)
        return -1;
    const int n = cv_count - 4;
    std::vector<double> sub(n), diag(n), super(n);
    double N[16];
    // Row j: the curve at knot[j+2] (the start of span j) is point j,
    // shaped there by vertices j, j+1, j+2.
    for (int j = 1; j <= n; j++) {
        HR_EvNurbBasis(4, knot + j, knot[j + 2], N);
        // At the start of its span a cubic's fourth basis function is zero, which keeps the system
        // tridiagonal.
        sub[j - 1] = N[0];
        diag[j - 1] = N[1];
        super[j - 1] = N[2];
    }
    double* Q = cv + 2 * size_t(dim);
    const double* CV1 = cv + dim;
    const double* CVk = cv + size_t(n + 2) * dim;
    for (int i = 0; i < dim; i++) {
        // The first row involves vertex 1 and the last row vertex cv_count-2, both known, so their
        // terms go to the right-hand side. When n is 1 both are taken from the same row.
        Q[i] -= sub[0] * CV1[i];
        Q[size_t(n - 1) * dim + i] -= super[n - 1] * CVk[i];
    }
    if (n == 1) {
        if (diag[0] != 0.0)
            for (int i = 0; i < dim; i++)
                Q[i] /= diag[0];
        return 0;
    }
    // The first row has no subdiagonal term left, so the subdiagonal passed on starts with the
    // second row's entry. The solution overwrites the points.
    return HR_SolveTridiagonal(dim, n, sub.data() + 1, diag.data(), super.data(), Q, Q);
}

// On entry vertices 1 to cv_count-3 hold the points, and the knots must already be extended
// periodically, because the basis at the seam reads the outer knots. The elimination has no
// pivoting: a zero pivot returns -2 and leaves the array partly reduced.
int HR_SolveInterpPeriodic(int dim, int cv_count, const double* knot, double* cv)
{
    if (dim < 1 || cv_count < 6 || !knot || !cv)
        return -1;
    // The last three vertices repeat the first three, which leaves cv_count-3 unknowns. The
    // minimum of 6 vertices gives 3, the fewest for which the neighbours j-1, j and j+1 are
    // distinct columns.
    const int n = cv_count - 3;
    std::vector<double> A(n), B(n), C(n), d(n), e(n), f(n), last(dim);
    double N[16];
    for (int j = 0; j < n; j++) {
        HR_EvNurbBasis(4, knot + j, knot[j + 2], N);
        A[j] = N[0];
        B[j] = N[1];
        C[j] = N[2];
    }
    // Unknown j is vertex j + 1. Row j couples unknowns j-1, j, j+1
    // cyclically: rows 0 .. n-2 are eliminated down the band, carrying a
    // fill column n-1; the last row, with its corner term in column 0,
    // follows along.
    double* r = cv + dim;
    auto R = [&](int j) { return r + size_t(j) * dim; };
    // d is the pivot, e the term to its right and f the term in the last column. Row 0's left
    // neighbour wraps to the last unknown, so A[0] starts in f.
    d[0] = B[0];
    e[0] = C[0];
    f[0] = A[0];
    // g is the last row's entry in the column now being eliminated, and h its diagonal. C[n-1]
    // wraps round to column 0.
    double g = C[n - 1], h = B[n - 1];
    std::memcpy(last.data(), R(n - 1), sizeof(double) * dim);
    for (int p = 0; p <= n - 2; p++) {
        if (d[p] == 0.0)
            return -2;
        if (p + 1 <= n - 2) {
            const double m = A[p + 1] / d[p];
            d[p + 1] = B[p + 1] - m * e[p];
            // In row n-2 the right neighbour is the last column itself, so C goes into f instead
            // of e and isn't counted twice.
            e[p + 1] = p + 2 < n - 1 ? C[p + 1] : 0.0;
            f[p + 1] = -m * f[p] + (p + 2 == n - 1 ? C[p + 1] : 0.0);
            for (int i = 0; i < dim; i++)
                R(p + 1)[i] -= m * R(p)[i];
        }
        const double m2 = g / d[p];
        // The last row's own left term A[n-1] joins when the sweep reaches column n-2; until then
        // its entries are pure fill.
        g = (p + 1 == n - 2 ? A[n - 1] : 0.0) - m2 * e[p];
        h -= m2 * f[p];
        for (int i = 0; i < dim; i++)
            last[i] -= m2 * R(p)[i];
    }
    if (h == 0.0)
        return -2;
    // The last unknown comes first, since the rows above depend on it through f; the others follow
    // upwards.
    double* x_last = R(n - 1);
    for (int i = 0; i < dim; i++)
        x_last[i] = last[i] / h;
    for (int p = n - 2; p >= 0; p--)
        for (int i = 0; i < dim; i++) {
            const double next = p + 1 < n - 1 ? e[p] * R(p + 1)[i] : 0.0;
            R(p)[i] = (R(p)[i] - next - f[p] * x_last[i]) / d[p];
        }
    // Restores the overlap: vertex 0 repeats vertex n, and vertices n+1 and n+2 repeat 1 and 2.
    std::memcpy(cv, cv + size_t(n) * dim, sizeof(double) * dim);
    std::memcpy(cv + size_t(n + 1) * dim, cv + dim, sizeof(double) * dim);
    std::memcpy(cv + size_t(n + 2) * dim, cv + 2 * size_t(dim), sizeof(double) * dim);
    return 0;
}

// Unit tangent estimate at an end A from the next points B and C (C may
// be null): towards B, or towards the middle vertex of the quadratic
// through A, B, C at chord-length parameters. A zero direction stays zero.
static void EstimateEndTangent(int dim, const double* A, const double* B, const double* C,
                               double* T)
{
    // Starting from B means that without a C the direction is simply that of the chord from A to
    // B.
    std::vector<double> Q(B, B + dim);
    if (C)
        HR_GetQuadBezCVThrough3Points(dim, A, B, C, Q.data());
    for (int i = 0; i < dim; i++)
        T[i] = Q[i] - A[i];
    const double l = HR_LengthVector(dim, T);
    if (l > 0.0)
        for (int i = 0; i < dim; i++)
            T[i] /= l;
}

// An end_type of 0 is open, 1 closed with clamped ends and a common tangent at the seam, 2
// periodic. Closed curves need at least three points and take no end_tan; a periodic one takes no
// start_tan either. The first point must not be repeated at the end of the list, as closing is
// done here.
int HR_CubicNurbThroughPoints(int dim, int count, const double* aPoint, int end_type,
                              const double* start_tan, const double* end_tan, int knot_style,
                              HR_Nurb* pNurb)
{
    if (!pNurb)
        return -1;
    *pNurb = HR_Nurb{};
    if (dim < 1 || !aPoint || count < 2 || end_type < 0 || end_type > 2)
        return -1;
    if (end_type != 0 && (count < 3 || end_tan))
        return -1;
    if (end_type == 2 && start_tan)
        return -1;
    const bool closed = end_type != 0;
    const int cv_count = count + 2 + (closed ? 1 : 0);
    auto point = [&](int i) { return aPoint + size_t(i % count) * dim; };
    double* knot = static_cast<double*>(std::malloc(sizeof(double) * (cv_count + 2)));
    double* cv = static_cast<double*>(std::malloc(sizeof(double) * cv_count * dim));
    auto fail = [&](int rc) {
        std::free(knot);
        std::free(cv);
        return rc;
    };
    if (!knot || !cv)
        return fail(-1);
    knot[0] = knot[1] = knot[2] = 0.0;
    double dmin = 0.0, dmax = 0.0;
    const int params = count + (closed ? 1 : 0);
    // The smallest and largest chords are tracked before any square root, so the spacing check
    // below compares distances. Styles other than 1 and 2 use unit steps and skip the distances.
    for (int i = 1; i < params; i++) {
        double d = 1.0;
        if (knot_style == 1 || knot_style == 2)
            d = HR_Distance(dim, point(i - 1), point(i));
        if (i == 1 || d < dmin)
            dmin = d;
        if (i == 1 || d > dmax)
            dmax = d;
        knot[2 + i] = knot[1 + i] + (knot_style == 2 ? hr_sqrt(d) : d);
    }
    knot[cv_count] = knot[cv_count + 1] = knot[cv_count - 1];
    // Refuses coincident or nearly coincident neighbours relative to the longest chord, since they
    // would give repeated knots and a singular system. The negated test also refuses a NaN.
    if (!(dmax > 0.0) || dmax * HR_SQRT_EPSILON >= dmin)
        return fail(-2);
    int rc = 0;
    // The outer knots repeat the spans from the other side of the seam. For parameters 0, 1, 3, 6
    // the knots become -5, -3, 0, 1, 3, 6, 7, 9. They replace the clamped values set above.
    if (end_type == 2) {
        const int L = cv_count - 1;
        knot[cv_count] = knot[L] + (knot[3] - knot[2]);
        knot[cv_count + 1] = knot[L] + (knot[4] - knot[2]);
        knot[1] = knot[2] - (knot[L] - knot[L - 1]);
        knot[0] = knot[2] - (knot[L] - knot[L - 2]);
        std::memcpy(cv + dim, aPoint, sizeof(double) * count * dim);
        rc = HR_SolveInterpPeriodic(dim, cv_count, knot, cv);
    } else {
        const double* first = point(0);
        const double* lastp = closed ? point(0) : point(count - 1);
        std::vector<double> T0(dim), T1(dim);
        if (start_tan)
            std::memcpy(T0.data(), start_tan, sizeof(double) * dim);
        else
            EstimateEndTangent(dim, first, point(1), count >= 3 ? point(2) : nullptr, T0.data());
        if (closed) {
            T1 = T0;
        } else if (end_tan) {
            std::memcpy(T1.data(), end_tan, sizeof(double) * dim);
        } else {
            // The estimate runs from the last point back into the curve, so it is negated to point
            // in the direction of travel.
            EstimateEndTangent(dim, point(count - 1), point(count - 2),
                               count >= 3 ? point(count - 3) : nullptr, T1.data());
            for (double& x : T1)
                x = -x;
        }
        std::memcpy(cv, first, sizeof(double) * dim);
        std::memcpy(cv + size_t(cv_count - 1) * dim, lastp, sizeof(double) * dim);
        // Two points leave no interior vertex; the tangents alone fix the single cubic span.
        if (count == 2) {
            HR_GetCubicBezCVsFromTangents(dim, first, T0.data(), lastp, T1.data(), cv + dim,
                                          cv + 2 * size_t(dim));
        } else {
            double c0 = knot[3] - knot[2], c1 = knot[cv_count - 1] - knot[cv_count - 2];
            // With one tangent and equal lengths on both sides, the vertices next to the seam lie
            // symmetrically about it, so the tangent direction carries through.
            if (closed)
                c0 = c1 = std::fmin(c0, c1);
            for (int i = 0; i < dim; i++) {
                // A clamped cubic's end derivative is 3 times the first leg divided by the first
                // span. A leg of a third of the span times T0 therefore gives the derivative T0.
                cv[dim + i] = first[i] + c0 / 3.0 * T0[i];
                cv[size_t(cv_count - 2) * dim + i] = lastp[i] - c1 / 3.0 * T1[i];
            }
            std::memcpy(cv + 2 * size_t(dim), point(1),
                        sizeof(double) * (cv_count - 4) * dim);
            rc = HR_SolveInterpInterior(dim, cv_count, knot, cv);
        }
    }
    // Solver codes below -1 are reported as -2, the same code as for points too close together;
    // other codes pass unchanged.
    if (rc != 0)
        return fail(rc < 0 && rc != -1 ? -2 : rc);
    HR_FillNurb(dim, 0, 4, cv_count, cv, knot, pNurb);
    return 0;
}

// Clamped ends: the order-1 knots at each end made equal (order 4).
static void ClampCubicKnots(int cv_count, double* knot)
{
    knot[0] = knot[1] = knot[2];
    knot[cv_count] = knot[cv_count + 1] = knot[cv_count - 1];
}

// Takes over the input's knot and vertex buffers, if given, by clearing its pointers. After a
// later failure they remain in pNurb with whatever was allocated here, so the caller must release
// them through pNurb. Supplied buffers must hold cv_count+2 knots and cv_count*dim coordinates,
// with cv_count being count+2, or count+3 when closed.
int HR_InterpolateNurb(HR_InterpInput* pInput, HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(!pNurb);
    *pNurb = HR_Nurb{};
    HR_ILLEGAL_IF(!pInput);
    const int dim = pInput->dim, count = pInput->count, is_closed = pInput->is_closed;
    const double* aPoint = pInput->aPoint;
    HR_ILLEGAL_IF(dim < 1 || count < 2 || !aPoint || is_closed < 0 || is_closed > 2);
    HR_ILLEGAL_IF(pInput->bKnotsAreSet && !pInput->aKnot);
    HR_ILLEGAL_IF(is_closed && count < 3);
    const int cv_count = count + 2 + (is_closed ? 1 : 0);
    pNurb->dim = dim;
    pNurb->order = 4;
    pNurb->cv_count = cv_count;
    double* knot = pInput->aKnot;
    pInput->aKnot = nullptr;
    if (!knot)
        knot = static_cast<double*>(std::malloc(sizeof(double) * (cv_count + 2)));
    if (!knot) {
        HR_ERROR("Out of memory");
        return HR_OUT_OF_MEMORY;
    }
    pNurb->knot = knot;
    // A uniformity of 0 gives chord-length spacing, 0.5 centripetal and 1 uniform.
    if (!pInput->bKnotsAreSet &&
        HR_GetInterpKnots(count, dim, 0, aPoint, 1.0 - pInput->uniformity, is_closed, knot + 2) != 0)
        return HR_ILLEGAL_INPUT;
    if (is_closed == 2)
        HR_SetPeriodicKnots(4, cv_count, knot);
    else
        ClampCubicKnots(cv_count, knot);
    double* cv = pInput->cv;
    pInput->cv = nullptr;
    if (!cv)
        cv = static_cast<double*>(std::malloc(sizeof(double) * cv_count * dim));
    if (!cv) {
        HR_ERROR("Out of memory");
        return HR_OUT_OF_MEMORY;
    }
    pNurb->cv = cv;
    if (is_closed == 2) {
        // The periodic solve expects point i at vertex i+1.
        std::memcpy(cv + dim, aPoint, sizeof(double) * count * dim);
        return HR_SolveInterpPeriodic(dim, cv_count, knot, cv);
    }
    std::memcpy(cv, aPoint, sizeof(double) * dim);
    // Vertices 1 and cv_count-2 are left open for the end conditions. With two points cv_count is
    // 4 and nothing is copied here.
    std::memcpy(cv + 2 * size_t(dim), aPoint + dim, sizeof(double) * (cv_count - 4) * dim);
    std::memcpy(cv + size_t(cv_count - 1) * dim,
                is_closed ? aPoint : aPoint + size_t(count - 1) * dim, sizeof(double) * dim);
    // A rejected end condition leaves its vertex unset: the curve is then
    // refused rather than built on an undefined vertex.
    int rc = HR_SetInterpEndCondition(0, pInput->method[0], pInput->aEndVector[0], dim, cv_count,
                                      cv, knot);
    if (rc == 0)
        rc = HR_SetInterpEndCondition(1, pInput->method[1], pInput->aEndVector[1], dim, cv_count,
                                      cv, knot);
    if (rc != 0)
        return rc;
    // With four vertices the ends and end conditions have fixed them all.
    return cv_count >= 5 ? HR_SolveInterpInterior(dim, cv_count, knot, cv) : 0;
}

// On entry the array holds a value and a derivative for each of cv_count/2 parameters, in pairs;
// on success it holds the vertices. The inner parameters must be double knots. A pair is converted
// using its own two entries alone, so working in place is possible. A -1 from inside the loop
// leaves earlier pairs already converted.
int HR_CubicNurbFromHermite(int dim, int cv_count, const double* knot, double* cv)
{
    if (cv_count < 4 || (cv_count & 1) || dim < 1 || !knot || !cv)
        return -1;
    const int m = cv_count / 2;
    double N[16];
    for (int k = 0; k < m; k++) {
        double* V = cv + size_t(2 * k) * dim;
        double* D = V + dim;
        if (k == 0 || k == m - 1) {
            // At an end the curve takes the end vertex; the derivative
            // there fixes its neighbour.
            const bool first = k == 0;
            const int s = first ? 0 : cv_count - 4;
            HR_EvNurbBasis(4, knot + s, first ? knot[2] : knot[cv_count - 1], N);
            // Must follow the basis call: it gets no parameter and works from the table in N,
            // adding the first derivatives from N[4] on.
            HR_EvNurbBasisDerivatives(4, knot + s, 1, N);
            const double end_der = first ? N[4] : N[7], next_der = first ? N[5] : N[6];
            if (next_der == 0.0)
                return -1;
            for (int i = 0; i < dim; i++) {
                const double v = V[i], d = D[i];
                // With knots 0, 0, 0, 1, 1, 1 the derivatives at the start are -3 and 3, so value
                // 2 and derivative 6 give (6 + 6) / 3 = 4.
                const double other = (d - end_der * v) / next_der;
                if (first) {
                    V[i] = v;
                    D[i] = other;
                } else {
                    // At the far end the pair's order is swapped: the value belongs in the last
                    // vertex and the solved neighbour before it.
                    V[i] = other;
                    D[i] = v;
                }
            }
            continue;
        }
        // An inner parameter t is a double knot: only vertices 2k and 2k+1
        // act there, with values a, b and derivatives c, -c.
        const int s = 2 * k;
        HR_EvNurbBasis(4, knot + s, knot[s + 2], N);
        HR_EvNurbBasisDerivatives(4, knot + s, 1, N);
        const double a = N[0], b = N[1], c = N[4];
        if (a + b == 0.0 || c == 0.0)
            return -1;
        for (int i = 0; i < dim; i++) {
            const double v = V[i], d = D[i];
            // Solves a*x + b*y = v and c*x - c*y = d. For unit spans on both sides a = b = 0.5 and
            // c = -1.5, so v = 1 and d = 3 give the vertices 0 and 2. Both inputs are saved first
            // because they are overwritten.
            V[i] = v / (a + b) + b * d / ((a + b) * c);
            D[i] = v / (a + b) - a * d / ((a + b) * c);
        }
    }
    return 0;
}

// ----- lofts ----------------------------------------------------------------------

int HR_GetLoftKnots(int count, HR_Nurb* const* apNurb, double e, int is_closed, double* aKnot)
{
    HR_ILLEGAL_IF(count < 1 || !aKnot);
    const int n = count + (is_closed ? 1 : 0);
    if (std::fabs(e) <= HR_SQRT_EPSILON) {
        for (int i = 0; i < n; i++)
            aKnot[i] = i;
        return 0;
    }
    aKnot[0] = 0.0;
    HR_ILLEGAL_IF(count == 1);
    HR_ILLEGAL_IF(!apNurb);
    for (int i = 1; i < n; i++) {
        const HR_Nurb* A = apNurb[i - 1];
        const HR_Nurb* B = apNurb[i % count];
        const int cvdim = A->dim + A->is_rat;
        double d2 = 0.0;
        for (int k = 0; k < A->cv_count; k++)
            d2 = std::fmax(d2, PointDistance2(A->dim, A->is_rat, A->cv + size_t(k) * cvdim,
                                              B->cv + size_t(k) * cvdim));
        // Identical neighbouring curves count as distance 1, so their parameters stay apart.
        if (!(d2 > 0.0))
            d2 = 1.0;
        aKnot[i] = aKnot[i - 1] + KnotSpacing(d2, e);
    }
    return 0;
}

// The common start of both lofts: checks, the surface's shape across the
// curves (order0, rows) and along them, and its knot and vertex buffers.
// Returns 0 or the failure code; the buffers taken over stay in the surface.
static int StartLoft(HR_LoftInput* pInput, HR_NurbSrf* pNurbSrf, int order0, int rows)
{
    // Direction 0 runs across the curves and direction 1 along them; a row of vertices is one
    // curve.
    const HR_Nurb* first = pInput->apNurb[0];
    pNurbSrf->dim = first->dim;
    pNurbSrf->is_rat = first->is_rat;
    pNurbSrf->order[0] = order0;
    pNurbSrf->cv_count[0] = rows;
    pNurbSrf->order[1] = first->order;
    pNurbSrf->cv_count[1] = first->cv_count;
    for (int d = 0; d < 2; d++) {
        double* knot = pInput->aKnot[d];
        // Clearing the input's pointer as each buffer is taken leaves a single owner, the surface,
        // even if a later allocation fails.
        pInput->aKnot[d] = nullptr;
        if (!knot)
            knot = static_cast<double*>(std::malloc(
                sizeof(double) * (pNurbSrf->order[d] + pNurbSrf->cv_count[d] - 2)));
        if (!knot) {
            HR_ERROR("Out of memory");
            return HR_OUT_OF_MEMORY;
        }
        pNurbSrf->knot[d] = knot;
    }
    // The surface takes its knots along the curves from the first curve; the others' knots aren't
    // consulted.
    if (!pInput->bKnotsAreSet[1])
        std::memcpy(pNurbSrf->knot[1], first->knot,
                    sizeof(double) * (first->order + first->cv_count - 2));
    double* cv = pInput->cv;
    pInput->cv = nullptr;
    const size_t row = size_t(first->cv_count) * (first->dim + first->is_rat);
    if (!cv)
        cv = static_cast<double*>(std::malloc(sizeof(double) * row * rows));
    if (!cv) {
        HR_ERROR("Out of memory");
        return HR_OUT_OF_MEMORY;
    }
    pNurbSrf->cv = cv;
    return 0;
}

// Every curve's control polygon is copied as one row of the first curve's
// size, so a missing curve or one of another shape would be read past its
// arrays: such a list is refused. 0 or HR_ILLEGAL_INPUT after a report.
static int CheckLoftCurves(int count, HR_Nurb* const* apNurb)
{
    // The first curve is the reference and is not tested here, so callers must have validated it.
    const HR_Nurb* first = apNurb[0];
    for (int i = 1; i < count; i++) {
        const HR_Nurb* pNurb = apNurb[i];
        HR_ILLEGAL_IF(!pNurb || !pNurb->cv || pNurb->dim != first->dim ||
                      pNurb->is_rat != first->is_rat || pNurb->cv_count != first->cv_count);
    }
    return 0;
}

static void CopyRow(const HR_Nurb* curve, size_t row, double* cv, int r)
{
    std::memcpy(cv + row * r, curve->cv, sizeof(double) * row);
}

// Interpolates the curves with a cubic across them. A rational curve's weights are interpolated
// along with its weighted coordinates, and an end vector has to supply a full row of numbers, not
// one point. Buffers taken from the input stay in the surface on failure.
int HR_LoftNurb(HR_LoftInput* pInput, HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(!pNurbSrf);
    *pNurbSrf = HR_NurbSrf{};
    HR_ILLEGAL_IF(!pInput);
    const int count = pInput->count, is_closed = pInput->is_closed;
    HR_Nurb** apNurb = pInput->apNurb;
    HR_ILLEGAL_IF(count < 2 || !apNurb || !pNurbSrf || is_closed < 0 || is_closed > 2);
    HR_ILLEGAL_IF(pInput->bKnotsAreSet[0] && !pInput->aKnot[0]);
    HR_ILLEGAL_IF(pInput->bKnotsAreSet[1] && !pInput->aKnot[1]);
    HR_ILLEGAL_IF(is_closed && count < 3);
    const HR_Nurb* pNurb = apNurb[0];
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    if (CheckLoftCurves(count, apNurb) != 0)
        return HR_ILLEGAL_INPUT;
    const int rows = count + 2 + (is_closed ? 1 : 0);
    int rc = StartLoft(pInput, pNurbSrf, 4, rows);
    if (rc != 0)
        return rc;
    double* knot = pNurbSrf->knot[0];
    if (!pInput->bKnotsAreSet[0] &&
        HR_GetLoftKnots(count, apNurb, 1.0 - pInput->uniformity, is_closed, knot + 2) != 0)
        return HR_ILLEGAL_INPUT;
    if (is_closed == 2)
        HR_SetPeriodicKnots(4, rows, knot);
    else
        ClampCubicKnots(rows, knot);
    // A curve with 5 vertices in 3 dimensions plus a weight is one point of 20 coordinates to the
    // solvers.
    const size_t row = size_t(pNurb->cv_count) * (pNurb->dim + pNurb->is_rat);
    const int rowdim = int(row);
    double* cv = pNurbSrf->cv;
    if (is_closed == 2) {
        for (int i = 0; i < count; i++)
            CopyRow(apNurb[i], row, cv, i + 1);
        return HR_SolveInterpPeriodic(rowdim, rows, knot, cv);
    }
    CopyRow(apNurb[0], row, cv, 0);
    // Rows 1 and rows-2 are skipped for the end conditions. For four open curves rows is 6, so
    // curves 1 and 2 go to rows 2 and 3.
    for (int i = 1; i < rows - 3; i++)
        CopyRow(apNurb[i], row, cv, i + 1);
    CopyRow(apNurb[is_closed ? 0 : count - 1], row, cv, rows - 1);
    rc = HR_SetInterpEndCondition(0, pInput->method[0], pInput->aEndVector[0], rowdim, rows, cv,
                                  knot);
    if (rc == 0)
        rc = HR_SetInterpEndCondition(1, pInput->method[1], pInput->aEndVector[1], rowdim, rows,
                                      cv, knot);
    if (rc != 0)
        return rc;
    return rows >= 5 ? HR_SolveInterpInterior(rowdim, rows, knot, cv) : 0;
}

// Joins neighbouring curves linearly, so the curves are the rows themselves and the end conditions
// in the input go unused. Any nonzero is_closed closes the surface by repeating the first curve;
// there is no separate periodic form.
int HR_RuledLoftNurb(HR_LoftInput* pInput, HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(!pNurbSrf);
    *pNurbSrf = HR_NurbSrf{};
    HR_ILLEGAL_IF(!pInput);
    const int count = pInput->count, is_closed = pInput->is_closed ? 1 : 0;
    HR_Nurb** apNurb = pInput->apNurb;
    HR_ILLEGAL_IF_TEXT(count < 2 || !apNurb,
                       "count < 2 || !apNurb || !pNurbSrf || is_closed < 0 || is_closed > 2");
    HR_ILLEGAL_IF(pInput->bKnotsAreSet[0] && !pInput->aKnot[0]);
    HR_ILLEGAL_IF(pInput->bKnotsAreSet[1] && !pInput->aKnot[1]);
    HR_ILLEGAL_IF(is_closed && count < 3);
    const HR_Nurb* pNurb = apNurb[0];
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    if (CheckLoftCurves(count, apNurb) != 0)
        return HR_ILLEGAL_INPUT;
    const int rows = count + is_closed;
    const int rc = StartLoft(pInput, pNurbSrf, 2, rows);
    if (rc != 0)
        return rc;
    // Order 2 needs one knot per row, so the parameters start at knot 0 without the offset of 2
    // used for cubics.
    if (!pInput->bKnotsAreSet[0] &&
        HR_GetLoftKnots(count, apNurb, 1.0 - pInput->uniformity, is_closed, pNurbSrf->knot[0]) != 0)
        return HR_ILLEGAL_INPUT;
    const size_t row = size_t(pNurb->cv_count) * (pNurb->dim + pNurb->is_rat);
    for (int i = 0; i < count; i++)
        CopyRow(apNurb[i], row, pNurbSrf->cv, i);
    if (is_closed)
        CopyRow(apNurb[0], row, pNurbSrf->cv, count);
    return 0;
}
