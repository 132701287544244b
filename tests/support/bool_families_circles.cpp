// bool_families_circles.cpp: surfaces tangent along a circle (tori side by
// side, a cylinder through a torus's tube, balls in and on a torus, a cone
// over a torus, a ball inside a cone, the capsule along a slanted axis), a
// solid's edge circle lying on another's surface (a cylinder's rim on a
// cone, a ball and a torus), and crossing curves with a double point (a
// thin cylinder touching a thick one from inside at one point, the axes at
// 30, 60 and 90 degrees). The volumes are closed forms or integrals of the
// solids' sections, which share nothing with the kernel.
#include "tests/support/bool_families.h"

#include <algorithm>
#include <cmath>

namespace booltable {

namespace {

// sqrt(max(0, x)).
double Root(double x)
{
    return std::sqrt(std::max(0.0, x));
}

// The integral of f over [a, b] with x = a + (b - a)(1 - cos p) / 2: a
// square root's vanishing at either end is smoothed away.
template <class F>
double OverEnds(F f, double a, double b, int n)
{
    if (!(b > a))
        return 0;
    return Simpson([&](double p) { return f(a + (b - a) * (1 - std::cos(p)) / 2) * (b - a) * std::sin(p) / 2; },
                   0, kPi, n);
}

// The area of the disc of radius r (centred at 0) at x >= c.
double DiscBeyond(double r, double c)
{
    if (c >= r)
        return 0;
    if (c <= -r)
        return kPi * r * r;
    return Segment(r, r - c);
}

// The torus of spine radius R and tube radius r about the z axis: the
// radii of its section's circles at height z are R -+ w(z).
struct TorusShape {
    double R, r;
    double w(double z) const { return Root(r * r - z * z); }
    double volume() const { return 2 * kPi * kPi * R * r * r; }
};

// The interval where g (concave on [lo, hi]) is positive: its largest
// value by golden section, the ends by bisection. False where g <= 0.
template <class G>
bool Positive(G g, double lo, double hi, double* z1, double* z2)
{
    double a = lo, b = hi;
    const double phi = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 200 && b - a > 1e-15; ++i) {
        const double x1 = b - phi * (b - a), x2 = a + phi * (b - a);
        if (g(x1) < g(x2))
            a = x1;
        else
            b = x2;
    }
    const double top = (a + b) / 2;
    if (!(g(top) > 0))
        return false;
    const auto root = [&](double in, double out) {
        for (int i = 0; i < 200; ++i) {
            const double m = (in + out) / 2;
            if (m == in || m == out)
                break;
            (g(m) > 0 ? in : out) = m;
        }
        return (in + out) / 2;
    };
    *z1 = g(lo) > 0 ? lo : root(top, lo);
    *z2 = g(hi) > 0 ? hi : root(top, hi);
    return true;
}

// The part of the ring within a solid of revolution about its axis whose
// radius at height z is c(z), where c reaches into the tube from its inner
// side over one interval of heights (c - (R - w) concave): each section is
// the annulus within the disc of radius c.
template <class C>
double RingWithin(const TorusShape& t, C c)
{
    const auto g = [&](double z) { return c(z) - (t.R - t.w(z)); };
    double z1 = 0, z2 = 0;
    if (!Positive(g, -t.r, t.r, &z1, &z2))
        return 0;
    return OverEnds(
        [&](double z) {
            const double a = t.R - t.w(z), b = std::min(c(z), t.R + t.w(z));
            return kPi * std::max(0.0, b * b - a * a);
        },
        z1, z2, 4000);
}

// The volumes of a torus and a solid B that lie apart for d < 0, touch
// along a circle at d = 0 (the union one object of the two) and overlap by
// i above (the torus keeping a groove).
Want RingAndSolid(double d, double torus, double b, double i)
{
    if (d < 0)
        return Want{{kNone, kNone, torus}, false};
    if (d == 0)
        return Want{{torus + b, kNone, torus}, false};
    return Want{{torus + b - i, i, torus - i}, false};
}

// The integral over |z| <= r of f(z, w) for the ring's section, split
// where w = |d| / 2 (where the sections' circles start to overlap).
template <class F>
double OverTube(const TorusShape& t, double d, F f)
{
    const double zb = Root(t.r * t.r - d * d / 4);
    const auto by_t = [&](double p) {
        const double z = t.r * std::sin(p);
        return f(z, t.w(z)) * t.r * std::cos(p);
    };
    const double pb = std::asin(std::min(1.0, zb / t.r));
    return 2 * (Simpson(by_t, 0, pb, 4000) + Simpson(by_t, pb, kPi / 2, 400));
}

const TorusShape kRing{1, 0.3};

// Tori side by side in the plane z = 0, their centres 2 + d apart: at d = 0
// their spine circles touch and the tubes are tangent along the meridian
// circle there. Each section at height z is a pair of annuli whose common
// area is the discs' lenses taken in and out.
double ToriSideBySide(double d)
{
    const double D = 2 * kRing.R + d;
    return OverTube(kRing, d, [&](double, double w) {
        const double o = kRing.R + w, i = kRing.R - w;
        return Lens(o, o, D) - 2 * Lens(o, i, D) + Lens(i, i, D);
    });
}

// The cylinder of the tube's radius about the line x = 1 + d, z = 0 (along
// y, |y| <= 1.5) through the torus: its section at height z is the strip
// |x - 1 - d| <= w, and at d = 0 it is tangent to the tube along the
// meridian circle in y = 0.
double CylinderThroughTube(double d)
{
    return OverTube(kRing, d, [&](double, double w) {
        const double a = kRing.R + d - w, b = kRing.R + d + w, o = kRing.R + w, i = kRing.R - w;
        return DiscBeyond(o, a) - DiscBeyond(o, b) - DiscBeyond(i, a) + DiscBeyond(i, b);
    });
}

// The ball at (0, 0, h) whose radius puts it d into the tube, touching the
// tube from the axis's side along a circle at d = 0 (its radius there the
// distance to the spine less the tube's).
double BallOnRingRadius(double h, double d)
{
    return std::sqrt(kRing.R * kRing.R + h * h) - kRing.r + d;
}

double BallInRing(double h, double d)
{
    const double rb = BallOnRingRadius(h, d);
    return RingWithin(kRing, [&](double z) { return Root(rb * rb - (z - h) * (z - h)); });
}

// The cone over the torus: apex above the axis, half-angle 45 degrees,
// base at z = -0.6; at d = 0 its side is tangent to the tube along a
// circle, raised by d sqrt 2 it presses d into the tube.
const double kShadeApex = kRing.R - kRing.r * std::sqrt(2.0), kShadeBase = -0.6;

// The cone of half-angle a (tan a = 0.75) with its apex at the origin and
// its base of radius 1.5 at z = 2, and the ball about (0, 0, 1) of radius
// 0.6 + d: at d = 0 the ball touches the cone's side from inside along a
// circle. Grown, it pokes out along a belt between the heights where the
// cone's radius meets the ball's: the ball within the cone is the ball
// less that belt's part beyond the cone.
const double kTanA = 0.75;

double BallInCone(double d)
{
    const double rb = 0.6 + d, h = 1, ball = 4 * kPi * rb * rb * rb / 3;
    if (d <= 0)
        return ball;
    // (1 + t^2) z^2 - 2 h z + h^2 - rb^2 = 0 at the belt's ends.
    const double A = 1 + kTanA * kTanA, disc = h * h - A * (h * h - rb * rb);
    const double z1 = (h - std::sqrt(disc)) / A, z2 = (h + std::sqrt(disc)) / A;
    // The integral of pi (rb^2 - (z - h)^2 - t^2 z^2).
    const auto F = [&](double z) {
        return kPi * (rb * rb * z - (z - h) * (z - h) * (z - h) / 3 - kTanA * kTanA * z * z * z / 3);
    };
    return ball - (F(z2) - F(z1));
}

// The end of the slanted capsule's cylinder: 2 / sqrt 3 on each axis.
const double kSlant = 1.1547005383792515;

const Family kCircles[] = {
    {"tori side by side, spine circles touching",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Torus(0, 0, 0, kRing.R, kRing.r);
         *b = Torus(2 * kRing.R + d, 0, 0, kRing.R, kRing.r);
     },
     [](double d) {
         // The difference at d = 0 is pinched along half the meridian
         // circle.
         const double t = kRing.volume(), i = ToriSideBySide(d);
         return Want{{2 * t - i, i, t - i}, false, d == 0};
     },
     0.01, nullptr},
    {"cylinder through a torus's tube, its section the tube's",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {kRing.R + d, -1.5, 0}, Q[3] = {kRing.R + d, 1.5, 0};
         *a = Torus(0, 0, 0, kRing.R, kRing.r);
         *b = Cylinder(P, Q, kRing.r);
     },
     [](double d) {
         // The difference at d = 0 is the ring cut through, its ends
         // meeting along half the meridian circle.
         const double t = kRing.volume(), c = kPi * kRing.r * kRing.r * 3, i = CylinderThroughTube(d);
         return Want{{t + c - i, i, t - i}, false, d == 0};
     },
     0.01, nullptr},
    {"ball in a torus's hole on its inner equator",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0};
         *a = Torus(0, 0, 0, kRing.R, kRing.r);
         *b = Ball(C, BallOnRingRadius(0, d));
     },
     [](double d) {
         const double rb = BallOnRingRadius(0, d);
         return RingAndSolid(d, kRing.volume(), 4 * kPi * rb * rb * rb / 3, BallInRing(0, d));
     },
     0.01, nullptr},
    {"ball resting on a torus",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0.75};
         *a = Torus(0, 0, 0, kRing.R, kRing.r);
         *b = Ball(C, BallOnRingRadius(0.75, d));
     },
     [](double d) {
         const double rb = BallOnRingRadius(0.75, d);
         return RingAndSolid(d, kRing.volume(), 4 * kPi * rb * rb * rb / 3, BallInRing(0.75, d));
     },
     0.01, nullptr},
    {"cone over a torus touching its tube",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double up = d * std::sqrt(2.0), P[3] = {0, 0, kShadeBase + up},
                      Q[3] = {0, 0, kShadeApex + up};
         *a = Torus(0, 0, 0, kRing.R, kRing.r);
         *b = Cone(P, Q, kShadeApex - kShadeBase, 0);
     },
     [](double d) {
         const double up = d * std::sqrt(2.0), H = kShadeApex - kShadeBase;
         const double i = RingWithin(kRing, [&](double z) { return kShadeApex + up - z; });
         return RingAndSolid(d, kRing.volume(), kPi * H * H * H / 3, i);
     },
     0.01, nullptr},
    {"ball inside a cone touching it along a circle",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, 2}, Q[3] = {0, 0, 0}, C[3] = {0, 0, 1};
         *a = Cone(P, Q, 2 * kTanA, 0);
         *b = Ball(C, 0.6 + d);
     },
     [](double d) {
         // Inside, the ball is a cavity of the difference; poking out along
         // a belt all round, it cuts the cone in two (answered as one shell
         // of two pieces, as any cut through a solid); touching, the two
         // meet along the circle: no closed shell.
         const double rb = 0.6 + d, cone = kPi * (2 * kTanA) * (2 * kTanA) * 2 / 3,
                      ball = 4 * kPi * rb * rb * rb / 3, i = BallInCone(d);
         if (d < 0)
             return Want{{cone, ball, cone - ball}, true};
         return Want{{cone + ball - i, i, d == 0 ? kNone : cone - i}, false};
     },
     0.01, nullptr},
    {"capsule along a slanted axis",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double O[3] = {0, 0, 0}, E[3] = {kSlant, kSlant, kSlant};
         *a = Cylinder(O, E, 1);
         *b = Ball(E, 1 + d);
     },
     [](double d) { return CapsuleWant(kSlant * std::sqrt(3.0), d); }, 0.01, nullptr},
};

