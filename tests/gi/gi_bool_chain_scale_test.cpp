// Three prisms of a spline profile stacked, drilled and cut by a plane
// through the hole, then a box set against the cut face, at a hundredth
// and three hundredths of the unit size. The hole's trimming curves at its
// ends were fitted to the model tolerance, which on so small a solid spans
// a good part of the hole's side: a ray from a point of the box crossed
// the hole's surface just beyond the cut, was taken to cross the face
// there, and put the box's face inside the chain, so that the difference
// (the box touching or a hair away) and the union were refused. Each
// answers the family's volume from the profile's own integrals.
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_sweep.h"

#include <gtest/gtest.h>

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

}  // namespace gi_bool_chain_scale_test
