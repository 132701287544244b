// Commands driven to their end by typed lines and clicks: a point typed on
// a curve, words a prompt cannot use, a command name typed at a prompt,
// the closest point of "clspt", splits at an end, the connected point
// input of "fcone" and "ffp", "xtrdc" along a picked direction, a chamfer
// of distances 0 and a box off the construction plane.
#include "app/app.h"
#include "display/display.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/win.h"
#include "support/script.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <regex>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace typed_input_test {

namespace {

using zktest::Answer;
using zktest::ClickAt;
using zktest::FirstCandidate;
using zktest::In;
using zktest::PlayScript;
using zktest::Step;
using zktest::T;
using zktest::Top;

// One scene object: its kernel class and the box of its points.
struct Seen {
    int id;
    double min[3], max[3];
    int check;  // GI_CheckObject of a kernel object
};
std::vector<std::vector<Seen>> Looks;

void Look(void*)
{
    std::vector<Seen> scene;
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        Seen s = {nk_ob_rec(ob), {0, 0, 0}, {0, 0, 0}, 0};
        if (ob) nk_ob_box_pts(ob, s.min, s.max);
        if (ob) s.check = GI_CheckObject(ob);
        // A kernel point reaches the scene as a Point object.
        if (h->class_index == PointClass) {
            s.id = NK_POINT_ID;
            for (int k = 0; k < 3; k++) s.min[k] = s.max[k] = ((PointObject*)h)->point[k];
        }
        scene.push_back(s);
    }
    Looks.push_back(scene);
    DocumentModified = 0;
}

// The box of a look's object against expected corners.
void ExpectBox(const Seen& s, const double* lo, const double* hi, double tol = 1e-9)
{
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(s.min[k], lo[k], tol) << "min " << k;
        EXPECT_NEAR(s.max[k], hi[k], tol) << "max " << k;
    }
}

std::vector<Step> Line(const char* a, const char* b)
{
    return {T("Line"), T(a), T(b)};
}

std::string Play(const std::vector<Step>& steps)
{
    Looks.clear();
    return PlayScript(steps);
}

}  // namespace

// "clspt" on a line with the foot of the point within the tolerance of it
// adds a kernel point there (its coordinates once lived on the stack and
// crashed the program when the scene freed them); with "No" to the segment
// question too; "Yes" adds the segment from the foot.
TEST(TypedInput, ClosestPointAddsItsPoint)
{
    const std::string out =
        Play(Line("0,0,0", "4,0,0") + std::vector<Step>{T("clspt"), Top(2, 0), T("2,0,0"), In(Look),
                                                        T("clspt"), Top(2, 0), T("1,3,0"), Answer("n"),
                                                        In(Look), T("clspt"), Top(2, 0), T("3,2,0"),
                                                        Answer("y"), In(Look)});
    EXPECT_EQ(out.find("*Cancel*"), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 3u) << out;
    const double foot2[3] = {2, 0, 0}, foot1[3] = {1, 0, 0}, foot3[3] = {3, 0, 0}, tip[3] = {3, 2, 0};
    ASSERT_EQ(Looks[0].size(), 2u);
    EXPECT_EQ(Looks[0][0].id, NK_POINT_ID);
    ExpectBox(Looks[0][0], foot2, foot2);
    ASSERT_EQ(Looks[1].size(), 3u);
    EXPECT_EQ(Looks[1][0].id, NK_POINT_ID);
    ExpectBox(Looks[1][0], foot1, foot1);
    ASSERT_EQ(Looks[2].size(), 4u);
    EXPECT_NE(Looks[2][0].id, NK_POINT_ID);
    ExpectBox(Looks[2][0], foot3, tip);
}

