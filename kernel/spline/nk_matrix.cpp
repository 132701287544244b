// nk_matrix: the kernel's small dense matrices on arrays of row pointers:
// identity, products, affine and projective point transforms, rotations
// about an axis or a line, transposition, the Jacobi eigenvalue method, the
// nearest signed axis permutation and a Gauss-Jordan inverse. Nothing here
// allocates; the caller owns every row.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>

// The return is -1 for a null M, a null row or n <= 0. Rows ahead of a null one have already been
// written by then, so M is partly changed on that failure.
int nk_mat_ident(double** M, int n)
{
    if (!M || n <= 0)
        return -1;
    for (int i = 0; i < n; ++i) {
        if (!M[i])
            return -1;
        for (int j = 0; j < n; ++j)
            M[i][j] = i == j ? 1.0 : 0.0;
    }
    return 0;
}

// Forms the m by p product of an m by k and a k by p matrix. Entries of C are stored while A and B
// are still being read, so C must not share rows with either factor; nk_mat_rot_line uses a
// scratch matrix for this reason.
void nk_mat_mul(double* const* A, double* const* B, double** C, int m, int k, int p)
{
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < p; ++j) {
            double s = 0.0;
            for (int l = 0; l < k; ++l)
                s += A[i][l] * B[l][j];
            C[i][j] = s;
        }
}

// The column count comes before the row count here, while nk_mat_vec takes them the other way
// round. out must not overlap v, because out[i] is stored before the next row reads v.
void nk_mat_mulv(double* const* M, const double* v, double* out, int ncols, int nrows)
{
    for (int i = 0; i < nrows; ++i)
        out[i] = nk_v_dot(M[i], v, ncols);
}

void nk_mat_vec(double* const* M, const double* v, double* out, int nrows, int ncols)
{
    nk_mat_mulv(M, v, out, ncols, nrows);
}

// M has din + 1 columns, the last one holding the translation. With din = 2, the row (2, 0, 5)
// takes P = (3, 4) to 2 * 3 + 0 * 4 + 5 = 11. out must not overlap P.
void nk_mat_affine(double* const* M, const double* P, double* out, int din, int dout)
{
    for (int i = 0; i < dout; ++i)
        out[i] = nk_v_dot(M[i], P, din) + M[i][din];
}

int nk_mat_xform_pt(double* const* M, const double* P, double* out, int din, int dout)
{
    // Row dout is the projective row, so M needs dout + 1 rows here, one more than nk_mat_affine
    // reads.
    const double w = nk_v_dot(M[dout], P, din) + M[dout][din];
    nk_mat_affine(M, P, out, din, dout);
    // On a zero denominator the return is -1 and out keeps the undivided affine values. The test
    // is exact, so a tiny w still divides.
    if (w == 0.0)
        return -1;
    nk_v_scale(1.0 / w, out, out, dout);
    return 0;
}

// Builds a 4 by 4 homogeneous matrix and needs a unit axis, since the length is not normalised.
// For the z axis and a quarter turn c = 0, s = 1 and e = 1, so the first row is (0, -1, 0, 0), the
// second is (1, 0, 0, 0), and (1, 0, 0) goes to (0, 1, 0).
void nk_mat_rot_axis(const double* axis, double angle, double** M)
{
    const double x = axis[0], y = axis[1], z = axis[2];
    const double c = std::cos(angle), s = std::sin(angle), e = 1.0 - c;
    M[0][0] = c + e * x * x;
    M[0][1] = e * x * y - s * z;
    M[0][2] = e * x * z + s * y;
    M[0][3] = 0.0;
    M[1][0] = e * x * y + s * z;
    M[1][1] = c + e * y * y;
    M[1][2] = e * y * z - s * x;
    M[1][3] = 0.0;
    M[2][0] = e * x * z - s * y;
    M[2][1] = e * y * z + s * x;
    M[2][2] = c + e * z * z;
    M[2][3] = 0.0;
    M[3][0] = M[3][1] = M[3][2] = 0.0;
    M[3][3] = 1.0;
}

