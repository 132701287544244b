// nk_sh_bool: union, intersection and difference of two closed shells. Only
// the union is computed: intersection and difference turn one or both
// shells inside out (a reversed shell stands for the complement of its
// solid), take the union and turn the result back. Every entry leaves its
// operands as they came when it gives no result.
#include "kernel/boolean/nk_boolean.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"

namespace {

const int kBoolRoutine = 6189;
const int kTickOwner = 6188;
const int kTickTotal = 12;

// The work records of one union, all freed by release().
struct Work {
    NK_TEFXL* listA = nullptr;
    NK_TEFXL* listB = nullptr;
    NK_FFSEGL* segs = nullptr;
    NK_FACE_TEDLS* lstA = nullptr;
    NK_FACE_TEDLS* lstB = nullptr;
    int counter = 0;
};

void release(Work& w, int with_tedges)
{
    nk_free_tefxl(&w.listA);
    nk_free_tefxl(&w.listB);
    nk_free_ffsegl(&w.segs);
    nk_free_face_tedls(&w.lstA, with_tedges);
    nk_free_face_tedls(&w.lstB, with_tedges);
}

// 1 when the stage just run left an error or the progress tick asks to
// stop.
bool stopped(const int* err)
{
    const int go = nk_tick(kTickOwner);
    return *err != 0 || !go;
}

NK_SHELL* fail(Work& w, int stage, NK_SHELL* result, int* err)
{
    release(w, 1);
    if (result)
        nk_free((void**)&result);
    if (*err == 0)
        *err = 1;
    nk_err_hook(kBoolRoutine, stage, 904, 2, err);
    nk_tick_end(kTickOwner);
    return nullptr;
}

// Whether some face of A and some face of B have boxes within d: only such
// pairs are intersected face with face.
bool faces_near(NK_SHELL* A, NK_SHELL* B, double d)
{
    NK_FACE* fa = A->face0;
    while (fa) {
        NK_FACE* fb = B->face0;
        while (fb) {
            if (fa->box && fb->box && nk_box_near(fa->box, fb->box, d, 3))
                return true;
            fb = fb->next != B->face0 ? fb->next : nullptr;
        }
        fa = fa->next != A->face0 ? fa->next : nullptr;
    }
    return false;
}

// P projected onto srf from w (moved to the projection): from w first,
// then, across the seams of the surface's closed directions, from the
// other side of each seam that w lies nearer to. Whether the foot lies
// within the distance tolerance of P.
bool on_surface(const double* P, double* w, NK_SURFACE* srf)
{
    double d[2][2];
    nk_srf_domain(srf, d[0], d[1]);
    const int form[2] = {srf->formu, srf->formv};
    for (int k = 0; k < 4; ++k) {
        double s[2] = {w[0], w[1]}, S[3];
        bool skip = false;
        for (int c = 0; c < 2; ++c) {
            if (!(k >> c & 1))
                continue;
            skip = skip || form[c] <= 0;
            s[c] = s[c] < 0.5 * (d[c][0] + d[c][1]) ? d[c][1] : d[c][0];
        }
        if (skip)
            continue;
        if (nk_srf_pt_proj(P, s, srf) && nk_eval2_0(s[0], s[1], srf, S) >= 0 &&
            nk_v_dist(P, S, 3) <= nk_tol.dist) {
            w[0] = s[0];
            w[1] = s[1];
            return true;
        }
    }
    return false;
}

// Whether te's closed 3-D edge lies in face's surface all round, within
// the distance tolerance: its points, 32 along it from t0, each projected
// onto the surface from the last one's place (uv, a point of te on face,
// to start).
bool closed_in_surface(NK_TEDGE* te, NK_FACE* face, double t0, const double* uv)
{
    NK_CURVE* crv = nk_te_edge(te);
    double dom[2], A[3], B[3];
    if (!crv || !face || !face->srf || nk_domain(crv, dom) != 0 || !(dom[0] < dom[1]) ||
        nk_eval1_0(dom[0], crv, A) < 0 || nk_eval1_0(dom[1], crv, B) < 0 ||
        nk_v_dist(A, B, 3) > nk_tol.dist)
        return false;
    double w[2] = {uv[0], uv[1]};
    const int n = 32;
    for (int i = 1; i <= n; ++i) {
        double t = t0 + (dom[1] - dom[0]) * i / n, P[3];
        if (t > dom[1])
            t -= dom[1] - dom[0];
        if (nk_eval1_0(t, crv, P) < 0 || !on_surface(P, w, face->srf))
            return false;
    }
    return true;
}

// Whether a tedge of the list is a closed edge lying all round in the
// surface of a face it meets, running in it from one of its points (side
// code 3): a cylinder's rim circle lying on a torus. Where nothing is cut
// the solids touch along that closed curve.
bool closed_edge_in_face(NK_TEFXL* list)
{
    for (NK_TEFX* x = list ? list->first : nullptr; x; x = x->next != list->first ? x->next : nullptr)
        for (NK_TEFXD* p = x->pts; p; p = p->next != x->pts ? p->next : nullptr)
            for (NK_TEFXV* v = p->hits; v; v = v->next != p->hits ? v->next : nullptr)
                if ((v->from == 3 || v->to == 3) && closed_in_surface(x->te, v->face, p->t, v->uv))
                    return true;
    return false;
}

bool has_unpaired(NK_SHELL* sh)
{
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr)
        if (nk_face_unpaired_te(f, 1))
            return true;
    return false;
}

