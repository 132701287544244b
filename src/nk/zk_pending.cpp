// zk_pending.cpp: routines of the kernel-object scene class that other
// folders call before they are built. Each reports itself and returns its
// failure value.
#include "app/app.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

int InitNkObjectClass(void)
{
    ZK_PENDING("InitNkObjectClass");
    return 0;
}

void FreeBezlists(Header*)
{
    ZK_PENDING("FreeBezlists");
}

void RebuildBezlists(Header*)
{
    ZK_PENDING("RebuildBezlists");
}

int IsRootDisplayNode(void*)
{
    ZK_PENDING("IsRootDisplayNode");
    return 0;
}

int LinkDisplayTree(void*)
{
    ZK_PENDING("LinkDisplayTree");
    return 0;
}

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

int nk_ob_to_crv(void* ob, NK_CURVE** crv)
{
    (void)ob;
    if (crv)
        *crv = nullptr;
    ZK_PENDING("nk_ob_to_crv");
    return -1;
}

Header* GetNkObjectHeader(void* ob)
{
    (void)ob;
    ZK_PENDING("GetNkObjectHeader");
    return nullptr;
}
