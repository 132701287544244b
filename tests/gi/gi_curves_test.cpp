// The work of the solid layer's curve commands on kernel objects in the
// scene: the conic and "testcp" behind a scripted point input, knot
// insertion at an existing knot, the four face blends, the curve fillet's
// corner and arc, the flattened stretch, the degree raise and the fairing
// routines.
#include "gi/gi.h"
#include "gi_typed_scene.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace gi_curves_test {

namespace {

struct GiCurves : GiTypedScene {
    void TearDown() override
    {
        GI_SetTestCurve(nullptr);
        GiTypedScene::TearDown();
    }
};

int SceneCount()
{
    int n = 0;
    for (Header* h = FirstHeader; h; h = h->next) n++;
    return n;
}

// The newest scene object as a toolkit curve (the caller frees the arrays).
HR_Nurb Newest()
{
    HR_Nurb c = {};
    if (FirstHeader) HR_ConvertNKObjectToNurb(GetHeaderNkObject(FirstHeader), &c);
    return c;
}

double DistanceTo(const HR_Nurb& c, const double* P)
{
    double t0 = 0, t1 = 0, t = 0, Q[4] = {0, 0, 0, 0};
    HR_GetNurbDomain(&c, &t0, &t1);
    if (HR_EvNurbClosestPoint(1, &c, t0, t1, P, &t) < 0) return 1e300;
    HR_EvNurbPoint(&c, 0, t, Q);
    return std::hypot(P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]);
}

// A point input with options that answers from a script.
struct Answer {
    int result;
    double point[3];
    const char* word;
};
const Answer* g_answers = nullptr;
int g_answer_count = 0, g_asked = 0;

int ScriptedPointInput(const char*, char* options, const double*, int, double* point, void*,
                       void*)
{
    if (g_asked >= g_answer_count) return -2;
    const Answer& a = g_answers[g_asked++];
    if (a.word) std::snprintf(options, 64, "%s", a.word);
    for (int k = 0; k < 3; k++) point[k] = a.point[k];
    return a.result;
}

void Script(const Answer* answers, int count)
{
    g_answers = answers;
    g_answer_count = count;
    g_asked = 0;
}

// A cubic with four spans: knots 0 .. 4, control points on a zigzag.
NK_SPLINE* FourSpanCubic()
{
    return MakeSpline(3, 3, 0, 0, {0, 0, 0, 1, 2, 3, 4, 4, 4},
                      {0, 0, 0, 1, 2, 0, 2, -1, 0, 3, 1, 0, 4, 2, 0, 5, 0, 0, 6, 1, 0});
}

}  // namespace

