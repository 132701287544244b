// Two tori of one size side by side in a plane, their spine circles pressed
// a thousandth of the unit size together at a hundredth of it: the tubes
// overlap over about a fifth of each torus, yet in some turns of the tori
// about their own axes (the seams away from the contact) the crossing went
// unfound and the difference came back as the first torus whole. The
// check that the interiors are apart must see the overlap whatever the
// kernel found, and the operations must answer the family's volumes.
#include "gi/gi.h"
#include "gi/gi_bool_check.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_sweep.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gi_bool_tori_pressed_test {

using namespace booltable;

namespace {

// The tori's own turns about their axes (cosine and sine), and the
// placement at scale 0.03 that goes with them.
const double kTurnA[2] = {0.61922020316445148, 0.78521738390905194};
const double kTurnB[2] = {-0.75191647391658245, 0.65925838352868404};
const double kPlace[12] = {0.026300132623530433,   -0.0068865079148206793, 0.012683809866275288,
                           0.086551841185439349,   -0.0073647465219407859, -0.029077379741399838,
                           -0.00051623254642748728, -0.076285482726845086, 0.012412233185542049,
                           -0.002661202005399447,  -0.027181877625252208, 0.0020158039879638956};

// The torus of spine 1 and tube 0.3 about the z axis through (x, 0, 0),
// turned about that axis by turn, then placed.
NK_SHELL* Placed(double x, const double* turn)
{
    NK_SHELL* s = Torus(x, 0, 0, 1, 0.3);
    const double c = turn[0], n = turn[1];
    double T[16] = {c, -n, 0, x - c * x, n, c, 0, -n * x, 0, 0, 1, 0, 0, 0, 0, 1}, M[16] = {};
    std::copy(kPlace, kPlace + 12, M);
    M[15] = 1;
    if (!s || nk_xform4(s, T) != 0 || nk_xform4(s, M) != 0) {
        nk_free((void**)&s);
        return nullptr;
    }
    return s;
}

}  // namespace

// The interiors overlap by a fifth of a torus wherever the seams lie, and
// still do with the spines pulled as far apart (the tubes cross beside the
// contact): never apart. Moved until only the outer equators nearly touch,
// they are.
TEST(ToriPressed, InteriorsNotApartWhateverTheSeams)
{
    NkStart();
    for (const double x : {2 - 1e-3, 2 + 1e-3, 2.6 + 1e-3}) {
        NK_SHELL* A = Placed(0, kTurnA);
        NK_SHELL* B = Placed(x, kTurnB);
        ASSERT_TRUE(A && B);
        EXPECT_EQ(GI_BoolInteriorsApart(A, B), x > 2.5) << x;
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

// Balls pressed 0.005 together overlap in a lens about the point where they
// would touch, an eight-hundredth of each sphere's area, up to five bands
// deep: the spread over the faces alone misses it, the search about the
// closest approach finds it.
// Pulled as far apart they are apart.
TEST(ToriPressed, LensOfBallsPressedTogether)
{
    NkStart();
    for (const double x : {2 - 0.005, 2 + 0.005}) {
        const double C0[3] = {0, 0, 0}, C1[3] = {x, 0, 0};
        NK_SHELL* A = Ball(C0, 1);
        NK_SHELL* B = Ball(C1, 1);
        ASSERT_TRUE(A && B);
        EXPECT_EQ(GI_BoolInteriorsApart(A, B), x > 2) << x;
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

// The sweep's turns in which the crossing went unfound: each operation
// answers the volume of the family's quadrature.
TEST(ToriPressed, CrossingFoundWhateverTheSeams)
{
    NkStart();
    ExpectRightSolids(134, {"c0:0.03:15:-1e-3:bu", "c0:0.03:15:-1e-3:bi", "c0:0.03:15:-1e-3:bd"},
                      true);
}

// Spine circles touching (or a hair apart): the tubes touch along the
// meridian circle there and cross along an oval through its top and bottom,
// where the surfaces agree to second order and the tori's seams pass. Each
// seam's contact there once lost the crossing (its branch directions read
// from rounding); the union and the intersection answer the volumes of the
// family's quadrature of sections, at the exact contact and beside it.
TEST(ToriPressed, CrossingThroughWhereTheTubesTouch)
{
    NkStart();
    ExpectRightSolids(132, {"c0:0.03:2:0:bu", "c0:0.03:2:0:bi", "c0:1:1:+1e-9:bi", "c0:30:1:+1e-9:bu"},
                      true);
}

// The same contact with a torus's seam circle through a point where the
// tubes agree to second order: the seam stays within a hair of the other
// tube for a few hundredths of a radian there, so hits were reported along
// it as crossings, and the second-order branch directions at the double
// point lay along the seam within the rounding. All were refused; the
// union and the intersection answer the family's quadrature, at unit size
// and at 30, at the exact contact and 1e-9 apart.
TEST(ToriPressed, SeamThroughWhereTheTubesTouch)
{
    NkStart();
    ExpectRightSolids(132, {"c0:1:0:0:bu", "c0:1:0:0:bi", "c0:1:0:+1e-9:bu", "c0:30:0:0:bu",
                            "c0:30:0:+1e-9:bi"},
                      true);
}

}  // namespace gi_bool_tori_pressed_test
