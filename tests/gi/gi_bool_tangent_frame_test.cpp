// The boolean commands' shell operations on solids whose surfaces touch
// along a whole circle, each solid turned in its own frame first: a ball
// about its centre (its poles and seam anywhere), a tube, a cone or a ring
// about its axis (its seam at any angle), a box not at all. The contact is
// the same whatever the turns, and so is the answer: the capsule, a tube's
// end circle on a ball, a ball inscribed in a cone or in a tube of its
// radius, a tube through a ring's hole, a ring on a box face, rings about
// one axis. Each runs at the exact position and 1e-6 and 1e-9 either way,
// at scales 0.03, 1 and 30, the whole placed by a common turn, judged by
// the tables' runner (the mass integration against the closed forms).
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_families.h"
#include "tests/support/bool_sweep.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gi_bool_tangent_frame_test {

using namespace booltable;

namespace {

// A fixed stream of numbers in [0, 1): the same turns on every machine.
struct Stream {
    uint64_t s;
    double Next()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return (double)(s >> 11) * (1.0 / 9007199254740992.0);
    }
    // A unit vector spread evenly over the sphere.
    void Unit(double* u)
    {
        const double z = 2 * Next() - 1, a = 2 * kPi * Next(), r = std::sqrt(1 - z * z);
        u[0] = r * std::cos(a);
        u[1] = r * std::sin(a);
        u[2] = z;
    }
};

// The line about which sh may turn without changing the solid: through a
// ball's centre along any axis (free), about the axis of a tube, a cone or
// a ring. False for other solids (a box), which stay as they are.
bool OwnAxis(NK_SHELL* sh, double* C, double* A, bool* free)
{
    *free = true;
    bool have = false;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr) {
        NK_SRF_ANA* a = nullptr;
        const int k = f->srf ? nk_srf_ana_kind_get(f->srf, &a) : 0;
        if (!a)
            continue;
        const double *c = nullptr, *ax = nullptr;
        if (k == 2)
            c = a->cyl.C0, ax = a->cyl.A;
        else if (k == 3)
            c = a->cne.C1, ax = a->cne.A;
        else if (k == 5)
            c = a->tor.C, ax = a->tor.A;
        else if (k == 4 && !have)
            c = a->sph.C, ax = a->sph.A;
        else if (k != 4)
            *free = false;
        if (!c)
            continue;
        for (int i = 0; i < 3; ++i)
            C[i] = c[i], A[i] = ax[i];
        have = true;
        if (k != 4)
            *free = false;
    }
    return have;
}

// sh turned in its own frame by the stream's next turn.
bool TurnOwn(NK_SHELL* sh, Stream& st)
{
    double C[3], A[3], M[16];
    bool free = false;
    const double angle = 2 * kPi * st.Next();
    if (!OwnAxis(sh, C, A, &free))
        return true;
    if (free)
        st.Unit(A);
    TurnMatrix(A, angle, C, M);
    return nk_xform4(sh, M) == 0;
}

// f with each solid turned in its own frame by turns drawn from seed.
Family OwnFrames(const Family& f, uint64_t seed)
{
    Family g = f;
    const auto make = f.make;
    g.make = [make, seed](double d, NK_SHELL** a, NK_SHELL** b) {
        make(d, a, b);
        Stream st{seed};
        if (*a && !TurnOwn(*a, st))
            nk_free((void**)a);
        if (*b && !TurnOwn(*b, st))
            nk_free((void**)b);
    };
    return g;
}

// The capsule with the ball picked first: the difference is the ball less
// the tube.
const Family& CapsuleBallFirst()
{
    static const Family f = [] {
        Family g = TangentFamily(1);
        g.name = "capsule, the ball first";
        const auto make = g.make;
        const auto want = g.want;
        g.make = [make](double d, NK_SHELL** a, NK_SHELL** b) { make(d, b, a); };
        g.want = [want](double d) {
            Want w = want(d);
            w.v[2] = 4 * kPi * std::pow(1 + d, 3) / 3 - w.v[1];
            return w;
        };
        return g;
    }();
    return f;
}

// The torus of spine radius 1 and tube 0.4 about the z axis and the ball
// about (0, 0, 0.8) resting on it from above, its radius 1 + d off the one
// that touches the tube along a circle (the distance D from its centre to
// the spine less the tube's radius): at d > 0 they share the ring swept by
// the lens of the ball's and the tube's circles in a plane through the
// axis, whose centroid lies (to far below the tolerances at the offsets
// run) at the contact point, rho / D from the axis.
const Family& BallOnTorus()
{
    static const double D = std::sqrt(1 + 0.64), rho0 = D - 0.4;
    static const Family f = {
        "ball resting on a torus",
        [](double d, NK_SHELL** a, NK_SHELL** b) {
            const double C[3] = {0, 0, 0.8};
            *a = Torus(0, 0, 0, 1, 0.4);
            *b = nk_sh_sphere(C, rho0 + d);
        },
        [](double d) {
            const double rho = rho0 + d, torus = 2 * kPi * kPi * 0.16;
            const double ball = 4 * kPi * rho * rho * rho / 3;
            if (d < 0)
                return Want{{kNone, kNone, torus}, false};
            const double i = d > 0 ? 2 * kPi * (rho / D) * Lens(rho, 0.4, D) : 0;
            return Want{{torus + ball - i, d > 0 ? i : kNone, torus - i}, false};
        },
        0.01, nullptr};
    return f;
}

