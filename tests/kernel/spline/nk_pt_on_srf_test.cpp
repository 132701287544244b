// Point on a surface by kind: conic span location in closed form and near
// the span ends, each analytic kind with its special points (poles, apex,
// axis, beyond the ends), the revolution profile, and the general path.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_crv_fixture.h"
#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_pt_on_srf_test {

namespace {
struct PtOnSrf : ::testing::Test {
    void SetUp() override { NkStart(); }
};
const double w = std::sqrt(0.5);
const double deg = M_PI / 180;
}  // namespace

// The quarter circle (1, 0), (1, 1), (0, 1): parameters of points at a
// few angles, the closed form in the middle and the near-end solves at
// both ends.
TEST_F(PtOnSrf, ConicSpanParameters)
{
    NK_SPLINE* q = MakeBs(2, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, w, 0, 1, 1});
    NK_CONIC_SPAN rec = {};
    ASSERT_EQ(nk_bs_conic_span(q, &rec), 3);
    const struct {
        double a, t;
    } cases[] = {{30, 0.3410813774021088}, {1, 0.012297203017174728}, {0, 0}, {90, 1}};
    for (const auto& c : cases) {
        const double X[] = {std::cos(c.a * deg), std::sin(c.a * deg)};
        double t = -1;
        ASSERT_EQ(nk_conic_span_pt(&rec, X, &t, 1e-9), 1) << c.a;
        EXPECT_NEAR(t, c.t, 1e-12) << c.a;
    }
    // Near the far end the mirrored solve gives 1 - t of the near one.
    const double X89[] = {std::cos(89 * deg), std::sin(89 * deg)};
    double t = -1;
    ASSERT_EQ(nk_conic_span_pt(&rec, X89, &t, 1e-9), 1);
    EXPECT_NEAR(t, 1 - 0.012297203017174728, 1e-12);
    // Off the conic, and outside the control triangle.
    const double off[] = {0.8, 0.5}, out[] = {-0.5, 0.9};
    EXPECT_EQ(nk_conic_span_pt(&rec, off, &t, 1e-9), 0);
    EXPECT_EQ(nk_conic_span_pt(&rec, out, &t, 1e-9), 0);
    // Just outside the triangle by less than the clamp counts as inside.
    const double edge[] = {1 + 1e-9, 0};
    EXPECT_EQ(nk_conic_span_pt(&rec, edge, &t, 1e-6), 1);
    EXPECT_EQ(t, 0);
    nk_bs_free(&q);
}

