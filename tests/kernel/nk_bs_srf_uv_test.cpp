// Side curves of surfaces: the sides of the parameter rectangle as lines,
// and the 3-D boundary curves parameterised like them.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace {
// A clamped bicubic patch on [0, 1] x [0, 2] with a bumpy net.
NK_SURFACE* Bicubic()
{
    std::vector<double> pts;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            pts.insert(pts.end(), {(double)i, (double)j, (double)((i * 3 + j * 5) % 4)});
    return MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 2, 2, 2}, pts);
}

// The parameter point of side s at t (counter-clockwise table).
void SideUV(int s, double t, double* uv)
{
    const double u0 = 0, u1 = 1, v0 = 0, v1 = 2;
    const double table[4][2] = {{t, v0}, {u1, t}, {u0 + u1 - t, v1}, {u0, v0 + v1 - t}};
    uv[0] = table[s][0];
    uv[1] = table[s][1];
}
}  // namespace

TEST(nk_bs_srf_uv, SideLinesAndCurvesAgree)
{
    NkStart();
    NK_SURFACE* s = Bicubic();
    for (int side = 0; side < 4; ++side) {
        NK_CURVE* p = nk_srf_side_pcrv(s, side);
        NK_CURVE* e = nk_srf_side_crv(s, side);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(p->bs0->ctype, 1);
        EXPECT_EQ(p->dim, 2);
        double dp[2], de[2];
        ASSERT_EQ(nk_domain(p, dp), 0);
        ASSERT_EQ(nk_domain(e, de), 0);
        EXPECT_EQ(dp[0], 0.0);
        EXPECT_EQ(dp[1], side % 2 ? 2.0 : 1.0);
        EXPECT_EQ(de[0], dp[0]);
        EXPECT_EQ(de[1], dp[1]);
        for (double f : {0.0, 0.3, 0.7, 1.0}) {
            const double t = dp[0] + f * (dp[1] - dp[0]);
            double uv[3], want[2], S[3], E[3];
            SideUV(side, t, want);
            ASSERT_GE(nk_eval1_0(t, p, uv), 0);
            EXPECT_NEAR(uv[0], want[0], 1e-15) << side << " " << t;
            EXPECT_NEAR(uv[1], want[1], 1e-15) << side << " " << t;
            ASSERT_GE(nk_eval2_0(want[0], want[1], s, S), 0);
            ASSERT_GE(nk_eval1_0(t, e, E), 0);
            EXPECT_LT(nk_v_dist(S, E, 3), 1e-12) << side << " " << t;
        }
        nk_free_crv(&p);
        nk_free_crv(&e);
    }
    EXPECT_EQ(nk_srf_side_pcrv(s, 4), nullptr);
    nk_free_srf(&s);

    // A collapsed side has no boundary curve.
    NK_SURFACE* oct = MakeSphereOctant(1);
    EXPECT_EQ(nk_srf_side_crv(oct, 2), nullptr);
    NK_CURVE* c0 = nk_srf_side_crv(oct, 0);
    ASSERT_NE(c0, nullptr);
    EXPECT_EQ(c0->bs0->rat, oct->ratu);
    nk_free_crv(&c0);
    nk_free_srf(&oct);
}
