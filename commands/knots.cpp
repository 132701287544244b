// knots.cpp: "InsertKnot" adds one knot to a curve at a picked point;
// "InsertKnotSrf" adds knot lines to a face's surface in u, v or both
// (optionally mirrored about the middle of the domain); the copy with the
// new knots replaces the object. "SelSrfPoints" shows a face's control
// points and previews the row or column nearest a point.
#include "commands/commands.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

// A scene object of the kind without an owner, or null.
static void* PickFreeObject(int kind)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = kind;
    go.mask = (int)0x80000000u;
    return GetObj(&go) == GP_POINT ? go.object : nullptr;
}

// The copy (when there is one) takes the object's place and attributes.
static void ReplaceWithCopy(void* object, void* copy)
{
    // The order matters: attributes are read from the original, so it is deleted only after the
    // copy has been added and has received them. With a null copy the original stays in the scene
    // and only the redraw happens.
    if (copy && GI_AddObject(copy) == 0) {
        CopyNkObjectAttributes(object, copy);
        GI_DeleteObject(&object);
    }
    RedrawAllViewports();
    UpdateDisplay();
}

// The knot goes into a copy at gp.curve_t, the parameter of the point picked on the curve, and
// ReplaceWithCopy then swaps the copy in. Highlights are cleared on both the cancelled and the
// accepted path.
int InsertKnotCommand(void)
{
    void* curve = PickFreeObject(1);
    if (!curve) return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Choose where to add a knot";
    gp.mode = 7;
    gp.object = curve;
    if (GetPoint(&gp) != GP_POINT) {
        ClearAllHighlights();
        return 0;
    }
    ClearAllHighlights();
    void* copy = nk_copy(curve);
    // A nonzero result means the knot was not added. The call after this one relies on nk_free
    // leaving copy null, which makes ReplaceWithCopy keep the original curve.
    if (copy && nk_crv_add_kn(&copy, gp.curve_t) != 0) nk_free(&copy);
    ReplaceWithCopy(curve, copy);
    return 1;
}

// ---- InsertKnotSrf and SelSrfPoints ----------------------------------------------------------

int KnotDirection = 2;
// Nonzero also adds the knots mirrored about the middle of the domain. Like KnotDirection, it is
// written back only after a point is picked, so a cancelled command does not change the remembered
// setting.
int KnotSymmetrical = 0;
// Uses the same codes as KnotDirection: 0 for U, 1 for V, 2 for both.
int PointRowDirection = 2;

// A value other than 0 or 1 reads as Both. The strings are static, so the caller must not free
// them.
const char* DirectionOptionText(int direction)
{
    static const char* const texts[3] = {"Direction=U", "Direction=V", "Direction=Both"};
    return texts[direction == 0 || direction == 1 ? direction : 2];
}

// Reflects each parameter about the middle of its domain; on a u domain of 2 to 10, u = 3 gives 10
// - (3 - 2) = 9. The object may be a face or a bare surface. With no surface the domains stay zero
// and the results are simply -u and -v.
void MirrorSurfaceParams(void* object, double u, double v, double* um, double* vm)
{
    double ud[2] = {0, 0}, vd[2] = {0, 0};
    NK_SURFACE* srf = nk_ob_rec(object) == NK_FACE_ID ? ((NK_FACE*)object)->srf
                                                       : (NK_SURFACE*)object;
    if (srf) nk_srf_domain(srf, ud, vd);
    *um = ud[1] - (u - ud[0]);
    *vm = vd[1] - (v - vd[0]);
}

// The index of the control point of largest basis value at t in one
// direction (the first of equal values).
static int NearestCVIndex(int order, int cv_count, const double* knot, double t)
{
    int span = 0;
    // An unsupported order or a failed span search falls back to index 0, so the result still
    // serves as an index.
    if (order < 2 || order > 32 || HR_GetKnotSpan(order, cv_count, knot, t, 0, 0, &span) != 0)
        return 0;
    std::vector<double> N((size_t)order * (size_t)order, 0.0);
    HR_EvNurbBasis(order, knot + span, t, N.data());
    int best = 0;
    // Only the first order entries of N are compared; they belong to control points span to span +
    // order - 1. For a uniform cubic at the start of span 2 they are 1/6, 2/3, 1/6 and 0, so best
    // is 1 and the result is 3.
    for (int i = 1; i < order; i++)
        if (N[(size_t)i] > N[(size_t)best]) best = i;
    return span + best;
}

