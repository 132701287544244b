// Three prisms of a spline profile stacked, drilled and cut by a plane
// through the hole, then a box set against the cut face, at a hundredth
// and three hundredths of the unit size. The hole's trimming curves at its
// ends were fitted to the model tolerance, which on so small a solid spans
// a good part of the hole's side: a ray from a point of the box crossed
// the hole's surface just beyond the cut, was taken to cross the face
// there, and put the box's face inside the chain, so that the difference
// (the box touching or a hair away) and the union were refused. Each
// answers the family's volume from the profile's own integrals.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_families_profiles.h"
#include "tests/support/bool_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace gi_bool_chain_scale_test {

using namespace booltable;

TEST(ChainScale, BoxAgainstTheCutOfASmallDrilledStack)
{
    NkStart();
    ExpectRightSolids(132, {"q2:0.01:0:+1e-3:bd", "q2:0.03:0:0:bd", "q2:0.03:0:-1e-6:bu"}, true);
}

// A spline prism drilled, bossed and then pocketed by a cone at scale 30:
// the pocket's edge on the prism's side had a parameter curve that stood
// still between two turns, split off as a point piece; the point counted as
// a closed piece, the curve's pieces as unjoined, and the result failed the
// kernel's check. The case is the one the seed's sweep refused.
TEST(ChainScale, ConePocketInALargeDrilledPrism)
{
    NkStart();
    ExpectRightSolids(198, {"q0:30:0:0:bu"}, true);
}

// The same prism at three hundredths of the unit size, its pocket's cone
// with the apex on the prism's side: the edge on the side runs into the
// apex. Its parameter curve on the cone wobbled in the angle near the apex
// over a domain under 1e-6, and the splitting into monotone pieces failed
// on the fixed parameter tolerance; past that, the curve reached the apex
// at another angle than the one where the apex's collapsed side was cut,
// and the cone's loop did not close. The last step, touching and a hair
// or more in, answers the family's volume.
TEST(ChainScale, ConePocketWithItsApexOnASmallPrismsSide)
{
    NkStart();
    ExpectRightSolids(133, {"q0:0.03:0:0:bu", "q0:0.03:0:0:bd", "q0:0.03:0:-1e-3:bi", "q0:0.03:0:-1e-6:bd",
                            "q0:0.03:0:-1e-9:bu"},
                      true);
}

// The same prism with the pocket's apex on a flat part of its side, at a
// hundredth, three hundredths and the unit size: the side cut the cone's
// collapsed apex side into pieces that were joined again into one straight
// parameter line with a knot where they met. Taken for something other
// than a collapsed side (it was no longer one segment), the tedge without
// a 3-D edge failed the kernel's check and the pocket was refused. Every
// step and the last operation answer the family's volume.
TEST(ChainScale, ConePocketWhoseApexSideWasCutAndRejoined)
{
    NkStart();
    ExpectRightSolids(200, {"q0:0.01:0:0:bu", "q0:0.01:0:-1e-3:bi", "q0:0.03:0:-1e-3:bd", "q0:1:0:0:bd",
                            "q0:1:0:-1e-9:bu"},
                      true);
}

// The same prism at a hundredth of the unit size, the pocket's apex on the
// prism's side and the cone's seam within the prism: the pocket's edge on
// the side runs into the apex, where the fitted curve's rounding (within the
// fitting tolerance, a good part of so small a cone) circles the axis. Its
// parameter curve on the cone followed that circling and swung far out of
// the cone's domain in its last piece; the cone's piece across the seam
// was then taken for a hole and lost, and the pocket was refused at every
// offset. The parameter curve now runs into the apex along the line it
// came in on. Every step and the last operation answer the family's volume.
TEST(ChainScale, ConePocketAcrossItsSeamOnASmallPrism)
{
    NkStart();
    ExpectRightSolids(240, {"q0:0.01:0:0:bu", "q0:0.01:0:-1e-3:bi", "q0:0.01:0:+1e-6:bd", "q0:0.01:0:-1e-9:bd"},
                      true);
    ExpectRightSolids(202, {"q0:0.01:1:0:bu", "q0:0.01:1:-1e-3:bi", "q0:0.01:2:0:bd"}, true);
}

