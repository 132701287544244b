// SOLVE.cpp: the toolkit's dense linear algebra and the geometry built on
// it: singular value decomposition, banded Gauss-Jordan elimination, small
// solvers with complete pivoting, normals, centroids, plane fitting,
// planarity and collinearity tests, closest points of lines, perpendicular
// vectors and the normal curvature of a surface.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "src/hr/hr_local.h"
#include "src/hr/hr_solve.h"
#include "src/zk_print.h"

// Gathers elimination and decomposition routines and the geometric tests that reduce to them. The
// plane fit runs the singular value decomposition on centred points, and the planarity test builds
// on that fit. Closest points of lines, triangle normals and surface curvature go through the
// small pivoting solvers, whose pivot ratio tells how nearly singular the system was. Results come
// back through pointers and the return value tells the cases apart: negative means failure, while
// several tests use positive values for distinct outcomes. No state is kept between calls.
static const char* const hr_source = "SOLVE";

// sqrt(f^2 + g^2) with the larger magnitude outside the root, so that
// neither square overflows or underflows.
static double Hypot(double f, double g)
{
    double a = std::fabs(f), b = std::fabs(g);
    if (a > b) {
        double r = b / a;
        return a * hr_sqrt(1.0 + r * r);
    }
    // Reached with both magnitudes zero, which would otherwise divide zero by zero.
    if (b == 0.0)
        return 0.0;
    double r = a / b;
    return b * hr_sqrt(1.0 + r * r);
}

