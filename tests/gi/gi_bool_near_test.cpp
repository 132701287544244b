// The boolean commands' shell operations on equal solids and on near
// contacts: equal boxes, cylinders and balls, cylinders whose crossing axes
// nearly meet, a box face near the plane of a cylinder's seam, a box top
// near a circle of a ball's edge, an upright cone's apex near a box's top,
// and a box edge near a cylinder's side from outside and from inside. Each
// family runs at the exact position and moved by +-1e-3 .. +-1e-9 through
// union, intersection and difference (the touching table's runner), as
// built, turned and moved, and at scales 0.01 and 100 on a sample of the
// offsets (the equal balls also at 0.02 and 50). The trim runs on the same
// families: A trimmed by B and B by A bound the union.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

namespace gi_bool_near_test {

using namespace booltable;

namespace {

// The integral of f over [a, b] with the ends' square-root behaviour
// smoothed away: x = m + h sin t.
template <class F>
double EndSmoothed(F f, double a, double b, int n)
{
    const double m = 0.5 * (a + b), h = 0.5 * (b - a);
    return Simpson([&](double t) { return f(m + h * std::sin(t)) * h * std::cos(t); }, -kPi / 2,
                   kPi / 2, n);
}

// The volume common to the cylinder of radius r along x and the one of
// radius R along y whose axis lies at height c (both long enough): each
// section at height z is a rectangle.
double CrossedCylinders(double r, double R, double c)
{
    const double a = std::max(-r, c - R), b = std::min(r, c + R);
    if (!(b > a))
        return 0;
    return EndSmoothed(
        [&](double z) {
            return 4 * std::sqrt(std::max(0.0, r * r - z * z)) *
                   std::sqrt(std::max(0.0, R * R - (z - c) * (z - c)));
        },
        a, b, 20000);
}

// Where the corner (c, c) of the square [0,c]^2 lies against the unit
// disc: inside it (c < 1 / sqrt 2), the area of the disc beyond the corner
// (at x >= c and y >= c); outside it, the area of the square's corner
// beyond the disc. Both are the integral of sqrt(1 - x^2) - c between c
// and sqrt(1 - c^2), signed to come out positive.
double Corner(double c)
{
    const double e = std::sqrt(std::max(0.0, 1 - c * c));
    const auto G = [](double x) { return 0.5 * (x * std::sqrt(std::max(0.0, 1 - x * x)) + std::asin(x)); };
    return G(e) - G(c) + c * (c - e);
}

const double kBall = 4 * kPi / 3;

// The volumes for the cylinder of radius 1 from z = 0 to 2 and the box
// [-2,2] x [0.5,1.5] in z that reaches d beyond a plane through the axis:
// the box holds half the cylinder's disc and a strip of width d.
Want SideThroughAxis(double d)
{
    const double i = kPi / 2 + d * std::sqrt(1 - d * d) + std::asin(d);
    return Want{{2 * kPi + 4 * (2 + d) - i, i, 2 * kPi - i}, false};
}

// The cylinder of radius 1 from z = 0 to 2 and the same moved by d along
// its axis.
Want EqualCylinders(double d)
{
    const double o = std::fabs(d);
    return Want{{kPi * (2 + o), kPi * (2 - o), d == 0 ? kNone : kPi * o}, false};
}

// Unit balls d apart: the lens of two caps.
Want EqualBalls(double d)
{
    const double o = std::fabs(d), i = 2 * Cap(1, 1 - 0.5 * o);
    return Want{{2 * kBall - i, i, d == 0 ? kNone : kBall - i}, false};
}

const Family kFamilies[] = {
    // [0,1]^3 and the unit box moved by d along its diagonal: one solid at
    // d = 0, with no difference.
    {"equal boxes moved along the diagonal",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(0, 0, 0, 1, 1, 1);
         *b = Box(d, d, d, 1, 1, 1);
     },
     [](double d) {
         const double o = std::fabs(d), i = (1 - o) * (1 - o) * (1 - o);
         return Want{{2 - i, i, d == 0 ? kNone : 1 - i}, false};
     },
     3, nullptr},
    // Radius 1 from z = 0 to 2, and the same moved by d along the axis.
    {"equal cylinders",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = CylinderZ(0, 0, d, 2 + d, 1);
     },
     EqualCylinders, 6 * kPi, nullptr},
    // Unit balls at the origin and at (d, 0, 0): the lens of two caps.
    {"equal balls",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0}, D[3] = {d, 0, 0};
         *a = nk_sh_sphere(C, 1);
         *b = nk_sh_sphere(D, 1);
     },
     EqualBalls,
     // Moved by 1e-3 the balls cross at a grazing angle of 1e-3 along the
     // circle x = d / 2. Each seam meets that plane at its four points with
     // x = 0, where it runs along x: there the other ball's seam is the
     // same curve moved 1e-3 along itself, so the two seams pass within
     // 2.5e-7 of each other where each crosses the other ball, and lie
     // within the tolerance of it over a stretch 1e-3 long (0.1 at scale
     // 100, where the balls cross at 1e-5). The crossings are taken where a
     // seam meets the balls' radical plane and placed on the other seam by
     // its nearest point; a seam's closing point, 5e-4 from a crossing and
     // 5e-7 off the other ball, is no meeting of its own, and the seam
     // piece between is longer than the seams' tolerance.
     4 * kPi, nullptr},
    // Radius 1 along x and radius 0.6 along y at height d, both of length
    // 4: the axes meet at d = 0.
    {"crossing cylinders whose axes nearly meet",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {-2, 0, 0}, Q[3] = {2, 0, 0}, R[3] = {0, -2, d}, S[3] = {0, 2, d};
         *a = Cylinder(P, Q, 1);
         *b = Cylinder(R, S, 0.6);
     },
     [](double d) {
         const double i = CrossedCylinders(1, 0.6, d), va = 4 * kPi, vb = 4 * kPi * 0.36;
         return Want{{va + vb - i, i, va - i}, false};
     },
     0.01, nullptr},
    // The same with equal radii: the two ellipses of the intersection
    // cross at d = 0.
    {"equal crossing cylinders whose axes nearly meet",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {-2, 0, 0}, Q[3] = {2, 0, 0}, R[3] = {0, -2, d}, S[3] = {0, 2, d};
         *a = Cylinder(P, Q, 1);
         *b = Cylinder(R, S, 1);
     },
     [](double d) {
         const double i = CrossedCylinders(1, 1, d), va = 4 * kPi;
         return Want{{2 * va - i, i, va - i}, false};
     },
     0.01, nullptr},
    // Radius 1 along x and radius 1 + d along y through the origin.
    {"equal crossing cylinders, one a hair wider",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {-2, 0, 0}, Q[3] = {2, 0, 0}, R[3] = {0, -2, 0}, S[3] = {0, 2, 0};
         *a = Cylinder(P, Q, 1);
         *b = Cylinder(R, S, 1 + d);
     },
     [](double d) {
         const double i = CrossedCylinders(1, 1 + d, 0), va = 4 * kPi, vb = 4 * kPi * (1 + d) * (1 + d);
         return Want{{va + vb - i, i, va - i}, false};
     },
     0.01, nullptr},
    // The cylinder of radius 1 from z = 0 to 2, its seam the line (0, 1,
    // z), and the box [-2,d] x [-2,2] x [0.5,1.5]: the box's side x = d by
    // the plane through the axis and the seam.
    {"box side by the plane of a cylinder's seam",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = Box(-2, -2, 0.5, 2 + d, 4, 1);
     },
     SideThroughAxis,
     0.01, nullptr},
    // The same with the box's side y = d across the seam's plane: it cuts
    // the cylinder where its circles' quarter arcs meet.
    {"box side through a cylinder's axis across its seam",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = Box(-2, -2, 0.5, 4, 2 + d, 1);
     },
     SideThroughAxis, 0.01, nullptr},
    // The unit ball and the box [-2,2]^2 x [-2, 1 / sqrt 2 + d]: its top
    // by the circle at height 1 / sqrt 2 where the ball's faces meet.
    {"box top by a ball's edge circle",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0};
         *a = nk_sh_sphere(C, 1);
         *b = Box(-2, -2, -2, 4, 4, 2 + 1 / std::sqrt(2.0) + d);
     },
     [](double d) {
         const double h = 1 / std::sqrt(2.0) + d, i = kBall - Cap(1, 1 - h);
         return Want{{kBall + 16 * (2 + h) - i, i, kBall - i}, false};
     },
     0.01, nullptr},
    // [0,2]^3 and the upright cone of radius 0.5 at z = -3 with its apex
    // at (1, 1, 2 + d): through the bottom, its apex by the top. At d = 0
    // the difference's hole reaches the top at a point.
    {"upright cone's apex by a box's top",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {1, 1, -3}, Q[3] = {1, 1, 2 + d};
         *a = Box(0, 0, 0, 2, 2, 2);
         *b = Cone(P, Q, 0.5, 0);
     },
     [](double d) {
         const double h = 5 + d, cone = kPi * 0.25 * h / 3;
         const double r0 = 0.5 * (2 + d) / h, above0 = kPi * r0 * r0 * (2 + d) / 3;
         const double t = d > 0 ? 0.5 * d / h : 0, tip = kPi * t * t * d / 3;
         const double i = above0 - tip;
         return Want{{8 + cone - i, i, 8 - i}, false};
     },
     0, nullptr},
    // The cylinder of radius 1 from z = 0 to 2 and the unit box at (c, c,
    // 0.5), c = (1 - d) / sqrt 2: its edge nearest the axis lies d inside
    // the cylinder's side. Touching along a line at d = 0.
    {"box edge by a cylinder's side from outside",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double c = (1 - d) / std::sqrt(2.0);
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = Box(c, c, 0.5, 1, 1, 1);
     },
     [](double d) {
         const double i = d > 0 ? Corner((1 - d) / std::sqrt(2.0)) : 0;
         return Want{{d > 0 ? 2 * kPi + 1 - i : kNone, d > 0 ? i : kNone, 2 * kPi - i}, false};
     },
     0.01, nullptr},
    // The same cylinder and the box [0,c]^2 x [0.5,1.5] inside it, its
    // edge at (c, c) d inside the side: the difference is a cavity for
    // d > 0, pinched along the edge at d = 0.
    {"box edge by a cylinder's side from inside",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double c = (1 - d) / std::sqrt(2.0);
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = Box(0, 0, 0.5, c, c, 1);
     },
     [](double d) {
         const double c = (1 - d) / std::sqrt(2.0), cyl = 2 * kPi;
         if (d > 0)
             return Want{{cyl, c * c, cyl - c * c}, true};
         const double out = d < 0 ? Corner(c) : 0;
         return Want{{cyl + out, c * c - out, d == 0 ? kNone : cyl - c * c + out}, false};
     },
     0.01, nullptr},
    // The equal balls again, the second turned about its own centre so that
    // the seams and the poles lie apart: the same sphere in other patches.
    {"equal balls, one turned about its centre",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0}, D[3] = {d, 0, 0}, axis[3] = {1, 2, 3};
         double M[16];
         TurnMatrix(axis, 2.0, D, M);
         *a = nk_sh_sphere(C, 1);
         *b = nk_sh_sphere(D, 1);
         if (*b && nk_xform4(*b, M) != 0)
             nk_free((void**)b);
     },
     EqualBalls, 4 * kPi, nullptr},
    // The equal cylinders, the second turned about its own axis: its seam
    // and its caps' patches lie elsewhere.
    {"equal cylinders, one turned about its axis",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
         double M[16];
         TurnMatrix(axis, 0.7, C, M);
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = CylinderZ(0, 0, d, 2 + d, 1);
         if (*b && nk_xform4(*b, M) != 0)
             nk_free((void**)b);
     },
     EqualCylinders, 6 * kPi, nullptr},
};

