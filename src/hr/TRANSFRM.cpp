// TRANSFRM.cpp: 4 x 4 projective transforms: tests, product and inverse,
// the constructors (translation, scales, rotations, alignment, plane
// projections) and their application to points, vectors, point arrays,
// curves, surfaces and the placements of the primitive records.
#include <cmath>
#include <cstring>
#include <vector>

#include "src/hr/hr_local.h"
#include "src/hr/hr_prim.h"
#include "src/hr/hr_solve.h"

// Builds, combines and applies 4 x 4 matrices stored row by row, acting on column vectors: entries
// 3, 7 and 11 hold the translation and entries 12 to 15 produce the weight. The constructors store
// the identity before they test their other arguments, so a refused call still leaves a usable
// matrix. Composite transforms grow by multiplying on the left, so the factor added last acts
// last. Curves and surfaces pass their vertices through the point array loop, while primitive
// records only have their placement multiplied. The tests for identity and zero matrices come
// first there: the identity costs nothing and a zero matrix is reported as 1 with the data
// unchanged.
static const char* const hr_source = "TRANSFRM";

static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Sets the translation column so that the 3 x 3 block acts about center:
// x -> R (x - C) + C.
static void SetCenter(const double* center, HR_Xform x)
{
    // Without a center the translation column stays as the caller left it. With one, the 3 x 3
    // block must already be final, because the column is computed from it and overwritten.
    if (!center)
        return;
    for (int r = 0; r < 3; r++)
        x[4 * r + 3] = center[r] - (x[4 * r] * center[0] + x[4 * r + 1] * center[1] +
                                    x[4 * r + 2] * center[2]);
}

// Every primitive record begins with its placement transform.
static double* Placement(void* primitive)
{
    // The cast holds only while the 16 doubles of the placement are the first member of the
    // record; a field put before them would be overwritten as matrix entries.
    return static_cast<double*>(primitive);
}

static int XformPlacement(const HR_Xform xform, double* placement)
{
    // Returns 0 when the placement is up to date and 1 when a zero matrix was refused, which would
    // have wiped out the placement for good.
    if (HR_IsIdentityXform(xform))
        return 0;
    if (HR_IsZeroXform(xform))
        return 1;
    // xform goes on the left so that it acts after the existing placement. Source and destination
    // may be the same array because the product is formed in a local one.
    HR_MultiplyXform(xform, placement, placement);
    return 0;
}

int HR_IsIdentityXform(const HR_Xform xform)
{
    if (!xform)
        return 0;
    // The comparison is exact, with no tolerance: a matrix that is off by rounding counts as a
    // real transform and is applied in full.
    for (int i = 0; i < 16; i++)
        if (xform[i] != identity[i])
            return 0;
    return 1;
}

int HR_IsZeroXform(const HR_Xform xform)
{
    if (!xform)
        return 0;
    for (int i = 0; i < 16; i++)
        if (xform[i] != 0.0)
            return 0;
    return 1;
}

void HR_SetIdentityXform(HR_Xform xform)
{
    if (xform)
        memcpy(xform, identity, sizeof identity);
}

void HR_MultiplyXform(const HR_Xform A, const HR_Xform B, HR_Xform AB)
{
    // The product is collected here and copied at the end, so AB may be the same array as A or B.
    // Callers in this file depend on that.
    double P[16];
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            P[4 * r + c] = A[4 * r] * B[c] + A[4 * r + 1] * B[4 + c] + A[4 * r + 2] * B[8 + c] +
                           A[4 * r + 3] * B[12 + c];
    memcpy(AB, P, sizeof P);
}

