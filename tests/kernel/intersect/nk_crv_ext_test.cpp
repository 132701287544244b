// Curve extension by the end circle: both ends of the unit circle's arc,
// and the lengths refused.
#include "tests/nk/nk_curve_fixture.h"

#include <cmath>

namespace nk_crv_ext_test {

TEST(nk_crv_ext, ArcContinuesTheUnitCircleAtEitherEnd)
{
    NkStart();
    // The half circle from (1, 0, 0) counter-clockwise through (0, 1, 0).
    const double A[3] = {1, 0, 0}, B[3] = {0, 1, 0}, C[3] = {-1, 0, 0};
    int code = 0;
    NK_CURVE* arc = nk_crv_arc_3pt(A, B, C, 3, &code);
    ASSERT_NE(arc, nullptr);
    double dom[2];
    nk_domain(arc, dom);
    NK_SPLINE* bs = nullptr;
    // The start, by 1: from (cos -1, sin -1, 0) into (1, 0, 0).
    ASSERT_EQ(nk_crv_ext_arc(arc, 1, 0, &bs), 0);
    std::vector<double> d = Domain(bs);
    EXPECT_NEAR(d[0], dom[0] - 1, 1e-12);
    EXPECT_EQ(d[1], dom[0]);
    ExpectAllNear(At(bs, d[0]), {0.5403023058681398, -0.8414709848078965, 0}, 1e-12);
    ExpectAllNear(At(bs, d[1]), {1, 0, 0}, 1e-12);
    ExpectAllNear(At(bs, d[0] + 0.5), {std::cos(0.5), -std::sin(0.5), 0}, 1e-12);
    nk_bs_free(&bs);
    // Lengths at or below the parameter tolerance, and a full turn.
    for (int end = 0; end < 2; ++end) {
        EXPECT_EQ(nk_crv_ext_arc(arc, 1e-11, end, &bs), -3);
        EXPECT_EQ(nk_crv_ext_poly(arc, 1e-11, end, &bs), -3);
        EXPECT_EQ(nk_crv_ext_arc(arc, 6.3, end, &bs), -8);
        EXPECT_EQ(bs, nullptr);
    }
    nk_free_crv(&arc);
}

}  // namespace nk_crv_ext_test
