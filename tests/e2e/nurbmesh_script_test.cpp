// The meshing option commands typed into the program: MeshOptions asks its
// six questions with the kept values as defaults, ClearMesh answers quietly.
#include "support/support.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace nurbmesh_script_test {

using zktest::RunProgram;
using zktest::TempDir;

// Drops each "is not available yet" notice, newline included, so that the exact comparison does
// not depend on which names print one. The pattern is static and so built once.
static std::string Session(const std::string& out)
{
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    return std::regex_replace(out, pending, "");
}

TEST(MeshOptionsScript, SixQuestionsKeepTheirAnswers)
{
    TempDir dir;
    int rc = -1;
    // An empty line keeps the default: the first pass changes three values, to 30, 100 and 1, and
    // the second gives six empty lines so that its prompts show them in the brackets. One empty
    // line too few would feed ClearMesh to a question as its answer.
    const std::string out = RunProgram("MeshOptions\n30\n\n100\n\n1\n\n"
                                       "MeshOptions\n\n\n\n\n\n\n"
                                       "ClearMesh\n",
                                       dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    // The whole transcript is compared, so any output from ClearMesh would fail here too.
    EXPECT_EQ(Session(out), "Command: MeshOptions\n"
                            "Max allowable angle <15>: 30\n"
                            "Max aspect ratio <4>: \n"
                            "Min triangles <0>: 100\n"
                            "Max triangles <0>: \n"
                            "Uniform Size? (1 or 0) <0>: 1\n"
                            "Regular Grid? (1 or 0) <0>: \n"
                            "Command: MeshOptions\n"
                            "Max allowable angle <30>: \n"
                            "Max aspect ratio <4>: \n"
                            "Min triangles <100>: \n"
                            "Max triangles <0>: \n"
                            "Uniform Size? (1 or 0) <1>: \n"
                            "Regular Grid? (1 or 0) <0>: \n"
                            "Command: ClearMesh\n"
                            "Command: ");
}

}  // namespace nurbmesh_script_test