// Gaussian elimination with partial pivoting on [M | I], written out for
// the fixed 4 x 8 array; eliminations whose multiplier is negligible
// beside the pivot are skipped.
int HR_InvertXform(const HR_Xform M, HR_Xform Minv)
{
    // The left half starts as M and the right half as the identity; once the left half is reduced,
    // the right half holds the inverse. Minv is written only after success, so it may be M itself
    // and is unchanged when the matrix is singular.
    double a[4][8];
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            a[r][c] = M[4 * r + c];
            a[r][4 + c] = r == c ? 1.0 : 0.0;
        }
    }
    auto singular = [&]() {
        HR_ERROR("HR_InvertXform: singular matrix");
        return -1;
    };
    // Columns before from are finished and never read again, so the swap, like the other row
    // helpers, leaves stale values there.
    auto swap_rows = [&](int r0, int r1, int from) {
        for (int c = from; c < 8; c++) {
            double t = a[r0][c];
            a[r0][c] = a[r1][c];
            a[r1][c] = t;
        }
    };
    auto scale_row = [&](int r, int from, double pivot) {
        double s = 1.0 / pivot;
        for (int c = from; c < 8; c++)
            a[r][c] *= s;
    };
    auto subtract = [&](int r, int p, int from, double m) {
        for (int c = from; c < 8; c++)
            a[r][c] -= m * a[p][c];
    };
    // The largest entry in the column is taken as pivot, which keeps the multipliers small beside
    // it and limits the growth of rounding errors.
    auto pivot_column = [&](int col) {
        int p = col;
        for (int r = col + 1; r < 4; r++)
            if (std::fabs(a[r][col]) > std::fabs(a[p][col]))
                p = r;
        return p;
    };

    // Columns 0 and 1: full pivot search below the diagonal.
    for (int col = 0; col < 2; col++) {
        int p = pivot_column(col);
        double pivot = a[p][col];
        if (pivot == 0.0)
            return singular();
        if (p != col)
            swap_rows(p, col, col);
        double tol = std::fabs(pivot) * HR_EPSILON;
        // Starts one column past the pivot, whose own entry is not read again and is treated as 1
        // from here on. With a pivot of 4 and a 2 below it, the pivot row is divided by 4 and then
        // taken twice from the lower row.
        scale_row(col, col + 1, pivot);
        for (int r = col + 1; r < 4; r++)
            if (std::fabs(a[r][col]) > tol)
                subtract(r, col, col + 1, a[r][col]);
    }
    // Column 2.
    if (std::fabs(a[2][2]) < std::fabs(a[3][2]))
        swap_rows(2, 3, 2);
    // A zero tolerance catches a zero pivot and also one so small that the product underflows.
    double tol = std::fabs(a[2][2]) * HR_EPSILON;
    if (tol == 0.0)
        return singular();
    scale_row(2, 3, a[2][2]);
    if (std::fabs(a[3][2]) > tol)
        subtract(3, 2, 3, a[3][2]);
    // Column 3.
    if (a[3][3] == 0.0)
        return singular();
    scale_row(3, 4, a[3][3]);

    // Back substitution on the right half.
    const int back[6][2] = {{2, 3}, {1, 3}, {0, 3}, {1, 2}, {0, 2}, {0, 1}};
    for (const auto& b : back) {
        double m = a[b[0]][b[1]];
        if (std::fabs(m) > HR_EPSILON)
            subtract(b[0], b[1], 4, m);
    }
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            Minv[4 * r + c] = a[r][4 + c];
    return 0;
}

int HR_Invert3x3(const double* M, double* Minv)
{
    // The 3 x 3 matrix is set in the corner of an identity, whose inverse has the 3 x 3 inverse in
    // the same corner. All of M is copied first, so Minv may be M.
    HR_Xform X = {M[0], M[1], M[2], 0, M[3], M[4], M[5], 0, M[6], M[7], M[8], 0, 0, 0, 0, 1};
    int rc = HR_InvertXform(X, X);
    if (rc != 0)
        return rc;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            Minv[3 * r + c] = X[4 * r + c];
    return 0;
}

int HR_GetTranslationXform(const double* Delta, HR_Xform xform)
{
    HR_ILLEGAL_IF(!xform);
    HR_SetIdentityXform(xform);
    HR_ILLEGAL_IF(!Delta);
    xform[3] = Delta[0];
    xform[7] = Delta[1];
    xform[11] = Delta[2];
    return 0;
}

