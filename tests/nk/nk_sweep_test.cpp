// Sweeps of shape curves along rails: the surface's domains, its boundary
// curves and interior points against the shapes carried along, and the
// codes for bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "tests/nk/nk_curve_fixture.h"

namespace nk_sweep_test {

namespace {

struct NkSweep : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool done = false;
        if (!done) nk_init();
        done = true;
    }
};

std::vector<double> SrfAt(NK_SURFACE* s, double u, double v)
{
    std::vector<double> P(3);
    EXPECT_EQ(nk_eval_srf_pt(u, v, s, P.data()), 1);
    return P;
}

TEST_F(NkSweep, OneRailCarriesTheShape)
{
    NK_CURVE* rail = Line(0, 0, 10, 0);
    NK_CURVE* shape = BezierCrv({0, 0, 0, 0, 1, 1, 0, 0, 2});
    void* shapes[1] = {shape};
    NK_SURFACE* s = nullptr;
    ASSERT_EQ(nk_srf_sweep_rails(rail, nullptr, 1, shapes, &s), 0);
    double dom[4];
    ASSERT_EQ(nk_domain(s, dom), 0);
    EXPECT_DOUBLE_EQ(dom[0], 0);
    EXPECT_NEAR(dom[2], 10, 1e-14);
    EXPECT_DOUBLE_EQ(dom[1], 0);
    EXPECT_NEAR(dom[3], 2 * std::sqrt(2.0), 1e-14);
    // Each u line is the shape moved by (u, 0, 0).
    for (double u : {0.0, 2.5, 10.0})
        for (double f : {0.0, 0.3, 0.5, 1.0}) {
            const std::vector<double> P = SrfAt(s, u, f * dom[3]);
            const std::vector<double> S = At(shape, f);
            EXPECT_NEAR(P[0], S[0] + u, 1e-14);
            EXPECT_NEAR(P[1], S[1], 1e-14);
            EXPECT_NEAR(P[2], S[2], 1e-14);
        }
    nk_free((void**)&s);
    nk_free((void**)&rail);
    nk_free((void**)&shape);
}

TEST_F(NkSweep, TwoShapesBlendAlongTwoRails)
{
    // Two parallel rails 2 apart, a straight shape at each end of them, of
    // the rails' distance: every point lies in the plane of the rails and
    // the boundary rows are the rails.
    NK_CURVE* r1 = Line(0, 0, 10, 0);
    NK_CURVE* r2 = Line(0, 2, 10, 2);
    NK_CURVE* a = BezierCrv({0, 0, 0, 0, 1, 1, 0, 2, 0});
    NK_CURVE* b = BezierCrv({10, 0, 0, 10, 1, 3, 10, 2, 0});
    void* shapes[2] = {a, b};
    NK_SURFACE* s = nullptr;
    ASSERT_EQ(nk_srf_sweep_rails(r1, r2, 2, shapes, &s), 0);
    double dom[4];
    ASSERT_EQ(nk_domain(s, dom), 0);
    EXPECT_NEAR(dom[2], 10, 1e-12);
    for (double f : {0.0, 0.4, 1.0}) {
        const double u = dom[0] + f * (dom[2] - dom[0]);
        const std::vector<double> P = SrfAt(s, u, dom[1]);
        const std::vector<double> Q = SrfAt(s, u, dom[3]);
        EXPECT_NEAR(P[0], 10 * f, 1e-9);
        EXPECT_NEAR(P[1], 0, 1e-9);
        EXPECT_NEAR(P[2], 0, 1e-9);
        EXPECT_NEAR(Q[1], 2, 1e-9);
    }
    // The ends are the two shapes; half way the shape's height blends from
    // 1 to 3 (their apexes lie at z 0.5 and 1.5).
    for (double g : {0.0, 0.5, 1.0}) {
        const double v = dom[1] + g * (dom[3] - dom[1]);
        const std::vector<double> A = SrfAt(s, dom[0], v), B = SrfAt(s, dom[2], v);
        const std::vector<double> SA = At(a, g), SB = At(b, g);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(A[k], SA[k], 1e-9);
            EXPECT_NEAR(B[k], SB[k], 1e-9);
        }
    }
    const std::vector<double> M = SrfAt(s, (dom[0] + dom[2]) / 2, (dom[1] + dom[3]) / 2);
    EXPECT_NEAR(M[2], 1.0, 0.05);
    EXPECT_EQ(nk_check(s), 0);
    nk_free((void**)&s);
    for (NK_CURVE* c : {r1, r2, a, b}) nk_free((void**)&c);
}

