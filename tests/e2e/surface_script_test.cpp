// The surface construction commands typed into the program with clicks on
// curves in the Top and Front viewports: ruled and lofted surfaces, sweeps,
// revolutions, extrusions; areas and volumes against closed forms.
#include "app/app.h"
#include "display/display.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "support/script.h"
#include "support/area.h"
#include "support/closed_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace surface_script_test {

namespace {

using zktest::AreaIntegrand;

void VolumeIntegrand(const double* S, const double* Su, const double* Sv, void*, double* out)
{
    const double n[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                         Su[0] * Sv[1] - Su[1] * Sv[0]};
    out[0] = (S[0] * n[0] + S[1] * n[1] + S[2] * n[2]) / 3.0;
}

// One scene object as the test sees it.
struct Seen {
    int cls = 0;
    double area = 0, volume = 0;
    double seam_cos = -2;  // surfaces and faces, see Look
    int outer = 0;      // shells
    double zmin = 0, zmax = 0;  // of the box
};
std::vector<std::vector<Seen>> Looks;  // one scene (newest first) per look

void Look(void*)
{
    std::vector<Seen> scene;
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        Seen s;
        s.cls = ob ? nk_ob_rec(ob) : 0;
        double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        if (ob && nk_ob_box_pts(ob, lo, hi) >= 0) {
            s.zmin = lo[2];
            s.zmax = hi[2];
        }
        double err = 0;
        NK_SURFACE* srf = s.cls == NK_SURFACE_ID ? (NK_SURFACE*)ob
                          : s.cls == NK_FACE_ID  ? ((NK_FACE*)ob)->srf
                                                 : nullptr;
        if (srf) {
            // The cosine between the u tangents at the two u ends, on the
            // middle v: 1 where the surface runs smoothly over its seam.
            double u[2], v[2], P[3], A[3], B[3], Sv[3];
            nk_srf_domain(srf, u, v);
            const double vm = (v[0] + v[1]) / 2;
            if (nk_eval2_1(u[0], vm, srf, P, A, Sv) >= 0 && nk_eval2_1(u[1], vm, srf, P, B, Sv) >= 0)
                s.seam_cos = (A[0] * B[0] + A[1] * B[1] + A[2] * B[2]) /
                             std::sqrt((A[0] * A[0] + A[1] * A[1] + A[2] * A[2]) *
                                       (B[0] * B[0] + B[1] * B[1] + B[2] * B[2]));
        }
        if (s.cls == NK_SURFACE_ID) {
            GI_IntegrateSurface(srf, AreaIntegrand, nullptr, 1e-10, 1e-12, &s.area, &err);
        } else if (s.cls == NK_FACE_ID) {
            GI_IntegrateFace((NK_FACE*)ob, AreaIntegrand, nullptr, 1e-10, 1e-12, 0, &s.area, &err);
        } else if (s.cls == NK_SHELL_ID) {
            NK_SHELL* sh = (NK_SHELL*)ob;
            s.outer = sh->outer;
            GI_IntegrateShell(sh, AreaIntegrand, nullptr, 1e-10, 1e-12, 0, &s.area, &err);
            GI_IntegrateShell(sh, VolumeIntegrand, nullptr, 1e-10, 1e-12, 1, &s.volume, &err);
        }
        scene.push_back(s);
    }
    Looks.push_back(scene);
    DocumentModified = 0;
}

// Curves put into the scene before the script: lines of six doubles and
// circles of four (centre, radius) in planes z = const.
std::vector<double> Lines, Circles;
void AddCurves(void*)
{
    for (size_t i = 0; i + 6 <= Lines.size(); i += 6)
        AddToScene(nk_crv_line(&Lines[i], &Lines[i + 3], 3));
    for (size_t i = 0; i + 4 <= Circles.size(); i += 4) {
        const double* c = &Circles[i];
        const double r = c[3];
        const double P[3] = {c[0] + r, c[1], c[2]}, Q[3] = {c[0], c[1] + r, c[2]},
                     R[3] = {c[0] - r, c[1], c[2]};
        int code = 0;
        AddToScene(nk_crv_cir_3pt(P, Q, R, 3, &code));
    }
    RegenAllViewports();
}

// The delete-input mode of the next script: 0 keep, 1 delete.
int DeleteMode = 0;
int SavedDeleteMode = -1;
void SetDeleteMode(void*)
{
    SavedDeleteMode = GI_SetDeleteInputMode(DeleteMode);
}