// Gives a the sign of b. Zero counts as positive, so the result keeps its magnitude when b is 0.
static double WithSign(double a, double b)
{
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

// Computes into locals first, so W may be the same array as U or V.
static void Cross3(const double* U, const double* V, double* W)
{
    double w0 = U[1] * V[2] - U[2] * V[1];
    double w1 = U[2] * V[0] - U[0] * V[2];
    double w2 = U[0] * V[1] - U[1] * V[0];
    W[0] = w0;
    W[1] = w1;
    W[2] = w2;
}

// Decomposes the m by n matrix a into U, diag(w) and V transposed. U overwrites a, v receives V
// itself, and w comes out nonnegative but unsorted. Returns -1 when a dimension is below 2 and -2
// when the sweeps do not converge; a, w and v are then partly processed.
int HR_NRsvd(int max_it, int m, int n, double** a, double* w, double** v)
{
    if (m < 2 || n < 2)
        return -1;
    std::vector<double> rv1(n);  // the superdiagonal
    double g = 0.0, scale = 0.0, anorm = 0.0;
    double s, f, h;
    int l = 0;

    // Householder reduction to bidiagonal form.
    for (int i = 0; i < n; i++) {
        l = i + 1;
        // Stores the result of the previous row step. In the first pass both factors are zero,
        // which is what makes rv1[0] zero.
        rv1[i] = scale * g;
        g = s = scale = 0.0;
        if (i < m) {
            for (int k = i; k < m; k++)
                scale += std::fabs(a[k][i]);
            // Dividing by the sum of magnitudes keeps the squares in range; a column of zeros
            // needs no reflection.
            if (scale != 0.0) {
                for (int k = i; k < m; k++) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                f = a[i][i];
                // The sign opposite to f keeps f - g from cancelling. A column (3, 4) has scale 7
                // and g = -5/7, so its diagonal value becomes -5.
                g = -WithSign(hr_sqrt(s), f);
                h = f * g - s;
                a[i][i] = f - g;
                // Applies the reflection to the columns to the right; the reflection vector itself
                // stays in column i for building U later.
                for (int j = l; j < n; j++) {
                    s = 0.0;
                    for (int k = i; k < m; k++)
                        s += a[k][i] * a[k][j];
                    f = s / h;
                    for (int k = i; k < m; k++)
                        a[k][j] += f * a[k][i];
                }
                for (int k = i; k < m; k++)
                    a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        // The same reduction on the row to the right of the superdiagonal. The last column has
        // nothing to its right.
        if (i < m && i != n - 1) {
            for (int k = l; k < n; k++)
                scale += std::fabs(a[i][k]);
            if (scale != 0.0) {
                for (int k = l; k < n; k++) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                f = a[i][l];
                g = -WithSign(hr_sqrt(s), f);
                h = f * g - s;
                a[i][l] = f - g;
                for (int k = l; k < n; k++)
                    rv1[k] = a[i][k] / h;
                for (int j = l; j < m; j++) {
                    s = 0.0;
                    for (int k = l; k < n; k++)
                        s += a[j][k] * a[i][k];
                    for (int k = l; k < n; k++)
                        a[j][k] += s * rv1[k];
                }
                for (int k = l; k < n; k++)
                    a[i][k] *= scale;
            }
        }
        // The largest such sum is the yardstick by which later values are judged negligible.
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }

    // Accumulation of the right-hand transformations.
    for (int i = n - 1; i >= 0; i--) {
        if (i < n - 1) {
            // When m < n, a has no row i for i >= m. No row step ran there, so g is zero and this
            // test keeps those rows from being read.
            if (g != 0.0) {
                // Two divisions instead of one product to avoid underflow.
                for (int j = l; j < n; j++)
                    v[j][i] = (a[i][j] / a[i][l]) / g;
                for (int j = l; j < n; j++) {
                    s = 0.0;
                    for (int k = l; k < n; k++)
                        s += a[i][k] * v[k][j];
                    for (int k = l; k < n; k++)
                        v[k][j] += s * v[k][i];
                }
            }
            for (int j = l; j < n; j++)
                v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = rv1[i];
        l = i;
    }

    // Accumulation of the left-hand transformations.
    for (int i = std::min(m, n) - 1; i >= 0; i--) {
        l = i + 1;
        g = w[i];
        for (int j = l; j < n; j++)
            a[i][j] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j < n; j++) {
                s = 0.0;
                for (int k = l; k < m; k++)
                    s += a[k][i] * a[k][j];
                f = (s / a[i][i]) * g;
                for (int k = i; k < m; k++)
                    a[k][j] += f * a[k][i];
            }
            for (int j = i; j < m; j++)
                a[j][i] *= g;
        } else {
            for (int j = i; j < m; j++)
                a[j][i] = 0.0;
        }
        a[i][i] += 1.0;
    }

    // Diagonalisation of the bidiagonal form by shifted QR sweeps. A value
    // counts as zero when adding it to anorm changes nothing.
    const int sweep_limit = std::min(max_it, 30);
    // Settles the singular values from the last to the first; after a value has converged, the
    // work continues on the shorter block above it.
    for (int k = n - 1; k >= 0; k--) {
        for (int its = 1;; its++) {
            int flag = 1;
            int nm = 0;
            // Looks upward for the start of the block that still needs work. A negligible
            // superdiagonal entry ends it cleanly, while a negligible w[nm] needs the cancellation
            // below first.
            for (l = k; l >= 0; l--) {
                nm = l - 1;
                // rv1[0] is always 0, so the search stops at l = 0 at the latest.
                if (std::fabs(rv1[l]) + anorm == anorm) {
                    flag = 0;
                    break;
                }
                if (std::fabs(w[nm]) + anorm == anorm)
                    break;
            }
            if (flag) {
                // Cancel rv1[l] where w[l-1] is negligible.
                double c = 0.0;
                s = 1.0;
                for (int i = l; i <= k; i++) {
                    f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) + anorm == anorm)
                        break;
                    g = w[i];
                    h = Hypot(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = 0; j < m; j++) {
                        double y = a[j][nm], z = a[j][i];
                        a[j][nm] = y * c + z * s;
                        a[j][i] = z * c - y * s;
                    }
                }
            }
            double z = w[k];
            // The block has shrunk to one value, so w[k] has converged. A negative value is made
            // positive by flipping its column of V, which leaves the product unchanged.
            if (l == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 0; j < n; j++)
                        v[j][k] = -v[j][k];
                }
                break;
            }
            // Not converged: a further sweep beyond the limit is a failure,
            // never a silently accepted result.
            if (its > sweep_limit)
                return -2;
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv1[nm];
            h = rv1[k];
            // Derives the shift from the bottom two by two part of the block; it speeds up the
            // convergence of w[k].
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = Hypot(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + WithSign(g, f))) - h)) / x;
            double c = 1.0;
            s = 1.0;
            for (int j = l; j <= nm; j++) {
                int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = Hypot(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                // The same rotations are applied to V here and to U below, so the product of the
                // three factors is preserved throughout the sweep.
                for (int jj = 0; jj < n; jj++) {
                    x = v[jj][j];
                    z = v[jj][i];
                    v[jj][j] = x * c + z * s;
                    v[jj][i] = z * c - x * s;
                }
                z = Hypot(f, h);
                w[j] = z;
                // With z zero the rotation is arbitrary, so the previous c and s are kept and the
                // division is avoided.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int jj = 0; jj < m; jj++) {
                    y = a[jj][j];
                    z = a[jj][i];
                    a[jj][j] = y * c + z * s;
                    a[jj][i] = z * c - y * s;
                }
            }
            // The entry at l has been driven out; the remainder at k is what the next search
            // tests.
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
    return 0;
}

