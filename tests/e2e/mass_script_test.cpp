// The measuring commands typed into the program with clicks on the objects
// in the Top viewport: "volume" with its centroid point and Undo, "area",
// "length", "divide" and "measure" with the points they add; "flatsrf"
// unrolling the ruled surface between two lines.
#include "app/app.h"
#include "display/display.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "support/script.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace mass_script_test {

namespace {

// A click in the Top viewport at a world point.
struct Click {
    double world[3];
};

void ClickAt(void* ctx)
{
    ASSERT_TRUE(zktest::ClickInTopViewport(((Click*)ctx)->world));
}

// The points of the scene at one moment.
using Points = std::vector<std::array<double, 3>>;
void LookAtPoints(void* ctx)
{
    Points* out = (Points*)ctx;
    out->clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        if (h->class_index != PointClass) continue;
        const double* p = ((PointObject*)h)->point;
        out->push_back({p[0], p[1], p[2]});
    }
}

// The end points of the curves of the scene (skipping points), newest
// first.
using Ends = std::vector<std::array<double, 6>>;
void LookAtCurveEnds(void* ctx)
{
    Ends* out = (Ends*)ctx;
    out->clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (!ob) continue;
        HR_Nurb c = {};
        if (HR_ConvertNKObjectToNurb(ob, &c) < 0) continue;
        double t0 = 0, t1 = 0, A[4] = {0, 0, 0, 0}, B[4] = {0, 0, 0, 0};
        HR_GetKnotDomain(c.order, c.cv_count, c.knot, &t0, &t1);
        HR_EvNurbPoint(&c, 0, t0, A);
        HR_EvNurbPoint(&c, 0, t1, B);
        out->push_back({A[0], A[1], A[2], B[0], B[1], B[2]});
        std::free(c.cv);
        std::free(c.knot);
    }
}

// The closed curves of the scene: the z of the start and the length.
using Loops = std::vector<std::array<double, 2>>;
void LookAtClosedCurves(void* ctx)
{
    Loops* out = (Loops*)ctx;
    out->clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (!ob || nk_ob_rec(ob) != NK_CURVE_ID) continue;
        HR_Nurb c = {};
        if (HR_ConvertNKObjectToNurb(ob, &c) < 0) continue;
        double t0 = 0, t1 = 0, A[4] = {0, 0, 0, 0}, B[4] = {0, 0, 0, 0}, L = 0;
        HR_GetKnotDomain(c.order, c.cv_count, c.knot, &t0, &t1);
        HR_EvNurbPoint(&c, 0, t0, A);
        HR_EvNurbPoint(&c, 0, t1, B);
        HR_LengthNurb(&c, t0, t1, 1e-8, nullptr, nullptr, nullptr, &L);
        if (std::hypot(A[0] - B[0], A[1] - B[1], A[2] - B[2]) < 1e-6) out->push_back({A[2], L});
        std::free(c.cv);
        std::free(c.knot);
    }
}

// The curves of the scene, each sampled at 33 points, with its length.
struct CurveSeen {
    std::vector<std::array<double, 3>> pts;
    double length = 0;
};
using Curves = std::vector<CurveSeen>;
void LookAtCurves(void* ctx)
{
    Curves* out = (Curves*)ctx;
    out->clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (!ob || nk_ob_rec(ob) != NK_CURVE_ID) continue;
        CurveSeen c;
        int bad = 0;
        c.length = nk_crv_length((NK_CURVE*)ob, 1e-9, &bad);
        double d[2];
        if (nk_domain(ob, d) < 0) continue;
        for (int i = 0; i <= 32; ++i) {
            std::array<double, 3> P;
            if (nk_eval1_0(d[0] + (d[1] - d[0]) * i / 32, ob, P.data()) >= 0) c.pts.push_back(P);
        }
        out->push_back(c);
    }
}