TEST_F(GiCurves, ConicByShoulderPointAndByRho)
{
    // Shoulder (1, 0.6): the conic from (0,0) to (2,0) with the middle
    // vertex (1,1) passes through it.
    const Answer shoulder[] = {{0, {1, 0.6, 0}, nullptr}};
    Script(shoulder, 1);
    EXPECT_EQ(Run({"0,0,0", "1,1,0", "2,0,0"}, [] { return GI_ConicWorker(ScriptedPointInput); }),
              0)
        << out;
    ASSERT_EQ(SceneCount(), 1);
    HR_Nurb c = Newest();
    const double Q[3] = {1, 0.6, 0};
    EXPECT_LE(DistanceTo(c, Q), 1e-9);
    FreeNurb(&c);

    // Rho: 1 is refused by the bound, 0.5 makes the parabola through
    // (1, 0.5).
    const Answer rho[] = {{3, {0, 0, 0}, "Rho"}};
    Script(rho, 1);
    EXPECT_EQ(Run({"0,0,0", "1,1,0", "2,0,0", "1", "0.5"},
                  [] { return GI_ConicWorker(ScriptedPointInput); }),
              0)
        << out;
    EXPECT_NE(out.find("Number must be less than 1."), std::string::npos) << out;
    ASSERT_EQ(SceneCount(), 2);
    c = Newest();
    const double M[3] = {1, 0.5, 0};
    EXPECT_LE(DistanceTo(c, M), 1e-9);
    FreeNurb(&c);

    // Points that form no triangle: the four explaining lines.
    const Answer flat[] = {{0, {1, 0.5, 0}, nullptr}};
    Script(flat, 1);
    EXPECT_EQ(Run({"0,0,0", "1,0,0", "2,0,0"}, [] { return GI_ConicWorker(ScriptedPointInput); }),
              -1);
    EXPECT_NE(out.find("These data do not define a valid conic.\n"
                       "The start, middle and end points must form a triangle.\n"
                       "Shoulder point must be inside this triangle.\n"
                       "Rho values must be strictly between zero and one.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(SceneCount(), 2);
    // Another option word, and the end of input at the program's own point
    // input with options, cancel.
    const Answer other[] = {{3, {0, 0, 0}, "Shoulder"}};
    Script(other, 1);
    EXPECT_EQ(Run({"0,0,0", "1,1,0", "2,0,0"}, [] { return GI_ConicWorker(ScriptedPointInput); }),
              -2);
    EXPECT_EQ(Run({"0,0,0", "1,1,0", "2,0,0"}, [] { return GI_ConicWorker(GI_GetPointWithOptions); }),
              -2);
}

TEST_F(GiCurves, ClosestPointLoopReportsEachPoint)
{
    NK_CURVE* line = nk_bs_to_crv(LineSpline(0, 2));
    ASSERT_EQ(GI_SetTestCurve(line), 0);
    nk_free_crv(&line);
    // (1, 1): foot (1, 0), at right angles; (3, 0): the end, along it.
    const Answer points[] = {{0, {1, 1, 0}, nullptr}, {0, {3, 0, 0}, nullptr}};
    Script(points, 2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(GI_TestClosestPoints(ScriptedPointInput), -2);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_asked, 2);
    EXPECT_NE(out.find("HR_EvNurbClosestPoint() return code = "), std::string::npos) << out;
    EXPECT_NE(out.find("Distance = 1, Angle = 90 degrees, dot = 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Distance = 1, Angle = 0 degrees, dot = 1\n"), std::string::npos) << out;
}

TEST_F(GiCurves, KnotInsertedAtAnExistingKnotAndByOrder)
{
    NK_SPLINE* bs = FourSpanCubic();
    HR_Nurb c = {};
    ASSERT_EQ(HR_ConvertNK_SPLINEToNurb(bs, &c), 0);
    nk_bs_free(&bs);
    testing::internal::CaptureStdout();
    EXPECT_EQ(GI_TestAddKnot(&c, 2.0), 3);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("HR_AddNurbKnot( mult = 1) = 1\n"), std::string::npos) << out;
    EXPECT_EQ(SceneCount(), 3);

    // Order 6: multiplicities 1, 2 and 5 at t inside a span.
    HR_Nurb q = {};
    HR_CopyNurb(&c, &q);
    ASSERT_GE(HR_IncreaseNurbDegree(&q, 1, 1, 5), 0);
    ASSERT_EQ(q.order, 6);
    testing::internal::CaptureStdout();
    EXPECT_EQ(GI_TestAddKnot(&q, 2.5), 3);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("HR_AddNurbKnot("), std::string::npos) << out;
    HR_Nurb last = Newest();
    EXPECT_EQ(last.cv_count, q.cv_count + 5);
    FreeNurb(&last);
    FreeNurb(&q);
    FreeNurb(&c);
}

TEST_F(GiCurves, FaceBlendsLeaveAlongTheProjectedChord)
{
    const double P0[3] = {0, 0, 0}, N0[3] = {0, 0, 1}, P1[3] = {2, 0, 1}, N1[3] = {-1, 0, 0};
    NK_CURVE* curves[4] = {};
    ASSERT_EQ(GI_FaceBlendCurves(P0, N0, P1, N1, curves), 0);
    // T0 = (1, 0, 0), T1 = (0, 0, 1); the senses (+,+), (-,+), (-,-), (+,-).
    const double s[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; i++) {
        ASSERT_NE(curves[i], nullptr);
        double A[3], B[3], D0[3], D1[3];
        ASSERT_GE(nk_eval1_1(0.0, curves[i], A, D0), 0);
        ASSERT_GE(nk_eval1_1_l(1.0, curves[i], B, D1), 0);
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(A[k], P0[k], 1e-12);
            EXPECT_NEAR(B[k], P1[k], 1e-12);
        }
        EXPECT_GT(s[i][0] * D0[0], 0) << i;
        EXPECT_NEAR(D0[1], 0, 1e-12);
        EXPECT_NEAR(D0[2], 0, 1e-12);
        EXPECT_GT(s[i][1] * D1[2], 0) << i;
        EXPECT_NEAR(D1[0], 0, 1e-12);
        nk_free_crv(&curves[i]);
    }
    // Coincident points give nothing.
    EXPECT_EQ(GI_FaceBlendCurves(P0, N0, P0, N1, curves), -1);
}

