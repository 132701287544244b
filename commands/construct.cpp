// construct.cpp: commands that gather a few picks and numbers and call one
// kernel constructor each: offset curves, iso-curves of faces, tangent
// circles and arcs, intersections, surfaces from corner points and edge
// curves, sums of curves, cones to a point, two-rail sweeps and extrusions.
#include "commands/commands.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Runs commands that pick objects and points, pass them to a kernel constructor and add the result
// to the scene. The globals keep the last accepted settings as defaults for the next run. Most
// commands share the helpers here: PickObject for a single pick, Cancelled as the way out of a
// broken-off command, SumOfCurves for surfaces swept along a path and AddResult as the last step.
// Converted curves are temporary and freed by the function that made them. Previews build their
// curves again for each mouse position and free them after drawing.
double OffsetDistance = 1.0;
// 1 offsets by OffsetDistance, 0 asks for a point the offset has to pass through.
int OffsetDistanceMode = 0;
// 0 extracts the U curve, 1 the V curve and 2 both, in the order of the option words.
int FlowlineDirection = 2;
double CircleTTRRadius = 1.0;
double ArcTTRRadius = 1.0;

// A kernel object picked with the prompt and kind filter: the object and
// the pick point, or null.
static void* PickObject(const char* prompt, int kind, double* point)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = prompt;
    // The kinds used in the calls below add up: 1 for curves, 8 for faces, 9 for either, and 0
    // where no kind is asked for.
    go.kind = kind;
    if (GetObj(&go) != GP_POINT) return nullptr;
    if (point) CopyPoint3(point, go.point);
    return go.object;
}

// Returns 0 so that a command can clear the highlights of its picks and leave in one return
// statement.
static int Cancelled(void)
{
    ClearAllHighlights();
    UpdateDisplay();
    return 0;
}

// ---- Offset -------------------------------------------------------------------------------

static int MatchThroughWord(GETPOINT* gp)
{
    // An empty string has to be refused first, since a comparison over 0 characters would match.
    // "thr" is accepted; "through2", with 8 characters, is not.
    const size_t n = gp->string ? strlen(gp->string) : 0;
    return n > 0 && n <= 7 && strncasecmp(gp->string, "Through", n) == 0;
}

struct OffsetPreview {
    void* curve;   // borrowed
    void* offset;  // owned by one preview pass
    double normal[3];
    double cursor[3];
};

static int DrawOffsetPreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const OffsetPreview* p = (const OffsetPreview*)data;
    if (p->offset) DrawNkObject(vp, p->offset, DRAW_WINDOW, MouseInterrupt);
    DrawCursorMarker(vp, p->cursor);
    return 1;
}

// Makes the offset through the cursor with the same distance of 0.0 that OffsetCommand passes in
// Through mode, so the preview shows what a click would give. The curve is freed only after
// DrawFeedback has used it.
static void PreviewOffsetThrough(GETPOINT* gp)
{
    OffsetPreview* p = (OffsetPreview*)gp->user_data;
    CopyPoint3(p->cursor, gp->point);
    const AxisFrame plane = PlaneOfPick(gp);
    FrameNormal(&plane, p->normal);
    nk_crv_offset_pl(p->curve, p->normal, 0.0, gp->point, 1, 0, &p->offset);
    DrawFeedback(gp->viewport, DrawOffsetPreview, p);
    nk_free(&p->offset);
}

