// curveend.cpp: tools at the ends of curves: the curvature circle, the
// continuity report of two curve ends, matching one curve's end to
// another's, a perpendicular blend between two curves, a Bezier that
// continues an end with its curvature, sliding the control points next to
// the ends, moving the seam of a closed curve, and the curvature of a
// face's surface across one of its edges.
#include "commands/commands.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The commands here pick curves or points, evaluate position, tangent and curvature there, and
// then report the result, preview it or build new geometry from it. FixCurveEnd and EndBulge edit
// control points in HR_Nurb form, and a changed curve goes back into the scene through
// ReplaceCurve. Live previews work in pairs: a GETPOINT callback fills a work record on the
// command's stack and hands it to a draw callback, which gives up when MouseInterrupt returns
// nonzero. Much of the end matching rests on the curvature vector, which stays the same when a
// curve's direction is reversed.
static double Dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// ---- the curvature circle ---------------------------------------------------------------

int CurvatureCircleFromDerivs(const double* P, const double* T, const double* K, CircleSpec* out)
{
    // K is the curvature vector, so its length is 1/radius and it points from P to the centre.
    const double k = GetVectorLength(K);
    // Written as a negated test so that a NaN length fails too. Curvature below 1e-6, a radius
    // above a million units, counts as straight, and out is left untouched.
    if (!(k >= 1e-6)) return 0;
    double c[3];
    // K / k is the unit direction and 1 / k the radius, hence the factor 1 / k². With K = (0, 0.5,
    // 0), k is 0.5, the factor is 4, the centre is P + (0, 2, 0) and the radius is 2.
    AddScaledVector(P, K, 1 / (k * k), c);
    CopyPoint3(out->frame.origin, c);
    // The x axis runs from P towards the centre and the y axis along the tangent, so P itself lies
    // on the negative x side of the circle.
    CopyPoint3(out->frame.x, K);
    NormalizeVectorOrZero(out->frame.x);
    CopyPoint3(out->frame.y, T);
    NormalizeVectorOrZero(out->frame.y);
    out->radius = PointDistance(P, c);
    return 1;
}

int GetCurvatureCircle(void* curve, double t, CircleSpec* out)
{
    double P[3], T[3], K[3];
    // A negative return means the evaluation failed. A straight spot is rejected later, inside
    // CurvatureCircleFromDerivs, so 0 from here can mean either.
    if (nk_tan_crvtr1(t, curve, 1, P, T, K) < 0) return 0;
    return CurvatureCircleFromDerivs(P, T, K, out);
}

// ---- picking curves ----------------------------------------------------------------------

// A curve picked with the prompt (null: the default): the object and the
// point of the pick, or 0.
static int PickCurve(const char* prompt, void** curve, double* point)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = prompt;
    go.kind = 1;
    if (GetObj(&go) != GP_POINT || !go.object) return 0;
    *curve = go.object;
    if (point) CopyPoint3(point, go.point);
    return 1;
}

// The domain end nearer the point (1 the end, 0 the start) and its parameter.
static int NearerEnd(void* curve, const double* point, double* t)
{
    const int end = IsNearCurveEnd(curve, point) ? 1 : 0;
    *t = end ? GetCurveDomainEnd(curve) : GetCurveDomainStart(curve);
    return end;
}

// The picked curve replaced by `replacement` (consumed): its scene object
// deleted and the new one added.
static void ReplaceCurve(void* picked, void* replacement)
{
    // The delete call takes the address of the pointer, so it is given a local copy.
    void* ob = picked;
    DeleteNkObjectHeader(&ob);
    RedrawAllViewports();
    if (replacement) AddToScene(replacement);
}

// ---- Curvature ----------------------------------------------------------------------------

struct CurvaturePreview {
    CircleSpec circle;
    double cursor[3];
};

static int DrawCurvaturePreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const CurvaturePreview* p = (const CurvaturePreview*)data;
    DrawCircle(vp, &p->circle, DRAW_WINDOW);
    DrawCursorMarker(vp, p->cursor);
    return 1;
}

static void PreviewCurvatureCircle(GETPOINT* gp)
{
    CurvaturePreview* p = (CurvaturePreview*)gp->user_data;
    CopyPoint3(p->cursor, gp->point);
    // On failure the old feedback is erased; otherwise the circle of an earlier cursor position
    // would stay on screen over a straight stretch.
    if (GetCurvatureCircle(gp->object, gp->curve_t, &p->circle))
        DrawFeedback(gp->viewport, DrawCurvaturePreview, p);
    else
        EraseFeedback();
}