// The two directions are searched independently, and weights play no part, so on a rational
// surface the choice rests on the basis values alone.
void NearestCVRowCol(const HR_NurbSrf* surface, double u, double v, int* iu, int* iv)
{
    *iu = NearestCVIndex(surface->order[0], surface->cv_count[0], surface->knot[0], u);
    *iv = NearestCVIndex(surface->order[1], surface->cv_count[1], surface->knot[1], v);
}

// Returns 1 and sets the direction when the text matches, ignoring case; otherwise returns 0 and
// leaves the direction untouched.
int MatchDirectionText(const char* typed, int* direction)
{
    const size_t n = typed ? strlen(typed) : 0;
    // Without this test an empty string would match below, since a comparison of zero characters
    // succeeds.
    if (n == 0) return 0;
    if (strcasecmp(typed, "u") == 0 || strcasecmp(typed, "v") == 0) {
        *direction = tolower((unsigned char)typed[0]) == 'u' ? 0 : 1;
        return 1;
    }
    // Any leading part of the word is enough: "b", "bo" and "both" all select 2.
    if (n <= 4 && strncasecmp(typed, "Both", n) == 0) {
        *direction = 2;
        return 1;
    }
    return 0;
}

// The iso-curves of up to four parameters drawn on the window with a
// cursor marker: [0] constant v, [1] constant u, [2], [3] their mirrors.
struct KnotLinePreview {
    void* face;  // borrowed
    int direction;
    int symmetrical;
    // The curves exist only while one preview call runs: built, drawn, then freed.
    CurvePreview shown;
    // SelSrfPoints: the toolkit copy of the surface and the rows to mark.
    const HR_NurbSrf* nurb;
    // Indices from NearestCVRowCol, recomputed for each preview before the markers are drawn.
    int iu, iv;
};

int DrawCurvePreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const CurvePreview* p = (const CurvePreview*)data;
    for (void* c : p->curves)
        if (c) DrawNkObject(vp, c, DRAW_WINDOW, MouseInterrupt);
    DrawCursorMarker(vp, p->cursor);
    return 1;
}

static int DrawKnotLines(Viewport* vp, void* data)
{
    return DrawCurvePreview(vp, &((KnotLinePreview*)data)->shown);
}

// The preview's curves for the face parameters: constant v for U or Both,
// constant u for V or Both, the mirrored ones when asked.
static void BuildKnotLines(KnotLinePreview* p, double u, double v, int mirrored)
{
    NK_SURFACE* srf = ((NK_FACE*)p->face)->srf;
    double um = u, vm = v;
    MirrorSurfaceParams(p->face, u, v, &um, &vm);
    // Direction U means a line running along u, which is a curve of constant v; hence the test
    // against 1 here and against 0 below. Both passes the two tests.
    if (p->direction != 1) {
        p->shown.curves[0] = nk_srf_iso_v_crv(v, srf, nullptr);
        if (mirrored) p->shown.curves[2] = nk_srf_iso_v_crv(vm, srf, nullptr);
    }
    if (p->direction != 0) {
        p->shown.curves[1] = nk_srf_iso_u_crv(u, srf, nullptr);
        if (mirrored) p->shown.curves[3] = nk_srf_iso_u_crv(um, srf, nullptr);
    }
}

// Must follow each draw. BuildKnotLines fills only the slots its direction and mirroring call for,
// so a pointer left from an earlier pass would be drawn again or overwritten and lost.
static void FreeKnotLines(KnotLinePreview* p)
{
    for (void*& c : p->shown.curves) nk_free(&c);
}

static void PreviewKnotLines(GETPOINT* gp)
{
    KnotLinePreview* p = (KnotLinePreview*)gp->user_data;
    CopyPoint3(p->shown.cursor, gp->point);
    BuildKnotLines(p, gp->face_uv[0], gp->face_uv[1], p->symmetrical);
    DrawFeedback(gp->viewport, DrawKnotLines, p);
    FreeKnotLines(p);
}

