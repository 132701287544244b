// nk_o_mvert: the class NK_MESHVERTEX, a point of a mesh with the edges that
// meet at it, which may lie on a curve or surface at remembered parameters.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_mesh_int.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"

// Supplies the functions behind one class record, through which nk_check(), nk_copy(), nk_free()
// and the other dispatchers reach a mesh vertex, plus constructors and accessors that are called
// directly. A plain vertex comes from nk_new(); one tied to a curve or surface is allocated as the
// larger NK_MESHVERTEX_OB, and its embedded vertex is handed out with type 1 or 2. The functions
// that move a vertex work out the point in a local buffer and store it with nk_mv_set_pt(), which
// raises flag on tied vertices. nk_reg_meshvertex() has to run before nk_new() can make a vertex.
static const char* const check_msgs[] = {
    "0: 23 (number of valid NK_MESHVERTEX nk_check() messages)",
    "1: class record is corrupt",
    "2: ->edgecnt is negative",
    "3: ->edgecnt is positive and ->edge array is NULL",
    "4: ->edgecnt is zero and ->edge is not NULL",
    "5: ->edgecnt is positive and ->edge[] is not an array of mesh edges",
    "6: neither ->edge[]->v[0] nor ->edge[]->v[1] equals vertex",
    "7: ->edge[] has multiply listed edges that are not loops",
    "8: ->edge[] is a loop that is not listed twice.",
    "9: ->prev is NULL",
    "10: ->next is NULL",
    "11: ->prev->next is not equal to vertex",
    "12: ->next->prev is not equal to vertex",
    "13: ->type == 1 and ->object is not a 1 parameter object",
    "14: ->type == 2 and ->object is not a 2 parameter object",
    "15: ->type > 2 is illegal",
    "16: ->type == 1 and nk_domain() failed",
    "17: ->type == 2 and nk_domain() failed",
    "18: ->on_seam = 1 or 2 but vertex is not on a seam",
    "19: ->singular = 1 but vertex not at a bottom singular point",
    "20: ->singular = 2 but vertex not at a right singular point",
    "21: ->singular = 3 but vertex not at a top singular point",
    "22: ->singular = 4 but vertex not at a left singular point",
    "23: illegal ->singular value",
};
// Entry n describes return value n of compare(). nk_compare() adds 500 to positive values, so 503
// from there means entry 3.
static const char* const compare_msgs[] = {
    "0: 7 (number of valid NK_MESHVERTEX nk_compare() messages)",
    "1: coordinates differ",
    "2: ->edgecnt values differ",
    "3: ->label values differ",
    "4: ->type values differ",
    "5: ->flag values differ",
    "6: ->on_seam values differ",
    "7: ->singular values differ",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

static bool is_edge(const void* e)
{
    return e && nk_is_a(nk_ob_rec(e), NK_MESHEDGE_ID);
}

// Returns 0, or the check_msgs index of the first test that fails. Later tests lean on earlier
// ones: count and array agree before edge[] is read, and prev and next are known to be non-NULL
// before they are followed.
static int check(void* ob)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    if (nk_check_class_rec(v->rec, NK_GOB_ID, "NK_MESHVERTEX", sizeof(NK_MESHVERTEX)))
        return 1;
    const int n = v->edgecnt;
    if (n > 0 && !v->edge)
        return 3;
    if (n == 0 && v->edge)
        return 4;
    for (int i = n - 1; i >= 0; --i) {
        NK_MESHEDGE* e = v->edge[i];
        if (!is_edge(e))
            return 5;
        if (e->vertex[0] != v && e->vertex[1] != v)
            return 6;
    }
    // The pass above has shown that every entry is an edge touching v, so e->vertex can be read
    // here. An ordinary edge listed twice gives 7; a loop, with both ends at v, must be listed
    // exactly twice, so one listed once gives 8.
    for (int i = n - 1; i >= 0; --i) {
        NK_MESHEDGE* e = v->edge[i];
        int times = 0;
        for (int j = 0; j < n; ++j)
            times += v->edge[j] == e;
        const bool loop = e->vertex[0] == e->vertex[1];
        if (times > 1 && !loop)
            return 7;
        if (loop && times != 2)
            return 8;
    }
    if (!v->prev)
        return 9;
    if (!v->next)
        return 10;
    if (v->prev->next != v)
        return 11;
    if (v->next->prev != v)
        return 12;
    // A vertex without an object is done here, so its singular and on_seam values are not looked
    // at.
    if (v->type == 0)
        return 0;
    if (v->type == 3)
        return 15;
    NK_MESHVERTEX_OB* o = nk_mv_on(v);
    double dom[4];
    const int rid = nk_ob_rec(o->object);
    if (v->type == 1) {
        if (!o->object || !nk_is_a(rid, NK_POB1_ID))
            return 13;
        if (nk_domain(o->object, dom) != 0)
            return 16;
    } else {
        if (!o->object || !nk_is_a(rid, NK_POB2_ID))
            return 14;
        if (nk_domain(o->object, dom) != 0)
            return 17;
    }
    if (v->singular != 0) {
        if (v->singular > 4)
            return 23;
        bool pole = false;
        if (rid == NK_SURFACE_ID) {
            // singular counts from 1 and the index passed here from 0, so singular = 3 asks about
            // index 2.
            pole = nk_q_srf_pole((NK_SURFACE*)o->object, (int)v->singular - 1) != 0;
        } else if (rid == NK_TEDGE_ID) {
            NK_TEDGE* te = (NK_TEDGE*)o->object;
            // A trimmed edge with neither an edge nor a twin passes as singular, whichever of the
            // values 1 to 4 is set.
            pole = !te->edge && !te->twin;
        }
        // Singular values 1 to 4 land on messages 19 to 22: a failed singular = 3 returns 21.
        if (!pole)
            return 18 + (int)v->singular;
    }
    if (v->on_seam != 0 && rid != NK_SURFACE_ID && rid != NK_TEDGE_ID)
        return 18;
    return 0;
}

