// Boxes whose faces lie on each other, exactly or moved a little either way:
// the union, intersection and difference complete without error, and every
// shell they answer is closed, checks out and has the volume of the exact
// solid (below the distance tolerance, that of the position where the faces
// meet, within the move times the contact area).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "gi/gi.h"
#include "tests/kernel/nk_loop_fixture.h"
#include "kernel/boolean/nk_boolean.h"
#include "src/nk/nkapi.h"
#include "tests/support/bool_families_profiles.h"
#include "tests/support/bool_table.h"

namespace nk_sh_coinc_test {

namespace {

// Union (op 0), intersection (1) or difference (2) of A and B.
NK_SHELL* Boolean(int op, NK_SHELL* A, NK_SHELL* B, double tol, int* err)
{
    return op == 0   ? nk_sh_union(A, B, tol, err)
           : op == 1 ? nk_sh_isect(A, B, tol, err)
                     : nk_sh_diff(A, B, tol, err);
}

NK_SHELL* Box(double x0, double y0, double z0, double sx, double sy, double sz)
{
    const double P[3] = {x0, y0, z0}, S[3] = {sx, sy, sz};
    return nk_sh_box_solid(P, S);
}

// The sphere of one face about the origin: its seam in the plane y = 0.
NK_SHELL* PolarSphere()
{
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* s = nk_srf_sphere(C, 1, &code);
    return s ? nk_srf_to_sh(&s) : nullptr;
}

double VolumeOf(NK_SHELL* sh)
{
    NK_PART part = {};
    part.rec = NK_PART_ID;
    part.next = part.prev = &part;
    part.oshell = sh;
    double c[3], v = 0, cerr = 0, verr = 0;
    EXPECT_NE(GI_VolumeCentroid(&part, 1e-8, c, &v, &cerr, &verr), 2);
    return v;
}

// B against the unit box A moved by d; the volumes of the union,
// intersection and difference at d.
struct Family {
    const char* name;
    bool overlapping;  // at every d
    NK_SHELL* (*make)(double d);
    void (*volumes)(double d, double* v);
};

const Family kFamilies[] = {
    {"sharing a whole face", false, [](double d) { return Box(1 + d, 0, 0, 1, 1, 1); },
     [](double d, double* v) {
         const double o = d < 0 ? -d : 0;
         v[0] = 2 - o, v[1] = o, v[2] = 1 - o;
     }},
    {"on part of a face", false, [](double d) { return Box(1 + d, 0.25, 0.25, 1, 0.5, 0.5); },
     [](double d, double* v) {
         const double o = d < 0 ? -0.25 * d : 0;
         v[0] = 1.25 - o, v[1] = o, v[2] = 1 - o;
     }},
    {"sharing an edge", false, [](double d) { return Box(1 + d, 1 + d, 0, 1, 1, 1); },
     [](double d, double* v) {
         const double o = d < 0 ? d * d : 0;
         v[0] = 2 - o, v[1] = o, v[2] = 1 - o;
     }},
    {"sharing a corner", false, [](double d) { return Box(1 + d, 1 + d, 1 + d, 1, 1, 1); },
     [](double d, double* v) {
         const double o = d < 0 ? -d * d * d : 0;
         v[0] = 2 - o, v[1] = o, v[2] = 1 - o;
     }},
    {"equal", true, [](double d) { return Box(d, 0, 0, 1, 1, 1); },
     [](double d, double* v) {
         const double o = std::fabs(d);
         v[0] = 1 + o, v[1] = 1 - o, v[2] = o;
     }},
    {"half overlapping, four sides in common planes", true,
     [](double d) { return Box(0.5 + d, 0, 0, 1, 1, 1); },
     [](double d, double* v) { v[0] = 1.5 + d, v[1] = 0.5 - d, v[2] = 0.5 + d; }},
};

}  // namespace

TEST(nk_sh_coinc, BoxesOnEachOtherExactlyOrMovedALittle)
{
    NkStart();
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    const double offsets[] = {0, -1e-5, -1e-7, -1e-9, 1e-9, 1e-7, 1e-5};
    for (const Family& f : kFamilies)
        for (double d : offsets)
            for (int op = 0; op < 3; ++op) {
                NK_SHELL* A = Box(0, 0, 0, 1, 1, 1);
                NK_SHELL* B = f.make(d);
                int err = 0;
                NK_SHELL* R = Boolean(op, A, B, tol, &err);
                EXPECT_EQ(err, 0) << f.name << " d " << d << " op " << op;
                double v[3];
                f.volumes(d, v);
                // Overlapping beyond the tolerance, every operation has a
                // shell to answer. Nearer, the answer may be that of the
                // exact position where it is nothing or an operand unchanged
                // (left to the caller: equal boxes' intersection and
                // difference, the others' touching).
                const bool near = std::fabs(d) < 1e-6;
                const bool shell = f.overlapping ? !(near && v[1] > 0.99 && op > 0) : d <= -1e-5;
                if (shell) {
                    EXPECT_NE(R, nullptr) << f.name << " d " << d << " op " << op;
                }
                if (R) {
                    EXPECT_EQ(nk_check(R), 0) << f.name << " d " << d << " op " << op;
                    EXPECT_EQ(R->outer, 1) << f.name << " d " << d << " op " << op;
                    const double slack = near ? std::fabs(d) : 1e-6 * v[op];
                    EXPECT_NEAR(VolumeOf(R), v[op], slack + 1e-12) << f.name << " d " << d << " op " << op;
                }
                nk_free((void**)&R);
                nk_free((void**)&A);
                nk_free((void**)&B);
            }
}

namespace {

NK_SHELL* Cylinder(double ax, double ay, double az, double bx, double by, double bz, double r)
{
    const double A[3] = {ax, ay, az}, B[3] = {bx, by, bz};
    void* ob = nullptr;
    return nk_cylinder(A, B, r, 1, &ob) == 0 ? (NK_SHELL*)ob : nullptr;
}

NK_SHELL* Cone(double ax, double ay, double az, double bx, double by, double bz, double r0,
               double r1)
{
    const double A[3] = {ax, ay, az}, B[3] = {bx, by, bz};
    void* ob = nullptr;
    return nk_cone(A, B, r0, r1, 1, &ob) == 0 ? (NK_SHELL*)ob : nullptr;
}

// The one-face torus about the axis through (x, y, z) along (ax, ay, az),
// radii R (of its spine) and r (of its tube).
NK_SHELL* Torus(double x, double y, double z, double ax, double ay, double az, double R, double r)
{
    const double C[3] = {x, y, z}, axis[3] = {ax, ay, az};
    NK_SURFACE* srf = nullptr;
    return nk_torus(C, axis, R - r, r, &srf) == 0 ? nk_srf_to_sh(&srf) : nullptr;
}

// The cone of base radius 0.5 and height 1 lying on its side on the top of
// [0,2]^3 with its apex at (0.2, 1, 2 + h), its axis tilted up from the
// face by the half-angle and tilt more.
NK_SHELL* LyingCone(double h, double tilt)
{
    const double a = std::atan(0.5) + tilt;
    return Cone(0.2 + std::cos(a), 1, 2 + h + std::sin(a), 0.2, 1, 2 + h, 0.5, 0);
}

}  // namespace

// Solids touching along a line or a circle, where an edge circle meets the
// other face with parallel normals or the face pair touches along a curve:
// a cylinder lying on a box's top face, cylinders touching from outside
// and from inside, a ball inscribed in a cone. Where they touch, exactly or
// within the tolerance, each surface keeps to its side of the other and no
// curve starts: nothing is cut. The union of solids touching from outside
// holds both as they are (one shell, both volumes); every other boolean
// completes with nothing to combine (NULL, err 0), the caller answers.
// Pressed in beyond the tolerance, they cut.
TEST(nk_sh_coinc, SolidsTouchingAlongALine)
{
    NkStart();
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    const double pi = std::acos(-1.0);
    // b(d): the second solid moved d away from the first (d >= 0); joined:
    // the union's volume when they touch from outside, else 0.
    const struct {
        const char* name;
        NK_SHELL* (*a)();
        NK_SHELL* (*b)(double d);
        double joined;
    } cases[] = {
        {"cylinder on a box", [] { return Box(0, 0, 0, 2, 2, 2); },
         [](double d) { return Cylinder(0.5, 1, 2.5 + d, 1.5, 1, 2.5 + d, 0.5); }, 8 + pi / 4},
        {"cylinders outside", [] { return Cylinder(0, 0, 0, 0, 0, 2, 1); },
         [](double d) { return Cylinder(1.5 + d, 0, 0.5, 1.5 + d, 0, 1.5, 0.5); },
         2 * pi + pi / 4},
        {"cylinder inside", [] { return Cylinder(0, 0, 0, 0, 0, 2, 1); },
         [](double d) { return Cylinder(0.5 - d, 0, 0.5, 0.5 - d, 0, 1.5, 0.5); }, 0},
        // The cone of radius z / 2 up to z = 4, the ball about (0, 0, 2)
        // touching it along the circle at height 1.6.
        {"ball inscribed in a cone", [] { return Cone(0, 0, 4, 0, 0, 0, 2, 0); },
         [](double d) {
             const double C[3] = {0, 0, 2};
             return nk_sh_sphere(C, 2 / std::sqrt(5.0) - d);
         },
         0},
    };
    for (const auto& c : cases)
        for (double d : {0.0, 1e-7, 1e-9})
            for (int op = 0; op < 3; ++op) {
                NK_SHELL* A = c.a();
                NK_SHELL* B = c.b(d);
                int err = 0;
                NK_SHELL* R = Boolean(op, A, B, tol, &err);
                EXPECT_EQ(err, 0) << c.name << " d " << d << " op " << op;
                if (op == 0 && c.joined > 0) {
                    ASSERT_NE(R, nullptr) << c.name << " d " << d;
                    EXPECT_EQ(nk_check(R), 0) << c.name << " d " << d;
                    EXPECT_EQ(R->outer, 1) << c.name << " d " << d;
                    EXPECT_NEAR(VolumeOf(R), c.joined, 1e-6 * c.joined) << c.name << " d " << d;
                } else {
                    EXPECT_EQ(R, nullptr) << c.name << " d " << d << " op " << op;
                }
                nk_free((void**)&R);
                nk_free((void**)&A);
                nk_free((void**)&B);
            }
}

// Tori about one axis, of size 0.01 to 100, turned about a slanted axis
// and moved 1.5 units from the origin, touching along a circle: side by
// side, stacked along the axis, and a thin tube inside a thick one.
// Traced, such a contact (its surfaces a few units of rounding apart after
// the turn) fell into a piece of the circle whose ends met nothing, and
// the union failed at the chain stage. Nothing is cut: the union of tori
// side by side or stacked holds both, every other boolean has nothing to
// combine (NULL, err 0). Their boundaries meet (nk_sh_meet), the thin
// tube's no longer once it is moved off the thick one's wall (the test
// that keeps such a difference from being answered as a cavity touching
// the outer wall).
TEST(nk_sh_coinc, CoaxialToriTouchingAlongACircle)
{
    NkStart();
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    const double pi = std::acos(-1.0);
    // Spine radius and tube radius of the second torus, its height along
    // the axis, and whether the two lie side by side (the union joins
    // them).
    const struct {
        double R, r, h;
        bool joined;
    } cases[] = {{1.6, 0.3, 0, true}, {1, 0.3, 0.6, true}, {1.2, 0.1, 0, false}};
    for (const double s : {0.01, 1.0, 100.0})
        for (const auto& c : cases)
            for (int op = 0; op < 4; ++op) {
                double M[16];
                booltable::PlacingMatrix({s, true}, M);
                const auto placed = [&](double h, double R, double r) {
                    NK_SHELL* T = Torus(0, 0, h, 0, 0, 1, R, r);
                    EXPECT_TRUE(T && nk_xform4(T, M) == 0);
                    return T;
                };
                NK_SHELL* A = placed(0, 1, 0.3);
                NK_SHELL* B = placed(c.h, c.R, c.r);
                ASSERT_TRUE(A && B);
                int err = 0;
                if (op == 3) {
                    EXPECT_EQ(nk_sh_meet(A, B, tol, &err), 1) << s << " R " << c.R;
                    EXPECT_EQ(err, 0);
                    nk_free((void**)&B);
                    if (!c.joined) {
                        B = placed(c.h, c.R - 0.01, c.r);
                        EXPECT_EQ(nk_sh_meet(A, B, tol, &err), 0) << s;
                        EXPECT_EQ(err, 0);
                    }
                    nk_free((void**)&A);
                    nk_free((void**)&B);
                    continue;
                }
                NK_SHELL* R = Boolean(op, A, B, tol, &err);
                EXPECT_EQ(err, 0) << s << " R " << c.R << " op " << op;
                if (op == 0 && c.joined) {
                    ASSERT_NE(R, nullptr) << s << " R " << c.R;
                    EXPECT_EQ(nk_check(R), 0) << s << " R " << c.R;
                    // The mass integration's accuracy is a length: at
                    // scale 100 the same relative accuracy takes long.
                    const double v = 2 * pi * pi * 0.09 * (1 + c.R) * s * s * s;
                    if (s <= 1) {
                        EXPECT_NEAR(VolumeOf(R), v, 1e-6 * v) << s << " R " << c.R;
                    }
                } else {
                    EXPECT_EQ(R, nullptr) << s << " R " << c.R << " op " << op;
                }
                nk_free((void**)&R);
                nk_free((void**)&A);
                nk_free((void**)&B);
            }
}

namespace {

// Cylinders of radius 1 (the second of radius 1 + d) and length 4 along x
// and along y, each turned about its axis by the given angle (which moves
// its seam), combined by union (op 0), intersection (1) or difference (2).
NK_SHELL* CrossingBoolean(int op, double turnA, double turnB, double d, int* err)
{
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    NK_SHELL* A = Cylinder(-2, 0, 0, 2, 0, 0, 1);
    NK_SHELL* B = Cylinder(0, -2, 0, 0, 2, 0, 1 + d);
    NK_SHELL* R = nullptr;
    if (A && B) {
        nk_ob_rotate_axis(A, O, Y, Z, X, turnA);
        nk_ob_rotate_axis(B, O, Z, X, Y, turnB);
        R = op == 0   ? nk_sh_union(A, B, tol, err)
            : op == 1 ? nk_sh_isect(A, B, tol, err)
                      : nk_sh_diff(A, B, tol, err);
    } else {
        *err = -1;
    }
    nk_free((void**)&A);
    nk_free((void**)&B);
    return R;
}

}  // namespace

// Their two intersection ellipses at d = 0 cross at (0, 0, 1) and (0, 0,
// -1), where the surfaces touch and four branches meet. Each cylinder
// turned about its axis puts its seam through a crossing point (both
// through the same one: the branches leave an edge crossing) or away from
// both. Every operation is one closed shell of the exact volume: the
// intersection 16/3, the union 8 pi - 16/3, the difference 4 pi - 16/3.
TEST(nk_sh_coinc, EqualCrossingCylindersWithTheirSeamsTurned)
{
    NkStart();
    const double pi = std::acos(-1.0), common = 16.0 / 3;
    const double volume[3] = {8 * pi - common, common, 4 * pi - common};
    // Turns of the first and the second cylinder, in degrees.
    const double turns[][2] = {{0, 0}, {0, 90}, {0, 270}, {90, 0}, {37, 53}};
    for (const auto& t : turns)
        for (int op = 0; op < 3; ++op) {
            int err = 0;
            NK_SHELL* R = CrossingBoolean(op, t[0] * pi / 180, t[1] * pi / 180, 0, &err);
            EXPECT_EQ(err, 0) << t[0] << " " << t[1] << " op " << op;
            ASSERT_NE(R, nullptr) << t[0] << " " << t[1] << " op " << op;
            EXPECT_EQ(nk_check(R), 0) << t[0] << " " << t[1] << " op " << op;
            EXPECT_EQ(R->outer, 1) << t[0] << " " << t[1] << " op " << op;
            EXPECT_NEAR(VolumeOf(R), volume[op], 1e-6 * volume[op])
                << t[0] << " " << t[1] << " op " << op;
            nk_free((void**)&R);
        }
}

// The same cylinders turned by 45 degrees each, the second 1e-5 thicker
// or thinner: the intersection curves nearly meet where the ellipses
// crossed. A branch whose fit strays from the surfaces gives no edge: each
// operation is the solid of the exact volume or a failure, never a solid
// with a piece cut along a curve beside the true one. (A suite of its own:
// under the sanitizers each suite runs as one process, and this one and
// the turned seams take some ten seconds each there.)
TEST(nk_sh_coinc_near, NearlyEqualCrossingCylindersNeverAWrongSolid)
{
    NkStart();
    const double pi = std::acos(-1.0);
    for (double d : {1e-5, -1e-5}) {
        // The common part: 8 times the integral of sqrt((r^2 - t^2)(R^2 -
        // t^2)) over [0, r], r the smaller radius (Simpson's rule).
        const double r = std::min(1.0, 1 + d), R = std::max(1.0, 1 + d);
        const int n = 20000;
        double common = 0;
        for (int i = 0; i <= n; ++i) {
            const double t = r * i / n, w = i == 0 || i == n ? 1 : i % 2 ? 4 : 2;
            common += w * std::sqrt(std::max(0.0, (r * r - t * t) * (R * R - t * t)));
        }
        common *= 8 * r / n / 3;
        const double va = 4 * pi, vb = 4 * pi * (1 + d) * (1 + d);
        const double volume[3] = {va + vb - common, common, va - common};
        for (int op = 0; op < 3; ++op) {
            int err = 0;
            NK_SHELL* S = CrossingBoolean(op, pi / 4, pi / 4, d, &err);
            EXPECT_TRUE(S != nullptr || err != 0) << d << " op " << op;
            if (S) {
                EXPECT_EQ(nk_check(S), 0) << d << " op " << op;
                EXPECT_NEAR(VolumeOf(S), volume[op], 1e-6 * volume[op]) << d << " op " << op;
            }
            nk_free((void**)&S);
        }
    }
}

// The rigid move that turns near contacts into exact ones: B moved by it
// touches A exactly; none where the contacts are exact already, lie beyond
// the tolerance, or ask for moves that disagree.
TEST(nk_sh_coinc, SnapMoveOntoTheExactContact)
{
    NkStart();
    const double tol = 1e-3;
    const auto box = [] { return Box(0, 0, 0, 2, 2, 2); };
    const struct {
        const char* name;
        NK_SHELL* (*a)();
        NK_SHELL* (*b)();
        bool moves;
        double V[3];
    } cases[] = {
        {"boxes an edge apart", [] { return Box(0, 0, 0, 1, 1, 1); },
         [] { return Box(1 + 1e-7, 1 + 1e-7, 0, 1, 1, 1); }, true, {-1e-7, -1e-7, 0}},
        {"boxes overlapping at a corner", [] { return Box(0, 0, 0, 1, 1, 1); },
         [] { return Box(1 - 1e-5, 1 - 1e-5, 1 - 1e-5, 1, 1, 1); }, true, {1e-5, 1e-5, 1e-5}},
        {"box through another's bottom", box, [] { return Box(0.5, 0.5, -1e-9, 1, 1, 1); }, true,
         {0, 0, 1e-9}},
        {"cylinder pressed into a box face", box,
         [] { return Cylinder(0.5, 1, 2.5 - 1e-7, 1.5, 1, 2.5 - 1e-7, 0.5); }, true, {0, 0, 1e-7}},
        {"cylinders side by side", [] { return Cylinder(0, 0, 0, 0, 0, 2, 1); },
         [] { return Cylinder(1.5 + 1e-5, 0, 0.5, 1.5 + 1e-5, 0, 1.5, 0.5); }, true, {-1e-5, 0, 0}},
        {"cylinders crossing at a point", [] { return Cylinder(-2, 0, 0, 2, 0, 0, 1); },
         [] { return Cylinder(0, -2, 1.5 - 1e-7, 0, 2, 1.5 - 1e-7, 0.5); }, true, {0, 0, 1e-7}},
        {"cylinder inside another", [] { return Cylinder(0, 0, 0, 0, 0, 2, 1); },
         [] { return Cylinder(0.5 + 1e-7, 0, 0.5, 0.5 + 1e-7, 0, 1.5, 0.5); }, true, {-1e-7, 0, 0}},
        // A thin cylinder crossing a thick one, touching its side from
        // inside at one point (the crossing's curves meet there in a double
        // point), across the axis and leaning 60 degrees from it.
        {"thin cylinder across a thick one, a hair inside its side",
         [] { return Cylinder(0, 0, -3, 0, 0, 3, 1); },
         [] { return Cylinder(0.7 - 1e-7, -3.5, 0, 0.7 - 1e-7, 3.5, 0, 0.3); }, true, {1e-7, 0, 0}},
        {"thin cylinder leaning in a thick one, a hair through its side",
         [] { return Cylinder(0, 0, -3, 0, 0, 3, 1); },
         [] { return Cylinder(0.7 + 1e-5, -1.75, -3.5 * 0.5 * std::sqrt(3.0), 0.7 + 1e-5, 1.75,
                              3.5 * 0.5 * std::sqrt(3.0), 0.3); },
         true, {-1e-5, 0, 0}},
        // A box face along a torus's axis a hair off the inner equator (a
        // saddle: the crossing's curves meet in a double point).
        {"box face a hair off a torus's inner equator", [] { return Torus(0, 0, 0, 0, 0, 1, 1, 0.4); },
         [] { return Box(0.6 - 1e-7, -2, -1, 2.4, 4, 2); }, true, {1e-7, 0, 0}},
        {"sphere above a box", box,
         [] {
             const double C[3] = {1, 1, 2.5 + 1e-9};
             return nk_sh_sphere(C, 0.5);
         },
         true, {0, 0, -1e-9}},
        {"box face a hair from a sphere's seam", PolarSphere, [] { return Box(-2, -2, -2, 4, 2 + 1e-7, 4); },
         true, {0, -1e-7, 0}},
        {"box face through a sphere's centre across its seam", PolarSphere,
         [] { return Box(-2, -2, -2, 4, 4, 2 + 1e-7); }, false, {0, 0, 0}},
        {"boxes sharing a face exactly", [] { return Box(0, 0, 0, 1, 1, 1); },
         [] { return Box(1, 0, 0, 1, 1, 1); }, false, {0, 0, 0}},
        {"boxes beyond the tolerance", [] { return Box(0, 0, 0, 1, 1, 1); },
         [] { return Box(1 + 2e-3, 0, 0, 1, 1, 1); }, false, {0, 0, 0}},
        {"cylinder short of both faces", box, [] { return Cylinder(1, 1, 1e-7, 1, 1, 2 - 1e-7, 0.5); },
         false, {0, 0, 0}},
        // Contacts along a circle and a ruling: a torus lying on a face
        // across its axis, a cone lying on its side; none for a cone tilted
        // off its ruling or a torus standing on its rim (a point contact).
        {"torus a hair above a box face", box, [] { return Torus(1, 1, 2.3 + 1e-7, 0, 0, 1, 0.6, 0.3); },
         true, {0, 0, -1e-7}},
        {"torus a hair below a box's bottom", box,
         [] { return Torus(1, 1, -0.3 + 1e-5, 0, 0, 1, 0.6, 0.3); }, true, {0, 0, -1e-5}},
        {"cone on its side a hair in a box face", box, [] { return LyingCone(-1e-7, 0); }, true,
         {0, 0, 1e-7}},
        {"cone tilted off its ruling", box, [] { return LyingCone(1e-7, 1e-6); }, false, {0, 0, 0}},
        {"torus standing on its rim", box, [] { return Torus(1, 1, 2.9 + 1e-7, 1, 0, 0, 0.6, 0.3); },
         false, {0, 0, 0}},
        // Tori about one axis touching along a circle: stacked ones move
        // along the axis (their spine radii kept); rings side by side are
        // left to the stretch.
        {"torus pressed a hair onto an equal one", [] { return Torus(0, 0, 0, 0, 0, 1, 1, 0.3); },
         [] { return Torus(0, 0, 0.6 - 1e-7, 0, 0, 1, 1, 0.3); }, true, {0, 0, 1e-7}},
        {"wider torus a hair below a ring turned over", [] { return Torus(0, 0, 1, 0, 0, -1, 1, 0.3); },
         [] { return Torus(0, 0, 1 - std::sqrt(0.27) - 1e-5, 0, 0, 1, 1.3, 0.3); }, true, {0, 0, 1e-5}},
        {"ring stacked inside a tube", [] { return Torus(0, 0, 0, 0, 0, 1, 1, 0.3); },
         [] { return Torus(0, 0, 0.2 + 1e-7, 0, 0, 1, 1, 0.1); }, true, {0, 0, -1e-7}},
        {"rings side by side", [] { return Torus(0, 0, 0, 0, 0, 1, 1, 0.3); },
         [] { return Torus(0, 0, 0, 0, 0, 1, 1.6 - 1e-7, 0.3); }, false, {0, 0, 0}},
        {"tori about parallel axes", [] { return Torus(0, 0, 0, 0, 0, 1, 1, 0.3); },
         [] { return Torus(1e-3, 0, 0.6 - 1e-7, 0, 0, 1, 1, 0.3); }, false, {0, 0, 0}},
        // A cylinder of the tube's radius through a torus's tube, its axis
        // a hair from touching the spine (its wall then holds the tube along
        // a meridian circle): moved onto the spine, whichever is B; none
        // for a cylinder of another radius or an axis out of the plane.
        {"cylinder a hair outside a torus's spine", [] { return Torus(0, 0, 0, 0, 0, 1, 1, 0.3); },
         [] { return Cylinder(1 + 1e-7, -1.5, 0, 1 + 1e-7, 1.5, 0, 0.3); }, true, {-1e-7, 0, 0}},
        {"torus a hair from a cylinder through its tube",
         [] { return Cylinder(1 - 1e-5, -1.5, 0, 1 - 1e-5, 1.5, 0, 0.3); },
         [] { return Torus(0, 0, 0, 0, 0, 1, 1, 0.3); }, true, {-1e-5, 0, 0}},
        {"thinner cylinder on a torus's spine", [] { return Torus(0, 0, 0, 0, 0, 1, 1, 0.3); },
         [] { return Cylinder(1 + 1e-7, -1.5, 0, 1 + 1e-7, 1.5, 0, 0.29); }, false, {0, 0, 0}},
        {"cylinder above a torus's plane", [] { return Torus(0, 0, 0, 0, 0, 1, 1, 0.3); },
         [] { return Cylinder(1 + 1e-7, -1.5, 1e-3, 1 + 1e-7, 1.5, 1e-3, 0.3); }, false, {0, 0, 0}},
        // Rings of one tube radius side by side in one plane, their spines a
        // hair from touching (their tubes then share a meridian circle):
        // moved together; none for tubes of other radii.
        {"rings side by side a hair apart", [] { return Torus(0, 0, 0, 0, 0, 1, 1, 0.3); },
         [] { return Torus(2 + 1e-7, 0, 0, 0, 0, 1, 1, 0.3); }, true, {-1e-7, 0, 0}},
        {"rings side by side pressed a hair", [] { return Torus(0, 0, 0, 0, 0, 1, 1, 0.3); },
         [] { return Torus(0, 1.8 - 1e-5, 0, 0, 0, -1, 0.8, 0.3); }, true, {0, 1e-5, 0}},
        {"rings of other tubes side by side", [] { return Torus(0, 0, 0, 0, 0, 1, 1, 0.3); },
         [] { return Torus(2 + 1e-7, 0, 0, 0, 0, 1, 1, 0.2); }, false, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        NK_SHELL* A = c.a();
        NK_SHELL* B = c.b();
        ASSERT_TRUE(A && B) << c.name;
        double V[3] = {7, 7, 7};
        EXPECT_EQ(nk_sh_snap_vec(A, B, tol, V), c.moves ? 1 : 0) << c.name;
        for (int i = 0; c.moves && i < 3; ++i)
            EXPECT_NEAR(V[i], c.V[i], 1e-13) << c.name << " coordinate " << i;
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

// The stretch of a B turned about one axis onto the exact contacts a rigid
// move cannot reach: a cylinder a hair short of a box's top and bottom
// (along the axis), one a hair thinner than the cylinder about its axis
// (across it). Points of B's caps and side land on A's faces; none for a
// sphere or a box, nor for contacts a rigid move makes exact.
TEST(nk_sh_coinc, StretchOfATurnedSolidOntoTheExactContact)
{
    NkStart();
    const double tol = 1e-3, d = 1e-7;
    const struct {
        const char* name;
        NK_SHELL* (*a)();
        NK_SHELL* (*b)();
        bool moves;
        double from[2][3], to[2][3];
    } cases[] = {
        {"cylinder short of a box's top and bottom", [] { return Box(0, 0, 0, 2, 2, 2); },
         [] { return Cylinder(1, 1, 1e-7, 1, 1, 2 - 1e-7, 0.5); }, true,
         {{1.5, 1, d}, {1, 0.5, 2 - d}}, {{1.5, 1, 0}, {1, 0.5, 2}}},
        {"cylinder a hair thinner than the one about its axis",
         [] { return Cylinder(0, 0, 0, 0, 0, 2, 1); }, [] { return Cylinder(0, 0, 1, 0, 0, 3, 1 - 1e-7); },
         true, {{1 - d, 0, 1}, {0, -(1 - d), 3}}, {{1, 0, 1}, {0, -1, 3}}},
        {"cylinder a hair thicker than one crossing its axis",
         [] { return Cylinder(-2, 0, 0, 2, 0, 0, 1); }, [] { return Cylinder(0, -2, 0, 0, 2, 0, 1 + 1e-7); },
         true, {{1 + d, 2, 0}, {0, -2, -(1 + d)}}, {{1, 2, 0}, {0, -2, -1}}},
        {"cylinders of nearly equal radii with skew axes",
         [] { return Cylinder(-2, 0, 0, 2, 0, 0, 1); },
         [] { return Cylinder(0, -2, 0.1, 0, 2, 0.1, 1 + 1e-7); }, false, {}, {}},
        {"sphere", [] { return Box(0, 0, 0, 2, 2, 2); },
         [] {
             const double C[3] = {1, 1, 1};
             return nk_sh_sphere(C, 1 - 1e-7);
         },
         false, {}, {}},
        {"box", [] { return Box(0, 0, 0, 2, 2, 2); }, [] { return Box(0.5, 0.5, 1e-7, 1, 1, 2 - 2e-7); }, false,
         {}, {}},
        {"cylinder moved onto one face", [] { return Box(0, 0, 0, 2, 2, 2); },
         [] { return Cylinder(1, 1, 1e-7, 1, 1, 1, 0.5); }, false, {}, {}},
        // The vase's profile runs straight at radius 0.8 from z = 0.5 to
        // 1.1: a sleeve a hair wider over part of it is narrowed onto it,
        // one at a radius the profile has only where it bends is left.
        {"sleeve a hair wider than a turned profile's straight stretch",
         [] { return booltable::ProfileTurned(booltable::VaseProfile()); },
         [] { return Cylinder(0, 0, 0.6, 0, 0, 1, 0.8 + 1e-7); }, true,
         {{0.8 + d, 0, 0.7}, {0, -(0.8 + d), 1}}, {{0.8, 0, 0.7}, {0, -0.8, 1}}},
        {"sleeve inside a turned profile away from its straight stretch",
         [] { return booltable::ProfileTurned(booltable::VaseProfile()); },
         [] { return Cylinder(0, 0, 0.6, 0, 0, 1, 0.7 + 1e-7); }, false, {}, {}},
    };
    for (const auto& c : cases) {
        NK_SHELL* A = c.a();
        NK_SHELL* B = c.b();
        ASSERT_TRUE(A && B) << c.name;
        double M[16];
        EXPECT_EQ(nk_sh_snap_turned(A, B, tol, M), c.moves ? 1 : 0) << c.name;
        for (int p = 0; c.moves && p < 2; ++p)
            for (int i = 0; i < 3; ++i) {
                const double* X = c.from[p];
                const double y = M[4 * i] * X[0] + M[4 * i + 1] * X[1] + M[4 * i + 2] * X[2] + M[4 * i + 3];
                EXPECT_NEAR(y, c.to[p][i], 1e-13) << c.name << " point " << p << " coordinate " << i;
            }
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

// The move of a ball onto the faces it nearly touches: along the axis of
// a cone it sits in, down onto a torus it rests on, back onto an equal
// ball a hair off its centre, into the middle of a cube it fills but for a
// hair's shift. Where no move serves (a ball a hair off the radius of a
// tube, of a torus's tube or of a cube about it, or of a torus's hole) the
// ball is resized only by less than 1e-7 of its radius, or by less than a
// tenth of the distance tolerance (1e-6) at any size; nothing for more,
// where the ball lies beyond the tolerance, or where B is no ball.
TEST(nk_sh_coinc, MoveOfABallOntoTheExactContact)
{
    NkStart();
    const double tol = 1e-3, d = 1e-6, inscribed = 2 / std::sqrt(5.0), s5 = std::sqrt(5.0);
    const auto ball = [](double x, double y, double z, double r) {
        const double C[3] = {x, y, z};
        return nk_sh_sphere(C, r);
    };
    enum { kNone, kMove, kResize };
    const struct {
        const char* name;
        NK_SHELL* A;
        NK_SHELL* B;
        int kind;
        double V[3];  // the move, or the centre of the resize
        double k;     // the resize
    } cases[] = {
        {"ball a hair big for a cone", Cone(0, 0, 4, 0, 0, 0, 2, 0), ball(0, 0, 2, inscribed + d), kMove,
         {0, 0, s5 * d}, 1},
        {"ball a hair small for a cone", Cone(0, 0, 4, 0, 0, 0, 2, 0), ball(0, 0, 2, inscribed - d), kMove,
         {0, 0, -s5 * d}, 1},
        {"ball a hair above a torus's top", Torus(0, 0, 0, 0, 0, 1, 1, 0.3), ball(1, 0, 2.3 + d, 2), kMove,
         {0, 0, -d}, 1},
        {"ball an equal ball a hair off its centre", ball(0, 0, 0, 1), ball(d, 0, 0, 1), kMove, {-d, 0, 0}, 1},
        {"ball off the middle of a cube", Box(0, 0, 0, 2, 2, 2), ball(1, 1, 1 + 1e-5, 1), kMove,
         {0, 0, -1e-5}, 1},
        {"ball 1e-8 small for a tube", Cylinder(0, 0, 0, 0, 0, 4, 1), ball(0, 0, 2, 1 - 1e-8), kResize,
         {0, 0, 2}, 1 / (1 - 1e-8)},
        {"ball 1e-8 big for a cube", Box(0, 0, 0, 2, 2, 2), ball(1, 1, 1, 1 + 1e-8), kResize, {1, 1, 1},
         1 / (1 + 1e-8)},
        {"ball 3e-8 big for a small torus's hole", Torus(0, 0, 0, 0, 0, 1, 0.03, 0.009),
         ball(0, 0, 0, 0.021 + 3e-8), kResize, {0, 0, 0}, 0.021 / (0.021 + 3e-8)},
        {"ball 3e-7 big for a torus's hole", Torus(0, 0, 0, 0, 0, 1, 1, 0.3), ball(0, 0, 0, 0.7 + 3e-7), kNone,
         {}, 1},
        {"ball a hair small for a tube", Cylinder(0, 0, 0, 0, 0, 4, 1), ball(0, 0, 2, 1 - d), kNone, {}, 1},
        {"ball a hair big for a cube", Box(0, 0, 0, 2, 2, 2), ball(1, 1, 1, 1 + d), kNone, {}, 1},
        {"ball a hair small for a torus's tube", Torus(0, 0, 0, 0, 0, 1, 1, 0.3), ball(1, 0, 0, 0.3 - d),
         kNone, {}, 1},
        {"ball beyond the tolerance", Cone(0, 0, 4, 0, 0, 0, 2, 0), ball(0, 0, 2, inscribed + 2e-3), kNone,
         {}, 1},
        {"box", Box(0, 0, 0, 2, 2, 2), Box(1e-7, 1e-7, 1e-7, 2, 2, 2), kNone, {}, 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.A && c.B) << c.name;
        double M[16];
        EXPECT_EQ(nk_sh_snap_ball(c.A, c.B, tol, M), c.kind != kNone ? 1 : 0) << c.name;
        for (int i = 0; c.kind != kNone && i < 3; ++i)
            for (int j = 0; j < 4; ++j) {
                const double want = c.kind == kMove ? (j == 3 ? c.V[i] : i == j ? 1 : 0)
                                                    : (j == 3 ? (1 - c.k) * c.V[i] : i == j ? c.k : 0);
                EXPECT_NEAR(M[4 * i + j], want, 1e-13) << c.name << " entry " << i << ", " << j;
            }
        NK_SHELL* A = c.A;
        NK_SHELL* B = c.B;
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

// Equal balls a hair off each other's centres (unit balls 5e-4 apart
// scaled by 0.02, and others): a sphere asks two contacts of the other
// ball, the one inside it and the one holding it, equally near, and which
// one is nearer falls to rounding that differs from face to face of the
// same sphere. Both ask the one move that puts the centres together: the
// ball is moved by it, never refused (at scale 0.02 the two faces once
// chose apart and the retry found no snap).
TEST(nk_sh_coinc, MoveOfABallOntoAnEqualBall)
{
    NkStart();
    for (const double scale : {0.003, 0.01, 0.02, 1.0, 50.0})
        for (const bool turned : {false, true}) {
            const booltable::Placing at{scale, turned};
            const double d = 1e-5 / scale, O[3] = {0, 0, 0}, D[3] = {-d, 0, 0};
            double P[16], M[16];
            booltable::PlacingMatrix(at, P);
            NK_SHELL* A = nk_sh_sphere(O, 1);
            NK_SHELL* B = nk_sh_sphere(D, 1);
            ASSERT_TRUE(A && B);
            ASSERT_EQ(nk_xform4(A, P), 0);
            ASSERT_EQ(nk_xform4(B, P), 0);
            for (int ab = 0; ab < 2; ++ab) {
                const std::string what = booltable::PlacingName(at) + (ab ? ", A moved" : "");
                ASSERT_EQ(nk_sh_snap_ball(ab ? B : A, ab ? A : B, 1e-3, M), 1) << what;
                // A translation by the placed centres' difference: P's
                // columns times -+d along x.
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j)
                        EXPECT_EQ(M[4 * i + j], i == j ? 1 : 0) << what;
                    EXPECT_NEAR(M[4 * i + 3], (ab ? -d : d) * P[4 * i], 1e-12 * (1 + scale)) << what;
                }
            }
            nk_free((void**)&A);
            nk_free((void**)&B);
        }
}

// A cone of base radius r (1, or 1e-7 off it either way) or a cylinder of
// radius 1 standing on the top cap of the cylinder of radius 1 from z = 0
// to 1, turned about the axis so that its seam meets the cylinder's seam
// or some other point of the cap's circle: the disks lie on each other and
// the circles on each other. The union is one closed shell of both
// volumes; the intersection has nothing to answer and the difference is
// the cylinder as it is (both left to the caller, err 0).
TEST(nk_sh_coinc_ends, SolidsStandingOnACylindersEnd)
{
    NkStart();
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    const double kPi = std::acos(-1.0);
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    struct Upper {
        const char* name;
        double r;
        bool cone;
    } uppers[] = {{"cone", 1, true}, {"wider cone", 1 + 1e-7, true},
                  {"narrower cone", 1 - 1e-7, true}, {"cylinder", 1, false}};
    for (const Upper& u : uppers)
        for (const double turn : {0.0, 0.5, kPi / 2, 2.0, kPi})
            for (int op = 0; op < 3; ++op) {
                NK_SHELL* A = Cylinder(0, 0, 0, 0, 0, 1, 1);
                NK_SHELL* B = u.cone ? Cone(0, 0, 1, 0, 0, 2, u.r, 0) : Cylinder(0, 0, 1, 0, 0, 2, 1);
                ASSERT_TRUE(A && B);
                nk_ob_rotate_axis(B, O, X, Y, Z, turn);
                const std::string what = std::string(u.name) + ", turned " + std::to_string(turn) +
                                         ", op " + std::to_string(op);
                int err = 0;
                NK_SHELL* R = Boolean(op, A, B, tol, &err);
                EXPECT_EQ(err, 0) << what;
                const double upper = u.cone ? kPi * u.r * u.r / 3 : kPi;
                if (op == 0) {
                    EXPECT_NE(R, nullptr) << what;
                    if (R) {
                        EXPECT_EQ(nk_check(R), 0) << what;
                        EXPECT_NEAR(VolumeOf(R), kPi + upper, 1e-6) << what;
                    }
                } else if (op == 1) {
                    EXPECT_EQ(R, nullptr) << what;
                } else if (R) {
                    EXPECT_EQ(nk_check(R), 0) << what;
                    EXPECT_NEAR(VolumeOf(R), kPi, 1e-6) << what;
                }
                nk_free((void**)&R);
                nk_free((void**)&A);
                nk_free((void**)&B);
            }
}

}  // namespace nk_sh_coinc_test