// The distance or Through choice is settled once; curve and point picks then repeat until Enter at
// the curve prompt, which returns 1. Breaking off returns 0, but offsets already added stay in the
// scene.
int OffsetCommand(void)
{
    char prompt[96];
    if (OffsetDistanceMode)
        snprintf(prompt, sizeof prompt, "Offset distance or Through <%g>", OffsetDistance);
    else
        snprintf(prompt, sizeof prompt, "Offset distance or Through <Through>");
    GETPOINT ask;
    InitGetPoint(&ask);
    ask.prompt = prompt;
    ask.flags = GPF_ENTER;
    ask.string_callback = MatchThroughWord;
    const int answer = GetDistanceInput(&ask);
    if (answer == GP_CANCEL) return 0;
    // The distance is stored without its sign, because the side comes from the later pick. A
    // non-finite number or a plain Enter leaves the remembered setting alone, so the default shown
    // in the prompt stands.
    if (answer == GP_POINT && std::isfinite(ask.number)) {
        OffsetDistanceMode = 1;
        OffsetDistance = std::fabs(ask.number);
    } else if (answer == GP_STRING) {
        OffsetDistanceMode = 0;
    }
    for (;;) {
        GETOBJ go;
        InitGetObj(&go);
        go.prompt = "Choose a planar curve to offset";
        go.kind = 1;
        go.flags = GPF_ENTER;
        const int picked = GetObj(&go);
        if (picked == GP_ENTER) return 1;
        if (picked != GP_POINT) return Cancelled();
        OffsetPreview preview = {};
        preview.curve = go.object;
        GETPOINT gp;
        InitGetPoint(&gp);
        if (OffsetDistanceMode) {
            gp.prompt = "Side to offset?";
            gp.flags = GPF_ENTER;
        } else {
            gp.prompt = "Through Point";
            gp.draw_callback = PreviewOffsetThrough;
            gp.user_data = &preview;
        }
        if (GetPoint(&gp) != GP_POINT) return Cancelled();
        const AxisFrame plane = PlaneOfPick(&gp);
        double N[3];
        FrameNormal(&plane, N);
        void* offset = nullptr;
        // The mode decides what the pick means: with a distance it chooses the side, with 0.0 it
        // is the point to pass through.
        nk_crv_offset_pl(go.object, N, OffsetDistanceMode ? OffsetDistance : 0.0, gp.point, 1, 0,
                         &offset);
        // An offset that is still no sound curve (it folds back through a
        // cusp) is not added.
        if (offset && nk_check(offset) != 0) {
            // The later test on offset depends on nk_free leaving null in the pointer it is given.
            nk_free(&offset);
            ConsolePrint("Unable to offset the curve that far.\n");
        }
        ClearAllHighlights();
        if (offset) GI_AddObject(offset);
        UpdateDisplay();
    }
}

// ---- Flowline -----------------------------------------------------------------------------------

struct FlowlinePreview {
    NK_FACE* face;  // borrowed
    int direction;
    CurvePreview shown;  // constant v, constant u; owned by one preview pass
};

// The face's iso-curves through (u, v) for the direction: constant v (U or
// Both) into curves[0], constant u (V or Both) into curves[1].
static void BuildFlowlines(NK_FACE* face, int direction, double u, double v, void** curves)
{
    // Each test below shuts out one value, so direction 2 passes both, while 0 fills just
    // curves[0] and 1 just curves[1]. The curves belong to the caller, who frees them or hands
    // them on.
    int err = 0;
    curves[0] = direction != 1 ? nk_crv_vface(v, face->srf, face->bnd0, &err) : nullptr;
    curves[1] = direction != 0 ? nk_crv_uface(u, face->srf, face->bnd0, &err) : nullptr;
}

static void PreviewFlowlines(GETPOINT* gp)
{
    FlowlinePreview* p = (FlowlinePreview*)gp->user_data;
    CopyPoint3(p->shown.cursor, gp->point);
    BuildFlowlines(p->face, p->direction, gp->face_uv[0], gp->face_uv[1], p->shown.curves);
    DrawFeedback(gp->viewport, DrawCurvePreview, &p->shown);
    for (void*& c : p->shown.curves) nk_free(&c);
}

// Writes a typed direction straight into the preview, so on GP_STRING the command merely loops to
// offer the new option text.
static int MatchDirectionWord(GETPOINT* gp)
{
    return MatchDirectionText(gp->string, &((FlowlinePreview*)gp->user_data)->direction);
}

// A curve into the scene; one whose pieces are not connected goes in as
// one scene curve per piece.
static void AddFlowline(void* curve)
{
    if (!curve) return;
    if (nk_set_crv_form((NK_CURVE*)curve) != -1) {
        AddToScene(curve);
        return;
    }
    NK_LIST* pieces = nullptr;
    nk_crv_split_gaps((NK_CURVE*)curve, &pieces);
    nk_free(&curve);
    if (!pieces) return;
    NK_LINK* link = pieces->link0;
    for (int i = 0; link && i < pieces->length; i++, link = link->next) {
        // The link lets go of its piece before the list is freed, so that freeing the list can't
        // take a curve the scene now holds.
        if (link->ob) AddToScene(link->ob);
        link->ob = nullptr;
    }
    clear_list_ownership(pieces);
    nk_free((void**)&pieces);
}

