// Continuity of twin tedges: back-to-back squares join smoothly (normals
// opposite count), a sphere meets a plane at a crease, a tedge without a
// twin stays unknown, and the answer is cached in both tedges.
#include <gtest/gtest.h>

#include "tests/kernel/nk_crease_fixture.h"

TEST(nk_te_gcon, SmoothCreasedAndUnknown)
{
    NkStart();
    NK_SHELL* sh = Pillow();
    NK_TEDGE* te = sh->face0->bnd0->te0;
    int err = 9;
    EXPECT_EQ(nk_te_gcon(te, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(te->twin->gcon, 1);
    // Resets: paired tedges keep their answer unless asked.
    nk_sh_gcon_reset(sh, 1);
    EXPECT_EQ(te->gcon, 1);
    EXPECT_EQ(nk_face_gcon_reset(sh->face0->next, 0), 0);
    EXPECT_EQ(te->gcon, -1);
    nk_free((void**)&sh);
    Crease c(1e-3, 1e-3, 1e-3, -1);
    EXPECT_EQ(nk_te_gcon(c.own, &err), 0);
    EXPECT_EQ(c.twin->gcon, 0);
    c.own->gcon = 1;  // a cached answer is not recomputed
    EXPECT_EQ(nk_te_gcon(c.own, &err), 1);
    NK_FACE* f = SquareFace();
    EXPECT_EQ(nk_te_gcon_calc(f->bnd0->te0, &err), -1);
    nk_free((void**)&f);
    // Projection onto the sphere from a rough start, of a point near it.
    double uv[2] = {0.1, 0.1};
    const double k = 1.05 / std::sqrt(3.0), P[3] = {k, k, k};
    ASSERT_EQ(nk_srf_pt_proj(P, uv, c.sphere->srf), 1);
    double S[3];
    ASSERT_GE(nk_eval_srf_pt(uv[0], uv[1], c.sphere->srf, S), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(S[i], 1 / std::sqrt(3.0), 1e-9);
}
