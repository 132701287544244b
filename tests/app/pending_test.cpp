// The placeholder report names the routine that is missing.
#include "app/app.h"

#include <gtest/gtest.h>

namespace pending_test {

TEST(Pending, ReportsName) {
    testing::internal::CaptureStdout();
    ZK_PENDING("nk_example");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "nk_example is not available yet\n");
}

}  // namespace pending_test