int CurvatureCommand(void)
{
    void* curve;
    if (!PickCurve(nullptr, &curve, nullptr)) return 0;
    CurvaturePreview preview = {};
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 7;
    gp.object = curve;
    gp.draw_callback = PreviewCurvatureCircle;
    gp.user_data = &preview;
    CircleSpec circle;
    // GetPoint has to run first, as it fills curve_t. The circle is computed again from the final
    // pick and not taken from the preview, which may belong to an earlier cursor position.
    const bool ok = GetPoint(&gp) == GP_POINT && GetCurvatureCircle(curve, gp.curve_t, &circle);
    ClearAllHighlights();
    if (!ok) return 0;
    void* ob = NewCircleCurve(&circle);
    if (ob) AddToScene(ob);
    return 1;
}

// ---- CurvaSrf: the surface's curvature across a face's edge -------------------------------

int SurfaceCurvatureAcrossEdge(void* curve, const double* point, SurfaceCurvatureRecord* out)
{
    // The edge curve of a face: curve, trimmed edge, loop, face.
    void* te = curve && nk_ob_rec(curve) == NK_CURVE_ID ? nk_owner(curve) : nullptr;
    // Each owner is type-checked before its own owner is asked for, so a free curve, or no curve
    // at all, ends with a null face and a return of 0.
    void* loop = te && nk_ob_rec(te) == NK_TEDGE_ID ? nk_owner(te) : nullptr;
    void* face = loop ? nk_owner(loop) : nullptr;
    if (!face || nk_ob_rec(face) != NK_FACE_ID) return 0;
    NK_SURFACE* srf = ((NK_FACE*)face)->srf;
    double uv[2], N[3], t = 0, T[3];
    // The pick is first turned into parameters on the surface and on the edge, so the normal N and
    // the edge tangent T are evaluated on the geometry itself and not at the raw pick point.
    if (!srf || nk_srf_pt_param(srf, point, 0, uv) < 0 || nk_eval2_nrm(uv[0], uv[1], srf, 0, N) < 0 ||
        nk_crv_pt_param(curve, point, 0, &t) < 0 || nk_tan1(t, curve, T) < 0)
        return 0;
    double across[3], along[3];
    // N x T lies in the surface's tangent plane, square to the edge. With N = (0, 0, 1) and T =
    // (1, 0, 0) across is (0, 1, 0), and across x N below gives along = (1, 0, 0), the edge
    // direction again.
    CrossProduct(N, T, across);
    if (!NormalizeVectorOrZero(across)) return 0;
    CrossProduct(across, N, along);
    if (!NormalizeVectorOrZero(along)) return 0;
    double S[3], Su[3], Sv[3], Suu[3], Suv[3], Svv[3], K[3];
    // The normal curvature in the direction across is a vector like a curve's K, so the same
    // circle builder serves. Where the surface is flat in that direction the builder returns 0,
    // and so does this function, with out unchanged.
    if (nk_eval2_2(uv[0], uv[1], srf, S, Su, Sv, Suu, Suv, Svv) < 0 ||
        HR_EvNormalCurvature(Su, Sv, Suu, Suv, Svv, N, across, K) < 0 ||
        !CurvatureCircleFromDerivs(S, across, K, &out->circle))
        return 0;
    CopyPoint3(out->point, S);
    CopyPoint3(out->across, across);
    CopyPoint3(out->along, along);
    return 1;
}

int DrawSurfaceCurvaturePreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const SurfaceCurvatureRecord* r = (const SurfaceCurvatureRecord*)data;
    const double* dirs[2] = {r->across, r->along};
    for (const double* v : dirs) {
        WorldSegment seg;
        CopyPoint3(seg.p0, r->point);
        // across and along are normalized, so each line drawn is one model unit long whatever the
        // curvature.
        AddScaledVector(r->point, v, 1, seg.p1);
        DrawWorldLine(vp, &seg, DRAW_WINDOW);
    }
    DrawCircle(vp, &r->circle, DRAW_WINDOW);
    return 1;
}

static void PreviewSurfaceCurvature(GETPOINT* gp)
{
    SurfaceCurvatureRecord* r = (SurfaceCurvatureRecord*)gp->user_data;
    // gp->object may be null or a curve that bounds no face; the function tests for both, so no
    // check is needed before the call.
    if (SurfaceCurvatureAcrossEdge(gp->object, gp->point, r))
        DrawFeedback(gp->viewport, DrawSurfaceCurvaturePreview, r);
    else
        EraseFeedback();
}

