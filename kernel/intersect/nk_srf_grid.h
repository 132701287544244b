// nk_srf_grid.h: knot grids of surfaces: uniform cells, a moved end, arrays
// made compatible.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "kernel/spline/nk_spline_num.h"

struct NK_SURFACE;

// ---- nk_srf_unif_kn.cpp: uniform knot cells of a surface --------------------
// New uniform knot cells 0 (x mu), 1, ..., nu (x mu) along u (v); every
// node of a column (row) gets its column's (row's) cell. The old cells are
// the caller's. Returns the last cell.
NK_KNOT* nk_srf_unif_kn_u(NK_SURFACE* srf);
NK_KNOT* nk_srf_unif_kn_v(NK_SURFACE* srf);

// ---- nk_srf_ext.cpp: moving one end of a surface ----------------------------
// Moves one end of a surface to t, keeping the end span's polynomial
// (outward extends, inward shortens): 1, or 0 when t does not lie beyond
// the end span's other knot by 1e-10 (nothing changed).
int nk_srf_ext_u_start(NK_SURFACE* srf, double t);
int nk_srf_ext_u_end(NK_SURFACE* srf, double t);
int nk_srf_ext_v_start(NK_SURFACE* srf, double t);
int nk_srf_ext_v_end(NK_SURFACE* srf, double t);

// ---- nk_srf_ary.cpp: arrays of surfaces made compatible step by step --------
// Arrays of n rows of count surfaces (row j, column i; columns along u):
// step 1 .. 11 alone, or steps 1 .. min(-step, 11) in order stopping at the
// first error. 1 clamp, 2 common degrees (*err 201 above 31, 202 / 203 a
// raise failed), 3 common rationality, 4 / 5 consecutive u / v ranges,
// 6 / 7 merged u / v knots, 8 weights scaled to meet (*err 801 for a plain
// surface among rational ones), 9 shared edges averaged, 10 / 11 parameter
// lengths that carry the speed across each join (*err 1001 / 1101 for
// vanishing speeds). *err 1 for a bad array.
void nk_srf_ary_compat(NK_SURFACE*** rows, int count, int n, int step, int* err);
// Inserts srfA's interior u (v) knots with their multiplicities into srfB:
// the number inserted.
int nk_srf_add_kns_of_u(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol);
int nk_srf_add_kns_of(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol);
// Bilinear 3-D patch on [0, 1]^2: P00 at (0, 0), P01 at (0, 1), P10 at (1, 0).
NK_SURFACE* nk_srf_blin(const double* P00, const double* P01, const double* P10,
                        const double* P11);