// A point typed at the split point prompt is taken when it lies on the
// curve; one off it is said and asked again. A split point within the
// distance tolerance of an end cuts nothing and says so.
TEST(TypedInput, SplitAtTypedPoints)
{
    const std::string out = Play(
        Line("0,0,0", "4,0,0") +
        std::vector<Step>{T("Split"), Top(2, 0), T("Point"), T("5,5,0"), T("3,0,0"), T(""),
                          In(Look), T("Split"), Top(1, 0), T("Point"), T("0.004,0,0"), T(""),
                          In(Look)});
    EXPECT_NE(out.find("Choose a point to split the curve: 5,5,0\nThe point is not on the curve.\n"
                       "Choose a point to split the curve: 3,0,0\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("The curve was not split: nothing cuts it between its ends.\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 2u) << out;
    const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0}, c[3] = {4, 0, 0};
    // The pieces, newest first: [3, 4] was added after [0, 3].
    ExpectBox(Looks[0][0], b, c);
    ExpectBox(Looks[0][1], a, b);
    ASSERT_EQ(Looks[1].size(), 2u);
    ExpectBox(Looks[1][1], a, b);
}

// "esplit" at a point within the tolerance of the edge's end refuses with
// its message; at the middle it splits.
TEST(TypedInput, EdgeSplitNearAnEnd)
{
    const std::vector<Step> box = {T("box"), T("-2,-2,0"), T("2,2,0"), T("2")};
    // In the perspective view the edge on the ground shows apart from the
    // one above it; its two trimmed edges tie.
    const std::string out = Play(
        box + std::vector<Step>{T("esplit"), ClickAt("Perspective", 2, 0, 0), FirstCandidate(),
                                T("2,1.996,0"), In(Look), T("esplit"), ClickAt("Perspective", 2, 0, 0),
                                FirstCandidate(), T("2,0.5,0"), In(Look)});
    EXPECT_NE(out.find("selected is too close to an end of the edge."), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 1u);
    ASSERT_EQ(Looks[1].size(), 1u);
    EXPECT_EQ(out.find("*Cancel*", out.find("2,0.5,0")), std::string::npos) << out;
}

// "kmprint" with -1 prints every line that 3 prints.
TEST(TypedInput, PrintEverything)
{
    const std::string out = Play(Line("0,0,0", "4,0,0") + std::vector<Step>{T("kmprint"), Top(2, 0),
                                                                            T("-1"), T("kmprint"),
                                                                            Top(2, 0), T("3"),
                                                                            In(Look)});
    const size_t all = out.find("<1>: -1\n"), three = out.find("<1>: 3\n");
    ASSERT_NE(all, std::string::npos) << out;
    ASSERT_NE(three, std::string::npos) << out;
    const std::string everything = out.substr(all, three - all);
    std::string part = out.substr(three + 7);
    part = part.substr(0, part.find("Command:"));
    ASSERT_NE(part.find("Control points"), std::string::npos) << out;
    EXPECT_NE(everything.find("  1: { 4, 0, 0 }"), std::string::npos) << everything;
    size_t at = 0;
    while (at < part.size()) {
        const size_t nl = part.find('\n', at);
        const std::string line = part.substr(at, nl - at);
        // The control points come in the full listing rather than the
        // short one of the ends.
        if (!line.empty() && line.rfind("Control points", 0) != 0) {
            EXPECT_NE(everything.find(line), std::string::npos) << line;
        }
        at = nl == std::string::npos ? part.size() : nl + 1;
    }
}

// "fcone" and "ffp" reach their steps after the first point: a cone from a
// line to a typed apex, and a face on four typed corners.
TEST(TypedInput, ConeAndCornerFace)
{
    const std::string out = Play(
        Line("-1,0,0", "1,0,0") +
        std::vector<Step>{T("fcone"), Top(0, 0), T("0,0,3"), T(""), T(""), Answer("n"), In(Look),
                          T("ffp"), T("5,0,0"), T("9,0,0"), T("9,4,0"), T("5,4,0"), In(Look)});
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 2u) << out;
    const double lo[3] = {-1, 0, 0}, hi[3] = {1, 0, 3};
    ExpectBox(Looks[0][0], lo, hi, 1e-6);
    ASSERT_EQ(Looks[1].size(), 3u) << out;
    const double flo[3] = {5, 0, 0}, fhi[3] = {9, 4, 0};
    ExpectBox(Looks[1][0], flo, fhi, 1e-6);
}

