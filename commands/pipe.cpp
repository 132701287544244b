// pipe.cpp: "Pipe" sweeps circles of a begin and an end radius along a
// curve: one tube face, the face closed with planar caps, or (Thick) an
// inner and an outer wall joined with annular caps. A closed rail gives one
// closed tube.
#include "commands/commands.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

int PipeCap = 1;
int PipeThick = 0;

// The circle of the radius about the rail's point at t, normal to it.
static int RailCircle(const HR_Nurb* rail, double t, int side, double radius, CircleSpec* out)
{
    double P[3], T[3];
    if (HR_EvNurbUnitTangent(rail, -1, t, side, P, T) < 0) return 0;
    MakeFrameFromNormal(P, T, &out->frame);
    out->radius = radius;
    return 1;
}

NK_FACE* MakePipeSurface(const CircleSpec* begin, const CircleSpec* end, const HR_Nurb* rail)
{
    HR_Nurb shape[2] = {};
    if (CircleToNurb(begin, &shape[0]) != HR_SUCCESS ||
        CircleToNurb(end ? end : begin, &shape[1]) != HR_SUCCESS) {
        FreeNurb(&shape[0]);
        FreeNurb(&shape[1]);
        return nullptr;
    }
    double params[2] = {GetNurbDomainStart(rail), GetNurbDomainEnd(rail)};
    double* cvs[2] = {shape[0].cv, shape[1].cv};
    HR_SweepInput in = {};
    in.shape_count = 2;
    in.shape_is_rat = shape[0].is_rat;
    in.shape_order = shape[0].order;
    in.shape_cv_count = shape[0].cv_count;
    in.shape_knot = shape[0].knot;
    in.shape_cv = cvs;
    in.is_closed = end ? 0 : HR_IsClosedNurb(rail) > 0;
    in.tolerance = 0.01;
    in.apRail[0] = (HR_Nurb*)rail;
    in.aRailParameter[0] = params;
    HR_NurbSrf srf = {};
    NK_FACE* face = nullptr;
    if (HR_1RailSweep(&in, &srf) == HR_SUCCESS) {
        NK_SURFACE* s = NurbSrfToNkSurface(&srf);
        if (s) face = nk_srf_to_face(s);
        if (!face) nk_free((void**)&s);
    }
    // The sweep may share the shapes' knot vector with its result.
    if (srf.knot[1] == shape[0].knot) srf.knot[1] = nullptr;
    FreeNurbSrf(&srf);
    FreeNurb(&shape[0]);
    FreeNurb(&shape[1]);
    return face;
}

struct PipePreview {
    CircleSpec circles[4];  // begin first and second, end first and second
    int count;
    CircleSpec moving;
    double cursor[3];
};

static int DrawPipePreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const PipePreview* p = (const PipePreview*)data;
    for (int i = 0; i < p->count; i++) {
        DrawCircle(vp, &p->circles[i], DRAW_WINDOW);
        DrawCursorMarker(vp, p->circles[i].frame.origin);
    }
    DrawCircle(vp, &p->moving, DRAW_WINDOW);
    DrawCursorMarker(vp, p->cursor);
    return 1;
}

static void PreviewPipeRadius(GETPOINT* gp)
{
    PipePreview* p = (PipePreview*)gp->user_data;
    CopyPoint3(p->cursor, gp->point);
    p->moving.radius = PointDistance(gp->point, p->moving.frame.origin);
    DrawFeedback(gp->viewport, DrawPipePreview, p);
}

// A radius about the circle's frame: a point (its distance from the
// centre) or a typed number (its absolute value). With options the Cap and
// Thick toggles are offered and the question repeats. 1 with the radius in
// the circle, 0 on any other answer.
static int AskPipeRadius(const char* prompt, int options, PipePreview* preview, CircleSpec* circle)
{
    for (;;) {
        char text[64];
        snprintf(text, sizeof text, "Cap=%s Thick=%s", PipeCap ? "Yes" : "No",
                 PipeThick ? "Yes" : "No");
        preview->moving = *circle;
        GETPOINT gp;
        InitGetPoint(&gp);
        gp.prompt = prompt;
        gp.mode = 6;
        gp.plane = circle->frame;
        gp.flags = GPF_NUMBER;
        gp.draw_callback = PreviewPipeRadius;
        gp.user_data = preview;
        if (options) gp.options = text;
        const int result = GetPoint(&gp);
        if (result == GP_POINT) {
            circle->radius = PointDistance(gp.point, circle->frame.origin);
            return 1;
        }
        if (result == GP_NUMBER && std::isfinite(gp.number) && std::fabs(gp.number) < 1e300) {
            circle->radius = std::fabs(gp.number);
            return 1;
        }
        if (result == GP_NUMBER) continue;
        if (result == GP_OPTION && options) {
            if (gp.option == 0) PipeCap = !PipeCap;
            if (gp.option == 1) PipeThick = !PipeThick;
            continue;
        }
        return 0;
    }
}

