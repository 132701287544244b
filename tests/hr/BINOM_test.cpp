// Binomials, transposition, singular-value inversion, tridiagonal solves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hr/hr_capture.h"

namespace BINOM_test {

TEST(BINOM, Binomial) {
    // HR_Binomial(i, j) is C(i + j, i), so {5, 4} asks for C(9, 5) = 126. A negative argument
    // gives 0.
    const struct { int i, j; double v; } cases[] = {
        {3, 3, 20}, {2, 3, 10}, {-1, 3, 0}, {3, -1, 0}, {0, 7, 1}, {1, 9, 10}, {2, 2, 6},
        {5, 4, 126}, {26, 26, 495918532948104.0}, {40, 20, 4191844505805495.0},
        {3, 60, 39711}, {30, 31, 232714176627630544.0}};
    for (const auto& c : cases)
        EXPECT_EQ(HR_Binomial(c.i, c.j), c.v) << c.i << "," << c.j;
    // Every table row against Pascal's rule in exact integers.
    for (int n = 6; n <= 52; n += 2) {
        // c steps from C(n, k-1) to C(n, k). Multiplying before dividing keeps each division
        // exact: for n = 6 it runs 6, 15, 20. Up to n = 52 the values stay below 2^53, so the cast
        // to double loses nothing.
        uint64_t c = 1;
        for (int k = 1; k <= n / 2; k++) {
            c = c * uint64_t(n - k + 1) / uint64_t(k);
            EXPECT_EQ(HR_Binomial(k, n - k), double(c)) << n << " " << k;
        }
    }
}

TEST(BINOM, TransposeArray) {
    std::vector<int> a = {1, 2, 3, 4, 5, 6};  // 2 x 3
    std::vector<int> b(6);
    ASSERT_EQ(HR_TransposeArray(2, 3, sizeof(int), a.data(), b.data()), 0);
    EXPECT_EQ(b, (std::vector<int>{1, 4, 2, 5, 3, 6}));
    // Source and destination may be the same array.
    ASSERT_EQ(HR_TransposeArray(2, 3, sizeof(int), a.data(), a.data()), 0);
    EXPECT_EQ(a, b);
    // A large in-place array takes the heap area.
    std::vector<double> big(100 * 30), ref(big.size());
    for (size_t i = 0; i < big.size(); i++)
        big[i] = double(i);
    ASSERT_EQ(HR_TransposeArray(100, 30, sizeof(double), big.data(), ref.data()), 0);
    // ref was filled from big in the call before, so this in-place run has to come second.
    ASSERT_EQ(HR_TransposeArray(100, 30, sizeof(double), big.data(), big.data()), 0);
    EXPECT_EQ(big, ref);
    // Row 1, column 0 of the 100 x 30 source sat at index 30 and now lies at index 1.
    EXPECT_EQ(big[1], 30.0);
    HrCapture capture;
    EXPECT_EQ(HR_TransposeArray(0, 3, 4, a.data(), a.data()), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: row_count < 1 || column_count < 1 || "
                                   "element_size < 1 || !pSource || !pDestination");
}

TEST(BINOM, InvertSingularValues) {
    double w[] = {4, 1e-12, 2};
    // The result counts the values inverted. Next to 4, 1e-12 is taken as zero and stays 0 instead
    // of becoming 1e12.
    EXPECT_EQ(HR_InvertSingularValues(3, w), 2);
    EXPECT_EQ(w[0], 0.25);
    EXPECT_EQ(w[1], 0.0);
    EXPECT_EQ(w[2], 0.5);
    double z[] = {0, 0};
    EXPECT_EQ(HR_InvertSingularValues(2, z), 0);
}

TEST(BINOM, SolveTridiagonal) {
    // Rows (2 1 0), (1 2 1), (0 1 2) with the right sides of a known solution.
    const double sub[] = {1, 1}, diag[] = {2, 2, 2};
    double super[] = {1, 1};
    const double rhs[] = {4, 6, 7.5, 10, 7, 10};  // two right-hand sides per row
    double x[6];
    ASSERT_EQ(HR_SolveTridiagonal(2, 3, sub, diag, super, rhs, x), 0);
    const double expect[] = {1, 2, 2, 2, 2.5, 4};
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(x[i], expect[i], 1e-14) << i;
    // The solver takes the superdiagonal as non-const, so the refused calls get their own array.
    double s2[] = {1, 1};
    // The zero first pivot is refused although the matrix is invertible.
    const double zero[] = {0, 2, 2};
    EXPECT_EQ(HR_SolveTridiagonal(2, 3, sub, zero, s2, rhs, x), -2);
    EXPECT_EQ(HR_SolveTridiagonal(2, 1, sub, diag, s2, rhs, x), -1);
}

}  // namespace BINOM_test
