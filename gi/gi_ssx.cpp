// gi_ssx.cpp: intersection commands. "ssx" intersects the untrimmed
// surfaces of two faces and adds the curves and reference points found;
// "ffx" clips those curves to the faces and shows the pieces on the first
// or the second face; "int" intersects any two objects with the kernel's
// pair intersection.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace {

// Gives a handler its failure return, 0 against the 1 of a finished command. It closes the command
// opened by GI_BeginCommand but frees nothing, so a handler has to release the kernel objects it
// still holds first.
int Cancel()
{
    GI_Printf("*Cancel*");
    GI_EndCommand();
    return 0;
}

// A null object is skipped, so callers can pass on a curve taken out of a result without testing
// it. The scene call gets the address of this parameter, so the caller's own pointer does not
// change.
void AddObject(void* ob)
{
    if (!ob) return;
    GiAttributes attributes = {};
    GI_AddObjectAndUpdate(&ob, &attributes);
}

// A new 3-D point at P added to the scene.
void AddPoint(const double* P)
{
    NK_POINT* pt = nk_bld_pt(3, nullptr);
    if (!pt) return;
    for (int k = 0; k < 3; ++k) pt->array[k] = P[k];
    AddObject(pt);
}

// Two picked objects of the kind (0 any): false on anything but a pick.
bool PickTwo(int kind, void** objects)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = kind;
    go.min = go.max = 2;
    go.objects = objects;
    return GetObjects(&go) == GP_POINT && go.count == 2 && objects[0] && objects[1];
}

// The intersection and fitting tolerances, from the kernel's defaults.
bool AskTolerances(const char* first, double* eps, double* ftol)
{
    *eps = 0.001;
    *ftol = 0.01;
    nk_get_isect_tol(eps);
    nk_get_dist_tol(ftol);
    // The second prompt is asked after the first succeeds; if either returns nonzero the result is
    // false and the command is cancelled.
    return GI_GetNumber(first, 1, 1e-6, 0, 0, 0, 0, 1, eps) == 0 &&
           GI_GetNumber("Fitting Tolerance", 1, 1e-6, 0, 0, 0, 0, 1, ftol) == 0;
}

// The surface is borrowed: for a face it is the face's own srf, not a copy, so callers must not
// free it. Other kinds of object give null.
NK_SURFACE* SurfaceOf(void* ob)
{
    if (!ob) return nullptr;
    if (nk_ob_rec(ob) == NK_FACE_ID) return ((NK_FACE*)ob)->srf;
    if (nk_ob_rec(ob) == NK_SURFACE_ID) return (NK_SURFACE*)ob;
    return nullptr;
}

}  // namespace

// On success the caller owns the header and frees it with nk_free. On an error the header is freed
// here, so a null result leaves nothing to clean up.
NK_XSS_HEADER* GI_IntersectSurfaces(NK_SURFACE* A, NK_SURFACE* B, double accuracy, double ftol)
{
    NK_XSS_HEADER* X = nk_bld_xss_header(A, B, accuracy, ftol, nullptr, nullptr, nullptr);
    if (!X) return nullptr;
    int err = 0;
    nk_x_srf_srf_eps(X, 0, 1, &err);
    if (err) {
        GI_Printf("\nDebug Info: %s=%d (%s line %d)", "nk_x_srf_srf_eps", err, "gi_srf", 767);
        nk_free((void**)&X);
        return nullptr;
    }
    return X;
}

void GI_AppendTedlRing(NK_TEDL** first, NK_TEDL** second)
{
    if (!*second) return;
    if (!*first) {
        *first = *second;
    } else {
        // Both last elements are read before any link changes, because the second ring's prev is
        // overwritten below. With rings a1 a2 and b1 b2 the links become a2 to b1 and b2 to a1,
        // one ring a1 a2 b1 b2. The second pointer is then cleared, so the elements have one
        // owner.
        NK_TEDL* last1 = (*first)->prev;
        NK_TEDL* last2 = (*second)->prev;
        last1->next = *second;
        (*second)->prev = last1;
        last2->next = *first;
        (*first)->prev = last2;
    }
    *second = nullptr;
}