int CurvaSrfCommand(void)
{
    SurfaceCurvatureRecord record = {};
    GETPOINT gp;
    InitGetPoint(&gp);
    LookupOsnapWord("near", &gp.osnap);
    gp.draw_callback = PreviewSurfaceCurvature;
    gp.user_data = &record;
    // The result isn't needed: the circle and the two directions exist only as a preview, and
    // nothing is added to the scene.
    GetPoint(&gp);
    return 1;
}

// ---- QCurvature ----------------------------------------------------------------------------

// The unit tangent and curvature vector at the end of the curve nearer
// the pick: 1, or 0.
static int EndTangentCurvature(void* curve, const double* pick, double* T, double* K)
{
    double t, P[3];
    // Only the parameter matters here; which end was chosen is not passed on to the caller.
    NearerEnd(curve, pick, &t);
    return nk_tan_crvtr1(t, curve, 1, P, T, K) >= 0;
}

int QCurvatureCommand(void)
{
    void* a;
    void* b;
    double pa[3], pb[3];
    if (!PickCurve(nullptr, &a, pa)) return 0;
    if (!PickCurve(nullptr, &b, pb)) {
        ClearAllHighlights();
        return 0;
    }
    double Ta[3], Ka[3], Tb[3], Kb[3];
    const bool ok = EndTangentCurvature(a, pa, Ta, Ka) && EndTangentCurvature(b, pb, Tb, Kb);
    ClearAllHighlights();
    if (!ok) return 0;
    // Both tangents follow their own curve's parameter direction. The clamped dot product keeps
    // acos inside its domain when rounding pushes the value just past 1 or -1.
    const double angle = std::acos(GetClampedDot(Ta, Tb));
    // An angle near pi counts as tangent as well, because two curves joined end to end may run in
    // opposite directions. The tolerance is 1e-6 radians at either extreme.
    const bool tangent = angle < 1e-6 || angle > M_PI - 1e-6;
    // The whole vectors are compared, direction as well as size. No sign handling is needed, since
    // reversing a curve doesn't change its curvature vector.
    const bool curvature = PointsEqual(Ka, Kb);
    if (tangent && curvature)
        ConsolePrint("Curves share tangency and curvature. (G2)\n");
    else if (tangent)
        ConsolePrint("Curves share tangency but not curvature. (G1)\n");
    else if (curvature)
        ConsolePrint("Curves don't share tangency, but have the same curvature.\n");
    else
        ConsolePrint("Curves have different tangents and different curvatures.\n");
    return 1;
}

// ---- FixCurveEnd ----------------------------------------------------------------------------

int FixCurveEndCommand(void)
{
    void* a;
    void* b;
    double pa[3], pb[3];
    if (!PickCurve("Choose curve to change (pick near end)", &a, pa)) return 0;
    if (!PickCurve("Choose curve to match it to (pick near end)", &b, pb)) {
        ClearAllHighlights();
        return 0;
    }
    ClearAllHighlights();
    // Only an end of an open curve can be matched, and the curve to change must be a root object
    // because ReplaceCurve deletes it. The curve to match is only read, so it needn't be a root.
    if (!nk_q_crv_open(a) || !nk_q_crv_open(b) || !IsNkObjectRoot(a)) return 0;
    double t;
    const int end_a = NearerEnd(a, pa, &t), end_b = NearerEnd(b, pb, &t);
    // Both start zeroed, so the failure path can free the two of them even if the first conversion
    // failed and the second never ran.
    HR_Nurb na = {}, nb = {};
    if (!NkCurveToNurb(&na, a) || !NkCurveToNurb(&nb, b)) {
        FreeNurbArrays(&na);
        FreeNurbArrays(&nb);
        return 0;
    }
    int result = 0;
    if (na.is_rat) {
        ConsolePrint("Can't change a rational curve just yet...\n");
    } else if (na.dim == 3 && nb.dim == 3 && nb.cv_count >= 2) {
        // Control points are packed with a stride of dim, plus one for the weight if rational.
        // Curve a is known to be non-rational here, so its stride is just dim.
        const int ga = na.dim, gb = nb.dim + nb.is_rat;
        double* end_cv = na.cv + ga * (end_a ? na.cv_count - 1 : 0);
        double* next_cv = na.cv + ga * (end_a ? na.cv_count - 2 : 1);
        // Measured before end_cv is overwritten: the first leg of the changed curve keeps its old
        // length and takes only its direction from the other curve.
        const double L = PointDistance(end_cv, next_cv);
        const double* q = nb.cv + gb * (end_b ? nb.cv_count - 2 : 1);
        double Q1[3];
        // A rational control point is stored multiplied by its weight, so (2, 4, 6, 2) stands for
        // the point (1, 2, 3).
        for (int i = 0; i < 3; i++) Q1[i] = nb.is_rat ? q[i] / q[3] : q[i];
        double E[3];
        if ((end_b ? nk_ob_end_pt(b, E) : nk_ob_start_pt(b, E)) == 0) {
            double dir[3];
            SubtractPoints(Q1, E, dir);
            // With only two control points next_cv is the far end of a line. It has to stay put,
            // so then just the end point moves and no tangent is matched, and a zero dir does no
            // harm.
            const bool legs = na.cv_count > 2;
            if (!legs || NormalizeVectorOrZero(dir)) {
                CopyPoint3(end_cv, E);
                if (legs) AddScaledVector(E, dir, L, next_cv);
                ReplaceCurve(a, NurbToNkCurve(&na));
                result = 1;
            }
        }
    }
    FreeNurbArrays(&na);
    FreeNurbArrays(&nb);
    return result;
}

