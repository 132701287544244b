// Shells around rings of faces and their reversal.
#include "tests/kernel/nk_topo_fixture.h"

TEST(nk_sh_cnstr, ShellOfFacesAndFlip)
{
    NkStart();
    EXPECT_EQ(nk_faces_to_sh(nullptr), nullptr);
    NK_SHELL* pillow = Pillow();
    NK_FACE* a = pillow->face0;
    NK_FACE* b = a->next;
    pillow->face0 = nullptr;
    a->owner = b->owner = nullptr;
    nk_free((void**)&pillow);

    NK_SHELL* sh = nk_faces_to_sh(a);
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->face0, a);
    EXPECT_EQ(a->owner, sh);
    EXPECT_EQ(b->owner, sh);
    EXPECT_EQ(sh->owner, nullptr);
    double lo[3], hi[3];
    ASSERT_EQ(nk_ob_box_pts(sh, lo, hi), 0);
    EXPECT_EQ(std::vector<double>(hi, hi + 2), (std::vector<double>{1, 1}));

    sh->outer = 1;
    nk_sh_flip(sh);
    EXPECT_EQ(sh->outer, -1);
    EXPECT_EQ(a->flipnorm, 1);
    EXPECT_EQ(b->flipnorm, 0);
    nk_sh_flip(sh);
    EXPECT_EQ(sh->outer, 1);
    EXPECT_EQ(a->flipnorm, 0);
    EXPECT_EQ(b->flipnorm, 1);
    nk_sh_flip(nullptr);
    nk_free((void**)&sh);

    EXPECT_EQ(nk_srf_to_face(nullptr), nullptr);
}
