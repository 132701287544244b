// Face-like objects as one new face.
#include "tests/kernel/nk_topo_fixture.h"
#include "src/nk/nkapi.h"

namespace convert3_test {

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

TEST(convert3, ShellsFromSurfacesShellsAndLists)
{
    NkStart();
    NK_SHELL* out = (NK_SHELL*)1;
    EXPECT_EQ(nk_ob_to_sh(nullptr, nullptr), -1);
    EXPECT_EQ(nk_ob_to_sh(nullptr, &out), -2);
    EXPECT_EQ(out, nullptr);

    // A plane patch: one face, open (four unpaired tedges).
    const double P0[3] = {0, 0, 0}, P1[3] = {1, 0, 0}, P2[3] = {0, 1, 0};
    NK_SURFACE* pln = nk_srf_pln_3pt(P0, P1, P2);
    ASSERT_EQ(nk_ob_to_sh(pln, &out), 0);
    EXPECT_EQ(out->outer, 0);
    EXPECT_EQ(nk_count(out), 1);
    EXPECT_EQ(nk_sh_unpaired_te(out, 0), 4);
    EXPECT_NE(out->face0->srf, pln);  // the surface was copied
    nk_free((void**)&out);

    // A closed shell is copied whole; a list of two members is refused.
    NK_SHELL* pillow = Pillow();
    ASSERT_EQ(nk_ob_to_sh(pillow, &out), 0);
    EXPECT_NE(out, pillow);
    EXPECT_EQ(nk_count(out), 2);
    EXPECT_EQ(nk_sh_unpaired_te(out, 0), 0);
    nk_free((void**)&out);
    NK_LIST* two = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(two, pln, 0);
    nk_list_add(two, pillow, 0);
    EXPECT_EQ(nk_ob_to_sh(two, &out), -3);
    EXPECT_EQ(out, nullptr);
    nk_free((void**)&two);
    nk_free((void**)&pillow);
    nk_free((void**)&pln);
}

}  // namespace convert3_test
