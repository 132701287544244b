// zk_pending.cpp: routines of the kernel-object scene class that other
// folders call before they are built. Each reports itself and returns its
// failure value.
#include "app/app.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

// ---- services of the modelling commands ----------------------------------------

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