// ---- CurveBlendPerp -------------------------------------------------------------------------

// A curve and a point on it: 1 with the parameter, or 0.
static int PickCurvePoint(void** curve, double* point, double* t)
{
    if (!PickCurve(nullptr, curve, nullptr)) return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 7;
    gp.object = *curve;
    if (GetPoint(&gp) != GP_POINT) return 0;
    CopyPoint3(point, gp.point);
    *t = gp.curve_t;
    return 1;
}

// The direction the blend leaves a free curve at P (tangent T) towards the
// other point Q: perpendicular to T in the plane of T and Q - P.
static int BlendDirection(const double* P, const double* T, const double* Q, double* dir)
{
    double a[3], c[3];
    SubtractPoints(P, Q, a);
    // Fails when P and Q coincide; the cross product below fails when Q lies on the tangent line,
    // where no perpendicular plane direction is defined.
    if (!NormalizeVectorOrZero(a)) return 0;
    CrossProduct(a, T, c);
    if (!NormalizeVectorOrZero(c)) return 0;
    // T x (a x T) is a with its part along T removed. For a = (0.6, 0.8, 0) and T = (1, 0, 0), c
    // becomes (0, 0, -1) and dir is (0, 1, 0).
    CrossProduct(T, c, dir);
    return NormalizeVectorOrZero(dir);
}

// A single Bezier of order n + 1 on [t, t + 1] through the n + 1 points
// (a toolkit curve of dimension 3 made a kernel spline), or null.
static void* NewBezierCurve(const double* points, int count, double t)
{
    // Sized for the largest case, count = 4: 12 coordinates and 6 knots. A larger count would
    // overrun both arrays.
    double cv[12], knot[6];
    memcpy(cv, points, 3 * count * sizeof(double));
    // There are 2 * count - 2 knots, half at each end of the domain and no extra outer ones. For
    // count = 3 and t = 2 they are 2, 2, 3, 3.
    for (int i = 0; i < 2 * count - 2; i++) knot[i] = i < count - 1 ? t : t + 1;
    // cv and knot live on the stack, so this HR_Nurb must not be passed to FreeNurbArrays.
    HR_Nurb n = {3, 0, count, count, cv, knot};
    return NurbToNkSpline(&n);
}

void* NewCubicBezierCurve(const double* points)
{
    // Four points give order 4, on the domain [0, 1].
    return NewBezierCurve(points, 4, 0);
}

void* NewQuadraticBezierCurve(const double* points, double t)
{
    return NewBezierCurve(points, 3, t);
}

void* NewLineSegmentCurve(const double* points, double t)
{
    return NewBezierCurve(points, 2, t);
}

int CurveBlendPerpCommand(void)
{
    void* a;
    void* b;
    double PA[3], PB[3], tA, tB;
    if (!PickCurvePoint(&a, PA, &tA) || !PickCurvePoint(&b, PB, &tB)) {
        ClearAllHighlights();
        return 0;
    }
    ClearAllHighlights();
    double TA[3], TB[3], dA[3], dB[3];
    if (nk_tan1(tA, a, TA) < 0 || nk_tan1(tB, b, TB) < 0 || !BlendDirection(PA, TA, PB, dA) ||
        !BlendDirection(PB, TB, PA, dB)) {
        ConsolePrint("Unable to construct a blend there.\n");
        return 0;
    }
    // The inner control points sit a quarter of the distance out along each perpendicular, so the
    // blend scales with the gap: for points 8 apart the end legs are 2 long. D can't be zero here,
    // as BlendDirection has already refused coinciding points.
    const double D = PointDistance(PA, PB);
    double cv[12];
    CopyPoint3(cv, PA);
    AddScaledVector(PA, dA, D / 4, cv + 3);
    AddScaledVector(PB, dB, D / 4, cv + 6);
    CopyPoint3(cv + 9, PB);
    void* ob = NewCubicBezierCurve(cv);
    if (ob) AddToScene(ob);
    return 1;
}

