// zk_pending.cpp: routines of the kernel-object scene class that other
// folders call before they are built. Each reports itself and returns its
// failure value.
#include "app/app.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

void HR_SetNKIOCallbacks(NKWriteHook, NKReadHook, NKAfterReadHook)
{
    ZK_PENDING("HR_SetNKIOCallbacks");
}

int HR_WriteNKObject(void*, FILE*)
{
    ZK_PENDING("HR_WriteNKObject");
    return HR_FAILURE;
}

int HR_ReadNKObject(HR_ChunkHeader*, int, void**)
{
    ZK_PENDING("HR_ReadNKObject");
    return HR_FAILURE;
}

// ---- curves of several splines joined into one, used by the bridge --------

int nk_ob_to_bs(void* ob, NK_SPLINE** bs)
{
    (void)ob;
    if (bs)
        *bs = nullptr;
    ZK_PENDING("nk_ob_to_bs");
    return -1;
}

int nk_flip(void** ob)
{
    (void)ob;
    ZK_PENDING("nk_flip");
    return -2;
}

int nk_ob_plane_frame(void* ob, double* O, double* X, double* Y, double* N)
{
    (void)ob, (void)O, (void)X, (void)Y, (void)N;
    ZK_PENDING("nk_ob_plane_frame");
    return -1;
}

int nk_face_rebuild_edges(NK_FACE* face, double tol)
{
    (void)face, (void)tol;
    ZK_PENDING("nk_face_rebuild_edges");
    return -1;
}

// ---- services of the control-point display, point maps and picking ---------

void SetControlPointMode(void* ob, int mode)
{
    (void)ob, (void)mode;
    ZK_PENDING("SetControlPointMode");
}

int GetControlPoints(Header* h, double** points, uint8_t** selected, int* count)
{
    (void)h;
    if (points)
        *points = nullptr;
    if (selected)
        *selected = nullptr;
    if (count)
        *count = 0;
    ZK_PENDING("GetControlPoints");
    return 0;
}

void DrawControlPoints(void* ob, Viewport* vp)
{
    (void)ob, (void)vp;
    ZK_PENDING("DrawControlPoints");
}

void MoveSelectedControlPoints(void* ob, PointFunction f, void* data)
{
    (void)ob, (void)f, (void)data;
    ZK_PENDING("MoveSelectedControlPoints");
}

int DynamicDrawNkObject(Header* h, Viewport* vp, InterruptTest stop, PointFunction f, void* data,
                        int affine, int flag)
{
    (void)h, (void)vp, (void)stop, (void)f, (void)data, (void)affine, (void)flag;
    ZK_PENDING("DynamicDrawNkObject");
    return 0;
}

int PickNearestNkObject(Header* h, Viewport* vp, const double* pick, double tolerance,
                        double* distance)
{
    (void)h, (void)vp, (void)pick, (void)tolerance, (void)distance;
    ZK_PENDING("PickNearestNkObject");
    return 0;
}

int SelectRectNkObject(Header* h, Viewport* vp, const double* c0, const double* c1, int* result)
{
    (void)h, (void)vp, (void)c0, (void)c1, (void)result;
    ZK_PENDING("SelectRectNkObject");
    return 0;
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

// ---- the curve parameter under the cursor, for the object snaps --------------

int NearestPointOnNkCurve(DisplayNode* node, Viewport* vp, const double* screen,
                          double tolerance, double* t, double* point)
{
    (void)node, (void)vp, (void)screen, (void)tolerance, (void)t, (void)point;
    ZK_PENDING("NearestPointOnNkCurve");
    return 0;
}

// ---- the curve-drag engine of CurveEdit -------------------------------------

int BeginCurveEdit(void*, double, CurveEditHandle** handle, int*, double*, double*, double*)
{
    ZK_PENDING("BeginCurveEdit");
    if (handle)
        *handle = nullptr;
    return -1;
}

int UpdateCurveEdit(CurveEditHandle*, int, double*, double*, double*)
{
    ZK_PENDING("UpdateCurveEdit");
    return -1;
}

int EndCurveEdit(CurveEditHandle** handle)
{
    if (handle)
        *handle = nullptr;
    return 0;
}

// ---- lines touching two curves --------------------------------------------------

int nk_crv_tan_line2(void*, double*, void*, double*, const double*, double*, double*)
{
    ZK_PENDING("nk_crv_tan_line2");
    return -1;
}

int nk_crv_crv_perp(void*, void*, double*, double*, double*, double*)
{
    ZK_PENDING("nk_crv_crv_perp");
    return -1;
}
