// A sphere cut by a plane: the circle as exact arcs in both orders, a
// touching point, and a plane that misses.
#include "tests/kernel/nk_xana_fixture.h"

#include <cmath>

namespace nk_x_sph_pln_test {

using namespace zkxana;

namespace {
TolInit tol_init;
}  // namespace

TEST(nk_x_sph_pln, CircleAtHeight)
{
    NK_SURFACE* S = Sphere({0, 0, 0}, 1);
    NK_SURFACE* P = Square({0, 0, 0.6}, {1, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(S && P);
    for (int pf = 0; pf < 2; ++pf) {
        Result r;
        RunFlagged(&r, P, S, pf, nk_x_sph_pln);
        EXPECT_EQ(r.answer, 1);
        EXPECT_EQ(r.err, 0);
        EXPECT_TRUE(r.pts.empty());
        ASSERT_EQ(r.crvs.size(), 1u) << pf;
        NK_CURVE* c = r.crvs[0];
        for (NK_SPLINE* bs : Splines(c))
            EXPECT_EQ(bs->ctype, NK_CIRCLE);
        const std::vector<Pt> s = Samples(c);
        for (const Pt& p : s) {
            EXPECT_NEAR(std::hypot(p[0], p[1]), 0.8, 1e-12);
            EXPECT_NEAR(p[2], 0.6, 1e-12);
        }
        // closed: the last end meets the first start
        ExpectPt(s.front(), s.back(), 1e-12);
    }
    nk_free_srf(&S);
    nk_free_srf(&P);
}

TEST(nk_x_sph_pln, TouchingAndMissingPlanes)
{
    NK_SURFACE* S = Sphere({0, 0, 0}, 1);
    const struct {
        double z;
        size_t pts;
    } cases[] = {{1.0, 1}, {-1.0, 1}, {1.5, 0}};
    for (const auto& c : cases) {
        NK_SURFACE* P = Square({0, 0, c.z}, {1, 0, 0}, {0, 1, 0});
        Result r;
        RunFlagged(&r, P, S, 1, nk_x_sph_pln);
        EXPECT_EQ(r.answer, 1);
        EXPECT_TRUE(r.crvs.empty());
        ASSERT_EQ(r.pts.size(), c.pts) << c.z;
        if (c.pts)
            ExpectPt(r.pts[0], {0, 0, c.z});
        nk_free_srf(&P);
    }
    // Wrong kinds for the flag: left alone.
    NK_SURFACE* P = Square({0, 0, 0.6}, {1, 0, 0}, {0, 1, 0});
    Result r;
    RunPair(&r, S, P, [](NK_XSS_3D_HEADER* h, int* e) { return nk_x_sph_pln(h, 1, e); });
    EXPECT_EQ(r.answer, 0);
    EXPECT_TRUE(r.crvs.empty() && r.pts.empty());
    nk_free_srf(&P);
    nk_free_srf(&S);
}

}  // namespace nk_x_sph_pln_test
