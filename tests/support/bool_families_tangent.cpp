// bool_families_tangent.cpp: contacts where the faces' crossing has a
// double point or the faces touch along a circle or at a point: a box face
// by a torus's inner equator, a ball on a cylinder's end of its radius (the
// capsule), a cylinder whose end circle lies on a ball, two cones apex to
// apex, a cylinder through a torus's hole touching its inner equator.
#include "tests/support/bool_families.h"

#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>

namespace booltable {

namespace {

// The torus of spine radius 1 and tube radius 0.4 about the z axis: its
// inner equator is the circle of radius 0.6 in z = 0.
const double kSpine = 1, kTube = 0.4;
const double kTorus = 2 * kPi * kPi * kSpine * kTube * kTube;

// The radius of the torus's inner and outer circles at height z.
double InnerAt(double z)
{
    return kSpine - std::sqrt(std::max(0.0, kTube * kTube - z * z));
}

double OuterAt(double z)
{
    return kSpine + std::sqrt(std::max(0.0, kTube * kTube - z * z));
}

// The height at which the torus's inner circle has the radius c (between
// the inner equator's radius and the spine's).
double InnerReaches(double c)
{
    return std::sqrt(std::max(0.0, kTube * kTube - (kSpine - c) * (kSpine - c)));
}

// The integral of f over [z0, kTube] by z = kTube sin t: the square-root
// behaviour of the tube's circles at its top is smoothed away.
template <class F>
double OverTubeTop(F f, double z0, int n)
{
    return Simpson([&](double t) { return f(kTube * std::sin(t)) * kTube * std::cos(t); },
                   std::asin(std::min(1.0, z0 / kTube)), kPi / 2, n);
}

// The part of the torus at x >= c (0 < c): each section at height z is an
// annulus cut by the line x = c, the segment of its outer disc less that of
// its inner one. For c beyond the inner equator the inner disc reaches the
// line only below the height where its radius is c: the integral is split
// there (the segment grows as the power 3/2 of its depth).
double TorusBeyond(double c)
{
    const auto slice = [c](double z) {
        const double a = InnerAt(z), b = OuterAt(z);
        return Segment(b, b - c) - Segment(a, a - c);
    };
    const double zk = c > kSpine - kTube ? InnerReaches(c) : 0;
    const double low = zk > 0 ? Simpson(slice, 0, zk, 20000) : 0;
    return 2 * (low + OverTubeTop(slice, zk, 20000));
}

// The part of the torus within the radius c of its axis: the tube's inner
// side beyond the circle of radius c, up to the height where the inner
// circle's radius is c.
double TorusWithin(double c)
{
    if (c <= kSpine - kTube)
        return 0;
    const double zk = InnerReaches(c);
    return 2 * Simpson(
                   [c](double z) {
                       const double a = InnerAt(z);
                       return kPi * std::max(0.0, c * c - a * a);
                   },
                   0, zk, 20000);
}

const Family kTangent[] = {
    // The torus, and the box [0.6 + d, 3] x [-2, 2] x [-1, 1]: its face x =
    // 0.6 + d by the torus's inner equator, touching it at one point at d =
    // 0, where the face's crossing with the torus has a double point; the
    // box cuts the tube on both sides of it.
    {"box face by a torus's inner equator",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Torus(0, 0, 0, kSpine, kTube);
         *b = Box(0.6 + d, -2, -1, 2.4 - d, 4, 2);
     },
     [](double d) {
         const double i = TorusBeyond(0.6 + d), box = (2.4 - d) * 8;
         return Want{{box + kTorus - i, i, kTorus - i}, false};
     },
     0, nullptr},
    // The cylinder of radius 1 from z = 0 to 2 and the ball of radius 1 + d
    // on its top end (the capsule): at d = 0 the ball touches the side
    // along the end circle. Bigger, it bulges out over a belt below the end
    // of height h, whose ring sections sum to 2 pi h^3 / 3.
    {"capsule",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 2};
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = Ball(C, 1 + d);
     },
     [](double d) { return CapsuleWant(2, d); },
     0.01, nullptr},
    // The unit ball and the cylinder of radius 0.6 from z = 0.8 + d to 2:
    // at d = 0 its end circle lies on the sphere. The cylinder within the
    // ball is the cap above its end, and below z = 0.8 a disc slab.
    {"cylinder's end circle on a ball",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0};
         *a = Ball(C, 1);
         *b = CylinderZ(0, 0, 0.8 + d, 2, 0.6);
     },
     [](double d) {
         const double z0 = 0.8 + d, ball = 4 * kPi / 3, cyl = kPi * 0.36 * (2 - z0);
         const double i = d >= 0 ? Cap(1, 1 - z0) : kPi * 0.36 * -d + Cap(1, 0.2);
         return Want{{ball + cyl - i, i, ball - i}, false};
     },
     0.01, nullptr},
    // Two cones of height 1 and base radius 1 about the z axis, apex to
    // apex: the first's apex at the origin, the second's at z = d. Pressed
    // together (d < 0) they share two small cones of height -d / 2; at d =
    // 0 they touch at a point.
    {"cones apex to apex",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, -1}, Q[3] = {0, 0, 0}, R[3] = {0, 0, 1 + d}, S[3] = {0, 0, d};
         *a = Cone(P, Q, 1, 0);
         *b = Cone(R, S, 1, 0);
     },
     [](double d) {
         const double cone = kPi / 3, i = d < 0 ? -kPi * d * d * d / 12 : 0;
         if (d >= 0)
             return Want{{kNone, kNone, cone}, false};
         return Want{{2 * cone - i, i, cone - i}, false};
     },
     0, nullptr},
    // The torus and the cylinder of radius 0.6 + d from z = -1 to 1 through
    // its hole: at d = 0 the cylinder touches the inner equator, and their
    // union is one object of two solids meeting along that circle.
    {"cylinder through a torus's hole",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Torus(0, 0, 0, kSpine, kTube);
         *b = CylinderZ(0, 0, -1, 1, 0.6 + d);
     },
     [](double d) {
         const double c = 0.6 + d, cyl = 2 * kPi * c * c, i = TorusWithin(c);
         if (d <= 0)
             return Want{{d < 0 ? kNone : kTorus + cyl, kNone, kTorus}, false};
         return Want{{kTorus + cyl - i, i, kTorus - i}, false};
     },
     0.01, nullptr},
};

}  // namespace

Want CapsuleWant(double L, double d)
{
    const double R = 1 + d, h = d > 0 ? std::sqrt(R * R - 1) : 0;
    const double i = 2 * kPi * (R * R * R - h * h * h) / 3, cyl = kPi * L;
    return Want{{cyl + 4 * kPi * R * R * R / 3 - i, i, cyl - i}, false};
}

static_assert(sizeof kTangent / sizeof kTangent[0] == kTangentCount);

const Family& TangentFamily(int i)
{
    return kTangent[i];
}

}  // namespace booltable
