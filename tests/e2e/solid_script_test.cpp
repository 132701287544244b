// The solid-layer commands that copy, cut and replace objects, typed into
// the program with clicks on the objects in the Top viewport: split, trim,
// join, xtra, cap, srfmerge, xtndf, flip, scale, dup and the commands
// without work of their own; every changing script is undone at the end.
#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkscene.h"
#include "support/script.h"
#include "support/support.h"
#include "support/area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace solid_script_test {

namespace {

// Clicks land in the Top viewport, or in the Perspective one where the
// box's parallel edges and faces would lie on top of each other.
using zktest::Answer;
using zktest::C;
using zktest::Click;
using zktest::FirstCandidate;
using zktest::In;
using zktest::Step;
using zktest::T;

// Signed volume of a closed shell: the flux of X / 3 through its faces
// along their visible normals.
void VolumeIntegrand(const double* S, const double* Su, const double* Sv, void*, double* out)
{
    const double n[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                         Su[0] * Sv[1] - Su[1] * Sv[0]};
    out[0] = (S[0] * n[0] + S[1] * n[1] + S[2] * n[2]) / 3.0;
}

using zktest::AreaIntegrand;

// What one scene object is, read in-process.
struct Seen {
    int cls = 0;
    int faces = 0;    // shells
    int edges = 0;    // shells and faces: trimmed edges
    int outer = 0;    // shells
    int form = -9;    // curves
    double length = 0, area = 0, volume = 0;
    double box[6] = {};
    int flipnorm = 0;  // faces
    double normal_z = 0;  // faces: z of the visible normal at the domain's middle
};
std::vector<Seen> Scene;  // newest first

void LookAtScene(void*)
{
    Scene.clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        Seen s;
        s.cls = ob ? nk_ob_rec(ob) : 0;
        if (ob) nk_ob_box_pts(ob, s.box, s.box + 3);
        if (s.cls == NK_CURVE_ID) {
            int bad = 0;
            s.form = ((NK_CURVE*)ob)->form;
            s.length = nk_crv_length((NK_CURVE*)ob, 1e-9, &bad);
        } else if (s.cls == NK_SHELL_ID) {
            NK_SHELL* sh = (NK_SHELL*)ob;
            s.faces = nk_count(sh);
            s.outer = sh->outer;
            NK_FACE* f = sh->face0;
            for (int i = 0; f && i < s.faces; i++, f = f->next)
                for (int k = 0; k < nk_count(f); k++) s.edges += nk_count(nk_child(f, k));
            double err = 0;
            GI_IntegrateShell(sh, VolumeIntegrand, nullptr, 1e-10, 1e-12, 1, &s.volume, &err);
            GI_IntegrateShell(sh, AreaIntegrand, nullptr, 1e-10, 1e-12, 0, &s.area, &err);
        } else if (s.cls == NK_FACE_ID) {
            NK_FACE* f = (NK_FACE*)ob;
            double err = 0;
            GI_IntegrateFace(f, AreaIntegrand, nullptr, 1e-10, 1e-12, 0, &s.area, &err);
            s.flipnorm = f->flipnorm;
            for (int k = 0; k < nk_count(f); k++) s.edges += nk_count(nk_child(f, k));
            double u[2], v[2], P[3], Su[3], Sv[3];
            nk_srf_domain(f->srf, u, v);
            if (nk_eval2_1((u[0] + u[1]) / 2, (v[0] + v[1]) / 2, f->srf, P, Su, Sv) >= 0) {
                const double nz = Su[0] * Sv[1] - Su[1] * Sv[0];
                s.normal_z = f->flipnorm ? -nz : nz;
            }
        }
        Scene.push_back(s);
    }
    DocumentModified = 0;
}

// Runs the steps (the scene read at each In(LookAtScene)) and returns the
// console from the first command on.
std::vector<std::vector<Seen>> Looks;
void Look(void*)
{
    LookAtScene(nullptr);
    Looks.push_back(Scene);
}

std::string Play(const std::vector<Step>& steps)
{
    Looks.clear();
    return zktest::PlayScript(steps);
}

int Count(const std::vector<Seen>& scene, int cls)
{
    return (int)std::count_if(scene.begin(), scene.end(), [cls](const Seen& s) { return s.cls == cls; });
}

// Curves added in-process: lines of six doubles, then a circle when set.
std::vector<double> Lines;
double Circle[4] = {0, 0, 0, 0};  // centre and radius (0: none)
void AddCurves(void*)
{
    for (size_t i = 0; i + 6 <= Lines.size(); i += 6)
        AddToScene(nk_crv_line(&Lines[i], &Lines[i + 3], 3));
    if (Circle[3] > 0) {
        const double c[3] = {Circle[0], Circle[1], Circle[2]};
        const double P[3] = {c[0] + Circle[3], c[1], c[2]}, Q[3] = {c[0], c[1] + Circle[3], c[2]},
                     R[3] = {c[0] - Circle[3], c[1], c[2]};
        int code = 0;
        AddToScene(nk_crv_cir_3pt(P, Q, R, 3, &code));
    }
    RegenAllViewports();
}