// Solves in place: rhs holds n rows of rhs_count values, rhs_stride apart, and ends as the
// solution, while rows is destroyed. Entries are addressed as a full n by n matrix, with nonzeros
// less than band columns from the diagonal, cyclically when periodic. Rows are not exchanged, so a
// zero pivot is an error even if the system is solvable.
int HR_SolveBandedSystem(int rhs_count, int rhs_stride, int n, int band, int periodic,
                         double** rows, double* rhs)
{
    HR_ILLEGAL_IF(n < 1 || band < 1 || rhs_count < 0 || rhs_stride < rhs_count || !rows || !rhs);
    double** a = rows;
    // Too small for a separate band and wrap-around block, so the system is treated as full.
    if (n < band || (periodic && n < 3 * band)) {
        band = n;
        periodic = 0;
    }
    // f is the first of the wrap-around columns (and rows) of a cyclic system.
    int f = periodic ? n - band : n;
    for (int i = 0; i < n; i++) {
        f = std::max(f, i + 1);
        // Clamped to f so that no column is handled by both loops. A cyclic system with n = 10 and
        // band = 3 has f = 7, and row 0 then works on columns 1, 2 and 7 to 9.
        int g = std::min(i + band, f);
        double pivot = a[i][i];
        if (pivot == 0.0) {
            HR_ERROR("ILLEGAL INPUT: matrix[i0][i0] == 0.0");
            return HR_ILLEGAL_INPUT;
        }
        double r = 1.0 / pivot;
        // Set exactly instead of multiplied, as are the cleared entries below, because the final
        // check compares with exact ones and zeros.
        a[i][i] = 1.0;
        for (int c = i + 1; c < g; c++)
            a[i][c] *= r;
        for (int c = f; c < n; c++)
            a[i][c] *= r;
        double* bi = rhs + (size_t)i * rhs_stride;
        for (int c = 0; c < rhs_count; c++)
            bi[c] *= r;

        auto eliminate = [&](int k) {
            if (a[k][i] == 0.0)
                return;
            double t = -a[k][i];
            a[k][i] = 0.0;
            for (int c = i + 1; c < g; c++)
                a[k][c] += t * a[i][c];
            for (int c = f; c < n; c++)
                a[k][c] += t * a[i][c];
            double* bk = rhs + (size_t)k * rhs_stride;
            for (int c = 0; c < rhs_count; c++)
                bk[c] += t * bi[c];
        };
        for (int k = i + 1; k < g; k++)
            eliminate(k);
        for (int k = f; k < n; k++)
            eliminate(k);
    }

    // Back substitution; in a cyclic system the last rows reach every row above.
    for (int j = n - 1; j >= 1; j--) {
        // In the cyclic case with n = 10 and band = 3, columns 8 and 9 are cleared in all the rows
        // above them, and column 7 in rows 4 to 6.
        int reach = (periodic && j > n - band) ? n : band;
        const double* bj = rhs + (size_t)j * rhs_stride;
        for (int s = std::max(0, j - reach); s < j; s++) {
            if (a[s][j] == 0.0)
                continue;
            double u = -a[s][j];
            a[s][j] = 0.0;
            for (int c = j + 1; c < n; c++)
                a[s][c] += u * a[j][c];
            double* bs = rhs + (size_t)s * rhs_stride;
            for (int c = 0; c < rhs_count; c++)
                bs[c] += u * bj[c];
        }
    }

    // The matrix must now be the identity; anything else means the system
    // was not of the banded shape given.
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            double x = a[r][c];
            // A deviation is printed but does not change the return value.
            if (r == c ? x != 1.0 : x != 0.0)
                ConsolePrint("matrix[%d][%d] = %g\n", r, c, x);
        }
    }
    return 0;
}

// Solves a x0 + b x1 = u and c x0 + d x1 = v with complete pivoting. Returns -1 for a zero matrix
// and -2 for a singular one, with the outputs left at zero. ratio is the smaller pivot over the
// larger, so a value near zero warns of a nearly singular system.
int HR_Solve2x2(double a, double b, double c, double d, double u, double v, double* x0,
                double* x1, double* ratio)
{
    *x0 = *x1 = *ratio = 0.0;
    // Pivot: the largest coefficient, the first of equal maxima.
    int piv = 0;
    double p = std::fabs(a);
    if (std::fabs(b) > p) {
        piv = 1;
        p = std::fabs(b);
    }
    if (std::fabs(c) > p) {
        piv = 2;
        p = std::fabs(c);
    }
    if (std::fabs(d) > p) {
        piv = 3;
        p = std::fabs(d);
    }
    if (p == 0.0)
        return -1;
    // Brings the pivot to the place of a. Exchanging columns exchanges the unknowns, which has to
    // be undone at the end; exchanging rows takes the right-hand side along.
    int swap_vars = (piv == 1 || piv == 3);
    if (swap_vars) {
        std::swap(a, b);
        std::swap(c, d);
    }
    if (piv >= 2) {
        std::swap(a, c);
        std::swap(b, d);
        std::swap(u, v);
    }
    // For x0 + 2 x1 = 5 and 3 x0 + 4 x1 = 11 the pivot is 4 and the second pivot -0.5. This gives
    // y1 = 1 and y0 = 2, which are swapped back to x0 = 1 and x1 = 2 with ratio 0.125.
    p = a;
    b /= p;
    u /= p;
    if (c != 0.0) {
        d -= c * b;
        v -= c * u;
    }
    double q = d;
    if (q == 0.0)
        return -2;
    double y1 = v / q;
    double y0 = u;
    if (b != 0.0)
        y0 -= b * y1;
    if (swap_vars)
        std::swap(y0, y1);
    *x0 = y0;
    *x1 = y1;
    double ap = std::fabs(p), aq = std::fabs(q);
    *ratio = std::min(ap, aq) / std::max(ap, aq);
    return 0;
}

