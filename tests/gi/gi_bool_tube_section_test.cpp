// A cylinder through a torus's tube with the tube's own section, its axis
// 1e-6 outside the spine circle: the surfaces cross along one loop (near
// the cylinder's top and bottom lines where it passes the section plane of
// the contact) and lie within 1e-6 of each other all round the meridian
// circle there, so a branch can be carried across that band instead of
// along the crossing. In these placements (each solid also turned about
// its own axis, which moves the torus's seams onto the band) the three
// operations once came back 2e-5 to 9e-5 of the volume off, a fitted edge
// a chord 9e-3 inside both surfaces, and passed every check. The volumes
// are the boolean tables' quadrature of the sections, which shares nothing
// with the kernel: each answer must be right to 1e-6 of it, or refused.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_sweep.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace gi_bool_tube_section_test {

using namespace booltable;

namespace {

// One placement: the map of the pair (3 x 4 rows) and each solid's own
// turn about its axis before it.
struct Placed {
    const char* name;
    double M[12], turnA[12], turnB[12];
};

const Placed kPlaced[] = {
    {"first",
     {0.73655871458322475, -0.29753169537221758, 0.60741760776293074, 1.3462384263946241,
      0.14453492364977316, 0.94654393520971691, 0.28838209820177391, 2.2546435411834187,
      -0.66075026736056786, -0.12461728999876882, 0.74018890508862722, -0.80306846396816356},
     {-0.24806829438865663, 0.96874254645860491, 0, 0, 0.96874254645860502, 0.24806829438865693,
      0, 0, 0, 0, -1, 0},
     {0.46486060835690701, 0, -0.88538387990636369, 0.53513992678248457, 0, 1, 0, 0,
      0.88538387990636369, 0, 0.46486060835690701, -0.88538476529024357}},
    {"second",
     {-0.60703325255238605, -0.19947671998240263, 0.76923316912411754, 0.80982463592228759,
      -0.79344339291763877, 0.098236504601769692, -0.6006639421498281, -2.8513212564014734,
      0.04425169523325212, -0.97496596214877607, -0.21790631041870889, 0.67309419644357504},
     {0.14219161203443176, -0.98983915131047917, 0, 0, 0.98983915131047917, 0.14219161203443176,
      0, 0, 0, 0, 1, 0},
     {0.41516362762891601, 0, -0.90974675723192266, 0.58483695720745632, 0, -1, 0, 0,
      -0.90974675723192255, 0, -0.41516362762891584, 0.9097476669786797}},
    {"third",
     {0.64400331329106164, 0.41164192624147544, -0.6448338212519118, 0.24811493628955983,
      -0.24879399132850577, -0.68438289469801816, -0.68536238831992591, -2.9410938463533256,
      -0.72343713088904016, 0.60180642901598291, -0.33833081391748054, 0.69808791506546664},
     {0.99711627548901149, 0.075888952785776495, 0, 0, -0.075888952785776495,
      0.99711627548901149, 0, 0, 0, 0, 1, 0},
     {0.33898192271912431, 0, 0.94079288691488605, 0.66101873829895297, 0, 1, 0, 0,
      -0.94079288691488605, 0, 0.33898192271912431, 0.94079382770777287}},
};

// The 4 x 4 map of M after T (both 3 x 4 rows).
void After(const double* M, const double* T, double* P)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            P[4 * i + j] = (j == 3 ? M[4 * i + 3] : 0);
            for (int k = 0; k < 3; ++k)
                P[4 * i + j] += M[4 * i + k] * T[4 * k + j];
        }
    P[12] = P[13] = P[14] = 0;
    P[15] = 1;
}

}  // namespace

class TubeSectionApart : public ::testing::TestWithParam<int> {};

TEST_P(TubeSectionApart, RightOrRefused)
{
    NkStart();
    const double d = 1e-6;
    SweepCase c;
    ASSERT_TRUE(ParseSweepCase("c1:1:0:+1e-6:bu", &c));
    const Family& f = SweepFamily(c);
    const Want w = f.want(d);
    const Placed& at = kPlaced[GetParam() / 3];
    const int op = GetParam() % 3;
    NK_SHELL* A = nullptr;
    NK_SHELL* B = nullptr;
    f.make(d, &A, &B);
    ASSERT_TRUE(A && B);
    double PA[16], PB[16];
    After(at.M, at.turnA, PA);
    After(at.M, at.turnB, PB);
    ASSERT_EQ(nk_xform4(A, PA), 0);
    ASSERT_EQ(nk_xform4(B, PB), 0);
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    void* r = nullptr;
    const int code = ops[op](A, B, &r);
    const std::string what = std::string(at.name) + " placement, " + OpName(op);
    if (r) {
        EXPECT_EQ(code, 0) << what;
        EXPECT_EQ(nk_check(r), 0) << what;
        EXPECT_NEAR(Volume(r, 1e-8), w.v[op], 1e-6 * w.v[op]) << what;
        nk_free(&r);
    } else {
        EXPECT_LT(code, 0) << what;
    }
    nk_free((void**)&A);
    nk_free((void**)&B);
}

INSTANTIATE_TEST_SUITE_P(TubeSection, TubeSectionApart, ::testing::Range(0, 9));

