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

// ---- loops from curves on faces and planar capping ----------------------------

NK_BOUNDARY* nk_bld_bnd_crv(NK_CURVE* crv, NK_FACE* face, double tol, double pe_tol, int* err)
{
    (void)crv, (void)face, (void)tol, (void)pe_tol;
    if (err)
        *err = 1;
    ZK_PENDING("nk_bld_bnd_crv");
    return nullptr;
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

int nk_face_slice_tedls(NK_FACE* faces, double tol, double tol2, NK_TEDL* tedls, int* n,
                        int* unresolved, int* err)
{
    (void)faces, (void)tol, (void)tol2, (void)tedls;
    if (n)
        *n = 0;
    if (unresolved)
        *unresolved = 0;
    if (err)
        *err = 1;
    ZK_PENDING("nk_face_slice_tedls");
    return -1;
}

int nk_trim_ob(void* ob, void* cutter, void** out)
{
    (void)ob, (void)cutter;
    if (out)
        *out = nullptr;
    ZK_PENDING("nk_trim_ob");
    return -1;
}

// ---- the zero-set tracers and the curve-on-face pieces ------------------------

int nk_zero_set_3d(NK_XSS_3D_HEADER* xss3d, NK_ZERO_FN fn, void* data, int mode, int* err)
{
    (void)xss3d, (void)fn, (void)data, (void)mode;
    if (err)
        *err = 1;
    ZK_PENDING("nk_zero_set_3d");
    return 1;
}

int nk_zero_set_eps(NK_XSS_HEADER* xss, NK_ZERO_FN fn, void* data, int mode, int* err)
{
    (void)xss, (void)fn, (void)data, (void)mode;
    if (err)
        *err = 1;
    ZK_PENDING("nk_zero_set_eps");
    return 1;
}

NK_TEDL* nk_crv_face_tedls(NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d, double tol, int flag,
                           int* err)
{
    (void)face, (void)pcrv, (void)crv3d, (void)tol, (void)flag;
    if (err)
        *err = 1;
    ZK_PENDING("nk_crv_face_tedls");
    return nullptr;
}