static int MatchKnotDirectionWord(GETPOINT* gp)
{
    KnotLinePreview* p = (KnotLinePreview*)gp->user_data;
    if (MatchDirectionText(gp->string, &p->direction)) return 1;
    const size_t n = gp->string ? strlen(gp->string) : 0;
    // Any leading part of the word, such as "sym", flips the setting. Direction words are tried
    // first.
    if (n > 0 && n <= 11 && strncasecmp(gp->string, "Symmetrical", n) == 0) {
        p->symmetrical = !p->symmetrical;
        return 1;
    }
    return 0;
}

int GetPointOnFace(GETPOINT* gp, const char* prompt, void* face, const char* options,
                   GetPointHook words, GetPointDraw draw, void* data)
{
    InitGetPoint(gp);
    gp->prompt = prompt;
    gp->mode = 7;
    gp->object = face;
    gp->options = options;
    gp->string_callback = words;
    gp->draw_callback = draw;
    gp->user_data = data;
    return GetPoint(gp);
}

// Returns 0 so that a cancelled command can return this call's result directly.
static int EndWithoutChange(void)
{
    ClearAllHighlights();
    UpdateDisplay();
    return 0;
}

int InsertKnotSrfCommand(void)
{
    NK_FACE* face = (NK_FACE*)PickFreeObject(8);
    if (!face) return 0;
    KnotLinePreview preview = {};
    preview.face = face;
    preview.direction = KnotDirection;
    preview.symmetrical = KnotSymmetrical;
    GETPOINT gp;
    // Each pass rebuilds the option text from preview, so a typed word or a chosen option shows in
    // the next prompt. Only a picked point leaves the loop with something to do.
    for (;;) {
        char options[64];
        snprintf(options, sizeof options, "%s Symmetrical=%s", DirectionOptionText(preview.direction),
                 preview.symmetrical ? "Yes" : "No");
        const int result = GetPointOnFace(&gp, "Choose where to add knots", face, options,
                                          MatchKnotDirectionWord, PreviewKnotLines, &preview);
        // MatchKnotDirectionWord has already applied the typed word to preview.
        if (result == GP_STRING) continue;
        if (result == GP_OPTION) {
            // Option 1 is Symmetrical, the second entry of the option text; the direction entry
            // goes on to the question below.
            if (gp.option == 1) {
                preview.symmetrical = !preview.symmetrical;
                continue;
            }
            if (AskOption("Direction to add?", "U V Both", 1, &preview.direction) < 0)
                return EndWithoutChange();
            continue;
        }
        if (result != GP_POINT) return EndWithoutChange();
        break;
    }
    KnotDirection = preview.direction;
    KnotSymmetrical = preview.symmetrical;
    ClearAllHighlights();
    const double u = gp.face_uv[0], v = gp.face_uv[1];
    double um = u, vm = v;
    MirrorSurfaceParams(face, u, v, &um, &vm);
    void* copy = nk_copy(face);
    NK_SURFACE* srf = copy ? ((NK_FACE*)copy)->srf : nullptr;
    // Counts as failed from the start when the face could not be copied or the copy has no
    // surface.
    int failed = srf ? 0 : 1;
    if (srf && preview.direction != 1) {
        // The knot parameter matches the previewed line: a line of constant v needs a knot at v,
        // with 1 as the direction argument, and the u knots below pass 0. With a v domain of 0 to
        // 4, a symmetrical pick at v = 1 adds knots at 1 and 3.
        failed |= nk_srf_add_kn(v, 1, srf, 1, 1e-10) < 0;
        if (preview.symmetrical) failed |= nk_srf_add_kn(vm, 1, srf, 1, 1e-10) < 0;
    }
    if (srf && preview.direction != 0) {
        failed |= nk_srf_add_kn(u, 1, srf, 0, 1e-10) < 0;
        if (preview.symmetrical) failed |= nk_srf_add_kn(um, 1, srf, 0, 1e-10) < 0;
    }
    // One failed insertion discards the whole copy, so the original is never replaced by a face
    // with only some of the requested knots.
    if (failed) nk_free(&copy);
    ReplaceWithCopy(face, copy);
    return 1;
}

