// Small solvers: 2 x 2, dense and banded systems, quadratic roots and
// directions, the split of a vector along two directions, the dead-band
// sign.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/nk.h"

namespace nk_slv_misc_test {

namespace {
// The constructor of this namespace-scope object calls nk_init_globals during static
// initialisation, so every test here runs with the globals set and needs no fixture.
struct TolInit {
    TolInit() { nk_init_globals(); }
} tol_init;
}  // namespace

TEST(nk_slv_misc, TwoByTwo)
{
    double x[2] = {9, 9};
    EXPECT_EQ(nk_slv_2x2(x, 1, 0, 3, 0, 1, 4), 1);
    EXPECT_EQ(x[0], 3);
    EXPECT_EQ(x[1], 4);
    // The second equation is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0. Solutions
    // exist, yet the result is 0 and x is cleared instead of keeping the 3 and 4 of the call
    // before.
    EXPECT_EQ(nk_slv_2x2(x, 1, 2, 3, 2, 4, 6), 0);  // singular
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(x[1], 0);
    // Each right-hand side follows its own row's coefficients: 2x + y = 5 and x + 3y = 10 give (1,
    // 3).
    EXPECT_EQ(nk_slv_2x2(x, 2, 1, 5, 1, 3, 10), 1);
    EXPECT_DOUBLE_EQ(x[0], 1);
    EXPECT_DOUBLE_EQ(x[1], 3);
}

TEST(nk_slv_misc, DenseSystems)
{
    // The zero in the leading position forces a row exchange; elimination in the given order would
    // divide by it.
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
    // Each entry is a matrix row times (1, -2, 3), term by term, which makes b = (-3, 5, 2).
    double bm[] = {2 - 2 - 3, -3 + 2 + 6, -2 - 2 + 6};
    EXPECT_EQ(nk_slv_lin(M, bm, bm, 3), 1);
    EXPECT_NEAR(bm[0], 1, 1e-14);
    EXPECT_NEAR(bm[1], -2, 1e-14);
    EXPECT_NEAR(bm[2], 3, 1e-14);
}

// Tridiagonal (2, -1) system of 4 unknowns with two right-hand sides.
TEST(nk_slv_misc, BandedSystem)
{
    // The diagonals run from lowest to highest and are indexed by row, so sub[0] and sup[3] lie
    // outside the matrix and are only padding.
    double sub[] = {0, -1, -1, -1}, main[] = {2, 2, 2, 2}, sup[] = {-1, -1, -1, 0};
    double* diag[] = {sub, main, sup};
    // Solutions (1, 2, 3, 4) and (1, 1, 1, 1).
    double r0[] = {0, 1}, r1[] = {0, 0}, r2[] = {0, 0}, r3[] = {5, 1};
    // One row per unknown and one column per system: the last row is -3 + 2 * 4 = 5 for the first
    // solution and -1 + 2 = 1 for the second. The solutions replace these values.
    double* rhs[] = {r0, r1, r2, r3};
    int err = 9;
    nk_slv_band(4, diag, 1, 1, rhs, 2, &err);
    EXPECT_EQ(err, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(rhs[i][0], i + 1, 1e-14) << i;
        EXPECT_NEAR(rhs[i][1], 1, 1e-14) << i;
    }

    // Only the leading diagonal entry changes to 0. The determinant is -3, so the system has a
    // solution; the error expected is for the zero pivot, not for a singular matrix.
    double zmain[] = {0, 2, 2, 2}, zsub[] = {0, -1, -1, -1}, zsup[] = {-1, -1, -1, 0};
    double* zdiag[] = {zsub, zmain, zsup};
    double* zrhs[] = {r0, r1, r2, r3};
    nk_slv_band(4, zdiag, 1, 1, zrhs, 2, &err);
    EXPECT_EQ(err, 1);
}

TEST(nk_slv_misc, QuadraticRoots)
{
    // A count of -1 means that every x is a root, and a double root counts once. Two roots come in
    // ascending order even when a is negative. In the last case -b + sqrt(b * b - 4 * a * c)
    // cancels and would give about -7.5e-9 for the small root instead of -1e-8.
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
    // The directions are unit vectors (x, y) with a x^2 + b x y + c y^2 = 0. A single direction is
    // written to both outputs, and with counts 0 and -1 both are cleared, which the starting 9s
    // would reveal.
    const struct { double a, b, c; int n; double d1[2], d2[2]; } cases[] = {
        {0, 1, 0, 2, {1, 0}, {0, 1}},   {1, 0, 0, 1, {0, 1}, {0, 1}},
        {0, 0, 1, 1, {1, 0}, {1, 0}},   {1, 0, -1, 2, {h, -h}, {h, h}},
        {1, 0, 1, 0, {0, 0}, {0, 0}},   {0, 0, 0, -1, {0, 0}, {0, 0}},
        {1, -2, 1, 1, {h, h}, {h, h}}};
    for (const auto& c : cases) {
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
    // P - Q is (2, 3, 0), hence 2 along r and 3 along s.
    const double P[] = {3, 4, 7}, Q[] = {1, 1, 7}, r[] = {1, 0, 0}, s[] = {0, 1, 0};
    double ab[2];
    EXPECT_EQ(nk_slv_pt_2vec(P, Q, r, s, ab), 1);
    EXPECT_DOUBLE_EQ(ab[0], 2);
    EXPECT_DOUBLE_EQ(ab[1], 3);

    // Parallel directions: the longer one alone.
    const double r2[] = {2, 0, 0}, s2[] = {1, 0, 0};
    // The coefficient is (P - Q) . r2 / |r2|^2 = 4 / 4 = 1. The part across r2 is dropped and the
    // call still succeeds.
    EXPECT_EQ(nk_slv_pt_2vec(P, Q, r2, s2, ab), 1);
    EXPECT_DOUBLE_EQ(ab[0], 1);
    EXPECT_EQ(ab[1], 0);
    const double z[] = {0, 0, 0};
    EXPECT_EQ(nk_slv_pt_2vec(P, Q, z, z, ab), 0);

    // The band is closed: values of exactly tol and -tol give 0.
    const double tol = 0.5;
    const struct { double v; int sign; } cases[] = {
        {tol, 0}, {-tol, 0}, {-2 * tol, -1}, {2 * tol, 1}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(nk_sign_tol(c.v, tol), c.sign) << c.v;
}

// Chebyshev T5 = 16x^5 - 20x^3 + 5x: five simple roots cos((2k - 1) pi / 10)
// in [-1, 1], by the recursive and the sequential finder.
TEST(nk_slv_misc, PolynomialRoots)
{
    // Coefficients are in ascending powers, so the degree is the last index.
    const double t5[] = {0, 5, 0, -20, 0, 16};
    for (int method = 0; method < 2; ++method) {
        double roots[6];
        const int n = method ? nk_poly_roots_seq(t5, 5, -1, 1, 1, 1, roots)
                             : nk_poly_roots(t5, 5, -1, 1, 1, 1, roots);
        ASSERT_EQ(n, 5) << method;
        // Roots are ascending while the cosine falls with its angle, so 6 - k reverses the order:
        // k = 1 expects cos(9 pi / 10), about -0.951.
        for (int k = 1; k <= 5; ++k)
            EXPECT_NEAR(roots[k - 1], std::cos((2 * (6 - k) - 1) * M_PI / 10), 1e-12) << method;
    }
    const struct {
        double c[3];
        int d;
        double a, b;
        int ia, ib, n;
        double r0, r1;
    } cases[] = {
        {{-1, 0, 1}, 2, -1, 1, 1, 1, 2, -1, 1},     // x^2 - 1, ends included
        {{-1, 0, 1}, 2, -1, 1, 0, 0, 0, 0, 0},      // ... and excluded
        {{0.25, -1, 1}, 2, 0, 1, 1, 1, 1, 0.5, 0},  // double root once
        {{-1, 2, 0}, 1, 0.5, 1, 1, 1, 1, 0.5, 0},   // 2x - 1 at an included end
        {{-1, 2, 0}, 1, 0.5, 1, 0, 1, 0, 0, 0},     // ... excluded
        {{3, 0, 0}, 0, 0, 1, 1, 1, 0, 0, 0},        // a non-zero constant
    };
    for (const auto& c : cases)
        for (int method = 0; method < 2; ++method) {
            double roots[3] = {9, 9, 9};
            const int n = method ? nk_poly_roots_seq(c.c, c.d, c.a, c.ia, c.b, c.ib, roots)
                                 : nk_poly_roots(c.c, c.d, c.a, c.ia, c.b, c.ib, roots);
            EXPECT_EQ(n, c.n) << c.c[0] << " " << c.ia << " method " << method;
            if (c.n > 0) {
                EXPECT_NEAR(roots[0], c.r0, 1e-12);
            }
            if (c.n > 1) {
                EXPECT_NEAR(roots[1], c.r1, 1e-12);
            }
        }
    double roots[3];
    // The degree -1 alone marks the zero polynomial; the coefficients passed are not zero.
    EXPECT_EQ(nk_poly_roots(t5, -1, 0, 1, 1, 1, roots), -1);  // the zero polynomial
    EXPECT_EQ(nk_poly_roots_seq(t5, -1, 0, 1, 1, 1, roots), -1);
    const double lin[] = {-0.3, 1};
    // With slope 1 the value at a point equals its distance from the root, so these two calls
    // bracket the tolerance between 5e-11 and 1e-9.
    EXPECT_EQ(nk_poly_root_near(lin, 1, 0.3 + 5e-11), 1);
    EXPECT_EQ(nk_poly_root_near(lin, 1, 0.3 + 1e-9), 0);
}

// Degrees beyond the stack storage, and values that are not numbers: the
// finders end and write at most degree + 1 roots.
TEST(nk_slv_misc, PolynomialRootsBadInput)
{
    const int d = 254;
    // One slot more than the degree + 1 roots allowed; its 42 must survive the calls.
    std::vector<double> c((size_t)d + 1, 0.0), roots((size_t)d + 2, 42.0);
    c[0] = -1;
    c[(size_t)d] = 1;  // x^254 - 1: roots -1 and 1
    ASSERT_EQ(nk_poly_roots(c.data(), d, -2, 1, 2, 1, roots.data()), 2);
    EXPECT_NEAR(roots[0], -1, 1e-9);
    EXPECT_NEAR(roots[1], 1, 1e-9);
    EXPECT_EQ(nk_poly_roots_seq(c.data(), d, -2, 1, 2, 1, roots.data()), -1);  // refused
    c[3] = NAN;
    std::fill(roots.begin(), roots.end(), 42.0);
    const int n = nk_poly_roots(c.data(), d, -2, 1, 2, 1, roots.data());
    // With a NaN coefficient only the bound on the count is checked, not the roots themselves.
    EXPECT_LE(n, d + 1);
    EXPECT_EQ(roots[(size_t)d + 1], 42.0);
    const double inf[] = {INFINITY, 1, -INFINITY};
    double r3[4] = {0, 0, 0, 42};
    EXPECT_LE(nk_poly_roots(inf, 2, 0, 1, 1, 1, r3), 3);
    EXPECT_LE(nk_poly_roots_seq(inf, 2, 0, 1, 1, 1, r3), 3);
    EXPECT_EQ(r3[3], 42);
}

}  // namespace nk_slv_misc_test
