// The boolean commands' shell operations where a near-contact retry once
// moved a solid onto a contact that was none and the answer, its volume
// a few tenths of a percent off, passed the check: a ball a hair smaller
// than the tube it sits in (its equator edge, a seam between its halves,
// taken for a contact with the tube and the ball moved across the axis),
// and a cylinder through a torus's tube with the section of the tube
// (the torus's meridian seam taken for a contact with the cylinder). Each
// answer must be right, its volume against a closed form or a quadrature
// of this file's own, or refused.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_sweep.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gi_bool_wrongvol_test {

using namespace booltable;

namespace {

// The product of 4 x 4 row-major matrices A B.
void Times(const double* A, const double* B, double* P)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            P[4 * i + j] = 0;
            for (int k = 0; k < 4; ++k)
                P[4 * i + j] += A[4 * i + k] * B[4 * k + j];
        }
}

// sh turned first by T, then placed by M.
bool Placed(NK_SHELL* sh, const double* T, const double* M)
{
    double P[16];
    Times(M, T, P);
    return sh && nk_xform4(sh, P) == 0;
}

// The volume a result encloses, or -1 without one.
double VolumeOf(void* r)
{
    return r ? Volume(r, 1e-10) : -1;
}

// Operation op (0 union, 1 intersection, 2 difference) on A and B: either
// refused, or a result whose volume is want to 1e-6 of it. A part (a
// solid with a cavity) is taken where part is allowed. A and B are freed.
void ExpectRightOrRefused(NK_SHELL* A, NK_SHELL* B, int op, double want, bool part,
                          const char* what)
{
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    void* r = nullptr;
    const int code = ops[op](A, B, &r);
    if (r) {
        EXPECT_GE(code, 0) << what;
        if (!part) {
            EXPECT_EQ(nk_ob_rec(r), NK_SHELL_ID) << what;
        }
        EXPECT_NEAR(VolumeOf(r), want, 1e-6 * want) << what << ", " << OpName(op);
        nk_free(&r);
    } else {
        EXPECT_LT(code, 0) << what;
    }
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// The volume of the torus of radii R, r about the z axis within the
// cylinder of radius r along y whose axis crosses the x axis at c (long
// enough to cut the tube through): over the tube's section (rho, z), rho
// times the angle about the axis where rho cos(phi) lies within the
// cylinder's width at z. With z = r sin(p) and rho = R + h sin(q) (h the
// section's half width at z) the square roots at the ends of both ranges
// are smoothed away: the plain sums were 1.4e-6 of the volume off.
double TubeInCylinder(double R, double r, double c)
{
    const auto arc = [](double x) { return std::acos(std::fmax(-1.0, std::fmin(1.0, x))); };
    return Simpson(
        [&](double p) {
            const double h = r * std::cos(p);
            return h * Simpson(
                           [&](double q) {
                               const double rho = R + h * std::sin(q);
                               return rho * 2 * (arc((c - h) / rho) - arc((c + h) / rho)) * h *
                                      std::cos(q);
                           },
                           -kPi / 2, kPi / 2, 1000);
        },
        -kPi / 2, kPi / 2, 1000);
}

// The torus of radii 1 and 0.3 and the cylinder of radius 0.3 through its
// tube along y at x = 1 (touching the tube along the meridian circle in
// y = 0), each turned in its own frame and the pair scaled by 0.03, turned
// and moved: the turns of the sweep's seed 132 that once put the torus's
// meridian seam 1.5e-2 of the size from the cylinder, taken for a contact.
// The solids are placed 1e-9 of the size apart of the exact contact.
TEST(WrongVolume, CylinderThroughTorusTubeSmall)
{
    NkStart();
    const double M[16] = {-0.0037888322841426133, -0.015941710796125771, -0.025129795200425444,
                          0.07950321471129046,    -0.025596981673344035, -0.011176275667325441,
                          0.010949218758543412,   0.02944857081283354,   -0.015180226583853366,
                          0.022824388690622938,   -0.01219048816751139,  0.066314863942002297,
                          0,                      0,                     0,
                          1};
    const double Ta[16] = {0.84987278679978462, 0.52698789953581271, 0, 0, 0.52698789953581271,
                           -0.84987278679978462, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    const double Tb[16] = {-0.99769696958652365, 0, -0.067828879379418783, 1.9976969675888268,
                           0, -1, 0, 0, -0.067828879379418894, 0, 0.99769696958652343,
                           0.067828879311590012, 0, 0, 0, 1};
    const double R = 1, r = 0.3, e = -1e-9, s = 0.03, s3 = s * s * s;
    const double torus = 2 * kPi * kPi * R * r * r, cyl = kPi * r * r * 3;
    const double both = TubeInCylinder(R, r, R + e);
    const double want[3] = {(torus + cyl - both) * s3, both * s3, (torus - both) * s3};
    for (int op = 0; op < 3; ++op) {
        const double P[3] = {R + e, -1.5, 0}, Q[3] = {R + e, 1.5, 0};
        NK_SHELL* A = Torus(0, 0, 0, R, r);
        NK_SHELL* B = Cylinder(P, Q, r);
        ASSERT_TRUE(Placed(A, Ta, M) && Placed(B, Tb, M));
        ExpectRightOrRefused(A, B, op, want[op], false, "cylinder through the tube");
    }
}

// The ball of radius 1 + e about (0, 0, z) in the cylinder of radius 1 from
// z = 0 to 4, scaled by 0.03 and turned, the ball turned about its centre:
// 1e-3 of the size inside the tube (and above the cap at z = 1). The
// difference is the cylinder with the ball as a cavity, or refused; no
// solid of another volume. Union and intersection are the cylinder and
// the ball.
TEST(WrongVolume, BallInTubeOfItsRadiusSmall)
{
    NkStart();
    const double s = 0.03, e = -1e-3 / s, s3 = s * s * s, rb = 1 + e;
    double M[16];
    PlacingMatrix(Placing{s, true}, M);
    const double cyl = 4 * kPi, ball = 4 * kPi * rb * rb * rb / 3;
    const double want[3] = {cyl * s3, ball * s3, (cyl - ball) * s3};
    const double axis[2][3] = {{0, 0, 1}, {0.3, -0.8, 0.5}};
    for (const double z : {2.0, 1.0})
        for (const auto& a : axis)
            for (int op = 0; op < 3; ++op) {
                const double C[3] = {0, 0, z};
                double T[16];
                TurnMatrix(a, 1.1, C, T);
                NK_SHELL* A = CylinderZ(0, 0, 0, 4, 1);
                NK_SHELL* B = Ball(C, rb);
                const double I[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                ASSERT_TRUE(Placed(A, I, M) && Placed(B, T, M));
                ExpectRightOrRefused(A, B, op, want[op], true,
                                     z == 2 ? "ball in the tube" : "ball in the tube on its cap");
            }
}

// Tori side by side pressed 1e-3 of their size together at scale 0.03,
// each turned in its own frame as the seeded sweep turns them: the kernel
// found no crossing and the placement's samples missed the overlap, and
// the difference came back as the first torus whole (a fifth too large).
// Refused or right, never that.
TEST(WrongVolume, DifferenceOfToriPressedTogetherIsNotTheFirstWhole)
{
    NkStart();
    SweepCase c;
    ASSERT_TRUE(ParseSweepCase("c0:0.03:1:-1e-3:bd", &c));
    c.own = true;
    const Family& f = SweepFamily(c);
    const Outcome o = RunSweepCase(141, c, f.want(c.offset), f.want(0));
    EXPECT_TRUE(o.verdict == kRightSolid || o.verdict == kRightRefusal)
        << "code " << o.code << ", volume " << o.volume << " for " << o.want;
}

// A thin cylinder of radius 0.3 in the cylinder of radius 1 along z (from
// z = -3 to 3), its axis at 30 degrees to z, in x = c and reaching within
// 1e-6 of the wall at the origin: the walls meet in two loops that all but
// touch there. The turns of the sweep's seed 141 at the scale 0.03; the
// loop near the contact was once fitted through steps refined to 1e-4 (a
// few thousandths of the solids' size), 4e-5 off the thin wall, and the
// intersection came out 5e-4 too large. Volumes by the cylinders' chords
// over x (x = c + 0.3 sin t, clear of the square roots' ends).
TEST(WrongVolume, ThinInThickAt30Small)
{
    NkStart();
    const double M[16] = {-0.0098749493377481307, -0.019545927998305537, 0.020504684202931864,
                          -0.086887637212963401,  -0.028165133724995878, 0.0091007074339554996,
                          -0.0048890046486628437, -0.046732537160378715, -0.0030348999703462302,
                          -0.020859861526064907,  -0.021346090023313159, -0.049204674005305087,
                          0,                      0,                     0,
                          1};
    const double Ta[16] = {0.84736567018183884, 0.53100981252447954, 0, 0,
                           0.53100981252447932, -0.84736567018183884, 0, 0,
                           0, 0, -1, 0, 0, 0, 0, 1};
    const double Tb[16] = {0.93270424245455519,  0.31232530650021911,  -0.18032109978263383,
                           0.047106962986053769, 0.31232530650021917,  -0.94952818184091636,
                           -0.029139917800636794, -0.21862740222484689, -0.18032109978263383,
                           -0.029139917800636739, -0.98317606061363882, 0.1262245895267439,
                           0, 0, 0, 1};
    const double r = 0.3, a = kPi / 6, c = 1 - r - 1e-6, s = 0.03, s3 = s * s * s;
    const double both = Simpson(
                            [&](double t) {
                                const double x = c + r * std::sin(t), h = r * std::cos(t);
                                return 2 * std::sqrt(std::fmax(0.0, 1 - x * x)) * 2 * h * h;
                            },
                            -kPi / 2, kPi / 2, 4000) /
                        std::sin(a);
    const double thick = 6 * kPi, thin = kPi * r * r * 7;
    const double want[3] = {(thick + thin - both) * s3, both * s3, (thick - both) * s3};
    for (int op = 0; op < 3; ++op) {
        const double P[3] = {c, -3.5 * std::sin(a), -3.5 * std::cos(a)};
        const double Q[3] = {c, 3.5 * std::sin(a), 3.5 * std::cos(a)};
        NK_SHELL* A = CylinderZ(0, 0, -3, 3, 1);
        NK_SHELL* B = Cylinder(P, Q, r);
        ASSERT_TRUE(Placed(A, Ta, M) && Placed(B, Tb, M));
        ExpectRightOrRefused(A, B, op, want[op], op == 2, "thin cylinder in a thick one at 30");
    }
}

}  // namespace
}  // namespace gi_bool_wrongvol_test