// Face A: the triangle (0,0,0), (4,0,0), (0,4,0) on the plane (u, v, 0)
// over [0, 4]^2; face B: the untrimmed square x = 1, y in [-1, 5], z in
// [-1, 1]. Their surfaces meet in x = 1, z = 0 for y in [0, 4]; face A
// holds y in [0, 3] of it.
void AddTriangleAndWall(void*)
{
    AddToScene(zktest::PlaneFaceXY(4, 4, {{0, 0, 4, 0, 0, 4}}));
    const double W0[3] = {1, -1, -1}, W1[3] = {1, 5, -1}, W2[3] = {1, 5, 1}, W3[3] = {1, -1, 1};
    NK_SURFACE* wall = nullptr;
    nk_srf_4corners(W0, W1, W2, W3, &wall);
    AddToScene(nk_srf_to_face(wall));
    RegenAllViewports();
}

// In the Front viewport, whether the newest object's colour is drawn about
// (x, 0, z) for x = 0.5 and 1.5 (away from the box faces' middle iso-curves
// x = 1 and z = 1) at the contour heights z = 0.25, 0.75, 1.25, 1.75.
std::vector<int> FrontLit;
void LookAtFrontRows(void*)
{
    FrontLit.clear();
    RegenAllViewports();
    const int color = GetObjectLayerColorIndex(FirstHeader);
    for (double z : {0.25, 0.75, 1.25, 1.75})
        for (double x : {0.5, 1.5}) {
            const double P[3] = {x, 0, z};
            FrontLit.push_back(zktest::LitNear("Front", P, color));
        }
}

std::vector<int> FrontLitBefore;
void LookAtFrontRowsBefore(void*)
{
    LookAtFrontRows(nullptr);
    FrontLitBefore = FrontLit;
}

// A line typed first means a line, a click means a click.
struct Step {
    const char* line;
    const Click* click = nullptr;
    Points* look = nullptr;  // the scene's points after the step
    Ends* ends = nullptr;    // the scene's curve ends after the step
    Loops* loops = nullptr;  // the scene's closed curves after the step
    Curves* curves = nullptr;  // the scene's curves after the step
    void (*run)(void*) = nullptr;  // run in-process after the step
    const char* answer = nullptr;  // queued before the step: the next yes/no box's answer
};

// Plays the steps, then "Exit" (the changed model not saved); returns the
// console output.
std::string Play(const std::vector<Step>& steps)
{
    std::vector<zktest::Step> script;
    for (const Step& s : steps) {
        if (s.answer) script.push_back(zktest::Answer(s.answer));
        if (s.line) script.push_back(zktest::T(s.line));
        if (s.click) script.push_back(zktest::In(ClickAt, (void*)s.click));
        if (s.look) script.push_back(zktest::In(LookAtPoints, s.look));
        if (s.ends) script.push_back(zktest::In(LookAtCurveEnds, s.ends));
        if (s.loops) script.push_back(zktest::In(LookAtClosedCurves, s.loops));
        if (s.curves) script.push_back(zktest::In(LookAtCurves, s.curves));
        if (s.run) script.push_back(zktest::In(s.run));
    }
    script.push_back(zktest::Answer("No"));  // the changed model is not saved
    return zktest::PlayScript(script);
}

bool Has(const std::string& out, const char* text)
{
    return out.find(text) != std::string::npos;
}

// The number after the first occurrence of label, NaN when missing.
double NumberAfter(const std::string& out, const char* label)
{
    const size_t at = out.find(label);
    if (at == std::string::npos) return NAN;
    return std::strtod(out.c_str() + at + std::strlen(label), nullptr);
}

void ExpectPoint(const Points& pts, const std::array<double, 3>& P, double tol)
{
    bool found = false;
    for (const auto& q : pts)
        found = found || std::hypot(q[0] - P[0], q[1] - P[1], q[2] - P[2]) <= tol;
    EXPECT_TRUE(found) << P[0] << " " << P[1] << " " << P[2];
}

// Points along the line of length 5 are placed to the arc-length
// tolerance 1e-4 of its length.
const double kArc = 5e-4;

const Click BoxEdge = {{0, 1, 2}};
const Click LineMiddle = {{1.5, 2, 0}};
// The two-face sphere's seam passes through (1, -1, 0) / sqrt 2.
const Click SphereSeam = {{M_SQRT1_2, -M_SQRT1_2, 0}};

}  // namespace

