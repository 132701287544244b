// The rolling-ball blends and the variable-radius blend commands typed into
// the program: "rb" around the top face of a box, "ffblend" between two
// squares at right angles, the "vrbdebug" switches and "blndf" refused four
// times.
#include "app/app.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "support/script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace blend_script_test {

namespace {

using zktest::Answer;
using zktest::ClickAt;
using zktest::In;
using zktest::Step;
using zktest::T;

// The scene's kernel objects at each look, newest first.
std::vector<std::vector<void*>> Looks;
std::vector<std::vector<int>> Classes;
void Look(void*)
{
    std::vector<void*> obs;
    std::vector<int> cls;
    for (Header* h = FirstHeader; h; h = h->next) {
        obs.push_back(GetHeaderNkObject(h));
        cls.push_back(nk_ob_rec(obs.back()));
    }
    Looks.push_back(obs);
    Classes.push_back(cls);
    DocumentModified = 0;
}

// What a blend surface is checked for: its control net as rows across the
// sections (direction 0) of 6 points along each cross-section.
struct Net {
    int rows = 0, cols = 0;
    std::vector<double> cv;
    const double* At(int i, int j) const { return &cv[3 * ((size_t)i * cols + j)]; }
};
std::vector<Net> Nets;                // the newest look's surfaces
std::vector<std::vector<double>> Mids;  // and their points at the section middle
void LookAtSurfaces(void*)
{
    Nets.clear();
    Mids.clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (nk_ob_rec(ob) == NK_FACE_ID) ob = ((NK_FACE*)ob)->srf;
        if (nk_ob_rec(ob) != NK_SURFACE_ID) continue;
        HR_NurbSrf s = {};
        Net n;
        if (HR_ConvertNK_SURFACEToNurbSrf((NK_SURFACE*)ob, &s) == 0 && !s.is_rat && s.dim == 3) {
            n.rows = s.cv_count[0];
            n.cols = s.cv_count[1];
            n.cv.assign(s.cv, s.cv + 3 * (size_t)n.rows * n.cols);
        }
        std::free(s.cv), std::free(s.knot[0]), std::free(s.knot[1]);
        Nets.push_back(n);
        double u[2], v[2];
        nk_srf_domain((NK_SURFACE*)ob, u, v);
        std::vector<double> mid;
        for (int k = 0; k <= 8; k++) {
            double P[3];
            nk_eval2_0(u[0] + (u[1] - u[0]) * k / 8, (v[0] + v[1]) / 2, ob, P);
            mid.insert(mid.end(), P, P + 3);
        }
        Mids.push_back(mid);
    }
}

std::string Play(const std::vector<Step>& steps)
{
    Looks.clear();
    Classes.clear();
    return zktest::PlayScript(steps);
}

size_t Count(const std::string& out, const std::string& what)
{
    size_t n = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) n++;
    return n;
}

// Each cross-section of the net (every row) has the control points of the
// expected section in the plane x = const (rows differ only in x), and the
// surface passes through mid at the middle of every section.
void ExpectSections(const Net& n, const double (*yz)[2], int ix, int iy, int iz,
                    const std::vector<double>& mids, const double* mid)
{
    ASSERT_EQ(n.cols, 6);
    for (int i = 0; i < n.rows; i++)
        for (int j = 0; j < 6; j++) {
            EXPECT_NEAR(n.At(i, j)[iy], yz[j][0], 1e-9) << i << " " << j;
            EXPECT_NEAR(n.At(i, j)[iz], yz[j][1], 1e-9) << i << " " << j;
            EXPECT_NEAR(n.At(i, j)[ix], n.At(i, 0)[ix], 1e-9);
        }
    for (size_t k = 0; k + 2 < mids.size(); k += 3) {
        EXPECT_NEAR(mids[k + iy], mid[0], 1e-9);
        EXPECT_NEAR(mids[k + iz], mid[1], 1e-9);
    }
}

// The squares of side 4 about the origin in z = 0 and x = 0.
void AddSquares(void*)
{
    const double A[4][3] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
    const double B[4][3] = {{0, -2, -2}, {0, 2, -2}, {0, 2, 2}, {0, -2, 2}};
    AddToScene(nk_srf_to_face(nk_srf_4pt(A[0], A[1], A[2], A[3])));
    AddToScene(nk_srf_to_face(nk_srf_4pt(B[0], B[1], B[2], B[3])));
    RegenAllViewports();
}

// Squares of side 4 about the z axis at z = 0 and z = 1.
void AddParallelSquares(void*)
{
    for (double z : {0.0, 1.0}) {
        const double A[4][3] = {{-2, -2, z}, {2, -2, z}, {2, 2, z}, {-2, 2, z}};
        AddToScene(nk_srf_to_face(nk_srf_4pt(A[0], A[1], A[2], A[3])));
    }
    RegenAllViewports();
}

