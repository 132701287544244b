// The rolling-ball fillet commands typed into the program, with clicks on
// the objects: "flte" on one box edge and on the whole box, the radius
// prompt's bounds and its "?" listing, and "fltf" between two free faces.
#include "app/app.h"
#include "display/display.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "src/nk/nkapi.h"
#include "support/script.h"
#include "support/support.h"
#include "support/area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace fillet_script_test {

namespace {

using zktest::C;
using zktest::Click;
using zktest::FirstCandidate;
using zktest::In;
using zktest::Step;
using zktest::T;

// What the scene holds at each look: its objects' classes, newest first.
std::vector<std::vector<int>> Looks;
std::vector<std::vector<double>> Areas;  // of each face, 0 for other objects
using zktest::AreaIntegrand;
void Look(void*)
{
    std::vector<int> scene;
    std::vector<double> areas;
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        scene.push_back(nk_ob_rec(ob));
        double area = 0, err = 0;
        if (nk_ob_rec(ob) == NK_FACE_ID)
            GI_IntegrateFace((NK_FACE*)ob, AreaIntegrand, nullptr, 1e-10, 1e-12, 0, &area, &err);
        areas.push_back(area);
    }
    Looks.push_back(scene);
    Areas.push_back(areas);
    DocumentModified = 0;
}

// The largest miss of |distance of a surface point from the line through
// Axis[0..2] along coordinate Axis[3]| - 0.5 over a grid on each face of the
// newest scene object.
double Miss = 0;
double Axis[4] = {0, 2.5, 3.5, 0};
void MeasureNewest(void*)
{
    void* fillet = FirstHeader ? GetHeaderNkObject(FirstHeader) : nullptr;
    Miss = 1e9;
    if (!fillet) return;
    double worst = 0;
    const bool one = nk_ob_rec(fillet) == NK_FACE_ID;
    for (int k = 0; k < (one ? 1 : nk_count(fillet)); k++) {
        NK_FACE* f = one ? (NK_FACE*)fillet : (NK_FACE*)nk_child(fillet, k);
        double u[2], v[2];
        if (!f || !f->srf) return;
        nk_srf_domain(f->srf, u, v);
        for (int i = 0; i <= 10; i++)
            for (int j = 0; j <= 10; j++) {
                double P[3];
                if (nk_eval2_0(u[0] + (u[1] - u[0]) * i / 10, v[0] + (v[1] - v[0]) * j / 10,
                               f->srf, P) < 0)
                    return;
                const double d[3] = {P[0] - Axis[0], P[1] - Axis[1], P[2] - Axis[2]};
                const double off = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] -
                                             d[(int)Axis[3]] * d[(int)Axis[3]]);
                worst = std::max(worst, std::fabs(off - 0.5));
            }
    }
    Miss = worst;
}

// The rectangle [0,2] x [0,1] at z = 0 and the square standing on its edge
// x = 2 over y in [0,1], z in [0,1], its visible normal +x; with FlipB set
// the square's surface runs the other way and its normal flag is set.
int FlipB = 0;
void AddTwoFaces(void*)
{
    const double A0[3] = {0, 0, 0}, A1[3] = {2, 0, 0}, A2[3] = {2, 1, 0}, A3[3] = {0, 1, 0};
    const double B0[3] = {2, 0, 0}, B1[3] = {2, 1, 0}, B2[3] = {2, 1, 1}, B3[3] = {2, 0, 1};
    AddToScene(nk_srf_to_face(nk_srf_4pt(A0, A1, A2, A3)));
    NK_FACE* B = FlipB ? nk_srf_to_face(nk_srf_4pt(B0, B3, B2, B1))
                       : nk_srf_to_face(nk_srf_4pt(B0, B1, B2, B3));
    B->flipnorm = FlipB;
    AddToScene(B);
    RegenAllViewports();
}


std::string Play(const std::vector<Step>& steps)
{
    Looks.clear();
    Areas.clear();
    return zktest::PlayScript(steps);
}