// nk_compare() has already matched the two rec values, so both casts hold. The object, its
// parameters and the edge[] entries are not compared: two vertices with the same number of
// different edges can still be equal.
static int compare(void* a, void* b)
{
    NK_MESHVERTEX* p = (NK_MESHVERTEX*)a;
    NK_MESHVERTEX* q = (NK_MESHVERTEX*)b;
    if (!nk_q_pt_eq(p->coord, q->coord, 3))
        return 1;
    if (p->edgecnt != q->edgecnt)
        return 2;
    if (p->label != q->label)
        return 3;
    if (p->type != q->type)
        return 4;
    if (p->flag != q->flag)
        return 5;
    if (p->on_seam != q->on_seam)
        return 6;
    if (p->singular != q->singular)
        return 7;
    return 0;
}

// Rebuilds the vertex with the constructor for its type, so a tied copy shares the object and gets
// its point by evaluating it at the stored parameters. The copy starts in a ring of its own. Its
// edge array is sized for edgecnt, but the edge pointers of v are not carried over.
static void* copy(void* ob)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    NK_MESHVERTEX_OB* o = nk_mv_on(v);
    NK_MESHVERTEX* c = v->type == 1   ? nk_mv_new_crv(o->object, o->param[0])
                       : v->type == 2 ? nk_mv_new_srf(o->object, o->param[0], o->param[1])
                       : v->type == 0 ? nk_mv_new(v->coord)
                                      : nullptr;
    if (!c)
        return nullptr;
    bool ok = true;
    c->edge = (NK_MESHEDGE**)nk_mesh_arr_new(v->edgecnt, 8, &ok);
    if (!ok) {
        // edgecnt is still 0 from nk_mv_init() at this point, so freeing c does not try to free
        // any edges.
        nk_free((void**)&c);
        return nullptr;
    }
    c->label = v->label;
    c->flag = v->flag;
    c->on_seam = v->on_seam;
    c->singular = v->singular;
    c->edgecnt = v->edgecnt;
    return c;
}

