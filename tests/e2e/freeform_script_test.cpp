// Free-form curves, conics and helices typed into the program: the console
// a user sees and the curves in the scene afterwards, read in-process.
#include "app/app.h"
#include "commands/commands.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace freeform_script_test {

namespace {

// One curve of the scene: its first spline as a toolkit curve (knots,
// control points with divided-out weights) and samples along the curve.
struct CurveSeen {
    int order = 0, is_rat = 0, splines = 0, closed = 0;
    std::vector<double> knots, cvs, weights;
    std::vector<double> samples;  // 3 doubles each, 2001 samples over the domain
    double length = 0;
    double t0 = 0, t1 = 0;
    double box[6] = {0, 0, 0, 0, 0, 0};  // shells: min x, y, z, max x, y, z
    bool shell = false;
    // The centre of a shell's box.
    double Center(int i) const { return (box[i] + box[i + 3]) / 2; }
};

struct Scene {
    std::vector<CurveSeen> curves;  // newest first
    int undo_records = 0;
};

void LookAtScene(void* ctx)
{
    Scene* s = (Scene*)ctx;
    s->curves.clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        CurveSeen c;
        void* ob = GetHeaderNkObject(h);
        if (ob && nk_is_a(nk_ob_rec(ob), NK_CURVE_ID)) {
            NK_CURVE* crv = (NK_CURVE*)ob;
            c.splines = crv->nbs;
            c.closed = IsNkCurveClosed(crv);
            HR_Nurb n = {};
            if (HR_ConvertNK_SPLINEToNurb(crv->bs0, &n) == 0) {
                c.order = n.order;
                c.is_rat = n.is_rat;
                c.knots.assign(n.knot, n.knot + n.order + n.cv_count - 2);
                const int g = n.dim + n.is_rat;
                for (int i = 0; i < n.cv_count; i++) {
                    const double w = n.is_rat ? n.cv[i * g + n.dim] : 1.0;
                    c.weights.push_back(w);
                    for (int k = 0; k < 3; k++) c.cvs.push_back(n.cv[i * g + k] / w);
                }
            }
            free(n.cv);
            free(n.knot);
            c.t0 = GetCurveDomainStart(ob);
            c.t1 = GetCurveDomainEnd(ob);
            double prev[3] = {0, 0, 0};
            for (int i = 0; i <= 2000; i++) {
                double p[3] = {0, 0, 0};
                CurvePointAt(ob, c.t0 + (c.t1 - c.t0) * i / 2000, p);
                if (i) c.length += PointDistance(prev, p);
                c.samples.insert(c.samples.end(), p, p + 3);
                memcpy(prev, p, sizeof prev);
            }
        }
        if (ob && nk_is_a(nk_ob_rec(ob), NK_SHELL_ID)) {
            c.shell = true;
            const NK_MMBOX* b = nk_ob_box(ob);
            if (b)
                for (int i = 0; i < 3; i++) {
                    c.box[i] = b->min[i];
                    c.box[i + 3] = b->max[i];
                }
        }
        s->curves.push_back(c);
    }
    s->undo_records = UndoStack.count;
    DocumentModified = 0;
}

std::string Session(const std::string& out)
{
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    return std::regex_replace(out, pending, "");
}

