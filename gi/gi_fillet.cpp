// gi_fillet.cpp: the rolling-ball fillet commands: "fltf" fillets a first
// face with each of up to 15 further faces, "flte" fillets along creased
// edges, picked one by one or all those of a shell. Both ask the radius and
// their options through one prompt whose radius is kept for the session.
#include "gi/gi.h"
#include "gi/gi_handlers.h"
#include "gi/gi_interrupt.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cstdio>
#include <cstring>

namespace {

// The radius last accepted by the fillet prompt, shared by both commands.
double StoredFilletRadius = 0.0;

// This count sizes the edge arrays on the stack and is also the pick limit, so the two change
// together.
const int MaxFilletEdges = 64;
const int MaxFilletFaces = 16;

// The pointer is passed by value, so the caller's own variable keeps its old address after the
// free; don't use it again. Null is skipped.
void FreeObject(void* ob)
{
    if (ob) nk_free(&ob);
}

// The option words of the radius prompt; each flag shows the word that
// toggles it.
void FilletOptionText(char* text, size_t size, int trim_offered, int extend_offered, int trim,
                      int extend)
{
    // With trim on, extend off and both offered, the text reads "noTrim Extend Tolerance
    // Angletolerance ?". The words must match the strcmp chain in GI_GetFilletOptions letter for
    // letter. The longest form has 42 characters and fits that function's 64-byte buffer.
    snprintf(text, size, "%s%s%s%sTolerance Angletolerance ?",
             trim_offered && trim ? "no" : "", trim_offered ? "Trim " : "",
             extend_offered && extend ? "no" : "", extend_offered ? "Extend " : "");
}

void PrintFilletOptions(int count, int trim_offered, int extend_offered, double radius, int trim,
                        int extend, double fit_tol, double ang_tol)
{
    if (count > 1) GI_Printf("Create %d fillets.", count);
    if (trim_offered) GI_Printf("%sutomatically trim faces.", trim ? "A" : "Do not a");
    if (extend_offered)
        GI_Printf("%sutomatically extend %s to faces' edges.", extend ? "A" : "Do not a",
                  count > 1 ? "fillets" : "fillet");
    GI_Printf("Fillet radius:     %g", radius);
    GI_Printf("Fitting tolerance: %g", fit_tol);
    GI_Printf("Angle tolerance:   %g %s", ang_tol, ang_tol == 1.0 ? "degree" : "degrees");
}

// The unit normal of a face's surface at the point nearest P: 0, -1.
int NormalAtPick(NK_FACE* face, const double* P, double* N)
{
    double uv[2], S[3];
    // The surface's own normal is returned; the face's flipnorm is not applied here, so
    // GI_FilletFaces applies it to the radius signs afterwards.
    if (!face || !face->srf || nk_srf_pt_param(face->srf, P, 0, uv) < 0) return -1;
    return nk_eval2_nrm_p(uv[0], uv[1], face->srf, 1, S, N) < 0 ? -1 : 0;
}

}  // namespace

// ---- the option prompt ---------------------------------------------------------------

