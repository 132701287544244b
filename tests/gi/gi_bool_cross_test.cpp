// The boolean commands' shell operations where the faces' crossing is hard
// to find: an edge circle of one solid lying on the other's surface (a
// cylinder's rim on a cone, a ball and a torus), crossings with a double
// point where four branches meet (a thin cylinder touching a thick one
// from inside at one point, axes at 30, 60 and 90 degrees; a thin cylinder
// across a torus's tube touching its inner equator; a cylinder's end disc
// across the tube touching it) and a box face by a torus's inner equator.
// Each solid is turned in its own frame (about its
// axis, flipped end for end, a ball about any axis: seams and poles
// anywhere) by random turns, the pair placed at random, at scales 0.03, 1
// and 30 and offsets 0, +-1e-3, +-1e-6, +-1e-9 of the size from the exact
// contact; each answer is judged by the tables' judge against closed-form
// volumes or, where none is handy, a double-exponential quadrature of the
// sections' areas, each checked against a plain quadrature. Where the
// operations are still refused at some turns the contact's marks say so;
// everywhere else each must answer the right solid.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_families.h"
#include "tests/support/bool_sweep.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace gi_bool_cross_test {

using namespace booltable;

namespace {

// The integral of f over [a, b] by the tanh-sinh rule, halving the step
// until two steps agree to 1e-14 of the sum: square-root ends (a disc's
// chord at its tangent, a tube's section at its top) cost it nothing.
double TanhSinh(const std::function<double(double)>& f, double a, double b)
{
    if (!(b > a))
        return 0;
    const double c = 0.5 * (a + b), h2 = 0.5 * (b - a), pi2 = 0.5 * kPi;
    const auto term = [&](double t) {
        const double s = pi2 * std::sinh(t), ch = std::cosh(s);
        const double w = pi2 * std::cosh(t) / (ch * ch);
        const double x = std::tanh(s);
        // Abscissae within rounding of an end are left out: their weight
        // is below 1e-300 long before.
        const double lo = c - h2 * x, hi = c + h2 * x;
        double v = 0;
        if (lo > a && lo < b)
            v += f(lo);
        if (hi > a && hi < b && t > 0)
            v += f(hi);
        return w * v;
    };
    double step = 0.5, sum = term(0);
    for (double t = step; t < 4; t += step)
        sum += term(t);
    double prev = sum * step;
    for (int level = 0; level < 10; ++level) {
        step *= 0.5;
        for (double t = step; t < 4; t += 2 * step)
            sum += term(t);
        const double now = sum * step;
        if (std::fabs(now - prev) <= 1e-14 * std::fabs(now))
            return h2 * now;
        prev = now;
    }
    return h2 * prev;
}

// How each solid is turned in its own frame: a turn by angle about its
// axis (a ball: about the axis given), then, when flip, a half turn about
// a line through its centre across the axis.
struct OwnTurn {
    double angle;
    bool flip;
    double axis[3];  // for a ball
};

// A solid turned as t says about the axis K (null: t.axis) through C,
// flipped about F through C.
NK_SHELL* Turned(NK_SHELL* sh, const OwnTurn& t, const double* C, const double* K, const double* F)
{
    if (!sh)
        return nullptr;
    double M[16];
    TurnMatrix(K ? K : t.axis, t.angle, C, M);
    if (nk_xform4(sh, M) != 0)
        nk_free((void**)&sh);
    if (sh && F && t.flip) {
        TurnMatrix(F, kPi, C, M);
        if (nk_xform4(sh, M) != 0)
            nk_free((void**)&sh);
    }
    return sh;
}

const double kZ[3] = {0, 0, 1}, kX[3] = {1, 0, 0}, kO[3] = {0, 0, 0};

// The torus of spine radius 1 and tube radius 0.4 about the z axis.
const double kSpine = 1, kTube = 0.4;
const double kTorus = 2 * kPi * kPi * kSpine * kTube * kTube;

NK_SHELL* OwnTorus(const OwnTurn& t)
{
    return Turned(Torus(0, 0, 0, kSpine, kTube), t, kO, kZ, kX);
}

// The torus's inner and outer radius at height z.
double TubeIn(double z)
{
    return kSpine - std::sqrt(std::max(0.0, kTube * kTube - z * z));
}

double TubeOut(double z)
{
    return kSpine + std::sqrt(std::max(0.0, kTube * kTube - z * z));
}

// A contact: both solids built at offset d, each turned in its own frame.
struct Contact {
    const char* name;
    std::function<void(double, const OwnTurn&, const OwnTurn&, NK_SHELL**, NK_SHELL**)> make;
    std::function<Want(double)> want;
    double contact;
    // Per scale (0.03, 1, 30), over the offsets 0, +-1e-3, +-1e-6, +-1e-9:
    // 'r' where the operations may still be refused at some turns (the
    // rim on the surface at or a hair from it, the crossing near a double
    // point that the tracing cannot yet pair), '-' where each must answer
    // the right solid.
    const char* known[3];
};

// The cylinder of radius 1 from z = 1 - d to 2.5, and the cone of base
// radius 3 at z = -1 and apex at z = 2: at d = 0 the cylinder's lower rim
// lies on the cone's side, the cone above it inside the cylinder. Their
// common part is the cone above z = 1 and, for d > 0, the cylinder's slab
// below.
Contact ConeThroughRim()
{
    return {"cone through a cylinder's rim",
            [](double d, const OwnTurn& ta, const OwnTurn& tb, NK_SHELL** a, NK_SHELL** b) {
                const double z0 = 1 - d, C[3] = {0, 0, 0.5 * (z0 + 2.5)};
                const double P[3] = {0, 0, -1}, Q[3] = {0, 0, 2};
                *a = Turned(CylinderZ(0, 0, z0, 2.5, 1), ta, C, kZ, kX);
                *b = Turned(Cone(P, Q, 3, 0), tb, kO, kZ, nullptr);
            },
            [](double d) {
                const double z0 = 1 - d, cyl = kPi * (2.5 - z0), cone = 9 * kPi;
                const double i = z0 < 1 ? kPi * (1 - z0) + kPi / 3
                                        : kPi * (2 - z0) * (2 - z0) * (2 - z0) / 3;
                return Want{{cyl + cone - i, i, cyl - i}, false};
            },
            0.01, {"---rr-r", "------r", "------r"}};
}

// A family of the tables with its solids turned in their own frames: the
// sphere (or torus) a, the cylinder b along z between z0(d) and z1.
Contact RimOnBall()
{
    const Family& f = TangentFamily(2);
    return {"cylinder's rim on a ball",
            [&f](double d, const OwnTurn& ta, const OwnTurn& tb, NK_SHELL** a, NK_SHELL** b) {
                f.make(d, a, b);
                const double C[3] = {0, 0, 0.5 * (0.8 + d + 2)};
                *a = Turned(*a, ta, kO, nullptr, nullptr);
                *b = Turned(*b, tb, C, kZ, kX);
            },
            f.want, f.contact, {"-------", "-------", "-------"}};
}

// The torus and the cylinder of radius 1.2 about its axis from z = zk + d
// to 1, zk the height where the tube's outer radius is 1.2: at d = 0 the
// cylinder's lower rim lies on the torus, and its end disc cuts the tube
// along the circle of radius 0.8. Above zk the common sections are whole
// annuli of area 4 pi sqrt(0.16 - z^2); below they are the disc of radius
// 1.2 less the inner circle.
Contact RimOnTorus()
{
    return {"cylinder's rim on a torus",
            [](double d, const OwnTurn& ta, const OwnTurn& tb, NK_SHELL** a, NK_SHELL** b) {
                const double z0 = std::sqrt(0.12) + d, C[3] = {0, 0, 0.5 * (z0 + 1)};
                *a = OwnTorus(ta);
                *b = Turned(CylinderZ(0, 0, z0, 1, 1.2), tb, C, kZ, kX);
            },
            [](double d) {
                const double zk = std::sqrt(0.12), z0 = zk + d;
                // The integral of sqrt(0.16 - z^2) from 0 to z.
                const auto F = [](double z) {
                    return 0.5 * (z * std::sqrt(std::max(0.0, 0.16 - z * z)) +
                                  0.16 * std::asin(std::min(1.0, z / 0.4)));
                };
                double i = 4 * kPi * (F(0.4) - F(std::max(z0, zk)));
                if (z0 < zk) {
                    // 1.44 - (1 - s)^2 = 0.28 + 2 s + z^2 with s = sqrt(0.16 - z^2).
                    const auto G = [&F](double z) { return 0.28 * z + 2 * F(z) + z * z * z / 3; };
                    i += kPi * (G(zk) - G(z0));
                }
                const double cyl = kPi * 1.44 * (1 - z0);
                return Want{{kTorus + cyl - i, i, kTorus - i}, false};
            },
            0.01, {"r--rrrr", "r----rr", "r----rr"}};
}

// The cylinder of radius 1 about z from -4 to 4 and the cylinder of radius
// 0.2 whose axis, at angle theta to z across the x axis, passes through
// (0.8 + d, 0, 0), from -3 to 3 along it: at d = 0 the thin one touches
// the thick one from inside at (1, 0, 0), where the crossing has a double
// point, and leaves it on both sides. Cut by the plane at x, the thick one
// is the strip |y| <= sqrt(1 - x^2) and the thin one a strip of half-width
// sqrt(0.04 - (x - 0.8 - d)^2) at angle theta to it: their common area is
// 4 h1 h2 / sin(theta), integrated over x by the tanh-sinh rule.
Contact ThinInThick(double degrees)
{
    static std::string names[3];
    const int k = degrees == 30 ? 0 : degrees == 60 ? 1 : 2;
    names[k] = "thin cylinder touching a thick one inside at " + std::to_string((int)degrees) +
               " degrees";
    const double th = degrees * kPi / 180;
    static const char* const known[3][3] = {{"-------", "-----r-", "----rrr"},
                                            {"---r---", "-------", "-------"},
                                            {"-------", "-------", "-------"}};
    return {names[k].c_str(),
            [th](double d, const OwnTurn& ta, const OwnTurn& tb, NK_SHELL** a, NK_SHELL** b) {
                const double u[3] = {0, std::sin(th), std::cos(th)}, C[3] = {0.8 + d, 0, 0};
                const double P[3] = {C[0], -3 * u[1], -3 * u[2]}, Q[3] = {C[0], 3 * u[1], 3 * u[2]};
                *a = Turned(CylinderZ(0, 0, -4, 4, 1), ta, kO, kZ, kX);
                *b = Turned(Cylinder(P, Q, 0.2), tb, C, u, kX);
            },
            [th](double d) {
                const double i =
                    TanhSinh(
                        [d](double x) {
                            const double e = x - 0.8 - d;
                            return 4 * std::sqrt(std::max(0.0, 1 - x * x)) *
                                   std::sqrt(std::max(0.0, 0.04 - e * e));
                        },
                        0.6 + d, std::min(1.0, 1 + d)) /
                    std::sin(th);
                const double thick = 8 * kPi, thin = 6 * kPi * 0.04;
                return Want{{thick + thin - i, i, thick - i}, false};
            },
            0.01, {known[k][0], known[k][1], known[k][2]}};
}

// The torus and the cylinder of radius 0.2 parallel to its axis through
// (0.8 + d, 0), from z = -1 to 1: at d = 0 its side touches the tube's
// inner equator at (0.6, 0, 0) from inside the tube, a double point of the
// crossing, and it leaves the tube through its top and bottom. Each
// section is the disc less the parts outside the annulus: two lenses,
// integrated over z between the heights where the disc touches a circle
// of the annulus.
Contact AcrossTube()
{
    return {"thin cylinder across a torus's tube",
            [](double d, const OwnTurn& ta, const OwnTurn& tb, NK_SHELL** a, NK_SHELL** b) {
                const double C[3] = {0.8 + d, 0, 0};
                *a = OwnTorus(ta);
                *b = Turned(CylinderZ(C[0], 0, -1, 1, 0.2), tb, C, kZ, kX);
            },
            [](double d) {
                const double c = 0.8 + d, r = 0.2;
                const auto area = [c, r](double z) {
                    return Lens(r, TubeOut(z), c) - Lens(r, TubeIn(z), c);
                };
                // The heights where a circle of the annulus has radius c -+ r.
                std::vector<double> cuts = {0, kTube};
                for (const double k : {c - r, c + r}) {
                    const double s = std::fabs(k - kSpine);
                    if (s < kTube)
                        cuts.push_back(std::sqrt(kTube * kTube - s * s));
                }
                std::sort(cuts.begin(), cuts.end());
                double i = 0;
                for (size_t j = 0; j + 1 < cuts.size(); ++j)
                    i += 2 * TanhSinh(area, cuts[j], cuts[j + 1]);
                const double cyl = 2 * kPi * r * r;
                return Want{{kTorus + cyl - i, i, kTorus - i}, false};
            },
            0.01, {"-------", "------r", "------r"}};
}

// The torus and the cylinder of radius 0.2 along the x axis from x = 0.6 +
// d to 3, across the tube: at d = 0 its end disc touches the inner
// equator at (0.6, 0, 0), where the disc's crossing with the tube has a
// double point, and the solids share about a third of the cylinder. At
// height z the cylinder is the strip |y| <= w beyond x0 and the torus the
// annulus between a and b; the part of a disc of radius R in the strip
// beyond x0 is 2 (F(y1) - x0 y1), F the integral of sqrt(R^2 - y^2) and y1
// the lesser of w and the chord's half-length at x0. The areas are
// integrated over z between the heights where y1 changes its rule.
Contact EndAcrossTube()
{
    return {"cylinder's end across a torus's tube",
            [](double d, const OwnTurn& ta, const OwnTurn& tb, NK_SHELL** a, NK_SHELL** b) {
                const double P[3] = {0.6 + d, 0, 0}, Q[3] = {3, 0, 0};
                const double C[3] = {0.5 * (P[0] + Q[0]), 0, 0};
                *a = OwnTorus(ta);
                *b = Turned(Cylinder(P, Q, 0.2), tb, C, kX, kZ);
            },
            [](double d) {
                const double x0 = 0.6 + d, r = 0.2;
                // The part of the disc of radius R in |y| <= w, x >= x0.
                const auto part = [x0](double R, double w) {
                    if (!(R > x0))
                        return 0.0;
                    const double y1 = std::min(w, std::sqrt(R * R - x0 * x0));
                    const double F = 0.5 * (y1 * std::sqrt(std::max(0.0, R * R - y1 * y1)) +
                                            R * R * std::asin(std::min(1.0, y1 / R)));
                    return 2 * (F - x0 * y1);
                };
                const auto area = [&](double z) {
                    const double w = std::sqrt(std::max(0.0, r * r - z * z));
                    return part(TubeOut(z), w) - part(TubeIn(z), w);
                };
                // Where a circle's chord at x0 is as long as the strip is
                // wide, and where the inner circle reaches x0: found by
                // bisection on [0, r] (each changes sign once).
                std::vector<double> cuts = {0, r};
                const auto root = [&](const std::function<double(double)>& g) {
                    double lo = 0, hi = r;
                    if (!(g(lo) * g(hi) < 0))
                        return;
                    for (int k = 0; k < 200; ++k) {
                        const double m = 0.5 * (lo + hi);
                        (g(m) * g(lo) > 0 ? lo : hi) = m;
                    }
                    cuts.push_back(0.5 * (lo + hi));
                };
                for (double (*R)(double) : {TubeIn, TubeOut})
                    root([&](double z) { return R(z) * R(z) - x0 * x0 - (r * r - z * z); });
                root([&](double z) { return TubeIn(z) - x0; });
                std::sort(cuts.begin(), cuts.end());
                double i = 0;
                for (size_t j = 0; j + 1 < cuts.size(); ++j)
                    i += 2 * TanhSinh(area, cuts[j], cuts[j + 1]);
                const double cyl = kPi * r * r * (3 - x0);
                return Want{{kTorus + cyl - i, i, kTorus - i}, false};
            },
            0.01, {"-------", "------r", "------r"}};
}

// The box face x = 0.6 + d by the torus's inner equator (the tables'
// family), the torus turned about its axis and flipped, the box by a half
// turn about its own x axis.
Contact BoxByEquator()
{
    const Family& f = TangentFamily(0);
    return {"box face by a torus's inner equator",
            [&f](double d, const OwnTurn& ta, const OwnTurn& tb, NK_SHELL** a, NK_SHELL** b) {
                f.make(d, a, b);
                const double C[3] = {0.5 * (0.6 + d + 3), 0, 0};
                *a = Turned(*a, ta, kO, kZ, kX);
                OwnTurn half = tb;
                half.angle = tb.flip ? kPi : 0;
                *b = Turned(*b, half, C, kX, nullptr);
            },
            f.want, f.contact, {"-------", "------r", "------r"}};
}

std::vector<Contact> Contacts()
{
    return {ConeThroughRim(),   RimOnBall(),        RimOnTorus(), ThinInThick(30),
            ThinInThick(60),    ThinInThick(90),    AcrossTube(), EndAcrossTube(),
            BoxByEquator()};
}

// The own turns of placement k of a contact, drawn from a generator seeded
// by the contact's name and k.
void Draw(const Contact& c, int k, OwnTurn* ta, OwnTurn* tb)
{
    std::seed_seq seq(c.name, c.name + std::char_traits<char>::length(c.name));
    std::mt19937_64 g(seq);
    g.discard(16 * k);
    std::uniform_real_distribution<double> U(-1, 1);
    for (OwnTurn* t : {ta, tb}) {
        t->angle = kPi * U(g);
        t->flip = U(g) > 0;
        for (double& x : t->axis)
            x = U(g);
        t->axis[2] += 0.1;  // never null
    }
}

const double kCrossOffsets[7] = {0, 1e-3, -1e-3, 1e-6, -1e-6, 1e-9, -1e-9};
const double kScales[3] = {0.03, 1, 30};
const int kPlacements = 3;

// Operation op of the contact at placement k, scale s and offset e.
Outcome RunContact(const Contact& c, int k, double s, double e, int op)
{
    OwnTurn ta, tb;
    Draw(c, k, &ta, &tb);
    const Family f{c.name, [&](double d, NK_SHELL** a, NK_SHELL** b) { c.make(d, ta, tb, a, b); },
                   c.want, c.contact, nullptr};
    double M[16];
    SweepMatrix(132, f, k, s, M);
    return RunCase(f, c.want(e), c.want(0), e, op, s, M);
}

std::string Describe(const Contact& c, int k, double s, double e, int op, const Outcome& o)
{
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "%s, placement %d, scale %g, offset %g, %s: verdict %d, code %d, volume %.12g "
                  "for %.12g, check %d%s",
                  c.name, k, s, e, OpName(op).c_str(), o.verdict, o.code, o.volume, o.want,
                  o.check, o.check >= 0 && !o.closed ? ", not closed" : "");
    return buf;
}

