// The command fuzzer's short run: sequences of actions from fixed seeds
// played through the whole program (tests/support/command_driver.h); each
// must come back to the command prompt with a model that passes its check
// and that undoing every command restores.
#include "support/command_driver.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace command_fuzz_test {

// ZK_DRIVE_SEED, ZK_DRIVE_FIRST and ZK_DRIVE_SEQUENCES run other and longer
// series by hand (a sequence's bytes depend on the seed and its number only).
TEST(CommandFuzz, SequencesFromFixedSeeds)
{
    zktest::TempDir dir;
    ASSERT_TRUE(zkdrive::Start(dir.path.c_str()));
    const char* seed = getenv("ZK_DRIVE_SEED");
    const char* first = getenv("ZK_DRIVE_FIRST");
    const char* count = getenv("ZK_DRIVE_SEQUENCES");
    const unsigned base = seed ? (unsigned)atol(seed) : 108u;
    const int from = first ? atoi(first) : 0, sequences = count ? atoi(count) : 80;
    for (int sequence = from; sequence < from + sequences; sequence++) {
        std::mt19937 random(base * 100003u + (unsigned)sequence);
        std::vector<uint8_t> bytes(60 + random() % 60);
        for (uint8_t& b : bytes) b = (uint8_t)random();
        EXPECT_EQ(zkdrive::RunSequence(bytes.data(), bytes.size()), "") << "sequence " << sequence;
    }
    zkdrive::Stop();
}

}  // namespace command_fuzz_test
