// How analytic surfaces meet: cylinder pairs by axis distance, nested
// spheres, circle classes on a sphere, and a sphere touching a cylinder.
#include "tests/kernel/nk_xana_fixture.h"

#include <cmath>

namespace nk_ana_rel_test {

using namespace zkxana;

namespace {
TolInit tol_init;

// Callers read a shape member such as cyl or sph straight from the result, and the error code is
// dropped, so pass only a surface that really has the shape being asked for. The tests never free
// the record and read it only while its surface is still alive.
const NK_SRF_ANA* Ana(NK_SURFACE* s)
{
    int err = 0;
    return nk_srf_ana_get(s, &err);
}
}  // namespace

TEST(nk_cyl_cyl_rel, ByAxisDistance)
{
    NK_SURFACE* A = Cyl({0, 0, 0}, {0, 0, 2}, 1);
    // The parallel cases compare the axis distance d with the sum and difference of the radii.
    // With A's radius 1, d = 2 = 1 + 1 gives 4, d = 1.9 falls between 0 and 2 and gives 5, d = 2.5
    // exceeds the sum and gives 0, and d = 0.5 = 1 - 0.5 gives 3.
    const struct {
        Pt a, b;
        double r;
        int code;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 3}, 1, 6},     // the same axis and radius, overlapping
        {{2, 0, 0}, {2, 0, 2}, 1, 4},     // touching outside along x = 1 (same senses)
        {{1.9, 0, 0}, {1.9, 0, 2}, 1, 5}, // two lines
        {{2.5, 0, 0}, {2.5, 0, 2}, 1, 0}, // apart
        {{0.5, 0, 0}, {0.5, 0, 2}, 0.5, 3},  // touching inside along x = 1
        {{-2, 0, 1}, {2, 0, 1}, 0.5, 1},  // crossing axes, cutting
    };
    for (const auto& c : cases) {
        NK_SURFACE* B = Cyl(c.a, c.b, c.r);
        double P[3], P2[3], R[3], S[3], S2[3], R2[3], T[3], m = 0;
        const int code = nk_cyl_cyl_rel(A, B, &Ana(A)->cyl, &Ana(B)->cyl, 1e-6, P, P2, R, S, S2,
                                        R2, T, &m);
        EXPECT_EQ(code, c.code) << c.a[0] << " " << c.r;
        // Both kinds of touching share one check because the contact line is x = 1 either way: 2 -
        // 1 from outside, 0.5 + 0.5 from inside.
        if (code == 3 || code == 4) {
            EXPECT_NEAR(P[0], 1, 1e-12);
            EXPECT_NEAR(P[1], 0, 1e-12);
        }
        if (code == 5) {  // the two lines run opposite ways
            EXPECT_NEAR(std::fabs(P[1]), std::fabs(S[1]), 1e-12);
            // A tolerance of 0 demands exact negation, not just opposite signs.
            EXPECT_NEAR(R[2], -R2[2], 0);
        }
        nk_free_srf(&B);
    }
    nk_free_srf(&A);
}