// The expected volumes against an independent reckoning: the tanh-sinh
// rule against Simpson's rule on the same sections, and the closed forms
// of the rims against the quadrature of their sections.
TEST(CrossVolumes, QuadratureAgrees)
{
    const Contact rim = RimOnTorus();
    for (const double d : {0.0, 1e-3, -1e-3}) {
        const double zk = std::sqrt(0.12), z0 = zk + d;
        const double i = Simpson(
            [](double z) {
                const double b = std::min(1.2, TubeOut(z)), a = TubeIn(z);
                return kPi * (b * b - a * a);
            },
            z0, kTube, 200000);
        EXPECT_NEAR(rim.want(d).v[1], i, 1e-7) << d;
    }
    const double th = 60 * kPi / 180;
    const double i = Simpson(
        [](double p) {
            const double x = 0.8 + 0.2 * std::sin(p);
            return 4 * std::sqrt(std::max(0.0, 1 - x * x)) * 0.2 * std::cos(p) * 0.2 * std::cos(p);
        },
        -kPi / 2, kPi / 2, 200000) / std::sin(th);
    EXPECT_NEAR(ThinInThick(60).want(0).v[1], i, 1e-8);
    // The thin cylinder across the tube by the torus's height over each
    // point of its disc, in polar coordinates about the disc's centre.
    for (const double d : {0.0, 1e-3, -1e-3}) {
        const double c = 0.8 + d;
        const double v = Simpson(
            [c](double t) {
                return Simpson(
                    [&](double s) {
                        const double x = c + s * std::cos(t), y = s * std::sin(t);
                        const double e = std::hypot(x, y) - kSpine;
                        return 2 * std::sqrt(std::max(0.0, kTube * kTube - e * e)) * s;
                    },
                    0, 0.2, 2000);
            },
            0, 2 * kPi, 2000);
        EXPECT_NEAR(AcrossTube().want(d).v[1], v, 2e-6) << d;
    }
    // The cylinder's end across the tube by the length of each line along
    // x inside both solids, over y and z.
    for (const double d : {0.0, 1e-3, -1e-3}) {
        const double x0 = 0.6 + d;
        const double v = Simpson(
            [x0](double z) {
                const double w = std::sqrt(std::max(0.0, 0.04 - z * z)), a = TubeIn(z), b = TubeOut(z);
                return Simpson(
                    [&](double y) {
                        const double lo = std::max(x0, std::sqrt(std::max(0.0, a * a - y * y)));
                        return std::max(0.0, std::sqrt(std::max(0.0, b * b - y * y)) - lo);
                    },
                    -w, w, 2000);
            },
            -0.2, 0.2, 2000);
        EXPECT_NEAR(EndAcrossTube().want(d).v[1], v, 2e-6) << d;
    }
}

