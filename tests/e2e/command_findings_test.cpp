// Sessions the command fuzzer found leaving a model that fails its own
// check, typed again as a person would: after each, every kernel object of
// the model passes its check.
#include "app/app.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "support/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace command_findings_test {

namespace {

using zktest::ClickAt;
using zktest::In;
using zktest::Step;
using zktest::T;

// The classes of the kernel objects of the model and of those that fail
// their check, taken at the end of a session.
struct Model {
    std::vector<std::string> objects, failing;
} Seen;

std::string ClassName(void* ob)
{
    const char* name = nk_class_name(nk_ob_rec(ob));
    return name ? name : "?";
}

void LookAtModel(void*)
{
    Seen = Model();
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (!ob) continue;
        Seen.objects.push_back(ClassName(ob));
        if (GI_CheckObject(ob) != 0) Seen.failing.push_back(ClassName(ob));
    }
    DocumentModified = 0;
}

// Plays the session and looks at the model it leaves; the output.
std::string Play(std::vector<Step> steps)
{
    steps.push_back(In(LookAtModel));
    return zktest::PlayScript(steps);
}

}  // namespace

// A curve extruded to a point on itself is refused: the cone would shrink
// a line of its surface to the point, inside the face (the end of one piece
// of a sphere's edge) or next to its apex side (a circle's own end). A
// circle to a point off it makes a surface that passes the check.
TEST(CommandFindings, ExtrudeCrvToPtToAPointOfTheCurve)
{
    const std::string refused = "The point is on the curve: choose a point off it.\n";
    std::string out = Play({T("Sphere"), T("-6,-6,0"), T("1.5"), T("ExtrudeCrvToPt"),
                            ClickAt("Perspective", -6, -4.5, 0), T("end"),
                            ClickAt("Perspective", -6, -4.5, 0)});
    EXPECT_NE(out.find(refused), std::string::npos) << out;
    EXPECT_EQ(Seen.objects, std::vector<std::string>{"NK_SHELL"}) << out;
    EXPECT_TRUE(Seen.failing.empty()) << out;
    out = Play({T("Circle"), T("0,0,0"), T("2"), T("ExtrudeCrvToPt"), ClickAt("Top", 0, 2, 0), T("end"),
                ClickAt("Top", 0, 2, 0), T("ExtrudeCrvToPt"), ClickAt("Top", 0, -2, 0), T("0,0,3")});
    EXPECT_NE(out.find(refused), std::string::npos) << out;
    EXPECT_EQ(Seen.objects.size(), 2u) << out;
    EXPECT_TRUE(Seen.failing.empty()) << out;
}

// A tube whose inner radius or wall is next to nothing would shrink a wall
// onto the axis or onto the other wall: it is refused and said so.
TEST(CommandFindings, TubeOfATinyRadiusOrWall)
{
    const std::string out = Play({T("Tube"), T("0,0,0"), T("1"), T("1e-9"), T("0,0,2"), T("Tube"),
                                  T("5,0,0"), T("1"), T("1.000000001"), T("5,0,2"), T("Tube"),
                                  T("9,0,0"), T("1"), T("0.5"), T("9,0,2")});
    size_t refused = 0;
    for (size_t at = 0; (at = out.find("Unable to create a tube with those radii.\n", at)) != std::string::npos; at++)
        refused++;
    EXPECT_EQ(refused, 2u) << out;
    EXPECT_EQ(Seen.objects, std::vector<std::string>{"NK_SHELL"}) << out;
    EXPECT_TRUE(Seen.failing.empty()) << out;
}

// A face swept along a direction that one of its edges runs along where
// the edge's pieces meet (a sphere's seam is vertical at the equator) would
// give a side face with no normal there: no solid, and said so.
TEST(CommandFindings, ExtrudeASphereFaceAlongItsSeam)
{
    const std::string out = Play({T("Sphere"), T("-6,-6,0"), T("1.5"), T("Extrude"), ClickAt("Top", -6, -6, 0),
                                  T("0,0,0"), T("7")});
    EXPECT_NE(out.find("Unable to extrude the face along that direction.\n"), std::string::npos) << out;
    EXPECT_EQ(Seen.objects, std::vector<std::string>{"NK_SHELL"}) << out;
    EXPECT_TRUE(Seen.failing.empty()) << out;
}

// An offset through a point far inside a bend of the curve (an edge of a
// sphere offset through a point some 9 away) folds back on itself: its
// pieces meet at the corners rather than run through them, and the curve
// passes its check.
TEST(CommandFindings, OffsetFoldingBack)
{
    const std::string out = Play({T("Sphere"), T("-6,-6,0"), T("1.5"), T("Offset"), T(""),
                                  ClickAt("Perspective", -6, -4.5, 0), ClickAt("Front", 3, -3, 0), T("")});
    EXPECT_EQ(Seen.objects, (std::vector<std::string>{"NK_CURVE", "NK_SHELL"})) << out;
    EXPECT_TRUE(Seen.failing.empty()) << out;
}

// A sphere's shell offset by 7: the offset faces' seams do not meet
// soundly when joined, and the faces are added on their own instead of a
// joined shell that fails its check.
TEST(CommandFindings, OffsetShellJoinedOnlyWhenSound)
{
    const std::string out =
        Play({T("Sphere"), T("-6,-6,0"), T("1.5"), T("kmoffset"), ClickAt("Top", -6, -6, 0), T("7")});
    EXPECT_GT(Seen.objects.size(), 1u) << out;
    EXPECT_TRUE(Seen.failing.empty()) << out;
}

// The sum of two circles in one plane folds flat wherever their tangents
// run parallel (breaks with no normal, which no face may hold): no
// surface, and said so.
TEST(CommandFindings, SrfSumOfCirclesInOnePlane)
{
    const std::string out = Play({T("Circle"), T("0,0,0"), T("2"), T("Circle"), T("10,0,0"), T("2"), T("SrfSum"),
                                  ClickAt("Top", 0, -2, 0), ClickAt("Top", 10, -2, 0)});
    EXPECT_NE(out.find("Unable to construct a surface with that input\n"), std::string::npos) << out;
    EXPECT_EQ(Seen.objects.size(), 2u) << out;
    EXPECT_TRUE(Seen.failing.empty()) << out;
}

}  // namespace command_findings_test
