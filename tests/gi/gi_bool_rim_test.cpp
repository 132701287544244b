// The boolean commands' shell operations on a cylinder whose rim circle
// lies a hair (1e-9 of the size, well within the distance tolerance) off
// another solid's surface: a cone's side and a torus's top. Each solid is
// turned about its own axis first, so that the other solid's seam crosses
// the rim where the rim lies just outside its surface: the seam's points
// then hold no record of the rim's faces while the rim's points meet the
// seam's face, and the crossing is taken as one inside that face, on its
// seam: the union's cut round the cone ends on the seam both ways. Also
// the rim lying on the torus exactly, where the solids touch all along it.
// A rim on a ball from inside, the ball's seams across it. Volumes in
// closed form.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_sweep.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gi_bool_rim_test {

using namespace booltable;

namespace {

// A 4 x 4 row-major matrix from its top three rows.
struct Rows {
    double m[12];
};

void Matrix(const Rows& r, double M[16])
{
    for (int i = 0; i < 12; ++i)
        M[i] = r.m[i];
    M[12] = M[13] = M[14] = 0;
    M[15] = 1;
}

// s transformed by r; null when that fails.
void Turn(NK_SHELL** s, const Rows& r)
{
    double M[16];
    Matrix(r, M);
    if (*s && nk_xform4(*s, M) != 0)
        nk_free((void**)s);
}

// The cone of base radius 1 at z = 0 with its apex at z = 1 and the
// cylinder of radius 0.5 from z = 0.5 + d to 1.5: at d = 0 the cylinder's
// bottom rim lies on the cone's side. Above it the cone's top (height 1 -
// z0) lies in the cylinder.
Want RimOnCone(double d)
{
    const double z0 = 0.5 + d, cone = kPi / 3, cyl = kPi * 0.25 * (1.5 - z0);
    const double i = kPi * (1 - z0) * (1 - z0) * (1 - z0) / 3;
    return Want{{cone + cyl - i, i, cone - i}, false};
}

// The torus of spine radius 1 and tube 0.4 and the cylinder of radius 0.8
// from z = sqrt 0.12 + d to 1 over its hole: at d = 0 the cylinder's bottom
// rim lies on the torus's top. Raised, they only touch (within the
// tolerance): the difference is the whole torus, the intersection none.
Want RimOnTorus(double d)
{
    const double torus = 2 * kPi * kPi * 0.16, cyl = kPi * 0.64 * (1 - std::sqrt(0.12) - d);
    return Want{{torus + cyl, kNone, torus}, false};
}

struct Case {
    const char* name;
    bool torus;
    Rows ownA, ownB;  // each solid's turn about its own axis
    Rows place;       // the pair's placement
    int ops[3];       // 1 for the operations checked
};

const Case kCases[] = {
    {"rim on a cone",
     false,
     {{-0.99098162927136713, -0.13399780015607207, 0, 0, 0.13399780015607207,
       -0.99098162927136713, 0, 0, 0, 0, 1, 0}},
     {{-0.51875107174810486, -0.85492533332460829, 0, 0, -0.85492533332460818,
       0.51875107174810486, 0, 0, 0, 0, -1, 2}},
     {{-0.72808272922668538, 0.63464035934073249, 0.25908908448193468, -1.8942359870740506,
       0.59640450168251802, 0.77279987071992406, -0.21698393993126786, -1.0138031795647118,
       -0.33793077660173032, -0.0034603628616886178, -0.94116460628001564,
       -2.1282301677477875}},
     {1, 1, 1}},
    {"rim on a torus",
     true,
     {{0.69629714019112166, 0.71775364336356073, 0, 0, 0.71775364336356073,
       -0.69629714019112166, 0, 0, 0, 0, -1, 0}},
     {{0.88122333081022663, 0.47270015997007003, 0, 0, -0.47270015997007003,
       0.88122333081022663, 0, 0, 0, 0, 1, 0}},
     {{0.94315716751568701, -0.034206466951401976, -0.33058202459070418, 0.57249444508781888,
       0.3313887692223737, 0.021312466134543961, 0.94325355150168644, -2.9472728961244643,
       -0.025219853232456568, -0.99918751813959661, 0.031436644174701378,
       -0.34108026411604531}},
     {0, 0, 1}},
};

Family FamilyOf(const Case& c)
{
    Family f = {c.name, nullptr, c.torus ? RimOnTorus : RimOnCone, 0.01, nullptr};
    const Case* k = &c;
    f.make = [k](double d, NK_SHELL** a, NK_SHELL** b) {
        if (k->torus) {
            *a = Torus(0, 0, 0, 1, 0.4);
            *b = CylinderZ(0, 0, std::sqrt(0.12) + d, 1, 0.8);
        } else {
            const double P[3] = {0, 0, 0}, Q[3] = {0, 0, 1};
            *a = Cone(P, Q, 1, 0);
            *b = CylinderZ(0, 0, 0.5 + d, 1.5, 0.5);
        }
        // The cylinder on the cone is flipped end for end about its middle.
        Rows ownB = k->ownB;
        if (!k->torus)
            ownB.m[11] = 2 + d;
        Turn(a, k->ownA);
        Turn(b, ownB);
    };
    return f;
}

// The case's placement scaled by s.
void Scaled(const Case& c, double s, double M[16])
{
    Matrix(c.place, M);
    for (int i = 0; i < 12; ++i)
        M[i] *= s;
}

class RimOnSurface : public testing::TestWithParam<int> {};

// The rim raised 1e-9 off the surface: each checked operation answers the
// right solid.
TEST_P(RimOnSurface, RimAHairOff)
{
    NkStart();
    nk_check_on();
    const Case& c = kCases[GetParam()];
    const Family f = FamilyOf(c);
    double M[16];
    Matrix(c.place, M);
    const double e = 1e-9;
    for (int op = 0; op < 3; ++op) {
        if (!c.ops[op])
            continue;
        const Outcome o = RunCase(f, f.want(e), f.want(0), e, op, 1, M);
        EXPECT_EQ(o.verdict, kRightSolid)
            << c.name << ", " << OpName(op) << ": code " << o.code << ", volume " << o.volume
            << " for " << o.want << ", check " << o.check;
    }
}

// The torus's rim case at the exact contact and within the tolerance of
// it, at three scales: the cylinder's closed rim lies on the torus all
// round and nothing else meets, so the union is both solids joined along
// the rim circle, the difference the torus whole, the intersection none.
TEST(RimOnSurfaceExact, TorusUnionJoinsAlongTheRim)
{
    NkStart();
    nk_check_on();
    const Case& c = kCases[1];
    const Family f = FamilyOf(c);
    for (double s : {0.03, 1.0, 30.0}) {
        double M[16];
        Scaled(c, s, M);
        for (double e : {0.0, -1e-9, 1e-9}) {
            for (int op = 0; op < 3; ++op) {
                const Outcome o = RunCase(f, f.want(e), f.want(0), e, op, s, M);
                EXPECT_TRUE(o.verdict == kRightSolid || o.verdict == kRightRefusal)
                    << OpName(op) << " at scale " << s << ", offset " << e << ": code " << o.code
                    << ", volume " << o.volume << " for " << o.want << ", check " << o.check;
                if (e == 0 && op != 1) {
                    EXPECT_EQ(o.verdict, kRightSolid) << OpName(op) << " at scale " << s;
                }
            }
        }
    }
}

// The rim on the cone at size 0.03, 1e-6 of the size above and below the
// cone's side (3e-8, well within the distance tolerance): the cone's seam
// crossing the rim is found on the two edges 1e-6 of their parameter
// ranges apart, and both places are taken as the one crossing. Raised,
// the union's cut round the cone runs along the rim from the cone's seam
// past the rim's closing point (the cylinder's seam) back to the seam:
// that stretch is taken from the other end of the rim's domain. Every
// operation answers the right solid.
TEST(RimOnSurfaceSmall, ConeAHairOffAtSmallSize)
{
    NkStart();
    nk_check_on();
    const Case& c = kCases[0];
    const Family f = FamilyOf(c);
    double M[16];
    Scaled(c, 0.03, M);
    for (double e : {1e-6, -1e-6}) {
        for (int op = 0; op < 3; ++op) {
            const Outcome o = RunCase(f, f.want(e), f.want(0), e, op, 0.03, M);
            EXPECT_EQ(o.verdict, kRightSolid)
                << OpName(op) << " at offset " << e << ": code " << o.code << ", volume " << o.volume
                << " for " << o.want << ", check " << o.check;
        }
    }
}

// The unit ball's volume between heights z0 < z1.
double BallSlab(double z0, double z1)
{
    const auto F = [](double z) { return kPi * (z - z * z * z / 3); };
    return F(z1) - F(z0);
}

// The unit ball and the cylinder of radius 0.6 from z = -1.5 up through it
// to z = 0.8 + d, its top rim on the sphere at d = 0, each turned in its
// own frame (the ball's poles off the cylinder's axis: its meridian seams
// cross the cylinder's side and the rim). The union is the ball with the
// cylinder's part below it: at the exact contact the rim is crossed by
// the meridians where nothing is cut.
TEST(RimOnBall, UnionWithTheBallsSeamsAcrossTheRim)
{
    NkStart();
    nk_check_on();
    const Rows ownA = {{-0.50308874929985059, 0.69399074842891928, -0.51505198904865945, 0,
                        0.51299399497847642, -0.2398165280104767, -0.82421186233214505, 0,
                        -0.69551338696241849, -0.67887029246246189, -0.23536408937643061, 0}};
    const Rows ownB = {{-0.99992567953853762, -0.012191611845596417, 0, 0, -0.012191611845596362,
                        0.99992567953853762, 0, 0, 0, 0, -1, -0.7}};
    const Case c = {"rim on a ball from inside", false, ownA, ownB,
                    {{0.18948294635642993, -0.7401349229716262, -0.64521043763866015,
                      -1.3365921014284279, 0.37722500564665384, -0.551811918150932,
                      0.74377745468753687, 2.7722226453777612, -0.90653047833758371,
                      -0.38432265452920417, 0.17463845241142573, -0.56040252437528704}},
                    {1, 0, 0}};
    Family f = {c.name, nullptr,
                [](double d) {
                    const double z0 = 0.8 + d, ball = 4 * kPi / 3, cyl = kPi * 0.36 * (z0 + 1.5);
                    const double i = BallSlab(-1, -0.8) + kPi * 0.36 * (std::min(z0, 0.8) + 0.8) +
                                     (z0 > 0.8 ? BallSlab(0.8, z0) : 0);
                    return Want{{ball + cyl - i, i, ball - i}, false, d == 0};
                },
                0.01, nullptr};
    f.make = [&c](double d, NK_SHELL** a, NK_SHELL** b) {
        const double C[3] = {0, 0, 0};
        *a = Ball(C, 1);
        *b = CylinderZ(0, 0, -1.5, 0.8 + d, 0.6);
        // The cylinder is flipped end for end about its middle.
        Rows own = c.ownB;
        own.m[11] = -0.7 + d;
        Turn(a, c.ownA);
        Turn(b, own);
    };
    for (double s : {0.03, 1.0}) {
        double M[16];
        Scaled(c, s, M);
        for (double e : {0.0, 1e-9, 1e-6}) {
            const Outcome o = RunCase(f, f.want(e), f.want(0), e, 0, s, M);
            EXPECT_EQ(o.verdict, kRightSolid)
                << "union at scale " << s << ", offset " << e << ": code " << o.code << ", volume "
                << o.volume << " for " << o.want << ", check " << o.check;
        }
    }
}

// The same at thirty times the size, the ball made of two halves whose
// common meridian crosses the rim twice. The rim lies in the sphere, and
// each half found where it leaves the half's surface patch only as closely
// as the parameter tolerance times the rim's speed, some 3e-5 along it at
// that size; one half took that point for the crossing with the meridian,
// the other the exact one, and the vertex became two points a step apart:
// the union and the intersection were refused, touching or a hair off.
TEST(RimOnBall, LargeBallsHalvesMeetingAcrossTheRim)
{
    NkStart();
    ExpectRightSolids(243, {"k1:30:0:0:bu", "k1:30:0:0:bi", "k1:30:0:+1e-9:bu", "k1:30:0:-1e-9:bi"}, true);
}

INSTANTIATE_TEST_SUITE_P(Rims, RimOnSurface, testing::Values(0, 1));

}  // namespace

}  // namespace gi_bool_rim_test