int GI_GetFilletOptions(int count, int trim_offered, int extend_offered, double* radius,
                        int* trim, int* extend, double* fit_tol, double* ang_tol)
{
    // Returns 0 once a radius is accepted, -1 for a null output pointer, and otherwise the nonzero
    // code of the prompt that ended the dialogue. Callers treat anything but 0 as a cancel.
    if (!radius || !trim || !extend || !fit_tol || !ang_tol) return -1;
    *radius = StoredFilletRadius;
    *trim = 0;
    *extend = 0;
    nk_get_dist_tol(fit_tol);
    nk_get_ang_tol(ang_tol);
    for (;;) {
        char options[64];
        FilletOptionText(options, sizeof options, trim_offered, extend_offered, *trim, *extend);
        // The bound is worked out again on each pass because the Tolerance option can change
        // fit_tol. A tolerance of 0.001 gives a bound of 0.002; the flag passed after it is 1 if
        // the current radius is above that bound, so a first run with the stored 0.0 passes 0.
        const double bound = 2.0 * *fit_tol;
        const int r = GI_GetDistanceWithOptions("Radius", nullptr, 2, bound, 0, 0.0, 1,
                                                bound < *radius ? 1 : 0, options, radius);
        if (r == 0) {
            // Storing happens on acceptance alone, so a cancelled prompt leaves the remembered
            // radius as it was. The tolerances are not remembered here; they are read afresh from
            // the kernel on the next call.
            StoredFilletRadius = *radius;
            return 0;
        }
        // Code 3 means an option word was chosen, and the prompt has written that word back into
        // options. Other codes leave the loop.
        if (r != 3) return r;
        int ok = 0;
        // Trim and extend exclude each other: switching one on switches the other off, while the
        // "no" words clear just their own flag.
        if (strcmp(options, "Trim") == 0) {
            *trim = 1;
            *extend = 0;
        } else if (strcmp(options, "noTrim") == 0) {
            *trim = 0;
        } else if (strcmp(options, "Extend") == 0) {
            *extend = 1;
            *trim = 0;
        } else if (strcmp(options, "noExtend") == 0) {
            *extend = 0;
        } else if (strcmp(options, "Tolerance") == 0) {
            ok = GI_GetNumber("Fitting tolerance", 2, 1e-6, 0, 0.0, 0, 0, 1, fit_tol);
        } else if (strcmp(options, "Angletolerance") == 0) {
            ok = GI_GetNumber("Angle tolerance (degrees)", 1, 0.1, 0, 0.0, 0, 0, 1, ang_tol);
        } else if (strcmp(options, "?") == 0) {
            PrintFilletOptions(count, trim_offered, extend_offered, *radius, *trim, *extend,
                               *fit_tol, *ang_tol);
        }
        // Leaving a tolerance prompt with a nonzero code ends the whole option prompt, not just
        // that question.
        if (ok != 0) return ok;
    }
}

// ---- the crease test -----------------------------------------------------------------

int GI_EdgeContinuity(NK_TEDGE* te, int fresh)
{
    // Computes the continuity code of an edge and puts the stored codes of the edge and its twin
    // back afterwards. With fresh set, both codes are first reset to -1 so that an earlier stored
    // value cannot be returned.
    if (!te) return -1;
    NK_TEDGE* twin = te->twin;
    const int own = te->gcon, other = twin ? twin->gcon : -1;
    if (fresh) {
        te->gcon = -1;
        if (twin) twin->gcon = -1;
    }
    int err = 0;
    const int code = nk_te_gcon(te, &err);
    // The code is kept in the edges (and written with them), so leaving a
    // freshly computed one behind would change the scene object outside
    // any undo record.
    if (twin) twin->gcon = other;
    te->gcon = own;
    return code;
}

// The argument is both input and output: on a result of 1 it points to whichever twin carries the
// 3D curve, and on 0 it is left unchanged. Callers should go on with the updated pointer.
int GI_IsCreaseEdge(NK_TEDGE** edge)
{
    NK_TEDGE* te = edge ? *edge : nullptr;
    // A crease needs two sides, so the edge and a separate twin must each lie in a boundary that
    // belongs to a face. Free edges fail here, before the continuity test.
    if (!te || !te->owner || !te->owner->owner || !te->twin || te->twin == te ||
        !te->twin->owner || !te->twin->owner->owner)
        return 0;
    NK_TEDGE* carrier = te->edge ? te : te->twin->edge ? te->twin : nullptr;
    if (!carrier) return 0;
    // Code 0 alone counts as a crease; smoother joins and negative error codes are both turned
    // down.
    if (GI_EdgeContinuity(te, 1) != 0) return 0;
    *edge = carrier;
    return 1;
}

// ---- fltf ----------------------------------------------------------------------------

