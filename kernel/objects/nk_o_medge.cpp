// nk_o_medge: the class NK_MESHEDGE, the straight segment between two mesh
// vertices with the faces that use it and optional end tangents, and the
// search for the point halfway along the geometry under it.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_mesh_int.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/objects/nk_te_misc.h"

// Represents one mesh edge and its ties to the mesh: the edge points to its two vertices and its
// faces, and these point back, so code that links or frees an edge has to keep both sides in step.
// End positions are read from the vertices through nk_me_pts; the edge stores only optional
// tangents and flags. The curve callbacks treat it as a line over the parameters 0 to 1. nk_me_new
// builds and links an edge, and nk_me_midpt uses the geometry recorded at the vertices to find a
// halfway point on a curve, a surface or the chord.
static const char* const check_msgs[] = {
    "0: 19 (number of valid NK_MESHEDGE nk_check() messages)",
    "1: The NK_MESHEDGE class record has been corrupted.",
    "2: ->vertex[0] is NULL",
    "3: ->vertex[0] is not a mesh vertex object",
    "4: ->vertex[0]->edge is a NULL array",
    "5: ->vertex[0]->edgecount < 1",
    "6: ->vertex[0]->edge[] does not reference edge",
    "7: ->vertex[1] is NULL",
    "8: ->vertex[1] is not a mesh vertex object",
    "9: ->vertex[1]->edge is a NULL array",
    "10: ->vertex[1]->edgecount < 1",
    "11: ->vertex[1]->edge[] does not reference edge",
    "12: ->facecnt is negative",
    "13: ->facecnt is zero and ->face is not NULL",
    "14: ->facecnt is positive and ->face is not an array of faces",
    "15: ->face[] is not an array of mesh faces",
    "16: none of ->face[]->edge[0..2] equals edge",
    "17: ->nk_end0 has illegal value",
    "18: ->at_end1 has illegal value",
    "19: ->face[] contains duplicates",
};
static const char* const compare_msgs[] = {
    "0: 12 (number of valid NK_MESHEDGE nk_compare() messages)",
    "1: ->vertex[0]'s differ",
    "2: ->vertex[1]'s differ",
    "3: ->facecnt's differ",
    "4: ->label's differ",
    "5: ->radial's differ",
    "6: ->at_end0's differ",
    "7: ->at_end1's differ",
    "8: ->on_tedge's differ",
    "9: ->tangent0's differ",
    "10: ->tangent1's differ",
    "11: ->tangent0 = 1 and ->tangent[0][...]'s differ",
    "12: ->tangent1 = 1 and ->tangent[1][...]'s differ",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

static int check(void* ob)
{
    NK_MESHEDGE* e = (NK_MESHEDGE*)ob;
    if (nk_check_class_rec(e->rec, NK_POB1_ID, "NK_MESHEDGE", sizeof(NK_MESHEDGE)))
        return 1;
    for (int k = 0; k < 2; ++k) {
        NK_MESHVERTEX* v = e->vertex[k];
        // Each vertex has five codes in a row: base is 2 for vertex[0] and 7 for vertex[1], so a
        // missing second vertex gives 7 and one that does not list this edge gives 11.
        const int base = 2 + 5 * k;
        if (!v)
            return base;
        if (!nk_is_a(nk_ob_rec(v), NK_MESHVERTEX_ID))
            return base + 1;
        if (!v->edge)
            return base + 2;
        if (v->edgecnt < 1)
            return base + 3;
        bool listed = false;
        for (int i = 0; i < (int)v->edgecnt; ++i)
            listed = listed || v->edge[i] == e;
        if (!listed)
            return base + 4;
    }
    const int n = e->facecnt;
    if (n == 0 && e->face)
        return 13;
    if (n > 0 && !e->face)
        return 14;
    for (int i = n - 1; i >= 0; --i) {
        NK_MESHFACE* f = e->face[i];
        if (!f || !nk_is_a(nk_ob_rec(f), NK_MESHFACE_ID))
            return 15;
        if (f->edge[0] != e && f->edge[1] != e && f->edge[2] != e)
            return 16;
        for (int j = 0; j < n; ++j)
            if (j != i && e->face[j] == f)
                return 19;
    }
    // 0 means no end, 1 the start and 2 the end of a parameter range; 3 has no meaning.
    if (e->at_end0 == 3)
        return 17;
    if (e->at_end1 == 3)
        return 18;
    return 0;
}

// Faces are compared by number only, and flag is ignored.
static int compare(void* a, void* b)
{
    NK_MESHEDGE* p = (NK_MESHEDGE*)a;
    NK_MESHEDGE* q = (NK_MESHEDGE*)b;
    if (nk_compare(p->vertex[0], q->vertex[0]) != 0)
        return 1;
    if (nk_compare(p->vertex[1], q->vertex[1]) != 0)
        return 2;
    if (p->facecnt != q->facecnt)
        return 3;
    if (p->label != q->label)
        return 4;
    if (p->radial != q->radial)
        return 5;
    if (p->at_end0 != q->at_end0)
        return 6;
    if (p->at_end1 != q->at_end1)
        return 7;
    if (p->on_tedge != q->on_tedge)
        return 8;
    if (p->tangent0 != q->tangent0)
        return 9;
    if (p->tangent1 != q->tangent1)
        return 10;
    if (p->tangent0 && !nk_q_pt_eq(p->tangent[0], q->tangent[0], 3))
        return 11;
    if (p->tangent1 && !nk_q_pt_eq(p->tangent[1], q->tangent[1], 3))
        return 12;
    return 0;
}

static void* new_ob()
{
    NK_MESHEDGE* e = (NK_MESHEDGE*)nk_mem_alloc(sizeof(NK_MESHEDGE));
    if (!e)
        return nullptr;
    *e = NK_MESHEDGE{};
    e->rec = NK_MESHEDGE_ID;
    // An edge on its own is a ring of one, so free_ob can unlink it without a special case.
    e->next = e->prev = e;
    return e;
}

// Copies the edge's own data but leaves the vertices null and puts no faces in the new array,
// since the source's pointers belong to the source's mesh. The caller has to connect the copy
// before check accepts it.
static void* copy(void* ob)
{
    NK_MESHEDGE* e = (NK_MESHEDGE*)ob;
    NK_MESHEDGE* c = (NK_MESHEDGE*)nk_new(NK_MESHEDGE_ID);
    if (!c)
        return nullptr;
    bool ok = true;
    c->face = (NK_MESHFACE**)nk_mesh_arr_new(e->facecnt, 2, &ok);
    if (!ok) {
        nk_free((void**)&c);
        return nullptr;
    }
    c->label = e->label;
    // Set only once the array exists, since free_ob walks it by this count.
    c->facecnt = e->facecnt;
    c->radial = e->radial;
    c->on_tedge = e->on_tedge;
    c->at_end0 = e->at_end0;
    c->at_end1 = e->at_end1;
    c->flag = e->flag;
    c->tangent0 = e->tangent0;
    c->tangent1 = e->tangent1;
    nk_v_copy(e->tangent[0], c->tangent[0], 3);
    nk_v_copy(e->tangent[1], c->tangent[1], 3);
    return c;
}

// Frees the faces that use the edge along with it, but not the vertices, which only lose their
// reference to it.
static int free_ob(void** pob)
{
    NK_MESHEDGE* e = (NK_MESHEDGE*)*pob;
    int rc = 0;
    for (int i = (int)e->facecnt - 1; e->face && i >= 0; --i) {
        NK_MESHFACE* f = e->face[i];
        if (!f) {
            rc = -1;
            continue;
        }
        // A face listed twice would be freed twice, so its earlier slots are cleared first. Those
        // empty slots then make the result -1.
        for (int j = 0; j < i; ++j)
            if (e->face[j] == f)
                e->face[j] = nullptr;
        e->face[i] = nullptr;
        // Done before the face is freed, so that it no longer refers to an edge about to go.
        for (int k = 0; k < 3; ++k)
            if (f->edge[k] == e)
                f->edge[k] = nullptr;
        nk_free((void**)&f);
    }
    nk_mem_free((void**)&e->face, 0);
    if (e->prev)
        e->prev->next = e->next;
    if (e->next)
        e->next->prev = e->prev;
    for (int k = 0; k < 2; ++k) {
        NK_MESHVERTEX* v = e->vertex[k];
        if (v && (k == 0 || v != e->vertex[0]))
            v->edgecnt = (uint32_t)nk_mesh_arr_remove((void***)&v->edge, v->edgecnt, e, 8);
    }
    e->rec = 0;
    nk_mem_free(pob, 0);
    return rc;
}

static int print(void* ob, int level)
{
    NK_MESHEDGE* e = (NK_MESHEDGE*)ob;
    if (level == 0)
        return 0;
    nk_printf("edge label: %6d  pointer: %X%s", e->label, nk_hex(e), e->flag ? " FLAG=1\n" : "\n");
    for (int k = 0; k < 2; ++k) {
        if (k == 1)
            nk_printf("  to");
        NK_MESHVERTEX* v = e->vertex[k];
        if (!v)
            nk_printf("  NULL vertex!");
        else if (v->label)
            nk_printf("  v%u", v->label);
        else
            nk_printf("  v(X%X)", nk_hex(v));
    }
    nk_printf("\n");
    if (e->on_tedge)
        nk_printf("  on_tedge is TRUE\n");
    const unsigned ends[2] = {e->at_end0, e->at_end1};
    static const char* const what[4] = {"", "(start of one parameter object)\n",
                                        "(end of one parameter object)\n", "(ILLEGAL VALUE!)\n"};
    for (int k = 0; k < 2; ++k)
        if (ends[k])
            nk_printf("  at_end%d = %d: %s", k, (int)ends[k], what[ends[k]]);
    if (e->tangent0 || e->tangent1) {
        if (e->tangent0)
            nk_printf("  tangent0: %g %g %g", e->tangent[0][0], e->tangent[0][1], e->tangent[0][2]);
        if (e->tangent1)
            nk_printf("  tangent1: %g %g %g", e->tangent[1][0], e->tangent[1][1], e->tangent[1][2]);
        nk_printf("\n");
    }
    nk_printf("  %d faces in edge's ->face[] array.\n", (int)e->facecnt);
    if (e->facecnt == 0)
        return 0;
    nk_printf(e->radial ? "    (radially ordered) {" : "    {");
    for (int i = 0; e->face && i < (int)e->facecnt; ++i) {
        NK_MESHFACE* f = e->face[i];
        if (!f)
            continue;
        // By nk_mf_rev, '-' marks a face that uses the edge reversed and '+' one that uses it in
        // its own direction; '?' stays if none of the face's three slots holds the edge.
        char c = '?';
        for (int k = 0; k < 3; ++k)
            if (f->edge[k] == e) {
                c = nk_mf_rev(f, k) ? '-' : '+';
                break;
            }
        if (f->label)
            nk_printf(" %cf%d", c, f->label);
        else
            nk_printf(" %cf(X%X)", c, nk_hex(f));
    }
    nk_printf(" }\n");
    return 0;
}

// The stream holds the label, then for each end a flag and, if it is 1, three doubles: 12 bytes
// without tangents, 36 with one and 60 with both. Vertices, faces, at_end and on_tedge values are
// not stored, so the caller has to connect and complete the edge.
static int read(void* stream, void* ob)
{
    NK_MESHEDGE* e = (NK_MESHEDGE*)ob;
    int32_t label = 0;
    if (nk_io_get_i32(stream, &label) != 0)
        return -1;
    e->label = label;
    for (int k = 0; k < 2; ++k) {
        int32_t bit = 0;
        if (nk_io_get_i32(stream, &bit) != 0 || (bit != 0 && bit != 1))
            return -1;
        if (bit == 1)
            for (double& x : e->tangent[k])
                if (nk_io_get_f64(stream, &x) != 0)
                    return -1;
        if (k == 0)
            e->tangent0 = (uint32_t)bit;
        else
            e->tangent1 = (uint32_t)bit;
    }
    return 0;
}

// Must keep the order and sizes that read expects; the flags go out as 4-byte integers.
static int write(void* ob, void* stream)
{
    NK_MESHEDGE* e = (NK_MESHEDGE*)ob;
    if (nk_io_put_i32(stream, e->label) != 0)
        return -1;
    const int bits[2] = {(int)e->tangent0, (int)e->tangent1};
    for (int k = 0; k < 2; ++k) {
        if (nk_io_put_i32(stream, bits[k]) != 0)
            return -1;
        if (bits[k])
            for (double x : e->tangent[k])
                if (nk_io_put_f64(stream, x) != 0)
                    return -1;
    }
    return 0;
}

static void* next(void* ob) { return ((NK_MESHEDGE*)ob)->next; }
static void* prev(void* ob) { return ((NK_MESHEDGE*)ob)->prev; }

static void* child(void* ob, int i)
{
    NK_MESHEDGE* e = (NK_MESHEDGE*)ob;
    const int n = e->facecnt;
    if (n == 0 || !e->face)
        return nullptr;
    // C++ remainders keep the sign of i, so n is added before the second one: with 3 faces, -1
    // gives 2 and 4 gives 1. n has to be signed for this.
    return e->face[((i % n) + n) % n];
}

static int count(void* ob) { return ((NK_MESHEDGE*)ob)->facecnt; }

static int nbytes(void* ob)
{
    return (int)sizeof(NK_MESHEDGE) + (int)sizeof(NK_MESHFACE*) * (int)((NK_MESHEDGE*)ob)->facecnt;
}

// Hands the edge to nk_bez_out as a cubic if both tangents are set, otherwise as a line; a single
// tangent is not used.
static int app_hook(void* ob)
{
    NK_MESHEDGE* e = (NK_MESHEDGE*)ob;
    double P0[3], P1[3];
    if (nk_me_pts(e, P0, P1) != 0)
        return -1;
    double pts[16];
    // Points lie four doubles apart, the fourth being the weight 1.
    auto put = [&](int i, const double* P) {
        nk_v_copy(P, pts + 4 * i, 3);
        pts[4 * i + 3] = 1.0;
    };
    if (e->tangent0 && e->tangent1) {
        double Q[3];
        put(0, P0);
        nk_v_add_sc(P0, 1.0 / 3.0, e->tangent[0], Q, 3);
        put(1, Q);
        // tangent[1] points from the end back into the edge, so it is added as well: P1 = (3, 0,
        // 0) and a tangent of (-3, 0, 0) give the control point (2, 0, 0).
        nk_v_add_sc(P1, 1.0 / 3.0, e->tangent[1], Q, 3);
        put(2, Q);
        put(3, P1);
        nk_bez_out(4, pts);
    } else {
        put(0, P0);
        put(1, P1);
        nk_bez_out(2, pts);
    }
    return 0;
}

// No box is kept, because the vertices can move without the edge being told; box_pts works out the
// extent on request.
static NK_MMBOX* box(void*) { return nullptr; }
static int rebox(void*) { return 0; }

static int box_pts(void* ob, double* min, double* max)
{
    double P0[3], P1[3];
    if (nk_me_pts((NK_MESHEDGE*)ob, P0, P1) != 0)
        return -1;
    for (int i = 0; i < 3; ++i) {
        if (min)
            min[i] = P0[i] < P1[i] ? P0[i] : P1[i];
        if (max)
            max[i] = P0[i] > P1[i] ? P0[i] : P1[i];
    }
    return 0;
}

static int set_box(void*, const double*, const double*) { return -1; }
static int dim(void*) { return 3; }
// The end points belong to the vertices. Moving them through each edge would move a shared vertex
// several times.
static int mirror(void*, const double*, const double*) { return 0; }
static int scale(void*, const double*, double) { return 0; }
static int xform(void*, double**) { return 0; }
static int translate(void*, const double*) { return 0; }

// The parameter of the chord point nearest P, clamped to [0, 1]; 0 for a
// chord of zero length.
static double chord_param(NK_MESHEDGE* e, const double* P)
{
    double P0[3], P1[3], D[3];
    if (nk_me_pts(e, P0, P1) != 0)
        return 0.0;
    nk_v_sub(P1, P0, D, 3);
    const double L2 = nk_v_dot(D, D, 3);
    if (L2 == 0.0)
        return 0.0;
    // From (0, 0, 0) to (4, 0, 0), P = (1, 5, 0) gives 4 / 16 = 0.25, and P = (6, 0, 0) gives 24 /
    // 16 = 1.5, which is clamped to 1.
    const double t = nk_v_difdot(P, P0, D, 3) / L2;
    return t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
}

static int nearest(void* ob, const double* P, double* t)
{
    const double s = chord_param((NK_MESHEDGE*)ob, P);
    if (t)
        *t = s;
    return 0;
}

static int domain(void*, double* dom)
{
    dom[0] = 0.0;
    dom[1] = 1.0;
    return 0;
}

// Returns 0 if P lies within tol of the edge, else 1; t is set in both cases. As the parameter is
// clamped, a point beyond an end is measured to that end.
static int on_ob(void* ob, const double* P, double tol, double* t)
{
    NK_MESHEDGE* e = (NK_MESHEDGE*)ob;
    const double s = chord_param(e, P);
    if (t)
        *t = s;
    double P0[3], P1[3], Q[3];
    if (nk_me_pts(e, P0, P1) != 0)
        return 1;
    for (int i = 0; i < 3; ++i)
        Q[i] = (1.0 - s) * P0[i] + s * P1[i];
    return nk_q_pt_eq_eps2(P, Q, tol * tol, 3) ? 0 : 1;
}

static int classify(void*, double t)
{
    const double tol = nk_tol.knot;
    if (!(t >= -tol && t <= 1.0 + tol))  // NaN included
        return 0;
    if (t < 0.0 || t > 1.0)
        return 3;
    if (t <= tol || t >= 1.0 - tol)
        return 2;
    return 1;
}

// D[0] receives the point and D[1] to D[nd] the derivatives; null entries are skipped. t is not
// clamped, so values outside 0 to 1 give points on the extended line.
static int eval(double t, void* ob, int, int nd, double** D)
{
    double P0[3], P1[3];
    if (nk_me_pts((NK_MESHEDGE*)ob, P0, P1) != 0)
        return -1;
    if (D[0])
        for (int i = 0; i < 3; ++i)
            D[0][i] = (1.0 - t) * P0[i] + t * P1[i];
    if (nd >= 1 && D[1])
        nk_v_sub(P1, P0, D[1], 3);
    for (int k = 2; k <= nd; ++k)
        if (D[k])
            D[k][0] = D[k][1] = D[k][2] = 0.0;
    return 0;
}

static int nspans(void*) { return 1; }

static int spans(void*, double* t)
{
    t[0] = 0.0;
    t[1] = 1.0;
    return 0;
}

static void* split1(void*, double) { return nullptr; }

// ---- helpers ---------------------------------------------------------------

NK_MESHEDGE* nk_me_new(NK_MESHVERTEX* from, NK_MESHVERTEX* to)
{
    // Both may be the same vertex. An existing edge between the two is not looked for; nk_me_find
    // does that.
    if (!from || !to)
        return nullptr;
    // Make room in both arrays before linking anything, so that running out
    // of memory leaves the vertices as they were.
    const int need_from = from == to ? 2 : 1;
    if (nk_mesh_arr_grow((void***)&from->edge, from->edgecnt, 8) != 0)
        return nullptr;
    // A closed edge takes two slots in the one array, so room is also needed one place further on.
    if (need_from == 2 && nk_mesh_arr_grow((void***)&from->edge, from->edgecnt + 1, 8) != 0)
        return nullptr;
    if (from != to && nk_mesh_arr_grow((void***)&to->edge, to->edgecnt, 8) != 0)
        return nullptr;
    NK_MESHEDGE* e = (NK_MESHEDGE*)nk_new(NK_MESHEDGE_ID);
    if (!e)
        return nullptr;
    // The new edge has no faces and is a ring of one; joining it to other edges is left to the
    // caller.
    e->vertex[0] = from;
    e->vertex[1] = to;
    from->edge[from->edgecnt++] = e;
    to->edge[to->edgecnt++] = e;
    return e;
}

// Direction does not matter. The search runs backwards, so of several edges between the two
// vertices the one listed last is returned.
NK_MESHEDGE* nk_me_find(NK_MESHVERTEX* va, NK_MESHVERTEX* vb)
{
    if (!va || !va->edge)
        return nullptr;
    for (int i = (int)va->edgecnt - 1; i >= 0; --i) {
        NK_MESHEDGE* e = va->edge[i];
        if (e && ((e->vertex[0] == va && e->vertex[1] == vb) ||
                  (e->vertex[0] == vb && e->vertex[1] == va)))
            return e;
    }
    return nullptr;
}

// Either output may be null. If a vertex is missing, neither is written, which nk_me_tangents
// relies on.
int nk_me_pts(NK_MESHEDGE* e, double* P0, double* P1)
{
    if (!e || !e->vertex[0] || !e->vertex[1])
        return -1;
    if (P0)
        nk_v_copy(e->vertex[0]->coord, P0, 3);
    if (P1)
        nk_v_copy(e->vertex[1]->coord, P1, 3);
    return 0;
}

int nk_me_verts(NK_MESHEDGE* e, NK_MESHVERTEX** start, NK_MESHVERTEX** end)
{
    if (!e || (start && !e->vertex[0]) || (end && !e->vertex[1]))
        return -1;
    if (start)
        *start = e->vertex[0];
    if (end)
        *end = e->vertex[1];
    return 0;
}

int nk_me_obs(NK_MESHEDGE* e, void** ob0, double* par0, void** ob1, double* par1)
{
    if (!e)
        return -1;
    if (nk_mv_get_ob(e->vertex[0], ob0, par0) != 0 || nk_mv_get_ob(e->vertex[1], ob1, par1) != 0)
        return -1;
    return 0;
}

// At a pole a whole side of the surface meets in one point, so the parameter along that side is
// arbitrary and is taken from the neighbour. With s = 1, par (0, 0) and src (1, 0.5) give (1, 0),
// and the midpoint becomes (1, 0.25) instead of (0.5, 0.25). Values of s outside 1 to 4 change
// nothing.
void nk_pole_param(int s, double* par, const double* src)
{
    if (s == 1 || s == 3)
        par[0] = src[0];
    else if (s == 2 || s == 4)
        par[1] = src[1];
}

int nk_me_tangents(NK_MESHEDGE* e, double* T0, double* T1)
{
    if (!e)
        return -1;
    // The zeros remain if a vertex is missing, and the chord tangents are then zero.
    double P0[3] = {}, P1[3] = {};
    nk_me_pts(e, P0, P1);
    for (int i = 0; i < 3; ++i) {
        // Without a stored tangent a third of the chord is used, pointing inwards from both ends:
        // from (0, 0, 0) to (3, 0, 0), T0 is (1, 0, 0) and T1 is (-1, 0, 0).
        if (T0)
            T0[i] = e->tangent0 ? e->tangent[0][i] : (P1[i] - P0[i]) / 3.0;
        if (T1)
            T1[i] = e->tangent1 ? e->tangent[1][i] : (P0[i] - P1[i]) / 3.0;
    }
    return 0;
}

int nk_me_replace_face(NK_MESHEDGE* e, NK_MESHFACE* f, NK_MESHFACE* g)
{
    // Changes only the last slot holding f. The edge slots of both faces are left to the caller;
    // check gives 16 if g does not name this edge.
    for (int i = (int)e->facecnt - 1; e->face && i >= 0; --i)
        if (e->face[i] == f) {
            e->face[i] = g;
            return 0;
        }
    return -1;
}

int nk_te_pedge_uv(NK_TEDGE* te, double tp, double* uv)
{
    NK_CURVE* pe = nk_te_pedge(te);
    double P[NK_MAX_DIM] = {};
    if (!pe || nk_dim(pe) < 2 || nk_dim(pe) > NK_MAX_DIM || nk_eval1_0(tp, pe, P) < 0)
        return -1;
    // tp came by value and uv is written last, so nk_me_midpt can pass uv[1] as tp and have it
    // overwritten.
    uv[0] = P[0];
    uv[1] = P[1];
    return 0;
}

static int eval_srf_mid(void* srf, const double* p0, const double* p1, double* M, double* par)
{
    par[0] = 0.5 * (p0[0] + p1[0]);
    par[1] = 0.5 * (p0[1] + p1[1]);
    // Starts at zero, so a surface of fewer than three dimensions leaves zeros in the other
    // coordinates of M.
    double P[NK_MAX_DIM] = {};
    if (nk_dim(srf) < 1 || nk_dim(srf) > NK_MAX_DIM || nk_eval2_0(par[0], par[1], srf, P) < 0)
        return -1;
    nk_v_copy(P, M, 3);
    return 0;
}

// Returns 0 for the chord's midpoint, 1 for a point on a curve with its parameter in par[0], 2 for
// a surface point with both parameters in par, and -1 on failure. Without ob, or if a vertex has
// type 0, the chord is used. A given par needs room for two values.
int nk_me_midpt(NK_MESHEDGE* e, double* M, void** ob, double* par)
{
    NK_MESHVERTEX *V0, *V1;
    if (nk_me_verts(e, &V0, &V1) != 0)
        return -1;
    if (ob)
        *ob = nullptr;
    double scratch[2];
    if (!par)
        par = scratch;
    if (ob && V0->type != 0 && V1->type != 0) {
        void *ob0, *ob1;
        double p0[2], p1[2];
        if (nk_me_obs(e, &ob0, p0, &ob1, p1) != 0)
            return -1;
        int k0 = V0->type, k1 = V1->type;
        // One vertex lies on a curve and the other on a surface. If the curve is a trim of that
        // same face, its parameter is turned into surface parameters and both vertices count as
        // surface points; other pairs fail.
        if (k0 != k1) {
            if (nk_ob_rec(ob0) == NK_TEDGE_ID && (void*)nk_te_face((NK_TEDGE*)ob0) == ob1) {
                if (nk_te_pedge_uv((NK_TEDGE*)ob0, p0[1], p0) != 0)
                    return -1;
                nk_pole_param(V0->singular, p0, p1);
                ob0 = ob1;
                k0 = 2;
            } else if (nk_ob_rec(ob1) == NK_TEDGE_ID && (void*)nk_te_face((NK_TEDGE*)ob1) == ob0) {
                if (nk_te_pedge_uv((NK_TEDGE*)ob1, p1[1], p1) != 0)
                    return -1;
                nk_pole_param(V1->singular, p1, p0);
                ob1 = ob0;
                k1 = 2;
            }
            if (k0 != k1)
                return -1;
        }
        if (k0 == 1) {
            const bool te0 = nk_ob_rec(ob0) == NK_TEDGE_ID;
            // Both vertices may lie on the same trim while the edge cuts across the face; on_tedge
            // tells this from an edge that follows the trim.
            if (ob0 != ob1 || (te0 && !e->on_tedge)) {
                const bool te1 = nk_ob_rec(ob1) == NK_TEDGE_ID;
                if (!e->on_tedge && te0 && te1) {
                    NK_FACE* face = nk_te_face((NK_TEDGE*)ob0);
                    if (!face || face != nk_te_face((NK_TEDGE*)ob1))
                        return -1;
                    if (nk_te_pedge_uv((NK_TEDGE*)ob0, p0[1], p0) != 0 ||
                        nk_te_pedge_uv((NK_TEDGE*)ob1, p1[1], p1) != 0)
                        return -1;
                    nk_pole_param(V0->singular, p0, p1);
                    nk_pole_param(V1->singular, p1, p0);
                    if (eval_srf_mid(face, p0, p1, M, par) != 0)
                        return -1;
                    *ob = face;
                    return 2;
                }
                // The curves differ: a vertex with at_end set sits at an end of the other vertex's
                // curve, so that curve serves for both. With both set there is no telling which
                // curve to use.
                if (e->at_end0 && e->at_end1)
                    return -1;
                if (e->at_end0)
                    ob0 = ob1;
                else if (e->at_end1)
                    ob1 = ob0;
                else
                    return -1;
            }
            if (e->at_end0 || e->at_end1) {
                // The same end twice would leave no interval to halve.
                if (e->at_end0 && e->at_end0 == e->at_end1)
                    return -1;
                double dom[2];
                if (nk_domain(ob0, dom) != 0)
                    return -1;
                // The stored parameter may belong to another curve or to the other end of a closed
                // one. Over 0 to 4 with p0 = 3 and p1 = 0, at_end1 = 2 sets p1 to 4, and the
                // midpoint lies at 3.5 instead of 1.5.
                if (e->at_end0)
                    p0[0] = dom[e->at_end0 == 1 ? 0 : 1];
                if (e->at_end1)
                    p1[0] = dom[e->at_end1 == 1 ? 0 : 1];
            }
            par[0] = 0.5 * (p0[0] + p1[0]);
            double P[NK_MAX_DIM] = {};
            if (nk_dim(ob0) < 1 || nk_dim(ob0) > NK_MAX_DIM || nk_eval1_0(par[0], ob0, P) < 0)
                return -1;
            nk_v_copy(P, M, 3);
            *ob = ob0;
            return 1;
        }
        // Parameters of two different surfaces cannot be averaged.
        if (ob0 != ob1)
            return -1;
        // V0 is adjusted first, so if both vertices are poles, V1 takes its value from the
        // adjusted p0.
        nk_pole_param(V0->singular, p0, p1);
        nk_pole_param(V1->singular, p1, p0);
        if (eval_srf_mid(ob0, p0, p1, M, par) != 0)
            return -1;
        *ob = ob0;
        return 2;
    }
    nk_v_mid(V0->coord, V1->coord, M, 3);
    return 0;
}

static NK_CLASS_REC rec;

void nk_reg_meshedge(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_POB1_ID, .name = "NK_MESHEDGE", .size = sizeof(NK_MESHEDGE), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = next, .prev = prev, .child = child, .count = count, .nbytes = nbytes,
        .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate,
        .nearest = nearest, .domain = domain, .pdim = 1, .on_ob = on_ob, .classify = classify, .eval1 = eval,
        .nspans1 = nspans, .spans1 = spans, .split1 = split1};
    // Has to follow the assignment, which resets the fields it does not name.
    nk_ob_stub_fill(&rec);
    table[NK_MESHEDGE_ID] = &rec;
}