// SelSrfPoints' preview: the iso-curves, then markers on the row (constant
// v index) and the column (constant u index) of control points nearest the
// moving point.
static int DrawPointRows(Viewport* vp, void* data)
{
    if (!DrawKnotLines(vp, data)) return 0;
    const KnotLinePreview* p = (const KnotLinePreview*)data;
    const HR_NurbSrf* s = p->nurb;
    const int width = s->dim + s->is_rat;
    if (s->dim != 3) return 1;
    for (int i = 0; i < s->cv_count[0]; i++) {
        for (int j = 0; j < s->cv_count[1]; j++) {
            const bool row = p->direction != 1 && j == p->iv;
            const bool column = p->direction != 0 && i == p->iu;
            if (!row && !column) continue;
            // Control points are stored with the v index running fastest. With 5 points in v and
            // width 4, i = 2 and j = 3 start at (2 * 5 + 3) * 4 = 52.
            const double* cv = s->cv + ((size_t)i * (size_t)s->cv_count[1] + (size_t)j) * width;
            double P[3] = {cv[0], cv[1], cv[2]};
            if (s->is_rat) {
                // Rational points hold coordinates multiplied by the weight, so they are divided
                // by it before drawing; a zero weight has no finite point to mark.
                if (cv[3] == 0) continue;
                for (double& x : P) x /= cv[3];
            }
            DrawWorldPoint(vp, P, DRAW_WINDOW);
        }
    }
    // DrawKnotLines already drew this marker; drawing it again puts it over the control point
    // markers.
    DrawCursorMarker(vp, p->shown.cursor);
    return 1;
}

static void PreviewPointRows(GETPOINT* gp)
{
    KnotLinePreview* p = (KnotLinePreview*)gp->user_data;
    CopyPoint3(p->shown.cursor, gp->point);
    BuildKnotLines(p, gp->face_uv[0], gp->face_uv[1], 0);
    // Must come before DrawFeedback, because DrawPointRows reads iu and iv.
    NearestCVRowCol(p->nurb, gp->face_uv[0], gp->face_uv[1], &p->iu, &p->iv);
    DrawFeedback(gp->viewport, DrawPointRows, p);
    FreeKnotLines(p);
}

static int MatchPointRowWord(GETPOINT* gp)
{
    return MatchDirectionText(gp->string, &((KnotLinePreview*)gp->user_data)->direction);
}

int SelSrfPointsCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 8;
    if (GetObj(&go) != GP_POINT) return 0;
    NK_FACE* face = (NK_FACE*)go.object;
    HR_NurbSrf nurb = {};
    // The converted surface is borrowed by preview.nurb for the whole loop, so the loop's exits
    // break out to the single FreeNurbSrf at the end instead of returning.
    if (HR_ConvertNK_SURFACEToNurbSrf(face->srf, &nurb) != 0) {
        FreeNurbSrf(&nurb);
        return EndWithoutChange();
    }
    Header* h = GetNkObjectHeader(face);
    // The display lists are rebuilt only when the points were off. The points stay on even if the
    // prompt that follows is cancelled.
    if (h && !ArePointsOn(h)) {
        PointsOn(h);
        RegenObjectDisplayLists(h);
        DrawObjectInAllViewports(h);
        UpdateDisplay();
    }
    ClearAllHighlights();
    if (h) Deselect(h);
    UpdateDisplay();
    KnotLinePreview preview = {};
    preview.face = face;
    preview.direction = PointRowDirection;
    preview.nurb = &nurb;
    GETPOINT gp;
    int result = 0;
    for (;;) {
        const int answer =
            GetPointOnFace(&gp, "Choose line of points", face, DirectionOptionText(preview.direction),
                           MatchPointRowWord, PreviewPointRows, &preview);
        if (answer == GP_STRING) continue;
        if (answer == GP_OPTION) {
            if (AskOption("Direction to select?", "U V Both", 1, &preview.direction) >= 0) continue;
            EndWithoutChange();
            break;
        }
        if (answer == GP_POINT) {
            // The direction is remembered only when a point is picked, so cancelling keeps the
            // previous one.
            PointRowDirection = preview.direction;
            RedrawAllViewports();
            UpdateDisplay();
            result = 1;
            break;
        }
        EndWithoutChange();
        break;
    }
    FreeNurbSrf(&nurb);
    return result;
}
