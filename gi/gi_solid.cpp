// gi_solid.cpp: the layer's commands that replace or copy whole kernel
// objects: "dup" (an independent copy of an object or sub-object), "xtra"
// (faces taken out of their shell), "cap" (planar openings of a shell
// closed), "flip" (orientation reversed), "scale" (three factors along the
// construction plane's axes), "join" (curves end to end, faces and shells
// into one shell) and "offset" (curves, faces and shells). Every command
// works on copies and replaces its input only when the work succeeded.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The 0.01 stands only if the kernel call leaves tol unwritten; its return value is not looked at.
double DistTol(void)
{
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    return tol;
}

// Null is ignored, so failure paths can call this without a test. The pointer comes by value: the
// caller's variable still holds the old address afterwards and must not be used again.
void FreeObject(void* ob)
{
    if (ob) nk_free(&ob);
}

// Adds a new object to the scene, which takes it over.
int AddNew(void* ob)
{
    return GI_AddObjectAndUpdate(&ob, nullptr);
}

}  // namespace

// The 0 is the commands' own "not done" result, so a command can leave with a plain return of this
// call. It also closes what GI_BeginCommand opened, so it must not be followed by GI_EndCommand.
int GI_CancelCommand(void)
{
    GI_Printf("*Cancel*");
    GI_EndCommand();
    return 0;
}

// Turns a zero-is-success code into the commands' result: 0 ends the command and gives 1, anything
// else cancels and gives 0.
int GI_FinishCommand(int rc)
{
    if (rc != 0)
        return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}

// Returns 0 with *object set, -1 when a point was picked but no object was under it, otherwise
// GetObj's own code. *object is null after any failure. point may be null; it is written only on
// success.
int GI_PickOne(const char* prompt, int kind, uint32_t mask, void** object, double* point)
{
    *object = nullptr;
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = prompt;
    go.kind = kind;
    go.mask = (int)mask;
    const int r = GetObj(&go);
    if (r != GP_POINT || !go.object) return r == GP_POINT ? -1 : r;
    *object = go.object;
    if (point) memcpy(point, go.point, sizeof go.point);
    return 0;
}

// The caller gives up new_object whatever the result: it is freed here when the old object is
// missing or cannot be deleted, and goes to AddNew otherwise. Callers therefore never free it
// after this call.
int GI_ReplaceObject(void* old_object, void* new_object)
{
    if (!old_object || !new_object || GI_DeleteObjectAndRedraw(&old_object) != 0) {
        FreeObject(new_object);
        return -1;
    }
    return AddNew(new_object);
}

// ---- dup ------------------------------------------------------------------------------

int GI_Cmd_dup(void)
{
    GI_BeginCommand();
    void* ob = nullptr;
    if (GI_PickOne(nullptr, 0, 0, &ob, nullptr) != 0) return GI_CancelCommand();
    void* copy = nullptr;
    // Pieces that live inside a larger object become objects of their own: edges, boundaries and
    // splines turn into curves, surfaces and faces into faces. The other listed types are copied
    // as they are. An unlisted type leaves copy null, which cancels below.
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
    case NK_TEDGE_ID:
    case NK_BOUNDARY_ID: {
        NK_CURVE* crv = nullptr;
        if (nk_ob_to_crv(ob, &crv) == 0) copy = crv;
        break;
    }
    case NK_CURVE_ID:
    case NK_CRVS_LIST_ID:
    case NK_SRFS_LIST_ID:
    case NK_SHELL_ID:
    case NK_PART_ID:
    case NK_ASSEMBLY_ID:
        copy = nk_copy(ob);
        break;
    case NK_SURFACE_ID:
    case NK_FACE_ID: {
        NK_FACE* face = nullptr;
        if (nk_ob_to_face(ob, &face) == 0) copy = face;
        break;
    }
    default:
        break;
    }
    if (!copy || AddNew(copy) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}

// ---- xtra -----------------------------------------------------------------------------

