// zk_pending.cpp: placeholders for kernel routines and classes that are not
// built yet. Each reports itself on the console and answers with its failure
// value. Whoever builds the real routine or class removes its entry here.
#include "src/zk_print.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/intersect/nk_intersect.h"

#include <cstdio>

// ---- routines of other issues used by iso-curves and surface structure ----


// ---- splitting and cutting of faces and shells ----------------------------------

NK_SHELL* nk_sh_csec(NK_SHELL* shA, NK_SHELL* shB, double tol, int* err)
{
    (void)shA, (void)shB, (void)tol;
    if (err)
        *err = 1;
    ZK_PENDING("nk_sh_csec");
    return nullptr;
}

NK_TEDL* nk_ff_crv_tedls(NK_FACE* fA, NK_FACE* fB, NK_CURVE* crv3d, NK_CURVE* pcA, NK_CURVE* pcB,
                         double tol, NK_TEDL** ringA, NK_TEDL** ringB, int* err)
{
    (void)fA, (void)fB, (void)crv3d, (void)pcA, (void)pcB, (void)tol;
    if (ringA)
        *ringA = nullptr;
    if (ringB)
        *ringB = nullptr;
    if (err)
        *err = 1;
    ZK_PENDING("nk_ff_crv_tedls");
    return nullptr;
}

NK_TEDL* nk_ff_edge_overlaps(NK_FACE* fA, NK_FACE* fB, double tol, int* flag)
{
    (void)fA, (void)fB, (void)tol;
    if (flag)
        *flag = 1;
    ZK_PENDING("nk_ff_edge_overlaps");
    return nullptr;
}

// ---- the zero-set tracers and the curve-on-face pieces ------------------------

// ---- branches at two meeting poles -------------------------------------------------

NK_XSS_SEG* nk_xss_pole2_segs(NK_SURFACE* srfA, int sideA, NK_SURFACE* srfB, int sideB, int* err)
{
    (void)srfA, (void)sideA, (void)srfB, (void)sideB;
    if (err)
        *err = 1;
    ZK_PENDING("nk_xss_pole2_segs");
    return nullptr;
}

// ---- a point of a curve moved, used by face splitting ----------------------