// "xtrdc" with "Direction" picks the direction from the curve's pick point.
TEST(TypedInput, ExtrudeAlongAPickedDirection)
{
    const std::string out = Play(Line("0,0,0", "4,0,0") +
                                 std::vector<Step>{T("xtrdc"), Top(2, 0), T("Direction"), T("2,-3,0"),
                                                   T("3"), Answer("n"), In(Look)});
    ASSERT_EQ(Looks.size(), 1u) << out;
    ASSERT_EQ(Looks[0].size(), 2u) << out;
    const double lo[3] = {0, -3, 0}, hi[3] = {4, 0, 0};
    ExpectBox(Looks[0][0], lo, hi, 1e-6);
}

// Chamfer with both distances 0 trims both lines to their corner and adds
// the line between their coincident ends.
TEST(TypedInput, ChamferOfDistancesZero)
{
    const std::string out = Play(Line("-1,0,0", "4,0,0") + Line("0,-1,0", "0,3,0") +
                                 std::vector<Step>{T("Chamfer"), T("0"), T("0"), Top(2, 0), Top(0, 2),
                                                   In(Look)});
    ASSERT_EQ(Looks.size(), 1u) << out;
    ASSERT_EQ(Looks[0].size(), 3u) << out;
    const double o[3] = {0, 0, 0};
    ExpectBox(Looks[0][0], o, o, 1e-6);
    EXPECT_TRUE(Looks[0][0].id == NK_SPLINE_ID || Looks[0][0].id == NK_CURVE_ID);
    for (const Seen& s : Looks[0]) EXPECT_EQ(s.check, 0);
}

// A word the object prompt cannot use is said and the prompt shown again;
// a command name ends the pick and runs.
TEST(TypedInput, ObjectPromptSaysUnusedWords)
{
    const std::string out = Play({T("Split"), T("4,5"), T("Line"), T("0,0,0"), T("1,0,0"), In(Look)});
    EXPECT_NE(out.find("Choose object to split: 4,5\nCan't use \"4,5\" here.\n"
                       "Choose object to split: Line\n\"Line\" ends the command and runs next.\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(Looks.size(), 1u) << out;
    EXPECT_EQ(Looks[0].size(), 1u) << out;
}

// A command name is a name before it is a number: "2Sphere" at the radius
// of "Sphere" ends it and runs "2Sphere" (a ball on a diameter), leaving
// no ball of radius 2; a name at the On/Off question of "GridSnap" ends it
// and runs, and the switch stays as it was.
TEST(TypedInput, ACommandNameBeforeANumberOrAWord)
{
    const std::string out = Play({T("Sphere"), T("0,0,0"), T("2Sphere"), T("0,0,0"), T("6,0,0"),
                                  T("GridSnap"), T("Line"), T("0,0,0"), T("1,0,0"), In(Look)});
    EXPECT_NE(out.find("2Sphere\n\"2Sphere\" ends the command and runs next.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Line\n\"Line\" ends the command and runs next.\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Unknown Command"), std::string::npos) << out;
    EXPECT_EQ(GridSnapOn, 0);
    ASSERT_EQ(Looks.size(), 1u) << out;
    ASSERT_EQ(Looks[0].size(), 2u) << out;
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 0, 0};
    ExpectBox(Looks[0][0], lo, hi);
    const double ball_lo[3] = {0, -3, -3}, ball_hi[3] = {6, 3, 3};
    ExpectBox(Looks[0][1], ball_lo, ball_hi, 1e-6);
}

// A box whose corners are typed off the construction plane stands on the
// plane through its first corner and asks for its height.
TEST(TypedInput, BoxOffTheConstructionPlane)
{
    const std::string out =
        Play({T("box"), T("-2,-2,0.6"), T("2,2,0.6"), T("1"), In(Look), T("Line"), T("0,0,0"), T("1,0,0"),
              In(Look)});
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 1u) << out;
    const double lo[3] = {-2, -2, 0.6}, hi[3] = {2, 2, 1.6};
    ExpectBox(Looks[0][0], lo, hi, 1e-9);
    EXPECT_EQ(out.find("Unknown Command"), std::string::npos) << out;
}

