// Chord frame and sagitta of a circular quarter arc and degenerate arcs.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_crv_fixture.h"

namespace nk_conic_prop_test {

TEST(nk_bs_arc_frame, QuarterCircle)
{
    NkStart();
    const double w = std::cos(M_PI / 4);
    NK_SPLINE* arc = MakeBs(2, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, w, 0, 1, 1});
    double P0[3], U[3], T[3], N[3], chord = 0, sag = 0;
    ASSERT_EQ(nk_bs_arc_frame(arc, P0, U, T, &chord, &sag, N), 1);
    EXPECT_NEAR(chord, 1.4142135623730951, 1e-15);
    EXPECT_NEAR(sag, 0.2928932188134524, 1e-15);
    const double r = std::sqrt(0.5);
    const double want[4][3] = {{1, 0, 0}, {-r, r, 0}, {r, r, 0}, {0, 0, 1}};
    const double* got[4] = {P0, U, T, N};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[i][c], want[i][c], 1e-15) << i << " " << c;
    nk_bs_free(&arc);
    // The middle point on the chord: no bulge.
    NK_SPLINE* flat = MakeBs(2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 0, 2, 0});
    EXPECT_EQ(nk_bs_arc_frame(flat, P0, U, T, &chord, &sag, N), 0);
    nk_bs_free(&flat);
}

}  // namespace nk_conic_prop_test
