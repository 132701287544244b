// zk_pending.cpp: routines of the application core that other folders call
// before they are built. Each reports itself and returns its failure value.
#include "app/app.h"

// ---- object snaps and hit tests not built yet: each finds nothing ----------

#define ZK_PENDING_SNAP(name, ...)                                                                \
    int name(__VA_ARGS__)                                                                         \
    {                                                                                             \
        ZK_PENDING(#name);                                                                        \
        return 0;                                                                                 \
    }

ZK_PENDING_SNAP(SnapToMidpoint, const double*, double, double*, Viewport*, void**)
ZK_PENDING_SNAP(SnapToKnot, const double*, double, double*, Viewport*, void**)
ZK_PENDING_SNAP(SnapToIntersection, const double*, double, double*, Viewport*, void**)
ZK_PENDING_SNAP(SnapToNear, const double*, double, double*, Viewport*, void**)
ZK_PENDING_SNAP(SnapToPoint, const double*, double, double*, Viewport*)
ZK_PENDING_SNAP(SnapToCenter, const double*, double, double*, Viewport*)
ZK_PENDING_SNAP(SnapTangentTo, const double*, double, double*, Viewport*, const double*, void**)
ZK_PENDING_SNAP(SnapPerpendicularTo, const double*, double, double*, Viewport*, const double*,
                void**)
ZK_PENDING_SNAP(SnapOnCurveKnot, void*, const double*, double, Viewport*, double*, double*)
ZK_PENDING_SNAP(SnapOnCurvePoint, void*, const double*, double, Viewport*, double*, double*)
ZK_PENDING_SNAP(SnapOnCurveIntersection, void*, const double*, double, Viewport*, double*,
                double*)
ZK_PENDING_SNAP(SnapOnCurveNear, void*, const double*, double, Viewport*, double*, double*)

DisplayNode* FindSnapCandidates(const double*, double, Viewport*, DisplayNode*)
{
    ZK_PENDING("FindSnapCandidates");
    return nullptr;
}

DisplayNode* FindFaceNearPoint(const double*, double, Viewport*, DisplayNode*)
{
    ZK_PENDING("FindFaceNearPoint");
    return nullptr;
}

// ---- rectangle inputs of the shape commands -------------------------------------

int GetThreePointRectangle(RectangleSpec*)
{
    ZK_PENDING("GetThreePointRectangle");
    return 0;
}

int GetVerticalRectangle(RectangleSpec*)
{
    ZK_PENDING("GetVerticalRectangle");
    return 0;
}

// ---- selection services of later work ------------------------------------------

// Growing a mesh's point selection needs the mesh record.
int SelectConnectedCommand(void)
{
    ZK_PENDING("SelectConnected");
    return 0;
}

// ---- object input pieces that need the display tree's lists and highlights ----

void ExpandPickHit(List*, const PickHit*, int, int, int, int)
{
    ZK_PENDING("ExpandPickHit");
}

void FindPickHits(const double*, double, Viewport*, PickHit** hits, int* count)
{
    ZK_PENDING("FindPickHits");
    *hits = nullptr;
    *count = 0;
}

int ChooseObjectDialog(void**, int)
{
    ZK_PENDING("ChooseObjectDialog");
    return -1;
}

void GI_HighlightObject(void*)
{
    ZK_PENDING("GI_HighlightObject");
}

void GI_UnhighlightObject(void*)
{
    ZK_PENDING("GI_UnhighlightObject");
}

