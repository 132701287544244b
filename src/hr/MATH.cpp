// MATH.cpp: the toolkit's small numeric layer on plain arrays of doubles:
// matrices in one heap block, overflow-safe lengths, products, point tests,
// boxes, polygon lengths, Greville parameters, unit-vector derivatives,
// normals at degenerate points, Bezier end conditions and angle units.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/hr/hr_local.h"

// Callers pass flat arrays plus a dimension, and results go to their own buffers; nothing is
// remembered between calls. Higher routines are built on the lower ones: unit vectors, cross
// products and box distances rest on the length and distance functions, and the surface normal
// chains the Gram test, the cross product and a final normalisation. The Bezier functions chain
// too, turning a curvature into a second derivative and that into a control point. Integer results
// are specific to their function: negative values report failure or a fallback, while positive
// ones often carry information, so callers must not treat nonzero as an error across the board.
static const char* const hr_source = "MATH";

// Row pointers and data share one malloc block, so the result must be released as a whole through
// HR_FreeMatrix, never row by row. The doubles are left uninitialised.
double** HR_AllocateMatrix(int row_count, int column_count)
{
    if (row_count < 1 || column_count < 1) {
        HR_ERROR("HR_AllocateMatrix: row_count < 1 || column_count < 1");
        return nullptr;
    }
    size_t table = sizeof(double*) * (size_t(row_count) + 1);
    // Rounds the pointer table up to a multiple of 8 so that the doubles behind it are aligned.
    // With 4-byte pointers and 2 rows, 12 bytes become 16.
    table = (table + 7) / 8 * 8;
    const size_t data = sizeof(double) * size_t(row_count) * size_t(column_count);
    char* block = static_cast<char*>(std::malloc(table + data));
    if (!block) {
        HR_ERROR("HR_AllocateMatrix: out of memory");
        return nullptr;
    }
    double** rows = reinterpret_cast<double**>(block);
    double* d = reinterpret_cast<double*>(block + table);
    // The loop runs one past the last row: rows[row_count] points just beyond the data and serves
    // as an end marker that must not be dereferenced.
    for (int i = 0; i <= row_count; i++)
        rows[i] = d + size_t(i) * column_count;
    return rows;
}

// Takes the address of the caller's pointer so it can be cleared after the free; a second call
// with the same variable then ends in the null branch instead of freeing twice.
void HR_FreeMatrix(double*** matrix_addr)
{
    if (!matrix_addr) {
        HR_ERROR("matrix_addr = 0");
        return;
    }
    if (!*matrix_addr) {
        HR_ERROR("*matrix_addr = 0");
        return;
    }
    std::free(*matrix_addr);
    *matrix_addr = nullptr;
}

void HR_SetIdentityMatrix(int n, double* M)
{
    if (n < 1 || !M)
        return;
    std::memset(M, 0, sizeof(double) * n * n);
    for (int i = 0; i < n; i++)
        M[i * n + i] = 1.0;
}

double HR_LengthVector(int dim, const double* V)
{
    return hr_length_of(dim, V);
}

// The three-element buffer is why only dim <= 3 goes through hr_length_of; higher dimensions sum
// the squares directly.
double HR_Distance(int dim, const double* P, const double* Q)
{
    if (dim <= 3) {
        double d[3];
        for (int i = 0; i < dim; i++)
            d[i] = Q[i] - P[i];
        return hr_length_of(dim, d);
    }
    double s = 0.0;
    for (int i = 0; i < dim; i++)
        s += (Q[i] - P[i]) * (Q[i] - P[i]);
    return hr_sqrt(s);
}

double HR_DistanceToMidpoint(int dim, const double* P, const double* Q, const double* R)
{
    if (dim <= 3) {
        double d[3];
        for (int i = 0; i < dim; i++)
            d[i] = P[i] - 0.5 * (Q[i] + R[i]);
        return hr_length_of(dim, d);
    }
    double s = 0.0;
    for (int i = 0; i < dim; i++) {
        const double d = P[i] - 0.5 * (Q[i] + R[i]);
        s += d * d;
    }
    return hr_sqrt(s);
}

double HR_DistanceSquared(int dim, const double* P, const double* Q)
{
    double s = 0.0;
    for (int i = 0; i < dim; i++)
        s += (Q[i] - P[i]) * (Q[i] - P[i]);
    return s;
}

double HR_LengthSquared(int dim, const double* V)
{
    double s = 0.0;
    for (int i = 0; i < dim; i++)
        s += V[i] * V[i];
    return s;
}