// Leaves id and coord to the caller. Linking the vertex to itself makes a ring of one, which
// passes the prev and next tests in check() and lets free_ob() unlink it without a special case.
void nk_mv_init(NK_MESHVERTEX* v)
{
    v->rec = NK_MESHVERTEX_ID;
    v->next = v->prev = v;
    v->edge = nullptr;
    v->label = 0;
    v->edgecnt = 0;
    v->type = 0;
    v->singular = 0;
    v->on_seam = 0;
    v->flag = 0;
}

static void* new_ob()
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)nk_mem_alloc(sizeof(NK_MESHVERTEX));
    if (!v)
        return nullptr;
    *v = NK_MESHVERTEX{};
    nk_mv_init(v);
    return v;
}

// Frees the listed edges, then the array, then takes the vertex out of its ring and releases it.
// An edge that fails to free only sets rc, so the vertex is gone even when -1 comes back.
static int free_ob(void** pob)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)*pob;
    int rc = 0;
    for (int i = (int)v->edgecnt - 1; v->edge && i >= 0; --i) {
        NK_MESHEDGE* e = v->edge[i];
        if (!e) {
            rc = -1;
            continue;
        }
        // A loop is listed twice: its other entry must not be freed again.
        for (int j = 0; j < i; ++j)
            if (v->edge[j] == e)
                v->edge[j] = nullptr;
        v->edge[i] = nullptr;
        // Both ends are examined because a loop has v at each. The edge then reaches nk_free()
        // without a pointer to the vertex being destroyed.
        for (int k = 0; k < 2; ++k)
            if (e->vertex[k] == v)
                e->vertex[k] = nullptr;
        if (nk_free((void**)&e) != 0)
            rc = -1;
    }
    nk_mem_free((void**)&v->edge, 0);
    if (v->prev)
        v->prev->next = v->next;
    if (v->next)
        v->next->prev = v->prev;
    v->rec = 0;
    nk_mem_free(pob, 0);
    return rc;
}

static int print(void* ob, int level)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    if (level == 0)
        return 0;
    nk_printf("vertex label: %6u  pointer: %X%s", v->label, nk_hex(v), v->flag ? " FLAG=1\n" : "\n");
    nk_printf("  coordinates:    [ %g %g %g ]\n", v->coord[0], v->coord[1], v->coord[2]);
    if (NK_MESHVERTEX_OB* o = nk_mv_on(v)) {
        const char* name = nk_class_name(nk_ob_rec(o->object));
        nk_printf("  object: %X ( %s )  parameter: ( %g", nk_hex(o->object), name ? name : "",
                  o->param[0]);
        // param[1] is the second surface parameter for type 2, but for a trimmed edge it holds the
        // value found by pedge_param().
        if (v->type == 2)
            nk_printf(", %g", o->param[1]);
        else if (nk_ob_rec(o->object) == NK_TEDGE_ID)
            nk_printf(" ) ( pedge parameter: %g", o->param[1]);
        nk_printf(" )\n");
    }
    static const char* const sing[4] = {
        "  singular = 1: bottom singular point\n", "  singular = 2: right singular point\n",
        "  singular = 3: top singular point\n", "  singular = 4: left singular point\n"};
    if (v->singular >= 1 && v->singular <= 4)
        nk_printf("%s", sing[v->singular - 1]);
    else if (v->singular > 4)
        nk_printf("  singular = ILLEGAL VALUE\n");
    if (v->on_seam == 1)
        nk_printf("  on_seam = 1: possible double point\n");
    else if (v->on_seam == 2)
        nk_printf("  on_seam = 2: resolved double point\n");
    else if (v->on_seam == 3)
        nk_printf("  on_seam = ILLEGAL VALUE\n");
    nk_printf("  %d edges in vertex's ->edge[] array\n", (int)v->edgecnt);
    if (v->edgecnt == 0)
        return 0;
    nk_printf("    {");
    if (!v->edge) {
        nk_printf(" NULL ->edge[] array!");
    } else {
        for (int i = 0; i < (int)v->edgecnt; ++i) {
            NK_MESHEDGE* e = v->edge[i];
            if (!e) {
                nk_printf(" ?NULL!");
                continue;
            }
            // Minus marks an edge whose vertex[0] is v, plus one whose vertex[1] is v. A loop
            // shows minus for both entries, since vertex[0] is tested first.
            const char c = e->vertex[0] == v ? '-' : e->vertex[1] == v ? '+' : '?';
            if (e->label)
                nk_printf(" %ce%d", c, e->label);
            else
                nk_printf(" %ce(%X)", c, nk_hex(e));
        }
    }
    nk_printf(" }\n");
    return 0;
}

