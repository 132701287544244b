// The box solid: its box, faces, twin pairs and outward normals.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk_eval_fixture.h"

TEST(nk_sh_shape, BoxSolid)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {-1, 2, 3};
    NK_SHELL* sh = nk_sh_box_solid(P, S);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(sh->outer, 1);
    EXPECT_EQ(std::vector<double>(sh->box->min, sh->box->min + 3), (std::vector<double>{-1, 0, 0}));
    EXPECT_EQ(std::vector<double>(sh->box->max, sh->box->max + 3), (std::vector<double>{0, 2, 3}));
    const double centre[3] = {-0.5, 1, 1.5};
    int faces = 0, twinned = 0, owners = 0;
    NK_FACE* f = sh->face0;
    do {
        ++faces;
        EXPECT_EQ(f->owner, sh);
        EXPECT_EQ(f->flipnorm, 0);
        EXPECT_EQ(f->srf->stype, 1);
        // The normal at the face's centre points away from the box centre.
        double d[4], Q[3], N[3], out[3];
        ASSERT_EQ(nk_domain(f->srf, d), 0);
        ASSERT_EQ(nk_srf_pt_norm(0.5 * (d[0] + d[2]), 0.5 * (d[1] + d[3]), f->srf, Q, N), 0);
        nk_v_sub(Q, centre, out, 3);
        EXPECT_GT(nk_v_dot(out, N, 3), 0.0);
        EXPECT_EQ(f->box->min[2], f->srf->box->min[2]);
        NK_TEDGE* te = f->bnd0->te0;
        for (int s = 0; s < 4; ++s, te = te->next) {
            ASSERT_NE(te->twin, nullptr);
            EXPECT_EQ(te->twin->twin, te);
            EXPECT_EQ(te->gcon, 0);
            EXPECT_NE(te->twin->owner->owner, f);
            // Exactly one of the pair owns the edge; the other runs against it.
            EXPECT_NE(te->edge == nullptr, te->twin->edge == nullptr);
            EXPECT_EQ(te->revedge, te->edge ? 0 : 1);
            twinned += te->edge ? 1 : 0;
            owners += te->owner == f->bnd0;
            // Its edge at the matching parameter lies where its pedge maps.
            NK_CURVE* edge = te->edge ? te->edge : te->twin->edge;
            double pd[2], uv[2], A[3], B[3];
            ASSERT_EQ(nk_domain(te->pedge, pd), 0);
            const double t = 0.25 * pd[0] + 0.75 * pd[1];
            ASSERT_GE(nk_eval1_0(t, te->pedge, uv), 0);
            ASSERT_GE(nk_eval2_0(uv[0], uv[1], f->srf, A), 0);
            ASSERT_GE(nk_eval1_0(te->revedge ? -t : t, edge, B), 0);
            EXPECT_LT(nk_v_dist(A, B, 3), 1e-12);
        }
        f = f->next;
    } while (f != sh->face0 && faces < 10);
    EXPECT_EQ(faces, 6);
    EXPECT_EQ(twinned, 12);
    EXPECT_EQ(owners, 24);
    EXPECT_EQ(nk_check(sh), 0);
    nk_free((void**)&sh);
    EXPECT_EQ(nk_sh_box_solid(nullptr, S), nullptr);
}
