// The boolean commands' shell operations on a torus (spine 1, tube 0.4
// about z) and a solid turning about the same axis that cuts its tube in
// latitude circles: a ball above the hole, and a cone over the hole pressed
// into the tube's inner side by 0.05 or by a millionth (where the tracing
// of the two close circles once failed). Each solid
// turned about the axis on its own, the pair scaled and turned; every
// operation must answer the volume of the torus's slices within 1e-6.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_sweep.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace gi_bool_torus_coaxial_test {

using namespace booltable;

namespace {

const double kR = 1, kr = 0.4;

// The part of the torus within the solid of revolution whose section at
// height z is the disc of radius rho(z) (empty where rho <= 0): each slice
// is the annulus between R -+ w(z) cut by that disc. Integrated over the
// tube's angle phi (z = r sin phi), split where the disc's rim crosses the
// annulus's circles, since the slice area has kinks there.
double TorusWithin(const std::function<double(double)>& rho)
{
    auto gap = [&](double phi, int side) {
        const double z = kr * std::sin(phi), w = kr * std::cos(phi);
        return rho(z) - (kR + side * w);
    };
    std::vector<double> cut = {-kPi / 2, kPi / 2};
    const int n = 4000;
    for (const int side : {-1, 1})
        for (int i = 0; i < n; ++i) {
            double a = -kPi / 2 + kPi * i / n, b = a + kPi / n;
            if ((gap(a, side) > 0) == (gap(b, side) > 0))
                continue;
            for (int k = 0; k < 100; ++k) {
                const double m = 0.5 * (a + b);
                ((gap(m, side) > 0) == (gap(a, side) > 0) ? a : b) = m;
            }
            cut.push_back(0.5 * (a + b));
        }
    std::sort(cut.begin(), cut.end());
    auto area = [&](double phi) {
        const double z = kr * std::sin(phi), w = kr * std::cos(phi);
        const double lo = kR - w, c = std::clamp(rho(z), lo, kR + w);
        return kPi * (c * c - lo * lo) * kr * std::cos(phi);
    };
    double v = 0;
    for (size_t i = 0; i + 1 < cut.size(); ++i)
        v += Simpson(area, cut[i], cut[i + 1], 2000);
    return v;
}

// A solid about z: built (null on failure), its volume and its section's
// radius at height z.
struct Coaxial {
    std::string what;
    std::function<NK_SHELL*()> make;
    double volume;
    std::function<double(double)> rho;
};

Coaxial BallAbove()
{
    const double zc = 0.5, rb = 0.9;
    return {"ball above the hole",
            [=] {
                const double C[3] = {0, 0, zc};
                return Ball(C, rb);
            },
            4 * kPi * rb * rb * rb / 3,
            [=](double z) {
                const double q = rb * rb - (z - zc) * (z - zc);
                return q > 0 ? std::sqrt(q) : -1.0;
            }};
}

// The 45-degree cone with its apex on the axis, its base at z = -0.6,
// pressed d into the tube (tangent to it at d = 0).
Coaxial ConePressed(double d)
{
    const double zA = kR - (kr - d) * std::sqrt(2.0), H = zA + 0.6;
    return {"cone pressed " + std::to_string(d),
            [=] {
                const double P[3] = {0, 0, -0.6}, Q[3] = {0, 0, zA};
                return Cone(P, Q, H, 0);
            },
            kPi * H * H * H / 3, [=](double z) { return z >= -0.6 ? zA - z : -1.0; }};
}

// The three operations on the torus and the solid b, each turned about z
// on its own (by ta and tb), then scaled and turned by the placing; sliver:
// the intersection is no thicker than the distance tolerance.
void ExpectOps(const Coaxial& b, double scale, double ta, double tb, bool sliver = false)
{
    const double T = 2 * kPi * kPi * kR * kr * kr, I = TorusWithin(b.rho);
    const double s3 = scale * scale * scale;
    const double want[3] = {(T + b.volume - I) * s3, I * s3, (T - I) * s3};
    const double z[3] = {0, 0, 1}, O[3] = {0, 0, 0};
    double Ma[16], Mb[16], P[16];
    TurnMatrix(z, ta, O, Ma);
    TurnMatrix(z, tb, O, Mb);
    PlacingMatrix(Placing{scale, true}, P);
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    for (int op = 0; op < 3; ++op) {
        const std::string what = b.what + " at scale " + std::to_string(scale) + ", " + OpName(op);
        NK_SHELL* A = Torus(0, 0, 0, kR, kr);
        NK_SHELL* B = b.make();
        ASSERT_TRUE(A && B && Place(&A, Ma) && Place(&B, Mb) && Place(&A, P) && Place(&B, P))
            << what;
        void* r = nullptr;
        const int code = ops[op](A, B, &r);
        const double tol = 1e-6 * std::max(want[op], 0.01 * T * s3);
        // A common part as thin as the distance tolerance may be answered
        // as the solids lying apart.
        if (!r && code == -7 && op == 1 && sliver) {
            nk_free((void**)&A);
            nk_free((void**)&B);
            continue;
        }
        EXPECT_TRUE(r && nk_ob_rec(r) == NK_SHELL_ID) << what << ": code " << code;
        if (r) {
            EXPECT_EQ(nk_check(r), 0) << what;
            const double size = std::cbrt(want[0]);
            EXPECT_NEAR(Volume(r, 1e-7 * size * size), want[op], tol) << what;
            nk_free(&r);
        }
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

void ExpectAtScale(double scale)
{
    NkStart();
    nk_check_on();
    ExpectOps(BallAbove(), scale, 0.7, 2.1);
    ExpectOps(ConePressed(0.05), scale, -1.2, 0.4);
    // Pressed a millionth of the unit size: at scale 30 two circles a
    // hundredth apart where the surfaces cross at a small angle; at the
    // smaller scales a common part as thin as the tolerance, or thinner.
    ExpectOps(ConePressed(1e-6), scale, 2.9, -0.5, scale <= 1);
}

}  // namespace

TEST(TorusCoaxial, RightSolidsAtScale003)
{
    ExpectAtScale(0.03);
}

TEST(TorusCoaxial, RightSolidsAtScale1)
{
    ExpectAtScale(1);
}

TEST(TorusCoaxial, RightSolidsAtScale30)
{
    ExpectAtScale(30);
}

// Two tori on one axis pressed 1e-6 together, each turned about the axis
// on its own (placements of the seeded sweep): union and difference the
// solids of the family's closed forms. The closed form of two tori gave a
// union and a difference off by a thousandth of the union with these
// turns, and every check passed them.
TEST(TorusCoaxial, TwoToriPressedTogether)
{
    NkStart();
    ExpectRightSolids(192, {"r1:1:6:+1e-6:bu", "r1:1:10:+1e-6:bd", "r1:1:12:+1e-6:bu", "r1:1:16:+1e-6:bd"},
                      true);
    ExpectRightSolids(193, {"r1:1:18:+1e-6:bu", "r1:1:18:+1e-6:bd"}, true);
}

// A ball in the hole of a torus at a hundredth of the unit size, 3e-8 too
// big for it (placements of the seeded sweep, a test a seed): below the
// distance tolerance the kernel cannot cut the overlap, even enlarged
// fourfold, and no move fits the ball to the hole (any move presses it
// further into one side), so union and difference were refused. The ball
// shrunk by the hair, well within the tolerance though 1e-6 of its radius,
// is the ball at the exact contact: both are the family's solids at that
// contact.
class BallInTheHole : public testing::TestWithParam<int> {};

TEST_P(BallInTheHole, AHairTooBigForIt)
{
    NkStart();
    ExpectRightSolids(GetParam(),
                      {"c2:0.03:0:+1e-6:bu", "c2:0.03:0:+1e-6:bd", "c2:0.03:1:+1e-6:bu", "c2:0.03:1:+1e-6:bd"},
                      true);
}

INSTANTIATE_TEST_SUITE_P(TorusCoaxial, BallInTheHole, testing::Values(132, 133));

}  // namespace gi_bool_torus_coaxial_test
