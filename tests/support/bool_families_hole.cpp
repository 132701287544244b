// bool_families_hole.cpp: a plate with a hole drilled through it and a
// solid whose face crosses the hole's wall along a whole circle, and solids
// standing on a cylinder's end with their base disk on its cap.
#include "tests/support/bool_families.h"

#include "gi/gi.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace booltable {

namespace {

// The plate [0,2]^3 with a hole of radius 0.3 drilled through it along the
// vertical through (x, 1).
NK_SHELL* Plate(double x)
{
    NK_SHELL* box = Box(0, 0, 0, 2, 2, 2);
    NK_SHELL* drill = CylinderZ(x, 1, -1, 3, 0.3);
    void* r = nullptr;
    if (box && drill && GI_ShellDifference(box, drill, &r) != 0 && r)
        nk_free(&r);
    nk_free((void**)&box);
    nk_free((void**)&drill);
    return r && nk_ob_rec(r) == NK_SHELL_ID ? (NK_SHELL*)r : nullptr;
}

const double kHole = 0.09 * kPi;      // the hole's section
const double kPlate = 8 - 2 * kHole;  // the plate's volume

// The frustum of height h between radii R and r.
double Frustum(double h, double R, double r)
{
    return kPi * h * (R * R + R * r + r * r) / 3;
}

// The volumes for a solid of volume b whose part in the plate is o.
Want InPlate(double b, double o)
{
    return Want{{kPlate + b - o, o, kPlate - o}, false};
}

// The volumes for a solid of volume b standing on the plate (or a
// cylinder's end) of volume a at d (apart for d > 0), pressed in by -d
// over the section s below it.
Want Standing(double a, double b, double d, double s)
{
    const double o = d < 0 ? -d * s : 0;
    return Want{{d > 0 ? kNone : a + b - o, d >= 0 ? kNone : o, a - o}, false};
}

const Family kHoles[] = {
    // The case: the box [0.5,1.5]^2 x [1.9 + d, 3] over the hole,
    // its bottom crossing the hole's wall along a whole circle.
    {"box across a hole's top",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(1);
         *b = Box(0.5, 0.5, 1.9 + d, 1, 1, 1.1 - d);
     },
     [](double d) { return InPlate(1.1 - d, (0.1 - d) * (1 - kHole)); }, 0, nullptr},
    // The same with the coaxial cylinder of radius 0.5.
    {"cylinder across a hole's top",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(1);
         *b = CylinderZ(1, 1, 1.9 + d, 3, 0.5);
     },
     [](double d) { return InPlate(kPi * 0.25 * (1.1 - d), (0.1 - d) * (kPi * 0.25 - kHole)); }, 0, nullptr},
    // The hole moved to x = 0.6: the box's side x = 0.5 cuts its wall too,
    // the hole's section in the box less the segment beyond that side.
    {"box across a hole's top and wall",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(0.6);
         *b = Box(0.5, 0.5, 1.9 + d, 1, 1, 1.1 - d);
     },
     [](double d) { return InPlate(1.1 - d, (0.1 - d) * (1 - kHole + Segment(0.3, 0.2))); }, 0, nullptr},
    // The box [0.5,1.5]^2 x [-1, 0.1 + d] covering the hole from below.
    {"box covering a hole from below",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(1);
         *b = Box(0.5, 0.5, -1, 1, 1, 1.1 + d);
     },
     [](double d) { return InPlate(1.1 + d, (0.1 + d) * (1 - kHole)); }, 0, nullptr},
    // The box [0.5,1.5]^2 x [0.5 + d, 1.5 + d] inside the plate across the
    // hole: the union plugs the hole, the difference leaves a chamber open
    // to it.
    {"box across a hole inside the plate",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(1);
         *b = Box(0.5, 0.5, 0.5 + d, 1, 1, 1);
     },
     [](double) { return InPlate(1, 1 - kHole); }, 0, nullptr},
    // The ball of radius 0.5 at (1, 1, 2 + d): over each circle of radius
    // p < 0.3 about the axis it reaches sqrt(0.25 - p^2) - d below the top.
    {"ball over a hole",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double C[3] = {1, 1, 2 + d};
         *a = Plate(1);
         *b = Ball(C, 0.5);
     },
     [](double d) {
         const double in = Simpson(
             [d](double p) { return 2 * kPi * p * std::max(0.0, std::sqrt(0.25 - p * p) - d); }, 0, 0.3,
             2000);
         return InPlate(kPi / 6, Cap(0.5, 0.5 - d) - in);
     },
     // The curves where the ball meets the plate are traced to the
     // tolerance: a small model's volume is off by it over a thin band.
     0.01, nullptr},
    // The box [0.5,1.5]^2 x [2 + d, 3 + d] standing on the plate over the
    // hole: its bottom lies on the top face round the hole's opening.
    {"box standing over a hole",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(1);
         *b = Box(0.5, 0.5, 2 + d, 1, 1, 1);
     },
     [](double d) { return Standing(kPlate, 1, d, 1 - kHole); }, 1 - kHole, nullptr},
    // The coaxial cylinder of radius 0.5 standing on the plate.
    {"cylinder standing over a hole",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = Plate(1);
         *b = CylinderZ(1, 1, 2 + d, 3 + d, 0.5);
     },
     [](double d) { return Standing(kPlate, kPi * 0.25, d, kPi * 0.25 - kHole); }, kPi * 0.25 - kHole, nullptr},
    // The cylinder of radius 1 from z = 0 to 1 and the cone of base radius 1
    // from z = 1 + d to its apex 1 higher: the base disk on the top cap.
    {"cone standing on a cylinder's end",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, 1 + d}, Q[3] = {0, 0, 2 + d};
         *a = CylinderZ(0, 0, 0, 1, 1);
         *b = Cone(P, Q, 1, 0);
     },
     [](double d) {
         const double o = d < 0 ? Frustum(-d, 1, 1 + d) : 0;
         return Want{{d > 0 ? kNone : 4 * kPi / 3 - o, d >= 0 ? kNone : o, kPi - o}, false};
     },
     kPi, nullptr},
    // The cone of base radius 1 + d on the cap: its base circle on the
    // cap's, or a hair outside or inside it.
    {"cone of about the cap's radius on a cylinder's end",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, 1}, Q[3] = {0, 0, 2};
         *a = CylinderZ(0, 0, 0, 1, 1);
         *b = Cone(P, Q, 1 + d, 0);
     },
     [](double d) { return Want{{kPi + kPi * (1 + d) * (1 + d) / 3, kNone, kPi}, false}; }, kPi, nullptr},
    // Cones of base radius 0.9 and 1.1.
    {"smaller cone standing on a cylinder's end",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, 1 + d}, Q[3] = {0, 0, 2 + d};
         *a = CylinderZ(0, 0, 0, 1, 1);
         *b = Cone(P, Q, 0.9, 0);
     },
     [](double d) {
         const double o = d < 0 ? Frustum(-d, 0.9, 0.9 * (1 + d)) : 0;
         return Want{{d > 0 ? kNone : kPi * 1.27 - o, d >= 0 ? kNone : o, kPi - o}, false};
     },
     kPi * 0.81, nullptr},
    {"larger cone standing on a cylinder's end",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         const double P[3] = {0, 0, 1 + d}, Q[3] = {0, 0, 2 + d};
         *a = CylinderZ(0, 0, 0, 1, 1);
         *b = Cone(P, Q, 1.1, 0);
     },
     [](double d) {
         // Pressed in, the cone is wider than the cap only where its radius
         // 1.1 (2 + d - z) exceeds 1.
         const double o = d < 0 ? Simpson(
                                      [d](double z) {
                                          const double r = std::min(1.0, 1.1 * (2 + d - z));
                                          return kPi * r * r;
                                      },
                                      1 + d, 1, 2000)
                                : 0;
         return Want{{d > 0 ? kNone : kPi * (1 + 1.21 / 3) - o, d >= 0 ? kNone : o, kPi - o}, false};
     },
     kPi, nullptr},
    // The cylinder of radius 1 from z = 1 + d to 2 + d.
    {"cylinder standing on a cylinder's end",
     [](double d, NK_SHELL** a, NK_SHELL** b) {
         *a = CylinderZ(0, 0, 0, 1, 1);
         *b = CylinderZ(0, 0, 1 + d, 2 + d, 1);
     },
     [](double d) { return Standing(kPi, kPi, d, kPi); }, kPi, nullptr},
};

}  // namespace

static_assert(sizeof kHoles / sizeof kHoles[0] == kHoleCount);

const Family& HoleFamily(int i)
{
    return kHoles[i];
}

}  // namespace booltable
