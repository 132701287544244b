// zk_pending.cpp: routines of the kernel-object scene class that other
// folders call before they are built. Each reports itself and returns its
// failure value.
#include "app/app.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

int nk_ob_plane_frame(void* ob, double* O, double* X, double* Y, double* N)
{
    (void)ob, (void)O, (void)X, (void)Y, (void)N;
    ZK_PENDING("nk_ob_plane_frame");
    return -1;
}

// ---- services of the modelling commands ----------------------------------------

void DrawTedgeDirection(void* te, int count, double length, Viewport* vp)
{
    (void)te, (void)count, (void)length, (void)vp;
    ZK_PENDING("DrawTedgeDirection");
}

void DrawFaceNormals(void* face, int count, double length, int flag, Viewport* vp)
{
    (void)face, (void)count, (void)length, (void)flag, (void)vp;
    ZK_PENDING("DrawFaceNormals");
}

int NkRenderMesher(void* ob, double** points, double** vertex_normals, double** vertex_u,
                   double** vertex_v, int32_t** faces, int32_t* point_count, int32_t* face_count,
                   double angle, double aspect, int limit, int flag1, int flag2)
{
    (void)ob, (void)points, (void)vertex_normals, (void)vertex_u, (void)vertex_v, (void)faces;
    (void)point_count, (void)face_count, (void)angle, (void)aspect, (void)limit, (void)flag1;
    (void)flag2;
    ZK_PENDING("NkRenderMesher");
    return 0;
}

// ---- curve constructors of the drawing commands --------------------------------

int nk_cir_tan3_crv(void*, double*, void*, double*, void*, double*, const double*, double*,
                    double*)
{
    ZK_PENDING("nk_cir_tan3_crv");
    return -1;
}

// ---- lines touching two curves --------------------------------------------------

int nk_crv_crv_perp(void*, void*, double*, double*, double*, double*)
{
    ZK_PENDING("nk_crv_crv_perp");
    return -1;
}

// ---- cutting faces by a cutter ----------------------------------------------------

int nk_cut_faces(void* ob, void* cutter, NK_LIST** list)
{
    (void)ob, (void)cutter;
    if (list)
        *list = nullptr;
    ZK_PENDING("nk_cut_faces");
    return -1;
}

int nk_cut_tedls(void* faces, void* cutter, double tol, NK_TEDL** tedls)
{
    (void)faces, (void)cutter, (void)tol;
    if (tedls)
        *tedls = nullptr;
    ZK_PENDING("nk_cut_tedls");
    return -1;
}