// Pieces of a collapsed side cut at the branches leaving its pole keep the
// parameters of the side they came from: each runs again over the
// coordinate it varies in.
void reparam_poles(NK_SHELL* sh)
{
    for (NK_FACE* f = sh ? sh->face0 : nullptr; f; f = f->next != sh->face0 ? f->next : nullptr)
        nk_face_pole_te_reparam(f);
}

// Nothing to cut although the shells meet (coinciding faces, or every
// intersection chain running along existing edges): when neither shell has
// points both inside and outside the other, the shells only touch (or one
// lies in the other). Shells lying against each other along whole faces
// are joined into one, and so are solids (neither turned inside out) each
// outside the other that touch along curves (touch: the faces met there
// without crossing); otherwise NULL with err 0, as for shells that do not
// meet, which the caller answers by containment. When a sample cannot be
// placed or a shell lies both inside and outside the other, a crossing was
// lost: the union fails at the given stage rather than answer as if the
// shells only touched.
NK_SHELL* no_crossing(Work& w, NK_SHELL* A, NK_SHELL* B, int stage, bool touch, int* err)
{
    // The shells go on as they are (joined, or answered by containment),
    // with the pole sides split at stage 4.
    reparam_poles(A);
    reparam_poles(B);
    const int a = nk_sh_sides(A, B, nk_tol.dist), b = nk_sh_sides(B, A, nk_tol.dist);
    if ((a & 4) || (b & 4) || (a & 3) == 3 || (b & 3) == 3)
        return fail(w, stage, nullptr, err);
    release(w, 1);
    // Shells lying against each other along whole faces are one solid.
    NK_SHELL* R = nk_sh_glue(A, B, err);
    // Solids touching along a line or a curve, each outside the other: the
    // union holds both as they are.
    if (!R && !*err && touch && A->outer == 1 && B->outer == 1 && a == 2 && b == 2)
        R = nk_sh_join_touching(A, B, err);
    if (*err || (R && has_unpaired(R)))
        return fail(w, 7, R, err);
    nk_tick_end(kTickOwner);
    return R;
}

