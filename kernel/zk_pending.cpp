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

// ---- trimmed-edge parameters and the topology tessellators used by meshes --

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

// The subdivision of curve and surface span-box trees for surfaces without
// an analytic description.
void nk_xcs_trees(NK_XCS_HEADER* xcs, NK_SPANBOX** ctree, NK_SPANBOX** stree, int keep_c,
                  int keep_s, int* err)
{
    (void)xcs;
    (void)ctree;
    (void)stree;
    (void)keep_c;
    (void)keep_s;
    if (err)
        *err = 2;
    ZK_PENDING("nk_xcs_trees");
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

// ---- loops from curves on faces and planar capping ----------------------------

NK_PCRV_CELL* nk_srf_cell_grid(NK_SURFACE* srf)
{
    ZK_PENDING("nk_srf_cell_grid");
    (void)srf;
    return nullptr;
}

void nk_srf_cell_grid_free(int mode, NK_PCRV_CELL** grid)
{
    ZK_PENDING("nk_srf_cell_grid_free");
    (void)mode, (void)grid;
}

NK_SPLINE* nk_bs_pcrv_on_srf(NK_SPLINE* bs, NK_SURFACE* srf, NK_PCRV_CELL* grid, double tol,
                             double ftol, int* status, int* err)
{
    ZK_PENDING("nk_bs_pcrv_on_srf");
    (void)bs, (void)srf, (void)grid, (void)tol, (void)ftol;
    if (status)
        *status = -1;
    if (err)
        *err = 1;
    return nullptr;
}

NK_TEDGE* nk_xss_split_bs(NK_TEDGE* te_first, NK_TEDGE* te_last, NK_SURFACE* srf, int* err)
{
    ZK_PENDING("nk_xss_split_bs");
    (void)te_first, (void)srf;
    if (err)
        *err = 1;
    return te_last;
}

int nk_q_sh_outer(NK_BOUNDARY* bnd)
{
    (void)bnd;
    ZK_PENDING("nk_q_sh_outer");
    return 0;
}

int nk_ob_to_sh(void* ob, NK_SHELL** sh)
{
    (void)ob;
    if (sh)
        *sh = nullptr;
    ZK_PENDING("nk_ob_to_sh");
    return -1;
}

int nk_sh_cap_planar(NK_SHELL* sh, double tol, double tol2)
{
    (void)sh, (void)tol, (void)tol2;
    ZK_PENDING("nk_sh_cap_planar");
    return -1;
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
