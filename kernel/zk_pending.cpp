// zk_pending.cpp: placeholders for kernel routines and classes that are not
// built yet. Each reports itself on the console and answers with its failure
// value. Whoever builds the real routine or class removes its entry here.
#include "src/zk_print.h"
#include "kernel/nk_o_int.h"

#include <cstdio>

// ---- classes registered by id and name whose operations are not built ----

static void pending_class(const void* ob)
{
    const char* name = nk_class_name(nk_ob_rec(ob));
    char text[160];
    std::snprintf(text, sizeof text, "%s class operations",
                  name ? name : "kernel");
    ZK_PENDING(text);
}

static int p_check(void* ob) { pending_class(ob); return 1; }
static int p_compare(void* a, void*) { pending_class(a); return -1; }
static void* p_copy(void* ob) { pending_class(ob); return nullptr; }
static int p_free(void** ob) { pending_class(ob ? *ob : nullptr); return -1; }
static int p_print(void* ob, int) { pending_class(ob); return -1; }
static int p_read(void*, void* ob) { pending_class(ob); return -1; }
static int p_write(void* ob, void*) { pending_class(ob); return -1; }
static void* p_link(void* ob) { pending_class(ob); return nullptr; }
static void* p_child(void* ob, int) { pending_class(ob); return nullptr; }
static int p_zero(void* ob) { pending_class(ob); return 0; }
static int p_fail(void* ob) { pending_class(ob); return -1; }
static NK_MMBOX* p_box(void* ob) { pending_class(ob); return nullptr; }
static int p_box_pts(void* ob, double*, double*) { pending_class(ob); return -1; }
static int p_set_box(void* ob, const double*, const double*) { pending_class(ob); return -1; }
static int p_mirror(void* ob, const double*, const double*) { pending_class(ob); return -1; }
static int p_scale(void* ob, const double*, double) { pending_class(ob); return -1; }
static int p_xform(void* ob, double**) { pending_class(ob); return -1; }
static int p_translate(void* ob, const double*) { pending_class(ob); return -1; }
static int p_nearest(void* ob, const double*, double*) { pending_class(ob); return -1; }
static int p_domain(void* ob, double*) { pending_class(ob); return -1; }
static int p_on_ob(void* ob, const double*, double, double*) { pending_class(ob); return -1; }
static int p_classify(void* ob, double) { pending_class(ob); return 0; }
static int p_eval1(double, void* ob, int, int, double**) { pending_class(ob); return -1; }
static int p_eval2(double, double, void* ob, int, int, double**) { pending_class(ob); return -1; }
static int p_nspans2(void* ob, int*, int*) { pending_class(ob); return -1; }
static int p_spans1(void* ob, double*) { pending_class(ob); return -1; }
static int p_spans2(void* ob, double*, double*) { pending_class(ob); return -1; }
static void* p_split1(void* ob, double) { pending_class(ob); return nullptr; }
static void* p_split2(void* ob, double, int) { pending_class(ob); return nullptr; }

static const char* const p_none[] = {"0: 0 (number of valid messages)"};
static const NK_MSG_PAIR p_msgs = {p_none, p_none};

// Fills a pending class record with the slots of its parent's level.
static void pending_fill(NK_CLASS_REC* r, int parent, const char* name,
                         void* (*new_ob)())
{
    *r = NK_CLASS_REC{};
    r->parent = parent;
    r->name = name;
    r->size = 0;
    r->msgs = &p_msgs;
    r->check = p_check;
    r->compare = p_compare;
    r->copy = p_copy;
    r->new_ob = new_ob;
    r->free = p_free;
    r->print = p_print;
    r->read = p_read;
    r->write = p_write;
    r->next = p_link;
    r->prev = p_link;
    r->owner = p_link;
    r->child = p_child;
    r->count = p_zero;
    r->nbytes = p_zero;
    r->app_hook = p_fail;
    if (!nk_is_a(parent, NK_GOB_ID))
        return;
    r->box = p_box;
    r->rebox = p_fail;
    r->box_pts = p_box_pts;
    r->set_box = p_set_box;
    r->dim = p_fail;
    r->mirror = p_mirror;
    r->scale = p_scale;
    r->xform = p_xform;
    r->translate = p_translate;
    if (!nk_is_a(parent, NK_POB_ID))
        return;
    r->nearest = p_nearest;
    r->domain = p_domain;
    r->on_ob = p_on_ob;
    if (nk_is_a(parent, NK_POB1_ID)) {
        r->pdim = 1;
        r->classify = p_classify;
        r->eval1 = p_eval1;
        r->nspans1 = p_fail;
        r->spans1 = p_spans1;
        r->split1 = p_split1;
    } else if (nk_is_a(parent, NK_POB2_ID)) {
        r->pdim = 2;
        r->classify = p_classify;
        r->eval2 = p_eval2;
        r->nspans2 = p_nspans2;
        r->spans2 = p_spans2;
        r->split2 = p_split2;
    }
}

