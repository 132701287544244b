// bool_families_chains.cpp: chains of booleans of spline and primitive
// solids, each operation taking the last result, every solid turned in its
// own frame; the last operation, judged at the offsets, sets a box on a
// face the chain made (the box moved by the offset, its size kept). The tools are placed so that the volume after each
// step is a sum of the profiles' own integrals (bool_families_profiles.h):
// their circles apart from one another, each cutting the prism where its
// slices are known, the boxes cutting along planes.
#include "tests/support/bool_families.h"
#include "tests/support/bool_families_profiles.h"

#include <algorithm>
#include <cmath>

namespace booltable {

namespace {

const unsigned kAllShapes = (1u << kShapeCount) - 1;

NK_SHELL* DrawnPrism(const Profile& p, int shape, bool clamped, double z0, double z1)
{
    return ProfilePrism(p, z0, z1, clamped ? 0 : ShapeFold(shape), true);
}

// A prism from z = 0 to 2 with a hole, a boss, a conical pocket: the hole
// (radius 0.2, through) about the point halfway from the centre to the
// curve at the drawn part u of its domain, the boss (radius 0.25, from z =
// 1 to 3) about the curve's point a third further on, the pocket (a cone of
// radius 0.3 at z = 2.5 to its apex at z = 1.2) about the point two thirds
// on; then the whole cut at z = 1.8 by a box: 4 steps. Their circles lie
// apart (the part u moved on until they do), so each step's volume is the
// last one's plus or minus the tool's slices within the profile.
struct Drilled {
    Profile p;
    int shape;
    bool clamped;
    Pt hole, boss, pocket;
};

Drilled DrawDrilled()
{
    Drilled s;
    s.p = DrawnProfile(kAllShapes, &s.shape, &s.clamped);
    const auto apart = [](const Pt& a, const Pt& b, double r) { return std::hypot(a[0] - b[0], a[1] - b[1]) > r + 0.05; };
    // From the drawn part on, the first in steps of a twentieth whose
    // circles lie apart (the pocket's up to its radius 0.3 above the top).
    for (int k = 0; k < 20; ++k) {
        const double u = std::fmod(VariantDraw(3) + 0.05 * k, 1.0);
        const Pt h = PointAt(s.p, u);
        s.hole = {0.5 * h[0], 0.5 * h[1]};
        s.boss = PointAt(s.p, std::fmod(u + 1.0 / 3, 1.0));
        s.pocket = PointAt(s.p, std::fmod(u + 2.0 / 3, 1.0));
        if (apart(s.hole, s.boss, 0.45) && apart(s.hole, s.pocket, 0.5) && apart(s.boss, s.pocket, 0.55))
            break;
    }
    return s;
}

double PocketRadius(double z)
{
    return std::max(0.0, 0.3 * (z - 1.2) / 1.3);
}

// The area of the chain's section at height z in 1 .. 1.8 less the
// pocket's: the profile less the hole, with the boss.
double DrilledSection(const Drilled& s)
{
    return SignedArea(s.p) - AreaInDisc(s.p, s.hole, 0.2) + kPi * 0.0625 - AreaInDisc(s.p, s.boss, 0.25);
}

// A box 3 by 3 by 1 less the upper half of a torus (spine 0.8, tube 0.3)
// about its top's middle and a cone (radius 0.4 at z = -0.2 to its apex at
// 0.7, in the torus's hole) from below, then with a prism of a drawn
// profile (scaled by 0.9) from z = 0.5 to 1.6 added: 3 steps. The prism's
// part within the box's solid is its slices less those within the torus's
// annuli and the cone's circles.
Profile PrismOnGroove(int* shape, bool* clamped)
{
    const Profile p = DrawnProfile(kAllShapes, shape, clamped);
    return Mapped(p, [](const Pt& q) { return Pt{0.9 * q[0], 0.9 * q[1]}; });
}

double GrooveCone(double z)
{
    return std::max(0.0, 0.4 * (0.7 - z) / 0.9);
}

double TubeHalf(double z)
{
    return std::sqrt(std::max(0.0, 0.09 - (z - 1) * (z - 1)));
}

double GroovedBox()
{
    const double cone = kPi * GrooveCone(0) * GrooveCone(0) * 0.7 / 3;
    return 9 - kPi * kPi * 0.8 * 0.09 - cone;
}

double GrooveChain(const Profile& p)
{
    const Pt O = {0, 0};
    const double A = SignedArea(p);
    const double within = 0.5 * A - SlicesInDiscs(p, O, GrooveCone, 0.5, 0.7) -
                          SlicesInDiscs(p, O, [](double z) { return 0.8 + TubeHalf(z); }, 0.7, 1) +
                          SlicesInDiscs(p, O, [](double z) { return 0.8 - TubeHalf(z); }, 0.7, 1);
    return GroovedBox() + 1.1 * A - within;
}

// Three prisms of a drawn profile stacked (z from 0 to 1, 1 to 2, 2 to 3),
// the second turned by 36 degrees and the third by 18 about the axis
// (each within the others' circle of radius 0.3 about it), a hole of
// radius 0.3 through them all, then all cut at x = c (drawn from 0 to 0.5)
// by a box: 4 steps; the last operation sets a box against the cut face
// from z = 0.5 to 2.5.
struct Stack {
    Profile p[3];
    int shape;
    bool clamped;
    double c;
};

Stack DrawStack()
{
    Stack s;
    s.p[0] = DrawnProfile(kAllShapes, &s.shape, &s.clamped);
    for (int k = 1; k < 3; ++k) {
        const double a = kPi / (k == 1 ? 5 : 10), ca = std::cos(a), sa = std::sin(a);
        s.p[k] = Mapped(s.p[0], [&](const Pt& q) { return Pt{ca * q[0] - sa * q[1], sa * q[0] + ca * q[1]}; });
    }
    s.c = 0.5 * VariantDraw(3);
    return s;
}

// The hole's area within x <= c.
double HoleWithin(double c)
{
    return kPi * 0.09 - Segment(0.3, 0.3 - c);
}

// The stack's section's area within x0 <= x <= c for each of its prisms.
double StackSlab(const Stack& s, int k, double x0, double c)
{
    const double side = AreaInPolygon(s.p[k], {{x0, -3}, {c, -3}, {c, 3}, {x0, 3}});
    return side - (HoleWithin(c) - HoleWithin(std::max(x0, -0.3)));
}

const Family kChains[] = {
    {"prism drilled, bossed, pocketed and cut, then a box on it",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const Drilled s = DrawDrilled();
         *a = DrawnPrism(s.p, s.shape, s.clamped, 0, 2);
         *b = Box(-2, -2, 1.8 + d, 4, 4, 1);
     },
     [](double d) {
         const Drilled s = DrawDrilled();
         const double v = 1.8 * (SignedArea(s.p) - AreaInDisc(s.p, s.hole, 0.2)) +
                          0.8 * (kPi * 0.0625 - AreaInDisc(s.p, s.boss, 0.25)) -
                          SlicesInDiscs(s.p, s.pocket, PocketRadius, 1.2, 1.8);
         const double i = d < 0 ? -d * DrilledSection(s) - SlicesInDiscs(s.p, s.pocket, PocketRadius, 1.8 + d, 1.8) : 0;
         return Pressed(d, v, 16, i, false);
     },
     2, nullptr, false,
     [](double, std::vector<ChainStep>* steps) {
         const Drilled s = DrawDrilled();
         const double A = SignedArea(s.p), hole = AreaInDisc(s.p, s.hole, 0.2), boss = AreaInDisc(s.p, s.boss, 0.25);
         const double v1 = 2 * (A - hole), v2 = v1 + 2 * kPi * 0.0625 - boss;
         const double v3 = v2 - SlicesInDiscs(s.p, s.pocket, PocketRadius, 1.2, 2);
         const double v4 = 1.8 * (A - hole) + 0.8 * (kPi * 0.0625 - boss) -
                           SlicesInDiscs(s.p, s.pocket, PocketRadius, 1.2, 1.8);
         const double P[3] = {s.pocket[0], s.pocket[1], 2.5}, Q[3] = {s.pocket[0], s.pocket[1], 1.2};
         steps->push_back({CylinderZ(s.hole[0], s.hole[1], -0.5, 2.5, 0.2), 2, v1});
         steps->push_back({CylinderZ(s.boss[0], s.boss[1], 1, 3, 0.25), 0, v2});
         steps->push_back({Cone(P, Q, 0.3, 0), 2, v3});
         steps->push_back({Box(-3, -3, -1, 6, 6, 2.8), 1, v4});
     }},
    {"box grooved by a torus and a cone, a prism on it, then a box on that",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(-1.5, -1.5, 0, 3, 3, 1);
         *b = Box(-2, -2, 1.6 + d, 4, 4, 1);
     },
     [](double d) {
         int shape = 0;
         bool clamped = false;
         const Profile p = PrismOnGroove(&shape, &clamped);
         const double A = SignedArea(p);
         return Pressed(d, GrooveChain(p), 16, -std::min(d, 0.0) * A, false);
     },
     2, nullptr, false,
     [](double, std::vector<ChainStep>* steps) {
         int shape = 0;
         bool clamped = false;
         const Profile p = PrismOnGroove(&shape, &clamped);
         const double P[3] = {0, 0, -0.2}, Q[3] = {0, 0, 0.7};
         const double cone = kPi * GrooveCone(0) * GrooveCone(0) * 0.7 / 3;
         steps->push_back({Torus(0, 0, 1, 0.8, 0.3), 2, 9 - kPi * kPi * 0.8 * 0.09});
         steps->push_back({Cone(P, Q, 0.4, 0), 2, 9 - kPi * kPi * 0.8 * 0.09 - cone});
         steps->push_back({DrawnPrism(p, shape, clamped, 0.5, 1.6), 0, GrooveChain(p)});
     }},
    {"prisms stacked, drilled and cut, then a box against the cut",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const Stack s = DrawStack();
         *a = DrawnPrism(s.p[0], s.shape, s.clamped, 0, 1);
         *b = Box(s.c + d, -3, 0.5, 1.5, 6, 2);
     },
     [](double d) {
         const Stack s = DrawStack();
         double v = 0, i = 0;
         for (int k = 0; k < 3; ++k) {
             v += StackSlab(s, k, -3, s.c);
             // The box from z = 0.5 to 2.5 meets half of the first prism and
             // of the last, all of the middle one.
             if (d < 0)
                 i += (k == 1 ? 1 : 0.5) * StackSlab(s, k, s.c + d, s.c);
         }
         return Pressed(d, v, 18, i, false);
     },
     2, nullptr, false,
     [](double, std::vector<ChainStep>* steps) {
         const Stack s = DrawStack();
         const double A = SignedArea(s.p[0]);
         double cut = 0;
         for (int k = 0; k < 3; ++k)
             cut += StackSlab(s, k, -3, s.c);
         // The turned profiles' prisms are not turned in their own frames.
         steps->push_back({DrawnPrism(s.p[1], s.shape, true, 1, 2), 0, 2 * A});
         steps->push_back({DrawnPrism(s.p[2], s.shape, true, 2, 3), 0, 3 * A});
         steps->push_back({CylinderZ(0, 0, -0.5, 3.5, 0.3), 2, 3 * (A - kPi * 0.09)});
         steps->push_back({Box(-3, -3, -1, 3 + s.c, 6, 5), 1, cut});
     }},
};

}  // namespace

static_assert(sizeof kChains / sizeof kChains[0] == kChainCount);

const Family& ChainFamily(int i)
{
    return kChains[i];
}

}  // namespace booltable
