// The point of two surfaces on a plane: a start on the answer, a start
// away from it on curved geometry, and the three ways the step has no
// answer.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_srf_ana_fixture.h"
#include "tests/kernel/nk_topo_fixture.h"

namespace nk_srfsrf_it_test {

namespace {
// A surface with its own record buffers and a first-order grid.
struct Bound {
    double uv[2], P[3], Su[3], Sv[3], N[3];
    NK_DRV_NODE nd[3];
    NK_SRFD rec;
    Bound(NK_SURFACE* s, double u, double v)
    {
        uv[0] = u;
        uv[1] = v;
        NK_DRV_NODE* g = nk_set_drv_grid1(&nd[0], &nd[1], &nd[2], P, Su, Sv);
        nk_srfd_bind(s, uv, P, Su, Sv, N, g, nullptr, &rec);
    }
};

// The plane through O spanned by the unit directions a and b, on
// [-2, 2]^2.
NK_SURFACE* Plane(const double* O, const double* a, const double* b)
{
    double P[4][3];
    for (int i = 0; i < 4; ++i)
        nk_v_lin2_add(i & 1 ? 2 : -2, a, i & 2 ? 2 : -2, b, O, P[i], 3);
    return Bilinear(0, P[0], P[1], P[2], P[3], -2, 2, -2, 2);
}

struct SrfSrfIter : ::testing::Test {
    void SetUp() override { NkStart(); }
};
}  // namespace

TEST_F(SrfSrfIter, PerpendicularPlanes)
{
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    NK_SURFACE* floor = Plane(O, X, Y);  // (u, v, 0)
    NK_SURFACE* wall = Plane(O, Y, Z);   // (0, u, v)
    const double P0[3] = {5, 0.7, 3};
    double Xp[3];
    Bound a(floor, 0, 0.7), b(wall, 0.7, 0);
    EXPECT_EQ(nk_srfsrf_iter(&a.rec, &b.rec, P0, Y, Xp, 1e-9), 1);
    EXPECT_NEAR(Xp[1], 0.7, 1e-15);
    Bound c(floor, 1.5, -1), d(wall, -1, 1.2);
    const int n = nk_srfsrf_iter(&c.rec, &d.rec, P0, Y, Xp, 1e-9);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 3);
    EXPECT_NEAR(Xp[0], 0, 1e-12);
    EXPECT_NEAR(Xp[1], 0.7, 1e-12);
    EXPECT_NEAR(Xp[2], 0, 1e-12);
    EXPECT_NEAR(c.uv[0], 0, 1e-12);
    EXPECT_NEAR(d.uv[0], 0.7, 1e-12);
    // Their common line runs in the plane normal to x: no point on it.
    Bound e(floor, 0, 0.7), f(wall, 0.7, 0);
    EXPECT_EQ(nk_srfsrf_iter(&e.rec, &f.rec, P0, X, Xp, 1e-9), -2);
    nk_free((void**)&floor);
    nk_free((void**)&wall);
}

TEST_F(SrfSrfIter, NearlyParallelPlanes)
{
    const double a = 1e-9, O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    const double T[3] = {std::cos(a), 0, std::sin(a)};
    NK_SURFACE* p = Plane(O, X, Y);
    NK_SURFACE* q = Plane(O, T, Y);
    Bound b(p, 0.5, 0.5), c(q, 0.5, 0.5);
    double Xp[3];
    EXPECT_EQ(nk_srfsrf_iter(&b.rec, &c.rec, O, Y, Xp, 1e-9), -1);
    nk_free((void**)&p);
    nk_free((void**)&q);
}

// Unit sphere and the plane z = 0.5 meet in the circle of radius
// sqrt(0.75); the plane y = x picks its point at 45 degrees.
TEST_F(SrfSrfIter, SphereAndPlane)
{
    NK_SURFACE* sph = MakeSphereOctant(1);
    const double O[3] = {0, 0, 0.5}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_SURFACE* pln = Plane(O, X, Y);
    Bound a(sph, 0.2, 0.1), b(pln, 0.3, 0.6);
    const double P0[3] = {0, 0, 0}, N0[3] = {std::sqrt(0.5), -std::sqrt(0.5), 0};
    double Xp[3];
    const int n = nk_srfsrf_iter(&a.rec, &b.rec, P0, N0, Xp, 1e-10);
    ASSERT_GE(n, 1);
    const double c = std::sqrt(0.375);
    EXPECT_NEAR(Xp[0], c, 1e-9);
    EXPECT_NEAR(Xp[1], c, 1e-9);
    EXPECT_NEAR(Xp[2], 0.5, 1e-9);
    double uvA[2] = {0.2, 0.1}, uvB[2] = {0.3, 0.6};
    EXPECT_GE(nk_ss_pt_on_plane(sph, pln, uvA, uvB, P0, N0, 1e-10), 1);
    EXPECT_NEAR(uvB[0], c, 1e-9);
    EXPECT_NEAR(uvB[1], c, 1e-9);
    nk_free((void**)&sph);
    nk_free((void**)&pln);
}

// Points from broken geometry: every iteration ends within its cap and
// reports failure.
TEST_F(SrfSrfIter, NonFiniteInputEnds)
{
    NK_SURFACE* sph = MakeSphereOctant(1);
    const double O[3] = {0, 0, 0.5}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_SURFACE* pln = Plane(O, X, Y);
    const double bad[3] = {NAN, 0, INFINITY};
    Bound a(sph, 0.2, 0.1), b(pln, 0.3, 0.6);
    double Xp[3], Q[3];
    EXPECT_LE(nk_srfsrf_iter(&a.rec, &b.rec, bad, Y, Xp, 1e-9), 0);
    EXPECT_EQ(nk_ss_pt_near(bad, &a.rec, &b.rec, Q, 1e-9), 0);
    double u = 0.3, v = 0.3, t = 0.5, uv[2], S[3];
    nk_srf_foot_iter(sph, bad, &u, &v, Q);
    const double A[] = {0, 0}, B[] = {1, 0};
    NK_CURVE* pc = LineCurve(2, A, B, 0, 1);
    EXPECT_EQ(nk_pt_crv_pln_it(sph, pc, &t, bad, Y, uv, S, 1e-9), 0);
    EXPECT_EQ(nk_pt_crv_pln_it2(sph, pc->bs0, &t, bad, Y, uv, S, 1e-9), 0);
    double uvA[2] = {NAN, 0.1}, uvB[2] = {0.3, 0.6};
    EXPECT_LE(nk_ss_pt_on_plane(sph, pln, uvA, uvB, O, Y, 1e-9), 0);
    nk_free((void**)&pc);
    nk_free((void**)&sph);
    nk_free((void**)&pln);
}

}  // namespace nk_srfsrf_it_test
