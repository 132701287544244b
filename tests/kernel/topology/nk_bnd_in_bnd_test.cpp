// Whether one loop of a face lies inside another.
#include <gtest/gtest.h>

#include "tests/kernel/nk_loop_fixture.h"

namespace nk_bnd_in_bnd_test {

TEST(nk_bnd_in_bnd, ContainmentOfLoops)
{
    NkStart();
    NK_BOUNDARY* outer = RectLoop(0, 0, 10, 10, 0);
    NK_BOUNDARY* hole = RectLoop(2, 2, 8, 8, 1);
    NK_BOUNDARY* cross = RectLoop(5, 5, 15, 7, 0);
    // An L-shaped loop whose box holds a square that lies in its notch.
    NK_BOUNDARY* ell = PolyLoop({0, 0, 10, 0, 10, 4, 4, 4, 4, 10, 0, 10}, 0);
    NK_BOUNDARY* notch = RectLoop(6, 6, 9, 9, 0);
    int err = 0;
    EXPECT_EQ(nk_bnd_in_bnd(hole, outer, &err), 1);
    EXPECT_EQ(nk_bnd_in_bnd(outer, hole, &err), 0);
    EXPECT_EQ(nk_bnd_in_bnd(cross, outer, &err), 0);
    EXPECT_EQ(nk_bnd_in_bnd(notch, ell, &err), 0);
    EXPECT_EQ(nk_bnd_in_bnd(hole, hole, &err), 1);  // equal boxes: the inside point decides
    EXPECT_EQ(err, 0);
    for (NK_BOUNDARY* b : {outer, hole, cross, ell, notch})
        nk_free_bnd(&b);
}

}  // namespace nk_bnd_in_bnd_test