static int EndPipe(HR_Nurb* rail, int result)
{
    FreeNurb(rail);
    ClearAllHighlights();
    UpdateDisplay();
    return result;
}

// Adds the face made a shell and closed with planar caps; the uncapped
// shell when capping fails.
static void AddCappedPipe(NK_FACE* face)
{
    NK_SHELL* sh = nk_faces_to_sh(face);
    if (!sh) {
        AddToScene(face);
        return;
    }
    int err = 0;
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    if (nk_sh_cap_planar(sh, tol, tol, &err) <= 0) ConsolePrint("Unable to construct end caps.\n");
    AddToScene(sh);
}

// The circle as a new kernel curve, or null.
static NK_CURVE* CircleCurve(const CircleSpec* circle)
{
    void* c = NewCircleCurve(circle);
    if (!c || nk_ob_rec(c) == NK_CURVE_ID) return (NK_CURVE*)c;
    NK_CURVE* crv = nullptr;
    if (nk_ob_to_crv(c, &crv) != 0) nk_free((void**)&crv);
    nk_free(&c);
    return crv;
}

// The annular cap between two circles of one end, or null.
static NK_FACE* AnnularCap(const CircleSpec* a, const CircleSpec* b)
{
    NK_CURVE* ca = CircleCurve(a);
    NK_CURVE* cb = CircleCurve(b);
    int code = 0, err = 0;
    NK_FACE* face = ca && cb ? nk_face_planar_2crv(ca, cb, 0.01, 0.001, &code, &err) : nullptr;
    nk_free((void**)&ca);
    nk_free((void**)&cb);
    return face;
}

// Thick pipe: inner and outer walls, with annular caps at the ends that
// are not pinched, joined into one shell when possible.
static int MakeThickPipe(const HR_Nurb* rail, const CircleSpec* c)
{
    CircleSpec inner[2], outer[2];
    int pinched[2];
    for (int e = 0; e < 2; e++) {
        const CircleSpec& a = c[2 * e];
        const CircleSpec& b = c[2 * e + 1];
        inner[e] = a.radius <= b.radius ? a : b;
        outer[e] = a.radius <= b.radius ? b : a;
        pinched[e] = std::fabs(a.radius - b.radius) < 1e-6;
    }
    if (pinched[0] && pinched[1]) {
        ConsolePrint("Can't have a pipe with both ends pinched together.\n");
        return 0;
    }
    NK_FACE* in = MakePipeSurface(&inner[0], &inner[1], rail);
    NK_FACE* out = in ? MakePipeSurface(&outer[0], &outer[1], rail) : nullptr;
    if (!in || !out) {
        nk_free((void**)&in);
        nk_free((void**)&out);
        ConsolePrint("Couldn't create surfaces.\n");
        return 0;
    }
    if (PipeCap) {
        NK_FACE* cap[2] = {nullptr, nullptr};
        bool caps_ok = true;
        for (int e = 0; e < 2; e++) {
            if (pinched[e]) continue;
            cap[e] = AnnularCap(&inner[e], &outer[e]);
            if (!cap[e]) caps_ok = false;
        }
        void* joined = nullptr;
        if (!caps_ok) {
            ConsolePrint("Unable to create the caps.\n");
        } else {
            void* pieces[3] = {cap[0] ? cap[0] : cap[1], out, cap[0] ? cap[1] : nullptr};
            void* acc = in;
            bool ok = true;
            for (void* piece : pieces) {
                if (!piece || !ok) continue;
                void* next = nullptr;
                ok = nk_join(acc, piece, &next) == 0 && next;
                if (acc != in) nk_free(&acc);
                acc = ok ? next : nullptr;
            }
            if (ok && acc != in) joined = acc;
            if (!ok) ConsolePrint("Unable to join pieces together.\n");
        }
        nk_free((void**)&cap[0]);
        nk_free((void**)&cap[1]);
        if (joined) {
            nk_free((void**)&in);
            nk_free((void**)&out);
            AddToScene(joined);
            return 1;
        }
    }
    AddToScene(in);
    AddToScene(out);
    return 1;
}

int PipeCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose a curve to create a pipe from";
    go.kind = 1;
    if (GetObj(&go) != GP_POINT) return 0;
    HR_Nurb rail = {};
    if (!NkCurveToNurb(&rail, go.object)) return EndPipe(&rail, 0);
    const bool closed = HR_IsClosedNurb(&rail) > 0;
    if (!closed && IsNearCurveEnd(go.object, go.point) == 1) HR_ReverseNurb(&rail);
    const double t0 = GetNurbDomainStart(&rail), t1 = GetNurbDomainEnd(&rail);
    double t = t0;
    if (closed) nk_crv_pt_param(go.object, go.point, 0, &t);
    PipePreview preview = {};
    CircleSpec c[4] = {};
    if (!RailCircle(&rail, t, 1, 0, &c[0])) return EndPipe(&rail, 0);
    if (closed) {
        if (!AskPipeRadius("Choose a radius for the closed pipe", 0, &preview, &c[0]))
            return EndPipe(&rail, 0);
        if (!(c[0].radius >= 1e-6)) {
            ConsolePrint("Radius is too small.\n");
            return EndPipe(&rail, 0);
        }
        CircleSpec start = {};
        RailCircle(&rail, t0, 1, c[0].radius, &start);
        NK_FACE* face = MakePipeSurface(&start, nullptr, &rail);
        FreeNurb(&rail);
        ClearAllHighlights();
        if (!face) {
            UpdateDisplay();
            return 0;
        }
        AddToScene(face);
        return 1;
    }
    if (!AskPipeRadius("Choose beginning radius", 1, &preview, &c[0])) return EndPipe(&rail, 0);
    preview.circles[preview.count++] = c[0];
    if (PipeThick) {
        if (c[0].radius == 0) {
            ConsolePrint("Can't have a thick pipe with a zero radius.\n");
            return EndPipe(&rail, 0);
        }
        c[1] = c[0];
        if (!AskPipeRadius("Choose second radius for beginning", 0, &preview, &c[1]))
            return EndPipe(&rail, 0);
        if (c[1].radius == 0) {
            ConsolePrint("Can't have a thick pipe with a zero radius.\n");
            return EndPipe(&rail, 0);
        }
        preview.circles[preview.count++] = c[1];
    }
    if (!RailCircle(&rail, t1, -1, c[0].radius, &c[2])) return EndPipe(&rail, 0);
    if (!AskPipeRadius(PipeThick ? "Choose first end radius" : "Choose end radius", 0, &preview,
                       &c[2]))
        return EndPipe(&rail, 0);
    if (PipeThick) {
        if (c[2].radius == 0) {
            ConsolePrint("Can't have a thick pipe with a zero radius.\n");
            return EndPipe(&rail, 0);
        }
        preview.circles[preview.count++] = c[2];
        c[3] = c[2];
        if (!AskPipeRadius("Choose second radius for end", 0, &preview, &c[3]))
            return EndPipe(&rail, 0);
        if (c[3].radius == 0) {
            ConsolePrint("Can't have a thick pipe with a zero radius.\n");
            return EndPipe(&rail, 0);
        }
        const int result = MakeThickPipe(&rail, c);
        return EndPipe(&rail, result);
    }
    NK_FACE* face = MakePipeSurface(&c[0], &c[2], &rail);
    if (!face) return EndPipe(&rail, 0);
    if (PipeCap)
        AddCappedPipe(face);
    else
        AddToScene(face);
    return EndPipe(&rail, 1);
}

// ---- ExtendSrfPt and ExtendSrf --------------------------------------------------------------

int FindEdgeSide(void* edge, const double* pick, NK_FACE** face, int* side)
{
    if (nk_ob_rec(edge) != NK_CURVE_ID) return 0;
    NK_TEDGE* te = (NK_TEDGE*)((NK_CURVE*)edge)->owner;
    if (nk_ob_rec(te) != NK_TEDGE_ID || nk_ob_rec(te->owner) != NK_BOUNDARY_ID) return 0;
    NK_FACE* f = te->owner->owner;
    if (nk_ob_rec(f) != NK_FACE_ID || !f->srf) return 0;
    double uv[2], ud[2], vd[2];
    if (nk_srf_pt_param(f->srf, pick, 0, uv) < 0) return 0;
    nk_srf_domain(f->srf, ud, vd);
    const double gaps[4] = {std::fabs(uv[0] - ud[0]), std::fabs(uv[1] - vd[0]),
                            std::fabs(uv[0] - ud[1]), std::fabs(uv[1] - vd[1])};
    static const int kSides[4] = {1, 3, 2, 4};
    for (int i = 0; i < 4; i++) {
        if (gaps[i] < 1e-6) {
            *face = f;
            *side = kSides[i];
            return 1;
        }
    }
    return 0;
}

