// The patch-fitting commands typed into the program with clicks in the Top
// viewport: "patch" on two lines and its parameter menu, the exact-point
// switches, "ffc" on a square, on a circle with a hole and on a loop with
// a gap, "srfcloud" with too few points and "corner" refusing a face
// picked twice.
#include "app/app.h"
#include "display/display.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "src/nk/nkapi.h"
#include "support/support.h"
#include "support/area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace patch_script_test {

namespace {

struct Click {
    double world[3];
    const char* view = "Top";
};

void ClickAt(void* ctx)
{
    ASSERT_TRUE(zktest::ClickInViewport(((Click*)ctx)->view, ((Click*)ctx)->world));
}

// The curves and faces put into the scene before the command.
std::vector<double> Lines;         // six doubles a line
std::vector<double> Circles;       // centre x, y and radius, counter-clockwise about z
std::vector<double> Squares;       // corner x, y and side, at z = 0
void AddScene(void*)
{
    for (size_t i = 0; i + 6 <= Lines.size(); i += 6)
        AddToScene(nk_crv_line(&Lines[i], &Lines[i + 3], 3));
    for (size_t i = 0; i + 3 <= Circles.size(); i += 3) {
        const double x = Circles[i], y = Circles[i + 1], r = Circles[i + 2];
        const double P0[3] = {x + r, y, 0}, P1[3] = {x, y + r, 0}, P2[3] = {x - r, y, 0};
        int code = 0;
        AddToScene(nk_crv_cir_3pt(P0, P1, P2, 3, &code));
    }
    for (size_t i = 0; i + 3 <= Squares.size(); i += 3) {
        const double x = Squares[i], y = Squares[i + 1], s = Squares[i + 2];
        const double A0[3] = {x, y, 0}, A1[3] = {x + s, y, 0}, A2[3] = {x + s, y + s, 0},
                     A3[3] = {x, y + s, 0};
        AddToScene(nk_srf_to_face(nk_srf_4pt(A0, A1, A2, A3)));
    }
    RegenAllViewports();
}


// The scene's object classes, newest first, and the area of the newest
// face, surface or shell.
std::vector<int> Scene;
double NewestArea = 0;
void Look(void*)
{
    Scene.clear();
    for (Header* h = FirstHeader; h; h = h->next) Scene.push_back(nk_ob_rec(GetHeaderNkObject(h)));
    NewestArea = zktest::NewestObjectArea();
    DocumentModified = 0;
}

struct Step {
    const char* line = nullptr;
    const Click* click = nullptr;
    void (*step)(void*) = nullptr;
    const char* answer = nullptr;  // a message box's button
    const char* dialog = nullptr;  // a dialog's answer
};
Step T(const char* line)
{
    Step s;
    s.line = line;
    return s;
}
Step C(const Click* click)
{
    Step s;
    s.click = click;
    return s;
}
Step In(void (*step)(void*))
{
    Step s;
    s.step = step;
    return s;
}
Step Answer(const char* button)
{
    Step s;
    s.answer = button;
    return s;
}
Step Dialog(const char* answer)
{
    Step s;
    s.dialog = answer;
    return s;
}

std::string Play(const std::vector<Step>& steps)
{
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    Scene.clear();
    ZkAutoQueueStep(AddScene, nullptr);
    for (const Step& s : steps) {
        if (s.answer) ZkAutoAnswer("messagebox", s.answer);
        if (s.dialog) ZkAutoAnswer("dialog", s.dialog);
        if (s.line) ZkAutoTypeLine(s.line);
        if (s.click) ZkAutoQueueStep(ClickAt, (void*)s.click);
        if (s.step) ZkAutoQueueStep(s.step, nullptr);
    }
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    std::string out = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    Lines.clear();
    Circles.clear();
    Squares.clear();
    return out;
}

bool Has(const std::string& out, const char* text)
{
    return out.find(text) != std::string::npos;
}

}  // namespace

