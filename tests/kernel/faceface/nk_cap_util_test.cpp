// Capsules of Bezier spans: axis through the control points' centroid,
// radius and straightness of a parabolic span, a straight span.
#include "tests/kernel/nk_crv_fixture.h"

namespace nk_cap_util_test {

TEST(nk_cap_util, CapsuleOfAQuadraticAndOfALine)
{
    NkStart();
    NK_SPLINE* par = MakeBs(3, 2, 0, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 0, 0});
    NK_CAP* cap = nk_cap_new();
    const double t[2] = {0, 1};
    int err = 0;
    nk_cap_fit(par, 1, t, &cap, &err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(cap->P0[0], 0.0, 1e-12);
    EXPECT_NEAR(cap->P0[1], 1.0 / 3, 1e-12);
    EXPECT_NEAR(cap->D[0], 1.0, 1e-12);
    EXPECT_NEAR(cap->len, 2.0, 1e-12);
    EXPECT_NEAR(cap->r, 2.0 / 3, 1e-12);
    EXPECT_NEAR(cap->k, 0.5, 1e-12);
    nk_bs_free(&par);

    NK_SPLINE* line = MakeBs(3, 1, 0, {0, 1}, {0, 0, 0, 3, 4, 0});
    nk_cap_fit(line, 1, t, &cap, &err);
    EXPECT_EQ(cap->r, 0.0);
    EXPECT_EQ(cap->k, 0.0);
    EXPECT_NEAR(cap->len, 5.0, 1e-12);
    nk_bs_free(&line);
    nk_cap_free(&cap);
}

}  // namespace nk_cap_util_test
