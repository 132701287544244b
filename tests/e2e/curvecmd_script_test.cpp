// The solid layer's curve commands typed into the program, with picks as
// clicks at world points in the Top viewport: the curves they add are read
// back from the scene and checked against values computed independently.
#include "app/app.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "support/script.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace curvecmd_script_test {

namespace {

struct Click {
    double world[3];
};

void ClickAt(void* ctx)
{
    // A second apart, so that two clicks never make a double click.
    ZkAutoAdvanceClock(1000);
    ASSERT_TRUE(zktest::ClickInTopViewport(((Click*)ctx)->world));
}

// The scene's kernel curves as toolkit curves, newest first.
struct Curves {
    std::vector<HR_Nurb> list;
    Curves() = default;
    Curves(const Curves&) = delete;
    Curves& operator=(const Curves&) = delete;
    ~Curves() { Clear(); }
    void Clear()
    {
        for (HR_Nurb& c : list) {
            std::free(c.cv);
            std::free(c.knot);
        }
        list.clear();
    }
    size_t size() const { return list.size(); }
    const HR_Nurb& operator[](size_t i) const { return list[i]; }
};

void LookAtCurves(void* ctx)
{
    Curves* out = (Curves*)ctx;
    out->Clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (!ob) continue;
        HR_Nurb c = {};
        if (HR_ConvertNKObjectToNurb(ob, &c) < 0) continue;
        out->list.push_back(c);
    }
}

struct Step {
    const char* line;
    const Click* click = nullptr;
    Curves* look = nullptr;  // the scene's curves after the step
    void (*act)(void*) = nullptr;  // any other queued action, with its context
    void* ctx = nullptr;
};

// Plays the steps after queueing the message-box answers (in order), then
// "Exit" without saving; returns the console output.
std::string Play(const std::vector<Step>& steps, const std::vector<const char*>& answers = {})
{
    std::vector<zktest::Step> script;
    for (const char* a : answers) script.push_back(zktest::Answer(a));
    for (const Step& s : steps) {
        if (s.line) script.push_back(zktest::T(s.line));
        if (s.click) script.push_back(zktest::In(ClickAt, (void*)s.click));
        if (s.look) script.push_back(zktest::In(LookAtCurves, s.look));
        if (s.act) script.push_back(zktest::In(s.act, s.ctx));
    }
    script.push_back(zktest::Answer("No"));
    return zktest::PlayScript(script);
}

bool Has(const std::string& out, const char* text)
{
    return out.find(text) != std::string::npos;
}

size_t Count(const std::string& out, const char* text)
{
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) n++;
    return n;
}

void Domain(const HR_Nurb& c, double* t0, double* t1)
{
    HR_GetKnotDomain(c.order, c.cv_count, c.knot, t0, t1);
}

void Point(const HR_Nurb& c, double t, double* P)
{
    double Q[4] = {0, 0, 0, 0};
    HR_EvNurbPoint(&c, 0, t, Q);
    for (int k = 0; k < 3; k++) P[k] = Q[k];
}

double Length(const HR_Nurb& c)
{
    double t0, t1, L = 0;
    Domain(c, &t0, &t1);
    HR_LengthNurb(&c, t0, t1, 1e-10, nullptr, nullptr, nullptr, &L);
    return L;
}

void ExpectEnds(const HR_Nurb& c, const double* A, const double* B, double tol)
{
    double t0, t1, P[3], Q[3];
    Domain(c, &t0, &t1);
    Point(c, t0, P);
    Point(c, t1, Q);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(P[k], A[k], tol) << k;
        EXPECT_NEAR(Q[k], B[k], tol) << k;
    }
}

// Largest |f(P)| over n samples of the curve.
template <class F>
double WorstOver(const HR_Nurb& c, int n, F f)
{
    double t0, t1, worst = 0;
    Domain(c, &t0, &t1);
    for (int i = 0; i <= n; i++) {
        double P[3];
        Point(c, t0 + (t1 - t0) * i / n, P);
        worst = std::fmax(worst, std::fabs(f(P)));
    }
    return worst;
}

// A click at the point of the newest curve of the scene at the fraction
// of its domain.
struct CurveClick {
    double fraction;
};
void ClickOnNewestCurve(void* ctx)
{
    Curves now;
    LookAtCurves(&now);
    ASSERT_GE(now.size(), 1u);
    double t0, t1, P[3];
    Domain(now[0], &t0, &t1);
    Point(now[0], t0 + ((CurveClick*)ctx)->fraction * (t1 - t0), P);
    ASSERT_TRUE(zktest::ClickInTopViewport(P));
}

// Largest distance between a and b at the same parameters, 101 samples of
// a's domain.
double ShapeGap(const HR_Nurb& a, const HR_Nurb& b)
{
    double t0, t1, worst = 0;
    Domain(a, &t0, &t1);
    for (int i = 0; i <= 100; i++) {
        double P[3], Q[3];
        const double t = t0 + (t1 - t0) * i / 100;
        Point(a, t, P);
        Point(b, t, Q);
        worst = std::fmax(worst, std::hypot(P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]));
    }
    return worst;
}

