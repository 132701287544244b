// gi_cintrp.cpp: "cintrp", a cubic through picked points with optional end
// directions, a knot spacing and, when the ends differ, a closure choice;
// and the toolkit test commands "testcp" (closest points on a kept curve)
// and "testaddkn" (a knot inserted with several multiplicities).
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {


// Returns 0 once the curve is added, -2 when a prompt is given up or fewer than two points come
// back, and -1 when the fit or the adding fails. pts is freed here on each way out. nurb is freed
// here only after a failed fit; once GI_AddNurb has been given it, this function leaves it alone.
int InterpolateWorker(void)
{
    int n = 0;
    double* pts = nullptr;
    if (GI_GetPoints(nullptr, &n, &pts) != 0 || n < 2) {
        std::free(pts);
        return -2;
    }
    double T0[3], T1[3];
    const double* start = nullptr;
    const double* end = nullptr;
    int r = GI_GetDirection("Starting direction (RETURN for default)", pts, nullptr, -1, T0);
    if (r == 0) start = T0;
    // The prompts are chained on r: 0 is a direction given, 1 the default, which leaves the
    // pointer null for the fit, and any other value skips the remaining prompts and ends at the r
    // != 0 exit below.
    if (r == 0 || r == 1)
        r = GI_GetDirection("Ending direction (RETURN for default)", pts + 3 * (n - 1), nullptr,
                            -1, T1);
    if (r == 0) {
        // The ending direction is reversed before the fit gets it: a picked (1, 0, 0) goes in as
        // (-1, 0, 0), while the starting direction goes in as picked.
        for (double& x : T1) x = -x;
        end = T1;
    }
    static const char* const kSpacing[3] = {"Uniform", "Chord", "Sqrt(chord)"};
    static const char* const kClosure[3] = {"Open", "Closed", "Periodic"};
    int style = 1, closure = 0;
    // Closure is asked only with three or more points whose first and last differ; otherwise
    // closure stays 0, Open.
    if ((r == 0 || r == 1) && (r = GI_ChooseOption("Knot spacing", 3, kSpacing, 1, &style)) == 0 &&
        n > 2 && !nk_q_pt_eq_eps2(pts, pts + 3 * (n - 1), 1e-12, 3))
        r = GI_ChooseOption(nullptr, 3, kClosure, 1, &closure);
    if (r != 0) {
        std::free(pts);
        return -2;
    }
    // Zeroed so that the frees after a failed fit are harmless where the fit allocated nothing.
    HR_Nurb nurb = {};
    r = HR_CubicNurbThroughPoints(3, n, pts, closure, start, end, style, &nurb);
    std::free(pts);
    if (r != 0) {
        std::free(nurb.cv);
        std::free(nurb.knot);
        return -1;
    }
    return GI_AddNurb(&nurb) == 0 ? 0 : -1;
}

}  // namespace

int GI_Cmd_cintrp(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(InterpolateWorker());
}

// ---- testcp ------------------------------------------------------------------------------

namespace {

// The curve and closest-point tree kept between runs.
HR_Nurb g_test_curve = {};
// Non-null is the sign that a curve is kept: GI_TestClosestPoints asks for one only when this is
// null.
HR_NurbTree* g_test_tree = nullptr;

// Ends with an empty struct so that a second call frees nothing twice; GI_SetTestCurve calls this
// at its start and again when it fails.
void ReleaseTestCurve(void)
{
    if (g_test_tree) HR_FreeNurbTree(&g_test_tree);
    std::free(g_test_curve.cv);
    std::free(g_test_curve.knot);
    g_test_curve = HR_Nurb{};
}

// Giving up the pick also drops the curve kept so far, so the next run asks for one again.
int PickTestCurve(void)
{
    void* C = nullptr;
    if (GI_PickOne(nullptr, 1, 0, &C, nullptr) != 0) {
        ReleaseTestCurve();
        return -2;
    }
    return GI_SetTestCurve(C);
}

}  // namespace

// The old curve is released before the new one is looked at, so a null or unconvertible object
// leaves no curve kept. Returns 0 with both curve and tree set, or -1 with neither.
int GI_SetTestCurve(void* curve)
{
    ReleaseTestCurve();
    NK_SPLINE* bs = nullptr;
    if (!curve || nk_ob_to_bs(curve, &bs) < 0 || !bs) return -1;
    const int rc = HR_ConvertNK_SPLINEToNurb(bs, &g_test_curve);
    nk_bs_free(&bs);
    if (rc < 0 || HR_CreateNurbTree(&g_test_curve, &g_test_tree) != 0) {
        ReleaseTestCurve();
        return -1;
    }
    return 0;
}