// The torus of spine radius 1 and tube 0.4 for the rim on it: its top at
// radius 0.8 lies at the height sqrt 0.12.
const TorusShape kFat{1, 0.4};
const double kRimOnFat = std::sqrt(0.12);

// The ball's volume between heights z0 < z1 (within the unit ball).
double UnitBallSlab(double z0, double z1)
{
    const auto F = [](double z) { return kPi * (z - z * z * z / 3); };
    return F(z1) - F(z0);
}

const Family kRims[] = {
    // The cone of base radius 1 at z = 0 and apex at z = 1, and the
    // cylinder of radius 0.5 from z = 0.5 + d to 1.5: at d = 0 its bottom
    // rim lies on the cone's side. Above the rim the cone's top is all in
    // the cylinder; below, a disc slab is too.
    {"cylinder's rim on a cone",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, 0}, Q[3] = {0, 0, 1};
         *a = Cone(P, Q, 1, 0);
         *b = CylinderZ(0, 0, 0.5 + d, 1.5, 0.5);
     },
     [](double d) {
         const double z0 = 0.5 + d, cone = kPi / 3, cyl = kPi * 0.25 * (1.5 - z0);
         const double i = d >= 0 ? kPi * (1 - z0) * (1 - z0) * (1 - z0) / 3 : kPi * 0.25 * -d + kPi / 24;
         return Want{{cone + cyl - i, i, cone - i}, false};
     },
     0.01, nullptr},
    // The unit ball and the cylinder of radius 0.6 from z = -1.5 up through
    // it to z = 0.8 + d: at d = 0 its top rim lies on the sphere. The
    // difference is the ball with a blind hole from below; higher, the cap
    // above the hole is cut off (one shell of two pieces, as any cut
    // through a solid); at d = 0 the cap meets the rest along the rim.
    {"cylinder's rim on a ball from inside",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {0, 0, 0};
         *a = Ball(C, 1);
         *b = CylinderZ(0, 0, -1.5, 0.8 + d, 0.6);
     },
     [](double d) {
         const double z0 = 0.8 + d, ball = 4 * kPi / 3, cyl = kPi * 0.36 * (z0 + 1.5);
         const double i = UnitBallSlab(-1, -0.8) + kPi * 0.36 * (std::min(z0, 0.8) + 0.8) +
                          (z0 > 0.8 ? UnitBallSlab(0.8, z0) : 0);
         return Want{{ball + cyl - i, i, ball - i}, false, d == 0};
     },
     0.01, nullptr},
    // The torus of tube 0.4 and the cylinder of radius 0.8 from z = sqrt
    // 0.12 + d to 1 over its hole: at d = 0 its bottom rim lies on the
    // torus's top; lowered, it cuts a groove whose sections are the
    // annulus's inner part within the radius 0.8.
    {"cylinder's rim on a torus",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Torus(0, 0, 0, kFat.R, kFat.r);
         *b = CylinderZ(0, 0, kRimOnFat + d, 1, 0.8);
     },
     [](double d) {
         const double z0 = kRimOnFat + d, cyl = kPi * 0.64 * (1 - z0);
         const double i = d < 0 ? OverEnds(
                                      [](double z) {
                                          const double a = kFat.R - kFat.w(z);
                                          return kPi * std::max(0.0, 0.64 - a * a);
                                      },
                                      z0, kRimOnFat, 4000)
                                : 0;
         // Lowered by d the cylinder overlaps: as the families of a torus
         // and a solid pressed in by -d.
         return RingAndSolid(-d, kFat.volume(), cyl, i);
     },
     0.01, nullptr},
};