int HR_GetScaleXform(double scale, const double* center, HR_Xform xform)
{
    HR_ILLEGAL_IF(!xform);
    HR_SetIdentityXform(xform);
    // Only zero is refused, since it would collapse everything to one point; a negative scale is
    // accepted and also reflects.
    HR_ILLEGAL_IF(scale == 0.0);
    xform[0] = xform[5] = xform[10] = scale;
    // The offset keeps center fixed. For scale 2 and a center coordinate of 3 it is -3, and 2 * 3
    // - 3 gives 3 again.
    if (center)
        for (int r = 0; r < 3; r++)
            xform[4 * r + 3] = (1.0 - scale) * center[r];
    return 0;
}

int HR_GetAxisScaleXform(double s0, const double* axis0, double s1, const double* axis1,
                         double s2, const double* axis2, const double* center, HR_Xform xform)
{
    HR_ILLEGAL_IF(!xform);
    // Equal factors scale alike in every direction, so the axes are ignored and the uniform
    // constructor also applies its test for zero.
    if (s1 == s0 && s2 == s0)
        return HR_GetScaleXform(s0, center, xform);
    HR_SetIdentityXform(xform);
    static const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    const double* a0 = axis0 ? axis0 : X;
    const double* a1 = axis1 ? axis1 : Y;
    const double* a2 = axis2 ? axis2 : Z;
    // Sums s * a * transpose(a) over the three axes. This stretches by s along each axis only if
    // the axes are unit length and mutually perpendicular, which is not checked.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            xform[4 * i + j] = s0 * a0[i] * a0[j] + s1 * a1[i] * a1[j] + s2 * a2[i] * a2[j];
    SetCenter(center, xform);
    return 0;
}

// Takes the sine and cosine rather than an angle; the caller must supply a matching pair and an
// axis of unit length. A null axis means Z. With s = 1 and c = 0 about Z, m[1] is -1 and m[4] is
// 1, so X turns onto Y.
int HR_GetRotationXform(const double* axis, const double* center, double s, double c,
                        HR_Xform xform)
{
    HR_ILLEGAL_IF(!xform);
    HR_SetIdentityXform(xform);
    if (s == 0.0 && c == 1.0)
        return 0;
    static const double Z[3] = {0, 0, 1};
    const double* A = axis ? axis : Z;
    double x = A[0], y = A[1], z = A[2], t = 1.0 - c;
    double* m = xform;
    m[0] = c + t * x * x;
    m[1] = t * x * y - s * z;
    m[2] = t * x * z + s * y;
    m[4] = t * x * y + s * z;
    m[5] = c + t * y * y;
    m[6] = t * y * z - s * x;
    m[8] = t * x * z - s * y;
    m[9] = t * y * z + s * x;
    m[10] = c + t * z * z;
    SetCenter(center, xform);
    return 0;
}

int HR_GetVectorRotationXform(const double* UnitV0, const double* UnitV1, HR_Xform xform)
{
    HR_ILLEGAL_IF(!xform);
    HR_SetIdentityXform(xform);
    HR_ILLEGAL_IF(!UnitV0 || !UnitV1);
    if (UnitV0 == UnitV1)
        return 0;
    double axis[3], sine = 0.0;
    if (HR_CrossProduct(UnitV0, UnitV1, axis, &sine) != 0)
        return 0;
    // Parallel or opposite vectors: no unique axis, the identity stands.
    if (HR_UnitVector(3, axis, axis) != 0)
        return 0;
    // The axis is the cross product of UnitV0 and UnitV1 in that order, so a positive sine turns
    // the first vector towards the second.
    return HR_GetRotationXform(axis, nullptr, sine, HR_DotProduct(3, UnitV0, UnitV1), xform);
}

