// The closed-form inverse of a cylinder, cone or sphere with the surface's
// analytic description already in hand (private to kernel/).
#pragma once

#include "kernel/spline/nk_spline_num.h"

// nk_pt_on_cyl (kind 2), nk_pt_on_cne (3) or nk_pt_on_sph (4) on srf, whose
// kind (nk_srf_ana_kind) and description a (nk_srf_ana_get) the caller has
// fetched: 1 with (u, v) when P lies on the surface within tol, else 0 (also
// for a NULL a or another kind).
int nk_pt_on_ana(NK_SURFACE* srf, int kind, const NK_SRF_ANA* a, const double* P, double* u,
                 double* v, double tol);