// The parameter step that continues the spline's end (at_end 1) or start
// to the target at its speed there: 1, or 0 when it cannot be evaluated
// or the target is the end point.
static int RowExtension(NK_SPLINE* bs, const double* target, int at_end, double* step)
{
    double dom[2], C[3], D[3];
    if (nk_domain(bs, dom) != 0 || bs->dim != 3) return 0;
    if (nk_eval1_1(at_end ? dom[1] : dom[0], bs, C, D) < 0) return 0;
    const double speed = GetVectorLength(D);
    if (!(speed > 0)) return 0;
    *step = PointDistance(C, target) / speed;
    return *step > 1e-10 && std::isfinite(dom[0] - *step) && std::isfinite(dom[1] + *step);
}

// The spline's end polynomial continued by step past the end (or start),
// with a knot kept at the old end: one more control point.
static int ExtendRow(NK_SPLINE* bs, double step, int at_end)
{
    double dom[2];
    if (nk_domain(bs, dom) != 0) return 0;
    const double t = at_end ? dom[1] : dom[0];
    if (!(at_end ? nk_bs_ext_end(bs, t + step) : nk_bs_ext_start(bs, t - step))) return 0;
    nk_bs_kn_ins(t, 1, bs);  // the control-point count is checked afterwards
    return 1;
}

// Every control-point row across the side continued past its end: to the
// point P (by_vector 0), or each by B - A. The first direction of the
// surface crosses the side once sides 3 and 4 are transposed.
static int ExtendSurfaceRows(const HR_NurbSrf* surface, const double* P, const double* A,
                             const double* B, int by_vector, int side, HR_NurbSrf* out)
{
    *out = HR_NurbSrf{};
    if (side < 1 || side > 4 || surface->dim != 3) return 0;
    HR_NurbSrf src = {};
    // A working copy, transposed for the v sides.
    src = *surface;
    src.knot[0] = src.knot[1] = nullptr;
    src.cv = nullptr;
    if (!AllocNurbSrf(&src)) return 0;
    const int width = surface->dim + surface->is_rat;
    const size_t cvs = (size_t)surface->cv_count[0] * (size_t)surface->cv_count[1] * (size_t)width;
    memcpy(src.cv, surface->cv, cvs * sizeof(double));
    for (int d = 0; d < 2; d++)
        memcpy(src.knot[d], surface->knot[d],
               (size_t)(surface->order[d] + surface->cv_count[d] - 2) * sizeof(double));
    const int transposed = side >= 3;
    if (transposed && HR_TransposeNurbSrf(&src) != 0) {
        FreeNurbSrf(&src);
        return 0;
    }
    const int at_end = side == 2 || side == 4;
    // A row of order 2 continued to a point off its line would turn a
    // corner at the old end, which is no smooth continuation (and leaves
    // edges with a corner): such rows are raised to order 3 first, and the
    // extension leaves the old end along the row.
    const int raise = src.order[0] == 2;
    std::vector<HR_Nurb> rows((size_t)src.cv_count[1]);
    int ok = 1;
    double step = 0;
    const double shift[3] = {by_vector ? B[0] - A[0] : 0, by_vector ? B[1] - A[1] : 0,
                             by_vector ? B[2] - A[2] : 0};
    for (int i = 0; ok && i < src.cv_count[1]; i++) {
        HR_Nurb row = {};
        row.dim = src.dim;
        row.is_rat = src.is_rat;
        row.order = src.order[0];
        row.cv_count = src.cv_count[0];
        if (!AllocNurb(&row)) {
            ok = 0;
            break;
        }
        for (int k = 0; k < row.cv_count; k++)
            memcpy(row.cv + (size_t)k * width,
                   src.cv + ((size_t)k * (size_t)src.cv_count[1] + (size_t)i) * width,
                   (size_t)width * sizeof(double));
        memcpy(row.knot, src.knot[0], (size_t)(row.order + row.cv_count - 2) * sizeof(double));
        NK_SPLINE* bs = NurbToNkSpline(&row);
        FreeNurb(&row);
        if (bs && raise) {
            NK_SPLINE* up = nk_bs_deg_raise(bs);
            nk_free((void**)&bs);
            bs = up;
        }
        double target[3];
        if (bs && by_vector) {
            nk_bs_end_pt(bs, at_end, target);
            for (int c = 0; c < 3; c++) target[c] += shift[c];
        } else {
            CopyPoint3(target, P);
        }
        HR_Nurb& longer = rows[(size_t)i];
        ok = bs && (i > 0 || RowExtension(bs, target, at_end, &step)) &&
             ExtendRow(bs, step, at_end) && NkSplineToNurb(&longer, bs) &&
             longer.cv_count == rows[0].cv_count && longer.order == rows[0].order &&
             longer.is_rat == src.is_rat;
        if (ok) {
            // The new end control point is the target (its weight kept).
            double* cv = longer.cv + (size_t)(at_end ? longer.cv_count - 1 : 0) * width;
            const double w = longer.is_rat ? cv[3] : 1.0;
            for (int c = 0; c < 3; c++) cv[c] = target[c] * w;
        }
        nk_free((void**)&bs);
    }
    // The rows fill the new surface, with the knots of row 0 across the
    // side and the second direction's knots unchanged.
    HR_NurbSrf dst = {};
    if (ok) {
        dst.dim = src.dim;
        dst.is_rat = src.is_rat;
        dst.order[0] = rows[0].order;
        dst.order[1] = src.order[1];
        dst.cv_count[0] = rows[0].cv_count;
        dst.cv_count[1] = src.cv_count[1];
        ok = AllocNurbSrf(&dst);
    }
    for (int i = 0; ok && i < dst.cv_count[1]; i++)
        for (int k = 0; k < dst.cv_count[0]; k++)
            memcpy(dst.cv + ((size_t)k * (size_t)dst.cv_count[1] + (size_t)i) * width,
                   rows[(size_t)i].cv + (size_t)k * width, (size_t)width * sizeof(double));
    if (ok) {
        memcpy(dst.knot[0], rows[0].knot,
               (size_t)(dst.order[0] + dst.cv_count[0] - 2) * sizeof(double));
        memcpy(dst.knot[1], src.knot[1],
               (size_t)(src.order[1] + src.cv_count[1] - 2) * sizeof(double));
    }
    for (HR_Nurb& row : rows) FreeNurb(&row);
    FreeNurbSrf(&src);
    if (ok && transposed) ok = HR_TransposeNurbSrf(&dst) == 0;
    if (!ok) {
        FreeNurbSrf(&dst);
        return 0;
    }
    *out = dst;
    return 1;
}

