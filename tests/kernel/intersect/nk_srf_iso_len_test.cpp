// The two-chord estimate of iso-curve lengths: a quarter circle counts as
// its two half-chords (4 sin 22.5 degrees), not as pi / 2.
#include "tests/kernel/nk_srf_ana_fixture.h"
#include "tests/kernel/nk_xana_fixture.h"

#include <cmath>

namespace nk_srf_iso_len_test {

namespace {
zkxana::TolInit tol_init;

// Quarter cylinder of radius 1 over z in [0, 1]: iso-curves at fixed u are
// quarter circles (one rational quadratic span in v), at fixed v lines.
NK_SURFACE* QuarterCylinder()
{
    const double w = std::sqrt(0.5);
    return Revolve(0, {1, 0, 1, 1, 1, 1}, 1, {0, 1}, true, {1, 0, 1, 1, 1, w, 0, 1, 1},
                   {0, 0, 1, 1});
}
}  // namespace

TEST(nk_srf_avg_iso_len, TwoChordsPerSpan)
{
    NK_SURFACE* s = QuarterCylinder();
    ASSERT_NE(s, nullptr);
    const double chords = 4 * std::sin(M_PI / 8);  // 1.5307337
    EXPECT_NEAR(nk_srf_avg_iso_len(s, 1, 0), chords, 1e-12);  // one curve, at the middle
    EXPECT_NEAR(nk_srf_avg_iso_len(s, 1, 4), chords, 1e-12);
    EXPECT_NEAR(nk_srf_avg_iso_len(s, 0, 3), 1.0, 1e-12);     // the rulings
    EXPECT_EQ(nk_srf_avg_iso_len(nullptr, 1, 1), 0.0);
    nk_free_srf(&s);
}

}  // namespace nk_srf_iso_len_test
