// The critical point search between two patches: the closest pair of
// facing sphere patches, and nothing for parallel planes.
#include "tests/kernel/nk_xss_fixture.h"

#include <cmath>

namespace nk_xss_crit_test {

// The patch of the unit sphere about C spanning 90 degrees in latitude and
// longitude around the pole direction +z (or -z with down), one rational
// biquadratic span on [0, 1]^2.
static NK_SURFACE* SpherePatch(const double* C, bool down)
{
    const double h = std::sqrt(0.5), r2 = std::sqrt(2.0);
    // Arcs from -45 to 45 degrees: (cos, sin, weight) of their points.
    const double arc[3][3] = {{h, -h, 1}, {r2, 0, h}, {h, h, 1}};
    std::vector<double> pts;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Latitude arc j gives (r, z'), longitude arc i turns r.
            const double r = arc[j][0], zl = arc[j][1];
            const double x = r * arc[i][0], y = r * arc[i][1];
            // The pole direction of the patch (x) becomes z.
            const double P[3] = {y, zl, down ? -x : x};
            pts.insert(pts.end(), {C[0] + P[0], C[1] + P[1], C[2] + P[2], arc[j][2] * arc[i][2]});
        }
    NK_SURFACE* s = MakeSurface(3, 0, 2, 2, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, pts);
    nk_set_sbox(s);
    return s;
}

TEST(nk_xss_crit, FacingSpheresGiveTheClosestPair)
{
    NkStart();
    const double C0[3] = {0, 0, 0}, C1[3] = {0, 0, 3};
    NK_SURFACE* a = SpherePatch(C0, false);
    NK_SURFACE* b = SpherePatch(C1, true);
    const double lo[2] = {0, 0}, hi[2] = {1, 1};
    double uvA[2] = {0.3, 0.6}, uvB[2] = {0.7, 0.4};
    EXPECT_EQ(nk_xss_crit_point(a, uvA, lo, hi, b, uvB, lo, hi, 1e-6, 20), 3);
    double PA[3], PB[3];
    nk_eval_srf_pt(uvA[0], uvA[1], a, PA);
    nk_eval_srf_pt(uvB[0], uvB[1], b, PB);
    const double EA[3] = {0, 0, 1}, EB[3] = {0, 0, 2};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(PA[k], EA[k], 1e-6);
        EXPECT_NEAR(PB[k], EB[k], 1e-6);
    }
    // The same pair, but B's rectangle ends just short of the closest
    // point: what is found lies on a side and is refused.
    double uvA2[2] = {0.5, 0.5}, uvB2[2] = {0.2, 0.2};
    const double hiB[2] = {0.4, 0.4};
    EXPECT_EQ(nk_xss_crit_point(a, uvA2, lo, hi, b, uvB2, lo, hiB, 1e-6, 20), 0);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

TEST(nk_xss_crit, ParallelPlanesFindNothing)
{
    NkStart();
    NK_SURFACE* a = FlatGrid(1, 1, 0.0);
    NK_SURFACE* b = FlatGrid(1, 1, 1.0);
    const double lo[2] = {0, 0}, hi[2] = {1, 1};
    double uvA[2] = {0.5, 0.5}, uvB[2] = {0.5, 0.5};
    // Every formulation is singular; the start is no critical point.
    for (int form = 0; form < 3; ++form) {
        double bA[2], bB[2], d = 0.0;
        int status = 9;
        double sA[2] = {0.5, 0.5}, sB[2] = {0.5, 0.5};
        EXPECT_EQ(nk_xss_crit_run(a, sA, lo, hi, bA, b, sB, lo, hi, bB, 1e-6, 20, &d, form,
                                  &status),
                  1);
        EXPECT_EQ(status, -1) << form;
    }
    EXPECT_EQ(nk_xss_crit_point(a, uvA, lo, hi, b, uvB, lo, hi, 1e-6, 20), 0);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

TEST(nk_xss_crit, CrossingSheetsAndIterationBound)
{
    NkStart();
    // Two tilted planes crossing along a line through the rectangles.
    NK_SURFACE* a = Sheet(1, [](double x, double) { return x - 0.5; });
    NK_SURFACE* b = Sheet(1, [](double, double y) { return 0.4 * (y - 0.5); });
    const double lo[2] = {0, 0}, hi[2] = {1, 1};
    double uvA[2] = {0.5, 0.5}, uvB[2] = {0.5, 0.5};
    // The closest-pair formulation already ends on the crossing line.
    const int r = nk_xss_crit_point(a, uvA, lo, hi, b, uvB, lo, hi, 1e-6, 20);
    ASSERT_NE(r, 0);
    double PA[3], PB[3];
    nk_eval_srf_pt(uvA[0], uvA[1], a, PA);
    nk_eval_srf_pt(uvB[0], uvB[1], b, PB);
    EXPECT_LT(nk_v_dist(PA, PB, 3), 1e-6);
    // The closest pair of crossing planes does not exist: the run ends by
    // its bound (maxit + 1) or by leaving the rectangles.
    double bA[2], bB[2], d;
    int status = 9;
    double sA[2] = {0.5, 0.5}, sB[2] = {0.5, 0.5};
    const int n = nk_xss_crit_run(a, sA, lo, hi, bA, b, sB, lo, hi, bB, 1e-6, 20, &d, 1, &status);
    EXPECT_LE(n, 21);
    EXPECT_NE(status, 0);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

}  // namespace nk_xss_crit_test
