// annotate.cpp: annotation points (text dots, arrows and curve-end
// arrowheads), the trimmed-edge probe "nktest" and the small measuring and
// checking commands: Angle, TestMaxSpeed, pcrvlen, TestRefit, TestZClip and
// TestFrame.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "commands/commands.h"
#include "display/display.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/win.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

// ---- annotations ---------------------------------------------------------------------------

// A Point at `point` carrying the user string `name` with a copy of the
// `size` bytes of data, added to the scene as one undoable object; 0 when
// memory runs out (nothing is added then).
static int AddAnnotationPoint(const double* point, const char* name, const void* data, int size)
{
    Header* h = NewPointObject(point);
    if (!h) return 0;
    UserString* s = AddUserString(h, name);
    void* copy = s ? malloc(size_t(size)) : nullptr;
    if (!copy) {
        FreeUserStrings(h);
        free(h);
        return 0;
    }
    memcpy(copy, data, size_t(size));
    s->data = copy;
    s->size = size;
    AddObjectToScene(h);
    UpdateDisplay();
    return 1;
}

int AnnotateDotCommand(void)
{
    char text[200];
    if (GetString("Text to display", 0, text, sizeof text) != 0) return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    if (GetPoint(&gp) != GP_POINT) return 0;
    return AddAnnotationPoint(gp.point, "ZkAnnotateDot", text, int(strlen(text)) + 1);
}

int AnnotateArrowCommand(void)
{
    double line[6];
    if (!GetTwoPointLine(line, nullptr, nullptr)) return 0;
    const double vector[3] = {line[3] - line[0], line[4] - line[1], line[5] - line[2]};
    return AddAnnotationPoint(line, "ZkAnnotateArrow", vector, int(sizeof vector));
}

int AnnotateArrowheadCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose a curve to add an arrowhead to.";
    go.kind = 1;
    const GetPointResult r = GetObj(&go);
    ClearAllHighlights();
    if (r != GP_POINT || !go.object) return 0;
    void* curve = go.object;
    double dom[2];
    if (nk_domain(curve, dom) < 0) return 0;
    // The tangent at the nearer end, turned at the start so that it points
    // away from the curve.
    const int at_end = IsNearCurveEnd(curve, go.point);
    double P[3], T[3], K[3];
    if (nk_tan_crvtr1(at_end ? dom[1] : dom[0], curve, at_end ? -1 : 1, P, T, K) < 0) return 0;
    const double sign = at_end ? 1.0 : -1.0;
    const double vector[3] = {sign * T[0] * 0.00001, sign * T[1] * 0.00001, sign * T[2] * 0.00001};
    return AddAnnotationPoint(P, "ZkAnnotateArrow", vector, int(sizeof vector));
}

// ---- nktest --------------------------------------------------------------------------------

namespace {
struct PedgeProbe {
    NK_TEDGE* edge;
    double uv[3];  // the parameter-space point, third coordinate 0
};
}  // namespace

// The parameter-space point of the edge's 3-D parameter t: 1 with it in
// probe->uv and the parameter-space parameter in *tp.
static int ProbePedge(PedgeProbe* probe, double t, double* tp)
{
    NK_CURVE* pcurve = nk_te_pedge(probe->edge);
    if (!pcurve) return 0;
    double tq = 0;
    if (nk_te_pedge_t(probe->edge, t, tp, &tq) < 0) return 0;
    double uv[3] = {0, 0, 0};
    if (nk_eval1_0(*tp, pcurve, uv) < 0) return 0;
    probe->uv[0] = uv[0];
    probe->uv[1] = uv[1];
    probe->uv[2] = 0;
    return 1;
}

static int DrawPedgePoint(Viewport* vp, void* data)
{
    DrawCursorMarker(vp, static_cast<PedgeProbe*>(data)->uv);
    return 1;
}

static void PreviewPedgePoint(GETPOINT* gp)
{
    PedgeProbe* probe = static_cast<PedgeProbe*>(gp->user_data);
    double tp;
    if (!ProbePedge(probe, gp->curve_t, &tp)) return;
    DrawFeedback(gp->viewport, DrawPedgePoint, probe);
    ConsolePrint("Pedge t = %g\n", tp);
}

int NktestCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 2;
    if (GetObj(&go) != GP_POINT || !go.object) return 0;
    PedgeProbe probe = {static_cast<NK_TEDGE*>(go.object), {0, 0, 0}};
    NK_CURVE* curve = nk_te_edge(probe.edge);
    if (!curve) return 0;
    ClearAllHighlights();
    UpdateDisplay();
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 7;
    gp.object = curve;
    gp.draw_callback = PreviewPedgePoint;
    gp.user_data = &probe;
    if (GetPoint(&gp) != GP_POINT) return 0;
    double tp;
    ProbePedge(&probe, gp.curve_t, &tp);
    return 1;
}

// ---- Angle, TestMaxSpeed, pcrvlen ----------------------------------------------------------

// The unit direction of a two-point line, 0 when its points coincide.
static int LineDirection(const double* line, double* dir)
{
    const double d[3] = {line[3] - line[0], line[4] - line[1], line[5] - line[2]};
    const double len = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0) || !std::isfinite(len)) return 0;
    for (int i = 0; i < 3; i++) dir[i] = d[i] / len;
    return 1;
}

int AngleCommand(void)
{
    double line1[6], line2[6], a[3], b[3];
    if (!GetTwoPointLine(line1, "Beginning of line 1", "End of line 1")) return 0;
    if (!LineDirection(line1, a)) return 0;
    if (!GetTwoPointLine(line2, "Beginning of line 2", "End of line 2")) return 0;
    if (!LineDirection(line2, b)) return 0;
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    if (dot > 1) dot = 1;
    if (dot < -1) dot = -1;
    ConsolePrint("Angle is %g\n", acos(dot) * 180.0 / M_PI);
    return 1;
}

