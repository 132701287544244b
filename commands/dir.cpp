// dir.cpp: "Dir" shows the direction of a curve or the normals of a face
// or shell as arrows, changes the arrow length and may reverse the object;
// "Partials" shows a face's two first partial derivatives at a point.
#include "commands/commands.h"
#include "app/displaynode.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>

// Draws direction arrows through a hook that redraws the picked object's arrows with each viewport
// regeneration, while a separate mouse callback shows one arrow at the cursor. The prompt loop
// changes the shared length and flip state and regenerates the views so that the hook picks them
// up. The object itself is replaced only after the loop, once the hook has been removed. The
// partial derivative command uses the same preview pattern but leaves the model unchanged.
double ArrowLength = 50.0;
// Read by both the hook and the cursor preview, so a flip shows in the arrows before the object is
// touched. DirCommand resets it to 0 at the end.
static int ArrowFlip = 0;
// Holds the current face while a shell is being queried and is null for other objects and after
// the command.
void* DirShellFace = nullptr;

// Draws a + 2 arrows on each spline segment, both ends included, and skips points where the
// evaluation fails. A negative a is refused, as -1 would divide by zero in the parameter step.
void DrawCurveArrows(void* curve, int a, double length, int flip, Viewport* vp)
{
    if (nk_ob_rec(curve) != NK_CURVE_ID || a < 0) return;
    NK_CURVE* crv = (NK_CURVE*)curve;
    NK_SPLINE* first = crv->bs ? crv->bs : crv->bs0;
    NK_SPLINE* bs = first;
    // The segment list may end in null or close on itself, so the count, the null test and the
    // check against first each stop the walk.
    for (int k = 0; bs && k < crv->nbs; k++, bs = bs->next) {
        double dom[2];
        if (nk_domain(bs, dom) < 0) continue;
        for (int i = 0; i <= a + 1; i++) {
            // With a = 1 and a domain of 0 to 4, the arrows stand at 0, 2 and 4.
            const double t = dom[0] + i * (dom[1] - dom[0]) / (a + 1);
            double P[3], T[3], K[3];
            if (nk_tan_crvtr1(t, bs, 0, P, T, K) < 0) continue;
            if (flip) ScaleVector(T, -1);
            WorldSegment seg;
            CopyPoint3(seg.p0, P);
            AddVectors(P, T, seg.p1);
            DrawDirectionArrow(vp, &seg, DRAW_BUFFER, length);
        }
        if (bs->next == first) break;
    }
}

struct DirState {
    void* object;  // the picked object
    void* face;    // a shell's current face
    int kind;
};

static void DrawDirectionHook(Viewport* vp, void* data)
{
    const DirState* s = (const DirState*)data;
    if (s->kind == NK_CURVE_ID) {
        SetDrawColor(255);
        DrawCurveArrows(s->object, 1, ArrowLength, ArrowFlip, vp);
    } else if (s->kind == NK_FACE_ID) {
        DrawFaceNormals(s->object, 5, ArrowLength, ArrowFlip, vp);
    } else {
        // Taking the rest as shells relies on DirCommand, which rejects other kinds before it
        // installs this hook.
        NK_FACE* first = ((NK_SHELL*)s->object)->face0;
        for (NK_FACE* f = first; f; f = f->next) {
            DrawFaceNormals(f, 5, ArrowLength, ArrowFlip, vp);
            if (f->next == first) break;
        }
    }
}

struct ArrowPreview {
    WorldSegment seg;
    double cursor[3];
};

static int DrawArrowPreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const ArrowPreview* p = (const ArrowPreview*)data;
    DrawDirectionArrow(vp, &p->seg, DRAW_WINDOW, ArrowLength);
    DrawCursorMarker(vp, p->cursor);
    return 1;
}

// One arrow at the moving point: along the curve's tangent or the face's
// normal there.
static void PreviewDirection(GETPOINT* gp)
{
    ArrowPreview p = {};
    CopyPoint3(p.cursor, gp->point);
    double P[3], V[3], K[3];
    int ok = 0;
    if (nk_ob_rec(gp->object) == NK_CURVE_ID) {
        ok = nk_tan_crvtr1(gp->curve_t, gp->object, 0, P, V, K) >= 0;
    } else if (nk_ob_rec(gp->object) == NK_FACE_ID) {
        NK_FACE* f = (NK_FACE*)gp->object;
        ok = nk_eval2_nrm_p(gp->face_uv[0], gp->face_uv[1], f->srf, 0, P, V) >= 0;
        // The surface normal ignores the face's own orientation, so flipnorm is applied first and
        // the pending flip after it.
        if (ok && f->flipnorm) ScaleVector(V, -1);
    }
    if (!ok) {
        EraseFeedback();
        return;
    }
    if (ArrowFlip) ScaleVector(V, -1);
    CopyPoint3(p.seg.p0, P);
    AddVectors(P, V, p.seg.p1);
    DrawFeedback(gp->viewport, DrawArrowPreview, &p);
}

// The face of the shell drawn under a click (client pixels of the
// viewport), or null when the face there belongs to something else.
static void* ShellFaceAt(void* shell, Viewport* vp, const double* screen)
{
    if (!vp) return nullptr;
    // Works on a copy, because FlipScreenPoint changes the point in place and the caller's click
    // must stay as it was.
    double s[2] = {screen[0], screen[1]};
    FlipScreenPoint(vp, s);
    DisplayNode* node = FindFaceNearPoint(s, 100.0, vp, nullptr);
    void* face = node ? node->nkobp : nullptr;
    if (!face || nk_ob_rec(face) != NK_FACE_ID || ((NK_FACE*)face)->owner != shell) return nullptr;
    return face;
}

int DirCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose object to show direction";
    go.kind = 25;
    if (GetObj(&go) != GP_POINT) return 0;
    ClearAllHighlights();
    UpdateDisplay();
    DirState s = {go.object, nullptr, nk_ob_rec(go.object)};
    int offered = 0;
    if (s.kind == NK_CURVE_ID) {
        // Flipping is offered for a curve or face without an owner and for a shell that is not a
        // closed solid. Parts of a larger object are shown but not reversed.
        offered = ((NK_CURVE*)s.object)->owner == nullptr;
    } else if (s.kind == NK_FACE_ID) {
        offered = ((NK_FACE*)s.object)->owner == nullptr;
    } else if (s.kind == NK_SHELL_ID) {
        offered = !GI_IsClosedSolid(s.object);
        s.face = ShellFaceAt(s.object, go.viewport, go.screen);
        NK_FACE* hint = nullptr;
        double uv[2], Q[3], d = 0;
        if (!s.face)
            s.face = nk_sh_near_face((NK_SHELL*)s.object, go.point, &hint, uv, Q, &d) && hint
                         ? (void*)hint
                         : (void*)((NK_SHELL*)s.object)->face0;
    } else {
        return 0;
    }
    int flip = 0;
    // The hook keeps a pointer to the local s, so it must be cleared before this function returns.
    SetExtraDraw(DrawDirectionHook, &s);
    for (;;) {
        ArrowFlip = offered ? flip : 0;
        RegenAllViewports();
        GETPOINT gp;
        InitGetPoint(&gp);
        gp.mode = 7;
        gp.object = s.kind == NK_SHELL_ID ? s.face : s.object;
        DirShellFace = s.kind == NK_SHELL_ID ? s.face : nullptr;
        gp.flags = (int)GPF_NUMBER | (int)GPF_ENTER;
        // On a shell a click off the current face may pick another one.
        if (s.kind == NK_SHELL_ID) gp.flags |= (int)GPF_MISS;
        if (offered) gp.options = "Flip";
        gp.draw_callback = PreviewDirection;
        const int result = GetPoint(&gp);
        if (result == GP_NUMBER) {
            // A length that is tiny, negative or not finite is ignored and the prompt returns with
            // the old one. An accepted length stays for later runs.
            if (gp.number > 1e-6 && std::isfinite(gp.number)) ArrowLength = gp.number;
        } else if (result == GP_OPTION && offered) {
            flip = !flip;
        } else if ((result == GP_POINT || result == GP_MISSED) && s.kind == NK_SHELL_ID) {
            // The face drawn under the click becomes current when it is
            // one of this shell's.
            if (void* face = ShellFaceAt(s.object, gp.viewport, gp.screen)) s.face = face;
        } else {
            break;
        }
    }
    // Removed before the flip below, which may delete the object the hook draws.
    ClearExtraDraw();
    ArrowFlip = 0;
    DirShellFace = nullptr;
    RegenAllViewports();
    // An even number of flips cancels out and leaves the object alone.
    if (offered && flip) {
        void* copy = nk_copy(s.object);
        // The original is deleted only after a flipped copy has been added and given its
        // attributes. If a step in this condition fails, the copy is freed and the original stays.
        if (copy && nk_flip(&copy) == 0 && GI_AddObject(copy) == 0) {
            CopyNkObjectAttributes(s.object, copy);
            void* old = s.object;
            GI_DeleteObject(&old);
        } else {
            nk_free(&copy);
        }
        RedrawAllViewports();
        UpdateDisplay();
    }
    return 1;
}

// ---- Partials --------------------------------------------------------------------------------

struct PartialsPreview {
    WorldSegment su, sv;
    double cursor[3];
};

static int DrawPartials(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const PartialsPreview* p = (const PartialsPreview*)data;
    DrawWorldLine(vp, &p->su, DRAW_WINDOW);
    DrawWorldLine(vp, &p->sv, DRAW_WINDOW);
    DrawCursorMarker(vp, p->cursor);
    return 1;
}

static void PreviewPartials(GETPOINT* gp)
{
    NK_FACE* face = (NK_FACE*)gp->object;
    PartialsPreview p = {};
    CopyPoint3(p.cursor, gp->point);
    double P[3], Su[3], Sv[3];
    if (!face || nk_eval2_1(gp->face_uv[0], gp->face_uv[1], face->srf, P, Su, Sv) < 0) {
        EraseFeedback();
        return;
    }
    CopyPoint3(p.su.p0, P);
    AddVectors(P, Su, p.su.p1);
    CopyPoint3(p.sv.p0, P);
    AddVectors(P, Sv, p.sv.p1);
    DrawFeedback(gp->viewport, DrawPartials, &p);
}

// Only shows the preview while the point prompt is active. The result is 1 if a point was picked
// and 0 otherwise.
int PartialsCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 8;
    if (GetObj(&go) != GP_POINT) return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 7;
    gp.object = go.object;
    gp.draw_callback = PreviewPartials;
    const int result = GetPoint(&gp);
    ClearAllHighlights();
    UpdateDisplay();
    return result == GP_POINT ? 1 : 0;
}
