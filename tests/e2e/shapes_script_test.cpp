// Circles, arcs, polygons, rectangles and solid primitives typed into the
// program: the console a user sees, the records the inputs hand back and the
// objects in the scene afterwards.
#include "app/app.h"
#include "commands/commands.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "support/near3.h"
#include "tests/kernel/nk_tri_fixture.h"

namespace shapes_script_test {

using zktest::ExpectNear3;

namespace {

// What an input routine handed back, taken by the command "Capture".
struct Captured {
    int rc = -1;
    CircleSpec circle[2] = {};
    ArcSpec arc = {};
    PolygonSpec polygon = {};
    RectangleSpec rect = {};
    BoxSpec box = {};
    CylinderSpec cylinder = {};
    TwoRadiusSpec two = {};
    TorusSpec torus = {};
};
Captured Got;
int (*CaptureInput)(void) = nullptr;

int CaptureCommand(void)
{
    Got.rc = CaptureInput ? CaptureInput() : -1;
    return 1;
}

void RegisterCapture(void*)
{
    RegisterCommand("Capture", CaptureCommand);
}

// The scene after the last typed line: per object its kind ('c' curve,
// 'f' face or surface, 's' shell) and, for curves, points along it.
struct Scene {
    std::vector<char> kinds;
    std::vector<std::vector<double>> samples;  // 3 doubles each, 400 samples
    std::vector<double> lengths;               // polygon lengths of the samples
    std::vector<std::array<double, 6>> boxes;  // per shell: min x, y, z, max x, y, z
    // Per shell: its triangulation's area and signed volume, its outer flag
    // and its unpaired tedges.
    std::vector<MeshMeasure> meshes;
    std::vector<int> outers, unpaired, faces;
    int undo_records = 0;
};

void LookAtScene(void* ctx)
{
    Scene* s = (Scene*)ctx;
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        const int rec = ob ? nk_ob_rec(ob) : 0;
        std::vector<double> pts;
        double length = 0;
        if (rec && nk_is_a(rec, NK_CURVE_ID)) {
            s->kinds.push_back('c');
            const double t0 = GetCurveDomainStart(ob), t1 = GetCurveDomainEnd(ob);
            const int n = 4000;
            double prev[3] = {0, 0, 0};
            for (int i = 0; i <= n; i++) {
                double p[3] = {0, 0, 0};
                CurvePointAt(ob, t0 + (t1 - t0) * i / n, p);
                if (i % 10 == 0) pts.insert(pts.end(), p, p + 3);
                if (i) length += PointDistance(prev, p);
                for (int c = 0; c < 3; c++) prev[c] = p[c];
            }
        } else if (rec && nk_is_a(rec, NK_SHELL_ID)) {
            s->kinds.push_back('s');
            const NK_MMBOX* b = nk_ob_box(ob);
            if (b)
                s->boxes.push_back({b->min[0], b->min[1], b->min[2], b->max[0], b->max[1],
                                    b->max[2]});
            NK_MESH* m = nk_tri_shell((NK_SHELL*)ob);
            s->meshes.push_back(Measure(m));
            nk_free((void**)&m);
            s->outers.push_back(((NK_SHELL*)ob)->outer);
            s->unpaired.push_back(nk_sh_unpaired_te((NK_SHELL*)ob, 0));
            s->faces.push_back(nk_count(ob));
        } else {
            // Surfaces: a grid of points over the domain.
            s->kinds.push_back('f');
            double dom[4];
            if (ob && nk_domain(ob, dom) >= 0)
                for (int i = 0; i <= 8; i++)
                    for (int j = 0; j <= 8; j++) {
                        double p[3];
                        // The domain: low u, low v, high u, high v.
                        if (nk_eval2_0(dom[0] + (dom[2] - dom[0]) * i / 8,
                                       dom[1] + (dom[3] - dom[1]) * j / 8, ob, p) >= 0)
                            pts.insert(pts.end(), p, p + 3);
                    }
        }
        s->samples.push_back(pts);
        s->lengths.push_back(length);
    }
    s->undo_records = UndoStack.count;
    DocumentModified = 0;
}

std::string Session(const std::string& out)
{
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    return std::regex_replace(out, pending, "");
}

// Types the lines into the program in this process (with "Capture"
// registered), looks at the scene after the last one and returns the
// console from the first command to the look.
std::string Type(const std::vector<const char*>& lines, Scene* scene = nullptr)
{
    static Scene ignored;
    ignored = Scene();
    Got = Captured();
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoQueueStep(RegisterCapture, nullptr);
    for (const char* line : lines) ZkAutoTypeLine(line);
    ZkAutoQueueStep(LookAtScene, scene ? scene : &ignored);
    ZkAutoTypeLine("Exit");
    const int rc = zktest::RunWinMainInProcess();
    std::string out = Session(ZkAutoTakeConsoleOutput());
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    const size_t first = out.find("Command: ");
    const size_t exit = out.rfind("Command: Exit");
    if (first == std::string::npos || exit == std::string::npos) return out;
    return out.substr(first, exit - first);
}


void ExpectCircle(const CircleSpec& c, const double* center, double radius)
{
    ExpectNear3(c.frame.origin, center[0], center[1], center[2]);
    EXPECT_NEAR(c.radius, radius, 1e-12);
    // Unit, perpendicular axes.
    EXPECT_NEAR(GetVectorLength(c.frame.x), 1, 1e-12);
    EXPECT_NEAR(GetVectorLength(c.frame.y), 1, 1e-12);
    EXPECT_NEAR(c.frame.x[0] * c.frame.y[0] + c.frame.x[1] * c.frame.y[1] +
                    c.frame.x[2] * c.frame.y[2],
                0, 1e-12);
}

// Every sample of a curve lies on the circle.
void ExpectSamplesOnCircle(const std::vector<double>& pts, const double* c, double r,
                           const double* normal)
{
    ASSERT_FALSE(pts.empty());
    for (size_t i = 0; i < pts.size(); i += 3) {
        const double d[3] = {pts[i] - c[0], pts[i + 1] - c[1], pts[i + 2] - c[2]};
        EXPECT_NEAR(GetVectorLength(d), r, 1e-9);
        EXPECT_NEAR(d[0] * normal[0] + d[1] * normal[1] + d[2] * normal[2], 0, 1e-9);
    }
}

// ---- circles -----------------------------------------------------------------------------

TEST(CircleScript, CentreAndTypedRadius)
{
    CaptureInput = [] {
        return GetCircle(&Got.circle[0], nullptr, nullptr, 0);
    };
    EXPECT_EQ(Type({"Capture", "1,2,0", "5"}),
              "Command: Capture\n"
              "Center of circle (Vertical OnCurve): 1,2,0\n"
              "Radius: 5\n");
    ASSERT_EQ(Got.rc, 1);
    const double c[3] = {1, 2, 0};
    ExpectCircle(Got.circle[0], c, 5);
    ExpectNear3(Got.circle[0].frame.x, 1, 0, 0);
    ExpectNear3(Got.circle[0].frame.y, 0, 1, 0);
    // A point at the radius question gives the distance.
    Type({"Capture", "0,0,0", "3,4,0"});
    EXPECT_EQ(Got.rc, 1);
    EXPECT_NEAR(Got.circle[0].radius, 5, 1e-12);
}

TEST(CircleScript, BadRadiusAnswersAreRefused)
{
    CaptureInput = [] {
        return GetCircle(&Got.circle[0], nullptr, nullptr, 0);
    };
    for (const char* answer : {"nan", "word", "1e999", "0", "-3", "0.0000001", "!"}) {
        // An unusable word is passed over: the question still waits.
        Type({"Capture", "0,0,0", answer, "!"});
        EXPECT_EQ(Got.rc, 0) << answer;
    }
    // Zero allowed: a typed 0 is a radius.
    CaptureInput = [] {
        return GetCircle(&Got.circle[0], nullptr, nullptr, 1);
    };
    Type({"Capture", "0,0,0", "0"});
    EXPECT_EQ(Got.rc, 1);
    EXPECT_EQ(Got.circle[0].radius, 0);
}

TEST(CircleScript, VerticalCircleStandsOnThePlane)
{
    CaptureInput = [] {
        return GetCircle(&Got.circle[0], nullptr, nullptr, 0);
    };
    EXPECT_EQ(Type({"Capture", "Vertical", "1,0,0", "4,0,0"}),
              "Command: Capture\n"
              "Center of circle (Vertical OnCurve): Vertical\n"
              "Center of circle: 1,0,0\n"
              "Radius Point: 4,0,0\n");
    ASSERT_EQ(Got.rc, 1);
    const double c[3] = {1, 0, 0};
    ExpectCircle(Got.circle[0], c, 3);
    ExpectNear3(Got.circle[0].frame.x, 1, 0, 0);
    ExpectNear3(Got.circle[0].frame.y, 0, 0, 1);
    // The radius point on the centre refuses.
    Type({"Capture", "Vertical", "1,0,0", "1,0,0"});
    EXPECT_EQ(Got.rc, 0);
}

TEST(CircleScript, OnCurveWithoutACurvePrints)
{
    CaptureInput = [] {
        return GetCircle(&Got.circle[0], nullptr, nullptr, 0);
    };
    EXPECT_EQ(Type({"Capture", "OnCurve", "1,1,0"}),
              "Command: Capture\n"
              "Center of circle (Vertical OnCurve): OnCurve\n"
              "Center of circle: 1,1,0\n"
              "Didn't find a curve there.\n");
    EXPECT_EQ(Got.rc, 0);
}

TEST(CircleScript, TwoAndThreePoints)
{
    CaptureInput = [] {
        return GetTwoPointCircle(&Got.circle[0]);
    };
    EXPECT_EQ(Type({"Capture", "0,0,0", "4,0,0"}),
              "Command: Capture\n"
              "First point (Vertical): 0,0,0\n"
              "Second point: 4,0,0\n");
    ASSERT_EQ(Got.rc, 1);
    const double c2[3] = {2, 0, 0};
    ExpectCircle(Got.circle[0], c2, 2);
    ExpectNear3(Got.circle[0].frame.y, 0, 1, 0);
    Type({"Capture", "Vertical", "0,0,0", "4,0,0"});
    ASSERT_EQ(Got.rc, 1);
    ExpectNear3(Got.circle[0].frame.y, 0, 0, 1);
    Type({"Capture", "1,1,0", "1,1,0"});
    EXPECT_EQ(Got.rc, 0);

    CaptureInput = [] {
        return GetThreePointCircle(&Got.circle[0]);
    };
    EXPECT_EQ(Type({"Capture", "1,0,0", "0,1,0", "-1,0,0"}),
              "Command: Capture\n"
              "First point: 1,0,0\n"
              "Second point: 0,1,0\n"
              "Third point: -1,0,0\n");
    ASSERT_EQ(Got.rc, 1);
    const double c0[3] = {0, 0, 0};
    ExpectCircle(Got.circle[0], c0, 1);
    ExpectNear3(Got.circle[0].frame.x, 1, 0, 0);
    // Collinear points: refused without a message.
    EXPECT_EQ(Type({"Capture", "0,0,0", "1,0,0", "2,0,0"}),
              "Command: Capture\n"
              "First point: 0,0,0\n"
              "Second point: 1,0,0\n"
              "Third point: 2,0,0\n");
    EXPECT_EQ(Got.rc, 0);
}

TEST(CircleScript, TwoRadiiTakeZeroAndSmaller)
{
    CaptureInput = [] {
        return GetCenterAndTwoRadii(&Got.circle[0], &Got.circle[1], "Base point", nullptr,
                                    nullptr);
    };
    EXPECT_EQ(Type({"Capture", "0,0,0", "3", "0"}),
              "Command: Capture\n"
              "Base point: 0,0,0\n"
              "Radius: 3\n"
              "Second radius: 0\n");
    ASSERT_EQ(Got.rc, 1);
    EXPECT_EQ(Got.circle[0].radius, 3);
    EXPECT_EQ(Got.circle[1].radius, 0);
    Type({"Capture", "0,0,0", "0", "1,0,0"});
    ASSERT_EQ(Got.rc, 1);
    EXPECT_EQ(Got.circle[0].radius, 0);
    EXPECT_NEAR(Got.circle[1].radius, 1, 1e-12);
    // A negative second radius is refused.
    Type({"Capture", "0,0,0", "3", "-1"});
    EXPECT_EQ(Got.rc, 0);
}

TEST(CircleScript, CommandsAddTheCircle)
{
    const double n[3] = {0, 0, 1};
    {
        Scene s;
        Type({"3Circle", "1,0,0", "0,1,0", "-1,0,0"}, &s);
        ASSERT_EQ(s.kinds.size(), 1u);
        const double c[3] = {0, 0, 0};
        ExpectSamplesOnCircle(s.samples[0], c, 1, n);
    }
    {
        Scene s;
        Type({"2Circle", "0,0,0", "4,0,0"}, &s);
        ASSERT_EQ(s.kinds.size(), 1u);
        const double c[3] = {2, 0, 0};
        ExpectSamplesOnCircle(s.samples[0], c, 2, n);
        // The kernel's circle, reversed: from centre + r y counter-clockwise
        // about the normal, a quarter on at centre - r x.
        const double* p = s.samples[0].data();
        ExpectNear3(p, 2, 2, 0, 1e-12);
        ExpectNear3(p + 300, 0, 0, 0, 1e-12);
    }
    {
        Scene s;
        Type({"Circle", "Vertical", "0,0,0", "0,2,0"}, &s);
        ASSERT_EQ(s.kinds.size(), 1u);
        const double c[3] = {0, 0, 0}, nx[3] = {1, 0, 0};
        ExpectSamplesOnCircle(s.samples[0], c, 2, nx);
    }
    {
        // The rational quintic test circle: its ends are given back the
        // circle's start point.
        Scene s;
        Type({"TestCircle", "0,0,0", "2"}, &s);
        ASSERT_EQ(s.kinds.size(), 1u);
        const std::vector<double>& p = s.samples[0];
        ExpectNear3(p.data(), 2, 0, 0, 1e-12);
        ExpectNear3(p.data() + p.size() - 3, 2, 0, 0, 1e-12);
    }
    {
        // Collinear points add nothing and print nothing.
        Scene s;
        EXPECT_EQ(Type({"3Circle", "0,0,0", "1,0,0", "2,0,0"}, &s),
                  "Command: 3Circle\n"
                  "First point: 0,0,0\n"
                  "Second point: 1,0,0\n"
                  "Third point: 2,0,0\n");
        EXPECT_TRUE(s.kinds.empty());
    }
}

// Whether the Top viewport's back buffer shows the newest object's colour
// about the projections of the probe points (1 each) or not (0).
struct PixelProbe {
    std::vector<std::array<double, 3>> points;
    std::vector<int> found;
};

void ProbeTopViewport(void* ctx)
{
    PixelProbe* p = (PixelProbe*)ctx;
    ASSERT_NE(zktest::TopViewport(), nullptr);
    ASSERT_NE(FirstHeader, nullptr);
    RegenAllViewports();
    const int color = GetObjectLayerColorIndex(FirstHeader);
    for (const auto& w : p->points) p->found.push_back(zktest::LitNear("Top", w.data(), color));
    DocumentModified = 0;
}

TEST(CircleScript, CircleIsDrawnInTheTopViewport)
{
    PixelProbe probe;
    probe.points = {{5, 0, 0}, {-5, 0, 0}, {0, 5, 0}, {0, -5, 0}, {0, 0, 0}};
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    for (const char* line : {"Circle", "0,0,0", "5"}) ZkAutoTypeLine(line);
    ZkAutoQueueStep(ProbeTopViewport, &probe);
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    ASSERT_EQ(probe.found.size(), 5u);
    EXPECT_EQ(probe.found, (std::vector<int>{1, 1, 1, 1, 0}));
}

// The box (0,0,0) - (1,2,3) seen from above: its outline is lit, its inside
// is not (away from the faces' middle iso-curves x = 0.5 and y = 1).
TEST(PrimitiveScript, BoxOutlineIsDrawnInTheTopViewport)
{
    PixelProbe probe;
    probe.points = {{0.5, 0, 0},  {1, 1, 0},      {0.5, 2, 0},   {0, 1, 0},
                    {0.25, 0.5, 0}, {0.75, 1.5, 0}, {0.25, 1.5, 0}};
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    for (const char* line : {"box", "0,0,0", "1,2,0", "3"}) ZkAutoTypeLine(line);
    ZkAutoQueueStep(ProbeTopViewport, &probe);
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(probe.found, (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
}

TEST(CircleToNurb, NinePointQuadraticOfRadiusTwo)
{
    CircleSpec c = {};
    c.frame.x[0] = 1;
    c.frame.y[1] = 1;
    c.radius = 2;
    HR_Nurb n = {};
    ASSERT_EQ(CircleToNurb(&c, &n), 0);
    EXPECT_EQ(n.cv_count, 9);
    EXPECT_EQ(n.order, 3);
    EXPECT_EQ(n.is_rat, 1);
    for (int i = 1; i < 9; i += 2) EXPECT_EQ(n.cv[4 * i + 3], 0.7071067811865476);
    const double pi = M_PI;
    const double knots[10] = {0, 0, pi, pi, 2 * pi, 2 * pi, 3 * pi, 3 * pi, 4 * pi, 4 * pi};
    for (int i = 0; i < 10; i++) EXPECT_NEAR(n.knot[i], knots[i], 1e-12);
    // Closed: the last point is the first (2, 0, 0).
    ExpectNear3(n.cv, 2, 0, 0);
    ExpectNear3(n.cv + 32, 2, 0, 0);
    free(n.cv);
    free(n.knot);
}

// ---- arcs ------------------------------------------------------------------------------------

// The arc's end point: centre + r (cos a x + sin a y).
void ArcEnd(const ArcSpec& a, double* out)
{
    AddScaledVectors2(a.circle.frame.origin, a.circle.frame.x, a.circle.radius * std::cos(a.angle),
                      a.circle.frame.y, a.circle.radius * std::sin(a.angle), out);
}

TEST(ArcScript, CentreStartAndEndOrAngle)
{
    CaptureInput = [] {
        return GetCenterArc(&Got.arc);
    };
    EXPECT_EQ(Type({"Capture", "0,0,0", "2,0,0", "90"}),
              "Command: Capture\n"
              "Center point: 0,0,0\n"
              "Start of arc: 2,0,0\n"
              "End point or angle: 90\n");
    ASSERT_EQ(Got.rc, 1);
    EXPECT_NEAR(Got.arc.angle, M_PI / 2, 1e-12);
    double end[3];
    ArcEnd(Got.arc, end);
    ExpectNear3(end, 0, 2, 0);
    // An end point below the start ray sweeps counter-clockwise past it.
    Type({"Capture", "0,0,0", "2,0,0", "0,-3,0"});
    ASSERT_EQ(Got.rc, 1);
    EXPECT_NEAR(Got.arc.angle, 1.5 * M_PI, 1e-12);
    EXPECT_NEAR(Got.arc.circle.radius, 2, 1e-12);
    // Refused: a zero sweep, an end on the start ray, bad numbers.
    for (const char* answer : {"0", "5,0,0", "nan", "400", "!"}) {
        Type({"Capture", "0,0,0", "2,0,0", answer, "!"});
        EXPECT_EQ(Got.rc, 0) << answer;
    }
}

// Moves the mouse over the Top viewport to a world point.
void MoveMouseTo(void* ctx)
{
    const double* w = (const double*)ctx;
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        char title[64];
        GetWindowText(vp->hwnd, title, sizeof title);
        if (std::string(title) != "Top") continue;
        double s[2];
        ProjectWorldPointToWindow(w, s, vp);
        ZkAutoMouseMove(vp->hwnd, (int)std::lround(s[0]), (int)std::lround(s[1]), 0);
    }
}

TEST(ArcScript, CursorBelowTheStartRayGoesClockwise)
{
    static double below[3] = {1, -1, 0};
    CaptureInput = [] {
        return GetCenterArc(&Got.arc);
    };
    struct Case {
        const char* answer;
        double angle;  // the stored sweep
        double x[3];   // the stored start direction
    } cases[] = {
        // A typed angle on the clockwise side.
        {"90", -M_PI / 2, {1, 0, 0}},
        // A picked end: stored from it counter-clockwise back to the start.
        {"0,-2,0", M_PI / 2, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        Got = Captured();
        zktest::TempDir dir;
        ZkAutoReset();
        ZkSetProgramFolder(dir.path.c_str());
        ZkAutoQueueStep(RegisterCapture, nullptr);
        for (const char* line : {"Capture", "0,0,0", "2,0,0"}) ZkAutoTypeLine(line);
        ZkAutoQueueStep(MoveMouseTo, below);
        ZkAutoTypeLine(c.answer);
        ZkAutoTypeLine("Exit");
        EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
        ZkAutoTakeConsoleOutput();
        ZkSetProgramFolder(nullptr);
        ASSERT_EQ(Got.rc, 1) << c.answer;
        EXPECT_NEAR(Got.arc.angle, c.angle, 1e-12) << c.answer;
        ExpectNear3(Got.arc.circle.frame.x, c.x[0], c.x[1], c.x[2]);
    }
}

TEST(ArcScript, ThreePointsAndDirection)
{
    CaptureInput = [] {
        return GetThreePointArc(&Got.arc);
    };
    Type({"Capture", "2,0,0", "0,2,0", "-2,0,0"});
    ASSERT_EQ(Got.rc, 1);
    EXPECT_NEAR(Got.arc.angle, M_PI, 1e-12);
    double end[3];
    ArcEnd(Got.arc, end);
    ExpectNear3(end, -2, 0, 0);
    // The arc through (0, -2) runs the other way round.
    Type({"Capture", "2,0,0", "0,-2,0", "-2,0,0"});
    ASSERT_EQ(Got.rc, 1);
    ArcEnd(Got.arc, end);
    ExpectNear3(end, -2, 0, 0);
    double mid[3];
    AddScaledVectors2(Got.arc.circle.frame.origin, Got.arc.circle.frame.x,
                      2 * std::cos(Got.arc.angle / 2), Got.arc.circle.frame.y,
                      2 * std::sin(Got.arc.angle / 2), mid);
    ExpectNear3(mid, 0, -2, 0);

    CaptureInput = [] {
        return GetDirectionArc(&Got.arc);
    };
    EXPECT_EQ(Type({"Capture", "0,0,0", "2,0,0", "0,1,0"}),
              "Command: Capture\n"
              "Start point: 0,0,0\n"
              "End point: 2,0,0\n"
              "Direction: 0,1,0\n");
    ASSERT_EQ(Got.rc, 1);
    // Stored from the end back to the start, through (1, 1, 0).
    ExpectNear3(Got.arc.circle.frame.origin, 1, 0, 0);
    EXPECT_NEAR(Got.arc.angle, M_PI, 1e-12);
    AddScaledVectors2(Got.arc.circle.frame.origin, Got.arc.circle.frame.x, std::cos(M_PI / 2),
                      Got.arc.circle.frame.y, std::sin(M_PI / 2), mid);
    ExpectNear3(mid, 1, 1, 0);
    // A direction along the chord makes no arc.
    Type({"Capture", "0,0,0", "2,0,0", "3,0,0"});
    EXPECT_EQ(Got.rc, 0);
}

TEST(ArcScript, CommandsAddTheArc)
{
    Scene s;
    Type({"Arc", "0,0,0", "2,0,0", "90"}, &s);
    ASSERT_EQ(s.kinds.size(), 1u);
    const std::vector<double>& p = s.samples[0];
    ExpectNear3(p.data(), 2, 0, 0, 1e-9);
    ExpectNear3(p.data() + p.size() - 3, 0, 2, 0, 1e-9);
    Scene d;
    Type({"DirArc", "0,0,0", "2,0,0", "0,1,0"}, &d);
    ASSERT_EQ(d.kinds.size(), 1u);
    const double c[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    ExpectSamplesOnCircle(d.samples[0], c, 1, n);
    // Half way along it passes (1, 1, 0).
    ExpectNear3(d.samples[0].data() + 3 * 200, 1, 1, 0, 1e-6);
}

// ---- ellipses ----------------------------------------------------------------------------------------

EllipseSpec Ellipse;
EllipsoidSpec Ellipsoid;

TEST(EllipseScript, AxesFlatUprightAndHeight)
{
    CaptureInput = [] {
        return GetEllipse(&Ellipse);
    };
    EXPECT_EQ(Type({"Capture", "1,1,0", "4,1,0", "2"}),
              "Command: Capture\n"
              "Center point (Vertical OnCurve): 1,1,0\n"
              "First axis: 4,1,0\n"
              "Second axis: 2\n");
    ASSERT_EQ(Got.rc, 1);
    ExpectNear3(Ellipse.frame.origin, 1, 1, 0);
    ExpectNear3(Ellipse.frame.x, 1, 0, 0);
    ExpectNear3(Ellipse.frame.y, 0, 1, 0);
    EXPECT_NEAR(Ellipse.rx, 3, 1e-12);
    EXPECT_NEAR(Ellipse.ry, 2, 1e-12);
    // Upright: the second axis along the construction plane's normal.
    Type({"Capture", "Vertical", "0,0,0", "3,0,0", "-2"});
    ASSERT_EQ(Got.rc, 1);
    ExpectNear3(Ellipse.frame.y, 0, 0, 1);
    EXPECT_NEAR(Ellipse.ry, 2, 1e-12);
    // Degenerate axes refuse.
    Type({"Capture", "0,0,0", "3,0,0", "0"});
    EXPECT_EQ(Got.rc, 0);

    CaptureInput = [] {
        return GetEllipsoid(&Ellipsoid);
    };
    EXPECT_EQ(Type({"Capture", "0,0,0", "3,0,0", "2", "-4"}),
              "Command: Capture\n"
              "Center point: 0,0,0\n"
              "First axis: 3,0,0\n"
              "Second axis: 2\n"
              "Height: -4\n");
    ASSERT_EQ(Got.rc, 1);
    EXPECT_NEAR(Ellipsoid.rz, 4, 1e-12);

    // With the kernel's ellipses the command adds the full ellipse.
    Scene sc;
    Type({"Ellipse", "0,0,0", "3,0,0", "2"}, &sc);
    if (!sc.kinds.empty()) {
        const std::vector<double>& p = sc.samples[0];
        for (size_t i = 0; i < p.size(); i += 3)
            EXPECT_NEAR(p[i] * p[i] / 9 + p[i + 1] * p[i + 1] / 4, 1, 1e-9);
        ExpectNear3(p.data(), 3, 0, 0, 1e-9);
    }
}

// ---- polygons ---------------------------------------------------------------------------------

TEST(PolygonScript, CircumscribedSquareAndRememberedSides)
{
    Scene s;
    EXPECT_EQ(Type({"Polygon", "4", "Circumscribed", "0,0,0", "1,0,0", "Polygon", "2", "!"}, &s),
              "Command: Polygon\n"
              "Number of sides <4>: 4\n"
              "Center of polygon (Circumscribed): Circumscribed\n"
              "Center of polygon: 0,0,0\n"
              "Radius: 1,0,0\n"
              "Command: Polygon\n"
              "Number of sides <4>: 2\n"
              "Center of polygon (Circumscribed): !\n");
    // Two sides became three and are remembered.
    EXPECT_EQ(Type({"Polygon", "", "!"}), "Command: Polygon\nNumber of sides <3>: \n"
                                          "Center of polygon (Circumscribed): !\n");
    // They make a triangle: inscribed in the unit circle, sides of sqrt 3.
    Scene tri;
    Type({"Polygon", "2", "0,0,0", "1,0,0"}, &tri);
    ASSERT_EQ(tri.kinds.size(), 1u);
    EXPECT_NEAR(tri.lengths[0], 3 * std::sqrt(3.0), 2e-3);
    PolygonSides = 4;
    CaptureInput = [] {
        const double c[3] = {0, 0, 0};
        return GetPolygonRadius(c, 4, 1, &Got.polygon);
    };
    Type({"Capture", "1,0,0"});
    ASSERT_EQ(Got.rc, 1);
    const double want[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    double angle = 0;
    for (int i = 0; i < 4; i++, angle += M_PI / 2) {
        double v[3];
        GetPolygonVertex(&Got.polygon, angle, v);
        ExpectNear3(v, want[i][0], want[i][1], 0);
    }
    // The closed polyline through the corners in turn (equal sides: they lie
    // at the quarters of its domain).
    ASSERT_EQ(s.kinds.size(), 1u);
    EXPECT_NEAR(s.lengths[0], 8, 1e-9);
    for (int k = 0; k <= 4; k++) {
        const double* p = s.samples[0].data() + 3 * 100 * k;
        ExpectNear3(p, want[k % 4][0], want[k % 4][1], 0, 1e-12);
    }
}

TEST(PolygonScript, EdgeFlatFlippedAndUpright)
{
    struct Case {
        std::vector<const char*> answers;
        double v[4][3];
    } cases[] = {
        {{"0,0,0", "2,0,0"}, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}},
        {{"0,0,0", "Flip", "2,0,0"}, {{2, 0, 0}, {0, 0, 0}, {0, -2, 0}, {2, -2, 0}}},
        {{"0,0,0", "Flip", "Flip", "2,0,0"}, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}},
        {{"Vertical", "0,0,0", "2,0,0"}, {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}},
        {{"Vertical", "0,0,0", "Flip", "2,0,0"}, {{0, 0, 0}, {2, 0, 0}, {2, 0, -2}, {0, 0, -2}}},
    };
    for (const Case& c : cases) {
        CaptureInput = [] {
            // The command's questions after the side count.
            GETPOINT gp;
            InitGetPoint(&gp);
            gp.prompt = "Begin point of edge";
            gp.options = "Vertical";
            GetPointResult r = GetPoint(&gp);
            int upright = 0;
            if (r == GP_OPTION) {
                upright = 1;
                InitGetPoint(&gp);
                r = GetPoint(&gp);
            }
            if (r != GP_POINT) return 0;
            return upright ? GetUprightPolygonFromEdge(gp.point, 4, &Got.polygon)
                           : GetPolygonFromEdge(gp.point, 4, &Got.polygon);
        };
        std::vector<const char*> lines = {"Capture"};
        lines.insert(lines.end(), c.answers.begin(), c.answers.end());
        Type(lines);
        ASSERT_EQ(Got.rc, 1) << c.answers[1];
        double angle = 0;
        for (int i = 0; i < 4; i++, angle += M_PI / 2) {
            double v[3];
            GetPolygonVertex(&Got.polygon, angle, v);
            ExpectNear3(v, c.v[i][0], c.v[i][1], c.v[i][2]);
        }
    }
    // The console of the command itself.
    EXPECT_EQ(Type({"PolygonEdge", "", "0,0,0", "Flip", "2,0,0"}),
              "Command: PolygonEdge\n"
              "Number of sides <4>: \n"
              "Begin point of edge (Vertical): 0,0,0\n"
              "End point of edge (Flip): Flip\n"
              "End point of edge (Flip): 2,0,0\n");
}

TEST(PolygonScript, ManySidesAndDegenerateRadius)
{
    CaptureInput = [] {
        const double c[3] = {0, 0, 0};
        return GetPolygonRadius(c, 10000, 0, &Got.polygon);
    };
    Type({"Capture", "3,0,0"});
    ASSERT_EQ(Got.rc, 1);
    EXPECT_EQ(Got.polygon.sides, 10000);
    // A radius point on the centre, or a typed number alone, makes nothing.
    Type({"Capture", "0,0,0"});
    EXPECT_EQ(Got.rc, 0);
    {
        NK_CURVE* crv = (NK_CURVE*)NewPolygonCurve(&Got.polygon);
        EXPECT_EQ(crv, nullptr);
        Type({"Capture", "3,0,0"});
        crv = (NK_CURVE*)NewPolygonCurve(&Got.polygon);
        ASSERT_NE(crv, nullptr);
        nk_free((void**)&crv);
    }
    Scene s;
    Type({"Polygon", "10000", "0,0,0", "2,0,0"}, &s);
    {
        ASSERT_EQ(s.kinds.size(), 1u);
        EXPECT_NEAR(s.lengths[0], 2 * M_PI * 2, 1e-3);
    }
    PolygonSides = 4;
}

// ---- rectangles ---------------------------------------------------------------------------------

TEST(RectangleScript, CornersVerticalAndThreePoints)
{
    CaptureInput = [] {
        const int rc = GetCornerRectangle(&Got.rect, nullptr, nullptr);
        NormalizeRectangle(&Got.rect);
        return rc;
    };
    EXPECT_EQ(Type({"Capture", "4,2,0", "0,0,0"}),
              "Command: Capture\n"
              "First corner: 4,2,0\n"
              "Other corner: 0,0,0\n");
    ASSERT_EQ(Got.rc, 1);
    ExpectNear3(Got.rect.origin, 0, 0, 0);
    EXPECT_EQ(Got.rect.len1, 4);
    EXPECT_EQ(Got.rect.len2, 2);
    for (const char* other : {"4,0,0", "0,2,0", "0,0,0", "word"}) {
        Type({"Capture", "0,0,0", other, "!"});
        EXPECT_EQ(Got.rc, 0) << other;
    }
    // A typed corner off the plane of the first one is moved into it.
    Type({"Capture", "0,0,0", "4,2,7"});
    ASSERT_EQ(Got.rc, 1);
    ExpectNear3(Got.rect.origin, 0, 0, 0);
    EXPECT_EQ(Got.rect.len1, 4);
    EXPECT_EQ(Got.rect.len2, 2);

    CaptureInput = [] {
        return GetVerticalRectangle(&Got.rect);
    };
    EXPECT_EQ(Type({"Capture", "0,0,0", "4,0,0", "-2"}),
              "Command: Capture\n"
              "Beginning point of line: 0,0,0\n"
              "End point of line: 4,0,0\n"
              "Height of rectangle: -2\n");
    ASSERT_EQ(Got.rc, 1);
    ExpectNear3(Got.rect.dir1, 1, 0, 0);
    ExpectNear3(Got.rect.dir2, 0, 0, 1);
    EXPECT_EQ(Got.rect.len1, 4);
    EXPECT_EQ(Got.rect.len2, -2);
    Type({"Capture", "0,0,0", "4,0,0", "0"});
    EXPECT_EQ(Got.rc, 0);

    CaptureInput = [] {
        return GetThreePointRectangle(&Got.rect);
    };
    Type({"Capture", "0,0,0", "4,0,0", "1,-3,0"});
    ASSERT_EQ(Got.rc, 1);
    ExpectNear3(Got.rect.dir2, 0, -1, 0);
    EXPECT_NEAR(Got.rect.len2, 3, 1e-12);
    // A third point on the base line.
    Type({"Capture", "0,0,0", "4,0,0", "7,0,0"});
    EXPECT_EQ(Got.rc, 0);
}

TEST(RectangleScript, PlanesFromTheRectangleInputs)
{
    // Each adds one planar face; degenerate input adds nothing.
    const std::vector<std::pair<std::vector<const char*>, size_t>> cases = {
        {{"Plane", "4,2,0", "0,0,0"}, 1},
        {{"VPlane", "0,0,0", "4,0,0", "-2"}, 1},
        {{"3plane", "0,0,0", "4,0,0", "1,3,0"}, 1},
        {{"3plane", "0,0,0", "4,0,0", "8,0,0"}, 0},
        {{"Plane", "0,0,0", "4,0,0", "!"}, 0},
    };
    for (const auto& c : cases) {
        Scene s;
        Type(c.first, &s);
        ASSERT_EQ(s.kinds.size(), c.second) << c.first[0];
        if (c.second) {
            EXPECT_EQ(s.kinds[0], 'f');
        }
    }
}

TEST(RectangleScript, CornerKindIsRemembered)
{
    RoundedCornerKind = 0;
    EXPECT_EQ(Type({"Rectangle", "Rounded", "0,0,0", "4,2,0", "Conic", "!", "Rectangle",
                    "Rounded", "0,0,0", "4,2,0", "!"}),
              "Command: Rectangle\n"
              "First corner (Rounded): Rounded\n"
              "First corner: 0,0,0\n"
              "Other corner: 4,2,0\n"
              "Choose a point in the corner to define roundness (Conic): Conic\n"
              "Choose a point in the corner to define roundness (Circular): !\n"
              "Command: Rectangle\n"
              "First corner (Rounded): Rounded\n"
              "First corner: 0,0,0\n"
              "Other corner: 4,2,0\n"
              "Choose a point in the corner to define roundness (Circular): !\n");
    EXPECT_EQ(RoundedCornerKind, 1);
    RoundedCornerKind = 0;
}

TEST(RectangleScript, RoundedLengths)
{
    const double pi = M_PI;
    struct Case {
        std::vector<const char*> lines;
        double length;
    } cases[] = {
        {{"Rectangle", "0,0,0", "4,2,0"}, 12},
        {{"Rectangle", "Rounded", "0,0,0", "4,2,0", "0.5"}, 8 + pi},
        {{"Rectangle", "Rounded", "0,0,0", "4,2,0", "5"}, 4 + 2 * pi},
        // A corner point outside the rectangle keeps the corners sharp.
        {{"Rectangle", "Rounded", "0,0,0", "4,2,0", "9,9,0"}, 12},
        // A corner point 0.1 from both sides: the larger circle tangent to
        // both sides through it, r = 0.2 + sqrt(0.02).
        {{"Rectangle", "Rounded", "0,0,0", "4,2,0", "3.9,1.9,0"},
         12 - (8 - 2 * pi) * (0.2 + std::sqrt(0.02))},
        // Conic weights outside (0, 1) keep the corners sharp.
        {{"Rectangle", "Rounded", "0,0,0", "4,2,0", "Conic", "1"}, 12},
        {{"Rectangle", "Rounded", "0,0,0", "4,2,0", "Conic", "0"}, 12},
        {{"Rectangle", "Rounded", "0,0,0", "4,2,0", "Conic", "-2"}, 12},
        {{"Rectangle", "Rounded", "0,0,0", "4,2,0", "Conic", "1", "Rectangle", "Rounded",
          "0,0,0", "4,2,0", "Circular", "0"},
         12},
    };
    for (const Case& c : cases) {
        RoundedCornerKind = 0;
        Scene s;
        Type(c.lines, &s);
        ASSERT_FALSE(s.kinds.empty()) << c.lines.back();
        EXPECT_EQ(s.kinds[0], 'c');
        // Samples cut the sharp corners by a little.
        EXPECT_NEAR(s.lengths[0], c.length, 3e-3) << c.lines.back();
        // Closed: the curve ends where it starts.
        const std::vector<double>& p = s.samples[0];
        ExpectNear3(p.data() + p.size() - 3, p[0], p[1], p[2], 1e-9);
    }
    RoundedCornerKind = 0;
}

TEST(RectangleScript, ConicCornersOfTheCircleShapeMakeTheInscribedEllipse)
{
    // The typed shape value sqrt 2 - 1 makes the middle weight 1 / sqrt 2:
    // each quarter is the affine image of a quarter circle, together the
    // ellipse about (2, 1) with half axes 2 and 1.
    RoundedCornerKind = 0;
    Scene s;
    Type({"Rectangle", "Rounded", "0,0,0", "4,2,0", "Conic", "0.41421356237309503"}, &s);
    RoundedCornerKind = 0;
    ASSERT_EQ(s.kinds, std::vector<char>{'c'});
    const std::vector<double>& p = s.samples[0];
    for (size_t i = 0; i < p.size(); i += 3)
        EXPECT_NEAR(std::hypot((p[i] - 2) / 2, p[i + 1] - 1), 1, 1e-9);
    EXPECT_NEAR(s.lengths[0], 9.688448220547675, 1e-4);
}

// ---- answers at the edge of the numbers -------------------------------------------------------------

TEST(ShapeScript, HugeAnswers)
{
    // Side counts past the largest are taken as the largest.
    const std::string out = Type({"Polygon", "2000000", "!", "Polygon", "", "!"});
    EXPECT_NE(out.find("Number of sides <100000>: \n"), std::string::npos) << out;
    PolygonSides = 4;
    // Huge coordinates and sizes end the commands without harm; whatever
    // they add has finite points.
    const std::vector<std::vector<const char*>> sessions = {
        {"Circle", "0,0,0", "1e300"},
        {"3Circle", "1e300,0,0", "0,1e300,0", "-1e300,0,0"},
        {"Polygon", "5", "1e300,1e300,0", "-1e300,0,0"},
        {"Rectangle", "0,0,0", "1e308,1e308,0"},
        {"Arc", "0,0,0", "1e308,0,0", "0,-1e308,0"},
        {"box", "0,0,0", "1e308,1,0", "1e308"},
        {"Torus", "0,0,0", "1e308", "1e308"},
    };
    for (const auto& lines : sessions) {
        Scene s;
        Type(lines, &s);
        for (const auto& pts : s.samples)
            for (double v : pts) ASSERT_TRUE(std::isfinite(v)) << lines[0];
    }
}

// Every command cancelled at its first question, also after a word it
// cannot use, adds nothing and leaves no undo record. (Two tests: each
// session starts the program, and one test of all would run long.)
void ExpectCancelledAtTheFirstQuestion(const std::vector<const char*>& commands)
{
    for (const char* command : commands) {
        for (const char* word : {"!", "nan"}) {
            Scene s;
            Type({command, word, "!"}, &s);
            EXPECT_TRUE(s.kinds.empty()) << command;
            EXPECT_EQ(s.undo_records, 0) << command << " " << word;
        }
    }
}

TEST(ShapeScript, CancelAtTheFirstQuestion)
{
    ExpectCancelledAtTheFirstQuestion({"Circle", "3Circle", "2Circle", "CircleTTT", "TestCircle", "Arc",
                                       "3Arc", "DirArc", "Ellipse", "CArc", "CArcPt", "Polygon",
                                       "PolygonEdge", "Plane", "VPlane", "3plane", "Rectangle",
                                       "VRectangle", "3Rectangle"});
}

TEST(ShapeScript, CancelSolidsAndCurveToolsAtTheFirstQuestion)
{
    ExpectCancelledAtTheFirstQuestion({"cylinder", "cone", "tcone", "Tube", "box", "3box", "Sphere",
                                       "2Sphere", "3Sphere", "PolarSphere", "Torus", "Ellipsoid",
                                       "FixCurveEnd", "Curvature", "QCurvature", "CurveBlendPerp", "Test",
                                       "EndBulge", "CurveSeam"});
}

// ---- solid primitives ------------------------------------------------------------------------------

TEST(PrimitiveScript, BoxWithNegativeHeight)
{
    CaptureInput = [] {
        return GetBox(&Got.box);
    };
    EXPECT_EQ(Type({"Capture", "2,3,0", "0,0,0", "-4"}),
              "Command: Capture\n"
              "First corner: 2,3,0\n"
              "Other corner: 0,0,0\n"
              "Choose a point: -4\n");
    ASSERT_EQ(Got.rc, 1);
    ExpectNear3(Got.box.rect.origin, 0, 0, -4);
    EXPECT_EQ(Got.box.rect.len1, 2);
    EXPECT_EQ(Got.box.rect.len2, 3);
    EXPECT_EQ(Got.box.height, 4);
    Type({"Capture", "2,3,0", "0,0,0", "0"});
    EXPECT_EQ(Got.rc, 0);

    CaptureInput = [] {
        return GetThreePointBox(&Got.box);
    };
    Type({"Capture", "0,0,0", "2,0,0", "0,3,0", "1"});
    ASSERT_EQ(Got.rc, 1);
    EXPECT_EQ(Got.box.height, 1);
    EXPECT_NEAR(Got.box.rect.len2, 3, 1e-12);
}

TEST(PrimitiveScript, BoxAndSphereAddClosedSolids)
{
    // Corners 2,3,0 and 0,0,0, then down by 4: one solid filling the box.
    Scene s;
    Type({"box", "2,3,0", "0,0,0", "-4"}, &s);
    ASSERT_EQ(s.kinds, std::vector<char>{'s'});
    ASSERT_EQ(s.boxes.size(), 1u);
    const std::array<double, 6> want = {0, 0, -4, 2, 3, 0};
    for (int k = 0; k < 6; k++) EXPECT_NEAR(s.boxes[0][k], want[k], 1e-12) << k;
    EXPECT_EQ(s.undo_records, 1);

    // An ellipsoid about (1, 1, 0) of half axes 3, 2 and 4 (its box, of
    // control points, in those proportions), the same for a height typed
    // below the plane.
    std::array<double, 6> first = {};
    for (const char* height : {"4", "-4"}) {
        Scene e;
        Type({"Ellipsoid", "1,1,0", "4,1,0", "2", height}, &e);
        ASSERT_EQ(e.kinds, std::vector<char>{'s'}) << height;
        ASSERT_EQ(e.boxes.size(), 1u);
        const std::array<double, 6>& b = e.boxes[0];
        const double half[3] = {3, 2, 4}, centre[3] = {1, 1, 0};
        const double scale = (b[5] - b[2]) / 8;
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR((b[k] + b[k + 3]) / 2, centre[k], 1e-12) << height << k;
            EXPECT_NEAR(b[k + 3] - b[k], 2 * half[k] * scale, 1e-12) << height << k;
        }
        if (height[0] == '4') first = b;
        for (int k = 0; k < 6; k++) EXPECT_NEAR(b[k], first[k], 1e-12) << height << k;
    }

    // A sphere about 1,2,3 of radius 2.
    Scene sphere;
    Type({"Sphere", "1,2,3", "2"}, &sphere);
    ASSERT_EQ(sphere.kinds, std::vector<char>{'s'});
    ASSERT_EQ(sphere.boxes.size(), 1u);
    const std::array<double, 6> ball = {-1, 0, 1, 3, 4, 5};
    for (int k = 0; k < 6; k++) EXPECT_NEAR(sphere.boxes[0][k], ball[k], 1e-12) << k;
}

TEST(PrimitiveScript, CylindersAndCones)
{
    CaptureInput = [] {
        return GetCylinder(&Got.cylinder);
    };
    EXPECT_EQ(Type({"Capture", "Vertical", "0,0,0", "2", "-5"}),
              "Command: Capture\n"
              "Base point (Vertical): Vertical\n"
              "Base point: 0,0,0\n"
              "Radius: 2\n"
              "Choose a point: -5\n");
    ASSERT_EQ(Got.rc, 1);
    EXPECT_EQ(Got.cylinder.height, 5);
    double n[3];
    FrameNormal(&Got.cylinder.frame, n);
    ExpectNear3(n, 0, 0, -1);
    // The axis end picked off the plane turns the base circle to it.
    Type({"Capture", "0,0,0", "1", "3,0,0"});
    ASSERT_EQ(Got.rc, 1);
    EXPECT_EQ(Got.cylinder.radius, 1);
    EXPECT_NEAR(Got.cylinder.height, 3, 1e-12);
    FrameNormal(&Got.cylinder.frame, n);
    ExpectNear3(n, 1, 0, 0);
    Type({"Capture", "0,0,0", "1", "0,0,0"});
    EXPECT_EQ(Got.rc, 0);

    CaptureInput = [] {
        return GetTruncatedCone(&Got.two);
    };
    EXPECT_EQ(Type({"Capture", "Vertical", "0,0,0", "0", "0"}),
              "Command: Capture\n"
              "Base point (Vertical): Vertical\n"
              "Base point: 0,0,0\n"
              "Bottom radius: 0\n"
              "Top radius: 0\n"
              "The larger radius must be at least 1e-06.\n");
    EXPECT_EQ(Got.rc, 0);
    CaptureInput = [] {
        return GetTube(&Got.two);
    };
    Type({"Capture", "0,0,0", "3", "1", "0,0,2"});
    ASSERT_EQ(Got.rc, 1);
    EXPECT_EQ(Got.two.radius1, 1);
    EXPECT_EQ(Got.two.radius2, 3);
    EXPECT_NEAR(Got.two.height, 2, 1e-12);

    // The cylinder below the plane: a solid of radius 2 about z, from z = -5
    // to 0.
    Scene cyl;
    Type({"cylinder", "Vertical", "0,0,0", "2", "-5"}, &cyl);
    ASSERT_EQ(cyl.kinds, std::vector<char>{'s'});
    const std::array<double, 6> want = {-2, -2, -5, 2, 2, 0};
    for (int k = 0; k < 6; k++) EXPECT_NEAR(cyl.boxes[0][k], want[k], 1e-12) << k;

    // The cone surface comes from the kernel: a truncated cone with a top
    // radius of 0 is a cone; both radii 0 add nothing.
    Scene s;
    Type({"tcone", "Vertical", "0,0,0", "2", "0", "3"}, &s);
    EXPECT_EQ(s.kinds.size(), 1u);
    Scene none;
    Type({"tcone", "Vertical", "0,0,0", "0", "0", "3"}, &none);
    EXPECT_TRUE(none.kinds.empty());
}

// The cylinder typed as a user would: one closed solid of three faces (side
// and two caps) whose triangulation, inscribed in the true surfaces, has a
// little less than the volume 20 pi and area 28 pi; undo takes it away, and
// it comes back closed from a saved file.
TEST(PrimitiveScript, CylinderIsAClosedSolid)
{
    const double volume = 20 * M_PI, area = 28 * M_PI;
    auto expect_solid = [&](const Scene& s) {
        ASSERT_EQ(s.kinds, std::vector<char>{'s'});
        ASSERT_EQ(s.meshes.size(), 1u);
        EXPECT_EQ(s.faces[0], 3);
        EXPECT_LE(s.meshes[0].volume, volume);
        EXPECT_GT(s.meshes[0].volume, 0.95 * volume);
        EXPECT_LE(s.meshes[0].area, area);
        EXPECT_GT(s.meshes[0].area, 0.95 * area);
        EXPECT_EQ(s.outers[0], 1);
        EXPECT_EQ(s.unpaired[0], 0);
        const std::array<double, 6> want = {-2, -2, 0, 2, 2, 5};
        for (int k = 0; k < 6; k++) EXPECT_NEAR(s.boxes[0][k], want[k], 1e-9) << k;
    };
    Scene cyl;
    EXPECT_EQ(Type({"cylinder", "0,0,0", "2", "0,0,5"}, &cyl),
              "Command: cylinder\n"
              "Base point (Vertical): 0,0,0\n"
              "Radius: 2\n"
              "Choose a point: 0,0,5\n");
    expect_solid(cyl);
    Scene undone;
    Type({"cylinder", "0,0,0", "2", "0,0,5", "Undo"}, &undone);
    EXPECT_TRUE(undone.kinds.empty());

    zktest::TempDir dir;
    const std::string path = dir.path + "/cyl.3dm";
    Type({"cylinder", "0,0,0", "2", "0,0,5", ("SaveAs " + path).c_str()});
    Scene reopened;
    Type({("Open " + path).c_str()}, &reopened);
    expect_solid(reopened);
}

TEST(PrimitiveScript, SpheresAndTori)
{
    CaptureInput = [] {
        return GetTwoPointSphere(&Got.circle[0]);
    };
    Type({"Capture", "0,0,0", "0,4,0"});
    ASSERT_EQ(Got.rc, 1);
    const double c[3] = {0, 2, 0};
    ExpectCircle(Got.circle[0], c, 2);

    CaptureInput = [] {
        return GetTorus(&Got.torus);
    };
    EXPECT_EQ(Type({"Capture", "0,0,0", "5", "1"}),
              "Command: Capture\n"
              "Center point (Vertical OnCurve): 0,0,0\n"
              "First radius: 5\n"
              "Second radius: 1\n");
    ASSERT_EQ(Got.rc, 1);
    EXPECT_EQ(Got.torus.circle.radius, 5);
    EXPECT_EQ(Got.torus.minor, 1);
    // A point inside the centre circle: its distance to the circle.
    Type({"Capture", "0,0,0", "5", "4,0,0"});
    ASSERT_EQ(Got.rc, 1);
    EXPECT_NEAR(Got.torus.minor, 1, 1e-12);

    // The polar sphere: on the sphere, with its poles on the z axis.
    Scene polar;
    Type({"PolarSphere", "1,2,3", "2"}, &polar);
    ASSERT_EQ(polar.kinds, std::vector<char>{'f'});
    int poles = 0;
    for (size_t i = 0; i < polar.samples[0].size(); i += 3) {
        const double* p = polar.samples[0].data() + i;
        const double d[3] = {p[0] - 1, p[1] - 2, p[2] - 3};
        EXPECT_NEAR(GetVectorLength(d), 2, 1e-12);
        if (std::hypot(d[0], d[1]) < 1e-12) poles++;
    }
    EXPECT_EQ(poles, 18);  // a grid row at each pole

    // The kernel torus: every point 1 from the circle of radius 5 about z.
    Scene s;
    Type({"Torus", "0,0,0", "5", "1"}, &s);
    ASSERT_EQ(s.kinds.size(), 1u);
    ASSERT_EQ(s.samples[0].size(), 81u * 3);
    for (size_t i = 0; i < s.samples[0].size(); i += 3) {
        const double* p = s.samples[0].data() + i;
        EXPECT_NEAR(std::hypot(std::hypot(p[0], p[1]) - 5, p[2]), 1, 1e-12);
    }
    // Minor radii of 0, below zero or equal to the major one add nothing.
    for (const char* minor : {"0", "-1", "5", "5,0,0"}) {
        Scene none;
        Type({"Torus", "0,0,0", "5", minor}, &none);
        EXPECT_TRUE(none.kinds.empty()) << minor;
    }
}

}  // namespace

}  // namespace shapes_script_test
