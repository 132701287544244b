// Derived fields of surfaces: pole flags from the control points and the
// box, which drops cached sub-structures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel/nk_eval_fixture.h"

// The sphere octant's top row collapses to the pole: polev 2 whatever the
// flags said before; nothing else is a pole.
TEST(nk_set_srf, PolesAndBox)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = MakeSphereOctant(2);
    s->poleu = 3;
    s->polev = 0;
    EXPECT_EQ(nk_set_srf_poles(s), 0);
    EXPECT_EQ(s->poleu, 0);
    EXPECT_EQ(s->polev, 2);
    EXPECT_EQ(nk_set_srf_poles(nullptr), -1);

    void* data = nk_mem_alloc(16);
    ASSERT_EQ(nk_sub_add(&s->sub, data, 99, 16, 3), 1);
    ASSERT_EQ(nk_set_sbox(s), s->box);
    EXPECT_EQ(s->sub, nullptr);
    EXPECT_EQ(std::vector<double>(s->box->min, s->box->min + 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(std::vector<double>(s->box->max, s->box->max + 3), (std::vector<double>{2, 2, 2}));
    EXPECT_EQ(nk_set_sbox(nullptr), nullptr);
    nk_free_srf(&s);
}