int GI_FilletFaces(void)
{
    GI_BeginCommand();
    void* faces[MaxFilletFaces];
    // Three coordinates are kept per face, so the pick on face i starts at picks + 3 * i.
    double picks[3 * MaxFilletFaces];
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 8;
    go.min = 2;
    go.max = MaxFilletFaces;
    go.objects = faces;
    go.points = picks;
    if (GetObjects(&go) != GP_POINT || go.count < 2 || go.count > MaxFilletFaces)
        return GI_CancelCommand();
    const int n = go.count;
    int trim_offered = 1;
    for (int i = 0; i < n; i++) {
        if (nk_ob_rec(faces[i]) != NK_FACE_ID) return GI_CancelCommand();
        // One face with an owner withdraws trimming for the whole run, since trimming replaces
        // faces as separate scene objects.
        if (nk_owner(faces[i])) trim_offered = 0;
    }
    double R = 0, fit_tol = 0, ang_tol = 0;
    int trim = 0, extend = 0;
    int last = GI_GetFilletOptions(n - 1, trim_offered, 1, &R, &trim, &extend, &fit_tol, &ang_tol);
    if (last != 0) return GI_CancelCommand();

    NK_FACE* face1 = (NK_FACE*)faces[0];
    // Trimming works on copies so the scene faces stay intact until their replacements are ready.
    // This first copy is passed to every fillet call and so gathers the trims of the whole run;
    // without trimming it is the scene face itself and must not be freed.
    NK_FACE* work1 = trim ? (NK_FACE*)nk_copy(face1) : face1;
    double N1[3];
    // A normal that cannot be found ends the run; it reports a cancel only
    // when the last fillet call failed.
    bool stopped = !work1 || NormalAtPick(work1, picks, N1) != 0;
    if (stopped) GI_UnhighlightObjects(n, faces);
    for (int i = 1; i < n && !stopped; i++) {
        NK_FACE* face = (NK_FACE*)faces[i];
        NK_FACE* work = trim ? (NK_FACE*)nk_copy(face) : face;
        const double* P1 = picks;
        const double* Pi = picks + 3 * i;
        const double D[3] = {Pi[0] - P1[0], Pi[1] - P1[1], Pi[2] - P1[2]};
        double Ni[3];
        if (!work || NormalAtPick(work, Pi, Ni) != 0) {
            if (work != face) FreeObject(work);
            // Faces before i were unhighlighted in their own rounds, so the rest of the list
            // starts at i.
            GI_UnhighlightObjects(n - i, faces + i);
            stopped = true;
            break;
        }
        // The sign of each radius puts the ball on the side of the face
        // where the other pick lies; a flipped face turns it.
        double r1 = nk_v_dot(D, N1, 3) >= 0.0 ? R : -R;
        if (face1->flipnorm) r1 = -r1;
        // The vector D runs from the first pick to this one, so the test is mirrored. With D =
        // (0,0,5), a normal of (0,0,-1) points back to the first pick and gives +R, while (0,0,1)
        // gives -R. A dot product of zero gives +R for both faces.
        double ri = nk_v_dot(D, Ni, 3) > 0.0 ? -R : R;
        if (face->flipnorm) ri = -ri;
        void* fillet = nullptr;
        // The kernel receives the addresses of both working faces and may change them. Once work1
        // is null, later rounds skip the call and count as failed.
        last = work1 ? nk_fillet_faces(&work1, r1, &work, ri, trim, extend, fit_tol, ang_tol,
                                       &fillet)
                     : -1;
        GI_UnhighlightObject(face);
        if (fillet) {
            GI_AddObjectAndUpdate(&fillet, nullptr);
        } else {
            GI_Printf(trim     ? "Unable to create fillet - try again without trimming."
                      : extend ? "Unable to create fillet - try again without extending."
                               : "Unable to create fillet.");
        }
        if (trim) {
            if (work && work != face) {
                void* old = face;
                void* add = work;
                GI_DeleteObjectAndRedraw(&old);
                GI_AddObjectAndUpdate(&add, nullptr);
            } else {
                // Faces are numbered from one in messages, so index 1 is reported as face 2.
                GI_Printf("Unable to trim face %d.", i + 1);
            }
        }
    }
    GI_UnhighlightObject(face1);
    if (stopped) {
        if (work1 != face1) FreeObject(work1);
        // The variable last still holds 0 from the option prompt if no fillet was tried, so a
        // missing normal on the first face ends the command normally.
        if (last != 0) return GI_CancelCommand();
        GI_EndCommand();
        return 1;
    }
    if (trim) {
        if (!work1 || work1 == face1) {
            GI_Printf("Unable to trim first face.");
        } else {
            void* old = face1;
            GI_DeleteObjectAndRedraw(&old);
            // Faces the kernel left linked into the working face's ring go.
            while (work1->next && work1->next != work1) {
                // In a ring W, A, B this takes out A: W is linked to B, B back to W, and A becomes
                // a ring of its own without an owner before it is freed. The loop ends when W is
                // alone.
                NK_FACE* other = work1->next;
                work1->next = other->next;
                other->next->prev = work1;
                other->next = other->prev = other;
                other->owner = nullptr;
                FreeObject(other);
            }
            work1->prev = work1;
            work1->owner = nullptr;
            void* add = work1;
            GI_AddObjectAndUpdate(&add, nullptr);
        }
    }
    GI_EndCommand();
    return 1;
}

