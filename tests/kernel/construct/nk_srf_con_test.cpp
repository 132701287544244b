// Elementary surfaces: plane and bilinear patches, cylinder, cone, sphere,
// torus and thick tube, checked by their domains, types and by points
// evaluated on them against the exact shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_srf_con_test {

namespace {
// Returns the parameter box as {u start, v start, u end, v end}, so d[0] and d[2] bound u while
// d[1] and d[3] bound v. The tests index it in that order: the 2 by 3 plane gives {0, 0, 2, 3}.
std::vector<double> Domain(NK_SURFACE* s)
{
    double d[4];
    EXPECT_EQ(nk_domain(s, d), 0);
    return {d[0], d[1], d[2], d[3]};
}

// Calls check(P) at a 7 x 7 grid of the domain.
template <class Fn>
void EachPoint(NK_SURFACE* s, Fn check)
{
    const std::vector<double> d = Domain(s);
    // Steps 0 and 6 land on the ends of the domain, so seams and poles are evaluated as well as
    // interior points.
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            const double u = d[0] + (d[2] - d[0]) * i / 6.0, v = d[1] + (d[3] - d[1]) * j / 6.0;
            double P[3];
            // ASSERT needs a void function and leaves only this helper; the calling test carries
            // on.
            ASSERT_GE(nk_eval2_0(u, v, s, P), 0);
            check(P, u, v);
        }
}
}  // namespace

TEST(nk_srf_con, PlaneAndBilinearPatches)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {2, 0, 0}, Y[3] = {0, 3, 0};
    NK_SURFACE* s = nk_srf_pln_3pt(O, X, Y);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->stype, 1);
    EXPECT_EQ(Domain(s), (std::vector<double>{0, 0, 2, 3}));
    double P[3];
    ASSERT_GE(nk_eval2_0(2, 3, s, P), 0);
    EXPECT_EQ(std::vector<double>(P, P + 3), (std::vector<double>{2, 3, 0}));
    EXPECT_EQ(std::vector<double>(s->box->max, s->box->max + 3), (std::vector<double>{2, 3, 0}));
    nk_free_srf(&s);

    // Corners run round the patch, so P[2] lies opposite P[0]. Swapping the last two makes two
    // sides cross, and no surface is expected.
    struct Case {
        double P[4][3];
        bool made;
        int stype;
    } cases[] = {
        {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, true, 21},  // rectangle
        {{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}}, false, 0},  // bow-tie
        {{{0, 0, 0}, {2, 0, 0}, {2, 1, 1}, {0, 1, 0}}, true, 0},   // twisted
    };
    for (const Case& c : cases) {
        s = nk_srf_4pt(c.P[0], c.P[1], c.P[2], c.P[3]);
        ASSERT_EQ(s != nullptr, c.made);
        if (!s)
            continue;
        EXPECT_EQ(s->stype, c.stype);
        const std::vector<double> d = Domain(s);
        // The longer of each pair of opposite sides.
        EXPECT_NEAR(d[2], c.stype ? 2.0 : std::sqrt(5.0), 1e-15);
        // For the twisted patch the u sides measure 2 and sqrt(4 + 1), the v sides 1 and sqrt(1 +
        // 1), hence sqrt(5) by sqrt(2).
        EXPECT_NEAR(d[3], c.stype ? 1.0 : std::sqrt(2.0), 1e-15);
        // The far end of both parameters must give the third corner exactly, which pins the corner
        // order.
        ASSERT_GE(nk_eval2_0(d[2], d[3], s, P), 0);
        EXPECT_EQ(std::vector<double>(P, P + 3), std::vector<double>(c.P[2], c.P[2] + 3));
        nk_free_srf(&s);
    }
    EXPECT_EQ(nk_srf_4pt(O, X, nullptr, Y), nullptr);
    // A triangle given as four corners: one side collapses, a pole.
    s = nk_srf_4pt(O, X, Y, O);
    ASSERT_NE(s, nullptr);
    // First and last corners coincide, so the side at u start shrinks to a point. Pole flags read
    // 1 for the start, 2 for the end and 3 for both.
    EXPECT_EQ(s->poleu, 1);
    nk_free_srf(&s);
}

TEST(nk_srf_con, CylinderAndCone)
{
    NkStart();
    const double A[3] = {1, 2, 3}, B[3] = {1, 2, 7};
    int code = 9;
    // Equal end points leave the axis without a direction.
    EXPECT_EQ(nk_srf_cyl(A, A, 1.0, &code), nullptr);
    EXPECT_EQ(nk_srf_cone(A, A, 1.0, 2.0, &code), nullptr);

    NK_SURFACE* s = nk_srf_cyl(A, B, 0.5, &code);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(s->stype, 2);
    EXPECT_EQ(s->formu, 1);  // u runs round the axis
    EachPoint(s, [&](const double* P, double, double) {
        EXPECT_NEAR(std::hypot(P[0] - 1, P[1] - 2), 0.5, 1e-12);
    });
    nk_free_srf(&s);

    s = nk_srf_cone(A, B, 1.0, 0.0, &code);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->stype, 3);
    EXPECT_EQ(s->polev, 2);  // the apex
    EachPoint(s, [&](const double* P, double, double) {
        // The radius falls linearly from 1 at z = 3 to 0 at z = 7; at z = 5 it is (7 - 5) / 4 =
        // 0.5.
        EXPECT_NEAR(std::hypot(P[0] - 1, P[1] - 2), (7 - P[2]) / 4, 1e-12);
    });
    nk_free_srf(&s);
}

