// bool_families.cpp: the groups of the boolean tables' families.
#include "tests/support/bool_families.h"

namespace booltable {

// Ties each group's letter to its count and accessor, so a caller can reach every family by index
// below count. Rows without a fifth value keep wide false. With fewer rows than kGroupCount this
// still compiles, leaving null accessors at the end.
const FamilyGroup kFamilyGroups[kGroupCount] = {
    {'t', "touching", kTouchingCount, TouchingFamily},
    {'n', "near", kNearCount, NearFamily},
    {'h', "holes and ends", kHoleCount, HoleFamily},
    {'e', "edges in faces", kEdgeCount, EdgeFamily},
    {'r', "rings", kRingCount, RingFamily},
    {'g', "tangent", kTangentCount, TangentFamily},
    {'c', "tangent along circles", kCircleCount, CircleFamily},
    {'k', "rims on surfaces", kRimCount, RimFamily},
    {'x', "double points", kDoublePointCount, DoublePointFamily},
    {'f', "free-form", kFreeFormCount, FreeFormFamily},
    {'s', "spline faces lying on faces", kLyingCount, LyingFamily, true},
    {'p', "primitives on splines, every scale", kScaledCount, ScaledFamily, true},
    {'q', "chains", kChainCount, ChainFamily, true},
};

}  // namespace booltable
