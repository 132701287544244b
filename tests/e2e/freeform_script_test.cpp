// Free-form curves, conics and helices typed into the program: the console
// a user sees and the curves in the scene afterwards, read in-process.
#include "app/app.h"
#include "commands/commands.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "support/support.h"
#include "tests/kernel/nk_tri_fixture.h"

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
    bool shell = false, face = false, mesh = false;
    double area = 0;    // curves: signed area enclosed (Green), faces and shells: of the triangles
    double volume = 0;  // shells: of the triangles
    int unpaired = -1;  // shells: tedges without a twin
    int loops = 0;      // faces: boundary loops
    std::vector<double> cap_areas;  // shells: areas of their faces with holes
    // The centre of a shell's box.
    double Center(int i) const { return (box[i] + box[i + 3]) / 2; }
};

struct Scene {
    std::vector<CurveSeen> curves;  // newest first
    int undo_records = 0;
};

// The signed area a closed plane curve encloses, 1/2 of the integral of
// x dy - y dx, by 5-point Gauss rules on every knot span of its splines
// (exact for the polynomial pieces of glyph outlines).
double EnclosedArea(NK_CURVE* crv)
{
    static const double gx[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                 0.5384693101056831, 0.9061798459386640};
    static const double gw[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                 0.4786286704993665, 0.2369268850561891};
    double area = 0;
    NK_SPLINE* bs = crv->bs0;
    for (int k = 0; k < crv->nbs; k++, bs = bs->next) {
        HR_Nurb n = {};
        if (HR_ConvertNK_SPLINEToNurb(bs, &n) != 0) continue;
        for (int i = n.order - 2; i < n.cv_count - 1; i++) {
            const double a = n.knot[i], b = n.knot[i + 1];
            if (!(b > a)) continue;
            for (int g = 0; g < 5; g++) {
                const double t = (a + b) / 2 + (b - a) / 2 * gx[g];
                double P[3], D[3];
                nk_eval1_1(t, bs, P, D);
                area += gw[g] * (b - a) / 2 * 0.5 * (P[0] * D[1] - P[1] * D[0]);
            }
        }
        free(n.cv);
        free(n.knot);
    }
    return area;
}