// ---- Bezier starts from curvature --------------------------------------------------------

int SetBezierStartFromCurvature(const double* P0, const double* D1, const double* K,
                                HR_Bezier* bez)
{
    static const char* source = "curve5";
    // The four checks are preconditions: three control points get written, so order must be at
    // least 3, and they are packed dim apart with no room for a weight.
    if (!(bez->dim >= 2)) {
        HR_ReportError(source, __LINE__, "ILLEGAL INPUT: (pBez->dim >= 2) failed");
        return HR_ILLEGAL_INPUT;
    }
    if (!(bez->order >= 3)) {
        HR_ReportError(source, __LINE__, "ILLEGAL INPUT: (pBez->order >= 3) failed");
        return HR_ILLEGAL_INPUT;
    }
    if (!(bez->is_rat == 0)) {
        HR_ReportError(source, __LINE__, "ILLEGAL INPUT: (pBez->is_rat == 0) failed");
        return HR_ILLEGAL_INPUT;
    }
    if (!bez->cv) {
        HR_ReportError(source, __LINE__, "ILLEGAL INPUT: (pBez->cv != NULL) failed");
        return HR_ILLEGAL_INPUT;
    }
    const int dim = bez->dim;
    memcpy(bez->cv, P0, dim * sizeof(double));
    // The second control point must come before the third, whose position for a given curvature
    // depends on the length of the first leg. For a cubic, D1 is three times that leg. On failure
    // the points already written stay in bez->cv.
    int rc = HR_Get2ndBezCVFrom1rstDer(dim, bez->order, bez->cv, D1, bez->cv + dim);
    if (rc < 0) {
        ConsolePrint("HR_Get2ndBezCVFrom1rstDer() failure: rc = %d\n", rc);
        return rc;
    }
    rc = HR_Get3rdBezCVFromCurvature(dim, bez->order, bez->cv, bez->cv + dim, K, bez->cv + 2 * dim);
    if (rc < 0) ConsolePrint("HR_Get3rdBezCVFromCurvature() failure: rc = %d\n", rc);
    return rc;
}

// ---- Test: a Bezier continuing a curve end -------------------------------------------------

struct BezierWork {
    // In the order they become known: CV0 is the curve's end, CV1 is picked on the tangent line,
    // CV2 follows from the curvature, and CV3 is a free pick.
    double cv[12];  // CV0 .. CV3
    double T[3], K[3];
    double cursor[3];
};

static int DrawCurvatureBezierPreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const BezierWork* w = (const BezierWork*)data;
    DrawWorldPoint(vp, w->cv, DRAW_WINDOW);
    DrawWorldPoint(vp, w->cv + 6, DRAW_WINDOW);
    DrawCursorMarker(vp, w->cv + 3);
    return 1;
}

static void PreviewCurvatureBezier(GETPOINT* gp)
{
    BezierWork* w = (BezierWork*)gp->user_data;
    CopyPoint3(w->cv + 3, gp->point);
    // Order 4 in dimension 3. CV2 depends on CV1 as well as on K, so it is worked out again for
    // each cursor position.
    if (HR_Get3rdBezCVFromCurvature(3, 4, w->cv, w->cv + 3, w->K, w->cv + 6) >= 0)
        DrawFeedback(gp->viewport, DrawCurvatureBezierPreview, w);
    else
        EraseFeedback();
}

int TestCommand(void)
{
    void* curve;
    double pick[3];
    if (!PickCurve(nullptr, &curve, pick)) return 0;
    ClearAllHighlights();
    if (!nk_q_crv_open(curve)) return 0;
    BezierWork w = {};
    double t;
    const int end = NearerEnd(curve, pick, &t);
    // Writes the end point straight into CV0, which the preview and the tracking line both read.
    if (nk_tan_crvtr1(t, curve, 1, w.cv, w.T, w.K) < 0) return 0;
    // The tangent follows the parameter, so at the start it points into the curve and is turned
    // round to lead away from it. K needs no such change.
    if (!end) NegateVector(w.T);
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 3;
    CopyPoint3(gp.track_base, w.cv);
    CopyPoint3(gp.track_dir, w.T);
    gp.draw_callback = PreviewCurvatureBezier;
    gp.user_data = &w;
    if (GetPoint(&gp) != GP_POINT) return 0;
    CopyPoint3(w.cv + 3, gp.point);
    // Computed again from the final pick, as the last preview may have used another cursor
    // position.
    if (HR_Get3rdBezCVFromCurvature(3, 4, w.cv, w.cv + 3, w.K, w.cv + 6) < 0) return 0;
    // Resets the tracking line and the preview callback, so that the last control point can be
    // picked freely.
    InitGetPoint(&gp);
    if (GetPoint(&gp) != GP_POINT) return 0;
    CopyPoint3(w.cv + 9, gp.point);
    void* ob = NewCubicBezierCurve(w.cv);
    if (ob) AddToScene(ob);
    return 1;
}

