// gi_edge.cpp: commands on the trimmed edges of faces and shells: "ejoin"
// (two naked edges made twins, their objects sewn into one shell),
// "emerge" (a naked edge merged with a neighbour that continues it),
// "esplit" (an edge split at a picked point) and "enaked", "eshow",
// "ebroken" (the naked, all, or the broken edges highlighted). The
// modifying commands change a copy and replace the object by it.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstring>

namespace {

void FreeObject(void* ob)
{
    if (ob) nk_free(&ob);
}

NK_FACE* EdgeFace(NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

// Position of a ring member counted from first (0 based); -1 when absent.
template <class T>
int RingIndex(T* first, T* member)
{
    T* p = first;
    for (int i = 0; p; i++) {
        if (p == member) return i;
        p = p->next;
        if (p == first) break;
    }
    return -1;
}

template <class T>
T* RingAt(T* first, int index)
{
    T* p = first;
    for (int i = 0; p && i < index; i++) {
        p = p->next;
        if (p == first) return nullptr;
    }
    return p;
}

// Where an edge sits inside the object that stands for it in the scene.
struct EdgePlace {
    NK_TEDGE* te;
    NK_FACE* face;
    NK_SHELL* shell;
    void* scene;  // the shell, or the face when it has none
    int face_index, loop_index, edge_index;
};

bool Locate(NK_TEDGE* te, EdgePlace* p)
{
    p->te = te;
    p->face = EdgeFace(te);
    if (!p->face) return false;
    p->shell = p->face->owner;
    p->scene = p->shell ? (void*)p->shell : (void*)p->face;
    p->face_index = p->shell ? RingIndex(p->shell->face0, p->face) : 0;
    p->loop_index = RingIndex(p->face->bnd0, te->owner);
    p->edge_index = RingIndex(te->owner->te0, te);
    return p->face_index >= 0 && p->loop_index >= 0 && p->edge_index >= 0;
}

// The matching edge in a copy of the place's scene object.
NK_TEDGE* FindInCopy(const EdgePlace& p, void* copy)
{
    NK_FACE* face = p.shell ? RingAt(((NK_SHELL*)copy)->face0, p.face_index) : (NK_FACE*)copy;
    NK_BOUNDARY* loop = face ? RingAt(face->bnd0, p.loop_index) : nullptr;
    return loop ? RingAt(loop->te0, p.edge_index) : nullptr;
}

// Lets go of a copied shell record, its faces left as a free ring.
NK_FACE* ReleaseFaces(void* copy)
{
    if (nk_ob_rec(copy) == NK_FACE_ID) return (NK_FACE*)copy;
    NK_SHELL* sh = (NK_SHELL*)copy;
    NK_FACE* ring = sh->face0;
    sh->face0 = nullptr;
    FreeObject(sh);
    for (NK_FACE* f = ring; f;) {
        f->owner = nullptr;
        f = f->next;
        if (f == ring) break;
    }
    return ring;
}

int PickEdge(const char* prompt, uint32_t mask, NK_TEDGE** te)
{
    void* ob = nullptr;
    const int r = GI_PickOne(prompt, 2, mask, &ob, nullptr);
    *te = r == 0 && nk_ob_rec(ob) == NK_TEDGE_ID ? (NK_TEDGE*)ob : nullptr;
    return *te ? 0 : -1;
}

// The object and index path of an edge's outermost owner, and the edge in a
// copy of it: 0, or -1 with nothing made.
int CopyAround(NK_TEDGE* te, void** top, void** copy, NK_TEDGE** found)
{
    *top = nk_ob_root(te);
    *copy = nullptr;
    *found = nullptr;
    int path[7];
    if (nk_topo_path(*top, te, path) != 0) return -1;
    *copy = nk_copy(*top);
    void* at = nullptr;
    if (!*copy || nk_topo_at_path(*copy, path, &at) != 0 || nk_ob_rec(at) != NK_TEDGE_ID) {
        FreeObject(*copy);
        *copy = nullptr;
        return -1;
    }
    *found = (NK_TEDGE*)at;
    return 0;
}

}  // namespace

// ---- ejoin ----------------------------------------------------------------------------

int GI_JoinEdges(void)
{
    GI_BeginCommand();
    NK_TEDGE* te[2];
    EdgePlace place[2];
    for (int i = 0; i < 2; i++) {
        if (PickEdge("Untwinned edge", 0x200, &te[i]) != 0) return GI_CancelCommand();
        GI_HighlightObject(te[i]);
        // The object standing for the edge must be a whole scene object, so
        // that the sewn copy can replace it.
        if (!Locate(te[i], &place[i]) || nk_ob_root(te[i]) != place[i].scene)
            return GI_CancelCommand();
    }
    if (te[0] == te[1]) return GI_CancelCommand();
    const bool one_object = place[0].scene == place[1].scene;
    void* copies[2] = {nk_copy(place[0].scene), one_object ? nullptr : nk_copy(place[1].scene)};
    if (!copies[0] || (!one_object && !copies[1])) {
        FreeObject(copies[0]);
        FreeObject(copies[1]);
        return GI_CancelCommand();
    }
    NK_TEDGE* found[2] = {FindInCopy(place[0], copies[0]),
                          FindInCopy(place[1], copies[one_object ? 0 : 1])};
    if (!found[0] || !found[1]) {
        FreeObject(copies[0]);
        FreeObject(copies[1]);
        return GI_CancelCommand();
    }
    NK_SHELL* shell = nullptr;
    if (one_object && place[0].shell) {
        shell = (NK_SHELL*)copies[0];
    } else {
        // Both objects' faces in one ring (a face alone is a ring of one).
        NK_FACE* a = ReleaseFaces(copies[0]);
        if (!one_object) {
            NK_FACE* b = ReleaseFaces(copies[1]);
            NK_FACE* a_last = a->prev;
            NK_FACE* b_last = b->prev;
            a_last->next = b;
            b->prev = a_last;
            b_last->next = a;
            a->prev = b_last;
        }
        shell = nk_faces_to_sh(EdgeFace(found[0]));
        if (!shell) {
            // Nothing owns the faces now: free them one by one.
            NK_FACE* f = a;
            do {
                NK_FACE* next = f->next;
                f->next = f->prev = f;
                FreeObject(f);
                f = next;
            } while (f != a);
            return GI_CancelCommand();
        }
    }
    double tol = 0;
    for (NK_TEDGE* e : te) tol += e->e_tol > e->pe_tol ? e->e_tol : e->pe_tol;
    if (tol < 1e-6) tol = 1e-6;
    for (;;) {
        GI_Printf("The current join tolerance is %g.", tol);
        double dist = 0;
        if (nk_te_join(found[0], found[1], tol, &dist) > 0) break;
        GI_Printf("The distance between these edges is at least %g.", dist);
        int yes = 1;
        if (GI_YesNo("Do you want to increase the tolerance and try again?", 1, &yes) != 0 ||
            !yes) {
            FreeObject(shell);
            return GI_CancelCommand();
        }
        double next = 1.1 * dist;
        if (GI_GetNumber("New join tolerance", 1, dist, 0, 0, 0, 0, 1, &next) != 0) {
            FreeObject(shell);
            return GI_CancelCommand();
        }
        tol = next;
    }
    nk_set_sh_box(shell);
    nk_set_sh_outer(shell);
    GI_Printf("Edges successfully mated.");
    if (one_object) {
        void* s = place[0].scene;
        GI_DeleteObjectAndRedraw(&s);
    } else {
        void* scene[2] = {place[0].scene, place[1].scene};
        GI_DeleteObjects(2, scene);
    }
    void* add = shell;
    if (GI_AddObjectAndUpdate(&add, nullptr) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}

// ---- emerge ---------------------------------------------------------------------------

namespace {

// 1 when the parameter curves of a and b (b following a) meet smoothly.
bool MeetSmoothly(NK_TEDGE* a, NK_TEDGE* b)
{
    double da[2], db[2], Ta[3] = {0, 0, 0}, Tb[3] = {0, 0, 0};
    if (!a->pedge || !b->pedge || nk_crv_domain(a->pedge, da) != 0 ||
        nk_crv_domain(b->pedge, db) != 0)
        return false;
    if (nk_tan1(da[1], a->pedge, Ta) < 0 || nk_tan1(db[0], b->pedge, Tb) < 0) return false;
    const double la = std::hypot(Ta[0], Ta[1]), lb = std::hypot(Tb[0], Tb[1]);
    if (la == 0 || lb == 0) return false;
    return (Ta[0] * Tb[0] + Ta[1] * Tb[1]) / (la * lb) >= nk_tol.cos_ang;
}

bool Mergeable(NK_TEDGE* te, NK_TEDGE* other)
{
    return other && other != te && other->edge && !other->twin;
}

}  // namespace

int GI_MergeEdge(void)
{
    GI_BeginCommand();
    NK_TEDGE* te = nullptr;
    NK_TEDGE* candidates[2];
    int n = 0;
    for (;;) {
        if (PickEdge("Untwinned edge", 0x2200, &te) != 0) return GI_CancelCommand();
        if (te->twin || !te->edge) {
            GI_Printf("The edge must be naked.");
            continue;
        }
        n = 0;
        if (Mergeable(te, te->prev) && MeetSmoothly(te->prev, te)) candidates[n++] = te->prev;
        if (Mergeable(te, te->next) && te->next != te->prev && MeetSmoothly(te, te->next))
            candidates[n++] = te->next;
        if (n > 0) break;
        GI_Printf("This edge cannot be joined with its neighbors.");
    }
    GI_HighlightObject(te);
    NK_TEDGE* chosen = candidates[0];
    if (n == 2) {
        GI_Printf("Choose the neighboring edge to merge.");
        int index = -1;
        void* obs[2] = {candidates[0], candidates[1]};
        if (GI_ChooseOneObject(&index, obs) != 0 || index < 0 || index > 1)
            return GI_CancelCommand();
        chosen = candidates[index];
    }
    void *top, *copy;
    NK_TEDGE* found;
    if (CopyAround(te, &top, &copy, &found) != 0) return GI_CancelCommand();
    int r;
    if (chosen == te->prev) {
        NK_TEDGE* e = found;
        r = nk_te_merge(found->prev, &e);
    } else {
        NK_TEDGE* e = found->next;
        r = nk_te_merge(found, &e);
    }
    if (r != 0 || GI_DeleteObjectAndRedraw(&top) != 0) {
        FreeObject(copy);
        return GI_CancelCommand();
    }
    if (GI_AddObjectAndUpdate(&copy, nullptr) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}

// ---- esplit ---------------------------------------------------------------------------

int GI_SplitEdgeParams(NK_TEDGE* te, const double* P, double* t, double* tp, double* tq)
{
    *tq = 0;
    if (nk_te_pt_params(te, P, t, tp, tq) != 0) {
        GI_Printf("Unable to split the edge at this point.");
        return -1;
    }
    if (!te->twin) *tq = -*tp;
    double Q[3];
    NK_CURVE* edge = te->edge;
    if (!edge || nk_eval1_0(*t, edge, Q) < 0) {
        GI_Printf("Unable to split the edge at this point.");
        return -1;
    }
    const double d = std::sqrt((P[0] - Q[0]) * (P[0] - Q[0]) + (P[1] - Q[1]) * (P[1] - Q[1]) +
                               (P[2] - Q[2]) * (P[2] - Q[2]));
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    const double limit = 10.0 * tol;
    if (d > limit) {
        GI_Printf("The distance from the edge to the point you selected");
        GI_Printf("is %g, which is greater than ten times", d);
        GI_Printf("fitting tolerance (%g).  Be sure to", limit);
        GI_Printf("choose a splitting point that is on the edge.");
        return -1;
    }
    return 0;
}

// A split point within the distance tolerance of an end of the edge is
// that end: splitting there would leave an edge shorter than the tolerance.
static bool SplitsAtEdgeEnd(NK_TEDGE* te, double t)
{
    double dom[2], A[3], B[3], Q[3], tol = 0.01;
    nk_get_dist_tol(&tol);
    NK_CURVE* edge = te->edge;
    if (!edge || nk_domain(edge, dom) < 0 || nk_eval1_0(dom[0], edge, A) < 0 ||
        nk_eval1_0(dom[1], edge, B) < 0 || nk_eval1_0(t, edge, Q) < 0)
        return false;
    return nk_v_dist(A, Q, 3) <= tol || nk_v_dist(B, Q, 3) <= tol;
}

int GI_SplitEdge(void)
{
    GI_BeginCommand();
    NK_TEDGE* te = nullptr;
    if (PickEdge(nullptr, 0x2000, &te) != 0) return GI_CancelCommand();
    GI_HighlightObject(te);
    double param = 0, P[3];
    if (GI_PickPointOnObject("Splitting point  ", te, &param, P) != 0) return GI_CancelCommand();
    double t, tp, tq;
    if (GI_SplitEdgeParams(te, P, &t, &tp, &tq) != 0) return GI_CancelCommand();
    if (SplitsAtEdgeEnd(te, t)) {
        GI_Printf("The edge was not split because the point you");
        GI_Printf("selected is too close to an end of the edge.");
        return GI_CancelCommand();
    }
    void *top, *copy;
    NK_TEDGE* found;
    if (CopyAround(te, &top, &copy, &found) != 0) return GI_CancelCommand();
    if (nk_te_split(found, t, tp, tq) != 0) {
        GI_Printf("The edge was not split because the point you");
        GI_Printf("selected is too close to an end of the edge.");
        FreeObject(copy);
        return GI_CancelCommand();
    }
    if (GI_ReplaceObject(top, copy) != 0) return GI_CancelCommand();
    GI_EndCommand();
    return 1;
}

// ---- enaked, eshow, ebroken -------------------------------------------------------------

int GI_HighlightEdges(int mode, void* object)
{
    const int id = nk_ob_rec(object);
    if (id == NK_TEDGE_ID) {
        NK_TEDGE* te = (NK_TEDGE*)object;
        bool show = false;
        if (mode == 0) show = !te->twin && te->edge;
        if (mode == 1) show = te->edge != nullptr;
        if (mode == 2) show = te->edge && nk_check(te) != 0;
        if (show) GI_HighlightObject(te);
        return 1;
    }
    if (id == NK_BOUNDARY_ID || id == NK_FACE_ID || id == NK_SHELL_ID || id == NK_PART_ID ||
        id == NK_ASSEMBLY_ID) {
        void* first = nk_child(object, 0);
        for (void* c = first; c;) {
            GI_HighlightEdges(mode, c);
            c = nk_next(c);
            if (c == first) break;
        }
        return 1;
    }
    return 1;
}

namespace {

int ShowEdges(int mode)
{
    GI_BeginCommand();
    void* ob = nullptr;
    if (GI_PickOne(nullptr, 8 + 16, 0, &ob, nullptr) != 0) return GI_CancelCommand();
    GI_UnhighlightObject(ob);
    // The bracket stays open so that the highlights stay on screen.
    return GI_HighlightEdges(mode, ob);
}

}  // namespace

int GI_Cmd_enaked(void)
{
    return ShowEdges(0);
}

int GI_Cmd_eshow(void)
{
    return ShowEdges(1);
}

int GI_Cmd_ebroken(void)
{
    return ShowEdges(2);
}
