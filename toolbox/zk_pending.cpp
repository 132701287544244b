// zk_pending.cpp: toolbox routines that other folders call before they are
// built. Each reports itself and returns its failure value.
#include "app/app.h"
#include "toolbox/toolbox.h"

void InitToolboxes(void)
{
    ZK_PENDING("InitToolboxes");
}

void FreeToolboxes(void)
{
    ZK_PENDING("FreeToolboxes");
}

void EnableToolboxes(int)
{
    ZK_PENDING("EnableToolboxes");
}

void InvalidateToolboxes(void)
{
    ZK_PENDING("InvalidateToolboxes");
}

int ReadWorkspaceFile(const char*)
{
    ZK_PENDING("ReadWorkspaceFile");
    return 0;
}

int WriteWorkspaceFile(const char*)
{
    ZK_PENDING("WriteWorkspaceFile");
    return 0;
}

int IsWorkspaceChanged(void)
{
    ZK_PENDING("IsWorkspaceChanged");
    return 0;
}