#define PENDING_CLASS(reg, ID, NAME, PARENT)                                 \
    static NK_CLASS_REC reg##_rec;                                           \
    static void* reg##_new()                                                 \
    {                                                                        \
        ZK_PENDING(NAME " class operations");                                \
        return nullptr;                                                      \
    }                                                                        \
    void reg(NK_CLASS_REC** table)                                           \
    {                                                                        \
        pending_fill(&reg##_rec, PARENT, NAME, reg##_new);                   \
        table[ID] = &reg##_rec;                                              \
    }

PENDING_CLASS(nk_reg_mesh, NK_MESH_ID, "NK_MESH", NK_GOB_ID)
PENDING_CLASS(nk_reg_meshvertex, NK_MESHVERTEX_ID, "NK_MESHVERTEX", NK_GOB_ID)
PENDING_CLASS(nk_reg_meshedge, NK_MESHEDGE_ID, "NK_MESHEDGE", NK_POB1_ID)
PENDING_CLASS(nk_reg_meshface, NK_MESHFACE_ID, "NK_MESHFACE", NK_POB2_ID)

// ---- attachments and span search used by the node records and pools ------

void nk_free_prc_bs(NK_PRC** rec)
{
    (void)rec;
    ZK_PENDING("nk_free_prc_bs");
}

void nk_free_prc_srf(NK_PRC** rec)
{
    (void)rec;
    ZK_PENDING("nk_free_prc_srf");
}

// Procedural splines and surfaces: no procedural record can be evaluated
// yet, so each answers as for a spline or surface without one.
int nk_eval_bs_prc(double t, int nd, NK_SPLINE* bs, double** D)
{
    (void)t;
    (void)nd;
    (void)bs;
    (void)D;
    ZK_PENDING("nk_eval_bs_prc");
    return 2;
}

int nk_eval_srf_prc(double u, double v, int du, int dv, NK_SURFACE* srf, double** D)
{
    (void)u;
    (void)v;
    (void)du;
    (void)dv;
    (void)srf;
    (void)D;
    ZK_PENDING("nk_eval_srf_prc");
    return -1;  // failed: a pending evaluator must not pass for one that filled D
}

NK_CURVE* nk_bnd_to_crv(NK_BOUNDARY* bnd)
{
    (void)bnd;
    ZK_PENDING("nk_bnd_to_crv");
    return nullptr;
}

int nk_box_bs_prc(NK_SPLINE* bs, int span_only, NK_MMBOX* box)
{
    (void)bs;
    (void)span_only;
    (void)box;
    ZK_PENDING("nk_box_bs_prc");
    return 1;
}

// ---- surface routines the surface and topology classes call ---------------

NK_SPLINE* nk_srf_iso_u(double u, NK_SURFACE* srf, NK_SPLINE* out)
{
    (void)u;
    (void)srf;
    (void)out;
    ZK_PENDING("nk_srf_iso_u");
    return nullptr;
}

NK_SPLINE* nk_srf_iso_v(double v, NK_SURFACE* srf, NK_SPLINE* out)
{
    (void)v;
    (void)srf;
    (void)out;
    ZK_PENDING("nk_srf_iso_v");
    return nullptr;
}

// ---- surface set-up and procedural records, used by knots and forms -------

int nk_srf_prc_copy(NK_SURFACE* srf, NK_SURFACE* dst, int flag)
{
    (void)srf;
    (void)dst;
    (void)flag;
    ZK_PENDING("nk_srf_prc_copy");
    return -1;
}

void nk_srf_sub(const double* P0, const double* P1, NK_SURFACE* srf)
{
    (void)P0;
    (void)P1;
    (void)srf;
    ZK_PENDING("nk_srf_sub");
}

// The nearest point of a curve by the generic nearest-parameter operation
// (exact on lines) until the curve toolkit's global search takes its place.

NK_TEDGE* nk_te_split(double t, NK_TEDGE* te, int* err)
{
    (void)t;
    (void)te;
    if (err)
        *err = 1;
    ZK_PENDING("nk_te_split");
    return nullptr;
}

void* nk_crv_uface(double u, NK_SURFACE* srf, NK_BOUNDARY* bnd0, int* err)
{
    (void)u;
    (void)srf;
    (void)bnd0;
    if (err)
        *err = 1;
    ZK_PENDING("nk_crv_uface");
    return nullptr;
}

void* nk_crv_vface(double v, NK_SURFACE* srf, NK_BOUNDARY* bnd0, int* err)
{
    (void)v;
    (void)srf;
    (void)bnd0;
    if (err)
        *err = 1;
    ZK_PENDING("nk_crv_vface");
    return nullptr;
}

int nk_set_sh_outer(NK_SHELL* sh)
{
    (void)sh;
    ZK_PENDING("nk_set_sh_outer");
    return -1;
}

// ---- procedural boxes and the cubic refit, used by surface set-up and ------
// ---- revolution ------------------------------------------------------------

int nk_box_srf_prc(NK_SURFACE* srf, int span_only, NK_MMBOX* box)
{
    (void)srf;
    (void)span_only;
    (void)box;
    ZK_PENDING("nk_box_srf_prc");
    return -1;
}

NK_SPLINE* nk_bs_cub_refit(NK_SPLINE* bs, double tol, int* err)
{
    (void)bs;
    (void)tol;
    if (err)
        *err = 2;
    ZK_PENDING("nk_bs_cub_refit");
    return nullptr;
}

// ---- nearest points of faces (used by the nearest-parameter query) --------

int nk_face_near_uv(NK_FACE* face, const double* P, double* uv)
{
    (void)face;
    (void)P;
    (void)uv;
    ZK_PENDING("nk_face_near_uv");
    return 0;
}

// ---- curve-surface intersection within a tolerance and span-box trees -------

int nk_x_cs_eps_bx(NK_XCS_HEADER* xcs, int* err, NK_SPANBOX** ctree, NK_SPANBOX** stree)
{
    (void)xcs;
    (void)ctree;
    (void)stree;
    if (err)
        *err = 2;
    ZK_PENDING("nk_x_cs_eps_bx");
    return 0;
}

int nk_x_cs_eps(NK_XCS_HEADER* xcs, int* err)
{
    return nk_x_cs_eps_bx(xcs, err, nullptr, nullptr);
}

NK_SPANBOX* nk_free_sbx(NK_SPANBOX* node)
{
    if (!node)
        return nullptr;
    ZK_PENDING("nk_free_sbx");
    return node;
}
