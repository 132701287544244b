// Small solvers: 2 x 2, dense and banded systems, quadratic roots and
// directions, the split of a vector along two directions, the dead-band
// sign.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"

namespace {
// The constructor of this namespace-scope object runs during static initialization, before main
// starts the tests, so no test has to call nk_init_globals itself.
struct TolInit {
    TolInit() { nk_init_globals(); }
} tol_init;
}  // namespace

TEST(nk_slv_misc, TwoByTwo)
{
    double x[2] = {9, 9};
    // The arguments after x are the two rows, each with its right-hand side last: 1x + 0y = 3 and
    // 0x + 1y = 4.
    EXPECT_EQ(nk_slv_2x2(x, 1, 0, 3, 0, 1, 4), 1);
    EXPECT_EQ(x[0], 3);
    EXPECT_EQ(x[1], 4);
    // The second row is twice the first, right-hand side included, so infinitely many solutions
    // exist; the call still answers 0 and overwrites the earlier 3 and 4 with zeros.
    EXPECT_EQ(nk_slv_2x2(x, 1, 2, 3, 2, 4, 6), 0);  // singular
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(x[1], 0);
    EXPECT_EQ(nk_slv_2x2(x, 2, 1, 5, 1, 3, 10), 1);
    EXPECT_DOUBLE_EQ(x[0], 1);
    EXPECT_DOUBLE_EQ(x[1], 3);
}

TEST(nk_slv_misc, DenseSystems)
{
    // The zero in the leading position rules out elimination in the given row order. The rows read
    // x1 = 2 and x0 = 3.
    double r0[] = {0, 1}, r1[] = {1, 0};
    double* A[] = {r0, r1};
    double b[] = {2, 3}, x[2];
    EXPECT_EQ(nk_slv_lin(A, b, x, 2), 1);
    EXPECT_EQ(x[0], 3);
    EXPECT_EQ(x[1], 2);

    double z0[] = {1, 2}, z1[] = {0, 0};
    double* Z[] = {z0, z1};
    double bz[] = {1, 1};
    EXPECT_EQ(nk_slv_lin(Z, bz, x, 2), 0);  // zero row at the scaling step

    double s0[] = {1, 2}, s1[] = {2, 4};
    double* S[] = {s0, s1};
    double bs[] = {1, 2};
    EXPECT_EQ(nk_slv_lin(S, bs, x, 2), 0);  // dependent rows: no pivot

    // 3 x 3 with solution (1, -2, 3), solved into b itself.
    double a0[] = {2, 1, -1}, a1[] = {-3, -1, 2}, a2[] = {-2, 1, 2};
    double* M[] = {a0, a1, a2};
    // Each entry is a matrix row times (1, -2, 3), left as its three products: row 0 gives 2 - 2 -
    // 3 = -3.
    double bm[] = {2 - 2 - 3, -3 + 2 + 6, -2 - 2 + 6};
    EXPECT_EQ(nk_slv_lin(M, bm, bm, 3), 1);
    EXPECT_NEAR(bm[0], 1, 1e-14);
    EXPECT_NEAR(bm[1], -2, 1e-14);
    EXPECT_NEAR(bm[2], 3, 1e-14);
}

// Tridiagonal (2, -1) system of 4 unknowns with two right-hand sides.
TEST(nk_slv_misc, BandedSystem)
{
    // Each array is indexed by row, so sub[0] and sup[3] fall outside the matrix and are only
    // padding.
    double sub[] = {0, -1, -1, -1}, main[] = {2, 2, 2, 2}, sup[] = {-1, -1, -1, 0};
    double* diag[] = {sub, main, sup};
    // Solutions (1, 2, 3, 4) and (1, 1, 1, 1).
    double r0[] = {0, 1}, r1[] = {0, 0}, r2[] = {0, 0}, r3[] = {5, 1};
    // One row per unknown, one column per right-hand side; the solutions replace these values in
    // place.
    double* rhs[] = {r0, r1, r2, r3};
    int err = 9;
    nk_slv_band(4, diag, 1, 1, rhs, 2, &err);
    EXPECT_EQ(err, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(rhs[i][0], i + 1, 1e-14) << i;
        EXPECT_NEAR(rhs[i][1], 1, 1e-14) << i;
    }

    // A zero first pivot is enough for err 1, although this matrix is invertible (determinant -3).
    // The right-hand sides still hold the previous solutions, which is harmless as only err is
    // checked.
    double zmain[] = {0, 2, 2, 2}, zsub[] = {0, -1, -1, -1}, zsup[] = {-1, -1, -1, 0};
    double* zdiag[] = {zsub, zmain, zsup};
    double* zrhs[] = {r0, r1, r2, r3};
    nk_slv_band(4, zdiag, 1, 1, zrhs, 2, &err);
    EXPECT_EQ(err, 1);
}

