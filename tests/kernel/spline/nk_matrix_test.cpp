// Dense matrices on row pointers: inverse, rotations, projective
// transforms, Jacobi eigen-decomposition and the nearest axis permutation.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"

namespace nk_matrix_test {

namespace {
// The constructor runs during static initialization, ahead of the test bodies, so nk_init_globals
// has been called before the matrix routines are used.
struct TolInit {
    TolInit() { nk_init_globals(); }
} tol_init;

// A 4 x 4 matrix with its row pointers.
struct Mat {
    double a[4][4] = {};
    // The row pointers refer to this object's own a, so a copied Mat would still address the rows
    // of its source.
    double* r[4] = {a[0], a[1], a[2], a[3]};
    // Fills the upper-left 3 x 3 block and leaves the fourth row and column as they were, zero in
    // a new Mat.
    void Set3(const double m[3][3])
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i][j] = m[i][j];
    }
};
}  // namespace

TEST(nk_matrix, InverseOfPermutation)
{
    Mat A, I;
    // The zero at a[0][0] rules out a first pivot without a row exchange. The swap is its own
    // inverse, so the expected entries equal the input.
    A.a[0][1] = A.a[1][0] = 1;
    double det = -7;
    EXPECT_EQ(nk_mat_inv(A.r, 2, I.r, &det), 0);
    EXPECT_EQ(det, 1);
    EXPECT_EQ(I.a[0][0], 0);
    EXPECT_EQ(I.a[0][1], 1);
    EXPECT_EQ(I.a[1][0], 1);
    EXPECT_EQ(I.a[1][1], 0);
}

TEST(nk_matrix, InverseSingularAndGeneral)
{
    Mat Z, I;
    Z.a[0][1] = 2;
    Z.a[1][1] = 3;  // first column zero
    double det = -7;
    EXPECT_EQ(nk_mat_inv(Z.r, 2, I.r, &det), 1);
    EXPECT_EQ(det, 0);

    Mat S;
    // Subtracting twice the first row from the second leaves (0, 0), so the pivot is missing at
    // the second step; in Z it was missing at the first.
    const double s[2][2] = {{1, 2}, {2, 4}};  // second column dependent
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            S.a[i][j] = s[i][j];
    EXPECT_EQ(nk_mat_inv(S.r, 2, I.r, &det), 1);

    // A 3 x 3 with a known inverse: rows (2,0,0),(0,1,1),(0,0,4).
    Mat A;
    const double m[3][3] = {{2, 0, 0}, {0, 1, 1}, {0, 0, 4}};
    const double inv[3][3] = {{0.5, 0, 0}, {0, 1, -0.25}, {0, 0, 0.25}};
    A.Set3(m);
    EXPECT_EQ(nk_mat_inv(A.r, 3, I.r, &det), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(I.a[i][j], inv[i][j], 1e-15) << i << j;
}

TEST(nk_matrix, RotationsAndTransforms)
{
    Mat R;
    const double z[] = {0, 0, 1};
    nk_mat_rot_axis(z, M_PI / 2, R.r);
    const double x[] = {1, 0, 0};
    double out[3];
    nk_mat_affine(R.r, x, out, 3, 3);
    // The cosine of the double nearest pi / 2 is about 6e-17, not 0, hence a tolerance here.
    EXPECT_NEAR(out[0], 0, 1e-16);
    EXPECT_NEAR(out[1], 1, 1e-16);
    EXPECT_EQ(R.a[3][3], 1);

    // About the line through (1, 1, 0) along z: (2, 1, 5) goes to (1, 2, 5).
    const double P[] = {1, 1, 0}, Q[] = {2, 1, 5};
    // Q - P = (1, 0, 5) turns to (0, 1, 5), and adding P back gives (1, 2, 5).
    nk_mat_rot_line(P, z, M_PI / 2, R.r);
    EXPECT_EQ(nk_mat_xform_pt(R.r, Q, out, 3, 3), 0);
    EXPECT_NEAR(out[0], 1, 1e-15);
    EXPECT_NEAR(out[1], 2, 1e-15);
    EXPECT_NEAR(out[2], 5, 1e-15);

    // Projective: w = 2 halves the point; a zero last row is a point at
    // infinity.
    Mat H;
    nk_mat_ident(H.r, 4);
    H.a[3][3] = 2;
    EXPECT_EQ(nk_mat_xform_pt(H.r, Q, out, 3, 3), 0);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 2.5);
    H.a[3][3] = 0;
    EXPECT_EQ(nk_mat_xform_pt(H.r, Q, out, 3, 3), -1);
    // With w = 0 the coordinates are stored undivided: 5 here, where the earlier call left 2.5.
    EXPECT_EQ(out[2], 5);

    EXPECT_EQ(nk_mat_ident(nullptr, 3), -1);
    EXPECT_EQ(nk_mat_ident(H.r, 0), -1);
}