// Free square faces [x0, x0 + 1] x [0, 1] at z = 0, or standing up in the
// plane x = x0 when the entry is negative (-x0 - 1 stands for x0). With
// Warp set the corner (x0 + 1, 1) is lifted to z = 1.
std::vector<double> Squares;
double Warp = 0;
void AddSquares(void*)
{
    for (double x : Squares) {
        NK_SURFACE* srf;
        if (x >= 0) {
            const double P0[3] = {x, 0, 0}, P1[3] = {x + 1, 0, 0}, P2[3] = {x + 1, 1, Warp},
                         P3[3] = {x, 1, 0};
            srf = nk_srf_4pt(P0, P1, P2, P3);
        } else {
            const double x0 = -x - 1;
            const double P0[3] = {x0, 0, 0}, P1[3] = {x0, 1, 0}, P2[3] = {x0, 1, 1},
                         P3[3] = {x0, 0, 1};
            srf = nk_srf_4pt(P0, P1, P2, P3);
        }
        AddToScene(nk_srf_to_face(srf));
    }
    RegenAllViewports();
}

// A face on the plane z = 0 over [0, 2] x [0, 3], bounded by the square
// [0.5, 1.5] x [0.5, 2.5] with the square hole [0.8, 1.2] x [1.2, 1.6]:
// area 2 - 0.16.
void AddHoledFace(void*)
{
    AddToScene(zktest::PlaneFaceXY(2, 3, {{0.5, 0.5, 1.5, 0.5, 1.5, 2.5, 0.5, 2.5},
                                          {0.8, 1.2, 0.8, 1.6, 1.2, 1.6, 1.2, 1.2}}));
    RegenAllViewports();
}

// The edge curves lit on screen: their count and their lengths; Others
// counts the lit faces and shells.
struct Lit {
    std::vector<double> lengths;
    std::vector<double> zs;  // z of each lit curve's box middle
    int others = 0;
};
Lit Lighted;

void CountLit(DisplayNode* node, void* ctx)
{
    Lit* lit = (Lit*)ctx;
    if (!node->highlight) return;
    const int id = nk_ob_rec(node->nkobp);
    if (id == NK_CURVE_ID) {
        int bad = 0;
        lit->lengths.push_back(nk_crv_length((NK_CURVE*)node->nkobp, 1e-9, &bad));
        double lo[3], hi[3];
        nk_ob_box_pts(node->nkobp, lo, hi);
        lit->zs.push_back((lo[2] + hi[2]) / 2);
    } else if (id == NK_FACE_ID || id == NK_SHELL_ID) {
        lit->others++;
    }
}

void LookAtLit(void*)
{
    DocumentModified = 0;
    Lighted = Lit();
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->display) ForEachDisplayNode((DisplayNode*)h->display, CountLit, &Lighted);
}

// The first edge (y = 0, from (0,0,0) to (1,0,0)) of the newest face gets
// a continuity code although it has no partner: the kernel's check fails it.
void SpoilAnEdge(void*)
{
    void* ob = FirstHeader ? GetHeaderNkObject(FirstHeader) : nullptr;
    if (ob && nk_ob_rec(ob) == NK_FACE_ID) ((NK_FACE*)ob)->bnd0->te0->gcon = 1;
}

const std::vector<Step> BoxSteps = {T("Box"), T("0,0,0"), T("2,3,0"), T("4")};


}  // namespace

TEST(SolidScript, DupOfABoxEdgeAndTheCommandsWithoutWork)
{
    // The top edge y = 3 of the box, from (0,3,4) to (2,3,4).
    static const Click edge = {{1, 3, 4}, "Perspective"};
    const std::string out = Play(BoxSteps + std::vector<Step>{T("kmdup"), T("edge"), FirstCandidate(), C(&edge),
                                                              In(Look), T("kmwritestl"),
                                                              T("Undo"), In(Look)});
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 2u) << out;
    EXPECT_EQ(Looks[0][0].cls, NK_CURVE_ID);
    EXPECT_NEAR(Looks[0][0].length, 2.0, 1e-9);
    EXPECT_EQ(Looks[0][1].cls, NK_SHELL_ID);
    EXPECT_NE(out.find("Zelko STL export not available yet.\n"), std::string::npos) << out;
    EXPECT_EQ(Looks[1].size(), 1u);
}

TEST(SolidScript, TrimOfABoxFaceAnsweredNoLeavesTheBox)
{
    static const Click top = {{1, 1.5, 4}, "Perspective"};
    const std::string out =
        Play(BoxSteps + std::vector<Step>{Answer("n"), T("kmtrim"), T("face"), C(&top), In(Look)});
    EXPECT_NE(out.find("*Cancel*"), std::string::npos) << out;
    bool asked = false;
    for (int i = 0; i < ZkAutoMessageBoxCount(); i++)
        asked = asked || strcmp(ZkAutoMessageBoxText(i),
                                "OK to extract this face from shell of 6 faces?") == 0;
    EXPECT_TRUE(asked);
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 1u);
    EXPECT_EQ(Looks[0][0].faces, 6);
    EXPECT_NEAR(Looks[0][0].volume, 24.0, 1e-9);
}

// The face is taken out of the box first; a trimming line that misses it
// leaves the extracted face, and one Undo brings the box back whole.
TEST(SolidScript, FailedTrimKeepsTheExtractedFace)
{
    Lines = {10, 10, 0, 12, 10, 0};
    static const Click top = {{1, 1.5, 4}, "Perspective"}, line = {{11, 10, 0}};
    const std::string out =
        Play(BoxSteps + std::vector<Step>{In(AddCurves), Answer("y"), T("kmtrim"), T("face"),
                                          C(&top), C(&line), T(""), In(Look), T("Undo"), In(Look)});
    EXPECT_NE(out.find("\nDebug Info: qzr_trim="), std::string::npos) << out;
    EXPECT_NE(out.find(" (gi_trim line 213)\n*Cancel*\n"), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 2u) << out;
    EXPECT_EQ(Count(Looks[0], NK_FACE_ID), 1) << out;
    ASSERT_EQ(Count(Looks[0], NK_SHELL_ID), 1) << out;
    for (const Seen& s : Looks[0]) {
        if (s.cls == NK_SHELL_ID) {
            EXPECT_EQ(s.faces, 5);
        }
    }
    ASSERT_EQ(Count(Looks[1], NK_SHELL_ID), 1);
    EXPECT_EQ(Count(Looks[1], NK_FACE_ID), 0);
    for (const Seen& s : Looks[1]) {
        if (s.cls == NK_SHELL_ID) {
            EXPECT_EQ(s.faces, 6);
        }
    }
}