// ---- EndBulge ---------------------------------------------------------------------------------

struct EndBulgeWork {
    HR_Nurb ref;       // the picked curve, degree possibly raised
    HR_Nurb work;      // its edited copy
    double dTs[3];     // unit-tangent derivatives by arc length at the start
    double dTe[3];     // and at the end (the end tangent reversed)
    // Both point into the curve once EndBulgeCommand has reversed Te.
    double Ts[3], Te[3];
    double ends[18];   // the six end control points
    int index;         // the chosen one of the six, 1 .. 4
    double point[3];   // the moving or picked point
    int drawn;         // set by the extra-draw hook
};

// The control point of the working curve that is end point k of the six.
static double* EndCV(EndBulgeWork* w, int k)
{
    const int n = w->work.cv_count;
    // The first three map to the start of the array and the last three to its end: with 8 control
    // points k = 0..5 gives 0, 1, 2, 5, 6, 7. At least 6 points are needed for the two groups not
    // to overlap.
    const int i = k < 3 ? k : n - 6 + k;
    return w->work.cv + i * (w->work.dim + w->work.is_rat);
}

// The six end control points in Cartesian form.
static void CollectEnds(EndBulgeWork* w)
{
    const int d = w->work.dim;
    for (int k = 0; k < 6; k++) {
        const double* cv = EndCV(w, k);
        for (int i = 0; i < 3; i++)
            w->ends[3 * k + i] = i < d ? (w->work.is_rat ? cv[i] / cv[d] : cv[i]) : 0;
    }
}

// The unit tangent and its derivative by arc length at a domain end.
static int EndFrame(const HR_Nurb* n, double t, int side, double* T, double* dT)
{
    double P[3], D1[3], D2[3], dU[3];
    // side tells the evaluator which way to look from t: 1 from the start of the domain and -1
    // from its end, so both look inward.
    if (HR_EvNurb2Der(n, -1, t, side, P, D1, D2) < 0) return 0;
    if (HR_EvUnitVectorDer(3, D1, D2, T, dU) < 0) return 0;
    const double speed = GetVectorLength(D1);
    if (speed == 0) return 0;
    // Dividing the parameter derivative by the speed gives the derivative by arc length, which is
    // the curvature vector and doesn't depend on the parametrization. If dU has length 2 and the
    // speed is 4, the curvature is 0.5.
    for (int i = 0; i < 3; i++) dT[i] = dU[i] / speed;
    return 1;
}

// Moves the chosen control point to p; a point next to an end keeps the
// end's point, tangent and curvature.
static void AdjustEndBulge(EndBulgeWork* w, const double* p)
{
    double* cv = EndCV(w, w->index);
    const int d = w->work.dim;
    const double weight = w->work.is_rat ? cv[d] : 1;
    // Rational points are stored multiplied by their weight, and the weight itself is kept: p =
    // (1, 2, 3) with weight 0.5 is stored as (0.5, 1, 1.5).
    for (int i = 0; i < 3; i++) cv[i] = p[i] * weight;
    // Points 2 and 3 are moved parallel to the end tangent, so their distance from the tangent
    // line, and with it the end curvature, doesn't change. Points 1 and 4 change the length of the
    // end leg, so the curvature has to be restored below.
    if (w->index != 1 && w->index != 4) return;
    const int at_end = w->index == 4;
    double t0, t1, P[3], D1[3], D2[3];
    HR_GetNurbDomain(&w->work, &t0, &t1);
    if (HR_EvNurb1Der(&w->work, -1, at_end ? t1 : t0, at_end ? -1 : 1, P, D1) < 0) return;
    // For a given curvature vector the second derivative must grow with the square of the speed.
    // With |D1| = 3 and |dT| = 0.5, |D2| is 4.5. No part along the tangent is added, as it
    // wouldn't affect the curvature.
    const double s2 = Dot3(D1, D1);
    const double* dT = at_end ? w->dTe : w->dTs;
    for (int i = 0; i < 3; i++) D2[i] = dT[i] * s2;
    // Putting P and D1 back with the new D2 makes the third control point from that end follow the
    // one being moved.
    HR_SetNurbEndDerivatives(P, D1, D2, at_end, &w->work);
}

