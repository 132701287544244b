// zk_pending.cpp: routines of the kernel-object scene class that other
// folders call before they are built. Each reports itself and returns its
// failure value.
#include "app/app.h"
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

// ---- curves of several splines joined into one, used by the bridge --------

int nk_ob_to_bs(void* ob, NK_SPLINE** bs)
{
    (void)ob;
    if (bs)
        *bs = nullptr;
    ZK_PENDING("nk_ob_to_bs");
    return -1;
}
