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
#include <cstdlib>
#include <cstring>
#include <deque>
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
using zktest::Top;
using zktest::Answer;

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

namespace {

// What the fillets on a spline prism of height 2 with radius 0.2 show: the
// worst distance of a rail point from the prism's side surface or its caps,
// and for the fillet along the seam (the one running the prism's height):
// the worst disagreement of the ball centres found from the two rails of a
// section (each rail point moved 0.2 into the solid along the side
// surface's normal), the worst |y| of those centres (the profiles are
// symmetric about y = 0, the seam lies on it), and its height.
struct PrismFillets {
    int fillets = 0;
    double rail_miss = 1e9;
    double centre_gap = 1e9, centre_y = 1e9, seam_height = 0;
};
PrismFillets Prism;

// The nearest point of srf to P and the unit normal there; false when P
// cannot be placed on it.
bool FootAndNormal(NK_SURFACE* srf, const double* P, double* S, double* N)
{
    double uv[2];
    return nk_srf_pt_param(srf, P, 0, uv) >= 0 && nk_eval2_0(uv[0], uv[1], srf, S) >= 0 &&
           nk_eval2_nrm(uv[0], uv[1], srf, 1, N) >= 0;
}

// The radius the prism's edges are filleted with.
double PrismRadius = 0.2;

void MeasurePrismFillets(void*)
{
    Prism = PrismFillets{};
    DocumentModified = 0;
    NK_SURFACE* side = nullptr;
    std::vector<NK_FACE*> fillets;
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (nk_ob_rec(ob) == NK_SHELL_ID) {
            NK_FACE* f = ((NK_SHELL*)ob)->face0;
            do {
                const int kind = nk_srf_ana_kind(f->srf);
                if (kind != 1 && kind != 21) side = f->srf;
                f = f->next;
            } while (f != ((NK_SHELL*)ob)->face0);
            break;
        }
        if (nk_ob_rec(ob) == NK_FACE_ID) fillets.push_back((NK_FACE*)ob);
    }
    if (!side || fillets.empty()) return;
    Prism.fillets = (int)fillets.size();
    double rail_miss = 0, gap = 0, cy = 0;
    for (NK_FACE* f : fillets) {
        double u[2], v[2], lo = 1e9, hi = -1e9;
        nk_srf_domain(f->srf, u, v);
        bool seam = true;
        double centres[2][11][3];
        for (int i = 0; i <= 10; i++)
            for (int k = 0; k < 2; k++) {
                double P[3], S[3], N[3];
                if (nk_eval2_0(u[0] + (u[1] - u[0]) * i / 10, v[k], f->srf, P) < 0 ||
                    !FootAndNormal(side, P, S, N))
                    return;
                const double miss = std::min({nk_v_dist(P, S, 3), std::fabs(P[2]),
                                              std::fabs(P[2] - 2)});
                rail_miss = std::max(rail_miss, miss);
                lo = std::min(lo, P[2]);
                hi = std::max(hi, P[2]);
                // Off the caps, so on the side surface: the centre candidate
                // on the side of the normal that points into the prism (the
                // profiles are star-shaped about the origin).
                const double in = N[0] * P[0] + N[1] * P[1] > 0 ? -PrismRadius : PrismRadius;
                for (int c = 0; c < 3; c++) centres[k][i][c] = P[c] + in * N[c];
                if (miss > 0.05) seam = false;
            }
        if (!seam || hi - lo < 1.5) continue;
        Prism.seam_height = hi - lo;
        for (int i = 0; i <= 10; i++) {
            gap = std::max(gap, nk_v_dist(centres[0][i], centres[1][i], 3));
            cy = std::max({cy, std::fabs(centres[0][i][1]), std::fabs(centres[1][i][1])});
        }
    }
    Prism.rail_miss = rail_miss;
    if (Prism.seam_height > 0) {
        Prism.centre_gap = gap;
        Prism.centre_y = cy;
    }
}