static void DrawEndBulgeCurve(Viewport* vp, void* data)
{
    EndBulgeWork* w = (EndBulgeWork*)data;
    DrawNurb(vp, &w->work, DRAW_BUFFER);
    CollectEnds(w);
    for (int k = 0; k < 6; k++) DrawWorldPoint(vp, w->ends + 3 * k, DRAW_BUFFER);
    w->drawn = 1;
}

struct BulgePreview {
    EndBulgeWork* w;
    HR_Nurb trial;
};

static int DrawBulgePreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    BulgePreview* b = (BulgePreview*)data;
    DrawNurb(vp, &b->w->work, DRAW_WINDOW);
    for (int k = 0; k < 6; k++) DrawWorldPoint(vp, b->w->ends + 3 * k, DRAW_WINDOW);
    DrawCursorMarker(vp, b->w->point);
    return 1;
}

static void PreviewEndBulge(GETPOINT* gp)
{
    BulgePreview* b = (BulgePreview*)gp->user_data;
    EndBulgeWork* w = b->w;
    // The preview edits a copy; the working curve changes on a pick only.
    HR_Nurb saved = w->work;
    // saved holds the original array pointers. w->work must get arrays of its own here, because
    // they are freed below before saved is put back.
    HR_CopyNurb(&saved, &w->work);
    CopyPoint3(w->point, gp->point);
    AdjustEndBulge(w, gp->point);
    CollectEnds(w);
    // Has to come before the free, since the draw callback reads the trial curve through w->work.
    DrawFeedback(gp->viewport, DrawBulgePreview, b);
    FreeNurbArrays(&w->work);
    w->work = saved;
    // The six points were those of the trial curve, so they are collected again to match the
    // restored one.
    CollectEnds(w);
}

// One round of EndBulge: 1 to go on, 0 finished (*done set when the curve
// was replaced), -1 ended.
static int EndBulgeRound(EndBulgeWork* w, void* picked, int* done)
{
    SetExtraDraw(DrawEndBulgeCurve, w);
    RedrawAllViewports();
    GETPOINT gp;
    InitGetViewportPick(&gp);
    gp.flags |= GPF_ENTER;
    gp.prompt = "Pick a point to adjust - enter to finish";
    const GetPointResult r = GetViewportPick(&gp);
    if (r == GP_ENTER) {
        // The hook is cleared on the way out because it points to the caller's work record, and
        // here before ReplaceCurve, whose redraw would otherwise still show the edited copy and
        // its points.
        ClearExtraDraw();
        ReplaceCurve(picked, NurbToNkSpline(&w->work));
        *done = 1;
        return 0;
    }
    if (r != GP_POINT || !gp.viewport) {
        ClearExtraDraw();
        return -1;
    }
    // The points must match the working curve before the pick is compared with them, as the last
    // round may have moved some.
    CollectEnds(w);
    double s[2] = {gp.screen[0], gp.screen[1]}, dist = 0;
    FlipScreenPoint(gp.viewport, s);
    const int k = NearestSnapPoint(s, 100, gp.viewport, w->ends, 6, &dist);
    // No control point close enough to the pick: not an error, the next round simply asks again.
    if (k < 0) {
        ClearExtraDraw();
        return 1;
    }
    // The end points are fixed by design of the command, since the curve's end position has to be
    // kept.
    if (k == 0 || k == 5) {
        ConsolePrint("\nCan't adjust first or last point. Choose one of the interior points.\n");
        ClearExtraDraw();
        return 1;
    }
    if (w->drawn) {
        RedrawAllViewports();
        w->drawn = 0;
    }
    ClearExtraDraw();
    w->index = k;
    // The bulge line: from the end point (next to it) or from the control
    // point itself, along the end tangent.
    BulgePreview b = {w, {}};
    InitGetPoint(&gp);
    gp.mode = 3;
    gp.flags |= GPF_ENTER;
    gp.prompt = "Choose a bulge - enter for no change";
    // Point 1 slides on the line from the start point and point 4 on the line from the end point,
    // which keeps the end tangent. Points 2 and 3 start from where they are and move parallel to
    // that tangent.
    CopyPoint3(gp.track_base, w->ends + 3 * (k == 1 ? 0 : k == 4 ? 5 : k));
    CopyPoint3(gp.track_dir, k <= 2 ? w->Ts : w->Te);
    gp.draw_callback = PreviewEndBulge;
    gp.user_data = &b;
    const GetPointResult q = GetPoint(&gp);
    if (q == GP_POINT) {
        // This edits the working curve itself, so the change carries over into later rounds. The
        // scene's curve isn't touched until the user finishes with enter.
        AdjustEndBulge(w, gp.point);
        return 1;
    }
    // Enter leaves this point as it was and goes on to another round; other results end the
    // command without replacing the curve.
    return q == GP_ENTER ? 1 : -1;
}

