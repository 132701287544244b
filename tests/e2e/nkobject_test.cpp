// The kernel-object class's commands typed into the program headless.
#include "support/support.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace nkobject_test {

TEST(NkObjectScript, DensityCheckingAndDebug)
{
    zktest::TempDir dir;
    int rc = -1;
    // The input ends without Exit, so the expected transcript stops at an open prompt and the
    // return code must still be 0. An empty line after cp accepts the density shown in angle
    // brackets, which is how the test reads back the value kept from an earlier cp.
    const std::string out =
        zktest::RunProgram("setcheck\nsetcheck\ncp\n3\ncp\n\nnkdebug\ncp\nthree\ncp\n\n", dir.path,
                           "", &rc);
    EXPECT_EQ(rc, 0);
    // Looked for in the raw output, since the replacement below would delete this message along
    // with the others of its form.
    EXPECT_EQ(out.find("InitNkObjectClass is not available yet"), std::string::npos) << out;
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    const std::string session = std::regex_replace(out, pending, "");
    // A word at the density prompt cancels and keeps the density.
    EXPECT_EQ(session,
              "Command: setcheck\n"
              "Checking is on\n"
              "Command: setcheck\n"
              "Checking is off\n"
              "Command: cp\n"
              "Constant parameter density <1>: 3\n"
              "Command: cp\n"
              "Constant parameter density <3>: \n"
              "Command: nkdebug\n"
              "Command: cp\n"
              "Constant parameter density <3>: three\n"
              "Can't use \"three\" here.\n"
              "Command: cp\n"
              "Constant parameter density <3>: \n"
              "Command: ");
}

}  // namespace nkobject_test
