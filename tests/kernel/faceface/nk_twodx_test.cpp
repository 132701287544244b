// Local geometry: circles in the plane in every relative position, the
// middle of an arc, the inverse of the polar map with its second
// derivatives, and a sphere's Hessian as a height field.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_twodx_test {

TEST(nk_cir2_x, RelativePositions)
{
    NkStart();
    const double h = 0.6614378277661477;  // sqrt(1 - 0.75^2)
    const struct {
        double P[2], r, Q[2], R;
        int n;
        double X1[2], X2[2];
    } cases[] = {
        {{0, 0}, 1, {1.5, 0}, 1, 2, {0.75, h}, {0.75, -h}},  // crossing
        {{0, 0}, 1, {2, 0}, 1, 1, {1, 0}, {}},               // touching outside
        {{0, 0}, 1, {3, 0}, 2, 1, {1, 0}, {}},               // unequal radii
        {{1, 0}, 1, {0, 0}, 2, 1, {2, 0}, {}},               // touching inside
        {{0, 0}, 2, {1, 0}, 1, 1, {2, 0}, {}},               // the same, swapped
        {{0.5, 0.5}, 1, {0.5, 0.5}, 1, 3, {}, {}},           // the same circle
        {{0, 0}, 1, {3, 0}, 1, 0, {}, {}},                   // apart
        {{0, 0}, 3, {0.5, 0}, 1, 0, {}, {}},                 // one inside the other
    };
    for (const auto& c : cases) {
        double X1[2] = {9, 9}, X2[2] = {9, 9};
        ASSERT_EQ(nk_cir2_x(c.P, c.r, c.Q, c.R, 1e-9, X1, X2), c.n) << c.P[0] << " " << c.Q[0];
        if (c.n == 1 || c.n == 2) {
            EXPECT_NEAR(X1[0], c.X1[0], 1e-15);
            EXPECT_NEAR(X1[1], c.X1[1], 1e-15);
        }
        if (c.n == 2) {
            EXPECT_NEAR(X2[0], c.X2[0], 1e-15);
            EXPECT_NEAR(X2[1], c.X2[1], 1e-15);
        }
    }
    // Grazing within tol: never the root of a negative number.
    double X1[2], X2[2];
    const double P[2] = {0, 0}, Q[2] = {2 - 1e-12, 0};
    ASSERT_EQ(nk_cir2_x(P, 1, Q, 1, 0, X1, X2), 2);
    EXPECT_TRUE(std::isfinite(X1[1]));
    const double bad[2] = {NAN, 0};
    EXPECT_EQ(nk_cir2_x(bad, 1, Q, 1, 1e-9, X1, X2), 0);
}

