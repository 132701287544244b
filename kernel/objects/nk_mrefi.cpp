// nk_mrefi: adaptive refinement of meshes. Level by level every edge whose
// midpoint on the geometry under it sags too far from its chord, or which
// is too long, is split there, and the faces around split edges are cut
// into two, three or four triangles.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_mesh_int.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/topology/nk_topo_rec.h"

#include <cmath>
#include <vector>

namespace {
// The limits of the running refinement, squared; an inactive limit is off.
struct Limits {
    bool a = false, b = false, c = false;
    double A2 = 0, B2 = 0, C2 = 0;
};
Limits lim;

const int tick_owner = 601;
}  // namespace

static double dist2(const double* P, const double* Q)
{
    double s = 0;
    for (int i = 0; i < 3; ++i)
        s += (P[i] - Q[i]) * (P[i] - Q[i]);
    return s;
}

// The squared distance from the chord's line of the point off the chord's
// midpoint by b, with a the chord and L2 its squared length.
static double nk_perp_dist_sq(const double* a, const double* b, double L2)
{
    double X[3];
    nk_v_cross(a, b, X);
    return nk_v_dot(X, X, 3) / L2;
}

// Links ob (an element) into its ring just before at.
static void link_before(void* ob, void* at)
{
    struct Elem {
        int32_t rec;
        void* id;
        Elem* next;
        Elem* prev;
    };
    Elem* e = (Elem*)ob;
    Elem* a = (Elem*)at;
    e->next = a;
    e->prev = a->prev;
    a->prev->next = e;
    a->prev = e;
}

int nk_mv_replace_edge(NK_MESHVERTEX* v, NK_MESHEDGE* e, NK_MESHEDGE* g)
{
    for (int i = (int)v->edgecnt - 1; v->edge && i >= 0; --i)
        if (v->edge[i] == e) {
            v->edge[i] = g;
            return 0;
        }
    return -1;
}

// Tests one edge against the limits and splits it at its midpoint: 1 split,
// 0 not, -1 failure (the edge then stays as it was).
static int nk_me_split(NK_MESHEDGE* e)
{
    e->flag = 0;
    NK_MESHVERTEX *V0, *V1;
    if (nk_me_verts(e, &V0, &V1) != 0)
        return -1;
    const double* P0 = V0->coord;
    const double* P1 = V1->coord;
    const double L2 = dist2(P0, P1);
    bool must = lim.c && L2 > lim.C2;
    if (!lim.a && !lim.b && !must)
        return 0;
    double M[3], par[2] = {0, 0};
    void* ob = nullptr;
    const int kind = nk_me_midpt(e, M, &ob, par);
    if (kind < 0)
        return -1;
    if (!must) {
        double D[3], chord[3];
        for (int i = 0; i < 3; ++i) {
            D[i] = 0.5 * (P0[i] + P1[i]) - M[i];
            chord[i] = P0[i] - P1[i];
        }
        double s = nk_v_dot(D, D, 3);
        // The plain sag stands for the distance from the chord's line
        // unless the midpoint lies well off the chord's middle.
        bool near = L2 / 4 > s;
        if (lim.a && s > lim.A2) {
            if (near) {
                s = nk_perp_dist_sq(chord, D, L2);
                must = s > lim.A2;
                near = false;
            } else {
                must = true;
            }
        }
        if (!must && lim.b && s > lim.B2 * L2)
            must = near ? nk_perp_dist_sq(chord, D, L2) > lim.B2 * L2 : true;
        if (!must)
            return 0;
    }
    NK_MESHVERTEX* W = kind == 0   ? nk_mv_new(M)
                       : kind == 1 ? nk_mv_new_crv(ob, par[0])
                       : kind == 2 ? nk_mv_new_srf(ob, par[0], par[1])
                                   : nullptr;
    if (!W)
        return -1;
    if (((kind == 1 && e->on_tedge) || nk_ob_rec(ob) == NK_SURFACE_ID) &&
        (V0->on_seam || V0->singular) && (V1->on_seam || V1->singular) &&
        (V0->on_seam || V1->on_seam))
        W->on_seam = 1;
    // Everything new is made before anything is linked: out of memory then
    // leaves the mesh as it was.
    NK_MESHEDGE* G = (NK_MESHEDGE*)nk_new(NK_MESHEDGE_ID);
    bool ok = G != nullptr;
    NK_MESHFACE** faces = ok ? (NK_MESHFACE**)nk_mesh_arr_new(e->facecnt, 2, &ok) : nullptr;
    NK_MESHEDGE** wedges = ok ? (NK_MESHEDGE**)nk_mesh_arr_new(2, 8, &ok) : nullptr;
    int at = -1;
    for (int i = (int)V0->edgecnt - 1; ok && V0->edge && i >= 0 && at < 0; --i)
        if (V0->edge[i] == e)
            at = i;
    if (!ok || at < 0) {
        nk_mem_free((void**)&faces, 0);
        nk_mem_free((void**)&wedges, 0);
        nk_free((void**)&G);
        nk_free((void**)&W);
        return -1;
    }
    e->flag = 1;
    G->flag = 1;
    link_before(G, e);
    G->on_tedge = e->on_tedge;
    G->spare = e->spare;
    G->at_end0 = e->at_end0;
    e->at_end0 = 0;
    G->facecnt = e->facecnt;
    G->face = faces;
    for (int i = 0; i < (int)e->facecnt; ++i)
        G->face[i] = e->face[i];
    W->edge = wedges;
    W->edge[0] = e;
    W->edge[1] = G;
    W->edgecnt = 2;
    G->vertex[0] = V0;
    G->vertex[1] = W;
    e->vertex[0] = W;
    link_before(W, V0);
    V0->edge[at] = G;
    return 1;
}