// The area of a plane face: its loops' signed areas (the outer loop and the
// holes run opposite ways); *loops counts them.
double FaceArea(NK_FACE* f, int* loops)
{
    double area = 0;
    NK_BOUNDARY* b = f->bnd0;
    for (int k = 0; b && k < 100; k++) {
        ++*loops;
        NK_CURVE* loop = nk_bnd_to_crv(b);
        if (loop) area += EnclosedArea(loop);
        nk_free((void**)&loop);
        b = b->next;
        if (b == f->bnd0) break;
    }
    return std::fabs(area);
}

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
        if (ob && nk_is_a(nk_ob_rec(ob), NK_CURVE_ID)) c.area = EnclosedArea((NK_CURVE*)ob);
        if (ob && nk_is_a(nk_ob_rec(ob), NK_FACE_ID)) {
            c.face = true;
            c.area = FaceArea((NK_FACE*)ob, &c.loops);
        }
        if (h->class_index == MeshClass) c.mesh = true;
        if (ob && nk_is_a(nk_ob_rec(ob), NK_SHELL_ID)) {
            c.shell = true;
            NK_MESH* m = nk_tri_shell((NK_SHELL*)ob);
            const MeshMeasure mm = Measure(m);
            nk_free((void**)&m);
            c.area = mm.area;
            c.volume = mm.volume;
            // The faces of more than one loop: the letter's bottom and top.
            NK_FACE* f = ((NK_SHELL*)ob)->face0;
            for (int k = 0; f && k < 1000; k++) {
                int loops = 0;
                const double a = FaceArea(f, &loops);
                if (loops > 1) c.cap_areas.push_back(a);
                f = f->next;
                if (f == ((NK_SHELL*)ob)->face0) break;
            }
            c.unpaired = nk_sh_unpaired_te((NK_SHELL*)ob, 0);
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
std::vector<const char*> DialogAnswers;  // queued for the next Type
// Run inside the next Type's session after its lines (the kernel is set up
// only while the program runs).
void (*SessionStep)(void*) = nullptr;

std::string Type(const std::vector<const char*>& lines, Scene* scene)
{
    zktest::TempDir dir;
    ZkAutoReset();
    for (const char* a : DialogAnswers) ZkAutoAnswer("dialog", a);
    DialogAnswers.clear();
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
    if (SessionStep) ZkAutoQueueStep(SessionStep, nullptr);
    SessionStep = nullptr;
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

// ---- InterpCrvSrf ---------------------------------------------------------------------

TEST(InterpCrvScript, CurveOnAPickedFace)
{
    // A plane face; the picks on it in the Top view, then Enter.
    Scene s;
    Type({"Plane", "0,0,0", "10,10,0", "InterpCrvSrf", "@5,0,0", "@1,1,0", "@5,6,0", "@9,2,0", ""},
         &s);
    ASSERT_EQ(s.curves.size(), 2u);
    const CurveSeen& c = s.curves[0];
    ASSERT_FALSE(c.samples.empty());
    const size_t n = c.samples.size();
    // On the face (z = 0) from the first pick to the last, through the middle one.
    for (size_t i = 2; i < n; i += 3) EXPECT_NEAR(c.samples[i], 0, 0.01);
    EXPECT_LT(Distance(&c.samples[0], (const double[]){1, 1, 0}), 0.05);
    EXPECT_LT(Distance(&c.samples[n - 3], (const double[]){9, 2, 0}), 0.05);
    EXPECT_LT(DistanceToSamples(c, (const double[]){5, 6, 0}), 0.05);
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

TEST(ConicScript, PConicLeavesTheCurveAlongThePerpendicular)
{
    // The apex 3 along the perpendicular from the picked point (2, 0, 0),
    // the third point 4 along d x T = y x x = -z from the apex.
    Scene s;
    Type({"Line", "0,0,0", "10,0,0", "PConic", "@2,0,0", "3", "4", "0.5"}, &s);
    ASSERT_EQ(s.curves.size(), 2u);
    const CurveSeen& c = s.curves[0];
    ASSERT_EQ(c.is_rat, 1);
    const size_t n = c.samples.size();
    // The click lands on the line within a pixel of (2, 0, 0).
    const double* P = &c.samples[0];
    EXPECT_NEAR(P[0], 2, 0.05);
    EXPECT_NEAR(P[1], 0, 1e-9);
    EXPECT_NEAR(P[2], 0, 1e-9);
    const double end[3] = {P[0], 3, -4};
    EXPECT_LT(Distance(&c.samples[n - 3], end), 1e-6);
    // It leaves along +y: the control point after the start is the apex.
    EXPECT_NEAR(c.cvs[3], P[0], 1e-9);
    EXPECT_NEAR(c.cvs[4], 3, 1e-9);
    EXPECT_NEAR(c.cvs[5], 0, 1e-9);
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

    // No turns: nothing, and said.
    const std::string out = Type({"Helix", "0"}, &s);
    EXPECT_EQ(out, "Command: Helix\nNumber of turns <-2>: 0\nThe number of turns can't be 0: nothing was made.\n");
    EXPECT_TRUE(s.curves.empty());
}

TEST(HelixScript, FlatSpiralFromTheFirstToTheSecondRadius)
{
    Scene s;
    Type({"Spiral", "2", "Flat", "0,0,0", "1", "3"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    const CurveSeen& c = s.curves[0];
    const size_t n = c.samples.size();
    EXPECT_NEAR(std::hypot(c.samples[0], c.samples[1]), 1, 1e-6);
    EXPECT_NEAR(std::hypot(c.samples[n - 3], c.samples[n - 2]), 3, 1e-6);
    for (size_t i = 2; i < n; i += 3) EXPECT_NEAR(c.samples[i], 0, 1e-9);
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

// ---- Text --------------------------------------------------------------------------------

bool HaveDejaVuSans()
{
    FILE* f = fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
    if (f) fclose(f);
    return f != nullptr;
}

// The dialog's answers for a text at a level and output kind.
void AnswerTextDialog(const char* text, const char* level, const char* output,
                      const char* height = "10", const char* depth = "2")
{
    static std::string t, h, d, l, o;
    t = std::string("Text = ") + text;
    h = std::string("Height = ") + height;
    d = std::string("Depth = ") + depth;
    l = std::string(level) + " = 1";
    o = std::string(output) + " = 1";
    DialogAnswers = {"Font = DejaVu Sans", t.c_str(), h.c_str(), d.c_str(), l.c_str(), o.c_str(),
                     "OK"};
}

// The x and y extent of a curve's samples: min x, min y, max x, max y.
std::array<double, 4> Extent(const CurveSeen& c)
{
    std::array<double, 4> e = {1e300, 1e300, -1e300, -1e300};
    for (size_t i = 0; i < c.samples.size(); i += 3) {
        e[0] = std::min(e[0], c.samples[i]);
        e[1] = std::min(e[1], c.samples[i + 1]);
        e[2] = std::max(e[2], c.samples[i]);
        e[3] = std::max(e[3], c.samples[i + 1]);
    }
    return e;
}

const double kOArea = 18.732776244481403;

TEST(TextScript, LetterOAsCurvesFacesAndSolids)
{
    if (!HaveDejaVuSans()) GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not installed";
    Scene s;
    AnswerTextDialog("O", "Create Curves", "Create Splines");
    Type({"Text"}, &s);
    ASSERT_EQ(s.curves.size(), 2u);
    // Outer (clockwise) and inner contour, by their areas' signs.
    const CurveSeen& outer = s.curves[0].area < 0 ? s.curves[0] : s.curves[1];
    const CurveSeen& inner = s.curves[0].area < 0 ? s.curves[1] : s.curves[0];
    for (const CurveSeen* c : {&outer, &inner}) {
        EXPECT_TRUE(c->closed);
        for (size_t i = 2; i < c->samples.size(); i += 3) EXPECT_EQ(c->samples[i], 0);
    }
    const std::array<double, 4> eo = Extent(outer), ei = Extent(inner);
    const double want_o[4] = {0.5615234375, -0.1416015625, 7.3095703125, 7.421875};
    const double want_i[4] = {1.6015625, 0.6591796875, 6.26953125, 6.62109375};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(eo[i], want_o[i], 1e-4) << i;
        EXPECT_NEAR(ei[i], want_i[i], 1e-4) << i;
    }
    EXPECT_NEAR(-outer.area - inner.area, kOArea, 1e-6);

    AnswerTextDialog("O", "Create Faces", "Create Splines");
    Type({"Text"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    EXPECT_TRUE(s.curves[0].face);
    EXPECT_EQ(s.curves[0].loops, 2);
    EXPECT_NEAR(s.curves[0].area, kOArea, 1e-6);

    AnswerTextDialog("O", "Create Faces and Extrude", "Create Splines");
    Type({"Text"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    ASSERT_TRUE(s.curves[0].shell);
    EXPECT_EQ(s.curves[0].unpaired, 0);
    // A prism: its caps are the letter, so its volume is 2 x 18.7327...; the
    // triangles' volume agrees as far as a coarse mesh of the walls can.
    ASSERT_EQ(s.curves[0].cap_areas.size(), 2u);
    for (double a : s.curves[0].cap_areas) EXPECT_NEAR(2 * a, 37.46555248896281, 1e-5);
    EXPECT_NEAR(std::fabs(s.curves[0].volume), 2 * kOArea, 0.08 * 2 * kOArea);
    EXPECT_NEAR(s.curves[0].box[2], 0, 1e-9);
    EXPECT_NEAR(s.curves[0].box[5], 2, 1e-9);
}

TEST(TextScript, SpacesAdvanceAndMeshesOfCurvesAreNothing)
{
    if (!HaveDejaVuSans()) GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not installed";
    Scene s;
    AnswerTextDialog("O O", "Create Curves", "Create Splines");
    Type({"Text"}, &s);
    ASSERT_EQ(s.curves.size(), 4u);
    std::vector<double> left;
    for (const CurveSeen& c : s.curves) left.push_back(Extent(c)[0]);
    std::sort(left.begin(), left.end());
    // Outer and inner of the first O, then of the second, 2263 units on.
    EXPECT_NEAR(left[2] - left[0], 11.0498046875, 1e-4);
    EXPECT_NEAR(left[3] - left[1], 11.0498046875, 1e-4);

    AnswerTextDialog("O", "Create Curves", "Create Tri Meshes");
    Type({"Text"}, &s);
    EXPECT_TRUE(s.curves.empty());

    // Nothing but spaces, or nothing at all: nothing, and no message.
    AnswerTextDialog("   ", "Create Faces", "Create Splines");
    EXPECT_EQ(Type({"Text"}, &s), "Command: Text\n");
    EXPECT_TRUE(s.curves.empty());
}

TEST(TextScript, MeshesHeightsAndLongTexts)
{
    if (!HaveDejaVuSans()) GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not installed";
    Scene s;
    // Both: the solid and its mesh, with the mesh's line.
    AnswerTextDialog("O", "Create Faces and Extrude", "Create Both");
    const std::string out = Type({"Text"}, &s);
    EXPECT_TRUE(std::regex_search(out, std::regex("O [0-9]+ points [0-9]+ faces\n"))) << out;
    ASSERT_EQ(s.curves.size(), 2u);
    EXPECT_EQ(int(s.curves[0].mesh) + int(s.curves[1].mesh), 1);

    // A height of 0 or below keeps the last one (10): the letter is as tall.
    AnswerTextDialog("O", "Create Curves", "Create Splines", "-3");
    Type({"Text"}, &s);
    ASSERT_EQ(s.curves.size(), 2u);
    EXPECT_NEAR(std::fabs(s.curves[0].area + s.curves[1].area), kOArea, 1e-6);

    // 400 characters, the most the field takes.
    const std::string many(400, 'l');
    AnswerTextDialog(many.c_str(), "Create Curves", "Create Splines", "1");
    Type({"Text"}, &s);
    EXPECT_EQ(s.curves.size(), 400u);
}

// A native outline of one contour written by hand: a header and records.
std::vector<uint8_t> NativeContour(const std::vector<std::pair<int, std::vector<double>>>& recs,
                                   double sx, double sy)
{
    auto fx = [](double v) {
        const int32_t raw = int32_t(std::lround(v * 65536));
        FIXED f;
        f.value = short(raw >> 16);
        f.fract = WORD(raw & 0xFFFF);
        return f;
    };
    std::vector<uint8_t> b(sizeof(TTPOLYGONHEADER));
    for (const auto& r : recs) {
        const WORD head[2] = {WORD(r.first), WORD(r.second.size() / 2)};
        b.insert(b.end(), (const uint8_t*)head, (const uint8_t*)head + sizeof head);
        for (size_t i = 0; i < r.second.size(); i += 2) {
            POINTFX p = {fx(r.second[i]), fx(r.second[i + 1])};
            b.insert(b.end(), (const uint8_t*)&p, (const uint8_t*)&p + sizeof p);
        }
    }
    TTPOLYGONHEADER h = {DWORD(b.size()), TT_POLYGON_TYPE, {fx(sx), fx(sy)}};
    memcpy(b.data(), &h, sizeof h);
    return b;
}

TEST(TextScript, ParsingChecksEveryRecordAndDropsDegenerateQuadratics)
{
    // A square, clockwise, with one quadratic side whose control points
    // share a record: implied midpoints between them.
    std::vector<uint8_t> sq = NativeContour(
        {{TT_PRIM_LINE, {0, 10}}, {TT_PRIM_QSPLINE, {4, 12, 6, 12, 10, 10}}, {TT_PRIM_LINE, {10, 0, 0, 0}}},
        0, 0);
    GlyphOutline g = {};
    ASSERT_EQ(ParseGlyphOutline(sq.data(), sq.size(), 100, 0.5, &g), 1);
    ASSERT_EQ(g.count, 1);
    ASSERT_EQ(g.contours[0].count, 5);
    EXPECT_EQ(g.contours[0].segments[1].type, 2);
    EXPECT_EQ(g.contours[0].segments[1].p[2][0], 52.5);  // (5 + 100) / 2
    EXPECT_EQ(g.contours[0].segments[1].p[2][1], 6);
    EXPECT_EQ(g.contours[0].start[0], 50);
    ClassifyGlyphContours(&g);
    EXPECT_EQ(g.contours[0].hole, 0);
    FreeGlyphOutline(&g);

    // Lengths past the buffer, in the header or a record, are refused.
    for (size_t cut : {sq.size() - 1, size_t(20), size_t(10)}) {
        GlyphOutline t = {};
        EXPECT_EQ(ParseGlyphOutline(sq.data(), cut, 0, 1, &t), 0) << cut;
        FreeGlyphOutline(&t);
    }
    std::vector<uint8_t> big = sq;
    const WORD huge[2] = {TT_PRIM_LINE, 60000};
    memcpy(&big[sizeof(TTPOLYGONHEADER)], huge, sizeof huge);
    GlyphOutline t = {};
    EXPECT_EQ(ParseGlyphOutline(big.data(), big.size(), 0, 1, &t), 0);
    FreeGlyphOutline(&t);

    // A control point on an end drops that contour's curve only.
    std::vector<uint8_t> two = NativeContour({{TT_PRIM_QSPLINE, {0, 0.00001, 0, 10}},
                                              {TT_PRIM_LINE, {10, 10, 10, 0, 0, 0}}},
                                             0, 0);
    two.insert(two.end(), sq.begin(), sq.end());
    static std::vector<uint8_t> two_contours;
    two_contours = two;
    SessionStep = [](void*) {
        GlyphOutline d = {};
        ASSERT_EQ(ParseGlyphOutline(two_contours.data(), two_contours.size(), 0, 1, &d), 1);
        ASSERT_EQ(d.count, 2);
        ClassifyGlyphContours(&d);
        BuildGlyphCurves(&d);
        EXPECT_EQ(d.contours[0].curve, nullptr);
        EXPECT_NE(d.contours[1].curve, nullptr);
        FreeGlyphOutline(&d);
    };
    Scene s;
    Type({}, &s);
}

}  // namespace

}  // namespace freeform_script_test