TEST(MassScript, VolumeCentroidPointUndoAndArea)
{
    Points after, undone;
    const std::string out = Play({{"Box"},
                                  {"0,0,0"},
                                  {"2,2,0"},
                                  {"2"},
                                  {"volume", &BoxEdge, &after},
                                  {"Undo", nullptr, &undone},
                                  {"area", &BoxEdge}});
    EXPECT_TRUE(Has(out, "Volume:   8 (+/- ")) << out;
    EXPECT_TRUE(Has(out, "Centroid: 1 1 1  (+/- ")) << out;
    EXPECT_TRUE(Has(out, "Creating a point at centroid.")) << out;
    ASSERT_EQ(after.size(), 1u) << out;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[0][k], 1, 1e-9);
    EXPECT_TRUE(undone.empty());
    EXPECT_TRUE(Has(out, "Area:  24 (+/- ")) << out;
}

TEST(MassScript, SphereVolumeAndAreaOptionsAndRefusal)
{
    Points none;
    const std::string out = Play({{"Sphere"},
                                  {"0,0,0"},
                                  {"1"},
                                  {"volume"},
                                  {"Nocentroid"},
                                  {"Centroid"},
                                  {"Nocentroid"},
                                  {"Tolerance"},
                                  {"0.00001", &SphereSeam, &none},
                                  {"area", &SphereSeam}});
    EXPECT_TRUE(Has(out, "A point will not be be created at the solid's centroid")) << out;
    EXPECT_TRUE(Has(out, "A point will be created at the solid's centroid")) << out;
    EXPECT_TRUE(none.empty());
    // The volume at the accuracy asked for, the area at its default relative
    // accuracy 1e-4 (both as printed, to six figures).
    EXPECT_NEAR(NumberAfter(out, "Volume:   "), 4.1887902047863905, 1e-5 * 4.19) << out;
    EXPECT_NEAR(NumberAfter(out, "Area:  "), 12.566370614359172, 1e-4 * 12.57) << out;
}

TEST(MassScript, LengthDivideAndMeasureOfALine)
{
    Points divided, measured;
    const std::string out = Play({{"Line"},
                                  {"0,0,0"},
                                  {"3,4,0"},
                                  {"length", &LineMiddle},
                                  {"divide", &LineMiddle},
                                  {"2", nullptr, &divided},
                                  {"measure", &LineMiddle},
                                  {"2", nullptr, &measured}});
    EXPECT_TRUE(Has(out, "Length:   5 (+/- 0.001) ")) << out;
    ASSERT_EQ(divided.size(), 1u) << out;
    ExpectPoint(divided, {1.5, 2, 0}, kArc);
    EXPECT_TRUE(Has(out, "The curve is 5 units long.")) << out;
    ASSERT_EQ(measured.size(), 3u) << out;
    ExpectPoint(measured, {1.2, 1.6, 0}, kArc);
    ExpectPoint(measured, {2.4, 3.2, 0}, kArc);
}

TEST(MassScript, DivideAndMeasureBoundsAndSwitch)
{
    Points pts;
    // "divide" refuses one segment and more than 100000; "Measure" switches
    // to measuring, whose spacing may not exceed the length.
    const std::string out = Play({{"Line"},
                                  {"0,0,0"},
                                  {"3,4,0"},
                                  {"divide"},
                                  {"Measure", &LineMiddle},
                                  {"6"},
                                  {"2.5", nullptr, &pts},
                                  {"divide", &LineMiddle},
                                  {"1"},
                                  {"200000"},
                                  {"5", nullptr, &pts}});
    EXPECT_TRUE(Has(out, "The curve is 5 units long.")) << out;
    // 2.5 divides 5 exactly: no point at the end; then four of divide 5.
    ASSERT_EQ(pts.size(), 5u) << out;
    ExpectPoint(pts, {1.5, 2, 0}, kArc);
    ExpectPoint(pts, {0.6, 0.8, 0}, kArc);
    ExpectPoint(pts, {2.4, 3.2, 0}, kArc);
}

