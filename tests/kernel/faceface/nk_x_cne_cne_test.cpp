// Two cones: the common ruling of cones sharing their apex, circles of
// coaxial cones, and a general curve of crossing axes.
#include "tests/kernel/nk_xana_fixture.h"

#include <cmath>

namespace nk_x_cne_cne_test {

using namespace zkxana;

namespace {
TolInit tol_init;
}  // namespace

TEST(nk_x_cne_cne, CommonApexGivesTheCommonRuling)
{
    NK_SURFACE* A = Cone({0, 0, 1}, {0, 0, 3}, 1, 3);  // both apexes at the origin
    NK_SURFACE* B = Cone({1, 0, 0}, {3, 0, 0}, 1, 3);
    for (int swap = 0; swap < 2; ++swap) {
        Result r;
        RunPair(&r, swap ? B : A, swap ? A : B, nk_x_cne_cne);
        EXPECT_EQ(r.answer, 1);
        EXPECT_EQ(r.err, 0);
        ASSERT_EQ(r.crvs.size(), 1u);
        std::vector<NK_SPLINE*> bs = Splines(r.crvs[0]);
        ASSERT_EQ(bs.size(), 1u);
        EXPECT_EQ(bs[0]->m, 1);
        Pt a = Eval(bs[0], T0(bs[0])), b = Eval(bs[0], T1(bs[0]));
        if (a[0] > b[0])
            std::swap(a, b);
        ExpectPt(a, {1, 0, 1}, 1e-9);
        ExpectPt(b, {3, 0, 3}, 1e-9);
    }
    nk_free_srf(&A);
    nk_free_srf(&B);
}

TEST(nk_x_cne_cne, CoaxialConesMeetInACircle)
{
    // x^2 + y^2 = z^2 and the cone of slope 2 with apex (0, 0, -3): they
    // meet where z = 2 (z + 3) / ... = at z = 3 (radius 3).
    NK_SURFACE* A = Cone({0, 0, 1}, {0, 0, 4}, 1, 4);
    NK_SURFACE* B = Cone({0, 0, -2.5}, {0, 0, 3.5}, 0.25, 3.25);  // r = (z + 3) / 2
    for (int swap = 0; swap < 2; ++swap) {
        Result r;
        RunPair(&r, swap ? B : A, swap ? A : B, nk_x_cne_cne);
        EXPECT_EQ(r.answer, 1);
        EXPECT_EQ(r.err, 0);
        ASSERT_EQ(r.crvs.size(), 1u);
        for (const Pt& p : Samples(r.crvs[0], 32)) {
            EXPECT_NEAR(p[2], 3, 1e-6);
            EXPECT_NEAR(std::hypot(p[0], p[1]), 3, 1e-6);
        }
        EXPECT_NEAR(Length(r.crvs[0]), 6 * M_PI, 1e-5);
    }
    nk_free_srf(&A);
    nk_free_srf(&B);
}

TEST(nk_x_cne_cne, CrossingAxes)
{
    NK_SURFACE* A = Cone({0, 0, 1}, {0, 0, 3}, 1, 3);
    NK_SURFACE* B = Cone({-3, 0, 2}, {3, 0, 2}, 0.2, 0.8);  // apex (-5, 0, 2), slope 0.1
    for (int swap = 0; swap < 2; ++swap) {
        Result r;
        RunPair(&r, swap ? B : A, swap ? A : B, nk_x_cne_cne);
        EXPECT_EQ(r.answer, 1);
        EXPECT_EQ(r.err, 0);
        ASSERT_EQ(r.crvs.size(), 1u);
        for (const Pt& p : Samples(r.crvs[0], 32)) {
            EXPECT_NEAR(std::hypot(p[0], p[1]), p[2], 1e-6);
            EXPECT_NEAR(std::hypot(p[1], p[2] - 2), 0.1 * (p[0] + 5), 1e-6);
        }
    }
    nk_free_srf(&A);
    nk_free_srf(&B);
}

TEST(nk_x_cne_cne, EqualRadiiAreNoCone)
{
    // A "cone" with equal end radii has no apex: left to the general case.
    NK_SURFACE* A = Cone({0, 0, 1}, {0, 0, 3}, 1, 3);
    NK_SURFACE* B = Cone({-3, 0, 2}, {3, 0, 2}, 0.5, 0.5);
    Result r;
    if (B) {
        RunPair(&r, A, B, nk_x_cne_cne);
        EXPECT_EQ(r.answer, 0);
        EXPECT_TRUE(r.crvs.empty());
    }
    nk_free_srf(&A);
    nk_free_srf(&B);
}

}  // namespace nk_x_cne_cne_test