int FlowlineCommand(void)
{
    void* picked = PickObject("Choose a face", 8, nullptr);
    if (!picked) return 0;
    FlowlinePreview preview = {};
    preview.face = (NK_FACE*)picked;
    preview.direction = FlowlineDirection;
    // Declared outside the loop because the accepted pick's face_uv is needed after it.
    GETPOINT gp;
    for (;;) {
        const int result =
            GetPointOnFace(&gp, "Choose a point", picked, DirectionOptionText(preview.direction),
                           MatchDirectionWord, PreviewFlowlines, &preview);
        if (result == GP_STRING) continue;
        if (result == GP_OPTION) {
            if (AskOption("Direction to extract?", "U V Both", 1, &preview.direction) < 0)
                return Cancelled();
            continue;
        }
        if (result != GP_POINT) return Cancelled();
        break;
    }
    // Stored once a point has been picked, so a cancelled command leaves the remembered direction
    // unchanged.
    FlowlineDirection = preview.direction;
    ClearAllHighlights();
    void* curves[2] = {nullptr, nullptr};
    BuildFlowlines(preview.face, preview.direction, gp.face_uv[0], gp.face_uv[1], curves);
    AddFlowline(curves[0]);
    AddFlowline(curves[1]);
    UpdateDisplay();
    return 1;
}

// ---- CircleTTR and ArcTTR -----------------------------------------------------------------

// The circle of the radius tangent to two picked coplanar curves: its
// centre, the tangent points TA and TB, the third point and the scaled
// direction from the centre to it. 1, or 0 (message printed when due).
struct TangentCircle {
    // dir has the length of the radius, so centre + dir is the third point and centre - dir the
    // one opposite.
    double centre[3], TA[3], TB[3], third[3], dir[3];
};

static int GetTangentCircle(double* radius_setting, TangentCircle* out)
{
    double pick[2][3];
    void* A = PickObject("First curve", 1, pick[0]);
    if (!A) return Cancelled();
    void* B = PickObject("Second curve", 1, pick[1]);
    if (!B) return Cancelled();
    NK_CURVE *ca = nullptr, *cb = nullptr;
    nk_ob_to_crv(A, &ca);
    nk_ob_to_crv(B, &cb);
    double N[3] = {0, 0, 1};
    // From here on ok carries the outcome and later steps are skipped once it is 0, so both
    // converted curves reach the frees at the end whatever failed.
    int ok = ca && cb && nk_crv_coplanar(ca, cb, N) == 1;
    if (ca && cb && !ok) ConsolePrint("Curves are not coplanar.\n");
    double r = *radius_setting;
    if (ok) {
        // The remembered radius is offered as the default unless it is 0, and is replaced only by
        // a finite, positive entry.
        ok = GI_GetDistance("Radius", nullptr, 1, 0.0, 0, 0.0, 1, r != 0 ? 1 : 0, &r) == 0 &&
             std::isfinite(r) && r > 0;
        if (ok) *radius_setting = r;
    }
    double tA = 0, tB = 0;
    if (ok) ok = nk_cir_tan2_rad(ca, cb, nullptr, r, pick[0], pick[1], out->centre, &tA, &tB) == 0;
    if (ok) {
        // Where a curve touches the circle, the centre's nearest point on it is the point of
        // contact, so both tangent points are found again by projecting the centre onto the
        // curves.
        nk_crv_pt_param(ca, out->centre, 20, &tA);
        nk_crv_pt_param(cb, out->centre, 20, &tB);
        ok = nk_eval1_0(tA, ca, out->TA) >= 0 && nk_eval1_0(tB, cb, out->TB) >= 0;
    }
    if (ok) {
        // The third point lies on the circle in the direction of the midpoint of TA and TB. With
        // centre (0,0,0), r = 1, TA = (1,0,0) and TB = (0,1,0), M is (0.5,0.5,0) and the third
        // point is (0.707,0.707,0).
        double M[3];
        for (int i = 0; i < 3; i++) M[i] = (out->TA[i] + out->TB[i]) / 2;
        SubtractPoints(out->centre, M, out->dir);
        if (GetVectorLength(out->dir) < 0.01) CrossProduct(N, out->TB, out->dir);
        ok = NormalizeVectorOrZero(out->dir);
        ScaleVector(out->dir, r);
        AddVectors(out->centre, out->dir, out->third);
    }
    nk_free((void**)&ca);
    nk_free((void**)&cb);
    ClearAllHighlights();
    UpdateDisplay();
    return ok;
}