// Runs until a prompt is given up (-2) or an evaluation fails (-1); it has no 0 return. From ask,
// 0 is a point, 3 is the Newcrv option, which swaps the kept curve and asks again, and anything
// else ends the loop.
int GI_TestClosestPoints(GiPointWithOptionsFn ask)
{
    if (!g_test_tree && PickTestCurve() != 0) return -2;
    for (;;) {
        char options[64] = "Newcrv";
        double P[3];
        const int r = ask(nullptr, options, nullptr, -1, P, nullptr, nullptr);
        if (r == 3) {
            if (PickTestCurve() != 0) return -2;
            continue;
        }
        if (r != 0) return -2;
        double t0 = 0, t1 = 0, t = 0;
        HR_GetNurbDomain(&g_test_curve, &t0, &t1);
        const int code = HR_EvNurbClosestPoint(2, g_test_tree, t0, t1, P, &t);
        GI_Printf("HR_EvNurbClosestPoint() return code = %d\n", code);
        if (code < 0) return -1;
        double Q[3], T[3], U[3] = {0, 0, 0};
        if (HR_EvNurbUnitTangent(&g_test_curve, 0, t, 1, Q, T) < 0) return -1;
        GI_DrawTempLine(P, Q, -1, 0);
        double D[3];
        for (int k = 0; k < 3; k++) D[k] = P[k] - Q[k];
        HR_UnitVector(3, D, U);
        // Where the closest point lies inside a smooth curve, the line to P is square to the
        // tangent, so a dot near 0 and an angle near 90 degrees are expected; at a curve's end
        // other angles can be right. A dot of 0.5 prints as 60 degrees. The clamp keeps rounding
        // just past 1 from making acos return NaN.
        const double dot = HR_DotProduct(3, U, T);
        GI_Printf("Distance = %g, Angle = %g degrees, dot = %g\n", HR_Distance(3, P, Q),
                  std::acos(std::fmax(-1.0, std::fmin(1.0, dot))) * 180.0 / M_PI, dot);
    }
}

int GI_Cmd_testcp(void)
{
    GI_BeginCommand();
    GI_TestClosestPoints(GI_GetPointWithOptions);
    return GI_CancelCommand();
}

// ---- testaddkn ---------------------------------------------------------------------------

int GI_TestAddKnot(const HR_Nurb* nurb, double t)
{
    // 1, 2, 3, the third becoming full multiplicity when the order exceeds 4.
    const int mults[3] = {1, 2, nurb->order > 4 ? nurb->order - 1 : 3};
    int added = 0;
    for (int m : mults) {
        // A multiplicity must stay below the order. Order 6 tries 1, 2 and 5, order 4 tries 1, 2
        // and 3, order 3 stops after 2, and order 2 after 1.
        if (m >= nurb->order) break;
        HR_Nurb copy = {};
        // Each multiplicity starts from a new copy, so the insertions do not add up and the
        // caller's curve is untouched.
        HR_CopyNurb(nurb, &copy);
        const int r = HR_AddNurbKnot(&copy, 1, 1, m, t);
        if (r != 0) GI_Printf("HR_AddNurbKnot( mult = %d) = %d\n", m, r);
        if (GI_AddNurb(&copy) == 0) added++;
    }
    return added;
}

namespace {

int AddKnotWorker(void)
{
    void* C = nullptr;
    if (GI_PickOne(nullptr, 1, 0, &C, nullptr) != 0) return -2;
    GI_HighlightObject(C);
    double t = 0, P[3];
    if (GI_PickPointOnObject("Knot insertion point", C, &t, P) != 0) return -2;
    NK_SPLINE* bs = nullptr;
    if (nk_ob_to_bs(C, &bs) < 0 || !bs) return -1;
    HR_Nurb nurb = {};
    const int rc = HR_ConvertNK_SPLINEToNurb(bs, &nurb);
    nk_bs_free(&bs);
    if (rc < 0) return -1;
    GI_TestAddKnot(&nurb, t);
    // GI_TestAddKnot worked on copies, so the converted curve is still owned here.
    std::free(nurb.cv);
    std::free(nurb.knot);
    return 0;
}

}  // namespace

int GI_Cmd_testaddkn(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(AddKnotWorker());
}
