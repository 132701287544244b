// The boolean commands' shell operations on surfaces tangent along a whole
// circle that also cross elsewhere, the crossing curve meeting the circle
// at two double points: two tori of one size side by side in a plane,
// their spine circles touching (their tubes share the meridian circle
// there), and a cylinder through a torus's tube with the tube's section
// (tangent to the tube along the meridian circle where its axis touches
// the spine). The tori's seams along the tube pass through the double
// points (at the tube's top and bottom). Pressed
// together the shared circle splits into two crossing loops; pulled apart
// only the crossing is left. Every answer is checked against a quadrature
// of this file's own over the sections at each height: right, or refused
// (never a solid of another volume), and answered where the solids are
// off the contact by a thousandth of their size.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_sweep.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gi_bool_double_point_test {

using namespace booltable;

namespace {

const double kR = 1, kr = 0.3;

double TorusVolume()
{
    return 2 * kPi * kPi * kR * kr * kr;
}

// The integral over the tube's heights |z| <= r of f(w), w the half width
// of the tube's section at z, with z = r sin p (the square root at the top
// and bottom smoothed away), split at the height where w = c.
template <class F>
double OverTube(double c, F f)
{
    const auto g = [&](double p) {
        const double w = kr * std::cos(p);
        return f(w) * kr * std::cos(p);
    };
    const double pc = c > 0 && c < kr ? std::acos(c / kr) : kPi / 2;
    return 2 * (Simpson(g, 0, pc, 20000) + Simpson(g, pc, kPi / 2, 20000));
}

// The common volume of the torus about the z axis and the torus about the
// parallel axis through (2 R + d, 0, 0): at height z each is the annulus
// between R - w and R + w, and two annuli share the lens of their outer
// discs less the lenses of each outer disc with the other's hole, plus the
// lens of the holes (counted out twice).
double ToriCommon(double d)
{
    const double D = 2 * kR + d;
    return OverTube(std::fabs(d) / 2, [&](double w) {
        const double o = kR + w, i = kR - w;
        return Lens(o, o, D) - 2 * Lens(o, i, D) + Lens(i, i, D);
    });
}

// The area of the disc of radius q about the origin at x >= a.
double DiscFrom(double q, double a)
{
    if (a >= q)
        return 0;
    if (a <= -q)
        return kPi * q * q;
    return Segment(q, q - a);
}

// The common volume of the torus about the z axis and the cylinder of
// radius r along y (long enough to cut the tube through) whose axis meets
// the x axis at R + d: at height z the annulus within the strip
// |x - R - d| <= w.
double TubeInCylinder(double d)
{
    return OverTube(std::fabs(d), [&](double w) {
        const double a = kR + d - w, b = kR + d + w, o = kR + w, i = kR - w;
        return DiscFrom(o, a) - DiscFrom(o, b) - DiscFrom(i, a) + DiscFrom(i, b);
    });
}

// The turn by angle a about the z axis through (x, 0, 0).
void TurnAboutZ(double a, double x, double* T)
{
    const double c = std::cos(a), s = std::sin(a);
    const double M[16] = {c, -s, 0, x - c * x, s, c, 0, -s * x, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(M, M + 16, T);
}

// A placement: the turn of the uniform rotation u, scaled by s, moved by m.
void Placement(const double* u, double s, const double* m, double* M)
{
    double R[9];
    UniformRotation(u, R);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            M[4 * i + j] = s * R[3 * i + j];
        M[4 * i + 3] = m[i];
    }
    M[12] = M[13] = M[14] = 0;
    M[15] = 1;
}

struct Outcome {
    int code;
    double volume;  // -1 without a result
    bool shell;
};

// Operation op (0 union, 1 intersection, 2 difference) on A and B, which
// it frees.
Outcome Run(NK_SHELL* A, NK_SHELL* B, int op)
{
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    void* r = nullptr;
    Outcome o = {ops[op](A, B, &r), -1, false};
    if (r) {
        o.volume = Volume(r, 1e-8);
        o.shell = nk_ob_rec(r) == NK_SHELL_ID;
        nk_free(&r);
    }
    nk_free((void**)&A);
    nk_free((void**)&B);
    return o;
}

// The turn by angle a about the line through (x, 0, 0) along y.
void TurnAboutY(double a, double x, double* T)
{
    const double c = std::cos(a), s = std::sin(a);
    const double M[16] = {c, 0, s, x - c * x, 0, 1, 0, 0, -s, 0, c, s * x, 0, 0, 0, 1};
    std::copy(M, M + 16, T);
}

// One configuration: the second solid at offset d (d > 0 apart) turned by
// a about its own axis, the common volume, and the second solid's volume.
struct Config {
    const char* name;
    NK_SHELL* (*second)(double d, double a);
    double (*common)(double d);
    double second_volume;
};

NK_SHELL* SecondTorus(double d, double a)
{
    NK_SHELL* B = Torus(2 * kR + d, 0, 0, kR, kr);
    double T[16];
    TurnAboutZ(a, 2 * kR + d, T);
    return B && nk_xform4(B, T) == 0 ? B : nullptr;
}

NK_SHELL* ThroughCylinder(double d, double a)
{
    const double P[3] = {kR + d, -1.5, 0}, Q[3] = {kR + d, 1.5, 0};
    NK_SHELL* B = Cylinder(P, Q, kr);
    double T[16];
    TurnAboutY(a, kR + d, T);
    return B && nk_xform4(B, T) == 0 ? B : nullptr;
}

const Config kConfigs[] = {
    {"tori side by side", SecondTorus, ToriCommon, 2 * kPi * kPi * kR * kr * kr},
    {"cylinder through the tube", ThroughCylinder, TubeInCylinder, kPi * kr * kr * 3},
};

// Operation op (0 union, 1 intersection, 2 difference) on the configuration at offset d, scaled by s and placed
// by the turn u, the torus first turned by turnA about its axis and the
// second solid by turnB about its own: a shell of the volume to 1e-6 of
// it, or refused where refusing is allowed. Within the distance tolerance
// of the contact the volume at the contact is right too, and either may
// be off by a thousandth of the tolerance's share of the contact's width
// (1e-5 s^2, as the boolean tables take such positions). At the contact
// the difference touches itself along half the shared circle: its solid
// of the limit volume is right.
void Check(const Config& c, int op, double d, double s, const double* u, double turnA,
           double turnB, bool must_answer)
{
    const double m[3] = {0.3, -2.1, 1.7};
    double M[16], Ta[16];
    Placement(u, s, m, M);
    TurnAboutZ(turnA, 0, Ta);
    const double t = TorusVolume(), s3 = s * s * s;
    const double i = c.common(d), i0 = c.common(0);
    const double want[3] = {(t + c.second_volume - i) * s3, i * s3, (t - i) * s3};
    const double exact[3] = {(t + c.second_volume - i0) * s3, i0 * s3, (t - i0) * s3};
    const bool near = std::fabs(d) <= 1e-6;
    {
        NK_SHELL* A = Torus(0, 0, 0, kR, kr);
        NK_SHELL* B = c.second(d, turnB);
        ASSERT_TRUE(A && B);
        ASSERT_EQ(nk_xform4(A, Ta), 0);
        ASSERT_EQ(nk_xform4(A, M), 0);
        ASSERT_EQ(nk_xform4(B, M), 0);
        const Outcome o = Run(A, B, op);
        const std::string what = std::string(c.name) + ", offset " + std::to_string(d) +
                                 ", scale " + std::to_string(s) + ", " + OpName(op);
        if (o.volume < 0) {
            EXPECT_LT(o.code, 0) << what;
            EXPECT_FALSE(must_answer) << what << ": refused, code " << o.code;
            return;
        }
        EXPECT_GE(o.code, 0) << what;
        EXPECT_TRUE(o.shell) << what;
        const double slack = near ? 1e-5 * s * s : 1e-6 * want[op];
        const bool right = std::fabs(o.volume - want[op]) <= slack ||
                           (near && std::fabs(o.volume - exact[op]) <= slack);
        EXPECT_TRUE(right) << what << ": volume " << o.volume << " for " << want[op]
                           << " (at the contact " << exact[op] << ")";
    }
}

}  // namespace

