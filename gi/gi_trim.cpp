// gi_trim.cpp: cutting objects with other objects: "split" (every piece
// stays), "trim" (the piece at the pick goes, the rest stays) and "untrim"
// (one loop of a face removed), with the commands registered here without
// work of their own: "dir", "mesh", "unmesh" and "writestl".
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Takes the pointer by value, so the caller's variable still holds the old address afterwards and
// must not be used again. Null is accepted.
void FreeObject(void* ob)
{
    if (ob) nk_free(&ob);
}

// The cutter of a command: the one object, or a list that borrows them all.
void* MakeCutter(int count, void** objects)
{
    // A single object is returned itself, without a list around it. In a list the members are
    // added with ownership 0, so freeing the list leaves the picked objects alone.
    if (count == 1) return objects[0];
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    if (!list) return nullptr;
    for (int i = 0; i < count; i++) nk_list_add(list, objects[i], 0);
    return list;
}

// The count must be the one given to MakeCutter: with 1 the cutter is the user's own object and
// must not be freed.
void FreeCutter(void* cutter, int count)
{
    if (count > 1) FreeObject(cutter);
}

// Distance from P to a piece: the nearest curve point; for a face 0 when P
// lies over it, else the distance to its box.
double PieceDistance(void* piece, const double* P)
{
    const int id = nk_ob_rec(piece);
    if (id == NK_CURVE_ID || id == NK_SPLINE_ID) {
        double t = 0, Q[3];
        if (nk_ob_near_pt(piece, P, &t) == 0 && nk_eval1_0(t, piece, Q) >= 0)
            return std::sqrt((P[0] - Q[0]) * (P[0] - Q[0]) + (P[1] - Q[1]) * (P[1] - Q[1]) +
                             (P[2] - Q[2]) * (P[2] - Q[2]));
        // A piece that cannot be measured gets the largest value, which the strict comparison in
        // qzr_trim does not accept as nearest.
        return DBL_MAX;
    }
    // A shell with a single face is measured as that face; other shells and the remaining kinds
    // use their box.
    NK_FACE* face = id == NK_FACE_ID ? (NK_FACE*)piece
                    : id == NK_SHELL_ID && nk_count(piece) == 1 ? ((NK_SHELL*)piece)->face0
                                                                : nullptr;
    if (face) {
        double uv[2] = {0, 0};
        int on = 0;
        if (nk_pt_param(face, P, uv) >= 0 && nk_q_uv_in_bnds(uv[0], uv[1], face->bnd0, &on) == 1)
            return 0.0;
    }
    double lo[3], hi[3];
    if (nk_ob_box_pts(piece, lo, hi) != 0) return DBL_MAX;
    double s = 0;
    for (int k = 0; k < 3; k++) {
        // Each axis adds its distance outside the box, or 0 between the limits. For a box from 0
        // to 2 on all axes and P at (5,6,1) the parts are 3, 4 and 0, so the distance is 5.
        const double d = P[k] < lo[k] ? lo[k] - P[k] : P[k] > hi[k] ? P[k] - hi[k] : 0.0;
        s += d * d;
    }
    // Behind an exact hit (0) even when the pick lies inside the box.
    return std::sqrt(s) + 1e-9;
}

}  // namespace

// Splits object by cutter and removes the piece nearest to pick. On success the caller owns the
// list in result; on failure result, if given, is null. Codes of its own are -1 for no result
// pointer, -2 for a missing argument, -3 for nothing cut off and -4 for no measurable piece or
// fewer than two pieces; others come from nk_split_by.
int qzr_trim(void* object, void* cutter, const double* pick, void** result)
{
    if (!result) return -1;
    *result = nullptr;
    if (!object || !cutter || !pick) return -2;
    void* pieces = nullptr;
    const int r = nk_split_by(object, cutter, &pieces);
    if (r != 0 || !pieces) {
        FreeObject(pieces);
        return r != 0 ? r : -3;
    }
    if (nk_ob_rec(pieces) != NK_LIST_ID) {
        FreeObject(pieces);
        return -3;  // one piece: nothing was cut off
    }
    NK_LIST* list = (NK_LIST*)pieces;
    NK_LINK* nearest = nullptr;
    double best = DBL_MAX;
    NK_LINK* link = list->link0;
    for (int i = 0; link && i < list->length; i++, link = link->next) {
        const double d = link->ob ? PieceDistance(link->ob, pick) : DBL_MAX;
        // The strict comparison keeps the first of two equally near pieces.
        if (d < best) {
            best = d;
            nearest = link;
        }
    }
    if (!nearest || list->length < 2) {
        FreeObject(pieces);
        return -4;
    }
    // The piece is freed if the list owns it, but its link stays in the list with a null object.
    // The length therefore does not change, and callers have to skip the empty link.
    if (nearest->owned) FreeObject(nearest->ob);
    nearest->ob = nullptr;
    nearest->owned = 0;
    *result = list;
    return 0;
}

