// Annotation points and the small test commands typed into the program:
// the user strings the annotations carry through Undo, SaveAs and Open, the
// arrowhead at a picked curve end, and the console lines of Angle,
// TestMaxSpeed, pcrvlen and TestRefit.
#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "support/near3.h"

namespace annotate_script_test {

using zktest::ExpectNear3;

namespace {

// One Point object of the scene with its annotation strings.
struct Annotation {
    double point[3];
    bool has_dot = false, has_arrow = false;
    std::string dot;  // every byte of the attachment, its zero included
    int arrow_size = 0;
    double vector[3] = {0, 0, 0};
};

struct Scene {
    std::vector<Annotation> points;
    int curves = 0;
    double curve_ends[6] = {0, 0, 0, 0, 0, 0};  // the newest curve's start and end
    int curve_order = 0;                         // its order when it is one spline
};

void LookAtScene(void* ctx)
{
    Scene* s = static_cast<Scene*>(ctx);
    *s = Scene();
    for (Header* h = FirstHeader; h; h = h->next) {
        if (h->class_index == PointClass) {
            Annotation a;
            memcpy(a.point, reinterpret_cast<PointObject*>(h)->point, sizeof a.point);
            if (UserString* d = FindUserString(h, "ZkAnnotateDot")) {
                a.has_dot = true;
                a.dot.assign(static_cast<const char*>(d->data), size_t(d->size));
            }
            if (UserString* v = FindUserString(h, "ZkAnnotateArrow")) {
                a.has_arrow = true;
                a.arrow_size = v->size;
                if (v->size == 24) memcpy(a.vector, v->data, 24);
            }
            s->points.push_back(a);
            continue;
        }
        void* ob = GetHeaderNkObject(h);
        if (!ob || nk_ob_rec(ob) != NK_CURVE_ID) continue;
        if (s->curves++ == 0) {
            double dom[2];
            if (nk_domain(ob, dom) >= 0) {
                nk_eval1_0(dom[0], ob, s->curve_ends);
                nk_eval1_0(dom[1], ob, s->curve_ends + 3);
            }
            NK_CURVE* crv = static_cast<NK_CURVE*>(ob);
            HR_Nurb n = {};
            if (crv->nbs == 1 && HR_ConvertNK_SPLINEToNurb(crv->bs0, &n) == HR_SUCCESS)
                s->curve_order = n.order;
            free(n.cv);
            free(n.knot);
        }
    }
    DocumentModified = 0;
}

Viewport* TopViewport()
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        char title[64];
        GetWindowText(vp->hwnd, title, sizeof title);
        if (strcmp(title, "Top") == 0) return vp;
    }
    return nullptr;
}

// A left click in the Top viewport on the world point.
void ClickAt(void* ctx)
{
    Viewport* vp = TopViewport();
    ASSERT_NE(vp, nullptr);
    double w[2];
    ProjectWorldPointToWindow(static_cast<const double*>(ctx), w, vp);
    const int x = int(std::lround(w[0])), y = int(std::lround(w[1]));
    ZkAutoMouseMove(vp->hwnd, x, y, 0);
    ZkAutoPump();
    ZkAutoClick(vp->hwnd, x, y, ZK_LEFT, 0);
}

// A typed line, or a click on a world point when `at` is set.
struct Step {
    const char* line;
    const double* at;
};

// Runs the steps, looking at the scene after each step whose `look` is
// set, and returns the console output. "<file>name" answers the next file
// dialog with that name in a temporary folder, "<dialog>text" the next
// dialog with the text.
struct ClipLook;
void LookAtClip(void* ctx);
std::string Play(const std::vector<Step>& steps, const std::vector<Scene*>& looks = {},
                 ClipLook* clip = nullptr)
{
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    size_t look = 0;
    for (const Step& s : steps) {
        if (s.at)
            ZkAutoQueueStep(ClickAt, const_cast<double*>(s.at));
        else if (strcmp(s.line, "<look>") == 0 && look < looks.size())
            ZkAutoQueueStep(LookAtScene, looks[look++]);
        else if (strcmp(s.line, "<clip>") == 0)
            ZkAutoQueueStep(LookAtClip, clip);
        else if (strncmp(s.line, "<dialog>", 8) == 0)
            ZkAutoAnswer("dialog", s.line + 8);
        else if (strncmp(s.line, "<file>", 6) == 0)
            ZkAutoAnswer("file", (dir.path + "/" + (s.line + 6)).c_str());
        else
            ZkAutoTypeLine(s.line);
    }
    static Scene last;
    ZkAutoQueueStep(LookAtScene, &last);  // also takes the changed-model question away
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    std::string out = std::regex_replace(ZkAutoTakeConsoleOutput(), pending, "");
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    return out;
}

}  // namespace