// The small dimensions are written out to avoid the loop. A negative dim reaches the default case,
// where the loop does not run and the result is 0.
double HR_DotProduct(int dim, const double* U, const double* V)
{
    switch (dim) {
    case 0: return 0.0;
    case 1: return U[0] * V[0];
    case 2: return U[0] * V[0] + U[1] * V[1];
    case 3: return U[0] * V[0] + U[1] * V[1] + U[2] * V[2];
    case 4: return U[0] * V[0] + U[1] * V[1] + U[2] * V[2] + U[3] * V[3];
    default: {
        double s = 0.0;
        for (int i = 0; i < dim; i++)
            s += U[i] * V[i];
        return s;
    }
    }
}

// Subtracts before multiplying, which loses less precision than two separate dot products when P
// and Q are large and close together. With U as a normal and Q on a plane, the result is the
// signed distance of P times the length of U.
double HR_DotDifference(int dim, const double* U, const double* P, const double* Q)
{
    double s = 0.0;
    for (int i = 0; i < dim; i++)
        s += U[i] * (P[i] - Q[i]);
    return s;
}

int HR_UnitVector(int dim, const double* V, double* U)
{
    const double L = HR_LengthVector(dim, V);
    // L != L holds only for NaN. Both failures return before U is written, so its old contents
    // survive.
    if (L == 0.0 || L != L) {
        HR_WARNING("HR_UnitVector(dim,zero vector,.)");
        return -1;
    }
    const double r = 1.0 / L;
    for (int i = 0; i < dim; i++)
        U[i] = V[i] * r;
    return 0;
}

// The inputs are scaled to unit length first so that the component products cannot overflow, and
// the scale is put back at the end. *length receives the length of the unit vectors' product, the
// sine of the angle, not the length of W: U = (2,0,0) and V = (0,3,0) give W = (0,0,6) but *length
// = 1.
int HR_CrossProduct(const double* U, const double* V, double* W, double* length)
{
    const double a = HR_LengthVector(3, U), b = HR_LengthVector(3, V);
    double scratch[3];
    double* out = W ? W : scratch;
    if (a == 0.0 || b == 0.0) {
        out[0] = out[1] = out[2] = 0.0;
        if (length)
            *length = 0.0;
        // Bit 1 marks a zero U and bit 2 a zero V, so 3 means both are zero.
        return (a == 0.0 ? 1 : 0) + (b == 0.0 ? 2 : 0);
    }
    // Local copies let W be the same array as U or V.
    const double u[3] = {U[0] / a, U[1] / a, U[2] / a};
    const double v[3] = {V[0] / b, V[1] / b, V[2] / b};
    const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    if (length)
        *length = HR_LengthVector(3, c);
    const double ab = a * b;
    out[0] = ab * c[0];
    out[1] = ab * c[1];
    out[2] = ab * c[2];
    return 0;
}

// t2 is a squared tolerance. It is used up coordinate by coordinate, so a distant point leaves the
// loop early: t2 = 25 with differences 3 and 4 goes 25, 16, 0 and still counts as near.
int HR_IsNearPoint(int dim, const double* P, const double* Q, double t2)
{
    if (t2 < 0.0)
        return 0;
    double r = t2;
    for (int i = 0; i < dim; i++) {
        r -= (P[i] - Q[i]) * (P[i] - Q[i]);
        if (r < 0.0)
            return 0;
    }
    // A NaN passes the r < 0.0 test inside the loop and is turned into 0 only here.
    return r >= 0.0 ? 1 : 0;
}

int HR_IsSamePoint(int count, const double* P, const double* Q)
{
    // The tolerance is relative to the largest absolute coordinate across both arrays. Starting s
    // above zero keeps a small tolerance when everything lies near the origin.
    double s = HR_SQRT_EPSILON, e = 0.0;
    for (int i = 0; i < count; i++) {
        s = std::fmax(s, std::fmax(std::fabs(P[i]), std::fabs(Q[i])));
        e = std::fmax(e, std::fabs(P[i] - Q[i]));
    }
    return e <= s * HR_SQRT_EPSILON ? 1 : 0;
}

