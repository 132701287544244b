// Surfaces restricted to parameter rectangles, in place and as copies.
#include "kernel/construct/nk_srf_sub.h"
#include "tests/kernel/nk_eval_fixture.h"

namespace nk_srf_sub_test {

namespace {
// The domain is [0, 3] x [0, 2], with simple interior knots at u = 1, 2 and v = 1, so there are
// three spans by two.
NK_SURFACE* Bicubic()
{
    return WavySheet(3, 3, 1, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 0, 1, 2, 2, 2});
}

std::vector<double> Dom(NK_SURFACE* s)
{
    // Filled as u start, v start, u end, v end: the two corners in turn.
    std::vector<double> d(4);
    nk_domain(s, d.data());
    return d;
}
}  // namespace

TEST(nk_srf_sub, CopyEqualsTheSourceOnTheRectangle)
{
    NkStart();
    NK_SURFACE* s = Bicubic();
    const double P0[2] = {0.5, 0.5}, P1[2] = {2.5, 1.5};
    NK_SURFACE* c = nk_srf_sub_copy(P0, P1, s);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Dom(c), (std::vector<double>{0.5, 0.5, 2.5, 1.5}));
    // The u knots 1 and 2 lie inside 0.5 to 2.5 and leave three spans; v keeps only knot 1, hence
    // two.
    EXPECT_EQ(c->nu, 3);
    EXPECT_EQ(c->nv, 2);
    EXPECT_EQ(nk_check(c), 0);
    for (double u = 0.5; u <= 2.5; u += 0.25)
        for (double v = 0.5; v <= 1.5; v += 0.125)
            ExpectAllNear(SurfacePoint(c, u, v), SurfacePoint(s, u, v), 1e-14);
    nk_free_srf(&c);
    // u = 3.5 is past the domain's end at 3: the copy is refused, where the in-place call clamps.
    const double Bad[2] = {3.5, 1};
    EXPECT_EQ(nk_srf_sub_copy(P0, Bad, s), nullptr);
    EXPECT_EQ(nk_srf_sub_copy(P1, P0, s), nullptr);
    nk_free_srf(&s);
}

TEST(nk_srf_sub, InPlaceSnapsToKnotsAndIgnoresEmptyRectangles)
{
    NkStart();
    NK_SURFACE* s = Bicubic();
    NK_SURFACE* orig = nk_srf_copy(s, nullptr);
    // The u start is 5e-11 short of knot 1 and must land exactly on it, or a sliver span would
    // make nu 2.
    const double P0[2] = {1 - 5e-11, 0}, P1[2] = {2, 2};
    nk_srf_sub(P0, P1, s);
    EXPECT_EQ(Dom(s), (std::vector<double>{1, 0, 2, 2}));
    EXPECT_EQ(s->nu, 1);
    EXPECT_EQ(s->nv, 2);
    EXPECT_EQ(nk_check(s), 0);
    for (double u = 1; u <= 2; u += 0.25)
        for (double v = 0; v <= 2; v += 0.5)
            ExpectAllNear(SurfacePoint(s, u, v), SurfacePoint(orig, u, v), 1e-14);
    // Reversed corners leave it alone.
    nk_srf_sub(P1, P0, s);
    EXPECT_EQ(Dom(s), (std::vector<double>{1, 0, 2, 2}));
    // Corners beyond the domain are clamped into it.
    const double Q0[2] = {-5, 0.5}, Q1[2] = {1.5, 9};
    // Clamping is to the already reduced domain, so -5 becomes 1, not 0.
    nk_srf_sub(Q0, Q1, s);
    EXPECT_EQ(Dom(s), (std::vector<double>{1, 0.5, 1.5, 2}));
    nk_free_srf(&orig);
    nk_free_srf(&s);
}

}  // namespace nk_srf_sub_test