// Two parallel lines 5 long, sqrt 10 apart: the outline is the rectangle
// from the first rung (0,0,0)-(sqrt 10,0,0) along +y to y = 5, with the
// default of 2 divisions for two lines.
TEST(MassScript, FlatsrfUnrollsTwoLinesIntoARectangle)
{
    static const Click Rail1 = {{0, 0.5, 0}}, Rail2 = {{3, 0.5, 1}};
    Ends ends;
    const std::string out = Play({{"Line"},
                                  {"0,0,0"},
                                  {"0,5,0"},
                                  {"Line"},
                                  {"3,0,1"},
                                  {"3,5,1"},
                                  {"flatsrf", &Rail1},
                                  {nullptr, &Rail2},
                                  {"", nullptr, nullptr, &ends}});
    EXPECT_TRUE(Has(out, "Number of divisions <2>")) << out;
    // The two lines, then the two flat rails and the two rungs.
    ASSERT_EQ(ends.size(), 6u) << out;
    const double w = std::sqrt(10.0);
    const std::array<double, 6> want[4] = {
        {0, 0, 0, 0, 5, 0}, {w, 0, 0, w, 5, 0}, {0, 0, 0, w, 0, 0}, {0, 5, 0, w, 5, 0}};
    for (const auto& e : want) {
        bool found = false;
        for (const auto& g : ends) {
            double d = 0;
            for (int k = 0; k < 6; ++k) d = std::max(d, std::fabs(g[k] - e[k]));
            found = found || d < 1e-6;
        }
        EXPECT_TRUE(found) << e[0] << " " << e[1] << " " << e[3] << " " << e[4] << out;
    }
}

// Contours of the box [0,2]^3 from the base (0,0,0.25) every 0.5 along +z:
// an interval below 0.1 is refused; the planes at 0, 0.5, 1 and 1.5 from
// the base meet the box and each gives one closed curve of length 8 (when
// the kernel's plane tracing is available).
TEST(MassScript, ContourLevelsOfABox)
{
    Loops loops;
    const std::string out = Play({{"Box"},
                                  {"0,0,0"},
                                  {"2,2,0"},
                                  {"2", nullptr, nullptr, nullptr, nullptr, nullptr,
                                   LookAtFrontRowsBefore},
                                  {"contour", &BoxEdge},
                                  {""},
                                  {"0,0,0.25"},
                                  {"0,0,1.25"},
                                  {"0.05"},
                                  {"0.5", nullptr, nullptr, nullptr, &loops, nullptr,
                                   LookAtFrontRows}});
    size_t at = 0;
    for (const char* level : {"Computing contour at 0   ", "Computing contour at 0.5   ",
                              "Computing contour at 1   ", "Computing contour at 1.5   "}) {
        const size_t next = out.find(level, at);
        ASSERT_NE(next, std::string::npos) << level << out;
        at = next;
    }
    EXPECT_FALSE(Has(out, "Computing contour at -0.5")) << out;
    EXPECT_FALSE(Has(out, "Computing contour at 2   ")) << out;
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(loops.size(), 4u) << out;
    for (const auto& l : loops) EXPECT_NEAR(l[1], 8, 1e-6);
    // Seen from the front the contours are lines across the box's outline.
    EXPECT_EQ(FrontLitBefore, std::vector<int>(8, 0));
    EXPECT_EQ(FrontLit, std::vector<int>(8, 1));
    for (double z : {0.25, 0.75, 1.25, 1.75}) {
        bool found = false;
        for (const auto& l : loops) found = found || std::fabs(l[0] - z) < 1e-9;
        EXPECT_TRUE(found) << z;
    }
}

// "horizon" of the two-face sphere in the Top view: seen along its axis z,
// the silhouette is the equator, which runs along a knot line of one face
// (where the kernel's zero set lies along span sides) and across the other:
// the curves chain into one closed circle of radius 1 at z = 0.
TEST(MassScript, HorizonOfASphereIsItsEquator)
{
    Loops loops;
    Ends ends;
    const std::string out = Play({{"Sphere"},
                                  {"0,0,0"},
                                  {"1"},
                                  {"horizon", &SphereSeam},
                                  {"", nullptr, nullptr, &ends, &loops}});
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(loops.size(), 1u) << out;
    EXPECT_NEAR(loops[0][0], 0, 1e-6);
    EXPECT_NEAR(loops[0][1], 2 * M_PI, 1e-5);
    for (const auto& e : ends) {
        EXPECT_NEAR(e[2], 0, 1e-6);
        EXPECT_NEAR(std::hypot(e[0], e[1]), 1, 1e-6);
    }
}

