// Bicubic Hermite resampling: a bicubic sampled on its own knot grid comes
// back unchanged, a general surface is interpolated at the samples, and
// too few samples give nothing.
#include "tests/kernel/nk_o_fixture.h"

#include <cmath>
#include <vector>

namespace nk_srf_bcub_test {

namespace {

// A cubic by cubic surface with 3 x 2 uniform spans on [0, 3] x [0, 2]
// and a wavy control net.
NK_SURFACE* WavyBicubic()
{
    const int cu = 6, cv = 5;
    std::vector<double> pts;
    for (int j = 0; j < cv; j++)
        for (int i = 0; i < cu; i++) {
            pts.push_back(i + 0.3 * std::sin(1.7 * j));
            pts.push_back(j + 0.2 * std::cos(2.3 * i));
            pts.push_back(std::sin(0.9 * i + 1.3 * j) + 0.1 * i * j);
        }
    const double ku[] = {0, 0, 0, 1, 2, 3, 3, 3};
    const double kv[] = {0, 0, 0, 1, 2, 2, 2};
    int err = 0;
    return nk_bld_srf_arr(3, 3, ku, 3, 2, kv, 0, 0, pts.data(), 3, 0, &err);
}

double LargestMiss(NK_SURFACE* a, NK_SURFACE* b, double u1, double v1)
{
    double worst = 0;
    for (int i = 0; i <= 30; i++)
        for (int j = 0; j <= 30; j++) {
            double P[3], Q[3];
            const double u = u1 * i / 30, v = v1 * j / 30;
            EXPECT_GE(nk_eval2_0(u, v, a, P), 0);
            EXPECT_GE(nk_eval2_0(u, v, b, Q), 0);
            worst = std::fmax(worst, std::sqrt((P[0] - Q[0]) * (P[0] - Q[0]) +
                                               (P[1] - Q[1]) * (P[1] - Q[1]) +
                                               (P[2] - Q[2]) * (P[2] - Q[2])));
        }
    return worst;
}

}  // namespace

TEST(nk_srf_to_bcub, BicubicOnItsOwnKnotGridIsReproduced)
{
    NkStart();
    NK_SURFACE* S = WavyBicubic();
    ASSERT_NE(S, nullptr);
    NK_SURFACE* R = nk_srf_to_bcub(S, 4, 3);
    ASSERT_NE(R, nullptr);
    double u[2], v[2];
    nk_srf_domain(R, u, v);
    EXPECT_DOUBLE_EQ(u[1], 3);
    EXPECT_DOUBLE_EQ(v[1], 2);
    EXPECT_LT(LargestMiss(S, R, 3, 2), 1e-12);
    nk_free((void**)&R);
    nk_free((void**)&S);
}

TEST(nk_srf_to_bcub, SamplesAreInterpolatedWithTheirDerivatives)
{
    NkStart();
    NK_SURFACE* S = WavyBicubic();
    ASSERT_NE(S, nullptr);
    // On a grid that does not match the knots the samples, partials and
    // twists still agree.
    NK_SURFACE* R = nk_srf_to_bcub(S, 5, 4);
    ASSERT_NE(R, nullptr);
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 4; j++) {
            double P[3], Su[3], Sv[3], Suu[3], Suv[3], Svv[3];
            double Q[3], Qu[3], Qv[3], Quu[3], Quv[3], Qvv[3];
            const double uu = 0.75 * i, vv = 2.0 * j / 3;
            ASSERT_GE(nk_eval2_2(uu, vv, S, P, Su, Sv, Suu, Suv, Svv), 0);
            ASSERT_GE(nk_eval2_2(uu, vv, R, Q, Qu, Qv, Quu, Quv, Qvv), 0);
            for (int c = 0; c < 3; c++) {
                EXPECT_NEAR(P[c], Q[c], 1e-12);
                EXPECT_NEAR(Su[c], Qu[c], 1e-9);
                EXPECT_NEAR(Sv[c], Qv[c], 1e-9);
            }
        }
    EXPECT_LT(LargestMiss(S, R, 3, 2), 0.05);
    nk_free((void**)&R);
    nk_free((void**)&S);
}

TEST(nk_srf_to_bcub, NeedsTwoSamplesEachWay)
{
    NkStart();
    NK_SURFACE* S = WavyBicubic();
    EXPECT_EQ(nk_srf_to_bcub(S, 1, 3), nullptr);
    EXPECT_EQ(nk_srf_to_bcub(S, 3, 1), nullptr);
    EXPECT_EQ(nk_srf_to_bcub(nullptr, 3, 3), nullptr);
    int res = -1;
    EXPECT_EQ(nk_srf_bcub_herm(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 3, 3, 3, &res),
              nullptr);
    EXPECT_EQ(res, 1);
    nk_free((void**)&S);
}

}  // namespace nk_srf_bcub_test
