// Faces and solids refused on loops that cross: "srf1crv", "sxtrd" and
// "ffc" on a figure-eight polyline typed with "Polyline", and "ffc" with a
// hole that crosses the outer circle or an earlier hole, typed into the
// program with clicks in the Top viewport.
#include "app/app.h"
#include "display/regen.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "support/script.h"
#include "support/area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace loop_cross_script_test {

namespace {

using zktest::Answer;
using zktest::In;
using zktest::Step;
using zktest::T;
using zktest::Top;


// The scene's object classes, newest first, and the newest face's area.
std::vector<int> Scene;
double NewestArea = 0;
void Look(void*)
{
    Scene.clear();
    for (Header* h = FirstHeader; h; h = h->next) Scene.push_back(nk_ob_rec(GetHeaderNkObject(h)));
    NewestArea = zktest::NewestObjectArea();
    DocumentModified = 0;
}

// Circles counter-clockwise about z: centre x, y and radius each.
std::vector<double> Circles;
void AddCircles(void*)
{
    for (size_t i = 0; i + 3 <= Circles.size(); i += 3) {
        const double x = Circles[i], y = Circles[i + 1], r = Circles[i + 2];
        const double P0[3] = {x + r, y, 0}, P1[3] = {x, y + r, 0}, P2[3] = {x - r, y, 0};
        int code = 0;
        AddToScene(nk_crv_cir_3pt(P0, P1, P2, 3, &code));
    }
    RegenAllViewports();
}

// A figure-eight: the sides from (0, 0) to (2, 2) and from (2, 0) to
// (0, 2) cross at (1, 1).
const std::vector<Step> FigureEight = {T("Polyline"), T("0,0,0"), T("2,2,0"), T("2,0,0"),
                                       T("0,2,0"), T("Close")};

std::string Play(std::vector<Step> steps)
{
    Scene.clear();
    steps.insert(steps.begin(), In(AddCircles));
    steps.push_back(In(Look));
    const std::string out = zktest::PlayScript(steps);
    Circles.clear();
    return out;
}

bool Has(const std::string& out, const std::string& text)
{
    return out.find(text) != std::string::npos;
}

}  // namespace

TEST(LoopCrossScript, FigureEightMakesNoFaceOrSolid)
{
    struct Case {
        const char* command;
        std::vector<Step> rest;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"srf1crv", {Top(2, 1)}, "The curve crosses itself.\n"},
        {"kmsxtrd", {Top(2, 1), T("2")}, "The curve crosses itself."},
        {"kmffc", {Top(2, 1)}, "The curve crosses itself."},
    };
    for (const Case& c : cases) {
        const std::string out = Play(FigureEight + std::vector<Step>{T(c.command)} + c.rest);
        EXPECT_TRUE(Has(out, c.message)) << c.command << "\n" << out;
        ASSERT_EQ(Scene.size(), 1u) << c.command << "\n" << out;
        EXPECT_EQ(Scene[0], NK_CURVE_ID) << c.command;
    }
    // The same polyline without the crossing still makes its face.
    const std::string out = Play({T("Polyline"), T("0,0,0"), T("2,0,0"), T("2,2,0"), T("0,2,0"),
                                  T("Close"), T("srf1crv"), Top(2, 1)});
    EXPECT_FALSE(Has(out, "crosses")) << out;
    ASSERT_EQ(Scene.size(), 2u) << out;
    EXPECT_NEAR(NewestArea, 4, 1e-9) << out;
}

TEST(LoopCrossScript, HoleCrossingTheOuterLoopOrAnotherHoleIsRefused)
{
    // Outer circle of radius 2; a hole crossing it; a hole inside; a hole
    // crossing that one; Enter. The face keeps the one good hole.
    Circles = {0, 0, 2, 1.5, 0, 1, -0.8, 0, 0.5, -0.4, 0, 0.5};
    const std::string out = Play({Answer("No"), T("kmffc"), Top(0, 2), Top(2.5, 0), Top(-1.3, 0),
                                  Top(0.1, 0), T("")});
    size_t n = 0;
    for (size_t at = out.find("The hole crosses the outer loop or another hole.");
         at != std::string::npos; at = out.find("The hole crosses", at + 1))
        ++n;
    EXPECT_EQ(n, 2u) << out;
    ASSERT_EQ(Scene.size(), 5u) << out;
    EXPECT_EQ(Scene[0], NK_FACE_ID);
    EXPECT_NEAR(NewestArea, 4 * M_PI - 0.25 * M_PI, 1e-6) << out;
}

}  // namespace loop_cross_script_test