// The same prism at a hundred times the unit size, the pocket's apex on
// its side: the pocket's edge there runs into the apex, where the traced
// curve's spans halve, and its parameter curve on the prism's side, some
// 82 long, turned back 7e-9 before one of its knots. Made monotone, it got
// a knot there, a span shorter than the knot tolerance times its length,
// and the pocket failed the kernel's check at every offset of the seed's
// placement. The turn is now taken at the knot. Every step and the last
// operation answer the family's volume.
TEST(ChainScale, ConePocketWhoseEdgeTurnsNextToAKnotOnALargePrism)
{
    NkStart();
    ExpectRightSolids(219, {"q0:100:1:0:bu", "q0:100:1:-1e-6:bd", "q0:100:1:+1e-3:bd"}, true);
}

// The grooved box with a prism on it and a box set on the prism's top,
// touching it: the prism's top rim, one closed spline on its side and
// another on the box's bottom, parametrised apart, was left unpaired. The
// matching of the two compared points found from the spans' middles, and
// Newton from there settled on a nearer turn of the wavy rim a good way
// off. The union answers the family's volume at the unit size and larger.
TEST(ChainScale, BoxOnTheTopOfAPrismOnAGroovedBox)
{
    NkStart();
    ExpectRightSolids(200, {"q1:1:0:0:bu", "q1:30:0:-1e-9:bu", "q1:100:0:0:bu"}, true);
}

// The stack cut at another drawn place, at a hundredth and
// three hundredths of the unit size, the box touching the cut face or a
// hair from it: the solids only touch, and the test of that took a point a
// fixed step inside each face of the cut stack, which crossed a thin wedge
// of it and came out inside the box. The difference is the stack whole.
TEST(ChainScale, BoxTouchingTheCutOfAThinWedge)
{
    NkStart();
    ExpectRightSolids(198, {"q2:0.01:0:0:bd", "q2:0.01:0:+1e-6:bd", "q2:0.03:0:-1e-9:bd", "q2:0.03:0:+1e-3:bd"},
                      true);
}

// A box set on the top of the prism on the grooved box, whose drawn profile
// closes at a corner: the top's loop is one closed edge with a vertex
// there. Lying on the box's bottom, the top gave records at that vertex,
// and an overlap edge was built along the whole rim on the box's bottom,
// although the prism's side only meets the bottom there; the difference
// kept a piece of the box's bottom and was refused. Touching and a hair
// in, at a hundredth and a hundred times the size.
TEST(ChainScale, BoxOnAPrismWhoseTopClosesAtACorner)
{
    NkStart();
    ExpectRightSolids(163, {"q1:0.01:0:0:bd", "q1:100:0:-1e-9:bd"}, true);
}

// Two prisms of the wavy profile stacked cap on cap, the upper one turned
// about the axis, the profile clamped at one of its inner points (a dent in
// the curve). The traced intersection of the lower prism's top with the
// upper one's side left out the span next to the upper curve's start, and
// the crossings on that stretch were linked in on the far side of the loop,
// where another step of the curve passes through their planes: the edges
// cut across the cap and the union was refused. A crossing is now linked in
// only on a step near it. The union is the two prisms whole: twice the
// profile's area times the height.
TEST(ChainScale, StackedPrismsOfADentedProfile)
{
    NkStart();
    for (const int start : {1, 3, 2})
        for (const double deg : {36.0, 30.0, 10.0}) {
            const Profile p = ClampedProfile(ShapePoints(kWavyShape), start);
            const double a = deg * kPi / 180, ca = std::cos(a), sa = std::sin(a);
            const Profile q = Mapped(p, [&](const Pt& v) { return Pt{ca * v[0] - sa * v[1], sa * v[0] + ca * v[1]}; });
            NK_SHELL* A = ProfilePrism(p, 0, 1, 0, true);
            NK_SHELL* B = ProfilePrism(q, 1, 2, 0, true);
            ASSERT_TRUE(A && B);
            const std::string name = "from point " + std::to_string(start) + ", turned " + std::to_string(deg);
            void* r = nullptr;
            EXPECT_EQ(GI_ShellUnion(A, B, &r), 0) << name;
            ASSERT_TRUE(r && nk_ob_rec(r) == NK_SHELL_ID) << name;
            EXPECT_NEAR(ShellVolume((NK_SHELL*)r, 1e-9), 2 * SignedArea(p), 1e-7) << name;
            nk_free(&r);
            void* o[2] = {A, B};
            for (void*& x : o)
                nk_free(&x);
        }
}