int EndBulgeCommand(void)
{
    void* curve;
    if (!PickCurve("Choose a curve to adjust", &curve, nullptr)) return 0;
    ClearAllHighlights();
    if (!IsNkObjectRoot(curve)) return 0;
    EndBulgeWork w = {};
    if (!NkCurveToNurb(&w.ref, curve) || w.ref.dim != 3) {
        FreeNurbArrays(&w.ref);
        return 0;
    }
    if (HR_IsClosedNurb(&w.ref) == 2) {
        ConsolePrint("Can't do this operation on a closed periodic curve.\n");
        FreeNurbArrays(&w.ref);
        return 0;
    }
    // Six separate control points are needed. A curve of order 6 or more has them already, so the
    // count matters only below that: a cubic with 4 points is raised, one with 8 is left alone,
    // and a curve below order 4 is raised whatever its count.
    if (w.ref.order < 4 || (w.ref.order < 6 && w.ref.cv_count < 6)) {
        if (HR_IncreaseNurbDegree(&w.ref, 1, 1, 5) < 0) {
            FreeNurbArrays(&w.ref);
            return 0;
        }
    }
    HR_CopyNurb(&w.ref, &w.work);
    double t0, t1;
    HR_GetNurbDomain(&w.ref, &t0, &t1);
    int result = 0;
    // The frames come from ref, which is never edited afterwards, so repeated rounds keep aiming
    // at the original tangent and curvature and errors don't build up.
    if (w.work.cv_count >= 6 && EndFrame(&w.ref, t0, 1, w.Ts, w.dTs) &&
        EndFrame(&w.ref, t1, -1, w.Te, w.dTe)) {
        // Only the tangent is reversed. dTe is a derivative by arc length, which is the same in
        // either direction.
        NegateVector(w.Te);
        int done = 0, r;
        while ((r = EndBulgeRound(&w, curve, &done)) > 0) {
        }
        result = done;
        // Takes the edited copy off the screen; when the curve was replaced, ReplaceCurve has
        // already redrawn.
        if (!done) RedrawAllViewports();
    }
    FreeNurbArrays(&w.ref);
    FreeNurbArrays(&w.work);
    return result;
}

// ---- CurveSeam ---------------------------------------------------------------------------------

void* MoveCurveSeam(void* curve, double t)
{
    // Works on a copy, so the scene's curve stays whole if a later step fails. The caller owns the
    // curve returned.
    NK_CURVE* copy = (NK_CURVE*)nk_copy(curve);
    if (!copy) return nullptr;
    // If the split yields no separate second piece, there is nothing to rearrange and the copy is
    // returned unchanged.
    NK_CURVE* second = nk_crv_split_at(copy, t);
    if (!second || second == copy) return copy;
    // The part after t first, then the part before it.
    nk_crv_flip(copy);
    nk_crv_flip(second);
    NK_CURVE* joined = nk_crv_join(&second, &copy);
    // The join takes both pointers by address, so after a failure each piece is freed only if its
    // pointer is still set.
    if (!joined) {
        if (second) nk_free((void**)&second);
        if (copy) nk_free((void**)&copy);
        return nullptr;
    }
    return joined;
}

int CurveSeamCommand(void)
{
    void* curve;
    if (!PickCurve("Choose a closed curve", &curve, nullptr)) return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 7;
    gp.object = curve;
    gp.prompt = "Choose new seam point";
    const GetPointResult r = GetPoint(&gp);
    ClearAllHighlights();
    // The curve is tested only after the pick, so an open curve or one that isn't a root object is
    // turned down here without a message.
    if (r != GP_POINT || !IsNkObjectRoot(curve) || nk_q_crv_open(curve)) return 0;
    void* moved = MoveCurveSeam(curve, gp.curve_t);
    if (!moved) return 0;
    ReplaceCurve(curve, moved);
    return 1;
}
