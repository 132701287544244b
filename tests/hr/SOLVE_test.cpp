// Linear solvers, normals, plane fits, planarity and collinearity, lines.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "hr/hr_capture.h"
#include "src/hr/hr.h"

namespace SOLVE_test {

namespace {

// A matrix from HR_AllocateMatrix filled row by row, freed on scope exit.
struct Matrix {
    Matrix(int rows, int cols) : m(HR_AllocateMatrix(rows, cols)), rows(rows), cols(cols) {}
    ~Matrix() { HR_FreeMatrix(&m); }
    double** m;
    int rows, cols;
};

}  // namespace

// The singular values come back in column order, 2 before 3, so callers can't rely on them being
// sorted. The -3 becomes 3 because singular values are not negative.
TEST(SOLVE, SvdOfDiagonalKeepsOrderAndFlipsSign) {
    Matrix a(2, 2), v(2, 2);
    a.m[0][0] = 2;
    a.m[0][1] = 0;
    a.m[1][0] = 0;
    a.m[1][1] = -3;
    double w[2];
    ASSERT_EQ(HR_NRsvd(30, 2, 2, a.m, w, v.m), 0);
    EXPECT_DOUBLE_EQ(w[0], 2.0);
    EXPECT_DOUBLE_EQ(w[1], 3.0);
    // The negative value's column of v is negated: U diag(w) V^T is still A.
    EXPECT_NEAR(a.m[1][1] * w[1] * v.m[1][1], -3.0, 1e-15);

    // One row and two columns: a matrix with fewer rows than columns is refused with -1.
    Matrix one(1, 2);
    EXPECT_EQ(HR_NRsvd(30, 1, 2, one.m, w, v.m), -1);
}

TEST(SOLVE, SvdReconstructsATallMatrix) {
    const int m = 6, n = 4;
    // The fixed seed repeats the same matrix on each run with a given library, so a failure can be
    // reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> uni(-5, 5);
    // A second copy is needed because HR_NRsvd overwrites its input with U.
    double A[m][n];
    Matrix a(m, n), v(n, n);
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            a.m[i][j] = A[i][j] = uni(rng);
    double w[n];
    ASSERT_EQ(HR_NRsvd(30, m, n, a.m, w, v.m), 0);
    for (int j = 0; j < n; j++)
        EXPECT_GE(w[j], 0.0);
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++) {
            double s = 0;
            // v holds V itself and not its transpose, so the column index j of A picks the row of
            // v.
            for (int k = 0; k < n; k++)
                s += a.m[i][k] * w[k] * v.m[j][k];
            EXPECT_NEAR(s, A[i][j], 1e-12);
        }
    // V is orthogonal, U has orthonormal columns.
    for (int p = 0; p < n; p++)
        for (int q = 0; q < n; q++) {
            // Columns p and q are multiplied together. Those of U run over the 6 rows and those of
            // V over 4, and the result must be 1 for p = q and 0 otherwise.
            double vv = 0, uu = 0;
            for (int k = 0; k < n; k++)
                vv += v.m[k][p] * v.m[k][q];
            for (int k = 0; k < m; k++)
                uu += a.m[k][p] * a.m[k][q];
            EXPECT_NEAR(vv, p == q ? 1.0 : 0.0, 1e-13);
            EXPECT_NEAR(uu, p == q ? 1.0 : 0.0, 1e-13);
        }
}