// The typed points' lines, kept for the steps that point at them.
std::deque<std::string> PointLines;
const char* PointLine(const std::vector<double>& p)
{
    PointLines.push_back(std::to_string(p[0]) + "," + std::to_string(p[1]) + ",0");
    return PointLines.back().c_str();
}

std::vector<Step> PrismSteps(const std::vector<std::vector<double>>& pts, bool close, const char* radius)
{
    PrismRadius = std::atof(radius);
    std::vector<Step> steps = {T("Curve")};
    for (const auto& p : pts) steps.push_back(T(PointLine(p)));
    steps.push_back(T(close ? "Close" : PointLine(pts[0])));
    const std::vector<Step> rest = {T("kmsxtrd"), Top(pts[0][0], pts[0][1]), T("2"), Answer("N"),
                                    T("kmflte"), T("shell"), Top(0, 0, 2), T(radius),
                                    In(MeasurePrismFillets)};
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

}  // namespace

// Every edge of a prism on a spline profile is filleted: the two cap loops
// and, where the typed curve closes on its first point with a corner, the
// seam where the side face meets itself. That seam once sent the spine's
// search into endless subdivision (the side face's offset against itself);
// it is filleted from two pieces of the face on either side of the seam.
// The star's tips turn on a radius of about 0.08: a ball of radius 0.2
// cannot roll round them along the caps (its centre's path turns back on
// itself there), so those two edges are refused and only its seam is
// filleted; at radius 0.05 every edge is.
TEST(FilletScript, EveryEdgeOfASplinePrism)
{
    std::vector<std::vector<double>> star, wavy, flat;
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < 10; k++) {
        const double r = k % 2 ? 0.8 : 2, a = pi * k / 5;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    for (int k = 0; k < 8; k++) {
        const double r = k % 2 ? 1.6 : 2, a = pi * k / 4;
        wavy.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // Four collinear control points a side make straight sides.
    for (int side = 0; side < 4; side++)
        for (double s : {-1.5, -0.5, 0.5, 1.5}) {
            const double c = std::cos(pi * side / 2), n = std::sin(pi * side / 2);
            flat.push_back({2 * c - s * n, 2 * n + s * c});
        }
    const struct {
        const char* name;
        std::vector<std::vector<double>> pts;
        bool close;  // "Close" makes the curve smooth all round: no seam edge
        const char* radius;
        const char* done;  // each edge in turn: d filleted, u unable
    } cases[] = {
        {"four points", {{2, 0}, {0, 1}, {-2, 0}, {0, -1}}, false, "0.2", "ddd"},
        {"star", star, false, "0.05", "ddd"},
        {"star, a radius over its tips'", star, false, "0.2", "uud"},
        {"wavy", wavy, true, "0.2", "dd"},
        {"flat sides", flat, true, "0.2", "dd"},
    };
    for (const auto& c : cases) {
        const std::string out = Play(PrismSteps(c.pts, c.close, c.radius));
        const int edges = (int)std::strlen(c.done);
        std::string expected;
        for (int i = 1; i <= edges; i++)
            expected += "Filleting edge " + std::to_string(i) + " ...\n" +
                        (c.done[i - 1] == 'd' ? "  done.\n" : "  unable to create fillet.\n");
        EXPECT_NE(out.find(expected), std::string::npos) << c.name << "\n" << out;
        EXPECT_EQ(out.find("Filleting edge " + std::to_string(edges + 1)), std::string::npos) << c.name;
        EXPECT_EQ(Prism.fillets, (int)std::count(c.done, c.done + edges, 'd')) << c.name << "\n" << out;
        // The rails lie on the prism within the fitting tolerance.
        EXPECT_LT(Prism.rail_miss, 0.01) << c.name;
        if (edges == 3) {
            // The seam's fillet runs the prism's height, and its sections
            // are those of one ball touching both sides of the seam.
            EXPECT_NEAR(Prism.seam_height, 2.0, 0.01) << c.name;
            EXPECT_LT(Prism.centre_gap, 0.02) << c.name;
            EXPECT_LT(Prism.centre_y, 0.01) << c.name;
        }
    }
}

}  // namespace fillet_script_test
