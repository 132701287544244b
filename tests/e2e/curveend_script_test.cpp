// Commands that pick curves in the Top viewport: the curve-end tools (the
// continuity report of two curve ends, the refusal of end control points),
// the circle tangent to three curves, the common perpendicular of two
// curves and the surface-curvature test at a face's edge.
#include "app/app.h"
#include "commands/commands.h"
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
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace curveend_script_test {

namespace {

// World points clicked one per step in the Top viewport.
struct Click {
    double world[3];
};

void ClickAt(void* ctx)
{
    ASSERT_TRUE(zktest::ClickInTopViewport(((Click*)ctx)->world));
}

// Straight curves added to the scene, three doubles per end, and a closed
// circle through three points when Circle3 holds nine doubles.
std::vector<double> Lines, Circle3;
// Further curves added after the lines, newest last.
void (*MoreCurves)(void) = nullptr;
void AddLines(void*)
{
    for (size_t i = 0; i + 6 <= Lines.size(); i += 6)
        AddToScene(nk_crv_line(&Lines[i], &Lines[i + 3], 3));
    if (MoreCurves) MoreCurves();
    if (Circle3.size() == 9) {
        int code = 0;
        AddToScene(nk_crv_cir_3pt(&Circle3[0], &Circle3[3], &Circle3[6], 3, &code));
    }
    RegenAllViewports();
}

// The scene after the command: its object count and the toolkit copy of
// the newest object (when it is a one-spline curve).
int SceneCount;
HR_Nurb Newest;
double NewestStart[3];
void CountScene(void*)
{
    SceneCount = 0;
    NewestStart[0] = NewestStart[1] = NewestStart[2] = 1e300;
    if (FirstHeader) {
        void* ob = GetHeaderNkObject(FirstHeader);
        if (ob && nk_ob_rec(ob) == NK_CURVE_ID)
            CurvePointAt(ob, GetCurveDomainStart(ob), NewestStart);
    }
    for (Header* h = FirstHeader; h; h = h->next) SceneCount++;
    free(Newest.cv);
    free(Newest.knot);
    Newest = HR_Nurb{};
    NK_CURVE* crv = FirstHeader ? (NK_CURVE*)GetHeaderNkObject(FirstHeader) : nullptr;
    if (crv && nk_ob_rec(crv) == NK_CURVE_ID && crv->nbs == 1)
        HR_ConvertNK_SPLINEToNurb(crv->bs0, &Newest);
    DocumentModified = 0;
}

// Control point i of the newest curve in Cartesian coordinates.
std::array<double, 3> NewestCv(int i)
{
    const int g = Newest.dim + Newest.is_rat;
    const double* v = Newest.cv + g * i;
    const double w = Newest.is_rat ? v[3] : 1;
    return {v[0] / w, v[1] / w, v[2] / w};
}

// Runs the typed command with the clicks (null entries: an Enter typed in
// turn) and returns the console from the command on.
std::string RunWithClicks(const char* command, std::vector<Click*> clicks,
                          std::vector<const char*> after = {},
                          std::vector<const char*> before = {})
{
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoQueueStep(AddLines, nullptr);
    ZkAutoTypeLine(command);
    for (const char* line : before) ZkAutoTypeLine(line);
    for (Click* c : clicks) {
        if (c)
            ZkAutoQueueStep(ClickAt, c);
        else
            ZkAutoTypeLine("");
    }
    for (const char* line : after) ZkAutoTypeLine(line);
    ZkAutoQueueStep(CountScene, nullptr);
    ZkAutoTypeLine("Exit");
    const int rc = zktest::RunWinMainInProcess();
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    std::string out = std::regex_replace(ZkAutoTakeConsoleOutput(), pending, "");
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    const size_t at = out.find(std::string("Command: ") + command);
    return at == std::string::npos ? out : out.substr(at);
}

// Whether this build makes toolkit copies of kernel curves (the tools that
// edit a curve's control points need them).
bool HaveToolkitCopies()
{
    nk_init();
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    void* line = nk_crv_line(a, b, 3);
    HR_Nurb n = {};
    const int ok = NkCurveToNurb(&n, line);
    free(n.cv);
    free(n.knot);
    nk_free(&line);
    return ok != 0;
}

TEST(CurveEndScript, QCurvatureOfCollinearLines)
{
    Lines = {0, 0, 0, 4, 0, 0, 4, 0, 0, 8, 0, 0};
    Click a = {{3.8, 0, 0}}, b = {{4.2, 0, 0}};
    std::string out = RunWithClicks("QCurvature", {&a, &b});
    EXPECT_NE(out.find("Curves share tangency and curvature. (G2)\n"), std::string::npos) << out;
    // A corner: neither tangency, but both straight.
    Lines = {0, 0, 0, 4, 0, 0, 4, 0, 0, 4, 4, 0};
    Click c = {{4, 3.8, 0}};
    out = RunWithClicks("QCurvature", {&a, &c});
    EXPECT_NE(out.find("Curves don't share tangency, but have the same curvature.\n"),
              std::string::npos)
        << out;
    // Opposite directions meeting head to head still share the tangent.
    Lines = {0, 0, 0, 4, 0, 0, 8, 0, 0, 4, 0, 0};
    out = RunWithClicks("QCurvature", {&a, &b});
    EXPECT_NE(out.find("(G2)\n"), std::string::npos) << out;
}

TEST(CurveEndScript, EndBulgeRefusesTheEndPoints)
{
    if (!HaveToolkitCopies()) GTEST_SKIP() << "no toolkit copies of kernel curves in this build";
    Lines = {0, 0, 0, 5, 0, 0};
    Click curve = {{3.8, 0, 0}}, first = {{0, 0, 0}};
    const std::string out = RunWithClicks("EndBulge", {&curve, &first, nullptr});
    EXPECT_NE(out.find("Pick a point to adjust - enter to finish: \n"
                       "Can't adjust first or last point. Choose one of the interior points.\n"),
              std::string::npos)
        << out;
    // Enter replaced the curve by its raised copy.
    EXPECT_EQ(SceneCount, 1);
}

// A closed periodic cubic: the square of corners (+-4, +-4) as control
// points, the first three repeated at the end over uniform knots.
void AddPeriodicCubic(void)
{
    static const double corners[4][2] = {{4, 4}, {-4, 4}, {-4, -4}, {4, -4}};
    double cv[7 * 3] = {}, knot[9];
    for (int i = 0; i < 7; i++) {
        cv[3 * i] = corners[i % 4][0];
        cv[3 * i + 1] = corners[i % 4][1];
    }
    for (int i = 0; i < 9; i++) knot[i] = i;
    HR_Nurb n = {};
    n.dim = 3;
    n.order = 4;
    n.cv_count = 7;
    n.cv = cv;
    n.knot = knot;
    ASSERT_EQ(HR_IsClosedNurb(&n), 2);
    AddToScene(NurbToNkSpline(&n));
}

// A rational quarter circle of radius 4 from (4, 0, 0) to (0, 4, 0).
void AddQuarterArc(void)
{
    ArcSpec arc = {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 4}, M_PI / 2};
    AddToScene(NewArcCurve(&arc));
}

TEST(CurveEndScript, PeriodicAndRationalCurvesAreRefused)
{
    if (!HaveToolkitCopies()) GTEST_SKIP() << "no toolkit copies of kernel curves in this build";
    Lines = {};
    MoreCurves = AddPeriodicCubic;
    Click on = {{0, 11.0 / 3, 0}};
    std::string out = RunWithClicks("EndBulge", {&on});
    EXPECT_NE(out.find("Can't do this operation on a closed periodic curve.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(SceneCount, 1);

    // The end of the arc would move onto the line's start: refused.
    Lines = {0, 8, 0, 4, 8, 0};
    MoreCurves = AddQuarterArc;
    Click arc_end = {{0.2, 4, 0}}, line_start = {{0.2, 8, 0}};
    out = RunWithClicks("FixCurveEnd", {&arc_end, &line_start});
    MoreCurves = nullptr;
    EXPECT_NE(out.find("Can't change a rational curve just yet...\n"), std::string::npos) << out;
    EXPECT_EQ(SceneCount, 2);
}

TEST(CurveEndScript, CurvatureOfAStraightSegmentAddsNothing)
{
    Lines = {0, 0, 0, 4, 0, 0};
    Click curve = {{3, 0, 0}}, at = {{1.3, 0, 0}};
    const std::string out = RunWithClicks("Curvature", {&curve, &at});
    EXPECT_NE(out.find("Command: Curvature\nChoose an object: \nChoose a point: \n"),
              std::string::npos)
        << out;
    EXPECT_EQ(SceneCount, 1);
}

TEST(CurveEndScript, PerpendicularBlendBetweenParallelLines)
{
    Lines = {0, 0, 0, 4, 0, 0, 0, 2, 0, 4, 2, 0};
    Click a = {{2.7, 0, 0}}, pa = {{1, 0, 0}}, b = {{2.7, 2, 0}}, pb = {{3, 2, 0}};
    RunWithClicks("CurveBlendPerp", {&a, &pa, &b, &pb});
    ASSERT_EQ(SceneCount, 3);
    ASSERT_EQ(Newest.cv_count, 4);
    ASSERT_EQ(Newest.order, 4);
    // The ends on the picks (to a pixel), each leaving its line at a right
    // angle towards the other, a quarter of the distance long.
    const int g = Newest.dim + Newest.is_rat;
    const double* P0 = Newest.cv;
    const double* P1 = Newest.cv + g;
    const double* P2 = Newest.cv + 2 * g;
    const double* P3 = Newest.cv + 3 * g;
    EXPECT_NEAR(P0[0], 1, 0.05);
    EXPECT_NEAR(P0[1], 0, 1e-9);
    EXPECT_NEAR(P3[0], 3, 0.05);
    EXPECT_NEAR(P3[1], 2, 1e-9);
    const double quarter = PointDistance(P0, P3) / 4;
    EXPECT_NEAR(P1[0], P0[0], 1e-9);
    EXPECT_NEAR(P1[1], P0[1] + quarter, 1e-9);
    EXPECT_NEAR(P2[0], P3[0], 1e-9);
    EXPECT_NEAR(P2[1], P3[1] - quarter, 1e-9);
}

TEST(CurveEndScript, SeamMovedToAPickedPoint)
{
    Lines = {};
    Circle3 = {4, 0, 0, 0, 4, 0, -4, 0, 0};
    Click curve = {{0, -4, 0}}, seam = {{-4, 0, 0}};
    const std::string out = RunWithClicks("CurveSeam", {&curve, &seam});
    Circle3 = {};
    EXPECT_NE(out.find("Command: CurveSeam\nChoose a closed curve: \n"
                       "Choose new seam point: \n"),
              std::string::npos)
        << out;
    ASSERT_EQ(SceneCount, 1);
    // The replacing curve starts at the picked point (to a pixel).
    EXPECT_NEAR(NewestStart[0], -4, 0.05);
    EXPECT_NEAR(NewestStart[1], 0, 0.05);
}

TEST(CurveEndScript, CircleCentredOnALine)
{
    // Inside the line, and at its start (frames from the start alone).
    for (double x : {3.0, 0.0}) {
        Lines = {0, 0, 0, 4, 0, 0};
        Click on = {{x, 0, 0}};
        const std::string out = RunWithClicks("Circle", {&on}, {"2"}, {"OnCurve"});
        EXPECT_NE(out.find("Command: Circle\nCenter of circle (Vertical OnCurve): OnCurve\n"
                           "Center of circle: \nRadius: 2\n"),
                  std::string::npos)
            << out;
        // With the kernel's circles: the circle lies in the line's normal
        // plane through the picked point.
        if (SceneCount == 2) {
            ASSERT_GT(Newest.cv_count, 0);
            for (int i = 0; i < Newest.cv_count; i++) {
                EXPECT_NEAR(NewestCv(i)[0], x, 0.05) << i;
                EXPECT_NEAR(NewestCv(i)[0], NewestCv(0)[0], 1e-9);
            }
        } else {
            ADD_FAILURE() << "no circle at " << x;
        }
    }
}

TEST(CurveEndScript, BezierContinuingALineEnd)
{
    Lines = {0, 0, 0, 4, 0, 0};
    Click end = {{3.8, 0, 0}};
    const std::string out = RunWithClicks("Test", {&end}, {"2", "9,1,0"});
    EXPECT_NE(out.find("Command: Test\nChoose an object: \nChoose a point: 2\n"
                       "Choose a point: 9,1,0\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(SceneCount, 2);
    ASSERT_EQ(Newest.cv_count, 4);
    const int g = Newest.dim + Newest.is_rat;
    // From the line's end along its tangent; no curvature, so the third
    // point stays on the tangent line.
    const double want[4][3] = {{4, 0, 0}, {6, 0, 0}, {0, 0, 0}, {9, 1, 0}};
    for (int i : {0, 1, 3})
        for (int c = 0; c < 3; c++) EXPECT_NEAR(Newest.cv[g * i + c], want[i][c], 1e-9) << i;
    EXPECT_NEAR(Newest.cv[2 * g + 1], 0, 1e-9);
    EXPECT_NEAR(Newest.cv[2 * g + 2], 0, 1e-9);
}

TEST(CurveEndScript, EllipseCentredOnALine)
{
    // In the line's normal plane at (2, 0, 0): half axes 3 and 1.
    Lines = {0, 0, 0, 4, 0, 0};
    Click on = {{2, 0, 0}};
    const std::string out = RunWithClicks("Ellipse", {&on}, {"3", "1"}, {"OnCurve"});
    EXPECT_NE(out.find("Center point (Vertical OnCurve): OnCurve\nCenter point: \n"
                       "First Axis: 3\nSecond Axis: 1\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(SceneCount, 2);
    ASSERT_GT(Newest.cv_count, 0);
    double reach[2] = {0, 0};
    for (int i = 0; i < Newest.cv_count; i++) {
        const std::array<double, 3> v = NewestCv(i);
        EXPECT_NEAR(v[0], 2, 1e-9) << i;
        for (int k = 0; k < 2; k++) reach[k] = std::max(reach[k], std::fabs(v[k + 1]));
    }
    // The control net's box is the ellipse's: 3 along one axis, 1 along the other.
    EXPECT_NEAR(std::max(reach[0], reach[1]), 3, 1e-9);
    EXPECT_NEAR(std::min(reach[0], reach[1]), 1, 1e-9);
}

TEST(CurveEndScript, ContinuationArcToAPoint)
{
    // Tangent to the line at (4, 0, 0), through (6, 2, 0): the quarter of
    // radius 2 about (4, 2, 0), stored from its far end back to the line.
    Lines = {0, 0, 0, 4, 0, 0};
    Click end = {{3.8, 0, 0}};
    const std::string out = RunWithClicks("CArcPt", {&end}, {"6,2,0"});
    EXPECT_NE(out.find("Command: CArcPt\nChoose a curve to continue: \n"
                       "Choose endpoint of arc: 6,2,0\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(SceneCount, 2);
    ASSERT_EQ(Newest.cv_count, 3);
    ASSERT_EQ(Newest.is_rat, 1);
    const double want[3][3] = {{6, 2, 0}, {6, 0, 0}, {4, 0, 0}};
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(NewestCv(i)[k], want[i][k], 1e-9) << i;
}

TEST(CurveEndScript, ClosedCurvesAndInlinePointsAreRefused)
{
    Lines = {};
    Circle3 = {4, 0, 0, 0, 4, 0, -4, 0, 0};
    Click on_circle = {{0, -4, 0}};
    for (const char* command : {"CArc", "CArcPt"}) {
        const std::string out = RunWithClicks(command, {&on_circle});
        EXPECT_NE(out.find("Choose a curve to continue: Can't continue from a closed curve.\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(SceneCount, 1);
    }
    Circle3 = {};
    // Points on two lines along one line: no direction across them.
    Lines = {0, 0, 0, 4, 0, 0, 5, 0, 0, 9, 0, 0};
    Click a = {{2.7, 0, 0}}, pa = {{1, 0, 0}}, b = {{7.3, 0, 0}}, pb = {{8, 0, 0}};
    const std::string out = RunWithClicks("CurveBlendPerp", {&a, &pa, &b, &pb});
    EXPECT_NE(out.find("Unable to construct a blend there.\n"), std::string::npos) << out;
    EXPECT_EQ(SceneCount, 2);
}

TEST(CurveEndScript, QCurvatureOfALineAndAnArc)
{
    // The quarter circle of radius 4 from (4, 0, 0) to (0, 4, 0) meets a
    // line along its start tangent, and one across its end.
    MoreCurves = AddQuarterArc;
    struct Case {
        std::vector<double> line;
        Click on_line, on_arc;
        const char* report;
    } cases[] = {
        {{4, -4, 0, 4, 0, 0}, {{4, -0.3, 0}}, {{3.99, 0.3, 0}},
         "Curves share tangency but not curvature. (G1)\n"},
        {{0, 8, 0, 0, 4, 0}, {{0, 4.3, 0}}, {{0.3, 3.99, 0}},
         "Curves have different tangents and different curvatures.\n"},
    };
    for (Case& c : cases) {
        Lines = c.line;
        const std::string out = RunWithClicks("QCurvature", {&c.on_line, &c.on_arc});
        EXPECT_NE(out.find(c.report), std::string::npos) << out;
    }
    MoreCurves = nullptr;
}

TEST(CurveEndScript, ContinuationArcOnTheCurvatureCircle)
{
    // The quarter circle's end has a curvature circle: the option is offered
    // and continues on it (radius 4 about the origin).
    Lines = {};
    MoreCurves = AddQuarterArc;
    Click end = {{0.2, 4, 0}};
    const std::string out = RunWithClicks("CArc", {&end}, {"DefaultCenter", "90"});
    MoreCurves = nullptr;
    EXPECT_NE(out.find("Center of arc or distance (DefaultCenter): DefaultCenter\n"
                       "End point or angle: 90\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(SceneCount, 2);
    ASSERT_GE(Newest.cv_count, 3);
    int at_start = 0;
    for (int i : {0, Newest.cv_count - 1}) {
        const std::array<double, 3> v = NewestCv(i);
        EXPECT_NEAR(std::hypot(v[0], v[1]), 4, 1e-9);
        EXPECT_NEAR(v[2], 0, 1e-9);
        if (std::fabs(v[0]) < 1e-9 && std::fabs(v[1] - 4) < 1e-9) at_start++;
    }
    EXPECT_EQ(at_start, 1);
}

TEST(CurveEndScript, ContinuationArcQuestions)
{
    Lines = {0, 0, 0, 4, 0, 0};
    Click end = {{3.8, 0, 0}};
    // A straight end has no curvature circle: no "DefaultCenter".
    const std::string out = RunWithClicks("CArc", {&end}, {"2", "90"});
    EXPECT_NE(out.find("Command: CArc\nChoose a curve to continue: \n"
                       "Center of arc or distance: 2\nEnd point or angle: 90\n"),
              std::string::npos)
        << out;
    // With the kernel's arcs: a quarter of radius 2 about (4, -2, 0) through
    // the line's end, tangent to it. The cursor, left on the line at the
    // pick, lies on the clockwise side of the start ray: the typed angle
    // sweeps that way, and the arc is stored from its far end (2, -2, 0)
    // counter-clockwise back to the line's end.
    if (SceneCount == 2) {
        ASSERT_GE(Newest.cv_count, 3);
        const int g = Newest.dim + Newest.is_rat;
        const double* last = Newest.cv + g * (Newest.cv_count - 1);
        const double* before = last - g;
        const double w0 = Newest.is_rat ? Newest.cv[3] : 1, w1 = Newest.is_rat ? last[3] : 1;
        EXPECT_NEAR(Newest.cv[0] / w0, 2, 1e-9);
        EXPECT_NEAR(Newest.cv[1] / w0, -2, 1e-9);
        EXPECT_NEAR(last[0] / w1, 4, 1e-9);
        EXPECT_NEAR(last[1] / w1, 0, 1e-9);
        // It arrives at the line's end along the line.
        EXPECT_NEAR(before[1], 0, 1e-9);
    }
}

TEST(CurveEndScript, FixCurveEndOfATwoPointLineMovesItsEnd)
{
    if (!HaveToolkitCopies()) GTEST_SKIP() << "no toolkit copies of kernel curves in this build";
    Lines = {0, 0, 0, 4, 0, 0, 5, 1, 0, 5, 4, 0};
    Click change = {{3.8, 0, 0}}, match = {{5, 1.2, 0}};
    RunWithClicks("FixCurveEnd", {&change, &match});
    ASSERT_EQ(SceneCount, 2);
    ASSERT_EQ(Newest.cv_count, 2);
    const int g = Newest.dim + Newest.is_rat;
    EXPECT_NEAR(Newest.cv[0], 0, 1e-12);
    EXPECT_NEAR(Newest.cv[g], 5, 1e-12);
    EXPECT_NEAR(Newest.cv[g + 1], 1, 1e-12);
}


// ---- circles and lines that touch picked curves ------------------------------------------

// The newest curve's points at n even parameters of its domain.
std::vector<std::array<double, 3>> NewestSamples(int n)
{
    std::vector<std::array<double, 3>> pts;
    if (Newest.cv_count < Newest.order) return pts;
    const double t0 = Newest.knot[Newest.order - 2];
    const double t1 = Newest.knot[Newest.cv_count - 1];
    for (int i = 0; i < n; i++) {
        std::array<double, 3> P{};
        HR_EvNurbPoint(&Newest, 0, t0 + (t1 - t0) * i / n, P.data());
        pts.push_back(P);
    }
    return pts;
}

TEST(CircleTTTScript, InscribedCircleOfATriangle)
{
    Lines = {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 3, 0, 4, 0, 0, 0, 3, 0};
    Click a = {{1.2, 0, 0}}, b = {{0, 1.3, 0}}, c = {{1.5, 1.875, 0}};
    const std::string out = RunWithClicks("CircleTTT", {&a, &b, &c});
    EXPECT_NE(out.find("Command: CircleTTT\nChoose first curve: \nChoose second curve: \n"
                       "Choose third curve: \nCommand: "),
              std::string::npos)
        << out;
    ASSERT_EQ(SceneCount, 4);
    // Centre (1, 1, 0), radius 1, whatever pixels the picks fell on.
    const auto pts = NewestSamples(8);
    ASSERT_EQ(pts.size(), 8u);
    for (const auto& P : pts) {
        EXPECT_NEAR(std::hypot(P[0] - 1, P[1] - 1), 1, 1e-9);
        EXPECT_NEAR(P[2], 0, 1e-12);
    }
}

TEST(CircleTTTScript, ParallelLinesHaveNoTangentCircle)
{
    Lines = {0, 0, 0, 6, 0, 0, 0, 1, 0, 6, 1, 0, 0, 3, 0, 6, 3, 0};
    Click a = {{1, 0, 0}}, b = {{2, 1, 0}}, c = {{3, 3, 0}};
    const std::string out = RunWithClicks("CircleTTT", {&a, &b, &c});
    // The message follows the last pick's prompt on its line.
    EXPECT_NE(out.find("Choose third curve: "
                       "Unable to calculate circle tangent to those 3 curves.\nCommand: "),
              std::string::npos)
        << out;
    EXPECT_EQ(SceneCount, 3);
}

TEST(LinePPScript, CommonPerpendicularOfCrossingLines)
{
    // In the Top view the second line, one unit up, crosses the first.
    Lines = {-1, 0, 0, 1, 0, 0, 0, -1, 1, 0, 1, 1};
    Click a = {{0.5, 0, 0}}, b = {{0, -0.6, 1}};
    const std::string out = RunWithClicks("LinePP", {&a, &b});
    EXPECT_NE(out.find("Command: LinePP\nPick somewhere nearby the perpendicular point: \n"
                       "Pick somewhere nearby the perpendicular point: \nCommand: "),
              std::string::npos)
        << out;
    ASSERT_EQ(SceneCount, 3);
    ASSERT_EQ(Newest.cv_count, 2);
    const int g = Newest.dim + Newest.is_rat;
    const double want[2][3] = {{0, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 2; i++) {
        const double w = Newest.is_rat ? Newest.cv[g * i + 3] : 1;
        for (int k = 0; k < 3; k++) EXPECT_NEAR(Newest.cv[g * i + k] / w, want[i][k], 1e-12);
    }
}

// ---- the surface's curvature across a face's edge ----------------------------------------

// The face on z = x^2 / 2 over x in [0, 2], y in [0, 4]: across its edge
// x = 0 the curvature is 1.
void AddBentFace(void*)
{
    double knot_u[4] = {0, 0, 1, 1}, knot_v[2] = {0, 1};
    double cv[18] = {0, 0, 0, 0, 4, 0, 1, 0, 0, 1, 4, 0, 2, 0, 2, 2, 4, 2};
    HR_NurbSrf s = {3, 0, {3, 2}, {3, 2}, {knot_u, knot_v}, cv};
    NK_SURFACE* srf = nullptr;
    ASSERT_EQ(HR_ConvertNurbSrfToNK_SURFACE(&s, &srf), 0);
    AddToScene(srf);
    RegenAllViewports();
}

struct CurvatureLook {
    double probe[3];  // a point of the preview circle off the face's outline
    double edge[3];   // where the cursor goes
    uint32_t before = 0, during = 0;
};

uint32_t WindowPixelsNear(Viewport* vp, const double* P)
{
    double w[2];
    if (!ProjectWorldPointToWindow(P, w, vp)) return 0;
    ZkSurface* s = ZkAutoCapture(vp->hwnd, FALSE);
    uint32_t sum = 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            sum ^= ZkAutoPixel(s, (int)std::lround(w[0]) + dx, (int)std::lround(w[1]) + dy) *
                   (3 * dy + dx + 5);
    ZkAutoFreeSurface(s);
    return sum;
}

void LookDuring(void* ctx)
{
    CurvatureLook* l = (CurvatureLook*)ctx;
    l->during = WindowPixelsNear(zktest::TopViewport(), l->probe);
}

void LookThenHoverEdge(void* ctx)
{
    CurvatureLook* l = (CurvatureLook*)ctx;
    Viewport* vp = zktest::TopViewport();
    ASSERT_NE(vp, nullptr);
    l->before = WindowPixelsNear(vp, l->probe);
    double w[2];
    ASSERT_TRUE(ProjectWorldPointToWindow(l->edge, w, vp));
    ZkAutoMouseMove(vp->hwnd, (int)std::lround(w[0]), (int)std::lround(w[1]), 0);
    ZkAutoQueueStep(LookDuring, l);
    ZkAutoTypeLine("!");
    ZkAutoTypeLine("Exit");
}

TEST(CurvaSrfScript, PreviewShowsTheCurvatureCircleAtAnEdge)
{
    // The circle of radius 1 about (0, 1.5, 1) stands in the x-z plane: in
    // the Top view it covers x in [-1, 1] at y = 1.5, left of the face.
    CurvatureLook look = {{-0.7, 1.5, 0}, {0, 1.5, 0}};
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoQueueStep(AddBentFace, nullptr);
    ZkAutoTypeLine("CurvaSrf");
    ZkAutoQueueStep(LookThenHoverEdge, &look);
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    const std::string out = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_NE(out.find("Command: CurvaSrf\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("CurvaSrf is not available"), std::string::npos) << out;
    EXPECT_NE(look.before, look.during);
}

}  // namespace

}  // namespace curveend_script_test
