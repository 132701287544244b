// bool_families_edges.cpp: solids whose edges or corners lie in the
// other's faces: a square prism turned 45 degrees in a box, clear of its
// floor or standing on it; a square prism through a box, two of its edges
// in the box's sides crossing the box's edges square and at 70 degrees; a
// box side through a cylinder's seam; a box edge along a cylinder's ruling;
// a cube with its corners on a sphere.
#include "tests/support/bool_families.h"

#include "gi/gi.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace booltable {

// The square prism from z0 to z1 with its corners at (1, 1) + r (0, -1),
// (1, 0), (0, 1), (-1, 0): at r = 1 its vertical edges lie in the sides of
// [0,2]^3.
NK_SHELL* Diamond(double r, double z0, double z1)
{
    const double s = std::sqrt(2.0) * r, c = std::sqrt(0.5);
    NK_SHELL* sh = Box(0, 0, 0, s, s, z1 - z0);
    const double M[16] = {c, -c, 0, 1, c, c, 0, 1 - r, 0, 0, 1, z0, 0, 0, 0, 1};
    Place(&sh, M);
    return sh;
}

// The volumes for the prism of half-diagonal 1 + d from z0 to 1 in
// [0,2]^3: grown, each corner pokes out of a side by a triangle of area
// d^2. Clear of the floor (z0 > 0) and not grown, the prism is a cavity of
// the difference (touching the box's sides along its edges at d = 0: no
// solid).
Want DiamondWant(double z0, double d)
{
    const double r = 1 + d, h = 1 - z0, out = d > 0 ? 4 * d * d : 0;
    const double in = h * (2 * r * r - out);
    return Want{{8 + h * out, in, 8 - in}, z0 > 0 && d <= 0};
}

