// nk_o_mface: the class NK_MESHFACE, a flat triangle of three mesh edges,
// with its corners, labels and normals, its constructor and reversal, and
// its parameters and orientation on the surface under it.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_mesh_int.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_te_misc.h"

#include <cmath>

// Describes a triangle that stores no points of its own: its corners follow from three edges and a
// reverse bit for each, which says whether the face runs along that edge backwards. Corner Z is
// where edge[2] starts, X where edge[0] starts and Y where it ends, and evaluation, normals and
// labels build on that. A face and its edges point at each other, so construction enters the face
// in each edge's list and freeing takes it out. The last helpers look up the corners' parameters
// on the surface below and tell which way round the triangle lies there.
static const char* const check_msgs[] = {
    "0: 17 (number of valid NK_MESHFACE nk_check() messages)",
    "1: The NK_MESHFACE class record has been corrupted.",
    "2: ->edge[0] is NULL",
    "3: ->edge[0] is not a mesh edge object",
    "4: ->edge[0]->face is NULL",
    "5: ->edge[0]->face[] list does not contain face",
    "6: ->edge[1] is NULL",
    "7: ->edge[1] is not a mesh edge object",
    "8: ->edge[1]->face is NULL",
    "9: ->edge[1]->face[] list does not contain face",
    "10: ->edge[2] is NULL",
    "11: ->edge[2] is not a mesh edge object",
    "12: ->edge[2]->face is NULL",
    "13: ->edge[2]->face[] list does not contain face",
    "14: end of ->edge[0] != start of ->edge[1]",
    "15: end of ->edge[1] != start of ->edge[2]",
    "16: end of ->edge[2] != start of ->edge[0]",
    "17: ->edge[] contains duplicates",
};
// Indexed by the result of compare(); 2 to 4 are the reverse bits and 5 to 7 the edges, each group
// offset by the edge index.
static const char* const compare_msgs[] = {
    "0: 7 (number of valid NK_MESHFACE nk_compare() messages)",
    "1: different ->label",
    "2: different ->reverse0",
    "3: different ->reverse1",
    "4: different ->reverse2",
    "5: different ->edge[0]",
    "6: different ->edge[1]",
    "7: different ->edge[2]",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

static int check(void* ob)
{
    NK_MESHFACE* f = (NK_MESHFACE*)ob;
    if (nk_check_class_rec(f->rec, NK_POB2_ID, "NK_MESHFACE", sizeof(NK_MESHFACE)))
        return 1;
    for (int i = 0; i < 3; ++i) {
        NK_MESHEDGE* e = f->edge[i];
        if (!e)
            return 2 + 4 * i;
        if (!nk_is_a(nk_ob_rec(e), NK_MESHEDGE_ID))
            return 3 + 4 * i;
        if (!e->face)
            return 4 + 4 * i;
        bool listed = false;
        for (int k = 0; k < (int)e->facecnt; ++k)
            listed = listed || e->face[k] == f;
        if (!listed)
            return 5 + 4 * i;
    }
    // Needs the loop above to have passed, since it reads vertices through the edges. Vertices are
    // compared by pointer, so two separate vertices at one place don't close the triangle.
    for (int i = 0; i < 3; ++i)
        if (nk_mf_end(f, i) != nk_mf_start(f, (i + 1) % 3))
            return 14 + i;
    if (f->edge[0] == f->edge[1] || f->edge[1] == f->edge[2] || f->edge[0] == f->edge[2])
        return 17;
    return 0;
}

static int compare(void* a, void* b)
{
    NK_MESHFACE* p = (NK_MESHFACE*)a;
    NK_MESHFACE* q = (NK_MESHFACE*)b;
    if (p->label != q->label)
        return 1;
    // The cheap tests come first; comparing edges calls into the edge class.
    for (int i = 0; i < 3; ++i)
        if (nk_mf_rev(p, i) != nk_mf_rev(q, i))
            return 2 + i;
    for (int i = 0; i < 3; ++i)
        if (nk_compare(p->edge[i], q->edge[i]) != 0)
            return 5 + i;
    return 0;
}

static void* new_ob()
{
    NK_MESHFACE* f = (NK_MESHFACE*)nk_mem_alloc(sizeof(NK_MESHFACE));
    if (!f)
        return nullptr;
    *f = NK_MESHFACE{};
    f->rec = NK_MESHFACE_ID;
    // A new face is a ring of one, so its links are valid even before it joins a mesh.
    f->next = f->prev = f;
    return f;
}

static void* copy(void* ob)
{
    NK_MESHFACE* f = (NK_MESHFACE*)ob;
    NK_MESHFACE* c = (NK_MESHFACE*)nk_new(NK_MESHFACE_ID);
    if (!c)
        return nullptr;
    // Edges stay null, since an edge pointed at by the copy would not list it. Whoever copies a
    // face must set edge[] and enter the copy in the edges' lists.
    c->label = f->label;
    c->reverse0 = f->reverse0;
    c->reverse1 = f->reverse1;
    c->reverse2 = f->reverse2;
    c->flag = f->flag;
    return c;
}

static int free_ob(void** pob)
{
    NK_MESHFACE* f = (NK_MESHFACE*)*pob;
    // Closes the ring around the face. A face alone in its ring just writes to itself. A mesh that
    // has this face as its ring head is not told, so the head must be moved beforehand.
    if (f->prev)
        f->prev->next = f->next;
    if (f->next)
        f->next->prev = f->prev;
    for (int i = 0; i < 3; ++i) {
        NK_MESHEDGE* e = f->edge[i];
        // An edge that appears twice is handled once, because nk_mesh_arr_remove() takes out every
        // entry of the face in one call.
        bool seen = false;
        for (int k = 0; k < i; ++k)
            seen = seen || f->edge[k] == e;
        // The returned count has to be stored, as the removal may have freed the list. Shrink step
        // 0 avoids an allocation while freeing.
        if (e && !seen)
            e->facecnt = (uint32_t)nk_mesh_arr_remove((void***)&e->face, e->facecnt, f, 0);
    }
    f->rec = 0;
    nk_mem_free(pob, 0);
    return 0;
}

static int print(void* ob, int level)
{
    NK_MESHFACE* f = (NK_MESHFACE*)ob;
    if (level == 0)
        return 0;
    nk_printf("face label %6d:  pointer: %X%s", f->label, nk_hex(f), f->flag ? " FLAG=1\n" : "\n");
    nk_printf("  {");
    for (int i = 0; i < 3; ++i) {
        NK_MESHEDGE* e = f->edge[i];
        // A minus sign marks an edge that the face runs along backwards.
        const char c = nk_mf_rev(f, i) ? '-' : '+';
        if (!e)
            nk_printf("  NULL edge!");
        else if (e->label)
            nk_printf(" %ce%d", c, e->label);
        else
            nk_printf(" %ce(X%X)", c, nk_hex(e));
    }
    nk_printf(" }\n");
    return 0;
}

static int read(void* stream, void* ob)
{
    int32_t label = 0;
    // Only the label is stored. Edges, reverse bits and flag are not, so a face read back is not
    // connected to anything.
    if (nk_io_get_i32(stream, &label) != 0)
        return -1;
    ((NK_MESHFACE*)ob)->label = label;
    return 0;
}

static int write(void* ob, void* stream)
{
    return nk_io_put_i32(stream, ((NK_MESHFACE*)ob)->label);
}

static void* next(void* ob) { return ((NK_MESHFACE*)ob)->next; }
static void* prev(void* ob) { return ((NK_MESHFACE*)ob)->prev; }
static void* child(void*, int) { return nullptr; }
static int count(void*) { return 0; }
static int nbytes(void*) { return (int)sizeof(NK_MESHFACE); }

// A line of two points (x, y, z, 1) to the Bezier output.
static void whisker(const double* P, const double* N)
{
    // Two points of four numbers each, the fourth being the weight. With weight 1 the first three
    // are plain coordinates, and the line runs from P to P + N.
    double pts[8];
    nk_v_copy(P, pts, 3);
    pts[3] = 1.0;
    nk_v_add(P, N, pts + 4, 3);
    pts[7] = 1.0;
    nk_bez_out(2, pts);
}

static int app_hook(void* ob)
{
    NK_MESHFACE* f = (NK_MESHFACE*)ob;
    // Zeroed first because the results of the next two calls aren't tested; a failure then yields
    // zeros and not random numbers.
    double P[3][3] = {}, N[3][3] = {};
    nk_mf_pts(f, P[0], P[1], P[2]);
    nk_get_meshface_normal(f, N[0], N[1], N[2]);
    for (int i = 0; i < 3; ++i) {
        whisker(P[i], N[i]);
        nk_app_hook(f->edge[i]);
    }
    return 0;
}

// No box is stored with a face, so there is nothing to return or to invalidate; box_pts() computes
// the limits from the corners each time.
static NK_MMBOX* box(void*) { return nullptr; }
static int rebox(void*) { return 0; }

static int box_pts(void* ob, double* min, double* max)
{
    double P[3][3];
    if (nk_mf_pts((NK_MESHFACE*)ob, P[0], P[1], P[2]) != 0)
        return -1;
    for (int i = 0; i < 3; ++i) {
        if (min)
            min[i] = std::fmin(P[0][i], std::fmin(P[1][i], P[2][i]));
        if (max)
            max[i] = std::fmax(P[0][i], std::fmax(P[1][i], P[2][i]));
    }
    return 0;
}

static int set_box(void*, const double*, const double*) { return -1; }
static int dim(void*) { return 3; }
// The transforms report success without doing anything, since the corners are read from the
// vertices whenever they are needed. Moving the vertices moves the face.
static int mirror(void*, const double*, const double*) { return 0; }
static int scale(void*, const double*, double) { return 0; }
static int xform(void*, double**) { return 0; }
static int translate(void*, const double*) { return 0; }
static int nearest(void*, const double*, double*) { return -1; }

// Gives the unit square, lower corner first and then the upper. The triangle is just the half with
// u + v <= 1; classify() tells whether a point lies in it.
static int domain(void*, double* dom)
{
    dom[0] = dom[1] = 0.0;
    dom[2] = dom[3] = 1.0;
    return 0;
}

static int on_ob(void*, const double*, double, double*) { return -1; }

// Returns 1 inside, 2 on the border, 3 within tolerance but slightly outside, and 0 outside. (0.2,
// 0.3) leaves w = 0.5 and gives 1; (0.5, 0.5) leaves w = 0 and gives 2.
static int classify(void*, double u, double v)
{
    const double w = 1.0 - u - v;
    const double tol = nk_tol.knot;
    if (u > tol && v > tol && w > tol)
        return 1;
    for (double x : {u, v, w})
        if (!(x >= -tol && x <= 1.0 + tol))
            return 0;
    if (u < 0.0 || v < 0.0 || w < 0.0)
        return 3;
    return 2;
}

static int eval(double u, double v, void* ob, int, int nd, double** D)
{
    double Z[3], X[3], Y[3];
    if (nk_mf_pts((NK_MESHFACE*)ob, Z, X, Y) != 0)
        return -1;
    if (D[0])
        for (int i = 0; i < 3; ++i)
            D[0][i] = u * X[i] + v * Y[i] + (1.0 - u - v) * Z[i];
    if (nd >= 1) {
        // The triangle is flat, so the first derivatives are the same everywhere: X - Z along u
        // and Y - Z along v.
        if (D[1])
            nk_v_sub(X, Z, D[1], 3);
        if (D[2])
            nk_v_sub(Y, Z, D[2], 3);
    }
    // The number of entries in D for derivatives up to order nd: 3 for nd = 1 and 6 for nd = 2.
    // Entries from index 3 on are of second or higher order and are zero. Null entries are
    // skipped.
    const int all = (nd + 1) * (nd + 2) / 2;
    for (int k = 3; k < all; ++k)
        if (D[k])
            D[k][0] = D[k][1] = D[k][2] = 0.0;
    return 0;
}

static int nspans(void*, int* nu, int* nv)
{
    if (nu)
        *nu = 1;
    if (nv)
        *nv = 1;
    return 0;
}

static int spans(void*, double* U, double* V)
{
    for (double* T : {U, V})
        if (T) {
            T[0] = 0.0;
            T[1] = 1.0;
        }
    return 0;
}

// Returns a new straight curve, owned by the caller, along which one weight stays at t: u for dir
// 1, v for dir 2, and 1 - u - v otherwise.
static void* split2(void* ob, double t, int dir)
{
    // At t = 1 the line would shrink to a corner and its knots to 0 and 0, so 1 is excluded. A NaN
    // is refused as well.
    if (!(t >= 0.0 && t < 1.0))
        return nullptr;
    double uv[2][2];
    if (dir == 1) {
        uv[0][0] = t, uv[0][1] = 0.0, uv[1][0] = t, uv[1][1] = 1.0 - t;
    } else if (dir == 2) {
        uv[0][0] = 0.0, uv[0][1] = t, uv[1][0] = 1.0 - t, uv[1][1] = t;
    } else {
        // For t = 0.25 the ends are (0.75, 0) and (0, 0.75); at both of them 1 - u - v is 0.25.
        uv[0][0] = 1.0 - t, uv[0][1] = 0.0, uv[1][0] = 0.0, uv[1][1] = 1.0 - t;
    }
    NK_SPLINE* bs = nk_bs_bez_new(1, 0, 1, 3);
    if (!bs)
        return nullptr;
    *bs->node0->t = 0.0;
    *bs->noden->t = 1.0 - t;
    NK_NODE* nd = bs->node0;
    for (int k = 0; k < 2 && nd; ++k, nd = nd->next) {
        // Evaluates straight into the node's control point, so no copy is needed.
        double* D[1] = {nd->Pw};
        if (eval(uv[k][0], uv[k][1], ob, 1, 0, D) != 0) {
            nk_bs_bez_free(&bs);
            return nullptr;
        }
    }
    // The box depends on the control points, so it's set only after both are filled.
    nk_set_bs_box(bs);
    return bs;
}

// ---- helpers ---------------------------------------------------------------

int nk_mf_verts(NK_MESHFACE* f, NK_MESHVERTEX** z, NK_MESHVERTEX** x, NK_MESHVERTEX** y)
{
    // X and Y both come from edge[0], so edge[2] is required only when Z is asked for. A null
    // output is skipped.
    if (!f || !f->edge[0] || (z && !f->edge[2]))
        return -1;
    if (z)
        *z = nk_mf_start(f, 2);
    if (x)
        *x = nk_mf_start(f, 0);
    if (y)
        *y = nk_mf_end(f, 0);
    return 0;
}

int nk_mf_pts(NK_MESHFACE* f, double* Pz, double* Px, double* Py)
{
    NK_MESHVERTEX *z, *x, *y;
    // All three corners must exist, even if the caller wants just one of them. Nothing is written
    // on failure.
    if (nk_mf_verts(f, &z, &x, &y) != 0 || !z || !x || !y)
        return -1;
    if (Pz)
        nk_v_copy(z->coord, Pz, 3);
    if (Px)
        nk_v_copy(x->coord, Px, 3);
    if (Py)
        nk_v_copy(y->coord, Py, 3);
    return 0;
}

// Gives the corner labels, negated where the edge leaving that corner is shared by more than one
// face. With labels 5, 6, 7 and only edge[2] shared, the outputs are -5, 6 and 7. On failure they
// are 0 and the result is -4.
int nk_mf_labels(NK_MESHFACE* f, int* lz, int* lx, int* ly)
{
    NK_MESHVERTEX* v[3];
    int l[3] = {0, 0, 0};
    int rc = -4;
    if (nk_mf_verts(f, &v[0], &v[1], &v[2]) == 0 && v[0] && v[1] && v[2] && f->edge[1]) {
        // Z leaves along edge[2], X along edge[0], Y along edge[1].
        const int leave[3] = {2, 0, 1};
        for (int i = 0; i < 3; ++i) {
            l[i] = (int)v[i]->label;
            if (f->edge[leave[i]]->facecnt > 1)
                l[i] = -l[i];
        }
        // Zero can't carry a sign, so a corner labelled 0 is reported: -3 for Y, -2 for X and -1
        // for Z. If several are 0, Y wins over X and X over Z.
        rc = v[2]->label == 0 ? -3 : v[1]->label == 0 ? -2 : v[0]->label == 0 ? -1 : 0;
    }
    if (lz)
        *lz = l[0];
    if (lx)
        *lx = l[1];
    if (ly)
        *ly = l[2];
    return rc;
}

// The tangent of edge i at the corner where it starts (leaving) or ends
// (arriving) in the face's direction, pointing into the edge.
static void corner_tangent(NK_MESHFACE* f, int i, bool leaving, double* T)
{
    double T0[3], T1[3];
    nk_me_tangents(f->edge[i], T0, T1);
    // The face's start of edge i is vertex[reverse bit].
    const int at = leaving ? nk_mf_rev(f, i) : 1 - nk_mf_rev(f, i);
    // With reverse bit 1 the face leaves edge i at vertex[1], so leaving picks T1 and arriving
    // picks T0; with bit 0 it is the other way round.
    nk_v_copy(at == 0 ? T0 : T1, T, 3);
}

// The normals are not scaled to unit length, and each output may be null. They can differ between
// corners, because they come from the edges' end tangents and not from the flat triangle.
int nk_get_meshface_normal(NK_MESHFACE* f, double* NZ, double* NX, double* NY)
{
    if (!f || !f->edge[0] || !f->edge[1] || !f->edge[2])
        return -1;
    // Corner Z: leaves along edge[2], arrives by edge[1]; X: edge[0] and
    // edge[2]; Y: edge[1] and edge[0].
    double* out[3] = {NZ, NX, NY};
    const int leave[3] = {2, 0, 1};
    const int arrive[3] = {1, 2, 0};
    for (int c = 0; c < 3; ++c) {
        if (!out[c])
            continue;
        double To[3], Ti[3];
        corner_tangent(f, leave[c], true, To);
        corner_tangent(f, arrive[c], false, Ti);
        // Leaving tangent first: (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1), so corners that
        // run counterclockwise have the normal towards the viewer. Swapping the two would turn it
        // round.
        nk_v_cross(To, Ti, out[c]);
    }
    return 0;
}

// Builds a face and enters it in the edges' lists, but not in a mesh; nk_mesh_add_face() does
// that. Whether the edges join end to end isn't tested here, nk_check() reports it.
NK_MESHFACE* nk_mf_new(NK_MESHEDGE* e0, int r0, NK_MESHEDGE* e1, int r1, NK_MESHEDGE* e2, int r2)
{
    NK_MESHEDGE* e[3] = {e0, e1, e2};
    if (!e0 || !e1 || !e2)
        return nullptr;
    // Room in every face array first: out of memory leaves the edges as they were.
    for (int i = 0; i < 3; ++i) {
        // An edge passed twice needs two slots. Counting its earlier places in e[] asks for the
        // slot after the one already reserved: with facecnt 1 the second request is for index 2
        // and grows the list.
        int extra = 0;
        for (int k = 0; k < i; ++k)
            extra += e[k] == e[i];
        if (nk_mesh_arr_grow((void***)&e[i]->face, e[i]->facecnt + extra, 2) != 0)
            return nullptr;
    }
    NK_MESHFACE* f = (NK_MESHFACE*)nk_new(NK_MESHFACE_ID);
    if (!f)
        return nullptr;
    const int r[3] = {r0, r1, r2};
    for (int i = 0; i < 3; ++i) {
        f->edge[i] = e[i];
        nk_mf_set_rev(f, i, r[i]);
        // Can't run past the list, as the loop above reserved the slot.
        e[i]->face[e[i]->facecnt++] = f;
    }
    return f;
}

// Turns the face over by running its edges backwards: bits flip, and edges 1 and 2 change places
// so that each still starts where the one before ends. Corner Z stays, X and Y are exchanged. The
// edges' face lists need no change, since the edges are the same.
int nk_mf_reverse(NK_MESHFACE* f)
{
    if (!f)
        return -1;
    const int r1 = f->reverse1, r2 = f->reverse2;
    NK_MESHEDGE* e1 = f->edge[1];
    f->reverse0 = f->reverse0 ? 0 : 1;
    f->edge[1] = f->edge[2];
    f->edge[2] = e1;
    // The bits travel with their edges. Bits 0, 0, 1 become 1, 0, 1: the new second bit is the old
    // third one flipped, the new third is the old second one flipped.
    f->reverse1 = r2 ? 0 : 1;
    f->reverse2 = r1 ? 0 : 1;
    return 0;
}

// Finds the surface below the face and the parameters of its corners there. Results: -1 to -3 when
// corner Z, X or Y has no object, -4 to -6 when an edge lookup fails for it, -7 when the corners
// lie on different objects, -8 when corners are missing. -1 also covers null arguments and an
// object without a surface.
int qzr_get_meshface_uv(NK_MESHFACE* f, NK_SURFACE** srf, int* flip, double* uvz, double* uvx,
                        double* uvy)
{
    if (srf)
        *srf = nullptr;
    if (flip)
        *flip = 0;
    if (!f || !srf || !flip)
        return -1;
    NK_MESHVERTEX* v[3];
    if (nk_mf_verts(f, &v[0], &v[1], &v[2]) != 0 || !v[0] || !v[1] || !v[2])
        return -8;
    void* obs[3];
    double uv[3][2];
    for (int i = 0; i < 3; ++i) {
        if (nk_mv_get_ob(v[i], &obs[i], uv[i]) != 0)
            return -1 - i;
        // A corner on a trimmed edge is moved to that edge's face, so that it can match corners
        // lying on the face itself. Its second value serves as the edge parameter, and the call
        // replaces it with the surface parameters.
        if (nk_ob_rec(obs[i]) == NK_TEDGE_ID) {
            NK_TEDGE* te = (NK_TEDGE*)obs[i];
            obs[i] = nk_te_face(te);
            if (obs[i] && nk_te_pedge_uv(te, uv[i][1], uv[i]) != 0)
                return -4 - i;
        }
        if (!obs[i])
            return -1 - i;
    }
    if (obs[0] != obs[1] || obs[1] != obs[2])
        return -7;
    for (int i = 0; i < 3; ++i) {
        // At a singular corner one parameter doesn't determine the point, so it is taken halfway
        // between the other two corners. Codes 1 and 3 pick u, 2 and 4 pick v: with u = 0.2 and
        // 0.6 at the others it becomes 0.4.
        const int s = v[i]->singular;
        const int a = (i + 1) % 3, b = (i + 2) % 3;
        const int c = s == 1 || s == 3 ? 0 : s == 2 || s == 4 ? 1 : -1;
        if (c >= 0 && uv[a][c] != uv[b][c])
            uv[i][c] = 0.5 * (uv[a][c] + uv[b][c]);
    }
    double* out[3] = {uvz, uvx, uvy};
    for (int i = 0; i < 3; ++i)
        if (out[i]) {
            out[i][0] = uv[i][0];
            out[i][1] = uv[i][1];
        }
    const int id = nk_ob_rec(obs[0]);
    if (id == NK_SURFACE_ID) {
        *srf = (NK_SURFACE*)obs[0];
    } else if (id == NK_FACE_ID) {
        NK_FACE* face = (NK_FACE*)obs[0];
        *srf = face->srf;
        *flip = face->flipnorm ? 1 : 0;
    }
    return *srf ? 0 : -1;
}

// Returns 0 when the corners run the right way round in the parameter plane, 1 when they run
// backwards, 2 when two of them coincide, and 3 when they run backwards in a very thin triangle.
// Negative results are passed on from the lookup.
int nk_mf_uv_orient(NK_MESHFACE* f)
{
    NK_SURFACE* srf;
    int flip;
    double uv[3][2];
    const int r = qzr_get_meshface_uv(f, &srf, &flip, uv[0], uv[1], uv[2]);
    if (r != 0)
        return r;
    double lmin = 0.0, lmax = 0.0, A2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double* p = uv[i];
        const double* q = uv[(i + 1) % 3];
        const double l = std::hypot(p[0] - q[0], p[1] - q[1]);
        lmin = i == 0 ? l : std::fmin(lmin, l);
        lmax = i == 0 ? l : std::fmax(lmax, l);
        // Adds up twice the signed area. For (0, 0), (1, 0), (0, 1) the terms are 0, 1 and 0; the
        // positive sum means counterclockwise.
        A2 += (p[0] - q[0]) * (p[1] + q[1]);
    }
    if (lmin == 0.0)
        return 2;
    // A face with its normal flipped looks at the surface from behind, where the same order of
    // corners runs the other way.
    if (flip)
        A2 = -A2;
    if (A2 < 0.0)
        return 50.0 * lmin < lmax ? 3 : 1;
    return 0;
}

static NK_CLASS_REC rec;

void nk_reg_meshface(NK_CLASS_REC** table)
{
    // The named initialisers must stay in the order in which NK_CLASS_REC declares its fields, as
    // C++ demands. Fields not named start out zero or at their default.
    rec = NK_CLASS_REC{
        .parent = NK_POB2_ID, .name = "NK_MESHFACE", .size = sizeof(NK_MESHFACE), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = next, .prev = prev, .child = child, .count = count, .nbytes = nbytes,
        .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate,
        .nearest = nearest, .domain = domain, .pdim = 2, .on_ob = on_ob, .eval2 = eval, .nspans2 = nspans,
        .spans2 = spans, .split2 = split2, .classify2 = classify};
    // Comes after the initialiser, which would otherwise wipe what is filled in here.
    nk_ob_stub_fill(&rec);
    table[NK_MESHFACE_ID] = &rec;
}