// A click at the command prompt makes its viewport the active one.
TEST(TypedInput, ClickActivatesItsViewport)
{
    static std::string active;
    struct L {
        static void Title(void*)
        {
            char title[64] = "";
            if (ActiveViewport) GetWindowText(ActiveViewport->hwnd, title, sizeof title);
            active = title;
        }
    };
    const std::string out = Play({Top(1, 1), In(L::Title), T("ViewInfo")});
    EXPECT_EQ(active, "Top");
    EXPECT_NE(out.find("Projection method = PARALLEL\ncamera  x 0.000000  y 0.000000  z 100.000000\n"),
              std::string::npos)
        << out;
}

// The picture of "Render" in front, and the held picture of "QRender", take
// no typed lines away from the command line: the next command runs.
TEST(TypedInput, RenderedPicturesKeepNoLines)
{
    const std::vector<Step> box = {T("box"), T("0,0,0"), T("2,2,0"), T("1")};
    for (const char* render : {"Render", "QRender"}) {
        const std::string out = Play(box + std::vector<Step>{T(render)} + Line("5,0,0", "6,1,0") +
                                     std::vector<Step>{In(Look)});
        ASSERT_EQ(Looks.size(), 1u) << out;
        ASSERT_EQ(Looks[0].size(), 2u) << render << "\n" << out;
        const double a[3] = {5, 0, 0}, b[3] = {6, 1, 0};
        ExpectBox(Looks[0][0], a, b);
    }
}