using zktest::In;
using zktest::Step;
using zktest::T;
Step Top(double x, double y, double z)
{
    return zktest::ClickAt("Top", x, y, z);
}
Step Front(double x, double y, double z)
{
    return zktest::ClickAt("Front", x, y, z);
}

// The script after the curves and the delete-input mode are set; the mode
// is put back afterwards, since it lasts for the process.
std::string Play(std::vector<Step> steps)
{
    Looks.clear();
    steps.insert(steps.begin(), {In(AddCurves), In(SetDeleteMode)});
    const std::string out = zktest::PlayScript(steps);
    if (SavedDeleteMode >= 0) GI_SetDeleteInputMode(SavedDeleteMode);
    DeleteMode = 0;
    Lines.clear();
    Circles.clear();
    return out;
}

bool Has(const std::string& out, const std::string& text)
{
    return out.find(text) != std::string::npos;
}

}  // namespace

TEST(SurfaceScript, RuleBuildsAtOnceAndUndoes)
{
    for (int del : {0, 1}) {
        Lines = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1};
        std::vector<Step> steps = {In(Look), T("kmrule"), Top(0.2, 0, 0), Top(0.2, 1, 1),
                                         T(""), In(Look), T("Undo"), In(Look)};
        DeleteMode = del;
        const std::string out = Play(steps);
        EXPECT_FALSE(Has(out, "options")) << out;
        ASSERT_EQ(Looks.size(), 3u);
        EXPECT_EQ(Looks[0].size(), 2u);
        ASSERT_EQ(Looks[1].size(), del ? 1u : 3u) << out;
        EXPECT_NEAR(Looks[1][0].area, 1.4142135623730951, 1e-9);
        EXPECT_EQ(Looks[2].size(), 2u);
        EXPECT_EQ(Looks[2][0].cls, NK_CURVE_ID);
    }
}

// Through the circles at z = 0, 1, 2 and back: smooth over the seam with
// "Smooth", a crease with "Kinky" (two tests, each a long loft under the
// sanitizers).
TEST(SurfaceScript, LoftOfCirclesClosedKinkyHasACrease)
{
    const Step c0 = Front(0, -1, 0), c1 = Front(0, -1, 1), c2 = Front(0, -1, 2);
    Circles = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 2, 1};
    Play({T("kmloft"), c0, c1, c2, T(""), T(""), T(""), T(""), T("Closed"),
          T("Kinky"), T("cReate"), In(Look)});
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 4u);
    EXPECT_LT(Looks[0][0].seam_cos, 0.99);
}

TEST(SurfaceScript, LoftOfCirclesClosedSmoothIsPeriodic)
{
    const Step c0 = Front(0, -1, 0), c1 = Front(0, -1, 1), c2 = Front(0, -1, 2);
    Circles = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 2, 1};
    const std::string out = Play({T("kmloft"), c0, c1, c2, T(""), T(""), T(""), T(""),
                                  T("Tension"), T("9"), T("-8"), T("Closed"), T(""), T("cReate"),
                                  In(Look)});
    EXPECT_TRUE(Has(out, "Number 9 is not valid.\nNumber must be less than or equal to 8.\n"
                         "Please choose another number\n.")) << out;
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 4u) << out;
    EXPECT_GT(Looks[0][0].seam_cos, 1 - 1e-9) << out;
}

TEST(SurfaceScript, SweepOfCircleAlongLine)
{
    Lines = {0, 0, 0, 0, 0, 5};
    Circles = {0, 0, 0, 1};
    const std::string out =
        Play({T("kmsweep1"), Top(0, -1, 0), T(""), Front(0, 0, 2.5), T(""), In(Look)});
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 3u) << out;
    EXPECT_NEAR(Looks[0][0].area, 10 * M_PI, 0.01 * 10 * M_PI) << out;
}

TEST(SurfaceScript, RevolveLineAboutAxis)
{
    Lines = {1, 0, 0, 1, 0, 2};
    const std::string out =
        Play({T("kmrev"), Front(1, 0, 1), T("0,0,0"), T("0,0,1"), T("0"), T("360"), In(Look)});
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 2u) << out;
    EXPECT_NEAR(Looks[0][0].area, 12.566370614359172, 1e-6) << out;
}