TEST(nk_sph_sph_rel, NestedTouchingAndClasses)
{
    NK_SURFACE* A = Sphere({0, 0, 0}, 2);
    // The centres are 1 apart, which equals 2 - 1, so B touches A from inside at (2, 0, 0).
    NK_SURFACE* B = Sphere({1, 0, 0}, 1);
    double m, P[3], D[3], r;
    int ca, cb;
    EXPECT_EQ(nk_sph_sph_rel(A, B, &Ana(A)->sph, &Ana(B)->sph, 1e-6, &m, P, D, &r, &ca, &cb), 2);
    ExpectPt({P[0], P[1], P[2]}, {2, 0, 0});
    // Equal spheres on the pole axis: a latitude circle on both.
    const double* ax = Ana(A)->sph.A;
    // The centre is placed along the axis read from A's record, so the test does not depend on
    // which way the poles point. With both radii 2 and the centres 2 apart, the circle lies 1 from
    // each centre and has radius sqrt(4 - 1) = sqrt(3).
    NK_SURFACE* C = Sphere({ax[0] * 2, ax[1] * 2, ax[2] * 2}, 2);
    EXPECT_EQ(nk_sph_sph_rel(A, C, &Ana(A)->sph, &Ana(C)->sph, 1e-6, &m, P, D, &r, &ca, &cb), 5);
    EXPECT_NEAR(r, std::sqrt(3.0), 1e-12);
    EXPECT_EQ(ca, 2);
    EXPECT_EQ(cb, 2);
    // A circle whose plane holds the pole axis through the centre: a meridian.
    double n[3], z[3], y[3];
    // The frame supplies n square to the pole axis. A plane through the centre with normal n
    // therefore contains that axis, and the circle has the sphere's full radius, 2.
    nk_v_frame(ax, z, n, y);
    EXPECT_EQ(nk_sph_circ_class(A, &Ana(A)->sph, Ana(A)->sph.C, n, 2, 1e-6, nk_tol.sin_ang), 3);
    nk_free_srf(&A);
    nk_free_srf(&B);
    nk_free_srf(&C);
}

TEST(nk_cyl_sph_rel, TouchingAndCentred)
{
    NK_SURFACE* C = Cyl({0, 0, 0}, {0, 0, 2}, 1);
    // The centre is 1.5 from the cylinder's axis, the sum of the radii 1 + 0.5. The contact lies 1
    // from the axis towards the sphere.
    NK_SURFACE* S = Sphere({1.5, 0, 1}, 0.5);  // outside, touching at (1, 0, 1)
    double P[3], Q[3], T[3];
    EXPECT_EQ(nk_cyl_sph_rel(C, S, &Ana(C)->cyl, &Ana(S)->sph, 1e-6, P, Q, T), 2);
    ExpectPt({T[0], T[1], T[2]}, {1, 0, 1});
    NK_SURFACE* U = Sphere({0, 0, 1}, 0.5);  // inside, apart
    EXPECT_EQ(nk_cyl_sph_rel(C, U, &Ana(C)->cyl, &Ana(U)->sph, 1e-6, P, Q, T), 0);
    nk_free_srf(&C);
    nk_free_srf(&S);
    nk_free_srf(&U);
}

TEST(nk_pln_pln_rel, LineParallelAndCoincident)
{
    NK_SURFACE* A = Square({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // The first case swaps the two directions, which reverses the normal, so coincidence must not
    // depend on the sense. In the last, z = 9 + x meets z = 0 only at x = -9: the unbounded planes
    // cross there, but the answer is still 0.
    const struct {
        Pt O, X, Y;
        int code;
        const char* what;
    } cases[] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 2, "the same plane, turned"},
        {{0, 0, 1e-3}, {1, 0, 0}, {0, 1, 0}, 0, "parallel, apart"},
        {{0, 0, 0.01}, {1, 0, 0.001}, {0, 1, 0}, 0, "tilted below the angle tolerance"},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, "x = 1"},
        {{0, 0, 9}, {0, 1, 0}, {1, 0, 1}, 0, "crossing only beyond the patches"},
    };
    for (const auto& c : cases) {
        NK_SURFACE* B = Square(c.O, c.X, c.Y);
        double P[3], D[3], m = -1;
        int err = 0;
        EXPECT_EQ(nk_pln_pln_rel(A, B, 1e-6, P, D, &m, &err), c.code) << c.what;
        // Finding no crossing is an ordinary result, so err stays 0 for code 0 too.
        EXPECT_EQ(err, 0);
        // P may lie anywhere along the line and D may point either way, so P[1] is not checked and
        // D[1] is compared by size alone.
        if (c.code == 1) {  // the line x = 1 in z = 0
            EXPECT_NEAR(P[0], 1, 1e-12);
            EXPECT_NEAR(P[2], 0, 1e-12);
            EXPECT_NEAR(std::fabs(D[1]), 1, 1e-12);
        }
        nk_free_srf(&B);
    }
    nk_free_srf(&A);
}