const int kEqualBalls = 2;
// The equal balls and cylinders, one of each pair turned about itself.
const int kTurnedBalls = 12;

// The area over which faces of A and B lie on each other with both solids
// on the same side, on the union's boundary but kept by neither trim: the
// equal cylinders' common side.
double SharedArea(int family, double d)
{
    return family == 1 && d != 0 ? 2 * kPi * (2 - std::fabs(d)) : 0;
}

// A shell's area to 1e-8 of it (kNone when the integration fails).
double Area(void* r)
{
    double a = 0, err = 0;
    if (!r || nk_ob_rec(r) != NK_SHELL_ID ||
        GI_ShellArea((NK_SHELL*)r, 0, 1e-8, &a, &err) == 2)
        return kNone;
    return a;
}

// The trims of f placed as at, at the offsets of the given indices: A
// trimmed by B keeps A's boundary outside B and B trimmed by A keeps B's
// outside A, so that the two make up the union's boundary: their areas add
// up to the union's. A trim may refuse only where nothing is left (A
// inside B, or equal solids) or where the part left holds a cavity.
void RunTrims(int family, const std::vector<int>& ks, const Placing& at)
{
    const Family& f = kFamilies[family];
    NkStart();
    const int was = nk_q_check_on();
    nk_check_on();
    const double s = at.scale, s2 = s * s, s3 = s2 * s;
    double M[16];
    PlacingMatrix(at, M);
    for (const int k : ks) {
        const double d = kOffsets[k];
        const Want w = f.want(d / s), exact = f.want(0);
        if (std::isnan(w.v[0]))
            continue;  // no union to make up
        NK_SHELL* A = nullptr;
        NK_SHELL* B = nullptr;
        f.make(d / s, &A, &B);
        ASSERT_TRUE(A && B) << f.name;
        ASSERT_EQ(nk_xform4(A, M), 0) << f.name;
        ASSERT_EQ(nk_xform4(B, M), 0) << f.name;
        const std::string what = f.name + (", " + PlacingName(at)) + ", offset " + std::to_string(d);
        const bool near = d != 0 && std::fabs(d) < 1e-3;
        const double slack = near ? 1e-3 * f.contact * s2 + 1e-9 * s3 : 1e-9 * s3;
        // What is left of A outside B and of B outside A.
        const auto left = [](const Want& x, int ab) {
            return ab == 0 ? x.v[2] : x.v[0] - x.v[2] - x.v[1];
        };
        double area[3] = {kNone, kNone, kNone};
        for (int ab = 0; ab < 3; ++ab) {
            void* r = nullptr;
            const int code = ab == 0   ? GI_ShellTrim(A, B, &r)
                             : ab == 1 ? GI_ShellTrim(B, A, &r)
                                       : GI_ShellUnion(A, B, &r);
            if (r && nk_ob_rec(r) == NK_SHELL_ID) {
                EXPECT_EQ(nk_check(r), 0) << what << ", trim " << ab;
                area[ab] = Area(r);
            }
            if (ab < 2) {
                const bool nothing = !(left(w, ab) * s3 > slack) ||
                                     (near && !(left(exact, ab) * s3 > slack));
                const bool cavity = ab == 0 && (w.cavity || (near && exact.cavity));
                const bool known = f.known && f.known[4 * k + 2] == 'r';
                EXPECT_TRUE(r || nothing || cavity || known)
                    << what << ", trim " << ab << ": code " << code;
            }
            if (r)
                nk_free(&r);
        }
        if (!std::isnan(area[0]) && !std::isnan(area[1]) && !std::isnan(area[2])) {
            // Answered as the exact position, the areas may differ by the
            // offset along the edges the move shifts.
            const double sum = area[0] + area[1] + SharedArea(family, d / s) * s2;
            const double tol = 1e-6 * area[2] + (near ? 20 * std::fabs(d) * s : 0);
            EXPECT_NEAR(sum, area[2], tol) << what << ": the trims' areas against the union's";
        }
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
    if (!was)
        nk_check_off();
}

// Offsets by index into kOffsets: every one, or the sets that the
// longest runs are split into (one suite each): the exact position and
// 1e-3 either way, 1e-5, 1e-7 or 1e-9 either way, the exact position
// alone, and +1e-5 or -1e-5 alone.
const std::vector<int> kSets[8] = {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2}, {3, 4}, {5, 6}, {7, 8},
                                   {0}, {3}, {4}};