TEST(SolidScript, SplitOfALineByACircle)
{
    Lines = {0, 0, 0, 10, 0, 0};
    Circle[0] = 5, Circle[1] = 0, Circle[2] = 0, Circle[3] = 3;
    static const Click circle = {{5, 3, 0}}, line = {{1, 0, 0}};
    const std::string out = Play({In(AddCurves), T("kmsplit"), C(&circle), T(""), C(&line),
                                  In(Look), T("Undo"), In(Look)});
    Circle[3] = 0;
    ASSERT_EQ(Looks.size(), 2u) << out;
    std::vector<double> lengths;
    int closed = 0;
    for (const Seen& s : Looks[0]) {
        if (s.cls != NK_CURVE_ID) continue;
        if (s.form == 1)
            closed++;
        else
            lengths.push_back(s.length);
    }
    std::sort(lengths.begin(), lengths.end());
    ASSERT_EQ(lengths.size(), 3u) << out;
    EXPECT_NEAR(lengths[0], 2, 1e-6);
    EXPECT_NEAR(lengths[1], 2, 1e-6);
    EXPECT_NEAR(lengths[2], 6, 1e-6);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Looks[1].size(), 2u);
}

TEST(SolidScript, JoinOfATriangleAndOfEndsApart)
{
    Lines = {0, 0, 0, 4, 0, 0, 4, 0, 0, 0, 3, 0, 0, 3, 0, 0, 0, 0};
    static const Click a = {{2, 0, 0}}, b = {{2, 1.5, 0}}, c = {{0, 1.5, 0}};
    std::string out = Play({In(AddCurves), T("kmjoin"), C(&a), C(&b), C(&c), In(Look), T("Undo"),
                            In(Look)});
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 1u) << out;
    EXPECT_EQ(Looks[0][0].form, 1);
    EXPECT_NEAR(Looks[0][0].length, 12.0, 1e-9);
    EXPECT_EQ(Looks[1].size(), 3u);

    Lines = {0, 0, 0, 4, 0, 0, 4.5, 0, 0, 8, 0, 0};
    static const Click d = {{6, 0, 0}};
    out = Play({In(AddCurves), Answer("y"), T("kmjoin"), C(&a), C(&d), T(""), In(Look), T("Undo"),
                In(Look)});
    EXPECT_NE(out.find("The distance between the closest ends is 0.5.\n"), std::string::npos)
        << out;
    ASSERT_GE(ZkAutoMessageBoxCount(), 1);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "Do you want to join these curves?");
    ASSERT_EQ(Looks.size(), 2u);
    ASSERT_EQ(Looks[0].size(), 1u) << out;
    EXPECT_EQ(Looks[0][0].form, 0);
    EXPECT_EQ(Looks[1].size(), 2u);
}

TEST(SolidScript, XtraTwoFacesThenCapTheOpening)
{
    // The top face (z = 4) and the face y = 0, picked with the level word.
    static const Click top = {{1, 1.5, 4}, "Perspective"}, front = {{1, 0, 2}, "Perspective"};
    std::string out = Play(BoxSteps + std::vector<Step>{T("kmxtra"), T("face"), C(&top), T("face"),
                                                        C(&front), T(""), In(Look), T("Undo"),
                                                        In(Look)});
    ASSERT_EQ(Looks.size(), 2u) << out;
    EXPECT_EQ(Count(Looks[0], NK_FACE_ID), 2) << out;
    ASSERT_EQ(Count(Looks[0], NK_SHELL_ID), 1) << out;
    for (const Seen& s : Looks[0])
        if (s.cls == NK_SHELL_ID) {
            EXPECT_EQ(s.faces, 4);
            EXPECT_EQ(s.outer, 0);
        }
    ASSERT_EQ(Looks[1].size(), 1u);
    EXPECT_EQ(Looks[1][0].faces, 6);

    // One face taken out and thrown away, then the opening capped.
    static const Click shell = {{0, 1.5, 2}};
    out = Play(BoxSteps + std::vector<Step>{T("kmxtra"), T("face"), C(&top), T("Delete"), T(""),
                                            In(Look), T("kmcap"), C(&shell), In(Look), T("Undo"),
                                            In(Look)});
    ASSERT_EQ(Looks.size(), 3u) << out;
    ASSERT_EQ(Looks[0].size(), 1u) << out;
    EXPECT_EQ(Looks[0][0].faces, 5);
    ASSERT_EQ(Looks[1].size(), 1u) << out;
    EXPECT_EQ(Looks[1][0].faces, 6);
    EXPECT_NE(Looks[1][0].outer, 0);
    EXPECT_NEAR(std::fabs(Looks[1][0].volume), 24.0, 1e-9);
    ASSERT_EQ(Looks[2].size(), 1u);
    EXPECT_EQ(Looks[2][0].faces, 5);
}