TEST(nk_pln_cyl_rel, CircleAndTangentLine)
{
    NK_SURFACE* C = Cyl({0, 0, 0}, {0, 0, 2}, 1);
    // The tilted plane z = 1 + 0.5x stays between z = 0.5 and 1.5 on the unit cylinder, within its
    // height of 0 to 2, and crosses the axis at T. The plane z = 5 misses because it is above the
    // top, y = 3 because it is farther out than the radius.
    const struct {
        NK_SURFACE* pl;
        int code;
        Pt T, P, Q;
    } cases[] = {
        {Square({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 2, {0, 0, 1}, {}, {}},
        {Square({0, 1, 0}, {0, 0, 1}, {1, 0, 0}), 3, {}, {0, 1, 0}, {0, 1, 2}},  // normal +y
        {Square({0, 0, 1}, {1, 0, 0.5}, {0, 1, 0}), 1, {0, 0, 1}, {}, {}},
        {Square({0, 0, 5}, {1, 0, 0}, {0, 1, 0}), 0, {}, {}, {}},
        {Square({0, 3, 0}, {0, 0, 1}, {1, 0, 0}), 0, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // The table entries are const, and nk_free_srf needs the address of a modifiable pointer.
        NK_SURFACE* pl = c.pl;
        double P[3], Q[3], R[3], S[3], P2[3], R2[3], T[3];
        const int code = nk_pln_cyl_rel(pl, C, &Ana(pl)->pln, &Ana(C)->cyl, 1e-6, P, Q, R, S, P2,
                                        R2, T);
        EXPECT_EQ(code, c.code);
        if (code == 1 || code == 2)
            ExpectPt({T[0], T[1], T[2]}, c.T);
        if (code == 3) {
            ExpectPt({P[0], P[1], P[2]}, c.P);
            ExpectPt({Q[0], Q[1], Q[2]}, c.Q);
        }
        nk_free_srf(&pl);
    }
    // A plane parallel to the axis through it: two lines running opposite ways.
    NK_SURFACE* pl = Square({0, 0.5, 0}, {0, 0, 1}, {1, 0, 0});
    double P[3], Q[3], R[3], S[3], P2[3], R2[3], T[3];
    EXPECT_EQ(nk_pln_cyl_rel(pl, C, &Ana(pl)->pln, &Ana(C)->cyl, 1e-6, P, Q, R, S, P2, R2, T), 5);
    // At y = 0.5 the unit circle gives x = +-sqrt(1 - 0.25). Either line may come first, hence the
    // absolute value.
    EXPECT_NEAR(std::fabs(P[0]), std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(P[1], 0.5, 1e-12);
    EXPECT_NEAR(R[2], -R2[2], 0);
    nk_free_srf(&pl);
    nk_free_srf(&C);
}

TEST(nk_pln_cne_rel, ApexParabolaAndLines)
{
    NK_SURFACE* K = Cone({0, 0, 0}, {0, 0, 1}, 0, 1);
    // The cone's radius equals z up to z = 1, so its generators have slope 1. The plane's slope
    // against them picks the conic: 0.2 gives an ellipse, exactly 1 a parabola, and a plane
    // parallel to the axis a hyperbola. T is where the plane meets the axis, so x = z - 0.5 gives
    // (0, 0, 0.5).
    const struct {
        NK_SURFACE* pl;
        int code;
        Pt T;
        const char* what;
    } cases[] = {
        {Square({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 8, {0, 0, 0}, "z = 0 through the apex"},
        {Pln3({-0.5, 0, 0}, {-0.5, 1, 0}, {0.5, 0, 1}), 3, {0, 0, 0.5}, "x = z - 0.5: parabola"},
        {Square({0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}), 2, {0, 0, 0.5}, "z = 0.5: circle"},
        {Square({0, 0, 0.5}, {1, 0, 0.2}, {0, 1, 0}), 1, {0, 0, 0.5}, "tilted a little: ellipse"},
        {Square({0.2, 0, 0.5}, {0, 1, 0}, {0, 0, 1}), 4, {}, "x = 0.2: hyperbola"},
        {Square({0, 0, 3}, {1, 0, 0}, {0, 1, 0}), 0, {}, "z = 3: apart"},
    };
    for (const auto& c : cases) {
        NK_SURFACE* pl = c.pl;
        double P[3], Q[3], R[3], S[3], P2[3], R2[3], T[3];
        const int code = nk_pln_cne_rel(pl, K, &Ana(pl)->pln, &Ana(K)->cne, 1e-6, P, Q, R, S, P2,
                                        R2, T);
        EXPECT_EQ(code, c.code) << c.what;
        // The plane x = 0.2 never meets the axis, so it has no T to compare. A wrong code also
        // skips the check, since EXPECT_EQ lets the test run on.
        if (code == c.code && code != 4 && code != 0)
            ExpectPt({T[0], T[1], T[2]}, c.T, 1e-12);
        nk_free_srf(&pl);
    }
    // The plane y = 0 holds the axis: two generators through the apex.
    NK_SURFACE* pl = Square({0, 0, 0.5}, {1, 0, 0}, {0, 0, 1});
    double P[3], Q[3], R[3], S[3], P2[3], R2[3], T[3];
    EXPECT_EQ(nk_pln_cne_rel(pl, K, &Ana(pl)->pln, &Ana(K)->cne, 1e-6, P, Q, R, S, P2, R2, T), 7);
    // The generators in y = 0 run at 45 degrees to the axis, so each component of a unit direction
    // is sqrt(0.5) in size.
    EXPECT_NEAR(std::fabs(R[0]), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(std::fabs(R2[2]), std::sqrt(0.5), 1e-12);
    nk_free_srf(&pl);
    nk_free_srf(&K);
}

TEST(nk_cyl_cyl_rel, DefiningPointsOfTheLineCases)
{
    NK_SURFACE* A = Cyl({0, 0, 0}, {0, 0, 2}, 1);
    NK_SURFACE* B = Cyl({2, 0, 0}, {2, 0, 2}, 1);
    NK_SURFACE* C = Cyl({1.9, 0, 0}, {1.9, 0, 2}, 1);
    double P[3], P2[3], R[3], S[3], S2[3], R2[3], T[3], m = -1;
    // ASSERT stops the test on a wrong code, before the points belonging to that case are read.
    ASSERT_EQ(nk_cyl_cyl_rel(A, B, &Ana(A)->cyl, &Ana(B)->cyl, 1e-6, P, P2, R, S, S2, R2, T, &m),
              4);
    ExpectPt({P[0], P[1], P[2]}, {1, 0, 0});
    ExpectPt({P2[0], P2[1], P2[2]}, {1, 0, 2});
    ASSERT_EQ(nk_cyl_cyl_rel(A, C, &Ana(A)->cyl, &Ana(C)->cyl, 1e-6, P, P2, R, S, S2, R2, T, &m),
              5);
    // Equal radii put both lines midway between the axes, at x = 1.9 / 2 = 0.95, and so y =
    // +-sqrt(1 - 0.9025).
    const double k = std::sqrt(0.0975);  // 0.3122499
    EXPECT_NEAR(P[0], 0.95, 1e-12);
    EXPECT_NEAR(S[0], 0.95, 1e-12);
    EXPECT_NEAR(std::fabs(P[1]), k, 1e-12);
    EXPECT_NEAR(P[1], -S[1], 1e-12);
    ASSERT_EQ(nk_cyl_cyl_rel(A, A, &Ana(A)->cyl, &Ana(A)->cyl, 1e-6, P, P2, R, S, S2, R2, T, &m),
              6);
    EXPECT_EQ(m, 0);
    for (NK_SURFACE* s : {A, B, C})
        nk_free_srf(&s);
}

TEST(nk_pln_sph_rel, CircleClassesAndTouching)
{
    NK_SURFACE* S = Sphere({0, 0, 0}, 1);
    const double* ax = Ana(S)->sph.A;
    double x[3], y[3], z[3];
    nk_v_frame(ax, z, x, y);  // x, y square to the pole axis
    // S is a unit sphere at the origin, so s is also the plane's distance from the centre: s = 0.6
    // leaves a circle of radius sqrt(1 - 0.36) = 0.8.
    auto along = [&](double s) { return Pt{s * ax[0], s * ax[1], s * ax[2]}; };
    const Pt X{x[0], x[1], x[2]}, Y{y[0], y[1], y[2]}, A{ax[0], ax[1], ax[2]};
    const struct {
        NK_SURFACE* pl;
        int code;
        Pt P;
        double radius;
    } cases[] = {
        {Square(along(0.6), X, Y), 2, along(0.6), 0.8},  // a latitude circle
        {Square({0, 0, 0}, A, X), 3, {0, 0, 0}, 1},       // holds the pole axis: meridian
        {Square(along(1), X, Y), 4, along(1), 0},         // touching at the pole
        {Square(along(1.5), X, Y), 0, along(1.5), 0},
    };
    for (const auto& c : cases) {
        double P[3], r = -1;
        EXPECT_EQ(nk_pln_sph_rel(c.pl, S, &Ana(c.pl)->pln, &Ana(S)->sph, 1e-6, P, &r), c.code);
        // P is checked even for code 0: it is the foot of the centre on the plane, here 1.5 along
        // the axis. The radius must then be 0, although 1 - 1.5 * 1.5 is negative. Starting r at
        // -1 shows that it was written.
        ExpectPt({P[0], P[1], P[2]}, c.P);
        EXPECT_NEAR(r, c.radius, 1e-12);
        NK_SURFACE* pl = c.pl;
        nk_free_srf(&pl);
    }
    // Two unit spheres a radius apart: the circle between them.
    NK_SURFACE* T = Sphere({1, 0, 0}, 1);
    double m, P[3], D[3], r;
    int ca, cb;
    EXPECT_EQ(nk_sph_sph_rel(S, T, &Ana(S)->sph, &Ana(T)->sph, 1e-6, &m, P, D, &r, &ca, &cb), 5);
    ExpectPt({P[0], P[1], P[2]}, {0.5, 0, 0});
    EXPECT_NEAR(r, std::sqrt(0.75), 1e-12);
    nk_free_srf(&S);
    nk_free_srf(&T);
}

// Coaxial cylinders whose radii differ by more than the caller's tolerance
// but less than the contact width: nothing, and no division by the zero
// axis distance.
TEST(nk_cyl_cyl_rel, CoaxialWithinTheContactWidth)
{
    NK_SURFACE* A = Cyl({0, 0, 0}, {0, 0, 2}, 1);
    // The radii differ by 5e-7, above the 1e-7 passed below, so the cylinders do not count as the
    // same surface.
    NK_SURFACE* B = Cyl({0, 0, 0.5}, {0, 0, 3}, 1 + 5e-7);
    // Zeroed outputs keep the finiteness check meaningful even if the call returns 0 without
    // writing them.
    double P[3] = {}, P2[3] = {}, R[3] = {}, S[3] = {}, S2[3] = {}, R2[3] = {}, T[3] = {}, m = 0;
    EXPECT_EQ(nk_cyl_cyl_rel(A, B, &Ana(A)->cyl, &Ana(B)->cyl, 1e-7, P, P2, R, S, S2, R2, T, &m),
              0);
    for (double x : {P[0], P[1], P[2], P2[0], P2[1], P2[2]})
        EXPECT_TRUE(std::isfinite(x));
    nk_free_srf(&A);
    nk_free_srf(&B);
}

}  // namespace nk_ana_rel_test