// Offsets sampled at the scales 0.01 and 100 and for the trims: the exact
// position, 1e-3, -1e-5, 1e-7 and -1e-9 (lengths where the solids are
// placed).
const std::vector<int> kSampled = {0, 1, 4, 5, 8};

const int kCount = sizeof kFamilies / sizeof kFamilies[0];
static_assert(kCount == 14);

// A parameter p + n kSet runs family p over the offsets kSets[n].
const int kSet = 100;

std::string FamilyName(const testing::TestParamInfo<int>& info)
{
    std::string s = kFamilies[info.param % kSet].name;
    for (char& c : s)
        if (!std::isalnum((unsigned char)c))
            c = '_';
    return info.param >= kSet ? s + "_set_" + std::to_string(info.param / kSet) : s;
}

// One suite per way of placing the solids and per group of families or
// offsets, so that each stays short under the sanitizers (a suite runs as
// one process there). The crossing cylinders' curved results take the
// volume integration a third of a second each: they run as built at every
// offset and turned at the exact position and 1e-7 either way (the wider
// one at 1e-5 either way, where turned it once failed the check), and are
// trimmed there; at scale 0.01 each family has a suite of its own.
class NearAsBuilt : public testing::TestWithParam<int> {};
class NearTurned : public testing::TestWithParam<int> {};
class NearSmall : public testing::TestWithParam<int> {};
class NearLarge : public testing::TestWithParam<int> {};
class NearTrims : public testing::TestWithParam<int> {};
class NearEqualTurned : public testing::TestWithParam<int> {};
class NearEqualTurnedScaled : public testing::TestWithParam<int> {};