TEST(nk_matrix, ProductsAndTranspose)
{
    Mat A, B, C;
    const double a[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            A.a[i][j] = a[i][j];
            B.a[j][i] = a[i][j];
        }
    // Row products: 1 + 4 + 9 = 14, 4 + 10 + 18 = 32 and 16 + 25 + 36 = 77.
    nk_mat_mul(A.r, B.r, C.r, 2, 3, 2);  // A A^T
    EXPECT_EQ(C.a[0][0], 14);
    EXPECT_EQ(C.a[0][1], 32);
    EXPECT_EQ(C.a[1][1], 77);
    const double v[] = {1, 1, 1};
    double out[2];
    nk_mat_vec(A.r, v, out, 2, 3);
    EXPECT_EQ(out[1], 15);

    Mat T;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            T.a[i][j] = 10 * i + j;
    // Source and target share their rows, so pairs such as T[0][1] = 1 and T[1][0] = 10 must be
    // exchanged; a one-way copy would lose a value.
    nk_mat_transpose(T.r, 3, 3, T.r);  // in place
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(T.a[i][j], 10 * j + i);
}

TEST(nk_matrix, Jacobi)
{
    Mat A, V;
    A.a[0][0] = 1;
    A.a[1][1] = 2;
    A.a[2][2] = 3;
    int err = 5;
    nk_mat_jacobi(A.r, V.r, 3, 100, 1e-12, &err);
    EXPECT_EQ(err, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(V.a[i][j], i == j ? 1 : 0);

    // Eigenvalues 1, 3, 3 with (1, -1, 0) / sqrt 2 for 1.
    Mat S;
    const double s[3][3] = {{2, 1, 0}, {1, 2, 0}, {0, 0, 3}};
    S.Set3(s);
    nk_mat_jacobi(S.r, V.r, 3, 100, 1e-14, &err);
    EXPECT_EQ(err, 0);
    int k1 = -1;
    for (int i = 0; i < 3; ++i) {
        // The call overwrites S, leaving the eigenvalues on its diagonal. Their order is not
        // assumed, so k1 is searched for; column k1 of V is the matching vector.
        const double ev = S.a[i][i];
        EXPECT_TRUE(std::fabs(ev - 1) < 1e-14 || std::fabs(ev - 3) < 1e-14) << ev;
        if (std::fabs(ev - 1) < 1e-14)
            k1 = i;
    }
    ASSERT_GE(k1, 0);
    // An eigenvector may come out with either sign, so its size is compared first and then the
    // opposite signs of its two entries.
    EXPECT_NEAR(std::fabs(V.a[0][k1]), std::sqrt(0.5), 1e-14);
    EXPECT_NEAR(V.a[0][k1] + V.a[1][k1], 0, 1e-14);

    // Two coupled pairs need two rotations; with maxiter 0 only one is made.
    Mat D;
    const double d[3][3] = {{2, 1, 0}, {1, 3, 0.5}, {0, 0.5, 4}};
    D.Set3(d);
    // Rotating axes 0 and 1 removes the 1 but spreads the 0.5 over entries (0, 2) and (1, 2), so
    // the matrix is still not diagonal and err is 1.
    nk_mat_jacobi(D.r, V.r, 3, 0, 1e-14, &err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(D.a[1][0], 0);  // the first rotation zeroed the largest
}

TEST(nk_matrix, AxisPermutation)
{
    // perm[j] is the row of the dominant entry in column j, and sign[j] is that entry's sign. The
    // third case is the one that tells rows from columns: column 0 has its 1 in row 1, so perm[0]
    // = 1, whereas row 0 has its 1 in column 2.
    const struct { double m[3][3]; int perm[3], sign[3]; } cases[] = {
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2}, {1, 1, 1}},
        {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {1, 0, 2}, {1, 1, 1}},
        {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {1, 2, 0}, {1, 1, 1}},
        {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {0, 1, 2}, {-1, -1, 1}},
        // A reflection keeps its orientation: the third axis flips.
        {{{0.9, 0.1, 0}, {-0.1, 0.9, 0}, {0, 0, -1}}, {0, 1, 2}, {1, 1, -1}}};
    for (const auto& c : cases) {
        Mat M;
        M.Set3(c.m);
        int perm[3], sign[3];
        nk_mat_axis_perm(M.r, perm, sign);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(perm[i], c.perm[i]) << i;
            EXPECT_EQ(sign[i], c.sign[i]) << i;
        }
    }
}

}  // namespace nk_matrix_test