// Distance from P to the curve (global closest-point search).
double DistanceTo(const HR_Nurb& c, const double* P)
{
    double t0, t1, t = 0, Q[3];
    Domain(c, &t0, &t1);
    if (HR_EvNurbClosestPoint(1, &c, t0, t1, P, &t) < 0) return 1e300;
    Point(c, t, Q);
    return std::hypot(P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]);
}

// The curve among c whose ends are A and B (either way), or null.
const HR_Nurb* WithEnds(const Curves& c, const double* A, const double* B, double tol)
{
    for (size_t i = 0; i < c.size(); i++) {
        double t0, t1, P[3], Q[3];
        Domain(c[i], &t0, &t1);
        Point(c[i], t0, P);
        Point(c[i], t1, Q);
        const double d1 = std::fmax(std::hypot(P[0] - A[0], P[1] - A[1], P[2] - A[2]),
                                    std::hypot(Q[0] - B[0], Q[1] - B[1], Q[2] - B[2]));
        const double d2 = std::fmax(std::hypot(P[0] - B[0], P[1] - B[1], P[2] - B[2]),
                                    std::hypot(Q[0] - A[0], Q[1] - A[1], Q[2] - A[2]));
        if (std::fmin(d1, d2) <= tol) return &c[i];
    }
    return nullptr;
}

}  // namespace

TEST(CurveCmdScript, HelixRefusesBadRadiiAndTurnsThenBuildsTwoTurns)
{
    Curves made, undone;
    const std::string out = Play({{"kmhelix"}, {"0,0,0"}, {"0,0,1"}, {"1,0,0"}, {"0"},
                                  {"1"},       {"1"},     {"!"},
                                  {"kmhelix"}, {"0,0,0"}, {"0,0,1"}, {"1,0,0"}, {"1"},
                                  {"0"},       {"0"},     {"1"},     {"1"},     {"0"},
                                  {"2"},       {"", nullptr, &made}, {"Undo", nullptr, &undone}});
    EXPECT_TRUE(Has(out, "Spirals must have different starting and ending radii.")) << out;
    EXPECT_TRUE(Has(out, "At least one radius must be nonzero.")) << out;
    EXPECT_TRUE(Has(out, "The number of turns must be nonzero.")) << out;
    // Both radii asked again after each refusal.
    EXPECT_EQ(Count(out, "Start radius"), 4u) << out;
    ASSERT_EQ(made.size(), 1u) << out;
    const double A[3] = {1, 0, 0}, B[3] = {1, 0, 2};
    ExpectEnds(made[0], A, B, 1e-9);
    EXPECT_LE(WorstOver(made[0], 400, [](const double* P) { return std::hypot(P[0], P[1]) - 1; }),
              0.01);
    EXPECT_NEAR(Length(made[0]), 2 * std::sqrt(4 * M_PI * M_PI + 1), 0.1);
    EXPECT_EQ(undone.size(), 0u);
}

TEST(CurveCmdScript, TorusHelixStartTooCloseThenOnTheTorus)
{
    Curves made;
    const std::string out = Play({{"kmtorhelix"}, {"0,0,0"}, {"0.015,0,0"}, {"5,0,0"}, {"1"},
                                  {"0,0,1"},      {"3", nullptr, &made}});
    EXPECT_TRUE(Has(out, "Start is too close to center.")) << out;
    EXPECT_EQ(Count(out, "Start of toridal helix"), 2u) << out;
    ASSERT_EQ(made.size(), 1u) << out;
    double t0, t1, S[3];
    Domain(made[0], &t0, &t1);
    Point(made[0], t0, S);
    EXPECT_NEAR(S[0], 5, 1e-9);
    EXPECT_NEAR(S[1], 0, 1e-9);
    EXPECT_NEAR(S[2], 0, 1e-9);
    // Tube radius 0.5 about the circle of radius 4.5 in the plane z = 0.
    EXPECT_LE(WorstOver(made[0], 600,
                        [](const double* P) {
                            return std::hypot(std::hypot(P[0], P[1]) - 4.5, P[2]) - 0.5;
                        }),
              0.02);
}

// The conic from (0,0) to (2,0) about the vertex (1,1) through the typed
// shoulder point (1, 0.6); then with the typed option "rho" 0.5, the
// parabola through (1, 0.5).
TEST(CurveCmdScript, EllipseFullAndConicByShoulderPointAndByRho)
{
    Curves made, conics;
    const std::string out =
        Play({{"kmellipse"}, {"0,0,0"}, {"2,0,0"}, {"0,1,0", nullptr, &made}, {"kmconic"},
              {"0,0,0"}, {"1,1,0"}, {"2,0,0"}, {"1,0.6,0"}, {"kmconic"}, {"0,0,0"}, {"1,1,0"},
              {"2,0,0"}, {"rho"}, {"0.5", nullptr, &conics}},
             {"N"});
    ASSERT_EQ(made.size(), 1u) << out;
    const double A[3] = {2, 0, 0};
    ExpectEnds(made[0], A, A, 1e-9);
    EXPECT_NEAR(Length(made[0]), 9.6884482205, 1e-6);
    EXPECT_TRUE(Has(out, "End of conic: 2,0,0\nRho/<Shoulder point> (Rho): 1,0.6,0\n")) << out;
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(conics.size(), 3u) << out;
    const double O[3] = {0, 0, 0}, Q[3] = {1, 0.6, 0}, M[3] = {1, 0.5, 0};
    for (int i : {0, 1}) ExpectEnds(conics[i], O, A, 1e-9);
    EXPECT_LE(DistanceTo(conics[1], Q), 1e-9);
    EXPECT_LE(DistanceTo(conics[0], M), 1e-9);
}

