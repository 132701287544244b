// zk_pending.cpp: the layer's commands that are not built yet. Each is
// registered under its name like the others, says that it is not available
// and returns 0.
#include "gi/gi_handlers.h"

#include "src/zk_print.h"

#define GI_PENDING_HANDLER(fn, name) \
    int fn(void)                     \
    {                                \
        ZK_PENDING(name);            \
        return 0;                    \
    }
GI_PENDING_COMMANDS(GI_PENDING_HANDLER)
#undef GI_PENDING_HANDLER

// ---- routines of other issues that the built commands call --------------------

#include "gi/gi.h"

NK_SURFACE* GI_FitRailBlend(NK_SURFACE* A, NK_SURFACE* B, NK_CURVE* railA, NK_CURVE* railB,
                            int flagA, int flagB, double tol, double angle)
{
    (void)A, (void)B, (void)railA, (void)railB, (void)flagA, (void)flagB, (void)tol, (void)angle;
    ZK_PENDING("GI_FitRailBlend");
    return nullptr;
}

NK_SURFACE* GI_FitCurveRailBlend(NK_CURVE* crv, NK_SURFACE* srf, NK_CURVE* rail, int flag,
                                 double tol, double angle)
{
    (void)crv, (void)srf, (void)rail, (void)flag, (void)tol, (void)angle;
    ZK_PENDING("GI_FitCurveRailBlend");
    return nullptr;
}