TEST(nk_slv_misc, QuadraticRoots)
{
    // n is the expected return value: -1 when every coefficient is zero, otherwise the number of
    // distinct real roots, which come in ascending order even for negative a. In the last case,
    // computing -b + sqrt(b * b - 4ac) directly would lose the small root -1e-8 to cancellation.
    const struct { double a, b, c; int n; double r0, r1; } cases[] = {
        {0, 0, 0, -1, 0, 0}, {0, 0, 1, 0, 0, 0},  {0, 2, -4, 1, 2, 0},  {1, -3, 2, 2, 1, 2},
        {1, -2, 1, 1, 1, 0}, {1, 0, 1, 0, 0, 0},  {2, 0, -8, 2, -2, 2}, {-1, 0, 4, 2, -2, 2},
        {1, 1e8, 1, 2, -1e8, -1e-8}};
    for (const auto& c : cases) {
        double r[2] = {0, 0};
        EXPECT_EQ(nk_slv_quad(c.a, c.b, c.c, r), c.n) << c.a << " " << c.b << " " << c.c;
        if (c.n >= 1) {
            EXPECT_DOUBLE_EQ(r[0], c.r0);
        }
        if (c.n == 2) {
            EXPECT_DOUBLE_EQ(r[1], c.r1);
        }
    }
}

TEST(nk_slv_misc, QuadraticDirections)
{
    const double h = std::sqrt(0.5);
    // Unit directions (x, y) with a x^2 + b xy + c y^2 = 0. A double direction counts once but
    // fills both outputs: (1, -2, 1) is (x - y)^2, giving (h, h) twice.
    const struct { double a, b, c; int n; double d1[2], d2[2]; } cases[] = {
        {0, 1, 0, 2, {1, 0}, {0, 1}},   {1, 0, 0, 1, {0, 1}, {0, 1}},
        {0, 0, 1, 1, {1, 0}, {1, 0}},   {1, 0, -1, 2, {h, -h}, {h, h}},
        {1, 0, 1, 0, {0, 0}, {0, 0}},   {0, 0, 0, -1, {0, 0}, {0, 0}},
        {1, -2, 1, 1, {h, h}, {h, h}}};
    for (const auto& c : cases) {
        // The 9s show that both outputs are written even when no direction exists, where zeros are
        // expected.
        double D1[2] = {9, 9}, D2[2] = {9, 9};
        EXPECT_EQ(nk_slv_quad_dir_eps(c.a, c.b, c.c, D1, D2), c.n) << c.a << c.b << c.c;
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(D1[i], c.d1[i], 1e-15) << c.a << c.b << c.c;
            EXPECT_NEAR(D2[i], c.d2[i], 1e-15) << c.a << c.b << c.c;
        }
    }
}

TEST(nk_slv_misc, SplitAlongTwoVectorsAndSign)
{
    // P - Q = (2, 3, 0), which is 2r + 3s.
    const double P[] = {3, 4, 7}, Q[] = {1, 1, 7}, r[] = {1, 0, 0}, s[] = {0, 1, 0};
    double ab[2];
    EXPECT_EQ(nk_slv_pt_2vec(P, Q, r, s, ab), 1);
    EXPECT_DOUBLE_EQ(ab[0], 2);
    EXPECT_DOUBLE_EQ(ab[1], 3);

    // Parallel directions: the longer one alone.
    const double r2[] = {2, 0, 0}, s2[] = {1, 0, 0};
    // Only the part along r2 is matched: (2, 3, 0) has 2 along x, one length of r2. The 3 along y
    // is out of reach, yet the call still answers 1.
    EXPECT_EQ(nk_slv_pt_2vec(P, Q, r2, s2, ab), 1);
    EXPECT_DOUBLE_EQ(ab[0], 1);
    EXPECT_EQ(ab[1], 0);
    const double z[] = {0, 0, 0};
    EXPECT_EQ(nk_slv_pt_2vec(P, Q, z, z, ab), 0);

    const double tol = 0.5;
    // The dead band includes its ends: exactly 0.5 or -0.5 gives 0.
    const struct { double v; int sign; } cases[] = {
        {tol, 0}, {-tol, 0}, {-2 * tol, -1}, {2 * tol, 1}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(nk_sign_tol(c.v, tol), c.sign) << c.v;
}
