// Solids that touch or cross along circles where both turn about one axis,
// each turned in its own frame. A box lying on the top circle of a ring
// made by turning a spline profile about z (a general spline surface:
// nothing in its type says it turns), at the contact and pressed in within
// the tolerance: the plane touches the ring along a circle. Two coaxial
// tori side by side, their tubes pressed together by 1e-6 of their size at
// scales up to 0.25 (under the tolerance). Both were traced as crossings
// (two circles a sliver apart at a tiny angle) and refused or failed the
// check. A ball pressed into the pole of a turned spline profile. Each
// operation must answer the family's volumes from the
// profile's own integrals (Pappus) or the tubes' closed forms.
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_sweep.h"

#include <gtest/gtest.h>

namespace gi_bool_turned_contact_test {

using namespace booltable;

TEST(TurnedContact, BoxOnTheTopCircleWhateverTheFrame)
{
    NkStart();
    ExpectRightSolids(132, {"s5:0.01:0:0:bu", "s5:0.03:0:-1e-6:bd", "s5:1:0:-1e-9:bu", "s5:1:0:-1e-9:bd",
                            "s5:100:0:-1e-9:bu"},
                      true);
}

// A sleeve about a turned profile's axis, a hair (within the tolerance)
// wider or narrower than the profile's straight stretch at radius 0.8:
// its wall lies on the turned face, and each operation answers as the
// sleeve on it (they were refused). At scale 0.01 the sleeve made exact
// still needs the enlarged copies.
TEST(TurnedContact, SleeveAHairOffAStraightStretch)
{
    NkStart();
    ExpectRightSolids(132, {"s1:0.01:0:+1e-6:bd", "s1:0.03:0:-1e-6:bi", "s1:1:0:+1e-9:bu", "s1:1:0:-1e-9:bi",
                            "s1:100:0:+1e-9:bd"},
                      true);
}

// A ring whose profile is level along its top (a straight stretch turned
// about the axis: a flat annulus of a rational spline surface) under a box
// at the contact, a hair above it and pressed a hair in: the ring's seam
// runs in the box's bottom plane between the ends of the level stretch,
// where the two are tangent, and the difference was refused. The seam's
// stretch is found lying on the plane (the faces are left uncut there, as
// the solids lie on one side of the region), and the box pressed within
// the tolerance is moved onto the flat annulus first. The difference is
// the ring whole; two seeds draw the ring's seam and the box apart.
TEST(TurnedContact, BoxOnAFlatToppedRing)
{
    NkStart();
    ExpectRightSolids(160, {"s5:0.01:0:0:bd", "s5:0.03:1:+1e-6:bd", "s5:30:1:+1e-9:bd", "s5:0.03:0:-1e-6:bd",
                            "s5:1:0:-1e-9:bd", "s5:100:1:-1e-9:bd"},
                      true);
    ExpectRightSolids(158, {"s5:1:0:0:bd", "s5:1:0:+1e-9:bd", "s5:1:0:-1e-9:bd", "s5:0.01:0:-1e-6:bd",
                            "s5:100:0:0:bd"},
                      true);
}

// The union of the box and the flat-topped ring at the contact, a hair
// above and a hair in: the box's bottom and the flat annulus lie on each
// other, facing apart, over a band that no edge bounds; both faces are cut
// along the circles where the profile's level stretch ends and the band
// goes from both (the union was refused). At scale 30 the ring's seam is
// found leaving the plane a hair past the stretch's end, and its point is
// moved onto the knot there. The common part at the contact is nothing.
TEST(TurnedContact, BoxOnAFlatToppedRingJoined)
{
    NkStart();
    ExpectRightSolids(202, {"s5:0.01:0:0:bu", "s5:0.03:0:-1e-6:bu", "s5:1:0:0:bu", "s5:1:0:-1e-9:bu",
                            "s5:30:0:0:bu"},
                      true);
    // Cut along the circles, the common part's shells (turned inside out)
    // kept the band itself: a sheet of no volume.
    for (const char* name : {"s5:1:0:0:bi", "s5:0.03:0:+1e-6:bi", "s5:1:0:+1e-9:bi"}) {
        SweepCase c;
        ASSERT_TRUE(ParseSweepCase(name, &c));
        c.own = true;
        const int verdict = RunSweepCase(202, c).verdict;
        EXPECT_TRUE(verdict == kRightSolid || verdict == kRightRefusal) << name;
    }
}

// The union where the ring's seam runs across the whole level annulus:
// at the annulus's inner circle the seam leaves the box's bottom at a
// right angle to the circle, so the edge classification's reading along
// the seam was noise and put the circle on neither side of it (the circle
// was taken whole and the seam left unpaired). Which side of the seam the
// face lies on now tells.
TEST(TurnedContact, BoxOnAFlatToppedRingJoinedAcrossItsSeam)
{
    NkStart();
    ExpectRightSolids(160, {"s5:1:0:0:bu", "s5:1:0:-1e-9:bu", "s5:30:0:0:bu", "s5:30:0:-1e-9:bu"}, true);
}

// The flat-topped rings at three hundredths of the size, and a hair
// apart: where the ring's seam leaves the box's bottom, it stays within
// the tolerance of the plane a good way past the level stretch's end, and
// the edge-face stage read the faces as coincident there rather than
// touching. Their pair was then never marked as lying on each other over
// a region no edge bounds, and every operation was refused.
TEST(TurnedContact, BoxOnAFlatToppedRingAtAFewHundredths)
{
    NkStart();
    ExpectRightSolids(134, {"s5:0.03:0:0:bu", "s5:0.03:0:0:bd", "s5:1:0:+1e-9:bd"}, true);
    ExpectRightSolids(153, {"s5:0.03:0:-1e-6:bu", "s5:0.03:0:-1e-6:bd", "s5:0.01:0:+1e-9:bd"}, true);
}

// The same ring closing where its level stretch ends: the vertex of its
// face lies on the box's bottom, the face lying on the plane beside it on
// one side and leaving it, tangent, on the other. The touch read there is
// the end of the shared region, and the difference was refused.
TEST(TurnedContact, BoxOnARingStartingOnItsLevelStretch)
{
    NkStart();
    ExpectRightSolids(134, {"s5:0.01:0:0:bd", "s5:1:0:0:bd", "s5:30:0:-1e-9:bd", "s5:100:0:+1e-9:bd",
                            "s5:0.03:0:-1e-6:bd"},
                      true);
    ExpectRightSolids(143, {"s5:1:0:0:bd", "s5:100:0:-1e-9:bd"}, true);
}

// Their union, at the contact and pressed a hair in: the circle where the
// ring's profile starts is the face's own edge, lying in the box's bottom,
// which is cut along it (the bottom was left whole and the ring's edge
// there unpaired), and the whole circle at the level stretch's other end
// runs as the one walked from the seam's crossing would (it ran the other
// way, and the union's loops nested wrongly).
TEST(TurnedContact, BoxOnARingStartingOnItsLevelStretchJoined)
{
    NkStart();
    ExpectRightSolids(134, {"s5:0.01:0:0:bu", "s5:0.01:0:-1e-6:bu", "s5:1:0:0:bu", "s5:100:0:-1e-9:bu"},
                      true);
    ExpectRightSolids(153, {"s5:1:0:0:bu", "s5:30:0:-1e-9:bu", "s5:100:0:-1e-9:bu"}, true);
}

// The ring closing where its level stretch ends, the stretch on the
// profile's last span and its start leaving the plane: at the face's
// vertex the seam's start reads only touches, and the shared region is
// read at the corners of its end, at the same vertex. The start's touch
// was taken for a crossing that no branch leaves, and every union and
// difference at the contact or a hair from it was refused at every size.
TEST(TurnedContact, BoxOnARingWhoseStartLeavesItsLevelStretch)
{
    NkStart();
    ExpectRightSolids(246, {"s5:0.01:2:0:bu", "s5:0.03:2:-1e-6:bd", "s5:1:2:0:bd", "s5:30:2:-1e-9:bu",
                            "s5:100:2:0:bd", "s5:0.01:2:+1e-9:bd"},
                      true);
}

// A ring whose profile closes at its top on three points in a row either
// side, so that it is flat there to the third order, with the box pressed
// a hair in: the box's bottom lies within the tolerance of the ring over a
// band that no span fills, and the faces were read as lying on each other
// with no level stretch to end. The band's ends are where the profile's
// height passes the plane's, and the union is a right solid.
TEST(TurnedContact, BoxPressedIntoARingFlatAtItsClosingPoint)
{
    NkStart();
    ExpectRightSolids(143, {"s5:0.01:1:-1e-6:bu"}, true);
}

// The box over a flat-topped ring drawn by another seed: the ring's level
// annulus lies on the box's bottom and ends, inside the bottom, where the
// profile leaves the level, which no edge of either solid follows. Both
// solids are split along the knot lines there and the difference is cut
// as faces lying on each other: the ring less what a box pressed in takes.
TEST(TurnedContact, BoxOnAFlatToppedRingCutAtItsKnots)
{
    NkStart();
    ExpectRightSolids(134, {"s5:0.01:0:-1e-6:bd", "s5:1:0:-1e-9:bd", "s5:100:0:0:bd"}, true);
}

// The sleeve at a hundredth of the size: its rim circles, radius 0.008,
// cross the turned face's seam, and that crossing must be found for every
// operation (it was lost and all were refused).
TEST(TurnedContact, SleeveOnAStraightStretchAtAHundredth)
{
    NkStart();
    ExpectRightSolids(158, {"s1:0.01:0:0:bu", "s1:0.01:0:0:bi", "s1:0.01:0:0:bd", "s1:0.01:0:-1e-6:bi"}, true);
}

// The same sleeve turned so that the parameter curve of each rim circle on
// the turned face is fitted as a straight line over some of the circle's
// pieces and as cubics over the others: joined into one spline without
// raising the lines to cubics, the curve failed the kernel's check and
// every result that kept the turned face was dropped.
TEST(TurnedContact, SleeveRimFittedAsLinesAndCubics)
{
    NkStart();
    ExpectRightSolids(236, {"s1:0.01:0:0:bi", "s1:0.01:0:0:bd", "s1:0.01:0:+1e-9:bd", "s1:0.01:0:+1e-6:bi",
                            "s1:0.01:0:-1e-6:bi"},
                      true);
}

// The same sleeve where the face crossing leaves a rim uncut on the
// turned face (seed 248): the rim, a closed edge of its cap whose one
// vertex (where the sleeve's seam meets it) lies at its closing point, is
// laid on the turned face stretch by stretch between that vertex and the
// crossings of the face's seam. The stretch from the seam on to the
// closing point was lost (the vertex there is met at the start of the
// edge's domain), and the difference at the contact and a hair wider was
// refused.
TEST(TurnedContact, SleeveRimEndingAtItsClosingPoint)
{
    NkStart();
    ExpectRightSolids(248, {"s1:0.01:0:0:bd", "s1:0.01:0:+1e-6:bd", "s1:0.01:0:+1e-9:bd"}, true);
}

// The same sleeve at scales 0.03 and 0.01 where a rim so laid runs between
// the knot lines of the turned face's straight stretch (seeds 239 and
// 231), nearer one of them than the fitting tolerance (0.01): found within
// that tolerance, the rim's crossings with the span lines took the knot
// line beside it for the rim itself, and its parameter curve jumped onto
// it; the result failed the kernel's check and was dropped.
TEST(TurnedContact, SleeveRimBesideAKnotLine)
{
    NkStart();
    ExpectRightSolids(239, {"s1:0.03:4:0:bi", "s1:0.03:4:0:bd", "s1:0.03:4:+1e-6:bd", "s1:0.03:4:-1e-6:bi"}, true);
    ExpectRightSolids(231, {"s1:0.01:5:0:bd", "s1:0.01:5:+1e-6:bd"}, true);
}

// Rings whose top bends sharply (a star's tip turned about the axis), so
// that the profile's samples pass its highest height by 5e-5 and more: the
// box at the contact or pressed within the tolerance was traced as a
// crossing and refused. The touch is found where the height turns, between
// the samples. Pressed in by the whole tolerance (seed 246), the union
// found the solids apart: the circle of contact, on the ring, lay that far
// off the box's face.
TEST(TurnedContact, BoxOnASharplyRoundedTop)
{
    NkStart();
    ExpectRightSolids(147, {"s5:1:0:0:bu", "s5:1:0:0:bd", "s5:30:0:-1e-9:bu", "s5:100:0:-1e-9:bd"}, true);
    ExpectRightSolids(165, {"s5:0.03:0:-1e-6:bu", "s5:0.03:0:0:bd", "s5:30:0:0:bd"}, true);
    ExpectRightSolids(246, {"s5:1:0:-1e-6:bu"}, true);
}

// The box pressed 1e-6 of the size into the ring at scale 100 (1e-4, over
// the tolerance): the plane crosses the ring in two circles 0.2 apart at
// an angle of 2e-3, which the tracing left unpaired on the ring's seam and
// then joined into a shell the check refused. The circles now come from
// where the profile's height crosses the plane's.
TEST(TurnedContact, BoxPressedIntoTheRingAtScale100)
{
    NkStart();
    ExpectRightSolids(196, {"s5:100:0:-1e-6:bu", "s5:100:0:-1e-6:bi", "s5:100:0:-1e-6:bd"}, true);
}

// A ball pressed 1e-6 or 1e-9 into the pole of a vase (a clamped cubic
// profile turned about its axis; a general spline surface), each in its
// own frame: the surfaces cross round a circle of a thousandth or less
// about the pole at an angle of a few thousandths, which the tracing lost
// or left unpaired on the ball's seam. The circle now comes from where the
// profile crosses the ball's meridian section; its parameter curve on the
// vase, which the span fitting could not bring within the tight tolerance
// of so small an angle, is fitted as closely as the spans allow.
TEST(TurnedContact, BallPressedIntoAVasesPole)
{
    NkStart();
    ExpectRightSolids(132, {"s4:1:0:-1e-6:bd", "s4:30:0:-1e-6:bd", "s4:30:0:-1e-9:bd", "s4:100:0:-1e-6:bd",
                            "s4:100:0:-1e-9:bd"},
                      true);
    ExpectRightSolids(133, {"s4:1:0:-1e-6:bd", "s4:30:0:-1e-6:bd", "s4:100:0:-1e-6:bd"}, true);
}

TEST(TurnedContact, CoaxialToriPressedWithinTheTolerance)
{
    NkStart();
    ExpectRightSolids(132, {"r1:0.01:0:+1e-6:bu", "r1:0.03:0:+1e-6:bu", "r1:0.03:0:+1e-6:bd",
                            "r1:0.2:0:+1e-6:bd"},
                      true);
}

}  // namespace gi_bool_turned_contact_test