// "cloft" through four typed points (a fifth too close to the fourth is
// skipped, Enter ends the list and accepts the options): one curve through
// all four, from the first to the last.
TEST(CurveCmdScript, LoftedCurveThroughTypedPoints)
{
    Curves made;
    const std::string out = Play({{"kmcloft"}, {"0,0,0"}, {"1,1,0"}, {"2,0,0"}, {"3,1,0"},
                                  {"3.001,1,0"}, {""}, {"", nullptr, &made}});
    EXPECT_TRUE(Has(out, "Skipping point because it is too closed to the previous point.\n")) << out;
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(made.size(), 1u) << out;
    const double pts[4][3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    ExpectEnds(made[0], pts[0], pts[3], 1e-9);
    for (const auto& P : pts) EXPECT_LE(DistanceTo(made[0], P), 1e-9);
}

TEST(CurveCmdScript, BezierThroughThreePointsAndPointCountRefused)
{
    Curves made;
    const std::string out = Play({{"kmbez"},
                                  {"0,0,0"},
                                  {"1,1,0"},
                                  {"3,0,0"},
                                  {"", nullptr, &made},
                                  {"kmbez"},
                                  {"0,0,0"},
                                  {""}});
    EXPECT_TRUE(Has(out, "You must pick 2 to 20 points.")) << out;
    ASSERT_EQ(made.size(), 1u) << out;
    const HR_Nurb& c = made[0];
    ASSERT_EQ(c.order, 3);
    ASSERT_EQ(c.cv_count, 3);
    ASSERT_EQ(c.is_rat, 0);
    EXPECT_NEAR(c.cv[3], 1.1581138830084186, 1e-12);
    EXPECT_NEAR(c.cv[4], 2.1067971810589325, 1e-12);
    EXPECT_NEAR(c.cv[5], 0, 1e-12);
    double P[3];
    Point(c, 0.3874258867227932, P);
    EXPECT_NEAR(P[0], 1, 1e-12);
    EXPECT_NEAR(P[1], 1, 1e-12);
}


TEST(CurveCmdScript, TangentSegmentAndTooShortRefused)
{
    static const Click OnLine = {{2, 0, 0}}, FarOn = {{7, 0, 0}};
    Curves made, after;
    const std::string out = Play({{"Line"},
                                  {"0,0,0"},
                                  {"10,0,0"},
                                  {"kmtan", &OnLine},
                                  {nullptr, &OnLine},
                                  {"2", nullptr, &made},
                                  {"kmtan", &FarOn},
                                  {nullptr, &FarOn},
                                  {"0.2", nullptr, &after}});
    ASSERT_EQ(made.size(), 2u) << out;
    // The click lands on the line within a pixel of (2, 0, 0); the segment
    // runs 2 along the line from there.
    double t0, t1, P[3], Q[3];
    Domain(made[0], &t0, &t1);
    Point(made[0], t0, P);
    Point(made[0], t1, Q);
    EXPECT_NEAR(P[0], 2, 0.02);
    EXPECT_NEAR(Q[0] - P[0], 2, 1e-9);
    for (int k = 1; k < 3; k++) {
        EXPECT_NEAR(P[k], 0, 1e-12);
        EXPECT_NEAR(Q[k], 0, 1e-12);
    }
    EXPECT_EQ(after.size(), 2u) << out;
    EXPECT_EQ(Count(out, "*Cancel*"), 1u) << out;
}

TEST(CurveCmdScript, TangentLinesFromAPointToTheUnitCircle)
{
    static const Click OnCircle = {{1, 0, 0}};
    Curves made, after;
    const std::string out = Play({{"Circle"},
                                  {"0,0,0"},
                                  {"1"},
                                  {"kmctan", &OnCircle},
                                  {"2,0,0", nullptr, &made},
                                  {"kmctan", &OnCircle},
                                  {"0.5,0,0", nullptr, &after}});
    ASSERT_EQ(made.size(), 3u) << out;
    const double P[3] = {2, 0, 0}, Q1[3] = {0.5, 0.8660254037844386, 0},
                 Q2[3] = {0.5, -0.8660254037844386, 0};
    EXPECT_NE(WithEnds(made, P, Q1, 1e-7), nullptr) << out;
    EXPECT_NE(WithEnds(made, P, Q2, 1e-7), nullptr) << out;
    EXPECT_TRUE(Has(out, "No tangents found.\n*Cancel*")) << out;
    EXPECT_EQ(after.size(), 3u);
}

TEST(CurveCmdScript, CircleFilletOfTwoCrossingLinesIsTwoArcs)
{
    static const Click OnX = {{2, 0, 0}}, OnY = {{0, 2, 0}};
    Curves made;
    const std::string out = Play({{"Line"},
                                  {"-5,0,0"},
                                  {"5,0,0"},
                                  {"Line"},
                                  {"0,-5,0"},
                                  {"0,5,0"},
                                  {"kmcxfillet", &OnX},
                                  {nullptr, &OnY},
                                  {"1", nullptr, &made}});
    ASSERT_EQ(made.size(), 4u) << out;
    double L[2] = {Length(made[0]), Length(made[1])};
    if (L[0] > L[1]) std::swap(L[0], L[1]);
    EXPECT_NEAR(L[0], M_PI / 2, 1e-9) << out;
    EXPECT_NEAR(L[1], 3 * M_PI / 2, 1e-9) << out;
    for (int i = 0; i < 2; i++)
        EXPECT_LE(WorstOver(made[(size_t)i], 50,
                            [](const double* P) { return std::hypot(P[0] - 1, P[1] - 1) - 1; }),
                  1e-9);
}

TEST(CurveCmdScript, CurveFilletCornerParallelAndSkewLines)
{
    static const Click OnX = {{5, 0, 0}}, OnY = {{0, 5, 0}}, OnLow = {{2.5, 0, 0}},
                       OnHigh = {{2.5, 1, 0}}, OnSkew = {{0, 3, 1}};
    Curves corner, parallel, skew;
    const std::string out = Play({{"Line"}, {"1,0,0"}, {"10,0,0"}, {"Line"}, {"0,1,0"},
                                  {"0,10,0"}, {"kmfltc", &OnX}, {nullptr, &OnY, &corner}});
    ASSERT_EQ(corner.size(), 2u) << out;
    const double O[3] = {0, 0, 0}, X[3] = {10, 0, 0}, Y[3] = {0, 10, 0};
    EXPECT_NE(WithEnds(corner, O, X, 1e-7), nullptr) << out;
    EXPECT_NE(WithEnds(corner, O, Y, 1e-7), nullptr) << out;

    const std::string out2 = Play({{"Line"}, {"0,0,0"}, {"5,0,0"}, {"Line"}, {"0,1,0"},
                                   {"5,1,0"}, {"kmfltc", &OnLow}, {nullptr, &OnHigh, &parallel}});
    EXPECT_TRUE(Has(out2, "*Cancel*")) << out2;
    EXPECT_EQ(parallel.size(), 2u);

    const std::string out3 = Play({{"Line"}, {"0,0,0"}, {"5,0,0"}, {"Line"}, {"0,1,1"},
                                   {"0,5,1"}, {"kmfltc", &OnLow}, {nullptr, &OnSkew, &skew}});
    EXPECT_TRUE(Has(out3, "Curves are not coplanar.\n")) << out3;
    EXPECT_TRUE(Has(out3, "*Cancel*")) << out3;
    EXPECT_EQ(skew.size(), 2u);
}

TEST(CurveCmdScript, InterpolatedCubicThroughFourPoints)
{
    Curves made;
    const std::string out = Play({{"kmcintrp"}, {"0,0,0"}, {"1,1,0"}, {"2,0,0"}, {"3,1,0"},
                                  {""}, {""}, {""}, {""}, {"", nullptr, &made}});
    ASSERT_EQ(made.size(), 1u) << out;
    EXPECT_EQ(made[0].order, 4);
    const double pts[4][3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    for (const auto& P : pts) EXPECT_LE(DistanceTo(made[0], P), 1e-9);
    const double A[3] = {0, 0, 0}, B[3] = {3, 1, 0};
    ExpectEnds(made[0], A, B, 1e-12);
}

TEST(CurveCmdScript, AddKnotMakesThreeCopiesAndUpdegKeepsTheShape)
{
    // A cubic with four spans; the clicks fall inside its third span.
    static CurveClick Between = {0.6};
    Curves before, knotted, raised;
    const std::string out =
        Play({{"kmcintrp"}, {"0,0,0"}, {"1,1,0"}, {"2,0,0"}, {"3,1,0"}, {"4,0,0"}, {""}, {""},
              {""}, {""}, {"", nullptr, &before}, {"kmtestaddkn", nullptr, nullptr, ClickOnNewestCurve, &Between},
              {nullptr, nullptr, nullptr, ClickOnNewestCurve, &Between},
              {nullptr, nullptr, &knotted}});
    ASSERT_EQ(before.size(), 1u) << out;
    ASSERT_EQ(before[0].cv_count, 7);
    ASSERT_EQ(knotted.size(), 4u) << out;
    for (int i = 0; i < 3; i++) {
        // Newest first: multiplicity 3, 2, 1.
        EXPECT_EQ(knotted[(size_t)i].cv_count, 7 + 3 - i) << i;
        EXPECT_LE(ShapeGap(before[0], knotted[(size_t)i]), 1e-9) << i;
    }
    EXPECT_FALSE(Has(out, "HR_AddNurbKnot(")) << out;

    const std::string out2 =
        Play({{"kmcintrp"}, {"0,0,0"}, {"1,1,0"}, {"2,0,0"}, {"3,1,0"}, {"4,0,0"}, {""}, {""},
              {""}, {""}, {"", nullptr, &before}, {"kmupdeg", nullptr, nullptr, ClickOnNewestCurve, &Between},
              {"5", nullptr, &raised}});
    ASSERT_EQ(raised.size(), 1u) << out2;
    EXPECT_EQ(raised[0].order, 6);
    EXPECT_LE(ShapeGap(before[0], raised[0]), 1e-9);
}

TEST(CurveCmdScript, AlignStretchesACopyOfTheSegment)
{
    static const Click NearStart = {{0.1, 0, 0}};
    Curves made;
    const std::string out = Play({{"Line"}, {"0,0,0"}, {"1,0,0"}, {"kmalign", &NearStart},
                                  {"0,0,0"}, {"0,2,0", nullptr, &made}});
    ASSERT_EQ(made.size(), 2u) << out;
    const double O[3] = {0, 0, 0}, Y[3] = {0, 2, 0}, X[3] = {1, 0, 0};
    ExpectEnds(made[0], O, Y, 1e-12);
    EXPECT_NEAR(Length(made[0]), 2, 1e-12);
    ExpectEnds(made[1], O, X, 0);
}


// The plane face over [0, 4] x [0, 3] at z = 0 and the segment
// (0.2, 0.2, 0)-(3.8, 2, 0) lying on it.
void AddSquareAndSlantedLine(void*)
{
    const double O[3] = {0, 0, 0}, X[3] = {4, 0, 0}, Y[3] = {0, 3, 0};
    ASSERT_EQ(AddToScene(nk_srf_to_face(nk_srf_pln_3pt(O, X, Y))), 1);
    const double A[3] = {0.2, 0.2, 0}, B[3] = {3.8, 2, 0};
    ASSERT_EQ(AddToScene(nk_crv_line(A, B, 3)), 1);
    RegenAllViewports();
}

// The segment alone (a pick of curves or faces then finds one object).
void AddSlantedLine(void*)
{
    const double A[3] = {0.2, 0.2, 0}, B[3] = {3.8, 2, 0};
    ASSERT_EQ(AddToScene(nk_crv_line(A, B, 3)), 1);
    RegenAllViewports();
}

double DistToSlantedLine(const double* P)
{
    // |(P - A) x (2, 1)| / sqrt(5) in the plane z = 0.
    return std::fabs((P[0] - 0.2) * 1 - (P[1] - 0.2) * 2) / std::sqrt(5.0);
}

TEST(CurveCmdScript, ExtendToFaceBoundaryReachesBothEdges)
{
    static const Click OnLine = {{2.0, 1.1, 0}}, InFace = {{3, 0.5, 0}};
    Curves made;
    const std::string out = Play({{nullptr, nullptr, nullptr, AddSquareAndSlantedLine},
                                  {"kmxtndb", &OnLine},
                                  {nullptr, &InFace, &made}});
    // The face does not convert to a curve: the extended line alone, in
    // place of the picked one, from x = 0 to x = 4 along (2, 1).
    ASSERT_EQ(made.size(), 1u) << out;
    const double A[3] = {0, 0.1, 0}, B[3] = {4, 2.1, 0};
    ExpectEnds(made[0], A, B, 1e-6);
    EXPECT_LE(WorstOver(made[0], 50, DistToSlantedLine), 1e-9);
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
}

TEST(CurveCmdScript, OffsetOnFaceIsParallelAndCutAtTheEdges)
{
    // The side point 0.8 below the line; the distance typed is 0.5.
    const double ox = 1 / std::sqrt(5.0), oy = 2 / std::sqrt(5.0);
    static Click OnLine = {{2.0, 1.1, 0}}, InFace = {{3, 0.5, 0}}, Side;
    Side = {{2.0 + 0.8 * ox, 1.1 - 0.8 * oy, 0}};
    Curves made;
    const std::string out = Play({{nullptr, nullptr, nullptr, AddSquareAndSlantedLine},
                                  {"kmcofoff", &OnLine},
                                  {nullptr, &InFace},
                                  {nullptr, &Side},
                                  {"0.5", nullptr, &made}});
    ASSERT_EQ(made.size(), 2u) << out;
    // Below the line the offset meets y = 0 and x = 4.
    const double sx = 0.5 * ox, sy = 0.5 * oy;
    const double A[3] = {0.2 + sx + 2 * (sy - 0.2), 0, 0}, B[3] = {4, 2 - sy - (3.8 + sx - 4) / 2, 0};
    ExpectEnds(made[0], A, B, 1e-3);
    EXPECT_LE(WorstOver(made[0], 50, [](const double* P) {
                  return std::fabs(DistToSlantedLine(P) - 0.5) + std::fabs(P[2]);
              }),
              1e-3);
}

void PressEscape(void*)
{
    ZkAutoKey(VK_ESCAPE, 0);
}

// The side is asked on the face until a point comes: Esc there ends the
// command at once, and the next command runs.
TEST(CurveCmdScript, OffsetOnFaceSidePromptLeavesOnEscape)
{
    static const Click OnLine = {{2.0, 1.1, 0}}, InFace = {{3, 0.5, 0}};
    Curves made;
    const std::string out = Play({{nullptr, nullptr, nullptr, AddSquareAndSlantedLine},
                                  {"kmcofoff", &OnLine},
                                  {nullptr, &InFace},
                                  {nullptr, nullptr, nullptr, PressEscape},
                                  {"Line 5,5,0 6,6,0", nullptr, &made}});
    EXPECT_EQ(Count(out, "Side to offset"), 1u) << out;
    EXPECT_TRUE(Has(out, "Side to offset: *Cancel*")) << out;
    EXPECT_TRUE(Has(out, "Command: Line")) << out;
    EXPECT_EQ(made.size(), 2u) << out;  // the slanted line and the new one
}

// The script of a user whose input ends at the side question: the program
// ends the command, then closes without saving.
TEST(CurveCmdScript, OffsetOnFaceEndsAtTheEndOfInput)
{
    zktest::TempDir dir;
    int rc = -1;
    const std::string out = zktest::RunProgram(
        "Plane 0,0,0 4,4,0\nLine 1,1,0 3,1,0\ncofoff\n@click Top 2,1,0\n@click Top 2,1,0\n", dir.path,
        "", &rc);
    EXPECT_EQ(rc, 0) << out.substr(0, 2000);
    EXPECT_EQ(Count(out, "Side to offset"), 1u) << out.substr(0, 2000);
    const size_t cancel = out.find("*Cancel*"), save = out.find("Save current changes?");
    ASSERT_NE(cancel, std::string::npos) << out;
    ASSERT_NE(save, std::string::npos) << out;
    EXPECT_LT(cancel, save) << out;  // the command ended before the model closed
}

// "cof" takes points on the face until Enter, then the end direction.
TEST(CurveCmdScript, CurveOnFaceEndsItsPointsWithEnter)
{
    static const Click InFace = {{3, 0.5, 0}}, From = {{0.5, 0.5, 0}}, P1 = {{2, 1, 0}},
                       P2 = {{3, 1.5, 0}};
    Curves made;
    const std::string out = Play({{nullptr, nullptr, nullptr, AddSquareAndSlantedLine},
                                  {"kmcof", &InFace},
                                  {nullptr, &From},
                                  {"1.5,0.5,0", &P1},
                                  {nullptr, &P2},
                                  {""},
                                  {"2,1.5,0", nullptr, &made}});
    EXPECT_FALSE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(made.size(), 2u) << out;  // the new curve and the slanted line
    // The ends are the clicked points, to the pixel.
    const double A[3] = {0.5, 0.5, 0}, B[3] = {3, 1.5, 0};
    ExpectEnds(made[0], A, B, 0.05);
}

// Two unit squares seen from above: at z = 0 over [0, 1] x [0, 1] and at
// z = 1 over [2, 3] x [0, 1].
void AddTwoSquares(void*)
{
    const double A[3] = {0, 0, 0}, AX[3] = {1, 0, 0}, AY[3] = {0, 1, 0};
    const double B[3] = {2, 0, 1}, BX[3] = {3, 0, 1}, BY[3] = {2, 1, 1};
    ASSERT_EQ(AddToScene(nk_srf_to_face(nk_srf_pln_3pt(A, AX, AY))), 1);
    ASSERT_EQ(AddToScene(nk_srf_to_face(nk_srf_pln_3pt(B, BX, BY))), 1);
    RegenAllViewports();
}

TEST(CurveCmdScript, FaceBlendCurvesBetweenTwoPickedFacePoints)
{
    // Each face is picked, then a point on it.
    static const Click OnA = {{0.5, 0.5, 0}}, OnB = {{2.5, 0.5, 1}};
    Curves made;
    const std::string out = Play({{nullptr, nullptr, nullptr, AddTwoSquares},
                                  {"kmcbf", &OnA},
                                  {nullptr, &OnA},
                                  {nullptr, &OnB},
                                  {nullptr, &OnB, &made}});
    ASSERT_EQ(made.size(), 4u) << out;
    // Every curve runs from one picked point to the other.
    const double P[3] = {0.5, 0.5, 0}, Q[3] = {2.5, 0.5, 1};
    for (size_t i = 0; i < 4; i++) {
        double t0, t1, S[3], E[3];
        Domain(made[i], &t0, &t1);
        Point(made[i], t0, S);
        Point(made[i], t1, E);
        const double dS = std::min(std::hypot(S[0] - P[0], S[1] - P[1], S[2] - P[2]),
                                   std::hypot(S[0] - Q[0], S[1] - Q[1], S[2] - Q[2]));
        const double dE = std::min(std::hypot(E[0] - P[0], E[1] - P[1], E[2] - P[2]),
                                   std::hypot(E[0] - Q[0], E[1] - Q[1], E[2] - Q[2]));
        EXPECT_LT(dS, 0.02) << i;
        EXPECT_LT(dE, 0.02) << i;
    }
}

// Two views of one curve: the parabola y = x^2 / 4 in the plane z = 0 and
// z = x^2 / 8 in the plane y = -1, both for x in [0, 4].
void AddTwoViewCurves(void*)
{
    const double top[9] = {0, 0, 0, 2, 0, 0, 4, 4, 0}, front[9] = {0, -1, 0, 2, -1, 0, 4, -1, 2};
    for (const double* cv : {top, front}) {
        NK_SPLINE* bs = nullptr;
        ASSERT_EQ(nk_bs_bezier(3, 0, 3, cv, &bs), 0);
        ASSERT_EQ(AddToScene(nk_bs_to_crv(bs)), 1);
    }
    RegenAllViewports();
}

// Off the top view's parabola: in y, plus the height off z = 0.
double ParabolaGap(const double* P)
{
    return std::fabs(P[1] - P[0] * P[0] / 4) + std::fabs(P[2]);
}

void ClickFrontCurve(void*)
{
    ZkAutoAdvanceClock(1000);
    const double P[3] = {2, -1, 0.5};
    ASSERT_TRUE(zktest::ClickInViewport("Front", P));
}

TEST(CurveCmdScript, TwoViewCurveFollowsBothViews)
{
    static const Click OnTop = {{2, 1, 0}};
    Curves made;
    const std::string out = Play({{nullptr, nullptr, nullptr, AddTwoViewCurves},
                                  {"kmc2view", &OnTop},
                                  {nullptr, nullptr, nullptr, ClickFrontCurve},
                                  {"0.002", nullptr, &made}});
    ASSERT_EQ(made.size(), 3u) << out;
    // The newest: (x, x^2 / 4, x^2 / 8) from x = 0 to 4 within the fit.
    double t0, t1, P[3];
    Domain(made[0], &t0, &t1);
    for (int i = 0; i <= 40; i++) {
        Point(made[0], t0 + (t1 - t0) * i / 40, P);
        EXPECT_NEAR(P[1], P[0] * P[0] / 4, 0.01) << i;
        EXPECT_NEAR(P[2], P[0] * P[0] / 8, 0.01) << i;
    }
    Point(made[0], t0, P);
    double Q[3];
    Point(made[0], t1, Q);
    EXPECT_NEAR(std::fmin(P[0], Q[0]), 0, 0.01);
    EXPECT_NEAR(std::fmax(P[0], Q[0]), 4, 0.01);
}

TEST(CurveCmdScript, PerpendicularOfAFaceRunsAlongItsNormal)
{
    static const Click InFace = {{3, 0.5, 0}};
    Curves made;
    const std::string out = Play({{nullptr, nullptr, nullptr, AddSquareAndSlantedLine},
                                  {"kmperp", &InFace},
                                  {nullptr, &InFace},
                                  {"2", nullptr, &made}});
    ASSERT_EQ(made.size(), 2u) << out;
    double t0, t1, P[3], Q[3];
    Domain(made[0], &t0, &t1);
    Point(made[0], t0, P);
    Point(made[0], t1, Q);
    // From the clicked point of the face 2 along its normal +z.
    EXPECT_NEAR(P[0], 3, 0.02);
    EXPECT_NEAR(P[1], 0.5, 0.02);
    EXPECT_NEAR(P[2], 0, 1e-12);
    for (int k = 0; k < 2; k++) EXPECT_NEAR(Q[k], P[k], 1e-12);
    EXPECT_NEAR(Q[2], 2, 1e-12);
}

TEST(CurveCmdScript, ClosestPointSegmentAndLineExtension)
{
    static const Click OnLine = {{2.0, 1.1, 0}}, NearEnd = {{3.6, 1.9, 0}};
    Curves closest, extended;
    // clspt: from (2, 2, 0) to its foot (2.36, 1.28, 0) on the line, the
    // segment confirmed; cxtnd: the line made 1 longer past (3.8, 2, 0).
    const std::string out = Play({{nullptr, nullptr, nullptr, AddSlantedLine},
                                  {"kmclspt", &OnLine},
                                  {"2,2,0", nullptr, &closest},
                                  {"kmcxtnd", &NearEnd},
                                  {"Line"},
                                  {"1", nullptr, &extended}},
                                 {"Yes", "Yes"});
    ASSERT_EQ(closest.size(), 2u) << out;
    const double F[3] = {2.36, 1.28, 0}, P[3] = {2, 2, 0};
    ExpectEnds(closest[0], F, P, 1e-9);
    // The joined line replaces the picked one: two curves still.
    ASSERT_EQ(extended.size(), 2u) << out;
    const double s5 = std::sqrt(5.0);
    const double A[3] = {0.2, 0.2, 0}, B[3] = {3.8 + 2 / s5, 2 + 1 / s5, 0};
    const HR_Nurb& joined = Length(extended[0]) > 3 ? extended[0] : extended[1];
    ExpectEnds(joined, A, B, 1e-9);
    EXPECT_NEAR(Length(joined), 0.9 * 2 * s5 + 1, 1e-9);
}

TEST(CurveCmdScript, SmoothKeepsTheParabola)
{
    static const Click OnTop = {{2, 1, 0}};
    Curves smoothed;
    const std::string out = Play({{nullptr, nullptr, nullptr, AddTwoViewCurves},
                                  {"kmsmooth"},
                                  {"Tolerance"},
                                  {"0.01", &OnTop},
                                  {""},
                                  {"C2", nullptr, &smoothed}},
                                 {"No"});  // "Delete input objects?"
    // smooth adds a faired copy near y = x^2 / 4 (the fairing checks its
    // tolerance 0.01 at its own samples only).
    ASSERT_EQ(smoothed.size(), 3u) << out;
    EXPECT_LE(WorstOver(smoothed[0], 100, ParabolaGap), 0.02);
}

TEST(CurveCmdScript, FlattenPutsAChordIntoTheCurve)
{
    // The front view's curve z = x^2 / 8 (y = -1) is clicked where it shows
    // from above.
    static const Click OnFront = {{2, -1, 0}}, From = {{1, -1, 0}}, To = {{3, -1, 0}};
    Curves flat;
    const std::string out = Play({{nullptr, nullptr, nullptr, AddTwoViewCurves},
                                  {"kmflatten", &OnFront},
                                  {nullptr, &From},
                                  {nullptr, &To, &flat}});
    // flatten replaces the front curve by one with the chord from x = 1 to
    // x = 3 in the middle.
    ASSERT_EQ(flat.size(), 2u) << out;
    double t0, t1, P[3], Q[3];
    Domain(flat[0], &t0, &t1);
    Point(flat[0], t0, P);
    Point(flat[0], t1, Q);
    EXPECT_NEAR(std::fmin(P[0], Q[0]), 0, 1e-9);
    EXPECT_NEAR(std::fmax(P[0], Q[0]), 4, 1e-9);
    int on_chord = 0;
    for (int i = 0; i <= 100; i++) {
        double X[3];
        Point(flat[0], t0 + (t1 - t0) * i / 100, X);
        EXPECT_NEAR(X[1], -1, 1e-9);
        if (X[0] > 1.1 && X[0] < 2.9) {
            EXPECT_NEAR(X[2], 0.125 + 0.5 * (X[0] - 1), 0.03) << X[0];
            on_chord++;
        } else if (X[0] < 0.9 || X[0] > 3.1) {
            EXPECT_NEAR(X[2], X[0] * X[0] / 8, 1e-9) << X[0];
        }
    }
    EXPECT_GT(on_chord, 10);
}

// The plane face over [0, 4] x [0, 3] at z = 0 alone.
void AddSquare(void*)
{
    const double O[3] = {0, 0, 0}, X[3] = {4, 0, 0}, Y[3] = {0, 3, 0};
    ASSERT_EQ(AddToScene(nk_srf_to_face(nk_srf_pln_3pt(O, X, Y))), 1);
    RegenAllViewports();
}

TEST(CurveCmdScript, FlowlinesCrossTheFaceThroughThePoint)
{
    static const Click At = {{1, 2, 0}};
    Curves made;
    const std::string out =
        Play({{nullptr, nullptr, nullptr, AddSquare}, {"kmflowline", &At}, {nullptr, &At, &made}});
    ASSERT_EQ(made.size(), 2u) << out;
    // One line across x = 1 over y in [0, 3], one across y = 2 over x in
    // [0, 4] (the click lands within a pixel of the point).
    int across_x = 0, across_y = 0;
    for (size_t i = 0; i < 2; i++) {
        double t0, t1, P[3], Q[3];
        Domain(made[i], &t0, &t1);
        Point(made[i], t0, P);
        Point(made[i], t1, Q);
        if (std::fabs(P[0] - Q[0]) < 1e-9) {
            across_x++;
            EXPECT_NEAR(P[0], 1, 0.02);
            EXPECT_NEAR(std::fabs(Q[1] - P[1]), 3, 1e-9);
        } else {
            across_y++;
            EXPECT_NEAR(P[1], Q[1], 1e-9);
            EXPECT_NEAR(P[1], 2, 0.02);
            EXPECT_NEAR(std::fabs(Q[0] - P[0]), 4, 1e-9);
        }
    }
    EXPECT_EQ(across_x, 1);
    EXPECT_EQ(across_y, 1);
}

TEST(CurveCmdScript, ImproveKeepsTheCurvesShape)
{
    static const Click OnTop = {{2, 1, 0}};
    Curves made;
    const std::string out = Play({{nullptr, nullptr, nullptr, AddTwoViewCurves},
                                  {"kmimprove", &OnTop},
                                  {"", nullptr, &made}},
                                 {"No"});  // "Delete input objects?"
    ASSERT_EQ(made.size(), 3u) << out;
    EXPECT_LE(WorstOver(made[0], 100, ParabolaGap), 1e-3);
    const double O[3] = {0, 0, 0}, E[3] = {4, 4, 0};
    ExpectEnds(made[0], O, E, 1e-9);
}

}  // namespace curvecmd_script_test
