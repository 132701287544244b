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
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace curvecmd_script_test {

namespace {

struct Click {
    double world[3];
};

void ClickAt(void* ctx)
{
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
};

// Plays the steps after queueing the message-box answers (in order), then
// "Exit" without saving; returns the console output.
std::string Play(const std::vector<Step>& steps, const std::vector<const char*>& answers = {})
{
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    for (const char* a : answers) ZkAutoAnswer("messagebox", a);
    for (const Step& s : steps) {
        if (s.line) ZkAutoTypeLine(s.line);
        if (s.click) ZkAutoQueueStep(ClickAt, (void*)s.click);
        if (s.look) ZkAutoQueueStep(LookAtCurves, s.look);
    }
    ZkAutoAnswer("messagebox", "No");
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    std::string out = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    return out;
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

TEST(CurveCmdScript, EllipseFullAndConicCancelledAfterItsPoints)
{
    Curves made;
    const std::string out =
        Play({{"kmellipse"}, {"0,0,0"}, {"2,0,0"}, {"0,1,0", nullptr, &made}, {"kmconic"},
              {"0,0,0"}, {"1,1,0"}, {"2,0,0"}},
             {"N"});
    ASSERT_EQ(made.size(), 1u) << out;
    const double A[3] = {2, 0, 0};
    ExpectEnds(made[0], A, A, 1e-9);
    EXPECT_NEAR(Length(made[0]), 9.6884482205, 1e-6);
    EXPECT_TRUE(Has(out, "End of conic")) << out;
    EXPECT_TRUE(Has(out, "*Cancel*")) << out;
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

}  // namespace curvecmd_script_test