// The quadratures against what the shapes must give: apart by more than
// the tube's width the common volume is none, it grows with the press,
// and the cylinder's, on the spine, is a plain sum over a grid of the
// sections of the torus's chords along the cylinder's axis.
TEST(TubesOnACircle, VolumesOfTheSections)
{
    EXPECT_EQ(ToriCommon(0.7), 0);
    EXPECT_EQ(TubeInCylinder(0.61), 0);
    double grid = 0;
    const int n = 1200;
    const double h = 2 * kr / n;
    for (int iz = 0; iz < n; ++iz) {
        const double z = -kr + (iz + 0.5) * h, w = std::sqrt(kr * kr - z * z);
        for (int ix = 0; ix < n; ++ix) {
            const double x = kR - kr + (ix + 0.5) * h;
            if (std::fabs(x - kR) > w)
                continue;
            // The torus's chord along y at (x, z): |y| with R - w <= rho <= R + w.
            const double o = kR + w, in = kR - w;
            const double yo = x < o ? std::sqrt(o * o - x * x) : 0;
            const double yi = x < in ? std::sqrt(in * in - x * x) : 0;
            grid += 2 * (yo - yi) * h * h;
        }
    }
    EXPECT_NEAR(TubeInCylinder(0), grid, 1e-4 * grid);
    EXPECT_LT(ToriCommon(0.001), ToriCommon(0));
    EXPECT_GT(ToriCommon(-0.001), ToriCommon(0));
    EXPECT_LT(TubeInCylinder(0.001), TubeInCylinder(0));
}

