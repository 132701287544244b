// Progress ticks: without a callback every poll goes on; with one, reports
// open and close under their owner and a nested begin closes the outer one.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kernel/nk.h"

namespace nk_tick_test {

namespace {
std::vector<std::pair<int, int>> calls;
int answer = 0;

int Record(int current, int total)
{
    calls.emplace_back(current, total);
    return answer;
}

// Closes a report left open (by an earlier test or this one): without a
// callback a begin closes it silently.
void close_open_report()
{
    nk_tick_callback(nullptr);
    nk_tick_begin(1, 1);
}

// Installs the recording callback for one test, with no report open, and
// removes it after.
struct WithCallback {
    WithCallback()
    {
        close_open_report();
        calls.clear();
        answer = 0;
        nk_tick_callback(Record);
    }
    ~WithCallback() { close_open_report(); }
};
}  // namespace

TEST(nk_tick, NoCallbackGoesOn)
{
    nk_tick_callback(nullptr);
    EXPECT_EQ(nk_tick_begin(6188, 12), 0);
    EXPECT_EQ(nk_tick(6188), 1);
    nk_tick_end(6188);
    EXPECT_EQ(nk_tick_begin(5, 0), 0);  // nothing is checked without one
}

TEST(nk_tick, ReportsUnderTheirOwner)
{
    WithCallback cb;
    EXPECT_EQ(nk_tick_begin(5, 0), -1);
    EXPECT_EQ(nk_tick_begin(0, 3), -1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(nk_tick_begin(600, 4), 0);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_EQ(nk_tick(123), 1);  // the owner of a poll is not checked
    answer = 1;
    EXPECT_EQ(nk_tick(600), 0);
    EXPECT_EQ(nk_tick(600), 0);
    answer = 0;
    EXPECT_EQ(nk_tick(600), 1);
    calls.clear();
    nk_tick_end(601);  // not the owner
    EXPECT_TRUE(calls.empty());
    nk_tick_end(600);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(nk_tick, NestedBeginClosesSilently)
{
    WithCallback cb;
    EXPECT_EQ(nk_tick_begin(2405, 3), 0);
    calls.clear();
    EXPECT_EQ(nk_tick_begin(601, 9), 0);  // closes 2405's report, no call
    EXPECT_TRUE(calls.empty());
    nk_tick_end(601);
    nk_tick_end(2405);
    EXPECT_TRUE(calls.empty());
    // Closed again: the next begin opens a report.
    EXPECT_EQ(nk_tick_begin(601, 9), 0);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 9}}));
}

}  // namespace nk_tick_test
