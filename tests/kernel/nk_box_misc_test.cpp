// Min-max box helpers.
#include "kernel/nk.h"
#include "tests/kernel/nk_o_fixture.h"

#include <gtest/gtest.h>

// Corners compared by the sum of absolute coordinate differences.
TEST(nk_box_misc, EqualWithinL1)
{
    NkStart();
    NK_MMBOX* a = nk_bld_mmbox(2);
    NK_MMBOX* b = nk_bld_mmbox(2);
    nk_v_set2(a->min, 0, 0);
    nk_v_set2(a->max, 1, 1);
    nk_v_set2(b->min, 0.25, 0.25);
    nk_v_set2(b->max, 1, 1);
    EXPECT_EQ(nk_box_eq_l1(a, b, 0.5, 2), 1);
    EXPECT_EQ(nk_box_eq_l1(a, b, 0.49, 2), 0);
    b->max[0] = 1.6;  // the max corners now differ by 0.6
    EXPECT_EQ(nk_box_eq_l1(a, b, 0.5, 2), 0);
    EXPECT_EQ(nk_box_eq_l1(a, nullptr, 1, 2), 0);
    nk_free_mmbox(&a, 2);
    nk_free_mmbox(&b, 2);
}
