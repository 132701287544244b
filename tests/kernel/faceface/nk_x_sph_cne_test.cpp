// A cone swept against spheres: circles of a sphere on the cone's axis,
// a general curve of a sphere off the axis, and a touching point.
#include "kernel/faceface/nk_x_sweep.h"
#include "tests/kernel/nk_xana_fixture.h"

#include <cmath>

namespace nk_x_sph_cne_test {

using namespace zkxana;

namespace {
TolInit tol_init;

// Every sample of the result curves lies on the cone x^2 + y^2 = z^2 and on
// the sphere (C, R) within tol; the heights found are returned.
std::vector<double> CheckOnBoth(const Result& r, Pt C, double R, double tol)
{
    std::vector<double> z;
    for (NK_CURVE* c : r.crvs)
        for (const Pt& p : Samples(c, 32)) {
            EXPECT_NEAR(std::hypot(p[0], p[1]), p[2], tol);
            EXPECT_NEAR(std::sqrt((p[0] - C[0]) * (p[0] - C[0]) + (p[1] - C[1]) * (p[1] - C[1]) +
                                  (p[2] - C[2]) * (p[2] - C[2])),
                        R, tol);
            z.push_back(p[2]);
        }
    return z;
}
}  // namespace

TEST(nk_x_sph_cne, SphereOnTheAxisGivesTwoCircles)
{
    NK_SURFACE* K = Cone({0, 0, 1}, {0, 0, 3}, 1, 3);  // apex at the origin
    NK_SURFACE* S = Sphere({0, 0, 2.5}, 1.8);
    for (int cf = 0; cf < 2; ++cf) {
        Result r;
        RunFlagged(&r, K, S, cf, nk_x_sph_cne);
        EXPECT_EQ(r.answer, 1);
        EXPECT_EQ(r.err, 0);
        EXPECT_TRUE(r.pts.empty());
        ASSERT_EQ(r.crvs.size(), 1u);
        const std::vector<double> z = CheckOnBoth(r, {0, 0, 2.5}, 1.8, 1e-6);
        int lo = 0, hi = 0;
        for (double h : z) {
            if (std::fabs(h - 1.010208423834364) <= 1e-6)
                ++lo;
            else if (std::fabs(h - 1.489791576165636) <= 1e-6)
                ++hi;
            else
                ADD_FAILURE() << "height " << h;
        }
        EXPECT_GT(lo, 0);
        EXPECT_GT(hi, 0);
        // Each circle is closed: its length is 2 pi z.
        EXPECT_NEAR(Length(r.crvs[0]), 2 * M_PI * (1.010208423834364 + 1.489791576165636), 1e-5);
    }
    nk_free_srf(&K);
    nk_free_srf(&S);
}

TEST(nk_x_sph_cne, SphereOffTheAxis)
{
    NK_SURFACE* K = Cone({0, 0, 1}, {0, 0, 3}, 1, 3);
    NK_SURFACE* S = Sphere({1.5, 0.3, 2}, 1);
    for (int cf = 0; cf < 2; ++cf) {
        Result r;
        RunFlagged(&r, K, S, cf, nk_x_sph_cne);
        EXPECT_EQ(r.answer, 1);
        EXPECT_EQ(r.err, 0);
        ASSERT_EQ(r.crvs.size(), 1u);
        CheckOnBoth(r, {1.5, 0.3, 2}, 1, 1e-6);
        // A closed loop around the sphere's cut: its pieces chain end to end.
        std::vector<NK_SPLINE*> bs = Splines(r.crvs[0]);
        EXPECT_GE(bs.size(), 2u);
    }
    nk_free_srf(&K);
    nk_free_srf(&S);
}

TEST(nk_x_sph_cne, TouchingSphereAndMisses)
{
    NK_SURFACE* K = Cone({0, 0, 1}, {0, 0, 3}, 1, 3);
    // Centre (3, 0, 1) on the normal of the ruling through (2, 0, 2):
    // touches the cone there at distance sqrt(2).
    NK_SURFACE* S = Sphere({3, 0, 1}, std::sqrt(2.0));
    NK_SURFACE* F = Sphere({9, 0, 2}, 1);
    for (int cf = 0; cf < 2; ++cf) {
        Result r;
        RunFlagged(&r, K, S, cf, nk_x_sph_cne);
        EXPECT_EQ(r.answer, 1);
        EXPECT_EQ(r.err, 0);
        EXPECT_TRUE(r.crvs.empty());
        ASSERT_EQ(r.pts.size(), 1u);
        ExpectPt(r.pts[0], {2, 0, 2}, 1e-6);
        Result m;
        RunFlagged(&m, K, F, cf, nk_x_sph_cne);
        EXPECT_EQ(m.answer, 1);
        EXPECT_TRUE(m.crvs.empty());
        EXPECT_TRUE(m.pts.empty());
    }
    nk_free_srf(&K);
    nk_free_srf(&S);
    nk_free_srf(&F);
}

TEST(nk_x_sph_cne, WrongKindsAreRefused)
{
    NK_SURFACE* S = Sphere({0, 0, 0}, 1);
    NK_SURFACE* C = Cyl({0, 0, 0}, {0, 0, 1}, 1);
    Result r;
    RunFlagged(&r, C, S, 1, nk_x_sph_cne);
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.err, 0);
    int err = 0;
    EXPECT_EQ(nk_x_sph_cne(nullptr, 1, &err), 0);
    nk_free_srf(&S);
    nk_free_srf(&C);
}

