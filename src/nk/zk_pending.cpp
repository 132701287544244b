// zk_pending.cpp: routines of the kernel-object scene class that other
// folders call before they are built. Each reports itself and returns its
// failure value.
#include "app/app.h"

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
