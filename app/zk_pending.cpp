// zk_pending.cpp: routines of the application core that other folders call
// before they are built. Each reports itself and returns its failure value.
#include "app/app.h"

void RegisterMeshClass(void)
{
    ZK_PENDING("RegisterMeshClass");
}

void RegisterSpotlightClass(void)
{
    ZK_PENDING("RegisterSpotlightClass");
}

void RegisterPointClass(void)
{
    ZK_PENDING("RegisterPointClass");
}

Header* NewPointObject(const double*)
{
    ZK_PENDING("NewPointObject");
    return nullptr;
}

Header* NewSpotlightObject(const ConeRecord*)
{
    ZK_PENDING("NewSpotlightObject");
    return nullptr;
}

int WriteMeshChunk(Header*, FILE*)
{
    ZK_PENDING("WriteMeshChunk");
    return 0;
}

Header* ReadMeshChunk(HR_ChunkHeader*, FILE*)
{
    ZK_PENDING("ReadMeshChunk");
    return nullptr;
}

int SelectObjectsPrompt(int)
{
    ZK_PENDING("SelectObjectsPrompt");
    return -1;
}

// ---- object snaps and hit tests not built yet: each finds nothing ----------

#define ZK_PENDING_SNAP(name, ...)                                                                \
    int name(__VA_ARGS__)                                                                         \
    {                                                                                             \
        ZK_PENDING(#name);                                                                        \
        return 0;                                                                                 \
    }

ZK_PENDING_SNAP(SnapToEnd, const double*, double, double*, Viewport*, void**)
ZK_PENDING_SNAP(SnapToMidpoint, const double*, double, double*, Viewport*, void**)
ZK_PENDING_SNAP(SnapToKnot, const double*, double, double*, Viewport*, void**)
ZK_PENDING_SNAP(SnapToIntersection, const double*, double, double*, Viewport*, void**)
ZK_PENDING_SNAP(SnapToNear, const double*, double, double*, Viewport*, void**)
ZK_PENDING_SNAP(SnapToPoint, const double*, double, double*, Viewport*)
ZK_PENDING_SNAP(SnapToCenter, const double*, double, double*, Viewport*)
ZK_PENDING_SNAP(SnapTangentTo, const double*, double, double*, Viewport*, const double*, void**)
ZK_PENDING_SNAP(SnapPerpendicularTo, const double*, double, double*, Viewport*, const double*,
                void**)
ZK_PENDING_SNAP(SnapOnCurveEnd, void*, const double*, double, Viewport*, double*, double*)
ZK_PENDING_SNAP(SnapOnCurveMidpoint, void*, const double*, double, Viewport*, double*, double*)
ZK_PENDING_SNAP(SnapOnCurveKnot, void*, const double*, double, Viewport*, double*, double*)
ZK_PENDING_SNAP(SnapOnCurvePoint, void*, const double*, double, Viewport*, double*, double*)
ZK_PENDING_SNAP(SnapOnCurveIntersection, void*, const double*, double, Viewport*, double*,
                double*)
ZK_PENDING_SNAP(SnapOnCurveNear, void*, const double*, double, Viewport*, double*, double*)
ZK_PENDING_SNAP(SnapToNearestEnd, const double*, double, double*, void**)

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