// A diagonally dominant band matrix (band 3: two entries each side of the
// diagonal), cyclic when periodic, against a known solution with two
// right-hand sides stored three doubles apart.
static void CheckBandSolve(int n, int periodic)
{
    const int band = 3;
    Matrix a(n, n);
    std::vector<double> A(n * n, 0.0);
    for (int i = 0; i < n; i++)
        for (int d = -2; d <= 2; d++) {
            // In row 0 the offset -2 gives column -2. A periodic matrix wraps it to n - 2, a plain
            // one skips it. With n = 5 the five offsets reach five different columns, so the
            // matrix is full and no entry is set twice.
            int j = i + d;
            if (periodic)
                j = (j + n) % n;
            else if (j < 0 || j >= n)
                continue;
            // Off-diagonal entries are positive and add up to at most 4 + 0.4 i, against 8 + i on
            // the diagonal. That dominance keeps the pivots away from zero without row exchanges.
            A[i * n + j] = d == 0 ? 8.0 + i : 1.0 + 0.25 * d + 0.1 * i;
        }
    // A row has two right-hand sides and one padding double. The value -7 marks the padding, so a
    // solver that ignored the stride would be noticed.
    std::vector<double> x(2 * n), rhs(3 * n, -7.0);
    for (int i = 0; i < n; i++) {
        x[2 * i] = i - 2.5;
        x[2 * i + 1] = 0.5 * i * i;
    }
    // The right-hand sides are computed as A times the chosen x, so the solver has to give x back.
    // A stays untouched for this, since the solver works in place on a.m.
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < n; j++)
            a.m[i][j] = A[i * n + j];
        for (int c = 0; c < 2; c++) {
            double s = 0;
            for (int j = 0; j < n; j++)
                s += A[i * n + j] * x[2 * j + c];
            rhs[3 * i + c] = s;
        }
    }
    // The arguments 2 and 3 are the number of right-hand sides and the stride between rows. On
    // success rhs holds the solution and the matrix has become the identity, which is compared
    // exactly below.
    ASSERT_EQ(HR_SolveBandedSystem(2, 3, n, band, periodic, a.m, rhs.data()), 0);
    for (int i = 0; i < n; i++) {
        EXPECT_NEAR(rhs[3 * i], x[2 * i], 1e-12) << "row " << i;
        EXPECT_NEAR(rhs[3 * i + 1], x[2 * i + 1], 1e-12) << "row " << i;
        EXPECT_EQ(rhs[3 * i + 2], -7.0);  // padding untouched
        for (int j = 0; j < n; j++)
            EXPECT_EQ(a.m[i][j], i == j ? 1.0 : 0.0) << i << "," << j;
    }
}

TEST(SOLVE, BandedSystems) {
    // The solver prints matrix entries it could not reduce, so empty output is part of the result
    // being checked.
    testing::internal::CaptureStdout();
    CheckBandSolve(8, 0);
    CheckBandSolve(10, 1);
    CheckBandSolve(5, 1);  // too small to be cyclic: solved as one full band
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // reduced exactly: nothing printed
}

// An entry outside the band given is never eliminated: the check prints it
// (before the console exists, console output goes to standard output).
TEST(SOLVE, BandedSystemReportsEntriesLeftOver) {
    Matrix a(4, 4);
    // Band 2 covers the diagonal and one entry on either side. The 5 in row 0, column 3 lies
    // outside it.
    double M[4][4] = {{2, 1, 0, 5}, {1, 2, 1, 0}, {0, 1, 2, 1}, {0, 0, 1, 2}};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            a.m[i][j] = M[i][j];
    double rhs[4] = {1, 2, 3, 4};
    testing::internal::CaptureStdout();
    // The return value is still 0, so a leftover entry shows in the printed text and not in the
    // result code.
    EXPECT_EQ(HR_SolveBandedSystem(1, 1, 4, 2, 0, a.m, rhs), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "matrix[0][3] = 5\n");
}