// Solves the system with rows R0, R1, R2 by complete pivoting on a local copy, so the inputs stay
// intact. The codes -1, -2 and -3 mean that the first, second or third pivot was zero, which
// leaves rank 0, 1 or 2.
int HR_Solve3x3(const double* R0, const double* R1, const double* R2, double b0, double b1,
                double b2, double* x0, double* x1, double* x2, double* ratio)
{
    *x0 = *x1 = *x2 = *ratio = 0.0;
    double M[3][3];
    double r[3] = {b0, b1, b2};
    const double* R[3] = {R0, R1, R2};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            M[i][j] = R[i][j];
    int var[3] = {0, 1, 2};  // var[c]: the caller's variable in column c
    double piv[3];

    // Moves the largest entry of the block rows/columns from..2 to (from, from).
    auto choose = [&](int from) {
        int pr = from, pc = from;
        double best = std::fabs(M[from][from]);
        for (int i = from; i < 3; i++)
            for (int j = from; j < 3; j++)
                if (std::fabs(M[i][j]) > best) {
                    best = std::fabs(M[i][j]);
                    pr = i;
                    pc = j;
                }
        if (pr != from) {
            for (int j = 0; j < 3; j++)
                std::swap(M[from][j], M[pr][j]);
            std::swap(r[from], r[pr]);
        }
        if (pc != from) {
            // The column exchange includes the rows above from, because back substitution still
            // uses their coefficients.
            for (int i = 0; i < 3; i++)
                std::swap(M[i][from], M[i][pc]);
            std::swap(var[from], var[pc]);
        }
        return best;
    };
    auto eliminate_below = [&](int p) {
        for (int i = p + 1; i < 3; i++) {
            if (M[i][p] == 0.0)
                continue;
            double m = M[i][p] / M[p][p];
            M[i][p] = 0.0;
            for (int j = p + 1; j < 3; j++)
                M[i][j] -= m * M[p][j];
            r[i] -= m * r[p];
        }
    };

    if (choose(0) == 0.0)
        return -1;
    eliminate_below(0);
    if (choose(1) == 0.0)
        return -2;
    eliminate_below(1);
    // A single entry is left, so there is nothing to choose from.
    if (M[2][2] == 0.0)
        return -3;
    double y[3];
    y[2] = r[2] / M[2][2];
    y[1] = (r[1] - M[1][2] * y[2]) / M[1][1];
    y[0] = (r[0] - M[0][1] * y[1] - M[0][2] * y[2]) / M[0][0];
    double x[3];
    // Undoes the column exchanges by storing every value under the caller's variable number.
    for (int c = 0; c < 3; c++)
        x[var[c]] = y[c];
    *x0 = x[0];
    *x1 = x[1];
    *x2 = x[2];
    for (int i = 0; i < 3; i++)
        piv[i] = std::fabs(M[i][i]);
    *ratio = std::min({piv[0], piv[1], piv[2]}) / std::max({piv[0], piv[1], piv[2]});
    return 0;
}

// Solves a U + b V = T, three equations in two unknowns. The two equations with the best pivots
// are met and the third gives the signed residual, so this is not a least-squares fit. A return of
// 0 does not mean that T lies in the span of U and V: the caller has to judge the residual, which
// is DBL_MAX on failure.
int HR_Solve3x2(const double* U, const double* V, const double* T, double* a, double* b,
                double* residual, double* ratio)
{
    *a = *b = *ratio = 0.0;
    *residual = DBL_MAX;
    double M[3][2] = {{U[0], V[0]}, {U[1], V[1]}, {U[2], V[2]}};
    double r[3] = {T[0], T[1], T[2]};
    // Pivot: the largest of |U0|, |U1|, |U2|, |V0|, |V1|, |V2|, first of equals.
    int pr = 0, pc = 0;
    double best = 0.0;
    for (int c = 0; c < 2; c++)
        for (int i = 0; i < 3; i++)
            if (std::fabs(M[i][c]) > best) {
                best = std::fabs(M[i][c]);
                pr = i;
                pc = c;
            }
    if (best == 0.0)
        return -1;
    int swapped = (pc == 1);
    if (swapped)
        for (int i = 0; i < 3; i++)
            std::swap(M[i][0], M[i][1]);
    if (pr != 0) {
        std::swap(M[0][0], M[pr][0]);
        std::swap(M[0][1], M[pr][1]);
        std::swap(r[0], r[pr]);
    }
    double p = M[0][0];
    M[0][1] /= p;
    r[0] /= p;
    for (int i = 1; i < 3; i++) {
        if (M[i][0] == 0.0)
            continue;
        M[i][1] -= M[i][0] * M[0][1];
        r[i] -= M[i][0] * r[0];
        M[i][0] = 0.0;
    }
    // Second pivot: the larger remaining entry, the last row winning a tie.
    int q = std::fabs(M[1][1]) > std::fabs(M[2][1]) ? 1 : 2;
    // Rows 1 and 2 remain, so 3 - q is the equation not used for solving.
    int o = 3 - q;
    if (M[q][1] == 0.0)
        return -2;
    // y belongs to the second column, x to the first; the remaining
    // equation's first coefficient was eliminated.
    double y = r[q] / M[q][1];
    double x = r[0] - M[0][1] * y;
    *residual = r[o] - M[o][1] * y;
    *a = swapped ? y : x;
    *b = swapped ? x : y;
    double ap = std::fabs(p), aq = std::fabs(M[q][1]);
    *ratio = std::min(ap, aq) / std::max(ap, aq);
    return 0;
}

