// zk_pending.cpp: routines of the application core that other folders call
// before they are built. Each reports itself and returns its failure value.
#include "app/app.h"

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

