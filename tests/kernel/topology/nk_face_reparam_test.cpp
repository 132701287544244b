// A face on a 4 x 2 plane patch with the unit domain, reparametrised by
// length: the domain follows the patch's size and the trimming curves keep
// their surface points.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"

#include <vector>

namespace nk_face_reparam_test {

TEST(nk_face_reparam, PlanePatchTakesItsSizeAsDomain)
{
    NkStart();
    NK_SURFACE* s = MakeSurface(3, 0, 1, 1, 0, {0, 1}, {0, 1},
                                {0, 0, 0, 4, 0, 0, 0, 2, 0, 4, 2, 0});
    nk_set_sbox(s);
    NK_FACE* face = nk_srf_to_face(s);
    ASSERT_NE(face, nullptr);
    // Surface points of every pedge at a few parameters, before.
    std::vector<std::vector<double>> before;
    auto sample = [&](std::vector<std::vector<double>>& out) {
        NK_TEDGE* te = face->bnd0->te0;
        do {
            double d[2];
            nk_crv_domain(te->pedge, d);
            for (double f : {0.0, 0.3, 1.0}) {
                double uv[2], P[3];
                nk_eval_crv_pt(d[0] + f * (d[1] - d[0]), te->pedge, uv);
                nk_eval_srf_pt(uv[0], uv[1], face->srf, P);
                out.push_back({P[0], P[1], P[2]});
            }
            te = te->next;
        } while (te != face->bnd0->te0);
    };
    sample(before);
    EXPECT_EQ(nk_face_reparam_len(face), 0);
    double u[2], v[2];
    nk_srf_domain(face->srf, u, v);
    EXPECT_NEAR(u[0], 0, 1e-12);
    EXPECT_NEAR(u[1], 4, 1e-12);
    EXPECT_NEAR(v[0], 0, 1e-12);
    EXPECT_NEAR(v[1], 2, 1e-12);
    std::vector<std::vector<double>> after;
    sample(after);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(after[i][c], before[i][c], 1e-12) << i;
    EXPECT_EQ(nk_face_reparam_len(nullptr), -1);
    nk_free((void**)&face);
}

}  // namespace nk_face_reparam_test