// The union's stages on A and B themselves: on success A and B are left
// without faces; after a failure, half edited.
NK_SHELL* union_in_place(NK_SHELL* A, NK_SHELL* B, double tol, int* err)
{
    const double d = 2 * nk_tol.dist;
    nk_tick_begin(kTickOwner, kTickTotal);
    Work w;
    w.listA = nk_bld_tefxl(nullptr);
    w.listB = nk_bld_tefxl(nullptr);
    w.segs = nk_bld_ffsegl(nullptr);
    if (*err || !w.listA || !w.listB || !w.segs)
        return fail(w, 1, nullptr, err);

    // Stage 1: tedges of each shell against the faces of the other, with
    // the tedges' own tolerances; then ends at shared vertices are snapped.
    nk_x_te_ob(A, B, 0.0, 0, w.listA, err);
    if (stopped(err))
        return fail(w, 1, nullptr, err);
    nk_x_te_ob(B, A, 0.0, 0, w.listB, err);
    if (stopped(err))
        return fail(w, 1, nullptr, err);
    nk_tefx_share_ends(w.listA, w.listB);

    // No tedge meets a face and no two faces are near: the shells do not
    // meet (apart, or one inside the other).
    if (!w.listA->first && !w.listB->first && !faces_near(A, B, d)) {
        release(w, 1);
        nk_tick_end(kTickOwner);
        return nullptr;
    }

    // A closed edge lying on the other solid's face: where nothing is cut,
    // the solids touch along it.
    const bool along = closed_edge_in_face(w.listA) || closed_edge_in_face(w.listB);

    // Stage 2: segment ends. A lost event would leave a gap in the result.
    if (nk_tefx_to_ffseg(w.listA, w.listB, &w.counter, w.segs, 1) != 0)
        return fail(w, 2, nullptr, err);
    if (stopped(err))
        return fail(w, 2, nullptr, err);

    // Stage 3: face-face intersections of the near face pairs.
    const bool coinc = w.segs->ncoinc > 0;
    bool touch = w.segs->ntouch > 0 || along;
    nk_x_sh_sh(A, B, w.segs, &w.counter, tol, &w.lstA, &w.lstB, err);
    touch = touch || w.segs->ntouch > 0;
    const bool uncut = w.segs->nuncut > 0;
    nk_free_ffsegl(&w.segs);
    if (stopped(err))
        return fail(w, 3, nullptr, err);
    // Faces lying on each other with agreeing orientation, yet nothing to
    // cut: either the shells only touch there (or one lies in the other),
    // which is "nothing to combine", or a face of one crosses the other's
    // inside along an edge, which stage 2 left unresolved: the union then
    // fails at stage 2.
    if (coinc && !w.lstA && !w.lstB)
        return no_crossing(w, A, B, 2, touch, err);
    // Faces left uncut where they lie on each other over a region no edge
    // bounds stand for solids that only touch there: when anything else is
    // cut, the region's own cut was lost.
    if (uncut)
        return fail(w, 3, nullptr, err);

    // Stage 4: the existing tedges and their twins split at the vertices.
    nk_tefx_split_te(w.listA, err);
    if (stopped(err))
        return fail(w, 4, nullptr, err);
    nk_tefx_split_te(w.listB, err);
    if (stopped(err))
        return fail(w, 4, nullptr, err);

    // Stage 5: chain ends pointed at the split pieces.
    nk_ffseg_faces(w.listA, &w.lstA, err);
    if (stopped(err))
        return fail(w, 5, nullptr, err);
    nk_ffseg_faces(w.listB, &w.lstB, err);
    if (stopped(err))
        return fail(w, 5, nullptr, err);
    nk_free_tefxl(&w.listA);
    nk_free_tefxl(&w.listB);

    // Chains running along existing edges cut nothing: at their vertices
    // they would meet the chains that do cut without a partner, or be
    // joined to them. They go first.
    nk_face_tedls_drop_on_bnd(w.lstA, w.lstB);

    // Stage 6: chain ends attached or joined at each vertex.
    int unresolved = 0;
    nk_ffseg_resolve(&w.lstA, &unresolved, err);
    if (stopped(err))
        return fail(w, 6, nullptr, err);
    nk_ffseg_resolve(&w.lstB, &unresolved, err);
    if (stopped(err))
        return fail(w, 6, nullptr, err);

    // Stage 7: faces rebuilt, both shells joined. A result with an open
    // tedge is not a solid: it is freed and the union fails.
    NK_SHELL* R = nk_sh_assemble(A, B, &w.lstA, &w.lstB, err);
    if (stopped(err) || (R && has_unpaired(R)))
        return fail(w, 7, R, err);
    // Every chain ran along existing edges: nothing was cut, which is only
    // an answer when the shells do no more than touch.
    if (!R)
        return no_crossing(w, A, B, 7, touch, err);
    reparam_poles(R);
    release(w, 0);
    nk_tick_end(kTickOwner);
    return R;
}

}  // namespace

