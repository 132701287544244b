// zk_pending.cpp: routines of the kernel-object scene class that other
// folders call before they are built. Each reports itself and returns its
// failure value.
#include "app/app.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

// ---- services of the modelling commands ----------------------------------------

int HR_ConvertNKToMeshes(void* ob, const HR_MeshParams* pParams, int* count, HR_Mesh*** pppMesh)
{
    (void)ob, (void)pParams;
    if (count)
        *count = 0;
    if (pppMesh)
        *pppMesh = nullptr;
    ZK_PENDING("HR_ConvertNKToMeshes");
    return HR_NOT_SUPPORTED;
}
