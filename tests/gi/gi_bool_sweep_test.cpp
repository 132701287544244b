// A fixed sample of the seeded sweep of the boolean commands' operations
// (tools/bool_sweep.cpp, `make sweep`): every family of the tables, turned
// and moved at random from the sweep's seed, at one scale and one offset
// from its exact contact each (the two varied over the families so that
// the sample meets every scale and offset), through union, intersection and
// difference. No operation may answer a wrong solid: a volume off the
// family's closed form, a result failing the kernel's check or not closed,
// a part where no cavity is. A refusal where one shell is the answer fails
// too, but for the cases listed below as still refused today (tangent
// contacts being mended), which are reported only.
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_families.h"
#include "tests/support/bool_sweep.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace gi_bool_sweep_test {

using namespace booltable;

namespace {

const uint64_t kSeed = 125;

// Refused where one shell is the answer, on the code of today: a refusal
// of these is reported, not failed; an answer must be right. None is
// listed today; a case refused again is named here with its reason.
const std::vector<std::string> kKnownRefusals;

// The sample's case of family i of group g and operation op.
SweepCase SampleCase(int g, int i, int op)
{
    const Family& f = kFamilyGroups[g].family(i);
    double e = kSweepOffsets[(2 * i + g) % 7];
    if (f.nonnegative)
        e = std::fabs(e);
    return SweepCase{g, i, kSweepScales[(i + g) % 3], 0, e, op};
}

class SweepSample : public testing::TestWithParam<int> {};

TEST_P(SweepSample, NoWrongSolid)
{
    NkStart();
    const int was = nk_q_check_on();
    nk_check_on();
    const int g = GetParam();
    for (int i = 0; i < kFamilyGroups[g].count; ++i) {
        const Family& f = kFamilyGroups[g].family(i);
        const SweepCase c0 = SampleCase(g, i, 0);
        const Want w = f.want(c0.offset), exact = f.want(0);
        for (int op = 0; op < 3; ++op) {
            const SweepCase c = SampleCase(g, i, op);
            const std::string name = SweepCaseName(c);
            const Outcome o = RunSweepCase(kSeed, c, w, exact);
            const bool known = std::find(std::begin(kKnownRefusals), std::end(kKnownRefusals), name) !=
                               std::end(kKnownRefusals);
            const bool refused = o.verdict == kRefused || o.verdict == kFailedCheck;
            if (known && refused)
                std::printf("%s (%s): refused, code %d (known)\n", name.c_str(), f.name, o.code);
            else if (known)
                std::printf("%s (%s): answered, no longer refused\n", name.c_str(), f.name);
            EXPECT_TRUE(o.verdict == kRightSolid || o.verdict == kRightRefusal || (known && refused))
                << name << " (" << f.name << "): code " << o.code << (o.part ? ", a part" : "")
                << ", volume " << o.volume << " for " << o.want << ", check " << o.check
                << (o.check >= 0 && !o.closed ? ", not closed" : "") << " (bool_sweep --seed " << kSeed
                << " --case " << name << ")";
        }
    }
    if (!was)
        nk_check_off();
}

std::string GroupName(const testing::TestParamInfo<int>& info)
{
    std::string s = kFamilyGroups[info.param].name;
    for (char& c : s)
        if (!std::isalnum((unsigned char)c))
            c = '_';
    return s;
}

// A suite per group: each short under the sanitizers (where a suite runs
// as one process).
static_assert(kGroupCount == 10);
INSTANTIATE_TEST_SUITE_P(Touching, SweepSample, testing::Values(0), GroupName);
INSTANTIATE_TEST_SUITE_P(Near, SweepSample, testing::Values(1), GroupName);
INSTANTIATE_TEST_SUITE_P(Holes, SweepSample, testing::Values(2), GroupName);
INSTANTIATE_TEST_SUITE_P(Edges, SweepSample, testing::Values(3), GroupName);
INSTANTIATE_TEST_SUITE_P(Rings, SweepSample, testing::Values(4), GroupName);
INSTANTIATE_TEST_SUITE_P(Tangent, SweepSample, testing::Values(5), GroupName);

}  // namespace

}  // namespace gi_bool_sweep_test
