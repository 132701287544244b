// nk_face_line.h: the intervals of a parameter line inside a face's loops,
// and the iso-curves of a surface clipped to them.
#pragma once
#include <vector>

struct NK_BOUNDARY;
struct NK_SURFACE;

// The intervals [a, b] (pairs in *iv, ascending) of the line of constant
// x (dir 0: u = x, running in v; 1: v = x, running in u) that lie inside
// the loops from bnd0 (the outer one first), clamped to [tmin, tmax]: 0, or
// -1 when a crossing search failed.
int nk_face_line_ivals(NK_BOUNDARY* bnd0, int dir, double x, double tmin, double tmax,
                       std::vector<double>* iv);
// Isocurves of a surface clipped to a face's loops (u or v fixed); *err set
// on failure.
void* nk_crv_uface(double u, NK_SURFACE* srf, NK_BOUNDARY* bnd0, int* err);
void* nk_crv_vface(double v, NK_SURFACE* srf, NK_BOUNDARY* bnd0, int* err);