// Carries segment A0 A1 onto B0 B1 in three steps: move midpoint to midpoint, scale about it,
// rotate about it. For A from (0,0,0) to (2,0,0) and B from (0,0,0) to (0,4,0), the move is
// (-1,2,0), the scale 2 and the turn 90 degrees about (0,2,0). A0 goes through (-1,2,0) and
// (-2,2,0) to (0,0,0), which is B0.
int HR_GetAlignXform(const double* A0, const double* A1, const double* B0, const double* B1,
                     double tolerance, HR_Xform xform)
{
    HR_ILLEGAL_IF(!xform);
    HR_SetIdentityXform(xform);
    HR_ILLEGAL_IF(!A0 || !A1 || !B0 || !B1 || tolerance < 0.0);
    if (HR_Distance(3, A0, B0) <= tolerance && HR_Distance(3, A1, B1) <= tolerance)
        return 0;
    double LA = HR_Distance(3, A0, A1), LB = HR_Distance(3, B0, B1);
    // No finite scale joins a point to a proper segment, so one degenerate side alone is a
    // failure. When both are degenerate, scale stays 0 and only the translation is made.
    if ((LA <= tolerance) != (LB <= tolerance))
        return -1;
    double scale = LA > tolerance ? LB / LA : 0.0;

    double MA[3], MB[3], T[3];
    for (int i = 0; i < 3; i++) {
        MA[i] = 0.5 * (A0[i] + A1[i]);
        MB[i] = 0.5 * (B0[i] + B1[i]);
        T[i] = MB[i] - MA[i];
    }
    // The later steps act on points that have already been moved, so their fixed point must be the
    // midpoint after translation: MB if a move was made, MA if it was within tolerance and
    // skipped.
    const double* pivot = MA;
    if (HR_LengthVector(3, T) > tolerance) {
        HR_GetTranslationXform(T, xform);
        pivot = MB;
    }
    if (scale == 0.0)
        return 0;
    HR_Xform step;
    if (scale != 1.0) {
        HR_GetScaleXform(scale, pivot, step);
        HR_MultiplyXform(step, xform, xform);
    }

    double UA[3], UB[3];
    for (int i = 0; i < 3; i++) {
        UA[i] = A1[i] - A0[i];
        UB[i] = B1[i] - B0[i];
    }
    double la = HR_LengthVector(3, UA), lb = HR_LengthVector(3, UB);
    if (la == 0.0 || lb == 0.0)
        return -1;
    for (int i = 0; i < 3; i++) {
        UA[i] /= la;
        UB[i] /= lb;
    }
    // Rounding can push the dot product of two unit vectors just past 1, so it is clamped before
    // the exact comparisons with 1 and -1 below.
    double c = HR_DotProduct(3, UA, UB);
    if (c > 1.0)
        c = 1.0;
    else if (c < -1.0)
        c = -1.0;
    double axis[3] = {UA[1] * UB[2] - UA[2] * UB[1], UA[2] * UB[0] - UA[0] * UB[2],
                      UA[0] * UB[1] - UA[1] * UB[0]};
    double s = HR_LengthVector(3, axis);
    if (s != 0.0)
        for (int i = 0; i < 3; i++)
            axis[i] /= s;
    if (s > 1.0) {
        s = 1.0;
        c = 0.0;
    } else if (c == 1.0 || c == -1.0) {
        s = 0.0;
    }
    // The sine is weighed by the scale against tolerance. For a small value the cross product is
    // too short to give a reliable axis, so the turn is either dropped by setting c to 1 or made
    // about a substitute axis.
    if (s * scale <= tolerance) {
        if (c < 0.0) {
            // Nearly opposite: turn half way round any perpendicular axis.
            HR_GetPerpendicularVector(UA, axis);
        } else {
            s = 0.0;
            c = 1.0;
        }
    }
    if (c != 1.0) {
        HR_GetRotationXform(axis, pivot, s, c, step);
        HR_MultiplyXform(step, xform, xform);
    }
    return 0;
}