// Pressed together by a thousandth, each solid turned in its own frame
// (placements of the seeded sweep): the double points where the spine
// crosses the other tube's axis or spine lie at the tube's top and bottom,
// on a knot line of its surface, so each lies in the span pairs on both
// sides of that line. Each was once made a branch point twice, under two
// vertex ids, and the chains through it did not pair: all three
// operations were refused. Every one must now be the family's solid.
TEST(TubesOnACircle, DoublePointsOnAKnotLine)
{
    NkStart();
    ExpectRightSolids(132,
                      {"c0:0.03:6:-1e-3:bu", "c0:0.03:6:-1e-3:bi", "c0:0.03:11:-1e-3:bu",
                       "c1:1:1:-1e-3:bu", "c1:1:1:-1e-3:bi", "c1:1:1:-1e-3:bd", "c1:1:4:-1e-3:bd",
                       "c1:0.03:2:-1e-3:bu"},
                      true);
    ExpectRightSolids(133, {"c0:1:3:-1e-3:bu", "c0:1:3:-1e-3:bd"}, true);
}

// The cylinder pressed a thousandth into the tube, each solid turned in
// its own frame (placements of the seeded sweep): its axis crosses the
// spine at two points a few hundredths apart, and the four double points
// (the tube's top and bottom there) are the ends of two short branches
// that run along the tube's top and bottom. The contact candidates there
// took their direction from the difference of two points that coincide,
// so the inner pass missed the double points on one side, and a piece
// holding both double points of a branch was split along a direction in
// which they never part: all three operations were refused, at every
// scale. Every one must now be the family's solid.
TEST(TubesOnACircle, TwoDoublePointsOfOneBranch)
{
    NkStart();
    ExpectRightSolids(132,
                      {"c1:0.03:0:-1e-3:bu", "c1:0.03:11:-1e-3:bi", "c1:1:0:-1e-3:bd", "c1:1:12:-1e-3:bi",
                       "c1:1:13:-1e-3:bu", "c1:30:0:-1e-3:bu", "c1:30:11:-1e-3:bd"},
                      true);
}

// The tori pressed a thousandth together, each turned in its own frame
// (placements of the seeded sweep): two of the four double points lie on
// one torus's seam circle, found there to about 1e-8 of its parameter, so
// the chains through such a point end on both sides of the seam, only
// those on the far side exactly on it. The point was taken for a seam
// vertex or not by whichever chain end came first, and where not, the
// ends across the seam were left without partners: the union was refused.
TEST(TubesOnACircle, DoublePointsOnASeam)
{
    NkStart();
    ExpectRightSolids(132, {"c0:0.03:0:-1e-3:bu", "c0:0.03:1:-1e-3:bu", "c0:30:11:-1e-3:bu"}, true);
}