int HR_GetPointBoxDistance(int dim, const double* P, const double* Lo, const double* Hi,
                           double* dmin, double* dmax)
{
    if (dim < 1 || !P || !Lo || !Hi)
        return HR_ILLEGAL_INPUT;
    // Holds near and far back to back, so 32 doubles suffice up to dim 16.
    double stack_area[32];
    std::vector<double> heap_area;
    double* near = stack_area;
    if (dim > 16) {
        heap_area.resize(2 * size_t(dim));
        near = heap_area.data();
    }
    double* far = near + dim;
    bool outside = false;
    int on_face = 0;
    for (int i = 0; i < dim; i++) {
        const double lo = P[i] - Lo[i], hi = Hi[i] - P[i];
        // Picks the face farther from P, for the maximum distance. For a box side 0 to 10, P = 3
        // gives lo = 3 and hi = 7, so far is 10 and near stays 3; P = -2 gives near 0 and far 10.
        far[i] = hi >= lo ? Hi[i] : Lo[i];
        if (P[i] < Lo[i]) {
            near[i] = Lo[i];
            outside = true;
        } else if (P[i] > Hi[i]) {
            near[i] = Hi[i];
            outside = true;
        } else {
            near[i] = P[i];
        }
        if (hi >= lo ? lo == 0.0 : hi == 0.0)
            on_face++;
    }
    if (dmin)
        *dmin = HR_Distance(dim, P, near);
    if (dmax)
        *dmax = HR_Distance(dim, P, far);
    if (outside)
        return 2;
    // 1 requires all coordinates to lie on a face, as at a corner of the box; other points that
    // are not outside give 0.
    return on_face == dim ? 1 : 0;
}

// N·(C - P) is linear in C, so its extremes over a box occur at corners and testing eight of them
// is enough. The bits of corner choose between A and B per axis, so the two need not be ordered.
// The values are distances scaled by the length of N.
void HR_GetBoxPlaneRange(const double* P, const double* N, const double* A, const double* B,
                         double* min, double* max)
{
    double lo = HR_DotDifference(3, N, A, P), hi = lo;
    for (int corner = 0; corner < 8; corner++) {
        const double C[3] = {(corner & 1) ? B[0] : A[0], (corner & 2) ? B[1] : A[1],
                             (corner & 4) ? B[2] : A[2]};
        const double v = HR_DotDifference(3, N, C, P);
        if (v < lo)
            lo = v;
        else if (v > hi)
            hi = v;
    }
    if (min)
        *min = lo;
    if (max)
        *max = hi;
}

// E holds the coefficients of E0*x + E1*y + E2*z + E3 = 0 and need not be normalised, because f is
// divided by the squared normal length. A null P means the origin. For E = (0,0,2,-6) and P =
// (1,1,5), f = 4/4 = 1 and z becomes 5 - 2 = 3.
int HR_ProjectPointToPlane(const double* E, const double* P, double* X)
{
    if (!E || !X)
        return HR_ILLEGAL_INPUT;
    if (P) {
        if (P != X)
            std::memcpy(X, P, sizeof(double) * 3);
    } else {
        X[0] = X[1] = X[2] = 0.0;
    }
    const double q = E[0] * E[0] + E[1] * E[1] + E[2] * E[2];
    // X already holds the starting point here, so a zero normal returns an error with X equal to
    // the unprojected point.
    if (q == 0.0)
        return HR_ILLEGAL_INPUT;
    const double f = (E[0] * X[0] + E[1] * X[1] + E[2] * X[2] + E[3]) / q;
    for (int i = 0; i < 3; i++)
        X[i] -= f * E[i];
    return 0;
}

// Out may be A or B itself. If either value is NaN the comparison fails and B[i] is taken, whereas
// HR_MaxArray takes A[i].
void HR_MinArray(int count, const double* A, const double* B, double* Out)
{
    for (int i = 0; i < count; i++)
        Out[i] = A[i] < B[i] ? A[i] : B[i];
}

void HR_MaxArray(int count, const double* A, const double* B, double* Out)
{
    for (int i = 0; i < count; i++)
        Out[i] = A[i] < B[i] ? B[i] : A[i];
}

// Swaps whole blocks of step doubles, keeping the order inside a block. With count 5 the pairs are
// 0-4 and 1-3, and block 2 stays where it is.
int HR_ReverseArray(int step, int count, double* A)
{
    if (step < 1 || count < 1 || !A)
        return -1;
    for (int i = 0, j = count - 1; i < j; i++, j--)
        for (int c = 0; c < step; c++) {
            const double x = A[i * step + c];
            A[i * step + c] = A[j * step + c];
            A[j * step + c] = x;
        }
    return 0;
}

