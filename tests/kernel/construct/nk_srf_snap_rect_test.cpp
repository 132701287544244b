// Snapping a parameter rectangle outward to the knots of a surface.
#include <gtest/gtest.h>

#include "tests/kernel/nk_eval_fixture.h"

namespace nk_srf_snap_rect_test {

TEST(nk_srf_snap_rect, BoundsMoveTowardKnotsOutside)
{
    NkStart();
    // Spans of length 1 in u over [0, 4], one span in v over [0, 1].
    NK_SURFACE* s = WavySheet(1, 1, 0, {0, 1, 2, 3, 4}, {0, 1});
    struct Case {
        double u0, u1, want0, want1;
    } cases[] = {
        {1.1, 3.0, 1.0, 3.0},    // a tenth into the span: its start
        {1.5, 3.0, 1.375, 3.0},  // half: down by an eighth
        {1.9, 3.0, 1.75, 3.0},   // nine tenths: three quarters
        {1.0, 2.1, 1.0, 2.25},   // upper a tenth in: a quarter
        {1.0, 2.5, 1.0, 2.625},  // upper half: up by an eighth
        {1.0, 2.9, 1.0, 3.0},    // upper past three quarters: span end
        {-3.0, 9.0, 0.0, 4.0},   // clamped to the domain
    };
    for (const Case& c : cases) {
        double u0 = c.u0, u1 = c.u1, v0 = 0.25, v1 = 1.0;
        ASSERT_EQ(nk_srf_snap_rect(s, &u0, &u1, &v0, &v1), 0) << c.u0 << " " << c.u1;
        EXPECT_DOUBLE_EQ(u0, c.want0) << c.u0;
        EXPECT_DOUBLE_EQ(u1, c.want1) << c.u1;
        EXPECT_DOUBLE_EQ(v0, 0.0);
        EXPECT_DOUBLE_EQ(v1, 1.0);
    }
    double u0 = 5, u1 = 6, v0 = 0, v1 = 1;
    EXPECT_EQ(nk_srf_snap_rect(s, &u0, &u1, &v0, &v1), -1);
    u0 = 1, u1 = 2, v0 = 0.5, v1 = 0.5;
    EXPECT_EQ(nk_srf_snap_rect(s, &u0, &u1, &v0, &v1), -1);
    nk_free((void**)&s);
}

}  // namespace nk_srf_snap_rect_test
