// Shape routines of the intersection-curve fitters: weights and inner
// points from shape parameters, the plane of the middle sample, parameter
// start values and the straightness test.
#include "tests/kernel/nk_o_fixture.h"

#include <cmath>

namespace nk_cub_seg_test {

TEST(nk_cub_seg, ShapePointsFromParameters)
{
    NkStart();
    const double P0[3] = {0, 0, 0}, P1[3] = {2, 0, 0}, Q[3] = {1, 1, 0};
    struct Case {
        double a, b, w, frac;
    } cases[] = {{0.5, 0.5, 1.0, 2.0 / 3.0}, {0.6, 0.5, 4.0 / 3.0, 0.75}};
    for (const Case& c : cases) {
        double C0[3] = {1, 1, 0}, C2[3] = {1, 1, 0}, w0 = 0, w1 = 0;
        nk_cub_shape_pts(c.a, c.b, P0, C0, C2, P1, &w0, &w1);
        EXPECT_NEAR(w0, c.w, 1e-12) << c.a;
        EXPECT_NEAR(w1, c.w, 1e-12) << c.a;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(C0[k], P0[k] + c.frac * (Q[k] - P0[k]), 1e-12);
            EXPECT_NEAR(C2[k], P1[k] + c.frac * (Q[k] - P1[k]), 1e-12);
        }
    }
    // The rational cubic of rho 0.6 stays the conic: its middle point lies
    // 0.6 of the way from the chord's middle to the apex.
    double C0[3] = {1, 1, 0}, C2[3] = {1, 1, 0}, w0, w1;
    nk_cub_shape_pts(0.6, 0.5, P0, C0, C2, P1, &w0, &w1);
    const double y = (3 * w0 * C0[1] + 3 * w1 * C2[1]) / (1 + 3 * w0 + 3 * w1 + 1);
    EXPECT_NEAR(y, 0.6, 1e-12);
}

TEST(nk_cub_seg, MiddlePlaneAndStartValues)
{
    NkStart();
    const double P0[3] = {0, 0, 0}, P1[3] = {2, 0, 0}, Q[3] = {1, 1, 0};
    double mid[3], dir[3];
    EXPECT_EQ(nk_chord_mid_dir(P0, Q, Q, P0, 1, mid, dir), 0);  // no chord
    // Tangent lines meeting at Q: the plane normal to the chord's middle.
    ASSERT_EQ(nk_chord_mid_dir(P0, Q, Q, P1, 1, mid, dir), 1);
    EXPECT_NEAR(std::fabs(dir[0]), 1.0, 1e-12);
    EXPECT_NEAR(mid[0], 1.0, 1e-12);
    // Meeting far off the chord's normal plane: the chord direction.
    const double Qf[3] = {40, 1, 0};
    ASSERT_EQ(nk_chord_mid_dir(P0, Qf, Qf, P1, 1, mid, dir), 1);
    EXPECT_NEAR(dir[0], 1.0, 1e-12);
    // Ends closer than 3e-6: plain interpolation.
    const double a[2] = {0, 0}, b[2] = {2e-6, 0}, d0[2] = {0, 1}, d1[2] = {0, -1};
    double out[2];
    nk_herm2_eval(0.25, a, d0, b, d1, out);
    EXPECT_NEAR(out[0], 0.5e-6, 1e-18);
    EXPECT_EQ(out[1], 0.0);
    // Far ends: the Hermite arc bulges along the directions.
    const double c[2] = {3, 0};
    nk_herm2_eval(0.5, a, d0, c, d1, out);
    EXPECT_NEAR(out[0], 1.5, 1e-12);
    EXPECT_NEAR(out[1], 0.75, 1e-12);
}

TEST(nk_cub_seg, StraightOrNot)
{
    NkStart();
    double P0[3] = {0, 0, 0}, P1[3] = {2, 0, 0}, T[3] = {1, 0, 0};
    double PM[3] = {1, 0, 0}, TM[3] = {1, 0, 0};
    NK_CUB_SEG seg = {};
    seg.P0 = P0, seg.P1 = P1, seg.PM = PM, seg.T0 = T, seg.T1 = T, seg.TM = TM;
    EXPECT_EQ(nk_cub_straight(&seg, 1e-6), 1);
    nk_cub_kind_line(2, 1, &seg, 1e-6);
    EXPECT_EQ(seg.kind, 1);
    PM[1] = 0.01;  // the middle off the chord
    EXPECT_EQ(nk_cub_straight(&seg, 1e-6), 0);
    nk_cub_kind_line(2, 1, &seg, 1e-6);
    EXPECT_EQ(seg.kind, 3);
    nk_cub_kind_line(1, 0, &seg, 1e-6);
    EXPECT_EQ(seg.kind, 0);
}

}  // namespace nk_cub_seg_test
