// Inputs that need a viewport (distances, points on objects, the shape
// curve prompts) and the preparation of picked curves for lofting.
#include "gi/gi.h"
#include "gi_typed_scene.h"
#include "src/hr/hr.h"

#include <string>

namespace gi_pick_test {

namespace {

struct GiPoints : GiTypedScene {};

std::vector<std::string> Reports;
void CollectReport(const char* source, int line, const char* message)
{
    Reports.push_back(std::string(source) + ":" + std::to_string(line) + ": " + message);
}

}  // namespace

TEST_F(GiPoints, DistancesWithDefaultsAndBounds)
{
    double d = 2.5;
    EXPECT_EQ(Run({""}, [&] { return GI_GetDistance("Radius", nullptr, 0, 0, 0, 0, 0, 1, &d); }), 0);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(Run({""}, [&] { return GI_GetDistance("Radius", nullptr, 0, 0, 0, 0, 0, 2, &d); }), 1);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(Run({"-1", "4"}, [&] { return GI_GetDistance(nullptr, nullptr, 1, 0, 0, 0, 0, 0, &d); }),
              0);
    EXPECT_EQ(d, 4);
    EXPECT_NE(out.find("Distance -1 is not valid.\nDistance must be greater than or equal to 0.\n"
                       "Please choose another distance.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.rfind("Choose a distance: ", 0), 0u) << out;

    char options[64] = "Both Tolerance";
    EXPECT_EQ(Run({"tol"},
                  [&] {
                      return GI_GetDistanceWithOptions("Offset", nullptr, 0, 0, 0, 0, 0, 0, options,
                                                       &d);
                  }),
              3);
    EXPECT_STREQ(options, "Tolerance");
    EXPECT_EQ(Run({"!"}, [&] { return GI_GetDistance("Radius", nullptr, 0, 0, 0, 0, 0, 1, &d); }), -2);
}

// One-item containers are reduced to their face; anything else but a
// curve, edge or face is refused with a message box naming its class.
TEST_F(GiPoints, PointOnObjectReducesContainers)
{
    ASSERT_EQ(GI_AddObject(Pillow()), 0);
    void* pillow = GetHeaderNkObject(FirstHeader);
    double uv[2], P[3];
    const int boxes = ZkAutoMessageBoxCount();
    ZkAutoAnswer("messagebox", "");
    EXPECT_EQ(Run({}, [&] { return GI_PickPointOnObject("Point", pillow, uv, P); }), -1);
    ASSERT_EQ(ZkAutoMessageBoxCount(), boxes + 1);
    EXPECT_STREQ(ZkAutoMessageBoxText(boxes), "GI_GetPointOnObject() - NK_SHELL is unsupported at this time.");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(boxes), "GI_GetPointOnObject()");

    NK_SHELL* one = nk_faces_to_sh(SquareFace());
    EXPECT_EQ(Run({"!"}, [&] { return GI_PickPointOnObject("Point on face", one, uv, P); }), -2);
    EXPECT_EQ(out, "Point on face: ");  // asked on the face, then cancelled: a cancel
    EXPECT_EQ(Run({""}, [&] { return GI_PickPointOnObject("Point on face", one, uv, P); }), 1);
    EXPECT_EQ(ZkAutoMessageBoxCount(), boxes + 1);
    EXPECT_EQ(GI_PickPointOnObject("Point", nullptr, uv, P), -1);
    EXPECT_EQ(GI_GetPointOnObject("Point", one, nullptr, nullptr, nullptr), -1);
    void* ob = one;
    nk_free(&ob);
}

// The prompt and options of the shape-curve input follow its switches;
// an option word re-asks; a cancel ends with -1.
TEST_F(GiPoints, ShapeCurvePrompts)
{
    GiShapeCurveList* list = nullptr;
    ASSERT_EQ(GI_NewShapeCurveList(2, 4, &list), 0);
    EXPECT_EQ(Run({"noorientation", "!"}, [&] { return GI_PickShapeCurves(list); }), -1);
    EXPECT_EQ(out,
              "Select shape curve near start (Point noOrientation Smooth): "
              "Select shape curve (Point Orientation Smooth): ");
    list->refuse_open = 1;
    list->no_points = 1;
    list->no_smooth = 1;
    EXPECT_EQ(Run({"!"}, [&] { return GI_PickShapeCurves(list); }), -1);
    EXPECT_EQ(out, "Select closed curve (noOrientation): ");
    list->refuse_closed = 1;
    EXPECT_EQ(GI_PickShapeCurves(list), -1);  // refuses every curve: not asked
    EXPECT_EQ(GI_FreeShapeCurveList(&list), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(GI_NewShapeCurveList(3, 2, &list), -1);
    EXPECT_EQ(GI_NewShapeCurveList(0, 2, &list), -1);

    // The point list: a point too close to the one before is skipped,
    // "undo" takes the last one back, Enter ends once two are there; a
    // cancel ends the list.
    GiPointList* points = nullptr;
    ASSERT_EQ(GI_NewPointList(2, 5, &points), 0);
    EXPECT_EQ(Run({"0,0,0", "0.001,0,0", "1,0,0", "5,5,0", "undo", "2,1,0", ""},
                  [&] { return GI_PickPointList(points); }),
              0);
    ASSERT_EQ(points->count, 3) << out;
    EXPECT_EQ(points->points[1][0], 1);
    EXPECT_EQ(points->points[2][1], 1);
    EXPECT_EQ(out,
              "First point (Tolerance Pline): Second point (Tolerance Pline Undo): "
              "Skipping point because it is too closed to the previous point.\n"
              "Second point (Tolerance Pline Undo): Third point (Tolerance Pline Undo): "
              "Fourth point (Tolerance Undo): Third point (Tolerance Pline Undo): "
              "Fourth point (Tolerance Undo): ");
    EXPECT_EQ(Run({"!"}, [&] { return GI_PickPointList(points); }), -2);
    EXPECT_EQ(GI_FreePointList(&points), 0);
    EXPECT_EQ(GI_FreePointList(&points), -1);
}

// A start point and a line: the point becomes a curve of the line's form
// whose control points all lie at the point.
TEST_F(GiPoints, StartPointTakesTheFormOfItsNeighbour)
{
    const double S[3] = {1, 2, 3};
    GiNurbListInput input = {};
    input.count = 2;
    ASSERT_EQ(HR_AllocateNurbArray(2, 1, &input.apNurb), 0);
    input.start_is_point = 1;
    memcpy(input.start, S, sizeof S);
    HR_Nurb* c = input.apNurb[1];
    c->dim = 3;
    c->order = 3;
    c->cv_count = 4;
    c->cv = (double*)calloc(12, sizeof(double));
    c->knot = (double*)malloc(5 * sizeof(double));
    const double knots[5] = {0, 0, 1, 2, 2};
    memcpy(c->knot, knots, sizeof knots);
    for (int i = 0; i < 4; i++) c->cv[3 * i] = i;
    ASSERT_EQ(GI_ProcessNurbList(&input), 0);
    const HR_Nurb* p = input.apNurb[0];
    EXPECT_EQ(p->order, 3);
    EXPECT_EQ(p->is_rat, 0);
    ASSERT_EQ(p->cv_count, 4);
    EXPECT_NE(p->knot, c->knot);  // its own copy
    for (int i = 0; i < 5; i++) EXPECT_EQ(p->knot[i], knots[i]);
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(p->cv[i * 3 + k], S[k]);
    HR_FreeNurbArray(input.count, &input.apNurb);

    // A list of two points only: each a degenerate line at itself.
    GiShapeCurveList* list = nullptr;
    ASSERT_EQ(GI_NewShapeCurveList(2, 2, &list), 0);
    list->count = 2;
    list->start_is_point = list->end_is_point = 1;
    const double E[3] = {4, 0, 0};
    memcpy(list->ends[0][0], S, sizeof S);
    memcpy(list->ends[1][0], E, sizeof E);
    GiNurbListInput points;
    ASSERT_EQ(GI_ShapeCurvesToNurbList(list, &points), 0);
    EXPECT_EQ(points.mode, 3);
    EXPECT_EQ(points.align_kinks, 1);
    EXPECT_NEAR(points.kink_cos, std::cos(0.5 * M_PI / 180), 1e-15);
    ASSERT_EQ(GI_ProcessNurbList(&points), 0);
    for (int e = 0; e < 2; e++) {
        const HR_Nurb* d = points.apNurb[e];
        EXPECT_EQ(d->order, 2);
        ASSERT_EQ(d->cv_count, 2);
        EXPECT_EQ(d->cv[3], e ? 4 : 1);
        EXPECT_EQ(d->knot[1], 1);
    }
    HR_FreeNurbArray(points.count, &points.apNurb);
    GI_FreeShapeCurveList(&list);
}

TEST(GiNurbList, BadInputIsReported)
{
    Reports.clear();
    HR_ReportHook old = HR_ErrorHook;
    HR_ErrorHook = CollectReport;
    EXPECT_EQ(GI_ProcessNurbList(nullptr), HR_ILLEGAL_INPUT);
    GiNurbListInput empty = {};
    EXPECT_EQ(GI_ProcessNurbList(&empty), HR_ILLEGAL_INPUT);
    HR_ErrorHook = old;
    EXPECT_EQ(Reports, (std::vector<std::string>{
                           "gi_pick:701: ILLEGAL INPUT: !pInput",
                           "gi_pick:702: ILLEGAL INPUT: pInput->count < 1 || !pInput->apNurb"}));
}

// Two squares of different sizes, degree 1 with corners at knots: with
// kink alignment on, their corners come to the same parameters.
TEST(GiNurbList, KinksOfTwoSquaresAreAligned)
{
    GiNurbListInput input = {};
    input.count = 2;
    input.align_kinks = 1;
    input.kink_cos = 0.99;
    ASSERT_EQ(HR_AllocateNurbArray(2, 1, &input.apNurb), 0);
    for (int c = 0; c < 2; c++) {
        HR_Nurb* n = input.apNurb[c];
        const double s = c ? 3.0 : 1.0;
        const double xy[5][2] = {{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}};
        n->dim = 3;
        n->order = 2;
        n->cv_count = 5;
        n->cv = (double*)calloc(15, sizeof(double));
        n->knot = (double*)malloc(5 * sizeof(double));
        for (int i = 0; i < 5; i++) {
            n->cv[3 * i] = xy[i][0];
            n->cv[3 * i + 1] = xy[i][1];
            n->knot[i] = c ? 0.5 * i : i;
        }
    }
    ASSERT_EQ(GI_ProcessNurbList(&input), 0);
    for (int i = 0; i < 5; i++)
        EXPECT_NEAR(input.apNurb[0]->knot[i], input.apNurb[1]->knot[i], 1e-9) << i;
    HR_FreeNurbArray(input.count, &input.apNurb);
}

TEST_F(GiPoints, PointsAndDirections)
{
    double P[3] = {0, 0, 0}, t[2] = {0, 0};
    void* ob = &ob;
    EXPECT_EQ(Run({"1,2,3"}, [&] { return GI_GetPoint("Where", nullptr, 0, P, &ob, t); }), 0);
    EXPECT_EQ(P[0], 1);
    EXPECT_EQ(P[2], 3);
    EXPECT_EQ(ob, nullptr);  // not on any object
    EXPECT_EQ(Run({""}, [&] { return GI_GetPoint("Where", nullptr, -1, P, nullptr, nullptr); }), 1);
    EXPECT_EQ(Run({"", "!"}, [&] { return GI_GetPoint("Where", nullptr, 0, P, nullptr, nullptr); }),
              -2);
    EXPECT_EQ(GI_GetPoint("Where", nullptr, 2, P, nullptr, nullptr), -1);
    EXPECT_EQ(GI_GetPoint("Where", nullptr, 0, nullptr, nullptr, nullptr), -1);

    int count = 0;
    double* points = nullptr;
    EXPECT_EQ(Run({"1,0,0", "2,0,0", ""}, [&] { return GI_GetPoints("Next", &count, &points); }), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(points[3], 2);
    free(points);
    EXPECT_EQ(Run({""}, [&] { return GI_GetPoints("Next", &count, &points); }), -2);
    EXPECT_EQ(points, nullptr);

    // A pick on the base itself is asked again; the answer is a unit vector.
    const double base[3] = {0, 0, 0};
    double dir[3] = {1, 0, 0};
    EXPECT_EQ(Run({"0,0,0", "0,3,4"}, [&] { return GI_GetDirection("Dir", base, nullptr, 1, dir); }),
              0);
    EXPECT_EQ(out, "Dir: Dir: ");
    EXPECT_DOUBLE_EQ(dir[1], 0.6);
    EXPECT_DOUBLE_EQ(dir[2], 0.8);
    double none[3] = {0, 0, 0};
    EXPECT_EQ(GI_GetDirection("Dir", base, nullptr, 1, none), -1);  // mode 1 needs a direction
    EXPECT_EQ(GI_GetDirection("Dir", nullptr, nullptr, 0, dir), -1);
}

// Yes and No set the answer; the default button of mode 1 follows it; only
// mode -1 has a Cancel, which leaves the answer alone.
TEST_F(GiPoints, YesNoBox)
{
    int answer = 0;
    ZkAutoAnswer("messagebox", "");
    EXPECT_EQ(GI_YesNo("Flip?", 1, &answer), 0);
    EXPECT_EQ(answer, 0);  // No was the default
    ZkAutoAnswer("messagebox", "");
    EXPECT_EQ(GI_YesNo("Flip?", 0, &answer), 0);
    EXPECT_EQ(answer, 1);  // Yes is the default
    ZkAutoAnswer("messagebox", "");
    EXPECT_EQ(GI_YesNo("Flip?", 1, &answer), 0);
    EXPECT_EQ(answer, 1);
    ZkAutoAnswer("messagebox", "cancel");
    EXPECT_EQ(GI_YesNo("Flip?", -1, &answer), -2);
    EXPECT_EQ(answer, 1);
}

TEST_F(GiPoints, ConstructionPlaneAndViewFrame)
{
    double O[3], X[3], Y[3], N[3];
    vp->cplane = {{1, 2, 3}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_EQ(GI_GetCPlane(O, X, Y, N), 0);
    EXPECT_EQ(O[2], 3);
    EXPECT_EQ(N[0], 1);  // y cross z
    EXPECT_EQ(GI_GetCPlaneNormal(N), 0);
    EXPECT_EQ(N[0], 1);
    double T[3], V[3];
    EXPECT_EQ(GI_GetViewFrame(T, X, Y, V), 0);
    for (int k = 0; k < 3; k++) EXPECT_EQ(V[k], -vp->zdir[k]);

    ActiveViewport = nullptr;
    EXPECT_EQ(GI_GetCPlane(O, X, Y, N), 0);
    EXPECT_EQ(O[0], 0);
    EXPECT_EQ(X[0], 1);
    EXPECT_EQ(N[2], 1);
    EXPECT_EQ(GI_GetViewFrame(T, X, Y, V), -1);
    SetActiveViewport(vp);
}

}  // namespace gi_pick_test