// The kernel sphere of radius 2 about the x axis as a bare surface.
void AddAxisXSphere(void*)
{
    const double C[3] = {0, 0, 0};
    int code = 0;
    ASSERT_EQ(AddToScene(nk_srf_sphere(C, 2, &code)), 1);
    RegenAllViewports();
}

// "horizon" of that surface in the Top view: the silhouette runs along the
// meridians at 0 and 180 degrees, knot lines of the surface, from pole to
// pole; it comes back as one closed circle of radius 2 at z = 0.
TEST(MassScript, HorizonAlongKnotLinesOfASphere)
{
    Loops loops;
    Ends ends;
    const Click meridian = {{0, 2, 0}};
    const std::string out = zktest::PlayScript(
        {zktest::In(AddAxisXSphere, nullptr), zktest::T("horizon"),
         zktest::In(ClickAt, (void*)&meridian), zktest::T(""),
         zktest::In(LookAtClosedCurves, &loops), zktest::In(LookAtCurveEnds, &ends),
         zktest::Answer("No")});
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(loops.size(), 1u) << out;
    EXPECT_NEAR(loops[0][0], 0, 1e-6);
    // Fitted within the command's tolerance (0.01 / 4).
    EXPECT_NEAR(loops[0][1], 4 * M_PI, 1e-3 * 4 * M_PI);
    for (const auto& e : ends) {
        EXPECT_NEAR(e[2], 0, 1e-6);
        EXPECT_NEAR(std::hypot(e[0], e[1]), 2, 1e-6);
    }
}

// A section line that misses the box and one drawn as a point are refused
// and the start asked again; a line across the box is then traced.
TEST(MassScript, SectionRefusals)
{
    const std::string out = Play({{"Box"},
                                  {"0,0,0"},
                                  {"2,2,0"},
                                  {"2"},
                                  {"sect", &BoxEdge},
                                  {""},
                                  {"5,-1,0"},
                                  {"5,3,0"},
                                  {"1,1,0"},
                                  {"1,1,0"},
                                  {"1,-1,0"},
                                  {"1,3,0"}});
    EXPECT_TRUE(Has(out, "This section cut misses the object.")) << out;
    EXPECT_TRUE(Has(out, "The end must be farther away from the start.")) << out;
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
}

// The cubic "Curve" draws through the control points P with the knots
// 0, 0, 0, 1, 2, 2, 2: its point and derivative at t by Cox-de Boor.
void ProfileAt(const double (*P)[2], double t, double* X, double* D)
{
    const double k[9] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    auto basis = [&](int i, int p, double s, auto&& self) -> double {
        if (p == 0) return (k[i] <= s && (s < k[i + 1] || (s == 2 && k[i + 1] == 2 && k[i] < 2)))
                               ? 1.0 : 0.0;
        double b = 0;
        if (k[i + p] > k[i]) b += (s - k[i]) / (k[i + p] - k[i]) * self(i, p - 1, s, self);
        if (k[i + p + 1] > k[i + 1])
            b += (k[i + p + 1] - s) / (k[i + p + 1] - k[i + 1]) * self(i + 1, p - 1, s, self);
        return b;
    };
    for (int c = 0; c < 2; ++c) X[c] = D[c] = 0;
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 2; ++c) X[c] += basis(i, 3, t, basis) * P[i][c];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 2; ++c)
            D[c] += 3 / (k[i + 4] - k[i + 1]) * (P[i + 1][c] - P[i][c]) * basis(i + 1, 2, t, basis);
}

void ClickBesideTheAxis(void*)
{
    const double P[3] = {-1.25, 0, 0};
    ASSERT_TRUE(zktest::ClickInViewport("Front", P));
}