// The same stack in the sweep's chain: the prisms stacked, drilled and cut,
// then a box against the cut, each solid turned in its own frame, at every
// scale; the first union was refused in every case of the seed.
TEST(ChainScale, StackOfDentedPrismsDrilledAndCut)
{
    NkStart();
    ExpectRightSolids(155, {"q2:1:0:0:bu", "q2:0.01:0:-1e-6:bd", "q2:100:0:-1e-3:bi", "q2:30:0:-1e-3:bu"}, true);
}

// Two prisms of the star stacked, the profile clamped at an inner point,
// the upper one turned by 36 degrees, at a hundredth and a little more of
// the unit size. Each profile crosses the other about 0.2 of the size from
// its closing corner, almost square, and the other curve runs on from the
// crossing towards its own corner: the foot of that corner on the first
// curve fell next to the crossing, and the sample halfway to it lay within
// the distance tolerance of the other curve, so the crossing was taken for
// the start of a run along the boundary. The crossing was lost, the chain
// of the cap's cut had no end there and the union was refused. The union
// is the two prisms whole; then the sweep's chain on that stack answers
// the family's volume at every step and in the last operation.
TEST(ChainScale, SmallStarPrismsCrossingNearTheirCorners)
{
    NkStart();
    const Profile p = ClampedProfile(ShapePoints(kStarShape), 9);
    const double a = kPi / 5, ca = std::cos(a), sa = std::sin(a);
    const Profile q = Mapped(p, [&](const Pt& v) { return Pt{ca * v[0] - sa * v[1], sa * v[0] + ca * v[1]}; });
    // Scaled about the origin, and the frame the sweep drew at 0.01.
    const double placed[12] = {
        0.004222521065915869,   -0.0081516630580755461, -0.0039649344553855008, -0.01320095166665318,
        0.0076862647131357041,  0.00090100111399613156, 0.0063332086458747451,  -0.017132864660212434,
        -0.0048053772596437852, -0.0057217642716372117, 0.0066460336300920306,  0.02856460902299994};
    const struct {
        const char* name;
        double s;
        const double* M;
    } cases[] = {{"at 0.01", 0.01, nullptr}, {"at 0.015", 0.015, nullptr}, {"placed at 0.01", 0.01, placed}};
    for (const auto& c : cases) {
        double M[16] = {c.s, 0, 0, 0, 0, c.s, 0, 0, 0, 0, c.s, 0, 0, 0, 0, 1};
        if (c.M)
            std::copy(c.M, c.M + 12, M);
        NK_SHELL* A = ProfilePrism(p, 0, 1, 0, true);
        NK_SHELL* B = ProfilePrism(q, 1, 2, 0, true);
        ASSERT_TRUE(A && B);
        ASSERT_EQ(nk_xform4(A, M), 0);
        ASSERT_EQ(nk_xform4(B, M), 0);
        void* r = nullptr;
        EXPECT_EQ(GI_ShellUnion(A, B, &r), 0) << c.name;
        const double s3 = c.s * c.s * c.s;
        if (r && nk_ob_rec(r) == NK_SHELL_ID)
            EXPECT_NEAR(ShellVolume((NK_SHELL*)r, 1e-9 * s3), 2 * SignedArea(p) * s3, 1e-7 * s3) << c.name;
        else
            ADD_FAILURE() << c.name << ": no shell";
        nk_free(&r);
        void* o[2] = {A, B};
        for (void*& x : o)
            nk_free(&x);
    }
    ExpectRightSolids(243, {"q2:0.01:0:0:bu", "q2:0.01:0:-1e-3:bi", "q2:0.01:0:+1e-6:bd", "q2:0.01:0:-1e-9:bu"}, true);
}

// The stack of a periodic star at thirty and a hundred times the unit
// size: the first union was right, but its check measured the two prisms
// by the quick rules only, 2e-6 of their volume short with an error
// estimate of a third of that, and found the union larger than both
// together; the result was dropped at every offset and operation. The
// second opinion measures the operands by the full rules as well.
TEST(ChainScale, LargeStackOfStarPrismsMeasuredAgain)
{
    NkStart();
    ExpectRightSolids(236,
                      {"q2:30:0:0:bu", "q2:100:0:-1e-9:bd", "q2:30:0:-1e-3:bi", "q2:100:0:-1e-3:bu", "q2:30:0:+1e-6:bd"},
                      true);
}

}  // namespace gi_bool_chain_scale_test
