// The common perpendicular of two curves and the circle tangent to three
// curves, checked against closed-form answers.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk_eval_fixture.h"
#include "src/nk/nkapi.h"

namespace nk_crv_perp_test {

// Checks nk_crv_crv_perp, its single step nk_crv_perp_step and the three-curve circle solver
// nk_cir_tan3_crv against answers worked out by hand. Seg makes the straight 3-D curves and
// ExpectPt compares the resulting points. Both solvers read their start from the parameters passed
// in and write the answer over them, so every solve needs parameters set near the wanted solution
// first. Where a call is refused or finds nothing, the tests check that values already held by the
// caller survive.
static NK_CURVE* Seg(double x0, double y0, double z0, double x1, double y1, double z1)
{
    const double P[3] = {x0, y0, z0}, Q[3] = {x1, y1, z1};
    return nk_crv_line(P, Q, 3);
}

static void ExpectPt(const double* P, double x, double y, double z, double tol)
{
    EXPECT_NEAR(P[0], x, tol);
    EXPECT_NEAR(P[1], y, tol);
    EXPECT_NEAR(P[2], z, tol);
}

TEST(nk_crv_perp, SkewLinesMeetTheirCommonPerpendicular)
{
    NkStart();
    // The lines cross at right angles above the origin, one unit apart in z. Each is 2 long and is
    // parametrised by length, so both feet are at the middle, 1.0.
    NK_CURVE* a = Seg(-1, 0, 0, 1, 0, 0);
    NK_CURVE* b = Seg(0, -1, 1, 0, 1, 1);
    double tA = 0.5, tB = 1.5, PA[3], PB[3];
    ASSERT_EQ(nk_crv_crv_perp(a, b, &tA, &tB, PA, PB), 0);
    EXPECT_NEAR(tA, 1.0, 1e-12);
    EXPECT_NEAR(tB, 1.0, 1e-12);
    ExpectPt(PA, 0, 0, 0, 1e-12);
    ExpectPt(PB, 0, 0, 1, 1e-12);
    nk_free((void**)&a);
    nk_free((void**)&b);

    // Oblique lines: the foot joining them is perpendicular to both.
    a = Seg(0, 0, 0, 4, 1, 0);
    b = Seg(1, -2, 3, 2, 5, -1);
    tA = 0.3;
    tB = 0.2;
    ASSERT_EQ(nk_crv_crv_perp(a, b, &tA, &tB, PA, PB), 0);
    // The directions of a and b, each its end point minus its start point.
    const double u[3] = {4, 1, 0}, w[3] = {1, 7, -4};
    double D[3];
    nk_v_sub(PA, PB, D, 3);
    EXPECT_NEAR(nk_v_dot(D, u, 3), 0.0, 1e-10);
    EXPECT_NEAR(nk_v_dot(D, w, 3), 0.0, 1e-10);
    double cross[3];
    nk_v_cross(u, w, cross);
    // Line a passes through the origin, so projecting any point of b on the common normal gives
    // the distance of the lines. Here the normal is (-4, 16, 27) and the gap 45 / sqrt(1001),
    // about 1.422.
    const double P0[3] = {1, -2, 3};
    const double gap = std::fabs(nk_v_dot(P0, cross, 3)) / nk_v_len(cross, 3);
    EXPECT_NEAR(nk_v_len(D, 3), gap, 1e-10);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST(nk_crv_perp, CircleAndLineAndBadInput)
{
    NkStart();
    const double C[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
    NK_SPLINE* circle = nullptr;
    ASSERT_EQ(nk_circle(C, 2, Z, &circle), 0);
    NK_CURVE* line = Seg(5, -3, 0, 5, 3, 0);
    // The far side of the circle, (-2, 0, 0), also has a perpendicular to the line, so the start
    // is taken from a point near the wanted side.
    const double near[3] = {1.9, 0.3, 0};
    double tA = 0, tB = 3.4, PA[3], PB[3];
    ASSERT_GE(nk_crv_pt_param(circle, near, 0, &tA), 0);
    ASSERT_EQ(nk_crv_crv_perp(circle, line, &tA, &tB, PA, PB), 0);
    ExpectPt(PA, 2, 0, 0, 1e-9);
    ExpectPt(PB, 5, 0, 0, 1e-9);

    // A marker that shows the refused calls do not write to the start parameter.
    double keep = 7.0;
    EXPECT_EQ(nk_crv_crv_perp(nullptr, line, &keep, &tB, PA, PB), -1);
    EXPECT_EQ(nk_crv_crv_perp(circle, line, &keep, &tB, nullptr, PB), -1);
    double nan = std::nan("");
    EXPECT_EQ(nk_crv_crv_perp(circle, line, &nan, &tB, PA, PB), -1);
    const double P0[3] = {0, 0, 0}, P1[3] = {1, 0, 0}, P2[3] = {0, 1, 0};
    NK_SURFACE* srf = nk_srf_pln_3pt(P0, P1, P2);
    EXPECT_EQ(nk_crv_crv_perp(srf, line, &keep, &tB, PA, PB), -1);
    EXPECT_EQ(keep, 7.0);
    nk_free((void**)&srf);
    nk_free((void**)&circle);
    nk_free((void**)&line);
}

TEST(nk_crv_perp, StepReportsItsResidualAndProposals)
{
    NkStart();
    NK_CURVE* a = Seg(-1, 0, 0, 1, 0, 0);
    NK_CURVE* b = Seg(0, -1, 1, 0, 1, 1);
    NK_CURVE* crv[2] = {a, b};
    double t[2] = {0.5, 1.5}, p[2] = {0, 0};
    // Zeroed first, so the fields not set here have a defined value.
    NK_NEWTON2 rec = {};
    rec.nc = 2;
    rec.crv = crv;
    rec.tc = t;
    rec.pc = p;
    // D = (-0.5, 0.5, -1): f1 = -0.5 and f2 = 0.5 over unit derivatives.
    EXPECT_NEAR(nk_crv_perp_step(a->bs0, b->bs0, &rec), 0.5 / 1e-12, 1e-3);
    // For straight lines the conditions are linear, so one step lands on the solution: 0.5 + 0.5
    // and 1.5 - 0.5 are both 1.
    EXPECT_NEAR(p[0], 1.0, 1e-15);
    EXPECT_NEAR(p[1], 1.0, 1e-15);
    EXPECT_EQ(rec.error, 0);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

// Picks near the sides of a triangle, on a line and a circle: the start
// parameters come from the picks as the command finds them.
struct Tan3Case {
    const char* name;
    // Three points in a row, x, y and z each, in the order of the curves.
    double picks[9];
    double centre[3];
    double radius;
};

TEST(nk_crv_perp, CircleTangentToThreeCurves)
{
    NkStart();
    // The 3-4-5 triangle: its inscribed circle.
    NK_CURVE* tri[3] = {Seg(0, 0, 0, 4, 0, 0), Seg(0, 0, 0, 0, 3, 0), Seg(4, 0, 0, 0, 3, 0)};
    // Both axes and the circle of radius 2 about (10, 10): the circle in
    // the corner that touches it from outside.
    const double C[3] = {10, 10, 0}, Z[3] = {0, 0, 1};
    NK_SPLINE* round = nullptr;
    ASSERT_EQ(nk_circle(C, 2, Z, &round), 0);
    NK_CURVE* axes[2] = {Seg(-1, 0, 0, 20, 0, 0), Seg(0, -1, 0, 0, 20, 0)};
    // A circle of radius r touching both axes has its centre at (r, r). Touching the round one
    // from outside needs sqrt(2) * (10 - r) = r + 2, which solves to about 5.03.
    const double r2 = (10 * std::sqrt(2.0) - 2) / (1 + std::sqrt(2.0));
    // The inscribed circle of the 3-4-5 triangle has radius (3 + 4 - 5) / 2 = 1. The picks lie on
    // the curves but a little off the tangent points, so that the solver has something to correct.
    const Tan3Case cases[] = {
        {"incircle", {1.2, 0, 0, 0, 1.3, 0, 1.5, 1.875, 0}, {1, 1, 0}, 1},
        {"corner and circle", {5, 0, 0, 0, 5, 0, 8.6, 8.6, 0}, {r2, r2, 0}, r2},
    };
    // Untyped pointers, because the second set mixes curves with a bare spline.
    void* obs[2][3] = {{tri[0], tri[1], tri[2]}, {axes[0], axes[1], round}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(cases[k].name);
        const double* pk = cases[k].picks;
        double t[3];
        for (int i = 0; i < 3; ++i)
            ASSERT_GE(nk_crv_pt_param(obs[k][i], pk + 3 * i, 0, &t[i]), 0);
        double start[7] = {0, 0, 0, 1, 0, 0, -1};
        double radius = 0, centre[3];
        ASSERT_EQ(nk_cir_tan3_crv(obs[k][0], &t[0], obs[k][1], &t[1], obs[k][2], &t[2], start,
                                  &radius, centre),
                  0);
        ExpectPt(centre, cases[k].centre[0], cases[k].centre[1], cases[k].centre[2], 1e-9);
        EXPECT_NEAR(radius, cases[k].radius, 1e-9);
        // Each tangent point lies one radius from the centre.
        for (int i = 0; i < 3; ++i) {
            double P[3] = {0, 0, 0};
            nk_eval1_0(t[i], obs[k][i], P);
            EXPECT_NEAR(nk_v_dist(P, centre, 3), radius, 1e-9);
        }
    }
    // Tests the closed form for r2 itself rather than the solver: the centres must be the sum of
    // the radii apart.
    EXPECT_NEAR(nk_v_dist(C, cases[1].centre, 3), r2 + 2, 1e-12);

    // Three parallel lines have no tangent circle; the outputs stay.
    NK_CURVE* par[3] = {Seg(0, 0, 0, 9, 0, 0), Seg(0, 1, 0, 9, 1, 0), Seg(0, 3, 0, 9, 3, 0)};
    double t[3] = {1, 2, 3}, start[7] = {0, 0, 0, 1, 0, 0, 1}, radius = -1, centre[3] = {7, 7, 7};
    EXPECT_NE(nk_cir_tan3_crv(par[0], &t[0], par[1], &t[1], par[2], &t[2], start, &radius, centre),
              0);
    EXPECT_EQ(radius, -1);
    EXPECT_EQ(t[0], 1);
    // Differs from the start above in its last entry, and a 0 there is refused.
    double zero[7] = {0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(nk_cir_tan3_crv(tri[0], &t[0], tri[1], &t[1], tri[2], &t[2], zero, &radius, centre),
              -1);
    EXPECT_EQ(nk_cir_tan3_crv(tri[0], &t[0], nullptr, &t[1], tri[2], &t[2], start, &radius, centre),
              -1);
    // c is a copy of each pointer, so the arrays still hold the old addresses after this loop and
    // must not be used again.
    for (NK_CURVE* c : {tri[0], tri[1], tri[2], axes[0], axes[1], par[0], par[1], par[2]})
        nk_free((void**)&c);
    nk_free((void**)&round);
}

}  // namespace nk_crv_perp_test
