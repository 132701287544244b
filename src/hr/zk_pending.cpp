// zk_pending.cpp: toolkit routines that are not built yet. Each reports
// itself and answers with its failure value.
#include "src/hr/hr.h"
#include "src/zk_print.h"

int HR_AddMeshBoundary(HR_Mesh*, int, int, int, const int*, const int*)
{
    ZK_PENDING("HR_AddMeshBoundary");
    return HR_FAILURE;
}

int HR_TriangulateMesh(HR_Mesh*)
{
    ZK_PENDING("HR_TriangulateMesh");
    return HR_FAILURE;
}

int HR_FinishMesh(HR_Mesh**)
{
    ZK_PENDING("HR_FinishMesh");
    return HR_FAILURE;
}

int HR_FlipMesh(HR_Mesh*)
{
    ZK_PENDING("HR_FlipMesh");
    return HR_FAILURE;
}
