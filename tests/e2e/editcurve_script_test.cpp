// The curve and surface editing commands run as a user types and clicks
// them in the Top viewport of the headless program: Trim, Extend, Fillet,
// Chamfer and Split, with the geometry they leave read back in-process and
// "Undo" giving back the scene.
#include "app/app.h"
#include "commands/commands.h"
#include "display/display.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/system.h"
#include "platform/win.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"
#include "support/script.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace editcurve_script_test {

namespace {

using zktest::In;
using zktest::Step;
using zktest::T;
using zktest::Top;

// The scene set up before the script: straight lines (six doubles each)
// and whatever Extra adds after them.
std::vector<double> Lines;
void (*Extra)(void) = nullptr;
void AddScene(void*)
{
    for (size_t i = 0; i + 6 <= Lines.size(); i += 6)
        AddToScene(nk_crv_line(&Lines[i], &Lines[i + 3], 3));
    if (Extra) Extra();
    RegenAllViewports();
}

// What the scene holds after the script, oldest first.
struct Item {
    int kind;          // kernel class id
    double length;     // curves: arc length
    double start[3];   // curves: the end points
    double end[3];
    double domain[2];  // curves
    int closed;
    void* copy;        // a copy of the kernel object, freed with the scene
};
std::vector<Item> Scene;
// The newest Point object's record, copied, or null.
PointObject PointCopy;
const PointObject* FirstHeaderPoint = nullptr;

void FreeScene()
{
    for (Item& it : Scene) nk_free(&it.copy);
    Scene.clear();
}

void ReadScene(void*)
{
    FreeScene();
    FirstHeaderPoint = nullptr;
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!FirstHeaderPoint && h->class_index == FindClassByName("Point")) {
            PointCopy = *(const PointObject*)h;
            FirstHeaderPoint = &PointCopy;
        }
        Item it = {};
        void* ob = GetHeaderNkObject(h);
        it.kind = ob ? nk_ob_rec(ob) : -1;
        if (it.kind == NK_CURVE_ID) {
            it.length = NkCurveLength(ob);
            nk_domain(ob, it.domain);
            nk_eval1_0(it.domain[0], ob, it.start);
            nk_eval1_0(it.domain[1], ob, it.end);
            it.closed = IsNkCurveClosed(ob);
        }
        it.copy = ob ? nk_copy(ob) : nullptr;
        Scene.insert(Scene.begin(), it);
    }
    DocumentModified = 0;
}

// Each test reads the scene's copies after the run; they go with the test.
class EditCurveScript : public ::testing::Test {
protected:
    void TearDown() override { FreeScene(); }
};

// Runs the script after the scene is set up; the console from the command
// on is returned and the scene read into Scene.
std::string RunScript(const std::vector<Step>& steps)
{
    const std::string out =
        zktest::PlayScript(std::vector<Step>{In(AddScene)} + steps + std::vector<Step>{In(ReadScene)});
    const char* first = steps.empty() || !steps[0].line ? "" : steps[0].line;
    const size_t at = out.find(std::string("Command: ") + first);
    return at == std::string::npos ? out : out.substr(at);
}

// 1 when the scene has a curve from a to b (either way) within tol.
bool HasCurve(const double* a, const double* b, double tol = 1e-9)
{
    for (const Item& it : Scene) {
        if (it.kind != NK_CURVE_ID) continue;
        if ((PointDistance(it.start, a) < tol && PointDistance(it.end, b) < tol) ||
            (PointDistance(it.start, b) < tol && PointDistance(it.end, a) < tol))
            return true;
    }
    return false;
}

int CountKind(int kind)
{
    return (int)std::count_if(Scene.begin(), Scene.end(),
                              [kind](const Item& it) { return it.kind == kind; });
}

// A circle of radius r about c in the xy plane through c + (r, 0, 0),
// c + (0, r, 0) and c - (r, 0, 0), starting at the first.
void* NewCircle(const double* c, double r)
{
    const double a[3] = {c[0] + r, c[1], c[2]}, b[3] = {c[0], c[1] + r, c[2]},
                 d[3] = {c[0] - r, c[1], c[2]};
    int code = 0;
    return nk_crv_cir_3pt(a, b, d, 3, &code);
}

}  // namespace

// ---- Trim -------------------------------------------------------------------------------------

