// A cone swept against cylinders: the circle of a coaxial pair, a general
// curve, and the line of a cone ruling lying on the cylinder.
#include "tests/kernel/nk_xana_fixture.h"

#include <cmath>

namespace nk_x_cyl_cne_test {

using namespace zkxana;

namespace {
TolInit tol_init;
}  // namespace

TEST(nk_x_cyl_cne, CoaxialGivesTheCircle)
{
    NK_SURFACE* K = Cone({0, 0, 1}, {0, 0, 3}, 1, 3);  // apex at the origin
    NK_SURFACE* C = Cyl({0, 0, 0}, {0, 0, 4}, 2);
    for (int cf = 0; cf < 2; ++cf) {
        Result r;
        RunFlagged(&r, K, C, cf, nk_x_cyl_cne);
        EXPECT_EQ(r.answer, 1);
        EXPECT_EQ(r.err, 0);
        EXPECT_TRUE(r.pts.empty());
        ASSERT_EQ(r.crvs.size(), 1u);
        for (const Pt& p : Samples(r.crvs[0], 32)) {
            EXPECT_NEAR(p[2], 2, 1e-6);
            EXPECT_NEAR(std::hypot(p[0], p[1]), 2, 1e-6);
        }
        EXPECT_NEAR(Length(r.crvs[0]), 4 * M_PI, 1e-5);
    }
    nk_free_srf(&K);
    nk_free_srf(&C);
}

TEST(nk_x_cyl_cne, CrossingAxes)
{
    // A cylinder across the cone: two loops where it enters and leaves.
    NK_SURFACE* K = Cone({0, 0, 1}, {0, 0, 3}, 1, 3);
    NK_SURFACE* C = Cyl({-4, 0, 2}, {4, 0, 2}, 0.5);
    for (int cf = 0; cf < 2; ++cf) {
        Result r;
        RunFlagged(&r, K, C, cf, nk_x_cyl_cne);
        EXPECT_EQ(r.answer, 1);
        EXPECT_EQ(r.err, 0);
        ASSERT_EQ(r.crvs.size(), 1u);
        for (const Pt& p : Samples(r.crvs[0], 32)) {
            EXPECT_NEAR(std::hypot(p[0], p[1]), p[2], 1e-6);
            EXPECT_NEAR(std::hypot(p[1], p[2] - 2), 0.5, 1e-6);
        }
        // Both loops, one on each side of the axis.
        bool neg = false, pos = false;
        for (const Pt& p : Samples(r.crvs[0])) {
            neg = neg || p[0] < -1;
            pos = pos || p[0] > 1;
        }
        EXPECT_TRUE(neg && pos);
    }
    nk_free_srf(&K);
    nk_free_srf(&C);
}

TEST(nk_x_cyl_cne, RulingOnTheCylinder)
{
    // The cone x^2 + y^2 = z^2 and a cylinder of radius 1/sqrt(2) about the
    // axis through (0, 0, 1) along (1, 0, 1): the axes meet at the cone's
    // half-angle and the apex lies on the cylinder, so the ruling through
    // (1, 0, 1) lies on it.
    const double r = std::sqrt(0.5), L = 4;
    NK_SURFACE* C = Cyl({0, 0, 1}, {L * r, 0, 1 + L * r}, r);
    NK_SURFACE* K = Cone({0, 0, 1}, {0, 0, 3}, 1, 3);
    for (int cf = 0; cf < 2; ++cf) {
        Result r2;
        RunFlagged(&r2, K, C, cf, nk_x_cyl_cne);
        EXPECT_EQ(r2.answer, 1);
        EXPECT_EQ(r2.err, 0);
        ASSERT_EQ(r2.crvs.size(), 1u);
        std::vector<NK_SPLINE*> bs = Splines(r2.crvs[0]);
        ASSERT_EQ(bs.size(), 1u);
        EXPECT_EQ(bs[0]->m, 1);
        Pt a = Eval(bs[0], T0(bs[0])), b = Eval(bs[0], T1(bs[0]));
        if (a[2] > b[2])
            std::swap(a, b);
        ExpectPt(a, {1, 0, 1}, 1e-9);
        ExpectPt(b, {3, 0, 3}, 1e-9);
    }
    nk_free_srf(&K);
    nk_free_srf(&C);
}

TEST(nk_x_cyl_cne, LineContactTest)
{
    const double apex[3] = {0, 0, 0}, ax[3] = {0, 0, 1};
    const double s = std::sqrt(0.5);
    const double c0[3] = {0, 0, 1}, cyl[3] = {s, 0, s};
    EXPECT_EQ(nk_cyl_cne_line_q(apex, ax, c0, cyl, s, s), 1);
    EXPECT_EQ(nk_cyl_cne_line_q(apex, ax, c0, cyl, 0.5, s), 0);  // apex off the cylinder
    const double par[3] = {0, 0, 1};
    EXPECT_EQ(nk_cyl_cne_line_q(apex, ax, c0, par, s, s), 0);  // parallel axes do not meet
}

// A cone patch reaching its apex (1, 0, 0), which lies on the cylinder
// x^2 + y^2 = 1, with its axis along -x at 45 degrees: besides the apex
// (a touching point) the surfaces meet in the closed curve y^2 = 1 - x^2,
// z^2 = 2 x (x - 1), x in [-1, 0], reaching z = +-2 at x = -1.
TEST(nk_x_cyl_cne, ApexOnTheCylinder)
{
    NK_SURFACE* K = Cone({1, 0, 0}, {-1, 0, 0}, 0, 2);
    NK_SURFACE* C = Cyl({0, 0, -3}, {0, 0, 3}, 1);
    ASSERT_TRUE(K && C);
    for (int cf = 0; cf < 2; ++cf) {
        Result r;
        RunFlagged(&r, K, C, cf, nk_x_cyl_cne);
        EXPECT_EQ(r.answer, 1);
        EXPECT_EQ(r.err, 0);
        ASSERT_FALSE(r.crvs.empty()) << cf;
        double zmax = 0, xmax = -2;
        for (NK_CURVE* c : r.crvs)
            for (const Pt& p : Samples(c, 32)) {
                ASSERT_TRUE(std::isfinite(p[0] + p[1] + p[2]));
                EXPECT_NEAR(p[0] * p[0] + p[1] * p[1], 1, 1e-5);
                EXPECT_NEAR(p[1] * p[1] + p[2] * p[2], (1 - p[0]) * (1 - p[0]), 1e-5);
                zmax = std::fmax(zmax, std::fabs(p[2]));
                xmax = std::fmax(xmax, p[0]);
            }
        EXPECT_NEAR(zmax, 2, 1e-5);
        EXPECT_LT(xmax, 1e-5);
    }
    nk_free_srf(&K);
    nk_free_srf(&C);
}

}  // namespace nk_x_cyl_cne_test