void nk_mat_rot_line(const double* P, const double* axis, double angle, double** M)
{
    double t[4][4], r[4][4], tmp[4][4], back[4][4];
    // The nk_mat functions take arrays of row pointers, so the local 4 by 4 blocks are reached
    // through these.
    double* T[4] = {t[0], t[1], t[2], t[3]};
    double* R[4] = {r[0], r[1], r[2], r[3]};
    double* X[4] = {tmp[0], tmp[1], tmp[2], tmp[3]};
    double* Tb[4] = {back[0], back[1], back[2], back[3]};
    nk_mat_ident(T, 4);
    nk_mat_ident(Tb, 4);
    for (int i = 0; i < 3; ++i) {
        T[i][3] = P[i];
        Tb[i][3] = -P[i];
    }
    nk_mat_rot_axis(axis, angle, R);
    // x -> P + R (x - P).
    nk_mat_mul(R, Tb, X, 4, 4, 4);
    nk_mat_mul(T, X, M, 4, 4, 4);
}

void nk_mat_transpose(double* const* A, int n, int m, double** B)
{
    // For a square matrix only the lower triangle is walked. Going over the full square would
    // exchange each pair twice and undo an in-place transposition.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i && j < m; ++j) {
            // Read both before writing either: B may be A.
            const double aij = A[i][j], aji = A[j][i];
            B[j][i] = aij;
            B[i][j] = aji;
        }
}

// One rotation in the plane of p and q that makes A[p][q] zero, applied to A from both sides and
// to the columns of V. A must be symmetric and A[p][q] non-zero, or r can be zero and the division
// fails. With A[p][p] = A[q][q] = 2 and A[p][q] = 1, s = -0.707 and c = 0.707, and the diagonal
// becomes 3 and 1.
void nk_mat_jacobi_rot(double** V, double** A, int p, int q, int n)
{
    const double alpha = (A[p][p] - A[q][q]) / 2.0;
    const double beta = -A[p][q];
    const double r = alpha * alpha + beta * beta;
    double omega = beta / std::sqrt(r);
    if (alpha < 0.0)
        omega = -omega;
    // omega is the sine of twice the angle; this half-angle form picks the smaller rotation, at
    // most 45 degrees, and avoids cancellation.
    const double s = omega / std::sqrt(2.0 * (1.0 + std::sqrt(alpha * alpha / r)));
    const double c = std::sqrt(1.0 - s * s);

    for (int i = 0; i < n; ++i) {
        const double vp = V[i][p], vq = V[i][q];
        V[i][p] = vp * c - vq * s;
        V[i][q] = vp * s + vq * c;
    }
    for (int i = 0; i < n; ++i) {
        if (i == p || i == q)
            continue;
        const double rp = A[p][i], rq = A[q][i];
        A[p][i] = rp * c - rq * s;
        A[q][i] = rp * s + rq * c;
        const double cp = A[i][p], cq = A[i][q];
        A[i][p] = cp * c - cq * s;
        A[i][q] = cp * s + cq * c;
    }
    // The 2 by 2 block is skipped by the loop and updated from its old values, saved here because
    // both diagonal entries need all three of them.
    const double t = A[p][p], m = A[p][q], o = A[q][q];
    A[p][p] = t * c * c - 2.0 * m * s * c + o * s * s;
    A[q][q] = t * s * s + 2.0 * m * s * c + o * c * c;
    A[p][q] = A[q][p] = 0.0;
}

// Rotates away the largest off-diagonal entry until none exceeds tol, an absolute bound. A is
// overwritten and ends with the eigenvalues on its diagonal; column i of V belongs to A[i][i], in
// no sorted order. err is 1 when the rotation limit runs out first.
void nk_mat_jacobi(double** A, double** V, int n, int maxiter, double tol, int* err)
{
    *err = 0;
    nk_mat_ident(V, n);
    if (n < 2)
        return;
    for (int rotations = 0;; ++rotations) {
        int bj = 1, bk = 0;
        double big = std::fabs(A[1][0]);
        for (int j = 2; j < n; ++j)
            for (int k = 0; k < j; ++k)
                if (std::fabs(A[j][k]) > big) {
                    big = std::fabs(A[j][k]);
                    bj = j;
                    bk = k;
                }
        if (big <= tol)
            return;
        if (rotations > maxiter) {
            *err = 1;
            return;
        }
        nk_mat_jacobi_rot(V, A, bj, bk, n);
    }
}

