// bool_families_lying.cpp: spline faces lying on other faces, as parts are
// made: a cylinder boss on a flat stretch of a spline prism's side, a
// sleeve on a straight stretch of a turned profile, two prisms' flat
// spline sides sharing a patch, a box on a cap over a clamped profile's
// closing corner, a ball on a turned profile's pole, a box on a ring's top
// circle, and a cylinder across a spline prism. The profiles are drawn for
// each placement from the set (bool_families_profiles.h): star, wavy,
// flat-sided, slot; clamped or periodic; started at any of their points.
// Every volume comes from the profiles' own integrals there.
#include "tests/support/bool_families.h"
#include "tests/support/bool_families_profiles.h"

#include <algorithm>
#include <cmath>

namespace booltable {

Want Pressed(double d, double va, double vb, double i, bool point)
{
    if (d > 0)
        return Want{{kNone, kNone, va}, false};
    if (d == 0)
        return Want{{point ? kNone : va + vb, kNone, va}, false};
    return Want{{va + vb - i, i, va - i}, false};
}

const Profile& VaseProfile()
{
    static const Profile p = OpenProfile(
        {{0, 0}, {0.6, 0}, {0.8, 0.2}, {0.8, 0.5}, {0.8, 0.8}, {0.8, 1.1}, {0.8, 1.4}, {0.6, 1.7}, {0.3, 1.8}, {0, 1.8}});
    return p;
}

void VaseStretch(double* z0, double* z1)
{
    double X[2], D[2];
    ProfileAt(VaseProfile(), 2, X, D);
    *z0 = X[1];
    ProfileAt(VaseProfile(), 4, X, D);
    *z1 = X[1];
}

namespace {

const unsigned kFlatShapes = 1u << kFlatSided | 1u << kSlotShape;
const unsigned kAllShapes = (1u << kShapeCount) - 1;

// The drawn profile of the shapes with a straight side along x = a (and
// along x = b when b != a): periodic where the clamped one has none.
Profile FlatDrawn(unsigned shapes, double a, double b, int* shape, bool* clamped)
{
    double y0, y1;
    Profile p = DrawnProfile(shapes, shape, clamped);
    if (!FlatSide(p, a, &y0, &y1) || !FlatSide(p, b, &y0, &y1)) {
        p = DrawnProfile(shapes, shape, clamped, true);
        *clamped = false;
    }
    return p;
}

// The prism of a drawn profile, its frame declared where the profile is
// periodic (a clamped one keeps no turn: its corner).
NK_SHELL* DrawnPrism(const Profile& p, int shape, bool clamped, double z0, double z1, const Pt& centre = {0, 0})
{
    return ProfilePrism(p, z0, z1, clamped ? 0 : ShapeFold(shape), true, centre);
}

// The boss: a cylinder along x from x = 0.5 + d to 1.5 + d on the flat side of
// the prism from z = 0 to 1, about the middle of its straight stretch, of
// radius a quarter of the stretch's length (at most 0.3).
struct Boss {
    Profile p;
    int shape;
    bool clamped;
    double yc, r;
};

Boss DrawBoss()
{
    Boss b;
    b.p = FlatDrawn(kFlatShapes, 0.5, 0.5, &b.shape, &b.clamped);
    double y0 = 0, y1 = 0;
    FlatSide(b.p, 0.5, &y0, &y1);
    b.yc = 0.5 * (y0 + y1);
    b.r = std::min(0.25 * (y1 - y0), 0.3);
    return b;
}

// The sleeve: the cylinder of radius 0.8 + d about the vase's axis over
// the part u0 .. u1 of its straight stretch (drawn).
void Sleeve(double* z0, double* z1)
{
    double s0, s1;
    VaseStretch(&s0, &s1);
    const double u0 = 0.1 + 0.3 * VariantDraw(3), u1 = 0.6 + 0.3 * VariantDraw(4);
    *z0 = s0 + u0 * (s1 - s0);
    *z1 = s0 + u1 * (s1 - s0);
}

// Flat sides shared: the slot's prism from z = 0 to 1, and a second one
// from z = 0.4 to 1.4 moved by (1 + d, ys): its short straight side (x =
// -0.5) on the first's long one (x = 0.5, |y| <= 0.52), both at d = 0 over
// a patch 0.5 by 0.6. Pressed by -d, their common part is the region of
// the two profiles in common times 0.6: the second's side within -d of the
// first's, where the first is whole along its straight stretch, and beyond
// its ends as far as each curve stays within -d of the line (drawn clamped
// at its corner, the short side runs on to y = 0.75; the curves leave the
// line slowly, as a cube).
struct Shared {
    Profile p;
    int shape;
    bool clamped;
    double ys;
};

Shared DrawShared()
{
    Shared s;
    s.p = FlatDrawn(1u << kSlotShape, 0.5, -0.5, &s.shape, &s.clamped);
    s.ys = 0.05 * (2 * VariantDraw(3) - 1);
    return s;
}

// The second prism's profile, the first's moved by (1 + d, ys).
Profile SharedSecond(const Shared& s, double d)
{
    const Pt move = {1 + d, s.ys};
    return Mapped(s.p, [&](const Pt& q) { return Pt{q[0] + move[0], q[1] + move[1]}; });
}

// The closing corner: a clamped profile's prism from z = 0 to 3 and a box
// 0.8 by 1.5 by 1.5 over the profile's first point, drawn: on the top face
// about it, under the bottom face about it, or on the top with its edge
// through it. The tools here are moved by the offset, their size kept.
struct Corner {
    Profile p;
    std::vector<Pt> rect;  // the box's foot, counter-clockwise
    int where;             // 0 top, 1 bottom, 2 top with an edge through the point
};

Corner DrawCorner()
{
    Corner c;
    int shape = 0;
    DrawnProfile(kAllShapes, &shape);
    c.p = ClampedProfile(ShapePoints(shape), DrawnStart((int)ShapePoints(shape).size()));
    c.where = std::min(2, (int)(3 * VariantDraw(3)));
    const Pt Q = c.p.cv[0];
    const double x0 = c.where == 2 ? Q[0] : Q[0] - 0.4;
    c.rect = {{x0, Q[1] - 0.75}, {x0 + 0.8, Q[1] - 0.75}, {x0 + 0.8, Q[1] + 0.75}, {x0, Q[1] + 0.75}};
    return c;
}

// The ring's profile: a shape of the set turned a quarter turn (its flat
// side on top), scaled by 0.4 and moved out to radius 1.3.
struct RingTop {
    Profile p;
    int shape;
    double top;
    bool flat;  // the top a straight stretch
};

RingTop DrawRingTop()
{
    RingTop r;
    bool clamped = false;
    const Profile drawn = DrawnProfile(kAllShapes, &r.shape, &clamped);
    r.p = Mapped(drawn, [](const Pt& q) { return Pt{1.3 - 0.4 * q[1], 0.4 * q[0]}; });
    r.top = Top(r.p);
    // Straight on top where four points in a row lie at the top height.
    r.flat = false;
    for (size_t k = 0; k + 3 < r.p.cv.size(); ++k) {
        bool on = true;
        for (size_t j = k; j < k + 4; ++j)
            on = on && std::fabs(r.p.cv[j][1] - r.top) <= 1e-12;
        r.flat = r.flat || on;
    }
    return r;
}

// The cylinder across: radius 0.3 along x about y = yc (drawn) + d at z =
// 0.5, through the prism from z = 0 to 1.
double AcrossY()
{
    return 0.7 * (2 * VariantDraw(3) - 1);
}

const Family kLying[] = {
    {"boss on a flat stretch of a spline side",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const Boss s = DrawBoss();
         *a = DrawnPrism(s.p, s.shape, s.clamped, 0, 1);
         const double P[3] = {0.5 + d, s.yc, 0.5}, Q[3] = {1.5 + d, s.yc, 0.5};
         *b = Cylinder(P, Q, s.r);
     },
     [](double d) {
         const Boss s = DrawBoss();
         const double disc = kPi * s.r * s.r;
         return Pressed(d, SignedArea(s.p), disc, disc * std::max(-d, 0.0), false);
     },
     0.3, nullptr},
    {"sleeve on a straight stretch of a turned profile",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         double z0, z1;
         Sleeve(&z0, &z1);
         *a = ProfileTurned(VaseProfile());
         *b = CylinderZ(0, 0, z0, z1, 0.8 + d);
     },
     [](double d) {
         double z0, z1;
         Sleeve(&z0, &z1);
         const double v = PolesVolume(VaseProfile()), r = 0.8 + d, cyl = kPi * r * r * (z1 - z0);
         const double i = kPi * std::min(0.64, r * r) * (z1 - z0);
         // Narrower, the cylinder lies within the vase: a cavity.
         return Want{{v + cyl - i, i, v - i}, d < 0};
     },
     1, nullptr},
    {"flat spline sides shared",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const Shared s = DrawShared();
         *a = DrawnPrism(s.p, s.shape, s.clamped, 0, 1);
         *b = DrawnPrism(SharedSecond(s, d), s.shape, s.clamped, 0.4, 1.4, {1 + d, s.ys});
     },
     [](double d) {
         const Shared s = DrawShared();
         const double v = SignedArea(s.p);
         return Pressed(d, v, v, d < 0 ? 0.6 * AreaInProfile(SharedSecond(s, d), s.p) : 0, false);
     },
     0.3, nullptr},
    {"box on a cap at a profile's closing corner",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const Corner c = DrawCorner();
         *a = ProfilePrism(c.p, 0, 3);
         const double x0 = c.rect[0][0], y0 = c.rect[0][1];
         *b = c.where == 1 ? Box(x0, y0, -1.5 - d, 0.8, 1.5, 1.5) : Box(x0, y0, 3 + d, 0.8, 1.5, 1.5);
     },
     [](double d) {
         const Corner c = DrawCorner();
         const double i = d < 0 ? -d * AreaInPolygon(c.p, c.rect) : 0;
         // A foot wholly beside the profile (an edge through a corner on a
         // straight side) leaves the box against the prism's side however
         // far it is pressed: the answers at contact.
         return Pressed(d < 0 && i <= 0 ? 0 : d, 3 * SignedArea(c.p), 0.8 * 1.5 * 1.5, i, false);
     },
     0.3, nullptr},
    {"ball on a turned profile's pole",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = ProfileTurned(VaseProfile());
         const double C[3] = {0, 0, VariantDraw(3) < 0.5 ? 2.3 + d : -0.5 - d};
         *b = Ball(C, 0.5);
     },
     [](double d) {
         const double zc = VariantDraw(3) < 0.5 ? 2.3 + d : -0.5 - d;
         const double i = d < 0 ? CommonVolume(TurnedProfile(VaseProfile(), 1, 0), TurnedBall(0.5, zc)) : 0;
         return Pressed(d, PolesVolume(VaseProfile()), 4 * kPi * 0.125 / 3, i, true);
     },
     0, nullptr},
    {"box on a ring's top circle",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const RingTop r = DrawRingTop();
         *a = ProfileTurned(r.p);
         *b = Box(-2.5, -2.5, r.top + d, 5, 5, 1);
     },
     [](double d) {
         const RingTop r = DrawRingTop();
         return Pressed(d, RingVolume(r.p), 25, d < 0 ? RingAbove(r.p, r.top + d) : 0, false);
     },
     0.01, nullptr},
    {"cylinder across a spline prism",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         int shape = 0;
         bool clamped = false;
         const Profile p = DrawnProfile(kAllShapes, &shape, &clamped);
         *a = DrawnPrism(p, shape, clamped, 0, 1);
         const double y = AcrossY() + d, P[3] = {-2, y, 0.5}, Q[3] = {2, y, 0.5};
         *b = Cylinder(P, Q, 0.3);
     },
     [](double d) {
         const Profile p = DrawnProfile(kAllShapes);
         const double v = SignedArea(p), cyl = kPi * 0.09 * 4, i = CrossCylinder(p, AcrossY() + d, 0.3);
         return Want{{v + cyl - i, i, v - i}, false};
     },
     0, nullptr},
};

}  // namespace

static_assert(sizeof kLying / sizeof kLying[0] == kLyingCount);

const Family& LyingFamily(int i)
{
    return kLying[i];
}

}  // namespace booltable