NK_SHELL* nk_sh_union(NK_SHELL* A, NK_SHELL* B, double tol, int* err)
{
    if (!A || !B || !err)
        return nullptr;
    NK_MMBOX* boxA = nk_ob_box(A);
    NK_MMBOX* boxB = nk_ob_box(B);
    if (!boxA || !boxB || !nk_box_near(boxA, boxB, 2 * nk_tol.dist, 3))
        return nullptr;
    // The stages split tedges, replace faces and snap vertices of the
    // shells they run on: they run on copies, so that a failure (or a stop
    // of the progress tick) leaves A and B as they were. A result takes
    // the copies' faces; A and B are then emptied, as a caller that frees
    // them expects.
    NK_SHELL* a = (NK_SHELL*)nk_copy(A);
    NK_SHELL* b = a ? (NK_SHELL*)nk_copy(B) : nullptr;
    NK_SHELL* R = nullptr;
    // Turned faces lying on each other over a band are answered in their
    // meridian plane, where the stages would find no edge bounding the
    // band; the copies are then freed whole.
    if (a && b) {
        R = nk_sh_union_turned_band(a, b);
        if (!R)
            R = union_in_place(a, b, tol, err);
    } else if (*err == 0)
        *err = 1;
    if (R) {
        nk_sh_take_faces(a, A);
        nk_sh_take_faces(b, B);
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
    return R;
}

int nk_sh_meet(NK_SHELL* A, NK_SHELL* B, double tol, int* err)
{
    if (!A || !B || !err)
        return 0;
    NK_MMBOX* boxA = nk_ob_box(A);
    NK_MMBOX* boxB = nk_ob_box(B);
    const double d = 2 * nk_tol.dist;
    if (!boxA || !boxB || !nk_box_near(boxA, boxB, d, 3))
        return 0;
    Work w;
    w.listA = nk_bld_tefxl(nullptr);
    w.listB = nk_bld_tefxl(nullptr);
    w.segs = nk_bld_ffsegl(nullptr);
    bool meet = false;
    if (w.listA && w.listB && w.segs) {
        nk_x_te_ob(A, B, 0.0, 0, w.listA, err);
        if (!*err)
            nk_x_te_ob(B, A, 0.0, 0, w.listB, err);
        meet = !*err && (w.listA->first || w.listB->first);
        if (!*err && !meet && faces_near(A, B, d)) {
            nk_x_sh_sh(A, B, w.segs, &w.counter, tol, &w.lstA, &w.lstB, err);
            meet = !*err && (w.lstA || w.lstB || w.segs->ntouch > 0 || w.segs->ncoinc > 0);
        }
    } else {
        *err = 1;
    }
    release(w, 1);
    return meet && !*err ? 1 : 0;
}

NK_SHELL* nk_sh_isect(NK_SHELL* A, NK_SHELL* B, double tol, int* err)
{
    if (!A || !B || !err)
        return nullptr;
    nk_sh_flip(A);
    nk_sh_flip(B);
    NK_SHELL* R = nk_sh_union(A, B, tol, err);
    if (R) {
        nk_sh_flip(R);
        return R;
    }
    // The union leaves its operands whole when it gives nothing: turned
    // back, they are as they came.
    nk_sh_flip(A);
    nk_sh_flip(B);
    return nullptr;
}

NK_SHELL* nk_sh_diff(NK_SHELL* A, NK_SHELL* B, double tol, int* err)
{
    if (!A || !B || !err)
        return nullptr;
    nk_sh_flip(A);
    NK_SHELL* R = nk_sh_union(A, B, tol, err);
    if (R)
        nk_sh_flip(R);
    else
        nk_sh_flip(A);
    return R;
}
