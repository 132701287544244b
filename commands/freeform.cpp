// freeform.cpp: the free-form cubic curves drawn from picked points:
// "InterpCrv" through the points, "Curve" with the points as control points
// and "InterpCrvSrf" through points picked on a face, with the toolkit
// constructions they share.
#include "commands/commands.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

// ---- constructions ----------------------------------------------------------

// A closed run (the flag set, more than three points, the last on the
// first) drops its last point and becomes periodic.
static int InterpolateNurb(int dim, const double* points, int count, int smooth_close,
                           int closes, HR_Nurb* out)
{
    *out = HR_Nurb{};
    if (!points || count < 2)
        return 0;
    int end_type = 0;
    if (smooth_close && count > 3 && closes) {
        end_type = 2;
        count--;
    }
    if (HR_CubicNurbThroughPoints(dim, count, points, end_type, nullptr, nullptr, 2, out) != 0) {
        FreeNurbArrays(out);
        return 0;
    }
    return 1;
}

int InterpolatePointsNurb(const double* points, int count, int smooth_close, HR_Nurb* out)
{
    const int closes = count > 3 && PointsNearlyEqual(points + 3 * (count - 1), points);
    return InterpolateNurb(3, points, count, smooth_close, closes, out);
}

int InterpolatePoints2DNurb(const double* uv, int count, int smooth_close, HR_Nurb* out)
{
    const int closes = count > 3 && PointsEqual2D(uv + 2 * (count - 1), uv);
    return InterpolateNurb(2, uv, count, smooth_close, closes, out);
}

int ControlPointNurb(const double* points, int count, ControlPointStorage* out)
{
    if (!points || count < 2 || count > kControlPointRoom)
        return 0;
    HR_Nurb* c = &out->nurb;
    c->dim = 3;
    c->is_rat = 0;
    c->cv_count = count;
    c->cv = out->cv;
    c->knot = out->knot;
    memcpy(out->cv, points, 3 * sizeof(double) * count);
    if (count == 2) {
        c->order = 2;
        out->knot[0] = 0;
        out->knot[1] = 1;
    } else if (count == 3) {
        c->order = 3;
        out->knot[0] = out->knot[1] = 0;
        out->knot[2] = out->knot[3] = 1;
    } else {
        // 0, 0, 0, 1, 2, ..., n - 3, n - 3, n - 3: n + 2 knots.
        c->order = 4;
        out->knot[0] = out->knot[1] = 0;
        for (int i = 2; i < count; i++)
            out->knot[i] = i - 2;
        out->knot[count] = out->knot[count + 1] = count - 3;
    }
    return 1;
}

int ClosedControlPointNurb(const double* points, int count, int smooth_close,
                           ControlPointStorage* out)
{
    if (!points || count < 2)
        return 0;
    const double* p0 = points;
    const double* last = points + 3 * (count - 1);
    if (!smooth_close || count < 4 || !PointsNearlyEqual(last, p0))
        return ControlPointNurb(points, count, out);
    double u[3], w[3];
    SubtractPoints(p0, points + 3, u);                     // P1 - P0
    SubtractPoints(last, points + 3 * (count - 2), w);     // P(n-2) - P(n-1)
    if (IsZeroVector(u) || IsZeroVector(w))
        return ControlPointNurb(points, count, out);
    NormalizeVector(u);
    NormalizeVector(w);
    // A seam turning by about 90 degrees or more is a corner the user drew.
    if (u[0] * w[0] + u[1] * w[1] + u[2] * w[2] >= -0.01)
        return ControlPointNurb(points, count, out);
    if (count + 1 > kControlPointRoom)
        return 0;
    // The point before the seam moves onto the start tangent's line, and
    // the first point is appended, so the curve leaves and returns along u.
    double* copy = (double*)malloc(3 * sizeof(double) * (count + 1));
    if (!copy)
        return 0;
    memcpy(copy, points, 3 * sizeof(double) * count);
    const double d = PointDistance(points + 3 * (count - 2), p0);
    AddScaledVector(p0, u, -d / 2, copy + 3 * (count - 1));
    memcpy(copy + 3 * count, p0, 3 * sizeof(double));
    const int ok = ControlPointNurb(copy, count + 1, out);
    free(copy);
    return ok;
}

// ---- previews ----------------------------------------------------------------

// Markers at every point but the last and the cursor marker at the last.
static void DrawLoopMarkers(Viewport* vp, List* points)
{
    for (int i = 0; i + 1 < points->count; i++)
        DrawWorldPoint(vp, (double*)GetListItem(points, i), DRAW_WINDOW);
    if (points->count > 0)
        DrawCursorMarker(vp, (double*)GetListItem(points, points->count - 1));
}

static int PreviewInterpolatedCurve(Viewport* vp, void* data)
{
    CurvePointLoop* in = (CurvePointLoop*)data;
    if (MouseInterrupt())
        return 0;
    HR_Nurb c;
    if (InterpolatePointsNurb((double*)GetListItem(&in->points, 0), in->points.count,
                              !in->sharp, &c)) {
        DrawNurb(vp, &c, DRAW_WINDOW);
        FreeNurbArrays(&c);
    }
    DrawLoopMarkers(vp, &in->points);
    return 1;
}