int nk_mf_rotate_split(NK_MESHFACE* f)
{
    bool split[3];
    for (int j = 0; j < 3; ++j)
        split[j] = f->edge[j] && f->edge[j]->flag;
    int i = 0;
    while (i < 3 && !split[i])
        ++i;
    if (i == 3)
        return 0;
    int k = 1;
    for (int j = i + 1; j < 3; ++j)
        k += split[j];
    if (k == 2 && i == 0 && split[2])
        i = 2;
    if (i != 0) {
        NK_MESHEDGE* e[3];
        int r[3];
        for (int j = 0; j < 3; ++j) {
            e[j] = f->edge[(i + j) % 3];
            r[j] = nk_mf_rev(f, (i + j) % 3);
        }
        for (int j = 0; j < 3; ++j) {
            f->edge[j] = e[j];
            nk_mf_set_rev(f, j, r[j]);
        }
    }
    return k;
}

namespace {
// A side of the face being cut: its corner-to-corner direction bit, and for
// a split side its midpoint and its two halves in the face's direction.
struct Side {
    NK_MESHEDGE* edge;    // the edge the face names
    int rev;
    NK_MESHVERTEX* mid;   // split sides only
    NK_MESHEDGE* first;   // from the side's start corner to mid
    NK_MESHEDGE* second;  // from mid to its end corner
    NK_MESHEDGE* G;       // the new half, behind edge in the edge ring
};

Side side_of(NK_MESHFACE* f, int i, bool split)
{
    Side s = {};
    s.edge = f->edge[i];
    s.rev = nk_mf_rev(f, i);
    if (split) {
        s.mid = s.edge->vertex[0];
        s.G = s.edge->prev;
        s.first = s.rev ? s.edge : s.G;
        s.second = s.rev ? s.G : s.edge;
    }
    return s;
}

// The new faces and inner edges of one retriangulation, made before any is
// linked.
struct Parts {
    NK_MESHFACE* face[3] = {};
    NK_MESHEDGE* inner[3] = {};
    NK_MESHVERTEX* from[3] = {};
    NK_MESHVERTEX* to[3] = {};
    int nf = 0, ne = 0;
};

void drop(Parts& p)
{
    for (int i = 0; i < 3; ++i) {
        if (p.inner[i])
            nk_mem_free((void**)&p.inner[i]->face, 0);
        nk_free((void**)&p.inner[i]);
        nk_free((void**)&p.face[i]);
    }
}

// Makes nf faces and the inner edges between the vertex pairs given, with
// room for their links; false (nothing changed) when memory runs out.
bool make(Parts& p, int nf, int ne, NK_MESHVERTEX* const* from, NK_MESHVERTEX* const* to)
{
    p.nf = nf;
    p.ne = ne;
    bool ok = true;
    for (int i = 0; i < nf && ok; ++i)
        ok = (p.face[i] = (NK_MESHFACE*)nk_new(NK_MESHFACE_ID)) != nullptr;
    for (int i = 0; i < ne && ok; ++i) {
        p.from[i] = from[i];
        p.to[i] = to[i];
        ok = (p.inner[i] = (NK_MESHEDGE*)nk_new(NK_MESHEDGE_ID)) != nullptr;
        if (ok)
            p.inner[i]->face = (NK_MESHFACE**)nk_mesh_arr_new(2, 2, &ok);
    }
    // Room in the vertices' arrays for every inner edge that will end there.
    for (int i = 0; i < ne && ok; ++i)
        for (NK_MESHVERTEX* v : {from[i], to[i]}) {
            int extra = 0;
            for (int j = 0; j < i; ++j)
                extra += (from[j] == v) + (to[j] == v);
            extra += v == to[i] && v == from[i];
            ok = ok && nk_mesh_arr_grow((void***)&v->edge, v->edgecnt + extra, 8) == 0;
        }
    if (!ok)
        drop(p);
    return ok;
}

// Inner edge i: flagged, two faces, listed at both its vertices.
NK_MESHEDGE* inner(Parts& p, int i, NK_MESHFACE* f0, NK_MESHFACE* f1)
{
    NK_MESHEDGE* e = p.inner[i];
    e->vertex[0] = p.from[i];
    e->vertex[1] = p.to[i];
    e->flag = 1;
    e->facecnt = 2;
    e->face[0] = f0;
    e->face[1] = f1;
    p.from[i]->edge[p.from[i]->edgecnt++] = e;
    p.to[i]->edge[p.to[i]->edgecnt++] = e;
    return e;
}

void set_face(NK_MESHFACE* f, NK_MESHEDGE* e0, int r0, NK_MESHEDGE* e1, int r1, NK_MESHEDGE* e2,
              int r2)
{
    f->edge[0] = e0;
    f->edge[1] = e1;
    f->edge[2] = e2;
    nk_mf_set_rev(f, 0, r0);
    nk_mf_set_rev(f, 1, r1);
    nk_mf_set_rev(f, 2, r2);
}

// An edge passes from f to g; -1 when it did not list f.
int pass(NK_MESHEDGE* e, NK_MESHFACE* f, NK_MESHFACE* g)
{
    return nk_me_replace_face(e, f, g);
}
}  // namespace