// Computes a unit normal oriented by the right-hand rule for P0, P1, P2. Returns -1 with a zero N
// for collinear or coincident points, and 1 when N is set but not perpendicular to some edge
// within HR_SQRT_EPSILON.
int HR_NormalTo3Points(const double* P0, const double* P1, const double* P2, double* N)
{
    N[0] = N[1] = N[2] = 0.0;
    double E[3][3], L[3];
    for (int i = 0; i < 3; i++) {
        E[0][i] = 0.5 * (P1[i] - P0[i]);
        E[1][i] = 0.5 * (P2[i] - P1[i]);
        E[2][i] = 0.5 * (P0[i] - P2[i]);
    }
    for (int e = 0; e < 3; e++)
        L[e] = HR_LengthVector(3, E[e]);

    // Leave the shortest edge out: the cross product of the two longer ones
    // is the best conditioned.
    double A[3];
    // The edges sum to zero, so the three cross products agree in exact arithmetic, and the choice
    // affects accuracy but not orientation.
    if (L[0] <= L[1] && L[0] <= L[2])
        Cross3(E[1], E[2], A);
    else if (L[1] <= L[2])
        Cross3(E[2], E[0], A);
    else
        Cross3(E[0], E[1], A);
    double amax = std::max({std::fabs(A[0]), std::fabs(A[1]), std::fabs(A[2])});
    if (amax == 0.0)
        return -1;
    double la = HR_LengthVector(3, A);
    for (int i = 0; i < 3; i++)
        A[i] /= la;
    int idx = 0;
    for (int i = 1; i < 3; i++)
        if (std::fabs(A[i]) > std::fabs(A[idx]))
            idx = i;
    // Keeps the refined normal on the same side as the cross product.
    double s = A[idx] >= 0.0 ? 1.0 : -1.0;

    // Refinement: fix the dominant component and fit the other two to all
    // three edges at once.
    int j = (idx + 1) % 3, k = (idx + 2) % 3;
    double U[3], V[3], T[3];
    for (int e = 0; e < 3; e++) {
        U[e] = E[e][j];
        V[e] = E[e][k];
        // Perpendicularity to edge e reads bj * E[e][j] + bk * E[e][k] = -s * E[e][idx], which
        // gives one equation per edge.
        T[e] = -s * E[e][idx];
    }
    double bj, bk, residual, ratio;
    if (HR_Solve3x2(U, V, T, &bj, &bk, &residual, &ratio) < 0) {
        HR_ERROR("This should never happen in HR_NormalTo3Points.");
        return -1;
    }
    double B[3];
    B[idx] = s;
    B[j] = bj;
    B[k] = bk;
    double lb = HR_LengthVector(3, B);
    for (int i = 0; i < 3; i++)
        B[i] /= lb;

    // The sum of the sines between a candidate and the edges.
    auto sines = [&](const double* X) {
        double sum = 0.0;
        // The lengths are nonzero here, since two coincident points give a zero cross product and
        // have already returned.
        for (int e = 0; e < 3; e++)
            sum += std::fabs(HR_DotProduct(3, X, E[e])) / L[e];
        return sum;
    };
    // The smaller sum is closer to perpendicular; on a tie the refined vector is taken.
    const double* best = sines(A) >= sines(B) ? B : A;
    for (int i = 0; i < 3; i++)
        N[i] = best[i];
    for (int e = 0; e < 3; e++)
        if (std::fabs(HR_DotProduct(3, N, E[e])) / L[e] > HR_SQRT_EPSILON)
            return 1;
    return 0;
}

// Averages the Euclidean points with equal influence; weights are divided out, not used for
// averaging. A zero weight counts as 1, so such a point enters with its raw coordinates.
int HR_GetCentroid(int dim, int is_rat, int count, const double* points, double* centroid)
{
    HR_ILLEGAL_IF(dim < 1 || count < 1 || !points || !centroid);
    const int cvdim = dim + (is_rat ? 1 : 0);
    for (int i = 0; i < dim; i++)
        centroid[i] = 0.0;
    for (int k = 0; k < count; k++) {
        const double* X = points + (size_t)k * cvdim;
        double w = is_rat && X[dim] != 0.0 ? X[dim] : 1.0;
        for (int i = 0; i < dim; i++)
            centroid[i] += X[i] / w;
    }
    double r = 1.0 / count;
    for (int i = 0; i < dim; i++)
        centroid[i] *= r;
    return 0;
}

