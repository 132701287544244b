// zk_pending.cpp: routines of the application core that other folders call
// before they are built. Each reports itself and returns its failure value.
#include "app/app.h"

// ---- selection services of later work ------------------------------------------

int WaitForDragStart(Viewport*, const double*)
{
    ZK_PENDING("WaitForDragStart");
    return 0;
}

int DragMoveSelected(Viewport*, const double*)
{
    ZK_PENDING("DragMoveSelected");
    return 0;
}