TEST(nk_arc2_mid, QuarterAndHalfCircle)
{
    const double A[2] = {1, 0}, B[2] = {0, 1};
    double C[2] = {0, 0};
    ASSERT_EQ(nk_arc2_mid(A, B, C), 0);
    EXPECT_NEAR(C[0], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(C[1], std::sqrt(0.5), 1e-15);
    const double D[2] = {-1, 0};
    double M[2] = {0, 0};
    EXPECT_EQ(nk_arc2_mid(A, D, M), -1);
    EXPECT_EQ(M[0], 0);
}

// x = u cos v, y = u sin v at (u, v) = (2, 0.5): the inverse is
// u = sqrt(x^2 + y^2), v = atan2(y, x).
TEST(nk_inv2_d2, PolarMap)
{
    const double u = 2, v = 0.5, c = std::cos(v), s = std::sin(v);
    const double J[10] = {c, -u * s, s, u * c, 0, -s, -u * c, 0, c, -u * s};
    double out[10];
    ASSERT_EQ(nk_inv2_d2(J, out), 0);
    const double x = u * c, y = u * s, r2 = u * u, r3 = r2 * u, r4 = r2 * r2;
    const double want[10] = {x / u,          y / u,          -y / r2,       x / r2,
                             y * y / r3,     -x * y / r3,    x * x / r3,    2 * x * y / r4,
                             (y * y - x * x) / r4, -2 * x * y / r4};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(out[i], want[i], 1e-14) << i;
    const double sing[10] = {1, 2, 2, 4};
    double inv[4] = {7, 7, 7, 7};
    EXPECT_EQ(nk_inv2(sing, inv), 1);
    EXPECT_EQ(inv[0], 7);
    EXPECT_EQ(nk_inv2_d2(sing, out), 1);
}

// A sphere of radius 2 seen from outside along its outward normal curves
// away: z = -(x^2 + y^2) / 4 to second order, whatever the frame's turn.
TEST(nk_srf_height_hess, SphereCurvature)
{
    NkStart();
    NK_SURFACE* s = MakeSphereOctant(2);
    NK_DRV_GRID2 g;
    NK_DRV_NODE* grid = nk_init_drv_grid2(&g);
    ASSERT_GE(nk_eval_srf_grid(0.3, 0.6, 2, 2, s, grid), 0);
    double Z[3], X[3], Y[3], h[3];
    nk_v_scale(0.5, grid->Pw, Z, 3);
    double t[3];
    nk_v_copy(grid->unext->Pw, t, 3);
    nk_v_unit(t, 3);
    const double a = 0.4;  // turn the frame in the tangent plane
    double w[3];
    nk_v_cross(Z, t, w);
    nk_v_lin2(std::cos(a), t, std::sin(a), w, X, 3);
    nk_v_cross(Z, X, Y);
    ASSERT_EQ(nk_srf_height_hess(grid, X, Y, Z, h), 0);
    EXPECT_NEAR(h[0], -0.5, 1e-12);
    EXPECT_NEAR(h[1], 0, 1e-12);
    EXPECT_NEAR(h[2], -0.5, 1e-12);
    // A frame whose X and Y do not span the tangent plane.
    EXPECT_EQ(nk_srf_height_hess(grid, X, X, Z, h), 1);
    // Directions: along Su maps to (1, 0) made unit; the normal to nothing.
    double duv[2], uv[2] = {0.3, 0.6}, P[3], T[3];
    int err = 0;
    ASSERT_EQ(nk_srf_dir_to_uv(s, grid->unext->Pw, uv, duv, &err), 1);
    EXPECT_NEAR(duv[0], 1, 1e-12);
    EXPECT_NEAR(duv[1], 0, 1e-12);
    EXPECT_EQ(nk_srf_dir_to_uv(s, Z, uv, duv, &err), 0);
    const double dv[2] = {0, 3};
    ASSERT_EQ(nk_srf_uv_tan(s, uv, dv, P, T), 1);
    nk_v_copy(grid->vnext->Pw, w, 3);
    nk_v_unit(w, 3);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(T[c], w[c], 1e-14);
    const double none[2] = {0, 0};
    EXPECT_EQ(nk_srf_uv_tan(s, uv, none, P, T), 0);
    nk_free((void**)&s);
}

// The octant of the unit sphere collapses at its north pole (v = 1): the
// meridian leaving the pole toward azimuth 45 degrees is u = 0.5, toward
// +x it is u = 0 (a root at the patch's end); out of the domain the step
// turns round.
TEST(nk_srf_pole_dir, MeridiansFromThePole)
{
    NkStart();
    NK_SURFACE* s = MakeSphereOctant(1);
    const double P[3] = {0, 0, 1}, r = std::sqrt(0.5);
    const struct {
        double D[3];
        int rev;
        double u, dv;
    } cases[] = {
        {{r, r, 0}, 0, 0.5, -1},
        {{1, 0, 0}, 0, 0.0, -1},
        {{-r, -r, 0}, 1, 0.5, 1},
    };
    for (const auto& c : cases) {
        double uv[2] = {9, 9}, duv[2] = {9, 9};
        int err = 0;
        ASSERT_EQ(nk_srf_pole_dir(s, P, c.D, c.rev, uv, duv, &err), 1) << c.D[0];
        EXPECT_NEAR(uv[0], c.u, 1e-12);
        EXPECT_EQ(uv[1], 1);
        EXPECT_EQ(duv[0], 0);
        EXPECT_EQ(duv[1], c.dv);
    }
    // Not at the pole, or a direction out of the octant's reach.
    double uv[2], duv[2];
    int err = 0;
    const double Q[3] = {1, 0, 0}, D[3] = {r, r, 0}, away[3] = {-1, 0.2, 0};
    EXPECT_EQ(nk_srf_pole_dir(s, Q, D, 0, uv, duv, &err), 0);
    EXPECT_EQ(nk_srf_pole_dir(s, P, away, 0, uv, duv, &err), 0);
    nk_free((void**)&s);
}

}  // namespace nk_twodx_test