// With init set, the box is seeded from the first point and success returns 0. Otherwise the given
// box is grown, and 1 tells that it changed. A -2 for a bad weight can come after earlier points
// have already enlarged the box.
int HR_GetPointsBox(int dim, int is_rat, int count, const double* points, int init, double* min,
                    double* max)
{
    HR_ILLEGAL_IF(dim < 1 || count < 1 || !points || !min || !max);
    if (is_rat < 0 || is_rat > 1)
        return HR_ILLEGAL_INPUT;
    if (!init) {
        // The else-if further down relies on min <= max: only then can a value not be below one
        // and above the other.
        for (int i = 0; i < dim; i++)
            HR_CHECK_RETURN(min[i] > max[i], "*min++ > *max++", HR_ILLEGAL_INPUT);
    }
    const int cvdim = dim + is_rat;
    int start = 0;
    bool changed = false;
    double w0 = 1.0;
    if (is_rat) {
        w0 = points[dim];
        if (init) {
            if (w0 == 0.0)
                return -2;
            for (int i = 0; i < dim; i++)
                min[i] = max[i] = points[i] / w0;
            start = 1;
        }
    } else if (init) {
        std::memcpy(min, points, sizeof(double) * dim);
        std::memcpy(max, points, sizeof(double) * dim);
        start = 1;
    }
    for (int j = start; j < count; j++) {
        const double* p = points + j * cvdim;
        double r = 1.0;
        if (is_rat) {
            const double w = p[dim];
            if (w == 0.0 || (w < 0.0 && w0 > 0.0))
                return -2;
            r = 1.0 / w;
        }
        for (int i = 0; i < dim; i++) {
            const double v = is_rat ? p[i] * r : p[i];
            if (v < min[i]) {
                min[i] = v;
                changed = true;
            } else if (v > max[i]) {
                max[i] = v;
                changed = true;
            }
        }
    }
    if (init)
        return 0;
    return changed ? 1 : 0;
}

int HR_LengthPolygon(int dim, int is_rat, int count, const double* P, int stride, double* length)
{
    // Cleared before the argument checks so that failing calls leave 0 in *length rather than an
    // old value.
    if (length)
        *length = 0.0;
    if (stride == 0)
        stride = dim + is_rat;
    HR_ILLEGAL_IF(dim < 1 || count < 2 || is_rat < 0 || is_rat > 1 || stride < (dim+is_rat) ||
                  !P || !length);
    // Partial sums on the stack up to 64 blocks (8192 points), else the heap.
    double stack_partial[64];
    std::vector<double> heap_partial;
    double* partial = stack_partial;
    // One slot for each 128 points plus one covers the sums stored below. For count = 300, j
    // reaches 128 and 256, so two of three slots are filled and the last 43 segments remain in
    // sum.
    const size_t blocks = size_t(count) / 128 + 1;
    if (blocks > 64) {
        heap_partial.resize(blocks);
        partial = heap_partial.data();
    }
    size_t made = 0;
    double sum = 0.0;
    double prev_r = 1.0;
    if (is_rat) {
        if (P[dim] == 0.0) {
            HR_ERROR("HR_LengthPolygon: Zero weight");
            return -1;
        }
        prev_r = 1.0 / P[dim];
    }
    for (int j = 1; j < count; j++) {
        const double* a = P + size_t(j - 1) * stride;
        const double* b = P + size_t(j) * stride;
        double seg;
        if (is_rat) {
            if (b[dim] == 0.0) {
                HR_ERROR("HR_LengthPolygon: Zero weight");
                return -1;
            }
            const double r = 1.0 / b[dim];
            double s = 0.0;
            for (int i = 0; i < dim; i++) {
                const double d = a[i] * prev_r - b[i] * r;
                s += d * d;
            }
            seg = hr_sqrt(s);
            // Carried over as the reciprocal weight of the next segment's start point, so a weight
            // is inverted only once.
            prev_r = r;
        } else {
            seg = HR_Distance(dim, a, b);
        }
        sum += seg;
        // Summing in blocks keeps the rounding of long polygons small.
        if (j % 128 == 0) {
            partial[made++] = sum;
            sum = 0.0;
        }
    }
    for (size_t i = 0; i < made; i++)
        sum += partial[i];
    *length = sum;
    return 0;
}