TEST(SolidScript, SrfmergeOfAbuttingSquares)
{
    Squares = {0, 1};
    static const Click a = {{0.5, 0, 0}}, b = {{1.5, 1, 0}};
    std::string out =
        Play({In(AddSquares), T("kmsrfmerge"), C(&a), C(&b), In(Look), T("Undo"), In(Look)});
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 1u) << out;
    EXPECT_EQ(Looks[0][0].cls, NK_FACE_ID);
    EXPECT_NEAR(Looks[0][0].area, 2.0, 1e-9);
    EXPECT_EQ(Looks[1].size(), 2u);

    // The second square stands up on the line x = 1: a crease.
    Squares = {0, -2};
    static const Click up = {{1, 0.5, 1}};
    out = Play({In(AddSquares), T("kmsrfmerge"), C(&a), C(&up), T(""), In(Look)});
    EXPECT_NE(out.find("The result of the merge operation contains a crease.\n"), std::string::npos)
        << out;
    Squares.clear();
}

TEST(SolidScript, XtndfStraightAndFlipTwice)
{
    Squares = {0};
    // The edge x = 1 of the square.
    static const Click edge = {{1, 0.5, 0}}, face = {{0.5, 0.5, 0}};
    std::string out = Play({In(AddSquares), In(Look), T("kmxtndf"), T("edge"), C(&edge),
                            T("STraight"), T("0.5"), In(Look), T("kmflip"), C(&face), In(Look),
                            T("kmflip"), C(&face), In(Look), T("Undo"), T("Undo"), T("Undo"),
                            In(Look)});
    ASSERT_EQ(Looks.size(), 5u) << out;
    for (const auto& l : Looks) ASSERT_EQ(l.size(), 1u) << out;
    EXPECT_NEAR(Looks[1][0].area, 1.5, 1e-9);
    EXPECT_NEAR(Looks[1][0].box[3], 1.5, 1e-9);
    EXPECT_NE(Looks[1][0].normal_z, 0.0);
    EXPECT_NEAR(Looks[2][0].normal_z, -Looks[1][0].normal_z, 1e-12);
    EXPECT_NEAR(Looks[3][0].normal_z, Looks[1][0].normal_z, 1e-12);
    EXPECT_NEAR(Looks[4][0].area, 1.0, 1e-9);
    Squares.clear();
}

TEST(SolidScript, ScaleMirrorsTheBoxAndKeepsItsVolumePositive)
{
    static const Click box = {{0, 1.5, 2}};
    const std::string out =
        Play(BoxSteps + std::vector<Step>{T("kmscale"), C(&box), T(""), T("0,0,0"), T("-1"),
                                          T("1"), T("1"), In(Look), T("Undo"), In(Look)});
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 1u) << out;
    const Seen& s = Looks[0][0];
    const double want[6] = {-2, 0, 0, 0, 3, 4};
    for (int k = 0; k < 6; k++) EXPECT_NEAR(s.box[k], want[k], 1e-9) << k;
    EXPECT_EQ(s.outer, 1);
    EXPECT_NEAR(s.volume, 24.0, 1e-9);
    ASSERT_EQ(Looks[1].size(), 1u);
    const double back[6] = {0, 0, 0, 2, 3, 4};
    for (int k = 0; k < 6; k++) EXPECT_NEAR(Looks[1][0].box[k], back[k], 1e-9) << k;
    EXPECT_NEAR(Looks[1][0].volume, 24.0, 1e-9);

    // A factor whose coordinates overflow replaces nothing; a zero factor
    // is refused by the prompt and asked again.
    const std::string big = Play(BoxSteps + std::vector<Step>{T("kmscale"), C(&box), T(""),
                                                              T("0,0,0"), T("0"), T("1e308"),
                                                              T("1e308"), T("1"), In(Look)});
    EXPECT_NE(big.find("Can't use a zero value here. Please choose another number.\n"),
              std::string::npos)
        << big;
    EXPECT_NE(big.find("*Cancel*"), std::string::npos) << big;
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 1u);
    for (int k = 0; k < 6; k++) EXPECT_NEAR(Looks[0][0].box[k], back[k], 1e-9) << k;
}

TEST(SolidScript, TrimOfALineAtATypedPoint)
{
    Lines = {0, 0, 0, 10, 0, 0};
    static const Click keep_side = {{8, 0, 0}}, at = {{6, 0, 0}};
    const std::string out = Play({In(AddCurves), T("kmtrim"), C(&keep_side), T("Point"), C(&at),
                                  In(Look), T("Undo"), In(Look)});
    ASSERT_EQ(Looks.size(), 2u) << out;
    // The piece at the pick (from the point to 10) goes; the made point
    // stays out. The click lands on the pixel nearest 6.
    ASSERT_EQ(Looks[0].size(), 1u) << out;
    EXPECT_EQ(Looks[0][0].cls, NK_CURVE_ID);
    EXPECT_NEAR(Looks[0][0].length, 6.0, 0.05);
    EXPECT_NEAR(Looks[0][0].box[3], Looks[0][0].length, 1e-9);
    EXPECT_NEAR(Looks[0][0].box[0], 0.0, 1e-12);
    ASSERT_EQ(Looks[1].size(), 1u);
    EXPECT_NEAR(Looks[1][0].length, 10.0, 1e-9);
}

