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

void MenuCommand(int)
{
    ZK_PENDING("MenuCommand");
}

void InitMenuPopup(HMENU, int, int)
{
    ZK_PENDING("InitMenuPopup");
}
