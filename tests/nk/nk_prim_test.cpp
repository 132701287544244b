// The primitive constructors: their codes for bad arguments, and points of
// the surfaces they build checked against the shapes asked for.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace {

// Distance of P from the line through A along the unit direction D.
double LineDistance(const double* P, const double* A, const double* D)
{
    double v[3] = {P[0] - A[0], P[1] - A[1], P[2] - A[2]};
    const double t = v[0] * D[0] + v[1] * D[1] + v[2] * D[2];
    for (int i = 0; i < 3; i++) v[i] -= t * D[i];
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Calls f at a grid of points over the surface's domain.
template <typename F>
void ForGrid(NK_SURFACE* srf, F f)
{
    double dom[4];
    ASSERT_EQ(nk_domain(srf, dom), 0);
    for (int i = 0; i <= 6; i++)
        for (int j = 0; j <= 6; j++) {
            double P[3];
            // The domain is (umin, vmin, umax, vmax); 1 evaluated.
            ASSERT_EQ(nk_eval_srf_pt(dom[0] + (dom[2] - dom[0]) * i / 6,
                                     dom[1] + (dom[3] - dom[1]) * j / 6, srf, P),
                      1);
            f(P);
        }
}

const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};

struct NkPrim : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool done = false;
        if (!done) nk_init();
        done = true;
    }
};

TEST_F(NkPrim, PlaneThroughThreePoints)
{
    NK_SURFACE* srf = nullptr;
    EXPECT_EQ(nk_plane_3pts(O, X, Y, nullptr), -1);
    EXPECT_EQ(nk_plane_3pts(nullptr, X, Y, &srf), -2);
    EXPECT_EQ(nk_plane_3pts(O, O, Y, &srf), -3);
    const double X2[3] = {2, 0, 0};
    EXPECT_EQ(nk_plane_3pts(O, X, X2, &srf), -4);
    EXPECT_EQ(srf, nullptr);
    const double P1[3] = {4, 0, 1}, P2[3] = {0, 2, 1}, P0[3] = {0, 0, 1};
    ASSERT_EQ(nk_plane_3pts(P0, P1, P2, &srf), 0);
    ForGrid(srf, [](const double* P) {
        EXPECT_NEAR(P[2], 1, 1e-12);
        EXPECT_GE(P[0], -1e-12);
        EXPECT_LE(P[0], 4 + 1e-12);
        EXPECT_GE(P[1], -1e-12);
        EXPECT_LE(P[1], 2 + 1e-12);
    });
    nk_free((void**)&srf);
}

TEST_F(NkPrim, ConeAndCylinderCodes)
{
    void* ob = (void*)1;
    EXPECT_EQ(nk_cylinder(O, Z, 1, 0, nullptr), -1);
    EXPECT_EQ(nk_cylinder(O, Z, 0, 0, &ob), -2);
    EXPECT_EQ(ob, nullptr);
    EXPECT_EQ(nk_cone(O, Z, 0, 1, 0, &ob), -3);
    EXPECT_EQ(nk_cone(O, Z, 1, -1, 0, &ob), -4);
    EXPECT_EQ(nk_cone(O, O, 1, 1, 0, &ob), -5);
    EXPECT_EQ(ob, nullptr);
}

TEST_F(NkPrim, ConeSurfaceRadii)
{
    // A truncated cone, radius 2 at the base and 1 at the top, height 4:
    // every point's distance from the axis follows the height linearly.
    const double top[3] = {0, 0, 4};
    void* ob = nullptr;
    ASSERT_GE(nk_cone(O, top, 2, 1, 0, &ob), 0);
    ASSERT_NE(ob, nullptr);
    ForGrid((NK_SURFACE*)ob, [](const double* P) {
        EXPECT_NEAR(LineDistance(P, O, Z), 2 - P[2] / 4, 1e-9);
    });
    nk_free(&ob);
    // Capped: a solid, or the open surface with 1 when capping fails.
    const int rc = nk_cylinder(O, top, 3, 1, &ob);
    ASSERT_TRUE(rc == 0 || rc == 1) << rc;
    ASSERT_NE(ob, nullptr);
    if (rc == 1) {
        ForGrid((NK_SURFACE*)ob, [](const double* P) {
            EXPECT_NEAR(LineDistance(P, O, Z), 3, 1e-9);
        });
    }
    nk_free(&ob);
}

TEST_F(NkPrim, Torus)
{
    NK_SURFACE* srf = nullptr;
    EXPECT_EQ(nk_torus(O, Z, 0, 1, &srf), -2);
    EXPECT_EQ(nk_torus(O, Z, 4, 0, &srf), -2);
    EXPECT_EQ(nk_torus(O, O, 4, 1, &srf), -3);
    // Hole radius 4, minor radius 1: major radius 5.
    const double C[3] = {1, 2, 3};
    ASSERT_EQ(nk_torus(C, X, 4, 1, &srf), 0);
    ForGrid(srf, [&](const double* P) {
        // Distance from the centre circle (in the plane normal to x).
        const double d = LineDistance(P, C, X) - 5;
        const double h = P[0] - C[0];
        EXPECT_NEAR(std::sqrt(d * d + h * h), 1, 1e-9);
    });
    nk_free((void**)&srf);
}

}  // namespace