int CircleTTRCommand(void)
{
    TangentCircle c;
    if (!GetTangentCircle(&CircleTTRRadius, &c)) return 0;
    int code = 0;
    NK_CURVE* circle = nk_crv_cir_3pt(c.TA, c.third, c.TB, 3, &code);
    if (!circle) return 0;
    AddToScene(circle);
    return 1;
}

int ArcTTRCommand(void)
{
    TangentCircle c;
    if (!GetTangentCircle(&ArcTTRRadius, &c)) return 0;
    double other[3];
    // The point opposite third, (-0.707,-0.707,0) in the example of GetTangentCircle. TA and TB
    // cut the circle in two; third selects one arc and other the remaining one, so together they
    // make up the circle.
    for (int i = 0; i < 3; i++) other[i] = c.centre[i] - c.dir[i];
    int code = 0;
    NK_CURVE* a1 = nk_crv_arc_3pt(c.TA, c.third, c.TB, 3, &code);
    NK_CURVE* a2 = a1 ? nk_crv_arc_3pt(c.TA, other, c.TB, 3, &code) : nullptr;
    // Both arcs are added or neither: when the second can't be made, the first is freed.
    if (!a1 || !a2) {
        nk_free((void**)&a1);
        return 0;
    }
    AddToScene(a1);
    AddToScene(a2);
    return 1;
}

// ---- IntersectCrv ---------------------------------------------------------------------------

// A new scene object for the header, selected and drawn.
static void AddSelected(Header* h)
{
    // Null is let through so that callers can pass on the result of making a header without
    // testing it.
    if (!h) return;
    CreateHeader(h);
    SetHeaderSelectFlag(h, 1);
    RegenObjectDisplayLists(h);
    DrawObjectInAllViewports(h);
}

int IntersectCrvCommand(void)
{
    void* A = PickObject("Choose first object", 0, nullptr);
    if (!A) return Cancelled();
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose second object";
    go.flags = GOF_KEEP_HIGHLIGHTED;
    // Picking the first object again counts as breaking off, since an object isn't intersected
    // with itself here.
    if (GetObj(&go) != GP_POINT || go.object == A) return Cancelled();
    int n = 0;
    double* pts = nullptr;
    void* crvs = nullptr;
    nk_x_ob_ob(A, go.object, &n, &pts, &crvs);
    ClearAllHighlights();
    for (int i = 0; pts && i < n; i++) AddSelected(NewPointObject(pts + 3 * i));
    // The kernel's array goes back with its size in bytes: 2 points of 3 doubles are 48.
    nk_mem_free((void**)&pts, (size_t)(n > 0 ? n : 0) * 3 * sizeof(double));
    // The curves come as a list or as a single object. In either case a header that could be made
    // takes its curve over, so the link is cleared; a curve without a header stays here to be
    // freed.
    if (nk_ob_rec(crvs) == NK_LIST_ID) {
        NK_LIST* list = (NK_LIST*)crvs;
        NK_LINK* link = list->link0;
        for (int i = 0; link && i < list->length; i++, link = link->next) {
            Header* h = link->ob ? NewNkObject(link->ob) : nullptr;
            if (h) link->ob = nullptr;
            AddSelected(h);
        }
        clear_list_ownership(list);
        nk_free(&crvs);
    } else if (crvs) {
        Header* h = NewNkObject(crvs);
        if (!h) nk_free(&crvs);
        AddSelected(h);
    }
    UpdateDisplay();
    return 1;
}

// ---- SrfPoints ----------------------------------------------------------------------------------

struct SrfPointsPreview {
    double points[4][3];
    int count;
    double cursor[3];
};

static int DrawSrfPoints(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const SrfPointsPreview* p = (const SrfPointsPreview*)data;
    // With 2 corners fixed this draws corner 0 to corner 1 and corner 1 to the cursor; before the
    // first pick there is just the marker.
    for (int i = 0; i < p->count; i++) {
        WorldSegment seg;
        CopyPoint3(seg.p0, p->points[i]);
        CopyPoint3(seg.p1, i + 1 < p->count ? p->points[i + 1] : p->cursor);
        DrawWorldLine(vp, &seg, DRAW_WINDOW);
    }
    DrawCursorMarker(vp, p->cursor);
    return 1;
}

static void PreviewSrfPoints(GETPOINT* gp)
{
    SrfPointsPreview* p = (SrfPointsPreview*)gp->user_data;
    CopyPoint3(p->cursor, gp->point);
    DrawFeedback(gp->viewport, DrawSrfPoints, p);
}

