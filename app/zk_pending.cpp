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

// ---- services of the command layer ------------------------------------------

int FilterNKObject(int, void*)
{
    ZK_PENDING("FilterNKObject");
    return 0;
}

void GI_HighlightObject(void*)
{
    ZK_PENDING("GI_HighlightObject");
}

void GI_UnhighlightObject(void*)
{
    ZK_PENDING("GI_UnhighlightObject");
}

