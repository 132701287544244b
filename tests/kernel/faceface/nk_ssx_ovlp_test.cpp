// Tangential contact of two surfaces: parallel planes have no Newton system,
// a sphere touching a larger one from inside settles at the contact, and a
// contact beyond a domain side ends clamped.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_srf_ana_fixture.h"
#include "tests/kernel/nk_topo_fixture.h"

namespace nk_ssx_ovlp_test {

namespace {
struct SsxOvlp : ::testing::Test {
    void SetUp() override { NkStart(); }
};

NK_SURFACE* PlaneAt(double z, double lo, double hi)
{
    double P[4][3] = {{lo, lo, z}, {hi, lo, z}, {lo, hi, z}, {hi, hi, z}};
    return Bilinear(0, P[0], P[1], P[2], P[3], 0, 1, 0, 1);
}

// The parameters of the foot of P on S, searched from the domain's middle
// of a coarse grid of starts.
void FootUV(NK_SURFACE* S, const double* P, double* uv)
{
    double u[2], v[2], best = 1e300;
    nk_srf_domain(S, u, v);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            double a = u[0] + (u[1] - u[0]) * i / 8, b = v[0] + (v[1] - v[0]) * j / 8, Q[3];
            if (nk_srf_foot_gen(S, P, &a, &b, Q) < 0)
                continue;
            double d = std::hypot(Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]);
            if (d < best) {
                best = d;
                uv[0] = a;
                uv[1] = b;
            }
        }
}
}  // namespace

TEST_F(SsxOvlp, ParallelPlanesAreSingular)
{
    NK_SURFACE* A = PlaneAt(0, -1, 1);
    NK_SURFACE* B = PlaneAt(1, -1, 1);
    double uvA[2] = {0.3, 0.4}, uvB[2] = {0.6, 0.2};
    EXPECT_EQ(nk_ssx_ovlp(A, uvA, B, uvB, 1e-10, 1e-10, 20), -2);
    nk_free_srf(&A);
    nk_free_srf(&B);
}

TEST_F(SsxOvlp, InnerSphereSettlesAtContact)
{
    double c0[3] = {0, 0, 0}, c1[3] = {0, 0, 1};
    int code = 0;
    NK_SURFACE* big = nk_srf_sphere(c0, 2, &code);
    NK_SURFACE* small = nk_srf_sphere(c1, 1, &code);
    ASSERT_TRUE(big && small);
    double P[3] = {0.3, 0.2, 1.9}, uvA[2], uvB[2];
    FootUV(small, P, uvA);
    FootUV(big, P, uvB);
    int r = nk_ssx_ovlp(small, uvA, big, uvB, 1e-12, 1e-12, 20);
    EXPECT_GE(r, 1);
    EXPECT_LT(r, 20);
    double QA[3], QB[3];
    nk_eval_srf_pt(uvA[0], uvA[1], small, QA);
    nk_eval_srf_pt(uvB[0], uvB[1], big, QB);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(QA[k], k == 2 ? 2.0 : 0.0, 1e-9);
        EXPECT_NEAR(QB[k], k == 2 ? 2.0 : 0.0, 1e-9);
    }
    nk_free_srf(&big);
    nk_free_srf(&small);
}

TEST_F(SsxOvlp, ContactBeyondTheDomainEndsClamped)
{
    // The sphere touches the plane z = 0 at (5, 0, 0), outside the patch.
    NK_SURFACE* A = PlaneAt(0, -1, 1);
    double c[3] = {5, 0, 1};
    int code = 0;
    NK_SURFACE* B = nk_srf_sphere(c, 1, &code);
    ASSERT_TRUE(B);
    double P[3] = {4.5, 0.1, 0.2}, uvB[2], uvA[2] = {0.9, 0.5};
    FootUV(B, P, uvB);
    EXPECT_EQ(nk_ssx_ovlp(A, uvA, B, uvB, 1e-12, 1e-12, 20), -1);
    EXPECT_DOUBLE_EQ(uvA[0], 1.0);
    nk_free_srf(&A);
    nk_free_srf(&B);
}

}  // namespace nk_ssx_ovlp_test