// A dot with an empty text carries its zero byte alone, a named dot its
// text and zero, an arrow the vector tip - tail at its tail. Undo takes the
// newest away; SaveAs, New and Open bring the rest back with their strings.
TEST(AnnotateScript, DotsAndArrowsThroughUndoAndTheFile)
{
    Scene made, undone, reopened;
    const std::string out = Play({{"AnnotateDot", nullptr},
                                  {"", nullptr},
                                  {"1,2,3", nullptr},
                                  {"AnnotateDot", nullptr},
                                  {"label", nullptr},
                                  {"4,0,0", nullptr},
                                  {"AnnotateArrow", nullptr},
                                  {"0,0,0", nullptr},
                                  {"1,2,3", nullptr},
                                  {"<look>", nullptr},
                                  {"Undo", nullptr},
                                  {"<look>", nullptr},
                                  {"<file>notes.3dm", nullptr},
                                  {"SaveAs", nullptr},
                                  {"New", nullptr},
                                  {"<file>notes.3dm", nullptr},
                                  {"Open", nullptr},
                                  {"<look>", nullptr}},
                                 {&made, &undone, &reopened});
    EXPECT_NE(out.find("Text to display: "), std::string::npos) << out;
    ASSERT_EQ(made.points.size(), 3u) << out;
    // Newest first: the arrow, the labelled dot, the empty dot.
    const Annotation& arrow = made.points[0];
    EXPECT_TRUE(arrow.has_arrow);
    EXPECT_FALSE(arrow.has_dot);
    EXPECT_EQ(arrow.arrow_size, 24);
    ExpectNear3(arrow.point, 0, 0, 0);
    ExpectNear3(arrow.vector, 1, 2, 3);
    EXPECT_EQ(made.points[1].dot, std::string("label", 6));
    ExpectNear3(made.points[1].point, 4, 0, 0);
    EXPECT_EQ(made.points[2].dot, std::string(1, '\0'));
    ExpectNear3(made.points[2].point, 1, 2, 3);

    ASSERT_EQ(undone.points.size(), 2u) << out;
    EXPECT_FALSE(undone.points[0].has_arrow);

    // Read back in the reverse order of the writer's walk.
    ASSERT_EQ(reopened.points.size(), 2u) << out;
    std::vector<std::string> dots;
    for (const Annotation& a : reopened.points) dots.push_back(a.dot);
    std::sort(dots.begin(), dots.end());
    EXPECT_EQ(dots[0], std::string(1, '\0'));
    EXPECT_EQ(dots[1], std::string("label", 6));
}

// The arrowhead sits at the curve end nearer the pick and points away from
// the curve along its tangent, 0.00001 long.
TEST(AnnotateScript, ArrowheadAtTheNearerEndPointsOutwards)
{
    static const double near_start[3] = {1, 0, 0}, near_end[3] = {9, 0, 0};
    struct Case {
        const double* pick;
        double place[3], dir[3];
    } cases[] = {{near_start, {0, 0, 0}, {-1, 0, 0}}, {near_end, {10, 0, 0}, {1, 0, 0}}};
    for (const Case& c : cases) {
        Scene scene;
        const std::string out = Play({{"Line", nullptr},
                                      {"0,0,0", nullptr},
                                      {"10,0,0", nullptr},
                                      {"AnnotateArrowhead", nullptr},
                                      {nullptr, c.pick},
                                      {"<look>", nullptr}},
                                     {&scene});
        EXPECT_NE(out.find("Choose a curve to add an arrowhead to."), std::string::npos) << out;
        ASSERT_EQ(scene.points.size(), 1u) << out;
        const Annotation& a = scene.points[0];
        ASSERT_TRUE(a.has_arrow);
        ExpectNear3(a.point, c.place[0], c.place[1], c.place[2], 1e-9);
        ExpectNear3(a.vector, c.dir[0] * 1e-5, c.dir[1] * 1e-5, c.dir[2] * 1e-5, 1e-15);
    }
}

// The angle between the lines' directions, wherever the lines lie; a line
// of one point ends the command without a message.
TEST(AngleScript, AngleBetweenTwoLines)
{
    struct Case {
        const char* second_start;
        const char* second_end;
        const char* expected;
    } cases[] = {{"5,5,0", "4,5,0", "Angle is 180\n"},
                 {"0,0,0", "1,1,0", "Angle is 45\n"},
                 {"3,3,3", "3,3,4", "Angle is 90\n"}};
    for (const Case& c : cases) {
        const std::string out = Play({{"Angle", nullptr},
                                      {"0,0,0", nullptr},
                                      {"1,0,0", nullptr},
                                      {c.second_start, nullptr},
                                      {c.second_end, nullptr}});
        EXPECT_NE(out.find("Beginning of line 2"), std::string::npos) << out;
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    }
    const std::string out =
        Play({{"Angle", nullptr}, {"1,1,1", nullptr}, {"1,1,1", nullptr}, {"0,0,0", nullptr}});
    EXPECT_EQ(out.find("Angle is"), std::string::npos) << out;
}