int GI_Cmd_ssx(void)
{
    GI_BeginCommand();
    void* picks[2] = {nullptr, nullptr};
    if (!PickTwo(8, picks)) return Cancel();
    double eps, ftol;
    if (!AskTolerances("Surface accuracy", &eps, &ftol)) return Cancel();
    NK_SURFACE* A = SurfaceOf(picks[0]);
    NK_SURFACE* B = SurfaceOf(picks[1]);
    if (!A || !B) return Cancel();
    NK_XSS_HEADER* X = GI_IntersectSurfaces(A, B, eps, ftol);
    if (!X) return Cancel();
    if (NK_XSS_REFPT* r = X->refpt0) {
        do {
            // The coordinates are copied into a new point, so the reference point can stay with
            // the header.
            AddPoint(r->Va);
            r = r->next;
        } while (r && r != X->refpt0);
    }
    if (NK_XSS_CSEG* s = X->cseg0) {
        do {
            NK_CURVE* crv = s->crv;
            // The curve goes to the scene, so it is detached before nk_free releases the header.
            s->crv = nullptr;
            AddObject(crv);
            s = s->next;
        } while (s && s != X->cseg0);
    }
    nk_free((void**)&X);
    GI_EndCommand();
    return 1;
}

int GI_Cmd_ffx(void)
{
    GI_BeginCommand();
    void* picks[2] = {nullptr, nullptr};
    if (!PickTwo(8, picks)) return Cancel();
    double eps, ftol;
    if (!AskTolerances("Intersection tolerance", &eps, &ftol)) return Cancel();
    if (nk_ob_rec(picks[0]) != NK_FACE_ID || nk_ob_rec(picks[1]) != NK_FACE_ID) return Cancel();
    NK_FACE* fA = (NK_FACE*)picks[0];
    NK_FACE* fB = (NK_FACE*)picks[1];
    NK_XSS_HEADER* X = GI_IntersectSurfaces(fA->srf, fB->srf, eps, ftol);
    if (!X) return Cancel();
    bool overlap = false;
    if (NK_XSS_CSEG* s = X->cseg0) {
        do {
            // One segment with any of these four fields set is enough to switch the whole command
            // to the edge overlap calculation; the segment curves are then not clipped at all.
            overlap = overlap || s->lhsA || s->rhsA || s->lhsB || s->rhsB;
            s = s->next;
        } while (s && s != X->cseg0);
    }
    NK_TEDL *ringA = nullptr, *ringB = nullptr;
    if (overlap) {
        int flag = 0;
        ringA = nk_ff_edge_overlaps(fA, fB, ftol, &flag);
        // The same call with the faces exchanged gives the pieces for the second face.
        ringB = nk_ff_edge_overlaps(fB, fA, ftol, &flag);
    } else if (NK_XSS_CSEG* s = X->cseg0) {
        do {
            NK_TEDL *a = nullptr, *b = nullptr;
            int err = 0;
            nk_ff_crv_tedls(fA, fB, s->crv, s->pcrvA, s->pcrvB, ftol, &a, &b, &err);
            GI_AppendTedlRing(&ringA, &a);
            GI_AppendTedlRing(&ringB, &b);
            s = s->next;
        } while (s && s != X->cseg0);
    }
    int yes = 1;
    // The answer is kept instead of returning at once, so that both rings and the header are freed
    // before a cancel is reported.
    const int asked = GI_YesNo("Display A", 1, &yes);
    if (asked == 0) {
        NK_TEDL* ring = yes ? ringA : ringB;
        if (NK_TEDL* t = ring) {
            do {
                if (t->te && t->te->edge) {
                    NK_CURVE* crv = t->te->edge;
                    // Taken out of its trimmed edge so that freeing the rings below does not touch
                    // a curve now in the scene.
                    t->te->edge = nullptr;
                    AddObject(crv);
                }
                t = t->next;
            } while (t && t != ring);
        }
    }
    nk_free_tedls(&ringA);
    nk_free_tedls(&ringB);
    nk_free((void**)&X);
    if (asked != 0) return Cancel();
    GI_EndCommand();
    return 1;
}

int GI_Cmd_int(void)
{
    GI_BeginCommand();
    void* picks[2] = {nullptr, nullptr};
    if (!PickTwo(0, picks)) return Cancel();
    int count = 0;
    double* pts = nullptr;
    void* crvs = nullptr;
    nk_x_ob_ob(picks[0], picks[1], &count, &pts, &crvs);
    if (crvs) {
        if (nk_ob_rec(crvs) == NK_LIST_ID) {
            NK_LIST* list = (NK_LIST*)crvs;
            NK_LINK* link = list->link0;
            for (int i = 0; link && i < list->length; ++i, link = link->next) {
                void* ob = link->ob;
                // Each member is detached and marked as not owned, so freeing the list afterwards
                // releases the list without the objects just added.
                link->ob = nullptr;
                link->owned = 0;
                AddObject(ob);
            }
            nk_free(&crvs);
        } else {
            AddObject(crvs);
        }
    }
    // Points are packed as three doubles each: point 1 starts at pts[3], and two points fill
    // pts[0] to pts[5].
    for (int i = 0; pts && i < count; ++i) AddPoint(pts + 3 * i);
    if (pts) nk_mem_free((void**)&pts, (size_t)count * 3 * sizeof(double));
    GI_EndCommand();
    return 1;
}