// Takes label, three coordinates and edge count in the order write() puts them. All go into locals
// first, so a stream that fails part way leaves the vertex as it was.
static int read(void* stream, void* ob)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    int32_t label = 0, cnt = 0;
    double P[3];
    if (nk_io_get_i32(stream, &label) != 0)
        return -1;
    for (double& x : P)
        if (nk_io_get_f64(stream, &x) != 0)
            return -1;
    if (nk_io_get_i32(stream, &cnt) != 0)
        return -1;
    v->label = (uint32_t)label;
    nk_mv_set_pt(P, v);
    nk_mem_free((void**)&v->edge, 0);
    v->edgecnt = (uint32_t)cnt & 0xffffu;
    bool ok = true;
    v->edge = (NK_MESHEDGE**)nk_mesh_arr_new(v->edgecnt, 8, &ok);
    if (!ok) {
        // A positive count without an array would fail check(), so the count returns to 0. The new
        // label and coordinates stay.
        v->edgecnt = 0;
        return -1;
    }
    return 0;
}

// Only the number of edges is stored, not the edges. Type, object, parameters, flag, singular and
// on_seam are not written either, so they do not survive a write and read.
static int write(void* ob, void* stream)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    if (nk_io_put_i32(stream, (int32_t)v->label) != 0)
        return -1;
    for (double x : v->coord)
        if (nk_io_put_f64(stream, x) != 0)
            return -1;
    return nk_io_put_i32(stream, (int32_t)v->edgecnt);
}

// The links form a ring, so a walk along next has to stop on returning to its start, not on NULL.
static void* next(void* ob) { return ((NK_MESHVERTEX*)ob)->next; }
static void* prev(void* ob) { return ((NK_MESHVERTEX*)ob)->prev; }

static void* child(void* ob, int i)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    const int n = v->edgecnt;
    if (n == 0 || !v->edge)
        return nullptr;
    // Wraps i in both directions: with n = 3, i = 4 gives entry 1, and i = -1 gives (-1 + 3) % 3 =
    // 2.
    return v->edge[((i % n) + n) % n];
}

static int count(void* ob) { return ((NK_MESHVERTEX*)ob)->edgecnt; }

static int nbytes(void* ob)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    int total = v->type != 0 ? (int)sizeof(NK_MESHVERTEX_OB) : (int)sizeof(NK_MESHVERTEX);
    // The 8 is the same step that copy() and read() pass to nk_mesh_arr_new(); change them
    // together.
    if (v->edgecnt > 0)
        total += (int)sizeof(NK_MESHEDGE*) * nk_round_up(v->edgecnt, 8);
    return total;
}