// Looks for the signed permutation with the largest entrywise product sum with M, which is the
// nearest one because all candidates have the same norm. perm[c] is the row of the entry in column
// c. For a quarter turn about z, with rows (0, -1, 0), (1, 0, 0), (0, 0, 1), the score 3 is
// reached by perm = (1, 0, 2) and sign = (1, -1, 1).
void nk_mat_axis_perm(double* const* M, int* perm, int* sign)
{
    const double d = nk_v_trip(M[0], M[1], M[2]);
    perm[0] = 0;
    perm[1] = 1;
    perm[2] = 2;
    sign[0] = sign[1] = sign[2] = 1;
    double best = M[0][0] + M[1][1] + M[2][2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == j)
                continue;
            const int m = 3 - i - j;
            // (i, j, m) is even when j follows i cyclically.
            const int sigma = j == (i + 1) % 3 ? 1 : -1;
            for (int k = -1; k <= 1; k += 2)
                for (int l = -1; l <= 1; l += 2) {
                    int f = k, g = l, e = k * l * sigma;
                    // Keep M's orientation: flip one sign of a reflection.
                    if (d < 0.0) {
                        if (i == 2)
                            f = -k;
                        else if (j == 2)
                            g = -l;
                        else
                            e = -e;
                    }
                    const double score = f * M[i][0] + g * M[j][1] + e * M[m][2];
                    // The comparison is strict, so on a tie the earlier candidate stays.
                    if (score > best) {
                        best = score;
                        perm[0] = i;
                        perm[1] = j;
                        perm[2] = m;
                        sign[0] = f;
                        sign[1] = g;
                        sign[2] = e;
                    }
                }
        }
}

// Reduces A to the identity while the same row operations turn Ainv from the identity into the
// inverse. A is destroyed. The return is 1 when a column is too small to pivot on, and Ainv is
// then only half reduced.
int nk_mat_inv(double** A, int n, double** Ainv, double* det)
{
    const double m = 100.0 * nk_tol.eps;
    nk_mat_ident(Ainv, n);
    double d = 1.0;
    for (int i = 0; i < n; ++i) {
        int piv = i;
        double big = std::fabs(A[i][i]), v = 0.0;
        for (int j = i; j < n; ++j) {
            const double a = std::fabs(A[j][i]);
            v += a;
            if (a > big) {
                big = a;
                piv = j;
            }
        }
        const double w = n - i;
        // v sums the column from the diagonal down. The first column has not been scaled yet, so
        // it gets the far smaller bound m * m; later ones are compared with m.
        if ((i == 0 && m * m * w > v) || (i > 0 && m * w > v)) {
            *det = 0.0;
            return 1;
        }
        if (piv != i) {
            // Columns left of i are already zero in both rows, so the swap of A can start at i.
            // Ainv has no such pattern and is swapped in full.
            for (int l = i; l < n; ++l) {
                const double t = A[i][l];
                A[i][l] = A[piv][l];
                A[piv][l] = t;
            }
            nk_v_swap(Ainv[i], Ainv[piv], n);
        }
        // Scale the rows below so the column's entries sum to about one.
        const double f = w / v;
        for (int k = i + 1; k < n; ++k) {
            for (int l = i; l < n; ++l)
                A[k][l] *= f;
            nk_v_scale(f, Ainv[k], Ainv[k], n);
            // Scaling one row by f multiplies the determinant by f, so the factor is divided out
            // again once per row.
            d /= f;
        }
        const double B = A[i][i];
        A[i][i] = 1.0;
        for (int l = i + 1; l < n; ++l)
            A[i][l] /= B;
        for (int l = 0; l < n; ++l)
            Ainv[i][l] /= B;
        d *= B;
        // Rows above the pivot are cleared too, so no back substitution is needed afterwards.
        for (int k = 0; k < n; ++k) {
            if (k == i)
                continue;
            const double g = A[k][i];
            A[k][i] = 0.0;
            // Flush what cancels to noise so that later pivots stay clean.
            for (int l = i + 1; l < n; ++l) {
                A[k][l] -= A[i][l] * g;
                if (std::fabs(A[k][l]) < m)
                    A[k][l] = 0.0;
            }
            for (int l = 0; l < n; ++l) {
                Ainv[k][l] -= Ainv[i][l] * g;
                if (std::fabs(Ainv[k][l]) < m)
                    Ainv[k][l] = 0.0;
            }
        }
    }
    *det = d;
    return 0;
}
