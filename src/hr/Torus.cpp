// Torus.cpp: the torus primitive record's initialiser.
#include <cstring>

#include "src/hr/hr_local.h"
#include "src/hr/hr_prim.h"

// Clears a caller's torus record, then sets an identity transform and both radii exactly as
// passed.
static const char* const hr_source = "Torus";

int HR_InitTorus(double min_radius, double maj_radius, HR_Torus* pTorus)
{
    // Must come first, since the memset writes through pTorus.
    HR_ILLEGAL_IF(!pTorus);
    std::memset(pTorus, 0, sizeof(*pTorus));
    HR_SetIdentityXform(pTorus->xform);
    pTorus->min_radius = min_radius;
    pTorus->maj_radius = maj_radius;
    return 0;
}
