// The boolean commands' shell operations on two cones apex to apex (height
// 1, base radius 1, about one axis), the second pressed d of the size into
// the first: their common part is a double cone of height -d about the
// apexes, whose crossing is a circle of radius -d / 2. At the exact
// contact and within the distance tolerance of it the cones touch at a
// point: the difference is the first cone, and union and intersection
// (no one shell) are refused. Pressed further, each operation has its one
// shell, which union and intersection may still refuse while the common
// part is thinner than the intersection tolerance; the difference never
// may. Turned
// about several axes and scaled by 0.03, 1 and 30, each answer is judged
// by the tables' judge: the volume of the closed form, a result that
// checks and is closed.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_families.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace gi_bool_apex_test {

using namespace booltable;

namespace {

const Family& Cones()
{
    return TangentFamily(3);
}

struct Turn {
    double axis[3];
    double angle;
};

// The cones turned about an axis through the origin by angle, then scaled
// by s and moved: their seams and apexes nowhere near a coordinate plane.
void Placed(const Turn& t, double s, double M[16])
{
    const double O[3] = {0, 0, 0}, T[3] = {0.37, -1.21, 0.83};
    TurnMatrix(t.axis, t.angle, O, M);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            M[4 * i + j] *= s;
        M[4 * i + 3] = s * T[i];
    }
}

const Turn kTurns[] = {{{0, 0, 1}, 0},          {{1, 2, 3}, 0.7},   {{-0.6, 0.3, 0.8}, 2.1},
                       {{0.2, -1, 0.4}, -1.3}, {{1, 1, -1}, 2.9}};

// The three operations at offset e (a part of the size) and scale s: the
// difference a right solid, union and intersection a right solid or,
// within the intersection tolerance of the exact contact, a refusal.
void ExpectOps(double e, double s, const Turn& t)
{
    const Family& f = Cones();
    double M[16];
    Placed(t, s, M);
    for (int op = 0; op < 3; ++op) {
        const Outcome o = RunCase(f, f.want(e), f.want(0), e, op, s, M);
        EXPECT_TRUE(o.verdict == kRightSolid || (op != 2 && o.verdict == kRightRefusal))
            << "offset " << e << ", scale " << s << ", turned by " << t.angle << ", "
            << OpName(op) << ": code " << o.code << ", volume " << o.volume << " for "
            << o.want << ", check " << o.check << (o.check >= 0 && !o.closed ? ", not closed" : "");
    }
}

class ConesApexToApex : public testing::TestWithParam<double> {};

// The exact contact and the offsets within the distance tolerance at the
// scale: the cones touch at their apexes only, both poles at one point
// with no direction common to their fans, or a seam crossing the other
// cone's a hair from it.
TEST_P(ConesApexToApex, Touching)
{
    NkStart();
    nk_check_on();
    const double s = GetParam();
    for (const Turn& t : kTurns)
        for (const double e : {0.0, -1e-9, -1e-6 / s})
            ExpectOps(e, s, t);
}

// Pressed together beyond the tolerance: the seams cross near the apexes
// and the common circle is small, its parameter line on each cone crossing
// the seam.
TEST_P(ConesApexToApex, Pressed)
{
    NkStart();
    nk_check_on();
    const double s = GetParam();
    for (const Turn& t : kTurns)
        for (const double e : {-3e-5 / s, -1e-3})
            ExpectOps(e, s, t);
}

INSTANTIATE_TEST_SUITE_P(Scaled, ConesApexToApex, testing::Values(0.03, 1.0, 30.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return info.param == 0.03 ? std::string("By0_03")
                                    : info.param == 1  ? std::string("By1")
                                                       : std::string("By30");
                         });

}  // namespace

}  // namespace gi_bool_apex_test