// Presents a vertex without edges to nk_app_hook() as an NK_POINT; one with edges returns 0 at
// once. The point is refilled on the next call, so a hook must not keep its address.
static int app_hook(void* ob)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    if (v->edgecnt != 0)
        return 0;
    // One static point whose point and box corners share one buffer.
    static double buf[3];
    static NK_MMBOX pbox = {buf, buf};
    static NK_POINT pt;
    pt.rec = NK_POINT_ID;
    pt.id = nullptr;
    pt.dim = 3;
    pt.array = buf;
    pt.box = &pbox;
    nk_v_copy(v->coord, buf, 3);
    return nk_app_hook(&pt);
}

// A vertex stores no box: there is none to return or rebuild, set_box() refuses with -1, and
// box_pts() reports the vertex point as both corners.
static NK_MMBOX* box(void*) { return nullptr; }
static int rebox(void*) { return 0; }

static int box_pts(void* ob, double* min, double* max)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    if (min)
        nk_v_copy(v->coord, min, 3);
    if (max)
        nk_v_copy(v->coord, max, 3);
    return 0;
}

static int set_box(void*, const double*, const double*) { return -1; }
static int dim(void*) { return 3; }

// Moves the point by twice its signed distance to the plane through P. N must have unit length, as
// nothing divides by it. With P at the origin and N = (0,0,1), z = 5 gives d = -5 and a new z of
// -5.
static int mirror(void* ob, const double* P, const double* N)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    double X[3];
    const double d = nk_v_difdot(P, v->coord, N, 3);
    nk_v_add_sc(v->coord, 2.0 * d, N, X, 3);
    return nk_mv_set_pt(X, v);
}

// Scales about P: with P at 1 and s = 3, a coordinate of 2 becomes 3 * (2 - 1) + 1 = 4.
static int scale(void* ob, const double* P, double s)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    double X[3];
    nk_v_sub(v->coord, P, X, 3);
    nk_v_sc_add(s, X, P, X, 3);
    return nk_mv_set_pt(X, v);
}

static int xform(void* ob, double** M)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    double X[3];
    for (int i = 0; i < 3; ++i)
        X[i] = M[i][0] * v->coord[0] + M[i][1] * v->coord[1] + M[i][2] * v->coord[2] + M[i][3];
    const double w = M[3][0] * v->coord[0] + M[3][1] * v->coord[1] + M[3][2] * v->coord[2] + M[3][3];
    int rc = -1;
    if (w != 0.0) {
        for (double& x : X)
            x /= w;
        rc = 0;
    }
    // When w is 0 the undivided coordinates are stored and -1 is returned, so a failed call still
    // moves the vertex.
    nk_mv_set_pt(X, v);
    return rc;
}

static int translate(void* ob, const double* V)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
    double X[3];
    nk_v_add(v->coord, V, X, 3);
    return nk_mv_set_pt(X, v);
}

// ---- constructors and accessors -------------------------------------------

NK_MESHVERTEX* nk_mv_new(const double* P)
{
    NK_MESHVERTEX* v = (NK_MESHVERTEX*)nk_new(NK_MESHVERTEX_ID);
    if (v && P)
        nk_v_copy(P, v->coord, 3);
    return v;
}

// The parameter on a trimmed edge's pedge matching t, or t itself.
static double pedge_param(void* crv, double t)
{
    if (nk_ob_rec(crv) != NK_TEDGE_ID)
        return t;
    NK_TEDGE* te = (NK_TEDGE*)crv;
    double tp = t;
    // With revedge set, the lookup uses the negated parameter, so t = 0.25 is passed as -0.25. If
    // it fails, the caller gets back the original t.
    if (nk_te_pedge_t(te, te->revedge ? -t : t, &tp, nullptr) != 0)
        return t;
    return tp;
}

// Callers hand out &o->v, and free_ob() releases that same address, so v has to stay the first
// member. type is set after nk_mv_init(), which resets it to 0.
static NK_MESHVERTEX_OB* new_on(void* ob, const double* P, int type)
{
    NK_MESHVERTEX_OB* o = (NK_MESHVERTEX_OB*)nk_mem_alloc(sizeof(NK_MESHVERTEX_OB));
    if (!o)
        return nullptr;
    *o = NK_MESHVERTEX_OB{};
    nk_mv_init(&o->v);
    o->v.id = nullptr;
    o->object = ob;
    nk_v_copy(P, o->v.coord, 3);
    o->v.type = (uint32_t)type;
    o->v.flag = 0;
    return o;
}

