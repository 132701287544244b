// bool_families_near.cpp: equal solids and near contacts: equal boxes,
// cylinders and balls, cylinders whose crossing axes nearly meet, a box
// face near the plane of a cylinder's seam, a box top near a circle of a
// ball's edge, an upright cone's apex near a box's top, a box edge near a
// cylinder's side from outside and from inside, and equal solids one of
// which is turned about itself.
#include "tests/support/bool_families.h"

#include "gi/gi.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace booltable {

namespace {

// The integral of f over [a, b] with the ends' square-root behaviour
// smoothed away: x = m + h sin t.
template <class F>
double EndSmoothed(F f, double a, double b, int n)
{
    const double m = 0.5 * (a + b), h = 0.5 * (b - a);
    return Simpson([&](double t) { return f(m + h * std::sin(t)) * h * std::cos(t); }, -kPi / 2,
                   kPi / 2, n);
}

// The volume common to the cylinder of radius r along x and the one of
// radius R along y whose axis lies at height c (both long enough): each
// section at height z is a rectangle.
double CrossedCylinders(double r, double R, double c)
{
    const double a = std::max(-r, c - R), b = std::min(r, c + R);
    if (!(b > a))
        return 0;
    return EndSmoothed(
        [&](double z) {
            return 4 * std::sqrt(std::max(0.0, r * r - z * z)) *
                   std::sqrt(std::max(0.0, R * R - (z - c) * (z - c)));
        },
        a, b, 20000);
}

// Where the corner (c, c) of the square [0,c]^2 lies against the unit
// disc: inside it (c < 1 / sqrt 2), the area of the disc beyond the corner
// (at x >= c and y >= c); outside it, the area of the square's corner
// beyond the disc. Both are the integral of sqrt(1 - x^2) - c between c
// and sqrt(1 - c^2), signed to come out positive.
double Corner(double c)
{
    const double e = std::sqrt(std::max(0.0, 1 - c * c));
    const auto G = [](double x) { return 0.5 * (x * std::sqrt(std::max(0.0, 1 - x * x)) + std::asin(x)); };
    return G(e) - G(c) + c * (c - e);
}

const double kBall = 4 * kPi / 3;

// The volumes for the cylinder of radius 1 from z = 0 to 2 and the box
// [-2,2] x [0.5,1.5] in z that reaches d beyond a plane through the axis:
// the box holds half the cylinder's disc and a strip of width d.
Want SideThroughAxis(double d)
{
    const double i = kPi / 2 + d * std::sqrt(1 - d * d) + std::asin(d);
    return Want{{2 * kPi + 4 * (2 + d) - i, i, 2 * kPi - i}, false};
}

// The cylinder of radius 1 from z = 0 to 2 and the same moved by d along
// its axis.
Want EqualCylinders(double d)
{
    const double o = std::fabs(d);
    return Want{{kPi * (2 + o), kPi * (2 - o), d == 0 ? kNone : kPi * o}, false};
}

// Unit balls d apart: the lens of two caps.
Want EqualBalls(double d)
{
    const double o = std::fabs(d), i = 2 * Cap(1, 1 - 0.5 * o);
    return Want{{2 * kBall - i, i, d == 0 ? kNone : kBall - i}, false};
}

const Family kNear[] = {
    // [0,1]^3 and the unit box moved by d along its diagonal: one solid at
    // d = 0, with no difference.
    {"equal boxes moved along the diagonal",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(0, 0, 0, 1, 1, 1);
         *b = Box(d, d, d, 1, 1, 1);
     },
     [](double d) {
         const double o = std::fabs(d), i = (1 - o) * (1 - o) * (1 - o);
         return Want{{2 - i, i, d == 0 ? kNone : 1 - i}, false};
     },
     3, nullptr},
    // Radius 1 from z = 0 to 2, and the same moved by d along the axis.
    {"equal cylinders",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = CylinderZ(0, 0, d, 2 + d, 1);
     },
     EqualCylinders, 6 * kPi, nullptr},
    // Unit balls at the origin and at (d, 0, 0): the lens of two caps.
    {"equal balls",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0}, D[3] = {d, 0, 0};
         *a = Ball(C, 1);
         *b = Ball(D, 1);
     },
     EqualBalls,
     // Moved by 1e-3 the balls cross at a grazing angle of 1e-3 along the
     // circle x = d / 2. Each seam meets that plane at its four points with
     // x = 0, where it runs along x: there the other ball's seam is the
     // same curve moved 1e-3 along itself, so the two seams pass within
     // 2.5e-7 of each other where each crosses the other ball, and lie
     // within the tolerance of it over a stretch 1e-3 long (0.1 at scale
     // 100, where the balls cross at 1e-5). The crossings are taken where a
     // seam meets the balls' radical plane and placed on the other seam by
     // its nearest point; a seam's closing point, 5e-4 from a crossing and
     // 5e-7 off the other ball, is no meeting of its own, and the seam
     // piece between is longer than the seams' tolerance.
     4 * kPi, nullptr},
    // Radius 1 along x and radius 0.6 along y at height d, both of length
    // 4: the axes meet at d = 0.
    {"crossing cylinders whose axes nearly meet",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {-2, 0, 0}, Q[3] = {2, 0, 0}, R[3] = {0, -2, d}, S[3] = {0, 2, d};
         *a = Cylinder(P, Q, 1);
         *b = Cylinder(R, S, 0.6);
     },
     [](double d) {
         const double i = CrossedCylinders(1, 0.6, d), va = 4 * kPi, vb = 4 * kPi * 0.36;
         return Want{{va + vb - i, i, va - i}, false};
     },
     0.01, nullptr},
    // The same with equal radii: the two ellipses of the intersection
    // cross at d = 0.
    {"equal crossing cylinders whose axes nearly meet",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {-2, 0, 0}, Q[3] = {2, 0, 0}, R[3] = {0, -2, d}, S[3] = {0, 2, d};
         *a = Cylinder(P, Q, 1);
         *b = Cylinder(R, S, 1);
     },
     [](double d) {
         const double i = CrossedCylinders(1, 1, d), va = 4 * kPi;
         return Want{{2 * va - i, i, va - i}, false};
     },
     0.01, nullptr},
    // Radius 1 along x and radius 1 + d along y through the origin.
    {"equal crossing cylinders, one a hair wider",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {-2, 0, 0}, Q[3] = {2, 0, 0}, R[3] = {0, -2, 0}, S[3] = {0, 2, 0};
         *a = Cylinder(P, Q, 1);
         *b = Cylinder(R, S, 1 + d);
     },
     [](double d) {
         const double i = CrossedCylinders(1, 1 + d, 0), va = 4 * kPi, vb = 4 * kPi * (1 + d) * (1 + d);
         return Want{{va + vb - i, i, va - i}, false};
     },
     0.01, nullptr},
    // The cylinder of radius 1 from z = 0 to 2, its seam the line (0, 1,
    // z), and the box [-2,d] x [-2,2] x [0.5,1.5]: the box's side x = d by
    // the plane through the axis and the seam.
    {"box side by the plane of a cylinder's seam",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = Box(-2, -2, 0.5, 2 + d, 4, 1);
     },
     SideThroughAxis,
     0.01, nullptr},
    // The same with the box's side y = d across the seam's plane: it cuts
    // the cylinder where its circles' quarter arcs meet.
    {"box side through a cylinder's axis across its seam",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = Box(-2, -2, 0.5, 4, 2 + d, 1);
     },
     SideThroughAxis, 0.01, nullptr},
    // The unit ball and the box [-2,2]^2 x [-2, 1 / sqrt 2 + d]: its top
    // by the circle at height 1 / sqrt 2 where the ball's faces meet.
    {"box top by a ball's edge circle",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0};
         *a = Ball(C, 1);
         *b = Box(-2, -2, -2, 4, 4, 2 + 1 / std::sqrt(2.0) + d);
     },
     [](double d) {
         const double h = 1 / std::sqrt(2.0) + d, i = kBall - Cap(1, 1 - h);
         return Want{{kBall + 16 * (2 + h) - i, i, kBall - i}, false};
     },
     0.01, nullptr},
    // [0,2]^3 and the upright cone of radius 0.5 at z = -3 with its apex
    // at (1, 1, 2 + d): through the bottom, its apex by the top. At d = 0
    // the difference's hole reaches the top at a point.
    {"upright cone's apex by a box's top",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {1, 1, -3}, Q[3] = {1, 1, 2 + d};
         *a = Box(0, 0, 0, 2, 2, 2);
         *b = Cone(P, Q, 0.5, 0);
     },
     [](double d) {
         const double h = 5 + d, cone = kPi * 0.25 * h / 3;
         const double r0 = 0.5 * (2 + d) / h, above0 = kPi * r0 * r0 * (2 + d) / 3;
         const double t = d > 0 ? 0.5 * d / h : 0, tip = kPi * t * t * d / 3;
         const double i = above0 - tip;
         return Want{{8 + cone - i, i, 8 - i}, false};
     },
     0, nullptr},
    // The cylinder of radius 1 from z = 0 to 2 and the unit box at (c, c,
    // 0.5), c = (1 - d) / sqrt 2: its edge nearest the axis lies d inside
    // the cylinder's side. Touching along a line at d = 0.
    {"box edge by a cylinder's side from outside",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double c = (1 - d) / std::sqrt(2.0);
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = Box(c, c, 0.5, 1, 1, 1);
     },
     [](double d) {
         const double i = d > 0 ? Corner((1 - d) / std::sqrt(2.0)) : 0;
         return Want{{d > 0 ? 2 * kPi + 1 - i : kNone, d > 0 ? i : kNone, 2 * kPi - i}, false};
     },
     0.01, nullptr},
    // The same cylinder and the box [0,c]^2 x [0.5,1.5] inside it, its
    // edge at (c, c) d inside the side: the difference is a cavity for
    // d > 0, pinched along the edge at d = 0.
    {"box edge by a cylinder's side from inside",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double c = (1 - d) / std::sqrt(2.0);
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = Box(0, 0, 0.5, c, c, 1);
     },
     [](double d) {
         const double c = (1 - d) / std::sqrt(2.0), cyl = 2 * kPi;
         if (d > 0)
             return Want{{cyl, c * c, cyl - c * c}, true};
         const double out = d < 0 ? Corner(c) : 0;
         return Want{{cyl + out, c * c - out, d == 0 ? kNone : cyl - c * c + out}, false};
     },
     0.01, nullptr},
    // The equal balls again, the second turned about its own centre so that
    // the seams and the poles lie apart: the same sphere in other patches.
    {"equal balls, one turned about its centre",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0}, D[3] = {d, 0, 0}, axis[3] = {1, 2, 3};
         double M[16];
         TurnMatrix(axis, 2.0, D, M);
         *a = Ball(C, 1);
         *b = Ball(D, 1);
         Place(b, M);
     },
     EqualBalls, 4 * kPi, nullptr},
    // The equal cylinders, the second turned about its own axis: its seam
    // and its caps' patches lie elsewhere.
    {"equal cylinders, one turned about its axis",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
         double M[16];
         TurnMatrix(axis, 0.7, C, M);
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = CylinderZ(0, 0, d, 2 + d, 1);
         Place(b, M);
     },
     EqualCylinders, 6 * kPi, nullptr},
};

}  // namespace

static_assert(sizeof kNear / sizeof kNear[0] == kNearCount);

const Family& NearFamily(int i)
{
    return kNear[i];
}

}  // namespace booltable