// The cases of one operation on a contact at one scale and placement, at
// every offset: never a wrong solid; the right solid (or, off by no more
// than the distance tolerance times the area, a close one) where the
// contact's marks say so, else the right solid or a refusal. The tally is
// printed.
class CrossTable : public testing::TestWithParam<std::tuple<int, int, int, int>> {};

TEST_P(CrossTable, RightSolids)
{
    NkStart();
    const int was = nk_q_check_on();
    nk_check_on();
    const Contact c = Contacts()[std::get<0>(GetParam())];
    const int i = std::get<1>(GetParam()), k = std::get<2>(GetParam()), op = std::get<3>(GetParam());
    const double s = kScales[i];
    int counts[7] = {0};
    for (int j = 0; j < 7; ++j) {
        const double e = kCrossOffsets[j];
        const Outcome o = RunContact(c, k, s, e, op);
        ++counts[o.verdict];
        const bool right =
            o.verdict == kRightSolid || o.verdict == kRightRefusal || o.verdict == kInaccurate;
        const bool refused = o.verdict == kRefused || o.verdict == kFailedCheck;
        EXPECT_TRUE(right || (refused && c.known[i][j] == 'r')) << Describe(c, k, s, e, op, o);
    }
    std::printf("%s, scale %g, placement %d, %s: right %d, close %d, refused %d, failed the check "
                "%d\n",
                c.name, s, k, OpName(op).c_str(), counts[kRightSolid] + counts[kRightRefusal],
                counts[kInaccurate], counts[kRefused], counts[kFailedCheck]);
    if (!was)
        nk_check_off();
}

using CaseInfo = testing::TestParamInfo<std::tuple<int, int, int, int>>;

std::string CaseName(const CaseInfo& info)
{
    static const char* const scales[3] = {"By0_03", "By1", "By30"};
    static const char* const ops[3] = {"Union", "Intersection", "Difference"};
    return "Contact" + std::to_string(std::get<0>(info.param)) + "_" +
           scales[std::get<1>(info.param)] + "_Turn" + std::to_string(std::get<2>(info.param)) +
           "_" + ops[std::get<3>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Contacts, CrossTable,
                         testing::Combine(testing::Range(0, 9), testing::Range(0, 3),
                                          testing::Range(0, kPlacements), testing::Range(0, 3)),
                         CaseName);

}  // namespace

}  // namespace gi_bool_cross_test