// The thick cylinder of radius 1 about the z axis from z = -3 to 3, and the
// thin one of radius 0.3 about the line through (0.7 + d, 0, 0) along
// (0, sin a, cos a), 7 long: at d = 0 it touches the thick one's side from
// inside at (1, 0, 0), where the surfaces' crossing curves meet in a
// double point. Each line of the thin one along its axis crosses the thick
// one over 2 sqrt(1 - x^2) / sin a: the common volume is the integral over
// x of that times the thin one's chord 2 sqrt(0.09 - (x - 0.7 - d)^2).
const double kThin = 0.3;

double ThinInThick(double d, double a)
{
    const double c = 1 - kThin + d;
    return OverEnds(
               [&](double x) {
                   return 2 * Root(1 - x * x) * 2 * Root(kThin * kThin - (x - c) * (x - c));
               },
               c - kThin, std::min(1.0, c + kThin), 4000) /
           std::sin(a);
}

Family ThinInThickFamily(const char* name, double degrees)
{
    const double a = degrees * kPi / 180;
    return Family{name,
                  [a](double d, NK_SHELL** A, NK_SHELL** B) {
                      const double c = 1 - kThin + d, s = std::sin(a), k = std::cos(a);
                      const double P[3] = {c, -3.5 * s, -3.5 * k}, Q[3] = {c, 3.5 * s, 3.5 * k};
                      *A = CylinderZ(0, 0, -3, 3, 1);
                      *B = Cylinder(P, Q, kThin);
                  },
                  [a](double d) {
                      // The difference at d = 0 is the thick one pinched
                      // at the point of contact.
                      const double thick = 6 * kPi, thin = kPi * kThin * kThin * 7, i = ThinInThick(d, a);
                      return Want{{thick + thin - i, i, thick - i}, false, d == 0};
                  },
                  0, nullptr};
}

const Family kDoublePoints[] = {
    ThinInThickFamily("thin cylinder touching a thick one inside, axes at 90", 90),
    ThinInThickFamily("thin cylinder touching a thick one inside, axes at 60", 60),
    ThinInThickFamily("thin cylinder touching a thick one inside, axes at 30", 30),
};

}  // namespace

static_assert(sizeof kCircles / sizeof kCircles[0] == kCircleCount);
static_assert(sizeof kRims / sizeof kRims[0] == kRimCount);
static_assert(sizeof kDoublePoints / sizeof kDoublePoints[0] == kDoublePointCount);

const Family& CircleFamily(int i)
{
    return kCircles[i];
}

const Family& RimFamily(int i)
{
    return kRims[i];
}

const Family& DoublePointFamily(int i)
{
    return kDoublePoints[i];
}

}  // namespace booltable