namespace {

// The output of the program reading the script from standard input in a
// folder of its own (it must end with code 0), without the lines saying a
// command is not available yet.
std::string Transcript(const std::string& script)
{
    zktest::TempDir dir;
    int rc = -1;
    const std::string out = zktest::RunProgram(script, dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    return std::regex_replace(out, std::regex("[A-Za-z_0-9]+ is not available yet\n"), "");
}

// A line, and "clspt" at it up to its Yes/No question: the script and
// what it shows.
const char* const ClosestPoint = "Line\n0,-5,0\n4,-5,0\nclspt\n@click Top 2,-5,0\n2,-3,0\n";
const char* const ClosestPointAsked = "Command: Line\n"
                                      "Beginning point of line (FromMidpoint): 0,-5,0\n"
                                      "End point of line (FromMidpoint): 4,-5,0\n"
                                      "Command: clspt\n"
                                      "Choose an object: \n"
                                      "Choose a point: 2,-3,0\n"
                                      "[ ] Create line segment from pick point to point on object?\n";

}  // namespace

// A script read from standard input keeps every line for what it was
// meant: a click arriving at the Yes/No box of "clspt" and at the choice
// of several edges takes their defaults and goes on to the next prompt, a
// number at a point prompt is said to be no point and the command name
// after it runs, a point off the curve at "Split" is asked again.
TEST(TypedInput, ScriptUsesEveryLine)
{
    EXPECT_EQ(Transcript(std::string(ClosestPoint) + "@click Top 3,-5,0\n"
                         "Point\n5\nLine\n1,1,0\n1,3,0\n"
                         "box\n-2,-2,0\n2,2,0\n2\n"
                         "esplit\n@click Top 2,0,0\n@click Top 2,0,0\n"
                         "Split\n@click Top 1,-5,0\nPoint\n5,5,0\n3,-5,0\n\n"
                         "Undo\n"),
              std::string(ClosestPointAsked) +
              "(Y)es (N)o, Enter = Yes: Yes\n"
              "a click is no answer here: the box takes its default \"Yes\"\n"
              "Command: Point\n"
              "Choose a point: 5\n"
              "A number is no point here: type x,y or x,y,z.\n"
              "Choose a point: Line\n"
              "\"Line\" ends the command and runs next.\n"
              "Command: Line\n"
              "Beginning point of line (FromMidpoint): 1,1,0\n"
              "End point of line (FromMidpoint): 1,3,0\n"
              "Command: box\n"
              "First corner: -2,-2,0\n"
              "Other corner: 2,2,0\n"
              "Choose a point: 2\n"
              "Command: esplit\n"
              "Choose an object: [Choose between multiple objects]\n"
              "  Current Object: NK_TEDGE (edge) on Default from 2,-2,2 to 2,2,2\n"
              "  #1 of 2\n"
              "  buttons: Prev [101], Next [102], OK [1] (default)\n"
              "name = value, or a button: @click Top 2,0,0\n"
              "a click is no answer here: the dialog takes its default button \"OK\"\n"
              "\n"
              "Splitting point  : \n"
              "Command: Split\n"
              "Choose object to split: \n"
              "Choose cutting objects (Point): Point\n"
              "Choose a point to split the curve: 5,5,0\n"
              "The point is not on the curve.\n"
              "Choose a point to split the curve: 3,-5,0\n"
              "Choose cutting objects (Point): \n"
              "Command: Undo\n"
              "Command: [Zelkora] Untitled.3dm\n"
              "This model has changed.\n"
              "Save current changes?\n"
              "(Y)es (N)o (C)ancel, Enter = Yes: No\n"
              "The input ended without an answer: \"No\" is chosen, which writes nothing.\n");
}

// A message box says a line that names no button and asks again; a
// command name ends it as Esc would ("No" where there is no "Cancel") and
// runs next, even one whose first letter names a button ("Circle" at a
// box with "Cancel"), so the model asked about is kept.
TEST(TypedInput, MessageBoxKeepsEveryLine)
{
    EXPECT_EQ(Transcript(std::string(ClosestPoint) + "maybe\nLine\n1,1,0\n1,3,0\n"
                         "New\nCircle\n0,0,0\n1\n"
                         "New\nc\n"),
              std::string(ClosestPointAsked) +
              "(Y)es (N)o, Enter = Yes: maybe\n"
              "Can't use \"maybe\" here.\n"
              "(Y)es (N)o, Enter = Yes: Line\n"
              "\"Line\" is no answer: the box takes \"No\", and \"Line\" runs next.\n"
              "Command: Line\n"
              "Beginning point of line (FromMidpoint): 1,1,0\n"
              "End point of line (FromMidpoint): 1,3,0\n"
              "Command: New\n"
              "[Zelkora] Untitled.3dm\n"
              "This model has changed.\n"
              "Save current changes?\n"
              "(Y)es (N)o (C)ancel, Enter = Yes: Circle\n"
              "\"Circle\" is no answer: the box takes \"Cancel\", and \"Circle\" runs next.\n"
              "Command: Circle\n"
              "Center of circle (Vertical OnCurve): 0,0,0\n"
              "Radius: 1\n"
              "Command: New\n"
              "[Zelkora] Untitled.3dm\n"
              "This model has changed.\n"
              "Save current changes?\n"
              "(Y)es (N)o (C)ancel, Enter = Yes: Cancel\n"
              "Command: [Zelkora] Untitled.3dm\n"
              "This model has changed.\n"
              "Save current changes?\n"
              "(Y)es (N)o (C)ancel, Enter = Yes: No\n"
              "The input ended without an answer: \"No\" is chosen, which writes nothing.\n");
}

// A command name typed at a prompt after which the command asks on (the
// seams of a loft, which keep their defaults when not picked) or which a
// loop asks again after a cancel (the tolerances of loft, rev and cloft and
// the points of cloft's Pline), or at the prompt of a transparent command
// run inside another (a zoom window inside Line): the command ends at once,
// asking nothing more, and the name runs; no line is refused.
TEST(TypedInput, ACommandNameEndsTheCommandThatAsksOn)
{
    const struct {
        const char* script;
        const char* prompt;
    } cases[] = {
        {"Circle\n0,0,0\n2\nCircle\n0,0,4\n3\nloft\n@click Top 2,0,0\n@click Top 3,0,4\n\n",
         "Please select the start/end of the First closed curve (Reverse): "},
        {"Circle\n0,0,0\n2\nloft\nSmooth\n", "Smoothing tolerance <0.01>: "},
        {"rev\nFit\n", "Fitting tolerance (0.0 for exact) <0.01>: "},
        {"cloft\nTolerance\n", "Same point tolerance <0.01>: "},
        {"cloft\n0,0,0\nPline\n", "Choose a point: "},
        {"Line\n0,0,0\nz\n", "Choose first corner: "},
    };
    for (const auto& c : cases) {
        const std::string out = Transcript(std::string(c.script) + "Line\n0,0,0\n5,5,0\nCircle\n9,9,0\n1\n");
        EXPECT_NE(out.find(std::string(c.prompt) + "Line\n\"Line\" ends the command and runs next.\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("Command: Line\nBeginning point of line (FromMidpoint): 0,0,0\n"
                           "End point of line (FromMidpoint): 5,5,0\n"
                           "Command: Circle\nCenter of circle (Vertical OnCurve): 9,9,0\nRadius: 1\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("Can't use"), std::string::npos) << out;
    }
}

// Every control of a headless dialog has a name a script types: the colour
// dialog's fields by their labels, the colour buttons of RenderOptions by
// their group boxes, the arrows of the Mesh dialog by their fields.
TEST(TypedInput, DialogControlsByTheirNames)
{
    static ColorRGB ambient, background;
    static int map_size;
    using zktest::DialogAnswer;
    Play({T("RenderOptions"), DialogAnswer("Ambient"), DialogAnswer("Hue = 120"), DialogAnswer("Val = 255"),
          DialogAnswer("Sat = 255"), DialogAnswer("OK"), DialogAnswer("Background"), DialogAnswer("R = 0"),
          DialogAnswer("G = 0"), DialogAnswer("B = 0"), DialogAnswer("OK"), DialogAnswer("Map Size = 256"),
          DialogAnswer("OK"), In([](void*) {
              ambient = RenderAmbient;
              background = RenderBackground;
              map_size = ShadowMapSize;
              InitRenderSettings();
          })});
    EXPECT_EQ(ambient.red, 0);
    EXPECT_EQ(ambient.green, 255);
    EXPECT_EQ(ambient.blue, 0);
    EXPECT_EQ(background.red + background.green + background.blue, 0);
    EXPECT_EQ(map_size, 256);

    const std::string out = Transcript("Sphere\n0,0,0\n3\nAll\nMesh\nMaximum Angle arrows = 3\n"
                                       "Maximum aspect ratio = 5\nUniform grid subdivision = 1\nOK\n");
    EXPECT_NE(out.find("  Maximum Angle arrows [108] = 0   (-100..100)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Maximum Angle arrows = 3\n  Maximum Angle [101] = 23\n"), std::string::npos) << out;
    EXPECT_NE(out.find("> OK\nGenerating triangles"), std::string::npos) << out;
    EXPECT_EQ(out.find("no control"), std::string::npos) << out;
}

// The choice among several curves under a click names each by its layer
// and ends; a list item is chosen by its text.
TEST(TypedInput, ChoiceNamesItsCandidatesAndListItemsByText)
{
    const std::string out =
        Transcript("Layer\nNew\nOK\nLine\n0,0,0\n4,0,0\nLine\n2,-2,0\n2,2,0\nAll\nChangeLayer\n"
                   "Layer 1\nOK\nNone\nSplit\n@click Top 2,0,0\nNext\nOK\n");
    EXPECT_NE(out.find("name = value, or a button: Layer 1\n  list [101] = Layer 1   (Default | Layer 1)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  Current Object: NK_CURVE (curve) on Layer 1 from 2,-2,0 to 2,2,0\n  #1 of 2\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  Current Object: NK_CURVE (curve) on Layer 1 from 0,0,0 to 4,0,0\n  #2 of 2\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("runs next"), std::string::npos) << out;
}

// A click line at a file question cancels it and goes on to the command
// prompt, where the next command runs.
TEST(TypedInput, ClickAtAFileQuestion)
{
    zktest::TempDir dir;
    int rc = -1;
    const std::string out = zktest::RunProgram(
        "Line\n0,0,0\n4,0,0\nDisplay\n@click Top 2,0,0\nLine\n0,1,0\n1,1,0\n", dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("empty to cancel: @click Top 2,0,0\n"
                       "a click is no answer here: the question is cancelled\n"
                       "Command: Line\n"
                       "Beginning point of line (FromMidpoint): 0,1,0\n"),
              std::string::npos)
        << out;
}

// Candidates under one click that share a class read apart: two crossing
// boxes by their boxes, at the click selection and at an object prompt, a
// mesh and the sphere it came from by their kinds, two lights by their
// cones, the first control points of two lines by their lines.
TEST(TypedInput, ChoiceTellsSolidsMeshesLightsAndPointsApart)
{
    const std::string boxes = Transcript("box\n-2,-2,0\n2,2,0\n2\nbox\n0,0,0\n3,3,0\n1\n@click Top 2,0,0\nNext\nOK\n"
                                         "None\nbu\n@click Top 2,0,0\nNext\nOK\n");
    for (const char* shown : {"  Object #1 of 2: solid on Default centred at 0,0,1, size 4 x 4 x 2\n",
                              "  Object #2 of 2: solid on Default centred at 1.5,1.5,0.5, size 3 x 3 x 1\n",
                              "  Current Object: NK_SHELL (solid) on Default centred at 0,0,1, size 4 x 4 x 2\n  #1 of 2\n",
                              "  Current Object: NK_SHELL (solid) on Default centred at 1.5,1.5,0.5, size 3 x 3 x 1\n"
                              "  #2 of 2\n"})
        EXPECT_NE(boxes.find(shown), std::string::npos) << shown << boxes;
    const std::string others =
        Transcript("Sphere\n0,0,0\n3\nAll\nMesh\nOK\nNone\n@click Top 3,0,0\nNext\nOK\nNone\n"
                   "Spotlight\n-8,-8,10\n2\n-8,-8,15\nSpotlight\n-8,-8,10\n1\n-8,-8,15\n@click Top -8,-8,10\nNext\nOK\nNone\n"
                   "Line\n10,0,0\n14,0,0\nLine\n10,0,0\n10,4,0\nSelCurve\nPointsOn\nNone\n@click Top 10,0,0\nNext\nOK\n");
    for (const char* shown : {"  Object #1 of 2: solid on Default centred at 0,0,0, size 6 x 6 x 6\n",
                              "  Object #2 of 2: mesh on Default centred at 0,0,0, size 6 x 6 x 6\n",
                              "  Object #1 of 2: light on Default at -8,-8,15 shining at -8,-8,10, radius 1\n",
                              "  Object #2 of 2: light on Default at -8,-8,15 shining at -8,-8,10, radius 2\n",
                              "  Object #1 of 2: control point 1 at 10,0,0 of curve on Default from 10,0,0 to 10,4,0\n",
                              "  Object #2 of 2: control point 1 at 10,0,0 of curve on Default from 10,0,0 to 14,0,0\n"})
        EXPECT_NE(others.find(shown), std::string::npos) << shown << others;
}

// Lines typed while the left button holds a selection rectangle on empty
// space all reach the command line whole, Enter included, and run in their
// order: the first key ends the rectangle, none is lost to the viewport.
TEST(TypedInput, LinesTypedDuringASelectionRectangle)
{
    static Viewport* top;
    struct L {
        static void Press(void*)
        {
            top = zktest::TopViewport();
            if (top) ZkAutoMouseDown(top->hwnd, top->width / 3, top->height / 3, ZK_LEFT, 0);
        }
        static void Move(void*)
        {
            if (top) ZkAutoMouseMove(top->hwnd, top->width / 2, top->height / 2, 0);
        }
        // Two lines at once, as a fast typist gives them while the button is held.
        static void Type(void*)
        {
            for (const char* line : {"Line", "0,0,0"}) {
                ZkAutoTypeText(line);
                ZkAutoKey(VK_RETURN, 0);
            }
        }
        static void Release(void*)
        {
            if (top) ZkAutoMouseUp(top->hwnd, top->width / 2, top->height / 2, ZK_LEFT, 0);
        }
    };
    const std::string out = Play({In(L::Press), In(L::Move), In(L::Type), T("4,0,0"), In(L::Release),
                                  In(Look), In(L::Press), In(L::Move), In(L::Type), In(L::Release), T("0,3,0"),
                                  In(Look)});
    EXPECT_EQ(out.find("Unknown Command"), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 1u) << out;
    ExpectBox(Looks[0][0], std::array<double, 3>{0, 0, 0}.data(), std::array<double, 3>{4, 0, 0}.data());
    ASSERT_EQ(Looks[1].size(), 2u) << out;
    ExpectBox(Looks[1][0], std::array<double, 3>{0, 0, 0}.data(), std::array<double, 3>{0, 3, 0}.data());
}

}  // namespace typed_input_test

namespace typed_input_test {

// Prompts that say what they did with a typed line: a shape word at either
// pick prompt of Extend says the shape it took, which the next Extend keeps;
// a point typed where a number is asked is refused and said (at a number
// prompt and at a pick prompt that takes numbers); a point on the centre at
// Helix's "Radius:" says why the command ends; the prompt comes back after
// a transparent command ran in it; a click line naming no viewport answers
// no message box, which asks again.
TEST(TypedInput, PromptsSayWhatTheyDid)
{
    const struct {
        const char* script;
        const char* said;
    } cases[] = {
        {"Extend\nArc\n\n\nExtend\n\n", "Choose boundary edges: Arc\nShape of extension: Arc.\n"
                                          "Choose boundary edges: \nChoose object to extend (Type=Arc): \n"
                                          "Command: Extend\nChoose boundary edges: \n"
                                          "Choose object to extend (Type=Arc): \n"},
        {"Extend\n\ns\n\n", "Choose object to extend (Type=Line): s\nShape of extension: Smooth.\n"
                            "Choose object to extend (Type=Smooth): \n"},
        {"Helix\n1,2\n", "Number of turns <1>: 1,2\n"
                         "\"1,2\" is a point, and a number is asked for here: it was not used.\nCommand: "},
        {"Extend\n1,2,3\n\n\n", "Choose boundary edges: 1,2,3\n"
                                "\"1,2,3\" is a point, and a number is asked for here: it was not used.\n"
                                "Choose boundary edges: \n"},
        {"Helix\n2\n0,0,0\n0,0,5\n", "Radius: 0,0,5\n"
                                     "A radius of 0 can't be used (it must be at least 1e-06): nothing was made.\n"
                                     "Command: "},
        {"Line\nze\n0,0,0\n4,0,0\n", "Beginning point of line (FromMidpoint): ze\n"
                                     "Beginning point of line (FromMidpoint): 0,0,0\n"},
        {"Line\n0,0,0\n4,0,0\nNew\n@click Nowhere 1,1\nc\n",
         "(Y)es (N)o (C)ancel, Enter = Yes: "
         "zelko: no viewport has that name; \"@click Nowhere 1,1\" was not used\n"
         "(Y)es (N)o (C)ancel, Enter = Yes: Cancel\n"},
    };
    for (const auto& c : cases) {
        zktest::TempDir dir;
        int rc = -1;
        const std::string out = zktest::RunProgram(c.script, dir.path, "", &rc);
        EXPECT_EQ(rc, 0) << c.script;
        EXPECT_NE(out.find(c.said), std::string::npos) << c.script << "\n" << out;
    }
}

}  // namespace typed_input_test