TEST(SurfaceScript, ExtrudeCircleRefusesThinThickness)
{
    Circles = {0, 0, 0, 1};
    const std::string out = Play({T("kmxtrdc"), Top(0, -1, 0), T("0.005"), T("3"), In(Look)});
    EXPECT_TRUE(Has(out, "The thickness must be larger than 0.01.\n")) << out;
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 2u) << out;
    EXPECT_NEAR(Looks[0][0].area, 18.84955592153876, 1e-6) << out;
}

TEST(SurfaceScript, ExtrudeAlongPathFromItsNearerEnd)
{
    // The path picked near its top end: the circle moves down from there.
    Lines = {0, 0, 0, 0, 0, 3};
    Circles = {0, 0, 0, 1};
    std::string out =
        Play({T("kmxtrdc"), Top(0, -1, 0), T("Pathcurve"), Front(0, 0, 2.9), In(Look)});
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 3u) << out;
    EXPECT_NEAR(Looks[0][0].area, 6 * M_PI, 1e-6) << out;
    EXPECT_NEAR(Looks[0][0].zmin, -3, 1e-6);
    EXPECT_NEAR(Looks[0][0].zmax, 0, 1e-6);
    // "Direction" needs a base point the layer's direction input refuses.
    Circles = {0, 0, 0, 1};
    out = Play({T("kmxtrdc"), Top(0, -1, 0), T("Direction"), In(Look)});
    EXPECT_TRUE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(Looks.size(), 1u);
    EXPECT_EQ(Looks[0].size(), 1u);
}

TEST(SurfaceScript, SolidExtrusionOfCircle)
{
    Circles = {0, 0, 0, 1};
    const std::string out = Play({T("kmsxtrd"), Top(0, -1, 0), T("2"), In(Look)});
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 2u) << out;
    EXPECT_EQ(Looks[0][0].cls, NK_SHELL_ID);
    EXPECT_NEAR(std::fabs(Looks[0][0].volume), 6.283185307179586, 1e-6) << out;
}

TEST(SurfaceScript, SolidExtrusionOfTypedStarCurve)
{
    // A five-pointed star of ten control points typed into "Curve" and
    // closed on its first point (a corner there), extruded by 2: the
    // volume is twice the area the curve encloses.
    const std::vector<double> xy = zktest::Star(5, 3);
    std::vector<std::string> typed;
    std::vector<double> used;  // the points as typed
    zktest::TypedPoints(xy, &typed, &used);
    std::vector<Step> steps = {T("Curve")};
    for (const std::string& line : typed) steps.push_back(T(line.c_str()));
    steps.push_back(T(typed[0].c_str()));
    steps.insert(steps.end(), {T("kmsxtrd"), Top(used[0], used[1], 0), T("2"), In(Look)});
    const std::string out = Play(steps);
    EXPECT_FALSE(Has(out, "Error making surface")) << out;
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 2u) << out;
    EXPECT_EQ(Looks[0][0].cls, NK_SHELL_ID);
    const double area = std::fabs(zktest::GreenArea(zktest::Closed(used, 0, false)));
    EXPECT_NEAR(std::fabs(Looks[0][0].volume), 2 * area, 1e-8 * area) << out;
}

TEST(SurfaceScript, ConeAndCornerFaceCancelAtTheirFirstPoint)
{
    Circles = {0, 0, 0, 1};
    const std::string out = Play({T("kmfcone"), Top(0, -1, 0), T("kmffp"), In(Look)});
    const size_t cone = out.find("kmfcone"), ffp = out.find("kmffp");
    ASSERT_NE(ffp, std::string::npos) << out;
    EXPECT_NE(out.find("*Cancel*", cone), std::string::npos) << out;
    EXPECT_NE(out.find("*Cancel*", ffp), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 1u);
    EXPECT_EQ(Looks[0].size(), 1u);
}

// The point input with options of "fcone" and "ffp", replaced by a
// list of answers: a point, Enter (result 1) or an option word (result 3).
struct PointAnswer {
    int result;
    double P[3];
    const char* word;
};
std::vector<PointAnswer> Answers;
size_t NextAnswer = 0;
int ScriptedPoint(const char*, char* options, const double*, int, double* point, void*, void*)
{
    if (NextAnswer >= Answers.size()) return -1;
    const PointAnswer& a = Answers[NextAnswer++];
    for (int c = 0; c < 3; ++c) point[c] = a.P[c];
    if (a.word) std::snprintf(options, 64, "%s", a.word);
    return a.result;
}
PointAnswer Pt(double x, double y, double z)
{
    return {0, {x, y, z}, nullptr};
}