const std::vector<Step> BoxSteps = {T("box"), T("0,0,0"), T("2,3,0"), T("4")};


const char* const ListingAfterFillet =
    "Do not automatically trim faces.\n"
    "Do not automatically extend fillet to faces' edges.\n"
    "Fillet radius:     0.5\n"
    "Fitting tolerance: 0.01\n"
    "Angle tolerance:   1.5 degrees\n";

}  // namespace

// The stored radius lasts for the process, so this test runs first: its
// first listing is that of a fresh process.
TEST(FilletScript, EdgeFilletRadiusBoundsAndTheOptionListing)
{
    static const Click a = {{0.5, 0.5, 0}}, b = {{2, 0.5, 0.5}, "Perspective"};
    std::string out = Play({In(AddTwoFaces), T("kmfltf"), C(&a), C(&b), T(""), T("?"), T("!")});
    EXPECT_NE(out.find("Fillet radius:     0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Do not automatically trim faces.\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Create "), std::string::npos) << out;

    // The top edge y = 3 of the box, from (0,3,4) to (2,3,4).
    static const Click edge = {{1, 3, 4}, "Perspective"};
    out = Play(BoxSteps + std::vector<Step>{In(Look), T("kmflte"), T("edge"), FirstCandidate(),
                                            C(&edge), T(""), T("0.02"), T("0.5"), In(Look),
                                            In(MeasureNewest),
                                            T("Undo"), In(Look)});
    EXPECT_NE(out.find("Distance 0.02 is not valid.\nDistance must be greater than 0.02.\n"
                       "Please choose another distance.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Filleting edge ...\n  done.\n"), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 3u) << out;
    EXPECT_EQ(Looks[0].size(), 1u);
    ASSERT_EQ(Looks[1].size(), 2u) << out;
    EXPECT_EQ(Looks[1][1], NK_SHELL_ID);
    EXPECT_EQ(Looks[2].size(), 1u);
    // The ball of radius 0.5 rolls along the line 0.5 inside both faces.
    EXPECT_LT(Miss, 0.01) << out;

    out = Play({In(AddTwoFaces), T("kmfltf"), C(&a), C(&b), T(""), T("?"), T("!")});
    EXPECT_NE(out.find(ListingAfterFillet), std::string::npos) << out;

}

// Every crease of the box is listed once and filleted; one Undo takes the
// twelve fillets away.
TEST(FilletScript, EveryEdgeOfABox)
{
    static const Click box = {{1, 1.5, 4}};
    const std::string out = Play(BoxSteps + std::vector<Step>{T("kmflte"), T("shell"), C(&box),
                                                              T("0.5"), In(Look), T("Undo"),
                                                              In(Look)});
    std::string expected;
    for (int i = 1; i <= 12; i++) expected += "Filleting edge " + std::to_string(i) + " ...\n  done.\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    EXPECT_EQ(out.find("Filleting edge 13 "), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 2u) << out;
    EXPECT_EQ(Looks[0].size(), 13u) << out;
    EXPECT_EQ(Looks[1].size(), 1u) << out;
}

