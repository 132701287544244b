// The shell joins refuse bad operands before converting anything: no
// output, the same object twice, or a missing one.
#include "tests/kernel/nk_xana_fixture.h"

namespace nk_sh_join_test {

using namespace zkxana;

namespace {
TolInit tol_init;
}  // namespace

TEST(nk_join_sh_sh, RefusesBadOperands)
{
    NK_SURFACE* a = Square({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    NK_SURFACE* b = Square({0, 0, 8}, {1, 0, 0}, {0, 1, 0});
    NK_SHELL* out = (NK_SHELL*)(void*)a;  // cleared by every call that has out
    EXPECT_EQ(nk_join_sh_sh(a, b, nullptr), -1);
    EXPECT_EQ(nk_join_sh_sh(a, a, &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(nk_join_sh_sh(nullptr, b, &out), -1);
    EXPECT_EQ(nk_join_face_sh(a, nullptr, &out), -1);
    EXPECT_EQ(nk_join_face_sh(b, b, &out), -1);
    EXPECT_EQ(nk_join_face_sh(a, b, nullptr), -1);
    EXPECT_EQ(out, nullptr);
    nk_free_srf(&a);
    nk_free_srf(&b);
}

}  // namespace nk_sh_join_test