// The settings last for the process: this test reads them first and puts
// back what it changes.
TEST(PatchScript, ParametersMenuAndBounds)
{
    const std::string out =
        Play({T("kmpatch"), T("Parameters"), T("totalPoints"), T("2"), T("601"), T("3.5"),
              T("100"), T("Surfacespans"), T("0"), T("41"), T("x"), T("8"), T("totalPoints"),
              T("80"), T("Surfacespans"), T("6"), T("6"), T(""), T("!")});
    EXPECT_TRUE(Has(out, "\nTension:       0.00100\nRigidity:      0.00000\nAntiTwist:     0.00010\n"
                         "Point weight:  1.00000\nNormal weight: 1.00000\nExact corners: On\n"
                         "Total points:  80\nSurface spans: 6 x 6\n"))
        << out;
    EXPECT_TRUE(Has(out, "Number 2 is not valid.\nNumber must be greater than or equal to 3.\n"))
        << out;
    EXPECT_TRUE(Has(out, "Number 601 is not valid.\nNumber must be less than or equal to 600.\n"))
        << out;
    EXPECT_TRUE(Has(out, "Number must be an integer.")) << out;
    EXPECT_TRUE(Has(out, "Number 41 is not valid.\nNumber must be less than or equal to 40.\n"))
        << out;
    // Cancelling the first span prompt still asks the second.
    EXPECT_TRUE(Has(out, "Total points:  100\nSurface spans: 6 x 8\n")) << out;
    EXPECT_EQ(PatchSettings.total_points, 80);
    EXPECT_EQ(PatchSettings.spans_u, 6);
    EXPECT_EQ(PatchSettings.spans_v, 6);
}

TEST(PatchScript, PatchOnTwoLines)
{
    static const Click a = {{1.5, 0, 0}}, b = {{3, 0.5, 0}};
    Lines = {0, 0, 0, 3, 0, 0, 3, 0, 0, 3, 1, 0};
    const std::string out = Play({Answer("No"), T("kmpatch"), C(&a), C(&b), T(""), T(""), In(Look)});
    EXPECT_TRUE(Has(out, "Sampled 80 fit points, 0 fit normals, 0 exact points, 0 exact normals.\n"))
        << out;
    EXPECT_TRUE(Has(out, "qzr_srf_fit_points_and_normals returned 0\n")) << out;
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    // The open chain is not trimmed: the fitted surface joins the lines.
    ASSERT_EQ(Scene.size(), 3u) << out;
    EXPECT_NE(Scene[0], NK_CURVE_ID);
}

// A closed loop of four sides: the fitted plane is trimmed to the square.
TEST(PatchScript, PatchTrimmedToAClosedLoop)
{
    static const Click s1 = {{1, 0, 0}}, s2 = {{2, 1, 0}}, s3 = {{1, 2, 0}}, s4 = {{0, 1, 0}};
    Lines = {0, 0, 0, 2, 0, 0, 2, 0, 0, 2, 2, 0, 2, 2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0};
    const std::string out =
        Play({Answer("No"), T("kmpatch"), C(&s1), C(&s2), C(&s3), C(&s4), T(""), T(""), In(Look)});
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(Scene.size(), 5u) << out;
    EXPECT_EQ(Scene[0], NK_FACE_ID);
    EXPECT_NEAR(NewestArea, 4, 1e-6) << out;
}

TEST(PatchScript, ExactNormalsNeedExactPoints)
{
    const std::string out = Play({Answer("No"), T("kmexpoints"), T("kmexnormals"), Answer("Yes"),
                                  T("kmexpoints")});
    EXPECT_TRUE(Has(out, "\nExact points must be enabled first\n")) << out;
    EXPECT_EQ(PatchSettings.exact_points, 1);
    EXPECT_EQ(PatchSettings.exact_normals, 1);
}

