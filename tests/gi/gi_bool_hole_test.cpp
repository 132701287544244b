// The boolean commands' shell operations on a plate with a hole drilled
// through it and a solid whose face crosses the hole's wall along a whole
// circle (a boss over the hole, from above or below, overlapping or
// standing on the plate; a box across the hole inside the plate; a ball
// over it), and on solids standing on a cylinder's end with their base disk
// on its cap (a cone of the cap's radius, smaller or larger, a cylinder).
// Each family runs at the exact position and moved by +-1e-3 .. +-1e-9
// through union, intersection and difference with the kernel checking every
// result, as built and again turned and moved, and scaled by 0.01 and 100:
// the volume must match the closed form, or, below the model tolerance, the
// exact position's answer within the tolerance times the contact area;
// where no single closed shell is the answer the operation must refuse.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_table.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gi_bool_hole_test {

using namespace booltable;

namespace {

// The plate [0,2]^3 with a hole of radius 0.3 drilled through it along the
// vertical through (x, 1).
NK_SHELL* Plate(double x)
{
    NK_SHELL* box = Box(0, 0, 0, 2, 2, 2);
    NK_SHELL* drill = CylinderZ(x, 1, -1, 3, 0.3);
    void* r = nullptr;
    if (box && drill && GI_ShellDifference(box, drill, &r) != 0 && r)
        nk_free(&r);
    nk_free((void**)&box);
    nk_free((void**)&drill);
    return r && nk_ob_rec(r) == NK_SHELL_ID ? (NK_SHELL*)r : nullptr;
}

const double kHole = 0.09 * kPi;      // the hole's section
const double kPlate = 8 - 2 * kHole;  // the plate's volume

// The frustum of height h between radii R and r.
double Frustum(double h, double R, double r)
{
    return kPi * h * (R * R + R * r + r * r) / 3;
}

// The volumes for a solid of volume b whose part in the plate is o.
Want InPlate(double b, double o)
{
    return Want{{kPlate + b - o, o, kPlate - o}, false};
}

// The volumes for a solid of volume b standing on the plate (or a
// cylinder's end) of volume a at d (apart for d > 0), pressed in by -d
// over the section s below it.
Want Standing(double a, double b, double d, double s)
{
    const double o = d < 0 ? -d * s : 0;
    return Want{{d > 0 ? kNone : a + b - o, d >= 0 ? kNone : o, a - o}, false};
}

const Family kFamilies[] = {
    // The case: the box [0.5,1.5]^2 x [1.9 + d, 3] over the hole,
    // its bottom crossing the hole's wall along a whole circle.
    {"box across a hole's top",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(1);
         *b = Box(0.5, 0.5, 1.9 + d, 1, 1, 1.1 - d);
     },
     [](double d) { return InPlate(1.1 - d, (0.1 - d) * (1 - kHole)); }, 0, nullptr},
    // The same with the coaxial cylinder of radius 0.5.
    {"cylinder across a hole's top",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(1);
         *b = CylinderZ(1, 1, 1.9 + d, 3, 0.5);
     },
     [](double d) { return InPlate(kPi * 0.25 * (1.1 - d), (0.1 - d) * (kPi * 0.25 - kHole)); }, 0, nullptr},
    // The hole moved to x = 0.6: the box's side x = 0.5 cuts its wall too,
    // the hole's section in the box less the segment beyond that side.
    {"box across a hole's top and wall",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(0.6);
         *b = Box(0.5, 0.5, 1.9 + d, 1, 1, 1.1 - d);
     },
     [](double d) { return InPlate(1.1 - d, (0.1 - d) * (1 - kHole + Segment(0.3, 0.2))); }, 0, nullptr},
    // The box [0.5,1.5]^2 x [-1, 0.1 + d] covering the hole from below.
    {"box covering a hole from below",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(1);
         *b = Box(0.5, 0.5, -1, 1, 1, 1.1 + d);
     },
     [](double d) { return InPlate(1.1 + d, (0.1 + d) * (1 - kHole)); }, 0, nullptr},
    // The box [0.5,1.5]^2 x [0.5 + d, 1.5 + d] inside the plate across the
    // hole: the union plugs the hole, the difference leaves a chamber open
    // to it.
    {"box across a hole inside the plate",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(1);
         *b = Box(0.5, 0.5, 0.5 + d, 1, 1, 1);
     },
     [](double) { return InPlate(1, 1 - kHole); }, 0, nullptr},
    // The ball of radius 0.5 at (1, 1, 2 + d): over each circle of radius
    // p < 0.3 about the axis it reaches sqrt(0.25 - p^2) - d below the top.
    {"ball over a hole",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {1, 1, 2 + d};
         *a = Plate(1);
         *b = nk_sh_sphere(C, 0.5);
     },
     [](double d) {
         const double in = Simpson(
             [d](double p) { return 2 * kPi * p * std::max(0.0, std::sqrt(0.25 - p * p) - d); }, 0, 0.3,
             2000);
         return InPlate(kPi / 6, Cap(0.5, 0.5 - d) - in);
     },
     // The curves where the ball meets the plate are traced to the
     // tolerance: a small model's volume is off by it over a thin band.
     0.01, nullptr},
    // The box [0.5,1.5]^2 x [2 + d, 3 + d] standing on the plate over the
    // hole: its bottom lies on the top face round the hole's opening.
    {"box standing over a hole",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(1);
         *b = Box(0.5, 0.5, 2 + d, 1, 1, 1);
     },
     [](double d) { return Standing(kPlate, 1, d, 1 - kHole); }, 1 - kHole, nullptr},
    // The coaxial cylinder of radius 0.5 standing on the plate.
    {"cylinder standing over a hole",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(1);
         *b = CylinderZ(1, 1, 2 + d, 3 + d, 0.5);
     },
     [](double d) { return Standing(kPlate, kPi * 0.25, d, kPi * 0.25 - kHole); }, kPi * 0.25 - kHole, nullptr},
    // The cylinder of radius 1 from z = 0 to 1 and the cone of base radius 1
    // from z = 1 + d to its apex 1 higher: the base disk on the top cap.
    {"cone standing on a cylinder's end",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, 1 + d}, Q[3] = {0, 0, 2 + d};
         *a = CylinderZ(0, 0, 0, 1, 1);
         *b = Cone(P, Q, 1, 0);
     },
     [](double d) {
         const double o = d < 0 ? Frustum(-d, 1, 1 + d) : 0;
         return Want{{d > 0 ? kNone : 4 * kPi / 3 - o, d >= 0 ? kNone : o, kPi - o}, false};
     },
     kPi, nullptr},
    // The cone of base radius 1 + d on the cap: its base circle on the
    // cap's, or a hair outside or inside it.
    {"cone of about the cap's radius on a cylinder's end",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, 1}, Q[3] = {0, 0, 2};
         *a = CylinderZ(0, 0, 0, 1, 1);
         *b = Cone(P, Q, 1 + d, 0);
     },
     [](double d) { return Want{{kPi + kPi * (1 + d) * (1 + d) / 3, kNone, kPi}, false}; }, kPi, nullptr},
    // Cones of base radius 0.9 and 1.1.
    {"smaller cone standing on a cylinder's end",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, 1 + d}, Q[3] = {0, 0, 2 + d};
         *a = CylinderZ(0, 0, 0, 1, 1);
         *b = Cone(P, Q, 0.9, 0);
     },
     [](double d) {
         const double o = d < 0 ? Frustum(-d, 0.9, 0.9 * (1 + d)) : 0;
         return Want{{d > 0 ? kNone : kPi * 1.27 - o, d >= 0 ? kNone : o, kPi - o}, false};
     },
     kPi * 0.81, nullptr},
    {"larger cone standing on a cylinder's end",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, 1 + d}, Q[3] = {0, 0, 2 + d};
         *a = CylinderZ(0, 0, 0, 1, 1);
         *b = Cone(P, Q, 1.1, 0);
     },
     [](double d) {
         // Pressed in, the cone is wider than the cap only where its radius
         // 1.1 (2 + d - z) exceeds 1.
         const double o = d < 0 ? Simpson(
                                      [d](double z) {
                                          const double r = std::min(1.0, 1.1 * (2 + d - z));
                                          return kPi * r * r;
                                      },
                                      1 + d, 1, 2000)
                                : 0;
         return Want{{d > 0 ? kNone : kPi * (1 + 1.21 / 3) - o, d >= 0 ? kNone : o, kPi - o}, false};
     },
     kPi, nullptr},
    // The cylinder of radius 1 from z = 1 + d to 2 + d.
    {"cylinder standing on a cylinder's end",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = CylinderZ(0, 0, 0, 1, 1);
         *b = CylinderZ(0, 0, 1 + d, 2 + d, 1);
     },
     [](double d) { return Standing(kPi, kPi, d, kPi); }, kPi, nullptr},
};
const int kCount = sizeof kFamilies / sizeof kFamilies[0];

