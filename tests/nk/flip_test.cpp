// The surface fit through points and normals with fairing, its starting
// surface and the span sampler.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"
#include "src/nk/nkapi.h"

namespace flip_test {

TEST(flip, StartingSurfaceAndSampler)
{
    NkStart();
    // Six spans each way over u from -1 to 2 and v from 0 to 3.
    NK_SURFACE* s = qzr_srf_fit_start(6, 6, -1, 2, 0, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mu, 3);
    EXPECT_EQ(s->mv, 3);
    EXPECT_EQ(s->nu, 6);
    EXPECT_EQ(s->nv, 6);
    EXPECT_EQ(*s->node0->u, -1.0);
    EXPECT_EQ(*s->noden->v, 3.0);
    double P[3];
    nk_eval2_0(0.5, 2.0, s, P);
    EXPECT_NEAR(P[2], 0.0, 1e-12);
    NK_SRF_SAMP smp;
    nk_srf_samp_init(s, 0, 0, &smp, 7);
    int count = 0, firsts = 0, r = 0;
    double prev_u = -10;
    // A result of 0 ends the walk, and -1 marks the first sample in each pair of u and v spans.
    while ((r = nk_srf_samp_next(&smp)) != 0) {
        ++count;
        firsts += r == -1;
        // A span is 3 / 6 = 0.5 wide, and the first u lies a quarter of the way in, at -0.875. Two
        // samples share it before u moves on.
        if (count <= 2) {
            EXPECT_NEAR(smp.u, -1 + 0.25 * 0.5, 1e-12);  // v runs fastest
        }
        if (count == 3) {
            EXPECT_GT(smp.u, prev_u);
        }
        prev_u = smp.u;
    }
    // 36 span pairs with 2 x 2 samples each.
    EXPECT_EQ(count, 144);
    EXPECT_EQ(firsts, 36);
    EXPECT_EQ(nk_srf_samp_next(&smp), 0);
    nk_free_srf(&s);
    // One span each way: 4 x 4 samples.
    s = qzr_srf_fit_start(1, 1, 0, 1, 0, 1);
    nk_srf_samp_init(s, 0, 0, &smp, 0);
    for (count = 0; nk_srf_samp_next(&smp) != 0;)
        ++count;
    EXPECT_EQ(count, 16);
    nk_free_srf(&s);
    s = qzr_srf_fit_start(50, 2, 0, 1, 0, 1);
    ASSERT_NE(s, nullptr);
    // The request for 50 spans is cut to 40, not refused.
    EXPECT_EQ(s->nu, 40);
    nk_free_srf(&s);
    // In turn: an empty u range, a reversed v range, no spans, NaN and infinity.
    const struct { double u0, u1, v0, v1; int nu; } bad[] = {
        {1, 1, 0, 1, 2}, {0, 1, 1, 0, 2}, {0, 1, 0, 1, 0}, {0, NAN, 0, 1, 2}, {0, INFINITY, 0, 1, 2}};
    for (const auto& b : bad)
        EXPECT_EQ(qzr_srf_fit_start(b.nu, 2, b.u0, b.u1, b.v0, b.v1), nullptr);
}

TEST(flip, FitThroughPoints)
{
    NkStart();
    NK_SURFACE* s = qzr_srf_fit_start(2, 2, 0, 1, 0, 1);
    const int border[4] = {0, 0, 0, 0};
    const double uv[6] = {0.5, 0.5, 0.25, 0.25, 0.75, 0.5};
    const double P[9] = {0.5, 0.5, 1.0, 0.25, 0.25, 0.2, 0.75, 0.5, 0.5};
    // Three points for 25 control points and no fairing: singular.
    double before[3];
    // Taken before the failing fit, to show that a singular system leaves the surface as it was.
    nk_eval2_0(0.5, 0.5, s, before);
    EXPECT_EQ(qzr_srf_fit_points_and_normals(s, border, 3, uv, P, 0, nullptr, nullptr, 0, nullptr,
                                             nullptr, 0, nullptr, nullptr, 0, 0, 0, 1, 1),
              -4);
    double after[3];
    nk_eval2_0(0.5, 0.5, s, after);
    EXPECT_EQ(after[2], before[2]);
    // The point-cloud command's settings: the surface bends towards them.
    ASSERT_EQ(qzr_srf_fit_points_and_normals(s, border, 3, uv, P, 0, nullptr, nullptr, 0, nullptr,
                                             nullptr, 0, nullptr, nullptr, 0.01, 0, 0.0001, 1, 1),
              0);
    nk_eval2_0(0.5, 0.5, s, after);
    // The target height is 1.0, but fairing holds the surface back, so only a clear rise is asked
    // for.
    EXPECT_GT(after[2], 0.5);
    EXPECT_NEAR(after[0], 0.5, 0.05);
    // An exact point and a fitted normal (mode 0): the point is met exactly
    // and the normal followed.
    const double up[3] = {0, 0, 1}, uvN[2] = {0.5, 0.5};
    const double uvX[2] = {0.3, 0.7}, X[3] = {0.3, 0.7, 0.4};
    // Continues from the surface already bent above. The exact point is held to 1e-9, while the
    // fitted points and the normal may give way.
    ASSERT_EQ(qzr_srf_fit_points_and_normals(s, border, 3, uv, P, 1, uvX, X, 1, uvN, up, 0,
                                             nullptr, nullptr, 0.01, 0.001, 0.0001, 1, 1),
              0);
    nk_eval2_0(0.3, 0.7, s, after);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(after[c], X[c], 1e-9);
    double N[3];
    ASSERT_EQ(nk_srf_norm(0.5, 0.5, s, N), 0);
    // The absolute value accepts a normal pointing to either side.
    EXPECT_GT(std::fabs(N[2]), 0.9);
    nk_free_srf(&s);
}

}  // namespace flip_test