NK_MESHVERTEX* nk_mv_new_crv(void* crv, double t)
{
    double P[NK_MAX_DIM] = {};
    // The dimension is tested before evaluating because P has room for NK_MAX_DIM values. P starts
    // at zero, so a two-dimensional curve gives a vertex with z = 0.
    if (!crv || nk_dim(crv) < 1 || nk_dim(crv) > NK_MAX_DIM || nk_eval1_0(t, crv, P) < 0)
        return nullptr;
    NK_MESHVERTEX_OB* o = new_on(crv, P, 1);
    if (!o)
        return nullptr;
    o->param[0] = t;
    o->param[1] = pedge_param(crv, t);
    return &o->v;
}

NK_MESHVERTEX* nk_mv_new_srf(void* srf, double u, double v)
{
    double P[NK_MAX_DIM] = {};
    if (!srf || nk_dim(srf) < 1 || nk_dim(srf) > NK_MAX_DIM || nk_eval2_0(u, v, srf, P) < 0)
        return nullptr;
    NK_MESHVERTEX_OB* o = new_on(srf, P, 2);
    if (!o)
        return nullptr;
    o->param[0] = u;
    o->param[1] = v;
    return &o->v;
}

int nk_mv_get_pt(NK_MESHVERTEX* v, double* P)
{
    if (!v || !P)
        return -1;
    nk_v_copy(v->coord, P, 3);
    return 0;
}

// A NULL P puts the vertex at the origin. On a tied vertex flag records that the point was set
// directly and may no longer match the object at its parameters.
int nk_mv_set_pt(const double* P, NK_MESHVERTEX* v)
{
    if (!v)
        return -1;
    for (int i = 0; i < 3; ++i)
        v->coord[i] = P ? P[i] : 0.0;
    if (v->type != 0)
        v->flag = 1;
    return 0;
}

int nk_mv_get_ob(NK_MESHVERTEX* v, void** ob, double* par)
{
    NK_MESHVERTEX_OB* o = nk_mv_on(v);
    if (!o)
        return -1;
    if (ob)
        *ob = o->object;
    if (par) {
        par[0] = o->param[0];
        par[1] = o->param[1];
    }
    return 0;
}

// Works only on a vertex that nk_mv_on() finds an object part for. It may switch between curve and
// surface; par needs a second value only for a surface. The coordinates and flag are left alone,
// so the point is not moved onto the new object.
int nk_mv_set_ob(void* ob, const double* par, NK_MESHVERTEX* v)
{
    const int id = nk_ob_rec(ob);
    const int kind = nk_is_a(id, NK_POB1_ID) ? 1 : nk_is_a(id, NK_POB2_ID) ? 2 : 0;
    NK_MESHVERTEX_OB* o = nk_mv_on(v);
    if (!ob || !o || kind == 0 || !par)
        return -1;
    v->type = (uint32_t)kind;
    o->object = ob;
    o->param[0] = par[0];
    o->param[1] = kind == 2 ? par[1] : pedge_param(ob, par[0]);
    return 0;
}

static NK_CLASS_REC rec;

// The table keeps a pointer to rec, which is why rec is static. Slots not named here, such as
// owner, are left to nk_ob_stub_fill().
void nk_reg_meshvertex(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_GOB_ID, .name = "NK_MESHVERTEX", .size = sizeof(NK_MESHVERTEX), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = next, .prev = prev, .child = child, .count = count, .nbytes = nbytes,
        .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate};
    nk_ob_stub_fill(&rec);
    table[NK_MESHVERTEX_ID] = &rec;
}