TEST(nk_srf_con, Sphere)
{
    NkStart();
    const double C[3] = {1, -1, 2};
    // Both ranges grow with the radius, and v, running pole to pole, spans half of what u does for
    // the full turn.
    struct Case {
        double R, udom, vdom;
    } cases[] = {{1, 6.1229349178414365, 3.0614674589207183},
                 {2, 12.245869835682873, 6.1229349178414365}};
    for (const Case& c : cases) {
        // Starting from a value other than 0 shows that the call itself reports success.
        int code = 9;
        NK_SURFACE* s = nk_srf_sphere(C, c.R, &code);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(s->stype, 4);
        const std::vector<double> d = Domain(s);
        EXPECT_NEAR(d[0], 0.0, 1e-12);
        EXPECT_NEAR(d[2], c.udom, 1e-12);
        EXPECT_NEAR(d[3] - d[1], c.vdom, 1e-12);
        EXPECT_EQ(s->formu, 1);
        EXPECT_EQ(s->polev, 3);
        EachPoint(s, [&](const double* P, double, double) {
            EXPECT_NEAR(nk_v_dist(P, C, 3), c.R, 1e-12);
        });
        nk_free_srf(&s);
    }
    int code = 0;
    // A radius this small counts as zero.
    EXPECT_EQ(nk_srf_sphere(C, 1e-17, &code), nullptr);
    EXPECT_EQ(code, 1);
}

TEST(nk_srf_con, Torus)
{
    NkStart();
    const double C[3] = {0, 0, 1};
    double N[3] = {0, 0, 5};
    int code = 9;
    NK_SURFACE* s = nk_srf_torus(C, N, 2.0, 0.2, &code);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(N[2], 1.0);  // made unit in place
    EXPECT_EQ(s->stype, 5);
    EXPECT_EQ(s->formu, 1);
    EXPECT_EQ(s->poleu, 0);
    EXPECT_EQ(s->polev, 0);
    EachPoint(s, [&](const double* P, double, double) {
        // Distance from the centre circle of radius 2 at height 1: the point (2.2, 0, 1) gives
        // hypot(0.2, 0) = 0.2.
        EXPECT_NEAR(std::hypot(std::hypot(P[0], P[1]) - 2.0, P[2] - 1.0), 0.2, 1e-12);
    });
    nk_free_srf(&s);
    double Z0[3] = {0, 0, 0};
    // A zero normal cannot be made unit and reports 2, while a zero tube radius below reports 1.
    EXPECT_EQ(nk_srf_torus(C, Z0, 2.0, 0.2, &code), nullptr);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(nk_srf_torus(C, N, 2.0, 0.0, &code), nullptr);
    EXPECT_EQ(code, 1);
}

// Each profile type revolves into a closed polyline tube between A and B:
// every point lies within the wall's radii and between the end planes.
TEST(nk_srf_con, Tube)
{
    NkStart();
    const double A[3] = {0, 0, 4}, B[3] = {0, 0, 0};
    const double a = 1.0, b = 0.5;
    // With a = 1 and b = 0.5 the wall reaches out to 1.5. Types 1 and 2 may come in to 0.005 from
    // the axis, and type 2 may rise past A to z = 4.5.
    struct Case {
        int type;
        double rmin, zmin, zmax;
    } cases[] = {{0, a, 0, 4}, {1, 0.01 * b, 0, 4}, {2, 0.01 * b, 0, 4 + b}};
    for (const Case& c : cases) {
        int code = 9;
        NK_SURFACE* s = nk_srf_tube(A, B, a, b, c.type, 0.0, &code);
        ASSERT_NE(s, nullptr) << c.type;
        EXPECT_EQ(code, 0);
        EXPECT_EQ(s->stype, 6);
        EXPECT_EQ(s->formu, 1);
        // The profile closes on itself too, so both directions are closed.
        EXPECT_EQ(s->formv, 1);
        EachPoint(s, [&](const double* P, double, double) {
            const double r = std::hypot(P[0], P[1]);
            EXPECT_GE(r, c.rmin - 1e-12);
            EXPECT_LE(r, a + b + 1e-12);
            EXPECT_GE(P[2], c.zmin - 1e-12);
            EXPECT_LE(P[2], c.zmax + 1e-12);
        });
        nk_free_srf(&s);
    }
    int code = 0;
    EXPECT_EQ(nk_srf_tube(A, B, a, b, 3, 0.0, &code), nullptr);
    EXPECT_EQ(nk_srf_tube(A, B, 0.0, b, 0, 0.0, &code), nullptr);
    EXPECT_EQ(code, 1);
    // Coincident ends report 2, apart from the 1 given for a zero radius.
    EXPECT_EQ(nk_srf_tube(A, A, a, b, 0, 0.0, &code), nullptr);
    EXPECT_EQ(code, 2);
}

}  // namespace nk_srf_con_test