TEST_F(EditCurveScript, TrimLineBetweenAndBeforeTwoCutters)
{
    Lines = {0, 0, 0, 10, 0, 0, 3, -2, 0, 3, 2, 0, 7, -2, 0, 7, 2, 0};
    const std::string out = RunScript({T("Trim"), Top(3, 1.5), Top(7, 1.5), T(""),
                                 Top(5, 0), T("")});
    EXPECT_NE(out.find("Choose cutting edge(s): "), std::string::npos) << out;
    EXPECT_NE(out.find("Choose object to trim: "), std::string::npos) << out;
    const double o[3] = {0, 0, 0}, a[3] = {3, 0, 0}, b[3] = {7, 0, 0}, e[3] = {10, 0, 0};
    EXPECT_EQ(CountKind(NK_CURVE_ID), 4);
    EXPECT_TRUE(HasCurve(o, a)) << out;
    EXPECT_TRUE(HasCurve(b, e)) << out;

    RunScript({T("Trim"), Top(3, 1.5), Top(7, 1.5), T(""), Top(1, 0), T("")});
    EXPECT_EQ(CountKind(NK_CURVE_ID), 3);
    EXPECT_TRUE(HasCurve(a, e));

    // Undo gives back the whole line.
    RunScript({T("Trim"), Top(3, 1.5), Top(7, 1.5), T(""), Top(1, 0), T(""),
         T("Undo")});
    EXPECT_EQ(CountKind(NK_CURVE_ID), 3);
    EXPECT_TRUE(HasCurve(o, e));
}

void AddCircleRadius2()
{
    const double c[3] = {0, 0, 0};
    AddToScene(NewCircle(c, 2));
}

TEST_F(EditCurveScript, TrimCircleKeepsOneArc)
{
    // Cut by a diameter: the lower half picked away, the upper half stays.
    Lines = {-3, 0, 0, 3, 0, 0};
    Extra = AddCircleRadius2;
    RunScript({T("Trim"), Top(-2.5, 0), T(""), Top(0, -2), T("")});
    ASSERT_EQ(CountKind(NK_CURVE_ID), 2);
    const Item& arc = Scene.back();
    EXPECT_NEAR(arc.length, 2 * M_PI, 1e-6);
    EXPECT_FALSE(arc.closed);
    EXPECT_NEAR(arc.start[1] + arc.end[1], 0, 1e-9);
    double mid[3];
    nk_eval1_0((arc.domain[0] + arc.domain[1]) / 2, arc.copy, mid);
    EXPECT_NEAR(mid[1], 2, 1e-6);

    // Cut by the vertical diameter and picked on the left: the right half,
    // holding the circle's start, is one curve starting at 0.
    Lines = {0, -3, 0, 0, 3, 0};
    const std::string out = RunScript({T("Trim"), Top(0, 2.5), T(""), Top(-2, 0), T("")});
    Extra = nullptr;
    ASSERT_EQ(CountKind(NK_CURVE_ID), 2);
    const Item& half = Scene.back();
    EXPECT_NEAR(half.length, 2 * M_PI, 1e-6);
    EXPECT_EQ(half.domain[0], 0) << out;
    const double start[3] = {2, 0, 0};
    double t = 0, right[3];
    nk_crv_pt_param(half.copy, start, 0, &t);
    nk_eval1_0(t, half.copy, right);
    EXPECT_NEAR(PointDistance(right, start), 0, 1e-6);
}

// ---- Extend -----------------------------------------------------------------------------------

TEST_F(EditCurveScript, ExtendByATypedLength)
{
    Lines = {0, 0, 0, 4, 0, 0};
    const std::string out = RunScript({T("Extend"), T("-5"), Top(3.9, 0), T("")});
    EXPECT_NE(out.find("Choose boundary edges: -5\n"), std::string::npos) << out;
    ASSERT_EQ(CountKind(NK_CURVE_ID), 1);
    const double o[3] = {0, 0, 0}, e[3] = {9, 0, 0};
    EXPECT_TRUE(HasCurve(o, e)) << out;
    EXPECT_NEAR(Scene[0].length, 9, 1e-9);
}

