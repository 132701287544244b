// bool_families_rings.cpp: a thin box standing on a small cube, and tori
// about one axis: side by side, stacked, and a thin ring inside a thick
// one.
#include "tests/support/bool_families.h"

#include "gi/gi.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace booltable {

namespace {

// A box 0.02 x 0.02 x 0.01 standing on the top of a 0.02 cube at height
// 0.02 + d: the difference is the cube whenever they do not overlap (a
// step inside the box's faces must stay inside its 0.01).
const Family kPlateOnCube = {
    "thin box standing on a small cube",
    [](double d, NK_SHELL** a, NK_SHELL** b) {
        *a = Box(0, 0, 0, 0.02, 0.02, 0.02);
        *b = Box(0, 0, 0.02 + d, 0.02, 0.02, 0.01);
    },
    [](double d) {
        const double cube = 8e-6, plate = 4e-6, o = d < 0 ? 4e-4 * -d : 0;
        return Want{{d > 0 ? kNone : cube + plate - o, d >= 0 ? kNone : o, cube - o}, false};
    },
    4e-4, nullptr};

// The one-face torus about the z axis through the origin, spine radius q
// and tube radius 0.3.
NK_SHELL* Ring(double q)
{
    return Torus(0, 0, 0, q, 0.3);
}

// Tori of spine radii 1 and 1.6 - d: their tubes overlap by d (a ring
// whose section is the lens of the two tube circles; by symmetry its
// centroid lies midway between their centres), touch along a circle at
// d = 0, where the union holds both as they are, and lie apart below.
const Family kCoaxialTori = {
    "coaxial tori",
    [](double d, NK_SHELL** a, NK_SHELL** b) {
        *a = Ring(1);
        *b = Ring(1.6 - d);
    },
    [](double d) {
        const double va = 2 * kPi * kPi * 0.09, vb = 2 * kPi * kPi * (1.6 - d) * 0.09;
        const double i = d > 0 ? 2 * kPi * (1 + 1.6 - d) / 2 * Lens(0.3, 0.3, 0.6 - d) : 0;
        return Want{{d >= 0 ? va + vb - i : kNone, d > 0 ? i : kNone, va - i}, false};
    },
    // Pressed together by 1e-7 of the scale at 0.01 (1e-5 of their size):
    // no move of a ring makes tubes side by side in one plane touch, and
    // the outer ring shrunk onto the contact would change the union and
    // the difference by its whole area times 1e-5 of its size.
    0.01, "....................r.r............."};

// Equal tori about one axis, the second 0.6 - d above the first: their
// tubes overlap by d in a ring whose section is the lens of the two tube
// circles, centred on the spine radius; they touch along a circle at
// d = 0. Pressed together by 1e-7 (as built, turned and small) the union
// needs the second moved along the axis onto the exact contact: scaled
// onto it instead, its spine radius a hair off the other's, the tangent
// events at the seams could not be placed.
const Family kStackedTori = {
    "stacked tori",
    [](double d, NK_SHELL** a, NK_SHELL** b) {
        *a = Ring(1);
        *b = Torus(0, 0, 0.6 - d, 1, 0.3);
    },
    [](double d) {
        const double v = 2 * kPi * kPi * 0.09;
        const double i = d > 0 ? 2 * kPi * Lens(0.3, 0.3, 0.6 - d) : 0;
        return Want{{d >= 0 ? 2 * v - i : kNone, d > 0 ? i : kNone, v - i}, false};
    },
    0.01, nullptr};

// A ring of tube 0.1 and spine radius 1.2 - d inside the ring of tube 0.3
// and spine radius 1 (the offsets d >= 0 only): the tubes touch along the
// outer circle from inside at d = 0, where the difference would leave a
// cavity touching the outer wall, no solid, and lie d apart above.
const Family kTubeInTube = {
    "ring in a ring",
    [](double d, NK_SHELL** a, NK_SHELL** b) {
        *a = Ring(1);
        *b = Torus(0, 0, 0, 1.2 - d, 0.1);
    },
    [](double d) {
        const double va = 2 * kPi * kPi * 0.09, vb = 2 * kPi * kPi * (1.2 - d) * 0.01;
        return Want{{va, vb, d > 0 ? va - vb : kNone}, true};
    },
    0.01, nullptr, true};

const Family* const kRings[] = {&kPlateOnCube, &kCoaxialTori, &kStackedTori, &kTubeInTube};

}  // namespace

static_assert(sizeof kRings / sizeof kRings[0] == kRingCount);

const Family& RingFamily(int i)
{
    return *kRings[i];
}

}  // namespace booltable