int GI_Cmd_xtra(void)
{
    GI_BeginCommand();
    enum { MaxFaces = 64 };
    void* faces[MaxFaces];
    // shell stays null until the first face is accepted; it and faces_in_shell then fix which
    // faces may follow and how many.
    int count = 0, faces_in_shell = 0, discard = 0;
    NK_SHELL* shell = nullptr;
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 8;
    go.mask = 0x200000;  // faces that belong to a shell
    for (;;) {
        // At least one face must stay behind, so picking ends by itself one short of the whole
        // shell: with 6 faces the fifth pick makes count + 1 equal 6 and the loop stops without
        // waiting for Enter.
        if (count >= MaxFaces || (shell && count + 1 >= faces_in_shell)) break;
        // The second word names the state a click would switch to, not the current one. Undo must
        // stay the first word, because option 0 is read as Undo below.
        go.options = discard ? "Undo Keep" : "Undo Delete";
        // go is reused for every pick, so the two flags are cleared and set again each time; Enter
        // and Undo are accepted only while there is a face to finish with or take back.
        go.flags &= ~(GPF_ENTER | GPF_UNDO);
        if (count > 0) go.flags |= GPF_ENTER | GPF_UNDO;
        const int r = GetObj(&go);
        if (r == GP_ENTER) break;
        // Undo can arrive as its own result code or as the first option word; both take the same
        // path.
        const bool undo = r == GP_UNDO || (r == GP_OPTION && go.option == 0);
        if (undo) {
            if (count == 0) continue;
            GI_UnhighlightObject(faces[--count]);
            for (int i = 0; i < count; i++) GI_HighlightObject(faces[i]);
            // With the last face taken back the shell is released too, so the next pick may start
            // in a different one.
            if (count == 0) shell = nullptr;
            continue;
        }
        if (r == GP_OPTION) {
            discard = !discard;
            GI_Printf(discard ? "Extracted faces will be deleted." : "Extracted faces will be kept.");
            continue;
        }
        if (r != GP_POINT || nk_ob_rec(go.object) != NK_FACE_ID) return GI_CancelCommand();
        NK_FACE* face = (NK_FACE*)go.object;
        if (count > 0 && face->owner != shell) {
            GI_Printf("This face does not belong to the same shell as the first face.");
            continue;
        }
        // A face picked twice is skipped without a message. A second entry would make the same
        // face of the copy be extracted twice.
        bool again = false;
        for (int i = 0; i < count; i++) again = again || faces[i] == face;
        if (again) continue;
        if (count == 0) {
            // A face without an owner counts as 0 faces and is refused along with the single-face
            // shell, since extraction must leave something in the shell.
            NK_SHELL* sh = (NK_SHELL*)nk_owner(face);
            const int n = sh ? nk_count(sh) : 0;
            if (n < 2) {
                GI_Printf("This face is the only one in the shell.");
                continue;
            }
            shell = sh;
            faces_in_shell = n;
        }
        GI_HighlightObject(face);
        faces[count++] = face;
    }
    if (count == 0 || !shell) return GI_CancelCommand();
    // The whole root object is copied, not just the shell, because the root is what gets replaced
    // in the scene and what the paths below start from.
    void* top = nk_ob_root(shell);
    void* copy = nk_copy(top);
    if (!copy) return GI_CancelCommand();
    // Every face is found in the copy before any is taken out: taking one
    // out changes the positions of the others.
    void* found[MaxFaces];
    for (int i = 0; i < count; i++) {
        int path[7];
        found[i] = nullptr;
        // The path describes where the face sits under the original root; following the same path
        // in the copy finds its counterpart there.
        if (nk_topo_path(top, faces[i], path) != 0 || nk_topo_at_path(copy, path, &found[i]) != 0 ||
            !found[i]) {
            FreeObject(copy);
            return GI_CancelCommand();
        }
    }
    for (int i = 0; i < count; i++) {
        if (nk_face_extract((NK_FACE*)found[i]) != 0) {
            // Faces before i are already out of the copy and have to be freed one by one. Face i
            // and those after it still belong to the copy and go with it.
            for (int j = 0; j < i; j++) FreeObject(found[j]);
            FreeObject(copy);
            return GI_CancelCommand();
        }
    }
    // The scene changes only from here on, after all the kernel work has succeeded on the copy.
    // shell and faces[] belong to the object removed here, so the code below uses only copy and
    // found[].
    GI_DeleteObjectAndRedraw(&top);
    AddNew(copy);
    for (int i = 0; i < count; i++) {
        if (discard)
            FreeObject(found[i]);
        else
            AddNew(found[i]);
    }
    GI_EndCommand();
    return 1;
}