// ---- flte ----------------------------------------------------------------------------

namespace {

// The creased edges of a shell, each once from the twin carrying the 3D
// curve, highlighted, up to MaxFilletEdges.
int ShellCreaseEdges(NK_SHELL* sh, NK_TEDGE** edges)
{
    // Three nested walks go over faces, boundaries and edges. These lists are rings, so each walk
    // stops on coming back to its first element as well as on null. The count is tested at every
    // level, which keeps the array within bounds; creases beyond the 64th are left out.
    int count = 0;
    NK_FACE* face = sh->face0;
    while (face && count < MaxFilletEdges) {
        NK_BOUNDARY* bnd = face->bnd0;
        while (bnd && count < MaxFilletEdges) {
            NK_TEDGE* te = bnd->te0;
            while (te && count < MaxFilletEdges) {
                NK_TEDGE* found = te;
                // Testing te->edge first skips the twin without the curve, which is what keeps a
                // crease from being listed twice.
                if (te->edge && GI_IsCreaseEdge(&found)) {
                    edges[count++] = found;
                    GI_HighlightObject(found);
                }
                te = te->next;
                if (te == bnd->te0) break;
            }
            bnd = bnd->next;
            if (bnd == face->bnd0) break;
        }
        face = face->next;
        if (face == sh->face0) break;
    }
    return count;
}

}  // namespace

int GI_FilletEdges(void)
{
    GI_BeginCommand();
    void* first = nullptr;
    if (GI_PickOne("Select shell or creased edge", 2 + 16, 0x800, &first, nullptr) != 0)
        return GI_CancelCommand();
    NK_TEDGE* edges[MaxFilletEdges];
    int count = 0;
    if (nk_ob_rec(first) == NK_TEDGE_ID) {
        void* picked[MaxFilletEdges];
        // The edge already picked seeds the list, and go.count = 1 tells the selection that one
        // entry is filled.
        picked[0] = first;
        GETOBJ go;
        InitGetObj(&go);
        go.kind = 2;
        go.mask = 0x800;
        go.min = 1;
        go.max = MaxFilletEdges;
        go.objects = picked;
        go.count = 1;
        if (GetObjects(&go) != GP_POINT || go.count < 1 || go.count > MaxFilletEdges)
            return GI_CancelCommand();
        count = go.count;
        for (int i = 0; i < count; i++) edges[i] = (NK_TEDGE*)picked[i];
    } else if (nk_ob_rec(first) == NK_SHELL_ID) {
        count = ShellCreaseEdges((NK_SHELL*)first, edges);
        if (count == 0) {
            GI_Printf("  Only edges that lie on a crease between distinct faces can be");
            GI_Printf("  filleted.  This shell does not have any such edges.");
            return GI_CancelCommand();
        }
    } else {
        return GI_CancelCommand();
    }
    double R = 0, fit_tol = 0, ang_tol = 0;
    int trim = 0, extend = 0;
    // Trimming is not offered for edges, so trim stays 0 and is not passed on.
    if (GI_GetFilletOptions(count, 0, 1, &R, &trim, &extend, &fit_tol, &ang_tol) != 0)
        return GI_CancelCommand();
    for (int i = 0; i < count; i++) {
        if (count == 1)
            GI_Printf("Filleting edge ...");
        else
            GI_Printf("Filleting edge %d ...", i + 1);
        GI_UnhighlightObject(edges[i]);
        void* fillet = nullptr;
        // Esc stops a long fillet: the edges filleted before it stay, the
        // command ends there as cancelled.
        GI_InterruptBegin();
        const int rc = nk_fillet_edge(edges[i], R, extend, fit_tol, ang_tol, &fillet);
        // The interrupt is checked before the result code, so a fillet returned by an interrupted
        // call is discarded even if it looks complete.
        if (GI_InterruptEnd()) {
            FreeObject(fillet);
            return GI_CancelCommand();
        }
        // Both a zero code and an object are required. A failure is reported and the loop goes on
        // to the next edge.
        if (rc == 0 && fillet) {
            GI_Printf("  done.");
            GI_AddObjectAndUpdate(&fillet, nullptr);
        } else {
            FreeObject(fillet);
            GI_Printf("  unable to create fillet.");
        }
    }
    GI_EndCommand();
    return 1;
}