int GI_Cmd_split(void)
{
    GI_BeginCommand();
    void* cutters[64] = {};
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Select cutting objects";
    go.objects = cutters;
    go.min = 1;
    go.max = 64;
    if (GetObjects(&go) != GP_POINT || go.count < 1) return GI_CancelCommand();
    const int count = go.count;
    void* ob = nullptr;
    if (GI_PickOne("Object to split", 25, 0, &ob, nullptr) != 0) return GI_CancelCommand();
    GI_HighlightObject(ob);
    void* cutter = MakeCutter(count, cutters);
    GI_UnhighlightObjects(count, cutters);
    // The split works on a copy, so the object in the scene stays whole until GI_ReplaceObject
    // puts the pieces in its place.
    void* copy = cutter ? nk_copy(ob) : nullptr;
    void* pieces = nullptr;
    const int r = copy ? nk_split_by(copy, cutter, &pieces) : -1;
    // The cutter list and the copy are released before the result is tested, which covers success
    // and failure alike.
    FreeCutter(cutter, count);
    FreeObject(copy);
    if (r != 0 || !pieces) {
        FreeObject(pieces);
        return GI_CancelCommand();
    }
    if (GI_ReplaceObject(ob, pieces) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}

int GI_Cmd_trim(void)
{
    GI_BeginCommand();
    void* ob = nullptr;
    // This point decides later which piece is removed, so it is kept through the picking of the
    // trimming objects.
    double pick[3];
    if (GI_PickOne("Curve or face to trim", 9, 0, &ob, pick) != 0) return GI_CancelCommand();
    GI_HighlightObject(ob);
    GiAttributes attributes;
    // Read before the shell can be deleted below, because the extracted face and the rest of the
    // shell take these attributes over.
    GI_GetAttributes(ob, &attributes);
    if (nk_ob_rec(ob) == NK_FACE_ID && ((NK_FACE*)ob)->owner && nk_count(((NK_FACE*)ob)->owner) > 1) {
        char text[100];
        snprintf(text, sizeof text, "OK to extract this face from shell of %d faces?",
                 nk_count(((NK_FACE*)ob)->owner));
        int yes = 1;
        if (GI_YesNo(text, 1, &yes) != 0) return GI_CancelCommand();
        if (!yes) {
            GI_UnhighlightObject(ob);
            return GI_CancelCommand();
        }
        void* top = nk_ob_root(ob);
        void* copy = nk_copy(top);
        int path[7];
        void* face = nullptr;
        // The picked face belongs to the original, so its topological path is used to find the
        // same face in the copy. The extraction is done there, and if any step fails the copy is
        // freed and the scene is unchanged.
        if (!copy || nk_topo_path(top, ob, path) != 0 || nk_topo_at_path(copy, path, &face) != 0 ||
            !face || nk_face_extract((NK_FACE*)face) != 0) {
            FreeObject(copy);
            return GI_CancelCommand();
        }
        GI_DeleteObjectAndRedraw(&top);
        void* keep_face = face;
        GI_AddObjectAndUpdate(&copy, &attributes);
        GI_AddObjectAndUpdate(&face, &attributes);
        // The old face went with its shell, so from here on ob must be the extracted one. Its
        // address was saved because the call that adds it receives the address of face.
        ob = keep_face;
        GI_HighlightObject(ob);
    }
    // Up to 32 objects can be picked; the further slot has room for a point made by the Point
    // option.
    void* trimmers[33] = {};
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Trimming object";
    go.objects = trimmers;
    go.min = 1;
    go.max = 32;
    const bool is_curve = nk_ob_rec(ob) == NK_CURVE_ID;
    if (is_curve) go.options = "Point";
    int r = GetObjects(&go);
    NK_POINT* made = nullptr;
    if (r == GP_OPTION && is_curve) {
        double t = 0, P[3];
        if (GI_PickPointOnObject("Trim point on curve", ob, &t, P) != 0) return GI_CancelCommand();
        // This point serves as a cutter and is not added to the scene, so the command has to free
        // it on each way out.
        made = nk_bld_pt(3, nullptr);
        if (!made || !made->array) {
            FreeObject(made);
            return GI_CancelCommand();
        }
        memcpy(made->array, P, sizeof P);
        trimmers[go.count++] = made;
        // From here the made point is treated like a picked object, and the shared check below
        // lets it pass.
        r = GP_POINT;
    }
    if (r != GP_POINT || go.count < 1) {
        FreeObject(made);
        return GI_CancelCommand();
    }
    const int count = go.count;
    void* cutter = MakeCutter(count, trimmers);
    for (int i = 0; i < count; i++)
        if (trimmers[i] != made) GI_UnhighlightObject(trimmers[i]);
    void* result = nullptr;
    const int code = cutter ? qzr_trim(ob, cutter, pick, &result) : -1;
    FreeCutter(cutter, count);
    // Freed after the trim, since the cutter may be this point itself or a list that borrows it.
    FreeObject(made);
    GI_UnhighlightObject(ob);
    if (!result) {
        GI_Printf("\nDebug Info: %s=%d (%s line %d)", "qzr_trim", code, "gi_trim", 213);
        return GI_CancelCommand();
    }
    void* members[64];
    int n = 0;
    if (nk_ob_rec(result) == NK_LIST_ID) {
        NK_LIST* list = (NK_LIST*)result;
        NK_LINK* link = list->link0;
        for (int i = 0; link && i < list->length; i++, link = link->next) {
            if (link->ob && n < 64) members[n++] = link->ob;
            // Each link is emptied so that freeing the list does not release the pieces, which go
            // to the scene. The link emptied by qzr_trim has no object and is not collected.
            link->ob = nullptr;
            link->owned = 0;
        }
        FreeObject(result);
    } else {
        members[n++] = result;
    }
    GI_AddAllObjects(&n, members);
    // The count is passed by address and tested again, so the original is deleted below only when
    // pieces remain to replace it.
    if (n < 1) return GI_CancelCommand();
    GI_DeleteObjectAndRedraw(&ob);
    GI_EndCommand();
    return 1;
}

int GI_Cmd_untrim(void)
{
    GI_BeginCommand();
    void* ob = nullptr;
    if (GI_PickOne("Boundary to remove", 4, 0x8000, &ob, nullptr) != 0) return GI_CancelCommand();
    if (nk_ob_rec(ob) != NK_BOUNDARY_ID || !((NK_BOUNDARY*)ob)->owner) return GI_CancelCommand();
    void* top = nk_ob_root(ob);
    // The loop is removed from a copy of the whole top object, found there by its topological
    // path. A boundary that cannot be removed then costs just the copy.
    void* copy = nk_copy(top);
    int path[7];
    void* loop = nullptr;
    if (!copy || nk_topo_path(top, ob, path) != 0 || nk_topo_at_path(copy, path, &loop) != 0 ||
        !loop) {
        FreeObject(copy);
        return GI_CancelCommand();
    }
    if (nk_bnd_untrim((NK_BOUNDARY*)loop) != 0) {
        GI_Printf("This boundary cannot be removed.  Please extract the face and try again.");
        FreeObject(copy);
        return GI_CancelCommand();
    }
    // The loop is freed separately while the copy goes on to the scene, so this must follow a
    // successful nk_bnd_untrim.
    FreeObject(loop);
    // The original goes before the copy is added, so the two are not in the scene together. If the
    // deletion fails, the copy is dropped.
    if (GI_DeleteObjectAndRedraw(&top) != 0) {
        FreeObject(copy);
        return GI_CancelCommand();
    }
    GI_AddObjectAndUpdate(&copy, nullptr);
    GI_EndCommand();
    return 1;
}

int GI_Cmd_dir(void)
{
    GI_Printf("The dir command is not implemented yet.");
    return 1;
}

int GI_Cmd_mesh(void)
{
    GI_BeginCommand();
    GI_EndCommand();
    return 1;
}

int GI_Cmd_unmesh(void)
{
    GI_BeginCommand();
    GI_EndCommand();
    return 1;
}

int GI_Cmd_writestl(void)
{
    GI_Printf("Zelko STL export not available yet.");
    return 1;
}