// A profile from (0,0,-2) to (0,0,2), its ends on the z axis, revolved a
// whole turn about z: one face closed by its seam and its two poles. Both
// "volume" and "cap" take it as closed; the volume is that of the solid
// of revolution, the integral of pi x^2 z' dt over the two cubic spans
// (a polynomial of degree 8: Gauss-Legendre of 5 points is exact).
TEST(MassScript, RevolvedProfileIsClosedForVolumeAndCap)
{
    const double P[5][2] = {{0, -2}, {1, -2}, {1.5, 0}, {1, 2}, {0, 2}};
    const double g[5] = {0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                         0.9061798459386640};
    const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                         0.2369268850561891, 0.2369268850561891};
    double exact = 0;
    for (int span = 0; span < 2; ++span)
        for (int i = 0; i < 5; ++i) {
            double X[2], D[2];
            ProfileAt(P, span + 0.5 + 0.5 * g[i], X, D);
            exact += 0.5 * w[i] * M_PI * X[0] * X[0] * D[1];
        }
    // The curve is picked where its ends show in the Top view, the solid in
    // the Front view beside the axis, where only its outline lies.
    static const Click Top = {{0, 0, 2}};
    Points centroid;
    const std::string out = Play({{"Curve"},
                                  {"0,0,-2"},
                                  {"1,0,-2"},
                                  {"1.5,0,0"},
                                  {"1,0,2"},
                                  {"0,0,2"},
                                  {""},
                                  {"rev", &Top},
                                  {"0,0,0"},
                                  {"0,0,1"},
                                  {"0"},
                                  {"360", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   "No"},
                                  {"volume"},
                                  {"Tolerance"},
                                  {"1e-8", nullptr, nullptr, nullptr, nullptr, nullptr,
                                   ClickBesideTheAxis},
                                  {nullptr, nullptr, &centroid},
                                  {"cap", nullptr, nullptr, nullptr, nullptr, nullptr,
                                   ClickBesideTheAxis}});
    EXPECT_FALSE(Has(out, "Object is not closed")) << out;
    EXPECT_NEAR(NumberAfter(out, "Volume:   "), exact, 1e-5 * exact) << out;
    EXPECT_LT(NumberAfter(out, "(+/- "), 1e-6 * exact) << out;
    ASSERT_EQ(centroid.size(), 1u) << out;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centroid[0][k], 0, 1e-8) << k;
    EXPECT_TRUE(Has(out, "This shell is already closed.")) << out;
}

// The primitives typed at sizes near their limits: a cylinder 1e-4 high
// is a closed solid of volume pi r^2 h (it was its open side, and
// "volume" refused it); a radius or height of 1e-9 and a torus whose tube
// is wider than its hole are refused with a message, adding nothing.
TEST(MassScript, ThinPrimitivesClosedOrRefused)
{
    static const Click Rim = {{2, 0, 0}};
    Points pts;
    const std::string out = Play({{"Cylinder"},
                                  {"0,0,0"},
                                  {"2"},
                                  {"0,0,0.0001"},
                                  {"volume", &Rim},
                                  {"Cylinder"},
                                  {"0,0,0"},
                                  {"1e-9"},
                                  {"Cylinder"},
                                  {"5,5,0"},
                                  {"2"},
                                  {"5,5,1e-9"},
                                  {"Torus"},
                                  {"0,0,0"},
                                  {"2"},
                                  {"3", nullptr, &pts}});
    EXPECT_FALSE(Has(out, "Object is not closed")) << out;
    EXPECT_NEAR(NumberAfter(out, "Volume:   "), M_PI * 4e-4, 1e-5 * M_PI * 4e-4) << out;
    EXPECT_TRUE(Has(out, "can't be used (it must be at least 1e-06): nothing was made.")) << out;
    EXPECT_TRUE(Has(out, "The height must be at least 1e-06.")) << out;
    EXPECT_TRUE(Has(out, "The second radius must be smaller than the first radius.")) << out;
    // Only the centroid point of the first cylinder.
    EXPECT_EQ(pts.size(), 1u) << out;
}

// "int" of two crossing lines adds the point where they cross.
TEST(MassScript, IntOfTwoLinesAddsTheirCrossing)
{
    static const Click First = {{0.5, 0.5, 0}}, Second = {{0.5, 1.5, 0}};
    Points pts;
    const std::string out = Play({{"Line"},
                                  {"0,0,0"},
                                  {"2,2,0"},
                                  {"Line"},
                                  {"0,2,0"},
                                  {"2,0,0"},
                                  {"int", &First},
                                  {nullptr, &Second, &pts}});
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(pts.size(), 1u) << out;
    ExpectPoint(pts, {1, 1, 0}, 1e-9);
}