int TestMaxSpeedCommand(void)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return 0;
    const DWORD start = GetTickCount();
    for (int i = 0; i < 100; i++) {
        RotateView(vp, VK_RIGHT);
        RegenViewport(vp);
    }
    const DWORD elapsed = GetTickCount() - start;
    ConsolePrint("Time to regen viewport 100 times = %.2lf seconds\n", double(elapsed) / 1000.0);
    return 1;
}

int PcrvlenCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 2;
    if (GetObj(&go) != GP_POINT || !go.object) return 0;
    NK_CURVE* pcurve = nk_te_pedge(static_cast<NK_TEDGE*>(go.object));
    double dom[2];
    if (!pcurve || nk_domain(pcurve, dom) < 0) return 0;
    ConsolePrint("domain width = %g\n", dom[1] - dom[0]);
    return 1;
}

// ---- TestRefit -----------------------------------------------------------------------------

// The refitted curve takes the old one's place: it shows its control
// points when the old one did and is selected then.
static void ReplaceByRefit(void* old, void* fitted)
{
    Header* old_header = GetNkObjectHeader(old);
    const int points_on = old_header ? ArePointsOn(old_header) : 0;
    GI_AddObject(fitted);
    Header* h = GetNkObjectHeader(fitted);
    if (points_on && h) {
        PointsOn(h);
        RegenObjectDisplayLists(h);
        h->flags |= HEADER_SELECTED;
    }
    GI_DeleteObject(&old);
}

int TestRefitCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1;
    const GetPointResult r = GetObj(&go);
    ClearAllHighlights();
    if (r != GP_POINT || !go.object) return 0;
    HR_Nurb source = {}, fit = {};
    NK_CURVE* fitted = nullptr;
    if (NkCurveToNurb(&source, go.object)) {
        const double t0 = GetNurbDomainStart(&source), t1 = GetNurbDomainEnd(&source);
        if (HR_NurbFitToNurb(&source, t0, t1, 0.05, -1.0, 0, &fit) >= 0 && fit.cv)
            fitted = NurbToNkCurve(&fit);
    }
    if (fitted)
        ReplaceByRefit(go.object, fitted);
    else
        ConsolePrint("Unable to fit to that curve.\n");
    free(source.cv);
    free(source.knot);
    free(fit.cv);
    free(fit.knot);
    RedrawAllViewports();
    UpdateDisplay();
    return 1;
}

// ---- TestZClip, TestFrame ------------------------------------------------------------------

// The near clipping distance of the viewport set to the signed distance of
// the point from its camera plane, and the viewport regenerated.
static void SetNearClip(Viewport* vp, const double* point)
{
    if (!vp) return;
    const double d[3] = {point[0] - vp->camera[0], point[1] - vp->camera[1],
                         point[2] - vp->camera[2]};
    vp->clipdist = d[0] * vp->zdir[0] + d[1] * vp->zdir[1] + d[2] * vp->zdir[2];
    SetupViewportProjection(vp);
    RegenViewport(vp);
}

static void PreviewNearClip(GETPOINT* gp)
{
    SetNearClip(gp->viewport, gp->point);
}

int TestZClipCommand(void)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.draw_callback = PreviewNearClip;
    if (GetPoint(&gp) != GP_POINT) return 0;
    SetNearClip(gp.viewport, gp.point);
    return 1;
}

namespace {
struct FrameProbe {
    NK_SURFACE* srf;
    double origin[3], x[3], y[3];
};
}  // namespace

// The frame's x axis in red and its y axis in green, one unit long.
static int DrawFrameProbe(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const FrameProbe* f = static_cast<const FrameProbe*>(data);
    const double* axes[2] = {f->x, f->y};
    const COLORREF colours[2] = {RGB(255, 0, 0), RGB(0, 255, 0)};
    for (int i = 0; i < 2; i++) {
        HPEN pen = CreatePen(PS_SOLID, 1, colours[i]);
        HGDIOBJ old = SelectObject(vp->hdc, pen);
        WorldSegment seg;
        CopyPoint3(seg.p0, f->origin);
        AddScaledVector(f->origin, axes[i], 1, seg.p1);
        DrawWorldLine(vp, &seg, DRAW_WINDOW);
        SelectObject(vp->hdc, old);
        DeleteObject(pen);
    }
    return 1;
}

static void PreviewSurfaceFrame(GETPOINT* gp)
{
    FrameProbe* f = static_cast<FrameProbe*>(gp->user_data);
    double N[3];
    if (nk_eval2_nrm(gp->face_uv[0], gp->face_uv[1], f->srf, 0, N) < 0) {
        EraseFeedback();
        return;
    }
    GetPerpendicularAxes(N, f->x, f->y);
    CopyPoint3(f->origin, gp->point);
    DrawFeedback(gp->viewport, DrawFrameProbe, f);
}

int TestFrameCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 8;
    if (GetObj(&go) != GP_POINT || !go.object) return 0;
    FrameProbe probe = {};
    probe.srf = nk_ob_rec(go.object) == NK_FACE_ID ? static_cast<NK_FACE*>(go.object)->srf : nullptr;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 7;
    gp.object = go.object;
    if (probe.srf) {
        gp.draw_callback = PreviewSurfaceFrame;
        gp.user_data = &probe;
    }
    const GetPointResult r = GetPoint(&gp);
    ClearAllHighlights();
    UpdateDisplay();
    return r == GP_POINT ? 1 : 0;
}
