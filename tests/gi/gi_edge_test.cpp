// The edge commands' pieces that work without a pick: the distance check
// of the splitting point and the parameters it answers.
#include "gi/gi.h"
#include "nk/nk_scene_fixture.h"

#include <cmath>

#include <string>

namespace gi_edge_test {

namespace {

// The box [0,2] x [0,3] x [0,4] and one of its trimmed edges that carries
// its own 3-D curve along x (y and z at the ends of their ranges).
NK_TEDGE* EdgeAlongX(NK_SHELL* sh)
{
    NK_FACE* f = sh->face0;
    do {
        for (NK_BOUNDARY* b = f->bnd0; b;) {
            NK_TEDGE* te = b->te0;
            do {
                double P[3], Q[3], dom[2];
                if (te->edge && nk_crv_domain(te->edge, dom) == 0 &&
                    nk_eval1_0(dom[0], te->edge, P) >= 0 && nk_eval1_0(dom[1], te->edge, Q) >= 0 &&
                    std::fabs(std::fabs(P[0] - Q[0]) - 2) < 1e-12 && P[1] == 3 && P[2] == 4)
                    return te;
                te = te->next;
            } while (te != b->te0);
            b = b->next;
            if (b == f->bnd0) break;
        }
        f = f->next;
    } while (f != sh->face0);
    return nullptr;
}

}  // namespace

TEST_F(NkScene, SplitPointMustLieOnTheEdge)
{
    const double P0[3] = {0, 0, 0}, S[3] = {2, 3, 4};
    NK_SHELL* box = nk_sh_box_solid(P0, S);
    ASSERT_NE(box, nullptr);
    NK_TEDGE* te = EdgeAlongX(box);
    ASSERT_NE(te, nullptr);
    double t = 0, tp = 0, tq = 0;
    // 0.2 above the edge: more than ten distance tolerances.
    const double off[3] = {1, 3, 4.2};
    testing::internal::CaptureStdout();
    EXPECT_EQ(GI_SplitEdgeParams(te, off, &t, &tp, &tq), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "The distance from the edge to the point you selected\n"
              "is 0.2, which is greater than ten times\n"
              "fitting tolerance (0.1).  Be sure to\n"
              "choose a splitting point that is on the edge.\n");
    // 0.05 off is accepted, with the foot's parameters on both twins.
    const double near[3] = {1.5, 3, 4.05};
    testing::internal::CaptureStdout();
    EXPECT_EQ(GI_SplitEdgeParams(te, near, &t, &tp, &tq), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    double Q[3];
    ASSERT_GE(nk_eval1_0(t, te->edge, Q), 0);
    EXPECT_NEAR(Q[0], 1.5, 1e-9);
    EXPECT_NEAR(Q[1], 3, 1e-9);
    EXPECT_NEAR(Q[2], 4, 1e-9);
    nk_free((void**)&box);
}

}  // namespace gi_edge_test