TEST_F(GiCurves, BlendCurvesByTheDirectionsAtTheEnds)
{
    GiBlendEnd ends[2] = {{{0, 0, 0}, 0, {}}, {{4, 0, 0}, 0, {}}};
    NK_CURVE* curves[4] = {};
    EXPECT_EQ(GI_BlendCurves(ends, curves), 1);
    nk_free_crv(&curves[0]);
    // One end along (1, 1, 0) / sqrt 2: b / L = 0.707 > 0.5, so the middle
    // vertex lies L^2 / (2 b) = 2 sqrt 2 along it, as far from either end.
    const double r = std::sqrt(0.5);
    ends[0].count = 2;
    ends[0].dir[0][0] = r, ends[0].dir[0][1] = r, ends[0].dir[0][2] = 0;
    ends[0].dir[1][0] = -r, ends[0].dir[1][1] = -r, ends[0].dir[1][2] = 0;
    ASSERT_EQ(GI_BlendCurves(ends, curves), 2);
    HR_Nurb c = {};
    ASSERT_EQ(HR_ConvertNKObjectToNurb(curves[0], &c), 0);
    ASSERT_EQ(c.order, 3);
    EXPECT_NEAR(c.cv[3], 2, 1e-12);
    EXPECT_NEAR(c.cv[4], 2, 1e-12);
    FreeNurb(&c);
    for (int i = 0; i < 2; i++) nk_free_crv(&curves[i]);
    // Both ends with directions: four cubics.
    ends[1].count = 2;
    ends[1].dir[0][0] = 0, ends[1].dir[0][1] = 1, ends[1].dir[0][2] = 0;
    ends[1].dir[1][0] = 0, ends[1].dir[1][1] = -1, ends[1].dir[1][2] = 0;
    ASSERT_EQ(GI_BlendCurves(ends, curves), 4);
    for (int i = 0; i < 4; i++) nk_free_crv(&curves[i]);
}

TEST_F(GiCurves, FlattenReplacesTheStretchByASegment)
{
    NK_CURVE* crv = nk_bs_to_crv(FourSpanCubic());
    double P[3], Q[3];
    ASSERT_GE(nk_eval1_0(1.5, crv, P), 0);
    ASSERT_GE(nk_eval1_0(2.5, crv, Q), 0);
    NK_CURVE* flat = GI_FlattenCurve(crv, 2.5, 1.5);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->nbs, 3);
    // The middle spline is the straight segment P Q; the ends stay.
    NK_SPLINE* mid = flat->bs0->next;
    EXPECT_EQ(mid->m, 1);
    double A[3], B[3], dom[2];
    ASSERT_GE(nk_domain(mid, dom), 0);
    nk_eval1_0(dom[0], mid, A);
    nk_eval1_0(dom[1], mid, B);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(A[k], P[k], 1e-9);
        EXPECT_NEAR(B[k], Q[k], 1e-9);
    }
    nk_free_crv(&flat);
    // Both ends: the whole curve becomes the chord; an empty stretch: none.
    flat = GI_FlattenCurve(crv, 0, 4);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->nbs, 1);
    nk_free_crv(&flat);
    EXPECT_EQ(GI_FlattenCurve(crv, 2, 2), nullptr);
    nk_free_crv(&crv);
}

TEST_F(GiCurves, DegreeRaisedKeepsTheShapeAndFairingStaysWithinTolerance)
{
    NK_SPLINE* bs = FourSpanCubic();
    NK_SPLINE* raised = nk_bs_copy(bs, nullptr, nullptr);
    ASSERT_EQ(GI_RaiseSplineDegree(&raised, 5), 0);
    EXPECT_EQ(raised->m, 5);
    for (int i = 0; i <= 100; i++) {
        double P[3], Q[3];
        nk_eval1_0(0.04 * i, bs, P);
        nk_eval1_0(0.04 * i, raised, Q);
        EXPECT_LE(std::hypot(P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]), 1e-9) << i;
    }
    nk_bs_free(&raised);

    NK_SPLINE* fair = nullptr;
    ASSERT_EQ(GI_FairSpline(bs, 0, 4, 0.01, 4, &fair), 0);
    ASSERT_NE(fair, nullptr);
    double dom[2];
    ASSERT_GE(nk_domain(fair, dom), 0);
    EXPECT_NEAR(dom[0], 0, 1e-12);
    EXPECT_NEAR(dom[1], 4, 1e-12);
    // The fit tests its own samples against the tolerance; between them the
    // gap may exceed it a little.
    for (int i = 0; i <= 40; i++) {
        double P[3], Q[3], t = 0;
        nk_eval1_0(0.1 * i, bs, P);
        ASSERT_GE(nk_crv_pt_param(fair, P, 0, &t), 0);
        nk_eval1_0(t, fair, Q);
        EXPECT_LE(std::hypot(P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]), 0.02) << i;
    }
    nk_bs_free(&fair);
    EXPECT_EQ(GI_FairSpline(bs, 3, 5, 0.01, 4, &fair), -1);
    EXPECT_EQ(fair, nullptr);
    // A straight fit becomes a line over the same parameters.
    NK_SPLINE* line = LineSpline(0, 3);
    ASSERT_EQ(GI_FairSpline(line, 0, 1, 0.01, 4, &fair), 0);
    EXPECT_EQ(fair->m, 1);
    nk_bs_free(&fair);
    // Directions: a spline against its reverse.
    NK_SPLINE* back = nk_bs_copy(line, nullptr, nullptr);
    nk_bs_rev(back);
    EXPECT_EQ(GI_CompareDirections(line, line), 1);
    EXPECT_EQ(GI_CompareDirections(line, back), 0);
    nk_bs_free(&back);
    nk_bs_free(&line);
    nk_bs_free(&bs);
}