// Projects at right angles to the plane through P by removing the component along n, which must be
// unit length. With a null N and P = (0,0,5) the third row becomes 0 0 0 5, so every point lands
// at z = 5. A null P puts the plane through the origin.
int HR_GetPlaneProjectionXform(const double* P, const double* N, HR_Xform xform)
{
    HR_ILLEGAL_IF(!xform);
    HR_SetIdentityXform(xform);
    static const double Z[3] = {0, 0, 1};
    const double* n = N ? N : Z;
    double np = P ? HR_DotProduct(3, n, P) : 0.0;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            xform[4 * i + j] -= n[i] * n[j];
        xform[4 * i + 3] = n[i] * np;
    }
    return 0;
}

int HR_GetSkewProjectionXform(const double* PlaneEqn, const double* Vector, HR_Xform xform)
{
    HR_ILLEGAL_IF(!xform);
    HR_SetIdentityXform(xform);
    HR_ILLEGAL_IF(!PlaneEqn);
    static const double Z[3] = {0, 0, 1};
    const double* V = Vector ? Vector : Z;
    // The result divides by this product, so neither V nor the plane normal needs unit length.
    double d = HR_DotProduct(3, V, PlaneEqn);
    if (d == 0.0) {
        HR_ERROR("HR_GetSkewProjectionXform: Vector is zero or parallel to plane");
        return -1;
    }
    // Each point slides along V until the plane equation gives zero. For plane (0,0,1,-5) and V =
    // (1,0,1), the first row yields x - z + 5 and the third yields 5, so (0,0,7) goes to (-2,0,5).
    for (int i = 0; i < 3; i++) {
        double f = -V[i] / d;
        for (int j = 0; j < 4; j++)
            xform[4 * i + j] = f * PlaneEqn[j];
        xform[4 * i + i] += 1.0;
    }
    return 0;
}

int HR_Xform3DPoint(const HR_Xform xform, const double* pPoint0, double* pPoint1)
{
    HR_ILLEGAL_IF(!xform || !pPoint0 || !pPoint1);
    const double* m = xform;
    double x = pPoint0[0], y = pPoint0[1], z = pPoint0[2];
    double X = m[0] * x + m[1] * y + m[2] * z + m[3];
    double Y = m[4] * x + m[5] * y + m[6] * z + m[7];
    double Z = m[8] * x + m[9] * y + m[10] * z + m[11];
    double W = m[12] * x + m[13] * y + m[14] * z + m[15];
    // The undivided coordinates are still stored, so the output is overwritten even though the
    // call fails.
    if (W == 0.0 || std::isnan(W)) {
        pPoint1[0] = X;
        pPoint1[1] = Y;
        pPoint1[2] = Z;
        HR_ERROR("HR_Xform3DPoint: zero weight.");
        return -1;
    }
    double r = 1.0 / W;
    pPoint1[0] = X * r;
    pPoint1[1] = Y * r;
    pPoint1[2] = Z * r;
    return 0;
}

// Works on homogeneous points and never divides, so a zero weight is no error here. The local
// result lets pPoint1 be the same array as pPoint0.
int HR_Xform4DPoint(const HR_Xform xform, const double* pPoint0, double* pPoint1)
{
    HR_ILLEGAL_IF(!xform || !pPoint0 || !pPoint1);
    double P[4];
    for (int r = 0; r < 4; r++)
        P[r] = xform[4 * r] * pPoint0[0] + xform[4 * r + 1] * pPoint0[1] +
               xform[4 * r + 2] * pPoint0[2] + xform[4 * r + 3] * pPoint0[3];
    memcpy(pPoint1, P, sizeof P);
    return 0;
}

int HR_Xform3DVector(const HR_Xform xform, const double* pVector0, double* pVector1)
{
    HR_ILLEGAL_IF(!xform || !pVector0 || !pVector1);
    const double* m = xform;
    double x = pVector0[0], y = pVector0[1], z = pVector0[2];
    // A direction ignores the translation column, but a nonzero weight means the image would
    // depend on where the vector is attached. The vector is stored all the same and the call
    // reports failure.
    double w = m[12] * x + m[13] * y + m[14] * z;
    pVector1[0] = m[0] * x + m[1] * y + m[2] * z;
    pVector1[1] = m[4] * x + m[5] * y + m[6] * z;
    pVector1[2] = m[8] * x + m[9] * y + m[10] * z;
    if (w != 0.0) {
        HR_ERROR("HR_Xform3DVector: non zero weight");
        return -1;
    }
    return 0;
}