TEST(PatchScript, FaceFromFourSides)
{
    static const Click s1 = {{1, 0, 0}}, s2 = {{2, 1, 0}}, s3 = {{1, 2, 0}}, s4 = {{0, 1, 0}};
    Lines = {0, 0, 0, 2, 0, 0, 2, 0, 0, 2, 2, 0, 2, 2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0};
    std::string out = Play({Answer("No"), T("kmffc"), C(&s1), C(&s2), C(&s3), C(&s4), In(Look)});
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(Scene.size(), 5u) << out;
    EXPECT_NEAR(NewestArea, 4, 1e-9) << out;

    // A gap of 0.01 at one corner.
    Lines = {0, 0, 0, 2, 0, 0, 2, 0, 0, 2, 2, 0, 2, 2, 0, 0, 2, 0, 0, 2, 0, 0, 0.01, 0};
    out = Play({T("kmffc"), C(&s1), C(&s2), C(&s3), C(&s4), In(Look)});
    EXPECT_TRUE(Has(out, "A gap between the curve's ends is too big.\n*Cancel*\n")) << out;
    EXPECT_EQ(Scene.size(), 4u) << out;
}

// Two lines need Enter: the ruled face between them; three coplanar sides
// of a triangle close by themselves: the planar face.
TEST(PatchScript, FaceFromTwoAndThreeCurves)
{
    static const Click a = {{0.5, 0, 0}}, b = {{0.5, 1, 1}};
    Lines = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1};
    std::string out = Play({Answer("No"), T("kmffc"), C(&a), C(&b), T(""), In(Look)});
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(Scene.size(), 3u) << out;
    EXPECT_NEAR(NewestArea, std::sqrt(2.0), 1e-9) << out;

    static const Click t1 = {{1, 0, 0}}, t2 = {{1, 1, 0}}, t3 = {{0, 1, 0}};
    Lines = {0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0};
    out = Play({Answer("No"), T("kmffc"), C(&t1), C(&t2), C(&t3), In(Look)});
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(Scene.size(), 4u) << out;
    EXPECT_NEAR(NewestArea, 2, 1e-9) << out;
}

TEST(PatchScript, FaceFromACircleWithAHole)
{
    static const Click outer = {{2, 0, 0}}, inner = {{1, 0, 0}};
    Circles = {0, 0, 2, 0, 0, 1};
    const std::string out = Play({Answer("No"), T("kmffc"), C(&outer), C(&inner), T(""), In(Look)});
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(Scene.size(), 3u) << out;
    EXPECT_EQ(Scene[0], NK_FACE_ID);
    EXPECT_NEAR(NewestArea, 3 * M_PI, 1e-6) << out;
}

TEST(PatchScript, PointCloudNeedsThreePoints)
{
    static const Click a = {{0.5, 0, 0}}, b = {{0.5, 1, 0}};
    Lines = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const std::string out = Play({T("kmsrfcloud"), C(&a), C(&b), T(""), In(Look)});
    EXPECT_TRUE(Has(out, "At least 3 points required\n*Cancel*\n")) << out;
    EXPECT_EQ(Scene.size(), 2u);
}

// Three picks on three lines: a surface of the current spans through the
// three picked points (all at z = 0).
TEST(PatchScript, PointCloudThroughThreePicks)
{
    static const Click a = {{0.5, 0, 0}}, b = {{0.5, 1, 0}}, c = {{0, 0.5, 0}};
    Lines = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0};
    const std::string out = Play({T("kmsrfcloud"), C(&a), C(&b), C(&c), T(""), T(""), In(Look)});
    EXPECT_TRUE(Has(out, "qzr_srf_fit_points_and_normals returned 0  \n")) << out;
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(Scene.size(), 4u) << out;
    EXPECT_NE(Scene[0], NK_CURVE_ID);
}

