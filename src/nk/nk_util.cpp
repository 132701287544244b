// nk_util: small routines through which the commands query and prepare
// kernel objects: list ownership, closedness, domain ends, circles through
// curves, point-on-curve tests, tidy parameter and point lists, edge-curve
// owners, and the command that shows a face's parameter curves.
#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// The walk ends at the stored length as well as at a null link, so links that close into a ring
// are visited once.
static void set_owned(void* list, int owned)
{
    NK_LIST* l = (NK_LIST*)list;
    NK_LINK* k = l->link0;
    for (int i = 0; i < l->length && k; ++i, k = k->next)
        k->owned = owned;
}

// With the flag cleared a member counts as borrowed: nk_split_in_place copies it before cutting,
// so the caller's object is left alone.
void clear_list_ownership(void* list)
{
    if (nk_ob_rec(list) != NK_LIST_ID) {
        ConsolePrint("clear_list_ownership error - not an NK_LIST\n");
        return;
    }
    set_owned(list, 0);
}

void set_list_ownership(void* list)
{
    if (nk_ob_rec(list) == NK_LIST_ID)
        set_owned(list, 1);
}

// Other classes also give 0, trimmed edges and loops included, so 0 does not prove that a curve is
// open.
int IsNkCurveClosed(void* ob)
{
    switch (nk_ob_rec(ob)) {
    case NK_CURVE_ID:
        return nk_q_crv_closed((NK_CURVE*)ob);
    case NK_SPLINE_ID:
        return nk_q_bs_closed((NK_SPLINE*)ob);
    default:
        return 0;
    }
}

double GetCurveDomainStart(void* ob)
{
    double dom[2] = {0, 0};
    nk_domain(ob, dom);
    return dom[0];
}

double GetCurveDomainEnd(void* ob)
{
    double dom[2] = {0, 0};
    nk_domain(ob, dom);
    return dom[1];
}

// The three points lie at the start, middle and end of the parameter range: a domain of 2 to 6 is
// evaluated at 2, 4 and 6. The middle one halves the parameter, not the length.
void* CircleThroughNkCurve(void* crv)
{
    double dom[2] = {0, 0};
    if (!crv || nk_domain(crv, dom) < 0)
        return nullptr;
    double P[3][3] = {};
    const double t[3] = {dom[0], (dom[0] + dom[1]) / 2, dom[1]};
    for (int i = 0; i < 3; ++i)
        if (nk_eval1_0(t[i], crv, P[i]) < 0)
            return nullptr;
    int code = 0;
    NK_CURVE* c = nk_crv_cir_3pt(P[0], P[1], P[2], 3, &code);
    if (code != 0) {
        nk_free((void**)&c);
        return nullptr;
    }
    return c;
}

// Inverts P to a parameter, evaluates the curve there and measures the gap. A failure in either
// step counts as not on the curve.
int IsPointOnNkCurve(const double* P, void* crv)
{
    if (!crv)
        return 0;
    double t = 0;
    if (nk_crv_pt_param(crv, P, 0, &t) < 0)
        return 0;
    double Q[3] = {0, 0, 0};
    if (nk_eval1_0(t, crv, Q) < 0)
        return 0;
    const double d = std::sqrt((P[0] - Q[0]) * (P[0] - Q[0]) + (P[1] - Q[1]) * (P[1] - Q[1]) +
                               (P[2] - Q[2]) * (P[2] - Q[2]));
    return d < nk_tol.dist ? 1 : 0;
}

// Comparing instead of returning x - y matters: a difference such as 0.7 - 0.2 would truncate to 0
// and make unequal values look equal.
int CompareDoubles(const void* a, const void* b)
{
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y ? 1 : 0;
}

// Expects ascending values, since anything below the last kept one is dropped too. With a
// tolerance of 0.01 and a domain of 0 to 1, the list 0.001, 0.3, 0.305, 0.995 becomes 0, 0.3, 1.
void CleanCurveParams(List* params, void* crv)
{
    double dom[2] = {0, 0};
    if (!params || !crv || params->count < 1 || params->element_size != (int)sizeof(double) ||
        nk_domain(crv, dom) < 0)
        return;
    const double tol = nk_tol.knot;
    double* v = (double*)params->data;
    // Read before thinning, because the last entry may itself be dropped as a near duplicate while
    // its value must still end the list.
    const double last = v[params->count - 1];
    if (v[0] - dom[0] < tol)
        v[0] = dom[0];
    // Thinning goes into a second list that replaces the caller's only once complete, so a failed
    // append leaves the caller's list allocated and at its old length.
    List out;
    InitList(&out, sizeof(double), params->count);
    if (!AddToList(&out, &v[0])) {
        FreeList(&out);
        return;
    }
    double kept = v[0];
    for (int i = 1; i < params->count; ++i) {
        // Measured from the last kept value, not the previous neighbour, so a run of tiny steps
        // still yields a new entry once it has moved by the tolerance.
        if (v[i] - kept < tol)
            continue;
        if (!AddToList(&out, &v[i])) {
            FreeList(&out);
            return;
        }
        kept = v[i];
    }
    FreeList(params);
    *params = out;
    double* w = (double*)params->data;
    w[params->count - 1] = dom[1] - last < tol ? dom[1] : last;
}