static int nk_mf_split1(NK_MESHFACE* f)
{
    const Side s0 = side_of(f, 0, true);
    const Side s1 = side_of(f, 1, false), s2 = side_of(f, 2, false);
    NK_MESHVERTEX* C = nk_mf_start(f, 2);
    NK_MESHVERTEX* from[1] = {s0.mid};
    NK_MESHVERTEX* to[1] = {C};
    Parts p;
    if (!C || !make(p, 1, 1, from, to))
        return -1;
    NK_MESHFACE* q = p.face[0];
    NK_MESHEDGE* I = inner(p, 0, q, f);
    link_before(I, s0.G);
    set_face(q, s0.first, s0.rev, I, 0, s2.edge, s2.rev);
    link_before(q, f);
    set_face(f, s0.second, s0.rev, s1.edge, s1.rev, I, 1);
    int rc = pass(s0.first, f, q);
    rc |= pass(s2.edge, f, q);
    return rc ? -1 : 1;
}

static int nk_mf_split2(NK_MESHFACE* f)
{
    const Side s0 = side_of(f, 0, true), s1 = side_of(f, 1, true);
    const Side s2 = side_of(f, 2, false);
    // Side 0 now starts at M0: A is where its first half starts.
    NK_MESHVERTEX* A = s0.first ? s0.first->vertex[s0.rev] : nullptr;
    NK_MESHVERTEX* C = nk_mf_start(f, 2);
    if (!A || !C)
        return -1;
    // The quadrilateral A, M0, M1, C is cut along its shorter diagonal.
    const bool at_c = dist2(A->coord, s1.mid->coord) >= dist2(C->coord, s0.mid->coord);
    NK_MESHVERTEX* from[2] = {s0.mid, at_c ? s0.mid : s1.mid};
    NK_MESHVERTEX* to[2] = {s1.mid, at_c ? C : A};
    Parts p;
    if (!make(p, 2, 2, from, to))
        return -1;
    NK_MESHFACE* q = p.face[0];
    NK_MESHFACE* r = p.face[1];
    NK_MESHEDGE* I = inner(p, 0, f, at_c ? r : q);
    NK_MESHEDGE* D = inner(p, 1, q, r);
    link_before(I, s0.G);
    link_before(D, s0.G);
    if (at_c) {
        set_face(q, s0.first, s0.rev, D, 0, s2.edge, s2.rev);
        set_face(r, I, 0, s1.second, s1.rev, D, 1);
    } else {
        set_face(q, I, 0, D, 0, s0.first, s0.rev);
        set_face(r, D, 1, s1.second, s1.rev, s2.edge, s2.rev);
    }
    link_before(q, f);
    link_before(r, f);
    set_face(f, s0.second, s0.rev, s1.first, s1.rev, I, 1);
    int rc = pass(s0.first, f, q);
    rc |= pass(s1.second, f, r);
    rc |= pass(s2.edge, f, at_c ? q : r);
    return rc ? -2 : 2;
}