// A parameter p + n kPlaced runs family p: n = 0 as built at every
// offset, 1 turned and moved, 2 scaled by 0.01, 3 scaled by 100, at the
// exact position and a sample of the offsets either way. Scaled by 0.01,
// 1e-3 is a tenth of the plate's hole: the sample starts at 1e-5 there.
// Scaled by 100, volumes are measured to the same relative accuracy, which
// takes the longest: fewer offsets.
const int kPlaced = 100;
const Placing kPlacings[4] = {{1, false}, {1, true}, {0.01, false}, {100, false}};
const std::vector<int> kSampled[4] = {{}, {0, 1, 2, 5, 6, 8}, {0, 3, 5, 6, 8}, {0, 2, 5}};

class Hole : public testing::TestWithParam<int> {};

TEST_P(Hole, RightSolidOrRefusal)
{
    const int p = GetParam() % kPlaced, n = GetParam() / kPlaced;
    const Family& f = kFamilies[p];
    if (n == 0) {
        RunFamily(f);
        return;
    }
    RunFamily(f, kSampled[n], kPlacings[n]);
}

std::string FamilyName(const testing::TestParamInfo<int>& info)
{
    const char* how[4] = {"", "_turned", "_small", "_large"};
    std::string s = kFamilies[info.param % kPlaced].name;
    for (char& c : s)
        if (!std::isalnum((unsigned char)c))
            c = '_';
    return s + how[info.param / kPlaced];
}