TEST_P(NearAsBuilt, RightSolidOrRefusal)
{
    RunFamily(kFamilies[GetParam() % kSet], kSets[GetParam() / kSet], kAsBuilt);
}

TEST_P(NearTurned, RightSolidOrRefusal)
{
    RunFamily(kFamilies[GetParam() % kSet], kSets[GetParam() / kSet], kTurned);
}

// At scale 0.01 the near-contact tolerance (1e-3) is a tenth of the
// solids' size: the snaps and contact tests are measured against the faces
// involved rather than fixed lengths, so that the same positions hold.
TEST_P(NearSmall, RightSolidOrRefusal)
{
    const Placing small{0.01, true};
    RunFamily(kFamilies[GetParam()], kSampled, small);
}

TEST_P(NearLarge, RightSolidOrRefusal)
{
    const Placing large{100, true};
    RunFamily(kFamilies[GetParam()], kSampled, large);
}

// The equal solids one of which is turned about itself, as built and
// turned at every offset, at scales 0.01, 30 and 100 on a sample (a suite
// each: short under the sanitizers; at 30 the volumes of the equal-solids
// test once came out apart). Balls moved 1e-3 apart cross at a grazing
// angle and the crescent of their difference is 1e-3 thick: its volume
// counts every 1e-9 of its rim's placing. At scales 30 and 100 the balls
// 1e-3 apart cross at 3e-5 and 1e-5 and the crescent is that fraction of
// the radius thick, while a ball's seam is carried in its faces' parameters
// to 5e-8 of the radius (the ball alone measures 3e-10 of its volume off,
// 1e-5 of the crescent at 100): the balls skip that offset there.
void RunEqualTurned(int family, bool scaled)
{
    const Family& f = kFamilies[family];
    if (!scaled) {
        for (const Placing& at : {kAsBuilt, kTurned})
            RunFamily(f, kSets[0], at);
        return;
    }
    const std::vector<int> large = family == kTurnedBalls ? std::vector<int>{0, 4, 5, 8} : kSampled;
    RunFamily(f, kSampled, Placing{0.01, true});
    RunFamily(f, large, Placing{30, false});
    RunFamily(f, large, Placing{100, true});
}

