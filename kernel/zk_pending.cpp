// zk_pending.cpp: placeholders for kernel routines and classes that are not
// built yet. Each reports itself on the console and answers with its failure
// value. Whoever builds the real routine or class removes its entry here.
#include "src/zk_print.h"
#include "kernel/nk_o_int.h"

#include <cstdio>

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