// Three faces apart: no corner points.
TEST(PatchScript, CornerOfFacesThatDoNotMeet)
{
    static const Click a = {{0.5, 0.5, 0}}, b = {{3.5, 0.5, 0}}, c = {{6.5, 0.5, 0}};
    Squares = {0, 0, 1, 3, 0, 1, 6, 0, 1};
    const std::string out = Play({T("kmcorner"), C(&a), C(&b), C(&c), In(Look)});
    EXPECT_TRUE(Has(out, "Couldn't find face intersections\n*Cancel*\n")) << out;
    EXPECT_EQ(Scene.size(), 3u);
}

TEST(PatchScript, CornerRefusesAFacePickedTwice)
{
    static const Click a = {{0.5, 0.5, 0}}, b = {{3.5, 0.5, 0}};
    Squares = {0, 0, 1, 3, 0, 1, 6, 0, 1};
    const std::string out = Play({T("kmcorner"), C(&a), C(&b), C(&a), T("!")});
    EXPECT_TRUE(Has(out, "face already picked.\n")) << out;
    const size_t at = out.find("face already picked.\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(out.find("Third face", at), std::string::npos) << out;
}

// The area of every face of the scene, newest first, and the number of
// trimmed edges of the newest face's loops.
std::vector<double> FaceAreas;
int NewestEdges = 0;
void LookAtFaces(void*)
{
    FaceAreas.clear();
    NewestEdges = 0;
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (!ob || nk_ob_rec(ob) != NK_FACE_ID) continue;
        double area = 0, err = 0;
        GI_IntegrateFace((NK_FACE*)ob, zktest::AreaIntegrand, nullptr, 1e-10, 1e-12, 0, &area, &err);
        FaceAreas.push_back(area);
        NK_BOUNDARY* first = ((NK_FACE*)ob)->bnd0;
        if (h == FirstHeader)
            for (NK_BOUNDARY* b = first; b; b = b->next == first ? nullptr : b->next)
                NewestEdges += nk_count(b);
    }
    DocumentModified = 0;
}

// Three edges of a box meeting at its corner (0, 0, 2) filleted with radius
// 0.5 by "flte", the box deleted: "corner" cuts each fillet back where the
// other two cross it (along the ball's circle there) and closes the hole
// with a patch on the three circles, near the ball's eighth (area pi/8).
TEST(PatchScript, CornerOfThreeEdgeFillets)
{
    static const Click e1 = {{1.5, 0, 2}, "Perspective"}, e2 = {{0, 1.5, 2}, "Perspective"},
                       e3 = {{0, 0, 1}, "Perspective"}, box = {{3, 1.5, 0}};
    static const Click f1 = {{1.5, 0.15, 0}}, f2 = {{0.15, 1.5, 0}}, f3 = {{0.15, 0, 1}, "Front"};
    const std::string out =
        Play({T("box 0,0,0 3,3,0 2"), T("kmflte"), T("edge"), Dialog("OK"), C(&e1), Dialog("OK"),
              C(&e2), Dialog("OK"), C(&e3), T(""), T("0.5"), T("Delete"), C(&box), T(""),
              T("kmcorner"), C(&f1), C(&f2), C(&f3), In(LookAtFaces)});
    EXPECT_TRUE(Has(out, "qzr_srf_fit_points_and_normals returned 0\n")) << out;
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(FaceAreas.size(), 4u) << out;
    EXPECT_EQ(NewestEdges, 3);
    EXPECT_NEAR(FaceAreas[0], M_PI / 8, 0.01) << out;
    // The fillets' quarter circles are pi/4 long; each lost the 0.5 next to
    // the corner.
    std::vector<double> fillets(FaceAreas.begin() + 1, FaceAreas.end());
    std::sort(fillets.begin(), fillets.end());
    const double want[3] = {1.5 * M_PI / 4, 2.5 * M_PI / 4, 2.5 * M_PI / 4};
    for (int i = 0; i < 3; i++) EXPECT_NEAR(fillets[i], want[i], 1e-4) << i;
}

}  // namespace patch_script_test
