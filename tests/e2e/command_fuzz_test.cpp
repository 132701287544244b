// The command fuzzer's short run: sequences of actions from fixed seeds
// played through the whole program (tests/support/command_driver.h); each
// must come back to the command prompt with a model that passes its check
// and that undoing every command restores. The run changes settings that
// last for the process (snaps, ortho, the commands' remembered values), so
// it plays in a process of its own.
#include "support/command_driver.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace command_fuzz_test {

namespace {

// Plays the sequences from..from + sequences - 1 and leaves the process:
// code 0 when every sequence came through, else 1 after writing what went
// wrong on standard error. ZK_DRIVE_SEED, ZK_DRIVE_FIRST and
// ZK_DRIVE_SEQUENCES play other and longer series by hand (a sequence's
// bytes depend on the seed and its number only).
void PlaySeries(const std::string& folder, int from = 0, int sequences = 80)
{
    if (!zkdrive::Start(folder.c_str())) {
        fprintf(stderr, "the program did not start\n");
        exit(2);
    }
    const char* seed = getenv("ZK_DRIVE_SEED");
    const char* first = getenv("ZK_DRIVE_FIRST");
    const char* count = getenv("ZK_DRIVE_SEQUENCES");
    const unsigned base = seed ? (unsigned)atol(seed) : 108u;
    if (first) from = atoi(first);
    if (count) sequences = atoi(count);
    int faults = 0;
    for (int sequence = from; sequence < from + sequences; sequence++) {
        std::mt19937 random(base * 100003u + (unsigned)sequence);
        std::vector<uint8_t> bytes(60 + random() % 60);
        for (uint8_t& b : bytes) b = (uint8_t)random();
        const std::string fault = zkdrive::RunSequence(bytes.data(), bytes.size());
        if (!fault.empty()) {
            fprintf(stderr, "sequence %d: %s\n", sequence, fault.c_str());
            faults++;
        }
    }
    zkdrive::Stop();
    exit(faults ? 1 : 0);
}

}  // namespace

// The 80 sequences of seed 108 in two processes of 40 (each half a test of
// ctest of its own, tests/split_suites.txt): under the sanitizers the whole
// series took 20 to 30 s in one.
TEST(CommandFuzz, SequencesFromFixedSeeds)
{
    zktest::TempDir dir;
    // A series asked for by hand plays here, its faults shown as they come.
    if (getenv("ZK_DRIVE_SEQUENCES")) PlaySeries(dir.path);
    EXPECT_EXIT(PlaySeries(dir.path, 0, 40), testing::ExitedWithCode(0), "");
}

TEST(CommandFuzz, SequencesFromFixedSeedsSecondHalf)
{
    if (getenv("ZK_DRIVE_SEQUENCES")) GTEST_SKIP() << "the series asked for plays in the first test";
    zktest::TempDir dir;
    EXPECT_EXIT(PlaySeries(dir.path, 40, 40), testing::ExitedWithCode(0), "");
}

}  // namespace command_fuzz_test
