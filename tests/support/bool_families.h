// bool_families.h: the families of the boolean tables (bool_table.h) in
// groups, so that the tables and the sweep program (tools/bool_sweep.cpp)
// run the same definitions: solids touching or nearly touching, equal
// solids and near contacts, holes and cylinder ends, edges and corners in
// faces, rings and a small plate, and tangent contacts along circles and at
// points.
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

// The square prism from z0 to z1 with its corners at (1, 1) + r (0, -1),
// (1, 0), (0, 1), (-1, 0), and the volumes for the prism of half-diagonal
// 1 + d from z0 to 1 in [0,2]^3.
NK_SHELL* Diamond(double r, double z0, double z1);
Want DiamondWant(double z0, double d);

// The groups, each named by a letter in the sweep's case names.
struct FamilyGroup {
    char letter;
    const char* name;
    int count;
    const Family& (*family)(int i);
};
const int kGroupCount = 6;
extern const FamilyGroup kFamilyGroups[kGroupCount];

}  // namespace booltable