TEST_F(EditCurveScript, ExtendToABoundaryAndShapeWords)
{
    Lines = {0, 0, 0, 4, 0, 0, 6, -2, 0, 6, 2, 0};
    std::string out = RunScript({T("Extend"), Top(6, 1.5), T(""), T("a"), T("l"),
                           Top(3.9, 0), T("")});
    EXPECT_NE(out.find("Choose object to extend (Type=Arc): l\n"), std::string::npos) << out;
    const double o[3] = {0, 0, 0}, e[3] = {6, 0, 0};
    EXPECT_TRUE(HasCurve(o, e)) << out;

    Lines = {};
    Extra = AddCircleRadius2;
    out = RunScript({T("Extend"), T(""), Top(2, 0), T("")});
    Extra = nullptr;
    EXPECT_NE(out.find("Can't extend closed curves.\n"), std::string::npos) << out;
}


// ---- Fillet and Chamfer --------------------------------------------------------------------

TEST_F(EditCurveScript, FilletWithARadiusJoined)
{
    FilletRadius = 0;
    FilletJoin = 0;
    Lines = {0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 10, 0};
    const std::string out =
        RunScript({T("Fillet"), T("r"), T("2"), T("j"), Top(5, 0), Top(0, 5)});
    EXPECT_NE(out.find("Choose First Curve (Radius=0 Join=no): r\nRadius<0> : 2\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Choose First Curve (Radius=2 Join=yes): "), std::string::npos) << out;
    ASSERT_EQ(Scene.size(), 1u) << out;
    EXPECT_NEAR(Scene[0].length, 16 + M_PI, 1e-6);
    const double through[3][3] = {{2, 0, 0}, {0, 2, 0}, {10, 0, 0}};
    for (const double* P : through) {
        double t = 0, Q[3];
        ASSERT_EQ(nk_crv_pt_param(Scene[0].copy, P, 0, &t), 0);
        nk_eval1_0(t, Scene[0].copy, Q);
        EXPECT_LT(PointDistance(P, Q), 1e-9);
    }
    // The arc's middle lies on the circle of radius 2 about (2, 2).
    double mid[3] = {2 - std::sqrt(2.0), 2 - std::sqrt(2.0), 0}, t = 0, Q[3];
    nk_crv_pt_param(Scene[0].copy, mid, 0, &t);
    nk_eval1_0(t, Scene[0].copy, Q);
    EXPECT_LT(PointDistance(mid, Q), 1e-6);
}

TEST_F(EditCurveScript, FilletRadiusZeroMeetsInACorner)
{
    FilletRadius = 2;
    FilletJoin = 1;
    Lines = {1, 0, 0, 10, 0, 0, 0, 1, 0, 0, 10, 0};
    RunScript({T("Fillet"), T("0"), Top(5, 0), Top(0, 5)});
    ASSERT_EQ(Scene.size(), 1u);
    EXPECT_NEAR(Scene[0].length, 20, 1e-9);
    const double o[3] = {0, 0, 0};
    double t = 0, Q[3];
    nk_crv_pt_param(Scene[0].copy, o, 0, &t);
    nk_eval1_0(t, Scene[0].copy, Q);
    EXPECT_LT(PointDistance(o, Q), 1e-9);

    // Join off: the two cut lines stay apart.
    FilletJoin = 0;
    RunScript({T("Fillet"), Top(5, 0), Top(0, 5)});
    const double x[3] = {10, 0, 0}, y[3] = {0, 10, 0};
    EXPECT_EQ(Scene.size(), 2u);
    EXPECT_TRUE(HasCurve(o, x));
    EXPECT_TRUE(HasCurve(o, y));
}

TEST_F(EditCurveScript, FilletRefusesCurvesOutOfOnePlane)
{
    FilletRadius = 1;
    Lines = {0, 0, 0, 10, 0, 0, 0, 1, 1, 0, 10, 5};
    const std::string out = RunScript({T("Fillet"), Top(5, 0), Top(0, 5, 3)});
    EXPECT_NE(out.find("Can't fillet: curves are not coplanar.\n"), std::string::npos) << out;
    EXPECT_EQ(Scene.size(), 2u);
}

