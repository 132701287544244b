// Face-like objects as one new face.
#include "tests/kernel/nk_topo_fixture.h"
#include "src/nk/nkapi.h"

TEST(convert3, FacesFromFacesShellsAndLists)
{
    NkStart();
    NK_FACE* out = (NK_FACE*)1;
    EXPECT_EQ(nk_ob_to_face(nullptr, nullptr), -1);
    EXPECT_EQ(nk_ob_to_face(nullptr, &out), -2);
    EXPECT_EQ(out, nullptr);

    NK_FACE* face = SquareFace();
    ASSERT_EQ(nk_ob_to_face(face, &out), 0);
    EXPECT_NE(out, face);
    EXPECT_EQ(nk_count(out), 1);
    nk_free((void**)&out);

    // A shell of two faces is refused; of one face gives a copy of it.
    NK_SHELL* pillow = Pillow();
    EXPECT_EQ(nk_ob_to_face(pillow, &out), -3);
    nk_free((void**)&pillow);
    NK_SHELL* one = nk_bld_sh(nullptr, nullptr, nullptr, 0, face);
    ASSERT_EQ(nk_ob_to_face(one, &out), 0);
    EXPECT_NE(out, face);
    EXPECT_EQ(out->owner, nullptr);
    nk_free((void**)&out);
    nk_free((void**)&one);

    const double P[3] = {0, 0, 0}, Q[3] = {1, 0, 0};
    NK_CURVE* line = LineCurve(3, P, Q, 0, 1);
    EXPECT_EQ(nk_ob_to_face(line, &out), -3);
    nk_free((void**)&line);
}