TEST_F(GiCurves, CurveFilletCornerOfTwoLines)
{
    GiCurveFillet f = {};
    f.curve[0] = nk_bs_to_crv(MakeSpline(3, 1, 0, 0, {0, 9}, {1, 0, 0, 10, 0, 0}));
    f.curve[1] = nk_bs_to_crv(MakeSpline(3, 1, 0, 0, {0, 9}, {0, 1, 0, 0, 10, 0}));
    const double pa[3] = {5, 0, 0}, pb[3] = {0, 5, 0};
    std::memcpy(f.pick[0], pa, sizeof pa);
    std::memcpy(f.pick[1], pb, sizeof pb);
    ASSERT_EQ(nk_crv_coplanar(f.curve[0], f.curve[1], f.normal), 1);
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(GI_PrepareFilletCopy(&f, i), 0);
        ASSERT_GE(nk_crv_pt_param(f.work[i], f.pick[i], 0, &f.pick_param[i]), 0);
    }
    ASSERT_EQ(GI_FilletCorner(&f), 0);
    for (int i = 0; i < 2; i++) {
        for (int k = 0; k < 3; k++) EXPECT_NEAR(f.tan_pt[i][k], 0, 1e-9);
        ASSERT_EQ(GI_TrimFilletCurve(&f, i), 0);
    }
    // Radius 1: tangent points (1, 0) and (0, 1), centre (1, 1).
    f.radius = 1;
    for (int i = 0; i < 2; i++) nk_free_crv(&f.result[i]);
    ASSERT_EQ(GI_FilletArc(&f), 0);
    EXPECT_NEAR(f.centre[0], 1, 1e-9);
    EXPECT_NEAR(f.centre[1], 1, 1e-9);
    EXPECT_NEAR(f.tan_pt[0][0], 1, 1e-9);
    EXPECT_NEAR(f.tan_pt[1][1], 1, 1e-9);
    ASSERT_NE(f.arc, nullptr);
    double mid[3], dom[2];
    ASSERT_GE(nk_domain(f.arc, dom), 0);
    nk_eval1_0((dom[0] + dom[1]) / 2, f.arc, mid);
    // The short arc about (1, 1).
    EXPECT_NEAR(mid[0], 1 - std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(mid[1], 1 - std::sqrt(0.5), 1e-9);
    GI_FreeCurveFillet(&f);
    nk_free_crv(&f.curve[0]);
    nk_free_crv(&f.curve[1]);
}


TEST_F(GiCurves, RaiseContinuityMakesDoubleKnotsSimple)
{
    // A cubic with a double knot at 1 (C1 there) on [0, 2].
    NK_SPLINE* bs = MakeSpline(3, 3, 0, 0, {0, 0, 0, 1, 1, 2, 2, 2},
                               {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 4, 1, 0, 5, 0, 0});
    GI_RaiseContinuity(bs);
    int interior = 0;
    for (NK_NODE* p = bs->node0; p && p != bs->noden; p = p->next) {
        if (*p->t <= 0 || *p->t >= 2) continue;
        EXPECT_EQ(nk_bs_kn_mult(p), 1) << *p->t;
        interior++;
    }
    // The double knot became simple and a knot was put halfway before it.
    EXPECT_EQ(interior, 2);
    double dom[2];
    ASSERT_GE(nk_domain(bs, dom), 0);
    EXPECT_EQ(dom[0], 0);
    EXPECT_EQ(dom[1], 2);
    nk_bs_free(&bs);
}

}  // namespace gi_curves_test
