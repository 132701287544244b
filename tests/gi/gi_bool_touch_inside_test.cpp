// The boolean commands on solids a hair (1e-9 of their size) off a contact
// where the surfaces' crossing curves meet in a double point: a thin
// cylinder crossing a thick one and touching its side from inside, and a
// box face by a torus's inner equator. Off by that hair the kernel leaves
// slivers about the double point whose boundaries do not close; the
// solids moved onto the exact contact are answered as it, within the
// hair times the contact's size.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_sweep.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace gi_bool_touch_inside_test {

using namespace booltable;

namespace {

const double kThin = 0.3;

// The common volume of the cylinder of radius 1 about the z axis (long
// enough) and that of radius kThin about the line x = c, z = 0 along y:
// over the thin one's section, x = c - kThin cos t, z = +-kThin sin t, the
// thick one's chord along y is 2 sqrt(1 - x^2).
double ThinAcrossThick(double c)
{
    return Simpson(
        [c](double t) {
            const double x = c - kThin * std::cos(t), s = std::sin(t);
            return 2 * std::sqrt(std::max(0.0, 1 - x * x)) * 2 * kThin * s * kThin * s;
        },
        0, kPi, 20000);
}

}  // namespace

// The thin cylinder across the thick one (3 long each way, 3.5 for the
// thin one) 1e-9 inside touching, each turned about its
// axis (which moves its seam about the double point) and both placed in
// general turns at unit size and at 30: the union and the intersection
// are one shell of the volume of the test's own quadrature, checked by
// the kernel.
TEST(ThinInThick, AHairOffTheDoublePointAnswered)
{
    NkStart();
    const int was = nk_q_check_on();
    nk_check_on();
    // The placement's uniform turn, and the turn of the cylinders about
    // their axes (another for each operation and scale).
    const struct {
        double u[3], w;
    } turns[] = {{{0.05, 0.47, 0.91}, 1.4}, {{0.93, 0.27, 0.41}, 3.5}, {{0.29, 0.58, 0.03}, 4.9}};
    const GiBoolOp ops[2] = {GI_ShellUnion, GI_ShellIntersection};
    const double d = -1e-9;
    for (const double s : {1.0, 30.0})
        for (const auto& t : turns)
            for (int op = 0; op < 2; ++op) {
                const double c = 1 - kThin + d, thick = 6 * kPi, thin = 7 * kPi * kThin * kThin;
                const double common = ThinAcrossThick(c), s3 = s * s * s;
                const double want = (op ? common : thick + thin - common) * s3;
                const double P[3] = {c, -3.5, 0}, Q[3] = {c, 3.5, 0}, m[3] = {0.4 * s, -1.3 * s, 2.2 * s};
                // Scaled by s, turned by the uniform rotation, moved by m.
                double R[9];
                UniformRotation(t.u, R);
                const double M[16] = {s * R[0], s * R[1], s * R[2], m[0],
                                      s * R[3], s * R[4], s * R[5], m[1],
                                      s * R[6], s * R[7], s * R[8], m[2],
                                      0,        0,        0,        1};
                NK_SHELL* A = CylinderZ(0, 0, -3, 3, 1);
                NK_SHELL* B = Cylinder(P, Q, kThin);
                ASSERT_TRUE(A && B);
                const double w = t.w + 0.3 * op + (s > 1 ? 1.1 : 0), cw = std::cos(w), sw = std::sin(w);
                const double Ta[16] = {cw, -sw, 0, 0, sw, cw, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                const double Tb[16] = {cw, 0, sw, c - cw * c, 0, 1, 0, 0, -sw, 0, cw, sw * c, 0, 0, 0, 1};
                ASSERT_EQ(nk_xform4(A, Ta), 0);
                ASSERT_EQ(nk_xform4(B, Tb), 0);
                ASSERT_EQ(nk_xform4(A, M), 0);
                ASSERT_EQ(nk_xform4(B, M), 0);
                void* r = nullptr;
                const int code = ops[op](A, B, &r);
                const std::string what = "scale " + std::to_string(s) + ", turn " + std::to_string(w) + ", " + OpName(op);
                EXPECT_GE(code, 0) << what;
                if (r) {
                    EXPECT_EQ(nk_ob_rec(r), NK_SHELL_ID) << what;
                    EXPECT_NEAR(Volume(r, 1e-9), want, 1e-6 * want) << what;
                    nk_free(&r);
                } else {
                    ADD_FAILURE() << what << ": refused, code " << code;
                }
                nk_free((void**)&A);
                nk_free((void**)&B);
            }
    if (!was)
        nk_check_off();
}

// The quadrature against the chords summed over a grid of the thin one's
// section, and its limits: none beyond the thick one, the whole of the
// thin one's middle when far inside.
TEST(ThinInThick, TheQuadrature)
{
    const double c = 1 - kThin;
    const int n = 1500;
    const double h = 2 * kThin / n;
    double grid = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = c - kThin + (i + 0.5) * h, z = -kThin + (j + 0.5) * h;
            if ((x - c) * (x - c) + z * z <= kThin * kThin && x < 1)
                grid += 2 * std::sqrt(1 - x * x) * h * h;
        }
    EXPECT_NEAR(ThinAcrossThick(c), grid, 2e-4 * grid);
    EXPECT_EQ(ThinAcrossThick(1 + kThin), 0);
    EXPECT_LT(ThinAcrossThick(c + 1e-3), ThinAcrossThick(c));
}

// Placements of the sweep that were refused, the axes of the cylinders at
// 90 and 30 degrees and a box face a hair inside a torus's inner equator
// at scale 30, each solid turned in its own frame: answered and right. (A
// suite of its own: under the sanitizers each suite runs as one process.)
TEST(TouchInsideSweep, PlacementsAnswered)
{
    NkStart();
    ExpectRightSolids(132, {"x0:1:0:-1e-9:bu", "x0:1:0:-1e-9:bi", "x0:30:0:+1e-9:bi", "x2:1:2:-1e-9:bu",
                            "x2:1:3:-1e-9:bi", "g0:30:2:-1e-9:bu", "g0:30:2:-1e-9:bi", "g0:30:2:-1e-9:bd"},
                      true);
}

// The thin cylinder at 30 degrees poking a thousandth of the size through
// the thick one's wall: each of the two crossing curves turns sharply
// within a hundredth of the size, close by the other, and the pieces
// either side of a turn are joined as one curve, not left open (an answer
// that did not close) nor taken for the other curve.
TEST(TouchInsideSweep, SharpTurnOfACurveNearTheOther)
{
    NkStart();
    ExpectRightSolids(204, {"x2:0.03:0:-1e-3:bi", "x2:1:0:-1e-3:bu", "x2:1:0:-1e-3:bi", "x2:30:0:-1e-3:bd"},
                      true);
}

}  // namespace gi_bool_touch_inside_test
