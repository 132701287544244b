// nk_srf_sub.h: a surface restricted to a parameter rectangle, in place or
// as a new surface.
#pragma once

struct NK_SURFACE;

// srf cut down in place to [P0[0], P1[0]] x [P0[1], P1[1]].
void nk_srf_sub(const double* P0, const double* P1, NK_SURFACE* srf);
// A new surface equal to srf over [P0[0], P1[0]] x [P0[1], P1[1]] (corners
// inside the domain, P0 below P1 in both); NULL otherwise.
NK_SURFACE* nk_srf_sub_copy(const double* P0, const double* P1, NK_SURFACE* srf);
