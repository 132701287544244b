// The boolean commands' shell operations on solids that meet along a
// circle of an edge where one closed solid is still the answer: the
// capsule, a ball of a tube's radius centred on its end cap (the ball's
// equator on the tube's end circle, tangent to its side and crossing its
// cap there), and a tube whose end circle lies on a ball, each picked
// either way round. Each family runs at the exact position and moved by
// +-1e-3 .. +-1e-9 (the ball's radius, the tube along its axis; the ball
// along the tube's axis by +-1e-9 only) through
// union, intersection and difference (the touching table's runner, which
// checks every result), as built and turned by fixed rotations, at scale 1
// on every offset and at scales 0.03 and 30 on a sample of them.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_table.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gi_bool_tangent_test {

using namespace booltable;

namespace {

// The tube of radius 1 from z = 0 to 2 and the ball of radius R = 1 + d at
// (0, 0, 2), the tube first: below its centre the ball lies in the tube
// when R <= 1; bigger, its zone below the centre is clipped to the tube's
// radius down to the depth h where it narrows to it.
Want Capsule(double d)
{
    const double R = 1 + d, tube = 2 * kPi, ball = 4 * kPi * R * R * R / 3;
    double i = ball / 2;
    if (d > 0) {
        const double h = std::sqrt(R * R - 1);
        i = kPi * h + kPi * (R * R * (R - h) - (R * R * R - h * h * h) / 3);
    }
    return Want{{tube + ball - i, i, tube - i}, false};
}

// The ball first: the difference is the ball less the tube.
Want CapsuleBallFirst(double d)
{
    const double R = 1 + d;
    Want w = Capsule(d);
    w.v[2] = 4 * kPi * R * R * R / 3 - w.v[1];
    return w;
}

// The ball of radius 1 moved to (0, 0, 2 + d) along the tube's axis: the
// part of it below the tube's end, a cap of height 1 - d, lies in the tube.
Want CapsuleAlong(double d)
{
    const double i = Cap(1, 1 - d), tube = 2 * kPi, ball = 4 * kPi / 3;
    return Want{{tube + ball - i, i, tube - i}, false};
}

Want CapsuleAlongBallFirst(double d)
{
    Want w = CapsuleAlong(d);
    w.v[2] = 4 * kPi / 3 - w.v[1];
    return w;
}

// The unit ball at the origin and the tube of radius 0.6 from z = 0.8 + d
// to 2 + d, the ball first: at d = 0 the tube's bottom circle lies on the
// ball. The ball's part in the tube is its cap above the tube's bottom, or
// below 0.8 the tube's piece down to its bottom as well.
Want EndOnBall(double d)
{
    const double z = 0.8 + d, tube = kPi * 0.36 * 1.2, ball = 4 * kPi / 3;
    const double h = std::max(z, 0.8);
    const double i = kPi * ((1 - h) - (1 - h * h * h) / 3) + kPi * 0.36 * (h - z);
    return Want{{tube + ball - i, i, ball - i}, false};
}

// The tube first: the difference is the tube less the ball.
Want EndOnBallTubeFirst(double d)
{
    Want w = EndOnBall(d);
    w.v[2] = kPi * 0.36 * 1.2 - w.v[1];
    return w;
}

void Tube(NK_SHELL** s)
{
    *s = CylinderZ(0, 0, 0, 2, 1);
}

void Ball(double d, NK_SHELL** s)
{
    const double C[3] = {0, 0, 2};
    *s = nk_sh_sphere(C, 1 + d);
}

const Family kFamilies[] = {
    {"capsule, the tube first",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         Tube(a);
         Ball(d, b);
     },
     Capsule, 0.01, nullptr},
    {"capsule, the ball first",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         Ball(d, a);
         Tube(b);
     },
     CapsuleBallFirst, 0.01, nullptr},
    // Moved along the axis the ball's equator leaves the rim, its crossing
    // with the cap's plane within d^2 / 2 of it: further than 1e-9 the
    // side and the ball no longer count as touching there and the
    // booleans still refuse; only the exact position and +-1e-9 run.
    {"capsule with the ball moved along the axis, the tube first",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 2 + d};
         Tube(a);
         *b = nk_sh_sphere(C, 1);
     },
     CapsuleAlong, 0.01, nullptr},
    {"capsule with the ball moved along the axis, the ball first",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 2 + d};
         *a = nk_sh_sphere(C, 1);
         Tube(b);
     },
     CapsuleAlongBallFirst, 0.01, nullptr},
    {"tube's end circle on a ball, the ball first",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0};
         *a = nk_sh_sphere(C, 1);
         *b = CylinderZ(0, 0, 0.8 + d, 2 + d, 0.6);
     },
     EndOnBall, 0.01, nullptr},
    {"tube's end circle on a ball, the tube first",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0};
         *a = CylinderZ(0, 0, 0.8 + d, 2 + d, 0.6);
         *b = nk_sh_sphere(C, 1);
     },
     EndOnBallTubeFirst, 0.01, nullptr},
};

