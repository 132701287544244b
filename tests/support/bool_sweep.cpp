// bool_sweep.cpp: the cases of the seeded sweep of the boolean operations
// (bool_sweep.h).
#include "tests/support/bool_sweep.h"

#include "tests/support/bool_families.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace booltable {

// Turns a seed and a case name into a repeatable boolean test. A name is parsed into indices and
// numbers, and the family's name and placement are hashed with the seed into separate random
// streams for the variant, the placing matrix and the solids' own turns. The variant draws go into
// state shared by the process, so they are set before the family's volumes are asked for or its
// solids built. RunCase then builds, places and judges, and the two Expect functions differ in the
// verdicts they accept.
const double kSweepScales[3] = {0.03, 1, 30};
const double kWideScales[5] = {0.01, 0.03, 1, 30, 100};
const double kSweepOffsets[7] = {0, 1e-3, -1e-3, 1e-6, -1e-6, 1e-9, -1e-9};
const char* const kSweepOps[3] = {"bu", "bi", "bd"};

namespace {

// splitmix64: a well-mixed 64-bit sequence from any start, the same on
// every machine.
uint64_t Mix(uint64_t x)
{
    // The added constant keeps a zero input from staying zero through the shifts and
    // multiplications below.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// FNV-1a of a name.
uint64_t Hash(const char* s)
{
    uint64_t h = 0xcbf29ce484222325ull;
    // The cast stops a signed char from extending its sign into the high bits, which would make
    // the hash differ between platforms.
    for (; *s; ++s)
        h = (h ^ (unsigned char)*s) * 0x100000001b3ull;
    return h;
}

// A double in [0, 1) from the top 53 bits.
double Unit(uint64_t x)
{
    // The divisor is 2^53, so the largest result is 1 - 2^-53 and 1 itself is never reached.
    return (double)(x >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace

const Family& SweepFamily(const SweepCase& c)
{
    return kFamilyGroups[c.group].family(c.family);
}

std::string SweepCaseName(const SweepCase& c)
{
    // Offsets by their power of ten; scales as written.
    char off[16];
    // Zero is printed apart because its logarithm is infinite. Otherwise the exponent alone is
    // kept: -1e-6 gives "-1e-6", but 2e-3 would give "+1e-3", so names round-trip just for powers
    // of ten.
    if (c.offset == 0)
        std::snprintf(off, sizeof off, "0");
    else
        std::snprintf(off, sizeof off, "%c1e%d", c.offset > 0 ? '+' : '-',
                      (int)std::lround(std::log10(std::fabs(c.offset))));
    char buf[96];
    std::snprintf(buf, sizeof buf, "%c%d:%g:%d:%s:%s", kFamilyGroups[c.group].letter, c.family,
                  c.scale, c.placement, off, kSweepOps[c.op]);
    return buf;
}

bool ParseSweepCase(const std::string& name, SweepCase* c)
{
    char letter = 0, op[8] = {};
    int family = -1, placement = -1, used = 0;
    double scale = 0, offset = 0;
    // %n is not counted among the six conversions; comparing it with the length rejects trailing
    // text.
    if (std::sscanf(name.c_str(), "%c%d:%lf:%d:%lf:%7s%n", &letter, &family, &scale, &placement,
                    &offset, op, &used) != 6 ||
        used != (int)name.size())
        return false;
    int group = -1, o = -1;
    for (int g = 0; g < kGroupCount; ++g)
        if (kFamilyGroups[g].letter == letter)
            group = g;
    for (int k = 0; k < 3; ++k)
        if (std::strcmp(op, kSweepOps[k]) == 0)
            o = k;
    // The group is tested before it indexes the table, and !(scale > 0) also rejects NaN. On
    // failure *c is left untouched.
    if (group < 0 || o < 0 || family < 0 || family >= kFamilyGroups[group].count || placement < 0 ||
        !(scale > 0) || !std::isfinite(offset) || std::fabs(offset) > 0.01)
        return false;
    *c = SweepCase{group, family, scale, placement, offset, o};
    return true;
}

void SweepMatrix(uint64_t seed, const Family& f, int k, double s, double M[16])
{
    uint64_t x = Mix(seed ^ Mix(Hash(f.name) + (uint64_t)k));
    double u[6];
    for (double& v : u) {
        x = Mix(x);
        v = Unit(x);
    }
    double R[9];
    UniformRotation(u, R);
    // The move grows with s, so a placement looks the same at every scale: a draw of 0.75 moves by
    // 1.5 s, which is 45 at scale 30.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            M[4 * i + j] = s * R[3 * i + j];
        M[4 * i + 3] = s * (6 * u[3 + i] - 3);
    }
    M[12] = M[13] = M[14] = 0;
    M[15] = 1;
}

void SweepOwnTurns(uint64_t seed, const Family& f, int k, OwnTurns* own)
{
    // Solids 0 and 1 are the two operands; later indices serve the tools of a family's chain.
    for (int i = 0; i < kOwnTurnSolids; ++i) {
        // A stream apart from SweepMatrix's for each solid.
        uint64_t x = Mix(seed ^ Mix(Hash(f.name) + (uint64_t)k) ^ Mix(0x6f776e7475726eull + (uint64_t)i));
        for (double& v : own->u[i]) {
            x = Mix(x);
            v = Unit(x);
        }
    }
}

void SetSweepVariant(uint64_t seed, const Family& f, int k)
{
    uint64_t x = Mix(seed ^ Mix(Hash(f.name) + (uint64_t)k) ^ Mix(0x76617269616e74ull));
    double u[kVariantDraws];
    for (double& v : u) {
        x = Mix(x);
        v = Unit(x);
    }
    SetVariantDraws(u);
}

Outcome RunSweepCase(uint64_t seed, const SweepCase& c)
{
    const Family& f = SweepFamily(c);
    SetSweepVariant(seed, f, c.placement);
    return RunSweepCase(seed, c, f.want(c.offset), f.want(0));
}

Outcome RunSweepCase(uint64_t seed, const SweepCase& c, const Want& w, const Want& exact)
{
    const Family& f = SweepFamily(c);
    // Set here too, since this overload can be called directly; repeating it gives the same draws.
    SetSweepVariant(seed, f, c.placement);
    double M[16];
    SweepMatrix(seed, f, c.placement, c.scale, M);
    OwnTurns own;
    SweepOwnTurns(seed, f, c.placement, &own);
    return RunCase(f, w, exact, c.offset, c.op, c.scale, M, c.own ? &own : nullptr);
}

namespace {

// Runs each case named, the kernel checking every result, and expects a
// verdict that right takes.
void ExpectVerdicts(uint64_t seed, const std::vector<std::string>& names, bool own, bool (*right)(int))
{
    const int was = nk_q_check_on();
    nk_check_on();
    for (const std::string& name : names) {
        SweepCase c;
        ASSERT_TRUE(ParseSweepCase(name, &c)) << name;
        // Parsing resets own to false, so it is set afterwards.
        c.own = own;
        const Family& f = SweepFamily(c);
        const Outcome o = RunSweepCase(seed, c);
        EXPECT_TRUE(right(o.verdict)) << name << (own ? "" : " (no own turns)") << " (" << f.name << "): verdict "
                                      << o.verdict << ", code " << o.code << ", volume " << o.volume << " for "
                                      << o.want << ", check " << o.check;
    }
    if (!was)
        nk_check_off();
}

}  // namespace

void ExpectRightSolids(uint64_t seed, const std::vector<std::string>& names, bool own)
{
    ExpectVerdicts(seed, names, own, [](int v) { return v == kRightSolid; });
}

void ExpectRightAnswers(uint64_t seed, const std::vector<std::string>& names, bool own)
{
    ExpectVerdicts(seed, names, own, [](int v) { return v == kRightSolid || v == kRightRefusal; });
}

}  // namespace booltable