// The cylinder at the contact, each solid turned in its own frame
// (placements of the seeded sweep): its wall holds the tube along the
// meridian circle where its axis touches the spine, and the surfaces cross
// in a loop through that circle's top and bottom. Traced, the circle was
// followed as a crossing from those double points and the records where a
// seam touches it were taken by no branch: the union and the intersection
// were refused at every scale. The loop is now taken from the surfaces and
// the circle cuts nothing: every one must be the family's solid.
TEST(TubesOnACircle, CylinderHoldingTheTubeAtTheContact)
{
    NkStart();
    for (const uint64_t seed : {132, 133})
        ExpectRightSolids(seed,
                          {"c1:0.03:0:0:bu", "c1:0.03:0:0:bi", "c1:1:0:0:bu", "c1:1:0:0:bi",
                           "c1:30:0:0:bu", "c1:30:0:0:bi"},
                          true);
}

// The cylinder within the distance tolerance of that contact, pressed
// into the tube or apart by 1e-9 of the size (and by 1e-6 at scale 30),
// each solid turned in its own frame: refused at every scale. The retry
// that moves solids onto the contacts they nearly have now moves the
// cylinder onto the torus's spine, where the loop is taken as above: the
// union and the intersection are the family's solid.
TEST(TubesOnACircle, CylinderAHairFromTheContact)
{
    NkStart();
    ExpectRightSolids(132,
                      {"c1:0.03:0:-1e-9:bu", "c1:0.03:0:+1e-9:bi", "c1:1:0:-1e-9:bi",
                       "c1:1:0:+1e-9:bu", "c1:30:0:-1e-6:bu", "c1:30:0:-1e-9:bi"},
                      true);
}

// The tori side by side at the contact, each turned in its own frame: their
// tubes share the meridian circle where the spines touch, and their seams
// pass through its top and bottom. The union was refused (the circle
// traced as a crossing from its double points) or failed the answer check;
// the loop taken from the surfaces now gives the family's solid.
TEST(TubesOnACircle, ToriSideBySideJoinedAtTheContact)
{
    NkStart();
    ExpectRightSolids(132, {"c0:0.03:0:0:bu", "c0:1:2:0:bu"}, true);
    ExpectRightSolids(133, {"c0:0.03:0:0:bu", "c0:1:0:0:bu", "c0:30:0:0:bu"}, true);
}

// The tori pressed together by 1e-6 or 1e-9 of their size, each turned in
// its own frame: the retry that moves solids onto the contacts they nearly
// have now moves one ring onto the other's side, where the union is taken
// as at the contact. Refused before.
TEST(TubesOnACircle, ToriAHairFromTheContactJoined)
{
    NkStart();
    ExpectRightSolids(132, {"c0:1:0:-1e-6:bu", "c0:1:0:-1e-9:bu", "c0:30:0:-1e-6:bu"}, true);
    ExpectRightSolids(133, {"c0:0.03:0:-1e-9:bu", "c0:30:0:-1e-9:bu"}, true);
}

// The common part of the tori at the contact: the lens the loop bounds on
// each tube, which touches the seam of a torus at a double point. Its
// loop's box reached out of the face's by the rounding of the fitted
// pieces (1e-17), the lens was taken for a loop apart from the face's
// outer one, and the whole torus face was kept beside the lenses (scale
// 0.12, and 30 on seed 133); at scale 0.03 the record of the seam's touch
// lay 1.3e-6 from the double point and the piece from the double point
// ended at no boundary vertex.
TEST(TubesOnACircle, ToriSideBySideCommonPartAtTheContact)
{
    NkStart();
    ExpectRightSolids(132, {"c0:0.03:0:0:bi", "c0:0.12:0:0:bi", "c0:1:0:+1e-9:bi"}, true);
    ExpectRightSolids(133, {"c0:1:0:0:bi", "c0:30:0:0:bi", "c0:30:0:-1e-6:bi"}, true);
}

// The tori at the contact with a piece of the loop only 5.6e-5 long beside
// a double point that lies on a torus's seam: the point a quarter of the
// way into the piece still lay on the seam, and the rounding of the
// derivative across the seam moved the piece's end to the seam's far side,
// so that the piece ran round the torus and was refused (or the union
// failed with -99).
TEST(TubesOnACircle, ToriShortPieceBesideADoublePointOnASeam)
{
    NkStart();
    ExpectRightSolids(207, {"c0:1:0:0:bu", "c0:1:0:0:bi", "c0:1:0:+1e-9:bu", "c0:1:0:+1e-9:bi"},
                      true);
    ExpectRightSolids(226, {"c0:30:0:-1e-9:bu", "c0:30:0:-1e-9:bi"}, true);
}

