// The boolean commands' shell operations in general position at scales
// 0.01 to 100: a cone and a cylinder laid across a prism of a four-pointed
// star (a closed spline profile), each solid turned in its own frame in
// some cases, the pair turned and moved. No step of the crossing search
// may be a fixed length, so each operation must answer the same solid at
// every scale. The common volume is integrated independently along the
// cone's axis: each section is the disc of the cone's radius there over
// the chords of the star the line of the section crosses, a closed form
// given the chords' ends, which come from the profile's spline alone.
#include "gi/gi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_families.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace gi_bool_scale_test {

using namespace booltable;

namespace {

// The integral of f over [a, b] by Gauss-Kronrod's 7 and 15 points,
// halving each piece whose two rules differ by more than tol per unit of
// its length: the sections' areas have square-root kinks where the star's
// side turns along the line of the section.
double Adaptive(const std::function<double(double)>& f, double a, double b, double tol, int depth = 0)
{
    static const double xk[8] = {0.991455371120812639, 0.949107912342758525, 0.864864423359769073,
                                 0.741531185599394440, 0.586087235467691130, 0.405845151377397167,
                                 0.207784955007898468, 0};
    static const double wk[8] = {0.022935322010529225, 0.063092092629978553, 0.104790010322250184,
                                 0.140653259715525919, 0.169004726639267903, 0.190350578064785410,
                                 0.204432940075298892, 0.209482141084727828};
    static const double wg[4] = {0.129484966168869693, 0.279705391489276668, 0.381830050505118945,
                                 0.417959183673469388};
    const double c = 0.5 * (a + b), h = 0.5 * (b - a);
    double k = wk[7] * f(c), g = wg[3] * f(c);
    for (int i = 0; i < 7; ++i) {
        const double s = f(c - h * xk[i]) + f(c + h * xk[i]);
        k += wk[i] * s;
        if (i % 2)
            g += wg[i / 2] * s;
    }
    if (depth >= 40 || std::fabs(k - g) * h <= tol * (b - a))
        return k * h;
    return Adaptive(f, a, c, tol, depth + 1) + Adaptive(f, c, b, tol, depth + 1);
}

// The integral of 2 sqrt(r^2 - t^2) from -r to t (the disc's area below
// the chord at t), t clamped to [-r, r].
double DiscBelow(double r, double t)
{
    t = std::clamp(t, -r, r);
    return t * std::sqrt(std::max(0.0, r * r - t * t)) + r * r * std::asin(t / r) + 0.5 * kPi * r * r;
}

// The star prism from z = 0 to 2, and a cone along x from (-L, y0, z0) of
// radius r0 to (L, y0, z0) of radius r1 (a cylinder when they are equal),
// its sections within 0 < z < 2, turned by -turn about the z axis (so that
// in the cone's frame the star is turned by turn).
struct Crossing {
    const char* name;
    double L, y0, z0, r0, r1, turn;
};

const double kHeight = 2;

double ConeVolume(const Crossing& c)
{
    return kPi * 2 * c.L * (c.r0 * c.r0 + c.r0 * c.r1 + c.r1 * c.r1) / 3;
}

// The common volume: the section at x is the cone's disc over the star's
// chords on the line x (its radius r there), each chord's share the disc's
// area between the chord's ends.
double CommonVolume(const Crossing& c)
{
    const auto section = [&c](double x) {
        const double r = c.r0 + (c.r1 - c.r0) * (x + c.L) / (2 * c.L);
        double y[kMaxCrossings];
        const int n = FourStarCrossings(x, c.turn, y);
        double a = 0;
        for (int k = 0; k + 1 < n; k += 2)
            a += DiscBelow(r, y[k + 1] - c.y0) - DiscBelow(r, y[k] - c.y0);
        return a;
    };
    // Begun on 64 pieces, so that no piece's rules both miss a star's tip.
    const double x0 = std::max(-c.L, -1.01), x1 = std::min(c.L, 1.01);
    double v = 0;
    for (int k = 0; k < 64; ++k)
        v += Adaptive(section, x0 + (x1 - x0) * k / 64, x0 + (x1 - x0) * (k + 1) / 64, 1e-12);
    return v;
}

// The same volume by slices across the cone's axis at y: the star's chords
// along x on the line y (the star turned a quarter more puts that line at
// x' = y, the chord's ends at x = -y'), the cone's section height over
// each integrated along it.
double CommonVolumeAcross(const Crossing& c)
{
    const auto section = [&c](double y) {
        double x[kMaxCrossings];
        const int n = FourStarCrossings(y, c.turn + 0.5 * kPi, x);
        double a = 0;
        for (int k = 0; k + 1 < n; k += 2) {
            const double lo = -x[k + 1], hi = -x[k];
            a += Adaptive(
                [&c, y](double t) {
                    const double r = c.r0 + (c.r1 - c.r0) * (t + c.L) / (2 * c.L), e = y - c.y0;
                    return 2 * std::sqrt(std::max(0.0, r * r - e * e));
                },
                lo, hi, 1e-12);
        }
        return a;
    };
    return Adaptive(section, -1.01, 1.01, 1e-11);
}

Family CrossingFamily(const Crossing& c)
{
    const double prism = kHeight * FourStarArea(), cone = ConeVolume(c), i = CommonVolume(c);
    return {c.name,
            [c](double, NK_SHELL** a, NK_SHELL** b) {
                const double C = std::cos(c.turn), S = std::sin(c.turn);
                const double P[3] = {-c.L * C + c.y0 * S, c.L * S + c.y0 * C, c.z0};
                const double Q[3] = {c.L * C + c.y0 * S, -c.L * S + c.y0 * C, c.z0};
                *a = FourStarPrism(0, kHeight);
                *b = Cone(P, Q, c.r0, c.r1);
            },
            [=](double) { return Want{{prism + cone - i, i, prism - i}, false}; },
            0, nullptr};
}

// A cone whose narrow end lies outside the star, crossing it between the
// axis and a tip; a cylinder through both tips on the x axis, off the
// star's mirror planes.
const Crossing kCone = {"cone across a four-pointed star prism", 1.3, 0.07, 1.03, 0.6, 0.2, 0};
const Crossing kCylinder = {"cylinder across a four-pointed star prism", 1.4, -0.11, 0.94, 0.3, 0.3, 0};
// The cone turned about the prism's axis, crossing the star's sides
// between its tips.
const Crossing kConeTurned = {"cone turned across a four-pointed star prism", 1.3, 0.13, 0.85, 0.4, 0.51, 3.05};
// A cone whose side crosses the star's side in two closed curves round it,
// one of them turning back inside one span of the prism's side (where the
// star's side leaves the cone's outline), its pieces' middles farther off
// their chords there than their ends lie apart; each solid turned in its
// own frame as below.
const Crossing kConeLoop = {"cone across a star's side in a loop",
                            1.3,
                            -0.061970917808051251,
                            0.75246469646661041,
                            0.30267734055827028,
                            0.44464181092287552,
                            3.5380882316908466};

// The chords' ends alone: the chords' lengths integrated over x are the
// star's area by Green's theorem (the two share only the profile's
// points).
TEST(BoolScale, StarChordsCoverItsArea)
{
    const double area = Adaptive(
        [](double x) {
            double y[kMaxCrossings];
            const int n = FourStarCrossings(x, 0, y);
            EXPECT_EQ(n % 2, 0) << x;
            double s = 0;
            for (int k = 0; k + 1 < n; k += 2)
                s += y[k + 1] - y[k];
            return s;
        },
        -1, 1, 1e-13);
    EXPECT_NEAR(area, FourStarArea(), 1e-10);
}

// The two integrations agree: the reference shares only the star's chords
// with the second, whose inner integral is numerical.
TEST(BoolScale, CommonVolumeBothWays)
{
    const double v = CommonVolume(kConeTurned);
    EXPECT_NEAR(CommonVolumeAcross(kConeTurned), v, 1e-7 * v);
}

// A quarter turn of the star and a third of a turn of the cone about
// their axes, then the star flipped end for end.
const OwnTurns kOwn = {{{0.25, 0.6, 0.7, 0.3}, {0.33, 0.1, 0.2, 0.9}}};
const OwnTurns kOwnLoop = {{{0.37544936140450946, 0.61532182059254725, 0.73632137176768442,
                             0.38468735970172874},
                            {0.63190569775346495, 0.65242827358379274, 0.52050076428367342,
                             0.5512225798120417}}};

struct Case {
    const Crossing* crossing;
    double scale;
    bool turned;         // the pair turned about a slanted axis and moved
    const OwnTurns* own; // each solid turned in its own frame first
    bool all = true;     // every operation, else the intersection alone
};

class Scaled : public ::testing::TestWithParam<Case> {};

TEST_P(Scaled, EveryOperationRight)
{
    NkStart();
    const Case& c = GetParam();
    const Family f = CrossingFamily(*c.crossing);
    const Want w = f.want(0);
    double M[16];
    PlacingMatrix(Placing{c.scale, c.turned}, M);
    for (int op = c.all ? 0 : 1; op < (c.all ? 3 : 2); ++op) {
        const Outcome o = RunCase(f, w, w, 0, op, c.scale, M, c.own);
        // Below unit size the distance tolerance, a fixed length, is a
        // larger share of the solids: faces placed to it may leave the
        // volume off by it times the area, more than 1e-6 of the volume.
        const bool right = o.verdict == kRightSolid || (c.scale < 1 && o.verdict == kInaccurate);
        EXPECT_TRUE(right)
            << f.name << " " << OpName(op) << " at " << c.scale << (c.turned ? " turned" : "")
            << (c.own ? " own" : "") << ": code " << o.code << ", volume " << o.volume << " for "
            << o.want << " (" << (o.volume - o.want) / o.want << "), check " << o.check;
    }
}

// At scale 0.01 the intersection alone: each operation there takes about
// as long as a whole case at the other scales.
const Case kCases[] = {
    {&kCone, 0.01, false, nullptr, false},
    {&kCone, 0.03, false, nullptr},
    {&kCone, 0.1, false, nullptr},
    {&kCone, 0.2, false, nullptr},
    {&kCone, 1, false, nullptr},
    {&kCone, 30, false, nullptr},
    {&kCone, 100, false, nullptr},
    {&kCone, 0.03, true, &kOwn},
    {&kCone, 30, true, &kOwn},
    {&kConeTurned, 0.01, true, &kOwn, false},
    {&kConeTurned, 1, true, &kOwn},
    {&kConeTurned, 100, true, &kOwn},
    {&kCylinder, 0.01, false, nullptr, false},
    {&kCylinder, 0.03, true, &kOwn},
    {&kCylinder, 1, true, nullptr},
    {&kCylinder, 30, true, &kOwn},
    {&kCylinder, 100, false, &kOwn},
    // The curve that turns back was lost: a wrong solid below 0.175 (its
    // edge fitted step by step, a seventh of the cone's radius off),
    // refused from 0.18 up.
    {&kConeLoop, 0.01, true, &kOwnLoop, false},
    {&kConeLoop, 0.17, true, &kOwnLoop},
    {&kConeLoop, 0.18, true, &kOwnLoop},
    {&kConeLoop, 1, true, &kOwnLoop},
    {&kConeLoop, 100, true, &kOwnLoop},
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    const Case& c = info.param;
    std::string s = c.crossing == &kCone         ? "Cone"
                    : c.crossing == &kConeTurned ? "ConeTurned"
                    : c.crossing == &kConeLoop   ? "ConeLoop"
                                                 : "Cylinder";
    s += c.scale < 1 ? "_0_" + std::to_string(int(std::lround(c.scale * 100)))
                     : "_" + std::to_string(int(c.scale));
    return s + (c.turned ? "_turned" : "") + (c.own ? "_own" : "");
}

INSTANTIATE_TEST_SUITE_P(BoolScale, Scaled, ::testing::ValuesIn(kCases), CaseName);

}  // namespace

}  // namespace gi_bool_scale_test