// A shell of one smooth face has no crease to fillet.
TEST(FilletScript, ShellWithoutCreases)
{
    static const Click sphere = {{0, 0, 0}};
    const std::string out =
        Play({T("sphere"), T("0,0,0"), T("2"), T("kmflte"), T("shell"), C(&sphere), In(Look)});
    EXPECT_NE(out.find("  Only edges that lie on a crease between distinct faces can be\n"
                       "  filleted.  This shell does not have any such edges.\n*Cancel*\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(Looks.size(), 1u) << out;
    EXPECT_EQ(Looks[0].size(), 1u);
}

// The ball lies on the sides of the faces that face the other pick, the
// face's normal flag counted: a square turned over with its flag set gives
// the same fillet in the corner, 0.5 from both faces.
TEST(FilletScript, FaceFilletSidesFollowThePicksAndTheNormalFlag)
{
    static const Click a = {{0.5, 0.5, 0}}, b = {{2, 0.5, 0.5}, "Perspective"};
    const double axis[4] = {1.5, 0, 0.5, 1};
    std::copy(axis, axis + 4, Axis);
    for (int flip : {0, 1}) {
        FlipB = flip;
        const std::string out = Play({In(AddTwoFaces), T("kmfltf"), C(&a), C(&b), T(""), T("0.5"),
                                      In(Look), In(MeasureNewest), T("Undo"), In(Look)});
        ASSERT_EQ(Looks.size(), 2u) << out;
        EXPECT_EQ(Looks[0].size(), 3u) << out;
        EXPECT_EQ(Looks[1].size(), 2u) << out;
        EXPECT_LT(Miss, 0.01) << "flip " << flip << "\n" << out;
    }
    FlipB = 0;
    const double top[4] = {0, 2.5, 3.5, 0};
    std::copy(top, top + 4, Axis);
}

// The option words: Extend turns trimming off again, the tolerances keep
// their bounds, and the listing follows (the kernel's tolerances untouched).
TEST(FilletScript, RadiusPromptOptions)
{
    static const Click a = {{0.5, 0.5, 0}}, b = {{2, 0.5, 0.5}, "Perspective"};
    const std::string out =
        Play({In(AddTwoFaces), T("kmfltf"), C(&a), C(&b), T(""), T("Trim"), T("Extend"),
              T("Tolerance"), T("0.000001"), T("2e-6"), T("Angletolerance"), T("0.09"), T("1"),
              T("?"), T("!"), T("kmfltf"), C(&a), C(&b), T(""), T("?"), T("!")});
    EXPECT_NE(out.find("(noTrim Extend Tolerance Angletolerance ?)"), std::string::npos) << out;
    EXPECT_NE(out.find("(Trim noExtend Tolerance Angletolerance ?)"), std::string::npos) << out;
    EXPECT_NE(out.find("?\nDo not automatically trim faces.\n"
                       "Automatically extend fillet to faces' edges.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Number 1e-06 is not valid.\nNumber must be greater than 1e-06.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Number 0.09 is not valid.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Fitting tolerance: 2e-06\nAngle tolerance:   1 degree\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Fitting tolerance: 0.01\nAngle tolerance:   1.5 degrees\n"),
              std::string::npos)
        << out;
    double tol = 0, ang = 0;
    nk_get_dist_tol(&tol);
    nk_get_ang_tol(&ang);
    EXPECT_EQ(tol, 0.01);
}

// Free faces may be trimmed: each is replaced by its part up to the
// fillet's rail; one Undo brings the faces back whole.
TEST(FilletScript, TrimmedFaceFillet)
{
    static const Click a = {{0.5, 0.5, 0}}, b = {{2, 0.5, 0.5}, "Perspective"};
    const std::string out = Play({In(AddTwoFaces), T("kmfltf"), C(&a), C(&b), T(""), T("Trim"),
                                  T("0.5"), In(Look), T("Undo"), In(Look)});
    EXPECT_EQ(out.find("Unable"), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 3u) << out;
    ASSERT_EQ(Looks[1].size(), 2u) << out;
    // Newest first: the first face up to x = 1.5, the second face from z =
    // 0.5, the fillet; after the Undo, the square and the rectangle whole.
    EXPECT_NEAR(Areas[0][0], 1.5, 1e-6) << out;
    EXPECT_NEAR(Areas[0][1], 0.5, 1e-6) << out;
    EXPECT_EQ(Looks[0][2], NK_FACE_ID);
    EXPECT_NEAR(std::min(Areas[1][0], Areas[1][1]), 1.0, 1e-9);
    EXPECT_NEAR(std::max(Areas[1][0], Areas[1][1]), 2.0, 1e-9);
}

}  // namespace fillet_script_test