// "Torus" of radii 2 and 0.5 makes a solid: its volume is 2 pi^2 R r^2 =
// pi^2, with the centroid point at the centre, which Undo removes.
TEST(MassScript, TorusVolume)
{
    static const Click Outer = {{2.5, 0, 0}};
    Points after, undone;
    const std::string out = Play({{"Torus"},
                                  {"0,0,0"},
                                  {"2"},
                                  {"0.5"},
                                  {"volume"},
                                  {"Tolerance"},
                                  {"1e-6", &Outer, &after},
                                  {"Undo", nullptr, &undone}});
    EXPECT_NEAR(NumberAfter(out, "Volume:   "), M_PI * M_PI, 1e-5 * M_PI * M_PI) << out;
    const size_t centroid = out.find("Centroid: ");
    ASSERT_NE(centroid, std::string::npos) << out;
    EXPECT_LT(NumberAfter(out.substr(centroid), "(+/- "), 1e-6) << out;
    EXPECT_TRUE(Has(out, "Creating a point at centroid.")) << out;
    ASSERT_EQ(after.size(), 1u) << out;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[0][k], 0, 1e-6);
    EXPECT_TRUE(undone.empty());
}

// Seen from above, the horizon of a solid is where its normal is level:
// the equator of the unit sphere; the circles of radii 2.5 and 1.5 in z = 0
// of the torus of radii 2 and 0.5.
void ExpectLevelCircles(const Curves& curves, const std::vector<double>& radii,
                        const std::string& out)
{
    std::vector<double> lengths(radii.size(), 0.0);
    for (const CurveSeen& c : curves) {
        ASSERT_FALSE(c.pts.empty());
        const double r = std::hypot(c.pts[0][0], c.pts[0][1]);
        size_t i = 0;
        while (i < radii.size() && std::fabs(r - radii[i]) > 0.01) ++i;
        ASSERT_LT(i, radii.size()) << r << out;
        for (const auto& P : c.pts) {
            EXPECT_NEAR(P[2], 0, 0.01);
            EXPECT_NEAR(std::hypot(P[0], P[1]), radii[i], 0.01);
        }
        lengths[i] += c.length;
    }
    for (size_t i = 0; i < radii.size(); ++i)
        EXPECT_NEAR(lengths[i], 2 * M_PI * radii[i], 0.01 * 2 * M_PI) << radii[i] << out;
}

TEST(MassScript, HorizonOfASphere)
{
    Curves horizon;
    const std::string out = Play({{"Sphere"},
                                  {"0,0,0"},
                                  {"1"},
                                  {"horizon", &SphereSeam},
                                  {"", nullptr, nullptr, nullptr, nullptr, &horizon}});
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ExpectLevelCircles(horizon, {1.0}, out);
}

// Seen from the top a torus shows its outer and inner equators, both
// closed and both starting on the seam of its face.
TEST(MassScript, HorizonOfATorus)
{
    static const Click Outer = {{2.5, 0, 0}};
    Curves horizon;
    const std::string out = Play({{"Torus"},
                                  {"0,0,0"},
                                  {"2"},
                                  {"0.5"},
                                  {"horizon", &Outer},
                                  {"", nullptr, nullptr, nullptr, nullptr, &horizon}});
    EXPECT_EQ(horizon.size(), 2u) << out;
    ExpectLevelCircles(horizon, {2.5, 1.5}, out);
}

void ClickTorusFromTheFront(void*)
{
    const double P[3] = {2.5, 0, 0};
    ASSERT_TRUE(zktest::ClickInViewport("Front", P));
}

// Seen from the front (along y) the torus shows where its normal is square
// to y: its top and bottom circles (radius 2 at z = +-0.5) and its tube's
// circles in the plane y = 0 (radius 0.5), 10 pi in all; they run along
// the seams and knot lines of its face.
TEST(MassScript, HorizonOfATorusFromTheFront)
{
    Curves horizon;
    const std::string out = Play({{"Torus"},
                                  {"0,0,0"},
                                  {"2"},
                                  {"0.5"},
                                  {"horizon", nullptr, nullptr, nullptr, nullptr, nullptr,
                                   ClickTorusFromTheFront},
                                  {"", nullptr, nullptr, nullptr, nullptr, &horizon}});
    EXPECT_FALSE(horizon.empty()) << out;
    double total = 0;
    for (const CurveSeen& c : horizon) {
        for (const auto& P : c.pts) {
            const double rho = std::hypot(P[0], P[1]), q = std::hypot(rho - 2, P[2]);
            EXPECT_NEAR(q, 0.5, 0.01) << out;
            EXPECT_NEAR((rho - 2) / q * P[1] / rho, 0, 0.01) << out;
        }
        total += c.length;
    }
    EXPECT_NEAR(total, 10 * M_PI, 0.01) << out;
}