// Each value is the mean of the order - 1 knots starting at knot[i]. Output is packed from g[0],
// whatever cv0 is.
int HR_GetGrevAb(int order, int cv_count, const double* knot, int cv0, int cv1, double* g)
{
    HR_ILLEGAL_IF(order < 2 || !knot || !g || cv_count < order || cv0 < 0 || cv1 < cv0 ||
                  cv1 >= cv_count);
    if (order == 2) {
        std::memcpy(g, knot + cv0, sizeof(double) * (cv1 - cv0 + 1));
        return 0;
    }
    const double r = 1.0 / (order - 1);
    for (int i = cv0; i <= cv1; i++) {
        const double first = knot[i], last = knot[i + order - 2];
        double v;
        // Equal end knots mean all knots between are equal too, in a nondecreasing vector;
        // returning the knot itself avoids rounding from the averaging.
        if (first == last) {
            v = first;
        } else {
            double m = 0.0;
            for (int k = i; k <= i + order - 2; k++)
                m += knot[k];
            m *= r;
            const double mid = knot[i + (order - 1) / 2];
            // Snaps a mean that differs from the middle knot only by rounding onto that knot. For
            // order 4, knots 1, 2, 3 give exactly 2, while 0, 0, 1 have middle knot 0 and keep
            // their mean of 1/3.
            v = std::fabs(m - mid) <= (std::fabs(last - first) + std::fabs(m)) * HR_SQRT_EPSILON
                    ? mid
                    : m;
        }
        g[i - cv0] = v;
    }
    return 0;
}

int HR_EvUnitVectorDer(int dim, const double* V, const double* dV, double* U, double* dU)
{
    double stack_U[16];
    std::vector<double> heap_U;
    // dU is computed from U, so storage is needed even when the caller does not want U.
    if (!U) {
        U = stack_U;
        if (dim > 16) {
            heap_U.resize(dim);
            U = heap_U.data();
        }
    }
    const double L = HR_LengthVector(dim, V);
    if (L != 0.0) {
        const double r = 1.0 / L;
        for (int i = 0; i < dim; i++)
            U[i] = V[i] * r;
        if (dU && dV) {
            const double d = HR_DotProduct(dim, dV, U);
            const double r2 = 1.0 / (L * L);
            for (int i = 0; i < dim; i++)
                dU[i] = (U[i] * (-d) + dV[i]) * r2;
        }
        return 0;
    }
    if (dV) {
        const double Ld = HR_LengthVector(dim, dV);
        if (Ld > 0.0) {
            // Where V vanishes, its direction for increasing parameter tends to that of dV, so
            // that becomes U. The -2 tells callers that U is this limit and that dU was merely
            // zeroed.
            for (int i = 0; i < dim; i++)
                U[i] = dV[i] / Ld;
            if (dU)
                std::memset(dU, 0, sizeof(double) * dim);
            return -2;
        }
    }
    std::memset(U, 0, sizeof(double) * dim);
    if (dU)
        std::memset(dU, 0, sizeof(double) * dim);
    return -1;
}

// a, b and c are the dot products Su·Su, Su·Sv and Sv·Sv. The first two tests catch one vector
// being negligible beside the other, and through >= also both being zero; the last catches nearly
// parallel vectors, since d is a*c times the squared sine of their angle.
int HR_IsDegenerateGram(double a, double b, double c, double* det)
{
    const double d = a * c - b * b;
    if (det)
        *det = d;
    if (c * HR_EPSILON >= a || a * HR_EPSILON >= c ||
        std::fabs(d) <= std::fmax(a * c, b * b) * HR_SQRT_EPSILON)
        return 1;
    return 0;
}

// Returns 0 for a regular normal, 1 for one found from second derivatives, and -1 if no direction
// exists, with N then not normalised. The second derivatives are read only in the degenerate case.
int HR_EvUnitNormal(int quadrant, const double* Su, const double* Sv, const double* Suu,
                    const double* Suv, const double* Svv, double* N)
{
    const int g = HR_IsDegenerateGram(HR_LengthSquared(3, Su), HR_DotProduct(3, Su, Sv),
                                      HR_LengthSquared(3, Sv), nullptr);
    if (g == 0) {
        HR_CrossProduct(Su, Sv, N, nullptr);
    } else {
        // l and m give the direction from which the point is approached; quadrant values other
        // than 2, 3 and 4 behave as the first quadrant.
        double l = 1.0, m = 1.0;
        if (quadrant == 2) {
            l = -1.0;
        } else if (quadrant == 3) {
            l = -1.0;
            m = -1.0;
        } else if (quadrant == 4) {
            m = -1.0;
        }
        double X[3], Y[3], A[3], B[3];
        for (int i = 0; i < 3; i++) {
            // X and Y are the changes of Su and Sv along (l, m). By the product rule, X x Sv + Su
            // x Y is the first-order change of Su x Sv, which gives the normal's limit where the
            // product itself vanishes.
            X[i] = l * Suu[i] + m * Suv[i];
            Y[i] = l * Suv[i] + m * Svv[i];
        }
        HR_CrossProduct(X, Sv, A, nullptr);
        HR_CrossProduct(Su, Y, B, nullptr);
        for (int i = 0; i < 3; i++)
            N[i] = A[i] + B[i];
    }
    const double L = HR_LengthVector(3, N);
    if (!(L > 0.0))
        return -1;
    for (int i = 0; i < 3; i++)
        N[i] /= L;
    return g;
}