// Turns about axes through the origin, applied to both solids before the
// runner scales them: the end circle then crosses the ball's seam and the
// tube's seam at other places each time.
struct Turn {
    double axis[3];
    double angle;
};
const Turn kTurns[] = {{{0, 0, 1}, 0}, {{1, 2, 3}, 0.7}, {{-0.6, 0.3, 0.8}, 2.1}};
const int kNumTurns = sizeof kTurns / sizeof kTurns[0];

Family Turned(const Family& f, const Turn& t)
{
    Family g = f;
    const auto make = f.make;
    const Turn turn = t;
    g.make = [make, turn](double d, NK_SHELL** a, NK_SHELL** b) {
        make(d, a, b);
        const double O[3] = {0, 0, 0};
        double M[16];
        TurnMatrix(turn.axis, turn.angle, O, M);
        if (*a && nk_xform4(*a, M) != 0)
            nk_free((void**)a);
        if (*b && nk_xform4(*b, M) != 0)
            nk_free((void**)b);
    };
    return g;
}

// The offsets run at scales 0.03 and 30: the exact position, +-1e-5 and
// +-1e-9.
const std::vector<int> kSampled = {0, 3, 4, 7, 8};

class TouchingCircle : public testing::TestWithParam<int> {};

// The families moved along the axis run these offsets only: the exact
// position and +-1e-9.
const std::vector<int> kNearest = {0, 7, 8};
const int kAlong = 2;  // the first family moved along the axis

// Family and turn p placed as at, at those of its offsets from kOffsets[k0]
// to kOffsets[k1 - 1]: at scale 1 every offset, scaled the sample; the
// families moved along the axis the nearest offsets only. Each scale is a
// test, and at scale 1 each part of the offsets: short under the
// sanitizers.
void RunTouchingCircle(int p, const Placing& at, int k0 = 0, int k1 = 9)
{
    const int k = p / kNumTurns;
    const Family f = Turned(kFamilies[k], kTurns[p % kNumTurns]);
    const bool along = k == kAlong || k == kAlong + 1;
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<int> ks;
    for (const int i : along ? kNearest : at.scale == 1 ? all : kSampled)
        if (i >= k0 && i < k1)
            ks.push_back(i);
    RunFamily(f, ks, at);
}

TEST_P(TouchingCircle, RightSolidExactAnd1e3)
{
    RunTouchingCircle(GetParam(), kAsBuilt, 0, 3);
}

TEST_P(TouchingCircle, RightSolidAt1e5)
{
    RunTouchingCircle(GetParam(), kAsBuilt, 3, 5);
}

TEST_P(TouchingCircle, RightSolidAt1e7And1e9)
{
    RunTouchingCircle(GetParam(), kAsBuilt, 5, 9);
}

TEST_P(TouchingCircle, RightSolidAtScale0_03)
{
    RunTouchingCircle(GetParam(), Placing{0.03, false});
}

TEST_P(TouchingCircle, RightSolidAtScale30)
{
    RunTouchingCircle(GetParam(), Placing{30, false});
}

std::string Name(const testing::TestParamInfo<int>& info)
{
    std::string s = kFamilies[info.param / kNumTurns].name;
    for (char& c : s)
        if (!std::isalnum((unsigned char)c))
            c = '_';
    return s + "_turn" + std::to_string(info.param % kNumTurns);
}

INSTANTIATE_TEST_SUITE_P(TubeFirst, TouchingCircle, testing::Range(0, kNumTurns), Name);
INSTANTIATE_TEST_SUITE_P(BallFirst, TouchingCircle, testing::Range(kNumTurns, 2 * kNumTurns), Name);
INSTANTIATE_TEST_SUITE_P(Along, TouchingCircle, testing::Range(2 * kNumTurns, 4 * kNumTurns), Name);
INSTANTIATE_TEST_SUITE_P(EndOnBall, TouchingCircle, testing::Range(4 * kNumTurns, 6 * kNumTurns),
                         Name);

}  // namespace
}  // namespace gi_bool_tangent_test