// Fits E[0] x0 + ... + E[dim] = 0 to at least dim points; E needs dim + 1 entries, which together
// have unit length. Returns 1 with E = (0, ..., 0, 1) when no plane is determined, and a negative
// value if the decomposition fails.
int HR_FitPlane(int dim, int is_rat, int count, const double* points, double* E)
{
    HR_ILLEGAL_IF_TEXT(!E, "!pEquation");
    for (int i = 0; i <= dim; i++)
        E[i] = 0.0;
    HR_ILLEGAL_IF(dim < 2);
    HR_ILLEGAL_IF(count < dim);
    HR_ILLEGAL_IF_TEXT(!points, "!pPoints");
    const int cvdim = dim + (is_rat ? 1 : 0);

    // The fit is made in coordinates centred on the centroid and scaled to
    // the points' extent. An algebraic fit in raw coordinates normalises
    // the offset together with the normal, so a plane far from the origin
    // would look as if it had no normal at all.
    std::vector<double> c(dim);
    HR_GetCentroid(dim, is_rat, count, points, c.data());
    double scale = 0.0;
    for (int k = 0; k < count; k++) {
        const double* X = points + (size_t)k * cvdim;
        double w = is_rat && X[dim] != 0.0 ? X[dim] : 1.0;
        for (int i = 0; i < dim; i++)
            scale = std::max(scale, std::fabs(X[i] / w - c[i]));
    }
    // Coincident points: any plane through them fits; keep the raw scale.
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;

    // count is at least dim, so one extra row is enough to give the matrix no fewer rows than
    // columns.
    const int extra = count == dim ? 1 : 0;
    const int rows = count + extra;
    const int n = dim + 1;
    // One allocation serves three arrays: n rows for V, one for w, then the equations. Three
    // points in space have n = 4 and rows = 4, hence 9 rows of 4.
    double** matrix = HR_AllocateMatrix(n + 1 + rows, n);
    if (!matrix)
        return HR_OUT_OF_MEMORY;
    double** V = matrix;
    double* w = matrix[n];
    double** A = matrix + n + 1;
    for (int k = 0; k < count; k++) {
        const double* X = points + (size_t)k * cvdim;
        // A rational point keeps its weight as the row's factor: the row is
        // weight x (normalised point, 1), which also holds for weight 0.
        double wk = is_rat ? X[dim] : 1.0;
        for (int i = 0; i < dim; i++)
            A[k][i] = (X[i] - wk * c[i]) / scale;
        A[k][dim] = wk;
    }
    if (extra) {
        // With as many points as dimensions the centroid (here the origin)
        // makes the system tall enough for the decomposition.
        for (int i = 0; i < dim; i++)
            A[count][i] = 0.0;
        A[count][dim] = 1.0;
    }
    if (HR_NRsvd(30, rows, n, A, w, V) != 0) {
        HR_FreeMatrix(&matrix);
        return -2;
    }
    // The column of V with the smallest singular value minimises the residual among unit vectors.
    // The values are unsorted, so it has to be searched for.
    int jmin = 0;
    for (int j = 1; j < n; j++)
        if (std::fabs(w[j]) < std::fabs(w[jmin]))
            jmin = j;
    std::vector<double> Es(n);
    for (int i = 0; i < n; i++)
        Es[i] = V[i][jmin];
    HR_FreeMatrix(&matrix);

    // In normalised coordinates a negligible normal part means there is no
    // plane at all.
    if (std::fabs(Es[dim]) >= 1.0 - HR_SQRT_EPSILON) {
        for (int i = 0; i < dim; i++)
            E[i] = 0.0;
        E[dim] = 1.0;
        return 1;
    }
    // Back to the caller's coordinates: n'.(x - c)/scale + e' = 0 becomes
    // n'.x + (scale e' - n'.c) = 0, normalised over all coefficients.
    double d = scale * Es[dim];
    for (int i = 0; i < dim; i++)
        d -= Es[i] * c[i];
    double len2 = d * d;
    for (int i = 0; i < dim; i++)
        len2 += Es[i] * Es[i];
    double r = 1.0 / hr_sqrt(len2);
    for (int i = 0; i < dim; i++)
        E[i] = Es[i] * r;
    E[dim] = d * r;
    return 0;
}

// Returns 1 if the points lie within tolerance of their fitted plane, 0 if not and -1 if the fit
// fails. point and normal may be null; on 0 they still describe the fitted plane.
int HR_IsPlanar(int is_rat, int count, const double* points, double tolerance, double* point,
                double* normal)
{
    HR_ILLEGAL_IF(count < 3 || !points || tolerance < 0.0);
    double point_scratch[3], normal_scratch[3];
    if (!point)
        point = point_scratch;
    if (!normal)
        normal = normal_scratch;
    for (int i = 0; i < 3; i++)
        point[i] = normal[i] = 0.0;

    double E[4];
    if (HR_GetCentroid(3, is_rat, count, points, point) != 0)
        return -1;
    if (HR_FitPlane(3, is_rat, count, points, E) != 0)
        return -1;
    double len = HR_LengthVector(3, E);
    if (!(len > 0.0))
        return -1;
    // E has unit length over four coefficients, so its normal part is shorter than 1 unless the
    // plane contains the origin. Distances need a unit normal.
    for (int i = 0; i < 3; i++)
        normal[i] = E[i] / len;

    // Move the centroid onto the fitted plane along its dominant axis.
    int idx = std::fabs(E[0]) < std::fabs(E[1]) ? 1 : 0;
    if (std::fabs(E[2]) > std::fabs(E[idx]))
        idx = 2;
    // E[idx] is the largest normal component and the length test excludes zero, which makes it the
    // best divisor.
    point[idx] -= (E[0] * point[0] + E[1] * point[1] + E[2] * point[2] + E[3]) / E[idx];

    const int cvdim = 3 + (is_rat ? 1 : 0);
    for (int k = 0; k < count; k++) {
        const double* X = points + (size_t)k * cvdim;
        double w = is_rat && X[3] != 0.0 ? X[3] : 1.0;
        double D[3] = {point[0] - X[0] / w, point[1] - X[1] / w, point[2] - X[2] / w};
        if (std::fabs(HR_DotProduct(3, D, normal)) > tolerance)
            return 0;
    }
    return 1;
}