TEST(SOLVE, BandedSystemZeroPivot) {
    HrCapture capture;
    Matrix a(3, 3);
    // The matrix is invertible, with determinant -2, but its first pivot is 0. The solver
    // exchanges no rows and therefore has to refuse it.
    double M[3][3] = {{0, 1, 0}, {1, 2, 1}, {0, 1, 2}};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            a.m[i][j] = M[i][j];
    double rhs[3] = {1, 2, 3};
    EXPECT_EQ(HR_SolveBandedSystem(1, 1, 3, 2, 0, a.m, rhs), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: matrix[i0][i0] == 0.0");
}

TEST(SOLVE, Solve2x2) {
    double x0, x1, ratio;
    // The pivot lies in the second column, so the variables are exchanged.
    EXPECT_EQ(HR_Solve2x2(0, 1, 1, 0, 2, 3, &x0, &x1, &ratio), 0);
    EXPECT_EQ(x0, 3.0);
    EXPECT_EQ(x1, 2.0);
    EXPECT_EQ(ratio, 1.0);
    // The second row is twice the first, so one pivot is found and the result is -2. The zero
    // matrix below has no pivot and gives -1, with the outputs set to 0.
    EXPECT_EQ(HR_Solve2x2(1, 2, 2, 4, 1, 1, &x0, &x1, &ratio), -2);
    EXPECT_EQ(HR_Solve2x2(0, 0, 0, 0, 1, 1, &x0, &x1, &ratio), -1);
    EXPECT_EQ(x0, 0.0);
    EXPECT_EQ(x1, 0.0);
    EXPECT_EQ(ratio, 0.0);
    // 3 x0 + 1 x1 = 5, 1 x0 - 2 x1 = -3  ->  (1, 2)
    EXPECT_EQ(HR_Solve2x2(3, 1, 1, -2, 5, -3, &x0, &x1, &ratio), 0);
    EXPECT_NEAR(x0, 1.0, 1e-15);
    EXPECT_NEAR(x1, 2.0, 1e-15);
    // Eliminating with the pivot 3 leaves -2 - 1/3 = -7/3, and the ratio of the two sizes is about
    // 0.78.
    EXPECT_GT(ratio, 0.5);
}

TEST(SOLVE, Solve3x3) {
    // R0 starts with 0, so plain elimination from the first entry would divide by zero and the
    // solver has to choose another pivot.
    const double R0[3] = {0, 2, 1}, R1[3] = {1, 0, 7}, R2[3] = {3, -1, 0};
    double x[3], ratio;
    // Solution (1, -2, 3).
    EXPECT_EQ(HR_Solve3x3(R0, R1, R2, -1, 22, 5, &x[0], &x[1], &x[2], &ratio), 0);
    EXPECT_NEAR(x[0], 1.0, 1e-14);
    EXPECT_NEAR(x[1], -2.0, 1e-14);
    EXPECT_NEAR(x[2], 3.0, 1e-14);
    EXPECT_GT(ratio, 0.0);
    EXPECT_LE(ratio, 1.0);

    const double Z[3] = {0, 0, 0}, A[3] = {1, 2, 3}, B[3] = {2, 4, 6}, C[3] = {1, 0, 1};
    // The codes tell how far elimination got: -1 for no pivot, -2 for one (B is twice A) and -3
    // for two. A failure also sets the outputs to 0.
    EXPECT_EQ(HR_Solve3x3(Z, Z, Z, 1, 1, 1, &x[0], &x[1], &x[2], &ratio), -1);
    EXPECT_EQ(HR_Solve3x3(A, B, B, 1, 1, 1, &x[0], &x[1], &x[2], &ratio), -2);
    EXPECT_EQ(HR_Solve3x3(A, B, C, 1, 1, 1, &x[0], &x[1], &x[2], &ratio), -3);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(ratio, 0.0);
}

TEST(SOLVE, Solve3x2) {
    double a, b, residual, ratio;
    const double U[3] = {1, 0, 0}, V[3] = {0, 1, 0}, T[3] = {2, 3, 4};
    // Three equations in two unknowns: the x and y rows give a = 2 and b = 3 exactly, and the z
    // row, 0 a + 0 b against 4, is left as the residual.
    EXPECT_EQ(HR_Solve3x2(U, V, T, &a, &b, &residual, &ratio), 0);
    EXPECT_EQ(a, 2.0);
    EXPECT_EQ(b, 3.0);
    EXPECT_EQ(residual, 4.0);
    EXPECT_EQ(ratio, 1.0);

    // Pivot in V: the roles are exchanged and exchanged back.
    const double V5[3] = {0, 5, 1}, T2[3] = {2, 10, 3};
    EXPECT_EQ(HR_Solve3x2(U, V5, T2, &a, &b, &residual, &ratio), 0);
    EXPECT_NEAR(a, 2.0, 1e-15);
    EXPECT_NEAR(b, 2.0, 1e-15);
    EXPECT_NEAR(residual, 1.0, 1e-15);  // 3 - (0 a + 1 b)

    // U2 is parallel to U, so one pivot is found. DBL_MAX as residual keeps a failed solve from
    // looking like a good fit.
    const double U2[3] = {2, 0, 0};
    EXPECT_EQ(HR_Solve3x2(U, U2, T, &a, &b, &residual, &ratio), -2);
    EXPECT_EQ(residual, DBL_MAX);
    EXPECT_EQ(a, 0.0);
    const double Z[3] = {0, 0, 0};
    EXPECT_EQ(HR_Solve3x2(Z, Z, T, &a, &b, &residual, &ratio), -1);
}

TEST(SOLVE, NormalTo3Points) {
    double N[3];
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, X2[3] = {2, 0, 0};
    EXPECT_EQ(HR_NormalTo3Points(O, X, Y, N), 0);
    EXPECT_EQ(N[0], 0.0);
    EXPECT_EQ(N[1], 0.0);
    EXPECT_EQ(N[2], 1.0);
    // Collinear points span no plane: the call returns -1 and sets the normal to zero. Two equal
    // points, tried next, are refused as well.
    EXPECT_EQ(HR_NormalTo3Points(O, X, X2, N), -1);
    EXPECT_EQ(N[0], 0.0);
    EXPECT_EQ(N[2], 0.0);
    EXPECT_EQ(HR_NormalTo3Points(X, X, Y, N), -1);

    // A tilted triangle: the unit normal of (P1 - P0) x (P2 - P1).
    const double P0[3] = {1, 2, 3}, P1[3] = {4, -1, 2}, P2[3] = {0, 5, -2};
    ASSERT_EQ(HR_NormalTo3Points(P0, P1, P2, N), 0);
    // The cross product is worked out here by hand, so the expected normal doesn't depend on the
    // function under test. Its sign follows the order of the points.
    double e0[3], e1[3], c[3];
    for (int i = 0; i < 3; i++) {
        e0[i] = P1[i] - P0[i];
        e1[i] = P2[i] - P1[i];
    }
    c[0] = e0[1] * e1[2] - e0[2] * e1[1];
    c[1] = e0[2] * e1[0] - e0[0] * e1[2];
    c[2] = e0[0] * e1[1] - e0[1] * e1[0];
    double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(N[i], c[i] / len, 1e-15);
}

TEST(SOLVE, Centroid) {
    HrCapture capture;
    // (1, 2) plain and (4, 6) with weight 2 stored homogeneous; a zero weight counts as 1.
    const double P[9] = {1, 2, 1, 8, 12, 2, 3, 4, 0};
    double c[2];
    EXPECT_EQ(HR_GetCentroid(2, 1, 3, P, c), 0);
    // The points count equally once divided by their weights: x is (1 + 4 + 3) / 3 and y is (2 + 6
    // + 4) / 3. The weights don't pull the centroid towards a point.
    EXPECT_DOUBLE_EQ(c[0], 8.0 / 3.0);
    EXPECT_DOUBLE_EQ(c[1], 4.0);
    EXPECT_EQ(HR_GetCentroid(2, 0, 0, P, c), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: dim < 1 || count < 1 || !points || !centroid");
}

TEST(SOLVE, FitPlaneArgumentChecks) {
    HrCapture capture;
    const double P[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    double E[4];
    // Each row breaks one argument and keeps the others valid, so the message must name exactly
    // that condition.
    const struct {
        int dim, count;
        const double* points;
        double* E;
        const char* text;
    } cases[] = {
        {3, 3, P, nullptr, "ILLEGAL INPUT: !pEquation"},
        {1, 3, P, E, "ILLEGAL INPUT: dim < 2"},
        {3, 2, P, E, "ILLEGAL INPUT: count < dim"},
        {3, 3, nullptr, E, "ILLEGAL INPUT: !pPoints"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HR_FitPlane(c.dim, 0, c.count, c.points, c.E), HR_ILLEGAL_INPUT);
        EXPECT_EQ(capture.LastError(), c.text);
    }
}

TEST(SOLVE, FitPlane) {
    double E[4];
    const double square5[12] = {0, 0, 5, 1, 0, 5, 1, 1, 5, 0, 1, 5};
    ASSERT_EQ(HR_FitPlane(3, 0, 4, square5, E), 0);
    // A plane equation may be negated without changing the plane. The sign is fixed here so that
    // the normal points towards positive z before comparing.
    double s = E[2] > 0 ? 1.0 : -1.0;
    // The four coefficients together have length 1, not just the normal: (0, 0, 1, -5) has length
    // sqrt(1 + 25), so the z coefficient is 1 / sqrt(26).
    const double r = 1.0 / std::sqrt(26.0);
    EXPECT_NEAR(s * E[0], 0.0, 1e-15);
    EXPECT_NEAR(s * E[1], 0.0, 1e-15);
    EXPECT_NEAR(s * E[2], r, 1e-15);
    EXPECT_NEAR(s * E[3], -5.0 * r, 1e-14);

    // Three points: the centroid row completes the system; the plane passes
    // through all three.
    const double tri[9] = {1, 2, 3, 4, -1, 2, 0, 5, -2};
    ASSERT_EQ(HR_FitPlane(3, 0, 3, tri, E), 0);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(E[0] * tri[3 * k] + E[1] * tri[3 * k + 1] + E[2] * tri[3 * k + 2] + E[3], 0.0,
                    1e-14);

    // Rational points are fitted where they are, not where their
    // homogeneous coordinates lie.
    const double rat[16] = {0, 0, 10, 2, 3, 0, 15, 3, 2, 2, 10, 2, 0, 1, 5, 1};
    // Divided by their weights 2, 3, 2 and 1, these are the corners of the z = 5 square again, (15
    // / 3 = 5 for the second), so the same equation is expected.
    ASSERT_EQ(HR_FitPlane(3, 1, 4, rat, E), 0);
    EXPECT_NEAR(std::fabs(E[2]), r, 1e-14);
    EXPECT_NEAR(E[3] / E[2], -5.0, 1e-12);
}

// A plane 10000 units from the origin used to count as degenerate because
// the fit normalised the offset together with the normal.
TEST(SOLVE, FitPlaneFarFromTheOrigin) {
    double E[4];
    const double square[12] = {0, 0, 1e4, 1, 0, 1e4, 1, 1, 1e4, 0, 1, 1e4};
    ASSERT_EQ(HR_FitPlane(3, 0, 4, square, E), 0);
    // So far out the offset takes up nearly the whole unit length, and the z coefficient shrinks
    // to about 1e-4. It is still a valid normal and must not be taken for zero.
    const double r = 1.0 / std::sqrt(1.0 + 1e8);
    double s = E[2] > 0 ? 1.0 : -1.0;
    EXPECT_NEAR(s * E[2], r, 1e-15);
    EXPECT_NEAR(s * E[3], -1e4 * r, 1e-12);

    // A tilted plane x + 2y + 2z = 30000 far out, with small points.
    std::vector<double> P;
    for (int i = 0; i < 5; i++) {
        // The alternating y keeps the five points off a common line, and z is solved from the
        // plane equation. For i = 0 it is (30000 - 1000 - 10000) / 2 = 9500.
        double x = 1000 + 3 * i, y = 5000 + (i % 2) * 2.0;
        P.insert(P.end(), {x, y, (30000 - x - 2 * y) / 2});
    }
    ASSERT_EQ(HR_FitPlane(3, 0, 5, P.data(), E), 0);
    // Dividing by E[0] removes both scale and sign, leaving the plane's own coefficients 1, 2, 2
    // and -30000.
    EXPECT_NEAR(E[1] / E[0], 2.0, 1e-9);
    EXPECT_NEAR(E[2] / E[0], 2.0, 1e-9);
    EXPECT_NEAR(E[3] / E[0], -30000.0, 1e-6);
}

TEST(SOLVE, IsPlanar) {
    double point[3], normal[3];
    const double square5[12] = {0, 0, 5, 1, 0, 5, 1, 1, 5, 0, 1, 5};
    EXPECT_EQ(HR_IsPlanar(0, 4, square5, 1e-9, point, normal), 1);
    EXPECT_NEAR(point[2], 5.0, 1e-14);  // on the plane z = 5, not z = -5
    // The normal returned here has unit length by itself, unlike the first three numbers of
    // HR_FitPlane's equation. Its sign is left open.
    EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-15);

    const double bent[12] = {0, 0, 5, 1, 0, 5, 1, 1, 5.1, 0, 1, 5};
    // One corner is raised by 0.1. A least-squares plane in z shares that out and misses each
    // corner by 0.025, which lies between the two tolerances. The null arguments show that point
    // and normal are optional.
    EXPECT_EQ(HR_IsPlanar(0, 4, bent, 0.01, nullptr, nullptr), 0);
    EXPECT_EQ(HR_IsPlanar(0, 4, bent, 0.1, nullptr, nullptr), 1);

    const double far[12] = {0, 0, 1e4, 1, 0, 1e4, 1, 1, 1e4, 0, 1, 1e4};
    EXPECT_EQ(HR_IsPlanar(0, 4, far, 1e-9, point, normal), 1);
    EXPECT_NEAR(point[2], 1e4, 1e-9);

    HrCapture capture;
    EXPECT_EQ(HR_IsPlanar(0, 2, square5, 0.1, nullptr, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: count < 3 || !points || tolerance < 0.0");
}

TEST(SOLVE, IsLinear) {
    HrCapture capture;
    const double P0[2] = {0, 0}, P1[2] = {4, 2};
    // (-2, -1) and (8, 4) lie beyond P0 and P1, so the test is against the infinite line and not
    // the segment.
    const double on[6] = {2, 1, -2, -1, 8, 4};
    double maxdist;
    EXPECT_EQ(HR_IsLinear(2, 0, 3, on, P0, P1, 1e-12, &maxdist), 1);
    EXPECT_LE(maxdist, 1e-12);

    // (0, 5) lies sqrt(20) from the line.
    const double off[4] = {2, 1, 0, 5};
    // The foot of (0, 5) is (2, 1), halfway from P0 to P1, and sqrt(4 + 16) is about 4.47. That
    // fails tolerance 1 and passes 5, and maxdist is set even when the answer is 0.
    EXPECT_EQ(HR_IsLinear(2, 0, 2, off, P0, P1, 1.0, &maxdist), 0);
    EXPECT_NEAR(maxdist, std::sqrt(20.0), 1e-14);
    EXPECT_EQ(HR_IsLinear(2, 0, 2, off, P0, P1, 5.0, &maxdist), 1);

    // Rational: (2, 1) with weight 3; a zero weight gives -1.
    const double R0[3] = {0, 0, 1}, R1[3] = {8, 4, 2}, rat[3] = {6, 3, 3}, zero[3] = {1, 1, 0};
    EXPECT_EQ(HR_IsLinear(2, 1, 1, rat, R0, R1, 1e-12, &maxdist), 1);
    // A failure has its own value, -1, and sets maxdist to -1 too, so a caller testing just for
    // non-zero would take it for linear.
    EXPECT_EQ(HR_IsLinear(2, 1, 1, zero, R0, R1, 1e-12, &maxdist), -1);
    EXPECT_EQ(maxdist, -1.0);

    EXPECT_EQ(HR_IsLinear(2, 0, 3, on, P0, P0, 1.0, &maxdist), -1);
    EXPECT_EQ(capture.LastError(), "P0 = P1");
    EXPECT_EQ(maxdist, -1.0);
}

TEST(SOLVE, DistanceToLine) {
    HrCapture capture;
    const double P[3] = {1, 1, 0}, U[3] = {1, 0, 0}, X[4] = {6, 8, 8, 2};
    double d;
    // P is a point on the line and U its direction. Relative to P the point is (2, 3, 4), the part
    // along U drops out, and sqrt(9 + 16) = 5 remains.
    EXPECT_EQ(HR_DistanceToLine(P, U, 3, 1, X, &d), 0);
    EXPECT_DOUBLE_EQ(d, 5.0);  // (3, 4, 4) is 5 from the line y = 1, z = 0
    const double Z[4] = {6, 10, 8, 0};
    EXPECT_EQ(HR_DistanceToLine(P, U, 3, 1, Z, &d), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "HR_DistanceToLine: rational point has zero weight");
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(HR_DistanceToLine(P, U, 3, 1, X, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !distance");
}

TEST(SOLVE, ClosestPointOnLineAndSegment) {
    HrCapture capture;
    const double P0[2] = {1, 1}, P1[2] = {3, 1}, X[2] = {6, 4};
    double t;
    EXPECT_EQ(HR_ClosestPointOnLine(2, P0, P1, X, &t), 0);
    // X - P0 is (5, 3) and the direction is (2, 0), so t = 10 / 4 = 2.5, beyond P1. The segment
    // version clamps it to 1.
    EXPECT_DOUBLE_EQ(t, 2.5);
    EXPECT_EQ(HR_ClosestPointOnSegment(2, P0, P1, X, &t), 0);
    EXPECT_EQ(t, 1.0);

    // With both ends equal there is no direction to project on. The call returns -1 and still sets
    // t to 0.5, so t stays usable.
    EXPECT_EQ(HR_ClosestPointOnLine(2, P0, P0, X, &t), -1);
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(capture.LastError(), "degenerte case in HR_ClosestPointOnLine()");
    EXPECT_EQ(HR_ClosestPointOnSegment(2, P0, P0, X, &t), -1);
    EXPECT_EQ(t, 0.5);
}

TEST(SOLVE, IsPointNearSegment) {
    const double P[2] = {0, 0}, Q[2] = {10, 0};
    // The result tells where the near point lies: 1 inside the segment, 2 at P, 3 at Q, and 0 when
    // R is farther off than the tolerance. For (10.6, 0) the distance to Q is 0.6, hence 3 and t =
    // 1.
    const struct {
        double x, y;
        int result;
        double t;
    } cases[] = {
        {5, 0.5, 1, 0.5}, {5, 2, 0, 0.5}, {-0.5, 0.5, 2, 0}, {-3, 0, 0, 0}, {10.6, 0, 3, 1},
    };
    for (const auto& c : cases) {
        const double R[2] = {c.x, c.y};
        // The cases expect t between 0 and 1, so -1 would show if the call left t unset, also
        // where the result is 0.
        double t = -1;
        EXPECT_EQ(HR_IsPointNearSegment(2, P, Q, R, 1.0, &t), c.result) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(t, c.t);
    }
}

TEST(SOLVE, ClosestPointsOfLines) {
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, P1[3] = {0, 0, 1}, Y[3] = {0, 1, 0};
    double t0, t1, mid[3];
    // The second and fourth arguments are directions, not end points. The lines are 1 apart along
    // z, and mid is halfway between their closest points.
    EXPECT_EQ(HR_ClosestPointsOfLines(O, X, P1, Y, &t0, &t1, mid), 0);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 0.0);
    EXPECT_EQ(mid[0], 0.0);
    EXPECT_EQ(mid[1], 0.0);
    EXPECT_EQ(mid[2], 0.5);

    // Skew lines: (t0, 0, 0) and (2, -1 + t1, 3) meet closest at t0 = 2, t1 = 1.
    const double P2[3] = {2, -1, 3};
    EXPECT_EQ(HR_ClosestPointsOfLines(O, X, P2, Y, &t0, &t1, nullptr), 0);
    EXPECT_DOUBLE_EQ(t0, 2.0);
    EXPECT_DOUBLE_EQ(t1, 1.0);

    // Parallel: t0 = 0 and t1 the foot of P0 on the second line.
    const double P3[3] = {4, 1, 0}, X2[3] = {2, 0, 0};
    // The second line is (4 + 2 t1, 1, 0). Its point nearest the origin has 4 + 2 t1 = 0, so t1 =
    // -2. The parameters are usable although the result is -2.
    EXPECT_EQ(HR_ClosestPointsOfLines(O, X, P3, X2, &t0, &t1, nullptr), -2);
    EXPECT_EQ(t0, 0.0);
    EXPECT_DOUBLE_EQ(t1, -2.0);
}

TEST(SOLVE, PerpendicularVectorsAndFrames) {
    double P[3];
    const double V[3] = {0, 0, 5};
    EXPECT_EQ(HR_GetPerpendicularVector(V, P), 0);
    // The result has length 1 although V has length 5.
    EXPECT_EQ(P[0], 1.0);
    EXPECT_EQ(P[1], 0.0);
    EXPECT_EQ(P[2], 0.0);
    const double Z[3] = {0, 0, 0};
    EXPECT_EQ(HR_GetPerpendicularVector(Z, P), -1);

    // The length of U is 13, so the frame is asked for from a vector that isn't a unit vector. The
    // division by 13 below makes up for that.
    const double U[3] = {3, -4, 12};
    double W[3], X[3];
    ASSERT_EQ(HR_GetOrthonormalFrame(U, W, X), 0);
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    EXPECT_NEAR(dot(U, W), 0.0, 1e-15);
    EXPECT_NEAR(dot(U, X), 0.0, 1e-14);
    EXPECT_NEAR(dot(W, X), 0.0, 1e-15);
    EXPECT_NEAR(dot(W, W), 1.0, 1e-15);
    EXPECT_NEAR(dot(X, X), 1.0, 1e-15);
    // Right-handed: (U / |U|) x W = X.
    EXPECT_NEAR((U[1] * W[2] - U[2] * W[1]) / 13.0, X[0], 1e-15);
}

// The sphere of radius 2 at its equator point (2, 0, 0): every tangent
// direction has normal curvature 1/2 towards the centre.
TEST(SOLVE, NormalCurvatureOfASphere) {
    const double R = 2.0;
    const double Su[3] = {0, R, 0}, Sv[3] = {0, 0, R}, Suu[3] = {-R, 0, 0}, Suv[3] = {0, 0, 0},
                 Svv[3] = {-R, 0, 0}, N[3] = {1, 0, 0};
    // T is a unit tangent, 0.3 Su + 0.4 Sv. The second derivatives then give -2 (0.09 + 0.16) =
    // -0.5 in x, pointing from (2, 0, 0) to the centre.
    const double T[3] = {0, 0.6, 0.8};
    double K[3];
    EXPECT_EQ(HR_EvNormalCurvature(Su, Sv, Suu, Suv, Svv, N, T, K), 0);
    EXPECT_NEAR(K[0], -0.5, 1e-15);
    EXPECT_EQ(K[1], 0.0);
    EXPECT_EQ(K[2], 0.0);

    const double Z[3] = {0, 0, 0};
    // With both first derivatives zero, T can't be written in terms of them. The call returns -1
    // and clears the curvature.
    EXPECT_EQ(HR_EvNormalCurvature(Z, Z, Suu, Suv, Svv, N, T, K), -1);
    EXPECT_EQ(K[0], 0.0);
}

}  // namespace SOLVE_test
