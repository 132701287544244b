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
#include "tests/support/bool_families.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gi_bool_hole_test {

using namespace booltable;

namespace {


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
    const Family& f = HoleFamily(p);
    if (n == 0) {
        RunFamily(f);
        return;
    }
    RunFamily(f, kSampled[n], kPlacings[n]);
}

std::string FamilyName(const testing::TestParamInfo<int>& info)
{
    const char* how[4] = {"", "_turned", "_small", "_large"};
    std::string s = HoleFamily(info.param % kPlaced).name;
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
