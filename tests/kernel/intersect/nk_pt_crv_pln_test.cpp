// Plane crossings of surface curves: the normal plane of an edge point
// finds its pedge parameter, a plane along the curve gives no step, an
// open curve cannot pass its end, a closed one wraps once.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_crease_fixture.h"

namespace nk_pt_crv_pln_test {

namespace {
struct PlnIter : ::testing::Test {
    void SetUp() override { NkStart(); }
};
}  // namespace

TEST_F(PlnIter, NormalPlaneOfEdgePoint)
{
    Crease c(1e-3, 1e-3, 1e-3, 0);
    double E[3], T[3];
    ASSERT_GE(nk_eval_crv_d1(0.8, c.own->edge, E, T), 0);
    NK_SURFACE* sph = c.sphere->srf;
    double t = 0.1, uv[2], S[3];
    const int n = nk_pt_crv_pln_it(sph, c.own->pedge, &t, E, T, uv, S, 1e-12);
    ASSERT_GE(n, 1);
    EXPECT_LE(n, 6);
    EXPECT_NEAR(t, 0.4, 1e-10);
    EXPECT_NEAR(uv[0], 0.4, 1e-10);
    EXPECT_NEAR(nk_v_dist(S, E, 3), 0, 1e-10);
    // The same through the pedge's lone spline.
    t = 0.1;
    ASSERT_GE(nk_pt_crv_pln_it2(sph, c.own->pedge->bs0, &t, E, T, uv, S, 1e-12), 1);
    EXPECT_NEAR(t, 0.4, 1e-10);
    // A plane holding the curve's tangent: no step, the start kept.
    const double Z[3] = {0, 0, 1};
    t = 0.3;
    EXPECT_EQ(nk_pt_crv_pln_it(sph, c.own->pedge, &t, E, Z, uv, S, 1e-12), 0);
    EXPECT_EQ(t, 0.3);
    EXPECT_NEAR(uv[0], 0.3, 1e-15);
    double S0[3];
    ASSERT_GE(nk_eval_srf_pt(0.3, 0, sph, S0), 0);
    EXPECT_NEAR(nk_v_dist(S, S0, 3), 0, 1e-15);
    uv[0] = 7;
    EXPECT_EQ(nk_pt_crv_pln_it2(sph, c.own->pedge->bs0, &t, E, Z, uv, S, 1e-12), 0);
    EXPECT_EQ(uv[0], 7);  // nothing written
}

// The plane x = -0.5 lies beyond the open equator's start: the iteration
// reaches the end and fails on the second try past it.
TEST_F(PlnIter, OpenCurveStopsAtItsEnd)
{
    Crease c(1e-3, 1e-3, 1e-3, 0);
    const double P[3] = {-0.5, 0, 0}, X[3] = {1, 0, 0};
    double t = 0.5, uv[2], S[3];
    EXPECT_EQ(nk_pt_crv_pln_it(c.sphere->srf, c.own->pedge, &t, P, X, uv, S, 1e-12), 0);
    EXPECT_EQ(t, 0.5);
    EXPECT_NEAR(uv[0], 0.5, 1e-15);
}

// The unit circle in four quarters on [0, 4] in the plane z = 0; the plane
// y = y0 meets it just after its seam (and once more near t = 2). From
// just before the seam the step runs out at the end and wraps.
TEST_F(PlnIter, ClosedCurveWrapsAcrossItsSeam)
{
    const double A[] = {-2, -2, 0}, B[] = {2, -2, 0}, C[] = {-2, 2, 0}, D[] = {2, 2, 0};
    NK_SURFACE* pln = Bilinear(0, A, B, C, D, -2, 2, -2, 2);
    NK_CURVE* pc =
        MakeCurve({MakeSpline(2, 2, 1, 1, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, QuarterCircles())}, 1);
    double Q[2];
    ASSERT_GE(nk_eval_crv_pt(0.05, pc, Q), 0);
    const double P[3] = {0, Q[1], 0}, Y[3] = {0, 1, 0};
    double t = 3.97, uv[2], S[3];
    ASSERT_GE(nk_pt_crv_pln_it(pln, pc, &t, P, Y, uv, S, 1e-12), 1);
    EXPECT_NEAR(t, 0.05, 1e-9);
    EXPECT_NEAR(S[1], Q[1], 1e-12);
    nk_free((void**)&pln);
    nk_free((void**)&pc);
}

}  // namespace nk_pt_crv_pln_test