int ExtendSurfaceToPoint(const HR_NurbSrf* surface, const double* P, int side, HR_NurbSrf* out)
{
    return ExtendSurfaceRows(surface, P, nullptr, nullptr, 0, side, out);
}

int ExtendSurfaceByVector(const HR_NurbSrf* surface, const double* A, const double* B, int side,
                          HR_NurbSrf* out)
{
    return ExtendSurfaceRows(surface, nullptr, A, B, 1, side, out);
}

// The two commands: an edge of a free face picked on a side of its
// surface's domain, then the point.
static int ExtendSurfaceCommand(int by_vector)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1;
    if (GetObj(&go) != GP_POINT) return 0;
    ClearAllHighlights();
    UpdateDisplay();
    NK_FACE* face = nullptr;
    int side = 0;
    if (!FindEdgeSide(go.object, go.point, &face, &side)) return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    if (GetPoint(&gp) != GP_POINT) return 0;
    if (face->owner || !IsNkObjectRoot(face)) return 1;  // a shell's face is not replaced
    HR_NurbSrf nurb = {}, longer = {};
    if (HR_ConvertNK_SURFACEToNurbSrf(face->srf, &nurb) == 0 &&
        (by_vector ? ExtendSurfaceByVector(&nurb, go.point, gp.point, side, &longer)
                   : ExtendSurfaceToPoint(&nurb, gp.point, side, &longer))) {
        NK_SURFACE* srf = NurbSrfToNkSurface(&longer);
        if (srf) {
            void* old = face;
            GI_DeleteObjectAndRedraw(&old);
            AddToScene(srf);
        }
    }
    FreeNurbSrf(&nurb);
    FreeNurbSrf(&longer);
    return 1;
}

int ExtendSrfPtCommand(void)
{
    return ExtendSurfaceCommand(0);
}

int ExtendSrfCommand(void)
{
    return ExtendSurfaceCommand(1);
}