TEST(SolidScript, EjoinSewsTwoSquaresAndEsplitSplitsABoxEdge)
{
    Squares = {0, 1};
    static const Click seam = {{1, 0.5, 0}};
    std::string out = Play({In(AddSquares), T("kmejoin"), FirstCandidate(), C(&seam),
                            FirstCandidate(), C(&seam), In(Look), T("Undo"), In(Look)});
    Squares.clear();
    EXPECT_NE(out.find("Edges successfully mated.\n"), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 1u) << out;
    EXPECT_EQ(Looks[0][0].cls, NK_SHELL_ID);
    EXPECT_EQ(Looks[0][0].faces, 2);
    EXPECT_EQ(Looks[1].size(), 2u);

    static const Click edge = {{1, 3, 4}, "Perspective"}, at = {{1.5, 3, 4}, "Perspective"};
    out = Play(BoxSteps + std::vector<Step>{In(Look), T("kmesplit"), FirstCandidate(), C(&edge),
                                            C(&at), In(Look), T("Undo"), In(Look)});
    ASSERT_EQ(Looks.size(), 3u) << out;
    for (const auto& l : Looks) ASSERT_EQ(l.size(), 1u) << out;
    EXPECT_EQ(Looks[1][0].edges, Looks[0][0].edges + 2) << out;
    EXPECT_NEAR(Looks[1][0].volume, 24.0, 1e-9);
    EXPECT_EQ(Looks[2][0].edges, Looks[0][0].edges);
}

// A naked edge of a free square split in two and merged again; two squares
// side by side joined into one shell.
TEST(SolidScript, EsplitEmergeAndJoinOfFaces)
{
    Squares = {0};
    static const Click lower = {{1, 0.25, 0}}, middle = {{1, 0.5, 0}};
    std::string out = Play({In(AddSquares), T("kmesplit"), C(&lower), C(&middle), In(Look),
                            T("kmemerge"), C(&lower), In(Look), T("Undo"), T("Undo"), In(Look)});
    ASSERT_EQ(Looks.size(), 3u) << out;
    for (const auto& l : Looks) ASSERT_EQ(l.size(), 1u) << out;
    EXPECT_EQ(Looks[0][0].edges, 5) << out;
    EXPECT_EQ(Looks[1][0].edges, 4) << out;
    EXPECT_NEAR(Looks[1][0].area, 1.0, 1e-9);
    EXPECT_EQ(Looks[2][0].edges, 4);

    Squares = {0, 1};
    static const Click a = {{0.5, 0, 0}}, b = {{1.5, 1, 0}};
    out = Play({In(AddSquares), T("kmjoin"), C(&a), C(&b), T(""), In(Look), T("Undo"), In(Look)});
    Squares.clear();
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 1u) << out;
    EXPECT_EQ(Looks[0][0].cls, NK_SHELL_ID);
    EXPECT_EQ(Looks[0][0].faces, 2);
    EXPECT_NEAR(Looks[0][0].area, 2.0, 1e-9);
    EXPECT_EQ(Looks[1].size(), 2u);
}

TEST(SolidScript, OffsetOfAFaceAndCapOfAWarpedOpening)
{
    Squares = {0};
    static const Click face = {{0.5, 0, 0}};
    std::string out = Play({In(AddSquares), T("kmoffset"), C(&face), T("1"), In(Look), T("Undo"),
                            In(Look)});
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 2u) << out;
    EXPECT_EQ(Looks[0][0].cls, NK_FACE_ID);
    EXPECT_NEAR(Looks[0][0].area, 1.0, 1e-6);
    EXPECT_NEAR(Looks[0][0].box[2], 1.0, 1e-6);
    EXPECT_NEAR(Looks[0][0].box[5], 1.0, 1e-6);
    EXPECT_EQ(Looks[1].size(), 1u);

    Warp = 1;
    out = Play({In(AddSquares), T("kmcap"), C(&face), In(Look)});
    Warp = 0;
    Squares.clear();
    EXPECT_NE(out.find("Could not find any planar holes to cap.\n*Cancel*\n"), std::string::npos)
        << out;
    ASSERT_EQ(Looks.size(), 1u);
    EXPECT_EQ(Looks[0].size(), 1u);
}

// The hole of a face removed, then its outer loop: the face grows to the
// square without the hole and then to its whole surface; two Undos bring
// the holed face back. The loops of a box are joined to their neighbours
// and cannot be picked.
TEST(SolidScript, UntrimAHoleThenTheOuterLoop)
{
    static const Click hole = {{1.0, 1.2, 0}}, outer = {{1.5, 1.0, 0}};
    std::string out = Play({In(AddHoledFace), In(Look), T("kmuntrim"), T("boundary"), C(&hole),
                            In(Look), T("kmuntrim"), T("boundary"), C(&outer), In(Look),
                            T("Undo"), T("Undo"), In(Look)});
    ASSERT_EQ(Looks.size(), 4u) << out;
    for (const auto& l : Looks) ASSERT_EQ(l.size(), 1u) << out;
    EXPECT_EQ(Looks[0][0].edges, 8);
    EXPECT_NEAR(Looks[0][0].area, 2.0 - 0.16, 1e-9);
    EXPECT_EQ(Looks[1][0].cls, NK_FACE_ID);
    EXPECT_EQ(Looks[1][0].edges, 4) << out;
    EXPECT_NEAR(Looks[1][0].area, 2.0, 1e-9) << out;
    EXPECT_EQ(Looks[2][0].edges, 4) << out;
    EXPECT_NEAR(Looks[2][0].area, 6.0, 1e-9) << out;
    EXPECT_EQ(Looks[3][0].edges, 8);
    EXPECT_NEAR(Looks[3][0].area, 2.0 - 0.16, 1e-9);
    EXPECT_EQ(out.find("*Cancel*"), std::string::npos) << out;

    static const Click top_edge = {{1, 0, 4}};
    out = Play(BoxSteps + std::vector<Step>{T("kmuntrim"), T("boundary"), C(&top_edge), T("!"),
                                            In(Look)});
    EXPECT_NE(out.find("*Cancel*"), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 1u);
    EXPECT_EQ(Looks[0][0].faces, 6);
    EXPECT_NEAR(Looks[0][0].volume, 24.0, 1e-9);
}

