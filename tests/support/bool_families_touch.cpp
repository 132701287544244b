// bool_families_touch.cpp: the touching table's families: a box or
// cylinder inside another solid near its wall, coaxial cylinders, a
// cylinder lying on a box face or against another cylinder, equal crossing
// cylinders, a sphere on a box, in a cone, or with its seam in a box face,
// boxes sharing a face, an edge or a corner, cylinders crossing at a point,
// a torus or a cone lying on a box face, a ball in a cylinder of its radius,
// and two families picked the other way round.
#include "tests/support/bool_families.h"

#include "gi/gi.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace booltable {

namespace {

// The volumes for the ball at (0, 0, 2) of radius 2 / sqrt 5 + d in the
// cone of radius z / 2 from its apex at the origin to z = 4, the cone
// first.
Want InscribedBall(double d)
{
    const double R = 2 / std::sqrt(5.0) + d, cone = kPi * 16 / 3, ball = 4 * kPi * R * R * R / 3;
    if (d <= 0)
        return Want{{cone, ball, cone - ball}, true};
    // The ball's slices clipped to the cone's radius.
    const double i = Simpson(
        [&](double z) {
            const double q = R * R - (z - 2) * (z - 2);
            const double m = q > 0 ? std::min(std::sqrt(q), z / 2) : 0;
            return kPi * m * m;
        },
        2 - R, 2 + R, 20000);
    return Want{{cone + ball - i, i, cone - i}, false};
}

// The part below the face of the cone of base radius 0.5 and height 1 lying
// on its side, pressed in by e: each section across the axis at t from the
// apex is a disc of radius t / 2 whose segment below the face has the same
// depth e / cos a at every t (the axis rises as fast as the radius grows).
double SideConeBelow(double e)
{
    const double h = e * std::sqrt(1.25);
    const auto slice = [h](double t) {
        const double r = 0.5 * t;
        return h >= 2 * r ? kPi * r * r : Segment(r, h);
    };
    // The sections are whole discs up to t = 2 h: that stretch apart.
    return Simpson(slice, 0, 2 * h, 2000) + Simpson(slice, 2 * h, 1, 20000);
}

// The part below z = 2 and at x >= 0 of the torus of radii 0.6 and 0.3
// about the vertical through (0.2, 1) pressed e into the plane: over each
// circle of radius p about the axis, the tube reaches sqrt(0.09 - (p -
// 0.6)^2) - 0.3 + e below the plane, along the arc at x >= 0.
double OverhangingTorusBelow(double e)
{
    const double w = std::sqrt(0.6 * e - e * e);
    return Simpson(
        [e](double p) {
            const double depth = std::sqrt(std::max(0.0, 0.09 - (p - 0.6) * (p - 0.6))) - 0.3 + e;
            return depth > 0 ? 2 * std::acos(-0.2 / p) * p * depth : 0.0;
        },
        0.6 - w, 0.6 + w, 2000);
}

// The cylinder of radius 1 from z = 0 to 4 and the ball of radius 1 + d
// at (0, 0, z) in it.
std::function<void(double, NK_SHELL**, NK_SHELL**)> BallInTube(double z)
{
    return [z](double d, NK_SHELL** a, NK_SHELL** b) {
        const double C[3] = {0, 0, z};
        *a = CylinderZ(0, 0, 0, 4, 1);
        *b = Ball(C, 1 + d);
    };
}

// Their volumes when the part of the ball outside the tube is out: inside
// (d < 0) the difference is a cavity; bigger, the ball cuts the tube
// right through and the difference falls into two solids, answered as one
// shell of two pieces like any cut through a solid, or at d = 0 two pieces
// meeting along the ball's equator (no closed shell).
Want BallInTubeWant(double d, double out)
{
    const double R = 1 + d, cyl = 4 * kPi, ball = 4 * kPi * R * R * R / 3;
    if (d < 0)
        return Want{{cyl, ball, cyl - ball}, true};
    return Want{{cyl + out, ball - out, d == 0 ? kNone : cyl - ball + out}, false};
}

const Family kTouching[] = {
    // B = [0.5,1.5]^2 x [d, 1 + d] in A = [0,2]^3: d > 0 inside (the
    // difference is a cavity), 0 standing on A's bottom (a pocket), d < 0
    // through it.
    {"box inside a box near its bottom",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(0, 0, 0, 2, 2, 2);
         *b = Box(0.5, 0.5, d, 1, 1, 1);
     },
     [](double d) {
         if (d > 0)
             return Want{{8, 1, 7}, true};
         return Want{{8 - d, 1 + d, 7 - d}, false};
     },
     1, "--- --- --- --- --- --- --- --- ---"},
    // A cylinder of radius 0.5 in [0,2]^3 from z = d to 2 - d.
    {"cylinder in a box short of both faces",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(0, 0, 0, 2, 2, 2);
         *b = CylinderZ(1, 1, d, 2 - d, 0.5);
     },
     [](double d) {
         const double c = kPi * 0.25 * (2 - 2 * d);
         if (d > 0)
             return Want{{8, c, 8 - c}, true};
         return Want{{8 - kPi * 0.5 * d, kPi * 0.5, 8 - kPi * 0.5}, false};
     },
     2 * kPi * 0.25, "--- --- --- --- --- --- --- --- ---"},
    // Radius 1 from z = 0 to 2; radius 1 - d from z = 1 to 3.
    {"coaxial cylinders",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = CylinderZ(0, 0, 1, 3, 1 - d);
     },
     [](double d) {
         const double rb = 1 - d, m = std::min(1.0, rb);
         return Want{{2 * kPi + 2 * kPi * rb * rb - kPi * m * m, kPi * m * m, 2 * kPi - kPi * m * m},
                     false};
     },
     2 * kPi, "--- --- --- --- --- --- --- --- ---"},
    // The cylinder from x = 0.5 to 1.5 of radius 0.5 along y = 1 on the
    // top of [0,2]^3, its axis at height 2.5 + d.
    {"cylinder lying on a box face",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0.5, 1, 2.5 + d}, Q[3] = {1.5, 1, 2.5 + d};
         *a = Box(0, 0, 0, 2, 2, 2);
         *b = Cylinder(P, Q, 0.5);
     },
     [](double d) {
         const double s = Segment(0.5, -d), c = kPi * 0.25;
         return Want{{d > 0 ? kNone : 8 + c - s, d >= 0 ? kNone : s, 8 - s}, false};
     },
     0.01, "--- --- --- --- --- --- --- --- ---"},
    // Radius 0.5 from z = 0.5 to 1.5 beside radius 1 from z = 0 to 2, the
    // axes 1.5 + d apart: tangent along a line at d = 0.
    {"cylinders touching outside",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = CylinderZ(1.5 + d, 0, 0.5, 1.5, 0.5);
     },
     [](double d) {
         const double l = Lens(1, 0.5, 1.5 + d);
         return Want{{d > 0 ? kNone : 2 * kPi + 0.25 * kPi - l, d >= 0 ? kNone : l, 2 * kPi - l},
                     false};
     },
     0.01, "--- --- --- --- --- --- --- --- ---"},
    // Radius 0.5 inside radius 1, the axes 0.5 - d apart: touching the wall
    // from inside at d = 0, inside for d > 0. At d = 0 the difference is a
    // cavity too, one that meets A's wall along a line (each section a
    // crescent pinched at a point): no solid.
    {"cylinder touching another from inside",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = CylinderZ(0, 0, 0, 2, 1);
         *b = CylinderZ(0.5 - d, 0, 0.5, 1.5, 0.5);
     },
     [](double d) {
         const double l = Lens(1, 0.5, 0.5 - d);
         if (d >= 0)
             return Want{{2 * kPi, 0.25 * kPi, 1.75 * kPi}, true};
         return Want{{2.25 * kPi - l, l, 2 * kPi - l}, false};
     },
     0.01, "--- --- --- --- --- --- --- --- ---"},
    // The one-face sphere of radius 1 at the origin with [-2,2] x [-2,d] x
    // [-2,2]: the seam lies in the box's face y = 0 at d = 0.
    {"one-face sphere with its seam in a box face",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = PolarSphere(1);
         *b = Box(-2, -2, -2, 4, 2 + d, 4);
     },
     [](double d) {
         const double i = Cap(1, 1 + d), ball = 4 * kPi / 3;
         return Want{{16 * (2 + d) + ball - i, i, ball - i}, false};
     },
     kPi, "--- --- --- --- --- --- --- --- ---"},
    // A ball of radius 0.5 on the top of [0,2]^3, its centre at 2.5 + d.
    {"sphere on a box face",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {1, 1, 2.5 + d};
         *a = Box(0, 0, 0, 2, 2, 2);
         *b = Ball(C, 0.5);
     },
     [](double d) {
         const double c = Cap(0.5, -d), ball = kPi / 6;
         return Want{{d >= 0 ? kNone : 8 + ball - c, d >= 0 ? kNone : c, 8 - c}, false};
     },
     0, "--- --- --- --- --- --- --- --- ---"},
    // A cone of radius 0.5 at z = 3 + d with its apex at 2 + d over the
    // top of [0,2]^3.
    {"cone apex on a box face",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {1, 1, 3 + d}, Q[3] = {1, 1, 2 + d};
         *a = Box(0, 0, 0, 2, 2, 2);
         *b = Cone(P, Q, 0.5, 0);
     },
     [](double d) {
         const double h = d < 0 ? -d : 0, c = kPi * 0.25 * h * h * h / 3, cone = kPi * 0.25 / 3;
         return Want{{d >= 0 ? kNone : 8 + cone - c, d >= 0 ? kNone : c, 8 - c}, false};
     },
     0, "--- --- --- --- --- --- --- --- ---"},
    // The cone of radius z / 2 from its apex at the origin to z = 4 and the
    // ball at (0, 0, 2) of radius 2 / sqrt 5 + d: inscribed at d = 0,
    // touching along a circle.
    {"sphere inscribed in a cone",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, 4}, Q[3] = {0, 0, 0}, C[3] = {0, 0, 2};
         *a = Cone(P, Q, 2, 0);
         *b = Ball(C, 2 / std::sqrt(5.0) + d);
     },
     InscribedBall,
     0.01, "--- --- --- --- --- --- --- --- ---"},
    // [0,1]^3 and the unit box at x = 1 + d.
    {"boxes sharing a whole face",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(0, 0, 0, 1, 1, 1);
         *b = Box(1 + d, 0, 0, 1, 1, 1);
     },
     [](double d) {
         const double o = d < 0 ? -d : 0;
         return Want{{d > 0 ? kNone : 2 - o, d >= 0 ? kNone : o, 1 - o}, false};
     },
     1, "--- --- --- --- --- --- --- --- ---"},
    // [0,1]^3 and [1 + d, 2] x [0.25, 0.75]^2.
    {"box against part of a face",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(0, 0, 0, 1, 1, 1);
         *b = Box(1 + d, 0.25, 0.25, 1, 0.5, 0.5);
     },
     [](double d) {
         const double o = d < 0 ? -0.25 * d : 0;
         return Want{{d > 0 ? kNone : 1.25 - o, d >= 0 ? kNone : o, 1 - o}, false};
     },
     0.25, "--- --- --- --- --- --- --- --- ---"},
    // [0,1]^3 and the unit box at (1 + d, 1 + d, 0): sharing an edge at
    // d = 0 (the union, joined along the edge, may be refused).
    {"boxes sharing an edge",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(0, 0, 0, 1, 1, 1);
         *b = Box(1 + d, 1 + d, 0, 1, 1, 1);
     },
     [](double d) {
         const double o = d < 0 ? d * d : 0;
         return Want{{d > 0 ? kNone : 2 - o, d >= 0 ? kNone : o, 1 - o}, false};
     },
     0.01, "--- --- --- --- --- --- --- --- ---"},
    // [0,1]^3 and the unit box at (1 + d, 1 + d, 1 + d).
    {"boxes sharing a corner",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(0, 0, 0, 1, 1, 1);
         *b = Box(1 + d, 1 + d, 1 + d, 1, 1, 1);
     },
     [](double d) {
         const double o = d < 0 ? -d * d * d : 0;
         return Want{{d >= 0 ? kNone : 2 - o, d >= 0 ? kNone : o, 1 - o}, false};
     },
     0, "--- --- --- --- --- --- --- --- ---"},
    // [0,1]^3 and the unit box at x = d: equal operands at d = 0 are one
    // solid, with no difference; the difference is a slab of width |d|.
    {"equal boxes",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(0, 0, 0, 1, 1, 1);
         *b = Box(d, 0, 0, 1, 1, 1);
     },
     [](double d) {
         const double o = std::fabs(d);
         if (d == 0)
             return Want{{1, 1, kNone}, false};
         return Want{{1 + o, 1 - o, o}, false};
     },
     1, "--- --- --- --- --- --- --- --- ---"},
    // [0,1]^3 and the unit box at x = 0.5 + d: four sides in common planes.
    {"half-overlapping boxes",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(0, 0, 0, 1, 1, 1);
         *b = Box(0.5 + d, 0, 0, 1, 1, 1);
     },
     [](double d) { return Want{{1.5 + d, 0.5 - d, 0.5 + d}, false}; }, 1,
     "--- --- --- --- --- --- --- --- ---"},
    // Radius 1 along x and radius 1 + d along y, both of length 4: at d = 0
    // the two ellipses of the intersection cross at two points.
    {"equal crossing cylinders",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {-2, 0, 0}, Q[3] = {2, 0, 0}, R[3] = {0, -2, 0}, S[3] = {0, 2, 0};
         *a = Cylinder(P, Q, 1);
         *b = Cylinder(R, S, 1 + d);
     },
     [](double d) {
         const double r = std::min(1.0, 1 + d), R = std::max(1.0, 1 + d);
         const double i = d == 0 ? 16.0 / 3
                                 : 8 * Simpson(
                                           [&](double t) {
                                               return std::sqrt(std::max(0.0, (r * r - t * t) * (R * R - t * t)));
                                           },
                                           0, r, 20000);
         const double va = 4 * kPi, vb = 4 * kPi * (1 + d) * (1 + d);
         return Want{{va + vb - i, i, va - i}, false};
     },
     0.01, "--- --- --- --- --- --- --- --- ---"},
    // Radius 1 along x and radius 0.5 along y at height 1.5 + d: touching
    // at one point at d = 0, where union and intersection have no single
    // shell and the difference is A.
    {"cylinders crossing at a point",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {-2, 0, 0}, Q[3] = {2, 0, 0}, R[3] = {0, -2, 1.5 + d}, S[3] = {0, 2, 1.5 + d};
         *a = Cylinder(P, Q, 1);
         *b = Cylinder(R, S, 0.5);
     },
     [](double d) {
         const double va = 4 * kPi, vb = kPi;
         if (d >= 0)
             return Want{{kNone, kNone, va}, false};
         // The depth of A above B's lowest line at (x, y), over the patch
         // holding the overlap (the reach of each surface's circle at
         // depth -d, with a margin).
         const double c = 1.5 + d, xr = 1.2 * std::sqrt(-d), yr = 1.2 * std::sqrt(-2 * d);
         const double i = Simpson(
             [&](double x) {
                 return Simpson(
                     [&](double y) {
                         return std::max(0.0, std::sqrt(1 - y * y) - c + std::sqrt(0.25 - x * x));
                     },
                     -yr, yr, 2000);
             },
             -xr, xr, 2000);
         return Want{{va + vb - i, i, va - i}, false};
     },
     // Pressed in by 1e-5, the overlap is a lens 1e-5 thick over 4e-5 of
     // area: its volume may be off by the tolerance times a small patch.
     1e-5, "--- --- --- --- --- --- --- --- ---"},
    // The torus of radii 0.6 and 0.3 about the vertical through (1, 1)
    // lying on the top of [0,2]^3, its centre at 2.3 + d: touching along a
    // circle at d = 0. Pressed in by e, the part below the face is the
    // tube's segment of depth e swept about the axis (Pappus: the segment's
    // centroid lies on the tube's centre circle).
    {"torus lying on a box face",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(0, 0, 0, 2, 2, 2);
         *b = Torus(1, 1, 2.3 + d, 0.6, 0.3);
     },
     [](double d) {
         const double i = 2 * kPi * 0.6 * Segment(0.3, -d), torus = 2 * kPi * kPi * 0.6 * 0.09;
         return Want{{d > 0 ? kNone : 8 + torus - i, d >= 0 ? kNone : i, 8 - i}, false};
     },
     0.01, "--- --- --- --- --- --- --- --- ---"},
    // The ball of radius 1 + d at (0, 0, 2) in the cylinder of radius 1
    // from z = 0 to 4: touching along its equator at d = 0.
    {"sphere in a cylinder of equal radius", BallInTube(2),
     [](double d) {
         // The ball within the cylinder: the tube between the two
         // circles where they meet and the caps beyond them.
         const double R = 1 + d, h = d > 0 ? std::sqrt(R * R - 1) : 0;
         return BallInTubeWant(d, 4 * kPi * R * R * R / 3 - 2 * kPi * h - 2 * Cap(R, R - h));
     },
     0.01, "--- --- --- --- --- --- --- --- ---"},
    // The sphere inscribed in a cone picked first: the ball less the cone
    // is empty at d <= 0 and a ring about the contact circle above.
    {"sphere inscribed in a cone, the sphere first",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, 4}, Q[3] = {0, 0, 0}, C[3] = {0, 0, 2};
         *a = Ball(C, 2 / std::sqrt(5.0) + d);
         *b = Cone(P, Q, 2, 0);
     },
     [](double d) {
         const double R = 2 / std::sqrt(5.0) + d, ball = 4 * kPi * R * R * R / 3;
         const Want w = InscribedBall(d);
         return Want{{w.v[0], w.v[1], d <= 0 ? kNone : ball - w.v[1]}, false};
     },
     0.01, "--- --- --- --- --- --- --- --- ---"},
    // The coaxial cylinders picked the other way round: radius 1 - d from
    // z = 1 to 3 first, radius 1 from z = 0 to 2 second.
    {"coaxial cylinders, the thinner first",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = CylinderZ(0, 0, 1, 3, 1 - d);
         *b = CylinderZ(0, 0, 0, 2, 1);
     },
     [](double d) {
         const double rb = 1 - d, m = std::min(1.0, rb);
         return Want{{2 * kPi + 2 * kPi * rb * rb - kPi * m * m, kPi * m * m,
                      2 * kPi * rb * rb - kPi * m * m},
                     false};
     },
     2 * kPi, "--- --- --- --- --- --- --- --- ---"},
    // The cone of base radius 0.5 and height 1 laid on its side on the top
    // of [0,2]^3: its apex at (0.2, 1, 2 + d), its axis tilted up by the
    // half-angle so that its lowest ruling lies along the face at d = 0
    // (a contact along a line from the apex to the base's rim).
    {"cone lying on its side on a box face",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double c = 1 / std::sqrt(1.25), s = 0.5 * c;  // cos and sin of the half-angle
         const double Q[3] = {0.2, 1, 2 + d}, P[3] = {0.2 + c, 1, 2 + d + s};
         *a = Box(0, 0, 0, 2, 2, 2);
         *b = Cone(P, Q, 0.5, 0);
     },
     [](double d) {
         const double i = d < 0 ? SideConeBelow(-d) : 0, cone = kPi * 0.25 / 3;
         return Want{{d > 0 ? kNone : 8 + cone - i, d >= 0 ? kNone : i, 8 - i}, false};
     },
     0.01, "--- --- --- --- --- --- --- --- ---"},
    // The ball of radius 1 + d at (0, 0, 1) in the same cylinder: touching
    // its side along the equator and its bottom cap at a point at d = 0.
    // Bigger, it bulges out in a thin belt about the equator and a cap
    // below the bottom.
    {"sphere in a cylinder of equal radius on its cap", BallInTube(1),
     [](double d) {
         // The zone of the ball between the planes h either side of its
         // centre less the tube's piece there, and the cap below z = 0.
         const double R = 1 + d, h = d > 0 ? std::sqrt(R * R - 1) : 0;
         return BallInTubeWant(d, 2 * kPi * h * (R * R - 1) - 2 * kPi * h * h * h / 3 + Cap(R, d));
     },
     0.01, "--- --- --- --- --- --- --- --- ---"},
    // The torus of radii 0.6 and 0.3 lying on the top of [0,2]^3 over its
    // edge x = 0, its axis through (0.2, 1): the contact circle (the seam of
    // the torus) crosses the edge twice at d = 0.
    {"torus lying over a box face's edge",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Box(0, 0, 0, 2, 2, 2);
         *b = Torus(0.2, 1, 2.3 + d, 0.6, 0.3);
     },
     [](double d) {
         const double i = d < 0 ? OverhangingTorusBelow(-d) : 0, torus = 2 * kPi * kPi * 0.6 * 0.09;
         return Want{{d > 0 ? kNone : 8 + torus - i, d >= 0 ? kNone : i, 8 - i}, false};
     },
     0.01, "--- --- --- --- --- --- --- --- ---"},
    // The same picked the other way round: the torus less the box is the
    // torus with a groove where the box's top presses into it.
    {"torus lying over a box face's edge, the torus first",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Torus(0.2, 1, 2.3 + d, 0.6, 0.3);
         *b = Box(0, 0, 0, 2, 2, 2);
     },
     [](double d) {
         const double i = d < 0 ? OverhangingTorusBelow(-d) : 0, torus = 2 * kPi * kPi * 0.6 * 0.09;
         return Want{{d > 0 ? kNone : 8 + torus - i, d >= 0 ? kNone : i, torus - i}, false};
     },
     0.01, "--- --- --- --- --- --- --- --- ---"},
};

}  // namespace

static_assert(sizeof kTouching / sizeof kTouching[0] == kTouchingCount);

const Family& TouchingFamily(int i)
{
    return kTouching[i];
}

}  // namespace booltable