TEST_F(NkSweep, ClosedRailAndClosedShape)
{
    // A circle of radius 1 carried round a circle of radius 6: a torus.
    int code = 0;
    const double A0[3] = {6, 0, 0}, A1[3] = {0, 6, 0}, A2[3] = {-6, 0, 0};
    const double B0[3] = {6, 0, 0}, B1[3] = {7, 0, 1}, B2[3] = {8, 0, 0};
    NK_SPLINE* rail = nk_bs_cir_3pt(A0, A1, A2, 3, &code);
    NK_SPLINE* shape = nk_bs_cir_3pt(B0, B1, B2, 3, &code);
    ASSERT_NE(rail, nullptr);
    ASSERT_NE(shape, nullptr);
    void* shapes[1] = {shape};
    NK_SURFACE* s = nullptr;
    ASSERT_EQ(nk_srf_sweep_rails(rail, nullptr, 1, shapes, &s), 0);
    EXPECT_NE(s->formu, 0);
    double dom[4];
    ASSERT_EQ(nk_domain(s, dom), 0);
    for (double f : {0.0, 0.13, 0.5, 0.77})
        for (double g : {0.0, 0.25, 0.6}) {
            const std::vector<double> P =
                SrfAt(s, dom[0] + f * (dom[2] - dom[0]), dom[1] + g * (dom[3] - dom[1]));
            const double d = std::hypot(P[0], P[1]) - 7;
            EXPECT_NEAR(std::hypot(d, P[2]), 1, 0.02) << f << " " << g;
        }
    nk_free((void**)&s);
    nk_bs_free(&rail);
    nk_bs_free(&shape);
}

TEST_F(NkSweep, ThreeShapesMakeJoinedPieces)
{
    // Vertical shapes of height 2 standing on a curved rail at its ends
    // and its middle: a vertical wall of two pieces joined along the rail.
    NK_CURVE* rail = BezierCrv({0, 0, 0, 5, 5, 0, 10, 0, 0});
    const std::vector<double> mid = At(rail, 0.5);
    NK_CURVE* sh[3] = {BezierCrv({0, 0, 0, 0, 0, 2}),
                       BezierCrv({mid[0], mid[1], 0, mid[0], mid[1], 2}),
                       BezierCrv({10, 0, 0, 10, 0, 2})};
    void* shapes[3] = {sh[0], sh[1], sh[2]};
    NK_SURFACE* s = nullptr;
    ASSERT_EQ(nk_srf_sweep_rails(rail, nullptr, 3, shapes, &s), 0);
    double dom[4];
    ASSERT_EQ(nk_domain(s, dom), 0);
    EXPECT_EQ(dom[0], 0);
    EXPECT_NEAR(dom[3], 2, 1e-12);
    for (double f : {0.0, 0.2, 0.5, 0.7, 1.0}) {
        const double u = dom[0] + f * (dom[2] - dom[0]);
        const std::vector<double> B = SrfAt(s, u, dom[1]);
        double t = 0;
        ASSERT_GE(nk_crv_pt_param(rail, B.data(), 0, &t), 0);
        const std::vector<double> R = At(rail, t);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(B[k], R[k], 1e-6) << f;
        for (double g : {0.5, 1.0}) {
            const std::vector<double> P = SrfAt(s, u, g * dom[3]);
            EXPECT_NEAR(P[0], B[0], 1e-6);
            EXPECT_NEAR(P[1], B[1], 1e-6);
            EXPECT_NEAR(P[2], 2 * g, 1e-6);
        }
    }
    EXPECT_EQ(nk_check(s), 0);
    nk_free((void**)&s);
    nk_free((void**)&rail);
    for (NK_CURVE* c : sh) nk_free((void**)&c);
}