int SrfPointsCommand(void)
{
    SrfPointsPreview p = {};
    for (; p.count < 4; p.count++) {
        GETPOINT gp;
        InitGetPoint(&gp);
        if (p.count > 0) {
            gp.has_base = 1;
            CopyPoint3(gp.base, p.points[p.count - 1]);
        }
        gp.draw_callback = PreviewSrfPoints;
        gp.user_data = &p;
        if (p.count == 3) gp.flags = (int)GPF_ENTER | (int)GPF_RIGHT;
        const int result = GetPoint(&gp);
        // Leaves before count moves on, so it stays 3 and selects the three-corner face below. A
        // fourth point ends the loop with count 4 and makes a surface instead.
        if (p.count == 3 && (result == GP_ENTER || result == GP_RIGHT)) break;
        if (result != GP_POINT) return 0;
        CopyPoint3(p.points[p.count], gp.point);
    }
    void* made = nullptr;
    if (p.count == 4) {
        NK_SURFACE* srf = nullptr;
        if (nk_srf_4corners(p.points[0], p.points[1], p.points[2], p.points[3], &srf) == 0)
            made = srf;
    } else {
        NK_FACE* face = nullptr;
        if (nk_face_3corners(p.points[0], p.points[1], p.points[2], &face) == 0) made = face;
    }
    if (!made || !AddToScene(made)) {
        // A surface the scene did not accept still belongs to this command and is freed here.
        nk_free(&made);
        ConsolePrint("Unable to create a surface with that input.\n");
        UpdateDisplay();
        return 0;
    }
    return 1;
}

// ---- EdgeSrf, SrfSum, ExtrudeCrvToPt, OldSweep ----------------------------------------------

// The kernel result added to the scene: 1, or 0 (freed) when there is none.
static int AddResult(void* result)
{
    // Also serves as the way out with a null result: the highlights are cleared, the display is
    // updated and 0 is returned.
    ClearAllHighlights();
    if (result && GI_AddObject(result) == 0) {
        UpdateDisplay();
        return 1;
    }
    UpdateDisplay();
    return 0;
}

int EdgeSrfCommand(void)
{
    void* curves[4] = {};
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose 3 or 4 edge curves";
    go.objects = curves;
    go.min = 3;
    go.max = 4;
    go.kind = 1;
    if (GetObjects(&go) != 0) return Cancelled();
    void* out = nullptr;
    if (go.count == 3)
        nk_srf_3edges(curves[0], curves[1], curves[2], &out);
    else if (go.count == 4)
        nk_srf_4edges(curves[0], curves[1], curves[2], curves[3], &out);
    return AddResult(out);
}

// The translational surface of two curve-like objects, each made one
// spline first: the kernel result (a one-face shell) or null.
static void* SumOfCurves(void* shape, void* path)
{
    NK_SPLINE *a = nullptr, *b = nullptr;
    void* out = nullptr;
    // The path is converted only after the shape has given a spline. Both splines are temporary
    // and freed below; the surface belongs to the caller.
    if (nk_ob_to_bs(shape, &a) == 0 && a && nk_ob_to_bs(path, &b) == 0 && b)
        nk_srf_extrude_path(a, b, &out);
    nk_free((void**)&a);
    nk_free((void**)&b);
    return out;
}

int SrfSumCommand(void)
{
    void* shape = PickObject("Choose the shape curve", 1, nullptr);
    if (!shape) return Cancelled();
    double pick[3];
    void* path = PickObject("Choose the path curve", 1, pick);
    if (!path) return Cancelled();
    // Works on a copy because the path may be reversed: a pick near its end flips it, so that it
    // starts at the picked end, while the curve in the scene must keep its direction.
    NK_CURVE* copy = nullptr;
    nk_ob_to_crv(path, &copy);
    if (copy && IsNearCurveEnd(copy, pick) == 1) nk_crv_flip(copy);
    void* out = SumOfCurves(shape, copy);
    nk_free((void**)&copy);
    if (!out) ConsolePrint("Unable to construct a surface with that input\n");
    return AddResult(out);
}

// Whether P lies on the curve (within the distance tolerance): the cone
// from the curve to such a point shrinks a line of its surface to that
// point (inside it, or a side next to the apex side), which no face holds.
static bool PointOnCurve(void* curve, const double* P)
{
    // 0.01 stands if the kernel sets no tolerance. P is compared with its nearest point on the
    // curve; if that point can't be found or evaluated, P counts as off the curve.
    double tol = 0.01, t = 0, Q[3];
    nk_get_dist_tol(&tol);
    return nk_crv_pt_param(curve, P, 0, &t) >= 0 && nk_eval1_0(t, curve, Q) >= 0 &&
           PointDistance(Q, P) <= tol;
}