// Reflection lines on the unit sphere seen from above (light along -z):
// the light mirrored about the normal n makes 90 degrees + a with the
// screen axis, so x z = sin(a) / 2 (vertical) or y z = sin(a) / 2
// (horizontal) for a = -15, -7.5, 7.5, 15; every curve lies on one family
// and every family has curves.
TEST(MassScript, ReflectionLinesOnASphere)
{
    Curves lines;
    const std::string out = Play({{"Sphere"},
                                  {"0,0,0"},
                                  {"1"},
                                  {"refl", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Yes"},
                                  {nullptr, &SphereSeam},
                                  {"", nullptr, nullptr, nullptr, nullptr, &lines}});
    EXPECT_TRUE(Has(out, "WARNING! Reflection lines are NOT reliable. Save before continuing!"))
        << out;
    for (const char* a : {"-15", "-7.5", "7.5", "15"}) {
        EXPECT_TRUE(Has(out, (std::string("Computing vertical light reflection at ") + a +
                              " degrees.   ").c_str()))
            << a << out;
        EXPECT_TRUE(Has(out, (std::string("Computing horizontal light reflection at ") + a +
                              " degrees.   ").c_str()))
            << a << out;
    }
    EXPECT_FALSE(Has(out, " at 0 degrees")) << out;
    const double angles[4] = {-15, -7.5, 7.5, 15};
    int families[8] = {};
    for (const CurveSeen& c : lines) {
        int family = -1;
        for (int f = 0; f < 8 && family < 0; ++f) {
            const double target = std::sin(angles[f % 4] * M_PI / 180) / 2;
            bool all = true;
            for (const auto& P : c.pts)
                all = all && std::fabs(P[f < 4 ? 0 : 1] * P[2] - target) < 0.01;
            if (all) family = f;
        }
        EXPECT_GE(family, 0);
        for (const auto& P : c.pts) EXPECT_NEAR(std::hypot(P[0], P[1], P[2]), 1, 0.01);
        if (family >= 0) families[family]++;
    }
    for (int f = 0; f < 8; ++f) EXPECT_GT(families[f], 0) << f << out;
}

// "ssx" adds the whole line where the two surfaces meet, y in [0, 4]; "ffx"
// the piece inside both faces' boundaries, y in [0, 3], from the edges on
// the triangle (Yes) or on the wall (No).
TEST(MassScript, SurfaceAndFaceIntersections)
{
    static const Click Triangle = {{2, 2, 0}}, Wall = {{1, 4.5, 0}};
    for (const char* answer : {"", "Yes", "No"}) {
        Ends ends;
        const std::string cmd = *answer ? "ffx" : "ssx";
        const std::string out = Play({{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       AddTriangleAndWall},
                                      {cmd.c_str(), &Triangle},
                                      {nullptr, &Wall},
                                      {""},
                                      {"", nullptr, nullptr, &ends, nullptr, nullptr, nullptr,
                                       *answer ? answer : nullptr}});
        EXPECT_FALSE(Has(out, "*Cancel*")) << cmd << answer << out;
        // The new curves come before the two faces.
        ASSERT_EQ(ends.size(), 1u) << cmd << answer << out;
        const double top = *answer ? 3 : 4;
        const double lo = std::min(ends[0][1], ends[0][4]), hi = std::max(ends[0][1], ends[0][4]);
        EXPECT_NEAR(lo, 0, 1e-6) << cmd << answer;
        EXPECT_NEAR(hi, top, 1e-6) << cmd << answer;
        for (int k : {0, 3}) EXPECT_NEAR(ends[0][k], 1, 1e-6);
        for (int k : {2, 5}) EXPECT_NEAR(ends[0][k], 0, 1e-6);
    }
}

}  // namespace mass_script_test
