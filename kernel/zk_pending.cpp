// zk_pending.cpp: placeholders for kernel routines and classes that are not
// built yet. Each reports itself on the console and answers with its failure
// value. Whoever builds the real routine or class removes its entry here.
#include "src/zk_print.h"
#include "kernel/nk_o_int.h"

#include <cstdio>

NK_CURVE* nk_bnd_to_crv(NK_BOUNDARY* bnd)
{
    (void)bnd;
    ZK_PENDING("nk_bnd_to_crv");
    return nullptr;
}

NK_TEDGE* nk_te_split(double t, NK_TEDGE* te, int* err)
{
    (void)t;
    (void)te;
    if (err)
        *err = 1;
    ZK_PENDING("nk_te_split");
    return nullptr;
}

int nk_set_sh_outer(NK_SHELL* sh)
{
    (void)sh;
    ZK_PENDING("nk_set_sh_outer");
    return -1;
}

// ---- routines of other issues used by iso-curves and surface structure ----

int nk_join_face_shell(void* face, void* shell, void** out)
{
    (void)face;
    (void)shell;
    if (out)
        *out = nullptr;
    ZK_PENDING("nk_join_face_shell");
    return -1;
}

int nk_join_shells(void* a, void* b, void** out)
{
    (void)a;
    (void)b;
    if (out)
        *out = nullptr;
    ZK_PENDING("nk_join_shells");
    return -1;
}

// ---- the cubic refit, used by revolution -----------------------------------

NK_SPLINE* nk_bs_cub_refit(NK_SPLINE* bs, double tol, int* err)
{
    (void)bs;
    (void)tol;
    if (err)
        *err = 2;
    ZK_PENDING("nk_bs_cub_refit");
    return nullptr;
}

// ---- trimmed-edge parameters and the topology tessellators used by meshes --

int nk_te_pedge_t(NK_TEDGE* te, double t, double* tp, double* tq)
{
    (void)te;
    (void)t;
    (void)tp;
    (void)tq;
    ZK_PENDING("nk_te_pedge_t");
    return -1;
}

NK_MESH* nk_mesh_of_srf(NK_SURFACE* srf)
{
    (void)srf;
    ZK_PENDING("nk_mesh_of_srf");
    return nullptr;
}

NK_MESH* nk_mesh_of_face(NK_FACE* face)
{
    (void)face;
    ZK_PENDING("nk_mesh_of_face");
    return nullptr;
}

NK_MESH* nk_mesh_of_shell(NK_SHELL* shell)
{
    (void)shell;
    ZK_PENDING("nk_mesh_of_shell");
    return nullptr;
}

NK_MESH* nk_mesh_of_part(NK_PART* part)
{
    (void)part;
    ZK_PENDING("nk_mesh_of_part");
    return nullptr;
}

NK_MESH* nk_mesh_of_asm(NK_ASSEMBLY* assembly)
{
    (void)assembly;
    ZK_PENDING("nk_mesh_of_asm");
    return nullptr;
}

NK_SHELL* nk_srf_to_sh(NK_SURFACE** srf)
{
    (void)srf;
    ZK_PENDING("nk_srf_to_sh");
    return nullptr;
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

// ---- tangent points of a planar curve from a point --------------------------

void nk_crv_tan_from_pt(NK_CURVE* crv, const double* P, const double* normal, double t0,
                        double t1, int max, double* ts, double* points, int* count, int* err)
{
    (void)crv, (void)P, (void)normal, (void)t0, (void)t1, (void)max, (void)ts, (void)points;
    if (count)
        *count = 0;
    if (err)
        *err = 1;
    ZK_PENDING("nk_crv_tan_from_pt");
}

// ---- spline arc length ---------------------------------------------------------

double nk_bs_length(NK_SPLINE* bs, double tol, int* flag)
{
    (void)bs;
    (void)tol;
    if (flag)
        *flag = 1;
    ZK_PENDING("nk_bs_length");
    return 0.0;
}

// ---- the sheet swept from a curve, used by the extension up to an object ---

int nk_crv_extrude_sheet(void* ob, const double* D, double d, void** out)
{
    (void)ob;
    (void)D;
    (void)d;
    if (out)
        *out = nullptr;
    ZK_PENDING("nk_crv_extrude_sheet");
    return -5;
}