TEST_F(NkSweep, ShapeTurnsWithTheRail)
{
    // A radial shape carried round a quarter circle arrives turned by 90
    // degrees at the rail's end, and the swept surface stays in the plane.
    int code = 0;
    const double P0[3] = {5, 0, 0}, P1[3] = {5 * std::sqrt(0.5), 5 * std::sqrt(0.5), 0},
                 P2[3] = {0, 5, 0};
    NK_SPLINE* rail = nk_bs_arc_3pt(P0, P1, P2, 3, &code);
    ASSERT_NE(rail, nullptr);
    NK_CURVE* shape = Line(5, 0, 6, 0);
    void* shapes[1] = {shape};
    NK_SURFACE* s = nullptr;
    ASSERT_EQ(nk_srf_sweep_rails(rail, nullptr, 1, shapes, &s), 0);
    double dom[4];
    ASSERT_EQ(nk_domain(s, dom), 0);
    for (double g : {0.0, 0.5, 1.0}) {
        const double v = dom[1] + g * (dom[3] - dom[1]);
        const std::vector<double> A = SrfAt(s, dom[0], v), B = SrfAt(s, dom[2], v);
        EXPECT_NEAR(A[0], 5 + g, 1e-9);
        EXPECT_NEAR(A[1], 0, 1e-9);
        EXPECT_NEAR(B[0], 0, 1e-9);
        EXPECT_NEAR(B[1], 5 + g, 1e-9);
        for (double f : {0.25, 0.5, 0.75})
            EXPECT_NEAR(SrfAt(s, dom[0] + f * (dom[2] - dom[0]), v)[2], 0, 1e-9);
    }
    nk_free((void**)&s);
    nk_bs_free(&rail);
    nk_free((void**)&shape);
}

TEST_F(NkSweep, BadInput)
{
    NK_CURVE* rail = Line(0, 0, 10, 0);
    NK_CURVE* shape = BezierCrv({0, 0, 0, 0, 1, 1, 0, 0, 2});
    NK_CURVE* away = BezierCrv({5, 5, 5, 5, 6, 6, 5, 5, 7});
    NK_SURFACE* s = nullptr;
    std::vector<void*> many(101, shape);
    EXPECT_EQ(nk_srf_sweep_rails(rail, nullptr, 1, many.data(), nullptr), -1);
    EXPECT_EQ(nk_srf_sweep_rails(rail, nullptr, 101, many.data(), &s), -2);
    EXPECT_EQ(nk_srf_sweep_rails(rail, nullptr, 0, many.data(), &s), -2);
    EXPECT_EQ(nk_srf_sweep_rails(nullptr, nullptr, 1, many.data(), &s), -3);
    void* far[1] = {away};
    EXPECT_EQ(nk_srf_sweep_rails(rail, nullptr, 1, far, &s), -4);
    // A closed lone rail allows one shape only.
    int code = 0;
    const double A0[3] = {0, 0, 0}, A1[3] = {5, 5, 0}, A2[3] = {10, 0, 0};
    NK_SPLINE* ring = nk_bs_cir_3pt(A0, A1, A2, 3, &code);
    NK_SURFACE* out = nullptr;
    const NK_SWEEP_SEG rec = {ring, nullptr, nullptr, nullptr, shape, shape, &out, nullptr, nullptr};
    EXPECT_EQ(nk_srf_sweep_seg(rec), -2);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(out, nullptr);
    nk_bs_free(&ring);
    for (NK_CURVE* c : {rail, shape, away}) nk_free((void**)&c);
}

}  // namespace

}  // namespace nk_sweep_test
