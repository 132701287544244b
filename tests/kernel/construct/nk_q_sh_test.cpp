// Loop orientation from the lowest crossing of a line through the loop.
#include "tests/nk/nk_face_fixture.h"

TEST(nk_bnd_cw_test, CounterClockwiseLoopsAreOuter)
{
    NkStart();
    const double k = 0.65717610598;
    struct Case {
        const char* what;
        std::vector<double> uv;  // counter-clockwise corners
    } cases[] = {
        {"unit square", {0, 0, 1, 0, 1, 1, 0, 1}},
        {"wide rectangle", {0, 0, 3, 0, 3, 1, 0, 1}},
        // The first line, u = 2k, passes the bottom vertex: decided on a
        // line nearer the left.
        {"triangle on its vertex", {2 * k, 0, 2, 1, 0, 1}},
        {"tall triangle", {0, 0, 1, 1.5, 0, 3}},
    };
    for (const Case& c : cases) {
        std::vector<double> rev;
        for (size_t i = c.uv.size(); i >= 2; i -= 2) {
            rev.push_back(c.uv[i - 2]);
            rev.push_back(c.uv[i - 1]);
        }
        NK_FACE* f = PlaneFace({PolygonLoop(c.uv, 0)});
        NK_FACE* g = PlaneFace({PolygonLoop(rev, 0)});
        int err = 7;
        EXPECT_EQ(nk_bnd_cw_test(f->bnd0, &err), 0) << c.what;
        EXPECT_EQ(err, 0) << c.what;
        EXPECT_EQ(nk_bnd_cw_test(g->bnd0, &err), 1) << c.what << " reversed";
        EXPECT_EQ(err, 0) << c.what;
        EXPECT_EQ(nk_q_sh_outer(f->bnd0), 0) << c.what;
        nk_free((void**)&f);
        nk_free((void**)&g);
    }

    // A face with a hole: the outer loop and the clockwise hole.
    NK_FACE* f = FaceF();
    EXPECT_EQ(nk_q_sh_outer(f->bnd0), 0);
    EXPECT_EQ(nk_q_sh_outer(f->bnd0->next), 1);
    nk_free((void**)&f);
    EXPECT_EQ(nk_q_sh_outer(nullptr), -2);
}

TEST(nk_bnd_cw_test, CurvedLoop)
{
    NkStart();
    // Counter-clockwise: a cubic bulging below the chord (0.5,1)-(1.5,1),
    // then straight back over the top.
    NK_CURVE* bulge = nk_bs_to_crv(MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1},
                                              {0.5, 1, 0.8333, 0.2, 1.1667, 0.2, 1.5, 1}));
    const double A[2] = {1.5, 1}, B[2] = {1.5, 2}, C[2] = {0.5, 2}, D[2] = {0.5, 1};
    NK_FACE* f = PlaneFace(
        {PedgeLoop({bulge, LineCurve(2, A, B, 0, 1), LineCurve(2, B, C, 0, 1), LineCurve(2, C, D, 0, 1)}, 0)});
    int err = 0;
    EXPECT_EQ(nk_bnd_cw_test(f->bnd0, &err), 0);
    EXPECT_EQ(err, 0);
    nk_free((void**)&f);
}

TEST(nk_bnd_cw_test, TinyLoopFailsAsAHole)
{
    NkStart();
    NK_FACE* f = PlaneFace({PolygonLoop({1, 1, 1 + 1e-10, 1, 1 + 1e-10, 1 + 1e-10, 1, 1 + 1e-10}, 0)});
    int err = 0;
    EXPECT_EQ(nk_bnd_cw_test(f->bnd0, &err), 1);
    EXPECT_NE(err, 0);
    nk_free((void**)&f);
}