TEST_P(NearEqualTurned, RightSolidOrRefusal)
{
    RunEqualTurned(GetParam(), false);
}

TEST_P(NearEqualTurnedScaled, RightSolidOrRefusal)
{
    RunEqualTurned(GetParam(), true);
}

// The equal balls, and the equal balls one turned about its centre, at
// scales 0.02 and 50 as built on a sample (a suite each: short under the
// sanitizers). Pressed 1e-5 into each other both were refused there: at
// 0.02 the near-contact retry found no scale of one ball onto the other
// (the two faces of a sphere asked for different ones of the two equally
// near), and at 50 the kernel took the turned ball's seam, which runs
// within the tolerance of the other ball over the band round the contact
// of the balls the retry leaves, for a piece lying on it.
class NearBallsScaled : public testing::TestWithParam<int> {};

TEST_P(NearBallsScaled, RightSolidOrRefusal)
{
    const int family = GetParam();
    const std::vector<int> sampled = {0, 4, 5, 8};
    for (const Placing& at : {Placing{0.02, false}, Placing{50, false}})
        RunFamily(kFamilies[family], family == kTurnedBalls ? sampled : kSampled, at);
}

// The box side a hair across the plane through the cylinder's axis at
// scales 3 and 5, as built and turned. At 3, 1e-7 below it, the crossings
// of the box's top and bottom with the cylinder lie an angle of 3e-8 past
// the knots of its circles, where the cylinder once placed them on the
// knots; at 5, 1e-9 above it, the arcs of the box's top and bottom on the
// cylinder were cut 1.4e-10 of their parameter before a knot, leaving a
// span too short for the arc. Either shell failed the check.
TEST(NearSeamScaled, RightSolidOrRefusal)
{
    for (const bool turned : {false, true}) {
        RunFamily(kFamilies[7], std::vector<int>{6}, Placing{3, turned});
        RunFamily(kFamilies[7], std::vector<int>{7}, Placing{5, turned});
    }
}

