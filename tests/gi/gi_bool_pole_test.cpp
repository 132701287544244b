// The boolean commands' shell operations on a ball resting on the pole of
// a solid of revolution (a vase: a clamped cubic profile from the axis
// back to it, turned a full turn about it): the surfaces touch at the pole
// only, with one tangent plane. The difference is the vase; union and
// intersection have no single shell. The same whatever the turn of the
// whole: with the axis along a coordinate axis the pole's fan lies exactly
// in the ball's tangent plane, turned only to within rounding. The vase's
// volume is Pappus's integral of the profile evaluated here.
#include "gi/gi.h"
#include "src/hr/hr_nurb.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_table.h"
#include "tests/support/deboor_ref.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace gi_bool_pole_test {

using namespace booltable;

namespace {

// The profile in the (x, z) half-plane: from the axis at z = 0 out to
// radius 1 and back to the axis at z = 2, meeting the axis square.
const double kProfile[6][2] = {{0, 0}, {0.5, 0}, {1, 0.5}, {1, 1.5}, {0.5, 2}, {0, 2}};
const double kKnots[8] = {0, 0, 0, 1, 2, 3, 3, 3};

NK_SHELL* Vase()
{
    std::vector<double> cv;
    for (const auto& p : kProfile)
        cv.insert(cv.end(), {p[0], 0, p[1]});
    std::vector<double> knot(kKnots, kKnots + 8);
    const HR_Nurb nurb = {3, 0, 4, 6, cv.data(), knot.data()};
    NK_SPLINE* bs = nullptr;
    if (HR_ConvertNurbToNK_SPLINE(&nurb, &bs) != 0)
        return nullptr;
    const double A[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
    NK_SURFACE* srf = nullptr;
    if (qzr_srf_rev(bs, A, Z, 0, 360, 0, &srf) != 0)
        srf = nullptr;
    nk_free((void**)&bs);
    return srf ? nk_srf_to_sh(&srf) : nullptr;
}

// pi times the integral of x^2 z' along the profile, by five-point Gauss
// on each span (exact for the polynomial of degree 8).
double VaseVolume()
{
    static const double g[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                0.5384693101056831, 0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};
    std::vector<double> cv;
    for (const auto& p : kProfile)
        cv.insert(cv.end(), {p[0], p[1]});
    double v = 0;
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 5; ++i) {
            const double t = s + 0.5 + 0.5 * g[i];
            const auto d = deboorref::CurveDerivatives(2, 0, 4, 6, cv.data(), kKnots, t, 1, 1);
            v += 0.5 * w[i] * d[0][0] * d[0][0] * d[1][1];
        }
    return kPi * std::fabs(v);
}

// The ball of radius 0.5 on the top pole (0, 0, 2), d above it.
const Family kBallOnPole = {
    "ball resting on a vase's pole",
    [](double d, NK_SHELL** a, NK_SHELL** b) {
        const double C[3] = {0, 0, 2.5 + d};
        *a = Vase();
        *b = Ball(C, 0.5);
    },
    [](double) { return Want{{kNone, kNone, VaseVolume()}, false}; },
    0,
    nullptr,
    true,
};

}  // namespace

class BallOnAPole : public testing::TestWithParam<double> {};

// At the contact, as built and turned, and apart by 1e-9 of the size
// (within the tolerance) turned about another axis.
TEST_P(BallOnAPole, TouchesWhateverTheTurn)
{
    NkStart();
    nk_check_on();
    const double s = GetParam();
    const struct {
        double axis[3], angle, e;
    } placings[] = {{{0, 0, 1}, 0, 0},
                    {{1, 2, 3}, 0.7, 0},
                    {{-0.6, 0.3, 0.8}, 2.1, 1e-9}};
    const double O[3] = {0, 0, 0}, T[3] = {0.37, -1.21, 0.83};
    for (const auto& p : placings) {
        double M[16];
        TurnMatrix(p.axis, p.angle, O, M);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                M[4 * i + j] *= s;
            M[4 * i + 3] = s * T[i];
        }
        for (int op = 0; op < 3; ++op) {
            const Outcome o =
                RunCase(kBallOnPole, kBallOnPole.want(p.e), kBallOnPole.want(0), p.e, op, s, M);
            EXPECT_TRUE(op == 2 ? o.verdict == kRightSolid : o.verdict == kRightRefusal)
                << "scale " << s << ", turned by " << p.angle << ", offset " << p.e << ", "
                << OpName(op) << ": code " << o.code << ", volume " << o.volume << " for "
                << o.want;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scaled, BallOnAPole, testing::Values(0.03, 1.0, 30.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return info.param == 0.03 ? std::string("By0_03")
                                    : info.param == 1  ? std::string("By1")
                                                       : std::string("By30");
                         });

}  // namespace gi_bool_pole_test
