// Adding one face to a shell: an empty shell takes it as its only face;
// a face whose edges meet nothing is left out as it was.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"

TEST(nk_face_misc, AddFaceToEmptyAndToUnrelatedShell)
{
    NkStart();
    int err = -1;
    EXPECT_EQ(nk_sh_add_face(nullptr, nullptr, 1e-6, &err), 0);
    EXPECT_EQ(err, 0);
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, nullptr);
    NK_FACE* a = SquareFace();
    EXPECT_EQ(nk_sh_add_face(sh, a, 1e-6, &err), -1);
    EXPECT_EQ(sh->face0, a);
    EXPECT_EQ(a->owner, sh);
    EXPECT_EQ(sh->outer, 0);
    ASSERT_NE(sh->box, nullptr);
    EXPECT_EQ(sh->box->max[0], 1.0);

    // A square far away shares no edge: not added, and not left turned.
    NK_FACE* b = SquareFace();
    const double V[3] = {5, 0, 0};
    nk_translate(b, V);
    EXPECT_EQ(nk_sh_add_face(sh, b, 1e-6, &err), 0);
    EXPECT_EQ(b->flipnorm, 0);
    EXPECT_EQ(b->owner, nullptr);
    EXPECT_EQ(nk_count(sh), 1);
    nk_free((void**)&b);
    nk_free((void**)&sh);
}