TEST_F(EditCurveScript, ChamferByTwoDistances)
{
    ChamferDistance1 = ChamferDistance2 = 1;
    Lines = {0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 10, 0};
    const std::string out =
        RunScript({T("Chamfer"), T("d"), T("1"), T("2"), Top(5, 0), Top(0, 5)});
    EXPECT_NE(out.find("First chamfer distance<1> : 1\nSecond chamfer distance<1> : 2\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(Scene.size(), 3u) << out;
    const double a[3] = {1, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 2, 0}, d[3] = {0, 10, 0};
    EXPECT_TRUE(HasCurve(a, b));
    EXPECT_TRUE(HasCurve(c, d));
    EXPECT_TRUE(HasCurve(a, c));
    EXPECT_NEAR(Scene.back().length, 2.23606797749979, 1e-9);
}

void AddTwoCircles()
{
    const double c1[3] = {0, 0, 0}, c2[3] = {3, 0, 0};
    AddToScene(NewCircle(c1, 2));
    AddToScene(NewCircle(c2, 2));
}

TEST_F(EditCurveScript, ChamferRefusesTwoClosedCurves)
{
    Lines = {};
    Extra = AddTwoCircles;
    const std::string out = RunScript({T("Chamfer"), Top(-2, 0), Top(5, 0)});
    Extra = nullptr;
    EXPECT_NE(out.find("Can't do any chamfering between 2 closed curves.\n"), std::string::npos)
        << out;
    EXPECT_EQ(Scene.size(), 2u);
}

// ---- Split ------------------------------------------------------------------------------------

void AddCircleAbout5()
{
    const double c[3] = {5, 0, 0};
    AddToScene(NewCircle(c, 3));
}

TEST_F(EditCurveScript, SplitLineByCircle)
{
    Lines = {0, 0, 0, 10, 0, 0};
    Extra = AddCircleAbout5;
    RunScript({T("Split"), Top(1, 0), Top(5, 3), T("")});
    Extra = nullptr;
    std::vector<double> lengths;
    for (const Item& it : Scene)
        if (it.kind == NK_CURVE_ID && !it.closed) lengths.push_back(it.length);
    std::sort(lengths.begin(), lengths.end());
    ASSERT_EQ(lengths.size(), 3u);
    EXPECT_NEAR(lengths[0], 2, 1e-9);
    EXPECT_NEAR(lengths[1], 2, 1e-9);
    EXPECT_NEAR(lengths[2], 6, 1e-9);
}

// ---- construction commands ----------------------------------------------------------------

TEST_F(EditCurveScript, OffsetLineByADistanceTowardASide)
{
    OffsetDistanceMode = 0;
    Lines = {0, 0, 0, 10, 0, 0};
    const std::string out = RunScript({T("Offset"), T("2"), Top(5, 0), Top(4, -3), T("")});
    EXPECT_NE(out.find("Offset distance or Through <Through>: 2\n"), std::string::npos) << out;
    ASSERT_EQ(Scene.size(), 2u) << out;
    const double a[3] = {0, -2, 0}, b[3] = {10, -2, 0};
    EXPECT_TRUE(HasCurve(a, b)) << out;
}

TEST_F(EditCurveScript, CircleTangentToTwoAxisLines)
{
    Lines = {0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 10, 0};
    const std::string out = RunScript({T("CircleTTR"), Top(5, 0), Top(0, 5), T("1")});
    ASSERT_EQ(Scene.size(), 3u) << out;
    const Item& c = Scene.back();
    EXPECT_TRUE(c.closed);
    EXPECT_NEAR(c.length, 2 * M_PI, 1e-6);
    // Every point of it lies at distance 1 from (1, 1).
    for (int i = 0; i < 8; i++) {
        double P[3];
        nk_eval1_0(c.domain[0] + (c.domain[1] - c.domain[0]) * i / 8, c.copy, P);
        EXPECT_NEAR(std::hypot(P[0] - 1, P[1] - 1), 1, 1e-9);
        EXPECT_NEAR(P[2], 0, 1e-12);
    }
}

// The area of the scene's newest face, or of all faces of its newest shell.
double NewestArea()
{
    if (Scene.empty()) return -1;
    void* ob = Scene.back().copy;
    double area = 0, err = 0;
    if (nk_ob_rec(ob) == NK_FACE_ID && GI_FaceArea((NK_FACE*)ob, 1e-9, 1e-9, &area, &err) == 0)
        return area;
    if (nk_ob_rec(ob) == NK_SHELL_ID && GI_ShellArea((NK_SHELL*)ob, 1e-9, 1e-9, &area, &err) == 0)
        return area;
    return -1;
}

TEST_F(EditCurveScript, SrfPointsMakesATriangle)
{
    Lines = {};
    const std::string out = RunScript({T("SrfPoints"), T("0,0,0"), T("1,0,0"), T("0,1,0"), T("")});
    ASSERT_EQ(Scene.size(), 1u) << out;
    EXPECT_EQ(Scene[0].kind, NK_FACE_ID);
    EXPECT_NEAR(NewestArea(), 0.5, 1e-9);
}

void AddUnitCircle()
{
    const double c[3] = {0, 0, 0};
    AddToScene(NewCircle(c, 1));
}

void AddClockwiseUnitCircle()
{
    const double c[3] = {0, 0, 0};
    void* circle = NewCircle(c, 1);
    nk_crv_flip((NK_CURVE*)circle);
    AddToScene(circle);
}

// The radial component of the unit normal of the scene's newest face at
// the middle of its domain: +1 outward, -1 inward on a cylinder about z.
double NewestRadialNormal()
{
    void* ob = Scene.back().copy;
    if (nk_ob_rec(ob) != NK_FACE_ID) return 0;
    NK_FACE* f = (NK_FACE*)ob;
    double dom[4] = {0, 0, 0, 0}, P[3], N[3];
    nk_domain(f->srf, dom);
    if (nk_eval2_nrm_p((dom[0] + dom[1]) / 2, (dom[2] + dom[3]) / 2, f->srf, 0, P, N) < 0) return 0;
    if (f->flipnorm) ScaleVector(N, -1);
    return N[0] * P[0] + N[1] * P[1];
}

TEST_F(EditCurveScript, ExtrudeCircleIntoACylinder)
{
    Lines = {};
    Extra = AddUnitCircle;
    const std::string out = RunScript({T("Extrude"), Top(1, 0), T("0,0,0"), T("3")});
    ASSERT_EQ(Scene.size(), 2u) << out;
    EXPECT_NEAR(NewestArea(), 6 * M_PI, 1e-6);
    // The profile turns counter-clockwise about the extrusion: the normals
    // point out of the cylinder.
    EXPECT_NEAR(NewestRadialNormal(), 1, 1e-9);
    Extra = AddClockwiseUnitCircle;
    RunScript({T("Extrude"), Top(1, 0), T("0,0,0"), T("3")});
    Extra = nullptr;
    ASSERT_EQ(Scene.size(), 2u);
    // A clockwise profile sweeps a surface whose normals point in; it is
    // reversed, so they point out as well.
    EXPECT_NEAR(NewestRadialNormal(), 1, 1e-9);
}

// ---- blends, knots and nearest points ---------------------------------------------------------

TEST_F(EditCurveScript, CurveBlendBetweenTwoLineEnds)
{
    Lines = {0, 0, 0, 1, 0, 0, 3, 1, 0, 4, 1, 0};
    const std::string out = RunScript({T("CurveBlend"), Top(0.9, 0), Top(3.1, 1)});
    ASSERT_EQ(Scene.size(), 3u) << out;
    const Item& b = Scene.back();
    HR_Nurb n = {};
    ASSERT_TRUE(NkCurveToNurb(&n, b.copy));
    EXPECT_EQ(n.order, 6);
    FreeNurb(&n);
    const double P0[3] = {1, 0, 0}, P1[3] = {3, 1, 0};
    EXPECT_LT(PointDistance(b.start, P0), 1e-9);
    EXPECT_LT(PointDistance(b.end, P1), 1e-9);
    double mid[3];
    nk_eval1_0((b.domain[0] + b.domain[1]) / 2, b.copy, mid);
    EXPECT_NEAR(mid[0], 2, 1e-9);
    EXPECT_NEAR(mid[1], 0.5, 1e-9);
    EXPECT_NEAR(mid[2], 0, 1e-12);

    Lines = {3, 1, 0, 4, 1, 0};
    Extra = AddCircleRadius2;
    const std::string closed = RunScript({T("CurveBlend"), Top(-2, 0)});
    Extra = nullptr;
    EXPECT_NE(closed.find("This command only works on open curves.\n"), std::string::npos)
        << closed;
}

TEST_F(EditCurveScript, InsertKnotKeepsTheCurve)
{
    Lines = {};
    Extra = AddCircleRadius2;
    const std::string out = RunScript({T("InsertKnot"), Top(0, 2), Top(-1.2, 1.6)});
    Extra = nullptr;
    ASSERT_EQ(Scene.size(), 1u) << out;
    const double c[3] = {0, 0, 0};
    void* before = NewCircle(c, 2);
    HR_Nurb a = {}, b = {};
    ASSERT_TRUE(NkCurveToNurb(&a, before));
    ASSERT_TRUE(NkCurveToNurb(&b, Scene[0].copy));
    EXPECT_EQ(b.cv_count, a.cv_count + 1) << out;
    FreeNurb(&a);
    FreeNurb(&b);
    double dom[2];
    nk_domain(before, dom);
    EXPECT_EQ(dom[0], Scene[0].domain[0]);
    EXPECT_EQ(dom[1], Scene[0].domain[1]);
    for (int i = 0; i < 100; i++) {
        const double t = dom[0] + (dom[1] - dom[0]) * i / 99;
        double P[3], Q[3];
        nk_eval1_0(t, before, P);
        nk_eval1_0(t, Scene[0].copy, Q);
        EXPECT_LT(PointDistance(P, Q), 1e-12) << t;
    }
    nk_free(&before);
}

void AddUnitSphere()
{
    CircleSpec sphere = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1};
    AddToScene(NewSphereSolid(&sphere));
}

TEST_F(EditCurveScript, ClosePointOnASphere)
{
    Lines = {};
    Extra = AddUnitSphere;
    const std::string out = RunScript({T("ClosePoint"), T("0,0,5")});
    Extra = nullptr;
    ASSERT_EQ(Scene.size(), 2u) << out;
    ASSERT_EQ(Scene.back().kind, -1);
    const PointObject* p = (const PointObject*)FirstHeaderPoint;
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->point[0], 0, 1e-6);
    EXPECT_NEAR(p->point[1], 0, 1e-6);
    EXPECT_NEAR(p->point[2], 1, 1e-6);
}