// Strides count doubles and may exceed the point size, leaving the gaps untouched. Coordinates
// missing below dimension 3 are taken as zero and their output rows are dropped. Each point is
// read before it is written, so equal strides allow work in place. A count of zero or less does
// nothing and succeeds.
int HR_XformPoints(const HR_Xform xform, int dim, int is_rat, int count, int stride0,
                   const double* pPoint0, int stride1, double* pPoint1)
{
    HR_ILLEGAL_IF(!xform || dim < 1 || dim > 3 || is_rat < 0 || is_rat > 1 ||
                  stride0 < dim+is_rat || stride1 < dim+is_rat || !pPoint0 || !pPoint1);
    const double* m = xform;
    const double* P = pPoint0;
    // Rational points keep their new weight undivided, so this branch cannot fail on a zero
    // weight.
    double* Q = pPoint1;
    // One loop per case, each reading only the matrix entries it needs.
    if (is_rat) {
        if (dim == 1) {
            for (int k = 0; k < count; k++, P += stride0, Q += stride1) {
                double x = P[0], w = P[1];
                Q[0] = m[0] * x + m[3] * w;
                Q[1] = m[12] * x + m[15] * w;
            }
        } else if (dim == 2) {
            for (int k = 0; k < count; k++, P += stride0, Q += stride1) {
                double x = P[0], y = P[1], w = P[2];
                Q[0] = m[0] * x + m[1] * y + m[3] * w;
                Q[1] = m[4] * x + m[5] * y + m[7] * w;
                Q[2] = m[12] * x + m[13] * y + m[15] * w;
            }
        } else {
            for (int k = 0; k < count; k++, P += stride0, Q += stride1) {
                double x = P[0], y = P[1], z = P[2], w = P[3];
                Q[0] = m[0] * x + m[1] * y + m[2] * z + m[3] * w;
                Q[1] = m[4] * x + m[5] * y + m[6] * z + m[7] * w;
                Q[2] = m[8] * x + m[9] * y + m[10] * z + m[11] * w;
                Q[3] = m[12] * x + m[13] * y + m[14] * z + m[15] * w;
            }
        }
        return 0;
    }
    for (int k = 0; k < count; k++, P += stride0, Q += stride1) {
        double x = P[0], y = dim > 1 ? P[1] : 0.0, z = dim > 2 ? P[2] : 0.0;
        double w = m[12] * x + m[13] * y + m[14] * z + m[15];
        // Stops at the first bad point; those before it are already written, so a failed call in
        // place leaves the array partly transformed.
        if (w == 0.0) {
            HR_ERROR("HR_XformPoints: zero weight");
            return -1;
        }
        double r = 1.0 / w;
        if (dim == 1) {
            Q[0] = (m[0] * x + m[3]) * r;
        } else if (dim == 2) {
            Q[0] = (m[0] * x + m[1] * y + m[3]) * r;
            Q[1] = (m[4] * x + m[5] * y + m[7]) * r;
        } else {
            Q[0] = (m[0] * x + m[1] * y + m[2] * z + m[3]) * r;
            Q[1] = (m[4] * x + m[5] * y + m[6] * z + m[7]) * r;
            Q[2] = (m[8] * x + m[9] * y + m[10] * z + m[11]) * r;
        }
    }
    return 0;
}

