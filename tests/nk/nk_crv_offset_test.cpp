// The planar offset's checks before the offset itself, and the tangent
// circle of given radius that rests on it.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/nk/nk_curve_fixture.h"

namespace nk_crv_offset_test {

TEST(nk_crv_offset, RefusesWhatItCannotOffset)
{
    NkStart();
    NK_CURVE* line = Line(0, 0, 4, 0);
    const double P[3] = {1, 2, 0}, nan3[3] = {std::nan(""), 0, 0};
    void* out = (void*)1;
    EXPECT_EQ(nk_crv_offset_pl(line, nullptr, 1, P, 0, 0, nullptr), -1);
    EXPECT_EQ(nk_crv_offset_pl(nullptr, nullptr, 1, P, 0, 0, &out), -2);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(nk_crv_offset_pl(line, nullptr, 1, nullptr, 0, 0, &out), -2);
    EXPECT_EQ(nk_crv_offset_pl(line, nullptr, 1, nan3, 0, 0, &out), -2);
    EXPECT_EQ(nk_crv_offset_pl(line, nan3, 1, P, 0, 0, &out), -2);
    EXPECT_EQ(nk_crv_offset_pl(line, nullptr, INFINITY, P, 0, 0, &out), -2);

    // Not a curve; a 2-D curve; a curve out of its plane; a zero normal.
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_SURFACE* srf = nk_srf_pln_3pt(O, X, Y);
    EXPECT_EQ(nk_crv_offset_pl(srf, nullptr, 1, P, 0, 0, &out), -3);
    nk_free((void**)&srf);
    const double a[2] = {0, 0}, b[2] = {1, 0};
    NK_CURVE* flat = nk_crv_line(a, b, 2);
    EXPECT_EQ(nk_crv_offset_pl(flat, nullptr, 1, P, 0, 0, &out), -3);
    nk_free((void**)&flat);
    NK_CURVE* twisted = BezierCrv({0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1});
    EXPECT_EQ(nk_crv_offset_pl(twisted, nullptr, 1, P, 0, 0, &out), -4);
    nk_free((void**)&twisted);
    const double Z0[3] = {0, 0, 0};
    EXPECT_EQ(nk_crv_offset_pl(line, Z0, 1, P, 0, 0, &out), -4);

    // A straight line has no plane of its own but is accepted: distance 0
    // offsets it through P.
    ASSERT_EQ(nk_crv_offset_pl(line, nullptr, 0, P, 0, 0, &out), 0);
    const std::vector<double> Q = At(out, Domain(out)[0]), R = At(out, Domain(out)[1]);
    EXPECT_NEAR(Q[1], 2, 1e-12);
    EXPECT_NEAR(R[1], 2, 1e-12);
    EXPECT_NEAR(R[0] - Q[0], 4, 1e-12);
    nk_free(&out);
    // Parallel lines 10 apart have no tangent circle of radius 4.
    NK_CURVE* other = Line(0, 10, 4, 10);
    const double PA[3] = {1, 0, 0}, PB[3] = {1, 10, 0};
    double C[3] = {7, 7, 7}, tA = 5, tB = 5;
    EXPECT_EQ(nk_cir_tan2_rad(line, other, nullptr, 4, PA, PB, C, &tA, &tB), -2);
    EXPECT_EQ(nk_cir_tan2_rad(line, other, nullptr, 4, PA, PB, C, nullptr, &tB), -1);
    EXPECT_EQ(C[0], 7);
    EXPECT_EQ(tA, 5);
    nk_free((void**)&other);
    nk_free((void**)&line);
}

TEST(nk_crv_offset, TangentCircleOfTwoCrossingLines)
{
    NkStart();
    NK_CURVE* a = Line(-5, 0, 5, 0);
    NK_CURVE* b = Line(0, -5, 0, 5);
    const double PA[3] = {3, 0, 0}, PB[3] = {0, 3, 0};
    double C[3] = {0, 0, 0}, tA = 0, tB = 0;
    ASSERT_EQ(nk_cir_tan2_rad(a, b, nullptr, 1, PA, PB, C, &tA, &tB), 0);
    EXPECT_NEAR(C[0], 1, 1e-9);
    EXPECT_NEAR(C[1], 1, 1e-9);
    EXPECT_NEAR(At(a, tA)[0], 1, 1e-9);
    EXPECT_NEAR(At(b, tB)[1], 1, 1e-9);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

}  // namespace nk_crv_offset_test