// The tori pressed 1e-6 of their size together at scale 30 and moved onto
// the contact, one turned a third of a degree off the other's seams: their
// top seams, circles touching from outside there, stay within the
// tolerance of each other over a stretch, and each solid's tedges found
// the seams' crossing at their own place along it, 1.2e-3 apart. The
// vertex took the average, on neither seam, while each seam was split at
// its own point: the union and the intersection failed the check and were
// refused. The other seam's point now moves to the foot of the first.
TEST(TubesOnACircle, ToriTopSeamsTouchingAlongAStretch)
{
    NkStart();
    ExpectRightSolids(226, {"c0:30:0:-1e-6:bu", "c0:30:0:-1e-6:bi"}, true);
}

// The cylinder pressed 1e-6 into the tube and moved onto the contact: the
// record of the torus's seam touching the cylinder lay 3.4e-4 beside the
// double point, 3e-8 off the loop, and was read as lying at the double
// point, off the loop: the pair went to the general intersection, and the
// union was refused.
TEST(TubesOnACircle, CylinderAHairIntoTheTubeJoined)
{
    NkStart();
    ExpectRightSolids(132, {"c1:1:0:-1e-6:bu"}, true);
    ExpectRightSolids(133, {"c1:1:0:-1e-6:bu"}, true);
}

// The cylinder at the contact (or moved onto it) with the torus's seams
// turned so that their corner lies beside a double point, in the band
// where the faces meet at so small an angle that both lie within the
// tolerance of it: the crossing of the meridian seam with the cylinder was
// put at that corner, 2.3e-4 off the loop at unit size, and the pair went
// to the general intersection; the short piece between the double point
// and that crossing was taken for a tangency and refused; the record of a
// double point 7e-8 off the loop left the piece ending that far from the
// seam's vertex (the result failed the check); and at scale 30 the side
// of the seam at such a piece's end was read where the rounding decided
// it. The pieces now end on the records' points: every one is the
// family's solid.
TEST(TubesOnACircle, CylinderAtTheContactBesideASeamCorner)
{
    NkStart();
    ExpectRightSolids(151,
                      {"c1:0.03:0:0:bu", "c1:0.03:0:0:bi", "c1:1:0:0:bu", "c1:1:0:0:bi",
                       "c1:30:0:0:bu", "c1:30:0:0:bi", "c1:0.03:0:-1e-6:bi", "c1:1:0:+1e-9:bi"},
                      true);
    ExpectRightSolids(152, {"c1:1:0:+1e-9:bu"}, true);
    ExpectRightSolids(150, {"c1:1:0:-1e-6:bu"}, true);
}

// The cylinder 1e-6 of the size out of the tube at scale 0.03 and moved
// onto the contact: the kernel's intersection there came back as a shell of
// the torus's volume and the common part's together, larger than the
// torus, and the union on copies that the answer's volume is compared with
// failed, so nothing measured it. A result is now held within what the
// operands bound whatever the other operation gives: that one is refused
// and the next retry answers the family's solid.
TEST(TubesOnACircle, CylinderMovedOntoTheContactNoLargerCommonPart)
{
    NkStart();
    ExpectRightSolids(137, {"c1:0.03:0:-1e-6:bi"}, true);
}

// Tori side by side at the exact contact, both seams through a double
// point: the record there lay 6e-8 across the seam latitude from the loop,
// and the short piece beside it, drawn onto the record, crossed the seam
// and could not be fitted; the union and the intersection were refused.
// The piece is drawn to the record along the seam alone now.
TEST(TubesOnACircle, ToriDoublePointRecordAcrossTheSeam)
{
    NkStart();
    ExpectRightSolids(241, {"c0:1:1:0:bu", "c0:1:1:0:bi"}, true);
}