// Pairs of solids with every sample of each on or in the other: a ball of
// one face (its seam and poles elsewhere) and one of two faces are equal;
// a ball in the cube around it (touching its six faces) and a cube in the
// ball around it (its eight corners on the sphere) are not. Union and
// intersection are the outer and the inner solid; the difference is
// refused where it is empty, and where it is a cavity touching the outer
// solid it may be refused or be a part of that volume.
TEST(NearEqualTurned, EqualOnlyWhereTheSameSolid)
{
    NkStart();
    const double C[3] = {0, 0, 0}, c = 1 / std::sqrt(3.0);
    const auto ball = [&] { return nk_sh_sphere(C, 1); };
    const struct {
        const char* name;
        std::function<NK_SHELL*()> outer, inner;
        double v[3];
    } cases[] = {
        {"balls of one and of two faces", ball, [] { return PolarSphere(1); },
         {kBall, kBall, kNone}},
        {"ball in the cube", [] { return Box(-1, -1, -1, 2, 2, 2); }, ball,
         {8, kBall, 8 - kBall}},
        {"cube in the ball", ball, [&] { return Box(-c, -c, -c, 2 * c, 2 * c, 2 * c); },
         {kBall, 8 * c * c * c, kBall - 8 * c * c * c}},
    };
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    for (const auto& k : cases)
        for (int op = 0; op < 3; ++op) {
            NK_SHELL* A = k.outer();
            NK_SHELL* B = k.inner();
            ASSERT_TRUE(A && B);
            void* r = nullptr;
            const int code = ops[op](A, B, &r);
            if (op < 2) {
                EXPECT_NE(r, nullptr) << k.name << ", " << OpName(op) << ": code " << code;
            }
            if (r) {
                EXPECT_FALSE(std::isnan(k.v[op])) << k.name << ", " << OpName(op);
                EXPECT_NEAR(Volume(r, 1e-8), k.v[op], 1e-6 * k.v[op]) << k.name << ", " << OpName(op);
                nk_free(&r);
            }
            nk_free((void**)&A);
            nk_free((void**)&B);
        }
}