TEST(nk_x_sph_cne, ApexOnTheSphere)
{
    // The cone 2 r = z reaches its apex at the origin, which lies on the
    // unit sphere about (0, 0, 1): the rest of the intersection is the
    // circle z = 1.6, radius 0.8.
    NK_SURFACE* K = Cone({0, 0, 0}, {0, 0, 2}, 0, 1);
    NK_SURFACE* S = Sphere({0, 0, 1}, 1);
    ASSERT_TRUE(K) << "no cone reaching its apex";
    for (int cf = 0; cf < 2; ++cf) {
        Result r;
        RunFlagged(&r, K, S, cf, nk_x_sph_cne);
        EXPECT_EQ(r.answer, 1);
        EXPECT_EQ(r.err, 0);
        ASSERT_EQ(r.crvs.size(), 1u);
        for (const Pt& p : Samples(r.crvs[0], 32)) {
            EXPECT_NEAR(p[2], 1.6, 1e-6);
            EXPECT_NEAR(std::hypot(p[0], p[1]), 0.8, 1e-6);
        }
        for (const Pt& p : r.pts)
            ExpectPt(p, {0, 0, 0}, 1e-6);
    }
    nk_free_srf(&K);
    nk_free_srf(&S);
}

// The frame's tangent where the two branches cross (a double root of the
// discriminant): a sphere of radius 3 touching the 45-degree cone
// w = (-sin t, -cos t, 1) at (0, -1, 1), with its curvature between the
// cone's, cuts it in a figure eight crossing there at t = 0. At an end of
// the current interval each branch's tangent is its one-sided limit (the
// branch's one-sided derivative there); inside an interval the root's
// derivative is taken as 0.
TEST(nk_x_sph_cne, DoubleRootTangentLimits)
{
    NK_CNE_SWEEP f = {};
    f.kind = 4;
    f.kA = -1.0;
    nk_v_set3(f.X, 1, 0, 0);
    nk_v_set3(f.Y, 0, 1, 0);
    nk_v_set3(f.Z, 0, 0, 1);
    nk_v_set3(f.zA, 0, 0, 1);
    nk_v_set3(f.XA, 1, 0, 0);
    nk_v_set3(f.YA, 0, 1, 0);
    const double R = 3.0, s = std::sqrt(0.5);
    const double C[3] = {0, -1 + R * s, 1 + R * s};
    nk_v_set3(f.q, 1, 1, 1);
    nk_v_neg(C, f.b, 3);
    f.qc = nk_v_dot(C, C, 3) - R * R;
    f.dbl_tol = 1e-12;
    f.tan_tol = 1e-8;
    EXPECT_NEAR(nk_cne_sweep_disc(&f, 0.0), 0.0, 1e-12);
    NK_SWEEP sw;
    const double h = 1e-4;
    for (int sigma : {1, -1}) {
        SCOPED_TRACE(sigma);
        double P0[3], T[3];
        ASSERT_EQ(nk_cne_sweep_pt(0.0, &f, sigma, P0), 1);
        const double touch[3] = {0, -1, 1};
        EXPECT_NEAR(nk_v_dist(P0, touch, 3), 0.0, 1e-9);
        // The crossing starts the interval [0, 1], then ends [-1, 0].
        for (const double side : {1.0, -1.0}) {
            sw.th0 = side > 0 ? 0.0 : -1.0;
            sw.th1 = side > 0 ? 1.0 : 0.0;
            // The one-sided derivative from chords of h and 2h
            // (Richardson: exact to h^2).
            double Ph[3], P2h[3], chord[3];
            ASSERT_EQ(nk_cne_sweep_pt(side * h, &f, sigma, Ph), 1);
            ASSERT_EQ(nk_cne_sweep_pt(2 * side * h, &f, sigma, P2h), 1);
            for (int k = 0; k < 3; ++k)
                chord[k] = side * (2 * (Ph[k] - P0[k]) - (P2h[k] - P0[k]) / 2);
            ASSERT_TRUE(nk_v_unit(chord, 3));
            ASSERT_EQ(nk_cne_sweep_tan(0.0, &f, sigma, &sw, T), 1);
            EXPECT_NEAR(nk_v_dist(T, chord, 3), 0.0, 1e-6) << side;
        }
        // Inside an interval: along the ruling's turn, square to it.
        sw.th0 = -1.0, sw.th1 = 1.0;
        ASSERT_EQ(nk_cne_sweep_tan(0.0, &f, sigma, &sw, T), 1);
        EXPECT_NEAR(std::fabs(T[0]), 1.0, 1e-12);
    }
}

}  // namespace nk_x_sph_cne_test