// Types the lines into the program in this process, looks at the scene
// after the last one and returns the console from the first command on.
std::string Type(const std::vector<const char*>& lines, Scene* scene)
{
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    // "@x,y,z" is a click at that world point in the Top viewport.
    static std::vector<std::array<double, 3>> clicks;
    clicks.clear();
    clicks.reserve(lines.size());
    for (const char* line : lines) {
        std::array<double, 3> p;
        if (line[0] == '@' && sscanf(line + 1, "%lf,%lf,%lf", &p[0], &p[1], &p[2]) == 3) {
            clicks.push_back(p);
            ZkAutoQueueStep([](void* at) { zktest::ClickInTopViewport((const double*)at); },
                            clicks.back().data());
        } else {
            ZkAutoTypeLine(line);
        }
    }
    ZkAutoQueueStep(LookAtScene, scene);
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

double Distance(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// The distance from p to the nearest sample of the curve.
double DistanceToSamples(const CurveSeen& c, const double* p)
{
    double best = 1e300;
    for (size_t i = 0; i < c.samples.size(); i += 3) best = std::min(best, Distance(&c.samples[i], p));
    return best;
}

// ---- Curve -------------------------------------------------------------------------

TEST(CurveScript, ControlPointKnotsAndUndo)
{
    Scene s;
    const std::string out = Type({"Curve", "0,0,0", "1,1,0", "2,0,0", ""}, &s);
    EXPECT_EQ(out,
              "Command: Curve\n"
              "Choose a point: 0,0,0\n"
              "Choose a point (Undo): 1,1,0\n"
              "Choose a point (Undo): 2,0,0\n"
              "Choose a point (Close Undo): \n");
    ASSERT_EQ(s.curves.size(), 1u);
    EXPECT_EQ(s.curves[0].order, 3);
    EXPECT_EQ(s.curves[0].knots, (std::vector<double>{0, 0, 1, 1}));
    double mid[3];
    ASSERT_EQ(s.curves[0].samples.size(), 3u * 2001);
    memcpy(mid, &s.curves[0].samples[3 * 1000], sizeof mid);
    EXPECT_NEAR(mid[0], 1, 1e-12);
    EXPECT_NEAR(mid[1], 0.5, 1e-12);
    EXPECT_NEAR(mid[2], 0, 1e-12);

    // Two points make a line; six a cubic with uniform inner knots.
    Type({"Curve", "0,0,0", "1,0,0", "", "Curve", "0,0,0", "1,1,0", "2,0,0", "3,1,0", "4,0,0",
          "5,1,0", ""},
         &s);
    ASSERT_EQ(s.curves.size(), 2u);
    EXPECT_EQ(s.curves[0].order, 4);
    EXPECT_EQ(s.curves[0].knots, (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
    EXPECT_EQ(s.curves[1].order, 2);
    EXPECT_EQ(s.curves[1].knots, (std::vector<double>{0, 1}));

    // Undo takes the curve away.
    Type({"Curve", "0,0,0", "1,1,0", "2,0,0", "", "Undo"}, &s);
    EXPECT_TRUE(s.curves.empty());
}

TEST(CurveScript, ClosedSeamSmoothOnlyWhenNearlyStraight)
{
    Scene s;
    // A square-ish run: the seam turns 90 degrees and keeps its corner.
    Type({"Curve", "0,0,0", "4,0,0", "4,4,0", "0,4,0", "Close"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    EXPECT_EQ(s.curves[0].cvs.size(), 15u);
    // A run whose last leg comes in nearly along the first: the point before
    // the seam moves onto the start tangent's line and the start is repeated.
    Type({"Curve", "0,0,0", "4,1,0", "4,4,0", "-4,4,0", "-4,-0.1,0", "Close"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    const std::vector<double>& p = s.curves[0].cvs;
    ASSERT_EQ(p.size(), 21u);
    // d = |P(n-2) - P0| = |(-4,-0.1)|; the new point is P0 - d/2 unit(P1 - P0).
    const double d = std::sqrt(16 + 0.01), l = std::sqrt(17.0);
    EXPECT_NEAR(p[15], -d / 2 * 4 / l, 1e-12);
    EXPECT_NEAR(p[16], -d / 2 * 1 / l, 1e-12);
    EXPECT_EQ(p[18], 0);
    EXPECT_EQ(p[19], 0);
    // "sharp" keeps the points as they are.
    Type({"Curve", "sharp", "0,0,0", "4,1,0", "4,4,0", "-4,4,0", "-4,-0.1,0", "Close"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    EXPECT_EQ(s.curves[0].cvs.size(), 18u);
}

TEST(CurveScript, StopsTakingPointsAtItsStorage)
{
    // 1000 points typed: the curve takes 998, refuses the rest with a line
    // each and still builds.
    std::vector<std::string> pts;
    std::vector<const char*> lines = {"Curve"};
    for (int i = 0; i < 1000; i++) pts.push_back(std::to_string(i) + "," + std::to_string(i % 2) + ",0");
    for (const std::string& p : pts) lines.push_back(p.c_str());
    lines.push_back("");
    Scene s;
    const std::string out = Type(lines, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    EXPECT_EQ(s.curves[0].cvs.size(), 3u * 998);
    EXPECT_EQ(s.curves[0].knots.size(), 1000u);
    size_t refusals = 0;
    for (size_t at = 0; (at = out.find("A curve takes at most 998 points", at)) != std::string::npos; at++)
        refusals++;
    EXPECT_EQ(refusals, 2u);
}

// ---- InterpCrv ------------------------------------------------------------------------

TEST(InterpCrvScript, ThroughPointsClosedAndSharp)
{
    Scene s;
    Type({"InterpCrv", "0,0,0", "1,1,0", "2,0,0", "3,1,0", ""}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    EXPECT_EQ(s.curves[0].order, 4);
    const double pts[4][3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    for (const auto& p : pts) EXPECT_LT(DistanceToSamples(s.curves[0], p), 2e-3);
    // The ends exactly, the inner points to the solver's precision.
    EXPECT_NEAR(s.curves[0].samples[0], 0, 1e-9);
    EXPECT_NEAR(s.curves[0].samples[3 * 2000], 3, 1e-9);

    // Closing on the first point: a periodic cubic (its ends meet with
    // matching tangents), through the four points.
    Type({"InterpCrv", "0,0,0", "2,0,0", "2,2,0", "0,2,0", "0,0,0"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    const CurveSeen& c = s.curves[0];
    EXPECT_TRUE(c.closed);
    const size_t n = c.samples.size();
    const double a[3] = {c.samples[3] - c.samples[0], c.samples[4] - c.samples[1], 0};
    const double b[3] = {c.samples[n - 3] - c.samples[n - 6], c.samples[n - 2] - c.samples[n - 5], 0};
    // The end chords of the samples are 1/2000 of the domain long.
    EXPECT_LT(std::fabs(a[0] * b[1] - a[1] * b[0]) / (std::hypot(a[0], a[1]) * std::hypot(b[0], b[1])),
              0.02);
    EXPECT_GT(a[0] * b[0] + a[1] * b[1], 0);

    // "sharp" first: open with a corner where the ends meet.
    Type({"InterpCrv", "sharp", "0,0,0", "2,0,0", "2,2,0", "0,2,0", "0,0,0"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    const CurveSeen& o = s.curves[0];
    const size_t m = o.samples.size();
    const double u[3] = {o.samples[3] - o.samples[0], o.samples[4] - o.samples[1], 0};
    const double v[3] = {o.samples[m - 3] - o.samples[m - 6], o.samples[m - 2] - o.samples[m - 5], 0};
    EXPECT_GT(std::fabs(u[0] * v[1] - u[1] * v[0]) / (std::hypot(u[0], u[1]) * std::hypot(v[0], v[1])),
              0.1);
    EXPECT_NEAR(o.samples[m - 3], 0, 1e-9);
    EXPECT_NEAR(o.samples[m - 2], 0, 1e-9);
}

// ---- Conic ------------------------------------------------------------------------------

TEST(ConicScript, RhoAndShapePoint)
{
    Scene s;
    std::string out = Type({"Conic", "0,0,0", "1,1,0", "2,0,0", "1"}, &s);
    EXPECT_NE(out.find("Rho values for a conic should be strictly between zero and one.\n"),
              std::string::npos);
    EXPECT_TRUE(s.curves.empty());
    for (const char* rho : {"0", "-0.5", "1.5"}) {
        Type({"Conic", "0,0,0", "1,1,0", "2,0,0", rho}, &s);
        EXPECT_TRUE(s.curves.empty()) << rho;
    }

    Type({"Conic", "0,0,0", "1,1,0", "2,0,0", "1,0.5,0"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    const CurveSeen& c = s.curves[0];
    EXPECT_EQ(c.order, 3);
    EXPECT_EQ(c.is_rat, 1);
    const size_t n = c.samples.size();
    EXPECT_NEAR(Distance(&c.samples[0], (const double[]){0, 0, 0}), 0, 1e-12);
    EXPECT_NEAR(Distance(&c.samples[n - 3], (const double[]){2, 0, 0}), 0, 1e-12);
    EXPECT_LT(DistanceToSamples(c, (const double[]){1, 0.5, 0}), 1e-3);

    // rho 0.5 is the parabola: its middle point is halfway to the apex's
    // midpoint with the chord, (1, 0.5, 0).
    Type({"Conic", "0,0,0", "1,1,0", "2,0,0", "0.5"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    EXPECT_LT(DistanceToSamples(s.curves[0], (const double[]){1, 0.5, 0}), 1e-3);

    // A shape point beyond the legs' parallelogram builds nothing.
    Type({"Conic", "0,0,0", "1,1,0", "2,0,0", "1,-3,0"}, &s);
    EXPECT_TRUE(s.curves.empty());
}

// ---- Helix --------------------------------------------------------------------------------

TEST(HelixScript, TurnsAroundTheCylinder)
{
    Scene s;
    Type({"Helix", "2", "0,0,0", "1,0,0", "0,0,4"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    const CurveSeen& c = s.curves[0];
    const size_t n = c.samples.size();
    EXPECT_LT(Distance(&c.samples[0], (const double[]){1, 0, 0}), 1e-9);
    EXPECT_LT(Distance(&c.samples[n - 3], (const double[]){1, 0, 4}), 1e-9);
    for (size_t i = 0; i < n; i += 3)
        EXPECT_NEAR(std::hypot(c.samples[i], c.samples[i + 1]), 1, 0.01);
    EXPECT_NEAR(c.length, 2 * std::sqrt(4 * M_PI * M_PI + 4), 0.1);
    // A quarter of the way up it has turned half a turn counter-clockwise:
    // near (-1, 0, 1) ... the sample nearest height 1 lies at x < 0, and
    // at height 0.5 it is on the +y side.
    double y_at_half = 0, y_at_half_neg = 0;
    for (size_t i = 0; i < n; i += 3)
        if (std::fabs(c.samples[i + 2] - 0.5) < 0.005) y_at_half = c.samples[i + 1];

    Type({"Helix", "-2", "0,0,0", "1,0,0", "0,0,4"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    const CurveSeen& r = s.curves[0];
    for (size_t i = 0; i < r.samples.size(); i += 3)
        if (std::fabs(r.samples[i + 2] - 0.5) < 0.005) y_at_half_neg = r.samples[i + 1];
    EXPECT_GT(y_at_half, 0.9);
    EXPECT_LT(y_at_half_neg, -0.9);

    // No turns: nothing, silently.
    const std::string out = Type({"Helix", "0"}, &s);
    EXPECT_EQ(out, "Command: Helix\nNumber of turns <-2>: 0\n");
    EXPECT_TRUE(s.curves.empty());
}

TEST(HelixScript, SetupHelixChecksItsInput)
{
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 2}, x[3] = {3, 0, 5};
    HelixRecord h;
    EXPECT_EQ(SetupHelix(o, z, x, 1, 0, 1, 1, &h), HR_ILLEGAL_INPUT);
    EXPECT_EQ(SetupHelix(nullptr, z, x, 1, 1, 1, 1, &h), HR_ILLEGAL_INPUT);
    EXPECT_EQ(SetupHelix(o, z, x, 0, 1, 0, 0, &h), HR_ILLEGAL_INPUT);
    EXPECT_EQ(SetupHelix(o, o, x, 1, 1, 1, 1, &h), -1);
    EXPECT_EQ(SetupHelix(o, z, z, 1, 1, 1, 1, &h), -1);
    // Radius 1 to 3 over 2 turns, pitch 2: a quarter turn in, the point and
    // the derivative match the formula.
    ASSERT_EQ(SetupHelix(o, z, x, 2, 2, 1, 3, &h), 0);
    double P[3], D[3];
    EvalHelix(&h, 0.25, P, D);
    EXPECT_NEAR(P[0], 0, 1e-12);
    EXPECT_NEAR(P[1], 1.25, 1e-12);
    EXPECT_NEAR(P[2], 0.5, 1e-12);
    EXPECT_NEAR(D[0], -1.25 * 2 * M_PI, 1e-12);
    EXPECT_NEAR(D[1], 1, 1e-12);
    EXPECT_NEAR(D[2], 2, 1e-12);
}

TEST(HelixScript, TestHelixWindsAroundALine)
{
    // A straight rail of length 30: three turns of radius 5 about it.
    Scene s;
    Type({"Line", "0,0,0", "30,0,0"}, &s);
    HR_Nurb rail = {}, helix = {};
    const double line[6] = {0, 0, 0, 30, 0, 0};
    NK_SPLINE* bs = nk_bs_line(line, line + 3, 3);
    ASSERT_NE(bs, nullptr);
    ASSERT_EQ(HR_ConvertNK_SPLINEToNurb(bs, &rail), 0);
    nk_free((void**)&bs);
    ASSERT_EQ(FitHelixAroundCurve(&rail, 3, 5, 5, 0.01, &helix), 0);
    ASSERT_NE(helix.cv, nullptr);
    NK_SPLINE* fitted = NurbToNkSpline(&helix);
    ASSERT_NE(fitted, nullptr);
    double dom[2];
    ASSERT_GE(nk_domain(fitted, dom), 0);
    for (int i = 0; i <= 100; i++) {
        double p[3];
        ASSERT_GE(nk_eval1_0(dom[0] + (dom[1] - dom[0]) * i / 100, fitted, p), 0);
        EXPECT_NEAR(std::hypot(p[1], p[2]), 5, 0.02);
        EXPECT_GE(p[0], -1e-6);
        EXPECT_LE(p[0], 30 + 1e-6);
    }
    nk_free((void**)&fitted);
    free(rail.cv);
    free(rail.knot);
    free(helix.cv);
    free(helix.knot);
}

// ---- Align and the arrays ---------------------------------------------------------------

// The shells of the scene by their box centres' x, then y.
std::vector<const CurveSeen*> Shells(const Scene& s)
{
    std::vector<const CurveSeen*> out;
    for (const CurveSeen& c : s.curves)
        if (c.shell) out.push_back(&c);
    std::sort(out.begin(), out.end(), [](const CurveSeen* a, const CurveSeen* b) {
        return a->Center(0) + 1e-6 * a->Center(1) < b->Center(0) + 1e-6 * b->Center(1);
    });
    return out;
}

void ExpectBox(const CurveSeen& c, std::array<double, 6> want, double tol = 1e-9)
{
    for (int i = 0; i < 6; i++) EXPECT_NEAR(c.box[i], want[i], tol) << "box coordinate " << i;
}

TEST(ArrayScript, BoxGridAndUndo)
{
    Scene s;
    const std::string out =
        Type({"Box", "0,0,0", "1,1,0", "1", "All", "Array", "3", "1", "1", "2"}, &s);
    EXPECT_NE(out.find("x spacing"), std::string::npos) << out;
    std::vector<const CurveSeen*> b = Shells(s);
    ASSERT_EQ(b.size(), 3u);
    for (int k = 0; k < 3; k++) ExpectBox(*b[k], {2.0 * k, 0, 0, 2.0 * k + 1, 1, 1});

    // A 2 x 2 grid by a unit cell with a negative extent.
    Type({"Box", "0,0,0", "1,1,0", "1", "All", "Array", "2", "2", "1", "0,0,0", "-3,4,0"}, &s);
    b = Shells(s);
    ASSERT_EQ(b.size(), 4u);
    ExpectBox(*b[0], {-3, 0, 0, -2, 1, 1});
    ExpectBox(*b[1], {-3, 4, 0, -2, 5, 1});
    ExpectBox(*b[2], {0, 0, 0, 1, 1, 1});
    ExpectBox(*b[3], {0, 4, 0, 1, 5, 1});

    // One Undo takes all copies away; counts of 1 change nothing.
    Type({"Box", "0,0,0", "1,1,0", "1", "All", "Array", "3", "2", "1", "2", "2", "Undo", "Array",
          "1", "1", "1"},
         &s);
    EXPECT_EQ(Shells(s).size(), 1u);
}

TEST(ArrayScript, BadCountsAndSpacings)
{
    Scene s;
    // Too many copies, a zero spacing and a degenerate unit cell build
    // nothing; a negative count is taken as 1.
    std::string out = Type({"Box", "0,0,0", "1,1,0", "1", "All", "Array", "1000", "1000", "2"}, &s);
    EXPECT_NE(out.find("An array makes at most 1000000 copies.\n"), std::string::npos) << out;
    EXPECT_EQ(Shells(s).size(), 1u);
    out = Type({"Box", "0,0,0", "1,1,0", "1", "All", "Array", "3", "1", "1", "0"}, &s);
    EXPECT_NE(out.find("The spacing must be a number other than zero.\n"), std::string::npos);
    EXPECT_EQ(Shells(s).size(), 1u);
    out = Type({"Box", "0,0,0", "1,1,0", "1", "All", "Array", "2", "2", "1", "0,0,0", "3,0,0"}, &s);
    EXPECT_NE(out.find("The unit cell's corners must span a rectangle.\n"), std::string::npos);
    EXPECT_EQ(Shells(s).size(), 1u);
    Type({"Box", "0,0,0", "1,1,0", "1", "All", "Array", "-4", "1", "1"}, &s);
    EXPECT_EQ(Shells(s).size(), 1u);
}

TEST(ArrayScript, PolarSteps)
{
    Scene s;
    // Four elements over 180 degrees: 60, 120 and 180; over 360: 90, 180, 270.
    for (const char* angle : {"180", "360"}) {
        Type({"Box", "1,0,0", "2,1,0", "1", "All", "ArrayPolar", "0,0,0", "4", angle}, &s);
        ASSERT_EQ(Shells(s).size(), 4u) << angle;
        const double step = std::atof(angle) == 360 ? 90 : 60;
        std::vector<double> angles;
        for (const CurveSeen* c : Shells(s)) {
            double a = std::atan2(c->Center(1), c->Center(0)) * 180 / M_PI -
                       std::atan2(0.5, 1.5) * 180 / M_PI;
            if (a < -1e-6) a += 360;
            angles.push_back(a);
            EXPECT_NEAR(std::hypot(c->Center(0), c->Center(1)), std::hypot(1.5, 0.5), 1e-9);
        }
        std::sort(angles.begin(), angles.end());
        for (int i = 0; i < 4; i++) EXPECT_NEAR(angles[i], i * step, 1e-7) << angle;
    }
}

TEST(ArrayScript, CurvePathFromTheEndNearestThePick)
{
    Scene s;
    Type({"Box", "-0.5,2,0", "0.5,3,0", "1", "All", "Line", "0,0,0", "8,0,0", "ArrayCurve",
          "@1,0,0", "5"},
         &s);
    std::vector<const CurveSeen*> b = Shells(s);
    ASSERT_EQ(b.size(), 5u);
    // Positions along the path to the arc-length tolerance 0.001 of its length.
    for (int k = 0; k < 5; k++) EXPECT_NEAR(b[k]->Center(0), 2.0 * k, 0.008) << k;
    // Picked near the far end, the array runs from there.
    Type({"Box", "7.5,2,0", "8.5,3,0", "1", "All", "Line", "0,0,0", "8,0,0", "ArrayCurve",
          "@7,0,0", "3"},
         &s);
    b = Shells(s);
    ASSERT_EQ(b.size(), 3u);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(b[k]->Center(0), 4.0 * k, 0.008) << k;
}

TEST(AlignScript, TurnsScalesAndCopies)
{
    Scene s;
    Type({"Box", "0,0,0", "1,1,0", "1", "All", "Align", "0,0,0", "1,0,0", "5,5,0", "5,7,0"}, &s);
    std::vector<const CurveSeen*> b = Shells(s);
    ASSERT_EQ(b.size(), 1u);
    ExpectBox(*b[0], {3, 5, 0, 5, 7, 2});

    const std::string out = Type({"Box", "0,0,0", "1,1,0", "1", "All", "Align", "NoScale",
                                  "0,0,0", "1,0,0", "5,5,0", "5,7,0"},
                                 &s);
    EXPECT_NE(out.find("Choose a point (NoScale Copy): NoScale\nChoose a point (Scale Copy): "),
              std::string::npos)
        << out;
    b = Shells(s);
    ASSERT_EQ(b.size(), 1u);
    ExpectBox(*b[0], {4, 5, 0, 5, 6, 1});

    // Copy mode asks for target lines until Enter.
    Type({"Box", "0,0,0", "1,1,0", "1", "All", "Align", "Copy", "NoScale", "0,0,0", "1,0,0",
          "10,0,0", "11,0,0", "20,0,0", "21,0,0", ""},
         &s);
    b = Shells(s);
    ASSERT_EQ(b.size(), 3u);
    ExpectBox(*b[1], {10, 0, 0, 11, 1, 1});
    ExpectBox(*b[2], {20, 0, 0, 21, 1, 1});
}

}  // namespace

}  // namespace freeform_script_test