// Inverts the end derivative formula D1 = (order - 1) * (CV1 - P0), so order must be at least 2.
// For order 4, P0 = 0 and D1 = 6 give CV1 = 2.
int HR_Get2ndBezCVFrom1rstDer(int dim, int order, const double* P0, const double* D1,
                              double* CV1)
{
    const double d = order - 1;
    for (int i = 0; i < dim; i++)
        CV1[i] = P0[i] + D1[i] / d;
    return 0;
}

// Solves D2 = d * (d - 1) * (CV2 - 2*CV1 + P0) for CV2. The division needs order 3 or more. For
// order 4, P0 = 0, CV1 = 2 and D2 = 12 give 12/6 + 4 = 6.
int HR_Get3rdBezCVFrom2ndDer(int dim, int order, const double* P0, const double* CV1,
                             const double* D2, double* CV2)
{
    const double d = order - 1;
    for (int i = 0; i < dim; i++)
        CV2[i] = D2[i] / (d * (d - 1.0)) + 2.0 * CV1[i] - P0[i];
    return 0;
}

// Curvature fixes only the part of the second derivative normal to the curve; this picks the one
// without a tangential part, assuming K is perpendicular to D1.
int HR_GetDerFromCurvature(int dim, const double* D1, const double* K, double* D2)
{
    const double s = HR_LengthSquared(dim, D1);
    for (int i = 0; i < dim; i++)
        D2[i] = K[i] * s;
    return 0;
}

int HR_Get3rdBezCVFromCurvature(int dim, int order, const double* P0, const double* CV1,
                                const double* K, double* CV2)
{
    // The first half holds the first derivative recovered from P0 and CV1, the second half the
    // second derivative.
    std::vector<double> D(2 * size_t(dim));
    const double d = order - 1;
    for (int i = 0; i < dim; i++)
        D[i] = d * (CV1[i] - P0[i]);
    HR_GetDerFromCurvature(dim, D.data(), K, D.data() + dim);
    return HR_Get3rdBezCVFrom2ndDer(dim, order, P0, CV1, D.data() + dim, CV2);
}

// M is a 4 by 4 array with row stride 4 whatever the degree, and unused entries stay zero. Row r
// gives Bezier point r from the power coefficients: for a cubic, row 1 is a0 + a1/3. An
// unsupported degree fails after M has been cleared.
int HR_GetPowerToBezierMatrix(int degree, double* M)
{
    HR_ILLEGAL_IF(!M);
    std::memset(M, 0, sizeof(double) * 16);
    HR_ILLEGAL_IF(degree < 1 || degree > 3);
    static const double rows1[2][2] = {{1, 0}, {1, 1}};
    static const double rows2[3][3] = {{1, 0, 0}, {1, 0.5, 0}, {1, 1, 1}};
    static const double rows3[4][4] = {
        {1, 0, 0, 0}, {1, 1.0 / 3.0, 0, 0}, {1, 2.0 / 3.0, 1.0 / 3.0, 0}, {1, 1, 1, 1}};
    for (int r = 0; r <= degree; r++)
        for (int c = 0; c <= degree; c++)
            M[r * 4 + c] = degree == 1 ? rows1[r][c] : degree == 2 ? rows2[r][c] : rows3[r][c];
    return 0;
}

// The factor is pi/180, so 180 gives pi.
double HR_DegreesToRadians(double angle)
{
    return angle * 0.017453292519943295;
}

// The factor is pi/200, since a right angle has 100 grads.
double HR_GradsToRadians(double angle)
{
    return angle * 0.015707963267948967;
}