// "enaked" lights the four edges round the opening of a box without its
// top, "eshow" every edge of a closed box once, "ebroken" none of them but
// the one edge of a square that fails the kernel's check. The lights stay
// after each command.
TEST(SolidScript, EdgeHighlights)
{
    static const Click top = {{1, 1.5, 4}, "Perspective"}, side = {{0, 1.5, 2}};
    std::string out = Play(BoxSteps + std::vector<Step>{T("kmxtra"), T("face"), C(&top),
                                                        T("Delete"), T(""), T("kmenaked"),
                                                        C(&side), In(LookAtLit)});
    EXPECT_EQ(out.find("*Cancel*"), std::string::npos) << out;
    std::vector<double> lengths = Lighted.lengths;
    std::sort(lengths.begin(), lengths.end());
    ASSERT_EQ(lengths.size(), 4u) << out;
    const double rim[4] = {2, 2, 3, 3};
    for (int i = 0; i < 4; i++) EXPECT_NEAR(lengths[i], rim[i], 1e-9);
    for (double z : Lighted.zs) EXPECT_NEAR(z, 4, 1e-9);
    EXPECT_EQ(Lighted.others, 0);

    out = Play(BoxSteps + std::vector<Step>{T("kmeshow"), C(&side), In(LookAtLit)});
    lengths = Lighted.lengths;
    std::sort(lengths.begin(), lengths.end());
    ASSERT_EQ(lengths.size(), 12u) << out;
    const double all[3] = {2, 3, 4};
    for (int i = 0; i < 12; i++) EXPECT_NEAR(lengths[i], all[i / 4], 1e-9) << i;
    EXPECT_EQ(Lighted.others, 0);

    out = Play(BoxSteps + std::vector<Step>{T("kmebroken"), C(&side), In(LookAtLit)});
    EXPECT_TRUE(Lighted.lengths.empty()) << out;

    Squares = {0};
    static const Click square = {{0.5, 1, 0}};
    out = Play({In(AddSquares), In(SpoilAnEdge), T("kmebroken"), C(&square), In(LookAtLit)});
    Squares.clear();
    ASSERT_EQ(Lighted.lengths.size(), 1u) << out;
    EXPECT_NEAR(Lighted.lengths[0], 1.0, 1e-9);
}

// Curve offsets: a line by a distance toward a side point, a circle by a
// distance outward and inward and through a point with no distance.
TEST(SolidScript, OffsetsOfALineAndACircle)
{
    Lines = {0, 0, 0, 10, 0, 0};
    Circle[0] = 5, Circle[1] = 5, Circle[2] = 0, Circle[3] = 3;
    static const Click line = {{1, 0, 0}}, circle = {{5, 8, 0}};
    const std::string out =
        Play({In(AddCurves), T("kmoffset"), C(&line), T("1"), T("4,-2,0"), In(Look),
              T("kmoffset"), C(&circle), T("1"), T("5,10,0"), In(Look),
              T("kmoffset"), C(&circle), T(""), T("5,6,0"), In(Look),
              T("kmoffset"), C(&circle), T("0"), T("5,0,0"), In(Look),
              T("Undo"), T("Undo"), T("Undo"), T("Undo"), In(Look)});
    Circle[3] = 0;
    ASSERT_EQ(Looks.size(), 5u) << out;
    // The line 1 below the picked one.
    ASSERT_EQ(Looks[0].size(), 3u) << out;
    const Seen& low = Looks[0][0];
    EXPECT_EQ(low.form, 0);
    EXPECT_NEAR(low.length, 10, 1e-9);
    const double want[6] = {0, -1, 0, 10, -1, 0};
    for (int k = 0; k < 6; k++) EXPECT_NEAR(low.box[k], want[k], 1e-9) << k;
    // Circles about (5, 5, 0) of radius 4, 2 (Enter keeps the distance 1)
    // and, through (5, 0, 0) with the distance 0, 5.
    const double radii[3] = {4, 2, 5};
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(Looks[i + 1].size(), 4u + i) << out;
        const Seen& c = Looks[i + 1][0];
        EXPECT_EQ(c.form, 1) << i;
        EXPECT_NEAR(c.length, 2 * M_PI * radii[i], 1e-2 * radii[i]) << i;
        const double box[6] = {5 - radii[i], 5 - radii[i], 0, 5 + radii[i], 5 + radii[i], 0};
        for (int k = 0; k < 6; k++) EXPECT_NEAR(c.box[k], box[k], 1e-2) << i << " " << k;
    }
    EXPECT_EQ(Looks[4].size(), 2u);
}