namespace {

Family DiamondFamily(const char* name, double z0, const char* known)
{
    return Family{name,
                  [z0](double d, NK_SHELL** a, NK_SHELL** b) {
                      *a = Box(0, 0, 0, 2, 2, 2);
                      *b = Diamond(1 + d, z0, 1);
                  },
                  [z0](double d) { return DiamondWant(z0, d); },
                  // Along edges only, or the prism's floor on the box's.
                  z0 > 0 ? 0.01 : 2.0,
                  known};
}

const Family kClear = DiamondFamily("prism in a box clear of its floor", 0.5, nullptr);
const Family kStanding = DiamondFamily("prism in a box standing on its floor", 0, nullptr);

// The square prism of half-diagonal r from s = -2.5 to 2.5 along the axis
// through (1, 1, 1) in the direction (cos a, 0, sin a): its cross-section
// is the square |y - 1| + |q| <= r, q across the axis in the xz-plane. Two
// of its edges lie in the box [0,2]^3's sides y = 0 and y = 2 at r = 1 and
// cross the box's vertical edges there at 90 - a degrees.
NK_SHELL* Tunnel(double r, double a)
{
    NK_SHELL* sh = Diamond(r, -2.5, 2.5);
    // Centred, the prism's axis turned from z to (cos a, 0, sin a) about y
    // (y kept), then moved to the box's centre.
    const double f = 0.5 * kPi - a, c = std::cos(f), s = std::sin(f);
    const double M[16] = {c, 0, s, 1 - c, 0, 1, 0, 0, -s, 0, c, 1 + s, 0, 0, 0, 1};
    Place(&sh, M);
    return sh;
}

// The area of the square [0,2]^2 (x, z) within w of the line through (1, 1)
// along (cos a, sin a): the square clipped by the strip's two sides.
double StripInSquare(double w, double a)
{
    if (w <= 0)
        return 0;
    // A convex polygon clipped by two half-planes has at most six corners.
    double poly[8][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, out[8][2];
    int n = 4;
    const double nx = -std::sin(a), nz = std::cos(a);
    for (const double side : {1.0, -1.0}) {
        // Keep side * (n . (p - (1, 1))) <= w.
        const auto h = [&](const double* p) { return side * (nx * (p[0] - 1) + nz * (p[1] - 1)) - w; };
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const double* p = poly[i];
            const double* q = poly[(i + 1) % n];
            const double hp = h(p), hq = h(q);
            if (hp <= 0) {
                out[m][0] = p[0];
                out[m++][1] = p[1];
            }
            if ((hp < 0) != (hq < 0) && hp != hq) {
                const double t = hp / (hp - hq);
                out[m][0] = p[0] + t * (q[0] - p[0]);
                out[m++][1] = p[1] + t * (q[1] - p[1]);
            }
        }
        n = m;
        std::copy(&out[0][0], &out[0][0] + 2 * m, &poly[0][0]);
    }
    double A = 0;
    for (int i = 0; i < n; ++i)
        A += poly[i][0] * poly[(i + 1) % n][1] - poly[(i + 1) % n][0] * poly[i][1];
    return 0.5 * std::fabs(A);
}

// The box [0,2]^3 and the prism of half-diagonal 1 + d through it at angle
// a: the part in the box slice by slice across y. The box less the prism
// is a ring round the tunnel when the prism is thinner, falls into pieces
// when it is thicker, and at d = 0 its pieces meet along the prism's edges
// (no solid).
Family TunnelFamily(const char* name, double a)
{
    return Family{name,
                  [a](double d, NK_SHELL** A, NK_SHELL** B) {
                      *A = Box(0, 0, 0, 2, 2, 2);
                      *B = Tunnel(1 + d, a);
                  },
                  [a](double d) {
                      // The slices' area is quadratic in y between the
                      // heights where the strip's sides pass the square's
                      // corners: the halves of y in [0, 2] on fine steps.
                      const double r = 1 + d;
                      const auto slice = [&](double y) { return StripInSquare(r - std::fabs(y - 1), a); };
                      const double in = 2 * Simpson(slice, 0, 1, 4000);
                      return Want{{8 + 10 * r * r - in, in, 8 - in}, false};
                  },
                  0.01, nullptr};
}

const Family kTunnel = TunnelFamily("prism through a box, edges across its edges", 0);
const Family kSlantedTunnel =
    TunnelFamily("prism through a box, edges across its edges at 70 degrees", 20 * kPi / 180);

// The antiderivative of sqrt(1 - x^2).
double CircleArea(double x)
{
    return 0.5 * (x * std::sqrt(1 - x * x) + std::asin(x));
}

// The cylinder of radius 1 about the z-axis from z = 0 to 2 (its seam the
// line through (0, 1)) and the box from z = 0.5 to 1.5 whose side at x = d
// cuts it in half along its seam at d = 0: the part of the unit disc at x
// >= d times the box's height.
const Family kSeamInFace = {
    "box side through a cylinder's seam",
    [](double d, NK_SHELL** a, NK_SHELL** b) {
        *a = CylinderZ(0, 0, 0, 2, 1);
        *b = Box(d, -2, 0.5, 2, 4, 1);
    },
    [](double d) {
        const double in = Segment(1, 1 - d), cyl = 2 * kPi;
        return Want{{cyl + 8 - in, in, cyl - in}, false};
    },
    0.01, nullptr};

// The same cylinder and the box x >= c + d, y <= c (c = 1 / sqrt 2) from z
// = 0.5 to 1.5: at d = 0 the box's edge is the cylinder's ruling through
// (c, c), its side x = c crossing the cylinder there and its side y = c
// outside it. The part of the disc at x >= c + d, y <= c.
const Family kEdgeOnRuling = {
    "box edge along a cylinder's ruling",
    [](double d, NK_SHELL** a, NK_SHELL** b) {
        const double c = std::sqrt(0.5);
        *a = CylinderZ(0, 0, 0, 2, 1);
        *b = Box(c + d, c - 3, 0.5, 2, 3, 1);
    },
    [](double d) {
        const double c = std::sqrt(0.5), x = c + d, cyl = 2 * kPi;
        const double in = x >= c ? Segment(1, 1 - x)
                                 : c * (c - x) + CircleArea(c) - CircleArea(x) + Segment(1, 1 - c);
        return Want{{cyl + 6 - in, in, cyl - in}, false};
    },
    0.01, nullptr};

// The area of the square [-h,h]^2 within the circle of radius p about its
// centre: four times a quarter, each the quarter disc cut at x, y <= h.
double SquareInDisc(double h, double p)
{
    if (p <= h)
        return kPi * p * p;
    if (p * p >= 2 * h * h)
        return 4 * h * h;
    const double x0 = std::sqrt(p * p - h * h);
    const auto G = [p](double x) { return 0.5 * (x * std::sqrt(p * p - x * x) + p * p * std::asin(x / p)); };
    return 4 * (h * x0 + G(h) - G(x0));
}

// The cube of half-side (1 + d) / sqrt 3 about the centre of the unit
// ball: at d = 0 its eight corners lie on the sphere; grown they poke
// through it. The part of the cube in the ball slice by slice, the slices'
// shape changing where the circle reaches the square's sides and corners.
// Inside, the ball less the cube is a cavity (touching the sphere at
// d = 0).
const Family kCubeInBall = {
    "cube with its corners on a sphere",
    [](double d, NK_SHELL** a, NK_SHELL** b) {
        const double C[3] = {0, 0, 0}, h = (1 + d) / std::sqrt(3.0);
        *a = Ball(C, 1);
        *b = Box(-h, -h, -h, 2 * h, 2 * h, 2 * h);
    },
    [](double d) {
        const double h = (1 + d) / std::sqrt(3.0), cube = 8 * h * h * h, ball = 4 * kPi / 3;
        if (d <= 0)
            return Want{{ball, cube, ball - cube}, true};
        const auto slice = [h](double z) { return SquareInDisc(h, std::sqrt(std::max(0.0, 1 - z * z))); };
        // Half the cube, cut where the circle's radius passes h sqrt 2 and h.
        const double z1 = std::sqrt(std::max(0.0, 1 - 2 * h * h)), z2 = std::sqrt(std::max(0.0, 1 - h * h));
        const double in = 2 * (Simpson(slice, 0, z1, 2000) + Simpson(slice, z1, std::min(z2, h), 20000) +
                               (z2 < h ? Simpson(slice, z2, h, 2000) : 0.0));
        return Want{{ball + cube - in, in, ball - in}, false};
    },
    0.01, nullptr};

const Family* const kEdges[] = {&kClear,       &kStanding,     &kTunnel,    &kSlantedTunnel,
                                &kSeamInFace, &kEdgeOnRuling, &kCubeInBall};

}  // namespace

static_assert(sizeof kEdges / sizeof kEdges[0] == kEdgeCount);

const Family& EdgeFamily(int i)
{
    return *kEdges[i];
}

}  // namespace booltable
