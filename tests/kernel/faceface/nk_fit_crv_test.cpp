// Tangent estimates: the circle through three points and the cubic through
// four, with their degenerate inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"

namespace nk_fit_crv_test {

TEST(nk_fit_crv, ThreePointTangent)
{
    const double M[3] = {1, 0, 0}, A[3] = {0, 1, 0}, B[3] = {0, -1, 0};
    double T[3];
    int err = -1;
    nk_tan3(0, M, A, B, T, 3, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(T[0], 0, 1e-15);
    EXPECT_NEAR(T[1], 1, 1e-15);
    EXPECT_NEAR(T[2], 0, 1e-15);
    // The rotations take the middle from the second and third argument.
    for (int mode : {1, 2}) {
        T[1] = 0;
        if (mode == 1)
            nk_tan3(1, B, M, A, T, 3, &err);
        else
            nk_tan3(2, A, B, M, T, 3, &err);
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(T[1], 1, 1e-15) << mode;
    }
    nk_tan3(0, M, M, M, T, 3, &err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(T[0], 0.0);
    EXPECT_EQ(T[1], 0.0);
    EXPECT_EQ(T[2], 0.0);
}

TEST(nk_fit_crv, FourPointEndTangent)
{
    // Points of y = x^3 at chord-length parameters are not the cubic's own
    // parameters, but a straight run gives its direction exactly.
    const double P0[2] = {0, 0}, P1[2] = {1, 1}, P2[2] = {2, 2}, P3[2] = {4, 4};
    double T[2];
    int err = -1;
    nk_tan4_end(0, P0, P1, P2, P3, T, 2, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(T[0], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(T[1], std::sqrt(0.5), 1e-15);
    nk_tan4_end(1, P0, P1, P2, P3, T, 2, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(T[0], std::sqrt(0.5), 1e-15);
    nk_tan4_end(0, P0, P0, P0, P0, T, 2, &err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(T[0], 0.0);
    EXPECT_EQ(T[1], 0.0);
    // P2 = P3: the last chord vanishes, the three-point estimate serves.
    nk_tan4_end(0, P0, P1, P3, P3, T, 2, &err);
    EXPECT_EQ(err, 2);
}

}  // namespace nk_fit_crv_test