// "Curve"'s fixed storage: the preview and the final curve are built in it.
static ControlPointStorage CurveStorage;

static int PreviewControlPointCurve(Viewport* vp, void* data)
{
    CurvePointLoop* in = (CurvePointLoop*)data;
    if (MouseInterrupt())
        return 0;
    if (ClosedControlPointNurb((double*)GetListItem(&in->points, 0), in->points.count,
                               !in->sharp, &CurveStorage))
        DrawNurb(vp, &CurveStorage.nurb, DRAW_WINDOW);
    DrawLoopMarkers(vp, &in->points);
    return 1;
}

// ---- InterpCrv and Curve --------------------------------------------------------

int InterpCrvCommand(void)
{
    CurvePointLoop in = {};
    in.sharp_word = 1;
    in.preview = PreviewInterpolatedCurve;
    if (!RunCurvePointLoop(&in))
        return 0;
    HR_Nurb c;
    if (InterpolatePointsNurb((double*)GetListItem(&in.points, 0), in.points.count, !in.sharp,
                              &c)) {
        AddToScene(NurbToNkSpline(&c));
        FreeNurbArrays(&c);
    } else {
        UpdateDisplay();
    }
    FreeCurvePointLoop(&in);
    return 1;
}

int CurveCommand(void)
{
    CurvePointLoop in = {};
    in.sharp_word = 1;
    in.preview = PreviewControlPointCurve;
    // Room for the closing copy of the first point and the point the seam
    // smoothing adds.
    in.max_points = kControlPointRoom - 2;
    if (!RunCurvePointLoop(&in))
        return 0;
    if (ClosedControlPointNurb((double*)GetListItem(&in.points, 0), in.points.count, !in.sharp,
                               &CurveStorage))
        AddToScene(NurbToNkSpline(&CurveStorage.nurb));
    else
        UpdateDisplay();
    FreeCurvePointLoop(&in);
    return 1;
}

// ---- InterpCrvSrf ----------------------------------------------------------------

// The parameter curve of the picks: a line for two, else interpolated; a
// kernel spline or null.
static NK_SPLINE* ParameterCurve(CurvePointLoop* in)
{
    const double* uv = (double*)GetListItem(&in->uv, 0);
    if (in->uv.count < 2)
        return nullptr;
    if (in->uv.count == 2)
        return nk_bs_line(uv, uv + 2, 2);
    HR_Nurb c;
    if (!InterpolatePoints2DNurb(uv, in->uv.count, !in->sharp, &c))
        return nullptr;
    NK_SPLINE* bs = NurbToNkSpline(&c);
    FreeNurbArrays(&c);
    return bs;
}

// The 3-D curve on the face over the parameter curve of the picks; null
// when none can be had (quiet unless report is set).
static NK_SPLINE* FitCurveOnFace(CurvePointLoop* in, int report)
{
    NK_SPLINE* pcrv = ParameterCurve(in);
    if (!pcrv)
        return nullptr;
    double dom[2];
    NK_SPLINE* crv = nullptr;
    if (nk_domain(pcrv, dom) < 0) {
        if (report)
            ConsolePrint("nk_domain failure on 2d bspline\n");
    } else {
        nk_fit_edge(pcrv, ((NK_FACE*)in->face)->srf, dom[0], nullptr, nullptr, dom[1], nullptr,
                    nullptr, 0.01, 6, &crv);
    }
    nk_free((void**)&pcrv);
    return crv;
}

static int PreviewCurveOnFace(Viewport* vp, void* data)
{
    CurvePointLoop* in = (CurvePointLoop*)data;
    if (MouseInterrupt())
        return 0;
    NK_SPLINE* crv = FitCurveOnFace(in, 0);
    HR_Nurb c;
    if (crv && NkSplineToNurb(&c, crv)) {
        DrawNurb(vp, &c, DRAW_WINDOW);
        FreeNurbArrays(&c);
    }
    nk_free((void**)&crv);
    DrawLoopMarkers(vp, &in->points);
    return 1;
}

int InterpCrvSrfCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose a face";
    go.kind = 8;
    if (GetObj(&go) != GP_POINT || !go.object)
        return 0;
    NK_FACE* face = (NK_FACE*)go.object;
    CurvePointLoop in = {};
    in.face = face;
    in.sharp_word = 1;
    in.preview = PreviewCurveOnFace;
    if (nk_srf_ray_new(face->srf, &in.ray_context) != 0)
        in.ray_context = nullptr;
    const int got = RunCurvePointLoop(&in);
    nk_srf_ray_free(&in.ray_context);
    HighlightNkObject(face, 0);
    RegenAllViewports();
    UpdateDisplay();
    if (!got)
        return 0;
    NK_SPLINE* crv = FitCurveOnFace(&in, 1);
    FreeCurvePointLoop(&in);
    if (!crv)
        return 0;
    AddToScene(crv);
    return 1;
}