std::vector<int> Params(int placing, std::vector<int> families)
{
    for (int& p : families)
        p += placing * kPlaced;
    return families;
}

// Suites short enough under the sanitizers (where a suite runs as one
// test): the hole families in groups (the ball alone scaled by 100), the
// families on a cylinder's end by placing.
static_assert(kCount == 13);
const std::vector<int> kEnds = {8, 9, 10, 11, 12};
INSTANTIATE_TEST_SUITE_P(HolesAbove, Hole, testing::ValuesIn(Params(0, {0, 1, 2})), FamilyName);
INSTANTIATE_TEST_SUITE_P(HolesBelow, Hole, testing::ValuesIn(Params(0, {3, 4, 5})), FamilyName);
INSTANTIATE_TEST_SUITE_P(HolesStanding, Hole, testing::ValuesIn(Params(0, {6, 7})), FamilyName);
INSTANTIATE_TEST_SUITE_P(Ends, Hole, testing::ValuesIn(Params(0, kEnds)), FamilyName);
INSTANTIATE_TEST_SUITE_P(HolesAboveTurned, Hole, testing::ValuesIn(Params(1, {0, 1, 2, 3})), FamilyName);
INSTANTIATE_TEST_SUITE_P(HolesBelowTurned, Hole, testing::ValuesIn(Params(1, {4, 5, 6, 7})), FamilyName);
INSTANTIATE_TEST_SUITE_P(EndsTurned, Hole, testing::ValuesIn(Params(1, kEnds)), FamilyName);
INSTANTIATE_TEST_SUITE_P(HolesAboveSmall, Hole, testing::ValuesIn(Params(2, {0, 1, 2, 3})), FamilyName);
INSTANTIATE_TEST_SUITE_P(HolesBelowSmall, Hole, testing::ValuesIn(Params(2, {4, 5, 6, 7})), FamilyName);
INSTANTIATE_TEST_SUITE_P(EndsSmall, Hole, testing::ValuesIn(Params(2, kEnds)), FamilyName);
INSTANTIATE_TEST_SUITE_P(HolesAboveLarge, Hole, testing::ValuesIn(Params(3, {0, 1, 2})), FamilyName);
INSTANTIATE_TEST_SUITE_P(HolesBelowLarge, Hole, testing::ValuesIn(Params(3, {3, 4, 6, 7})), FamilyName);
INSTANTIATE_TEST_SUITE_P(BallLarge, Hole, testing::ValuesIn(Params(3, {5})), FamilyName);
INSTANTIATE_TEST_SUITE_P(EndsLarge, Hole, testing::ValuesIn(Params(3, kEnds)), FamilyName);

}  // namespace

}  // namespace gi_bool_hole_test