// The sweep's placements (each solid turned in its own frame too) of the
// same pair, 1e-6 off, in which the intersection came back wrong: at unit
// size a branch ran from where the cylinder's seam line touches the tube a
// whole step across the band to the crossing (6e-5 of the volume off); at
// size 30 a traced step whose middle fell on the point where the crossing
// passes the tube's bottom was never split, its chord 1.2e-3 off both
// surfaces (1.5e-6 to 2e-6 of the volume off). Right to 1e-6 of the
// tables' quadrature, or refused.
class TubeSectionSweep : public ::testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(TubeSectionSweep, RightOrRefused)
{
    NkStart();
    SweepCase c;
    ASSERT_TRUE(ParseSweepCase(GetParam().second, &c));
    c.own = true;
    const Family& f = SweepFamily(c);
    const Outcome o = RunSweepCase(GetParam().first, c, f.want(c.offset), f.want(0));
    if (o.check < 0) {
        EXPECT_LT(o.code, 0);
        return;
    }
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.check, 0);
    EXPECT_NEAR(o.volume, o.want, 1e-6 * o.want);
}

INSTANTIATE_TEST_SUITE_P(TubeSection, TubeSectionSweep,
                         ::testing::Values(std::make_pair(171, "c1:1:3:+1e-6:bi"),
                                           std::make_pair(171, "c1:30:1:+1e-6:bi"),
                                           std::make_pair(171, "c1:30:9:+1e-6:bi"),
                                           std::make_pair(133, "c1:30:4:+1e-6:bi")));

// The cylinder exactly through the tube (and 1e-9 apart) at size 30, the
// torus's seam circle through a point where the crossing curves meet the
// circle of contact: hits along the stretch where the seam stays within a
// hair of the cylinder were taken for crossings and refused the whole
// operation. Right to the tables' quadrature now.
TEST(TubeSection, SeamThroughTheDoublePoint)
{
    NkStart();
    ExpectRightSolids(132, {"c1:30:0:+1e-9:bi", "c1:30:0:+1e-9:bu", "c1:30:2:+1e-9:bi", "c1:30:3:+1e-9:bu"},
                      true);
}

// The torus turned about its axis so that its seam meridian lies 0.0092 rad
// from the circle of contact: the loop passes the corner where the torus's
// two seams meet (its only vertex), and the chain leaving that corner on
// the far side of the seam named no boundary piece there. Every union of
// the exact contact and of the pair a hair apart was refused; each is a
// right solid now, at unit size and at 30.
TEST(TubeSection, LoopThroughTheSeamsCorner)
{
    NkStart();
    ExpectRightSolids(240, {"c1:1:0:0:bu", "c1:1:0:+1e-9:bu", "c1:1:0:-1e-6:bu", "c1:30:0:0:bu",
                            "c1:30:0:+1e-6:bu"},
                      true);
}

// The same placement at size 0.03: there the torus's seam meridian stays
// within the tolerance of the cylinder over its whole inner half, and
// crosses the cylinder's seam line (4 degrees from the tube's top) 0.07 of
// the tube's radius off the loop, a point within the tolerance of both
// surfaces that the edges' crossings named; beside the double points the
// loop runs along the torus's seam latitude over a whole short piece.
// Every union and intersection was refused; the exact contact and the
// pair 1e-3 and 1e-6 apart are right solids now.
TEST(TubeSection, SeamsCrossingBesideTheLoop)
{
    NkStart();
    ExpectRightSolids(240, {"c1:0.03:0:0:bu", "c1:0.03:0:0:bi", "c1:0.03:0:+1e-3:bu", "c1:0.03:0:+1e-3:bi",
                            "c1:0.03:0:+1e-6:bu", "c1:0.03:0:+1e-6:bi"},
                      true);
}

// The same 1e-9 either way and 1e-6 and 1e-3 towards the torus's axis: the
// copies moved onto the contact (and those enlarged four times) are cut by
// the closed form too. There the loop's records at the torus's seam
// meridian lie a rounding (6e-7) off it, beside the corner of the seams,
// and the piece along the seam latitude from that corner ended off it: the
// pieces were not joined and the result had an open edge. Each is a right
// solid now.
TEST(TubeSection, PiecesEndOnTheSeamsCorner)
{
    NkStart();
    ExpectRightSolids(240, {"c1:0.03:0:+1e-9:bu", "c1:0.03:0:+1e-9:bi", "c1:0.03:0:-1e-9:bu", "c1:0.03:0:-1e-9:bi",
                            "c1:0.03:0:-1e-6:bu", "c1:0.03:0:-1e-6:bi", "c1:0.03:0:-1e-3:bu", "c1:0.03:0:-1e-3:bi"},
                      true);
}

// Another placement at size 0.03, the torus's seam latitude through the
// double point at the tube's top: the seam touches the cylinder over a
// stretch there, and its records at both ends, 1.2e-5 either side of the
// double point, cut out a piece through it on which the loop touches the
// seam. Read on both sides of the seam, that piece could not be fitted and
// the union and intersection 1e-6 towards the torus's axis were refused;
// the loop is cut at the double point too now, and both are right solids.
TEST(TubeSection, SeamTouchingAtTheDoublePoint)
{
    NkStart();
    ExpectRightSolids(132, {"c1:0.03:0:-1e-6:bu", "c1:0.03:0:-1e-6:bi"}, true);
}

// At size 0.03 the cylinder's axis 1e-6 outside the spine (3e-8 off the
// contact): the general intersection fails there, and the copies moved
// onto the contact were left 5e-14 out of the torus's plane by the move
// (the torus's seam latitude over the tube's top asks a move of the
// square of the gap), more than the rounding that the closed form took
// for the contact: every union and intersection was refused. Right
// solids now, as the exact contact's.
TEST(TubeSection, MovedOntoTheContactAtSmallSize)
{
    NkStart();
    ExpectRightSolids(137, {"c1:0.03:0:+1e-6:bu", "c1:0.03:0:+1e-6:bi"}, true);
    ExpectRightSolids(243, {"c1:0.03:1:+1e-6:bu", "c1:0.03:1:+1e-6:bi"}, true);
}

}  // namespace gi_bool_tube_section_test
