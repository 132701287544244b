// The boolean commands' shell operations on a cylinder about a torus's axis
// whose wall touches the tube along a whole circle: through the hole on the
// inner equator, and round the torus on the outer one, each picked either
// way round. Within the model tolerance of the contact (1e-9 of the size,
// and 1e-6 at scale 1) the wall crosses the tube in two circles a sliver
// apart, the surfaces between them on each other within the tolerance:
// those positions are answered as the touch. Each runs at placements of the
// sweep's seed (scaled, turned at random and moved; for the sweep's own
// family, the torus first through the hole, those where the booleans were
// refused or built a shell that failed the answer check) at the sweep's
// scales and offsets, every result judged by the tables' runner.
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_families.h"
#include "tests/support/bool_sweep.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace gi_bool_torus_ring_test {

using namespace booltable;

namespace {

// The sweep's torus: spine radius 1, tube 0.4, about the z axis; its
// equators are the circles of radius 0.6 and 1.4 in z = 0.
const double kSpine = 1, kTube = 0.4;
const double kTorus = 2 * kPi * kPi * kSpine * kTube * kTube;

// The height where the tube's section reaches the radius c from the axis.
double Reach(double c)
{
    return std::sqrt(std::max(0.0, kTube * kTube - (c - kSpine) * (c - kSpine)));
}

// The part of the torus within the radius c of its axis (inner 1, c above
// the inner equator's radius) or beyond it (inner 0, c below the outer
// equator's): each section at height z is the annulus between the tube's
// circle on that side and c.
double Band(double c, bool inner)
{
    return 2 * Simpson(
                   [c, inner](double z) {
                       const double w = std::sqrt(std::max(0.0, kTube * kTube - z * z));
                       const double a = inner ? kSpine - w : kSpine + w;
                       return kPi * std::fabs(c * c - a * a);
                   },
                   0, Reach(c), 20000);
}

// The cylinder of radius c from z = -1 to 1.
double Tube(double c)
{
    return 2 * kPi * c * c;
}

// The cylinder of radius 0.6 + d through the hole (inner) or 1.4 + d
// round the torus, the torus first or the cylinder first (the torus first
// through the hole is the sweep's family). Through the hole the cylinder
// cuts a band of the tube beyond d > 0 and lies apart below; round the
// torus it holds the torus (its difference a cavity, which touches the wall
// at d = 0) and below d < 0 the tube's band beyond the wall pokes out
// through it (the difference open through a slot).
Family OnEquator(bool inner, bool cylinder_first)
{
    Family f = {};
    f.name = inner ? "cylinder through a torus's hole, the cylinder first"
             : cylinder_first ? "cylinder round a torus, the cylinder first"
                              : "cylinder round a torus, the torus first";
    const double c0 = inner ? 0.6 : 1.4;
    f.make = [c0, cylinder_first](double d, NK_SHELL** a, NK_SHELL** b) {
        *(cylinder_first ? b : a) = Torus(0, 0, 0, kSpine, kTube);
        *(cylinder_first ? a : b) = CylinderZ(0, 0, -1, 1, c0 + d);
    };
    f.want = [inner, cylinder_first](double d) {
        const double c = (inner ? 0.6 : 1.4) + d, first = cylinder_first ? Tube(c) : kTorus;
        if (inner) {
            if (d < 0)
                return Want{{kNone, kNone, first}, false};
            const double i = d > 0 ? Band(c, true) : 0;
            return Want{{kTorus + Tube(c) - i, d > 0 ? i : kNone, first - i}, false};
        }
        if (d < 0) {
            const double o = Band(c, false);
            return Want{{Tube(c) + o, kTorus - o, first - kTorus + o}, false};
        }
        const double left = cylinder_first && d > 0 ? Tube(c) - kTorus : kNone;
        return Want{{Tube(c), kTorus, left}, cylinder_first};
    };
    f.contact = 0.01;
    return f;
}

// The placements of the sweep's seed that run: for the torus first
// through the hole each was refused or failed the check at one scale at
// least, at the exact contact and at 1e-9 and 1e-6 of the size off it.
// They run at the sweep's scales and offsets. Round the torus, the
// cylinder first and the tube poking out through its wall by 1e-3 of the
// size, placements 7 and 8 at scale 30 once split the face pair's pieces
// down to the deepest level (15 s an operation).
const int kPlacements[] = {0, 7, 8};

class CylinderOnTorusEquator : public testing::TestWithParam<int> {};

// Family p at the sweep's scale s (each scale a test: short under the
// sanitizers).
void RunOnEquator(int p, double s)
{
    NkStart();
    const int was = nk_q_check_on();
    nk_check_on();
    int g = 0;
    while (g < kGroupCount && kFamilyGroups[g].letter != 'g')
        ++g;
    ASSERT_LT(g, kGroupCount);
    const Family f = p == 0 ? kFamilyGroups[g].family(4) : OnEquator(p == 1, p == 3);
    ASSERT_TRUE(p != 0 || std::string(f.name) == "cylinder through a torus's hole");
    for (const int k : kPlacements)
        for (const double e : kSweepOffsets) {
            const Want w = f.want(e), exact = f.want(0);
            double M[16];
            SweepMatrix(125, f, k, s, M);
            for (int op = 0; op < 3; ++op) {
                const Outcome o = RunCase(f, w, exact, e, op, s, M);
                EXPECT_TRUE(o.verdict == kRightSolid || o.verdict == kRightRefusal)
                    << f.name << ", scale " << s << ", placement " << k << ", offset " << e
                    << ", " << OpName(op) << ": code " << o.code << ", volume " << o.volume
                    << " for " << o.want << ", check " << o.check;
            }
        }
    if (!was)
        nk_check_off();
}

static_assert(std::size(kSweepScales) == 3);

TEST_P(CylinderOnTorusEquator, RightSolidAtScale0_03)
{
    RunOnEquator(GetParam(), kSweepScales[0]);
}

TEST_P(CylinderOnTorusEquator, RightSolidAtScale1)
{
    RunOnEquator(GetParam(), kSweepScales[1]);
}

TEST_P(CylinderOnTorusEquator, RightSolidAtScale30)
{
    RunOnEquator(GetParam(), kSweepScales[2]);
}

INSTANTIATE_TEST_SUITE_P(ThroughTheHole, CylinderOnTorusEquator, testing::Values(0, 1));
INSTANTIATE_TEST_SUITE_P(RoundTheTorus, CylinderOnTorusEquator, testing::Values(2, 3));

}  // namespace
}  // namespace gi_bool_torus_ring_test
