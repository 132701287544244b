// The boolean commands' shell operations on solids that touch or nearly
// touch: a box or cylinder inside another solid near its wall, coaxial
// cylinders, a cylinder lying on a box face or against another cylinder,
// equal crossing cylinders, a sphere on a box, in a cone, or with its seam
// in a box face, boxes sharing a face, an edge or a corner, cylinders
// crossing at a point, a torus or a cone lying on a box face, a ball in a
// cylinder of its radius, and two families picked the other way round.
// Each family runs
// at the exact position and moved by +-1e-3 .. +-1e-9, through union,
// intersection and difference with the kernel checking every result: the
// volume must match the closed form, or, below the model tolerance 1e-3,
// the exact position's answer within 1e-3 times the contact area; where no
// single closed shell is the answer (solids apart, an empty intersection, a
// cavity) the operation must refuse. No operation may answer a wrong solid.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_families.h"
#include "tests/support/bool_sweep.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace gi_bool_touch_test {

using namespace booltable;

namespace {


class Touching : public testing::TestWithParam<int> {};

// A parameter p + n kOffsetPart + m kOpPart runs family p over part n of
// the offsets: 1 the exact position and 1e-3 either way, 2 1e-5 either
// way, 3 1e-7 and 1e-9 either way, 4 and 5 the two of part 2 alone, 6 and
// 7 the halves of part 3, 1e-7 and 1e-9 either way (0 all); through every
// operation (m = 0) or operation m - 1 alone.
const int kOffsetPart = 100;
const int kOpPart = 1000;
const int kPartOffsets[8][2] = {{0, 9}, {0, 3}, {3, 5}, {5, 9}, {3, 4}, {4, 5}, {5, 7}, {7, 9}};

TEST_P(Touching, RightSolidOrRefusal)
{
    const int p = GetParam() % kOpPart, part = p / kOffsetPart, op = GetParam() / kOpPart - 1;
    const Family& f = TouchingFamily(p % kOffsetPart);
    std::vector<int> ks;
    for (int k = kPartOffsets[part][0]; k < kPartOffsets[part][1]; ++k)
        ks.push_back(k);
    if (op < 0)
        RunFamily(f, ks, kAsBuilt);
    else
        RunFamilyOp(f, ks, op, kAsBuilt);
}

std::string FamilyName(const testing::TestParamInfo<int>& info)
{
    const int p = info.param % kOpPart;
    std::string s = TouchingFamily(p % kOffsetPart).name;
    for (char& c : s)
        if (!std::isalnum((unsigned char)c))
            c = '_';
    // A family run in parts of its offsets names the part, and the
    // operation where it runs one alone.
    if (const int part = p / kOffsetPart)
        s += "_offsets" + std::to_string(part);
    if (const int op = info.param / kOpPart)
        s += "_" + OpName(op - 1);
    return s;
}

// Nine suites, so that each stays short under the sanitizers (where a
// suite runs as one test, or each test alone for the long ones of
// tests/split_suites.txt): solids against walls, curved contacts (the
// sphere with its seam in a box face in four parts of the offsets, those
// 1e-5 either way an operation to a test, and the sphere in a cone in
// four), boxes, equal crossing cylinders (in four parts of the offsets),
// cylinders crossing at a point, and contacts along circles and lines,
// with operands picked the other way round (in two suites; the sphere in
// a cone picked the other way and the torus over a box face's edge in
// parts of the offsets).
static_assert(kTouchingCount == 26);
INSTANTIATE_TEST_SUITE_P(Walls, Touching, testing::Range(0, 6), FamilyName);
INSTANTIATE_TEST_SUITE_P(Curved, Touching,
                         testing::Values(6 + kOffsetPart, 6 + 4 * kOffsetPart + kOpPart,
                                         6 + 4 * kOffsetPart + 2 * kOpPart,
                                         6 + 4 * kOffsetPart + 3 * kOpPart,
                                         6 + 5 * kOffsetPart + kOpPart,
                                         6 + 5 * kOffsetPart + 2 * kOpPart,
                                         6 + 5 * kOffsetPart + 3 * kOpPart, 6 + 3 * kOffsetPart,
                                         7, 8, 9 + kOffsetPart, 9 + 2 * kOffsetPart,
                                         9 + 6 * kOffsetPart, 9 + 7 * kOffsetPart),
                         FamilyName);
INSTANTIATE_TEST_SUITE_P(Boxes, Touching, testing::Range(10, 16), FamilyName);
INSTANTIATE_TEST_SUITE_P(Crossed, Touching, testing::Values(16 + kOffsetPart), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossedNear, Touching,
                         testing::Values(16 + 4 * kOffsetPart, 16 + 5 * kOffsetPart), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossedNearer, Touching, testing::Values(16 + 3 * kOffsetPart), FamilyName);
INSTANTIATE_TEST_SUITE_P(CrossedAtAPoint, Touching, testing::Range(17, 18), FamilyName);
INSTANTIATE_TEST_SUITE_P(Circles, Touching,
                         testing::Values(18, 19, 20 + kOffsetPart, 20 + 2 * kOffsetPart,
                                         20 + 6 * kOffsetPart, 20 + 7 * kOffsetPart, 21),
                         FamilyName);
INSTANTIATE_TEST_SUITE_P(MoreCircles, Touching,
                         testing::Values(22, 23, 24 + kOffsetPart, 24 + 2 * kOffsetPart,
                                         24 + 3 * kOffsetPart, 25 + kOffsetPart,
                                         25 + 2 * kOffsetPart, 25 + 3 * kOffsetPart),
                         FamilyName);

// Union and difference of [0,2]^3 and the solid B that lies on it, with
// the kernel checking each: the union's volume is given, the difference
// is the box.
void ExpectUnionAndDifference(const std::function<NK_SHELL*()>& B, double united, const std::string& what)
{
    const GiBoolOp ops[2] = {GI_ShellUnion, GI_ShellDifference};
    const double want[2] = {united, 8};
    for (int op = 0; op < 2; ++op) {
        NK_SHELL* a = Box(0, 0, 0, 2, 2, 2);
        NK_SHELL* b = B();
        ASSERT_TRUE(a && b) << what;
        void* r = nullptr;
        const int code = ops[op](a, b, &r);
        EXPECT_TRUE(r) << what << ", " << OpName(2 * op) << ": code " << code;
        if (r) {
            EXPECT_EQ(nk_check(r), 0) << what << ", " << OpName(2 * op);
            EXPECT_NEAR(Volume(r, 1e-7), want[op], 1e-5) << what << ", " << OpName(2 * op);
            nk_free(&r);
        }
        nk_free((void**)&a);
        nk_free((void**)&b);
    }
}

// The cone lying on its side turned about the vertical through (1, 1) by
// every 30 degrees, at the exact contact and 1e-7 above or in the face:
// the ruling along the face meets the cone's seam and its pole at other
// places of their parameters each time. Union and difference give the
// exact position's solids (the pole's side split where the ruling leaves
// it must keep its parameters when nothing else is cut).
TEST(LyingCone, TurnedAboutTheVertical)
{
    NkStart();
    const double c = 1 / std::sqrt(1.25), s = 0.5 * c, cone = kPi * 0.25 / 3;
    const int was = nk_q_check_on();
    nk_check_on();
    for (int deg = 0; deg < 360; deg += 30)
        for (const double d : {0.0, 1e-7, -1e-7}) {
            const double a = deg * kPi / 180, ux = std::cos(a), uy = std::sin(a);
            const double Q[3] = {1 - 0.6 * ux, 1 - 0.6 * uy, 2 + d};
            const double P[3] = {Q[0] + c * ux, Q[1] + c * uy, 2 + d + s};
            ExpectUnionAndDifference([&] { return Cone(P, Q, 0.5, 0); }, 8 + cone,
                                     std::to_string(deg) + " degrees, offset " + std::to_string(d));
        }
    if (!was)
        nk_check_off();
}

// The same cone turned about its own axis by 6 degrees and every 12 from
// there before it is laid down, at the exact contact and 1e-7 off it: the
// seam passes the ruling along the face on either side, closer than the
// step the touch test takes across that ruling from the apex (which then
// lies beyond the seam).
// Union and difference give the exact position's solids. (180 degrees, the
// seam itself along the face, is left out: that contact is still refused.)
TEST(LyingCone, SeamTurnedPastTheTouchingRuling)
{
    NkStart();
    const double c = 1 / std::sqrt(1.25), s = 0.5 * c, cone = kPi * 0.25 / 3;
    const double Q[3] = {0.2, 1, 2}, axis[3] = {c, 0, s};
    const int was = nk_q_check_on();
    nk_check_on();
    for (int deg = 6; deg < 360; deg += 12)
        for (const double d : {0.0, 1e-7, -1e-7}) {
            const double Qd[3] = {Q[0], Q[1], Q[2] + d}, P[3] = {Q[0] + c, Q[1], Q[2] + d + s};
            double M[16];
            TurnMatrix(axis, deg * kPi / 180, Qd, M);
            ExpectUnionAndDifference(
                [&] {
                    NK_SHELL* b = Cone(P, Qd, 0.5, 0);
                    if (b && nk_xform4(b, M) != 0)
                        nk_free((void**)&b);
                    return b;
                },
                8 + cone, std::to_string(deg) + " degrees about the axis, offset " + std::to_string(d));
        }
    if (!was)
        nk_check_off();
}

// Placements of the sweep where the cone's seam, turned in its own frame,
// lay beside the ruling along the face: answered and right.
TEST(LyingConeSweep, PlacementsAnswered)
{
    NkStart();
    ExpectRightSolids(132, {"t22:0.03:14:+1e-6:bd", "t22:1:14:-1e-9:bu", "t22:1:14:+1e-9:bd", "t22:30:0:0:bu",
                            "t22:30:0:0:bd"},
                      true);
}

// The torus of the table lying on each face of [0,2]^3 (its axis across
// the face), at the exact contact and 1e-7 off it either way: moved onto
// the contact, its control points land within a unit of rounding of the
// face, a hair into it on some sides. Union and difference give the exact
// position's solids.
TEST(LyingTorus, OnEveryFaceOfABox)
{
    NkStart();
    const double torus = 2 * kPi * kPi * 0.6 * 0.09;
    const int was = nk_q_check_on();
    nk_check_on();
    for (int face = 0; face < 6; ++face)
        for (const double d : {0.0, 1e-7, -1e-7}) {
            const int k = face / 2;
            double C[3] = {1, 1, 1}, axis[3] = {0, 0, 0};
            axis[k] = 1;
            C[k] = face % 2 ? 2.3 + d : -0.3 - d;
            const auto torus_at = [&] {
                NK_SURFACE* srf = nullptr;
                return nk_torus(C, axis, 0.3, 0.3, &srf) == 0 ? nk_srf_to_sh(&srf) : nullptr;
            };
            ExpectUnionAndDifference(torus_at, 8 + torus,
                                     "face " + std::to_string(face) + ", offset " + std::to_string(d));
        }
    if (!was)
        nk_check_off();
}

// The ball of a tube's radius resting on its bottom inside it, at the
// exact contact, the ball turned in its own frame so that its seam touches
// the tube's side where the ball does: the surfaces only touch along the
// equator, and the seam's touch is no crossing. Tracing from it closed a
// sliver loop within the tolerance of the equator, and the difference came
// back as one shell joining the pieces above and below the equator, which
// meet only along it (no closed solid: refused); union and intersection
// are the tube and the ball.
TEST(BallInTube, SeamTouchingTheContactCircle)
{
    NkStart();
    ExpectRightSolids(191, {"t23:0.03:17:0:bu", "t23:0.03:17:0:bi"}, true);
    SweepCase c;
    ASSERT_TRUE(ParseSweepCase("t23:0.03:17:0:bd", &c));
    c.own = true;
    const int was = nk_q_check_on();
    nk_check_on();
    const Family& f = SweepFamily(c);
    const Outcome o = RunSweepCase(191, c, f.want(0), f.want(0));
    EXPECT_EQ(o.verdict, kRightRefusal) << "code " << o.code << ", volume " << o.volume;
    if (!was)
        nk_check_off();
}

// Boxes sharing an edge pressed together by the distance tolerance,
// placed as the seeded sweep places them (the seed with each case): each
// test of an edge against a face exactly the tolerance away goes either
// way by the rounding, the kernel finds no crossing, and no point of
// either lies inside the other. The union is the exact contact's, the two
// boxes joined along the edge, not "apart".
TEST(SharedEdge, PressedByTheTolerance)
{
    NkStart();
    ExpectRightSolids(126, {"t12:1:15:-1e-6:bu"});
    ExpectRightSolids(127, {"t12:1:9:-1e-6:bu", "t12:1:11:-1e-6:bu", "t12:1:13:-1e-6:bu"});
}

// A torus lying on a box face, and over a face's edge, pressed 1e-9 of
// their size in at scale 30, each solid turned in its own frame: the
// kernel refuses, and the move onto the exact contact needs the torus's
// seam where it passes through the circle of contact (its normal along
// the face's), which a rule taking no seam for a contact lost.
TEST(TorusOnAFace, SeamThroughTheContactMoves)
{
    NkStart();
    ExpectRightSolids(141, {"t18:30:14:-1e-9:bd", "t18:30:14:-1e-9:bu", "t24:30:10:-1e-9:bu",
                            "t25:30:10:-1e-9:bu", "t25:30:10:-1e-9:bd"},
                      true);
}

// Two frustums crossing near their caps in general position: traced to the
// distance tolerance, their intersection curves miss each other's ends (a
// chain end without its boundary piece); the operations complete all the
// same, and union, intersection and difference agree with the frustums'
// volumes: U + I = A + B and D + I = A.
TEST(Crossing, FrustumsInGeneralPosition)
{
    NkStart();
    const double P[3] = {-1.2082551308461129, 0.81655603875791549, 1.0483100633249411};
    const double Q[3] = {0.9760433356221867, -0.54540321965362015, -0.55297169451438166};
    const double R[3] = {-1.0747539482719157, 0.42896925307087808, 0.44881361104753192};
    const double S[3] = {0.2783245593957428, -0.61250476844434265, 0.67019150072480349};
    const double a1 = 0.46266422522316319, a2 = 0.45274280918593124;
    const double b1 = 0.42752574959945067, b2 = 0.51744106202792406;
    const auto frustum = [](const double* X, const double* Y, double r1, double r2) {
        const double L = std::sqrt((X[0] - Y[0]) * (X[0] - Y[0]) + (X[1] - Y[1]) * (X[1] - Y[1]) +
                                   (X[2] - Y[2]) * (X[2] - Y[2]));
        return kPi * L / 3 * (r1 * r1 + r1 * r2 + r2 * r2);
    };
    const double va = frustum(P, Q, a1, a2), vb = frustum(R, S, b1, b2);
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    const int was = nk_q_check_on();
    nk_check_on();
    double v[3];
    for (int op = 0; op < 3; ++op) {
        NK_SHELL* A = Cone(P, Q, a1, a2);
        NK_SHELL* B = Cone(R, S, b1, b2);
        ASSERT_TRUE(A && B);
        void* r = nullptr;
        EXPECT_EQ(ops[op](A, B, &r), 0) << OpName(op);
        v[op] = r ? Volume(r, 1e-9) : kNone;
        if (r) {
            EXPECT_EQ(nk_check(r), 0) << OpName(op);
            nk_free(&r);
        }
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
    if (!was)
        nk_check_off();
    EXPECT_GT(v[1], 0.01);
    EXPECT_NEAR(v[0] + v[1], va + vb, 1e-6 * (va + vb));
    EXPECT_NEAR(v[2] + v[1], va, 1e-6 * va);
}

// Solids touching along a line or a circle, placed as the seeded sweep
// places them, at the exact contact or within the model tolerance of it
// (1e-9 and 1e-6 of the size): a cylinder or a cone lying on a box face,
// cylinders touching outside, a ball in a cylinder of its radius on its
// cap. A cylinder's end circle pressed a hair into the face it lies on
// crosses it twice a hair apart, the cone's apex on the face has its two
// branches there a rounding apart, and a touching point found a little
// off the exact one lies where the faces' normals part: each is the touch
// of the exact contact, and the union is the two solids joined along the
// line. Each is answered, the volume that of the solids as placed (or of
// the exact contact within the tolerance times its area).
TEST(TouchingAlongALine, SweepPlacements)
{
    NkStart();
    ExpectRightSolids(125, {"t3:0.03:2:-1e-9:bu", "t3:0.03:0:-1e-6:bu", "t3:30:3:-1e-9:bu",
                            "t4:1:3:-1e-9:bu", "t4:30:13:-1e-9:bu", "t22:1:2:-1e-9:bu",
                            "t22:30:5:0:bu", "t22:1:8:-1e-9:bd", "t22:0.03:16:-1e-9:bd",
                            "t23:30:0:+1e-9:bu", "t23:30:0:+1e-9:bi"});
}

}  // namespace

}  // namespace gi_bool_touch_test