// ---- cap ------------------------------------------------------------------------------

int GI_Cmd_cap(void)
{
    GI_BeginCommand();
    void* ob = nullptr;
    if (GI_PickOne(nullptr, 16, 0x4000000, &ob, nullptr) != 0) return GI_CancelCommand();
    NK_SHELL* sh = nullptr;
    if (nk_ob_to_sh(ob, &sh) != 0 || !sh) return GI_CancelCommand();
    // From here sh belongs to this command, apart from the scene's ob: each exit frees it until
    // GI_ReplaceObject takes it over.
    if (GI_IsClosedSolid(sh)) {
        GI_Printf("This shell is already closed.");
        FreeObject(sh);
        return GI_CancelCommand();
    }
    const double tol = DistTol();
    int err = 0;
    const int caps = nk_sh_cap_planar(sh, tol, tol, &err);
    // A failure and a shell without planar openings end the same way, so err is not consulted.
    if (caps <= 0) {
        GI_Printf("Could not find any planar holes to cap.");
        FreeObject(sh);
        return GI_CancelCommand();
    }
    if (GI_ReplaceObject(ob, sh) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}

// ---- flip -----------------------------------------------------------------------------

int GI_Cmd_flip(void)
{
    GI_BeginCommand();
    void* ob = nullptr;
    // Whole scene objects only: a flipped copy of a sub-object could not
    // replace it.
    if (GI_PickOne(nullptr, 25, 0x80000000u, &ob, nullptr) != 0) return GI_CancelCommand();
    void* copy = nk_copy(ob);
    if (!copy) return GI_CancelCommand();
    // The flip gets the address of copy, so the lines below must go on with whatever pointer it
    // leaves there.
    if (nk_flip(&copy) != 0) {
        FreeObject(copy);
        return GI_CancelCommand();
    }
    if (GI_ReplaceObject(ob, copy) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}

// ---- scale ----------------------------------------------------------------------------

namespace {
// Kept between calls and offered as the defaults of the next scaling. The prompts write straight
// into this array, so factors entered before a cancelled prompt are kept as well.
double ScaleFactors[3] = {1.0, 1.0, 1.0};
}

// Returns 0 when scaled, 1 when the transform failed and -1 when no copy could be made. With 0 and
// 1 the caller owns *out; with -1 it is null. mirror is not worked out from M: the caller must
// pass whether M reverses handedness.
int GI_ScaleCopy(void* ob, const double* M, int mirror, void** out)
{
    *out = nullptr;
    void* copy = nullptr;
    const int id = nk_ob_rec(ob);
    // An edge or boundary is only part of a larger object, so it is scaled as a separate curve.
    if (id == NK_TEDGE_ID || id == NK_BOUNDARY_ID) {
        NK_CURVE* crv = nullptr;
        if (nk_ob_to_crv(ob, &crv) == 0) copy = crv;
    } else {
        copy = nk_copy(ob);
    }
    if (!copy) return -1;
    *out = copy;
    if (nk_xform4(copy, M) != 0) return 1;  // added unchanged
    if (!mirror) return 0;
    // The type is read from the copy, not from ob, because an edge or boundary has become a curve
    // by now. Each case reverses the copy in the way its type allows.
    switch (nk_ob_rec(copy)) {
    case NK_SPLINE_ID:
        nk_bs_rev((NK_SPLINE*)copy);
        break;
    case NK_CURVE_ID:
        nk_crv_rev((NK_CURVE*)copy);
        break;
    case NK_SURFACE_ID:
        // Swapping u and v reverses the surface normal, which is the cross product of the two
        // derivatives.
        nk_srf_transpose((NK_SURFACE*)copy);
        break;
    case NK_FACE_ID:
        ((NK_FACE*)copy)->flipnorm = !((NK_FACE*)copy)->flipnorm;
        break;
    case NK_SHELL_ID: {
        NK_SHELL* sh = (NK_SHELL*)copy;
        nk_sh_flip(sh);
        // The mirror turned the faces inside out and the flip turned them
        // back: a closed shell's normals point the way they did before.
        if (sh->outer != 0) sh->outer = -sh->outer;
        break;
    }
    default:
        break;
    }
    return 0;
}

int GI_Cmd_scale(void)
{
    GI_BeginCommand();
    enum { MaxPicks = 64 };
    void* picks[MaxPicks] = {};
    GETOBJ go;
    InitGetObj(&go);
    go.objects = picks;
    go.min = 1;
    go.max = MaxPicks;
    if (GetObjects(&go) != GP_POINT || go.count < 1) return GI_CancelCommand();
    const int n = go.count;
    double C[3];
    if (GI_GetPoint("Center of scaling", nullptr, 0, C, nullptr, nullptr) != 0)
        return GI_CancelCommand();
    double O[3], X[3], Y[3], Z[3];
    GI_GetCPlane(O, X, Y, Z);
    static const char* const prompts[3] = {"UCS X scale", "UCS Y scale", "UCS Z scale"};
    for (int k = 0; k < 3; k++)
        if (GI_GetNumber(prompts[k], 0, 0, 0, 0, 1, 0, 1, &ScaleFactors[k]) != 0)
            return GI_CancelCommand();
    HR_Xform M;
    // M scales about C along the construction plane's axes, each with its own factor, so C itself
    // stays in place.
    if (HR_GetAxisScaleXform(ScaleFactors[0], X, ScaleFactors[1], Y, ScaleFactors[2], Z, C, M) != 0)
        return GI_CancelCommand();
    // Two mirrorings cancel out, so only an odd number of negative factors reverses orientation:
    // -1, 2, -3 gives 2 negatives and mirror 0, while -1, 2, 3 gives mirror 1.
    int negatives = 0;
    for (double s : ScaleFactors) negatives += s < 0;
    const int mirror = negatives % 2;
    void* copies[MaxPicks] = {};
    // All copies are made and measured before any original is deleted, so one overflowing copy can
    // still stop the whole command with the scene as it was.
    bool finite = true;
    for (int i = 0; i < n; i++) {
        GI_ScaleCopy(picks[i], M, mirror, &copies[i]);
        double lo[3], hi[3];
        if (copies[i] && nk_ob_box_pts(copies[i], lo, hi) == 0)
            for (int k = 0; k < 3; k++)
                finite = finite && std::isfinite(lo[k]) && std::isfinite(hi[k]);
    }
    // Factors so large that coordinates overflow would leave no usable
    // geometry: nothing is replaced.
    if (!finite) {
        for (int i = 0; i < n; i++) FreeObject(copies[i]);
        return GI_CancelCommand();
    }
    for (int i = n - 1; i >= 0; i--) {
        // The delete call takes the pointer's address, so it is given a local variable and picks[]
        // stays as it was.
        void* pick = picks[i];
        GI_DeleteObjectAndRedraw(&pick);
        if (copies[i]) AddNew(copies[i]);
    }
    GI_EndCommand();
    return 1;
}

// ---- join -----------------------------------------------------------------------------

namespace {

// Compares addresses, not geometry: two coincident curves count as different objects.
bool InArray(void* const* objects, int count, void* ob)
{
    for (int i = 0; i < count; i++)
        if (objects[i] == ob) return true;
    return false;
}

// S gets the point at the start of the domain, E the one at its end. Anything but a curve object
// is first turned into a temporary curve, which is freed here. After a false result S and E must
// not be read.
bool CurveEnds(void* crv, double* S, double* E)
{
    double dom[2];
    if (nk_ob_rec(crv) == NK_CURVE_ID) {
        if (nk_crv_domain((NK_CURVE*)crv, dom) != 0) return false;
    } else {
        NK_CURVE* c = nullptr;
        if (nk_ob_to_crv(crv, &c) != 0 || !c) return false;
        const bool ok = nk_crv_domain(c, dom) == 0 && nk_eval1_0(dom[0], c, S) >= 0 &&
                        nk_eval1_0(dom[1], c, E) >= 0;
        nk_free_crv(&c);
        return ok;
    }
    return nk_eval1_0(dom[0], crv, S) >= 0 && nk_eval1_0(dom[1], crv, E) >= 0;
}

double Dist3(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// The curve chain from go.objects[0]: 0 with *result, -1 failed or cancelled.
int JoinCurves(GETOBJ* go, void** result)
{
    *result = nullptr;
    // K is a curve of its own that grows with each join; the picked scene objects stay untouched
    // until GI_Cmd_join deletes them. Every failing exit has to free K.
    NK_CURVE* K = nullptr;
    if (nk_ob_to_crv(go->objects[0], &K) != 0 || !K) return -1;
    if (K->form != 0) {
        GI_Printf("error - Closed curve found.");
        nk_free_crv(&K);
        return -1;
    }
    GI_HighlightObject(go->objects[0]);
    // Later picks are narrowed to curves, while the first one could also have been a face or
    // shell.
    go->kind = 1;
    go->mask = 2;
    go->flags |= (int)GPF_ENTER | (int)GOF_KEEP_HIGHLIGHTED;
    const double T = DistTol();
    // 64 is the size of the caller's picked array, which go->objects points to.
    while (go->count < 64) {
        // The ends are read again on every pass, since a join or a reversal of K moves them.
        double S[3], E[3];
        if (!CurveEnds(K, S, E)) {
            nk_free_crv(&K);
            return -1;
        }
        const double d = Dist3(S, E);
        // Ends within 1e-6 close the curve without asking; a wider gap up to the tolerance needs a
        // yes. With a tolerance of 0.01, a gap of 0.004 asks and a gap of 0.5 goes straight on to
        // the next pick. The test also runs before the first pick, so a single curve whose ends
        // meet is returned closed at once.
        bool close = d <= 1e-6;
        if (!close && d <= T) {
            GI_Printf("The distance between the ends of the curve is %g.", d);
            int yes = 1;
            if (GI_YesNo("Do you want this curve to be a closed loop?", 1, &yes) == 0 && yes)
                close = true;
        }
        if (close) {
            // Both ends meet halfway, so the gap is shared between them. K is passed as its own
            // partner through a second variable.
            const double M[3] = {(S[0] + E[0]) / 2, (S[1] + E[1]) / 2, (S[2] + E[2]) / 2};
            NK_CURVE* self = K;
            nk_crv_join_at(K, &self, M);
            K->form = 1;
            *result = K;
            return 0;
        }
        const int r = GetObj(go);
        if (r == GP_ENTER) break;
        if (r != GP_POINT || !go->object) {
            nk_free_crv(&K);
            return -1;
        }
        void* N = go->object;
        if (InArray(go->objects, go->count, N)) {
            GI_Printf("You already selected this curve.");
            continue;
        }
        GI_HighlightObject(N);
        double s[3], e[3];
        if (!CurveEnds(N, s, e)) {
            GI_Printf("Unable to join this curve.");
            GI_UnhighlightObject(N);
            continue;
        }
        // The order of the four distances is decoded below: an odd index means K's end, an even
        // one its start; indices 0 and 1 mean the new curve's start, 2 and 3 its end. On a tie the
        // lower index wins.
        const double pairs[4] = {Dist3(S, s), Dist3(E, s), Dist3(S, e), Dist3(E, e)};
        int best = 0;
        for (int k = 1; k < 4; k++)
            if (pairs[k] < pairs[best]) best = k;
        if (pairs[best] > T) {
            GI_Printf("The distance between the closest ends is %g.", pairs[best]);
            int yes = 1;
            if (GI_YesNo("Do you want to join these curves?", 1, &yes) != 0) {
                nk_free_crv(&K);
                return -1;
            }
            if (!yes) {
                GI_UnhighlightObject(N);
                continue;
            }
        }
        NK_CURVE* copy = nullptr;
        // The copy is made before N is recorded, because every recorded object is deleted once the
        // join succeeds.
        if (nk_ob_to_crv(N, &copy) != 0 || !copy) {
            GI_Printf("Unable to join this curve.");
            GI_UnhighlightObject(N);
            continue;
        }
        go->objects[go->count++] = N;
        // Both curves are turned so that K's end meets the copy's start. For best = 2, K's start
        // is nearest to the new curve's end, so both are reversed; for best = 1 neither is.
        const double* endK = best == 0 || best == 2 ? S : E;
        const double* endN = best < 2 ? s : e;
        // The meeting point is taken from the stored end points, so the reversals that follow do
        // not change it.
        const double M[3] = {(endK[0] + endN[0]) / 2, (endK[1] + endN[1]) / 2,
                             (endK[2] + endN[2]) / 2};
        // These compare addresses: endK and endN point at one of the local arrays and so tell
        // which end was chosen.
        if (endK == S) nk_crv_rev(K);
        if (endN == e) nk_crv_rev(copy);
        nk_crv_join_at(K, &copy, M);
        // The join gets the address of copy; whatever it leaves there is still this function's to
        // free.
        if (copy) nk_free_crv(&copy);
    }
    *result = K;
    return 0;
}

// The surface join from go.objects[0]: 0 with *result, -1 nothing joined.
int JoinSurfaces(GETOBJ* go, void** result)
{
    *result = nullptr;
    void* first = go->objects[0];
    // R begins as the scene's own object and becomes a joined result owned here after the first
    // success. Each free of R is therefore guarded by R != first.
    void* R = first;
    GI_HighlightObject(first);
    go->kind = 24;
    go->mask = 0x4800000;
    go->flags |= (int)GPF_ENTER | (int)GOF_KEEP_HIGHLIGHTED;
    go->prompt = "Select face or shell";
    while (go->count < 64) {
        const int r = GetObj(go);
        if (r == GP_ENTER) break;
        if (r != GP_POINT || !go->object) {
            if (R != first) FreeObject(R);
            return -1;
        }
        void* pick = go->object;
        if (InArray(go->objects, go->count, pick)) continue;
        GI_HighlightObject(pick);
        void* joined = nullptr;
        // The join gives a new object, so after a refusal R is still intact and the user can pick
        // something else.
        if (nk_join(R, pick, &joined) != 0 || !joined) {
            FreeObject(joined);
            GI_Printf("Can't join that object.");
            GI_UnhighlightObject(pick);
            continue;
        }
        // The previous intermediate result is freed only after the new one exists; pick is then
        // listed for deletion along with the other inputs.
        if (R != first) FreeObject(R);
        R = joined;
        go->objects[go->count++] = pick;
    }
    if (R == first) return -1;
    *result = R;
    return 0;
}

}  // namespace

int GI_Cmd_join(void)
{
    GI_BeginCommand();
    void* picked[64] = {};
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1 + 8 + 16;
    go.mask = 0x4800002;
    go.objects = picked;
    if (GetObj(&go) != GP_POINT || !go.object) return GI_CancelCommand();
    // The helpers append each accepted pick to this array through go, with count going up by one.
    // Afterwards picked and go.count list exactly the inputs that the result replaces.
    picked[0] = go.object;
    go.count = 1;
    go.min = 2;
    go.max = 64;
    void* result = nullptr;
    int r = -1;
    switch (nk_ob_rec(go.object)) {
    case NK_SPLINE_ID:
    case NK_CURVE_ID:
    case NK_TEDGE_ID:
        r = JoinCurves(&go, &result);
        break;
    case NK_SURFACE_ID:
    case NK_FACE_ID:
    case NK_SHELL_ID:
        r = JoinSurfaces(&go, &result);
        break;
    default:
        GI_Printf("Unable to join this type of object");
        return GI_CancelCommand();
    }
    // A cancelled or failed join leaves the scene alone, because the helpers worked on copies or
    // new objects.
    if (r != 0 || !result) return GI_CancelCommand();
    GI_DeleteObjects(go.count, picked);
    AddNew(result);
    GI_EndCommand();
    return 1;
}

// ---- offset ---------------------------------------------------------------------------

int GI_OffsetFace(void* face, double distance, void** out)
{
    if (!out) return -1;
    *out = nullptr;
    if (!face) return -2;
    if (distance == 0.0) return -3;
    // Anything but an answer of exactly 1 is refused, here for the input and below for the offset
    // result.
    if (nk_q_g1(face) != 1) return -4;
    NK_FACE* copy = nullptr;
    if (nk_ob_to_face(face, &copy) != 0 || !copy) return -5;
    // A flipped face's normal runs against that of its surface, so the sign is turned to stay on
    // the face's own side: 2 becomes -2. This lets all faces of a shell be offset with one signed
    // distance.
    if (copy->flipnorm) distance = -distance;
    const double d = DistTol();
    int status = 0, err = 0;
    NK_FACE* off = nk_face_offset(copy, distance, d, d, 1e-10, &status, &err);
    FreeObject(copy);
    // An error may come together with a face, so off is freed here in either case.
    if (err || !off) {
        FreeObject(off);
        return -6;
    }
    if (nk_q_g1(off) != 1) {
        FreeObject(off);
        return -7;
    }
    if (nk_q_check_on() && nk_check(off) != 0) {
        FreeObject(off);
        return -99;
    }
    *out = off;
    return 0;
}

// Returns the number of faces in *shell, or 0 with *shell null. Faces taken into the shell are
// cleared from the array and belong to the shell; the others stay the caller's and are packed at
// the front in their old order.
int GI_JoinOffsetFaces(int count, void** faces, void** shell)
{
    if (!shell) return 0;
    *shell = nullptr;
    if (count < 2 || !faces || !faces[0]) return 0;
    NK_FACE* first = (NK_FACE*)faces[0];
    NK_SHELL* sh = nk_faces_to_sh(first);
    if (!sh) return 0;
    faces[0] = nullptr;
    const double tol = 2.0 * DistTol();
    // A face that touches only a later one has to wait for another pass. With a chain A-B-C-D
    // stored as A, D, C, B, the first pass adds B, the second C, the third D, which is count - 1
    // passes. Five is the limit, so 20 faces also get five.
    const int passes = count - 1 < 5 ? count - 1 : 5;
    for (int pass = 0; pass < passes; pass++) {
        for (int i = 1; i < count; i++) {
            NK_FACE* f = (NK_FACE*)faces[i];
            if (!f) continue;
            int err = 0;
            if (nk_sh_add_face(sh, f, tol, &err) > 0) {
                faces[i] = nullptr;
                continue;
            }
            // A refused face is tried once more with its orientation reversed. If that fails too
            // the flag is put back, so a leftover face is returned as it came.
            f->flipnorm = !f->flipnorm;
            err = 0;
            if (nk_sh_add_face(sh, f, tol, &err) > 0) {
                faces[i] = nullptr;
                continue;
            }
            f->flipnorm = !f->flipnorm;
        }
    }
    if (nk_count(sh) <= 1) {
        // Give the face back and drop the empty shell record.
        sh->face0 = nullptr;
        // The face leaves as a ring of one, linked to itself and without an owner. It has to be
        // detached before the shell is freed, or it would go with it.
        first->owner = nullptr;
        first->next = first->prev = first;
        faces[0] = first;
        FreeObject(sh);
        return 0;
    }
    // Closes the gaps left by the joined faces: null, f1, null, f3 becomes f1, f3, null, null.
    int k = 0;
    for (int i = 0; i < count; i++)
        if (faces[i]) faces[k++] = faces[i];
    for (int i = k; i < count; i++) faces[i] = nullptr;
    *shell = sh;
    return nk_count(sh);
}

namespace {
// Distance kept for the next call; 0 means there is none to offer as a default.
double OffsetDistance = 0.0;
}

int GI_Cmd_offset(void)
{
    GI_BeginCommand();
    void* ob = nullptr;
    double pick[3];
    if (GI_PickOne(nullptr, 25, 0, &ob, pick) != 0) return GI_CancelCommand();
    double dist = OffsetDistance;
    const int dr = GI_GetDistance("Offset distance", pick, 0, 0, 0, 0, 0,
                                  OffsetDistance != 0.0 ? 1 : -1, &dist);
    // dr: 0 a value (or the kept default), 1 Enter without a distance.
    if (dr == 0) OffsetDistance = dist;
    // The result of the distance prompt is judged separately for each type, since only curves
    // accept Enter without a distance.
    switch (nk_ob_rec(ob)) {
    case NK_CURVE_ID: {
        double N[3];
        const int plane = nk_crv_plane_nrm((NK_CURVE*)ob, N);
        // 1 means that N holds the curve's plane normal, -1 that the curve is a straight line; any
        // other answer is refused.
        if (plane != 1 && plane != -1) {
            GI_Printf("Curve must be planar.");
            return GI_CancelCommand();
        }
        if (dr != 0 && dr != 1) return GI_CancelCommand();
        // A distance of 0 stands for "through a point" from here on: the next prompt then asks for
        // a point on the offset curve instead of a side. The kept distance is cleared too, so the
        // next call offers no default.
        if (dr == 1) OffsetDistance = dist = 0.0;
        double P[3];
        if (GI_GetPoint(dist != 0.0 ? "Side" : "Through point", pick, 0, P, nullptr, nullptr) != 0)
            return GI_CancelCommand();
        void* off = nullptr;
        // A straight line has no plane of its own: the construction plane's
        // normal stands in.
        const double* normal = N;
        double cp[3];
        if (plane == -1) {
            GI_GetCPlaneNormal(cp);
            normal = cp;
        }
        if (nk_crv_offset_pl(ob, normal, dist, P, 0, 0, &off) == 0 && off) AddNew(off);
        break;
    }
    case NK_FACE_ID: {
        if (dr != 0) return GI_CancelCommand();
        void* off = nullptr;
        if (GI_OffsetFace(ob, dist, &off) == 0) AddNew(off);
        break;
    }
    case NK_SHELL_ID: {
        if (dr != 0) return GI_CancelCommand();
        NK_SHELL* sh = (NK_SHELL*)ob;
        const int n = nk_count(sh);
        // A shell of one face needs no joining, so its offset is added as a plain face.
        if (n == 1) {
            void* off = nullptr;
            if (GI_OffsetFace(sh->face0, dist, &off) == 0) AddNew(off);
            break;
        }
        // At least one slot is asked for, because a request for zero bytes may return null and
        // would look like running out of memory.
        void** offs = (void**)calloc(n > 0 ? (size_t)n : 1, sizeof(void*));
        if (!offs) return GI_CancelCommand();
        int m = 0;
        NK_FACE* f = sh->face0;
        // m moves on only after a success, and a failed offset leaves its slot null to be used
        // again. The results therefore lie without gaps in offs[0] to offs[m - 1], and faces that
        // cannot be offset are left out. The count n bounds the walk along the face links.
        for (int i = 0; f && i < n; i++, f = f->next)
            if (GI_OffsetFace(f, dist, &offs[m]) == 0 && offs[m]) m++;
        if (m >= 2) {
            // The join takes copies: a joined shell that fails its check
            // (the seams of the offset faces met wrongly) gives way to the
            // offset faces themselves.
            std::vector<void*> trial((size_t)m);
            for (int i = 0; i < m; i++) trial[(size_t)i] = nk_copy(offs[i]);
            void* joined = nullptr;
            if (trial[0] && GI_JoinOffsetFaces(m, trial.data(), &joined) > 0 && nk_check(joined) == 0) {
                AddNew(joined);
                // What the join left over is added on its own.
                for (int i = 0; i < m; i++) {
                    // The separate offset face is no longer needed, and its slot takes over what
                    // the join left in trial: a leftover face or null. Since leftovers are packed
                    // at the front, the trimming of m below ends at their number.
                    FreeObject(offs[i]);
                    offs[i] = trial[(size_t)i];
                }
            } else {
                // joined is null if the join itself failed. If only the check failed, the shell
                // takes its faces with it, and trial still holds just those that were not joined.
                FreeObject(joined);
                for (void* t : trial) FreeObject(t);
            }
        }
        while (m > 0 && !offs[m - 1]) m--;
        // m is 0 when every face went into the joined shell or none could be offset. Only the
        // array is freed afterwards; the faces have been handed on.
        if (m > 0) GI_AddObjects(m, offs);
        free(offs);
        break;
    }
    default:
        break;
    }
    GI_EndCommand();
    return 1;
}