// Tests the points against the infinite line through P0 and P1, not the segment between them.
// Returns 1, 0, or -1 when P0 and P1 coincide or a weight is zero; maxdist is -1 on failure.
int HR_IsLinear(int dim, int is_rat, int count, const double* points, const double* P0,
                const double* P1, double tolerance, double* maxdist)
{
    if (maxdist)
        *maxdist = -1.0;
    HR_ILLEGAL_IF(dim < 2 || tolerance < 0.0 || count < 1 || !points || !P0 || !P1);
    if (is_rat && (P0[dim] == 0.0 || P1[dim] == 0.0))
        return -1;
    double stack[15];
    std::vector<double> heap;
    double* M = stack;
    // Three vectors of dim share one block; 15 doubles are enough up to dimension 5.
    if (dim >= 6) {
        heap.resize(3 * (size_t)dim);
        M = heap.data();
    }
    double* U = M + dim;
    double* D = U + dim;
    double w0 = is_rat ? P0[dim] : 1.0, w1 = is_rat ? P1[dim] : 1.0;
    for (int i = 0; i < dim; i++) {
        double a = P0[i] / w0, b = P1[i] / w1;
        // Measuring from the midpoint keeps the offsets along the line smaller than measuring from
        // an end point would for points between the two.
        M[i] = 0.5 * (a + b);
        U[i] = b - a;
    }
    double len = HR_LengthVector(dim, U);
    if (len == 0.0) {
        HR_ERROR("P0 = P1");
        return -1;
    }
    for (int i = 0; i < dim; i++)
        U[i] /= len;

    const int cvdim = dim + (is_rat ? 1 : 0);
    const double tol2 = tolerance * tolerance;
    double worst = 0.0;
    int answer = 1;
    for (int k = 0; k < count; k++) {
        const double* X = points + (size_t)k * cvdim;
        double w = 1.0;
        if (is_rat) {
            w = X[dim];
            if (w == 0.0)
                return -1;
        }
        for (int i = 0; i < dim; i++)
            D[i] = X[i] / w - M[i];
        double t = HR_DotProduct(dim, D, U);
        double d2 = 0.0;
        for (int i = 0; i < dim; i++) {
            double e = t * U[i] - D[i];
            d2 += e * e;
        }
        if (d2 > worst)
            worst = d2;
        // Stops at the first point outside, so with answer 0 maxdist is the distance that failed
        // the test and not necessarily the largest.
        if (worst > tol2) {
            answer = 0;
            break;
        }
    }
    if (maxdist) {
        double root = hr_sqrt(worst);
        // Rounding between the square and the root must not contradict the answer.
        if ((answer == 1 && root > tolerance) || (answer == 0 && root < tolerance))
            root = tolerance;
        *maxdist = root;
    }
    return answer;
}

// U must have unit length, because the projection is not divided by U.U. P and U are Euclidean
// even if is_rat is set; the weight applies to X.
int HR_DistanceToLine(const double* P, const double* U, int dim, int is_rat, const double* X,
                      double* distance)
{
    HR_ILLEGAL_IF(!distance);
    *distance = -1.0;
    HR_ILLEGAL_IF(!P || !U || !X || dim < 1);
    double w = 1.0;
    if (is_rat && X[dim] != 1.0) {
        w = X[dim];
        if (w == 0.0) {
            HR_ERROR("HR_DistanceToLine: rational point has zero weight");
            return HR_ILLEGAL_INPUT;
        }
    }
    double stack[16];
    std::vector<double> heap;
    double* D = stack;
    if (dim > 16) {
        heap.resize(dim);
        D = heap.data();
    }
    for (int i = 0; i < dim; i++)
        D[i] = X[i] / w - P[i];
    double t = HR_DotProduct(dim, D, U);
    for (int i = 0; i < dim; i++)
        D[i] = t * U[i] - D[i];
    *distance = HR_LengthVector(dim, D);
    return 0;
}

// Sets t so that P0 + t (P1 - P0) is the point of the line closest to X; t is not limited to 0..1.
// For coincident P0 and P1 it returns -1 with t = 0.5.
int HR_ClosestPointOnLine(int dim, const double* P0, const double* P1, const double* X,
                          double* t)
{
    double stack[16];
    std::vector<double> heap;
    double* D = stack;
    if (dim > 16) {
        heap.resize(dim);
        D = heap.data();
    }
    double dd = 0.0, dx = 0.0;
    for (int i = 0; i < dim; i++) {
        D[i] = P1[i] - P0[i];
        dd += D[i] * D[i];
        dx += D[i] * (X[i] - P0[i]);
    }
    // The quotient would overflow (dd = 0 included).
    if (dd < 1.0 && std::fabs(dx) >= dd * DBL_MAX) {
        HR_ERROR("degenerte case in HR_ClosestPointOnLine()");
        *t = 0.5;
        return -1;
    }
    *t = dx / dd;
    return 0;
}

// Clamps the line parameter to the segment. The 0.5 of the degenerate case passes unchanged,
// together with its error code.
int HR_ClosestPointOnSegment(int dim, const double* P0, const double* P1, const double* X,
                             double* t)
{
    int rc = HR_ClosestPointOnLine(dim, P0, P1, X, t);
    if (*t < 0.0)
        *t = 0.0;
    else if (*t > 1.0)
        *t = 1.0;
    return rc;
}