// ---- Pipe ---------------------------------------------------------------------------------------

void AddCircleRadius5()
{
    const double c[3] = {0, 0, 0};
    AddToScene(NewCircle(c, 5));
}

TEST_F(EditCurveScript, PipeAlongAClosedCurve)
{
    Lines = {};
    Extra = AddCircleRadius5;
    std::string out = RunScript({T("Pipe"), Top(0, 5), T("0")});
    EXPECT_NE(out.find("Choose a radius for the closed pipe: 0\nRadius is too small.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(Scene.size(), 1u);
    out = RunScript({T("Pipe"), Top(0, 5), T("-1")});
    Extra = nullptr;
    ASSERT_EQ(Scene.size(), 2u) << out;
    // The sweep refits the rail within half its tolerance of 0.01: the
    // tube's area comes out within 0.1 % (0.2) of the torus's.
    EXPECT_NEAR(NewestArea(), 4 * M_PI * M_PI * 5, 0.25);
}

TEST_F(EditCurveScript, CappedPipeAlongALine)
{
    PipeCap = 1;
    PipeThick = 0;
    Lines = {0, 0, 0, 10, 0, 0};
    const std::string out = RunScript({T("Pipe"), Top(3, 0), T("1"), T("1")});
    EXPECT_NE(out.find("Choose beginning radius (Cap=Yes Thick=No): 1\nChoose end radius: 1\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(Scene.size(), 2u) << out;
    ASSERT_EQ(Scene.back().kind, NK_SHELL_ID);
    EXPECT_NE(((NK_SHELL*)Scene.back().copy)->outer, 0);
    EXPECT_NEAR(NewestArea(), 22 * M_PI, 0.05);
    // The volume, by the divergence theorem over the outward faces.
    double volume = 0, err = 0;
    const GiIntegrand third_of_flux = [](const double* S, const double* Su, const double* Sv,
                                         void*, double* out) {
        double N[3];
        CrossProduct(Su, Sv, N);
        out[0] = (S[0] * N[0] + S[1] * N[1] + S[2] * N[2]) / 3;
    };
    ASSERT_EQ(GI_IntegrateShell((NK_SHELL*)Scene.back().copy, third_of_flux, nullptr, 1e-9, 1e-9,
                                1, &volume, &err),
              0);
    EXPECT_NEAR(volume, 10 * M_PI, 0.05);
}

// ---- Dir ----------------------------------------------------------------------------------------

TEST_F(EditCurveScript, DirFlipsAFreeCurve)
{
    Lines = {0, 0, 0, 10, 0, 0};
    std::string out = RunScript({T("Dir"), Top(5, 0), T("20"), T("Flip"), T("")});
    EXPECT_NE(out.find("Choose object to show direction: \nChoose a point (Flip): 20\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(Scene.size(), 1u) << out;
    const double o[3] = {0, 0, 0}, e[3] = {10, 0, 0};
    EXPECT_LT(PointDistance(Scene[0].start, e), 1e-12);
    EXPECT_LT(PointDistance(Scene[0].end, o), 1e-12);
    EXPECT_EQ(ArrowLength, 20);
    ArrowLength = 50;
    // Flip twice: the curve stays as it was.
    RunScript({T("Dir"), Top(5, 0), T("f"), T("f"), T("")});
    ASSERT_EQ(Scene.size(), 1u);
    EXPECT_LT(PointDistance(Scene[0].start, o), 1e-12);
}

void AddSquareFace()
{
    RectangleSpec r = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 10};
    AddToScene(NewPlaneSurface(&r));
}

TEST_F(EditCurveScript, TrimFaceCutIntoThreeStays)
{
    Lines = {3, -1, 0, 3, 11, 0, 7, -1, 0, 7, 11, 0};
    Extra = AddSquareFace;
    const std::string out =
        RunScript({T("Trim"), Top(3, -0.5), Top(7, -0.5), T(""), Top(5, 10), T("")});
    EXPECT_NE(out.find("Can only trim a surface that gets split into 2 parts.\n"
                       "This surface was split into 3 parts.\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(Scene.size(), 3u);
    EXPECT_EQ(CountKind(NK_FACE_ID), 1);
    EXPECT_NEAR(NewestArea(), 100, 1e-6);

    // One cutter: the half under the pick goes.
    Lines = {3, -1, 0, 3, 11, 0};
    RunScript({T("Trim"), Top(3, -0.5), T(""), Top(5, 10), T("")});
    Extra = nullptr;
    ASSERT_EQ(CountKind(NK_FACE_ID), 1);
    EXPECT_NEAR(NewestArea(), 30, 1e-6);
}

// A 4 by 4 square about the origin with the unit circle inside it: the
// pick in the middle removes the disc, leaving the square with a round hole
// of exactly 16 - pi, which "area" prints with a bound covering the truth.
void AddSquareAndUnitCircle()
{
    RectangleSpec r = {{-2, -2, 0}, {1, 0, 0}, {0, 1, 0}, 4, 4};
    AddToScene(NewPlaneSurface(&r));
    AddUnitCircle();
}

TEST_F(EditCurveScript, TrimASquareByACircleLeavesAnExactHole)
{
    Lines = {};
    Extra = AddSquareAndUnitCircle;
    const std::string out = RunScript({T("Trim"), Top(M_SQRT1_2, M_SQRT1_2), T(""), Top(0.2, 0.1), T(""),
                                       T("area"), Top(-1.8, -1.6)});
    Extra = nullptr;
    ASSERT_EQ(CountKind(NK_FACE_ID), 1) << out;
    EXPECT_NEAR(NewestArea(), 16 - M_PI, 1e-6) << out;
    const size_t at = out.find("Area:  ");
    ASSERT_NE(at, std::string::npos) << out;
    double area = 0, err = -1;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "Area:  %lf (+/- %lf)", &area, &err), 2) << out;
    EXPECT_GT(err, 0) << out;
    EXPECT_LE(std::fabs(area - (16 - M_PI)), err + 1e-5 * area) << out;
}

TEST_F(EditCurveScript, PlanarFaceInsideACircle)
{
    Lines = {};
    Extra = AddCircleRadius2;
    const std::string out = RunScript({T("srf1crv"), Top(0, 2)});
    ASSERT_EQ(Scene.size(), 2u) << out;
    EXPECT_NEAR(NewestArea(), 4 * M_PI, 1e-6);
    Extra = nullptr;
}

}  // namespace editcurve_script_test