// Two lines on the squares: x = 1 on z = 0, and a slanted one on x = 0.
void AddSquaresAndLines(void*)
{
    const double A0[3] = {1, -1, 0}, A1[3] = {1, 1, 0}, B0[3] = {0, -1, 0.5}, B1[3] = {0, 1, 1.5};
    AddToScene(nk_crv_line(A0, A1, 3));
    AddToScene(nk_crv_line(B0, B1, 3));
    AddSquares(nullptr);
}

// The largest distance of the scene's curves from whichever of two lines
// (point, direction along x) is nearer, over samples of each curve.
double RailMiss = 1e9;
int RailCount = 0;
void MeasureRails(void*)
{
    RailMiss = 0;
    RailCount = 0;
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        const int rec = nk_ob_rec(ob);
        if (rec != NK_CURVE_ID && rec != NK_SPLINE_ID) continue;
        RailCount++;
        double d[2];
        nk_domain(ob, d);
        for (int k = 0; k <= 20; k++) {
            double P[3];
            nk_eval1_0(d[0] + (d[1] - d[0]) * k / 20, ob, P);
            const double top = std::hypot(P[1] - 0.5, P[2] - 2);
            const double side = std::hypot(P[1], P[2] - 1.5);
            RailMiss = std::fmax(RailMiss, std::fmin(top, side));
        }
    }
}

const std::vector<Step> BoxSteps = {T("Box"), T("0,0,0"), T("2,2,0"), T("2")};

}  // namespace

// Around the top face of the box: one blend per side face, each along a
// straight edge with sections at its two ends only; the next rb offers the
// radius given, and one Undo takes all four away.
TEST(BlendScript, RollingBallAroundTheTopOfABox)
{
    const std::string out =
        Play(BoxSteps + std::vector<Step>{T("rb"), ClickAt("Perspective", 1, 1, 2), T("0.5"),
                                          In(Look), In(LookAtSurfaces), T("rb"),
                                          ClickAt("Perspective", 1, 1, 2), T("!"), T("Undo"),
                                          In(Look)});
    EXPECT_EQ(Count(out, "blend \n"), 4u) << out;
    EXPECT_EQ(Count(out, "refine "), 0u) << out;
    EXPECT_NE(out.find("Radius<0.5>"), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 5u) << out;
    EXPECT_EQ(Looks[1].size(), 1u) << out;
    ASSERT_EQ(Nets.size(), 4u);
    // The blend of the edge y = 0, z = 2: its net lies in y <= 0.5, z >= 1.5.
    const Net* edge = nullptr;
    const std::vector<double>* mid = nullptr;
    for (size_t k = 0; k < Nets.size(); k++)
        if (Nets[k].cols == 6 && std::fabs(Nets[k].At(0, 0)[1] - 0.5) < 1e-6 &&
            std::fabs(Nets[k].At(0, 5)[1]) < 1e-6)
            edge = &Nets[k], mid = &Mids[k];
    ASSERT_NE(edge, nullptr) << out;
    const double yz[6][2] = {{0.5, 2}, {0.35, 2}, {0.2, 2}, {0, 1.8}, {0, 1.65}, {0, 1.5}};
    const double m[2] = {0.1328125, 1.8671875};
    ExpectSections(*edge, yz, 0, 1, 2, *mid, m);
    for (int i = 0; i < edge->rows; i++) {
        EXPECT_GE(edge->At(i, 0)[0], -1e-9);
        EXPECT_LE(edge->At(i, 0)[0], 2 + 1e-9);
    }
}

// Between the squares z = 0 and x = 0 along their line of intersection.
TEST(BlendScript, FaceFaceBlendSections)
{
    const std::string out = Play({In(AddSquares), T("ffblend"), ClickAt("Top", 1.5, 0, 0),
                                  ClickAt("Front", 0, 0, 1.5), T(""), In(Look),
                                  In(LookAtSurfaces)});
    // The two squares and the blend, the only surface of six points across.
    ASSERT_EQ(Nets.size(), 3u) << out;
    ASSERT_EQ(Nets[0].cols, 6) << out;
    EXPECT_NE(Nets[1].cols, 6);
    EXPECT_NE(Nets[2].cols, 6);
    const double xz[6][2] = {{1, 0}, {0.7, 0}, {0.4, 0}, {0, 0.4}, {0, 0.7}, {0, 1}};
    const double m[2] = {0.265625, 0.265625};
    ExpectSections(Nets[0], xz, 1, 0, 2, Mids[0], m);
    // Along the whole line where the squares meet.
    for (int i = 0; i < Nets[0].rows; i++) {
        EXPECT_GE(Nets[0].At(i, 0)[1], -2 - 1e-9);
        EXPECT_LE(Nets[0].At(i, 0)[1], 2 + 1e-9);
    }
}

// "vrbdebug" answered Yes only at "Show rail A" leaves the word 4.
TEST(BlendScript, VrbDebugSwitches)
{
    Play({Answer("No"), Answer("No"), Answer("Yes"), Answer("No"), T("vrbdebug")});
    EXPECT_EQ(VrbDebugWord, 4);
    Play({Answer("No"), Answer("No"), Answer("No"), Answer("No"), T("vrbdebug")});
    EXPECT_EQ(VrbDebugWord, 0);
}

