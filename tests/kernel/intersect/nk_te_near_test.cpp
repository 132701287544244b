// Newton refinements on trimmed edges: feet of points on straight and
// curved edges at several speeds, the closest points of two edges, and an
// edge against a plane and a parabolic cylinder.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"

namespace nk_te_near_test {

namespace {
struct TeNear : ::testing::Test {
    void SetUp() override { NkStart(); }
    std::vector<NK_TEDGE*> tes;
    std::vector<NK_SURFACE*> srfs;
    void TearDown() override
    {
        for (NK_TEDGE* te : tes)
            nk_free_te(&te);
        for (NK_SURFACE* s : srfs)
            nk_free((void**)&s);
    }
    // A lone tedge (no loop, no faces) on the given 3-D edge.
    NK_TEDGE* Te(NK_CURVE* edge)
    {
        NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, edge, 0, 0, -1, 1, nullptr, 0, nullptr);
        tes.push_back(te);
        return te;
    }
    NK_TEDGE* Line(const double* P, const double* Q) { return Te(LineCurve(3, P, Q, 0, 1)); }
    // z = 4u(1 - u) over [0, 1]^2 with x = u, y = v: a ridge along y at z 1.
    NK_SURFACE* Ridge()
    {
        NK_SURFACE* s = MakeSurface(3, 0, 2, 1, 0, {0, 0, 1, 1}, {0, 1},
                                    {0, 0, 0, 0.5, 0, 2, 1, 0, 0, 0, 1, 0, 0.5, 1, 2, 1, 1, 0});
        nk_set_sbox(s);
        srfs.push_back(s);
        return s;
    }
};
const double kDom[2] = {0, 1};
}  // namespace

// The foot of P: unit speed, a bound, no iterations, speed 2 (where the
// speed-only denominator would swing between t and 0.6 - t for ever),
// speed 0.5, and a parabola (2t, 4t(1 - t)) whose foot from (1, 3) is its
// apex by symmetry.
TEST_F(TeNear, PtFoot)
{
    const double O[3] = {0, 0, 0}, X1[3] = {1, 0, 0}, X2[3] = {2, 0, 0}, Xh[3] = {0.5, 0, 0};
    NK_TEDGE* parab = Te(MakeCurve({MakeSpline(3, 2, 0, 0, {0, 0, 1, 1},
                                               {0, 0, 0, 1, 2, 0, 2, 0, 0})}, 0));
    const struct {
        NK_TEDGE* te;
        double P[3];
        int maxit;
        double t0;
        int rc;
        double t, C[3], tol;
    } cases[] = {
        {Line(O, X1), {0.3, 1, 0}, 10, 0.5, 1, 0.3, {0.3, 0, 0}, 1e-12},
        {Line(O, X1), {2, 1, 0}, 10, 0.5, 1, 1, {1, 0, 0}, 0},
        {Line(O, X1), {-1, 1, 0}, 10, 0.5, 1, 0, {0, 0, 0}, 0},
        {Line(O, X1), {0.3, 1, 0}, 0, 0.5, 0, 0.5, {9, 9, 9}, 0},
        {Line(O, X2), {0.6, 1, 0}, 10, 0.9, 1, 0.3, {0.6, 0, 0}, 1e-12},
        // Half speed: linear convergence, stopped once the point moves
        // less than the point tolerance.
        {Line(O, Xh), {0.1, 1, 0}, 40, 0.9, 1, 0.2, {0.1, 0, 0}, 1e-5},
        {parab, {1, 3, 0}, 20, 0.3, 1, 0.5, {1, 1, 0}, 1e-6},
    };
    for (const auto& c : cases) {
        double t = c.t0, C[3] = {9, 9, 9};
        int err = 0;
        EXPECT_EQ(nk_te_pt_foot(c.P, c.te, c.maxit, kDom, &t, C, &err), c.rc) << c.P[0];
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(t, c.t, c.tol) << c.P[0];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(C[k], c.C[k], c.tol) << c.P[0];
    }
}

// Skew edges meet their common perpendicular at x = 1; parallel edges give
// a singular system, which leaves the start parameters and their points.
TEST_F(TeNear, TeTeNear)
{
    const double A0[3] = {0, 0, 0}, A1[3] = {2, 0, 0};
    const double B0[3] = {1, -1, 1}, B1[3] = {1, 1, 1};
    const double C0[3] = {0, 1, 0}, C1[3] = {2, 1, 0};
    NK_TEDGE* a = Line(A0, A1);
    double s = 0.2, t = 0.9, PA[3], PB[3];
    int err = 0;
    nk_te_te_near(a, Line(B0, B1), &s, &t, PA, PB, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(s, 0.5, 1e-12);
    EXPECT_NEAR(t, 0.5, 1e-12);
    const double wantA[3] = {1, 0, 0}, wantB[3] = {1, 0, 1};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(PA[k], wantA[k], 1e-12);
        EXPECT_NEAR(PB[k], wantB[k], 1e-12);
    }
    s = 0.25;
    t = 0.75;
    nk_te_te_near(a, Line(C0, C1), &s, &t, PA, PB, &err);
    EXPECT_EQ(s, 0.25);
    EXPECT_EQ(t, 0.75);
    EXPECT_NEAR(PA[0], 0.5, 1e-12);
    EXPECT_NEAR(PB[0], 1.5, 1e-12);
    EXPECT_NEAR(PB[1], 1, 1e-12);
}

// An edge crossing the plane z = 0; an edge ending above it (the near
// point on the bound); a skew line touching the ridge at its apex, and one
// passing above it.
TEST_F(TeNear, TeSrf)
{
    NK_SURFACE* plane = UnitPlane();
    srfs.push_back(plane);
    const double P0[3] = {0.3, 0.4, -1}, P1[3] = {0.3, 0.4, 1};
    const double Q0[3] = {0.3, 0.4, 0.5}, Q1[3] = {0.3, 0.4, 2};
    const double R0[3] = {0, 0.2, 1}, R1[3] = {1, 0.8, 1};
    const double H0[3] = {0, 0.2, 1.5}, H1[3] = {1, 0.8, 1.5};
    const struct {
        NK_TEDGE* te;
        NK_SURFACE* srf;
        bool touch;
        int rc;
        double t, S[3];
    } cases[] = {
        {Line(P0, P1), plane, false, 1, 0.5, {0.3, 0.4, 0}},
        {Line(Q0, Q1), plane, false, -1, 0, {0.3, 0.4, 0}},
        {Line(R0, R1), Ridge(), true, 1, 0.5, {0.5, 0.5, 1}},
        // Above the apex: the nearest points of skew line and ridge. (On
        // the ridge the nearest-point system is singular and Newton slow.)
        {Line(H0, H1), Ridge(), false, 1, 0.5, {0.5, 0.5, 1}},
    };
    for (const auto& c : cases) {
        double t = 0.3, u = 0.4, v = 0.6, C[3], S[3];
        int err = 0;
        const int rc = c.touch ? nk_te_srf_touch(c.te, c.srf, 20, kDom, kDom, kDom, &t, &u, &v, C, S, &err)
                               : nk_te_srf_near(c.te, c.srf, 20, kDom, kDom, kDom, &t, &u, &v, C, S, &err);
        EXPECT_EQ(rc, c.rc) << c.t << c.touch;
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(t, c.t, 1e-8);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(S[k], c.S[k], 1e-8) << k;
        EXPECT_NEAR(u, c.S[0], 1e-8);
        EXPECT_NEAR(v, c.S[1], 1e-8);
    }
}

}  // namespace nk_te_near_test