int HR_TranslatePoints(const double* Delta, int dim, int is_rat, int count, double* Points)
{
    HR_ILLEGAL_IF(dim < 1);
    HR_ILLEGAL_IF(count < 1);
    HR_ILLEGAL_IF(!Points);
    HR_ILLEGAL_IF(!Delta);
    // Points are packed without gaps, and dim has no upper limit here, unlike in HR_XformPoints.
    const int cvdim = dim + (is_rat ? 1 : 0);
    // Skipping zero components pays off only when there are enough of them.
    int zeros = 0;
    for (int i = 0; i < dim; i++)
        if (Delta[i] == 0.0)
            zeros++;
    std::vector<int> active;
    // The division is in integers: for dim 3 one zero is enough, for dim 7 two are needed. An
    // entirely zero Delta leaves the list empty and nothing is moved.
    if (zeros > 0 && zeros >= dim / 3) {
        for (int i = 0; i < dim; i++)
            if (Delta[i] != 0.0)
                active.push_back(i);
    } else {
        for (int i = 0; i < dim; i++)
            active.push_back(i);
    }
    for (int k = 0; k < count; k++) {
        double* X = Points + (size_t)k * cvdim;
        // Rational coordinates are stored multiplied by their weight, so the shift must be too. A
        // stored 6 with weight 2 means 3; adding 1 * 2 gives 8, which means 4.
        double w = is_rat ? X[dim] : 1.0;
        for (int i : active)
            X[i] += Delta[i] * w;
    }
    return 0;
}

// Changes the vertices in place and leaves the knots alone. A zero matrix returns 1 with the curve
// unchanged, so callers must tell 1 from the failure codes.
int HR_XformNurb(const HR_Xform xform, HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(!xform || !pNurb || pNurb->dim < 1 || pNurb->dim > 3);
    if (HR_IsIdentityXform(xform))
        return 0;
    if (HR_IsZeroXform(xform))
        return 1;
    int cvdim = pNurb->dim + pNurb->is_rat;
    return HR_XformPoints(xform, pNurb->dim, pNurb->is_rat, pNurb->cv_count, cvdim, pNurb->cv,
                          cvdim, pNurb->cv);
}

int HR_XformNurbSrf(const HR_Xform xform, HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(!xform || !pNurbSrf || pNurbSrf->dim < 1 || pNurbSrf->dim > 3);
    if (HR_IsIdentityXform(xform))
        return 0;
    if (HR_IsZeroXform(xform))
        return 1;
    int cvdim = pNurbSrf->dim + pNurbSrf->is_rat;
    // The whole vertex grid is handled as one run, which requires the rows to follow each other
    // without padding.
    return HR_XformPoints(xform, pNurbSrf->dim, pNurbSrf->is_rat,
                          pNurbSrf->cv_count[0] * pNurbSrf->cv_count[1], cvdim, pNurbSrf->cv,
                          cvdim, pNurbSrf->cv);
}

// Only the placement changes; the other fields of the record keep their values, so any scaling is
// carried by the matrix. The same holds for the other primitives below.
int HR_XformBlock(const HR_Xform xform, HR_Block* pBlock)
{
    HR_ILLEGAL_IF(!xform || !pBlock);
    return XformPlacement(xform, Placement(pBlock));
}

int HR_XformWedge(const HR_Xform xform, HR_Wedge* pWedge)
{
    HR_ILLEGAL_IF(!xform || !pWedge);
    return XformPlacement(xform, Placement(pWedge));
}

// Nothing checks that xform keeps shape, so an uneven scale goes into the placement as it is.
int HR_XformSphere(const HR_Xform xform, HR_Sphere* pSphere)
{
    HR_ILLEGAL_IF(!xform || !pSphere);
    return XformPlacement(xform, Placement(pSphere));
}

int HR_XformTorus(const HR_Xform xform, HR_Torus* pTorus)
{
    HR_ILLEGAL_IF(!xform || !pTorus);
    return XformPlacement(xform, Placement(pTorus));
}

int HR_XformFrustrum(const HR_Xform xform, HR_Frustrum* pFrustrum)
{
    HR_ILLEGAL_IF(!xform || !pFrustrum);
    return XformPlacement(xform, Placement(pFrustrum));
}

int HR_XformSlab(const HR_Xform xform, HR_Slab* pSlab)
{
    HR_ILLEGAL_IF(!xform || !pSlab);
    // A result of 1 means a zero matrix and an unchanged record, as for curves and surfaces.
    return XformPlacement(xform, Placement(pSlab));
}
