// near3.h: the check that three coordinates lie within tol of (x, y, z).
#pragma once
#include <gtest/gtest.h>

namespace zktest {

inline void ExpectNear3(const double* p, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(p[0], x, tol);
    EXPECT_NEAR(p[1], y, tol);
    EXPECT_NEAR(p[2], z, tol);
}

}  // namespace zktest