int CornerResult = 99;
void CornerFace(void*)
{
    NextAnswer = 0;
    CornerResult = GI_FaceFromPoints(ScriptedPoint);
}

void ConeOfNewest(void*)
{
    NextAnswer = 0;
    CornerResult = GI_ConeFromCurve(GetHeaderNkObject(FirstHeader), ScriptedPoint);
}

TEST(SurfaceScript, CornerFaceWithAConnectedPointInput)
{
    // Too close, then collinear corners are asked again; Enter at the
    // fourth makes the triangle (0,0,0) (2,0,0) (2,1,0) of area 1.
    Answers = {Pt(0, 0, 0), Pt(0, 0.001, 0), Pt(2, 0, 0), Pt(4, 0, 0), Pt(2, 1, 0), {1, {}, nullptr}};
    std::string out = Play({In(CornerFace), In(Look)});
    EXPECT_EQ(CornerResult, 0);
    EXPECT_TRUE(Has(out, "Too close to point 1.\n")) << out;
    EXPECT_TRUE(Has(out, "Point is collinear with two other points.\n")) << out;
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 1u);
    EXPECT_EQ(Looks[0][0].cls, NK_FACE_ID);
    EXPECT_NEAR(Looks[0][0].area, 1.0, 1e-9);
    // "Parallelogram" completes (0,0,0) (2,0,0) (2,1,0) to area 2; "Undo"
    // takes the third corner back first.
    Answers = {Pt(0, 0, 0), Pt(2, 0, 0), Pt(3, 3, 0), {3, {}, "Undo"}, Pt(2, 1, 0),
               {3, {}, "Parallelogram"}};
    out = Play({In(CornerFace), In(Look)});
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 1u) << out;
    EXPECT_NEAR(Looks[0][0].area, 2.0, 1e-9);
}

TEST(SurfaceScript, ConeWithAConnectedPointInput)
{
    // From the apex (0, 0, 1) to the unit circle: lateral area pi sqrt(2).
    Circles = {0, 0, 0, 1};
    Answers = {Pt(0, 0, 1)};
    const std::string out = Play({In(ConeOfNewest), T("0"), T("1"), In(Look)});
    EXPECT_EQ(CornerResult, 0);
    EXPECT_TRUE(Has(out, "Parameter 0.0 is at the apex, 1.0 is at the curve.\n")) << out;
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 2u) << out;
    EXPECT_NEAR(Looks[0][0].area, M_PI * std::sqrt(2.0), 1e-6);
}

TEST(SurfaceScript, DegenerateInputCancels)
{
    // An axis of zero length.
    Lines = {1, 0, 0, 1, 0, 2};
    std::string out =
        Play({T("kmrev"), Front(1, 0, 1), T("0,0,0"), T("0,0,0"), T("0"), T("360"), In(Look)});
    EXPECT_TRUE(Has(out, "*Cancel*")) << out;
    ASSERT_EQ(Looks.size(), 1u);
    EXPECT_EQ(Looks[0].size(), 1u);
    // Shapes picked out of order along the rail.
    Lines = {0, 0, 0, 0, 0, 5};
    Circles = {0, 0, 0, 1, 0, 0, 2, 2, 0, 0, 4, 3};
    out = Play({T("kmsweep1"), Top(0, -1, 0), Top(0, -3, 0), Top(0, -2, 0), T(""), T(""), T(""),
                T(""), Front(0, 0, 1), In(Look)});
    EXPECT_TRUE(Has(out, "Please select the shapes in order.\n*Cancel*")) << out;
    ASSERT_EQ(Looks.size(), 1u);
    EXPECT_EQ(Looks[0].size(), 4u);
    // A rail shorter than the distance tolerance.
    Lines = {3, 0, 0, 3, 0, 0.005};
    Circles = {0, 0, 0, 1};
    out = Play({T("kmsweep1"), Top(0, -1, 0), T(""), Top(3, 0, 0), In(Look)});
    EXPECT_TRUE(Has(out, "Select rail curve: *Cancel*\n")) << out;
    ASSERT_EQ(Looks.size(), 1u);
    EXPECT_EQ(Looks[0].size(), 2u);
}

}  // namespace surface_script_test