TEST(TestMaxSpeedScript, ReportsTheTimeOfAHundredRegens)
{
    const std::string out = Play({{"TestMaxSpeed", nullptr}});
    static const std::regex line("Time to regen viewport 100 times = [0-9]+\\.[0-9]{2} seconds\n");
    EXPECT_TRUE(std::regex_search(out, line)) << out;
}

// The parameter-space curve of a box's edge runs across a face's domain:
// its width is positive.
TEST(PcrvlenScript, DomainWidthOfAnEdgesParameterCurve)
{
    static const double edge[3] = {0, 1, 2};
    const std::string out = Play({{"Box", nullptr},
                                  {"0,0,0", nullptr},
                                  {"2,2,0", nullptr},
                                  {"2", nullptr},
                                  {"pcrvlen", nullptr},
                                  {"<dialog>OK", nullptr},  // the first edge under the pick
                                  {nullptr, edge}});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("domain width = ([-0-9.e+]+)\n"))) << out;
    EXPECT_GT(std::stod(m[1]), 0) << out;
}

// The refit replaces the line by one cubic with the same ends.
TEST(TestRefitScript, RefitKeepsTheCurvesEnds)
{
    static const double pick[3] = {5, 0, 0};
    Scene scene;
    const std::string out = Play({{"Line", nullptr},
                                  {"0,0,0", nullptr},
                                  {"10,0,0", nullptr},
                                  {"TestRefit", nullptr},
                                  {nullptr, pick},
                                  {"<look>", nullptr}},
                                 {&scene});
    EXPECT_EQ(out.find("Unable to fit to that curve.\n"), std::string::npos) << out;
    ASSERT_EQ(scene.curves, 1) << out;
    EXPECT_EQ(scene.curve_order, 4) << out;
    ExpectNear3(scene.curve_ends, 0, 0, 0, 0.05);
    ExpectNear3(scene.curve_ends + 3, 10, 0, 0, 0.05);
}

namespace {
// The active viewport's near clipping distance and what the point (0, 0, 5)
// gives for it.
struct ClipLook {
    double clipdist = -1, expected = -2;
};
void LookAtClip(void* ctx)
{
    ClipLook* c = static_cast<ClipLook*>(ctx);
    Viewport* vp = ActiveViewport;
    if (!vp) return;
    const double P[3] = {0, 0, 5};
    c->clipdist = vp->clipdist;
    c->expected = (P[0] - vp->camera[0]) * vp->zdir[0] + (P[1] - vp->camera[1]) * vp->zdir[1] +
                  (P[2] - vp->camera[2]) * vp->zdir[2];
}
}  // namespace

// Typed inside Line's second point question, TestZClip sets the near clip
// of the active viewport through the typed point and returns to the line.
TEST(TestZClipScript, TypedInsideAPointQuestion)
{
    ClipLook clip;
    Scene scene;
    const std::string out = Play({{"Line", nullptr},
                                  {"0,0,0", nullptr},
                                  {"TestZClip", nullptr},
                                  {"0,0,5", nullptr},
                                  {"<clip>", nullptr},
                                  {"3,0,0", nullptr},
                                  {"<look>", nullptr}},
                                 {&scene}, &clip);
    EXPECT_NEAR(clip.clipdist, clip.expected, 1e-9) << out;
    EXPECT_GT(clip.clipdist, 1e-5) << out;
    ASSERT_EQ(scene.curves, 1) << out;
    ExpectNear3(scene.curve_ends + 3, 3, 0, 0, 1e-12);
}

// nktest follows the cursor along a box edge and prints the parameter of
// the edge's parameter-space curve; it adds nothing.
TEST(NktestScript, PrintsTheParameterCurvesParameter)
{
    static const double edge[3] = {0, 1, 2}, along[3] = {0, 1.5, 2};
    Scene scene;
    const std::string out = Play({{"Box", nullptr},
                                  {"0,0,0", nullptr},
                                  {"2,2,0", nullptr},
                                  {"2", nullptr},
                                  {"nktest", nullptr},
                                  {"<dialog>OK", nullptr},
                                  {nullptr, edge},
                                  {nullptr, along},
                                  {"<look>", nullptr}},
                                 {&scene});
    EXPECT_TRUE(std::regex_search(out, std::regex("Pedge t = [-0-9.e+]+\n"))) << out;
    EXPECT_EQ(scene.points.size(), 0u);
    EXPECT_EQ(scene.curves, 0);
}

}  // namespace annotate_script_test