int ExtrudeCrvToPtCommand(void)
{
    void* curve = PickObject("Choose a curve to extrude", 1, nullptr);
    if (!curve) return Cancelled();
    GETPOINT gp;
    InitGetPoint(&gp);
    if (GetPoint(&gp) != GP_POINT) return Cancelled();
    if (PointOnCurve(curve, gp.point)) {
        ConsolePrint("The point is on the curve: choose a point off it.\n");
        return AddResult(nullptr);
    }
    void* out = nullptr;
    if (nk_srf_extrude_pt(curve, gp.point, 1.0, 0.0, &out) == 0 && out) nk_flip(&out);
    if (!out) ConsolePrint("Unable to construct a surface with that input\n");
    return AddResult(out);
}

int OldSweepCommand(void)
{
    void* rail1 = PickObject("Choose first rail", 1, nullptr);
    if (!rail1) return Cancelled();
    void* rail2 = PickObject("Choose second rail", 1, nullptr);
    if (!rail2) return Cancelled();
    // Must have room for at least go.max pointers, so the two sizes change together.
    void* shapes[100] = {};
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose shape curves - (press return when done)";
    go.objects = shapes;
    go.min = 1;
    go.max = 100;
    go.kind = 1;
    if (GetObjects(&go) != 0) return Cancelled();
    NK_SURFACE* srf = nullptr;
    // AddResult is still called after a failure and depends on nk_free having left null in srf.
    if (nk_srf_sweep_rails(rail1, rail2, go.count, shapes, &srf) < 0) nk_free((void**)&srf);
    return AddResult(srf);
}

// ---- Extrude -------------------------------------------------------------------------------------

int ExtrudeCommand(void)
{
    // The menu queues a word for the command ("Curve", "face"); it names
    // what the pick below will ask for anyway.
    char token[TOKEN_SIZE];
    if (*PendingCommandText()) {
        // The queued word is taken only when it matches, so other pending text is left for the
        // picks that follow.
        const char* next = PendingCommandText();
        while (*next == ' ') next++;
        if (strncasecmp(next, "curve", 5) == 0 || strncasecmp(next, "face", 4) == 0)
            NextToken(token);
    }
    void* ob = PickObject("Choose a curve or face to extrude", 9, nullptr);
    if (!ob) return Cancelled();
    GETPOINT base;
    InitGetPoint(&base);
    base.mode = 1;
    if (GetPoint(&base) != GP_POINT) return Cancelled();
    // The plane of the first pick sets the direction for the second: the end point is sought along
    // its normal through the base point, and V is the vector from base to end.
    const AxisFrame plane = PlaneOfPick(&base);
    double N[3];
    FrameNormal(&plane, N);
    GETPOINT end;
    InitGetPoint(&end);
    end.mode = 3;
    end.plane = plane;
    end.has_base = 1;
    CopyPoint3(end.base, base.point);
    CopyPoint3(end.track_base, base.point);
    CopyPoint3(end.track_dir, N);
    if (GetPoint(&end) != GP_POINT) return Cancelled();
    double V[3];
    SubtractPoints(base.point, end.point, V);
    void* out = nullptr;
    const int kind = nk_ob_rec(ob);
    if (kind == NK_CURVE_ID || kind == NK_SPLINE_ID) {
        NK_SPLINE* line = nullptr;
        // A curve is extruded as the sum of the profile and a straight line from base to end. The
        // line is a helper, and crv serves just the orientation test; both are freed here.
        if (nk_line(base.point, end.point, &line) == 0 && line) {
            out = SumOfCurves(ob, line);
            NK_CURVE* crv = nullptr;
            nk_ob_to_crv(ob, &crv);
            // A clockwise profile about the extrusion gives an inward surface;
            // reversing it keeps the normals pointing out.
            if (out && crv && nk_crv_orient(crv, V) < 0) nk_flip(&out);
            nk_free((void**)&crv);
        }
        nk_free((void**)&line);
    } else if (kind == NK_FACE_ID) {
        NK_SHELL* sh = nullptr;
        if (nk_sh_extrude_face(ob, V, &sh) == 0) out = sh;
        if (!out) ConsolePrint("Unable to extrude the face along that direction.\n");
    }
    return AddResult(out);
}
