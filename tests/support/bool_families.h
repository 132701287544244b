// bool_families.h: the families of the boolean tables (bool_table.h) in
// groups, so that the tables and the sweep program (tools/bool_sweep.cpp)
// run the same definitions: solids touching or nearly touching, equal
// solids and near contacts, holes and cylinder ends, edges and corners in
// faces, rings and a small plate, tangent contacts along circles and at
// points, edge circles on surfaces, double points, and spline solids.
#pragma once
#include "tests/support/bool_table.h"

namespace booltable {

// Family i (0 .. count - 1) of each group.
const int kTouchingCount = 26;
const Family& TouchingFamily(int i);
const int kNearCount = 14;
const Family& NearFamily(int i);
const int kHoleCount = 13;
const Family& HoleFamily(int i);
// The prism in a box clear of its floor and standing on it, the prism
// through a box square and at 70 degrees, a box side through a cylinder's
// seam, a box edge along a cylinder's ruling, a cube in a ball.
const int kEdgeCount = 7;
const Family& EdgeFamily(int i);
// A thin box on a small cube, coaxial tori, stacked tori, a ring in a ring.
const int kRingCount = 4;
const Family& RingFamily(int i);
// A box face by a torus's inner equator, the capsule, a cylinder's end
// circle on a ball, cones apex to apex, a cylinder through a torus's hole.
const int kTangentCount = 5;
const Family& TangentFamily(int i);

// Surfaces tangent along a circle: tori side by side, a cylinder through a
// torus's tube, balls in and on a torus, a cone over a torus, a ball inside
// a cone, the capsule along a slanted axis.
const int kCircleCount = 7;
const Family& CircleFamily(int i);
// A cylinder's rim circle on a cone, on a ball from inside, on a torus.
const int kRimCount = 3;
const Family& RimFamily(int i);
// A thin cylinder touching a thick one from inside at one point, the axes
// at 90, 60 and 30 degrees: crossing curves with a double point.
const int kDoublePointCount = 3;
const Family& DoublePointFamily(int i);
// Solids of spline profiles: prisms of a star-like profile and of a wavy
// one (less deeply concave), each with a box on its top, a box through its
// foot and a second prism stacked on it; a revolved profile halved by a
// box.
const int kFreeFormCount = 7;
const Family& FreeFormFamily(int i);

// The prism from z0 to z1 of the four-pointed star (a closed uniform
// cubic spline round eight points at radius 1 and 0.4 by turns, the first
// on the x axis), the star's area, and the ys where the line x crosses
// the star turned by the angle turn about z, ascending (the inside lies
// between the first and second, the third and fourth, ...): their count.
NK_SHELL* FourStarPrism(double z0, double z1);
double FourStarArea();
const int kMaxCrossings = 16;
int FourStarCrossings(double x, double turn, double y[kMaxCrossings]);

// Spline faces lying on other faces: a boss on a flat stretch of a spline
// side, a sleeve on a straight stretch of a turned profile, flat spline
// sides shared, a box on a cap at a profile's closing corner, a ball on a
// turned profile's pole, a box on a ring's top circle, a cylinder across a
// spline prism; the profiles drawn for each placement.
const int kLyingCount = 7;
const Family& LyingFamily(int i);
// Small primitives against spline prisms and turned profiles shifted
// along their axis, swept at every scale.
const int kScaledCount = 4;
const Family& ScaledFamily(int i);
// Chains of booleans of spline and primitive solids, each taking the last
// result, the last one judged at the offsets.
const int kChainCount = 3;
const Family& ChainFamily(int i);

// The volumes of the capsule: the cylinder of radius 1 and length L, and
// the ball of radius 1 + d about its end.
Want CapsuleWant(double L, double d);

// The square prism from z0 to z1 with its corners at (1, 1) + r (0, -1),
// (1, 0), (0, 1), (-1, 0), and the volumes for the prism of half-diagonal
// 1 + d from z0 to 1 in [0,2]^3.
NK_SHELL* Diamond(double r, double z0, double z1);
Want DiamondWant(double z0, double d);

// The groups, each named by a letter in the sweep's case names.
// A group swept wide runs at the wide scales (bool_sweep.h) and stops a
// case after 30 s of processor time, unless the sweep is told otherwise.
struct FamilyGroup {
    char letter;
    const char* name;
    int count;
    const Family& (*family)(int i);
    bool wide = false;
};
const int kGroupCount = 13;
extern const FamilyGroup kFamilyGroups[kGroupCount];

}  // namespace booltable