// The families of solids touching along a whole circle, by name.
const char* const kNames[] = {
    "capsule",
    "cylinder's end circle on a ball",
    "cylinder through a torus's hole",
    "sphere inscribed in a cone",
    "sphere inscribed in a cone, the sphere first",
    "sphere in a cylinder of equal radius",
    "sphere in a cylinder of equal radius on its cap",
    "torus lying on a box face",
    "coaxial tori",
    "stacked tori",
    "ring in a ring",
};
const int kNamed = sizeof kNames / sizeof kNames[0];

const Family& FamilyAt(int i)
{
    if (i == kNamed)
        return CapsuleBallFirst();
    if (i == kNamed + 1)
        return BallOnTorus();
    for (const FamilyGroup& g : kFamilyGroups)
        for (int k = 0; k < g.count; ++k)
            if (std::strcmp(g.family(k).name, kNames[i]) == 0)
                return g.family(k);
    static const Family none = {"missing", nullptr, nullptr, 0, nullptr};
    return none;
}

// Offsets where the solids are placed: at the contact and within the
// distance tolerance of it either way.
const double kAt[] = {0, 1e-6, -1e-6, 1e-9, -1e-9};
const double kScales[] = {0.03, 1, 30};

// A test per family, scale and draw of own turns: (the family's index
// times 3 plus the scale's) times 2 plus the draw's.
class OwnFrame : public testing::TestWithParam<int> {};

TEST_P(OwnFrame, RightSolidWhateverTheTurns)
{
    const int k = GetParam() / 6;
    const double s = kScales[GetParam() / 2 % 3];
    const uint64_t seed = GetParam() % 2 ? 7919 : 132;
    const Family& base = FamilyAt(k);
    ASSERT_TRUE(base.make) << base.name;
    NkStart();
    const int was = nk_q_check_on();
    nk_check_on();
    double M[16];
    PlacingMatrix(Placing{s, true}, M);
    // The own turns drawn from the seed, the whole turned and moved.
    const Family f = OwnFrames(base, seed + 31 * k);
    for (const double d : kAt) {
        if (f.nonnegative && d < 0)
            continue;
        const double e = d / s;
        for (int op = 0; op < 3; ++op) {
            const Outcome o = RunCase(f, f.want(e), f.want(0), e, op, s, M);
            EXPECT_TRUE(o.verdict == kRightSolid || o.verdict == kRightRefusal)
                << f.name << ", turns " << seed << ", scale " << s << ", offset " << d << ", "
                << OpName(op) << ": verdict " << o.verdict << ", code " << o.code << ", volume "
                << o.volume << " for " << o.want << ", check " << o.check;
        }
    }
    if (!was)
        nk_check_off();
}

// The small capsule (scale 0.03) with the ball 1e-6 bigger or smaller than
// the tube: the kernel fails on the solids as given, and the near-contact
// retries answer. The answer is that of the solids as given, its volume
// within 1e-6 of the closed form (the exact contact's is 2.5e-5 off): the
// retry on enlarged copies (a similarity, which keeps the answer) goes
// before the snaps that move or stretch a solid onto the contact.
TEST(OwnFrameCapsule, NearContactAnswersTheSolidsAsGiven)
{
    NkStart();
    const double s = 0.03;
    const Family f = OwnFrames(TangentFamily(1), 132);
    double M[16];
    PlacingMatrix(Placing{s, true}, M);
    for (const double d : {1e-6, -1e-6})
        for (int op = 0; op < 3; ++op) {
            const double e = d / s;
            const Outcome o = RunCase(f, f.want(e), f.want(0), e, op, s, M);
            EXPECT_EQ(o.verdict, kRightSolid) << d << " " << OpName(op);
            EXPECT_NEAR(o.volume, o.want, 1e-6 * o.want) << d << " " << OpName(op);
        }
}

// The capsule at thirty times the size, at the exact contact: the tube's
// end circle lies in the ball's sphere, and where it leaves a ball half's
// surface patch was found only to the parameter tolerance times the
// circle's speed, more than the distance tolerance at that size. The
// halves then held the vertex as two points a step apart, and all three
// operations were refused on these turns: the capsule along the axis and
// along a slanted one.
TEST(OwnFrameCapsule, LargeCapsuleAtTheContact)
{
    NkStart();
    ExpectRightSolids(236, {"g1:30:0:0:bu", "g1:30:0:0:bi", "g1:30:0:0:bd"}, true);
    ExpectRightSolids(237, {"c6:30:0:0:bu", "c6:30:0:0:bi", "c6:30:0:0:bd"}, true);
}

std::string Name(const testing::TestParamInfo<int>& info)
{
    std::string s = FamilyAt(info.param / 6).name;
    for (char& c : s)
        if (!std::isalnum((unsigned char)c))
            c = '_';
    static const char* const scale[3] = {"_small", "_unit", "_large"};
    return s + scale[info.param / 2 % 3] + (info.param % 2 ? "_turns2" : "_turns1");
}

INSTANTIATE_TEST_SUITE_P(Circles, OwnFrame, testing::Range(0, 6 * (kNamed + 2)), Name);

}  // namespace
}  // namespace gi_bool_tangent_frame_test
