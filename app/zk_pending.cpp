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