// Recurses from shell to faces to loops down to the trimmed edges, where the owner is set.
void SetEdgeCurveOwners(void* ob)
{
    const int id = nk_ob_rec(ob);
    if (id == NK_TEDGE_ID) {
        NK_TEDGE* te = (NK_TEDGE*)ob;
        // An edge can lack its own 3-D curve: nk_sh_prism_sides leaves the curve with just one of
        // two twins.
        if (te->edge)
            te->edge->owner = te;
        return;
    }
    if (id != NK_BOUNDARY_ID && id != NK_FACE_ID && id != NK_SHELL_ID)
        return;
    const int n = nk_count(ob);
    for (int i = 0; i < n; ++i)
        SetEdgeCurveOwners(nk_child(ob, i));
}

// A parameter curve that is one straight, non-rational span from A to B.
static bool straight_pedge(NK_TEDGE* te, const double* A, const double* B)
{
    NK_CURVE* pc = te->pedge;
    if (!pc || pc->nbs != 1 || !pc->bs0)
        return false;
    NK_SPLINE* bs = pc->bs0;
    if (bs->m != 1 || bs->n != 1 || bs->rat != 0 || bs->dim != 2)
        return false;
    double S[2], E[2];
    nk_bs_end_pt(bs, 0, S);
    nk_bs_end_pt(bs, 1, E);
    // Exact equality is intended to match corners taken straight from the surface's end nodes; a
    // side that differs by rounding counts as trimmed.
    return S[0] == A[0] && S[1] == A[1] && E[0] == B[0] && E[1] == B[1];
}

// The surface returned still belongs to the face. A one-face shell whose face is trimmed yields
// that face, not the shell.
void* UntrimmedFaceSurface(void* ob)
{
    void* face = ob;
    if (nk_ob_rec(ob) == NK_SHELL_ID && nk_count(ob) == 1)
        face = ((NK_SHELL*)ob)->face0;
    if (nk_ob_rec(face) != NK_FACE_ID)
        return ob;
    NK_FACE* f = (NK_FACE*)face;
    NK_SURFACE* srf = f->srf;
    NK_BOUNDARY* b = f->bnd0;
    // A loop that is not its own successor has a sibling, so the face has more than one loop and
    // counts as trimmed.
    if (!srf || !srf->node0 || !srf->noden || !b || b->next != b || !b->te0)
        return face;
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    // The first corner is repeated so that side i always runs from C[i] to C[i + 1]. The loop must
    // start at the low u, low v corner and go round in this order.
    const double C[5][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
    NK_TEDGE* te = b->te0;
    for (int i = 0; i < 4; ++i, te = te->next)
        if (!te || !straight_pedge(te, C[i], C[i + 1]))
            return face;
    // Four steps must lead back to the first edge; otherwise the loop has further edges.
    return te == b->te0 ? (void*)srf : face;
}

static int merge_points(double* points, int* count, int dim)
{
    if (!points || !count || *count < 1)
        return count ? *count : 0;
    const int n = *count;
    std::vector<double> kept;
    int run = 0;
    kept.insert(kept.end(), points, points + dim);
    for (int i = 1; i < n; ++i) {
        const double* p = points + (size_t)dim * i;
        // Compares with the last kept point, still unchanged in the input because results gather
        // in a separate buffer.
        const double* a = points + (size_t)dim * run;
        if (dim == 3 ? PointsNearlyEqual(a, p) : PointsNearlyEqual2D(a, p))
            continue;
        run = i;
        kept.insert(kept.end(), p, p + dim);
    }
    const size_t m = kept.size() / (size_t)dim;
    // The final input point overwrites the last kept one, so the end stays exact: A, B and a near
    // copy B' become A, B'.
    std::memcpy(&kept[(m - 1) * (size_t)dim], points + (size_t)dim * (n - 1),
                sizeof(double) * (size_t)dim);
    std::memcpy(points, kept.data(), sizeof(double) * kept.size());
    *count = (int)m;
    return *count;
}

int MergeEqualPoints(double* points, int* count)
{
    return merge_points(points, count, 3);
}

int MergeEqualPoints2D(double* points, int* count)
{
    return merge_points(points, count, 2);
}

// ---- the command "CreatePCurves" ----------------------------------------------------

void AddFacePCurvesToScene(void* face)
{
    ClearAllHighlights();
    // Anything but a face gives zero loops, so nothing is added, yet highlights are still cleared
    // and the display updated.
    const int nb = nk_ob_rec(face) == NK_FACE_ID ? nk_count(face) : 0;
    for (int i = 0; i < nb; ++i) {
        void* bnd = nk_child(face, i);
        const int nt = nk_count(bnd);
        for (int j = 0; j < nt; ++j) {
            void* pedge = nk_child(nk_child(bnd, j), 1);
            // The scene gets a copy, as the original curve remains part of the face.
            void* copy = pedge ? nk_copy(pedge) : nullptr;
            if (!copy)
                continue;
            Header* h = NewNkObject(copy);
            if (!h) {
                // Without a header nothing else holds the copy, so it is released here and the
                // remaining edges are still shown.
                nk_free(&copy);
                continue;
            }
            CreateHeader(h);
            RegenObjectDisplayLists(h);
            DrawObjectInAllViewports(h);
        }
    }
    UpdateDisplay();
}

// The pick of one face: the object input of the application.
static int pick_face(void** ob)
{
    *ob = nullptr;
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 8;
    if (GetObj(&go) != GP_POINT || !go.object)
        return 0;
    *ob = go.object;
    return 1;
}

int CreatePCurvesCommand(void)
{
    void* face = nullptr;
    if (!pick_face(&face))
        return 0;
    AddFacePCurvesToScene(face);
    return 1;
}
