// bool_sweep.h: the seeded sweep of the boolean commands' shell operations
// over the tables' families (bool_families.h): each family turned and moved
// at random from a seed, at several scales and offsets from the exact
// contact, each operation judged by RunCase (bool_table.h). A case is named
// so that it can be run again alone: "g0:30:7:+1e-6:bd" is family 0 of the
// group lettered g, scale 30, placement 7, offset 1e-6 of the size, the
// difference.
#pragma once
#include "tests/support/bool_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace booltable {

extern const double kSweepScales[3];   // 0.03, 1, 30
// The scales of the groups that are swept wider (FamilyGroup::wide).
extern const double kWideScales[5];    // 0.01, 0.03, 1, 30, 100
extern const double kSweepOffsets[7];  // 0, +-1e-3, +-1e-6, +-1e-9
extern const char* const kSweepOps[3]; // "bu", "bi", "bd"

struct SweepCase {
    int group;      // index into kFamilyGroups
    int family;     // index in the group
    double scale;
    int placement;  // 0, 1, ...: the random turn and move drawn for it
    double offset;  // the offset from the exact contact as a part of the size
    int op;         // 0 union, 1 intersection, 2 difference
    // Each solid turned first about its own frame (bool_table.h's Frame) by
    // a turn drawn for it (SweepOwnTurns). Not part of the name: the sweep
    // turns them unless told not to (bool_sweep --no-own-turns).
    bool own = false;
};

const Family& SweepFamily(const SweepCase& c);
std::string SweepCaseName(const SweepCase& c);
// False when the name is not a case of the sweep's groups.
bool ParseSweepCase(const std::string& name, SweepCase* c);

// The 4 x 4 row-major matrix of placement k of f at scale s for the seed:
// scaled by s about the origin, turned by a rotation drawn uniformly, moved
// by up to 3 s along each axis. The draw depends on the seed, the family's
// name and k alone: the same placement at every scale, offset and
// operation, whatever else the sweep runs.
void SweepMatrix(uint64_t seed, const Family& f, int k, double s, double M[16]);

// The draws of the own turns of f's solids at placement k for the seed
// (bool_table.h's OwnTurnMatrix): like SweepMatrix's, they depend on the
// seed, the family's name, k and the solid alone.
void SweepOwnTurns(uint64_t seed, const Family& f, int k, OwnTurns* own);

// Sets the draws of f's variant at placement k for the seed
// (SetVariantDraws), likewise.
void SetSweepVariant(uint64_t seed, const Family& f, int k);

// Runs case c: f's variant drawn, f built at the offset, placed, the
// operation judged against the family's volumes.
Outcome RunSweepCase(uint64_t seed, const SweepCase& c);
// The same with the family's volumes w at the offset and exact at 0 given
// (unscaled), worked out beforehand for a family that draws no variant.
Outcome RunSweepCase(uint64_t seed, const SweepCase& c, const Want& w, const Want& exact);

// Runs each case named as the sweep prints it, with the kernel checking
// every result, and expects the right solid of each (a test's failure
// names the case); own: with the solids' own turns.
void ExpectRightSolids(uint64_t seed, const std::vector<std::string>& names, bool own = false);
// The same, a refusal also taken where the sweep takes it as right (the
// exact position's answer is none).
void ExpectRightAnswers(uint64_t seed, const std::vector<std::string>& names, bool own = false);

}  // namespace booltable