// t2 is the squared tolerance. Returns 1 when R is near the interior, 2 near P, 3 near Q and 0
// when it is not near; coincident P and Q also give 0 and leave t untouched.
int HR_IsPointNearSegment(int dim, const double* P, const double* Q, const double* R, double t2,
                          double* t)
{
    double s;
    if (HR_ClosestPointOnSegment(dim, P, Q, R, &s) != 0)
        return 0;
    if (t)
        *t = s;
    if (s <= 0.0)
        return HR_IsNearPoint(dim, P, R, t2) ? 2 : 0;
    if (s >= 1.0)
        return HR_IsNearPoint(dim, Q, R, t2) ? 3 : 0;
    // Uses up the squared tolerance coordinate by coordinate, so it can stop as soon as the
    // remainder turns negative.
    double rest = t2;
    for (int i = 0; i < dim; i++) {
        double e = R[i] - ((1.0 - s) * P[i] + s * Q[i]);
        rest -= e * e;
        if (rest < 0.0)
            return 0;
    }
    return 1;
}

// Returns 0 for a well-determined pair, 1 for nearly parallel lines and a negative code for
// parallel ones, with usable parameters in each case. The directions need not have unit length,
// and t0, t1 and mid may be null.
int HR_ClosestPointsOfLines(const double* P0, const double* U0, const double* P1,
                            const double* U1, double* t0, double* t1, double* mid)
{
    double D[3] = {P0[0] - P1[0], P0[1] - P1[1], P0[2] - P1[2]};
    double uu = HR_DotProduct(3, U0, U0), vv = HR_DotProduct(3, U1, U1);
    double uv = HR_DotProduct(3, U0, U1), du = HR_DotProduct(3, D, U0), dv = HR_DotProduct(3, D, U1);
    double s0, s1, ratio;
    // These are the conditions that the connecting vector is perpendicular to both directions.
    // With P0 = (0, 0, 0), U0 = (1, 0, 0), P1 = (2, -1, 4) and U1 = (0, 1, 0) they give s0 = 2 and
    // s1 = 1, so mid is (2, 0, 2).
    int rc = HR_Solve2x2(uu, -uv, -uv, vv, -du, dv, &s0, &s1, &ratio);
    if (rc == 0) {
        rc = ratio < HR_SQRT_EPSILON ? 1 : 0;
    } else {
        // Parallel lines: the foot of P0 on the second line.
        s0 = 0.0;
        // A second line without direction has vv = 0 and stays at P1.
        s1 = vv != 0.0 ? dv / vv : 0.0;
    }
    if (t0)
        *t0 = s0;
    if (t1)
        *t1 = s1;
    if (mid)
        for (int i = 0; i < 3; i++)
            mid[i] = 0.5 * (P0[i] + s0 * U0[i] + P1[i] + s1 * U1[i]);
    return rc;
}

// Exchanges the two largest components, negates one and scales to unit length: (0, 3, 4) gives (0,
// 0.8, -0.6). A zero V returns -1 and leaves P untouched.
int HR_GetPerpendicularVector(const double* V, double* P)
{
    int i = std::fabs(V[0]) < std::fabs(V[1]) ? 1 : 0;
    if (std::fabs(V[2]) > std::fabs(V[i]))
        i = 2;
    int j = (i + 1) % 3, k = (i + 2) % 3;
    if (std::fabs(V[k]) > std::fabs(V[j]))
        std::swap(j, k);
    double vi = V[i], vj = V[j];
    if (vi == 0.0)
        return -1;
    // vi has the larger magnitude, so r is at most 1 in size and its square cannot overflow.
    double r = vj / vi;
    double len = std::fabs(vi) * hr_sqrt(1.0 + r * r);
    P[i] = -vj / len;
    P[j] = vi / len;
    P[k] = 0.0;
    return 0;
}

// Completes V to a right-handed frame with unit vectors W and X; V itself is not normalised. On
// failure W and X are left untouched.
int HR_GetOrthonormalFrame(const double* V, double* W, double* X)
{
    if (HR_GetPerpendicularVector(V, W) != 0)
        return -1;
    double C[3];
    Cross3(V, W, C);
    double len = HR_LengthVector(3, C);
    for (int i = 0; i < 3; i++)
        X[i] = C[i] / len;
    return 0;
}

// Writes T as p Su + q Sv and differentiates twice along that parameter direction. N must have
// unit length, as it serves both for the projection and as the direction of K. The residual is not
// examined, so the caller has to supply a T in the tangent plane.
int HR_EvNormalCurvature(const double* Su, const double* Sv, const double* Suu,
                         const double* Suv, const double* Svv, const double* N, const double* T,
                         double* K)
{
    double p, q, residual, ratio;
    int rc = HR_Solve3x2(Su, Sv, T, &p, &q, &residual, &ratio);
    if (rc < 0) {
        K[0] = K[1] = K[2] = 0.0;
        return rc;
    }
    double C2[3], U[3], Kc[3];
    // The second derivative along the line (p, q) in the parameter plane; the mixed term counts
    // twice.
    for (int i = 0; i < 3; i++)
        C2[i] = p * p * Suu[i] + 2.0 * p * q * Suv[i] + q * q * Svv[i];
    rc = HR_EvUnitVectorDer(3, T, C2, U, Kc);
    double kn = HR_DotProduct(3, Kc, N);
    // Keeps the component along N and drops the part lying in the tangent plane.
    for (int i = 0; i < 3; i++)
        K[i] = kn * N[i];
    return rc;
}