// The tori pressed 1e-3 of their size into each other: their surfaces
// touch where the spines' top (and bottom) circles cross, and both seam
// circles pass through such a point. Each seam lies within the tolerance
// of the other torus over a stretch about it, which the edge's records
// gave as a crossing inside the face 1.7e-3 beside the point on the seam:
// a branch of the loop was cut there and its end met no boundary piece
// (all three operations refused). That record is the touching point now.
TEST(TubesOnACircle, ToriPressedSeamTouchingBesideTheOtherSeam)
{
    NkStart();
    ExpectRightSolids(247, {"c0:1:0:-1e-3:bu", "c0:1:0:-1e-3:bi", "c0:1:0:-1e-3:bd"}, true);
    ExpectRightSolids(207, {"c0:1:1:-1e-3:bd"}, true);
}

// The same at scale 30, one torus's seam circle through two touching
// points: level with the other torus's surface point between them, it
// passes 5e-5 off the surface there, and the record of one touch was taken
// for the end of a stretch lying on the surface with the other and
// dropped; the loop's branches ended on the seam without a boundary piece.
TEST(TubesOnACircle, ToriPressedSeamThroughTwoTouchingPoints)
{
    NkStart();
    ExpectRightSolids(219, {"c0:30:1:-1e-3:bu", "c0:30:1:-1e-3:bi", "c0:30:1:-1e-3:bd"}, true);
}

// A ball inside a cone touching it along a circle, each solid turned in its
// own frame (placements of the seeded sweep), at three hundredths of unit size:
// the contact circle leaves the faces where the general intersection left
// no crossing record, so the pieces the touching circle was cut into had
// ends tied to no boundary and the union and the common part were refused
// at the contact and within 1e-6 of it. Such a contact is traced by the
// general intersection, which finds its own ends on the boundary.
TEST(TubesOnACircle, BallInAConeLeavingAFaceUnrecorded)
{
    NkStart();
    ExpectRightSolids(201,
                      {"c5:0.03:0:0:bu", "c5:0.03:0:0:bi", "c5:0.03:0:+1e-6:bu", "c5:0.03:0:+1e-6:bi",
                       "c5:0.03:0:-1e-9:bu", "c5:0.03:0:-1e-9:bi"},
                      true);
}

// One case: a configuration at an offset and a scale, placed by the turn
// u with the solids turned in their own frames by turnA and turnB.
struct Case {
    int config, op;
    double d, s;
    double u[3];
    double turnA, turnB;
};

class TubesOnACircleCase : public ::testing::TestWithParam<Case> {};

// Pulled apart by a thousandth of the size (only the crossing left):
// answered and right. Pressed together as far (the shared circle split
// into two crossing loops close together), at the contact and within the
// tolerance of it: right or refused, never a solid of another volume.
TEST_P(TubesOnACircleCase, RightOrRefused)
{
    NkStart();
    const Case& k = GetParam();
    Check(kConfigs[k.config], k.op, k.d, k.s, k.u, k.turnA, k.turnB, k.d >= 1e-3);
}

// Off the contact at three scales; at it and within the tolerance at unit
// size, in another placement.
std::vector<Case> Cases()
{
    std::vector<Case> out;
    for (int c = 0; c < 2; ++c)
        for (int op = 0; op < 3; ++op) {
            for (double s : {0.03, 1.0, 30.0})
                for (double d : {1e-3, -1e-3})
                    out.push_back({c, op, d, s, {0.37, 0.81, 0.23}, 0.4, 1.1});
            for (double d : {0.0, -1e-6, 1e-6, -1e-9, 1e-9})
                out.push_back({c, op, d, 1.0, {0.62, 0.14, 0.55}, 2.3, 0.7});
        }
    return out;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    const Case& k = info.param;
    std::string off = k.d == 0 ? "AtContact" : k.d > 0 ? "Apart" : "Pressed";
    const double a = std::fabs(k.d);
    if (a > 0)
        off += a >= 1e-3 ? "1em3" : a >= 1e-6 ? "1em6" : "1em9";
    const std::string scale = k.s < 1 ? "Small" : k.s > 1 ? "Large" : "";
    const char* op[3] = {"Union", "Intersection", "Difference"};
    return std::string(k.config == 0 ? "Tori" : "Cylinder") + off + scale + op[k.op];
}

INSTANTIATE_TEST_SUITE_P(TubesOnACircle, TubesOnACircleCase, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace gi_bool_double_point_test
