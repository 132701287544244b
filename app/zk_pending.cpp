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