static int nk_mf_split3(NK_MESHFACE* f)
{
    const Side s0 = side_of(f, 0, true), s1 = side_of(f, 1, true), s2 = side_of(f, 2, true);
    NK_MESHVERTEX* from[3] = {s0.mid, s1.mid, s2.mid};
    NK_MESHVERTEX* to[3] = {s1.mid, s2.mid, s0.mid};
    Parts p;
    if (!make(p, 3, 3, from, to))
        return -3;
    NK_MESHFACE* q = p.face[0];
    NK_MESHFACE* r = p.face[1];
    NK_MESHFACE* s = p.face[2];
    NK_MESHEDGE* I01 = inner(p, 0, f, s);
    NK_MESHEDGE* I12 = inner(p, 1, r, s);
    NK_MESHEDGE* I20 = inner(p, 2, q, s);
    link_before(I01, s0.G);
    link_before(I20, s0.G);
    link_before(I12, s0.G);
    set_face(q, s2.second, s2.rev, s0.first, s0.rev, I20, 1);
    set_face(r, s1.second, s1.rev, s2.first, s2.rev, I12, 1);
    set_face(s, I01, 0, I12, 0, I20, 0);
    link_before(q, f);
    link_before(r, f);
    link_before(s, f);
    set_face(f, s0.second, s0.rev, s1.first, s1.rev, I01, 1);
    int rc = pass(s1.second, f, r);
    rc |= pass(s2.first, f, r);
    rc |= pass(s2.second, f, q);
    rc |= pass(s0.first, f, q);
    return rc ? -3 : 3;
}

int nk_mf_retriangulate(NK_MESHFACE* f)
{
    const int k = nk_mf_rotate_split(f);
    switch (k) {
    case 1:
        return nk_mf_split1(f);
    case 2:
        return nk_mf_split2(f);
    case 3:
        return nk_mf_split3(f);
    default:
        return k;
    }
}

// The levels from level on, each walking the nedges edges and nfaces faces
// counted at its start.
static int nk_refine_level(NK_MESH* mesh, int level, int depth, int maxfaces, int nedges,
                           int nfaces)
{
    for (;; ++level) {
        if (level > depth || (maxfaces > 0 && nfaces >= maxfaces) || nk_tick(tick_owner) == 0)
            return 1;
        int splits = 0;
        NK_MESHEDGE* e = mesh->me0;
        for (int i = 0; i < nedges && e; ++i) {
            NK_MESHEDGE* next = e->next;
            if (e->flag && nk_me_split(e) > 0 && ++splits % 256 == 0 &&
                nk_tick(tick_owner) == 0) {
                // Faces are half cut: nothing of the mesh can be kept.
                nk_mesh_empty(mesh);
                return -1;
            }
            e = next;
        }
        if (splits == 0)
            return 0;
        nedges += splits;
        NK_MESHFACE* f = mesh->mf0;
        for (int i = 0, n = nfaces; i < n && f; ++i) {
            NK_MESHFACE* next = f->next;
            const int k = nk_mf_retriangulate(f);
            if (k < 0)
                return -1;
            nedges += k;
            nfaces += k;
            f = next;
        }
    }
}

int nk_refine_mesh(NK_MESH* mesh, double A, double B, double C, int depth, int maxfaces)
{
    if (!mesh || !mesh->me0)
        return 0;
    // A limit that is not greater than 0 (NaN included) is off.
    lim = Limits{};
    lim.a = A > 0;
    lim.b = B > 0;
    lim.c = C > 0;
    lim.A2 = A * A;
    lim.B2 = B * B;
    lim.C2 = C * C;
    if (!lim.a && !lim.b && !lim.c)
        return 0;
    if (depth < 1) {
        depth = 8;
        if (lim.c) {
            NK_MMBOX* box = nk_ob_box(mesh);
            if (!box) {
                depth = 10;
            } else {
                const double d = std::floor(std::sqrt(dist2(box->min, box->max)) / C) + 1;
                depth = d >= 10 ? 10 : d <= 8 ? 8 : (int)d;
                nk_box_invalidate(box);
            }
        }
    }
    int nedges = 0;
    for (NK_MESHEDGE* e = mesh->me0; e;) {
        e->flag = 1;
        ++nedges;
        e = e->next;
        if (e == mesh->me0)
            break;
    }
    const int nfaces = nk_mesh_count(mesh, 2);
    nk_tick_begin(tick_owner, depth);
    const int r = nk_refine_level(mesh, 1, depth, maxfaces, nedges, nfaces);
    nk_tick_end(tick_owner);
    if (mesh->box)
        nk_box_invalidate(mesh->box);
    return r;
}