// The squares are trimmed back to the blend's contact lines x = 1 and
// z = 1, keeping the picked halves, each of area 4 (the rails are extended
// to the faces' borders before the split).
TEST(BlendScript, FaceFaceBlendTrimsTheFaces)
{
    const std::string out = Play({In(AddSquares), T("ffblend"), ClickAt("Top", 1.5, 0, 0),
                                  ClickAt("Front", 0, 0, 1.5), T(""), In(Look), T("area"),
                                  ClickAt("Top", 1.5, 0, 0), T("area"),
                                  ClickAt("Front", 0, 0, 1.5), In(Look)});
    ASSERT_EQ(Classes.size(), 2u) << out;
    ASSERT_EQ(Classes[0].size(), 3u) << out;
    EXPECT_EQ(Count(out, "Area:  4 (+/- "), 2u) << out;
}

// The settings of the swept blend: the first call starts from mode 0 with
// surface, extend and trim rails on; "Trim rails" is asked only while
// extend rails is off; mode 3 is refused.
TEST(BlendScript, VrbModeSettings)
{
    std::string out = Play({Answer("Yes"), Answer("No"), Answer("No"), Answer("No"),
                            Answer("Yes"), Answer("No"), T("vrbmode"), T("")});
    EXPECT_NE(out.find("VRB Mode:  <0>"), std::string::npos) << out;
    EXPECT_EQ(VrbModeWord, 0x110) << out;
    out = Play({Answer("Yes"), Answer("Yes"), Answer("No"), Answer("Yes"), Answer("No"),
                T("vrbmode"), T("3"), T("1")});
    EXPECT_NE(out.find("less than or equal to 2"), std::string::npos) << out;
    EXPECT_EQ(VrbModeWord, 0x1B1) << out;
}

// "vrbe" along the box edge y = 0, z = 2 with radius 0.5 at both ends: the
// rails shown by the debug switches lie 0.5 inside the top and the front.
TEST(BlendScript, VariableRadiusEdgeBlendRails)
{
    const std::string out =
        Play(BoxSteps + std::vector<Step>{Answer("No"), Answer("No"), Answer("Yes"),
                                          Answer("Yes"), T("vrbdebug"), T("vrbe"),
                                          ClickAt("Perspective", 1, 0, 2), zktest::FirstCandidate(),
                                          T("0.5"), T("0.5"), T(""), In(MeasureRails), In(Look)});
    EXPECT_NE(out.find("railA domain = "), std::string::npos) << out;
    EXPECT_NE(out.find("railB domain = "), std::string::npos) << out;
    EXPECT_EQ(RailCount, 2) << out;
    EXPECT_LT(RailMiss, 0.005) << out;
    ASSERT_EQ(Classes.size(), 1u) << out;
    EXPECT_EQ(Classes[0].size(), 4u) << out;
}

// Refusing all four previews ends the command with nothing added.
TEST(BlendScript, BlendAlongCurvesRefusedFourTimes)
{
    const std::string out =
        Play({In(AddSquaresAndLines), In(Look), Answer("No"), Answer("No"), Answer("No"),
              Answer("No"), T("blndf"), ClickAt("Top", 1.5, 0, 0), ClickAt("Top", 1, 0.5, 0),
              ClickAt("Front", 0, 0, 1.5), ClickAt("Perspective", 0, 0, 1), T(""), T(""), In(Look)});
    EXPECT_NE(out.find("There are 4 possible blend surfaces.\n*Cancel*"), std::string::npos)
        << out;
    ASSERT_EQ(Classes.size(), 2u) << out;
    EXPECT_EQ(Classes[0], Classes[1]) << out;
}

// Bad input: a radius far too large for any section leaves no surface (the
// failed sections' construction pieces are too large to be stored and are
// refused by the scene); a cancelled pick adds nothing; squares that do not
// meet give no spine and no blend.
TEST(BlendScript, BlendsThatCannotBeMade)
{
    std::string out = Play(BoxSteps + std::vector<Step>{T("rb"), ClickAt("Perspective", 1, 1, 2),
                                                        T("1e300"), In(Look), T("rb"), T("!"),
                                                        In(Look)});
    EXPECT_EQ(Count(out, "blend \n"), 4u) << out;
    ASSERT_EQ(Classes.size(), 2u) << out;
    EXPECT_EQ(Classes[0].size(), 1u) << out;
    EXPECT_EQ(Classes[1].size(), 1u) << out;
    EXPECT_NE(out.find("*Cancel*"), std::string::npos) << out;

    out = Play({In(AddParallelSquares), In(Look), T("ffblend"), ClickAt("Front", 1.5, 0, 0),
                ClickAt("Front", 1.5, 0, 1), T(""), In(Look)});
    ASSERT_EQ(Classes.size(), 2u) << out;
    EXPECT_EQ(Classes[0], Classes[1]) << out;
}

}  // namespace blend_script_test