TEST_P(NearTrims, MakeUpTheUnion)
{
    const int p = GetParam() % kSet;
    RunTrims(p, GetParam() >= kSet ? kSets[GetParam() / kSet] : kSampled, kTurned);
}

// Equal solids, crossing cylinders and faces by edges and seams.
INSTANTIATE_TEST_SUITE_P(Equal, NearAsBuilt, testing::Values(0, 1), FamilyName);
INSTANTIATE_TEST_SUITE_P(EqualBalls, NearAsBuilt, testing::Values(kEqualBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(Equal, NearTurned, testing::Values(0, 1), FamilyName);
INSTANTIATE_TEST_SUITE_P(EqualBalls, NearTurned, testing::Values(2), FamilyName);
INSTANTIATE_TEST_SUITE_P(Equal, NearSmall, testing::Values(0, 1), FamilyName);
INSTANTIATE_TEST_SUITE_P(EqualBalls, NearSmall, testing::Values(2), FamilyName);
INSTANTIATE_TEST_SUITE_P(Crossing, NearSmall, testing::Values(3), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingEqual, NearSmall, testing::Values(4), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingWider, NearSmall, testing::Values(5), FamilyName);
INSTANTIATE_TEST_SUITE_P(Equal, NearLarge, testing::Range(0, 3), FamilyName);
INSTANTIATE_TEST_SUITE_P(Equal, NearTrims, testing::Range(0, 3), FamilyName);
INSTANTIATE_TEST_SUITE_P(Crossing, NearAsBuilt, testing::Values(103), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingNear, NearAsBuilt, testing::Values(203), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingNearer, NearAsBuilt, testing::Values(303), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingNearest, NearAsBuilt, testing::Values(403), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingEqual, NearAsBuilt, testing::Values(104), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingEqualNear, NearAsBuilt, testing::Values(204), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingEqualNearer, NearAsBuilt, testing::Values(304), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingEqualNearest, NearAsBuilt, testing::Values(404), FamilyName);
INSTANTIATE_TEST_SUITE_P(Crossing, NearTurned, testing::Values(503, 504), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingNearer, NearTurned, testing::Values(303), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingEqualNearer, NearTurned, testing::Values(304), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingWider, NearTurned, testing::Values(605), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingWiderBelow, NearTurned, testing::Values(705), FamilyName);
INSTANTIATE_TEST_SUITE_P(Crossing, NearTrims, testing::Values(503, 504, 303), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossingEqual, NearTrims, testing::Values(304), FamilyName);
INSTANTIATE_TEST_SUITE_P(Faces, NearAsBuilt, testing::Range(6, kTurnedBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(Faces, NearTurned, testing::Range(6, kTurnedBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(Faces, NearSmall, testing::Range(6, kTurnedBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(Seams, NearLarge, testing::Values(6, 7), FamilyName);
INSTANTIATE_TEST_SUITE_P(BallEdge, NearLarge, testing::Values(8), FamilyName);
INSTANTIATE_TEST_SUITE_P(Edges, NearLarge, testing::Range(9, kTurnedBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(Seam, NearTrims, testing::Values(6), FamilyName);
INSTANTIATE_TEST_SUITE_P(SeamAcross, NearTrims, testing::Values(7), FamilyName);
INSTANTIATE_TEST_SUITE_P(BallEdge, NearTrims, testing::Values(8), FamilyName);
INSTANTIATE_TEST_SUITE_P(Edges, NearTrims, testing::Range(9, kTurnedBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(EqualBalls, NearEqualTurned, testing::Values(kTurnedBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(EqualCylinders, NearEqualTurned, testing::Values(kTurnedBalls + 1),
                         FamilyName);
INSTANTIATE_TEST_SUITE_P(EqualBalls, NearEqualTurnedScaled, testing::Values(kTurnedBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(EqualBalls, NearBallsScaled, testing::Values(kEqualBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(TurnedBalls, NearBallsScaled, testing::Values(kTurnedBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(EqualCylinders, NearEqualTurnedScaled, testing::Values(kTurnedBalls + 1),
                         FamilyName);

}  // namespace

}  // namespace gi_bool_near_test