// Shell offsets: the faces of a box move out by 1 and stay six faces (they
// no longer meet); two squares sewn into one shell move up together and are
// sewn again.
TEST(SolidScript, OffsetsOfShells)
{
    static const Click side = {{0, 1.5, 2}};
    std::string out = Play(BoxSteps + std::vector<Step>{T("kmoffset"), C(&side), T("1"),
                                                        In(Look), T("Undo"), In(Look)});
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 7u) << out;
    // Each face of [0,2] x [0,3] x [0,4] one further out along its normal.
    const double boxes[6][6] = {{0, 0, -1, 2, 3, -1}, {0, 0, 5, 2, 3, 5},  {0, -1, 0, 2, -1, 4},
                                {0, 4, 0, 2, 4, 4},   {-1, 0, 0, -1, 3, 4}, {3, 0, 0, 3, 3, 4}};
    int found = 0;
    for (int i = 0; i < 6; i++) {
        const Seen& f = Looks[0][i];
        EXPECT_EQ(f.cls, NK_FACE_ID) << i;
        for (const auto& b : boxes) {
            double d = 0;
            for (int k = 0; k < 6; k++) d = std::max(d, std::fabs(f.box[k] - b[k]));
            if (d > 1e-6) continue;
            found++;
            double area = 1;
            for (int k = 0; k < 3; k++)
                if (b[k + 3] > b[k]) area *= b[k + 3] - b[k];
            EXPECT_NEAR(f.area, area, 1e-9) << i;
        }
    }
    EXPECT_EQ(found, 6) << out;
    ASSERT_EQ(Looks[1].size(), 1u);

    Squares = {0, 1};
    static const Click a = {{0.5, 0, 0}}, seam = {{1, 0.5, 0}};
    out = Play({In(AddSquares), T("kmejoin"), FirstCandidate(), C(&seam), FirstCandidate(),
                C(&seam), T("kmoffset"), C(&a), T("0.5"), In(Look), T("Undo"), T("Undo"),
                In(Look)});
    Squares.clear();
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 2u) << out;
    const Seen& s = Looks[0][0];
    EXPECT_EQ(s.cls, NK_SHELL_ID);
    EXPECT_EQ(s.faces, 2);
    EXPECT_NEAR(s.area, 2.0, 1e-9);
    EXPECT_NEAR(std::fabs(s.box[2]), 0.5, 1e-9);
    EXPECT_NEAR(s.box[5], s.box[2], 1e-9);
    EXPECT_EQ(Looks[1].size(), 2u);
}

