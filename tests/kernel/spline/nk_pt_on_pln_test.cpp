// Point location on planes and planar quadrilaterals: exact parameters,
// snapping to the sides, points off the plane or outside the patch, and
// collapsed corners.
#include <gtest/gtest.h>

#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_pt_on_pln_test {

namespace {
struct PtOnPln : ::testing::Test {
    void SetUp() override { NkStart(); }
};
const double A[] = {0, 0, 0}, B[] = {2, 0, 0}, C[] = {3, 2, 0}, D[] = {0, 2, 0};
}  // namespace

TEST_F(PtOnPln, Plane)
{
    const double P01[] = {0, 3, 0}, P11[] = {2, 3, 0};
    NK_SURFACE* s = Bilinear(1, A, B, P01, P11, 0, 4, 1, 2);
    const struct {
        double P[3];
        double tol;
        int on;
        double u, v;
    } cases[] = {
        {{0.5, 1.5, 0}, 1e-6, 1, 1, 1.5},
        {{2 + 1e-11, 1.5, 0}, 1e-6, 1, 4, 1.5},  // snapped onto the side
        {{0.5, 1.5, 1e-3}, 1e-6, 0, 1e15, 1e15},  // off the plane
        {{3, 1.5, 0}, 1e-6, 0, 6, 1.5},           // beyond the side: (u, v) still given
    };
    for (const auto& c : cases) {
        double u = 1e15, v = 1e15;
        int err = 3;
        EXPECT_EQ(nk_pt_on_pln(s, c.P, &u, &v, c.tol, &err), c.on) << c.P[0];
        EXPECT_EQ(err, 0);
        EXPECT_DOUBLE_EQ(u, c.u) << c.P[0];
        EXPECT_DOUBLE_EQ(v, c.v) << c.P[0];
    }
    nk_free_srf(&s);
}

TEST_F(PtOnPln, Quadrilateral)
{
    NK_SURFACE* s = Bilinear(21, A, B, D, C);
    double u = 0, v = 0;
    const double P[] = {0.78, 1.2, 0};
    EXPECT_EQ(nk_pt_on_plnquad(s, P, &u, &v, 1e-6), 1u);
    EXPECT_NEAR(u, 0.3, 1e-15);
    EXPECT_NEAR(v, 0.6, 1e-15);
    // Slightly off the plane: projected (the caller's point stays), and
    // refused beyond the tolerance.
    const double near[] = {0.78, 1.2, 1e-8}, far[] = {0.78, 1.2, 1e-3};
    EXPECT_EQ(nk_pt_on_plnquad(s, near, &u, &v, 1e-6), 1u);
    EXPECT_EQ(near[2], 1e-8);
    EXPECT_NEAR(u, 0.3, 1e-12);
    EXPECT_EQ(nk_pt_on_plnquad(s, far, &u, &v, 1e-6), 0u);
    const double out[] = {3.5, 1, 0};
    EXPECT_EQ(nk_pt_on_plnquad(s, out, &u, &v, 1e-6), 0u);
    nk_free_srf(&s);
    // A parallelogram row gives a linear equation in u.
    const double C2[] = {2, 2, 0};
    s = Bilinear(21, A, B, D, C2, 0, 2, 0, 4);
    const double Q[] = {0.5, 1, 0};
    EXPECT_EQ(nk_pt_on_plnquad(s, Q, &u, &v, 1e-6), 1u);
    EXPECT_NEAR(u, 0.5, 1e-15);
    EXPECT_NEAR(v, 2, 1e-15);
    nk_free_srf(&s);
}

// A triangle: the side C-D collapses onto D (code 4 at C). The corner gets
// its code and (0, 1), other points of the triangle are on as usual.
TEST_F(PtOnPln, CollapsedCorner)
{
    NK_SURFACE* s = Bilinear(21, A, B, D, D);
    double u = 0, v = 0;
    EXPECT_EQ(nk_pt_on_plnquad(s, D, &u, &v, 1e-6), 4u);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(v, 1);
    const double P[] = {0.5, 0.5, 0};
    EXPECT_EQ(nk_pt_on_plnquad(s, P, &u, &v, 1e-6), 1u);
    double X[3];
    nk_eval_srf_pt(u, v, s, X);
    EXPECT_NEAR(X[0], 0.5, 1e-12);
    EXPECT_NEAR(X[1], 0.5, 1e-12);
    nk_free_srf(&s);
}

}  // namespace nk_pt_on_pln_test