// Radius 2 about z, z from 0 to 5: u the ruling on [0, 1], v four quarter
// spans on [0, 4].
TEST_F(PtOnSrf, Cylinder)
{
    NK_SURFACE* s = Revolve(2, {2, 0, 1, 2, 5, 1}, 1, {0, 1}, true);
    double u = -1, v = -1;
    int err = 4;
    const double P[] = {2 * std::cos(30 * deg), 2 * std::sin(30 * deg), 1.25};
    ASSERT_EQ(nk_pt_on_srf(s, P, &u, &v, 1e-9, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(u, 0.25, 1e-15);
    EXPECT_NEAR(v, 0.3410813774021088, 1e-12);
    const double beyond[] = {2, 0, 6}, inside[] = {1, 0, 2};
    EXPECT_EQ(nk_pt_on_srf(s, beyond, &u, &v, 1e-6, &err), 0);
    EXPECT_EQ(nk_pt_on_srf(s, inside, &u, &v, 1e-6, &err), 0);
    const double third[] = {2 * std::cos(200 * deg), 2 * std::sin(200 * deg), 5};
    ASSERT_EQ(nk_pt_on_cyl(s, third, &u, &v, 1e-9, &err), 1);
    EXPECT_EQ(u, 1);
    EXPECT_GT(v, 2);  // in the third quarter
    EXPECT_LT(v, 3);
    double X[3];
    ASSERT_GE(nk_eval_srf_pt(u, v, s, X), 0);
    EXPECT_NEAR(X[0], third[0], 1e-12);
    EXPECT_NEAR(X[1], third[1], 1e-12);
    nk_free_srf(&s);
}

// Points a hair past a knot of the circle, on either side of each of its
// four: every one lies inside the triangle of the span holding it and just
// outside that of its neighbour, which would take it by the barycentric
// clamping onto its end (the knot's point, the angle times the radius
// away). Each is placed where it lies.
TEST_F(PtOnSrf, CylinderPointsBesideAKnotOnTheirOwnSpan)
{
    NK_SURFACE* s = Revolve(2, {2, 0, 1, 2, 5, 1}, 1, {0, 1}, true);
    for (int k = 0; k < 4; ++k)
        for (const double a : {-3e-8, 3e-8, -1e-9, 1e-9}) {
            const double ang = k * M_PI / 2 + a;
            const double P[] = {2 * std::cos(ang), 2 * std::sin(ang), 2};
            double u = -1, v = -1, X[3];
            int err = 0;
            ASSERT_EQ(nk_pt_on_cyl(s, P, &u, &v, 1e-6, &err), 1) << k << " " << a;
            ASSERT_GE(nk_eval_srf_pt(u, v, s, X), 0);
            EXPECT_LT(std::hypot(X[0] - P[0], X[1] - P[1]), 1e-13) << k << " " << a;
        }
    nk_free_srf(&s);
}

// A point 5e-7 off the surface is on it at the tolerance 1e-6 and off it
// at 1e-7, the cone judged like the cylinder.
TEST_F(PtOnSrf, ConeAndCylinderTakeTheGivenTolerance)
{
    NK_SURFACE* cyl = Revolve(2, {2, 0, 1, 2, 5, 1}, 1, {0, 1}, true);
    NK_SURFACE* cne = Revolve(3, {0, 0, 1, 2, 2, 1}, 1, {0, 1}, true);  // apex at the origin
    const double rc = 2 + 5e-7, rk = 1 + 5e-7;
    const double offCyl[] = {rc * std::cos(30 * deg), rc * std::sin(30 * deg), 1.25},
                 offCne[] = {rk * std::cos(150 * deg), rk * std::sin(150 * deg), 1};
    const struct {
        NK_SURFACE* s;
        const double* P;
        double tol;
        int on;
    } cases[] = {{cyl, offCyl, 1e-6, 1}, {cyl, offCyl, 1e-7, 0}, {cne, offCne, 1e-6, 1},
                 {cne, offCne, 1e-7, 0}, {cne, offCne, 1e-5, 1}};
    for (const auto& c : cases) {
        double u = -1, v = -1;
        int err = 0;
        const int on = c.s == cne ? nk_pt_on_cne(c.s, c.P, &u, &v, c.tol, &err)
                                  : nk_pt_on_cyl(c.s, c.P, &u, &v, c.tol, &err);
        EXPECT_EQ(on, c.on) << (c.s == cne) << " " << c.tol;
        EXPECT_EQ(err, 0);
    }
    nk_free_srf(&cyl);
    nk_free_srf(&cne);
}

TEST_F(PtOnSrf, SpherePoleConeApexAndTorus)
{
    NK_SURFACE* s = Revolve(4, {0, -1, 1, 1, -1, w, 1, 0, 1, 1, 1, w, 0, 1, 1}, 2,
                            {0, 0, 1, 1, 2, 2}, false);
    double u = -1, v = -1, X[3];
    int err = 0;
    const double pole[] = {0, 0, 1};
    ASSERT_EQ(nk_pt_on_srf(s, pole, &u, &v, 1e-9, &err), 1);
    EXPECT_EQ(u, 0);  // the start of the around-axis domain
    EXPECT_EQ(v, 2);
    const double P[] = {0.5 * std::cos(100 * deg), 0.5 * std::sin(100 * deg), std::sqrt(0.75)};
    ASSERT_EQ(nk_pt_on_srf(s, P, &u, &v, 1e-9, &err), 1);
    ASSERT_GE(nk_eval_srf_pt(u, v, s, X), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(X[k], P[k], 1e-12);
    nk_free_srf(&s);

    s = Revolve(3, {0, 0, 1, 2, 2, 1}, 1, {0, 1}, true);  // apex at the origin
    const double apex[] = {0, 0, 0}, axis[] = {0, 0, 1}, C[] = {-1, 0, 1};
    ASSERT_EQ(nk_pt_on_srf(s, apex, &u, &v, 1e-9, &err), 1);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(nk_pt_on_srf(s, axis, &u, &v, 1e-9, &err), 0);
    ASSERT_EQ(nk_pt_on_srf(s, C, &u, &v, 1e-9, &err), 1);
    EXPECT_NEAR(u, 0.5, 1e-15);
    EXPECT_NEAR(v, 2, 1e-12);
    nk_free_srf(&s);

    s = Revolve(5, {4, 0, 1, 4, 1, w, 3, 1, 1, 2, 1, w, 2, 0, 1, 2, -1, w, 3, -1, 1, 4, -1, w, 4, 0, 1},
                2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, false);
    const double T[] = {0, -2, 0};  // inner equator, a quarter turn back
    ASSERT_EQ(nk_pt_on_srf(s, T, &u, &v, 1e-9, &err), 1);
    EXPECT_NEAR(u, 3, 1e-12);
    EXPECT_NEAR(v, 2, 1e-12);
    const double offT[] = {0, -2.1, 0};
    EXPECT_EQ(nk_pt_on_srf(s, offT, &u, &v, 1e-9, &err), 0);
    nk_free_srf(&s);
}

TEST_F(PtOnSrf, RevolutionAndGeneralSurfaces)
{
    NK_SURFACE* s = Revolve(6, {1, 0, 1, 2, 1, 1, 1, 2, 1}, 2, {0, 0, 1, 1}, false);
    double X[3], u = -1, v = -1;
    ASSERT_GE(nk_eval_srf_pt(2.6, 0.3, s, X), 0);
    int err = 0;
    ASSERT_EQ(nk_pt_on_srf(s, X, &u, &v, 1e-9, &err), 1);
    EXPECT_NEAR(u, 2.6, 1e-9);
    EXPECT_NEAR(v, 0.3, 1e-9);
    nk_free_srf(&s);

    // A bicubic without a kind: the patch search, then the snap by Newton.
    std::vector<double> pts;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            pts.insert(pts.end(), {(double)i, (double)j, std::sin(0.7 * i) * std::cos(0.4 * j)});
    s = MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 2, 2, 2}, {0, 0, 0, 1, 2, 2, 2}, pts);
    nk_set_sbox(s);
    ASSERT_GE(nk_eval_srf_pt(0.7, 1.4, s, X), 0);
    ASSERT_EQ(nk_pt_on_srf(s, X, &u, &v, 1e-9, &err), 1);
    EXPECT_NEAR(u, 0.7, 1e-9);
    EXPECT_NEAR(v, 1.4, 1e-9);
    double Q[] = {X[0], X[1], X[2] + 1e-5};
    EXPECT_EQ(nk_pt_on_srf(s, Q, &u, &v, 1e-6, &err), 0);
    u = 0.6;
    v = 1.5;
    ASSERT_EQ(nk_pt_on_srf_snap(s, Q, &u, &v, 1e-4, &err), 1);
    double Y[3];
    ASSERT_GE(nk_eval_srf_pt(u, v, s, Y), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(Q[k], Y[k], 1e-9);  // moved onto the surface
    nk_free_srf(&s);
}

}  // namespace nk_pt_on_srf_test