// Offsets of closed solids along their outward normals: the unit sphere
// by 0.5 is the closed sphere of radius 1.5 (its two faces keep their
// halves of the offset surface and are sewn into one closed shell again);
// the torus of radii 2 and 0.5 by 0.25 the torus of radii 2 and 0.75; the
// ellipsoid of semi-axes 2, 1 and 1.5 (free-form surfaces) by 0.25 one
// closed shell whose area and volume agree as a parallel body's must.
TEST(SolidScript, OffsetsOfClosedSolidsAreClosedShells)
{
    static const Click seam = {{M_SQRT1_2, -M_SQRT1_2, 0}}, tube = {{0, 2, 0.5}};
    const double pi2 = M_PI * M_PI;
    const struct {
        std::vector<Step> make;
        const Click* pick;
        const char* distance;
        double area, volume, reach[3];
    } cases[] = {
        {{T("Sphere"), T("0,0,0"), T("1")}, &seam, "0.5", 4 * M_PI * 2.25, 4.5 * M_PI,
         {1.5, 1.5, 1.5}},
        {{T("Torus"), T("0,0,0"), T("2"), T("0.5")}, &tube, "0.25", 4 * pi2 * 2 * 0.75,
         2 * pi2 * 2 * 0.75 * 0.75, {2.75, 2.75, 0.75}},
        {{T("Ellipsoid"), T("0,0,0"), T("2,0,0"), T("1"), T("1.5")}, &seam, "0.25", 0, 0,
         {2.25, 1.25, 1.75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make[0].line);
        const std::string out = Play(c.make + std::vector<Step>{T("kmoffset"), C(c.pick),
                                                                 T(c.distance), In(Look)});
        ASSERT_EQ(Looks.size(), 1u) << out;
        ASSERT_EQ(Looks[0].size(), 2u) << out;
        // A solid of one face (the torus) gives one face.
        const Seen& s = Looks[0][0];
        const Seen& solid = Looks[0][1];
        ASSERT_EQ(s.cls, solid.cls) << out;
        if (s.cls == NK_SHELL_ID) {
            EXPECT_NE(s.outer, 0);
        }
        if (c.area > 0) {
            EXPECT_NEAR(s.area, c.area, 1e-6);
            if (s.cls == NK_SHELL_ID) {
                EXPECT_NEAR(s.volume, c.volume, 1e-6);
            }
        } else {
            // The free-form offset surface is fitted to the distance
            // tolerance 0.01; the parallel body of a convex solid at
            // distance d has area A + 2 M d + 4 pi d^2 and volume
            // V + A d + M d^2 + 4/3 pi d^3 (M its integrated mean
            // curvature), so the two measures must agree through M.
            const double d = 0.25;
            const double M = (s.area - solid.area - 4 * M_PI * d * d) / (2 * d);
            const double want = solid.volume + solid.area * d + M * d * d + 4 * M_PI * d * d * d / 3;
            EXPECT_NEAR(s.volume, want, 2e-3 * want);
            EXPECT_GT(M, 0);
        }
        for (int k = 0; k < 3; k++) {
            EXPECT_LE(s.box[k], -c.reach[k] + 1e-9) << k;
            EXPECT_GE(s.box[k + 3], c.reach[k] - 1e-9) << k;
        }
    }
}

// Edges 0.3 apart do not join at the starting tolerance: Yes offers 1.1
// times the distance, which joins them (Undo parts them again); No, or a
// cancelled tolerance, leaves both squares as they were.
TEST(SolidScript, EjoinAcrossAGap)
{
    Squares = {0, 1.3};
    static const Click e1 = {{1, 0.5, 0}}, e2 = {{1.3, 0.5, 0}};
    std::string out = Play({In(AddSquares), Answer("Yes"), T("kmejoin"), C(&e1), C(&e2), T(""),
                            In(Look), T("Undo"), In(Look)});
    EXPECT_NE(out.find("The current join tolerance is 1e-06.\n"
                       "The distance between these edges is at least 0.3.\n"
                       "New join tolerance <0.33>: \n"
                       "The current join tolerance is 0.33.\n"
                       "Edges successfully mated.\n"),
              std::string::npos)
        << out;
    ASSERT_GE(ZkAutoMessageBoxCount(), 1);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "Do you want to increase the tolerance and try again?");
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[0].size(), 1u) << out;
    EXPECT_EQ(Looks[0][0].cls, NK_SHELL_ID);
    EXPECT_EQ(Looks[0][0].faces, 2);
    EXPECT_EQ(Looks[1].size(), 2u);

    for (const std::vector<Step>& refusal :
         {std::vector<Step>{Answer("No"), T("kmejoin"), C(&e1), C(&e2)},
          std::vector<Step>{Answer("Yes"), T("kmejoin"), C(&e1), C(&e2), T("!")}}) {
        out = Play(std::vector<Step>{In(AddSquares)} + refusal + std::vector<Step>{In(Look)});
        EXPECT_NE(out.find("The distance between these edges is at least 0.3.\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("*Cancel*"), std::string::npos) << out;
        EXPECT_EQ(out.find("mated"), std::string::npos) << out;
        ASSERT_EQ(Looks.size(), 1u);
        ASSERT_EQ(Looks[0].size(), 2u) << out;
        for (const Seen& sq : Looks[0]) EXPECT_EQ(sq.cls, NK_FACE_ID);
    }
    Squares.clear();
}

// The edge x = 1 of a square split twice: its middle piece has a smooth
// naked neighbour at each end, and the neighbour chooser of this program
// chooses none, so "emerge" cancels and the face keeps its six edges.
TEST(SolidScript, EmergeBetweenTwoSmoothNeighboursCancels)
{
    Squares = {0};
    static const Click low = {{1, 0.2, 0}}, third = {{1, 1.0 / 3, 0}}, high = {{1, 0.8, 0}},
                       two_thirds = {{1, 2.0 / 3, 0}}, middle = {{1, 0.5, 0}};
    const std::string out = Play({In(AddSquares), T("kmesplit"), C(&low), C(&third), T("kmesplit"),
                                  C(&high), C(&two_thirds), In(Look), T("kmemerge"), C(&middle),
                                  In(Look)});
    Squares.clear();
    EXPECT_NE(out.find("Choose the neighboring edge to merge.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("*Cancel*"), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 2u) << out;
    ASSERT_EQ(Looks[1].size(), 1u) << out;
    EXPECT_EQ(Looks[0][0].edges, 6) << out;
    EXPECT_EQ(Looks[1][0].edges, 6) << out;
}

// Refusals that change nothing: squares apart have no common side; the
// edge of a holed face or of a box face cannot be extended (each asks again).
TEST(SolidScript, SrfmergeAndXtndfRefusals)
{
    Squares = {0, 2};
    static const Click a = {{0.5, 0, 0}}, b = {{2.5, 1, 0}};
    std::string out = Play({In(AddSquares), T("kmsrfmerge"), C(&a), C(&b), In(Look)});
    Squares.clear();
    EXPECT_NE(out.find("These surfaces do not have a common side.\n"), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 1u);
    EXPECT_EQ(Looks[0].size(), 2u);

    static const Click hole = {{1.0, 1.2, 0}}, box_edge = {{1, 3, 4}, "Perspective"};
    out = Play(BoxSteps + std::vector<Step>{In(AddHoledFace), T("kmxtndf"), C(&hole),
                                            FirstCandidate(), C(&box_edge), T("!"), In(Look)});
    EXPECT_NE(out.find("The edge's surface is trimmed.  Before this surface can be extended, you "
                       "need to use \"untrim\" to remove the boundaries.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("The edge's surface belongs to a shell.  Before this surface can be "
                       "extended, you need to use \"fextract\" to extract it from its shell.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("*Cancel*"), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 1u);
    ASSERT_EQ(Looks[0].size(), 2u);
    EXPECT_NEAR(Looks[0][0].area, 2.0 - 0.16, 1e-9);
    EXPECT_NEAR(Looks[0][1].volume, 24.0, 1e-9);
}

// An open face holds no volume: "volume" refuses it and asks again (an open
// shell cannot be picked at all); a cancel then adds nothing.
TEST(SolidScript, VolumeOfAnOpenFaceIsRefused)
{
    Squares = {0};
    static const Click square = {{0.5, 0, 0}};
    const std::string out =
        Play({In(AddSquares), T("volume"), C(&square), T("!"), In(Look)});
    Squares.clear();
    EXPECT_NE(out.find("Object is not closed, so it does not contain a \"volume\".\n"
                       "Choose an object (Nocentroid Tolerance): "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("*Cancel*"), std::string::npos) << out;
    EXPECT_EQ(out.find("Volume:"), std::string::npos) << out;
    ASSERT_EQ(Looks.size(), 1u);
    EXPECT_EQ(Looks[0].size(), 1u);
}

}  // namespace solid_script_test
