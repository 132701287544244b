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
#include "kernel/nk.h"
#include "tests/support/bool_families.h"
#include "tests/support/bool_sweep.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

namespace gi_bool_near_test {

using namespace booltable;

namespace {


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
    const Family& f = NearFamily(family);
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


// A parameter p + n kSet runs family p over the offsets kSets[n].
const int kSet = 100;

std::string FamilyName(const testing::TestParamInfo<int>& info)
{
    std::string s = NearFamily(info.param % kSet).name;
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
    RunFamily(NearFamily(GetParam() % kSet), kSets[GetParam() / kSet], kAsBuilt);
}

TEST_P(NearTurned, RightSolidOrRefusal)
{
    RunFamily(NearFamily(GetParam() % kSet), kSets[GetParam() / kSet], kTurned);
}

// At scale 0.01 the near-contact tolerance (1e-3) is a tenth of the
// solids' size: the snaps and contact tests are measured against the faces
// involved rather than fixed lengths, so that the same positions hold.
TEST_P(NearSmall, RightSolidOrRefusal)
{
    const Placing small{0.01, true};
    RunFamily(NearFamily(GetParam()), kSampled, small);
}

TEST_P(NearLarge, RightSolidOrRefusal)
{
    const Placing large{100, true};
    RunFamily(NearFamily(GetParam()), kSampled, large);
}

// The equal solids one of which is turned about itself, as built and
// turned at every offset (the balls in four sets of the offsets), at
// scales 0.01, 30 and 100 on a sample (a suite each, and a test to a
// placing and scale: short under the sanitizers; at 30 the volumes of the
// equal-solids test once came out apart).
TEST_P(NearEqualTurned, RightSolidOrRefusal)
{
    RunFamily(NearFamily(GetParam() % kSet), kSets[GetParam() / kSet], kAsBuilt);
}

TEST_P(NearEqualTurned, RightSolidOrRefusalTurned)
{
    RunFamily(NearFamily(GetParam() % kSet), kSets[GetParam() / kSet], kTurned);
}

// Balls moved 1e-3 apart cross at a grazing angle and the crescent of
// their difference is 1e-3 thick: its volume counts every 1e-9 of its
// rim's placing. At scales 30 and 100 the balls 1e-3 apart cross at 3e-5
// and 1e-5 and the crescent is that fraction of the radius thick, while a
// ball's seam is carried in its faces' parameters to 5e-8 of the radius
// (the ball alone measures 3e-10 of its volume off, 1e-5 of the crescent
// at 100): the balls skip that offset there. The offsets from the exact
// position to 1e-5 (wide) or those of 1e-7 and less (fine), or all.
enum LargeOffsets { kAllOffsets, kWideOffsets, kFineOffsets };
void RunEqualTurnedLarge(int family, const Placing& at, LargeOffsets which)
{
    const std::vector<int> large = family == kTurnedBalls ? std::vector<int>{0, 4, 5, 8} : kSampled;
    std::vector<int> ks;
    for (const int k : large)
        if (which == kAllOffsets || (which == kWideOffsets) == (k < 5))
            ks.push_back(k);
    RunFamily(NearFamily(family), ks, at);
}

TEST_P(NearEqualTurnedScaled, RightSolidOrRefusalAtScale0_01)
{
    RunFamily(NearFamily(GetParam()), kSampled, Placing{0.01, true});
}

TEST_P(NearEqualTurnedScaled, RightSolidOrRefusalAtScale30)
{
    RunEqualTurnedLarge(GetParam(), Placing{30, false}, kAllOffsets);
}

TEST_P(NearEqualTurnedScaled, RightSolidOrRefusalAtScale100Wide)
{
    RunEqualTurnedLarge(GetParam(), Placing{100, true}, kWideOffsets);
}

TEST_P(NearEqualTurnedScaled, RightSolidOrRefusalAtScale100Fine)
{
    RunEqualTurnedLarge(GetParam(), Placing{100, true}, kFineOffsets);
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
        RunFamily(NearFamily(family), family == kTurnedBalls ? sampled : kSampled, at);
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
        RunFamily(NearFamily(7), std::vector<int>{6}, Placing{3, turned});
        RunFamily(NearFamily(7), std::vector<int>{7}, Placing{5, turned});
    }
}

// The box side 1e-6 (the distance tolerance at scale 1) outside the plane
// of the cylinder's seam, at two placements of the sweep. The seam's
// crossing with the box's bottom and top was found on the box's side edge
// by the seam, while that edge found the cylinder's face beside the seam:
// two vertices a hair apart, and the arc between them ran the long way
// round the cylinder. The kernel's union and intersection kept the
// cylinder's band outside the box (3 pi / 2 for pi / 2) and passed the
// answer check. The kernel itself answers right now, without the
// near-contact retry.
TEST(NearSeamPlane, KernelCutsBesideTheSeam)
{
    NkStart();
    const Family& f = NearFamily(6);
    const double e = -1e-6;
    const Want w = f.want(e);
    NK_SHELL* (*const ops[3])(NK_SHELL*, NK_SHELL*, double, int*) = {nk_sh_union, nk_sh_isect,
                                                                      nk_sh_diff};
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    for (const int k : {2, 16}) {
        double M[16];
        SweepMatrix(125, f, k, 1, M);
        for (int op = 0; op < 3; ++op) {
            NK_SHELL* a = nullptr;
            NK_SHELL* b = nullptr;
            f.make(e, &a, &b);
            ASSERT_TRUE(a && b);
            ASSERT_EQ(nk_xform4(a, M), 0);
            ASSERT_EQ(nk_xform4(b, M), 0);
            int err = 0;
            NK_SHELL* r = ops[op](a, b, tol, &err);
            EXPECT_EQ(err, 0) << "placement " << k << " op " << op;
            if (r) {
                EXPECT_EQ(nk_check(r), 0) << "placement " << k << " op " << op;
                EXPECT_NEAR(Volume(r, 1e-9), w.v[op], 1e-6 * w.v[op])
                    << "placement " << k << " op " << op;
                nk_free((void**)&r);
            } else {
                ADD_FAILURE() << "no result, placement " << k << " op " << op;
            }
            nk_free((void**)&a);
            nk_free((void**)&b);
        }
    }
}

// Placements of the sweep (its seed, scale 1) at offsets of the distance
// tolerance. The equal balls one turned about its centre, 1e-6 apart: the
// centres came out a few roundings more than the tolerance apart, the test
// for equal solids took them for two, and the kernel cannot cut balls that
// lie within the tolerance of each other all round (union and intersection
// refused). The same balls 1e-3 apart: the crescent of the difference,
// right to 1e-7 of it, was measured 4e-6 of it off (the judge measures
// more finely now before it counts a volume off). The upright cone's apex
// 1e-6 through the box's top: where the apex came out off the top's plane
// by the rounding, the cone's seam crossed the plane a hair below it, on a
// circle smaller than the tolerance that no stage builds; the retry moved
// the cone down onto the top, and the intersection lost the slab the move
// took off its bottom (1.5e-6 of its volume).
TEST(NearSweepPlacements, RightSolid)
{
    NkStart();
    ExpectRightSolids(125, {"n12:1:14:-1e-6:bu", "n12:1:14:-1e-6:bi", "n12:1:18:-1e-6:bu",
                            "n12:1:18:-1e-6:bi", "n12:1:19:+1e-3:bd", "n12:1:2:-1e-3:bd",
                            "n12:30:2:-1e-3:bd", "n9:1:1:+1e-6:bi", "n9:1:4:+1e-6:bi",
                            "n9:1:19:+1e-6:bi"});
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
    const double C[3] = {0, 0, 0}, c = 1 / std::sqrt(3.0), kBall = 4 * kPi / 3;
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
INSTANTIATE_TEST_SUITE_P(EqualBalls, NearEqualTurned,
                         testing::Values(kTurnedBalls + kSet, kTurnedBalls + 2 * kSet,
                                         kTurnedBalls + 3 * kSet, kTurnedBalls + 4 * kSet),
                         FamilyName);
INSTANTIATE_TEST_SUITE_P(EqualCylinders, NearEqualTurned, testing::Values(kTurnedBalls + 1),
                         FamilyName);
INSTANTIATE_TEST_SUITE_P(EqualBalls, NearEqualTurnedScaled, testing::Values(kTurnedBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(EqualBalls, NearBallsScaled, testing::Values(kEqualBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(TurnedBalls, NearBallsScaled, testing::Values(kTurnedBalls), FamilyName);
INSTANTIATE_TEST_SUITE_P(EqualCylinders, NearEqualTurnedScaled, testing::Values(kTurnedBalls + 1),
                         FamilyName);

}  // namespace

}  // namespace gi_bool_near_test
