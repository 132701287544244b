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

int nk_crv_ext_to_fbnd(NK_FACE* face, NK_CURVE** crv, int end, double tol_a, double tol_b,
                       void* data)
{
    (void)face, (void)crv, (void)end, (void)tol_a, (void)tol_b, (void)data;
    ZK_PENDING("nk_crv_ext_to_fbnd");
    return -1;
}

NK_CURVE* nk_face_crv_offset(NK_FACE* face, NK_CURVE* crv3d, NK_CURVE* pcrv, int mode,
                             const double* pick, double dist, double tol_a, double tol_b,
                             int* none, int* err)
{
    (void)face, (void)crv3d, (void)pcrv, (void)mode, (void)pick, (void)dist, (void)tol_a,
        (void)tol_b;
    if (none)
        *none = 1;
    if (err)
        *err = 1;
    ZK_PENDING("nk_face_crv_offset");
    return nullptr;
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

// ---- branches at two meeting poles -------------------------------------------------

NK_XSS_SEG* nk_xss_pole2_segs(NK_SURFACE* srfA, int sideA, NK_SURFACE* srfB, int sideB, int* err)
{
    (void)srfA, (void)sideA, (void)srfB, (void)sideB;
    if (err)
        *err = 1;
    ZK_PENDING("nk_xss_pole2_segs");
    return nullptr;
}

// ---- routines of other issues used by the face-face intersection ------------

#define ZK_FACE_PAIR(name)                                                                   \
    int name(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2, int* err) \
    {                                                                                        \
        (void)vid, (void)pair, (void)ftol, (void)err;                                        \
        *r1 = *r2 = nullptr;                                                                 \
        ZK_PENDING(#name);                                                                   \
        return 0;                                                                            \
    }
ZK_FACE_PAIR(nk_f_cyl_cne)
ZK_FACE_PAIR(nk_f_cne_cne)
ZK_FACE_PAIR(nk_f_sph_cne)
#undef ZK_FACE_PAIR



// ---- a point of a curve moved, used by face splitting ----------------------

int nk_crv_pt_move(NK_CURVE* crv, double* t, const double* P, const double* Tin,
                   const double* Tout)
{
    (void)crv, (void)t, (void)P, (void)Tin, (void)Tout;
    ZK_PENDING("nk_crv_pt_move");
    return 1;
}

NK_SURFACE* nk_half_tube(NK_SURFACE* srf, NK_SPLINE* crv, int side, NK_SPLINE* law, double r,
                         double a0, double a1)
{
    (void)srf, (void)crv, (void)side, (void)law, (void)r, (void)a0, (void)a1;
    ZK_PENDING("nk_half_tube");
    return nullptr;
}
