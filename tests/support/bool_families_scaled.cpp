// bool_families_scaled.cpp: small primitives against spline prisms (a cone
// against a star prism of four or five points, a ball against a wavy one, a cylinder against a
// flat-sided one), each about a point of the profile drawn for the
// placement and moved by the offset along x, and two vases of one profile
// shifted along their axis so that their straight stretches coincide over
// part of their height, the second widened by the offset: the sweep runs
// them at scales from 0.01 to 100, where the same configuration must give
// the same answer. The volumes in common are the profiles' own integrals
// (bool_families_profiles.h): slices of the prism within the primitive's
// circles, or the vases' radii compared height by height.
#include "tests/support/bool_families.h"
#include "tests/support/bool_families_profiles.h"

#include <algorithm>
#include <cmath>

namespace booltable {

namespace {

// A drawn profile of the shapes and the primitive's centre on it, moved by
// d along x.
struct OnProfile {
    Profile p;
    int shape;
    bool clamped;
    Pt C;
};

OnProfile DrawOn(unsigned shapes, double d)
{
    OnProfile o;
    o.p = DrawnProfile(shapes, &o.shape, &o.clamped);
    o.C = PointAt(o.p, VariantDraw(3));
    o.C[0] += d;
    return o;
}

NK_SHELL* Prism(const OnProfile& o)
{
    return ProfilePrism(o.p, 0, 1, o.clamped ? 0 : ShapeFold(o.shape), true);
}

// The three volumes of a prism of area A and height 1 and a solid of
// volume v with i in common.
Want Crossing(double A, double v, double i)
{
    return Want{{A + v - i, i, A - i}, false};
}

// The cone about the vertical through the centre: radius 0.2 at z = -0.25
// to 0.6 at 1.25, through the prism from z = 0 to 1.
double ConeRadius(double z)
{
    return 0.2 + 0.4 * (z + 0.25) / 1.5;
}

// The ball of radius 0.4 about the centre at z = 0.5.
double BallRadius(double z)
{
    return std::sqrt(std::max(0.0, 0.16 - (z - 0.5) * (z - 0.5)));
}

// The second vase: raised by a quarter of the straight stretch's height.
double Shift()
{
    double z0, z1;
    VaseStretch(&z0, &z1);
    return 0.25 * (z1 - z0);
}

const Family kScaled[] = {
    {"cone against a star prism",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const OnProfile o = DrawOn(1u << kStarShape | 1u << kStar4Shape, d);
         *a = Prism(o);
         const double P[3] = {o.C[0], o.C[1], -0.25}, Q[3] = {o.C[0], o.C[1], 1.25};
         *b = Cone(P, Q, 0.2, 0.6);
     },
     [](double d) {
         const OnProfile o = DrawOn(1u << kStarShape | 1u << kStar4Shape, d);
         const double cone = kPi * 1.5 / 3 * (0.04 + 0.12 + 0.36);
         return Crossing(SignedArea(o.p), cone, SlicesInDiscs(o.p, o.C, ConeRadius, 0, 1));
     },
     0, nullptr},
    {"ball against a wavy prism",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const OnProfile o = DrawOn(1u << kWavyShape, d);
         *a = Prism(o);
         const double C[3] = {o.C[0], o.C[1], 0.5};
         *b = Ball(C, 0.4);
     },
     [](double d) {
         const OnProfile o = DrawOn(1u << kWavyShape, d);
         return Crossing(SignedArea(o.p), 4 * kPi * 0.064 / 3, SlicesInDiscs(o.p, o.C, BallRadius, 0.1, 0.9));
     },
     0, nullptr},
    {"cylinder against a flat-sided prism",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const OnProfile o = DrawOn(1u << kFlatSided | 1u << kSlotShape, d);
         *a = Prism(o);
         *b = CylinderZ(o.C[0], o.C[1], -0.5, 1.5, 0.3);
     },
     [](double d) {
         const OnProfile o = DrawOn(1u << kFlatSided | 1u << kSlotShape, d);
         return Crossing(SignedArea(o.p), kPi * 0.09 * 2, AreaInDisc(o.p, o.C, 0.3));
     },
     0, nullptr},
    {"turned profiles shifted along their axis",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double h = Shift();
         *a = ProfileTurned(VaseProfile());
         *b = ProfileTurned(Mapped(VaseProfile(), [&](const Pt& q) { return Pt{(1 + d) * q[0], q[1] + h}; }));
     },
     [](double d) {
         const double v = PolesVolume(VaseProfile());
         const double i = CommonVolume(TurnedProfile(VaseProfile(), 1, 0), TurnedProfile(VaseProfile(), 1 + d, Shift()));
         return Want{{v + (1 + d) * (1 + d) * v - i, i, v - i}, false};
     },
     1, nullptr},
};

}  // namespace

static_assert(sizeof kScaled / sizeof kScaled[0] == kScaledCount);

const Family& ScaledFamily(int i)
{
    return kScaled[i];
}

}  // namespace booltable
